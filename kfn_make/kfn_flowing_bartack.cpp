// Flowing bar-tack second end (shapes 25 to 29): both bands run on below
// the knife range and taper at 60 degrees towards the centre line by the
// left and right offsets, then run straight down to Y = 0.
#include <cmath>

#include "kfn2_geometry.h"
#include "kfn_builders.h"
#include "kfn_records.h"

using namespace sq5::kfn2;

namespace {

// Sews the two bands of the flowing bar-tack, upwards on the left and downwards on the right. The
// lead-in covers the straight left part and leaves its last height in LUEndY, from which the left
// legs go on up the taper to just below P8, so it has to run before them. Zahyou_Y carries the
// height from one leg to the next. The left legs share one frame and the first-lap right legs
// another; the builders differ in the X they supply, either a single line or alternating sides.
constexpr double kSixtyDegrees = 1.0471975511666667;  // 3.1415926535 / 3

double Root3() { return std::sqrt(3.0); }
float TaperStart(const KfnContext& ctx, int offset) {
    // At 60 degrees a sideways move of `offset` takes sqrt(3) times as much height, so this is the
    // Y where the taper ends and the straight part begins: P8 = 300 with offset 70 gives about
    // 178.8.
    return static_cast<float>(ctx.P(8) - Root3() * offset);
}
float LeftKata() { return static_cast<float>(-std::tan(kSixtyDegrees)); }
float RightKata() { return static_cast<float>(std::tan(kSixtyDegrees)); }

// An edge that stands at X = e when Y = P8, on a taper of slope kata, or a
// fixed X when the side's offset is 0. `extra` is added to the quotient
// before truncation (the partner edge).
struct TaperEdge {
    bool tapered;
    float kata;
    float intercept;
    int fixed;
    int At(double y, int extra) const {
        if (!tapered) return fixed + extra;
        // Works out as e + (y - P8) / kata. On the left kata is about -1.732, so going 86.6 below
        // P8 moves an edge at -180 to about -130, towards the centre.
        const float q = (static_cast<float>(y) - intercept) / kata;
        return TruncInt(q + static_cast<float>(extra));
    }
};
TaperEdge MakeEdge(const KfnContext& ctx, int offset, float kata, int e) {
    TaperEdge t{};
    t.tapered = offset != 0;
    t.kata = kata;
    t.intercept = static_cast<float>(ctx.P(8)) - static_cast<float>(e) * kata;
    t.fixed = e;
    return t;
}

void FitOffset(KfnContext& ctx, int n) {
    // An offset whose taper ends above Y = 0 fits and stays as it is.
    if (TaperStart(ctx, ctx.P(n)) > 0.0f) return;
    const int m = static_cast<int16_t>(TruncInt((ctx.P(8) - 10) / Root3()));
    const int r = m % 10;
    // Rounds down to a multiple of 5. P8 = 300 gives m = 167 and so 165, for which the taper
    // starts at about 14.2, again above 0.
    ctx.Pref(n) = static_cast<int16_t>((r >= 5 && r <= 9) ? m - (r - 5) : m - r);
    ReportChangedParameter(ctx, n - 1, ctx.P(n));
}

// Has to agree with the conditions in the lead-in: it is true exactly when the lead-in does not
// return at once and therefore sets LUEndY. If the two drift apart, a left leg starts from a stale
// height.
bool ModeA(const KfnContext& ctx) {
    return ctx.P(38) == 1 || ctx.P(27) != 0 || TaperStart(ctx, ctx.P(12)) > ctx.TomeEndY;
}

// The shared frame of the three left legs; xa, xb, xc give the X of the
// first point in mode A, in mode B and of every later point, by count n.
template <class XA, class XB, class XC>
void LeftLeg(KfnContext& ctx, int kind, XA xa, XB xb, XC xc) {
    const int16_t entryY = ctx.Zahyou_Y, entryX = ctx.Zahyou_X;
    const int p8 = ctx.P(8);
    const float p = ctx.M_PD.p21;
    const bool modeA = ModeA(ctx);
    float y;
    float r = 0;
    int n;
    if (modeA) {
        const float len = static_cast<float>(p8) - TaperStart(ctx, ctx.P(12));
        y = ctx.LUEndY;
        // Number of whole pitches in the tapered part only. The parity of n chooses the side, so
        // the count has to continue the alternation with which the lead-in stopped.
        n = TruncInt(len / p);
        const int x = xa(n);
        // The lead-in usually ends on this very point; sewing it again would put two stitches in
        // one hole.
        if (!(TruncInt(y) == entryY && x == entryX)) Sew(ctx, y, x, kind);
    } else {
        const int len = p8 - ctx.TomeEndY;
        y = ctx.TomeEndY;
        // The odd remainder is spent on the first step, so that the later full pitches arrive
        // exactly at P8. Without a remainder the point at TomeEndY is sewn by the common step
        // below instead.
        r = RemainderOf(len, p);
        n = PitchCount(len, p);
        if (r != 0) Sew(ctx, y, xb(n, y), kind);
    }
    y += modeA ? p : r;
    // No point fits below P8, so the position returns to the height on entry.
    if (y >= p8) {
        ctx.Zahyou_Y = entryY;
        return;
    }
    // Uses the same n as the starting point, which is why xb and xc pick opposite sides for equal
    // parity.
    Sew(ctx, y, xc(n, y), kind);
    --n;
    while (y + p < p8) {
        y += p;
        Sew(ctx, y, xc(n, y), kind);
        --n;
    }
    ctx.Zahyou_Y = sq5::StoreCoord(ctx, y);
}

bool Odd(int n) { return n % 2 != 0; }

// Right legs of the first lap: xt(i, y) on the taper, xf(i) at the foot.
template <class XT, class XF>
void FirstLapRightLeg(KfnContext& ctx, XT xt, XF xf) {
    const float p = ctx.M_PD.p21;
    const float tR = TaperStart(ctx, ctx.P(13));
    float y = ctx.Zahyou_Y;
    int i = 1;
    // Strictly below y, as this height belongs to the preceding step; the later checks include y
    // itself. Each test covers one pitch, and only while y is above the taper start.
    KnifeWhen(ctx, 63, [&](double m) { return y > m && m > y - p && y > tR; });
    auto check = [&] {
        KnifeWhen(ctx, 63, [&](double m) { return y >= m && m > y - p && y > tR; });
    };
    while (tR < y - p) {
        y -= p;
        Sew(ctx, y, xt(i, y), 51);
        ++i;
        check();
    }
    check();
    y -= p;
    // The foot lies one pitch below the last taper point, but not below Y = 0.
    if (y < 0) y = 0;
    Sew(ctx, y, xf(i), 51);
    KnifeWhen(ctx, 63, [&](double m) { return m == y; });
    ctx.Zahyou_Y = sq5::StoreCoord(ctx, y);
}

}  // namespace

