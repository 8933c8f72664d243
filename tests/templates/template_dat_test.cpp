// Parameter data of the template models in DAT files: a block read runs
// the real generator and becomes elements; the current template written
// as a block and read back gives the same parameters.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <sstream>
#include <string>

#include "app/file_formats.h"
#include "exchange/dat_format.h"
#include "exchange/dat_interpret.h"
#include "exchange/dat_records.h"
#include "exchange/dat_writer.h"
#include "machinedata/conversion_state.h"
#include "platform/file_system.h"
#include "templates/template_command.h"
#include "templates/template_dat.h"
#include "templates/template_dialog.h"
#include "templates/template_files.h"
#include "templates/tool_convert.h"
#include "templates/tool_run.h"
#include "tests/support/scripted_user.h"
#include "tests/templates/template_fixture.h"

namespace {

using sq5_test::TemplateFixture;

class TemplateDat : public TemplateFixture {
 protected:
  void SetUp() override {
    TemplateFixture::SetUp();
    RegisterDatTemplateEngine();
    user_.message = [this](int m) {
      notices_.push_back(m);
      return sq5::kIdOk;
    };
  }
  void TearDown() override {
    UnregisterDatTemplateEngine();
    TemplateFixture::TearDown();
  }
  int Read(const std::string& text, CVRD42KDoc& doc, int kind) {
    FileFormatOptions options;
    options.modelIndex = ModelOfCode(kind == kTemplateKfn ? 101 : 201);
    return ReadDatText(text, doc, options);
  }
  // Commits the control defaults of a pattern as the document's template.
  void CommitDefaults(int kind, int pattern) {
    UseModel(kind);
    TemplateState& s = g_TemplateState;
    PrepareFromControl(kind, pattern, s.pending, true);
    std::memcpy(s.pending.header.data(), kind == kTemplateKfn ? "KFN" : "YVK", 3);
    s.pendingState = 1;
    CommitTemplateSettings(true);
  }
  // The committed template written as parameter data and read back into
  // `back`; the reader's result. The control file's bar-tack spans 5.4
  // mm: beyond the shipped model's 3.0 mm largest pitch, which these tests
  // are not about.
  int WriteAndReadBack(int kind, CVRD42KDoc& back, std::string* text) {
    CVRD42KDoc doc;
    doc.OnNewDocument();
    doc.header.activeTensionBase = g_TemplateState.templateSlots[0].tensionBase;
    const MachineModelRecord* model = GetModelRecord(g_ModelIndex);
    if (WriteStandardFormat(doc, kind == kTemplateKfn ? 421 : 422, model, text) != 0) return -1;
    back.OnNewDocument();
    MachineModelRecord& record = g_ModelTable[g_ModelIndex];
    const float largest = record.largestPitch;
    record.largestPitch = 12.7f;
    const int read = Read(*text, back, kind);
    record.largestPitch = largest;
    return read;
  }
  std::vector<int> notices_;
  sq5_test::ScriptedUser user_;
};

TEST_F(TemplateDat, ButtonSewingBlockRunsTheGeneratorIntoElements) {
  const std::string text =
      "%\r\nN1 G71 M60 P1 X30 M65 K2\r\n"
      "N2 M66 K100 X-1.600 Y-1.600 I3.200 J2.400 P100 S1500\r\n"
      "N3 M67 K100 X2\r\nN4 M02\r\n";
  CVRD42KDoc doc;
  doc.OnNewDocument();
  ASSERT_EQ(Read(text, doc, kTemplateYvk), 0) << g_DataErrorCode;
  EXPECT_GE(doc.sewingList.GetCount(), 1);
  // Pattern 14 (flat, four holes) with the spacings of the block.
  ParamTable& t = g_TemplateState.standard;
  EXPECT_EQ(t.ShapeNumber(), 14);
  EXPECT_NEAR(TemplateTableValue(kTemplateYvk, t, 6), 3.2, 1e-9);
  EXPECT_NEAR(TemplateTableValue(kTemplateYvk, t, 7), 2.4, 1e-9);
  EXPECT_NEAR(TemplateTableValue(kTemplateYvk, t, 8), 1.6, 1e-9);
  EXPECT_NEAR(TemplateTableValue(kTemplateYvk, t, 9), 1.6, 1e-9);
  EXPECT_NEAR(TemplateTableValue(kTemplateYvk, t, 5), 2, 1e-9);
  EXPECT_NEAR(TemplateTableValue(kTemplateYvk, t, 27), 1500, 1e-9);
}

TEST_F(TemplateDat, GeneratorRunThatFailsGivesTheMessageOfItsCause) {
  const std::string text =
      "%\r\nN1 G71 M60 P1 X30 M65 K2\r\n"
      "N2 M66 K100 X-1.600 Y-1.600 I3.200 J2.400 P100 S1500\r\n"
      "N3 M67 K100 X2\r\nN4 M02\r\n";
  const int model = ModelOfCode(201);
  ASSERT_GE(model, 0);
  // Program folders with the control files: one with a generator that
  // never gives stitches, one without a generator.
  const std::string tools = sq5::MakePrivateFolder(work_, "tools-");
  const std::string empty = sq5::MakePrivateFolder(work_, "empty-");
  ASSERT_FALSE(tools.empty() || empty.empty());
  for (const std::string& folder : {tools, empty})
    for (const char* control : {"Yvk514_ctl.bin", "Kfn2630_ctl.bin"})
      ASSERT_EQ(symlink((sq5_test::kBinFolder + "/" + control).c_str(), (folder + "/" + control).c_str()), 0);
  ASSERT_EQ(symlink(SQ5_STATUS_TOOL, (tools + "/Yvk_make").c_str()), 0);
  const float largestPitch = g_ModelTable[model].largestPitch;
  const struct {
    const char* cause;
    std::function<void()> arrange;
    int message;
  } cases[] = {
      // The old result cannot be deleted (a folder in its place).
      {"stale result", [] {
         const std::string stale = TemplateRunPath("Yvk514_outdt.bin");
         ASSERT_EQ(mkdir(stale.c_str(), 0700), 0);
         std::ofstream(stale + "/keep") << "x";
       }, 396},
      // Both runs of the real generator over the model's largest pitch.
      {"pitch", [&] { g_ModelTable[model].largestPitch = 0.01f; }, 158},
      // Both runs without needle points.
      {"no stitches", [&] { g_TemplateFiles.programFolder = tools; }, 369},
      // No generator to run.
      {"no generator", [&] { g_TemplateFiles.programFolder = empty; }, 370},
  };
  for (const auto& c : cases) {
    RemoveTemplateRunFolder();
    c.arrange();
    CVRD42KDoc doc;
    doc.OnNewDocument();
    g_DataErrorCode = 0;
    EXPECT_NE(Read(text, doc, kTemplateYvk), 0) << c.cause;
    EXPECT_EQ(g_DataErrorCode, c.message) << c.cause;
    EXPECT_EQ(doc.sewingList.GetCount(), 0) << c.cause;
    g_ModelTable[model].largestPitch = largestPitch;
    g_TemplateFiles.programFolder = sq5_test::kBinFolder;
    const std::string stale = TemplateRunPath("Yvk514_outdt.bin");
    std::remove((stale + "/keep").c_str());
    rmdir(stale.c_str());
  }
  RemoveTemplateRunFolder();
  sq5::RemoveFolderAndFiles(tools);
  sq5::RemoveFolderAndFiles(empty);
}

TEST_F(TemplateDat, ButtonSewingShapeCodeAndWrappingAdjustments) {
  // Code 112 with X0 = 1.0 and I0 = 3.0: X0 = -1.5, a position correction.
  ResetParameterRecords(2);
  g_YvkRecords.shapes[0].k = 100;
  g_YvkRecords.shapes[0].p = 112;
  g_YvkRecords.shapes[0].x = 1.0;
  g_YvkRecords.shapes[0].i = 3.0;
  g_YvkRecords.shapes[0].s = -1;
  // Areas 1 and 3 present, 2 absent: Y1 = 2, J1 = 1, Y3 = 5 give J2 = 2.
  for (int k : {1, 3}) {
    ParameterRecord& a = g_YvkRecords.shapes[k];
    a.k = 100 + k;
    a.p = 199 + k;
    a.x = -1.0;
    a.i = 2.0;
    a.s = k == 1 ? 1500 : 1200;
  }
  g_YvkRecords.shapes[1].y = 2;
  g_YvkRecords.shapes[1].j = 1;
  g_YvkRecords.shapes[3].y = 5;
  g_TemplateAdjustFlags = 0;
  ASSERT_EQ(FindYvkShapeDef(), 0);
  UseModel(kTemplateYvk);
  ASSERT_EQ(LoadControlFileForModel(g_ModelIndex, 0), 0);
  TemplateParameterSet set;
  EXPECT_EQ(ComputeYvkParameters(g_ModelIndex, 30, set), 1);
  EXPECT_NEAR(g_YvkRecords.shapes[0].x, -1.5, 1e-9);
  EXPECT_TRUE(g_TemplateAdjustFlags & 0x40000);
  EXPECT_TRUE(g_TemplateAdjustFlags & 0x1);
  EXPECT_NEAR(set.value[11], 3.0, 1e-9);
  EXPECT_NEAR(set.value[21], 2.0, 1e-9);
  EXPECT_NEAR(set.value[28], 1200, 1e-9);  // the smaller area speed
  EXPECT_TRUE(g_TemplateAdjustFlags & 0x80000);  // no pass count
}

TEST_F(TemplateDat, TemplateWrittenAndReadBackGivesTheSameParameters) {
  for (int kind : {kTemplateYvk, kTemplateKfn}) {
    const int pattern = kind == kTemplateYvk ? 14 : 0;
    CommitDefaults(kind, pattern);
    ParamTable before = g_TemplateState.current;
    std::string text;
    CVRD42KDoc back;
    ASSERT_EQ(WriteAndReadBack(kind, back, &text), 0) << kind << " " << g_DataErrorCode << "\n" << text;
    EXPECT_GE(back.sewingList.GetCount(), 1) << kind;
    ParamTable& t = g_TemplateState.standard;
    EXPECT_EQ(t.ShapeNumber(), pattern) << kind;
    const std::vector<int> numbers = kind == kTemplateYvk ? std::vector<int>{5, 6, 7, 8, 9}
                                                          : std::vector<int>{2, 3, 4, 5, 7, 9, 8};
    for (int n : numbers)
      EXPECT_NEAR(TemplateTableValue(kind, t, n), TemplateTableValue(kind, before, n), 1e-6)
          << kind << " parameter " << n << "\n" << text;
    g_TemplateState = TemplateState{};
    InitTemplateState();
  }
}

// A buttonhole read from parameter data is made from the values the
// template dialog makes it from: beside the values of the records, the
// generator is given every parameter of the pattern's fields, with the
// control file's value where the records hold none. Left out, a parameter
// takes the generator's own value: its gaps of 1.5 and 1.3 mm (the control
// file's are 0.1 mm) made a 16 mm buttonhole read back 2.6 mm longer.
TEST_F(TemplateDat, ParameterDataGivesTheGeneratorEveryFieldOfThePattern) {
  CommitDefaults(kTemplateKfn, 0);
  std::string text;
  CVRD42KDoc back;
  ASSERT_EQ(WriteAndReadBack(kTemplateKfn, back, &text), 0) << g_DataErrorCode << "\n" << text;
  // The parameter file of the run: four words, then (number, value) pairs.
  std::ifstream in(TemplateRunPath(TemplateParameterFileName(kTemplateKfn)), std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  ASSERT_GE(bytes.size(), 8u);
  const auto word = [&bytes](size_t i) {
    int16_t w = 0;
    std::memcpy(&w, bytes.data() + 2 * i, 2);
    return static_cast<int>(w);
  };
  const int count = word(2);
  ASSERT_GE(bytes.size(), 8u + 4u * static_cast<size_t>(count));
  std::map<int, int> sent;
  for (int i = 0; i < count; ++i) sent[word(4 + 2 * i)] = word(5 + 2 * i);
  const ParamTable& t = g_TemplateState.standard;
  const TemplateFieldDef* layout = nullptr;
  ASSERT_NE(FindKfnShapeDefByPattern(0, &layout), nullptr);
  int fields = 0;
  for (int i = 0; i < TemplateSlotCount(kTemplateKfn); ++i) {
    const TemplateFieldDef& f = layout[i];
    // Under-sewing is off in the control file: its fields stay unsent.
    if (f.kind != 0 || f.switchDependent || f.number == 27 || f.number == 38) continue;
    const int column = FindParamColumn(f.number, 0, t);
    if (column < 0) continue;
    ++fields;
    ASSERT_EQ(sent.count(f.number), 1u) << "parameter " << f.number;
    EXPECT_EQ(sent[f.number], t.rows[0][static_cast<size_t>(column)]) << "parameter " << f.number;
  }
  EXPECT_GT(fields, 20);
  // The two gaps the records do not carry among them.
  EXPECT_EQ(sent.count(22) + sent.count(23), 2u);
}

// The slot of a parameter in a pattern's layout (-1 none).
int SlotOf(int kind, int pattern, int number, int fieldKind) {
  const TemplateFieldDef* layout = nullptr;
  const TemplateShapeDef* row = kind == kTemplateKfn ? FindKfnShapeDefByPattern(pattern, &layout)
                                                     : FindYvkShapeDefByPattern(pattern, &layout);
  if (row == nullptr || layout == nullptr) return -1;
  for (int i = 0; i < TemplateSlotCount(kind); ++i)
    if (layout[i].number == number && layout[i].kind == fieldKind) return i;
  return -1;
}

// The words of the first block of `text` that holds `code` ("M66 K101"):
// letter -> number text.
std::map<char, std::string> BlockWords(const std::string& text, const std::string& code) {
  std::map<char, std::string> words;
  const size_t at = text.find(code);
  if (at == std::string::npos) return words;
  const size_t end = text.find('\r', at);
  std::istringstream block(text.substr(at, end - at));
  std::string word;
  while (block >> word)
    if (word.size() > 1) words[word[0]] = word.substr(1);
  return words;
}

TEST_F(TemplateDat, WrappingTemplateFromTheDialogKeepsItsAreasThroughAFile) {
  // Each pattern with wrapping, made in the dialog with wrapping on and a
  // swing of 0.6 mm: the first area is as wide as the holes (the shank)
  // plus twice the swing, about the button's centre; the file read back
  // gives the swing again, without a correction, and the dialog accepts it.
  struct Case {
    int pattern;
    const char *x, *width;
  };
  const Case cases[] = {{0, "-1.100", "2.200"},  // shank 1.0 mm, centred on 0
                        {1, "-2.200", "4.400"},  // holes 3.2 mm apart, first at 1.6 mm
                        {3, "-2.200", "4.400"},
                        {4, "-2.200", "4.400"},
                        {6, "-0.600", "1.200"}};  // two holes above each other at 0
  for (const Case& c : cases) {
    const std::string what = "pattern " + std::to_string(c.pattern);
    UseModel(kTemplateYvk);
    ASSERT_EQ(PrepareTemplateTables(kTemplateYvk, false), 0);
    const TemplateShapeDef* row = FindYvkShapeDefByPattern(c.pattern, nullptr);
    ASSERT_NE(row, nullptr);
    std::vector<PageText>& texts = DialogData(kTemplateYvk).texts.at(static_cast<size_t>(c.pattern));
    const size_t wrapping = static_cast<size_t>(SlotOf(kTemplateYvk, c.pattern, 16, 0));
    const size_t swing = static_cast<size_t>(SlotOf(kTemplateYvk, c.pattern, 17, 0));
    texts.at(wrapping).radio = 1;
    texts.at(swing).text = "0.6";
    std::vector<FieldState> states;
    ASSERT_EQ(CheckTemplateValues(kTemplateYvk, *row, false, states).result & 1, 0) << what;
    ASSERT_EQ(BuildPendingTable(kTemplateYvk, *row, states), 0) << what;
    g_TemplateState.pendingState = 1;
    CommitTemplateSettings(true);

    CVRD42KDoc doc;
    doc.OnNewDocument();
    doc.header.activeTensionBase = g_TemplateState.templateSlots[0].tensionBase;
    std::string text;
    ASSERT_EQ(WriteStandardFormat(doc, 422, GetModelRecord(g_ModelIndex), &text), 0) << what;
    std::map<char, std::string> area = BlockWords(text, "M66 K101");
    EXPECT_EQ(area['X'], c.x) << what << "\n" << text;
    EXPECT_EQ(area['I'], c.width) << what << "\n" << text;

    CVRD42KDoc back;
    back.OnNewDocument();
    notices_.clear();
    ASSERT_EQ(Read(text, back, kTemplateYvk), 0) << what << " " << g_DataErrorCode << "\n" << text;
    EXPECT_EQ(g_TemplateAdjustFlags, 0) << what;
    EXPECT_TRUE(notices_.empty()) << what;
    EXPECT_EQ(g_LastDatComputation.pattern, c.pattern) << what;
    EXPECT_NEAR(TemplateTableValue(kTemplateYvk, g_TemplateState.standard, 17), 0.6, 1e-9) << what;
    EXPECT_NEAR(TemplateTableValue(kTemplateYvk, g_TemplateState.standard, 16), 1, 1e-9) << what;

    // The dialog on the document read starts from the file and accepts it.
    g_TemplateState = TemplateState{};
    InitTemplateState();
    UseModel(kTemplateYvk);
    g_TemplateState.pendingState = 0;
    ASSERT_EQ(PrepareTemplateTables(kTemplateYvk, false), 0);
    const std::vector<PageText>& shown = DialogData(kTemplateYvk).texts.at(static_cast<size_t>(c.pattern));
    EXPECT_EQ(shown.at(swing).text, "0.600") << what;
    EXPECT_EQ(shown.at(wrapping).radio, 1) << what;
    const CheckOutcome check = CheckTemplateValues(kTemplateYvk, *row, false, states);
    EXPECT_EQ(check.result & 1, 0) << what << " " << check.message;
    g_TemplateState = TemplateState{};
    InitTemplateState();
  }
}


TEST_F(TemplateDat, DialogAfterParameterDataStartsFromTheDataRead) {
  const std::string text =
      "%\r\nN1 G71 M60 P1 X30 M65 K2\r\n"
      "N2 M66 K100 X-1.600 Y-1.600 I3.200 J2.400 P100 S1500\r\n"
      "N3 M67 K100 X3\r\nN4 M02\r\n";
  CVRD42KDoc doc;
  doc.OnNewDocument();
  ASSERT_EQ(Read(text, doc, kTemplateYvk), 0) << g_DataErrorCode;
  EXPECT_EQ(g_LastDatComputation.pattern, 14);
  // A dialog cancelled on the opened document: nothing pending.
  UseModel(kTemplateYvk);
  g_TemplateState.pendingState = 0;
  ASSERT_GE(PrepareTemplateTables(kTemplateYvk, false), 0);
  const TemplateDialogData& d = DialogData(kTemplateYvk);
  const TemplateShapeDef* row = FindYvkShapeDefByPattern(14, nullptr);
  EXPECT_EQ(d.settings.series, 1);
  EXPECT_EQ(d.settings.combo, row->combo);
  const std::vector<PageText>& texts = d.texts.at(14);
  const int spacing = SlotOf(kTemplateYvk, 14, 6, 0), passes = SlotOf(kTemplateYvk, 14, 5, 0);
  ASSERT_GE(spacing, 0);
  ASSERT_GE(passes, 0);
  EXPECT_EQ(texts[static_cast<size_t>(spacing)].text, "3.200");
  EXPECT_EQ(texts[static_cast<size_t>(passes)].text, "3");
  // The standard-format table names the model and the pattern.
  const ParamTable& t = g_TemplateState.standard;
  const MachineModelRecord* m = GetModelRecord(g_ModelIndex);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(t.header.data()), std::strlen(m->seriesName)), m->seriesName);
  EXPECT_EQ(t.ShapeNumber(), 14);
  // With a committed template the dialog starts from that instead.
  CommitDefaults(kTemplateYvk, 15);
  ASSERT_GE(PrepareTemplateTables(kTemplateYvk, false), 0);
  EXPECT_EQ(DialogData(kTemplateYvk).settings.combo, FindYvkShapeDefByPattern(15, nullptr)->combo);
}

