/*
 * Checks stitch generation where shape matters: polylines with corner detection, arcs and circles,
 * splines, and compound curves made of several pieces. The helpers convert absolute outlines to
 * relative lists, run one generator and add its moves up again, so that most checks can be made on
 * needle positions. A path has to end exactly on its last point, or at its start for a circle.
 * Codes number the pieces and are 0 at vertices. Compound curves are stitched first, and
 * MarkArcSegmentFlags then changes the codes of that result.
 */
#include "kernel/outline_drops.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "kernel/compound_drops.h"
#include "kernel/spline_drops.h"
#include "kernel_test_util.h"

namespace {

using sq5::test::NeedleBuffers;
using sq5::test::Rel;
using sq5::test::Walk;

// Converts to double before multiplying, so long moves cannot overflow an int.
double Len(IntPoint m) { return std::sqrt(double(m.x) * m.x + double(m.y) * m.y); }

// Entry i of positions is where moves[i] ends; the start point is not included.
struct DropRun {
  int rc;
  std::vector<IntPoint> moves;
  std::vector<int> codes;
  std::vector<IntPoint> positions;  // absolute needle points
};

// Takes absolute points; abs[0] serves as the origin when the moves are added up. The last three
// arguments are passed on in the generator's own order.
DropRun Corners(const std::vector<IntPoint>& abs, double pitch, int priority, int skip, int angle) {
  const auto list = Rel(abs);
  NeedleBuffers b;
  DropRun r;
  r.rc = GenerateNeedleDropsWithCorners(&pitch, static_cast<int>(list.size()), list.data(), 8192,
                                        &b.count, b.out.data(), priority, skip, angle);
  r.moves.assign(b.out.begin(), b.out.begin() + b.count);
  r.positions = Walk(abs[0], b.out.data(), b.count);
  return r;
}

bool Contains(const std::vector<IntPoint>& v, IntPoint p) {
  for (const IntPoint& q : v) {
    if (q == p) return true;
  }
  return false;
}

TEST(GenerateNeedleDropsWithCorners, CornersGetNeedlePointsFlatVerticesDoNot) {
  // Seven short, nearly straight pieces (vertex angles above 170 degrees),
  // then a right angle at (105, 3).
  const std::vector<IntPoint> abs = {{0, 0},  {15, 0}, {30, 1},  {45, 1}, {60, 2},
                                     {75, 2}, {90, 3}, {105, 3}, {105, 60}};
  // With skip set to 1, vertices flatter than the angle of 160 degrees get no needle point of
  // their own. The right angle does.
  const DropRun flat = Corners(abs, 10.0, 0, 1, 160);
  ASSERT_EQ(flat.rc, 0);
  EXPECT_TRUE(Contains(flat.positions, {105, 3}));
  EXPECT_EQ(flat.positions.back(), (IntPoint{105, 60}));
  // Across the flat vertices the run of about 105 units takes 11 stitches
  // with the run's chord length, instead of two per piece.
  size_t beforeCorner = 0;
  while (!(flat.positions[beforeCorner] == IntPoint{105, 3})) ++beforeCorner;
  // The pieces add up to about 105.1, so pitch 10 needs 11 stitches of about 9.55. Stitching each
  // piece alone would take 2 * 7 = 14.
  EXPECT_EQ(beforeCorner + 1, 11u);
  const double u = 105.1 / 11.0;
  for (size_t i = 0; i + 1 < beforeCorner; ++i) EXPECT_NEAR(Len(flat.moves[i]), u, 1.0) << i;
  // With skip set to 0 the angle has no such effect, and each vertex gets a needle point.
  const DropRun every = Corners(abs, 10.0, 0, 0, 160);
  ASSERT_EQ(every.rc, 0);
  for (const IntPoint& v : abs) {
    // The start is left out because positions do not contain it.
    if (!(v == abs[0])) { EXPECT_TRUE(Contains(every.positions, v)) << v.x; }
  }
}

TEST(GenerateNeedleDropsWithCorners, JudgementAngleExtremes) {
  const std::vector<IntPoint> abs = {{0, 0}, {40, 0}, {80, 3}, {80, 50}, {0, 50}, {40, 52}};
  // No vertex angle exceeds 180 degrees, so each vertex counts as a corner, even the nearly
  // straight one at (40, 0).
  const DropRun all = Corners(abs, 7.0, 0, 1, 180);
  ASSERT_EQ(all.rc, 0);
  for (const IntPoint& v : abs) {
    if (&v != &abs[0]) { EXPECT_TRUE(Contains(all.positions, v)) << v.x << "," << v.y; }
  }
  // Angle 0: only the hairpin at (0, 50) and the ends.
  const DropRun few = Corners(abs, 7.0, 0, 1, 0);
  ASSERT_EQ(few.rc, 0);
  EXPECT_FALSE(Contains(few.positions, {40, 0}));
  // At angle 0 even the right angle at (80, 50) is passed over.
  EXPECT_FALSE(Contains(few.positions, {80, 50}));
  EXPECT_EQ(few.positions.back(), (IntPoint{40, 52}));
}

TEST(GenerateNeedleDropsWithCorners, PitchPriorityLeavesTheRemainderAtTheCorner) {
  const DropRun r = Corners({{0, 0}, {23, 0}, {23, 12}}, 5.0, 1, 0, 0);
  ASSERT_EQ(r.rc, 0);
  // The first side of 23 gives four stitches of 5 and one of 3, and the next side starts afresh
  // from the corner: 12 is 5, 5 and 2. The remainder is not carried around the corner.
  std::vector<IntPoint> expected = {{5, 0}, {5, 0}, {5, 0}, {5, 0}, {3, 0},
                                    {0, 5}, {0, 5}, {0, 2}};
  ASSERT_EQ(r.moves.size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(r.moves[i], expected[i]) << i;
}

TEST(GenerateNeedleDropsWithCorners, Failures) {
  EXPECT_EQ(Corners({{0, 0}}, 5.0, 0, 0, 0).rc, 10);
  EXPECT_EQ(Corners({{0, 0}, {10, 0}}, 0.0, 0, 0, 0).rc, 10);
  // A capacity too small for the stitches.
  const auto list = Rel({{0, 0}, {100, 0}});
  // Capacity 5 plus one entry, while a length of 100 at pitch 10 needs ten stitches.
  std::vector<IntPoint> out(6);
  int n = 0;
  const double pitch = 10.0;
  EXPECT_EQ(GenerateNeedleDropsWithCorners(&pitch, 2, list.data(), 5, &n, out.data(), 0, 0, 0), 4);
}

TEST(IntersectSegmentCircle, CrossingTouchingAndNone) {
  // Centre x, centre y and radius.
  const double circle[3] = {0.0, 0.0, 5.0};
  RealPoint hit{};
  RealPoint p{0, 0}, q{10, 0};
  // The 2 does not count hits on the segment, as just (5, 0) lies on it. Touching gives 1, no
  // meeting -1 and a segment without length 3.
  EXPECT_EQ(IntersectSegmentCircle(&p, &q, circle, &hit), 2);
  EXPECT_NEAR(hit.x, 5.0, 1e-9);
  p = {-10, 5};
  q = {10, 5};
  EXPECT_EQ(IntersectSegmentCircle(&p, &q, circle, &hit), 1);
  EXPECT_NEAR(hit.y, 5.0, 1e-9);
  p = {1, 1};
  q = {2, 1};
  EXPECT_EQ(IntersectSegmentCircle(&p, &q, circle, &hit), -1);  // both ends inside
  p = {-10, 9};
  q = {10, 9};
  EXPECT_EQ(IntersectSegmentCircle(&p, &q, circle, &hit), -1);
  p = q = {10, 10};
  EXPECT_EQ(IntersectSegmentCircle(&p, &q, circle, &hit), 3);
  double a, b, c;
  // Two equal points fix no line, so no equation can be made.
  EXPECT_EQ(ComputeLineEquation(&p, &q, &a, &b, &c), -1);
}

struct ArcRun {
  int rc;
  std::vector<IntPoint> positions;
  std::vector<int> codes;
};

// Mode 0 treats the three points as a full circle, mode 1 the list as a chain of arcs. A smaller
// capacity can be passed to provoke the overflow code.
ArcRun Arcs(int mode, const std::vector<IntPoint>& abs, double pitch, int capacity = 8192) {
  const auto list = Rel(abs);
  NeedleBuffers b;
  ArcRun r;
  r.rc = GenerateArcNeedleDrops(mode, &pitch, static_cast<int>(list.size()), list.data(),
                                capacity, &b.count, b.out.data(), b.codes.data(), 1, 0);
  r.positions = Walk(abs[0], b.out.data(), b.count);
  r.codes.assign(b.codes.begin(), b.codes.begin() + b.count);
  return r;
}

TEST(GenerateArcNeedleDrops, BothTurningDirectionsStayOnTheSameArc) {
  const ArcRun ccw = Arcs(1, {{100, 0}, {0, 100}, {-100, 0}}, 10.0);
  const ArcRun cw = Arcs(1, {{-100, 0}, {0, 100}, {100, 0}}, 10.0);
  ASSERT_EQ(ccw.rc, 0);
  ASSERT_EQ(cw.rc, 0);
  for (const ArcRun* r : {&ccw, &cw}) {
    EXPECT_EQ(r->positions.size(), 32u);  // ceil(pi * 100 / 10)
    for (const IntPoint& p : r->positions) {
      // Rounding both coordinates can move a point by up to about 0.71, which the tolerance of
      // 0.75 just covers.
      EXPECT_NEAR(std::hypot(p.x, p.y), 100.0, 0.75);
      // Both arcs have to take the half through the middle point (0, 100) and not the lower half
      // between the same ends.
      EXPECT_GE(p.y, 0);
    }
  }
  EXPECT_EQ(ccw.positions.back(), (IntPoint{-100, 0}));
  EXPECT_EQ(cw.positions.back(), (IntPoint{100, 0}));
  EXPECT_EQ(ccw.codes.back(), 0);
  EXPECT_EQ(ccw.codes.front(), 1);
}

TEST(GenerateArcNeedleDrops, CircleChainAndRefusals) {
  const ArcRun circle = Arcs(0, {{50, 0}, {0, 50}, {-50, 0}}, 10.0);
  ASSERT_EQ(circle.rc, 0);
  // A circle closes on its first point, although the list stops at (-50, 0). Its circumference of
  // 314.16 at pitch 10 gives 32 stitches.
  EXPECT_EQ(circle.positions.back(), (IntPoint{50, 0}));
  EXPECT_EQ(circle.positions.size(), 32u);
  // Two arcs: codes 1 then 2, vertices 0.
  const ArcRun chain = Arcs(1, {{0, 0}, {10, 10}, {20, 0}, {30, -10}, {40, 0}}, 3.0);
  ASSERT_EQ(chain.rc, 0);
  EXPECT_EQ(chain.positions.back(), (IntPoint{40, 0}));
  int zeros = 0;
  for (int c : chain.codes) zeros += c == 0;
  // One zero for the end of each arc; the middle points (10, 10) and (30, -10) shape the curve but
  // are no vertices.
  EXPECT_EQ(zeros, 2);
  // The circumference of about 12.57 at pitch 5 makes three stitches.
  EXPECT_EQ(Arcs(0, {{2, 0}, {0, 2}, {-2, 0}}, 5.0).rc, 10);        // fewer than 4 stitches
  EXPECT_EQ(Arcs(1, {{0, 0}, {10, 10}, {20, 0}, {30, 0}}, 3.0).rc, 10);  // even count
  EXPECT_EQ(Arcs(1, {{0, 0}, {10, 0}, {20, 0}}, 3.0).rc, 2);        // collinear
  // About 3142 stitches are needed and 100 are allowed.
  EXPECT_EQ(Arcs(0, {{500, 0}, {0, 500}, {-500, 0}}, 1.0, 100).rc, 4);
}

TEST(GenerateNeedleDropsOnArc, PitchPriorityEndsWithTheSharedSteps) {
  const IntPoint arc[3] = {{0, 0}, {100, 100}, {100, -100}};  // half circle, r = 100
  // The call allocates the points, and the caller frees them with std::free.
  IntPoint* pts = nullptr;
  int m = 0;
  ASSERT_EQ(GenerateNeedleDropsOnArc(1, arc, 2, 30.0, 3, &pts, &m), 0);
  // The start point is included, so there is one point more than stitches.
  ASSERT_EQ(m, 12);  // ceil(314.16 / 30) = 11 stitches
  // The first eight stitches are one pitch long (chord of 30 on r = 100).
  for (int i = 1; i <= 8; ++i) {
    const double chord = std::hypot(pts[i].x - pts[i - 1].x, pts[i].y - pts[i - 1].y);
    // A pitch of 30 on radius 100 spans 0.3 radians, a chord of about 29.9. These eight stitches
    // use up 240, and the last three share the remaining 74, about 24.7 each.
    EXPECT_NEAR(chord, 2 * 100 * std::sin(0.15), 1.5) << i;
  }
  EXPECT_EQ(pts[m - 1], (IntPoint{200, 0}));
  std::free(pts);
}

// Returns needle positions without the start point and hands the return code back through rc.
std::vector<IntPoint> SplineDrops(const std::vector<IntPoint>& abs, double pitch, int* rc) {
  const auto list = Rel(abs);
  NeedleBuffers b;
  *rc = GenerateSplineNeedleDrops(&pitch, static_cast<int>(list.size()), list.data(), 8192,
                                  &b.count, b.out.data(), b.codes.data(), 1, 0);
  return Walk(abs[0], b.out.data(), b.count);
}

TEST(GenerateSplineNeedleDrops, CornerMarkSplitsRunsAndThePathEndsOnTheShape) {
  const std::vector<IntPoint> abs = {{0, 0}, {50, 30}, {100, 0}, {101, 0}, {150, 30}, {200, 0}};
  for (double pitch : {1.5, 7.0}) {
    int rc = -1;
    const auto pos = SplineDrops(abs, pitch, &rc);
    ASSERT_EQ(rc, 0) << pitch;
    EXPECT_EQ(pos.back(), (IntPoint{200, 0})) << pitch;
    // The corner is a sharp meeting of two runs: one needle point at it.
    bool nearCorner = false;
    // The mark spans (100, 0) to (101, 0), so a needle point within one unit of its start is
    // accepted.
    for (const IntPoint& p : pos) nearCorner |= std::abs(p.x - 100) <= 1 && std::abs(p.y) <= 1;
    EXPECT_TRUE(nearCorner) << pitch;
  }
  int rc = 0;
  // Both moves are at most one unit on each axis. They all count as corner marks, and no run is
  // left to stitch.
  SplineDrops({{0, 0}, {1, 1}, {2, 1}}, 3.0, &rc);  // only corner marks
  EXPECT_EQ(rc, 10);
}

TEST(GenerateCompoundNeedleDrops, CodesRunOnAcrossPiecesAndArcsAreMarked) {
  // Line (2 moves), one arc, one spline.
  const std::vector<IntPoint> abs = {{0, 0},   {30, 0},  {30, 30}, {50, 50},
                                     {70, 30}, {90, 40}, {120, 30}};
  const auto list = Rel(abs);
  const ShapeSegment segments[] = {{1, 3}, {3, 2}, {5, 2}};
  NeedleBuffers b;
  const double pitch = 4.0;
  ASSERT_EQ(GenerateCompoundNeedleDrops(&pitch, 7, list.data(), 3, segments, 8192, &b.count,
                                        b.out.data(), b.codes.data(), 1, 0, 0, 0, 0, 0),
            0);
  const auto pos = Walk(abs[0], b.out.data(), b.count);
  EXPECT_EQ(pos.back(), (IntPoint{120, 30}));
  std::vector<int> seen;
  for (int i = 0; i < b.count; ++i) {
    // Skips the zeros at vertices and folds repeats, leaving the order in which piece numbers
    // first appear. The line uses 1 and 2, one per move, while arc and spline take one number
    // each.
    if (b.codes[i] != 0 && (seen.empty() || seen.back() != b.codes[i])) seen.push_back(b.codes[i]);
  }
  EXPECT_EQ(seen, (std::vector<int>{1, 2, 3, 4}));
  ASSERT_EQ(MarkArcSegmentFlags(b.count, b.codes.data(), 3, segments), 0);
  for (int i = 0; i < b.count; ++i) {
    // The arc has number 3 and is marked by a negative sign. Any other negative code would mean
    // that a line or spline stitch was marked by mistake.
    EXPECT_TRUE(b.codes[i] >= 0 || b.codes[i] == -3) << i;
  }
  const ShapeSegment bad[] = {{2, 7}};
  EXPECT_EQ(MarkArcSegmentFlags(b.count, b.codes.data(), 1, bad), 10);
}

TEST(GenerateCompoundNeedleDrops, SegmentTableMustFitTheList) {
  const auto list = Rel({{0, 0}, {30, 0}, {30, 30}});
  // The counts add up to 5 for three points.
  const ShapeSegment tooLong[] = {{1, 3}, {1, 2}};
  const ShapeSegment badKind[] = {{2, 3}};
  NeedleBuffers b;
  const double pitch = 4.0;
  EXPECT_EQ(GenerateCompoundNeedleDrops(&pitch, 3, list.data(), 2, tooLong, 8192, &b.count,
                                        b.out.data(), b.codes.data(), 1, 0, 0, 0, 0, 0),
            10);
  EXPECT_EQ(GenerateCompoundNeedleDrops(&pitch, 3, list.data(), 1, badKind, 8192, &b.count,
                                        b.out.data(), b.codes.data(), 1, 0, 0, 0, 0, 0),
            10);
  // With corner options the result carries no codes.
  const ShapeSegment line[] = {{1, 3}};
  ASSERT_EQ(GenerateCompoundNeedleDrops(&pitch, 3, list.data(), 1, line, 8192, &b.count,
                                        b.out.data(), b.codes.data(), 1, 0, 1, 0, 1, 90),
            0);
  // A -1 in the first entry tells the reader of the buffer that no codes follow.
  EXPECT_EQ(b.codes[0], -1);
}

}  // namespace
