// Area tatami fill and satin on large outlines.
//
// Fill: a wavy outline of 1000 * s vertices spanning 100 * s mm square with
// ten octagonal holes, rows every 0.3 mm, stitches every 3 mm, in units of
// 0.01 mm (s = 1, 2: the 200 mm case has 2000 vertices and ~667 rows).
// Saw: a 200 mm square whose sides are saw-toothed with teeth 2 mm deep,
// 500 to 8000 vertices in all (the cost of many edges in each band).
// Satin: two parallel wavy outlines of 5000 * s points each.
// Huge circle: a stretch of a circle whose bands are far taller than it.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "kernel/area_fill.h"
#include "kernel/satin.h"

namespace {

constexpr double kPi = 3.14159265358979;

std::vector<IntPoint> Relative(const std::vector<IntPoint>& abs) {
  std::vector<IntPoint> rel(abs.size());
  IntPoint prev{0, 0};
  for (size_t i = 0; i < abs.size(); ++i) {
    rel[i] = IntPoint{abs[i].x - prev.x, abs[i].y - prev.y};
    prev = abs[i];
  }
  return rel;
}

// Closed polygon (kind 4) with its closing point stored.
std::vector<IntPoint> WavySquare(int vertices, int side) {
  std::vector<IntPoint> pts;
  int perSide = vertices / 4;
  for (int s = 0; s < 4; ++s) {
    for (int i = 0; i < perSide; ++i) {
      double t = static_cast<double>(i) / perSide;
      double wobble = (i % 2 == 0 ? 0.0 : 0.01 * side);
      double along = t * side, across = wobble;
      IntPoint p{};
      switch (s) {
        case 0: p = {static_cast<int>(along), static_cast<int>(across)}; break;
        case 1: p = {static_cast<int>(side - across), static_cast<int>(along)}; break;
        case 2: p = {static_cast<int>(side - along), static_cast<int>(side - across)}; break;
        default: p = {static_cast<int>(across), static_cast<int>(side - along)}; break;
      }
      pts.push_back(p);
    }
  }
  pts.push_back(pts.front());
  return pts;
}

std::vector<IntPoint> Octagon(int cx, int cy, int r) {
  std::vector<IntPoint> pts;
  for (int i = 0; i < 8; ++i) {
    double a = i * kPi / 4 + 0.1;
    pts.push_back({cx + static_cast<int>(r * std::cos(a)), cy + static_cast<int>(r * std::sin(a))});
  }
  pts.push_back(pts.front());
  return pts;
}

// Fills one shape of `abs` points between the base line `a`-`b` on every
// iteration (the shape's copy made outside the timing) and reports the
// needle points of the last fill.
void FillOneShape(benchmark::State& state, int kind, const std::vector<IntPoint>& abs, IntPoint a,
                  IntPoint b, int linePitch, int stitchPitch, int maxPitch) {
  int64_t points = 0;
  for (auto _ : state) {
    state.PauseTiming();
    std::vector<IntPoint> rel = Relative(abs);
    ShapeDesc desc{kind, static_cast<int>(rel.size()), rel.data(), 0, nullptr};
    ShapeListNode node{nullptr, &desc};
    state.ResumeTiming();
    RunNode* runs = nullptr;
    int r = GenerateTatamiFill(&node, &a, &b, linePitch, stitchPitch, maxPitch, &runs);
    state.PauseTiming();
    if (r != 0) state.SkipWithError("fill failed");
    points = 0;
    for (RunNode* x = runs; x; x = x->next) points += x->count;
    FreeRunList(runs);
    state.ResumeTiming();
  }
  state.counters["needle_points"] = static_cast<double>(points);
}

void BM_TatamiFill(benchmark::State& state) {
  int s = static_cast<int>(state.range(0));
  int side = 10000 * s;  // 100 mm * s in 0.01 mm
  std::vector<std::vector<IntPoint>> outlines{WavySquare(1000 * s, side)};
  for (int h = 0; h < 10; ++h) {
    outlines.push_back(Octagon(side / 6 + (h % 5) * side / 6, side / 3 + (h / 5) * side / 3, side / 20));
  }
  int64_t points = 0;
  for (auto _ : state) {
    state.PauseTiming();
    std::vector<std::vector<IntPoint>> rel;
    for (auto& o : outlines) rel.push_back(Relative(o));
    std::vector<ShapeDesc> descs(rel.size());
    std::vector<ShapeListNode> nodes(rel.size());
    for (size_t i = 0; i < rel.size(); ++i) {
      descs[i] = ShapeDesc{kShapePolygon, static_cast<int>(rel[i].size()), rel[i].data(), 0, nullptr};
      nodes[i] = ShapeListNode{i + 1 < rel.size() ? &nodes[i + 1] : nullptr, &descs[i]};
    }
    IntPoint a{side / 2, -10}, b{side / 2, side + 10};
    state.ResumeTiming();
    RunNode* runs = nullptr;
    int r = GenerateTatamiFill(&nodes[0], &a, &b, 30, 300, 1270, &runs);
    state.PauseTiming();
    if (r != 0) state.SkipWithError("fill failed");
    points = 0;
    for (RunNode* n = runs; n; n = n->next) points += n->count;
    FreeRunList(runs);
    state.ResumeTiming();
  }
  state.counters["needle_points"] = static_cast<double>(points);
}
BENCHMARK(BM_TatamiFill)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

void BM_TatamiFillSaw(benchmark::State& state) {
  const int vertices = static_cast<int>(state.range(0));
  const int side = 20000;  // 200 mm in 0.01 mm
  const std::vector<IntPoint> saw = WavySquare(vertices, side);
  FillOneShape(state, kShapePolygon, saw, {side / 2, -10}, {side / 2, side + 10}, 30, 300, 1270);
}
BENCHMARK(BM_TatamiFillSaw)->Arg(500)->Arg(2000)->Arg(8000)->Unit(benchmark::kMillisecond);

// A star of 1000 * s vertices (alternating radii): many edges in every band.
void BM_TatamiFillStar(benchmark::State& state) {
  int s = static_cast<int>(state.range(0));
  int n = 1000 * s, side = 10000 * s;
  std::vector<IntPoint> star;
  for (int i = 0; i < n; ++i) {
    double a = i * 2 * kPi / n, r = (i % 2 ? 0.5 : 0.25) * side;
    star.push_back({side / 2 + static_cast<int>(r * std::cos(a)), side / 2 + static_cast<int>(r * std::sin(a))});
  }
  star.push_back(star.front());
  FillOneShape(state, kShapePolygon, star, {side / 2, -10}, {side / 2, side + 10}, 30, 300, 1270);
}
BENCHMARK(BM_TatamiFillStar)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

// A circle through three almost collinear points (a radius of some 307
// million units), as a stored document can hold one, filled over the 600
// units inside its edge at the middle point: the bands span the whole
// circle while rows are emitted only in that stretch (nine rows, 2,442
// drops), and the cost must follow the rows, not the bands' height.
void BM_TatamiFillHugeCircle(benchmark::State& state) {
  const std::vector<IntPoint> abs = {{-669, -477}, {-1145, -954}, {-1622, -1432}};
  FillOneShape(state, kShapeCircle, abs, {-1145, -954}, {-1570, -530}, 67, 324, 907);
}
BENCHMARK(BM_TatamiFillHugeCircle)->Unit(benchmark::kMillisecond);

void BM_Satin(benchmark::State& state) {
  int n = static_cast<int>(state.range(0));
  std::vector<IntPoint> a, b;
  for (int i = 0; i < n; ++i) {
    int x = i * 20;
    int y = static_cast<int>(300 * std::sin(i * 0.01));
    a.push_back({x, y});
    b.push_back({x, y + 200});
  }
  std::vector<IntPoint> out(1 << 20);
  int count = 0;
  for (auto _ : state) {
    count = 0;
    int r = BuildSatinStitches(1, n, a.data(), n, b.data(), 1270, 10, 40, 1 << 20, out.data(), &count);
    if (r != 0) state.SkipWithError("satin failed");
  }
  state.counters["needle_points"] = count;
}
BENCHMARK(BM_Satin)->Arg(5000)->Arg(10000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
