// Result streams of built-in presets and parameter files, compared record by
// record with lists worked out by hand (coordinates in 0.05 mm units).
#include "yvk_test_support.h"

using namespace yvktest;

namespace {

constexpr int kButton = 1800;  // button-sewing speed of every preset
constexpr int kWrap = 2500;    // shank-wrap speed of every preset

Result RunPreset(TempFolder& folder, const std::string& preset)
{
    EXPECT_EQ(folder.Run({"-p" + preset}), 0);
    return ParseResult(folder.Read("Yvk514_outdt.bin"));
}

Result RunParameters(TempFolder& folder, const Records& sewing, const Records& machine = {})
{
    folder.Write("Yvk514_prm.bin", ParameterFile(sewing, machine));
    EXPECT_EQ(folder.Run(), 0);
    return ParseResult(folder.Read("Yvk514_outdt.bin"));
}

void ExpectStream(const Result& result, const std::vector<Rec>& expected)
{
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.patternPairs, 0);
    EXPECT_EQ(result.machinePairs, 0);
    EXPECT_TRUE(result.wellFormed);
    ASSERT_EQ(result.records.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i)
        EXPECT_EQ(result.records[i], expected[i]) << "record " << i;
}

std::vector<int> Speeds(const Result& result)
{
    std::vector<int> speeds;
    for (const Rec& r : result.records)
        if (r.code == 0x803F || r.code == 0x807E)
            speeds.push_back(r.speed);
    return speeds;
}

int CountCode(const Result& result, int code)
{
    int count = 0;
    for (const Rec& r : result.records)
        count += r.code == code;
    return count;
}

// Four holes of the presets: H0 (1.6, -1.6), H1 (-1.6, -1.6), H2 (-1.6, 1.6),
// H3 (1.6, 1.6).
const Rec kH0 = Sew(32, -32, 1, kButton);
const Rec kH1 = Sew(-32, -32, 1, kButton);
const Rec kH2 = Sew(-32, 32, 1, kButton);
const Rec kH3 = Sew(32, 32, 1, kButton);

Rec Kind(Rec r, int kind)
{
    r.kind = kind;
    return r;
}

// Pass A of connection type 1: two points on H0, ten stitches H3/H0, a
// trailing point on H0 with thread trim and feed.
void AppendTypeOnePassA(std::vector<Rec>& e)
{
    e.push_back(kH0);
    e.push_back(kH0);
    Alternate(e, kH3, kH0, 10);
    e.push_back(kH0);
    e.push_back(Trim());
    e.push_back(Move(32, -32, 1));
}

// Pass B of connection type 1 (kind 2): H1 twice, ten stitches H2/H1, H1.
void AppendTypeOnePassB(std::vector<Rec>& e)
{
    e.push_back(Kind(kH1, 2));
    e.push_back(Kind(kH1, 2));
    Alternate(e, Kind(kH2, 2), Kind(kH1, 2), 10);
    e.push_back(Kind(kH1, 2));
    e.push_back(Trim());
}

// The wrap zigzag of the presets (swing 1.0 mm beyond the base points, start
// 0, areas (0.9, 0.3), (1.0, 0.5), (0.9, 0.3)) between swing X left and right.
void AppendPresetZigzag(std::vector<Rec>& e, int left, int right)
{
    const int heights[] = {6, 12, 18, 28, 38, 44, 50, 56};  // 0.3 ... 2.8 mm
    std::vector<Rec> up = {Sew(left, 0, 3, kWrap), Sew(right, 0, 3, kWrap)};
    for (int i = 0; i < 8; ++i)
        up.push_back(Sew(i % 2 == 0 ? left : right, heights[i], 3, kWrap));
    e.insert(e.end(), up.begin(), up.end());
    for (auto it = up.rbegin(); it != up.rend(); ++it)
        e.push_back(Sew(it->x == left ? right : left, it->y, 3, kWrap));
}

} // namespace

TEST(YvkStitchList, SeparateFourHolePassesOfPreset14)
{
    TempFolder folder;
    std::vector<Rec> e;
    AppendTypeOnePassA(e);
    AppendTypeOnePassB(e);
    ExpectStream(RunPreset(folder, "14"), e);
}

