// Overlays of the needle-point and sewing-input tools (tool states 50, 110,
// 120), the identical-point check (57 of 130) and the parameter change (115
// of 140), and the feed input overlay.
#include <algorithm>
#include <vector>

#include "app/editor_globals.h"
#include "app/settings.h"
#include "kernel/rounding.h"
#include "view/identical_points.h"
#include "view/paint_state.h"
#include "view/tool_ids.h"
#include "view/ui/info_windows.h"
#include "view/ui/layer_markers.h"
#include "view/ui/marks_overlays.h"
#include "view/ui/marks_points_paint.h"
#include "view/ui/paint_dc.h"
#include "view/ui/paint_elements.h"
#include "view/ui/paint_markers.h"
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

IntPoint CurPoint() { return {g_CurPointScreenX, g_CurPointScreenY}; }

// A line through input points (from entry 0 when asked) with a needle-point
// marker at each input point; with emphasis the markers go over the lines.
void InputPolyline(QPainter* dc, bool fromEntry0) {
  const int n = InputPointScreenCount();
  if (n < 1) return;
  std::vector<IntPoint> pts;
  if (fromEntry0) pts.push_back(InputPointScreenOr0(0));
  for (int i = 1; i <= n; ++i) pts.push_back(InputPointScreenOr0(i));
  const bool later = g_NeedleDisplayEmphasis == 1;
  for (size_t i = 0; i < pts.size(); ++i) {
    if (i > 0) DrawLine(dc, pts[i - 1].x, pts[i - 1].y, pts[i].x, pts[i].y);
    const bool input = !fromEntry0 || i > 0;
    if (input && !later) DrawNeedlePointMarker(dc, pts[i].x, pts[i].y, nullptr, 0);
  }
  if (later)
    for (int i = 1; i <= n; ++i) {
      const IntPoint p = InputPointScreenOr0(i);
      DrawNeedlePointMarker(dc, p.x, p.y, nullptr, 0);
    }
}

bool CurrentIsFeed() {
  int position = 0;
  CSewing* s = CurrentOverlaySewing(&position);
  return s != nullptr && s->kind == kSewFeed;
}

// Add needle point: the point picked before the input and the new points.
void AddNeedlePointOverlay(QPainter* dc) {
  if (g_ToolPickPending != 1) return;
  MarkersWithRed(dc, InputPointScreenOr0(0), g_CurNeedleIndex, InputPointScreenOr0(0));
  if (CurrentIsFeed())
    DrawFeedInputOverlay(dc);
  else
    InputPolyline(dc, true);
}

// The circle marks at the point of the first picked index of the element.
void FirstPickCircle(QPainter* dc, CSewing* s) {
  CObject* e = nullptr;
  int needle = 0;
  IntPoint p{};
  if (!sq5::ToolPick(0, &e, &needle) || !NeedleView(s, needle, &p)) return;
  DrawLayerCircleMarker(dc, s, needle, R2_COPYPEN);
  DrawRedCircleMark(dc, p.x, p.y, R2_COPYPEN);
}

// Delete needle points (40) and move selected needle points (46): every
// selected point in red, the within-element markers at the current one.
void SelectedPointsOverlay(QPainter* dc) {
  if (g_ToolPickPending != 1) return;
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
  if (g_SubTool == sq5::kSubMoveSelectedPoints) FirstPickCircle(dc, s);
}

// Markers around the current point, the red marker on it, the other-layer
// marker; join point sewing (43) and needle-point speed (44) also mark the
// first two picks.
void CurrentPointOverlay(QPainter* dc) {
  if (g_ToolPickPending != 1) return;
  MarkersWithRed(dc, CurPoint(), -1, CurPoint());
  if (g_SubTool != sq5::kSubJoinPoints && g_SubTool != sq5::kSubPointSpeed) return;
  for (int k = 0; k < 2; ++k) {
    int needle = 0;
    CSewing* picked = sq5::PickedSewing(k, &needle);
    IntPoint p{};
    if (!NeedleView(picked, needle, &p)) continue;
    DrawLayerPointMarker(dc, picked, needle, 1);
    RedPointMarker(dc, p.x, p.y);
  }
}

