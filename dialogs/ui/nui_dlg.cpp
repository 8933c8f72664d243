/*
 * Edits the sewing conditions, both the saved and the temporary ones, as a form of texts and
 * indexes. The constructor loads a SewingConditionForm and spreads it over the controls, ReadForm
 * gathers the controls into a new one, and OnOK commits that. The language found at opening is
 * kept from load to commit, so that a change can be reported. The spin handlers go through Step
 * and alter only the text of their field.
 */
#include "dialogs/ui/nui_dlg.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QVBoxLayout>

#include "app/editor_globals.h"
#include "app/message_tables.h"
#include "app/pattern_header.h"
#include "dialogs/field_checks.h"
#include "platform/ui/screen_fit.h"

using namespace sq5;

namespace {

// Text numbers counted up from 1, so kSewPitch is 3 and kSatin is 8. A name put in the middle
// shifts all that follow, which must still agree with the texts.
enum Text {
  kSavedGroup = 1, kTemporaryGroup, kSewPitch, kFeedPitch, kZigzag, kPitch, kWidth, kSatin,
  kAdvancePitch, kHZigzag, kTatami, kStaggered, kSaveSettings, kDo, kDoNot, kCorner,
  kCornerRadius, kCutCopy, kPresent, kAbsent, kDxfSpline, kSplineAngle, kAngle, kVdtJoin,
  kPltRange, kP1, kP2, kX, kY, kPltChar, kCharWidth, kCharHeight, kPfatOffset, kKeep, kDoNotKeep,
  kNeedleDisplay, kStandard, kEmphasis, kMcnReset, kReattach, kLanguageGroup, kLanguage, kSpeed,
  kFeedSpeed, kConfirmWindow, kShow, kHide, kAddPosition, kAfter, kBefore, kActive, kReference,
  kActive2, kIncrement, kPresser, kIncrementMode, kAbsoluteMode, kOk, kCancel, kHelp,
};

}  // namespace

