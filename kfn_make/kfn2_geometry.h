// Small helpers shared by the end builders of the eyelet, half-moon and
// round families, the first laps and the curved and flowing second ends:
// truncation, the knife tests, remainders of a run over its pitch, angle
// tables and points on ellipses.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <utility>

#include "kfn_records.h"
#include "kfn_types.h"

namespace sq5::kfn2 {

inline double Sq(double v) { return std::pow(v, 2.0); }

// Truncation toward zero that never leaves the int range (NaN gives 0).
int TruncInt(double v);

// Sew point at a float Y (truncated to whole length units first).
void Sew(KfnContext& ctx, double y, int x, int kind);

// Knife list helpers. `sw` is the pattern parameter of the knife switch
// (61 main lap, 63 first lap).
bool KnifeOpen(const KfnContext& ctx, int sw);
int16_t NextKnife(const KfnContext& ctx);
void DropKnife(KfnContext& ctx);  // knife drop record, then the cursor advances
template <class Pred>
bool KnifeWhen(KfnContext& ctx, int sw, Pred pred) {
    if (!KnifeOpen(ctx, sw)) return false;
    if (!pred(static_cast<double>(NextKnife(ctx)))) return false;
    DropKnife(ctx);
    return true;
}

// Remainder of an integral run length over a pitch, in tenths:
// (len * 10) rem trunc(p * 10), sign of the dividend; 0 for a zero modulus.
int Remainder10(int len, float p);
inline float RemainderOf(int len, float p) { return static_cast<float>(Remainder10(len, p)) / 10.0f; }
// trunc(len / p) in single precision.
int PitchCount(double len, float p);

// Y of the start of the first end (Y1 of the hole layout) for shapes 0 to 29.
int16_t FirstEndStartY(const KfnContext& ctx);
// The same before it is held to 16 bits.
int FirstEndStartYWide(const KfnContext& ctx);

// Angle table k * pi / (2n + 2) + base for k = 0 ... 2n + 2, snapped to the
// quarter and the half turn past `base`; base is 0 (first ends) or pi
// (second ends). Returns the entry count (0 when the table would not fit)
// and the index kh of the quarter turn.
int BuildOuterAngles(double* table, int capacity, int n, double base, int& kh);
// Halfway angles: outer[k] + pi / (4n + 4) for k = 0 ... count - 2.
void BuildInnerAngles(const double* outer, int count, int n, double* inner, int capacity);

// Ray from the centre at angle theta meets the ellipse of semi-axis `across`
// (X) and `along` (Y): sqrt(across^2 along^2 / (across^2 tan^2 + along^2)).
double RayLength(double across, double along, double theta);
// Half-width of an ellipse of Y semi-axis a and X semi-axis b at a height
// dy from its centre: sqrt((1 - dy^2 / a^2) * b^2); 0 outside the ellipse.
double HalfWidth(double dy, double a, double b);

// X on the straight line through (x1, y1) and (x2, y2) at height y
// (x1 when the line is vertical, i.e. x1 == x2).
double LineX(double x1, double y1, double x2, double y2, double y);

// Refuses the run: parameters that give no geometry.
void RefuseGeometry(KfnContext& ctx);

// Crossed order of a band's first lap: its double-sewing corrections add up
// to 0 and parameter 25 is 1.
inline bool LeftCrossed(const KfnContext& c) { return c.h_kasaLl + c.h_kasaLr == 0 && c.P(25) == 1; }
inline bool RightCrossed(const KfnContext& c) { return c.h_kasaRl + c.h_kasaRr == 0 && c.P(25) == 1; }

// First-lap edges of a band, narrowed by its double-sewing corrections when
// they are not 0: left edge xl, right edge xr.
inline void LeftBandEdges(const KfnContext& c, int& xl, int& xr) {
    xl = -c.P(4) - c.P(5);
    xr = -c.P(4);
    if (c.h_kasaLl + c.h_kasaLr != 0) {
        xl += c.h_kasaLl;
        xr -= c.h_kasaLr;
    }
}
inline void RightBandEdges(const KfnContext& c, int& xl, int& xr) {
    xl = c.P(3);
    xr = c.P(3) + c.M_PD.w;
    if (c.h_kasaRl + c.h_kasaRr != 0) {
        xl += c.h_kasaRl;
        xr -= c.h_kasaRr;
    }
}

}  // namespace sq5::kfn2
