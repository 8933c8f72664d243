// Drawing helpers shared by the painters: the view mapping on a QPainter,
// colours, pens, raster operations, the saved drawing state, the visible
// rectangle for culling and arcs in the y-up view space (paint_dc.cpp);
// the direct plots that step thin lines straight into the view's image
// and their batches (direct_plot.cpp, with the walk of thin_pen_walk.h).
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include <QColor>
#include <QPainter>
#include <QPen>
#include <QRect>

#include "kernel/kernel_types.h"
#include "view/paint_state.h"

namespace sq5 {

// Sets up the view mapping on a painter: one logical unit is one pixel, y
// grows upwards, and the view point (left, top) is the device's top-left.
void SetViewMapping(QPainter* painter, int left, int top);

inline QColor ToQColor(COLORREF c) {
  return QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF));
}

// A solid (or dotted) pen of the width in the colour; width 1 is the thin
// cosmetic pen of the raster engine's fast path.
QPen MakePen(COLORREF colour, int width, bool dotted = false);
// Sets the raster operation: R2_NOTXORPEN draws so that a second drawing
// erases the first; anything else copies.
void SetRasterOp(QPainter* painter, int rop);
int RopForKind(int kind);

// Pen, brush and raster operation of a painter, put back on destruction.
class SavedDrawingState {
 public:
  explicit SavedDrawingState(QPainter* painter);
  ~SavedDrawingState();
  SavedDrawingState(const SavedDrawingState&) = delete;
  SavedDrawingState& operator=(const SavedDrawingState&) = delete;

 private:
  QPainter* painter_;
  QPen pen_;
  QBrush brush_;
  QPainter::CompositionMode mode_;
};

// The image a painter draws into when its pixels may be written directly
// with the engine's result: an unshared 32-bit image through the raster
// engine, without clip, transparency or another composition, under a
// whole-pixel shift (y flipped or not) of at most `reach` pixels. The
// shift goes to *dx and *dy, the y direction to *ySign; null otherwise.
QImage* PixelExactImage(QPainter* painter, double reach, int64_t* dx, int64_t* dy, int* ySign);

// Colours of the highlight kinds; false for kinds outside -1..3.
bool ShapeKindColour(int kind, COLORREF* colour);
bool SewingKindColour(int kind, COLORREF* colour);
bool FeedKindColour(int kind, COLORREF* colour);

// The part of the view (view units, y up) that the painter's device shows,
// widened by margin; the clip when one is set.
QRect VisibleViewRect(QPainter* painter, int margin = 8);
// View-unit box of an element from its stored extents (machine units),
// widened by margin; false when the extents are not usable.
bool ElementViewBox(IntPoint minPoint, IntPoint maxPoint, IntPoint start, double zoom,
                    int margin, QRect* out);
// The smallest box holding count (at least one) points.
struct PointBox {
  int minX, maxX, minY, maxY;
};
PointBox BoxOfPoints(const IntPoint* points, int count);
// True when the box of count display points, scanned, meets rect.
bool PointsMeet(const IntPoint* points, int count, const QRect& rect);

// The arc of the circle (cx, cy, r) from the direction of `from` counter-
// clockwise (y up) to the direction of `to`; the full circle when both are
// the same. Drawn as a polyline fine enough for the radius.
void DrawArc(QPainter* painter, double cx, double cy, double r, QPointF from, QPointF to);

// A line and a polyline in view units with the current pen.
inline void Line(QPainter* p, int x1, int y1, int x2, int y2) { p->drawLine(x1, y1, x2, y2); }
// With `mergeRepeats`, a point on the same pixel as the point before it is
// left out (level of detail for runs of needle drops on one pixel): a
// zero-length segment adds no pixel, so the image stays the same. Only for
// solid pens: a dash pattern would restart its phase.
void Polyline(QPainter* painter, const IntPoint* points, int count, bool mergeRepeats = false);
// A polyline through every one of its points as given (none merged: over
// the image's edge a repeated point changes where the engine's cut joins
// the next segment), stepped straight into the image with the engine's
// pixels where the pen allows it (see PlotsDirectly), else drawn by it.
void PlotPolylineAsGiven(QPainter* painter, const IntPoint* points, int count);

// A line in view units with the current pen, stepped straight into the
// view's image with the engine's pixels where the pen allows it (see
// g_PlotStitchesDirectly), else drawn by the engine.
void PlotLine(QPainter* painter, QPoint from, QPoint to);
// Lines from ends[2i] to ends[2i + 1], one after another, as PlotLine
// draws each, the pen looked at once.
void PlotLines(QPainter* painter, const QPoint* ends, int lines);

// Single pixels at view points with the current pen, as the engine draws
// points with a thin pen: stepped straight into the image like PlotLine.
void PlotPoints(QPainter* painter, const QPoint* points, int count);

// Whether the painter's current pen draws straight into its image: direct
// plotting and merging on, a thin opaque solid cosmetic pen copied into the
// view's own 32-bit image under the view mapping (y flipped, whole-pixel
// shift), no clip. Where it does, a solid polyline merged (Polyline with
// `mergeRepeats`) and PlotFigures draw the engine's pixels without the
// engine.
bool PlotsDirectly(QPainter* painter);
// The same, with every one of the view points at least a pixel inside the
// image (a line the engine cuts at the image's edge is left to it).
bool PlotsDirectlyInside(QPainter* painter, const IntPoint* points, int count);

