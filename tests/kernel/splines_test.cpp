#include "kernel/splines.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <vector>

#include "kernel_test_util.h"

namespace {

TEST(FindSplineRuns, MarksSplitRuns) {
  const std::vector<IntPoint> list = {{0, 0}, {10, 0}, {1, 1}, {10, 5}, {0, 0}, {-1, 1}, {8, 8}};
  int runs = 0;
  int* f = nullptr;
  int* l = nullptr;
  ASSERT_EQ(FindSplineRuns(7, list.data(), &runs, &f, &l), 0);
  ASSERT_EQ(runs, 4);
  EXPECT_EQ(f[0], 0);
  EXPECT_EQ(l[0], 1);
  EXPECT_EQ(f[1], 2);
  EXPECT_EQ(l[1], 3);
  EXPECT_EQ(f[2], 4);  // a single-point run between two marks
  EXPECT_EQ(l[2], 4);
  EXPECT_EQ(f[3], 5);
  EXPECT_EQ(l[3], 6);
  std::free(f);
  std::free(l);
  const IntPoint marks[] = {{0, 0}, {1, 0}, {0, -1}};
  EXPECT_EQ(FindSplineRuns(3, marks, &runs, &f, &l), 10);
  EXPECT_EQ(FindSplineRuns(1, marks, &runs, &f, &l), 10);
}

TEST(ComputeSplineTangents, TwoPointRunAndSmoothCurve) {
  const IntPoint one[] = {{30, 40}};
  RealPoint t[2];
  ASSERT_EQ(ComputeSplineTangents(1, one, t), 0);
  EXPECT_DOUBLE_EQ(t[0].x, 0.6);
  EXPECT_DOUBLE_EQ(t[1].y, 0.8);
  // Points on a straight line: every tangent is the unit direction.
  const IntPoint line[] = {{10, 0}, {30, 0}, {35, 0}};
  RealPoint tl[4];
  ASSERT_EQ(ComputeSplineTangents(3, line, tl), 0);
  for (const RealPoint& p : tl) {
    EXPECT_NEAR(p.x, 1.0, 1e-12);
    EXPECT_NEAR(p.y, 0.0, 1e-12);
  }
  // Coinciding points have no tangent.
  const IntPoint dup[] = {{10, 0}, {10, 0}};
  EXPECT_EQ(ComputeSplineTangents(2, dup, tl), 2);
}

TEST(SampleHermiteSegment, CountsAndExactEnd) {
  const IntPoint p0{0, 0}, p1{10, 0};
  const RealPoint t{1.0, 0.0};
  struct Case {
    double step;
    int count;
  } cases[] = {{1.0, 10}, {3.0, 4}, {0.5, 10}, {10.0, 1}, {20.0, 1}};
  for (const Case& c : cases) {
    IntPoint* s = nullptr;
    int n = 0;
    ASSERT_EQ(SampleHermiteSegment(&p0, &p1, &t, &t, &c.step, &s, &n), 0);
    EXPECT_EQ(n, c.count) << c.step;
    EXPECT_EQ(s[n - 1], p1) << c.step;
    if (c.step == 1.0) {
      for (int i = 0; i < n; ++i) EXPECT_EQ(s[i], (IntPoint{i + 1, 0}));
    }
    std::free(s);
  }
  // A chord of about 0.4 gives no sample at all.
  const double step = 1.0;
  RealPoint* r = nullptr;
  int n = -1;
  const IntPoint q1{0, 0};
  ASSERT_EQ(SampleHermiteSegmentReal(&p0, &q1, &t, &t, &step, &r, &n), 0);
  EXPECT_EQ(n, 0);
  std::free(r);
}

TEST(SplineTangents, ContinuousAcrossSegments) {
  // The Hermite segments of a run share their tangent at every inner point:
  // the sampled curve has no kink there.
  const IntPoint offsets[] = {{40, 30}, {90, -10}, {130, 40}, {200, 0}};
  RealPoint t[5];
  ASSERT_EQ(ComputeSplineTangents(4, offsets, t), 0);
  const double step = 1.0;
  IntPoint from{0, 0};
  for (int k = 0; k < 3; ++k) {
    RealPoint t0, t1, t2;
    GetSplineTangent(k - 1, &t0, 4, t);
    GetSplineTangent(k, &t1, 4, t);
    GetSplineTangent(k + 1, &t2, 4, t);
    RealPoint* a = nullptr;
    RealPoint* b = nullptr;
    int na = 0, nb = 0;
    ASSERT_EQ(SampleHermiteSegmentReal(&from, &offsets[k], &t0, &t1, &step, &a, &na), 0);
    ASSERT_EQ(SampleHermiteSegmentReal(&offsets[k], &offsets[k + 1], &t1, &t2, &step, &b, &nb),
              0);
    // Direction into the joint and out of it.
    const RealPoint in{a[na - 1].x - a[na - 2].x, a[na - 1].y - a[na - 2].y};
    const RealPoint out{b[0].x, b[0].y};
    auto angleOf = [](RealPoint u, RealPoint v) {
      return std::fabs(std::atan2(u.x * v.y - u.y * v.x, u.x * v.x + u.y * v.y));
    };
    // The polyline through the points turns sharply here; the curve does not
    // (what is left is the curvature over the two one-unit chords).
    const RealPoint chordIn{double(offsets[k].x - from.x), double(offsets[k].y - from.y)};
    const RealPoint chordOut{double(offsets[k + 1].x - offsets[k].x),
                             double(offsets[k + 1].y - offsets[k].y)};
    EXPECT_GT(angleOf(chordIn, chordOut), 0.5) << k;
    EXPECT_LT(angleOf(in, out), 0.1) << k;
    // Both segments leave and enter the joint along the shared tangent.
    EXPECT_LT(angleOf(in, t1), 0.06) << k;
    EXPECT_LT(angleOf(out, t1), 0.06) << k;
    std::free(a);
    std::free(b);
    from = offsets[k];
  }
}

TEST(GetSplineRunExtent, BoxOfTheSampledCurve) {
  const IntPoint offsets[] = {{50, 40}, {100, 0}};
  int ax, ix, ay, iy;
  ASSERT_EQ(GetSplineRunExtent(2, offsets, &ax, &ix, &ay, &iy), 0);
  EXPECT_EQ(ax, 100);
  EXPECT_GE(ix, -3);
  EXPECT_GE(ay, 40);
  EXPECT_LE(iy, 0);
}

TEST(ApproximateSpline, DrawingPolylineThroughRuns) {
  const std::vector<IntPoint> abs = {{0, 0}, {50, 40}, {100, 0}, {101, 1}, {150, 30}, {200, 0}};
  std::vector<IntPoint> out(1000);
  int n = 0;
  ASSERT_EQ(ApproximateSpline(6, nullptr, abs.data(), 1000, 1.0, &n, out.data()), 0);
  EXPECT_EQ(out[0], (IntPoint{0, 0}));
  EXPECT_EQ(out[n - 1], (IntPoint{200, 0}));
  // The step is at least 5 units: no two drawn points closer than about 4.
  int close = 0;
  for (int i = 1; i < n; ++i) {
    if (std::hypot(out[i].x - out[i - 1].x, out[i].y - out[i - 1].y) < 3.0) ++close;
  }
  EXPECT_LE(close, 2);
  EXPECT_EQ(ApproximateSpline(6, nullptr, abs.data(), 5, 1.0, &n, out.data()), 4);
}

}  // namespace
