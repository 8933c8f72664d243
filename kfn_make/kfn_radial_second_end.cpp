// Radial second end (main lap and first lap of double sewing) and the
// underlay arc of every curved second end.
#include <cstdlib>

#include "kfn_builders.h"
#include "kfn_end_geometry.h"
#include "kfn_records.h"
#include "kfn_shared_runs.h"

using sq5::PutSew;

namespace {

// Same layout as for the first end, but here the walk from count - 1 to kh + 1 covers the right
// half and kh down to 1 the left.
struct Angles {
    double GaienKaku[20] = {};
    double NaienKaku[19] = {};
    int count = 0;
    int kh = 0;
};

// Spreads the rays from pi to two pi, with three half pi as the turning point whose index comes
// back in kh.
Angles SecondEndAngles(int n) {
    Angles t;
    t.count = sq5::BuildAngleTable(t.GaienKaku, 20, n, sq5::kPi, sq5::kThreeHalfPi, sq5::kTwoPi,
                                   t.kh);
    sq5::BuildInnerAngleTable(t.GaienKaku, t.count, n, t.NaienKaku, 19);
    return t;
}

// SecondEndSides holds the right half at index 0 and the left at index 1, the reverse of
// FirstEndSides.
void SetSides(KfnContext& ctx, EllipseRecord& rec, const SideAxes& right, const SideAxes& left) {
    rec.RightOuterX = right.Outer;
    rec.RightInnerX = right.Inner;
    rec.LeftOuterX = left.Outer;
    rec.LeftInnerX = left.Inner;
    ctx.SecondEndSides[0] = right.Sign;
    ctx.SecondEndSides[1] = left.Sign;
}

void Put(KfnContext& ctx, const sq5::EndPoint& pt, int kind) { PutSew(ctx, pt.Y, pt.X, kind); }

// The zigzag of the main lap and of the first lap: outer and inner rays
// round the end, from the right band to the left outer edge at Y = c.
struct ZigzagForm {
    // Stitch kind written to each record: 30 for the main lap, 31 for the first lap.
    int kind;
    bool crossing;    // crossing stitches after the first inner point
    bool skipFirst;   // first outer point dropped when it is the current point
    bool mainTip;     // tip at (0, 0) rather than (c - A, 0)
    bool swapped;     // crossed first lap: the two ellipses change roles
};

void BuildRadialZigzag(KfnContext& ctx, const ZigzagForm& f) {
    const Angles t = SecondEndAngles(ctx.P(19));
    const EllipseRecord& el = ctx.SecondEndEllipse;
    const int c = ctx.P(18);
    const int sR = ctx.SecondEndSides[0], sL = ctx.SecondEndSides[1];
    // A swapped form exchanges outer and inner axes in all three directions together. Exchanging
    // only some of them would join unlike ellipses at the tip.
    const double A = f.swapped ? el.InnerY : el.OuterY;
    const double Ai = f.swapped ? el.OuterY : el.InnerY;
    const double BR = f.swapped ? el.RightInnerX : el.RightOuterX;
    const double BRi = f.swapped ? el.RightOuterX : el.RightInnerX;
    const double BL = f.swapped ? el.LeftInnerX : el.LeftOuterX;
    const double BLi = f.swapped ? el.LeftOuterX : el.LeftInnerX;
    const int m = ctx.P(4) + ctx.P(5) / 2;
    int pass = 0;
    for (int k = t.count - 1; k >= t.kh + 1; --k) {
        // Runs once, before the second pair of rays, and only when P(20) is not 0. Three stitches
        // go left, right, left across the end at the current height.
        if (f.crossing && ctx.P(20) != 0 && pass == 1) {
            // Saved first because PutSew overwrites the current point; the fourth stitch needs
            // these values to return to where the zigzag was interrupted.
            const int y = ctx.Zahyou_Y, x = ctx.Zahyou_X;
            PutSew(ctx, y, -m, 28);
            PutSew(ctx, y, m, 28);
            PutSew(ctx, y, -m, 28);
            PutSew(ctx, y, x, 28);
        }
        ++pass;
        const sq5::EndPoint outer = sq5::RayPointSecond(A, BR, t.GaienKaku[k], c, sR);
        // Compares the truncated coordinates, so a start point that falls on the last stitch is
        // not sewn twice. The inner point of the pair is sewn regardless.
        if (!(f.skipFirst && outer.Y == ctx.Zahyou_Y && outer.X == ctx.Zahyou_X))
            Put(ctx, outer, f.kind);
        Put(ctx, sq5::RayPointSecond(Ai, BRi, t.NaienKaku[k - 1], c, sR), f.kind);
    }
    for (int k = t.kh; k >= 1; --k) {
        // The cast truncates towards zero: c = 300 and A = 249.6 give 300 - 249 = 51.
        if (k == t.kh) PutSew(ctx, f.mainTip ? 0 : c + static_cast<int>(-A), 0, f.kind);
        else Put(ctx, sq5::RayPointSecond(A, BL, t.GaienKaku[k], c, sL), f.kind);
        Put(ctx, sq5::RayPointSecond(Ai, BLi, t.NaienKaku[k - 1], c, sL), f.kind);
    }
    PutSew(ctx, c, sL * static_cast<int>(BL), f.kind);
}

}  // namespace

