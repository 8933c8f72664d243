// Test doubles of the editor context's providers. A test scripts the
// members it needs through Scripted(), which installs the double of that
// provider in sq5::Editor() when it is reached; a member left empty does
// what the provider installed before the double does (the placeholder when
// none was). ResetProviders() puts every provider back to
// its placeholder and forgets every script. Results that are named
// enums in the interface are scripted as their numbers.
#pragma once

#include <functional>
#include <memory>

#include "app/notifications.h"
#include "view/editor_context.h"

namespace sq5_test {

// Each override tests its std::function: a set one answers alone, an empty one passes the same
// arguments to fallback(). The other doubles below follow this pattern, and their comments name
// only what differs.
class ScriptedUndo final : public sq5::UndoProvider {
 public:
  ScriptedUndo() = default;
  // The body runs while the scripts and the fallback still exist, since members are destroyed
  // after it. The editor context must still be alive here, which the constructor of
  // ScriptedProviders arranges.
  ~ScriptedUndo() override { sq5::Editor().Uninstall(*this); }
  ScriptedUndo(const ScriptedUndo&) = delete;
  ScriptedUndo& operator=(const ScriptedUndo&) = delete;

  // The script's number is the caller's result, and the provider behind is not asked. A script
  // that returns 0 without more therefore also means that the provider takes no snapshot for this
  // call.
  int SaveUndoSnapshot(int mode) override {
    return saveUndoSnapshot ? saveUndoSnapshot(mode) : fallback().SaveUndoSnapshot(mode);
  }
  void RefreshUndo() override { refreshUndo ? refreshUndo() : fallback().RefreshUndo(); }
  void RefreshRedo(int n) override { refreshRedo ? refreshRedo(n) : fallback().RefreshRedo(n); }
  int UndoAtNewestStep() override {
    return undoAtNewestStep ? undoAtNewestStep() : fallback().UndoAtNewestStep();
  }

  // Empty means not scripted. Assigning nullptr later gives this member back to the fallback and
  // leaves the other scripts as they are.
  std::function<int(int)> saveUndoSnapshot;
  std::function<void()> refreshUndo;
  std::function<void(int)> refreshRedo;
  std::function<int()> undoAtNewestStep;

 public:
  // What a member left empty does: the provider installed before this
  // double, else the placeholder.
  void SetFallback(sq5::UndoProvider* previous) { previous_ = previous; }

 private:
  // Both branches are objects that outlive the call, so the result is a reference to the real
  // provider and not to a copy; state kept in that provider is therefore shared with whoever else
  // uses it.
  sq5::UndoProvider& fallback() { return previous_ != nullptr ? *previous_ : placeholder_; }
  // Not owned, and replaced at each new installation. The provider it points to must stay alive
  // while empty members can still be called.
  sq5::UndoProvider* previous_ = nullptr;
  // Used only while no fallback has been set. Once the accessor has installed the double,
  // previous_ points to the provider that was in the context, even if that was the context's own
  // placeholder.
  sq5::PlaceholderUndoProvider placeholder_;
};

class ScriptedLayer final : public sq5::LayerProvider {
 public:
  ScriptedLayer() = default;
  ~ScriptedLayer() override { sq5::Editor().Uninstall(*this); }
  ScriptedLayer(const ScriptedLayer&) = delete;
  ScriptedLayer& operator=(const ScriptedLayer&) = delete;

  // A scripted switch changes no layer by itself: the caller gets the script's number, and
  // whatever else it expects to have changed must be done by the script.
  int SwitchLayer(int layer) override {
    return switchLayer ? switchLayer(layer) : fallback().SwitchLayer(layer);
  }
  void OpenLayerWindow() override {
    openLayerWindow ? openLayerWindow() : fallback().OpenLayerWindow();
  }

  std::function<int(int)> switchLayer;
  std::function<void()> openLayerWindow;

 public:
  // What a member left empty does: the provider installed before this
  // double, else the placeholder.
  void SetFallback(sq5::LayerProvider* previous) { previous_ = previous; }

 private:
  sq5::LayerProvider& fallback() { return previous_ != nullptr ? *previous_ : placeholder_; }
  sq5::LayerProvider* previous_ = nullptr;
  sq5::PlaceholderLayerProvider placeholder_;
};

// Holds two kinds of member: actions and queries that a test can script, and handed-over values
// (browse, repeat, read state, preview flags) that go straight to the fallback in both directions.
class ScriptedMachineDataInput final : public sq5::MachineDataInputProvider {
 public:
  ScriptedMachineDataInput() = default;
  ~ScriptedMachineDataInput() override { sq5::Editor().Uninstall(*this); }
  ScriptedMachineDataInput(const ScriptedMachineDataInput&) = delete;
  ScriptedMachineDataInput& operator=(const ScriptedMachineDataInput&) = delete;

