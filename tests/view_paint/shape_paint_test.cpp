// Circles, arcs, splines, compound curves and point shapes.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "app/editor_globals.h"
#include "app/settings.h"
#include "tests/view_paint/drawing_fixture.h"
#include "kernel/splines.h"
#include "view/paint_state.h"
#include "view/ui/paint_elements.h"
#include "view/view_globals.h"
#include "tests/support/reset_all_state.h"

namespace {

// Draws hand-built shapes through DrawElement into an image and probes pixels where a curve must,
// or must not, have passed. A test hands over either a shape or a point shape, with null for the
// other, and deletes what it built. Zoom, needle emphasis and thumbnail mode are globals, so SetUp
// runs the reset first and then sets the values the probes rely on.
class ShapePaint : public ::testing::Test {
 protected:
  void SetUp() override {
    sq5_test::ResetAllState();
    g_Zoom = 1.0;
    g_NeedleDisplayEmphasis = 0;
  }
  void TearDown() override { g_EditDoc = nullptr; }
  // Counts the pure blue pixels in the 3x3 block around a point, 0 to 9, so a curve rounded one
  // pixel aside still counts.
  int GreyNear(const drawtest::Canvas& c, int x, int y) {
    int n = 0;
    for (int dx = -1; dx <= 1; ++dx)
      for (int dy = -1; dy <= 1; ++dy) n += c.At(x + dx, y + dy) == RGB(0, 0, 255);
    return n;
  }
};

TEST_F(ShapePaint, CircleThroughThreePointsIsWhole) {
  CShape* circle = drawtest::Shape(kShapeCircle, {{50, 0}, {0, 50}, {-50, 0}});
  drawtest::Canvas canvas;
  DrawElement(&canvas.painter, circle, nullptr, 0);
  EXPECT_GT(GreyNear(canvas, 0, -50), 0);  // the bottom, away from the points
  // 35² + 35² = 2450, a distance of about 49.5 from the centre, so the circle of radius 50 passes
  // within the probed block.
  EXPECT_GT(GreyNear(canvas, 35, -35), 0);
  delete circle;
}

TEST_F(ShapePaint, ArcBendsThroughItsMiddlePoint) {
  // Clockwise and counter-clockwise half circles.
  CShape* up = drawtest::Shape(kShapeArc, {{-50, 0}, {0, 50}, {50, 0}});
  // This arc's centre is (0, 100): (35, 65) lies on its lower half and (35, 135) on the missing
  // upper one.
  CShape* down = drawtest::Shape(kShapeArc, {{-50, 100}, {0, 50}, {50, 100}});
  drawtest::Canvas canvas;
  DrawElement(&canvas.painter, up, nullptr, 0);
  DrawElement(&canvas.painter, down, nullptr, 0);
  EXPECT_GT(GreyNear(canvas, 35, 35), 0);
  EXPECT_EQ(GreyNear(canvas, 35, -35), 0);  // not the other half
  EXPECT_GT(GreyNear(canvas, 35, 65), 0);
  EXPECT_EQ(GreyNear(canvas, 35, 135), 0);
  delete up;
  delete down;
}

TEST_F(ShapePaint, SplineOfManyPointsIsNotCutShort) {
  // A long wavy open spline whose drawing polyline needs far more than 5000
  // points at this zoom.
  std::vector<IntPoint> pts;
  KernelResult r = 0;
  int last = 0;
  // Doubles the point count until the result is 4; stopping there leaves pts and last describing
  // the spline that overflowed the buffer.
  for (int count = 400; count <= 12800 && r != 4; count *= 2) {
    pts.clear();
    for (int i = 0; i <= count; ++i) pts.push_back({i * 40, (i % 2) * 40});
    std::vector<IntPoint> small(5001);
    int n = 0;
    r = ApproximateSplineOnPoints(int(pts.size()), pts.data(), pts.data(), 5000, 1.0, &n,
                                  small.data());
    last = count * 40;
  }
  ASSERT_EQ(r, 4);  // a 5000-point buffer is too small for it
  CShape* spline = drawtest::Shape(kShapeOpenSpline, pts);
  g_Zoom = 1.0;
  drawtest::Canvas canvas;
  // Moves the spline's far end to column 350 with y pointing up, so a polyline cut short would
  // leave the window scanned below empty.
  canvas.painter.setTransform(QTransform(1, 0, 0, -1, -(last - 350), 250));
  DrawElement(&canvas.painter, spline, nullptr, 0);
  int blue = 0;
  for (int x = last - 300; x < last; ++x)
    for (int y = -20; y < 60; ++y) {
      // The same mapping by hand: x from last - 300 lands on columns 50 to 349, y from -20 to 59
      // on rows 270 to 191.
      const QRgb c = canvas.image.pixel(x - (last - 350), 250 - y);
      blue += (c & 0xFFFFFF) == 0x0000FF;
    }
  EXPECT_GT(blue, 100);
  delete spline;
}

TEST_F(ShapePaint, CompoundCurveDrawsEachPart) {
  // A polyline part and an arc part sharing (100, 0).
  CShape* compound =
      drawtest::Shape(kShapeOpenCompound, {{0, 0}, {100, 0}, {150, 50}, {200, 0}});
  compound->segmentTable = NewMltLine();
  compound->segmentTable->segmentCount = 2;
  compound->segmentTable->segmentKinds = {1, 3};
  // The counts add up to the four points: the arc's 2 leaves out its start, which is the
  // polyline's end.
  compound->segmentTable->segmentCounts = {2, 2};
  drawtest::Canvas canvas;
  DrawElement(&canvas.painter, compound, nullptr, 0);
  EXPECT_GT(GreyNear(canvas, 50, 0), 0);
  EXPECT_GT(GreyNear(canvas, 185, 35), 0);
  delete compound->segmentTable;
  delete compound;
}

TEST_F(ShapePaint, PointShapesShowCrosses) {
  CPntShape* points = NewPntShape();
  points->pointCount = 1;
  points->points = {{20, 20}};
  points->displayPoints = {{20, 20}};
  drawtest::Canvas canvas;
  DrawElement(&canvas.painter, nullptr, points, 1);
  // Probes four pixels out along two arms, which a mere dot at (20, 20) would not reach.
  EXPECT_EQ(canvas.At(24, 20), RGB(192, 192, 192));
  EXPECT_EQ(canvas.At(20, 24), RGB(192, 192, 192));
  delete points;
}

TEST_F(ShapePaint, ThumbnailDrawsStoredPointsScaled) {
  // Display points are ignored: the stored points are summed and scaled.
  CShape* line = drawtest::Shape(kShapePolyline, {{100, 100}, {300, 100}});
  line->displayPoints = {{-500, -500}, {-400, -500}};
  g_ThumbnailDrawing = 1;
  g_ThumbnailScale = 0.5;
  g_ThumbnailOffset = {10, 10};
  drawtest::Canvas canvas;
  DrawElement(&canvas.painter, line, nullptr, 0);
  g_ThumbnailDrawing = 0;
  EXPECT_EQ(canvas.At(100, 40), RGB(0, 0, 255));  // (200, 100) * 0.5 - 10
  // The scaled line runs from x 40 to 140 at y 40; with the offset but no scaling it would cross
  // this pixel, as 100 - 10 = 90.
  EXPECT_EQ(canvas.At(100, 90), RGB(255, 255, 255));
  delete line;
}

}  // namespace
