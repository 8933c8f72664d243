// The tool table with the editing tools in it: every state and sub-tool
// the tool buttons, the bar options and the commands produce is served by
// a real tool, and the dispatchers reach it.
#include <gtest/gtest.h>

#include <memory>
#include <utility>
#include <vector>

#include "app/command_ids.h"
#include "app/message_ids.h"
#include "editing/editing_tools.h"
#include "platform/message_box.h"
#include "view/input_status.h"
#include "view/command_router.h"
#include "editing/area_selection.h"
#include "editing/transforms.h"
#include "editing/needle_trace_tool.h"
#include "editing/sewing_creation.h"
#include "editing/shapes.h"
#include "tests/editing/editing_fixture.h"
#include "tests/support/scripted_slots.h"
#include "view/input_dispatch.h"
#include "view/tool_ids.h"
#include "view/tool_selector.h"
#include "view/tool_table.h"
#include "view/view_globals.h"

namespace {

class ToolRoutingTest : public sq5_test::EditingFixture {
 protected:
  void SetUp() override {
    EditingFixture::SetUp();
    sq5::ResetToolTable();
    sq5::RegisterEditingTools();
  }
  void TearDown() override {
    sq5::ResetToolTable();
    EditingFixture::TearDown();
  }
};

// The (state, sub-tool) pairs the editor can be in.
std::vector<std::pair<int, int>> ReachableKeys() {
  std::vector<std::pair<int, int>> keys;
  int count = 0;
  const sq5::ToolCommand* commands = sq5::ToolCommands(&count);
  for (int i = 0; i < count; ++i) keys.push_back({commands[i].state, commands[i].subTool});
  // Codes no button produces: the needle-point moves of the keyboard
  // dialog and the command copy and move options of the bars.
  for (auto key : {std::pair{sq5::kStateNeedlePoint, sq5::kSubMoveSelectedPoints},
                   {sq5::kStateNeedlePoint, sq5::kSubMovePointRange},
                   {sq5::kStateMachineCommand, sq5::kSubCopyCommands},
                   {sq5::kStateMachineCommand, sq5::kSubMoveCommands}})
    keys.push_back(key);
  return keys;
}

TEST_F(ToolRoutingTest, EveryToolStateAndSubToolHasATool) {
  for (const auto& [state, sub] : ReachableKeys()) {
    SCOPED_TRACE(std::to_string(state) + "/" + std::to_string(sub));
    EXPECT_TRUE(sq5::HasTool(state, sub));
    EXPECT_STRNE(sq5::ToolAt(state, sub).Name(), "none");
    EXPECT_FALSE(sq5::ToolAt(state, sub).IsModal());
  }
  // The states entered by commands; exactly the ones ResetToolState leaves
  // are modal.
  const struct { int state; bool modal; } states[] = {
      {sq5::kStateIdle, false},          {sq5::kStateScale, true},
      {sq5::kStateRotate, true},         {sq5::kStateTranslate, true},
      {sq5::kStateMirror, true},         {sq5::kStateDeleteArea, true},
      {sq5::kStateCutSelection, true},   {sq5::kStateCopySelection, true},
      {sq5::kStateMoveOrigin, true},     {sq5::kStateSewingOrderWindow, true},
      {sq5::kStatePlaceSubPattern, true}, {sq5::kStateBitmapRegistration, false},
      {sq5::kStateNeedlePointTrace, true}};
  for (const auto& entry : states) {
    EXPECT_TRUE(sq5::HasTool(entry.state, sq5::kNoSubTool)) << entry.state;
    EXPECT_EQ(sq5::ToolAt(entry.state, sq5::kNoSubTool).IsModal(), entry.modal) << entry.state;
  }
  // A state nobody enters has no tool, and its events go nowhere.
  EXPECT_FALSE(sq5::HasTool(60, 0));
  EXPECT_STREQ(sq5::ToolAt(60, 0).Name(), "none");
}

TEST_F(ToolRoutingTest, AChainedShapeAndSewingButtonSelectTheShapeTool) {
  ReleaseAllTools(0);
  SelectTool(0, sq5::cmd::kPolyline);
  SelectTool(1, sq5::cmd::kNormalSewing);
  EXPECT_EQ(g_ToolState, sq5::kStateShape);
  EXPECT_EQ(g_SubTool, sq5::kSubPolyline);
  EXPECT_EQ(g_SubTool2, sq5::kSubNormalSewing);
  EXPECT_STREQ(sq5::CurrentTool().Name(), "shape input");
}

// The point inputs need two points: a finish with one is refused with a
// beep, and the point stays.
TEST_F(ToolRoutingTest, FinishOfAnInputWithTooFewPointsIsRefusedAndKeepsThePoints) {
  for (const int sub : {sq5::kSubFeed, sq5::kSubPointSewing, sq5::kSubRepeatInput}) {
    SCOPED_TRACE(sub);
    sq5::SetToolState(sq5::kStateSewing, sub);
    g_PointerActive = 1;
    g_InputPointCount = 1;
    g_FinishRefused = 0;
    g_ClickRefused = 0;
    const int beeps = host.beeps;
    sq5::CancelTool(nullptr, sq5::kSourceMouse);
    EXPECT_EQ(g_FinishRefused, 1);
    EXPECT_EQ(g_ClickRefused, 1);
    EXPECT_EQ(g_InputPointCount, 1);
    EXPECT_EQ(host.beeps, beeps + 1);
  }
}

// The dispatchers reach the reference-point tools of scaling, rotation and
// mirroring (not while the rotation's tentative preview shows: no question)
// and the origin move (the pattern moves by the clicked point); the
// translation state takes no click.
TEST_F(ToolRoutingTest, DispatchReachesTheTransformAndOriginTools) {
  for (int state : {sq5::kStateScale, sq5::kStateRotate, sq5::kStateMirror}) {
    SCOPED_TRACE(state);
    sq5::SetToolState(state, sq5::kNoSubTool);
    g_PointerActive = 1;
    int preview = 0;
    g_RotateTentative = &preview;
    sq5::DispatchLeftClick(nullptr, sq5::kSourceMouse, 10, 20);
    EXPECT_TRUE(host.confirmations.empty());
    EXPECT_EQ(g_ToolState, state);
    g_RotateTentative = nullptr;
    host.answers = {sq5::kIdNo};
    sq5::DispatchLeftClick(nullptr, sq5::kSourceMouse, 10, 20);
    EXPECT_EQ(host.confirmations, (std::vector<int>{sq5::kConfirmReferencePoint}));
    EXPECT_EQ(sq5::g_AreaSelection.refPoint1, (IntPoint{10, 20}));
    EXPECT_EQ(g_CursorKind, 1);
    host.confirmations.clear();
  }
  sq5::SetToolState(sq5::kStateTranslate, sq5::kNoSubTool);
  sq5::DispatchLeftClick(nullptr, sq5::kSourceMouse, 10, 20);
  EXPECT_TRUE(host.confirmations.empty());
  EXPECT_EQ(g_ToolState, sq5::kStateTranslate);

  CSewing* element = AppendSewing(doc, {{100, 100}, {200, 100}});
  const IntPoint start = element->startPoint;
  sq5::SetToolState(sq5::kStateMoveOrigin, sq5::kNoSubTool);
  sq5::DispatchLeftClick(nullptr, sq5::kSourceMouse, 10, 20);
  EXPECT_EQ(element->startPoint, (IntPoint{start.x - 10, start.y - 20}));
  EXPECT_EQ(g_ToolState, sq5::kStateIdle);
}

// The end of the input (Esc, a mode or layer change) in the modal states:
// each tool resets the state and the undo buttons, the rotation frees the
// menus it locked, the cut and copy keep a placed selection before a mode
// change.
TEST_F(ToolRoutingTest, TheModalToolsEndTheirInput) {
  const struct {
    int state;
    int keepSelection;
    int areaSelected;
    int stateAfter;
    int menusLocked;
  } cases[] = {
      {sq5::kStateScale, 0, 0, sq5::kStateIdle, 1},
      {sq5::kStateRotate, 0, 0, sq5::kStateIdle, 0},
      {sq5::kStateMirror, 0, 0, sq5::kStateIdle, 1},
      {sq5::kStateMoveOrigin, 0, 0, sq5::kStateIdle, 1},
      {sq5::kStatePlaceSubPattern, 0, 0, sq5::kStateIdle, 1},
      {sq5::kStateCutSelection, 0, 1, sq5::kStateIdle, 1},
      {sq5::kStateCopySelection, 1, 0, sq5::kStateIdle, 1},
      {sq5::kStateCopySelection, 1, 1, sq5::kStateCopySelection, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.state) + " keep " + std::to_string(c.keepSelection));
    sq5::SetToolState(c.state, sq5::kNoSubTool);
    g_AreaSelected = c.areaSelected;
    g_ToolPickPending = 1;
    host.menusLocked = 1;
    host.prompts.clear();
    sq5::FinishCurrentInput(c.keepSelection);
    EXPECT_EQ(g_ToolState, c.stateAfter);
    EXPECT_EQ(host.menusLocked, c.menusLocked);
    if (c.stateAfter == sq5::kStateIdle) {
      EXPECT_EQ(g_ToolPickPending, 0);
      EXPECT_EQ(host.prompts, (std::vector<int>{-1}));
    }
  }
}

