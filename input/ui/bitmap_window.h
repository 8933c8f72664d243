// The bitmap window BITMAP_DLG (template 362): a modeless tool window
// beside the editing view, at most one, opened by command 1293. Its
// buttons read, zoom, move, rotate, undo, show, save and close the
// background bitmap through the dialogs of bitmap_dialogs.h.
#pragma once

#include "dialogs/ui/dialog_form.h"

class QPushButton;

namespace sq5 {

class BITMAP_DLG : public FormDialog {
  Q_OBJECT

 public:
  static constexpr int kTemplate = 362;
  explicit BITMAP_DLG(QWidget* view);
  ~BITMAP_DLG() override;

  // 0 disables, 1 and 2 enable the bitmap buttons (help and close stay).
  void EnableBitmapButtons(int state);
  void SetShowCheck(int value);
  int showCheck() const { return showCheck_; }

  void OnRead();
  void OnZoom();
  void OnMove();
  void OnRotate();
  void OnUndo();
  void OnShow();
  void OnSave();
  void OnCloseBitmap();
  void OnOK() override {}
  void OnCancel() override;
  void reject() override { OnCancel(); }

 protected:
  void keyPressEvent(QKeyEvent* event) override;

 private:
  // The checks before a button; false (message shown) stops it.
  bool Checks(int operation);
  // Save dialog and save; false when cancelled or failed.
  bool SaveThroughDialog();
  void EnterRegistration(int kind);

  QWidget* view_;
  QPushButton* show_ = nullptr;
  int showCheck_ = 0;
};

// The window of command 1293, opened beside `parent` unless one is open.
void OpenBitmapWindow(QWidget* parent);
// The open window, or null.
BITMAP_DLG* BitmapWindow();
// Registration tool, companion hooks, painters, the size dialog and the
// window hooks: once, when the main frame is built.
void InstallBitmapUnderlay();

}  // namespace sq5