// With P3 = 10, P4 = 10 and P5 = 40 the side rule receives 50 and 10 on the right, -50 and -10 on
// the left.
void SetRadialSecondEndEllipses(KfnContext& ctx) {
    const int P3 = ctx.P(3), P4 = ctx.P(4), P5 = ctx.P(5);
    EllipseRecord rec;
    rec.OuterY = ctx.P(18);
    rec.InnerY = ctx.MeanSlotWidth;
    SetSides(ctx, rec, ApplySideRule(P3 + P5, P3, +1), ApplySideRule(-P4 - P5, -P4, -1));
    NormaliseEllipseAxes(rec);
    ctx.SecondEndEllipse = rec;
}

// Sets its own ellipses first. The first-lap builders below do not, so
// SetRadialSecondEndFirstLapEllipses must have run before them.
void BuildRadialSecondEnd(KfnContext& ctx) {
    SetRadialSecondEndEllipses(ctx);
    BuildRadialZigzag(ctx, {30, true, true, true, false});
}

void SetRadialSecondEndFirstLapEllipses(KfnContext& ctx) {
    const int P3 = ctx.P(3), P4 = ctx.P(4), P5 = ctx.P(5), P18 = ctx.P(18);
    const int G = ctx.MeanSlotWidth;
    const int Rl = ctx.h_kasaRl, Rr = ctx.h_kasaRr, Ll = ctx.h_kasaLl, Lr = ctx.h_kasaLr;
    EllipseRecord rec;
    ctx.SecondEndSides[0] = ctx.SecondEndSides[1] = 0;
    // The right band's corrections alone decide for both halves whether a zigzag or a single line
    // is prepared. With Rl + Rr = 0 the full band is used; otherwise Rr pulls the outer ellipse in
    // and Rl pushes the inner one out.
    if (Rl + Rr < ctx.M_PD.w) {
        const bool plainR = Rl + Rr == 0;
        rec.OuterY = plainR ? P18 : P18 - Rr;
        rec.InnerY = plainR ? G : G + Rl;
        const SideAxes right = plainR ? ApplySideRule(P3 + P5, P3, +1)
                                      : ApplySideRule(P3 + P5 - Rr, P3 + Rl, +1);
        const SideAxes left = (Ll + Lr == 0) ? ApplySideRule(-P4 - P5, -P4, -1)
                                             : ApplySideRule(-P4 - P5 + Ll, -P4 - Lr, -1);
        SetSides(ctx, rec, right, left);
    } else {
        // No width left: the Y axis is the mean of P18 and G, and each X axis is the distance of
        // its band middle from the centre line. A middle at 0 counts as lying on its own side, so
        // the right gets +1 and the left -1.
        rec.OuterY = P18 - (P18 - G) / 2;
        const int mR = P3 + P5 / 2;
        rec.RightOuterX = mR == 0 ? 5 : std::abs(mR);
        ctx.SecondEndSides[0] = static_cast<int16_t>(mR < 0 ? -1 : 1);
        const int mL = -(P5 / 2) - P4;
        rec.LeftOuterX = mL == 0 ? 5 : std::abs(mL);
        ctx.SecondEndSides[1] = static_cast<int16_t>(mL <= 0 ? -1 : 1);
    }
    NormaliseEllipseAxes(rec);
    ctx.SecondEndEllipse = rec;
}

void BuildRadialSecondEndFirstLapZigzag(KfnContext& ctx) {
    // The ellipses change roles only when the right band has no correction and P(25) is 1.
    const bool crossed = ctx.h_kasaRl + ctx.h_kasaRr == 0 && ctx.P(25) == 1;
    BuildRadialZigzag(ctx, {31, false, false, false, crossed});
}