  int ReadPatternFromDevice() override {
    return readPatternFromDevice ? readPatternFromDevice() : fallback().ReadPatternFromDevice();
  }
  int ReadFromMedia() override {
    return readFromMedia ? readFromMedia() : fallback().ReadFromMedia();
  }
  void RepeatLastReadCommand() override {
    repeatLastReadCommand ? repeatLastReadCommand() : fallback().RepeatLastReadCommand();
  }
  // Moving and asking are scripted separately. A test that scripts nextPreviewNumber to return 5
  // still gets HasNextPreview() from the fallback unless it sets hasNextPreview too.
  int NextPreviewNumber() override {
    return nextPreviewNumber ? nextPreviewNumber() : fallback().NextPreviewNumber();
  }
  int PrevPreviewNumber() override {
    return prevPreviewNumber ? prevPreviewNumber() : fallback().PrevPreviewNumber();
  }
  int HasNextPreview() override {
    return hasNextPreview ? hasNextPreview() : fallback().HasNextPreview();
  }
  int HasPrevPreview() override {
    return hasPrevPreview ? hasPrevPreview() : fallback().HasPrevPreview();
  }
  void ClearPreviewList() override {
    clearPreviewList ? clearPreviewList() : fallback().ClearPreviewList();
  }
  int BuildMachineDataPath(int number) override {
    return buildMachineDataPath ? buildMachineDataPath(number)
                                : fallback().BuildMachineDataPath(number);
  }
  void DeletePreviewTempFile() override {
    deletePreviewTempFile ? deletePreviewTempFile() : fallback().DeletePreviewTempFile();
  }
  int PreviewTempFileMissing() override {
    return previewTempFileMissing ? previewTempFileMissing() : fallback().PreviewTempFileMissing();
  }
  void RestoreEditorStateAfterPreview() override {
    restoreEditorStateAfterPreview ? restoreEditorStateAfterPreview()
                                   : fallback().RestoreEditorStateAfterPreview();
  }
  void DestroyPreviewSnapshot() override {
    destroyPreviewSnapshot ? destroyPreviewSnapshot() : fallback().DestroyPreviewSnapshot();
  }
  void ExchangeDocumentSettings(int toDocument, CVRD42KDoc* doc) override {
    exchangeDocumentSettings ? exchangeDocumentSettings(toDocument, doc)
                             : fallback().ExchangeDocumentSettings(toDocument, doc);
  }
  void OnlineConnection() override {
    onlineConnection ? onlineConnection() : fallback().OnlineConnection();
  }
  // modelIndex is passed on as the caller's pointer. A scripted check has to write through it
  // itself when the caller reads the index, because the fallback that might have filled it is not
  // called.
  int CheckFileBeforeOpen(const char* path, int* modelIndex) override {
    return checkFileBeforeOpen ? checkFileBeforeOpen(path, modelIndex)
                               : fallback().CheckFileBeforeOpen(path, modelIndex);
  }
  // Both strings are passed as plain pointers. A script that keeps them for a later comparison
  // should copy the text, as the caller's buffers may be gone or reused by then.
  int SetDeviceFileFromName(const char* fileName, const char* ext) override {
    return setDeviceFileFromName ? setDeviceFileFromName(fileName, ext)
                                 : fallback().SetDeviceFileFromName(fileName, ext);
  }
  int ReadDeviceFileInto(CVRD42KDoc* doc) override {
    return readDeviceFileInto ? readDeviceFileInto(doc) : fallback().ReadDeviceFileInto(doc);
  }
  // The handed-over values are kept where they were: never scripted.
  int BrowseResume() override { return fallback().BrowseResume(); }
  // Set and get go to the same provider, so a value stored before the double was installed can
  // still be read through it, and one stored through it is found in the provider behind.
  void SetBrowseResume(int resume) override { fallback().SetBrowseResume(resume); }
  int BrowseDevice() override { return fallback().BrowseDevice(); }
  void SetBrowseDevice(int device) override { fallback().SetBrowseDevice(device); }
  int RepeatRead() override { return fallback().RepeatRead(); }
  void SetRepeatRead(int repeat) override { fallback().SetRepeatRead(repeat); }
  int DeviceReadState() override { return fallback().DeviceReadState(); }
  void SetDeviceReadState(int state) override { fallback().SetDeviceReadState(state); }
  // Not tied to HasPrevPreview(): this is the value last handed over to the fallback, while the
  // other is a query that may be scripted. Scripting hasPrevPreview leaves this result alone.
  int PreviewHasPrev() override { return fallback().PreviewHasPrev(); }
  void SetPreviewHasPrev(int has) override { fallback().SetPreviewHasPrev(has); }
  int PreviewHasNext() override { return fallback().PreviewHasNext(); }
  void SetPreviewHasNext(int has) override { fallback().SetPreviewHasNext(has); }

