/*
 * Lets the user edit the print settings in a page set-up dialog and pick in a second dialog which
 * machine commands are printed. PRSET_DLG loads g_PatternSettings into form_, builds its controls
 * and sets them from form_. Its OnOK goes the other way, reading the controls into form_ and
 * handing that to CommitPageSetupForm, which reports a failing field. PR_MCNINF_SET_DLG works on
 * g_McnPrintFlags and commits them on its own OK, apart from form_, so a later Cancel in the page
 * dialog does not take them back.
 */
#include "dialogs/ui/print_dlgs.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "app/pattern_header.h"
#include "dialogs/field_checks.h"
#include "platform/ui/dialog_registry.h"
#include "platform/ui/two_columns.h"

namespace {

// Texts of the page set-up dialog (kTextBase + n).
enum PageText {
  // The values are fixed offsets into the text table, so an entry may not be renumbered on its
  // own. For example, kOutput is text 65337 + 19 = 65356.
  kCaption = 0, kPaper = 1, kA4 = 2, kB4 = 3, kA3 = 4, kOrientation = 5, kPortrait = 6,
  kLandscape = 7, kMargins = 8, kTop = 9, kLeft = 10, kRight = 11, kBottom = 12, kAxes = 13,
  kPrint = 14, kNoPrint = 15, kEditSize = 16, kNeedlePoints = 17, kInfo = 18, kOutput = 19,
  kColourPrint = 20, kMonochrome = 21, kStitchWidth = 22, kShapeWidth = 23, kGrid = 24,
  kPrintGrid = 25, kNoGrid = 26, kCross = 27, kLattice = 28, kSpacing = 29, kGridColour = 30,
  kColourButton = 31, kCommands = 32, kOk = 33, kCancel = 34, kHelp = 35, kGridForm = 36,
};

// Texts of the command print selection (kTextBase + n): 0 caption, 1 and 2
// the column heads, 3 + i the label of flag i, then the buttons.
enum McnText { kMcnCaption = 0, kMcnMarks = 1, kMcnParameters = 2, kMcnFirstLabel = 3,
               // The labels of the 45 flags fill 3 to 47, so the buttons start at 48. A further
               // flag, with i = 45, would take number 48 and show the text of the select-all
               // button.
               kMcnSelectAll = 48, kMcnClearAll = 49, kMcnOk = 50, kMcnCancel = 51,
               kMcnHelp = 52 };

// Control number of each flag's check box, in the order of g_McnPrintFlags. It has to be a table
// because the numbers have gaps: flag 27 is 30754 but flag 28 is 30757.
constexpr int kMcnCheckControls[kMcnPrintFlagCount] = {
    30727, 30728, 30729, 30730, 30731, 30732, 30733, 30734, 30735, 30736, 30737, 30738,
    30739, 30740, 30741, 30742, 30743, 30744, 30745, 30746, 30747, 30748, 30749, 30750,
    30751, 30752, 30753, 30754, 30757, 30760, 30761, 30762, 30763, 30766, 30769, 30770,
    30771, 30772, 30774, 30775, 30776, 30777, 30780, 30781, 30782};

// The stored colour keeps red in the lowest byte, then green, then blue. 0x00FF8040 gives red 64,
// green 128 and blue 255.
QColor FromColourRef(uint32_t c) { return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF); }
// The inverse of FromColourRef: 64, 128 and 255 pack back into 0x00FF8040. Alpha is dropped and
// the top byte stays zero.
uint32_t ToColourRef(const QColor& c) {
  return static_cast<uint32_t>(c.red()) | static_cast<uint32_t>(c.green()) << 8 |
         static_cast<uint32_t>(c.blue()) << 16;
}

}  // namespace

