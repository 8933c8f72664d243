/*
 * Builds the parameter dialogs of the machine-control commands on top of the load, start-value and
 * commit functions of sq5. Each constructor creates its controls and then sets them from the
 * stored values. On OK, dialogs of combos and radios commit indexes and close with done(1), while
 * those with a typed value commit its text and hand the result to FinishOK. Indexes, not captions,
 * carry the choices, so the order in which radios and entries are added is part of the contract
 * with the commit functions.
 */
#include "dialogs/ui/parameter_dlgs.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QVBoxLayout>

#include "app/current_setting_block.h"
#include "dialogs/field_checks.h"

namespace sq5 {
namespace {

QRadioButton* SharedRadio(QWidget* parent, int control, int text, QButtonGroup* group) {
  auto* radio = new QRadioButton(ParameterText(text), parent);
  radio->setObjectName(QStringLiteral("ctl%1").arg(control));
  // The id is the group's size before the radio is added, so the first gets 0, the second 1.
  // Callers must add radios in the order of the stored index.
  group->addButton(radio, group->buttons().size());
  return radio;
}

// Returns the label so that it can be created, named and assigned in one expression.
QLabel* Named(QLabel* label, int control) {
  label->setObjectName(QStringLiteral("ctl%1").arg(control));
  return label;
}

}  // namespace

// The number is an offset into the shared block: kTextMode is 3 and gives text 65283. The enum
// order must therefore follow the order of the texts.
QString ParameterText(int n) { return DialogText(kParameterTexts + n); }

// ComboParameterDialog ------------------------------------------------------

ComboParameterDialog::ComboParameterDialog(QWidget* parent, const char* name, int textBase,
                                           int helpTopic, ComboParameter kind, int unitText)
    : FormDialog(parent, name, textBase, helpTopic), kind_(kind) {
  auto* layout = new QVBoxLayout(this);
  auto* row = new QHBoxLayout;
  layout->addLayout(row);
  row->addWidget(NewLabel(1));
  combo_ = NewCombo(414);
  for (const std::string& entry : ComboParameterEntries(kind))
    combo_->addItem(QString::fromStdString(entry));
  // The entries must be in place first, since a QComboBox cannot select an index it does not have
  // yet.
  combo_->setCurrentIndex(ComboParameterStartIndex(kind));
  row->addWidget(combo_);
  // 0 means that no unit is shown; other numbers are texts of the dialog's own block, as with the
  // 2 of SB_DILY1_DLG.
  if (unitText != 0) row->addWidget(NewLabel(unitText));
  NewButtonRow(layout, ParameterText(kTextOk), ParameterText(kTextCancel),
               ParameterText(kTextHelp));
}

void ComboParameterDialog::OnOK() {
  // Only the position is passed, so it has to be read against the same entry order that
  // ComboParameterEntries gave the constructor.
  CommitComboParameter(kind_, combo_->currentIndex());
  done(1);
}

// RangedParameterDialog -----------------------------------------------------

RangedParameterDialog::RangedParameterDialog(QWidget* parent, const char* name, int textBase,
                                             int helpTopic, bool withMode, int noteText)
    : FormDialog(parent, name, textBase, helpTopic) {
  auto* layout = new QVBoxLayout(this);
  // Without a mode, mode_ and reference_ stay null, and later code must allow for that.
  if (withMode) {
    auto* box = new QGroupBox(ParameterText(kTextMode), this);
    auto* rows = new QVBoxLayout(box);
    mode_ = new QButtonGroup(this);
    // Radio 382 becomes id 0 and 383 id 1, the values that OnMode expects.
    rows->addWidget(SharedRadio(this, 382, kTextIncrement, mode_));
    rows->addWidget(SharedRadio(this, 383, kTextAbsolute, mode_));
    if (noteText != 0) rows->addWidget(NewLabel(noteText));
    layout->addWidget(box);
  }
  grid_ = new QGridLayout;
  layout->addLayout(grid_);
  const auto row = [this](int text, QWidget* value) {
    // The row number is taken once, before the label is added. Adding the label raises rowCount(),
    // so a second call would put the value one row lower than its caption.
    const int at = grid_->rowCount();
    grid_->addWidget(new QLabel(ParameterText(text), this), at, 0);
    grid_->addWidget(value, at, 1);
  };
  if (withMode) {
    reference_ = Named(new QLabel(this), 581);
    row(kTextReference, reference_);
  }
  lower_ = Named(new QLabel(this), 583);
  upper_ = Named(new QLabel(this), 585);
  row(kTextMinimum, lower_);
  row(kTextMaximum, upper_);
  // The length of 4 is provisional; ShowValues replaces it with the limit of the parameter shown.
  row(kTextValue, NewEdit(400, 4));
  NewButtonRow(layout, ParameterText(kTextOk), ParameterText(kTextCancel),
               ParameterText(kTextHelp));
}

QLabel* RangedParameterDialog::limitText(int control) const {
  // Any number other than 581 and 583 gives the upper limit. For 581 the result is null in a
  // dialog built without a mode.
  return control == 581 ? reference_ : control == 583 ? lower_ : upper_;
}

// Called by the derived constructors once the base has created the labels and the edit, and again
// at each change of mode.
void RangedParameterDialog::ShowValues(int reference, int lower, int upper,
                                       const std::string& value, int maxLength) {
  if (reference_ != nullptr) reference_->setText(QString::number(reference));
  lower_->setText(QString::number(lower));
  upper_->setText(QString::number(upper));
  QLineEdit* edit = Edit(400);
  // The limit is set before the text because setText cuts to the limit in force: with the old 4, a
  // five-character value would lose its last character.
  edit->setMaxLength(maxLength);
  edit->setText(QString::fromStdString(value));
}

// ReferenceParameterDialog --------------------------------------------------

ReferenceParameterDialog::ReferenceParameterDialog(QWidget* parent, const char* name, int textBase,
                                                   int helpTopic, ReferenceParameter kind,
                                                   int noteText)
    : RangedParameterDialog(parent, name, textBase, helpTopic, true, noteText),
      kind_(kind),
      tensionInForce_(g_DialogInputs.tensionInForce) {
  // The group emits idClicked for clicks, not when a radio is checked by code, so the first
  // display needs the direct OnMode call below. The tension was copied into the member beforehand,
  // so display and commit use the same figure even if g_DialogInputs changes meanwhile.
  connect(mode_, &QButtonGroup::idClicked, this, [this](int id) { OnMode(id); });
  OnMode(ReferenceStartMode(kind));
}

void ReferenceParameterDialog::OnMode(int mode) {
  // Every value other than 1 counts as mode 0, so modeIndex_ is only ever 0 or 1.
  modeIndex_ = mode == 1 ? 1 : 0;
  CheckIndex(mode_, modeIndex_);
  const ReferenceShown shown = ShowReference(kind_, modeIndex_, tensionInForce_);
  // This overwrites the edit, so a typed value is lost on a mode click, even if that mode was
  // already set.
  ShowValues(shown.reference, shown.lower, shown.upper, shown.value, shown.maxLength);
}

void ReferenceParameterDialog::OnOK() {
  // The limits are read back from the labels, so the value is committed with the very limits that
  // the user sees for the current mode.
  FinishOK(CommitReferenceValue(this, kind_, modeIndex_, tensionInForce_,
                                CodePageText(lower_->text()), CodePageText(upper_->text()),
                                FieldText(400)));
}

// FixedParameterDialog ------------------------------------------------------

FixedParameterDialog::FixedParameterDialog(QWidget* parent, const char* name, int textBase,
                                           int helpTopic, FixedParameter kind)
    : RangedParameterDialog(parent, name, textBase, helpTopic, false, 0), kind_(kind) {
  const FixedShown shown = ShowFixedRange(kind);
  // The reference of 0 is a filler: this dialog has no reference label, and ShowValues skips it.
  ShowValues(0, shown.lower, shown.upper, shown.value, shown.maxLength);
  // Only the thickness dialog gets this second combo, in a row below the value. Its entries 1 to 3
  // have the indexes 0 to 2, and the index is what OnOK commits.
  if (kind == FixedParameter::Thickness) {
    width_ = NewCombo(414);
    for (int i = 1; i <= 3; ++i) width_->addItem(QString::number(i));
    width_->setCurrentIndex(ThicknessWidthStartIndex());
    const int at = grid_->rowCount();
    grid_->addWidget(NewLabel(1), at, 0);
    grid_->addWidget(width_, at, 1);
  }
}

void FixedParameterDialog::OnOK() {
  // The other kinds have no width combo and pass 0, the same number as the first entry of the
  // thickness dialog.
  FinishOK(CommitFixedRange(this, kind_, CodePageText(lower_->text()), CodePageText(upper_->text()),
                            FieldText(400), width_ != nullptr ? width_->currentIndex() : 0));
}

}  // namespace sq5

