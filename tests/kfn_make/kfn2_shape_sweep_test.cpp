// Every shape 0 to 33 under the combinations of single and double sewing,
// width corrections (narrowed, crossed, straight), underlay laps and knife
// switches, plus single variations of the end parameters, run through the
// real program. Each result must hold a defined status and, for status 0, a
// well-formed stream that stays inside the sewing area, steps no further
// along the hole than the parameters allow and drops every knife position
// of every knife mode that is on, inside the cut range.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "kfn_make/kfn_test_util.h"

using namespace kfntest;

namespace {

// Pattern parameters of the run: the shape's defaults from the table of
// differing columns, then the given overrides.
struct Params {
    std::map<int, int> p;
    // Reads through at(), so a parameter number that DefaultsFor did not fill throws instead of
    // passing as 0.
    int operator()(int n) const { return p.at(n); }
};

// Rebuilds the parameter set the run works with, so that CheckRun can derive its limits without
// asking the program. The layers go from general to specific: the common row, the columns that
// differ by shape, then the overrides, which must come last to win.
Params DefaultsFor(int shape, const Pairs& overrides) {
    Params d;
    // Entry n - 1 holds parameter n, so the fifth value, 170, is P5. The 40 values cover P1 to
    // P40; the number and order of entries must match the loop below.
    const int base[] = {0,   1270, 10,  10,  170, 100, 350, 100, 100, 0,   0,   85,  85,  200,
                        3,   100,  300, 200, 3,   0,   300, 150, 130, 1,   0,   0,   0,   400,
                        800, 80,   150, 150, 0,   0,   0,   0,   2000, 0,   200, 200};
    for (int n = 1; n <= 40; ++n) d.p[n] = base[n - 1];
    for (int n = 41; n <= 68; ++n) d.p[n] = 0;
    d.p[52] = 3, d.p[54] = 60, d.p[57] = 60, d.p[58] = 3, d.p[60] = 90, d.p[61] = 1;
    d.p[64] = 3600, d.p[65] = 800, d.p[66] = 170, d.p[67] = 800, d.p[68] = 170;
    // Columns that differ by row.
    const int r = shape <= 33 ? shape : 24;
    const bool p5Narrow = r == 1 || r == 4 || r == 11 || r == 16 || r == 21 || r == 26;
    if (p5Narrow) d.p[5] = 140;
    if (r >= 20 && r <= 23) d.p[8] = 150;
    if (r >= 25 && r <= 29) d.p[8] = 300;
    const int p21At250[] = {6, 7, 13, 15, 16, 17, 18, 23, 28};
    if (std::find(std::begin(p21At250), std::end(p21At250), r) != std::end(p21At250)) d.p[21] = 250;
    if (r >= 30 && r <= 32) d.p[2] = 1910, d.p[22] = 200, d.p[23] = 200, d.p[27] = 2;
    if (r == 33) d.p[2] = 1300, d.p[27] = 3;
    // This must stay ahead of the next line: shapes 25 to 29 first get P60 = 0 here and then 70.
    if (r == 9 || r >= 19) d.p[60] = 0;
    if (r >= 25 && r <= 29) d.p[56] = 70, d.p[60] = 70;
    if (r == 3 || r == 4 || r == 5 || r == 7 || (r >= 10 && r <= 18)) d.p[55] = 150;
    d.p[1] = shape;
    for (const auto& [n, v] : overrides) d.p[n] = v;
    return d;
}

// Gives 39 override sets per shape: 8 lap sets times 3 underlay sets, plus 15 single variations
// that leave the other parameters at the shape's defaults.
std::vector<Pairs> Combinations() {
    std::vector<Pairs> out;
    const Pairs laps[] = {{{24, 1}, {26, 0}, {25, 0}}, {{24, 2}, {26, 0}, {25, 0}},
                          {{24, 2}, {26, 0}, {25, 1}}, {{24, 2}, {26, 40}, {25, 0}},
                          {{24, 2}, {26, 40}, {25, 1}}, {{24, 2}, {26, 200}, {25, 0}},
                          {{24, 2}, {26, 170}, {25, 1}}, {{24, 2}, {26, 169}, {25, 0}}};
    const Pairs underlay[] = {{{27, 0}, {33, 0}, {38, 0}}, {{27, 2}, {33, 20}, {38, 0}},
                              {{27, 3}, {33, 0}, {38, 1}}};
    const Pairs knives[] = {{{61, 1}, {62, 0}, {63, 0}}, {{61, 1}, {62, 1}, {63, 1}},
                            {{61, 0}, {62, 0}, {63, 1}}};
    // The knife switches cycle with the combinations instead of multiplying
    // them.
    int i = 0;
    for (const auto& l : laps)
        for (const auto& u : underlay) {
            Pairs c = l;
            c.insert(c.end(), u.begin(), u.end());
            // With three underlay sets and three knife sets, i % 3 equals the index of the
            // underlay set, so the underlay with P27 = 2 runs with all three knife switches on.
            // Adding a set to either list changes the pairing.
            const auto& k = knives[i++ % 3];
            c.insert(c.end(), k.begin(), k.end());
            out.push_back(c);
        }
    const Pairs single[] = {{{36, 40}},
                            {{20, 1}},
                            {{15, 0}, {19, 0}},
                            {{15, 8}, {19, 8}},
                            {{6, 50}},
                            {{3, 20}, {4, 10}},
                            {{4, -20}},
                            {{7, 351}, {21, 333}},
                            {{9, 300}, {18, 90}},
                            {{5, 171}},
                            {{12, 0}, {13, 40}},
                            {{24, 2}, {26, 0}, {25, 1}, {3, 30}, {4, 5}},
                            {{55, 400}},
                            {{52, 5}, {53, 40}},
                            {{27, 5}, {33, 15}, {32, 300}, {34, 10}, {35, -10}}};
    for (const auto& s : single) out.push_back(s);
    return out;
}

// Knife positions of the list (mode by second end), as the generator
// builds them: lower ends of overlapping cuts, minus 220.
std::vector<int> KnifeList(const Params& p, int shape, int knife) {
    int g = (p(3) + p(4)) / 2;
    // Only a negative sum halves to below 0: P3 = 10 with P4 = -20 gives -5, which becomes 5.
    if (g < 0) g = 5;
    int under = p(8) + p(23);
    if (shape == 3 || shape == 4 || shape == 5 || shape == 7 || shape == 9) under = p(18) + p(23) - g;
    else if (shape >= 10 && shape <= 19) under = p(18) + p(23);
    // Integer division drops the last digit of P2, so the cut length is a multiple of 10.
    const int top = under + p(2) / 10 * 10;
    std::vector<int> pos = {top - knife};
    // When one cut fits exactly, the first position already is the lower end, and adding it again
    // would count a second drop.
    if (pos[0] != under) {
        while (pos.back() - (knife - 200) > under) pos.push_back(pos.back() - (knife - 200));
        pos.push_back(under);
    }
    const int c = static_cast<int>(pos.size());
    if (c > 2) {
        // Spreads the overlap evenly between the cuts, keeping the first and last positions. Shape
        // 0 with knife 500: under 230, top 1500, positions 1000, 700, 400, 230; step = (230 + 300
        // - 400) / 3 = 43 gives 1000, 743, 486, 230, and after the shift 780, 523, 266, 10.
        const int step = (under + knife - 200 - pos[c - 2]) / (c - 1);
        for (int i = 1; i <= c - 2; ++i) pos[i] += i * step;
    }
    for (int& v : pos) v -= 220;
    return pos;
}

class Kfn2ShapeSweep : public ::testing::TestWithParam<int> {};

// A failed ASSERT leaves only this function, so the sweep goes on with the next combination. The
// trace label names the shape and overrides of the failing run.
void CheckRun(int shape, const Pairs& overrides) {
    const int knife = 500;
    Pairs pattern = overrides;
    const RunResult r = RunKfn(MakeParamFile(shape, pattern, SmallKnife(knife)));
    std::string label = "shape " + std::to_string(shape);
    for (const auto& [n, v] : overrides) label += " P" + std::to_string(n) + "=" + std::to_string(v);
    SCOPED_TRACE(label);
    ASSERT_EQ(r.exitCode, 0);
    ASSERT_TRUE(r.hasResult);
    ASSERT_TRUE(r.status == 0 || r.status == 496 || r.status == 498) << r.status;
    if (r.status != 0) {
        // A refused run leaves nothing but the two-byte status.
        EXPECT_EQ(r.bytes.size(), 2u);
        return;
    }
    ASSERT_TRUE(r.parsedOk);
    ASSERT_GE(r.records.size(), 3u);
    EXPECT_EQ(r.records[r.records.size() - 2].code, kTrim);

    Params p = DefaultsFor(shape, overrides);
    // Adjusted parameters replace the input values before any limit below is derived.
    for (const auto& [n, v] : r.changed) p.p[n] = v;

    // Sewing area.
    const int band = std::max({p(5), p(66), p(68)});
    // For shape 0 with its defaults: 10 + 10 + 2 * 170 + 0 + 10 = 370.
    const int xMax = std::abs(p(3)) + std::abs(p(4)) + 2 * band + std::max({p(10), p(11), 0}) + 10;
    const int yTop = std::max(p(8), p(18)) + p(23) + p(2) + p(22) + std::max({p(9), p(14), p(18)}) +
                     knife + 220;
    const int yLow = -knife - 220 - p(23);
    // Longest step along the hole between two sew points.
    int step = std::max({p(7) / 10, p(21) / 10 + 1, p(8), p(9), p(14), p(18), p(65) / 10, p(67) / 10,
                         p(30), p(29)});
    if (p(27) > 0) step = std::max({step, p(28), p(32) % 500 + p(28)});
    if (p(38) == 1) step = std::max({step, p(40), p(39)});

    // Last sew or move record. A knife drop leaves it alone, so stitches on both sides of a drop
    // are still compared, while a move in between suspends the step check.
    const Record* prev = nullptr;
    int drops = 0, zeroDrops = 0;
    const bool generic = shape >= 30;
    const std::vector<int> list = KnifeList(p, shape, knife);
    for (const auto& rec : r.records) {
        if (rec.code == kSew || rec.code == kMove) {
            EXPECT_LE(std::abs(rec.x) * 2.5, xMax + 2.5) << "X " << rec.x;
            EXPECT_LE(rec.y * 2.5, yTop) << "Y " << rec.y;
            EXPECT_GE(rec.y * 2.5, yLow) << "Y " << rec.y;
            if (rec.code == kSew && prev != nullptr && prev->code == kSew) {
                // Stored coordinates are truncated to units of 2.5, so a difference can come out
                // up to one unit too large.
                EXPECT_LE(std::abs(rec.y - prev->y) * 2.5, step + 2.5)
                    << "step from Y " << prev->y << " to " << rec.y << " kind " << int(rec.kind);
            }
            prev = &rec;
        } else if (rec.code == kKnife) {
            ++drops;
            // A drop with operand 0 skips the range check but still counts towards the total.
            if (rec.operand == 0) {
                ++zeroDrops;
            } else {
                EXPECT_EQ(rec.operand, knife);
            }
            ASSERT_NE(prev, nullptr);
            if (!generic && rec.operand != 0) {
                const double y = prev->y * 2.5;
                EXPECT_GE(y, list.back() - 2.5) << "knife after Y " << prev->y;
                // The height of a drop is taken from the point before it, which may lie up to one
                // step above the highest knife position.
                EXPECT_LE(y, list.front() + step + 2.5) << "knife after Y " << prev->y;
            }
        }
    }
    EXPECT_LE(zeroDrops, 1);
    if (!generic) {
        // P63 counts only with double sewing (P24 = 2). Shape 0 has four positions, so all three
        // modes together need 12 drops.
        const int modes = (p(61) == 1) + (p(62) == 1) + (p(24) == 2 && p(63) == 1);
        EXPECT_EQ(drops, modes * static_cast<int>(list.size()));
    }
}

TEST_P(Kfn2ShapeSweep, EveryCombinationGivesASoundStream) {
    for (const Pairs& c : Combinations()) CheckRun(GetParam(), c);
}

// The upper bound of Range is exclusive, so the last shape is 33.
INSTANTIATE_TEST_SUITE_P(AllShapes, Kfn2ShapeSweep, ::testing::Range(0, 34));

}  // namespace
