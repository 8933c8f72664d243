// Hole layout, knife positions, sewing start, underlay lines, knife runs and
// the sewing end tacks shared by every shape.
#include "kfn_shared_runs.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "kfn2_geometry.h"
#include "kfn_builders.h"
#include "kfn_records.h"

using sq5::PutKnife;
using sq5::PutMove;
using sq5::PutSew;

namespace {

int16_t I16(int v) { return static_cast<int16_t>(v); }

bool RadialSecond(int shape) { return sq5::SecondEndOf(shape) == sq5::SecondEnd::Radial; }

// Callers test KnivesRemain first, because the index is not checked here.
int NextKnife(const KfnContext& ctx) { return ctx.MesPY[ctx.MesPY_Cnt]; }

// Advancing the shared counter with the cut keeps later knife tests from dropping the same
// position again.
void DropKnife(KfnContext& ctx) {
    PutKnife(ctx);
    ++ctx.MesPY_Cnt;
}

// Generic shapes use their band width in place of pattern parameter 5.
int BandWidth(const KfnContext& ctx) {
    return sq5::IsGenericShape(ctx.Shape()) ? ctx.GenericBandWidth : ctx.P(5);
}

}  // namespace

// The heights stack up from Y = 0, each built on the one before, so a change to one moves those
// above it. With P8 120, P23 5, P2 1000, P22 5 and P9 120, a hole with a square first end and the
// default second end gets 120, 125, 1125, 1130 and 1250.
HoleLayout ComputeHoleLayout(const KfnContext& ctx) {
    HoleLayout h;
    const int shape = ctx.Shape();
    const int g = ctx.MeanSlotWidth;
    switch (sq5::SecondEndOf(shape)) {
        case sq5::SecondEnd::Radial: h.Y2 = I16(ctx.P(18) - g); break;
        case sq5::SecondEnd::Round:
        case sq5::SecondEnd::HalfMoon: h.Y2 = ctx.P(18); break;
        default: h.Y2 = ctx.P(8); break;
    }
    h.MesYUnder = I16(h.Y2 + ctx.P(23));
    h.MesYTop = I16(h.MesYUnder + ctx.P(2));
    h.Y1 = I16(h.MesYTop + ctx.P(22));
    switch (sq5::FirstEndOf(shape)) {
        case sq5::FirstEnd::Square: h.YTop = I16(h.Y1 + ctx.P(9)); break;
        case sq5::FirstEnd::Eyelet: h.YTop = I16(h.Y1 + ctx.P(4) + ctx.P(5)); break;
        case sq5::FirstEnd::Radial: h.YTop = I16(h.Y1 + ctx.P(18) - g); break;
        default: h.YTop = I16(h.Y1 + ctx.P(18)); break;
    }
    return h;
}

void BuildKnifePositions(KfnContext& ctx, int mode) {
    // Both lengths are rounded down to tens and written back, so code that runs later sees the
    // rounded values: 1234 becomes 1230.
    ctx.Pref(2) = I16(ctx.P(2) / 10 * 10);
    ctx.MemoryData[17] = I16(ctx.MemoryData[17] / 10 * 10);
    const int K = ctx.MemoryData[17];
    const int g = ctx.MeanSlotWidth;
    int under = 0;
    // Modes 1 to 3 give the same lower knife end as MesYUnder in ComputeHoleLayout for the
    // matching second end, so the two must change together.
    switch (mode) {
        case 1: under = ctx.P(8) + ctx.P(23); break;
        case 2: under = ctx.P(18) + ctx.P(23) - g; break;
        case 3: under = ctx.P(18) + ctx.P(23); break;
        default: under = -ctx.P(23); break;
    }
    under = I16(under);
    const int top = I16(under + ctx.P(2));
    for (auto& m : ctx.MesPY) m = 0;
    if (K <= 200) {  // the cuts could not overlap: the list would never end
        ctx.Status() = kStatusBadParameter;
        return;
    }
    int c = 0;
    ctx.MesPY[c++] = I16(top - K);
    // If one cut reaches exactly from top to bottom, the list keeps its single entry.
    if (ctx.MesPY[0] != under) {
        // Steps of K - 200 make neighbouring cuts overlap by 200. The walk stops above the lower
        // end, which gets its own entry afterwards.
        for (int v = ctx.MesPY[0] - (K - 200); v > under; v -= (K - 200)) {
            // One place is held back for that last entry, so the list cannot overflow. On this
            // return MesPY_End is not updated.
            if (c >= kKnifeListSize - 1) {
                ctx.Status() = kStatusBadParameter;
                return;
            }
            ctx.MesPY[c++] = I16(v);
        }
        ctx.MesPY[c++] = I16(under);
    }
    if (c > 2) {
        // The last gap is usually shorter than the others, so the inner cuts are moved up to even
        // out the spacing. With K 400, lower end 0 and top 900 the list is 500, 300, 100, 0; the
        // step is 33 and the list becomes 500, 333, 166, 0.
        const int step = (under + K - 200 - ctx.MesPY[c - 2]) / (c - 1);
        for (int i = 1; i <= c - 2; ++i) ctx.MesPY[i] = I16(ctx.MesPY[i] + i * step);
    }
    // The shift comes last because the spacing above is worked out on the unshifted positions. In
    // that example 500 becomes 280.
    for (int i = 0; i < c; ++i) ctx.MesPY[i] = I16(ctx.MesPY[i] - 220);
    // This is the index of the last entry, not the number of entries, so loops over the list
    // compare with <=.
    ctx.MesPY_End = I16(c - 1);
}