using namespace sq5;

namespace {

// Both stop dialogs use this group, so they share one numbering: 0 top dead centre, 1 up, 2 down.
// The dialog owns the group; the caller's layout receives just the box.
QButtonGroup* NeedleBarGroup(FormDialog* dialog, QVBoxLayout* layout) {
  auto* box = new QGroupBox(ParameterText(kTextNeedleBar), dialog);
  auto* rows = new QVBoxLayout(box);
  auto* group = new QButtonGroup(dialog);
  rows->addWidget(SharedRadio(dialog, 382, kTextTopDeadCentre, group));
  rows->addWidget(SharedRadio(dialog, 383, kTextUp, group));
  rows->addWidget(SharedRadio(dialog, 384, kTextDown, group));
  layout->addWidget(box);
  return group;
}

}  // namespace

// SB_STOP1_DLG --------------------------------------------------------------

SB_STOP1_DLG::SB_STOP1_DLG(QWidget* parent) : FormDialog(parent, "SB_STOP1_DLG", 37400, 31006) {
  LoadFromCommand();
  auto* layout = new QVBoxLayout(this);
  auto* groups = new QHBoxLayout;
  layout->addLayout(groups);
  auto* column = new QVBoxLayout;
  groups->addLayout(column);
  auto* box = new QGroupBox(ParameterText(kTextPresser), this);
  auto* rows = new QVBoxLayout(box);
  presser_ = new QButtonGroup(this);
  // Highest is index 0 and lowest index 1, as choice_.presser holds them.
  rows->addWidget(SharedRadio(this, 390, kTextHighest, presser_));
  rows->addWidget(SharedRadio(this, 435, kTextLowest, presser_));
  column->addWidget(box);
  auto* right = new QVBoxLayout;
  groups->addLayout(right);
  needleBar_ = NeedleBarGroup(this, right);
  // choice_ has to be loaded before the CheckIndex calls that read it. LoadFromCommand is virtual,
  // but during construction this class's own version runs, not an override in a derived class.
  LoadFromCommand();
  CheckIndex(needleBar_, choice_.needleBar);
  CheckIndex(presser_, choice_.presser);
  NewButtonRow(layout, ParameterText(kTextOk), ParameterText(kTextCancel),
               ParameterText(kTextHelp));
}

