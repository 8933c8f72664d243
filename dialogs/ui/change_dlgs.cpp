/*
 * Builds the dialogs for changing pitches, speeds, sewing kind, shape kind and perforation
 * offsets. Their constructors take the starting values from the setting globals and from
 * g_DialogInputs, which must therefore be filled before a dialog is built. Where texts are typed,
 * OK passes them to a commit function that returns 0 or the control to focus, and on failure the
 * dialog stays open. The feed-speed and shape dialogs write their global directly. SB_TYPE1_DLG
 * may first run the dialog of the chosen kind, and commits only if that one was accepted.
 */
#include "dialogs/ui/change_dlgs.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QVBoxLayout>

#include "app/current_setting_block.h"
#include "dialogs/field_checks.h"
#include "dialogs/sewing_changes.h"
#include "dialogs/ui/attribute_dlgs.h"

using namespace sq5;

namespace {

// A caption, an edit and a unit in a grid row; all three named.
void AddRow(QGridLayout* grid, QLabel* caption, int captionId, QLineEdit* edit, QLabel* unit,
            int unitId) {
  const int row = grid->rowCount();
  // The name is built from the control number, for example ctl589.
  caption->setObjectName(QStringLiteral("ctl%1").arg(captionId));
  unit->setObjectName(QStringLiteral("ctl%1").arg(unitId));
  grid->addWidget(caption, row, 0);
  grid->addWidget(edit, row, 1);
  grid->addWidget(unit, row, 2);
}

}  // namespace

// SB_PIT_DLG ----------------------------------------------------------------

SB_PIT_DLG::SB_PIT_DLG(QWidget* parent) : FormDialog(parent, "SB_PIT_DLG", 12600, 21004) {
  auto* layout = new QVBoxLayout(this);
  auto* grid = new QGridLayout;
  layout->addLayout(grid);
  // Ties the control numbers of a row to its caption text and starting value: {589, 1, 400, 579}
  // is caption 589 with text 1, edit 400 and unit 579.
  const struct {
    int caption, text, edit, unit;
    int32_t value;
  } rows[] = {{589, 1, 400, 579, g_CurrentSewingPitch},
              {591, 2, 408, 581, g_CurrentZigzagPitch},
              {593, 3, 420, 583, g_CurrentZigzagWidth}};
  const PitchChangeRows shown = PitchChangeRowsFor(g_DialogInputs.elementKind);
  for (const auto& row : rows) {
    QLabel* caption = NewLabel(row.text);
    QLineEdit* edit = NewEdit(row.edit, 8);
    edit->setText(QString::fromStdString(FormatMillimetres(row.value)));
    QLabel* unit = NewLabel(4);
    AddRow(grid, caption, row.caption, edit, unit, row.unit);
    // Edit 400 has its own switch, while the rows of 408 and 420 are shown or hidden together.
    const bool visible = row.edit == 400 ? shown.sewingPitch : shown.zigzagRows;
    // The casts give the list a single element type; without them the braces mix QLabel and
    // QLineEdit pointers and do not compile.
    for (QWidget* w : {static_cast<QWidget*>(caption), static_cast<QWidget*>(edit),
                       static_cast<QWidget*>(unit)})
      w->setVisible(visible);
  }
  NewButtons(layout, 5, 6, 7);
}

void SB_PIT_DLG::OnOK() {
  // All three texts are passed, including those of hidden rows, which still hold the values from
  // opening. The element kind goes along with them.
  const int failed = CommitPitchChange(this, g_DialogInputs.elementKind, FieldText(400),
                                       FieldText(408), FieldText(420));
  if (failed != 0) {
    FocusField(failed);
    return;
  }
  done(1);
}

// SB_SOK_DLG and SB_HOTI_DLG ---------------------------------------------------

namespace {

// Installs the dialog's layout, which the constructors then fetch with layout() to append the
// buttons, so it has to run before NewButtons.
void BuildSpeedDialog(FormDialog* dialog, QLabel* caption, QLineEdit* edit, const std::string& start) {
  auto* layout = new QVBoxLayout(dialog);
  auto* row = new QHBoxLayout;
  row->addWidget(caption);
  row->addWidget(edit);
  edit->setText(QString::fromStdString(start));
  layout->addLayout(row);
}

}  // namespace

