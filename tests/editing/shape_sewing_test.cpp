// Shape input and sewing creation on the core, without a window: the point
// checks and their messages, the stitches against the kernel's, the values
// an attribute records, and edits that fail leaving neither a change nor
// an undo step.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "app/current_setting_block.h"
#include "app/document.h"
#include "app/document_dump.h"
#include "app/document_globals.h"
#include "app/editor_globals.h"
#include "app/message_ids.h"
#include "app/model_table.h"
#include "app/pattern_header.h"
#include "app/undo.h"
#include "editing/editing_state.h"
#include "editing/join_neighbours.h"
#include "editing/sewing_attributes.h"
#include "editing/sewing_creation.h"
#include "editing/sewing_input_tools.h"
#include "editing/shape_input_tool.h"
#include "editing/shapes.h"
#include "kernel/compound_drops.h"
#include "kernel/needle_drops.h"
#include "kernel/zigzag.h"
#include "tests/editing/editing_fixture.h"
#include "view/editing_services.h"
#include "view/paint_state.h"
#include "view/view_globals.h"

namespace {

class ShapeSewingTest : public sq5_test::EditingFixture {
 protected:
  void SetUp() override {
    EditingFixture::SetUp();
    g_PitchZigzag = 2000;
    g_WidthZigzag = 1000;
    g_PitchStaggered = 3000;
    g_WidthStaggered = 1500;
  }

