// The pitch-limit dialog JYO_DLG (template 110, the largest sewing pitch
// of the pattern) and the clamp-reversal dialog KRP_DLG (114). Their rules
// are in dialogs/pitch_limits.h.
#pragma once

#include "dialogs/ui/dialog_form.h"

class QButtonGroup;

class JYO_DLG : public sq5::FormDialog {
  Q_OBJECT

 public:
  static constexpr int kTemplate = 110;
  explicit JYO_DLG(QWidget* parent = nullptr);
  void OnOK() override;
  void OnSpin410(int delta);
};

// On a model without clamp reversal only Cancel closes it.
class KRP_DLG : public sq5::FormDialog {
  Q_OBJECT

 public:
  static constexpr int kTemplate = 114;
  explicit KRP_DLG(QWidget* parent = nullptr);
  void OnOK() override;

 private:
  QButtonGroup* reverse_ = nullptr;
};
