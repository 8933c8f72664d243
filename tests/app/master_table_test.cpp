/*
 * Builds model master lines from one valid template, breaks or replaces single fields, and checks
 * both the validation of a line and the loading of a whole table. Single lines go through the
 * splitter and the validator; whole texts are written to a temporary folder and read by the
 * loader, which fills the global model table and the default indexes. Message texts must be loaded
 * before either path runs, because the expected messages are compared by their ids. The global
 * state is reset before and after each test.
 */
#include "app/master_table_reader.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "app/document.h"
#include "app/startup_test_support.h"
#include "tests/support/reset_all_state.h"

namespace {

// A valid line; fields can be replaced by index.
std::string Line(std::vector<std::pair<int, std::string>> changes = {}) {
  // Twenty-eight fields, numbered from 0. The tests rely on 3 to 6 being the edit area, 7 the
  // largest pitch, 8 the resolution, 9 the speed, 10 the flag for a group's default model and 11
  // the fold file.
  std::vector<std::string> f = {
      "UXM", "UXM-1010", "10", "-50", "30", "50", "-30", "12.7", "0.1", "2700",
      "0", "DUMMY", "0", "0", "1", "10", "STD", "0", "1", "0",
      "0", "35", "0", "100", "1", "1", "2", "1"};
  for (auto& [i, text] : changes) {
    // Growing the list lets a test add fields past the end. A field left empty disappears when the
    // line is split, because runs of separators collapse, and the fields after it move down by
    // one.
    if (i >= static_cast<int>(f.size())) f.resize(i + 1);
    f[i] = text;
  }
  std::string line;
  for (const std::string& field : f) line += (line.empty() ? "" : " ") + field;
  return line;
}

class MasterTableTest : public ::testing::Test {
 protected:
  void SetUp() override {
    sq5_test::ResetAllState();
    sq5test::WriteTestBundle(dir_.path(), 2);
    sq5::ProfileFile settings(dir_.File("SQ-5v5.INI"));
    // The setting has to name language 2, the bundle just written, or the load below finds no
    // file.
    settings.WriteString("LANG", "LANG_SEL", "2");
    int language = 0;
    ASSERT_EQ(LoadLanguageLibrary(settings, dir_.path(), &language), 0);
    ASSERT_EQ(LoadMessageTables(), 0);
    sq5::SetModelMasterFolder(dir_.path());
  }
  void TearDown() override {
    sq5::SetModelMasterFolder("");
    sq5_test::ResetAllState();
  }

  // Validates one line without touching the model table. Fold files are looked up in the temporary
  // folder, so a test has to create any file it names other than DUMMY.
  ModelLineResult Check(const std::string& line, ParsedModelLine* parsed = nullptr,
                        bool reporting = false) {
    return ValidateModelLine(sq5::SplitModelLine(line), reporting, dir_.path(),
                             parsed);
  }
  int Load(const std::string& text) {
    sq5test::WriteText(dir_.File(kModelMasterFileName), text);
    return LoadModelMaster();
  }
  std::string Model(int i) const { return g_ModelTable[i].modelName; }

