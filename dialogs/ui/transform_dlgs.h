// The transform dialogs: MIL_DLG (template 104, mirroring), IDO_DLG (103,
// parallel move), ZOM_DLG (105, scaling), all modal, and the modeless
// rotation dialog SPN_DLG (102) with its preview. Their rules are in
// dialogs/transforms.h; they write the transform settings that the
// transform commands apply.
#pragma once

#include "dialogs/ui/dialog_form.h"
#include "view/view_globals.h"

class QButtonGroup;
class QCheckBox;

class MIL_DLG : public sq5::FormDialog {
  Q_OBJECT

 public:
  static constexpr int kTemplate = 104;
  explicit MIL_DLG(QWidget* parent = nullptr);
  void OnOK() override;

 private:
  QButtonGroup* axis_ = nullptr;
  QButtonGroup* order_ = nullptr;
};

class IDO_DLG : public sq5::FormDialog {
  Q_OBJECT

 public:
  static constexpr int kTemplate = 103;
  explicit IDO_DLG(QWidget* parent = nullptr);
  void OnOK() override;
  void OnSpinX(int delta);
  void OnSpinY(int delta);

 private:
  void Step(int control, int delta);
  QButtonGroup* range_ = nullptr;
};

class ZOM_DLG : public sq5::FormDialog {
  Q_OBJECT

 public:
  static constexpr int kTemplate = 105;
  explicit ZOM_DLG(QWidget* parent = nullptr);
  void OnOK() override;
  void OnSpinX(int delta);
  void OnSpinY(int delta);

 private:
  void Step(int control, int delta);
  QButtonGroup* mode_ = nullptr;
  QButtonGroup* reference_ = nullptr;
  QButtonGroup* range_ = nullptr;
};

// Modeless; at most one at a time (g_RotateTentative). While it is open the
// view is in tool state 11 with menus and toolbars locked, and the spare
// undo snapshot holds the pattern as it was at opening: every preview and
// the final rotation start from it, and Cancel puts it back.
class SPN_DLG : public sq5::FormDialog {
  Q_OBJECT

 public:
  static constexpr int kTemplate = 102;
  explicit SPN_DLG(QWidget* view);
  ~SPN_DLG() override;

  // Opens the window over the view (nothing but a repaint when one is
  // open); 1 when a dialog is open afterwards.
  static int Open(QWidget* view);
  void OnSpin404(int delta);
  void OnPreviewBox(bool checked);
  void OnOK() override;
  void OnCancel() override;
  // Reads, checks and, when previewing or from OK, commits the angle; the
  // preview box or the spin then rotate tentatively. False when the angle
  // was refused.
  bool ApplyAngle(int step, bool fromOk);
  bool previewed() const { return previewed_; }
  void reject() override;

 private:
  void Close();
  QWidget* view_;
  QButtonGroup* reference_ = nullptr;
  QButtonGroup* range_ = nullptr;
  QCheckBox* preview_ = nullptr;
  bool previewed_ = false;
  bool closing_ = false;
  int openRange_ = 0;
  double openAngle_ = 0.0;
};

// The open rotation dialog, null when none (kept in the view's
// g_RotateTentative).
inline SPN_DLG* OpenRotationDialog() { return static_cast<SPN_DLG*>(g_RotateTentative); }
