#include "view/input_status.h"

#include "view/bar_commands.h"
#include "view/click_selection.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstdint>
#include <cstdio>

#include "app/document.h"
#include "app/editor_globals.h"
#include "app/layers.h"
#include "app/settings.h"
#include "kernel/rounding.h"
#include "view/command_router.h"
#include "view/input_dispatch.h"
#include "view/paint_state.h"
#include "view/editor_context.h"
#include "view/tool_host.h"
#include "view/view_globals.h"

namespace sq5 {
namespace {

// The tools that collect a list of input points.
bool CollectsPoints() {
  if (g_ToolState == 100 && g_SubTool != 11 && g_SubTool != 12) return true;
  return g_SubTool == 20 || g_SubTool == 21 || g_SubTool == 35 || g_SubTool == 42;
}

// The tools whose input is a list of picked needle points.
bool PicksNeedlePoints() {
  return g_SubTool == 40 || (g_SubTool == 46 && g_ToolStep != 3);
}

template <typename List>
void Step(const List& list, POSITION* pos, int code) {
  if (list.IsEmpty()) return;
  POSITION at = *pos;
  switch (code) {
    case 0:  // next; the last stays
      if (at == nullptr) { at = list.GetHeadPosition(); break; }
      { POSITION next = at; list.GetNext(next); if (next != nullptr) at = next; }
      break;
    case 2:  // previous; the first stays
      if (at == nullptr) { at = list.GetTailPosition(); break; }
      { POSITION prev = at; list.GetPrev(prev); if (prev != nullptr) at = prev; }
      break;
    case 3: at = list.GetHeadPosition(); break;
    default: at = list.GetTailPosition(); break;
  }
  *pos = at;
}

}  // namespace

void UndoLastInputPoint() {
  if (!g_PointerActive && !g_ToolPickPending) return;
  if (CollectsPoints()) {
    if (g_InputPointCount <= 0) {
      CancelFunction(0);
      return;
    }
    --g_InputPointCount;
    if (g_InputPointCount == 0 && g_SubTool != 10 && g_SubTool != 42) SetPointerActive(0);
    if (Editor().inputAids().KeyboardInputAccepted(kKeyboardCoordinateWindow) != 0)
      Editor().inputAids().FillKeyboardRowsFromSelection(-1);
    HostRedraw();
    return;
  }
  if (PicksNeedlePoints()) {
    // Nothing picked yet: nothing to take back.
    if (g_ToolPickCount <= 0) return;
    if (g_ToolPickCount == 1) {
      CancelFunction(0);
      return;
    }
    --g_ToolPickCount;
    if (static_cast<int>(g_ToolPickIndexes.size()) > g_ToolPickCount)
      g_ToolPickIndexes.resize(static_cast<size_t>(g_ToolPickCount));
    if (static_cast<int>(g_ToolPickList.size()) > g_ToolPickCount)
      g_ToolPickList.resize(static_cast<size_t>(g_ToolPickCount));
    HostRedraw();
  }
}

void FinishCurrentInput(int keepSelection) {
  const bool commandMoveCopy = g_ToolState == 140 && (g_SubTool == 125 || g_SubTool == 131);
  if ((commandMoveCopy && keepSelection == 0) || (g_SubTool == 115 && !g_ToolPickPending) ||
      g_ToolState == 50 || g_ShowTensionColours || g_ShowPresserColours ||
      g_ShowRangeCheck || g_DistanceMode) {
    OnCancelFunction();
    if (g_ToolState == 50) return;
  }
  if (keepSelection == 0 && g_ShiftLatch == 0) EmptySelectionLists();
  switch (g_ToolState) {
    case 20: case 21:
      if (keepSelection == 1 && g_AreaSelected) return;
      [[fallthrough]];
    case 10: case 11: case 13: case 22: case 30:
      if (g_ToolState == 20 || g_ToolState == 21 || g_ToolState == 30)
        Editor().menuState().EnableDataMenus(DocumentHasData() ? 0 : 1);
      if (g_ToolState == 11) {
        HostLockMenus(0);
        HostLockToolbars(0);
      }
      ResetToolState(2);
      Editor().undo().RefreshUndo();
      Editor().undo().RefreshRedo(0);
      HostShowPrompt(-1);
      g_ToolPickPending = 0;
      return;
    case 40:
      return;
    default:
      CancelFunction(0);
      return;
  }
}

void MovePointer(int code) {
  CVRD42KDoc* doc = GetEditDoc();
  if (doc == nullptr) return;
  switch (g_CurElementKind) {
    case 1: Step(doc->shapeList, &g_CurShapePos, code); break;
    case 3: Step(doc->pointShapeList, &g_CurPointShapePos, code); break;
    default:
      if (doc->sewingList.IsEmpty()) return;
      if (g_CurElementKind != 2) g_CurSewingPos = nullptr;
      g_CurElementKind = 2;
      Step(doc->sewingList, &g_CurSewingPos, code);
      break;
  }
  Editor().infoWindows().RefreshElementInfo();
  HostRedraw();
}

namespace {

bool Near(const IntPoint& p, int vx, int vy) {
  return std::llabs(int64_t{p.x} - vx) <= kPickTolerance &&
         std::llabs(int64_t{p.y} - vy) <= kPickTolerance;
}

// The bounding-box prefilter of the finders: the view point in data units
// inside the element's box widened by 5 view units (at least 1 unit).
template <typename Element>
bool InBox(const Element& element, int vx, int vy) {
  if (g_Zoom <= 0) return true;
  const int64_t x = RoundHalfAway(vx / g_Zoom), y = RoundHalfAway(vy / g_Zoom);
  const int64_t w = std::max<int64_t>(static_cast<int64_t>(kPickTolerance / g_Zoom), 1);
  return x >= element.minPoint.x - w && x <= element.maxPoint.x + w &&
         y >= element.minPoint.y - w && y <= element.maxPoint.y + w;
}

// The first element of the list with a display point near (vx, vy).
template <typename List>
POSITION FirstNear(const List& list, int vx, int vy) {
  for (POSITION pos = list.GetHeadPosition(); pos != nullptr;) {
    const POSITION at = pos;
    const auto* element = list.GetNext(pos);
    if (element == nullptr || !InBox(*element, vx, vy)) continue;
    for (const IntPoint& p : element->displayPoints)
      if (Near(p, vx, vy)) return at;
  }
  return nullptr;
}

void MakeCurrent(int kind, POSITION at) {
  ClearCurrentElement();
  g_CurElementKind = kind;
  (kind == 2 ? g_CurSewingPos : kind == 1 ? g_CurShapePos : g_CurPointShapePos) = at;
  Editor().infoWindows().RefreshElementInfo();
  HostRedraw();
}

POSITION SewingPositionAt(const CVRD42KDoc& doc, int vx, int vy, bool sewingOrder) {
  const auto& list = doc.sewingList;
  for (POSITION pos = list.GetHeadPosition(); pos != nullptr;) {
    const POSITION at = pos;
    const CSewing* element = list.GetNext(pos);
    if (element == nullptr || element->displayPoints.empty()) continue;
    if (sewingOrder && element->kind == kSewBackTack) continue;
    if (!InBox(*element, vx, vy)) continue;
    // The last point of a feed is the next element's first: found there,
    // unless the feed ends the list.
    size_t count = element->displayPoints.size();
    if (element->kind == kSewFeed && pos != nullptr) --count;
    for (size_t i = 0; i < count; ++i)
      if (Near(element->displayPoints[i], vx, vy)) return at;
  }
  return nullptr;
}

}  // namespace

CSewing* SewingElementAt(int vx, int vy, bool sewingOrder) {
  CVRD42KDoc* doc = GetEditDoc();
  if (doc == nullptr) return nullptr;
  const POSITION at = SewingPositionAt(*doc, vx, vy, sewingOrder);
  if (at == nullptr) return nullptr;
  if (!(g_CurElementKind == 2 && g_CurSewingPos == at)) MakeCurrent(2, at);
  return doc->sewingList.GetAt(at);
}

bool PickAtCursor(int vx, int vy) {
  CVRD42KDoc* doc = GetEditDoc();
  if (doc == nullptr) return false;
  // A point shape, then a shape point, then a needle point; the first hit
  // in list order wins.
  if (const POSITION at = FirstNear(doc->pointShapeList, vx, vy)) {
    MakeCurrent(3, at);
    return true;
  }
  if (const POSITION at = FirstNear(doc->shapeList, vx, vy)) {
    MakeCurrent(1, at);
    return true;
  }
  if (SewingElementAt(vx, vy, false) != nullptr) return true;
  // The origin mark: no sewing element is current.
  IntPoint origin{};
  GetLayerOffset(&origin, 1);
  if (std::llabs(int64_t{vx} - origin.x) <= kOriginMarkReach &&
      std::llabs(int64_t{vy} - origin.y) <= kOriginMarkReach) {
    if (!(g_CurElementKind == 2 && g_CurSewingPos == nullptr)) MakeCurrent(2, nullptr);
    return true;
  }
  return false;
}

namespace {

// The tools whose input is a list of entered points: the shape inputs,
// feed, point sewing, repeat input; with `atPointStep` also the point
// moves and additions while they wait for the point (step 3).
bool TakesPoints(bool atPointStep) {
  if ((g_SubTool >= 1 && g_SubTool <= 6) || g_SubTool == 9 || g_SubTool == 20 ||
      g_SubTool == 21 || g_SubTool == 35)
    return g_ToolState != 0;
  return atPointStep && g_ToolState != 0 &&
         (g_SubTool == 10 || g_SubTool == 12 || g_SubTool == 41 || g_SubTool == 42 ||
          g_SubTool == 46 || g_SubTool == 47) &&
         g_ToolStep == 3;
}

// Millimetres of a data-unit length, in single precision as the bars show
// them.
double Millimetres(int64_t units) {
  return static_cast<double>(static_cast<float>(units) *
                             (static_cast<float>(g_Resolution) / 1000.0f));
}

void ShowPair(int fieldX, int fieldY, int64_t dx, int64_t dy) {
  char text[64];
  std::snprintf(text, sizeof text, "%.3f", Millimetres(dx));
  HostSetBarField(fieldX, text);
  std::snprintf(text, sizeof text, "%.3f", Millimetres(dy));
  HostSetBarField(fieldY, text);
}

}  // namespace

void ShowInputPointInBar() {
  const IntPoint origin = g_ActiveLayer == 2 ? g_Layer2Offset : IntPoint{0, 0};
  if (g_ToolState == 0) {
    // The idle click, from the click before it (relative option) or from
    // the layer origin; it becomes the previous click.
    const IntPoint from = g_InputPointRelative == 1 ? g_ViewState.previousClick : origin;
    ShowPair(kBarFieldInputX, kBarFieldInputY, int64_t{g_InputPointX} - from.x,
             int64_t{g_InputPointY} - from.y);
    g_ViewState.previousClick = {g_InputPointX, g_InputPointY};
    return;
  }
  if (!TakesPoints(true)) {
    HostSetBarField(kBarFieldInputX, "");
    HostSetBarField(kBarFieldInputY, "");
    return;
  }
  // From the last input point with the relative option (the point moves
  // and additions always have one), else from the layer origin.
  const bool pointStep = !TakesPoints(false);
  IntPoint from = origin;
  if (g_InputPointRelative == 1 && (g_InputPointCount > 0 || pointStep))
    from = {g_LastClickX, g_LastClickY};
  ShowPair(kBarFieldInputX, kBarFieldInputY, int64_t{g_InputPointX} - from.x,
           int64_t{g_InputPointY} - from.y);
}

void ShowRelativePosition(int on, int x, int y) {
  if (on == 0) {
    HostSetBarField(kBarFieldDistance, "");
    HostSetBarField(kBarFieldDistanceOffset, "");
    return;
  }
  const double dx = Millimetres(int64_t{x} - g_ViewState.previousClick.x);
  const double dy = Millimetres(int64_t{y} - g_ViewState.previousClick.y);
  // The distance rounded half away from zero to three decimals.
  const double distance = std::floor(std::sqrt(dx * dx + dy * dy) * 1000.0 + 0.5) / 1000.0;
  char text[160];
  std::snprintf(text, sizeof text, "%.3f", distance);
  HostSetBarField(kBarFieldDistance, text);
  char sx[64], sy[64];
  std::snprintf(sx, sizeof sx, "%.3f", dx);
  std::snprintf(sy, sizeof sy, "%.3f", dy);
  std::snprintf(text, sizeof text, "(%s, %s)", sx, sy);
  HostSetBarField(kBarFieldDistanceOffset, text);
}

void ShowRelativeInputXY(int x, int y) {
  const bool pointList = TakesPoints(false);
  if (!(pointList ? g_InputPointCount > 0 : TakesPoints(true))) return;
  ShowPair(kBarFieldRelativeX, kBarFieldRelativeY, int64_t{x} - g_LastClickX,
           int64_t{y} - g_LastClickY);
}

int DocumentHasData() {
  const CVRD42KDoc* doc = GetEditDoc();
  if (doc == nullptr) return 0;
  return doc->shapeList.IsEmpty() && doc->pointShapeList.IsEmpty() &&
                 doc->sewingList.IsEmpty() && doc->commandList.IsEmpty()
             ? 0
             : 1;
}

void InstallInputHooks() {
  InputHooks& hooks = ViewInputHooks();
  hooks.undoLastInputPoint = UndoLastInputPoint;
  hooks.finishCurrentInput = FinishCurrentInput;
  hooks.movePointer = MovePointer;
  hooks.documentHasData = DocumentHasData;
  hooks.pickAtCursor = PickAtCursor;
}

}  // namespace sq5
