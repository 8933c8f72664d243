// The identical-point options dialog SB_DOUITUDEL_DLG (template 1121) of
// command 1310: it tells how many places hold identical needle points and
// asks whether all of them are to be deleted ("全削除", mode 0) or each one
// asked for ("個別削除", mode 1). OK writes the mode into
// g_IdenticalPointMode.
#pragma once

#include <QDialog>
#include <string>

class QLabel;
class QRadioButton;

class SB_DOUITUDEL_DLG : public QDialog {
  Q_OBJECT

 public:
  static constexpr int kTemplate = 1121;
  // Control ids of the template.
  static constexpr int kCountText = 999;
  static constexpr int kRadioDeleteAll = 1011;
  static constexpr int kRadioOneByOne = 1013;
  static constexpr int kButtonHelp = 1027;
  static constexpr int kHelpTopic = 32004;
  // Ids of the dialog's texts in the bundles.
  static constexpr int kTextCaption = 65210;
  static constexpr int kTextDeleteAll = 65211;
  static constexpr int kTextOneByOne = 65212;
  static constexpr int kTextOk = 65213;
  static constexpr int kTextCancel = 65214;
  static constexpr int kTextHelp = 65215;

  explicit SB_DOUITUDEL_DLG(QWidget* parent = nullptr);

  // Runs the dialog: 1 OK, 2 Cancel.
  int DoModal();
  void OnOK();
  // The text of control 999 (tests).
  QString CountText() const;

 private:
  QLabel* count_ = nullptr;
  QRadioButton* all_ = nullptr;
  QRadioButton* each_ = nullptr;
};

namespace sq5 {
// The count line: message 493 with its "%d" replaced by the number of places
// (the text of the bundle in use, its code page).
std::string IdenticalPointCountText(const char* message, int count);
// Registers the dialog with the view's dialog registry.
void RegisterIdenticalPointDialog();
}  // namespace sq5
