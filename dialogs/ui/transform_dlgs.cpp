/*
 * Holds the dialogs for mirroring, moving, scaling and rotating pattern data. The first three fill
 * their fields from the values last used and pass the entries to a commit function on OK. Rotation
 * is modeless and can show its result beforehand: it records the pattern at opening, goes back to
 * that record before each preview, and does so again before the final rotation or on Cancel. Menus
 * and toolbars stay locked while it is open.
 */
#include "dialogs/ui/transform_dlgs.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QScreen>
#include <QVBoxLayout>

#include "app/current_setting_block.h"
#include "app/message_ids.h"
#include "app/notifications.h"
#include "platform/ui/window_place.h"
#include "app/document_globals.h"
#include "dialogs/field_checks.h"
#include "dialogs/transforms.h"
#include "view/bar_commands.h"
#include "editing/transforms.h"
#include "view/command_router.h"
#include "view/editor_context.h"
#include "view/tool_host.h"
#include "view/tool_ids.h"
#include "view/view_globals.h"

using namespace sq5;



namespace {

// Two edits with up-downs in a grid: caption, edit, up-down.
void AddSpinRow(QGridLayout* grid, QLabel* caption, QLineEdit* edit, QWidget* upDown) {
  // rowCount() of an empty grid is already 1, so the first row added is row 1 and row 0 stays
  // empty.
  const int row = grid->rowCount();
  grid->addWidget(caption, row, 0);
  grid->addWidget(edit, row, 1);
  grid->addWidget(upDown, row, 2);
}

// The rotation tool's cancel takes the tentative rotation back as the
// dialog's Cancel does.
class TentativeRotationEnd final : public TentativeRotationProvider {
 public:
  bool EndTentativeRotation() override {
    // With no rotation dialog open there is nothing to take back, and the call still reports true.
    if (SPN_DLG* open = OpenRotationDialog()) open->OnCancel();
    return true;
  }
};

TentativeRotationEnd& RotationEnd() {
  static TentativeRotationEnd end;
  return end;
}

}  // namespace

// MIL_DLG -------------------------------------------------------------------

MIL_DLG::MIL_DLG(QWidget* parent) : FormDialog(parent, "MIL_DLG", 10400, 6009) {
  auto* layout = new QVBoxLayout(this);
  axis_ = new QButtonGroup(this);
  order_ = new QButtonGroup(this);
  // The position in this list, not the control id, is what CheckedIndex returns and CommitMirror
  // receives: 0 to 3 for the axis, 0 or 1 for the order. Reordering the entries changes the
  // mirroring.
  layout->addWidget(NewRadioColumn(1, {{382, 2}, {383, 3}, {384, 4}, {388, 5}}, axis_));
  layout->addWidget(NewRadioColumn(6, {{390, 7}, {412, 8}}, order_));
  CheckIndex(axis_, 0);
  CheckIndex(order_, 0);
  NewButtons(layout, 9, 10, 11);
}

void MIL_DLG::OnOK() {
  CommitMirror(CheckedIndex(axis_), CheckedIndex(order_));
  done(1);
}

// IDO_DLG -------------------------------------------------------------------

IDO_DLG::IDO_DLG(QWidget* parent) : FormDialog(parent, "IDO_DLG", 10300, 6008) {
  auto* layout = new QVBoxLayout(this);
  QGroupBox* range = NewGroup(1);
  auto* rows = new QVBoxLayout(range);
  range_ = new QButtonGroup(this);
  rows->addWidget(NewRadio(382, 2, range_));
  rows->addWidget(NewRadio(383, 3, range_));
  layout->addWidget(range);
  // Any nonzero stored range selects the second button.
  CheckIndex(range_, g_TransformRange != 0 ? 1 : 0);
  QGroupBox* amount = NewGroup(4);
  auto* grid = new QGridLayout(amount);
  QLineEdit* x = NewEdit(400, 11);
  QLineEdit* y = NewEdit(408, 11);
  x->setText(QString::fromStdString(FormatMoveOffset(g_MoveOffsetX)));
  y->setText(QString::fromStdString(FormatMoveOffset(g_MoveOffsetY)));
  AddSpinRow(grid, NewLabel(5), x, NewUpDown(404, [this](int d) { OnSpinX(d); }));
  AddSpinRow(grid, NewLabel(6), y, NewUpDown(410, [this](int d) { OnSpinY(d); }));
  layout->addWidget(amount);
  NewButtons(layout, 7, 8, 9);
}

void IDO_DLG::Step(int control, int delta) {
  std::string text = FieldText(control);
  // The helper changes the text in place; when it returns false the field keeps what it showed.
  if (StepMoveField(this, &text, delta)) SetFieldText(control, text);
}

