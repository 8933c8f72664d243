// The tools answer the view's questions (view/tool.h) as the view's own
// rows per tool state answered them before the tools took them over:
// whether the needle points show, whether the clicks are input points,
// what the pointer's move does and how the input ends. Every tool of the table
// (the view's and the editing families'), at each step it uses, with the
// distance display and the automatic perforation on and off.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "editing/editing_tools.h"
#include "tests/editing/editing_fixture.h"
#include "tests/support/recording_canvas.h"
#include "tests/support/scripted_view_slots.h"
#include "view/command_router.h"
#include "view/input_dispatch.h"
#include "view/identical_points.h"
#include "view/input_status.h"
#include "view/overlay_canvas.h"
#include "view/pointer.h"
#include "view/snap.h"
#include "view/tool_selector.h"
#include "view/tool_table.h"
#include "view/view_globals.h"

namespace {

using sq5_test::RecordingCanvas;

// The step at which the point tools take their point (the view's rows
// read it).
constexpr int kPointStep = 3;

int g_snaps = 0;

// The marks the current tool draws for a tool state, step and picks, with
// `screenPoints` input points on the screen.
std::vector<std::string> OverlayMarks(int state, int sub, int step, int pickPending,
                                      int pickCount, int screenPoints) {
  sq5::SetToolState(state, sub);
  g_ToolStep = step;
  g_ToolPickPending = pickPending;
  g_ToolPickCount = pickCount;
  g_InputPointCount = screenPoints;
  g_InputPointsScreen.assign(static_cast<size_t>(screenPoints) + 1, IntPoint{5, 5});
  RecordingCanvas canvas;
  sq5::CurrentTool().Overlay(canvas);
  return canvas.marks;
}

class ToolAnswersTest : public sq5_test::EditingFixture {
 protected:
  void SetUp() override {
    EditingFixture::SetUp();
    sq5::ResetToolTable();
    sq5::RegisterEditingTools();
    g_snaps = 0;
    input.emplace();
    input->detectSnapPoint = [](int, int) { ++g_snaps; };
  }
  void TearDown() override {
    input.reset();
    sq5::ResetToolTable();
    EditingFixture::TearDown();
  }
  std::optional<sq5_test::ScriptedInputServices> input;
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

// Whether the clicks are input points as the view's rows answered it: the
// shape inputs, feed, point sewing and repeat input take a list of points;
// with `atPointStep` also the tools that take one point after a pick, at
// that step.
bool ViewRowTakesInputPoints(int state, int sub, int step, bool atPointStep) {
  if (state == sq5::kStateIdle) return false;
  if ((sub >= sq5::kSubPolyline && sub <= sq5::kSubClosedSpline) || sub == sq5::kSubPointData ||
      sub == sq5::kSubFeed || sub == sq5::kSubPointSewing || sub == sq5::kSubRepeatInput)
    return true;
  return atPointStep && sq5::PlacesPointAtPointStep(sub) && step == kPointStep;
}

// The end of the input (FinishCurrentInput after its checks) as the view's
// rows did it: the modal states end their state (the rotation frees the
// bars it locked, the placements publish the data), the cut and copy keep a
// placed selection before a mode change, the bitmap registration ends
// through its own cancel; every other state cancels the running function.
void ViewRowEndInput(int state, int keepSelection) {
  switch (state) {
    case sq5::kStateScale: case sq5::kStateMirror: case sq5::kStateMoveOrigin:
      sq5::EndModalInput(false, false);
      return;
    case sq5::kStateRotate:
      sq5::EndModalInput(false, true);
      return;
    case sq5::kStatePlaceSubPattern:
      sq5::EndModalInput(true, false);
      return;
    case sq5::kStateCutSelection: case sq5::kStateCopySelection:
      if (keepSelection == 1 && g_AreaSelected) return;
      sq5::EndModalInput(true, false);
      return;
    case sq5::kStateBitmapRegistration:
      sq5::CurrentTool().Cancel();
      return;
    default:
      CancelFunction(0);
      return;
  }
}

TEST_F(ToolAnswersTest, EveryAnswerIsTheViewsOwn) {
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
        EXPECT_EQ(tool.NeedlePointDisplay() ? 1 : 0, ViewRowNeedlePointDisplay(state, sub));
        EXPECT_EQ(sq5::ToolShowsNeedlePoints(), ViewRowNeedlePointDisplay(state, sub));
        for (bool atPointStep : {false, true})
          EXPECT_EQ(tool.TakesInputPoints(atPointStep),
                    ViewRowTakesInputPoints(state, sub, step, atPointStep))
              << atPointStep;
        sq5::ToolEvent move;
        move.x = move.zx = 40;
        move.y = move.zy = 60;
        g_snaps = 0;
        tool.Move(move);
        EXPECT_EQ(g_snaps, ViewRowMoveSnaps(state, sub, step));
      }
    }
  }
}

