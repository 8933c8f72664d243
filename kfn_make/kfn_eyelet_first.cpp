// Eyelet first end, first lap of double sewing as a narrowed zigzag: the
// main lap's path inside bands narrowed by the double-sewing corrections,
// crossed against the main lap when the corrections are 0 and the crossed
// order is on.
#include "kfn2_geometry.h"
#include "kfn_builders.h"
#include "kfn_eyelet.h"

using namespace sq5::kfn2;

namespace {

// Sews the first lap as a zigzag inside bands narrowed by the h_kasa corrections, up the left,
// round the eyelet and down the right. Inner and outer stitches alternate by a pitch index counted
// from the run base L, and each step recomputes that index from the frame, so the alternation
// carries over from one step to the next. When a pair of corrections sums to 0 and P(25) is 1,
// inner and outer change places. StartEyeletFirstRightTaper has to run before
// BuildEyeletFirstRightTaper, which takes the first grid stitch as already sewn.
bool Crossed(const KfnContext& ctx, int a, int b) { return a + b == 0 && ctx.P(25) == 1; }

// X of the first lap's right taper for grid index n at height y.
int FirstRightTaperX(const KfnContext& ctx, const EyeletFrame& f, int n, double y, bool upper) {
    // An odd index gives the inner edge and an even one the outer: with edges 10 and 18 and
    // corrections 2 and 3, the stitches fall at 12 and 15.
    const TaperX t = EyeletRightTaperX(ctx, f, y, upper);
    const int rl = ctx.h_kasaRl, rr = ctx.h_kasaRr;
    if (Crossed(ctx, rl, rr)) return (n % 2) ? t.outer : t.inner;
    if (n % 2) return rl + rr != 0 ? t.inner + rl : t.inner;
    return rl + rr != 0 ? t.outer - rr : t.outer;
}

}  // namespace

void BuildEyeletFirstLeftSide(KfnContext& ctx) {
    const int16_t y0 = ctx.Zahyou_Y, x0 = ctx.Zahyou_X;
    const int p4 = ctx.P(4), p5 = ctx.P(5);
    const int ll = ctx.h_kasaLl, lr = ctx.h_kasaLr;
    // The corrections pull both edges inwards: P(4) 2, P(5) 10, left corrections 3 and 2 turn the
    // band -12 to -2 into -9 to -4.
    int xo = -p4 - p5 + ll, xi = -p4 - lr;
    if (Crossed(ctx, ll, lr)) std::swap(xo, xi);
    const float p = ctx.M_PD.p7;
    float start = 0;
    int16_t end = 0, j = 0;
    ComputeEyeletSideRun(ctx, start, end, j);
    float y = start;
    if (ctx.Shape() == 16) {
        const int xm = -p4 - p5 / 2;
        if (!(y == y0 && xm == x0)) Sew(ctx, y, xm, 19);
        Sew(ctx, y, xo, 19);
    } else {
        for (int i = 0; i <= j; ++i) {
            y = start + static_cast<float>(i) * p;
            // Matching the parity of i to that of j puts the stitch at i = j, the run base, on xo
            // whatever the number of pitches below it. The loop after this one relies on that and
            // starts with xi.
            const int x = (i % 2) == (j % 2) ? xo : xi;
            if (i == 0 && y == y0 && x == x0) continue;
            Sew(ctx, y, x, 19);
        }
    }
    for (int i = 1; end >= y + p; ++i) {
        y += p;
        Sew(ctx, y, (i % 2) ? xi : xo, 19);
    }
    ctx.Zahyou_Y = sq5::StoreCoord(ctx, y);
}