// The cancel command in the states whose window ends them: the rotation's
// tentative preview is taken back by its dialog, the trace by its window;
// without them the state ends. Scaling has no window to end it: the general
// cancel releases the tools.
TEST_F(ToolRoutingTest, TheCancelEndsTheStatesThroughTheirWindows) {
  int rotationEnds = 0, traceEnds = 0;
  auto rotationDialog = std::make_unique<sq5_test::ScriptedTentativeRotation>();
  rotationDialog->endTentativeRotation = [&] { ++rotationEnds; };
  auto traceWindow = std::make_unique<sq5_test::ScriptedTraceWindow>();
  traceWindow->endTrace = [&] {
    ++traceEnds;
    return 0;
  };
  int preview = 0;
  sq5::SetToolState(sq5::kStateRotate, sq5::kNoSubTool);
  g_RotateTentative = &preview;
  OnCancelFunction();
  EXPECT_EQ(rotationEnds, 1);
  EXPECT_EQ(g_ToolState, sq5::kStateRotate);
  g_RotateTentative = nullptr;
  OnCancelFunction();
  EXPECT_EQ(rotationEnds, 1);
  EXPECT_EQ(g_ToolState, sq5::kStateIdle);

  sq5::SetToolState(sq5::kStateNeedlePointTrace, sq5::kNoSubTool);
  OnCancelFunction();
  EXPECT_EQ(traceEnds, 1);
  EXPECT_EQ(g_ToolState, sq5::kStateNeedlePointTrace);
  traceWindow.reset();
  OnCancelFunction();
  EXPECT_EQ(g_ToolState, sq5::kStateIdle);
  rotationDialog.reset();

  sq5::SetToolState(sq5::kStateScale, sq5::kNoSubTool);
  g_CheckedToolCmd[0] = 0;
  OnCancelFunction();
  EXPECT_EQ(g_ToolState, sq5::kStateIdle);
}