void BuildSewingStart(KfnContext& ctx, int mode, bool firstIsMove) {
    const int w = (mode == 2) ? ctx.GenericBandWidth : ctx.P(5);
    const int Y0 = ctx.P(55);
    const int X0 = ctx.P(56) - ctx.P(4) - w / 2 + ctx.P(54) / 2;
    if (firstIsMove) PutMove(ctx, Y0, X0, 1);
    else PutSew(ctx, Y0, X0, 1);
    int y = Y0;
    for (int i = 1; i <= ctx.P(52); ++i) {
        // The first stitch climbs half a pitch and the later ones a whole pitch: P53 20 gives 10,
        // 30 and 50 above Y0.
        y = Y0 + (ctx.P(53) * (2 * i - 1)) / 2;
        PutSew(ctx, y, (i % 2 != 0) ? X0 - ctx.P(54) : X0, 1);
    }
    // The height reached is kept for BuildUnderlayStartWrap, which measures its end from it, and
    // for the knife run of the first lap. With P52 at 0 it is simply Y0.
    ctx.TomeEndY = I16(y);
}

void BuildUnderlayStartWrap(KfnContext& ctx) {
    const int w = BandWidth(ctx);
    const int c = ctx.P(56) - ctx.P(4) - w / 2;
    auto side = [&](int i) { return (i % 2 != 0) ? c + ctx.P(31) / 2 : c - ctx.P(31) / 2; };
    const int top = sq5::IsGenericShape(ctx.Shape()) ? ctx.P(2) - ctx.P(23) - ctx.P(22)
                                                      : ComputeHoleLayout(ctx).YTop;
    // The wrap runs P29 beyond the start tack but is cut off at the top of the hole.
    const int end = std::min<int>(I16(top), I16(ctx.TomeEndY + ctx.P(29)));
    const int16_t y0 = ctx.Zahyou_Y, x0 = ctx.Zahyou_X;
    int y = ctx.Zahyou_Y;
    int i = 1;
    while (y + ctx.P(30) < end) {
        y += ctx.P(30);
        PutSew(ctx, y, side(i), 10);
        ++i;
    }
    // The closing stitch is dropped when it would fall on the point where the wrap began. The end
    // height is recorded either way, as the underlay runs continue from it.
    if (!(I16(end) == y0 && I16(side(i)) == x0)) PutSew(ctx, end, side(i), 10);
    ctx.GjMaEndY = I16(end);
}

