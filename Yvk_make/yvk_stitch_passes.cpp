// Pass and wrap descriptors of the connection types.
#include "yvk_stitch_parts.h"

#include <cmath>
#include <initializer_list>

namespace {

// Replaces any earlier codes; an empty list sets the count to 0. The array takes at most four
// codes and this is not checked here.
void SetCodes(int& count, std::uint8_t codes[4], std::initializer_list<std::uint8_t> list)
{
    count = 0;
    for (std::uint8_t code : list)
        codes[count++] = code;
}

// Start index 0 puts the leading points on p0 and makes p1 the target of the first stitch.
void SetTwoPoints(PassDescriptor& pass, YvkPoint p0, YvkPoint p1)
{
    pass.P[0] = p0;
    pass.P[1] = p1;
    pass.holeCount = 2;
    pass.startIndex = 0;
}

// A pass whose counts are negative or do not fit the 16-bit descriptor
// fields would run past the list reserved for it.
int CheckCounts(const PassDescriptor& pass)
{
    if (pass.stitchCount < 0 || pass.pointCount < 0 || pass.pointCount > kMaxListCount)
        return kYvkRefusedParameters;
    return 1;
}

} // namespace

// Builds two passes that are either joined or separate. For I(5) = 5, type 1 makes both counts
// even, 6 stitches and 9 entries each, with a trim between them. Type 2 keeps 5 stitches and 7
// entries each and runs on without a trim.
int BuildFourHolePasses(const YvkParameters& s, bool wrapOn, PassDescriptor& a, PassDescriptor& b)
{
    const ConnectionRow& row = ConnectionTable(s.I(4), false);
    const bool joined = row.joined != 0;
    YvkPoint hole[4];
    ComputeFourHoles(s, hole);

    SetTwoPoints(a, hole[row.A0], hole[row.A1]);
    a.stitchCount = AdjustStitchParity(s.I(5), row.oddA == 1);
    a.leadingCount = 2;
    a.trailingFlag = joined ? 0 : 2;
    // An even count ends on P[0] and an odd one on P[1], so the parity flag is also the index of
    // the end point.
    a.endIndex = row.oddA;
    a.pointCount = a.stitchCount + (joined ? 2 : 3);
    if (joined)
        SetCodes(a.endCodeCount, a.endCodes, {});
    else
        SetCodes(a.endCodeCount, a.endCodes, {kCodeThreadTrim, kCodeFeed});
    a.kind = kKindButtonPass;

    SetTwoPoints(b, hole[row.B0], hole[row.B1]);
    b.stitchCount = AdjustStitchParity(s.I(5), row.oddB == 1);
    // A joined second pass needs one leading point only, since the thread has not been cut.
    b.leadingCount = joined ? 1 : 2;
    b.trailingFlag = 2;
    b.endIndex = row.oddB;
    b.pointCount = b.stitchCount + (joined ? 2 : 3);
    if (wrapOn)
        SetCodes(b.endCodeCount, b.endCodes, {kCodeThreadTrim, kCodeExternalOutput, kCodeFeed});
    else
        SetCodes(b.endCodeCount, b.endCodes, {kCodeThreadTrim});
    b.kind = joined ? kKindButtonPass : kKindSecondPass;

    const int result = CheckCounts(a);
    return result == 1 ? CheckCounts(b) : result;
}

int BuildTwoHolePass(const YvkParameters& s, PassDescriptor& a)
{
    YvkPoint point[2];
    ComputeTwoHoles(s, point);
    SetTwoPoints(a, point[0], point[1]);
    // The even count brings the needle back to the start, which is why the end index is 0. I(5) =
    // 7 becomes 8 stitches and 11 entries.
    a.stitchCount = AdjustStitchParity(s.I(5), false);
    a.leadingCount = 2;
    a.trailingFlag = 2;
    a.endIndex = 0;
    a.pointCount = a.stitchCount + 3;
    SetCodes(a.endCodeCount, a.endCodes, {kCodeThreadTrim});
    a.kind = kKindButtonPass;
    return CheckCounts(a);
}

int BuildThreeHolePass(const YvkParameters& s, PassDescriptor& a)
{
    ComputeThreeHoles(s, a.P);
    a.holeCount = 3;
    a.startIndex = 0;
    a.stitchCount = s.I(5);
    a.leadingCount = 2;
    a.trailingFlag = 2;
    a.endIndex = 0;
    // Two leading points, three entries per round and one trailing point. 10921 rounds need 32766
    // entries and pass the check; 10922 need 32769 and are refused.
    a.pointCount = 3 * a.stitchCount + 3;
    SetCodes(a.endCodeCount, a.endCodes, {kCodeThreadTrim});
    a.kind = kKindButtonPass;
    return CheckCounts(a);
}

