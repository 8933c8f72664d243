// The layer-alignment dialog LAYER_AWASE_DLG (template 1123), opened from
// the layer window: the requested move of the second layer in mm, rounded
// to the model's resolution. Its rules are in dialogs/operation_fields.h.
#pragma once

#include "dialogs/ui/dialog_form.h"

class LAYER_AWASE_DLG : public sq5::FormDialog {
  Q_OBJECT

 public:
  static constexpr int kTemplate = 1123;
  explicit LAYER_AWASE_DLG(QWidget* parent = nullptr);
  void OnOK() override;
  void OnSpin(int control, int delta);
};
