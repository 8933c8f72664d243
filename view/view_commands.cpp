/*
 * Carries out view commands such as zoom, undo, paste, page setup and sewing conditions.
 * RegisterViewCommandHandlers ties command ids to handlers, so it has to run before a command can
 * reach them. Many handlers first cancel the running function or reset the tool state, then pass
 * the work to the parts reached through Editor() or to a dialog run by the host. They share state
 * through globals: tool state, scroll position, zoom band and limit values. Results go back to the
 * user through the Host functions as messages, bar fields, prompts and redraws.
 */
#include "view/click_selection.h"
#include "view/tool_ids.h"
#include "view/view_commands.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "app/command_ids.h"
#include "app/current_setting_block.h"
#include "app/document.h"
#include "app/document_globals.h"
#include "app/message_ids.h"
#include "app/model_limits.h"
#include "app/model_table.h"
#include "app/notifications.h"
#include "app/pattern_header.h"
#include "app/editor_globals.h"
#include "app/image_layer.h"
#include "app/startup.h"
#include "app/undo.h"
#include "view/bar_commands.h"
#include "view/bar_preview.h"
#include "view/command_router.h"
#include "view/presser_increments.h"
#include "view/reference_spins.h"
#include "view/editor_context.h"
#include "view/marks_points.h"
#include "view/tool_host.h"
#include "view/tool_selector.h"
#include "view/view_globals.h"
#include "view/zoom.h"