  std::function<int(const char*, int*)> checkFileBeforeOpen;
  std::function<int(const char*, const char*)> setDeviceFileFromName;
  std::function<int(CVRD42KDoc*)> readDeviceFileInto;
  std::function<int()> readPatternFromDevice;
  std::function<int()> readFromMedia;
  std::function<void()> repeatLastReadCommand;
  std::function<int()> nextPreviewNumber;
  std::function<int()> prevPreviewNumber;
  std::function<int()> hasNextPreview;
  std::function<int()> hasPrevPreview;
  std::function<void()> clearPreviewList;
  // Gets the number as passed by the caller. The returned int is all that the double reports back,
  // so a path the caller expects to find elsewhere must be set up by the script.
  std::function<int(int)> buildMachineDataPath;
  std::function<void()> deletePreviewTempFile;
  std::function<int()> previewTempFileMissing;
  std::function<void()> restoreEditorStateAfterPreview;
  std::function<void()> destroyPreviewSnapshot;
  std::function<void(int, CVRD42KDoc*)> exchangeDocumentSettings;
  std::function<void()> onlineConnection;

 public:
  // What a member left empty does: the provider installed before this
  // double, else the placeholder.
  void SetFallback(sq5::MachineDataInputProvider* previous) { previous_ = previous; }

 private:
  sq5::MachineDataInputProvider& fallback() { return previous_ != nullptr ? *previous_ : placeholder_; }
  sq5::MachineDataInputProvider* previous_ = nullptr;
  sq5::PlaceholderMachineDataInputProvider placeholder_;
};

// The three members answer separately, so a test can let the folder check pass by script and still
// have the write done by the provider behind, or the other way round.
class ScriptedMachineDataOutput final : public sq5::MachineDataOutputProvider {
 public:
  ScriptedMachineDataOutput() = default;
  ~ScriptedMachineDataOutput() override { sq5::Editor().Uninstall(*this); }
  ScriptedMachineDataOutput(const ScriptedMachineDataOutput&) = delete;
  ScriptedMachineDataOutput& operator=(const ScriptedMachineDataOutput&) = delete;

  int CheckDataFolderWritable() override {
    return checkDataFolderWritable ? checkDataFolderWritable()
                                   : fallback().CheckDataFolderWritable();
  }
  // The flag is handed on unread. A script that should answer differently per flag has to test it
  // itself; a constant result holds for each flag.
  int GetSaveAsReason(int flag) override {
    return getSaveAsReason ? getSaveAsReason(flag) : fallback().GetSaveAsReason(flag);
  }
  int WritePatternToDevice(int flag) override {
    return writePatternToDevice ? writePatternToDevice(flag) : fallback().WritePatternToDevice(flag);
  }

  std::function<int()> checkDataFolderWritable;
  std::function<int(int)> getSaveAsReason;
  std::function<int(int)> writePatternToDevice;

 public:
  // What a member left empty does: the provider installed before this
  // double, else the placeholder.
  void SetFallback(sq5::MachineDataOutputProvider* previous) { previous_ = previous; }

 private:
  sq5::MachineDataOutputProvider& fallback() { return previous_ != nullptr ? *previous_ : placeholder_; }
  sq5::MachineDataOutputProvider* previous_ = nullptr;
  sq5::PlaceholderMachineDataOutputProvider placeholder_;
};

// The one double here whose script has another result type than the interface: the test gives a
// number and the override turns it into the enum.
class ScriptedSaveAs final : public sq5::SaveAsProvider {
 public:
  ScriptedSaveAs() = default;
  ~ScriptedSaveAs() override { sq5::Editor().Uninstall(*this); }
  ScriptedSaveAs(const ScriptedSaveAs&) = delete;
  ScriptedSaveAs& operator=(const ScriptedSaveAs&) = delete;

  sq5::SaveAsResult SavePatternAs(int flag) override {
    // The cast changes the type and not the value: a script returning 2 yields the enumerator
    // whose value is 2. The number is not checked, so it should be one the enum defines. The
    // fallback already returns the enum and needs no cast.
    return savePatternAs ? static_cast<sq5::SaveAsResult>(savePatternAs(flag))
                         : fallback().SavePatternAs(flag);
  }

  std::function<int(int)> savePatternAs;

 public:
  // What a member left empty does: the provider installed before this
  // double, else the placeholder.
  void SetFallback(sq5::SaveAsProvider* previous) { previous_ = previous; }

