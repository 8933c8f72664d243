// Test doubles of the editor context's providers. A test scripts the
// members it needs through Scripted(), which installs the double of that
// provider in sq5::Editor() when it is reached; a member left empty does
// what the placeholder does. ResetProviders() puts every provider back to
// its placeholder and forgets every script. Results that are named
// enums in the interface are scripted as their numbers.
#pragma once

#include <functional>
#include <memory>

#include "view/editor_context.h"

namespace sq5_test {

class ScriptedUndo final : public sq5::UndoProvider {
 public:
  ScriptedUndo() = default;
  ~ScriptedUndo() override { sq5::Editor().Uninstall(*this); }
  ScriptedUndo(const ScriptedUndo&) = delete;
  ScriptedUndo& operator=(const ScriptedUndo&) = delete;

  int SaveUndoSnapshot(int mode) override {
    return saveUndoSnapshot ? saveUndoSnapshot(mode) : fallback_.SaveUndoSnapshot(mode);
  }
  void RefreshUndo() override { refreshUndo ? refreshUndo() : fallback_.RefreshUndo(); }
  void RefreshRedo(int n) override { refreshRedo ? refreshRedo(n) : fallback_.RefreshRedo(n); }
  int UndoAtNewestStep() override {
    return undoAtNewestStep ? undoAtNewestStep() : fallback_.UndoAtNewestStep();
  }

  std::function<int(int)> saveUndoSnapshot;
  std::function<void()> refreshUndo;
  std::function<void(int)> refreshRedo;
  std::function<int()> undoAtNewestStep;

 private:
  sq5::PlaceholderUndoProvider fallback_;
};

class ScriptedLayer final : public sq5::LayerProvider {
 public:
  ScriptedLayer() = default;
  ~ScriptedLayer() override { sq5::Editor().Uninstall(*this); }
  ScriptedLayer(const ScriptedLayer&) = delete;
  ScriptedLayer& operator=(const ScriptedLayer&) = delete;

  int SwitchLayer(int layer) override {
    return switchLayer ? switchLayer(layer) : fallback_.SwitchLayer(layer);
  }
  void OpenLayerWindow() override {
    openLayerWindow ? openLayerWindow() : fallback_.OpenLayerWindow();
  }

  std::function<int(int)> switchLayer;
  std::function<void()> openLayerWindow;

 private:
  sq5::PlaceholderLayerProvider fallback_;
};

class ScriptedMachineDataInput final : public sq5::MachineDataInputProvider {
 public:
  ScriptedMachineDataInput() = default;
  ~ScriptedMachineDataInput() override { sq5::Editor().Uninstall(*this); }
  ScriptedMachineDataInput(const ScriptedMachineDataInput&) = delete;
  ScriptedMachineDataInput& operator=(const ScriptedMachineDataInput&) = delete;

  int ReadPatternFromDevice() override {
    return readPatternFromDevice ? readPatternFromDevice() : fallback_.ReadPatternFromDevice();
  }
  int ReadFromMedia() override {
    return readFromMedia ? readFromMedia() : fallback_.ReadFromMedia();
  }
  void RepeatLastReadCommand() override {
    repeatLastReadCommand ? repeatLastReadCommand() : fallback_.RepeatLastReadCommand();
  }
  int NextPreviewNumber() override {
    return nextPreviewNumber ? nextPreviewNumber() : fallback_.NextPreviewNumber();
  }
  int PrevPreviewNumber() override {
    return prevPreviewNumber ? prevPreviewNumber() : fallback_.PrevPreviewNumber();
  }
  int HasNextPreview() override {
    return hasNextPreview ? hasNextPreview() : fallback_.HasNextPreview();
  }
  int HasPrevPreview() override {
    return hasPrevPreview ? hasPrevPreview() : fallback_.HasPrevPreview();
  }
  void ClearPreviewList() override {
    clearPreviewList ? clearPreviewList() : fallback_.ClearPreviewList();
  }
  int BuildMachineDataPath(int number) override {
    return buildMachineDataPath ? buildMachineDataPath(number)
                                : fallback_.BuildMachineDataPath(number);
  }
  void DeletePreviewTempFile() override {
    deletePreviewTempFile ? deletePreviewTempFile() : fallback_.DeletePreviewTempFile();
  }
  int PreviewTempFileMissing() override {
    return previewTempFileMissing ? previewTempFileMissing() : fallback_.PreviewTempFileMissing();
  }
  void RestoreEditorStateAfterPreview() override {
    restoreEditorStateAfterPreview ? restoreEditorStateAfterPreview()
                                   : fallback_.RestoreEditorStateAfterPreview();
  }
  void DestroyPreviewSnapshot() override {
    destroyPreviewSnapshot ? destroyPreviewSnapshot() : fallback_.DestroyPreviewSnapshot();
  }
  void ExchangeDocumentSettings(int toDocument, CVRD42KDoc* doc) override {
    exchangeDocumentSettings ? exchangeDocumentSettings(toDocument, doc)
                             : fallback_.ExchangeDocumentSettings(toDocument, doc);
  }
  void OnlineConnection() override {
    onlineConnection ? onlineConnection() : fallback_.OnlineConnection();
  }

