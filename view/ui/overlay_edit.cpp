// The needle-point marks of the overlay canvas (view/overlay_canvas.h): what
// the needle-point, sewing-input and command tools show around the points
// they pick, the input points with their lines, the feed being input and the
// identical needle points.
#include <algorithm>
#include <vector>

#include "app/editor_globals.h"
#include "app/settings.h"
#include "kernel/rounding.h"
#include "view/identical_points.h"
#include "view/paint_state.h"
#include "view/ui/info_windows.h"
#include "view/ui/layer_markers.h"
#include "view/ui/marks_overlays.h"
#include "view/ui/marks_points_paint.h"
#include "view/ui/overlay_canvas_qt.h"
#include "view/ui/paint_dc.h"
#include "view/ui/paint_elements.h"
#include "view/ui/paint_markers.h"
#include "view/tool.h"
#include "view/view_globals.h"

using sq5::CurrentOverlaySewing;
using sq5::InputPointScreenOr0;
using sq5::InputPointScreenCount;
using sq5::NeedleView;
using sq5::RedPointMarker;

namespace {

bool Selected(int i) {
  return i >= 0 && static_cast<size_t>(i) < g_NeedlePointSelection.size() &&
         g_NeedlePointSelection[static_cast<size_t>(i)] != 0;
}

// Markers of the current sewing element around (x, y) at index (-1: found
// by position), the red marker at the red point and the other-layer marker.
void MarkersWithRed(QPainter* dc, IntPoint around, int index, IntPoint red) {
  int position = 0;
  CSewing* s = CurrentOverlaySewing(&position);
  if (s != nullptr) DrawCurrentPointMarkers(dc, s, around.x, around.y, index, position, 0);
  RedPointMarker(dc, red.x, red.y);
  DrawLayerPointMarker(dc, s, g_CurNeedleIndex, 1);
}

// A line through input points (from entry 0 when asked) with a needle-point
// marker at each input point; with emphasis the markers go over the lines.
void InputPolyline(QPainter* dc, bool fromEntry0) {
  const sq5::ToolInput in = sq5::SharedToolInput();
  const int n = InputPointScreenCount(in);
  if (n < 1) return;
  std::vector<IntPoint> pts;
  if (fromEntry0) pts.push_back(InputPointScreenOr0(in, 0));
  for (int i = 1; i <= n; ++i) pts.push_back(InputPointScreenOr0(in, i));
  const bool later = g_NeedleDisplayEmphasis == 1;
  for (size_t i = 0; i < pts.size(); ++i) {
    if (i > 0) DrawLine(dc, pts[i - 1].x, pts[i - 1].y, pts[i].x, pts[i].y);
    const bool input = !fromEntry0 || i > 0;
    if (input && !later) DrawNeedlePointMarker(dc, pts[i].x, pts[i].y, nullptr, 0);
  }
  if (later)
    for (int i = 1; i <= n; ++i) {
      const IntPoint p = InputPointScreenOr0(in, i);
      DrawNeedlePointMarker(dc, p.x, p.y, nullptr, 0);
    }
}

// The circle marks at the point of the first picked index of the element.
void FirstPickCircle(QPainter* dc, CSewing* s) {
  const sq5::ToolInput in = sq5::SharedToolInput();
  CObject* e = nullptr;
  int needle = 0;
  IntPoint p{};
  if (!sq5::ToolPick(in, 0, &e, &needle) || !NeedleView(s, needle, &p)) return;
  DrawLayerCircleMarker(dc, s, needle, R2_COPYPEN);
  DrawRedCircleMark(dc, p.x, p.y, R2_COPYPEN);
}

// Every selected point in red, the within-element markers at the current
// one.
void SelectedPoints(QPainter* dc) {
  int position = 0;
  CSewing* s = CurrentOverlaySewing(&position);
  if (s == nullptr) return;
  const int n = sq5::UsableNeedleCount(*s);
  int current = -1;
  for (int i = 0; i < n; ++i) {
    if (!Selected(i)) continue;
    const IntPoint p = s->displayPoints[static_cast<size_t>(i)];
    DrawLayerPointMarker(dc, s, i, 1);
    RedPointMarker(dc, p.x, p.y);
    if (current < 0 && p.x == g_CurPointScreenX && p.y == g_CurPointScreenY) current = i;
  }
  if (current >= 0)
    DrawSewingMarkersInElement(dc, s, g_CurPointScreenX, g_CurPointScreenY, current, position);
}

// The range from the first pick to the current point, or the markers around
// the current point.
void PointRange(QPainter* dc) {
  const sq5::ToolInput in = sq5::SharedToolInput();
  int position = 0;
  CSewing* s = CurrentOverlaySewing(&position);
  if (s == nullptr) return;
  CObject* e = nullptr;
  int first = 0;
  const bool picked = sq5::ToolPick(in, 0, &e, &first);
  if (sq5::ToolPickListCount(in) >= 2) {
    const int n = sq5::UsableNeedleCount(*s);
    const int lo = std::max(0, std::min(first, g_CurNeedleIndex));
    const int hi = std::min(n - 1, std::max(first, g_CurNeedleIndex));
    for (int i = lo; i <= hi; ++i) {
      const IntPoint p = s->displayPoints[static_cast<size_t>(i)];
      RedPointMarker(dc, p.x, p.y);
      DrawLayerPointMarker(dc, s, i, 1);
    }
  } else {
    IntPoint p{};
    if (NeedleView(s, g_CurNeedleIndex, &p)) {
      DrawCurrentPointMarkers(dc, s, p.x, p.y, g_CurNeedleIndex, position, 0);
      RedPointMarker(dc, p.x, p.y);
    }
  }
  if (picked) FirstPickCircle(dc, s);
}

// Every point of the point-group selection.
void PointGroup(QPainter* dc) {
  const sq5::PointSelection& record = sq5::g_PointGroupSelection;
  if (record.selectedElementCount <= 0) return;
  CVRD42KDoc* doc = GetEditDoc();
  if (doc == nullptr) return;
  // While a move is previewed the markers stand at the moved positions.
  const bool preview = record.markerDrawn != 0;
  const IntPoint shift{preview ? RoundHalfAway(record.moveOffset.x * g_Zoom) : 0,
                       preview ? RoundHalfAway(record.moveOffset.y * g_Zoom) : 0};
  size_t e = 0;
  for (CSewing* element : doc->sewingList) {
    if (e >= record.blocks.size()) break;
    const sq5::PointSelectionBlock& block = record.blocks[e++];
    if (block.selectedCount <= 0) continue;
    for (size_t i = 0; i < block.flags.size(); ++i) {
      if (block.flags[i] != sq5::kPointSelected) continue;
      IntPoint p{};
      if (!NeedleView(element, static_cast<int>(i), &p)) break;
      if (!preview) DrawLayerPointMarker(dc, element, static_cast<int>(i), 1);
      RedPointMarker(dc, p.x + shift.x, p.y + shift.y);
    }
  }
}

// The input points of a point sewing so far.
void InputPoints(QPainter* dc) {
  const sq5::ToolInput in = sq5::SharedToolInput();
  if (InputPointScreenCount(in) < 1) return;
  DrawNeedlePointMarker(dc, InputPointScreenOr0(in, 1).x, InputPointScreenOr0(in, 1).y, nullptr, 0);
  InputPolyline(dc, false);
}

// The parameter change: with a command shown in the command window the
// point after the current one is that command's and gets the green marker.
void ParameterChange(QPainter* dc) {
  const sq5::ToolInput in = sq5::SharedToolInput();
  const bool shown = g_CommandInfoDlg != nullptr && g_InfoCommand != nullptr;
  int position = 0;
  CSewing* s = CurrentOverlaySewing(&position);
  if (s != nullptr)
    DrawCurrentPointMarkers(dc, s, g_CurPointScreenX, g_CurPointScreenY, -1, position,
                            shown ? 1 : 0);
  const IntPoint e0 = InputPointScreenOr0(in, 0);
  DrawPointMarker(dc, e0.x, e0.y, shown ? RGB(0, 255, 0) : RGB(255, 0, 0), R2_COPYPEN);
  DrawLayerPointMarker(dc, s, g_CurNeedleIndex, 1);
}

void IdenticalPoints(QPainter* dc) {
  if (g_IdenticalElementIndex == 0)
    MarkIdenticalPoints(dc);
  else if (g_IdenticalRunStart != 0)
    MarkCurrentIdenticalRun(dc);
}

}  // namespace

