/*
 * Builds the sewing-attribute dialogs on one shared base. Each concrete constructor calls the row,
 * group and combo helpers in the order the fields are to appear and ends with Finish. The helpers
 * fill the fields from form_, which the base constructor opens, and record groups and combos by
 * control number. On OK the base reads the widgets into a copy of the form, passes it to
 * CommitAttributeForm, and closes only when no field failed.
 */
#include "dialogs/ui/attribute_dlgs.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QVBoxLayout>

#include "app/editor_globals.h"
#include "app/message_ids.h"
#include "app/pattern_header.h"
#include "dialogs/field_checks.h"

namespace sq5 {

AttributeDlg::AttributeDlg(QWidget* parent, const char* className, int textBase, int helpTopic,
                           AttributeDialog kind)
    : FormDialog(parent, className, textBase, helpTopic), kind_(kind) {
  AttributeInputs inputs = g_DialogInputs;
  // An offset default of 0 counts as not set and is replaced by the pattern's offset distance, in
  // this local copy only; g_DialogInputs stays unchanged.
  if (inputs.offsetDefault == 0) inputs.offsetDefault = g_PatternSettings.offsetDistance;
  form_ = OpenAttributeForm(kind, inputs);
  body_ = new QVBoxLayout(this);
  grid_ = new QGridLayout;
  body_->addLayout(grid_);
}

QLineEdit* AttributeDlg::Row(int caption, int control, int maxLength) {
  if (grid_ == nullptr) {
    // Rows after a group go below it.
    grid_ = new QGridLayout;
    body_->addLayout(grid_);
  }
  const int row = grid_->rowCount();
  grid_->addWidget(NewLabel(caption), row, 0);
  QLineEdit* edit = NewEdit(control, maxLength);
  // The control number is also the key of the text in the form, and ReadForm goes by those same
  // keys.
  edit->setText(UiText(form_.text(control)));
  grid_->addWidget(edit, row, 1);
  return edit;
}

QButtonGroup* AttributeDlg::Radios(int title, std::initializer_list<std::pair<int, int>> radios) {
  auto* group = new QButtonGroup(this);
  QGroupBox* box = NewGroup(title);
  auto* row = new QHBoxLayout(box);
  int first = 0;
  for (const auto& [control, text] : radios) {
    // The first radio's number is the group's key in the form. With {{382, 4}, {383, 5}} the
    // choice is kept under 382, as 0 for radio 382 and 1 for 383, so the order of the list decides
    // what is stored.
    if (first == 0) first = control;
    row->addWidget(NewRadio(control, text, group));
  }
  row->addStretch();
  CheckIndex(group, form_.choice(first));
  groups_.insert(first, group);
  body_->addWidget(box);
  // Makes the next Row or Combo open a new grid below this box. Until then grid() returns null.
  grid_ = nullptr;
  return group;
}

QComboBox* AttributeDlg::Combo(int caption, int control, const QStringList& entries) {
  if (grid_ == nullptr) {
    grid_ = new QGridLayout;
    body_->addLayout(grid_);
  }
  const int row = grid_->rowCount();
  grid_->addWidget(NewLabel(caption), row, 0);
  QComboBox* combo = NewCombo(control);
  combo->addItems(entries);
  combo->setCurrentIndex(form_.choice(control));
  grid_->addWidget(combo, row, 1);
  combos_.insert(control, combo);
  return combo;
}

QComboBox* AttributeDlg::FeedCombo(int caption, int control) {
  QStringList entries;
  // Entry 0 shows the highest speed and the last entry 1, so the choice kept in the form is an
  // index and not the speed itself.
  for (int i = 0; i < kFeedSpeedEntries; ++i)
    entries << QStringLiteral("%1").arg(kFeedSpeedEntries - i, 8);
  return Combo(caption, control, entries);
}

// The button captions are three consecutive texts: Finish(10) uses 10, 11 and 12.
void AttributeDlg::Finish(int okText) { NewButtons(body_, okText, okText + 1, okText + 2); }

AttributeForm AttributeDlg::ReadForm() const {
  // Starts from form_ so that members without a widget, such as optionsEnabled, are carried over.
  AttributeForm form = form_;
  for (auto& [control, text] : form.texts) text = FieldText(control);
  for (auto it = groups_.begin(); it != groups_.end(); ++it)
    form.choices[it.key()] = CheckedIndex(it.value());
  for (auto it = combos_.begin(); it != combos_.end(); ++it)
    form.choices[it.key()] = it.value()->currentIndex();
  return form;
}

// Works on a copy, so form_ takes the new values only after the commit accepted them. The result 1
// tells the caller of DoModal that the settings were committed.
void AttributeDlg::OnOK() {
  AttributeForm form = ReadForm();
  const int failed = CommitAttributeForm(this, kind_, &form, g_DialogInputs);
  // A text the rules cut shows as it was taken.
  for (const auto& [control, text] : form.texts) SetFieldText(control, text);
  if (failed != 0) {
    FocusField(failed);
    return;
  }
  form_ = form;
  done(1);
}

}  // namespace sq5

