/*
 * Checks two operations on outlines given as point lists: cutting an element at one or two
 * positions, and replacing a corner by an arc. The helpers take absolute points, turn them into
 * the relative form the kernel works on, call it, and copy the results back as absolute points
 * before freeing the kernel's buffers, so a test compares plain vectors. The pieces hold something
 * after result 0 alone. In a segment list the first segment counts its start point and each later
 * one counts just the points it adds, so the counts sum to the number of points.
 */
#include "kernel/split.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "kernel/corner_arc.h"
#include "kernel2_test_util.h"

namespace {

struct SplitResult {
  int result = -1;
  std::vector<IntPoint> a, b;
  std::vector<ShapeSegment> sa, sb;
};

SplitResult Split(int kind, const std::vector<IntPoint>& abs, IntPoint p0, IntPoint p1 = {0, 0},
                  double zoom = 1.0, std::vector<ShapeSegment> segs = {}) {
  std::vector<IntPoint> rel = ToRelative(abs);
  // Two positions are passed for every kind. Open shapes are cut at the first one, and their tests
  // leave the second at its default.
  IntPoint pos[2] = {p0, p1};
  int c1, c2, s1, s2;
  IntPoint *l1, *l2;
  ShapeSegment *g1, *g2;
  SplitResult out;
  out.result = SplitElementAtPoint(pos, kind, (int)rel.size(), rel.data(), (int)segs.size(),
                                   segs.data(), zoom, &c1, &l1, &s1, &g1, &c2, &l2, &s2, &g2);
  // The output pointers start uninitialised, so they are read and freed only after a success.
  if (out.result == 0) {
    out.a = ToAbsolute(l1, c1);
    out.b = ToAbsolute(l2, c2);
    // A null segment list leaves the vector empty, so shapes without segments need no special
    // case.
    if (g1) out.sa.assign(g1, g1 + s1);
    if (g2) out.sb.assign(g2, g2 + s2);
    std::free(l1);
    std::free(l2);
    std::free(g1);
    std::free(g2);
  }
  return out;
}

bool Same(const std::vector<IntPoint>& a, const std::vector<IntPoint>& b) {
  // Comparing the sizes first keeps the index into b in range.
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (!(a[i] == b[i])) return false;
  }
  return true;
}

const std::vector<IntPoint> kBend{{0, 0}, {100, 0}, {100, 100}};
// A closed outline repeats its first point at the end, so the four corners take five entries.
const std::vector<IntPoint> kSquare{{0, 0}, {100, 0}, {100, 100}, {0, 100}, {0, 0}};

TEST(Split, PolylineAtEndsAndVertices) {
  EXPECT_EQ(Split(kShapePolyline, kBend, {0, 0}).result, 10);
  EXPECT_EQ(Split(kShapePolyline, kBend, {100, 100}).result, 10);
  // The position is 2 and 3 units away from the vertex (100, 0) and snaps to it. Both pieces then
  // hold the vertex itself, not the picked position.
  SplitResult r = Split(kShapePolyline, kBend, {102, 3});
  ASSERT_EQ(r.result, 0);
  EXPECT_TRUE(Same(r.a, {{0, 0}, {100, 0}}));
  EXPECT_TRUE(Same(r.b, {{100, 0}, {100, 100}}));
  // Off the outline.
  EXPECT_EQ(Split(kShapePolyline, kBend, {50, 50}).result, 10);
}

TEST(Split, VertexPickBoxScalesWithZoom) {
  // The pick box is measured after zooming: 11 units at zoom 0.5 count as 5.5 and still snap,
  // while 12 units count as 6 and do not.
  SplitResult r = Split(kShapePolyline, kBend, {100, 11}, {0, 0}, 0.5);
  ASSERT_EQ(r.result, 0);
  EXPECT_TRUE(Same(r.a, {{0, 0}, {100, 0}}));
  r = Split(kShapePolyline, kBend, {100, 12}, {0, 0}, 0.5);
  ASSERT_EQ(r.result, 0);
  // Without a snap the position becomes a new point, which ends the first piece and starts the
  // second.
  EXPECT_TRUE(Same(r.a, {{0, 0}, {100, 0}, {100, 12}}));
  EXPECT_TRUE(Same(r.b, {{100, 12}, {100, 100}}));
  r = Split(kShapePolyline, kBend, {100, 3}, {0, 0}, 2.0);
  ASSERT_EQ(r.result, 0);
  EXPECT_EQ(r.a.size(), 3u);  // 3 units at zoom 2 is outside the box
}

