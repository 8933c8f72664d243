// Generic shapes 30 to 33, compared record by record with streams worked
// out by hand.
//
// Common parameters: P2 = 1000, P22 = P23 = 50 (band from 0 to Ym = 900),
// P27 = 0, P65 = 3000 (up pitch 300), P67 = 2000 (down pitch 200),
// P66 = P68 = 170, P3 = P4 = 10, start tack P52 = 3, P53 = 0, P54 = 60,
// end tack P57 = 60, P58 = 3, P60 = 0, knife size 700.
// Knife list (mode 4): range -50 .. 950, first cut at 250, next 250 - 500
// is not above -50, so the list is 250, -50, less 220: 30 and -270.
#include <gtest/gtest.h>

#include "kfn_make/kfn_test_util.h"

using namespace kfntest;

namespace {

Pairs GenericParams(int p59) {
    return {{2, 1000}, {22, 50}, {23, 50}, {27, 0}, {65, 3000}, {67, 2000},
            {66, 170}, {68, 170}, {59, p59}, {60, 0}, {61, 1}};
}

const Pairs kKnife700 = {{13, 700}};

// Sew/move records in length units, shifted by whole stored units.
struct Stream {
    int dy = 0;  // stored-unit shift of Y
    int dx = 0;  // stored-unit shift of X
    std::vector<Record> recs;
    Stream& S(int y, int x, int kind) {
        recs.push_back(SewRec(Units(y) + dy, Units(x) + dx, kind));
        return *this;
    }
    Stream& M(int y, int x, int kind) {
        recs.push_back(MoveRec(Units(y) + dy, Units(x) + dx, kind));
        return *this;
    }
    Stream& K(int op) {
        recs.push_back(KnifeRec(op));
        return *this;
    }
    Stream& Mark(uint16_t code) {
        recs.push_back(MarkRec(code));
        return *this;
    }
};

}  // namespace

// Up: inner = 170/2 - 10 - 85 = -10, outer = -10 - 85 - 85 = -180.
// Down: a = -180, h = -10; n = 900 / 200 = 4, U = (9000 mod 2000) / 10 = 100;
// the knife at 30 is dropped before the point at 0; -270 is fed to after the
// tack, and the whole stream moves up by 270 / 2.5 = 108 units.
TEST(KfnGeneric, Shape30BandUpAndDownWithClimbAndKnives) {
    const RunResult r = RunKfn(MakeParamFile(30, GenericParams(700), kKnife700));
    ASSERT_EQ(r.status, 0);
    ASSERT_TRUE(r.parsedOk);
    Stream w;
    w.dy = 108;
    w.Mark(kStart);
    w.S(0, -65, 1).S(0, -125, 1).S(0, -65, 1).S(0, -125, 1);
    w.S(0, -180, 56).S(300, -10, 56).S(600, -180, 56).S(900, -10, 56);
    w.S(900, -180, 57).S(900, -10, 57).S(800, -180, 57).S(600, -10, 57);
    w.S(400, -180, 57).S(200, -10, 57).K(700).S(0, -180, 57);
    w.S(300, -10, 56).S(600, -180, 56);  // climb towards P59 = 700
    w.S(700, -65, 6).S(700, -125, 6).S(700, -65, 6).S(700, -125, 6);
    w.M(-270, -125, 7).K(700).M(700, -125, 7);
    w.Mark(kTrim).Mark(kEnd);
    EXPECT_EQ(DiffStream(r.records, w.recs), "");
    for (const Record& p : Points(r)) EXPECT_EQ(p.speed, 3600);
    EXPECT_TRUE(r.changed.empty());
}

// Shape 31 ends with the generic tack at placement 5 (X = P60 - P4 - w + P57
// and P60 - P4 - w: -120, -180) and moves every X by (10 + 10 + 170) / 2.5.
TEST(KfnGeneric, Shape31GenericEndTackAndSidewaysShift) {
    const RunResult r = RunKfn(MakeParamFile(31, GenericParams(0), kKnife700));
    ASSERT_EQ(r.status, 0);
    Stream w;
    w.dy = 108;
    w.dx = 76;
    w.Mark(kStart);
    w.S(0, -65, 1).S(0, -125, 1).S(0, -65, 1).S(0, -125, 1);
    w.S(0, -180, 56).S(300, -10, 56).S(600, -180, 56).S(900, -10, 56);
    w.S(900, -180, 57).S(900, -10, 57).S(800, -180, 57).S(600, -10, 57);
    w.S(400, -180, 57).S(200, -10, 57).K(700).S(0, -180, 57);
    w.S(0, -120, 6).S(0, -180, 6).S(0, -120, 6).S(0, -180, 6);
    w.M(-270, -180, 7).K(700).M(0, -180, 7);
    w.Mark(kTrim).Mark(kEnd);
    EXPECT_EQ(DiffStream(r.records, w.recs), "");
}

