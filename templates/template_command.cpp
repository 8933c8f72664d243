#include "templates/template_command.h"

#include "app/companion_files.h"
#include "app/document.h"
#include "app/document_globals.h"
#include "app/editor_globals.h"
#include "app/layers.h"
#include "app/master_table_reader.h"
#include "app/message_ids.h"
#include "app/message_tables.h"
#include "app/notifications.h"
#include "app/pattern_header.h"
#include "app/settings.h"
#include "app/settings_hooks.h"
#include "app/settings_profile.h"
#include "app/user_host.h"
#include "app/startup.h"
#include "exchange/dat_records.h"
#include "machinedata/conversion_state.h"
#include "machinedata/device_files.h"
#include "machinedata/media_preview.h"
#include "view/bar_preview.h"
#include "view/command_router.h"
#include "view/input_status.h"
#include "view/view_globals.h"
#include "app/model_table.h"
#include "platform/message_box.h"
#include "templates/template_dat.h"
#include "templates/template_dialog.h"
#include "templates/template_files.h"
#include "templates/template_state.h"
#include "templates/tool_convert.h"
#include "templates/tool_run.h"
#include "view/scroll_extents.h"
#include "view/tool_host.h"
#include "view/tool_selector.h"
#include "view/zoom.h"
#include "view/zoom.h"

int CheckDefaultPrinter(int show) {
  if (sq5::UserHasDefaultPrinter()) return 1;
  if (show != 0) sq5::UserMessage(sq5::kMsgOwnText, TemplateMessage(sq5::kMsgNoPrinter), "");
  return 0;
}

namespace {

void Show(const std::string& text) { sq5::UserMessage(sq5::kMsgOwnText, text, ""); }

bool HasData(const CVRD42KDoc& doc) {
  return !doc.shapeList.IsEmpty() || !doc.pointShapeList.IsEmpty() || !doc.sewingList.IsEmpty();
}

void Redraw() {
  sq5::Provided<sq5::ToolHost>().Redraw();
}

// A template is built on layer 2 at the origin of layer 1: an alignment
// of the layers is released first (message 523), the layer-2 data moved
// back by the old offset.
void ReleaseLayerAlignment() {
  if (g_ActiveLayer != 2 || (g_Layer2Offset.x == 0 && g_Layer2Offset.y == 0)) return;
  Show(TemplateMessage(sq5::kMsgLayerAlignmentReleased));
  const IntPoint old = g_Layer2Offset;
  g_Layer2Offset = {0, 0};
  MoveLayer2Data(-old.x, -old.y);
  RescaleScreenPoints();
  sq5::Editor().undo().RefreshUndo();
  sq5::Editor().undo().RefreshRedo(0);
  Redraw();
}

// The template preview's flags and bar: set while the preview is shown.
void BeginTemplatePreview() {
  g_TemplatePreview = 1;
  g_PreviewState = 1;
  // The preview bar's Back reopens the template dialog (command 1292), its
  // OK adopts the previewed template.
  g_BrowseResume = 1;
}

void EndTemplatePreview() {
  if (g_TemplatePreview == 0) return;
  g_TemplatePreview = 0;
  g_BrowseResume = 0;
  sq5::UserCloseWindow(sq5::kWindowTemplatePreview);
}

// A preview that cannot be shown: the pattern of before comes back from
// the preview work file with the editor state around it.
void AbandonTemplatePreview() {
  if (!sq5::PreviewTempFileMissing()) RestoreBrowsedDocument();
  EndTemplatePreview();
  g_PreviewState = 0;
}

TemplateEngineProvider& Provider() {
  static TemplateEngineProvider provider;
  return provider;
}

}  // namespace

