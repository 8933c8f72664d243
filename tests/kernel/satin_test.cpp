/*
 * Checks the two generators that fill the space between a pair of outlines with stitches, one
 * running between division points of both outlines, the other in horizontal rows. The helpers
 * Satin and Zigzag pass the outlines in relative form, copy the result into a vector and free the
 * generator's block, so the tests own no raw memory. Results come back as moves, which FromMoves
 * adds up from a start point into absolute needle points. Status 10 marks unusable input and 11 a
 * gap wider than the largest pitch.
 */
#include "kernel/satin.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "kernel2_test_util.h"

namespace satin_test {
namespace {

// One side of the fill. The picks are vertex numbers counted from 1: first and last for an open
// shape, with 0 as the third, or start, a vertex to pass through and end for a closed one. The
// vertices in rel are in ToRelative's form, as the generators take them.
struct Outline {
  OutlinePicks picks;
  int kind;
  std::vector<IntPoint> rel;
};

Outline Line(IntPoint a, IntPoint b) {
  return Outline{{1, 2, 0}, kShapePolyline, ToRelative({a, b})};
}

int Satin(const Outline& a, const Outline& b, int maxPitch, int minPitch, int pitch,
          std::vector<IntPoint>* moves) {
  // Count and pointer start at zero and null, so a refusal that sets neither leaves moves empty
  // and the free harmless.
  int count = 0;
  IntPoint* out = nullptr;
  int r = GenerateSatinBetweenOutlines(&a.picks, a.kind, (int)a.rel.size(), a.rel.data(), 0, nullptr,
                                       &b.picks, b.kind, (int)b.rel.size(), b.rel.data(), 0, nullptr,
                                       maxPitch, minPitch, pitch, &count, &out);
  moves->assign(out, out + count);
  std::free(out);
  return r;
}

// Horizontal zigzag of the given type between two two-point outlines; pts
// gets the absolute points from the start point on. *allocated tells whether
// a move list was handed back.
int Zigzag(const Outline& a, const Outline& b, int maxPitch, int type, std::vector<IntPoint>* pts,
           bool* allocated = nullptr) {
  // The generator reports the first needle point itself, because the lowest row need not begin at
  // a vertex of the first outline. Both outlines must have exactly two points, as the calls pass a
  // fixed 2.
  IntPoint start{};
  int count = 0;
  IntPoint* moves = nullptr;
  int r = GenerateHorizontalZigzagBetweenOutlines(&a.picks, a.kind, 2, a.rel.data(), 0, nullptr,
                                                  &b.picks, b.kind, 2, b.rel.data(), 0, nullptr,
                                                  maxPitch, 1, 10, type, &start, &count, &moves);
  *pts = moves ? FromMoves(start, moves, count) : std::vector<IntPoint>{};
  // Must be read before the free; it lets a test tell a refusal without a block from an empty
  // result.
  if (allocated) *allocated = moves != nullptr;
  std::free(moves);
  return r;
}

TEST(Satin, ParallelLinesAlternateBetweenDivisionPoints) {
  std::vector<IntPoint> moves;
  ASSERT_EQ(Satin(Line({0, 0}, {100, 0}), Line({0, 20}, {100, 20}), 50, 1, 10, &moves), 0);
  // Ten pieces give 11 division points on each line, 22 needle points in all; the first is the
  // start, leaving 21 moves.
  ASSERT_EQ(moves.size(), 21u);  // n = 10 pieces, 2n + 1 moves
  auto pts = FromMoves({0, 0}, moves.data(), (int)moves.size());
  for (size_t i = 0; i < pts.size(); ++i) {
    // Points come in pairs, one on each line: i = 5 gives k = 2 and an odd side, so (20, 20).
    int k = static_cast<int>(i / 2);
    EXPECT_EQ(pts[i].x, k * 10) << i;
    EXPECT_EQ(pts[i].y, i % 2 == 0 ? 0 : 20) << i;
  }
}

TEST(Satin, LinesCloserThanMinPitchFollowTheFirstOutline) {
  std::vector<IntPoint> moves;
  ASSERT_EQ(Satin(Line({0, 0}, {100, 0}), Line({0, 3}, {100, 3}), 50, 5, 10, &moves), 0);
  // The gap of 3 is below the smallest pitch of 5, so there is no crossing, just ten steps of 10
  // along the first line.
  ASSERT_EQ(moves.size(), 10u);
  for (IntPoint m : moves) {
    EXPECT_EQ(m.x, 10);
    EXPECT_EQ(m.y, 0);
  }
}

TEST(Satin, RefusesBadInput) {
  std::vector<IntPoint> moves;
  // The lines are 100 apart with a largest pitch of 50; this is the one case here answered with
  // 11.
  EXPECT_EQ(Satin(Line({0, 0}, {100, 0}), Line({0, 100}, {100, 100}), 50, 1, 10, &moves), 11);
  EXPECT_EQ(Satin(Line({0, 0}, {100, 0}), Line({0, 20}, {100, 20}), 50, 1, 0, &moves), 10);
  Outline same = Line({0, 0}, {100, 0});
  // Both picks name the same vertex, so there is no stretch to follow.
  same.picks = {1, 1, 0};
  EXPECT_EQ(Satin(same, Line({0, 20}, {100, 20}), 50, 1, 10, &moves), 10);
  // The picks and points are complete, so the refusal comes from the kind: a circle cannot be a
  // side.
  Outline circle{{1, 2, 3}, kShapeCircle, ToRelative({{10, 0}, {0, 10}, {-10, 0}})};
  EXPECT_EQ(Satin(circle, Line({0, 20}, {100, 20}), 50, 1, 10, &moves), 10);
  Outline far = Line({0, 0}, {100, 0});
  far.picks = {1, 7, 0};  // a pick past the outline's points
  EXPECT_EQ(Satin(far, Line({0, 20}, {100, 20}), 50, 1, 10, &moves), 10);
}

TEST(Satin, InnerBendPointsStepAlongTheirStitches) {
  // A wide outer arc-like polyline and a tight inner corner.
  std::vector<IntPoint> inner{{0, 100}, {10, 10}, {100, 0}};
  std::vector<IntPoint> outer{{-100, 100}, {-60, -60}, {100, -100}};
  Outline a{{1, 3, 0}, kShapePolyline, ToRelative(outer)};
  Outline b{{1, 3, 0}, kShapePolyline, ToRelative(inner)};
  std::vector<IntPoint> moves;
  ASSERT_EQ(Satin(a, b, 400, 8, 10, &moves), 0);
  auto pts = FromMoves(outer[0], moves.data(), (int)moves.size());
  // No two consecutive needle points are closer than the smallest pitch.
  for (size_t i = 1; i < pts.size(); ++i) {
    double dx = pts[i].x - pts[i - 1].x, dy = pts[i].y - pts[i - 1].y;
    // The smallest pitch is 8; the bound of 7.5 leaves room for rounding to whole units. Squares
    // are compared, so no root is needed.
    EXPECT_GE(dx * dx + dy * dy, 7.5 * 7.5) << i;
  }
}

TEST(Satin, SampledOutlinesAndClosedParts) {
  // An arc outline (sampled at one unit) against a straight line.
  Outline arc{{1, 3, 0}, kShapeArc, ToRelative({{0, 0}, {100, 30}, {200, 0}})};
  std::vector<IntPoint> moves;
  ASSERT_EQ(Satin(arc, Line({0, -40}, {200, -40}), 200, 1, 10, &moves), 0);
  auto pts = FromMoves({0, 0}, moves.data(), (int)moves.size());
  // The fill ends on the second outline, at its last picked vertex.
  EXPECT_TRUE(pts.back() == (IntPoint{200, -40}));
  // A closed polygon walked backwards from vertex 3 to vertex 1 through 4.
  Outline square{{3, 4, 1}, kShapePolygon,
                 ToRelative({{0, 0}, {100, 0}, {100, 100}, {0, 100}, {0, 0}})};
  Outline outer{{3, 4, 1}, kShapePolygon,
                ToRelative({{-20, -20}, {120, -20}, {120, 120}, {-20, 120}, {-20, -20}})};
  ASSERT_EQ(Satin(square, outer, 200, 1, 10, &moves), 0);
  pts = FromMoves({100, 100}, moves.data(), (int)moves.size());
  EXPECT_TRUE(pts.back() == (IntPoint{-20, -20}));
}

TEST(HorizontalZigzag, ZTypeBetweenVerticalLines) {
  std::vector<IntPoint> pts;
  ASSERT_EQ(Zigzag(Line({0, 0}, {0, 100}), Line({50, 0}, {50, 100}), 100, 1, &pts), 0);
  // Rows at y = 0, 10, ..., 100 make 11, and type 1 puts a point on both lines in each.
  ASSERT_EQ(pts.size(), 22u);  // q0, r0, ..., q10, r10
  for (size_t i = 0; i < pts.size(); ++i) {
    EXPECT_EQ(pts[i].x, i % 2 == 0 ? 0 : 50);
    EXPECT_EQ(pts[i].y, static_cast<int>(i / 2) * 10);
  }
}

TEST(HorizontalZigzag, ZigzagTypeAndEndSegments) {
  // B starts lower than A: the lowest rows cross the segment joining the starts.
  std::vector<IntPoint> pts;
  // The first line begins at y = 20, so rows 0 and 10 miss it. The segment from (0, 20) to (50, 0)
  // bounds them instead; at y = 10 it is crossed at x = 25.
  ASSERT_EQ(Zigzag(Line({0, 20}, {0, 100}), Line({50, 0}, {50, 100}), 100, 2, &pts), 0);
  EXPECT_EQ(pts.size(), 11u);  // one point per row
  EXPECT_EQ(pts[0].y, 0);
  EXPECT_EQ(pts.back().y, 100);
}

TEST(HorizontalZigzag, RefusesOppositeDirectionsAndBadOptions) {
  Outline a = Line({0, 0}, {0, 100});
  Outline down = Line({50, 100}, {50, 0});
  Outline b = Line({50, 0}, {50, 100});
  std::vector<IntPoint> pts;
  bool allocated[3] = {};
  EXPECT_EQ(Zigzag(a, down, 100, 1, &pts, &allocated[0]), 10);
  EXPECT_EQ(Zigzag(a, b, 100, 3, &pts, &allocated[1]), 10);
  // The lines are 50 apart, more than the largest pitch of 30.
  EXPECT_EQ(Zigzag(a, b, 30, 1, &pts, &allocated[2]), 11);
  // A refused call must hand back no block, so a caller has nothing to free.
  EXPECT_FALSE(allocated[0] || allocated[1] || allocated[2]);
}

}  // namespace

}  // namespace satin_test
