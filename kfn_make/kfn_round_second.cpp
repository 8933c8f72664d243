// Round second end (shapes 10 to 14): both bands bend round the end and
// meet at the tip below Y = P18; main lap, and the two halves of the first
// lap of double sewing as zigzags or single lines.
#include "kfn2_geometry.h"
#include "kfn_builders.h"
#include "kfn_round.h"

using namespace sq5::kfn2;

namespace {

// The second end has its own record, so setting it leaves the curves of the first end untouched.
RoundCurveRecord& Rec() { return RoundSecondEndRecord; }
// Here index 0 is the right side and 1 the left, the reverse of FirstEndSides, where index 0 is
// the left.
int RightSign(const KfnContext& c) { return c.SecondEndSides[0]; }
int LeftSign(const KfnContext& c) { return c.SecondEndSides[1]; }

void ClearSecond(KfnContext& ctx) {
    Rec() = RoundCurveRecord{};
    ctx.SecondEndSides[0] = ctx.SecondEndSides[1] = 0;
    // Base and height are both P18, so the curve runs from Y = P18 down to its tip at Y = 0.
    Rec().c = ctx.P(18);
    Rec().A = ctx.P(18);
}

void MainRight(KfnContext& ctx) {
    const int p3 = ctx.P(3), p5 = ctx.P(5), w = ctx.P(5);
    // The outer edge e comes before the inner edge g, and O1_R and O2_R follow the same order.
    const int e = p3 + p5, g = p3;
    RoundCurveRecord& r = Rec();
    if (e >= 0 && g >= 0) {
        r.O1_R = static_cast<int16_t>(w / 2);
        r.O2_R = static_cast<int16_t>(w / 2 - w);
        ctx.SecondEndSides[0] = 1;
    } else if (e <= 0 && g <= 0) {
        r.O1_R = static_cast<int16_t>(-(w / 2));
        r.O2_R = static_cast<int16_t>(-(w / 2) + w);
        ctx.SecondEndSides[0] = -1;
    } else {
        r.O1_R = static_cast<int16_t>(w / 2);
        r.O2_R = static_cast<int16_t>(w / 2 - w);
        SetRoundSecondEndSideSign(ctx, static_cast<int16_t>(e), 0);
    }
    // One semi-axis serves both curves, as the band is P5 wide here. With P3 10 and P5 40 it is
    // 30, and the offsets 20 and -20 lead to the edges 50 and 10.
    r.B1_R = r.B2_R = std::abs(p3 + p5 - p5 / 2);
}

void MainLeft(KfnContext& ctx) {
    const int p4 = ctx.P(4), p5 = ctx.P(5), w = ctx.P(5);
    const int e = -p4 - p5, g = -p4;
    RoundCurveRecord& r = Rec();
    if (e <= 0 && g <= 0) {
        r.O1_L = static_cast<int16_t>(-(w / 2));
        r.O2_L = static_cast<int16_t>(-(w / 2) + w);
        ctx.SecondEndSides[1] = -1;
    } else if (e >= 0 && g >= 0) {
        r.O1_L = static_cast<int16_t>(w / 2);
        r.O2_L = static_cast<int16_t>(w / 2 - w);
        ctx.SecondEndSides[1] = 1;
    } else {
        r.O1_L = static_cast<int16_t>(-(w / 2));
        r.O2_L = static_cast<int16_t>(-(w / 2) + w);
        SetRoundSecondEndSideSign(ctx, static_cast<int16_t>(e), 1);
    }
    // With P4 10 and P5 40 both semi-axes are 30, and the offsets -20 and 20 lead to the edges -50
    // and -10.
    r.B1_L = std::abs(p4 + p5 - p5 / 2);
    r.B2_L = std::abs(p5 / 2 + p4);
}

// With an untrimmed right band, P25 = 1 swaps the two curves for the whole first lap. The halves
// going in and out must use the same answer, or the zigzag would lose its alternation at the tip.
bool Crossed(const KfnContext& c) { return c.h_kasaRl + c.h_kasaRr == 0 && c.P(25) == 1; }

// Pair of point i on the right half: "first" is (B1_R, O1_R).
int RightX(const KfnContext& ctx, double y, int i, bool crossed) {
    const RoundCurveRecord& r = Rec();
    // The comparison works as an exclusive or: crossing flips which parity takes the first pair.
    // Uncrossed, point 1 takes the second pair, the inner edge of a band right of the centre.
    const bool first = (i % 2 == 0) != crossed;
    return RoundCurveX(r, y, first ? r.B1_R : r.B2_R, first ? r.O1_R : r.O2_R, false, RightSign(ctx));
}
// Pair of point i on the left half: "second" is (B2_L, O2_L).
int LeftX(const KfnContext& ctx, double y, int i, bool crossed) {
    const RoundCurveRecord& r = Rec();
    const bool second = (i % 2 == 0) != crossed;
    return RoundCurveX(r, y, second ? r.B2_L : r.B1_L, second ? r.O2_L : r.O1_L, true, LeftSign(ctx));
}

// Right half down to the tip with the tip crossing; returns the point
// counter and leaves y at the last right point.
int RightHalfDown(KfnContext& ctx, float& y, int sw, bool crossed, int kind) {
    const float p = ctx.M_PD.p21;
    const RoundCurveRecord& r = Rec();
    int i = 1;
    // The first test leaves out a knife position exactly at the starting y, while the later ones
    // include their upper end. Each test also refuses a step that would reach the tip.
    KnifeWhen(ctx, sw, [&](double m) { return y > m && m > y - p && y - p > 0; });
    // Stopping above 0 leaves Y = 0 to the two tip stitches. The caller's y stays at the last
    // point sewn here, from which the left half can climb.
    while (y - p > 0) {
        y -= p;
        Sew(ctx, y, RightX(ctx, y, i, crossed), kind);
        ++i;
        KnifeWhen(ctx, sw, [&](double m) { return y >= m && m > y - p && y - p > 0; });
    }
    // This covers the short stretch between the last curve point and the tip, which the tests in
    // the loop refuse.
    KnifeWhen(ctx, sw, [&](double m) { return y >= m && m > 0; });
    // Two stitches at the tip cross from one curve to the other. Both advance i, so the returned
    // counter gives the parity of the first left point.
    for (int t = 0; t < 2; ++t) {
        const bool first = (i % 2 == 0) != crossed;
        int o = first ? r.O1_R : r.O2_R;
        if (RightSign(ctx) == -1) o = -o;
        Sew(ctx, 0, o, kind);
        ++i;
    }
    KnifeWhen(ctx, sw, [&](double m) { return m == 0; });
    return i;
}

}  // namespace

