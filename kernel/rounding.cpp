// Rounding and tolerant comparisons.
#include "kernel/rounding.h"

#include <climits>
#include <cmath>

int TruncateTolerant(double x) {
  if (x > 0) return TruncateToInt(x + kHelperTolerance);
  if (x < 0) return TruncateToInt(x - kHelperTolerance);
  return 0;
}

int TruncateTolerant2(double x) { return TruncateTolerant(x); }

int CompareWithTolerance(double a, double b) {
  const double d = a - b;
  if (std::fabs(d) < kHelperTolerance) return 0;
  return d > 0 ? 1 : -1;
}

int IsNearZero(double x) { return std::fabs(x) < kHelperTolerance ? 1 : 0; }
