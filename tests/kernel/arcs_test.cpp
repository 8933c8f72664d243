/*
 * Checks plane-geometry helpers, ruler tick layout and point mirroring against small figures whose
 * answers can be worked out by hand. Calls that build a result return a status and write through
 * output pointers; 0 means the outputs hold an answer, so ASSERT_EQ stops a test before it reads
 * them. Degenerate or refused input gives a nonzero status. Side, box and duplicate checks instead
 * return their answer directly.
 */
#include "kernel/arcs.h"

#include <gtest/gtest.h>

#include <cmath>

#include "kernel/mirror_join.h"
#include "kernel/ruler.h"

namespace {

TEST(CircleFrom3Points, CentreAndDegenerateCases) {
  double cx = 9, cy = 9;
  ASSERT_EQ(CircleFrom3Points(0, 0, 1, 1, 2, 0, &cx, &cy), 0);
  EXPECT_NEAR(cx, 1.0, 1e-12);
  EXPECT_NEAR(cy, 0.0, 1e-12);
  EXPECT_EQ(CircleFrom3Points(0, 0, 1, 1, 2, 2, &cx, &cy), 2);  // collinear
  EXPECT_EQ(CircleFrom3Points(0, 0, 0, 0, 2, 2, &cx, &cy), 2);  // coinciding
  EXPECT_EQ(CircleFrom3Points(0, 0, 5, 5, 5, 5, &cx, &cy), 2);
}

TEST(GetPointSideOfLine, Sides) {
  EXPECT_EQ(GetPointSideOfLine(0, 0, 10, 0, 5, 5), 1);
  EXPECT_EQ(GetPointSideOfLine(0, 0, 10, 0, 5, -5), 2);
  // (20, 0) lies past the segment's end but still on its line, so the answer is 0: the side is
  // taken against the endless line.
  EXPECT_EQ(GetPointSideOfLine(0, 0, 10, 0, 20, 0), 0);
  EXPECT_EQ(GetPointSideOfLine(0, 0, 0, 0, 5, 5), 0);
  EXPECT_EQ(GetPointSideOfLine(0, 0, 10, 0, 0, 0), 0);
}

TEST(IntersectLines, CrossingAndParallel) {
  const int l1[4] = {0, 0, 10, 10}, l2[4] = {0, 10, 10, 0}, l3[4] = {0, 1, 10, 11};
  IntPoint p{};
  ASSERT_EQ(IntersectLines(l1, l2, &p), 0);
  EXPECT_EQ(p, (IntPoint{5, 5}));
  EXPECT_EQ(IntersectLines(l1, l3, &p), 2);
  const int dot[4] = {3, 3, 3, 3};
  EXPECT_EQ(IntersectLines(l1, dot, &p), 2);
}

TEST(SmallMeasures, DistanceAngleDecimalsBoxAndDuplicates) {
  const IntPoint a{0, 0}, b{3, 4}, c{1, 1};
  EXPECT_EQ(GetRoundedDistance(&a, &b), 5);
  const IntPoint x{1, 0}, y{0, 1}, z{0, 0};
  EXPECT_NEAR(GetAngleBetweenVectors(&x, &y), std::atan2(1.0, 0.0), 1e-12);
  EXPECT_EQ(GetAngleBetweenVectors(&x, &z), 0.0);
  EXPECT_DOUBLE_EQ(RoundToDecimals(169.99951, 3), 170.0);
  EXPECT_DOUBLE_EQ(RoundToDecimals(-2.5, 0), -2.0);  // printf rounds half to even
  // The box spans x 0..2 and y 0..4. Point (1, 1) is inside it though off the segment, which
  // passes x = 1 at y = 2.
  const int seg[4] = {0, 4, 2, 0};
  EXPECT_EQ(IsPointInSegmentBox(seg, &c), 1);
  EXPECT_EQ(IsPointInSegmentBox(seg, &b), 0);
  // Only neighbouring repeats collapse, in place: the last (1, 1) survives because (2, 2) stands
  // between it and the first pair.
  IntPoint pts[] = {{1, 1}, {1, 1}, {2, 2}, {2, 2}, {1, 1}};
  EXPECT_EQ(RemoveDuplicatePoints(5, pts), 3);
  EXPECT_EQ(pts[2], (IntPoint{1, 1}));
}

TEST(MakeArcFromBulge, HalfCircleLargeArcAndRefusals) {
  const double chord[4] = {0, 0, 100, 0};
  int arc[6];
  ASSERT_EQ(MakeArcFromBulge(1.0, chord, arc), 0);  // half circle, counter-clockwise
  EXPECT_EQ(arc[0], 0);
  EXPECT_EQ(arc[2], 50);
  EXPECT_EQ(arc[3], -50);  // right of the chord direction for a positive bulge
  EXPECT_EQ(arc[4], 100);
  // A bulge is the tangent of a quarter of the sweep, so the radius is 100 * (1 + 4) / 8 = 62.5
  // and the centre lies sqrt(62.5² - 50²) = 37.5 off the chord.
  ASSERT_EQ(MakeArcFromBulge(2.0, chord, arc), 0);  // more than half a turn
  EXPECT_LT(arc[3], -62);  // beyond the centre, which lies 37.5 below the chord
  ASSERT_EQ(MakeArcFromBulge(-1.0, chord, arc), 0);
  EXPECT_EQ(arc[3], 50);  // negative bulge: left of the chord direction
  const double tiny[4] = {0, 0, 1, 0};
  EXPECT_EQ(MakeArcFromBulge(1.0, tiny, arc), 10);
  EXPECT_EQ(MakeArcFromBulge(0.0, chord, arc), 10);  // straight: no arc
}

TEST(MakeArcFromCentre, MiddlePointAndRefusals) {
  // Direction 1 from 350 to 10 degrees puts the middle at 0 degrees.
  const double r = 1000.0;
  const double s = 350.0 * 3.14159265359 / 180, e = 10.0 * 3.14159265359 / 180;
  // Input order is start, end, centre, whereas the resulting arc holds start, middle, end.
  // Rounding gives (985, -174) and (985, 174).
  const int points[6] = {static_cast<int>(std::lround(r * std::cos(s))),
                         static_cast<int>(std::lround(r * std::sin(s))),
                         static_cast<int>(std::lround(r * std::cos(e))),
                         static_cast<int>(std::lround(r * std::sin(e))), 0, 0};
  int arc[6];
  ASSERT_EQ(MakeArcFromCentre(1, points, arc), 0);
  EXPECT_EQ(arc[2], 1000);
  EXPECT_EQ(arc[3], 0);
  ASSERT_EQ(MakeArcFromCentre(2, points, arc), 0);  // clockwise: the long way round
  EXPECT_EQ(arc[2], -1000);
  // Start and end lie on one ray from the centre, at radii 10 and 20, so there is no sweep between
  // them.
  const int same[6] = {10, 0, 20, 0, 0, 0};
  EXPECT_EQ(MakeArcFromCentre(1, same, arc), 10);
  const int small[6] = {1, 0, 0, 1, 0, 0};
  EXPECT_EQ(MakeArcFromCentre(1, small, arc), 10);
}

TEST(ArcMeasures, LengthPointsAndExtent) {
  // Each point after the first is an offset from the one before. Flag 1 measures the arc, flag 0
  // the whole circle.
  const int half[6] = {100, 0, -100, 100, -100, -100};  // relative: (100,0)->(0,100)->(-100,0)
  double len = 0;
  ASSERT_EQ(GetArcLength3P(half, 1, &len), 0);
  EXPECT_NEAR(len, 3.14159265359 * 100, 1e-6);
  ASSERT_EQ(GetArcLength3P(half, 0, &len), 0);
  EXPECT_NEAR(len, 2 * 3.14159265359 * 100, 1e-6);
  const int line[6] = {0, 0, 1, 0, 1, 0};
  EXPECT_EQ(GetArcLength3P(line, 1, &len), 2);

  // Four steps write five points, both ends included, so the array needs one more slot than the
  // step count.
  IntPoint pts[5];
  GenerateArcPoints(10, 0, 0, 0, 3.14159265359, 4, pts);
  EXPECT_EQ(pts[0], (IntPoint{10, 0}));
  EXPECT_EQ(pts[2], (IntPoint{0, 10}));
  EXPECT_EQ(pts[4], (IntPoint{-10, 0}));

  // These points are absolute, unlike those for the length above. The upper half stops at y = 0;
  // flag 0 takes the full circle down to -100.
  const int upper[6] = {100, 0, 0, 100, -100, 0};
  int ax, ix, ay, iy;
  ASSERT_EQ(GetThreePointArcExtent(upper, 1, &ax, &ix, &ay, &iy), 0);
  EXPECT_EQ(ax, 100);
  EXPECT_EQ(ix, -100);
  EXPECT_EQ(ay, 100);
  EXPECT_EQ(iy, 0);
  ASSERT_EQ(GetThreePointArcExtent(upper, 0, &ax, &ix, &ay, &iy), 0);
  EXPECT_EQ(iy, -100);
  const int edge[6] = {1999000, 0, 2000000, 1000, 2001000, 0};
  EXPECT_EQ(GetThreePointArcExtent(edge, 0, &ax, &ix, &ay, &iy), 10);
}

TEST(Ruler, StepsAndTicks) {
  int digit = 0, decade = 0;
  double spacing = 0;
  ASSERT_EQ(ChooseRulerStep(0.3, &digit, &spacing, &decade), 0);
  EXPECT_EQ(digit, 3);
  EXPECT_EQ(decade, -1);
  EXPECT_NEAR(spacing, 50.0, 1e-9);
  EXPECT_EQ(ChooseRulerStep(3000.5, &digit, &spacing, &decade), 1);
  EXPECT_EQ(ChooseRulerStep(0.009, &digit, &spacing, &decade), 1);
  EXPECT_EQ(decade, -100);
  // The step is digit * 10^decade: 0.3 stays 3 * 10^-1, while 8.0 moves up to 1 * 10^1.
  ASSERT_EQ(ChooseRulerStep(8.0, &digit, &spacing, &decade), 0);
  EXPECT_EQ(digit, 1);
  EXPECT_EQ(decade, 1);

  RulerLayout l{};
  l.clientWidth = 800;
  l.clientHeight = 600;
  l.canvasWidth = 3000;
  l.canvasHeight = 3000;
  // The window's middle falls on the canvas middle: 1100 + 800 / 2 = 1500 and 1200 + 600 / 2 =
  // 1500.
  l.viewOffsetX = 1100;
  l.viewOffsetY = 1200;
  l.zoom = 1.0;
  l.resolution = 100;
  ASSERT_EQ(ComputeRulerTicks(&l), 0);
  EXPECT_EQ(l.decade, 0);
  EXPECT_EQ(l.digitX, 5);
  EXPECT_EQ(l.digitY, -5);
  EXPECT_GT(l.spacingX, 0.0);
  l.clientWidth = 199;
  EXPECT_EQ(ComputeRulerTicks(&l), 1);
}

TEST(MirrorPointList, ModesAndOrderFixes) {
  const IntPoint in[] = {{10, 20}, {5, 0}, {0, 5}};  // (10,20) (15,20) (15,25)
  IntPoint out[3];
  const IntPoint A{0, 0}, B{10, 10};
  ASSERT_EQ(MirrorPointList(3, 10, 0, &A, &B, in, out), 0);
  EXPECT_EQ(out[0], (IntPoint{10, -20}));
  EXPECT_EQ(out[2], (IntPoint{0, -5}));
  // The mirrored positions (20, 10), (20, 15), (25, 15) are reversed before offsets are taken
  // again, giving (25, 15), (-5, 0), (0, -5).
  ASSERT_EQ(MirrorPointList(3, 30, 1, &A, &B, in, out), 0);  // about y = x, reversed
  EXPECT_EQ(out[0], (IntPoint{25, 15}));
  EXPECT_EQ(out[1], (IntPoint{-5, 0}));
  ASSERT_EQ(MirrorPointList(3, 40, 2, &A, &B, in, out), 0);
  EXPECT_EQ(out[0], (IntPoint{-10, -20}));
  EXPECT_EQ(out[1], (IntPoint{-5, -5}));  // (-15,-25) swapped in second place
  // Mode 30 mirrors about the line through both points, and equal points give it no direction.
  EXPECT_EQ(MirrorPointList(3, 30, 0, &A, &A, in, out), 10);
  EXPECT_EQ(MirrorPointList(3, 50, 0, &A, &B, in, out), 10);
  EXPECT_EQ(MirrorPointList(0, 10, 0, &A, &B, in, out), 10);
}

}  // namespace