void BuildEyeletFirstLeftTaper(KfnContext& ctx) {
    const EyeletFrame f = EyeletGeometry(ctx);
    const int p4 = ctx.P(4), p5 = ctx.P(5);
    const int dL = ctx.h_kasaLl, dR = ctx.h_kasaLr;
    const bool crossed = Crossed(ctx, dL, dR);
    const float p = ctx.M_PD.p7;
    auto xFor = [&](int k, double x) {
        if (crossed) return (k % 2) ? TruncInt(x - p5) : TruncInt(x);
        return (k % 2) ? TruncInt(x - dR) : TruncInt(x - p5 + dL);
    };
    // The start height is rebuilt from the pitch grid rather than read from ctx.Zahyou_Y, which
    // holds only the stored coordinate; k is the index of the next stitch.
    const int k0 = PitchCount(f.TenY - f.L, p);
    float y = static_cast<float>(f.L) + static_cast<float>(k0) * p;
    int k = k0 + 1;
    const double c1 = f.TenY + p4 * ctx.SesLeftKata;
    while (y + p < ctx.SetnY && f.TyusinY > y + p) {
        y += p;
        Sew(ctx, y, xFor(k, (y - c1) / ctx.SesLeftKata), 53);
        ++k;
    }
    const double xa = ctx.SesLeftSetnX - p4, xb = -f.r - p4;
    while (f.TyusinY > y + p) {
        y += p;
        Sew(ctx, y, xFor(k, LineX(xa, ctx.SetnY, xb, f.TyusinY, y)), 53);
        ++k;
    }
    // The round opens on its ga/gb ellipse, so the taper has to end on the opposite edge. An odd k
    // means that stitch is still due, and it is put at the eyelet centre height.
    if (k % 2) {
        Sew(ctx, f.TyusinY, crossed ? -f.r - p4 - p5 : -f.r - p4 - dR, 53);
        y = f.TyusinY;
    }
    ctx.Zahyou_Y = sq5::StoreCoord(ctx, y);
}

void BuildEyeletFirstRound(KfnContext& ctx) {
    const int n = ctx.P(15);
    double outer[20], inner[19];
    int kh = 0;
    const int count = BuildOuterAngles(outer, 20, n, 0.0, kh);
    if (count == 0) return RefuseGeometry(ctx);
    BuildInnerAngles(outer, count, n, inner, 19);
    SetEyeletFirstEllipses(ctx, ctx.h_kasaLl, ctx.h_kasaLr);
    const EllipseRecord& e = ctx.EndEllipse;
    const bool crossed = Crossed(ctx, ctx.h_kasaLl, ctx.h_kasaLr);
    // The names follow sewing order, not position: ga and gb belong to the ellipse sewn first at
    // each angle, which is the inner one when crossed.
    const double ga = crossed ? e.LeftInnerX : e.LeftOuterX, gb = crossed ? e.InnerY : e.OuterY;
    const double na = crossed ? e.LeftOuterX : e.LeftInnerX, nb = crossed ? e.OuterY : e.InnerY;
    const int c = e.CentreY;
    for (int k = count - 1; k >= 1; --k) {
        const auto o = EyeletEllipsePoint(ga, gb, c, outer[k], FormOf(k, kh));
        Sew(ctx, o.y, o.x, 22);
        // inner[k - 1] lies half a step past outer[k - 1], between the two neighbouring outer
        // angles. It therefore never falls on the quarter turn and needs only the left and right
        // forms.
        const auto i = EyeletEllipsePoint(na, nb, c, inner[k - 1], k > kh ? 0 : 2);
        Sew(ctx, i.y, i.x, 22);
    }
    Sew(ctx, c, TruncInt(ga), 22);
}

