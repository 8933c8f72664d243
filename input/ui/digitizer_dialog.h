// The drawing-magnification dialog of the digitizer input (template 186).
#pragma once

#include "dialogs/ui/dialog_form.h"

class DEJI_MAG_DLG : public sq5::FormDialog {
  Q_OBJECT

 public:
  static constexpr int kTemplate = 186;
  static constexpr int kField = 400;
  explicit DEJI_MAG_DLG(QWidget* parent);
  // The magnification of the last OK (percent, never 0).
  int magnification() const { return magnification_; }

 public slots:
  void OnOK() override;

 private:
  int magnification_ = 100;
};

namespace sq5 {
// Registers the dialog under its template id; OK stores the magnification
// in the digitizer mode's state.
void RegisterDigitizerDialog();
}  // namespace sq5
