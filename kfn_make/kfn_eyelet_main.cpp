// Eyelet first end, main lap: up the left band and the left taper, round
// the eyelet, down the right taper and the right band with the standard
// knife drops.
#include "kfn2_geometry.h"
#include "kfn_builders.h"
#include "kfn_eyelet.h"

using namespace sq5::kfn2;

// Sews the main lap as a full-width zigzag in five steps: left side, left taper, round, right
// taper and right side. Stitch edges follow a pitch index counted from the run base L, odd for
// inner and even for outer, which each step works out again from the frame so that the zigzag
// joins up between steps. Extra stitches at the eyelet centre height correct the parity where a
// taper meets the round. Knives are checked only on the way down, before the stitch that ends each
// span.
void BuildEyeletLeftSide(KfnContext& ctx) {
    const int16_t y0 = ctx.Zahyou_Y, x0 = ctx.Zahyou_X;
    const int p4 = ctx.P(4), p5 = ctx.P(5);
    const int xo = -p4 - p5, xi = -p4;
    const float p = ctx.M_PD.p7;
    float start = 0;
    int16_t end = 0, j = 0;
    ComputeEyeletSideRun(ctx, start, end, j);
    float y = start;
    if (ctx.Shape() == 16) {
        const int xm = -p4 - p5 / 2;
        if (!(y == y0 && xm == x0)) Sew(ctx, y, xm, 17);
        Sew(ctx, y, xo, 17);
    } else {
        for (int i = 0; i <= j; ++i) {
            y = start + static_cast<float>(i) * p;
            const int x = (i % 2) == (j % 2) ? xo : xi;
            // Grid stitches below the current Y are skipped so that the run does not turn back
            // down, and one on the current point is skipped as a repeat.
            if (y < y0 || (y == y0 && x == x0)) continue;
            Sew(ctx, y, x, 17);
        }
    }
    for (int i = 1; end >= y + p; ++i) {
        y += p;
        Sew(ctx, y, (i % 2) ? xi : xo, 17);
    }
    ctx.Zahyou_Y = sq5::StoreCoord(ctx, y);
}

void BuildEyeletLeftTaper(KfnContext& ctx) {
    const EyeletFrame f = EyeletGeometry(ctx);
    const int p4 = ctx.P(4), p5 = ctx.P(5);
    const float p = ctx.M_PD.p7;
    const int k0 = PitchCount(f.TenY - f.L, p);
    float y = static_cast<float>(f.L) + static_cast<float>(k0) * p;
    int k = k0 + 1;
    // Moves the tangent line out by P(4), so the inner edge meets the straight band at x = -P(4)
    // when y is TenY.
    const double c1 = f.TenY + p4 * ctx.SesLeftKata;
    while (y + p < ctx.SetnY && f.TyusinY > y + p) {
        y += p;
        const double x = (y - c1) / ctx.SesLeftKata;
        Sew(ctx, y, (k % 2) ? TruncInt(x) : TruncInt(x - p5), 23);
        ++k;
    }
    const double xa = ctx.SesLeftSetnX - p4, xb = -f.r - p4;
    while (f.TyusinY > y + p) {
        y += p;
        const double x = LineX(xa, ctx.SetnY, xb, f.TyusinY, y);
        Sew(ctx, y, (k % 2) ? TruncInt(x) : TruncInt(x - p5), 23);
        ++k;
    }
    // The round opens with an outer point, so an inner one must come just before it. An odd k
    // shows it is still due, and it is sewn at the centre height.
    if (k % 2) {
        Sew(ctx, f.TyusinY, -f.r - p4, 23);
        y = f.TyusinY;
    }
    ctx.Zahyou_Y = sq5::StoreCoord(ctx, y);
}

void BuildEyeletRound(KfnContext& ctx) {
    const int n = ctx.P(15);
    // The inner angles sit between neighbouring outer ones, so that table needs one entry fewer.
    double outer[20], inner[19];
    int kh = 0;
    const int count = BuildOuterAngles(outer, 20, n, 0.0, kh);
    if (count == 0) return RefuseGeometry(ctx);
    BuildInnerAngles(outer, count, n, inner, 19);
    SetEyeletEllipses(ctx);
    const EllipseRecord& e = ctx.EndEllipse;
    const int c = e.CentreY;
    // Outer and inner points alternate from left to right. The last inner point is followed by the
    // outer one at centre height, which replaces table entry 0.
    for (int k = count - 1; k >= 1; --k) {
        const auto o = EyeletEllipsePoint(e.LeftOuterX, e.OuterY, c, outer[k], FormOf(k, kh));
        Sew(ctx, o.y, o.x, 21);
        const auto i = EyeletEllipsePoint(e.LeftInnerX, e.InnerY, c, inner[k - 1], k > kh ? 0 : 2);
        Sew(ctx, i.y, i.x, 21);
    }
    Sew(ctx, c, TruncInt(e.LeftOuterX), 21);
}

