// The tools answer the view's questions (view/tool.h) as the view's own
// rows per tool state answered them before the tools took them over:
// whether the needle points show, whether the clicks are input points, and
// what the pointer's move does. Every tool of the table (the view's and the
// editing families'), at each step it uses, with the distance display and
// the automatic perforation on and off.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "editing/editing_tools.h"
#include "tests/editing/editing_fixture.h"
#include "view/input_dispatch.h"
#include "view/overlay_canvas.h"
#include "view/tool_fallbacks.h"
#include "view/tool_selector.h"
#include "view/tool_table.h"
#include "view/view_globals.h"

namespace {

int g_snaps = 0;

// Records which marks a tool asks for.
class RecordingCanvas : public sq5::OverlayCanvas {
 public:
  std::vector<std::string> marks;
  void Line(IntPoint, IntPoint) override { marks.push_back("line"); }
  void CrossMark(IntPoint, sq5::OverlayMode) override { marks.push_back("cross"); }
  void PickedShapePointMarker(IntPoint) override { marks.push_back("picked marker"); }
  void PickedShapePoint(IntPoint, int) override { marks.push_back("picked point"); }
  void PickedCorner(IntPoint) override { marks.push_back("corner"); }
  void SelectedShapePoints() override { marks.push_back("selected"); }
  void ShapeInputFigure() override { marks.push_back("figure"); }
};

class ToolAnswersTest : public sq5_test::EditingFixture {
 protected:
  void SetUp() override {
    EditingFixture::SetUp();
    sq5::ResetToolTable();
    sq5::RegisterEditingTools();
    g_snaps = 0;
    sq5::ViewInputHooks().detectSnapPoint = [](int, int) { ++g_snaps; };
  }
  void TearDown() override {
    sq5::ViewInputHooks().detectSnapPoint = nullptr;
    sq5::ResetToolTable();
    EditingFixture::TearDown();
  }
};

// The needle-point display of a state and sub-tool as the view's rows gave
// it.
int ViewRowNeedlePointDisplay(int state, int sub) {
  switch (state) {
    case sq5::kStateNeedlePoint:
      return sub == sq5::kSubSplitFeed ? g_DistanceMode : 1;
    case sq5::kStateSewingChange:
      return sub == sq5::kSubIdenticalPoints ? 1 : 0;
    case sq5::kStateNeedlePointTrace:
      return 1;
    case sq5::kStateMachineCommand:
      if (sub == sq5::kSubScaleReference || sub == sq5::kSubSecondOrigin ||
          sub == sq5::kSubDeleteCommand)
        return 0;
      return g_AutoPerforationMode != 0 ? 0 : 1;
    default:
      return g_DistanceMode;
  }
}

// The snaps of a mouse move (without the left button) as the view's rows
// did them.
int ViewRowMoveSnaps(int state, int sub, int step) {
  switch (state) {
    case sq5::kStateIdle:
    case sq5::kStateSewingChange:
      return 0;
    case sq5::kStateCutSelection:
    case sq5::kStateCopySelection:
      return g_CutCopyPickPosition != 1 || g_ReferencePointSet ? 1 : 0;
    case sq5::kStatePlaceSubPattern:
      return step == 2 ? 1 : 0;
    case sq5::kStateNeedlePoint:
      return sub == sq5::kSubSplitFeed && step == 2 ? 1 : 0;
    default:
      return 1;
  }
}

TEST_F(ToolAnswersTest, EveryAnswerIsTheViewsOwn) {
  int answered = 0;
  for (const sq5::ToolEntry& entry : sq5::ToolTable()) {
    const int state = entry.state;
    const int sub = entry.subTool == sq5::kAnySubTool ? 0 : entry.subTool;
    for (int step : {0, 1, 2, 3, 9, 10, 11, 21}) {
      for (int flag : {0, 1}) {
        SCOPED_TRACE(std::string(entry.tool->Name()) + " state " + std::to_string(state) + "/" +
                     std::to_string(sub) + " step " + std::to_string(step) + " flags " +
                     std::to_string(flag));
        sq5::SetToolState(state, sub);
        g_ToolStep = step;
        g_DistanceMode = flag;
        g_AutoPerforationMode = flag;
        g_CutCopyPickPosition = flag;
        sq5::Tool& tool = sq5::CurrentTool();
        ASSERT_EQ(&tool, entry.tool);
        if (tool.NeedlePointDisplay()) ++answered;
        EXPECT_EQ(sq5::ToolShowsNeedlePoints(), ViewRowNeedlePointDisplay(state, sub));
        for (bool atPointStep : {false, true}) {
          const sq5::ToolAnswer takes = tool.TakesInputPoints(atPointStep);
          if (takes == sq5::ToolAnswer::kUndecided) continue;
          ++answered;
          EXPECT_EQ(takes == sq5::ToolAnswer::kYes, sq5::FallbackTakesInputPoints(atPointStep));
        }
        sq5::ToolEvent move;
        move.x = move.zx = 40;
        move.y = move.zy = 60;
        g_snaps = 0;
        if (tool.Move(move)) ++answered;
        else sq5::FallbackMove(move);
        EXPECT_EQ(g_snaps, ViewRowMoveSnaps(state, sub, step));
      }
    }
  }
  EXPECT_GT(answered, 0);
}

// The shape tools draw their own marks; what they ask for follows their
// step and picks as the view's shape rows did.
TEST_F(ToolAnswersTest, ShapeToolsDrawTheirMarksByStep) {
  struct Case {
    int sub, step, pickPending, pickCount, screenPoints;
    std::vector<std::string> marks;
  };
  const std::vector<Case> cases = {
      {1, 0, 0, 0, 0, {"figure"}},
      {9, 3, 0, 0, 2, {"figure"}},
      {7, 0, 0, 0, 0, {"figure"}},
      {15, 0, 1, 0, 0, {"figure"}},
      {10, 2, 0, 0, 0, {"figure"}},
      {10, 3, 1, 0, 1, {"picked point", "figure"}},
      {12, 3, 1, 0, 0, {"picked point", "figure"}},
      {11, 2, 1, 0, 0, {"figure"}},
      {11, 2, 1, 0, 1, {"selected", "figure"}},
      {11, 3, 1, 0, 1, {"figure"}},
      {13, 1, 1, 1, 1, {"figure"}},
      {13, 2, 1, 1, 1, {"cross", "figure"}},
      {13, 2, 0, 2, 2, {"cross", "figure"}},
      {13, 2, 1, 2, 2, {"cross", "cross", "figure"}},
      {16, 0, 0, 0, 0, {"figure"}},
      {16, 0, 1, 0, 0, {"corner", "figure"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("sub-tool " + std::to_string(c.sub) + " step " + std::to_string(c.step));
    sq5::SetToolState(100, c.sub);
    g_ToolStep = c.step;
    g_ToolPickPending = c.pickPending;
    g_ToolPickCount = c.pickCount;
    g_InputPointCount = c.screenPoints;
    g_InputPointsScreen.assign(static_cast<size_t>(c.screenPoints) + 1, IntPoint{5, 5});
    RecordingCanvas canvas;
    EXPECT_TRUE(sq5::CurrentTool().Overlay(canvas));
    EXPECT_EQ(canvas.marks, c.marks);
  }
  // Sewing along a shape serves the sewing states too: the view draws it.
  sq5::SetToolState(100, 14);
  RecordingCanvas canvas;
  EXPECT_FALSE(sq5::CurrentTool().Overlay(canvas));
}

}  // namespace
