#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "kernel/extents.h"
#include "kernel/mirror_join.h"
#include "kernel/shape_list.h"
#include "kernel_test_util.h"

namespace {

using sq5::test::Rel;

struct Joined {
  int rc;
  std::vector<IntPoint> points;  // absolute
  std::vector<ShapeSegment> segs;
};

Joined JoinTwo(std::vector<IntPoint> a, std::vector<IntPoint> b, int kindA = 1, int kindB = 1) {
  ShapeSegment sa{kindA, static_cast<int>(a.size())}, sb{kindB, static_cast<int>(b.size())};
  std::vector<IntPoint> out(a.size() + b.size() + 1);
  std::vector<ShapeSegment> segs(3);
  int n = 0, sc = 0;
  Joined j;
  j.rc = JoinCompoundCurves(static_cast<int>(a.size()), a.data(), 1, &sa,
                            static_cast<int>(b.size()), b.data(), 1, &sb, &n, out.data(), &sc,
                            segs.data());
  if (j.rc == 0) {
    j.points.assign(out.begin(), out.begin() + n);
    j.segs.assign(segs.begin(), segs.begin() + sc);
  }
  return j;
}

TEST(JoinCompoundCurves, MeetingEndsTurnsAndJoints) {
  // End to start: joined as they are.
  Joined j = JoinTwo({{0, 0}, {10, 0}}, {{10, 0}, {10, 10}});
  ASSERT_EQ(j.rc, 0);
  EXPECT_EQ(j.points, (std::vector<IntPoint>{{0, 0}, {10, 0}, {10, 10}}));
  ASSERT_EQ(j.segs.size(), 2u);
  EXPECT_EQ(j.segs[0].count, 2);
  EXPECT_EQ(j.segs[1].count, 1);
  // End to end: the second curve is turned round.
  j = JoinTwo({{0, 0}, {10, 0}}, {{10, 10}, {10, 1}});
  ASSERT_EQ(j.rc, 0);
  EXPECT_EQ(j.points.back(), (IntPoint{10, 10}));
  // Ends 3 units apart: the joint moves to the crossing of the end lines.
  j = JoinTwo({{0, 0}, {10, 0}}, {{13, 2}, {13, 20}});
  ASSERT_EQ(j.rc, 0);
  EXPECT_EQ(j.points[1], (IntPoint{13, 0}));
  EXPECT_EQ(j.points.size(), 3u);
  // Parallel end lines have no crossing.
  EXPECT_EQ(JoinTwo({{0, 0}, {10, 0}}, {{13, 0}, {30, 0}}).rc, 2);
  // 5 units apart on one axis, the far ends far away: they do not meet.
  EXPECT_EQ(JoinTwo({{0, 0}, {10, 0}}, {{15, 0}, {30, 9}}).rc, 10);
}

TEST(JoinCompoundCurves, LineWithArcJointOnTheCircle) {
  // Half circle of radius 50 about (50, 0) starting at (0, 0); the line ends
  // 3 units short of it.
  const Joined j = JoinTwo({{-40, -3}, {-3, -3}}, {{0, 0}, {50, 50}, {100, 0}}, 1, 3);
  ASSERT_EQ(j.rc, 0);
  const IntPoint joint = j.points[1];
  EXPECT_EQ(joint.y, -3);
  EXPECT_NEAR(std::hypot(joint.x - 50.0, joint.y), 50.0, 1.0);
  EXPECT_EQ(j.segs[1].kind, 3);
}

TEST(JoinShapesToCompound, ListOfShapesClosedIntoOneCurve) {
  auto line = Rel({{0, 0}, {100, 0}});
  auto arc = Rel({{100, 0}, {150, 50}, {100, 100}});
  auto spline = Rel({{100, 100}, {50, 130}, {1, 101}, {0, 1}});
  ShapeDesc s1{1, 2, line.data(), 0, nullptr}, s2{3, 3, arc.data(), 0, nullptr},
      s3{5, 4, spline.data(), 0, nullptr};
  ShapeListNode n3{nullptr, &s3}, n2{&n3, &s2}, n1{&n2, &s1};
  int count = 0, segCount = 0;
  IntPoint* pts = nullptr;
  ShapeSegment* segs = nullptr;
  ASSERT_EQ(JoinShapesToCompound(8, 3, &n1, &count, &pts, &segCount, &segs), 0);
  EXPECT_EQ(count, 2 + 2 + 3);
  ASSERT_EQ(segCount, 3);
  EXPECT_EQ(segs[0].kind, 1);
  EXPECT_EQ(segs[1].kind, 3);
  EXPECT_EQ(segs[2].kind, 5);
  // Closed: the positions come back to the start.
  int x = 0, y = 0;
  for (int i = 0; i < count; ++i) {
    x += pts[i].x;
    y += pts[i].y;
  }
  EXPECT_EQ(x, pts[0].x);
  EXPECT_EQ(y, pts[0].y);
  std::free(pts);
  std::free(segs);
  // A closed shape or a single shape is refused.
  ShapeDesc closed{4, 2, line.data(), 0, nullptr};
  ShapeListNode c2{nullptr, &closed}, c1{&c2, &s1};
  EXPECT_EQ(JoinShapesToCompound(7, 2, &c1, &count, &pts, &segCount, &segs), 10);
  EXPECT_EQ(JoinShapesToCompound(7, 1, &n1, &count, &pts, &segCount, &segs), 10);
  EXPECT_EQ(JoinShapesToCompound(6, 2, &n1, &count, &pts, &segCount, &segs), 10);
  ShapeListNode short1{nullptr, &s1};
  EXPECT_EQ(JoinShapesToCompound(7, 2, &short1, &count, &pts, &segCount, &segs), 10);
}

TEST(MirrorJoinCompoundCurve, HalfOutlineBecomesAClosedCurve) {
  // Half of a symmetric outline: a straight edge along the axis x = 0 from
  // (0, 0) to (0, 100), then an arc out to the right and back to (0, 0)...
  // drawn as polyline (0,100)->(0,0), then line to (60, 0), arc back up.
  std::vector<IntPoint> abs = {{0, 100}, {0, 0}, {60, 0}, {90, 50}, {0, 100}};
  // Segment 0: the line (0,100)->(0,0)->(60,0); segment 1: the arc.
  auto list = Rel(abs);
  std::vector<ShapeSegment> segs = {{1, 3}, {3, 2}};
  const IntPoint A{0, -10}, B{0, 200};
  int count = 0, segCount = 0;
  IntPoint* pts = nullptr;
  ShapeSegment* outSegs = nullptr;
  ASSERT_EQ(MirrorJoinCompoundCurve(&A, &B, 5, list.data(), 2, segs.data(), &count, &pts,
                                    &segCount, &outSegs),
            0);
  // The edge along the axis is gone; the curve and its image make 7 points.
  EXPECT_EQ(count, 7);
  int minX = 0, maxX = 0, x = 0;
  for (int i = 0; i < count; ++i) {
    x += pts[i].x;
    minX = std::min(minX, x);
    maxX = std::max(maxX, x);
  }
  EXPECT_EQ(minX, -maxX);  // symmetric about the axis
  EXPECT_EQ(x, pts[0].x);   // closed
  std::free(pts);
  std::free(outSegs);
  // Neither end edge along the axis.
  auto other = Rel({{10, 0}, {60, 0}, {90, 50}});
  std::vector<ShapeSegment> s2 = {{1, 3}};
  const IntPoint C{0, 0}, D{0, 1};
  EXPECT_EQ(MirrorJoinCompoundCurve(&C, &D, 3, other.data(), 1, s2.data(), &count, &pts,
                                    &segCount, &outSegs),
            10);
}

TEST(IsNotParallelAbs, ComparesAbsoluteDirections) {
  const IntPoint axis[2] = {{0, 0}, {10, 10}};
  const IntPoint same[2] = {{5, 5}, {0, 0}};
  const IntPoint mirrored[2] = {{0, 0}, {10, -10}};  // same absolute components
  const IntPoint across[2] = {{0, 0}, {10, 0}};
  EXPECT_EQ(IsNotParallelAbs(same, axis), 0);
  EXPECT_EQ(IsNotParallelAbs(mirrored, axis), 0);
  EXPECT_EQ(IsNotParallelAbs(across, axis), 1);
}

}  // namespace