// What the end of the input leaves behind: the state, the input, the
// picks, the bars, the prompts and the guidance.
std::string EndOfInput() {
  std::string text;
  for (int v : {g_ToolState, g_SubTool, g_ToolStep, g_InputPointCount, g_ToolPickPending,
                g_ToolPickCount, g_PointerActive, g_AreaSelected})
    text += std::to_string(v) + " ";
  return text;
}

TEST_F(ToolAnswersTest, EveryToolEndsItsInputAsTheViewDid) {
  const auto start = [&](int state, int sub, int areaSelected) {
    // No tool button down: a command tool's restart presses its own again.
    ReleaseAllTools(0);
    sq5::SetToolState(state, sub);
    g_ToolStep = 3;
    g_ToolStepCopy = 2;
    g_PointerActive = 1;
    g_InputPointCount = 2;
    g_ToolPickPending = 1;
    g_ToolPickCount = 0;
    g_AreaSelected = areaSelected;
    host.menusLocked = host.toolbarsLocked = 1;
    host.prompts.clear();
    host.guidance.clear();
  };
  const auto after = [&] {
    std::string text = EndOfInput() + "bars " + std::to_string(host.menusLocked) + " " +
                       std::to_string(host.toolbarsLocked) + " prompts";
    for (int n : host.prompts) text += " " + std::to_string(n);
    text += " guidance";
    for (int n : host.guidance) text += " " + std::to_string(n);
    return text;
  };
  for (const sq5::ToolEntry& entry : sq5::ToolTable()) {
    const int state = entry.state;
    const int sub = entry.subTool == sq5::kAnySubTool ? 0 : entry.subTool;
    for (int keep : {0, 1}) {
      for (int area : {0, 1}) {
        SCOPED_TRACE(std::string(entry.tool->Name()) + " state " + std::to_string(state) + "/" +
                     std::to_string(sub) + " keep " + std::to_string(keep) + " area " +
                     std::to_string(area));
        start(state, sub, area);
        sq5::CurrentTool().EndInput(keep);
        const std::string byTool = after();
        start(state, sub, area);
        ViewRowEndInput(state, keep);
        const std::string byView = after();
        EXPECT_EQ(byTool, byView);
      }
    }
  }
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
    EXPECT_EQ(OverlayMarks(100, c.sub, c.step, c.pickPending, c.pickCount, c.screenPoints),
              c.marks);
  }
  // Sewing along a shape serves the sewing states too: only the offset
  // shape shows the shape tools' figure.
  sq5::SetToolState(100, 14);
  RecordingCanvas offset;
  sq5::CurrentTool().Overlay(offset);
  EXPECT_EQ(offset.marks, std::vector<std::string>{"figure"});
  sq5::SetToolState(110, 23);
  RecordingCanvas sewing;
  sq5::CurrentTool().Overlay(sewing);
  EXPECT_TRUE(sewing.marks.empty());
}

