// Eyelet first end: parameter adjustment, centre distance, tangents,
// end-ellipse fillers and the left run bounds.
#include <cmath>

#include "kfn2_geometry.h"
#include "kfn_builders.h"
#include "kfn_eyelet.h"
#include "kfn_records.h"
#include "kfn_shared_runs.h"

using namespace sq5::kfn2;

namespace sq5::kfn2 {

// Derives the heights, radii and slopes that the eyelet builders share from the pattern
// parameters. The frame is recomputed from ctx on each call, so a parameter change takes effect at
// the next call but leaves earlier tangents stale. The order matters: AdjustEyeletParameters may
// alter P(16) or P(17), ComputeEyeletCentreDistance then reads P(17), and ComputeEyeletTangents
// needs the centre distance through the frame. The ellipse setters overwrite the single
// ctx.EndEllipse, so it holds only the latest one.
EyeletFrame EyeletGeometry(const KfnContext& ctx) {
    EyeletFrame f;
    const int shape = ctx.Shape();
    const int g = ctx.MeanSlotWidth;
    int base = ctx.P(8);
    int h = ctx.P(8);
    if (shape == 4) {
        base = ctx.P(18);
        h = ctx.P(18) - g;
    } else if (shape == 11 || shape == 16) {
        base = ctx.P(18);
        h = ctx.P(18);
    }
    f.L = static_cast<int16_t>(base);
    f.H = static_cast<int16_t>(h + ctx.P(23) + ctx.P(2) + ctx.P(22));
    f.TyusinY = static_cast<int16_t>(f.H - ctx.EyeletCentreDistance);
    f.TenY = static_cast<int16_t>(f.H - ctx.P(17));
    f.r = static_cast<int16_t>(ctx.P(16) / 2);
    return f;
}

int16_t EyeletFirstLapBandEnd(const KfnContext& ctx) {
    switch (ctx.Shape()) {
    case 1:
    case 21: return static_cast<int16_t>(ctx.P(8) / 2);
    case 26: return ctx.P(8);
    default: return ctx.P(18);
    }
}

EyeletPointYX EyeletEllipsePoint(double a, double b, int c, double theta, int form) {
    // The top point is given directly because the tangent has no usable value at a quarter turn.
    if (form == 1) return {TruncInt(b) + c, 0};
    const double t = std::tan(theta);
    const double g = RayLength(a, b, theta);
    // On the left half the tangent is negative, so the minus sign lifts the point above the
    // centre.
    if (form == 0) return {TruncInt(-g * t) + c, TruncInt(-g)};
    return {TruncInt(g * t) + c, TruncInt(g)};
}

TaperX EyeletRightTaperX(const KfnContext& ctx, const EyeletFrame& f, double y, bool upper) {
    const int p3 = ctx.P(3), p4 = ctx.P(4), p5 = ctx.M_PD.w;
    const double r = f.r;
    TaperX out{};
    // With equal P(3) and P(4) the tangent shape is just shifted sideways, and both segments give
    // P(3) + SesRightSetnX at SetnY. With unequal values straight lines run from the eyelet side
    // to TenY.
    if (p4 == p3) {
        double inner;
        if (upper)
            inner = LineX(r + p4, f.TyusinY, p3 + ctx.SesRightSetnX, ctx.SetnY, y);
        else
            inner = (y - f.TenY) / ctx.SesRightKata + p3;
        out.inner = TruncInt(inner);
        out.outer = TruncInt(inner + p5);
    } else {
        out.inner = TruncInt(LineX(r + p4, f.TyusinY, p3, f.TenY, y));
        out.outer = TruncInt(LineX(r + p4 + p5, f.TyusinY, p3 + p5, f.TenY, y));
    }
    return out;
}

void EyeletKnifeCheck(KfnContext& ctx, int sw, double yu, double yl, double b) {
    // The span excludes its lower end, so a knife there waits for the next span: from 100 to 92, a
    // knife at 92 is not dropped. A span whose lower end is at or below b is left to the caller's
    // closing check.
    KnifeWhen(ctx, sw, [&](double k) { return yl < k && k <= yu && b < yl; });
}

}  // namespace sq5::kfn2

void AdjustEyeletParameters(KfnContext& ctx) {
    const int p16 = ctx.P(16), p17 = ctx.P(17);
    if (p16 < p17) return;
    // P(16) has to stay below P(17). At 30 and 30, P(17) becomes 40; at 95 and 90 the sum 105
    // passes 100, so P(16) drops to 80 instead.
    if (p16 + 10 > 100) {
        ctx.Pref(16) = static_cast<int16_t>(p17 - 10);
        ReportChangedParameter(ctx, 15, ctx.P(16));
    } else {
        ctx.Pref(17) = static_cast<int16_t>(p16 + 10);
        ReportChangedParameter(ctx, 16, ctx.P(17));
    }
}

