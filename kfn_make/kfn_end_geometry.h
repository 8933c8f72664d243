// Helpers of the radial ends and the underlay arc: angle tables and ray
// points about a centre Y.
#pragma once

#include "kfn_builders.h"

namespace sq5 {

// Angle table k * pi / (2n + 2) + base for k = 0, 1, ...; an angle within
// 1e-10 of `quarter` or `half` is set to it; kh is the index of `quarter`.
// Stops after the entry equal to `half`; returns the entry count.
int BuildAngleTable(double* table, int capacity, int n, double base, double quarter, double half,
                    int& kh);
// inner[k] = outer[k] + pi / (4n + 4) for k = 0 ... count - 2.
void BuildInnerAngleTable(const double* outer, int count, int n, double* inner, int capacity);

struct EndPoint {
    int Y;
    int X;
};
// Ray point of a first end (angles 0 to pi; left half above pi/2) and of a
// second end (angles pi to 2 pi; right half above 3 pi/2).
EndPoint RayPointFirst(double a, double b, double theta, int centreY, int sign);
EndPoint RayPointSecond(double a, double b, double theta, int centreY, int sign);

}  // namespace sq5