  std::function<int()> readPatternFromDevice;
  std::function<int()> readFromMedia;
  std::function<void()> repeatLastReadCommand;
  std::function<int()> nextPreviewNumber;
  std::function<int()> prevPreviewNumber;
  std::function<int()> hasNextPreview;
  std::function<int()> hasPrevPreview;
  std::function<void()> clearPreviewList;
  std::function<int(int)> buildMachineDataPath;
  std::function<void()> deletePreviewTempFile;
  std::function<int()> previewTempFileMissing;
  std::function<void()> restoreEditorStateAfterPreview;
  std::function<void()> destroyPreviewSnapshot;
  std::function<void(int, CVRD42KDoc*)> exchangeDocumentSettings;
  std::function<void()> onlineConnection;

 private:
  sq5::PlaceholderMachineDataInputProvider fallback_;
};

class ScriptedMachineDataOutput final : public sq5::MachineDataOutputProvider {
 public:
  ScriptedMachineDataOutput() = default;
  ~ScriptedMachineDataOutput() override { sq5::Editor().Uninstall(*this); }
  ScriptedMachineDataOutput(const ScriptedMachineDataOutput&) = delete;
  ScriptedMachineDataOutput& operator=(const ScriptedMachineDataOutput&) = delete;

  int CheckDataFolderWritable() override {
    return checkDataFolderWritable ? checkDataFolderWritable()
                                   : fallback_.CheckDataFolderWritable();
  }
  int GetSaveAsReason(int flag) override {
    return getSaveAsReason ? getSaveAsReason(flag) : fallback_.GetSaveAsReason(flag);
  }
  sq5::CompanionResult SaveLoadCompanionFiles(const char* path, int save, int layerFlag) override {
    return saveLoadCompanionFiles
               ? static_cast<sq5::CompanionResult>(saveLoadCompanionFiles(path, save, layerFlag))
               : fallback_.SaveLoadCompanionFiles(path, save, layerFlag);
  }
  int WritePatternToDevice(int flag) override {
    return writePatternToDevice ? writePatternToDevice(flag) : fallback_.WritePatternToDevice(flag);
  }

  std::function<int()> checkDataFolderWritable;
  std::function<int(int)> getSaveAsReason;
  std::function<int(const char*, int, int)> saveLoadCompanionFiles;
  std::function<int(int)> writePatternToDevice;

 private:
  sq5::PlaceholderMachineDataOutputProvider fallback_;
};

class ScriptedSaveAs final : public sq5::SaveAsProvider {
 public:
  ScriptedSaveAs() = default;
  ~ScriptedSaveAs() override { sq5::Editor().Uninstall(*this); }
  ScriptedSaveAs(const ScriptedSaveAs&) = delete;
  ScriptedSaveAs& operator=(const ScriptedSaveAs&) = delete;

  sq5::SaveAsResult SavePatternAs(int flag) override {
    return savePatternAs ? static_cast<sq5::SaveAsResult>(savePatternAs(flag))
                         : fallback_.SavePatternAs(flag);
  }

  std::function<int(int)> savePatternAs;

