// The stitch runs of a direct-plot batch (view/ui/direct_plot.cpp): the
// stitch lines of an element and the dots at its drops, kept as its display
// points, made into plots and walked band by band on the task pool's
// threads (view/ui/direct_plot_runs.cpp).
#pragma once

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <vector>

#include <QPoint>
#include <QRect>

#include "view/ui/paint_dc.h"
#include "view/ui/thin_pen_walk.h"

namespace sq5 {

// A view point in the painter's coordinates, flipped for the view mapping.
inline QPoint ConvertPoint(const IntPoint& p, bool flip, int sign) {
  return QPoint(p.x, flip && p.y == INT32_MIN ? INT32_MAX : sign * p.y);
}

// A direct plot kept for later: whole device pixels all inside the image,
// device points to be cut at the image's edges, one line alone, or single
// pixels.
// Copies of a figure: `count` centres in device pixels from `first`, the
// figure's device offsets from `figureFirst` of the batch's figure offsets.
// A stitch run's chunk of display points all inside the image, walked
// straight from them with the repeats left out as they are met.
enum class PlotKind : uint8_t {
  kInside, kPolyline, kSingle, kPixels, kStitchRun, kFigures, kStamp, kDisplayPoints
};

// One chunk of a stitch run's polyline: its merged points, whole device
// pixels all inside the image or points in the painter's coordinates
// (translated view, see Polyline) that reach over the edges; or, for a
// chunk inside the image (kDisplayPoints), the run's display points from
// `first` on.
struct ChunkPlot {
  PlotKind kind;
  uint32_t first, count;
  int rowMin, rowMax;
};

// The stitch lines of an element and the dots at its drop (see
// DeferStitchLines), kept as the element's display points and made into
// plots on the task pool's threads.
struct StitchRun {
  const IntPoint* points = nullptr;
  int count = 0, chunk = 0;
  QRect visible;
  DirectTarget line, dots;
  // Made from the above:
  std::vector<QPoint> merged;
  std::vector<ChunkPlot> chunks;
  std::vector<QPoint> dotPixels;
  int rowMin = 0, rowMax = 0;
  bool prepared = false;  // the above made
};

inline int RowOf(double y) { return int(std::clamp(std::floor(y), -4.0, 20000.0)); }

// Makes a stitch run's chunk plots and dot pixels, as DrawStitchLines,
// Polyline and PlotPoints would plot them one by one. A chunk inside the
// image keeps only its rows: the walks (each band's, where the image is
// drawn in bands) go over its display points and find its dots as they go.
void PrepareRun(StitchRun& run);

// A stitch run's plots, writing only the surface's rows: its lines, then
// its dots.
void RunStitches(const StitchRun& run, const Surface& surface);

// One chunk of a made-ready stitch run alone, writing the surface's rows,
// the dots at the drops of a chunk of display points added to `dots`; and
// dots of the run: a run whose chunks are drawn by several threads (see
// the layers of view/ui/direct_plot.cpp) is drawn as its chunks in order,
// then the dots PrepareRun found (run.dotPixels) and those its chunks'
// walks found.
void RunStitchChunk(const StitchRun& run, size_t chunk, const Surface& surface,
                    std::vector<QPoint>* dots);
void RunStitchDots(const StitchRun& run, const std::vector<QPoint>& dots, const Surface& surface);

// PrepareRun and RunStitches at once, on one band: each chunk is walked
// as soon as it is made, while its points are at hand.
void PrepareAndRunStitches(StitchRun& run, const Surface& surface);

}  // namespace sq5
