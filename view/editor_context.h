// What the view, the frame and the start-up sequence use of the modules
// above them (undo and layers, machine data, the input aids, the template
// sewing, the editing commands, the frame's bars, menus and information
// windows), as one narrow interface per provider, all held in one editor
// context. The Save As dialog and the machine-data writer are declared in
// app (app/save_providers.h), where the document session calls them; the
// context names them beside the others.
//
// A module installs its provider at start-up with EditorContext::Install
// (the context does not own it; the module keeps it alive, and removes it
// with Uninstall before it goes). Until a module is installed its slot
// holds a placeholder: a null object named Placeholder...Provider whose
// IsPlaceholder() is true and whose methods do the plain nothing written
// beside them here (nothing to read, nothing to save, no port open; a value
// the view hands over to the module is kept as it was set, from the
// module's start value), so the editor runs and is testable on its own. A placeholder is never a build of
// the module: the work that builds the module replaces it with the real
// provider, and updates the list of placeholders in the providers test.
#pragma once

#include <string>
#include <vector>

#include "app/save_providers.h"
#include "kernel/kernel_types.h"
#include "platform/providers.h"

class CVRD42KDoc;
class CSewing;

namespace sq5 {

// The keyboard windows of the input aids.
enum KeyboardInputKind { kKeyboardAddMoveDialog = 2, kKeyboardCoordinateWindow = 3 };

// What an undo snapshot is taken for.
enum UndoSnapshotMode {
  kUndoSnapshotBeforeEdit = 0,
  kUndoSnapshotStepBack = 1,
  kUndoSnapshotStepForward = 2,
  kUndoSnapshotStorePresent = 3,
};

// Result of a read from the device of the last input dialog.
enum DeviceReadResult : int {
  kDeviceReadDone = 0,
  // 1..99: failed or cancelled, the input dialog is shown again.
  kDeviceReadFailed = 1,
  // 100 and above: the browse goes on.
  kDeviceReadBrowsing = 100,
};

// Result of browsing the medium of the last input dialog; other values:
// done.
enum MediaBrowseResult : int {
  kMediaNothingTaken = 1,
  kMediaNothingTakenAgain = 2,
  kMediaPreviewing = 3,
};

// ---- Undo
class UndoProvider : public Provider {
 public:
  // Undo snapshot of the edited layer (UndoSnapshotMode).
  virtual int SaveUndoSnapshot(int mode) = 0;
  virtual void RefreshUndo() = 0;
  virtual void RefreshRedo(int n) = 0;
  // Whether the edited layer's current undo step is its newest one.
  virtual int UndoAtNewestStep() = 0;
};

// ---- Layers
class LayerProvider : public Provider {
 public:
  // Makes layer n the edited one, with its own save prompts; non-zero when
  // the switch was refused.
  virtual int SwitchLayer(int layer) = 0;
  virtual void OpenLayerWindow() = 0;  // 1311
};

// ---- Machine data input: device reads, media browse, preview list
class MachineDataInputProvider : public Provider {
 public:
  // Reads the pattern chosen in the last input dialog (DeviceReadResult).
  virtual int ReadPatternFromDevice() = 0;
  // Browses the medium of the last input dialog (MediaBrowseResult).
  virtual int ReadFromMedia() = 0;
  virtual void RepeatLastReadCommand() = 0;
  // Preview list of a machine-data browse.
  virtual int NextPreviewNumber() = 0;  // -1 at the end
  virtual int PrevPreviewNumber() = 0;  // -1 at the start
  virtual int HasNextPreview() = 0;
  virtual int HasPrevPreview() = 0;
  virtual void ClearPreviewList() = 0;
  // Builds the machine-data path of pattern number n; non-zero when it
  // cannot.
  virtual int BuildMachineDataPath(int number) = 0;
  virtual void DeletePreviewTempFile() = 0;
  virtual int PreviewTempFileMissing() = 0;
  virtual void RestoreEditorStateAfterPreview() = 0;
  virtual void DestroyPreviewSnapshot() = 0;
  // Copies the pattern settings into (1) or out of (0) the document's
  // header: the document's own copy unless a reader keeps more.
  virtual void ExchangeDocumentSettings(int toDocument, CVRD42KDoc* doc);
  // The edited pattern is sent through OnlineWorkFilePath() (app/settings.h).
  virtual void OnlineConnection() = 0;  // 1294
  // The machine-data state the launcher loop, the preview bar and the
  // start-up sequence hand over: the browse the launcher resumes (1 the
  // template command's), the device of the last read (1 hard disk, 2
  // floppy, 3 media card), the repeated read of a previewed medium, the
  // state of a device read, and whether the preview's previous and next
  // buttons work.
  virtual int BrowseResume() = 0;
  virtual void SetBrowseResume(int resume) = 0;
  virtual int BrowseDevice() = 0;
  virtual void SetBrowseDevice(int device) = 0;
  virtual int RepeatRead() = 0;
  virtual void SetRepeatRead(int repeat) = 0;
  virtual int DeviceReadState() = 0;
  virtual void SetDeviceReadState(int state) = 0;
  virtual int PreviewHasPrev() = 0;
  virtual void SetPreviewHasPrev(int has) = 0;
  virtual int PreviewHasNext() = 0;
  virtual void SetPreviewHasNext(int has) = 0;
  // Checks a file the open command is about to read: the kind of a DAT
  // file (with the model plain vector data is read for, into *modelIndex;
  // -1 the reader's choice) and the image kind of a HEX file. 0 to read it,
  // non-zero when refused (its message shown). Without a machine-data
  // module every file is read as it is.
  // The file dialog's device panel chose a device (g_CurrentMedium 1 to
  // 3) and the user typed a pattern number as `fileName` with extension
  // `ext` (upper case): reads that pattern of the device. 0 read, 1 not
  // (message shown).
  virtual int ReadNamedFromDevice(const char* fileName, const char* ext) {
    (void)fileName;
    (void)ext;
    return 1;
  }
  // Reads the file `path` of another kind than the editor's own documents
  // (format: its g_FileFormat code) as the pattern being edited, as a
  // machine-data read of a file: its model and that model's sewing
  // conditions become the editor's. 0 read; 1 refused (message shown; the
  // current file and format stay); -1 the path does not fit.
  virtual int ReadPlainFile(const char* path, int format) {
    (void)path;
    (void)format;
    return 1;
  }
  // A sub-pattern from a device: the device file the panel's medium
  // (g_CurrentMedium 1 to 4) and the typed name with its upper-case
  // extension name becomes the current file (g_DataFilePath, g_FileFormat,
  // ...), as for ReadNamedFromDevice; then it is read into `doc` alone,
  // the pattern being edited and its settings untouched. 0 done, 1 refused
  // (message shown). Without a machine-data module nothing is read.
  virtual int SetDeviceFileFromName(const char* fileName, const char* ext) {
    (void)fileName;
    (void)ext;
    return 1;
  }
  virtual int ReadDeviceFileInto(CVRD42KDoc* doc) {
    (void)doc;
    return 1;
  }
  virtual int CheckFileBeforeOpen(const char* path, int* modelIndex) {
    (void)path;
    *modelIndex = -1;
    return 0;
  }
};

// ---- Input aids: digitizer, keyboard windows, background bitmap
class InputAidProvider : public Provider {
 public:
  virtual void CloseDigitizerPort() = 0;
  virtual void DiscardBackgroundBitmap() = 0;
  // Two-point pick of a new digitizer reference point: the view took both
  // points (g_TwoPickPoints, g_PickPointCount 3) with the click at (x, y);
  // the digitizer side asks for the two corresponding points.
  virtual void PickTwoPoints(int x, int y) = 0;
  // Whether the keyboard window of the kind (KeyboardInputKind) is open and
  // takes input now.
  virtual int KeyboardInputAccepted(int kind) = 0;
  // Whether the keyboard coordinate window is open (it shows the tool's
  // picks even while it takes no input).
  virtual int KeyboardWindowOpen() { return 0; }
  // The coordinate window refills its rows from the edited element and
  // shows the page of row n (-1: none).
  virtual void FillKeyboardRowsFromSelection(int row) = 0;
  // The add/move dialog shows the cursor offset from its reference point.
  virtual void ShowCursorOffset() = 0;
  virtual void StartDigitizerInput() = 0;   // 1206
  virtual void OpenKeyboardWindow() = 0;    // 1207
  virtual void ToggleKeyboardDialog() = 0;  // 1256
  virtual void OpenBitmapWindow() = 0;      // 1293
  // The coordinate window (when open) empties its rows and builds the empty
  // list of the current tool; keepFocus 1 leaves the keyboard focus where
  // it is.
  virtual void ResetKeyboardRows(int keepFocus) { (void)keepFocus; }
  // Non-zero when the row the coordinate window submitted was changed by
  // typing (the point-move tools drop their pick for an unchanged row).
  virtual int KeyboardRowEdited() { return 0; }
  // Closes the add/move dialog when it is open.
  virtual void CloseKeyboardMoveDialog() {}
  // Empties the offset fields of the add/move dialog when it is open (a
  // point was added or moved).
  virtual void ClearKeyboardMoveOffsets() {}
  // The cancel-function command ended the running mode: an open bitmap
  // window takes its buttons back.
  virtual void CancelCommandDone() {}
  // Whether the digitizer's port is open (its input mode is on).
  virtual bool DigitizerPortOpen() { return false; }
};

// ---- Template sewing
class TemplateProvider : public Provider {
 public:
  // Reads both control files; 0 done, -1 failed (it showed its message).
  virtual int LoadControlFiles() = 0;
  virtual void ResetTemplateData() = 0;
  virtual void CommitTemplateSettings(int flag) = 0;
  virtual void TemplateCommand() = 0;  // 1292
  // After a preview of template parameter data (DAT) was adopted: the next
  // template command starts from the data read (pending state 0) for a
  // pattern read from data (origin 3), without re-entry and without asking
  // before the pattern is replaced.
  virtual void ResumeFromParameterData() = 0;
  // The hand-over to the next template command: what it is asked for (1
  // after a new pattern, 2 new pattern, 3 data read, 5 read data at
  // start-up; 0 none).
  virtual int TemplateRequest() = 0;
  virtual void SetTemplateRequest(int request) = 0;
};

// ---- Edit commands: selection, paste, delete, transforms, sewing order
class EditCommandProvider : public Provider {
 public:
  // Puts an element's speed commands in order (insert 0: no new command).
  virtual void SetElementSpeed(CSewing* element, int insert, int speed) = 0;
  // Frees the point-group selection.
  virtual void FreePointSelection() = 0;
  // Makes the last element of the edit document current.
  virtual void SelectLastElement() = 0;
  // Chooses a valid current element after the document changed.
  virtual void SelectAfterDelete() = 0;
  // Reverses the sewing direction of the selected elements.
  virtual void ReverseSelectedElements() = 0;
  // The easing amount (g_CommandParameter) at the first needle point of
  // every sewing element: command 1299 with "all elements" chosen.
  virtual void SetEasingOnAllElements() = 0;
  // Cut (copy 0) and copy (copy 1): starts the area selection.
  virtual void BeginAreaSelection(int copy) = 0;
  // A click of the cut and copy area selection (the point in g_InputPointX,
  // g_InputPointY): -1 when the selection cannot be pasted into the model
  // (the view shows message 83 and ends the input), else 0.
  virtual int AreaSelectClick() = 0;
  // After such a click: the selection is collected from the area.
  virtual void EndAreaSelection() = 0;
  // Paste of the selection, and the commit of a sub-pattern placement.
  virtual void PasteSelection(int mode) = 0;
  virtual void CommitSelectionMove(int mode) = 0;
  // Delete command (1133): the delete dialog and removal of the selection.
  virtual void DeleteSelection() = 0;
  // The sewing-order dialog: opened (command 20003), its list rebuilt.
  virtual void OpenSewingOrderDialog() = 0;
  virtual void RebuildSewingOrderList() = 0;
  // The open sewing-order dialog selects the element's entry.
  virtual void SelectSewingOrderElement(CSewing* element) = 0;
  // The open sewing-order dialog is closed (it ends tool state 23).
  virtual void CloseSewingOrderDialog() {}
  virtual void OpenNeedlePointTrace() = 0;  // 1315
  // Transform commands of the whole pattern or the selection.
  virtual void ScaleCommand() = 0;      // 1208
  virtual void RotateCommand() = 0;     // 1209
  virtual void MirrorCommand() = 0;     // 1210
  virtual void TranslateCommand() = 0;  // 1211
  // What the view's input takes of them: on a mouse move the cut and copy
  // area's frame follows the model point (x, y), zoomed (zx, zy), device
  // (px, py); and the last point of the current tool's input list
  // (g_InputPoints at g_InputPointCount) into *out, false with *out
  // untouched when there is no input point.
  virtual void TrackAreaRectangle(int x, int y, int zx, int zy, int px, int py) = 0;
  virtual bool LastInputPoint(IntPoint* out) = 0;
};

// ---- Frame: information windows
class InfoWindowProvider : public Provider {
 public:
  // While the command information window is open: the command mark under
  // the view point (vx, vy) is shown in it; 1 when a mark was hit, 0 when
  // none was or the window is closed.
  virtual int PickCommandInInfoMode(int vx, int vy) = 0;
  // Whether the command information window is open.
  virtual bool CommandInfoOpen() = 0;
  // The parameter-change tool's companion: the command information window
  // opened in change mode (an open one is closed first); and its close.
  virtual void OpenCommandInfoForChange() {}
  virtual void CloseCommandInfo() {}
};

// ---- Placeholders
class PlaceholderUndoProvider final : public UndoProvider {
 public:
  bool IsPlaceholder() const override { return true; }
  int SaveUndoSnapshot(int) override { return 0; }
  void RefreshUndo() override {}
  void RefreshRedo(int) override {}
  int UndoAtNewestStep() override { return 0; }
};

class PlaceholderLayerProvider final : public LayerProvider {
 public:
  bool IsPlaceholder() const override { return true; }
  int SwitchLayer(int) override { return 0; }
  void OpenLayerWindow() override {}
};

// Without a machine-data reader nothing is read: every read reports a
// cancelled read, every browse "nothing taken".
class PlaceholderMachineDataInputProvider final : public MachineDataInputProvider {
 public:
  bool IsPlaceholder() const override { return true; }
  int ReadPatternFromDevice() override { return kDeviceReadFailed; }
  int ReadFromMedia() override { return kMediaNothingTaken; }
  void RepeatLastReadCommand() override {}
  int NextPreviewNumber() override { return -1; }
  int PrevPreviewNumber() override { return -1; }
  int HasNextPreview() override { return 0; }
  int HasPrevPreview() override { return 0; }
  void ClearPreviewList() override {}
  int BuildMachineDataPath(int) override { return 1; }
  void DeletePreviewTempFile() override {}
  int PreviewTempFileMissing() override { return 1; }
  void RestoreEditorStateAfterPreview() override {}
  void DestroyPreviewSnapshot() override {}
  void OnlineConnection() override {}
  int BrowseResume() override { return browseResume_; }
  void SetBrowseResume(int resume) override { browseResume_ = resume; }
  int BrowseDevice() override { return browseDevice_; }
  void SetBrowseDevice(int device) override { browseDevice_ = device; }
  int RepeatRead() override { return repeatRead_; }
  void SetRepeatRead(int repeat) override { repeatRead_ = repeat; }
  int DeviceReadState() override { return deviceReadState_; }
  void SetDeviceReadState(int state) override { deviceReadState_ = state; }
  int PreviewHasPrev() override { return previewHasPrev_; }
  void SetPreviewHasPrev(int has) override { previewHasPrev_ = has; }
  int PreviewHasNext() override { return previewHasNext_; }
  void SetPreviewHasNext(int has) override { previewHasNext_ = has; }

