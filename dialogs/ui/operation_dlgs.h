// The small modal dialogs of the editing commands: DEL_DLG (template 101,
// what the delete command removes), EDI_DLG (113, the edit size),
// HRI_DLG (106) and YSO_DLG (107, needle-point and element order display)
// and PAT_DLG (204, the pattern's management information). Their field
// rules are in dialogs/operation_fields.h.
#pragma once

#include "dialogs/ui/dialog_form.h"

class QButtonGroup;

class DEL_DLG : public sq5::FormDialog {
  Q_OBJECT

 public:
  static constexpr int kTemplate = 101;
  explicit DEL_DLG(QWidget* parent = nullptr);
  void OnOK() override;

 private:
  QButtonGroup* target_ = nullptr;
  QButtonGroup* position_ = nullptr;
};

class EDI_DLG : public sq5::FormDialog {
  Q_OBJECT

 public:
  static constexpr int kTemplate = 113;
  explicit EDI_DLG(QWidget* parent = nullptr);
  void OnOK() override;
};

// The two order-display dialogs: their radios are read by nobody, Cancel
// and Help do nothing; OK and Esc close them.
class HRI_DLG : public sq5::FormDialog {
  Q_OBJECT

 public:
  static constexpr int kTemplate = 106;
  explicit HRI_DLG(QWidget* parent = nullptr);
};

class YSO_DLG : public sq5::FormDialog {
  Q_OBJECT

 public:
  static constexpr int kTemplate = 107;
  explicit YSO_DLG(QWidget* parent = nullptr);
};

class PAT_DLG : public sq5::FormDialog {
  Q_OBJECT

 public:
  static constexpr int kTemplate = 204;
  explicit PAT_DLG(QWidget* parent = nullptr);
  void OnOK() override;
  // The multi-line comment's text (tests).
  QString Comment() const;
  void SetComment(const QString& text);

 private:
  class QPlainTextEdit* comment_ = nullptr;
};
