// Repaint of a generated pattern of 100,000 and 1,000,000 needle drops
// through the real painters into a 1920x1080 image: the whole pattern, and
// a close zoom on its middle (where culling by element extents must keep
// the cost to what is visible). And a wheel step on the 1,000,000-drop
// pattern as the user waits for it: the zoom, the recomputation of every
// screen point and the repaint of the view, beside the step alone. The
// painters run with and without their level of detail (second argument
// 1 / 0): needle drops on one pixel merged and the stitch polylines stepped
// straight into the image, or every drop handed to the raster engine.
// The stitch layer of a large pattern is drawn on a few threads, so the
// times are wall-clock times. The command marks alone, copied from a
// picture of each box or drawn by the engine, beside them.
//
// BM_Window* time what the user waits for in the program: the real main
// window (on the offscreen platform) started with a pattern file, its view
// 1920x1080 with the element in the middle of the list selected, repainted
// through the widget's own paint (every paint stage, the overlays and the
// copy of the canvas to the window's surface), and a wheel step over the
// view with that repaint; beside them the wheel step alone and the repaint
// of the zoomed view alone, and their floor: the same lines drawn by a
// plain line rasterizer (BM_WindowFloor). Each reports the median and the
// 95th percentile of its iterations, wall and CPU time. The pattern
// (--pattern_kind=): rows, 1,000 elements of 1,000 drops with their shapes
// of 21 vertices (the default); plot, the plot-made pattern of
// bench/plot_passes.h imported on UXM-2516 (500 elements of about 2,000
// drops reaching across the view); element, the rows sewn as one element
// of 1,000,000 drops. --pattern_file=FILE takes any pattern file instead,
// --view_size=WxH another view size (real_window_paint.py measures the
// floor of its window so).
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QScrollBar>
#include <QWheelEvent>

#include "app/document.h"
#include "app/document_globals.h"
#include "app/editor_globals.h"
#include "app/master_table_reader.h"
#include "app/settings.h"
#include "bench/view_ui/program_window.h"
#include "platform/clock.h"
#include "platform/memory_reuse.h"
#include "platform/message_box.h"
#include "platform/task_pool.h"
#include "shell/app_object.h"
#include "shell/main_frame.h"
#include "view/ui/vrd42k_view.h"
#include "kernel/rounding.h"
#include "view/paint_state.h"
#include "view/ui/marks_paint.h"
#include "view/ui/paint_dc.h"
#include "view/ui/paint_elements.h"
#include "view/input_dispatch.h"
#include "view/view_globals.h"
#include "view/zoom.h"

namespace {

using namespace sq5bench;
constexpr int kWidth = 1920, kHeight = 1080;


// Display points and mark positions at a zoom.
void Rescale(CVRD42KDoc& doc, double zoom) {
  g_Zoom = zoom;
  for (CSewing* s : doc.sewingList) {
    s->displayPoints.resize(s->steps.size());
    IntPoint p = s->startPoint;
    for (size_t i = 0; i < s->steps.size(); ++i) {
      if (i > 0) p = {p.x + s->steps[i].x, p.y + s->steps[i].y};
      s->displayPoints[i] = {RoundHalfAway(p.x * zoom), RoundHalfAway(p.y * zoom)};
    }
  }
  for (CMachine* c : doc.commandList) {
    const IntPoint a = c->owner->displayPoints[c->needleIndex];
    c->markPoint = {a.x + 20, a.y + 20};
  }
}

// The second argument (0/1) turns the level of detail off for a baseline
// in the same run.
void Repaint(benchmark::State& state, bool whole, bool needlePoints = false) {
  const int drops = int(state.range(0));
  sq5::g_MergeDropsOnOnePixel = state.range(1) != 0;
  std::unique_ptr<CVRD42KDoc> doc = MakePattern(drops);
  const int rows = drops / kDropsPerElement;
  const double dataWidth = 20.0 * kDropsPerElement, dataHeight = 20.0 * rows + 8;
  const double zoom = whole ? std::min(kWidth / dataWidth, kHeight / dataHeight) * 0.95 : 2.0;
  Rescale(*doc, zoom);
  g_EditDoc = doc.get();
  // Whole: the pattern from the top-left corner; close: its middle.
  const int left = whole ? -10 : int(dataWidth * zoom / 2) - kWidth / 2;
  const int top = whole ? int(dataHeight * zoom) + 10 : int(dataHeight * zoom / 2) + kHeight / 2;
  QImage image(kWidth, kHeight, QImage::Format_RGB32);
  g_ShowNeedlePoints = needlePoints ? 1 : 0;
  for (auto _ : state) {
    sq5::FillImage(&image, qRgb(255, 255, 255));
    QPainter painter(&image);
    sq5::SetViewMapping(&painter, left, top);
    DrawAllShapes(&painter);
    DrawAllPointShapes(&painter);
    DrawAllSewing(&painter);
    DrawAllCommandMarks(&painter, 1);
    painter.end();
    benchmark::DoNotOptimize(image.constBits());
  }
  state.SetItemsProcessed(state.iterations() * drops);
  g_EditDoc = nullptr;
  g_ShowNeedlePoints = 0;
  sq5::g_MergeDropsOnOnePixel = true;
}

void BM_RepaintWholePattern(benchmark::State& state) { Repaint(state, true); }
void BM_RepaintCloseZoom(benchmark::State& state) { Repaint(state, false); }
void BM_RepaintWithNeedlePoints(benchmark::State& state) { Repaint(state, true, true); }

BENCHMARK(BM_RepaintWholePattern)
    ->ArgsProduct({{100000, 1000000}, {0, 1}})
    ->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_RepaintCloseZoom)
    ->ArgsProduct({{100000, 1000000}, {0, 1}})
    ->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_RepaintWithNeedlePoints)->Args({100000, 1})->Unit(benchmark::kMillisecond)->UseRealTime();

