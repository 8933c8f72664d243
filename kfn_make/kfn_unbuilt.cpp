// Builders of the end families that are not available yet: each refuses
// the run with status 990 so that no incomplete buttonhole is written.
// A real builder replaces its stub here by a definition in its own file.
#include "kfn_builders.h"

namespace {
// Refuses a run by writing kStatusNotBuilt into word 0 of the result buffer, replacing whatever
// status stood there. Nothing else changes: no record is written, and the write position, current
// point and knife cursor stay where they were. The functions below differ only in name and
// signature and all pass through this one. They return normally, so the caller has to ask Failed()
// to learn that the run was refused.
void NotBuilt(KfnContext& ctx) { ctx.Status() = kStatusNotBuilt; }
}  // namespace

// The pattern parameters and the Changed list keep their contents, so there is no adjustment to
// report back.
void AdjustEyeletParameters(KfnContext& ctx) { NotBuilt(ctx); }
// EyeletCentreDistance stays as it was, 0 in a fresh context, and must not be used as a result
// after this call.
void ComputeEyeletCentreDistance(KfnContext& ctx) { NotBuilt(ctx); }
// SetnY and the Ses fields are likewise left alone, so in a fresh context they are all still 0.
void ComputeEyeletTangents(KfnContext& ctx) { NotBuilt(ctx); }
// As the current point does not move, a builder called after this one would continue from the
// place reached before it.
void BuildEyeletUnderlayRound(KfnContext& ctx) { NotBuilt(ctx); }
void BuildEyeletFirstLeftSide(KfnContext& ctx) { NotBuilt(ctx); }
void BuildEyeletFirstLeftTaper(KfnContext& ctx) { NotBuilt(ctx); }
void BuildEyeletFirstRound(KfnContext& ctx) { NotBuilt(ctx); }
void BuildCentreLeftSide(KfnContext& ctx) { NotBuilt(ctx); }
void BuildEyeletCentreLeftTaper(KfnContext& ctx) { NotBuilt(ctx); }
void BuildEyeletCentreRound(KfnContext& ctx) { NotBuilt(ctx); }
void StartEyeletFirstRightTaper(KfnContext& ctx) { NotBuilt(ctx); }
void BuildEyeletFirstRightTaper(KfnContext& ctx) { NotBuilt(ctx); }
void BuildEyeletFirstRightSide(KfnContext& ctx) { NotBuilt(ctx); }
void BuildEyeletCentreRightTaper(KfnContext& ctx) { NotBuilt(ctx); }
void BuildEyeletCentreRightSide(KfnContext& ctx) { NotBuilt(ctx); }
void BuildEyeletLeftSide(KfnContext& ctx) { NotBuilt(ctx); }
void BuildEyeletLeftTaper(KfnContext& ctx) { NotBuilt(ctx); }
void BuildEyeletRound(KfnContext& ctx) { NotBuilt(ctx); }
void BuildEyeletRightTaper(KfnContext& ctx) { NotBuilt(ctx); }
void BuildEyeletRightSide(KfnContext& ctx) { NotBuilt(ctx); }
void BuildSquareFirstLapLeftStraight(KfnContext& ctx) { NotBuilt(ctx); }
void BuildSquareFirstLapLeftZigzag(KfnContext& ctx) { NotBuilt(ctx); }
void BuildSquareFirstLapRightStraight(KfnContext& ctx) { NotBuilt(ctx); }
void BuildSquareFirstLapRightZigzag(KfnContext& ctx) { NotBuilt(ctx); }
// EndEllipse and FirstEndSides are not filled; the semi-axes of a fresh context are 0 and describe
// no curve.
void SetRadialFirstLapEllipses(KfnContext& ctx) { NotBuilt(ctx); }
void BuildFirstLapLeftStraight(KfnContext& ctx) { NotBuilt(ctx); }
void BuildRadialFirstLapLeftZigzag(KfnContext& ctx) { NotBuilt(ctx); }
void BuildRadialFirstLapEndLeftZigzag(KfnContext& ctx) { NotBuilt(ctx); }
void BuildRadialFirstLapEndLeftLine(KfnContext& ctx) { NotBuilt(ctx); }
void BuildRadialFirstLapEndRightZigzag(KfnContext& ctx) { NotBuilt(ctx); }
void BuildRadialFirstLapEndRightLine(KfnContext& ctx) { NotBuilt(ctx); }
void BuildRadialFirstLapRightZigzag(KfnContext& ctx) { NotBuilt(ctx); }
void BuildRadialFirstLapRightStraight(KfnContext& ctx) { NotBuilt(ctx); }
// The status is the same 990 for each family, so it does not tell which builder was reached.
void BuildHalfMoonLeftOvercast(KfnContext& ctx) { NotBuilt(ctx); }
void BuildHalfMoonEnd(KfnContext& ctx) { NotBuilt(ctx); }
void BuildHalfMoonRightOvercast(KfnContext& ctx) { NotBuilt(ctx); }
void BuildHalfMoonFirstLapLeftZigzag(KfnContext& ctx) { NotBuilt(ctx); }
void BuildHalfMoonFirstLapRightZigzag(KfnContext& ctx) { NotBuilt(ctx); }
void BuildHalfMoonFirstLapRightStraight(KfnContext& ctx) { NotBuilt(ctx); }
void BuildHalfMoonSecondEnd(KfnContext& ctx) { NotBuilt(ctx); }
void SetRoundFirstLapEllipses(KfnContext& ctx) { NotBuilt(ctx); }
void BuildRoundLeftOvercast(KfnContext& ctx) { NotBuilt(ctx); }
void BuildRoundEnd(KfnContext& ctx) { NotBuilt(ctx); }
void BuildRoundRightOvercast(KfnContext& ctx) { NotBuilt(ctx); }
void BuildRoundFirstLapLeftZigzag(KfnContext& ctx) { NotBuilt(ctx); }
void BuildRoundFirstLapEndLeftZigzag(KfnContext& ctx) { NotBuilt(ctx); }
void BuildRoundFirstLapEndLeftLine(KfnContext& ctx) { NotBuilt(ctx); }
void BuildRoundFirstLapEndRightZigzag(KfnContext& ctx) { NotBuilt(ctx); }
void BuildRoundFirstLapEndRightLine(KfnContext& ctx) { NotBuilt(ctx); }
void BuildRoundFirstLapRightZigzag(KfnContext& ctx) { NotBuilt(ctx); }
void BuildRoundFirstLapRightStraight(KfnContext& ctx) { NotBuilt(ctx); }
// SecondEndEllipse and SecondEndSides also keep their earlier values.
void SetRoundSecondEndFirstLapEllipses(KfnContext& ctx) { NotBuilt(ctx); }
// The knife cursor stays put, so positions still due at this end remain in the list.
void BuildRoundSecondEnd(KfnContext& ctx) { NotBuilt(ctx); }
void BuildRoundSecondEndFirstLapIn(KfnContext& ctx) { NotBuilt(ctx); }
void BuildRoundSecondEndFirstLapZigzagIn(KfnContext& ctx) { NotBuilt(ctx); }
void BuildRoundSecondEndFirstLapOut(KfnContext& ctx) { NotBuilt(ctx); }
void BuildRoundSecondEndFirstLapZigzagOut(KfnContext& ctx) { NotBuilt(ctx); }
// Reports 990 and not kStatusOffsetsDoNotFit, which keeps a missing builder apart from offsets
// that were tried and do not fit.
void FitFlowingBarTackOffsets(KfnContext& ctx) { NotBuilt(ctx); }
void BuildFlowingBarTackLeadIn(KfnContext& ctx) { NotBuilt(ctx); }
void BuildFlowingBarTackFirstLap(KfnContext& ctx) { NotBuilt(ctx); }
void BuildFlowingBarTackFirstLapZigzag(KfnContext& ctx) { NotBuilt(ctx); }
void BuildFlowingBarTackFirstLapEnd(KfnContext& ctx) { NotBuilt(ctx); }
void BuildFlowingBarTackFirstLapZigzagEnd(KfnContext& ctx) { NotBuilt(ctx); }
void BuildFlowingBarTack(KfnContext& ctx) { NotBuilt(ctx); }
void BuildFlowingBarTackSecondEnd(KfnContext& ctx) { NotBuilt(ctx); }
// The second parameter is unnamed because the stub ignores it: the result is the same for every
// lap. It stays in the signature so that calls passing a lap number still match.
void BuildEyeletUnderlayLeftTaper(KfnContext& ctx, int16_t) { NotBuilt(ctx); }
void BuildEyeletUnderlayRightTaper(KfnContext& ctx, int16_t) { NotBuilt(ctx); }
void BuildUnderlaySquareEnd(KfnContext& ctx, int16_t) { NotBuilt(ctx); }
void BuildUnderlayCurvedEnd(KfnContext& ctx, int16_t) { NotBuilt(ctx); }
void BuildFlowingBarTackUnderlayPoint(KfnContext& ctx, int16_t) { NotBuilt(ctx); }
