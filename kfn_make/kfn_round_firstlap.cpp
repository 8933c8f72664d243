// Round first end, first lap of double sewing: narrowed zigzags on the
// curves of the first-lap record, or single lines along the band middles.
#include "kfn2_geometry.h"
#include "kfn2_round_runs.h"
#include "kfn_builders.h"
#include "kfn_round.h"

using namespace sq5::kfn2;

namespace {


}  // namespace

void BuildRoundFirstLapLeftZigzag(KfnContext& ctx) {
    const RoundFrame f = RoundGeometry(ctx);
    // The entry point is saved because the loop below overwrites Zahyou_X before the comparison.
    const int16_t y0 = ctx.Zahyou_Y, x0 = ctx.Zahyou_X;
    const int p4 = ctx.P(4), p5 = ctx.P(5);
    int xl = 0, xr = 0;
    LeftBandEdges(ctx, xl, xr);
    if (LeftCrossed(ctx)) std::swap(xl, xr);
    const float p = ctx.M_PD.p7;
    const LeftRun run = GridRun(ctx, f.L, f.T, f.runFromBase);
    float y = y0;
    // Shape 19 opens with a stitch on the band middle, unless the needle is already there, and
    // then goes to xl at the same height.
    if (ctx.Shape() == 19) {
        y = run.start;
        const int xm = -p4 - p5 / 2;
        if (!(y == y0 && xm == x0)) Sew(ctx, y, xm, 38);
        Sew(ctx, y, xl, 38);
    } else {
        for (int i = 0; i <= run.j; ++i) {
            y = static_cast<float>(i) * p + run.start;
            // The side is chosen backwards from the last grid step, so the run always finishes on
            // xl. With run.j = 3, steps 1 and 3 fall on xl, 0 and 2 on xr.
            const int x = (i % 2) == (run.j % 2) ? xl : xr;
            ctx.Zahyou_X = sq5::StoreCoord(ctx, x);
            if (!(i == 0 && y == y0 && x == x0)) Sew(ctx, y, x, 38);
        }
    }
    int i = 1;
    // Since both branches end on xl, the filler begins on xr and alternates while it stays
    // strictly below f.T.
    while (y + p < f.T) {
        y += p;
        Sew(ctx, y, (i % 2) ? xr : xl, 38);
        ++i;
    }
    // An odd i means the last stitch was on xl; the closing one at f.T then goes to xr.
    if (i % 2) {
        y = f.T;
        Sew(ctx, f.T, xr, 38);
    }
    ctx.Zahyou_Y = sq5::StoreCoord(ctx, y);
}

// Climbs from the foot of the curves to the tip in bar-tack pitches, alternating between the two
// curves. RoundEndRecord is a global, so it and FirstEndSides must be filled beforehand.
void BuildRoundFirstLapEndLeftZigzag(KfnContext& ctx) {
    const RoundCurveRecord& r = RoundEndRecord;
    const int sl = ctx.FirstEndSides[0];
    const int c = r.c, tip = c + ctx.P(18);  // refused when stored if beyond 16 bits
    const float b = ctx.M_PD.p21;
    const bool crossed = LeftCrossed(ctx);
    int xl = 0, xr = 0;
    LeftBandEdges(ctx, xl, xr);
    float y = c;
    Sew(ctx, c, crossed ? xr : xl, 42);
    int k = 1;
    // Picks the curve from the parity of k. The foot stitch counts as the first curve, so k = 1
    // takes the second one; crossing reverses this.
    auto pairIsFirst = [&] { return (k % 2 == 0) != crossed; };
    while (y + b < tip) {
        y += b;
        const bool first = pairIsFirst();
        Sew(ctx, y, RoundCurveX(r, y, first ? r.B1_L : r.B2_L, first ? r.O1_L : r.O2_L, true, sl), 42);
        ++k;
    }
    // The curves have no width left at the tip, so X is the bare offset. Two stitches are made
    // there, one per curve, with the sign turned when the side sign is +1, as RoundCurveX does.
    for (int t = 0; t < 2; ++t) {
        int x = pairIsFirst() ? r.O1_L : r.O2_L;
        if (sl == 1) x = -x;
        Sew(ctx, tip, x, 42);
        ++k;
    }
    ctx.Zahyou_Y = sq5::StoreCoord(ctx, y);
}

void BuildRoundFirstLapEndLeftLine(KfnContext& ctx) {
    const RoundCurveRecord& r = RoundEndRecord;
    const int sl = ctx.FirstEndSides[0];
    const int c = r.c, tip = c + ctx.P(18);  // refused when stored if beyond 16 bits
    const float b = ctx.M_PD.p21;
    float y = c;
    Sew(ctx, c, -ctx.P(4) - ctx.P(5) / 2, 42);
    while (y + b < tip) {
        y += b;
        // An offset of 0 keeps the line on the unshifted middle curve, which meets the tip at X =
        // 0.
        Sew(ctx, y, RoundCurveX(r, y, r.B1_L, 0, true, sl), 42);
    }
    Sew(ctx, tip, 0, 42);
    ctx.Zahyou_Y = sq5::StoreCoord(ctx, y);
}

