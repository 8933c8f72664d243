// Knife list, sewing start, post-pass (speeds, left/right ratio, the last
// close knife moved behind the sewing).
#include <gtest/gtest.h>

#include <set>

#include "kfn_make/kfn_test_util.h"

using namespace kfntest;

namespace {

std::size_t IndexOfTail(const RunResult& r) {
    // Tail of a rewritten stream: Move, Knife(0), Move, Trim, End.
    return r.records.size() >= 5 ? r.records.size() - 5 : 0;
}

bool HasMovedKnifeTail(const RunResult& r) {
    if (r.records.size() < 5) return false;
    const std::size_t t = IndexOfTail(r);
    return r.records[t].code == kMove && r.records[t + 1].code == kKnife &&
           r.records[t + 1].operand == 0 && r.records[t + 2].code == kMove &&
           r.records[t + 3].code == kTrim && r.records[t + 4].code == kEnd;
}

int CountKnives(const RunResult& r, int operand) {
    int n = 0;
    for (const Record& rec : r.records) n += rec.code == kKnife && rec.operand == operand;
    return n;
}

}  // namespace

// Knife list with P8 = 100, P23 = 130, P2 = 1270, K = 500: cuts at 1000,
// 700, 400, 230; the last gap is spread (step 130 / 3 = 43): 1000, 743, 486,
// 230; less 220: 780, 523, 266, 10. Knife first feeds to each of them, then
// back to (0, 0). Every knife before sewing follows a feed, so the last one
// (at 10) is the last close knife and moves behind the sewing.
TEST(KfnKnife, KnifeListBeforeSewingAndItsMoveBehindTheSewing) {
    const RunResult r = RunKfn(MakeParamFile(0, {{62, 1}, {61, 0}}, SmallKnife(500)));
    ASSERT_EQ(r.status, 0);
    ASSERT_TRUE(r.parsedOk);
    std::vector<Record> head = {MarkRec(kStart),         MoveRec(Units(780), 0, 15), KnifeRec(500),
                                MoveRec(Units(523), 0, 15), KnifeRec(500),
                                MoveRec(Units(266), 0, 15), KnifeRec(500),
                                MoveRec(Units(10), 0, 15),  MoveRec(0, 0, 15)};
    ASSERT_GE(r.records.size(), head.size());
    EXPECT_EQ(DiffStream({r.records.begin(), r.records.begin() + static_cast<long>(head.size())},
                         head),
              "");
    ASSERT_TRUE(HasMovedKnifeTail(r));
    const std::size_t t = IndexOfTail(r);
    EXPECT_EQ(Describe(r.records[t]), Describe(MoveRec(Units(10), 0, 15)));
    // The feed back copies the last stitch (the last end-tack point).
    const Record& lastSew = r.records[t - 1];
    EXPECT_EQ(lastSew.code, kSew);
    EXPECT_EQ(lastSew.kind, 6);
    EXPECT_EQ(Describe(r.records[t + 2]), Describe(MoveRec(lastSew.y, lastSew.x, lastSew.kind)));
    EXPECT_EQ(r.records[t + 2].speed, lastSew.speed);
    EXPECT_EQ(CountKnives(r, 500), 3);
    int trims = 0;
    for (const Record& rec : r.records) trims += rec.code == kTrim;
    EXPECT_EQ(trims, 1);
}

TEST(KfnKnife, KnifeAsLongAsTheCutGivesOnePosition) {
    // One position, MesYUnder - 220 = 10; being a close knife it is then
    // moved behind the sewing.
    const RunResult r = RunKfn(MakeParamFile(0, {{62, 1}, {61, 0}}, {{13, 1270}}));
    ASSERT_EQ(r.status, 0);
    ASSERT_GE(r.records.size(), 3u);
    EXPECT_EQ(Describe(r.records[1]), Describe(MoveRec(Units(10), 0, 15)));
    EXPECT_EQ(Describe(r.records[2]), Describe(MoveRec(0, 0, 15)));
    ASSERT_TRUE(HasMovedKnifeTail(r));
    EXPECT_EQ(Describe(r.records[IndexOfTail(r)]), Describe(MoveRec(Units(10), 0, 15)));
    EXPECT_EQ(CountKnives(r, 1270), 0);
}

// Knife size and cut length are rounded down to tens; the knife records
// carry the rounded size.
TEST(KfnKnife, KnifeSizeIsRoundedDownToTens) {
    const RunResult r = RunKfn(MakeParamFile(0, {{62, 1}}, {{13, 509}}));
    ASSERT_EQ(r.status, 0);
    EXPECT_GT(CountKnives(r, 500), 0);
    EXPECT_EQ(CountKnives(r, 509), 0);
}

