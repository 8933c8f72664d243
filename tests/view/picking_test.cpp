// Picking, snapping, the pointer and the point-group candidates over a
// small pattern whose elements share points: a normal sewing, the feed
// after it and a second normal sewing starting where the feed ends.
#include <gtest/gtest.h>

#include <vector>

#include "scripted_host.h"
#include "app/current_setting_block.h"
#include "app/document.h"
#include "app/editor_globals.h"
#include "app/pattern_header.h"
#include "view/editing_services.h"
#include "view/finders.h"
#include "view/identical_points.h"
#include "view/paint_state.h"
#include "view/point_selection.h"
#include "view/pointer.h"
#include "view/snap.h"
#include "view/tool.h"
#include "view/tool_table.h"
#include "view/view_globals.h"
#include "tests/support/scripted_providers.h"
#include "tests/support/reset_all_state.h"

namespace {

// Stands in for an editing tool: the arrows walk the pointer as it says
// (the needle-point delete within the element, the command parameter
// change through the command chain).
class PickingWalkTool : public sq5::Tool {
 public:
  explicit PickingWalkTool(sq5::PointerWalk walk) : walk_(walk) {}
  const char* Name() const override { return "pointer walk"; }
  sq5::PointerWalk NeedlePointerWalk(bool) override { return walk_; }

 private:
  sq5::PointerWalk walk_;
};

class Picking : public ::testing::Test {
 protected:
  void SetUp() override {
    sq5_test::ResetAllState();
    sq5_test::ResetProviders();
    sq5::InstallEditingServices();
    g_EditDoc = &doc;
    g_Zoom = 1.0;
    g_ActiveLayer = 1;
    g_PointerOnNeedle = 0;
  }
  void TearDown() override {
    sq5::ResetToolTable();
    g_EditDoc = nullptr;
    g_Zoom = 0.0;
    g_PointerOnNeedle = 0;
    sq5_test::ResetAllState();
    sq5_test::ResetProviders();
  }

  // A sewing element through absolute points (display points equal data
  // units at zoom 1).
  CSewing* Add(uint8_t kind, std::vector<IntPoint> points) {
    CSewing* s = NewSewing();
    s->kind = kind;
    s->needleCount = static_cast<int>(points.size());
    s->startPoint = points.front();
    s->endPoint = points.back();
    s->minPoint = s->maxPoint = points.front();
    IntPoint previous = doc.sewingList.IsEmpty() ? IntPoint{0, 0} : doc.sewingList.GetTail()->endPoint;
    for (const IntPoint& p : points) {
      s->steps.push_back({p.x - previous.x, p.y - previous.y});
      previous = p;
      s->displayPoints.push_back(p);
      s->minPoint = {std::min(s->minPoint.x, p.x), std::min(s->minPoint.y, p.y)};
      s->maxPoint = {std::max(s->maxPoint.x, p.x), std::max(s->maxPoint.y, p.y)};
    }
    doc.sewingList.AddTail(s);
    return s;
  }
  CShape* AddShape(std::vector<IntPoint> points) {
    CShape* shape = NewShape();
    shape->kind = kShapePolyline;
    shape->pointCount = static_cast<int>(points.size());
    IntPoint previous{};
    shape->minPoint = shape->maxPoint = points.front();
    for (const IntPoint& p : points) {
      shape->points.push_back({p.x - previous.x, p.y - previous.y});
      previous = p;
      shape->displayPoints.push_back(p);
      shape->minPoint = {std::min(shape->minPoint.x, p.x), std::min(shape->minPoint.y, p.y)};
      shape->maxPoint = {std::max(shape->maxPoint.x, p.x), std::max(shape->maxPoint.y, p.y)};
    }
    doc.shapeList.AddTail(shape);
    return shape;
  }
  // Normal sewing (100,100)-(200,100), a feed to (300,100), normal sewing
  // (300,100)-(400,100).
  void ThreeElements() {
    a = Add(kSewNormal, {{100, 100}, {150, 100}, {200, 100}});
    feed = Add(kSewFeed, {{200, 100}, {250, 100}, {300, 100}});
    b = Add(kSewNormal, {{300, 100}, {350, 100}, {400, 100}});
  }
  CSewing* Current() const {
    return g_CurElementKind == 2 && g_CurSewingPos != nullptr ? doc.sewingList.GetAt(g_CurSewingPos)
                                                              : nullptr;
  }

