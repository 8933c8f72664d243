// Result-file coordinates: millimetres / 0.05, rounded half away from zero.
#include "Yvk_make/yvk_result_units.h"

#include <gtest/gtest.h>

TEST(YvkResultUnits, RoundsHalfAwayFromZeroInDoublePrecision)
{
    struct Case {
        double millimetres;
        std::int64_t units;
    };
    // 0.125 / 0.05 is 2.5 and goes to 3. The case 0.075 also pins the division: multiplying by 20
    // would round to exactly 1.5 and give 2 instead of 1.
    const Case cases[] = {
        {0.125, 3},   {-0.125, -3}, {0.024, 0},  {-0.026, -1}, {1.6, 32},
        {-1.6, -32},  {0.0, 0},     {-0.0, 0},   {0.075, 1},   {-0.075, -1},
        // The quotients of 0.075 and 1.025 lie just below 1.5 and 20.5.
        {1.025, 20},
    };
    for (const Case& c : cases)
        EXPECT_EQ(sq5::ToYvkResultUnits(c.millimetres), c.units) << c.millimetres;
}

TEST(YvkResultUnits, OnlyValuesOfSixteenBitsFit)
{
    // The limits are those of a signed 16-bit number, so the negative side reaches one unit
    // further.
    EXPECT_TRUE(sq5::FitsYvkResultUnits(1638.35));   // 32767
    EXPECT_FALSE(sq5::FitsYvkResultUnits(1638.4));   // 32768
    EXPECT_TRUE(sq5::FitsYvkResultUnits(-1638.4));   // -32768
    EXPECT_FALSE(sq5::FitsYvkResultUnits(-1638.45)); // -32769
}
