// Square second end, straight bar-tack, the bar zigzag before either, the
// right tail of the straight bar-tack and their underlay corner point.
#include "kfn_builders.h"
#include "kfn_records.h"

using sq5::PutSew;
using sq5::PutSewF;

namespace {

// Sews the second end of the hole between Y = P(8) and Y = 0, as stacked rows or as a straight bar
// with a zigzag over it, and drops the knives that are still due on the way. The bars take their
// width from BarLeftX and BarRightX, which must be set beforehand. Knife drops share one cursor in
// the context, and the list is tested for remaining positions before the cursor is used to read
// it.
void DropKnife(KfnContext& ctx) {
    sq5::PutKnife(ctx);
    ++ctx.MesPY_Cnt;
}

// Knife drop when the next position m satisfies lo < m <= hi (or < hi when
// `strict`) and the step below stays above 0.
void KnifeInStep(KfnContext& ctx, bool switchOn, double y, double step, bool strict) {
    if (!switchOn || !ctx.KnivesRemain()) return;
    const double m = ctx.MesPY[ctx.MesPY_Cnt];
    const bool below = strict ? m < y : m <= y;
    // The step that would reach 0 or less is refused here; the callers deal with it after their
    // loops.
    if (below && m > y - step && y - step > 0) DropKnife(ctx);
}

}  // namespace

void BuildSecondEndUnderlayCorner(KfnContext& ctx, int16_t GjCnt) {
    // Laps rise from 0 in equal shares: P(8) = 60 and P(27) = 3 give 0, 20 and 40 for laps 1 to 3.
    const int y = ctx.P(33) == 0 || ctx.P(27) == 0 ? 0 : ctx.P(8) * (GjCnt - 1) / ctx.P(27);
    PutSew(ctx, y, 0, 14);
}

void BuildSecondEndBarZigzag(KfnContext& ctx) {
    int b = ctx.P(8) - 10;
    // Rows lie at 10 and b, so this caps the height at 200: P(8) = 300 gives 210 instead of 290.
    if (b - 10 > 200) b = 210;
    const int a = ctx.BarLeftX + 10;
    const int step = ctx.P(36);
    PutSew(ctx, b, ctx.BarRightX - 10, 9);
    int i = 1;
    // A step of zero or less skips the loop and leaves only the two outer stitches, as X would
    // otherwise never reach a.
    while (step > 0 && ctx.Zahyou_X - step > a) {
        PutSew(ctx, (i % 2 != 0) ? 10 : b, ctx.Zahyou_X - step, 9);
        ++i;
    }
    PutSew(ctx, (i % 2 != 0) ? 10 : b, a, 9);
}

void BuildSquareSecondEnd(KfnContext& ctx) {
    const bool on = ctx.P(61) == 1;
    const double p = ctx.M_PD.p21;
    auto sideOf = [&](int i) { return (i % 2 == 0) ? ctx.BarLeftX : ctx.BarRightX; };
    float y = static_cast<float>(ctx.P(8));
    PutSewF(ctx, y, sideOf(0), 5);
    PutSewF(ctx, y, sideOf(1), 5);
    int i = 2;
    KnifeInStep(ctx, on, y, p, true);
    while (y - p > 0) {
        y = static_cast<float>(y - p);
        PutSewF(ctx, y, sideOf(i), 5);
        KnifeInStep(ctx, on, y, p, false);
        ++i;
    }
    // Picks up a position between 0 and the last row, which KnifeInStep left; one exactly on 0
    // waits for the stitch there.
    if (on && ctx.KnivesRemain()) {
        const int m = ctx.MesPY[ctx.MesPY_Cnt];
        if (y >= m && m > 0) DropKnife(ctx);
    }
    PutSew(ctx, 0, sideOf(i), 5);
    if (on && ctx.KnivesRemain() && ctx.MesPY[ctx.MesPY_Cnt] == 0) DropKnife(ctx);
    PutSew(ctx, 0, sideOf(i + 1), 5);
    ctx.Zahyou_Y = 0;
}

void BuildStraightBarTackRightTail(KfnContext& ctx) {
    const double p7 = ctx.M_PD.p7;
    float y = static_cast<float>(ctx.Zahyou_Y);
    // Needs at least one knife position, since MesPY_End serves as an index here.
    const int last = ctx.MesPY[ctx.MesPY_End];
    KnifeInStep(ctx, true, y, p7, true);
    // Sews on only until the last knife position is within one pitch: from y = 60 with p7 = 8 and
    // last = 30, stitches fall at 52, 44 and 36.
    for (int i = 1; last < y - p7; ++i) {
        y = static_cast<float>(y - p7);
        PutSewF(ctx, y, (i % 2 != 0) ? ctx.P(3) : ctx.P(3) + ctx.P(5), 47);
        KnifeInStep(ctx, true, y, p7, false);
    }
    if (ctx.KnivesRemain()) {
        const int m = ctx.MesPY[ctx.MesPY_Cnt];
        if (y >= m && m >= 0) DropKnife(ctx);
    }
    ctx.Zahyou_Y = sq5::StoreCoord(ctx, y);
}

void BuildStraightBarTack(KfnContext& ctx) {
    const int Y0 = ctx.Zahyou_Y, X0 = ctx.Zahyou_X;
    const int left = ctx.BarLeftX, right = ctx.BarRightX;
    const double p = ctx.M_PD.p21;
    const int y = ctx.P(8) / 2;
    const int across[5] = {right, 0, left, 0, right};
    float fX = 0;
    for (int i = 0; i < 5; ++i) {
        fX = static_cast<float>(across[i]);
        if (i == 0 && y == Y0 && across[i] == X0) continue;
        PutSew(ctx, y, across[i], 46);
    }
    const int span = right - left;
    int n = static_cast<int>(span / p);
    if (n != 0) {
        const int modulus = static_cast<int>(p * 10);
        const auto rem = static_cast<int16_t>(modulus != 0 ? (span * 10) % modulus : 0);
        const float r = static_cast<float>(rem / 10.0);
        // The remainder is taken first so that whole pitches are left. A span of 100 with p = 15
        // gives n = 6 and r = 10, then six pitches to the left edge. Odd n sews at P(8) and even n
        // at 0, which leads into the closing stitch at 0.
        if (r != 0) {
            fX = static_cast<float>(fX - r);
            PutSew(ctx, (n % 2 != 0) ? ctx.P(8) : 0, static_cast<int>(fX), 46);
        }
        for (;;) {
            --n;
            if (fX - p <= left) break;
            fX = static_cast<float>(fX - p);
            PutSew(ctx, (n % 2 != 0) ? ctx.P(8) : 0, static_cast<int>(fX), 46);
        }
    }
    PutSew(ctx, 0, left, 46);
    ctx.Zahyou_Y = 0;
    ctx.Zahyou_X = sq5::StoreCoord(ctx, left);
}
