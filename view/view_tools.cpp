// The view's own entries of the tool table: the idle state, the modal
// states entered by commands (the transforms, the area delete, the origin
// move: the editing library registers its tools over the reference-point
// and origin-move states), the cut and copy selection with its paste
// target, the sewing-order window and the bitmap registration (the input
// library registers its tool over it).
#include "view/view_tools.h"

#include <utility>

#include "app/document.h"
#include "app/editor_globals.h"
#include "app/message_ids.h"
#include "view/click_selection.h"
#include "view/command_column.h"
#include "view/command_router.h"
#include "view/editor_context.h"
#include "view/input_dispatch.h"
#include "view/input_status.h"
#include "view/paint_state.h"
#include "view/tool_host.h"
#include "view/tool_ids.h"
#include "view/tool_table.h"
#include "view/view_globals.h"

namespace sq5 {
namespace {

bool Shift() { return g_ShiftLatch != 0; }

// The idle click: the reference point of the distance display, the start
// of the zoom rectangle and, without Shift, a selection or the command
// information window open, the start of a command-column drag.
void IdleClick(int x, int y) {
  if (g_DistanceMode) {
    g_ReferencePointX = x;
    g_ReferencePointY = y;
    g_ReferencePointSet = 1;
    ShowRelativePosition(1, x, y);
    HostRedraw();
  }
  // The zoom rectangle starts at the zoomed point.
  g_ZoomRect[0] = g_ZoomRect[2] = g_InputPointZoomedX;
  g_ZoomRect[1] = g_ZoomRect[3] = g_InputPointZoomedY;
  if (g_ZoomRectShown) HostRedraw();
  g_ZoomRectShown = 0;
  if (Shift() || ViewInput().HasSelection() != 0) return;
  if (g_ColumnDragHead != nullptr) {
    CancelCommandColumnDrag();
    HostRedraw();
  }
  if (Editor().infoWindows().CommandInfoOpen()) return;
  if (PickCommandColumn(g_ClickViewX, g_ClickViewY) == 0) return;
  HostRedraw();
}

// The button-up of a command-column drag: dropped where the pointer was
// last dragged when it moved, else only its outline goes. False without
// a drag.
bool EndColumnDrag() {
  if (g_ColumnDragHead == nullptr) return false;
  DropCommandColumn();
  HostRedraw();
  return true;
}

// The idle state: clicks pick, select and start the zoom rectangle or a
// command-column drag.
class IdleTool : public Tool {
 public:
  const char* Name() const override { return "idle"; }
  void Click(const ToolEvent& e) override { IdleClick(e.x, e.y); }
  AfterButtonUp ButtonUp(const ToolEvent& e) override {
    if (Shift()) {
      CancelCommandColumnDrag();
      ToggleSelectionAt(e.context, e.x, e.y);
      return AfterButtonUp::kNothing;
    }
    if (ViewInput().HasSelection() != 0) return AfterButtonUp::kNothing;
    // A command mark picked into the open information window; else the
    // dragged column is dropped, or the element under the cursor becomes
    // current.
    if (Editor().infoWindows().PickCommandInInfoMode(e.x, e.y) != 0) {
      CancelCommandColumnDrag();
      return AfterButtonUp::kRefreshEditState;
    }
    if (!EndColumnDrag()) PickAtCursor(e.x, e.y);
    return AfterButtonUp::kRefreshEditState;
  }
  // The distance reference mark is part of the view's painting.
  void Move(const ToolEvent&) override {
    if (g_DistanceMode && g_ReferencePointSet) HostRedraw();
  }
  // Stepping back from the first element makes none current.
  bool PointerReachesStart() override { return true; }
  bool DragsZoomRectangle() override { return true; }
};

// A state a command entered that takes no clicks of its own (translation,
// area delete; the transforms' reference points and the origin move until
// the editing library registers their tools).
class ModalStateTool : public Tool {
 public:
  const char* Name() const override { return "modal state"; }
  // The pointer snaps to the sewing points and the shape points.
  SnapTargets Snaps() override { return {false, true, true}; }
  bool IsModal() const override { return true; }
};

// The sewing-order window: a click picks the element into its list; the
// cancel closes it.
class SewingOrderWindowTool : public Tool {
 public:
  const char* Name() const override { return "sewing-order window"; }
  bool IsModal() const override { return true; }
  // A back-tack is not picked into the list.
  bool PointerSkipsBackTacks() override { return true; }
  AfterButtonUp ButtonUp(const ToolEvent& e) override {
    if (Editor().infoWindows().PickCommandInInfoMode(e.x, e.y) != 0)
      return AfterButtonUp::kRefreshEditState;
    if (CSewing* element = FindPointUnderCursor(e.x, e.y, nullptr, nullptr))
      Editor().editCommands().SelectSewingOrderElement(element);
    return AfterButtonUp::kRefreshEditState;
  }
  bool EndOnCancel() override {
    Editor().editCommands().CloseSewingOrderDialog();
    ResetToolState(2);
    return true;
  }
};

// Edit > Cut and Edit > Copy: the selection's frame follows the pointer
// (once the reference point is set, with the pick position "clicked
// point"), a click places the paste target.
class PasteTargetTool : public Tool {
 public:
  const char* Name() const override { return "paste target"; }
  // The pointer snaps to the sewing points and the shape points.
  SnapTargets Snaps() override { return {false, true, true}; }
  bool IsModal() const override { return true; }
  void Click(const ToolEvent&) override {
    // A selection that does not fit the model cannot be pasted: message
    // 83, and the cut or copy ends.
    if (Editor().editCommands().AreaSelectClick() == -1) {
      HostMessage(kMsgMaximumPitchExceeded);
      FinishCurrentInput(0);
    } else {
      Editor().editCommands().EndAreaSelection();
    }
    HostRedraw();
  }
  void Move(const ToolEvent& e) override {
    if (g_CutCopyPickPosition != 1 || g_ReferencePointSet) {
      Editor().editCommands().TrackAreaRectangle(e.x, e.y, e.zx, e.zy, e.rawX, e.rawY);
      ViewInput().DetectSnapPoint(e.zx, e.zy);
    }
  }
  // Before a mode or layer change a placed selection stays.
  void EndInput(int keepSelection) override {
    if (keepSelection == 1 && g_AreaSelected) return;
    EndModalInput(true, false);
  }
};

// The bitmap registration until the input library registers its tool: a
// click redraws.
class BitmapRegistrationTool : public Tool {
 public:
  const char* Name() const override { return "bitmap registration"; }
  // The pointer snaps to the sewing points and the shape points.
  SnapTargets Snaps() override { return {false, true, true}; }
  bool HoldsInput() override { return true; }
  void Click(const ToolEvent&) override { HostRedraw(); }
  void EndInput(int) override { Cancel(); }
};

}  // namespace

void RegisterViewTools() {
  // Made once; the table refers to them for the rest of the program.
  static IdleTool idle;
  static ModalStateTool modal;
  static SewingOrderWindowTool sewingOrder;
  static PasteTargetTool pasteTarget;
  static BitmapRegistrationTool bitmap;
  const std::pair<int, Tool*> entries[] = {
      {kStateIdle, &idle},
      {kStateScale, &modal},
      {kStateRotate, &modal},
      {kStateTranslate, &modal},
      {kStateMirror, &modal},
      {kStateDeleteArea, &modal},
      {kStateMoveOrigin, &modal},
      {kStateCutSelection, &pasteTarget},
      {kStateCopySelection, &pasteTarget},
      {kStateSewingOrderWindow, &sewingOrder},
      {kStateBitmapRegistration, &bitmap},
  };
  for (const auto& [state, tool] : entries) RegisterTool(state, kAnySubTool, tool);
}

}  // namespace sq5
