// Fitting a pitch or width (0.001 mm) to a machine model's limits.
#pragma once

// Below the minimum gives the minimum, above the maximum the maximum (both
// truncated), anything between is rounded down to a multiple of the
// minimum. *result receives the value, which is also returned. A minimum
// below 1 (0.001 mm) has no multiples: the value is then only truncated.
int ClampToPitchMultiple(float value, double minimum, double maximum,
                         int* result);