namespace {
// Start of the right half of the first lap's end: below the tip by the
// remainder of the end length over the bar-tack pitch.
float RightHalfStart(const KfnContext& ctx, float& re) {
    const int tip = RoundEndRecord.c + ctx.P(18);
    // For an end length of 250 and a pitch of 30 the remainder is 10, so the right half starts 240
    // above the foot, level with the last left stitch below the tip.
    re = RemainderOf(ctx.P(18), ctx.M_PD.p21);
    return static_cast<float>(tip) - re;
}
}  // namespace

void BuildRoundFirstLapEndRightZigzag(KfnContext& ctx) {
    const RoundCurveRecord& r = RoundEndRecord;
    const int sr = ctx.FirstEndSides[1];
    const float b = ctx.M_PD.p21;
    const bool crossed = RightCrossed(ctx);
    float re = 0;
    float y = RightHalfStart(ctx, re);
    // Carries on the left half's stitch numbering, so the alternation is not broken at the tip:
    // with 8 pitches the left side ends at k = 11, which is 8 + 3.
    int k = PitchCount(ctx.P(18), b) + 3;
    auto put = [&] {
        const bool second = (k % 2 == 0) != crossed;
        Sew(ctx, y, RoundCurveX(r, y, second ? r.B2_R : r.B1_R, second ? r.O2_R : r.O1_R, false, sr), 42);
    };
    // With no remainder the start height is the tip, which the left half has already sewn. The
    // counter still advances so that the parity holds.
    if (re != 0) put();
    ++k;
    // The comparison includes equality, so a stitch may land exactly on the foot.
    while (y - b >= r.c) {
        y -= b;
        put();
        ++k;
    }
    ctx.Zahyou_Y = sq5::StoreCoord(ctx, y);
}

void BuildRoundFirstLapEndRightLine(KfnContext& ctx) {
    const RoundCurveRecord& r = RoundEndRecord;
    const int sr = ctx.FirstEndSides[1];
    const float b = ctx.M_PD.p21;
    float re = 0;
    float y = RightHalfStart(ctx, re);
    // Left out when the start coincides with the tip, as in the zigzag.
    if (re != 0) Sew(ctx, y, RoundCurveX(r, y, r.B1_R, 0, false, sr), 42);
    while (y - b >= r.c) {
        y -= b;
        Sew(ctx, y, RoundCurveX(r, y, r.B1_R, 0, false, sr), 42);
    }
    ctx.Zahyou_Y = sq5::StoreCoord(ctx, y);
}

void BuildRoundFirstLapRightZigzag(KfnContext& ctx) {
    const RoundFrame f = RoundGeometry(ctx);
    const float p = ctx.M_PD.p7;
    int xl = 0, xr = 0;
    RightBandEdges(ctx, xl, xr);
    if (RightCrossed(ctx)) std::swap(xl, xr);
    float y = f.T;
    const float r = RemainderOf(f.T - f.L, p);
    const int n = PitchCount(f.T - f.L, p);
    // The extra stitch at f.T depends on parity: a remainder with an even count, such as 8, needs
    // it, while no remainder with 8 does not.
    if ((r > 0 && n % 2 == 0) || (r == 0 && n % 2 != 0)) Sew(ctx, f.T, xl, 40);
    SquareStyleDescent(ctx, y, r, p, f.RE, n, xr, xl, 40, 63);
    const int shape = ctx.Shape();
    if (shape != 14 && shape != 29) Sew(ctx, f.RE, ctx.P(3) + ctx.M_PD.w / 2, 40);
    // Set to the exact end height, whatever value the descent left in y.
    ctx.Zahyou_Y = f.RE;
}

void BuildRoundFirstLapRightStraight(KfnContext& ctx) {
    const RoundFrame f = RoundGeometry(ctx);
    const float p = ctx.M_PD.p7;
    const int xm = ctx.P(3) + ctx.M_PD.w / 2;
    ctx.Zahyou_X = sq5::StoreCoord(ctx, xm);
    float y = f.T;
    const float r = RemainderOf(f.T - f.L, p);
    // Passing the band middle for both edges turns the zigzag descent into a straight line, so the
    // count can be 0.
    SquareStyleDescent(ctx, y, r, p, f.RE, 0, xm, xm, 40, 63);
    ctx.Zahyou_Y = f.RE;
}