TEST_F(TemplateDat, ButtonholePageTextsFromTheParameterSet) {
  UseModel(kTemplateKfn);
  LastDatComputation& last = g_LastDatComputation;
  last = LastDatComputation{};
  last.kind = kTemplateKfn;
  last.pattern = 0;
  last.set.value[5] = 2.25;  // overcast width
  last.set.value[6] = 1.5;   // shape ratio, a factor in the set
  last.set.value[24] = 2;    // double sewing, crossed
  last.set.value[25] = 1;
  last.set.value[38] = 1;    // joining under-sewing: under-sewing on
  last.set.knife = 11.0;
  ASSERT_EQ(FillKfnPageTextsFromDatSet(), 0);
  const std::vector<PageText>& texts = DialogData(kTemplateKfn).datTexts;
  struct Case {
    int number, fieldKind;
    std::string text;
    int radio;
  };
  for (const Case& c : {Case{5, 0, "2.250", -1}, Case{6, 0, "150", -1}, Case{13, 1, "11.000", -1},
                        Case{1, 2, "", 1}, Case{2, 2, "", 2}}) {
    const int slot = SlotOf(kTemplateKfn, 0, c.number, c.fieldKind);
    ASSERT_GE(slot, 0) << c.number;
    EXPECT_EQ(texts.at(static_cast<size_t>(slot)).text, c.text) << c.number;
    EXPECT_EQ(texts.at(static_cast<size_t>(slot)).radio, c.radio) << c.number;
  }
  // A set of the other model, or without a pattern, has no shape row.
  last.kind = kTemplateYvk;
  EXPECT_EQ(FillKfnPageTextsFromDatSet(), 1);
  EXPECT_TRUE(DialogData(kTemplateKfn).datTexts.empty());
  last = LastDatComputation{};
}

TEST_F(TemplateDat, PatternWithoutOutlineIsRefusedNotRead) {
  // Button-sewing pattern 2 has no figure: no button rectangle to write.
  CommitDefaults(kTemplateYvk, 2);
  EXPECT_EQ(FillYvkParameterRecords(), 394);
}

}  // namespace