int ApplyTemplateResult() {
  CVRD42KDoc* doc = GetEditDoc();
  if (doc == nullptr) return -1;
  TemplateState& s = g_TemplateState;
  const TemplateSlot* slot = CurrentTemplateSlot();
  const bool preview = s.runMode == 1;
  ToolConversion conv;
  conv.modelIndex = GetTemplateModelIndex();
  if (preview) {
    // The pattern being edited waits in the preview work file; the
    // template model with its sewing conditions shows the result.
    if (sq5::StashDocumentForPreview() != 0) {
      EndTemplatePreview();
      g_PreviewState = 0;
      return -1;
    }
    if (GetModelRecord(conv.modelIndex) != nullptr) {
      g_ModelIndex = conv.modelIndex;
      LoadSewingConditionSettings(conv.modelIndex, 0);
    }
  }
  const int r = BuildTemplateElements(*doc, conv);
  // The elements built replace those an information window showed.
  sq5::PublishCurrentElementChanged();
  sq5::PublishCommandsChanged();
  if (r < 0) {
    Show(TemplateMessage(conv.errorCode));
    if (preview) {
      // Nothing to preview: the pattern of before, not an empty one.
      AbandonTemplatePreview();
      FreeToolConversion(conv);
      return r;
    }
    NewDocumentForImport(*doc);
    sq5::PublishDocumentData(1);
    sq5::Editor().undo().RefreshUndo();
    Redraw();
    FreeToolConversion(conv);
    return r;
  }
  if (r > 0) {
    if (conv.errorCode > 0) Show(TemplateMessage(conv.errorCode));
    Show(TemplateMessage(sq5::kMsgShapeNotMade));
  }
  int counter = 1;
  std::string text;
  while (NextConversionNotice(conv, &counter, &text)) Show(text);
  if (FormatChangedParameterReport(conv, &text) &&
      sq5::UserConfirm(sq5::kConfirmOwnText, text, sq5::kMbYesNo, "") == sq5::kIdYes)
  {
    if (slot != nullptr && slot->kind == kTemplateKfn) ShowHelpTopic(27001);
    else ShowHelpTopic(27002);
  }
  LayoutCommandMarkers(*doc);
  if (preview) {
    s.previewStitchCount = conv.stitchPoints;
    sq5::Editor().editCommands().SelectLastElement();
    UpdateScrollExtents(0, 1);
    Redraw();
    FreeToolConversion(conv);
    if (sq5::UserOpenWindow(sq5::kWindowTemplatePreview) == 0) {
      AbandonTemplatePreview();
      return -1;
    }
    return 0;
  } else {
    g_TotalStitchCount = conv.stitchPoints;
    g_PatternModified = 1;
    sq5::PublishDocumentData(0);
    sq5::PublishEditMenuMode(2);
    sq5::Editor().undo().RefreshUndo();
  }
  sq5::Editor().editCommands().SelectLastElement();
  // As after an open: the bar shows the stitches made, and the view takes
  // the result in whole (a new pattern's extents are the edit area only,
  // which a buttonhole may pass).
  sq5::ShowElementNumber(g_TotalStitchCount);
  UpdateDrawingExtents();
  UpdateExtentsKeepingZoom();
  RescaleScreenPoints();
  UpdateScrollExtents(0, 1);
  Redraw();
  FreeToolConversion(conv);
  return 0;
}

