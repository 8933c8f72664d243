/*
 * Fills two small text boxes through one helper; the version box is also registered as a callback
 * under its template number, and that callback builds a fresh box on the stack for each call.
 */
#include "shell/app_object_dialogs.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QVBoxLayout>

#include "platform/ui/dialog_registry.h"

namespace {

void BuildBox(QDialog* box, const QString& title, const QStringList& lines) {
  box->setWindowTitle(title);
  // The layout, labels and buttons belong to the box, so Qt deletes them with it.
  auto* layout = new QVBoxLayout(box);
  for (const QString& line : lines) layout->addWidget(new QLabel(line, box));
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, box);
  QObject::connect(buttons, &QDialogButtonBox::accepted, box, &QDialog::accept);
  layout->addWidget(buttons);
}

}  // namespace

CAboutDlg::CAboutDlg(QWidget* parent) : QDialog(parent) {
  BuildBox(this, QStringLiteral("SQ-5"),
           {QStringLiteral("SQ-5"), QStringLiteral("Version 3.41")});
}

VER_DLG::VER_DLG(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("VER_DLG"));
  BuildBox(this, QStringLiteral("SQ-5"),
           {QStringLiteral("ＳＱ－５  ３．４１"), QStringLiteral("SQ-5 Ver 3.41")});
}

void RegisterVersionDialog() {
  sq5::RegisterDialog(VER_DLG::kTemplate, [](QWidget* parent) {
    VER_DLG box(parent);
    // OK gives 1; Esc or the window's close button rejects the dialog and gives 2.
    return box.exec() == QDialog::Accepted ? 1 : 2;
  });
}
