// Small pure primitives that every part of the kernel calls: range checks,
// extents, path lengths, point comparison, turn directions, angles, point
// division, quadratic roots and rounding with an error report.
#pragma once

#include "kernel/kernel_types.h"

// 1 when |x| or |y| exceeds the coordinate limit, else 0.
int IsCoordOutOfRange(int x, int y);

// Validates count moves added one by one to the start (startX, startY):
// 10 when count is outside 1..8192 or the start or any running position is out
// of range, else 0.
KernelResult CheckRelPointList(int startX, int startY, int count, const IntPoint* moves);

// Bounding box of n absolute points. The maxima start at -2,000,000 and the
// minima at 2,000,000, so n = 0 gives those values. 10 (outputs untouched)
// when a point is out of range.
KernelResult GetPointsExtent(int n, const IntPoint* points, int* maxX, int* minX, int* maxY,
                             int* minY);

// Bounding box of a relative point list (n >= 2, else 10).
KernelResult GetNeedleListExtent(int n, const IntPoint* list, int* maxX, int* minX, int* maxY,
                                 int* minY);

// Length of a path from the origin through n offsets (the origin not stored).
void GetPathLengthFromOrigin(int n, const IntPoint* points, double* length);
void GetRealPathLengthFromOrigin(int n, const RealPoint* points, double* length);

void CopyPoints(IntPoint* dst, const IntPoint* src, int n);
int ArePointsEqual(IntPoint a, IntPoint b);
int AreRealPointsEqual(RealPoint a, RealPoint b);

// Drops every point equal to the last kept one; returns the new count
// (1 when n <= 1).
int RemoveDuplicateRealPoints(int n, RealPoint* points);

// 1 counter-clockwise, 2 clockwise, 0 collinear (exact 64-bit arithmetic).
int GetTurnDirection3(IntPoint p0, IntPoint p1, IntPoint p2);

// +1 when w lies counter-clockwise of u, else -1 (parallel vectors give -1).
double GetTurnSign(RealPoint u, RealPoint w);

// Signed angle from a to b in (-pi, pi]; 0 when either vector is (0, 0).
double GetAngleBetweenRealVectors(RealPoint a, RealPoint b);

// The point dividing p-q in the ratio a : b, i.e. (p*b + q*a) / (a + b).
void DividePoint(IntPoint p, IntPoint q, double a, double b, RealPoint* r);
void DividePointReal(RealPoint p, RealPoint q, double a, double b, RealPoint* r);

// Real roots of a x^2 + b x + c = 0 (a >= 0). Returns the number of roots
// written (0, 1 or 2); both outputs start at 0.
int SolveQuadratic(double a, double b, double c, double* r1, double* r2);

// Atan2 normalised to [0, 2 pi) with the kernel's decimal constant.
double NormalizedAtan2(double y, double x);

// Half-away-from-zero rounding written to an out-parameter.
void RoundHalfAwayTo(int* out, double x);

// Rounds x and reports error = result - x. Fractions of at least one half round
// away from zero; smaller ones truncate.
void RoundWithError(double x, double* error, int* out);
