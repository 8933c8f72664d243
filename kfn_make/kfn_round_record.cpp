// Round first end: the curve record of the main lap and of the first lap.
#include <cstdlib>

#include "kfn2_geometry.h"
#include "kfn_round.h"

using namespace sq5::kfn2;

// Shared state: the setters below rewrite this record for the main lap or the first lap, so a
// builder must run after the setter of its own lap and before the next one.
RoundCurveRecord RoundEndRecord;
RoundCurveRecord RoundSecondEndRecord;

namespace sq5::kfn2 {

// Afterwards the six semi-axes are positive, since a zero becomes 10 or 5 and a negative loses its
// sign. The offsets O keep their sign. A second call changes nothing, which matters because the
// first-lap setters normalise twice.
void NormaliseRoundRecord(RoundCurveRecord& r) {
    auto first = [](double& v) { v = v == 0.0 ? 10.0 : std::fabs(v); };
    auto second = [](double& v) { v = v == 0.0 ? 5.0 : std::fabs(v); };
    first(r.A);
    first(r.B1_L);
    first(r.B1_R);
    second(r.Spare);
    second(r.B2_L);
    second(r.B2_R);
}

// The offset is added after the half width has been cut to a whole number, and the mirroring comes
// last, so it turns the offset too. On the left a half width of 120 with offset -20 gives -140, or
// 140 when the sign is 1.
int RoundCurveX(const RoundCurveRecord& r, double y, double b, int o, bool left, int sign) {
    const double w = HalfWidth(y - r.c, r.A, b);
    int x = (left ? TruncInt(-w) : TruncInt(w)) + o;
    if ((left && sign == 1) || (!left && sign == -1)) x = -x;
    return x;
}

}  // namespace sq5::kfn2

void SetRoundEndBase(KfnContext& ctx) {
    const int shape = ctx.Shape();
    // Other shapes leave c as it was, which is zero when the call comes from ClearRound.
    if (shape == 8 || shape == 9 || shape == 14 || shape == 19 || shape == 24 || shape == 29)
        RoundEndRecord.c = FirstEndStartY(ctx);
    RoundEndRecord.A = ctx.P(18);
}

// The offset O1 of the same half must already be stored, as v is compared with it. A tie gives -1
// on the left and 1 on the right; a half other than 0 or 1 changes nothing.
void SetRoundEndSideSign(KfnContext& ctx, int16_t v, int half) {
    if (half == 0) ctx.FirstEndSides[0] = v > RoundEndRecord.O1_L ? 1 : -1;
    else if (half == 1) ctx.FirstEndSides[1] = v < RoundEndRecord.O1_R ? -1 : 1;
}

namespace {

// The base is set after the wipe, which would otherwise erase c and A again.
void ClearRound(KfnContext& ctx) {
    RoundEndRecord = RoundCurveRecord{};
    ctx.FirstEndSides[0] = ctx.FirstEndSides[1] = 0;
    SetRoundEndBase(ctx);
}

// Left half of the main lap (also the first lap's left half without
// corrections).
void MainLeftHalf(KfnContext& ctx) {
    const int p4 = ctx.P(4), p5 = ctx.P(5);
    // These are the two edges of the left band. Their signs tell whether it lies left of the
    // centre line, right of it, or across it.
    const int e1 = -p4 - p5, e2 = -p4;
    RoundCurveRecord& r = RoundEndRecord;
    if (e1 <= 0 && e2 <= 0) {
        r.O1_L = static_cast<int16_t>(-(p5 / 2));
        // Adding P5 to the first offset, rather than negating it, keeps the two curves exactly P5
        // apart when P5 is odd: 41 gives -20 and 21.
        r.O2_L = static_cast<int16_t>(r.O1_L + p5);
        ctx.FirstEndSides[0] = -1;
    } else if (e1 >= 0 && e2 >= 0) {
        r.O1_L = static_cast<int16_t>(p5 / 2);
        r.O2_L = static_cast<int16_t>(r.O1_L - p5);
        ctx.FirstEndSides[0] = 1;
    } else {
        r.O1_L = static_cast<int16_t>(-(p5 / 2));
        r.O2_L = static_cast<int16_t>(r.O1_L + p5);
        SetRoundEndSideSign(ctx, static_cast<int16_t>(e1), 0);
    }
    // The semi-axis runs along the middle of the band and the offsets lead to its edges. With P4
    // 10 and P5 40 it is 30, and -30 with offsets -20 and 20 gives the edges -50 and -10.
    r.B1_L = r.B2_L = std::abs(p4 + p5 - p5 / 2);
}

void MainRightHalf(KfnContext& ctx) {
    const int p3 = ctx.P(3), p5 = ctx.P(5), w = ctx.M_PD.w;
    const int e1 = p3, e2 = p3 + w;
    RoundCurveRecord& r = RoundEndRecord;
    if (e1 >= 0 && e2 >= 0) {
        r.O1_R = static_cast<int16_t>(p5 / 2);
        r.O2_R = static_cast<int16_t>(r.O1_R - p5);
        ctx.FirstEndSides[1] = 1;
    } else if (e1 <= 0 && e2 <= 0) {
        r.O1_R = static_cast<int16_t>(-(p5 / 2));
        r.O2_R = static_cast<int16_t>(r.O1_R + p5);
        ctx.FirstEndSides[1] = -1;
    } else {
        r.O1_R = static_cast<int16_t>(p5 / 2);
        r.O2_R = static_cast<int16_t>(r.O1_R - p5);
        SetRoundEndSideSign(ctx, static_cast<int16_t>(p3 + w), 1);
    }
    // The band width w may differ from P5, so each curve needs its own semi-axis to meet its edge.
    // With P3 10, w 50 and P5 40 they are 40 and 30, and the offsets 20 and -20 lead to the edges
    // 60 and 10.
    r.B1_R = std::abs(p3 + w - p5 / 2);
    r.B2_R = std::abs(p5 / 2 + p3);
}

}  // namespace

