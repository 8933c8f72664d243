// Properties of the outline generators over random shapes: the needle path
// starts at the shape's start and ends exactly on its end, no stitch is
// longer than the pitch allows, vertices keep their point codes, and spline
// runs are smooth (shared tangents, continuous curvature, natural ends).
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <set>
#include <utility>
#include <vector>

#include "kernel/needle_drops.h"
#include "kernel/compound_drops.h"
#include "kernel/outline_drops.h"
#include "kernel/spline_drops.h"
#include "kernel/splines.h"
#include "kernel/zigzag.h"
#include "kernel_test_util.h"

namespace outline_properties_test {
namespace {

using sq5::test::NeedleBuffers;
using sq5::test::Rel;
using sq5::test::Walk;

// Both fields become double before the call, so no square is formed in int.
double Len(IntPoint m) { return std::hypot(double(m.x), double(m.y)); }

// Random walk: the first point lies within spread on each axis, and each later one at most spread
// / 4 from the one before. The callers seed the generator with constants, so a trial number in a
// failure leads back to the same shape. spread must be at least 8, because smaller values give
// only steps of one unit or none, which the loop rejects for ever.
std::vector<IntPoint> RandomPolyline(std::mt19937& rng, int n, int spread) {
  std::uniform_int_distribution<int> d(-spread, spread);
  std::vector<IntPoint> pts;
  IntPoint p{d(rng), d(rng)};
  pts.push_back(p);
  while (static_cast<int>(pts.size()) < n) {
    const IntPoint q{p.x + d(rng) / 4, p.y + d(rng) / 4};
    // A rejected step is redrawn, so the result still has n points. Draws of 7 and -5 divide to 1
    // and -1 and are dropped. Zero moves go the same way, so neighbouring points differ and their
    // distance can be a divisor.
    if (std::abs(q.x - p.x) <= 1 && std::abs(q.y - p.y) <= 1) continue;  // no corner marks
    pts.push_back(q);
    p = q;
  }
  return pts;
}

// Walk adds the moves up from the first vertex, and pos[i] is read as the point move i lands on.
// That lets codes[i] be matched with a position and the last position with the last vertex.
TEST(OutlineProperties, PolylineDropsKeepEndsPitchAndVertexCodes) {
  std::mt19937 rng(12345);
  for (int trial = 0; trial < 300; ++trial) {
    const double pitch = std::uniform_int_distribution<int>(2, 60)(rng);
    // Every third trial uses mode 2 with d from 0 to 6, the others mode 1 with d = 0. d is drawn
    // only in mode 2, so another split would also change all later shapes.
    const int mode = trial % 3 == 0 ? 2 : 1;
    const int d = mode == 2 ? std::uniform_int_distribution<int>(0, 6)(rng) : 0;
    const auto abs = RandomPolyline(rng, std::uniform_int_distribution<int>(2, 12)(rng), 400);
    const auto list = Rel(abs);
    NeedleBuffers b;
    const int rc = GenerateNeedleDrops(&pitch, static_cast<int>(list.size()), list.data(), 8192,
                                       &b.count, b.out.data(), b.codes.data(), mode, d);
    ASSERT_EQ(rc, 0) << "trial " << trial;
    const auto pos = Walk(abs[0], b.out.data(), b.count);
    EXPECT_EQ(pos.back(), abs.back()) << trial;
    // Sets ignore order and repeats, so a path that passes one vertex twice still compares equal.
    // The start is left out because no move has to land on it.
    std::set<std::pair<int, int>> vertices, coded;
    for (size_t i = 1; i < abs.size(); ++i) vertices.insert({abs[i].x, abs[i].y});
    for (int i = 0; i < b.count; ++i) {
      // Rounding moves each end by at most half a unit per axis, and a short
      // remainder can join its neighbour.
      EXPECT_LE(Len(b.out[i]), pitch + 3.0) << trial << " move " << i;
      if (b.codes[i] == 0) coded.insert({pos[i].x, pos[i].y});
    }
    // Equality works both ways: a vertex without code 0 fails, and so does a code 0 away from the
    // vertices.
    EXPECT_EQ(coded, vertices) << trial;
  }
}

TEST(OutlineProperties, ArcChainDropsEndOnTheirEnds) {
  std::mt19937 rng(777);
  int done = 0;
  for (int trial = 0; trial < 300; ++trial) {
    const double pitch = std::uniform_int_distribution<int>(2, 40)(rng);
    const int arcs = std::uniform_int_distribution<int>(1, 4)(rng);
    // Neighbouring arcs share an end, so each arc adds two points. Three arcs take 7 points, with
    // their ends at indexes 2, 4 and 6.
    const auto abs = RandomPolyline(rng, 2 * arcs + 1, 600);
    const auto list = Rel(abs);
    NeedleBuffers b;
    const int rc = GenerateArcNeedleDrops(1, &pitch, static_cast<int>(list.size()), list.data(),
                                          8192, &b.count, b.out.data(), b.codes.data(), 1, 0);
    if (rc == 2 || rc == 4) continue;  // collinear points; arcs of huge circles
    ASSERT_EQ(rc, 0) << trial;
    ++done;
    const auto pos = Walk(abs[0], b.out.data(), b.count);
    EXPECT_EQ(pos.back(), abs.back()) << trial;
    int vertexCodes = 0;
    for (int i = 0; i < b.count; ++i) {
      EXPECT_LE(Len(b.out[i]), pitch + 3.0) << trial;
      if (b.codes[i] == 0) {
        ++vertexCodes;
        // The counter is raised first, so the first code 0 is compared with abs[2], the end of the
        // first arc. Together with the count below, this proves that the arc ends come in order
        // and once each.
        EXPECT_TRUE(pos[i] == abs[2 * vertexCodes]) << trial;
      }
    }
    EXPECT_EQ(vertexCodes, arcs) << trial;
  }
  // Keeps the skipped trials from emptying the test: at most 99 of the 300 may be skipped.
  EXPECT_GT(done, 200);
}

TEST(OutlineProperties, SplineAndCompoundDropsEndOnTheShapeEnd) {
  std::mt19937 rng(4242);
  for (int trial = 0; trial < 150; ++trial) {
    const double pitch = std::uniform_int_distribution<int>(2, 40)(rng);
    auto abs = RandomPolyline(rng, std::uniform_int_distribution<int>(3, 9)(rng), 500);
    // Put a corner mark in some of them.
    if (trial % 2 == 0) {
      // Picks an index from 1 to the last one. With 5 points, trial 4 gives 1 and trial 6 gives 3.
      // For the last index the mark is appended at the very end.
      const size_t at = 1 + trial % (abs.size() - 1);
      abs.insert(abs.begin() + at + 1, IntPoint{abs[at].x + 1, abs[at].y - 1});
      // Shifting the rest by the same (1, -1) keeps the later moves as they were. After (10, 10)
      // with mark (11, 9), a next point (50, 30) becomes (51, 29), still a move of (40, 20).
      for (size_t i = at + 2; i < abs.size(); ++i) {
        abs[i].x += 1;
        abs[i].y -= 1;
      }
    }
    const auto list = Rel(abs);
    NeedleBuffers b;
    ASSERT_EQ(GenerateSplineNeedleDrops(&pitch, static_cast<int>(list.size()), list.data(), 8192,
                                        &b.count, b.out.data(), b.codes.data(), 1, 0),
              0)
        << trial;
    auto pos = Walk(abs[0], b.out.data(), b.count);
    EXPECT_EQ(pos.back(), abs.back()) << trial;
    for (int i = 0; i < b.count; ++i) EXPECT_LE(Len(b.out[i]), pitch + 4.5) << trial << " " << i;

    // A compound curve of a line, a spline with a corner mark and a line.
    auto curve = RandomPolyline(rng, std::uniform_int_distribution<int>(6, 12)(rng), 500);
    // n is the count before the mark goes in, so afterwards it is the last index, and the list
    // holds n + 1 points.
    const int n = static_cast<int>(curve.size());
    curve.insert(curve.begin() + 3, IntPoint{curve[2].x - 1, curve[2].y});
    // Starts at 4 because the insertion pushed the old point 3 there; index 3 is the mark itself.
    for (int i = 4; i <= n; ++i) curve[i].x -= 1;
    const auto clist = Rel(curve);
    // The counts must add up to all points: 2 + (n - 2) + 1 = n + 1. For n = 6 they are 2, 4 and
    // 1, and the mark at indexes 2 and 3 falls within the spline.
    const ShapeSegment segs[] = {{1, 2}, {5, n - 2}, {1, 1}};
    ASSERT_EQ(GenerateCompoundNeedleDrops(&pitch, n + 1, clist.data(), 3, segs, 8192, &b.count,
                                          b.out.data(), b.codes.data(), 1, 0, 0, 0, 0, 0),
              0)
        << trial;
    pos = Walk(curve[0], b.out.data(), b.count);
    EXPECT_EQ(pos.back(), curve.back()) << trial;
  }
}

TEST(OutlineProperties, CornerAwareAndZigzagPathsEndOnTheShapeEnd) {
  std::mt19937 rng(99);
  for (int trial = 0; trial < 200; ++trial) {
    const int ipitch = std::uniform_int_distribution<int>(3, 40)(rng);
    const double pitch = ipitch;
    const auto abs = RandomPolyline(rng, std::uniform_int_distribution<int>(2, 10)(rng), 500);
    const auto list = Rel(abs);
    const int n = static_cast<int>(list.size());
    NeedleBuffers b;
    // The two flags run through their four combinations every four trials: (0, 0), (1, 0), (0, 1),
    // (1, 1).
    const int priority = trial % 2, skip = (trial / 2) % 2;
    ASSERT_EQ(GenerateNeedleDropsWithCorners(&pitch, n, list.data(), 8192, &b.count, b.out.data(),
                                             priority, skip, 120),
              0)
        << trial;
    auto pos = Walk(abs[0], b.out.data(), b.count);
    EXPECT_EQ(pos.back(), abs.back()) << trial;
    // The bound grows with the pitch here: a pitch of 10 allows 17 units, where the polyline test
    // allows 13.
    for (int i = 0; i < b.count; ++i) EXPECT_LE(Len(b.out[i]), pitch * 1.5 + 2.0) << trial;

    const int width = std::uniform_int_distribution<int>(0, 30)(rng);
    // The three trial-based arguments repeat every six trials, from (0, 0, 0) and (1, 0, 1) to (1,
    // 1, 2).
    const int rc = GenerateZigzagOnPolyline(ipitch, width, trial % 2, (trial / 3) % 2, trial % 3,
                                            n, list.data(), 8192, &b.count, b.out.data());
    ASSERT_EQ(rc, 0) << trial;
    pos = Walk(abs[0], b.out.data(), b.count);
    EXPECT_EQ(pos.back(), abs.back()) << trial;
  }
}

// Second derivative of the Hermite segment P(s) = t0 s + a2 s^2 + a3 s^3 at s.
RealPoint SecondDerivative(RealPoint d, double L, RealPoint t0, RealPoint t1, double s) {
  // The coefficients solve P(L) = d and P'(L) = t1, so L must not be zero. For d = (4, 0), L = 4,
  // t0 = (1, 1) and t1 = (1, -1), a3 is zero and a2y is -0.25, a constant second derivative of
  // -0.5 in y.
  const double a3x = (-2.0 * d.x / L + t0.x + t1.x) / (L * L);
  const double a3y = (-2.0 * d.y / L + t0.y + t1.y) / (L * L);
  const double a2x = (3.0 * d.x / L - 2.0 * t0.x - t1.x) / L;
  const double a2y = (3.0 * d.y / L - 2.0 * t0.y - t1.y) / L;
  return {2.0 * a2x + 6.0 * a3x * s, 2.0 * a2y + 6.0 * a3y * s};
}

TEST(OutlineProperties, SplineRunsHaveContinuousCurvatureAndNaturalEnds) {
  std::mt19937 rng(2024);
  for (int trial = 0; trial < 200; ++trial) {
    const auto abs = RandomPolyline(rng, std::uniform_int_distribution<int>(2, 12)(rng), 800);
    const int n = static_cast<int>(abs.size()) - 1;
    std::vector<IntPoint> offsets;
    // Each offset is taken from the first point, not from the previous one: (10, 10), (13, 14),
    // (15, 14) give (3, 4) and (5, 4). q puts the missing origin back as node 0.
    for (int i = 1; i <= n; ++i) offsets.push_back({abs[i].x - abs[0].x, abs[i].y - abs[0].y});
    std::vector<RealPoint> t(n + 1);
    ASSERT_EQ(ComputeSplineTangents(n, offsets.data(), t.data()), 0);
    auto q = [&](int i) { return i == 0 ? IntPoint{0, 0} : offsets[i - 1]; };
    double scale = 1e-12;
    std::vector<RealPoint> startCurv(n), endCurv(n);
    for (int k = 0; k < n; ++k) {
      RealPoint t0, t1;
      // Index k - 1 stands for node k, so -1 asks for the tangent at the start of the run.
      GetSplineTangent(k - 1, &t0, n, t.data());
      GetSplineTangent(k, &t1, n, t.data());
      EXPECT_TRUE(t0 == t[k] && t1 == t[k + 1]);  // neighbours share their tangent
      const RealPoint d{double(q(k + 1).x - q(k).x), double(q(k + 1).y - q(k).y)};
      const double L = std::hypot(d.x, d.y);
      startCurv[k] = SecondDerivative(d, L, t0, t1, 0.0);
      // s runs from 0 to the chord length on each segment, so the second derivatives on both sides
      // of a joint share one scale and can be compared directly.
      endCurv[k] = SecondDerivative(d, L, t0, t1, L);
      scale = std::max({scale, std::hypot(startCurv[k].x, startCurv[k].y),
                        std::hypot(endCurv[k].x, endCurv[k].y)});
    }
    if (n == 1) continue;  // a straight chord: nothing to compare
    // The tolerance follows the largest second derivative of the run, as rounding errors do. The
    // small constant keeps it above zero for an almost straight run.
    const double tol = 1e-7 * scale + 1e-12;
    EXPECT_NEAR(startCurv[0].x, 0.0, tol) << trial;
    EXPECT_NEAR(startCurv[0].y, 0.0, tol) << trial;
    EXPECT_NEAR(endCurv[n - 1].x, 0.0, tol) << trial;
    EXPECT_NEAR(endCurv[n - 1].y, 0.0, tol) << trial;
    // Joint k lies between segments k and k + 1, so three segments have two joints.
    for (int k = 0; k + 1 < n; ++k) {
      EXPECT_NEAR(endCurv[k].x, startCurv[k + 1].x, tol) << trial << " joint " << k;
      EXPECT_NEAR(endCurv[k].y, startCurv[k + 1].y, tol) << trial << " joint " << k;
    }
  }
}

}  // namespace

}  // namespace outline_properties_test