void SB_STOP1_DLG::LoadFromCommand() { choice_ = LoadStopChoice(); }

void SB_STOP1_DLG::OnOK() {
  // Only these two fields of the loaded choice_ are replaced before the whole structure is
  // committed.
  choice_.needleBar = CheckedIndex(needleBar_);
  choice_.presser = CheckedIndex(presser_);
  CommitStop(choice_);
  done(1);
}

// SB_MISSTOP1_DLG -----------------------------------------------------------

SB_MISSTOP1_DLG::SB_MISSTOP1_DLG(QWidget* parent)
    : FormDialog(parent, "SB_MISSTOP1_DLG", 65300, 31008) {
  LoadFromCommand();
  auto* layout = new QVBoxLayout(this);
  needleBar_ = NeedleBarGroup(this, layout);
  LoadFromCommand();
  // Relies on the load just above; until then needleBarIndex_ holds only its default of 1.
  CheckIndex(needleBar_, needleBarIndex_);
  NewButtonRow(layout, ParameterText(kTextOk), ParameterText(kTextCancel),
               ParameterText(kTextHelp));
}

void SB_MISSTOP1_DLG::LoadFromCommand() { needleBarIndex_ = LoadMachineStopChoice(); }

void SB_MISSTOP1_DLG::OnOK() {
  // The checked index goes straight to the commit; needleBarIndex_ is not updated.
  CommitMachineStop(CheckedIndex(needleBar_));
  done(1);
}

// SB_KARAOSAE1_DLG ----------------------------------------------------------

SB_KARAOSAE1_DLG::SB_KARAOSAE1_DLG(QWidget* parent)
    : FormDialog(parent, "SB_KARAOSAE1_DLG", 65308, 40002) {
  LoadFromCommand();
  auto* layout = new QVBoxLayout(this);
  auto* grid = new QGridLayout;
  layout->addLayout(grid);
  // n counts from 0 but the caption from 1: the last pass, n = 7, shows 8 and creates radios 25007
  // and 25015.
  for (int n = 0; n < 8; ++n) {
    grid->addWidget(new QLabel(Text(1) + QStringLiteral(" %1").arg(n + 1), this), n, 0);
    // One group per row keeps the rows independent; a common group would allow a single checked
    // radio among all sixteen.
    rows_[n] = new QButtonGroup(this);
    grid->addWidget(NewRadio(25000 + n, 2, rows_[n]), n, 1);
    grid->addWidget(NewRadio(25008 + n, 3, rows_[n]), n, 2);
  }
  LoadFromCommand();
  // Down was added first and up second, so a raised presser is index 1.
  for (int n = 0; n < 8; ++n) CheckIndex(rows_[n], raised_[n] ? 1 : 0);
  // The newer templates have their help button at 394.
  QDialogButtonBox* buttons = NewButtonRow(layout, ParameterText(kTextOk),
                                           ParameterText(kTextCancel), ParameterText(kTextHelp));
  // The button is found by the name "help" and then renamed, so a later search for "help" in this
  // dialog no longer finds it.
  if (auto* help = buttons->findChild<QWidget*>(QStringLiteral("help")))
    help->setObjectName(QStringLiteral("ctl394"));
}