  void Tool(int sub, int pending = 0) {
    g_ToolState = 100;
    g_SubTool = sub;
    g_SubTool2 = pending;
  }
  // A click of the shape input at (x, y).
  void Click(int x, int y) {
    g_InputPointX = x;
    g_InputPointY = y;
    g_InputPointZoomedX = x;
    g_InputPointZoomedY = y;
    sq5::ShapeInputClick();
  }
};

// Every refusal of the point check, with the message it shows.
TEST_F(ShapeSewingTest, PointRefusalsAndTheirMessages) {
  struct Case {
    const char* what;
    int sub;
    std::vector<IntPoint> clicks;  // the last one is the one checked
    int refused;
    int message;  // 0: none
  };
  const std::vector<Case> cases = {
      {"polyline: the same point twice", 1, {{0, 0}, {0, 0}}, 1, 0},
      {"polyline: a new point", 1, {{0, 0}, {5, 0}}, 0, 0},
      {"spline: second point near the first", 5, {{0, 0}, {1, 1}}, 1, 0},
      {"spline: a doubled point is a corner", 5, {{0, 0}, {50, 0}, {50, 0}}, 0, 0},
      {"spline: a tripled point", 5, {{0, 0}, {50, 0}, {50, 0}, {50, 0}}, 1, 0},
      {"spline: near the previous point", 5, {{0, 0}, {50, 0}, {51, 1}}, 1, 0},
      {"circle: three points on a line", 2, {{0, 0}, {50, 0}, {100, 0}}, 1, 0},
      {"arc: three points on a line", 3, {{0, 0}, {50, 0}, {100, 0}}, 1, 0},
      {"arc: a real arc", 3, {{0, 0}, {50, 30}, {100, 0}}, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    sq5::ResetEditingState();
    host.messages.clear();
    Tool(c.sub);
    g_InputPointCount = 0;
    for (size_t i = 0; i < c.clicks.size(); ++i) {
      g_InputPointCount = static_cast<int>(i) + 1;
      sq5::g_InputPoints[i + 1] = c.clicks[i];
    }
    EXPECT_EQ(sq5::CheckInputPoint(sq5::ShapeInputTool().Input()), c.refused);
    EXPECT_EQ(sq5::g_EditRefused, c.refused);
    EXPECT_TRUE(c.message == 0 ? host.messages.empty()
                               : !host.messages.empty() && host.messages.back() == c.message);
  }
}

TEST_F(ShapeSewingTest, The513thPointGetsMessage92AndAPolygonCloses512OnlyOnItsStart) {
  Tool(1);
  for (int i = 0; i < 512; ++i) Click(i * 10, (i % 2) * 10);
  EXPECT_EQ(g_InputPointCount, 512);
  Click(9000, 9000);
  EXPECT_EQ(g_InputPointCount, 512);
  ASSERT_FALSE(host.messages.empty());
  EXPECT_EQ(host.messages.back(), sq5::kMsgTooManyInputPoints);

  sq5::ResetEditingState();
  g_InputPointCount = 0;
  host.messages.clear();
  Tool(4);
  for (int i = 0; i < 511; ++i) Click(i * 10, (i % 2) * 10);
  Click(5, 5000);  // a 512th point that is not the start
  EXPECT_EQ(g_InputPointCount, 511);
  EXPECT_EQ(host.messages.back(), sq5::kMsgTooManyInputPoints);
  Click(0, 0);     // the start closes the figure
  EXPECT_EQ(g_InputPointCount, 512);
}

// The main road on the core: a polyline with normal sewing pending gives a
// shape and a normal element whose stitches are the kernel's at the
// pattern's normal pitch, in one undo step.
TEST_F(ShapeSewingTest, PolylineWithPendingNormalSewingHasTheKernelsStitches) {
  Tool(1, 23);
  const std::vector<IntPoint> clicks{{0, 0}, {1000, 0}, {1000, 1000}, {0, 1000}};
  for (const IntPoint& p : clicks) Click(p.x, p.y);
  const std::vector<int> before = Counters();
  ASSERT_EQ(sq5::ShapeInputIncomplete(sq5::ShapeInputTool().Input()), 0);
  ASSERT_EQ(sq5::FinishShapeInput(sq5::ShapeInputTool().Input()), 0);
  ASSERT_EQ(doc.shapeList.GetCount(), 1);
  ASSERT_EQ(doc.sewingList.GetCount(), 1);
  const CSewing* e = doc.sewingList.GetHead();
  EXPECT_EQ(e->kind, kSewNormal);
  EXPECT_EQ(e->sourceShape, doc.shapeList.GetHead());

  const IntPoint list[4] = {{0, 0}, {1000, 0}, {0, 1000}, {-1000, 0}};
  const sq5_test::PolylineDrops drops = sq5_test::DropsAlong(list, 4, 2000 / 100);
  ASSERT_EQ(e->needleCount, static_cast<int>(drops.steps.size()) + 1);
  for (size_t i = 0; i < drops.steps.size(); ++i) {
    EXPECT_EQ(e->steps[i + 1], drops.steps[i]) << i;
    EXPECT_EQ(e->pointCodes[i + 1], drops.codes[i]) << i;
  }
  EXPECT_EQ(e->endPoint, (IntPoint{0, 1000}));
  const auto* attribute = e->AttributeAs<CAtrNormal>();
  ASSERT_NE(attribute, nullptr);
  EXPECT_EQ(attribute->pitch, 2000);
  EXPECT_EQ(attribute->speed, 0);
  EXPECT_EQ(g_TotalStitchCount, e->needleCount);
  // One snapshot for the shape and its sewing.
  EXPECT_EQ(Counters()[sq5::kUndoSteps], before[sq5::kUndoSteps] + 1);
}

// A pitch the kernel refuses: the message, and neither the shape, the
// sewing nor an undo step.
TEST_F(ShapeSewingTest, AFailedCreationLeavesTheDocumentAndTheUndoCountersAsTheyWere) {
  Tool(1);
  Click(0, 0);
  Click(500, 0);
  ASSERT_EQ(sq5::FinishShapeInput(sq5::ShapeInputTool().Input()), 0);
  const std::string pattern = sq5::DumpDocument(doc);
  const std::vector<int> counters = Counters();
  g_PitchNormal = 50;  // below one data unit: pitch 0
  host.messages.clear();

  // Along an existing shape.
  g_ToolState = 110;
  g_SubTool = 23;
  g_SubTool2 = 0;
  EXPECT_EQ(sq5::CreateSewingFromShape(sq5::SharedToolInput(), doc.shapeList.GetHead()), 1);
  EXPECT_EQ(host.messages, (std::vector<int>{sq5::kMsgCalculationError, sq5::kMsgSewingNotMade}));
  EXPECT_EQ(sq5::DumpDocument(doc), pattern);
  EXPECT_EQ(Counters(), counters);

  // With the shape input: the finish is refused, the input kept.
  host.messages.clear();
  Tool(1, 23);
  Click(0, 100);
  Click(600, 100);
  EXPECT_EQ(sq5::FinishShapeInput(sq5::ShapeInputTool().Input()), 1);
  EXPECT_EQ(g_InputPointCount, 2);
  EXPECT_EQ(sq5::DumpDocument(doc), pattern);
  EXPECT_EQ(Counters(), counters);
}

TEST_F(ShapeSewingTest, AShapeTheKernelRefusesIsNotAdded) {
  const std::vector<int> counters = Counters();
  Tool(2);
  // Three points the circle check lets through only when set by hand.
  g_InputPointCount = 3;
  sq5::g_InputPoints[1] = {0, 0};
  sq5::g_InputPoints[2] = {0, 0};
  sq5::g_InputPoints[3] = {0, 0};
  EXPECT_EQ(sq5::FinishShapeInput(sq5::ShapeInputTool().Input()), 1);
  EXPECT_EQ(host.messages, (std::vector<int>{sq5::kMsgShapeInvalid, sq5::kMsgShapeNotMade}));
  EXPECT_EQ(doc.shapeList.GetCount(), 0);
  EXPECT_EQ(Counters(), counters);
}

// A finish with no point pending (for a circle, Enter after the third
// click ended it) makes nothing, shows nothing and writes no undo step.
TEST_F(ShapeSewingTest, AFinishWithNothingPendingDoesNothing) {
  const std::vector<int> counters = Counters();
  for (const int tool : {1, 2, 9}) {
    Tool(tool);
    g_InputPointCount = 0;
    EXPECT_EQ(sq5::FinishShapeInput(sq5::ShapeInputTool().Input()), 1) << tool;
  }
  EXPECT_TRUE(host.messages.empty());
  EXPECT_EQ(doc.shapeList.GetCount(), 0);
  EXPECT_EQ(doc.pointShapeList.GetCount(), 0);
  EXPECT_EQ(Counters(), counters);
}

// Staggered sewing without its dialog: the stitches use the staggered
// conditions and the attribute records them, so a regeneration from the
// attribute gives the same stitches.
TEST_F(ShapeSewingTest, StaggeredAttributeRecordsTheValuesItsStitchesWereMadeWith) {
  const IntPoint list[2] = {{0, 0}, {3000, 0}};
  CShape* shape = sq5::NewShapeFromPoints(kShapePolyline, 2, list, 0, nullptr);
  ASSERT_NE(shape, nullptr);
  doc.shapeList.AddTail(shape);
  g_ToolState = 110;
  g_SubTool = 34;
  ASSERT_EQ(sq5::CreateSewingFromShape(sq5::SharedToolInput(), shape), 0);
  CSewing* e = doc.sewingList.GetHead();
  ASSERT_EQ(e->kind, kSewStaggered);
  const auto* a = e->AttributeAs<CAtrJigzag>();
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->normalPitch, 2000);
  EXPECT_EQ(a->zigzagPitch, 3000);
  EXPECT_EQ(a->width, 1500);
  EXPECT_EQ(a->staggerKind, 1);
  const std::vector<IntPoint> made = e->steps;
  g_CurrentZigzagPitch = 777;
  g_CurrentZigzagWidth = 777;
  sq5::LoadAttributeSettings(*e);
  ASSERT_EQ(sq5::RegenerateSewing(shape, e), 0);
  EXPECT_EQ(e->steps, made);
}

TEST_F(ShapeSewingTest, MultipleSewingMakesOffsetLayersAndKeepsTheOffsetSetting) {
  const IntPoint list[2] = {{0, 0}, {2000, 0}};
  CShape* shape = sq5::NewShapeFromPoints(kShapePolyline, 2, list, 0, nullptr);
  doc.shapeList.AddTail(shape);
  g_ToolState = 110;
  g_SubTool = 33;
  g_CurrentLayerType = kSewNormal;
  g_CurrentLayerCount = 3;
  g_CurrentOffsetAmount = 1000;  // 10 data units
  g_CurrentOffsetDirection = 1;
  host.dialogResults = {1};
  ASSERT_EQ(sq5::CreateSewingFromShape(sq5::SharedToolInput(), shape), 0);
  EXPECT_EQ(g_CurrentOffsetAmount, 1000);
  ASSERT_EQ(doc.sewingList.GetCount(), 3);
  ASSERT_EQ(doc.shapeList.GetCount(), 3);
  std::vector<int> ys;
  for (POSITION p = doc.sewingList.GetHeadPosition(); p != nullptr;)
    ys.push_back(doc.sewingList.GetNext(p)->startPoint.y);
  EXPECT_EQ(ys, (std::vector<int>{0, 10, 20}));
}

TEST_F(ShapeSewingTest, ASecondSewingOnASewnShapeGoesOnACopy) {
  const IntPoint list[3] = {{0, 0}, {1000, 0}, {0, 1000}};
  CShape* shape = sq5::NewShapeFromPoints(kShapePolyline, 3, list, 0, nullptr);
  doc.shapeList.AddTail(shape);
  g_ToolState = 110;
  g_SubTool = 23;
  ASSERT_EQ(sq5::CreateSewingFromShape(sq5::SharedToolInput(), shape), 0);
  ASSERT_EQ(sq5::CreateSewingFromShape(sq5::SharedToolInput(), shape), 0);
  ASSERT_EQ(doc.shapeList.GetCount(), 2);
  EXPECT_EQ(shape->sewingCount, 1);
  EXPECT_EQ(doc.shapeList.GetTail()->sewingCount, 1);
  // The second element follows the first, its first step the jump back.
  const CSewing* second = doc.sewingList.GetTail();
  EXPECT_EQ(second->steps[0], (IntPoint{-1000, -1000}));
}

TEST_F(ShapeSewingTest, ANewElementAfterAFeedMovesTheFeedsEnd) {
  CSewing* feed = NewSewing();
  feed->kind = kSewFeed;
  feed->startPoint = {0, 0};
  feed->steps = {{0, 0}, {100, 0}};
  feed->needleCount = 2;
  feed->pointCodes = {0, 0};
  sq5::RefreshSewingGeometry(*feed);
  g_CurSewingPos = doc.sewingList.AddTail(feed);
  const IntPoint list[2] = {{300, 0}, {1000, 0}};
  CShape* shape = sq5::NewShapeFromPoints(kShapePolyline, 2, list, 0, nullptr);
  doc.shapeList.AddTail(shape);
  POSITION at = nullptr;
  int result = -1;
  CSewing* e = sq5::NewSewingAlongShape(*shape, kSewNormal, 0, 0, &at, &result);
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(feed->endPoint, (IntPoint{300, 0}));
  EXPECT_EQ(e->steps[0], (IntPoint{0, 0}));
}

TEST_F(ShapeSewingTest, OffsetOfACircleStaysACircle) {
  const IntPoint list[3] = {{0, 0}, {500, 500}, {500, -500}};
  CShape* circle = sq5::NewShapeFromPoints(kShapeCircle, 3, list, 0, nullptr);
  ASSERT_NE(circle, nullptr);
  doc.shapeList.AddTail(circle);
  g_CurrentOffsetAmount = 5000;
  POSITION at = nullptr;
  CShape* offset = sq5::NewOffsetShape(*circle, &at);
  ASSERT_NE(offset, nullptr);
  EXPECT_EQ(offset->kind, kShapeCircle);
  EXPECT_EQ(doc.shapeList.GetCount(), 2);
}

// A compound curve (a polyline part and an arc part) sewn with normal and
// zigzag sewing: the kernel's drops, and zigzag codes that mark the hit
// vertices of the parts.
TEST_F(ShapeSewingTest, CompoundCurvesAreSewnWithTheKernelsCompoundDrops) {
  const IntPoint list[5] = {{0, 0}, {1000, 0}, {0, 1000}, {500, 500}, {500, -500}};
  const ShapeSegment parts[2] = {{kSegmentPolyline, 3}, {kSegmentArc, 2}};
  CShape* shape = sq5::NewShapeFromPoints(kShapeOpenCompound, 5, list, 2, parts);
  ASSERT_NE(shape, nullptr);
  ASSERT_NE(shape->segmentTable, nullptr);
  doc.shapeList.AddTail(shape);
  POSITION at = nullptr;
  int result = -1;
  CSewing* normal = sq5::NewSewingAlongShape(*shape, kSewNormal, 0, 0, &at, &result);
  ASSERT_NE(normal, nullptr);
  const double pitch = 20;
  std::vector<IntPoint> drops(kNeedleBufferSize + 1);
  std::vector<int> codes(kNeedleBufferSize + 1);
  int count = 0;
  ASSERT_EQ(GenerateCompoundNeedleDrops(&pitch, 5, list, 2, parts, kMaxNeedleMoves, &count,
                                        drops.data(), codes.data(), 1, 0, 0, 0, 0, 160), 0);
  ASSERT_EQ(normal->needleCount, count + 1);
  for (int i = 0; i < count; ++i)
    EXPECT_EQ(normal->steps[static_cast<size_t>(i) + 1], drops[static_cast<size_t>(i)]) << i;

  CSewing* zigzag = sq5::NewSewingAlongShape(*shape, kSewZigzag, 0, 0, &at, &result);
  ASSERT_NE(zigzag, nullptr);
  EXPECT_EQ(doc.shapeList.GetCount(), 2);  // the second sewing is on a copy
  EXPECT_EQ(zigzag->pointCodes.front(), 0);
  EXPECT_EQ(zigzag->pointCodes.back(), 0);
}

}  // namespace

