// Generic shapes without shaped ends: 30, 31 and 33 sew one band up and down,
// 32 a left band up and a right band down in one or two passes.
#include <algorithm>

#include "kfn_builders.h"
#include "kfn_records.h"
#include "kfn_shared_runs.h"

using sq5::PutSew;

namespace {

// Sews zigzag bands between Y = 0 and a common top height, with no shaped end to join the sides.
// BuildGenericShape uses pass type 3, where both runs share one band axis, while BuildDoubleShape
// uses types 1 and 2, where the up run lies on the left band and the down run on the right.
// GenericBandWidth must be set before any run, since both runs take their edges from it. Knives
// drop on the way down only, guided by MesPY_Cnt, and leftovers are cut after sewing.
int GenericTopY(const KfnContext& ctx) { return ctx.P(2) - ctx.P(23) - ctx.P(22); }

// The index must move with each drop, or the next test would find the same position again.
void DropKnife(KfnContext& ctx) {
    sq5::PutKnife(ctx);
    ++ctx.MesPY_Cnt;
}

// Knife drop after a point at y when the next position lies in (y - s, y]
// and the next step stays above 0.
void KnifeAfterPoint(KfnContext& ctx, bool on, double y, double s) {
    if (!on || !ctx.KnivesRemain()) return;
    const double m = ctx.MesPY[ctx.MesPY_Cnt];
    // With y = 100 and s = 20 a position at 85 drops now, while one at 80 waits for the next
    // point, so no position is taken twice. The final stretch to 0 is left to the caller.
    if (m > y - s && m <= y && y - s > 0) DropKnife(ctx);
}

}  // namespace

void BuildGenericUpRun(KfnContext& ctx, int passType) {
    const int w = ctx.GenericBandWidth;
    const int Ym = GenericTopY(ctx);
    int inner = -ctx.P(4), outer = -ctx.P(4) - w;
    if (passType == 3) {
        // Centres a zigzag of width P(66) on the band axis: with P(4) = 10, w = 40 and P(66) = 30
        // the edges are -15 and -45 around -30.
        inner = ctx.P(66) / 2 - ctx.P(4) - w / 2;
        outer = -ctx.P(4) - w / 2 - ctx.P(66) / 2;
    }
    const bool crossed = passType == 1 && ctx.P(25) == 1;
    auto side = [&](int i) { return ((i % 2 == 0) != crossed) ? outer : inner; };
    float y = passType == 3 ? static_cast<float>(ctx.Zahyou_Y) : 0.0f;
    const int y0 = static_cast<int>(y);
    // Skipped when the needle already stands on the first point, which would give a stitch of no
    // length.
    if (!(y0 == ctx.Zahyou_Y && side(0) == ctx.Zahyou_X)) PutSew(ctx, y0, side(0), 56);
    const double p65 = ctx.M_PD.p65;
    int i = 1;
    // The strict test leaves the last step for the exact top: Ym = 90 with a pitch of 30 sews 30
    // and 60 here and 90 below, without a double point.
    while (Ym > y + p65) {
        y = static_cast<float>(y + p65);
        PutSew(ctx, static_cast<int>(y), side(i), 56);
        ++i;
    }
    PutSew(ctx, Ym, side(i), 56);
}

void BuildGenericDownRun(KfnContext& ctx, int passType) {
    const int w = ctx.GenericBandWidth;
    const int Ym = GenericTopY(ctx);
    int a = ctx.P(3), h = ctx.P(3) + ctx.P(68);
    if (passType == 3) {
        a = -ctx.P(4) - w / 2 - ctx.P(68) / 2;
        h = ctx.P(68) / 2 - ctx.P(4) - w / 2;
    }
    const bool S = (passType == 1 && ctx.P(25) == 1) || (passType == 3 && ctx.P(25) == 0);
    auto side = [&](int n) { return ((n % 2 != 0) == S) ? h : a; };
    const double p67 = ctx.M_PD.p67;
    int n = static_cast<int>(Ym / p67);
    // The odd length is worked out in tenths and sewn first, so that full pitches then end at 0:
    // Ym = 100 and p67 = 15 give n = 6 and U = 10.
    const float U =
        static_cast<float>((10 * Ym) % static_cast<int>(10 * p67) / 10.0);
    const bool knives = ctx.P(61) == 1 && ctx.Shape() != 33 && passType != 1;

    if (!(Ym == ctx.Zahyou_Y && side(n) == ctx.Zahyou_X)) PutSew(ctx, Ym, side(n), 57);
    PutSew(ctx, Ym, side(n + 1), 57);
    float y = static_cast<float>(Ym);
    KnifeAfterPoint(ctx, knives, y, U);
    y = static_cast<float>(Ym) - U;
    PutSew(ctx, static_cast<int>(y), side(n), 57);
    --n;
    while (y - p67 > 0) {
        KnifeAfterPoint(ctx, knives, y, p67);
        y = static_cast<float>(y - p67);
        PutSew(ctx, static_cast<int>(y), side(n), 57);
        --n;
    }
    // KnifeAfterPoint refuses a step that reaches 0, so positions in the last stretch are handled
    // here, and one at exactly 0 after the final stitch.
    if (knives && ctx.KnivesRemain()) {
        const int m = ctx.MesPY[ctx.MesPY_Cnt];
        if (m > 0 && m <= y) DropKnife(ctx);
    }
    PutSew(ctx, 0, side(n), 57);
    if (knives && ctx.KnivesRemain() && ctx.MesPY[ctx.MesPY_Cnt] == 0) DropKnife(ctx);

    const int shape = ctx.Shape();
    // Without underlay the overlap up to P(59) is sewn here; otherwise Zahyou_Y = 0 tells
    // BuildGenericShape to sew it from the bottom.
    if (shape != 32 && ctx.P(27) == 0) {
        float cy = 0;
        int count = 1;
        const double p65 = ctx.M_PD.p65;
        while (cy + p65 < ctx.P(59)) {
            cy = static_cast<float>(cy + p65);
            PutSew(ctx, static_cast<int>(cy), (count % 2 != 0) ? h : a, 56);
            ++count;
        }
        ctx.Zahyou_Y = sq5::StoreCoord(ctx, cy);
    } else {
        ctx.Zahyou_Y = 0;
    }
}

