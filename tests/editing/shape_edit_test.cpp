// The shape edits on the core: deleting, adding and moving shape points,
// the spline conversion and clean-up, corner arcs, splitting and the kind
// changes, each on shapes that carry sewing. A refused or failed edit must
// leave the saved pattern byte for byte as it was and write no undo step.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "app/current_setting_block.h"
#include "app/document.h"
#include "app/document_globals.h"
#include "app/document_session.h"
#include "app/file_formats.h"
#include "app/editor_globals.h"
#include "app/message_ids.h"
#include "app/settings.h"
#include "editing/back_tack_tool.h"
#include "editing/compound_curve_tool.h"
#include "editing/corner_arc_tool.h"
#include "editing/editing_tools.h"
#include "editing/editing_state.h"
#include "editing/join_neighbours.h"
#include "editing/sewing_creation.h"
#include "editing/shape_kind_change.h"
#include "editing/shape_point_edits.h"
#include "editing/shape_split.h"
#include "editing/shapes.h"
#include "editing/spline_conversion.h"
#include "app/undo.h"
#include "tests/editing/editing_fixture.h"
#include "view/bar_commands.h"
#include "view/paint_state.h"
#include "view/tool.h"
#include "view/tool_table.h"
#include "view/view_globals.h"

namespace {

using Points = std::vector<IntPoint>;

class ShapeEditTest : public sq5_test::EditingFixture {
 protected:
  void SetUp() override {
    EditingFixture::SetUp();
    g_EditAddAbsolute = g_EditMoveAbsolute = g_EditDeleteAbsolute = 1;
    g_McnResetMode = 0;
    g_SplineCornerAngle = 160;
    // The header as every undo snapshot writes it, so that a snapshot alone
    // changes nothing of the pattern.
    doc.CopySettingsToHeader();
  }