void DrawFeedInputOverlay(QPainter* dc, bool fromEntry0) {
  const sq5::ToolInput in = sq5::SharedToolInput();
  const int n = InputPointScreenCount(in);
  if (n < 1) return;
  sq5::SavedDrawingState saved(dc);
  dc->setPen(sq5::MakePen(RGB(0, 0, 255), 1, true));
  dc->setBrush(Qt::NoBrush);
  sq5::SetRasterOp(dc, R2_COPYPEN);
  if (fromEntry0)
    DrawLine(dc, InputPointScreenOr0(in, 0).x, InputPointScreenOr0(in, 0).y, InputPointScreenOr0(in, 1).x,
             InputPointScreenOr0(in, 1).y);
  for (int i = 2; i <= n; ++i) DrawLine(dc, InputPointScreenOr0(in, i - 1).x, InputPointScreenOr0(in, i - 1).y, InputPointScreenOr0(in, i).x, InputPointScreenOr0(in, i).y);
  const bool needleMarker = g_ShowNeedlePoints == 1 && g_NeedleDisplayEmphasis == 1;
  dc->setPen(sq5::MakePen(RGB(0, 0, 255), 1));
  dc->setBrush(sq5::ToQColor(RGB(0, 0, 255)));
  for (int i = 1; i <= n; ++i) {
    if (needleMarker)
      DrawNeedlePointMarker(dc, InputPointScreenOr0(in, i).x, InputPointScreenOr0(in, i).y, nullptr, 0);
    else
      DrawPointMarkerCurrentPen(dc, InputPointScreenOr0(in, i).x, InputPointScreenOr0(in, i).y);
  }
}

