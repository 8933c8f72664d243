/*
 * Six forms gather the settings for reading, saving, zooming, moving, rotating and sizing the
 * bitmap underlay. Each constructor builds its fields by control and text number, and all but the
 * size form fill them from the stored state or the initial folder. When OnOK checks typed text, a
 * nonzero result is a message number: it is shown, the focus returns to the field and the form
 * stays open. Once the checks pass, the values are stored in g_BitmapUnderlay or handed to an
 * Apply function, and the form closes with 1.
 */
#include "input/ui/bitmap_dialogs.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QEvent>
#include <QGroupBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "app/message_ids.h"
#include "app/message_tables.h"
#include "input/bitmap_commands.h"
#include "input/bitmap_controller.h"
#include "view/tool_host.h"
#include "view/ui/file_filters.h"
#include "view/ui/myfiledlg.h"

namespace sq5 {

namespace {

// Text bases of the dialogs (template x 100).
constexpr int kReadTexts = 36500;
constexpr int kSaveTexts = 37000;
constexpr int kZoomTexts = 36600;
constexpr int kMoveTexts = 36700;
constexpr int kSpinTexts = 36800;
constexpr int kSizeTexts = 36300;

constexpr int kPathLength = 511;

// The browse of the read and save dialogs: the chosen path, empty on
// Cancel.
std::string BrowseBitmap(QWidget* parent, bool open, const std::string& field,
                         const std::string& initial) {
  const QString folder = UiText(BrowseFolder(field, initial));
  MYFILEDLG dialog(parent, open, folder, DialogFilters(GetFileFilterText(7, 0)));
  dialog.setWindowTitle(UiText(GetDialogTitleText(2)));
  // Qt's option is a negative one: setting it to false makes the file dialog ask before an
  // existing file is chosen for saving.
  if (!open) dialog.setOption(QFileDialog::DontConfirmOverwrite, false);
  // The empty string stands for a browse without a choice; both OnBrowse methods then leave their
  // field untouched.
  if (dialog.DoModal() != 1) return std::string();
  return CodePageText(dialog.GetPathName());
}

// A bare file name has no folder to take, so the last one is kept.
void RememberFolder(const std::string& path) {
  if (path.find('/') != std::string::npos) g_BitmapUnderlay.lastFolder = FolderOfPath(path);
}

// The dialog becomes the button's parent and so its owner. Auto-default is off because Enter in an
// edit could otherwise press this button in place of the form's default one.
QPushButton* NewPush(FormDialog* dialog, int control, const QString& text) {
  auto* button = new QPushButton(text, dialog);
  button->setObjectName(QStringLiteral("ctl%1").arg(control));
  button->setAutoDefault(false);
  return button;
}

}  // namespace

// ---- Read

BMP_READ_DLG::BMP_READ_DLG(QWidget* parent)
    : FormDialog(parent, "BMP_READ_DLG", kReadTexts, kBitmapReadHelpTopic) {
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(NewLabel(1));
  auto* row = new QHBoxLayout;
  layout->addLayout(row);
  QLineEdit* edit = NewEdit(880, kPathLength);
  edit->setMinimumWidth(320);
  row->addWidget(edit);
  QPushButton* browse = NewPush(this, 881, Text(2));
  connect(browse, &QPushButton::clicked, this, &BMP_READ_DLG::OnBrowse);
  row->addWidget(browse);
  colour_ = new QButtonGroup(this);
  crop_ = new QButtonGroup(this);
  auto* options = new QHBoxLayout;
  layout->addLayout(options);
  options->addWidget(NewRadioColumn(3, {{907, 4}, {908, 5}}, colour_));
  options->addWidget(NewRadioColumn(6, {{929, 7}, {930, 8}}, crop_));
  NewButtons(layout, 9, 10, 11);
  initial_ = InitialBitmapFolder();
  SetFieldText(880, initial_);
  CheckIndex(colour_, g_BitmapUnderlay.autoColourChange == 1 ? 1 : 0);
  CheckIndex(crop_, g_BitmapUnderlay.autoCrop == 1 ? 1 : 0);
}

void BMP_READ_DLG::OnBrowse() {
  const std::string path = BrowseBitmap(this, true, FieldText(880), initial_);
  if (!path.empty()) SetFieldText(880, path);
}

// Nothing is stored until the path passes, so a refused path leaves both options, path_ and the
// remembered folder as they were.
void BMP_READ_DLG::OnOK() {
  const std::string path = TypedBitmapPath(FieldText(880), initial_);
  if (const int k = CheckBitmapPath(path); k != 0) {
    HostMessage(k);
    FocusField(880);
    return;
  }
  path_ = path;
  g_BitmapUnderlay.autoColourChange = CheckedIndex(colour_) == 1 ? 1 : 0;
  g_BitmapUnderlay.autoCrop = CheckedIndex(crop_) == 1 ? 1 : 0;
  RememberFolder(path);
  done(1);
}

// ---- Save

BMP_SAVE_DLG::BMP_SAVE_DLG(QWidget* parent)
    : FormDialog(parent, "BMP_SAVE_DLG", kSaveTexts, kBitmapSaveHelpTopic) {
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(NewLabel(1));
  auto* row = new QHBoxLayout;
  layout->addLayout(row);
  QLineEdit* edit = NewEdit(918, kPathLength);
  edit->setMinimumWidth(320);
  row->addWidget(edit);
  QPushButton* browse = NewPush(this, 920, Text(2));
  connect(browse, &QPushButton::clicked, this, &BMP_SAVE_DLG::OnBrowse);
  row->addWidget(browse);
  NewButtons(layout, 3, 4, 5);
  initial_ = InitialBitmapFolder();
  SetFieldText(918, initial_);
}

void BMP_SAVE_DLG::OnBrowse() {
  const std::string path = BrowseBitmap(this, false, FieldText(918), initial_);
  if (!path.empty()) SetFieldText(918, path);
}

// Writes no bitmap itself: it leaves the checked path in savePath and ends the form with 1 for the
// caller to act on.
void BMP_SAVE_DLG::OnOK() {
  const std::string path = TypedBitmapPath(FieldText(918), initial_);
  if (const int k = CheckBitmapPath(path); k != 0) {
    HostMessage(k);
    FocusField(918);
    return;
  }
  g_BitmapUnderlay.savePath = path;
  RememberFolder(path);
  done(1);
}

// ---- Zoom

BMP_ZOOM_DLG::BMP_ZOOM_DLG(QWidget* parent)
    : FormDialog(parent, "BMP_ZOOM_DLG", kZoomTexts, kBitmapZoomHelpTopic) {
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(NewLabel(1));
  auto* grid = new QGridLayout;
  layout->addLayout(grid);
  const struct {
    int edit, updown, label;
  } fields[] = {{883, 885, 2}, {884, 886, 3}};
  for (int i = 0; i < 2; ++i) {
    grid->addWidget(NewLabel(fields[i].label), i, 0);
    QLineEdit* edit = NewEdit(fields[i].edit, 16);
    edit->installEventFilter(this);
    // Copied out so that each lambda holds its own control number; `fields` and `i` are gone once
    // the constructor ends.
    const int control = fields[i].edit;
    connect(edit, &QLineEdit::editingFinished, this, [this, control] { OnFieldDone(control); });
    grid->addWidget(edit, i, 1);
    grid->addWidget(NewUpDown(fields[i].updown, [this, control](int d) { OnSpin(control, d); }),
                    i, 2);
  }
  sameRatio_ = new QCheckBox(Text(4), this);
  Name(sameRatio_, 912);
  layout->addWidget(sameRatio_);
  NewButtons(layout, 5, 6, 7);
  const BitmapUnderlayState& s = g_BitmapUnderlay;
  SetFieldText(883, FormatValue(s.zoomPercentX, 2));
  SetFieldText(884, FormatValue(s.zoomPercentY, 2));
  sameRatio_->setChecked(s.sameRatio == 1);
}

// Shows the message with OnFieldDone held off, since a message window can take the focus from the
// edit and so raise editingFinished in the middle of this call. The flag is lowered again before
// the focus goes back. Returns 0 for a good value, else the message number.
int BMP_ZOOM_DLG::Validate(int control, double* value) {
  const int k = CheckZoomField(FieldText(control), value);
  if (k != 0) {
    suppressValidation_ = 1;
    HostMessage(k);
    suppressValidation_ = 0;
    validationFailed_ = 1;
    FocusField(control);
  }
  return k;
}

// Runs on editingFinished, that is on Enter or loss of focus, and stays silent on bad text; OnOK,
// a spin or the key filter reports it. With the same ratio on, 150 typed in 883 is written to 884
// too.
void BMP_ZOOM_DLG::OnFieldDone(int control) {
  if (suppressValidation_ != 0 || !sameRatio_->isChecked() || FieldText(control).empty())
    return;
  double value = 0;
  if (CheckZoomField(FieldText(control), &value) != 0) return;
  SetFieldText(control, FormatValue(value, 2));
  SetFieldText(Other(control), FormatValue(value, 2));
}

void BMP_ZOOM_DLG::OnSpin(int control, int delta) {
  double value = 0;
  if (Validate(control, &value) != 0) return;
  const double next = StepValue(value, delta);
  // Both limits are allowed: a step to 1000 is taken, while one beyond it shows the message and
  // leaves the field as it was, not clamped.
  if (next < 10 || next > 1000) {
    suppressValidation_ = 1;
    HostMessage(kMsgScaleRange);
    suppressValidation_ = 0;
    return;
  }
  SetFieldText(control, FormatValue(next, 2));
  if (sameRatio_->isChecked()) SetFieldText(Other(control), FormatValue(next, 2));
}

bool BMP_ZOOM_DLG::eventFilter(QObject* watched, QEvent* event) {
  // The filter is installed before the check box is created, hence the null test.
  if (event->type() == QEvent::KeyPress && sameRatio_ != nullptr && sameRatio_->isChecked()) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    const int control = watched == Edit(883) ? 883 : watched == Edit(884) ? 884 : 0;
    if (control != 0 && (key == Qt::Key_Tab || key == Qt::Key_Return || key == Qt::Key_Enter)) {
      double value = 0;
      if (Validate(control, &value) != 0) return true;
      SetFieldText(control, FormatValue(value, 2));
      SetFieldText(Other(control), FormatValue(value, 2));
      // Tab goes on so that the focus moves; Enter ends here, so it copies the value without also
      // reaching the form's default button.
      return key != Qt::Key_Tab;
    }
  }
  return FormDialog::eventFilter(watched, event);
}

