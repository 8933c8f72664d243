// The sewing-change and option dialogs: SB_PIT_DLG (126, pitch change),
// SB_SOK_DLG (127, speed change), SB_KARA_DLG (129, feed-speed change),
// SB_HOTI_DLG (132, needle-point speed), SB_TYPE1_DLG (124, change of the
// sewing kind, which runs the attribute dialog of the new kind),
// SB_KEI_DLG (115, shape-kind change) and SB_PFAT_DLG (30726, automatic
// perforation pattern). They start from the element being changed
// (g_DialogInputs) and the block; their rules are in
// dialogs/sewing_changes.h.
#pragma once

#include "dialogs/ui/dialog_form.h"

class QButtonGroup;
class QComboBox;
class QGroupBox;

class SB_PIT_DLG : public sq5::FormDialog {
  Q_OBJECT

 public:
  static constexpr int kTemplate = 126;
  explicit SB_PIT_DLG(QWidget* parent = nullptr);
  void OnOK() override;
};

class SB_SOK_DLG : public sq5::FormDialog {
  Q_OBJECT

 public:
  static constexpr int kTemplate = 127;
  explicit SB_SOK_DLG(QWidget* parent = nullptr);
  void OnOK() override;
};

class SB_KARA_DLG : public sq5::FormDialog {
  Q_OBJECT

 public:
  static constexpr int kTemplate = 129;
  explicit SB_KARA_DLG(QWidget* parent = nullptr);
  void OnOK() override;

 private:
  QComboBox* speed_ = nullptr;
};

class SB_HOTI_DLG : public sq5::FormDialog {
  Q_OBJECT

 public:
  static constexpr int kTemplate = 132;
  explicit SB_HOTI_DLG(QWidget* parent = nullptr);
  void OnOK() override;
};

class SB_TYPE1_DLG : public sq5::FormDialog {
  Q_OBJECT

 public:
  static constexpr int kTemplate = 124;
  explicit SB_TYPE1_DLG(QWidget* parent = nullptr);
  void OnOK() override;
  QGroupBox* kindGroup() const { return kindBox_; }

 private:
  QButtonGroup* kind_ = nullptr;
  QButtonGroup* keep_ = nullptr;
  QGroupBox* kindBox_ = nullptr;
};

class SB_KEI_DLG : public sq5::FormDialog {
  Q_OBJECT

 public:
  static constexpr int kTemplate = 115;
  explicit SB_KEI_DLG(QWidget* parent = nullptr);
  void OnOK() override;

 private:
  QButtonGroup* kind_ = nullptr;
};

// Always ends with Cancel (2): the opener releases the tool button.
class SB_PFAT_DLG : public sq5::FormDialog {
  Q_OBJECT

 public:
  static constexpr int kTemplate = 30726;
  explicit SB_PFAT_DLG(QWidget* parent = nullptr);
  void OnOK() override;
};
