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
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>

#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include "app/document.h"
#include "app/document_globals.h"
#include "app/editor_globals.h"
#include "app/settings.h"
#include "kernel/rounding.h"
#include "view/paint_state.h"
#include "view/ui/marks_paint.h"
#include "view/ui/paint_dc.h"
#include "view/ui/paint_elements.h"
#include "view/input_dispatch.h"
#include "view/view_globals.h"
#include "view/zoom.h"

namespace {

constexpr int kDropsPerElement = 1000;
constexpr int kWidth = 1920, kHeight = 1080;

// Rows of zigzag stitches, 1000 drops each, 20 units apart; each row has a
// trim command at its end.
std::unique_ptr<CVRD42KDoc> MakePattern(int drops) {
  auto doc = std::make_unique<CVRD42KDoc>();
  const int rows = drops / kDropsPerElement;
  IntPoint last{0, 0};
  for (int r = 0; r < rows; ++r) {
    CSewing* s = NewSewing();
    s->kind = kSewNormal;
    s->attribute = NewAtrNormal();
    s->needleCount = kDropsPerElement;
    const IntPoint start{0, r * 20};
    s->startPoint = start;
    s->steps.push_back({start.x - last.x, start.y - last.y});
    IntPoint p = start;
    for (int i = 1; i < kDropsPerElement; ++i) {
      const IntPoint step{20, (i % 2) != 0 ? 8 : -8};
      s->steps.push_back(step);
      p = {p.x + step.x, p.y + step.y};
    }
    s->pointCodes.assign(kDropsPerElement, 0);
    s->endPoint = p;
    s->minPoint = {0, start.y};
    s->maxPoint = {p.x, start.y + 8};
    last = p;
    doc->sewingList.AddTail(s);
    CMachine* c = NewMachine();
    c->kind = kCmdThreadTrim;
    c->owner = s;
    c->needleIndex = kDropsPerElement - 1;
    s->chainHeads.push_back(c);
    s->chainNeedleIndexes.push_back(kDropsPerElement - 1);
    s->commandPointCount = 1;
    doc->commandList.AddTail(c);
  }
  return doc;
}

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

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
