// The keyboard add/move dialog (template 188): one X/Y position in mm for
// the tools that add or move a single point. It shows the position of the
// point concerned, absolute or relative, and hands a typed position to the
// view's click dispatcher as a keyboard click (source 2).
#pragma once

#include "dialogs/ui/dialog_form.h"

class QButtonGroup;

class CKBIN1_DLG : public sq5::FormDialog {
  Q_OBJECT

 public:
  static constexpr int kTemplate = 188;
  enum Controls { kAbsolute = 395, kRelative = 392, kX = 654, kY = 657 };
  explicit CKBIN1_DLG(QWidget* view);
  ~CKBIN1_DLG() override;

  // The point concerned in the two edits ("%.3f" mm).
  void ShowCursorOffset();
  // Both edits emptied; the next focus goes to X.
  void ClearOffsetFields();
  // 0 when the point was handed over and accepted, 1 otherwise.
  int SubmitPoint();

 public slots:
  void OnOK() override;
  void OnCancel() override;
  void OnConfirm();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void reject() override { OnCancel(); }

 private:
  bool Convert(int control, int* units);
  void FocusControl(int control);
  void OnModeClicked();
  bool MoveTool() const;

  QButtonGroup* modes_ = nullptr;
  int lastEdit_ = 0;  // 0 X, 1 Y: the edit that last lost the focus
  bool tracking_ = true;
};

// The open add/move dialog, null when none.
extern CKBIN1_DLG* g_KeyboardMoveDialog;