using sq5::AttributeDialog;

SB_TUN_DLG::SB_TUN_DLG(QWidget* parent)
    : AttributeDlg(parent, "SB_TUN_DLG", 11600, 18002, AttributeDialog::Normal) {
  Row(1, 400, 8);
  Row(2, 408, 4);
  QButtonGroup* division = Radios(3, {{382, 4}, {383, 5}});
  QButtonGroup* points = Radios(6, {{384, 7}, {388, 8}});
  Row(9, 1322, 3);
  const bool enabled = form().optionsEnabled;
  for (QAbstractButton* b : division->buttons()) b->setEnabled(enabled);
  for (QAbstractButton* b : points->buttons()) b->setEnabled(enabled);
  QLineEdit* angle = Edit(1322);
  // The angle belongs to the second radio, 388, which is choice 1 of group 384. This line sets the
  // opening state, because clicked is emitted only when a button is activated, not when it is
  // checked by code.
  angle->setEnabled(enabled && form().choice(384) == 1);
  // The edit is the context object of both connections, so they end when it is destroyed.
  connect(Radio(384), &QRadioButton::clicked, angle, [angle] { angle->setEnabled(false); });
  connect(Radio(388), &QRadioButton::clicked, angle, [angle] { angle->setEnabled(true); });
  Finish(10);
}

SB_ZIG_DLG::SB_ZIG_DLG(QWidget* parent)
    : AttributeDlg(parent, "SB_ZIG_DLG", 11700, 18003, AttributeDialog::Zigzag) {
  Row(1, 400, 8);
  Row(2, 408, 8);
  Radios(3, {{382, 4}, {383, 5}});
  Radios(6, {{384, 7}, {388, 8}});
  Row(9, 420, 4);
  Finish(10);
}

SB_SAT_DLG::SB_SAT_DLG(QWidget* parent)
    : AttributeDlg(parent, "SB_SAT_DLG", 11800, 18004, AttributeDialog::Satin) {
  Row(1, 400, 8);
  Row(2, 420, 4);
  Finish(3);
}

SB_RTT_DLG::SB_RTT_DLG(QWidget* parent)
    : AttributeDlg(parent, "SB_RTT_DLG", 11900, 18005, AttributeDialog::Tatami) {
  Row(1, 400, 8);
  Row(2, 408, 8);
  Row(3, 420, 4);
  Finish(4);
}

SB_CHID_DLG::SB_CHID_DLG(QWidget* parent)
    : AttributeDlg(parent, "SB_CHID_DLG", 20600, 18010, AttributeDialog::Staggered) {
  Row(1, 400, 8);
  Row(2, 408, 8);
  Radios(3, {{382, 4}, {383, 5}});
  // Follows a group and precedes another, so this row gets a grid of its own between the two
  // boxes.
  Row(6, 420, 4);
  Radios(7, {{384, 8}, {388, 9}});
  Finish(10);
}

