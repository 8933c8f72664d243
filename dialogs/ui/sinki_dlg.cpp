#include "dialogs/ui/sinki_dlg.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QVBoxLayout>

#include "app/model_table.h"
#include "app/settings.h"
#include "platform/ui/dialog_registry.h"
#include "platform/code_page.h"
#include "view/bar_commands.h"
#include "view/editor_context.h"
#include "view/tool_selector.h"

SINKI_DLG::SINKI_DLG(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("SINKI_DLG"));
  auto* layout = new QVBoxLayout(this);
  models_ = new QComboBox(this);
  models_->setObjectName(QStringLiteral("models"));
  for (int i = 0; i < g_ModelCount; ++i) {
    const MachineModelRecord& record = g_ModelTable[i];
    // The model table's texts are CP932.
    models_->addItem(QStringLiteral("%1  %2").arg(
                         QString::fromStdString(sq5::Cp932ToUtf8(record.seriesName)),
                         QString::fromStdString(sq5::Cp932ToUtf8(record.modelName))),
                     i);
  }
  if (g_ModelIndex >= 0 && g_ModelIndex < g_ModelCount) models_->setCurrentIndex(g_ModelIndex);
  layout->addWidget(models_);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  layout->addWidget(buttons);
  connect(buttons, &QDialogButtonBox::accepted, this, &SINKI_DLG::OnOK);
  connect(buttons, &QDialogButtonBox::rejected, this, [this] { done(kCancelled); });
}

void SINKI_DLG::OnOK() {
  const int index = models_->currentData().toInt();
  // The reset empties the pattern settings, the model's resolution among
  // them: it comes first, then the chosen model is applied.
  ReleaseAllTools(0);
  ResetEditorGlobals(0);
  if (index >= 0 && index < g_ModelCount) LoadSewingConditionSettings(index, 0);
  sq5::ShowDialogBarValues(0);
  sq5::Editor().menuState().EnableDataMenus(1);
  done(1);
}

int SINKI_DLG::DoModal() {
  const int result = exec();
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