void IDO_DLG::OnSpinX(int delta) { Step(400, delta); }
void IDO_DLG::OnSpinY(int delta) { Step(408, delta); }

void IDO_DLG::OnOK() {
  // The entries are passed as text, so reading and checking them is left to CommitMove, and its
  // result goes to FinishOK.
  FinishOK(CommitMove(this, FieldText(400), FieldText(408), CheckedIndex(range_)));
}

// ZOM_DLG -------------------------------------------------------------------

ZOM_DLG::ZOM_DLG(QWidget* parent) : FormDialog(parent, "ZOM_DLG", 10500, 6006) {
  auto* layout = new QVBoxLayout(this);
  mode_ = new QButtonGroup(this);
  reference_ = new QButtonGroup(this);
  range_ = new QButtonGroup(this);
  layout->addWidget(NewRadioColumn(8, {{412, 9}, {433, 10}}, range_));
  layout->addWidget(NewRadioColumn(1, {{382, 2}, {383, 3}}, mode_));
  layout->addWidget(NewRadioColumn(4, {{384, 5}, {388, 6}, {390, 7}}, reference_));
  CheckIndex(range_, g_TransformRange != 0 ? 1 : 0);
  // Only the value 1 selects the second button; any other falls back to the first.
  CheckIndex(mode_, g_ScaleMode == 1 ? 1 : 0);
  const ScaleReferenceStart start = ScaleReferenceAtOpening();
  // The third reference cannot always be chosen, so its button is set before the starting choice
  // is checked.
  Radio(390)->setEnabled(start.dataReferenceEnabled);
  CheckIndex(reference_, start.checked);
  QGroupBox* rate = NewGroup(11);
  auto* grid = new QGridLayout(rate);
  QLineEdit* x = NewEdit(400, 8);
  QLineEdit* y = NewEdit(408, 8);
  x->setText(QString::fromStdString(FormatScale(g_ScaleX)));
  y->setText(QString::fromStdString(FormatScale(g_ScaleY)));
  AddSpinRow(grid, NewLabel(12), x, NewUpDown(404, [this](int d) { OnSpinX(d); }));
  AddSpinRow(grid, NewLabel(13), y, NewUpDown(410, [this](int d) { OnSpinY(d); }));
  layout->addWidget(rate);
  NewButtons(layout, 14, 15, 16);
}

void ZOM_DLG::Step(int control, int delta) {
  std::string text = FieldText(control);
  if (StepScaleField(this, &text, delta)) SetFieldText(control, text);
}

void ZOM_DLG::OnSpinX(int delta) { Step(400, delta); }
void ZOM_DLG::OnSpinY(int delta) { Step(408, delta); }

void ZOM_DLG::OnOK() {
  // The arguments run mode, reference, range, while the window shows the range on top.
  FinishOK(CommitScale(this, FieldText(400), FieldText(408), CheckedIndex(mode_),
                       CheckedIndex(reference_), CheckedIndex(range_)));
}

// SPN_DLG -------------------------------------------------------------------

SPN_DLG::SPN_DLG(QWidget* view) : FormDialog(view, "SPN_DLG", 10200, 6007), view_(view) {
  setAttribute(Qt::WA_DeleteOnClose);
  setModal(false);
  auto* layout = new QVBoxLayout(this);
  auto* angle = new QHBoxLayout;
  layout->addLayout(angle);
  angle->addWidget(NewLabel(1));
  QLineEdit* edit = NewEdit(400, 8);
  angle->addWidget(edit);
  angle->addWidget(NewUpDown(404, [this](int d) { OnSpin404(d); }));
  layout->addWidget(NewLabel(12));
  reference_ = new QButtonGroup(this);
  range_ = new QButtonGroup(this);
  layout->addWidget(NewRadioColumn(2, {{382, 3}, {383, 4}}, reference_));
  layout->addWidget(NewRadioColumn(5, {{384, 6}, {388, 7}}, range_));
  preview_ = new QCheckBox(Text(8), this);
  Name(preview_, 539);
  layout->addWidget(preview_);
  connect(preview_, &QCheckBox::clicked, this, &SPN_DLG::OnPreviewBox);
  NewButtons(layout, 9, 10, 11);
  // Construction and opening.
  CheckIndex(reference_, g_RotateReference == 1 ? 0 : 1);
  edit->setText(QString::fromStdString(FormatAngle(g_RotateAngle)));
  CollectRotationSelection();
  // Records the pattern before any preview; the later calls with 11 return to this state.
  Editor().undo().SaveUndoSnapshot(10);
  g_ToolState = kStateRotate;
  HostLockMenus(1);
  HostLockToolbars(1);
  CheckIndex(range_, g_TransformRange != 0 ? 1 : 0);
  previewed_ = false;
  // A preview commits its angle and range to the globals, so their values at opening are kept for
  // Cancel.
  openRange_ = g_TransformRange;
  openAngle_ = g_RotateAngle;
  g_RotateTentative = this;
  sq5::PlaceToolWindow(this, "SPN_DLG");
}