// form_ and colour_ are working values, so Cancel leaves g_PatternSettings as it was. The controls
// are all created first and given their values in one block at the end.
PRSET_DLG::PRSET_DLG(QWidget* parent)
    : FormDialog(parent, "PRSET_DLG", kTextBase, kHelpTopic),
      form_(sq5::LoadPageSetupForm(g_PatternSettings)),
      colour_(FromColourRef(static_cast<uint32_t>(g_PatternSettings.gridPrintColour))) {
  const sq5::TwoColumns columns = sq5::LayOutInTwoColumns(this);
  QVBoxLayout* const layout = columns.whole;
  QVBoxLayout* const left = columns.left;
  QVBoxLayout* const right = columns.right;
  // Creates a button group, stores it in the given member and returns it, so that the member is
  // set within the call that fills the group.
  const auto group = [this](QButtonGroup** out) {
    *out = new QButtonGroup(this);
    return *out;
  };
  // The order of the pairs is the index kept in the form: paperIndex 0 is A4, 1 is B4 and 2 is A3.
  // The same holds for the other radio columns.
  left->addWidget(NewRadioColumn(kPaper, {{705, kA4}, {706, kB4}, {707, kA3}}, group(&paper_)));
  left->addWidget(NewRadioColumn(kOrientation, {{694, kPortrait}, {695, kLandscape}},
                                 group(&orientation_)));
  QGroupBox* margins = NewGroup(kMargins);
  auto* grid = new QGridLayout(margins);
  // Ties each margin's label, edit and arrow control to its string in form_, so one loop can build
  // all four rows.
  const struct { int text, edit, spin; const std::string* value; } rows[] = {
      {kTop, sq5::kPsMarginTop, 404, &form_.top}, {kLeft, sq5::kPsMarginLeft, 421, &form_.left},
      {kRight, sq5::kPsMarginRight, 425, &form_.right},
      {kBottom, sq5::kPsMarginBottom, 410, &form_.bottom}};
  int line = 0;
  for (const auto& row : rows) {
    grid->addWidget(NewLabel(row.text), line, 0);
    QLineEdit* edit = NewEdit(row.edit, 2);
    edit->setText(QString::fromStdString(*row.value));
    grid->addWidget(edit, line, 1);
    // The arrow callback runs long after this loop, when row and rows are gone, so it captures a
    // copy of the number.
    const int control = row.edit;
    grid->addWidget(NewUpDown(row.spin, [this, control](int d) { OnMarginArrow(control, d); }),
                    line, 2);
    ++line;
  }
  left->addWidget(margins);
  // The print choice comes first and so has index 0. The settings further down and OnOK rely on
  // that when they turn a bool into 0 or 1 and back.
  const auto printNoPrint = [&](int text, int yes, int no, QButtonGroup** out) {
    return NewRadioColumn(text, {{yes, kPrint}, {no, kNoPrint}}, group(out));
  };
  right->addWidget(printNoPrint(kAxes, 696, 697, &axes_));
  right->addWidget(printNoPrint(kEditSize, 698, 699, &editArea_));
  right->addWidget(printNoPrint(kNeedlePoints, 700, 702, &needlePoints_));
  right->addWidget(printNoPrint(kInfo, 704, 708, &info_));
  right->addWidget(NewRadioColumn(kOutput, {{703, kColourPrint}, {701, kMonochrome}},
                                  group(&colourMode_)));
  auto* widths = new QGridLayout;
  widths->addWidget(NewLabel(kStitchWidth), 0, 0);
  sewingWidth_ = NewCombo(414);
  widths->addWidget(sewingWidth_, 0, 1);
  widths->addWidget(NewLabel(kShapeWidth), 1, 0);
  shapeWidth_ = NewCombo(417);
  widths->addWidget(shapeWidth_, 1, 1);
  // Item text is the index plus one: index 0 shows 1 and index 4 shows 5. The form keeps the
  // index, not the width shown.
  for (int i = 1; i <= 5; ++i) {
    sewingWidth_->addItem(QString::number(i));
    shapeWidth_->addItem(QString::number(i));
  }
  right->addLayout(widths);
  QGroupBox* gridBox = NewGroup(kGrid);
  auto* gridLayout = new QGridLayout(gridBox);
  gridLayout->addWidget(NewRadioColumn(kGrid, {{709, kPrintGrid}, {710, kNoGrid}}, group(&grid_)),
                        0, 0);
  gridLayout->addWidget(NewRadioColumn(kGridForm, {{711, kCross}, {712, kLattice}},
                                       group(&gridShape_)),
                        0, 1);
  gridLayout->addWidget(NewLabel(kSpacing), 1, 0);
  QLineEdit* spacing = NewEdit(sq5::kPsGridSpacing, 6);
  spacing->setText(QString::fromStdString(form_.spacing));
  gridLayout->addWidget(spacing, 1, 1);
  gridLayout->addWidget(NewUpDown(429, [this](int d) { OnSpacingArrow(d); }), 1, 2);
  gridLayout->addWidget(NewLabel(kGridColour), 2, 0);
  // The blanks only give the label its width; the colour appears as its background.
  swatch_ = new QLabel(QString(17, QLatin1Char(' ')), this);
  Name(swatch_, 579);
  // Without this the label would not paint the window colour that ShowColour puts in its palette.
  swatch_->setAutoFillBackground(true);
  swatch_->setFrameShape(QFrame::Box);
  gridLayout->addWidget(swatch_, 2, 1);
  auto* colourButton = new QPushButton(Text(kColourButton), this);
  Name(colourButton, 394);
  // Push buttons in a Qt dialog are auto-default, so Enter could press this one; switching that
  // off keeps Enter for the others.
  colourButton->setAutoDefault(false);
  connect(colourButton, &QPushButton::clicked, this, [this] {
    const QColor chosen = QColorDialog::getColor(colour_, this);
    // Cancelling the colour dialog returns an invalid colour, and the present one is then kept.
    if (chosen.isValid()) SetGridColour(chosen);
  });
  gridLayout->addWidget(colourButton, 2, 2);
  // Under the margins, beside the print choices: the dialog fits a screen
  // 768 pixels high.
  left->addWidget(gridBox);
  left->addStretch(1);
  right->addStretch(1);
  auto* commands = new QPushButton(Text(kCommands), this);
  Name(commands, 397);
  commands->setAutoDefault(false);
  connect(commands, &QPushButton::clicked, this, [this] { OnCommandSelection(); });
  layout->addWidget(commands);
  NewButtons(layout, kOk, kCancel, kHelp);

  // Flags map to index 0 for print and 1 for no print, matching the order in which the radios were
  // added.
  CheckIndex(paper_, form_.paperIndex);
  CheckIndex(orientation_, form_.orientationIndex);
  CheckIndex(axes_, form_.axes ? 0 : 1);
  CheckIndex(editArea_, form_.editArea ? 0 : 1);
  CheckIndex(needlePoints_, form_.needlePoints ? 0 : 1);
  CheckIndex(info_, form_.managementInfo ? 0 : 1);
  CheckIndex(colourMode_, form_.colourIndex);
  CheckIndex(grid_, form_.grid ? 0 : 1);
  CheckIndex(gridShape_, form_.gridShapeIndex);
  sewingWidth_->setCurrentIndex(form_.sewingWidthIndex);
  shapeWidth_->setCurrentIndex(form_.shapeWidthIndex);
  ShowColour();
}

