/*
 * Fits a pitch or width to a machine's limits, using a truncation that saturates; with a minimum
 * of 100 a value of 350 gives d = 3 and so 300.
 */
#include "app/pitch_clamp.h"
#include "app/range_checks.h"

#include <climits>
#include <cmath>


namespace {

int Truncate(double v) {
  if (std::isnan(v)) return 0;
  if (v >= static_cast<double>(INT_MAX)) return INT_MAX;
  if (v <= static_cast<double>(INT_MIN)) return INT_MIN;
  return static_cast<int>(v);
}

}  // namespace

int ClampToPitchMultiple(float value, double minimum, double maximum,
                         int* result) {
  *result = 0;
  int fitted = 0;
  const int step = Truncate(minimum);
  if (minimum > value) {
    fitted = step;
  } else if (value > maximum) {
    fitted = Truncate(maximum);
  } else if (step <= 0) {
    fitted = Truncate(value);
  } else {
    const int d = Truncate(value / static_cast<float>(step));
    if (d <= 0) {
      // Only NaN gets here: any other value is at least the minimum, so d is 1 or more.
      fitted = step;
    } else {
      const float millimetres =
          static_cast<float>(minimum / kMmToMicron * d);
      fitted = Truncate(static_cast<double>(millimetres) * kMmToMicron);
    }
  }
  *result = fitted;
  return fitted;
}
