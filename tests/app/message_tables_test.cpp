/*
 * Writes small language bundles into a temporary folder and checks how the program chooses one,
 * loads its text tables and reports failures. A test edits a map of string ids, which is written
 * out as a bundle, opened according to the language setting and copied into global tables.
 * Accessors then read those tables by index. The order is fixed: setting and bundle first, then
 * the library, then the tables. Message boxes are recorded, so the exact error texts can be
 * compared.
 */
#include "app/message_tables.h"
#include "app/notifications.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "app/settings_profile.h"
#include "platform/message_box.h"
#include "platform/resource_text.h"
#include "platform/temp_dir.h"
#include "resources/qres_writer.h"
#include "tests/support/reset_all_state.h"

namespace {

// Every block in load order with a count that a bundle may carry.
std::vector<std::pair<int, int>> Blocks() {
  // Each pair is a block id and its number of texts. The bundle stores the count as text under the
  // block id itself and the texts under the ids that follow, so block 10005 with 73 texts ends at
  // 10078.
  std::vector<std::pair<int, int>> blocks = {{10000, 1}, {10005, 73}};
  for (int i = 0; i <= 30; ++i) blocks.push_back({10100 + 10 * i, 1 + i % 5});
  // Block 10583 loads between guidance blocks 30 and 31, out of numerical order, and fits into the
  // gap after 10580, whose one text has the id 10581.
  blocks.push_back({10583, 2});
  for (int i = 31; i < 49; ++i) blocks.push_back({10100 + 10 * i, 1 + i % 3});
  const int rest[][2] = {{10586, 2},  {10590, 11}, {10610, 2},  {10620, 5},
                         {10630, 10}, {10650, 12}, {10680, 30}, {10730, 7},
                         {10750, 7},  {10780, 7},  {10800, 7},  {10820, 9},
                         {10840, 13}, {10880, 4},  {10890, 3},  {10910, 4},
                         {10920, 36}, {10990, 20}, {11020, 4},  {11040, 600},
                         {12000, 180}, {12300, 16}, {12330, 18}, {12390, 1},
                         {12420, 3},  {12450, 1},  {12460, 11}, {12500, 8},
                         {12530, 51}, {12600, 3}};
  for (const auto& r : rest) blocks.push_back({r[0], r[1]});
  return blocks;
}

// A bundle line ends at the newline, so a newline inside a text is written as two characters. The
// backslash is doubled to keep it distinct from that.
std::string Escape(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (c == '\n') out += "\\n";
    else if (c == '\\') out += "\\\\";
    else out += c;
  }
  return out;
}

class MessageTablesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    sq5_test::ResetAllState();
    // Each text spells out its own id, so a wrong offset in a loader shows which string was read
    // instead.
    for (const auto& [block, count] : Blocks()) {
      strings_[block] = std::to_string(count);
      for (int i = 0; i < count; ++i) {
        strings_[block + 1 + i] = "T" + std::to_string(block + 1 + i);
      }
    }
    // Replaces the text the loop has just stored there, as loading accepts this version alone.
    strings_[10001] = "3.41";
    previous_ = sq5::SetMessageBoxHandler(
        [this](void*, const std::string& text, const std::string& caption, int) {
          shown_.push_back(text);
          EXPECT_EQ(caption, "SQ-5");
          return sq5::kIdOk;
        });
  }
  void TearDown() override {
    sq5_test::ResetAllState();
    sq5::SetMessageBoxHandler(previous_);
  }

  // Writes the strings as the bundle of `language` in the test folder.
  void WriteBundle(int language, const char* codePage = "932") {
    std::string table;
    for (const auto& [id, text] : strings_) {
      table += std::to_string(id) + "\t" + Escape(text) + "\n";
    }
    sq5test::WriteBytes(
        dir_.File(sq5::LanguageBundleFileName(language)),
        sq5test::BuildQres({{"bundle.txt", std::string("codepage\t") + codePage + "\n"},
                            {"strings/all.txt", table}}));
  }

  // Writes and loads a Japanese bundle; returns LoadMessageTables' result.
  int LoadTables() {
    // The bundle is written anew on each call, so changes a test makes to strings_ between two
    // calls take effect.
    WriteBundle(1);
    settings_.WriteString("LANG", "LANG_SEL", "1");
    int language = 0;
    EXPECT_EQ(LoadLanguageLibrary(settings_, dir_.path(), &language), 0);
    EXPECT_EQ(language, 1);
    return LoadMessageTables();
  }

  sq5test::TempDir dir_;
  // Built from dir_, which therefore has to be declared before it.
  sq5::ProfileFile settings_{dir_.File("SQ-5v5.INI")};
  std::map<int, std::string> strings_;
  std::vector<std::string> shown_;
  sq5::MessageBoxHandler previous_;
};

