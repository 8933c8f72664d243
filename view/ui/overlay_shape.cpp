// The shape marks of the overlay canvas (view/overlay_canvas.h): the points
// picked on a shape, the input points with the lines or arcs they make, and
// the painters the shape tools use for them.
#include <cmath>
#include <vector>

#include "app/document.h"
#include "app/editor_globals.h"
#include "app/settings.h"
#include "kernel/arcs.h"
#include "view/paint_state.h"
#include "view/tool_ids.h"
#include "view/ui/marks_overlays.h"
#include "view/ui/marks_points_paint.h"
#include "view/ui/overlay_canvas_qt.h"
#include "view/ui/paint_dc.h"
#include "view/ui/paint_markers.h"
#include "view/tool.h"
#include "view/view_globals.h"

using sq5::InputPointScreenOr0;
using sq5::InputPointScreenCount;

namespace {

// Walks the list from its head and compares positions instead of following pos, so a position that
// is not in this list ends in nullptr. listPosition is counted from 1: the third element gives 3,
// while 0 goes with a null result.
template <class T>
T* AtPosition(const CTypedPtrList<T*>& list, POSITION pos, int* listPosition) {
  *listPosition = 0;
  if (pos == nullptr) return nullptr;
  int k = 0;
  for (POSITION p = list.GetHeadPosition(); p != nullptr;) {
    // GetNext moves p on to the next entry, so the position of the element it returns has to be
    // kept beforehand.
    POSITION here = p;
    T* e = list.GetNext(p);
    ++k;
    if (here == pos) {
      *listPosition = k;
      return e;
    }
  }
  return nullptr;
}

// Kind 3 means the current element is in pointShapeList at g_CurPointShapePos; for other kinds the
// shape marks look in shapeList at g_CurShapePos.
bool PointData() { return g_CurElementKind == 3; }

// The red marker on a shape point (the plain marker with emphasis).
void RedShapeMarker(QPainter* dc, int x, int y) {
  if (g_NeedleDisplayEmphasis == 1)
    DrawPlainPointMarker(dc, x, y, RGB(255, 0, 0), R2_COPYPEN);
  else
    DrawPointMarker(dc, x, y, RGB(255, 0, 0), R2_COPYPEN);
}

bool Selected(int i) {
  // The selection can be shorter than the element's point list; an index outside it counts as not
  // selected.
  return i >= 0 && static_cast<size_t>(i) < g_NeedlePointSelection.size() &&
         g_NeedlePointSelection[static_cast<size_t>(i)] != 0;
}

// The point picked on the current element (view point e0, point index).
void PickedShapePointAt(QPainter* dc, IntPoint e0, int index) {
  CVRD42KDoc* doc = GetEditDoc();
  if (doc == nullptr) return;
  int position = 0;
  if (PointData()) {
    CPntShape* ps = AtPosition(doc->pointShapeList, g_CurPointShapePos, &position);
    if (ps != nullptr) DrawPointShapeMarkers(dc, ps, e0.x, e0.y, index, position);
  } else {
    CShape* shape = AtPosition(doc->shapeList, g_CurShapePos, &position);
    if (shape != nullptr) DrawShapePointMarkers(dc, shape, e0.x, e0.y, index, position);
  }
  // Drawn last so that the red marker lies over the element's own markers, and drawn even when the
  // current element is not found in its list.
  RedShapeMarker(dc, e0.x, e0.y);
}

// Shared by point shapes and shapes, which differ only in the painter passed as inElement. That
// painter runs once, after the loop, so its markers go over the red ones.
template <class T>
void MarkSelectedPoints(QPainter* dc, T* element, int position,
                        void (*inElement)(QPainter*, T*, int, int, int, int)) {
  if (element == nullptr) return;
  int current = -1;
  for (size_t i = 0; i < element->displayPoints.size(); ++i) {
    if (!Selected(static_cast<int>(i))) continue;
    const IntPoint p = element->displayPoints[i];
    RedShapeMarker(dc, p.x, p.y);
    // The current point is recognised by its screen position. Where several selected points share
    // that position, the first one is taken; if no selected point stands there, only the red
    // markers are drawn.
    if (current < 0 && p.x == g_CurPointScreenX && p.y == g_CurPointScreenY)
      current = static_cast<int>(i);
  }
  if (current >= 0) inElement(dc, element, g_CurPointScreenX, g_CurPointScreenY, current, position);
}

// The selected points of the current element in red.
void SelectedShapePointsIn(QPainter* dc) {
  CVRD42KDoc* doc = GetEditDoc();
  if (doc == nullptr) return;
  int position = 0;
  if (PointData())
    MarkSelectedPoints(dc, AtPosition(doc->pointShapeList, g_CurPointShapePos, &position),
                       position, &DrawPointShapeMarkersInElement);
  else
    MarkSelectedPoints(dc, AtPosition(doc->shapeList, g_CurShapePos, &position), position,
                       &DrawShapeMarkersInElement);
}

// The markers of the current shape around its corner at `at`.
void PickedCornerAt(QPainter* dc, IntPoint at) {
  CVRD42KDoc* doc = GetEditDoc();
  if (doc == nullptr) return;
  int position = 0;
  CShape* shape = AtPosition(doc->shapeList, g_CurShapePos, &position);
  // A corner is known only by its view point, so -1 is passed in place of a point index.
  if (shape != nullptr)
    DrawShapePointMarkers(dc, shape, at.x, at.y, -1, position);
  RedShapeMarker(dc, at.x, at.y);
}

// The kind of shape the input points make: the shape-input tool's own kind,
// or for adding shape points the current element's.
int InputShapeKind() {
  // The result is compared with the kShape constants in InputFigure, so a shape-input tool's id
  // has to equal the kind it makes. 9 stands for point data, and 0 is returned when there is no
  // document or current shape.
  if (g_SubTool != sq5::kSubAddShapePoint) return g_SubTool;
  if (PointData()) return 9;
  CVRD42KDoc* doc = GetEditDoc();
  int position = 0;
  CShape* shape = doc != nullptr ? AtPosition(doc->shapeList, g_CurShapePos, &position) : nullptr;
  return shape != nullptr ? shape->kind : 0;
}

void InputLines(QPainter* dc, bool fromEntry0) {
  const sq5::ToolInput in = sq5::SharedToolInput();
  const int n = InputPointScreenCount(in);
  for (int i = fromEntry0 ? 1 : 2; i <= n; ++i)
    DrawLine(dc, InputPointScreenOr0(in, i - 1).x, InputPointScreenOr0(in, i - 1).y, InputPointScreenOr0(in, i).x, InputPointScreenOr0(in, i).y);
}

// The input points in blue with the figure they make by shape kind.
void InputFigure(QPainter* dc) {
  const sq5::ToolInput in = sq5::SharedToolInput();
  const int n = InputPointScreenCount(in);
  if (n < 1 || g_SubTool == sq5::kSubDeleteShapePoint || g_SubTool == sq5::kSubMoveShapePoint)
    return;
  sq5::SavedDrawingState saved(dc);
  dc->setPen(sq5::MakePen(RGB(0, 0, 255), 1));
  dc->setBrush(sq5::ToQColor(RGB(0, 0, 255)));
  sq5::SetRasterOp(dc, R2_COPYPEN);
  const int kind = InputShapeKind();
  // Point data gets its cross-circle markers in the switch below, so the ordinary markers are left
  // out here.
  if (kind != 9)
    for (int i = 1; i <= n; ++i) {
      if (g_NeedleDisplayEmphasis == 1)
        DrawPointMarkerCurrentPen(dc, InputPointScreenOr0(in, i).x, InputPointScreenOr0(in, i).y);
      else
        DrawNeedlePointMarker(dc, InputPointScreenOr0(in, i).x, InputPointScreenOr0(in, i).y, nullptr, 0);
    }
  switch (kind) {
    case kShapePolyline:
    case kShapePolygon:
      // Points added to an existing shape are joined to entry 0; a new shape begins at input point
      // 1.
      InputLines(dc, g_SubTool == sq5::kSubAddShapePoint);
      break;
    case kShapeArc:
      // When points are added to an existing arc, only their markers are shown.
      if (g_SubTool != sq5::kSubAddShapePoint) DrawShapeInputPreview(dc, R2_COPYPEN);
      break;
    case kShapeOpenCompound:
    case kShapeClosedCompound: {
      int partKind = 0;
      // The test order matters: partKind is meaningful only after CompositePartOf has returned a
      // part index of 0 or more. Lines are drawn only if the picked point is in a polyline part;
      // otherwise the markers stand alone.
      if (g_SubTool == sq5::kSubAddShapePoint &&
          sq5::CompositePartOf(g_PickedShape, g_CurNeedleIndex, &partKind) >= 0 &&
          partKind == kSegmentPolyline)
        InputLines(dc, true);
      break;
    }
    case 9:
      for (int i = 1; i <= n; ++i) DrawCrossCircleMarker(dc, InputPointScreenOr0(in, i).x, InputPointScreenOr0(in, i).y);
      break;
    default:
      break;
  }
}

}  // namespace