void SB_KARAOSAE1_DLG::LoadFromCommand() { raised_ = LoadPresserLift(); }

void SB_KARAOSAE1_DLG::OnOK() {
  // Only index 1 counts as raised; a row without a checked radio would be stored as down.
  for (int n = 0; n < 8; ++n) raised_[n] = CheckedIndex(rows_[n]) == 1;
  CommitPresserLift(raised_);
  done(1);
}

// SB_HARISPN1_DLG -----------------------------------------------------------

SB_HARISPN1_DLG::SB_HARISPN1_DLG(QWidget* parent)
    : FormDialog(parent, "SB_HARISPN1_DLG", 65305, 31011) {
  auto* layout = new QVBoxLayout(this);
  auto* row = new QHBoxLayout;
  layout->addLayout(row);
  row->addWidget(NewLabel(1));
  // Three characters are enough for the largest angle, 180.
  QLineEdit* edit = NewEdit(400, 3);
  edit->setText(QString::fromStdString(NeedleBarRotationStart()));
  row->addWidget(edit);
  row->addWidget(NewUpDown(404, [this](int delta) { OnSpin404(delta); }));
  layout->addWidget(NewLabel(2));
  NewButtonRow(layout, ParameterText(kTextOk), ParameterText(kTextCancel),
               ParameterText(kTextHelp));
}

void SB_HARISPN1_DLG::OnSpin404(int delta) {
  std::string text = FieldText(400);
  // The step starts from the text now in the edit, typed or not, and works on a copy. The edit is
  // rewritten only if the step returns true; otherwise the user's text stays as it was.
  if (StepNeedleBarRotation(this, &text, delta)) SetFieldText(400, text);
}

// The text is committed as typed, so the commit function has to deal with an empty or out-of-range
// entry.
void SB_HARISPN1_DLG::OnOK() { FinishOK(CommitNeedleBarRotation(this, FieldText(400))); }

// SB_NIUSPEED1_DLG ----------------------------------------------------------

SB_NIUSPEED1_DLG::SB_NIUSPEED1_DLG(QWidget* parent)
    : FormDialog(parent, "SB_NIUSPEED1_DLG", 65303, 31009) {
  auto* layout = new QVBoxLayout(this);
  auto* row = new QHBoxLayout;
  layout->addLayout(row);
  row->addWidget(NewLabel(1));
  QLineEdit* edit = NewEdit(400, 4);
  // The start value arrives as text and is subject to the edit's limit of four characters.
  edit->setText(QString::fromStdString(SewingSpeedStart()));
  row->addWidget(edit);
  NewButtonRow(layout, ParameterText(kTextOk), ParameterText(kTextCancel),
               ParameterText(kTextHelp));
}

void SB_NIUSPEED1_DLG::OnOK() { FinishOK(CommitSewingSpeedParameter(this, FieldText(400))); }

// SB_KARASPEED1_DLG ---------------------------------------------------------

SB_KARASPEED1_DLG::SB_KARASPEED1_DLG(QWidget* parent)
    : FormDialog(parent, "SB_KARASPEED1_DLG", 65301, 31010) {
  auto* layout = new QVBoxLayout(this);
  auto* row = new QHBoxLayout;
  layout->addLayout(row);
  row->addWidget(NewLabel(1));
  speed_ = NewCombo(414);
  // The entries run downwards: with 50 of them, index 0 shows 50 and index 49 shows 1. The width
  // of 8 pads the numbers with spaces on the left.
  for (int i = 0; i < kFeedSpeedEntries; ++i)
    speed_->addItem(QStringLiteral("%1").arg(kFeedSpeedEntries - i, 8));
  speed_->setCurrentIndex(FeedSpeedStartIndex());
  row->addWidget(speed_);
  NewButtonRow(layout, ParameterText(kTextOk), ParameterText(kTextCancel),
               ParameterText(kTextHelp));
}

void SB_KARASPEED1_DLG::OnOK() {
  // This passes the index, not the speed: with 50 entries, the entry showing 40 is committed as
  // 10.
  CommitFeedSpeedParameter(speed_->currentIndex());
  done(1);
}
