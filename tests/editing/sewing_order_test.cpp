// Changes of existing sewing elements, the direction reversal of one
// element and of runs of a selection, the sewing-order moves and the
// automatic sewing order, on the core without a window.
#include <gtest/gtest.h>

#include <vector>

#include "app/current_setting_block.h"
#include "app/document.h"
#include "app/document_globals.h"
#include "app/editor_globals.h"
#include "app/message_ids.h"
#include "app/undo.h"
#include "app/command_ids.h"
#include "editing/back_tack_tool.h"
#include "editing/edit_target.h"
#include "editing/editing_state.h"
#include "editing/join_neighbours.h"
#include "editing/machine_commands.h"
#include "editing/sewing_change_tools.h"
#include "editing/sewing_creation.h"
#include "editing/sewing_order.h"
#include "editing/shapes.h"
#include "platform/message_box.h"
#include "tests/editing/editing_fixture.h"
#include "view/click_selection.h"
#include "view/paint_state.h"
#include "view/tool.h"
#include "view/tool_ids.h"
#include "view/view_globals.h"

namespace {

class SewingOrderTest : public sq5_test::EditingFixture {
 protected:
  CSewing* Element(const std::vector<IntPoint>& points, int kind = kSewPoint) {
    return AppendSewing(doc, points, kind);
  }
  CSewing* Line(IntPoint from, IntPoint to, int n = 3) {
    std::vector<IntPoint> points;
    for (int i = 0; i < n; ++i)
      points.push_back({from.x + (to.x - from.x) * i / (n - 1), from.y + (to.y - from.y) * i / (n - 1)});
    return Element(points);
  }
  CMachine* Command(int subTool, CSewing* e, int needle, int parameter = 0) {
    g_SubTool = subTool;
    g_CommandInsertPosition = 1;
    g_CommandParameter = parameter;
    g_CurElementKind = 2;
    g_CurSewingPos = doc.sewingList.Find(e);
    g_CurNeedleIndex = needle;
    return sq5::NewMachineCommand(e, nullptr, needle);
  }
  std::vector<CSewing*> Order() const {
    std::vector<CSewing*> out;
    for (CSewing* e : doc.sewingList) out.push_back(e);
    return out;
  }
  // Every element's first step is the jump from the end of the one before
  // it (from the origin for the first).
  void ExpectContinuousPath() const {
    IntPoint end{0, 0};
    for (CSewing* e : doc.sewingList) {
      ASSERT_FALSE(e->steps.empty());
      EXPECT_EQ(e->steps[0], (IntPoint{e->startPoint.x - end.x, e->startPoint.y - end.y}));
      end = e->endPoint;
    }
  }
};

TEST_F(SewingOrderTest, ReversingAnElementRunsItsPointsStepsAndSegmentNumbersBackwards) {
  CSewing* first = Line({0, 0}, {0, 100});
  CSewing* e = Element({{100, 0}, {110, 0}, {120, 5}, {130, 0}, {140, 0}, {150, 10}, {160, 0}});
  e->pointCodes = {0, 1, 0, 2, 2, 2, 0};
  const std::vector<IntPoint> before = sq5::SewingAbsolutePoints(*e);
  int last = 0;
  sq5::ReverseElement(*e, &last);
  EXPECT_EQ(last, 6);
  EXPECT_EQ(e->pointCodes, (std::vector<int32_t>{0, 1, 1, 1, 0, 2, 0}));
  const std::vector<IntPoint> after = sq5::SewingAbsolutePoints(*e);
  ASSERT_EQ(after.size(), before.size());
  for (size_t k = 0; k < after.size(); ++k) EXPECT_EQ(after[k], before[before.size() - 1 - k]);
  EXPECT_EQ(e->startPoint, (IntPoint{160, 0}));
  EXPECT_EQ(e->endPoint, (IntPoint{100, 0}));
  // The jump still comes from the element before it.
  EXPECT_EQ(e->steps[0], (IntPoint{160 - first->endPoint.x, 0 - first->endPoint.y}));
}

TEST_F(SewingOrderTest, TheDirectionToolKeepsSpeedAndEasingAtTheFirstPointAndMovesTheOthers) {
  CSewing* e = Line({0, 0}, {40, 0}, 5);
  Command(122, e, 0, 3);    // sewing speed at the first point
  Command(119, e, 0, 7);    // easing at the first point
  Command(103, e, 1);       // thread trim at point 1
  g_ShowConfirmWindow = 1;
  host.answers = {sq5::kIdOk, sq5::kIdOk};
  g_ToolState = 130;
  g_SubTool = 56;
  g_CurSewingPos = doc.sewingList.Find(e);
  const int steps = Counters()[sq5::kUndoSteps];
  ASSERT_EQ(sq5::ApplySewingChange(e), 0);
  EXPECT_EQ(host.confirmations, (std::vector<int>{sq5::kConfirmChangeDirection, sq5::kConfirmMoveSpeedCommand}));
  ASSERT_NE(sq5::FindCommandAtPoint(kCmdSewingSpeed, e, 0), nullptr);
  EXPECT_EQ(sq5::FindCommandAtPoint(kCmdSewingSpeed, e, 0)->parameter1, 3);
  EXPECT_EQ(sq5::FindCommandAtPoint(kCmdSewingSpeed, e, 4), nullptr);
  ASSERT_NE(sq5::FindCommandAtPoint(kCmdEasing, e, 0), nullptr);
  EXPECT_EQ(sq5::FindCommandAtPoint(kCmdEasing, e, 0)->parameter1, 7);
  EXPECT_EQ(sq5::FindCommandAtPoint(kCmdEasing, e, 4), nullptr);
  EXPECT_NE(sq5::FindCommandAtPoint(kCmdThreadTrim, e, 3), nullptr);
  EXPECT_EQ(e->startPoint, (IntPoint{40, 0}));
  // One undo step; refusing the speed question changes nothing.
  EXPECT_EQ(Counters()[sq5::kUndoSteps], steps + 1);
  host.answers = {sq5::kIdOk, sq5::kIdCancel};
  EXPECT_EQ(sq5::ApplySewingChange(e), 1);
  EXPECT_EQ(e->startPoint, (IntPoint{40, 0}));
}

TEST_F(SewingOrderTest, ReversingARunOfThreeSewsItBackwardsInOneUndoStep) {
  CSewing* outside = Line({0, 0}, {0, 50});
  CSewing* a = Line({100, 0}, {200, 0});
  CSewing* b = Line({200, 100}, {300, 100});
  CSewing* c = Line({300, 200}, {400, 200});
  for (CSewing* e : {a, b, c}) g_SelectedSewings.AddTail(e);
  const std::vector<sq5::RunEntry> runs = sq5::CollectReversalRuns();
  ASSERT_EQ(runs.size(), 4u);
  EXPECT_EQ(runs[0].code, 0);
  EXPECT_EQ(runs[1].code, 1);
  EXPECT_EQ(runs[2].code, 1);
  EXPECT_EQ(runs[3].code, 2);
  EXPECT_EQ(runs[3].runLength, 2);
  const int steps = Counters()[sq5::kUndoSteps];
  sq5::ReverseSelectedElements();
  EXPECT_EQ(Order(), (std::vector<CSewing*>{outside, c, b, a}));
  EXPECT_EQ(c->startPoint, (IntPoint{400, 200}));
  EXPECT_EQ(b->startPoint, (IntPoint{300, 100}));
  EXPECT_EQ(a->startPoint, (IntPoint{200, 0}));
  EXPECT_EQ(a->endPoint, (IntPoint{100, 0}));
  ExpectContinuousPath();
  EXPECT_EQ(Counters()[sq5::kUndoSteps], steps + 1);
  EXPECT_TRUE(g_SelectedSewings.IsEmpty());
}

TEST_F(SewingOrderTest, MovingAnElementTakesItsBackTacksAndMendsTheThreeJoints) {
  CSewing* first = Line({0, 0}, {100, 0});
  CSewing* start = Line({200, 0}, {210, 0});
  CSewing* owner = Line({210, 0}, {300, 0});
  CSewing* end = Line({300, 0}, {290, 0});
  CSewing* last = Line({500, 500}, {600, 500});
  for (auto [b, flag] : {std::pair{start, 1}, std::pair{end, 2}}) {
    b->kind = kSewBackTack;
    b->baseElement = owner;
    b->backTackFlags = static_cast<uint8_t>(flag);
  }
  owner->backTackFlags = 3;
  sq5::MoveElementNextTo(owner, last);
  EXPECT_EQ(Order(), (std::vector<CSewing*>{first, last, start, owner, end}));
  ExpectContinuousPath();
  // To the start of the pattern, and behind its own predecessor: nothing.
  sq5::MoveElementNextTo(owner, nullptr);
  EXPECT_EQ(Order(), (std::vector<CSewing*>{start, owner, end, first, last}));
  ExpectContinuousPath();
  sq5::MoveElementNextTo(first, end);
  EXPECT_EQ(Order(), (std::vector<CSewing*>{start, owner, end, first, last}));
}

TEST_F(SewingOrderTest, TheOrderToolRefusesATargetInsideTheSelectionAndTheOriginWithASecondOrigin) {
  CSewing* a = Line({0, 0}, {100, 0});
  CSewing* b = Line({200, 0}, {300, 0});
  g_ToolState = 130;
  g_SubTool = 50;
  g_ToolStep = 2;
  g_SelectedSewings.AddTail(b);
  g_ToolPickPending = 1;
  sq5::g_OrderTarget = b;
  sq5::SewingOrderChangeTool().Finish({});
  EXPECT_EQ(host.messages, std::vector<int>{sq5::kMsgSelectedElementInvalid});
  EXPECT_EQ(g_ToolPickPending, 0);
  EXPECT_EQ(g_ToolStep, 2);
  // The origin as target moves the selection to the start.
  g_ToolPickPending = 1;
  sq5::g_OrderTarget = nullptr;
  sq5::SewingOrderChangeTool().Finish({});
  EXPECT_EQ(Order(), (std::vector<CSewing*>{b, a}));
  EXPECT_EQ(g_ToolStep, 1);
  EXPECT_TRUE(g_SelectedSewings.IsEmpty());
  // With a second origin the pattern start cannot be the target.
  Command(101, a, 0);
  g_SubTool = 50;
  g_ToolStep = 2;
  host.messages.clear();
  EXPECT_EQ(sq5::CheckSewingOrderTarget(nullptr), 1);
  EXPECT_EQ(host.messages, std::vector<int>{sq5::kMsgBeforeSecondOrigin});
  // The tool refuses it so: the order stays, the target is picked again.
  host.messages.clear();
  g_SelectedSewings.AddTail(a);
  g_ToolPickPending = 1;
  sq5::g_OrderTarget = nullptr;
  sq5::SewingOrderChangeTool().Finish({});
  EXPECT_EQ(host.messages, std::vector<int>{sq5::kMsgBeforeSecondOrigin});
  EXPECT_EQ(Order(), (std::vector<CSewing*>{b, a}));
  EXPECT_EQ(g_ToolStep, 2);
  EXPECT_EQ(g_ToolPickPending, 0);
}

// The order tool driven as the view drives it: button-ups toggle the
// elements to move (the pick is pending while any is selected), the finish
// goes on to the target, a button-up picks it, the finish moves the
// selection behind it. A finish with nothing pending does nothing.
TEST_F(SewingOrderTest, TheOrderToolTakesItsElementsAndTargetFromButtonUps) {
  CSewing* a = Line({100, 0}, {200, 0});
  CSewing* b = Line({300, 0}, {400, 0});
  CSewing* c = Line({500, 0}, {600, 0});
  const auto at = [](int x, int y) {
    sq5::ToolEvent e;
    e.x = e.rawX = e.zx = x;
    e.y = e.rawY = e.zy = y;
    return e;
  };
  g_ToolState = 130;
  g_SubTool = 50;
  g_CurElementKind = 0;
  sq5::Tool& tool = sq5::SewingOrderChangeTool();
  tool.Begin(0);
  EXPECT_EQ(g_ToolStep, 1);
  EXPECT_EQ(g_ToolPickPending, 0);
  tool.Finish({});
  EXPECT_EQ(g_ToolStep, 1);

  tool.ButtonUp(at(550, 0));
  EXPECT_EQ(g_ToolPickPending, 1);
  tool.ButtonUp(at(350, 0));
  tool.ButtonUp(at(350, 0));  // b again: deselected
  tool.ButtonUp(at(900, 900));  // nothing there
  EXPECT_EQ(g_SelectedSewings.GetCount(), 1);
  EXPECT_EQ(g_SelectedSewings.GetHead(), c);
  EXPECT_EQ(g_ToolPickPending, 1);
  tool.Finish({});
  EXPECT_EQ(g_ToolStep, 2);
  EXPECT_EQ(g_ToolPickPending, 0);

  tool.ButtonUp(at(150, 0));
  EXPECT_EQ(sq5::g_OrderTarget, a);
  EXPECT_EQ(g_ToolPickPending, 1);
  tool.Finish({});
  EXPECT_EQ(Order(), (std::vector<CSewing*>{a, c, b}));
  ExpectContinuousPath();
  EXPECT_EQ(g_ToolStep, 1);
  EXPECT_EQ(g_ToolPickPending, 0);
  EXPECT_TRUE(g_SelectedSewings.IsEmpty());

  // The current element is the pick from the start; deselecting it by
  // hand ends the pick, and the finish then does nothing.
  g_CurElementKind = 2;
  g_CurSewingPos = doc.sewingList.Find(b);
  tool.Begin(0);
  EXPECT_EQ(g_ToolPickPending, 1);
  tool.ButtonUp(at(350, 0));
  tool.ButtonUp(at(350, 0));
  EXPECT_EQ(g_ToolPickPending, 0);
  tool.Finish({});
  EXPECT_EQ(g_ToolStep, 1);
  // Without a selection the finish takes the current element.
  g_CurElementKind = 2;
  g_CurSewingPos = doc.sewingList.Find(b);
  tool.Begin(0);
  tool.Finish({});
  EXPECT_EQ(g_ToolStep, 2);
  ASSERT_EQ(g_SelectedSewings.GetCount(), 1);
  EXPECT_EQ(g_SelectedSewings.GetHead(), b);
  sq5::EmptySelectionLists();
}

// The tools whose pick the current sewing element already is when their
// button goes down, and the pick a button-up makes: the back-tack, the
// sewing change and its feed-speed variant (a feed only; another current
// element stops being current).
TEST_F(SewingOrderTest, TheCurrentElementIsTheToolsPickWhenItBegins) {
  CSewing* line = Line({100, 0}, {200, 0});
  CSewing* feed = Element({{200, 0}, {300, 0}, {400, 0}}, kSewFeed);
  struct Case {
    const char* name;
    sq5::Tool& tool;
    int command;
    CSewing* current;  // null: none
    int pending;
    int kindAfter;     // g_CurElementKind after the begin
  };
  const Case cases[] = {
      {"back-tack on an element", sq5::BackTackTool(), 0, line, 1, 2},
      {"back-tack without one", sq5::BackTackTool(), 0, nullptr, 0, 0},
      {"sewing change on an element", sq5::SewingChangeTool(), 0, line, 1, 2},
      {"sewing change without one", sq5::SewingChangeTool(), 0, nullptr, 0, 0},
      {"feed speed on a feed", sq5::SewingChangeTool(), sq5::cmd::kChangeFeedSpeed, feed, 1, 2},
      {"feed speed on a stitch", sq5::SewingChangeTool(), sq5::cmd::kChangeFeedSpeed, line, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    g_CurElementKind = c.current != nullptr ? 2 : 0;
    g_CurSewingPos = c.current != nullptr ? doc.sewingList.Find(c.current) : nullptr;
    g_ToolPickPending = 1 - c.pending;
    c.tool.Begin(c.command);
    EXPECT_EQ(g_ToolPickPending, c.pending);
    EXPECT_EQ(g_CurElementKind, c.kindAfter);
  }

  // The back-tack picked by a button-up and made by the finish.
  g_ToolState = sq5::kStateSewing;
  g_SubTool = sq5::kSubBackTack;
  g_CurElementKind = 0;
  g_CurSewingPos = nullptr;
  sq5::Tool& tool = sq5::BackTackTool();
  tool.Begin(0);
  sq5::ToolEvent e;
  e.x = e.zx = 200;
  tool.ButtonUp(e);
  EXPECT_EQ(g_ToolPickPending, 1);
  EXPECT_EQ(sq5::CurrentSewing(), line);
  host.dialogResults = {1};
  g_CurrentBackTackCount = 1;
  g_CurrentBackTackPosition = 1;  // at the end
  tool.Finish({});
  EXPECT_EQ(g_ToolPickPending, 0);
  const std::vector<CSewing*> order = Order();
  ASSERT_EQ(order.size(), 3u);
  EXPECT_EQ(order[0], line);
  EXPECT_EQ(order[1]->kind, kSewBackTack);
  EXPECT_EQ(order[1]->baseElement, line);
  EXPECT_EQ(order[2], feed);
}

TEST_F(SewingOrderTest, AutomaticOrderReversesBackwardLinesSoEachStartsWhereTheLastEnded) {
  // Listed out of order, each drawn away from where the path arrives.
  CSewing* third = Line({300, 0}, {200, 0});
  CSewing* first = Line({100, 0}, {0, 0});
  CSewing* second = Line({200, 0}, {100, 0});
  g_ToolState = 23;
  const int steps = Counters()[sq5::kUndoSteps];
  ASSERT_EQ(sq5::RunAutoSewingOrder(), 0);
  EXPECT_EQ(Order(), (std::vector<CSewing*>{first, second, third}));
  EXPECT_EQ(first->startPoint, (IntPoint{0, 0}));
  EXPECT_EQ(second->startPoint, (IntPoint{100, 0}));
  EXPECT_EQ(third->startPoint, (IntPoint{200, 0}));
  EXPECT_EQ(third->endPoint, (IntPoint{300, 0}));
  ExpectContinuousPath();
  EXPECT_EQ(Counters()[sq5::kUndoSteps], steps + 1);
}

TEST_F(SewingOrderTest, AutomaticOrderTakesTheEarlierOfTwoEquallyNearCandidates) {
  // From the origin a's start and c's end are both at 0: a, listed first,
  // is taken. From a's end b's start and c's end are both 10 away: c, listed
  // before b, is taken and reversed.
  CSewing* a = Line({0, 0}, {0, 10});
  CSewing* c = Line({0, -20}, {0, 0});
  CSewing* b = Line({0, 20}, {0, 30});
  g_ToolState = 23;
  sq5::RunAutoSewingOrder();
  EXPECT_EQ(Order(), (std::vector<CSewing*>{a, c, b}));
  EXPECT_EQ(a->startPoint, (IntPoint{0, 0}));
  EXPECT_EQ(c->startPoint, (IntPoint{0, 0}));
  ExpectContinuousPath();
}

TEST_F(SewingOrderTest, TheFeedSpeedOfAnElementWithoutAJumpIsRefusedAndWithOneMakesAFeed) {
  CSewing* a = Line({0, 0}, {100, 0});
  CSewing* b = Line({100, 0}, {200, 0});
  CSewing* c = Line({500, 0}, {600, 0});
  g_ToolState = 130;
  g_SubTool = 54;
  EXPECT_EQ(sq5::CheckEditTarget(b), 1);
  EXPECT_EQ(host.messages, std::vector<int>{sq5::kMsgSelectedElementInvalid});
  EXPECT_EQ(sq5::CheckEditTarget(c), 0);
  g_CurrentFeedSpeed = 2;
  ASSERT_EQ(sq5::ChangeFeedOrElementSpeed(c), 0);
  ASSERT_EQ(doc.sewingList.GetCount(), 4);
  CSewing* feed = Order()[2];
  EXPECT_EQ(feed->kind, kSewFeed);
  EXPECT_EQ(feed->startPoint, (IntPoint{200, 0}));
  EXPECT_EQ(feed->endPoint, (IntPoint{500, 0}));
  EXPECT_EQ(c->steps[0], (IntPoint{0, 0}));
  (void)a;
}

TEST_F(SewingOrderTest, AKindChangeThatCannotBeComputedLeavesTheElementAndNoUndoStep) {
  const IntPoint relative[2] = {{0, 0}, {1000, 0}};
  CShape* shape = sq5::NewShapeFromPoints(1, 2, relative, 0, nullptr);
  ASSERT_NE(shape, nullptr);
  doc.shapeList.AddTail(shape);
  int result = 0;
  CSewing* e = sq5::NewSewingAlongShape(*shape, kSewNormal, 0, 1, nullptr, &result);
  ASSERT_NE(e, nullptr);
  const std::vector<IntPoint> steps = e->steps;
  const int counters = Counters()[sq5::kUndoSteps];
  g_ToolState = 130;
  g_SubTool = 51;
  // Zigzag of no pitch cannot be computed.
  g_NewSewingType = kSewZigzag;
  g_CurrentZigzagPitch = 0;
  g_CurrentZigzagWidth = 0;
  EXPECT_EQ(sq5::ApplySewingTypeChange(e), 1);
  // The pattern is the one from before the change (read back whole).
  ASSERT_EQ(doc.sewingList.GetCount(), 1);
  e = doc.sewingList.GetHead();
  EXPECT_EQ(e->kind, kSewNormal);
  EXPECT_EQ(e->steps, steps);
  EXPECT_NE(e->AttributeAs<CAtrNormal>(), nullptr);
  EXPECT_EQ(Counters()[sq5::kUndoSteps], counters);
  // A kind that can be made: one step, the new attribute.
  g_CurrentZigzagPitch = 2000;
  g_CurrentZigzagWidth = 3000;
  ASSERT_EQ(sq5::ApplySewingTypeChange(e), 0);
  EXPECT_EQ(e->kind, kSewZigzag);
  EXPECT_NE(e->AttributeAs<CAtrJigzag>(), nullptr);
  EXPECT_EQ(Counters()[sq5::kUndoSteps], counters + 1);
}

}  // namespace