// The offset O1 of that half has to be stored before the call. A tie gives 1 on the right and -1
// on the left.
void SetRoundSecondEndSideSign(KfnContext& ctx, int16_t v, int half) {
    if (half == 0) ctx.SecondEndSides[0] = v < Rec().O1_R ? -1 : 1;
    else if (half == 1) ctx.SecondEndSides[1] = v > Rec().O1_L ? 1 : -1;
}

// The clearing supplies c and A, which neither half sets, and the normalising has to follow both
// halves.
void SetRoundSecondEndEllipses(KfnContext& ctx) {
    ClearSecond(ctx);
    MainRight(ctx);
    MainLeft(ctx);
    NormaliseRoundRecord(Rec());
}

void SetRoundSecondEndFirstLapRightEllipse(KfnContext& ctx, int16_t Rl, int16_t Rr) {
    const int p3 = ctx.P(3), p5 = ctx.P(5);
    const int sum = Rl + Rr;
    RoundCurveRecord& r = Rec();
    if (sum < p5) {
        // With no trims these values fall back to the whole band. With P3 10, P5 40, Rl 5 and Rr
        // 10 the width is 25 and the offsets are 10 and -15, so the semi-axis 30 gives the edges
        // 40 and 15.
        const int w = sum == 0 ? p5 : p5 - Rl - Rr;
        const int g = sum == 0 ? p3 : p3 + Rl;
        const int e = sum == 0 ? p3 + p5 : p3 + p5 - Rr;
        // A band with both edges at zero goes to the last branch and counts as lying on the right.
        if (e < 0 || g < 0) {
            if (e <= 0 && g <= 0) {
                r.O1_R = static_cast<int16_t>(-(p5 / 2) + (sum != 0 ? Rl : 0));
                r.O2_R = static_cast<int16_t>(r.O1_R + w);
                ctx.SecondEndSides[0] = -1;
            } else {
                r.O1_R = static_cast<int16_t>(p5 / 2 - (sum != 0 ? Rr : 0));
                r.O2_R = static_cast<int16_t>(r.O1_R - w);
                SetRoundSecondEndSideSign(ctx, static_cast<int16_t>(e), 0);
            }
        } else {
            r.O1_R = static_cast<int16_t>(p5 / 2 - (sum != 0 ? Rr : 0));
            r.O2_R = static_cast<int16_t>(r.O1_R - w);
            ctx.SecondEndSides[0] = 1;
        }
        r.B1_R = r.B2_R = std::abs(p3 + p5 - p5 / 2);
    } else {
        // The trims use up the band, so a single line follows its middle. The offsets stay at the
        // zeros left by the clearing, and BuildRoundSecondEndFirstLapIn passes offset 0 as well.
        const int m = p3 + p5 / 2;
        r.B1_R = m == 0 ? 10 : std::abs(m);
        ctx.SecondEndSides[0] = m < 0 ? -1 : 1;
    }
    NormaliseRoundRecord(r);
}