// A tool button starts its tool's own work (its first step, its picks
// cleared) and the step it starts in is the one a cancel returns to; a
// released button lets the tool tidy up.
TEST_F(ToolRoutingTest, AButtonStartsItsToolsWork) {
  AppendSewing(doc, {{0, 0}, {100, 0}, {200, 0}}, kSewNormal);
  namespace cmd = sq5::cmd;
  // Selecting also cancels the tool's input first (its own Cancel clears
  // some of the values); 7, 5, 4 and 3 are what the test leaves before.
  const struct {
    int command;
    int step;
    int pointCount;
    int pickCount;
    int picked;
  } cases[] = {
      {cmd::kAddShapePoint, 2, 5, 4, 3},     {cmd::kMoveShapePoint, 2, 5, 4, 3},
      {cmd::kDeleteShapePoint, 2, 0, 4, 3},  {cmd::kSplitShape, 1, 0, 0, 3},
      {cmd::kChangeShapeKind, 7, 0, 4, 3},   {cmd::kSatinSewing, 1, 5, 0, 0},
      {cmd::kAreaTatami, 1, 5, 0, 0},        {cmd::kAddNeedlePoint, 2, 5, 4, 3},
      {cmd::kSplitFeedElement, 2, 5, 4, 3},  {cmd::kMovePointGroup, 2, 5, 4, 3},
      {cmd::kMovePointGroupKeys, 2, 5, 0, 3}, {cmd::kJoinPointSewing, 7, 5, 0, 0},
      {cmd::kChangeSewingOrder, 1, 5, 4, 3}, {cmd::kPresserHeight, 7, 5, 0, 0},
      {cmd::kPolyline, 7, 5, 4, 3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.command);
    ReleaseAllTools(0);
    g_ToolStep = 7;
    g_InputPointCount = 5;
    g_ToolPickCount = 4;
    g_PickedElementCount = 3;
    g_CurElementKind = 2;
    const int cleared = g_NeedlePointSelectionCleared;
    ASSERT_TRUE(RunToolCommand(c.command));
    EXPECT_EQ(g_ToolStep, c.step);
    EXPECT_EQ(g_ToolStepCopy, c.step);
    EXPECT_EQ(g_InputPointCount, c.pointCount);
    EXPECT_EQ(g_ToolPickCount, c.pickCount);
    EXPECT_EQ(g_NeedlePointSelectionCleared - cleared,
              c.command == cmd::kDeleteShapePoint ? 1 : 0);
    EXPECT_EQ(g_CurElementKind, c.command == cmd::kChangeSewingOrder ? 0 : 2);
    EXPECT_EQ(g_PickedElementCount, c.picked);
    if (c.command == cmd::kPresserHeight) { EXPECT_EQ(g_CommandParamPending, 1); }
  }
  // Released, the two-point tools and the keyboard group move drop their
  // picks again.
  for (int command : {cmd::kJoinPointSewing, cmd::kMovePointGroupKeys}) {
    SCOPED_TRACE(command);
    ReleaseAllTools(0);
    ASSERT_TRUE(RunToolCommand(command));
    g_ToolPickCount = 2;
    ASSERT_TRUE(RunToolCommand(command));
    EXPECT_EQ(g_ToolState, sq5::kStateIdle);
    EXPECT_EQ(g_ToolPickCount, 0);
  }
  // A satin behind a shape-input button returns to that shape tool.
  ReleaseAllTools(0);
  g_TwoOutlineShapeTool = 0;
  ASSERT_TRUE(RunToolCommand(cmd::kPolygon));
  ASSERT_TRUE(RunToolCommand(cmd::kSatinSewing));
  EXPECT_EQ(g_ToolState, sq5::kStateShape);
  EXPECT_EQ(g_TwoOutlineShapeTool, sq5::kSubPolygon);
}

