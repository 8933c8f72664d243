// Sewing creation against the kernel's own time for the same needle drops,
// side by side in one run:
//  - the sewing along one open spline of 8,000 points (NewSewingAlongShape:
//    the kernel's drops plus the element, its attribute and its place in
//    the list) against GenerateSplineNeedleDrops on the same points;
//  - the regeneration of every element of a pattern of 1,000 normal
//    elements on polylines of 20 points (RegenerateSewing) against
//    GenerateNeedleDrops for the same shapes.
// The editor's cost should stay within twice the kernel's.
#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <vector>

#include "app/document.h"
#include "app/editor_globals.h"
#include "app/current_setting_block.h"
#include "app/pattern_header.h"
#include "view/paint_state.h"
#include "editing/sewing_creation.h"
#include "editing/shapes.h"
#include "kernel/needle_drops.h"
#include "kernel/spline_drops.h"

namespace {

// Times drop generation in two kernel and editor pairs, where both halves of a pair get identical
// input because the random walks are rebuilt from a fixed seed. The kernel halves write into
// vectors allocated before the timed loop. The editor halves first call Settings, then publish a
// local document through g_EditDoc, create their shapes and elements in it, and clear the global
// before that document goes out of scope.
constexpr int kSplinePoints = 8000;
constexpr int kElements = 1000;
constexpr int kPolylinePoints = 20;
constexpr double kPitch = 20.0;  // data units: 2 mm at 0.1 mm per unit

// Builds a path as moves relative to the previous point, starting with {0, 0}. The heading
// accumulates turns of at most 0.4 radians, so the path bends gradually instead of jumping about.
// Each length is drawn from lo to hi inclusive, then both components are rounded to whole units.
std::vector<IntPoint> Walk(std::mt19937& rng, int n, int lo, int hi) {
  std::uniform_real_distribution<double> turn(-0.4, 0.4);
  std::uniform_int_distribution<int> length(lo, hi);
  std::vector<IntPoint> rel{{0, 0}};
  double heading = 0;
  for (int i = 1; i < n; ++i) {
    heading += turn(rng);
    const int l = length(rng);
    rel.push_back({static_cast<int>(std::lround(l * std::cos(heading))),
                   static_cast<int>(std::lround(l * std::sin(heading)))});
  }
  return rel;
}

// Stores the pitch as kPitch times 100, here 2000, beside a g_Resolution of 100, while the kernel
// benchmarks pass kPitch itself. Changing one side alone would make the pairs incomparable.
void Settings() {
  g_Resolution = 100;
  g_PitchNormal = static_cast<int>(kPitch) * 100;
  g_MaxSewPitch = 12700;
  g_Zoom = 1.0;
}

// Moves of 8 to 14 units average 11, so the path is roughly 88,000 units long and its points lie
// closer together than the pitch of 20.
std::vector<IntPoint> SplinePoints() {
  std::mt19937 rng(7);
  return Walk(rng, kSplinePoints, 8, 14);
}

void BM_SewingAlongSpline_Kernel(benchmark::State& state) {
  const std::vector<IntPoint> points = SplinePoints();
  std::vector<IntPoint> out(kNeedleBufferSize + 1);
  std::vector<int> codes(kNeedleBufferSize + 1);
  for (auto _ : state) {
    int count = 0;
    if (GenerateSplineNeedleDrops(&kPitch, kSplinePoints, points.data(), kMaxNeedleMoves, &count,
                                  out.data(), codes.data(), 1, 0) != 0)
      state.SkipWithError("kernel refused the spline");
    benchmark::DoNotOptimize(count);
  }
}
BENCHMARK(BM_SewingAlongSpline_Kernel)->Unit(benchmark::kMillisecond);

void BM_SewingAlongSpline_Editor(benchmark::State& state) {
  Settings();
  CVRD42KDoc doc;
  g_EditDoc = &doc;
  const std::vector<IntPoint> points = SplinePoints();
  CShape* shape = sq5::NewShapeFromPoints(kShapeOpenSpline, kSplinePoints, points.data(), 0,
                                          nullptr);
  if (shape == nullptr) {
    state.SkipWithError("shape refused");
    g_EditDoc = nullptr;
    return;
  }
  doc.shapeList.AddTail(shape);
  for (auto _ : state) {
    POSITION at = nullptr;
    int result = 0;
    CSewing* e = sq5::NewSewingAlongShape(*shape, kSewNormal, 0, 0, &at, &result);
    if (e == nullptr) {
      state.SkipWithError("creation failed");
      break;
    }
    // Undoes the creation off the clock, so that each iteration starts with an empty sewing list
    // and a shape without sewings. The attribute is deleted first because it is reached through
    // the element.
    state.PauseTiming();
    doc.sewingList.RemoveAt(at);
    shape->sewings.clear();
    shape->sewingCount = 0;
    delete e->attribute;
    delete e;
    state.ResumeTiming();
  }
  g_EditDoc = nullptr;
}
BENCHMARK(BM_SewingAlongSpline_Editor)->Unit(benchmark::kMillisecond);

std::vector<std::vector<IntPoint>> Polylines() {
  std::mt19937 rng(11);
  std::vector<std::vector<IntPoint>> shapes;
  for (int i = 0; i < kElements; ++i) {
    std::vector<IntPoint> rel = Walk(rng, kPolylinePoints, 20, 100);
    // Replaces the zero first move with an absolute start on a grid 40 wide and 500 units apart:
    // element 83 starts at (1500, 1000).
    rel[0] = {(i % 40) * 500, (i / 40) * 500};
    shapes.push_back(rel);
  }
  return shapes;
}

void BM_RegenerateAll_Kernel(benchmark::State& state) {
  const auto shapes = Polylines();
  std::vector<IntPoint> out(kNeedleBufferSize + 1);
  std::vector<int> codes(kNeedleBufferSize + 1);
  for (auto _ : state)
    for (const auto& rel : shapes) {
      int count = 0;
      GenerateNeedleDrops(&kPitch, kPolylinePoints, rel.data(), kMaxNeedleMoves, &count,
                          out.data(), codes.data(), 1, 0);
      benchmark::DoNotOptimize(count);
    }
}
BENCHMARK(BM_RegenerateAll_Kernel)->Unit(benchmark::kMillisecond);

void BM_RegenerateAll_Editor(benchmark::State& state) {
  Settings();
  CVRD42KDoc doc;
  g_EditDoc = &doc;
  for (const auto& rel : Polylines()) {
    CShape* shape = sq5::NewShapeFromPoints(kShapePolyline, kPolylinePoints, rel.data(), 0,
                                            nullptr);
    doc.shapeList.AddTail(shape);
    sq5::NewSewingAlongShape(*shape, kSewNormal, 0, 0, nullptr, nullptr);
    g_CurSewingPos = doc.sewingList.GetTailPosition();
  }
  g_CurrentSewingPitch = g_PitchNormal;
  // One iteration covers the whole list, so the reported time is for 1,000 elements, as in the
  // kernel half.
  for (auto _ : state)
    for (POSITION p = doc.sewingList.GetHeadPosition(); p != nullptr;) {
      // GetNext moves p on to the following element, so the current position is kept for
      // RegenerateSewing.
      const POSITION at = p;
      CSewing* e = doc.sewingList.GetNext(p);
      sq5::RegenerateSewing(e->sourceShape, e, at);
    }
  // Both globals refer to the local document or its list and would dangle after the return.
  g_EditDoc = nullptr;
  g_CurSewingPos = nullptr;
}
BENCHMARK(BM_RegenerateAll_Editor)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
