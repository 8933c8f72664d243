/*
 * Pins the edge behaviour of small geometry, number and text helpers with fixed inputs and exact
 * or nearly exact expected results. The tests share no state and can run in any order. The
 * range-checking functions answer 0 for accepted input and 10 for refused input, and the cases sit
 * on both sides of their limits. Where a table drives a test, the failing input is printed with
 * the message.
 */
#include "kernel/primitives.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "kernel/text_fields.h"

namespace {

TEST(CheckRelPointList, CountLimitsAndRangeBoundaries) {
  // One entry more than the limit, with harmless zero moves, so only the count can cause the
  // refusal.
  std::vector<IntPoint> moves(8193, IntPoint{0, 0});
  EXPECT_EQ(CheckRelPointList(0, 0, 8192, moves.data()), 0);
  EXPECT_EQ(CheckRelPointList(0, 0, 8193, moves.data()), 10);
  EXPECT_EQ(CheckRelPointList(0, 0, 0, moves.data()), 10);

  const IntPoint toEdge[] = {{2000000, -2000000}, {0, 0}};
  EXPECT_EQ(CheckRelPointList(0, 0, 2, toEdge), 0);
  // Passes just the zero move, so the start point alone is tested on the opposite edge.
  EXPECT_EQ(CheckRelPointList(-2000000, 2000000, 1, toEdge + 1), 0);
  // One step past the edge fails even when the next move comes back.
  const IntPoint overAndBack[] = {{2000001, 0}, {-5, 0}};
  // The positions are 2000001 and then 1999996, so a check of the final point alone would accept
  // this list.
  EXPECT_EQ(CheckRelPointList(0, 0, 2, overAndBack), 10);
  EXPECT_EQ(CheckRelPointList(2000001, 0, 1, toEdge + 1), 10);
  // Moves that would wrap a 32-bit sum are refused, not wrapped.
  const IntPoint huge[] = {{2147483647, 0}, {2147483647, 0}, {4, 0}};
  // The sum is 4294967298, which would wrap to 2 in 32 bits and look like a valid position.
  EXPECT_EQ(CheckRelPointList(0, 0, 3, huge), 10);
}

TEST(GetPointsExtent, EmptyArrayGivesStartValues) {
  int ax = 1, ix = 1, ay = 1, iy = 1;
  // The maxima start at the low limit and the minima at the high one, so the first point in range
  // replaces both.
  EXPECT_EQ(GetPointsExtent(0, nullptr, &ax, &ix, &ay, &iy), 0);
  EXPECT_EQ(ax, -2000000);
  EXPECT_EQ(ix, 2000000);
  EXPECT_EQ(ay, -2000000);
  EXPECT_EQ(iy, 2000000);
}

TEST(GetPointsExtent, OutOfRangeLeavesOutputs) {
  const IntPoint pts[] = {{1, 2}, {2000001, 0}};
  int ax = 7, ix = 7, ay = 7, iy = 7;
  EXPECT_EQ(GetPointsExtent(2, pts, &ax, &ix, &ay, &iy), 10);
  // The valid first point must not leak out: 1 here would mean that results are written before all
  // points are checked.
  EXPECT_EQ(ax, 7);
  const IntPoint ok[] = {{1, 2}, {-5, 9}, {3, -4}};
  EXPECT_EQ(GetPointsExtent(3, ok, &ax, &ix, &ay, &iy), 0);
  EXPECT_EQ(ax, 3);
  EXPECT_EQ(ix, -5);
  EXPECT_EQ(ay, 9);
  EXPECT_EQ(iy, -4);
}

TEST(GetNeedleListExtent, RelativeListWithZeroMoves) {
  // Added up, the positions are (10, 10), (10, 10), (15, -10) and (-15, -10).
  const IntPoint list[] = {{10, 10}, {0, 0}, {5, -20}, {-30, 0}};
  int ax, ix, ay, iy;
  EXPECT_EQ(GetNeedleListExtent(4, list, &ax, &ix, &ay, &iy), 0);
  EXPECT_EQ(ax, 15);
  EXPECT_EQ(ix, -15);
  EXPECT_EQ(ay, 10);
  EXPECT_EQ(iy, -10);
  EXPECT_EQ(GetNeedleListExtent(1, list, &ax, &ix, &ay, &iy), 10);
}

TEST(GetTurnDirection3, OppositeCornersOfTheRange) {
  // The differences reach 4000000 and their products 1.6e13, beyond 32 bits. A positive cross
  // product gives 1, a negative one 2.
  const IntPoint a{-2000000, -2000000}, b{2000000, 2000000};
  EXPECT_EQ(GetTurnDirection3(a, b, IntPoint{-2000000, 2000000}), 1);
  EXPECT_EQ(GetTurnDirection3(a, b, IntPoint{2000000, -2000000}), 2);
  EXPECT_EQ(GetTurnDirection3(a, b, IntPoint{0, 0}), 0);
}

// Parallel vectors still get a sign, never 0, and which one depends on the direction: equal
// diagonals give -1, but equal vectors along x give 1.
TEST(GetTurnSign, AxisRulesAndGeneralCase) {
  struct Case {
    RealPoint u, w;
    double sign;
  } cases[] = {
      {{1, 1}, {1, 1}, -1.0},   {{1, 1}, {-1, -1}, 1.0}, {{1, 0}, {1, 0}, 1.0},
      {{1, 0}, {0, -1}, -1.0},  {{1, 0}, {0, 1}, 1.0},   {{0, 1}, {1, 0}, -1.0},
      {{0, 1}, {-1, 0}, 1.0},   {{0, -1}, {-1, 0}, -1.0}, {{-1, 0}, {0, 1}, -1.0},
      {{0, 0}, {1, 1}, 1.0},    {{1, 1}, {-1, 1}, 1.0},  {{1, 1}, {1, -1}, -1.0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(GetTurnSign(c.u, c.w), c.sign) << c.u.x << "," << c.u.y << " " << c.w.x << ","
                                             << c.w.y;
  }
}

TEST(GetAngleBetweenRealVectors, QuarterAndHalfTurns) {
  EXPECT_DOUBLE_EQ(GetAngleBetweenRealVectors({1, 0}, {0, 1}), std::atan2(1.0, 0.0));
  // From (0, 1) to (0, -1) the difference is minus the true pi, not shifted.
  EXPECT_DOUBLE_EQ(GetAngleBetweenRealVectors({0, 1}, {0, -1}), -std::atan2(0.0, -1.0));
  EXPECT_EQ(GetAngleBetweenRealVectors({0, 0}, {0, 1}), 0.0);
  // Swapping the two vectors flips the sign, so the half turn is positive here.
  EXPECT_NEAR(GetAngleBetweenRealVectors({0, -1}, {0, 1}), std::atan2(0.0, -1.0), 1e-12);
}

TEST(SolveQuadratic, RootCounts) {
  double r1 = 5, r2 = 5;
  // A zero leading coefficient counts as no roots, although 2x + 1 has one. The start values of 5
  // show that both outputs are cleared.
  EXPECT_EQ(SolveQuadratic(0.0, 2.0, 1.0, &r1, &r2), 0);
  EXPECT_EQ(r1, 0.0);
  EXPECT_EQ(r2, 0.0);
  EXPECT_EQ(SolveQuadratic(1.0, 0.0, 1.0, &r1, &r2), 0);
  EXPECT_EQ(SolveQuadratic(1.0, -2.0, 1.0, &r1, &r2), 1);
  EXPECT_DOUBLE_EQ(r1, 1.0);
  EXPECT_EQ(SolveQuadratic(1.0, -3.0, 2.0, &r1, &r2), 2);
  EXPECT_DOUBLE_EQ(r1, 2.0);
  EXPECT_DOUBLE_EQ(r2, 1.0);
}

TEST(PointHelpers, DivideRemoveDuplicatesAndPathLength) {
  RealPoint r;
  // The weights 1 and 3 place the point a quarter of the way along: 8 * 1 / 4 = 2.
  DividePoint({0, 0}, {8, 4}, 1.0, 3.0, &r);
  EXPECT_DOUBLE_EQ(r.x, 2.0);
  EXPECT_DOUBLE_EQ(r.y, 1.0);
  RealPoint pts[] = {{1, 1}, {1, 1}, {2, 1}, {1, 1}, {1, 1}};
  // Only neighbouring repeats are merged, so the later (1, 1) stays as a third point.
  EXPECT_EQ(RemoveDuplicateRealPoints(5, pts), 3);
  EXPECT_EQ(RemoveDuplicateRealPoints(0, pts), 1);
  const IntPoint path[] = {{3, 4}, {3, 10}};
  double len = 0;
  GetPathLengthFromOrigin(2, path, &len);
  // The points are absolute: 5 from the origin to (3, 4), then 6 up to (3, 10).
  EXPECT_DOUBLE_EQ(len, 11.0);
}

// The error is the result minus the input, and halves round away from zero.
TEST(RoundWithError, ReportsTheRoundingError) {
  struct Case {
    double x;
    int out;
    double error;
  } cases[] = {{2.5, 3, 0.5}, {-2.5, -3, -0.5}, {2.4, 2, -0.4}, {-2.4, -2, 0.4}, {0.0, 0, 0.0}};
  for (const Case& c : cases) {
    int out = 0;
    double error = 0;
    RoundWithError(c.x, &error, &out);
    EXPECT_EQ(out, c.out) << c.x;
    EXPECT_NEAR(error, c.error, 1e-12) << c.x;
  }
}

TEST(TrimSpaces, ModesOnBlanksAroundAndBetween) {
  const char* text = "  a b  ";
  struct Case {
    int mode;
    const char* expected;
  } cases[] = {{0, "a b"}, {1, "a b  "}, {2, "  a b"}, {3, "  ab  "}, {4, "ab"}, {5, ""}};
  for (const Case& c : cases) {
    char out[32];
    const int n = TrimSpaces(out, text, 0, c.mode);
    EXPECT_STREQ(out, c.expected) << c.mode;
    // Mode 5 writes an empty string but returns 7, the length of the untrimmed text.
    EXPECT_EQ(n, c.mode == 5 ? 7 : static_cast<int>(std::strlen(c.expected))) << c.mode;
  }
  char out[32];
  EXPECT_EQ(TrimSpaces(out, "   ", 0, 0), 0);
  EXPECT_STREQ(out, "");
  EXPECT_EQ(TrimSpaces(out, nullptr, 0, 0), 0);
  EXPECT_EQ(TrimSpaces(out, "ab", -1, 0), 0);
  EXPECT_EQ(TrimSpaces(out, " xyz", 3, 0), 2);  // limited to " xy"
  EXPECT_STREQ(out, "xy");
}

TEST(ParseFixedInteger, FixedWidthField) {
  char buffer[8];
  // The field is read as decimal despite its leading zero, and the buffer must hold the width plus
  // a terminator.
  EXPECT_EQ(ParseFixedInteger(buffer, "0123456", 3), 12);
  EXPECT_STREQ(buffer, "012");
  EXPECT_EQ(ParseFixedInteger(buffer, "-4", 5), -4);  // a short field ends at its terminator
}

}  // namespace