// Clearing comes first because the halves do not set c or A, and normalising comes last because it
// must see both halves.
void SetRoundEndEllipses(KfnContext& ctx) {
    ClearRound(ctx);
    MainLeftHalf(ctx);
    MainRightHalf(ctx);
    NormaliseRoundRecord(RoundEndRecord);
}

void SetRoundFirstLapLeftEllipse(KfnContext& ctx, int16_t Ll, int16_t Lr) {
    const int p4 = ctx.P(4), p5 = ctx.P(5);
    RoundCurveRecord& r = RoundEndRecord;
    // Once the two trims use up the band no zigzag width is left, so just B1_L is set, along the
    // middle of the band, and the offsets keep the zeros of the cleared record.
    if (Ll + Lr >= p5) {
        const int c1 = -p4 - p5 / 2;
        r.B1_L = c1 == 0 ? 10 : std::abs(c1);
        ctx.FirstEndSides[0] = c1 <= 0 ? -1 : 1;
    } else if (Ll + Lr == 0) {
        MainLeftHalf(ctx);
    } else {
        // The trims narrow the band from both edges while the semi-axis stays on its old middle.
        // With P4 10, P5 40, Ll 5 and Lr 10 the offsets become -15 and 10, and with semi-axis 30
        // the edges are -45 and -20.
        const int w0 = p5 - Ll - Lr;
        const int e1 = -p4 - p5 + Ll, e2 = -p4 - Lr;
        if (e1 <= 0 && e2 <= 0) {
            r.O1_L = static_cast<int16_t>(-(p5 / 2) + Ll);
            r.O2_L = static_cast<int16_t>(r.O1_L + w0);
            ctx.FirstEndSides[0] = -1;
        } else if (e1 >= 0 && e2 >= 0) {
            r.O1_L = static_cast<int16_t>(p5 / 2 - Lr);
            r.O2_L = static_cast<int16_t>(r.O1_L - w0);
            ctx.FirstEndSides[0] = 1;
        } else {
            r.O1_L = static_cast<int16_t>(-(p5 / 2) + Ll);
            r.O2_L = static_cast<int16_t>(r.O1_L + w0);
            SetRoundEndSideSign(ctx, static_cast<int16_t>(e1), 0);
        }
        r.B1_L = r.B2_L = std::abs(p4 + p5 - p5 / 2);
    }
    NormaliseRoundRecord(r);
}

void SetRoundFirstLapEllipses(KfnContext& ctx) {
    const int ll = ctx.h_kasaLl, lr = ctx.h_kasaLr, rl = ctx.h_kasaRl, rr = ctx.h_kasaRr;
    const int p3 = ctx.P(3), p5 = ctx.P(5), w = ctx.M_PD.w;
    ClearRound(ctx);
    SetRoundFirstLapLeftEllipse(ctx, static_cast<int16_t>(ll), static_cast<int16_t>(lr));
    RoundCurveRecord& r = RoundEndRecord;
    // The right half is measured against w, not P5, so it can shrink to a single line while the
    // left half is still a zigzag.
    if (rl + rr >= w) {
        const int c2 = p3 + w / 2;
        r.B1_R = c2 == 0 ? 5 : std::abs(c2);
        ctx.FirstEndSides[1] = c2 >= 0 ? 1 : -1;
    } else if (rl + rr == 0) {
        MainRightHalf(ctx);
    } else {
        const int e1 = p3 + rl, e2 = p3 + w - rr;
        if (e1 >= 0 && e2 >= 0) {
            // The offsets come from the left trims, so both halves share the same two offsets
            // where they meet at the tip. The right trims enter through the semi-axes below.
            r.O1_R = static_cast<int16_t>(p5 / 2 - lr);
            r.O2_R = static_cast<int16_t>(-(p5 / 2) + ll);
            ctx.FirstEndSides[1] = 1;
        } else if (e1 <= 0 && e2 <= 0) {
            r.O1_R = static_cast<int16_t>(-(p5 / 2) + ll);
            r.O2_R = static_cast<int16_t>(p5 / 2 - lr);
            ctx.FirstEndSides[1] = -1;
        } else {
            r.O1_R = static_cast<int16_t>(p5 / 2 - lr);
            r.O2_R = static_cast<int16_t>(-(p5 / 2) + ll);
            SetRoundEndSideSign(ctx, static_cast<int16_t>(e2), 1);
        }
        // The semi-axes make up for the borrowed offsets. With P3 10, w 50, P5 40, ll 5, lr 10, rl
        // 4 and rr 6 they are 44 and 29, and the offsets 10 and -15 lead to the trimmed edges 54
        // and 14.
        r.B1_R = std::abs(p3 + w - rr - (p5 / 2 - lr));
        r.B2_R = std::abs((p5 / 2 - ll) + p3 + rl);
    }
    NormaliseRoundRecord(r);
}