void BuildGenericShape(KfnContext& ctx) {
    const int P27 = ctx.P(27);
    const bool oddLaps = P27 % 2 != 0;
    ctx.GenericBandWidth = oddLaps ? ctx.P(68) : std::max(ctx.P(66), ctx.P(68));
    const int w = ctx.GenericBandWidth;
    BuildKnifePositions(ctx, 4);
    if (ctx.Failed()) return;
    AppendStartMark(ctx);
    BuildSewingStart(ctx, 2, false);
    if (P27 > 0) {
        BuildUnderlayStartWrap(ctx);
        for (int n = 1; n <= P27 && !ctx.Failed(); ++n) {
            ctx.GjCnt = static_cast<int16_t>(n);
            if (n % 2 != 0) BuildUnderlayLeftRun(ctx, ctx.GjCnt);
            else BuildUnderlayRightRun(ctx, ctx.GjCnt);
        }
    }
    // Underlay laps alternate left and right, so an odd count already ends with a left run and the
    // up run is dropped.
    if (!oddLaps) BuildGenericUpRun(ctx, 3);
    if (ctx.P(61) == 1) ctx.MesPY_Cnt = 0;
    BuildGenericDownRun(ctx, 3);

    const int q = oddLaps ? -ctx.P(4) - w : -ctx.P(4) - w / 2 - ctx.P(66) / 2;
    const int s = oddLaps ? -ctx.P(4) : ctx.P(66) / 2 - ctx.P(4) - w / 2;
    float y = ctx.Zahyou_Y;
    const double p65 = ctx.M_PD.p65;
    for (int count = 1; ctx.P(59) > y + p65; ++count) {
        y = static_cast<float>(y + p65);
        PutSew(ctx, static_cast<int>(y), (count % 2 != 0) ? s : q, 56);
    }

    const int shape = ctx.Shape();
    if (shape == 31) BuildGenericSewingEnd(ctx, 5);
    else BuildSewingEnd(ctx, static_cast<int16_t>(w));
    if (shape != 33) {
        if (ctx.P(61) == 1 && ctx.KnivesRemain()) BuildKnifeAfterSewing(ctx);
        // A last knife position below 0 moves the pattern up by that amount: -12 gives a shift of
        // 12.
        const int last = ctx.MesPY[ctx.MesPY_End];
        if (last < 0) ShiftPointsY(ctx, 1, static_cast<int16_t>(-last));
    }
    AppendTrimMark(ctx);
    AppendEndMark(ctx);
    // Moves the left edge from -P(4) - w to P(3), which puts the band on the right side; shape 33
    // below has its axis moved to X = 0.
    if (shape == 31) ShiftPointsX(ctx, 1, static_cast<int16_t>(ctx.P(4) + ctx.P(3) + w));
    if (shape == 33) ShiftPointsX(ctx, 1, static_cast<int16_t>(ctx.P(4) + w / 2));
}

void BuildDoubleShape(KfnContext& ctx) {
    ctx.GenericBandWidth = ctx.P(66);
    BuildKnifePositions(ctx, 4);
    if (ctx.Failed()) return;
    AppendStartMark(ctx);
    if (ctx.P(61) == 1) ctx.MesPY_Cnt = 0;
    const bool twoPasses = ctx.P(24) == 2;
    // Pass type 1 runs only when P(24) is 2. It drops no knives, so the single index reset above
    // still holds for type 2.
    for (int type = twoPasses ? 1 : 2; type <= 2; ++type) {
        BuildSewingStart(ctx, 2, type == (twoPasses ? 1 : 2));
        BuildGenericUpRun(ctx, type);
        BuildGenericSewingEnd(ctx, 2);
        BuildGenericSewingEnd(ctx, 3);
        BuildGenericDownRun(ctx, type);
        BuildGenericSewingEnd(ctx, 4);
    }
    if (ctx.P(61) == 1 && ctx.KnivesRemain()) BuildKnifeAfterSewing(ctx);
    const int last = ctx.MesPY[ctx.MesPY_End];
    if (last < 0) ShiftPointsY(ctx, 1, static_cast<int16_t>(-last));
    AppendTrimMark(ctx);
    AppendEndMark(ctx);
}
