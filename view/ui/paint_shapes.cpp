// Shape and point-shape painters with the caller's pen.
#include <algorithm>
#include <cmath>
#include <vector>

#include "app/editor_globals.h"
#include "kernel/arcs.h"
#include "kernel/rounding.h"
#include "kernel/splines.h"
#include "view/ui/paint_dc.h"
#include "view/ui/paint_elements.h"

namespace {

// Absolute data positions of a shape's point list ([0] absolute, then moves).
std::vector<IntPoint> AbsolutePositions(const CShape& shape, int count) {
  // Stored points (10, 20) and (5, -3) give (10, 20) and (15, 17). The sums are kept in 64 bits
  // and clamped only when written out, so a total beyond the 32-bit range does not wrap and a
  // later move back still counts from the true position.
  std::vector<IntPoint> out(static_cast<size_t>(count));
  int64_t x = 0, y = 0;
  for (int i = 0; i < count; ++i) {
    x += shape.points[i].x;
    y += shape.points[i].y;
    out[i] = {int32_t(std::clamp<int64_t>(x, INT32_MIN, INT32_MAX)),
              int32_t(std::clamp<int64_t>(y, INT32_MIN, INT32_MAX))};
  }
  return out;
}

// The number of points that may be indexed: a negative count becomes 0, and the count never
// exceeds the stored points or, outside thumbnail drawing, the display points.
int UsablePointCount(const CShape& shape) {
  size_t n = static_cast<size_t>(std::max(shape.pointCount, 0));
  n = std::min(n, shape.points.size());
  if (g_ThumbnailDrawing != 1) n = std::min(n, shape.displayPoints.size());
  return static_cast<int>(n);
}

// A data coordinate on the view (or the thumbnail) axis.
double MapCoordinate(double v, int axis) {
  // The thumbnail branch rounds in data units before scaling, then truncates as
  // ShapePointsToScreen does, so circle edges and points agree. With scale 0.5 and offset 10, 41
  // becomes 20.5, then 20, then 10. On the view the scaled value is rounded instead: 10.3 at zoom
  // 2 gives 21.
  if (g_ThumbnailDrawing == 1) {
    const int offset = axis == 0 ? g_ThumbnailOffset.x : g_ThumbnailOffset.y;
    return std::trunc(RoundHalfAway(v) * g_ThumbnailScale) - offset;
  }
  return RoundHalfAway(v * g_Zoom);
}

// The points the shape is drawn through: display points, or the stored
// points mapped into the thumbnail.
std::vector<IntPoint> ScreenPoints(const CShape& shape, int count) {
  if (g_ThumbnailDrawing != 1)
    return std::vector<IntPoint>(shape.displayPoints.begin(), shape.displayPoints.begin() + count);
  std::vector<IntPoint> out(static_cast<size_t>(count));
  // Every point from index 0 on has to pass through this sum in order, since later points are
  // stored as moves.
  IntPoint sum{0, 0};
  for (int i = 0; i < count; ++i) out[i] = ShapePointsToScreen(shape.points[i], &sum);
  return out;
}

// Maps the circle's four extremes instead of its centre and radius, so its outline follows the
// rounding of the points. At zoom 1, centre 10.4 and radius 5 give edges 5 and 15, hence centre 10
// and radius 5. On false the outputs are untouched.
bool MappedCircle(double cx, double cy, double r, double limit, QPointF* centre, double* radius) {
  const double left = MapCoordinate(cx - r, 0), right = MapCoordinate(cx + r, 0);
  const double top = MapCoordinate(cy + r, 1), bottom = MapCoordinate(cy - r, 1);
  for (double v : {left, right, top, bottom})
    if (!(std::fabs(v) < limit)) return false;
  *centre = QPointF((left + right) / 2.0, (top + bottom) / 2.0);
  *radius = (right - left) / 2.0;
  return true;
}

QPointF MappedPoint(IntPoint p) { return QPointF(MapCoordinate(p.x, 0), MapCoordinate(p.y, 1)); }

// Three-point arcs over absolute positions (p0, p1, p2) = (2k, 2k+1, 2k+2).
void PaintArcs(QPainter* dc, const IntPoint* pos, int count) {
  // Neighbouring arcs share an end point: five points give the triples 0, 1, 2 and 2, 3, 4. Points
  // that do not complete a triple are left out, and fewer than three draw nothing.
  for (int k = 0; 2 * k + 2 < count; ++k) {
    const IntPoint p0 = pos[2 * k], p1 = pos[2 * k + 1], p2 = pos[2 * k + 2];
    double cx = 0, cy = 0;
    // A triple without a circle ends the whole run, so the arcs after it are not drawn either.
    if (CircleFrom3Points(p0.x, p0.y, p1.x, p1.y, p2.x, p2.y, &cx, &cy) != 0) return;
    const int side = GetPointSideOfLine(p0.x, p0.y, p1.x, p1.y, p2.x, p2.y);
    if (side == 0) return;
    const double r = std::hypot(p2.x - cx, p2.y - cy);
    QPointF centre;
    double radius = 0;
    if (!MappedCircle(cx, cy, r, 2000000.0, &centre, &radius)) return;
    const QPointF a = MappedPoint(p0), m = MappedPoint(p1), b = MappedPoint(p2);
    // Equal ends stand for a full circle in DrawArc, as PaintCircleShape uses it, so an arc shrunk
    // to one view point is skipped.
    if (a == m && m == b) continue;
    // The side on which the third point lies gives the turning direction. Swapping the ends makes
    // the arc run through the middle point and not round the other way.
    if (side == 1)
      sq5::DrawArc(dc, centre.x(), centre.y(), radius, a, b);
    else
      sq5::DrawArc(dc, centre.x(), centre.y(), radius, b, a);
  }
}

// The spline's drawing polyline from the kernel; the buffer grows while the
// kernel reports too many points, so no spline is cut short.
void PaintSpline(QPainter* dc, const IntPoint* screen, const IntPoint* absolute, int count) {
  if (count < 2) return;
  const bool thumb = g_ThumbnailDrawing == 1;
  // Tries room for 5000, 20000, 80000, 320000 and 1280000 points. Result 4 asks for the next size;
  // any other failure, or a fifth 4, draws nothing.
  for (int capacity = 5000; capacity <= (1 << 22); capacity *= 4) {
    std::vector<IntPoint> out(static_cast<size_t>(capacity) + 1);
    int n = 0;
    // A thumbnail is approximated in data units at scale 1 and mapped afterwards; the view passes
    // its display points together with the zoom.
    const KernelResult r =
        thumb ? ApproximateSpline(count, absolute, absolute, capacity, 1.0, &n, out.data())
              : ApproximateSplineOnPoints(count, screen, absolute, capacity, g_Zoom, &n,
                                          out.data());
    if (r == 4) continue;
    if (r != 0 || n < 2 || n > capacity + 1) return;
    if (thumb)
      for (int i = 0; i < n; ++i)
        out[i] = {int(std::trunc(out[i].x * g_ThumbnailScale)) - g_ThumbnailOffset.x,
                  int(std::trunc(out[i].y * g_ThumbnailScale)) - g_ThumbnailOffset.y};
    sq5::Polyline(dc, out.data(), n);
    return;
  }
}

}  // namespace