TEST_F(MessageTablesTest, LoadsEveryBlockAndFreesIt) {
  ASSERT_EQ(LoadTables(), 0);
  EXPECT_TRUE(shown_.empty());
  EXPECT_STREQ(g_VersionTextTable[0], "3.41");
  // Index i holds the id block + 1 + i, so the last of the 73 tool names, index 72, is 10005 + 73
  // = 10078.
  EXPECT_STREQ(g_ToolNameTable[72], "T10078");
  EXPECT_STREQ(g_GuidanceTables[0][0], "T10101");
  EXPECT_STREQ(g_GuidanceTables[48][0], "T10581");
  EXPECT_STREQ(g_NeedlePointAddGuidance[1], "T10585");
  EXPECT_STREQ(g_CommandMoveGuidance[0], "T10587");
  EXPECT_STREQ(GetMessageText(0), "T11041");
  EXPECT_STREQ(GetMessageText(599), "T11640");
  EXPECT_STREQ(GetConfirmText(179), "T12180");
  EXPECT_STREQ(g_ShankWrapTable[2], "T12603");
  EXPECT_EQ(sq5::TextTableSize(g_MessageTable), 600);
  EXPECT_EQ(sq5::TextTableSize(g_GuidanceTables[4]), 5);
  EXPECT_EQ(sq5::TextTableSize(g_GuidanceTables[0]), 5);  // one text, padded
  EXPECT_STREQ(g_GuidanceTables[0][4], "");
  // Block 10410 carries 1 + 31 % 3 = 2 texts, and the table is padded to 3 so that fixed indexes
  // stay inside it.
  EXPECT_EQ(sq5::TextTableSize(g_GuidanceTables[31]), 3);
  FreeMessageTables();
  EXPECT_EQ(g_MessageTable, nullptr);
  EXPECT_EQ(g_GuidanceTables[48], nullptr);
  // After freeing, the pointer is null, which counts as size 0, and the accessors return an empty
  // text.
  EXPECT_EQ(sq5::TextTableSize(g_MessageTable), 0);
  EXPECT_STREQ(GetDialogTitleText(0), "");
}

TEST_F(MessageTablesTest, RefusesAnyVersionButTheOne) {
  // The version is compared as text and not as a number: 3.410 and a trailing space are both
  // refused with -4. A missing count in block 10000 gives -1 instead.
  for (const char* version : {"3.4", "3.410", "3.41 ", "v3.41", ""}) {
    strings_[10001] = version;
    shown_.clear();
    EXPECT_EQ(LoadTables(), -4) << version;
    ASSERT_EQ(shown_.size(), 1u);
    EXPECT_EQ(shown_[0], std::string("[LangErr No2] \n DLL Version error. (") +
                             version + ")");
    FreeMessageTables();
  }
  strings_.erase(10000);
  shown_.clear();
  EXPECT_EQ(LoadTables(), -1);
  ASSERT_EQ(shown_.size(), 1u);
  EXPECT_EQ(shown_[0], "[LangErr No2] \n DLL Version error. (-1)");
}