// A shank width of 0 gives a single pass between two points, and b stays absent. Otherwise a runs
// from q[0] to q[1] and b from there to q[2]. The start code goes on a separate move point that
// pointCount does not include.
int BuildShankPasses(const YvkParameters& s, bool wrapOn, PassDescriptor& a, PassDescriptor& b)
{
    YvkPoint q[3];
    const bool single = ComputeShankPoints(s, q) == 2;
    const ConnectionRow& row = ConnectionTable(0, single);

    SetTwoPoints(a, q[0], q[1]);
    a.stitchCount = AdjustStitchParity(s.I(5), row.oddA == 1);
    SetCodes(a.startCodeCount, a.startCodes, {kCodeExternalOutput});
    a.leadingCount = 2;
    a.kind = kKindButtonPass;
    if (single) {
        // When a wrap follows, the thread must stay uncut, so the trailing point and the trim are
        // left to the end of the wrap.
        a.trailingFlag = wrapOn ? 0 : 2;
        a.endIndex = 0;
        a.pointCount = a.stitchCount + (wrapOn ? 2 : 3);
        if (wrapOn)
            SetCodes(a.endCodeCount, a.endCodes, {});
        else
            SetCodes(a.endCodeCount, a.endCodes, {kCodeThreadTrim});
        return CheckCounts(a);
    }
    a.trailingFlag = 0;
    a.pointCount = a.stitchCount + 2;
    SetCodes(a.endCodeCount, a.endCodes, {});

    SetTwoPoints(b, q[1], q[2]);
    b.stitchCount = AdjustStitchParity(s.I(5), row.oddB == 1);
    // Pass a has an odd count and ends on q[1], the start of b, so no leading points are needed.
    // Pass b ends on q[2], which is also the wrap's L0 for this type.
    b.leadingCount = 0;
    b.trailingFlag = wrapOn ? 0 : 2;
    b.endIndex = 1;
    b.pointCount = b.stitchCount + (wrapOn ? 0 : 1);
    if (wrapOn)
        SetCodes(b.endCodeCount, b.endCodes, {});
    else
        SetCodes(b.endCodeCount, b.endCodes, {kCodeThreadTrim});
    b.kind = kKindButtonPass;

    const int result = CheckCounts(a);
    return result == 1 ? CheckCounts(b) : result;
}

int CountWrapPoints(const WrapDescriptor& wrap)
{
    // Counted in double so that an extreme height-to-pitch ratio can be tested against the limit
    // before the conversion to int.
    double points = 0.0;
    double heightSum = 0.0;
    for (int area = 0; area < 3; ++area) {
        const double height = wrap.height[area];
        if (!IsNonZero(height))
            continue;
        // A climb that goes down, or never moves up, never reaches its top.
        if (height < 0.0 || !(wrap.pitch[area] > 0.0) || !IsNonZero(wrap.pitch[area]))
            return -1;
        // One entry per pitch step, the last one at the top, doubled for the way down. Height 1
        // with pitch 0.4 gives 2 * 3 = 6.
        points += 2.0 * std::ceil(height / wrap.pitch[area]);
        if (!(points <= kMaxListCount))  // also a height that is not a number
            return -1;
        heightSum += height;
    }
    // The 4 are the two entries at the start height, climbed and mirrored; without any height
    // there is one entry each way.
    return static_cast<int>(points) + (IsNonZero(heightSum) ? 4 : 2);
}

int BuildWrapDescriptor(const YvkParameters& s, bool wrapOn, WrapDescriptor& wrap)
{
    wrap = WrapDescriptor{};
    if (!wrapOn)
        return 1;
    // A wrap requested for a type without base points refuses the whole list instead of leaving
    // out the wrap.
    if (!ComputeWrapBase(s, wrap.L0, wrap.L1))
        return kYvkRefusedParameters;
    wrap.on = true;
    wrap.startHeight = s.R(18);
    // The swing reaches R(17) beyond the base point on each side.
    wrap.swingX[0] = wrap.L0.X - s.R(17);
    wrap.swingX[1] = wrap.L1.X + s.R(17);
    for (int area = 0; area < 3; ++area) {
        // Heights and pitches alternate in the parameters: R(19), R(21), R(23) are heights and
        // R(20), R(22), R(24) the pitches.
        wrap.height[area] = s.R(19 + 2 * area);
        wrap.pitch[area] = s.R(20 + 2 * area);
    }
    const bool shank = s.I(4) == 0;
    // A shank pass leads straight into the wrap, so it gets no lead-in points.
    wrap.leadInCount = shank ? 0 : 2;
    wrap.leadOutCount = 2;
    wrap.endCode = kCodeThreadTrim;
    wrap.kind = kKindShankWrap;
    const int zigzag = CountWrapPoints(wrap);
    if (zigzag < 0)
        return kYvkRefusedParameters;
    wrap.pointCount = zigzag + (shank ? 2 : 4);
    // Checked again because the lead points can lift a zigzag count that was just within the limit
    // above it.
    return wrap.pointCount <= kMaxListCount ? 1 : kYvkRefusedParameters;
}

int BuildDescriptors(const YvkParameters& s, PassDescriptor& a, PassDescriptor& b,
                     WrapDescriptor& wrap)
{
    // Both passes are reset first because some builders leave b alone, and a hole count of 0 is
    // what makes EmitPass skip it.
    a = PassDescriptor{};
    b = PassDescriptor{};
    const bool wrapOn = s.I(3) == 0 && s.I(16) != 0;
    // The unsigned cast turns negative types into large ones, -1 into 65535, so the single upper
    // bound below rejects both.
    const auto type = static_cast<std::uint16_t>(s.I(4));
    // A type without passes would give a list of nothing but a wrap.
    if (type > 12)
        return kYvkRefusedParameters;
    int result = 1;
    if (type == 0)
        result = BuildShankPasses(s, wrapOn, a, b);
    else if (type == 6 || type == 10)
        result = BuildTwoHolePass(s, a);
    else if (type == 11 || type == 12)
        result = BuildThreeHolePass(s, a);
    else
        result = BuildFourHolePasses(s, wrapOn, a, b);
    if (result != 1)
        return result;
    return BuildWrapDescriptor(s, wrapOn, wrap);
}
