/*
 * Passes pointer moves and the end of input on to the view, and works out the other answers from
 * the globals at call time, keeping nothing between calls.
 */
#include "view/tool_fallbacks.h"

#include "app/editor_globals.h"
#include "app/settings.h"
#include "view/command_router.h"
#include "view/input_dispatch.h"
#include "view/tool_ids.h"
#include "view/tool_table.h"
#include "view/view_globals.h"

namespace sq5 {

void FallbackMove(const ToolEvent& e) {
  // The input tools snap the pointer to the points it passes.
  ViewInput().DetectSnapPoint(e.zx, e.zy);
}

void FallbackEndInput(int) { CancelFunction(0); }

int FallbackNeedlePointDisplay() { return g_DistanceMode != 0 ? 1 : 0; }

bool FallbackTakesInputPoints(bool atPointStep) {
  // These sub-tools ignore atPointStep: kSubArc (3) gives true in kStateShape (100) and false in
  // kStateIdle (0).
  if ((g_SubTool >= kSubPolyline && g_SubTool <= kSubClosedSpline) || g_SubTool == kSubPointData ||
      g_SubTool == kSubFeed || g_SubTool == kSubPointSewing || g_SubTool == kSubRepeatInput)
    return g_ToolState != kStateIdle;
  return atPointStep && g_ToolState != kStateIdle && PlacesPointAtPointStep(g_SubTool) &&
         g_ToolStep == kStepTakePoint;
}

}  // namespace sq5
