// The needle-point tools on a small pattern: a 10-point element followed
// by a 3-point element, driven through the tool objects as the view's
// dispatchers drive them (zoom 1, so view units are data units).
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "app/current_setting_block.h"
#include "app/document.h"
#include "app/document_dump.h"
#include "app/message_ids.h"
#include "app/pattern_memento.h"
#include "editing/command_copies.h"
#include "editing/editing_state.h"
#include "editing/editing_tools.h"
#include "editing/element_shape_split.h"
#include "editing/element_split.h"
#include "editing/join_neighbours.h"
#include "editing/machine_commands.h"
#include "editing/needle_point_tools.h"
#include "editing/needle_trace_tool.h"
#include "editing/picks.h"
#include "editing/point_group_move.h"
#include "editing/point_pair_tools.h"
#include "editing/speed_commands.h"
#include "app/undo.h"
#include "editing/sewing_creation.h"
#include "editing/sewing_input_tools.h"
#include "editing/shapes.h"
#include "tests/editing/editing_fixture.h"
#include "view/bar_commands.h"
#include "view/command_router.h"
#include "view/input_status.h"
#include "view/tool_host.h"
#include "view/paint_state.h"
#include "view/tool.h"
#include "view/tool_table.h"
#include "view/view_globals.h"

namespace {

using Points = std::vector<IntPoint>;

class NeedlePointTest : public sq5_test::EditingFixture {
 protected:
  void SetUp() override {
    EditingFixture::SetUp();
    sq5::RegisterEditingTools();
    model.samePointAllowed = 0;
    g_EditMarginMinX = g_EditMarginMaxX = g_EditMarginMinY = g_EditMarginMaxY = 0;
    g_EditDeleteAbsolute = g_EditAddAbsolute = g_EditMoveAbsolute = 1;
    g_JunctionNonLinked = 1;
    g_AddNeedlePointAfter = 1;
    Build();
  }
  // Ten points zig-zagging to the right 3 mm apart, then three points
  // upwards from 3 mm further on.
  void Build() {
    doc.DeleteContents();
    g_CurSewingPos = nullptr;
    g_CurElementKind = 0;
    g_TotalStitchCount = 0;
    g_NeedlePointSelection.clear();
    Points first;
    for (int i = 0; i < 10; ++i) first.push_back(P(i));
    a = Element(first);
    b = Element({{300, 0}, {300, 30}, {300, 60}});
  }
  static IntPoint P(int i) { return {i * 30, (i % 2) * 20}; }
  // After a hand-made change of a's steps: its points and b's first step.
  void RefreshAll() {
    sq5::RefreshSewingGeometry(*a);
    sq5::RefreshSewingGeometry(*b);
    b->steps[0] = {b->startPoint.x - a->endPoint.x, b->startPoint.y - a->endPoint.y};
  }
  void TearDown() override {
    sq5::ResetToolTable();
    g_EditDeleteAbsolute = g_EditAddAbsolute = g_EditMoveAbsolute = 0;
    g_JunctionNonLinked = 0;
    EditingFixture::TearDown();
  }

  CSewing* Element(const Points& points, int kind = kSewPoint) {
    sq5::ToolInput in = sq5::SharedToolInput();
    for (size_t i = 0; i < points.size(); ++i) {
      sq5::g_InputPoints[i + 1] = points[i];
      sq5::SetInputPointScreen(in, static_cast<int>(i) + 1, points[i]);
    }
    g_InputPointCount = static_cast<int>(points.size());
    CSewing* before = doc.sewingList.IsEmpty() ? nullptr : doc.sewingList.GetTail();
    const IntPoint previousEnd = before != nullptr ? before->endPoint : IntPoint{};
    CSewing* e = sq5::NewSewingFromInputPoints(sq5::SharedToolInput(), kind == kSewFeed ? 1 : 0,
                                               previousEnd, 0);
    g_InputPointCount = 0;
    e->kind = static_cast<uint8_t>(kind);
    doc.sewingList.AddTail(e);
    if (kind != kSewFeed) g_TotalStitchCount += e->needleCount;
    return e;
  }
  static Points Absolute(const CSewing* e) { return sq5::SewingAbsolutePoints(*e); }
  static Points Shifted(Points p, IntPoint d) {
    for (IntPoint& q : p) q = {q.x + d.x, q.y + d.y};
    return p;
  }
  void Tool(int subTool) {
    g_ToolState = 120;
    g_SubTool = subTool;
    g_ToolStep = 2;
    g_InputPointCount = 0;
  }
  static sq5::Tool& ToolOf(int subTool) {
    return subTool == 40   ? sq5::DeleteNeedlePointTool()
           : subTool == 41 ? sq5::MoveNeedlePointTool()
                           : sq5::AddNeedlePointTool();
  }
  static sq5::ToolEvent At(IntPoint p, int source = 0) {
    sq5::ToolEvent e;
    e.x = e.rawX = e.zx = p.x;
    e.y = e.rawY = e.zy = p.y;
    e.source = source;
    return e;
  }
  // A point clicked as the dispatcher hands it on: the click, then its
  // button-up (view units).
  void Click(sq5::Tool& tool, IntPoint p) {
    g_InputPointX = p.x;
    g_InputPointY = p.y;
    g_InputPointZoomedX = p.x;
    g_InputPointZoomedY = p.y;
    tool.Click(At(p));
    tool.ButtonUp(At(p));
  }
  // The finish as the dispatcher runs it.
  bool Finish(sq5::Tool& tool) {
    g_FinishRefused = 0;
    tool.Finish(sq5::ToolEvent{});
    if (g_FinishRefused != 0) return false;
    g_InputPointCount = 0;
    return true;
  }
  CMachine* Command(CSewing* e, int needle, int kind = kCmdStop) {
    g_SubTool = 0;
    g_CommandInsertPosition = 1;
    g_CurElementKind = 2;
    g_CurSewingPos = doc.sewingList.Find(e);
    CMachine* c = NewMachine();
    c->kind = static_cast<uint8_t>(kind);
    c->parameter1 = 7;
    sq5::LinkCommandAtPoint(c, e, needle);
    doc.commandList.AddTail(c);
    return c;
  }

