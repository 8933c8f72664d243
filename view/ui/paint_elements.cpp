// Single-element painters: shapes, point shapes, sewing elements and feeds.
#include "view/ui/paint_elements.h"
#include "view/tool_ids.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "app/editor_globals.h"
#include "kernel/rounding.h"
#include "view/identical_points.h"
#include "view/ui/paint_dc.h"
#include "view/ui/paint_markers.h"
#include "view/view_globals.h"

using sq5::MakePen;
using sq5::SavedDrawingState;
using sq5::SetRasterOp;
using sq5::ToQColor;

namespace {

// Segments per culling chunk of a long element.
constexpr int kChunk = 256;

// Leaves pen and brush changed; callers hold a SavedDrawingState that puts them back.
void SelectSolid(QPainter* dc, COLORREF colour, int width) {
  dc->setPen(MakePen(colour, width));
  dc->setBrush(ToQColor(colour));
}

// Kinds without a case of their own are drawn as polylines, so a new curved kind needs a case
// here.
void PaintShapeOutline(QPainter* dc, CShape* shape) {
  switch (shape->kind) {
    case kShapeCircle: PaintCircleShape(dc, shape); break;
    case kShapeArc: PaintArcShape(dc, shape); break;
    case kShapeOpenSpline:
    case kShapeClosedSpline: PaintSplineShape(dc, shape); break;
    case kShapeOpenCompound:
    case kShapeClosedCompound: PaintCompoundShape(dc, shape); break;
    default: PaintPolylineShape(dc, shape); break;
  }
}

// Marks the points of a shape, in full during the needle-point trace.
void MarkShapePoints(QPainter* dc, CShape* shape, bool currentPen) {
  // This flag is global and holds only while the points are marked, so every way out of the
  // function has to clear it, the early return included.
  g_MarkingShapePoints = g_ToolState == sq5::kStateNeedlePointTrace ? 1 : 0;
  const QRect visible = sq5::VisibleViewRect(dc);
  // Thumbnails work out positions from the stored points instead of the display points and don't
  // cull. The running sum passes from one call to the next, so the points have to be taken in
  // order from the first.
  if (g_ThumbnailDrawing == 1) {
    sq5::FlushDirectPlots(dc);
    IntPoint sum{0, 0};
    // Bounds the count by what is stored: a pointCount of 12 with 10 points gives 10. Without the
    // max, a negative count would wrap to a huge size_t and select the whole vector.
    const size_t n = std::min(shape->points.size(), size_t(std::max(shape->pointCount, 0)));
    for (size_t i = 0; i < n; ++i) {
      const IntPoint p = ShapePointsToScreen(shape->points[i], &sum);
      DrawNeedlePointMarker(dc, p.x, p.y, nullptr, 0);
    }
  } else {
    const size_t n =
        std::min(shape->displayPoints.size(), size_t(std::max(shape->pointCount, 0)));
    // Where every point gets the circle and lines in the current pen, they
    // are written into the view's image with the engine's pixels.
    const bool circles =
        currentPen ? g_ToolState != sq5::kStateNeedlePointTrace
                   : g_ShowTensionColours == 0 && g_ShowPresserColours == 0 &&
                         g_NeedleDisplayEmphasis != 1;
    // A false return means the markers still have to be drawn, which the loop below does one at a
    // time.
    if (circles && sq5::PlotPointMarkers(dc, shape->displayPoints.data(), int(n), visible)) {
      g_MarkingShapePoints = 0;
      return;
    }
    // Plots still held in an open batch have to reach the image before the engine draws, or they
    // would land on top of these markers.
    sq5::FlushDirectPlots(dc);
    for (size_t i = 0; i < n; ++i) {
      const IntPoint p = shape->displayPoints[i];
      if (!visible.contains(p.x, p.y)) continue;
      if (currentPen)
        DrawPointMarkerCurrentPen(dc, p.x, p.y);
      else
        DrawNeedlePointMarker(dc, p.x, p.y, nullptr, 0);
    }
  }
  g_MarkingShapePoints = 0;
}

// Answers true whenever the extents can't settle the matter, so a doubtful shape costs drawing
// time but never vanishes.
bool ShapeVisible(QPainter* dc, const CShape& shape) {
  if (g_ThumbnailDrawing == 1 || shape.displayPoints.empty()) return true;
  QRect box;
  if (!sq5::ElementViewBox(shape.minPoint, shape.maxPoint, shape.startPoint, g_Zoom, 8, &box))
    return true;
  return box.intersects(sq5::VisibleViewRect(dc));
}

// The view position the needle was at before the element (its start minus
// step 0), with the layer offset while it is removed from layer 2.
IntPoint PreviousPosition(const CSewing& s, bool withLayerOffset) {
  // Needs at least one step. The 64-bit subtraction cannot overflow as int could. Start (100, 50)
  // with step 0 of (30, -10) gives (70, 60), which zoom 0.5 turns into (35, 30).
  int64_t x = int64_t(s.startPoint.x) - s.steps[0].x;
  int64_t y = int64_t(s.startPoint.y) - s.steps[0].y;
  if (withLayerOffset && g_LayerOffsetRemoved != 0 && GetEditDoc() != nullptr &&
      GetEditDoc() == reinterpret_cast<CVRD42KDoc*>(g_Layer2Doc)) {
    // The offset is in the same units as the start point, so it has to be added before zooming.
    x += g_Layer2Offset.x;
    y += g_Layer2Offset.y;
  }
  return {RoundHalfAway(double(x) * g_Zoom), RoundHalfAway(double(y) * g_Zoom)};
}

// A zero step 0 means the needle is already at the start. The test for empty steps also protects
// PreviousPosition, which reads steps[0].
bool HasJump(const CSewing& s) {
  return !s.steps.empty() && (s.steps[0].x != 0 || s.steps[0].y != 0);
}

// Clips the segment a-b to rect (Liang-Barsky); false when nothing is left.
bool ClipSegment(const QRect& rect, QPointF* a, QPointF* b) {
  double t0 = 0.0, t1 = 1.0;
  const double dx = b->x() - a->x(), dy = b->y() - a->y();
  // For each edge, the point at parameter t is inside while t * p <= q. A negative p means the
  // segment enters across that edge and raises t0; a positive p means it leaves and lowers t1.
  // With x from 0 to 100, a segment from x = -50 to 150 gives t0 = 50/200 = 0.25 and t1 = 150/200
  // = 0.75, so it is cut to 0..100.
  const double p[4] = {-dx, dx, -dy, dy};
  const double q[4] = {a->x() - rect.left(), rect.right() - a->x(), a->y() - rect.top(),
                       rect.bottom() - a->y()};
  for (int k = 0; k < 4; ++k) {
    // The segment runs parallel to this edge: it is either wholly outside or not limited by it,
    // and dividing by p must be avoided.
    if (p[k] == 0.0) {
      if (q[k] < 0.0) return false;
      continue;
    }
    const double t = q[k] / p[k];
    if (p[k] < 0.0) t0 = std::max(t0, t);
    else t1 = std::min(t1, t);
    if (t0 > t1) return false;
  }
  // Both new ends are measured from the old start, which the next assignment overwrites.
  const QPointF start = *a;
  *a = QPointF(start.x() + t0 * dx, start.y() + t0 * dy);
  *b = QPointF(start.x() + t1 * dx, start.y() + t1 * dy);
  return true;
}

// A line in view units, clipped to the visible part first so that a long
// dotted jump far outside the view costs nothing.
void DrawVisibleLine(QPainter* dc, IntPoint from, IntPoint to, const QRect& visible) {
  QPointF a(from.x, from.y), b(to.x, to.y);
  // A line wholly inside keeps its exact integer ends. Cut ends are rounded, which can tilt the
  // line slightly.
  if (visible.contains(from.x, from.y) && visible.contains(to.x, to.y)) {
    sq5::PlotLine(dc, QPoint(from.x, from.y), QPoint(to.x, to.y));
  } else if (ClipSegment(visible, &a, &b)) {
    sq5::PlotLine(dc, QPoint(int(std::lround(a.x())), int(std::lround(a.y()))),
                  QPoint(int(std::lround(b.x())), int(std::lround(b.y()))));
  }
}

void DrawJump(QPainter* dc, const CSewing& s, bool withLayerOffset, COLORREF colour,
              const QRect& visible) {
  const IntPoint from = PreviousPosition(s, withLayerOffset);
  // The element's own pen has to come back here, because PaintStitchesAfter draws the stitches
  // with it right after the jump.
  const QPen pen = dc->pen();
  dc->setPen(MakePen(colour, 1, true));
  DrawVisibleLine(dc, from, s.displayPoints[0], visible);
  dc->setPen(pen);
}

// The stitch lines, culled chunk by chunk, with a white dot at each needle
// drop of a stitch longer than 2 pixels (never at the last needle point).
// The element's pen is solid, so drops on one pixel are merged.
void DrawStitchLines(QPainter* dc, const IntPoint* pts, int n, const QRect& visible) {
  // True means the open batch has taken over both lines and dots, so drawing them here would
  // repeat them.
  if (sq5::DeferStitchLines(dc, pts, n, visible, kChunk)) return;
  std::vector<QPoint> dots;
  // Neighbouring chunks share an end point, so no segment is lost between them: 600 points give
  // runs 0..256, 256..512 and 512..599. A single point gives no chunk.
  for (int b = 0; b < n - 1; b += kChunk) {
    const int e = std::min(b + kChunk, n - 1);
    if (!sq5::PointsMeet(pts + b, e - b + 1, visible)) continue;
    sq5::Polyline(dc, pts + b, e - b + 1, sq5::g_MergeDropsOnOnePixel);
    // Stopping before e leaves the shared point to the next chunk, so it gets one dot at most, and
    // the last needle point gets none.
    for (int i = b; i < e; ++i) {
      const int dx = pts[i + 1].x - pts[i].x, dy = pts[i + 1].y - pts[i].y;
      if (sq5::IsDotStep(dx, dy)) dots.emplace_back(pts[i].x, pts[i].y);
    }
  }
  // Dots wait until all chunks are drawn, as later stitch lines would otherwise run over them.
  if (dots.empty()) return;
  const QPen pen = dc->pen();
  dc->setPen(MakePen(RGB(255, 255, 255), 1));
  if (sq5::g_MergeDropsOnOnePixel) {
    sq5::PlotPoints(dc, dots.data(), int(dots.size()));
  } else {
    sq5::FlushDirectPlots(dc);
    dc->drawPoints(dots.data(), int(dots.size()));
  }
  dc->setPen(pen);
}

void DrawNeedleMarkers(QPainter* dc, CSewing* s, int n, CSewing* previous,
                       const QRect& visible) {
  SavedDrawingState saved(dc);
  SelectSolid(dc, RGB(0, 0, 0), g_ToolState == sq5::kStateNeedlePointTrace ? 7 : 1);
  sq5::DrawNeedleMarkerRun(dc, s, s->displayPoints.data(), n, visible);
  // The previous element's last marker is drawn again because this element's jump and stitches may
  // have covered it. The count is checked first, since pn - 1 is used as an index.
  if (previous != nullptr) {
    const int pn = sq5::UsableNeedleCount(*previous);
    if (pn > 0) {
      const IntPoint p = previous->displayPoints[pn - 1];
      if (visible.contains(p.x, p.y)) DrawNeedlePointMarker(dc, p.x, p.y, previous, pn - 1);
    }
  }
}

// Gives null for the first element and for one that is not in the document's list. GetPrev moves
// pos one place back, so the element is read from pos afterwards.
CSewing* ListPredecessor(CSewing* s) {
  CVRD42KDoc* doc = GetEditDoc();
  if (doc == nullptr) return nullptr;
  POSITION pos = doc->sewingList.Find(s);
  if (pos == nullptr) return nullptr;
  doc->sewingList.GetPrev(pos);
  return pos != nullptr ? doc->sewingList.GetAt(pos) : nullptr;
}

void PaintStitchesAfter(QPainter* dc, CSewing* s, CSewing* previous) {
  const int n = sq5::UsableNeedleCount(*s);
  if (n < 1) return;
  const QRect visible = sq5::VisibleViewRect(dc);
  // The jump is drawn before the box test because it starts at the previous needle position, which
  // can lie outside this element's extents. It may cross the view even when no stitch does.
  if (HasJump(*s)) DrawJump(dc, *s, true, RGB(0, 0, 255), visible);
  QRect box;
  // Unusable extents don't cull: the element is then drawn, and DrawStitchLines still tests each
  // chunk.
  if (sq5::ElementViewBox(s->minPoint, s->maxPoint, s->startPoint, g_Zoom, 8, &box) &&
      !box.intersects(visible))
    return;
  DrawStitchLines(dc, s->displayPoints.data(), n, visible);
  if (g_ShowNeedlePoints == 1) {
    sq5::FlushDirectPlots(dc);
    DrawNeedleMarkers(dc, s, n, previous, visible);
  }
}

}  // namespace

