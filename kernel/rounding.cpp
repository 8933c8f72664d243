// Rounding and tolerant comparisons.
#include "kernel/rounding.h"

#include <climits>
#include <cmath>

namespace {

// Truncation toward zero that saturates instead of overflowing; NaN gives 0.
int TruncateToInt(double x) {
  if (std::isnan(x)) return 0;
  if (x >= static_cast<double>(INT_MAX)) return INT_MAX;
  if (x <= static_cast<double>(INT_MIN)) return INT_MIN;
  return static_cast<int>(x);
}

}  // namespace

int RoundHalfAway(double x) {
  return x > 0 ? TruncateToInt(x + 0.5) : TruncateToInt(x - 0.5);
}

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
