// Eyelet first end, first lap of double sewing as a single running line
// along the middle of each band (when the corrections leave no width for a
// zigzag). The left band's line also serves the half-moon family.
#include "kfn2_geometry.h"
#include "kfn_builders.h"
#include "kfn_eyelet.h"
#include "kfn_halfmoon.h"

using namespace sq5::kfn2;

// Sews the first lap as one line along the band middles: up the left side and taper, over the
// eyelet on a single ellipse, then down the right taper and side with knife checks between
// stitches. The left taper continues from the Y the left side leaves in ctx.Zahyou_Y, so the side
// has to come first; the right-hand steps take their start from the frame instead. The tapers also
// read the tangent point and slopes, which must be in ctx before they run.
void BuildCentreLeftSide(KfnContext& ctx) {
    const int xm = -ctx.P(4) - ctx.P(5) / 2;
    const float p = ctx.M_PD.p7;
    float start = 0;
    int16_t end = 0, j = 0;
    int kind = 19;
    if (IsHalfMoonFirstEnd(ctx.Shape())) {
        ComputeHalfMoonLeftRun(ctx, start, end, j);
        kind = 33;
    } else {
        ComputeEyeletSideRun(ctx, start, end, j);
    }
    const int i0 = (start == ctx.Zahyou_Y && xm == ctx.Zahyou_X) ? 1 : 0;
    float y = start;
    for (int i = i0; i <= j; ++i) {
        y = start + static_cast<float>(i) * p;
        Sew(ctx, y, xm, kind);
    }
    // The strict test leaves the end height to the Sew below, so the closing step is at most one
    // pitch: from 100 to 130 at pitch 8 the stitches are 108, 116, 124 and 130.
    while (end > y + p) {
        y += p;
        Sew(ctx, y, xm, kind);
    }
    Sew(ctx, end, xm, kind);
    ctx.Zahyou_Y = end;
}

void BuildEyeletCentreLeftTaper(KfnContext& ctx) {
    const EyeletFrame f = EyeletGeometry(ctx);
    const int p4 = ctx.P(4), half = ctx.P(5) / 2;
    const float p = ctx.M_PD.p7;
    float y = ctx.Zahyou_Y;
    // Shifts the tangent line outwards so that at TenY it gives x = -(P(4) + half), the middle of
    // the straight left band.
    const double c1 = f.TenY + (p4 + half) * ctx.SesLeftKata;
    while (y + p < ctx.SetnY && f.TyusinY > y + p) {
        y += p;
        Sew(ctx, y, TruncInt((y - c1) / ctx.SesLeftKata), 53);
    }
    const double xa = ctx.SesLeftSetnX - p4 - half, xb = -f.r - p4 - half;
    while (f.TyusinY > y + p) {
        y += p;
        Sew(ctx, y, TruncInt(LineX(xa, ctx.SetnY, xb, f.TyusinY, y)), 53);
    }
    ctx.Zahyou_Y = sq5::StoreCoord(ctx, y);
}

void BuildEyeletCentreRound(KfnContext& ctx) {
    const int n = ctx.P(15);
    double outer[20];
    int kh = 0;
    const int count = BuildOuterAngles(outer, 20, n, 0.0, kh);
    if (count == 0) return RefuseGeometry(ctx);
    SetEyeletCentreEllipse(ctx);
    const EllipseRecord& e = ctx.EndEllipse;
    const int c = e.CentreY;
    // Angles run down from the left end over the top. Entry 0 is replaced by the closing Sew at
    // centre height, where the ray is simply the across semi-axis.
    for (int k = count - 1; k >= 1; --k) {
        const auto o = EyeletEllipsePoint(e.LeftOuterX, e.OuterY, c, outer[k], FormOf(k, kh));
        Sew(ctx, o.y, o.x, 22);
    }
    Sew(ctx, c, TruncInt(e.LeftOuterX), 22);
}

namespace {
int CentreRightTaperX(const KfnContext& ctx, const EyeletFrame& f, double y, bool upper) {
    const int p3 = ctx.P(3), p4 = ctx.P(4), half = ctx.M_PD.w / 2;
    const double r = f.r;
    // With equal P(3) and P(4) the line bends at the tangent point; otherwise one straight line
    // joins the two different offsets and the tangent point plays no part.
    if (p4 == p3) {
        if (upper)
            return TruncInt(LineX(r + p4 + half, f.TyusinY, p3 + ctx.SesRightSetnX + half, ctx.SetnY, y));
        return TruncInt((y - f.TenY) / ctx.SesRightKata + p3 + half);
    }
    return TruncInt(LineX(r + p4 + half, f.TyusinY, p3 + half, f.TenY, y));
}
}  // namespace

void BuildEyeletCentreRightTaper(KfnContext& ctx) {
    const EyeletFrame f = EyeletGeometry(ctx);
    const float p = ctx.M_PD.p7;
    // The odd remainder is taken as the first, short step so that the rest are whole pitches: a
    // height of 50 at pitch 8 gives a step of 2, then stitches down to TenY + 8. TenY itself is
    // left to the right side.
    const float s = RemainderOf(f.TyusinY - f.TenY, p);
    float v = f.TyusinY;
    const float y1 = f.TyusinY - s;
    if (s != 0 && f.TenY < y1) {
        EyeletKnifeCheck(ctx, 63, f.TyusinY, y1, f.TenY);
        Sew(ctx, y1, CentreRightTaperX(ctx, f, y1, y1 >= ctx.SetnY), 55);
        v = y1;
    }
    EyeletKnifeCheck(ctx, 63, v, v - p, f.TenY);
    while (v - p > ctx.SetnY && f.TenY < v - p) {
        v -= p;
        Sew(ctx, v, CentreRightTaperX(ctx, f, v, true), 55);
        EyeletKnifeCheck(ctx, 63, v, v - p, f.TenY);
    }
    EyeletKnifeCheck(ctx, 63, v, v - p, f.TenY);
    while (f.TenY < v - p) {
        v -= p;
        Sew(ctx, v, CentreRightTaperX(ctx, f, v, false), 55);
        EyeletKnifeCheck(ctx, 63, v, v - p, f.TenY);
    }
    KnifeWhen(ctx, 63, [&](double k) { return f.TenY < k && k <= v; });
    ctx.Zahyou_Y = sq5::StoreCoord(ctx, v);
}

void BuildEyeletCentreRightSide(KfnContext& ctx) {
    const EyeletFrame f = EyeletGeometry(ctx);
    const float p = ctx.M_PD.p7;
    const int16_t e = EyeletFirstLapBandEnd(ctx);
    const int xm = ctx.P(3) + ctx.M_PD.w / 2;
    const float s = RemainderOf(f.TenY - f.L, p);
    Sew(ctx, f.TenY, xm, 20);
    float y = f.TenY;
    if (s != 0) {
        EyeletKnifeCheck(ctx, 63, f.TenY, f.TenY - s, e);
        y = f.TenY - s;
        Sew(ctx, y, xm, 20);
    }
    EyeletKnifeCheck(ctx, 63, y, y - p, e);
    while (e < y - p) {
        y -= p;
        Sew(ctx, y, xm, 20);
        EyeletKnifeCheck(ctx, 63, y, y - p, e);
    }
    // The checks in the loop skip a span that reaches the band end, so knives in that last span
    // are dropped here, and one exactly at the end only after the closing stitch.
    KnifeWhen(ctx, 63, [&](double k) { return e < k && k <= y; });
    Sew(ctx, e, xm, 20);
    KnifeWhen(ctx, 63, [&](double k) { return k == e; });
    ctx.Zahyou_Y = e;
}
