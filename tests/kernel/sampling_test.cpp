/*
 * Checks the functions that turn segments, polylines, arcs, splines and compound shapes into
 * points spaced along them. Most write into a caller's buffer of stated capacity, return a status
 * and report through a pointer how far they wrote; DividePolylineEqually allocates its result,
 * which the test must free. Status 0 is success; the refusals expected here are 2 for an unusable
 * step, 4 for a full buffer and 10 for a malformed shape.
 */
#include "kernel/sampling.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <vector>

namespace {

std::vector<IntPoint> Pts(const IntPoint* p, int n) { return std::vector<IntPoint>(p, p + n); }

TEST(ResampleSegment, StepsAndEnd) {
  const IntPoint a{0, 0}, e{10, 0};
  IntPoint out[16];
  int n = 0;
  ASSERT_EQ(ResampleSegment(&a, &e, 3, 16, out, &n), 0);
  // The start is not written, and the end is added even when it is nearer than a step: 3, 6, 9,
  // then 10. With step 5 the last step lands on the end, which appears once.
  EXPECT_EQ(Pts(out, n), (std::vector<IntPoint>{{3, 0}, {6, 0}, {9, 0}, {10, 0}}));
  ASSERT_EQ(ResampleSegment(&a, &e, 5, 16, out, &n), 0);
  EXPECT_EQ(Pts(out, n), (std::vector<IntPoint>{{5, 0}, {10, 0}}));
  EXPECT_EQ(ResampleSegment(&a, &e, 0, 16, out, &n), 2);
  // Step 1 over ten units needs ten points, twice the room given.
  EXPECT_EQ(ResampleSegment(&a, &e, 1, 5, out, &n), 4);
}

TEST(ResamplePolylineAtStep, DistanceCarriesAcrossCorners) {
  const IntPoint poly[] = {{0, 0}, {2, 0}, {2, 2}};
  IntPoint out[8];
  int n = 0;
  double left = 0;
  ASSERT_EQ(ResamplePolylineAtStep(3, poly, 3.0, 0.0, 8, out, &n, &left), 0);
  // The first edge uses 2 of the 3 units, so the point lies 1 unit up the second edge.
  EXPECT_EQ(Pts(out, n), (std::vector<IntPoint>{{2, 1}}));
  // One unit of path remains after that point, so 3 - 1 = 2 are still to go before the next.
  EXPECT_DOUBLE_EQ(left, 2.0);
  ASSERT_EQ(ResamplePolylineAtStepRaw(3, poly, 3.0, 0.0, 8, out, &n, &left), 0);
  EXPECT_EQ(n, 2);  // the start point is kept in the raw form
  EXPECT_EQ(ResamplePolylineAtStep(3, poly, 0.0, 0.0, 8, out, &n, &left), 2);
}

TEST(DividePolylineEqually, RoundsHalfAway) {
  const IntPoint poly[] = {{0, 0}, {10, 0}};
  IntPoint* out = nullptr;
  ASSERT_EQ(DividePolylineEqually(2, poly, 4, &out), 0);
  // Four pieces of 2.5 give five points; 2.5 becomes 3 and 7.5 becomes 8.
  EXPECT_EQ(Pts(out, 5), (std::vector<IntPoint>{{0, 0}, {3, 0}, {5, 0}, {8, 0}, {10, 0}}));
  std::free(out);
  ASSERT_EQ(DividePolylineEqually(2, poly, 1, &out), 0);
  EXPECT_EQ(Pts(out, 2), (std::vector<IntPoint>{{0, 0}, {10, 0}}));
  std::free(out);
  const IntPoint same[] = {{4, 4}, {4, 4}};
  ASSERT_EQ(DividePolylineEqually(2, same, 3, &out), 0);  // no length: every point the start
  EXPECT_EQ(out[2], (IntPoint{4, 4}));
  std::free(out);
}

TEST(SampleArcAtStep, CircleCapacityAndDegenerateStep) {
  const IntPoint circle[3] = {{1000, 0}, {0, 1000}, {-1000, 0}};
  std::vector<IntPoint> out(512);
  int n = 0;
  ASSERT_EQ(SampleArcAtStep(0, circle, 1.0, 512, out.data(), &n), 0);
  // The circumference is about 6283, far more than 512 steps of 1, yet the arc is sampled more
  // coarsely instead of being refused.
  EXPECT_EQ(n, 511);
  EXPECT_EQ(out[510], circle[0]);
  // Rounding shifts each coordinate by up to 0.5, so the radius may be off by about 0.71.
  for (int i = 0; i < n; ++i) EXPECT_NEAR(std::hypot(out[i].x, out[i].y), 1000.0, 0.75);
  const IntPoint small[3] = {{10, 0}, {0, 10}, {-10, 0}};
  EXPECT_EQ(SampleArcAtStep(1, small, 10.0, 512, out.data(), &n), 2);
  ASSERT_EQ(SampleArcAtStep(1, small, 1.0, 512, out.data(), &n), 0);
  EXPECT_EQ(n, 33);  // trunc(31.4) + 1 steps
  EXPECT_EQ(out[n - 1], small[2]);
}

TEST(SampleArcChainAtStep, TwoArcsShareTheCapacity) {
  const IntPoint chain[5] = {{1000, 0}, {0, 1000}, {-1000, 0}, {0, -1000}, {1000, 0}};
  std::vector<IntPoint> out(512);
  int n = 0;
  ASSERT_EQ(SampleArcChainAtStep(1, 5, chain, 1.0, 512, out.data(), &n), 0);
  // The shared joint is counted once, hence 1 + 2 * 254 = 509.
  EXPECT_EQ(n, 1 + 2 * 254);  // each arc at most 256 points (254 steps)
  EXPECT_EQ(out[n - 1], chain[4]);
  // Neighbouring arcs share an end point, so a chain needs an odd number of points; four cannot
  // form one.
  EXPECT_EQ(SampleArcChainAtStep(1, 4, chain, 1.0, 512, out.data(), &n), 10);
  EXPECT_EQ(SampleArcChainAtStep(0, 5, chain, 1.0, 512, out.data(), &n), 10);
  RealPoint real[512];
  ASSERT_EQ(SampleArcChainReal(1, 3, chain, 1.0, 512, real, &n), 0);
  EXPECT_NEAR(std::hypot(real[7].x, real[7].y), 1000.0, 1e-9);
}

TEST(SampleSpline, RunsAndReportedCount) {
  const IntPoint spline[] = {{0, 0}, {50, 40}, {100, 0}, {101, 1}, {150, 30}, {200, 0}};
  std::vector<IntPoint> out(8192);
  int last = 0;
  ASSERT_EQ(SampleSpline(6, spline, 1.0, 8192, out.data(), &last), 0);
  EXPECT_EQ(out[0], spline[0]);
  // Unlike the counts above, this is the index of the last point, so loops over it run to i <=
  // last.
  EXPECT_EQ(out[last], spline[5]);  // the last point written is the curve's end
  // The second run's own first point is not written: (100, 0) is, (101, 1) is not.
  bool has100 = false, has101 = false;
  for (int i = 0; i <= last; ++i) {
    has100 |= out[i] == (IntPoint{100, 0});
    has101 |= out[i] == (IntPoint{101, 1});
  }
  EXPECT_TRUE(has100);
  EXPECT_FALSE(has101);
  std::vector<RealPoint> real(8192);
  int lastReal = 0;
  ASSERT_EQ(SampleSplineReal(6, spline, 1.0, 8192, real.data(), &lastReal), 0);
  EXPECT_EQ(lastReal, last);
  // The ends are 200 units apart, so 20 points cannot hold the curve at step 1; a spline is
  // refused where an arc is coarsened.
  EXPECT_EQ(SampleSpline(6, spline, 1.0, 20, out.data(), &last), 4);
}

TEST(SampleCompoundAtStep, SegmentsJoinAndKindsAreChecked) {
  const IntPoint pts[] = {{0, 0}, {30, 0}, {40, 10}, {50, 0}, {80, 20}, {110, 0}, {120, 0}};
  // The second numbers add up to the seven points: 2 + 2 + 2 + 1.
  const ShapeSegment segs[] = {{1, 2}, {3, 2}, {5, 2}, {1, 1}};
  std::vector<IntPoint> out(8192);
  int n = 0;
  ASSERT_EQ(SampleCompoundAtStep(7, pts, 1.0, 4, segs, 8192, out.data(), &n), 0);
  EXPECT_EQ(out[0], pts[0]);
  EXPECT_EQ(out[n - 1], pts[6]);
  std::vector<RealPoint> real(8192);
  int nr = 0;
  ASSERT_EQ(SampleCompoundReal(7, pts, 1.0, 4, segs, 8192, real.data(), &nr), 0);
  EXPECT_EQ(nr, n);
  // The count fits all seven points, so it is the kind, 4, that is refused.
  const ShapeSegment bad[] = {{4, 7}};
  EXPECT_EQ(SampleCompoundAtStep(7, pts, 1.0, 1, bad, 8192, out.data(), &n), 10);
  const ShapeSegment tooMany[] = {{1, 8}};
  EXPECT_EQ(SampleCompoundAtStep(7, pts, 1.0, 1, tooMany, 8192, out.data(), &n), 10);
  EXPECT_EQ(SampleCompoundAtStep(7, pts, 1.0, 4, segs, 30, out.data(), &n), 4);
}

}  // namespace