void BuildJoiningUnderlay(KfnContext& ctx) {
    const HoleLayout h = ComputeHoleLayout(ctx);
    const int a = ctx.P(39) / 2, d = -ctx.P(39) / 2;
    auto side = [&](int k) { return (k % 2 != 0) ? a : d; };
    const int b = h.Y2, c = h.Y1, pitch = ctx.P(40);
    int y = 0;
    int k = 0;
    // If the start wrap already reaches Y1 the climb is skipped, and y is set one pitch below so
    // that the way back has its first point.
    if (ctx.GjMaEndY < c) {
        y = std::max<int>(ctx.GjMaEndY, b);
        // No stitch is needed when the needle already stands on this side at or above Y2.
        if (!(ctx.GjMaEndY >= b && ctx.Zahyou_X == d)) PutSew(ctx, y, d, 11);
        k = 1;
        while (y + pitch < c) {
            y += pitch;
            PutSew(ctx, y, side(k), 11);
            ++k;
        }
    } else {
        y = c - pitch;
        k = 0;
    }
    // The counter goes on through the turn over the top, so the two stitches at Y1 fall on
    // opposite sides. On the way back y gets the side opposite to the one it had on the climb, and
    // the threads cross.
    PutSew(ctx, c, side(k), 11);
    PutSew(ctx, h.YTop, 0, 11);
    PutSew(ctx, c, side(k + 1), 11);
    PutSew(ctx, y, side(k + 2), 11);
    k += 3;
    // The strict test leaves Y2 to its own stitch below, after which the run returns to the
    // origin.
    while (y - pitch > b) {
        y -= pitch;
        PutSew(ctx, y, side(k), 11);
        ++k;
    }
    PutSew(ctx, b, side(k), 11);
    PutSew(ctx, 0, 0, 11);
}

namespace {

struct UnderlayRange {
    int start;
    int end;
};

UnderlayRange UnderlayYRange(const KfnContext& ctx) {
    const int shape = ctx.Shape();
    if (sq5::IsGenericShape(shape)) return {0, I16(ctx.P(2) - ctx.P(23) - ctx.P(22))};
    const HoleLayout h = ComputeHoleLayout(ctx);
    int end = h.Y1;
    // These reductions can add up: a hole that is radial at both ends loses the mean slot width
    // twice.
    if (sq5::FirstEndOf(shape) == sq5::FirstEnd::Eyelet) end -= ctx.P(17);
    if (sq5::FirstEndOf(shape) == sq5::FirstEnd::Radial) end -= ctx.MeanSlotWidth;
    if (RadialSecond(shape)) end -= ctx.MeanSlotWidth;
    return {h.Y2, I16(end)};
}

int UnderlayLeftX(const KfnContext& ctx, int n) {
    const bool generic = sq5::IsGenericShape(ctx.Shape());
    const int w = BandWidth(ctx);
    // The P27 lines lie P33 apart, spread evenly about the middle of the band and then moved
    // outwards by P34. With 3 lines and P33 10 they sit at -10, 0 and 10 from that centre.
    int x = ctx.P(33) * (n - 1) - ctx.P(4) - w / 2 - ctx.P(34) - ctx.P(33) * (ctx.P(27) - 1) / 2;
    // The inner limit keeps a line at least a tenth of P5 away from the inner edge of the left
    // band.
    const int limit = -ctx.P(4) - ctx.P(5) / 10;
    if (!generic && x > limit) x = limit;
    return x;
}

// Lap offset along the hole: P32 x (n - 1), folded into one underlay pitch.
int UnderlayLapOffset(const KfnContext& ctx, int n) {
    int h = ctx.P(32) * (n - 1);
    // The offset is folded once it is larger than a pitch; P32 15, P28 40 and n 4 give 45, folded
    // to 5. P28 must not be zero here, and the runs need it positive because their loops advance
    // by it.
    if (h > ctx.P(28)) h %= ctx.P(28);
    return h;
}

}  // namespace

void BuildUnderlayLeftRun(KfnContext& ctx, int16_t GjCnt) {
    const int n = GjCnt;
    const int x = UnderlayLeftX(ctx, n);
    const UnderlayRange r = UnderlayYRange(ctx);
    const int pitch = ctx.P(28);
    const bool generic = sq5::IsGenericShape(ctx.Shape());
    int y = r.start;
    if (n > 1) {
        PutSew(ctx, r.start, x, 14);
        // Later lines start their pitches at another height, so the stitches of neighbouring lines
        // are staggered.
        y = r.start + UnderlayLapOffset(ctx, n);
        if (y != r.start) PutSew(ctx, y, x, 14);
    } else if (ctx.P(38) == 1 && !generic) {
        PutSew(ctx, r.start, x, 14);
    } else if (ctx.GjMaEndY >= r.end) {
        // The start wrap already covers the whole range, so one stitch at its end completes the
        // line.
        PutSew(ctx, r.end, x, 14);
        return;
    } else if (ctx.GjMaEndY < r.start) {
        PutSew(ctx, r.start, x, 14);
    } else {
        y = ctx.GjMaEndY;
        if (x != ctx.Zahyou_X) PutSew(ctx, y, x, 14);
        // The run goes on from where the wrap ended but returns to the pitch grid counted from the
        // start. With start 100, pitch 40 and a wrap ending at 150 the next point is 180.
        const int next = r.start + ((y - r.start) / pitch + 1) * pitch;
        if (next < r.end) {
            y = next;
            PutSew(ctx, y, x, 14);
        }
    }
    while (y + pitch < r.end) {
        y += pitch;
        PutSew(ctx, y, x, 14);
    }
    PutSew(ctx, r.end, x, 14);
}

