// Needle drops along outlines at a fine and a coarse pitch.
//
// Machine units of 0.05 mm: a pitch of 0.1 mm is 2 units, 3 mm is 60 units.
// Each case runs at two sizes (the second twice the first) so that the cost
// per input element can be compared:
//  - polylines: 50,000 / 100,000 vertices in shapes of 100 vertices,
//    segments of 20 to 100 units;
//  - splines: 5,000 / 10,000 open splines of 8 points, chords of 30 to 80
//    units;
//  - arcs: 5,000 / 10,000 three-point arcs of radius 50 to 500 units.
// The "drops" counter is the number of needle drops made per second.
#include <benchmark/benchmark.h>

#include <cmath>
#include <map>
#include <random>
#include <vector>

#include "kernel/needle_drops.h"
#include "kernel/outline_drops.h"
#include "kernel/spline_drops.h"

namespace {

constexpr double kPitches[] = {2.0, 60.0};
constexpr int kNeedleBuffer = 8193;

using Shapes = std::vector<std::vector<IntPoint>>;  // relative lists

// Random walk of n points with steps between lo and hi units.
std::vector<IntPoint> Walk(std::mt19937& rng, int n, int lo, int hi) {
  std::uniform_real_distribution<double> angle(0.0, 6.283185307179586);
  std::uniform_int_distribution<int> length(lo, hi);
  std::vector<IntPoint> rel;
  rel.push_back({0, 0});
  double heading = angle(rng);
  for (int i = 1; i < n; ++i) {
    heading += (angle(rng) - 3.14159) * 0.3;
    const int l = length(rng);
    rel.push_back({static_cast<int>(std::lround(l * std::cos(heading))),
                   static_cast<int>(std::lround(l * std::sin(heading)))});
  }
  return rel;
}

const Shapes& Polylines(int vertices) {
  static std::map<int, Shapes> cache;
  Shapes& s = cache[vertices];
  if (s.empty()) {
    std::mt19937 rng(1);
    for (int done = 0; done < vertices; done += 100) s.push_back(Walk(rng, 100, 20, 100));
  }
  return s;
}

const Shapes& Splines(int count) {
  static std::map<int, Shapes> cache;
  Shapes& s = cache[count];
  if (s.empty()) {
    std::mt19937 rng(2);
    for (int i = 0; i < count; ++i) s.push_back(Walk(rng, 8, 30, 80));
  }
  return s;
}

const Shapes& Arcs(int count) {
  static std::map<int, Shapes> cache;
  Shapes& s = cache[count];
  if (s.empty()) {
    std::mt19937 rng(3);
    std::uniform_real_distribution<double> u(0.0, 1.0);
    for (int i = 0; i < count; ++i) {
      const double r = 50.0 + 450.0 * u(rng);
      const double a0 = 6.283185307179586 * u(rng);
      const double sweep = (0.5 + 4.5 * u(rng)) * (u(rng) < 0.5 ? -1.0 : 1.0);
      auto at = [&](double a) {
        return IntPoint{static_cast<int>(std::lround(r * std::cos(a))),
                        static_cast<int>(std::lround(r * std::sin(a)))};
      };
      const IntPoint p0 = at(a0), p1 = at(a0 + sweep / 2), p2 = at(a0 + sweep);
      s.push_back({{0, 0}, {p1.x - p0.x, p1.y - p0.y}, {p2.x - p1.x, p2.y - p1.y}});
    }
  }
  return s;
}

template <typename Generate>
void Run(benchmark::State& state, const Shapes& shapes, Generate generate) {
  std::vector<IntPoint> out(kNeedleBuffer);
  std::vector<int> codes(kNeedleBuffer);
  const double pitch = kPitches[state.range(1)];
  int64_t drops = 0;
  for (auto _ : state) {
    for (const auto& shape : shapes) {
      int count = 0;
      const int rc = generate(&pitch, static_cast<int>(shape.size()), shape.data(), &count,
                              out.data(), codes.data());
      if (rc != 0) {
        state.SkipWithError("generator failed");
        return;
      }
      drops += count;
    }
    benchmark::ClobberMemory();
  }
  state.counters["drops"] = benchmark::Counter(static_cast<double>(drops),
                                               benchmark::Counter::kIsRate);
  state.counters["drops_per_pass"] =
      static_cast<double>(drops) / static_cast<double>(state.iterations());
}

void BM_PolylineDrops(benchmark::State& state) {
  Run(state, Polylines(static_cast<int>(state.range(0))),
      [](const double* p, int n, const IntPoint* pts, int* count, IntPoint* out, int* codes) {
        return GenerateNeedleDrops(p, n, pts, 8192, count, out, codes, 1, 0);
      });
}

void BM_SplineDrops(benchmark::State& state) {
  Run(state, Splines(static_cast<int>(state.range(0))),
      [](const double* p, int n, const IntPoint* pts, int* count, IntPoint* out, int* codes) {
        return GenerateSplineNeedleDrops(p, n, pts, 8192, count, out, codes, 1, 0);
      });
}

void BM_ArcDrops(benchmark::State& state) {
  Run(state, Arcs(static_cast<int>(state.range(0))),
      [](const double* p, int n, const IntPoint* pts, int* count, IntPoint* out, int* codes) {
        return GenerateArcNeedleDrops(1, p, n, pts, 8192, count, out, codes, 1, 0);
      });
}

}  // namespace

BENCHMARK(BM_PolylineDrops)
    ->ArgsProduct({{50000, 100000}, {0, 1}})
    ->ArgNames({"vertices", "pitch"})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SplineDrops)
    ->ArgsProduct({{5000, 10000}, {0, 1}})
    ->ArgNames({"splines", "pitch"})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ArcDrops)
    ->ArgsProduct({{5000, 10000}, {0, 1}})
    ->ArgNames({"arcs", "pitch"})
    ->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
