/*
 * Checks that a click position is matched to an outline and answered with the index of the nearest
 * vertex, or -1 for a miss. Points are absolute here. The return code is separate from the index:
 * a plain miss still returns 0, while 10, 2 and 4 report bad input, collinear circle points and a
 * full buffer.
 */
#include "kernel/hit_test.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Passes no segment table, so compound shapes call HitTestElement directly. The index starts at
// -2, which tells an index the call never wrote from the -1 of a miss.
int Hit(int x, int y, int kind, const std::vector<IntPoint>& pts, int* result = nullptr) {
  int index = -2;
  int r = HitTestElement(x, y, kind, static_cast<int>(pts.size()), pts.data(), 0, nullptr, 1.0, &index);
  if (result) *result = r;
  return index;
}

// The tolerance applies to x and y separately: (5, -5) is about 7.07 from the end point and still
// counts.
TEST(HitTest, ToleranceBoxIsFiveUnitsOnEachAxis) {
  std::vector<IntPoint> vertical{{0, 0}, {0, 100}};
  struct Case {
    int x, y;
    bool on;
  } cases[] = {{5, 50, true}, {-5, 50, true}, {6, 50, false}, {-6, 50, false},
               {5, -5, true},  // diagonal off the end point, still in the box
               {0, 106, false}, {0, 105, true}};
  for (const Case& c : cases) {
    int index = Hit(c.x, c.y, kShapePolyline, vertical);
    EXPECT_EQ(index >= 0, c.on) << c.x << "," << c.y;
  }
}

// At x = 60 vertex 1 is 40 away and vertex 0 is 60 away. On a tie the lower index wins.
TEST(HitTest, ReturnsNearestVertexFirstOfEquals) {
  std::vector<IntPoint> line{{0, 0}, {100, 0}, {200, 0}};
  EXPECT_EQ(Hit(60, 3, kShapePolyline, line), 1);
  EXPECT_EQ(Hit(50, 0, kShapePolyline, line), 0);  // equally near to 0 and 1
  EXPECT_EQ(Hit(199, 0, kShapePolyline, line), 2);
}

TEST(HitTest, DegenerateOutlinesNeverMatch) {
  EXPECT_EQ(Hit(0, 0, kShapePolyline, {{0, 0}}), -1);
  EXPECT_EQ(Hit(5, 5, kShapePolyline, {{5, 5}, {5, 5}}), -1);
  int r = 0;
  EXPECT_EQ(Hit(0, 0, 9, {{0, 0}, {10, 0}}, &r), -1);
  EXPECT_EQ(r, 10);
  EXPECT_EQ(Hit(0, 0, kShapeCircle, {{0, 0}, {10, 0}, {20, 0}}, &r), -1);
  EXPECT_EQ(r, 2);  // collinear circle points
}

TEST(HitTest, PolygonClosingEdgeAndCircle) {
  std::vector<IntPoint> square{{0, 0}, {100, 0}, {100, 100}, {0, 100}, {0, 0}};
  // The point is beside the edge from (0, 100) back to (0, 0). Vertices 3, 0 and 4 are equally
  // near, and the first one is reported.
  EXPECT_EQ(Hit(2, 50, kShapePolygon, square), 0);
  // The inside of a polygon is no hit; just its outline counts.
  EXPECT_EQ(Hit(50, 50, kShapePolygon, square), -1);
  std::vector<IntPoint> circle{{100, 0}, {0, 100}, {-100, 0}};
  EXPECT_GE(Hit(0, -98, kShapeCircle, circle), 0);  // on the part not between the points
  EXPECT_EQ(Hit(0, -90, kShapeCircle, circle), -1);
}

TEST(HitTest, CircleSampleCounts) {
  IntPoint out[5001];
  int count = 0;
  std::vector<IntPoint> small{{1, 0}, {0, 1}, {-1, 0}};
  ASSERT_EQ(GetArcOutlinePoints(0, 3, small.data(), 5001, &count, out), 0);
  // The number of samples grows with the radius, from 5 to 4991, and must stay within the capacity
  // of 5001.
  EXPECT_EQ(count, 5);
  std::vector<IntPoint> big{{10000, 0}, {0, 10000}, {-10000, 0}};
  ASSERT_EQ(GetArcOutlinePoints(0, 3, big.data(), 5001, &count, out), 0);
  EXPECT_EQ(count, 4991);
}

TEST(HitTest, LongOutlinesStayInsideTheirBuffers) {
  // Far more vertices than the usual 5000-point outline holds.
  std::vector<IntPoint> zig;
  for (int i = 0; i < 8000; ++i) zig.push_back({i * 7, (i % 2) * 40});
  // Vertex 4000 lies exactly at this position; the next check is 160 above the highest vertex.
  EXPECT_GE(Hit(7 * 4000, 0, kShapePolyline, zig), 0);
  EXPECT_EQ(Hit(7 * 4000, 200, kShapePolyline, zig), -1);
  // A small capacity is refused rather than overrun.
  IntPoint out[8];
  int count = 0;
  EXPECT_EQ(DensifyPolyline(3, zig.data(), 8, &count, out), 4);
}

TEST(HitTest, SplineIsTestedAlongItsCurve) {
  // The curve through the three points bulges above the chord (0,0)-(200,0).
  std::vector<IntPoint> spline{{0, 0}, {100, 50}, {200, 0}};
  EXPECT_EQ(Hit(100, 52, kShapeOpenSpline, spline), 1);
  // This lies between chord and curve, 20 from one and about 30 from the other, so testing the
  // chord with a wider tolerance would be wrong.
  EXPECT_EQ(Hit(100, 20, kShapeOpenSpline, spline), -1);
  EXPECT_EQ(Hit(3, 1, kShapeOpenSpline, spline), 0);
}

TEST(HitTest, CompoundTestsEachSegment) {
  // A polyline segment then an arc segment.
  std::vector<IntPoint> pts{{0, 0}, {100, 0}, {150, 50}, {200, 0}};
  ShapeSegment segs[2] = {{kSegmentPolyline, 2}, {kSegmentArc, 2}};
  int index = -2;
  ASSERT_EQ(HitTestElement(50, 3, kShapeOpenCompound, 4, pts.data(), 2, segs, 1.0, &index), 0);
  // Vertices 0 and 1 are equally near. Indexes count through the whole point list and do not
  // restart per segment, which is why the top of the arc is 2 below.
  EXPECT_EQ(index, 0);
  ASSERT_EQ(HitTestElement(150, 52, kShapeOpenCompound, 4, pts.data(), 2, segs, 1.0, &index), 0);
  EXPECT_EQ(index, 2);
  ASSERT_EQ(HitTestElement(150, 20, kShapeOpenCompound, 4, pts.data(), 2, segs, 1.0, &index), 0);
  EXPECT_EQ(index, -1);
  ShapeSegment bad[2] = {{kSegmentPolyline, 2}, {4, 2}};
  EXPECT_EQ(HitTestElement(150, 52, kShapeOpenCompound, 4, pts.data(), 2, bad, 1.0, &index), 10);
}

}  // namespace