 private:
  int browseResume_ = 0;
  int browseDevice_ = 0;
  int repeatRead_ = 0;
  int deviceReadState_ = 0;
  int previewHasPrev_ = 0;
  int previewHasNext_ = 0;
};

class PlaceholderInputAidProvider final : public InputAidProvider {
 public:
  bool IsPlaceholder() const override { return true; }
  void CloseDigitizerPort() override {}
  void DiscardBackgroundBitmap() override {}
  void PickTwoPoints(int, int) override {}
  int KeyboardInputAccepted(int) override { return 0; }
  void FillKeyboardRowsFromSelection(int) override {}
  void ShowCursorOffset() override {}
  void StartDigitizerInput() override {}
  void OpenKeyboardWindow() override {}
  void ToggleKeyboardDialog() override {}
  void OpenBitmapWindow() override {}
};

class PlaceholderTemplateProvider final : public TemplateProvider {
 public:
  bool IsPlaceholder() const override { return true; }
  int LoadControlFiles() override { return 0; }
  void ResetTemplateData() override {}
  void CommitTemplateSettings(int) override {}
  void TemplateCommand() override {}
  void ResumeFromParameterData() override {}
  int TemplateRequest() override { return templateRequest_; }
  void SetTemplateRequest(int request) override { templateRequest_ = request; }