namespace sq5 {
namespace {

void RunDialogAfterReset(int templateId) {
  ResetToolState(2);
  HostRunDialog(templateId);
}

// `copy` is 1 for Copy and 0 for Cut. Both only start an area selection here, with undo and redo
// switched off first.
void OnEditCutOrCopy(int copy) {
  ::EnableUndo(0);
  ::EnableRedo(0);
  CancelFunction(1);
  Editor().editCommands().BeginAreaSelection(copy);
}

void OnChangeSewingDirection() {
  CancelFunction(1);
  ReleaseAllTools(0);
  Editor().editCommands().ReverseSelectedElements();
  ResetToolState(2);
}

// Goes back through the command router, so the popup entry takes the same path as the command it
// stands for.
void OnMoveNeedlePointPopup() {
  CancelFunction(1);
  RouteViewCommand(cmd::kMovePointGroupKeys);  // the point-group move tool
}

void OnSewingOrderDialog() {
  ReleaseAllTools(0);
  ResetToolState(2);
  Editor().editCommands().OpenSewingOrderDialog();
}

void OnTemplateInput() {
  // Pressed by the user on a model without template sewing the command has
  // nothing to do: the refusal beep says so (a new pattern runs it for
  // every model, quietly).
  if (g_TemplateGuard != 0 && IsModelCode101or201(g_ModelIndex) == 0) HostBeep();
  // Runs even after the beep; the beep refuses nothing by itself.
  Editor().templates().TemplateCommand();
  // Published after the command, so the flag (1 for an empty document) describes what the command
  // left behind.
  sq5::PublishDocumentData(EditDocumentIsEmpty() ? 1 : 0);
}

// The figure of one limit: mm with three decimals, right-aligned in 11.
std::string Millimetres(int64_t units) {
  // `units` times g_Resolution is divided by 1000 to give millimetres. With a g_Resolution of 100,
  // 125 units become 12.500, padded with five spaces to 11 characters.
  char text[32];
  std::snprintf(text, sizeof text, "%11.3f",
                static_cast<double>(units) * g_Resolution / 1000.0);
  return text;
}

}  // namespace

void OnShowExtents() {
  CVRD42KDoc* doc = GetEditDoc();
  IntPoint upper{}, lower{};
  // A nonzero result from GetSewingBounds means there are no bounds to show. The null test comes
  // first, so a missing document gives the same message without being dereferenced.
  if (doc == nullptr || doc->GetSewingBounds(&upper, &lower) != 0) {
    HostMessage(kMsgNoSewingData);  // no sewing data
    return;
  }
  // Relative to the edited layer's origin.
  const IntPoint origin = g_ActiveLayer == 2 ? g_Layer2Offset : IntPoint{0, 0};
  std::string text = GetMessageText(kMsgFigureRange);
  // Coordinates are widened to 64 bits before the subtraction, so the difference cannot overflow
  // an int. The -X and -Y figures keep their sign: a lower.x of -150 with an origin of 50 is shown
  // as -200 units in mm.
  text += "\n\n+X : " + Millimetres(int64_t{upper.x} - origin.x) +
          "(mm)   ,   -X : " + Millimetres(int64_t{lower.x} - origin.x) + "(mm)\n+Y : " +
          Millimetres(int64_t{upper.y} - origin.y) + "(mm)   ,   -Y : " +
          Millimetres(int64_t{lower.y} - origin.y) + "(mm)";
  HostMessageText(kMsgFigureRange, text);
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
  // Range and out-of-range flags are put into the globals before the dialog runs, and they stay
  // set if it is cancelled.
  g_PresserHeightBaseMin = presserMin;
  g_PresserHeightBaseMax = presserMax;
  g_ActiveTensionOutOfRange = tensionFits ? 0 : 1;
  g_PresserHeightOutOfRange = presserShifts ? 0 : 1;
  // Any result but 1 ends here: no correction is offered, and the bar fields keep their old text.
  if (HostRunDialog(kDlgSewingConditions) != 1) return;
  // Whether to offer the correction was settled before the dialog, but the clamp reads the model
  // and base when it runs, so it works with the values the dialog left.
  if (!tensionFits)
    OfferLimitCorrection(
        kConfirmClampActiveTension, [] { ClampActiveTensionCommands(g_ModelIndex, g_ActiveTensionBase); }, true);
  // Unlike the other two checks, this one is made after the dialog and so uses the values as they
  // are now.
  if (CheckActiveTension2Fits(g_ModelIndex, g_ActiveTension2Base) == 0)
    OfferLimitCorrection(
        kConfirmClampActiveTension2, [] { ClampActiveTension2Commands(g_ModelIndex, g_ActiveTension2Base); }, true);
  if (!presserShifts)
    OfferLimitCorrection(kConfirmClampPresserHeight, [] { ShiftPresserIncrements(g_PresserHeightBase); }, true);
  char text[32];
  // The stored pitch is in thousandths of the figure shown: 2500 appears as "2.500".
  std::snprintf(text, sizeof text, "%.3f", static_cast<double>(static_cast<float>(g_PitchNormal) / 1000.0f));
  HostSetBarField(kBarFieldSewingPitch, text);
  std::snprintf(text, sizeof text, "%d", static_cast<int>(g_MaxSewSpeed));
  HostSetBarField(kBarFieldSewingSpeed, text);
  ShowActiveTensionReference(g_ActiveTensionBase);
  ShowActiveTensionIncrement(g_ActiveTension2Base);
  ShowPresserIncrementValue(g_PresserHeightBase);
  HostRedraw();
}

// Serves all three zoom commands. Initial display resets the canvas and returns early; zooming in
// goes to the rubber band if one was shown, otherwise one step; any other id zooms out one step.
void OnZoomCommand(int id) {
  // The rubber band is taken before the tool state is reset: the reset
  // clears its corners.
  const bool band = g_ZoomRectShown != 0;
  int rect[4];
  std::copy(g_ZoomRect, g_ZoomRect + 4, rect);
  ResetToolState(2);
  if (id == cmd::kZoomInitial) {
    ResetCanvasToClient();
    UpdateDrawingExtents();
    ResetPointMarkers();
    HostRedraw();
    return;
  }
  // The displayed extents first grow to the data, so that a zoom out can
  // reach everything drawn since.
  if (ComputeFitExtents() == 1) RescaleScreenPoints();
  // Starts from the present scroll position and is taken over only when a zoom function returns 1.
  ScrollPoint out{g_ScrollPosX, g_ScrollPosY};
  int changed = 0;
  if (id == cmd::kZoomIn && band) {
    // The rubber band is kept in view units; the zoom wants client pixels.
    const auto cx = [](int v) { return v - g_ScrollPosX - g_ViewOffsetX + g_CanvasWidth / 2; };
    // View y grows upwards and client y downwards, hence the minus before v. With a canvas of 800
    // by 600 and no scroll or offset, view point (-100, 100) becomes client point (300, 200).
    const auto cy = [](int v) { return g_CanvasHeight / 2 + g_ViewOffsetY - v - g_ScrollPosY; };
    changed = ZoomToRect(cx(rect[0]), cy(rect[1]), cx(rect[2]), cy(rect[3]), &out);
  } else if (id == cmd::kZoomIn) {
    changed = ZoomInStep(&out, 0, 0, 0);
  } else {
    changed = ZoomOutStep(&out, 0, 0, 0);
  }
  // The band is gone afterwards.
  g_ZoomRectShown = 0;
  std::fill(g_ZoomRect, g_ZoomRect + 8, 0);
  if (changed == 1) {
    g_ScrollPosX = out.x;
    g_ScrollPosY = out.y;
    RescaleScreenPoints();
  }
  // Done even when the zoom did not change, since the extents may have grown above and the band
  // has to disappear.
  ResetPointMarkers();
  HostRedraw();
}

// Compares only the page and print fields, so other differences in the settings do not count. A
// new page setup field must be added here, or changing it will not mark the pattern as modified.
bool PageSetupDiffers(const PatternSettings& a, const PatternSettings& b) {
  return a.paperSize != b.paperSize || a.orientation != b.orientation ||
         std::memcmp(a.margins, b.margins, sizeof a.margins) != 0 ||
         std::memcmp(a.printFlags, b.printFlags, sizeof a.printFlags) != 0 ||
         a.sewingLineWidth != b.sewingLineWidth || a.shapeLineWidth != b.shapeLineWidth ||
         a.gridPrinted != b.gridPrinted || a.gridPrintStyle != b.gridPrintStyle ||
         a.gridPrintInterval != b.gridPrintInterval || a.gridPrintColour != b.gridPrintColour;
}

void OnPageSetup() {
  ResetToolState(2);
  const PatternSettings before = g_PatternSettings;
  HostRunDialog(kPageSetupDialog);
  // The dialog's result is not used; the comparison decides. Closing it without a change leaves
  // the flag as it was, and an earlier 1 is never cleared here.
  if (PageSetupDiffers(before, g_PatternSettings)) g_PatternModified = 1;
}

void OnNeedlePointDisplay() {
  // The user's switch; switched off, the points stay while the tool needs
  // them.
  g_NeedlePointDisplay = !g_NeedlePointDisplay;
  // g_NeedlePointDisplay holds the user's wish, g_ShowNeedlePoints what is really drawn. If the
  // user switches off while the tool needs the points, `shown` stays 1 and nothing is redrawn.
  const int shown = g_NeedlePointDisplay != 0 ? 1 : ToolShowsNeedlePoints();
  if (shown == g_ShowNeedlePoints) return;
  g_ShowNeedlePoints = shown;
  HostRedraw();
}

void OnNeedlePointTrace() {
  CVRD42KDoc* doc = GetEditDoc();
  // Tested before the tools are released, so a refusal leaves the current tool running.
  if (doc == nullptr || doc->sewingList.IsEmpty()) {
    HostMessage(kMsgNoSewingData);  // no sewing data
    return;
  }
  ReleaseAllTools(0);
  HostRedraw();
  Editor().editCommands().OpenNeedlePointTrace();
}

void RegisterViewCommandHandlers() {
  // The id is captured by value because the handler outlives the loop variable.
  for (int id : {cmd::kZoomIn, cmd::kZoomOut, cmd::kZoomInitial})
    RegisterCommandHandler(id, [id] { OnZoomCommand(id); });
  RegisterCommandHandler(cmd::kRedisplay, [] { HostRedraw(); });
  RegisterCommandHandler(cmd::kNeedlePoints, OnNeedlePointDisplay);
  RegisterCommandHandler(cmd::kNeedlePointTrace, OnNeedlePointTrace);
  RegisterCommandHandler(cmd::kPageSetup, OnPageSetup);
  RegisterCommandHandler(cmd::kScaleBar, [] {
    g_ScaleBarShown = !g_ScaleBarShown;
    HostRedraw();
  });
  RegisterCommandHandler(cmd::kSewingConditions, OnSewingConditions);
  RegisterCommandHandler(cmd::kShowExtents, OnShowExtents);
  RegisterCommandHandler(cmd::kDeviceSettings, [] { RunDialogAfterReset(kDlgDeviceSettings); });
  RegisterCommandHandler(cmd::kPitchLimits, [] { RunDialogAfterReset(kDlgPitchLimits); });
  // These dialogs open without a reset, so the tool in use keeps its state.
  RegisterCommandHandler(cmd::kNeedlePointOrder, [] { HostRunDialog(kDlgNeedleOrder); });
  RegisterCommandHandler(cmd::kElementOrder, [] { HostRunDialog(kDlgElementOrder); });
  RegisterCommandHandler(cmd::kDisplayConditions, [] { HostRunDialog(kDlgDisplayColours); });
  RegisterCommandHandler(cmd::kVersion, [] { HostRunDialog(kDlgVersion); });
  // Help: the contents (menu and F1) and the contents with the search.
  for (int id : {cmd::kHelpContents, cmd::kHelp})
    RegisterCommandHandler(id, [] { ShowHelpTopic(kHelpContentsTopic); });
  RegisterCommandHandler(cmd::kHelpSearch, [] { ShowHelpTopic(kHelpSearchTopic); });
  RegisterCommandHandler(cmd::kDelete, [] {
    CancelFunction(1);
    Editor().editCommands().DeleteSelection();
  });
  RegisterCommandHandler(cmd::kEditCopy, [] { OnEditCutOrCopy(1); });
  RegisterCommandHandler(cmd::kEditCut, [] { OnEditCutOrCopy(0); });
  RegisterCommandHandler(cmd::kEditPaste, OnEditPaste);
  RegisterCommandHandler(cmd::kEditUndo, OnEditUndo);
  RegisterCommandHandler(cmd::kEditRedo, OnEditRedo);
  RegisterCommandHandler(cmd::kReverseSewingDirection, OnChangeSewingDirection);
  RegisterCommandHandler(cmd::kMoveNeedlePointsPopup, OnMoveNeedlePointPopup);
  RegisterCommandHandler(cmd::kSewingOrderDialog, OnSewingOrderDialog);
  RegisterCommandHandler(cmd::kTemplateInput, OnTemplateInput);
  // One row per command that only calls a single editor function. The lambdas capture nothing,
  // which lets them convert to plain function pointers.
  const struct { int id; void (*open)(EditorContext&);
  } windows[] = {
      {cmd::kDigitizerInput, [](EditorContext& e) { e.inputAids().StartDigitizerInput(); }},
      {cmd::kKeyboardInput, [](EditorContext& e) { e.inputAids().OpenKeyboardWindow(); }},
      {cmd::kKeyboardDialogToggle, [](EditorContext& e) { e.inputAids().ToggleKeyboardDialog(); }},
      {cmd::kImportBitmap, [](EditorContext& e) { e.inputAids().OpenBitmapWindow(); }},
      {cmd::kLayers, [](EditorContext& e) { e.layers().OpenLayerWindow(); }},
      {cmd::kOnlineConnection, [](EditorContext& e) { e.machineDataInput().OnlineConnection(); }},
      {cmd::kScale, [](EditorContext& e) { e.editCommands().ScaleCommand(); }},
      {cmd::kRotate, [](EditorContext& e) { e.editCommands().RotateCommand(); }},
      {cmd::kMirror, [](EditorContext& e) { e.editCommands().MirrorCommand(); }},
      {cmd::kTranslate, [](EditorContext& e) { e.editCommands().TranslateCommand(); }}};
  for (const auto& entry : windows) {
    // The pointer is copied into the handler because the table is gone once this function returns.
    // Editor() is called when the command runs, not at registration.
    auto open = entry.open;
    RegisterCommandHandler(entry.id, [open] { open(Editor()); });
  }
}

}  // namespace sq5