  sq5::test::ScriptedHost host;
  CVRD42KDoc doc;
  CSewing* a = nullptr;
  CSewing* feed = nullptr;
  CSewing* b = nullptr;
};

TEST_F(Picking, SharedPointsGoToTheFirstElementThatOwnsThem) {
  ThreeElements();
  int index = -1;
  // The end of the first element is also the feed's start: the first wins.
  EXPECT_EQ(sq5::FindPointUnderCursor(205, 95, nullptr, &index), a);
  EXPECT_EQ(index, 2);
  EXPECT_EQ(Current(), a);
  // The last point of the feed belongs to the element after it.
  EXPECT_EQ(sq5::FindPointUnderCursor(300, 100, nullptr, &index), b);
  EXPECT_EQ(index, 0);
  // 5 view units away still hits, 6 does not.
  EXPECT_EQ(sq5::FindPointUnderCursor(355, 105, nullptr, &index), b);
  EXPECT_EQ(sq5::FindPointUnderCursor(356, 100, nullptr, &index), nullptr);
  EXPECT_EQ(sq5::FindPointUnderCursor(350, 94, nullptr, &index), nullptr);
}

TEST_F(Picking, TheLastFeedOfTheListKeepsItsEndPoint) {
  a = Add(kSewNormal, {{100, 100}, {200, 100}});
  feed = Add(kSewFeed, {{200, 100}, {300, 100}});
  int index = -1;
  EXPECT_EQ(sq5::FindPointUnderCursor(300, 100, nullptr, &index), feed);
  EXPECT_EQ(index, 1);
}

TEST_F(Picking, ThePrefilterKeepsOneDataUnitAtHighZoom) {
  // At zoom 10 the margin 5 / zoom is below 1: one data unit still counts.
  g_Zoom = 10.0;
  CSewing* s = Add(kSewNormal, {{10, 10}, {20, 10}});
  s->displayPoints = {{100, 100}, {200, 100}};
  EXPECT_EQ(sq5::FindPointUnderCursor(95, 105, nullptr, nullptr), s);
}

TEST_F(Picking, CommandToolsWithInsertionAfterElementGoToTheEndBackTack) {
  a = Add(kSewNormal, {{100, 100}, {200, 100}});
  a->backTackFlags = 2;
  CSewing* tack = Add(kSewBackTack, {{200, 100}, {190, 100}, {200, 100}});
  tack->baseElement = a;
  g_ToolState = 140;
  g_SubTool = 102;
  g_CommandInsertPosition = 0;
  int index = -1;
  EXPECT_EQ(sq5::FindPointUnderCursor(200, 100, nullptr, &index), tack);
  EXPECT_EQ(index, 0);
  EXPECT_EQ(Current(), tack);
}

TEST_F(Picking, TheOriginMarkReachesFourteenUnitsAndFollowsLayerTwo) {
  ThreeElements();
  g_CurElementKind = 2;
  g_CurSewingPos = doc.sewingList.GetHeadPosition();
  EXPECT_EQ(sq5::PickOriginMark(14, -14), 0);
  EXPECT_EQ(g_CurElementKind, 2);
  EXPECT_EQ(g_CurSewingPos, nullptr);
  EXPECT_EQ(sq5::PickOriginMark(15, 0), 1);
  g_ActiveLayer = 2;
  g_Layer2Offset = {1000, 500};
  EXPECT_EQ(sq5::PickOriginMark(0, 0), 1);
  EXPECT_EQ(sq5::PickOriginMark(1010, 510), 0);
}

TEST_F(Picking, FeedPathsAndMovesIntoElements) {
  a = Add(kSewNormal, {{100, 100}, {200, 100}});
  feed = Add(kSewFeed, {{200, 100}, {300, 100}, {400, 100}});
  b = Add(kSewNormal, {{400, 100}, {500, 100}});
  // An element that starts away from the end of the one before it.
  CSewing* c = Add(kSewNormal, {{500, 300}, {600, 300}});
  int vertex = -1;
  EXPECT_EQ(sq5::PickSewingElementAt(250, 100, nullptr, &vertex), feed);
  EXPECT_EQ(sq5::PickSewingElementAt(500, 200, nullptr, &vertex), nullptr);
  EXPECT_EQ(sq5::PickFeedPathAt(500, 200, nullptr, &vertex), c);
  // b starts where the feed ends: its move is never hit.
  EXPECT_EQ(sq5::PickFeedPathAt(450, 100, nullptr, &vertex), nullptr);
}

TEST_F(Picking, IdlePickOrder) {
  ThreeElements();
  AddShape({{1000, 1000}, {1100, 1000}});
  EXPECT_TRUE(sq5::SelectPointShapeAt(1100, 1003, 0) == 1);
  EXPECT_EQ(g_CurElementKind, 1);
  EXPECT_NE(g_PickedShape, nullptr);
}

// Snap detection ------------------------------------------------------------

// A tool that snaps to the given points, as the sewing tools answer (the
// editing tools' answers are compared with the view's former table in
// tool_answers_test).
class SnapTool : public sq5::Tool {
 public:
  explicit SnapTool(sq5::SnapTargets snaps) : snaps_(snaps) {}
  const char* Name() const override { return "snaps"; }
  sq5::SnapTargets Snaps() override { return snaps_; }