 private:
  sq5::SaveAsProvider& fallback() { return previous_ != nullptr ? *previous_ : placeholder_; }
  sq5::SaveAsProvider* previous_ = nullptr;
  sq5::PlaceholderSaveAsProvider placeholder_;
};

// Besides standing in for the provider, this double listens to tool notices through a subscription
// of its own, which starts when the object is built and does not depend on the double being
// installed.
class ScriptedInputAid final : public sq5::InputAidProvider {
 public:
  ScriptedInputAid() = default;
  ~ScriptedInputAid() override { sq5::Editor().Uninstall(*this); }
  // The subscription below holds the address of this object, so a copied or moved double would
  // leave the handler calling the scripts of the first one.
  ScriptedInputAid(const ScriptedInputAid&) = delete;
  ScriptedInputAid& operator=(const ScriptedInputAid&) = delete;

  void CloseDigitizerPort() override {
    closeDigitizerPort ? closeDigitizerPort() : fallback().CloseDigitizerPort();
  }
  void DiscardBackgroundBitmap() override {
    discardBackgroundBitmap ? discardBackgroundBitmap() : fallback().DiscardBackgroundBitmap();
  }
  void PickTwoPoints(int x, int y) override {
    pickTwoPoints ? pickTwoPoints(x, y) : fallback().PickTwoPoints(x, y);
  }
  // Asked once per call with the given kind. A script can answer for one kind only by testing the
  // argument, but it cannot leave the other kinds to the fallback, which it does not reach.
  int KeyboardInputAccepted(int kind) override {
    return keyboardInputAccepted ? keyboardInputAccepted(kind)
                                 : fallback().KeyboardInputAccepted(kind);
  }
  void FillKeyboardRowsFromSelection(int row) override {
    fillKeyboardRowsFromSelection ? fillKeyboardRowsFromSelection(row)
                                  : fallback().FillKeyboardRowsFromSelection(row);
  }
  void ShowCursorOffset() override {
    showCursorOffset ? showCursorOffset() : fallback().ShowCursorOffset();
  }
  void StartDigitizerInput() override {
    startDigitizerInput ? startDigitizerInput() : fallback().StartDigitizerInput();
  }
  void OpenKeyboardWindow() override {
    openKeyboardWindow ? openKeyboardWindow() : fallback().OpenKeyboardWindow();
  }
  void ToggleKeyboardDialog() override {
    toggleKeyboardDialog ? toggleKeyboardDialog() : fallback().ToggleKeyboardDialog();
  }
  void OpenBitmapWindow() override {
    openBitmapWindow ? openBitmapWindow() : fallback().OpenBitmapWindow();
  }
  // A bool query, unlike the int ones around it, so its std::function returns bool. Scripting
  // closeDigitizerPort does not change this answer: a test that closes the port by script must
  // also script the new state.
  bool DigitizerPortOpen() override {
    return digitizerPortOpen ? digitizerPortOpen() : fallback().DigitizerPortOpen();
  }
  void ResetKeyboardRows(int keepFocus) override {
    resetKeyboardRows ? resetKeyboardRows(keepFocus) : fallback().ResetKeyboardRows(keepFocus);
  }
  int KeyboardRowEdited() override {
    return keyboardRowEdited ? keyboardRowEdited() : fallback().KeyboardRowEdited();
  }
  void CloseKeyboardMoveDialog() override {
    closeKeyboardMoveDialog ? closeKeyboardMoveDialog() : fallback().CloseKeyboardMoveDialog();
  }
  void CancelCommandDone() override {
    cancelCommandDone ? cancelCommandDone() : fallback().CancelCommandDone();
  }

  std::function<void()> closeDigitizerPort;
  std::function<bool()> digitizerPortOpen;
  std::function<void()> discardBackgroundBitmap;
  std::function<void(int, int)> pickTwoPoints;
  std::function<int(int)> keyboardInputAccepted;
  std::function<void(int)> fillKeyboardRowsFromSelection;
  std::function<void()> showCursorOffset;
  std::function<void()> startDigitizerInput;
  std::function<void()> openKeyboardWindow;
  std::function<void()> toggleKeyboardDialog;
  std::function<void()> openBitmapWindow;
  // Called on the ToolChanged notice of a tool selected or released,
  // beside the installed input aids.
  std::function<void()> toolSelectionChanged;
  std::function<void(int)> resetKeyboardRows;
  std::function<int()> keyboardRowEdited;
  std::function<void()> closeKeyboardMoveDialog;
  std::function<void()> cancelCommandDone;

 public:
  // What a member left empty does: the provider installed before this
  // double, else the placeholder.
  void SetFallback(sq5::InputAidProvider* previous) { previous_ = previous; }