// The 1,000 command marks of the 1,000,000-drop pattern seen whole, alone:
// each box with its letter drawn by the engine (0), or copied from a picture
// the engine drew once (1).
void BM_CommandMarks(benchmark::State& state) {
  sq5::g_StampCommandMarks = state.range(0) != 0;
  std::unique_ptr<CVRD42KDoc> doc = MakePattern(1000000);
  const int rows = 1000000 / kDropsPerElement;
  const double dataWidth = 20.0 * kDropsPerElement, dataHeight = 20.0 * rows + 8;
  const double zoom = std::min(kWidth / dataWidth, kHeight / dataHeight) * 0.95;
  Rescale(*doc, zoom);
  g_EditDoc = doc.get();
  QImage image(kWidth, kHeight, QImage::Format_RGB32);
  image.fill(Qt::white);
  for (auto _ : state) {
    QPainter painter(&image);
    sq5::SetViewMapping(&painter, -10, int(dataHeight * zoom) + 10);
    DrawAllCommandMarks(&painter, 1);
    painter.end();
    benchmark::DoNotOptimize(image.constBits());
  }
  state.SetItemsProcessed(state.iterations() * rows);
  g_EditDoc = nullptr;
  sq5::g_StampCommandMarks = true;
}
BENCHMARK(BM_CommandMarks)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// The view without a window: an 800x600 client, the pattern fitted in it.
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

// Six wheel steps in, six back out to the fitted view, around the pointer
// in the middle of the client; with `repaint`, each step is followed by the
// repaint of the client area the view does after it.
void ZoomSteps(benchmark::State& state, bool repaint) {
  const int drops = int(state.range(0));
  sq5::g_MergeDropsOnOnePixel = state.range(1) != 0;
  std::unique_ptr<CVRD42KDoc> doc = MakePattern(drops);
  SetUpView(doc.get());
  constexpr int kClientWidth = 800, kClientHeight = 600;
  QImage image(kClientWidth, kClientHeight, QImage::Format_RGB32);
  int direction = 1, count = 0;
  for (auto _ : state) {
    OnMouseWheel(direction * 120, kClientWidth / 2, kClientHeight / 2);
    if (++count == 6) {
      count = 0;
      direction = -direction;
    }
    if (!repaint) continue;
    sq5::FillImage(&image, qRgb(255, 255, 255));
    QPainter painter(&image);
    sq5::SetViewMapping(&painter, g_ScrollPosX + g_ViewOffsetX - g_CanvasWidth / 2,
                        g_CanvasHeight / 2 + g_ViewOffsetY - g_ScrollPosY);
    DrawAllShapes(&painter);
    DrawAllPointShapes(&painter);
    DrawAllSewing(&painter);
    DrawAllCommandMarks(&painter, 1);
    painter.end();
    benchmark::DoNotOptimize(image.constBits());
  }
  state.counters["needle_drops"] = double(drops);
  g_EditDoc = nullptr;
  sq5::g_MergeDropsOnOnePixel = true;
}

void BM_ZoomStepOnly(benchmark::State& state) { ZoomSteps(state, false); }
void BM_ZoomStepWithRepaint(benchmark::State& state) { ZoomSteps(state, true); }

