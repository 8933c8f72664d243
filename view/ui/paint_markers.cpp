/*
 * Draws the small marks at needle and shape points, singly or many at once. The single markers
 * read the tool state and display globals at each call to choose between a dot, a square and a
 * circle with lines, and those that change the pen hold a SavedDrawingState. For many points,
 * MarkerOffsets draws the circle form once on a small image and keeps its pixel offsets.
 * PlotPointMarkers and DrawNeedleMarkerRun repeat these offsets at each point, so single and
 * batched markers come from the same drawing code.
 */
#include "view/ui/paint_markers.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <vector>

#include <QImage>

#include "view/marks.h"
#include "view/ui/paint_dc.h"
#include "view/tool_ids.h"
#include "view/view_globals.h"

using sq5::MakePen;
using sq5::SavedDrawingState;
using sq5::SetRasterOp;
using sq5::ToQColor;

namespace {

// Draws with the pen in use. The brush is taken away for the ellipse so that the centre stays
// unfilled, then put back, since callers may have set one in the marker colour.
void CircleAndLines(QPainter* dc, int x, int y) {
  const QBrush brush = dc->brush();
  dc->setBrush(Qt::NoBrush);
  dc->drawEllipse(QRect(QPoint(x - 2, y - 2), QPoint(x + 2, y + 2)));
  dc->setBrush(brush);
  dc->drawLine(x - 2, y, x + 2, y);
  dc->drawLine(x - 2, y + 1, x + 2, y + 1);
  dc->drawLine(x, y + 2, x, y - 2);
}

// The dot is as large as the pen: DrawPointMarker sets width 7 in the trace, while other callers
// leave their own pen in place.
void OnePixelDot(QPainter* dc, int x, int y) { dc->drawPoint(x, y); }

// Covers x - 3 to x + 3, seven units each way. The black edges come after the grey ones and so
// take the two corners they share. The pen is left black, so callers must hold a
// SavedDrawingState.
void EmphasisedSquare(QPainter* dc, int x, int y, COLORREF fill) {
  dc->fillRect(QRect(QPoint(x - 3, y - 3), QPoint(x + 3, y + 3)), ToQColor(fill));
  dc->setPen(MakePen(RGB(128, 128, 128), 1));
  dc->drawLine(x - 3, y + 3, x + 3, y + 3);
  dc->drawLine(x - 3, y + 3, x - 3, y - 3);
  dc->setPen(MakePen(RGB(0, 0, 0), 1));
  dc->drawLine(x + 3, y + 3, x + 3, y - 3);
  dc->drawLine(x - 3, y - 3, x + 3, y - 3);
}

bool CarriesPerforation(CSewing* element, int needle) {
  if (element == nullptr) return false;
  // The step limit of 1048576 ends the walk even if the command chain links back to itself.
  int guard = 1 << 20;
  for (CMachine* c = sq5::CommandChainAt(*element, needle); c != nullptr && guard-- > 0;
       c = c->next)
    if (c->kind == kCmdExternalOutput && c->parameter1 == 14) return true;
  return false;
}

}  // namespace

void DrawPointMarker(QPainter* dc, int x, int y, COLORREF colour, int rop) {
  // Constructed before any change, so that it holds the caller's state and gives it back on
  // leaving.
  SavedDrawingState saved(dc);
  dc->setPen(MakePen(colour, g_ToolState == sq5::kStateNeedlePointTrace ? 7 : 1));
  dc->setBrush(ToQColor(colour));
  SetRasterOp(dc, rop);
  if (g_ToolState == sq5::kStateNeedlePointTrace)
    OnePixelDot(dc, x, y);
  else if (g_NeedleDisplayEmphasis == 1)
    EmphasisedSquare(dc, x, y, colour);
  else
    CircleAndLines(dc, x, y);
}

void DrawPlainPointMarker(QPainter* dc, int x, int y, COLORREF colour, int rop) {
  SavedDrawingState saved(dc);
  dc->setPen(MakePen(colour, g_ToolState == sq5::kStateNeedlePointTrace ? 7 : 1));
  dc->setBrush(ToQColor(colour));
  SetRasterOp(dc, rop);
  if (g_ToolState == sq5::kStateNeedlePointTrace)
    OnePixelDot(dc, x, y);
  else
    CircleAndLines(dc, x, y);
}

void DrawPointMarkerCurrentPen(QPainter* dc, int x, int y) {
  if (g_ToolState == sq5::kStateNeedlePointTrace)
    OnePixelDot(dc, x, y);
  else
    CircleAndLines(dc, x, y);
}

void DrawNeedlePointMarker(QPainter* dc, int x, int y, CSewing* element, int needle) {
  // The order of the tests decides which form wins: colour coding hides the marker, then come the
  // trace dot, the perforation square, emphasis and finally the plain circle.
  if (g_ShowTensionColours != 0 || g_ShowPresserColours != 0) return;
  if (g_ToolState == sq5::kStateNeedlePointTrace && g_MarkingShapePoints != 1) {
    OnePixelDot(dc, x, y);
    return;
  }
  if (g_CorrectionPointMode != 0 && CarriesPerforation(element, needle)) {
    // Sixteen units each way, from x - 8 to x + 7. fillRect takes its own colour, so the pen and
    // brush need no saving here.
    dc->fillRect(QRect(QPoint(x - 8, y - 8), QPoint(x + 7, y + 7)),
                 ToQColor(RGB(252, 175, 23)));
    return;
  }
  if (g_NeedleDisplayEmphasis == 1) {
    SavedDrawingState saved(dc);
    EmphasisedSquare(dc, x, y, RGB(0, 255, 0));
    return;
  }
  CircleAndLines(dc, x, y);
}

