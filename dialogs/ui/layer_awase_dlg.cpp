/*
 * Shows the stored offset of the second layer in two edits and passes the edited texts on to be
 * committed. The constructor and OnOK use the same control numbers, kX and kY, and OnSpin changes
 * only the text of one edit. OnOK works out the rounding step and the largest move that the commit
 * needs.
 */
#include "dialogs/ui/layer_awase_dlg.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>
#include <cstdio>
#include <cstdlib>

#include "app/editor_globals.h"
#include "app/pattern_header.h"
#include "dialogs/field_checks.h"
#include "dialogs/operation_fields.h"

using namespace sq5;

namespace {

constexpr int kX = 1047;
constexpr int kY = 1048;

// Converts steps to the text of the edit: 25 steps at a g_Resolution of 100 give 25 * 100 / 1000,
// shown as "2.500".
QString Offset(int steps) {
  char text[32];
  std::snprintf(text, sizeof text, "%.3f", static_cast<double>(steps) * g_Resolution / 1000.0);
  return QString::fromLatin1(text);
}

}  // namespace

LAYER_AWASE_DLG::LAYER_AWASE_DLG(QWidget* parent)
    : FormDialog(parent, "LAYER_AWASE_DLG", 65330, 32007) {
  auto* layout = new QVBoxLayout(this);
  QGroupBox* box = NewGroup(1);
  auto* grid = new QGridLayout(box);
  const struct {
    int edit, upDown, text, value;
  } rows[] = {{kX, 1049, 2, g_Layer2Offset.x}, {kY, 1050, 3, g_Layer2Offset.y}};
  for (const auto& r : rows) {
    const int row = grid->rowCount();
    grid->addWidget(NewLabel(r.text), row, 0);
    QLineEdit* edit = NewEdit(r.edit, 11);
    edit->setText(Offset(r.value));
    grid->addWidget(edit, row, 1);
    // Copied, because the lambda runs long after the local row table is gone.
    const int control = r.edit;
    grid->addWidget(NewUpDown(r.upDown, [this, control](int d) { OnSpin(control, d); }), row, 2);
  }
  layout->addWidget(box);
  NewButtons(layout, 4, 5, 6);
}

// A refused step leaves the text unchanged and puts the focus in the field.
void LAYER_AWASE_DLG::OnSpin(int control, int delta) {
  std::string text = FieldText(control);
  if (StepAlignmentField(this, &text, delta))
    SetFieldText(control, text);
  else
    FocusField(control);
}

void LAYER_AWASE_DLG::OnOK() {
  // The step is the model's resolution; the move may not exceed the first
  // layer's edit area, seen at the current resolution.
  const int step = static_cast<int>(CurrentModelResolution() * 1000.0001);
  const PatternSettings& first = g_Layer1PatternSettings;
  // A first-layer resolution of 0 or less would spoil the division, so the size is then taken
  // unscaled.
  const double scale =
      first.resolution > 0 ? static_cast<double>(g_Resolution) / first.resolution : 1.0;
  // The absolute value makes the order of the two edges irrelevant.
  const double width = std::abs(static_cast<double>(first.editArea[2]) - first.editArea[0]);
  const double height = std::abs(static_cast<double>(first.editArea[1]) - first.editArea[3]);
  FinishOK(CommitLayerAlignment(this, FieldText(kX), FieldText(kY), step, width * scale,
                                height * scale));
}
