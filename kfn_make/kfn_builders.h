// Every builder that fills a slot of the shape generators, plus the geometry
// helpers the end families share. Each builder works on the generator's
// context: it starts at the current point (Zahyou_Y, Zahyou_X) and leaves its
// last point there. Builders that take a lap number get it as `GjCnt`.
// This header only grows: declarations are never renamed or removed.
#pragma once

#include "kfn_types.h"

// ---------------------------------------------------------------- families
namespace sq5 {
enum class FirstEnd { Square, Eyelet, Radial, HalfMoon, Round, None };
enum class SecondEnd { Square, Radial, HalfMoon, Round, StraightBarTack, FlowingBarTack, None };
FirstEnd FirstEndOf(int shape);    // shapes 0 to 29
SecondEnd SecondEndOf(int shape);  // shapes 0 to 29
}  // namespace sq5

// ---------------------------------------------------------- shape generators
// Shapes 0 to 29, composed from the first-end and second-end slots.
void GenerateShape(KfnContext& ctx);
// Shapes 30, 31, 33 and shape 32.
void BuildGenericShape(KfnContext& ctx);
void BuildDoubleShape(KfnContext& ctx);
void BuildGenericUpRun(KfnContext& ctx, int passType);
void BuildGenericDownRun(KfnContext& ctx, int passType);

// ------------------------------------------------------ shared end geometry
// Side rule: band with outer edge o, inner edge i, own-side sign s (-1 left,
// +1 right) -> outer and inner X semi-axes and the side sign.
struct SideAxes {
    double Outer;
    double Inner;
    int16_t Sign;
};
SideAxes ApplySideRule(int o, int i, int s);

// X of the band edges: outer, inner and middle of the left band, inner and
// outer of the right band.
struct BandEdgeX {
    int XO_L, XI_L, XM_L, XI_R, XO_R;
};
inline BandEdgeX BandEdges(const KfnContext& ctx) {
    const int p3 = ctx.P(3), p4 = ctx.P(4), p5 = ctx.P(5);
    return {-p4 - p5, -p4, -p4 - p5 / 2, p3, p3 + ctx.M_PD.w};
}

namespace sq5 {
constexpr double kPi = 3.1415926535;
constexpr double kHalfPi = 1.57079632675;
constexpr double kThreeHalfPi = 4.71238898025;
constexpr double kTwoPi = 6.283185307;

// Radius of the ray at angle theta on an ellipse with semi-axis a along Y
// and b across: sqrt(a^2 b^2 / (b^2 tan^2 theta + a^2)).
double RayRadius(double a, double b, double theta);

// Knife check of a descending side (switch `on`, end Y `b`):
// before a move from y down to yNext (yNext > b) ...
void KnifeCheckMove(KfnContext& ctx, bool on, double y, double yNext);
// ... before the last move down to b ...
void KnifeCheckBeforeLast(KfnContext& ctx, bool on, double y, int b);
// ... and after the point on b.
void KnifeCheckAfterLast(KfnContext& ctx, bool on, int b);
}  // namespace sq5

// ------------------------------------------------------------- square family
void SetBarSpan(KfnContext& ctx);
void ComputeSquareLeftRun(KfnContext& ctx, float& Za_YStart, int16_t& Za_YEnd, int16_t& j);
void BuildSquareLeftOvercast(KfnContext& ctx);
void BuildSquareRightOvercast(KfnContext& ctx);
void AppendSplitStitches(KfnContext& ctx, int16_t targetY, int16_t targetX, int kind);
void BuildFirstEndApproach(KfnContext& ctx);
void BuildSquareEndCrossBar(KfnContext& ctx);
void BuildSquareEnd(KfnContext& ctx);
void BuildUnderlaySquareEnd(KfnContext& ctx, int16_t GjCnt);
void BuildSquareFirstLapLeftStraight(KfnContext& ctx);
void BuildSquareFirstLapLeftZigzag(KfnContext& ctx);
void BuildSquareFirstLapRightStraight(KfnContext& ctx);
void BuildSquareFirstLapRightZigzag(KfnContext& ctx);

// ------------------------------------------------------------- eyelet family
void AdjustEyeletParameters(KfnContext& ctx);
void ComputeEyeletCentreDistance(KfnContext& ctx);
void ComputeEyeletTangents(KfnContext& ctx);
void BuildEyeletUnderlayLeftTaper(KfnContext& ctx, int16_t GjCnt);
void BuildEyeletUnderlayRound(KfnContext& ctx);
void BuildEyeletUnderlayRightTaper(KfnContext& ctx, int16_t GjCnt);
void BuildEyeletFirstLeftSide(KfnContext& ctx);
void BuildEyeletFirstLeftTaper(KfnContext& ctx);
void BuildEyeletFirstRound(KfnContext& ctx);
void BuildCentreLeftSide(KfnContext& ctx);  // eyelet and half-moon
void BuildEyeletCentreLeftTaper(KfnContext& ctx);
void BuildEyeletCentreRound(KfnContext& ctx);
void StartEyeletFirstRightTaper(KfnContext& ctx);
void BuildEyeletFirstRightTaper(KfnContext& ctx);
void BuildEyeletFirstRightSide(KfnContext& ctx);
void BuildEyeletCentreRightTaper(KfnContext& ctx);
void BuildEyeletCentreRightSide(KfnContext& ctx);
void BuildEyeletLeftSide(KfnContext& ctx);
void BuildEyeletLeftTaper(KfnContext& ctx);
void BuildEyeletRound(KfnContext& ctx);
void BuildEyeletRightTaper(KfnContext& ctx);
void BuildEyeletRightSide(KfnContext& ctx);

