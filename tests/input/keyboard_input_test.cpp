// Keyboard input services: kinds, the table of accepted sources, the
// conversions and checks of typed coordinates, paging arithmetic and the
// direct edits of the input point tables.
#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "app/current_setting_block.h"
#include "app/editor_globals.h"
#include "app/layers.h"
#include "app/pattern_header.h"
#include "editing/editing_state.h"
#include "editing/editing_tools.h"
#include "input/keyboard_input.h"
#include "tests/support/reset_all_state.h"
#include "tests/support/scripted_app_hooks.h"
#include "tests/view/scripted_host.h"
#include "view/tool_ids.h"
#include "view/tool_table.h"
#include "view/tool.h"
#include "view/view_globals.h"

using namespace sq5;

namespace {

// Fixture for the keyboard input tests. The code under test works on globals (tool state,
// sub-tool, step, zoom, the input point tables), so each test starts from a full reset with the
// editing tools registered, and sets those globals itself before it calls a service.
class KeyboardInput : public ::testing::Test {
 protected:
  void SetUp() override {
    sq5_test::ResetAllState();
    // The tools answer which keyboard input they take.
    ResetToolTable();
    // Registration follows the table reset, so the table holds no entries left by an earlier test.
    // The kind and blocking queries depend on these entries.
    RegisterEditingTools();
    // At resolution 100 one unit is 0.1 mm, so a typed 15.0 mm becomes 150 units. The expected
    // values below rest on this and on zoom 1.0, unless a test changes the zoom.
    g_Resolution = 100;
    g_Zoom = 1.0;
  }
  void TearDown() override {
    ResetToolTable();
    sq5_test::ResetAllState();
  }
  // Fills the model table and the screen table in step. Both are 1-based, so points[0] goes to
  // slot 1. The screen entry gets the unscaled model value whatever g_Zoom is, which lets a test
  // tell a shifted screen entry from a recomputed one.
  void SetPoints(const std::vector<IntPoint>& points) {
    g_InputPointCount = static_cast<int>(points.size());
    ToolInput in = SharedToolInput();
    for (size_t i = 0; i < points.size(); ++i) {
      g_InputPoints[i + 1] = points[i];
      SetInputPointScreen(in, static_cast<int>(i + 1), points[i]);
    }
  }
  // Reads the model table back as a 0-based list, slots 1 to g_InputPointCount, so slots beyond
  // the count don't affect comparisons.
  std::vector<IntPoint> Points() const {
    std::vector<IntPoint> out;
    for (int i = 1; i <= g_InputPointCount; ++i) out.push_back(g_InputPoints[i]);
    return out;
  }
  // As a member it is built before SetUp runs and destroyed after TearDown, so it outlives both
  // resets.
  test::ScriptedHost host;
};

// Kind and acceptance are separate answers: 100/10 has kind 2 at step 0 and at step 3, but its
// input is let through at step 3 alone. 120/48 has kind 9 and still takes nothing from either
// source.
TEST_F(KeyboardInput, KindAndAcceptedSourcesFollowTheToolAndItsStep) {
  struct Case {
    int state, sub, step, kind, window, dialog;  // window/dialog: 1 accepted
  } cases[] = {
      {100, 1, 0, 1, 1, 0},   {100, 9, 0, 1, 1, 0},   {100, 7, 0, 0, 0, 0},
      {100, 8, 0, 0, 0, 0},   {100, 10, 0, 2, 0, 0},  {100, 10, 3, 2, 1, 1},
      {100, 12, 3, 3, 1, 1},  {100, 11, 3, 5, 1, 0},  {110, 20, 0, 1, 1, 0},
      {110, 21, 0, 1, 1, 0},  {110, 35, 0, 7, 1, 0},  {120, 40, 3, 5, 1, 0},
      {120, 41, 3, 3, 1, 1},  {120, 42, 1, 2, 0, 0},  {120, 46, 3, 4, 1, 1},
      {120, 48, 3, 9, 0, 0},  {120, 43, 3, 0, 0, 0},  {140, 101, 0, 6, 1, 0},
      {50, 0, 0, 8, 0, 0},    {0, 0, 0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    g_ToolState = c.state;
    g_SubTool = c.sub;
    g_ToolStep = c.step;
    SCOPED_TRACE(testing::Message() << c.state << "/" << c.sub << " step " << c.step);
    EXPECT_EQ(GetKeyboardInputKind(), c.kind);
    // Zero means not blocked, hence the comparison with 0. Source 3 is the coordinate window and
    // source 2 the add-and-move dialog.
    EXPECT_EQ(IsKeyboardInputBlocked(3) == 0, c.window == 1);
    EXPECT_EQ(IsKeyboardInputBlocked(2) == 0, c.dialog == 1);
  }
}

// The keyboard input kind as the view's table gave it by tool state and
// sub-tool: the shape, feed and point-sewing inputs type a point list, the
// repeat input its own; the point tools add, move, move a set of or delete
// points; the point-group move only shows; the second origin takes one
// point; the trace and the command tools that pick a needle point pick.
int TableKeyboardKind(int state, int sub) {
  const auto in = [sub](std::initializer_list<int> subs) {
    for (int s : subs)
      if (s == sub) return true;
    return false;
  };
  if (state == kStateShape) {
    if (in({kSubPolyline, kSubCircle, kSubArc, kSubPolygon, kSubOpenSpline, kSubClosedSpline,
            kSubPointData}))
      return kKindPointList;
    if (sub == kSubAddShapePoint) return kKindAddPoints;
    if (sub == kSubMoveShapePoint) return kKindMovePoint;
    if (sub == kSubDeleteShapePoint) return kKindDeletePoints;
    return kKindNone;
  }
  if (state == kStateSewing) {
    if (in({kSubFeed, kSubPointSewing})) return kKindPointList;
    return sub == kSubRepeatInput ? kKindRepeat : kKindNone;
  }
  if (state == kStateNeedlePoint) {
    if (sub == kSubAddNeedlePoint) return kKindAddPoints;
    if (sub == kSubMoveNeedlePoint) return kKindMovePoint;
    if (in({kSubMoveSelectedPoints, kSubMovePointRange})) return kKindMoveSet;
    if (sub == kSubDeleteNeedlePoint) return kKindDeletePoints;
    return sub == kSubPointGroupMove ? kKindDisplayOnly : kKindNone;
  }
  // This must come before the general machine command rule below, which excludes just two
  // sub-tools and would otherwise answer kKindPickNeedle for the second origin.
  if (state == kStateMachineCommand && sub == kSubSecondOrigin) return kKindOnePoint;
  if (state == kStateNeedlePointTrace) return kKindPickNeedle;
  // Written as an exclusion so that sub-tools without an entry of their own, such as kSubStop or
  // 0, also get the needle pick kind.
  if (state == kStateMachineCommand && !in({kSubScaleReference, kSubDeleteCommand}))
    return kKindPickNeedle;
  return kKindNone;
}

// Every tool of the table, the view's and the editing families', at every
// step: the kind is the table's.
TEST_F(KeyboardInput, EveryToolsKindIsTheTables) {
  // The state and sub-tool pairs to try. An entry for any sub-tool is tried with sub-tool 0, since
  // SetToolState needs a concrete number.
  std::vector<std::pair<int, int>> keys;
  for (const ToolEntry& entry : ToolTable())
    keys.push_back({entry.state, entry.subTool == kAnySubTool ? 0 : entry.subTool});
  // Sub-tools that reach the catch-all command tool, and states without a tool.
  for (int sub : {kSubStop, kSubChangeParameter, 0}) keys.push_back({kStateMachineCommand, sub});
  keys.push_back({kStateIdle, 0});
  keys.push_back({kStateShape, 0});
  for (const auto& [state, sub] : keys) {
    // The expected kind takes no step, so running several steps shows that the kind doesn't change
    // with it. Step 3 is the point step; 9 lies outside the steps used elsewhere in these tests.
    for (int step : {0, 1, 2, 3, 9}) {
      SetToolState(state, sub);
      // Set after SetToolState, so the step under test holds whatever the switch did to it.
      g_ToolStep = step;
      SCOPED_TRACE(testing::Message() << CurrentTool().Name() << " " << state << "/" << sub
                                      << " step " << step);
      EXPECT_EQ(GetKeyboardInputKind(), TableKeyboardKind(state, sub));
    }
  }
}

// Whether the keyboard windows' input is taken (source 3 the coordinate
// window, 2 the add-and-move dialog) as the view's table answered it.
bool TableTakesKeyboardInput(int state, int sub, int step, int source) {
  const auto in = [sub](std::initializer_list<int> subs) {
    for (int s : subs)
      if (s == sub) return true;
    return false;
  };
  const bool step3 = step == 3;  // the point tools' point step
  const bool window = source == 3;
  if (state == kStateShape && in({kSubPolyline, kSubCircle, kSubArc, kSubPolygon, kSubOpenSpline,
                                   kSubClosedSpline, kSubPointData}))
    return window;
  // Returning step3 without looking at the source means both the window and the dialog are taken
  // at the point step. The delete tools add the window condition: at step 3 they take source 3 and
  // refuse source 2.
  if (state == kStateShape && (sub == kSubAddShapePoint || sub == kSubMoveShapePoint)) return step3;
  if (state == kStateShape && sub == kSubDeleteShapePoint) return window && step3;
  if (state == kStateSewing && in({kSubFeed, kSubPointSewing, kSubRepeatInput})) return window;
  if (state == kStateNeedlePoint && sub == kSubDeleteNeedlePoint) return window && step3;
  if (state == kStateNeedlePoint && in({kSubMoveNeedlePoint, kSubAddNeedlePoint,
                                        kSubMoveSelectedPoints, kSubMovePointRange}))
    return step3;
  if (state == kStateMachineCommand && sub == kSubSecondOrigin) return window;
  // Anything not named above takes no typed input, including tools that do have a kind, such as
  // the point-group move and the needle picks.
  return false;
}

TEST_F(KeyboardInput, EveryToolTakesTheKeyboardInputOfTheTable) {
  for (const ToolEntry& entry : ToolTable()) {
    const int sub = entry.subTool == kAnySubTool ? 0 : entry.subTool;
    for (int step : {0, 1, 2, 3, 9}) {
      SCOPED_TRACE(testing::Message() << entry.tool->Name() << " " << entry.state << "/" << sub
                                      << " step " << step);
      SetToolState(entry.state, sub);
      g_ToolStep = step;
      for (int source : {2, 3})
        EXPECT_EQ(IsKeyboardInputBlocked(source) == 0,
                  TableTakesKeyboardInput(entry.state, sub, step, source))
            << source;
    }
  }
}

TEST_F(KeyboardInput, MillimetresRoundHalfAwayFromZero) {
  EXPECT_EQ(ConvertMmToUnits(0.05), 1);
  EXPECT_EQ(ConvertMmToUnits(-0.05), -1);
  EXPECT_EQ(ConvertMmToUnits(0.15), 2);
  g_Zoom = 2.0;
  // Zoom is applied before rounding: 0.15 mm is 1.5 units, times 2 gives 3. Rounding first would
  // give 2 units and then 4.
  EXPECT_EQ(ConvertMmToScreen(0.15), 3);
}

// The base is in millimetres and is added to the typed number: " 2.5 " on base 10.0 gives 12.5,
// with the blanks ignored. An off-grid entry still reports its exact value, and the rounded one
// separately in gridValue.
TEST_F(KeyboardInput, TypedCoordinatesAreCheckedAndPutOnTheGrid) {
  struct Case {
    const char* text;
    double base;
    CoordCheck check;
    double value;
  } cases[] = {
      {"", 0, CoordCheck::kEmpty, 0},
      {"   ", 0, CoordCheck::kEmpty, 0},
      {"12.3456", 0, CoordCheck::kTooManyDecimals, 0},
      {"1e3", 0, CoordCheck::kNotNumber, 0},
      {"1.2.3", 0, CoordCheck::kNotNumber, 0},
      {"abc", 0, CoordCheck::kNotNumber, 0},
      {" 2.5 ", 10.0, CoordCheck::kValid, 12.5},
      {"-0.05", 0, CoordCheck::kOffGrid, -0.05},
      {"200000.1", 0, CoordCheck::kOutOfRange, 0},
      {"199999.9", 0, CoordCheck::kValid, 199999.9},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const CoordCheckResult r = CheckTypedCoordinate(c.text, c.base);
    EXPECT_EQ(r.check, c.check);
    // The other results carry no value worth comparing; the 0 in their rows is a filler.
    if (c.check == CoordCheck::kValid || c.check == CoordCheck::kOffGrid) {
      EXPECT_DOUBLE_EQ(r.value, c.value);
    }
  }
  // The nearest grid value of -0.05 mm at 0.1 mm per unit is -0.1 mm.
  EXPECT_NEAR(CheckTypedCoordinate("-0.05", 0).gridValue, -0.1, 1e-9);
}

TEST_F(KeyboardInput, AddMoveDialogConversion) {
  int units = 0, message = 0;
  // Empty input fails but leaves the message at 0, so a caller can tell it from a real error.
  EXPECT_FALSE(ConvertTypedValue("", 0, &units, &message));
  EXPECT_EQ(message, 0);
  EXPECT_FALSE(ConvertTypedValue("1.2345", 0, &units, &message));
  EXPECT_EQ(message, 234);
  EXPECT_FALSE(ConvertTypedValue("x", 0, &units, &message));
  EXPECT_EQ(message, 235);
  // An exponent is refused as not a number (235), before its size could count as out of range
  // (233).
  EXPECT_FALSE(ConvertTypedValue("1e30", 0, &units, &message));
  EXPECT_EQ(message, 235);
  EXPECT_FALSE(ConvertTypedValue("200000.1", 0, &units, &message));
  EXPECT_EQ(message, 233);
  // Unlike CheckTypedCoordinate, this conversion accepts an off-grid value and rounds it: 0.05 mm
  // becomes 1 unit.
  ASSERT_TRUE(ConvertTypedValue("0.05", 0, &units, &message));
  EXPECT_EQ(units, 1);
  // Relative to the predecessor of a picked point at 1000 whose step is 100.
  ASSERT_TRUE(ConvertTypedValue("20", 1000 - 100, &units, &message));
  EXPECT_EQ(units, 1100);
}

// The expected values fit a page of 10 rows with the wanted row four below the top, held between 0
// and size - 10. Row 18 of 20 would start at 14 and is held to 10; with 9 rows the start is 0.
TEST_F(KeyboardInput, PagingArithmetic) {
  EXPECT_EQ(PageStartFor(7, 20), 3);
  EXPECT_EQ(PageStartFor(7, 9), 0);
  EXPECT_EQ(PageStartFor(18, 20), 10);
  EXPECT_EQ(PageStartFor(12, 13), 3);
  struct Case {
    int button, first, size, expected;
  } cases[] = {
      {kPageOn1, 0, 10, 0},  {kPageOn10, 5, 18, 8}, {kPageOn1, 7, 18, 8},
      {kPageOn1, 8, 18, 8},  {kPageBack10, 8, 18, 0}, {kPageBack1, 0, 18, 0},
      {kPageLast, 0, 13, 3}, {kPageLast, 0, 4, 0},   {kPageFirst, 6, 18, 0},
  };
  // Steps past either end are clamped: ten on from 5 in 18 rows would be 15 and becomes 8, the
  // last full page.
  for (const Case& c : cases)
    EXPECT_EQ(PageFirstRow(c.button, c.first, c.size), c.expected) << c.button << " " << c.first;
}

// Rows passed to the edit functions are 0-based while the tables are 1-based, so row 2 is slot 3.
// Zoom 2.0 makes a new screen entry differ from its model point.
TEST_F(KeyboardInput, InsertCorrectAndDeleteEditBothTables) {
  g_ToolState = 100;
  g_SubTool = 1;
  g_Zoom = 2.0;
  SetPoints({{0, 0}, {100, 0}, {200, 0}, {300, 0}});
  // Between B and C: 15 mm, 5 mm.
  ASSERT_EQ(InsertInputPoint(2, 15.0, 5.0), PointEdit::kDone);
  EXPECT_EQ(Points(), (std::vector<IntPoint>{{0, 0}, {100, 0}, {150, 50}, {200, 0}, {300, 0}}));
  // The new point's screen entry is scaled, (150, 50) to (300, 100). The old C keeps its unscaled
  // (200, 0) one slot higher, so existing screen entries are moved along, not recalculated.
  EXPECT_TRUE(InputPointScreenOr0(SharedToolInput(), 3) == (IntPoint{300, 100}));
  EXPECT_TRUE(InputPointScreenOr0(SharedToolInput(), 4) == (IntPoint{200, 0}));
  // Equal to a neighbour: refused, nothing changes.
  EXPECT_EQ(InsertInputPoint(1, 10.0, 0.0), PointEdit::kSameAsNeighbour);
  EXPECT_EQ(CorrectInputPoint(0, 10.0, 0.0), PointEdit::kSameAsNeighbour);
  EXPECT_EQ(g_InputPointCount, 5);
  ASSERT_EQ(CorrectInputPoint(0, -1.0, -2.0), PointEdit::kDone);
  EXPECT_TRUE(g_InputPoints[1] == (IntPoint{-10, -20}));
  ASSERT_TRUE(DeleteInputPoint(1));
  EXPECT_EQ(Points(), (std::vector<IntPoint>{{-10, -20}, {150, 50}, {200, 0}, {300, 0}}));
  EXPECT_TRUE(InputPointScreenOr0(SharedToolInput(), 2) == (IntPoint{300, 100}));
  // Four points remain, rows 0 to 3, so row 4 is past the end and is refused.
  EXPECT_FALSE(DeleteInputPoint(4));
}

TEST_F(KeyboardInput, InsertIntoFullTablesIsRefused) {
  g_ToolState = 100;
  g_SubTool = 1;
  std::vector<IntPoint> points;
  for (int i = 0; i < kMaxInputPoints; ++i) points.push_back({i * 10, 0});
  SetPoints(points);
  const IntPoint last = g_InputPoints[kMaxInputPoints];
  // (15, 70) equals none of the points, which all have y = 0, so the refusal can come from the
  // full table alone.
  EXPECT_EQ(InsertInputPoint(3, 1.5, 7.0), PointEdit::kTableFull);
  EXPECT_EQ(g_InputPointCount, kMaxInputPoints);
  EXPECT_TRUE(g_InputPoints[kMaxInputPoints] == last);
  // The slot just past the last point must stay untouched; an insert that shifted before checking
  // the count would write there.
  EXPECT_TRUE(g_InputPoints[kMaxInputPoints + 1] == (IntPoint{0, 0}));
  // One fewer: the insert goes in.
  DeleteInputPoint(0);
  EXPECT_EQ(InsertInputPoint(3, 1.5, 7.0), PointEdit::kDone);
  EXPECT_EQ(g_InputPointCount, kMaxInputPoints);
}

// Layer indexes are 0-based here. The mode is saved when a layer is left and loaded when one is
// entered, so the relative mode of layer 1 doesn't leak into layer 2.
TEST_F(KeyboardInput, EachLayerKeepsItsCoordinateMode) {
  sq5_test::ScriptedLayerViewState view;
  int inner = 0;
  // The view's own hooks are in place before the chaining, which has to keep calling them: two
  // stores and two restores make the 4 checked at the end.
  view.storeViewState = [&inner](int) { ++inner; };
  view.restoreViewState = [&inner](int) { ++inner; };
  ChainKeyboardModeIntoLayerSwitch();
  ChainKeyboardModeIntoLayerSwitch();  // once only
  g_KeyboardCoordMode = 1;
  StoreLayerViewState(0);   // leaving layer 1 in relative mode
  RestoreLayerViewState(1); // layer 2 starts absolute
  EXPECT_EQ(g_KeyboardCoordMode, 0);
  StoreLayerViewState(1);
  RestoreLayerViewState(0);
  EXPECT_EQ(g_KeyboardCoordMode, 1);
  EXPECT_EQ(inner, 4);  // the view's own store and restore still run
}

}  // namespace
