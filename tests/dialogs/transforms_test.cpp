// The transform settings the mirror, move, scale and rotation dialogs
// write, with their ranges and messages.
#include "dialogs/transforms.h"

#include "app/layers.h"
#include "tests/dialogs/dialog_fixture.h"
#include "view/view_globals.h"

namespace {

using sq5_test::DialogFixture;
using namespace sq5;

class TransformsTest : public DialogFixture {
 protected:
  // The tool state and the pattern origin are put back here because the mirror test leaves the
  // state at 13 and the scale test leaves the origin at {500, 0}.
  void TearDown() override {
    g_ToolState = 0;
    g_PatternOrigin = {0, 0};
    DialogFixture::TearDown();
  }
};

TEST_F(TransformsTest, MirrorAxisCodesAndOrder) {
  const struct {
    int axis, order, code, keep;
  } cases[] = {{0, 0, 10, 1}, {1, 1, 20, 0}, {2, 0, 40, 1}, {3, 1, 30, 0}, {-1, 0, 30, 1}};
  // The rows must stay in this order: the last one passes axis -1 and expects 30, the code the row
  // before it stored. The stored flag is the reverse of the order argument, so order 0 gives 1.
  for (const auto& c : cases) {
    CommitMirror(c.axis, c.order);
    EXPECT_EQ(g_MirrorAxis, c.code) << c.axis;  // none checked keeps the last
    EXPECT_EQ(g_MirrorKeepOrder, c.keep);
    EXPECT_EQ(g_ToolState, 13);
  }
}

TEST_F(TransformsTest, MoveRangeAndTinyValues) {
  const struct {
    const char *x, *y;
    int result;
  } cases[] = {{"", "0", 400},    {"0", "", 408},           {"1a", "0", 400},
               {"0", "--1", 408}, {"400000.001", "0", 400}, {"0", "-400000.001", 408}};
  // The result is the control to blame, 400 for x and 408 for y. These refusals run before the
  // first accepted move, so the zeros below show that a refused value was not stored.
  for (const auto& c : cases) {
    boxes.clear();
    EXPECT_EQ(CommitMove(nullptr, c.x, c.y, 1), c.result) << c.x << "," << c.y;
    EXPECT_EQ(boxes, std::vector<std::string>{"M20"});
    EXPECT_EQ(g_MoveOffsetX, 0.0);
    EXPECT_EQ(g_TransformRange, 0);
  }
  // The limit itself is accepted, and 0.0000004 is stored as exactly 0.0 rather than as a tiny
  // remainder.
  EXPECT_EQ(CommitMove(nullptr, "400000.000", "0.0000004", 1), 0);
  EXPECT_EQ(g_MoveOffsetX, 400000.0);
  EXPECT_EQ(g_MoveOffsetY, 0.0);
  EXPECT_EQ(g_MoveMode, 0);
  EXPECT_EQ(g_TransformRange, 1);
  EXPECT_EQ(CommitMove(nullptr, "-1.5", "2", 0), 0);
  EXPECT_EQ(g_MoveMode, 1);
  EXPECT_EQ(g_TransformRange, 0);
  // The up-downs step one millimetre and stop at the system's limit.
  std::string text = "399999.000";
  // A step of -1 raises the value, as 399999 becomes 400000, and a step of 1 lowers it. A refused
  // step leaves the text as it was.
  EXPECT_TRUE(StepMoveField(nullptr, &text, -1));
  EXPECT_EQ(text, "400000.000");
  boxes.clear();
  EXPECT_FALSE(StepMoveField(nullptr, &text, -1));
  EXPECT_EQ(text, "400000.000");
  EXPECT_EQ(boxes, std::vector<std::string>{"M20"});
  text = "0.5";
  EXPECT_TRUE(StepMoveField(nullptr, &text, 1));
  EXPECT_EQ(text, "-0.500");
}

TEST_F(TransformsTest, ScaleRangeSpinAndReference) {
  EXPECT_EQ(CommitScale(nullptr, "10.00", "1000.00", 1, 1, 1), 0);
  EXPECT_EQ(g_ScaleX, 10.0);
  EXPECT_EQ(g_ScaleY, 1000.0);
  EXPECT_EQ(g_ScaleMode, 1);
  EXPECT_EQ(g_ScaleReference, 1);
  EXPECT_EQ(g_TransformRange, 1);
  const struct {
    const char *x, *y;
    int result;
    const char* box;
  } cases[] = {{"", "100", 400, "M4"},      {"100", "", 408, "M4"},
               {"-5", "100", 400, "M4"},    {"100", "a", 408, "M4"},
               {"9.99", "100", 400, "M53"}, {"100", "1000.01", 408, "M53"}};
  // Text that cannot be read gives M4 and a number outside 10 to 1000 gives M53; a negative number
  // such as -5 counts with the unreadable ones. The 10.0 comes from the accepted commit above, so
  // it shows that a refusal stores nothing.
  for (const auto& c : cases) {
    boxes.clear();
    EXPECT_EQ(CommitScale(nullptr, c.x, c.y, 0, 0, 0), c.result) << c.x;
    EXPECT_EQ(boxes, std::vector<std::string>{c.box}) << c.x;
    EXPECT_EQ(g_ScaleX, 10.0);
  }
  std::string text = "1000.00";
  boxes.clear();
  EXPECT_FALSE(StepScaleField(nullptr, &text, -1));
  EXPECT_EQ(boxes, std::vector<std::string>{"M53"});
  EXPECT_TRUE(StepScaleField(nullptr, &text, 1));
  EXPECT_EQ(text, "999.00");
  // Without a reference point of its own the data's radio is greyed out.
  g_PatternOrigin = {0, 0};
  g_ScaleReference = 2;
  ScaleReferenceStart start = ScaleReferenceAtOpening();
  EXPECT_FALSE(start.dataReferenceEnabled);
  EXPECT_EQ(start.checked, 0);
  g_PatternOrigin = {500, 0};
  g_TransformRange = 0;
  // One coordinate other than zero is enough to give the data a reference point, and the stored
  // choice 2 then comes back instead of falling to 0.
  start = ScaleReferenceAtOpening();
  EXPECT_TRUE(start.dataReferenceEnabled);
  EXPECT_EQ(start.checked, 2);
  g_TransformRange = 1;
  g_ScaleReference = 1;
  EXPECT_EQ(ScaleReferenceAtOpening().checked, 1);
}

TEST_F(TransformsTest, RotationAngleStepsAndRange) {
  const struct {
    const char* text;
    int step;
    bool ok;
    const char* shown;
    const char* box;
  } cases[] = {{"45", 0, true, "45.000", nullptr},     {"179.5", 1, false, "179.5", "M36"},
               {"-179.5", -1, false, "-179.5", "M36"}, {"180", 0, true, "180.000", nullptr},
               {"1x", 0, false, "1x", "M4"},           {"-180", 1, true, "-179.000", nullptr}};
  for (const auto& c : cases) {
    boxes.clear();
    std::string text = c.text;
    double angle = 0;
    // A step of 0 just checks the text and writes it with three decimals. Here 1 raises the angle,
    // the opposite of the move and scale fields: -180 becomes -179.000. 179.5 plus 1 would be
    // 180.5, so it is refused and the text stays as typed.
    EXPECT_EQ(ReadRotationAngle(nullptr, &text, c.step, &angle), c.ok) << c.text;
    EXPECT_EQ(text, c.shown);
    if (c.box != nullptr) { EXPECT_EQ(boxes, std::vector<std::string>{c.box}); }
  }
  CommitRotation(30.0, 0, 1);
  EXPECT_EQ(g_RotateAngle, 30.0);
  EXPECT_EQ(g_RotateReference, 1);
  EXPECT_EQ(g_TransformRange, 1);
  CommitRotation(-30.0, 1, 0);
  EXPECT_EQ(g_RotateReference, 0);
  EXPECT_EQ(g_TransformRange, 0);
}

}  // namespace
