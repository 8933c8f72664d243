// Square first end: bar span, the overcasts along both sides, the approach,
// the cross bar and the end bar.
#include <cstdlib>

#include "kfn_builders.h"
#include "kfn_records.h"
#include "kfn_shared_runs.h"

using sq5::PutSew;
using sq5::PutSewF;

namespace {

// Run base L and end base T of the square family; false for other shapes.
bool SquareBases(const KfnContext& ctx, int& L, int& T) {
    // The square shapes share this distance from L to T; the base differs, and shape 3 also takes
    // off the slot width. With P(8) = 60 and a rest of 300, shape 0 gives L = 60 and T = 360.
    const int rest = ctx.P(23) + ctx.P(2) + ctx.P(22);
    switch (ctx.Shape()) {
        case 0: case 20: case 25: L = ctx.P(8); T = static_cast<int16_t>(L + rest); return true;
        case 3: L = ctx.P(18); T = static_cast<int16_t>(L - ctx.MeanSlotWidth + rest); return true;
        case 10: case 15: L = ctx.P(18); T = static_cast<int16_t>(L + rest); return true;
        default: return false;
    }
}

// Record and cursor step belong together: without the increment the next test would find the same
// position and drop the knife there again.
void DropKnife(KfnContext& ctx) {
    sq5::PutKnife(ctx);
    ++ctx.MesPY_Cnt;
}

// Must hold before MesPY[MesPY_Cnt] is read, because the cursor may stand past MesPY_End. A list
// with MesPY_End at -1 gives false.
bool KnifeOn(const KfnContext& ctx) { return ctx.P(61) == 1 && ctx.KnivesRemain(); }

// Knife drop when the next position k lies in (y - step, y] and y - step > L.
void KnifeInStep(KfnContext& ctx, double y, double step, int L) {
    if (!KnifeOn(ctx)) return;
    const double k = ctx.MesPY[ctx.MesPY_Cnt];
    // With y = 100, step = 5 and L = 50, position 98 drops now, while 95 waits for the next step.
    // One call handles at most one position.
    if (k <= y && k > y - step && y - step > L) DropKnife(ctx);
}

}  // namespace

// Widens the band's extreme edges by P(11) on the left and P(10) on the right. It has to run
// before the approach, the cross bar and the end bar, which read both limits from the context.
void SetBarSpan(KfnContext& ctx) {
    const BandEdgeX e = BandEdges(ctx);
    const SmallBig sb = FindSmallBig(static_cast<int16_t>(e.XO_L), static_cast<int16_t>(e.XI_L),
                                     static_cast<int16_t>(e.XI_R), static_cast<int16_t>(e.XO_R));
    ctx.BarLeftX = static_cast<int16_t>(sb.Small - ctx.P(11));
    ctx.BarRightX = static_cast<int16_t>(sb.Big + ctx.P(10));
}

// Lays the pitch grid downwards from L so that a stitch lands exactly on L. With L = 100, TomeEndY
// = 40 and p = 7, j is 8 and the start is 44. Shapes 15 and 25 start on L itself. For a shape
// without square bases the outputs stay as the caller set them.
void ComputeSquareLeftRun(KfnContext& ctx, float& Za_YStart, int16_t& Za_YEnd, int16_t& j) {
    int L = 0, T = 0;
    if (!SquareBases(ctx, L, T)) return;
    const int shape = ctx.Shape();
    const double p = ctx.M_PD.p7;
    int n = 0;
    if (shape != 15 && shape != 25 && L - ctx.TomeEndY > 0)
        n = static_cast<int>(static_cast<double>(L - ctx.TomeEndY) / p);
    j = static_cast<int16_t>(n);
    Za_YStart = static_cast<float>(L - n * p);
    Za_YEnd = static_cast<int16_t>(T);
}