void ComputeEyeletCentreDistance(KfnContext& ctx) {
    int d = static_cast<int16_t>(ctx.P(14) - ctx.P(4) - ctx.P(5));
    if (d <= 5) d = 5;
    if (d >= ctx.P(17)) d -= 10;
    ctx.EyeletCentreDistance = static_cast<int16_t>(d);
}

void ComputeEyeletTangents(KfnContext& ctx) {
    const EyeletFrame f = EyeletGeometry(ctx);
    const double r = f.r;
    const double d = static_cast<double>(f.TenY) - static_cast<double>(f.TyusinY);
    // The apex must lie outside the eyelet circle, or no tangent exists.
    if (f.r <= 0 || std::fabs(d) <= r) {
        RefuseGeometry(ctx);
        return;
    }
    // Foot of the tangent from the apex to the circle. With radius 6 and the apex 10 below the
    // centre, SetnY is 3.6 below the centre and SesRightSetnX is 0.8 * 6 = 4.8. The slope is
    // height over width, 6.4 / 4.8, so callers divide by it to get X.
    ctx.SetnY = Sq(r) / d + f.TyusinY;
    ctx.SesRightSetnX = std::sqrt(1.0 - Sq(r) / Sq(d)) * r;
    ctx.SesRightKata = (ctx.SetnY - f.TenY) / ctx.SesRightSetnX;
    ctx.SesLeftSetnX = -ctx.SesRightSetnX;
    ctx.SesLeftKata = -ctx.SesRightKata;
}

void ComputeEyeletSideRun(KfnContext& ctx, float& Za_YStart, int16_t& Za_YEnd, int16_t& j) {
    const EyeletFrame f = EyeletGeometry(ctx);
    const int shape = ctx.Shape();
    const float p = ctx.M_PD.p7;
    j = 0;
    if (shape != 16 && shape != 26) {
        // Counts the whole pitches that fit between TomeEndY and the run base, keeping the base on
        // the grid: base 100, TomeEndY 70 and pitch 8 give j = 3 and a start at 76. A base at or
        // below TomeEndY leaves j at 0.
        const int diff = f.L - ctx.TomeEndY;
        if (diff > 0)
            j = static_cast<int16_t>(TruncInt(static_cast<double>(
                static_cast<long double>(diff) / static_cast<long double>(p))));
    }
    Za_YStart = static_cast<float>(f.L) - static_cast<float>(j) * p;
    Za_YEnd = f.TenY;
}

namespace {
void FillEyeletEllipse(KfnContext& ctx, double outerY, double innerY, double outerX, double innerX) {
    const int16_t centre = EyeletGeometry(ctx).TyusinY;
    ctx.EndEllipse = EllipseRecord{};
    ctx.EndEllipse.CentreY = centre;
    ctx.EndEllipse.OuterY = outerY;
    ctx.EndEllipse.InnerY = innerY;
    ctx.EndEllipse.LeftOuterX = outerX;
    ctx.EndEllipse.LeftInnerX = innerX;
    NormaliseEllipseAxes(ctx.EndEllipse);
}
}  // namespace

void SetEyeletEllipses(KfnContext& ctx) {
    const int r = ctx.P(16) / 2, p4 = ctx.P(4), p5 = ctx.P(5), p14 = ctx.P(14);
    FillEyeletEllipse(ctx, p14, p14 - p5, r + p4 + p5, r + p4);
}

void SetEyeletCentreEllipse(KfnContext& ctx) {
    const int r = ctx.P(16) / 2, p4 = ctx.P(4), p5 = ctx.P(5), p14 = ctx.P(14);
    // The inner axes stay 0 because the centre line is sewn from the outer ones alone.
    FillEyeletEllipse(ctx, p14 - p5 / 2, 0, r + p4 + p5 / 2, 0);
}

void SetEyeletFirstEllipses(KfnContext& ctx, int16_t dL, int16_t dR) {
    const int r = ctx.P(16) / 2, p4 = ctx.P(4), p5 = ctx.P(5), p14 = ctx.P(14);
    const int sum = dL + dR;
    if (sum == 0) {
        int inner = p14 - p5;
        if (inner < 0) inner = 5;
        FillEyeletEllipse(ctx, p14, inner, r + p4 + p5, r + p4);
    } else if (sum < p5) {
        // The band narrows by both corrections: P(14) 30, P(5) 10, dL 3 and dR 2 give semi-axes 27
        // and 22 along the eyelet, 5 apart. Once the sum reaches P(5) no width is left and zeros
        // are passed on.
        int inner = p14 - p5 + dR;
        if (inner < 0) inner = 0;
        FillEyeletEllipse(ctx, p14 - dL, inner, r + p4 + p5 - dL, r + p4 + dR);
    } else {
        FillEyeletEllipse(ctx, 0, 0, 0, 0);
    }
}