// The rows of the tool-selection table that take the current element
// over: the button goes down with the element as its pending pick, so a
// finish acts on it at once. The shape tools and the outline fills take a
// current shape (the sewing tools only in their own state, not behind a
// shape input), the back-tack and sewing-change tools a current sewing
// element that has its place in the list, the feed-speed change only a
// feed; the sewing-order change takes the current element or, without a
// list position, makes it stop being current.
TEST_F(ToolRoutingTest, AButtonTakesOverTheCurrentElement) {
  namespace cmd = sq5::cmd;
  const IntPoint list[3] = {{0, 0}, {100, 0}, {0, 50}};
  CShape* shape = sq5::NewShapeFromPoints(kShapePolyline, 3, list, 0, nullptr);
  ASSERT_NE(shape, nullptr);
  doc.shapeList.AddTail(shape);
  CSewing* point = AppendSewing(doc, {{0, 0}, {100, 0}, {200, 0}}, kSewPoint);
  CSewing* feed = AppendSewing(doc, {{200, 0}, {300, 0}}, kSewFeed);
  enum Current { kShape, kPoint, kFeed, kUnlisted, kNone };
  const auto makeCurrent = [&](Current c) {
    g_CurElementKind = 0;
    g_CurShapePos = nullptr;
    g_CurSewingPos = nullptr;
    if (c == kShape) sq5::MakeElementCurrent(1, shape);
    if (c == kPoint) sq5::MakeElementCurrent(2, point);
    if (c == kFeed) sq5::MakeElementCurrent(2, feed);
    if (c == kUnlisted) g_CurElementKind = 2;
  };
  const struct {
    int command;
    Current current;
    int pending;
    int kindAfter;
  } cases[] = {
      {cmd::kSplitShape, kShape, 1, 1},          {cmd::kSplitShape, kPoint, 0, 2},
      {cmd::kOffsetShape, kShape, 1, 1},         {cmd::kOffsetShape, kNone, 0, 0},
      {cmd::kChangeShapeKind, kShape, 1, 1},     {cmd::kChangeShapeKind, kPoint, 0, 2},
      {cmd::kNormalSewing, kShape, 1, 1},        {cmd::kNormalSewing, kPoint, 0, 2},
      {cmd::kZigzagSewing, kShape, 1, 1},        {cmd::kMultipleSewing, kShape, 1, 1},
      {cmd::kStaggeredSewing, kShape, 1, 1},     {cmd::kSatinSewing, kShape, 1, 1},
      {cmd::kAreaTatami, kShape, 1, 1},          {cmd::kHorizontalZigzag, kShape, 1, 1},
      {cmd::kSatinSewing, kPoint, 0, 2},         {cmd::kBackTack, kPoint, 1, 2},
      {cmd::kBackTack, kUnlisted, 0, 2},         {cmd::kBackTack, kShape, 0, 1},
      {cmd::kDeleteSewing, kPoint, 1, 2},        {cmd::kChangeSewingAttributes, kPoint, 1, 2},
      {cmd::kChangeSewingPitch, kPoint, 1, 2},   {cmd::kChangeSewingSpeed, kPoint, 1, 2},
      {cmd::kChangeSewingDirection, kPoint, 1, 2}, {cmd::kPerfSewingDirection, kPoint, 1, 2},
      {cmd::kChangeFeedSpeed, kFeed, 1, 2},      {cmd::kChangeFeedSpeed, kPoint, 0, 0},
      {cmd::kChangeFeedSpeed, kShape, 0, 1},     {cmd::kChangeSewingOrder, kPoint, 1, 2},
      {cmd::kChangeSewingOrder, kUnlisted, 0, 0}, {cmd::kChangeSewingOrder, kShape, 0, 1},
      {cmd::kPerfSewingOrder, kPoint, 1, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.command << " current " << c.current);
    ReleaseAllTools(0);
    makeCurrent(c.current);
    g_ToolPickPending = 1 - c.pending;
    ASSERT_TRUE(RunToolCommand(c.command));
    EXPECT_EQ(g_ToolPickPending, c.pending);
    EXPECT_EQ(g_CurElementKind, c.kindAfter);
  }
  // The shape-kind change takes the current shape as its picked shape.
  ReleaseAllTools(0);
  makeCurrent(kShape);
  g_PickedShape = nullptr;
  g_PickedElement = point;
  ASSERT_TRUE(RunToolCommand(cmd::kChangeShapeKind));
  EXPECT_EQ(g_PickedShape, shape);
  EXPECT_EQ(g_PickedElement, nullptr);
  // Chained behind a shape input, a sewing button leaves the current shape
  // alone: it sews the shape that input makes.
  for (int command : {cmd::kNormalSewing, cmd::kSatinSewing}) {
    SCOPED_TRACE(command);
    ReleaseAllTools(0);
    makeCurrent(kShape);
    ASSERT_TRUE(RunToolCommand(cmd::kPolyline));
    ASSERT_TRUE(RunToolCommand(command));
    EXPECT_EQ(g_ToolState, sq5::kStateShape);
    EXPECT_EQ(g_ToolPickPending, 0);
  }
}

// Satin chained behind a polyline: while its outlines are picked the
// editor is in the sewing state; cancelling goes back to the polyline.
TEST_F(ToolRoutingTest, CancellingAChainedSatinReturnsToTheShapeTool) {
  ReleaseAllTools(0);
  ASSERT_TRUE(RunToolCommand(sq5::cmd::kPolyline));
  ASSERT_TRUE(RunToolCommand(sq5::cmd::kSatinSewing));
  ASSERT_EQ(g_SubTool2, sq5::kSubSatin);
  // The shape is made: the satin picks its outlines.
  g_ToolState = sq5::kStateSewing;
  g_SubTool = sq5::kSubSatin;
  g_PointerActive = 1;
  host.guidance.clear();
  CancelFunction(0);
  EXPECT_EQ(g_ToolState, sq5::kStateShape);
  EXPECT_EQ(g_SubTool, sq5::kSubPolyline);
  EXPECT_EQ(g_SubTool2, sq5::kSubSatin);
  EXPECT_FALSE(host.guidance.empty());
  EXPECT_EQ(host.guidance.back(), 0);
}

}  // namespace
