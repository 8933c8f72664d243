/*
 * Passes the editor's edit commands on to the functions of the editing modules that do the work;
 * little logic and no editing state lives here. The editor context reaches the commands through
 * one static object, which InstallEditCommands hands over and UninstallEditCommands takes out
 * again. The sewing-order calls go to whatever window is provided as SewingOrderWindow.
 */
#include "editing/edit_commands.h"

#include "app/editor_globals.h"
#include "editing/area_selection.h"
#include "editing/editing_state.h"
#include "editing/element_delete.h"
#include "editing/needle_trace_tool.h"
#include "editing/selection_edit.h"
#include "editing/sewing_change_tools.h"
#include "editing/sewing_order.h"
#include "editing/speed_commands.h"
#include "editing/transforms.h"
#include "view/input_dispatch.h"
#include "view/point_selection.h"
#include "view/tool.h"
#include "view/tool_host.h"
#include "view/view_globals.h"

namespace sq5 {

namespace {

EditCommands& Commands() {
  static EditCommands commands;
  return commands;
}

}  // namespace

// The sq5:: prefix is needed here and in the like-named calls below: without it the name would
// find the member itself, which would then call itself without end.
void EditCommands::SelectAfterDelete() { sq5::SelectAfterDelete(); }
void EditCommands::BeginAreaSelection(int copy) { sq5::BeginAreaSelection(copy); }
// Only a result of -1 is passed on; any other becomes 0.
int EditCommands::AreaSelectClick() { return CheckPasteFitsModel() == -1 ? -1 : 0; }
void EditCommands::EndAreaSelection() { PickPasteTarget(); }
void EditCommands::PasteSelection(int mode) { sq5::PasteSelection(mode); }
void EditCommands::CommitSelectionMove(int mode) { sq5::CommitSelectionMove(mode); }
void EditCommands::DeleteSelection() { DeleteElements(); }
void EditCommands::ReverseSelectedElements() { sq5::ReverseSelectedElements(); }
void EditCommands::SetEasingOnAllElements() { sq5::SetEasingOnAllElements(); }
void EditCommands::OpenSewingOrderDialog() {
  Provided<SewingOrderWindow>().Open();
}
void EditCommands::RebuildSewingOrderList() {
  Provided<SewingOrderWindow>().Rebuild();
}
void EditCommands::CloseSewingOrderDialog() {
  Provided<SewingOrderWindow>().Close();
}
void EditCommands::SelectSewingOrderElement(CSewing* element) {
  Provided<SewingOrderWindow>().Select(element);
}
void EditCommands::SelectLastElement() {
  if (CVRD42KDoc* doc = GetEditDoc()) SelectLastElementOf(*doc);
}
void EditCommands::FreePointSelection() { sq5::FreePointSelection(g_PointGroupSelection); }
void EditCommands::OpenNeedlePointTrace() {
  // The trace window (template 1316) opens modeless: 1 when it was not
  // open yet.
  constexpr int kTraceWindow = 1316;
  if (HostRunDialog(kTraceWindow) == 1) StartNeedlePointTrace();
}
void EditCommands::ScaleCommand() { sq5::ScaleCommand(); }
void EditCommands::RotateCommand() { sq5::RotateCommand(); }
void EditCommands::MirrorCommand() { sq5::MirrorCommand(); }
void EditCommands::TranslateCommand() { sq5::TranslateCommand(); }
void EditCommands::TrackAreaRectangle(int x, int y, int zx, int zy, int px, int py) {
  sq5::TrackAreaRectangle(x, y, zx, zy, px, py);
}
bool EditCommands::LastInputPoint(IntPoint* out) {
  // The read-out asks outside any tool: the running tool's record.
  const ToolInput in = SharedToolInput();
  // Points are counted from 1, so the last one sits at index pointCount: with three points it is
  // points[3]. With no points, or a count past the vector, the answer is false and out stays as it
  // was.
  const auto n = static_cast<size_t>(in.pointCount);
  if (in.pointCount <= 0 || n >= in.points.size()) return false;
  *out = in.points[n];
  return true;
}

void InstallEditCommands() { Editor().Install(Commands()); }

void UninstallEditCommands() { Editor().Uninstall(Commands()); }

}  // namespace sq5