// Shape 33: no knife drop in the down run, no knives after sewing, no Y
// shift; X moves by (10 + 85) / 2.5 = 38 units.
TEST(KfnGeneric, Shape33DropsNoKnivesAndShiftsByHalfBand) {
    const RunResult r = RunKfn(MakeParamFile(33, GenericParams(0), kKnife700));
    ASSERT_EQ(r.status, 0);
    Stream w;
    w.dx = 38;
    w.Mark(kStart);
    w.S(0, -65, 1).S(0, -125, 1).S(0, -65, 1).S(0, -125, 1);
    w.S(0, -180, 56).S(300, -10, 56).S(600, -180, 56).S(900, -10, 56);
    w.S(900, -180, 57).S(900, -10, 57).S(800, -180, 57).S(600, -10, 57);
    w.S(400, -180, 57).S(200, -10, 57).S(0, -180, 57);
    w.S(0, -65, 6).S(0, -125, 6).S(0, -65, 6).S(0, -125, 6);
    w.Mark(kTrim).Mark(kEnd);
    EXPECT_EQ(DiffStream(r.records, w.recs), "");
}

// Shape 32, one pass (P24 = 1): left band up (inner -10, outer -180), the
// tacks at placements 2 and 3 at the top, the right band down (a = P3 = 10,
// h = P3 + P68 = 180), the tack at placement 4, knives, Y shift.
TEST(KfnGeneric, Shape32SinglePass) {
    Pairs params = GenericParams(0);
    params.push_back({24, 1});
    const RunResult r = RunKfn(MakeParamFile(32, params, kKnife700));
    ASSERT_EQ(r.status, 0);
    Stream w;
    w.dy = 108;
    w.Mark(kStart);
    w.M(0, -65, 1).S(0, -125, 1).S(0, -65, 1).S(0, -125, 1);
    w.S(0, -180, 56).S(300, -10, 56).S(600, -180, 56).S(900, -10, 56);
    w.S(900, -10, 6).S(900, -70, 6).S(900, -10, 6).S(900, -70, 6);
    w.S(900, 70, 6).S(900, 10, 6).S(900, 70, 6).S(900, 10, 6);
    w.S(900, 180, 57).S(900, 10, 57).S(800, 180, 57).S(600, 10, 57);
    w.S(400, 180, 57).S(200, 10, 57).K(700).S(0, 180, 57);
    w.S(0, 70, 6).S(0, 10, 6).S(0, 70, 6).S(0, 10, 6);
    w.M(-270, 10, 7).K(700).M(0, 10, 7);
    w.Mark(kTrim).Mark(kEnd);
    EXPECT_EQ(DiffStream(r.records, w.recs), "");
}

TEST(KfnGeneric, Shape32TwoPassesStartWithOneMove) {
    Pairs params = GenericParams(0);
    params.push_back({24, 2});
    const RunResult r = RunKfn(MakeParamFile(32, params, kKnife700));
    ASSERT_EQ(r.status, 0);
    ASSERT_TRUE(r.parsedOk);
    ASSERT_GE(r.records.size(), 2u);
    EXPECT_EQ(r.records[1].code, kMove);
    int moves = 0, upRuns = 0;
    bool previousWasUp = false;
    for (const Record& p : Points(r)) {
        if (p.code == kMove && p.kind == 1) ++moves;
        const bool up = p.kind == 56;
        if (up && !previousWasUp) ++upRuns;
        previousWasUp = up;
    }
    EXPECT_EQ(moves, 1);
    EXPECT_EQ(upRuns, 2);
    // The first pass never drops a knife: the only mid-run knife follows the
    // second pass's down run, the rest come after sewing.
    int knives = 0;
    for (const Record& rec : r.records) knives += rec.code == kKnife;
    EXPECT_EQ(knives, 2);
}

// Ym = 1000 and a down pitch of 80: n = 12, U = 40; points at 1000, 1000,
// 960, 880, ..., 80, 0.
TEST(KfnGeneric, DownRunRemainderComesFirst) {
    const RunResult r = RunKfn(MakeParamFile(
        33, {{2, 1100}, {22, 50}, {23, 50}, {27, 0}, {67, 800}, {59, 0}}, kKnife700));
    ASSERT_EQ(r.status, 0);
    std::vector<int> ys;
    for (const Record& p : Points(r))
        if (p.kind == 57) ys.push_back(p.y);
    std::vector<int> want = {Units(1000), Units(1000)};
    for (int y = 960; y >= 80; y -= 80) want.push_back(Units(y));
    want.push_back(0);
    EXPECT_EQ(ys, want);
}

// A pitch of a tenth of a unit over a long band overflows the buffer: the
// run ends (it does not hang) with status 999 and a 2-byte file.
TEST(KfnGeneric, OverlongStreamGivesStatus999) {
    const RunResult r = RunKfn(
        MakeParamFile(33, {{2, 30000}, {22, 50}, {23, 50}, {27, 0}, {65, 1}, {67, 1}}, kKnife700));
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.status, 999);
    EXPECT_EQ(r.bytes.size(), 2u);
}