TEST_F(MessageTablesTest, ReadsCountsAsAtoiDoes) {
  // Digits after optional blanks and a sign are used and the rest ignored, so "600abc" is 600.
  // Zero, text without digits and a count too large for an int fail with a message naming the
  // block; a negative count fails without one.
  const struct {
    const char* count;
    int result;
    bool message;
  } cases[] = {
      {"600abc", 0, false}, {"  +600", 0, false}, {"abc", -1, true},
      {"0", -1, true},      {"", -1, true},       {"-3", -1, false},
      {"99999999999", -1, true},
  };
  for (const auto& c : cases) {
    strings_[11040] = c.count;
    shown_.clear();
    EXPECT_EQ(LoadTables(), c.result) << c.count;
    if (c.message) {
      ASSERT_EQ(shown_.size(), 1u) << c.count;
      EXPECT_EQ(shown_[0], "[LangErr No3] \n Character string acquisition error. (11040)");
    } else {
      EXPECT_TRUE(shown_.empty()) << c.count;
    }
    FreeMessageTables();
  }
  // A missing count of a later block: the tables loaded so far stay until
  // they are freed.
  strings_ = {};
  SetUp();
  strings_.erase(12600);
  shown_.clear();
  EXPECT_EQ(LoadTables(), -1);
  EXPECT_EQ(shown_, std::vector<std::string>{
                        "[LangErr No3] \n Character string acquisition error. (12600)"});
  EXPECT_STREQ(GetMessageText(3), "T11044");
}

TEST_F(MessageTablesTest, MissingTextsAreEmptyAndLongTextsAreCut) {
  strings_.erase(11041 + 7);
  strings_[11041 + 8] = std::string(600, 'x');
  // One byte and 300 two-byte characters: the cut may not split one.
  std::string japanese = "a";
  // Three bytes in the bundle's UTF-8 become two in code page 932, and the limit of 512 applies to
  // the converted bytes.
  for (int i = 0; i < 300; ++i) japanese += "\xE3\x81\x82";  // U+3042
  strings_[11041 + 9] = japanese;
  ASSERT_EQ(LoadTables(), 0);
  EXPECT_STREQ(GetMessageText(7), "");
  EXPECT_EQ(std::string(GetMessageText(8)), std::string(512, 'x'));
  const std::string cut = GetMessageText(9);
  // One byte and 255 pairs make 511. The next pair would end at 513, so the cut falls before it
  // and byte 512 stays unused.
  EXPECT_EQ(cut.size(), 511u);
  std::string expected = "a";
  for (int i = 0; i < 255; ++i) expected += "\x82\xA0";
  EXPECT_EQ(cut, expected);
}

TEST_F(MessageTablesTest, AccessorsStayInsideShortTables) {
  // A bundle with fewer texts than the program reads by fixed index.
  strings_[11040] = "2";
  strings_[12300] = "1";
  strings_[10910] = "2";
  ASSERT_EQ(LoadTables(), 0);
  EXPECT_EQ(sq5::TextTableSize(g_MessageTable), 600);
  EXPECT_STREQ(GetMessageText(1), "T11042");
  EXPECT_STREQ(GetMessageText(2), "");
  EXPECT_STREQ(g_MessageTable[599], "");
  EXPECT_STREQ(GetDialogTitleText(1), "T10912");
  EXPECT_STREQ(GetDialogTitleText(3), "");
  for (int n : {-1, 4, 1000}) EXPECT_STREQ(GetDialogTitleText(n), "") << n;
  EXPECT_STREQ(GetTemplateTabText(8), "");
  EXPECT_STREQ(GetShapeNameText(51), "");
  EXPECT_STREQ(GetShapeNameText(50), "T12581");
  EXPECT_STREQ(sq5::TableTextAt(g_ConfirmTable, 180), "");
}

TEST_F(MessageTablesTest, FileFiltersByKind) {
  ASSERT_EQ(LoadTables(), 0);
  // The first argument picks a block: 3 reads 12330, while 0 and 4 share 12300, so index 2 of kind
  // 4 is 12303. Kinds 5 and 6 return the first text of their block whatever index is given here: 9
  // still yields 12391.
  EXPECT_STREQ(GetFileFilterText(3, 2), "T12333");
  EXPECT_STREQ(GetFileFilterText(4, 2), "T12303");
  EXPECT_STREQ(GetFileFilterText(0, 15), "T12316");
  EXPECT_STREQ(GetFileFilterText(5, 9), "T12391");
  EXPECT_STREQ(GetFileFilterText(6, 2), "T12421");
  EXPECT_STREQ(GetFileFilterText(7, 0), "T12451");
  // Block 12330 has 18 texts, so index 18 is the first one outside.
  EXPECT_STREQ(GetFileFilterText(3, 18), "");
  EXPECT_STREQ(GetFileFilterText(1, -1), "");
}

