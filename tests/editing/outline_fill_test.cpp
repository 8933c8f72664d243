// The outline fills driven through their tools as the dispatchers drive
// them: the first outline picked (or handed on by a shape input), the
// points of the sides or the hole outlines picked with the button-up, the
// direction points clicked, then the finish. The element made must be the
// fill of what was picked, the tool back at its first step afterwards.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "app/document.h"
#include "app/document_globals.h"
#include "app/editor_globals.h"
#include "app/message_ids.h"
#include "app/pattern_header.h"
#include "editing/editing_state.h"
#include "editing/join_neighbours.h"
#include "editing/outline_fill_tools.h"
#include "editing/sewing_attributes.h"
#include "editing/shape_input_tool.h"
#include "editing/shapes.h"
#include "tests/editing/editing_fixture.h"
#include "view/paint_state.h"
#include "view/tool.h"
#include "view/tool_ids.h"
#include "view/view_globals.h"

namespace {

using Points = std::vector<IntPoint>;

class OutlineFillTest : public sq5_test::EditingFixture {
 protected:
  void SetUp() override {
    EditingFixture::SetUp();
    g_PitchSatin = 500;
    g_PitchHorizontalZigzag = 500;
    g_PitchTatami = 400;
    g_MinSewPitch = 100;
  }