// The sewing, needle-point and command tools draw their own marks: which
// ones follow the tool's step and pending pick.
TEST_F(ToolAnswersTest, SewingNeedleAndCommandToolsDrawTheirMarksByStep) {
  using Marks = std::vector<std::string>;
  struct Case {
    int state, sub, step, pickPending, pickCount, screenPoints;
    Marks marks;
  };
  const Marks none;
  const Marks pointer{"pointer markers"};
  const std::vector<Case> cases = {
      {110, 20, 0, 0, 0, 2, {"feed input"}},
      {110, 21, 0, 0, 0, 2, {"input points"}},
      {110, 35, 0, 0, 0, 2, {"input points"}},
      {110, 23, 0, 1, 0, 2, none},
      {110, 22, 1, 1, 1, 3, none},
      {110, 22, 2, 1, 1, 3, {"red"}},
      {110, 36, 2, 1, 2, 3, {"red", "red"}},
      {110, 36, 2, 1, 2, 1, {"red"}},
      {110, 25, 1, 1, 1, 2, none},
      {110, 25, 2, 1, 1, 2, none},
      {110, 25, 3, 0, 1, 1, none},
      {110, 25, 3, 0, 1, 2, {"cross", "cross", "inverted line"}},
      {120, 40, 2, 0, 0, 0, none},
      {120, 40, 2, 1, 0, 0, {"selected points"}},
      {120, 41, 3, 1, 0, 0, {"markers"}},
      {120, 42, 3, 1, 0, 2, {"markers", "polyline"}},
      {120, 42, 3, 0, 0, 2, none},
      {120, 43, 0, 1, 0, 0, {"markers", "pick 0", "pick 1"}},
      {120, 44, 0, 1, 0, 0, {"markers", "pick 0", "pick 1"}},
      {120, 45, 0, 1, 0, 0, {"markers"}},
      {120, 46, 3, 1, 1, 0, {"selected points", "circle"}},
      {120, 47, 2, 1, 1, 0, {"range"}},
      {120, 48, 2, 0, 0, 0, {"group"}},
      {120, 49, 3, 1, 0, 2, {"red", "layer marker"}},
      {120, 49, 3, 0, 0, 2, none},
      {50, 0, 0, 1, 0, 0, pointer},
      {50, 0, 0, 0, 0, 0, none},
      {130, 50, 1, 1, 0, 0, none},
      {130, 50, 2, 0, 0, 0, none},
      {130, 50, 2, 1, 0, 0, {"list start"}},
      {130, 52, 2, 1, 0, 0, none},
      {140, 100, 0, 1, 0, 0, {"cross"}},
      {140, 101, 0, 1, 0, 0, {"cross"}},
      {140, 101, 0, 0, 0, 0, none},
      {140, 105, 0, 1, 0, 0, {"pointer markers", "pick 0"}},
      {140, 114, 0, 1, 0, 0, none},
      {140, 115, 0, 1, 0, 0, {"parameter markers"}},
      {140, 115, 0, 0, 0, 0, none},
      {140, 125, 0, 0, 0, 0, {"move copy"}},
      {140, 131, 0, 1, 0, 0, {"move copy"}},
      {140, 102, 0, 1, 0, 0, {"insertion"}},
      {140, 102, 0, 0, 0, 0, none},
      {140, 119, 0, 1, 0, 0, {"insertion"}},
      {140, 122, 0, 1, 0, 0, {"insertion"}},
      {140, 126, 0, 1, 0, 0, {"insertion"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("state " + std::to_string(c.state) + "/" + std::to_string(c.sub) + " step " +
                 std::to_string(c.step) + " pending " + std::to_string(c.pickPending));
    EXPECT_EQ(OverlayMarks(c.state, c.sub, c.step, c.pickPending, c.pickCount, c.screenPoints),
              c.marks);
  }
}

// Runs f(state, sub-tool, step) for every tool of the table at each of the
// steps, with the tool made current at that step and the case named in a
// failure's trace.
template <class F>
void ForEveryToolAtSteps(std::initializer_list<int> steps, F&& f) {
  for (const sq5::ToolEntry& entry : sq5::ToolTable()) {
    const int state = entry.state;
    const int sub = entry.subTool == sq5::kAnySubTool ? 0 : entry.subTool;
    for (int step : steps) {
      SCOPED_TRACE(std::string(entry.tool->Name()) + " state " + std::to_string(state) + "/" +
                   std::to_string(sub) + " step " + std::to_string(step));
      sq5::SetToolState(state, sub);
      g_ToolStep = step;
      f(state, sub, step);
    }
  }
}

// The snaps a tool's input switches on (origin, sewing points, point
// shapes) as the view's rows chose them: the modal states and the shape and
// sewing inputs every point, the point tools at their point step.
std::vector<int> ViewRowSnaps(int state, int sub, int step) {
  bool o = false, s = false, p = false;
  const bool step3 = step == kPointStep;
  if ((state >= sq5::kStateScale && state <= sq5::kStateDeleteArea) ||
      (state >= sq5::kStateCutSelection && state <= sq5::kStateMoveOrigin) ||
      state == sq5::kStatePlaceSubPattern || state == sq5::kStateBitmapRegistration) {
    p = s = true;
  } else if (state == sq5::kStateShape) {
    if ((sub >= sq5::kSubPolyline && sub <= sq5::kSubClosedSpline) || sub == sq5::kSubPointData)
      p = s = true;
    else if ((sub == sq5::kSubAddShapePoint || sub == sq5::kSubMoveShapePoint) && step3)
      p = s = true;
  } else if (state == sq5::kStateSewing) {
    if (sub == sq5::kSubPointSewing || sub == sq5::kSubRepeatInput) p = s = true;
    else if (sub == sq5::kSubFeed) o = p = s = true;
  } else if (state == sq5::kStateNeedlePoint) {
    if ((sub == sq5::kSubMoveNeedlePoint || sub == sq5::kSubAddNeedlePoint ||
         sub == sq5::kSubMoveSelectedPoints || sub == sq5::kSubMovePointRange) &&
        step3)
      p = s = true;
    else if (sub == sq5::kSubPointGroupMove) p = s = true;
    else if (sub == sq5::kSubSplitFeed) o = s = true;
  } else if (state == sq5::kStateMachineCommand) {
    if (sub == sq5::kSubSecondOrigin) p = o = true;
    else if (sub == sq5::kSubScaleReference) p = true;
  }
  return {o ? 1 : 0, s ? 1 : 0, p ? 1 : 0};
}

TEST_F(ToolAnswersTest, EveryToolSnapsAsTheViewDid) {
  ForEveryToolAtSteps({0, 1, 2, 3, 9}, [&](int state, int sub, int step) {
    ResetPointInputState(1);
    EXPECT_EQ((std::vector<int>{g_SnapOrigin, g_SnapSewingPoints, g_SnapPointShapes}),
              ViewRowSnaps(state, sub, step));
    const sq5::SnapTargets snaps = sq5::CurrentTool().Snaps();
    EXPECT_EQ((std::vector<int>{snaps.origin, snaps.sewingPoints, snaps.pointShapes}),
              ViewRowSnaps(state, sub, step));
    ResetPointInputState(0);
    EXPECT_EQ((std::vector<int>{g_SnapOrigin, g_SnapSewingPoints, g_SnapPointShapes}),
              (std::vector<int>{0, 0, 0}));
  });
}

// The right button over the view with nothing picked and no input: the
// context menu opens (1), but over the sub-pattern's copy being placed it
// confirms the placement as Enter does, and the bitmap registration ends
// its input.
TEST_F(ToolAnswersTest, TheRightButtonConfirmsOnlyThePlacedSubPattern) {
  ForEveryToolAtSteps({0, 1, 2, 3}, [&](int state, int /*sub*/, int step) {
    g_PointerActive = 0;
    g_ToolPickPending = 0;
    g_AreaSelected = 0;
    const bool confirms = state == sq5::kStatePlaceSubPattern && step == 2;
    EXPECT_EQ(sq5::OnRButtonDown(nullptr),
              confirms || state == sq5::kStateBitmapRegistration ? 0 : 1);
  });
}

// Backspace takes back the last pick of the tools whose input is a list of
// picked needle points: the needle-point delete, and the selection move
// until it takes its target.
TEST_F(ToolAnswersTest, BackspaceTakesBackTheLastNeedlePointPick) {
  struct Case {
    int sub, step, picksAfter;
  } cases[] = {
      {sq5::kSubDeleteNeedlePoint, 2, 1},   {sq5::kSubMoveSelectedPoints, 2, 1},
      {sq5::kSubMoveSelectedPoints, 3, 2},  {sq5::kSubMovePointRange, 2, 2},
      {sq5::kSubMoveNeedlePoint, 2, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("sub-tool " + std::to_string(c.sub) + " step " + std::to_string(c.step));
    sq5::SetToolState(sq5::kStateNeedlePoint, c.sub);
    g_ToolStep = c.step;
    g_ToolPickPending = 1;
    g_ToolPickCount = 2;
    g_ToolPickIndexes = {3, 4};
    g_InputPointCount = 0;
    sq5::UndoLastInputPoint();
    EXPECT_EQ(g_ToolPickCount, c.picksAfter);
  }
}

// The arrow keys over the needle points: the needle-point delete, and the
// selection and range moves while they pick, walk within the current
// element; the other tools, and those two at their target step, along the
// pattern. Stepping back from the first element reaches the pattern's
// start only in the idle state and at the sewing-order change's target
// step.
TEST_F(ToolAnswersTest, ThePointerWalksAsTheToolAsks) {
  CSewing* a = AppendSewing(doc, {{0, 0}, {100, 0}, {200, 0}});
  // b starts where a ends: a jump along the pattern goes over to it.
  CSewing* b = AppendSewing(doc, {{200, 0}, {300, 100}, {400, 100}});
  struct Case {
    int state, sub, step;
    bool jump, staysInFirst;
  } walks[] = {
      {120, sq5::kSubDeleteNeedlePoint, 2, false, true},
      {120, sq5::kSubMoveSelectedPoints, 2, false, true},
      {120, sq5::kSubMoveSelectedPoints, 3, false, false},
      {120, sq5::kSubMovePointRange, 2, false, true},
      {120, sq5::kSubMovePointRange, 3, false, false},
      {120, sq5::kSubMoveNeedlePoint, 2, false, false},
      {120, sq5::kSubMoveSelectedPoints, 3, true, true},
      {120, sq5::kSubMovePointRange, 3, true, true},
      {120, sq5::kSubMoveNeedlePoint, 2, true, false},
  };
  for (const Case& c : walks) {
    SCOPED_TRACE("sub-tool " + std::to_string(c.sub) + " step " + std::to_string(c.step) +
                 (c.jump ? " jump" : ""));
    sq5::SetToolState(c.state, c.sub);
    g_ToolStep = c.step;
    g_PointerActive = 0;
    g_PointerOnNeedle = 1;
    g_CurElementKind = 2;
    g_CurSewingPos = doc.sewingList.Find(a);
    g_CurNeedleIndex = 2;
    g_NeedlePointSelection.assign(3, 0);
    if (c.jump) sq5::JumpPointer(sq5::kPointerNext, 0);
    else sq5::MovePointer(sq5::kPointerNext);
    EXPECT_EQ(g_CurSewingPos == doc.sewingList.Find(a), c.staysInFirst);
  }
  struct Back {
    int state, sub, step;
    bool toStart;
  } backs[] = {
      {sq5::kStateIdle, 0, 0, true},
      {sq5::kStateSewingChange, sq5::kSubSewingOrder, 2, true},
      {sq5::kStateSewingChange, sq5::kSubSewingOrder, 1, false},
      {sq5::kStateSewingChange, sq5::kSubSewingPitch, 2, false},
  };
  for (const Back& c : backs) {
    SCOPED_TRACE("state " + std::to_string(c.state) + "/" + std::to_string(c.sub) + " step " +
                 std::to_string(c.step));
    sq5::SetToolState(c.state, c.sub);
    g_ToolStep = c.step;
    g_PointerActive = 0;
    g_PointerOnNeedle = 0;
    g_CurElementKind = 2;
    g_CurSewingPos = doc.sewingList.Find(b);
    g_CurNeedleIndex = 0;
    sq5::MovePointer(sq5::kPointerPrevious);
    sq5::MovePointer(sq5::kPointerPrevious);
    EXPECT_EQ(g_CurSewingPos == nullptr, c.toStart);
  }
}

// The pointer's and the Backspace's questions as the view's rows answered
// them by sub-tool and step: the arrows walk within the element for the
// needle-point delete and, while they pick, the selection and range moves
// (a jump always), through the command chain for the parameter change; the
// idle state and the sewing-order change's target step reach the start of
// the pattern; the sewing-order window passes over back-tacks; the delete
// and the selection move (until its target) take back picked points; the
// placed sub-pattern's right button is Enter; the bitmap registration
// holds its input without points or picks; a left-button drag draws the
// zoom rectangle (or drags a command column) in the idle state and the
// command parameter change.
TEST_F(ToolAnswersTest, EveryPointerAndButtonAnswerIsTheViewsOwn) {
  using Walk = sq5::PointerWalk;
  const auto walk = [](int sub, int step, bool jump) {
    const bool picking = jump || step == 2;
    if (sub == sq5::kSubDeleteNeedlePoint || (sub == sq5::kSubMoveSelectedPoints && picking))
      return Walk::kWithinElement;
    if (sub == sq5::kSubMovePointRange && picking) return Walk::kWithinRange;
    if (sub == sq5::kSubChangeParameter && !jump) return Walk::kCommands;
    return Walk::kAlongPattern;
  };
  ForEveryToolAtSteps({0, 1, 2, 3, 9}, [&](int state, int sub, int step) {
    sq5::Tool& tool = sq5::CurrentTool();
    for (bool jump : {false, true})
      EXPECT_EQ(tool.NeedlePointerWalk(jump), walk(sub, step, jump)) << jump;
    EXPECT_EQ(tool.PointerReachesStart(),
              state == sq5::kStateIdle || (sub == sq5::kSubSewingOrder && step == 2));
    EXPECT_EQ(tool.PointerSkipsBackTacks(), state == sq5::kStateSewingOrderWindow);
    EXPECT_EQ(tool.PicksNeedlePoints(),
              sub == sq5::kSubDeleteNeedlePoint ||
                  (sub == sq5::kSubMoveSelectedPoints && step != kPointStep));
    EXPECT_EQ(tool.RightButtonConfirms(), state == sq5::kStatePlaceSubPattern && step == 2);
    EXPECT_EQ(tool.HoldsInput(), state == sq5::kStateBitmapRegistration);
    EXPECT_EQ(tool.DragsZoomRectangle(),
              state == sq5::kStateIdle || (state == sq5::kStateMachineCommand &&
                                           sub == sq5::kSubChangeParameter));
  });
}

}  // namespace
