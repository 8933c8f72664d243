// Eyelet first end on the real program: parameter adjustment, centre
// distance, tangents, angle tables of the rounds, left band grid and the
// first lap's narrowed and crossed bands.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <utility>
#include <vector>

#include "kfn_make/kfn_test_util.h"

using namespace kfntest;

namespace kfn2_eyelet_test {
namespace {

using YX = std::pair<int, int>;
int Units(double v) { return static_cast<int>(static_cast<int>(v) / 2.5); }
YX U(int y, int x) { return {Units(y), Units(x)}; }

RunResult RunShape(int shape, Pairs pattern) {
    return RunKfn(MakeParamFile(shape, pattern, SmallKnife()));
}

std::vector<YX> OfKind(const RunResult& r, int kind) {
    std::vector<YX> out;
    for (const auto& p : Points(r))
        if (p.code == kSew && p.kind == kind) out.emplace_back(p.y, p.x);
    return out;
}

}  // namespace

TEST(Kfn2Eyelet, CentreDistanceSetsTheEyeletCentre) {
    // Shape 1, P5 170: H = 1650; D = P14 - 180, raised to 5, lowered by 10
    // when it reaches P17. The round starts on the left outer edge at the
    // centre height, X = -(P16/2 + P4 + P5) = -230.
    struct Case {
        int p14;
        int centre;
    };
    for (const Case& c : {Case{200, 1630}, Case{100, 1645}, Case{300, 1530}}) {
        const RunResult r = RunShape(1, {{5, 170}, {14, c.p14}});
        ASSERT_EQ(r.status, 0) << "P14 " << c.p14;
        const auto round = OfKind(r, 21);
        ASSERT_FALSE(round.empty());
        EXPECT_EQ(round.front(), U(c.centre, -230)) << "P14 " << c.p14;
        EXPECT_EQ(round.back(), U(c.centre, 230));
    }
}

TEST(Kfn2Eyelet, ApexInsideTheEyeletIsRefused) {
    // P14 500: D = 320 >= P17 becomes 310, so the centre (1340) lies above
    // the apex (1350) by less than the radius: no tangent exists.
    const RunResult r = RunShape(1, {{5, 170}, {14, 500}});
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.status, 498);
    EXPECT_EQ(r.bytes.size(), 2u);
}

TEST(Kfn2Eyelet, TapersFollowTheTangentLines) {
    // Shape 1 with P5 170: TenY 1350, SetnY 1621.0714, SesRightKata 5.50999.
    // Below the tangent point the left taper's inner edge is
    // (Y - (TenY + P4 * kata)) / kata with kata = -5.50999, the outer edge
    // P5 further out; the right taper mirrors it about P3 = P4.
    const double kata = 5.50999, tenY = 1350, setnY = 1621.0714;
    const RunResult r = RunShape(1, {{5, 170}});
    ASSERT_EQ(r.status, 0);
    int checked = 0;
    for (int kind : {23, 54}) {
        for (const auto& [y, x] : OfKind(r, kind)) {
            const double ly = y * 2.5;
            if (ly >= setnY - 3) continue;
            double inner = kind == 23 ? (ly - (tenY - 10 * kata)) / -kata : (ly - tenY) / kata + 10;
            const double outer = kind == 23 ? inner - 170 : inner + 170;
            const double xl = x * 2.5;
            const bool onEdge = std::fabs(xl - inner) <= 6 || std::fabs(xl - outer) <= 6;
            EXPECT_TRUE(onEdge) << "kind " << kind << " at Y " << ly << " X " << xl;
            ++checked;
        }
    }
    EXPECT_GE(checked, 10);
}

TEST(Kfn2Eyelet, SlotWidthLowersTheHoleOfShape4) {
    // Shape 4 subtracts MeanSlotWidth (10) from the hole end: its eyelet
    // centre lies 10 below that of shape 11 with the same parameters.
    const Pairs pattern = {{5, 170}};
    const RunResult r4 = RunShape(4, pattern), r11 = RunShape(11, pattern);
    ASSERT_EQ(r4.status, 0);
    ASSERT_EQ(r11.status, 0);
    EXPECT_EQ(OfKind(r4, 21).front(), U(1720, -230));
    EXPECT_EQ(OfKind(r11, 21).front(), U(1730, -230));
}

TEST(Kfn2Eyelet, RoundsHaveTheStitchesOfTheirAngleTables) {
    // n = P15: the main round 2(2n + 2) + 1 points, the zigzag first lap the
    // same, the centre-line first lap (corrections >= P5) 2n + 3 points.
    for (int n : {0, 3, 8}) {
        const RunResult main = RunShape(1, {{5, 170}, {15, n}});
        ASSERT_EQ(main.status, 0);
        EXPECT_EQ(OfKind(main, 21).size(), static_cast<std::size_t>(4 * n + 5)) << n;
        const RunResult zig = RunShape(1, {{5, 170}, {15, n}, {24, 2}, {26, 40}});
        EXPECT_EQ(OfKind(zig, 22).size(), static_cast<std::size_t>(4 * n + 5)) << n;
        const RunResult line = RunShape(1, {{5, 170}, {15, n}, {24, 2}, {26, 340}});
        EXPECT_EQ(OfKind(line, 22).size(), static_cast<std::size_t>(2 * n + 3)) << n;
    }
    // With P15 = 0: left outer point, inner at 3pi/4, top, inner at pi/4,
    // right outer point.
    const auto round = OfKind(RunShape(1, {{5, 170}, {15, 0}}), 21);
    ASSERT_EQ(round.size(), 5u);
    EXPECT_EQ(round[0], U(1630, -230));
    EXPECT_LT(round[1].second, 0);
    EXPECT_GT(round[1].first, Units(1630));
    EXPECT_EQ(round[2], U(1830, 0));
    EXPECT_GT(round[3].second, 0);
    EXPECT_EQ(round[4], U(1630, 230));
    // Needle counts beyond the tables are refused.
    EXPECT_EQ(RunShape(1, {{15, 9}}).status, 498);
}

