// Emitters that turn the descriptors into list entries, and the list builder.
#include "yvk_stitch_parts.h"

#include <new>

namespace {

StitchPoint MakePoint(YvkPoint at, std::uint8_t kind)
{
    StitchPoint point;
    point.X = at.X;
    point.Y = at.Y;
    point.kind = kind;
    return point;
}

// Every write goes through here: an entry beyond the reserved list is
// dropped and the overflow noted, so the list is never written past its end.
int AddPoint(StitchListWriter& list, int index, const StitchPoint& point)
{
    // The negative test comes before the cast, which would turn -1 into a huge unsigned index.
    if (index >= 0 && static_cast<std::size_t>(index) < list.points.size())
        list.points[static_cast<std::size_t>(index)] = point;
    else
        list.overflowed = true;
    // The index advances even for a dropped entry, so callers can go on without testing for
    // failure; BuildStitchList looks at the overflow flag once at the end.
    return index + 1;
}

// The pointer stays valid because the vector is sized before emission starts and is not resized
// until all emitters have returned.
StitchPoint* EntryAt(StitchListWriter& list, int index)
{
    if (index < 0 || static_cast<std::size_t>(index) >= list.points.size())
        return nullptr;
    return &list.points[static_cast<std::size_t>(index)];
}

// Copies without a bound of its own, so count must lie in 0 to 4. A count of 0 leaves the point
// without codes.
void SetPointCodes(StitchPoint& point, int count, const std::uint8_t codes[4])
{
    point.codeCount = static_cast<std::int8_t>(count);
    for (int i = 0; i < count; ++i)
        point.codes[i] = codes[i];
}

// The side is stored along with the swing position because the way back down reads it to choose
// the opposite side.
StitchPoint WrapPoint(const WrapDescriptor& wrap, int side, double y)
{
    StitchPoint point = MakePoint({wrap.swingX[side], y}, wrap.kind);
    point.side = static_cast<std::uint8_t>(side);
    return point;
}

} // namespace

int EmitTwoHoleStitches(const PassDescriptor& pass, StitchListWriter& list, int index)
{
    // The needle already stands on the start point, so the first stitch goes to the other one.
    // With start 0 and three stitches the entries are P[1], P[0], P[1]; an odd count ends opposite
    // the start.
    int current = pass.startIndex == 0 ? 1 : 0;
    for (int i = 0; i < pass.stitchCount; ++i) {
        index = AddPoint(list, index, MakePoint(pass.P[current], pass.kind));
        current = 1 - current;
    }
    return index;
}

// Emits three entries per round and closes on P[0]. Two rounds give P1, P2, P0, P1, P2, P0. The
// first round is split around the loop because P[0] was already sewn by the leading points.
int EmitThreeHoleStitches(const PassDescriptor& pass, StitchListWriter& list, int index)
{
    if (pass.stitchCount <= 0)
        return AddPoint(list, index, MakePoint(pass.P[1], pass.kind));
    index = AddPoint(list, index, MakePoint(pass.P[1], pass.kind));
    index = AddPoint(list, index, MakePoint(pass.P[2], pass.kind));
    for (int round = 1; round < pass.stitchCount; ++round)
        for (int corner = 0; corner < 3; ++corner)
            index = AddPoint(list, index, MakePoint(pass.P[corner], pass.kind));
    return AddPoint(list, index, MakePoint(pass.P[0], pass.kind));
}

int EmitPass(const PassDescriptor& pass, StitchListWriter& list, int index)
{
    if (pass.holeCount != 2 && pass.holeCount != 3)
        return index;
    const int first = index;
    if (pass.startCodeCount > 0) {
        // The move point repeats the position of the last entry, so it carries its codes without a
        // displacement. At index 0 there is no earlier entry and the origin is used.
        const StitchPoint* previous = EntryAt(list, index - 1);
        StitchPoint move = MakePoint(previous ? YvkPoint{previous->X, previous->Y} : YvkPoint{},
                                     pass.kind);
        move.move = 1;
        SetPointCodes(move, pass.startCodeCount, pass.startCodes);
        index = AddPoint(list, index, move);
    }
    for (int i = 0; i < pass.leadingCount; ++i)
        index = AddPoint(list, index, MakePoint(pass.P[pass.startIndex], pass.kind));
    index = pass.holeCount == 2 ? EmitTwoHoleStitches(pass, list, index)
                                : EmitThreeHoleStitches(pass, list, index);
    // With a trailing point the end codes ride on that extra entry; otherwise they are put on the
    // last stitch already written.
    if (pass.trailingFlag == 2) {
        StitchPoint trailing = MakePoint(pass.P[pass.endIndex], pass.kind);
        SetPointCodes(trailing, pass.endCodeCount, pass.endCodes);
        return AddPoint(list, index, trailing);
    }
    // A pass that added nothing must not overwrite the codes of the entry before it.
    if (index > first) {
        if (StitchPoint* last = EntryAt(list, index - 1))
            SetPointCodes(*last, pass.endCodeCount, pass.endCodes);
    }
    return index;
}