void BuildUnderlayRightRun(KfnContext& ctx, int16_t GjCnt) {
    const int n = GjCnt;
    const bool generic = sq5::IsGenericShape(ctx.Shape());
    int x = 0;
    if (generic) {
        x = UnderlayLeftX(ctx, n);
    } else {
        const int w = ctx.M_PD.w;
        x = ctx.P(3) + w / 2 + ctx.P(35) + ctx.P(33) * (ctx.P(27) - 1) / 2 - ctx.P(33) * (n - 1);
        if (x < ctx.P(3) + w / 10) x = ctx.P(3) + w / 10;
    }
    const UnderlayRange r = UnderlayYRange(ctx);
    const int pitch = ctx.P(28);
    int y = r.end;
    PutSew(ctx, y, x, 14);
    if (n > 1) {
        // The offset is counted from the upper end, because this run goes downwards.
        y = r.end - UnderlayLapOffset(ctx, n);
        if (y != r.end) PutSew(ctx, y, x, 14);
    }
    while (y - pitch > r.start) {
        y -= pitch;
        PutSew(ctx, y, x, 14);
    }
    y = r.start;
    PutSew(ctx, y, x, 14);
    // With an even number of lines the last one ends at the bottom, so it climbs once more to P59.
    if (generic && ctx.P(27) % 2 == 0 && n == ctx.P(27)) {
        while (y + pitch < ctx.P(59)) {
            y += pitch;
            PutSew(ctx, y, x, 14);
        }
        PutSew(ctx, ctx.P(59), x, 14);
    }
}

void BuildKnifeFirst(KfnContext& ctx) {
    // The loop uses up the shared knife counter, so a later knife builder that reads it finds
    // nothing left to cut.
    for (; ctx.MesPY_Cnt <= ctx.MesPY_End; ++ctx.MesPY_Cnt) {
        PutMove(ctx, ctx.MesPY[ctx.MesPY_Cnt], 0, 15);
        PutKnife(ctx);
    }
    PutMove(ctx, 0, 0, 15);
}