// Builds the controls from the loaded form, which is local to this constructor. Later code has to
// go back to the controls, by number or through the stored groups and combos.
NUI_DLG::NUI_DLG(QWidget* parent) : FormDialog(parent, "NUI_DLG", kTextBase, kHelpTopic) {
  const SewingConditionForm form = LoadSewingConditionForm(&languageAtOpen_);
  auto* layout = new QVBoxLayout(this);
  // The two columns scroll where the screen is too short for them; the
  // buttons stay below in sight.
  auto* page = new ScrollingPage(this);
  auto* body = new QWidget(page);
  body->setObjectName(QStringLiteral("conditions"));
  auto* columns = new QHBoxLayout(body);
  columns->setContentsMargins(0, 0, 0, 0);
  page->setWidget(body);
  layout->addWidget(page, 1);

  // An edit with its caption in a grid row; `upDown` 0 for none.
  const auto edit = [&](QGridLayout* grid, int row, int caption, int control, int maxLength,
                        const std::string& text, QWidget* upDown = nullptr) {
    // With caption 0 the first column stays free, and the edit keeps its place in the second.
    if (caption != 0) grid->addWidget(NewLabel(caption), row, 0);
    QLineEdit* line = NewEdit(control, maxLength);
    line->setText(UiText(text));
    grid->addWidget(line, row, 1);
    if (upDown != nullptr) grid->addWidget(upDown, row, 2);
  };
  // A titled group of two radios.
  const auto radios = [&](QVBoxLayout* column, int title, int first, int firstText, int second,
                          int secondText, int checked) {
    QGroupBox* box = NewGroup(title);
    auto* row = new QHBoxLayout(box);
    auto* group = new QButtonGroup(this);
    // The order of the two radios matters: the form holds the choice as an index, set here through
    // CheckIndex and read back in ReadForm through CheckedIndex.
    row->addWidget(NewRadio(first, firstText, group));
    row->addWidget(NewRadio(second, secondText, group));
    row->addStretch();
    CheckIndex(group, checked);
    column->addWidget(box);
    // The group is returned because ReadForm needs it later; the dialog is its parent and deletes
    // it.
    return group;
  };
  // A titled group of edits (caption, control, text).
  struct Row {
    int caption, control;
    // Points into the local form, which is enough because the text is copied into the edit before
    // the constructor ends.
    const std::string* text;
  };
  const auto edits = [&](QVBoxLayout* column, int title, std::initializer_list<Row> rows) {
    QGroupBox* box = NewGroup(title);
    auto* grid = new QGridLayout(box);
    int r = 0;
    // Each edit made here takes up to 8 characters; fields with a tighter limit are cut down after
    // the call.
    for (const Row& row : rows) edit(grid, r++, row.caption, row.control, 8, *row.text);
    column->addWidget(box);
  };

  // Saved items: two columns inside one group.
  QGroupBox* saved = NewGroup(kSavedGroup);
  auto* savedColumns = new QHBoxLayout(saved);
  auto* left = new QVBoxLayout;
  auto* middle = new QVBoxLayout;
  savedColumns->addLayout(left);
  savedColumns->addLayout(middle);
  {
    auto* grid = new QGridLayout;
    // The edit sits in column 1 and its spin control in column 2. The handler is bound to this one
    // field, so the spin control need not know which edit it serves.
    edit(grid, 0, kSewPitch, kNuiSewPitch, 8, form.sewPitch,
         NewUpDown(kNuiSewPitchSpin, [this](int d) { OnSpin410(d); }));
    edit(grid, 1, kFeedPitch, kNuiFeedPitch, 8, form.feedPitch,
         NewUpDown(kNuiFeedPitchSpin, [this](int d) { OnSpin425(d); }));
    left->addLayout(grid);
  }
  edits(left, kZigzag, {{kPitch, kNuiZigzagPitch, &form.zigzagPitch},
                        {kWidth, kNuiZigzagWidth, &form.zigzagWidth}});
  edits(left, kSatin, {{kAdvancePitch, kNuiSatinPitch, &form.satinPitch}});
  edits(left, kHZigzag, {{kAdvancePitch, kNuiHZigzagPitch, &form.hZigzagPitch}});
  edits(left, kTatami, {{kAdvancePitch, kNuiTatamiPitch, &form.tatamiPitch}});
  edits(left, kStaggered, {{kAdvancePitch, kNuiStaggeredPitch, &form.staggeredPitch},
                           {kWidth, kNuiStaggeredWidth, &form.staggeredWidth}});
  save_ = radios(left, kSaveSettings, 713, kDo, 714, kDoNot, form.save);
  left->addStretch();
  edits(middle, kCorner, {{kCornerRadius, kNuiCornerRadius, &form.cornerRadius}});
  cutCopy_ = radios(middle, kCutCopy, 644, kPresent, 647, kAbsent, form.cutCopy);
  dxfSpline_ = radios(middle, kDxfSpline, 1317, kDo, 1318, kDoNot, form.dxfSpline);
  edits(middle, kSplineAngle, {{kAngle, kNuiAngle, &form.angle}});
  // Has to follow the call above, since Edit looks the field up by its number.
  Edit(kNuiAngle)->setMaxLength(3);
  vdtJoin_ = radios(middle, kVdtJoin, 386, kDo, 389, kDoNot, form.vdtJoin);
  {
    QGroupBox* box = NewGroup(kPltRange);
    auto* grid = new QGridLayout(box);
    grid->addWidget(NewLabel(kX), 0, 1);
    grid->addWidget(NewLabel(kY), 0, 2);
    grid->addWidget(NewLabel(kP1), 1, 0);
    grid->addWidget(NewLabel(kP2), 2, 0);
    // Listed as P1 X, P1 Y, P2 X, P2 Y, the order on which the cell formula below relies.
    const std::pair<int, const std::string*> cells[] = {
        {kNuiPltP1X, &form.pltP1X}, {kNuiPltP1Y, &form.pltP1Y}, {kNuiPltP2X, &form.pltP2X},
        {kNuiPltP2Y, &form.pltP2Y}};
    for (int i = 0; i < 4; ++i) {
      QLineEdit* line = NewEdit(cells[i].first, 8);
      line->setText(UiText(*cells[i].second));
      // Row 0 and column 0 are taken by the captions. Entry 2, P2 X, lands in row 1 + 2 / 2 = 2
      // and column 1 + 2 % 2 = 1.
      grid->addWidget(line, 1 + i / 2, 1 + i % 2);
    }
    middle->addWidget(box);
  }
  edits(middle, kPltChar, {{kCharWidth, kNuiCharWidth, &form.charWidth},
                           {kCharHeight, kNuiCharHeight, &form.charHeight}});
  pfat_ = radios(middle, kPfatOffset, 715, kKeep, 716, kDoNotKeep, form.pfatOffset);
  middle->addStretch();
  columns->addWidget(saved);

  // Temporary items.
  QGroupBox* temporary = NewGroup(kTemporaryGroup);
  auto* temp = new QVBoxLayout(temporary);
  {
    auto* grid = new QGridLayout;
    edit(grid, 0, kSpeed, kNuiSpeed, 8, form.speed,
         NewUpDown(kNuiSpeedSpin, [this](int d) { OnSpin404(d); }));
    grid->addWidget(NewLabel(kFeedSpeed), 1, 0);
    feedSpeed_ = NewCombo(kNuiFeedSpeed);
    // The list counts down: index 0 shows kFeedSpeedEntries and the last index shows 1. The form
    // keeps the index, not the number shown, so a change of this order would change the meaning of
    // feedSpeedIndex.
    for (int i = 0; i < kFeedSpeedEntries; ++i)
      feedSpeed_->addItem(QString::number(kFeedSpeedEntries - i));
    feedSpeed_->setCurrentIndex(form.feedSpeedIndex);
    grid->addWidget(feedSpeed_, 1, 1);
    temp->addLayout(grid);
  }
  confirm_ = radios(temp, kConfirmWindow, 433, kShow, 435, kHide, form.confirmWindow);
  addAfter_ = radios(temp, kAddPosition, 638, kAfter, 640, kBefore, form.addAfter);
  edits(temp, kActive, {{kReference, kNuiActiveBase, &form.activeBase}});
  // The reference value is limited to 3 characters, and the increment below to 4.
  Edit(kNuiActiveBase)->setMaxLength(3);
  edits(temp, kActive2, {{kIncrement, kNuiActive2, &form.active2}});
  Edit(kNuiActive2)->setMaxLength(4);
  {
    QGroupBox* box = NewGroup(kPresser);
    auto* grid = new QGridLayout(box);
    // Built by hand instead of with the radios helper, because the reference edit shares the box
    // with the two radios.
    presser_ = new QButtonGroup(this);
    grid->addWidget(NewRadio(462, kIncrementMode, presser_), 0, 0);
    grid->addWidget(NewRadio(466, kAbsoluteMode, presser_), 0, 1);
    CheckIndex(presser_, form.presserIncrement);
    grid->addWidget(NewLabel(kReference), 1, 0);
    QLineEdit* line = NewEdit(kNuiPresserBase, 3);
    line->setText(UiText(form.presserBase));
    grid->addWidget(line, 1, 1);
    temp->addWidget(box);
  }
  temp->addStretch();

  auto* right = new QVBoxLayout;
  right->addWidget(temporary);
  needle_ = radios(right, kNeedleDisplay, 391, kStandard, 393, kEmphasis, form.needleDisplay);
  {
    QGroupBox* box = NewGroup(kMcnReset);
    auto* row = new QHBoxLayout(box);
    mcnReset_ = new QCheckBox(Text(kReattach), this);
    Name(mcnReset_, kNuiMcnReset);
    mcnReset_->setChecked(form.mcnReset != 0);
    row->addWidget(mcnReset_);
    right->addWidget(box);
  }
  {
    QGroupBox* box = NewGroup(kLanguageGroup);
    auto* row = new QHBoxLayout(box);
    row->addWidget(NewLabel(kLanguage));
    language_ = NewCombo(kNuiLanguage);
    // The item order is the language number, which ReadForm takes straight from the position in
    // the list.
    for (int i = 0; i < 3; ++i) {
      const char* name = g_LanguageNameTable != nullptr ? g_LanguageNameTable[i] : nullptr;
      language_->addItem(UiText(name));
    }
    // A language outside 0 to 2 selects nothing. ReadForm then returns -1 unless the user picks
    // one.
    language_->setCurrentIndex(form.language >= 0 && form.language < 3 ? form.language : -1);
    row->addWidget(language_);
    right->addWidget(box);
  }
  right->addStretch();
  columns->addLayout(right);
  NewButtons(layout, kOk, kCancel, kHelp);
}

