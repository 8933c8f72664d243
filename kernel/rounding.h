// Rounding of computed doubles to integer data units and comparisons with a
// fixed tolerance. The kernel and everything above it round with these.
#pragma once

#include <climits>
#include <cmath>

// Tolerance of every tolerant operation below.
inline constexpr double kHelperTolerance = 1e-6;

// Truncation toward zero that saturates instead of overflowing; NaN gives 0.
inline int TruncateToInt(double x) {
  if (std::isnan(x)) return 0;
  if (x >= static_cast<double>(INT_MAX)) return INT_MAX;
  if (x <= static_cast<double>(INT_MIN)) return INT_MIN;
  return static_cast<int>(x);
}

// Halves away from zero, saturating. Inline: the view rounds every screen
// point of a pattern with it on each zoom step.
inline int RoundHalfAway(double x) {
  return x > 0 ? TruncateToInt(x + 0.5) : TruncateToInt(x - 0.5);
}
int TruncateTolerant(double x);
int TruncateTolerant2(double x);
int CompareWithTolerance(double a, double b);
int IsNearZero(double x);