// Draws one shape or point shape in the colour of its kind, and nothing for an unknown kind. If
// both pointers are given, the shape wins. Kind -1 selects the inverting raster operation, so
// painting the same element a second time takes it off again.
void DrawElement(QPainter* dc, CShape* shape, CPntShape* pointShape, int kind) {
  COLORREF colour = 0;
  if (!sq5::ShapeKindColour(kind, &colour)) return;
  if (shape != nullptr) {
    if (shape->pointCount < 2 || !ShapeVisible(dc, *shape)) return;
  } else if (pointShape == nullptr || pointShape->pointCount < 1) {
    return;
  }
  SavedDrawingState saved(dc);
  SelectSolid(dc, colour, 1);
  SetRasterOp(dc, sq5::RopForKind(kind));
  if (shape != nullptr) {
    MarkShapePoints(dc, shape, g_NeedleDisplayEmphasis == 1);
    PaintShapeOutline(dc, shape);
  } else {
    PaintPointShape(dc, pointShape);
  }
}

// Unlike DrawElement, this skips the visibility test and always copies, with a pen 7 wide in
// g_RangeCheckColour.
void PaintShapeByKind(QPainter* dc, CShape* shape) {
  if (shape == nullptr || shape->pointCount < 2) return;
  SavedDrawingState saved(dc);
  SelectSolid(dc, g_RangeCheckColour, 7);
  SetRasterOp(dc, R2_COPYPEN);
  MarkShapePoints(dc, shape, false);
  PaintShapeOutline(dc, shape);
}

