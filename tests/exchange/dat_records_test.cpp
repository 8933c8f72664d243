// The record part of DAT files: the parameter sets of the two template
// models written and read back, the record rules, and the easing and seam
// records of data kinds 423 and 424.
#include <gtest/gtest.h>

#include "app/message_ids.h"
#include "dat_test_support.h"
#include "app/model_conformance.h"
#include "exchange/dat_scan.h"
#include "exchange/exchange_formats.h"

namespace sq5test {
namespace {

// Coordinates come back from text as doubles, so they are compared within 1e-9; flags, tension, K,
// P and S must match exactly. The tension counts even when the flag is clear, so a stray value in
// a record without one also fails.
bool SameRecord(const ParameterRecord& a, const ParameterRecord& b) {
  return a.flags == b.flags && a.tension == b.tension && a.k == b.k && a.p == b.p &&
         std::fabs(a.x - b.x) < 1e-9 && std::fabs(a.y - b.y) < 1e-9 &&
         std::fabs(a.i - b.i) < 1e-9 && std::fabs(a.j - b.j) < 1e-9 && a.s == b.s;
}

// A tension of 0 or more sets the flag as well, so 0 is a real tension; the default of -1 leaves
// both fields as ParameterRecord initialises them.
ParameterRecord Shape(int k, int p, double x, double y, double i, double j, int s = -1,
                      int tension = -1) {
  ParameterRecord r;
  r.k = k;
  r.p = p;
  r.x = x;
  r.y = y;
  r.i = i;
  r.j = j;
  r.s = s;
  if (tension >= 0) {
    r.flags = 1;
    r.tension = tension;
  }
  return r;
}

// For the slots that carry one number. The other fields keep their defaults, and SameRecord
// compares those too.
ParameterRecord Value(int k, double x) {
  ParameterRecord r;
  r.k = k;
  r.x = x;
  return r;
}

// The parameter text of a DAT text, as the copy pass writes it.
std::string ParameterText(const std::string& dat, int* format) {
  DatText text(dat);
  int kind = 0, reference = 0;
  // EXPECT is used because the ASSERT macros need a function returning void. A failed scan is
  // recorded and the helper goes on.
  EXPECT_EQ(ScanStandardFormat(text, &kind, &reference), 1);
  *format = DatFormatOfKind(kind);
  // The format found by the scan is placed in the shared reader state before the copy pass, which
  // starts again from the top of the text.
  g_DatState.fileFormat = *format;
  text.Rewind();
  // The copy pass splits the text in two; the vector part is dropped here.
  std::string vector, parameter;
  EXPECT_EQ(CopyStandardFormatToTemp(text, &vector, &parameter), 1);
  return parameter;
}

TEST_F(DatTest, ButtonholeParametersWrittenAndReadBackEqual) {
  ResetParameterRecords(1);
  // A reference to the global slots: the writer takes its records from them and the reader puts
  // its results back there, so k shows the state after each step.
  KfnParameterSlots& k = g_KfnRecords;
  // An active-tension value holds for every record after its M61: the
  // records without one come first.
  k.shapes[0] = Shape(4, 5, 1.5, -2.25, 3.0, 4.5, 2200);
  k.shapes[3] = Shape(1, 1, 0.0, 0.0, 10.0, 2.0);
  k.shapes[7] = Shape(3, 2, -1.0, 1.0, 0.5, 0.5, 1800, 40);
  k.reals[0] = Value(1, 0.35);
  k.reals[2] = Value(9, 1.25);
  k.reals[5] = Value(10, 2.5);
  k.integers[1] = Value(4, 3);
  k.options[0] = k.options[2] = 1;
  k.m71.x = 2;
  k.m72.x = 2;
  // A copy by value, taken before the read overwrites the globals. Comparing k with another
  // reference would compare the slots with themselves.
  const KfnParameterSlots written = k;
  PatternBuilder b;
  // The base tension goes into the header as the X40 of M60 P1.
  b.doc.header.activeTensionBase = 40;
  const std::string text = Write(b.doc, "KFN-2630");
  EXPECT_NE(text.find("G71 M60 P1 X40 M65 K1"), std::string::npos) << text;
  EXPECT_NE(text.find("M70 X1 M70 X2 M70 X5"), std::string::npos) << text;
  EXPECT_NE(text.find("M66 K4 X1.500 Y-2.250 I3.000 J4.500 P5 S2200"), std::string::npos) << text;
  // The search runs across the line break, so M61 has to stand directly before the record it
  // belongs to.
  EXPECT_NE(text.find("M61 P1 X40\r\nN00050\tM66 K3 X-1.000 Y1.000 I0.500 J0.500 P2 S1800"),
            std::string::npos)
      << text;
  int format = 0;
  DatText parameter(ParameterText(text, &format));
  EXPECT_EQ(format, 421);
  ASSERT_EQ(ReadTemplateParameterRecords(parameter, 1), 0);
  // The loops cover whole arrays, so slots left empty above must also come back empty.
  for (int i = 0; i < 8; ++i) EXPECT_TRUE(SameRecord(k.shapes[i], written.shapes[i])) << i;
  for (int i = 0; i < 6; ++i) EXPECT_TRUE(SameRecord(k.reals[i], written.reals[i])) << i;
  for (int i = 0; i < 2; ++i) EXPECT_TRUE(SameRecord(k.integers[i], written.integers[i])) << i;
  for (int i = 0; i < 3; ++i) EXPECT_EQ(k.options[i], written.options[i]) << i;
  EXPECT_EQ(k.m71.x, 2);
  EXPECT_EQ(k.m72.x, 2);
}

TEST_F(DatTest, ButtonSewingParametersWrittenAndReadBackEqual) {
  ResetParameterRecords(2);
  YvkParameterSlots& y = g_YvkRecords;
  // The record with a tension stands last here too, so that its M61 does not reach the first
  // shape.
  y.shapes[0] = Shape(100, 104, 0.0, 0.0, 1.5, 1.5);
  y.shapes[2] = Shape(102, 201, 0.25, 0.5, 2.0, 1.0, 1500, 25);
  y.m67 = Value(100, 6);
  y.reals[1] = Value(102, 0.8);
  const YvkParameterSlots written = y;
  PatternBuilder b;
  const std::string text = Write(b.doc, "YVK-514");
  int format = 0;
  DatText parameter(ParameterText(text, &format));
  EXPECT_EQ(format, 422);
  ASSERT_EQ(ReadTemplateParameterRecords(parameter, 2), 0);
  for (int i = 0; i < 4; ++i) EXPECT_TRUE(SameRecord(y.shapes[i], written.shapes[i])) << i;
  EXPECT_TRUE(SameRecord(y.m67, written.m67));
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(SameRecord(y.reals[i], written.reals[i])) << i;
}

// A result of 1 goes with a record that was refused, 0 with one that was taken. A refused record
// leaves its slot at X 0.
TEST_F(DatTest, ParameterRecordRules) {
  struct {
    const char* name;
    const char* records;
    int result;
    int slot;         // KFN shape slot checked, -1 none
    double x;         // its X
    int tension;      // its tension flag
  } cases[] = {
      {"a negative I skips the record", "M66 K1 X0. Y0. I-1.0 J1.0 P1", 1, 3, 0.0, 0},
      {"P outside the accepted range", "M66 K2 X0. Y0. I1.0 J1.0 P10", 1, 4, 0.0, 0},
      {"inches", "G70\r\nM66 K1 X1.0 Y0. I1.0 J1.0 P1", 0, 3, 25.4, 0},
      {"M61 with P2 attaches nothing", "M61 P2 X30\r\nM66 K1 X1.0 Y0. I1.0 J1.0 P1", 0, 3, 1.0,
       0},
      {"M61 with P1 attaches its value", "M61 P1 X30\r\nM66 K1 X1.0 Y0. I1.0 J1.0 P1", 0, 3, 1.0,
       1},
      {"words out of order", "M66 X1.0 K1 Y0. I1.0 J1.0 P1", 1, 3, 0.0, 0},
      {"a repeated word", "M66 K1 K1 X1.0 Y0. I1.0 J1.0 P1", 1, 3, 0.0, 0},
      {"a word missing", "M66 K1 X1.0 Y0. I1.0 P1", 1, 3, 0.0, 0},
  };
  for (const auto& c : cases) {
    // The G71 in front sets millimetres; the inch case overrides it with its own G70, so X1.0 is
    // stored as 25.4.
    DatText text(std::string("G71\r\n") + c.records + "\r\nM02\r\n");
    EXPECT_EQ(ReadTemplateParameterRecords(text, 1), c.result) << c.name;
    if (c.slot >= 0) {
      // The order of the cases matters: "words out of order" expects 0 in the slot that the case
      // before it left at 1.0, so a read has to clear the old records first.
      EXPECT_DOUBLE_EQ(g_KfnRecords.shapes[c.slot].x, c.x) << c.name;
      EXPECT_EQ(g_KfnRecords.shapes[c.slot].flags, c.tension) << c.name;
    }
  }
}

TEST_F(DatTest, ParameterFileRunsThroughTheTemplateHook) {
  const std::string text =
      "%\r\nN1 G71 M60 P1 X30 M65 K2\r\nN2 M66 K101 X0. Y0. I1.0 J1.0 P200\r\nN3 M02\r\n";
  CSUBDoc doc;
  doc.OnNewDocument();
  PatternBuilder kept;
  kept.Polyline({{0, 0}, {40, 0}});
  // Without the template engine the file is refused and the pattern stays.
  EXPECT_EQ(Read(text, kept.doc), sq5::kMsgStandardModelMissing);
  EXPECT_EQ(kept.doc.sewingList.GetCount(), 1);
  // Stands in for the template engine and checks what the reader hands over: M65 K2 arrives as
  // kind 2 and M60 X30 as reference 30.
  struct Engine final : sq5::TemplatePatternProvider {
    int seenReference = 0;
    int FillRecords(int) override { return 0; }
    int RunTemplate(int kind, int reference, int* valueOut) override {
      EXPECT_EQ(kind, 2);
      // The records must already be in their slots when the engine is called; K101 belongs in slot
      // 1.
      EXPECT_EQ(g_YvkRecords.shapes[1].k, 101);
      seenReference = reference;
      *valueOut = reference;
      // This result makes the reader show the notice about changed values, while the read itself
      // still succeeds with 0.
      return 1;  // values corrected
    }
  } engine;
  sq5::InstallProvider<sq5::TemplatePatternProvider>(engine);
  int& seenReference = engine.seenReference;
  // The engine's run builds the elements; this one builds none.
  EXPECT_EQ(Read(text, doc), 0);
  EXPECT_EQ(seenReference, 30);
  // The whole list is compared, so the earlier refusal must have come back as a return value
  // without being shown as a notice.
  EXPECT_EQ(notices, std::vector<int>{sq5::kMsgStandardValuesChanged});
}

// Amounts are limited to -4 through 35: X3.8 is 38 tenths and becomes 35, X-1.0 is -10 and becomes
// -4. X0.29999999 must give 3, which needs rounding, as truncation would give 2.
TEST_F(DatTest, EasingAmountsRoundTrip) {
  // 15 tenths is written as X1.500 and read back as 15; out-of-range values
  // are clamped and flagged.
  struct {
    const char* record;
    int amount;
    int flags;
  } cases[] = {
      {"M74 K1 X1.500", 15, 1}, {"M74 K1 X3.8", 35, 5}, {"M74 K1 X-1.0", -4, 5},
      {"M74 K1 X0.29999999", 3, 1},
  };
  for (const auto& c : cases) {
    DatText text(std::string("M24\r\nM73 K1 I12.5\r\n") + c.record + "\r\nM02\r\n");
    ASSERT_EQ(ParseGCodeText(text), 0) << c.record;
    // One record is expected although the previous case left one behind, so records must not pile
    // up from parse to parse.
    ASSERT_EQ(g_EasingRecords.size(), 1u) << c.record;
    EXPECT_EQ(g_EasingRecords[0].amount, c.amount) << c.record;
    // The mask keeps two bits: 1 is set in all four cases, 4 marks a clamped amount.
    EXPECT_EQ(g_EasingRecords[0].flags & 5, c.flags) << c.record;
    EXPECT_DOUBLE_EQ(g_EasingRecords[0].length, 12.5) << c.record;
  }
  // Drops the record of the last case, so that the one added next is the sole record written.
  ResetEasingData();
  g_EasingRecords.push_back(CIsekomi{0, 1, 15, 0, 12.5, 1, 0});
  DatOutput out;
  ASSERT_EQ(WriteEasingRecords(out), 0);
  EXPECT_NE(out.text.find("M74 K1 X1.500"), std::string::npos) << out.text;
  // The end block is added by the test to close the text for the parser.
  DatText back(out.text + "\r\nM02\r\n");
  ASSERT_EQ(ParseGCodeText(back), 0);
  EXPECT_EQ(GetAreaEasingAmount(1), 15);
}

TEST_F(DatTest, EasingPatternWrittenAndReadBack) {
  // Two areas: the easing amount of each stands at the start of its first
  // element; the records carry the sewn lengths.
  PatternBuilder b;
  b.Feed({{100, 0}});
  CSewing* first = b.Polyline({{100, 0}, {200, 0}});
  b.Command(first, 0, kCmdEasing, 15);
  b.Command(first, first->needleCount - 1, kCmdAreaDivision);
  CSewing* second = b.Polyline({{200, 0}, {200, 100}});
  b.Command(second, 0, kCmdEasing, 5);
  // At this resolution a unit is 0.1 mm, so the 100 units of the first line are written as
  // I10.000.
  b.doc.header.resolution = 100;
  // Write builds the easing table for this model's format and resets the easing data afterwards,
  // so the amounts found after the read come from the text.
  const std::string text = Write(b.doc, "NUXM-2516");
  EXPECT_NE(text.find("M65 K3"), std::string::npos) << text;
  EXPECT_NE(text.find("M73 K1 I10.000"), std::string::npos) << text;
  EXPECT_NE(text.find("M74 K1 X1.500"), std::string::npos) << text;
  EXPECT_NE(text.find("M74 K2 X0.500"), std::string::npos) << text;
  CSUBDoc back;
  back.OnNewDocument();
  ASSERT_EQ(Read(text, back, "NUXM-2516"), 0) << text;
  const std::vector<std::string> read = DescribeElements(back);
  // Element 0 is the feed, so the two lines are elements 1 and 2. The division hangs at needle 5,
  // the last of the first line: 100 units in stitches of 20 give five stitches and six needle
  // points.
  for (const char* line : {"c19=15 @1:0", "c16=0 @1:5", "c19=5 @2:0"})
    EXPECT_NE(std::find(read.begin(), read.end(), line), read.end()) << line << "\n" << Joined(read);
  EXPECT_TRUE(notices.empty());
}

TEST_F(DatTest, SeamPatternKeepsItsAreasButNotItsRecords) {
  PatternBuilder b;
  CSewing* first = b.Polyline({{0, 0}, {100, 0}});
  b.Command(first, first->needleCount - 1, kCmdAreaDivision);
  b.Polyline({{100, 0}, {100, 60}});
  b.doc.header.resolution = 100;
  // Built here to check the counts directly; Write builds the table again for its own output.
  ASSERT_EQ(BuildSeamTable(b.doc), 0);
  ASSERT_EQ(g_SeamRecords.size(), 2u);
  // Stitches are counted, not needle points: 100 units at 20 give 5, and 60 give 3.
  EXPECT_EQ(g_SeamRecords[0].stitches, 5);
  EXPECT_EQ(g_SeamRecords[1].stitches, 3);
  const std::string text = Write(b.doc, "NZLX-1306");
  EXPECT_NE(text.find("M73 K1 X5"), std::string::npos) << text;
  EXPECT_NE(text.find("M73 K2 X3"), std::string::npos) << text;
  CSUBDoc back;
  back.OnNewDocument();
  ASSERT_EQ(Read(text, back, "NZLX-1306"), 0) << text;
  // The stitch counts are not kept after a read; the area boundary survives as the division
  // command at needle 5 of element 0.
  EXPECT_TRUE(g_SeamRecords.empty());
  const std::vector<std::string> read = DescribeElements(back);
  EXPECT_NE(std::find(read.begin(), read.end(), "c16=0 @0:5"), read.end()) << Joined(read);
}

TEST_F(DatTest, EmptyAreasAreReported) {
  // An area division in the pattern's own chain gives a first area with no
  // sewing.
  PatternBuilder b;
  b.DocCommand(kCmdAreaDivision);
  b.Polyline({{0, 0}, {100, 0}});
  b.doc.header.resolution = 100;
  // The result 1 reports the empty area, yet the table is still complete: two records, the first
  // with length 0.
  EXPECT_EQ(BuildEasingTable(b.doc), 1);
  ASSERT_EQ(g_EasingRecords.size(), 2u);
  EXPECT_EQ(g_EasingRecords[0].length, 0.0);
  EXPECT_DOUBLE_EQ(g_EasingRecords[1].length, 10.0);
  EXPECT_EQ(BuildSeamTable(b.doc), 1);
  // The model check before output reaches both tables through the provider
  // the formats install.
  sq5::ResetProvider<sq5::StandardTableProvider>();
  RegisterExchangeFormats();
  ASSERT_FALSE(sq5::HoldsPlaceholder<sq5::StandardTableProvider>());
  EXPECT_EQ(sq5::Provided<sq5::StandardTableProvider>().BuildEasingTable(&b.doc), 1);
  EXPECT_EQ(sq5::Provided<sq5::StandardTableProvider>().BuildSeamTable(&b.doc), 1);
  // The set-up and tear-down of DatTest reset the template provider, not this one, so the test
  // puts the placeholder back itself.
  sq5::ResetProvider<sq5::StandardTableProvider>();
}

}  // namespace
}  // namespace sq5test