void DrawCrossCircleMarker(QPainter* dc, int x, int y) {
  const QBrush brush = dc->brush();
  // InputFigure sets a solid blue brush, which would fill the small circle, so the brush is taken
  // off for the ellipse and then put back for the caller.
  dc->setBrush(Qt::NoBrush);
  dc->drawEllipse(QPoint(x, y), 2, 2);
  dc->setBrush(brush);
  dc->drawLine(x - 4, y, x + 4, y);
  dc->drawLine(x, y - 4, x, y + 4);
}

void DrawLine(QPainter* dc, int x0, int y0, int x1, int y1) { dc->drawLine(x0, y0, x1, y1); }

void DrawShapeInputPreview(QPainter* dc, int mode) {
  const sq5::ToolInput in = sq5::SharedToolInput();
  const int n = InputPointScreenCount(in);
  if (n < 2) return;
  sq5::SavedDrawingState saved(dc);
  dc->setBrush(Qt::NoBrush);
  sq5::SetRasterOp(dc, mode);
  int k = 1;
  for (; k + 2 <= n; k += 2) {
    const IntPoint p0 = InputPointScreenOr0(in, k), p1 = InputPointScreenOr0(in, k + 1), p2 = InputPointScreenOr0(in, k + 2);
    double cx = 0, cy = 0;
    const int side = GetPointSideOfLine(p0.x, p0.y, p1.x, p1.y, p2.x, p2.y);
    // The side is tested first, so the circle is not computed for points already known to lie in a
    // line. A nonzero result from CircleFrom3Points is handled the same way.
    if (side == 0 || CircleFrom3Points(p0.x, p0.y, p1.x, p1.y, p2.x, p2.y, &cx, &cy) != 0) {
      // Three points in a line make no arc: show them joined.
      DrawLine(dc, p0.x, p0.y, p1.x, p1.y);
      DrawLine(dc, p1.x, p1.y, p2.x, p2.y);
      continue;
    }
    const double r = std::hypot(p2.x - cx, p2.y - cy);
    // Nearly straight triples give huge radii and are left undrawn. Written as a negated
    // comparison, the test also rejects a radius that is not a number.
    if (!(r < 2000000.0)) continue;
    const QPointF a(p0.x, p0.y), b(p2.x, p2.y);
    // Two arcs of the circle join the same end points; the order in which they are passed selects
    // the one on the side of the middle point.
    if (side == 1)
      sq5::DrawArc(dc, cx, cy, r, a, b);
    else
      sq5::DrawArc(dc, cx, cy, r, b, a);
  }
  if (k < n) DrawLine(dc, InputPointScreenOr0(in, k).x, InputPointScreenOr0(in, k).y, InputPointScreenOr0(in, n).x, InputPointScreenOr0(in, n).y);
}

namespace sq5 {

// Unlike the needle-point marks, these are not wrapped in a black pen; the helpers receive the
// painter as it stands.
void QtOverlayCanvas::PickedShapePointMarker(IntPoint at) { RedShapeMarker(dc_, at.x, at.y); }
void QtOverlayCanvas::PickedShapePoint(IntPoint at, int index) { PickedShapePointAt(dc_, at, index); }
void QtOverlayCanvas::PickedCorner(IntPoint at) { PickedCornerAt(dc_, at); }
void QtOverlayCanvas::SelectedShapePoints() { SelectedShapePointsIn(dc_); }
void QtOverlayCanvas::ShapeInputFigure() { InputFigure(dc_); }

}  // namespace sq5