void BuildEyeletRightTaper(KfnContext& ctx) {
    const EyeletFrame f = EyeletGeometry(ctx);
    const float p = ctx.M_PD.p7;
    const int sw = 61;
    int n = PitchCount(f.TyusinY - f.L, p);
    const float s = RemainderOf(f.TyusinY - f.L, p);
    auto xFor = [&](int idx, double y, bool upper) {
        const TaperX t = EyeletRightTaperX(ctx, f, y, upper);
        return (idx % 2) ? t.inner : t.outer;
    };
    float v = f.TyusinY;
    // The round has just ended on the outer edge. If the next grid index is even, an inner stitch
    // goes in first: a height of 50 at pitch 8 gives n = 6 with 2 left over, so it is needed,
    // while 48 gives n = 6 with nothing left, index 5 follows and it is not.
    if ((s > 0 && n % 2 == 0) || (s == 0 && n % 2 != 0)) Sew(ctx, f.TyusinY, f.r + ctx.P(4), 54);
    const float y1 = f.TyusinY - s;
    if (s != 0 && f.TenY < y1) {
        EyeletKnifeCheck(ctx, sw, f.TyusinY, y1, f.TenY);
        Sew(ctx, y1, xFor(n, y1, y1 >= ctx.SetnY), 54);
        v = y1;
    }
    // This holds with or without a remainder: when it is 0, index n is the centre height itself,
    // where the round ended.
    --n;
    EyeletKnifeCheck(ctx, sw, v, v - p, f.TenY);
    while (v - p > ctx.SetnY && f.TenY < v - p) {
        v -= p;
        Sew(ctx, v, xFor(n, v, true), 54);
        EyeletKnifeCheck(ctx, sw, v, v - p, f.TenY);
        --n;
    }
    EyeletKnifeCheck(ctx, sw, v, v - p, f.TenY);
    while (f.TenY < v - p) {
        v -= p;
        Sew(ctx, v, xFor(n, v, false), 54);
        EyeletKnifeCheck(ctx, sw, v, v - p, f.TenY);
        --n;
    }
    // Covers the last stretch above TenY, which the span checks leave out; a knife at TenY itself
    // is left to the right side.
    KnifeWhen(ctx, sw, [&](double k) { return f.TenY < k && k <= v; });
    ctx.Zahyou_Y = sq5::StoreCoord(ctx, v);
}

void BuildEyeletRightSide(KfnContext& ctx) {
    const EyeletFrame f = EyeletGeometry(ctx);
    const float p = ctx.M_PD.p7;
    const int sw = 61;
    const int xi = ctx.P(3), xo = ctx.P(3) + ctx.M_PD.w;
    int n = PitchCount(f.TenY - f.L, p);
    // First grid height at or below TenY. With TenY 50 above the base and pitch 8 it is 48 above,
    // at index 6, and the steps then reach the base at index 0, on the outer edge.
    const float y1 = f.TenY - RemainderOf(f.TenY - f.L, p);
    auto xFor = [&](int idx) { return (idx % 2) ? xi : xo; };
    EyeletKnifeCheck(ctx, sw, f.TenY, y1, f.L);
    // A first point that repeats the current point is left out.
    if (!(TruncInt(y1) == ctx.Zahyou_Y && xFor(n) == ctx.Zahyou_X)) Sew(ctx, y1, xFor(n), 18);
    --n;
    float y = y1;
    EyeletKnifeCheck(ctx, sw, y, y - p, f.L);
    while (f.L < y - p) {
        y -= p;
        Sew(ctx, y, xFor(n), 18);
        EyeletKnifeCheck(ctx, sw, y, y - p, f.L);
        --n;
    }
    KnifeWhen(ctx, sw, [&](double k) { return f.L < k && k <= y; });
    // The base is sewn from the frame value and not from the running float, so rounding gathered
    // in y cannot shift the end of the band. A knife exactly at the base drops after this stitch.
    Sew(ctx, f.L, xFor(n), 18);
    KnifeWhen(ctx, sw, [&](double k) { return k == f.L; });
    ctx.Zahyou_Y = f.L;
}
