// Feeds, back-tacks, machine-command chains, speed commands and the
// perforation pattern on the core, without a window.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "app/command_ids.h"
#include "app/current_setting_block.h"
#include "app/document.h"
#include "app/document_dump.h"
#include "app/document_globals.h"
#include "app/editor_globals.h"
#include "app/layers.h"
#include "app/message_ids.h"
#include "app/model_table.h"
#include "app/pattern_header.h"
#include "app/undo.h"
#include "editing/back_tack_tool.h"
#include "editing/command_tools.h"
#include "editing/edit_commands.h"
#include "editing/editing_state.h"
#include "editing/editing_tools.h"
#include "editing/join_neighbours.h"
#include "editing/machine_commands.h"
#include "editing/perforation.h"
#include "editing/sewing_attributes.h"
#include "editing/sewing_input_tools.h"
#include "editing/speed_commands.h"
#include "platform/message_box.h"
#include "tests/editing/editing_fixture.h"
#include "view/command_router.h"
#include "view/editing_services.h"
#include "view/paint_state.h"
#include "view/tool_table.h"
#include "view/tool.h"
#include "view/view_globals.h"

namespace {

class CommandsFeedsTest : public sq5_test::EditingFixture {
 protected:
  void SetUp() override {
    EditingFixture::SetUp();
    model.samePointAllowed = 0;
    model.trimAfterFeedAllowed = 1;
    g_EditMarginMinX = g_EditMarginMaxX = 0;
    g_EditMarginMinY = g_EditMarginMaxY = 0;
  }

