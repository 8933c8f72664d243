/*
 * Tests the path from a resource file's bytes to a user interface text. QresArchive opens the
 * bytes and finds files and folders, ParseTextTable turns one file into ids and texts, and
 * LanguageLibrary loads a whole bundle, merging the tables of a folder and converting the texts to
 * the code page that bundle.txt names. The inputs are built by BuildQres, so a test can choose the
 * format version, mark an entry as compressed or damage single bytes. Refused input must give
 * false and, where checked, a reason in the error text.
 */
#include "platform/resource_bundle.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/resource_qres.h"
#include "platform/resource_text.h"
#include "platform/temp_dir.h"
#include "resources/qres_writer.h"

namespace sq5 {
namespace {

using sq5test::BuildQres;
using sq5test::QresEntry;

// A u8 literal has the type char8_t, which std::string does not accept directly, hence the cast.
// The copy ends at the first zero byte.
std::string Utf8(const char8_t* s) { return reinterpret_cast<const char*>(s); }

TEST(QresArchiveTest, ReadsFilesAndFoldersOfEveryVersion) {
  for (int version = 1; version <= 3; ++version) {
    const std::string bytes = BuildQres(
        {{"bundle.txt", "language\tJPN\n"},
         {"strings/a.txt", "1\tone\n"},
         {"strings/b.txt", ""},
         {"menus/deep/c.txt", "xyz"}},
        version);
    QresArchive archive;
    std::string error;
    ASSERT_TRUE(archive.Open(bytes, &error)) << error;
    EXPECT_EQ(archive.File("bundle.txt").value(), "language\tJPN\n");
    EXPECT_EQ(archive.File("/strings/a.txt").value(), "1\tone\n");
    // An empty file is found and has an empty value, unlike a missing one, which has no value.
    EXPECT_EQ(archive.File("strings/b.txt").value(), "");
    EXPECT_EQ(archive.File("menus/deep/c.txt").value(), "xyz");
    EXPECT_FALSE(archive.File("strings").has_value());
    EXPECT_FALSE(archive.File("strings/missing.txt").has_value());
    // A path that goes on below a file finds nothing, just as a folder's own path does not count
    // as a file.
    EXPECT_FALSE(archive.File("bundle.txt/x").has_value());
    EXPECT_EQ(archive.FileNames("strings"),
              (std::vector<std::string>{"a.txt", "b.txt"}));
    // The empty path is the root. Only direct subfolders are listed, so "deep" is absent, and so
    // is the file bundle.txt.
    EXPECT_EQ(archive.FolderNames(""),
              (std::vector<std::string>{"menus", "strings"}));
  }
}

TEST(QresArchiveTest, RefusesCompressedEntries) {
  QresArchive archive;
  std::string error;
  // The third field marks the entry as compressed. Opening still succeeds; the refusal comes when
  // that file is asked for.
  ASSERT_TRUE(archive.Open(BuildQres({{"a.txt", "zz", true}}), &error));
  EXPECT_FALSE(archive.File("a.txt").has_value());
}

TEST(QresArchiveTest, RefusesDamagedHeaders) {
  const std::string good = BuildQres({{"s/a.txt", "hello"}});
  struct Case {
    const char* what;
    size_t at;
    std::string bytes;
  };
  // Each case overwrites four header bytes at the given position. The numbers are big-endian, so
  // 7f 00 00 00 is an offset of about two thousand million, far past the end. The explicit length
  // of 4 is needed because a string built from the bare literal would stop at its first zero byte.
  const Case cases[] = {
      {"magic", 0, "qrez"},
      {"version 0", 4, std::string("\0\0\0\0", 4)},
      {"version 4", 4, std::string("\0\0\0\4", 4)},
      {"tree offset", 8, std::string("\x7f\0\0\0", 4)},
      {"data offset", 12, std::string("\x7f\0\0\0", 4)},
      {"names offset", 16, std::string("\x7f\0\0\0", 4)},
  };
  for (const Case& c : cases) {
    std::string bytes = good;
    bytes.replace(c.at, c.bytes.size(), c.bytes);
    QresArchive archive;
    std::string error;
    EXPECT_FALSE(archive.Open(bytes, &error)) << c.what;
    EXPECT_FALSE(error.empty()) << c.what;
    // An archive that failed to open must still answer lookups, with nothing found.
    EXPECT_FALSE(archive.File("s/a.txt").has_value()) << c.what;
  }
}

// Every prefix and every single damaged byte of a valid file either opens
// or is refused; nothing is read outside the bytes (the sanitizers watch).
TEST(QresArchiveTest, SurvivesTruncationAndDamageAnywhere) {
  const std::string good =
      BuildQres({{"bundle.txt", "codepage\t932\n"}, {"strings/a.txt", "1\tx\n"}});
  for (size_t n = 0; n < good.size(); ++n) {
    QresArchive archive;
    std::string error;
    // The results are not compared, since a damaged file may open or not. The lookups are there to
    // make the archive follow its offsets through the damaged bytes.
    if (archive.Open(good.substr(0, n), &error)) {
      archive.File("strings/a.txt");
      archive.FileNames("strings");
    }
  }
  for (size_t i = 0; i < good.size(); ++i) {
    // Zero, one, the largest positive signed byte and all bits set are tried at each position.
    for (unsigned char value : {0x00, 0x01, 0x7F, 0xFF}) {
      std::string bytes = good;
      bytes[i] = static_cast<char>(value);
      QresArchive archive;
      std::string error;
      if (archive.Open(bytes, &error)) {
        archive.File("strings/a.txt");
        archive.File("bundle.txt");
        archive.FolderNames("");
      }
    }
  }
}

TEST(ParseTextTableTest, ReadsLinesAndEscapes) {
  std::map<int, std::string> table;
  std::string error;
  const std::string source =
      "\xEF\xBB\xBF# comment\n"
      "\n"
      "10\tplain\n"
      "11\tline\\nbreak\\ttab\\\\slash\\r\r\n"
      "12\t\n"
      "65535\t  spaces kept  \n"
      "0\tlast without newline";
  ASSERT_TRUE(ParseTextTable(source, &table, &error)) << error;
  // Five entries remain from seven lines: the comment, which follows a byte order mark, and the
  // blank line give none.
  EXPECT_EQ(table.size(), 5u);
  EXPECT_EQ(table[10], "plain");
  // The escaped carriage return stays in the text, while the raw one before the newline is dropped
  // as part of the line end.
  EXPECT_EQ(table[11], "line\nbreak\ttab\\slash\r");
  EXPECT_EQ(table[12], "");
  // 65535 is the highest id accepted, as 65536 is refused below. Spaces around a text belong to
  // it.
  EXPECT_EQ(table[65535], "  spaces kept  ");
  EXPECT_EQ(table[0], "last without newline");
}

TEST(ParseTextTableTest, RefusesMalformedTables) {
  // The three UTF-8 cases are a lead byte followed by a plain character, a three-byte character
  // cut short, and an encoded surrogate.
  const struct {
    const char* source;
    const char* reason;
  } cases[] = {
      {"10 text\n", "expected an id"},
      {"x\ttext\n", "expected an id"},
      {"-1\ttext\n", "expected an id"},
      {"65536\ttext\n", "expected an id"},
      {"1\ta\\qb\n", "unknown escape"},
      {"1\tab\\\n", "backslash at the end"},
      {"1\ta\n2\tb\n1\tc\n", "given twice"},
      {"1\t\xC3\x28\n", "UTF-8"},
      {"1\t\xE3\x81\n", "UTF-8"},
      {"1\t\xED\xA0\x80\n", "UTF-8"},
  };
  for (const auto& c : cases) {
    std::map<int, std::string> table;
    std::string error;
    EXPECT_FALSE(ParseTextTable(c.source, &table, &error)) << c.source;
    EXPECT_NE(error.find(c.reason), std::string::npos) << c.source << ": " << error;
  }
  // Ids already in the table count as taken, so a repeat is also caught when one table is filled
  // by several calls.
  std::map<int, std::string> table{{5, "already"}};
  std::string error;
  EXPECT_FALSE(ParseTextTable("5\tagain\n", &table, &error));
}

// Writes each bundle into the test's own folder and returns its full path, the only form that Load
// accepts.
class LanguageLibraryTest : public ::testing::Test {
 protected:
  std::string Write(const std::string& name, const std::vector<QresEntry>& entries) {
    const std::string path = dir_.path() + "/" + name;
    sq5test::WriteBytes(path, BuildQres(entries));
    return path;
  }
  sq5test::TempDir dir_;
};

TEST_F(LanguageLibraryTest, ConvertsTextsToTheBundleCodePage) {
  const std::string jpn = Write(
      "SQ-5_JPN.rcc",
      {{"bundle.txt", "language\tJPN\ncodepage\t932\n"},
       {"strings/a.txt", Utf8(u8"100\t縫いデータがありません\n101\tｶﾅ\n")},
       {"strings/b.txt", "102\tplain\n"},
       {"menus/main.txt", Utf8(u8"100\tファイル(&F)\n")}});
  LanguageLibrary library;
  std::string error;
  ASSERT_TRUE(library.Load(jpn, &error)) << error;
  EXPECT_EQ(library.codePage(), 932);
  EXPECT_EQ(library.language(), "JPN");
  std::string text;
  ASSERT_TRUE(library.LoadString(100, &text));
  // Eleven characters become 22 bytes. The second byte of a pair can look like ASCII: the first
  // character is 96 44, and 44 alone is the letter D.
  EXPECT_EQ(text, "\x96\x44\x82\xA2\x83\x66\x81\x5B\x83\x5E\x82\xAA\x82\xA0"
                  "\x82\xE8\x82\xDC\x82\xB9\x82\xF1");
  ASSERT_TRUE(library.LoadString(101, &text));
  // Half-width kana take one byte each in code page 932.
  EXPECT_EQ(text, "\xB6\xC5");
  EXPECT_FALSE(library.LoadString(103, &text));
  // A miss clears the text, so the previous answer does not linger.
  EXPECT_EQ(text, "");
  EXPECT_EQ(*library.TextUtf8("menus", 100), Utf8(u8"ファイル(&F)"));
  EXPECT_EQ(library.Text("menus", 101), nullptr);
  EXPECT_EQ(library.Text("dialogs", 100), nullptr);
  // Kinds are the folder names. The file names inside a folder vanish: ids 100 and 101 from a.txt
  // and 102 from b.txt form one list.
  EXPECT_EQ(library.Kinds(), (std::vector<std::string>{"menus", "strings"}));
  EXPECT_EQ(library.Ids("strings"), (std::vector<int>{100, 101, 102}));

  const std::string chi = Write(
      "SQ-5_CHI.rcc", {{"bundle.txt", "language\tCHI\ncodepage\t936\n"},
                       {"strings/a.txt", Utf8(u8"100\t数据错误\n")}});
  // Loading again replaces the earlier bundle: id 100 now gives the Chinese text.
  ASSERT_TRUE(library.Load(chi, &error)) << error;
  ASSERT_TRUE(library.LoadString(100, &text));
  EXPECT_EQ(text, "\xCA\xFD\xBE\xDD\xB4\xED\xCE\xF3");
  std::string back;
  EXPECT_TRUE(UiCodePageToUtf8(936, text, &back));
  EXPECT_EQ(back, Utf8(u8"数据错误"));
}

TEST_F(LanguageLibraryTest, RefusesUnusableBundles) {
  const struct {
    const char* what;
    std::vector<QresEntry> entries;
    const char* reason;
  } cases[] = {
      {"no description", {{"strings/a.txt", "1\tx\n"}}, "bundle.txt"},
      {"code page", {{"bundle.txt", "codepage\t1252\n"}}, "code page"},
      {"character outside the code page",
       {{"bundle.txt", "codepage\t932\n"}, {"strings/a.txt", Utf8(u8"1\t错误\n")}},
       "code page 932"},
      {"malformed table",
       {{"bundle.txt", "codepage\t932\n"}, {"strings/a.txt", "1 x\n"}},
       "strings/a.txt: line 1"},
      {"id twice across files",
       {{"bundle.txt", "codepage\t932\n"},
        {"strings/a.txt", "1\tx\n"},
        {"strings/b.txt", "1\ty\n"}},
       "given twice"},
      {"compressed table",
       {{"bundle.txt", "codepage\t932\n"}, {"strings/a.txt", "1\tx\n", true}},
       "compressed"},
  };
  for (const auto& c : cases) {
    const std::string path = Write("bad.rcc", c.entries);
    LanguageLibrary library;
    std::string error;
    EXPECT_FALSE(library.Load(path, &error)) << c.what;
    EXPECT_NE(error.find(c.reason), std::string::npos) << c.what << ": " << error;
    // One bad entry refuses the bundle as a whole, so not even the valid id 1 of some cases can be
    // read.
    EXPECT_FALSE(library.IsLoaded());
    std::string text;
    EXPECT_FALSE(library.LoadString(1, &text));
  }
}

TEST_F(LanguageLibraryTest, LoadsOnlyByFullPath) {
  // A bundle.txt with just a code page is enough to load; neither a language line nor any table is
  // required.
  const std::string path = Write("SQ-5_ENG.rcc", {{"bundle.txt", "codepage\t932\n"}});
  LanguageLibrary library;
  std::string error;
  ASSERT_TRUE(library.Load(path, &error)) << error;
  for (const char* relative : {"SQ-5_ENG.rcc", "./SQ-5_ENG.rcc", ""}) {
    EXPECT_FALSE(library.Load(relative, &error)) << relative;
    EXPECT_NE(error.find("full path"), std::string::npos);
  }
  EXPECT_FALSE(library.Load(dir_.path() + "/missing.rcc", &error));
  EXPECT_EQ(LanguageBundleFileName(1), "SQ-5_JPN.rcc");
  EXPECT_EQ(LanguageBundleFileName(2), "SQ-5_ENG.rcc");
  EXPECT_EQ(LanguageBundleFileName(3), "SQ-5_CHI.rcc");
  // An unknown language number gives an empty name.
  EXPECT_EQ(LanguageBundleFileName(4), "");
}

TEST(ResourceTextTest, CutsWithoutSplittingTwoByteCharacters) {
  // A one-byte character followed by two two-byte characters.
  EXPECT_EQ(TruncateUiText(932, "a\x90\x44\x82\xA2", 2), "a");
  EXPECT_EQ(TruncateUiText(932, "a\x90\x44\x82\xA2", 3), "a\x90\x44");
  // The limit counts bytes. Four would end inside the second pair, so the cut falls back to three.
  EXPECT_EQ(TruncateUiText(936, "a\xCA\xFD\xBE\xDD", 4), "a\xCA\xFD");
  EXPECT_EQ(TruncateUiText(936, "a\xCA\xFD\xBE\xDD", 9), "a\xCA\xFD\xBE\xDD");
  std::string out;
  EXPECT_FALSE(Utf8ToUiCodePage(936, Utf8(u8"a\U0001F600b"), &out));
  // The character outside the code page becomes a single question mark. The function returns false
  // but still delivers the whole text.
  EXPECT_EQ(out, "a?b");
  EXPECT_FALSE(UiCodePageToUtf8(936, "a\xFF", &out));
}

}  // namespace
}  // namespace sq5