 private:
  sq5::PlaceholderSaveAsProvider fallback_;
};

class ScriptedInputAid final : public sq5::InputAidProvider {
 public:
  ScriptedInputAid() = default;
  ~ScriptedInputAid() override { sq5::Editor().Uninstall(*this); }
  ScriptedInputAid(const ScriptedInputAid&) = delete;
  ScriptedInputAid& operator=(const ScriptedInputAid&) = delete;

  void CloseDigitizerPort() override {
    closeDigitizerPort ? closeDigitizerPort() : fallback_.CloseDigitizerPort();
  }
  void DiscardBackgroundBitmap() override {
    discardBackgroundBitmap ? discardBackgroundBitmap() : fallback_.DiscardBackgroundBitmap();
  }
  void PickTwoPoints(int x, int y) override {
    pickTwoPoints ? pickTwoPoints(x, y) : fallback_.PickTwoPoints(x, y);
  }
  int KeyboardInputAccepted(int kind) override {
    return keyboardInputAccepted ? keyboardInputAccepted(kind)
                                 : fallback_.KeyboardInputAccepted(kind);
  }
  void FillKeyboardRowsFromSelection(int row) override {
    fillKeyboardRowsFromSelection ? fillKeyboardRowsFromSelection(row)
                                  : fallback_.FillKeyboardRowsFromSelection(row);
  }
  void ShowCursorOffset() override {
    showCursorOffset ? showCursorOffset() : fallback_.ShowCursorOffset();
  }
  void StartDigitizerInput() override {
    startDigitizerInput ? startDigitizerInput() : fallback_.StartDigitizerInput();
  }
  void OpenKeyboardWindow() override {
    openKeyboardWindow ? openKeyboardWindow() : fallback_.OpenKeyboardWindow();
  }
  void ToggleKeyboardDialog() override {
    toggleKeyboardDialog ? toggleKeyboardDialog() : fallback_.ToggleKeyboardDialog();
  }
  void OpenBitmapWindow() override {
    openBitmapWindow ? openBitmapWindow() : fallback_.OpenBitmapWindow();
  }

  std::function<void()> closeDigitizerPort;
  std::function<void()> discardBackgroundBitmap;
  std::function<void(int, int)> pickTwoPoints;
  std::function<int(int)> keyboardInputAccepted;
  std::function<void(int)> fillKeyboardRowsFromSelection;
  std::function<void()> showCursorOffset;
  std::function<void()> startDigitizerInput;
  std::function<void()> openKeyboardWindow;
  std::function<void()> toggleKeyboardDialog;
  std::function<void()> openBitmapWindow;

 private:
  sq5::PlaceholderInputAidProvider fallback_;
};

class ScriptedTemplate final : public sq5::TemplateProvider {
 public:
  ScriptedTemplate() = default;
  ~ScriptedTemplate() override { sq5::Editor().Uninstall(*this); }
  ScriptedTemplate(const ScriptedTemplate&) = delete;
  ScriptedTemplate& operator=(const ScriptedTemplate&) = delete;

  int LoadControlFiles() override {
    return loadControlFiles ? loadControlFiles() : fallback_.LoadControlFiles();
  }
  void ResetTemplateData() override {
    resetTemplateData ? resetTemplateData() : fallback_.ResetTemplateData();
  }
  void CommitTemplateSettings(int flag) override {
    commitTemplateSettings ? commitTemplateSettings(flag) : fallback_.CommitTemplateSettings(flag);
  }
  void TemplateCommand() override {
    templateCommand ? templateCommand() : fallback_.TemplateCommand();
  }

  std::function<int()> loadControlFiles;
  std::function<void()> resetTemplateData;
  std::function<void(int)> commitTemplateSettings;
  std::function<void()> templateCommand;

 private:
  sq5::PlaceholderTemplateProvider fallback_;
};

class ScriptedEditCommand final : public sq5::EditCommandProvider {
 public:
  ScriptedEditCommand() = default;
  ~ScriptedEditCommand() override { sq5::Editor().Uninstall(*this); }
  ScriptedEditCommand(const ScriptedEditCommand&) = delete;
  ScriptedEditCommand& operator=(const ScriptedEditCommand&) = delete;