// P52 = 3, P53 = 40, P54 = 60: first point at X0 = 0 - 10 - 85 + 30 = -65,
// then Y = (40 (2i - 1)) / 2 = 20, 60, 100 on alternate sides.
TEST(KfnKnife, SewingStartTack) {
    const RunResult r = RunKfn(MakeParamFile(0, {{53, 40}}, SmallKnife()));
    ASSERT_EQ(r.status, 0);
    ASSERT_GE(r.records.size(), 5u);
    EXPECT_EQ(DiffStream({r.records.begin() + 1, r.records.begin() + 5},
                         {SewRec(0, Units(-65), 1), SewRec(Units(20), Units(-125), 1),
                          SewRec(Units(60), Units(-65), 1), SewRec(Units(100), Units(-125), 1)}),
              "");
}

// Shape 0 with P23 = 330, P2 = 710, K = 500: knife positions 420 and 210,
// both on the right overcast (L = 100). With a pitch of 35 the second knife
// follows the first after 6 stitches and moves behind the sewing; with a
// pitch of 30 it comes after 7 and stays.
TEST(KfnPostPass, CloseKnifeMovesAfterSixStitchesNotSeven) {
    const Pairs base = {{23, 330}, {2, 710}};
    Pairs six = base, seven = base;
    six.push_back({7, 350});
    seven.push_back({7, 300});

    const RunResult r6 = RunKfn(MakeParamFile(0, six, SmallKnife(500)));
    ASSERT_EQ(r6.status, 0);
    ASSERT_TRUE(HasMovedKnifeTail(r6));
    EXPECT_EQ(CountKnives(r6, 500), 1);
    // The feed goes to the point before the moved knife: the stitch at 240.
    const std::size_t t = IndexOfTail(r6);
    EXPECT_EQ(r6.records[t].y, Units(240));
    EXPECT_EQ(r6.records[t].kind, 4);

    const RunResult r7 = RunKfn(MakeParamFile(0, seven, SmallKnife(500)));
    ASSERT_EQ(r7.status, 0);
    EXPECT_FALSE(HasMovedKnifeTail(r7));
    EXPECT_EQ(CountKnives(r7, 500), 2);
    EXPECT_EQ(r7.records[r7.records.size() - 2].code, kTrim);
}

// P6 = 50 halves every positive X (integer product, truncated) and leaves
// negative X as they are.
TEST(KfnPostPass, LeftRightRatioScalesPositiveXOnly) {
    const RunResult full = RunKfn(MakeParamFile(2, {}, SmallKnife()));
    const RunResult half = RunKfn(MakeParamFile(2, {{6, 50}}, SmallKnife()));
    ASSERT_EQ(full.status, 0);
    ASSERT_EQ(half.status, 0);
    const auto a = Points(full), b = Points(half);
    ASSERT_EQ(a.size(), b.size());
    int positive = 0;
    for (std::size_t i = 0; i < a.size(); ++i) {
        EXPECT_EQ(a[i].y, b[i].y);
        if (a[i].x > 0) {
            ++positive;
            EXPECT_EQ(b[i].x, a[i].x * 50 / 100) << i;
        } else {
            EXPECT_EQ(b[i].x, a[i].x) << i;
        }
    }
    EXPECT_GT(positive, 40);
}

// Speeds: kinds 1 and 14 get the underlay speed while underlay is on,
// kinds 10 and 11 always, every other kind the maximum speed limit.
TEST(KfnPostPass, SpeedsByKind) {
    const RunResult with = RunKfn(
        MakeParamFile(0, {{27, 1}, {38, 1}, {37, 1500}, {64, 3000}}, SmallKnife()));
    ASSERT_EQ(with.status, 0);
    std::set<int> seen;
    for (const Record& p : Points(with)) {
        seen.insert(p.kind);
        const bool underlay = p.kind == 1 || p.kind == 14 || p.kind == 10 || p.kind == 11;
        EXPECT_EQ(p.speed, underlay ? 1500 : 3000) << "kind " << int(p.kind);
    }
    for (int kind : {1, 10, 11, 14, 2, 4}) EXPECT_TRUE(seen.count(kind)) << kind;

    const RunResult without = RunKfn(MakeParamFile(0, {{37, 1500}, {64, 3000}}, SmallKnife()));
    ASSERT_EQ(without.status, 0);
    for (const Record& p : Points(without)) {
        if (p.kind == 1) {
            EXPECT_EQ(p.speed, 3000);
        }
    }
}