IntPoint ShapePointsToScreen(IntPoint stored, IntPoint* sum) {
  // Outside thumbnail drawing the point comes back unchanged and the sum is not touched. Otherwise
  // the caller starts the sum at zero and passes the points in list order: with scale 0.5 and
  // offset (10, 0), stored (40, 20) and (20, 6) give (10, 10) and (20, 13).
  if (g_ThumbnailDrawing != 1) return stored;
  sum->x += stored.x;
  sum->y += stored.y;
  return {int(std::trunc(sum->x * g_ThumbnailScale)) - g_ThumbnailOffset.x,
          int(std::trunc(sum->y * g_ThumbnailScale)) - g_ThumbnailOffset.y};
}

void PaintPolylineShape(QPainter* dc, CShape* shape) {
  const int n = UsablePointCount(*shape);
  if (g_ThumbnailDrawing != 1 && sq5::PlotsDirectlyInside(dc, shape->displayPoints.data(), n)) {
    // Inside the view's image: stepped straight into it, points on one
    // pixel merged, the engine's pixels.
    sq5::Polyline(dc, shape->displayPoints.data(), n, true);
    return;
  }
  if (g_ThumbnailDrawing != 1) {
    // Over the image's edge (an outline long across a zoomed view): every
    // point as given, cut as the engine cuts it, stepped straight into the
    // image where the pen allows it.
    sq5::PlotPolylineAsGiven(dc, shape->displayPoints.data(), n);
    return;
  }
  const std::vector<IntPoint> pts = ScreenPoints(*shape, n);
  sq5::Polyline(dc, pts.data(), n);
}

