// Direct plots: the polylines, lines, pixels and figures the painters
// step straight into the view's image with the engine's pixels
// (ThinPenWalk), kept in a batch while one is open and drawn in layers or
// bands as tasks of the task pool; the canvas fill in bands; the
// view-mapped polyline with drops on one pixel merged.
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
  int64_t work = 0;  // its share of PlotBatch::work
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
  // Points and pixels in all: a polyline counts the pixels its segments
  // step, so that a few long lines (a plot's outlines) are shared out.
  int64_t work = 0;
  int64_t runWork = 0;  // the stitch runs' share of it
  // A plot writes the pixel value 0, which a layer takes for "not
  // written" (never, as pens and pictures are opaque: the batch then goes
  // to bands).
  bool writesZero = false;
};
thread_local PlotBatch t_batch;

// Below this much work (points, and the pixels polylines step) a batch is
// drawn on the calling thread: the threads would cost more than they save
// (see SharedOut). From a quarter of it, the stitch runs collected are made
// ready on the pool's threads while more are collected.
constexpr int64_t kSharedWork = 131072;
constexpr int64_t kAheadWork = kSharedWork / 4;
// Bands for each thread drawing a batch in bands (the task pool's threads,
// the calling one among them): one. Every band walks the whole of each
// line part that reaches it, so each band more walks again the parts over
// its edges (with four a thread a plot-made pattern's bands did 1.7x the
// work of one band).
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

// Layers: a large batch drawn by several threads is cut, in the order of
// its plots, into parts of about equal work, one a thread. The first part
// is drawn into the image, each other one into a layer of the image's
// size whose pixels are 0 (not written) until a plot writes them; then
// the layers are copied over the image in their order, pixel by pixel
// where written, and left at 0 again. Every plot writes opaque pixels
// (never 0) without reading any, so each pixel ends as the last plot that
// wrote it leaves it: the image of one walk. Unlike bands, no plot is
// walked by more than one thread, however far its lines reach: a stitch
// run whose work lies across a cut is cut into its chunks, its dots drawn
// after the last one.
//
// One piece of a batch cut into layers: a plot whole, a chunk of a stitch
// run's plot, or the dots of a stitch run cut into its chunks (the parts
// `from` on before its own hold the chunks).
struct PlotPiece {
  uint32_t op;
  int32_t chunk;  // kWholePlot, kRunDots or the chunk's index
  int from = 0;
};
constexpr int32_t kWholePlot = -1, kRunDots = -2;
// Part i of the batch: pieces[starts[i]] .. pieces[starts[i + 1] - 1],
// which may write the rows rows[i].first .. rows[i].second; the dots its
// walks of a stitch run's chunks found (a part holds the chunks of one run
// at most), and whether it is drawn. The parts are handed out in their
// order, so a part of dots, which waits for the parts of its run's chunks,
// only waits for parts already taken.
struct LayerCut {
  std::vector<PlotPiece> pieces;
  std::vector<uint32_t> starts;
  std::vector<std::pair<int, int>> rows;
  std::vector<std::vector<QPoint>> dots;
  std::unique_ptr<std::atomic<bool>[]> done;
  size_t doneCount = 0;
};
// The layers' pixels (width x height each, all 0 between uses).
struct Layers {
  int width = 0, height = 0;
  std::vector<std::vector<uint32_t>> pixels;
};

// What the task pool's threads do while the painting thread goes on
// collecting: the layers of a launched batch (LaunchDirectPlots), and the
// stitch runs of the open batch made ready. Every draw of the batch waits
// for them first.
struct DrawingAhead {
  sq5::TaskGroup tasks;
  PlotBatch launched;
  bool inFlight = false;  // launched layers or bands not yet waited for
  // The launched batch cut into layers (see CutIntoLayers), and the
  // layers' pixels, kept from paint to paint; or its bands.
  bool layered = false;
  LayerCut cut;
  Layers layers;
  std::vector<Surface> bands;
  BandLists lists;
};
thread_local DrawingAhead t_drawing;

// Empties a batch, keeping its room.
void ClearBatch(PlotBatch& batch) {
  batch.writesZero = false;
  batch.runWork = 0;
  batch.ops.clear();
  batch.points.clear();
  batch.devicePoints.clear();
  batch.figureOffsets.clear();
  batch.stamps.clear();
  batch.runCount = 0;
  batch.runsHandedOut = 0;
  batch.work = 0;
}

