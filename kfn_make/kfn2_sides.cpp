// Side runs shared by the first laps and the half-moon main lap.
#include "kfn2_sides.h"

#include "kfn2_geometry.h"

namespace sq5::kfn2 {

// Lays side stitches up the left band and down the right band on a grid of pitch p7 counted from a
// run base. GridRun finds the lowest grid point, LeftZigzag climbs from it and stops short of the
// end, and the right runs descend exactly to b and leave it in Zahyou_Y. Knife checks accompany
// the downward moves.
LeftRun GridRun(const KfnContext& ctx, int base, int end, bool fromBase) {
    LeftRun r;
    const float p = ctx.M_PD.p7;
    const int diff = base - ctx.TomeEndY;
    // Base 100, TomeEndY 20 and p 3 give j = 26 and start 22, the lowest grid point not below
    // TomeEndY.
    if (!fromBase && diff > 0) r.j = static_cast<int16_t>(PitchCount(diff, p));
    r.start = static_cast<float>(base) - static_cast<float>(r.j) * p;
    r.end = static_cast<int16_t>(end);
    return r;
}

int LeftZigzag(KfnContext& ctx, const LeftRun& run, bool middleFirst, bool skipBelow, int xo,
               int xi, int kind, float& y) {
    const int16_t y0 = ctx.Zahyou_Y, x0 = ctx.Zahyou_X;
    const float p = ctx.M_PD.p7;
    y = run.start;
    if (middleFirst) {
        const int xm = -ctx.P(4) - ctx.P(5) / 2;
        if (!(y == y0 && xm == x0)) Sew(ctx, y, xm, kind);
        Sew(ctx, y, xo, kind);
    } else {
        for (int i = 0; i <= run.j; ++i) {
            y = run.start + static_cast<float>(i) * p;
            // Matching the parity of j puts the point at the run base (i == j) on xo, so the climb
            // below can always begin with xi.
            const int x = (i % 2) == (run.j % 2) ? xo : xi;
            const bool atEntry = y == y0 && x == x0;
            if (skipBelow ? (y < y0 || atEntry) : (i == 0 && atEntry)) continue;
            Sew(ctx, y, x, kind);
        }
    }
    int i = 1;
    // The strict test keeps run.end itself unsewn; the parity of the returned i tells which edge
    // comes next.
    while (static_cast<double>(run.end) > static_cast<double>(y) + p) {
        y = static_cast<float>(static_cast<double>(y) + p);
        Sew(ctx, y, (i % 2) ? xi : xo, kind);
        ++i;
    }
    return i;
}

void CheckMove(KfnContext& ctx, int sw, double y, double yNext, int b) {
    if (yNext <= b) return;
    // The window includes y but not yNext, so a knife exactly on a stitch belongs to the move that
    // leaves it, not to both moves.
    KnifeWhen(ctx, sw, [&](double m) { return y >= m && yNext < m; });
}

void CheckBeforeLast(KfnContext& ctx, int sw, double y, int b) {
    KnifeWhen(ctx, sw, [&](double m) { return y >= m && m > b; });
}

void CheckAfterLast(KfnContext& ctx, int sw, int b) {
    KnifeWhen(ctx, sw, [&](double m) { return m == b; });
}

void RightZigzag(KfnContext& ctx, int top, int anchor, int b, int xi, int xo, int kind, int sw) {
    const float p = ctx.M_PD.p7;
    const float a = RemainderOf(top - anchor, p);
    int n = PitchCount(top - anchor, p);
    auto xFor = [&](int idx) { return (idx % 2) ? xi : xo; };
    // Sews the top only where the grid parity would otherwise start on xo. With top 97, anchor 90
    // and p 3, a is 1 and n is 2: top goes on xi, then 96 on xo.
    if ((a > 0 && n % 2 == 0) || (a == 0 && n % 2 != 0)) Sew(ctx, top, xi, kind);
    float y = static_cast<float>(top);
    if (a != 0) {
        CheckMove(ctx, sw, y, y - a, b);
        y = static_cast<float>(top) - a;
        Sew(ctx, y, xFor(n), kind);
    }
    // n may pass below 0 under the anchor; an odd negative index still leaves a nonzero remainder,
    // so the edges keep alternating.
    --n;
    while (b < static_cast<double>(y) - p) {
        CheckMove(ctx, sw, y, static_cast<double>(y) - p, b);
        y = static_cast<float>(static_cast<double>(y) - p);
        Sew(ctx, y, xFor(n), kind);
        --n;
    }
    // At most one pitch is left here, and this stitch ends on b whether or not b lies on the grid.
    CheckBeforeLast(ctx, sw, y, b);
    Sew(ctx, b, xFor(n), kind);
    CheckAfterLast(ctx, sw, b);
    ctx.Zahyou_Y = sq5::StoreCoord(ctx, b);
}

void RightStraight(KfnContext& ctx, int top, int anchor, int b, int x, int kind, int sw) {
    const float p = ctx.M_PD.p7;
    const float a = RemainderOf(top - anchor, p);
    // Unlike the zigzag, top itself is not sewn; the first stitch is one step below it.
    float y = static_cast<float>(top);
    if (a != 0) {
        CheckMove(ctx, sw, y, y - a, b);
        y = static_cast<float>(top) - a;
        Sew(ctx, y, x, kind);
    }
    while (b < static_cast<double>(y) - p) {
        CheckMove(ctx, sw, y, static_cast<double>(y) - p, b);
        y = static_cast<float>(static_cast<double>(y) - p);
        Sew(ctx, y, x, kind);
    }
    CheckBeforeLast(ctx, sw, y, b);
    Sew(ctx, b, x, kind);
    CheckAfterLast(ctx, sw, b);
    ctx.Zahyou_Y = sq5::StoreCoord(ctx, b);
}

int16_t RadialT(const KfnContext& ctx) {
    return static_cast<int16_t>(FirstEndStartY(ctx) - ctx.MeanSlotWidth);
}

int16_t RadialL(const KfnContext& ctx) {
    const int shape = ctx.Shape();
    return (shape == 2 || shape == 22 || shape == 27) ? ctx.P(8) : ctx.P(18);
}

int16_t RadialFirstLapEnd(const KfnContext& ctx) {
    const int shape = ctx.Shape();
    // These shapes end the first lap halfway up their run base, while the others go to the same
    // value RadialL gives.
    if (shape == 2 || shape == 22) return static_cast<int16_t>(ctx.P(8) / 2);
    if (shape == 27) return ctx.P(8);
    return ctx.P(18);
}

LeftRun RadialRun(const KfnContext& ctx) {
    const int shape = ctx.Shape();
    // Shapes 17 and 27 start at the base itself, with no grid points beneath it.
    return GridRun(ctx, RadialL(ctx), RadialT(ctx), shape == 17 || shape == 27);
}

}  // namespace sq5::kfn2
