// Coordinates of the result file: units of 0.05 mm.
#pragma once

#include <cstdint>

namespace sq5 {

// The millimetre value divided by 0.05, rounded half away from zero.
std::int64_t ToYvkResultUnits(double millimetres);

// True when the rounded value fits the file's int16 coordinate.
bool FitsYvkResultUnits(double millimetres);

} // namespace sq5