int OnTemplateCommand() {
  TemplateState& s = g_TemplateState;
  // Never while a generator runs (the window keeps handling events then).
  if (g_TemplateRunBusy != 0) return -1;
  if (s.reentry) {
    // Back from a template preview. The preview bar's Back has brought the
    // pattern of before back already; any other way back (Esc) does it
    // here, so the previewed result never takes the pattern's place.
    if (g_TemplatePreview != 0 && !sq5::PreviewTempFileMissing()) RestoreBrowsedDocument();
    EndTemplatePreview();
    g_PreviewState = 0;
    DiscardPendingTemplate();
    s.reentry = 1;
  } else {
    const int origin = g_TemplateRequest != 0 ? g_TemplateRequest : s.documentOrigin;
    const int request = origin == 3 || origin == 5 ? 3 : origin == 4 ? 2 : 1;
    if (SelectTemplateContext(request) == 0) return -1;
    CVRD42KDoc* doc = GetEditDoc();
    if (origin == 2 || origin == 5) {
      // A pattern of the start-up: the view is brought up to it before the
      // dialog opens over it.
      if (doc == nullptr || !HasData(*doc)) sq5::PublishDocumentData(1);
      sq5::Editor().editCommands().SelectLastElement();
      UpdateDrawingExtents();
      Redraw();
    } else {
      ResetToolState(2);
    }
    if (doc != nullptr && s.askBeforeReplace && HasData(*doc) && g_SewingDataChanged != 0) {
      const char* c = GetConfirmText(sq5::kConfirmDiscardForNewPattern);
      if (sq5::UserConfirm(sq5::kConfirmDiscardForNewPattern, c != nullptr ? c : "", sq5::kMbYesNo, "") != sq5::kIdYes) return 1;
    }
    ReleaseLayerAlignment();
  }
  const TemplateSlot* slot = CurrentTemplateSlot();
  const int kind = slot != nullptr ? slot->kind : kTemplateNone;
  if (kind != kTemplateKfn && kind != kTemplateYvk) return -1;
  const bool reentry = s.reentry != 0;
  if (PrepareTemplateTables(kind, true) < 0) return -1;
  if (!reentry) {
    // The dialog does not open over a running function or a pressed tool.
    CancelFunction(1);
    ReleaseAllTools(0);
  }
  s.reentry = 0;
  s.dialogResult = 0;
  sq5::UserRunDialog(kind == kTemplateKfn ? kDialogTemplateKfn : kDialogTemplateYvk);
  int result = 0;
  const int origin = g_TemplateRequest != 0 ? g_TemplateRequest : s.documentOrigin;
  if (s.dialogResult == 0) {
    if (origin == 3 || origin == 5) {
      s.documentOrigin = 3;
      s.pendingState = 0;
    }
    result = 1;
  } else if (s.runMode == 1) {
    BeginTemplatePreview();
    if (ApplyTemplateResult() != 0) s.dialogResult = 0;
    return 2;
  } else {
    if (ApplyTemplateResult() != 0) s.dialogResult = 0;
    else if (origin == 3 || origin == 5) s.documentOrigin = 0;
  }
  FreeControlTableSections(kind, kSecValues);
  return result;
}

int TemplateEngineProvider::LoadControlFiles() {
  g_TemplateFiles.timeLimitSeconds = GetProfileInt("TEMPLATE", "TOOL_TIMEOUT", 60);
  // The control files and the generators lie beside the program, with the
  // model table.
  g_TemplateFiles.programFolder = sq5::ModelMasterFolder();
  return ::LoadControlFiles();
}

void TemplateEngineProvider::ResetTemplateData() {
  ::ResetTemplateData();
  FreePageTexts(kTemplateKfn);
  FreePageTexts(kTemplateYvk);
}

void TemplateEngineProvider::CommitTemplateSettings(int flag) {
  // The preview bar's OK adopts a template preview: its stitches are the
  // pattern's.
  if (g_TemplatePreview != 0) {
    g_TotalStitchCount = g_TemplateState.previewStitchCount;
    EndTemplatePreview();
  }
  ::CommitTemplateSettings(flag != 0);
  if (flag != 0) {
    const TemplateSlot* slot = CurrentTemplateSlot();
    if (slot != nullptr) FreePageTexts(slot->kind);
  }
}

void TemplateEngineProvider::TemplateCommand() { OnTemplateCommand(); }

int TemplateEngineProvider::TemplateRequest() { return g_TemplateRequest; }
void TemplateEngineProvider::SetTemplateRequest(int request) { g_TemplateRequest = request; }

void TemplateEngineProvider::ResumeFromParameterData() {
  TemplateState& s = g_TemplateState;
  s.pendingState = 0;
  s.documentOrigin = 3;
  s.reentry = 0;
  s.askBeforeReplace = 0;
}