void SetRoundSecondEndFirstLapEllipses(KfnContext& ctx) {
    const int p4 = ctx.P(4), p5 = ctx.P(5);
    const int ll = ctx.h_kasaLl, lr = ctx.h_kasaLr, rl = ctx.h_kasaRl, rr = ctx.h_kasaRr;
    ClearSecond(ctx);
    // The record must be cleared before this call, because the setter leaves c, A and, for a
    // single line, the offsets alone.
    SetRoundSecondEndFirstLapRightEllipse(ctx, static_cast<int16_t>(rl), static_cast<int16_t>(rr));
    RoundCurveRecord& r = Rec();
    if (ll + lr < p5) {
        if (rl + rr == 0) {
            MainLeft(ctx);
        } else if (rl + rr < p5) {
            const int e = -p4 - p5, g = -p4;
            if (e <= 0 && g <= 0) {
                // The left offsets are taken from the right trims, so that both halves share their
                // crossing points at the tip.
                r.O1_L = static_cast<int16_t>(-(p5 / 2) + rl);
                r.O2_L = static_cast<int16_t>(p5 / 2 - rr);
                ctx.SecondEndSides[1] = -1;
            } else if (!(e >= 0 && g >= 0)) {
                r.O1_L = static_cast<int16_t>(-(p5 / 2) + rl);
                r.O2_L = static_cast<int16_t>(p5 / 2 - rr);
                ctx.SecondEndSides[1] = -1;
                SetRoundSecondEndSideSign(ctx, static_cast<int16_t>(e), 1);
            } else {
                r.O1_L = static_cast<int16_t>(p5 / 2 - rr);
                r.O2_L = static_cast<int16_t>(-(p5 / 2) + rl);
                ctx.SecondEndSides[1] = 1;
            }
            // The left trims enter here and cancel the borrowed offsets. With P4 10, P5 40, ll 4,
            // lr 6, rl 5 and rr 10 the semi-axes are 31 and 26, and the offsets -15 and 10 lead to
            // -46 and -16.
            r.B1_L = std::abs((p4 + p5 - ll) - (p5 / 2 - rl));
            r.B2_L = std::abs((p5 / 2 - rr) + p4 + lr);
        }
    } else {
        const int m = -(p5 / 2) - p4;
        r.B1_L = m == 0 ? 10 : std::abs(m);
        ctx.SecondEndSides[1] = m <= 0 ? -1 : 1;
    }
    NormaliseRoundRecord(r);
}

