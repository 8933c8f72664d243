// Square and radial ends, square second end and straight bar-tack on the
// default rows, checked against values worked out by hand (length units,
// stored as value / 2.5 truncated).
//
// Shape 0 with a knife size of 500: L = 100, T = 100 + 130 + 1270 + 150 =
// 1650, p = 35, bar span -180 .. 180, bar-tack pitch 30; knife list 780,
// 523, 266, 10. Shape 2: T = 1640 (radial end centre), L = 100.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <set>

#include "kfn_make/kfn_test_util.h"

using namespace kfntest;

namespace {

const Pairs kKnife500 = SmallKnife(500);

// Points of one kind, in stream order.
std::vector<Record> OfKind(const RunResult& r, int kind) {
    std::vector<Record> out;
    for (const Record& p : Points(r))
        if (p.kind == kind) out.push_back(p);
    return out;
}

// Records in length units.
std::vector<Record> Sews(std::initializer_list<std::array<int, 3>> pts) {
    std::vector<Record> out;
    for (const auto& p : pts) out.push_back(SewRec(Units(p[0]), Units(p[1]), p[2]));
    return out;
}

// The records from the first point of `kind` on, `count` of them.
std::vector<Record> From(const RunResult& r, int kind, std::size_t before, std::size_t count) {
    for (std::size_t i = 0; i < r.records.size(); ++i) {
        const Record& rec = r.records[i];
        if ((rec.code == kSew || rec.code == kMove) && rec.kind == kind) {
            const std::size_t start = i >= before ? i - before : 0;
            const std::size_t end = std::min(r.records.size(), start + count);
            return {r.records.begin() + static_cast<long>(start),
                    r.records.begin() + static_cast<long>(end)};
        }
    }
    return {};
}

std::set<int> YsOf(const std::vector<Record>& pts) {
    std::set<int> ys;
    for (const Record& p : pts) ys.insert(p.y);
    return ys;
}

}  // namespace

// Left overcast stops at T + p9 / 2 = 1700 with one stitch in between
// (1675); the split stitches to (1750, 180): dX 360, dY 50, n = 2, steps
// 120 and 16; the end bar zigzags down by 30 and crosses twice at T; the
// right overcast starts on the inner edge at T (remainder 1550 mod 35 = 10).
TEST(KfnSquareEnd, ApproachSplitStitchesEndBarAndRightStart) {
    const RunResult r = RunKfn(MakeParamFile(0, {}, kKnife500));
    ASSERT_EQ(r.status, 0);
    const auto want = Sews({{1675, -10, 2},
                            {1700, -180, 2},
                            {1716, -60, 3},
                            {1732, 60, 3},
                            {1750, 180, 3},
                            {1750, -180, 3},
                            {1720, 180, 3},
                            {1690, -180, 3},
                            {1660, 180, 3},
                            {1650, -180, 3},
                            {1650, 180, 3},
                            {1650, 10, 4},
                            {1640, 180, 4},
                            {1605, 10, 4}});
    EXPECT_EQ(DiffStream(From(r, 3, 2, want.size()), want), "");
}

TEST(KfnSquareEnd, CrossBarHeights) {
    // p9 = 100: between T + 10 and T + 90, stepping 100 across from
    // BarLeftX + 10 to BarRightX - 10.
    const RunResult r = RunKfn(MakeParamFile(0, {{36, 100}}, kKnife500));
    ASSERT_EQ(r.status, 0);
    EXPECT_EQ(DiffStream(OfKind(r, 8), Sews({{1660, -170, 8},
                                              {1740, -70, 8},
                                              {1660, 30, 8},
                                              {1740, 130, 8},
                                              {1660, 170, 8}})),
              "");
    // p9 = 300: the height is limited to 200 (T + 90 .. T + 290).
    const RunResult tall = RunKfn(MakeParamFile(0, {{36, 100}, {9, 300}}, kKnife500));
    ASSERT_EQ(tall.status, 0);
    EXPECT_EQ(YsOf(OfKind(tall, 8)), (std::set<int>{Units(1740), Units(1940)}));
}

TEST(KfnSquareSecondEnd, BarZigzagHeights) {
    const RunResult r = RunKfn(MakeParamFile(0, {{36, 100}}, kKnife500));
    ASSERT_EQ(r.status, 0);
    EXPECT_EQ(DiffStream(OfKind(r, 9), Sews({{90, 170, 9},
                                              {10, 70, 9},
                                              {90, -30, 9},
                                              {10, -130, 9},
                                              {90, -170, 9}})),
              "");
    const RunResult tall = RunKfn(MakeParamFile(0, {{36, 100}, {8, 300}}, kKnife500));
    ASSERT_EQ(tall.status, 0);
    EXPECT_EQ(YsOf(OfKind(tall, 9)), (std::set<int>{Units(10), Units(210)}));
}

