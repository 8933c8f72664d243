// The stitch runs of a direct-plot batch made ready and walked (see
// view/ui/direct_plot_runs.h).
#include "view/ui/direct_plot_runs.h"

#include "platform/task_pool.h"

#include <algorithm>
#include <climits>
#include <vector>

#include "view/ui/paint_dc.h"
#include "view/ui/thin_pen_walk.h"

namespace sq5 {

namespace {

// One chunk of a stitch run, its points b..e, made ready in one pass over
// them as PointsMeet, MergeRepeats, PlotPolyline and PlotPoints would make
// it one by one: the points merged (flipped for the translated view, see
// Polyline) and shifted to device pixels in place when all lie inside the
// image, the chunk's rows, and the dots at the drops before long steps.
// Nothing is kept of a chunk whose box misses the run's visible rectangle.
void PrepareRunChunk(StitchRun& run, int b, int e) {
  const IntPoint* p = run.points + b;
  const int count = e - b + 1;
  const size_t first = run.merged.size(), firstDot = run.dotPixels.size();
  run.merged.resize(first + size_t(count) + 1);
  QPoint* out = run.merged.data() + first;
  int n = 0;
  out[n++] = ConvertPoint(p[0], true, -1);
  IntPoint last = p[0];
  int minX = last.x, maxX = last.x, minY = last.y, maxY = last.y;
  int dotMin = INT_MAX, dotMax = INT_MIN;
  // A repeat at the start is kept (the engine draws the first pixel only
  // after a segment with a length), and so is one at the end.
  if (p[1].x == last.x && p[1].y == last.y) out[n++] = out[0];
  const DirectTarget& dots = run.dots;
  for (int i = 1; i < count; ++i) {
    const IntPoint q = p[i];
    // Only a step off the pixel before can be a dot's.
    if (q.x == last.x && q.y == last.y) continue;
    if (IsDotStep(q.x - last.x, q.y - last.y)) {
      const int64_t x = int64_t(last.x) + dots.dx;
      const int64_t y = int64_t(dots.ySign) * last.y + dots.dy;
      if (x >= 0 && x < 16384 && y >= 0 && y < 16384) {  // else never in the image
        run.dotPixels.emplace_back(int(x), int(y));
        dotMin = std::min(dotMin, int(y));
        dotMax = std::max(dotMax, int(y));
      }
    }
    last = q;
    minX = std::min(minX, q.x);
    maxX = std::max(maxX, q.x);
    minY = std::min(minY, q.y);
    maxY = std::max(maxY, q.y);
    out[n++] = ConvertPoint(q, true, -1);
  }
  const IntPoint& a = p[count - 2];
  if (count > 2 && a.x == last.x && a.y == last.y) {
    out[n] = out[n - 1];
    ++n;
  }
  const QRect& visible = run.visible;
  if (maxX < visible.left() || minX > visible.right() || maxY < visible.top() ||
      minY > visible.bottom()) {
    run.merged.resize(first);
    run.dotPixels.resize(firstDot);
    return;
  }
  run.merged.resize(first + size_t(n));
  // The merged points' box: y flipped (the lowest y, flipped, stands for
  // the engine's far edge either way).
  const DirectTarget& line = run.line;
  const int64_t left = int64_t(minX) + line.dx, right = int64_t(maxX) + line.dx;
  const int64_t top = -int64_t(maxY) + line.dy, bottom = -int64_t(minY) + line.dy;
  ChunkPlot chunk;
  // A chunk that closes on itself is walked as a closed outline (see
  // ThinPenWalk::Polyline), from its points in the painter's coordinates.
  const bool closed = out[0] == out[n - 1];
  if (!closed && left >= 0 && right < line.image->width() && top >= 0 &&
      bottom < line.image->height()) {
    for (int i = 0; i < n; ++i) out[i] = QPoint(out[i].x() + line.dx, out[i].y() + line.dy);
    chunk = {PlotKind::kInside, uint32_t(first), uint32_t(n), int(top) - 2, int(bottom) + 2};
  } else {
    chunk = {PlotKind::kPolyline, uint32_t(first), uint32_t(n), RowOf(double(top)) - 2,
             RowOf(double(bottom)) + 2};
  }
  run.chunks.push_back(chunk);
  run.rowMin = std::min({run.rowMin, chunk.rowMin, dotMin});
  run.rowMax = std::max({run.rowMax, chunk.rowMax, dotMax});
}

// Where the display points b..e of a stitch run fall: whether any reaches
// the visible rect, and whether all lie inside a width x height image, in
// device rows top..bottom (a chunk that closes on itself counts as not
// inside: it is walked as a closed outline).
struct ChunkPlace {
  bool visible = false, inside = false;
  int64_t top = 0, bottom = 0;
};
ChunkPlace PlaceChunk(const StitchRun& run, int b, int e, int width, int height) {
  const auto [minX, maxX, minY, maxY] = BoxOfPoints(run.points + b, e - b + 1);
  const QRect& visible = run.visible;
  ChunkPlace place;
  if (maxX < visible.left() || minX > visible.right() || maxY < visible.top() ||
      minY > visible.bottom())
    return place;
  place.visible = true;
  const DirectTarget& line = run.line;
  const int64_t left = int64_t(minX) + line.dx, right = int64_t(maxX) + line.dx;
  place.top = -int64_t(maxY) + line.dy;
  place.bottom = -int64_t(minY) + line.dy;
  const IntPoint& first = run.points[b];
  const IntPoint& last = run.points[e];
  place.inside = left >= 0 && right < width && place.top >= 0 && place.bottom < height &&
                 (first.x != last.x || first.y != last.y);
  return place;
}

// The display points p[0..count) of a stitch run's chunk inside the image,
// walked as PolylineInside walks them merged (see PrepareRunChunk): flipped
// and shifted to device pixels, repeats on one pixel left out but one at
// either end; dot(pixel) is called for the drop before each long step.
template <class Dot>
void WalkDisplayPoints(ThinPenWalk& walk, const DirectTarget& line, const IntPoint* p, int count,
                       Dot&& dot) {
  const int dx = line.dx, dy = line.dy;
  const auto device = [dx, dy](IntPoint q) { return QPoint(q.x + dx, dy - q.y); };
  IntPoint last = p[0];
  bool startRepeat = p[1].x == last.x && p[1].y == last.y;
  bool endRepeat = count > 2 && p[count - 2].x == p[count - 1].x &&
                   p[count - 2].y == p[count - 1].y;
  int i = 1;
  walk.SolidPolylineInside(device(last), [&](QPoint* out) {
    if (startRepeat) {
      startRepeat = false;
      *out = device(last);
      return true;
    }
    while (i < count) {
      const IntPoint q = p[i++];
      if (q.x == last.x && q.y == last.y) continue;
      if (IsDotStep(q.x - last.x, q.y - last.y)) dot(device(last));
      last = q;
      *out = device(q);
      return true;
    }
    if (endRepeat) {
      endRepeat = false;
      *out = device(last);
      return true;
    }
    return false;
  });
}

// A chunk of merged points (the painter's coordinates) on the image's
// device pixels.
const QPointF* DevicePoints(const StitchRun& run, const ChunkPlot& chunk) {
  static thread_local std::vector<QPointF> device;
  const QPoint* points = run.merged.data() + chunk.first;
  const DirectTarget& t = run.line;
  device.resize(chunk.count);
  for (uint32_t i = 0; i < chunk.count; ++i)
    device[i] = QPointF(double(points[i].x()) + t.dx, t.ySign * double(points[i].y()) + t.dy);
  return device.data();
}

// One chunk of a stitch run, writing only the surface's rows; the dots
// of a chunk of display points added to `dots`.
void RunChunk(const StitchRun& run, const ChunkPlot& chunk, const Surface& surface,
              std::vector<QPoint>* dots) {
  if (chunk.rowMax < surface.top || chunk.rowMin >= surface.bottom) return;
  ThinPenWalk walk(run.line, surface);
  // (Without a list for a chunk that finds none.)
  const auto dot = [dots](QPoint q) {
    if (dots != nullptr) dots->push_back(q);
  };
  if (chunk.kind == PlotKind::kDisplayPoints) {
    WalkDisplayPoints(walk, run.line, run.points + chunk.first, int(chunk.count), dot);
    return;
  }
  if (chunk.kind == PlotKind::kInside) {
    walk.PolylineInside(run.merged.data() + chunk.first, int(chunk.count));
    return;
  }
  walk.Polyline(DevicePoints(run, chunk), int(chunk.count));
}

void RunDots(const StitchRun& run, const std::vector<QPoint>& dots, const Surface& surface) {
  for (const QPoint& p : dots)
    if (p.x() < surface.width && p.y() >= surface.top && p.y() < surface.bottom)
      surface.pixels[p.y() * surface.ppl + p.x()] = run.dots.pixel;
}

// The chunk b..e of a stitch run walked straight from the element's
// display points when they all lie inside the image, merged as
// PrepareRunChunk merges them, its dots kept; true when it is done so (or
// culled), false when it reaches over the image's edges.
bool WalkChunkInside(StitchRun& run, int b, int e, const Surface& surface) {
  const ChunkPlace place = PlaceChunk(run, b, e, surface.width, surface.height);
  if (!place.visible) return true;
  if (!place.inside) return false;
  const DirectTarget& line = run.line;
  std::vector<QPoint>& dots = run.dotPixels;
  ThinPenWalk walk(line, surface);
  WalkDisplayPoints(walk, line, run.points + b, e - b + 1, [&dots](QPoint q) { dots.push_back(q); });
  return true;
}

}  // namespace

// Makes a stitch run's chunk plots and dot pixels, as DrawStitchLines,
// Polyline and PlotPoints would plot them one by one. A chunk inside the
// image keeps only its rows: the bands walk its display points and find
// its dots as they go.
namespace {

// The chunks of a stitch run from display point `from` to `to` (both chunk
// starts) made ready into `run`'s lists (PrepareRun's work for a part).
void PrepareChunks(StitchRun& run, int from, int to) {
  const DirectTarget& line = run.line;
  const int width = line.image->width(), height = line.image->height();
  for (int b = from; b < to && b < run.count - 1; b += run.chunk) {
    const int e = std::min(b + run.chunk, run.count - 1);
    const ChunkPlace place = PlaceChunk(run, b, e, width, height);
    if (!place.visible) continue;
    if (line.dashes != 0 || !place.inside) {
      PrepareRunChunk(run, b, e);
      continue;
    }
    const ChunkPlot chunk{PlotKind::kDisplayPoints, uint32_t(b), uint32_t(e - b + 1),
                          int(place.top) - 2, int(place.bottom) + 2};
    run.chunks.push_back(chunk);
    run.rowMin = std::min(run.rowMin, chunk.rowMin);
    run.rowMax = std::max(run.rowMax, chunk.rowMax);
  }
}

// A run this long is made ready in parts on the task pool's threads (the
// one long element of a pattern), each part this many display points.
constexpr int kPartPoints = 1 << 16;

}  // namespace

void PrepareRun(StitchRun& run) {
  run.prepared = true;
  run.merged.clear();
  run.chunks.clear();
  run.dotPixels.clear();
  run.rowMin = INT_MAX;
  run.rowMax = INT_MIN;
  const int per = std::max(1, kPartPoints / std::max(1, run.chunk)) * std::max(1, run.chunk);
  const int parts = (run.count - 1 + per - 1) / per;
  if (parts < 2 || TaskThreads() < 2) {
    PrepareChunks(run, 0, run.count - 1);
    return;
  }
  // Each part into a run of its own, then all in order into this one: the
  // merged points' indexes moved along.
  std::vector<StitchRun> done(static_cast<size_t>(parts));
  RunTasks(size_t(parts), [&run, &done, per](size_t k) {
    StitchRun& part = done[k];
    part.points = run.points;
    part.count = run.count;
    part.chunk = run.chunk;
    part.visible = run.visible;
    part.line = run.line;
    part.dots = run.dots;
    part.rowMin = INT_MAX;
    part.rowMax = INT_MIN;
    PrepareChunks(part, int(k) * per, int(k + 1) * per);
  });
  for (StitchRun& part : done) {
    const uint32_t mergedAt = uint32_t(run.merged.size());
    for (ChunkPlot chunk : part.chunks) {
      if (chunk.kind != PlotKind::kDisplayPoints) chunk.first += mergedAt;
      run.chunks.push_back(chunk);
    }
    run.merged.insert(run.merged.end(), part.merged.begin(), part.merged.end());
    run.dotPixels.insert(run.dotPixels.end(), part.dotPixels.begin(), part.dotPixels.end());
    run.rowMin = std::min(run.rowMin, part.rowMin);
    run.rowMax = std::max(run.rowMax, part.rowMax);
  }
}

// A stitch run's plots, writing only the surface's rows: its lines, then
// its dots.
void RunStitches(const StitchRun& run, const Surface& surface) {
  if (run.rowMax < surface.top || run.rowMin >= surface.bottom) return;
  static thread_local std::vector<QPoint> dots;
  dots.clear();
  for (const ChunkPlot& chunk : run.chunks) RunChunk(run, chunk, surface, &dots);
  RunDots(run, run.dotPixels, surface);
  RunDots(run, dots, surface);
}

void RunStitchChunk(const StitchRun& run, size_t chunk, const Surface& surface,
                    std::vector<QPoint>* dots) {
  RunChunk(run, run.chunks[chunk], surface, dots);
}

void RunStitchDots(const StitchRun& run, const std::vector<QPoint>& dots, const Surface& surface) {
  RunDots(run, dots, surface);
}

// PrepareRun and RunStitches at once, on one band: each chunk is walked
// as soon as it is made, while its points are at hand.
void PrepareAndRunStitches(StitchRun& run, const Surface& surface) {
  run.merged.clear();
  run.chunks.clear();
  run.dotPixels.clear();
  run.rowMin = INT_MAX;
  run.rowMax = INT_MIN;
  const bool solid = run.line.dashes == 0;
  for (int b = 0; b < run.count - 1; b += run.chunk) {
    const int e = std::min(b + run.chunk, run.count - 1);
    if (solid && WalkChunkInside(run, b, e, surface)) continue;
    PrepareRunChunk(run, b, e);
    if (run.chunks.empty()) continue;
    RunChunk(run, run.chunks.back(), surface, nullptr);
    run.chunks.clear();
    run.merged.clear();
  }
  RunDots(run, run.dotPixels, surface);
}

}  // namespace sq5
