// The generator of shapes 0 to 29: one skeleton of shared steps whose slots
// are filled by the builders of the shape's first end and second end.
#include "kfn_builders.h"
#include "kfn_records.h"
#include "kfn_shared_runs.h"

using sq5::FirstEnd;
using sq5::SecondEnd;

namespace {

// Maps a shape number to an ordered chain of builder calls. GenerateShape splits the number into a
// first and a second end, runs the set-up, then sews the underlay, the optional first lap and the
// main lap, while the switch helpers pick the builders for each slot. The steps share one
// KfnContext: its status is tested between stages so that a failure ends the run early, and
// MesPY_Cnt, the index of the next knife position, goes back to 0 before a stage that drops knives
// from the first position on.
struct Shape {
    FirstEnd first;
    SecondEnd second;
};

// Valid only once FirstLap has set the half widths. The comparison is strict, so a band exactly as
// wide as P(5) is not narrow and gets the straight or centre-line builders instead of the zigzag
// ones.
bool LeftNarrow(const KfnContext& ctx) { return ctx.h_kasaLl + ctx.h_kasaLr < ctx.P(5); }
bool RightNarrow(const KfnContext& ctx) { return ctx.h_kasaRl + ctx.h_kasaRr < ctx.P(5); }

// Prepares the values that the knife positions and builders rely on. For an eyelet the order
// matters: parameters are adjusted before the centre distance is computed, and SetBarSpan comes
// before that for a square second end but after it for a straight bar tack.
void SetUp(KfnContext& ctx, Shape s) {
    if (s.first == FirstEnd::Square) SetBarSpan(ctx);
    if (s.first == FirstEnd::Eyelet) {
        if (s.second == SecondEnd::Square) SetBarSpan(ctx);
        if (ctx.P(16) >= ctx.P(17)) AdjustEyeletParameters(ctx);
        if (s.second == SecondEnd::FlowingBarTack) FitFlowingBarTackOffsets(ctx);
        ComputeEyeletCentreDistance(ctx);
        if (s.second == SecondEnd::StraightBarTack) SetBarSpan(ctx);
        // Leaves here because the eyelet branch has already done the second end's set-up; the
        // switch below would run it a second time.
        return;
    }
    switch (s.second) {
        case SecondEnd::Square:
        case SecondEnd::StraightBarTack: SetBarSpan(ctx); break;
        case SecondEnd::FlowingBarTack: FitFlowingBarTackOffsets(ctx); break;
        default: break;
    }
}

// Selects the mode passed to BuildKnifePositions. A half-moon second end shares mode 3 with the
// round one; the shapes without shaped ends do not come through here and pass mode 4 themselves.
int KnifeMode(SecondEnd e) {
    switch (e) {
        case SecondEnd::Radial: return 2;
        case SecondEnd::Round:
        case SecondEnd::HalfMoon: return 3;
        default: return 1;
    }
}

void FirstEndUnderlay(KfnContext& ctx, FirstEnd f, int16_t n) {
    switch (f) {
        case FirstEnd::Square: BuildUnderlaySquareEnd(ctx, n); break;
        case FirstEnd::Eyelet:
            // An eyelet needs three pieces in sewing order, up the left taper, round the eye and
            // down the right taper, where the other ends need one call.
            BuildEyeletUnderlayLeftTaper(ctx, n);
            BuildEyeletUnderlayRound(ctx);
            BuildEyeletUnderlayRightTaper(ctx, n);
            break;
        default: BuildUnderlayCurvedEnd(ctx, n); break;
    }
}

void SecondEndUnderlay(KfnContext& ctx, SecondEnd e, int16_t n) {
    switch (e) {
        case SecondEnd::Square:
        case SecondEnd::StraightBarTack: BuildSecondEndUnderlayCorner(ctx, n); break;
        case SecondEnd::FlowingBarTack: BuildFlowingBarTackUnderlayPoint(ctx, n); break;
        default: BuildSecondEndUnderlayArc(ctx, n); break;
    }
}

// Sews the left side and then the first end's left part, as zigzag when the band is narrow and as
// a single line otherwise. The default case is the round end, since GenerateShape has already
// rejected None.
void FirstLapLeft(KfnContext& ctx, FirstEnd f, bool narrow) {
    switch (f) {
        case FirstEnd::Square:
            if (narrow) BuildSquareFirstLapLeftZigzag(ctx);
            else BuildSquareFirstLapLeftStraight(ctx);
            break;
        case FirstEnd::Eyelet:
            if (narrow) {
                BuildEyeletFirstLeftSide(ctx);
                BuildEyeletFirstLeftTaper(ctx);
                BuildEyeletFirstRound(ctx);
            } else {
                BuildCentreLeftSide(ctx);
                BuildEyeletCentreLeftTaper(ctx);
                BuildEyeletCentreRound(ctx);
            }
            break;
        case FirstEnd::Radial:
            if (narrow) {
                BuildRadialFirstLapLeftZigzag(ctx);
                BuildRadialFirstLapEndLeftZigzag(ctx);
            } else {
                BuildFirstLapLeftStraight(ctx);
                BuildRadialFirstLapEndLeftLine(ctx);
            }
            break;
        case FirstEnd::HalfMoon:
            if (narrow) BuildHalfMoonFirstLapLeftZigzag(ctx);
            else BuildCentreLeftSide(ctx);
            break;
        default:
            if (narrow) {
                BuildRoundFirstLapLeftZigzag(ctx);
                BuildRoundFirstLapEndLeftZigzag(ctx);
            } else {
                BuildFirstLapLeftStraight(ctx);
                BuildRoundFirstLapEndLeftLine(ctx);
            }
            break;
    }
}

// Mirrors FirstLapLeft in reverse order: the end's right part comes first and the side run after
// it, so that the stitch path carries on from where the left half stopped.
void FirstLapRight(KfnContext& ctx, FirstEnd f, bool narrow) {
    switch (f) {
        case FirstEnd::Square:
            if (narrow) BuildSquareFirstLapRightZigzag(ctx);
            else BuildSquareFirstLapRightStraight(ctx);
            break;
        case FirstEnd::Eyelet:
            if (narrow) {
                StartEyeletFirstRightTaper(ctx);
                BuildEyeletFirstRightTaper(ctx);
                BuildEyeletFirstRightSide(ctx);
            } else {
                BuildEyeletCentreRightTaper(ctx);
                BuildEyeletCentreRightSide(ctx);
            }
            break;
        case FirstEnd::Radial:
            if (narrow) {
                BuildRadialFirstLapEndRightZigzag(ctx);
                BuildRadialFirstLapRightZigzag(ctx);
            } else {
                BuildRadialFirstLapEndRightLine(ctx);
                BuildRadialFirstLapRightStraight(ctx);
            }
            break;
        case FirstEnd::HalfMoon:
            if (narrow) BuildHalfMoonFirstLapRightZigzag(ctx);
            else BuildHalfMoonFirstLapRightStraight(ctx);
            break;
        default:
            if (narrow) {
                BuildRoundFirstLapEndRightZigzag(ctx);
                BuildRoundFirstLapRightZigzag(ctx);
            } else {
                BuildRoundFirstLapEndRightLine(ctx);
                BuildRoundFirstLapRightStraight(ctx);
            }
            break;
    }
}

void FirstLap(KfnContext& ctx, Shape s) {
    // Integer halving drops the odd unit: P(26) = 7 gives 3 on each half, so a side sums to 6 and
    // counts as narrow when P(5) is 7 but not when it is 6.
    const int16_t half = static_cast<int16_t>(ctx.P(26) / 2);
    ctx.h_kasaLl = ctx.h_kasaLr = ctx.h_kasaRl = ctx.h_kasaRr = half;
    if (s.first == FirstEnd::Radial) SetRadialFirstLapEllipses(ctx);
    if (s.first == FirstEnd::Round) SetRoundFirstLapEllipses(ctx);

    const bool left = LeftNarrow(ctx);
    if (s.second == SecondEnd::FlowingBarTack) {
        if (left) BuildFlowingBarTackFirstLapZigzag(ctx);
        else BuildFlowingBarTackFirstLap(ctx);
    }
    FirstLapLeft(ctx, s.first, left);
    // Knife drops of the first lap belong to its right side, so the index returns to the first
    // position just before that side is sewn.
    if (ctx.P(63) == 1) ctx.MesPY_Cnt = 0;
    if (s.second == SecondEnd::Round) SetRoundSecondEndFirstLapEllipses(ctx);

    // Tested separately from the left side, after the round second end has set its ellipses, so it
    // uses the half widths as they stand at this point. The result is kept for the second end
    // below.
    const bool right = RightNarrow(ctx);
    FirstLapRight(ctx, s.first, right);
    if (s.second == SecondEnd::Round) {
        if (right) BuildRoundSecondEndFirstLapZigzagIn(ctx);
        else BuildRoundSecondEndFirstLapIn(ctx);
    } else if (s.second == SecondEnd::FlowingBarTack) {
        if (right) BuildFlowingBarTackFirstLapZigzagEnd(ctx);
        else BuildFlowingBarTackFirstLapEnd(ctx);
    }
    // Uses up knife positions that the right side did not reach, before the closing part of a
    // radial or round second end is sewn.
    if (ctx.P(63) == 1 && ctx.KnivesRemain()) BuildFirstLapKnifeRun(ctx);
    if (s.second == SecondEnd::Radial) {
        SetRadialSecondEndFirstLapEllipses(ctx);
        if (right) BuildRadialSecondEndFirstLapZigzag(ctx);
        else BuildRadialSecondEndFirstLap(ctx);
    } else if (s.second == SecondEnd::Round) {
        if (right) BuildRoundSecondEndFirstLapZigzagOut(ctx);
        else BuildRoundSecondEndFirstLapOut(ctx);
    }
}

void MainLapLeft(KfnContext& ctx, FirstEnd f) {
    switch (f) {
        case FirstEnd::Square:
            BuildSquareLeftOvercast(ctx);
            // The cross bar and the plain approach are alternatives, and P(36) decides; the square
            // end follows in both cases.
            if (ctx.P(36) != 0) BuildSquareEndCrossBar(ctx);
            else BuildFirstEndApproach(ctx);
            BuildSquareEnd(ctx);
            break;
        case FirstEnd::Eyelet:
            BuildEyeletLeftSide(ctx);
            BuildEyeletLeftTaper(ctx);
            BuildEyeletRound(ctx);
            break;
        case FirstEnd::Radial:
            BuildRadialLeftOvercast(ctx);
            BuildRadialEnd(ctx);
            break;
        case FirstEnd::HalfMoon:
            BuildHalfMoonLeftOvercast(ctx);
            BuildFirstEndApproach(ctx);
            BuildHalfMoonEnd(ctx);
            break;
        default:
            BuildRoundLeftOvercast(ctx);
            BuildRoundEnd(ctx);
            break;
    }
}

void MainLapRight(KfnContext& ctx, FirstEnd f) {
    switch (f) {
        case FirstEnd::Square: BuildSquareRightOvercast(ctx); break;
        case FirstEnd::Eyelet:
            BuildEyeletRightTaper(ctx);
            BuildEyeletRightSide(ctx);
            break;
        case FirstEnd::Radial: BuildRadialRightOvercast(ctx); break;
        case FirstEnd::HalfMoon: BuildHalfMoonRightOvercast(ctx); break;
        default: BuildRoundRightOvercast(ctx); break;
    }
}

void MainSecondEnd(KfnContext& ctx, SecondEnd e) {
    switch (e) {
        case SecondEnd::Square:
            if (ctx.P(36) != 0) BuildSecondEndBarZigzag(ctx);
            BuildSquareSecondEnd(ctx);
            break;
        case SecondEnd::Radial: BuildRadialSecondEnd(ctx); break;
        case SecondEnd::HalfMoon: BuildHalfMoonSecondEnd(ctx); break;
        case SecondEnd::Round: BuildRoundSecondEnd(ctx); break;
        case SecondEnd::StraightBarTack:
            // A straight bar tack closes the buttonhole, so the remaining knife positions are
            // worked off before it is sewn. The sign of the last position picks the method: below
            // 0 it uses the run after sewing, otherwise the right tail. GenerateShape leaves this
            // second end out of its own final knife step for the same reason.
            if (ctx.P(61) == 1 && ctx.KnivesRemain()) {
                if (ctx.MesPY[ctx.MesPY_End] < 0) BuildKnifeAfterSewing(ctx);
                else BuildStraightBarTackRightTail(ctx);
            }
            if (ctx.P(36) != 0) BuildSecondEndBarZigzag(ctx);
            BuildStraightBarTack(ctx);
            break;
        default: BuildFlowingBarTackSecondEnd(ctx); break;
    }
}

void SewUnderlayAndFirstLap(KfnContext& ctx, Shape s) {
    // The wrap is sewn once, ahead of the joining underlay and the laps, and is left out when
    // neither is wanted.
    if (ctx.P(38) == 1 || ctx.P(27) > 0) BuildUnderlayStartWrap(ctx);
    if (ctx.P(38) == 1) BuildJoiningUnderlay(ctx);
    // Each lap runs left side, first end, right side, second end, so P(27) = 2 goes round twice. A
    // failed builder stops the loop before the next lap, and GjCnt holds the current lap number in
    // the context.
    for (int n = 1; n <= ctx.P(27) && !ctx.Failed(); ++n) {
        ctx.GjCnt = static_cast<int16_t>(n);
        BuildUnderlayLeftRun(ctx, ctx.GjCnt);
        FirstEndUnderlay(ctx, s.first, ctx.GjCnt);
        BuildUnderlayRightRun(ctx, ctx.GjCnt);
        SecondEndUnderlay(ctx, s.second, ctx.GjCnt);
    }
    if (ctx.Failed()) return;
    if (s.second == SecondEnd::FlowingBarTack) BuildFlowingBarTackLeadIn(ctx);
    if (ctx.P(24) == 2) FirstLap(ctx, s);
}

}  // namespace