TEST_F(MessageTablesTest, PromptsAreCutToTheirBuffer) {
  strings_[10591 + 2] = std::string(600, 'p');
  ASSERT_EQ(LoadTables(), 0);
  // The pane shows the text of the prompt the notice names.
  std::vector<std::string> pane;
  sq5::Subscription prompts =
      sq5::Subscribe(sq5::Notice::ToolChanged, [&pane](const sq5::Notification& n) {
        // The same notice also reports other changes, so its part is checked before the value is
        // used as a prompt number.
        if (n.part == sq5::kPromptShown) pane.push_back(sq5::PromptText(n.value));
      });
  ShowPromptText(0);
  ShowPromptText(2);
  ShowPromptText(-1);
  ShowPromptText(11);
  // The numbers -1 and 11 lie outside the eleven prompts but still send a notice, which clears the
  // pane. The long prompt is cut to 499 characters, leaving one byte for the terminator in a
  // buffer of 500.
  ASSERT_EQ(pane.size(), 4u);
  EXPECT_EQ(pane[0], "T10591");
  EXPECT_EQ(pane[1], std::string(499, 'p'));
  EXPECT_EQ(pane[2], "");
  EXPECT_EQ(pane[3], "");
}

TEST_F(MessageTablesTest, ChoosesTheLanguageFromTheSetting) {
  // Setting "0" takes the language from the system id, where 0x411 counts like 0x11 and an id
  // without a bundle of its own, such as 0x07, gives 2. Any text other than exactly "0" to "3"
  // gives 2 without regard to the system: the id 0x11 would have led to 1. The choice is written
  // back unless the setting already named it.
  const struct {
    const char* setting;
    int system;
    int language;
    bool writeBack;
  } cases[] = {
      {"0", 0x11, 1, true},  {"0", 0x411, 1, true}, {"0", 0x07, 2, true},
      {"0", 0x04, 3, true},  {"0", 0x09, 2, true},  {"1", 0x04, 1, false},
      {"3", 0x11, 3, false}, {"2", 0x11, 2, false}, {"12", 0x11, 2, true},
      {"a", 0x11, 2, true},  {"", 0x11, 2, true},   {"4", 0x11, 2, true},
      {"9", 0x11, 2, true},  {" 1", 0x11, 2, true}, {"-1", 0x11, 2, true},
  };
  for (const auto& c : cases) {
    const sq5::LanguageChoice choice = sq5::ChooseLanguage(c.setting, c.system);
    EXPECT_EQ(choice.language, c.language) << c.setting << " " << c.system;
    EXPECT_EQ(choice.writeBack, c.writeBack) << c.setting << " " << c.system;
  }
}

// A bundle that cannot be used: the message stays as it is and the reason
// the reader found follows it.
TEST_F(MessageTablesTest, BundleErrorCarriesTheReason) {
  settings_.WriteString("LANG", "LANG_SEL", "1");
  const std::string bundle = dir_.File("SQ-5_JPN.rcc");
  // The strings contain zero bytes, so their lengths are given explicitly. The rows fail at
  // successive stages: too short for a header, version 9, then version 1 with an offset of 0x1000
  // in a file of 20 bytes.
  const struct {
    std::string bytes;
    std::string reason;
  } cases[] = {
      {"qres", "not a resource file"},
      {std::string("qres\0\0\0\x09", 8) + std::string(16, '\0'),
       "unsupported resource file version 9"},
      {std::string("qres\0\0\0\x01\0\0\x10\0", 12) + std::string(8, '\0'),
       "offset beyond the end of the file"},
  };
  for (const auto& c : cases) {
    sq5test::WriteBytes(bundle, c.bytes);
    shown_.clear();
    int language = 0;
    EXPECT_EQ(LoadLanguageLibrary(settings_, dir_.path(), &language), -1);
    EXPECT_EQ(shown_, std::vector<std::string>{
                          "[LangErr No1] \n DLL reading error. (SQ-5_JPN.rcc)\n " + bundle +
                          ": " + c.reason});
  }
}