// Has its own control numbers, so its texts are keyed 1002 and 1005 and its choice 1007, where the
// related dialogs use 400, 420 and 382.
SB_SUIZIG_DLG::SB_SUIZIG_DLG(QWidget* parent)
    : AttributeDlg(parent, "SB_SUIZIG_DLG", 65220, 32003, AttributeDialog::HZigzag) {
  Row(1, 1002, 8);
  Row(2, 1005, 4);
  Radios(3, {{1007, 4}, {1009, 5}});
  Finish(6);
}

SB_GYA_DLG::SB_GYA_DLG(QWidget* parent)
    : AttributeDlg(parent, "SB_GYA_DLG", 12100, 18006, AttributeDialog::BackTack) {
  Row(1, 400, 4);
  Radios(2, {{382, 3}, {383, 4}, {384, 5}});
  // Radio 384 closes the group above and 388 opens this one, so the choices are keyed 382 and 388.
  // In the normal, zigzag and staggered dialogs 388 is the second radio of group 384.
  Radios(6, {{388, 7}, {390, 8}});
  Row(9, 408, 4);
  Finish(10);
}

namespace {

// The offset up-down beside edit 400, the row just added (a grid's first
// row is row 1: an empty grid reports one row).
void AddOffsetSpin(QGridLayout* grid, QWidget* spin) {
  grid->addWidget(spin, grid->rowCount() - 1, 2);
}

// The order fixes the index kept for combo 414: 0 is right, 1 is left.
QStringList DirectionEntries() {
  return {sq5::UiText(GetMessageText(sq5::kMsgRight)), sq5::UiText(GetMessageText(sq5::kMsgLeft))};
}

}  // namespace

SB_TAJYUNUI_DLG::SB_TAJYUNUI_DLG(QWidget* parent)
    : AttributeDlg(parent, "SB_TAJYUNUI_DLG", 18400, 18008, AttributeDialog::Multiple) {
  Row(1, 400, 8);
  // Has to come straight after the row of edit 400, since the spin goes into the grid's last row;
  // after the Combo call it would sit beside the direction.
  AddOffsetSpin(grid(), NewUpDown(404, [this](int delta) {
    std::string text = FieldText(400);
    if (sq5::StepOffsetText(this, &text, delta, sq5::CurrentModelResolution()))
      SetFieldText(400, text);
    FocusField(400);
  }));
  Combo(2, 414, DirectionEntries());
  Row(3, 408, 2);
  Radios(4, {{382, 5}, {383, 6}, {384, 7}});
  Finish(8);
}

SB_OFFSET_DLG::SB_OFFSET_DLG(QWidget* parent)
    : AttributeDlg(parent, "SB_OFFSET_DLG", 18300, 15006, AttributeDialog::Offset) {
  Row(1, 400, 8);
  // The field is rewritten only when the step was accepted, but the focus returns to it either
  // way.
  AddOffsetSpin(grid(), NewUpDown(404, [this](int delta) {
    std::string text = FieldText(400);
    if (sq5::StepOffsetText(this, &text, delta, sq5::CurrentModelResolution()))
      SetFieldText(400, text);
    FocusField(400);
  }));
  Combo(2, 414, DirectionEntries());
  Finish(3);
}

SB_KROKR_DLG::SB_KROKR_DLG(QWidget* parent)
    : AttributeDlg(parent, "SB_KROKR_DLG", 14100, 18007, AttributeDialog::Feed) {
  Row(1, 400, 8);
  // Combo 414 holds the feed speed here, not a direction as in the multiple and offset dialogs.
  FeedCombo(2, 414);
  Finish(3);
}

SB_REPEAT_DLG::SB_REPEAT_DLG(QWidget* parent)
    : AttributeDlg(parent, "SB_REPEAT_DLG", 21600, 18012, AttributeDialog::Repeat) {
  Row(1, 400, 3);
  Row(2, 408, 4);
  Finish(3);
}

SB_CORN_DLG::SB_CORN_DLG(QWidget* parent)
    : AttributeDlg(parent, "SB_CORN_DLG", 20700, 15009, AttributeDialog::Corner) {
  Row(1, 400, 8);
  Finish(2);
}