namespace {

// The picture a DXF import put under the pattern is off while a step is
// restored, so the restored document leaves it in place; it comes back
// afterwards.
class ImageLayerOff {
 public:
  ImageLayerOff()
      : wasOn_(sq5::Provided<sq5::ImageLayerProvider>().SwitchInUse(false)) {}
  ~ImageLayerOff() {
    // Switched on again only if it was on before, so a picture that was already off stays off.
    if (wasOn_) sq5::Provided<sq5::ImageLayerProvider>().SwitchInUse(true);
  }
  // A copy would switch the picture back on a second time, from its own destructor.
  ImageLayerOff(const ImageLayerOff&) = delete;
  ImageLayerOff& operator=(const ImageLayerOff&) = delete;

 private:
  bool wasOn_;
};

}  // namespace

void OnEditUndo() {
  using sq5::Editor;
  // Lives to the end of the function, so the picture returns only after the restore and the list
  // rebuild.
  const ImageLayerOff pictureOff;
  sq5::EmptySelectionLists();
  // At the newest step the present state is stored first, so that redo can
  // come back to it, and the step before it becomes the current one.
  if (Editor().undo().UndoAtNewestStep() != 0) {
    Editor().undo().SaveUndoSnapshot(3);
    Editor().undo().SaveUndoSnapshot(1);
  }
  // Runs in both cases: after the two calls above at the newest step, otherwise as the only call.
  Editor().undo().SaveUndoSnapshot(1);
  // Comes after the restore, so the order list is built from the restored document.
  if (g_ToolState == sq5::kStateSewingOrderWindow) Editor().editCommands().RebuildSewingOrderList();
}

void OnEditRedo() {
  using sq5::Editor;
  const ImageLayerOff pictureOff;
  sq5::EmptySelectionLists();
  // Mode 2 steps forward, where undo uses mode 1; no present state needs storing first.
  Editor().undo().SaveUndoSnapshot(2);
  if (g_ToolState == sq5::kStateSewingOrderWindow) Editor().editCommands().RebuildSewingOrderList();
}

void OnEditPaste() {
  using sq5::Editor;
  if (g_ToolState == sq5::kStatePlaceSubPattern)
    Editor().editCommands().CommitSelectionMove(0);
  else
    Editor().editCommands().PasteSelection(0);
  // The tool state is read again here, so the prompt fits the state that the commit or paste left,
  // not the one it began in.
  if (g_ToolState == sq5::kStateCopySelection)
    sq5::HostShowPrompt(1);
  else if (g_ToolState == sq5::kStatePlaceSubPattern)
    sq5::HostShowGuidance(1);
  else
    sq5::HostShowPrompt(-1);
}
