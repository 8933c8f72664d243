// Small helpers shared by the outline kernel tests.
#pragma once

#include <vector>

#include "kernel/kernel_types.h"

namespace sq5::test {

// A relative list from absolute points.
inline std::vector<IntPoint> Rel(const std::vector<IntPoint>& abs) {
  std::vector<IntPoint> r(abs.size());
  IntPoint prev{0, 0};
  for (size_t i = 0; i < abs.size(); ++i) {
    r[i] = IntPoint{abs[i].x - prev.x, abs[i].y - prev.y};
    prev = abs[i];
  }
  return r;
}

// Absolute needle positions from a start and its moves.
inline std::vector<IntPoint> Walk(IntPoint start, const IntPoint* moves, int n) {
  std::vector<IntPoint> pos;
  IntPoint p = start;
  for (int i = 0; i < n; ++i) {
    p = IntPoint{p.x + moves[i].x, p.y + moves[i].y};
    pos.push_back(p);
  }
  return pos;
}

// Output buffers as the editor gives them: 8193 entries for 8192 moves.
struct NeedleBuffers {
  std::vector<IntPoint> out = std::vector<IntPoint>(kNeedleBufferSize);
  std::vector<int> codes = std::vector<int>(kNeedleBufferSize);
  int count = 0;
};

}  // namespace sq5::test

inline bool operator==(const RealPoint& a, const RealPoint& b) { return a.x == b.x && a.y == b.y; }
