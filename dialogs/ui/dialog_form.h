// What the parameter dialogs share: texts from the language bundle by id,
// controls found by their control id (object name "ctl<id>"), the focus on
// a failing field with its text selected, the OK / Cancel / Help buttons
// and the modal run that answers 1 (OK) or 2 (Cancel).
#pragma once

#include <initializer_list>
#include <utility>

#include <QDialog>
#include <QString>
#include <functional>
#include <string>

class QBoxLayout;
class QButtonGroup;
class QComboBox;
class QDialogButtonBox;
class QGridLayout;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;

namespace sq5 {

// A dialog text of the active bundle (UTF-8); empty when the id is missing.
QString DialogText(int id);
// A text of the message tables (in the bundle's code page) for a widget.
QString UiText(const std::string& codePageText);
QString UiText(const char* codePageText);
// A widget's text back in the bundle's code page (what the checks read).
std::string CodePageText(const QString& text);

class FormDialog : public QDialog {
  Q_OBJECT

 public:
  // `textBase` is the first id of the dialog's texts (its caption);
  // `helpTopic` 0 means no help button.
  FormDialog(QWidget* parent, const char* className, int textBase, int helpTopic);

  // Runs the dialog: 1 OK, 2 Cancel (or what the dialog ends with).
  int DoModal();
  // The control of an id, or null.
  QWidget* Control(int control) const;
  QLineEdit* Edit(int control) const;
  QRadioButton* Radio(int control) const;
  // The text of an edit in the bundle's code page.
  std::string FieldText(int control) const;
  void SetFieldText(int control, const std::string& text);
  // Gives a field the focus with its whole text selected.
  void FocusField(int control);
  // The end of an OK press: a failed field (non-zero) gets the focus and
  // the dialog stays; 0 closes it with OK.
  void FinishOK(int failedField);
  int helpTopic() const { return helpTopic_; }

 public slots:
  virtual void OnOK();
  virtual void OnCancel();

 protected:
  // Text n of the dialog's block.
  QString Text(int n) const { return DialogText(textBase_ + n); }
  QLabel* NewLabel(int n);
  QLineEdit* NewEdit(int control, int maxLength);
  QRadioButton* NewRadio(int control, int n, QButtonGroup* group);
  QComboBox* NewCombo(int control);
  QGroupBox* NewGroup(int n);
  // A group box with text n holding the radios (control, text) one under
  // the other, joined in `group`.
  QGroupBox* NewRadioColumn(int n, std::initializer_list<std::pair<int, int>> radios,
                            QButtonGroup* group);
  // An up-down control: its upper arrow reports delta -1 (raise), the
  // lower one +1 (lower), as the up-down controls of the templates do.
  QWidget* NewUpDown(int control, std::function<void(int delta)> onDelta);
  // Adds the OK, Cancel (unless 0) and Help texts n..n+2 as a button row.
  QDialogButtonBox* NewButtons(QBoxLayout* layout, int okText, int cancelText, int helpText);
  // The same with the texts given (an empty cancel text: no Cancel).
  QDialogButtonBox* NewButtonRow(QBoxLayout* layout, const QString& ok, const QString& cancel,
                                 const QString& help);
  // Names a widget by its control id.
  static void Name(QWidget* widget, int control);
  // The index of the checked button of a group in insertion order, -1
  // when none is checked.
  static int CheckedIndex(const QButtonGroup* group);
  static void CheckIndex(QButtonGroup* group, int index);

 private:
  int textBase_;
  int helpTopic_;
};

}  // namespace sq5