SB_SOK_DLG::SB_SOK_DLG(QWidget* parent) : FormDialog(parent, "SB_SOK_DLG", 12700, 18001) {
  BuildSpeedDialog(this, NewLabel(1), NewEdit(400, 4),
                   SpeedChangeStart(g_DialogInputs.changeToolSelected, g_DialogInputs.speedCode));
  // The cast holds because BuildSpeedDialog has just installed a QVBoxLayout, which derives from
  // QBoxLayout.
  NewButtons(static_cast<QBoxLayout*>(layout()), 2, 3, 4);
}

void SB_SOK_DLG::OnOK() {
  if (const int failed = CommitSpeedChange(this, FieldText(400), false); failed != 0) {
    FocusField(failed);
    return;
  }
  done(1);
}

// Differs from SB_SOK_DLG in two flags: the start value is taken as if the change tool were
// selected, and the commit gets true instead of false.
SB_HOTI_DLG::SB_HOTI_DLG(QWidget* parent) : FormDialog(parent, "SB_HOTI_DLG", 13200, 19006) {
  BuildSpeedDialog(this, NewLabel(1), NewEdit(400, 4),
                   SpeedChangeStart(true, g_DialogInputs.speedCode));
  NewButtons(static_cast<QBoxLayout*>(layout()), 2, 3, 4);
}

void SB_HOTI_DLG::OnOK() {
  if (const int failed = CommitSpeedChange(this, FieldText(400), true); failed != 0) {
    FocusField(failed);
    return;
  }
  done(1);
}

// SB_KARA_DLG -------------------------------------------------------------------

SB_KARA_DLG::SB_KARA_DLG(QWidget* parent) : FormDialog(parent, "SB_KARA_DLG", 12900, 21005) {
  auto* layout = new QVBoxLayout(this);
  auto* row = new QHBoxLayout;
  row->addWidget(NewLabel(1));
  speed_ = NewCombo(414);
  for (int i = 0; i < kFeedSpeedEntries; ++i)
    speed_->addItem(QStringLiteral("%1").arg(kFeedSpeedEntries - i, 8));
  // The global holds a code, not an entry number. FeedComboIndex converts it here and
  // FeedCodeFromComboIndex converts back on OK, so both depend on the descending order of the
  // entries.
  speed_->setCurrentIndex(FeedComboIndex(g_CurrentFeedSpeed));
  row->addWidget(speed_);
  layout->addLayout(row);
  NewButtons(layout, 2, 3, 4);
}

void SB_KARA_DLG::OnOK() {
  g_CurrentFeedSpeed = static_cast<uint8_t>(FeedCodeFromComboIndex(speed_->currentIndex()));
  done(1);
}

// SB_TYPE1_DLG --------------------------------------------------------------------

SB_TYPE1_DLG::SB_TYPE1_DLG(QWidget* parent) : FormDialog(parent, "SB_TYPE1_DLG", 12400, 21003) {
  // Cleared on opening and not on OK, so a type left from an earlier run does not survive when
  // this dialog is cancelled.
  g_NewSewingType = 0;
  auto* layout = new QVBoxLayout(this);
  kind_ = new QButtonGroup(this);
  kindBox_ = NewGroup(1);
  Name(kindBox_, 579);
  auto* kinds = new QVBoxLayout(kindBox_);
  kinds->addWidget(NewRadio(547, 2, kind_));
  kinds->addWidget(NewRadio(551, 3, kind_));
  kinds->addWidget(NewRadio(553, 4, kind_));
  kinds->addWidget(NewRadio(556, 5, kind_));
  layout->addWidget(kindBox_);
  const int index = KindRadioIndex(g_DialogInputs.elementKind);
  CheckIndex(kind_, index);
  // Other kinds can only change the flag.
  kindBox_->setVisible(index != 3);
  QGroupBox* keepBox = NewGroup(6);
  auto* keeps = new QHBoxLayout(keepBox);
  keep_ = new QButtonGroup(this);
  keeps->addWidget(NewRadio(716, 7, keep_));
  keeps->addWidget(NewRadio(636, 8, keep_));
  CheckIndex(keep_, g_KeepTypeOption);
  layout->addWidget(keepBox);
  NewButtons(layout, 9, 10, 11);
}

