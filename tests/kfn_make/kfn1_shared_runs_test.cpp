// Underlay start wrap-in, joining underlay and underlay laps on shape 0,
// and the bound of the post-pass tail at the end of the buffer.
//
// Shape 0, knife 500: Y2 = L = 100, Y1 = 1650, YTop = 1750; start at Y 0.
// Wrap-in: centre -10 - 85 = -95, sides -95 + 75 and -95 - 75, pitch 80, up
// to min(YTop, 0 + 800) = 800.
#include <gtest/gtest.h>

#include <array>

#include "kfn_make/kfn_test_util.h"

using namespace kfntest;

namespace kfn1_shared_runs_test {
namespace {

std::vector<Record> Sews(std::initializer_list<std::array<int, 3>> pts) {
    std::vector<Record> out;
    for (const auto& p : pts) out.push_back(SewRec(Units(p[0]), Units(p[1]), p[2]));
    return out;
}

std::vector<Record> OfKind(const RunResult& r, int kind) {
    std::vector<Record> out;
    for (const Record& p : Points(r))
        if (p.kind == kind) out.push_back(p);
    return out;
}

std::vector<Record> WrapIn() {
    std::vector<Record> w;
    for (int i = 1; i <= 9; ++i) w.push_back(SewRec(Units(80 * i), Units(i % 2 ? -20 : -170), 10));
    w.push_back(SewRec(Units(800), Units(-170), 10));
    return w;
}

}  // namespace

// Two laps: lap 1 starts where the wrap-in ended (800), steps to the next
// multiple of the underlay pitch from Y2 (900) and on by 400; the right
// line comes down to Y2, the corner point is (0, 0). Lap 2 starts at Y2 and
// is offset by P32 = 150 along the hole on both lines.
TEST(KfnUnderlay, TwoLapsOnAStraightHole) {
    const RunResult r = RunKfn(MakeParamFile(0, {{27, 2}}, SmallKnife()));
    ASSERT_EQ(r.status, 0);
    EXPECT_EQ(DiffStream(OfKind(r, 10), WrapIn()), "");
    std::vector<Record> lines;
    for (const Record& p : OfKind(r, 14))
        if (p.y != Units(1750)) lines.push_back(p);  // the point on the square end
    EXPECT_EQ(DiffStream(lines, Sews({{800, -95, 14},  {900, -95, 14},  {1300, -95, 14},
                                      {1650, -95, 14}, {1650, 95, 14},  {1250, 95, 14},
                                      {850, 95, 14},   {450, 95, 14},   {100, 95, 14},
                                      {0, 0, 14},      {100, -95, 14},  {250, -95, 14},
                                      {650, -95, 14},  {1050, -95, 14}, {1450, -95, 14},
                                      {1650, -95, 14}, {1650, 95, 14},  {1500, 95, 14},
                                      {1100, 95, 14},  {700, 95, 14},   {300, 95, 14},
                                      {100, 95, 14},   {0, 0, 14}})),
              "");
}

// Joining underlay, width 200 and pitch 200: up from the wrap-in end to Y1,
// over the top of the end, and down to Y2 and (0, 0).
TEST(KfnUnderlay, JoiningUnderlay) {
    const RunResult r = RunKfn(MakeParamFile(0, {{38, 1}}, SmallKnife()));
    ASSERT_EQ(r.status, 0);
    EXPECT_EQ(DiffStream(OfKind(r, 10), WrapIn()), "");
    EXPECT_EQ(DiffStream(OfKind(r, 11),
                         Sews({{800, -100, 11},  {1000, 100, 11}, {1200, -100, 11}, {1400, 100, 11},
                               {1600, -100, 11}, {1650, 100, 11}, {1750, 0, 11},    {1650, -100, 11},
                               {1600, 100, 11},  {1400, -100, 11}, {1200, 100, 11}, {1000, -100, 11},
                               {800, 100, 11},   {600, -100, 11}, {400, 100, 11},   {200, -100, 11},
                               {100, 100, 11},   {0, 0, 11}})),
              "");
}

// The post-pass appends a 16-word tail behind the end mark when it moves
// the last close knife. Grow the stream one start stitch at a time until it
// no longer fits: the last run that fits is complete, the next one reports
// 999 instead of writing past the buffer.
TEST(KfnPostPassBound, TailNeverWritesPastTheBuffer) {
    auto run = [](int stitches) {
        return RunKfn(MakeParamFile(0, {{62, 1}, {61, 0}, {52, stitches}}, SmallKnife()));
    };
    int lo = 3000, hi = 5000;  // status 0 at lo, 999 at hi
    ASSERT_EQ(run(lo).status, 0);
    ASSERT_EQ(run(hi).status, 999);
    while (hi - lo > 1) {
        const int mid = (lo + hi) / 2;
        const RunResult r = run(mid);
        ASSERT_EQ(r.exitCode, 0);
        (r.status == 0 ? lo : hi) = mid;
    }
    const RunResult last = run(lo);
    EXPECT_TRUE(last.parsedOk);
    ASSERT_GE(last.records.size(), 5u);
    EXPECT_EQ(last.records[last.records.size() - 4].code, kKnife);
    EXPECT_EQ(last.records[last.records.size() - 4].operand, 0);
    const RunResult next = run(hi);
    EXPECT_EQ(next.exitCode, 0);
    EXPECT_EQ(next.bytes.size(), 2u);
}

}  // namespace kfn1_shared_runs_test