void BuildSquareLeftOvercast(KfnContext& ctx) {
    const int Y0 = ctx.Zahyou_Y, X0 = ctx.Zahyou_X;
    float S = 0;
    int16_t T = 0, n = 0;
    ComputeSquareLeftRun(ctx, S, T, n);
    const BandEdgeX e = BandEdges(ctx);
    const double p = ctx.M_PD.p7;
    auto sideOf = [&](int i) { return (i % 2 == 0) ? e.XO_L : e.XI_L; };
    float y = S;
    if (ctx.Shape() == 15) {
        // Skips the opening stitch when the needle already stands there, which avoids a second
        // stitch in the same hole.
        if (!(static_cast<int>(y) == Y0 && e.XM_L == X0)) PutSewF(ctx, y, e.XM_L, 2);
        PutSewF(ctx, y, e.XO_L, 2);
    } else {
        for (int i = 0; i <= n; ++i) {
            y = static_cast<float>(i * p + S);
            // Matching the parity of n puts the stitch at i = n, on L, at XO_L. The climb below
            // can therefore begin with i = 1 on XI_L, whether n is odd or even.
            const int X = ((i % 2) == (n % 2)) ? e.XO_L : e.XI_L;
            ctx.Zahyou_X = sq5::StoreCoord(ctx, X);
            if (y >= Y0 && !(y == Y0 && X == X0)) PutSewF(ctx, y, X, 2);
        }
    }
    int i = 1;
    while (T > y + p) {
        y = static_cast<float>(y + p);
        PutSewF(ctx, y, sideOf(i), 2);
        ++i;
    }
    // The loop stopped less than or exactly one pitch below T, so this is the first grid height at
    // or above T. With T = 100, P(9) = 40 and p = 7, a height of 103 lies below E = 120, so
    // stitches follow at 103 and 110. A second stitch beyond E is pulled back to E.
    y = static_cast<float>(y + p);
    const int E = T + ctx.P(9) / 2;
    if (y < E) {
        PutSewF(ctx, y, sideOf(i), 2);
        ++i;
        y = static_cast<float>(y + p);
        if (y > E) y = static_cast<float>(E);
        PutSewF(ctx, y, sideOf(i), 2);
    } else {
        y = static_cast<float>(E);
        PutSewF(ctx, y, sideOf(i), 2);
    }
    ctx.Zahyou_Y = sq5::StoreCoord(ctx, y);
}

// Descends from T to L. The odd remainder is used up in the first step, so that the later stitches
// lie whole pitches above L and the last one meets it.
void BuildSquareRightOvercast(KfnContext& ctx) {
    int L = 0, T = 0;
    if (!SquareBases(ctx, L, T)) return;
    const BandEdgeX e = BandEdges(ctx);
    const double p = ctx.M_PD.p7;
    float y = static_cast<float>(T);
    // The remainder is worked out in tenths of a unit. With T - L = 100 and p = 7, 1000 % 70 gives
    // r = 2, and the 98 left are n = 14 pitches.
    const int modulus = static_cast<int>(p * 10);
    const int rem = modulus != 0 ? static_cast<int>((y - L) * 10) % modulus : 0;
    const float r = static_cast<float>(rem / 10.0);
    int n = static_cast<int>((y - L) / p);
    auto sideOf = [&](int c) { return (c % 2 == 0) ? e.XO_R : e.XI_R; };

    // This is the side opposite to sideOf(n), so the zigzag alternates from the first stitch. It
    // is left out when the end bar already finished on that side.
    const int top = (n % 2 != 0) ? e.XO_R : e.XI_R;
    if (top != ctx.Zahyou_X) {
        PutSewF(ctx, y, top, 4);
        KnifeInStep(ctx, y, r, L);
    }
    y = static_cast<float>(y - r);
    PutSewF(ctx, y, sideOf(n), 4);
    --n;
    KnifeInStep(ctx, y, p, L);
    while (y - p > L) {
        y = static_cast<float>(y - p);
        PutSewF(ctx, y, sideOf(n), 4);
        KnifeInStep(ctx, y, p, L);
        --n;
    }
    // KnifeInStep declines the step that reaches L, so a position between L and the last stitch is
    // caught here; one exactly on L waits until L is sewn.
    if (KnifeOn(ctx)) {
        const int k = ctx.MesPY[ctx.MesPY_Cnt];
        if (k <= y && k > L) DropKnife(ctx);
    }
    PutSew(ctx, L, sideOf(n), 4);
    if (KnifeOn(ctx) && ctx.MesPY[ctx.MesPY_Cnt] == L) DropKnife(ctx);
    ctx.Zahyou_Y = sq5::StoreCoord(ctx, L);
}

