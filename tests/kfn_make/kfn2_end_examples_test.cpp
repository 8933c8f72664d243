// Worked examples of the first ends, first laps and second ends, checked on
// the real program's output. Coordinates below are in length units; the
// result file holds them divided by 2.5 and truncated toward zero.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "kfn_make/kfn_test_util.h"

using namespace kfntest;

namespace kfn2_end_examples_test {
namespace {

using YX = std::pair<int, int>;

int Units(double v) { return static_cast<int>(static_cast<int>(v) / 2.5); }
YX U(int y, int x) { return {Units(y), Units(x)}; }

RunResult RunShape(int shape, Pairs pattern) { return RunKfn(MakeParamFile(shape, pattern, SmallKnife())); }

std::vector<YX> OfKind(const RunResult& r, int kind) {
    std::vector<YX> out;
    for (const auto& p : Points(r))
        if (p.code == kSew && p.kind == kind) out.emplace_back(p.y, p.x);
    return out;
}

std::vector<YX> ToUnits(const std::vector<YX>& v) {
    std::vector<YX> out;
    for (const auto& [y, x] : v) out.push_back(U(y, x));
    return out;
}

}  // namespace

TEST(Kfn2HalfMoonEnd, RowsFromTheTipDownToTheBase) {
    struct Case {
        Pairs pattern;
        std::vector<YX> expected;
    };
    const std::vector<Case> cases = {
        // P18 200, bar-tack pitch 25: no remainder, eight rows.
        {{},
         {{1850, 0}, {1825, 87}, {1800, -119}, {1775, 140}, {1750, -155}, {1725, 166}, {1700, -174},
          {1675, 178}, {1650, -180}, {1650, 180}}},
        // Bar-tack pitch 30: the first row is shortened to the remainder 20.
        {{{21, 300}},
         {{1850, 0}, {1830, -78}, {1800, 119}, {1770, -144}, {1740, 160}, {1710, -171}, {1680, 177},
          {1650, -180}, {1650, 180}}},
    };
    for (const auto& c : cases) {
        const RunResult r = RunShape(6, c.pattern);
        ASSERT_EQ(r.status, 0);
        EXPECT_EQ(OfKind(r, 36), ToUnits(c.expected));
    }
}

TEST(Kfn2RoundEnd, StitchCountsOfTheEnd) {
    // Bar-tack pitch 30, P18 200: foot, six up the left, two at the tip,
    // seven down the right; a P18 below one pitch leaves foot, tip pair and
    // one point on the right curve at the foot.
    struct Case {
        int p18;
        std::size_t count;
    };
    for (const Case& c : {Case{200, 16}, Case{20, 4}}) {
        const RunResult r = RunShape(8, {{21, 300}, {18, c.p18}});
        ASSERT_EQ(r.status, 0);
        const auto end = OfKind(r, 41);
        ASSERT_EQ(end.size(), c.count) << "P18 " << c.p18;
        EXPECT_EQ(end.front(), U(1650, -180));
        EXPECT_EQ(end.back().first, Units(1650));
    }
}

TEST(Kfn2RoundFirstLap, RightHalfOfTheEndStartsBelowTheTip) {
    // P18 200, b 30: remainder 20, so the right half runs c+180 ... c.
    struct Case {
        int p18;
        int firstRight;
    };
    for (const Case& c : {Case{200, 1650 + 180}, Case{180, 1650 + 150}}) {
        const RunResult r = RunShape(8, {{21, 300}, {18, c.p18}, {24, 2}, {26, 40}});
        ASSERT_EQ(r.status, 0);
        const auto end = OfKind(r, 42);
        const int tip = Units(1650 + c.p18);
        std::size_t k = 0;
        while (k < end.size() && end[k].first != tip) ++k;
        ASSERT_LT(k + 2, end.size());
        EXPECT_EQ(end[k + 1].first, tip);
        EXPECT_EQ(end[k + 2].first, Units(c.firstRight));
        EXPECT_EQ(end.back().first, Units(1650));
    }
}

TEST(Kfn2CurvedUnderlay, ThreePointsRoundARadialFirstEnd) {
    const RunResult r = RunShape(2, {{27, 1}});
    ASSERT_EQ(r.status, 0);
    const auto u = OfKind(r, 14);
    const std::vector<YX> arc = ToUnits({{1707, -67}, {1735, 0}, {1707, 67}});
    auto it = std::search(u.begin(), u.end(), arc.begin(), arc.end());
    ASSERT_NE(it, u.end());
    EXPECT_EQ(*(it - 1), U(1640, -95));  // the left line's end
}

TEST(Kfn2RadialFirstLap, EndHalvesNarrowedAndCrossed) {
    struct Case {
        Pairs pattern;
        std::vector<YX> expected;
    };
    const std::vector<Case> cases = {
        {{{24, 2}, {26, 40}},
         {{1640, -160}, {1645, -29}, {1702, -150}, {1656, -24}, {1759, -119}, {1664, -16},
          {1803, -67}, {1669, -5}, {1820, 0}, {1669, 5}, {1803, 67}, {1664, 16}, {1759, 119},
          {1656, 24}, {1702, 150}, {1645, 29}, {1640, 160}}},
        {{{24, 2}, {26, 0}, {25, 1}},
         {{1640, -10}, {1675, -177}, {1643, -9}, {1743, -154}, {1647, -7}, {1800, -107},
          {1649, -3}, {1835, -38}, {1650, 0}, {1835, 38}, {1649, 3}, {1800, 107}, {1647, 7},
          {1743, 154}, {1643, 9}, {1675, 177}, {1640, 10}}},
    };
    for (const auto& c : cases) {
        const RunResult r = RunShape(2, c.pattern);
        ASSERT_EQ(r.status, 0);
        EXPECT_EQ(OfKind(r, 29), ToUnits(c.expected));
    }
}

TEST(Kfn2SquareFirstLap, UnderlayTurningPointsDownTheBarTack) {
    struct Case {
        int p33;
        std::vector<int> ys;
    };
    for (const auto& c : {Case{20, {1750, 1725, 1700, 1675}}, Case{0, {1750, 1750, 1750, 1750}}}) {
        const RunResult r = RunShape(0, {{27, 4}, {9, 100}, {33, c.p33}});
        ASSERT_EQ(r.status, 0);
        std::vector<int> got;
        for (const auto& [y, x] : OfKind(r, 14))
            if (x == 0 && y >= Units(1650)) got.push_back(y);
        std::vector<int> want;
        for (int y : c.ys) want.push_back(Units(y));
        EXPECT_EQ(got, want) << "P33 " << c.p33;
    }
}

TEST(Kfn2SquareFirstLap, RightSideEndsInsideTheSecondBarTack) {
    // Shape 0 ends the first lap's right side at P8 / 2 with a middle-line
    // stitch; shape 25 (P8 300 in its default row) ends at P8 without it.
    struct Case {
        int shape;
        int top;
        int endY;
        bool middle;
    };
    for (const Case& c : {Case{0, 1650, 50, true}, Case{25, 1850, 300, false}}) {
        Pairs pattern = {{24, 2}, {26, 0}};
        if (c.shape == 25) pattern.insert(pattern.end(), {{12, 0}, {13, 0}});
        const RunResult r = RunShape(c.shape, pattern);
        ASSERT_EQ(r.status, 0);
        const auto side = OfKind(r, 13);
        ASSERT_FALSE(side.empty());
        EXPECT_EQ(side.front(), U(c.top, 95));
        EXPECT_EQ(side.back().first, Units(c.endY)) << "shape " << c.shape;
        EXPECT_EQ(side.back().second == Units(95), c.middle) << "shape " << c.shape;
    }
}

TEST(Kfn2RoundSecondEnd, TipCrossingAndLeftHalfBackToTheCentre) {
    const RunResult r = RunShape(10, {});
    ASSERT_EQ(r.status, 0);
    const auto end = OfKind(r, 43);
    ASSERT_GE(end.size(), 4u);
    std::vector<YX> tip;
    for (const auto& p : end)
        if (p.first == 0) tip.push_back(p);
    ASSERT_EQ(tip.size(), 2u);
    EXPECT_EQ(std::abs(tip[0].second), Units(85));
    EXPECT_EQ(tip[0].second, -tip[1].second);
    EXPECT_EQ(end.back().first, Units(200));  // the left half ends on c = P18
    EXPECT_EQ(end.back().second, Units(-180));
}

TEST(Kfn2HalfMoonSecondEnd, CornersZigzagAndTip) {
    struct Case {
        int p18;
        std::size_t count;
    };
    // The right corner repeats the right band's last point and is left out;
    // P18 below one pitch leaves the left corner and the tip.
    for (const Case& c : {Case{20, 2}, Case{200, 9}}) {
        const RunResult r = RunShape(15, {{18, c.p18}, {21, 250}});
        ASSERT_EQ(r.status, 0);
        const auto end = OfKind(r, 45);
        EXPECT_EQ(end.size(), c.count) << "P18 " << c.p18;
        EXPECT_EQ(end.back(), YX(0, 0));
    }
}

TEST(Kfn2FlowingBarTack, MainRightLegEndsOnTheShiftedInnerEdge) {
    for (int p13 : {0, 20, 50}) {
        const RunResult r = RunShape(25, {{12, 30}, {13, p13}});
        ASSERT_EQ(r.status, 0);
        const auto leg = OfKind(r, 50);
        ASSERT_FALSE(leg.empty());
        EXPECT_EQ(leg.back(), U(0, 10 - p13)) << "P13 " << p13;
    }
}

TEST(Kfn2SecondEnds, KnifePositionAtZeroDropsAfterTheTip) {
    // P23 chosen so that the last knife position (MesYUnder - 220) is 0:
    // its drop follows the tip of the half-moon end, the two tip points of
    // the round end and the point at Y 0 of the flowing bar-tack.
    struct Case {
        int shape;
        Pairs pattern;
        int kind;
        int tipPoints;
    };
    const std::vector<Case> cases = {
        {15, {{23, 20}}, 45, 1},
        {10, {{23, 20}}, 43, 2},
        {25, {{8, 200}, {23, 20}, {12, 30}, {13, 30}}, 50, 1},
    };
    for (const auto& c : cases) {
        const RunResult r = RunShape(c.shape, c.pattern);
        ASSERT_EQ(r.status, 0) << "shape " << c.shape;
        std::size_t k = 0;
        while (k < r.records.size() && !(r.records[k].code == kSew && r.records[k].kind == c.kind &&
                                         r.records[k].y == 0))
            ++k;
        ASSERT_LT(k + c.tipPoints, r.records.size()) << "shape " << c.shape;
        for (int t = 0; t < c.tipPoints; ++t) EXPECT_EQ(r.records[k + t].y, 0);
        EXPECT_EQ(r.records[k + c.tipPoints].code, kKnife) << "shape " << c.shape;
    }
}

TEST(Kfn2EyeletUnderlay, LapShiftMovesTheTaperStitches) {
    // P32 300: lap 2 shifts by 300 (past the centre on the left taper, past
    // the apex on the right taper), lap 3 by 600 rem 500 = 100.
    const RunResult r = RunShape(1, {{5, 170}, {27, 3}, {32, 300}});
    ASSERT_EQ(r.status, 0);
    std::vector<int> left, right;  // taper points between the apex and the centre
    for (const auto& [y, x] : OfKind(r, 14)) {
        if (y <= Units(1350) || y >= Units(1630)) continue;
        (x < 0 ? left : right).push_back(y);
    }
    EXPECT_EQ(left, std::vector<int>{Units(1450)});   // lap 3: TenY + 100
    EXPECT_EQ(right, std::vector<int>{Units(1530)});  // lap 3: TyusinY - 100
}

}  // namespace kfn2_end_examples_test