  void SetElementSpeed(CSewing* element, int insert, int speed) override {
    setElementSpeed ? setElementSpeed(element, insert, speed)
                    : fallback_.SetElementSpeed(element, insert, speed);
  }
  void FreePointSelection() override {
    freePointSelection ? freePointSelection() : fallback_.FreePointSelection();
  }
  void SelectLastElement() override {
    selectLastElement ? selectLastElement() : fallback_.SelectLastElement();
  }
  void SelectAfterDelete() override {
    selectAfterDelete ? selectAfterDelete() : fallback_.SelectAfterDelete();
  }
  void ReverseSelectedElements() override {
    reverseSelectedElements ? reverseSelectedElements() : fallback_.ReverseSelectedElements();
  }
  void BeginAreaSelection(int copy) override {
    beginAreaSelection ? beginAreaSelection(copy) : fallback_.BeginAreaSelection(copy);
  }
  void PasteSelection(int mode) override {
    pasteSelection ? pasteSelection(mode) : fallback_.PasteSelection(mode);
  }
  void CommitSelectionMove(int mode) override {
    commitSelectionMove ? commitSelectionMove(mode) : fallback_.CommitSelectionMove(mode);
  }
  void ClearSelectionLists() override {
    clearSelectionLists ? clearSelectionLists() : fallback_.ClearSelectionLists();
  }
  void DeleteSelection() override {
    deleteSelection ? deleteSelection() : fallback_.DeleteSelection();
  }
  void OpenSewingOrderDialog() override {
    openSewingOrderDialog ? openSewingOrderDialog() : fallback_.OpenSewingOrderDialog();
  }
  void RebuildSewingOrderList() override {
    rebuildSewingOrderList ? rebuildSewingOrderList() : fallback_.RebuildSewingOrderList();
  }
  void OpenNeedlePointTrace() override {
    openNeedlePointTrace ? openNeedlePointTrace() : fallback_.OpenNeedlePointTrace();
  }
  void ScaleCommand() override { scaleCommand ? scaleCommand() : fallback_.ScaleCommand(); }
  void RotateCommand() override { rotateCommand ? rotateCommand() : fallback_.RotateCommand(); }
  void MirrorCommand() override { mirrorCommand ? mirrorCommand() : fallback_.MirrorCommand(); }
  void TranslateCommand() override {
    translateCommand ? translateCommand() : fallback_.TranslateCommand();
  }

  void SetEditMenuState(int mode) override {
    setEditMenuState ? setEditMenuState(mode) : fallback_.SetEditMenuState(mode);
  }
  std::function<void(CSewing*, int, int)> setElementSpeed;
  std::function<void()> freePointSelection;
  std::function<void()> selectLastElement;
  std::function<void()> selectAfterDelete;
  std::function<void()> reverseSelectedElements;
  std::function<void(int)> beginAreaSelection;
  std::function<void(int)> pasteSelection;
  std::function<void(int)> commitSelectionMove;
  std::function<void()> clearSelectionLists;
  std::function<void()> deleteSelection;
  std::function<void()> openSewingOrderDialog;
  std::function<void()> rebuildSewingOrderList;
  std::function<void()> openNeedlePointTrace;
  std::function<void()> scaleCommand;
  std::function<void()> rotateCommand;
  std::function<void()> mirrorCommand;
  std::function<void()> translateCommand;
  std::function<void(int)> setEditMenuState;

 private:
  sq5::PlaceholderEditCommandProvider fallback_;
};

class ScriptedInfoWindow final : public sq5::InfoWindowProvider {
 public:
  ScriptedInfoWindow() = default;
  ~ScriptedInfoWindow() override { sq5::Editor().Uninstall(*this); }
  ScriptedInfoWindow(const ScriptedInfoWindow&) = delete;
  ScriptedInfoWindow& operator=(const ScriptedInfoWindow&) = delete;

  void RefreshElementInfo() override {
    refreshElementInfo ? refreshElementInfo() : fallback_.RefreshElementInfo();
  }
  void RefreshCommandInfo() override {
    refreshCommandInfo ? refreshCommandInfo() : fallback_.RefreshCommandInfo();
  }

  std::function<void()> refreshElementInfo;
  std::function<void()> refreshCommandInfo;