  sq5test::TempDir dir_;
  sq5test::RecordedMessages messages_;
};

TEST_F(MasterTableTest, SplitsAtEverySeparatorAndKeepsTwentyEightFields) {
  EXPECT_EQ(sq5::SplitModelLine("  UXM,,A\t\t10 , x"),
            (std::vector<std::string>{"UXM", "A", "10", "x"}));
  EXPECT_TRUE(sq5::SplitModelLine(" ,\t ").empty());
  // Indexes 28 and 29 make a line of thirty fields; the last two are dropped and the line stays
  // valid.
  const auto fields = sq5::SplitModelLine(Line({{28, "extra"}, {29, "more"}}));
  EXPECT_EQ(fields.size(), 28u);
  EXPECT_EQ(Check(Line({{28, "extra"}, {29, "more"}})), ModelLineResult::kValid);
}

TEST_F(MasterTableTest, LinesThatAreRefused) {
  sq5test::WriteText(dir_.File("FOLD.DAT"), "x");
  // Each row changes one field of a valid line, so a refusal can be traced to that field. A pitch
  // of 0.25 is two and a half steps of 0.1 and fails; 0.3 further down is three steps and passes,
  // although neither 0.3 nor 0.1 is exact in binary.
  const struct {
    int field;
    const char* text;
  } refused[] = {
      {0, "uxm"}, {0, "ABC"},       {1, "ABCDEFGHIJKLMNOPQRSTU"},
      {2, "3"},   {2, "x"},          {3, "1.2.3"},  {6, "abc"},
      {7, "-1"},  {7, "0.25"},       {8, "0"},      {8, "0.0001"},
      {8, "x"},   {9, "99"},         {9, "1e3"},    {9, "99999999999"},
      {9, "10000"},  // faster than a pattern document stores
      {11, "MISSING.DAT"},           {12, "256"},   {12, "x"},
      {16, "ELEVENCHARS"},           {3, "99999999"},
  };
  for (const auto& c : refused) {
    EXPECT_EQ(Check(Line({{c.field, c.text}})), ModelLineResult::kInvalid)
        << c.field << " " << c.text;
  }
  // A pitch that is a multiple of the resolution, and types of each series.
  EXPECT_EQ(Check(Line({{7, "0.3"}, {8, "0.1"}})), ModelLineResult::kValid);
  // The allowed machine types depend on the series: ZLX takes 3 and KFN takes 0, but both refuse
  // the 10 that UXM accepts.
  EXPECT_EQ(Check(Line({{0, "ZLX"}, {2, "3"}})), ModelLineResult::kValid);
  EXPECT_EQ(Check(Line({{0, "ZLX"}, {2, "10"}})), ModelLineResult::kInvalid);
  EXPECT_EQ(Check(Line({{0, "KFN"}, {2, "0"}})), ModelLineResult::kValid);
  EXPECT_EQ(Check(Line({{0, "KFN"}, {2, "10"}})), ModelLineResult::kInvalid);
  EXPECT_EQ(Check(Line({{1, "ABCDEFGHIJKLMNOPQRST"}})), ModelLineResult::kValid);
  EXPECT_EQ(Check(Line({{9, "9999"}})), ModelLineResult::kValid);
  EXPECT_EQ(Check(Line({{11, "FOLD.DAT"}})), ModelLineResult::kValid);
  // DUMMY is matched in either case and needs no file, whereas the series name is case-sensitive:
  // "uxm" is refused above.
  EXPECT_EQ(Check(Line({{11, "dummy"}})), ModelLineResult::kValid);
  EXPECT_EQ(Check("# UXM comment"), ModelLineResult::kComment);
  EXPECT_EQ(Check("#"), ModelLineResult::kComment);
  // An empty line is invalid and not a comment, which is why a blank line in a table leads to a
  // message when it is loaded.
  EXPECT_EQ(Check(""), ModelLineResult::kInvalid);
  EXPECT_EQ(Check(" , "), ModelLineResult::kInvalid);
  EXPECT_TRUE(messages_.shown.empty());  // silent outside reporting mode
}

TEST_F(MasterTableTest, FieldsThatAreReplacedAndHowValuesAreStored) {
  sq5test::WriteText(dir_.File("FOLD.DAT"), "x");
  ParsedModelLine p;
  // Fields 13, 15, 20 and 27 hold unusable text here, yet the line stays valid: such fields fall
  // back to a default, for example a division count of 10 for "x".
  ASSERT_EQ(Check(Line({{3, "-50.5"}, {4, "+30"}, {11, "FOLD.DAT"}, {12, "7"},
                        {13, "x"}, {14, "2"}, {15, "x"}, {17, "101"},
                        {20, "abc"}, {27, "-1"}}),
                  &p),
            ModelLineResult::kValid);
  const MachineModelRecord& r = p.record;
  EXPECT_STREQ(r.seriesName, "UXM");
  EXPECT_STREQ(r.modelName, "UXM-1010");
  EXPECT_EQ(r.machineType, 10);
  // Millimetres become whole thousandths, so -50.5 is stored as -50500, and a leading plus sign is
  // accepted.
  EXPECT_EQ(r.editArea[0], -50500);
  EXPECT_EQ(r.editArea[1], 30000);
  EXPECT_EQ(r.editArea[2], 50000);
  EXPECT_EQ(r.editArea[3], -30000);
  EXPECT_FLOAT_EQ(r.largestPitch, 12.7f);
  EXPECT_FLOAT_EQ(r.resolution, 0.1f);
  EXPECT_EQ(r.maxSewSpeed, 2700);
  EXPECT_EQ(std::string(r.foldInfoFile), dir_.File("FOLD.DAT"));
  EXPECT_EQ(r.foldInfoNumber, 7);
  EXPECT_EQ(r.vector2Output, 0);
  EXPECT_EQ(r.pitchDivisionMode, 2);
  EXPECT_EQ(r.pitchDivisionCount, 10);
  EXPECT_STREQ(r.kindName, "STD");
  EXPECT_EQ(r.modelCode, 101);
  EXPECT_EQ(r.vectorOutput, 1);
  EXPECT_EQ(r.standardParameterOutput, 0);
  EXPECT_EQ(r.activeTensionDefault, 35);
  EXPECT_EQ(r.activeTensionMax, 100);
  EXPECT_EQ(r.trimBeforeFeedCheck, 2);
  EXPECT_EQ(r.clampReverseAvailable, 0);
  EXPECT_EQ(p.group, sq5::ModelGroupIndex("UXM", 10));

  // Mode: only "1" is 1; a missing count is 10; trailing fields may be absent.
  for (const char* mode : {"2", "0", "x"}) {
    ASSERT_EQ(Check(Line({{14, mode}}), &p), ModelLineResult::kValid);
    EXPECT_EQ(p.record.pitchDivisionMode, 2) << mode;
  }
  // Fifteen fields, ending at the division mode. The fields after it take defaults: count 10, an
  // empty kind name and code 0.
  ASSERT_EQ(Check("UXM A 10 -5 5 5 -5 3 0.1 2000 1 DUMMY 0 0 1", &p),
            ModelLineResult::kValid);
  EXPECT_EQ(p.record.pitchDivisionMode, 1);
  EXPECT_EQ(p.record.pitchDivisionCount, 10);
  EXPECT_STREQ(p.record.kindName, "");
  EXPECT_EQ(p.record.modelCode, 0);
  ASSERT_EQ(Check("UXM A 10 -5 5 5 -5 3 0.1 2000 1 DUMMY 0 0", &p),
            ModelLineResult::kValid);
  EXPECT_EQ(p.record.pitchDivisionMode, 2);  // field 14 empty
}

TEST_F(MasterTableTest, MissingFoldFileIsReportedWithTheModelName) {
  EXPECT_EQ(Check(Line({{1, "UXM-9"}, {11, "NONE.DAT"}}), nullptr, true),
            ModelLineResult::kInvalid);
  // The whole message arrives in a single box, with the model name from field 1 set between the
  // texts.
  ASSERT_EQ(messages_.shown.size(), 1u);
  EXPECT_EQ(messages_.shown[0], sq5test::MessageId(311) +
                                    sq5test::MessageId(284) + " " +
                                    sq5test::MessageId(285) + " UXM-9 " +
                                    sq5test::MessageId(286));
}

TEST_F(MasterTableTest, GroupsInTheirOrderWithOneDefaultEach) {
  // The lines are deliberately out of group order. Loading sorts them by group but keeps the file
  // order inside one, so U10-A, U10-B and U10-C stay in sequence although only the last two carry
  // the flag in field 10.
  const std::string text =
      "# models\n" +
      Line({{0, "ZLX"}, {1, "Z2-A"}, {2, "2"}}) + "\n" +
      Line({{0, "KFN"}, {1, "K-A"}, {2, "0"}, {10, "0"}}) + "\r\n" +
      Line({{0, "ZLX"}, {1, "Z3-A"}, {2, "3"}}) + "\n" +
      Line({{1, "U10-A"}, {10, "0"}}) + "\n" +
      Line({{1, "U10-B"}, {10, "1"}}) + "\n" +
      Line({{1, "U10-C"}, {10, "1"}}) + "\n" +
      Line({{0, "KFN"}, {1, "K-B"}, {2, "0"}, {10, "0"}}) + "\n" +
      Line({{1, "U15-A"}, {2, "15"}}) + "\n" +
      Line({{0, "QJ"}, {1, "Q16-A"}, {2, "16"}}) + "\n";
  ASSERT_EQ(Load(text), 0);
  EXPECT_TRUE(messages_.shown.empty());
  ASSERT_EQ(g_ModelCount, 9);
  const std::vector<std::string> order = {"U15-A", "U10-A", "U10-B",
                                          "U10-C", "Z3-A",  "Z2-A",
                                          "Q16-A", "K-A",   "K-B"};
  for (int i = 0; i < g_ModelCount; ++i) EXPECT_EQ(Model(i), order[i]) << i;
  // The first flagged line of a group is its default; a group without a
  // flag takes its first line.
  EXPECT_EQ(g_SeriesDefaultModel[sq5::ModelGroupIndex("UXM", 10)], 2);
  EXPECT_EQ(g_SeriesDefaultModel[sq5::ModelGroupIndex("KFN", 0)], 7);
  EXPECT_EQ(g_SeriesDefaultModel[sq5::ModelGroupIndex("ZLX", 3)], 4);
  EXPECT_EQ(g_SeriesDefaultModel[sq5::ModelGroupIndex("UXM", 14)], -1);
  EXPECT_EQ(g_DataKindModelSingle, 2);
  const int kinds[kDataKindModelCount] = {2, -1, -1, -1, 0, 6, 5, 4, 0};
  for (int i = 0; i < kDataKindModelCount; ++i) {
    EXPECT_EQ(g_DataKindModel[i], kinds[i]) << i;
  }
  EXPECT_EQ(g_ModelTable[0].sewingAreaWidth, 100000);
  EXPECT_EQ(g_ModelTable[0].sewingAreaHeight, 60000);
  EXPECT_EQ(g_ModelTable[7].clampReverseAvailable, 1);  // CR not kept
}

TEST_F(MasterTableTest, SkippedLinesAndMissingTables) {
  // A blank line and a bad line: one message, no model lost.
  ASSERT_EQ(Load(Line({{1, "A"}}) + "\n\n" + Line({{1, "B"}, {9, "50"}}) +
                 "\n" + Line({{1, "C"}}) + "\n"),
            0);
  // Two lines were skipped, but message 287 appears once per load and not once per line.
  EXPECT_EQ(messages_.shown, std::vector<std::string>{sq5test::MessageId(287)});
  EXPECT_EQ(g_ModelCount, 2);

  messages_.shown.clear();
  EXPECT_EQ(Load("# only\n#comments\n"), 1);
  EXPECT_EQ(messages_.shown, std::vector<std::string>{sq5test::MessageId(544)});

  messages_.shown.clear();
  // With no valid line at all, the message about skipped lines comes first, then the one for an
  // unusable table. The comment-only file above gives just the second.
  EXPECT_EQ(Load(Line({{0, "XXX"}}) + "\n"), 1);
  EXPECT_EQ(messages_.shown, (std::vector<std::string>{
                                 sq5test::MessageId(287), sq5test::MessageId(544)}));

  messages_.shown.clear();
  std::remove(dir_.File(kModelMasterFileName).c_str());
  EXPECT_EQ(LoadModelMaster(), 1);
  EXPECT_EQ(messages_.shown, std::vector<std::string>{sq5test::MessageId(544)});
}

TEST_F(MasterTableTest, LongLinesContinueAndTheCurrentModelStaysInTheTable) {
  // A line longer than one read: its tail is read as a line of its own.
  const std::string longLine = Line({{1, "L"}}) + std::string(1200, ' ') + "x";
  // Position 5 does not exist in a table of two models, so loading has to bring the index back to
  // 0 before anything uses it.
  g_ModelIndex = 5;  // left from an earlier table
  ASSERT_EQ(Load(longLine + "\n" + Line({{1, "M"}}) + "\n"), 0);
  // The tail left over from the long line holds just "x" and is refused, while its first part
  // still counts as model L.
  EXPECT_EQ(messages_.shown, std::vector<std::string>{sq5test::MessageId(287)});
  ASSERT_EQ(g_ModelCount, 2);
  EXPECT_EQ(g_ModelIndex, 0);
  ASSERT_NE(GetModelRecord(g_ModelIndex), nullptr);

  PatternHeader header{};
  std::strcpy(header.seriesName, "UXM");
  std::strcpy(header.modelName, "M");
  header.machineType = 10;
  // The header keeps the resolution in thousandths, so 100 matches the table's 0.1. Series, name
  // and type must match too, and "m" does not match "M".
  header.resolution = 100;
  EXPECT_EQ(IsDocModelInMaster(header), 1);
  CVRD42KDoc document;
  document.header = header;
  EXPECT_EQ(IsDocModelInMaster(&document), 1);
  EXPECT_EQ(IsDocModelInMaster(static_cast<const CVRD42KDoc*>(nullptr)), 0);
  header.resolution = 50;
  EXPECT_EQ(IsDocModelInMaster(header), 0);
  header.resolution = 100;
  std::strcpy(header.modelName, "m");
  EXPECT_EQ(IsDocModelInMaster(header), 0);
}

TEST_F(MasterTableTest, DamagedBytesAreSkippedWithoutHarm) {
  std::string junk = Line({{1, "GOOD"}}) + "\n";
  // The explicit length of 9 keeps the bytes after the embedded zero; built from the pointer
  // alone, the string would stop at UXM.
  junk += std::string("UXM\0A 10", 9) + " -5 5 5 -5 3 0.1 2000\n";
  junk += "\xff\xfe\x81 \x82\n";
  junk += "UXM " + std::string(5000, 'N') + " 10\n";
  // Numbers with hundreds of digits have to be refused without overflowing, and a refused line
  // must not stop the lines after it from loading.
  junk += Line({{3, "-" + std::string(400, '9')}, {9, std::string(300, '9')}}) + "\n";
  junk += Line({{1, "\x83\x65\x83\x58\x83\x67"}, {16, "\x95\x57\x8f\x80"}});  // no line end
  ASSERT_EQ(Load(junk), 0);
  EXPECT_EQ(messages_.shown, std::vector<std::string>{sq5test::MessageId(287)});
  // Just the first and last lines survive. The last has no line end, and its multi-byte names are
  // stored byte for byte.
  ASSERT_EQ(g_ModelCount, 2);
  EXPECT_EQ(Model(0), "GOOD");
  EXPECT_EQ(Model(1), "\x83\x65\x83\x58\x83\x67");
  EXPECT_STREQ(g_ModelTable[1].kindName, "\x95\x57\x8f\x80");
}

TEST_F(MasterTableTest, ShippedTableLoadsWithEveryGroup) {
  sq5::SetModelMasterFolder(SQ5_SOURCE_DIR "/resources/models");
  ASSERT_EQ(LoadModelMaster(), 0);
  EXPECT_TRUE(messages_.shown.empty());
  for (int group = 0; group < kModelGroupCount; ++group) {
    // An index of -1 would mean a group for which the table has no model.
    EXPECT_GE(g_SeriesDefaultModel[group], 0) << group;
  }
  int template101 = 0, template201 = 0;
  for (int i = 0; i < g_ModelCount; ++i) {
    template101 += g_ModelTable[i].modelCode == 101;
    template201 += g_ModelTable[i].modelCode == 201;
  }
  EXPECT_GE(template101, 1);
  EXPECT_GE(template201, 1);
}

}  // namespace
