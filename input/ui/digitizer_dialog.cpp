/*
 * Asks for the drawing magnification in percent, starting at 100, and on OK stores it in the
 * digitizer mode's state, where the digitizer start reads it after the dialog returns 1.
 */
#include "input/ui/digitizer_dialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

#include "input/digitizer_mode.h"
#include "platform/ui/dialog_registry.h"
#include "view/tool_host.h"

DEJI_MAG_DLG::DEJI_MAG_DLG(QWidget* parent) : FormDialog(parent, "DEJI_MAG_DLG", 18600, 8003) {
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(NewLabel(1));
  auto* row = new QHBoxLayout;
  layout->addLayout(row);
  row->addWidget(NewLabel(2));
  QLineEdit* field = NewEdit(kField, 5);
  // Signs and decimal points can't be typed, but an empty field passes the pattern, so OnOK still
  // has to check the text.
  field->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), field));
  field->setText(QStringLiteral("%1").arg(100));
  row->addWidget(field);
  row->addWidget(NewLabel(3));
  NewButtons(layout, 4, 5, 6);
  FocusField(kField);
}

void DEJI_MAG_DLG::OnOK() {
  int value = 0;
  const int message = sq5::CheckMagnificationText(FieldText(kField).c_str(), &value);
  // On a refusal the dialog stays open and the stored magnification keeps its old value.
  if (message != 0) {
    sq5::HostMessage(message);
    FocusField(kField);
    return;
  }
  magnification_ = value;
  sq5::g_DigitizerModeState.magnification = value;
  done(1);
}

namespace sq5 {

void RegisterDigitizerDialog() {
  RegisterDialog(DEJI_MAG_DLG::kTemplate, [](QWidget* parent) {
    DEJI_MAG_DLG dialog(parent);
    return dialog.DoModal();
  });
}

}  // namespace sq5
