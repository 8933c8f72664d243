// The parameters that the eyelet family and the flowing bar-tack adjust
// are reported back in the result file: (1, shape) first, then one pair per
// change in the order eyelet pair, left offset, right offset.
#include <gtest/gtest.h>

#include <vector>

#include "kfn_make/kfn_test_util.h"

using namespace kfntest;

TEST(Kfn2ChangedParameters, PairsInTheResultFile) {
    struct Case {
        int shape;
        Pairs pattern;
        Pairs expected;
    };
    const std::vector<Case> cases = {
        // Eyelet: P16 >= P17; 120 + 10 > 100 lowers P16 to P17 - 10.
        {1, {{16, 120}, {17, 100}}, {{1, 1}, {16, 90}}},
        // 50 + 10 <= 100 raises P17 to P16 + 10.
        {1, {{16, 50}, {17, 50}, {14, 150}}, {{1, 1}, {17, 60}}},
        {1, {{16, 50}, {17, 60}, {14, 150}}, {}},
        // Flowing bar-tack: t = P8 - sqrt(3) P12 <= 0 fits P12 to
        // m = trunc((P8 - 10) / sqrt(3)) rounded down to a multiple of 5.
        {25, {{8, 100}, {12, 58}, {13, 0}}, {{1, 25}, {12, 50}}},
        {25, {{8, 109}, {12, 63}, {13, 0}}, {{1, 25}, {12, 55}}},  // m 57
        {25, {{8, 105}, {12, 61}, {13, 0}}, {{1, 25}, {12, 50}}},  // m 54
        {25, {{8, 100}, {12, 58}, {13, 58}}, {{1, 25}, {12, 50}, {13, 50}}},
        {25, {{8, 100}, {12, 30}, {13, 40}}, {}},
        // Both families: the eyelet pair comes before the offsets.
        {26, {{16, 120}, {17, 100}, {8, 100}, {12, 58}, {13, 58}},
         {{1, 26}, {16, 90}, {12, 50}, {13, 50}}},
        {29, {{8, 100}, {12, 0}, {13, 58}}, {{1, 29}, {13, 50}}},
    };
    for (const auto& c : cases) {
        const RunResult r = RunKfn(MakeParamFile(c.shape, c.pattern, SmallKnife()));
        ASSERT_EQ(r.status, 0) << "shape " << c.shape;
        EXPECT_EQ(r.changed, c.expected) << "shape " << c.shape;
        EXPECT_TRUE(r.parsedOk);
    }
}

TEST(Kfn2ChangedParameters, OffsetsBeyondTheBarTackAreRefused) {
    // trunc(59 x 1.7320504) = 102 exceeds P8 = 100: status 496, nothing fitted.
    const RunResult r = RunKfn(MakeParamFile(27, {{8, 100}, {12, 59}, {13, 0}}, SmallKnife()));
    EXPECT_EQ(r.status, 496);
    EXPECT_EQ(r.bytes.size(), 2u);
}