TEST(KfnSquareSecondEnd, BarDownToZeroWithKnifeBeforeOrBetweenTheFootStitches) {
    // Knife at 10: dropped before the two stitches at 0.
    const RunResult r = RunKfn(MakeParamFile(0, {}, kKnife500));
    ASSERT_EQ(r.status, 0);
    std::vector<Record> want = Sews({{100, -180, 5}, {100, 180, 5}, {70, -180, 5}, {40, 180, 5},
                                     {10, -180, 5}});
    want.push_back(KnifeRec(500));
    for (const Record& rec : Sews({{0, 180, 5}, {0, -180, 5}})) want.push_back(rec);
    EXPECT_EQ(DiffStream(From(r, 5, 0, want.size()), want), "");

    // P23 = 120 puts the last knife at exactly 0: between the foot stitches.
    const RunResult zero = RunKfn(MakeParamFile(0, {{23, 120}}, kKnife500));
    ASSERT_EQ(zero.status, 0);
    const auto tail = From(zero, 5, 0, 8);
    ASSERT_EQ(tail.size(), 8u);
    EXPECT_EQ(tail[5].code, kSew);
    EXPECT_EQ(tail[5].y, 0);
    EXPECT_EQ(tail[6].code, kKnife);
    EXPECT_EQ(tail[7].y, 0);
}

// Shape 20 (P8 = 150): knife list 830, 573, 316, 60; the right tail
// overcasts on from L = 150 (115 inner, 80 outer) and drops the knife at 60
// after (80, 180); the bar-tack runs across its middle at 75, then zigzags
// from 150 to -150 by the pitch 30 (span 360, no remainder), ending at
// (0, BarLeftX).
TEST(KfnStraightBarTack, RightTailAndBar) {
    const RunResult r = RunKfn(MakeParamFile(20, {}, kKnife500));
    ASSERT_EQ(r.status, 0);
    std::vector<Record> want = Sews({{115, 10, 47}, {80, 180, 47}});
    want.push_back(KnifeRec(500));
    for (const Record& rec : Sews({{75, 180, 46},  {75, 0, 46},    {75, -180, 46}, {75, 0, 46},
                                   {75, 180, 46},  {150, 150, 46}, {0, 120, 46},   {150, 90, 46},
                                   {0, 60, 46},    {150, 30, 46},  {0, 0, 46},     {150, -30, 46},
                                   {0, -60, 46},   {150, -90, 46}, {0, -120, 46},  {150, -150, 46},
                                   {0, -180, 46}}))
        want.push_back(rec);
    EXPECT_EQ(DiffStream(From(r, 47, 0, want.size()), want), "");
}

// The worked example of the radial first end (shape 2, defaults, knife 500).
TEST(KfnRadialEnd, WorkedExampleShape2) {
    const RunResult r = RunKfn(MakeParamFile(2, {}, kKnife500));
    ASSERT_EQ(r.status, 0);

    std::vector<Record> left;
    for (int i = 0; i < 46; ++i) {
        const int y = 30 + 35 * i;
        left.push_back(SewRec(Units(y), Units(i % 2 == 0 ? -180 : -10), 24));
    }
    EXPECT_EQ(DiffStream(OfKind(r, 24), left), "");

    EXPECT_EQ(DiffStream(OfKind(r, 28),
                         Sews({{1640, -180, 28}, {1641, -9, 28}, {1709, -168, 28}, {1645, -8, 28},
                               {1773, -133, 28}, {1648, -5, 28}, {1821, -75, 28}, {1649, -1, 28},
                               {1840, 0, 28},    {1649, 1, 28},  {1821, 75, 28},  {1648, 5, 28},
                               {1773, 133, 28},  {1645, 8, 28},  {1709, 168, 28}, {1641, 9, 28},
                               {1640, 180, 28}})),
              "");

    // Right overcast: 44 points from (1605, 10) to (100, 180); knives after
    // the points at 800, 555 and 275; the one at 10 is left for later.
    std::vector<Record> right;
    for (int i = 1; i <= 44; ++i) {
        const int y = 1640 - 35 * i;
        right.push_back(SewRec(Units(y), Units(i % 2 != 0 ? 10 : 180), 26));
        if (y == 800 || y == 555 || y == 275) right.push_back(KnifeRec(500));
    }
    EXPECT_EQ(DiffStream(From(r, 26, 0, right.size()), right), "");
}

TEST(KfnRadialEnd, CrossingStitchesFollowTheFirstInnerPoint) {
    const RunResult r = RunKfn(MakeParamFile(2, {{20, 1}}, kKnife500));
    ASSERT_EQ(r.status, 0);
    const auto end = OfKind(r, 28);
    ASSERT_GE(end.size(), 7u);
    EXPECT_EQ(DiffStream({end.begin(), end.begin() + 7},
                         Sews({{1640, -180, 28},
                               {1641, -9, 28},
                               {1641, -95, 28},
                               {1641, 95, 28},
                               {1641, -95, 28},
                               {1641, -9, 28},
                               {1709, -168, 28}})),
              "");
    EXPECT_EQ(end.size(), 21u);
}

// Needle count 0: left edge, inner point at 3 pi/4 (r = 10 cos 45 deg), top,
// inner point at pi/4, right edge; no crossing stitches even with P20 on.
TEST(KfnRadialEnd, NeedleCountZeroGivesFivePoints) {
    const RunResult r = RunKfn(MakeParamFile(2, {{19, 0}, {20, 1}}, kKnife500));
    ASSERT_EQ(r.status, 0);
    EXPECT_EQ(DiffStream(OfKind(r, 28), Sews({{1640, -180, 28},
                                               {1647, -7, 28},
                                               {1840, 0, 28},
                                               {1647, 7, 28},
                                               {1640, 180, 28}})),
              "");
}