TEST(YvkStitchList, JoinedFourHolePassesOfPreset15)
{
    TempFolder folder;
    std::vector<Rec> e = {kH0, kH0};
    Alternate(e, kH3, kH0, 11);  // odd: ends on H3, no trailing point
    e.push_back(kH2);            // pass B, kind 1, one leading point
    Alternate(e, kH1, kH2, 11);
    e.push_back(kH1);
    e.push_back(Trim());
    ExpectStream(RunPreset(folder, "15"), e);
}

TEST(YvkStitchList, TwoHolePassesOfPresets19And23)
{
    TempFolder folder;
    // Type 6: P0 (0, -1.6), P1 (0, 1.6).
    std::vector<Rec> e = {Sew(0, -32, 1, kButton), Sew(0, -32, 1, kButton)};
    Alternate(e, Sew(0, 32, 1, kButton), Sew(0, -32, 1, kButton), 10);
    e.push_back(Sew(0, -32, 1, kButton));
    e.push_back(Trim());
    ExpectStream(RunPreset(folder, "19"), e);

    // Type 10: P0 (1.6, 0), P1 (-1.6, 0).
    e = {Sew(32, 0, 1, kButton), Sew(32, 0, 1, kButton)};
    Alternate(e, Sew(-32, 0, 1, kButton), Sew(32, 0, 1, kButton), 10);
    e.push_back(Sew(32, 0, 1, kButton));
    e.push_back(Trim());
    ExpectStream(RunPreset(folder, "23"), e);
}

TEST(YvkStitchList, ThreeHoleRoundsOfPresets24And25)
{
    TempFolder folder;
    // Type 11: h = sqrt(3) * 3.2 / 2 = 2.77128 mm; P0 (0, -1.7),
    // P1 (-1.6, 1.07128 -> 21.43 units), P2 (1.6, 1.07128).
    const Rec p0 = Sew(0, -34, 1, kButton), p1 = Sew(-32, 21, 1, kButton),
              p2 = Sew(32, 21, 1, kButton);
    std::vector<Rec> e = {p0, p0, p1, p2};
    for (int round = 1; round < 10; ++round)
        e.insert(e.end(), {p0, p1, p2});
    e.insert(e.end(), {p0, p0, Trim()});
    ExpectStream(RunPreset(folder, "24"), e);

    // Type 12: P0 (1.6, -1.0), P1 (-1.6, -1.0), P2 (0, 1.77128 -> 35.43 units).
    const Rec q0 = Sew(32, -20, 1, kButton), q1 = Sew(-32, -20, 1, kButton),
              q2 = Sew(0, 35, 1, kButton);
    e = {q0, q0, q1, q2};
    for (int round = 1; round < 10; ++round)
        e.insert(e.end(), {q0, q1, q2});
    e.insert(e.end(), {q0, q0, Trim()});
    ExpectStream(RunPreset(folder, "25"), e);
}

TEST(YvkStitchList, FourHolePassesWithShankWrapOfPreset1)
{
    TempFolder folder;
    std::vector<Rec> e;
    AppendTypeOnePassA(e);
    AppendTypeOnePassB(e);
    // Pass B ends with thread trim, external output and a feed.
    e.insert(e.end(), {Output(), Move(-32, -32, 2)});
    e.push_back(Sew(-32, 0, 3, kWrap));  // two lead-in points on L0 (-1.6, 0)
    e.push_back(Sew(-32, 0, 3, kWrap));
    AppendPresetZigzag(e, -52, 52);      // swing X -2.6 and 2.6
    e.push_back(Sew(32, 0, 3, kWrap));   // two lead-out points on L1 (1.6, 0)
    e.push_back(Sew(32, 0, 3, kWrap));
    e.push_back(Trim());
    const Result result = RunPreset(folder, "1");
    ExpectStream(result, e);
    EXPECT_EQ(CountCode(result, 0x803F), 50);
}

