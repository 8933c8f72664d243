// Square first end: the first lap of double sewing along both sides (it has
// no end of its own) and the underlay point of each underlay lap.
#include "kfn2_geometry.h"
#include "kfn2_round_runs.h"
#include "kfn_builders.h"

using namespace sq5::kfn2;

namespace {

// Sews the first lap of double sewing along a square-ended hole, and places one underlay point per
// lap at that end. Both sides take their heights from SquareGeometry: the left builders climb from
// the grid start past T and let LeftTail finish no higher than the middle of the first bar-tack,
// while the right builders go down from T to RE. Straight variants stay on the middle of the band,
// and zigzag variants swing between its edges. The current point in the context links the runs, so
// each run stores its final Y there.
struct SquareFrame {
    int16_t L = 0;   // run base, anchor of the right side's grid
    int16_t T = 0;   // foot of the first bar-tack
    int16_t RE = 0;  // end of the first lap's right side
    bool fromBase = false;
};

SquareFrame SquareGeometry(const KfnContext& ctx) {
    SquareFrame f;
    const int shape = ctx.Shape();
    const bool p8Base = shape == 0 || shape == 20 || shape == 25;
    f.L = p8Base ? ctx.P(8) : ctx.P(18);
    f.T = FirstEndStartY(ctx);
    f.fromBase = shape == 15 || shape == 25;
    // Shapes 0 and 20 carry the right side below L, to half of P(8): with P(8) = 60, L is 60 and
    // RE is 30. The pitch remainder is still measured from L.
    f.RE = (shape == 0 || shape == 20) ? static_cast<int16_t>(ctx.P(8) / 2) : f.L;
    return f;
}

// Tail of a left run: up to the middle of the first bar-tack, E = T + p9/2.
void LeftTail(KfnContext& ctx, float& y, int t, int& i, int xo, int xi, bool parity) {
    const float p = ctx.M_PD.p7;
    const int e = t + ctx.P(9) / 2;
    auto x = [&] { return parity ? ((i % 2) ? xi : xo) : xo; };
    // Expects y at most one pitch below t. With t = 500, P(9) = 40, p = 14 and y = 495, the
    // stitches fall at 509 and, cut back from 523, at 520. The caller gets the final y through the
    // reference.
    y += p;
    if (y < e) {
        Sew(ctx, y, x(), 12);
        ++i;
        y += p;
        if (y > e) y = static_cast<float>(e);
        Sew(ctx, y, x(), 12);
    } else {
        y = static_cast<float>(e);
        Sew(ctx, y, x(), 12);
    }
}

}  // namespace

void BuildSquareFirstLapLeftStraight(KfnContext& ctx) {
    const SquareFrame f = SquareGeometry(ctx);
    const int16_t x0 = ctx.Zahyou_X;
    const int xm = -ctx.P(4) - ctx.P(5) / 2;
    ctx.Zahyou_X = sq5::StoreCoord(ctx, xm);
    const LeftRun run = GridRun(ctx, f.L, f.T, f.fromBase);
    const float p = ctx.M_PD.p7;
    // The first point is skipped if the needle is already on it. The old X had to be saved above,
    // because Zahyou_X has been overwritten by now.
    const int i0 = (run.start == ctx.Zahyou_Y && xm == x0) ? 1 : 0;
    float y = run.start;
    for (int i = i0; i <= run.j; ++i) {
        y = static_cast<float>(i) * p + run.start;
        Sew(ctx, y, xm, 12);
    }
    while (f.T > y + p) {
        y += p;
        Sew(ctx, y, xm, 12);
    }
    int i = 0;
    LeftTail(ctx, y, f.T, i, xm, xm, false);
    ctx.Zahyou_Y = sq5::StoreCoord(ctx, y);
}