void BMP_ZOOM_DLG::OnOK() {
  double x = 0, y = 0;
  validationFailed_ = 0;
  // The || stops at the first bad field, so one press shows at most one message, with X checked
  // before Y.
  if (Validate(883, &x) != 0 || Validate(884, &y) != 0) return;
  ApplyZoomDialog(x, y, sameRatio_->isChecked() ? 1 : 0);
  done(1);
}

// Closing can take the focus from an edit and raise editingFinished; setting the flag first keeps
// OnFieldDone from rewriting fields of a form that is going away.
void BMP_ZOOM_DLG::OnCancel() {
  suppressValidation_ = 1;
  done(2);
}

// ---- Move

BMP_MOVE_DLG::BMP_MOVE_DLG(QWidget* parent)
    : FormDialog(parent, "BMP_MOVE_DLG", kMoveTexts, kBitmapMoveHelpTopic) {
  auto* layout = new QVBoxLayout(this);
  entry_ = new QButtonGroup(this);
  auto* radios = new QHBoxLayout;
  layout->addLayout(radios);
  radios->addWidget(NewRadio(888, 1, entry_));
  radios->addWidget(NewRadio(889, 2, entry_));
  layout->addWidget(NewLabel(3));
  auto* grid = new QGridLayout;
  layout->addLayout(grid);
  const struct {
    int edit, updown, label;
  } fields[] = {{890, 892, 4}, {891, 893, 5}};
  for (int i = 0; i < 2; ++i) {
    grid->addWidget(NewLabel(fields[i].label), i, 0);
    grid->addWidget(NewEdit(fields[i].edit, 16), i, 1);
    const int control = fields[i].edit;
    grid->addWidget(NewUpDown(fields[i].updown, [this, control](int d) { OnSpin(control, d); }),
                    i, 2);
  }
  NewButtons(layout, 6, 7, 8);
  const BitmapUnderlayState& s = g_BitmapUnderlay;
  SetFieldText(890, FormatValue(s.moveMmX, 3));
  SetFieldText(891, FormatValue(s.moveMmY, 3));
  CheckIndex(entry_, s.directEntry == 1 ? 1 : 0);
  // idClicked answers to user clicks, not to buttons checked by code, so the start state is
  // applied here by hand.
  EnableFields(s.directEntry == 1);
  connect(entry_, &QButtonGroup::idClicked, this, [this] { EnableFields(CheckedIndex(entry_) == 1); });
}