// Area tatami: the outlines picked after the first, and at step 3 the XOR
// cross marks of the two direction points with the line between them.
void AreaTatamiOverlay(QPainter* dc) {
  if (g_ToolStep != 1)
    for (int k = 1; k < sq5::ToolPickListCount(); ++k)
      if (CShape* shape = sq5::PickedShapeAt(k)) DrawElement(dc, shape, nullptr, 0);
  if (g_ToolStep != 3 || InputPointScreenCount() < 2) return;
  const IntPoint a = InputPointScreenOr0(1), b = InputPointScreenOr0(2);
  DrawRedCrossMark(dc, a.x, a.y, R2_NOTXORPEN);
  DrawRedCrossMark(dc, b.x, b.y, R2_NOTXORPEN);
  sq5::SavedDrawingState saved(dc);
  sq5::SetRasterOp(dc, R2_NOTXORPEN);
  DrawLine(dc, a.x, a.y, b.x, b.y);
}

// Satin (22) and horizontal zigzag (36) at step 2: the picked input points.
void TwoOutlineOverlay(QPainter* dc) {
  if (g_ToolStep != 2) return;
  const int n = std::min(g_ToolPickCount, InputPointScreenCount());
  for (int i = 1; i <= n; ++i) RedPointMarker(dc, InputPointScreenOr0(i).x, InputPointScreenOr0(i).y);
}

