/*
 * Builds and runs the common parts of the settings dialogs. The New... helpers create widgets with
 * texts counted from textBase_, and Name gives those with a control id an object name, by which
 * Control, Edit and Radio find them again later; no table of pointers is kept. Text crosses
 * between Qt and the bundle's code page in UiText and CodePageText, which the field getters and
 * setters use. DoModal starts the event loop, and OnOK, OnCancel or FinishOK end it with the
 * number that DoModal returns.
 */
#include "dialogs/ui/dialog_form.h"

#include <QBoxLayout>
#include <QButtonGroup>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>
#include <QVBoxLayout>

#include "app/startup.h"
#include "app/message_tables.h"
#include "platform/resource_bundle.h"
#include "platform/resource_text.h"
#include "platform/ui/screen_fit.h"

namespace sq5 {

QString DialogText(int id) {
  const std::string* text = ActiveLanguageLibrary().TextUtf8("dialogs", id);
  return text ? QString::fromStdString(*text) : QString();
}

QString UiText(const std::string& codePageText) {
  std::string utf8;
  UiCodePageToUtf8(CurrentUiCodePage(), codePageText, &utf8);
  return QString::fromStdString(utf8);
}

// A null pointer counts as empty text, since a std::string must not be built from null.
QString UiText(const char* codePageText) {
  return UiText(std::string(codePageText != nullptr ? codePageText : ""));
}

std::string CodePageText(const QString& text) {
  std::string out;
  // If the conversion fails, the UTF-8 bytes come back unchanged, so a caller can't rely on the
  // result being in the code page.
  if (!Utf8ToUiCodePage(CurrentUiCodePage(), text.toStdString(), &out)) return text.toStdString();
  return out;
}

FormDialog::FormDialog(QWidget* parent, const char* className, int textBase, int helpTopic)
    : QDialog(parent), textBase_(textBase), helpTopic_(helpTopic) {
  setObjectName(QString::fromLatin1(className));
  setWindowTitle(Text(0));
}

int FormDialog::DoModal() {
  // As large as it asks where its screen has room, else as large as the
  // room (its page areas scroll).
  if (!testAttribute(Qt::WA_Resized))
    resize(sizeHint().boundedTo(ScreenRoom(parentWidget()).size()).expandedTo(minimumSizeHint()));
  const int result = exec();
  // Escape and the window's close button end exec() with Rejected (0), which becomes 2 here. The 1
  // and 2 that OnOK and OnCancel pass to done() go through unchanged.
  return result == QDialog::Rejected ? 2 : result;
}

void FormDialog::OnOK() { done(1); }

void FormDialog::OnCancel() { done(2); }

QWidget* FormDialog::Control(int control) const {
  return findChild<QWidget*>(QStringLiteral("ctl%1").arg(control));
}

// The search is by type as well as name, so the id of a list or a radio button gives null here,
// while Control would find it.
QLineEdit* FormDialog::Edit(int control) const {
  return findChild<QLineEdit*>(QStringLiteral("ctl%1").arg(control));
}

QRadioButton* FormDialog::Radio(int control) const {
  return findChild<QRadioButton*>(QStringLiteral("ctl%1").arg(control));
}

// An id without an edit field reads as empty text, the same as a field left blank.
std::string FormDialog::FieldText(int control) const {
  const QLineEdit* edit = Edit(control);
  return edit != nullptr ? CodePageText(edit->text()) : std::string();
}

void FormDialog::SetFieldText(int control, const std::string& text) {
  if (QLineEdit* edit = Edit(control)) edit->setText(UiText(text));
}

void FormDialog::FocusField(int control) {
  QWidget* widget = Control(control);
  if (widget == nullptr) return;
  widget->setFocus(Qt::OtherFocusReason);
  if (auto* edit = qobject_cast<QLineEdit*>(widget)) edit->selectAll();
}

void FormDialog::FinishOK(int failedField) {
  if (failedField != 0)
    FocusField(failedField);
  else
    done(1);
}

void FormDialog::Name(QWidget* widget, int control) {
  widget->setObjectName(QStringLiteral("ctl%1").arg(control));
}

QLabel* FormDialog::NewLabel(int n) { return new QLabel(Text(n), this); }

QLineEdit* FormDialog::NewEdit(int control, int maxLength) {
  auto* edit = new QLineEdit(this);
  Name(edit, control);
  edit->setMaxLength(maxLength);
  // Wide enough for the longest text it takes.
  const int chars = maxLength < 6 ? 6 : maxLength;
  // Two digits of room are added: a limit of 3 is raised to 6 and gives 8 digit widths, a limit of
  // 240 gives 242. A caller that wants a long field narrower sets its own minimum width
  // afterwards.
  edit->setMinimumWidth(edit->fontMetrics().horizontalAdvance(QLatin1Char('0')) * (chars + 2));
  return edit;
}

QRadioButton* FormDialog::NewRadio(int control, int n, QButtonGroup* group) {
  auto* radio = new QRadioButton(Text(n), this);
  Name(radio, control);
  // The id is the number of buttons already in the group, so the first radio gets 0, the next 1.
  // CheckedIndex and CheckIndex rely on this numbering.
  if (group != nullptr) group->addButton(radio, group->buttons().size());
  return radio;
}

QComboBox* FormDialog::NewCombo(int control) {
  auto* combo = new QComboBox(this);
  Name(combo, control);
  return combo;
}

QGroupBox* FormDialog::NewGroup(int n) { return new QGroupBox(Text(n), this); }

QGroupBox* FormDialog::NewRadioColumn(int n, std::initializer_list<std::pair<int, int>> radios,
                                      QButtonGroup* group) {
  QGroupBox* box = NewGroup(n);
  auto* rows = new QVBoxLayout(box);
  for (const auto& [control, text] : radios) rows->addWidget(NewRadio(control, text, group));
  return box;
}

QWidget* FormDialog::NewUpDown(int control, std::function<void(int delta)> onDelta) {
  auto* box = new QWidget(this);
  Name(box, control);
  auto* column = new QVBoxLayout(box);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  // Only the surrounding box carries the control id. The callback and delta are captured by value
  // because they are used long after this function has returned. With auto-repeat a held arrow
  // keeps clicking, so onDelta runs many times for one long press.
  const auto arrow = [&](Qt::ArrowType type, int delta, const char* name) {
    auto* button = new QToolButton(box);
    button->setObjectName(QString::fromLatin1(name));
    button->setArrowType(type);
    button->setAutoRepeat(true);
    button->setFixedSize(16, 11);
    connect(button, &QToolButton::clicked, this, [onDelta, delta] { onDelta(delta); });
    column->addWidget(button);
  };
  arrow(Qt::UpArrow, -1, "up");
  arrow(Qt::DownArrow, 1, "down");
  return box;
}

QDialogButtonBox* FormDialog::NewButtons(QBoxLayout* layout, int okText, int cancelText,
                                         int helpText) {
  // A text number of 0 becomes an empty string, which makes the button row leave out that button.
  // OK has no such case.
  return NewButtonRow(layout, Text(okText), cancelText != 0 ? Text(cancelText) : QString(),
                      helpText != 0 ? Text(helpText) : QString());
}

QDialogButtonBox* FormDialog::NewButtonRow(QBoxLayout* layout, const QString& okText,
                                           const QString& cancelText, const QString& helpText) {
  auto* buttons = new QDialogButtonBox(this);
  QPushButton* ok = buttons->addButton(okText, QDialogButtonBox::AcceptRole);
  ok->setObjectName(QStringLiteral("ctl1"));
  ok->setDefault(true);
  // OnOK is virtual, so this connection reaches the override of the derived dialog.
  connect(ok, &QPushButton::clicked, this, &FormDialog::OnOK);
  if (!cancelText.isEmpty()) {
    QPushButton* cancel = buttons->addButton(cancelText, QDialogButtonBox::RejectRole);
    cancel->setObjectName(QStringLiteral("ctl2"));
    connect(cancel, &QPushButton::clicked, this, &FormDialog::OnCancel);
  }
  // Help needs both a text and a topic; with helpTopic_ 0 the button is left out even if a text is
  // given.
  if (!helpText.isEmpty() && helpTopic_ != 0) {
    QPushButton* help = buttons->addButton(helpText, QDialogButtonBox::HelpRole);
    help->setObjectName(QStringLiteral("help"));
    // Without this the help button would become the default while it has the focus, and Enter
    // would open help instead of pressing OK.
    help->setAutoDefault(false);
    connect(help, &QPushButton::clicked, this, [this] { ::ShowHelpTopic(helpTopic_); });
  }
  layout->addWidget(buttons);
  return buttons;
}

int FormDialog::CheckedIndex(const QButtonGroup* group) {
  const QAbstractButton* checked = group->checkedButton();
  return checked != nullptr ? group->id(const_cast<QAbstractButton*>(checked)) : -1;
}

// An index that no button has, such as -1, clears the whole group.
void FormDialog::CheckIndex(QButtonGroup* group, int index) {
  if (QAbstractButton* button = group->button(index)) {
    button->setChecked(true);
    return;
  }
  // An exclusive group does not let its checked button be unchecked, so the rule is lifted for the
  // loop and then put back as it was.
  const bool exclusive = group->exclusive();
  group->setExclusive(false);
  for (QAbstractButton* button : group->buttons()) button->setChecked(false);
  group->setExclusive(exclusive);
}

}  // namespace sq5