void BuildSquareFirstLapLeftZigzag(KfnContext& ctx) {
    const SquareFrame f = SquareGeometry(ctx);
    const int16_t y0 = ctx.Zahyou_Y, x0 = ctx.Zahyou_X;
    const int p4 = ctx.P(4), p5 = ctx.P(5);
    int xo = 0, xi = 0;
    LeftBandEdges(ctx, xo, xi);
    if (LeftCrossed(ctx)) std::swap(xo, xi);
    const int xm = -p4 - p5 / 2;
    const float p = ctx.M_PD.p7;
    const LeftRun run = GridRun(ctx, f.L, f.T, f.fromBase);
    float y = run.start;
    if (ctx.Shape() == 15) {
        if (!(y == y0 && xm == x0)) Sew(ctx, y, xm, 12);
        Sew(ctx, y, xo, 12);
    } else {
        for (int i = 0; i <= run.j; ++i) {
            y = static_cast<float>(i) * p + run.start;
            // The stitch at i = run.j lands on xo for odd and even j alike, so the climb can go on
            // with xi at i = 1.
            const int x = (i % 2) == (run.j % 2) ? xo : xi;
            ctx.Zahyou_X = sq5::StoreCoord(ctx, x);
            if (!(i == 0 && y == y0 && x == x0)) Sew(ctx, y, x, 12);
        }
    }
    int i = 1;
    while (f.T > y + p) {
        y += p;
        Sew(ctx, y, (i % 2) ? xi : xo, 12);
        ++i;
    }
    LeftTail(ctx, y, f.T, i, xo, xi, true);
    // Closes the zigzag on the middle of the band, at the height LeftTail reached.
    Sew(ctx, y, xm, 12);
    ctx.Zahyou_Y = sq5::StoreCoord(ctx, y);
}

void BuildSquareFirstLapRightStraight(KfnContext& ctx) {
    const SquareFrame f = SquareGeometry(ctx);
    const float p = ctx.M_PD.p7;
    const int xm = ctx.P(3) + ctx.M_PD.w / 2;
    float y = f.T;
    // The remainder comes from T - L, not T - RE, which keeps the right side on the grid anchored
    // at L even when the lap runs further down.
    const float r = RemainderOf(f.T - f.L, p);
    Sew(ctx, f.T, xm, 13);
    SquareStyleDescent(ctx, y, r, p, f.RE, 0, xm, xm, 13, 63);
    ctx.Zahyou_Y = f.RE;
}

void BuildSquareFirstLapRightZigzag(KfnContext& ctx) {
    const SquareFrame f = SquareGeometry(ctx);
    const float p = ctx.M_PD.p7;
    int xl = 0, xr = 0;
    RightBandEdges(ctx, xl, xr);
    if (RightCrossed(ctx)) std::swap(xl, xr);
    const int xm = ctx.P(3) + ctx.M_PD.w / 2;
    const float y = f.T;
    const float r = RemainderOf(f.T - f.L, p);
    const int n = PitchCount(f.T - f.L, p);
    Sew(ctx, f.T, xm, 13);
    SquareStyleDescent(ctx, y, r, p, f.RE, n, xr, xl, 13, 63, true);
    const int shape = ctx.Shape();
    // Shapes 10 and 25 end without this closing point on the middle of the band.
    if (shape != 10 && shape != 25) Sew(ctx, f.RE, xm, 13);
    ctx.Zahyou_Y = f.RE;
}

void BuildUnderlaySquareEnd(KfnContext& ctx, int16_t GjCnt) {
    const int t = FirstEndStartY(ctx), p9 = ctx.P(9), p27 = ctx.P(27);
    int y = t + p9;
    // Each later lap sits lower by a share of the bar-tack: with P(9) = 40 and P(27) = 4, laps 1
    // to 4 lie 40, 30, 20 and 10 above t. The test on p27 prevents a division by zero.
    if (ctx.P(33) != 0 && p27 != 0) y = t + p9 - (p9 * (GjCnt - 1)) / p27;
    Sew(ctx, y, 0, 14);
}
