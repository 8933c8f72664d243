/*
 * Asks for the machine model, edit rectangle and clamp choice of a new pattern and, on OK, resets
 * the editor and applies them. The base class supplies the model choice, and a newly chosen model
 * refills the corner fields with its own area. The edit size is checked before any editor state is
 * touched, so a rejected entry leaves the current pattern alone. After that the order is fixed:
 * release the tools, reset, load the model's settings, then set the area.
 */
#include "dialogs/ui/sinki_dlg.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QGridLayout>
#include <QLabel>
#include <QGroupBox>
#include <QLineEdit>
#include <QVBoxLayout>
#include <cstdio>

#include "app/model_table.h"
#include "app/notifications.h"
#include "app/pattern_header.h"
#include "app/settings.h"
#include "dialogs/field_checks.h"
#include "dialogs/model_choices.h"
#include "platform/ui/dialog_registry.h"
#include "view/bar_commands.h"
#include "view/editor_context.h"
#include "view/tool_selector.h"

using namespace sq5;

namespace {

// 0 caption, 1 kind, 2 model, 3 resolution, 4 OK, 5 Cancel, 6 Help,
// 7 edit-size group, 8-11 its four corner labels, 12 clamp group,
// 13 without and 14 with auto-reverse.
constexpr int kTexts = 16500;
constexpr int kHelpTopic = 4002;

// Three decimals show each thousandth, so no digit is lost: 12345 becomes "12.345".
QString Millimetres(int32_t units) {
  char text[32];
  std::snprintf(text, sizeof text, "%.3f", static_cast<double>(units) * 0.001);
  return QString::fromLatin1(text);
}

}  // namespace

SINKI_DLG::SINKI_DLG(QWidget* parent) : ModelChoiceDialog(parent, "SINKI_DLG", kTexts, kHelpTopic) {
  QGroupBox* size = NewGroup(7);
  auto* grid = new QGridLayout(size);
  for (int i = 0; i < 4; ++i) {
    // Two caption and field pairs per row: i = 3 puts its caption in row 1, column 2 and its field
    // in column 3.
    grid->addWidget(NewLabel(8 + i), i / 2, (i % 2) * 2);
    grid->addWidget(NewEdit(kEditFields[i], 11), i / 2, (i % 2) * 2 + 1);
  }
  layout()->addWidget(size);
  clampReverse_ = new QButtonGroup(this);
  clampGroup_ = NewRadioColumn(12, {{382, 13}, {383, 14}}, clampReverse_);
  layout()->addWidget(clampGroup_);
  AddButtons(true);
  // The radio starts at "without" at every opening.
  CheckIndex(clampReverse_, 0);
  const MachineModelRecord* model = GetModelRecord(ChosenModel());
  // An edit area already set takes precedence over the model's own; four zeros count as not set.
  const bool areaSet = g_EditArea[0] != 0 || g_EditArea[1] != 0 || g_EditArea[2] != 0 ||
                       g_EditArea[3] != 0;
  if (areaSet)
    ShowCorners(g_EditArea);
  else if (model != nullptr)
    ShowCorners(model->editArea);
  clampGroup_->setEnabled(model != nullptr && model->clampReverseAvailable != 0);
}

void SINKI_DLG::ShowCorners(const int32_t (&corners)[4]) {
  for (int i = 0; i < 4; ++i) Edit(kEditFields[i])->setText(Millimetres(corners[i]));
}

void SINKI_DLG::ModelChosen(int modelIndex) {
  const MachineModelRecord* model = GetModelRecord(modelIndex);
  if (model == nullptr) return;
  // Replaces whatever was typed into the corner fields before.
  ShowCorners(model->editArea);
  clampGroup_->setEnabled(model->clampReverseAvailable != 0);
}

void SINKI_DLG::OnOK() {
  // Without a choice (an empty model table) there is nothing to apply.
  const int index = ChosenModel();
  if (index < 0) return;
  std::string texts[4];
  for (int i = 0; i < 4; ++i) texts[i] = FieldText(kEditFields[i]);
  int64_t units[4] = {};
  int field = 0;
  // A result of 0 or more is the message to show, and a negative one means the entries are valid.
  // On an error, field tells which entry gets the focus.
  if (const int message = ReadNewPatternEditSize(texts, index, units, &field); message >= 0) {
    FocusField(kEditFields[field]);
    ShowErrorMessage(this, message);
    return;
  }
  ReleaseAllTools(0);
  // The reset empties the pattern settings, the model's among them: it
  // comes first, then the chosen model and the edit area are applied.
  ResetEditorGlobals(0);
  const int reverse = CheckedIndex(clampReverse_) == 1 ? 1 : 0;
  LoadSewingConditionSettings(index, static_cast<uint8_t>(reverse));
  for (int i = 0; i < 4; ++i) g_EditArea[i] = static_cast<int32_t>(units[i]);
  // The corners are ordered left X, top Y, right X, bottom Y, with Y growing upwards. Corners
  // -50000, 30000, 50000, -30000 give a width of 100000 and a height of 60000.
  g_SewingAreaX = static_cast<int32_t>(units[2] - units[0]);
  g_SewingAreaY = static_cast<int32_t>(units[1] - units[3]);
  ShowDialogBarValues(0);
  sq5::PublishDocumentData(1);
  done(1);
}

void SINKI_DLG::OnCancel() { done(kCancelled); }

int SINKI_DLG::DoModal() {
  const int result = exec();
  // Turns Qt's plain rejection, 0, into the cancel value, so callers have one value to test for.
  return result == QDialog::Rejected ? kCancelled : result;
}

namespace sq5 {

void RegisterStartDialogs() {
  RegisterDialog(165, [](QWidget* parent) {
    SINKI_DLG dialog(parent);
    return dialog.DoModal();
  });
}

}  // namespace sq5