void StartEyeletFirstRightTaper(KfnContext& ctx) {
    const EyeletFrame f = EyeletGeometry(ctx);
    const float p = ctx.M_PD.p7;
    const int n = PitchCount(f.TyusinY - f.L, p);
    const float s = RemainderOf(f.TyusinY - f.L, p);
    const bool crossed = Crossed(ctx, ctx.h_kasaRl, ctx.h_kasaRr);
    // The round ends on its first ellipse at centre height. If the next grid stitch would fall on
    // that same edge, one on the other edge goes between: a height of 50 at pitch 8 gives n = 6
    // and s = 2, so index 6 is due next and the extra stitch is sewn.
    if ((s > 0 && n % 2 == 0) || (s == 0 && n % 2 != 0))
        Sew(ctx, f.TyusinY, crossed ? f.r + ctx.P(4) + ctx.P(5) : f.r + ctx.P(4) + ctx.h_kasaRl, 55);
    float v = f.TyusinY;
    const float y1 = f.TyusinY - s;
    if (s != 0 && f.TenY < y1) {
        EyeletKnifeCheck(ctx, 63, f.TyusinY, y1, f.TenY);
        Sew(ctx, y1, FirstRightTaperX(ctx, f, n, y1, y1 >= ctx.SetnY), 55);
        v = y1;
    }
    EyeletKnifeCheck(ctx, 63, v, v - p, f.TenY);
}

void BuildEyeletFirstRightTaper(KfnContext& ctx) {
    const EyeletFrame f = EyeletGeometry(ctx);
    const float p = ctx.M_PD.p7;
    // Index n belongs to the stitch the start step has sewn, or to the centre height itself when
    // the remainder is 0, so this loop begins one lower.
    int n = PitchCount(f.TyusinY - f.L, p) - 1;
    float v = f.TyusinY - RemainderOf(f.TyusinY - f.L, p);
    while (v - p > ctx.SetnY && f.TenY < v - p) {
        v -= p;
        Sew(ctx, v, FirstRightTaperX(ctx, f, n, v, true), 55);
        EyeletKnifeCheck(ctx, 63, v, v - p, f.TenY);
        --n;
    }
    EyeletKnifeCheck(ctx, 63, v, v - p, f.TenY);
    while (f.TenY < v - p) {
        v -= p;
        Sew(ctx, v, FirstRightTaperX(ctx, f, n, v, false), 55);
        EyeletKnifeCheck(ctx, 63, v, v - p, f.TenY);
        --n;
    }
    KnifeWhen(ctx, 63, [&](double k) { return f.TenY < k && k <= v; });
    ctx.Zahyou_Y = sq5::StoreCoord(ctx, v);
}

void BuildEyeletFirstRightSide(KfnContext& ctx) {
    const EyeletFrame f = EyeletGeometry(ctx);
    const float p = ctx.M_PD.p7;
    const int16_t e = EyeletFirstLapBandEnd(ctx);
    const int p3 = ctx.P(3), w = ctx.M_PD.w;
    int xi = p3 + ctx.h_kasaRl, xo = p3 + w - ctx.h_kasaRr;
    if (Crossed(ctx, ctx.h_kasaRl, ctx.h_kasaRr)) std::swap(xi, xo);
    // For shapes 1 and 21 the band end is P(8) / 2, below the run base P(8), so the index can turn
    // negative. In C++ -1 % 2 is -1, which still counts as odd, and the alternation holds; a test
    // for == 1 would break it.
    auto xFor = [&](int idx) { return (idx % 2) ? xi : xo; };
    int n = PitchCount(f.TenY - f.L, p);
    const float y1 = f.TenY - RemainderOf(f.TenY - f.L, p);
    EyeletKnifeCheck(ctx, 63, f.TenY, y1, e);
    Sew(ctx, y1, xFor(n), 20);
    --n;
    float y = y1;
    EyeletKnifeCheck(ctx, 63, y, y - p, e);
    while (e < y - p) {
        y -= p;
        Sew(ctx, y, xFor(n), 20);
        EyeletKnifeCheck(ctx, 63, y, y - p, e);
        --n;
    }
    KnifeWhen(ctx, 63, [&](double k) { return e < k && k <= y; });
    Sew(ctx, e, xFor(n), 20);
    KnifeWhen(ctx, 63, [&](double k) { return k == e; });
    const int shape = ctx.Shape();
    // These shapes finish with an extra stitch in the middle of the band at the same height, while
    // 11 and 26 stop on the edge.
    if (shape == 1 || shape == 4 || shape == 16 || shape == 21) Sew(ctx, e, p3 + w / 2, 20);
    ctx.Zahyou_Y = e;
}
