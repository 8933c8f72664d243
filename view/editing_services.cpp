#include "view/editing_services.h"

#include <cstdio>

#include "app/document.h"
#include "app/document_globals.h"
#include "app/editor_globals.h"
#include "app/layers.h"
#include "app/message_ids.h"
#include "app/model_conformance.h"
#include "app/notifications.h"
#include "app/pattern_header.h"
#include "app/rescale.h"
#include "app/settings_hooks.h"
#include "app/undo.h"
#include "view/bar_commands.h"
#include "view/bar_preview.h"
#include "view/click_selection.h"
#include "view/edit_rules.h"
#include "view/command_marks_restack.h"
#include "view/identical_points.h"
#include "view/input_dispatch.h"
#include "view/input_status.h"
#include "view/layer_view_state.h"
#include "view/marks_points.h"
#include "view/paint_state.h"
#include "view/presser_increments.h"
#include "view/editor_context.h"
#include "view/tool_host.h"
#include "view/tool_ids.h"
#include "view/view_globals.h"
#include "view/zoom.h"

namespace sq5 {

namespace {

void CurrentElement(int* kind, POSITION* pos) {
  *kind = g_CurElementKind;
  *pos = g_CurElementKind == 1   ? g_CurShapePos
         : g_CurElementKind == 2 ? g_CurSewingPos
         : g_CurElementKind == 3 ? g_CurPointShapePos
                                 : nullptr;
}

void MakeCurrent(int kind, POSITION pos) {
  ClearCurrentElement();
  g_CurElementKind = kind;
  if (kind == 1) g_CurShapePos = pos;
  if (kind == 2) g_CurSewingPos = pos;
  if (kind == 3) g_CurPointShapePos = pos;
  ShowCurrentElementInfo();
}

void ShowLoadedPattern(int) {
  HostSetBarField(kBarFieldInputX, "");
  HostSetBarField(kBarFieldInputY, "");
  char text[32];
  std::snprintf(text, sizeof text, "%7d", static_cast<int>(g_TotalStitchCount));
  HostSetBarField(kBarFieldTotalNeedles, text);
  HostSetBarField(kBarFieldShapePoints, "");
  Editor().editCommands().SelectLastElement();
  RescaleScreenPoints();
}

// A restored document holds new elements only: a tool's pick of one of the
// old ones (which are gone, though a new one may sit at its address) follows
// to the element of its kind made current again, or is dropped, so that
// nothing draws or edits a freed element or takes another for it.
template <class T>
T* CurrentInsteadOf(const CTypedPtrList<T*>& list, T* picked, bool current, POSITION at) {
  if (picked == nullptr) return nullptr;
  return current && at != nullptr ? list.GetAt(at) : nullptr;
}

void RepointPicks() {
  CVRD42KDoc* doc = GetEditDoc();
  if (doc == nullptr) return;
  g_PickedShape = CurrentInsteadOf(doc->shapeList, g_PickedShape, g_CurElementKind == 1, g_CurShapePos);
  g_PickedElement = CurrentInsteadOf(doc->sewingList, g_PickedElement, g_CurElementKind == 2, g_CurSewingPos);
  g_PickedPointShape =
      CurrentInsteadOf(doc->pointShapeList, g_PickedPointShape, g_CurElementKind == 3, g_CurPointShapePos);
  g_PickedCommand = nullptr;
  g_HighlightedCommand = nullptr;
}

void RefreshAfterRestore(int) {
  RepointPicks();
  EmptySelectionLists();
  ResetPointMarkers();
  sq5::PublishDocumentData(EditDocumentIsEmpty() ? 1 : 0);
  sq5::PublishEditMenuMode(2);
  sq5::PublishCommandsChanged();
  UpdateDrawingExtents();
}

void FinishRestore(int mode) {
  if (g_SubTool == kSubPointGroupMove) {
    Editor().editCommands().FreePointSelection();
    g_InputPointCount = 0;
  }
  HostRedraw();
  if (mode == kUndoUndo && Editor().inputAids().KeyboardInputAccepted(kKeyboardCoordinateWindow) != 0)
    Editor().inputAids().FillKeyboardRowsFromSelection(-1);
}

// The undo engine of the edited layer, as the view's undo provider.
class EngineUndo final : public UndoProvider {
 public:
  int SaveUndoSnapshot(int mode) override { return ::SaveUndoSnapshot(mode); }
  void RefreshUndo() override { ::RefreshUndo(); }
  void RefreshRedo(int n) override { ::RefreshRedo(n); }
  int UndoAtNewestStep() override { return sq5::UndoAtNewestStep(); }
};

// What the undo engine asks of the editing window.
class ViewUndoEditor final : public UndoEditorProvider {
 public:
  bool LimitMessageHeldBack() override { return UndoLimitMessageHeldBack(); }
  void SettingsToDocument(CVRD42KDoc* doc) override {
    Editor().machineDataInput().ExchangeDocumentSettings(1, doc);
  }
  void CurrentElement(int* kind, POSITION* pos) override { sq5::CurrentElement(kind, pos); }
  void MakeCurrent(int kind, POSITION pos) override { sq5::MakeCurrent(kind, pos); }
};

void InstallUndo() {
  static ViewUndoEditor undoEditor;
  InstallProvider<UndoEditorProvider>(undoEditor);
  // The view's share of a restore, step by step.
  static Subscription restored;
  restored = Subscribe(Notice::PatternRestored, [](const Notification& n) {
    if (n.part == kRestoreLoaded) ShowLoadedPattern(n.value);
    if (n.part == kRestoreRefresh) RefreshAfterRestore(n.value);
    if (n.part == kRestoreFinished) FinishRestore(n.value);
    if (n.part == kRescaleUndone) {
      Editor().editCommands().SelectLastElement();
      RepointPicks();
      RescaleScreenPoints();
    }
  });
  // The total stitch count of a pattern converted to another resolution.
  static Subscription rescaled;
  rescaled = Subscribe(Notice::ModelChanged, [](const Notification& n) {
    if (n.part != kPatternRescaled) return;
    if (CVRD42KDoc* doc = GetEditDoc()) ShowNeedleTotal(*doc);
  });
  static EngineUndo engine;
  Editor().Install(engine);
}

template <class T>
POSITION PositionOf(const CTypedPtrList<T*>& list, const CObject* element) {
  for (POSITION p = list.GetHeadPosition(); p != nullptr;) {
    const POSITION here = p;
    if (static_cast<const CObject*>(list.GetNext(p)) == element) return here;
  }
  return nullptr;
}

// The element a check made current (1 shape, 2 sewing element).
void MakeElementCurrent(int kind, CObject* element) {
  CVRD42KDoc* doc = GetEditDoc();
  if (doc == nullptr) return;
  MakeCurrent(kind, kind == 1 ? PositionOf(doc->shapeList, element)
                              : PositionOf(doc->sewingList, element));
}

// The editor's message for a kernel or memory result code.
void ShowResultMessage(int code) {
  HostMessage(code == 3 ? kMsgCalculationMemory : code == 4 ? kMsgTooManyNeedlePoints : code == 11 ? kMsgMaximumPitchExceeded : kMsgCalculationError);
}

// The presser-increment rules and the current element for the model checks.
class ConformanceView final : public ConformanceViewProvider {
 public:
  int CanShiftPresserIncrements(int reference) override {
    return ::CanShiftPresserIncrements(reference);
  }
  void ShiftPresserIncrements(int reference) override { ::ShiftPresserIncrements(reference); }
  int ValidatePresserIncrement(int value, int show) override {
    return ::ValidatePresserIncrement(value, show);
  }
  void MakeCurrent(int kind, CObject* element) override { MakeElementCurrent(kind, element); }
};

// The element links, command marks and result messages for a rescale.
class RescaleView final : public RescaleViewProvider {
 public:
  int SewingLinkClass(const CSewing* element) override { return sq5::SewingLinkClass(*element); }
  void RelinkFeedElements() override { sq5::RelinkFeedElements(); }
  void RestackCommandMarks(CSewing* element) override { ::RestackCommandMarks(element); }
  void ShowErrorMessage(int code) override { ShowResultMessage(code); }
};

void InstallConformance() {
  static ConformanceView conformance;
  InstallProvider<ConformanceViewProvider>(conformance);
  // The presser reference and its limits after a read; the repaint after a
  // check changed the pattern.
  static Subscription presser;
  presser = Subscribe(Notice::ModelChanged, [](const Notification& n) {
    if (n.part == kPresserReference) ShowPresserIncrementValue(n.value);
    if (n.part == kPresserLimits) GetPresserIncrementRange(&g_PresserHeightBaseMin, &g_PresserHeightBaseMax);
  });
  static Subscription conformed;
  conformed = Subscribe(Notice::DocumentChanged, [](const Notification& n) {
    if (n.part == kPatternConformed) HostRedraw();
  });
  static RescaleView rescale;
  InstallProvider<RescaleViewProvider>(rescale);
}

// The editing state ResetEditorGlobals leaves to the view: tool state and
// keys, medium, file kind and path, the view state but the zoom, the
// pointer, snap and pick state, the point markers and the point-group
// selection, the element lists and the current and picked element. The
// full reset also puts the five edit options back to absolute, unlinked
// and each time, with their buttons released as those captions show.
void ResetEditingState(int partial) {
  if (partial == 0) {
    g_EditAddAbsolute = g_EditMoveAbsolute = g_EditDeleteAbsolute = 1;
    g_JunctionNonLinked = g_CommandPositionEveryTime = 1;
    for (int id : {kBtnAddMode, kBtnMoveMode, kBtnDeleteMode, kBtnJunction, kBtnCommandPosition})
      HostSetButtonChecked(id, false);
  }
  g_ToolState = kStateIdle;
  g_SubTool = g_SubTool2 = kNoSubTool;
  for (int& checked : g_CheckedToolCmd) checked = 0;
  ResetKeyState();
  g_CurrentMedium = 0;
  g_DataFileFlag = 0;
  g_DataFilePath[0] = '\0';
  g_ViewMaxX = g_ViewMaxY = g_ViewMinX = g_ViewMinY = 0;
  g_ViewCentreX = g_ViewCentreY = 0;
  g_ViewOffsetX = g_ViewOffsetY = 0;
  g_EditMarginMaxX = g_EditMarginMaxY = g_EditMarginMinX = g_EditMarginMinY = 0;
  g_PointerActive = 0;
  g_SnapKind = g_SnapPointX = g_SnapPointY = 0;
  g_ToolPickPending = g_ToolPickCount = g_PickPointCount = 0;
  g_ToolPickList.clear();
  g_ToolPickIndexes.clear();
  ResetPointMarkers();
  Editor().editCommands().FreePointSelection();
  FreePointSelection(g_PointGroupSelection);
  EmptySelectionLists();
  g_ShapeRepaintList.clear();
  g_SewingRepaintList.clear();
  g_PointShapeRepaintList.clear();
  ClearCurrentElement();
  g_PickedElement = nullptr;
  g_PickedShape = nullptr;
  g_PickedElementCount = 0;
  g_KeyboardPickedIndex = -1;
  g_DragOffset = {0, 0};
}

// The view's share of the editor reset.
class ViewEditingStateReset final : public EditingStateResetProvider {
 public:
  void ResetEditingState(int partial) override { sq5::ResetEditingState(partial); }
};

}  // namespace

bool UndoLimitMessageHeldBack() {
  const int sub = g_SubTool;
  if (g_ToolState == kStateShape && sub == kSubMoveShapePoint) return true;
  return (g_ToolState == kStateShape || g_ToolState == kStateNeedlePoint) &&
         (sub == kSubMoveNeedlePoint || sub == kSubMoveSelectedPoints ||
          sub == kSubMovePointRange || sub == kSubPointGroupMove);
}

void InstallEditingServices() {
  InstallUndo();
  InstallConformance();
  InstallLayerViewHooks();
  static ViewEditingStateReset editingStateReset;
  InstallProvider<EditingStateResetProvider>(editingStateReset);
}

}  // namespace sq5
