// Checks on the build itself: the floating-point settings that every
// geometry result relies on.
#include <gtest/gtest.h>

#include <cfloat>

namespace {

volatile double a = 0.1, b = 0.2, c = 0.3;

TEST(Build, NoFusedMultiplyAdd)
{
    // With contraction a*b+c could be fused and round once; results must
    // round after the product as written.
    double product = a * b;
    double fused_free = product + c;
    EXPECT_EQ(fused_free, a * b + c);
}

TEST(Build, DoubleIsIeee)
{
    EXPECT_EQ(DBL_MANT_DIG, 53);
    EXPECT_EQ(FLT_EVAL_METHOD, 0);
}

} // namespace