void SB_TYPE1_DLG::OnOK() {
  const int kind = g_DialogInputs.elementKind;
  const int chosen = CheckedIndex(kind_);
  const int dialog = SewingKindDialogFor(kind, chosen);
  // Stays 1 when the choice needs no further dialog, so that case passes the test below and is
  // committed at once.
  int result = 1;
  // The cases compare against each dialog's kTemplate number. The nested dialog is modal and
  // stores its own settings on its OK, so they are already written when CommitKindChange runs.
  switch (dialog) {
    case SB_TUN_DLG::kTemplate: {
      SB_TUN_DLG next(this);
      result = next.DoModal();
      break;
    }
    case SB_ZIG_DLG::kTemplate: {
      SB_ZIG_DLG next(this);
      result = next.DoModal();
      break;
    }
    case SB_CHID_DLG::kTemplate: {
      SB_CHID_DLG next(this);
      result = next.DoModal();
      break;
    }
    case SB_SOK_DLG::kTemplate: {
      SB_SOK_DLG next(this);
      result = next.DoModal();
      break;
    }
    default:
      break;
  }
  if (result != 1) return;  // the kind's dialog was cancelled: stay open
  CommitKindChange(kind, chosen, CheckedIndex(keep_));
  done(1);
}

// SB_KEI_DLG ----------------------------------------------------------------------

SB_KEI_DLG::SB_KEI_DLG(QWidget* parent) : FormDialog(parent, "SB_KEI_DLG", 11500, 15008) {
  auto* layout = new QVBoxLayout(this);
  QGroupBox* box = NewGroup(1);
  auto* rows = new QVBoxLayout(box);
  kind_ = new QButtonGroup(this);
  const int controls[] = {382, 383, 384, 388, 390};
  // The radios take texts 2 to 6 and are known by their position: control 388 has text 5 and index
  // 3.
  for (int i = 0; i < 5; ++i) rows->addWidget(NewRadio(controls[i], 2 + i, kind_));
  layout->addWidget(box);
  const ShapeChangeRadios radios =
      ShapeChangeRadiosFor(static_cast<ShapeChangeCase>(g_DialogInputs.shapeChangeCase));
  // The disabled flags use the same positions, so the order of controls must agree with what
  // ShapeChangeRadiosFor returns.
  for (int i = 0; i < 5; ++i) kind_->button(i)->setEnabled(!radios.disabled[i]);
  CheckIndex(kind_, radios.preselected);
  NewButtons(layout, 7, 8, 9);
}

void SB_KEI_DLG::OnOK() {
  // Stores the position in the group, not the control number. Nothing is checked here, as
  // unsuitable shapes were disabled at opening.
  g_CurrentShapeKind = CheckedIndex(kind_);
  done(1);
}

// SB_PFAT_DLG ---------------------------------------------------------------------

SB_PFAT_DLG::SB_PFAT_DLG(QWidget* parent) : FormDialog(parent, "SB_PFAT_DLG", 65230, 10360) {
  auto* layout = new QVBoxLayout(this);
  QGroupBox* box = NewGroup(1);
  auto* grid = new QGridLayout(box);
  const std::array<std::string, 2> start = PerforationOffsetStart();
  grid->addWidget(NewLabel(2), 0, 0);
  grid->addWidget(NewEdit(400, 5), 0, 1);
  grid->addWidget(NewLabel(3), 1, 0);
  grid->addWidget(NewEdit(408, 5), 1, 1);
  // The edits are addressed by control number, so they have to be created before their start texts
  // can be set.
  SetFieldText(400, start[0]);
  SetFieldText(408, start[1]);
  layout->addWidget(box);
  NewButtons(layout, 4, 5, 6);
}

void SB_PFAT_DLG::OnOK() {
  if (const int failed = CommitPerforationOffsets(this, FieldText(400), FieldText(408));
      failed != 0) {
    FocusField(failed);
    return;
  }
  // Runs only after both offsets were accepted, and while this dialog is still open, since it is
  // passed as the owner.
  RunPerforationGenerator(this);
  // Closes with 2, where the other dialogs here use 1, so a caller must not test for 1 to see that
  // it succeeded.
  done(2);
}