namespace sq5 {

namespace {

// The marks of the needle-point tools go over a black pen.
template <class Paint>
void InBlack(QPainter* dc, Paint paint) {
  SavedDrawingState saved(dc);
  dc->setPen(MakePen(RGB(0, 0, 0), 1));
  paint();
}

}  // namespace

void QtOverlayCanvas::CurrentPointMarkers(IntPoint around, int index, IntPoint red) {
  InBlack(dc_, [&] { MarkersWithRed(dc_, around, index, red); });
}
void QtOverlayCanvas::PointerPointMarkers() {
  InBlack(dc_, [&] { CurrentPointPickMarkers(dc_); });
}
void QtOverlayCanvas::RedPointMarker(IntPoint at) {
  InBlack(dc_, [&] { sq5::RedPointMarker(dc_, at.x, at.y); });
}
void QtOverlayCanvas::CurrentNeedleLayerMarker() {
  InBlack(dc_, [&] {
    int position = 0;
    DrawLayerPointMarker(dc_, CurrentOverlaySewing(&position), g_CurNeedleIndex, 1);
  });
}
void QtOverlayCanvas::PickedNeedlePoint(int k, bool layerMarkerFirst) {
  InBlack(dc_, [&] {
    int needle = 0;
    CSewing* picked = PickedSewing(k, &needle);
    IntPoint p{};
    if (!NeedleView(picked, needle, &p)) return;
    if (layerMarkerFirst) DrawLayerPointMarker(dc_, picked, needle, 1);
    sq5::RedPointMarker(dc_, p.x, p.y);
    if (!layerMarkerFirst) DrawLayerPointMarker(dc_, picked, needle, 1);
  });
}
void QtOverlayCanvas::FirstPickCircle() {
  InBlack(dc_, [&] {
    int position = 0;
    if (CSewing* s = CurrentOverlaySewing(&position)) ::FirstPickCircle(dc_, s);
  });
}
void QtOverlayCanvas::SelectedNeedlePoints() {
  InBlack(dc_, [&] { SelectedPoints(dc_); });
}
void QtOverlayCanvas::NeedlePointRange() {
  InBlack(dc_, [&] { PointRange(dc_); });
}
void QtOverlayCanvas::PointGroupSelection() {
  InBlack(dc_, [&] { PointGroup(dc_); });
}
void QtOverlayCanvas::InputPolyline(bool fromEntry0) {
  InBlack(dc_, [&] { ::InputPolyline(dc_, fromEntry0); });
}
void QtOverlayCanvas::SewingInputPoints() {
  InBlack(dc_, [&] { InputPoints(dc_); });
}
void QtOverlayCanvas::FeedInput(bool fromEntry0) {
  InBlack(dc_, [&] { DrawFeedInputOverlay(dc_, fromEntry0); });
}
void QtOverlayCanvas::ShapeOutline(CShape* shape) {
  InBlack(dc_, [&] { DrawElement(dc_, shape, nullptr, 0); });
}
void QtOverlayCanvas::InvertedLine(IntPoint from, IntPoint to) {
  InBlack(dc_, [&] {
    SetRasterOp(dc_, R2_NOTXORPEN);
    DrawLine(dc_, from.x, from.y, to.x, to.y);
  });
}
void QtOverlayCanvas::ParameterChangeMarkers() {
  InBlack(dc_, [&] { ParameterChange(dc_); });
}
void QtOverlayCanvas::IdenticalPointMarks() {
  InBlack(dc_, [&] { IdenticalPoints(dc_); });
}

}  // namespace sq5