// Climbs through the three areas in zigzag, then mirrors the climb downwards. With start height 0,
// one area of height 1 and pitch 0.4, the climb visits heights 0, 0, 0.4, 0.8 and 1, and the
// descent repeats these five, ten entries in all, as CountWrapPoints predicts.
int EmitWrapStitches(const WrapDescriptor& wrap, StitchListWriter& list, int index)
{
    const int start = index;
    const double y0 = wrap.startHeight;
    index = AddPoint(list, index, WrapPoint(wrap, 0, y0));
    if (IsNonZero(wrap.height[0] + wrap.height[1] + wrap.height[2])) {
        index = AddPoint(list, index, WrapPoint(wrap, 1, y0));
        int g = 0;
        double y = y0;
        double base = y0;
        for (int area = 0; area < 3; ++area) {
            const double top = base + wrap.height[area];
            if (IsNonZero(wrap.height[area])) {
                y += wrap.pitch[area];
                // The tolerant comparison ends the climb when y has practically reached the top,
                // so the top is written once, by the line after the loop. The overflow test stops
                // a climb that has outgrown the list.
                while (CompareTolerant(y, top) == -1 && !list.overflowed) {
                    index = AddPoint(list, index, WrapPoint(wrap, g, y));
                    g = 1 - g;
                    y += wrap.pitch[area];
                }
                index = AddPoint(list, index, WrapPoint(wrap, g, top));
                g = 1 - g;
                // Restarting from the exact top keeps rounding errors of the added pitches out of
                // the next area.
                y = top;
            }
            base = top;
        }
    }
    // Way back down through the same heights on the opposite sides.
    for (int i = index - 1; i >= start; --i) {
        const StitchPoint* up = EntryAt(list, i);
        if (up == nullptr)
            continue;
        const double y = up->Y;
        const int side = 1 - up->side;
        index = AddPoint(list, index, WrapPoint(wrap, side, y));
    }
    return index;
}

int EmitWrap(const WrapDescriptor& wrap, StitchListWriter& list, int index)
{
    if (!wrap.on)
        return index;
    for (int i = 0; i < wrap.leadInCount; ++i)
        index = AddPoint(list, index, MakePoint(wrap.L0, wrap.kind));
    index = EmitWrapStitches(wrap, list, index);
    for (int i = 0; i < wrap.leadOutCount; ++i) {
        StitchPoint point = MakePoint(wrap.L1, wrap.kind);
        // Only the final lead-out point carries the end code, so the wrap is complete before the
        // code takes effect.
        if (i == wrap.leadOutCount - 1) {
            point.codeCount = 1;
            point.codes[0] = wrap.endCode;
        }
        index = AddPoint(list, index, point);
    }
    return index;
}

int BuildStitchList(const YvkParameters& parameters, const YvkMachineValues& /*machine*/,
                    std::vector<StitchPoint>& list)
{
    list.clear();
    PassDescriptor a, b;
    WrapDescriptor wrap;
    if (BuildDescriptors(parameters, a, b, wrap) != 1)
        return kYvkRefusedParameters;
    // The 10 spare entries are needed: pointCount leaves out the move point that carries start
    // codes, and a three-hole pass of 0 rounds emits 4 entries while its pointCount is 3.
    const std::size_t reserved = static_cast<std::size_t>(a.pointCount) +
                                 static_cast<std::size_t>(b.pointCount) +
                                 static_cast<std::size_t>(wrap.pointCount) + 10;
    try {
        list.assign(reserved, StitchPoint{});
    } catch (const std::bad_alloc&) {
        list.clear();
        return -1;
    }
    StitchListWriter writer{list};
    // The order matters: each part continues at the index the previous one returned, and a move
    // point copies the entry before it. An absent pass returns the index unchanged.
    int index = EmitPass(a, writer, 0);
    index = EmitPass(b, writer, index);
    index = EmitWrap(wrap, writer, index);
    if (writer.overflowed) {
        list.clear();
        return kYvkRefusedParameters;
    }
    // Cuts off the reserved entries that were not used, so the list size equals the returned
    // count.
    list.resize(static_cast<std::size_t>(index));
    return index;
}