// Changes a copy of the label's palette and sets it back, so the other palette colours stay. Needs
// swatch_, so the constructor calls it last.
void PRSET_DLG::ShowColour() {
  QPalette palette = swatch_->palette();
  palette.setColor(QPalette::Window, colour_);
  swatch_->setPalette(palette);
}

// The new colour is held in colour_ and reaches form_.gridColour only in OnOK.
void PRSET_DLG::SetGridColour(const QColor& colour) {
  colour_ = colour;
  ShowColour();
  update();
}

// StepMargin works on a local copy of the field text. A nonzero result is a message number, and
// the field then keeps what the user typed; either way the focus returns to the field.
void PRSET_DLG::OnMarginArrow(int control, int delta) {
  std::string text = FieldText(control);
  const int message = sq5::StepMargin(&text, delta);
  if (message != 0) {
    sq5::ShowErrorMessage(this, message);
    FocusField(control);
    return;
  }
  SetFieldText(control, text);
  FocusField(control);
}

// Works like OnMarginArrow, but with the step rule of the grid spacing and one fixed field.
void PRSET_DLG::OnSpacingArrow(int delta) {
  std::string text = FieldText(sq5::kPsGridSpacing);
  const int message = sq5::StepGridSpacing(&text, delta);
  if (message != 0) {
    sq5::ShowErrorMessage(this, message);
    FocusField(sq5::kPsGridSpacing);
    return;
  }
  SetFieldText(sq5::kPsGridSpacing, text);
  FocusField(sq5::kPsGridSpacing);
}

// The selection dialog saves its own flags, so its result needs no handling here.
void PRSET_DLG::OnCommandSelection() {
  PR_MCNINF_SET_DLG dialog(this);
  dialog.DoModal();
  update();
}

