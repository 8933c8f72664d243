#include "view/tool_fallbacks.h"

#include "app/editor_globals.h"
#include "app/settings.h"
#include "view/command_router.h"
#include "view/editor_context.h"
#include "view/input_dispatch.h"
#include "view/input_status.h"
#include "view/tool_handlers.h"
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
    case 0:
      // The distance reference mark is part of the view's painting.
      if (g_DistanceMode && g_ReferencePointSet) HostRedraw();
      break;
    case 20: case 21:
      if (g_CutCopyPickPosition != 1 || g_ReferencePointSet) {
        if (hooks.trackAreaRectangle) hooks.trackAreaRectangle(x, y, zx, zy, px, py);
        snap();
      }
      break;
    case 30:
      if (g_ToolStep == 2) {
        if (hooks.trackAreaRectangle) hooks.trackAreaRectangle(x, y, zx, zy, px, py);
        snap();
      }
      break;
    case 120:
      if (g_SubTool == 48 && e.leftButton) {
        ToolCall call{ToolId::PointGroupMoveTool, nullptr, 4, x, y, 0, zx, zy};
        InvokeTool(call);
      } else if (g_SubTool == 49 && g_ToolStep == 2) {
        snap();
      }
      break;
    case 130:
      break;
    default:
      snap();
      break;
  }
}

void FallbackEndInput(int keepSelection) {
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
    case 120: return g_SubTool == 49 ? (g_DistanceMode != 0 ? 1 : 0) : 1;
    case 130: return g_SubTool == 57 ? 1 : 0;
    case 50: return 1;
    case 140:
      if (g_SubTool == 100 || g_SubTool == 101 || g_SubTool == 114) return 0;
      return g_AutoPerforationMode != 0 ? 0 : 1;
    default: return g_DistanceMode != 0 ? 1 : 0;
  }
}

bool FallbackTakesInputPoints(bool atPointStep) {
  if ((g_SubTool >= 1 && g_SubTool <= 6) || g_SubTool == 9 || g_SubTool == 20 ||
      g_SubTool == 21 || g_SubTool == 35)
    return g_ToolState != 0;
  return atPointStep && g_ToolState != 0 &&
         (g_SubTool == 10 || g_SubTool == 12 || g_SubTool == 41 || g_SubTool == 42 ||
          g_SubTool == 46 || g_SubTool == 47) &&
         g_ToolStep == 3;
}

}  // namespace sq5
