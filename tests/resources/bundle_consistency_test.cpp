// The three built bundles: the same ids and block counts in each, complete
// message tables, texts of the right script, and the same printf
// conversions in every language.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "app/message_tables.h"
#include "platform/message_box.h"
#include "platform/resource_bundle.h"
#include "platform/resource_text.h"

namespace {

// JPN comes first because the message table test takes its block counts as the reference for the
// others.
const char* const kLanguages[] = {"JPN", "ENG", "CHI"};

std::string BundlePath(const std::string& language) {
  return std::string(SQ5_BINARY_DIR) + "/bin/SQ-5_" + language + ".rcc";
}

// A failed load is reported here but does not end the test, and the library is returned anyway.
// Callers therefore check IsLoaded before they read texts.
sq5::LanguageLibrary LoadBundle(const std::string& language) {
  sq5::LanguageLibrary library;
  std::string error;
  EXPECT_TRUE(library.Load(BundlePath(language), &error)) << error;
  return library;
}

// Turns UTF-8 into code points without validating it. The lead byte gives the number of following
// bytes and the mask keeps its payload bits. For E3 81 82 there are two: E3 leaves 3, then 3 * 64
// + 1 = C1 hex, then C1 hex * 64 + 2 = 3042 hex. The inner loop also stops at the end of the text,
// so a character cut short is not read past it.
std::u32string Decode(const std::string& utf8) {
  std::u32string out;
  for (size_t i = 0; i < utf8.size();) {
    const unsigned char c = static_cast<unsigned char>(utf8[i]);
    const int extra = c < 0x80 ? 0 : c < 0xE0 ? 1 : c < 0xF0 ? 2 : 3;
    char32_t cp = extra == 0 ? c : c & (0x3F >> extra);
    for (int k = 1; k <= extra && i + k < utf8.size(); ++k) {
      cp = (cp << 6) | (static_cast<unsigned char>(utf8[i + k]) & 0x3F);
    }
    out.push_back(cp);
    i += extra + 1;
  }
  return out;
}

// Hiragana and katakana, then the half-width katakana. The first range includes the middle dot
// 30FB, so a Chinese text holding that dot would fail the script test.
bool IsKana(char32_t c) {
  return (c >= 0x3040 && c <= 0x30FF) || (c >= 0xFF65 && c <= 0xFF9F);
}
// Adds CJK punctuation, the common ideographs and the full-width forms to the kana.
bool IsCjkOrKana(char32_t c) {
  return IsKana(c) || (c >= 0x3000 && c <= 0x9FFF) || (c >= 0xFF00 && c <= 0xFFEF);
}

// The 82 blocks of the message tables.
std::vector<int> BlockNumbers() {
  // 4 single blocks, 49 from 10100 to 10580 in steps of ten, and 29 more make the 82.
  std::vector<int> blocks = {10000, 10005, 10583, 10586};
  for (int n = 10100; n <= 10580; n += 10) blocks.push_back(n);
  for (int n : {10590, 10610, 10620, 10630, 10650, 10680, 10730, 10750, 10780,
                10800, 10820, 10840, 10880, 10890, 10910, 10920, 10990, 11020,
                11040, 12000, 12300, 12330, 12390, 12420, 12450, 12460, 12500,
                12530, 12600}) {
    blocks.push_back(n);
  }
  return blocks;
}

// The printf conversions of a text in order ("%d%.3f%s").
std::string Conversions(const std::string& text) {
  // Flags, width, precision and the length letter l are kept with the conversion: "%-5.2lf mm"
  // gives "%-5.2lf". A percent sign with no conversion letter before the end of the text adds
  // nothing.
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '%') continue;
    size_t end = i + 1;
    while (end < text.size() && std::string("-+ #0123456789.l").find(text[end]) != std::string::npos) ++end;
    if (end < text.size()) out += text.substr(i, end - i + 1);
    // Moves on to the conversion letter, so the second sign of "%%" does not start another
    // conversion.
    i = end;
  }
  return out;
}