// Reads every control back into form_ before anything is committed. Margins and spacing are passed
// as raw text, and checking them is left to CommitPageSetupForm.
void PRSET_DLG::OnOK() {
  form_.paperIndex = CheckedIndex(paper_);
  form_.orientationIndex = CheckedIndex(orientation_);
  form_.axes = CheckedIndex(axes_) == 0;
  form_.editArea = CheckedIndex(editArea_) == 0;
  form_.needlePoints = CheckedIndex(needlePoints_) == 0;
  form_.managementInfo = CheckedIndex(info_) == 0;
  form_.colourIndex = CheckedIndex(colourMode_);
  form_.grid = CheckedIndex(grid_) == 0;
  form_.gridShapeIndex = CheckedIndex(gridShape_);
  form_.sewingWidthIndex = sewingWidth_->currentIndex();
  form_.shapeWidthIndex = shapeWidth_->currentIndex();
  form_.top = FieldText(sq5::kPsMarginTop);
  form_.bottom = FieldText(sq5::kPsMarginBottom);
  form_.left = FieldText(sq5::kPsMarginLeft);
  form_.right = FieldText(sq5::kPsMarginRight);
  form_.spacing = FieldText(sq5::kPsGridSpacing);
  form_.gridColour = ToColourRef(colour_);
  int message = 0;
  // The result is 0 for success, -1 for an empty field, and otherwise a value handed on to
  // FinishOK.
  const int failed = sq5::CommitPageSetupForm(form_, &g_PatternSettings, &message);
  if (failed != 0) sq5::ShowErrorMessage(this, message);
  // An empty field is reported without moving the focus.
  if (failed == -1) return;
  FinishOK(failed);
}

// There is no range check: i must be from 0 to kMcnPrintFlagCount - 1.
int PR_MCNINF_SET_DLG::CheckControl(int i) { return kMcnCheckControls[i]; }

// Flags below kMcnKindFlagCount go under the marks heading and the rest under parameters. One
// index i links the label, control number, check box and flag.
PR_MCNINF_SET_DLG::PR_MCNINF_SET_DLG(QWidget* parent)
    : FormDialog(parent, "PR_MCNINF_SET_DLG", kTextBase, kHelpTopic) {
  auto* layout = new QVBoxLayout(this);
  auto* columns = new QHBoxLayout;
  layout->addLayout(columns);
  QGroupBox* marks = NewGroup(kMcnMarks);
  QGroupBox* parameters = NewGroup(kMcnParameters);
  auto* markGrid = new QGridLayout(marks);
  auto* parameterGrid = new QVBoxLayout(parameters);
  for (int i = 0; i < kMcnPrintFlagCount; ++i) {
    checks_[i] = new QCheckBox(Text(kMcnFirstLabel + i), this);
    Name(checks_[i], kMcnCheckControls[i]);
    // Any nonzero flag shows as checked, and OnOK writes it back as 1.
    checks_[i]->setChecked(g_McnPrintFlags[i] != 0);
    // Fills the marks downwards, 14 to a column: index 13 is the last row of column 0, and index
    // 16 would be row 2 of column 1.
    if (i < kMcnKindFlagCount) markGrid->addWidget(checks_[i], i % 14, i / 14);
    else parameterGrid->addWidget(checks_[i]);
  }
  columns->addWidget(marks);
  columns->addWidget(parameters);
  auto* buttons = new QHBoxLayout;
  auto* all = new QPushButton(Text(kMcnSelectAll), this);
  Name(all, 30783);
  auto* none = new QPushButton(Text(kMcnClearAll), this);
  Name(none, 30785);
  for (QPushButton* b : {all, none}) {
    b->setAutoDefault(false);
    buttons->addWidget(b);
  }
  connect(all, &QPushButton::clicked, this, [this] { SelectAll(true); });
  connect(none, &QPushButton::clicked, this, [this] { SelectAll(false); });
  layout->addLayout(buttons);
  NewButtons(layout, kMcnOk, kMcnCancel, kMcnHelp);
}

// Only the boxes change; the flags follow on OK, so Cancel still undoes a select-all.
void PR_MCNINF_SET_DLG::SelectAll(bool on) {
  for (QCheckBox* check : checks_) check->setChecked(on);
}

// Collects all the flags in a local array and commits them in one call. There is no field to
// check, so FinishOK always gets 0.
void PR_MCNINF_SET_DLG::OnOK() {
  int flags[kMcnPrintFlagCount] = {};
  for (int i = 0; i < kMcnPrintFlagCount; ++i) flags[i] = checks_[i]->isChecked() ? 1 : 0;
  sq5::CommitMcnPrintFlags(flags);
  FinishOK(0);
}

namespace sq5 {

// Registers both dialogs under their template numbers. The command button in PRSET_DLG creates the
// selection dialog directly and does not use this entry.
void RegisterPrintDialogs() {
  RegisterDialog(PRSET_DLG::kTemplate, [](QWidget* parent) {
    PRSET_DLG dialog(parent);
    return dialog.DoModal();
  });
  RegisterDialog(PR_MCNINF_SET_DLG::kTemplate, [](QWidget* parent) {
    PR_MCNINF_SET_DLG dialog(parent);
    return dialog.DoModal();
  });
}

}  // namespace sq5
