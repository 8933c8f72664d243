// Tool overlays: what each tool shows over the pattern while it collects its
// picks, the other layer's markers, the origin mark of the view and the
// range check of elements made on arcs.
#include <gtest/gtest.h>

#include <vector>

#include "app/editor_globals.h"
#include "app/settings.h"
#include "editing/editing_tools.h"
#include "tests/view_paint/drawing_fixture.h"
#include "view/marks_points.h"
#include "view/paint_state.h"
#include "view/ui/layer_markers.h"
#include "view/ui/marks_overlays.h"
#include "view/ui/paint_elements.h"
#include "view/ui/paint_install.h"
#include "view/tool.h"
#include "view/view_globals.h"
#include "view/zoom.h"
#include "tests/support/reset_all_state.h"

using drawtest::Canvas;
using drawtest::Sewing;

namespace {

constexpr uint32_t kRed = RGB(255, 0, 0);
constexpr uint32_t kWhite = RGB(255, 255, 255);
constexpr uint32_t kBlack = RGB(0, 0, 0);
constexpr uint32_t kBlue = RGB(0, 0, 255);
constexpr uint32_t kBefore = RGB(192, 192, 0);
constexpr uint32_t kAfter = RGB(0, 255, 0);

class Overlays : public ::testing::Test {
 protected:
  void SetUp() override {
    sq5_test::ResetAllState();
    sq5::RegisterEditingTools();  // the tools draw their overlays
    g_Zoom = 1.0;
    g_ActiveLayer = 1;
    g_NeedleDisplayEmphasis = 0;
    g_ShowBothLayers = 0;
    g_ShowRelationPoints = 1;
    // Needles 0..3 at x = 0, 30, 60, 90 on the x axis.
    doc_.sewingList.AddTail(Sewing(kSewNormal, {0, 0}, {{0, 0}, {30, 0}, {30, 0}, {30, 0}}));
    g_EditDoc = &doc_;
    g_CurSewingPos = doc_.sewingList.GetHeadPosition();
    g_CurElementKind = 2;
  }
  void TearDown() override {
    g_Layer2Doc = nullptr;
    sq5_test::ResetAllState();
  }
  CSewing* First() { return doc_.sewingList.GetHead(); }
  void Inputs(const std::vector<IntPoint>& points) {  // entry 0 first
    sq5::ToolInput in = sq5::SharedToolInput();
    for (size_t i = 0; i < points.size(); ++i) sq5::SetInputPointScreen(in, int(i), points[i]);
    g_InputPointCount = int(points.size()) - 1;
  }
  void Picks(const std::vector<CObject*>& elements, const std::vector<int>& needles) {
    g_ToolPickList = elements;
    g_ToolPickIndexes = needles;
    g_ToolPickCount = int(elements.size());
  }
  CVRD42KDoc doc_;
};

TEST_F(Overlays, AddNeedlePointDrawsTheLineThroughTheInputPoints) {
  g_ToolState = 120;
  g_SubTool = 42;
  g_ToolPickPending = 1;
  g_CurNeedleIndex = 1;
  Inputs({{30, 0}, {30, 60}, {90, 60}});
  Canvas canvas;
  sq5::DrawToolOverlay(&canvas.painter);
  EXPECT_EQ(canvas.At(32, 1), kRed);      // the picked needle point
  EXPECT_EQ(canvas.At(0, 2), kBefore);
  EXPECT_EQ(canvas.At(60, 2), kAfter);
  EXPECT_EQ(canvas.At(30, 30), kBlack);   // entry 0 to input point 1
  EXPECT_EQ(canvas.At(60, 60), kBlack);   // input point 1 to 2
  EXPECT_EQ(canvas.At(90, 62), kBlack);   // marker of the last input point
  // Without a pending pick nothing is drawn.
  Canvas empty;
  g_ToolPickPending = 0;
  sq5::DrawToolOverlay(&empty.painter);
  EXPECT_EQ(empty.At(30, 30), kWhite);
}

TEST_F(Overlays, AddNeedlePointOnAFeedShowsTheDottedFeedInput) {
  CSewing* feed = Sewing(kSewFeed, {0, 100}, {{0, 100}, {90, 0}});
  doc_.sewingList.AddTail(feed);
  g_CurSewingPos = doc_.sewingList.GetTailPosition();
  g_ToolState = 120;
  g_SubTool = 42;
  g_ToolPickPending = 1;
  g_CurNeedleIndex = 0;
  Inputs({{0, 100}, {0, 200}});
  Canvas canvas;
  sq5::DrawToolOverlay(&canvas.painter);
  int blue = 0, white = 0;
  for (int y = 110; y < 190; ++y) (canvas.At(0, y) == kBlue ? blue : white) += 1;
  EXPECT_GT(blue, 20);   // dotted: blue and gaps
  EXPECT_GT(white, 20);
  EXPECT_EQ(canvas.At(0, 202), kBlue);  // marker of the input point
}

TEST_F(Overlays, DeleteNeedlePointsMarksEverySelectedPointInRed) {
  g_ToolState = 120;
  g_SubTool = 40;
  g_ToolPickPending = 1;
  g_NeedlePointSelection = {0, 1, 0, 1};
  g_CurPointScreenX = 90;
  Canvas canvas;
  sq5::DrawToolOverlay(&canvas.painter);
  EXPECT_EQ(canvas.At(30, 2), kRed);
  EXPECT_EQ(canvas.At(90, 2), kRed);
  EXPECT_EQ(canvas.At(60, 2), kBefore);  // within the element, skipping selected 1
  EXPECT_EQ(canvas.At(0, 2), kBefore);
}

TEST_F(Overlays, PointGroupMoveMarksTheRangeFromTheFirstPick) {
  g_ToolState = 120;
  g_SubTool = 47;
  g_ToolPickPending = 1;
  g_CurNeedleIndex = 3;
  Picks({First(), First()}, {1, 3});
  Canvas canvas;
  sq5::DrawToolOverlay(&canvas.painter);
  EXPECT_EQ(canvas.At(0, 2), kWhite);
  for (int x : {30, 60, 90}) EXPECT_EQ(canvas.At(x, 2), kRed) << x;
  EXPECT_EQ(canvas.At(30, 6), kRed);  // the circle mark of the first pick
  EXPECT_EQ(canvas.At(90, 6), kWhite);
}

TEST_F(Overlays, AreaTatamiDirectionCrossesAreDrawnAway) {
  g_ToolState = 110;
  g_SubTool = 25;
  g_ToolStep = 3;
  Inputs({{0, 0}, {20, 100}, {120, 100}});
  Canvas canvas;
  const QImage before = canvas.image.copy();
  sq5::DrawToolOverlay(&canvas.painter);
  EXPECT_EQ(canvas.At(70, 100), kBlack);
  EXPECT_EQ(canvas.At(20, 104), kRed);
  sq5::DrawToolOverlay(&canvas.painter);
  EXPECT_EQ(canvas.image, before);
}

TEST_F(Overlays, AddShapePointShowsPickedPointAndTheNewLine) {
  CShape* shape = drawtest::Shape(kShapePolyline, {{0, 150}, {60, 150}, {120, 150}});
  doc_.shapeList.AddTail(shape);
  g_CurShapePos = doc_.shapeList.GetHeadPosition();
  g_CurElementKind = 1;
  g_ToolState = 100;
  g_SubTool = 10;
  g_ToolStep = 3;
  g_CurNeedleIndex = 1;
  Inputs({{60, 150}, {90, 210}});
  Canvas canvas;
  sq5::DrawToolOverlay(&canvas.painter);
  EXPECT_EQ(canvas.At(60, 152), kRed);
  EXPECT_EQ(canvas.At(0, 152), kBefore);
  EXPECT_EQ(canvas.At(120, 152), kAfter);
  EXPECT_EQ(canvas.At(75, 180), kBlue);   // entry 0 to the input point
  EXPECT_EQ(canvas.At(90, 212), kBlue);   // its marker
}

TEST_F(Overlays, SplitElementCrossesAndPointDataCrossCircles) {
  g_ToolState = 100;
  g_SubTool = 13;
  g_ToolStep = 2;
  g_ToolPickPending = 1;
  g_ToolPickCount = 2;
  Inputs({{0, 0}, {40, 100}, {140, 100}});
  Canvas canvas;
  sq5::DrawToolOverlay(&canvas.painter);
  EXPECT_EQ(canvas.At(45, 100), kRed);    // cross arms beyond the input markers
  EXPECT_EQ(canvas.At(140, 105), kRed);
  EXPECT_EQ(canvas.At(40, 102), kBlue);   // marker of the input point
  // Only the first split point picked: one cross.
  g_ToolPickCount = 1;
  Canvas one;
  sq5::DrawToolOverlay(&one.painter);
  EXPECT_EQ(one.At(45, 100), kRed);
  EXPECT_EQ(one.At(145, 100), kWhite);
  g_SubTool = 9;  // point data input: a cross and circle at each point
  Canvas points;
  sq5::DrawToolOverlay(&points.painter);
  EXPECT_EQ(points.At(44, 100), kBlue);   // 9-pixel cross
  EXPECT_EQ(points.At(40, 102), kBlue);   // circle of radius 2
  EXPECT_EQ(points.At(46, 100), kWhite);
}

TEST_F(Overlays, CommandToolsHighlightPickedAndPresserPoints) {
  CMachine* a = drawtest::Command(doc_, First(), 1, kCmdStop, 0);
  CMachine* b = drawtest::Command(doc_, First(), 3, kCmdStop, 0);
  g_ToolState = 140;
  g_SubTool = 114;  // delete command: the picked marks in red
  Picks({a}, {1});
  Canvas canvas;
  sq5::DrawToolOverlay(&canvas.painter);
  EXPECT_EQ(canvas.At(a->markPoint.x + 6, a->markPoint.y - 6), kRed);
  EXPECT_EQ(canvas.At(b->markPoint.x + 6, b->markPoint.y - 6), kWhite);
  // Presser height: the point under the pointer and the first pick.
  g_SubTool = 105;
  g_ToolPickPending = 1;
  g_CurPointScreenX = 30;
  Picks({First()}, {3});
  Canvas presser;
  sq5::DrawToolOverlay(&presser.painter);
  EXPECT_EQ(presser.At(30, 2), kRed);
  EXPECT_EQ(presser.At(90, 2), kRed);
  EXPECT_EQ(presser.At(0, 2), kBefore);
}

TEST_F(Overlays, MoveCopyCommandsHighlightTheChainAndTheFirstPick) {
  CMachine* a = drawtest::Command(doc_, First(), 1, kCmdStop, 0);
  CMachine* b = drawtest::Command(doc_, First(), 1, kCmdThreadTrim, 0);
  g_ToolState = 140;
  g_SubTool = 125;
  g_ActiveLayer = 1;
  g_ToolPickLayer = 1;
  g_ToolCommandChain = a;
  Picks({First()}, {2});
  Canvas canvas;
  sq5::DrawToolOverlay(&canvas.painter);
  EXPECT_EQ(canvas.At(a->markPoint.x + 6, a->markPoint.y - 6), kRed);
  EXPECT_EQ(canvas.At(b->markPoint.x + 6, b->markPoint.y - 6), kRed);  // the whole chain
  EXPECT_EQ(canvas.At(60, 2), kRed);  // the first picked point
  // Picked on the other layer while only one is shown: neither.
  g_ToolPickLayer = 2;
  Canvas other;
  sq5::DrawToolOverlay(&other.painter);
  EXPECT_EQ(other.At(a->markPoint.x + 6, a->markPoint.y - 6), kWhite);
  EXPECT_EQ(other.At(60, 2), kWhite);
}

TEST_F(Overlays, CommandInsertionOnAWholeFeedDrawsTheFeedAsCurrent) {
  CSewing* feed = Sewing(kSewFeed, {0, 100}, {{0, 100}, {0, 100}});
  doc_.sewingList.AddTail(feed);
  g_CurSewingPos = doc_.sewingList.GetTailPosition();
  g_ToolState = 140;
  g_SubTool = 103;
  g_ToolPickPending = 1;
  g_CommandInsertPosition = 1;
  g_PickedElement = feed;
  g_WholeFeedPicked = 1;
  Canvas canvas;
  sq5::DrawToolOverlay(&canvas.painter);
  int red = 0;
  for (int y = 110; y < 190; ++y) red += canvas.At(0, y) == kRed ? 1 : 0;
  EXPECT_GT(red, 20);  // dotted red: the feed in the current kind
  EXPECT_EQ(canvas.At(30, 2), kWhite);  // no point markers
}

TEST_F(Overlays, PointSewingAndFeedInputShowTheirInputPoints) {
  g_ToolState = 110;
  g_SubTool = 21;  // point sewing: no pick needed
  Inputs({{0, 0}, {0, 100}, {100, 100}});
  Canvas canvas;
  sq5::DrawToolOverlay(&canvas.painter);
  EXPECT_EQ(canvas.At(50, 100), kBlack);
  EXPECT_EQ(canvas.At(100, 102), kBlack);
  g_SubTool = 20;  // feed input: dotted blue, blue markers
  Canvas feed;
  sq5::DrawToolOverlay(&feed.painter);
  int blue = 0;
  for (int x = 10; x < 90; ++x) blue += feed.At(x, 100) == kBlue ? 1 : 0;
  EXPECT_GT(blue, 20);
  EXPECT_LT(blue, 70);
  EXPECT_EQ(feed.At(100, 102), kBlue);
  EXPECT_EQ(feed.At(0, 50), kWhite);  // entry 0 is joined only for sub-tool 42
}

TEST_F(Overlays, CommandInsertionBeforeTheFirstElementShowsTheOrigin) {
  g_ToolState = 140;
  g_SubTool = 102;
  g_ToolPickPending = 1;
  g_CommandInsertPosition = 0;
  g_CurSewingPos = nullptr;
  Canvas canvas;
  sq5::DrawToolOverlay(&canvas.painter);
  EXPECT_EQ(canvas.At(-6, 0), kRed);         // origin mark, kind 0
  EXPECT_EQ(canvas.At(45, 0), kAfter);       // the first element as next neighbour
}

TEST_F(Overlays, OtherLayerPointMarkerFollowsTheRunningNeedleNumber) {
  CLAY2Doc other;
  // A feed is not counted: needle 1 here is needle 1 of the other's
  // first non-feed element.
  other.sewingList.AddTail(Sewing(kSewFeed, {0, 0}, {{0, 0}, {0, 200}}));
  other.sewingList.AddTail(Sewing(kSewNormal, {0, 200}, {{0, 0}, {50, 0}, {50, 0}}));
  // Layer 1 is edited: the other layer is layer 2.
  g_Layer2Doc = &other;
  IntPoint p{};
  EXPECT_EQ(sq5::MatchingLayerPoint(First(), 1, &p), other.sewingList.GetTail());
  EXPECT_EQ(p.x, 50);
  EXPECT_EQ(p.y, 200);
  EXPECT_EQ(sq5::MatchingLayerPoint(First(), 3, &p), nullptr);  // the other has fewer
  Canvas hidden;
  DrawLayerPointMarker(&hidden.painter, First(), 1, 1);
  EXPECT_EQ(hidden.At(50, 202), kWhite);  // both layers not shown
  g_ShowBothLayers = 1;
  Canvas shown;
  DrawLayerPointMarker(&shown.painter, First(), 1, 1);
  EXPECT_EQ(shown.At(50, 202), kRed);
  g_ShowRelationPoints = 0;
  Canvas noRelations;
  DrawLayerCircleMarker(&noRelations.painter, First(), 1, R2_COPYPEN);
  EXPECT_EQ(noRelations.At(50, 206), kWhite);
}

// Needle points and display points of an element at a tenth of the data.
CSewing* ScaledSewing(IntPoint start, const std::vector<IntPoint>& steps,
                      const std::vector<int>& codes) {
  CSewing* s = Sewing(kSewNormal, start, steps);
  s->pointCodes.assign(codes.begin(), codes.end());
  for (IntPoint& p : s->displayPoints) p = {p.x / 100, p.y / 100};
  return s;
}

TEST_F(Overlays, RangeCheckOfAnArcElementFollowsItsVertices) {
  g_Zoom = 0.01;
  g_CurSewingPos = nullptr;
  // Two arcs of 10000 each: the shape's own moves stay in range, the
  // needle run does not.
  CShape* arc = drawtest::Shape(kShapeArc, {{0, 0}, {5000, 3000}, {10000, 0}, {15000, 3000},
                                            {20000, 0}});
  for (IntPoint& p : arc->displayPoints) p = {p.x / 100, p.y / 100};
  doc_.shapeList.AddTail(arc);
  const std::vector<IntPoint> steps{{0, 0}, {5000, 3000}, {5000, -3000}, {5000, 3000},
                                    {5000, -3000}};
  CSewing* follows = ScaledSewing({0, 0}, steps, {0, 1, 0, 1, 0});
  follows->sourceShape = arc;
  doc_.sewingList.AddTail(follows);
  Canvas good;
  DrawRangeCheckMarks(&good.painter);
  EXPECT_EQ(good.At(100, 0), kWhite);
  // Same ends, but the middle vertex is not flagged: it does not follow
  // its shape, and its needle run is checked.
  CVRD42KDoc strayDoc;
  CSewing* strays = ScaledSewing({0, 0}, steps, {0, 1, 1, 1, 0});
  strays->sourceShape = arc;
  strayDoc.sewingList.AddTail(strays);
  g_EditDoc = &strayDoc;
  Canvas bad;
  DrawRangeCheckMarks(&bad.painter);
  EXPECT_EQ(bad.At(100, 0), g_RangeCheckColour);
  g_EditDoc = &doc_;
}

}  // namespace