TEST(YvkStitchList, ShankPassesWithWrapOfPreset0)
{
    TempFolder folder;
    // Q0 (0.5, 0), Q1 (0, 2.9), Q2 (-0.5, 0); the list opens with a move
    // point at (0, 0) carrying external output.
    const Rec q0 = Sew(10, 0, 1, kButton), q1 = Sew(0, 58, 1, kButton),
              q2 = Sew(-10, 0, 1, kButton);
    std::vector<Rec> e = {Move(0, 0, 1), Output(), q0, q0};
    Alternate(e, q1, q0, 11);  // pass A ends on Q1
    Alternate(e, q2, q1, 11);  // pass B ends on Q2, no trailing point
    AppendPresetZigzag(e, -30, 30);  // L0 (-0.5, 0), L1 (0.5, 0): swing -1.5, 1.5
    e.push_back(Sew(10, 0, 3, kWrap));
    e.push_back(Sew(10, 0, 3, kWrap));
    e.push_back(Trim());
    ExpectStream(RunPreset(folder, "0"), e);
}

TEST(YvkStitchList, ShankWithoutWidthSewsOnePass)
{
    TempFolder folder;
    // Preset 0 with shank width 0 and no wrap: one pass between (0, -S14)
    // and (S13, S12) = (0.4, 2.9).
    const Result result = RunParameters(folder, {{1, 0}, {11, 0}, {16, 0}, {13, 4}, {14, 3}});
    const Rec q0 = Sew(0, -6, 1, kButton), q1 = Sew(8, 58, 1, kButton);
    std::vector<Rec> e = {Move(0, 0, 1), Output(), q0, q0};
    Alternate(e, q1, q0, 10);
    e.insert(e.end(), {q0, Trim()});
    ExpectStream(result, e);
}

TEST(YvkStitchList, TwoHoleWrapWithPartialStepAndEmptyArea)
{
    TempFolder folder;
    // Preset 6 (type 6, holes (0, -1.6) and (0, 1.6)), wrap start 0.5 mm,
    // areas (1.0, 0.3), (0, 0.5), (0.5, 0.5): Y 0.8, 1.1, 1.4, then the top
    // 1.5 with a shorter step, the empty area adds nothing, then 2.0.
    const Result result = RunParameters(
        folder, {{1, 6}, {18, 5}, {19, 10}, {20, 3}, {21, 0}, {22, 5}, {23, 5}, {24, 5}});
    const Rec p0 = Sew(0, -32, 1, kButton), p1 = Sew(0, 32, 1, kButton);
    std::vector<Rec> e = {p0, p0};
    Alternate(e, p1, p0, 10);
    e.insert(e.end(), {p0, Trim()});
    e.insert(e.end(), {Sew(0, 0, 3, kWrap), Sew(0, 0, 3, kWrap)});  // L0 = L1 = (0, 0)
    const int l = -20, r = 20;
    const std::vector<Rec> up = {Sew(l, 10, 3, kWrap), Sew(r, 10, 3, kWrap),
                                 Sew(l, 16, 3, kWrap), Sew(r, 22, 3, kWrap),
                                 Sew(l, 28, 3, kWrap), Sew(r, 30, 3, kWrap),
                                 Sew(l, 40, 3, kWrap)};
    e.insert(e.end(), up.begin(), up.end());
    for (auto it = up.rbegin(); it != up.rend(); ++it)
        e.push_back(Sew(it->x == l ? r : l, it->y, 3, kWrap));
    e.insert(e.end(), {Sew(0, 0, 3, kWrap), Sew(0, 0, 3, kWrap), Trim()});
    ExpectStream(result, e);
}

TEST(YvkStitchList, WrapWithoutHeightsIsOneSwing)
{
    TempFolder folder;
    const Result result = RunParameters(folder, {{1, 6}, {19, 0}, {21, 0}, {23, 0}});
    std::vector<Rec> tail(result.records.end() - 7, result.records.end());
    EXPECT_EQ(tail, (std::vector<Rec>{Sew(0, 0, 3, kWrap), Sew(0, 0, 3, kWrap),
                                      Sew(-20, 0, 3, kWrap), Sew(20, 0, 3, kWrap),
                                      Sew(0, 0, 3, kWrap), Sew(0, 0, 3, kWrap), Trim()}));
}

TEST(YvkStitchList, LowerLeftHoleCorrectionAppliesToVariantZero)
{
    TempFolder folder;
    // Preset 1 without wrap, correction 0.3 mm: H1 moves to (-1.6, -1.3).
    const Result result = RunParameters(folder, {{1, 1}, {16, 0}, {10, 3}});
    std::vector<Rec> e;
    AppendTypeOnePassA(e);
    const Rec h1 = Sew(-32, -26, 2, kButton), h2 = Kind(kH2, 2);
    e.insert(e.end(), {h1, h1});
    Alternate(e, h2, h1, 10);
    e.insert(e.end(), {h1, Trim()});
    ExpectStream(result, e);
}