// Takes the controls as they stand, without any check; judging the texts is left to the commit.
// The commit sees just this struct, so a control added to the constructor needs a line here too,
// or its input is lost.
SewingConditionForm NUI_DLG::ReadForm() const {
  SewingConditionForm f;
  f.speed = FieldText(kNuiSpeed);
  f.sewPitch = FieldText(kNuiSewPitch);
  f.feedPitch = FieldText(kNuiFeedPitch);
  f.zigzagPitch = FieldText(kNuiZigzagPitch);
  f.zigzagWidth = FieldText(kNuiZigzagWidth);
  f.satinPitch = FieldText(kNuiSatinPitch);
  f.hZigzagPitch = FieldText(kNuiHZigzagPitch);
  f.tatamiPitch = FieldText(kNuiTatamiPitch);
  f.staggeredPitch = FieldText(kNuiStaggeredPitch);
  f.staggeredWidth = FieldText(kNuiStaggeredWidth);
  f.cornerRadius = FieldText(kNuiCornerRadius);
  f.angle = FieldText(kNuiAngle);
  f.pltP1X = FieldText(kNuiPltP1X);
  f.pltP1Y = FieldText(kNuiPltP1Y);
  f.pltP2X = FieldText(kNuiPltP2X);
  f.pltP2Y = FieldText(kNuiPltP2Y);
  f.charWidth = FieldText(kNuiCharWidth);
  f.charHeight = FieldText(kNuiCharHeight);
  f.activeBase = FieldText(kNuiActiveBase);
  f.active2 = FieldText(kNuiActive2);
  f.presserBase = FieldText(kNuiPresserBase);
  // No selection counts as index 0, the first and highest entry. The language below has no such
  // fallback and may be -1.
  f.feedSpeedIndex = feedSpeed_->currentIndex() < 0 ? 0 : feedSpeed_->currentIndex();
  f.confirmWindow = CheckedIndex(confirm_);
  f.addAfter = CheckedIndex(addAfter_);
  f.cutCopy = CheckedIndex(cutCopy_);
  f.save = CheckedIndex(save_);
  f.presserIncrement = CheckedIndex(presser_);
  f.dxfSpline = CheckedIndex(dxfSpline_);
  f.vdtJoin = CheckedIndex(vdtJoin_);
  f.needleDisplay = CheckedIndex(needle_);
  f.pfatOffset = CheckedIndex(pfat_);
  // The check box is stored as 0 or 1, in line with the test for nonzero in the constructor.
  f.mcnReset = mcnReset_->isChecked() ? 1 : 0;
  f.language = language_->currentIndex();
  return f;
}

