// Radial first end, main lap: left overcast, the radial end between two
// half-ellipses, and the right overcast with the standard knife drops.
#include "kfn_builders.h"
#include "kfn_end_geometry.h"
#include "kfn_records.h"
#include "kfn_shared_runs.h"

using sq5::PutSew;
using sq5::PutSewF;

namespace {

// End base T (centre of the radial end) and run base L; false outside the
// radial family.
bool RadialBases(const KfnContext& ctx, int& L, int& T) {
    // L is the height at which the side grid is anchored; it comes from P(8) or P(18) depending on
    // the shape.
    switch (ctx.Shape()) {
        case 2: case 22: case 27: L = ctx.P(8); break;
        case 5: case 12: case 17: L = ctx.P(18); break;
        default: return false;
    }
    T = static_cast<int16_t>(ComputeHoleLayout(ctx).Y1 - ctx.MeanSlotWidth);
    return true;
}

}  // namespace

// Outside the radial family the outputs keep the values the caller gave them.
void ComputeRadialLeftRun(KfnContext& ctx, float& Za_YStart, int16_t& Za_YEnd, int16_t& j) {
    int L = 0, T = 0;
    if (!RadialBases(ctx, L, T)) return;
    const int shape = ctx.Shape();
    int n = 0;
    // Counts the whole pitches that fit between TomeEndY and L, so the start lies on a grid that
    // meets L exactly: L = 50, TomeEndY = 12 and a pitch of 10 give n = 3 and a start at 20.
    // Shapes 17 and 27 start at L itself.
    if (shape != 17 && shape != 27 && L - ctx.TomeEndY > 0)
        n = static_cast<int>(static_cast<double>(L - ctx.TomeEndY) / ctx.M_PD.p7);
    j = static_cast<int16_t>(n);
    Za_YStart = static_cast<float>(L - n * static_cast<double>(ctx.M_PD.p7));
    Za_YEnd = static_cast<int16_t>(T);
}

void BuildRadialLeftOvercast(KfnContext& ctx) {
    const int Y0 = ctx.Zahyou_Y, X0 = ctx.Zahyou_X;
    float S = 0;
    int16_t T = 0, j = 0;
    ComputeRadialLeftRun(ctx, S, T, j);
    const BandEdgeX e = BandEdges(ctx);
    const double p = ctx.M_PD.p7;
    float y = S;
    if (ctx.Shape() == 17) {
        if (!(static_cast<int>(y) == Y0 && e.XM_L == X0)) PutSewF(ctx, y, e.XM_L, 24);
        PutSewF(ctx, y, e.XO_L, 24);
    } else {
        for (int i = 0; i <= j; ++i) {
            y = static_cast<float>(S + i * p);
            // Comparing parity with j puts the point at L on the outer edge for any count; with j
            // = 3 the edges run inner, outer, inner, outer.
            const int X = ((i % 2) == (j % 2)) ? e.XO_L : e.XI_L;
            // Points below the needle, or exactly on it, are passed over so that the run does not
            // step back or repeat a stitch.
            if (y < Y0 || (y == Y0 && X == X0)) continue;
            PutSewF(ctx, y, X, 24);
        }
    }
    int i = 1;
    while (T > y + p) {
        y = static_cast<float>(y + p);
        PutSewF(ctx, y, (i % 2 != 0) ? e.XI_L : e.XO_L, 24);
        ++i;
    }
    // Makes the run end on the inner edge. From L = 0 with a pitch of 10, T = 35 already ends on
    // the inner edge at 30, while T = 45 ends on the outer edge at 40 and gets one more stitch at
    // T.
    if (i % 2 != 0) {
        PutSew(ctx, T, e.XI_L, 24);
        y = T;
    }
    ctx.Zahyou_Y = sq5::StoreCoord(ctx, y);
}

void SetRadialEndEllipses(KfnContext& ctx) {
    const BandEdgeX e = BandEdges(ctx);
    // The outer and inner ellipses share the base T; each side has its own half axes and sign.
    EllipseRecord rec;
    rec.OuterY = ctx.P(18);
    rec.InnerY = ctx.MeanSlotWidth;
    const SideAxes left = ApplySideRule(e.XO_L, e.XI_L, -1);
    const SideAxes right = ApplySideRule(e.XO_R, e.XI_R, +1);
    rec.LeftOuterX = left.Outer;
    rec.LeftInnerX = left.Inner;
    rec.RightOuterX = right.Outer;
    rec.RightInnerX = right.Inner;
    NormaliseEllipseAxes(rec);
    ctx.EndEllipse = rec;
    ctx.FirstEndSides[0] = left.Sign;
    ctx.FirstEndSides[1] = right.Sign;
}

