#include "view/tool_fallbacks.h"

#include "app/editor_globals.h"
#include "app/notifications.h"
#include "app/settings.h"
#include "view/command_router.h"
#include "view/editor_context.h"
#include "view/input_dispatch.h"
#include "view/input_status.h"
#include "view/overlay_canvas.h"
#include "view/tool_handlers.h"
#include "view/tool_ids.h"
#include "view/tool_host.h"
#include "view/tool_table.h"
#include "view/view_globals.h"

namespace sq5 {

void FallbackMove(const ToolEvent& e) {
  InputHooks& hooks = ViewInputHooks();
  const int x = e.x, y = e.y, zx = e.zx, zy = e.zy, px = e.rawX, py = e.rawY;
  const auto snap = [&] {
    if (hooks.detectSnapPoint) hooks.detectSnapPoint(zx, zy);
  };
  switch (g_ToolState) {
    case kStateIdle:
      // The distance reference mark is part of the view's painting.
      if (g_DistanceMode && g_ReferencePointSet) HostRedraw();
      break;
    case kStateCutSelection: case kStateCopySelection:
      if (g_CutCopyPickPosition != 1 || g_ReferencePointSet) {
        if (hooks.trackAreaRectangle) hooks.trackAreaRectangle(x, y, zx, zy, px, py);
        snap();
      }
      break;
    case kStatePlaceSubPattern:
      if (g_ToolStep == 2) {
        if (hooks.trackAreaRectangle) hooks.trackAreaRectangle(x, y, zx, zy, px, py);
        snap();
      }
      break;
    case kStateNeedlePoint:
      if (g_SubTool == kSubPointGroupMove && e.leftButton) {
        ToolCall call{ToolId::PointGroupMoveTool, nullptr, 4, x, y, 0, zx, zy};
        InvokeTool(call);
      } else if (g_SubTool == kSubSplitFeed && g_ToolStep == 2) {
        snap();
      }
      break;
    case kStateSewingChange:
      break;
    default:
      snap();
      break;
  }
}

void FallbackEndInput(int keepSelection) {
  switch (g_ToolState) {
    case kStateCutSelection: case kStateCopySelection:
      if (keepSelection == 1 && g_AreaSelected) return;
      [[fallthrough]];
    case kStateScale:
    case kStateRotate:
    case kStateMirror:
    case kStateMoveOrigin:
    case kStatePlaceSubPattern:
      if (g_ToolState == kStateCutSelection || g_ToolState == kStateCopySelection ||
          g_ToolState == kStatePlaceSubPattern)
        sq5::PublishDocumentData(DocumentHasData() ? 0 : 1);
      if (g_ToolState == kStateRotate) {
        HostLockMenus(0);
        HostLockToolbars(0);
      }
      ResetToolState(2);
      Editor().undo().RefreshUndo();
      Editor().undo().RefreshRedo(0);
      HostShowPrompt(-1);
      g_ToolPickPending = 0;
      return;
    case kStateBitmapRegistration:
      // Registration of the background bitmap: its tool ends it.
      CurrentTool().Cancel();
      return;
    default:
      CancelFunction(0);
      return;
  }
}

int FallbackNeedlePointDisplay() {
  switch (g_ToolState) {
    case kStateNeedlePoint: return g_SubTool == kSubSplitFeed ? (g_DistanceMode != 0 ? 1 : 0) : 1;
    case kStateSewingChange: return g_SubTool == kSubIdenticalPoints ? 1 : 0;
    case kStateNeedlePointTrace: return 1;
    case kStateMachineCommand:
      if (g_SubTool == kSubScaleReference || g_SubTool == kSubSecondOrigin ||
          g_SubTool == kSubDeleteCommand)
        return 0;
      return g_AutoPerforationMode != 0 ? 0 : 1;
    default: return g_DistanceMode != 0 ? 1 : 0;
  }
}

bool FallbackTakesInputPoints(bool atPointStep) {
  if ((g_SubTool >= kSubPolyline && g_SubTool <= kSubClosedSpline) || g_SubTool == kSubPointData ||
      g_SubTool == kSubFeed || g_SubTool == kSubPointSewing || g_SubTool == kSubRepeatInput)
    return g_ToolState != kStateIdle;
  return atPointStep && g_ToolState != kStateIdle && PlacesPointAtPointStep(g_SubTool) &&
         g_ToolStep == 3;
}

void FallbackOverlay(OverlayCanvas& canvas) {
  // The identical-point check of the sewing change: the points found.
  if (g_ToolState == kStateSewingChange && g_SubTool == kSubIdenticalPoints &&
      g_ToolPickPending == 1)
    canvas.IdenticalPointMarks();
}

}  // namespace sq5