TEST(BundleConsistencyTest, EveryBundleHoldsTheSameIds) {
  const sq5::LanguageLibrary jpn = LoadBundle("JPN");
  ASSERT_TRUE(jpn.IsLoaded());
  EXPECT_EQ(jpn.codePage(), 932);
  for (const char* language : {"ENG", "CHI"}) {
    const sq5::LanguageLibrary other = LoadBundle(language);
    ASSERT_TRUE(other.IsLoaded()) << language;
    EXPECT_EQ(other.language(), language);
    EXPECT_EQ(other.Kinds(), jpn.Kinds()) << language;
    // The Japanese bundle is the reference. Comparing whole id lists finds both missing and
    // surplus ids.
    for (const std::string& kind : jpn.Kinds()) {
      EXPECT_EQ(other.Ids(kind), jpn.Ids(kind)) << language << " " << kind;
    }
  }
  EXPECT_EQ(LoadBundle("CHI").codePage(), 936);
}

// Every dialog text id belongs to one dialog: a block taken twice (each
// dialog added on its own branch) would let one file's texts replace the
// other's.
TEST(BundleConsistencyTest, NoDialogTextIdIsUsedTwice) {
  // Reads the source tables rather than the built bundles, because only there is it visible which
  // file an id came from.
  for (const char* language : {"jpn", "eng", "chi"}) {
    const std::filesystem::path folder =
        std::filesystem::path(SQ5_SOURCE_DIR) / "resources" / language / "dialogs";
    std::map<long, std::string> owner;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
      std::ifstream in(entry.path());
      std::string line;
      while (std::getline(in, line)) {
        // Entries start with a digit; blank lines and comments are passed over. stol then reads
        // the id and stops at the tab.
        if (line.empty() || line[0] < '0' || line[0] > '9') continue;
        const long id = std::stol(line);
        const std::string file = entry.path().filename().string();
        // emplace leaves an existing entry alone, so on a repeat the iterator still names the
        // first file for the message.
        const auto [it, added] = owner.emplace(id, file);
        EXPECT_TRUE(added) << language << ": id " << id << " in " << it->second << " and "
                           << file;
      }
    }
    // Without this, a folder with no entries would pass unnoticed.
    EXPECT_FALSE(owner.empty()) << language;
  }
}

TEST(BundleConsistencyTest, MessageTablesLoadFromEveryBundle) {
  std::vector<std::string> shown;
  // Message boxes are collected instead of shown, and the test expects none at its end. The
  // handler refers to a local list, so the previous handler is put back before that list goes
  // away.
  const sq5::MessageBoxHandler previous = sq5::SetMessageBoxHandler(
      [&shown](void*, const std::string& text, const std::string&, int) {
        shown.push_back(text);
        return sq5::kIdOk;
      });
  std::map<int, std::string> countsOfJapanese;
  for (const char* language : kLanguages) {
    // LoadMessageTables takes no library, so each bundle is first loaded into the shared active
    // one.
    sq5::LanguageLibrary& library = sq5::ActiveLanguageLibrary();
    std::string error;
    ASSERT_TRUE(library.Load(BundlePath(language), &error)) << error;
    ASSERT_EQ(LoadMessageTables(), 0) << language;
    EXPECT_STREQ(g_VersionTextTable[0], "3.41");
    // 82 blocks and 1,235 texts, each count as the bundle states it.
    int blocks = 0;
    int texts = 0;
    std::map<int, std::string> counts;
    for (int id : BlockNumbers()) {
      std::string count;
      EXPECT_TRUE(library.LoadString(id, &count)) << language << " " << id;
      counts[id] = count;
      ++blocks;
      // The string at a block's own id is not a text but the number of texts in the block, written
      // in decimal.
      texts += std::atoi(count.c_str());
    }
    EXPECT_EQ(blocks, 82) << language;
    EXPECT_EQ(texts, 1239) << language;  // satin and horizontal zigzag: five guidance texts each
    if (countsOfJapanese.empty()) countsOfJapanese = counts;
    EXPECT_EQ(counts, countsOfJapanese) << language;
    EXPECT_EQ(sq5::TextTableSize(g_MessageTable), 600);
    EXPECT_EQ(sq5::TextTableSize(g_ConfirmTable), 180);
    FreeMessageTables();
  }
  sq5::ResetMessageTables();
  sq5::SetMessageBoxHandler(previous);
  EXPECT_TRUE(shown.empty());
}

