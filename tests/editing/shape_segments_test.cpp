// Shape segments: their numbering per shape kind, the spans of needle
// points that follow them, merged spans and commands that stop a merge,
// and segment lengths.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "app/elements.h"
#include "editing/shape_segments.h"

namespace {

// A shape of the kind through absolute points (stored relative).
CShape MakeShape(int kind, const std::vector<IntPoint>& absolute) {
  CShape shape;
  shape.kind = static_cast<uint8_t>(kind);
  IntPoint previous{};
  for (const IntPoint& p : absolute) {
    shape.points.push_back({p.x - previous.x, p.y - previous.y});
    previous = p;
  }
  shape.pointCount = static_cast<int>(absolute.size());
  return shape;
}

CSewing MakeSewing(CShape* shape, const std::vector<int>& codes) {
  CSewing sewing;
  sewing.kind = kSewNormal;
  sewing.sourceShape = shape;
  sewing.pointCodes = codes;
  sewing.needleCount = static_cast<int>(codes.size());
  return sewing;
}

TEST(ShapeSegments, CountsPerKind) {
  CShape one = MakeShape(kShapePolyline, {{0, 0}});
  EXPECT_EQ(sq5::CountShapeSegments(&one), 0);
  CShape poly = MakeShape(kShapePolyline, {{0, 0}, {10, 0}, {10, 10}, {0, 10}});
  EXPECT_EQ(sq5::CountShapeSegments(&poly), 3);
  CShape arcs = MakeShape(kShapeArc, {{0, 0}, {5, 5}, {10, 0}, {15, -5}, {20, 0}});
  EXPECT_EQ(sq5::CountShapeSegments(&arcs), 2);
  CShape circle = MakeShape(kShapeCircle, {{0, 0}, {5, 5}, {10, 0}});
  EXPECT_EQ(sq5::CountShapeSegments(&circle), 1);
  EXPECT_EQ(sq5::CountShapeSegments(nullptr), 0);

  // Compound: a line run of 3 points, an arc run of 2 more (one arc), a
  // spline run: 2 + 1 + 1 segments.
  CShape compound = MakeShape(kShapeOpenCompound,
                              {{0, 0}, {10, 0}, {20, 0}, {25, 5}, {30, 0}, {40, 10}, {50, 0}});
  CMltLine table;
  table.segmentCount = 3;
  table.segmentKinds = {1, 3, 5};
  table.segmentCounts = {3, 2, 2};
  compound.segmentTable = &table;
  EXPECT_EQ(sq5::CountShapeSegments(&compound), 4);
  sq5::SegmentInfo info;
  ASSERT_EQ(sq5::GetSegmentInfo(&compound, 2, &info), 0);
  EXPECT_EQ(info.firstPoint, 1);
  EXPECT_EQ(info.kind, 1);
  EXPECT_EQ(info.position, 2);
  ASSERT_EQ(sq5::GetSegmentInfo(&compound, 3, &info), 0);
  EXPECT_EQ(info.firstPoint, 2);
  EXPECT_EQ(info.pointCount, 3);
  EXPECT_EQ(info.runIndex, 1);
  ASSERT_EQ(sq5::GetSegmentInfo(&compound, 4, &info), 0);
  EXPECT_EQ(info.firstPoint, 4);
  EXPECT_EQ(info.pointCount, 3);
  EXPECT_EQ(sq5::GetSegmentInfo(&compound, 5, &info), 1);
  EXPECT_EQ(sq5::GetSegmentInfo(&compound, 0, &info), -1);
  // A run of another kind counts nothing.
  table.segmentKinds = {1, 2, 5};
  EXPECT_EQ(sq5::CountShapeSegments(&compound), 0);
  EXPECT_EQ(sq5::GetSegmentInfo(&compound, 3, &info), -1);
  compound.segmentTable = nullptr;
}

TEST(ShapeSegments, SpansOfAPolylineElement) {
  CShape poly = MakeShape(kShapePolyline, {{0, 0}, {30, 0}, {30, 30}});
  // 0 at the vertices, the segment number inside the segments.
  CSewing sewing = MakeSewing(&poly, {0, 1, 1, 0, 2, 2, 0});
  sq5::SegmentSpan span;
  ASSERT_EQ(sq5::NextSegmentSpan(sewing, 1, 0, &span), 1);
  EXPECT_EQ(span.kind, sq5::kSpanLine);
  EXPECT_EQ(span.start, 0);
  EXPECT_EQ(span.end, 3);
  EXPECT_EQ(span.firstShapePoint, 0);
  EXPECT_EQ(span.lastShapePoint, 1);
  // Both line segments merge into one span...
  ASSERT_EQ(sq5::LocateShapeSegment(sewing, 0, 1, 0, &span), 1);
  EXPECT_EQ(span.lastSegment, 2);
  EXPECT_EQ(span.end, 6);
  EXPECT_EQ(span.lastShapePoint, 2);
  EXPECT_EQ(span.chainIndex, -1);
  // ...unless the standard format meets a command in the second one.
  sewing.chainNeedleIndexes = {5};
  sewing.commandPointCount = 1;
  ASSERT_EQ(sq5::LocateShapeSegment(sewing, 1, 1, 0, &span), 1);
  EXPECT_EQ(span.lastSegment, 1);
  EXPECT_EQ(span.end, 3);
  ASSERT_EQ(sq5::LocateShapeSegment(sewing, 0, 1, 0, &span), 1);
  EXPECT_EQ(span.end, 6);
  EXPECT_EQ(span.chainIndex, 0);
  // Points edited against the shape make plain stitches.
  CSewing edited = MakeSewing(&poly, {0, 1, -1, 0, 2, 2, 0});
  ASSERT_EQ(sq5::NextSegmentSpan(edited, 1, 0, &span), 1);
  EXPECT_EQ(span.kind, sq5::kSpanNeedlePoints);
  // Codes that name an earlier segment do not fit the shape.
  CSewing broken = MakeSewing(&poly, {0, 1, 1, 0, 2, 0});
  EXPECT_EQ(sq5::NextSegmentSpan(broken, 2, 0, &span), -1);
  CSewing orphan = MakeSewing(nullptr, {0, 1, 0});
  EXPECT_EQ(sq5::NextSegmentSpan(orphan, 1, 0, &span), -1);
}

TEST(ShapeSegments, ASplineElementIsOneSegment) {
  CShape spline = MakeShape(kShapeOpenSpline, {{0, 0}, {10, 10}, {20, 0}, {30, 10}});
  CSewing sewing = MakeSewing(&spline, {0, 10000, 10000, 10000, 0});
  sq5::SegmentSpan span;
  ASSERT_EQ(sq5::LocateShapeSegment(sewing, 0, 1, 0, &span), 1);
  EXPECT_EQ(span.kind, sq5::kSpanSpline);
  EXPECT_EQ(span.lastSegment, 1);
  EXPECT_EQ(span.end, 4);
  EXPECT_EQ(span.lastShapePoint, 3);
}

TEST(ShapeSegments, ChainsInARangeStartAfterFrom) {
  CSewing sewing;
  sewing.chainNeedleIndexes = {2, 5, 9};
  EXPECT_EQ(sq5::FindChainNeedleInRange(sewing, 2, 4), -1);
  EXPECT_EQ(sq5::FindChainNeedleInRange(sewing, 1, 4), 0);
  EXPECT_EQ(sq5::FindChainNeedleInRange(sewing, 2, 5), 1);
  EXPECT_EQ(sq5::FindChainNeedleInRange(sewing, 9, 20), -1);
}

TEST(ShapeSegments, Lengths) {
  // A half circle of radius 10: its length is 10 pi.
  const std::vector<IntPoint> half = {{0, 0}, {10, 10}, {20, 0}};
  double length = 0;
  ASSERT_EQ(sq5::GetArcChainLength(1, 3, half.data(), &length), 0);
  EXPECT_NEAR(length, 10 * M_PI, 0.01);
  ASSERT_EQ(sq5::GetArcChainLength(0, 3, half.data(), &length), 0);
  EXPECT_NEAR(length, 20 * M_PI, 0.01);
  // An arc chain of an even number of points is refused.
  const std::vector<IntPoint> four = {{0, 0}, {10, 10}, {20, 0}, {30, 5}};
  EXPECT_EQ(sq5::GetArcChainLength(1, 4, four.data(), &length), 10);

  CShape poly = MakeShape(kShapePolyline, {{0, 0}, {30, 0}, {30, 40}});
  IntPoint end{};
  ASSERT_EQ(sq5::ComputeSegmentGeometry(poly, 2, {100, 100}, &end, &length), 0);
  EXPECT_EQ(end.x, 100);
  EXPECT_EQ(end.y, 140);
  EXPECT_DOUBLE_EQ(length, 40.0);
  EXPECT_EQ(sq5::ComputeSegmentGeometry(poly, 3, {0, 0}, &end, &length), 1);
  EXPECT_EQ(sq5::ComputeSegmentGeometry(poly, 0, {0, 0}, &end, &length), -3);

  CShape compound = MakeShape(kShapeOpenCompound, {{0, 0}, {10, 0}, {20, 10}, {30, 0}});
  CMltLine table;
  table.segmentCount = 2;
  table.segmentKinds = {1, 3};
  table.segmentCounts = {2, 2};
  compound.segmentTable = &table;
  const std::vector<IntPoint> absolute = {{0, 0}, {10, 0}, {20, 10}, {30, 0}};
  ASSERT_EQ(sq5::GetCompoundShapeLength(compound, absolute.data(), 4, &length), 0);
  EXPECT_NEAR(length, 10 + 10 * M_PI, 0.01);
  table.segmentKinds = {1, 2};
  EXPECT_EQ(sq5::GetCompoundShapeLength(compound, absolute.data(), 4, &length), 10);
  compound.segmentTable = nullptr;
}

}  // namespace
