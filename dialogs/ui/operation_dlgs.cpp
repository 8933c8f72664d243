/*
 * Fills the delete, edit-size and management-information dialogs from program globals when they
 * are built, and writes the entries back on OK. Radio choices are stored directly. Typed fields go
 * as text to a sq5 commit function, whose result is 0 or the number of the control to focus, and
 * the dialog reaches done(1) only on 0. The two order-display dialogs share one button helper and
 * store nothing.
 */
#include "dialogs/ui/operation_dlgs.h"

#include <QButtonGroup>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "app/current_setting_block.h"
#include "app/pattern_header.h"
#include "dialogs/field_checks.h"
#include "dialogs/operation_fields.h"

// DEL_DLG ------------------------------------------------------------------

DEL_DLG::DEL_DLG(QWidget* parent) : FormDialog(parent, "DEL_DLG", 10100, 6005) {
  auto* layout = new QVBoxLayout(this);
  target_ = new QButtonGroup(this);
  position_ = new QButtonGroup(this);
  layout->addWidget(NewRadioColumn(1, {{439, 2}, {442, 3}, {445, 4}}, target_));
  layout->addWidget(NewRadioColumn(5, {{447, 6}, {450, 7}}, position_));
  NewButtons(layout, 8, 9, 10);
  // A stored range outside 0 to 2 falls back to index 0, so a value of 3 opens the dialog like a
  // value of 0.
  CheckIndex(target_, g_DeleteRange >= 0 && g_DeleteRange <= 2 ? g_DeleteRange : 0);
  // The index runs opposite to the flag: flag 1 checks index 0, and every other value checks index
  // 1. OnOK has to apply the same reversal.
  CheckIndex(position_, g_DeleteKeepAbsolute == 1 ? 0 : 1);
}

void DEL_DLG::OnOK() {
  const int target = CheckedIndex(target_);
  // A negative index is not stored, so g_DeleteRange then keeps its earlier value.
  if (target >= 0) g_DeleteRange = target;
  g_DeleteKeepAbsolute = CheckedIndex(position_) == 0 ? 1 : 0;
  done(1);
}

// EDI_DLG ------------------------------------------------------------------

EDI_DLG::EDI_DLG(QWidget* parent) : FormDialog(parent, "EDI_DLG", 11300, 10003) {
  auto* layout = new QVBoxLayout(this);
  QGroupBox* box = NewGroup(1);
  auto* grid = new QGridLayout(box);
  grid->addWidget(NewLabel(4), 0, 1);
  grid->addWidget(NewLabel(5), 0, 2);
  grid->addWidget(NewLabel(2), 1, 0);
  grid->addWidget(NewLabel(3), 2, 0);
  // Two edits go in each row, below and right of the headings: i = 1 lands in row 1, column 2, and
  // i = 2 in row 2, column 1. The order of kEditAreaControls must match that of g_EditArea, since
  // one index serves both.
  for (size_t i = 0; i < sq5::kEditAreaControls.size(); ++i) {
    QLineEdit* edit = NewEdit(sq5::kEditAreaControls[i], 11);
    edit->setText(QString::fromStdString(sq5::FormatMillimetres(g_EditArea[i])));
    grid->addWidget(edit, 1 + static_cast<int>(i) / 2, 1 + static_cast<int>(i) % 2);
  }
  grid->addWidget(NewLabel(6), 1, 3);
  grid->addWidget(NewLabel(6), 2, 3);
  layout->addWidget(box);
  NewButtons(layout, 7, 8, 9);
}

void EDI_DLG::OnOK() {
  std::array<std::string, 4> texts;
  for (size_t i = 0; i < texts.size(); ++i) texts[i] = FieldText(sq5::kEditAreaControls[i]);
  // The texts are passed in the order of kEditAreaControls. A nonzero result leaves the dialog
  // open, so the user can correct the field that gets the focus.
  const int failing = sq5::CommitEditArea(this, texts);
  if (failing != 0) {
    FocusField(failing);
    return;
  }
  done(1);
}

// HRI_DLG and YSO_DLG ----------------------------------------------------------

