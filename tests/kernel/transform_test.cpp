/*
 * Checks scaling and rotation of point lists, and the scaling of needle drops along arcs and
 * compound outlines. Shapes go in as relative lists built by Rel. Needle drops come back as
 * relative moves with one code each, and Walk turns them into absolute positions that can be held
 * against the expected curve. Result 0 is success, 10 is seen for refused arguments or too few
 * stitches, and 2 for arcs that cannot be worked with.
 */
#include "kernel/transform.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <vector>

#include "kernel/outline_drops.h"
#include "kernel_test_util.h"

namespace {

using sq5::test::NeedleBuffers;
using sq5::test::Rel;
using sq5::test::Walk;

TEST(ScaleShapePoints, HundredPercentCopiesWithoutChecks) {
  // This x lies beyond the coordinates of about 2700000 that the next test sees refused; at 100
  // percent on both axes the points are copied all the same.
  const IntPoint far[] = {{3000000, 0}, {5, 5}};
  IntPoint out[2];
  EXPECT_EQ(ScaleShapePoints(2, 1, 0, 100.0, 100.0, 0, 0, far, nullptr, out, 0), 0);
  EXPECT_EQ(out[0], far[0]);
}

TEST(ScaleShapePoints, PercentLimitsAndRangeRefusal) {
  const auto poly = Rel({{100, 100}, {200, 100}, {200, 300}, {100, 100}});
  IntPoint out[4];
  struct Case {
    double px, py;
    // Each axis must lie between 10 and 1000 percent, both ends included. NaN compares false with
    // everything, so a check for "below 10 or above 1000" would let it pass; it has to be refused
    // as well.
    int rc;
  } cases[] = {{9.99, 100, 10}, {100, 1000.01, 10}, {10, 10, 0}, {1000, 1000, 0},
               {std::nan(""), 100, 10}};
  for (const Case& c : cases) {
    EXPECT_EQ(ScaleShapePoints(4, 4, 0, c.px, c.py, 0, 0, poly.data(), nullptr, out, 0), c.rc)
        << c.px << " " << c.py;
  }
  ASSERT_EQ(ScaleShapePoints(4, 4, 0, 200, 50, 100, 100, poly.data(), nullptr, out, 0), 0);
  // The first vertex is the reference point and stays put. The others are offsets, for which the
  // reference cancels out: (100, 0) becomes (200, 0) and (0, 200) becomes (0, 100).
  EXPECT_EQ(out[0], (IntPoint{100, 100}));
  EXPECT_EQ(out[1], (IntPoint{200, 0}));
  EXPECT_EQ(out[2], (IntPoint{0, 100}));
  // 1000 % about a far reference throws a vertex out of range.
  EXPECT_EQ(ScaleShapePoints(4, 4, 0, 1000, 1000, -300000, 0, poly.data(), nullptr, out, 0), 10);
  // In place.
  auto copy = poly;
  ASSERT_EQ(ScaleShapePoints(4, 1, 0, 50, 50, 0, 0, copy.data(), nullptr, copy.data(), 0), 0);
  EXPECT_EQ(copy[0], (IntPoint{50, 50}));
}

TEST(RotatePointList, TinyAngleCentreAndQuarterTurn) {
  const IntPoint list[] = {{10, 0}, {5, 5}};
  IntPoint out[2];
  // An angle this small leaves the list exactly as it was.
  ASSERT_EQ(RotatePointList(2, 0, 0, 0.0000001, list, out), 0);
  EXPECT_EQ(out[0], list[0]);
  EXPECT_EQ(out[1], list[1]);
  ASSERT_EQ(RotatePointList(2, 0, 0, 90.0, list, out), 0);
  // A quarter turn takes (x, y) to (-y, x), for a position and an offset alike.
  EXPECT_EQ(out[0], (IntPoint{0, 10}));
  EXPECT_EQ(out[1], (IntPoint{-5, 5}));
  IntPoint centre[] = {{7, 7}};
  IntPoint rotated[1];
  RotatePointsAbout(1, 7, 7, 33.0, centre, rotated);
  // The centre of rotation maps to itself at any angle, without a rounding error.
  EXPECT_EQ(rotated[0], (IntPoint{7, 7}));
}

TEST(IntersectLineEllipse, AxesAndSlantedRay) {
  RealPoint p{};
  // The four numbers are two points of the line. The hit lies in the direction of the second
  // point, however near that is: (0, 5) is inside the ellipse, yet the result is (0, 30). On the
  // axes the result must be exact.
  const double up[4] = {0, 0, 0, 5};
  ASSERT_EQ(IntersectLineEllipse(up, 10, 30, &p), 0);
  EXPECT_EQ(p.x, 0.0);
  EXPECT_EQ(p.y, 30.0);
  const double left[4] = {0, 0, -3, 0};
  ASSERT_EQ(IntersectLineEllipse(left, 10, 30, &p), 0);
  EXPECT_EQ(p.x, -10.0);
  const double diag[4] = {0, 0, 1, 1};
  ASSERT_EQ(IntersectLineEllipse(diag, 10, 10, &p), 0);
  EXPECT_NEAR(p.x, 10 / std::sqrt(2.0), 1e-9);
  EXPECT_NEAR(p.y, p.x, 1e-9);
}

TEST(ScaleArcNeedleDrops, CircleBecomesAnEllipse) {
  const auto circle = Rel({{100, 0}, {0, 100}, {-100, 0}});  // radius 100 about the origin
  NeedleBuffers b;
  const double pitch = 10.0;
  ASSERT_EQ(ScaleArcNeedleDrops(0, &pitch, 3, circle.data(), 8192, 200.0, 50.0, &b.count,
                                b.out.data(), b.codes.data(), 1, 0),
            0);
  // Needle points relative to the scaled start (200, 0) lie on the ellipse
  // with semi-axes 200 and 50 about the origin.
  const auto pos = Walk({200, 0}, b.out.data(), b.count);
  for (const IntPoint& p : pos) {
    // On the ellipse e is 1. The needle points are whole units, so they can miss it slightly,
    // which the tolerance of 0.05 allows for.
    const double e = (p.x / 200.0) * (p.x / 200.0) + (p.y / 50.0) * (p.y / 50.0);
    EXPECT_NEAR(e, 1.0, 0.05) << p.x << "," << p.y;
  }
  // The last stitch closes the curve on its start, and its code is 0.
  EXPECT_EQ(pos.back(), (IntPoint{200, 0}));
  EXPECT_EQ(b.codes[b.count - 1], 0);
  // At half height the curve has semi-axes 20 and 10 and a length of about 97, room for two whole
  // stitches of 40.
  const auto small = Rel({{20, 0}, {0, 20}, {-20, 0}});
  const double big = 40.0;
  EXPECT_EQ(ScaleArcNeedleDrops(0, &big, 3, small.data(), 8192, 100.0, 50.0, &b.count,
                                b.out.data(), b.codes.data(), 1, 0),
            10);  // fewer than four stitches
  // 5 percent is below the limit for one axis, even though the other is valid.
  EXPECT_EQ(ScaleArcNeedleDrops(0, &pitch, 3, circle.data(), 8192, 5.0, 50.0, &b.count,
                                b.out.data(), b.codes.data(), 1, 0),
            10);
  // An arc chain has an odd number of points, so 4 is refused. The list holds just 3, so this must
  // happen before the points are read.
  EXPECT_EQ(ScaleArcNeedleDrops(1, &pitch, 4, circle.data(), 8192, 50.0, 50.0, &b.count,
                                b.out.data(), b.codes.data(), 1, 0),
            10);
}

TEST(ScaleNeedleDropsOnArc, DegenerateArcs) {
  const IntPoint line[3] = {{0, 0}, {10, 0}, {10, 0}};
  const IntPoint tiny[3] = {{0, 0}, {1, 1}, {1, -1}};
  IntPoint* pts = nullptr;
  int n = 0;
  // The points (0, 0), (10, 0) and (20, 0) lie on a line, and no circle passes through them.
  EXPECT_EQ(ScaleNeedleDropsOnArc(1, line, 1, 1, 1.0, &pts, &n), 2);
  EXPECT_EQ(ScaleNeedleDropsOnArc(1, tiny, 1, 1, 1.0, &pts, &n), 2);  // step not below radius
  // The arc has radius 10 about (10, 0); the factor 0.1 shrinks its horizontal semi-axis to 1.
  const IntPoint arc[3] = {{0, 0}, {10, 10}, {10, -10}};
  EXPECT_EQ(ScaleNeedleDropsOnArc(1, arc, 0.1, 1, 1.0, &pts, &n), 2);  // semi-axis 1 <= 1.5
}

TEST(ScaleCompoundNeedleDrops, PiecesScaleAndCodesContinue) {
  const std::vector<IntPoint> abs = {{0, 0}, {40, 0}, {60, 20}, {80, 0}, {100, 30}, {140, 0}};
  const auto list = Rel(abs);
  // The counts add up to the 6 points of the list, as the kernel needs to assign each point to a
  // segment.
  const ShapeSegment segs[] = {{1, 2}, {3, 2}, {5, 2}};
  NeedleBuffers b;
  const double pitch = 6.0;
  ASSERT_EQ(ScaleCompoundNeedleDrops(&pitch, 6, list.data(), 3, segs, 8192, 150.0, 100.0, 0, 0,
                                     &b.count, b.out.data(), b.codes.data(), 1, 0),
            0);
  const auto pos = Walk({0, 0}, b.out.data(), b.count);
  // The outline ends at x = 140, and 150 percent about the origin gives 210.
  EXPECT_NEAR(pos.back().x, 210, 2);
  EXPECT_NEAR(pos.back().y, 0, 2);
  // Collects the non-zero codes, with repeats in a row merged and zeros skipped. The result shows
  // that the three segments continue one sequence instead of each starting again at 1.
  std::vector<int> seen;
  for (int i = 0; i < b.count; ++i) {
    if (b.codes[i] != 0 && (seen.empty() || seen.back() != b.codes[i])) seen.push_back(b.codes[i]);
  }
  EXPECT_EQ(seen, (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(ScaleCompoundNeedleDrops(&pitch, 6, list.data(), 0, segs, 8192, 150.0, 100.0, 0, 0,
                                     &b.count, b.out.data(), b.codes.data(), 1, 0),
            10);
}

}  // namespace