 private:
  int templateRequest_ = 0;
};

// The placeholder still makes the last element current (SelectLastElementOf),
// which the view needs after every read; it draws no area frame and knows
// no input point.
class PlaceholderEditCommandProvider final : public EditCommandProvider {
 public:
  bool IsPlaceholder() const override { return true; }
  void SetElementSpeed(CSewing*, int, int) override {}
  void FreePointSelection() override {}
  void SelectLastElement() override;
  void SelectAfterDelete() override {}
  void ReverseSelectedElements() override {}
  void SetEasingOnAllElements() override {}
  void BeginAreaSelection(int) override {}
  int AreaSelectClick() override { return 0; }
  void EndAreaSelection() override {}
  void PasteSelection(int) override {}
  void CommitSelectionMove(int) override {}
  void DeleteSelection() override {}
  void OpenSewingOrderDialog() override {}
  void RebuildSewingOrderList() override {}
  void SelectSewingOrderElement(CSewing*) override {}
  void OpenNeedlePointTrace() override {}
  void ScaleCommand() override {}
  void RotateCommand() override {}
  void MirrorCommand() override {}
  void TranslateCommand() override {}
  void TrackAreaRectangle(int, int, int, int, int, int) override {}
  bool LastInputPoint(IntPoint*) override { return false; }
};

class PlaceholderInfoWindowProvider final : public InfoWindowProvider {
 public:
  bool IsPlaceholder() const override { return true; }
  int PickCommandInInfoMode(int, int) override { return 0; }
  bool CommandInfoOpen() override { return false; }
};

SQ5_PROVIDER(UndoProvider, PlaceholderUndoProvider, "undo");
SQ5_PROVIDER(LayerProvider, PlaceholderLayerProvider, "layers");
SQ5_PROVIDER(MachineDataInputProvider, PlaceholderMachineDataInputProvider, "machine data input");
SQ5_PROVIDER(InputAidProvider, PlaceholderInputAidProvider, "input aids");
SQ5_PROVIDER(TemplateProvider, PlaceholderTemplateProvider, "template sewing");
SQ5_PROVIDER(EditCommandProvider, PlaceholderEditCommandProvider, "edit commands");
SQ5_PROVIDER(InfoWindowProvider, PlaceholderInfoWindowProvider, "info windows");

// The view's providers in one place: each accessor is Provided<...>() of
// platform/providers.h, and Install/Uninstall name the interface.
class EditorContext {
 public:
  UndoProvider& undo() { return Provided<UndoProvider>(); }
  LayerProvider& layers() { return Provided<LayerProvider>(); }
  MachineDataInputProvider& machineDataInput() { return Provided<MachineDataInputProvider>(); }
  MachineDataOutputProvider& machineDataOutput() { return Provided<MachineDataOutputProvider>(); }
  SaveAsProvider& saveAs() { return Provided<SaveAsProvider>(); }
  InputAidProvider& inputAids() { return Provided<InputAidProvider>(); }
  TemplateProvider& templates() { return Provided<TemplateProvider>(); }
  EditCommandProvider& editCommands() { return Provided<EditCommandProvider>(); }
  InfoWindowProvider& infoWindows() { return Provided<InfoWindowProvider>(); }