void DrawRedCrossMark(QPainter* dc, int x, int y, int rop) {
  SavedDrawingState saved(dc);
  dc->setPen(MakePen(RGB(255, 0, 0), 1));
  SetRasterOp(dc, rop);
  dc->drawLine(x - 5, y, x + 5, y);
  dc->drawLine(x, y - 5, x, y + 5);
}

void DrawRedCircleMark(QPainter* dc, int x, int y, int rop) {
  SavedDrawingState saved(dc);
  dc->setPen(MakePen(RGB(255, 0, 0), 1));
  dc->setBrush(Qt::NoBrush);
  SetRasterOp(dc, rop);
  dc->drawEllipse(QPoint(x, y), 6, 6);
}

namespace sq5 {

namespace {

// Pixel offsets (view units, y up) of the circle-and-lines marker, taken
// once from the marker itself drawn on a small image.
const std::vector<QPoint>& MarkerOffsets() {
  // Built on the first call and shared afterwards. The loop turns image rows back into y-up
  // offsets around the centre pixel (8, 8): pixel (10, 7) becomes offset (2, 1).
  static const std::vector<QPoint> offsets = [] {
    QImage image(17, 17, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    SetViewMapping(&p, -8, 8);
    p.setPen(MakePen(RGB(0, 0, 0), 1));
    CircleAndLines(&p, 0, 0);
    // The painter must be finished before the image is read.
    p.end();
    std::vector<QPoint> out;
    for (int y = 0; y < 17; ++y)
      for (int x = 0; x < 17; ++x)
        if ((image.pixel(x, y) & 0xFFFFFF) != 0xFFFFFF) out.emplace_back(x - 8, 8 - y);
    return out;
  }();
  return offsets;
}

}  // namespace

bool PlotPointMarkers(QPainter* dc, const IntPoint* points, int count, const QRect& visible) {
  // Receives indexes into `points`, not positions. Each thread has its own list, which keeps its
  // storage between calls.
  static thread_local std::vector<int> atEdge;
  if (!PlotFigures(dc, MarkerOffsets(), points, count, visible, &atEdge)) return false;
  if (atEdge.empty()) return true;
  // The engine draws the markers at the edge: what the batch keeps goes
  // first.
  FlushDirectPlots(dc);
  for (int i : atEdge) CircleAndLines(dc, points[i].x, points[i].y);
  return true;
}

void DrawNeedleMarkerRun(QPainter* dc, CSewing* element, const IntPoint* points, int count,
                         const QRect& visible) {
  if (g_ShowTensionColours != 0 || g_ShowPresserColours != 0) return;
  // The offsets were taken with a pen of width 1, so a wider pen has to go through the single
  // markers.
  const bool plain = g_ToolState != kStateNeedlePointTrace && g_CorrectionPointMode == 0 &&
                     g_NeedleDisplayEmphasis != 1 && dc->pen().widthF() <= 1.0;
  if (!plain) {
    // The loop index is passed on as the needle number, so `points` must begin at the element's
    // needle 0.
    for (int i = 0; i < count; ++i)
      if (visible.contains(points[i].x, points[i].y))
        DrawNeedlePointMarker(dc, points[i].x, points[i].y, element, i);
    return;
  }
  // In the view mapping (a flip and a whole-pixel shift) the points are
  // flipped here so that the raster engine plots them without mapping.
  const QTransform t = dc->transform();
  // Only an exact flip with whole-number shifts qualifies. View point (5, 10) lands on (5 + dx, dy
  // - 10); storing y as -10 and drawing under a plain shift by (dx, dy) reaches the same pixel.
  // Any other mapping keeps its transform and unflipped points.
  const bool flip = t.type() == QTransform::TxScale && t.m11() == 1.0 && t.m22() == -1.0 &&
                    t.dx() == std::trunc(t.dx()) && t.dy() == std::trunc(t.dy());
  const int sign = flip ? -1 : 1;
  const std::vector<QPoint>& offsets = MarkerOffsets();
  std::vector<QPoint> pixels;
  pixels.reserve(static_cast<size_t>(count) * offsets.size());
  for (int i = 0; i < count; ++i) {
    const IntPoint p = points[i];
    if (!visible.contains(p.x, p.y)) continue;
    for (const QPoint& o : offsets) pixels.emplace_back(p.x + o.x(), sign * (p.y + o.y()));
  }
  if (pixels.empty()) return;
  if (flip) dc->setTransform(QTransform::fromTranslate(t.dx(), t.dy()));
  dc->drawPoints(pixels.data(), int(pixels.size()));
  if (flip) dc->setTransform(t);
}

}  // namespace sq5
