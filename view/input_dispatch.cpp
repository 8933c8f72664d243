/*
 * Turns mouse and key input into tool events and keeps the shared input globals in step with it. A
 * mouse point goes from device to view to model units, is snapped and range-checked, and then
 * reaches CurrentTool() as a ToolEvent; callers with model points enter directly at
 * DispatchLeftClick. Refusals travel back through g_ClickRefused, and the undo limit message
 * follows once an action has ended. While a two-point pick is pending (g_PickPointCount above
 * zero), moves, button-ups and cancels do nothing and a click feeds the pick instead of the tool.
 */
#include "view/input_dispatch.h"

#include <cstdio>
#include <cstdlib>

#include "app/editor_globals.h"
#include "app/message_ids.h"
#include "app/notifications.h"
#include "app/undo.h"
#include "kernel/rounding.h"
#include "view/bar_preview.h"
#include "view/command_column.h"
#include "view/editor_context.h"
#include "view/input_status.h"
#include "view/snap.h"
#include "view/tool_host.h"
#include "view/tool_ids.h"
#include "view/tool_table.h"
#include "view/view_globals.h"
#include "view/zoom.h"

namespace sq5 {
namespace {


bool HasSelectionNow() { return ViewInput().HasSelection() != 0; }

// A point the keyboard coordinate window gives the needle-point move
// tool from a row nobody edited stays as typed (the needle's own place).
bool UneditedKeyboardRowOfPointMove(int source) {
  if (source != kSourceKeyboardWindow || g_SubTool != kSubMoveNeedlePoint) return false;
  InputAidProvider& aids = Editor().inputAids();
  return aids.KeyboardInputAccepted(kKeyboardCoordinateWindow) != 0 &&
         aids.KeyboardRowEdited() == 0;
}

// Changes the point in place. A detected snap point (g_SnapKind above 0) wins over the grid, the
// grid applies only with g_GridSnap on, and otherwise the point stays as given. Nothing is
// searched for here: the snap globals hold what an earlier detection left.
void SnapClick(int source, int* x, int* y) {
  const auto gridSnap = [&] {
    if (g_GridSnap) SnapToGrid(x, y);
  };
  if (g_ToolState == kStateIdle) {
    // An idle click keeps its exact point unless distance mode is on.
    if (!g_DistanceMode) return;
    if (g_SnapKind > 0) { *x = g_SnapPointX; *y = g_SnapPointY; }
    else gridSnap();
    return;
  }
  if (g_SnapKind > 0) { *x = g_SnapPointX; *y = g_SnapPointY; return; }
  // Tested after the snap point, so these two cases switch off the grid only; a detected snap
  // point still applies to them.
  if (g_SubTool == kSubPointGroupMove || UneditedKeyboardRowOfPointMove(source)) return;
  gridSnap();
}

// The add/move dialog's input while the current tool and step do not take
// it: beep, message 101, refused.
bool KeyboardDialogRefused() {
  if (Editor().inputAids().KeyboardInputAccepted(kKeyboardAddMoveDialog) != 0) return false;
  HostBeep();
  HostMessage(kMsgNoKeyboardInput);
  // The dispatchers return nothing, so this flag is how their callers can learn of the refusal.
  g_ClickRefused = 1;
  return true;
}

}  // namespace

void ShowMousePosition(int x, int y) {
  char text[64];
  // Thousandths of a millimetre per data unit become millimetres: with g_Resolution 50 and x 1234
  // the field shows 61.700. On layer 2 the layer's offset is taken off first, so the reading
  // counts from that layer's own origin.
  const float scale = static_cast<float>(g_Resolution) / 1000.0f;
  std::snprintf(text, sizeof text, "%.3f",
                static_cast<double>(static_cast<float>(x - (g_ActiveLayer == 2 ? g_Layer2Offset.x : 0)) * scale));
  HostSetBarField(kBarFieldMouseX, text);
  std::snprintf(text, sizeof text, "%.3f",
                static_cast<double>(static_cast<float>(y - (g_ActiveLayer == 2 ? g_Layer2Offset.y : 0)) * scale));
  HostSetBarField(kBarFieldMouseY, text);
}

void OnMouseMove(void* /*context*/, int px, int py, bool leftButton) {
  if (g_PickPointCount > 0) return;
  int vx = 0, vy = 0, x = 0, y = 0;
  DeviceToView(px, py, &vx, &vy);
  ViewToModel(vx, vy, &x, &y);
  // Snap detection and the zoom rectangle work in zoomed units, while the bar read-outs take the
  // model point x, y.
  const int zx = RoundHalfAway(x * g_Zoom), zy = RoundHalfAway(y * g_Zoom);
  ShowMousePosition(x, y);
  if (g_DistanceMode) {
    // Must run before the read-out, which depends on the g_SnapKind and snap point it sets.
    ViewInput().DetectDistanceSnapPoint(zx, zy);
    if (g_SnapKind >= 1) ShowRelativePosition(1, g_SnapPointX, g_SnapPointY);
    else ShowRelativePosition(1, x, y);
  }
  ShowRelativeInputXY(x, y);
  // A drag with the left button held goes either to the command column or to the zoom rectangle,
  // and the tool then gets no Move event. Distance mode suppresses both drags.
  if (!g_DistanceMode && leftButton && CurrentTool().DragsZoomRectangle()) {
    if (g_ColumnDragHead != nullptr) {
      DragCommandColumn(vx, vy);
    } else {
      // The zoom rectangle's moving corner.
      g_ZoomRect[2] = zx;
      g_ZoomRect[3] = zy;
      // The rectangle is hidden again when the moving corner comes back exactly onto the fixed one
      // in elements 0 and 1.
      g_ZoomRectShown = g_ZoomRect[0] != zx || g_ZoomRect[1] != zy ? 1 : 0;
    }
    HostRedraw();
    return;
  }
  // The tool follows the pointer (snap, rubber band, drag).
  ToolEvent event;
  event.source = kSourceMouse;
  event.x = x, event.y = y;
  // In a move event the raw pair is the device point; in a click event it is the model point
  // before snapping.
  event.rawX = px, event.rawY = py;
  event.zx = zx, event.zy = zy;
  event.leftButton = leftButton;
  CurrentTool().Move(event);
}

void OnLButtonDown(void* context, int px, int py) {
  int vx = 0, vy = 0, x = 0, y = 0;
  DeviceToView(px, py, &vx, &vy);
  ViewToModel(vx, vy, &x, &y);
  // Stored before the dispatch because the click event carries model and zoomed coordinates but
  // not the view point.
  g_ClickViewX = vx;
  g_ClickViewY = vy;
  DispatchLeftClick(context, kSourceMouse, x, y);
}

void OnLButtonUp(void* context, int px, int py) {
  int vx = 0, vy = 0;
  DeviceToView(px, py, &vx, &vy);
  DispatchButtonUp(context, kSourceMouse, vx, vy);
}

int OnRButtonDown(void* context) {
  // A tool may take the right button as Enter (the sub-pattern's copy,
  // once clicked into place, as its guidance says); the context menu does
  // not open over it.
  if (CurrentTool().RightButtonConfirms()) {
    // Without a selected area the right button does nothing here, yet still returns 0.
    if (g_AreaSelected) OnKeyDown(context, kVkReturn);
    return 0;
  }
  // The point group move is left out, so its right click falls through to the context menu even
  // while input is in progress.
  if ((g_PointerActive || g_ToolPickPending || CurrentTool().HoldsInput()) &&
      g_SubTool != kSubPointGroupMove) {
    CancelTool(context, kSourceMouse);
    return 0;
  }
  return 1;
}

void DispatchLeftClick(void* context, int source, int x, int y) {
  if (source == kSourceKeyboardDialog && KeyboardDialogRefused()) return;
  // The dialog's values count from the origin of layer 2: with an offset of 100, a typed 20
  // becomes 120. Points from the other sources are taken as they come.
  if (source == kSourceKeyboardDialog && g_ActiveLayer == 2) {
    x += g_Layer2Offset.x;
    y += g_Layer2Offset.y;
  }
  // Taken after the layer offset but before snapping, for the two-point pick and for tools that
  // need the exact point.
  const int rawX = x, rawY = y;
  int sx = x, sy = y;
  SnapClick(source, &sx, &sy);
  g_InputPointX = sx;
  g_InputPointY = sy;
  g_InputPointZoomedX = RoundHalfAway(sx * g_Zoom);
  g_InputPointZoomedY = RoundHalfAway(sy * g_Zoom);
  // The bar shows the point against the click before it, which the click
  // then replaces.
  ShowInputPointInBar();
  g_LastClickX = sx;
  g_LastClickY = sy;
  // Cleared ahead of the range check and the tool's Click, so that the test after the click sees
  // only a refusal of this click.
  g_ClickRefused = 0;
  // Idle clicks have no limit, and a coordinate exactly at the limit is accepted. The widening to
  // 64 bits comes before std::abs because the smallest int has no positive counterpart in int.
  if (g_ToolState != kStateIdle &&
      (std::abs(static_cast<int64_t>(sx)) > kEditRangeLimit ||
       std::abs(static_cast<int64_t>(sy)) > kEditRangeLimit)) {
    g_ClickRefused = 1;
    HostBeep();
    return;
  }
  if (g_PickPointCount > 0) {
    // A pending two-point pick takes the point as given (not snapped); the
    // digitizer side goes on once both points are taken.
    if (PickTwoPoints(rawX, rawY) == 3) Editor().inputAids().PickTwoPoints(rawX, rawY);
    return;
  }
  CurrentTool().Click(ToolEvent{context, source, sx, sy, rawX, rawY, g_InputPointZoomedX,
                                g_InputPointZoomedY});
  // A refused click leaves the keyboard rows and the cursor offset as they were.
  if (g_ClickRefused == 0) {
    InputAidProvider& aids = Editor().inputAids();
    if (aids.KeyboardInputAccepted(kKeyboardCoordinateWindow) != 0)
      aids.FillKeyboardRowsFromSelection(-1);
    if (aids.KeyboardInputAccepted(kKeyboardAddMoveDialog) != 0) aids.ShowCursorOffset();
  }
  // The two keyboard sources have no button-up that would report the undo limit later, so it is
  // reported here.
  if (source == 2 || source == 3) ShowUndoLimitMessage();
}

void ShowUndoLimitMessage() {
  const int layer = g_ActiveLayer == 2 ? 1 : 0;
  if (g_UndoLimitReached[layer] == 0) return;
  // Cleared before the message, so that a nested call while the message is up finds nothing to
  // show.
  g_UndoLimitReached[layer] = 0;
  HostMessage(kMsgUndoLimit);
}

void DispatchButtonUp(void* context, int /*source*/, int vx, int vy) {
  if (g_PickPointCount > 0) return;
  if (ViewInput().DocumentHasData() == 0) return;
  // The event's x and y hold view units here, not model units as in a click.
  const AfterButtonUp after = CurrentTool().ButtonUp(ToolEvent{context, 0, vx, vy});
  if (after == AfterButtonUp::kNothing) return;
  if (after == AfterButtonUp::kLimitMessageOnly) {
    ShowUndoLimitMessage();
    return;
  }
  // The tool holds an unfinished operation: nothing to undo or redo yet.
  if (g_ToolPickPending != 0 || CurrentTool().HoldsInput()) {
    ::EnableUndo(0);
    ::EnableRedo(0);
  }
  ShowUndoLimitMessage();
}

void CancelTool(void* context, int source) {
  if (g_PickPointCount > 0) return;
  if (source == kSourceKeyboardDialog && KeyboardDialogRefused()) return;
  // Nothing in progress means nothing to finish, so the tool is not asked.
  if (!g_PointerActive && !g_ToolPickPending && !CurrentTool().HoldsInput()) return;
  // Reset first, because the tool reports a refusal by setting it during Finish.
  g_FinishRefused = 0;
  if (CurrentTool().Finish(ToolEvent{context, source}) == AfterFinish::kLeaveAsIs) return;
  // A refused finish is passed on as a refused click, and the input point count is kept so that
  // the input can go on.
  if (g_FinishRefused) {
    g_ClickRefused = 1;
    return;
  }
  g_InputPointCount = 0;
  // The tool has ended: the undo button shows the new step (the command
  // move and copy tools stay running).
  const bool commandMoveCopy = IsCommandMoveCopy();
  // The flags are read again because Finish may have changed them; a tool still at work must not
  // get its undo button refreshed.
  if (!g_PointerActive && !g_ToolPickPending && !CurrentTool().HoldsInput() && !commandMoveCopy)
    Editor().undo().RefreshUndo();
}

void OnKeyDown(void* context, int key) {
  switch (key) {
    case kVkBack:
      ViewInput().UndoLastInputPoint();
      return;
    case kVkReturn:
      if (g_ToolState == kStateIdle) return;
      if (g_ToolState == kStateCutSelection || g_ToolState == kStateCopySelection ||
          g_ToolState == kStatePlaceSubPattern) {
        if (g_AreaSelected) {
          // The closed cut or copy area is pasted, the placed selection
          // committed.
          if (g_ToolState == kStatePlaceSubPattern) {
            Editor().editCommands().CommitSelectionMove(2);
          } else {
            sq5::PublishDocumentData(0);
            Editor().editCommands().PasteSelection(2);
          }
          Editor().undo().RefreshUndo();
          Editor().undo().RefreshRedo(0);
          HostShowPrompt(-1);
          return;
        }
        // Without a closed area Enter is ignored for cut and copy, while a sub-pattern placement
        // goes on to the normal finish.
        if (g_ToolState != kStatePlaceSubPattern) return;
      }
      CancelTool(context, kSourceMouse);
      return;
    // The latch is separate from the plain key flag: FinishCurrentInput reads it, and while it is
    // set Esc leaves the selection lists alone.
    case kVkShift: g_ShiftLatch = 1; g_KeyShift = 1; return;
    case kVkControl: g_KeyCtrl = 1; return;
    case kVkEscape:
      FinishCurrentInput(0);
      return;
    case kVkSpace: g_KeySpace = 1; return;
    case kVkLeft: case kVkUp: case kVkRight: case kVkDown: {
      (key == kVkLeft ? g_KeyLeft : key == kVkUp ? g_KeyUp
                                    : key == kVkRight ? g_KeyRight : g_KeyDown) = 1;
      // Tool codes for a press are up 10, down 11, left 12 and right 13; OnKeyUp sends the same
      // codes plus 10. The tool is asked first, an existing selection then blocks the key, and
      // only after that does the element pointer move.
      const int toolCode = key == kVkLeft ? 12 : key == kVkUp ? 10 : key == kVkRight ? 13 : 11;
      if (CurrentTool().Key(ToolEvent{context}, toolCode)) return;
      if (HasSelectionNow()) return;
      // The pointer has its own numbering: right 0, down 1, left 2, up 3.
      const int code = key == kVkLeft ? 2 : key == kVkUp ? 3 : key == kVkRight ? 0 : 1;
      // Saved and restored so that the pointer move cannot change the latch while Shift is still
      // held.
      const int shift = g_ShiftLatch;
      ViewInput().MovePointer(code);
      g_ShiftLatch = shift;
      return;
    }
    default:
      return;
  }
}

void OnKeyUp(void* context, int key) {
  switch (key) {
    case kVkShift:
      g_ShiftLatch = 0; g_KeyShift = 0;
      if (g_SubTool != kSubPointGroupMove) HostRedraw();
      break;
    case kVkControl:
      g_KeyCtrl = 0;
      if (g_SubTool != kSubPointGroupMove) HostRedraw();
      break;
    case kVkEscape:
      // Esc in a machine-data preview goes back to the device's list.
      if (g_PreviewState == 1) ResumeBrowseInput();
      break;
    case kVkSpace: g_KeySpace = 0; break;
    case kVkLeft: case kVkUp: case kVkRight: case kVkDown: {
      (key == kVkLeft ? g_KeyLeft : key == kVkUp ? g_KeyUp
                                  : key == kVkRight ? g_KeyRight : g_KeyDown) = 0;
      const int code = key == kVkLeft ? 22 : key == kVkUp ? 20 : key == kVkRight ? 23 : 21;
      // A left or right release that the tool does not take causes no redraw.
      if (!CurrentTool().Key(ToolEvent{context}, code) && (key == kVkUp || key == kVkDown))
        HostRedraw();
      break;
    }
    default:
      break;
  }
  // The cases above break instead of returning, so every key release gets here and an edit made by
  // key can report the undo limit.
  ShowUndoLimitMessage();
}

void ResetKeyState() {
  // A key released while another window is active sends no key-up here, so its flag would
  // otherwise stay set.
  g_ShiftLatch = g_KeyShift = g_KeyCtrl = 0;
  g_KeySpace = g_KeyUp = g_KeyDown = g_KeyLeft = g_KeyRight = 0;
}

}  // namespace sq5