void FitFlowingBarTackOffsets(KfnContext& ctx) {
    FitOffset(ctx, 12);
    FitOffset(ctx, 13);
}

void BuildFlowingBarTackUnderlayPoint(KfnContext& ctx, int16_t GjCnt) {
    const float k = static_cast<float>(std::tan(kSixtyDegrees));
    const float p8 = ctx.P(8);
    const float a = p8 - static_cast<float>(-ctx.P(4)) * -k;
    const float b = p8 - static_cast<float>(ctx.P(3)) * k;
    // Height where the two inner tapers, from -P4 and P3 at Y = P8, would cross. The slopes are
    // opposite, so it is the mean of a and b: P8 = 300 with P3 = P4 = 10 gives about 282.7.
    const float f = b + (a - b) * k / (k - -k);
    float g = 0;
    if (ctx.P(12) != 0 || ctx.P(13) != 0) {
        const float gl = ctx.P(12) != 0 ? TaperStart(ctx, ctx.P(12)) : 0.0f;
        const float gr = ctx.P(13) != 0 ? TaperStart(ctx, ctx.P(13)) : 0.0f;
        // Takes the lower taper start; a side without offset counts as 0, which pulls the point
        // down to the foot.
        g = gl < gr ? gl : gr;
    }
    float y = g;
    if (ctx.P(33) != 0 && ctx.P(27) != 0)
        y = g + (f - g) * static_cast<float>(GjCnt - 1) / static_cast<float>(ctx.P(27));
    Sew(ctx, y, 0, 14);
}