namespace {

// The template data of a pattern of a template model as its companion
// "<pattern>.TP", written while the sewing data are those the template
// made. The link is recorded only for a template file that was written: a
// link to a file that is not there would fail the next open.
sq5::CompanionResult SaveTemplateCompanion(const std::string& path, int /*clearLink*/) {
  PatternSettings& s = g_PatternSettings;
  s.templateFile[0] = '\0';
  const MachineModelRecord* model = GetModelRecord(g_ModelIndex);
  if (model == nullptr || !model->standardParameterOutput || g_SewingDataChanged != 0)
    return sq5::kCompanionDone;
  // A pattern of the model that no template made (a drawing or data read)
  // has no template to write, and the pattern is saved without one.
  if (g_TemplateState.templatePresent == 0) return sq5::kCompanionDone;
  if (path.empty() || SavePatternTemplateFile(CompanionTemplatePath(path)) != 0)
    return sq5::kCompanionError;
  sq5::SetCompanionLink(s.templateFile, path);
  return sq5::kCompanionDone;
}

// The linked template data, loaded (perhaps with a warning the template
// module showed): the sewing data are again those the template made.
sq5::CompanionResult LoadTemplateCompanion() {
  PatternSettings& s = g_PatternSettings;
  if (s.templateFile[0] == '\0') return sq5::kCompanionDone;
  if (LoadPatternTemplateFile(CompanionTemplatePath(s.templateFile)) >= 0) {
    g_SewingDataChanged = 0;
    return sq5::kCompanionDone;
  }
  s.templateFile[0] = '\0';
  return sq5::kCompanionError;
}

// Each editing layer keeps its own template: the layer switch stores the
// leaving layer's state and restores the entering one's, after the view's
// share (the kLayerStateStored and kLayerStateRestored notices).
struct LayerChain {
  bool installed = false;
  sq5::Subscription layerSwitch;
  sq5::Subscription reset;
  TemplateState stored[2];
};
LayerChain& Chain() {
  static LayerChain chain;
  return chain;
}

void ChainLayerShare() {
  LayerChain& c = Chain();
  if (c.installed) return;
  c.installed = true;
  // The editor's resets (new, close, another model) drop the template.
  c.reset = sq5::Subscribe(sq5::Notice::StateReset, [](const sq5::Notification& n) {
    if (n.part == sq5::kEditorGlobalsReset) Provider().ResetTemplateData();
  });
  c.layerSwitch = sq5::Subscribe(sq5::Notice::LayerSwitched, [](const sq5::Notification& n) {
    const int layer = n.value;
    if (layer != 0 && layer != 1) return;
    LayerChain& chain = Chain();
    if (n.part == sq5::kLayerStateStored) chain.stored[layer] = g_TemplateState;
    if (n.part == sq5::kLayerStateRestored) g_TemplateState = chain.stored[layer];
  });
}

void UnchainLayerShare() {
  LayerChain& c = Chain();
  if (!c.installed) return;
  c = LayerChain{};
}

// The template state at its start, for the start-up step of the settings.
class TemplateStateStart final : public sq5::TemplateStateProvider {
 public:
  void InitTemplateState() override { ::InitTemplateState(); }
};

}  // namespace

void InstallTemplateSewing() {
  // A provider installed before (a test's double) stays in place.
  if (sq5::Editor().templates().IsPlaceholder()) sq5::Editor().Install(Provider());
  ChainLayerShare();
  static TemplateStateStart templateStateStart;
  if (sq5::HoldsPlaceholder<sq5::TemplateStateProvider>())
    sq5::InstallProvider<sq5::TemplateStateProvider>(templateStateStart);
  RegisterDatTemplateEngine();
  sq5::RegisterCompanionFile({"template", "TP", SaveTemplateCompanion, LoadTemplateCompanion});
}

void UninstallTemplateSewing() {
  sq5::Editor().Uninstall(Provider());
  UnregisterDatTemplateEngine();
  sq5::UnregisterCompanionFile("template");
  UnchainLayerShare();
  RemoveTemplateRunFolder();
}
