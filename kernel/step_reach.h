// How far a list of relative steps reaches: the smallest and largest
// running sums on each axis (the start, 0, included) and the sum of all
// steps. Used wherever a whole list of needle or shape steps must be
// checked against the coordinate limit: it runs several points per
// instruction where the processor allows, with the same result as the
// plain walk.
#pragma once

#include <cstddef>
#include <cstdint>

#include "kernel/kernel_types.h"

struct StepReach {
  int64_t minX = 0, maxX = 0, minY = 0, maxY = 0;  // of the running sums, 0 included
  int64_t endX = 0, endY = 0;                       // the sum of every step
};

StepReach ReachOfSteps(const IntPoint* steps, size_t count);

// The same walked one step at a time, going on from `r` (the reach of the
// steps before): the plain path, and what a few steps cost least with.
inline StepReach WalkedReach(const IntPoint* d, size_t n, StepReach r = {}) {
  int64_t x = r.endX, y = r.endY;
  for (size_t i = 0; i < n; ++i) {
    x += d[i].x;
    y += d[i].y;
    r.minX = x < r.minX ? x : r.minX;
    r.maxX = x > r.maxX ? x : r.maxX;
    r.minY = y < r.minY ? y : r.minY;
    r.maxY = y > r.maxY ? y : r.maxY;
  }
  r.endX = x;
  r.endY = y;
  return r;
}

// Whether every running sum of a reach, taken from `start`, lies within the
// coordinate limit.
inline bool ReachWithinLimit(IntPoint start, const StepReach& r) {
  return start.x + r.minX >= -kCoordLimit && start.x + r.maxX <= kCoordLimit &&
         start.y + r.minY >= -kCoordLimit && start.y + r.maxY <= kCoordLimit;
}

// Where a reach taken from `start` ends.
inline IntPoint EndOfReach(IntPoint start, const StepReach& r) {
  return IntPoint{static_cast<int32_t>(start.x + r.endX), static_cast<int32_t>(start.y + r.endY)};
}

// Whether the processor runs AVX2, asked once: the vector paths chosen at
// start (here, the zoom pass, the point boxes) ask it.
bool ProcessorHasAvx2();

// The smallest and largest of `count` values (both 0 for none, and 0
// included: the values are checked against ranges that hold 0).
void RangeOfValues(const int32_t* values, size_t count, int32_t* low, int32_t* high);