  // A listed shape through the absolute points.
  CShape* Shape(int kind, const Points& abs) {
    Points list{abs[0]};
    for (size_t i = 1; i < abs.size(); ++i)
      list.push_back({abs[i].x - abs[i - 1].x, abs[i].y - abs[i - 1].y});
    list.push_back({0, 0});
    CShape* s = sq5::NewShapeFromPoints(kind, static_cast<int>(abs.size()), list.data(), 0,
                                        nullptr);
    EXPECT_NE(s, nullptr);
    if (s != nullptr) doc.shapeList.AddTail(s);
    return s;
  }
  void Current(CShape* s) {
    g_CurElementKind = 1;
    g_CurShapePos = doc.shapeList.Find(s);
  }
  // The button-up on point i of the shape (view units).
  static sq5::ToolEvent OnPoint(const CShape* s, int i) {
    const IntPoint p = s->displayPoints[static_cast<size_t>(i)];
    return At(p);
  }
  static sq5::ToolEvent At(IntPoint p) {
    sq5::ToolEvent e;
    e.x = e.rawX = e.zx = p.x;
    e.y = e.rawY = e.zy = p.y;
    return e;
  }
  // The sub-tool in the sewing state, begun as its button begins it.
  static void Run(sq5::Tool& tool, int sub) {
    g_ToolState = sq5::kStateSewing;
    g_SubTool = sub;
    g_SubTool2 = sq5::kNoSubTool;
    tool.Begin(0);
  }
  // Every needle point of the sewing list.
  Points Needles() const {
    Points all;
    for (CSewing* e : doc.sewingList)
      for (const IntPoint& p : sq5::SewingAbsolutePoints(*e)) all.push_back(p);
    return all;
  }
  void ExpectToolAtItsStart() {
    EXPECT_EQ(g_ToolStep, 1);
    EXPECT_EQ(g_ToolPickPending, 0);
    EXPECT_TRUE(g_ToolPickList.empty());
    EXPECT_EQ(g_InputPointCount, 0);
  }
};

// The ladder: its left side runs from point 0 to 1, its right side from
// point 3 to 2.
const Points kLadder{{100, 100}, {100, 700}, {160, 700}, {160, 100}};

// Satin and horizontal zigzag: the two points of each side of an open
// shape are picked; the fourth pick makes the element between the sides.
TEST_F(OutlineFillTest, TwoSideFillsSewBetweenTheSidesPickedThroughTheTool) {
  struct Case {
    const char* what;
    sq5::Tool& tool;
    int sub;
    int kind;
  };
  const Case cases[] = {
      {"satin", sq5::SatinTool(), sq5::kSubSatin, kSewSatin},
      {"horizontal zigzag", sq5::HorizontalZigzagTool(), sq5::kSubHorizontalZigzag,
       kSewHorizontalZigzag},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    doc.DeleteContents();
    sq5::ResetEditingState();
    g_CurSewingPos = nullptr;
    host.messages.clear();
    CShape* shape = Shape(kShapePolyline, kLadder);
    Current(shape);
    Run(c.tool, c.sub);
    EXPECT_EQ(g_ToolPickPending, 1);  // the current shape is the first pick
    EXPECT_EQ(c.tool.Finish(sq5::ToolEvent{}), sq5::AfterFinish::kLeaveAsIs);
    EXPECT_EQ(g_ToolStep, 2);
    ASSERT_EQ(g_ToolPickList, (std::vector<CObject*>{shape}));
    EXPECT_EQ(g_ToolPickCount, 1);

    // Beside the outline: a beep, nothing picked.
    const int beeps = host.beeps;
    c.tool.ButtonUp(At({400, 900}));
    EXPECT_EQ(host.beeps, beeps + 1);
    EXPECT_EQ(sq5::g_OutlinePointCount, 0);

    c.tool.ButtonUp(OnPoint(shape, 0));
    c.tool.ButtonUp(OnPoint(shape, 1));
    EXPECT_EQ(g_ToolPickCount, 2);  // the first side is complete
    EXPECT_EQ(g_ToolPickList.size(), 2u);
    EXPECT_TRUE(doc.sewingList.IsEmpty());
    const std::vector<int> before = Counters();
    c.tool.ButtonUp(OnPoint(shape, 3));
    c.tool.ButtonUp(OnPoint(shape, 2));

    EXPECT_EQ(host.messages, std::vector<int>{});
    ASSERT_EQ(doc.sewingList.GetCount(), 1);
    const CSewing* e = doc.sewingList.GetHead();
    EXPECT_EQ(e->kind, c.kind);
    EXPECT_EQ(g_CurSewingPos, doc.sewingList.GetHeadPosition());
    EXPECT_EQ(g_PatternModified, 1);
    EXPECT_NE(Counters(), before);  // its own undo step
    const Points needles = Needles();
    ASSERT_GE(needles.size(), 10u);
    int left = 0, right = 0;
    for (const IntPoint& p : needles) {
      EXPECT_TRUE(p.y >= 100 && p.y <= 700) << p.x << "," << p.y;
      if (p.x == 100) ++left;
      if (p.x == 160) ++right;
    }
    // The stitches cross between the two picked sides.
    EXPECT_GT(left, 3);
    EXPECT_GT(right, 3);
    if (c.kind == kSewSatin) {
      EXPECT_EQ(needles.front(), (IntPoint{100, 100}));  // the first side's first pick
      EXPECT_EQ(left + right, static_cast<int>(needles.size()));
      for (size_t i = 1; i < needles.size(); ++i)
        EXPECT_NE(needles[i].x, needles[i - 1].x) << i;
    }
    ExpectToolAtItsStart();
  }
}

// Area tatami: the outer outline, then the holes (a second pick of a hole
// takes it back, an outline not inside the outer one is refused), then
// the two direction points; the fill leaves out only the holes picked.
TEST_F(OutlineFillTest, AreaTatamiFillsTheOuterOutlineLeavingOutThePickedHoles) {
  for (const bool withHole : {true, false}) {
    SCOPED_TRACE(withHole ? "with the hole" : "without the hole");
    doc.DeleteContents();
    sq5::ResetEditingState();
    host.messages.clear();
    g_CurSewingPos = nullptr;
    CShape* outer =
        Shape(kShapePolygon, {{100, 100}, {1100, 100}, {1100, 1100}, {100, 1100}, {100, 100}});
    CShape* hole =
        Shape(kShapePolygon, {{500, 500}, {700, 500}, {700, 700}, {500, 700}, {500, 500}});
    CShape* outside = Shape(kShapePolygon,
                            {{1500, 1500}, {1700, 1500}, {1700, 1700}, {1500, 1700}, {1500, 1500}});
    sq5::Tool& tool = sq5::AreaTatamiTool();
    Current(outer);
    Run(tool, sq5::kSubAreaTatami);
    EXPECT_EQ(tool.Finish(sq5::ToolEvent{}), sq5::AfterFinish::kLeaveAsIs);
    EXPECT_EQ(g_ToolStep, 2);

    tool.ButtonUp(OnPoint(hole, 1));
    EXPECT_EQ(g_ToolPickList, (std::vector<CObject*>{outer, hole}));
    tool.ButtonUp(OnPoint(hole, 2));  // taken back
    EXPECT_EQ(g_ToolPickList, (std::vector<CObject*>{outer}));
    EXPECT_EQ(g_ToolPickCount, 1);
    tool.ButtonUp(OnPoint(outside, 0));
    EXPECT_EQ(g_ToolPickList, (std::vector<CObject*>{outer}));
    ASSERT_FALSE(host.messages.empty());
    EXPECT_EQ(host.messages.back(), sq5::kMsgSelectedElementInvalid);
    if (withHole) tool.ButtonUp(OnPoint(hole, 0));
    EXPECT_EQ(g_ToolPickCount, withHole ? 2 : 1);
    EXPECT_EQ(g_ToolPickIndexes.size(), g_ToolPickList.size());

    EXPECT_EQ(tool.Finish(sq5::ToolEvent{}), sq5::AfterFinish::kLeaveAsIs);
    EXPECT_EQ(g_ToolStep, 3);
    EXPECT_EQ(g_InputPointCount, 0);
    // Without both direction points the finish is refused.
    g_FinishRefused = 0;
    tool.Finish(sq5::ToolEvent{});
    EXPECT_EQ(g_FinishRefused, 1);
    EXPECT_TRUE(doc.sewingList.IsEmpty());
    g_FinishRefused = 0;
    tool.Click(At({100, 100}));
    tool.Click(At({1100, 100}));
    EXPECT_EQ(g_InputPointCount, 2);
    EXPECT_EQ(g_FinishRefused, 0);
    tool.Click(At({600, 600}));  // a third point is refused
    EXPECT_EQ(g_InputPointCount, 2);
    EXPECT_EQ(g_FinishRefused, 1);
    EXPECT_EQ(sq5::g_InputPoints[2], (IntPoint{1100, 100}));
    g_FinishRefused = 0;

    tool.Finish(sq5::ToolEvent{});
    EXPECT_EQ(g_FinishRefused, 0);
    ASSERT_FALSE(doc.sewingList.IsEmpty());
    for (CSewing* e : doc.sewingList) EXPECT_EQ(e->kind, kSewAreaTatami);
    int inHole = 0;
    const Points needles = Needles();
    ASSERT_GE(needles.size(), 20u);
    for (const IntPoint& p : needles) {
      EXPECT_TRUE(p.x >= 100 && p.x <= 1100 && p.y >= 100 && p.y <= 1100)
          << p.x << "," << p.y;
      if (p.x > 510 && p.x < 690 && p.y > 510 && p.y < 690) ++inHole;
    }
    if (withHole) EXPECT_EQ(inHole, 0);
    else EXPECT_GT(inHole, 0);
    EXPECT_EQ(g_PatternModified, 1);
    ExpectToolAtItsStart();
  }
}

// A shape input with satin behind it hands its new shape to the satin
// tool as the first outline; the satin goes into the shape input's undo
// step, and the tool returns to the shape input afterwards.
TEST_F(OutlineFillTest, AShapeInputHandsItsShapeToTheSatinBehindIt) {
  g_ToolState = sq5::kStateShape;
  g_SubTool = sq5::kSubPolyline;
  g_SubTool2 = sq5::kSubSatin;
  sq5::ToolInput& in = sq5::ShapeInputTool().Input();
  for (const IntPoint& p : kLadder) sq5::ShapeInputClick(in, p, p);
  ASSERT_EQ(in.pointCount, 4);
  ASSERT_EQ(sq5::FinishShapeInput(in), 0);
  ASSERT_EQ(doc.shapeList.GetCount(), 1);
  CShape* shape = doc.shapeList.GetHead();
  EXPECT_EQ(g_ToolState, sq5::kStateSewing);
  EXPECT_EQ(g_SubTool, sq5::kSubSatin);
  EXPECT_EQ(g_ToolStep, 2);
  EXPECT_EQ(g_ToolPickPending, 1);
  EXPECT_EQ(g_ToolPickList, (std::vector<CObject*>{shape}));
  EXPECT_EQ(g_ToolPickCount, 1);
  EXPECT_TRUE(doc.sewingList.IsEmpty());

  const std::vector<int> afterShape = Counters();
  sq5::Tool& satin = sq5::SatinTool();
  for (const int i : {0, 1, 3, 2}) satin.ButtonUp(OnPoint(shape, i));
  ASSERT_EQ(doc.sewingList.GetCount(), 1);
  EXPECT_EQ(doc.sewingList.GetHead()->kind, kSewSatin);
  EXPECT_EQ(sq5::SewingAbsolutePoints(*doc.sewingList.GetHead()).front(), (IntPoint{100, 100}));
  EXPECT_EQ(Counters(), afterShape);  // no undo step of its own
  EXPECT_EQ(g_ToolState, sq5::kStateShape);
  EXPECT_EQ(g_SubTool, sq5::kSubPolyline);
  EXPECT_EQ(g_SubTool2, sq5::kSubSatin);
  ExpectToolAtItsStart();
}

}  // namespace