// ------------------------------------------------------------- radial family
void ComputeRadialLeftRun(KfnContext& ctx, float& Za_YStart, int16_t& Za_YEnd, int16_t& j);
void BuildRadialLeftOvercast(KfnContext& ctx);
void SetRadialEndEllipses(KfnContext& ctx);
void BuildRadialEnd(KfnContext& ctx);
void BuildRadialRightOvercast(KfnContext& ctx);
void BuildUnderlayCurvedEnd(KfnContext& ctx, int16_t GjCnt);  // radial, half-moon, round
void SetRadialFirstLapEllipses(KfnContext& ctx);
void BuildFirstLapLeftStraight(KfnContext& ctx);  // radial and round
void BuildRadialFirstLapLeftZigzag(KfnContext& ctx);
void BuildRadialFirstLapEndLeftZigzag(KfnContext& ctx);
void BuildRadialFirstLapEndLeftLine(KfnContext& ctx);
void BuildRadialFirstLapEndRightZigzag(KfnContext& ctx);
void BuildRadialFirstLapEndRightLine(KfnContext& ctx);
void BuildRadialFirstLapRightZigzag(KfnContext& ctx);
void BuildRadialFirstLapRightStraight(KfnContext& ctx);

// ---------------------------------------------------------- half-moon family
void BuildHalfMoonLeftOvercast(KfnContext& ctx);
void BuildHalfMoonEnd(KfnContext& ctx);
void BuildHalfMoonRightOvercast(KfnContext& ctx);
void BuildHalfMoonFirstLapLeftZigzag(KfnContext& ctx);
void BuildHalfMoonFirstLapRightZigzag(KfnContext& ctx);
void BuildHalfMoonFirstLapRightStraight(KfnContext& ctx);

// -------------------------------------------------------------- round family
void SetRoundFirstLapEllipses(KfnContext& ctx);
void BuildRoundLeftOvercast(KfnContext& ctx);
void BuildRoundEnd(KfnContext& ctx);
void BuildRoundRightOvercast(KfnContext& ctx);
void BuildRoundFirstLapLeftZigzag(KfnContext& ctx);
void BuildRoundFirstLapEndLeftZigzag(KfnContext& ctx);
void BuildRoundFirstLapEndLeftLine(KfnContext& ctx);
void BuildRoundFirstLapEndRightZigzag(KfnContext& ctx);
void BuildRoundFirstLapEndRightLine(KfnContext& ctx);
void BuildRoundFirstLapRightZigzag(KfnContext& ctx);
void BuildRoundFirstLapRightStraight(KfnContext& ctx);

// ------------------------------------------------------------- second ends
// square and straight bar-tack
void BuildSecondEndUnderlayCorner(KfnContext& ctx, int16_t GjCnt);
void BuildSecondEndBarZigzag(KfnContext& ctx);
void BuildSquareSecondEnd(KfnContext& ctx);
void BuildStraightBarTackRightTail(KfnContext& ctx);
void BuildStraightBarTack(KfnContext& ctx);
// radial, and the underlay arc of every curved second end
void SetRadialSecondEndEllipses(KfnContext& ctx);
void BuildRadialSecondEnd(KfnContext& ctx);
void SetRadialSecondEndFirstLapEllipses(KfnContext& ctx);
void BuildRadialSecondEndFirstLapZigzag(KfnContext& ctx);
void BuildRadialSecondEndFirstLap(KfnContext& ctx);
void SetSecondEndUnderlayEllipse(KfnContext& ctx, int16_t GjCnt);
void BuildSecondEndUnderlayArc(KfnContext& ctx, int16_t GjCnt);
// half-moon
void BuildHalfMoonSecondEnd(KfnContext& ctx);
// round
void SetRoundSecondEndFirstLapEllipses(KfnContext& ctx);
void BuildRoundSecondEnd(KfnContext& ctx);
void BuildRoundSecondEndFirstLapIn(KfnContext& ctx);
void BuildRoundSecondEndFirstLapZigzagIn(KfnContext& ctx);
void BuildRoundSecondEndFirstLapOut(KfnContext& ctx);
void BuildRoundSecondEndFirstLapZigzagOut(KfnContext& ctx);
// flowing bar-tack
void FitFlowingBarTackOffsets(KfnContext& ctx);
void BuildFlowingBarTackUnderlayPoint(KfnContext& ctx, int16_t GjCnt);
void BuildFlowingBarTackLeadIn(KfnContext& ctx);
void BuildFlowingBarTackFirstLap(KfnContext& ctx);
void BuildFlowingBarTackFirstLapZigzag(KfnContext& ctx);
void BuildFlowingBarTackFirstLapEnd(KfnContext& ctx);
void BuildFlowingBarTackFirstLapZigzagEnd(KfnContext& ctx);
void BuildFlowingBarTack(KfnContext& ctx);
void BuildFlowingBarTackSecondEnd(KfnContext& ctx);
