// The input aids of the editor as its InputAidProvider: the keyboard
// coordinate window, the keyboard add/move dialog and the digitizer input
// mode (its link, the magnification dialog and the timer that takes the
// digitizer's samples). The background bitmap's two entries call the
// functions the bitmap module installs in `discardBackgroundBitmap` and
// `openBitmapWindow` (empty: nothing happens).
#pragma once

#include <functional>

#include <QObject>
#include <QPointer>
#include <QTimer>

#include "app/notifications.h"
#include "input/digitizer_link.h"
#include "view/editor_context.h"

class QMainWindow;
class QToolBar;
class QWidget;

namespace sq5 {

class InputAids final : public QObject, public InputAidProvider {
  Q_OBJECT

 public:
  InputAids() = default;
  ~InputAids() override;

  // The frame, the editing view and the digitizer dialog bar the aids
  // work with.
  void Attach(QMainWindow* frame, QWidget* view, QToolBar* digitizerBar);

  void CloseDigitizerPort() override;
  void DiscardBackgroundBitmap() override;
  void PickTwoPoints(int x, int y) override;
  int KeyboardInputAccepted(int kind) override;
  void FillKeyboardRowsFromSelection(int row) override;
  void ShowCursorOffset() override;
  void StartDigitizerInput() override;
  void OpenKeyboardWindow() override;
  void ToggleKeyboardDialog() override;
  void OpenBitmapWindow() override;
  // A tool was selected or released (ToolChanged): the keyboard windows
  // follow it.
  void ToolSelectionChanged();
  void ResetKeyboardRows(int keepFocus) override;
  int KeyboardWindowOpen() override;
  int KeyboardRowEdited() override;
  void CancelCommandDone() override;
  bool DigitizerPortOpen() override { return link_.IsOpen(); }

  // The add/move dialog for the tools that add or move one point, when its
  // switch is on and the coordinate window is closed. 1 opened.
  int OpenKeyboardMoveDialog();
  void CloseKeyboardMoveDialog() override;
  void ClearKeyboardMoveOffsets() override;

  // One tick of the digitizer timer: the samples that came since the last
  // tick move the pointer and act as clicks.
  void DigitizerTick();
  DigitizerLink& digitizerLink() { return link_; }

  std::function<void()> discardBackgroundBitmap;
  std::function<void()> openBitmapWindow;

 private:
  bool DigitizerWindowActive() const;
  void MovePointerTo(int x, int y);

  QPointer<QMainWindow> frame_;
  QPointer<QWidget> view_;
  QPointer<QToolBar> digitizerBar_;
  DigitizerLink link_;
  QTimer timer_;
  Subscription toolChanges_ = Subscribe(Notice::ToolChanged, [this](const Notification& n) {
    if (n.part == kToolSelection) ToolSelectionChanged();
  });
};

// Installs the aids in the editor context (once; again after a new frame)
// and registers the magnification dialog. The aids live until the program
// ends (or UninstallInputAids).
InputAids& InstallInputAids(QMainWindow* frame, QWidget* view, QToolBar* digitizerBar);
void UninstallInputAids();

}  // namespace sq5