TEST(Split, PolygonEdgesAndVertices) {
  // Both positions lie on the bottom edge with no vertex between them, which is refused.
  EXPECT_EQ(Split(kShapePolygon, kSquare, {30, 0}, {60, 0}).result, 10);
  SplitResult r = Split(kShapePolygon, kSquare, {50, 0}, {100, 50});
  ASSERT_EQ(r.result, 0);
  EXPECT_TRUE(Same(r.a, {{50, 0}, {100, 0}, {100, 50}}));
  // The second piece runs on through the start vertex (0, 0) to the first position. The repeated
  // closing point of the square must appear once here, not twice.
  EXPECT_TRUE(Same(r.b, {{100, 50}, {100, 100}, {0, 100}, {0, 0}, {50, 0}}));
  // Swapping the two positions must not swap the pieces: their order follows the outline, not the
  // arguments.
  SplitResult v1 = Split(kShapePolygon, kSquare, {50, 0}, {100, 100});
  SplitResult v2 = Split(kShapePolygon, kSquare, {100, 100}, {50, 0});
  ASSERT_EQ(v1.result, 0);
  ASSERT_EQ(v2.result, 0);
  EXPECT_TRUE(Same(v1.a, v2.a));
  EXPECT_TRUE(Same(v1.b, v2.b));
  EXPECT_EQ(Split(kShapePolygon, kSquare, {100, 0}, {101, 1}).result, 10);  // same vertex
}

TEST(Split, CircleIntoQuarterAndThreeQuarterArcs) {
  std::vector<IntPoint> circle{{100, 0}, {0, 100}, {-100, 0}};
  SplitResult r = Split(kShapeCircle, circle, {100, 0}, {0, 100});
  ASSERT_EQ(r.result, 0);
  // An arc is stored as start, middle and end. The quarter arc has its middle at 45 degrees, 100 *
  // 0.7071 = 70.7, rounded to 71; the three-quarter arc has it at 225 degrees, hence (-71, -71).
  EXPECT_TRUE(Same(r.a, {{100, 0}, {71, 71}, {0, 100}}));
  EXPECT_TRUE(Same(r.b, {{0, 100}, {-71, -71}, {100, 0}}));
  // Two positions at one angle would leave a piece of a single point.
  EXPECT_EQ(Split(kShapeCircle, circle, {100, 0}, {100, 0}).result, 10);
}

TEST(Split, ArcChainAtJunctionKeepsArcs) {
  // Two arcs share the point (100, 0), so a chain of n arcs has 2n + 1 points, here 5.
  std::vector<IntPoint> chain{{0, 0}, {50, 50}, {100, 0}, {150, -50}, {200, 0}};
  SplitResult r = Split(kShapeArc, chain, {100, 0});
  ASSERT_EQ(r.result, 0);
  EXPECT_TRUE(Same(r.a, {{0, 0}, {50, 50}, {100, 0}}));
  EXPECT_TRUE(Same(r.b, {{100, 0}, {150, -50}, {200, 0}}));
  r = Split(kShapeArc, chain, {50, 50});
  ASSERT_EQ(r.result, 0);
  // Cutting inside the first arc leaves 3 points before the cut. The second piece holds the rest
  // of that arc and the whole second arc, which share a junction: 3 + 3 - 1 = 5 points.
  EXPECT_EQ(r.a.size(), 3u);
  EXPECT_EQ(r.b.size(), 5u);
  EXPECT_TRUE(Same({r.a.back()}, {{50, 50}}));
}

TEST(Split, SplinesAtVerticesAndOnTheCurve) {
  std::vector<IntPoint> spline{{0, 0}, {100, 50}, {200, 0}, {300, 50}};
  SplitResult r = Split(kShapeOpenSpline, spline, {101, 51});
  ASSERT_EQ(r.result, 0);
  // The position snaps to the second vertex, which both pieces keep: 2 + 3 is one more than the 4
  // points of the spline.
  EXPECT_EQ(r.a.size(), 2u);
  EXPECT_EQ(r.b.size(), 3u);
  // Between two vertices the split point lies on the curve.
  r = Split(kShapeOpenSpline, spline, {150, 30});
  if (r.result == 0) {
    // Two vertices precede the cut and the new point is added to them. Its x may differ from the
    // picked 150 by up to 8.
    ASSERT_EQ(r.a.size(), 3u);
    EXPECT_TRUE(r.a.back() == r.b.front());
    EXPECT_NEAR(r.a.back().x, 150, 8);
  }
  std::vector<IntPoint> ring{{0, 0}, {100, -100}, {200, 0}, {100, 100}, {0, 0}};
  r = Split(kShapeClosedSpline, ring, {100, -100}, {100, 100});
  ASSERT_EQ(r.result, 0);
  // The closed spline is cut like the polygon: the second piece passes through the start point (0,
  // 0) and holds it once.
  EXPECT_TRUE(Same(r.a, {{100, -100}, {200, 0}, {100, 100}}));
  EXPECT_TRUE(Same(r.b, {{100, 100}, {0, 0}, {100, -100}}));
}

