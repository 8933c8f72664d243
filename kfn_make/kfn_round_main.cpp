// Round first end, main lap: zigzag up the left band, both bands bent round
// the first end on the curves of the round end record, zigzag down the
// right band with the standard knife drops.
#include "kfn2_geometry.h"
#include "kfn2_round_runs.h"
#include "kfn_builders.h"
#include "kfn_round.h"

using namespace sq5::kfn2;

namespace sq5::kfn2 {

// The base height L is P8 for shapes 8, 24 and 29 and P18 for the rest. Shape 29 shares that base
// but takes RE from L like the other shapes, while 8 and 24 halve it, so the two tests on the
// shape cannot be merged.
RoundFrame RoundGeometry(const KfnContext& ctx) {
    RoundFrame f;
    const int shape = ctx.Shape();
    const bool p8Base = shape == 8 || shape == 24 || shape == 29;
    f.L = p8Base ? ctx.P(8) : ctx.P(18);
    f.T = FirstEndStartY(ctx);
    f.runFromBase = shape == 19 || shape == 29;
    f.RE = (shape == 8 || shape == 24) ? static_cast<int16_t>(ctx.P(8) / 2) : f.L;
    return f;
}

// Modes A and B accept knife positions from y down to, but not including, y - step, so
// neighbouring steps do not claim the same position. They refuse a step that would reach the
// bound; C takes that last stretch and D the bound itself. With y 100, step 30 and bound 50, A
// takes above 70 up to 100, C above 50 up to 70, and D 50.
void SquareStyleCheck(KfnContext& ctx, int sw, char which, double y, double step, int bound) {
    switch (which) {
    case 'A':
    case 'B':
        KnifeWhen(ctx, sw, [&](double k) { return k <= y && k > y - step && y - step > bound; });
        break;
    case 'C': KnifeWhen(ctx, sw, [&](double k) { return k <= y && k > bound; }); break;
    default: KnifeWhen(ctx, sw, [&](double k) { return k == y; }); break;
    }
}

void SquareStyleDescent(KfnContext& ctx, float y, float r, float p, int bound, int n, int xEven,
                        int xOdd, int kind, int sw, bool alwaysRemainder) {
    auto xFor = [&](int idx) { return (idx % 2 == 0) ? xEven : xOdd; };
    if (alwaysRemainder || r != 0) {
        SquareStyleCheck(ctx, sw, 'A', y, r, bound);
        y -= r;
        Sew(ctx, y, xFor(n), kind);
    }
    // The count drops even when no remainder stitch was sewn, so it goes on matching the pitches
    // left. From y 100 with p 30, bound 10, n 3 and no remainder, the stitches fall at 70, 40 and
    // 10 with counts 2, 1 and 0.
    --n;
    SquareStyleCheck(ctx, sw, 'B', y, p, bound);
    // The strict comparison leaves a stitch that would land on the bound to the closing stitch
    // below, which would otherwise be sewn twice.
    while (y - p > bound) {
        y -= p;
        Sew(ctx, y, xFor(n), kind);
        SquareStyleCheck(ctx, sw, 'B', y, p, bound);
        --n;
    }
    SquareStyleCheck(ctx, sw, 'C', y, 0, bound);
    y = static_cast<float>(bound);
    Sew(ctx, bound, xFor(n), kind);
    SquareStyleCheck(ctx, sw, 'D', y, 0, bound);
}

}  // namespace sq5::kfn2