namespace {

// OK closes; Cancel (394) and Help (397) are there and do nothing.
void AddInertButtons(sq5::FormDialog* dialog, QBoxLayout* layout, const QString& ok,
                     const QString& cancel, const QString& help) {
  // The box's accepted and rejected signals are left unconnected; OK is wired through its own
  // clicked signal, which reaches OnOK as a virtual call.
  auto* buttons = new QDialogButtonBox(dialog);
  QPushButton* okButton = buttons->addButton(ok, QDialogButtonBox::AcceptRole);
  okButton->setObjectName(QStringLiteral("ctl1"));
  okButton->setDefault(true);
  QObject::connect(okButton, &QPushButton::clicked, dialog, &sq5::FormDialog::OnOK);
  // ActionRole keeps a click on this button from making the box emit rejected(), which RejectRole
  // would do.
  QPushButton* cancelButton = buttons->addButton(cancel, QDialogButtonBox::ActionRole);
  cancelButton->setObjectName(QStringLiteral("ctl394"));
  // Without this, the button would become the default when focused, and Enter would press it
  // instead of OK.
  cancelButton->setAutoDefault(false);
  QPushButton* helpButton = buttons->addButton(help, QDialogButtonBox::ActionRole);
  helpButton->setObjectName(QStringLiteral("ctl397"));
  helpButton->setAutoDefault(false);
  layout->addWidget(buttons);
}

}  // namespace

HRI_DLG::HRI_DLG(QWidget* parent) : FormDialog(parent, "HRI_DLG", 10600, 0) {
  auto* layout = new QVBoxLayout(this);
  // The groups are locals because nothing reads them later; the dialog is their parent and deletes
  // them. Each new dialog therefore starts on the first radios again.
  auto* display = new QButtonGroup(this);
  auto* start = new QButtonGroup(this);
  layout->addWidget(NewRadioColumn(1, {{382, 2}, {383, 3}}, display));
  layout->addWidget(NewRadioColumn(4, {{384, 5}, {388, 6}}, start));
  CheckIndex(display, 0);
  CheckIndex(start, 0);
  AddInertButtons(this, layout, Text(7), Text(8), Text(9));
}

YSO_DLG::YSO_DLG(QWidget* parent) : FormDialog(parent, "YSO_DLG", 10700, 0) {
  auto* layout = new QVBoxLayout(this);
  auto* display = new QButtonGroup(this);
  layout->addWidget(NewRadioColumn(1, {{382, 2}, {383, 3}}, display));
  CheckIndex(display, 0);
  AddInertButtons(this, layout, Text(4), Text(5), Text(6));
}

// PAT_DLG ------------------------------------------------------------------

PAT_DLG::PAT_DLG(QWidget* parent) : FormDialog(parent, "PAT_DLG", 20400, 4010) {
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(NewLabel(1));
  comment_ = new QPlainTextEdit(this);
  Name(comment_, 400);
  comment_->setPlainText(sq5::UiText(g_PatternComment));
  // Room for about four lines of text at the current font.
  comment_->setMinimumHeight(comment_->fontMetrics().height() * 4);
  layout->addWidget(comment_);
  // The lambda captures by reference, which is fine only because it is called before the
  // constructor returns.
  const auto addGroup = [&](int title, int nameLabel, int dateLabel, int edit, int dateControl,
                            const char* name, const char* date) {
    QGroupBox* box = NewGroup(title);
    auto* grid = new QGridLayout(box);
    grid->addWidget(NewLabel(nameLabel), 0, 0);
    QLineEdit* line = NewEdit(edit, 256);
    line->setText(sq5::UiText(name));
    line->setMinimumWidth(line->fontMetrics().horizontalAdvance(QLatin1Char('0')) * 30);
    grid->addWidget(line, 0, 1);
    grid->addWidget(NewLabel(dateLabel), 1, 0);
    // The date is a label, not an edit, so the user cannot change it and OnOK does not pass it on.
    auto* shown = new QLabel(sq5::UiText(date), this);
    Name(shown, dateControl);
    grid->addWidget(shown, 1, 1);
    layout->addWidget(box);
  };
  addGroup(2, 3, 4, 408, 579, g_CreatedBy, g_CreatedDate);
  addGroup(5, 6, 7, 420, 581, g_UpdatedBy, g_UpdatedDate);
  NewButtons(layout, 8, 9, 10);
}

QString PAT_DLG::Comment() const { return comment_->toPlainText(); }

void PAT_DLG::SetComment(const QString& text) { comment_->setPlainText(text); }

void PAT_DLG::OnOK() {
  // At most 256 characters, as the fields take them.
  const std::string comment = sq5::CodePageText(Comment().left(256));
  // The comment is cut beforehand because a QPlainTextEdit has no length limit of its own: of 300
  // characters the first 256 are passed. The two name edits already stop at 256.
  const int failing =
      sq5::CommitManagementInfo(this, comment, FieldText(408), FieldText(420));
  if (failing != 0) {
    FocusField(failing);
    return;
  }
  done(1);
}
