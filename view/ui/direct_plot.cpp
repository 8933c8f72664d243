// Direct plots: the polylines, lines, pixels and figures the painters
// step straight into the view's image with the engine's pixels
// (ThinPenWalk), kept in a batch while one is open and drawn in bands as
// tasks of the task pool; the canvas fill in bands; the view-mapped
// polyline with drops on one pixel merged.
#include <algorithm>
#include <atomic>
#include <climits>
#include <cmath>
#include <cstring>
#include <deque>
#include <iterator>
#include <memory>
#include <thread>
#include <vector>

#include <QImage>
#include <QPaintEngine>
#include <QRegion>

#include "platform/task_pool.h"
#include "view/ui/direct_plot_runs.h"
#include "view/ui/paint_dc.h"
#include "view/ui/thin_pen_walk.h"

namespace sq5 {

namespace {

// The points with those on the pixel of the point before them left out
// (at most count + 1 of them into `out`). The raster engine draws the
// first and the last pixel of a polyline only when the first and the last
// segment have a length: a repeat at either end is kept.
int MergeRepeats(const IntPoint* points, int count, bool flip, QPoint* out) {
  const int sign = flip ? -1 : 1;
  int n = 0;
  out[n++] = ConvertPoint(points[0], flip, sign);
  IntPoint last = points[0];
  const bool startsOnRepeat = points[1].x == last.x && points[1].y == last.y;
  if (startsOnRepeat) out[n++] = out[0];
  for (int i = startsOnRepeat ? 2 : 1; i < count; ++i) {
    if (points[i].x == last.x && points[i].y == last.y) continue;
    last = points[i];
    out[n++] = ConvertPoint(points[i], flip, sign);
  }
  const IntPoint& a = points[count - 2];
  if (count > 2 && a.x == last.x && a.y == last.y) {
    out[n] = out[n - 1];
    ++n;
  }
  return n;
}

// A direct plot kept for later (see PlotKind). `rowMin`..`rowMax` hold
// every row it may write.
struct PlotOp {
  DirectTarget target;
  PlotKind kind;
  uint32_t first, count;
  int rowMin, rowMax;
  uint32_t figureFirst = 0, figureCount = 0;
};

// A picture's pixels copied where its mask is set, its top-left at a
// device pixel (see PlotStamp).
struct StampPlot {
  const uint32_t* pixels;
  const uint8_t* mask;
  int width, height;
  int64_t left, top;
};

// The plots collected while a DirectPlotBatch is open on a painter, with
// their points; kept from paint to paint so that their room is reused.
struct PlotBatch {
  QPainter* painter = nullptr;
  std::vector<PlotOp> ops;
  std::vector<QPoint> points;
  std::vector<QPointF> devicePoints;
  std::vector<QPoint> figureOffsets;
  std::vector<StampPlot> stamps;
  // The first runCount are in use; a deque, so that a run being made
  // ready on another thread stays in place while more are added.
  std::deque<StitchRun> runs;
  size_t runCount = 0;
  size_t runsHandedOut = 0;  // the first ones, handed to t_drawing.tasks to be made ready
  int64_t work = 0;  // points in all
};
thread_local PlotBatch t_batch;

// Below this many points a batch is drawn in one band: the threads would
// cost more than they save.
constexpr int64_t kBandedWork = 32768;
// Bands for each thread drawing a batch (the task pool's threads, the
// calling one among them): one. Every band walks the whole of each line
// part that reaches it, so each band more walks again the parts over its
// edges: a plot-made pattern's bands did 1.7x the work of one band with
// four bands a thread, and two cores drew it no faster than one; with one
// a thread they draw it in about 0.7x of one core's time, and the other
// patterns as fast as before, also with the second core held by other work.
constexpr int kBandsPerThread = 1;
// Pixels from which FillImage shares out the rows.
constexpr int64_t kBandedFill = 1 << 20;
// Stitch runs made ready in one task; while the batch is collected, in
// one task handed out ahead.
constexpr size_t kRunsPerTask = 8;
constexpr size_t kRunsAhead = 32;

// The plots that reach each band, in their order: band i's are
// ops[order[starts[i]]] .. ops[order[starts[i + 1] - 1]], so that a band
// does not look at every plot of the batch. Every stitch run made ready.
struct BandLists {
  std::vector<uint32_t> order, starts;
};

// What the task pool's threads do while the painting thread goes on
// collecting: the bands of a launched batch (LaunchDirectPlots), and the
// stitch runs of the open batch made ready. Every draw of the batch waits
// for them first. Each band of the launched batch is taken by one thread
// (kBandFree to kBandTaken) and marked done, so that a flush of a few rows
// can draw or wait for those bands alone (FlushDirectPlotRows).
enum : uint8_t { kBandFree, kBandTaken, kBandDone };
struct DrawingAhead {
  sq5::TaskGroup tasks;
  PlotBatch launched;
  std::vector<Surface> bands;
  BandLists lists;
  std::unique_ptr<std::atomic<uint8_t>[]> bandStates;
  size_t bandStateCount = 0;
  bool inFlight = false;  // launched bands not yet waited for
};
thread_local DrawingAhead t_drawing;

// Empties a batch, keeping its room.
void ClearBatch(PlotBatch& batch) {
  batch.ops.clear();
  batch.points.clear();
  batch.devicePoints.clear();
  batch.figureOffsets.clear();
  batch.stamps.clear();
  batch.runCount = 0;
  batch.runsHandedOut = 0;
  batch.work = 0;
}

// Waits for what the pool's threads draw or make ready for this thread.
void FinishDrawingAhead() {
  t_drawing.tasks.Wait();
  t_drawing.inFlight = false;
  ClearBatch(t_drawing.launched);
}

// The open batch that collects the painter's plots into `image`, if any.
PlotBatch* BatchFor(QPainter* painter, const QImage* image) {
  if (t_batch.painter != painter) return nullptr;
  if (!t_batch.ops.empty() && t_batch.ops.front().target.image != image) return nullptr;
  return &t_batch;
}

// Rows a run of device points may write: a pixel beyond them for the caps
// and the rounding.
template <class P>
void RowRange(const P* points, int count, int* rowMin, int* rowMax) {
  double lo = points[0].y(), hi = lo;
  for (int i = 1; i < count; ++i) {
    lo = std::min<double>(lo, points[i].y());
    hi = std::max<double>(hi, points[i].y());
  }
  *rowMin = RowOf(lo) - 2;
  *rowMax = RowOf(hi) + 2;
}

// The farthest a figure's pixel may lie from its centre, either way.
constexpr int kFigureReach = 16;

// One plot, writing only the surface's rows.
void RunPlot(const PlotOp& op, const PlotBatch& batch, const Surface& surface) {
  if (op.kind == PlotKind::kStitchRun) {
    RunStitches(batch.runs[op.first], surface);
    return;
  }
  if (op.rowMax < surface.top || op.rowMin >= surface.bottom) return;
  ThinPenWalk walk(op.target, surface);
  switch (op.kind) {
    case PlotKind::kStitchRun:
    case PlotKind::kDisplayPoints:
      break;
    case PlotKind::kStamp: {
      const StampPlot& stamp = batch.stamps[op.first];
      const int r0 = int(std::max<int64_t>(0, surface.top - stamp.top));
      const int r1 = int(std::min<int64_t>(stamp.height, surface.bottom - stamp.top));
      const int c0 = int(std::max<int64_t>(0, -stamp.left));
      const int c1 = int(std::min<int64_t>(stamp.width, surface.width - stamp.left));
      for (int r = r0; r < r1; ++r) {
        uint32_t* line = surface.pixels + (stamp.top + r) * surface.ppl + stamp.left;
        const uint32_t* from = stamp.pixels + size_t(r) * size_t(stamp.width);
        const uint8_t* mask = stamp.mask + size_t(r) * size_t(stamp.width);
        for (int c = c0; c < c1; ++c)
          if (mask[c] != 0) line[c] = from[c];
      }
      break;
    }
    case PlotKind::kInside:
      walk.PolylineInside(batch.points.data() + op.first, int(op.count));
      break;
    case PlotKind::kPolyline:
      walk.Polyline(batch.devicePoints.data() + op.first, int(op.count));
      break;
    case PlotKind::kSingle:
      walk.Single(batch.devicePoints[op.first], batch.devicePoints[op.first + 1]);
      break;
    case PlotKind::kPixels:
      for (uint32_t i = 0; i < op.count; ++i) {
        const QPoint& p = batch.points[op.first + i];
        if (p.x() >= 0 && p.x() < surface.width && p.y() >= surface.top && p.y() < surface.bottom)
          surface.pixels[p.y() * surface.ppl + p.x()] = op.target.pixel;
      }
      break;
    case PlotKind::kFigures: {
      const QPoint* offsets = batch.figureOffsets.data() + op.figureFirst;
      // The figure's pixels as offsets in the image's memory, and its rows:
      // a figure wholly in the band (every placed one lies inside the
      // image) is written without a check per pixel.
      static thread_local std::vector<qsizetype> linear;
      linear.resize(op.figureCount);
      int up = 0, down = 0;
      bool byRows = true;  // the pixels in the order of their rows
      for (uint32_t k = 0; k < op.figureCount; ++k) {
        linear[k] = offsets[k].y() * surface.ppl + offsets[k].x();
        up = std::min(up, offsets[k].y());
        down = std::max(down, offsets[k].y());
        if (k > 0 && offsets[k].y() < offsets[k - 1].y()) byRows = false;
      }
      // With the pixels in the order of their rows (the view mapping's
      // markers), the first pixel of each row from `up` on, and past the
      // last: a figure over the band's edge writes the run of its pixels
      // in the band's rows without a check per pixel (one pen writes
      // them, so their order does not show).
      int rowStarts[2 * kFigureReach + 2];
      if (byRows) {
        uint32_t k = 0;
        for (int row = up; row <= down + 1; ++row) {
          while (k < op.figureCount && offsets[k].y() < row) ++k;
          rowStarts[row - up] = int(k);
        }
      }
      // In locals: a pixel written could otherwise be the plot's own
      // fields for the compiler.
      const uint32_t colour = op.target.pixel, figureCount = op.figureCount;
      const qsizetype* const figure = linear.data();
      uint32_t* const pixels = surface.pixels;
      const qsizetype ppl = surface.ppl;
      const int top = surface.top, bottom = surface.bottom, width = surface.width;
      const QPoint* const centres = batch.points.data() + op.first;
      for (uint32_t i = 0; i < op.count; ++i) {
        const QPoint c = centres[i];
        // The figures reach kFigureReach pixels from their centres.
        if (c.y() + kFigureReach < top || c.y() - kFigureReach >= bottom) continue;
        if (c.y() + up >= top && c.y() + down < bottom) {
          uint32_t* centre = pixels + c.y() * ppl + c.x();
          for (uint32_t k = 0; k < figureCount; ++k) centre[figure[k]] = colour;
          continue;
        }
        if (byRows) {
          const int from = rowStarts[std::clamp(top - c.y(), up, down + 1) - up];
          const int to = rowStarts[std::clamp(bottom - c.y(), up, down + 1) - up];
          uint32_t* centre = pixels + c.y() * ppl + c.x();
          for (int k = from; k < to; ++k) centre[figure[k]] = colour;
          continue;
        }
        for (uint32_t k = 0; k < figureCount; ++k) {
          const int x = c.x() + offsets[k].x(), y = c.y() + offsets[k].y();
          if (x >= 0 && x < width && y >= top && y < bottom) pixels[y * ppl + x] = colour;
        }
      }
      break;
    }
  }
}

// The bands a batch is drawn in.
// The fewest rows of a band: every band steps (without writing) the parts
// of the lines that cross it, so thin bands of a low view cost more than
// they share out.
constexpr int kLeastBandRows = 128;

// The bands of an image `height` rows high drawn on `threads` threads.
int BandsFor(int height, int threads) {
  if (g_PlotBands > 0) return std::clamp(g_PlotBands, 1, std::max(1, height));
  return std::clamp(std::min(kBandsPerThread * threads, height / kLeastBandRows), std::min(threads, 2),
                    std::max(1, height));
}

int BatchBands(const PlotBatch& batch, const Surface& whole) {
  const int threads = TaskThreads();
  if (g_PlotBands == 0 && (batch.work < kBandedWork || threads < 2)) return 1;
  return BandsFor(whole.height, threads);
}

// The image's rows cut into `bands` bands.
void CutBands(const Surface& whole, int bands, std::vector<Surface>* parts) {
  parts->assign(size_t(bands), whole);
  for (int i = 0; i < bands; ++i) {
    (*parts)[i].top = int(int64_t(whole.height) * i / bands);
    (*parts)[i].bottom = int(int64_t(whole.height) * (i + 1) / bands);
  }
}

void SortIntoBands(const PlotBatch& batch, const std::vector<Surface>& parts, BandLists* lists) {
  const int bands = int(parts.size());
  const int height = parts.back().bottom;
  // The band of a row of the image.
  const auto bandOf = [&parts, bands, height](int row) {
    int k = int(int64_t(row) * bands / height);
    while (k + 1 < bands && parts[k + 1].top <= row) ++k;
    while (k > 0 && parts[k].top > row) --k;
    return k;
  };
  // Each plot's first and last band (last < first: none).
  static thread_local std::vector<std::pair<int, int>> reach;
  reach.resize(batch.ops.size());
  lists->starts.assign(size_t(bands) + 1, 0);
  for (size_t i = 0; i < batch.ops.size(); ++i) {
    const PlotOp& op = batch.ops[i];
    int lo = op.rowMin, hi = op.rowMax;
    if (op.kind == PlotKind::kStitchRun) {
      const StitchRun& run = batch.runs[op.first];
      lo = run.rowMin;
      hi = run.rowMax;
    }
    if (hi < 0 || lo >= height || hi < lo) {
      reach[i] = {1, 0};
      continue;
    }
    reach[i] = {bandOf(std::max(lo, 0)), bandOf(std::min(hi, height - 1))};
    for (int k = reach[i].first; k <= reach[i].second; ++k) ++lists->starts[size_t(k) + 1];
  }
  for (int k = 0; k < bands; ++k) lists->starts[size_t(k) + 1] += lists->starts[size_t(k)];
  lists->order.resize(lists->starts.back());
  static thread_local std::vector<uint32_t> next;
  next.assign(lists->starts.begin(), lists->starts.end() - 1);
  for (size_t i = 0; i < batch.ops.size(); ++i)
    for (int k = reach[i].first; k <= reach[i].second; ++k) lists->order[next[size_t(k)]++] = uint32_t(i);
}

// The plots of band i of the batch (see SortIntoBands).
void RunBand(const PlotBatch& batch, const BandLists& lists, const Surface& band, size_t i) {
  for (uint32_t j = lists.starts[i]; j < lists.starts[i + 1]; ++j)
    RunPlot(batch.ops[lists.order[j]], batch, band);
}

// The rows of a band when the batch's image is drawn in bands (for the
// stitch runs' places to take up a long chunk's walk, PrepareRun).
int BandRowsOf(const PlotBatch& batch) {
  if (batch.ops.empty()) return 1 << 20;
  const int height = batch.ops.front().target.image->height();
  return std::max(1, height / BandsFor(height, std::max(1, TaskThreads())));
}

// Makes ready the stitch runs not yet handed out, a few a task.
void PrepareRunsLeft(PlotBatch& batch) {
  const size_t from = batch.runsHandedOut;
  const int bandRows = BandRowsOf(batch);
  RunTasks((batch.runCount - from + kRunsPerTask - 1) / kRunsPerTask, [&batch, from, bandRows](size_t task) {
    const size_t end = std::min(batch.runCount, from + (task + 1) * kRunsPerTask);
    for (size_t i = from + task * kRunsPerTask; i < end; ++i) PrepareRun(batch.runs[i], bandRows);
  });
  batch.runsHandedOut = batch.runCount;
}

// Draws the batch's plots in order, after what was launched before it,
// each band of rows a task of the task pool: every band walks every plot
// that reaches it the same way and writes only its own rows, so the image
// is the same as one walk's.
void DrawBatch(PlotBatch& batch) {
  FinishDrawingAhead();
  if (batch.ops.empty()) return;
  QImage* image = batch.ops.front().target.image;
  const Surface whole = Surface::Of(image);
  const int bands = BatchBands(batch, whole);
  if (bands == 1) {
    for (const PlotOp& op : batch.ops) {
      if (op.kind != PlotKind::kStitchRun) RunPlot(op, batch, whole);
      else if (batch.runs[op.first].prepared) RunStitches(batch.runs[op.first], whole);
      else PrepareAndRunStitches(batch.runs[op.first], whole);
    }
  } else {
    // First the stitch runs, a few at a time, then the bands.
    PrepareRunsLeft(batch);
    std::vector<Surface> parts;
    CutBands(whole, bands, &parts);
    BandLists lists;
    SortIntoBands(batch, parts, &lists);
    RunTasks(parts.size(),
             [&batch, &lists, &parts](size_t i) { RunBand(batch, lists, parts[i], i); });
  }
  ClearBatch(batch);
}

// Hands the stitch runs added to the open batch since the last call to
// the pool's threads to be made ready while more are collected, once the
// batch is large enough to be drawn in bands.
void PrepareRunsAhead(PlotBatch& batch) {
  if (g_PlotBands > 0 || batch.work < kBandedWork || TaskThreads() < 2 ||
      batch.runCount - batch.runsHandedOut < kRunsAhead)
    return;
  std::vector<StitchRun*> these;
  while (batch.runsHandedOut < batch.runCount) these.push_back(&batch.runs[batch.runsHandedOut++]);
  const int bandRows = BandRowsOf(batch);
  t_drawing.tasks.Run([these = std::move(these), bandRows] {
    for (StitchRun* run : these) PrepareRun(*run, bandRows);
  });
}

// Draws a polyline (points in the painter's coordinates) with the painter's
// pen: stepped straight into the image when the pen and the image allow it
// (see ThinPenWalk), else by the engine.
void PlotPolyline(QPainter* painter, const QPoint* points, int count) {
  DirectTarget target;
  if (count < 2 || !DirectPlotTarget(painter, &target)) {
    FlushDirectPlots(painter);
    painter->drawPolyline(points, count);
    return;
  }
  PlotBatch* batch = BatchFor(painter, target.image);
  if (batch == nullptr) FlushDirectPlots(painter);
  ThinPenWalk walk(target);
  // (A polyline that closes on itself is walked as a closed outline by
  // ThinPenWalk::Polyline.)
  if (target.ySign > 0 && points[0] != points[count - 1]) {
    // Mostly the stitch painter's case: whole pixels, all inside.
    const int width = target.image->width(), height = target.image->height();
    int64_t minX = points[0].x(), maxX = minX, minY = points[0].y(), maxY = minY;
    for (int i = 1; i < count; ++i) {
      minX = std::min<int64_t>(minX, points[i].x());
      maxX = std::max<int64_t>(maxX, points[i].x());
      minY = std::min<int64_t>(minY, points[i].y());
      maxY = std::max<int64_t>(maxY, points[i].y());
    }
    if (minX + target.dx >= 0 && maxX + target.dx < width && minY + target.dy >= 0 &&
        maxY + target.dy < height) {
      static thread_local std::vector<QPoint> shifted;
      std::vector<QPoint>& out = batch != nullptr ? batch->points : shifted;
      const size_t first = batch != nullptr ? out.size() : 0;
      out.resize(first + size_t(count));
      for (int i = 0; i < count; ++i)
        out[first + i] = QPoint(points[i].x() + target.dx, points[i].y() + target.dy);
      if (batch == nullptr) {
        walk.PolylineInside(out.data(), count);
        return;
      }
      batch->ops.push_back({target, PlotKind::kInside, uint32_t(first), uint32_t(count),
                            int(minY + target.dy) - 2, int(maxY + target.dy) + 2});
      batch->work += count;
      return;
    }
  }
  static thread_local std::vector<QPointF> device;
  std::vector<QPointF>& out = batch != nullptr ? batch->devicePoints : device;
  const size_t first = batch != nullptr ? out.size() : 0;
  out.resize(first + size_t(count));
  for (int i = 0; i < count; ++i) out[first + i] = walk.Device(points[i]);
  if (batch == nullptr) {
    walk.Polyline(out.data(), count);
    return;
  }
  PlotOp op{target, PlotKind::kPolyline, uint32_t(first), uint32_t(count), 0, 0};
  RowRange(out.data() + first, count, &op.rowMin, &op.rowMax);
  batch->ops.push_back(op);
  batch->work += count;
}

}  // namespace

DirectPlotBatch::DirectPlotBatch(QPainter* painter) : open_(t_batch.painter == nullptr) {
  if (open_) t_batch.painter = painter;
}

DirectPlotBatch::~DirectPlotBatch() {
  if (!open_) return;
  DrawBatch(t_batch);
  t_batch.painter = nullptr;
}

void FlushDirectPlots(QPainter* painter) {
  if (t_batch.painter == painter) DrawBatch(t_batch);
}

namespace {

// Band i of the launched batch, drawn by the thread that takes it first.
void RunLaunchedBand(DrawingAhead& drawing, size_t i) {
  uint8_t free = kBandFree;
  if (!drawing.bandStates[i].compare_exchange_strong(free, kBandTaken)) return;
  RunBand(drawing.launched, drawing.lists, drawing.bands[i], i);
  drawing.bandStates[i].store(kBandDone, std::memory_order_release);
}

// Hands the open batch's bands to the pool's threads (see
// LaunchDirectPlots); false, with nothing done, when the batch is to be
// drawn at once instead (one band, or a number of bands set for tests).
bool LaunchBands(QPainter* painter) {
  const Surface whole = Surface::Of(t_batch.ops.front().target.image);
  const int bands = BatchBands(t_batch, whole);
  if (bands == 1 || g_PlotBands > 0) return false;
  FinishDrawingAhead();
  PrepareRunsLeft(t_batch);
  // The collection goes on into the room of the batch launched last time.
  std::swap(t_batch, t_drawing.launched);
  t_batch.painter = painter;
  t_drawing.launched.painter = nullptr;
  CutBands(whole, bands, &t_drawing.bands);
  SortIntoBands(t_drawing.launched, t_drawing.bands, &t_drawing.lists);
  if (t_drawing.bandStateCount < size_t(bands)) {
    t_drawing.bandStates = std::make_unique<std::atomic<uint8_t>[]>(size_t(bands));
    t_drawing.bandStateCount = size_t(bands);
  }
  for (int i = 0; i < bands; ++i) t_drawing.bandStates[i].store(kBandFree, std::memory_order_relaxed);
  // The thread-local state is this (the painting) thread's: the tasks get
  // it by address.
  DrawingAhead* drawing = &t_drawing;
  t_drawing.inFlight = true;
  t_drawing.tasks.Run(size_t(bands), [drawing](size_t i) { RunLaunchedBand(*drawing, i); });
  return true;
}

}  // namespace

void LaunchDirectPlots(QPainter* painter) {
  if (t_batch.painter != painter) return;
  if (t_batch.ops.empty()) return;
  if (LaunchBands(painter)) return;
  // Too few for bands: while a launched batch is drawn, these are kept to
  // be drawn after it with what is collected next.
  if (t_drawing.inFlight && g_PlotBands == 0) return;
  DrawBatch(t_batch);
}

void FlushDirectPlotRows(QPainter* painter, int top, int bottom) {
  if (t_batch.painter != painter) return;
  if (t_batch.ops.empty() || !LaunchBands(painter)) {
    DrawBatch(t_batch);
    return;
  }
  // The bands that hold the rows: drawn here when no thread took them yet,
  // else waited for; the others go on on the pool's threads.
  for (size_t i = 0; i < t_drawing.bands.size(); ++i) {
    const Surface& band = t_drawing.bands[i];
    if (band.bottom <= top || band.top > bottom) continue;
    RunLaunchedBand(t_drawing, i);
    while (t_drawing.bandStates[i].load(std::memory_order_acquire) != kBandDone)
      std::this_thread::yield();
  }
}

void FillImage(QImage* image, QRgb colour) {
  const int height = image->height();
  const int threads = TaskThreads();
  if (image->format() != QImage::Format_RGB32 || qAlpha(colour) != 255 || threads < 2 ||
      int64_t(image->width()) * height < kBandedFill) {
    image->fill(QColor::fromRgba(colour));
    return;
  }
  const Surface whole = Surface::Of(image);
  const int bands = threads * kBandsPerThread;
  const auto fillRows = [&whole, colour, height, bands](int band) {
    const int top = int(int64_t(height) * band / bands);
    const int bottom = int(int64_t(height) * (band + 1) / bands);
    for (int y = top; y < bottom; ++y)
      std::fill_n(whole.pixels + y * whole.ppl, whole.width, colour);
  };
  RunTasks(size_t(bands), [&fillRows](size_t band) { fillRows(int(band)); });
}

bool DrawOpaqueImage(QPainter* painter, const QImage& image) {
  const auto draw = [painter, &image] {
    painter->drawImage(0, 0, image);
    return false;
  };
  const int width = image.width(), height = image.height();
  if (image.format() != QImage::Format_RGB32 || image.devicePixelRatio() != 1.0 ||
      TaskThreads() < 2 || int64_t(width) * height < kBandedFill)
    return draw();
  // The engine's own device: the widget's surface when a widget is painted.
  QPaintEngine* engine = painter->paintEngine();
  QPaintDevice* device = engine != nullptr ? engine->paintDevice() : nullptr;
  if (device == nullptr || device->devType() != QInternal::Image ||
      engine->type() != QPaintEngine::Raster)
    return draw();
  auto* target = static_cast<QImage*>(device);
  const QImage::Format format = target->format();
  // An RGB32 pixel is its opaque ARGB32 value: the same bytes in any of them.
  if ((format != QImage::Format_RGB32 && format != QImage::Format_ARGB32 &&
       format != QImage::Format_ARGB32_Premultiplied) ||
      !target->isDetached() || target->devicePixelRatio() != 1.0)
    return draw();
  if (painter->hasClipping() || painter->opacity() != 1.0 ||
      (painter->compositionMode() != QPainter::CompositionMode_SourceOver &&
       painter->compositionMode() != QPainter::CompositionMode_Source))
    return draw();
  const QTransform t = painter->deviceTransform();
  if (t.type() > QTransform::TxTranslate || t.dx() != std::trunc(t.dx()) ||
      t.dy() != std::trunc(t.dy()) || std::fabs(t.dx()) > 16384 || std::fabs(t.dy()) > 16384)
    return draw();
  const QRect area(int(t.dx()), int(t.dy()), width, height);
  if (!target->rect().contains(area)) return draw();
  // The system clip (the region a widget's paint may write) must take in
  // every pixel of the image.
  const QRegion clip = engine->systemClip();
  if (!clip.isEmpty() && !(QRegion(area) - clip).isEmpty()) return draw();
  uint8_t* bits = target->bits();
  const qsizetype to = target->bytesPerLine();
  const uint8_t* from = image.constBits();
  const qsizetype stride = image.bytesPerLine();
  const size_t rowBytes = size_t(width) * 4;
  const int bands = TaskThreads() * kBandsPerThread;
  RunTasks(size_t(bands), [&](size_t band) {
    const int top = int(int64_t(height) * int64_t(band) / bands);
    const int bottom = int(int64_t(height) * int64_t(band + 1) / bands);
    for (int y = top; y < bottom; ++y)
      std::memcpy(bits + (area.top() + y) * to + qsizetype(area.left()) * 4, from + y * stride,
                  rowBytes);
  });
  return true;
}

bool DeferStitchLines(QPainter* painter, const IntPoint* points, int count, const QRect& visible,
                      int chunk) {
  if (count < 2 || chunk < 1 || !g_MergeDropsOnOnePixel || !g_PlotStitchesDirectly ||
      t_batch.painter != painter)
    return false;
  const QTransform t = painter->transform();
  const bool viewMapping = t.type() == QTransform::TxScale && t.m11() == 1.0 &&
                           t.m22() == -1.0 && t.dx() == std::trunc(t.dx()) &&
                           t.dy() == std::trunc(t.dy());
  if (!viewMapping || painter->deviceTransform() != t) return false;
  DirectTarget line;
  if (!DirectPlotTarget(painter, &line) || line.dashes != 0) return false;
  PlotBatch* batch = BatchFor(painter, line.image);
  if (batch == nullptr) return false;
  // The dots' pen (MakePen white, 1) is one the walk takes wherever it
  // takes the line's solid thin pen: the same target in white.
  DirectTarget dots = line;
  dots.pixel = ToQColor(RGB(255, 255, 255)).rgba();
  // Polyline draws the flipped points under the translation alone.
  line.ySign = 1;
  if (batch->runs.size() <= batch->runCount) batch->runs.resize(batch->runCount + 1);
  StitchRun& run = batch->runs[batch->runCount];
  run.prepared = false;
  run.points = points;
  run.count = count;
  run.chunk = chunk;
  run.visible = visible;
  run.line = line;
  run.dots = dots;
  batch->ops.push_back({line, PlotKind::kStitchRun, uint32_t(batch->runCount), 0, 0, 0});
  ++batch->runCount;
  batch->work += count;
  PrepareRunsAhead(*batch);
  return true;
}

void PlotLines(QPainter* painter, const QPoint* ends, int lines) {
  DirectTarget target;
  const bool direct = g_PlotStitchesDirectly && DirectPlotTarget(painter, &target);
  PlotBatch* batch = direct ? BatchFor(painter, target.image) : nullptr;
  for (int i = 0; i < lines; ++i) {
    const QPoint from = ends[2 * i], to = ends[2 * i + 1];
    if (!direct) {
      FlushDirectPlots(painter);
      painter->drawLine(from, to);
      continue;
    }
    if (from == to) {
      // A line of no length: the engine draws its point's pixel, whatever
      // the cap and the dash pattern.
      PlotPoints(painter, &from, 1);
      continue;
    }
    ThinPenWalk walk(target);
    if (batch == nullptr) {
      FlushDirectPlots(painter);
      walk.Single(walk.Device(from), walk.Device(to));
      continue;
    }
    const uint32_t first = uint32_t(batch->devicePoints.size());
    batch->devicePoints.push_back(walk.Device(from));
    batch->devicePoints.push_back(walk.Device(to));
    PlotOp op{target, PlotKind::kSingle, first, 2, 0, 0};
    RowRange(batch->devicePoints.data() + first, 2, &op.rowMin, &op.rowMax);
    batch->ops.push_back(op);
    batch->work += 2;
  }
}

void PlotLine(QPainter* painter, QPoint from, QPoint to) {
  const QPoint ends[2] = {from, to};
  PlotLines(painter, ends, 1);
}

void PlotStamp(QPainter* painter, QImage* image, int64_t left, int64_t top,
               const uint32_t* pixels, const uint8_t* mask, int width, int height) {
  if (width < 1 || height < 1 || left >= image->width() || left + width <= 0 ||
      top >= image->height() || top + height <= 0)
    return;
  PlotBatch* batch = BatchFor(painter, image);
  if (batch == nullptr) FlushDirectPlots(painter);
  static thread_local PlotBatch alone;
  PlotBatch& into = batch != nullptr ? *batch : alone;
  DirectTarget target;
  target.image = image;
  into.ops.push_back({target, PlotKind::kStamp, uint32_t(into.stamps.size()), 1,
                      int(std::max<int64_t>(top, 0)),
                      int(std::min<int64_t>(top + height, image->height()) - 1)});
  into.stamps.push_back({pixels, mask, width, height, left, top});
  into.work += int64_t(width) * height;
  if (batch == nullptr) {
    RunPlot(into.ops.back(), into, Surface::Of(image));
    into.ops.clear();
    into.stamps.clear();
    into.work = 0;
  }
}

void PlotPoints(QPainter* painter, const QPoint* points, int count) {
  if (count < 1) return;
  DirectTarget target;
  if (!g_PlotStitchesDirectly || !DirectPlotTarget(painter, &target)) {
    FlushDirectPlots(painter);
    painter->drawPoints(points, count);
    return;
  }
  PlotBatch* batch = BatchFor(painter, target.image);
  if (batch == nullptr) FlushDirectPlots(painter);
  static thread_local PlotBatch alone;
  PlotBatch& into = batch != nullptr ? *batch : alone;
  const size_t first = into.points.size();
  into.points.resize(first + size_t(count));
  int rowMin = INT_MAX, rowMax = INT_MIN;
  for (int i = 0; i < count; ++i) {
    // Out of the image (or of int) stays out of it.
    const int64_t x = int64_t(points[i].x()) + target.dx;
    const int64_t y = int64_t(target.ySign) * points[i].y() + target.dy;
    const bool inside = x >= 0 && x < 16384 && y >= 0 && y < 16384;
    into.points[first + i] = inside ? QPoint(int(x), int(y)) : QPoint(-1, -1);
    if (inside) {
      rowMin = std::min(rowMin, int(y));
      rowMax = std::max(rowMax, int(y));
    }
  }
  into.ops.push_back({target, PlotKind::kPixels, uint32_t(first), uint32_t(count), rowMin, rowMax});
  into.work += count;
  if (batch == nullptr) {
    RunPlot(into.ops.back(), into, Surface::Of(target.image));
    into.ops.clear();
    into.points.clear();
    into.work = 0;
  }
}

namespace {

// The target of a thin solid pen under the view mapping, as PlotsDirectly
// describes it.
bool ViewPenTarget(QPainter* painter, DirectTarget* target) {
  if (!g_MergeDropsOnOnePixel || !g_PlotStitchesDirectly) return false;
  const QTransform t = painter->transform();
  const bool viewMapping = t.type() == QTransform::TxScale && t.m11() == 1.0 &&
                           t.m22() == -1.0 && t.dx() == std::trunc(t.dx()) &&
                           t.dy() == std::trunc(t.dy());
  return viewMapping && painter->deviceTransform() == t && DirectPlotTarget(painter, target) &&
         target->dashes == 0 && target->ySign < 0;
}

}  // namespace

bool PlotsDirectly(QPainter* painter) {
  DirectTarget target;
  return ViewPenTarget(painter, &target);
}

bool PlotsDirectlyInside(QPainter* painter, const IntPoint* points, int count) {
  DirectTarget target;
  if (count < 1 || !ViewPenTarget(painter, &target)) return false;
  const int64_t width = target.image->width(), height = target.image->height();
  for (int i = 0; i < count; ++i) {
    const int64_t x = int64_t(points[i].x) + target.dx;
    const int64_t y = int64_t(target.ySign) * points[i].y + target.dy;
    if (x < 1 || x >= width - 1 || y < 1 || y >= height - 1) return false;
  }
  return true;
}

bool PlotFigures(QPainter* painter, const std::vector<QPoint>& offsets, const IntPoint* centres,
                 int count, const QRect& visible, std::vector<int>* atEdge) {
  atEdge->clear();
  DirectTarget target;
  if (!ViewPenTarget(painter, &target)) return false;
  if (count < 1 || offsets.empty()) return true;
  // The figure's reach in device pixels.
  int left = 0, right = 0, up = 0, down = 0;
  for (const QPoint& o : offsets) {
    if (std::abs(o.x()) > kFigureReach || std::abs(o.y()) > kFigureReach) return false;
    left = std::min(left, o.x());
    right = std::max(right, o.x());
    up = std::min(up, target.ySign * o.y());
    down = std::max(down, target.ySign * o.y());
  }
  PlotBatch* batch = BatchFor(painter, target.image);
  if (batch == nullptr) FlushDirectPlots(painter);
  static thread_local PlotBatch alone;
  PlotBatch& into = batch != nullptr ? *batch : alone;
  const size_t first = into.points.size();
  const int width = target.image->width(), height = target.image->height();
  int rowMin = INT_MAX, rowMax = INT_MIN;
  for (int i = 0; i < count; ++i) {
    const IntPoint& p = centres[i];
    if (!visible.contains(p.x, p.y)) continue;
    // A centre farther out than the figure reaches draws nothing.
    const int64_t x = int64_t(p.x) + target.dx;
    const int64_t y = int64_t(target.ySign) * p.y + target.dy;
    if (x < -kFigureReach || x >= width + kFigureReach || y < -kFigureReach ||
        y >= height + kFigureReach)
      continue;
    // The engine cuts a figure's lines at the image's edge, which moves
    // their pixels: one that reaches over the edge is left to it.
    if (x + left < 0 || x + right >= width || y + up < 0 || y + down >= height) {
      atEdge->push_back(i);
      continue;
    }
    into.points.emplace_back(int(x), int(y));
    rowMin = std::min(rowMin, int(y) - kFigureReach);
    rowMax = std::max(rowMax, int(y) + kFigureReach);
  }
  const size_t placed = into.points.size() - first;
  if (placed == 0) return true;
  const size_t figureFirst = into.figureOffsets.size();
  for (const QPoint& o : offsets) into.figureOffsets.emplace_back(o.x(), target.ySign * o.y());
  PlotOp op{target, PlotKind::kFigures, uint32_t(first), uint32_t(placed), rowMin, rowMax};
  op.figureFirst = uint32_t(figureFirst);
  op.figureCount = uint32_t(offsets.size());
  into.ops.push_back(op);
  into.work += int64_t(placed * offsets.size());
  if (batch == nullptr) {
    RunPlot(into.ops.back(), into, Surface::Of(target.image));
    into.ops.clear();
    into.points.clear();
    into.figureOffsets.clear();
    into.work = 0;
  }
  return true;
}

namespace {

// Polyline and PlotPolylineAsGiven: the points merged or not, stepped
// straight into the image (where the pen allows) or drawn by the engine.
void DrawPolyline(QPainter* painter, const IntPoint* points, int count, bool mergeRepeats,
                  bool direct);

}  // namespace

void Polyline(QPainter* painter, const IntPoint* points, int count, bool mergeRepeats) {
  DrawPolyline(painter, points, count, mergeRepeats, mergeRepeats && g_PlotStitchesDirectly);
}

void PlotPolylineAsGiven(QPainter* painter, const IntPoint* points, int count) {
  DrawPolyline(painter, points, count, false, g_PlotStitchesDirectly);
}

namespace {

void DrawPolyline(QPainter* painter, const IntPoint* points, int count, bool mergeRepeats,
                  bool direct) {
  if (count < 2) return;
  const QTransform t = painter->transform();
  const bool viewMapping = t.type() == QTransform::TxScale && t.m11() == 1.0 &&
                           t.m22() == -1.0 && t.dx() == std::trunc(t.dx()) &&
                           t.dy() == std::trunc(t.dy());
  if (!viewMapping && !direct) {
    FlushDirectPlots(painter);
    painter->drawPolyline(reinterpret_cast<const QPoint*>(points), count);
    return;
  }
  // The view mapping is a flip and a whole-pixel shift: flipping here lets
  // the raster engine take its integer path for thin lines. The buffer is
  // reused from call to call.
  static thread_local std::vector<QPoint> buffer;
  buffer.resize(static_cast<size_t>(count) + 1);
  int out = 0;
  if (mergeRepeats) {
    out = MergeRepeats(points, count, viewMapping, buffer.data());
  } else {
    const int sign = viewMapping ? -1 : 1;
    for (; out < count; ++out) buffer[out] = ConvertPoint(points[out], viewMapping, sign);
  }
  if (!viewMapping) {
    if (direct) {
      PlotPolyline(painter, buffer.data(), out);
    } else {
      FlushDirectPlots(painter);
      painter->drawPolyline(buffer.data(), out);
    }
    return;
  }
  painter->setTransform(QTransform::fromTranslate(t.dx(), t.dy()));
  if (direct) {
    PlotPolyline(painter, buffer.data(), out);
  } else {
    FlushDirectPlots(painter);
    painter->drawPolyline(buffer.data(), out);
  }
  painter->setTransform(t);
}

}  // namespace

}  // namespace sq5