  void Install(UndoProvider& p) { InstallProvider<UndoProvider>(p); }
  void Install(LayerProvider& p) { InstallProvider<LayerProvider>(p); }
  void Install(MachineDataInputProvider& p) { InstallProvider<MachineDataInputProvider>(p); }
  void Install(MachineDataOutputProvider& p) { InstallProvider<MachineDataOutputProvider>(p); }
  void Install(SaveAsProvider& p) { InstallProvider<SaveAsProvider>(p); }
  void Install(InputAidProvider& p) { InstallProvider<InputAidProvider>(p); }
  void Install(TemplateProvider& p) { InstallProvider<TemplateProvider>(p); }
  void Install(EditCommandProvider& p) { InstallProvider<EditCommandProvider>(p); }
  void Install(InfoWindowProvider& p) { InstallProvider<InfoWindowProvider>(p); }

  void Uninstall(const UndoProvider& p) { UninstallProvider<UndoProvider>(p); }
  void Uninstall(const LayerProvider& p) { UninstallProvider<LayerProvider>(p); }
  void Uninstall(const MachineDataInputProvider& p) { UninstallProvider<MachineDataInputProvider>(p); }
  void Uninstall(const MachineDataOutputProvider& p) { UninstallProvider<MachineDataOutputProvider>(p); }
  void Uninstall(const SaveAsProvider& p) { UninstallProvider<SaveAsProvider>(p); }
  void Uninstall(const InputAidProvider& p) { UninstallProvider<InputAidProvider>(p); }
  void Uninstall(const TemplateProvider& p) { UninstallProvider<TemplateProvider>(p); }
  void Uninstall(const EditCommandProvider& p) { UninstallProvider<EditCommandProvider>(p); }
  void Uninstall(const InfoWindowProvider& p) { UninstallProvider<InfoWindowProvider>(p); }

  // Every provider back to its placeholder (tests, a new start).
  void Reset();
  // Names of the view's providers that still hold their placeholder, in
  // the order declared here ("undo", "layers", ...).
  std::vector<std::string> Placeholders() const;
};

// The editor's context: handed to the view and, through the tool host, to
// the tools.
EditorContext& Editor();
// Puts every provider back to its placeholder (tests, a new start).
void ResetEditorContext();

// The last sewing element becomes current, else the last shape, else the
// last point shape (what the placeholder's SelectLastElement does).
void SelectLastElementOf(const CVRD42KDoc& doc);

// Whether the model of index i is one of the two template-sewing models
// (model code 101 or 201).
int IsModelCode101or201(int modelIndex);

}  // namespace sq5
