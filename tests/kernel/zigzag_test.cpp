/*
 * Checks the zigzag generators from the smallest piece up: one straight segment, the extra points
 * set into its legs, one arc, then whole polylines, arc chains, splines and compounds. The
 * generators for one piece allocate their points, so the helpers copy them into a vector and free
 * them. Those for whole shapes fill a buffer of the caller with relative moves, which Walk adds up
 * from the start point. Exact points are compared where they are easy to work out; elsewhere the
 * tests look at the side of the first stitch and at the end point.
 */
#include "kernel/zigzag.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <vector>

#include "kernel_test_util.h"

namespace {

using sq5::test::Rel;
using sq5::test::Walk;

std::vector<IntPoint> Segment(IntPoint a, IntPoint b, int pitch, int width, int dir, int base,
                              int stagger, int* rc) {
  // The pointer starts null, so the free below is valid after a refusal too. The caller then gets
  // an empty vector along with the code in rc.
  IntPoint* pts = nullptr;
  int n = 0;
  *rc = GenerateZigzagOnSegment(&a, &b, pitch, width, dir, base, stagger, &n, &pts);
  std::vector<IntPoint> v;
  if (*rc == 0) v.assign(pts, pts + n);
  std::free(pts);
  return v;
}

TEST(GenerateZigzagOnSegment, CentreLineAndEdgeLayouts) {
  int rc = -1;
  // Five steps of 4 units: points at the quarter and three-quarter points of
  // each step, 2 units to the left (+y) and then to the right, then the end.
  const auto centre = Segment({0, 0}, {20, 0}, 4, 4, 0, 0, 0, &rc);
  ASSERT_EQ(rc, 0);
  const std::vector<IntPoint> expected = {{0, 0},  {1, 2},  {3, -2},  {5, 2},  {7, -2}, {9, 2},
                                          {11, -2}, {13, 2}, {15, -2}, {17, 2}, {19, -2}, {20, 0}};
  EXPECT_EQ(centre, expected);
  const auto right = Segment({0, 0}, {20, 0}, 4, 4, 1, 0, 0, &rc);
  EXPECT_EQ(right[1], (IntPoint{1, -2}));  // direction 1 starts on the right
  // With the line as one edge, the stitches swing the full width to one side instead of half the
  // width to both. A length of 10 at pitch 2 gives 5 steps of two points each, plus the start: 11.
  const auto edge = Segment({0, 0}, {10, 0}, 2, 4, 0, 1, 0, &rc);
  ASSERT_EQ(rc, 0);
  ASSERT_EQ(edge.size(), 11u);
  for (size_t i = 0; i < edge.size(); ++i) {
    EXPECT_EQ(edge[i], (IntPoint{static_cast<int>(i), i % 2 ? 4 : 0})) << i;
  }
  // The segment is shorter than the pitch but still gets one whole step: start, one point out,
  // end.
  const auto shortOne = Segment({0, 0}, {3, 0}, 8, 4, 0, 1, 0, &rc);
  ASSERT_EQ(rc, 0);
  EXPECT_EQ(shortOne.size(), 3u);  // one step
  // A segment without length has no direction and is refused. The call after it is refused for its
  // stagger value of 3.
  Segment({5, 5}, {5, 5}, 2, 4, 0, 0, 0, &rc);
  EXPECT_EQ(rc, 10);
  Segment({0, 0}, {10, 0}, 2, 4, 0, 0, 3, &rc);
  EXPECT_EQ(rc, 10);
}

TEST(BuildZigzagPoints, StaggerCounts) {
  const IntPoint z[5] = {{0, 0}, {3, 6}, {6, 0}, {9, 6}, {12, 0}};
  IntPoint* pts = nullptr;
  int n = 0;
  ASSERT_EQ(BuildZigzagPoints(5, z, 1, &n, &pts), 0);
  // Two points join the original 5. The first leg gets none, and the second gets its midpoint
  // (4.5, 3), rounded to (5, 3).
  EXPECT_EQ(n, 7);
  EXPECT_EQ(pts[2], (IntPoint{5, 3}));  // midpoint of (3,6) and (6,0), rounded half away
  std::free(pts);
  ASSERT_EQ(BuildZigzagPoints(5, z, 2, &n, &pts), 0);
  // Six points join the original 5. The first one, (1, 2), is a third of the way along the leg
  // from (0, 0) to (3, 6).
  EXPECT_EQ(n, 11);
  EXPECT_EQ(pts[1], (IntPoint{1, 2}));
  EXPECT_EQ(pts[10], z[4]);
  std::free(pts);
}

std::vector<IntPoint> ArcZigzag(int mode, IntPoint p1, IntPoint p2, int dir, int* rc) {
  // p1 and p2 are absolute, but the generator takes each point relative to the one before, so the
  // end is stored as p2 - p1.
  const IntPoint arc[3] = {{0, 0}, p1, {p2.x - p1.x, p2.y - p1.y}};
  IntPoint* pts = nullptr;
  int n = 0;
  *rc = GenerateZigzagOnArc(mode, arc, 10, 6, dir, 0, 0, &n, &pts);
  std::vector<IntPoint> v;
  if (*rc == 0) v.assign(pts, pts + n);
  std::free(pts);
  return v;
}

TEST(GenerateZigzagOnArc, FirstPointStaysLeftForBothTurningDirections) {
  // Counter-clockwise half circle from (0,0) over (100,100) to (200,0) about (100, 0)...
  int rc = -1;
  const auto cw = ArcZigzag(1, {100, 100}, {200, 0}, 0, &rc);  // clockwise travel
  ASSERT_EQ(rc, 0);
  // Travelling clockwise from (0,0) upwards, left is outside the circle.
  EXPECT_GT(std::hypot(cw[1].x - 100, cw[1].y), 100.0);
  const auto ccw = ArcZigzag(1, {100, -100}, {200, 0}, 0, &rc);  // counter-clockwise
  ASSERT_EQ(rc, 0);
  EXPECT_LT(std::hypot(ccw[1].x - 100, ccw[1].y), 100.0);  // left is inside
  EXPECT_EQ(cw.back(), (IntPoint{200, 0}));
  // A circle goes a full turn and ends on its start.
  const auto circle = ArcZigzag(0, {100, 100}, {200, 0}, 0, &rc);
  ASSERT_EQ(rc, 0);
  // The same three points describe the whole circle in mode 0, which passes the third point and
  // returns to the first.
  EXPECT_EQ(circle.back(), (IntPoint{0, 0}));
  // The circle is twice as long as the half circle and so has about twice as many points; 4 are
  // allowed for the ends and for rounding.
  EXPECT_GT(circle.size(), 2 * cw.size() - 4);
}

TEST(ZigzagGenerators, WholeShapesEndOnTheirEnds) {
  const std::vector<IntPoint> poly = {{10, 10}, {110, 10}, {110, 90}};
  const auto polyList = Rel(poly);
  std::vector<IntPoint> out(8193);
  int n = 0;
  ASSERT_EQ(GenerateZigzagOnPolyline(5, 8, 0, 0, 1, 3, polyList.data(), 8192, &n, out.data()), 0);
  EXPECT_EQ(Walk(poly[0], out.data(), n).back(), poly.back());

  const std::vector<IntPoint> arcs = {{0, 0}, {50, 50}, {100, 0}, {150, -50}, {200, 0}};
  const auto arcList = Rel(arcs);
  ASSERT_EQ(GenerateZigzagOnArcs(1, 6, 8, 1, 1, 0, 5, arcList.data(), 8192, &n, out.data()), 0);
  EXPECT_EQ(Walk(arcs[0], out.data(), n).back(), arcs.back());
  // Four points cannot form an arc chain, since every arc after the first adds two points to the
  // three of the first.
  EXPECT_EQ(GenerateZigzagOnArcs(1, 6, 8, 1, 1, 0, 4, arcList.data(), 8192, &n, out.data()), 10);

  // The step of (1, 1) from (120, 0) to (121, 1) starts a new spline run, so the stitches have to
  // carry on over the gap between two runs.
  const std::vector<IntPoint> spline = {{0, 0}, {60, 40}, {120, 0}, {121, 1}, {180, 40}, {240, 0}};
  const auto splineList = Rel(spline);
  ASSERT_EQ(GenerateZigzagOnSpline(6, 8, 0, 0, 2, 6, splineList.data(), 8192, &n, out.data()), 0);
  EXPECT_EQ(Walk(spline[0], out.data(), n).back(), spline.back());

  const ShapeSegment segs[] = {{1, 2}, {3, 2}, {5, 2}};
  const std::vector<IntPoint> compound = {{0, 0}, {40, 0}, {60, 20}, {80, 0}, {120, 30}, {160, 0}};
  const auto compoundList = Rel(compound);
  ASSERT_EQ(GenerateZigzagOnCompound(5, 6, 0, 0, 0, 6, compoundList.data(), 3, segs, 8192, &n,
                                     out.data()),
            0);
  EXPECT_EQ(Walk(compound[0], out.data(), n).back(), compound.back());
  // At most capacity - 1 moves.
  EXPECT_EQ(GenerateZigzagOnPolyline(5, 8, 0, 0, 0, 3, polyList.data(), 10, &n, out.data()), 4);
}

TEST(SampleSplineRunRealSteps, ChordsStayWithinTheLimit) {
  // These points are offsets from the start of the run at (0, 0), not from each other.
  const IntPoint offsets[] = {{60, 40}, {120, 0}, {180, 60}};
  double length = 0;
  ASSERT_EQ(SampleSplineRunReal(3, offsets, 1.0, &length), 0);
  // The straight chords alone come to 72 + 72 + 85 = 229, and the curve cannot be shorter than
  // they are.
  EXPECT_GT(length, 200.0);
  std::vector<RealPoint> out(200);
  int count = 0;
  // count is the number of chords, so count + 1 points are written. The limit of 199 is therefore
  // one less than the size of the buffer.
  ASSERT_EQ(SampleSplineRunRealSteps(3, offsets, length, 10, 199, out.data(), &count, 12), 0);
  EXPECT_EQ(out[0], (RealPoint{0, 0}));
  EXPECT_EQ(out[count], (RealPoint{180, 60}));
  for (int i = 1; i <= count; ++i) {
    EXPECT_LE(std::hypot(out[i].x - out[i - 1].x, out[i].y - out[i - 1].y), 12.0) << i;
  }
}

}  // namespace