// The predecessor only matters for the needle markers, so the list search is skipped while they
// are hidden.
void PaintStitches(QPainter* dc, CSewing* sewing) {
  PaintStitchesAfter(dc, sewing, g_ShowNeedlePoints == 1 ? ListPredecessor(sewing) : nullptr);
}

// Draws a feed as a dotted polyline with a marker at each visible point. Any other element gets
// only the dotted line from its previous needle position to its first point, with a marker at both
// ends.
void PaintFeedElement(QPainter* dc, CSewing* sewing, int kind) {
  COLORREF colour = 0;
  if (sewing == nullptr || !sq5::FeedKindColour(kind, &colour)) return;
  const int n = sq5::UsableNeedleCount(*sewing);
  if (n < 1) return;
  SavedDrawingState saved(dc);
  SetRasterOp(dc, sq5::RopForKind(kind));
  dc->setPen(MakePen(colour, 1, true));
  dc->setBrush(Qt::NoBrush);
  const bool feed = sewing->kind == kSewFeed;
  const IntPoint* pts = sewing->displayPoints.data();
  IntPoint previous{};
  if (feed) {
    // Repeated points are kept because this pen is dotted.
    sq5::Polyline(dc, pts, n);
  } else {
    // Asks for no layer offset, whereas the jump drawn in PaintStitchesAfter includes it.
    previous = PreviousPosition(*sewing, false);
    DrawVisibleLine(dc, previous, pts[0], sq5::VisibleViewRect(dc));
  }
  sq5::FlushDirectPlots(dc);  // the markers go to the engine
  // Markers are blue only for kinds other than 0 while needle points are hidden. The raster
  // operation set above still applies to them.
  const COLORREF marker =
      (kind != 0 && g_ShowNeedlePoints != 1) ? RGB(0, 0, 255) : RGB(0, 0, 0);
  SelectSolid(dc, marker, g_ToolState == sq5::kStateNeedlePointTrace ? 7 : 1);
  if (!feed) {
    // The previous position belongs to no needle point of this element, so no element is passed
    // along.
    DrawNeedlePointMarker(dc, previous.x, previous.y, nullptr, 0);
    DrawNeedlePointMarker(dc, pts[0].x, pts[0].y, sewing, 0);
    return;
  }
  const QRect visible = sq5::VisibleViewRect(dc);
  // Current-pen markers are used only with emphasis on and needle points hidden.
  const bool needleMarker = g_NeedleDisplayEmphasis != 1 || g_ShowNeedlePoints == 1;
  for (int i = 0; i < n; ++i) {
    if (!visible.contains(pts[i].x, pts[i].y)) continue;
    if (needleMarker)
      DrawNeedlePointMarker(dc, pts[i].x, pts[i].y, sewing, i);
    else
      DrawPointMarkerCurrentPen(dc, pts[i].x, pts[i].y);
  }
}

