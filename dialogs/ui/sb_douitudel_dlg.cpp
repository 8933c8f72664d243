/*
 * Shows how many places hold identical points and asks how they are to be deleted. The count comes
 * in through g_IdenticalRunCount, which must be set before the dialog is constructed, and OK
 * leaves the choice in g_IdenticalPointMode. DoModal returns 1 for OK and 2 for any way of
 * cancelling.
 */
#include "dialogs/ui/sb_douitudel_dlg.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "app/editor_globals.h"
#include "app/message_ids.h"
#include "app/message_tables.h"
#include "app/startup.h"
#include "platform/resource_bundle.h"
#include "platform/resource_text.h"
#include "view/paint_state.h"
#include "platform/ui/dialog_registry.h"

namespace {

// An id missing from the active language gives an empty string, which the constructor tests for
// the OK and Cancel buttons.
QString DialogText(int id) {
  const std::string* text = sq5::ActiveLanguageLibrary().TextUtf8("dialogs", id);
  return text ? QString::fromStdString(*text) : QString();
}

// Message text is in the interface code page and not UTF-8, so it is converted before Qt reads it.
QString FromBundle(const std::string& text) {
  std::string utf8;
  sq5::UiCodePageToUtf8(sq5::CurrentUiCodePage(), text, &utf8);
  return QString::fromStdString(utf8);
}

}  // namespace

namespace sq5 {

// A null message gives an empty text, and one without "%d" comes back unchanged. Only the first
// "%d" is replaced: "%d places" with count 12 becomes "12 places".
std::string IdenticalPointCountText(const char* message, int count) {
  std::string text = message != nullptr ? message : "";
  // The number goes in by plain replacement: a bundle text is never used
  // as a format.
  const size_t at = text.find("%d");
  if (at != std::string::npos) text.replace(at, 2, std::to_string(count));
  return text;
}

void RegisterIdenticalPointDialog() {
  RegisterDialog(SB_DOUITUDEL_DLG::kTemplate, [](QWidget* parent) {
    SB_DOUITUDEL_DLG dialog(parent);
    return dialog.DoModal();
  });
}

}  // namespace sq5

SB_DOUITUDEL_DLG::SB_DOUITUDEL_DLG(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("SB_DOUITUDEL_DLG"));
  setWindowTitle(DialogText(kTextCaption));
  auto* layout = new QVBoxLayout(this);
  count_ = new QLabel(
      FromBundle(sq5::IdenticalPointCountText(GetMessageText(sq5::kMsgIdenticalPointCount), g_IdenticalRunCount)), this);
  count_->setObjectName(QStringLiteral("ctl%1").arg(kCountText));
  layout->addWidget(count_);
  all_ = new QRadioButton(DialogText(kTextDeleteAll), this);
  all_->setObjectName(QStringLiteral("ctl%1").arg(kRadioDeleteAll));
  each_ = new QRadioButton(DialogText(kTextOneByOne), this);
  each_->setObjectName(QStringLiteral("ctl%1").arg(kRadioOneByOne));
  // The first radio is chosen when the dialog opens.
  all_->setChecked(true);
  layout->addWidget(all_);
  layout->addWidget(each_);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  // Without a text of its own the button keeps Qt's standard label.
  if (const QString ok = DialogText(kTextOk); !ok.isEmpty())
    buttons->button(QDialogButtonBox::Ok)->setText(ok);
  if (const QString cancel = DialogText(kTextCancel); !cancel.isEmpty())
    buttons->button(QDialogButtonBox::Cancel)->setText(cancel);
  QPushButton* help = buttons->addButton(DialogText(kTextHelp), QDialogButtonBox::HelpRole);
  help->setObjectName(QStringLiteral("ctl%1").arg(kButtonHelp));
  help->setAutoDefault(false);
  connect(help, &QPushButton::clicked, this, [] { ShowHelpTopic(kHelpTopic); });
  layout->addWidget(buttons);
  connect(buttons, &QDialogButtonBox::accepted, this, &SB_DOUITUDEL_DLG::OnOK);
  // Cancel closes with 2, because QDialog's own reject code is 0.
  connect(buttons, &QDialogButtonBox::rejected, this, [this] { done(2); });
}

// The two radios exclude each other, so testing one is enough. Cancel does not come here and
// leaves the mode unchanged.
void SB_DOUITUDEL_DLG::OnOK() {
  g_IdenticalPointMode = each_->isChecked() ? 1 : 0;
  done(1);
}

// Escape or closing the window ends exec with Rejected, which is 0, so it is turned into the 2
// that the Cancel button gives.
int SB_DOUITUDEL_DLG::DoModal() {
  const int result = exec();
  return result == QDialog::Rejected ? 2 : result;
}

QString SB_DOUITUDEL_DLG::CountText() const { return count_->text(); }