// The counter from the right half carries on up the left, which starts at the height of the last
// right point. With c 100 and p 30 the right side sews 70, 40 and 10, the tip 0 twice, and the
// left side 10, 40, 70 and 100.
void BuildRoundSecondEnd(KfnContext& ctx) {
    SetRoundSecondEndEllipses(ctx);
    const int c = Rec().c;
    const float p = ctx.M_PD.p21;
    float y = static_cast<float>(c);
    int i = RightHalfDown(ctx, y, 61, false, 43);
    Sew(ctx, y, LeftX(ctx, y, i, false), 43);
    for (;;) {
        ++i;
        if (!(y + p <= c)) break;
        y += p;
        Sew(ctx, y, LeftX(ctx, y, i, false), 43);
    }
    ctx.Zahyou_Y = sq5::StoreCoord(ctx, y);
}

// The first-lap ellipses must already be set, as this method just reads the record. The returned
// counter is dropped; the zigzag out works it out again from the pitch count.
void BuildRoundSecondEndFirstLapZigzagIn(KfnContext& ctx) {
    float y = static_cast<float>(Rec().c);
    RightHalfDown(ctx, y, 63, Crossed(ctx), 44);
    ctx.Zahyou_Y = 0;
}

void BuildRoundSecondEndFirstLapIn(KfnContext& ctx) {
    const float p = ctx.M_PD.p21;
    const RoundCurveRecord& r = Rec();
    float y = ctx.Zahyou_Y;
    KnifeWhen(ctx, 63, [&](double m) { return y > m && m > y - p && y - p > 0; });
    while (y - p > 0) {
        y -= p;
        // A single line uses one semi-axis and offset 0, so the tip takes one stitch at X 0
        // instead of a crossing pair.
        Sew(ctx, y, RoundCurveX(r, y, r.B1_R, 0, false, RightSign(ctx)), 44);
        KnifeWhen(ctx, 63, [&](double m) { return y >= m && m > y - p && y - p > 0; });
    }
    KnifeWhen(ctx, 63, [&](double m) { return y >= m && m > 0; });
    Sew(ctx, 0, 0, 44);
    KnifeWhen(ctx, 63, [&](double m) { return m == 0; });
    ctx.Zahyou_Y = 0;
}

void BuildRoundSecondEndFirstLapOut(KfnContext& ctx) {
    const float p = ctx.M_PD.p21;
    const RoundCurveRecord& r = Rec();
    const int c = r.c;
    // Sewing the remainder first makes the whole pitches end on the base. Starting from Y 0 with
    // P18 100 and p 30, the points are 10, 40, 70 and 100.
    float y = static_cast<float>(ctx.Zahyou_Y) + RemainderOf(ctx.P(18), p);
    Sew(ctx, y, RoundCurveX(r, y, r.B1_L, 0, true, LeftSign(ctx)), 44);
    while (y + p <= c) {
        y += p;
        Sew(ctx, y, RoundCurveX(r, y, r.B1_L, 0, true, LeftSign(ctx)), 44);
    }
    ctx.Zahyou_Y = sq5::StoreCoord(ctx, y);
}

void BuildRoundSecondEndFirstLapZigzagOut(KfnContext& ctx) {
    const float p = ctx.M_PD.p21;
    const int c = Rec().c;
    const bool crossed = Crossed(ctx);
    const float r = RemainderOf(ctx.P(18), p);
    const int g = PitchCount(ctx.P(18), p);
    float y = ctx.Zahyou_Y;
    if (r != 0) {
        y += r;
        // The index g + 3 continues the count of the right half: it starts at 1, passes g points
        // and then two at the tip. With P18 100 and p 30, g is 3 and the index 6.
        Sew(ctx, y, LeftX(ctx, y, g + 3, crossed), 44);
    }
    // Without a remainder the right half sews one point fewer, since it stops above 0. For 90 and
    // p 30 it ends with counter 5 while this loop starts at 7, so the parity still agrees.
    for (int i = g + 4; y + p <= c; ++i) {
        y += p;
        Sew(ctx, y, LeftX(ctx, y, i, crossed), 44);
    }
    ctx.Zahyou_Y = sq5::StoreCoord(ctx, y);
}
