/*
 * Does the view's work behind the keys and dispatchers: it takes back or ends input, picks under
 * the cursor, and writes positions and element data to the bars and the information window.
 * Backspace and Esc act on the shared tool state and input counts, while the bar functions convert
 * data units to millimetres measured from a layer origin, the previous click or the last input
 * point. Element data is stored in the g_Cur globals first and then announced, so a reader finds
 * it complete. The InputServices members forward to these functions, and ViewInput() picks the
 * object that answers.
 */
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
#include "app/notifications.h"
#include "app/settings.h"
#include "kernel/rounding.h"
#include "view/command_router.h"
#include "view/input_dispatch.h"
#include "view/paint_state.h"
#include "view/pointer.h"
#include "view/snap.h"
#include "view/editor_context.h"
#include "view/tool_host.h"
#include "view/tool_ids.h"
#include "view/tool_table.h"
#include "view/view_globals.h"

namespace sq5 {
namespace {

// The tools that collect a list of input points.
bool CollectsPoints() {
  // In the shape state, deleting and moving a shape point are left out because they work on a
  // point that already exists.
  if (g_ToolState == kStateShape && g_SubTool != kSubDeleteShapePoint &&
      g_SubTool != kSubMoveShapePoint)
    return true;
  return g_SubTool == kSubFeed || g_SubTool == kSubPointSewing || g_SubTool == kSubRepeatInput ||
         g_SubTool == kSubAddNeedlePoint;
}

}  // namespace

void UndoLastInputPoint() {
  if (!g_PointerActive && !g_ToolPickPending) return;
  if (CollectsPoints()) {
    // With no point left, Backspace cancels the function itself.
    if (g_InputPointCount <= 0) {
      CancelFunction(0);
      return;
    }
    --g_InputPointCount;
    // Taking back the only point makes the pointer inactive, so a further Backspace stops at the
    // first test if no pick is pending. The two add tools stay active, and their next Backspace
    // reaches the cancel above.
    if (g_InputPointCount == 0 && g_SubTool != kSubAddShapePoint && g_SubTool != kSubAddNeedlePoint)
      SetPointerActive(0);
    if (Editor().inputAids().KeyboardInputAccepted(kKeyboardCoordinateWindow) != 0)
      Editor().inputAids().FillKeyboardRowsFromSelection(-1);
    HostRedraw();
    return;
  }
  if (CurrentTool().PicksNeedlePoints()) {
    // Nothing picked yet: nothing to take back.
    if (g_ToolPickCount <= 0) return;
    // The first pick carries the operation, so taking it back cancels the whole function rather
    // than leaving a count of 0.
    if (g_ToolPickCount == 1) {
      CancelFunction(0);
      return;
    }
    --g_ToolPickCount;
    // Each list is cut only when it is longer than the count, since resize would otherwise fill a
    // shorter one with empty entries. With three picks the count drops to 2 and longer lists are
    // cut to two.
    if (static_cast<int>(g_ToolPickIndexes.size()) > g_ToolPickCount)
      g_ToolPickIndexes.resize(static_cast<size_t>(g_ToolPickCount));
    if (static_cast<int>(g_ToolPickList.size()) > g_ToolPickCount)
      g_ToolPickList.resize(static_cast<size_t>(g_ToolPickCount));
    HostRedraw();
  }
}

void FinishCurrentInput(int keepSelection) {
  const bool commandMoveCopy = IsCommandMoveCopy();
  // These modes and displays are closed by the cancel function before the normal end of input. A
  // command move or copy is cancelled only when the selection is not to be kept, and a parameter
  // change only while no pick is pending.
  if ((commandMoveCopy && keepSelection == 0) ||
      (g_SubTool == kSubChangeParameter && !g_ToolPickPending) ||
      g_ToolState == kStateNeedlePointTrace || g_ShowTensionColours || g_ShowPresserColours ||
      g_ShowRangeCheck || g_DistanceMode) {
    OnCancelFunction();
    // The trace ends with the cancel alone: the selection lists stay and the tool gets no
    // EndInput.
    if (g_ToolState == kStateNeedlePointTrace) return;
  }
  // Either keepSelection or a latched Shift preserves the selection, so Shift with Esc ends the
  // input but keeps what is selected.
  if (keepSelection == 0 && g_ShiftLatch == 0) EmptySelectionLists();
  CurrentTool().EndInput(keepSelection);
}

void EndModalInput(bool dataChanged, bool unlockBars) {
  // The published value is the reverse of DocumentHasData: 0 when there is data, 1 when the
  // document is empty.
  if (dataChanged) sq5::PublishDocumentData(DocumentHasData() ? 0 : 1);
  if (unlockBars) {
    HostLockMenus(0);
    HostLockToolbars(0);
  }
  ResetToolState(2);
  Editor().undo().RefreshUndo();
  Editor().undo().RefreshRedo(0);
  HostShowPrompt(-1);
  g_ToolPickPending = 0;
}


bool PickAtCursor(int vx, int vy) {
  if (GetEditDoc() == nullptr) return false;
  // The order decides which of several overlapping hits wins, as each success returns before the
  // next test runs.
  if (SelectPointShapeAt(vx, vy, 0) != 0) return true;
  if (FindPointUnderCursor(vx, vy, nullptr, nullptr) != nullptr) return true;
  // Here 0 means a hit, unlike the point shape test above, where any other value does.
  return PickOriginMark(vx, vy) == 0;
}

namespace {

// The tools whose input is a list of entered points: the shape inputs,
// feed, point sewing, repeat input; with `atPointStep` also the point
// moves and additions while they wait for the point.
bool TakesPoints(bool atPointStep) { return CurrentTool().TakesInputPoints(atPointStep); }

// Millimetres of a data-unit length, in single precision as the bars show
// them.
double Millimetres(int64_t units) {
  // Scale and product are both computed in float before widening, as in ShowMousePosition, so that
  // equal lengths give equal text in the different fields. At g_Resolution 100, 250 units give
  // 25.000.
  return static_cast<double>(static_cast<float>(units) *
                             (static_cast<float>(g_Resolution) / 1000.0f));
}

// The last point of a point list (the one Backspace takes back), or the
// last click when the tools above the view do not tell it.
IntPoint LastInputPoint() {
  IntPoint p{g_LastClickX, g_LastClickY};
  Editor().editCommands().LastInputPoint(&p);
  return p;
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
  if (g_ToolState == kStateIdle) {
    // The idle click, from the click before it (relative option) or from
    // the layer origin; it becomes the previous click.
    const IntPoint from = g_InputPointRelative == 1 ? g_ViewState.previousClick : origin;
    // Widened before subtracting, because the difference of two int coordinates may not fit an
    // int.
    ShowPair(kBarFieldInputX, kBarFieldInputY, int64_t{g_InputPointX} - from.x,
             int64_t{g_InputPointY} - from.y);
    // With the relative option, a click at 130 after one at 100 shows 30 units, and the next click
    // then counts from 130. The distance display measures from this same point.
    g_ViewState.previousClick = {g_InputPointX, g_InputPointY};
    return;
  }
  if (!TakesPoints(true)) {
    // Emptied so that values from an earlier tool do not remain in view.
    HostSetBarField(kBarFieldInputX, "");
    HostSetBarField(kBarFieldInputY, "");
    return;
  }
  // From the last input point with the relative option (the point moves
  // and additions always have one: the click that picked the point), else
  // from the layer origin. Called before the click replaces g_LastClick.
  const bool pointStep = !TakesPoints(false);
  IntPoint from = origin;
  // The first point of a list has no predecessor, so it is measured from the layer origin even
  // with the relative option.
  if (g_InputPointRelative == 1 && (g_InputPointCount > 0 || pointStep))
    from = pointStep ? IntPoint{g_LastClickX, g_LastClickY} : LastInputPoint();
  ShowPair(kBarFieldInputX, kBarFieldInputY, int64_t{g_InputPointX} - from.x,
           int64_t{g_InputPointY} - from.y);
}

void ShowRelativePosition(int on, int x, int y) {
  if (on == 0) {
    HostSetBarField(kBarFieldDistance, "");
    HostSetBarField(kBarFieldDistanceOffset, "");
    return;
  }
  // The distance is formed from the converted millimetres. A square root is not negative, so
  // adding 0.5 and taking the floor rounds it properly: offsets of 1 mm and 1 mm give 1414.21,
  // then 1414, shown as 1.414.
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
  // A list tool needs at least one entered point to measure from; another tool must be waiting at
  // its point step. Otherwise the fields keep their text.
  if (!(pointList ? g_InputPointCount > 0 : TakesPoints(true))) return;
  const IntPoint from = pointList ? LastInputPoint() : IntPoint{g_LastClickX, g_LastClickY};
  int64_t dx = int64_t{x} - from.x;
  int64_t dy = int64_t{y} - from.y;
  if (g_SubTool == kSubMoveShapePoint || g_SubTool == kSubMoveNeedlePoint ||
      g_SubTool == kSubMoveSelectedPoints || g_SubTool == kSubMovePointRange) {
    // With the last click at 500, the cursor at 520 and a drag offset of 30, the field shows 50
    // units in millimetres.
    dx += g_DragOffset.x;
    dy += g_DragOffset.y;
  }
  ShowPair(kBarFieldRelativeX, kBarFieldRelativeY, dx, dy);
}

void ShowElementNumber(int n) {
  char text[32];
  std::snprintf(text, sizeof text, "%7d", n);
  HostSetBarField(kBarFieldTotalNeedles, text);
}

void ShowNeedleNumber(int n) {
  char text[32] = "";
  // Below 1 the text stays empty, which clears the field.
  if (n >= 1) std::snprintf(text, sizeof text, "%3d", n);
  HostSetBarField(kBarFieldShapePoints, text);
}

namespace {

// Does not announce the change; the callers publish once, after all their values are set.
void ClearSewingInfo() {
  g_CurElementAttr = 0;
  g_CurSewingNeedleCount = 0;
  g_CurSewingValue1 = 0;
  g_CurSewingValue2 = 0;
}

// The two attribute values the information window shows for a sewing
// kind; false for the kinds that leave them as they were.
bool SewingValues(const CSewing& sewing, int* first, int* second) {
  *first = *second = 0;
  // The first value is a pitch and the second a speed. An attribute of another type leaves zeros
  // but still returns true, so the caller stores the zeros.
  switch (sewing.kind) {
    case kSewNone: case kSewFeed:
      // Returns true with two zeros, so the values of the element shown before are overwritten.
      return true;
    case kSewPoint: case kSewBackTack:
      if (const auto* a = sewing.AttributeAs<CAtrPntSew>()) *second = a->speed;
      return true;
    case kSewNormal:
      if (const auto* a = sewing.AttributeAs<CAtrNormal>()) *first = a->pitch, *second = a->speed;
      return true;
    case kSewZigzag: case kSewStaggered:
      if (const auto* a = sewing.AttributeAs<CAtrJigzag>())
        *first = a->normalPitch, *second = a->speed;
      return true;
    case kSewSatin: case kSewHorizontalZigzag:
      if (const auto* a = sewing.AttributeAs<CAtrSaten>())
        *first = a->normalPitch, *second = a->speed;
      return true;
    case kSewAreaTatami:
      if (const auto* a = sewing.AttributeAs<CAtrTatami>())
        *first = a->normalPitch, *second = a->speed;
      return true;
    default:  // radial tatami, tack
      // The outputs are already zero here, so the caller must test the result and not store them.
      return false;
  }
}

}  // namespace

void SetCurrentElementInfo(const CSewing* sewing) {
  if (sewing == nullptr) {
    ClearSewingInfo();
  } else {
    g_CurElementAttr = sewing->kind;
    g_CurSewingNeedleCount = sewing->needleCount;
    int first = 0, second = 0;
    // Kind and needle count are updated in either case; only the two values depend on the result.
    if (SewingValues(*sewing, &first, &second)) {
      g_CurSewingValue1 = first;
      g_CurSewingValue2 = second;
    }
  }
  sq5::PublishCurrentElementChanged();
}

void SetCurrentElementKind(const CShape* shape, const CPntShape* pointShape) {
  if (shape != nullptr) {
    // A shape takes precedence when both pointers are given.
    g_CurElementType = shape->kind;
    g_CurElementPointCount = shape->pointCount;
  } else if (pointShape != nullptr) {
    g_CurElementType = 9;
    g_CurElementPointCount = pointShape->pointCount;
  } else {
    g_CurElementType = 0;
    g_CurElementPointCount = 0;
  }
  // A shape has no sewing attributes, so those of the last sewing element must not remain beside
  // it.
  ClearSewingInfo();
  sq5::PublishCurrentElementChanged();
}

void ShowCurrentElementInfo() {
  const CVRD42KDoc* doc = GetEditDoc();
  // Kind 1 is a shape, 2 a sewing element and 3 a point shape. Each kind reads only its own list
  // position, and a null position yields a null element, which clears the values.
  if (doc != nullptr && g_CurElementKind == 2) {
    SetCurrentElementInfo(g_CurSewingPos != nullptr ? doc->sewingList.GetAt(g_CurSewingPos)
                                                    : nullptr);
    return;
  }
  const CShape* shape =
      doc != nullptr && g_CurElementKind == 1 && g_CurShapePos != nullptr
          ? doc->shapeList.GetAt(g_CurShapePos)
          : nullptr;
  const CPntShape* pointShape =
      doc != nullptr && g_CurElementKind == 3 && g_CurPointShapePos != nullptr
          ? doc->pointShapeList.GetAt(g_CurPointShapePos)
          : nullptr;
  // At most one pointer is set here; without a document, or with a kind other than 1 and 3, both
  // are null and everything is cleared.
  SetCurrentElementKind(shape, pointShape);
}

int DocumentHasData() {
  const CVRD42KDoc* doc = GetEditDoc();
  if (doc == nullptr) return 0;
  // A single entry in any of the four lists is enough for 1.
  return doc->shapeList.IsEmpty() && doc->pointShapeList.IsEmpty() &&
                 doc->sewingList.IsEmpty() && doc->commandList.IsEmpty()
             ? 0
             : 1;
}

// The qualifier is needed: inside the member the plain name would find the member itself and
// recurse without end. The same holds for the other forwards to functions of the same name.
void InputServices::UndoLastInputPoint() { sq5::UndoLastInputPoint(); }
void InputServices::MovePointer(int code) { PointerCommand(code); }
int InputServices::DocumentHasData() { return sq5::DocumentHasData(); }
void InputServices::DetectSnapPoint(int zx, int zy) { ::DetectSnapPoint(zx, zy); }
void InputServices::DetectDistanceSnapPoint(int zx, int zy) { ::DetectMeasurePoint(zx, zy); }
int InputServices::HasSelection() { return sq5::HasSelection(); }

namespace {
InputServices g_viewInput;
// Not owned: nothing here deletes it, so a double must live until it has been replaced.
InputServices* g_inputDouble = nullptr;
}  // namespace

// Chosen anew on each call, so a replacement takes effect from the next call; a reference kept
// from earlier still names the old object.
InputServices& ViewInput() { return g_inputDouble != nullptr ? *g_inputDouble : g_viewInput; }

InputServices* ReplaceViewInput(InputServices* services) {
  // Handing the returned pointer back to this function restores the former state, so replacements
  // can be nested.
  InputServices* replaced = g_inputDouble;
  g_inputDouble = services;
  return replaced;
}

}  // namespace sq5