 private:
  sq5::InputAidProvider& fallback() { return previous_ != nullptr ? *previous_ : placeholder_; }
  sq5::InputAidProvider* previous_ = nullptr;
  sq5::PlaceholderInputAidProvider placeholder_;
  // Declared after the functions it uses: members are built in order and destroyed in reverse, so
  // toolSelectionChanged exists before the subscription starts and is destroyed after it.
  sq5::Subscription toolChanges_ = sq5::Subscribe(sq5::Notice::ToolChanged, [this](const sq5::Notification& n) {
    // Other parts of ToolChanged, such as kDigitizerInput, are passed over. An empty
    // toolSelectionChanged is skipped, since calling an empty std::function throws
    // std::bad_function_call.
    if (n.part == sq5::kToolSelection && toolSelectionChanged) toolSelectionChanged();
  });
};

// The commands can be scripted while the template request stays a real value in the provider
// behind, so code that sets the request and reads it back works as it does without the double.
class ScriptedTemplate final : public sq5::TemplateProvider {
 public:
  ScriptedTemplate() = default;
  ~ScriptedTemplate() override { sq5::Editor().Uninstall(*this); }
  ScriptedTemplate(const ScriptedTemplate&) = delete;
  ScriptedTemplate& operator=(const ScriptedTemplate&) = delete;

  int LoadControlFiles() override {
    return loadControlFiles ? loadControlFiles() : fallback().LoadControlFiles();
  }
  void ResetTemplateData() override {
    resetTemplateData ? resetTemplateData() : fallback().ResetTemplateData();
  }
  void CommitTemplateSettings(int flag) override {
    commitTemplateSettings ? commitTemplateSettings(flag) : fallback().CommitTemplateSettings(flag);
  }
  void TemplateCommand() override {
    templateCommand ? templateCommand() : fallback().TemplateCommand();
  }
  void ResumeFromParameterData() override {
    resumeFromParameterData ? resumeFromParameterData() : fallback().ResumeFromParameterData();
  }
  // The handed-over values are kept where they were: never scripted.
  int TemplateRequest() override { return fallback().TemplateRequest(); }
  // Kept out of the double on purpose of one store: a request set before the installation is still
  // there after it, and a second copy here could differ from it.
  void SetTemplateRequest(int request) override { fallback().SetTemplateRequest(request); }

  std::function<int()> loadControlFiles;
  std::function<void()> resetTemplateData;
  // Gets the flag alone. With a script set nothing is committed in the provider, so later reads of
  // the settings show what was there before.
  std::function<void(int)> commitTemplateSettings;
  std::function<void()> templateCommand;
  std::function<void()> resumeFromParameterData;

 public:
  // What a member left empty does: the provider installed before this
  // double, else the placeholder.
  void SetFallback(sq5::TemplateProvider* previous) { previous_ = previous; }

 private:
  sq5::TemplateProvider& fallback() { return previous_ != nullptr ? *previous_ : placeholder_; }
  sq5::TemplateProvider* previous_ = nullptr;
  sq5::PlaceholderTemplateProvider placeholder_;
};

// Scripts cover the commands of the editor except CloseSewingOrderDialog, TrackAreaRectangle and
// LastInputPoint, which have no std::function and go to the fallback in each case.
class ScriptedEditCommand final : public sq5::EditCommandProvider {
 public:
  ScriptedEditCommand() = default;
  ~ScriptedEditCommand() override { sq5::Editor().Uninstall(*this); }
  ScriptedEditCommand(const ScriptedEditCommand&) = delete;
  ScriptedEditCommand& operator=(const ScriptedEditCommand&) = delete;

