/*
 * Holds the start values of the state shared between the view and the modules above it, and the
 * table of replaceable functions they are reached through. Callers go through Services(), which
 * builds the table with its defaults on first use; modules install themselves by assigning to its
 * slots. ResetViewServices puts the defaults back.
 */
#include "view/services.h"

#include "app/document.h"
#include "app/editor_globals.h"
#include "app/model_table.h"
#include "view/paint_state.h"
#include "view/view_globals.h"

int g_BrowseResume = 0;
int g_BrowseDevice[2] = {0, 0};
int g_CurrentMedium = 0;
int g_RepeatRead = 0;
int g_DeviceReadState = 0;
int g_DocumentSourceFlag = 0;
int g_OpenCommandState = 0;
int g_FileFormat = 0;
int g_PreviewHasPrev = 0;
int g_PreviewHasNext = 0;
int g_PointerNeedleMark = 0;
int g_DigitizerPending = 0;
int g_BitmapEdited = 0;
int g_TemplateRequest = 0;
int g_TemplateSelection[2] = {0, 0};
// Starts at 1, unlike the flags around it, because 0 is the special state.
int g_TemplateGuard = 1;
int g_TemplateCancelled = 0;
int g_TemplateRunBusy = 0;
int g_EditChangeFlags = 0;
int g_SewingDataChanged = 0;
int g_UndoLimitReached[2] = {0, 0};

namespace sq5 {

// The current element is cleared first, so a document with all three lists empty ends with none
// selected. Kind and position are set together: 2 goes with the sewing position, 1 with the shape
// position and 3 with the point-shape position.
void SelectLastElementOf(const CVRD42KDoc& doc) {
  ClearCurrentElement();
  if (!doc.sewingList.IsEmpty()) {
    g_CurElementKind = 2;
    g_CurSewingPos = doc.sewingList.GetTailPosition();
  } else if (!doc.shapeList.IsEmpty()) {
    g_CurElementKind = 1;
    g_CurShapePos = doc.shapeList.GetTailPosition();
  } else if (!doc.pointShapeList.IsEmpty()) {
    g_CurElementKind = 3;
    g_CurPointShapePos = doc.pointShapeList.GetTailPosition();
  }
}

namespace {

// Without a machine-data reader nothing is read: every read reports a
// cancelled read, every browse "nothing taken"; without a writer the
// pattern's own file is the only place it is saved to.
ViewServices MakeDefaults() {
  // Every slot needs a function here, because calling an empty std::function throws
  // std::bad_function_call. A slot added to ViewServices therefore needs its default in this
  // function too.
  ViewServices s;
  s.readPatternFromDevice = [] { return 1; };
  s.readFromMedia = [] { return 1; };
  s.repeatLastReadCommand = [] {};
  s.checkDataFolderWritable = [] { return 0; };
  s.getSaveAsReason = [](int) { return 0; };
  // Reports a cancelled save, so a caller does not take the pattern as written.
  s.savePatternAs = [](int) { return -1; };
  s.saveLoadCompanionFiles = [](const char*, int, int) { return 0; };
  s.writePatternToDevice = [](int) { return 1; };
  s.nextPreviewNumber = [] { return -1; };
  s.prevPreviewNumber = [] { return -1; };
  s.hasNextPreview = [] { return 0; };
  s.hasPrevPreview = [] { return 0; };
  s.clearPreviewList = [] {};
  s.buildMachineDataPath = [](int) { return 1; };
  s.deletePreviewTempFile = [] {};
  // Answers "missing", in keeping with defaults that never create a preview file.
  s.previewTempFileMissing = [] { return 1; };
  s.restoreEditorStateAfterPreview = [] {};
  s.destroyPreviewSnapshot = [] {};
  s.exchangeDocumentSettings = [](int toDocument, CVRD42KDoc* doc) {
    // A null document is ignored; otherwise 1 copies the settings into the header and any other
    // value copies the header out to the settings.
    if (doc == nullptr) return;
    if (toDocument == 1) doc->CopySettingsToHeader();
    else doc->CopyHeaderToSettings();
  };
  s.closeDigitizerPort = [] {};
  s.discardBackgroundBitmap = [] {};
  s.pickTwoPoints = [](int, int) {};
  s.keyboardInputAccepted = [](int) { return 0; };
  s.fillKeyboardRowsFromSelection = [](int) {};
  s.showCursorOffset = [] {};
  s.loadControlFiles = [] { return 0; };
  s.resetTemplateData = [] {};
  s.commitTemplateSettings = [](int) {};
  s.saveUndoSnapshot = [](int) { return 0; };
  s.refreshUndo = [] {};
  s.refreshRedo = [](int) {};
  s.switchLayer = [](int) { return 0; };
  s.setElementSpeed = [](CSewing*, int, int) {};
  s.freePointSelection = [] {};
  // The document is looked up at each call, not when the table is built, so the default follows
  // whichever document is being edited then.
  s.selectLastElement = [] {
    if (CVRD42KDoc* doc = GetEditDoc()) SelectLastElementOf(*doc);
  };
  s.selectAfterDelete = [] {};
  s.setEditMenuState = [](int) {};
  s.hideDigitizerBar = [] {};
  s.refreshElementInfo = [] {};
  s.refreshCommandInfo = [] {};
  s.reverseSelectedElements = [] {};
  s.beginAreaSelection = [](int) {};
  s.pasteSelection = [](int) {};
  s.commitSelectionMove = [](int) {};
  s.clearSelectionLists = [] {};
  s.deleteSelection = [] {};
  s.openSewingOrderDialog = [] {};
  s.rebuildSewingOrderList = [] {};
  s.enableUndo = [](int) {};
  s.enableRedo = [](int) {};
  s.undoAtNewestStep = [] { return 0; };
  s.enableDataMenus = [](int) {};
  // These slots share one signature and one empty default, so they are filled through pointers to
  // the members.
  for (auto* slot : {&s.templateCommand, &s.startDigitizerInput, &s.openKeyboardWindow,
                     &s.toggleKeyboardDialog, &s.openBitmapWindow, &s.openLayerWindow,
                     &s.openNeedlePointTrace, &s.onlineConnection, &s.scaleCommand,
                     &s.rotateCommand, &s.mirrorCommand, &s.translateCommand})
    *slot = [] {};
  return s;
}

ViewServices& Table() {
  // A function-local static is built on the first call, so code running during static
  // initialisation elsewhere can already use the table.
  static ViewServices table = MakeDefaults();
  return table;
}

}  // namespace

ViewServices& Services() { return Table(); }

// Assigns into the existing table, so references obtained from Services() stay valid, but every
// installed function is lost and must be installed again.
void ResetViewServices() { Table() = MakeDefaults(); }

int IsModelCode101or201(int modelIndex) {
  // A table that is not loaded or an index outside 0 to g_ModelCount - 1 counts as "no" instead of
  // being read.
  if (g_ModelTable == nullptr || modelIndex < 0 || modelIndex >= g_ModelCount)
    return 0;
  const int code = g_ModelTable[modelIndex].modelCode;
  return code == 101 || code == 201 ? 1 : 0;
}

}  // namespace sq5