BENCHMARK(BM_ZoomStepOnly)->Args({1000000, 1})->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ZoomStepWithRepaint)->ArgsProduct({{1000000}, {0, 1}})->Unit(benchmark::kMillisecond)->UseRealTime();

// The recomputation of every screen point of the 1,000,000-drop pattern
// alone (the work of a wheel step before its repaint), two zooms in turn,
// four points at a time (1) against two coordinates at a time (0), as a
// processor without AVX2 does it; one thread.
void BM_ZoomPass(benchmark::State& state) {
  sq5::g_ZoomPassState.fourAtATime = state.range(0) != 0;
  sq5::g_TaskPoolState.threads = 1;
  std::unique_ptr<CVRD42KDoc> doc = MakePattern(1000000);
  const double zooms[2] = {0.0912, 0.1094};
  int turn = 0;
  for (auto _ : state) {
    g_Zoom = zooms[turn ^= 1];
    RescaleDocumentPoints(doc.get(), 0);
    benchmark::DoNotOptimize(doc->sewingList.GetTail()->displayPoints.data());
  }
  state.SetItemsProcessed(state.iterations() * 1000000);
  sq5::g_ZoomPassState = {};
  sq5::g_TaskPoolState.threads = 0;
}
BENCHMARK(BM_ZoomPass)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// --- the program's window ---------------------------------------------------


// The floor of BM_WindowRepaint and BM_WindowWheelStep: the same needle
// polylines and shape outlines of the window's pattern at the view's fitted
// zoom, each segment drawn by integer Bresenham straight into the bits of
// an image of the view's size (cleared first), on one thread. The ratios
// BM_WindowRepaint / BM_WindowFloor and BM_WindowWheelStep / BM_WindowFloor
// are the figures to read; run under `taskset -c N` for one core.
void PlotSegment(uint32_t* bits, int stride, int width, int height, int x0, int y0, int x1,
                 int y1, uint32_t colour) {
  const int dx = std::abs(x1 - x0), sx = x0 < x1 ? 1 : -1;
  const int dy = -std::abs(y1 - y0), sy = y0 < y1 ? 1 : -1;
  int error = dx + dy;
  for (;;) {
    if (unsigned(x0) < unsigned(width) && unsigned(y0) < unsigned(height))
      bits[size_t(y0) * size_t(stride) + size_t(x0)] = colour;
    if (x0 == x1 && y0 == y1) break;
    const int e2 = 2 * error;
    if (e2 >= dy) {
      error += dy;
      x0 += sx;
    }
    if (e2 <= dx) {
      error += dx;
      y0 += sy;
    }
  }
}

template <class Points>
void PlotPolyline(QImage* image, const Points& points, size_t count, int left,
                  int top, uint32_t colour) {
  uint32_t* bits = reinterpret_cast<uint32_t*>(image->bits());
  const int stride = int(image->bytesPerLine() / 4);
  for (size_t i = 1; i < count && i < points.size(); ++i)
    PlotSegment(bits, stride, image->width(), image->height(), points[i - 1].x - left,
                top - points[i - 1].y, points[i].x - left, top - points[i].y, colour);
}

// The needle drops of the window's pattern.
double NeedleDrops() {
  double drops = 0;
  for (const CSewing* s : GetEditDoc()->sewingList) drops += double(s->displayPoints.size());
  return drops;
}

// Each iteration's wall time and CPU time of all threads, for their
// medians and 95th percentiles (the counters median_ms, p95_ms,
// cpu_median_ms, cpu_p95_ms), the pattern's kind as the case's label.
class IterationTimes {
 public:
  explicit IterationTimes(benchmark::State& state) : state_(state) {}
  ~IterationTimes() {
    if (wall_.empty()) return;
    const auto at = [](std::vector<double>& times, double p) {
      std::sort(times.begin(), times.end());
      return times[std::min(times.size() - 1, size_t(std::ceil(p * double(times.size()))) - 1)];
    };
    state_.counters["median_ms"] = at(wall_, 0.5);
    state_.counters["p95_ms"] = at(wall_, 0.95);
    state_.counters["cpu_median_ms"] = at(cpu_, 0.5);
    state_.counters["cpu_p95_ms"] = at(cpu_, 0.95);
    state_.counters["needle_drops"] = NeedleDrops();
    state_.SetLabel(PatternKindName());
  }
  void Start() {
    start_ = std::chrono::steady_clock::now();
    startCpu_ = sq5::ProcessCpuMs();
  }
  void Stop() {
    wall_.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start_)
                        .count());
    cpu_.push_back(sq5::ProcessCpuMs() - startCpu_);
  }

 private:
  benchmark::State& state_;
  std::vector<double> wall_, cpu_;
  std::chrono::steady_clock::time_point start_;
  double startCpu_ = 0;
};