// The spin controls go with their edits; left enabled, they could change a value while mouse entry
// is chosen.
void BMP_MOVE_DLG::EnableFields(bool direct) {
  for (int control : {890, 891, 892, 893}) Control(control)->setEnabled(direct);
}

void BMP_MOVE_DLG::OnSpin(int control, int delta) {
  double value = 0;
  if (FieldText(control).empty()) return;
  if (const int k = CheckMoveField(FieldText(control), false, &value); k != 0) {
    HostMessage(k);
    FocusField(control);
    return;
  }
  const double next = StepValue(value, delta);
  // The limits are uneven and both included: 16383 is accepted and 16384 refused, while -16384 is
  // still allowed.
  if (next < -16384 || next > 16383) {
    HostMessage(kMsgCoordinateLimit);
    return;
  }
  SetFieldText(control, FormatValue(next, 3));
}

void BMP_MOVE_DLG::OnOK() {
  // With mouse entry the typed texts are not read, so bad text left in the disabled fields cannot
  // block the form.
  if (CheckedIndex(entry_) != 1) {
    ApplyMoveDialogMouse();
    done(1);
    return;
  }
  double x = 0, y = 0;
  // Both fields must pass before anything is applied: a good X with a bad Y moves nothing.
  for (int control : {890, 891}) {
    if (const int k = CheckMoveField(FieldText(control), false, control == 890 ? &x : &y);
        k != 0) {
      HostMessage(k);
      FocusField(control);
      return;
    }
  }
  ApplyMoveDialogDirect(x, y);
  done(1);
}