  // The script takes element, insert and speed in this order. The last two are both int, so a
  // lambda that swaps them compiles and silently checks the wrong value.
  void SetElementSpeed(CSewing* element, int insert, int speed) override {
    setElementSpeed ? setElementSpeed(element, insert, speed)
                    : fallback().SetElementSpeed(element, insert, speed);
  }
  void FreePointSelection() override {
    freePointSelection ? freePointSelection() : fallback().FreePointSelection();
  }
  void SelectLastElement() override {
    selectLastElement ? selectLastElement() : fallback().SelectLastElement();
  }
  void SelectAfterDelete() override {
    selectAfterDelete ? selectAfterDelete() : fallback().SelectAfterDelete();
  }
  void ReverseSelectedElements() override {
    reverseSelectedElements ? reverseSelectedElements() : fallback().ReverseSelectedElements();
  }
  void SetEasingOnAllElements() override {
    setEasingOnAllElements ? setEasingOnAllElements() : fallback().SetEasingOnAllElements();
  }
  // Begin, click and end of the area selection are three separate scripts, and the double keeps no
  // state between them. Scripting the begin alone leaves the click and the end to a provider that
  // never saw the begin.
  void BeginAreaSelection(int copy) override {
    beginAreaSelection ? beginAreaSelection(copy) : fallback().BeginAreaSelection(copy);
  }
  int AreaSelectClick() override {
    return areaSelectClick ? areaSelectClick() : fallback().AreaSelectClick();
  }
  void EndAreaSelection() override {
    endAreaSelection ? endAreaSelection() : fallback().EndAreaSelection();
  }
  void PasteSelection(int mode) override {
    pasteSelection ? pasteSelection(mode) : fallback().PasteSelection(mode);
  }
  void CommitSelectionMove(int mode) override {
    commitSelectionMove ? commitSelectionMove(mode) : fallback().CommitSelectionMove(mode);
  }
  void DeleteSelection() override {
    deleteSelection ? deleteSelection() : fallback().DeleteSelection();
  }
  void OpenSewingOrderDialog() override {
    openSewingOrderDialog ? openSewingOrderDialog() : fallback().OpenSewingOrderDialog();
  }
  void RebuildSewingOrderList() override {
    rebuildSewingOrderList ? rebuildSewingOrderList() : fallback().RebuildSewingOrderList();
  }
  void SelectSewingOrderElement(CSewing* element) override {
    selectSewingOrderElement ? selectSewingOrderElement(element)
                             : fallback().SelectSewingOrderElement(element);
  }
  // Opening can be scripted but closing cannot, so a test with a scripted openSewingOrderDialog
  // must expect this call to reach a provider in which nothing was opened by that command.
  void CloseSewingOrderDialog() override { fallback().CloseSewingOrderDialog(); }
  void OpenNeedlePointTrace() override {
    openNeedlePointTrace ? openNeedlePointTrace() : fallback().OpenNeedlePointTrace();
  }
  void ScaleCommand() override { scaleCommand ? scaleCommand() : fallback().ScaleCommand(); }
  void RotateCommand() override { rotateCommand ? rotateCommand() : fallback().RotateCommand(); }
  void MirrorCommand() override { mirrorCommand ? mirrorCommand() : fallback().MirrorCommand(); }
  void TranslateCommand() override {
    translateCommand ? translateCommand() : fallback().TranslateCommand();
  }
  // The six coordinates are passed in the order received; they are all int, so the compiler would
  // not notice an exchange of two of them.
  void TrackAreaRectangle(int x, int y, int zx, int zy, int px, int py) override {
    fallback().TrackAreaRectangle(x, y, zx, zy, px, py);
  }
  // The caller's pointer goes to the fallback, which alone decides the result and what is written.
  // A test that needs a certain point has to supply it through the provider behind this double.
  bool LastInputPoint(IntPoint* out) override { return fallback().LastInputPoint(out); }

  std::function<void(CSewing*, int, int)> setElementSpeed;
  std::function<void()> freePointSelection;
  std::function<void()> selectLastElement;
  std::function<void()> selectAfterDelete;
  std::function<void()> reverseSelectedElements;
  std::function<void()> setEasingOnAllElements;
  std::function<void(int)> beginAreaSelection;
  std::function<int()> areaSelectClick;
  std::function<void()> endAreaSelection;
  // Receives the element pointer itself, so a test can compare it with the element it expects; the
  // double neither owns nor follows it.
  std::function<void(CSewing*)> selectSewingOrderElement;
  std::function<void(int)> pasteSelection;
  std::function<void(int)> commitSelectionMove;
  std::function<void()> deleteSelection;
  std::function<void()> openSewingOrderDialog;
  std::function<void()> rebuildSewingOrderList;
  std::function<void()> openNeedlePointTrace;
  std::function<void()> scaleCommand;
  std::function<void()> rotateCommand;
  std::function<void()> mirrorCommand;
  std::function<void()> translateCommand;

 public:
  // What a member left empty does: the provider installed before this
  // double, else the placeholder.
  void SetFallback(sq5::EditCommandProvider* previous) { previous_ = previous; }

 private:
  sq5::EditCommandProvider& fallback() { return previous_ != nullptr ? *previous_ : placeholder_; }
  sq5::EditCommandProvider* previous_ = nullptr;
  sq5::PlaceholderEditCommandProvider placeholder_;
};

// Mixes two mechanisms: PickCommandInInfoMode and CommandInfoOpen are overrides with a fallback,
// while the two refresh members are called from notices and do nothing when empty.
class ScriptedInfoWindow final : public sq5::InfoWindowProvider {
 public:
  ScriptedInfoWindow() = default;
  ~ScriptedInfoWindow() override { sq5::Editor().Uninstall(*this); }
  ScriptedInfoWindow(const ScriptedInfoWindow&) = delete;
  ScriptedInfoWindow& operator=(const ScriptedInfoWindow&) = delete;

