// The sewing-change rules: pitch rows and limits by kind, speeds, the kind
// change, the shape-kind radios and the perforation offsets.
#include "dialogs/sewing_changes.h"

#include "tests/dialogs/dialog_fixture.h"
#include "tests/support/scripted_slots.h"

namespace {

using sq5_test::DialogFixture;

// The commits checked here take plain texts and a kind number, not a form, and return 0 or the
// control to focus. What they accept lands in the current-setting globals, the new sewing type or
// the perforation offset. In the cases below kind 1 is feed, 2 point sewing, 3 normal, 4 zigzag
// and 10 staggered.
class SewingChangesTest : public DialogFixture {};

TEST_F(SewingChangesTest, PitchChangeFollowsTheElementKind) {
  EXPECT_TRUE(sq5::PitchChangeRowsFor(3).sewingPitch);
  EXPECT_FALSE(sq5::PitchChangeRowsFor(3).zigzagRows);
  EXPECT_FALSE(sq5::PitchChangeRowsFor(10).sewingPitch);
  EXPECT_TRUE(sq5::PitchChangeRowsFor(1).sewingPitch && sq5::PitchChangeRowsFor(1).zigzagRows);

  // A feed: every row shown, OK writes nothing.
  EXPECT_EQ(sq5::CommitPitchChange(nullptr, 1, "x", "", ""), 0);
  // The "x" passes without a message, so for a feed the texts are not even checked.
  EXPECT_EQ(g_CurrentSewingPitch, 0);
  EXPECT_TRUE(boxes.empty());

  EXPECT_EQ(sq5::CommitPitchChange(nullptr, 3, "12.8", "", ""), 400);
  EXPECT_EQ(boxes.back(), "M43 0.100 12.700");
  // The two zigzag texts are empty and ignored, since kind 3 has no such rows.
  EXPECT_EQ(sq5::CommitPitchChange(nullptr, 3, "2.5", "", ""), 0);
  EXPECT_EQ(g_CurrentSewingPitch, 2500);

  // Zigzag width up to the largest pitch, staggered width up to twice it
  // (as when the element was created).
  EXPECT_EQ(sq5::CommitPitchChange(nullptr, 4, "", "25.4", "12.8"), 420);
  // The pitch of 25.4 passes, being twice the largest pitch of 12.7; only the width of 12.8 is
  // refused, at control 420.
  EXPECT_EQ(boxes.back(), "M103 0.100 12.700");
  EXPECT_EQ(sq5::CommitPitchChange(nullptr, 10, "", "25.4", "25.4"), 0);
  EXPECT_EQ(g_CurrentZigzagPitch, 25400);
  EXPECT_EQ(g_CurrentZigzagWidth, 25400);
  EXPECT_EQ(sq5::CommitPitchChange(nullptr, 10, "", "2", "25.5"), 420);
  EXPECT_EQ(boxes.back(), "M275 0.100 25.400");
  // An empty pitch stops at control 408 although the width is good.
  EXPECT_EQ(sq5::CommitPitchChange(nullptr, 4, "", "", "1"), 408);
  EXPECT_EQ(boxes.back(), "M4");
}

TEST_F(SewingChangesTest, SpeedChangesUseTheSpeedMessages) {
  // With true the start is the element's own speed code, where 0 means 3000. With false the code
  // is ignored and g_MaxSewSpeed is shown, so 1200 gives 2500.
  EXPECT_EQ(sq5::SpeedChangeStart(true, 0), "3000");
  EXPECT_EQ(sq5::SpeedChangeStart(true, 1200), "1200");
  g_MaxSewSpeed = 2500;
  EXPECT_EQ(sq5::SpeedChangeStart(false, 1200), "2500");
  const struct {
    const char* text;
    bool needle;
    int result;
    const char* box;
  } cases[] = {
      {"", false, 400, "M5"},   {"1.5", false, 400, "M5"}, {"99", false, 400, "M24\n(100 - 3000)"},
      {"99", true, 400, "M37\n(100 - 3000)"}, {"3001", true, 400, "M37\n(100 - 3000)"},
  };
  for (const auto& c : cases) {
    boxes.clear();
    EXPECT_EQ(sq5::CommitSpeedChange(nullptr, c.text, c.needle), c.result) << c.text;
    EXPECT_EQ(boxes, std::vector<std::string>{c.box}) << c.text;
  }
  EXPECT_EQ(sq5::CommitSpeedChange(nullptr, "3000", false), 0);
  // The largest speed is stored as code 0, the same code SpeedChangeStart turns back into 3000.
  EXPECT_EQ(g_CurrentSewingSpeed, 0);
  EXPECT_EQ(sq5::CommitSpeedChange(nullptr, "800", true), 0);
  EXPECT_EQ(g_CurrentSewingSpeed, 800);
}

TEST_F(SewingChangesTest, KindChangeOpensTheNewKindsDialog) {
  // The chosen radio is 0 for normal, 1 zigzag, 2 staggered and 3 point sewing. A dialog of 0
  // means none opens, and a new type of 0 means the type stays.
  const struct {
    int kind, chosen, dialog, newType;
  } cases[] = {
      {4, 1, 0, 0},    // zigzag to zigzag: nothing
      {4, 0, 116, 3},  // zigzag to normal
      {3, 1, 117, 4},
      {3, 2, 206, 10},
      {10, 3, 127, 2},  // to point sewing: the speed dialog
      {2, 3, 0, 0},     // a point-sewing element: only the flag
  };
  for (const auto& c : cases) {
    EXPECT_EQ(sq5::SewingKindDialogFor(c.kind, c.chosen), c.dialog) << c.kind << c.chosen;
    sq5::CommitKindChange(c.kind, c.chosen, 1);
    // The last case follows one that set the type to 2, so its 0 cannot be a leftover.
    EXPECT_EQ(g_NewSewingType, c.newType) << c.kind << c.chosen;
    // The option is stored even when the kind does not change.
    EXPECT_EQ(g_KeepTypeOption, 1);
  }
  EXPECT_EQ(sq5::KindRadioIndex(10), 2);
  // A feed has no radio of its own and shares the point-sewing one.
  EXPECT_EQ(sq5::KindRadioIndex(1), 3);
}

TEST_F(SewingChangesTest, ShapeKindRadiosByPickedItem) {
  using sq5::ShapeChangeCase;
  const auto feed = sq5::ShapeChangeRadiosFor(ShapeChangeCase::FeedElement);
  EXPECT_EQ(feed.preselected, 0);
  // The extra parentheses keep the macro from splitting its arguments at the commas inside the
  // array.
  EXPECT_EQ(feed.disabled, (std::array<bool, 5>{false, true, true, true, true}));
  const auto spline = sq5::ShapeChangeRadiosFor(ShapeChangeCase::OpenSplineWithoutSewing);
  EXPECT_EQ(spline.preselected, 4);
  // The last radio is open to a spline without sewing but greyed for a sewn polyline.
  EXPECT_FALSE(spline.disabled[4]);
  const auto sewn = sq5::ShapeChangeRadiosFor(ShapeChangeCase::PolylineWithSewing);
  EXPECT_EQ(sewn.preselected, 1);
  EXPECT_TRUE(sewn.disabled[4]);
  EXPECT_FALSE(sewn.disabled[3]);
}

TEST_F(SewingChangesTest, PerforationOffsetsAreCheckedAndKeptWhenAsked) {
  g_PerforationOffsetMode = 0;
  EXPECT_EQ(sq5::PerforationOffsetStart()[0], "0.0");
  const struct {
    const char *x, *y;
    int result;
    const char* box;
  } cases[] = {
      {"", "0", 400, "M235"},       {"0", "a", 408, "M235"},
      {"3.", "0", 400, "M235"},     {"15.05", "0", 400, "M562 1"},
      {"0", "16", 408, "M561 -15.0 15.0"},
  };
  for (const auto& c : cases) {
    boxes.clear();
    EXPECT_EQ(sq5::CommitPerforationOffsets(nullptr, c.x, c.y), c.result) << c.x << c.y;
    EXPECT_EQ(boxes, std::vector<std::string>{c.box}) << c.x << c.y;
  }
  // Both ends of the range, 15.0 and -15, are accepted.
  EXPECT_EQ(sq5::CommitPerforationOffsets(nullptr, "15.0", "-15"), 0);
  EXPECT_FLOAT_EQ(static_cast<float>(g_PerforationOffset.x), 15.0f);
  EXPECT_FLOAT_EQ(static_cast<float>(g_PerforationOffset.y), -15.0f);
  EXPECT_FALSE(FileHoldsKey("PFAT_DLG", "PF_OFST_X"));  // mode 0: no file

  // Mode 1 also writes the offsets to the file, always with one decimal, so "-2" is kept as "-2.0"
  // and shown that way at the next start.
  g_PerforationOffsetMode = 1;
  EXPECT_EQ(sq5::CommitPerforationOffsets(nullptr, "1.5", "-2"), 0);
  EXPECT_EQ(GetProfileString("PFAT_DLG", "PF_OFST_X", ""), "1.5");
  EXPECT_EQ(GetProfileString("PFAT_DLG", "PF_OFST_Y", ""), "-2.0");
  EXPECT_EQ(sq5::PerforationOffsetStart()[1], "-2.0");
  // The mode is a global, so it is set back for the tests that follow.
  g_PerforationOffsetMode = 0;
}

TEST_F(SewingChangesTest, GeneratorResultsAreReported) {
  const struct {
    int result;
    std::vector<std::string> boxes;
  } cases[] = {{-2, {"M563"}}, {-1, {"C147"}}, {0, {"C148"}}, {-99, {}}};
  // Stands in for the generator, so each result code can be forced. The code is passed on
  // unchanged, and -99 is the one that shows no box.
  sq5_test::ScriptedPerforationGenerator generator;
  for (const auto& c : cases) {
    boxes.clear();
    // The lambda holds c by reference and must run within this pass of the loop, which it does in
    // the call below.
    generator.generate = [&] { return c.result; };
    EXPECT_EQ(sq5::RunPerforationGenerator(nullptr), c.result);
    EXPECT_EQ(boxes, c.boxes) << c.result;
  }
}

}  // namespace