 private:
  sq5::PlaceholderInfoWindowProvider fallback_;
};

class ScriptedFrameBar final : public sq5::FrameBarProvider {
 public:
  ScriptedFrameBar() = default;
  ~ScriptedFrameBar() override { sq5::Editor().Uninstall(*this); }
  ScriptedFrameBar(const ScriptedFrameBar&) = delete;
  ScriptedFrameBar& operator=(const ScriptedFrameBar&) = delete;

  void HideDigitizerBar() override {
    hideDigitizerBar ? hideDigitizerBar() : fallback_.HideDigitizerBar();
  }

  std::function<void()> hideDigitizerBar;

 private:
  sq5::PlaceholderFrameBarProvider fallback_;
};

class ScriptedMenuState final : public sq5::MenuStateProvider {
 public:
  ScriptedMenuState() = default;
  ~ScriptedMenuState() override { sq5::Editor().Uninstall(*this); }
  ScriptedMenuState(const ScriptedMenuState&) = delete;
  ScriptedMenuState& operator=(const ScriptedMenuState&) = delete;

  void EnableDataMenus(int grey) override {
    enableDataMenus ? enableDataMenus(grey) : fallback_.EnableDataMenus(grey);
  }
  void EnableUndo(int enable) override {
    enableUndo ? enableUndo(enable) : fallback_.EnableUndo(enable);
  }
  void EnableRedo(int enable) override {
    enableRedo ? enableRedo(enable) : fallback_.EnableRedo(enable);
  }

  std::function<void(int)> enableDataMenus;
  std::function<void(int)> enableUndo;
  std::function<void(int)> enableRedo;

 private:
  sq5::PlaceholderMenuStateProvider fallback_;
};

// The scripted doubles, one per provider; each accessor installs its double.
class ScriptedProviders {
 public:
  ScriptedProviders() {
    // The context outlives the doubles, which leave it when destroyed.
    sq5::Editor();
    Renew();
  }
  ScriptedUndo& undo() { return Installed(*undo_); }
  ScriptedLayer& layers() { return Installed(*layers_); }
  ScriptedMachineDataInput& machineDataInput() { return Installed(*machineDataInput_); }
  ScriptedMachineDataOutput& machineDataOutput() { return Installed(*machineDataOutput_); }
  ScriptedSaveAs& saveAs() { return Installed(*saveAs_); }
  ScriptedInputAid& inputAids() { return Installed(*inputAids_); }
  ScriptedTemplate& templates() { return Installed(*templates_); }
  ScriptedEditCommand& editCommands() { return Installed(*editCommands_); }
  ScriptedInfoWindow& infoWindows() { return Installed(*infoWindows_); }
  ScriptedFrameBar& frameBars() { return Installed(*frameBars_); }
  ScriptedMenuState& menuState() { return Installed(*menuState_); }

  // Every provider back to its placeholder, every script forgotten.
  void Renew() {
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
    frameBars_ = std::make_unique<ScriptedFrameBar>();
    menuState_ = std::make_unique<ScriptedMenuState>();
  }

 private:
  template <class Double>
  static Double& Installed(Double& d) {
    sq5::Editor().Install(d);
    return d;
  }

  std::unique_ptr<ScriptedUndo> undo_;
  std::unique_ptr<ScriptedLayer> layers_;
  std::unique_ptr<ScriptedMachineDataInput> machineDataInput_;
  std::unique_ptr<ScriptedMachineDataOutput> machineDataOutput_;
  std::unique_ptr<ScriptedSaveAs> saveAs_;
  std::unique_ptr<ScriptedInputAid> inputAids_;
  std::unique_ptr<ScriptedTemplate> templates_;
  std::unique_ptr<ScriptedEditCommand> editCommands_;
  std::unique_ptr<ScriptedInfoWindow> infoWindows_;
  std::unique_ptr<ScriptedFrameBar> frameBars_;
  std::unique_ptr<ScriptedMenuState> menuState_;
};

inline ScriptedProviders& Scripted() {
  static ScriptedProviders providers;
  return providers;
}

// Every provider back to its placeholder (fixtures' set-up and tear-down).
inline void ResetProviders() { Scripted().Renew(); }

}  // namespace sq5_test