// Reads the form, commits it and closes only if no control was refused.
void NUI_DLG::OnOK() {
  SewingConditionForm form = ReadForm();
  // The form is passed by pointer because the commit may rewrite texts in it; three of them are
  // shown again below.
  const SewingConditionResult result = CommitSewingConditionForm(this, &form, languageAtOpen_);
  // The cut decimals show as they were taken.
  SetFieldText(kNuiCornerRadius, form.cornerRadius);
  // These go back before the result is tested, so the user sees the rewritten values even when
  // some other field is refused.
  SetFieldText(kNuiCharWidth, form.charWidth);
  SetFieldText(kNuiCharHeight, form.charHeight);
  // The dialog stays open with the focus in the refused field, and languageChanged_ is not
  // touched.
  if (result.failedControl != 0) {
    FocusField(result.failedControl);
    return;
  }
  // Set before done, so that it is in place when the dialog ends.
  languageChanged_ = result.languageChanged;
  done(1);
}

// Shared frame of the spin handlers: it fetches the text, lets the step function change a copy and
// writes that back only if the step was accepted. An empty field returns at once without taking
// the focus; in the other cases the focus goes to the field.
void NUI_DLG::Step(int control, const std::function<bool(std::string*)>& step) {
  std::string text = FieldText(control);
  if (text.empty()) return;
  if (step(&text)) SetFieldText(control, text);
  FocusField(control);
}

// The upper limit is asked for at each click, so it follows the current model rather than the one
// at opening.
void NUI_DLG::OnSpin404(int delta) {
  Step(kNuiSpeed, [&](std::string* text) {
    return StepSpeedText(this, text, delta, CurrentModelLargestSpeed());
  });
}

// Steps with the current model's resolution between the sewing-pitch limits, which are read at the
// click. The text is changed in place through the pointer that Step supplies.
void NUI_DLG::OnSpin410(int delta) {
  Step(kNuiSewPitch, [&](std::string* text) {
    return StepPitchText(this, text, delta, CurrentModelResolution(), g_MinSewPitch,
                         g_MaxSewPitch);
  });
}

// Works like the sewing pitch but against the feed-pitch limits; mixing up the two pairs would let
// a value through that belongs to the other field.
void NUI_DLG::OnSpin425(int delta) {
  Step(kNuiFeedPitch, [&](std::string* text) {
    return StepPitchText(this, text, delta, CurrentModelResolution(), g_MinFeedPitch,
                         g_MaxFeedPitch);
  });
}