void PaintCircleShape(QPainter* dc, CShape* shape) {
  if (UsablePointCount(*shape) < 3) return;
  // Only the first three points define the circle; further ones have no effect.
  const std::vector<IntPoint> pos = AbsolutePositions(*shape, 3);
  double cx = 0, cy = 0;
  if (CircleFrom3Points(pos[0].x, pos[0].y, pos[1].x, pos[1].y, pos[2].x, pos[2].y, &cx, &cy) != 0)
    return;
  const double r = std::hypot(pos[0].x - cx, pos[0].y - cy);
  QPointF centre;
  double radius = 0;
  if (!MappedCircle(cx, cy, r, 2000000.0, &centre, &radius)) return;
  const QPointF start = MappedPoint(pos[0]);
  sq5::DrawArc(dc, centre.x(), centre.y(), radius, start, start);
}

void PaintArcShape(QPainter* dc, CShape* shape) {
  const int n = UsablePointCount(*shape);
  const std::vector<IntPoint> pos = AbsolutePositions(*shape, n);
  // With an empty shape the data pointer may be null, which is harmless because PaintArcs reads
  // nothing below three points.
  PaintArcs(dc, pos.data(), n);
}

void PaintSplineShape(QPainter* dc, CShape* shape) {
  const int n = UsablePointCount(*shape);
  const std::vector<IntPoint> pos = AbsolutePositions(*shape, n);
  const std::vector<IntPoint> screen = ScreenPoints(*shape, n);
  PaintSpline(dc, screen.data(), pos.data(), n);
}

void PaintCompoundShape(QPainter* dc, CShape* shape) {
  const CMltLine* table = shape->segmentTable;
  if (table == nullptr || table->segmentCounts.empty()) {
    PaintPolylineShape(dc, shape);
    return;
  }
  const int n = UsablePointCount(*shape);
  const std::vector<IntPoint> pos = AbsolutePositions(*shape, n);
  const std::vector<IntPoint> screen = ScreenPoints(*shape, n);
  // Counts and kinds are separate lists, so only parts present in both are drawn.
  const size_t parts = std::min(table->segmentCounts.size(), table->segmentKinds.size());
  int first = 0;
  for (size_t p = 0; p < parts; ++p) {
    // Each later part also starts on the last point of the one before, which its stored count
    // leaves out. Counts 3 and 2 use points 0 to 2 and then 2 to 4, so `first` advances by one
    // less than the points drawn.
    const int count = table->segmentCounts[p] + (p > 0 ? 1 : 0);
    if (count < 1 || first + count > n) return;  // damaged table: stop
    switch (table->segmentKinds[p]) {
      case kSegmentArc:
        PaintArcs(dc, pos.data() + first, count);
        break;
      case kSegmentSpline:
        PaintSpline(dc, screen.data() + first, pos.data() + first, count);
        break;
      default:
        sq5::Polyline(dc, screen.data() + first, count);
        break;
    }
    first += count - 1;
  }
}

void PaintPointShape(QPainter* dc, CPntShape* pointShape) {
  // The limit follows the list that supplies the positions: stored points for a thumbnail, display
  // points otherwise. The size check inside the loop therefore matters only for thumbnails, where
  // display points may be fewer.
  size_t n = std::min(static_cast<size_t>(std::max(pointShape->pointCount, 0)),
                      g_ThumbnailDrawing == 1 ? pointShape->points.size()
                                              : pointShape->displayPoints.size());
  const QBrush brush = dc->brush();
  dc->setBrush(Qt::NoBrush);
  for (size_t i = 0; i < n; ++i) {
    IntPoint p = pointShape->displayPoints.size() > i ? pointShape->displayPoints[i] : IntPoint{};
    if (g_ThumbnailDrawing == 1) {
      // Point shapes store absolute points: no running sum.
      IntPoint sum{0, 0};
      p = ShapePointsToScreen(pointShape->points[i], &sum);
    }
    const int x = p.x, y = p.y;
    dc->drawEllipse(QRect(QPoint(x - 2, y - 2), QPoint(x + 2, y + 2)));
    dc->drawLine(x - 2, y + 1, x + 2, y + 1);
    dc->drawLine(x - 4, y, x + 4, y);
    dc->drawLine(x, y + 4, x, y - 4);
  }
  dc->setBrush(brush);
}