namespace {

// Each accepted point of shape input, feed and point sewing is
// acknowledged with one standard beep; a refused point gives the refusal
// beep instead. A finished shape resets an open coordinate window's rows.
TEST_F(ShapeSewingTest, AcceptedPointsBeepAndAFinishedShapeResetsTheCoordinateWindow) {
  struct Case {
    const char* what;
    int state, sub;
    void (*click)();
    std::vector<IntPoint> clicks;
    int accepted, refused;
  };
  const std::vector<Case> cases = {
      {"polyline", 100, 1, &sq5::ShapeInputClick, {{0, 0}, {50, 0}, {50, 0}, {80, 20}}, 3, 1},
      {"point sequence", 100, 9, &sq5::ShapeInputClick, {{0, 0}, {30, 0}}, 2, 0},
      {"point sewing", 110, 21, [] { sq5::PointSewingClick(sq5::PointSewingTool().Input()); },
       {{0, 0}, {20, 0}, {5000, 0}}, 2, 1},
      {"feed from the origin", 110, 20, [] { sq5::FeedInputClick(sq5::FeedInputTool().Input()); },
       {{0, 0}, {300, 40}}, 2, 0},
      {"feed away from every end", 110, 20,
       [] { sq5::FeedInputClick(sq5::FeedInputTool().Input()); }, {{700, 700}}, 0, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    sq5::ResetEditingState();
    g_InputPointCount = 0;
    host.beeps = host.standardBeeps = 0;
    g_ToolState = c.state;
    g_SubTool = c.sub;
    g_SubTool2 = 0;
    for (IntPoint p : c.clicks) {
      g_InputPointX = g_InputPointZoomedX = p.x;
      g_InputPointY = g_InputPointZoomedY = p.y;
      c.click();
    }
    EXPECT_EQ(host.standardBeeps, c.accepted);
    EXPECT_EQ(host.beeps, c.refused);
    EXPECT_EQ(g_InputPointCount, c.accepted);
  }

  // The coordinate window is open and takes the shape's points: the finish
  // empties its rows and tells the view not to refill them.
  int resets = 0;
  sq5_test::Scripted().inputAids().keyboardInputAccepted = [](int kind) { return kind == 3 ? 1 : 0; };
  sq5_test::Scripted().inputAids().resetKeyboardRows = [&](int keepFocus) {
    EXPECT_EQ(keepFocus, 0);
    ++resets;
  };
  sq5::ResetEditingState();
  g_InputPointCount = 0;
  Tool(1);
  Click(0, 0);
  Click(100, 0);
  ASSERT_EQ(sq5::FinishShapeInput(sq5::ShapeInputTool().Input()), 0);
  EXPECT_EQ(resets, 1);
  EXPECT_EQ(sq5::g_EditRefused, 2);
  // A circle finishes itself on its third click, with the same reset.
  Tool(2);
  Click(0, 0);
  Click(50, 50);
  Click(100, 0);
  EXPECT_EQ(g_InputPointCount, 0);
  EXPECT_EQ(resets, 2);
  // With the window closed nothing is reset and the flag stays as checked.
  sq5_test::Scripted().inputAids().keyboardInputAccepted = [](int) { return 0; };
  Tool(1);
  Click(0, 100);
  Click(100, 100);
  ASSERT_EQ(sq5::FinishShapeInput(sq5::ShapeInputTool().Input()), 0);
  EXPECT_EQ(resets, 2);
  EXPECT_EQ(sq5::g_EditRefused, 0);
}

}  // namespace