TEST(Kfn2Eyelet, LeftBandGridAnchoredOnTheRunBase) {
    struct Case {
        int shape;
        Pairs pattern;
        std::vector<YX> first;
    };
    const std::vector<Case> cases = {
        // Sewing start ending at 37, L = 100, p = 35.
        {1, {{5, 170}, {55, 37}}, {{65, -10}, {100, -180}, {135, -10}}},
        // Shape 26 (L = P8 = 300) starts on L whatever the start.
        {26, {{5, 170}, {55, 37}, {12, 0}, {13, 0}}, {{300, -180}, {335, -10}}},
        // Shape 16 (L = P18): middle, then outer edge, on L.
        {16, {}, {{200, -80}, {200, -150}, {235, -10}}},
    };
    for (const auto& c : cases) {
        const RunResult r = RunShape(c.shape, c.pattern);
        ASSERT_EQ(r.status, 0) << "shape " << c.shape;
        const auto band = OfKind(r, 17);
        ASSERT_GE(band.size(), c.first.size());
        for (std::size_t i = 0; i < c.first.size(); ++i)
            EXPECT_EQ(band[i], U(c.first[i].first, c.first[i].second)) << "shape " << c.shape << " #" << i;
    }
}

TEST(Kfn2Eyelet, FirstLapBandsNarrowedOrCrossed) {
    // P26 20 (insets 10): the left band runs between -170 and -20.
    const RunResult narrow = RunShape(1, {{5, 170}, {24, 2}, {26, 20}});
    ASSERT_EQ(narrow.status, 0);
    for (const auto& [y, x] : OfKind(narrow, 19))
        EXPECT_TRUE(x == Units(-170) || x == Units(-20)) << "Y " << y << " X " << x;
    // Shape 1 (P8 100): the right band ends at Y 50 on its edge, then on the
    // right middle; shape 11 ends with the single edge point at P18.
    const auto right1 = OfKind(narrow, 20);
    ASSERT_GE(right1.size(), 2u);
    EXPECT_EQ(right1.back(), U(50, 95));
    EXPECT_EQ(right1[right1.size() - 2].first, Units(50));
    const auto right11 = OfKind(RunShape(11, {{5, 170}, {24, 2}, {26, 20}}), 20);
    ASSERT_FALSE(right11.empty());
    EXPECT_EQ(right11.back().first, Units(200));
    EXPECT_NE(right11.back().second, Units(95));

    // P26 0 and P25 1: every first-lap band point lies on the other edge
    // than the main lap's point at the same height.
    const RunResult crossed = RunShape(1, {{5, 170}, {24, 2}, {26, 0}, {25, 1}});
    ASSERT_EQ(crossed.status, 0);
    std::map<int, int> mainX;
    for (const auto& [y, x] : OfKind(crossed, 17)) mainX[y] = x;
    int compared = 0;
    for (const auto& [y, x] : OfKind(crossed, 19)) {
        auto it = mainX.find(y);
        if (it == mainX.end()) continue;
        EXPECT_NE(it->second, x) << "Y " << y;
        ++compared;
    }
    EXPECT_GE(compared, 20);
}

TEST(Kfn2Eyelet, UnderlayRoundHasThreePointsPerLap) {
    for (int laps : {1, 2, 3}) {
        const RunResult r = RunShape(1, {{5, 170}, {27, laps}, {32, 300}});
        ASSERT_EQ(r.status, 0);
        int above = 0;
        for (const auto& [y, x] : OfKind(r, 14))
            if (y > Units(1630)) ++above;
        EXPECT_EQ(above, 3 * laps) << laps << " laps";
    }
}

TEST(Kfn2Eyelet, FirstLapRoundOnNarrowedOrSwappedEllipses) {
    // P26 20: outer X semi-axis r + P4 + 160 = 220, the round starts on it
    // and closes on it; crossed (P26 0, P25 1): the outer angles lie on the
    // inner ellipse (r + P4 = 60) and the round closes on the inner edge.
    struct Case {
        Pairs pattern;
        int edge;
    };
    for (const Case& c : {Case{{{5, 170}, {24, 2}, {26, 20}}, 220},
                          Case{{{5, 170}, {24, 2}, {26, 0}, {25, 1}}, 60}}) {
        const RunResult r = RunShape(1, c.pattern);
        ASSERT_EQ(r.status, 0);
        const auto round = OfKind(r, 22);
        ASSERT_EQ(round.size(), 17u);
        EXPECT_EQ(round.front(), U(1630, -c.edge));
        EXPECT_EQ(round.back(), U(1630, c.edge));
    }
}

}  // namespace kfn2_eyelet_test
