// Helpers shared by the end builders; see kfn2_geometry.h.
#include "kfn2_geometry.h"

#include <climits>

#include "kfn_builders.h"

#include "kfn_records.h"

namespace sq5::kfn2 {

// Turns floating geometry into whole sew coordinates and supplies the pitch, angle and ellipse
// arithmetic behind the end builders. Out-of-range doubles are clamped before the cast, which
// would otherwise be undefined. The knife functions share the cursor MesPY_Cnt: KnifeOpen tests
// it, NextKnife reads the entry there, and DropKnife moves on.
int TruncInt(double v) {
    if (std::isnan(v)) return 0;
    if (v >= static_cast<double>(INT_MAX)) return INT_MAX;
    if (v <= static_cast<double>(INT_MIN)) return INT_MIN;
    return static_cast<int>(v);
}

void Sew(KfnContext& ctx, double y, int x, int kind) { PutSew(ctx, TruncInt(y), x, kind); }

bool KnifeOpen(const KfnContext& ctx, int sw) {
    return ctx.P(sw) == 1 && ctx.MesPY_Cnt >= 0 && ctx.MesPY_Cnt <= ctx.MesPY_End &&
           ctx.MesPY_Cnt < kKnifeListSize;
}

int16_t NextKnife(const KfnContext& ctx) {
    if (ctx.MesPY_Cnt < 0 || ctx.MesPY_Cnt >= kKnifeListSize) return 0;
    return ctx.MesPY[ctx.MesPY_Cnt];
}

void DropKnife(KfnContext& ctx) {
    PutKnife(ctx);
    ++ctx.MesPY_Cnt;
}

// Works in tenths so that a fractional pitch can use the integer remainder: len 47 and p 2.5 give
// 470 % 25 = 20, the 2.0 left over after the 18 pitches PitchCount finds.
int Remainder10(int len, float p) {
    const int m = TruncInt(static_cast<double>(p) * 10.0);
    if (m == 0) return 0;
    return (len * 10) % m;
}

int PitchCount(double len, float p) {
    if (p == 0.0f) return 0;
    return TruncInt(static_cast<float>(len) / p);
}

int16_t FirstEndStartY(const KfnContext& ctx) {
    return static_cast<int16_t>(FirstEndStartYWide(ctx));
}

int FirstEndStartYWide(const KfnContext& ctx) {
    const int shape = ctx.Shape();
    const int g = ctx.MeanSlotWidth;
    int y2 = ctx.P(8);
    if (shape == 3 || shape == 4 || shape == 5 || shape == 7 || shape == 9) y2 = ctx.P(18) - g;
    else if (shape >= 10 && shape <= 19) y2 = ctx.P(18);
    // Only the base is cut to 16 bits; the sum stays int.
    return static_cast<int16_t>(y2) + ctx.P(23) + ctx.P(2) + ctx.P(22);
}

int BuildOuterAngles(double* table, int capacity, int n, double base, int& kh) {
    const double quarter = base == 0.0 ? kHalfPi : kThreeHalfPi;
    const double half = base == 0.0 ? kPi : kTwoPi;
    kh = 0;
    for (int k = 0; k < capacity; ++k) table[k] = 0.0;
    if (n < 0) return 0;
    for (int k = 0; k < capacity; ++k) {
        double a = static_cast<double>(k) * kPi / static_cast<double>(2 * n + 2) + base;
        // Snapping lets the exact comparisons below succeed despite rounding. With n 1 and base 0
        // the step is pi / 4, so kh becomes 2 and the count 5.
        if (std::fabs(a - quarter) < 1e-10) a = quarter;
        if (std::fabs(a - half) < 1e-10) a = half;
        table[k] = a;
        if (a == quarter) kh = k;
        if (a == half) return k + 1;
    }
    return 0;  // the half turn was never reached inside the table
}

void BuildInnerAngles(const double* outer, int count, int n, double* inner, int capacity) {
    for (int k = 0; k < capacity; ++k) inner[k] = 0.0;
    for (int k = 0; k + 1 < count && k < capacity; ++k)
        inner[k] = kPi / static_cast<double>(4 * n + 4) + outer[k];
}

// The result is the unsigned X distance of the meeting point, not the distance along the ray:
// across 3, along 4 and tan 1 give sqrt(144 / 25) = 2.4.
double RayLength(double across, double along, double theta) {
    const double t = std::tan(theta);
    const double den = Sq(across) * Sq(t) + Sq(along);
    if (!(den > 0.0)) return 0.0;
    const double v = Sq(across) * Sq(along) / den;
    return v > 0.0 ? std::sqrt(v) : 0.0;
}

double HalfWidth(double dy, double a, double b) {
    if (a == 0.0) return 0.0;
    const double v = (1.0 - Sq(dy) / Sq(a)) * Sq(b);
    return v > 0.0 ? std::sqrt(v) : 0.0;
}

double LineX(double x1, double y1, double x2, double y2, double y) {
    if (x1 == x2) return x1;
    const double s = (y2 - y1) / (x2 - x1);
    // A horizontal line has no single X for y, so x1 is returned before the division by s.
    if (s == 0.0) return x1;
    const double c = y1 - x1 * s;
    return (y - c) / s;
}

void RefuseGeometry(KfnContext& ctx) {
    // An error already recorded is kept.
    if (ctx.Status() == kStatusOk) ctx.Status() = kStatusBadParameter;
}

}  // namespace sq5::kfn2