// Sews only the points between here and the target, keeping each part under 150 in X and 60 in Y.
// For dX = 400 and dY = 30, n is 2 and each part is 133 by 10. The target stitch is left to the
// next builder.
void AppendSplitStitches(KfnContext& ctx, int16_t targetY, int16_t targetX, int kind) {
    const int dX = static_cast<int16_t>(targetX - ctx.Zahyou_X);
    const int dY = static_cast<int16_t>(targetY - ctx.Zahyou_Y);
    const int nx = std::abs(dX) / 150, ny = std::abs(dY) / 60;
    const int n = nx > ny ? nx : ny;
    const int sX = dX / (n + 1), sY = dY / (n + 1);
    for (int i = 1; i <= n; ++i) PutSew(ctx, ctx.Zahyou_Y + sY, ctx.Zahyou_X + sX, kind);
}

void BuildFirstEndApproach(KfnContext& ctx) {
    const int rest = ctx.P(23) + ctx.P(2) + ctx.P(22) + ctx.P(9);
    switch (ctx.Shape()) {
        case 0: case 20: case 25:
            AppendSplitStitches(ctx, static_cast<int16_t>(ctx.P(8) + rest), ctx.BarRightX, 3);
            break;
        case 3:
            AppendSplitStitches(ctx, static_cast<int16_t>(ctx.P(18) - ctx.MeanSlotWidth + rest),
                                ctx.BarRightX, 3);
            break;
        case 10: case 15:
            AppendSplitStitches(ctx, static_cast<int16_t>(ctx.P(18) + rest), ctx.BarRightX, 3);
            break;
        case 6: case 7: case 13: case 18: case 23: case 28: {
            const int16_t y0 = ctx.Zahyou_Y;
            AppendSplitStitches(ctx, static_cast<int16_t>(y0 + ctx.P(18)), 0, 3);
            // Only Y goes back to its earlier value after the split stitches.
            ctx.Zahyou_Y = y0;
            break;
        }
        default: break;
    }
}

void BuildSquareEndCrossBar(KfnContext& ctx) {
    int L = 0, T = 0;
    if (!SquareBases(ctx, L, T)) return;
    const int Y0 = ctx.Zahyou_Y, X0 = ctx.Zahyou_X;
    const int XE = ctx.BarRightX - 10;
    const int YU = T + ctx.P(9) - 10;
    int YD = T + 10;
    // Limits the zigzag height to 200 by raising its lower row: T = 100 and P(9) = 300 give YU =
    // 390 and YD = 190 instead of 110.
    if (YU - YD > 200) YD = YU - 200;
    const int step = ctx.P(36);
    if (YD == Y0 && ctx.BarLeftX + 10 == X0) {
        ctx.Zahyou_Y = sq5::StoreCoord(ctx, YD);
        ctx.Zahyou_X = sq5::StoreCoord(ctx, ctx.BarLeftX + 10);
    } else {
        PutSew(ctx, YD, ctx.BarLeftX + 10, 8);
    }
    int i = 1;
    while (ctx.Zahyou_X + step < XE) {
        PutSew(ctx, (i % 2 != 0) ? YU : YD, ctx.Zahyou_X + step, 8);
        ++i;
    }
    PutSew(ctx, (i % 2 != 0) ? YU : YD, XE, 8);
}

// Rows run down from T + P(9) at the bar-tack pitch. With P(9) = 40 and a pitch of 15 they lie 40,
// 25, 10 and 0 above T; the top and bottom rows are sewn to both sides. The first point is the
// target of BuildFirstEndApproach.
void BuildSquareEnd(KfnContext& ctx) {
    int L = 0, T = 0;
    if (!SquareBases(ctx, L, T)) return;
    const double b = ctx.M_PD.p21;
    auto sideOf = [&](int k) { return (k % 2 == 0) ? ctx.BarRightX : ctx.BarLeftX; };
    float y = static_cast<float>(T + ctx.P(9));
    PutSewF(ctx, y, sideOf(0), 3);
    PutSewF(ctx, y, sideOf(1), 3);
    int k = 2;
    while (y - b > T) {
        y = static_cast<float>(y - b);
        PutSewF(ctx, y, sideOf(k), 3);
        ++k;
    }
    PutSew(ctx, T, sideOf(k), 3);
    ++k;
    PutSew(ctx, T, sideOf(k), 3);
    ctx.Zahyou_Y = sq5::StoreCoord(ctx, T);
}