void BuildFlowingBarTackLeadIn(KfnContext& ctx) {
    const int16_t entryY = ctx.Zahyou_Y, entryX = ctx.Zahyou_X;
    const int p4 = ctx.P(4), p5 = ctx.P(5), p12 = ctx.P(12);
    const int outer = -p4 - p5 + p12, inner = -p4 + p12;
    const float tL = TaperStart(ctx, p12);
    const float p = ctx.M_PD.p21;
    float y;
    int len;
    if (ctx.P(38) == 1 || ctx.P(27) != 0) {
        y = 0;
        len = ctx.P(8);
    } else {
        // The whole left band below P8 is tapered here, so the leg itself starts at TomeEndY and
        // LUEndY is not needed.
        if (tL <= ctx.TomeEndY) return;
        y = ctx.TomeEndY;
        len = ctx.P(8) - ctx.TomeEndY;
    }
    const float r = RemainderOf(len, p);
    int n = PitchCount(len, p);
    if (r != 0) {
        const int x = Odd(n) ? outer : inner;
        if (!(TruncInt(y) == entryY && x == entryX)) Sew(ctx, y, x, 48);
    }
    y += r;
    // The first step already reaches the taper, so LUEndY records the starting height and the leg
    // takes over from there.
    if (y >= tL) {
        ctx.LUEndY = y - r;
        ctx.Zahyou_Y = entryY;
        return;
    }
    // The sides are reversed against the starting point above because n has not been counted down
    // in between.
    const int x = Odd(n) ? inner : outer;
    if (!(r == 0 && TruncInt(y) == entryY && x == entryX)) Sew(ctx, y, x, 48);
    --n;
    while (y + p < tL) {
        y += p;
        Sew(ctx, y, Odd(n) ? inner : outer, 48);
        --n;
    }
    ctx.LUEndY = y;
    ctx.Zahyou_Y = sq5::StoreCoord(ctx, y);
}

void BuildFlowingBarTack(KfnContext& ctx) {
    const int p4 = ctx.P(4), p5 = ctx.P(5), p12 = ctx.P(12);
    const TaperEdge outer = MakeEdge(ctx, p12, LeftKata(), -p4 - p5);
    LeftLeg(
        ctx, 49, [&](int n) { return Odd(n) ? -p4 - p5 + p12 : -p4 + p12; },
        [&](int n, double y) { return Odd(n) ? outer.At(y, 0) : outer.At(y, p5); },
        [&](int n, double y) { return Odd(n) ? outer.At(y, p5) : outer.At(y, 0); });
}

// A single line along the middle of the band: P4 = 10 and P5 = 170 place it at -95 before the
// taper, so the parity of n plays no part.
void BuildFlowingBarTackFirstLap(KfnContext& ctx) {
    const int p4 = ctx.P(4), p5 = ctx.P(5), p12 = ctx.P(12);
    const TaperEdge line = MakeEdge(ctx, p12, LeftKata(), -p4 - p5 / 2);
    LeftLeg(
        ctx, 52, [&](int) { return -p4 - p5 / 2 + p12; },
        [&](int, double y) { return line.At(y, 0); }, [&](int, double y) { return line.At(y, 0); });
}

