// Hole and shank geometry of the connection types.
#include "yvk_stitch_parts.h"

#include <cmath>

namespace {

// A0/A1 and B0/B1 index the holes of ComputeFourHoles, and -1 means no hole. Type 2 sews 0 to 3
// with an odd count, then 2 to 1 with an odd count, joined into one run.
constexpr ConnectionRow kConnectionRows[14] = {
    {0, 1, -1, -1, -1, 0, -1, -1},  // type 0, shank width 0
    {0, 3, -1, 1, 2, 0, 0, 0},      // 1
    {0, 3, -1, 2, 1, 1, 1, 1},      // 2
    {0, 3, -1, 2, 1, 0, 1, 1},      // 3
    {0, 2, -1, 1, 3, 0, 0, 0},      // 4
    {0, 2, -1, 3, 1, 1, 1, 1},      // 5
    {0, 1, -1, -1, -1, 0, -1, -1},  // 6
    {0, 1, -1, 3, 2, 0, 0, 0},      // 7
    {0, 1, -1, 3, 2, 0, 0, 1},      // 8
    {0, 1, -1, 2, 3, 0, 1, 1},      // 9
    {0, 1, -1, -1, -1, 0, -1, -1},  // 10
    {0, 1, 2, -1, -1, 0, -1, -1},   // 11
    {0, 1, 2, -1, -1, 0, -1, -1},   // 12
    {0, 1, -1, 1, 2, 1, 1, -1},     // type 0, shank width not 0
};

} // namespace

// Does no range check: type must be 0 to 12, which BuildDescriptors ensures before any builder
// runs. The width flag matters for type 0 only.
const ConnectionRow& ConnectionTable(int type, bool shankWidthZero)
{
    if (type == 0)
        return kConnectionRows[shankWidthZero ? 0 : 13];
    return kConnectionRows[type];
}

bool IsNonZero(double value)
{
    return std::fabs(value) >= 1e-10;
}

int CompareTolerant(double a, double b)
{
    if (std::fabs(a - b) < 1e-10)
        return 0;
    return a > b ? 1 : -1;
}

// Raises the count by one when its parity is wrong and never lowers it: 6 becomes 7 for odd, 7
// stays. The int result lets 32767 become 32768 without wrapping.
int AdjustStitchParity(std::int16_t n, bool odd)
{
    const bool isOdd = (n % 2) != 0;
    return isOdd == odd ? n : n + 1;
}

void ComputeFourHoles(const YvkParameters& s, YvkPoint hole[4])
{
    hole[0] = {s.R(8), -s.R(9)};
    hole[1] = {s.R(8) - s.R(6), -s.R(9)};
    // Only hole 1 is shifted by R(10), so the lower two holes then differ in height.
    if (s.I(3) == 0)
        hole[1].Y = -s.R(9) + s.R(10);
    hole[2] = {s.R(8) - s.R(6), s.R(7) - s.R(9)};
    hole[3] = {s.R(8), s.R(7) - s.R(9)};
}

void ComputeTwoHoles(const YvkParameters& s, YvkPoint point[2])
{
    point[0] = {s.R(8), -s.R(9)};
    if (s.I(4) == 6)
        point[1] = {s.R(8), s.R(7) - s.R(9)};
    else
        point[1] = {s.R(8) - s.R(6), -s.R(9)};
}

void ComputeThreeHoles(const YvkParameters& s, YvkPoint point[3])
{
    // Height of the equilateral triangle with side R(6); a side of 2 gives about 1.732. Type 11
    // puts point 0 at the lower apex, otherwise points 0 and 1 form the lower side.
    const double h = std::sqrt(3.0) * s.R(6) / 2.0;
    point[0] = {s.R(8), -s.R(9)};
    if (s.I(4) == 11) {
        point[1] = {s.R(8) - s.R(6) / 2.0, h - s.R(9)};
        point[2] = {s.R(8) + s.R(6) / 2.0, h - s.R(9)};
    } else {
        point[1] = {s.R(8) - s.R(6), -s.R(9)};
        point[2] = {s.R(8) - s.R(6) / 2.0, h - s.R(9)};
    }
}

int ComputeShankPoints(const YvkParameters& s, YvkPoint point[3])
{
    // With width 0 point[2] is left untouched, so callers must go by the returned count.
    if (s.R(11) == 0.0) {
        point[0] = {0.0, -s.R(14)};
        point[1] = {s.R(13), s.R(12)};
        return 2;
    }
    point[0] = {s.R(11) / 2.0, -s.R(14)};
    point[1] = {s.R(13), s.R(12)};
    point[2] = {-s.R(11) / 2.0, -s.R(15)};
    return 3;
}

bool ComputeWrapBase(const YvkParameters& s, YvkPoint& L0, YvkPoint& L1)
{
    switch (s.I(4)) {
    case 0:
        L0 = {-s.R(11) / 2.0, -s.R(15)};
        L1 = {s.R(11) / 2.0, -s.R(14)};
        return true;
    case 1: case 3: case 4:
        L0 = {s.R(8) - s.R(6), 0.0};
        L1 = {s.R(8), 0.0};
        return true;
    case 6:
        // Both base points coincide here, so the swing on either side comes from R(17) alone.
        L0 = {s.R(8), 0.0};
        L1 = L0;
        return true;
    default:
        return false;
    }
}