  CSewing* a = nullptr;
  CSewing* b = nullptr;
};

// Delete, add and move in both modes: the edited element's positions, the
// shift of the following element, the needle total and the command index.
TEST_F(NeedlePointTest, DeleteAddAndMoveKeepOrShiftTheRest) {
  struct Case {
    const char* name;
    int subTool;
    int absolute;
    std::vector<IntPoint> clicks;  // the pick, then the input clicks
    Points expected;               // the edited element afterwards
    IntPoint shift;                // of the following element
    int chainIndex;                // the command hung at point 6, afterwards
  };
  Points original;
  for (int i = 0; i < 10; ++i) original.push_back(P(i));
  const auto without = [&](std::initializer_list<int> gone) {
    Points p;
    for (int i = 0; i < 10; ++i)
      if (std::find(gone.begin(), gone.end(), i) == gone.end()) p.push_back(original[i]);
    return p;
  };
  const auto shiftedFrom = [](Points p, size_t from, IntPoint d) {
    for (size_t i = from; i < p.size(); ++i) p[i] = {p[i].x + d.x, p[i].y + d.y};
    return p;
  };
  Points added = original;
  added.insert(added.begin() + 4, IntPoint{100, 40});
  Points moved = original;
  moved[5] = {160, 30};
  const std::vector<Case> cases = {
      {"absolute delete 3, 4", 40, 1, {P(3), P(4)}, without({3, 4}), {0, 0}, 4},
      {"relative delete 3, 4", 40, 0, {P(3), P(4)}, shiftedFrom(without({3, 4}), 3, {-60, 0}),
       {-60, 0}, 4},
      {"absolute add after 3", 42, 1, {P(3), {100, 40}}, added, {0, 0}, 7},
      {"relative add after 3", 42, 0, {P(3), {100, 40}}, shiftedFrom(added, 5, {10, 20}),
       {10, 20}, 7},
      {"absolute move 5", 41, 1, {P(5), {160, 30}}, moved, {0, 0}, 6},
      {"relative move 5", 41, 0, {P(5), {160, 30}}, shiftedFrom(original, 5, {10, 10}),
       {10, 10}, 6},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Build();
    host.messages.clear();
    Command(a, 6);
    const Points following = Absolute(b);
    const int total = g_TotalStitchCount;
    g_EditDeleteAbsolute = g_EditAddAbsolute = g_EditMoveAbsolute = c.absolute;
    Tool(c.subTool);
    sq5::Tool& tool = ToolOf(c.subTool);
    for (const IntPoint& p : c.clicks) Click(tool, p);
    if (c.subTool != 41) { EXPECT_TRUE(Finish(tool)); }
    ASSERT_EQ(doc.sewingList.GetCount(), 2);
    CSewing* edited = doc.sewingList.GetHead();
    EXPECT_EQ(Absolute(edited), c.expected);
    EXPECT_EQ(Absolute(doc.sewingList.GetTail()), Shifted(following, c.shift));
    EXPECT_EQ(edited->needleCount, static_cast<int>(c.expected.size()));
    EXPECT_EQ(g_TotalStitchCount, total + static_cast<int>(c.expected.size()) - 10);
    ASSERT_EQ(edited->chainNeedleIndexes.size(), 1u);
    EXPECT_EQ(edited->chainNeedleIndexes[0], c.chainIndex);
    EXPECT_EQ(edited->chainHeads[0]->needleIndex, c.chainIndex);
    EXPECT_EQ(edited->editState, 1);
    EXPECT_EQ(g_ToolStep, 2);
    EXPECT_TRUE(host.messages.empty());
  }
}

// Selected points (anchor: the first selected) and a range (its ends in
// either order) move by the offset to the target; only they move. With the
// linked option a moved last point takes the coinciding start of the next
// element along.
TEST_F(NeedlePointTest, SelectionAndRangeMoves) {
  const auto moved = [](std::initializer_list<int> which, IntPoint d) {
    Points p;
    for (int i = 0; i < 10; ++i) {
      const bool in = std::find(which.begin(), which.end(), i) != which.end();
      p.push_back(in ? IntPoint{P(i).x + d.x, P(i).y + d.y} : P(i));
    }
    return p;
  };
  Tool(46);
  sq5::Tool& selection = sq5::MoveSelectedNeedlePointsTool();
  Click(selection, P(4));
  Click(selection, P(6));
  Click(selection, P(3));
  Click(selection, P(4));  // unselects the anchor: 6 takes its place
  Click(selection, P(4));
  EXPECT_EQ(Finish(selection), true);
  EXPECT_EQ(g_ToolStep, 3);
  Click(selection, {P(6).x + 5, P(6).y + 10});
  EXPECT_EQ(Absolute(a), moved({3, 4, 6}, {5, 10}));
  EXPECT_EQ(g_ToolStep, 2);

  Build();
  Tool(47);
  sq5::Tool& range = sq5::MoveNeedlePointRangeTool();
  Click(range, P(6));
  Finish(range);
  Click(range, P(2));
  Finish(range);
  EXPECT_EQ(g_ToolStep, 3);
  Click(range, {P(6).x, P(6).y - 10});
  EXPECT_EQ(Absolute(a), moved({2, 3, 4, 5, 6}, {0, -10}));

  // Linked: b starts where a ends.
  Build();
  b->startPoint = a->endPoint;
  b->steps[0] = {0, 0};
  sq5::RefreshSewingGeometry(*b);
  const Points following = Absolute(b);
  g_JunctionNonLinked = 0;
  Tool(41);
  Click(sq5::MoveNeedlePointTool(), P(9));
  Click(sq5::MoveNeedlePointTool(), {P(9).x + 5, P(9).y + 5});
  EXPECT_EQ(a->endPoint, (IntPoint{P(9).x + 5, P(9).y + 5}));
  EXPECT_EQ(b->startPoint, a->endPoint);
  EXPECT_EQ(Absolute(b)[1], following[1]);
  EXPECT_EQ(b->editState, 1);
}

// A row picked in the keyboard coordinate window names a point of the
// current element: the tools take it whatever lies under the position the
// window passes (here a point of the other element, which a hit test would
// pick).
TEST_F(NeedlePointTest, KeyboardRowPickNamesThePointOfTheCurrentElement) {
  const struct {
    int subTool;
  } cases[] = {{40}, {41}, {42}, {46}, {47}};
  for (const auto& c : cases) {
    Build();
    Tool(c.subTool);
    g_CurElementKind = 2;
    g_CurSewingPos = doc.sewingList.Find(b);
    sq5::Tool& tool = c.subTool == 46   ? sq5::MoveSelectedNeedlePointsTool()
                      : c.subTool == 47 ? sq5::MoveNeedlePointRangeTool()
                                        : ToolOf(c.subTool);
    g_KeyboardPickedIndex = 1;
    tool.ButtonUp(At(P(0), 3));
    g_KeyboardPickedIndex = -1;
    EXPECT_EQ(sq5::CurrentSewing(), b) << c.subTool;
    EXPECT_EQ(g_CurNeedleIndex, 1) << c.subTool;
    EXPECT_EQ(g_ToolPickPending, 1) << c.subTool;
    EXPECT_EQ(g_CurPointStep, (IntPoint{0, 30})) << c.subTool;
    if (c.subTool == 41 || c.subTool == 42) {
      EXPECT_EQ(sq5::g_InputPoints[0], (IntPoint{300, 30})) << c.subTool;
    }
    if (c.subTool == 40 || c.subTool == 46) {
      ASSERT_GT(g_NeedlePointSelection.size(), 1u);
      EXPECT_EQ(g_NeedlePointSelection[1], 1) << c.subTool;
    }
  }
  // The same position without a row pick hits a's first point.
  Build();
  Tool(41);
  sq5::MoveNeedlePointTool().ButtonUp(At(P(0)));
  EXPECT_EQ(sq5::CurrentSewing(), a);
  EXPECT_EQ(g_CurNeedleIndex, 0);
}

// While a point-move tool waits for its target, the relative read-out of
// the input bar counts from the point before the one being moved (as the
// add/move dialog counts relative input); the drag offset goes with the
// move.
TEST_F(NeedlePointTest, MoveToolsReadTheCursorFromThePointBeforeTheMovedOne) {
  const auto readOut = [&](IntPoint cursor) {
    host.fields.clear();
    sq5::ShowRelativeInputXY(cursor.x, cursor.y);
    return std::pair<std::string, std::string>{host.fields[sq5::kBarFieldRelativeX],
                                               host.fields[sq5::kBarFieldRelativeY]};
  };
  // P(4) = (120, 0) comes before P(5) = (150, 20); 0.1 mm per unit.
  const std::pair<std::string, std::string> fromP4{"5.000", "3.000"};
  const IntPoint cursor{170, 30};

  Tool(41);
  Click(sq5::MoveNeedlePointTool(), P(5));
  ASSERT_EQ(g_ToolStep, 3);
  EXPECT_EQ(g_DragOffset, (IntPoint{30, 20}));
  EXPECT_EQ(readOut(cursor), fromP4);
  Click(sq5::MoveNeedlePointTool(), cursor);
  EXPECT_EQ(g_ToolStep, 2);
  EXPECT_EQ(g_DragOffset, (IntPoint{0, 0}));

  Build();
  Tool(46);
  Click(sq5::MoveSelectedNeedlePointsTool(), P(5));
  Click(sq5::MoveSelectedNeedlePointsTool(), P(7));
  ASSERT_TRUE(Finish(sq5::MoveSelectedNeedlePointsTool()));
  EXPECT_EQ(readOut(cursor), fromP4);
  // Cancelled: no offset is left behind.
  CancelFunction(0);
  EXPECT_EQ(g_DragOffset, (IntPoint{0, 0}));

  Build();
  Tool(47);
  Click(sq5::MoveNeedlePointRangeTool(), P(5));
  Finish(sq5::MoveNeedlePointRangeTool());
  Click(sq5::MoveNeedlePointRangeTool(), P(7));
  Finish(sq5::MoveNeedlePointRangeTool());
  ASSERT_EQ(g_ToolStep, 3);
  EXPECT_EQ(readOut(cursor), fromP4);
}

// A target that the keyboard coordinate window submits for a row the user
// did not change drops the move: no change, no undo step, the tool back at
// its pick and the window's rows reset. A changed row, or a click from
// anywhere else, moves the point.
TEST_F(NeedlePointTest, AnUnchangedKeyboardRowDropsTheMove) {
  int edited = 0, resets = 0;
  sq5_test::Scripted().inputAids().keyboardInputAccepted = [](int kind) {
    return kind == sq5::kKeyboardCoordinateWindow ? 1 : 0;
  };
  sq5_test::Scripted().inputAids().keyboardRowEdited = [&] { return edited; };
  sq5_test::Scripted().inputAids().resetKeyboardRows = [&](int) { ++resets; };
  const struct {
    int source, edited;
    bool moved;
  } cases[] = {{3, 0, false}, {3, 1, true}, {0, 0, true}};
  for (const auto& c : cases) {
    Build();
    Tool(41);
    edited = c.edited;
    resets = 0;
    sq5::Tool& tool = sq5::MoveNeedlePointTool();
    tool.ButtonUp(At(P(5)));
    ASSERT_EQ(g_ToolStep, 3);
    sq5::PatternMemento before;
    ASSERT_TRUE(before.Take(doc));
    const int steps = Counters()[sq5::kUndoSteps];
    tool.Click(At({160, 30}, c.source));
    EXPECT_EQ(g_ToolStep, 2) << c.source << c.edited;
    EXPECT_EQ(g_ToolPickPending, 0);
    EXPECT_EQ(before.Matches(doc), !c.moved) << c.source << c.edited;
    EXPECT_EQ(Counters()[sq5::kUndoSteps], steps + (c.moved ? 1 : 0));
    if (!c.moved) { EXPECT_EQ(resets, 1); }
  }
}

// The point-group move's rubber band is view state the overlay paints:
// shown from the press to the cursor while the button is held off the
// selection, gone with the button-up that selects what it enclosed.
TEST_F(NeedlePointTest, PointGroupRubberBandIsShownWhileDragged) {
  std::vector<int> rows;
  sq5_test::Scripted().inputAids().fillKeyboardRowsFromSelection = [&](int i) { rows.push_back(i); };
  Tool(48);
  sq5::Tool& tool = sq5::PointGroupMoveTool();
  tool.Click(At({100, -10}));
  EXPECT_EQ(g_ZoomRectShown, 0);
  sq5::PointGroupDrag({190, 30}, {190, 30});
  EXPECT_EQ(g_ZoomRectShown, 1);
  EXPECT_EQ((std::vector<int>(g_ZoomRect, g_ZoomRect + 4)), (std::vector<int>{100, -10, 190, 30}));
  tool.ButtonUp(At({190, 30}));
  EXPECT_EQ(g_ZoomRectShown, 0);
  // P(4) to P(6) lay inside; the keyboard coordinate window is handed the
  // selection: its rows around the first selected point.
  EXPECT_EQ(sq5::CountSelectedPoints(sq5::g_PointGroupSelection), 3);
  EXPECT_EQ(rows, std::vector<int>{4});
  EXPECT_EQ(g_InputPointCount, 3);
  EXPECT_EQ(g_ToolPickCount, 2);
  EXPECT_EQ(g_CurNeedleIndex, 4);
  EXPECT_EQ(g_NeedlePointSelection[5], 1);
  // A press on the selection drags it: no band.
  tool.Click(At(P(5)));
  sq5::PointGroupDrag({160, 20}, {160, 20});
  EXPECT_EQ(g_ZoomRectShown, 0);
}

// Added points take the code of the segment they fall in, negated; the
// codes of a deleted point's neighbours turn negative.
TEST_F(NeedlePointTest, EditedPointsMarkTheirSegmentCodes) {
  a->kind = kSewNormal;
  a->pointCodes = {0, 1, 1, 0, 0, 2, 2, 2, 2, 0};
  Tool(42);
  Click(sq5::AddNeedlePointTool(), P(4));  // a vertex followed by segment 2
  Click(sq5::AddNeedlePointTool(), {125, 15});
  ASSERT_TRUE(Finish(sq5::AddNeedlePointTool()));
  EXPECT_EQ(a->pointCodes, (std::vector<int32_t>{0, 1, 1, 0, 0, -2, 2, 2, 2, 2, 0}));
  // After point 3 (a vertex after a vertex): back to point 2 (code 1),
  // one point away: -(1 + 1).
  Tool(42);
  Click(sq5::AddNeedlePointTool(), P(3));
  Click(sq5::AddNeedlePointTool(), {95, 35});
  ASSERT_TRUE(Finish(sq5::AddNeedlePointTool()));
  EXPECT_EQ(a->pointCodes, (std::vector<int32_t>{0, 1, 1, 0, -2, 0, -2, 2, 2, 2, 2, 0}));
  // Backspace takes the last selected point back: only point 2 goes.
  Tool(40);
  Click(sq5::DeleteNeedlePointTool(), P(2));
  Click(sq5::DeleteNeedlePointTool(), P(7));
  ASSERT_EQ(g_ToolPickCount, 2);
  --g_ToolPickCount;  // the view's Backspace
  ASSERT_TRUE(Finish(sq5::DeleteNeedlePointTool()));
  EXPECT_EQ(a->pointCodes, (std::vector<int32_t>{0, -1, 0, -2, 0, -2, 2, 2, 2, 2, 0}));
}

// Adding in front of point 0: the element then starts at the last clicked
// point and runs back through the clicked points to the old first point.
TEST_F(NeedlePointTest, AddingBeforeTheFirstPoint) {
  g_AddNeedlePointAfter = 0;
  Tool(42);
  for (IntPoint p : {IntPoint{0, 0}, IntPoint{0, 30}, IntPoint{0, 60}})
    Click(sq5::AddNeedlePointTool(), p);
  ASSERT_TRUE(Finish(sq5::AddNeedlePointTool()));
  const Points points = Absolute(a);
  ASSERT_EQ(points.size(), 12u);
  EXPECT_EQ(points[0], (IntPoint{0, 60}));
  EXPECT_EQ(points[1], (IntPoint{0, 30}));
  EXPECT_EQ(points[2], (IntPoint{0, 0}));
  EXPECT_EQ(points[3], P(1));
}

// Every refusal leaves the pattern and the undo history as they were.
TEST_F(NeedlePointTest, RefusedEditsLeaveThePatternUnchanged) {
  struct Case {
    const char* name;
    std::function<void()> prepare;
    int subTool;
    std::vector<IntPoint> clicks;
    int message;  // 0: a beep only
  };
  const auto relative = [] { g_EditDeleteAbsolute = g_EditMoveAbsolute = g_EditAddAbsolute = 0; };
  const std::vector<Case> cases = {
      {"all points but one", [] {}, 40,
       {P(0), P(1), P(2), P(3), P(4), P(5), P(6), P(7), P(8)}, 0},
      {"a feed's first point, absolute",
       [this] {
         CSewing* feed = Element({{300, 60}, {800, 60}, {800, 500}}, kSewFeed);
         g_CurElementKind = 2;
         g_CurSewingPos = doc.sewingList.Find(feed);
         g_NeedlePointSelection = {1, 0, 0};
         g_InputPointCount = 1;
         g_ToolPickPending = 1;
       },
       40, {}, 79},
      {"a step too long after an absolute delete", [] { g_MaxSewPitch = 5000; }, 40, {P(4)}, 6},
      {"relative delete of a point 0 without a step", relative, 40, {P(0)}, 91},
      {"relative delete past the edit range",
       [this, relative] {
         relative();
         b->startPoint = {-1999990, 0};
         RefreshAll();
       },
       40, {P(1)}, 42},
      {"a move step too long", [] {}, 41, {P(5), {150, 2000}}, 6},
      {"a move onto the previous point", [] {}, 41, {P(5), P(4)}, 0},
      {"a relative move past the edit range",
       [this, relative] {
         relative();
         b->startPoint = {1000, 1999900};
         RefreshAll();
       },
       41, {P(8), {240, 100}}, 42},
      {"an absolute add onto the next point", [] {}, 42, {P(3), P(4)}, 0},
      {"a relative add past the edit range",
       [this, relative] {
         relative();
         b->startPoint = {1000, 1999900};
         RefreshAll();
       },
       42, {P(3), {90, 120}}, 42},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Build();
    Tool(c.subTool);
    c.prepare();
    sq5::PatternMemento before;
    ASSERT_TRUE(before.Take(doc));
    const std::vector<int> counters = Counters();
    host.messages.clear();
    host.beeps = 0;
    sq5::Tool& tool = ToolOf(c.subTool);
    for (const IntPoint& p : c.clicks) Click(tool, p);
    if (c.subTool != 41) { EXPECT_FALSE(Finish(tool)); }
    EXPECT_TRUE(before.Matches(doc));
    EXPECT_EQ(Counters(), counters);
    if (c.message != 0) {
      ASSERT_FALSE(host.messages.empty());
      EXPECT_EQ(host.messages.back(), c.message);
    } else {
      EXPECT_GT(host.beeps, 0);
    }
    tool.Cancel();
    sq5::ClearToolPicks(tool.Input());
    g_EditDeleteAbsolute = g_EditAddAbsolute = g_EditMoveAbsolute = 1;
    g_MaxSewPitch = 12700;
  }
}

// Splitting a 10-point element at point 4: two point-sewing elements of 5
// and 6 points on the same positions; the chain at the split point stays
// with the first part, a later one moves to the second.
TEST_F(NeedlePointTest, SplitElementAndFeed) {
  const Points points = Absolute(a);
  Command(a, 4);
  Command(a, 7);
  const int total = g_TotalStitchCount;
  CSewing* first = nullptr;
  CSewing* second = nullptr;
  ASSERT_EQ(sq5::SplitSewingAt(a, 4, &first, &second), 0);
  ASSERT_EQ(doc.sewingList.GetCount(), 3);
  EXPECT_EQ(doc.sewingList.GetHead(), first);
  EXPECT_EQ(first->kind, kSewPoint);
  EXPECT_EQ(Absolute(first), Points(points.begin(), points.begin() + 5));
  EXPECT_EQ(Absolute(second), Points(points.begin() + 4, points.end()));
  EXPECT_EQ(second->steps[0], (IntPoint{0, 0}));
  EXPECT_EQ(g_TotalStitchCount, total + 1);
  EXPECT_EQ(first->chainNeedleIndexes, std::vector<int32_t>{4});
  EXPECT_EQ(second->chainNeedleIndexes, std::vector<int32_t>{3});
  EXPECT_EQ(second->chainHeads[0]->owner, second);
  EXPECT_EQ(doc.commandList.GetCount(), 2);

  // Not at an end point.
  CSewing* x = nullptr;
  CSewing* y = nullptr;
  EXPECT_EQ(sq5::SplitSewingAt(first, 0, &x, &y), 1);
  EXPECT_EQ(sq5::SplitSewingAt(first, 4, &x, &y), 1);

  // A feed of three points at point 1: two feeds; a feed-speed command at
  // the split point moves to the second feed's first point.
  CSewing* feed = Element({{300, 60}, {800, 60}, {800, 500}}, kSewFeed);
  Command(feed, 1, kCmdFeedSpeed);
  const int before = g_TotalStitchCount;
  ASSERT_EQ(sq5::SplitFeedAt(feed, 1, &x, &y), 0);
  EXPECT_EQ(x->kind, kSewFeed);
  EXPECT_EQ(x->needleCount, 2);
  EXPECT_EQ(y->needleCount, 2);
  EXPECT_EQ(g_TotalStitchCount, before);
  EXPECT_EQ(sq5::FindCommandAtPoint(kCmdFeedSpeed, x, 1), nullptr);
  ASSERT_NE(sq5::FindCommandAtPoint(kCmdFeedSpeed, y, 0), nullptr);
  EXPECT_EQ(sq5::FindCommandAtPoint(kCmdFeedSpeed, y, 0)->parameter1, 7);
}

// After a model change: sewing-speed commands at points 5 and 8 of one
// element split it into three, each command at the first point of a part.
TEST_F(NeedlePointTest, SplitAtInnerSpeedCommands) {
  Command(a, 5, kCmdSewingSpeed);
  Command(a, 8, kCmdSewingSpeed);
  int sewing = 0, feed = 0;
  EXPECT_EQ(sq5::CountSpeedCommands(&sewing, &feed), 2);
  EXPECT_EQ(sewing, 2);
  ASSERT_EQ(sq5::SplitElementsAtSpeedCommands(), 0);
  ASSERT_EQ(doc.sewingList.GetCount(), 4);
  std::vector<int> counts;
  for (CSewing* e : doc.sewingList) counts.push_back(e->needleCount);
  EXPECT_EQ(counts, (std::vector<int>{6, 4, 2, 3}));
  POSITION p = doc.sewingList.GetHeadPosition();
  doc.sewingList.GetNext(p);
  for (int k = 0; k < 2; ++k) {
    CSewing* part = doc.sewingList.GetNext(p);
    EXPECT_EQ(part->chainNeedleIndexes, std::vector<int32_t>{0});
  }
  EXPECT_EQ(sq5::CountSpeedCommands(&sewing, &feed), 1);
}

// The element-split tool through its pick and finish makes one undo step.
TEST_F(NeedlePointTest, SplitToolIsOneUndoStep) {
  Tool(45);
  sq5::Tool& tool = sq5::SplitElementTool();
  const std::vector<int> counters = Counters();
  tool.ButtonUp(At(P(4)));
  ASSERT_EQ(g_ToolPickPending, 1);
  ASSERT_TRUE(Finish(tool));
  EXPECT_EQ(doc.sewingList.GetCount(), 3);
  EXPECT_NE(Counters(), counters);
  EXPECT_EQ(g_ToolPickPending, 0);
}

// A normal element on a polyline picked at the polyline's corner is split
// with its shape: two polylines, two normal elements on the same drops, the
// command carried over; picked between corners it is split plainly.
TEST_F(NeedlePointTest, SplitWithTheShapeAtACorner) {
  doc.DeleteContents();
  g_CurSewingPos = nullptr;
  const IntPoint list[3] = {{0, 0}, {100, 0}, {0, 100}};
  CShape* shape = sq5::NewShapeFromPoints(kShapePolyline, 3, list, 0, nullptr);
  ASSERT_NE(shape, nullptr);
  doc.shapeList.AddTail(shape);
  POSITION at = nullptr;
  int result = -1;
  CSewing* e = sq5::NewSewingAlongShape(*shape, kSewNormal, 0, 0, &at, &result);
  ASSERT_NE(e, nullptr);
  ASSERT_EQ(e->needleCount, 11);
  const Points points = Absolute(e);
  Command(e, 8);
  Tool(45);
  EXPECT_TRUE(sq5::ShapeSplitAllowed(*e, 5));
  EXPECT_FALSE(sq5::ShapeSplitAllowed(*e, 3));
  const std::vector<int> counters = Counters();
  sq5::SplitElementTool().ButtonUp(At(points[5]));
  ASSERT_TRUE(Finish(sq5::SplitElementTool()));
  EXPECT_NE(Counters(), counters);
  ASSERT_EQ(doc.sewingList.GetCount(), 2);
  EXPECT_EQ(doc.shapeList.GetCount(), 2);
  CSewing* s1 = doc.sewingList.GetHead();
  CSewing* s2 = doc.sewingList.GetTail();
  EXPECT_EQ(s1->kind, kSewNormal);
  EXPECT_EQ(s2->kind, kSewNormal);
  EXPECT_NE(s1->sourceShape, s2->sourceShape);
  EXPECT_EQ(Absolute(s1), Points(points.begin(), points.begin() + 6));
  EXPECT_EQ(Absolute(s2), Points(points.begin() + 5, points.end()));
  EXPECT_EQ(s2->chainNeedleIndexes, std::vector<int32_t>{3});
  EXPECT_EQ(doc.commandList.GetCount(), 1);

  // Between the corners of the second polyline: a plain split.
  Tool(45);
  sq5::SplitElementTool().ButtonUp(At(points[7]));
  ASSERT_TRUE(Finish(sq5::SplitElementTool()));
  ASSERT_EQ(doc.sewingList.GetCount(), 3);
  EXPECT_EQ(doc.shapeList.GetCount(), 2);
  EXPECT_EQ(doc.sewingList.GetTail()->kind, kSewPoint);
  EXPECT_EQ(doc.sewingList.GetTail()->chainNeedleIndexes, std::vector<int32_t>{1});
}

// The feed-split tool: a feed picked at an inner point takes the clicked
// point after it and is cut there; an element's end starts a new feed
// through the clicked points (on to the next element's start), cut at its
// second point. Each is one undo step, and the tool waits for its next
// pick afterwards.
TEST_F(NeedlePointTest, TheFeedSplitToolCutsAFeedOrANewFeedThroughItsPoints) {
  sq5::Tool& tool = sq5::SplitFeedTool();
  const auto kinds = [&] {
    std::vector<int> k;
    for (CSewing* e : doc.sewingList) k.push_back(e->kind);
    return k;
  };
  const auto at = [&](int i) { return doc.sewingList.GetAt(doc.sewingList.FindIndex(i)); };
  const auto expectWaiting = [&] {
    EXPECT_EQ(g_ToolStep, sq5::kStepPickPoint);
    EXPECT_EQ(g_InputPointCount, 0);
    EXPECT_EQ(g_ToolPickPending, 0);
    EXPECT_EQ(sq5::g_FeedInsertElement, nullptr);
  };
  {
    SCOPED_TRACE("into a feed");
    doc.DeleteContents();
    g_CurSewingPos = nullptr;
    Points first;
    for (int i = 0; i < 10; ++i) first.push_back(P(i));
    a = Element(first);
    Element({P(9), {150, 80}, {300, 100}}, kSewFeed);
    b = Element({{300, 100}, {300, 130}});
    Tool(sq5::kSubSplitFeed);
    tool.Begin(0);
    const std::vector<int> counters = Counters();
    tool.ButtonUp(At({150, 80}));
    EXPECT_EQ(g_ToolStep, sq5::kStepEnterPoint);
    EXPECT_EQ(g_ToolPickPending, 1);
    EXPECT_EQ(sq5::g_InputPoints[0], (IntPoint{150, 80}));
    Click(tool, {200, 90});
    EXPECT_EQ(g_InputPointCount, 1);
    ASSERT_TRUE(Finish(tool));
    EXPECT_EQ(kinds(), (std::vector<int>{kSewPoint, kSewFeed, kSewFeed, kSewPoint}));
    EXPECT_EQ(Absolute(at(1)), (Points{P(9), {150, 80}, {200, 90}}));
    EXPECT_EQ(Absolute(at(2)), (Points{{200, 90}, {300, 100}}));
    EXPECT_NE(Counters(), counters);
    expectWaiting();
  }
  {
    SCOPED_TRACE("from an element's end");
    Build();
    Tool(sq5::kSubSplitFeed);
    tool.Begin(0);
    // An inner point of a sewn element starts nothing.
    tool.ButtonUp(At(P(4)));
    EXPECT_EQ(g_ToolStep, sq5::kStepPickPoint);
    EXPECT_EQ(g_InputPointCount, 0);
    const std::vector<int> counters = Counters();
    tool.ButtonUp(At(P(9)));
    EXPECT_EQ(g_ToolStep, sq5::kStepEnterPoint);
    EXPECT_EQ(g_InputPointCount, 1);
    EXPECT_EQ(sq5::g_InputPoints[1], P(9));
    EXPECT_EQ(sq5::g_FeedInsertElement, a);
    Click(tool, {285, 40});
    Click(tool, {290, 60});
    EXPECT_EQ(g_InputPointCount, 3);
    ASSERT_TRUE(Finish(tool));
    EXPECT_EQ(kinds(), (std::vector<int>{kSewPoint, kSewFeed, kSewFeed, kSewPoint}));
    EXPECT_EQ(Absolute(at(1)), (Points{P(9), {285, 40}}));
    EXPECT_EQ(Absolute(at(2)), (Points{{285, 40}, {290, 60}, {300, 0}}));
    EXPECT_NE(Counters(), counters);
    expectWaiting();
  }
}

// The point-group move: a clicked point moved with the arrow keys, three
// presses and one release make one edit; the next element's first step
// follows a moved end point; a feed shrunk to nothing goes and the
// selection with it; a step beyond 1,000,000 micrometres is refused.
TEST_F(NeedlePointTest, PointGroupMoveByArrowKeysIsOneEdit) {
  Tool(48);
  sq5::Tool& tool = sq5::PointGroupMoveTool();
  const auto pick = [&](IntPoint p) {
    tool.Click(At(p));
    tool.ButtonUp(At(p));
  };
  const auto press = [&](int code, int& key, int times) {
    key = 1;
    for (int i = 0; i < times; ++i) tool.Key(sq5::ToolEvent{}, code);
    key = 0;
    tool.Key(sq5::ToolEvent{}, code + 10);
  };
  pick(P(9));
  ASSERT_EQ(sq5::CountSelectedPoints(sq5::g_PointGroupSelection), 1);
  const IntPoint bStart = b->startPoint;
  const IntPoint bStep0 = b->steps[0];
  const int steps = Counters()[sq5::kUndoSteps];
  // Left held while Up is released: no move yet.
  g_KeyLeft = 1;
  press(10, g_KeyUp, 3);
  EXPECT_EQ(Counters()[sq5::kUndoSteps], steps);
  g_KeyLeft = 0;
  tool.Key(sq5::ToolEvent{}, 22);
  EXPECT_EQ(Counters()[sq5::kUndoSteps], steps + 1);
  EXPECT_EQ(a->endPoint, (IntPoint{270, 23}));
  EXPECT_EQ(b->startPoint, bStart);
  EXPECT_EQ(b->steps[0], (IntPoint{bStep0.x, bStep0.y - 3}));
  EXPECT_EQ(g_ToolStep, 2);

  // Shift+Right at the element's last point selects the next one's first.
  g_KeyShift = 1;
  tool.Key(sq5::ToolEvent{}, 13);
  g_KeyShift = 0;
  EXPECT_EQ(sq5::g_PointGroupSelection.currentElementIndex, 1);
  EXPECT_EQ(sq5::g_PointGroupSelection.currentPointIndex, 0);

  // A step too long for any machine.
  pick(P(5));
  sq5::PatternMemento before;
  ASSERT_TRUE(before.Take(doc));
  g_ToolStep = 21;
  host.messages.clear();
  EXPECT_EQ(sq5::CheckPointGroupMove({10001, 0}), 1);
  EXPECT_EQ(host.messages, std::vector<int>{sq5::kMsgSewingPitchOutOfRange});
  EXPECT_EQ(sq5::CheckPointGroupMove({9000, 0}), 0);
  EXPECT_TRUE(before.Matches(doc));
  g_ToolStep = 2;

  // A feed whose end is moved onto its start is deleted.
  CSewing* feed = Element({{300, 60}, {800, 60}}, kSewFeed);
  (void)feed;
  pick({800, 60});
  ASSERT_EQ(sq5::CountSelectedPoints(sq5::g_PointGroupSelection), 1);
  tool.Click(At({800, 60}));
  sq5::PointGroupDrag({300, 60}, {300, 60});
  tool.ButtonUp(At({300, 60}));
  EXPECT_EQ(doc.sewingList.GetCount(), 2);
  EXPECT_EQ(sq5::CountSelectedPoints(sq5::g_PointGroupSelection), 0);
  EXPECT_EQ(g_ToolPickPending, 0);
}

// The speed between points 3 and 7 of one element: three elements of 4, 5
// and 3 points; the middle one has the new speed, the last the old one;
// one undo step. A cancelled speed dialog changes nothing.
TEST_F(NeedlePointTest, SpeedBetweenTwoPointsOfOneElement) {
  sq5::SetAttributeSpeed(*a, 5);
  Tool(44);
  sq5::Tool& tool = sq5::PointSpeedTool();
  const auto fix = [&](IntPoint p) {
    tool.ButtonUp(At(p));
    tool.Finish(sq5::ToolEvent{});
  };
  sq5::PatternMemento before;
  ASSERT_TRUE(before.Take(doc));
  const std::vector<int> counters = Counters();
  fix(P(3));
  fix(P(7));  // the dialog is cancelled
  EXPECT_EQ(host.dialogs, std::vector<int>{132});
  EXPECT_TRUE(before.Matches(doc));
  EXPECT_EQ(Counters(), counters);
  EXPECT_EQ(g_ToolPickCount, 0);

  // The same point twice is refused; a feed cannot be picked.
  fix(P(3));
  host.messages.clear();
  fix(P(3));
  EXPECT_EQ(host.messages, std::vector<int>{sq5::kMsgSamePoint});

  host.dialogResults = {1};
  g_CurrentSewingSpeed = 9;
  fix(P(7));
  ASSERT_EQ(doc.sewingList.GetCount(), 4);
  EXPECT_EQ(Counters()[sq5::kUndoSteps], counters[sq5::kUndoSteps] + 1);
  std::vector<int> counts, speeds;
  for (CSewing* e : doc.sewingList) {
    counts.push_back(e->needleCount);
    speeds.push_back(sq5::ElementSpeed(*e));
  }
  EXPECT_EQ(counts, (std::vector<int>{4, 5, 3, 3}));
  EXPECT_EQ(speeds[0], 5);
  EXPECT_EQ(speeds[1], 9);
  EXPECT_EQ(speeds[2], 5);
}

// The speed between a point of each element: the stretch from a's point 6
// to b's point 1 gets the new speed whichever point is fixed first; a's
// last point cannot start it (the stretch would hold no stitch of a), and
// a cancel drops the point fixed so far.
TEST_F(NeedlePointTest, SpeedBetweenPointsOfTwoElementsInEitherOrder) {
  struct Case {
    const char* name;
    IntPoint first, second;
  };
  for (const Case& c : {Case{"list order", P(6), {300, 30}},
                        Case{"reverse order", {300, 30}, P(6)}}) {
    SCOPED_TRACE(c.name);
    Build();
    sq5::SetAttributeSpeed(*a, 5);
    sq5::SetAttributeSpeed(*b, 7);
    Tool(44);
    sq5::Tool& tool = sq5::PointSpeedTool();
    tool.Begin(0);
    const auto fix = [&](IntPoint p) {
      tool.ButtonUp(At(p));
      tool.Finish(sq5::ToolEvent{});
    };
    // A point fixed and cancelled: nothing is kept of it.
    fix(P(2));
    EXPECT_EQ(g_ToolPickCount, 1);
    tool.Cancel();
    EXPECT_EQ(g_ToolPickCount, 0);
    EXPECT_EQ(g_ToolPickPending, 0);

    host.dialogResults = {1};
    g_CurrentSewingSpeed = 9;
    const std::vector<int> counters = Counters();
    fix(c.first);
    fix(c.second);
    EXPECT_EQ(Counters()[sq5::kUndoSteps], counters[sq5::kUndoSteps] + 1);
    std::vector<int> counts, speeds;
    for (CSewing* e : doc.sewingList) {
      counts.push_back(e->needleCount);
      speeds.push_back(sq5::ElementSpeed(*e));
    }
    EXPECT_EQ(counts, (std::vector<int>{7, 4, 2, 2}));
    EXPECT_EQ(speeds, (std::vector<int>{5, 9, 9, 7}));
    EXPECT_EQ(g_ToolPickCount, 0);
    EXPECT_EQ(g_ToolPickPending, 0);
  }

  // The last point of a, then a point of b: refused, a stays fixed alone.
  Build();
  Tool(44);
  sq5::Tool& tool = sq5::PointSpeedTool();
  tool.Begin(0);
  sq5::PatternMemento before;
  ASSERT_TRUE(before.Take(doc));
  tool.ButtonUp(At(P(9)));
  tool.Finish(sq5::ToolEvent{});
  host.messages.clear();
  tool.ButtonUp(At({300, 30}));
  tool.Finish(sq5::ToolEvent{});
  EXPECT_EQ(host.messages, std::vector<int>{sq5::kMsgPointInvalid});
  EXPECT_EQ(g_ToolPickCount, 1);
  EXPECT_EQ(g_ToolPickList[0], a);
  EXPECT_EQ(g_ToolPickIndexes[0], 9);
  EXPECT_TRUE(before.Matches(doc));
}

// The needle-point trace: its start picks point 0 of the first element
// when none is current, a button-up picks the point under the pointer.
TEST_F(NeedlePointTest, TheTracePicksTheFirstPointThenThePointsClicked) {
  g_ToolPickPending = 0;
  g_ShowNeedlePoints = 0;
  sq5::StartNeedlePointTrace();
  EXPECT_EQ(g_ToolPickPending, 1);
  EXPECT_EQ(g_ShowNeedlePoints, 1);
  EXPECT_EQ(sq5::CurrentSewing(), a);
  EXPECT_EQ(g_CurNeedleIndex, 0);
  sq5::Tool& tool = sq5::NeedlePointTraceTool();
  g_ToolPickPending = 0;
  tool.ButtonUp(At({300, 30}));
  EXPECT_EQ(g_ToolPickPending, 1);
  EXPECT_EQ(sq5::CurrentSewing(), b);
  EXPECT_EQ(g_CurNeedleIndex, 1);
  tool.ButtonUp(At({900, 900}));  // nothing there: the pick stays
  EXPECT_EQ(sq5::CurrentSewing(), b);
  EXPECT_EQ(g_CurNeedleIndex, 1);
  tool.ButtonUp(At(P(3)));
  EXPECT_EQ(sq5::CurrentSewing(), a);
  EXPECT_EQ(g_CurNeedleIndex, 3);
}

// The join: a feed of short steps becomes point sewing, a feed with a step
// too long to sew stays a feed there (and says so), a gap in front of an
// element gets a two-point point sewing; a cancel at the feed-speed
// question leaves the pattern as it was.
TEST_F(NeedlePointTest, JoinTurnsFeedsIntoPointSewing) {
  struct Case {
    const char* name;
    Points feed;          // empty: no feed, the last element starts 10 away
    bool speedCommand;    // a feed-speed command at the feed's first point
    std::vector<int> kinds;
    int added;            // needle total growth
    bool kept;            // the message about unconvertible sections
  };
  const std::vector<Case> cases = {
      {"short steps", {{270, 20}, {300, 20}, {330, 20}, {360, 20}}, false,
       {kSewPoint, kSewPoint, kSewPoint}, 4, false},
      {"one long step", {{270, 20}, {300, 20}, {2300, 20}, {2330, 20}}, false,
       {kSewPoint, kSewPoint, kSewFeed, kSewPoint, kSewPoint}, 4, true},
      {"a gap", {}, false, {kSewPoint, kSewPoint, kSewPoint}, 2, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    doc.DeleteContents();
    g_CurSewingPos = nullptr;
    g_TotalStitchCount = 0;
    Points first;
    for (int i = 0; i < 10; ++i) first.push_back(P(i));
    a = Element(first);
    IntPoint end = a->endPoint;
    if (!c.feed.empty()) {
      Element(c.feed, kSewFeed);
      end = c.feed.back();
    } else {
      end = {end.x + 10, end.y};
    }
    CSewing* last = Element({end, {end.x, end.y + 30}});
    last->steps[0] = {end.x - (c.feed.empty() ? a->endPoint.x : end.x), 0};
    const int total = g_TotalStitchCount;
    host.messages.clear();
    Tool(43);
    sq5::Tool& tool = sq5::JoinPointsTool();
    tool.ButtonUp(At(P(2)));
    tool.Finish(sq5::ToolEvent{});
    tool.ButtonUp(At({end.x, end.y + 30}));
    tool.Finish(sq5::ToolEvent{});
    std::vector<int> kinds;
    for (CSewing* e : doc.sewingList) kinds.push_back(e->kind);
    EXPECT_EQ(kinds, c.kinds);
    EXPECT_EQ(g_TotalStitchCount, total + c.added);
    EXPECT_EQ(!host.messages.empty() && host.messages.back() == 53, c.kept);
    // The needle path is unbroken.
    IntPoint previous = a->startPoint;
    for (CSewing* e : doc.sewingList) {
      EXPECT_EQ(e->startPoint, (IntPoint{previous.x + e->steps[0].x, previous.y + e->steps[0].y}));
      previous = e->endPoint;
    }
  }

  // A cancel at the feed-speed question.
  doc.DeleteContents();
  g_CurSewingPos = nullptr;
  a = Element({P(0), P(1), P(2)});
  CSewing* feed = Element({P(2), {90, 20}, {120, 20}}, kSewFeed);
  Element({{120, 20}, {150, 20}});
  Command(feed, 0, kCmdFeedSpeed);
  sq5::PatternMemento before;
  ASSERT_TRUE(before.Take(doc));
  const std::vector<int> counters = Counters();
  host.answers = {sq5::kIdCancel};
  Tool(43);
  sq5::Tool& tool = sq5::JoinPointsTool();
  tool.ButtonUp(At(P(1)));
  tool.Finish(sq5::ToolEvent{});
  tool.ButtonUp(At({150, 20}));
  tool.Finish(sq5::ToolEvent{});
  EXPECT_EQ(host.confirmations.back(), sq5::kConfirmDeleteFeedSpeedCommands);
  EXPECT_TRUE(before.Matches(doc));
  EXPECT_EQ(Counters(), counters);
}

// Command copies onto the parts of a split: the chains follow the split
// index, the sources stay.
TEST_F(NeedlePointTest, CommandCopiesFollowTheSplitIndex) {
  CMachine* head = Command(a, 2);
  CMachine* follower = NewMachine();
  follower->kind = kCmdThreadTrim;
  sq5::LinkCommandAfter(follower, head);
  doc.commandList.AddTail(follower);
  Command(a, 6);
  Command(a, 9);
  CSewing* p1 = Element({P(0), P(1), P(2), P(3), P(4)});
  CSewing* p2 = Element({P(4), P(5), P(6), P(7), P(8), P(9)});
  ASSERT_EQ(sq5::CopyCommandsToParts(a, p1, p2, 4), 0);
  EXPECT_EQ(p1->chainNeedleIndexes, std::vector<int32_t>{2});
  EXPECT_EQ(p2->chainNeedleIndexes, (std::vector<int32_t>{2, 5}));
  EXPECT_EQ(sq5::ChainLength(p1->chainHeads[0]), 2);
  EXPECT_EQ(p1->chainHeads[0]->next->kind, kCmdThreadTrim);
  EXPECT_EQ(doc.commandList.GetCount(), 8);
  EXPECT_EQ(a->chainHeads.size(), 3u);

  CSewing* p3 = Element({{0, 0}, {0, 30}});
  ASSERT_EQ(sq5::CopyEndCommandsToPart(a, p3), 0);
  EXPECT_EQ(p3->chainNeedleIndexes, std::vector<int32_t>{1});
  ASSERT_EQ(sq5::CopyCommandsToPart(b, p3), 0);  // no chains: nothing
  EXPECT_EQ(p3->chainNeedleIndexes.size(), 1u);
}

}  // namespace