// ---- Rotate

BMP_SPIN_DLG::BMP_SPIN_DLG(QWidget* parent)
    : FormDialog(parent, "BMP_SPIN_DLG", kSpinTexts, kBitmapRotateHelpTopic) {
  auto* layout = new QVBoxLayout(this);
  entry_ = new QButtonGroup(this);
  auto* radios = new QHBoxLayout;
  layout->addLayout(radios);
  radios->addWidget(NewRadio(895, 1, entry_));
  radios->addWidget(NewRadio(896, 2, entry_));
  layout->addWidget(NewLabel(3));
  auto* row = new QHBoxLayout;
  layout->addLayout(row);
  row->addWidget(NewEdit(897, 16));
  row->addWidget(NewUpDown(898, [this](int d) { OnSpin(d); }));
  NewButtons(layout, 4, 5, 6);
  const BitmapUnderlayState& s = g_BitmapUnderlay;
  SetFieldText(897, FormatValue(s.dialogAngle, 3));
  // The move form reads the same directEntry flag, so both forms open with the kind of entry it
  // holds.
  CheckIndex(entry_, s.directEntry == 1 ? 1 : 0);
  EnableFields(s.directEntry == 1);
  connect(entry_, &QButtonGroup::idClicked, this, [this] { EnableFields(CheckedIndex(entry_) == 1); });
}

void BMP_SPIN_DLG::EnableFields(bool direct) {
  for (int control : {897, 898}) Control(control)->setEnabled(direct);
}