void BM_WindowFloor(benchmark::State& state) {
  CVRD42KView* view = ProgramView();
  QImage image(view->viewport()->size(), QImage::Format_RGB32);
  const int left = g_ScrollPosX + g_ViewOffsetX - g_CanvasWidth / 2;
  const int top = g_CanvasHeight / 2 + g_ViewOffsetY - g_ScrollPosY;
  CVRD42KDoc* doc = GetEditDoc();
  IterationTimes times(state);
  for (auto _ : state) {
    times.Start();
    image.fill(Qt::white);
    for (CShape* shape : doc->shapeList)
      PlotPolyline(&image, shape->displayPoints, size_t(std::max(shape->pointCount, 0)), left, top,
                   qRgb(0, 0, 255));
    for (CSewing* s : doc->sewingList)
      PlotPolyline(&image, s->displayPoints, s->displayPoints.size(), left, top, qRgb(0, 0, 0));
    benchmark::DoNotOptimize(image.constBits());
    times.Stop();
  }
}
BENCHMARK(BM_WindowFloor)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_WindowRepaint(benchmark::State& state) {
  CVRD42KView* view = ProgramView();
  const double cpu = sq5::ProcessCpuMs();
  IterationTimes times(state);
  for (auto _ : state) {
    times.Start();
    view->viewport()->repaint();
    times.Stop();
  }
  // The work of all threads (the task pool's with the painting one's).
  state.counters["all_threads_cpu_ms"] = (sq5::ProcessCpuMs() - cpu) / double(state.iterations());
}
BENCHMARK(BM_WindowRepaint)->Unit(benchmark::kMillisecond)->UseRealTime();

// One wheel step in about the middle of the view, as the mouse sends it.
void WheelStepIn(QWidget* viewport) {
  const QPointF at(g_ViewSize.width() / 2, g_ViewSize.height() / 2);
  QWheelEvent wheel(at, viewport->mapToGlobal(at), QPoint(), QPoint(0, 120), Qt::NoButton,
                    Qt::NoModifier, Qt::NoScrollPhase, false);
  QApplication::sendEvent(viewport, &wheel);
}

// A wheel step in around the middle of the view fitted to the pattern, with
// the repaint the view then gets; the fitted view put back between steps,
// untimed.
void BM_WindowWheelStep(benchmark::State& state) {
  CVRD42KView* view = ProgramView();
  QWidget* viewport = view->viewport();
  double cpu = 0;
  IterationTimes times(state);
  for (auto _ : state) {
    const double start = sq5::ProcessCpuMs();
    times.Start();
    WheelStepIn(viewport);
    viewport->repaint();
    times.Stop();
    cpu += sq5::ProcessCpuMs() - start;
    state.PauseTiming();
    ResetCanvasToClient();
    RescaleScreenPoints();
    state.ResumeTiming();
  }
  state.counters["all_threads_cpu_ms"] = cpu / double(state.iterations());
}
BENCHMARK(BM_WindowWheelStep)->Unit(benchmark::kMillisecond)->UseRealTime();

// The wheel step of BM_WindowWheelStep alone (the zoom and the
// recomputation of every screen point), and the repaint it is followed by
// alone: the view zoomed once about its middle shows less of the pattern
// than the fitted view of BM_WindowRepaint.
void BM_WindowWheelStepAlone(benchmark::State& state) {
  CVRD42KView* view = ProgramView();
  QWidget* viewport = view->viewport();
  for (auto _ : state) {
    WheelStepIn(viewport);
    state.PauseTiming();
    ResetCanvasToClient();
    RescaleScreenPoints();
    state.ResumeTiming();
  }
  state.counters["needle_drops"] = NeedleDrops();
}
BENCHMARK(BM_WindowWheelStepAlone)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_WindowZoomedRepaint(benchmark::State& state) {
  CVRD42KView* view = ProgramView();
  QWidget* viewport = view->viewport();
  WheelStepIn(viewport);
  for (auto _ : state) viewport->repaint();
  ResetCanvasToClient();
  RescaleScreenPoints();
  state.counters["needle_drops"] = NeedleDrops();
}
BENCHMARK(BM_WindowZoomedRepaint)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  if (const int bad = sq5bench::TakePatternOptions(argc, argv); bad != 0) return bad;
  if (sq5bench::WritePatternOnly(argc, argv)) return 0;
  return sq5bench::RunInProgram(argc, argv);
}