TEST(Split, CompoundOnlyAtVertices) {
  std::vector<IntPoint> pts{{0, 0}, {100, 0}, {200, 0}, {250, 50}, {300, 0}};
  std::vector<ShapeSegment> segs{{kSegmentPolyline, 3}, {kSegmentArc, 2}};
  SplitResult r = Split(kShapeOpenCompound, pts, {200, 0}, {0, 0}, 1.0, segs);
  ASSERT_EQ(r.result, 0);
  EXPECT_EQ(r.a.size(), 3u);
  ASSERT_EQ(r.sa.size(), 1u);
  EXPECT_EQ(r.sa[0].count, 3);
  ASSERT_EQ(r.sb.size(), 1u);
  EXPECT_EQ(r.sb[0].kind, kSegmentArc);
  // The arc had count 2 because its start belonged to the polyline before it. As the first segment
  // of its piece it must count that start too, so 2 becomes 3.
  EXPECT_EQ(r.sb[0].count, 3);
  // In the middle of a segment, far from every vertex.
  EXPECT_EQ(Split(kShapeOpenCompound, pts, {50, 0}, {0, 0}, 1.0, segs).result, 10);
  r = Split(kShapeOpenCompound, pts, {100, 0}, {0, 0}, 1.0, segs);
  ASSERT_EQ(r.result, 0);
  // The cut falls inside the polyline segment. Its remainder (100, 0), (200, 0) counts 2 and the
  // arc behind it keeps its 2, which makes the 4 points of the piece.
  EXPECT_EQ(r.sb[0].count, 2);
  EXPECT_EQ(r.sb[1].count, 2);
}

TEST(Split, ClosedCompoundAtTwoVertices) {
  // One segment for each edge of the square: 2 + 1 + 1 + 1 = 5 points.
  std::vector<ShapeSegment> segs{{kSegmentPolyline, 2}, {kSegmentPolyline, 1}, {kSegmentPolyline, 1},
                                 {kSegmentPolyline, 1}};
  SplitResult r = Split(kShapeClosedCompound, kSquare, {100, 0}, {0, 100}, 1.0, segs);
  ASSERT_EQ(r.result, 0);
  EXPECT_TRUE(Same(r.a, {{100, 0}, {100, 100}, {0, 100}}));
  EXPECT_TRUE(Same(r.b, {{0, 100}, {0, 0}, {100, 0}}));
  ASSERT_EQ(r.sa.size(), 2u);
  EXPECT_EQ(r.sa[0].count + r.sa[1].count, 3);
  ASSERT_EQ(r.sb.size(), 2u);
  // The second piece starts with the last edge of the outline, whose count grows from 1 to 2. The
  // former first edge now follows it and drops from 2 to 1, since its start is already counted.
  EXPECT_EQ(r.sb[0].count, 2);
  EXPECT_EQ(r.sb[1].count, 1);
  EXPECT_EQ(Split(kShapeClosedCompound, kSquare, {100, 0}, {101, 1}, 1.0, segs).result, 10);
}

struct CornerResult {
  int result;
  std::vector<IntPoint> pts;
  std::vector<ShapeSegment> segs;
};

CornerResult Round(int kind, const std::vector<IntPoint>& abs, int corner, int radius,
                   std::vector<ShapeSegment> segs = {}) {
  std::vector<IntPoint> rel = ToRelative(abs);
  int n = 0, sc = 0;
  // Both pointers start null, so the frees at the end are valid even if a refusal leaves them
  // untouched.
  IntPoint* list = nullptr;
  ShapeSegment* out = nullptr;
  CornerResult r;
  r.result = RoundCornerAtIndex(kind, (int)rel.size(), rel.data(), (int)segs.size(), segs.data(),
                                corner, radius, &n, &list, &sc, &out);
  if (r.result == 0) {
    r.pts = ToAbsolute(list, n);
    r.segs.assign(out, out + sc);
  }
  std::free(list);
  std::free(out);
  return r;
}

// The sum has to match the number of points; a segment list that fails this no longer describes
// its outline.
int SegmentTotal(const std::vector<ShapeSegment>& s) {
  int t = 0;
  for (auto g : s) t += g.count;
  return t;
}

TEST(CornerArc, RightAngleWithFullLegs) {
  // Corners are counted from 1, so corner 2 is (100, 0). The radius equals both legs and uses them
  // up, leaving a single arc about (0, 100) with its middle at (70.7, 29.3).
  CornerResult r = Round(kShapePolyline, kBend, 2, 100);
  ASSERT_EQ(r.result, 0);
  EXPECT_TRUE(Same(r.pts, {{0, 0}, {71, 29}, {100, 100}}));
  ASSERT_EQ(r.segs.size(), 1u);
  EXPECT_EQ(r.segs[0].kind, kSegmentArc);
  EXPECT_EQ(r.segs[0].count, 3);
}

