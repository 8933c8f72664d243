// Zoom and scroll of the view on an empty pattern and on a large one: a
// wheel step recomputes the zoom and every cached screen point of both
// layers (RescaleScreenPoints), so its cost grows with the needle drops.
// The wheel step with the repaint the user waits for is timed in
// bench/view_ui/view_paint_bench.cpp (BM_ZoomStepWithRepaint).
#include <benchmark/benchmark.h>

#include "app/document.h"
#include "app/document_globals.h"
#include "app/editor_globals.h"
#include "app/settings.h"
#include "view/input_dispatch.h"
#include "view/view_globals.h"
#include "view/zoom.h"

namespace {

// A pattern of `elements` sewing elements of `steps` needle drops each,
// with one shape per element, inside a 200 mm square.
void FillPattern(CVRD42KDoc* doc, int elements, int steps) {
  for (int e = 0; e < elements; ++e) {
    auto* shape = new CShape;
    shape->points = {{(e % 100) * 10 - 500, (e / 100) * 10 - 500}, {400, 0}, {0, 400}};
    doc->shapeList.AddTail(shape);
    auto* sewing = new CSewing;
    sewing->steps.reserve(steps);
    sewing->steps.push_back({e % 2 ? -1 : 1, 0});
    for (int s = 1; s < steps; ++s) sewing->steps.push_back({(s % 7) - 3, (s % 5) - 2});
    sewing->needleCount = steps;
    sewing->maxPoint = {1000, 1000};
    sewing->minPoint = {-1000, -1000};
    doc->sewingList.AddTail(sewing);
  }
}

void SetUpView(CVRD42KDoc* doc) {
  ResetSettingsGlobals();
  sq5::ResetViewGlobals();
  g_EditDoc = doc;
  g_Resolution = 100;
  g_EditArea[0] = -100000; g_EditArea[1] = 100000;
  g_EditArea[2] = 100000; g_EditArea[3] = -100000;
  g_NewPattern = 1;
  g_DataFilePath[0] = '\0';
  UpdateDrawingExtents();
}

void ZoomSteps(benchmark::State& state, int elements, int steps) {
  CVRD42KDoc doc;
  FillPattern(&doc, elements, steps);
  SetUpView(&doc);
  int direction = 1;
  int count = 0;
  for (auto _ : state) {
    OnMouseWheel(direction * 120, 400, 300);
    if (++count == 6) {
      count = 0;
      direction = -direction;
    }
  }
  state.counters["needle_drops"] = static_cast<double>(elements) * steps;
  g_EditDoc = nullptr;
}

void BM_ZoomStepEmpty(benchmark::State& state) { ZoomSteps(state, 0, 0); }
void BM_ZoomStepLarge(benchmark::State& state) {
  ZoomSteps(state, static_cast<int>(state.range(0)), 1000);
}
BENCHMARK(BM_ZoomStepEmpty)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ZoomStepLarge)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);

// Scrolling: a new scroll position and the conversion of pointer positions
// (nothing is recomputed per element).
void BM_ScrollLarge(benchmark::State& state) {
  CVRD42KDoc doc;
  FillPattern(&doc, 1000, 1000);
  SetUpView(&doc);
  for (int i = 0; i < 5; ++i) OnMouseWheel(120, 400, 300);
  int x = 0;
  for (auto _ : state) {
    g_ScrollPosX = (g_ScrollPosX + 37) % std::max(g_CanvasWidth - 800, 1);
    int vx, vy, mx, my;
    sq5::DeviceToView(x++ % 800, 300, &vx, &vy);
    sq5::ViewToModel(vx, vy, &mx, &my);
    benchmark::DoNotOptimize(mx + my);
  }
  g_EditDoc = nullptr;
}
BENCHMARK(BM_ScrollLarge);

// The full recomputation the open and new commands do.
void BM_UpdateDrawingExtentsLarge(benchmark::State& state) {
  CVRD42KDoc doc;
  FillPattern(&doc, 1000, 1000);
  SetUpView(&doc);
  for (auto _ : state) UpdateDrawingExtents();
  g_EditDoc = nullptr;
}
BENCHMARK(BM_UpdateDrawingExtentsLarge)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
