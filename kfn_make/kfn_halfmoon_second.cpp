// Half-moon second end (shapes 15 to 19): a half-ellipse below Y = P18
// filled with stitches crossing it from side to side, one bar-tack pitch
// apart, down to the tip at Y = 0, with the standard knife drops.
#include "kfn2_geometry.h"
#include "kfn_builders.h"
#include "kfn_shared_runs.h"

using namespace sq5::kfn2;

// Sews the lower end from the base line at P(18) down to the tip. The setter must run first, as it
// fills the half axes and the side signs from which each row's X is built. Rows then alternate
// right and left, and after a row the stretch down to the next one is searched for a knife
// position.
void SetHalfMoonSecondEndEllipse(KfnContext& ctx);

void SetHalfMoonSecondEndEllipse(KfnContext& ctx) {
    const int p3 = ctx.P(3), p4 = ctx.P(4), w = ctx.M_PD.w;
    ctx.SecondEndEllipse = EllipseRecord{};
    ctx.SecondEndSides[0] = ctx.SecondEndSides[1] = 0;
    EllipseRecord& e = ctx.SecondEndEllipse;
    e.OuterY = ctx.P(18);
    const SmallBig sb = FindSmallBig(static_cast<int16_t>(-p4 - w), static_cast<int16_t>(-p4),
                                     static_cast<int16_t>(p3), static_cast<int16_t>(p3 + w));
    const int small = sb.Small, big = sb.Big;
    // Keeps the half axis above 0 when the edge lies on the centre line.
    e.RightOuterX = big == 0 ? 10 : std::abs(big);
    e.LeftOuterX = small == 0 ? 10 : std::abs(small);
    if (small >= 0 && big >= 0) {
        ctx.SecondEndSides[0] = 1;
        ctx.SecondEndSides[1] = 1;
    } else if (small <= 0 && big <= 0) {
        ctx.SecondEndSides[0] = -1;
        ctx.SecondEndSides[1] = -1;
    } else {
        // Entry 0 is the right sign and entry 1 the left.
        ctx.SecondEndSides[0] = 1;
        ctx.SecondEndSides[1] = -1;
    }
    NormaliseEllipseAxes(e);
}

void BuildHalfMoonSecondEnd(KfnContext& ctx) {
    SetHalfMoonSecondEndEllipse(ctx);
    const EllipseRecord& e = ctx.SecondEndEllipse;
    const int sr = ctx.SecondEndSides[0], sl = ctx.SecondEndSides[1];
    const int c = ctx.P(18);
    const int p3 = ctx.P(3), p4 = ctx.P(4), w = ctx.M_PD.w;
    const float p = ctx.M_PD.p21;
    float y = static_cast<float>(c);
    if (!(ctx.Zahyou_Y == c && ctx.Zahyou_X == p3 + w)) {
        Sew(ctx, y, p3 + w, 45);
        KnifeWhen(ctx, 61, [&](double m) { return y > m && m > y - p && y - p > 0; });
    }
    if (!(ctx.Zahyou_Y == c && ctx.Zahyou_X == -p4 - w)) Sew(ctx, y, -p4 - w, 45);
    // Counts on from the two base stitches, right then left, so even numbers go right.
    int i = 2;
    while (y - p > 0) {
        y -= p;
        const bool right = i % 2 == 0;
        const double r = HalfWidth(static_cast<double>(y) - c, e.OuterY, right ? e.RightOuterX : e.LeftOuterX);
        Sew(ctx, y, right ? sr * TruncInt(r) : sl * TruncInt(r), 45);
        ++i;
        KnifeWhen(ctx, 61, [&](double m) { return y >= m && m > y - p && y - p > 0; });
    }
    // The loop's test skips a step that reaches 0, so the last stretch is searched here and
    // position 0 only after the tip stitch.
    KnifeWhen(ctx, 61, [&](double m) { return y >= m && m > 0; });
    Sew(ctx, 0, 0, 45);
    KnifeWhen(ctx, 61, [&](double m) { return m == 0; });
    ctx.Zahyou_Y = 0;
}