namespace {

struct Target {
    float Y;
    float X;
};

// Where the first-lap knife run climbs back to, by the second end.
Target FirstLapKnifeTarget(const KfnContext& ctx) {
    const int shape = ctx.Shape();
    const double p7 = ctx.M_PD.p7;
    const int s = ctx.TomeEndY;
    const int P3 = ctx.P(3), P4 = ctx.P(4), P5 = ctx.P(5);
    switch (sq5::SecondEndOf(shape)) {
        case sq5::SecondEnd::Radial: {
            const int C = ctx.h_kasaRl + ctx.h_kasaRr;
            // The target X follows the trimmed right band: the outer edge by default, the inner
            // edge but not below 0 when untrimmed with P25 = 1, the outer edge less Rr when partly
            // trimmed, and the middle when the trims use up the band.
            float x = static_cast<float>(P3 + P5);
            if (C == 0 && ctx.P(25) == 1) x = static_cast<float>(std::max(P3, 0));
            else if (C != 0 && C < P5) x = static_cast<float>(P3 + P5 - ctx.h_kasaRr);
            else if (C != 0) x = static_cast<float>(P3 + P5 / 2);
            return {static_cast<float>(ctx.P(18)), x};
        }
        case sq5::SecondEnd::HalfMoon:
            return {static_cast<float>(ctx.P(18)), static_cast<float>(-(P5 / 2) - P4)};
        case sq5::SecondEnd::Round:  // the middle of the right band at the end's base
            return {static_cast<float>(ctx.P(18)), static_cast<float>(P3 + P5 / 2)};
        case sq5::SecondEnd::FlowingBarTack: {
            // Double intermediates, single-precision stored values.
            const int P8 = ctx.P(8), P12 = ctx.P(12);
            const double root3 = std::sqrt(3.0);
            const float t = static_cast<float>(P8 - root3 * P12);
            const double p21 = ctx.M_PD.p21;
            // In these cases the target height is LUEndY. The number of whole pitches in the
            // slanted part decides between its two edges.
            if (ctx.P(38) == 1 || ctx.P(27) > 0 || t > s) {
                const float L = static_cast<float>(P8 - static_cast<double>(t));
                const int m = static_cast<int>(L / p21);
                return {ctx.LUEndY, static_cast<float>(m % 2 != 0 ? -P4 - P5 + P12 : -P4 + P12)};
            }
            const float L = static_cast<float>(P8 - s);
            const float Yt = static_cast<float>(s);
            // The remainder is taken in whole tenths, with a guard against a zero divisor. L 125
            // and p21 3.5 give 1250 % 35 = 25, so r is 2.5.
            const int mod = static_cast<int>(p21 * 10);
            const float r =
                mod != 0 ? static_cast<float>(static_cast<int>(10.0 * L) % mod / 10.0) : 0.0f;
            const int m = static_cast<int>(L / p21);
            float base = static_cast<float>(-P4 - P5);
            if (P12 != 0) {
                // The edge is a line of slope -sqrt(3) through the outer corner at Y = P8, and
                // base is its X at height Yt. With P12 at 0 there is no slant and base stays on
                // the outer edge.
                const auto k = static_cast<float>(-(root3 * P12) / P12);
                const auto c = static_cast<float>(P8 - static_cast<double>(-P4 - P5) * k);
                base = static_cast<float>((static_cast<double>(Yt) - c) / k);
            }
            const bool outer = (r != 0 && m % 2 == 0) || (r == 0 && m % 2 != 0);
            return {Yt, static_cast<float>(static_cast<int>(outer ? base + P5 : base))};
        }
        default: {
            // The target is the lowest point on the pitch grid counted down from P8 that is not
            // below the start tack. P8 300, a tack end at 100 and p7 30 give 6 pitches and Y 120;
            // an even count picks the outer edge.
            const int m = static_cast<int>((ctx.P(8) - s) / p7);
            const auto yt = static_cast<float>(ctx.P(8) - m * p7);
            return {yt, static_cast<float>(m % 2 == 0 ? -P4 - P5 : -P4)};
        }
    }
}

}  // namespace

void BuildFirstLapKnifeRun(KfnContext& ctx) {
    if (!ctx.KnivesRemain()) return;
    const int Ke = ctx.MesPY[ctx.MesPY_End];
    const int16_t Y0 = ctx.Zahyou_Y, X0 = ctx.Zahyou_X;
    // When the last cut lies below Y = 0, the cuts are made by moves without sewing, and the
    // needle returns to where it began.
    if (Ke < 0) {
        for (; ctx.MesPY_Cnt <= ctx.MesPY_End; ++ctx.MesPY_Cnt) {
            PutMove(ctx, ctx.MesPY[ctx.MesPY_Cnt], X0, 16);
            PutKnife(ctx);
        }
        PutMove(ctx, Y0, X0, 16);
        return;
    }
    const double p7 = ctx.M_PD.p7;
    // Down the line from the current point to (Ke, 0); a point already on
    // the centre line stays on it.
    const auto slope = X0 != 0 ? static_cast<float>(static_cast<double>(Y0 - Ke) / X0) : 0.0f;
    float y = Y0;
    while (Ke < y - p7) {
        y = static_cast<float>(y - p7);
        // X shrinks in proportion to the height left above Ke. From Y0 500 and X0 40 with Ke 100
        // the slope is 10, so at 300 X is 20.
        const int x = slope != 0 ? sq5::kfn2::TruncInt((y - Ke) / slope) : 0;
        PutSew(ctx, static_cast<int>(y), x, 16);
        // The condition on Ke holds the knife back in the last step before the end; the two steps
        // after the loop deal with what remains.
        if (ctx.KnivesRemain() && NextKnife(ctx) > y - p7 && NextKnife(ctx) <= y && Ke < y - p7)
            DropKnife(ctx);
    }
    if (ctx.KnivesRemain() && NextKnife(ctx) <= y && NextKnife(ctx) > Ke) DropKnife(ctx);
    if (ctx.KnivesRemain()) {
        // The run is brought exactly onto the next knife position on the centre line before the
        // cut.
        y = static_cast<float>(NextKnife(ctx));
        PutSew(ctx, NextKnife(ctx), 0, 16);
        DropKnife(ctx);
    }
    // Back up towards the start of the second end; a target straight above
    // the centre point keeps the climb on the centre line.
    const Target t = FirstLapKnifeTarget(ctx);
    const double dx = static_cast<double>(ctx.Zahyou_X) - t.X;
    const auto slope2 = dx != 0 ? static_cast<float>((y - static_cast<double>(t.Y)) / dx) : 0.0f;
    // The strict test stops the climb short of the target, so no stitch is sewn on the target
    // itself.
    while (t.Y > y + p7) {
        y = static_cast<float>(y + p7);
        // The climb follows a line through (Ke, 0) to the target. From Ke 100 to a target at Y 300
        // and X 40 the slope is 5, so at 200 X is 20.
        const int x = slope2 != 0 ? sq5::kfn2::TruncInt((y - Ke) / slope2) : 0;
        PutSew(ctx, static_cast<int>(y), x, 16);
    }
    ctx.Zahyou_Y = sq5::StoreCoord(ctx, y);
}

