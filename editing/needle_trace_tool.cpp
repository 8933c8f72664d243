#include "editing/needle_trace_tool.h"

#include "app/current_setting_block.h"
#include "app/document.h"
#include "app/editor_globals.h"
#include "editing/picks.h"
#include "view/command_router.h"
#include "view/identical_points.h"
#include "view/overlay_canvas.h"
#include "view/pointer.h"
#include "view/tool_host.h"
#include "view/view_globals.h"

namespace sq5 {

namespace {

class NeedlePointTrace : public Tool {
 public:
  const char* Name() const override { return "needle-point trace"; }
  // A row picks a needle point.
  KeyboardKind KeyboardInputKind() override { return kKindPickNeedle; }
  // The trace window ends the state; a tool reset leaves it.
  bool IsModal() const override { return true; }
  AfterButtonUp ButtonUp(const ToolEvent& e) override {
    if (g_ShiftLatch == 0)
      SelectNeedlePointAtCursor(Input(), e.x, e.y);
    else if (g_TraceRunning == 0)
      JumpPointer(kPointerNext, 1);
    return AfterButtonUp::kRefreshEditState;
  }
  // The markers around the point under the pointer.
  void Overlay(OverlayCanvas& canvas) override {
    if (Input().pickPending == 1) canvas.PointerPointMarkers();
  }
  bool NeedlePointDisplay() override { return true; }
  // The trace window ends the trace (or lets it run on); without the
  // window the state ends.
  bool EndOnCancel() override {
    if (!Provided<TraceWindowProvider>().EndTrace()) ResetToolState(2);
    return true;
  }
};

NeedlePointTrace& Trace() {
  static NeedlePointTrace tool;
  return tool;
}

}  // namespace

Tool& NeedlePointTraceTool() { return Trace(); }

void SelectNeedlePointAtCursor(ToolInput& in, int vx, int vy) {
  CSewing* element = nullptr;
  int index = 0;
  if (!NeedlePointAt(vx, vy, &element, &index)) return;
  PickNeedlePoint(in, element, index);
  HostRedraw();
  if (g_TraceRunning == 0) KeyboardWindowsFollowPick(index);
}

void StartNeedlePointTrace() {
  CVRD42KDoc* doc = GetEditDoc();
  if (doc == nullptr || doc->sewingList.IsEmpty()) return;
  ToolInput& in = Trace().Input();
  g_ShowNeedlePoints = 1;
  in.pickPending = 1;
  g_CurNeedleIndex = 0;
  g_PointerOnNeedle = 1;
  if (CurrentSewing() != nullptr) {
    MovePointer(kPointerRedraw);
  } else {
    CSewing* first = doc->sewingList.GetHead();
    PickNeedlePoint(in, first, 0);
    if (g_TraceRunning == 0) KeyboardWindowsFollowPick(0);
  }
  HostRedraw();
}

}  // namespace sq5
