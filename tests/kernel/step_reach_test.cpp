/*
 * Compares the fast computation of where a list of relative steps ends, and of the box it covers,
 * with a plain 64-bit walk that serves as the definition. The steps come from seeded random lists,
 * some with a single extreme step planted in them, and go through both ways; all six results must
 * agree. The smaller range function is checked against fixed values.
 */
#include "kernel/step_reach.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <random>
#include <vector>

namespace {

// The reach by its definition: the walk one step at a time in 64 bits.
StepReach Walked(const std::vector<IntPoint>& steps) {
  // An empty list returns a default StepReach, which is therefore what the fast version has to
  // give for no steps.
  StepReach r;
  for (const IntPoint& d : steps) {
    r.endX += d.x;
    r.endY += d.y;
    r.minX = std::min(r.minX, r.endX);
    r.maxX = std::max(r.maxX, r.endX);
    r.minY = std::min(r.minY, r.endY);
    r.maxY = std::max(r.maxY, r.endY);
  }
  return r;
}

std::vector<IntPoint> RandomSteps(size_t count, int32_t low, int32_t high, unsigned seed) {
  std::mt19937 random(seed);
  std::uniform_int_distribution<int32_t> value(low, high);
  std::vector<IntPoint> steps(count);
  // Braces evaluate from left to right, so x is drawn before y and a seed gives the same list on
  // each run.
  for (IntPoint& d : steps) d = {value(random), value(random)};
  return steps;
}

void ExpectSameReach(const std::vector<IntPoint>& steps, const char* what) {
  const StepReach got = ReachOfSteps(steps.data(), steps.size());
  const StepReach want = Walked(steps);
  EXPECT_EQ(got.minX, want.minX) << what;
  EXPECT_EQ(got.maxX, want.maxX) << what;
  EXPECT_EQ(got.minY, want.minY) << what;
  EXPECT_EQ(got.maxY, want.maxY) << what;
  EXPECT_EQ(got.endX, want.endX) << what;
  EXPECT_EQ(got.endY, want.endY) << what;
}

// The reach is taken several steps at a time in 32-bit lanes and in blocks;
// every length around those sizes and every step size, up to the extremes
// of the value range (where the lanes would overflow), gives the walk's
// result.
TEST(StepReach, EqualsTheWalkForEveryLengthAndStepSize) {
  // The one-sided ranges make the sum grow in one direction. 256 steps of at most 2^23 - 1 stay
  // below 2^31, while steps of 2^24 can leave 32 bits after 128.
  const struct {
    int32_t low, high;
  } ranges[] = {{-3, 3}, {-4000000, 4000000}, {0, (1 << 23) - 1}, {-(1 << 23), 0},
                {-(1 << 24), 1 << 24}, {INT32_MIN, INT32_MAX}};
  unsigned seed = 1;
  for (const auto& range : ranges)
    for (size_t count : {0, 1, 2, 3, 4, 5, 7, 8, 127, 128, 129, 255, 256, 257, 1000, 10001}) {
      const auto steps = RandomSteps(count, range.low, range.high, seed++);
      ExpectSameReach(steps, ("range " + std::to_string(range.low) + ".." +
                              std::to_string(range.high) + ", " + std::to_string(count) + " steps")
                                 .c_str());
    }
}

TEST(StepReach, OneLargeStepAmongSmallOnesIsNotLost) {
  // The values lie on both sides of 2^23 in either sign, together with the two ends of the 32-bit
  // range.
  for (int32_t large : {(1 << 23) - 1, 1 << 23, -(1 << 23), -(1 << 23) - 1, INT32_MAX, INT32_MIN})
    for (size_t at : {0, 1, 3, 64, 127, 128, 200}) {
      auto steps = RandomSteps(300, -100, 100, static_cast<unsigned>(at + 7));
      // Halving before negating matters for INT32_MIN, whose negation does not fit in 32 bits;
      // -(INT32_MIN / 2) is 2^30.
      steps[at] = {large, -(large / 2)};
      ExpectSameReach(steps, ("step " + std::to_string(large) + " at " + std::to_string(at)).c_str());
    }
}

TEST(StepReach, RangeOfValuesIncludesZero) {
  const struct {
    std::vector<int32_t> values;
    int32_t low, high;
  } cases[] = {{{}, 0, 0},
               {{5}, 0, 5},
               {{-5, -2, -9}, -9, 0},
               {{1, 2, 3, 4, 5, 6, 7, 8, 9, INT32_MIN}, INT32_MIN, 9},
               {{3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, INT32_MAX}, 0, INT32_MAX}};
  for (const auto& c : cases) {
    // No case expects these starting values, so a function that returns without writing its
    // outputs fails, including for the empty list.
    int32_t low = 1, high = -1;
    RangeOfValues(c.values.data(), c.values.size(), &low, &high);
    EXPECT_EQ(low, c.low);
    EXPECT_EQ(high, c.high);
  }
}

}  // namespace