void BuildRadialEnd(KfnContext& ctx) {
    SetRadialEndEllipses(ctx);
    int L = 0, T = 0;
    if (!RadialBases(ctx, L, T)) return;
    const int n = ctx.P(19);
    double GaienKaku[20] = {};
    double NaienKaku[19] = {};
    int kh = 0;
    // The angles run from 0 on the right to a half turn on the left, and kh marks the tip. The
    // loops count down, so the end is sewn from left to right, pairing outer angle k with inner
    // angle k - 1.
    const int count = sq5::BuildAngleTable(GaienKaku, 20, n, 0.0, sq5::kHalfPi, sq5::kPi, kh);
    sq5::BuildInnerAngleTable(GaienKaku, count, n, NaienKaku, 19);
    const EllipseRecord& el = ctx.EndEllipse;
    const int sL = ctx.FirstEndSides[0], sR = ctx.FirstEndSides[1];
    auto put = [&](const sq5::EndPoint& pt) { PutSew(ctx, pt.Y, pt.X, 28); };

    const int e = BandEdges(ctx).XM_L;
    for (int k = count - 1; k >= kh + 1; --k) {
        // After the first pair, and only with P(20) set, a bar is sewn across the opening and back
        // at the same height. The position is saved first because the last stitch must return to
        // it.
        if (ctx.P(20) != 0 && k == count - 2) {
            const int y = ctx.Zahyou_Y, x = ctx.Zahyou_X;
            PutSew(ctx, y, e, 28);
            PutSew(ctx, y, -e, 28);
            PutSew(ctx, y, e, 28);
            PutSew(ctx, y, x, 28);
        }
        put(sq5::RayPointFirst(el.OuterY, el.LeftOuterX, GaienKaku[k], T, sL));
        put(sq5::RayPointFirst(el.InnerY, el.LeftInnerX, NaienKaku[k - 1], T, sL));
    }
    for (int k = kh; k >= 1; --k) {
        // The tip is placed directly at X = 0, without going through an angle and a side sign.
        if (k == kh) PutSew(ctx, T + static_cast<int>(el.OuterY), 0, 28);
        else put(sq5::RayPointFirst(el.OuterY, el.RightOuterX, GaienKaku[k], T, sR));
        put(sq5::RayPointFirst(el.InnerY, el.RightInnerX, NaienKaku[k - 1], T, sR));
    }
    PutSew(ctx, T, sR * static_cast<int>(el.RightOuterX), 28);
}

void BuildRadialRightOvercast(KfnContext& ctx) {
    int L = 0, T = 0;
    if (!RadialBases(ctx, L, T)) return;
    const BandEdgeX e = BandEdges(ctx);
    const double p = ctx.M_PD.p7;
    const bool on = ctx.P(61) == 1;
    const int modulus = static_cast<int>(p * 10);
    // Finds the odd length in tenths: T - L = 100 with a pitch of 15 gives 1000 % 150 = 100, so a
    // is 10. The test on modulus avoids a division by zero.
    const int amari = modulus != 0 ? ((T - L) * 10) % modulus : 0;
    const float a = static_cast<float>(amari / 10.0);
    // Counts from Zahyou_Y, so the radial end must have left the needle at T.
    int n = static_cast<int>((ctx.Zahyou_Y - L) / p);
    auto sideOf = [&](int c) { return (c % 2 == 0) ? e.XO_R : e.XI_R; };

    // The end finishes on the outer right edge. This extra inner stitch is added when the next one
    // would fall on the outer edge too, which keeps the zigzag alternating.
    if ((a > 0 && n % 2 == 0) || (a == 0 && n % 2 != 0)) PutSew(ctx, T, e.XI_R, 26);
    float y = static_cast<float>(T);
    if (a != 0) {
        const float next = static_cast<float>(y - a);
        if (next > L) sq5::KnifeCheckMove(ctx, on, y, next);
        y = next;
        PutSewF(ctx, y, sideOf(n), 26);
    }
    --n;
    while (L < y - p) {
        const float next = static_cast<float>(y - p);
        // Tested before the stitch, so a knife position passed on this move drops ahead of it.
        sq5::KnifeCheckMove(ctx, on, y, next);
        y = next;
        PutSewF(ctx, y, sideOf(n), 26);
        --n;
    }
    sq5::KnifeCheckBeforeLast(ctx, on, y, L);
    // The index is 0 here when full pitches reach L, which puts the last stitch on the outer edge.
    PutSew(ctx, L, sideOf(n), 26);
    sq5::KnifeCheckAfterLast(ctx, on, L);
    ctx.Zahyou_Y = sq5::StoreCoord(ctx, L);
}
