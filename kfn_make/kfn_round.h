// Round ends: the curve records of the round first end and of the round
// second end, their fillers and the rule that turns a height into an X.
#pragma once

#include <cstdint>

#include "kfn_types.h"

// Two curves per half: a middle half-ellipse of Y semi-axis A and X
// semi-axis B, shifted sideways by an offset O towards each band edge.
struct RoundCurveRecord {
    int16_t c = 0;       // centre (second end) or foot (first end) of the curves
    double A = 0;        // Y semi-axis
    double Spare = 0;    // not used; normalised to 5
    int16_t O1_L = 0, O2_L = 0;
    double B1_L = 0, B2_L = 0;
    int16_t O1_R = 0, O2_R = 0;
    double B1_R = 0, B2_R = 0;
};

extern RoundCurveRecord RoundEndRecord;        // first end; signs: FirstEndSides
extern RoundCurveRecord RoundSecondEndRecord;  // second end; signs: SecondEndSides

void SetRoundEndBase(KfnContext& ctx);
void SetRoundEndSideSign(KfnContext& ctx, int16_t v, int half);
void SetRoundEndEllipses(KfnContext& ctx);
void SetRoundFirstLapLeftEllipse(KfnContext& ctx, int16_t Ll, int16_t Lr);

void SetRoundSecondEndEllipses(KfnContext& ctx);
void SetRoundSecondEndFirstLapRightEllipse(KfnContext& ctx, int16_t Rl, int16_t Rr);
void SetRoundSecondEndSideSign(KfnContext& ctx, int16_t v, int half);

namespace sq5::kfn2 {
// Normalises a curve record: A, B1_L, B1_R absolute, 10 when 0; the spare,
// B2_L and B2_R absolute, 5 when 0.
void NormaliseRoundRecord(RoundCurveRecord& r);
// X on a curve at height y: left half trunc(-w) + O, right half trunc(w) + O,
// negated by the half's side sign (left +1, right -1).
int RoundCurveX(const RoundCurveRecord& r, double y, double b, int o, bool left, int sign);
}  // namespace sq5::kfn2