void BuildRoundLeftOvercast(KfnContext& ctx) {
    const RoundFrame f = RoundGeometry(ctx);
    const int16_t y0 = ctx.Zahyou_Y, x0 = ctx.Zahyou_X;
    const int p4 = ctx.P(4), p5 = ctx.P(5);
    const int xo = -p4 - p5, xi = -p4;
    const float p = ctx.M_PD.p7;
    const LeftRun run = GridRun(ctx, f.L, f.T, f.runFromBase);
    float y = y0;
    if (ctx.Shape() == 19) {
        y = run.start;
        const int xm = -p4 - p5 / 2;
        if (!(y == y0 && xm == x0)) Sew(ctx, y, xm, 37);
        Sew(ctx, y, xo, 37);
    } else {
        for (int i = 0; i <= run.j; ++i) {
            y = static_cast<float>(i) * p + run.start;
            // The parity is tied to run.j, so the last grid point lands on the outer edge xo
            // whatever the length of the run. The zigzag below relies on this when it starts with
            // xi.
            const int x = (i % 2) == (run.j % 2) ? xo : xi;
            ctx.Zahyou_X = sq5::StoreCoord(ctx, x);
            // Grid points below the current position are skipped, and so is a point equal to it,
            // which would give a stitch of no length.
            if (y >= y0 && !(y == y0 && x == x0)) Sew(ctx, y, x, 37);
        }
    }
    int i = 1;
    while (y + p < f.T) {
        y += p;
        Sew(ctx, y, (i % 2) ? xi : xo, 37);
        ++i;
    }
    // An odd counter means the last stitch was outer, so an inner one closes the band at T. From y
    // 100 with p 30, T 170 gives 130, 160 and a closing 170, but T 200 ends at 190 on the inner
    // edge without a closing stitch.
    if (i % 2) {
        y = f.T;
        Sew(ctx, f.T, xi, 37);
    }
    ctx.Zahyou_Y = sq5::StoreCoord(ctx, y);
}

// The curve record must be filled first, because the base, the offsets and both side signs are
// read from it. One counter k runs through the left side, the tip and the right side to keep the
// two curves alternating. With c 200, P18 100 and b 30 the left side sews 230, 260 and 290, the
// tip 300 twice, and the right side 290, 260, 230 and 200.
void BuildRoundEnd(KfnContext& ctx) {
    SetRoundEndEllipses(ctx);
    const RoundCurveRecord& r = RoundEndRecord;
    const int sl = ctx.FirstEndSides[0], sr = ctx.FirstEndSides[1];
    const int c = r.c, tip = c + ctx.P(18);  // refused when stored if beyond 16 bits
    const float b = ctx.M_PD.p21;
    float y = c;
    Sew(ctx, c, -ctx.P(4) - ctx.P(5), 41);
    int k = 1;
    while (y + b < tip) {
        y += b;
        const bool even = k % 2 == 0;
        Sew(ctx, y, RoundCurveX(r, y, even ? r.B1_L : r.B2_L, even ? r.O1_L : r.O2_L, true, sl), 41);
        ++k;
    }
    for (int t = 0; t < 2; ++t) {
        int x = (k % 2 == 0) ? r.O1_L : r.O2_L;
        // The tip uses the bare offset, so the mirroring that RoundCurveX applies to the left half
        // has to be repeated here.
        if (sl == 1) x = -x;
        Sew(ctx, tip, x, 41);
        ++k;
    }
    auto right = [&] {
        const bool even = k % 2 == 0;
        Sew(ctx, y, RoundCurveX(r, y, even ? r.B2_R : r.B1_R, even ? r.O2_R : r.O1_R, false, sr), 41);
        ++k;
    };
    // The first right point is sewn before y changes, at the height of the last left point, which
    // keeps both sides on the same rows.
    right();
    while (y - b >= c) {
        y -= b;
        right();
    }
    ctx.Zahyou_Y = sq5::StoreCoord(ctx, y);
}

void BuildRoundRightOvercast(KfnContext& ctx) {
    const RoundFrame f = RoundGeometry(ctx);
    const int xi = ctx.P(3), xo = ctx.P(3) + ctx.M_PD.w;
    const float p = ctx.M_PD.p7;
    float y = f.T;
    const float r = RemainderOf(f.T - f.L, p);
    const int n = PitchCount(ctx.Zahyou_Y - f.L, p);
    // This puts an inner stitch at T when the descent would begin on the outer edge. With a drop
    // of 65, p 30 and n 2, the remainder is 5: inner at T, outer at T - 5, inner at T - 35, and
    // outer at L.
    if ((r > 0 && n % 2 == 0) || (r == 0 && n % 2 != 0)) Sew(ctx, f.T, xi, 39);
    SquareStyleDescent(ctx, y, r, p, f.L, n, xo, xi, 39, 61);
    ctx.Zahyou_Y = f.L;
}
