// Rounding of computed doubles to integer data units and comparisons with a
// fixed tolerance. The kernel and everything above it round with these.
#pragma once

// Tolerance of every tolerant operation below.
inline constexpr double kHelperTolerance = 1e-6;

int RoundHalfAway(double x);
int TruncateTolerant(double x);
int TruncateTolerant2(double x);
int CompareWithTolerance(double a, double b);
int IsNearZero(double x);