  // A point-sewing element through the given points, appended to the list.
  CSewing* Element(const std::vector<IntPoint>& points, int kind = kSewPoint) {
    sq5::ToolInput in = sq5::SharedToolInput();
    for (size_t i = 0; i < points.size(); ++i) {
      sq5::g_InputPoints[i + 1] = points[i];
      sq5::SetInputPointScreen(in, static_cast<int>(i) + 1, points[i]);
    }
    g_InputPointCount = static_cast<int>(points.size());
    CSewing* before = doc.sewingList.IsEmpty() ? nullptr : doc.sewingList.GetTail();
    CSewing* e = sq5::NewSewingFromInputPoints(sq5::SharedToolInput(), kind == kSewFeed ? 1 : 0,
                                               before != nullptr ? before->endPoint : IntPoint{},
                                               0);
    g_InputPointCount = 0;
    e->kind = static_cast<uint8_t>(kind);
    doc.sewingList.AddTail(e);
    g_TotalStitchCount += e->needleCount;
    return e;
  }
  CSewing* Line(int n, IntPoint from, IntPoint step, int kind = kSewPoint) {
    std::vector<IntPoint> points;
    for (int i = 0; i < n; ++i) points.push_back({from.x + i * step.x, from.y + i * step.y});
    return Element(points, kind);
  }
  void MakeCurrent(CSewing* e, int needle) {
    g_CurElementKind = 2;
    g_CurSewingPos = doc.sewingList.Find(e);
    g_CurNeedleIndex = needle;
  }
  CMachine* Insert(int subTool, CSewing* e, int needle, int position = 1, CMachine* after = nullptr) {
    g_SubTool = subTool;
    g_CommandInsertPosition = position;
    if (e != nullptr) MakeCurrent(e, needle);
    else g_CurSewingPos = nullptr;
    return sq5::NewMachineCommand(e, after, needle);
  }
};

std::vector<IntPoint> Absolute(const CSewing& e) { return sq5::SewingAbsolutePoints(e); }

TEST_F(CommandsFeedsTest, AFeedStartedOnAnElementWithAnEndBackTackLeavesFromTheBackTacksEnd) {
  g_ToolState = 110;
  g_SubTool = 27;
  CSewing* owner = Line(10, {0, 0}, {10, 0});
  MakeCurrent(owner, 0);
  g_CurrentBackTackCount = 3;
  g_CurrentBackTackPosition = 1;
  g_CurrentBackTackDouble = 0;
  CSewing* backTack = sq5::NewBackTackSewing(owner, nullptr);
  ASSERT_NE(backTack, nullptr);
  // A single end back-tack of 3 stitches on 10 points: 4 points, ending on
  // the owner's point 6.
  EXPECT_EQ(backTack->needleCount, 4);
  EXPECT_EQ(backTack->endPoint, Absolute(*owner)[6]);
  EXPECT_EQ(owner->backTackFlags, 2);

  g_SubTool = 20;
  g_InputPointX = 90;  // the owner's end
  g_InputPointY = 0;
  sq5::FeedInputClick(sq5::FeedInputTool().Input());
  ASSERT_EQ(g_InputPointCount, 1);
  EXPECT_EQ(sq5::g_InputPoints[1], backTack->endPoint);
  EXPECT_EQ(sq5::g_FeedInsertElement, backTack);

  // Away from every end and the origin: refused at the first click.
  g_InputPointCount = 0;
  g_InputPointX = 5000;
  sq5::FeedInputClick(sq5::FeedInputTool().Input());
  EXPECT_EQ(g_InputPointCount, 0);
  EXPECT_EQ(sq5::g_EditRefused, 1);
}

TEST_F(CommandsFeedsTest, BackTackShapesByPositionCountAndDouble) {
  struct Case {
    const char* what;
    int count, position, doubled;
    int points;      // of the last back-tack made
    int ownerFlags;
  };
  const std::vector<Case> cases = {
      {"double start", 3, 0, 1, 7, 1},
      {"more stitches than steps", 20, 1, 0, 10, 2},
      {"both ends", 2, 2, 0, 3, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    while (!doc.sewingList.IsEmpty()) {
      CSewing* e = doc.sewingList.RemoveHead();
      delete e->attribute;
      delete e;
    }
    CSewing* owner = Line(10, {100, 0}, {10, 0});
    MakeCurrent(owner, 0);
    g_CurrentBackTackCount = c.count;
    g_CurrentBackTackPosition = c.position;
    g_CurrentBackTackDouble = c.doubled;
    CSewing* last = sq5::NewBackTackSewing(owner, nullptr);
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(last->needleCount, c.points);
    EXPECT_EQ(owner->backTackFlags, c.ownerFlags);
    if (c.position == 0 && c.doubled == 1) {
      EXPECT_EQ(last->startPoint, owner->startPoint);
      EXPECT_EQ(last->endPoint, owner->startPoint);
      EXPECT_EQ(owner->steps[0], (IntPoint{0, 0}));
    }
    if (c.position == 2) { EXPECT_EQ(doc.sewingList.GetCount(), 3); }
  }
}

TEST_F(CommandsFeedsTest, AFeedOf512ClicksStillTakesTheNextElementsStart) {
  g_ToolState = 110;
  g_SubTool = 20;
  Line(2, {5000, 5000}, {10, 0});
  g_InputPointX = 0;
  g_InputPointY = 0;
  sq5::FeedInputClick(sq5::FeedInputTool().Input());  // the origin
  for (int i = 1; i < sq5::kMaxInputPoints; ++i) {
    g_InputPointX = i * 3;
    g_InputPointY = 1 + (i % 2);
    sq5::FeedInputClick(sq5::FeedInputTool().Input());
  }
  ASSERT_EQ(g_InputPointCount, sq5::kMaxInputPoints);
  g_InputPointX = 9999;
  sq5::FeedInputClick(sq5::FeedInputTool().Input());  // a 513th click
  EXPECT_EQ(g_InputPointCount, sq5::kMaxInputPoints);
  EXPECT_EQ(host.messages.back(), sq5::kMsgTooManyInputPoints);
  ASSERT_EQ(sq5::FeedInputFinish(sq5::FeedInputTool().Input()), 0);
  const CSewing* feed = doc.sewingList.GetHead();
  EXPECT_EQ(feed->kind, kSewFeed);
  EXPECT_EQ(feed->needleCount, sq5::kMaxInputPoints + 1);
  EXPECT_EQ(feed->endPoint, (IntPoint{5000, 5000}));
}

TEST_F(CommandsFeedsTest, RepeatInputGoesBackAndForthCountTimes) {
  g_ToolState = 110;
  g_SubTool = 35;
  g_InputPointX = 0;
  g_InputPointY = 0;
  sq5::RepeatInputClick(sq5::RepeatInputTool().Input());
  g_InputPointX = 50;
  sq5::RepeatInputClick(sq5::RepeatInputTool().Input());
  g_InputPointX = 80;
  sq5::RepeatInputClick(sq5::RepeatInputTool().Input());  // a third point is refused
  EXPECT_EQ(g_InputPointCount, 2);
  g_CurrentRepeatCount = 3;
  host.dialogResults = {1};
  ASSERT_EQ(sq5::RepeatInputFinish(sq5::RepeatInputTool().Input()), 0);
  const CSewing* e = doc.sewingList.GetHead();
  EXPECT_EQ(Absolute(*e), (std::vector<IntPoint>{{0, 0}, {50, 0}, {0, 0}, {50, 0}}));
}

TEST_F(CommandsFeedsTest, ChainsPutANewCommandFirstAndMarksStand15Apart) {
  CSewing* e = Line(5, {100, 0}, {10, 0});
  CMachine* trim = Insert(103, e, 2);
  ASSERT_NE(trim, nullptr);
  // 40 view units from the point towards the edit area's centre (0, 0).
  EXPECT_EQ(trim->anchorPoint, (IntPoint{-40, 0}));
  EXPECT_EQ(trim->markPoint, (IntPoint{80, 0}));
  CMachine* stop = Insert(102, e, 2);
  EXPECT_EQ(sq5::GetPointCommandList(e, 2), stop);
  EXPECT_EQ(stop->markPoint, (IntPoint{80, 0}));
  EXPECT_EQ(stop->anchorPoint, (IntPoint{-40, 0}));
  EXPECT_EQ(trim->markPoint, (IntPoint{95, 0}));
  EXPECT_EQ(trim->owner, nullptr);
  EXPECT_EQ(trim->needleIndex, -1);
  CMachine* delay = Insert(109, nullptr, 0, 3, stop);
  EXPECT_EQ(stop->next, delay);
  EXPECT_EQ(delay->markPoint, (IntPoint{95, 0}));
  EXPECT_EQ(trim->markPoint, (IntPoint{110, 0}));

  // Deleting the head: the next takes its place and offset, the rest move
  // 15 to the left.
  sq5::DeleteMachineCommand(stop);
  EXPECT_EQ(sq5::GetPointCommandList(e, 2), delay);
  EXPECT_EQ(delay->owner, e);
  EXPECT_EQ(delay->needleIndex, 2);
  EXPECT_EQ(delay->anchorPoint, (IntPoint{-40, 0}));
  EXPECT_EQ(delay->markPoint, (IntPoint{80, 0}));
  EXPECT_EQ(trim->markPoint, (IntPoint{95, 0}));
  EXPECT_EQ(doc.commandList.GetCount(), 2);

  // A point at the centre of the edit area: the mark on the point.
  CSewing* centre = Line(2, {0, 0}, {10, 0});
  CMachine* mark = Insert(112, centre, 0);
  EXPECT_EQ(mark->anchorPoint, (IntPoint{0, 0}));
}

// The tension-2 dialog is handed the active tension in force where the
// command goes (before the insertion) or at the command being changed.
TEST_F(CommandsFeedsTest, TheTension2DialogGetsTheTensionInForce) {
  g_ActiveTensionBase = 100;
  CSewing* e = Line(6, {0, 0}, {10, 0});
  g_CommandParameter = 30;
  CMachine* tension = Insert(116, e, 2);
  ASSERT_NE(tension, nullptr);
  tension->parameter1 = 30;
  struct Case {
    int needle, inForce;
  };
  for (const Case c : {Case{2, 100}, Case{3, 130}}) {
    MakeCurrent(e, c.needle);
    g_SubTool = 127;
    g_CommandInsertPosition = 1;
    g_DialogInputs.tensionInForce = -1;
    sq5::RunToolParameterDialog();
    EXPECT_EQ(g_DialogInputs.tensionInForce, c.inForce) << c.needle;
  }
  g_HighlightedCommand = tension;
  sq5::RunCommandParameterDialog(kCmdActiveTension2);
  EXPECT_EQ(g_DialogInputs.tensionInForce, 130);
  g_HighlightedCommand = nullptr;
}

TEST_F(CommandsFeedsTest, A256thChainOfOneElementIsRefusedAndChangesNothing) {
  CSewing* e = Line(300, {0, 0}, {1, 0});
  for (int n = 0; n < sq5::kMaxChainsPerElement; ++n) ASSERT_NE(Insert(112, e, n), nullptr) << n;
  EXPECT_EQ(e->commandPointCount, 255);
  const std::string before = sq5::DumpDocument(doc);
  EXPECT_EQ(Insert(112, e, 280), nullptr);
  EXPECT_EQ(sq5::DumpDocument(doc), before);
  // A chain that is already there still takes commands.
  EXPECT_NE(Insert(113, e, 3), nullptr);
  EXPECT_EQ(e->commandPointCount, 255);
}

TEST_F(CommandsFeedsTest, CopyingASpeedCommandOntoAFeedAsksAndKeepsTheRefused) {
  CSewing* sewing = Line(5, {0, 0}, {10, 0});
  CSewing* feed = Line(3, {40, 0}, {100, 0}, kSewFeed);
  g_CurrentSettings.commandParameter = 1200;
  Insert(122, sewing, 1);
  Insert(103, sewing, 1, 3, sq5::GetPointCommandList(sewing, 1));
  CMachine* source = sq5::GetPointCommandList(sewing, 1);
  g_SubTool = 125;

  host.answers = {sq5::kIdNo};
  CMachine* head = nullptr;
  std::vector<CMachine*> refused;
  EXPECT_EQ(sq5::CopyCommandsToPoint(source, feed, 1, &head, &refused), 0);
  EXPECT_EQ(head, nullptr);
  EXPECT_EQ(host.confirmations, std::vector<int>{sq5::kConfirmCopyPastSewingSpeed});
  EXPECT_EQ(doc.commandList.GetCount(), 2);

  host.answers = {sq5::kIdYes};
  EXPECT_EQ(sq5::CopyCommandsToPoint(source, feed, 1, &head, &refused), 0);
  ASSERT_NE(head, nullptr);
  EXPECT_EQ(head->kind, kCmdThreadTrim);
  EXPECT_EQ(head->next, nullptr);
  ASSERT_EQ(refused.size(), 1u);
  EXPECT_EQ(refused[0]->kind, kCmdSewingSpeed);
  EXPECT_EQ(sq5::GetPointCommandList(feed, 1), head);
  EXPECT_EQ(doc.commandList.GetCount(), 3);
}

TEST_F(CommandsFeedsTest, SetElementSpeedOnAFeedKeepsItsOwnKindAndHandsBackTheLastPoints) {
  CSewing* feed = Line(4, {0, 0}, {100, 0}, kSewFeed);
  g_CurrentSettings.commandParameter = 900;
  Insert(122, feed, 1);
  Insert(122, feed, 3);
  Insert(123, feed, 0);
  CMachine* removed = sq5::SetElementSpeed(feed, 0, 7);
  ASSERT_NE(removed, nullptr);
  EXPECT_EQ(removed->kind, kCmdSewingSpeed);
  EXPECT_EQ(sq5::FindCommandAtPoint(kCmdSewingSpeed, feed, 1), nullptr);
  EXPECT_EQ(sq5::FindCommandAtPoint(0, feed, 3), nullptr);
  ASSERT_NE(sq5::FindCommandAtPoint(kCmdFeedSpeed, feed, 0), nullptr);
  EXPECT_EQ(sq5::FindCommandAtPoint(kCmdFeedSpeed, feed, 0)->parameter1, 7);
  EXPECT_EQ(feed->AttributeAs<CAtrGap>()->speed, 7);
}

// The sewing-speed tool never puts its command on a feed, refuses a second
// one in the same chain, and sets the element's speed only at point 0.
TEST_F(CommandsFeedsTest, TheSewingSpeedToolChecksItsTarget) {
  CSewing* sewing = Line(5, {0, 0}, {10, 0});
  CSewing* feed = Line(3, {40, 0}, {100, 0}, kSewFeed);
  g_ToolState = 140;
  g_SubTool = 122;
  g_CommandParamPending = 1;
  sq5::g_CommandDialogEachTime = 0;
  sq5::Tool& tool = sq5::SewingSpeedCommandTool();
  const auto finishAt = [&](CSewing* e, int needle, int position) {
    g_CommandInsertPosition = position;
    MakeCurrent(e, needle);
    g_ToolPickPending = 1;
    host.dialogResults = {1};
    tool.Finish(sq5::ToolEvent{});
  };
  const std::vector<int> counters = Counters();
  finishAt(feed, 1, 2);
  EXPECT_EQ(host.messages.back(), sq5::kMsgSewingSpeedOnFeed);
  EXPECT_EQ(doc.commandList.GetCount(), 0);
  EXPECT_EQ(Counters(), counters);

  g_CurrentSewingSpeed = 0;
  g_CurrentSettings.commandParameter = 1500;
  finishAt(sewing, 2, 1);
  ASSERT_EQ(doc.commandList.GetCount(), 1);
  EXPECT_EQ(sewing->AttributeAs<CAtrPntSew>()->speed, 0);  // not at point 0
  finishAt(sewing, 2, 1);
  EXPECT_EQ(host.messages.back(), sq5::kMsgSpeedCommandThere);
  EXPECT_EQ(doc.commandList.GetCount(), 1);
  finishAt(sewing, 0, 4);
  ASSERT_EQ(doc.commandList.GetCount(), 2);
  const CMachine* first = sq5::FindCommandAtPoint(kCmdSewingSpeed, sewing, 0);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(sewing->AttributeAs<CAtrPntSew>()->speed, first->parameter1);
}

TEST_F(CommandsFeedsTest, HorizontalZigzagWithoutTheDialogRecordsTheZForm) {
  EXPECT_EQ(sq5::ValuesForNewSewing(kSewHorizontalZigzag, 0).option, 1);
  g_CurrentSettings.hZigzagOption = 0;
  EXPECT_EQ(sq5::ValuesForNewSewing(kSewHorizontalZigzag, 1).option, 0);
}

TEST_F(CommandsFeedsTest, PerforationRefuses181CorrectionPointsAndRepeatsItself) {
  CSewing* e = Line(200, {0, 0}, {5, 0});
  g_SubTool = 107;
  g_CurrentSettings.commandParameter = 14;
  for (int n = 0; n < 181; ++n) Insert(107, e, n);
  const std::string before = sq5::DumpDocument(doc);
  const std::vector<int> counters = Counters();
  EXPECT_EQ(sq5::GeneratePerforationPattern(), -2);
  EXPECT_EQ(sq5::DumpDocument(doc), before);
  EXPECT_EQ(Counters(), counters);

  // Two runs that do not touch: a lead-in feed for the first, and for the
  // second a feed from the first's end to its start, whose last point (a
  // correction point on the run's start) carries the command too; the
  // second generation gives the same.
  while (!doc.sewingList.IsEmpty()) sq5::MoveElementEndPoint(doc.sewingList.GetHead(), 9, 0, 0);
  CSewing* a = Line(5, {0, 0}, {10, 0});
  CSewing* b = Line(5, {500, 0}, {10, 0});
  g_CurrentSettings.commandParameter = 14;
  Insert(107, a, 2);
  Insert(107, b, 0);
  g_SubTool = 124;
  ASSERT_EQ(sq5::GeneratePerforationPattern(), 0);
  const std::string once = sq5::DumpDocument(doc);
  int feeds = 0;
  for (CSewing* s : doc.sewingList) feeds += s->kind == kSewFeed ? 1 : 0;
  EXPECT_EQ(feeds, 2);
  CSewing* across = sq5::NextElement(a, 0, 0);
  ASSERT_NE(across, nullptr);
  EXPECT_EQ(across->kind, kSewFeed);
  EXPECT_EQ(across->endPoint, b->startPoint);
  EXPECT_NE(sq5::FindCommandAtPoint(kCmdNeedleBarRotation, across, across->needleCount - 1),
            nullptr);
  ASSERT_EQ(sq5::GeneratePerforationPattern(), 0);
  EXPECT_EQ(sq5::DumpDocument(doc), once);
}

// A second origin on a free point when the pattern starts with a sewing
// element: a lead-in feed through the point is made first and carries it;
// the pattern-level chain goes, with notice 35.
TEST_F(CommandsFeedsTest, ASecondOriginOnAFreePointGetsALeadInFeed) {
  CSewing* first = Line(3, {500, 500}, {10, 0});
  Insert(112, nullptr, 0, 0);  // a pattern-level mark
  ASSERT_NE(g_DocCommandHead, nullptr);
  g_ToolState = 140;
  g_SubTool = 101;
  CMachine* origin = sq5::InsertSecondOriginPoint(nullptr, 0, 100, 200);
  ASSERT_NE(origin, nullptr);
  EXPECT_EQ(origin->kind, kCmdSecondOrigin);
  const CSewing* feed = doc.sewingList.GetHead();
  EXPECT_EQ(feed->kind, kSewFeed);
  EXPECT_EQ(Absolute(*feed), (std::vector<IntPoint>{{0, 0}, {100, 200}, {500, 500}}));
  EXPECT_EQ(origin->owner, feed);
  EXPECT_EQ(origin->needleIndex, 1);
  EXPECT_EQ(first->steps[0], (IntPoint{0, 0}));
  EXPECT_EQ(g_DocCommandHead, nullptr);
  EXPECT_EQ(doc.commandList.GetCount(), 1);
  EXPECT_EQ(host.confirmations, std::vector<int>{sq5::kConfirmCommandsBeforeDeleted});

  // Any insertion before it on the lead-in feed is refused with message 73.
  MakeCurrent(doc.sewingList.GetHead(), 0);
  g_CommandInsertPosition = 4;
  EXPECT_EQ(sq5::CheckSecondOriginOrder(), 1);
  EXPECT_EQ(host.messages.back(), sq5::kMsgBeforeSecondOrigin);
}

// Moving a chain onto a feed point: after Yes, the sewing speed that cannot
// stand there stays at the source and the rest moves.
TEST_F(CommandsFeedsTest, MovingAChainLeavesTheRefusedCommandAtTheSource) {
  CSewing* sewing = Line(5, {0, 0}, {10, 0});
  CSewing* feed = Line(3, {40, 0}, {100, 0}, kSewFeed);
  g_CurrentSettings.commandParameter = 1200;
  Insert(122, sewing, 1);
  Insert(103, sewing, 1);
  g_ToolState = 140;
  g_SubTool = 131;
  sq5::Tool& tool = sq5::MoveCopyCommandsTool();
  MakeCurrent(sewing, 1);
  g_ToolCommandChain = sq5::GetPointCommandList(sewing, 1);
  g_ToolPickPending = 1;
  tool.Finish(sq5::ToolEvent{});
  EXPECT_EQ(g_ToolPickCount, 1);
  MakeCurrent(feed, 1);
  g_ToolPickPending = 1;
  host.answers = {sq5::kIdYes};
  tool.Finish(sq5::ToolEvent{});
  EXPECT_EQ(host.confirmations, std::vector<int>{sq5::kConfirmMovePastSewingSpeed});
  const CMachine* moved = sq5::GetPointCommandList(feed, 1);
  ASSERT_NE(moved, nullptr);
  EXPECT_EQ(moved->kind, kCmdThreadTrim);
  const CMachine* left = sq5::GetPointCommandList(sewing, 1);
  ASSERT_NE(left, nullptr);
  EXPECT_EQ(left->kind, kCmdSewingSpeed);
  EXPECT_EQ(left->next, nullptr);
  EXPECT_EQ(doc.commandList.GetCount(), 2);
  EXPECT_EQ(g_ToolPickCount, 0);
}

TEST_F(CommandsFeedsTest, ThePresserHeightPairGivesTheFirstValueToTheFirstPoint) {
  CSewing* e = Line(6, {0, 0}, {10, 0});
  g_ToolState = 140;
  g_SubTool = 105;
  sq5::Tool& tool = sq5::PresserHeightCommandTool();
  MakeCurrent(e, 1);
  g_ToolPickPending = 1;
  g_CurrentSettings.commandParameter = 30;
  host.dialogResults = {1};
  tool.Finish(sq5::ToolEvent{});
  EXPECT_EQ(sq5::g_PresserHeightFirstValue, 30);
  MakeCurrent(e, 1);
  g_ToolPickPending = 1;
  tool.Finish(sq5::ToolEvent{});
  EXPECT_EQ(host.messages.back(), sq5::kMsgSamePoint);  // the same point twice
  MakeCurrent(e, 4);
  g_ToolPickPending = 1;
  g_CurrentSettings.commandParameter = 60;
  host.dialogResults = {1};
  tool.Finish(sq5::ToolEvent{});
  ASSERT_NE(sq5::FindCommandAtPoint(kCmdPresserHeight, e, 1), nullptr);
  EXPECT_EQ(sq5::FindCommandAtPoint(kCmdPresserHeight, e, 1)->parameter1, 30);
  ASSERT_NE(sq5::FindCommandAtPoint(kCmdPresserHeight, e, 4), nullptr);
  EXPECT_EQ(sq5::FindCommandAtPoint(kCmdPresserHeight, e, 4)->parameter1, 60);
}

// Marks placed wholesale: a command on the second half of a double end
// back-tack stands at the owner's point counted forward from (its needle
// count - the back-tack's), 40 view units towards the edit area's centre.
TEST_F(CommandsFeedsTest, MarksOfABackTackCommandStandOnTheOwnersPoints) {
  CSewing* owner = Line(10, {100, 0}, {10, 0});
  MakeCurrent(owner, 0);
  g_CurrentBackTackCount = 3;
  g_CurrentBackTackPosition = 1;
  g_CurrentBackTackDouble = 1;
  CSewing* backTack = sq5::NewBackTackSewing(owner, nullptr);
  ASSERT_NE(backTack, nullptr);
  ASSERT_EQ(backTack->needleCount, 7);
  CMachine* c = Insert(112, backTack, 5);
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(sq5::CommandNeedleDisplayPoint(c), owner->displayPoints[8]);
  EXPECT_EQ(sq5::CommandNeedleDisplayPoint(Insert(113, backTack, 1)), owner->displayPoints[8]);
  CMachine* head = sq5::GetPointCommandList(backTack, 5);
  sq5::PlaceCommandMarks(head);
  EXPECT_EQ(head->anchorPoint, (IntPoint{-40, 0}));
  EXPECT_EQ(head->markPoint, (IntPoint{owner->displayPoints[8].x - 40, 0}));
}

TEST_F(CommandsFeedsTest, TheScaleReferencePointIsNotSetOnTheOrigin) {
  g_ToolState = 140;
  g_SubTool = 100;
  sq5::Tool& tool = sq5::ScaleReferencePointTool();
  sq5::ToolEvent click;
  tool.Click(click);  // the origin
  EXPECT_EQ(host.messages.back(), sq5::kMsgInputPointInvalid);
  EXPECT_EQ(g_ToolPickPending, 0);
  click.x = 300;
  click.y = -200;
  tool.Click(click);
  tool.Finish(sq5::ToolEvent{});
  EXPECT_EQ(g_PatternOrigin, (IntPoint{300, -200}));
  EXPECT_EQ(g_PatternModified, 1);
}

// Esc in a command-insertion tool keeps the input and runs its position
// dialog again; in the correction-point mode Esc without a pick ends the
// mode and releases the tool.
TEST_F(CommandsFeedsTest, EscRestartsTheCommandInsertionTool) {
  Line(5, {0, 0}, {10, 0});
  sq5::RegisterEditingTools();
  sq5::RegisterCoreCommands();
  host.dialogResults = {1, 1};
  sq5::RouteViewCommand(sq5::cmd::kThreadTrim);
  ASSERT_EQ(g_ToolState, 140);
  ASSERT_EQ(g_PointerActive, 1);
  const int subTool = g_SubTool;
  g_ToolPickPending = 1;
  CancelFunction(0);
  EXPECT_EQ(host.dialogs.size(), 2u);
  EXPECT_EQ(g_PointerActive, 1);
  EXPECT_EQ(g_ToolState, 140);
  EXPECT_EQ(g_SubTool, subTool);
  EXPECT_EQ(g_ToolPickPending, 0);

  sq5::RouteViewCommand(sq5::cmd::kCancelFunction);
  ASSERT_EQ(g_PointerActive, 0);
  sq5::RouteViewCommand(sq5::cmd::kPerfCorrectionPoints);
  ASSERT_EQ(g_CorrectionPointMode, 1);
  ASSERT_EQ(g_ToolState, 140);
  CancelFunction(0);
  EXPECT_EQ(g_CorrectionPointMode, 0);
  EXPECT_EQ(g_CorrectionPointExit, 0);
  EXPECT_EQ(g_PointerActive, 0);
  EXPECT_EQ(g_ToolState, 0);
  sq5::ResetToolTable();
}

// Command 1299 with "all elements": the amount dialog follows the position
// dialog at once, and OK sets the easing on every sewing element (feeds
// left out) in one undo step; Cancel releases the tool and changes nothing.
TEST_F(CommandsFeedsTest, EasingOnAllElementsFromItsCommand) {
  CSewing* a = Line(3, {0, 0}, {10, 0});
  CSewing* feed = Line(2, {20, 0}, {20, 20}, kSewFeed);
  CSewing* b = Line(4, {60, 20}, {10, 0});
  g_CommandParameter = 0;
  Insert(119, b, 0, 4);  // b already carries an easing command
  ASSERT_NE(sq5::FindCommandAtPoint(kCmdEasing, b, 0), nullptr);
  sq5::RegisterEditingTools();
  sq5::RegisterCoreCommands();
  sq5::InstallEditCommands();
  sq5::g_CommandDialogEachTime = 1;
  for (const bool confirmed : {false, true}) {
    SCOPED_TRACE(confirmed);
    host.dialogs.clear();
    // The position dialog with "all elements", the amount dialog with 1.2 mm,
    // then (after the change) the position dialog again, cancelled.
    host.dialogResults = {1, confirmed ? 1 : 2, 2};
    host.onDialog = [](int d) {
      if (d == 215) g_CommandParameter = 12;
      else g_EasingOption = 0;
    };
    const int steps = Counters()[sq5::kUndoSteps];
    sq5::RouteViewCommand(sq5::cmd::kEasingAmount);
    EXPECT_EQ(host.dialogs.size() >= 2 ? host.dialogs[1] : 0, 215);
    EXPECT_EQ(g_PointerActive, 0);
    EXPECT_EQ(Counters()[sq5::kUndoSteps], steps + (confirmed ? 1 : 0));
    for (CSewing* e : {a, b}) {
      CMachine* easing = sq5::FindCommandAtPoint(kCmdEasing, e, 0);
      if (!confirmed && e == a) {
        EXPECT_EQ(easing, nullptr);
        continue;
      }
      ASSERT_NE(easing, nullptr);
      EXPECT_EQ(easing->parameter1, confirmed ? 12 : 0);
    }
    EXPECT_EQ(sq5::FindCommandAtPoint(kCmdEasing, feed, 0), nullptr);
  }
  int easingCommands = 0;
  for (CMachine* c : doc.commandList) easingCommands += c->kind == kCmdEasing ? 1 : 0;
  EXPECT_EQ(easingCommands, 2);  // b's was updated, not doubled
  host.onDialog = nullptr;
  sq5::UninstallEditCommands();
  sq5::ResetToolTable();
}

// A chain picked in layer 1 and moved, after a switch to layer 2, onto a
// needle point there leaves layer 1 (an undo step of layer 1, whose pattern
// then counts as changed); the layer switch keeps the source picked.
TEST_F(CommandsFeedsTest, MovingAChainAcrossTheLayersDeletesItInTheOtherLayer) {
  CSewing* source = Line(5, {0, 0}, {10, 0});
  Insert(103, source, 2);
  ASSERT_EQ(doc.commandList.GetCount(), 1);
  g_Layer2Doc = sq5::CreateLayer2Document();
  ASSERT_EQ(ToggleActiveLayer(0), 0);  // layer 2 in use, empty
  CSewing* target = AppendSewing(*g_Layer2Doc, {{0, 100}, {10, 100}, {20, 100}});
  ASSERT_EQ(ToggleActiveLayer(0), 0);
  ASSERT_EQ(g_EditDoc, &doc);
  g_ShowConfirmWindow = 0;
  sq5::RegisterEditingTools();
  g_ToolState = 140;
  g_SubTool = 131;
  sq5::Tool& tool = sq5::MoveCopyCommandsTool();
  ASSERT_EQ(&sq5::CurrentTool(), &tool);
  MakeCurrent(source, 2);
  g_ToolCommandChain = sq5::GetPointCommandList(source, 2);
  g_ToolPickPending = 1;
  SetPointerActive(1);
  tool.Finish(sq5::ToolEvent{});
  ASSERT_EQ(g_ToolPickCount, 1);
  const int layer1Steps = g_UndoState[0][sq5::kUndoSteps];

  ASSERT_EQ(ToggleActiveLayer(0), 0);
  ASSERT_EQ(g_EditDoc, static_cast<CVRD42KDoc*>(g_Layer2Doc));
  EXPECT_EQ(g_ToolPickCount, 1);
  ASSERT_NE(g_ToolCommandChain, nullptr);
  g_CurElementKind = 2;
  g_CurSewingPos = g_Layer2Doc->sewingList.Find(target);
  g_CurNeedleIndex = 1;
  g_ToolPickPending = 1;
  tool.Finish(sq5::ToolEvent{});

  const CMachine* moved = sq5::GetPointCommandList(target, 1);
  ASSERT_NE(moved, nullptr);
  EXPECT_EQ(moved->kind, kCmdThreadTrim);
  EXPECT_EQ(g_Layer2Doc->commandList.GetCount(), 1);
  EXPECT_EQ(sq5::GetPointCommandList(source, 2), nullptr);
  EXPECT_EQ(doc.commandList.GetCount(), 0);
  EXPECT_TRUE(source->chainHeads.empty());
  EXPECT_EQ(g_ActiveLayer, 2);
  EXPECT_EQ(g_EditDoc, static_cast<CVRD42KDoc*>(g_Layer2Doc));
  EXPECT_EQ(g_UndoState[0][sq5::kUndoSteps], layer1Steps + 1);
  EXPECT_EQ(sq5::StoredPatternModified(0), 1);
  EXPECT_EQ(g_ToolPickCount, 0);
  ASSERT_EQ(ToggleActiveLayer(0), 0);
  g_Layer2Doc = nullptr;
  sq5::ResetToolTable();
}

}  // namespace