// Needle count 8 fills the angle tables: 19 outer and 18 inner points.
TEST(KfnRadialEnd, NeedleCountEightFillsTheTables) {
    const RunResult r = RunKfn(MakeParamFile(5, {{19, 8}}, kKnife500));
    ASSERT_EQ(r.status, 0);
    EXPECT_EQ(OfKind(r, 28).size(), 37u);
    // The second end: 37 points less the outer point at 2 pi, where the
    // right band already ended.
    EXPECT_EQ(OfKind(r, 30).size(), 36u);
}

// Shape 3 (square first end, radial second end): centre c = 200, A = 200,
// A' = g = 10, outer X 180, inner X 10. The mirror image of the first end;
// the outer point at 2 pi equals the end of the right overcast and is
// dropped.
TEST(KfnRadialSecondEnd, SeventeenPointEndShape3) {
    const RunResult r = RunKfn(MakeParamFile(3, {}, kKnife500));
    ASSERT_EQ(r.status, 0);
    const auto before = From(r, 30, 1, 1);
    ASSERT_EQ(before.size(), 1u);
    EXPECT_EQ(before[0].y, Units(200));
    EXPECT_EQ(before[0].x, Units(180));
    EXPECT_EQ(DiffStream(OfKind(r, 30),
                         Sews({{199, 9, 30},    {131, 168, 30}, {195, 8, 30},  {67, 133, 30},
                               {192, 5, 30},    {19, 75, 30},   {191, 1, 30},  {0, 0, 30},
                               {191, -1, 30},   {19, -75, 30},  {192, -5, 30}, {67, -133, 30},
                               {195, -8, 30},   {131, -168, 30}, {199, -9, 30}, {200, -180, 30}})),
              "");
}

// One underlay lap on shape 3: the right line (X = 10 + 85) ends at
// Y2 = 190; the arc has A = g + X - P3 = 95: the point at 7 pi/4
// (r = 95 / sqrt 2 = 67.2) and the tip at 200 - 95; a single lap stops at
// the tip, three laps go on to the left point in laps 1 and 2.
TEST(KfnRadialSecondEnd, UnderlayArc) {
    const RunResult r = RunKfn(MakeParamFile(3, {{27, 1}}, kKnife500));
    ASSERT_EQ(r.status, 0);
    const auto pts = Points(r);
    std::size_t last14 = 0;
    for (std::size_t i = 0; i < pts.size(); ++i)
        if (pts[i].kind == 14) last14 = i;
    ASSERT_GE(last14, 2u);
    EXPECT_EQ(DiffStream({pts.begin() + static_cast<long>(last14 - 2),
                          pts.begin() + static_cast<long>(last14 + 1)},
                         Sews({{190, 95, 14}, {133, 67, 14}, {105, 0, 14}})),
              "");

    const RunResult three = RunKfn(MakeParamFile(3, {{27, 3}}, kKnife500));
    ASSERT_EQ(three.status, 0);
    int tips = 0, leftAfterTip = 0;
    const auto p3 = Points(three);
    for (std::size_t i = 0; i + 1 < p3.size(); ++i) {
        if (p3[i].kind == 14 && p3[i].x == 0 && p3[i].y < Units(190)) {
            ++tips;
            if (p3[i + 1].kind == 14 && p3[i + 1].x < 0 && p3[i + 1].y < Units(200)) ++leftAfterTip;
        }
    }
    EXPECT_EQ(tips, 3);
    EXPECT_EQ(leftAfterTip, 2);
}

// The first complete buttonholes: single sewing without underlay.
TEST(KfnShapes, CompleteButtonholesOfThisModule) {
    const struct {
        int shape;
        std::set<int> kinds;
    } cases[] = {
        {0, {1, 2, 3, 4, 5, 6}},           {2, {1, 24, 28, 26, 5, 6}},
        {3, {1, 2, 3, 4, 30, 6, 7}},       {5, {1, 24, 28, 26, 30, 6, 7}},
        {20, {1, 2, 3, 4, 46, 47, 6}},     {22, {1, 24, 28, 26, 46, 47, 6}},
    };
    for (const auto& c : cases) {
        const RunResult r = RunKfn(MakeParamFile(c.shape, {}, kKnife500));
        ASSERT_EQ(r.status, 0) << c.shape;
        EXPECT_TRUE(r.parsedOk) << c.shape;
        std::set<int> kinds;
        for (const Record& p : Points(r)) kinds.insert(p.kind);
        EXPECT_EQ(kinds, c.kinds) << c.shape;
        EXPECT_EQ(r.records[r.records.size() - 2].code, kTrim) << c.shape;
        int knives = 0;
        for (const Record& rec : r.records) knives += rec.code == kKnife;
        EXPECT_EQ(knives, 4) << c.shape;  // every knife position is cut once
    }
}