 private:
  sq5::SnapTargets snaps_;
};

TEST_F(Picking, SnapKindsByTool) {
  ThreeElements();
  AddShape({{700, 700}, {800, 700}});
  SnapTool sewing({false, true, true}), feedInput({true, true, true}),
      splitFeed({true, true, false});
  sq5::RegisterTool(110, 21, &sewing);
  sq5::RegisterTool(110, 20, &feedInput);
  sq5::RegisterTool(120, 49, &splitFeed);
  struct Case {
    int state, sub, x, y, kind;
  } cases[] = {
      // Normal sewing tools: start and end points, shape points.
      {110, 21, 103, 104, kSnapSewingStart},
      // The feed ends where b starts: the feed comes first in the list.
      {110, 21, 305, 100, kSnapSewingEnd},
      {110, 21, 306, 100, kSnapNone},
      {110, 21, 400, 95, kSnapSewingEnd},
      {110, 21, 800, 700, kSnapShapePoint},
      // The feed tool: the origin; a feed that does not end the list gives
      // nothing of its own.
      {110, 20, 2, -3, kSnapOrigin},
      {110, 21, 2, -3, kSnapNone},
      {110, 20, 250, 100, kSnapNone},
      // Split feed: shape points never.
      {120, 49, 800, 700, kSnapNone},
      // A tool without snap flags.
      {130, 60, 100, 100, kSnapNone},
  };
  for (const Case& c : cases) {
    g_ToolState = c.state;
    g_SubTool = c.sub;
    g_ToolStep = 1;
    ResetPointInputState(1);
    DetectSnapPoint(c.x, c.y);
    EXPECT_EQ(g_SnapKind, c.kind) << c.state << "/" << c.sub << " at " << c.x << "," << c.y;
    EXPECT_EQ(g_CursorKind, c.kind == kSnapNone ? 1 : 3);
  }
  g_ToolState = 110;
  g_SubTool = 21;
  ResetPointInputState(1);
  DetectSnapPoint(401, 99);
  EXPECT_EQ(g_SnapPointX, 400);
  EXPECT_EQ(g_SnapPointY, 100);
  EXPECT_EQ(g_SnapElement, b);
}

TEST_F(Picking, TheFeedToolSnapsToTheLastFeedOfTheList) {
  a = Add(kSewNormal, {{100, 100}, {200, 100}});
  feed = Add(kSewFeed, {{200, 100}, {300, 100}});
  SnapTool feedInput({true, true, true});
  sq5::RegisterTool(110, 20, &feedInput);
  g_ToolState = 110;
  g_SubTool = 20;
  ResetPointInputState(1);
  DetectSnapPoint(300, 100);
  EXPECT_EQ(g_SnapKind, kSnapSewingEnd);
  EXPECT_EQ(g_SnapElement, feed);
}

TEST_F(Picking, GridSnapAndAPitchBelowOneStep) {
  g_Resolution = 100;
  g_GridPitch = 1000;  // 10 units
  int x = 14, y = -15;
  SnapToGrid(&x, &y);
  EXPECT_EQ(x, 10);
  EXPECT_EQ(y, -20);
  // A pitch below one resolution step has no grid: the point stays.
  g_GridPitch = 50;
  EXPECT_EQ(GridStep(), 0);
  x = 14, y = -15;
  SnapToGrid(&x, &y);
  EXPECT_EQ(x, 14);
  EXPECT_EQ(y, -15);
  g_Resolution = 0;
  g_GridPitch = 0;
}

TEST_F(Picking, MeasurePointAndTheTwoPointPick) {
  ThreeElements();
  DetectMeasurePoint(250, 103);
  EXPECT_EQ(g_SnapKind, kSnapSewingStart);
  EXPECT_EQ(g_SnapPointX, 250);
  g_PickPointCount = 1;
  EXPECT_EQ(PickTwoPoints(150, 100), 2);
  // The same point again beeps and keeps waiting.
  const int beeps = host.beeps;
  EXPECT_EQ(PickTwoPoints(151, 101), 2);
  EXPECT_GT(host.beeps, beeps);
  // Nothing there: a beep.
  EXPECT_EQ(PickTwoPoints(150, 160), 2);
  EXPECT_EQ(PickTwoPoints(400, 100), 3);
  EXPECT_EQ(g_TwoPickPoints[0].x, 150);
  EXPECT_EQ(g_TwoPickPoints[1].x, 400);
}

// The pointer ---------------------------------------------------------------

TEST_F(Picking, NeedlePointerSteps) {
  ThreeElements();
  g_ToolState = 120;
  g_SubTool = 41;
  g_PointerOnNeedle = 1;
  // From the origin every direction goes to the first element's point 0.
  sq5::MovePointer(sq5::kPointerNext);
  EXPECT_EQ(Current(), a);
  EXPECT_EQ(g_CurNeedleIndex, 0);
  sq5::MovePointer(sq5::kPointerLast);
  EXPECT_EQ(g_CurNeedleIndex, 2);
  // Last again: the next element's last point.
  sq5::MovePointer(sq5::kPointerLast);
  EXPECT_EQ(Current(), feed);
  EXPECT_EQ(g_CurNeedleIndex, 2);
  sq5::MovePointer(sq5::kPointerNext);
  EXPECT_EQ(Current(), b);
  EXPECT_EQ(g_CurNeedleIndex, 0);
  sq5::MovePointer(sq5::kPointerPrevious);
  EXPECT_EQ(Current(), feed);
  EXPECT_EQ(g_CurNeedleIndex, 2);
  EXPECT_EQ(g_CurPointPosX, 300);
  sq5::MovePointer(sq5::kPointerFirst);
  EXPECT_EQ(g_CurNeedleIndex, 0);
  sq5::MovePointer(sq5::kPointerFirst);
  EXPECT_EQ(Current(), a);
  // Before the first point: nothing outside the command tools.
  sq5::MovePointer(sq5::kPointerPrevious);
  EXPECT_EQ(Current(), a);
  EXPECT_EQ(g_CurNeedleIndex, 0);
  // At the very end next does nothing.
  sq5::MovePointerSewing(sq5::kPointerLastOfAll);
  EXPECT_EQ(Current(), b);
  EXPECT_EQ(g_CurNeedleIndex, 2);
  sq5::MovePointer(sq5::kPointerNext);
  EXPECT_EQ(Current(), b);
  EXPECT_EQ(g_CurNeedleIndex, 2);
  // While a tool input is in progress the pointer stays.
  g_PointerActive = 1;
  sq5::MovePointer(sq5::kPointerFirst);
  EXPECT_EQ(g_CurNeedleIndex, 2);
  g_PointerActive = 0;
}

TEST_F(Picking, CommandToolsStepBackToTheOrigin) {
  ThreeElements();
  g_ToolState = 140;
  g_SubTool = 102;
  g_PointerOnNeedle = 1;
  sq5::MovePointerSewing(sq5::kPointerFirstOfAll);
  EXPECT_EQ(Current(), a);
  sq5::MovePointer(sq5::kPointerPrevious);
  EXPECT_EQ(Current(), nullptr);
  EXPECT_EQ(g_CurNeedleIndex, -1);
  // Active input does not stop the command pick modes.
  g_PointerActive = 1;
  sq5::MovePointer(sq5::kPointerNext);
  EXPECT_EQ(Current(), a);
  EXPECT_EQ(g_CurNeedleIndex, 0);
}

TEST_F(Picking, ElementPointerAndTheSewingOrderWindow) {
  a = Add(kSewNormal, {{100, 100}, {200, 100}});
  CSewing* tack = Add(kSewBackTack, {{200, 100}, {190, 100}, {200, 100}});
  b = Add(kSewNormal, {{200, 100}, {300, 100}});
  // Idle: first goes to no element (the origin).
  g_CurElementKind = 2;
  g_CurSewingPos = doc.sewingList.Find(b);
  sq5::MovePointer(sq5::kPointerFirst);
  EXPECT_EQ(g_CurElementKind, 2);
  EXPECT_EQ(Current(), nullptr);
  sq5::MovePointer(sq5::kPointerNext);
  EXPECT_EQ(Current(), a);
  sq5::MovePointer(sq5::kPointerNext);
  EXPECT_EQ(Current(), tack);
  // The sewing-order window never stops on a back-tack.
  g_ToolState = 23;
  g_CurSewingPos = doc.sewingList.Find(a);
  sq5::MovePointer(sq5::kPointerNext);
  EXPECT_EQ(Current(), b);
  sq5::MovePointer(sq5::kPointerPrevious);
  EXPECT_EQ(Current(), a);
  // In a sewing tool first makes the first element current.
  g_ToolState = 110;
  g_SubTool = 27;
  g_CurSewingPos = doc.sewingList.Find(b);
  sq5::MovePointer(sq5::kPointerFirst);
  EXPECT_EQ(Current(), a);
  EXPECT_EQ(g_ToolPickPending, 1);
}

TEST_F(Picking, ShiftJumpsVisitCoincidentPointsInListOrder) {
  // Three elements meet at (200, 100).
  a = Add(kSewNormal, {{100, 100}, {200, 100}, {250, 100}});
  b = Add(kSewNormal, {{250, 100}, {200, 100}, {200, 200}});
  CSewing* c = Add(kSewNormal, {{200, 200}, {200, 100}});
  g_ToolState = 120;
  g_SubTool = 41;
  g_PointerOnNeedle = 1;
  g_CurElementKind = 2;
  g_CurSewingPos = doc.sewingList.Find(a);
  g_CurNeedleIndex = 1;
  g_ShiftLatch = 1;
  sq5::PointerCommand(sq5::kPointerNext);
  EXPECT_EQ(Current(), b);
  EXPECT_EQ(g_CurNeedleIndex, 1);
  sq5::PointerCommand(sq5::kPointerNext);
  EXPECT_EQ(Current(), c);
  EXPECT_EQ(g_CurNeedleIndex, 1);
  sq5::PointerCommand(sq5::kPointerNext);  // no more: stays
  EXPECT_EQ(Current(), c);
  sq5::PointerCommand(sq5::kPointerFirst);
  EXPECT_EQ(Current(), b);
  sq5::PointerCommand(sq5::kPointerPrevious);
  EXPECT_EQ(Current(), a);
  EXPECT_EQ(g_CurNeedleIndex, 1);
  g_ShiftLatch = 0;
}

TEST_F(Picking, TheDeleteToolSkipsFlaggedPoints) {
  PickingWalkTool tool(sq5::PointerWalk::kWithinElement);
  sq5::RegisterTool(120, 40, &tool);
  a = Add(kSewNormal, {{0, 0}, {10, 0}, {20, 0}, {30, 0}, {40, 0}});
  g_ToolState = 120;
  g_SubTool = 40;
  g_PointerOnNeedle = 1;
  g_CurElementKind = 2;
  g_CurSewingPos = doc.sewingList.GetHeadPosition();
  g_CurNeedleIndex = 0;
  g_NeedlePointSelection.assign(5, 0);
  g_NeedlePointSelection[0] = 1;
  g_NeedlePointSelection[1] = 1;  // flagged for deletion
  sq5::MovePointer(sq5::kPointerNext);
  EXPECT_EQ(g_CurNeedleIndex, 2);
  EXPECT_EQ(g_NeedlePointSelection[0], 0);
  EXPECT_EQ(g_NeedlePointSelection[2], 1);
  sq5::MovePointer(sq5::kPointerLast);
  EXPECT_EQ(g_CurNeedleIndex, 4);
}

TEST_F(Picking, TheCommandPointerStepsThroughAChain) {
  PickingWalkTool tool(sq5::PointerWalk::kCommands);
  sq5::RegisterTool(140, 115, &tool);
  ThreeElements();
  CMachine* first = NewMachine();
  CMachine* second = NewMachine();
  first->kind = kCmdThreadTrim;
  second->kind = kCmdStop;
  second->parameter1 = 7;
  first->owner = second->owner = b;
  first->needleIndex = second->needleIndex = 1;
  first->next = second;
  second->prev = first;
  b->chainHeads = {first};
  b->chainNeedleIndexes = {1};
  b->commandPointCount = 1;
  doc.commandList.AddTail(first);
  doc.commandList.AddTail(second);
  g_ToolState = 140;
  g_SubTool = 115;
  g_PointerOnNeedle = 1;
  g_CurElementKind = 2;
  g_CurSewingPos = doc.sewingList.Find(b);
  g_CurNeedleIndex = 1;
  sq5::MovePointer(sq5::kPointerNext);
  EXPECT_EQ(g_PickedCommand, first);
  sq5::MovePointer(sq5::kPointerNext);
  EXPECT_EQ(g_PickedCommand, second);
  EXPECT_EQ(g_HighlightedCommand, second);
  EXPECT_EQ(g_CommandParameter, 7);
  sq5::MovePointer(sq5::kPointerPrevious);
  EXPECT_EQ(g_PickedCommand, first);
  // At the head of the chain: back to the needle point.
  sq5::MovePointer(sq5::kPointerPrevious);
  EXPECT_EQ(g_PickedCommand, nullptr);
  EXPECT_EQ(g_CurNeedleIndex, 1);
  // Without a picked command and no chain here: the needle pointer.
  sq5::MovePointer(sq5::kPointerNext);
  EXPECT_EQ(g_PickedCommand, first);
  g_PickedCommand = nullptr;
  g_CurNeedleIndex = 2;
  sq5::MovePointer(sq5::kPointerNext);
  EXPECT_EQ(g_CurNeedleIndex, 2);  // the end of the list: nothing
}

// Point-group candidates ------------------------------------------------------

TEST_F(Picking, CandidatesAtASharedFeedEnd) {
  ThreeElements();
  sq5::PickCandidates candidates;
  // The feed's last point and b's first coincide.
  EXPECT_EQ(sq5::PickPointsNear(1, 300, 100, &candidates), 1);
  EXPECT_EQ(candidates.elements[0], b);
  EXPECT_EQ(sq5::PickPointsNear(0, 300, 100, &candidates), 2);
  // Repeated clicks alternate between the stacked points.
  CSewing* e = nullptr;
  int ei = -1, ni = -1;
  ASSERT_EQ(sq5::FirstPickCandidate(candidates, 0, &e, &ei, &ni), 1);
  EXPECT_EQ(e, feed);
  ASSERT_EQ(sq5::NextPickCandidate(candidates, 0, ei, ni, &e, &ei, &ni), 1);
  EXPECT_EQ(e, b);
  ASSERT_EQ(sq5::NextPickCandidate(candidates, 0, ei, ni, &e, &ei, &ni), 1);
  EXPECT_EQ(e, feed);
}

TEST_F(Picking, RangesAndAreasInListOrder) {
  ThreeElements();
  sq5::PickCandidates candidates;
  // Given end first: collected start first.
  EXPECT_EQ(sq5::CollectPointsInIndexRange(0, 2, 1, 0, 1, &candidates), 7);
  EXPECT_EQ(candidates.elementIndexes.front(), 0);
  EXPECT_EQ(candidates.needleIndexes.front(), 1);
  EXPECT_EQ(candidates.elementIndexes.back(), 2);
  EXPECT_EQ(candidates.needleIndexes.back(), 1);
  EXPECT_EQ(sq5::CollectPointsInIndexRange(0, 1, 2, 1, 0, &candidates), 3);
  EXPECT_EQ(candidates.needleIndexes, (std::vector<int>{0, 1, 2}));
  EXPECT_EQ(sq5::CollectPointsInArea(1, 240, 90, 360, 110, &candidates), 3);
  EXPECT_EQ(candidates.elements[0], feed);
  doc.DeleteContents();
  a = feed = b = nullptr;
  EXPECT_EQ(sq5::PickPointsNear(0, 0, 0, &candidates), 0);
  EXPECT_EQ(sq5::CollectPointsInIndexRange(0, 0, 0, 5, 5, &candidates), 0);
  EXPECT_TRUE(candidates.elements.empty());
}

TEST_F(Picking, LinkedPointsOfADoubleStartBackTack) {
  feed = Add(kSewFeed, {{0, 0}, {100, 100}});
  CSewing* tack = Add(kSewBackTack, {{100, 100}, {110, 100}, {120, 100}, {130, 100},
                                     {120, 100}, {110, 100}, {100, 100}});
  CAtrPntSew* atr = NewAtrPntSew();
  atr->doubleBackTack = 1;
  atr->backTackCount = 3;
  tack->attribute = atr;
  a = Add(kSewNormal, {{100, 100}, {200, 100}});
  a->backTackFlags = 1;
  tack->baseElement = a;
  std::vector<int> es, ns;
  EXPECT_EQ(sq5::CollectLinkedPoints(a, -1, 0, &es, &ns), 3);
  EXPECT_EQ(es, (std::vector<int>{0, 1, 1}));
  EXPECT_EQ(ns, (std::vector<int>{1, 0, 6}));
  EXPECT_EQ(sq5::CollectLinkedPoints(nullptr, 2, 9, &es, &ns), -1);
  EXPECT_EQ(sq5::CollectLinkedPoints(nullptr, 7, 0, &es, &ns), -1);

  sq5::PointSelection& record = sq5::g_PointGroupSelection;
  ASSERT_EQ(sq5::AllocPointSelection(record), 0);
  EXPECT_EQ(record.blockCount, 3);
  sq5::SetPointSelected(record, a, 2, 0, 1);
  EXPECT_EQ(sq5::PointFlagAt(record, 1, 0), sq5::kPointLinked);
  EXPECT_EQ(sq5::PointFlagAt(record, 1, 6), sq5::kPointLinked);
  EXPECT_EQ(sq5::PointFlagAt(record, 0, 1), sq5::kPointLinked);
  EXPECT_EQ(sq5::CountSelectedPoints(record), 1);
  // A linked point does not toggle.
  EXPECT_EQ(sq5::TogglePointSelected(record, tack, 1, 0, 1), -1);
  EXPECT_EQ(sq5::TogglePointSelected(record, a, 2, 0, 1), 0);
  EXPECT_EQ(sq5::PointFlagAt(record, 1, 6), sq5::kPointFree);
  EXPECT_EQ(record.selectedElementCount, 0);
  // An undo that brings more elements: the record grows instead of
  // addressing blocks it does not have.
  Add(kSewNormal, {{300, 300}, {400, 300}});
  sq5::RestartPointSelection(record);
  EXPECT_EQ(record.blockCount, 4);
  EXPECT_EQ(record.blocks.size(), 4u);
  sq5::FreePointSelection(record);
}

TEST_F(Picking, SelectedPointsAreFoundUnderTheCursor) {
  ThreeElements();
  sq5::PointSelection& record = sq5::g_PointGroupSelection;
  ASSERT_EQ(sq5::AllocPointSelection(record), 0);
  sq5::PickCandidates candidates;
  sq5::PickPointsNear(1, 350, 100, &candidates);
  EXPECT_EQ(sq5::ToggleCandidatePoints(record, candidates, 0), 0);
  CSewing* e = nullptr;
  int n = -1, spare = 0;
  EXPECT_EQ(sq5::FindSelectedSewingPoint(352, 98, record, &e, &n, &spare), 1);
  EXPECT_EQ(e, b);
  EXPECT_EQ(n, 1);
  EXPECT_EQ(spare, -1);
  EXPECT_EQ(sq5::FindSelectedSewingPoint(150, 100, record, &e, &n, &spare), 0);
  sq5::FreePointSelection(record);
}

}  // namespace
