// The new-pattern dialog SINKI_DLG (template 165): the machine kind and
// model of the new pattern, its edit size and the clamp auto-reverse
// choice. OK checks the edit size, resets the editor and applies the model
// with the edit area; Cancel (button 394) ends it with 394 and changes
// nothing (the launcher stays).
#pragma once

#include "dialogs/ui/model_choice_dialog.h"

class QButtonGroup;
class QGroupBox;

class SINKI_DLG : public sq5::ModelChoiceDialog {
  Q_OBJECT

 public:
  static constexpr int kCancelled = 394;
  // Edit-size fields: upper-left X, upper-left Y, lower-right X, lower-right Y.
  static constexpr int kEditFields[4] = {408, 420, 411, 413};
  explicit SINKI_DLG(QWidget* parent = nullptr);

  // Runs the dialog: 1 OK, 394 Cancel.
  int DoModal();
  void OnOK() override;
  void OnCancel() override;

 protected:
  void ModelChosen(int modelIndex) override;

 private:
  void ShowCorners(const int32_t (&corners)[4]);
  QButtonGroup* clampReverse_ = nullptr;
  QGroupBox* clampGroup_ = nullptr;
};

namespace sq5 {
// Registers the dialogs of this module with the view's dialog registry.
void RegisterStartDialogs();
}  // namespace sq5