TEST_F(MessageTablesTest, LoadsTheChosenBundleBesideTheProgram) {
  WriteBundle(2);
  WriteBundle(3, "936");
  settings_.WriteString("LANG", "LANG_SEL", "12");
  int language = 0;
  ASSERT_EQ(LoadLanguageLibrary(settings_, dir_.path(), &language), 0);
  EXPECT_EQ(language, 2);
  // The unusable setting "12" has been replaced in the file by the language actually loaded.
  EXPECT_EQ(settings_.GetString("LANG", "LANG_SEL", ""), "2");
  EXPECT_EQ(sq5::ActiveLanguageLibrary().path(), dir_.File("SQ-5_ENG.rcc"));

  settings_.WriteString("LANG", "LANG_SEL", "3");
  ASSERT_EQ(LoadLanguageLibrary(settings_, dir_.path(), &language), 0);
  EXPECT_EQ(language, 3);
  // The code page comes from the bundle's own entry, 936 here, and replaces the one set by the
  // bundle before.
  EXPECT_EQ(sq5::CurrentUiCodePage(), 936);
  EXPECT_EQ(settings_.GetString("LANG", "LANG_SEL", ""), "3");
  EXPECT_TRUE(shown_.empty());

  settings_.WriteString("LANG", "LANG_SEL", "1");  // no Japanese bundle here
  EXPECT_EQ(LoadLanguageLibrary(settings_, dir_.path(), &language), -1);
  // The message, then the reason the reader found.
  EXPECT_EQ(shown_, std::vector<std::string>{
                        "[LangErr No1] \n DLL reading error. (SQ-5_JPN.rcc)\n " +
                        dir_.File("SQ-5_JPN.rcc") + ": No such file or directory"});
  // A failed load leaves no library active, not even the one that was loaded before.
  EXPECT_FALSE(sq5::ActiveLanguageLibrary().IsLoaded());

  // Through the application's settings file.
  WriteBundle(1);
  SetProfileName(settings_.path());
  // The result depends on the machine's system language. All three bundles exist by now, so any
  // choice can load, and the test accepts each of them as long as it is written back.
  settings_.WriteString("LANG", "LANG_SEL", "0");
  shown_.clear();
  EXPECT_EQ(LoadLanguageLibrary(dir_.path(), &language), 0);
  EXPECT_TRUE(language >= 1 && language <= 3) << language;
  EXPECT_EQ(settings_.GetString("LANG", "LANG_SEL", ""), std::to_string(language));
  SetProfileName("");

  // Never looked up anywhere but the given folder, which must be absolute.
  shown_.clear();
  settings_.WriteString("LANG", "LANG_SEL", "2");
  // Both folders are refused with one box each, although the setting names a bundle that exists in
  // the test folder.
  EXPECT_EQ(LoadLanguageLibrary(settings_, "relative/folder", &language), -1);
  EXPECT_EQ(LoadLanguageLibrary(settings_, "", &language), -1);
  EXPECT_EQ(shown_.size(), 2u);
}

// A question that overwrites a file names it: in place of "%s", in the
// texts' code page, or on a line of its own after a text without one.
TEST_F(MessageTablesTest, QuestionsNameTheFileTheyOverwrite) {
  // The path is UTF-8 and is converted to the current code page, so that page has to be set before
  // the calls.
  sq5::SetCurrentUiCodePage(932);
  EXPECT_EQ(sq5::TextNamingFile("Overwrite it?\n\n%s", "/hd/UXM/UXM00012.M3"),
            "Overwrite it?\n\n/hd/UXM/UXM00012.M3");
  EXPECT_EQ(sq5::TextNamingFile("Overwrite it?", "/p/first.SQD"), "Overwrite it?\n\n/p/first.SQD");
  // A Japanese folder name is shown in the bundle's code page (CP932).
  std::string expected;
  ASSERT_TRUE(sq5::Utf8ToUiCodePage(932, "/\xe5\x9b\xb3/a.SQD", &expected));
  EXPECT_EQ(sq5::TextNamingFile("%s?", "/\xe5\x9b\xb3/a.SQD"), expected + "?");
  // Guards the check above: if the conversion left the bytes unchanged, the comparison would prove
  // nothing.
  EXPECT_NE(expected, "/\xe5\x9b\xb3/a.SQD");
}

}  // namespace