  int PickCommandInInfoMode(int vx, int vy) override {
    return pickCommandInInfoMode ? pickCommandInInfoMode(vx, vy)
                                 : fallback().PickCommandInInfoMode(vx, vy);
  }

  // Called, beside the windows' own refill, on the notices that refill
  // them (a changed current element, changed commands).
  std::function<void()> refreshElementInfo;
  // Set or not, this has no influence on CommandInfoOpen(): the notice calls it even when the
  // window is reported closed.
  std::function<void()> refreshCommandInfo;
  bool CommandInfoOpen() override {
    return commandInfoOpen ? commandInfoOpen() : fallback().CommandInfoOpen();
  }
  std::function<int(int, int)> pickCommandInInfoMode;
  std::function<bool()> commandInfoOpen;

 public:
  // What a member left empty does: the provider installed before this
  // double, else the placeholder.
  void SetFallback(sq5::InfoWindowProvider* previous) { previous_ = previous; }

 private:
  sq5::InfoWindowProvider& fallback() { return previous_ != nullptr ? *previous_ : placeholder_; }
  sq5::InfoWindowProvider* previous_ = nullptr;
  sq5::PlaceholderInfoWindowProvider placeholder_;
  // The handler captures this, which is why the object cannot be copied. Standing last among the
  // members, the subscriptions are the first to be destroyed, while the scripts they call still
  // exist.
  sq5::Subscription elementChanges_ = sq5::Subscribe(sq5::Notice::SelectionChanged, [this](const sq5::Notification& n) {
    // A selection notice for another part does not count as a refresh, so a counter set in
    // refreshElementInfo goes up once for each kCurrentElement notice.
    if (n.part == sq5::kCurrentElement && refreshElementInfo) refreshElementInfo();
  });
  // Listens to the same notice as the document subscription of NoticeRecorder, but picks another
  // part: kDocumentCommands here, kDocumentData and kEditMenuMode there.
  sq5::Subscription commandChanges_ = sq5::Subscribe(sq5::Notice::DocumentChanged, [this](const sq5::Notification& n) {
    if (n.part == sq5::kDocumentCommands && refreshCommandInfo) refreshCommandInfo();
  });
};

// What the frame's menus and bars are told through the notification
// channel (app/notifications.h): each member a test sets is called on the
// notice, beside the frame's own subscribers.
class NoticeRecorder {
 public:
  // Takes no value, as it is called for one case only: the digitizer input part with value 0.
  std::function<void()> hideDigitizerBar;
  // The number is the notice's value, unchanged. Mind the sense: here it is called grey, whereas
  // enableUndo and enableRedo below get theirs as enable.
  std::function<void(int grey)> enableDataMenus;
  std::function<void(int enable)> enableUndo;
  std::function<void(int enable)> enableRedo;
  std::function<void(int mode)> setEditMenuState;

 private:
  // Lets each handler pass a member without testing it first: an empty function is skipped, so a
  // test sets only the members it wants to observe.
  static void Call(const std::function<void(int)>& f, int value) {
    if (f) f(value);
  }
  sq5::Subscription undo_ = sq5::Subscribe(sq5::Notice::UndoStateChanged, [this](const sq5::Notification& n) {
    // Two-way choice: kUndoCommand goes to enableUndo and any other part to enableRedo. A notice
    // with kUndoCommand and value 1 calls enableUndo(1) and leaves enableRedo alone. A new part of
    // this notice would need its own case, or it would be counted as redo.
    Call(n.part == sq5::kUndoCommand ? enableUndo : enableRedo, n.value);
  });
  sq5::Subscription document_ = sq5::Subscribe(sq5::Notice::DocumentChanged, [this](const sq5::Notification& n) {
    // The two tests stand side by side, and a part that matches neither is dropped. A notice with
    // kEditMenuMode and value 3 skips this line and calls setEditMenuState(3).
    if (n.part == sq5::kDocumentData) Call(enableDataMenus, n.value);
    if (n.part == sq5::kEditMenuMode) Call(setEditMenuState, n.value);
  });
  sq5::Subscription tool_ = sq5::Subscribe(sq5::Notice::ToolChanged, [this](const sq5::Notification& n) {
    // Only value 0 is reported. A notice of the same part with another value calls nothing, so a
    // test cannot see it through this recorder.
    if (n.part == sq5::kDigitizerInput && n.value == 0 && hideDigitizerBar) hideDigitizerBar();
  });
};

// The scripted doubles, one per provider; each accessor installs its double.
class ScriptedProviders {
 public:
  ScriptedProviders() {
    // The context outlives the doubles, which leave it when destroyed.
    sq5::Editor();
    // Builds the doubles that the accessors dereference. None is installed yet, so until an
    // accessor is used the context keeps its placeholders.
    Renew();
  }
  // The second argument is the provider in the context at this moment. On first use that is the
  // placeholder, which becomes the fallback; on the next use it is the double itself and nothing
  // changes. The returned reference ends with the next Renew().
  ScriptedUndo& undo() { return Installed(*undo_, sq5::Editor().undo()); }
  ScriptedLayer& layers() { return Installed(*layers_, sq5::Editor().layers()); }
  ScriptedMachineDataInput& machineDataInput() { return Installed(*machineDataInput_, sq5::Editor().machineDataInput()); }
  ScriptedMachineDataOutput& machineDataOutput() { return Installed(*machineDataOutput_, sq5::Editor().machineDataOutput()); }
  ScriptedSaveAs& saveAs() { return Installed(*saveAs_, sq5::Editor().saveAs()); }
  ScriptedInputAid& inputAids() { return Installed(*inputAids_, sq5::Editor().inputAids()); }
  ScriptedTemplate& templates() { return Installed(*templates_, sq5::Editor().templates()); }
  ScriptedEditCommand& editCommands() { return Installed(*editCommands_, sq5::Editor().editCommands()); }
  ScriptedInfoWindow& infoWindows() { return Installed(*infoWindows_, sq5::Editor().infoWindows()); }
  // The notices of the frame's bars and menus.
  NoticeRecorder& frameBars() { return *notices_; }
  // The same recorder as frameBars(), so both names share one set of members and a later
  // assignment through either replaces the earlier. Nothing is installed: the recorder listens
  // from its construction.
  NoticeRecorder& menuState() { return *notices_; }