TEST(YvkStitchList, SpeedRampRestartsAfterEveryFeed)
{
    TempFolder folder;
    // M3 = 600, M4 = 900: the first stitches after a start or a feed run at
    // 600, 900, then the full speed; move points carry 0. The wrap ramps
    // from its own speed of 2500.
    const Result result = RunParameters(folder, {{1, 1}}, {{3, 600}, {4, 900}});
    std::vector<int> expected = {600, 900, 1800, 1800, 1800, 1800};
    expected.resize(13, 1800);
    expected.push_back(0);  // feed after pass A
    expected.insert(expected.end(), {600, 900, 1800, 1800, 1800, 1800});
    expected.resize(27, 1800);
    expected.push_back(0);  // feed after pass B
    expected.insert(expected.end(), {600, 900, 2500});
    expected.resize(52, 2500);
    EXPECT_EQ(Speeds(result), expected);

    // Lower caps than the button speed everywhere, and a slower wrap speed.
    const Result capped =
        RunParameters(folder, {{1, 15}, {27, 1000}, {28, 700}}, {{3, 200}, {4, 300}, {5, 400}, {6, 500}, {7, 1200}});
    std::vector<int> joined = {200, 300, 400, 500, 1000, 1000};
    joined.resize(26, 1000);
    EXPECT_EQ(Speeds(capped), joined);
}

TEST(YvkStitchList, HoleOrderOfEveryFourHoleConnectionType)
{
    // Presets 16 to 22 are connection types 3 to 9 with the holes of
    // preset 14. Joined types sew both passes as kind 1 without a trim
    // between them; the others trim and feed after pass A and sew pass B as
    // kind 2.
    auto pass = [](std::vector<Rec>& e, int leading, Rec start, Rec other, int stitches) {
        for (int i = 0; i < leading; ++i)
            e.push_back(start);
        Alternate(e, other, start, stitches);
    };
    struct Case {
        const char* preset;
        std::vector<Rec> expected;
    };
    std::vector<Case> cases;
    std::vector<Rec> e;

    pass(e, 2, kH0, kH3, 10);  // type 3: A even 0-3, B odd 2-1
    pass(e, 1, kH2, kH1, 11);
    e.insert(e.end(), {kH1, Trim()});
    cases.push_back({"16", e});

    e.clear();  // type 4: A 0-2, B 1-3, separate
    pass(e, 2, kH0, kH2, 10);
    e.insert(e.end(), {kH0, Trim(), Move(32, -32, 1)});
    pass(e, 2, Kind(kH1, 2), Kind(kH3, 2), 10);
    e.insert(e.end(), {Kind(kH1, 2), Trim()});
    cases.push_back({"17", e});

    e.clear();  // type 5: A odd 0-2, B odd 3-1, joined
    pass(e, 2, kH0, kH2, 11);
    pass(e, 1, kH3, kH1, 11);
    e.insert(e.end(), {kH1, Trim()});
    cases.push_back({"18", e});

    e.clear();  // type 7: A 0-1, B 3-2, separate
    pass(e, 2, kH0, kH1, 10);
    e.insert(e.end(), {kH0, Trim(), Move(32, -32, 1)});
    pass(e, 2, Kind(kH3, 2), Kind(kH2, 2), 10);
    e.insert(e.end(), {Kind(kH3, 2), Trim()});
    cases.push_back({"20", e});

    e.clear();  // type 8: A 0-1, B even 3-2, joined
    pass(e, 2, kH0, kH1, 10);
    pass(e, 1, kH3, kH2, 10);
    e.insert(e.end(), {kH3, Trim()});
    cases.push_back({"21", e});

    e.clear();  // type 9: A 0-1, B odd 2-3, joined
    pass(e, 2, kH0, kH1, 10);
    pass(e, 1, kH2, kH3, 11);
    e.insert(e.end(), {kH3, Trim()});
    cases.push_back({"22", e});

    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("preset ") + c.preset);
        TempFolder folder;
        ExpectStream(RunPreset(folder, c.preset), c.expected);
    }
}