void BMP_SPIN_DLG::OnSpin(int delta) {
  double value = 0;
  if (FieldText(897).empty()) return;
  if (const int k = CheckAngleField(FieldText(897), false, &value); k != 0) {
    HostMessage(k);
    FocusField(897);
    return;
  }
  const double next = StepValue(value, delta);
  // Both ends are included; 180 and -180 pass as typed angles and are not folded into one.
  if (next < -180 || next > 180) {
    HostMessage(kMsgAngleRange);
    return;
  }
  SetFieldText(897, FormatValue(next, 3));
}

void BMP_SPIN_DLG::OnOK() {
  if (CheckedIndex(entry_) != 1) {
    ApplySpinDialogMouse();
    done(1);
    return;
  }
  double angle = 0;
  if (const int k = CheckAngleField(FieldText(897), false, &angle); k != 0) {
    HostMessage(k);
    FocusField(897);
    return;
  }
  ApplySpinDialogDirect(angle);
  done(1);
}

// ---- Size

BMP_SIZE_DLG::BMP_SIZE_DLG(QWidget* parent)
    : FormDialog(parent, "BMP_SIZE_DLG", kSizeTexts, kBitmapSizeHelpTopic) {
  auto* layout = new QVBoxLayout(this);
  // A local is enough: the form owns the group as its parent, so the pointer in the lambda below
  // stays valid as long as the form.
  auto* modes = new QButtonGroup(this);
  auto* grid = new QGridLayout;
  layout->addLayout(grid);
  grid->addWidget(NewRadio(926, 1, modes), 0, 0, 1, 4);
  grid->addWidget(NewLabel(2), 1, 0);
  grid->addWidget(NewEdit(909, 24), 1, 1);
  grid->addWidget(NewLabel(3), 1, 2);
  grid->addWidget(NewEdit(910, 24), 1, 3);
  grid->addWidget(NewRadio(928, 4, modes), 2, 0, 1, 4);
  grid->addWidget(NewLabel(5), 3, 0);
  grid->addWidget(NewEdit(904, 24), 3, 1);
  grid->addWidget(NewLabel(6), 3, 2);
  grid->addWidget(NewEdit(905, 24), 3, 3);
  NewButtons(layout, 7, 8, 9);
  // The sizes start at zero each time; unlike in the zoom, move and rotate forms, nothing is read
  // back from g_BitmapUnderlay.
  for (int control : {909, 910, 904, 905}) SetFieldText(control, FormatValue(0, 3));
  CheckIndex(modes, 0);
  SetMode(0);
  connect(modes, &QButtonGroup::idClicked, this,
          [this, modes] { SetMode(CheckedIndex(modes) == 1 ? 1 : 0); });
}

// mode_ and the enabled pair must change together, because OnOK picks the fields by mode_: 0 reads
// 909 and 910, 1 reads 904 and 905.
void BMP_SIZE_DLG::SetMode(int mode) {
  mode_ = mode;
  Control(909)->setEnabled(mode == 0);
  Control(910)->setEnabled(mode == 0);
  Control(904)->setEnabled(mode == 1);
  Control(905)->setEnabled(mode == 1);
}

void BMP_SIZE_DLG::OnOK() {
  const int fields[2] = {mode_ == 0 ? 909 : 904, mode_ == 0 ? 910 : 905};
  double values[2] = {0, 0};
  for (int i = 0; i < 2; ++i) {
    if (const int k = CheckSizeField(FieldText(fields[i]), mode_, &values[i]); k != 0) {
      HostMessage(k);
      FocusField(fields[i]);
      return;
    }
  }
  // Tells which field a refusal belongs to: 1 for the second, anything else for the first. In mode
  // 1, a `failed` of 1 puts the focus on 905.
  int failed = 0;
  if (ApplySizeDialog(mode_, values[0], values[1], &failed) == 0) {
    FocusField(fields[failed == 1 ? 1 : 0]);
    return;
  }
  done(1);
}

}  // namespace sq5