int SPN_DLG::Open(QWidget* view) {
  // One rotation dialog at a time: a second request only redraws the view and still returns 1.
  if (g_RotateTentative != nullptr) {
    HostRedraw();
    return 1;
  }
  auto* dialog = new SPN_DLG(view);
  dialog->show();
  // The rotation tool's cancel ends the tentative rotation as Cancel does.
  InstallProvider<TentativeRotationProvider>(RotationEnd());
  return 1;
}

// Reads the angle field, changed by step, and commits it. Returns false only for an angle that
// cannot be used, with the focus put back on the field. The up-down and the preview box call it
// with fromOk false, which also redraws the preview.
bool SPN_DLG::ApplyAngle(int step, bool fromOk) {
  std::string text = FieldText(400);
  double angle = g_RotateAngle;
  const bool present = !text.empty();
  if (!ReadRotationAngle(this, &text, step, &angle)) {
    FocusField(400);
    return false;
  }
  // A field that was empty stays empty; otherwise the accepted text is written back.
  if (present) {
    SetFieldText(400, text);
    FocusField(400);
  }
  // Without the preview box a spin changes only the text in the field.
  if (!fromOk && !preview_->isChecked()) return true;
  CommitRotation(angle, CheckedIndex(reference_), CheckedIndex(range_));
  // OnOK does the rotation itself, because it has to choose between two ways of ending.
  if (fromOk) return true;
  // Goes back to the unrotated pattern first, so angles do not add up: a preview of 10 followed by
  // one of 15 shows 15, not 25.
  Editor().undo().SaveUndoSnapshot(11);
  RotateData(0);
  previewed_ = true;
  // Restoring the pattern refreshed the data commands: the dialog's locks
  // stay in force.
  HostLockMenus(1);
  HostLockToolbars(1);
  HostRedraw();
  return true;
}

// A negative delta raises the step by 1, any other lowers it by 1.
void SPN_DLG::OnSpin404(int delta) { ApplyAngle(delta < 0 ? 1 : -1, false); }

void SPN_DLG::OnPreviewBox(bool checked) {
  if (!checked) {
    // Clearing the box only frees the reference buttons. A rotation already shown stays until the
    // next preview, OK or Cancel.
    for (QAbstractButton* b : reference_->buttons()) b->setEnabled(true);
    return;
  }
  if (CheckedIndex(reference_) == 1) {
    // The box is connected to clicked(), which setChecked() does not emit, so this does not call
    // the handler again.
    preview_->setChecked(false);
    ShowErrorMessage(this, kMsgRotationBaseSet);
    return;
  }
  // The reference must not change while a preview is on, because the second choice needs a click
  // in the view first.
  for (QAbstractButton* b : reference_->buttons()) b->setEnabled(false);
  ApplyAngle(0, false);
}

void SPN_DLG::OnOK() {
  if (!ApplyAngle(0, true)) return;
  // The previewed rotation is taken back before the final one, or the data would be turned twice.
  if (previewed_) Editor().undo().SaveUndoSnapshot(11);
  if (g_RotateReference == 1) {
    RotateData(1);
    Close();
    g_PatternModified = 1;
    return;
  }
  // The rotate tool takes the reference click; the locks stay.
  RotateData(2);
  HostLockMenus(1);
  HostLockToolbars(1);
  // Close() is not used on this path: it would release the locks and reset the tool that now waits
  // for the click.
  g_RotateTentative = nullptr;
  closing_ = true;
  close();
}

void SPN_DLG::reject() {
  // Esc and the window's close box cancel; the dialog's own closing goes on.
  if (closing_)
    QDialog::reject();
  else
    OnCancel();
}

SPN_DLG::~SPN_DLG() {
  if (g_RotateTentative == this) g_RotateTentative = nullptr;
}

void SPN_DLG::OnCancel() {
  // Without a preview neither the pattern nor the stored angle and range were changed, so there is
  // nothing to put back.
  if (previewed_) {
    Editor().undo().SaveUndoSnapshot(11);
    g_TransformRange = openRange_;
    g_RotateAngle = openAngle_;
  }
  Close();
}

void SPN_DLG::Close() {
  ClearRotationSelection();
  HostLockMenus(0);
  HostLockToolbars(0);
  if (EditDocumentIsEmpty()) sq5::PublishDocumentData(1);
  ResetToolState(2);
  Editor().undo().RefreshUndo();
  Editor().undo().RefreshRedo(0);
  g_RotateTentative = nullptr;
  HostRedraw();
  // Set before close(), which leads back to reject(); otherwise that would call OnCancel again.
  closing_ = true;
  close();
}
