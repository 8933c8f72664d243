// The median the benchmarks that time steps in turn report for each step.
#pragma once

#include <algorithm>
#include <vector>

namespace sq5bench {

// The middle of `v` (the mean of the two middle values of an even count),
// 0 for none.
inline double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

}  // namespace sq5bench
