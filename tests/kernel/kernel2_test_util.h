// Helpers for the geometry tests: relative and absolute point lists.
#pragma once

#include <vector>

#include "kernel/kernel_types.h"

inline std::vector<IntPoint> ToRelative(const std::vector<IntPoint>& abs) {
  std::vector<IntPoint> rel(abs.size());
  IntPoint prev{0, 0};
  for (size_t i = 0; i < abs.size(); ++i) {
    rel[i] = IntPoint{abs[i].x - prev.x, abs[i].y - prev.y};
    prev = abs[i];
  }
  return rel;
}

inline std::vector<IntPoint> ToAbsolute(const IntPoint* rel, int n) {
  std::vector<IntPoint> abs(n);
  IntPoint pos{0, 0};
  for (int i = 0; i < n; ++i) {
    pos.x += rel[i].x;
    pos.y += rel[i].y;
    abs[i] = pos;
  }
  return abs;
}

// Absolute needle points from a start and a list of moves.
inline std::vector<IntPoint> FromMoves(IntPoint start, const IntPoint* moves, int n) {
  std::vector<IntPoint> pts{start};
  for (int i = 0; i < n; ++i) {
    start.x += moves[i].x;
    start.y += moves[i].y;
    pts.push_back(start);
  }
  return pts;
}
