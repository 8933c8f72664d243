// The box of a run of display points, which the painters cull and place
// their chunks by: the smallest and largest x and y of exactly the points
// given, for any length (the box is taken several points at a time) and
// for values at the int limits.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <random>
#include <vector>

#include "view/ui/paint_dc.h"

namespace {

TEST(PointBox, SmallestAndLargestOfExactlyThePointsGiven) {
  std::mt19937 random(4242);
  const int32_t extremes[] = {INT_MIN, INT_MIN + 1, -1, 0, 1, INT_MAX - 1, INT_MAX};
  for (int trial = 0; trial < 2000; ++trial) {
    SCOPED_TRACE(trial);
    const int count = 1 + int(random() % 40);
    // Points beyond `count` that would widen the box if they were read.
    std::vector<IntPoint> points(size_t(count) + 8, IntPoint{INT_MIN, INT_MAX});
    const bool wide = random() % 3 == 0;
    for (int i = 0; i < count; ++i) {
      const auto value = [&] {
        if (wide) return extremes[random() % std::size(extremes)];
        return int32_t(random() % 2001) - 1000;
      };
      points[size_t(i)] = {value(), value()};
    }
    // The extreme point in the middle or at either end of the run.
    if (trial % 4 == 1) points[size_t(count - 1)] = {INT_MAX, INT_MIN};
    if (trial % 4 == 2) points[0] = {INT_MIN, INT_MAX};
    sq5::PointBox expected{points[0].x, points[0].x, points[0].y, points[0].y};
    for (int i = 0; i < count; ++i) {
      expected.minX = std::min(expected.minX, points[size_t(i)].x);
      expected.maxX = std::max(expected.maxX, points[size_t(i)].x);
      expected.minY = std::min(expected.minY, points[size_t(i)].y);
      expected.maxY = std::max(expected.maxY, points[size_t(i)].y);
    }
    const sq5::PointBox box = sq5::BoxOfPoints(points.data(), count);
    EXPECT_EQ(box.minX, expected.minX);
    EXPECT_EQ(box.maxX, expected.maxX);
    EXPECT_EQ(box.minY, expected.minY);
    EXPECT_EQ(box.maxY, expected.maxY);
  }
}

}  // namespace
