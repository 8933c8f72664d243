/*
 * Scales millimetres to steps of 0.05 through one shared rounding, so the range check judges
 * exactly the number the conversion returns: 0.12 gives 2, -0.13 gives -3.
 */
#include "yvk_result_units.h"

#include <cmath>

namespace sq5 {

namespace {

double RoundedQuotient(double millimetres)
{
    const double q = millimetres / 0.05;
    return q > 0 ? std::trunc(q + 0.5) : std::trunc(q - 0.5);
}

} // namespace

std::int64_t ToYvkResultUnits(double millimetres)
{
    return static_cast<std::int64_t>(RoundedQuotient(millimetres));
}

bool FitsYvkResultUnits(double millimetres)
{
    const double rounded = RoundedQuotient(millimetres);
    // NaN fails both comparisons and is reported as not fitting.
    return rounded >= -32768.0 && rounded <= 32767.0;
}

} // namespace sq5
