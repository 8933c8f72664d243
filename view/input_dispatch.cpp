#include "view/input_dispatch.h"

#include <cstdio>
#include <cstdlib>

#include "app/editor_globals.h"
#include "kernel/rounding.h"
#include "view/bar_preview.h"
#include "view/services.h"
#include "view/snap.h"
#include "view/tool_handlers.h"
#include "view/tool_host.h"
#include "view/view_globals.h"
#include "view/zoom.h"

namespace sq5 {
namespace {


int Call(void* context, ToolId tool, int event, int x = 0, int y = 0,
         int source = 0) {
  ToolCall call{tool, context, event, x, y, source};
  const int shift = g_ShiftLatch;
  const int result = InvokeTool(call);
  g_ShiftLatch = shift;
  return result;
}

bool HasSelectionNow() {
  return ViewInputHooks().hasSelection && ViewInputHooks().hasSelection() != 0;
}

void SnapClick(int* x, int* y) {
  InputHooks& hooks = ViewInputHooks();
  const auto gridSnap = [&] {
    if (!g_GridSnap) return;
    if (hooks.snapToGrid) hooks.snapToGrid(x, y);
    else SnapToGrid(x, y);
  };
  if (g_ToolState == 0) {
    if (!g_DistanceMode) return;
    if (g_SnapKind > 0) { *x = g_SnapPointX; *y = g_SnapPointY; }
    else gridSnap();
    return;
  }
  if (g_SnapKind > 0) { *x = g_SnapPointX; *y = g_SnapPointY; return; }
  if (g_SubTool == 48) return;
  gridSnap();
}

void IdleClick(int x, int y, bool distanceStep) {
  if (distanceStep && g_DistanceMode) {
    g_ReferencePointX = x;
    g_ReferencePointY = y;
    g_ReferencePointSet = 1;
    HostRedraw();
  }
  // The zoom rectangle starts at the zoomed point.
  g_ZoomRect[0] = g_ZoomRect[2] = g_InputPointZoomedX;
  g_ZoomRect[1] = g_ZoomRect[3] = g_InputPointZoomedY;
  g_ZoomRectShown = 0;
}

void ClickByState(void* context, int source, int x, int y, int rawX, int rawY) {
  const bool shift = g_ShiftLatch != 0;
  switch (g_ToolState) {
    case 0:
      IdleClick(x, y, true);
      return;
    case 10: case 11: case 13:
      Call(context, ToolId::TransformReferencePointClick, 10, x, y);
      g_CursorKind = 1;
      return;
    case 20: case 21:
      HostRedraw();
      return;
    case 22:
      Call(context, ToolId::TranslateAllData, 10, rawX, rawY);
      return;
    case 30:
      Call(context, ToolId::PlaceSubPatternTool, 10, x, y);
      return;
    case 40:
      HostRedraw();
      return;
    default:
      break;
  }
  const int sub = g_SubTool;
  if (g_ToolState == 100) {
    if ((sub >= 1 && sub <= 6) || sub == 9) Call(context, ToolId::ShapeInputClick, 10);
    else if (sub == 10 && !shift) Call(context, ToolId::AddShapePointTool, 10);
    else if (sub == 12 && !shift) Call(context, ToolId::MoveShapePointTool, 10, 0, 0, source);
    else if (sub == 13 && g_ToolStep == 2) Call(context, ToolId::SplitShapeTool, 10);
  } else if (g_ToolState == 110) {
    if (sub == 20) Call(context, ToolId::FeedInputClick, 10);
    else if (sub == 21) Call(context, ToolId::PointSewingClick, 10);
    else if (sub == 25 && g_ToolStep == 3) Call(context, ToolId::AreaTatamiTool, 10);
    else if (sub == 35) Call(context, ToolId::RepeatInputClick, 10);
  } else if (g_ToolState == 120) {
    if (sub == 48) {
      ToolCall call{ToolId::PointGroupMoveTool, context, 1, x, y, source,
                    g_InputPointZoomedX, g_InputPointZoomedY};
      InvokeTool(call);
    } else if (!shift) {
      if (sub == 41) Call(context, ToolId::MoveNeedlePointTool, 10, 0, 0, source);
      else if (sub == 42) Call(context, ToolId::AddNeedlePointTool, 10);
      else if (sub == 46) Call(context, ToolId::MoveSelectedNeedlePointsTool, 10, 0, 0, source);
      else if (sub == 47) Call(context, ToolId::MoveNeedlePointRangeTool, 10, 0, 0, source);
      else if (sub == 49) Call(context, ToolId::SplitFeedTool, 10);
    }
  } else if (g_ToolState == 140) {
    if (sub == 100) Call(context, ToolId::ScaleReferencePointTool, 10, x, y);
    else if (sub == 101) Call(context, ToolId::SecondOriginTool, 10);
    else if (sub == 115) IdleClick(x, y, false);
  }
}

}  // namespace

InputHooks& ViewInputHooks() {
  static InputHooks hooks;
  return hooks;
}

void ShowMousePosition(int x, int y) {
  char text[64];
  const float scale = static_cast<float>(g_Resolution) / 1000.0f;
  std::snprintf(text, sizeof text, "%.3f",
                static_cast<double>(static_cast<float>(x - (g_ActiveLayer == 2 ? g_Layer2Offset.x : 0)) * scale));
  HostSetBarField(kBarFieldMouseX, text);
  std::snprintf(text, sizeof text, "%.3f",
                static_cast<double>(static_cast<float>(y - (g_ActiveLayer == 2 ? g_Layer2Offset.y : 0)) * scale));
  HostSetBarField(kBarFieldMouseY, text);
}

void OnLButtonDown(void* context, int px, int py) {
  int vx = 0, vy = 0, x = 0, y = 0;
  DeviceToView(px, py, &vx, &vy);
  ViewToModel(vx, vy, &x, &y);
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
  if ((g_PointerActive || g_ToolPickPending || g_ToolState == 40) &&
      g_SubTool != 48) {
    CancelTool(context, kSourceMouse);
    return 0;
  }
  return 1;
}

void DispatchLeftClick(void* context, int source, int x, int y) {
  if (source == kSourceKeyboardDialog && g_ActiveLayer == 2) {
    x += g_Layer2Offset.x;
    y += g_Layer2Offset.y;
  }
  const int rawX = x, rawY = y;
  int sx = x, sy = y;
  SnapClick(&sx, &sy);
  g_InputPointX = sx;
  g_InputPointY = sy;
  g_InputPointZoomedX = RoundHalfAway(sx * g_Zoom);
  g_InputPointZoomedY = RoundHalfAway(sy * g_Zoom);
  g_LastClickX = sx;
  g_LastClickY = sy;
  g_ClickRefused = 0;
  if (g_ToolState != 0 &&
      (std::abs(static_cast<int64_t>(sx)) > kEditRangeLimit ||
       std::abs(static_cast<int64_t>(sy)) > kEditRangeLimit)) {
    g_ClickRefused = 1;
    HostBeep();
    return;
  }
  if (g_PickPointCount > 0) {
    // A pending two-point pick takes the point as given (not snapped).
    Services().pickTwoPoints(rawX, rawY);
    return;
  }
  ClickByState(context, source, sx, sy, rawX, rawY);
  if (g_ClickRefused == 0) {
    ViewServices& services = Services();
    if (services.keyboardInputAccepted(kKeyboardCoordinateWindow) != 0)
      services.fillKeyboardRowsFromSelection(-1);
    if (services.keyboardInputAccepted(kKeyboardAddMoveDialog) != 0) services.showCursorOffset();
  }
  if (source == 2 || source == 3) ShowUndoLimitMessage();
}

void ShowUndoLimitMessage() {
  const int layer = g_ActiveLayer == 2 ? 1 : 0;
  if (g_UndoLimitReached[layer] == 0) return;
  g_UndoLimitReached[layer] = 0;
  HostMessage(535);
}

void DispatchButtonUp(void* context, int /*source*/, int vx, int vy) {
  if (g_PickPointCount > 0) return;
  InputHooks& hooks = ViewInputHooks();
  if (hooks.documentHasData && hooks.documentHasData() == 0) return;
  const bool shift = g_ShiftLatch != 0;
  const int sub = g_SubTool;
  const auto up = [&](ToolId tool) { Call(context, tool, 11, vx, vy); };
  switch (g_ToolState) {
    case 0:
      if (shift && hooks.toggleSelectionAt != nullptr) hooks.toggleSelectionAt(context, vx, vy);
      return;
    case 30: up(ToolId::PlaceSubPatternTool); break;
    case 50:
      if (!shift) up(ToolId::SelectNeedlePointAtCursor);
      break;
    case 100:
      if (sub == 7 || sub == 8) up(ToolId::CompositeCurveTool);
      else if (sub == 10 && g_InputPointCount == 0 && !(shift && g_ToolPickPending)) up(ToolId::AddShapePointTool);
      else if (sub == 11 && !(shift && g_ToolPickPending)) up(ToolId::DeleteShapePointTool);
      else if (sub == 12 && !(shift && g_ToolPickPending)) up(ToolId::MoveShapePointTool);
      else if (sub == 13) up(ToolId::SplitShapeTool);
      else if (sub == 14) up(ToolId::AlongShapeSewingTool);
      else if (sub == 15) up(ToolId::ChangeShapeKindTool);
      else if (sub == 16 && !shift) up(ToolId::CornerArcTool);
      break;
    case 110:
      if (sub == 22) up(ToolId::SatinTool);
      else if (sub == 23 || sub == 24 || sub == 33 || sub == 34) up(ToolId::AlongShapeSewingTool);
      else if (sub == 25) up(ToolId::AreaTatamiTool);
      else if (sub == 27) up(ToolId::BackTackTool);
      else if (sub == 29) up(ToolId::SewingChangeTool);
      else if (sub == 36) up(ToolId::HorizontalZigzagTool);
      break;
    case 120: {
      if (sub == 48) {
        ToolCall call{ToolId::PointGroupMoveTool, context, 6, vx, vy};
        InvokeTool(call);
        ShowUndoLimitMessage();
        return;
      }
      if (shift && g_ToolPickPending) break;  // only the pointer is redrawn
      if ((sub == 42 || sub == 49) && g_InputPointCount > 0) break;
      static constexpr struct { int sub; ToolId tool; } kNeedle[] = {
          {40, ToolId::DeleteNeedlePointTool}, {41, ToolId::MoveNeedlePointTool},
          {42, ToolId::AddNeedlePointTool}, {43, ToolId::JoinPointsTool},
          {44, ToolId::PointSpeedTool}, {45, ToolId::SplitElementTool},
          {46, ToolId::MoveSelectedNeedlePointsTool},
          {47, ToolId::MoveNeedlePointRangeTool}, {49, ToolId::SplitFeedTool}};
      for (const auto& entry : kNeedle)
        if (entry.sub == sub) up(entry.tool);
      break;
    }
    case 130:
      if (sub == 50) up(ToolId::SewingOrderChangeTool);
      else if ((sub >= 51 && sub <= 54) || sub == 56) up(ToolId::SewingChangeTool);
      break;
    case 140:
      if (sub == 100 || sub == 101) break;
      if (sub == 114) up(ToolId::DeleteCommandTool);
      else if (sub == 115) up(ToolId::ChangeCommandParameterTool);
      else if (sub == 119) up(ToolId::EasingCommandTool);
      else if (sub == 125 || sub == 131) up(ToolId::MoveCopyCommandsTool);
      else if (shift) break;
      else if (sub == 105) up(ToolId::InsertPresserHeightCommandTool);
      else if (sub == 122) up(ToolId::InsertSewingSpeedCommandTool);
      else if (sub == 123) up(ToolId::InsertFeedSpeedCommandTool);
      else if (sub == 126) up(ToolId::InsertFeedPresserLiftTool);
      else up(ToolId::InsertCommandTool);
      break;
    default:
      break;
  }
  // The tool holds an unfinished operation: nothing to undo or redo yet.
  if (g_ToolPickPending != 0 || g_ToolState == 40) {
    Services().enableUndo(0);
    Services().enableRedo(0);
  }
  ShowUndoLimitMessage();
}

namespace {

void Refuse() {
  g_FinishRefused = 1;
  HostBeep();
}

void FinishByState(void* context) {
  const int sub = g_SubTool;
  const auto fin = [&](ToolId tool) { return Call(context, tool, 20); };
  switch (g_ToolState) {
    case 100:
      if (sub == 0 || sub == 12) return;
      if (sub == 7 || sub == 8) { fin(ToolId::CompositeCurveTool); return; }
      if (sub == 10 || sub == 11) {
        if (g_InputPointCount == 0) return;
        g_ToolStep = 9;
        fin(sub == 10 ? ToolId::AddShapePointTool : ToolId::DeleteShapePointTool);
        return;
      }
      if (sub == 13) { fin(ToolId::SplitShapeTool); return; }
      if (sub == 14) { fin(ToolId::AlongShapeSewingTool); return; }
      if (sub == 15) { fin(ToolId::ChangeShapeKindTool); return; }
      if (sub == 16) { fin(ToolId::CornerArcTool); return; }
      if (g_InputPointCount == 0) return;
      if (fin(ToolId::ShapeInputIncomplete) != 0) { Refuse(); return; }
      if (fin(ToolId::FinishShapeInput) != 0) Refuse();
      return;
    case 110:
      if (sub == 20 || sub == 21 || sub == 35) {
        if (g_InputPointCount < 2) { Refuse(); return; }
        fin(sub == 20 ? ToolId::FeedInputFinish
                      : sub == 21 ? ToolId::PointSewingFinish : ToolId::RepeatInputFinish);
        return;
      }
      if (sub == 22) fin(ToolId::SatinTool);
      else if (sub == 23 || sub == 24 || sub == 33 || sub == 34) fin(ToolId::AlongShapeSewingTool);
      else if (sub == 25) fin(ToolId::AreaTatamiTool);
      else if (sub == 27) fin(ToolId::BackTackTool);
      else if (sub == 29) fin(ToolId::SewingChangeTool);
      else if (sub == 36) fin(ToolId::HorizontalZigzagTool);
      return;
    case 120:
      if (sub == 42 || sub == 49) {
        if (g_ToolStep == 3 && g_InputPointCount > 0) g_ToolStep = 9;
        fin(sub == 42 ? ToolId::AddNeedlePointTool : ToolId::SplitFeedTool);
      } else if (sub == 40) {
        if (g_InputPointCount == 0) return;
        g_ToolStep = 9;
        fin(ToolId::DeleteNeedlePointTool);
      } else if (sub == 43) fin(ToolId::JoinPointsTool);
      else if (sub == 44) fin(ToolId::PointSpeedTool);
      else if (sub == 46) fin(ToolId::MoveSelectedNeedlePointsTool);
      else if (sub == 47) fin(ToolId::MoveNeedlePointRangeTool);
      else if (sub == 45) fin(ToolId::SplitElementFinish);
      return;
    case 130:
      if (sub == 50) fin(ToolId::SewingOrderChangeTool);
      else if ((sub >= 51 && sub <= 54) || sub == 56) fin(ToolId::SewingChangeTool);
      return;
    case 140:
      if (sub == 115) return;
      if (sub == 100) fin(ToolId::ScaleReferencePointTool);
      else if (sub == 101) fin(ToolId::SecondOriginTool);
      else if (sub == 105) fin(ToolId::InsertPresserHeightCommandTool);
      else if (sub == 114) fin(ToolId::DeleteCommandTool);
      else if (sub == 119) fin(ToolId::EasingCommandTool);
      else if (sub == 122) fin(ToolId::InsertSewingSpeedCommandTool);
      else if (sub == 123) fin(ToolId::InsertFeedSpeedCommandTool);
      else if (sub == 125 || sub == 131) fin(ToolId::MoveCopyCommandsTool);
      else if (sub == 126) fin(ToolId::InsertFeedPresserLiftTool);
      else fin(ToolId::InsertCommandTool);
      return;
    default:
      return;
  }
}

}  // namespace

void CancelTool(void* context, int /*source*/) {
  if (g_PickPointCount > 0) return;
  if (!g_PointerActive && !g_ToolPickPending && g_ToolState != 40) return;
  g_FinishRefused = 0;
  if (g_ToolState == 30) {
    Call(context, ToolId::PlaceSubPatternTool, 20);
    return;
  }
  FinishByState(context);
  if (g_FinishRefused) {
    g_ClickRefused = 1;
    return;
  }
  g_InputPointCount = 0;
}

void OnKeyDown(void* context, int key) {
  InputHooks& hooks = ViewInputHooks();
  switch (key) {
    case kVkBack:
      if (hooks.undoLastInputPoint) hooks.undoLastInputPoint();
      return;
    case kVkReturn:
      if (g_ToolState == 0) return;
      if (g_ToolState == 20 || g_ToolState == 21) return;  // paste: editing
      if (g_ToolState == 30 && g_AreaSelected) return;
      CancelTool(context, kSourceMouse);
      return;
    case kVkShift: g_ShiftLatch = 1; g_KeyShift = 1; return;
    case kVkControl: g_KeyCtrl = 1; return;
    case kVkEscape:
      if (hooks.finishCurrentInput) hooks.finishCurrentInput(0);
      return;
    case kVkSpace: g_KeySpace = 1; return;
    case kVkLeft: case kVkUp: case kVkRight: case kVkDown: {
      (key == kVkLeft ? g_KeyLeft : key == kVkUp ? g_KeyUp
                                    : key == kVkRight ? g_KeyRight : g_KeyDown) = 1;
      if (g_SubTool == 48) {
        const int code = key == kVkLeft ? 12 : key == kVkUp ? 10 : key == kVkRight ? 13 : 11;
        ToolCall call{ToolId::PointGroupMoveTool, context, code};
        InvokeTool(call);
        return;
      }
      if (HasSelectionNow()) return;
      const int code = key == kVkLeft ? 2 : key == kVkUp ? 3 : key == kVkRight ? 0 : 1;
      const int shift = g_ShiftLatch;
      if (hooks.movePointer) hooks.movePointer(code);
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
      if (g_SubTool != 48) HostRedraw();
      break;
    case kVkControl:
      g_KeyCtrl = 0;
      if (g_SubTool != 48) HostRedraw();
      break;
    case kVkEscape:
      // Esc in a machine-data preview goes back to the device's list.
      if (g_PreviewState == 1) ResumeBrowseInput();
      break;
    case kVkSpace: g_KeySpace = 0; break;
    case kVkLeft: case kVkUp: case kVkRight: case kVkDown:
      (key == kVkLeft ? g_KeyLeft : key == kVkUp ? g_KeyUp
                                  : key == kVkRight ? g_KeyRight : g_KeyDown) = 0;
      if (g_SubTool == 48) {
        const int code = key == kVkLeft ? 22 : key == kVkUp ? 20 : key == kVkRight ? 23 : 21;
        ToolCall call{ToolId::PointGroupMoveTool, context, code};
        InvokeTool(call);
      } else if (key == kVkUp || key == kVkDown) {
        HostRedraw();
      }
      break;
    default:
      break;
  }
  ShowUndoLimitMessage();
}

void ResetKeyState() {
  g_ShiftLatch = g_KeyShift = g_KeyCtrl = 0;
  g_KeySpace = g_KeyUp = g_KeyDown = g_KeyLeft = g_KeyRight = 0;
}

}  // namespace sq5
