// Markers of the points before and after the current point.
#include <gtest/gtest.h>

#include <string>

#include "app/editor_globals.h"
#include "app/settings.h"
#include "editing/editing_tools.h"
#include "tests/view_paint/drawing_fixture.h"
#include "view/marks_points.h"
#include "view/paint_state.h"
#include "view/ui/marks_overlays.h"
#include "view/ui/marks_points_paint.h"
#include "view/tool.h"
#include "view/view_globals.h"
#include "tests/support/reset_all_state.h"

namespace {

TEST(MarkerEntries, CrossIntoNeighbouringElements) {
  const std::vector<IntPoint> a{{0, 0}, {1, 0}, {2, 0}};
  const std::vector<IntPoint> b{{10, 0}, {11, 0}, {12, 0}};
  const std::vector<IntPoint> empty;
  const std::vector<IntPoint> c{{20, 0}, {21, 0}, {22, 0}, {23, 0}};
  const std::vector<const std::vector<IntPoint>*> family{&a, &b, &empty, &c};
  sq5::MarkerEntry before[3], after[3];
  // Needle index 1 of b: point 0 of b (flag 0), then the last two of a.
  sq5::CollectMarkerEntries(family, 1, 1, false, before, after);
  EXPECT_EQ(before[0].point.x, 10);
  EXPECT_EQ(before[0].flag, 0);
  EXPECT_EQ(before[1].point.x, 2);
  EXPECT_EQ(before[1].flag, 1);
  EXPECT_EQ(before[2].point.x, 1);
  EXPECT_EQ(after[0].point.x, 12);
  EXPECT_EQ(after[1].point.x, 20);  // the empty element is skipped
  EXPECT_EQ(after[1].flag, 1);
  // The last point of b: the first three of the next element with points.
  sq5::CollectMarkerEntries(family, 1, 2, false, before, after);
  EXPECT_EQ(after[0].point.x, 20);
  EXPECT_EQ(after[2].point.x, 22);
  EXPECT_EQ(after[2].flag, 1);
  sq5::CollectMarkerEntries(family, 3, 0, true, before, after);
  EXPECT_TRUE(after[0].Empty());
  EXPECT_EQ(after[1].point.x, 21);
}

TEST(MarkerPainting, MovingToTheNextElementLeavesNoStaleMarkers) {
  sq5_test::ResetAllState();
  g_Zoom = 1.0;
  g_NeedleDisplayEmphasis = 0;
  CVRD42KDoc doc;
  doc.sewingList.AddTail(drawtest::Sewing(kSewNormal, {0, 0}, {{0, 0}, {30, 0}, {30, 0}}));
  doc.sewingList.AddTail(drawtest::Sewing(kSewNormal, {100, 0}, {{40, 0}, {30, 0}, {30, 0}}));
  g_EditDoc = &doc;
  drawtest::Canvas canvas;
  DrawCurrentPointMarkers(&canvas.painter, nullptr, 30, 0, -1, 1, 0);
  EXPECT_EQ(canvas.At(0, 2), RGB(192, 192, 0));    // point before
  EXPECT_EQ(canvas.At(60, 2), RGB(0, 255, 0));     // point after
  EXPECT_EQ(canvas.At(100, 2), RGB(0, 255, 0));    // first of the next element
  DrawCurrentPointMarkers(&canvas.painter, nullptr, 160, 0, -1, 2, 0);
  EXPECT_EQ(canvas.At(0, 2), RGB(0, 0, 0));        // old markers in the needle colour
  EXPECT_EQ(canvas.At(130, 2), RGB(192, 192, 0));
  EXPECT_EQ(sq5::g_PointMarkerSets[sq5::kMarkerSewing].listPosition, 2);
  g_EditDoc = nullptr;
}

TEST(MarkerPainting, WithinTheElementSkipsSelectedPoints) {
  sq5_test::ResetAllState();
  g_Zoom = 1.0;
  g_NeedleDisplayEmphasis = 0;
  CVRD42KDoc doc;
  doc.sewingList.AddTail(drawtest::Sewing(kSewNormal, {0, 0}, {{0, 0}, {30, 0}, {30, 0}}));
  doc.sewingList.AddTail(
      drawtest::Sewing(kSewNormal, {100, 0}, {{40, 0}, {30, 0}, {30, 0}, {30, 0}}));
  g_EditDoc = &doc;
  g_NeedlePointSelection = {0, 0, 1, 0};
  drawtest::Canvas canvas;
  DrawSewingMarkersInElement(&canvas.painter, nullptr, 130, 0, -1, 2);
  EXPECT_EQ(canvas.At(100, 2), RGB(192, 192, 0));
  EXPECT_EQ(canvas.At(160, 2), RGB(255, 255, 255));  // selected: skipped
  EXPECT_EQ(canvas.At(190, 2), RGB(0, 255, 0));
  EXPECT_EQ(canvas.At(60, 2), RGB(255, 255, 255));   // never into the neighbour
  g_EditDoc = nullptr;
}

TEST(ToolOverlays, MoveNeedlePointShowsTheCurrentPointInRed) {
  sq5_test::ResetAllState();
  sq5::RegisterEditingTools();  // the tools draw their overlays
  g_Zoom = 1.0;
  g_NeedleDisplayEmphasis = 0;
  CVRD42KDoc doc;
  doc.sewingList.AddTail(
      drawtest::Sewing(kSewNormal, {0, 0}, {{0, 0}, {30, 0}, {30, 0}, {30, 0}}));
  g_EditDoc = &doc;
  g_CurSewingPos = doc.sewingList.GetHeadPosition();
  g_ToolState = 120;
  g_SubTool = 41;
  g_ToolPickPending = 1;
  g_CurPointScreenX = 30;
  g_CurPointScreenY = 0;
  sq5::ToolInput in = sq5::SharedToolInput();
  sq5::SetInputPointScreen(in, 0, {30, 0});  // the point picked to be moved
  drawtest::Canvas canvas;
  sq5::DrawToolOverlay(&canvas.painter);
  EXPECT_EQ(canvas.At(30, 2), RGB(255, 0, 0));
  EXPECT_EQ(canvas.At(0, 2), RGB(192, 192, 0));
  EXPECT_EQ(canvas.At(60, 2), RGB(0, 255, 0));
  // The base-point cross of the scale tool is drawn to be drawn away.
  g_ToolState = 140;
  g_SubTool = 100;
  const QImage before = canvas.image.copy();
  sq5::DrawToolOverlay(&canvas.painter);
  EXPECT_NE(canvas.image, before);
  sq5::DrawToolOverlay(&canvas.painter);
  EXPECT_EQ(canvas.image, before);
  g_EditDoc = nullptr;
  sq5_test::ResetAllState();
}

}  // namespace
