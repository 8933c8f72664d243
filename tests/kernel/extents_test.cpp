/*
 * Checks how the kernel measures outlines: bounding boxes for polylines, arc chains, splines and
 * compound curves, then lengths, and last vector angles, dot products and polar offsets. The
 * extent calls take a relative list, a start point followed by moves, so absolute corners pass
 * through Rel first. The length calls are given absolute points directly. A return code of 0 means
 * the measure was made, and 10 means the input was refused.
 */
#include "kernel/extents.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "kernel_test_util.h"

namespace {

using sq5::test::Rel;

// The coordinates stand in the order in which the extent functions take their output pointers,
// maximum before minimum.
struct Box {
  int rc, maxX, minX, maxY, minY;
};

// Runs a callable that forwards four output pointers to one extent function. The box starts
// zeroed, so after a refusal its coordinates mean nothing unless the function wrote them; look at
// rc first.
template <typename F>
Box Extent(F f) {
  Box b{};
  b.rc = f(&b.maxX, &b.minX, &b.maxY, &b.minY);
  return b;
}

// The table checks return codes, and the first shape is then measured again for its coordinates.
// In the last row the start and the move of 2 are small enough by themselves; the summed position
// 2000001 is what gets refused.
TEST(Extents, PolylineTable) {
  struct Case {
    std::vector<IntPoint> abs;
    int rc;
  } cases[] = {
      {{{0, 0}, {10, 5}, {-3, 8}}, 0},
      {{{0, 0}}, 10},                       // a single point
      {{{4, 4}, {4, 4}}, 10},               // a zero move
      {{{1999999, 0}, {2000001, 0}}, 10},   // out of range
  };
  for (const Case& c : cases) {
    const auto list = Rel(c.abs);
    const Box b = Extent([&](int* a, int* b2, int* c2, int* d) {
      return GetPolylineExtent(static_cast<int>(list.size()), list.data(), a, b2, c2, d);
    });
    EXPECT_EQ(b.rc, c.rc) << c.abs.size();
  }
  const auto list = Rel({{0, 0}, {10, 5}, {-3, 8}});
  const Box b = Extent([&](int* a, int* b2, int* c2, int* d) {
    return GetPolylineExtent(3, list.data(), a, b2, c2, d);
  });
  EXPECT_EQ(b.maxX, 10);
  EXPECT_EQ(b.minX, -3);
  EXPECT_EQ(b.maxY, 8);
  EXPECT_EQ(b.minY, 0);
}

TEST(Extents, ArcChains) {
  // Five points make two arcs that share (20, 0), with radius 10 about (10, 0) and (30, 0). Their
  // middle points give the highest and lowest y.
  const auto two = Rel({{0, 0}, {10, 10}, {20, 0}, {30, -10}, {40, 0}});
  const Box b = Extent([&](int* a, int* b2, int* c, int* d) {
    return GetArcChainExtent(1, 5, two.data(), a, b2, c, d);
  });
  ASSERT_EQ(b.rc, 0);
  EXPECT_EQ(b.maxX, 40);
  EXPECT_EQ(b.minX, 0);
  EXPECT_EQ(b.maxY, 10);
  EXPECT_EQ(b.minY, -10);
  // After the start each arc needs two more points, so a chain of four leaves an arc incomplete.
  const auto four = Rel({{0, 0}, {10, 10}, {20, 0}, {30, -10}});
  EXPECT_EQ(Extent([&](int* a, int* b2, int* c, int* d) {
              return GetArcChainExtent(1, 4, four.data(), a, b2, c, d);
            }).rc,
            10);
  // Mode 0 measures the whole circle through three points: minY is -100 although no given point
  // lies there.
  const auto circle = Rel({{100, 0}, {0, 100}, {-100, 0}});
  const Box c = Extent([&](int* a, int* b2, int* c2, int* d) {
    return GetArcChainExtent(0, 3, circle.data(), a, b2, c2, d);
  });
  EXPECT_EQ(c.minY, -100);
}

TEST(Extents, SplineRunsAndCompound) {
  // Two consecutive corner marks leave a one-point run between them.
  const auto spline = Rel({{0, 0}, {50, 40}, {100, 0}, {101, 0}, {102, 1}, {150, -40}, {200, 0}});
  const Box s = Extent([&](int* a, int* b2, int* c, int* d) {
    return GetSplineExtent(7, spline.data(), a, b2, c, d);
  });
  ASSERT_EQ(s.rc, 0);
  EXPECT_EQ(s.minX, 0);
  EXPECT_EQ(s.maxX, 200);
  // The curve passes through (50, 40) and may swing a little beyond it, so these are bounds and
  // not exact values.
  EXPECT_GE(s.maxY, 40);
  EXPECT_LE(s.minY, -40);

  const auto compound = Rel({{0, 0}, {30, 0}, {40, 10}, {50, 0}, {80, 20}, {110, 0}});
  // Each entry is a kind and a point count: line, arc, spline. The counts add up to the six
  // points, and a later piece starts at the last point of the piece before it.
  const ShapeSegment segs[] = {{1, 2}, {3, 2}, {5, 2}};
  const Box c = Extent([&](int* a, int* b2, int* c2, int* d) {
    return GetCompoundExtent(6, compound.data(), 3, segs, a, b2, c2, d);
  });
  ASSERT_EQ(c.rc, 0);
  EXPECT_EQ(c.maxX, 110);
  EXPECT_GE(c.maxY, 20);
  // The counts add up to 7 for a list of 6 points.
  const ShapeSegment tooMany[] = {{1, 2}, {3, 2}, {5, 3}};
  EXPECT_EQ(Extent([&](int* a, int* b2, int* c2, int* d) {
              return GetCompoundExtent(6, compound.data(), 3, tooMany, a, b2, c2, d);
            }).rc,
            10);
  // The count fits the list here, so the refusal comes from kind 2 alone.
  const ShapeSegment badKind[] = {{2, 6}};
  EXPECT_EQ(Extent([&](int* a, int* b2, int* c2, int* d) {
              return GetCompoundExtent(6, compound.data(), 1, badKind, a, b2, c2, d);
            }).rc,
            10);
}

TEST(Extents, SplineBulgingOutOfRangeIsRefused) {
  // All four points are within range, but the curve bulges past x = 2000000 between the two middle
  // ones. A check of the points alone would let this through.
  const auto spline = Rel({{1990000, 0}, {2000000, 10000}, {2000000, 20000}, {1990000, 30000}});
  EXPECT_EQ(Extent([&](int* a, int* b2, int* c, int* d) {
              return GetSplineExtent(4, spline.data(), a, b2, c, d);
            }).rc,
            10);
}

TEST(Lengths, PolylineSplineAndCompound) {
  // These are absolute positions: 5 from (0, 0) to (3, 4), then 6 up to (3, 10).
  const IntPoint poly[] = {{0, 0}, {3, 4}, {3, 10}};
  EXPECT_DOUBLE_EQ(GetPolylineLength(3, poly), 11.0);
  EXPECT_DOUBLE_EQ(GetPolylineLength(1, poly), 0.0);
  // A straight spline run along an axis is as long as its chord; lengths are
  // measured over rounded samples, so slanted curves come out a little longer.
  const IntPoint straight[] = {{0, 0}, {30, 0}, {100, 0}};
  double len = 0;
  ASSERT_EQ(GetSplineLength(3, straight, 1.0, &len), 0);
  EXPECT_NEAR(len, 100.0, 1e-9);
  const IntPoint slanted[] = {{0, 0}, {30, 40}, {60, 80}};
  ASSERT_EQ(GetSplineLength(3, slanted, 1.0, &len), 0);
  EXPECT_GE(len, 100.0);
  EXPECT_LE(len, 100.0 * 1.2);
  // A half circle as an arc segment of a compound curve.
  const IntPoint compound[] = {{-200, 0}, {-100, 0}, {0, 100}, {100, 0}};
  const ShapeSegment segs[] = {{1, 2}, {3, 2}};
  ASSERT_EQ(GetCompoundLength(4, compound, 1.0, 2, segs, &len), 0);
  // The line adds 100 and the half circle of radius 100 about 314.16. The upper bound leaves 10%
  // for the rounded samples.
  EXPECT_GE(len, 100.0 + 3.14159265359 * 100 - 1.0);
  EXPECT_LE(len, (100.0 + 3.14159265359 * 100) * 1.1);
}

TEST(SmallMeasures, AngleDotAndPolarOffset) {
  const IntPoint zero{0, 0}, left{-1, 0}, down{0, -1};
  EXPECT_EQ(GetVectorAngle(&zero), 0.0);
  EXPECT_DOUBLE_EQ(GetVectorAngle(&left), std::atan2(0.0, -1.0));
  EXPECT_DOUBLE_EQ(GetVectorAngle(&down), -std::atan2(1.0, 0.0));
  const IntPoint big{2000000, 2000000}, big2{2000000, -1999999};
  EXPECT_GT(ComputeDotProduct(&big, &big), 0);  // no 32-bit wrap
  // Two products of about 4e12 nearly cancel and leave 2000000, so each product needs more than 32
  // bits even though the sum is small.
  EXPECT_GT(ComputeDotProduct(&big, &big2), 0);
  const IntPoint src{10, 10};
  IntPoint dst{};
  OffsetPointPolar(&src, 0.0, 2.5, &dst);
  EXPECT_EQ(dst, (IntPoint{13, 10}));
  // The offset is rounded before it is added, with halves going away from zero: 2.5 becomes 3 and
  // gives 13, and -2.5 becomes -3 and gives 7, where rounding 7.5 itself would give 8.
  OffsetPointPolar(&src, 3.14159265359, 2.5, &dst);
  EXPECT_EQ(dst, (IntPoint{7, 10}));
}

}  // namespace