void BuildFlowingBarTackFirstLapZigzag(KfnContext& ctx) {
    const int p4 = ctx.P(4), p5 = ctx.P(5), p12 = ctx.P(12);
    const int ll = ctx.h_kasaLl, lr = ctx.h_kasaLr;
    // Narrows the zigzag by ll on the outside and lr on the inside. P4 = 10, P5 = 170 and both at
    // 35 give sides at -145 and -145 + 100 = -45.
    const int width = p5 - ll - lr;
    const TaperEdge outer = MakeEdge(ctx, p12, LeftKata(), -p4 - p5 + ll);
    // Without any narrowing P25 = 1 exchanges the two sides, so this lap's stitches run against
    // the pattern used otherwise.
    if (ll + lr == 0 && ctx.P(25) == 1) {
        LeftLeg(
            ctx, 52, [&](int n) { return Odd(n) ? -p4 + p12 : -p4 - p5 + p12; },
            [&](int n, double y) { return Odd(n) ? outer.At(y, width) : outer.At(y, 0); },
            [&](int n, double y) { return Odd(n) ? outer.At(y, 0) : outer.At(y, width); });
        return;
    }
    LeftLeg(
        ctx, 52, [&](int n) { return Odd(n) ? -p4 - p5 + ll + p12 : -p4 - lr + p12; },
        [&](int n, double y) { return Odd(n) ? outer.At(y, 0) : outer.At(y, width); },
        [&](int n, double y) { return Odd(n) ? outer.At(y, width) : outer.At(y, 0); });
}

void BuildFlowingBarTackSecondEnd(KfnContext& ctx) {
    const int p3 = ctx.P(3), p5 = ctx.M_PD.w, p13 = ctx.P(13);
    const float p = ctx.M_PD.p21;
    const float tR = TaperStart(ctx, p13);
    float y = ctx.Zahyou_Y;
    int i = 1;
    KnifeWhen(ctx, 61, [&](double m) { return y > m && m > y - p && y - p > 0; });
    auto check = [&] {
        KnifeWhen(ctx, 61, [&](double m) { return y >= m && m > y - p && y - p > 0; });
    };
    const TaperEdge outer = MakeEdge(ctx, p13, RightKata(), p3 + p5);
    while (tR < y - p) {
        y -= p;
        Sew(ctx, y, Odd(i) ? outer.At(y, -p5) : outer.At(y, 0), 50);
        ++i;
        check();
    }
    check();
    const int inner = p3 - p13, outerX = p3 + p5 - p13;
    // The straight part goes on with the same i, so the side still alternates across the end of
    // the taper.
    while (y - p > 0) {
        y -= p;
        Sew(ctx, y, Odd(i) ? inner : outerX, 50);
        ++i;
        check();
    }
    y = 0;
    Sew(ctx, 0, Odd(i) ? inner : outerX, 50);
    ++i;
    KnifeWhen(ctx, 61, [&](double m) { return m == 0; });
    // Ends the band on the inner edge at Y = 0 in either case: if the last stitch was the outer
    // one, i is now odd and this adds the inner one.
    if (Odd(i)) Sew(ctx, 0, inner, 50);
    ctx.Zahyou_Y = 0;
}

void BuildFlowingBarTackFirstLapEnd(KfnContext& ctx) {
    const int p3 = ctx.P(3), p5 = ctx.M_PD.w, p13 = ctx.P(13);
    const TaperEdge line = MakeEdge(ctx, p13, RightKata(), p3 + p5 / 2);
    FirstLapRightLeg(
        ctx, [&](int, double y) { return line.At(y, 0); }, [&](int) { return p3 + p5 / 2 - p13; });
}

void BuildFlowingBarTackFirstLapZigzagEnd(KfnContext& ctx) {
    const int p3 = ctx.P(3), p5 = ctx.M_PD.w, p13 = ctx.P(13);
    const int rl = ctx.h_kasaRl, rr = ctx.h_kasaRr;
    const int e = p5 - rl - rr;
    const TaperEdge outer = MakeEdge(ctx, p13, RightKata(), p3 + p5 - rr);
    const int zxl = p3 - p13 + rl, zxr = p3 + p5 - p13 - rr;
    // Comparing the parity with `crossed` reverses both the taper and the foot together, which
    // keeps the foot in step with the last taper stitch.
    const bool crossed = rl + rr == 0 && ctx.P(25) == 1;
    FirstLapRightLeg(
        ctx,
        [&](int i, double y) {
            const bool inner = Odd(i) != crossed;
            return inner ? outer.At(y, -e) : outer.At(y, 0);
        },
        [&](int i) { return (Odd(i) != crossed) ? zxl : zxr; });
}
