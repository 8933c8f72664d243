#include "view/view_commands.h"

#include "app/document.h"
#include "app/editor_globals.h"
#include "view/command_router.h"
#include "view/services.h"
#include "view/tool_host.h"
#include "view/tool_selector.h"
#include "view/view_globals.h"

namespace sq5 {
namespace {

void RunDialogAfterReset(int templateId) {
  ResetToolState(2);
  HostRunDialog(templateId);
}

void OnEditCutOrCopy(int copy) {
  Services().enableUndo(0);
  Services().enableRedo(0);
  CancelFunction(1);
  Services().beginAreaSelection(copy);
}

void OnChangeSewingDirection() {
  CancelFunction(1);
  ReleaseAllTools(0);
  Services().reverseSelectedElements();
  ResetToolState(2);
}

void OnMoveNeedlePointPopup() {
  CancelFunction(1);
  RouteViewCommand(1275);  // the point-group move tool
}

void OnSewingOrderDialog() {
  ReleaseAllTools(0);
  ResetToolState(2);
  Services().openSewingOrderDialog();
}

void OnTemplateInput() {
  Services().templateCommand();
  CVRD42KDoc* doc = GetEditDoc();
  const bool empty = doc == nullptr || (doc->shapeList.IsEmpty() && doc->sewingList.IsEmpty() &&
                                        doc->pointShapeList.IsEmpty());
  Services().enableDataMenus(empty ? 1 : 0);
}

}  // namespace

void RegisterViewCommandHandlers() {
  RegisterCommandHandler(1128, [] { RunDialogAfterReset(kDlgDeviceSettings); });
  RegisterCommandHandler(1129, [] { RunDialogAfterReset(kDlgPitchLimits); });
  RegisterCommandHandler(1144, [] { HostRunDialog(kDlgNeedleOrder); });
  RegisterCommandHandler(1145, [] { HostRunDialog(kDlgElementOrder); });
  RegisterCommandHandler(1312, [] { HostRunDialog(kDlgDisplayColours); });
  RegisterCommandHandler(1254, [] { HostRunDialog(kDlgVersion); });
  RegisterCommandHandler(1133, [] {
    CancelFunction(1);
    Services().deleteSelection();
  });
  RegisterCommandHandler(57634, [] { OnEditCutOrCopy(1); });
  RegisterCommandHandler(57635, [] { OnEditCutOrCopy(0); });
  RegisterCommandHandler(57637, OnEditPaste);
  RegisterCommandHandler(57643, OnEditUndo);
  RegisterCommandHandler(57644, OnEditRedo);
  RegisterCommandHandler(20000, OnChangeSewingDirection);
  RegisterCommandHandler(20001, OnMoveNeedlePointPopup);
  RegisterCommandHandler(20003, OnSewingOrderDialog);
  RegisterCommandHandler(1292, OnTemplateInput);
  const struct { int id; std::function<void()> ViewServices::*slot; } windows[] = {
      {1206, &ViewServices::startDigitizerInput}, {1207, &ViewServices::openKeyboardWindow},
      {1256, &ViewServices::toggleKeyboardDialog}, {1293, &ViewServices::openBitmapWindow},
      {1311, &ViewServices::openLayerWindow},      {1315, &ViewServices::openNeedlePointTrace},
      {1294, &ViewServices::onlineConnection},     {1208, &ViewServices::scaleCommand},
      {1209, &ViewServices::rotateCommand},        {1210, &ViewServices::mirrorCommand},
      {1211, &ViewServices::translateCommand}};
  for (const auto& entry : windows) {
    auto slot = entry.slot;
    RegisterCommandHandler(entry.id, [slot] { (Services().*slot)(); });
  }
}

}  // namespace sq5

void OnEditUndo() {
  using sq5::Services;
  Services().clearSelectionLists();
  // At the newest step the present state is stored first, so that redo can
  // come back to it, and the step before it becomes the current one.
  if (Services().undoAtNewestStep() != 0) {
    Services().saveUndoSnapshot(3);
    Services().saveUndoSnapshot(1);
  }
  Services().saveUndoSnapshot(1);
  if (g_ToolState == 23) Services().rebuildSewingOrderList();
}

void OnEditRedo() {
  using sq5::Services;
  Services().clearSelectionLists();
  Services().saveUndoSnapshot(2);
  if (g_ToolState == 23) Services().rebuildSewingOrderList();
}

void OnEditPaste() {
  using sq5::Services;
  if (g_ToolState == 30)
    Services().commitSelectionMove(0);
  else
    Services().pasteSelection(0);
  if (g_ToolState == 21)
    sq5::HostShowPrompt(1);
  else if (g_ToolState == 30)
    sq5::HostShowGuidance(1);
  else
    sq5::HostShowPrompt(-1);
}