void BuildRadialSecondEndFirstLap(KfnContext& ctx) {
    const Angles t = SecondEndAngles(ctx.P(19));
    const EllipseRecord& el = ctx.SecondEndEllipse;
    const int c = ctx.P(18);
    const int sR = ctx.SecondEndSides[0], sL = ctx.SecondEndSides[1];
    int k = t.count - 1;
    // Starts one ray later when the needle already stands at base height on the right X axis.
    if (ctx.Zahyou_Y == c && ctx.Zahyou_X == el.RightOuterX) --k;
    for (; k >= t.kh + 1; --k)
        Put(ctx, sq5::RayPointSecond(el.OuterY, el.RightOuterX, t.GaienKaku[k], c, sR), 31);
    for (k = t.kh; k >= 1; --k) {
        if (k == t.kh) PutSew(ctx, c + static_cast<int>(-el.OuterY), 0, 31);
        else Put(ctx, sq5::RayPointSecond(el.OuterY, el.LeftOuterX, t.GaienKaku[k], c, sL), 31);
    }
    PutSew(ctx, c, sL * static_cast<int>(el.LeftOuterX), 31);
}

// Sizes the ellipse for underlay pass n. The right X axis is taken from the current X, so this
// must be called before the arc's first stitch moves it.
void SetSecondEndUnderlayEllipse(KfnContext& ctx, int16_t GjCnt) {
    const int n = GjCnt;
    const int X = ctx.Zahyou_X;
    const int P18 = ctx.P(18), P27 = ctx.P(27), P33 = ctx.P(33);
    EllipseRecord rec;
    rec.CentreY = static_cast<int16_t>(P18);
    const int shape = ctx.Shape();
    double A = 0;
    // The Y axis depends on the shape group. With P18 = 300, P27 = 3 and n = 2, shapes 10 to 14
    // give 300 - 150 * 1 / 3 = 250, and 15 to 19 give 300 - 300 * 1 / 3 = 200, in integer
    // arithmetic. The test for P27 = 0 comes first and keeps the division from failing.
    if (shape == 3 || shape == 4 || shape == 5 || shape == 7 || shape == 9)
        A = ctx.MeanSlotWidth + X - ctx.P(3);
    else if (shape >= 10 && shape <= 14)
        A = (P33 == 0 || P27 == 0) ? P18 : P18 - (P18 / 2) * (n - 1) / P27;
    else if (shape >= 15 && shape <= 19)
        A = (P33 == 0 || P27 == 0) ? P18 : P18 - P18 * (n - 1) / P27;
    rec.OuterY = A;
    rec.RightOuterX = X == 0 ? 10 : std::abs(X);
    ctx.SecondEndSides[0] = static_cast<int16_t>(X < 0 ? -1 : 1);
    // Each pass moves the left end by P33, with the passes spread about the band middle. For P5 =
    // 40, P4 = 10, P34 = 0, P33 = 6 and P27 = 3 the passes end at -30, -24 and -18.
    int L = -(ctx.P(5) / 2) - ctx.P(4) - ctx.P(34) - (P33 * (P27 - 1)) / 2 + P33 * n;
    const int limit = -(ctx.P(5) / 10) - ctx.P(4);
    // Caps the left end a tenth of P5 outside -P4; in the same example nothing comes nearer the
    // centre than -14.
    if (limit <= L) L = limit;
    rec.LeftOuterX = L == 0 ? 10 : std::abs(L);
    ctx.SecondEndSides[1] = static_cast<int16_t>(L <= 0 ? -1 : 1);
    NormaliseEllipseAxes(rec);
    ctx.SecondEndEllipse = rec;
}

void BuildSecondEndUnderlayArc(KfnContext& ctx, int16_t GjCnt) {
    // A division count of 1 is enough for an underlay: one ray on the right, the tip, one ray on
    // the left.
    double GjenKaku[6] = {};
    int kh = 0;
    sq5::BuildAngleTable(GjenKaku, 6, 1, sq5::kPi, sq5::kThreeHalfPi, sq5::kTwoPi, kh);
    SetSecondEndUnderlayEllipse(ctx, GjCnt);
    const EllipseRecord& el = ctx.SecondEndEllipse;
    const int c0 = el.CentreY;
    Put(ctx, sq5::RayPointSecond(el.OuterY, el.RightOuterX, GjenKaku[3], c0, ctx.SecondEndSides[0]),
        14);
    PutSew(ctx, c0 + static_cast<int>(-el.OuterY), 0, 14);
    // The last pass stops at the tip; earlier ones go on to the left half.
    if (GjCnt + 1 <= ctx.P(27))
        Put(ctx,
            sq5::RayPointSecond(el.OuterY, el.LeftOuterX, GjenKaku[1], c0, ctx.SecondEndSides[1]),
            14);
}