// Copies of a small figure at the view points of `centres` that lie in
// `visible`, in the pen's colour: the figure's pixels (offsets from its
// centre in view units, y up, as the engine drew it once under the view
// mapping) written straight into the image, kept in the open batch like
// PlotPoints. A figure that reaches over the image's edge is not drawn: its
// index goes to *atEdge, for the caller to draw through the engine. Only
// where PlotsDirectly holds; false, with nothing drawn, otherwise: the
// caller draws the figures through the engine.
bool PlotFigures(QPainter* painter, const std::vector<QPoint>& offsets, const IntPoint* centres,
                 int count, const QRect& visible, std::vector<int>* atEdge);

// While one is open on a painter, the lines and pixels PlotLine, PlotPoints
// and Polyline step straight into its image are collected and drawn when it
// closes, or before anything of these functions goes to the engine, or at
// FlushDirectPlots. A large collection is drawn in horizontal bands of the
// image on a few threads: each band walks every line the same way and
// writes only its own rows, so the image is the same as one walk's. Anyone
// drawing into the painter otherwise while it is open flushes first. Not
// nested: an inner one leaves the collecting to the outer one.
class DirectPlotBatch {
 public:
  explicit DirectPlotBatch(QPainter* painter);
  ~DirectPlotBatch();
  DirectPlotBatch(const DirectPlotBatch&) = delete;
  DirectPlotBatch& operator=(const DirectPlotBatch&) = delete;

 private:
  bool open_;
};
void FlushDirectPlots(QPainter* painter);
// Starts drawing what the open batch on the painter has collected on the
// task pool's threads, when it is large enough to be shared out, and
// returns while they draw: the batch goes on collecting, and its next draw
// (a flush, its close) waits for them first. Nothing else may write the
// image meanwhile: anyone drawing into the painter otherwise flushes
// first, as always. Without threads to spare it is a flush; a batch too
// small to share out while one launched before is still drawn is kept, to
// be drawn after it.
void LaunchDirectPlots(QPainter* painter);

// The whole image in an opaque colour, as QImage::fill writes it; a large
// 32-bit image in bands, tasks of the task pool.
void FillImage(QImage* image, QRgb colour);

// Copies a picture's pixels where its mask is set into the painter's
// 32-bit image, the picture's top-left at device pixel (left, top), cut at
// the image's edges: kept in the open batch of the image, to be drawn in
// order with its other plots, else copied now. `pixels` and `mask` (width
// by height, row after row) must last until the batch is drawn.
void PlotStamp(QPainter* painter, QImage* image, int64_t left, int64_t top,
               const uint32_t* pixels, const uint8_t* mask, int width, int height);

// Draws an opaque 32-bit image with its top left at the painter's origin,
// as drawImage(0, 0, image) draws it. When the painter writes straight
// into a 32-bit image (the window's surface on the raster platforms) under
// a whole-pixel shift, may write all the pixels the image covers there
// (no clip keeps any out) and the image is large, its rows are copied in
// bands, tasks of the task pool; true then. Else drawImage draws it.
bool DrawOpaqueImage(QPainter* painter, const QImage& image);

// Whether the stitch painter marks the drop before a step with a white dot
// (a step longer than 2 pixels).
inline bool IsDotStep(int dx, int dy) { return dx > 2 || dx < -2 || dy > 2 || dy < -2; }

// The stitch lines of an element (view points, culled to `visible` in
// chunks of `chunk` segments, each chunk a merged Polyline) and the white
// dots at its drops, kept in the open batch and made into plots when it is
// drawn, on its threads. False, with nothing kept, when the painter's pen,
// mapping or image would send any of it to the engine (or no batch is
// open): the caller draws the element now.
bool DeferStitchLines(QPainter* painter, const IntPoint* points, int count, const QRect& visible,
                      int chunk);

// Whether the stitch painters merge needle drops on one pixel (on unless a
// comparison of both images turns it off).
struct PaintDcState {
  bool mergeDropsOnOnePixel = true;
  // Whether, when merging, the stitch polylines (and PlotLine's lines) are
  // stepped straight into the view's image instead of through the raster
  // engine, with the same pixels (on unless a comparison of both images
  // turns it off).
  bool plotStitchesDirectly = true;
  // Bands a DirectPlotBatch is drawn in: 0 picks by its size (one band for
  // a small one); a comparison of images sets a number.
  int plotBands = 0;
  // Layers a large DirectPlotBatch is cut into, one a thread: 0 picks by
  // its size and the threads; a comparison of images sets a number.
  int plotLayers = 0;
  // Whether a command mark's box and letter are copied from a picture of
  // them drawn once by the engine where that gives the same pixels (on
  // unless a comparison of both images turns it off).
  bool stampCommandMarks = true;
};
extern PaintDcState g_PaintDcState;
inline bool& g_MergeDropsOnOnePixel = g_PaintDcState.mergeDropsOnOnePixel;
inline bool& g_PlotStitchesDirectly = g_PaintDcState.plotStitchesDirectly;
inline int& g_PlotBands = g_PaintDcState.plotBands;
inline int& g_PlotLayers = g_PaintDcState.plotLayers;
inline bool& g_StampCommandMarks = g_PaintDcState.stampCommandMarks;

}  // namespace sq5
