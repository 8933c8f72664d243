/*
 * Checks the parallel curves made from polylines, arc chains, splines and compound curves. For a
 * line running towards +x, side 1 lies towards +y and side 2 towards -y, while side 0 copies the
 * input. The helpers take absolute points, turn them into the relative lists the kernel wants, and
 * turn the result back for comparison. Arc, spline and compound offsets may also hand out a
 * segment list on the heap; the caller owns it and releases it with std::free. Besides 0, the
 * return codes met here are 2, 4, 10 and 20.
 */
#include "kernel/offset.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <vector>

#include "kernel/offset_compound.h"
#include "kernel/offset_spline.h"
#include "kernel2_test_util.h"

namespace {

double Dist(IntPoint a, IntPoint b) { return std::hypot(a.x - b.x, a.y - b.y); }

// The buffer has one entry more than the stated capacity. On failure the returned list is empty
// and the code in result tells why.
std::vector<IntPoint> OffsetLine(int side, int distance, int open, const std::vector<IntPoint>& abs,
                                 int* result) {
  std::vector<IntPoint> rel = ToRelative(abs);
  IntPoint out[513];
  int count = 0;
  *result = OffsetPolyline(side, distance, open, (int)rel.size(), rel.data(), 512, &count, out);
  return *result == 0 ? ToAbsolute(out, count) : std::vector<IntPoint>{};
}

// The square runs counterclockwise, so side 2 is outside. Each corner moves by 10 on both axes,
// 14.14 in all. The closed result repeats its first point at the end.
TEST(Offset, SquareOutwardsIsMitred) {
  int r = 0;
  auto out = OffsetLine(2, 10, 0, {{0, 0}, {100, 0}, {100, 100}, {0, 100}, {0, 0}}, &r);
  ASSERT_EQ(r, 0);
  ASSERT_EQ(out.size(), 5u);
  EXPECT_TRUE(out[0] == (IntPoint{-10, -10}));
  EXPECT_TRUE(out[1] == (IntPoint{110, -10}));
  EXPECT_TRUE(out[2] == (IntPoint{110, 110}));
  EXPECT_TRUE(out[3] == (IntPoint{-10, 110}));
  EXPECT_TRUE(out[4] == out[0]);
  EXPECT_NEAR(Dist(out[1], {100, 0}), 14.14, 0.01);
}

// The path turns by 170 degrees. A full mitre would reach 10 / cos(85 degrees), about 115 units,
// from the corner, so the tip is held to three times the distance, 30, and the corner costs two
// extra points.
TEST(Offset, SharpOuterCornerIsBevelled) {
  int r = 0;
  double a = 170 * 3.14159265358979 / 180;
  IntPoint far{1000 + (int)std::lround(1000 * std::cos(a)), (int)std::lround(1000 * std::sin(a))};
  auto out = OffsetLine(2, 10, 1, {{0, 0}, {1000, 0}, far}, &r);
  ASSERT_EQ(r, 0);
  ASSERT_EQ(out.size(), 5u);
  EXPECT_NEAR(Dist(out[2], {1000, 0}), 30.0, 1.0);
  EXPECT_GT(out[2].x, 1000);
}

TEST(Offset, CollinearSegmentsAddNoPoints) {
  int r = 0;
  auto out = OffsetLine(1, 5, 1, {{0, 0}, {50, 0}, {100, 0}}, &r);
  ASSERT_EQ(r, 0);
  EXPECT_EQ(out.size(), 3u);
  // The middle vertex is kept and moved straight sideways.
  EXPECT_TRUE(out[1] == (IntPoint{50, 5}));
}

TEST(Offset, CapacityAndBadInput) {
  int r = 0;
  std::vector<IntPoint> zig;
  for (int i = 0; i < 600; ++i) zig.push_back({i * 10, (i % 2) * 10});
  OffsetLine(1, 2, 1, zig, &r);
  // 600 points do not fit into 512. Side 0 below has the same limit, since a copy fills the same
  // buffer.
  EXPECT_EQ(r, 4);
  OffsetLine(1, 2, 1, {{0, 0}, {0, 0}}, &r);  // zero move
  EXPECT_EQ(r, 10);
  OffsetLine(0, 2, 1, zig, &r);  // a copy that does not fit the output
  EXPECT_EQ(r, 4);
  OffsetLine(1, 10, 1, {{0, 0}, {1999995, 0}}, &r);
  // The range check applies to the offset points: this line moves in y alone and its x stays at
  // 1999995. Of the two lines at y = 1999995, side 2 goes down to 1999985 and passes, while side 1
  // would reach 2000005.
  EXPECT_EQ(r, 0);
  OffsetLine(2, 10, 1, {{0, 1999995}, {100, 1999995}}, &r);
  EXPECT_EQ(r, 0);
  OffsetLine(1, 10, 1, {{0, 1999995}, {100, 1999995}}, &r);
  EXPECT_EQ(r, 10);
}

// Copies the segment list into a vector before freeing it, so the tests need not care about
// ownership. It also checks on each call, failed ones included, that the compound flag is set
// exactly when a list was handed out.
int OffsetArcs(int side, int distance, int mode, const std::vector<IntPoint>& abs,
               std::vector<IntPoint>* out, std::vector<ShapeSegment>* segs) {
  std::vector<IntPoint> rel = ToRelative(abs);
  IntPoint buf[513];
  int count = 0, compound = 0, sc = 0;
  ShapeSegment* s = nullptr;
  int r = OffsetArcChain(side, distance, mode, (int)rel.size(), rel.data(), 512, &count, buf,
                         &compound, &sc, &s);
  *out = ToAbsolute(buf, count);
  segs->clear();
  if (s) segs->assign(s, s + sc);
  EXPECT_EQ(compound != 0, s != nullptr);
  std::free(s);
  return r;
}

// The circle of radius 50 runs counterclockwise, so side 1 shrinks it. A remaining radius of 2 is
// accepted; a radius of 1, or a distance beyond the centre, returns 20.
TEST(Offset, CircleTowardsItsCentre) {
  std::vector<IntPoint> circle{{50, 0}, {0, 50}, {-50, 0}};
  std::vector<IntPoint> out;
  std::vector<ShapeSegment> segs;
  ASSERT_EQ(OffsetArcs(1, 48, 0, circle, &out, &segs), 0);
  ASSERT_EQ(out.size(), 3u);
  EXPECT_TRUE(out[0] == (IntPoint{2, 0}));
  EXPECT_EQ(OffsetArcs(1, 49, 0, circle, &out, &segs), 20);
  EXPECT_EQ(OffsetArcs(1, 60, 0, circle, &out, &segs), 20);
  ASSERT_EQ(OffsetArcs(2, 10, 0, circle, &out, &segs), 0);
  EXPECT_TRUE(out[0] == (IntPoint{60, 0}));
}

TEST(Offset, ArcChainWithCollapsingArcBecomesCompound) {
  // The second arc has radius 5 about (0, 95), less than the offset distance of 10. It cannot
  // shrink that far, so it is replaced by straight pieces ending at its centre, and the plain arc
  // chain has to become a compound curve.
  std::vector<IntPoint> chain{{100, 0}, {71, 71}, {0, 100}, {-5, 95}, {0, 90}};
  std::vector<IntPoint> out;
  std::vector<ShapeSegment> segs;
  ASSERT_EQ(OffsetArcs(1, 10, 1, chain, &out, &segs), 0);
  ASSERT_GE(segs.size(), 2u);
  EXPECT_EQ(segs[0].kind, kSegmentArc);
  EXPECT_EQ(segs[1].kind, kSegmentPolyline);
  int total = 0;
  for (auto s : segs) total += s.count;
  EXPECT_EQ(total, (int)out.size());
  EXPECT_TRUE(out.back() == (IntPoint{0, 95}));  // the small arc's centre
}

TEST(Offset, ArcsWhoseOffsetsDoNotMeetAreBridged) {
  // A small arc ending where a large arc starts, turning back: offset towards
  // their centres, the circles (radius 10 about (0, 0) and 190 about
  // (0, 220)) lie apart and a straight segment bridges them.
  std::vector<IntPoint> chain{{20, 0}, {14, 14}, {0, 20}, {141, 79}, {200, 220}};
  std::vector<IntPoint> out;
  std::vector<ShapeSegment> segs;
  ASSERT_EQ(OffsetArcs(1, 10, 1, chain, &out, &segs), 0);
  ASSERT_EQ(segs.size(), 3u);
  EXPECT_EQ(segs[0].kind, kSegmentArc);
  EXPECT_EQ(segs[0].count, 3);
  // The bridge counts one point, (0, 30), because it starts at the last point of the first arc.
  // The second arc likewise counts two and not three.
  EXPECT_EQ(segs[1].kind, kSegmentPolyline);
  EXPECT_EQ(segs[1].count, 1);
  EXPECT_EQ(segs[2].kind, kSegmentArc);
  EXPECT_EQ(segs[2].count, 2);
  EXPECT_TRUE(out[2] == (IntPoint{0, 10}));
  EXPECT_TRUE(out[3] == (IntPoint{0, 30}));
}

TEST(Offset, SideZeroCopiesEveryKind) {
  std::vector<IntPoint> rel = ToRelative({{0, 0}, {50, 50}, {100, 0}});
  IntPoint out[513];
  int count = 0, compound = 0, sc = 0;
  ShapeSegment* s = nullptr;
  // With side 0 the distance has no effect, so even 999 changes nothing.
  ASSERT_EQ(OffsetPolyline(0, 999, 1, 3, rel.data(), 512, &count, out), 0);
  EXPECT_EQ(count, 3);
  ASSERT_EQ(OffsetArcChain(0, 999, 1, 3, rel.data(), 512, &count, out, &compound, &sc, &s), 0);
  // A copied arc chain or spline is still of one kind and needs no segment list; a compound curve
  // does need one.
  EXPECT_EQ(s, nullptr);
  ASSERT_EQ(OffsetSpline(0, 999, 1, 3, rel.data(), 512, &count, out, &compound, &sc, &s), 0);
  EXPECT_EQ(s, nullptr);
  ShapeSegment segs[1] = {{kSegmentPolyline, 3}};
  ASSERT_EQ(OffsetCompound(0, 999, 1, 3, rel.data(), 1, segs, 512, &count, out, &compound, &sc, &s), 0);
  // The segment list handed out is a copy the caller owns, not its own list.
  ASSERT_NE(s, nullptr);
  EXPECT_NE(s, segs);
  EXPECT_EQ(sc, 1);
  EXPECT_EQ(s[0].count, 3);
  std::free(s);
}

// Works in place and lowers the count. (5, 0) and (5, 1) are one unit apart, and the earlier of
// the two goes.
TEST(Offset, RemoveNearPointsExample) {
  IntPoint pts[4] = {{0, 0}, {5, 0}, {5, 1}, {9, 0}};
  int count = 4;
  RemoveNearPoints(&count, pts);
  ASSERT_EQ(count, 3);
  EXPECT_TRUE(pts[1] == (IntPoint{5, 1}));
  EXPECT_TRUE(pts[2] == (IntPoint{9, 0}));
}

// Uses a larger buffer than the other helpers because a spline offset can hold more points than
// its source, such as 125 for 63.
int OffsetSplineAbs(int side, int distance, int open, const std::vector<IntPoint>& abs,
                    std::vector<IntPoint>* out, std::vector<ShapeSegment>* segs) {
  std::vector<IntPoint> rel = ToRelative(abs);
  std::vector<IntPoint> buf(1025);
  int count = 0, compound = 0, sc = 0;
  ShapeSegment* s = nullptr;
  int r = OffsetSpline(side, distance, open, (int)rel.size(), rel.data(), 1024, &count, buf.data(),
                       &compound, &sc, &s);
  *out = ToAbsolute(buf.data(), count);
  segs->clear();
  if (s) segs->assign(s, s + sc);
  std::free(s);
  return r;
}

// Points 20 apart in x on a sine wave of height 40: a smooth curve without moves of one unit,
// which would count as corner marks.
std::vector<IntPoint> Wave(int n) {
  std::vector<IntPoint> pts;
  for (int i = 0; i < n; ++i) pts.push_back({i * 20, (int)std::lround(40 * std::sin(i * 0.3))});
  return pts;
}

TEST(OffsetSplineTest, DenseBelowSixtyFourPoints) {
  std::vector<IntPoint> out;
  std::vector<ShapeSegment> segs;
  ASSERT_EQ(OffsetSplineAbs(1, 5, 1, Wave(63), &out, &segs), 0);
  // Below 64 points the result gains one point in each gap, 63 + 62 = 125. From 64 on there is one
  // per source point, which lets the loop below compare them pair by pair.
  EXPECT_EQ(out.size(), 125u);
  ASSERT_EQ(OffsetSplineAbs(1, 5, 1, Wave(64), &out, &segs), 0);
  EXPECT_EQ(out.size(), 64u);
  // Every offset point lies about the distance from the source curve.
  auto src = Wave(64);
  // The tolerance of one unit leaves room for source and result both being rounded to whole
  // coordinates.
  for (size_t i = 0; i < src.size(); ++i) EXPECT_NEAR(Dist(out[i], src[i]), 5.0, 1.0);
}

TEST(OffsetSplineTest, ClosedSplineEndsAtItsStart) {
  std::vector<IntPoint> ring;
  for (int i = 0; i < 40; ++i) {
    double a = i * 2 * 3.14159265358979 / 40;
    ring.push_back({(int)std::lround(300 * std::cos(a)), (int)std::lround(300 * std::sin(a))});
  }
  ring.push_back(ring.front());
  std::vector<IntPoint> out;
  std::vector<ShapeSegment> segs;
  ASSERT_EQ(OffsetSplineAbs(2, 10, 0, ring, &out, &segs), 0);
  // Compared exactly: both ends have to round to the same point or the closed curve would show a
  // gap.
  EXPECT_TRUE(out.front() == out.back());
}

TEST(OffsetSplineTest, CornerBetweenRunsIsJoined) {
  // Two runs meeting at a corner mark (a move of one unit).
  std::vector<IntPoint> pts{{0, 0}, {100, 10}, {200, 0}, {201, 0}, {210, 100}, {200, 200}};
  std::vector<IntPoint> out;
  std::vector<ShapeSegment> segs;
  ASSERT_EQ(OffsetSplineAbs(2, 10, 1, pts, &out, &segs), 0);
  // The result may come back as a plain spline without segments; if there are some, their counts
  // have to cover every point.
  if (!segs.empty()) {
    int total = 0;
    for (auto s : segs) total += s.count;
    EXPECT_EQ(total, (int)out.size());
  }
  // The path turns left here, so side 2 takes the outside of the corner and side 1 the inside.
  ASSERT_EQ(OffsetSplineAbs(1, 10, 1, pts, &out, &segs), 0);
}

// After a success the segment counts must add up to the point count. A missing list adds up to 0,
// so a successful call with points but no list fails here too.
int OffsetCompoundAbs(int side, int distance, int open, const std::vector<IntPoint>& abs,
                      std::vector<ShapeSegment> segs, std::vector<IntPoint>* out,
                      std::vector<ShapeSegment>* outSegs) {
  std::vector<IntPoint> rel = ToRelative(abs);
  IntPoint buf[513];
  int count = 0, compound = 0, sc = 0;
  ShapeSegment* s = nullptr;
  int r = OffsetCompound(side, distance, open, (int)rel.size(), rel.data(), (int)segs.size(),
                         segs.data(), 512, &count, buf, &compound, &sc, &s);
  *out = ToAbsolute(buf, count);
  outSegs->clear();
  if (s) outSegs->assign(s, s + sc);
  std::free(s);
  if (r == 0) {
    int total = 0;
    for (auto g : *outSegs) total += g.count;
    EXPECT_EQ(total, count);
  }
  return r;
}

TEST(OffsetCompoundTest, OuterAndInnerPolylineCorners) {
  std::vector<IntPoint> pts{{0, 0}, {100, 0}, {100, 100}};
  std::vector<IntPoint> out;
  std::vector<ShapeSegment> segs;
  // Outer corner: extended to the corner point.
  ASSERT_EQ(OffsetCompoundAbs(2, 10, 1, pts, {{kSegmentPolyline, 2}, {kSegmentPolyline, 1}}, &out, &segs), 0);
  bool corner = false;
  // Searches the whole result, so the test does not depend on the index at which the corner comes
  // out.
  for (IntPoint p : out) corner = corner || p == IntPoint{110, -10};
  EXPECT_TRUE(corner);
  // Inner corner: trimmed at the crossing.
  ASSERT_EQ(OffsetCompoundAbs(1, 10, 1, pts, {{kSegmentPolyline, 2}, {kSegmentPolyline, 1}}, &out, &segs), 0);
  bool inner = false;
  for (IntPoint p : out) inner = inner || p == IntPoint{90, 10};
  EXPECT_TRUE(inner);
  EXPECT_TRUE(out.front() == (IntPoint{0, 10}));
  EXPECT_TRUE(out.back() == (IntPoint{90, 100}));
}

TEST(OffsetCompoundTest, ClosedCurveEndsAtItsStart) {
  std::vector<IntPoint> sq{{0, 0}, {100, 0}, {100, 100}, {0, 100}, {0, 0}};
  std::vector<IntPoint> out;
  std::vector<ShapeSegment> segs;
  ASSERT_EQ(OffsetCompoundAbs(2, 10, 0, sq,
                              {{kSegmentPolyline, 2}, {kSegmentPolyline, 1}, {kSegmentPolyline, 1},
                               {kSegmentPolyline, 1}},
                              &out, &segs),
            0);
  EXPECT_TRUE(out.front() == out.back());
}

// The small arc has radius 3 about (203, 0), so a distance of 10 towards its centre leaves nothing
// of it. The test accepts 0 or 2 and fixes no points; after a 0 the helper still checks the
// segment counts.
TEST(OffsetCompoundTest, PolylineThenArcAndCollapsedArc) {
  // A line into a half circle, then a tiny arc that collapses when offset
  // towards its centre, then a line.
  std::vector<IntPoint> pts{{0, 0}, {100, 0}, {150, 50}, {200, 0}, {203, -3}, {206, 0}, {300, 0}};
  std::vector<ShapeSegment> segs{{kSegmentPolyline, 2}, {kSegmentArc, 2}, {kSegmentArc, 2}, {kSegmentPolyline, 1}};
  std::vector<IntPoint> out;
  std::vector<ShapeSegment> outSegs;
  int r = OffsetCompoundAbs(2, 10, 1, pts, segs, &out, &outSegs);
  EXPECT_TRUE(r == 0 || r == 2) << r;
  r = OffsetCompoundAbs(1, 10, 1, pts, segs, &out, &outSegs);
  EXPECT_TRUE(r == 0 || r == 2) << r;
}

TEST(OffsetCompoundTest, PolylineThenSplineJoins) {
  std::vector<IntPoint> pts{{0, 0}, {100, 0}, {150, 40}, {200, 100}, {260, 130}};
  std::vector<ShapeSegment> segs{{kSegmentPolyline, 2}, {kSegmentSpline, 3}};
  for (int side : {1, 2}) {
    std::vector<IntPoint> out;
    std::vector<ShapeSegment> outSegs;
    ASSERT_EQ(OffsetCompoundAbs(side, 8, 1, pts, segs, &out, &outSegs), 0) << side;
    // The first segment is horizontal, so its start moves straight up or down by 8, depending on
    // the side.
    EXPECT_EQ(out.front().x, 0);
    EXPECT_EQ(std::abs(out.front().y), 8);
  }
}

TEST(OffsetCompoundTest, RefusesBadSegments) {
  std::vector<IntPoint> pts{{0, 0}, {100, 0}, {100, 100}};
  std::vector<IntPoint> out;
  std::vector<ShapeSegment> segs;
  // The counts fit in this call and just the kind is wrong. In the next one the kinds are fine but
  // 2 + 2 exceeds three points.
  EXPECT_EQ(OffsetCompoundAbs(1, 10, 1, pts, {{kSegmentPolyline, 2}, {4, 1}}, &out, &segs), 10);
  EXPECT_EQ(OffsetCompoundAbs(1, 10, 1, pts, {{kSegmentPolyline, 2}, {kSegmentPolyline, 2}}, &out, &segs), 10);
}

}  // namespace