void BuildSewingEnd(KfnContext& ctx, int16_t bandWidth) {
    const int y = ctx.P(59);
    const int base = -ctx.P(4) - bandWidth / 2 + ctx.P(60);
    // Counting down to 0 inclusive sews P58 + 1 stitches, and the last one is on the outer side
    // whatever P58 is.
    for (int n = ctx.P(58); n >= 0; --n)
        PutSew(ctx, y, (n % 2 != 0) ? base + ctx.P(57) / 2 : base - ctx.P(57) / 2, 6);
}

void BuildGenericSewingEnd(KfnContext& ctx, int placement) {
    // Placements 1, 4 and 5 put the tack P59 above the current point and the others below it,
    // whereas BuildSewingEnd uses P59 as an absolute height.
    const bool up = placement == 1 || placement == 4 || placement == 5;
    const int y = ctx.Zahyou_Y + (up ? ctx.P(59) : -ctx.P(59));
    const int P3 = ctx.P(3), P4 = ctx.P(4), P57 = ctx.P(57), P60 = ctx.P(60);
    const int w = ctx.GenericBandWidth;
    int odd = 0, even = 0;
    // The placements go in pairs: up to 2 beside the left band, 3 and 4 beside the right one, and
    // higher ones measured from the band width of generic shapes.
    if (placement <= 2) {
        odd = -P4 - P60;
        even = -P4 - P57 - P60;
    } else if (placement <= 4) {
        odd = P3 + P60 + P57;
        even = P3 + P60;
    } else {
        odd = P60 - P4 - w + P57;
        even = P60 - P4 - w;
    }
    for (int n = ctx.P(58); n >= 0; --n) PutSew(ctx, y, (n % 2 != 0) ? odd : even, 6);
}

void BuildKnifeAfterSewing(KfnContext& ctx) {
    const int16_t Y0 = ctx.Zahyou_Y, X0 = ctx.Zahyou_X;
    for (; ctx.MesPY_Cnt <= ctx.MesPY_End; ++ctx.MesPY_Cnt) {
        PutMove(ctx, ctx.MesPY[ctx.MesPY_Cnt], X0, 7);
        PutKnife(ctx);
    }
    // The needle goes back to where sewing stopped, not to the origin as in BuildKnifeFirst.
    PutMove(ctx, Y0, X0, 7);
}

// Afterwards no axis is zero or negative. An outer axis of 0 becomes 10 and an inner one 5, so a
// pair that was zero still gives two separate curves.
void NormaliseEllipseAxes(EllipseRecord& rec) {
    auto outer = [](double& v) { v = std::fabs(v); if (v == 0) v = 10; };
    auto inner = [](double& v) { v = std::fabs(v); if (v == 0) v = 5; };
    outer(rec.OuterY);
    inner(rec.InnerY);
    outer(rec.LeftOuterX);
    inner(rec.LeftInnerX);
    outer(rec.RightOuterX);
    inner(rec.RightInnerX);
}

SmallBig FindSmallBig(int16_t a, int16_t b, int16_t c, int16_t d) {
    return {std::min({a, b, c, d}), std::max({a, b, c, d})};
}