void GenerateShape(KfnContext& ctx) {
    const Shape s{sq5::FirstEndOf(ctx.Shape()), sq5::SecondEndOf(ctx.Shape())};
    // A number with no known end at either side stops here with a status, before a start mark or
    // stitch is appended.
    if (s.first == FirstEnd::None || s.second == SecondEnd::None) {
        ctx.Status() = kStatusNoBuilder;
        return;
    }
    SetUp(ctx, s);
    if (ctx.Failed()) return;
    // Needs the spans and offsets from SetUp, and must come before the sewing steps because they
    // test their stitches against these positions.
    BuildKnifePositions(ctx, KnifeMode(s.second));
    if (ctx.Failed()) return;
    if (s.first == FirstEnd::Eyelet) ComputeEyeletTangents(ctx);
    if (ctx.Failed()) return;

    AppendStartMark(ctx);
    // With P(62) = 1 the cut is made ahead of the sewing, starting from the first knife position.
    if (ctx.P(62) == 1) {
        ctx.MesPY_Cnt = 0;
        BuildKnifeFirst(ctx);
    }
    BuildSewingStart(ctx, 1, false);
    SewUnderlayAndFirstLap(ctx, s);
    if (ctx.Failed()) return;

    if (s.second == SecondEnd::FlowingBarTack) BuildFlowingBarTack(ctx);
    MainLapLeft(ctx, s.first);
    // Rewinds after the left side because the main lap's drops happen on the way down the right
    // side, and an earlier cut or first lap may have moved the index on.
    if (ctx.P(61) == 1) ctx.MesPY_Cnt = 0;
    MainLapRight(ctx, s.first);
    MainSecondEnd(ctx, s.second);
    if (ctx.Failed()) return;

    BuildSewingEnd(ctx, ctx.P(5));
    // Cuts what the right side and second end left over, and must stay ahead of the trim and end
    // marks that close the record stream.
    if (ctx.P(61) == 1 && ctx.KnivesRemain() && s.second != SecondEnd::StraightBarTack)
        BuildKnifeAfterSewing(ctx);
    AppendTrimMark(ctx);
    AppendEndMark(ctx);
}