// Confirmations that are not questions: the online-connection dialog labels
// the pattern being edited with confirmation 109 and ends a transfer with
// 107, so each must be that text and not the generic question.
TEST(BundleConsistencyTest, OnlineTransferConfirmationTexts) {
  const struct {
    const char* language;
    int confirmation;
    const char* text;
  } cases[] = {
      {"JPN", 107, "ミシン転送終了"},
      {"JPN", 109, "編集中データ"},
      {"ENG", 107, "Transfer to the machine finished"},
      {"ENG", 109, "Data being edited"},
  };
  for (const auto& c : cases) {
    const sq5::LanguageLibrary library = LoadBundle(c.language);
    ASSERT_TRUE(library.IsLoaded()) << c.language;
    // Block 12000 holds its count at 12000 and its texts from 12001 on, so confirmation 109 is id
    // 12110.
    const std::string* text = library.TextUtf8("strings", 12001 + c.confirmation);
    ASSERT_NE(text, nullptr) << c.language << " " << c.confirmation;
    EXPECT_EQ(*text, c.text) << c.language << " " << c.confirmation;
  }
}

TEST(BundleConsistencyTest, TextsAreInTheirOwnLanguage) {
  const sq5::LanguageLibrary jpn = LoadBundle("JPN");
  const sq5::LanguageLibrary eng = LoadBundle("ENG");
  const sq5::LanguageLibrary chi = LoadBundle("CHI");
  ASSERT_TRUE(jpn.IsLoaded() && eng.IsLoaded() && chi.IsLoaded());
  int japaneseTexts = 0;
  for (const std::string& kind : jpn.Kinds()) {
    for (int id : jpn.Ids(kind)) {
      const std::u32string j = Decode(*jpn.TextUtf8(kind, id));
      for (char32_t c : j) {
        if (IsCjkOrKana(c)) {
          ++japaneseTexts;
          // Stops at the first match, so the total counts texts, not characters.
          break;
        }
      }
      // The pointers are dereferenced below, so a missing text must end the test here.
      ASSERT_NE(eng.TextUtf8(kind, id), nullptr) << kind << " " << id;
      ASSERT_NE(chi.TextUtf8(kind, id), nullptr) << kind << " " << id;
      for (char32_t c : Decode(*eng.TextUtf8(kind, id))) {
        EXPECT_LT(c, 0x80u) << "ENG " << kind << " " << id;
      }
      for (char32_t c : Decode(*chi.TextUtf8(kind, id))) {
        // Only kana can give away a Japanese text left in the Chinese bundle, since both languages
        // use ideographs.
        EXPECT_FALSE(IsKana(c)) << "CHI " << kind << " " << id;
      }
    }
  }
  // Most of the Japanese bundle is Japanese indeed.
  EXPECT_GT(japaneseTexts, 900);
}

TEST(BundleConsistencyTest, EveryLanguageHasTheSameConversions) {
  const sq5::LanguageLibrary jpn = LoadBundle("JPN");
  for (const char* language : {"ENG", "CHI"}) {
    const sq5::LanguageLibrary other = LoadBundle(language);
    ASSERT_TRUE(jpn.IsLoaded() && other.IsLoaded()) << language;
    for (int id : jpn.Ids("strings")) {
      ASSERT_NE(other.TextUtf8("strings", id), nullptr) << language << " " << id;
      // Order and widths count as well: a translation that swaps %d and %s would read the caller's
      // arguments as the wrong types.
      EXPECT_EQ(Conversions(*other.TextUtf8("strings", id)),
                Conversions(*jpn.TextUtf8("strings", id)))
          << language << " " << id;
    }
  }
}

}  // namespace