  // A listed shape through the absolute points; parts for compound curves.
  CShape* Shape(int kind, const Points& abs, const std::vector<ShapeSegment>& parts = {}) {
    Points list{abs[0]};
    for (size_t i = 1; i < abs.size(); ++i)
      list.push_back({abs[i].x - abs[i - 1].x, abs[i].y - abs[i - 1].y});
    list.push_back({0, 0});
    CShape* s = sq5::NewShapeFromPoints(kind, static_cast<int>(abs.size()), list.data(),
                                        static_cast<int>(parts.size()),
                                        parts.empty() ? nullptr : parts.data());
    EXPECT_NE(s, nullptr);
    if (s != nullptr) doc.shapeList.AddTail(s);
    return s;
  }
  // Sewing of `kind` along the shape at the end of the sewing list.
  CSewing* Sew(CShape* s, int kind = kSewNormal) {
    g_CurSewingPos = doc.sewingList.IsEmpty() ? nullptr : doc.sewingList.GetTailPosition();
    POSITION at = nullptr;
    int result = 0;
    CSewing* e = sq5::NewSewingAlongShape(*s, kind, 0, 0, &at, &result);
    EXPECT_NE(e, nullptr);
    g_CurSewingPos = at;
    return e;
  }
  void Current(CShape* s) {
    g_CurElementKind = 1;
    g_CurShapePos = doc.shapeList.Find(s);
    g_PickedShape = s;
  }
  void Select(const std::vector<int>& points) {
    g_NeedlePointSelection.assign(64, 0);
    for (int i : points) g_NeedlePointSelection[static_cast<size_t>(i)] = 1;
    g_InputPointCount = static_cast<int>(points.size());
  }
  // The input points: entry 0 the picked point, then the new ones.
  void Input(const Points& points) {
    for (size_t i = 0; i < points.size(); ++i) sq5::g_InputPoints[i] = points[i];
    g_InputPointCount = static_cast<int>(points.size()) - 1;
  }
  static Points Abs(const CShape* s) { return sq5::ShapeAbsolutePoints(*s); }
  // The pattern as a save writes it.
  std::string Saved() {
    const std::string path = dir.path() + "/saved.sqd";
    EXPECT_TRUE(doc.OnSaveDocument(path.c_str()));
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  CShape* ShapeAt(int i) {
    POSITION p = doc.shapeList.FindIndex(i);
    return p != nullptr ? doc.shapeList.GetAt(p) : nullptr;
  }
};

// ---- Deleting shape points --------------------------------------------------

// Every refusal of the delete check, with its message; each leaves the
// saved pattern and the undo history as they were.
TEST_F(ShapeEditTest, PointDeletionRefusals) {
  struct Case {
    const char* what;
    int kind;
    Points points;
    std::vector<ShapeSegment> parts;
    std::vector<int> selected;
    int absolute;
    int message;  // 0: the beep alone
  };
  const Points square{{100, 100}, {1100, 100}, {1100, 1100}, {100, 1100}, {100, 100}};
  const Points arc5{{0, 0}, {300, 300}, {600, 0}, {900, -300}, {1200, 0}};
  const std::vector<Case> cases = {
      {"closed shape: the closing point alone", kShapePolygon, square, {}, {4}, 1, 182},
      {"polyline: one point would be left", kShapePolyline, {{0, 0}, {500, 0}, {900, 300}}, {}, {0, 1}, 1, 0},
      {"arc: two points would be left", kShapeArc, {{0, 0}, {300, 300}, {600, 0}}, {}, {1}, 1, 0},
      {"arc: an even count would be left", kShapeArc, arc5, {}, {1}, 1, 0},
      {"polygon: a two-point figure", kShapePolygon, square, {}, {1, 2}, 1, 0},
      {"compound: an arc part cut to two points", kShapeOpenCompound,
       {{0, 0}, {500, 0}, {800, 300}, {1100, 0}}, {{kSegmentPolyline, 2}, {kSegmentArc, 2}}, {2}, 1, 0},
      {"relative: the first point already at the origin", kShapePolyline,
       {{0, 0}, {500, 0}, {900, 300}}, {}, {0}, 0, 91},
      {"spline: two points left 1 unit apart", kShapeOpenSpline,
       {{0, 0}, {500, 0}, {700, 200}, {501, 1}, {900, 300}}, {}, {2}, 1, 79},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    doc.DeleteContents();
    host.messages.clear();
    host.beeps = 0;
    g_EditDeleteAbsolute = c.absolute;
    CShape* s = Shape(c.kind, c.points, c.parts);
    ASSERT_NE(s, nullptr);
    if (c.kind != kShapeArc) Sew(s);
    Current(s);
    Select(c.selected);
    const std::string before = Saved();
    const std::vector<int> counters = Counters();
    EXPECT_EQ(sq5::CheckShapePointDelete(sq5::DeleteShapePointTool().Input()), 1);
    EXPECT_GT(host.beeps, 0);
    EXPECT_EQ(host.messages, c.message == 0 ? std::vector<int>{} : std::vector<int>{c.message});
    EXPECT_TRUE(Saved() == before);
    EXPECT_EQ(Counters(), counters);
  }
}

// Deleting point 2 of a sewn polyline: absolute mode keeps the later points,
// relative mode moves them by minus the removed step; the sewing follows.
TEST_F(ShapeEditTest, DeletingAPointRegeneratesTheSewing) {
  struct Case {
    int absolute;
    Points expected;
  };
  const Points points{{0, 0}, {1000, 0}, {1000, 600}, {2000, 600}};
  for (const Case& c : {Case{1, {{0, 0}, {1000, 0}, {2000, 600}}},
                        Case{0, {{0, 0}, {1000, 0}, {2000, 0}}}}) {
    SCOPED_TRACE(c.absolute);
    doc.DeleteContents();
    g_EditDeleteAbsolute = c.absolute;
    CShape* s = Shape(kShapePolyline, points);
    CSewing* e = Sew(s);
    Current(s);
    Select({2});
    const std::vector<int> counters = Counters();
    ASSERT_EQ(sq5::CheckShapePointDelete(sq5::DeleteShapePointTool().Input()), 0);
    ASSERT_EQ(sq5::DeleteShapePoint(sq5::DeleteShapePointTool().Input()), 0);
    EXPECT_EQ(Abs(s), c.expected);
    EXPECT_EQ(e->sourceShape, s);
    EXPECT_EQ(e->endPoint, c.expected.back());
    EXPECT_EQ(Counters()[sq5::kUndoSteps], counters[sq5::kUndoSteps] + 1);
    // The selection is gone and its count with it.
    EXPECT_EQ(g_InputPointCount, 0);
  }
}

TEST_F(ShapeEditTest, SelectingEveryPointOfAPolygonDeletesItAndItsSewingBecomesPointSewing) {
  CShape* s = Shape(kShapePolygon, {{0, 0}, {1000, 0}, {1000, 1000}, {0, 0}});
  CSewing* e = Sew(s);
  Current(s);
  Select({0, 1, 2, 3});
  ASSERT_EQ(sq5::CheckShapePointDelete(sq5::DeleteShapePointTool().Input()), 0);
  EXPECT_EQ(g_InputPointCount, 3);  // the closing point was deselected
  ASSERT_EQ(sq5::DeleteShapePoint(sq5::DeleteShapePointTool().Input()), 0);
  EXPECT_EQ(doc.shapeList.GetCount(), 0);
  EXPECT_EQ(e->kind, kSewPoint);
  EXPECT_EQ(e->sourceShape, nullptr);
}

// With the commands kept over edits, a deletion of the whole shape merges
// nothing into the element that becomes current.
TEST_F(ShapeEditTest, DeletingAWholeShapeMergesNoCommandsElsewhere) {
  g_McnResetMode = 1;
  CShape* other = Shape(kShapePolyline, {{0, 2000}, {1000, 2000}});
  CSewing* otherSewing = Sew(other);
  CShape* s = Shape(kShapePolyline, {{0, 0}, {1000, 0}});
  Sew(s);
  Current(s);
  Select({0, 1});
  ASSERT_EQ(sq5::DeleteShapePoint(sq5::DeleteShapePointTool().Input()), 0);
  EXPECT_TRUE(otherSewing->chainHeads.empty());
  EXPECT_TRUE(doc.backupCommandList.IsEmpty());
}

// The delete tool's picks toggle: the same point twice is no selection,
// and the pick pending drops with the last deselection.
TEST_F(ShapeEditTest, PicksOfTheDeleteToolToggleThePointSelection) {
  CShape* s = Shape(kShapePolyline, {{0, 0}, {1000, 0}, {2000, 0}});
  g_NeedlePointSelection.assign(8, 0);
  g_InputPointCount = 0;
  sq5::Tool& tool = sq5::DeleteShapePointTool();
  tool.ButtonUp(sq5::ToolEvent{nullptr, 0, 1000, 0});
  EXPECT_EQ(g_CurShapePos, doc.shapeList.Find(s));
  EXPECT_EQ(g_InputPointCount, 1);
  EXPECT_EQ(g_ToolPickPending, 1);
  tool.ButtonUp(sq5::ToolEvent{nullptr, 0, 2000, 0});
  EXPECT_EQ(g_InputPointCount, 2);
  tool.ButtonUp(sq5::ToolEvent{nullptr, 0, 1000, 0});
  tool.ButtonUp(sq5::ToolEvent{nullptr, 0, 2000, 0});
  EXPECT_EQ(g_InputPointCount, 0);
  EXPECT_EQ(g_ToolPickPending, 0);
  EXPECT_EQ(g_NeedlePointSelection[1], 0);
}

// A deletion the commit refuses (the arc left would be a straight line):
// the message, the pattern and the undo history as they were, and no
// selection count without its flags.
TEST_F(ShapeEditTest, AFailedDeletionLeavesThePatternAndAnEmptySelection) {
  CShape* s = Shape(kShapeArc, {{0, 0}, {300, 300}, {600, 0}, {900, -300}, {1200, 0}});
  Current(s);
  Select({1, 3});
  const std::string before = Saved();
  const std::vector<int> counters = Counters();
  ASSERT_EQ(sq5::CheckShapePointDelete(sq5::DeleteShapePointTool().Input()), 0);
  EXPECT_EQ(sq5::DeleteShapePoint(sq5::DeleteShapePointTool().Input()), 1);
  EXPECT_EQ(host.messages, (std::vector<int>{sq5::kMsgCircleCentreNotFound}));
  EXPECT_TRUE(Saved() == before);
  EXPECT_EQ(Counters(), counters);
  EXPECT_EQ(g_InputPointCount, 0);
  EXPECT_EQ(std::count(g_NeedlePointSelection.begin(), g_NeedlePointSelection.end(), 1), 0);
}

// ---- Adding and moving shape points ------------------------------------------

TEST_F(ShapeEditTest, AddingPoints) {
  struct Case {
    const char* what;
    int kind;
    Points points;
    int after;
    Points input;  // entry 0: the picked point
    int absolute;
    int refused;
    Points expected;
  };
  const Points line{{0, 0}, {1000, 0}, {2000, 0}};
  const std::vector<Case> cases = {
      {"absolute: the later points stay", kShapePolyline, line, 0, {{0, 0}, {500, 300}}, 1, 0,
       {{0, 0}, {500, 300}, {1000, 0}, {2000, 0}}},
      {"relative: the later points move along", kShapePolyline, line, 0, {{0, 0}, {500, 300}}, 0, 0,
       {{0, 0}, {500, 300}, {1500, 300}, {2500, 300}}},
      {"absolute: the new last point on the next point", kShapePolyline, line, 0,
       {{0, 0}, {500, 300}, {1000, 0}}, 1, 1, {}},
      {"arc: one point", kShapeArc, {{0, 0}, {300, 300}, {600, 0}}, 0, {{0, 0}, {100, 200}}, 1, 1, {}},
      {"arc: two points", kShapeArc, {{0, 0}, {300, 300}, {600, 0}}, 0,
       {{0, 0}, {-300, 300}, {-600, 0}}, 1, 0, {}},
      {"polygon: after the closing point, not back on the start", kShapePolygon,
       {{0, 0}, {1000, 0}, {1000, 1000}, {0, 0}}, 3, {{0, 0}, {-500, 500}}, 1, 1, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    doc.DeleteContents();
    host.beeps = 0;
    g_EditAddAbsolute = c.absolute;
    CShape* s = Shape(c.kind, c.points);
    Sew(s);
    Current(s);
    g_CurNeedleIndex = c.after;
    Input(c.input);
    const std::string before = Saved();
    const std::vector<int> counters = Counters();
    ASSERT_EQ(sq5::CheckShapePointAdd(sq5::AddShapePointTool().Input()), c.refused);
    if (c.refused != 0) {
      EXPECT_GT(host.beeps, 0);
      EXPECT_TRUE(Saved() == before);
      EXPECT_EQ(Counters(), counters);
      continue;
    }
    ASSERT_EQ(sq5::AddShapePoint(sq5::AddShapePointTool().Input()), 0);
    EXPECT_EQ(s->pointCount, static_cast<int>(c.points.size() + c.input.size() - 1));
    if (!c.expected.empty()) { EXPECT_EQ(Abs(s), c.expected); }
    EXPECT_EQ(s->sewings[0]->endPoint, Abs(s).back());
  }
}

TEST_F(ShapeEditTest, AddingToACompoundCurveGrowsThePartOfThePickedPoint) {
  CShape* s = Shape(kShapeOpenCompound, {{0, 0}, {500, 0}, {800, 300}, {1100, 0}},
                    {{kSegmentPolyline, 2}, {kSegmentArc, 2}});
  Current(s);
  g_CurNeedleIndex = 0;
  Input({{0, 0}, {250, 100}});
  ASSERT_EQ(sq5::CheckShapePointAdd(sq5::AddShapePointTool().Input()), 0);
  ASSERT_EQ(sq5::AddShapePoint(sq5::AddShapePointTool().Input()), 0);
  ASSERT_NE(s->segmentTable, nullptr);
  EXPECT_EQ(s->segmentTable->segmentCounts, (std::vector<int32_t>{3, 2}));
}

TEST_F(ShapeEditTest, MovingAPoint) {
  struct Case {
    const char* what;
    int kind;
    Points points;
    int k;
    IntPoint to;
    int absolute;
    int check;
    Points expected;
  };
  const Points line{{0, 0}, {1000, 0}, {2000, 0}};
  const std::vector<Case> cases = {
      {"onto its own place: nothing to do", kShapePolyline, line, 1, {1000, 0}, 1, 2, {}},
      {"polyline: onto the point before", kShapePolyline, line, 1, {0, 0}, 1, 1, {}},
      {"spline: onto an ordinary point before makes a corner", kShapeOpenSpline,
       {{0, 0}, {1000, 0}, {2000, 500}, {3000, 0}}, 2, {1000, 0}, 1, 0,
       {{0, 0}, {1000, 0}, {1000, 0}, {3000, 0}}},
      {"spline: near the point before", kShapeOpenSpline,
       {{0, 0}, {1000, 0}, {2000, 500}, {3000, 0}}, 2, {1001, 1}, 1, 1, {}},
      {"closed: the closing point", kShapePolygon, {{0, 0}, {1000, 0}, {1000, 1000}, {0, 0}}, 3,
       {500, 500}, 1, 2, {}},
      {"absolute: only the point moves", kShapePolyline, line, 1, {1000, 400}, 1, 0,
       {{0, 0}, {1000, 400}, {2000, 0}}},
      {"relative: the later points move along", kShapePolyline, line, 1, {1000, 400}, 0, 0,
       {{0, 0}, {1000, 400}, {2000, 400}}},
      {"polygon: the first point takes the closing point along", kShapePolygon,
       {{0, 0}, {1000, 0}, {1000, 1000}, {0, 0}}, 0, {-200, -200}, 1, 0,
       {{-200, -200}, {1000, 0}, {1000, 1000}, {-200, -200}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    doc.DeleteContents();
    g_EditMoveAbsolute = c.absolute;
    CShape* s = Shape(c.kind, c.points);
    CSewing* e = Sew(s);
    Current(s);
    g_CurNeedleIndex = c.k;
    sq5::g_InputPoints[0] = c.points[static_cast<size_t>(c.k)];
    const std::string before = Saved();
    ASSERT_EQ(sq5::CheckShapePointMove(c.to), c.check);
    if (c.check != 0) {
      EXPECT_TRUE(Saved() == before);
      continue;
    }
    sq5::g_InputPoints[1] = c.to;
    ASSERT_EQ(sq5::MoveShapePoint(sq5::MoveShapePointTool().Input()), 0);
    EXPECT_EQ(Abs(s), c.expected);
    EXPECT_EQ(e->startPoint, c.expected.front());
    EXPECT_EQ(e->endPoint, c.expected.back());
  }
}

// The move tool: a row picked in the keyboard coordinate window names the
// shape point (the position the window passes is far off); the read-out
// counts from the point before it; a target the window submits for a row
// the user did not change drops the move without a change or undo step,
// a changed row moves the point.
TEST_F(ShapeEditTest, MoveToolTakesTheKeyboardRowAndAnUnchangedRowDropsTheMove) {
  int edited = 0, resets = 0;
  sq5_test::Scripted().inputAids().keyboardInputAccepted = [](int kind) {
    return kind == sq5::kKeyboardCoordinateWindow ? 1 : 0;
  };
  sq5_test::Scripted().inputAids().keyboardRowEdited = [&] { return edited; };
  sq5_test::Scripted().inputAids().resetKeyboardRows = [&](int) { ++resets; };
  for (int changed : {0, 1}) {
    SCOPED_TRACE(changed);
    doc.DeleteContents();
    CShape* s = Shape(kShapePolyline, {{0, 0}, {1000, 0}, {2000, 0}});
    Sew(s);
    Current(s);
    g_ToolState = 100;
    g_SubTool = 12;
    g_ToolStep = 2;
    sq5::Tool& tool = sq5::MoveShapePointTool();
    sq5::ToolEvent pick;
    pick.x = pick.zx = 5000;
    pick.y = pick.zy = 5000;
    pick.source = 3;
    g_KeyboardPickedIndex = 1;
    tool.ButtonUp(pick);
    g_KeyboardPickedIndex = -1;
    ASSERT_EQ(g_ToolStep, 3);
    EXPECT_EQ(g_CurNeedleIndex, 1);
    EXPECT_EQ(sq5::g_InputPoints[0], (IntPoint{1000, 0}));
    EXPECT_EQ(g_DragOffset, (IntPoint{1000, 0}));
    const std::string before = Saved();
    const int steps = g_UndoState[sq5::ActiveUndoLayer()][sq5::kUndoSteps];
    edited = changed;
    resets = 0;
    sq5::ToolEvent target;
    target.x = target.rawX = 1000;
    target.y = target.rawY = 300;
    target.zx = 1000;
    target.zy = 300;
    target.source = 3;
    tool.Click(target);
    EXPECT_EQ(g_ToolStep, 2);
    EXPECT_EQ(g_ToolPickPending, 0);
    EXPECT_EQ(g_DragOffset, (IntPoint{0, 0}));
    EXPECT_EQ(Saved() == before, changed == 0);
    EXPECT_EQ(g_UndoState[sq5::ActiveUndoLayer()][sq5::kUndoSteps], steps + changed);
    EXPECT_EQ(Abs(s)[1], (changed != 0 ? IntPoint{1000, 300} : IntPoint{1000, 0}));
    if (changed == 0) {
      EXPECT_EQ(resets, 1);
    }
  }
}

TEST_F(ShapeEditTest, PointSequenceEditsMoveTheLaterPointsInRelativeMode) {
  const Points points{{0, 0}, {100, 0}, {200, 0}};
  CPntShape* p = sq5::NewPointShapeFromPoints(3, points.data());
  doc.pointShapeList.AddTail(p);
  g_CurElementKind = 3;
  g_CurPointShapePos = doc.pointShapeList.Find(p);
  sq5::g_PickedPointShape = p;
  g_EditMoveAbsolute = 0;
  g_CurNeedleIndex = 1;
  sq5::g_InputPoints[0] = {100, 0};
  sq5::g_InputPoints[1] = {100, 50};
  ASSERT_EQ(sq5::CheckShapePointMove({100, 50}), 0);
  ASSERT_EQ(sq5::MovePointShapePoint(sq5::MoveShapePointTool().Input()), 0);
  EXPECT_EQ(p->points, (Points{{0, 0}, {100, 50}, {200, 50}}));
  g_EditDeleteAbsolute = 1;
  Select({1});
  ASSERT_EQ(sq5::CheckShapePointDelete(sq5::DeleteShapePointTool().Input()), 0);
  ASSERT_EQ(sq5::DeletePointShapePoint(sq5::DeleteShapePointTool().Input()), 0);
  EXPECT_EQ(p->points, (Points{{0, 0}, {200, 50}}));
}

// ---- Spline conversion and clean-up ------------------------------------------

TEST_F(ShapeEditTest, CornersOfAConvertedPolylineAreDoubledPoints) {
  struct Case {
    const char* what;
    Points points;
    int angle;
    int inserted;
  };
  const std::vector<Case> cases = {
      {"a right angle is a corner", {{0, 0}, {1000, 0}, {1000, 1000}}, 160, 1},
      {"a straight point is none", {{0, 0}, {1000, 0}, {2000, 0}}, 160, 0},
      // 160 degrees exactly: 1000 * (cos 20, sin 20) rounded is 940, 342.
      {"an angle at the setting is a corner", {{0, 0}, {1000, 0}, {1940, 342}}, 161, 1},
      {"an angle above the setting is none", {{0, 0}, {1000, 0}, {1940, 342}}, 159, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    doc.DeleteContents();
    g_SplineCornerAngle = c.angle;
    CShape* s = Shape(kShapePolyline, c.points);
    int inserted = -1;
    ASSERT_EQ(sq5::ConvertToSplineWithCorners(*s, 0, s->pointCount - 1, &inserted), 0);
    EXPECT_EQ(inserted, c.inserted);
    EXPECT_EQ(s->kind, kShapeOpenSpline);
    EXPECT_EQ(s->pointCount, 3 + c.inserted);
    if (c.inserted == 1) { EXPECT_EQ(s->points[2], (IntPoint{0, 0})); }
  }
}

TEST_F(ShapeEditTest, TinySplineStepsGoAndTheirDisplacementMovesOn) {
  // A normal step, three tiny ones, a normal step.
  CShape* s = Shape(kShapeOpenSpline, {{0, 0}, {100, 0}, {101, 0}, {102, 1}, {103, 1}, {300, 0}});
  int removed = 0;
  ASSERT_EQ(sq5::RemoveCoincidentSplinePoints(*s, 0, s->pointCount - 1, &removed), 0);
  EXPECT_EQ(removed, 2);
  EXPECT_EQ(s->points, (Points{{0, 0}, {100, 0}, {0, 0}, {200, 0}}));
  EXPECT_EQ(Abs(s).back(), (IntPoint{300, 0}));
  CShape tiny;
  tiny.kind = kShapeOpenSpline;
  tiny.points = {{0, 0}, {1, 0}, {1, 1}};
  tiny.pointCount = 3;
  EXPECT_EQ(sq5::RemoveCoincidentSplinePoints(tiny, 0, 2, &removed), -1);
  EXPECT_EQ(tiny.pointCount, 3);
}

TEST_F(ShapeEditTest, ShapesMoveOntoTheEndsOfTheirSewingOnce) {
  CShape* s = Shape(kShapePolyline, {{0, 0}, {1000, 0}, {2000, 0}});
  CSewing* e = Sew(s);
  s->points[0] = {50, 50};  // as a file may hold it
  s->startPoint = {50, 50};
  EXPECT_EQ(sq5::SyncShapeEndsToSewing(doc), 1);
  EXPECT_EQ(host.messages, (std::vector<int>{sq5::kMsgShapeMismatchCorrected}));
  EXPECT_EQ(Abs(s).front(), e->startPoint);
  EXPECT_EQ(Abs(s).back(), e->endPoint);
  host.messages.clear();
  EXPECT_EQ(sq5::SyncShapeEndsToSewing(doc), 0);
  EXPECT_TRUE(host.messages.empty());
}

// The pattern document read under another extension: a format of another
// program, whose shapes the read repairs like any foreign data.
int ReadAsForeignData(const std::string& path, CVRD42KDoc& d, const FileFormatOptions& options) {
  return ReadPatternDocument(path, d, options);
}

// A reader of another program's drawing that makes a spline of tiny steps
// only.
int ReadTinySpline(const std::string&, CVRD42KDoc& d, const FileFormatOptions&) {
  CShape* s = NewShape();
  s->flag = 1;
  s->kind = kShapeOpenSpline;
  s->points = {{0, 0}, {1, 0}, {0, 1}};
  s->pointCount = 3;
  s->endPoint = {1, 1};
  d.shapeList.AddTail(s);
  return 0;
}

// Every file read has its splines cleaned (a spline without a usable step
// refuses the file and keeps the pattern); the data of other programs and
// machines get their shape ends moved onto the sewing read, the editor's
// own documents keep theirs.
TEST_F(ShapeEditTest, FilesReadHaveTheirSplinesCleanedAndForeignShapesFollowTheSewing) {
  sq5::RegisterEditingTools();
  RegisterFileFormat({"foreign", ".FOREIGNDATA", ReadAsForeignData, nullptr});
  Shape(kShapeOpenSpline, {{0, 0}, {100, 0}, {101, 0}, {102, 1}, {103, 1}, {300, 0}});
  CShape* line = Shape(kShapePolyline, {{0, 0}, {1000, 0}, {2000, 0}});
  CSewing* e = Sew(line);
  const IntPoint sewnStart = e->startPoint;
  line->points[0] = {50, 50};
  line->startPoint = {50, 50};
  const std::string own = dir.path() + "/pattern.SQD";
  const std::string foreign = dir.path() + "/pattern.FOREIGNDATA";
  ASSERT_EQ(WritePatternDocument(own, doc, FileFormatOptions{}), 0);
  std::filesystem::copy_file(own, foreign);

  struct Case {
    std::string path;
    IntPoint lineStart;
    std::vector<int> messages;
  };
  for (const Case& c : {Case{own, {50, 50}, {}}, Case{foreign, sewnStart, {465}}}) {
    SCOPED_TRACE(c.path);
    host.messages.clear();
    std::string failure;
    ASSERT_EQ(sq5::ReadDocumentFile(c.path, doc, &failure), 0) << failure;
    ASSERT_EQ(doc.shapeList.GetCount(), 2);
    const CShape* spline = doc.shapeList.GetHead();
    EXPECT_EQ(spline->points, (Points{{0, 0}, {100, 0}, {0, 0}, {200, 0}}));
    EXPECT_EQ(Abs(doc.shapeList.GetTail()).front(), c.lineStart);
    EXPECT_EQ(host.messages, c.messages);
  }

  // Only tiny steps: refused with the message for the caller to show.
  RegisterFileFormat({"tiny", ".TINYSPLINE", ReadTinySpline, nullptr});
  const std::string tiny = dir.path() + "/drawing.TINYSPLINE";
  std::ofstream(tiny) << "a spline of tiny steps";
  doc.DeleteContents();
  Shape(kShapePolyline, {{0, 0}, {1000, 0}});
  const std::string before = Saved();
  host.messages.clear();
  std::string failure;
  EXPECT_EQ(sq5::ReadDocumentFile(tiny, doc, &failure), sq5::kMsgInvalidSpline);
  EXPECT_TRUE(host.messages.empty());
  EXPECT_TRUE(Saved() == before);
  sq5::ResetProvider<sq5::ReadRepairProvider>();
  sq5::ResetToolTable();
}

// ---- Compound curves -----------------------------------------------------------

// The picks the compound-curve tool refuses, with their messages; a join
// the kernel refuses leaves the pattern and the undo history as they were.
TEST_F(ShapeEditTest, CompoundCurvePicksAndAFailedJoin) {
  g_ToolState = 100;
  g_SubTool = 8;
  Points many;
  for (int i = 0; i < 200; ++i) many.push_back({i * 10, 5000 + (i % 2) * 10});
  CShape* a = Shape(kShapePolyline, many);
  Points next;
  for (int i = 0; i < 200; ++i) next.push_back({1990 + i * 10, 5000 + (i % 2) * 10});
  CShape* b = Shape(kShapePolyline, next);
  Points third;
  for (int i = 0; i < 200; ++i) third.push_back({3980 + i * 10, 5000 + (i % 2) * 10});
  CShape* c = Shape(kShapePolyline, third);
  CShape* polygon = Shape(kShapePolygon, {{0, 0}, {1000, 0}, {1000, 1000}, {0, 0}});
  CShape* apart = Shape(kShapePolyline, {{0, 9000}, {500, 9000}});
  g_ToolPickList.clear();
  struct Case {
    CShape* shape;
    int refused;
    std::vector<int> messages;
  };
  for (const Case& k : {Case{polygon, 1, {71}}, Case{a, 0, {}}, Case{a, 1, {89}}, Case{b, 0, {}},
                        Case{c, 1, {537}}}) {
    host.messages.clear();
    EXPECT_EQ(sq5::CheckCompositePick(*k.shape), k.refused);
    EXPECT_EQ(host.messages, k.messages);
    if (k.refused == 0) g_ToolPickList.push_back(k.shape);
  }
  // Ends that do not meet: the kernel's message, nothing changed.
  g_ToolPickList = {a, apart};
  g_PointerActive = 1;
  const std::string before = Saved();
  const std::vector<int> counters = Counters();
  host.messages.clear();
  sq5::CompositeCurveTool().Finish(sq5::ToolEvent{});
  EXPECT_FALSE(host.messages.empty());
  EXPECT_TRUE(Saved() == before);
  EXPECT_EQ(Counters(), counters);
}

// Every shape-edit tool is a real tool in the table.
TEST_F(ShapeEditTest, TheShapeEditToolsServeTheirSubTools) {
  sq5::RegisterEditingTools();
  for (const int sub : {7, 8, 10, 11, 12, 13, 15, 16}) {
    SCOPED_TRACE(sub);
    EXPECT_TRUE(sq5::HasTool(100, sub));
    EXPECT_STRNE(sq5::ToolAt(100, sub).Name(), "none");
  }
  sq5::ResetToolTable();
}

// ---- Corner arcs ---------------------------------------------------------------

TEST_F(ShapeEditTest, CornerArcPointChecks) {
  CShape* line = Shape(kShapePolyline, {{0, 0}, {1000, 0}, {1000, 1000}});
  CShape* polygon = Shape(kShapePolygon, {{0, 0}, {1000, 0}, {1000, 1000}, {0, 0}});
  CShape* mixed = Shape(kShapeOpenCompound, {{0, 0}, {500, 0}, {800, 300}, {1100, 0}},
                        {{kSegmentPolyline, 2}, {kSegmentArc, 2}});
  struct Case {
    CShape* shape;
    int k;
    int refused;
  };
  for (const Case& c : {Case{line, 0, 1}, Case{line, 2, 1}, Case{line, 1, 0}, Case{polygon, 0, 0},
                        Case{polygon, 3, 0}, Case{mixed, 1, 1}}) {
    SCOPED_TRACE(std::to_string(c.shape->kind) + " point " + std::to_string(c.k));
    EXPECT_EQ(sq5::CheckCornerArcPoint(*c.shape, c.k), c.refused);
  }
}

TEST_F(ShapeEditTest, ARoundedCornerMakesACompoundCurveThatTakesTheSewing) {
  Shape(kShapePolyline, {{0, 3000}, {500, 3000}});
  CShape* s = Shape(kShapePolyline, {{0, 0}, {2000, 0}, {2000, 2000}});
  CSewing* e = Sew(s);
  // A second element hung on the same shape (as a file may hold it).
  CShape* copy = doc.shapeList.GetAt(doc.shapeList.FindIndex(0));
  CSewing* second = Sew(copy);
  copy->sewings.clear();
  copy->sewingCount = 0;
  second->sourceShape = s;
  s->sewings.push_back(second);
  s->sewingCount = 2;
  g_CornerArcRadius = 50000;  // 5 mm: 500 data units at 0.01 mm
  g_Resolution = 100;
  const std::vector<int> counters = Counters();
  ASSERT_EQ(sq5::ApplyCornerArc(s, 1), 0);
  CShape* rounded = doc.shapeList.GetTail();
  EXPECT_EQ(rounded->kind, kShapeOpenCompound);
  ASSERT_NE(rounded->segmentTable, nullptr);
  EXPECT_NE(std::find(rounded->segmentTable->segmentKinds.begin(),
                      rounded->segmentTable->segmentKinds.end(), kSegmentArc),
            rounded->segmentTable->segmentKinds.end());
  EXPECT_EQ(doc.shapeList.GetCount(), 2);
  EXPECT_EQ(e->sourceShape, rounded);
  // No element keeps naming the shape that went.
  for (CSewing* x : doc.sewingList) EXPECT_NE(x->sourceShape, s);
  EXPECT_EQ(Counters()[sq5::kUndoSteps], counters[sq5::kUndoSteps]);  // the caller's step
}

// A right angle with 10 mm legs rounded with a 10 mm radius: the arc takes
// both legs whole, and the shape becomes that arc (a compound curve of one
// part would have no part table, on which no sewing can be made). The sewing
// on it is made again along the arc; without sewing, the arc takes sewing.
TEST_F(ShapeEditTest, ACornerArcThatTakesBothLegsWholeBecomesAnArc) {
  for (const bool sewn : {true, false}) {
    SCOPED_TRACE(sewn ? "with sewing" : "without sewing");
    CShape* s = Shape(kShapePolyline, {{0, 0}, {100, 0}, {100, 100}});
    CSewing* e = sewn ? Sew(s) : nullptr;
    g_TotalStitchCount = sewn ? e->needleCount : 0;
    Current(s);
    g_CurNeedleIndex = 1;
    g_CornerArcRadius = 10000;  // 10 mm: 100 data units at 0.1 mm
    g_ToolPickPending = 1;
    host.messages.clear();
    host.dialogResults = {1};
    sq5::CornerArcTool().Finish(sq5::ToolEvent{});
    EXPECT_TRUE(host.messages.empty());
    CShape* rounded = doc.shapeList.GetTail();
    ASSERT_NE(rounded, s);
    EXPECT_EQ(rounded->kind, kShapeArc);
    EXPECT_EQ(rounded->segmentTable, nullptr);
    EXPECT_EQ(Abs(rounded), (Points{{0, 0}, {71, 29}, {100, 100}}));
    if (!sewn) e = Sew(rounded);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->sourceShape, rounded);
    ASSERT_EQ(rounded->sewings.size(), 1u);
    EXPECT_EQ(rounded->sewings[0], e);
    EXPECT_GT(e->needleCount, 3);  // along the arc, not its three points
    EXPECT_EQ(e->startPoint, (IntPoint{0, 0}));
    EXPECT_EQ(e->endPoint, (IntPoint{100, 100}));
    if (sewn) {  // the bar shows the stitches of the sewing made again
      EXPECT_EQ(g_TotalStitchCount, e->needleCount);
      EXPECT_EQ(host.fields[sq5::kBarFieldTotalNeedles], "      " + std::to_string(e->needleCount));
    }
  }
}

TEST_F(ShapeEditTest, TooLargeARadiusIsRefusedWithMessage289AndNoChange) {
  CShape* s = Shape(kShapePolyline, {{0, 0}, {200, 0}, {200, 200}});
  Sew(s);
  Current(s);
  g_CurNeedleIndex = 1;
  g_CornerArcRadius = 900000;
  const std::string before = Saved();
  const std::vector<int> counters = Counters();
  g_ToolPickPending = 1;
  host.dialogResults = {1};
  sq5::CornerArcTool().Finish(sq5::ToolEvent{});
  EXPECT_EQ(host.messages, (std::vector<int>{sq5::kMsgRadiusTooLarge}));
  EXPECT_TRUE(Saved() == before);
  EXPECT_EQ(Counters(), counters);
  EXPECT_EQ(g_ToolPickPending, 1);  // the pick stays for another radius
  // Cancel of the radius dialog: nothing changes and nothing is modified.
  g_PatternModified = 0;
  host.dialogResults = {2};
  sq5::CornerArcTool().Finish(sq5::ToolEvent{});
  EXPECT_EQ(g_PatternModified, 0);
  EXPECT_TRUE(Saved() == before);
}

// ---- Splitting ---------------------------------------------------------------

TEST_F(ShapeEditTest, ACircleSplitsIntoTwoArcsWithItsBackTacksCarried) {
  CShape* circle = Shape(kShapeCircle, {{0, 0}, {1000, 1000}, {2000, 0}});
  CSewing* e = Sew(circle);
  g_CurrentBackTackCount = 3;
  g_CurrentBackTackDouble = 0;
  g_CurrentBackTackPosition = 2;
  ASSERT_NE(sq5::NewBackTackSewing(e, nullptr), nullptr);
  ASSERT_EQ(doc.sewingList.GetCount(), 3);
  ASSERT_EQ(sq5::SplitShapeAt(circle, {1000, 1000}, {1000, -1000}), 0);
  ASSERT_EQ(doc.shapeList.GetCount(), 2);
  EXPECT_EQ(ShapeAt(0)->kind, kShapeArc);
  EXPECT_EQ(ShapeAt(1)->kind, kShapeArc);
  std::vector<int> kinds, flags;
  for (CSewing* x : doc.sewingList) {
    kinds.push_back(x->kind);
    flags.push_back(x->backTackFlags);
  }
  EXPECT_EQ(kinds, (std::vector<int>{kSewBackTack, kSewNormal, kSewNormal, kSewBackTack}));
  EXPECT_EQ(flags, (std::vector<int>{1, 1, 2, 2}));
  EXPECT_EQ(doc.sewingList.GetAt(doc.sewingList.FindIndex(1))->sourceShape, ShapeAt(0));
  EXPECT_EQ(doc.sewingList.GetAt(doc.sewingList.FindIndex(2))->sourceShape, ShapeAt(1));
}

// The commands of the split element go with its needle points: one
// inside the first piece stays at its index, one after the split point
// moves to the second piece, shifted by the first piece's points.
TEST_F(ShapeEditTest, ASplitCarriesTheCommandsOfItsElement) {
  CShape* s = Shape(kShapePolyline, {{0, 0}, {2000, 0}});
  CSewing* e = Sew(s);
  ASSERT_EQ(e->needleCount, 101);  // every 20 units
  for (const int needle : {10, 80}) {
    CMachine* c = NewMachine();
    c->flag = 1;
    c->kind = kCmdStop;
    c->owner = e;
    c->needleIndex = needle;
    e->chainHeads.push_back(c);
    e->chainNeedleIndexes.push_back(needle);
    doc.commandList.AddTail(c);
  }
  e->commandPointCount = 2;
  ASSERT_EQ(sq5::SplitShapeAt(s, {1000, 0}), 0);
  ASSERT_EQ(doc.sewingList.GetCount(), 2);
  const CSewing* first = doc.sewingList.GetHead();
  const CSewing* second = doc.sewingList.GetTail();
  EXPECT_EQ(first->chainNeedleIndexes, (std::vector<int32_t>{10}));
  EXPECT_EQ(second->chainNeedleIndexes, (std::vector<int32_t>{80 - (first->needleCount - 1)}));
  // The old element's commands went with it.
  EXPECT_EQ(doc.commandList.GetCount(), 2);
}

TEST_F(ShapeEditTest, SplittingByShapeKind) {
  struct Case {
    const char* what;
    int kind;
    Points points;
    Points at;
    int sewing;
    int pieceKind;
    int sewingAfter;  // elements left
  };
  const std::vector<Case> cases = {
      {"polyline at one point", kShapePolyline, {{0, 0}, {2000, 0}}, {{1000, 0}}, kSewNormal,
       kShapePolyline, 2},
      {"polygon at two points", kShapePolygon, {{0, 0}, {2000, 0}, {2000, 2000}, {0, 0}},
       {{1000, 0}, {2000, 1000}}, kSewNormal, kShapePolyline, 2},
      {"satin sewing goes", kShapePolyline, {{0, 0}, {2000, 0}}, {{1000, 0}}, kSewSatin,
       kShapePolyline, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    doc.DeleteContents();
    g_TotalStitchCount = 0;
    CShape* s = Shape(c.kind, c.points);
    if (c.sewing == kSewSatin) {
      // A satin element hung on the shape by hand.
      CSewing* e = NewSewing();
      e->kind = kSewSatin;
      e->sourceShape = s;
      e->steps = {{0, 0}, {2000, 0}};
      e->needleCount = 2;
      e->pointCodes = {0, 0};
      doc.sewingList.AddTail(e);
      s->sewings = {e};
      s->sewingCount = 1;
    } else {
      Sew(s, c.sewing);
    }
    ASSERT_EQ(sq5::SplitShapeAt(s, c.at[0], c.at.size() > 1 ? c.at[1] : IntPoint{}), 0);
    ASSERT_EQ(doc.shapeList.GetCount(), 2);
    EXPECT_EQ(ShapeAt(0)->kind, c.pieceKind);
    EXPECT_EQ(Abs(ShapeAt(0)).back(), Abs(ShapeAt(1)).front());
    EXPECT_EQ(doc.sewingList.GetCount(), c.sewingAfter);
  }
}

// The split tool: the shape picked on its outline, then its split point
// (two for a closed shape) clicked, each placed with a finish; the pieces
// meet at the clicked points, in one undo step.
TEST_F(ShapeEditTest, TheSplitToolSplitsAtThePointsClicked) {
  struct Case {
    const char* what;
    int kind;
    Points points;
    Points at;
  };
  const std::vector<Case> cases = {
      {"polyline", kShapePolyline, {{0, 0}, {2000, 0}}, {{1000, 0}}},
      {"polygon", kShapePolygon, {{0, 0}, {2000, 0}, {2000, 2000}, {0, 0}},
       {{1000, 0}, {2000, 1000}}},
  };
  const auto event = [](IntPoint p) {
    sq5::ToolEvent e;
    e.x = e.rawX = e.zx = p.x;
    e.y = e.rawY = e.zy = p.y;
    return e;
  };
  sq5::Tool& tool = sq5::SplitShapeTool();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    doc.DeleteContents();
    g_CurSewingPos = nullptr;
    g_CurShapePos = nullptr;
    g_CurElementKind = 0;
    CShape* s = Shape(c.kind, c.points);
    Sew(s);
    g_ToolState = 100;
    g_SubTool = 12;
    tool.Begin(0);
    tool.ButtonUp(event({500, 0}));
    EXPECT_EQ(g_ToolPickPending, 1);
    tool.Finish(sq5::ToolEvent{});
    EXPECT_EQ(g_ToolStep, 2);
    const std::vector<int> counters = Counters();
    for (const IntPoint& p : c.at) {
      ASSERT_EQ(doc.shapeList.GetCount(), 1);
      tool.Click(event(p));
      tool.Finish(sq5::ToolEvent{});
    }
    ASSERT_EQ(doc.shapeList.GetCount(), 2);
    EXPECT_NE(Counters(), counters);
    const Points first = Abs(ShapeAt(0)), second = Abs(ShapeAt(1));
    if (c.at.size() == 1) {
      EXPECT_EQ(first.back(), c.at[0]);
      EXPECT_EQ(second.front(), c.at[0]);
    } else {
      for (const Points& piece : {first, second}) {
        const Points ends{piece.front(), piece.back()};
        EXPECT_TRUE(ends == c.at || ends == (Points{c.at[1], c.at[0]}))
            << ends[0].x << "," << ends[0].y << " " << ends[1].x << "," << ends[1].y;
      }
    }
    EXPECT_EQ(doc.sewingList.GetCount(), 2);
    EXPECT_EQ(g_ToolStep, 1);
    EXPECT_EQ(g_ToolPickPending, 0);
    EXPECT_EQ(g_InputPointCount, 0);
  }
}

TEST_F(ShapeEditTest, AFailedSplitLeavesThePatternAsItWas) {
  CShape* s = Shape(kShapePolyline, {{0, 0}, {2000, 0}});
  Sew(s);
  Current(s);
  const std::string before = Saved();
  const std::vector<int> counters = Counters();
  g_ToolStep = 2;
  g_ToolPickPending = 1;
  g_ToolPickCount = 1;
  sq5::g_InputPoints[1] = {1000, 700};  // off the outline
  sq5::SplitShapeTool().Finish(sq5::ToolEvent{});
  EXPECT_FALSE(host.messages.empty());
  EXPECT_TRUE(Saved() == before);
  EXPECT_EQ(Counters(), counters);
}

TEST_F(ShapeEditTest, ALongShapeIsCutIntoPiecesOfAtMostTheLimit) {
  Points points;
  for (int i = 0; i < 1200; ++i) points.push_back({i * 10, (i % 2) * 10});
  CShape* s = Shape(kShapePolyline, points);
  Sew(s);
  ASSERT_EQ(sq5::SplitLongShape(s, 512), 0);
  ASSERT_EQ(doc.shapeList.GetCount(), 3);
  int total = 0;
  for (CShape* piece : doc.shapeList) {
    EXPECT_LE(piece->pointCount, 512);
    EXPECT_EQ(piece->sewingCount, 1);
    total += piece->pointCount;
  }
  EXPECT_EQ(total, 1200 + 2);  // neighbours share their end point
  EXPECT_EQ(doc.sewingList.GetCount(), 3);
  EXPECT_EQ(Abs(ShapeAt(2)).back(), points.back());
}

// ---- Kind changes ---------------------------------------------------------------

TEST_F(ShapeEditTest, KindChangesOfShapes) {
  struct Case {
    const char* what;
    int kind;
    Points points;
    bool sewn;
    int choice;
    int result;
    int shapeKind;   // of the current shape after it (0: none)
    int points2;     // its point count
  };
  const Points corner{{0, 0}, {1000, 0}, {1000, 1000}};
  const std::vector<Case> cases = {
      {"polyline to spline doubles its corner", kShapePolyline, corner, true, 1, 0,
       kShapeOpenSpline, 4},
      {"polygon to spline", kShapePolygon, {{0, 0}, {1000, 0}, {1000, 1000}, {0, 0}}, true, 1, 0,
       kShapeClosedSpline, 6},
      {"a two-point polyline stays", kShapePolyline, {{0, 0}, {1000, 0}}, false, 1, 2, 0, 0},
      {"open spline to point sequence", kShapeOpenSpline, {{0, 0}, {1000, 0}, {1000, 0}, {2000, 500}},
       false, 4, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    doc.DeleteContents();
    CShape* s = Shape(c.kind, c.points);
    CSewing* e = c.sewn ? Sew(s) : nullptr;
    const std::vector<int> counters = Counters();
    ASSERT_EQ(sq5::ApplyShapeKindChange(0, s, nullptr, c.choice), c.result);
    if (c.result == 2) {
      EXPECT_EQ(s->kind, c.kind);
      EXPECT_EQ(Counters(), counters);
      continue;
    }
    if (c.shapeKind != 0) {
      EXPECT_EQ(s->kind, c.shapeKind);
      EXPECT_EQ(s->pointCount, c.points2);
      if (e != nullptr) {
        EXPECT_EQ(e->sourceShape, s);
        EXPECT_EQ(e->endPoint, Abs(s).back());
      }
    } else {
      EXPECT_EQ(doc.shapeList.GetCount(), 0);
      ASSERT_EQ(doc.pointShapeList.GetCount(), 1);
      EXPECT_EQ(doc.pointShapeList.GetHead()->points,
                (Points{{0, 0}, {1000, 0}, {2000, 500}}));
    }
  }
}

// What the kind change cannot change: message 271 at the finish, no
// dialog, the pattern byte for byte as it was.
TEST_F(ShapeEditTest, UnchangeableKindsAreRefusedWithMessage271) {
  CShape* shortLine = Shape(kShapePolyline, {{0, 0}, {1000, 0}});
  CShape* sewnSpline = Shape(kShapeOpenSpline, {{0, 2000}, {1000, 2500}, {2000, 2000}});
  Sew(sewnSpline);
  CShape* circle = Shape(kShapeCircle, {{0, 4000}, {1000, 5000}, {2000, 4000}});
  CShape* sewn = Shape(kShapePolyline, {{0, 7000}, {1000, 7000}, {1000, 8000}});
  CSewing* normal = Sew(sewn);
  struct Case {
    const char* what;
    CShape* shape;
    CSewing* element;
  };
  for (const Case& c : {Case{"a two-point polyline", shortLine, nullptr},
                        Case{"a sewn open spline", sewnSpline, nullptr},
                        Case{"a circle", circle, nullptr},
                        Case{"a normal sewing element", nullptr, normal}}) {
    SCOPED_TRACE(c.what);
    host.messages.clear();
    host.dialogs.clear();
    g_PickedShape = c.shape;
    g_PickedElement = c.element;
    g_CurElementKind = c.shape != nullptr ? 1 : 2;
    g_ToolPickPending = 1;
    const std::string before = Saved();
    sq5::ChangeShapeKindTool().Finish(sq5::ToolEvent{});
    EXPECT_EQ(host.messages, std::vector<int>{sq5::kMsgKindNotChangeable});
    EXPECT_TRUE(host.dialogs.empty());
    EXPECT_TRUE(Saved() == before);
  }
}

TEST_F(ShapeEditTest, APolylineBecomesAFeedFromTheEndOfTheElementBefore) {
  CShape* first = Shape(kShapePolyline, {{0, 0}, {500, 0}});
  Sew(first);
  CShape* s = Shape(kShapePolyline, {{1000, 0}, {1500, 500}, {2000, 0}});
  Sew(s);
  ASSERT_EQ(sq5::ApplyShapeKindChange(0, s, nullptr, 3), 0);
  ASSERT_EQ(doc.sewingList.GetCount(), 2);
  CSewing* feed = doc.sewingList.GetTail();
  EXPECT_EQ(feed->kind, kSewFeed);
  EXPECT_EQ(feed->startPoint, (IntPoint{500, 0}));
  EXPECT_EQ(feed->endPoint, (IntPoint{2000, 0}));
  EXPECT_EQ(doc.shapeList.GetCount(), 1);
}

// With the commands kept over edits, the commands of the replaced sewing
// come back on the feed made in its place.
TEST_F(ShapeEditTest, AFeedMadeFromAPolylineTakesItsCommandsWhenTheyAreKept) {
  g_McnResetMode = 1;
  CShape* s = Shape(kShapePolyline, {{0, 0}, {1000, 0}, {1000, 1000}});
  CSewing* e = Sew(s);
  CMachine* c = NewMachine();
  c->flag = 1;
  c->kind = kCmdStop;
  c->owner = e;
  c->needleIndex = 0;
  e->chainHeads.push_back(c);
  e->chainNeedleIndexes.push_back(0);
  e->commandPointCount = 1;
  doc.commandList.AddTail(c);
  ASSERT_EQ(sq5::ApplyShapeKindChange(0, s, nullptr, 3), 0);
  ASSERT_EQ(doc.sewingList.GetCount(), 1);
  const CSewing* feed = doc.sewingList.GetHead();
  EXPECT_EQ(feed->kind, kSewFeed);
  ASSERT_EQ(feed->chainHeads.size(), 1u);
  EXPECT_EQ(feed->chainHeads[0]->kind, kCmdStop);
  EXPECT_EQ(doc.commandList.GetCount(), 1);
  EXPECT_TRUE(doc.backupCommandList.IsEmpty());
}

TEST_F(ShapeEditTest, FeedAndPointSewingBecomeNormalSewingAlongANewShape) {
  struct Case {
    int elementKind;
    int choice;
    int shapeKind;
  };
  for (const Case& c : {Case{kSewFeed, 0, kShapePolyline}, Case{kSewPoint, 1, kShapeOpenSpline}}) {
    SCOPED_TRACE(c.elementKind);
    doc.DeleteContents();
    g_TotalStitchCount = 0;
    CSewing* e = NewSewing();
    e->kind = static_cast<uint8_t>(c.elementKind);
    e->startPoint = {0, 0};
    e->steps = {{0, 0}, {1000, 0}, {0, 1000}};
    e->needleCount = 3;
    e->pointCodes = {0, 0, 0};
    sq5::RefreshSewingGeometry(*e);
    doc.sewingList.AddTail(e);
    g_CurrentSewingPitch = 2000;
    ASSERT_EQ(sq5::ApplyShapeKindChange(1, nullptr, e, c.choice), 0);
    ASSERT_EQ(doc.shapeList.GetCount(), 1);
    CShape* s = doc.shapeList.GetHead();
    EXPECT_EQ(s->kind, c.shapeKind);
    EXPECT_EQ(e->kind, kSewNormal);
    EXPECT_EQ(e->sourceShape, s);
    EXPECT_EQ(e->endPoint, (IntPoint{1000, 1000}));
    // The spline keeps the sharp corner as a doubled point.
    if (c.shapeKind == kShapeOpenSpline) { EXPECT_EQ(s->pointCount, 4); }
  }
}

}  // namespace