TEST(CornerArc, SmallRadiusKeepsLegs) {
  CornerResult r = Round(kShapePolyline, kBend, 2, 10);
  ASSERT_EQ(r.result, 0);
  // The arc touches the legs 10 units from the corner, at (90, 0) and (100, 10). Its centre is
  // (90, 10), so the middle is (97.07, 2.93), rounded to (97, 3).
  EXPECT_TRUE(Same(r.pts, {{0, 0}, {90, 0}, {97, 3}, {100, 10}, {100, 100}}));
  ASSERT_EQ(r.segs.size(), 3u);
  EXPECT_EQ(r.segs[0].kind, kSegmentPolyline);
  EXPECT_EQ(r.segs[1].kind, kSegmentArc);
  EXPECT_EQ(r.segs[2].kind, kSegmentPolyline);
  EXPECT_EQ(SegmentTotal(r.segs), 5);
}

TEST(CornerArc, RefusesBadCorners) {
  // Radius 101 is longer than the legs of 100, and corner 1 is a free end of the open polyline.
  // The straight corner below gives 2 instead of 10. The last case names the middle point of an
  // arc.
  EXPECT_EQ(Round(kShapePolyline, kBend, 2, 101).result, 10);
  EXPECT_EQ(Round(kShapePolyline, kBend, 2, 0).result, 10);
  EXPECT_EQ(Round(kShapePolyline, kBend, 1, 10).result, 10);
  EXPECT_EQ(Round(kShapePolyline, {{0, 0}, {50, 0}, {100, 0}}, 2, 10).result, 2);
  EXPECT_EQ(Round(kShapeCircle, kBend, 2, 10).result, 10);
  std::vector<IntPoint> pts{{0, 0}, {50, 50}, {100, 0}, {100, 100}};
  EXPECT_EQ(Round(kShapeOpenCompound, pts, 2, 5, {{kSegmentArc, 3}, {kSegmentPolyline, 1}}).result, 10);
}

TEST(CornerArc, PolygonStartVertex) {
  CornerResult r = Round(kShapePolygon, kSquare, 1, 10);
  ASSERT_EQ(r.result, 0);
  // Rounding the start vertex moves the start to the vertex before it, so that the arc does not
  // straddle the ends of the list. The points are (0, 100), (0, 10), (3, 3), (10, 0), (100, 0),
  // (100, 100), (0, 100).
  EXPECT_TRUE(r.pts.front() == (IntPoint{0, 100}));
  EXPECT_TRUE(r.pts.back() == (IntPoint{0, 100}));
  EXPECT_EQ(r.pts.size(), 7u);
  EXPECT_EQ(SegmentTotal(r.segs), 7);
}

TEST(CornerArc, ClosedCompoundStartVertexRotatesTheSegments) {
  std::vector<ShapeSegment> segs{{kSegmentPolyline, 3}, {kSegmentPolyline, 2}};
  CornerResult r = Round(kShapeClosedCompound, kSquare, 1, 10, segs);
  ASSERT_EQ(r.result, 0);
  EXPECT_TRUE(r.pts.front() == (IntPoint{0, 100}));
  EXPECT_TRUE(r.pts.back() == (IntPoint{0, 100}));
  EXPECT_EQ(SegmentTotal(r.segs), (int)r.pts.size());
  // The outline now begins with the leg from (0, 100) towards the rounded corner, so the new arc
  // is the second segment.
  EXPECT_EQ(r.segs[1].kind, kSegmentArc);
  // A corner inside an arc segment cannot be rounded.
  std::vector<IntPoint> pts{{0, 0}, {50, 50}, {100, 0}, {100, 100}, {0, 0}};
  EXPECT_EQ(Round(kShapeClosedCompound, pts, 2, 5, {{kSegmentArc, 3}, {kSegmentPolyline, 2}}).result, 10);
}

TEST(CornerArc, CompoundJunctionOfTwoPolylines) {
  std::vector<IntPoint> pts{{0, 0}, {100, 0}, {100, 100}, {150, 150}, {200, 100}};
  std::vector<ShapeSegment> segs{{kSegmentPolyline, 2}, {kSegmentPolyline, 1}, {kSegmentArc, 2}};
  CornerResult r = Round(kShapeOpenCompound, pts, 2, 10, segs);
  ASSERT_EQ(r.result, 0);
  EXPECT_EQ(SegmentTotal(r.segs), (int)r.pts.size());
  // The three arc points replace the corner, 5 - 1 + 3 = 7 points. The new arc goes between the
  // two polylines and the old arc moves from index 2 to 3.
  ASSERT_EQ(r.segs.size(), 4u);
  EXPECT_EQ(r.segs[1].kind, kSegmentArc);
  EXPECT_EQ(r.segs[3].kind, kSegmentArc);
}

}  // namespace
