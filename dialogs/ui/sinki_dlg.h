// The new-pattern dialog SINKI_DLG (template 165): the user picks the
// machine model of the new pattern. OK makes the model current and resets
// the editor; Cancel ends it with 394 (the launcher stays).
#pragma once

#include <QDialog>

class QComboBox;

class SINKI_DLG : public QDialog {
  Q_OBJECT

 public:
  static constexpr int kCancelled = 394;
  explicit SINKI_DLG(QWidget* parent = nullptr);

  // Runs the dialog: 1 OK, 394 Cancel.
  int DoModal();
  void OnOK();

 private:
  QComboBox* models_ = nullptr;
};

namespace sq5 {
// Registers the dialogs of this module with the view's dialog registry.
void RegisterStartDialogs();
}  // namespace sq5
