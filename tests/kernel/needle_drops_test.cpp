/*
 * Checks how paths are cut into stitches: GenerateNeedleDrops for polylines, the StepAlong
 * functions for paths whose spacing runs on across vertices, and NormalizeNeedleMoves for cleaning
 * up the finished moves. GenerateNeedleDrops takes a start followed by moves, and writes one
 * relative move and one code per stitch. Return code 0 is success, 4 means the capacity ran out
 * and 10 that the input was refused. Most tests add the moves up again, because rounding must not
 * shift the end of the path.
 */
#include "kernel/needle_drops.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "kernel_test_util.h"

namespace {

using sq5::test::NeedleBuffers;

struct Result {
  int rc;
  std::vector<IntPoint> moves;
  std::vector<int> codes;
};

// Takes a relative list as it is, without Rel. The first count entries are copied whatever the
// return code, so check rc before using moves or codes.
Result Drops(const std::vector<IntPoint>& list, double pitch, int mode = 1, int d = 0,
             int capacity = 8192) {
  NeedleBuffers b;
  Result r;
  r.rc = GenerateNeedleDrops(&pitch, static_cast<int>(list.size()), list.data(), capacity,
                             &b.count, b.out.data(), b.codes.data(), mode, d);
  r.moves.assign(b.out.begin(), b.out.begin() + b.count);
  r.codes.assign(b.codes.begin(), b.codes.begin() + b.count);
  return r;
}

std::vector<int> Xs(const std::vector<IntPoint>& moves) {
  std::vector<int> xs;
  for (const IntPoint& m : moves) xs.push_back(m.x);
  return xs;
}

TEST(GenerateNeedleDrops, PitchDivisionTable) {
  // The stitch count is the length divided by the pitch, rounded up, and positions along the line
  // are rounded rather than single steps. Length 10 at pitch 3 gives four steps of 2.5, at 2.5, 5,
  // 7.5 and 10, hence moves 3, 2, 3, 2. In mode 2 with d = 3, length 13 at pitch 2 needs 7
  // stitches: four full ones reach 8, and the last three share the remaining 5.
  struct Case {
    const char* name;
    int length;
    double pitch;
    int mode, d;
    std::vector<int> xs;
  } cases[] = {
      {"exact multiple", 10, 2.0, 1, 0, {2, 2, 2, 2, 2}},
      {"three pitches exactly", 9, 3.0, 1, 0, {3, 3, 3}},
      {"a hair longer", 10, 3.0, 1, 0, {3, 2, 3, 2}},
      {"pitch priority d=3", 13, 2.0, 2, 3, {2, 2, 2, 2, 2, 1, 2}},
      {"pitch priority d=2 is equal", 13, 2.0, 2, 2, {2, 2, 2, 1, 2, 2, 2}},
      {"d not below n is equal", 5, 2.0, 2, 3, {2, 1, 2}},
      {"shorter than the pitch", 3, 5.0, 1, 0, {3}},
  };
  for (const Case& c : cases) {
    const Result r = Drops({{100, 100}, {c.length, 0}}, c.pitch, c.mode, c.d);
    ASSERT_EQ(r.rc, 0) << c.name;
    EXPECT_EQ(Xs(r.moves), c.xs) << c.name;
    int sum = 0;
    for (int x : Xs(r.moves)) sum += x;
    EXPECT_EQ(sum, c.length) << c.name;
    EXPECT_EQ(r.codes.back(), 0) << c.name;
  }
}

// A code is the number of the shape's move, counted from 1, except that the stitch landing on a
// vertex gets 0. Each move of 10 takes four stitches.
TEST(GenerateNeedleDrops, CodesPerSegmentAndVertex) {
  const Result r = Drops({{0, 0}, {10, 0}, {0, 10}}, 3.0);
  ASSERT_EQ(r.rc, 0);
  const std::vector<IntPoint> expected = {{3, 0}, {2, 0}, {3, 0}, {2, 0},
                                          {0, 3}, {0, 2}, {0, 3}, {0, 2}};
  ASSERT_EQ(r.moves.size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(r.moves[i], expected[i]) << i;
  EXPECT_EQ(r.codes, (std::vector<int>{1, 1, 1, 0, 2, 2, 2, 0}));
}

TEST(GenerateNeedleDrops, DiagonalEndsExactlyOnItsVertex) {
  const Result r = Drops({{5, 7}, {37, 23}, {-11, 41}}, 7.0);
  ASSERT_EQ(r.rc, 0);
  // Walk leaves out the start, so pos[i] is where moves[i] ends and lines up with codes[i].
  const auto pos = sq5::test::Walk({5, 7}, r.moves.data(), static_cast<int>(r.moves.size()));
  EXPECT_EQ(pos.back(), (IntPoint{31, 71}));
  // The first vertex is a needle point too.
  int vertexCodes = 0;
  for (size_t i = 0; i < r.codes.size(); ++i) {
    if (r.codes[i] == 0) {
      ++vertexCodes;
      EXPECT_TRUE(pos[i] == (IntPoint{42, 30}) || pos[i] == (IntPoint{31, 71}));
    }
  }
  EXPECT_EQ(vertexCodes, 2);
}

TEST(GenerateNeedleDrops, ZeroMovesAndFailures) {
  // A zero move of the shape makes neither a needle move nor a code.
  const Result r = Drops({{0, 0}, {4, 0}, {0, 0}, {4, 0}}, 2.0);
  ASSERT_EQ(r.rc, 0);
  // The dropped move still uses up its number, so the stitches after it carry 3 and not 2.
  EXPECT_EQ(r.codes, (std::vector<int>{1, 0, 3, 0}));
  EXPECT_EQ(Drops({{0, 0}}, 2.0).rc, 10);                 // a single point
  EXPECT_EQ(Drops({{0, 0}, {0, 0}}, 2.0).rc, 10);         // only a zero move
  EXPECT_EQ(Drops({{1999999, 0}, {5, 0}}, 2.0).rc, 10);   // needle out of range
  EXPECT_EQ(Drops({{0, 0}, {10, 0}}, 0.0).rc, 10);        // no usable pitch
  EXPECT_EQ(Drops({{0, 0}, {10, 0}}, -3.0).rc, 10);
  // NaN compares false with everything, so a test for pitch <= 0 alone would not catch it.
  EXPECT_EQ(Drops({{0, 0}, {10, 0}}, std::nan("")).rc, 10);
}

TEST(GenerateNeedleDrops, CapacityIsNeverOverrun) {
  // 20 moves needed; capacities around that must stop with 4 and never write
  // past capacity + 1 entries.
  for (int capacity : {1, 5, 18, 19}) {
    // Sixteen guard entries filled with 77 follow the capacity + 1 that may be written; a changed
    // guard shows an overrun.
    std::vector<IntPoint> out(capacity + 1 + 16, IntPoint{77, 77});
    std::vector<int> codes(capacity + 1 + 16, 77);
    const IntPoint list[] = {{0, 0}, {20, 0}, {0, 20}};
    const double pitch = 2.0;
    int count = -1;
    const int rc = GenerateNeedleDrops(&pitch, 3, list, capacity, &count, out.data(),
                                       codes.data(), 1, 0);
    EXPECT_EQ(rc, 4) << capacity;
    for (size_t i = capacity + 1; i < out.size(); ++i) {
      EXPECT_EQ(out[i], (IntPoint{77, 77})) << capacity;
      EXPECT_EQ(codes[i], 77) << capacity;
    }
  }
}

// This asks for about 1e13 stitches, more than a 32-bit count can hold, so the call has to stop at
// the capacity.
TEST(GenerateNeedleDrops, SubUnitPitchStopsInsteadOfRunningAway) {
  const Result r = Drops({{0, 0}, {1000000, 0}}, 1e-7);
  EXPECT_EQ(r.rc, 4);
}

TEST(StepAlongPath, RemainderOfHalfAStepOrLessIsMerged) {
  // Pitch priority: path 11 at pitch 4 with d = 0 -> equal steps of 11/3.
  const IntPoint path[] = {{5, 0}, {11, 0}};
  IntPoint out[16];
  int n = 0;
  const double pitch = 4.0;
  ASSERT_EQ(StepAlongPath(2, path, &pitch, 8, 1, 0, out, &n), 0);
  int sum = 0;
  for (int i = 0; i < n; ++i) sum += out[i].x;
  EXPECT_EQ(sum, 11);
  EXPECT_EQ(n, 3);
}

TEST(StepAlongPath, CarryLinksSegmentsExactly) {
  const IntPoint path[] = {{3, 0}, {3, 3}, {0, 3}, {0, 0}};
  IntPoint out[64];
  int n = 0;
  const double pitch = 2.0;
  ASSERT_EQ(StepAlongPath(4, path, &pitch, 60, 1, 0, out, &n), 0);
  const auto pos = sq5::test::Walk({0, 0}, out, n);
  EXPECT_EQ(pos.back(), (IntPoint{0, 0}));
  // The perimeter of 12 takes six stitches of 2. Starting afresh at each corner would need two per
  // side of 3, eight in all.
  EXPECT_EQ(n, 6);
}

TEST(StepAlongRealPath, TruncatesSamplesTowardZero) {
  const RealPoint path[] = {{2.9, -0.9}, {5.99, -0.2}};
  IntPoint out[16];
  int n = 0;
  const double pitch = 2.0;
  ASSERT_EQ(StepAlongRealPath(2, path, &pitch, 8, 1, 0, out, &n), 0);
  const auto pos = sq5::test::Walk({0, 0}, out, n);
  // Rounding to nearest would end on (6, 0); truncation gives (5, 0).
  EXPECT_EQ(pos.back(), (IntPoint{5, 0}));
}

TEST(StepAlongRealPathCarry, EndsOnTheRoundedPathEnd) {
  std::vector<RealPoint> path;
  for (int i = 1; i <= 100; ++i) path.push_back({i * 0.99, i * 0.37});
  // Sets the end exactly, so that floating-point error in 100 * 0.99 cannot affect the expected
  // end point.
  path.back() = {99.0, 37.0};
  IntPoint out[64];
  int n = 0;
  ASSERT_EQ(StepAlongRealPathCarry(100, path.data(), 7.0, 60, 1, 0, out, &n), 0);
  const auto pos = sq5::test::Walk({0, 0}, out, n);
  EXPECT_EQ(pos.back(), (IntPoint{99, 37}));
  EXPECT_EQ(n, 16);  // ceil(105.7 / 7)
}

// The first two arguments are the start position, needed because the range check works on absolute
// positions. Moves, codes and count are changed in place.
TEST(NormalizeNeedleMoves, Cases) {
  {
    // Pitch below 4: zero moves dropped, a vertex code moves to the previous move.
    IntPoint moves[] = {{2, 0}, {0, 0}, {3, 0}, {0, 0}};
    int codes[] = {1, 0, 2, 2};
    int n = 4;
    ASSERT_EQ(NormalizeNeedleMoves(0, 0, 2, &n, moves, 1, codes), 0);
    ASSERT_EQ(n, 2);
    // The dropped second move had the vertex code 0. Its predecessor ends at the same position and
    // takes the code over, so the vertex stays marked.
    EXPECT_EQ(codes[0], 0);
    EXPECT_EQ(codes[1], 2);
  }
  {
    // Pitch 5: a 1-unit move joins the preceding intermediate move.
    IntPoint moves[] = {{5, 0}, {5, 0}, {1, 0}, {5, 0}};
    int codes[] = {1, 1, 0, 2};
    int n = 4;
    ASSERT_EQ(NormalizeNeedleMoves(0, 0, 5, &n, moves, 1, codes), 0);
    ASSERT_EQ(n, 3);
    EXPECT_EQ(moves[1], (IntPoint{6, 0}));
    // The joined stitch now ends on the vertex, so it carries 0 in place of its intermediate code.
    EXPECT_EQ(codes[1], 0);
  }
  {
    // A short intermediate move right after a vertex cannot be merged.
    IntPoint moves[] = {{5, 0}, {1, 0}};
    int codes[] = {0, 2};
    int n = 2;
    // Joining the 1-unit move to the one before would shift the end of that stitch off its vertex,
    // so the call refuses.
    EXPECT_EQ(NormalizeNeedleMoves(0, 0, 5, &n, moves, 1, codes), 10);
  }
  {
    IntPoint moves[] = {{0, 0}, {0, 0}};
    int n = 2;
    // Dropping both zero moves would leave no stitch, which is refused just like an empty list.
    EXPECT_EQ(NormalizeNeedleMoves(0, 0, 2, &n, moves, 0, nullptr), 10);
    n = 0;
    EXPECT_EQ(NormalizeNeedleMoves(0, 0, 2, &n, moves, 0, nullptr), 10);
  }
  {
    // A position out of range fails even when the move would be dropped.
    IntPoint moves[] = {{2000001, 0}, {-2000001, 0}};
    int n = 2;
    EXPECT_EQ(NormalizeNeedleMoves(0, 0, 2, &n, moves, 0, nullptr), 10);
  }
}

}  // namespace