  // Every provider back to its placeholder, every script forgotten.
  void Renew() {
    // Comes first so that the old doubles are out of the context before the assignments below
    // destroy them one by one. Code that still holds a provider reference from before must fetch
    // it again.
    sq5::ResetEditorContext();
    undo_ = std::make_unique<ScriptedUndo>();
    layers_ = std::make_unique<ScriptedLayer>();
    machineDataInput_ = std::make_unique<ScriptedMachineDataInput>();
    machineDataOutput_ = std::make_unique<ScriptedMachineDataOutput>();
    saveAs_ = std::make_unique<ScriptedSaveAs>();
    inputAids_ = std::make_unique<ScriptedInputAid>();
    templates_ = std::make_unique<ScriptedTemplate>();
    editCommands_ = std::make_unique<ScriptedEditCommand>();
    infoWindows_ = std::make_unique<ScriptedInfoWindow>();
    // Replacing the recorder ends the old subscriptions together with the old scripts. The new one
    // subscribes while it is built, shortly before the old one is destroyed, but its members are
    // still empty then.
    notices_ = std::make_unique<NoticeRecorder>();
  }

 private:
  // Installs the double over the provider installed now, which then does
  // what the script leaves open (the context's placeholder too: the values
  // the view handed over to it stay).
  template <class Double, class Interface>
  static Double& Installed(Double& d, Interface& current) {
    // Without this test the double would become its own fallback at the second access, and a
    // member left empty would recurse without end. The comparison works on the interface address,
    // to which the pointer to the double is converted.
    if (&current == &d) return d;
    // Set before Install(), so that a call arriving through the context never meets a double that
    // still has its former fallback. If another provider was installed over the double meanwhile,
    // that one becomes the fallback now.
    d.SetFallback(&current);
    sq5::Editor().Install(d);
    return d;
  }

  // Owned here, while the context only refers to the installed doubles. Holding them by pointer
  // lets Renew() exchange each for a fresh one, which clears its scripts and its fallback in one
  // step.
  std::unique_ptr<ScriptedUndo> undo_;
  std::unique_ptr<ScriptedLayer> layers_;
  std::unique_ptr<ScriptedMachineDataInput> machineDataInput_;
  std::unique_ptr<ScriptedMachineDataOutput> machineDataOutput_;
  std::unique_ptr<ScriptedSaveAs> saveAs_;
  std::unique_ptr<ScriptedInputAid> inputAids_;
  std::unique_ptr<ScriptedTemplate> templates_;
  std::unique_ptr<ScriptedEditCommand> editCommands_;
  std::unique_ptr<ScriptedInfoWindow> infoWindows_;
  std::unique_ptr<NoticeRecorder> notices_;
};

// The one shared set, built at the first call. That call runs the constructor and so resets the
// editor context: a provider that a test installs itself is lost if Scripted() is reached for the
// first time afterwards.
inline ScriptedProviders& Scripted() {
  static ScriptedProviders providers;
  return providers;
}

// Every provider back to its placeholder (fixtures' set-up and tear-down).
inline void ResetProviders() { Scripted().Renew(); }

}  // namespace sq5_test
