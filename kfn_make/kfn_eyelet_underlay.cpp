// Eyelet first end, underlay laps: running stitches up the left taper, over
// the top of the eyelet and down the right taper, shifted from lap to lap.
#include "kfn2_geometry.h"
#include "kfn_builders.h"
#include "kfn_eyelet.h"

using namespace sq5::kfn2;

namespace {

// Lays one underlay lap round the eyelet as three consecutive legs: up the left taper from the
// current point, three points over the top, then down the right taper. The lap number moves the
// stitches along the tapers so that laps do not pierce the same places. That shift is P32 per lap
// after the first, wrapped above 500: with P32 = 200, lap 4 gets 600 % 500 = 100.
int LapShift(const KfnContext& ctx, int lap) {
    const int s = ctx.P(32) * (lap - 1);
    return s <= 500 ? s : s % 500;
}

}  // namespace

void BuildEyeletUnderlayLeftTaper(KfnContext& ctx, int16_t GjCnt) {
    const EyeletFrame f = EyeletGeometry(ctx);
    const int ye = ctx.Zahyou_Y, xe = ctx.Zahyou_X;
    const int p28 = ctx.P(28);
    // Both loops below advance by P28, so a step of zero or less would never reach TyusinY.
    if (p28 <= 0) return RefuseGeometry(ctx);
    const double kata = ctx.SesLeftKata;
    auto line1 = [&](double y) { return TruncInt((y - (ye - xe * kata)) / kata); };
    auto line2 = [&](double y) {
        return TruncInt(LineX(xe + ctx.SesLeftSetnX, ctx.SetnY, xe - f.r, f.TyusinY, y));
    };
    int y = ye + LapShift(ctx, GjCnt);
    // A shift beyond the top is cut back to TyusinY; both loops then fall through and only the
    // closing stitch is sewn. With no shift the needle already stands at ye, so nothing is sewn
    // there.
    if (y > f.TyusinY) {
        y = f.TyusinY;
    } else if (y != ye) {
        Sew(ctx, y, y < ctx.SetnY ? line1(y) : line2(y), 14);
    }
    // With ye = 0, SetnY = 100, TyusinY = 200 and P28 = 60 this loop sews 60, the next one 120 and
    // 180, and the closing stitch 200.
    while (y + p28 < ctx.SetnY && y + p28 < f.TyusinY) {
        y += p28;
        Sew(ctx, y, line1(y), 14);
    }
    while (y + p28 < f.TyusinY) {
        y += p28;
        Sew(ctx, y, line2(y), 14);
    }
    Sew(ctx, f.TyusinY, xe - f.r, 14);
}

void BuildEyeletUnderlayRound(KfnContext& ctx) {
    const EyeletFrame f = EyeletGeometry(ctx);
    const int xe = ctx.Zahyou_X;
    const double a = -xe;
    const double b = ctx.P(14) - ctx.P(5) - xe - f.r - ctx.P(4);
    double angles[6];
    int kh = 0;
    BuildOuterAngles(angles, 6, 1, 0.0, kh);
    // The angles are used from index 3 down to 1, which joins the left taper to the right one in
    // sewing order.
    const auto left = EyeletEllipsePoint(a, b, f.TyusinY, angles[3], 0);
    Sew(ctx, left.y, left.x, 14);
    const auto top = EyeletEllipsePoint(a, b, f.TyusinY, angles[2], 1);
    Sew(ctx, top.y, top.x, 14);
    const auto right = EyeletEllipsePoint(a, b, f.TyusinY, angles[1], 2);
    Sew(ctx, right.y, right.x, 14);
}

void BuildEyeletUnderlayRightTaper(KfnContext& ctx, int16_t GjCnt) {
    const EyeletFrame f = EyeletGeometry(ctx);
    const int p3 = ctx.P(3), p4 = ctx.P(4), p5 = ctx.M_PD.w, p27 = ctx.P(27), p33 = ctx.P(33);
    const int p28 = ctx.P(28);
    if (p28 <= 0) return RefuseGeometry(ctx);
    const int m = p3 + p5 / 10;
    const int den = p3 + p5 / 2;
    // Lower limit of q, reached in proportion to m at the foot: f.r = 100, P3 = P4 = 10 and w =
    // 170 give m = 27, den = 95 and 100 + 95 * 27 / 95 = 127.
    const int nEdge = den != 0 ? f.r + (p4 + p5 / 2) * m / den : f.r;
    // Centres the laps: P33 = 20 and P27 = 3 place them at +20, 0 and -20.
    const int o = p33 * (p27 - 1) / 2;
    int q = f.r + p4 + p5 / 2 + ctx.P(34) + o - p33 * (GjCnt - 1);
    if (q <= nEdge) q = nEdge;
    int r = p3 + p5 / 2 + ctx.P(35) + o - p33 * (GjCnt - 1);
    if (r <= m) r = m;
    Sew(ctx, f.TyusinY, q, 14);
    const bool twoLines = ctx.P(34) == ctx.P(35) && p4 == p3;
    auto upper = [&](double y) {
        if (twoLines) return TruncInt(LineX(q, f.TyusinY, r + ctx.SesRightSetnX, ctx.SetnY, y));
        return TruncInt(LineX(q, f.TyusinY, r, f.TenY, y));
    };
    auto lower = [&](double y) {
        if (twoLines) return TruncInt((y - f.TenY) / ctx.SesRightKata + r);
        return TruncInt(LineX(q, f.TyusinY, r, f.TenY, y));
    };
    int y = f.TyusinY;
    if (GjCnt > 1) {
        y = f.TyusinY - LapShift(ctx, GjCnt);
        // The shift has used up the whole taper, so this lap has only its stitch at the top.
        if (f.TenY >= y) return;
        if (y != f.TyusinY) Sew(ctx, y, y >= ctx.SetnY ? upper(y) : lower(y), 14);
    }
    while (y - p28 > ctx.SetnY && y - p28 > f.TenY) {
        y -= p28;
        Sew(ctx, y, upper(y), 14);
    }
    while (f.TenY < y - p28) {
        y -= p28;
        Sew(ctx, y, lower(y), 14);
    }
}
