#include "shell/app_object_dialogs.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QVBoxLayout>

namespace {

void BuildBox(QDialog* box, const QString& title, const QStringList& lines) {
  box->setWindowTitle(title);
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
  BuildBox(this, QStringLiteral("SQ-5"),
           {QStringLiteral("ＳＱ－５  ３．４１"), QStringLiteral("SQ-5 Ver 3.41")});
}
