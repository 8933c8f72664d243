#include "view/view_commands.h"

#include <cstdint>
#include <cstdio>
#include <string>

#include "app/current_setting_block.h"
#include "app/document.h"
#include "app/model_limits.h"
#include "app/model_table.h"
#include "app/pattern_header.h"
#include "app/editor_globals.h"
#include "view/bar_commands.h"
#include "view/command_router.h"
#include "view/presser_increments.h"
#include "view/reference_spins.h"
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
  Services().enableDataMenus(EditDocumentIsEmpty() ? 1 : 0);
}

// The figure of one limit: mm with three decimals, right-aligned in 11.
std::string Millimetres(int64_t units) {
  char text[32];
  std::snprintf(text, sizeof text, "%11.3f",
                static_cast<double>(units) * g_Resolution / 1000.0);
  return text;
}

}  // namespace

void OnShowExtents() {
  CVRD42KDoc* doc = GetEditDoc();
  IntPoint upper{}, lower{};
  if (doc == nullptr || doc->GetSewingBounds(&upper, &lower) != 0) {
    HostMessage(76);  // no sewing data
    return;
  }
  // Relative to the edited layer's origin.
  const IntPoint origin = g_ActiveLayer == 2 ? g_Layer2Offset : IntPoint{0, 0};
  std::string text = GetMessageText(90);
  text += "\n\n+X : " + Millimetres(int64_t{upper.x} - origin.x) +
          "(mm)   ,   -X : " + Millimetres(int64_t{lower.x} - origin.x) + "(mm)\n+Y : " +
          Millimetres(int64_t{upper.y} - origin.y) + "(mm)   ,   -Y : " +
          Millimetres(int64_t{lower.y} - origin.y) + "(mm)";
  HostMessageText(90, text);
}

void OnSewingConditions() {
  ResetToolState(2);
  // What fits before the dialog: the dialog may change the model values
  // the checks read, and the corrections offered afterwards are those of
  // the pattern as it was.
  const bool tensionFits = CheckActiveTensionFits(g_ModelIndex, g_ActiveTensionBase) != 0;
  UpdateActiveTensionLimits(g_ModelIndex);
  UpdateActiveTension2Limits(g_ModelIndex);
  const bool presserShifts = CanShiftPresserIncrements(g_PresserHeightBase) != 0;
  int presserMin = 0, presserMax = 0;
  GetPresserIncrementRange(&presserMin, &presserMax);
  g_PresserHeightBaseMin = presserMin;
  g_PresserHeightBaseMax = presserMax;
  g_ActiveTensionOutOfRange = tensionFits ? 0 : 1;
  g_PresserHeightOutOfRange = presserShifts ? 0 : 1;
  if (HostRunDialog(kDlgSewingConditions) != 1) return;
  if (!tensionFits)
    OfferLimitCorrection(
        63, [] { ClampActiveTensionCommands(g_ModelIndex, g_ActiveTensionBase); }, true);
  if (CheckActiveTension2Fits(g_ModelIndex, g_ActiveTension2Base) == 0)
    OfferLimitCorrection(
        144, [] { ClampActiveTension2Commands(g_ModelIndex, g_ActiveTension2Base); }, true);
  if (!presserShifts)
    OfferLimitCorrection(120, [] { ShiftPresserIncrements(g_PresserHeightBase); }, true);
  char text[32];
  std::snprintf(text, sizeof text, "%.3f", static_cast<double>(static_cast<float>(g_PitchNormal) / 1000.0f));
  HostSetBarField(kBarFieldSewingPitch, text);
  std::snprintf(text, sizeof text, "%d", static_cast<int>(g_MaxSewSpeed));
  HostSetBarField(kBarFieldSewingSpeed, text);
  ShowActiveTensionReference(g_ActiveTensionBase);
  ShowActiveTensionIncrement(g_ActiveTension2Base);
  ShowPresserIncrementValue(g_PresserHeightBase);
  HostRedraw();
}

void RegisterViewCommandHandlers() {
  RegisterCommandHandler(1148, OnSewingConditions);
  RegisterCommandHandler(1212, OnShowExtents);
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