// Counts the work of the plot just added to the batch.
void AddWork(PlotBatch& batch, int64_t work) {
  PlotOp& op = batch.ops.back();
  op.work = work;
  batch.work += work;
  if (op.kind == PlotKind::kStitchRun) batch.runWork += work;
  if (op.kind == PlotKind::kStamp) {
    const StampPlot& stamp = batch.stamps[op.first];
    const size_t n = size_t(stamp.width) * size_t(stamp.height);
    for (size_t i = 0; i < n && !batch.writesZero; ++i)
      if (stamp.mask[i] != 0 && stamp.pixels[i] == 0) batch.writesZero = true;
  } else if (op.target.pixel == 0 ||
             (op.kind == PlotKind::kStitchRun && batch.runs[op.first].dots.pixel == 0)) {
    batch.writesZero = true;
  }
}

void MergeLayers();

// Waits for what the pool's threads draw or make ready for this thread.
void FinishDrawingAhead() {
  t_drawing.tasks.Wait();
  if (t_drawing.layered) MergeLayers();
  t_drawing.layered = false;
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

// The points of a polyline and the pixels a walk steps along it in a
// width x height image: each segment's part inside the image (one that
// misses it steps none).
template <class P>
int64_t StepWork(const P* points, int count, int width, int height) {
  int64_t work = count;
  for (int i = 1; i < count; ++i) {
    double x1 = points[i - 1].x(), y1 = points[i - 1].y(), x2 = points[i].x(), y2 = points[i].y();
    // Cut to the image (Liang-Barsky): t0..t1 of the segment lie inside.
    const double dx = x2 - x1, dy = y2 - y1;
    double t0 = 0, t1 = 1;
    const double p[4] = {-dx, dx, -dy, dy};
    const double q[4] = {x1, width - x1, y1, height - y1};
    bool inside = true;
    for (int k = 0; k < 4 && inside; ++k) {
      if (p[k] == 0) {
        inside = q[k] >= 0;
      } else if (p[k] < 0) {
        t0 = std::max(t0, q[k] / p[k]);
      } else {
        t1 = std::min(t1, q[k] / p[k]);
      }
    }
    if (!inside || t0 > t1) continue;
    work += int64_t(std::max(std::fabs(dx), std::fabs(dy)) * (t1 - t0));
  }
  return work;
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

// Whether the batch's work is large enough to share out among the task
// pool's threads, in layers or bands: not below kSharedWork, nor below an
// eighth of the image's pixels (copying the layers over the image costs
// about that). A few outlines flushed before the engine draws, over and
// over in a zoomed view, stay on the painting thread: each hand-out costs
// the threads more than they save there.
bool SharedOut(const PlotBatch& batch) {
  if (batch.ops.empty() || TaskThreads() < 2 || batch.work < kSharedWork) return false;
  const QImage* image = batch.ops.front().target.image;
  return batch.work >= int64_t(image->width()) * image->height() / 8;
}

int BatchBands(const PlotBatch& batch, const Surface& whole) {
  if (g_PlotBands == 0 && !SharedOut(batch)) return 1;
  return BandsFor(whole.height, TaskThreads());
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

// The threads a batch is cut into layers for (see PlotPiece); below 2 it
// is not: drawn in one band (SharedOut), or in bands where asked for or
// where a plot writes 0.
// At most kMostLayers parts, and layers of kLayerBytes in all: the layers
// are kept from paint to paint, and each one more costs another pass of
// the copy over the image.
constexpr int kMostLayers = 4;
constexpr int64_t kLayerBytes = int64_t(64) << 20;
int BatchLayers(const PlotBatch& batch) {
  if (g_PlotBands > 0 || batch.writesZero || batch.ops.empty()) return 0;
  if (g_PlotLayers > 0) return g_PlotLayers;
  if (!SharedOut(batch)) return 0;
  const QImage* image = batch.ops.front().target.image;
  const int64_t bytes = std::max<int64_t>(1, int64_t(image->width()) * image->height() * 4);
  return std::min<int64_t>({TaskThreads(), kMostLayers, std::max<int64_t>(2, 1 + kLayerBytes / bytes)});
}

// Cuts the batch (its stitch runs made ready) into parts of about equal
// work for `threads` threads, and returns their number: each piece goes to
// the thread its work's middle falls to, and the pieces of one thread in a
// row are a part. A stitch run of more work than half a thread's share
// whose work falls to more than one thread is cut into its chunks, its dots
// a part of their own after them (drawn once the parts of its chunks, whose
// walks find them, are done); a smaller one goes whole.
int CutIntoLayers(const PlotBatch& batch, int threads, LayerCut* cut) {
  cut->pieces.clear();
  cut->starts.clear();
  cut->rows.clear();
  int64_t total = 0;
  for (const PlotOp& op : batch.ops) total += std::max<int64_t>(op.work, 1);
  const auto threadAt = [total, threads](int64_t at) {
    return int(std::min<int64_t>(threads - 1, at * threads / std::max<int64_t>(total, 1)));
  };
  int thread = 0;
  bool closed = true;  // the next piece starts a part
  const auto add = [cut, &thread, &closed](PlotPiece piece, int at, int rowMin, int rowMax,
                                           bool alone = false) {
    if (closed || at > thread || alone) {
      cut->starts.push_back(uint32_t(cut->pieces.size()));
      cut->rows.push_back({INT_MAX, INT_MIN});
    }
    thread = std::max(thread, at);
    closed = alone;
    cut->pieces.push_back(piece);
    auto& rows = cut->rows.back();
    rows.first = std::min(rows.first, rowMin);
    rows.second = std::max(rows.second, rowMax);
  };
  int64_t done = 0;
  for (uint32_t i = 0; i < batch.ops.size(); ++i) {
    const PlotOp& op = batch.ops[i];
    const int64_t work = std::max<int64_t>(op.work, 1);
    if (op.kind != PlotKind::kStitchRun) {
      add({i, kWholePlot}, threadAt(done + work / 2), op.rowMin, op.rowMax);
      done += work;
      continue;
    }
    const StitchRun& run = batch.runs[op.first];
    if (threadAt(done) == threadAt(done + work - 1) || run.chunks.size() < 2 ||
        work * threads * 2 < total) {
      add({i, kWholePlot}, threadAt(done + work / 2), run.rowMin, run.rowMax);
      done += work;
      continue;
    }
    // The run's work shared out among its chunks by their points.
    int64_t points = 0;
    for (const ChunkPlot& chunk : run.chunks) points += chunk.count;
    int64_t at = 0;
    int first = 0;  // the part of its first chunk
    for (size_t c = 0; c < run.chunks.size(); ++c) {
      const ChunkPlot& chunk = run.chunks[c];
      const int64_t middle = done + (at + chunk.count / 2) * work / std::max<int64_t>(points, 1);
      add({i, int32_t(c)}, threadAt(middle), chunk.rowMin, chunk.rowMax);
      if (c == 0) first = int(cut->rows.size()) - 1;
      at += chunk.count;
    }
    add({i, kRunDots, first}, thread, run.rowMin, run.rowMax, true);
    done += work;
  }
  cut->starts.push_back(uint32_t(cut->pieces.size()));
  const size_t parts = cut->rows.size();
  if (cut->dots.size() < parts) cut->dots.resize(parts);
  if (cut->doneCount < parts) {
    cut->done = std::make_unique<std::atomic<bool>[]>(parts);
    cut->doneCount = parts;
  }
  for (size_t k = 0; k < parts; ++k) cut->done[k].store(false, std::memory_order_relaxed);
  return int(parts);
}

// The layers' pixels for `count` layers over `image` (all 0).
void KeepLayers(Layers& layers, const QImage* image, int count) {
  if (layers.width != image->width() || layers.height != image->height()) {
    layers.width = image->width();
    layers.height = image->height();
    layers.pixels.clear();
  }
  const size_t size = size_t(layers.width) * size_t(layers.height);
  while (int(layers.pixels.size()) < count) layers.pixels.emplace_back(size, 0u);
}

// Part i of a batch cut into layers, into the image (part 0) or its layer.
void DrawLayerPart(const PlotBatch& batch, LayerCut& cut, Layers& layers, size_t i) {
  Surface surface = Surface::Of(batch.ops.front().target.image);
  if (i > 0) {
    surface.pixels = layers.pixels[i - 1].data();
    surface.ppl = layers.width;
  }
  std::vector<QPoint>& dots = cut.dots[i];
  dots.clear();
  for (uint32_t k = cut.starts[i]; k < cut.starts[i + 1]; ++k) {
    const PlotPiece& piece = cut.pieces[k];
    const PlotOp& op = batch.ops[piece.op];
    const StitchRun* run = op.kind == PlotKind::kStitchRun ? &batch.runs[op.first] : nullptr;
    if (piece.chunk == kWholePlot) {
      RunPlot(op, batch, surface);
    } else if (piece.chunk != kRunDots) {
      RunStitchChunk(*run, size_t(piece.chunk), surface, &dots);
    } else {
      RunStitchDots(*run, run->dotPixels, surface);
      for (size_t p = size_t(piece.from); p < i; ++p) {
        while (!cut.done[p].load(std::memory_order_acquire)) std::this_thread::yield();
        RunStitchDots(*run, cut.dots[p], surface);
      }
    }
  }
  cut.done[i].store(true, std::memory_order_release);
}

// Copies the written pixels of the layers over the image in their order,
// leaving the layers at 0, in bands of rows on the task pool's threads.
void MergeLayersOf(const PlotBatch& batch, const LayerCut& cut, Layers& layers) {
  const Surface whole = Surface::Of(batch.ops.front().target.image);
  const int parts = int(cut.rows.size());
  int top = INT_MAX, bottom = INT_MIN;
  for (int p = 1; p < parts; ++p) {
    top = std::min(top, std::max(cut.rows[size_t(p)].first, 0));
    bottom = std::max(bottom, std::min(cut.rows[size_t(p)].second, whole.height - 1));
  }
  if (top > bottom) return;
  const int width = whole.width;
  const int threads = std::max(1, TaskThreads());
  RunTasks(size_t(threads), [&](size_t band) {
    const int from = top + int(int64_t(bottom - top + 1) * int64_t(band) / threads);
    const int to = top + int(int64_t(bottom - top + 1) * int64_t(band + 1) / threads);
    for (int p = 1; p < parts; ++p) {
      const int r0 = std::max(from, cut.rows[size_t(p)].first);
      const int r1 = std::min(to, cut.rows[size_t(p)].second + 1);
      uint32_t* const layer = layers.pixels[size_t(p) - 1].data();
      for (int y = r0; y < r1; ++y) {
        uint32_t* const out = whole.pixels + y * whole.ppl;
        uint32_t* const in = layer + size_t(y) * size_t(width);
        int x = 0;
        // Eight pixels at a time: passed over where none was written, else
        // each written one taken without a branch (a dense layer's pixels
        // would mislead one), and the eight left at 0.
        for (; x + 8 <= width; x += 8) {
          uint64_t w[4];
          std::memcpy(w, in + x, sizeof w);
          if ((w[0] | w[1] | w[2] | w[3]) == 0) continue;
          for (int k = x; k < x + 8; ++k) {
            const uint32_t v = in[k];
            out[k] = v != 0 ? v : out[k];
          }
          std::memset(in + x, 0, 8 * sizeof(uint32_t));
        }
        for (; x < width; ++x) {
          const uint32_t v = in[x];
          out[x] = v != 0 ? v : out[x];
          in[x] = 0;
        }
      }
    }
  });
}

void MergeLayers() { MergeLayersOf(t_drawing.launched, t_drawing.cut, t_drawing.layers); }

// Makes ready the stitch runs not yet handed out, a few a task.
void PrepareRunsLeft(PlotBatch& batch) {
  const size_t from = batch.runsHandedOut;
  RunTasks((batch.runCount - from + kRunsPerTask - 1) / kRunsPerTask, [&batch, from](size_t task) {
    const size_t end = std::min(batch.runCount, from + (task + 1) * kRunsPerTask);
    for (size_t i = from + task * kRunsPerTask; i < end; ++i) PrepareRun(batch.runs[i]);
  });
  batch.runsHandedOut = batch.runCount;
}

// The batch's plots (its stitch runs made ready) in `bands` bands, each a
// task of the task pool.
void DrawInBands(const PlotBatch& batch, const Surface& whole, int bands) {
  std::vector<Surface> rows;
  CutBands(whole, bands, &rows);
  BandLists lists;
  SortIntoBands(batch, rows, &lists);
  RunTasks(rows.size(), [&batch, &lists, &rows](size_t i) { RunBand(batch, lists, rows[i], i); });
}

// Whether the stitch runs' chunks of a batch made ready reach over the
// edges of `bands` bands of an image `height` rows high for more than an
// eighth of their drops (every band they reach walks them whole).
bool LinesCrossBands(const PlotBatch& batch, int height, int bands) {
  const int rows = std::max(1, height / std::max(1, bands));
  int64_t across = 0, all = 0;
  for (size_t r = 0; r < batch.runCount; ++r) {
    for (const ChunkPlot& chunk : batch.runs[r].chunks) {
      all += chunk.count;
      const int lo = std::clamp(chunk.rowMin, 0, height - 1), hi = std::clamp(chunk.rowMax, 0, height - 1);
      across += int64_t(chunk.count) * (hi / rows - lo / rows);
    }
  }
  return across * 8 > all;
}

// Whether a batch shared out among `threads` threads (its stitch runs made
// ready) is drawn in layers rather than in bands: where stitch runs make
// most of its work and their chunks reach over the bands' edges (a
// plot's strokes across the view). Bands cost no copy of the image: a
// batch of outlines (a band passes over the steps of a segment outside
// its rows at once; a flush before the engine draws, over and over in a
// zoomed view, holds a few) or of stitch runs whose chunks stay within
// bands (an element seen whole, its chunks a few rows high) go to bands.
bool InLayers(const PlotBatch& batch, int height, int threads) {
  if (g_PlotLayers > 0) return true;
  return 2 * batch.runWork >= batch.work && LinesCrossBands(batch, height, threads);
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
  const int parts = BatchLayers(batch);
  if (parts >= 2) PrepareRunsLeft(batch);
  if (parts >= 2 && InLayers(batch, whole.height, parts)) {
    LayerCut& cut = t_drawing.cut;
    const int cutParts = CutIntoLayers(batch, parts, &cut);
    // (The drawing state is this thread's: the tasks get it by reference.)
    Layers& layers = t_drawing.layers;
    KeepLayers(layers, image, cutParts - 1);
    RunTasks(size_t(cutParts), [&batch, &cut, &layers](size_t i) { DrawLayerPart(batch, cut, layers, i); });
    MergeLayersOf(batch, cut, layers);
    ClearBatch(batch);
    return;
  }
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
    DrawInBands(batch, whole, bands);
  }
  ClearBatch(batch);
}

// Hands the stitch runs added to the open batch since the last call to
// the pool's threads to be made ready while more are collected, once the
// batch is large enough to be drawn in bands.
void PrepareRunsAhead(PlotBatch& batch) {
  if (g_PlotBands > 0 || batch.work < kAheadWork || TaskThreads() < 2 ||
      batch.runCount - batch.runsHandedOut < kRunsAhead)
    return;
  std::vector<StitchRun*> these;
  while (batch.runsHandedOut < batch.runCount) these.push_back(&batch.runs[batch.runsHandedOut++]);
  t_drawing.tasks.Run([these = std::move(these)] {
    for (StitchRun* run : these) PrepareRun(*run);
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
      AddWork(*batch, StepWork(out.data() + first, count, width, height));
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
  AddWork(*batch,
          StepWork(out.data() + first, count, target.image->width(), target.image->height()));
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

// Hands the open batch's layers or bands to the pool's threads (see
// LaunchDirectPlots); false, with nothing done, when the batch is to be
// drawn at once instead (too small to share out, a plot writing 0, or
// bands set for tests).
bool LaunchShared(QPainter* painter) {
  const int parts = BatchLayers(t_batch);
  if (parts < 2) return false;
  FinishDrawingAhead();
  PrepareRunsLeft(t_batch);
  // The collection goes on into the room of the batch launched last time.
  std::swap(t_batch, t_drawing.launched);
  t_batch.painter = painter;
  t_drawing.launched.painter = nullptr;
  // The thread-local state is this (the painting) thread's: the tasks get
  // it by address.
  DrawingAhead* drawing = &t_drawing;
  t_drawing.inFlight = true;
  const Surface whole = Surface::Of(t_drawing.launched.ops.front().target.image);
  if (!InLayers(t_drawing.launched, whole.height, parts)) {
    CutBands(whole, BandsFor(whole.height, parts), &t_drawing.bands);
    SortIntoBands(t_drawing.launched, t_drawing.bands, &t_drawing.lists);
    t_drawing.tasks.Run(t_drawing.bands.size(), [drawing](size_t i) {
      RunBand(drawing->launched, drawing->lists, drawing->bands[i], i);
    });
    return true;
  }
  const int cutParts = CutIntoLayers(t_drawing.launched, parts, &t_drawing.cut);
  KeepLayers(t_drawing.layers, t_drawing.launched.ops.front().target.image, cutParts - 1);
  t_drawing.layered = true;
  t_drawing.tasks.Run(size_t(cutParts), [drawing](size_t i) {
    DrawLayerPart(drawing->launched, drawing->cut, drawing->layers, i);
  });
  return true;
}

}  // namespace

void LaunchDirectPlots(QPainter* painter) {
  if (t_batch.painter != painter) return;
  if (t_batch.ops.empty()) return;
  if (LaunchShared(painter)) return;
  // Too few for layers: while a launched batch is drawn, these are kept to
  // be drawn after it with what is collected next.
  if (t_drawing.inFlight && g_PlotBands == 0) return;
  DrawBatch(t_batch);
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
  AddWork(*batch, count);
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
    AddWork(*batch, StepWork(batch->devicePoints.data() + first, 2, target.image->width(),
                             target.image->height()));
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
  AddWork(into, int64_t(width) * height);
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
  AddWork(into, count);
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
  AddWork(into, int64_t(placed * offsets.size()));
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
