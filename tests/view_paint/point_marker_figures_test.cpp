// The six point-marker figures drawn offscreen, checked at their pixels.
#include <gtest/gtest.h>

#include "app/settings.h"
#include "tests/view_paint/drawing_fixture.h"
#include "view/paint_state.h"
#include "view/ui/paint_dc.h"
#include "view/ui/paint_markers.h"
#include "view/view_globals.h"
#include "tests/support/reset_all_state.h"

namespace point_marker_figures_test {
namespace {

// Draws markers on an offscreen canvas and reads single pixels back, so each figure is told by
// which pixels near its centre are painted and which stay white. The drawing functions also depend
// on global display settings, so the fixture resets the shared state around each test, and a test
// sets just the globals whose effect it checks.
constexpr uint32_t kWhite = RGB(255, 255, 255);
constexpr uint32_t kRed = RGB(255, 0, 0);

class PointMarkerFigures : public ::testing::Test {
 protected:
  void SetUp() override {
    sq5_test::ResetAllState();
    g_NeedleDisplayEmphasis = 0;
    g_CorrectionPointMode = 0;
  }
  void TearDown() override { sq5_test::ResetAllState(); }
  drawtest::Canvas canvas;
};

TEST_F(PointMarkerFigures, CircleCrossOfPointMarkerAndItsTwins) {
  DrawPointMarker(&canvas.painter, 20, 20, RGB(0, 0, 255), R2_COPYPEN);
  DrawPlainPointMarker(&canvas.painter, 60, 20, RGB(0, 0, 255), R2_COPYPEN);
  canvas.painter.setPen(sq5::MakePen(RGB(0, 0, 255), 1));
  DrawPointMarkerCurrentPen(&canvas.painter, 100, 20);
  // No colour is passed here, yet without emphasis the needle marker must come out in the same
  // blue as its three twins.
  DrawNeedlePointMarker(&canvas.painter, 140, 20, nullptr, 0);
  for (int x : {20, 60, 100, 140}) {
    SCOPED_TRACE(x);
    EXPECT_EQ(canvas.At(x, 20), RGB(0, 0, 255));      // horizontal stroke at y
    EXPECT_EQ(canvas.At(x - 2, 21), RGB(0, 0, 255));  // and at y + 1
    EXPECT_EQ(canvas.At(x, 22), RGB(0, 0, 255));      // vertical stroke
    EXPECT_EQ(canvas.At(x + 4, 20), kWhite);          // nothing beyond radius 2
    EXPECT_EQ(canvas.At(x, 24), kWhite);
  }
}

TEST_F(PointMarkerFigures, EmphasisedSquareAndTraceDot) {
  g_NeedleDisplayEmphasis = 1;
  DrawPointMarker(&canvas.painter, 20, 20, RGB(0, 0, 255), R2_COPYPEN);
  DrawNeedlePointMarker(&canvas.painter, 60, 20, nullptr, 0);
  EXPECT_EQ(canvas.At(20, 20), RGB(0, 0, 255));  // filled in the colour
  EXPECT_EQ(canvas.At(60, 20), RGB(0, 255, 0));  // needle points in green
  // Both samples are corners 3 pixels from the centre (60, 20): (57, 23) ends the left edge, (63,
  // 17) the right one.
  EXPECT_EQ(canvas.At(57, 23), RGB(128, 128, 128));  // grey top-left edges
  EXPECT_EQ(canvas.At(63, 17), RGB(0, 0, 0));        // black bottom-right edges
  g_NeedleDisplayEmphasis = 0;
  g_ToolState = 50;
  DrawNeedlePointMarker(&canvas.painter, 100, 20, nullptr, 0);
  // One pixel right of the centre already tells the dot from the cross, whose horizontal stroke
  // would cover it.
  EXPECT_EQ(canvas.At(101, 20), kWhite);  // the trace state: a dot only
}

TEST_F(PointMarkerFigures, ColourCodingHidesNeedleMarkers) {
  g_ShowTensionColours = 1;
  DrawNeedlePointMarker(&canvas.painter, 20, 20, nullptr, 0);
  EXPECT_EQ(canvas.At(20, 20), kWhite);
}

TEST_F(PointMarkerFigures, RedCrossAndRedCircleAndXorErases) {
  DrawRedCrossMark(&canvas.painter, 40, 40, R2_COPYPEN);
  EXPECT_EQ(canvas.At(35, 40), kRed);
  EXPECT_EQ(canvas.At(45, 40), kRed);
  EXPECT_EQ(canvas.At(40, 45), kRed);
  EXPECT_EQ(canvas.At(47, 40), kWhite);
  DrawRedCircleMark(&canvas.painter, 100, 40, R2_COPYPEN);
  EXPECT_EQ(canvas.At(106, 40), kRed);
  EXPECT_EQ(canvas.At(100, 46), kRed);
  EXPECT_EQ(canvas.At(100, 40), kWhite);
  // Red on white gives red under this mode, and red on red gives white again, so the second call
  // restores the background. The row read, 153 to 167, spans the radius of 6 with a pixel to
  // spare.
  DrawRedCircleMark(&canvas.painter, 160, 40, R2_NOTXORPEN);
  DrawRedCircleMark(&canvas.painter, 160, 40, R2_NOTXORPEN);
  for (int dx = -7; dx <= 7; ++dx) EXPECT_EQ(canvas.At(160 + dx, 40), kWhite) << dx;
}

}  // namespace

}  // namespace point_marker_figures_test