namespace sq5 {

void DrawSewingAfter(QPainter* dc, CSewing* sewing, CSewing* previous, int kind) {
  if (sewing == nullptr || sewing->kind == kSewNone) return;
  // Feeds branch off first because they take their colours from FeedKindColour, not from the
  // sewing table.
  if (sewing->kind == kSewFeed) {
    PaintFeedElement(dc, sewing, kind);
    return;
  }
  COLORREF colour = 0;
  if (!SewingKindColour(kind, &colour) || UsableNeedleCount(*sewing) < 1) return;
  // Declared ahead of the batch and so destroyed after it: the batch closes while this element's
  // pen and raster operation are still set.
  SavedDrawingState saved(dc);
  SelectSolid(dc, colour, 1);
  SetRasterOp(dc, RopForKind(kind));
  // An element drawn alone (the current one over the pattern, its
  // neighbours) is collected as the pattern's are (in the pattern's own
  // batch, it is one of them): a long one is walked straight from its
  // display points, its chunks shared out among the pool's threads.
  DirectPlotBatch batch(dc);
  PaintStitchesAfter(dc, sewing, previous);
}

}  // namespace sq5

void DrawSewing(QPainter* dc, CSewing* sewing, int kind) {
  // Turning away undrawable elements here also spares them the search for a predecessor.
  if (sewing == nullptr || sewing->kind == kSewNone || sq5::UsableNeedleCount(*sewing) < 1) return;
  sq5::DrawSewingAfter(dc, sewing,
                       g_ShowNeedlePoints == 1 && sewing->kind != kSewFeed
                           ? ListPredecessor(sewing)
                           : nullptr,
                       kind);
}