// Point-group move (47): the range from the first pick to the current
// point, or the markers around the current point.
void PointRangeOverlay(QPainter* dc) {
  if (g_ToolPickPending != 1) return;
  int position = 0;
  CSewing* s = CurrentOverlaySewing(&position);
  if (s == nullptr) return;
  CObject* e = nullptr;
  int first = 0;
  const bool picked = sq5::ToolPick(0, &e, &first);
  if (sq5::ToolPickListCount() >= 2) {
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

// Point-group move (48): every point of the point-group selection.
void PointGroupOverlay(QPainter* dc) {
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

// Point sewing (21) and repeat input (35): the input points so far.
void InputPointsOverlay(QPainter* dc) {
  if (InputPointScreenCount() < 1) return;
  DrawNeedlePointMarker(dc, InputPointScreenOr0(1).x, InputPointScreenOr0(1).y, nullptr, 0);
  InputPolyline(dc, false);
}

// Parameter change (115): with a command shown in the command window the
// point after the current one is that command's and gets the green marker.
void ParameterChangeOverlay(QPainter* dc) {
  if (g_ToolPickPending != 1) return;
  const bool shown = g_CommandInfoDlg != nullptr && g_InfoCommand != nullptr;
  int position = 0;
  CSewing* s = CurrentOverlaySewing(&position);
  if (s != nullptr)
    DrawCurrentPointMarkers(dc, s, g_CurPointScreenX, g_CurPointScreenY, -1, position,
                            shown ? 1 : 0);
  const IntPoint e0 = InputPointScreenOr0(0);
  DrawPointMarker(dc, e0.x, e0.y, shown ? RGB(0, 255, 0) : RGB(255, 0, 0), R2_COPYPEN);
  DrawLayerPointMarker(dc, s, g_CurNeedleIndex, 1);
}

// Sub-tool 49: the picked point, and for a feed the feed being input.
void PickedEntryOverlay(QPainter* dc) {
  if (g_ToolPickPending != 1) return;
  const IntPoint e0 = InputPointScreenOr0(0);
  RedPointMarker(dc, e0.x, e0.y);
  int position = 0;
  DrawLayerPointMarker(dc, CurrentOverlaySewing(&position), g_CurNeedleIndex, 1);
  if (CurrentIsFeed()) DrawFeedInputOverlay(dc);
}

// Needle-point trace (tool state 50).
void TraceOverlay(QPainter* dc) {
  if (g_ToolPickPending != 1) return;
  sq5::CurrentPointPickMarkers(dc);
}

void IdenticalPointsOverlay(QPainter* dc) {
  if (g_ToolPickPending != 1) return;
  if (g_IdenticalElementIndex == 0)
    MarkIdenticalPoints(dc);
  else if (g_IdenticalRunStart != 0)
    MarkCurrentIdenticalRun(dc);
}

}  // namespace

void DrawEditModeOverlay(QPainter* dc) {
  sq5::SavedDrawingState saved(dc);
  dc->setPen(sq5::MakePen(RGB(0, 0, 0), 1));
  if (g_ToolState == sq5::kStateSewingChange) {
    if (g_SubTool == sq5::kSubIdenticalPoints) IdenticalPointsOverlay(dc);
    return;
  }
  if (g_ToolState == sq5::kStateNeedlePointTrace) {
    TraceOverlay(dc);
    return;
  }
  switch (g_SubTool) {
    case sq5::kSubAddNeedlePoint: AddNeedlePointOverlay(dc); break;
    case sq5::kSubDeleteNeedlePoint:
    case sq5::kSubMoveSelectedPoints: SelectedPointsOverlay(dc); break;
    case sq5::kSubMoveNeedlePoint:
      if (g_ToolPickPending == 1) MarkersWithRed(dc, CurPoint(), -1, InputPointScreenOr0(0));
      break;
    case sq5::kSubJoinPoints:
    case sq5::kSubPointSpeed:
    case sq5::kSubSplitElement: CurrentPointOverlay(dc); break;
    case sq5::kSubAreaTatami: AreaTatamiOverlay(dc); break;
    case sq5::kSubChangeParameter: ParameterChangeOverlay(dc); break;
    case sq5::kSubSatin:
    case sq5::kSubHorizontalZigzag: TwoOutlineOverlay(dc); break;
    case sq5::kSubMovePointRange: PointRangeOverlay(dc); break;
    case sq5::kSubPointGroupMove: PointGroupOverlay(dc); break;
    case sq5::kSubPointSewing:
    case sq5::kSubRepeatInput: InputPointsOverlay(dc); break;
    case sq5::kSubSplitFeed: PickedEntryOverlay(dc); break;
    default: break;
  }
}

void DrawFeedInputOverlay(QPainter* dc) {
  const int n = InputPointScreenCount();
  if (n < 1) return;
  sq5::SavedDrawingState saved(dc);
  dc->setPen(sq5::MakePen(RGB(0, 0, 255), 1, true));
  dc->setBrush(Qt::NoBrush);
  sq5::SetRasterOp(dc, R2_COPYPEN);
  if (g_SubTool == sq5::kSubAddNeedlePoint)
    DrawLine(dc, InputPointScreenOr0(0).x, InputPointScreenOr0(0).y, InputPointScreenOr0(1).x,
             InputPointScreenOr0(1).y);
  for (int i = 2; i <= n; ++i) DrawLine(dc, InputPointScreenOr0(i - 1).x, InputPointScreenOr0(i - 1).y, InputPointScreenOr0(i).x, InputPointScreenOr0(i).y);
  const bool needleMarker = g_ShowNeedlePoints == 1 && g_NeedleDisplayEmphasis == 1;
  dc->setPen(sq5::MakePen(RGB(0, 0, 255), 1));
  dc->setBrush(sq5::ToQColor(RGB(0, 0, 255)));
  for (int i = 1; i <= n; ++i) {
    if (needleMarker)
      DrawNeedlePointMarker(dc, InputPointScreenOr0(i).x, InputPointScreenOr0(i).y, nullptr, 0);
    else
      DrawPointMarkerCurrentPen(dc, InputPointScreenOr0(i).x, InputPointScreenOr0(i).y);
  }
}
