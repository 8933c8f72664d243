#include "view/ui/info_windows.h"

#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/editor_globals.h"
#include "app/message_tables.h"
#include "platform/code_page.h"
#include "view/marks.h"
#include "view/tool_host.h"
#include "view/ui/marks_paint.h"
#include "view/view_globals.h"

ELMINF_DLG* g_ElementInfoDlg = nullptr;
MCNINF_DLG* g_CommandInfoDlg = nullptr;
CMachine* g_InfoCommand = nullptr;
CMachine* g_InfoPickedCommand = nullptr;

namespace {

QString FromBundle(const std::string& text) {
  return QString::fromStdString(sq5::Cp932ToUtf8(text));
}

QLineEdit* AddRow(QFormLayout* form, const char* label, int control) {
  auto* edit = new QLineEdit;
  edit->setReadOnly(true);
  edit->setObjectName(QStringLiteral("ctl%1").arg(control));
  form->addRow(QString::fromUtf8(label), edit);
  return edit;
}

void Fill(std::map<int, QLineEdit*>& fields, const sq5::InfoTexts& texts) {
  for (auto& [id, edit] : fields) edit->clear();
  for (auto& [id, text] : texts) {
    auto it = fields.find(id);
    if (it != fields.end()) it->second->setText(FromBundle(text));
  }
}

QString Read(const std::map<int, QLineEdit*>& fields, int control) {
  auto it = fields.find(control);
  return it != fields.end() ? it->second->text() : QString();
}

// The window shows the layer being edited (outside a preview).
CVRD42KDoc* InfoDocument() {
  if (g_PreviewState != 1 && g_PreviewState != 2) g_EditDoc = GetEditDoc();
  return g_EditDoc;
}

}  // namespace

ELMINF_DLG::ELMINF_DLG(QWidget* parent) : QDialog(parent) {
  setWindowTitle(QString::fromUtf8("要素表示"));
  setAttribute(Qt::WA_DeleteOnClose);
  auto* layout = new QVBoxLayout(this);
  auto* form = new QFormLayout;
  layout->addLayout(form);
  const std::pair<const char*, int> rows[9] = {
      {"縫い種別", 655}, {"形状種別", 658}, {"縫いピッチ", 662},
      {"サテン・タタミ縫いピッチ", 664}, {"ジグザグ幅", 666}, {"逆戻し針数", 668},
      {"縫い・空送り速度", 670}, {"針数", 672}, {"形状点数", 674}};
  for (auto& [label, id] : rows) fields_[id] = AddRow(form, label, id);
  auto* close = new QPushButton(QString::fromUtf8("閉じる"));
  layout->addWidget(close);
  connect(close, &QPushButton::clicked, this, &ELMINF_DLG::reject);
}

void ELMINF_DLG::SetTexts(const sq5::InfoTexts& texts) { Fill(fields_, texts); }
QString ELMINF_DLG::Text(int control) const { return Read(fields_, control); }

void ELMINF_DLG::reject() {
  if (g_ElementInfoDlg == this) g_ElementInfoDlg = nullptr;
  QDialog::reject();
  close();
}

MCNINF_DLG::MCNINF_DLG(QWidget* parent, int mode) : QDialog(parent), changeMode(mode) {
  setWindowTitle(QString::fromUtf8("機械制御命令内容表示"));
  setAttribute(Qt::WA_DeleteOnClose);
  auto* layout = new QVBoxLayout(this);
  auto* form = new QFormLayout;
  layout->addLayout(form);
  fields_[678] = AddRow(form, "種別", 678);
  fields_[676] = AddRow(form, "パラメータ値１", 676);
  fields_[680] = AddRow(form, "パラメータ値２", 680);
  button_ = new QPushButton(changeMode == 1 ? FromBundle(GetDialogTitleText(3))
                                           : QString::fromUtf8("閉じる"));
  if (changeMode == 1 && button_->text().isEmpty()) button_->setText(QString::fromUtf8("編集"));
  button_->setEnabled(changeMode != 1);
  layout->addWidget(button_);
  if (changeMode != 1) connect(button_, &QPushButton::clicked, this, &MCNINF_DLG::reject);
}

void MCNINF_DLG::SetTexts(const sq5::InfoTexts& texts) { Fill(fields_, texts); }
QString MCNINF_DLG::Text(int control) const { return Read(fields_, control); }
void MCNINF_DLG::SetButtonEnabled(bool enabled) { button_->setEnabled(enabled); }
bool MCNINF_DLG::ButtonEnabled() const { return button_->isEnabled(); }

void MCNINF_DLG::reject() {
  if (changeMode == 1) return;  // closed only by the cancel command in change mode
  if (g_CommandInfoDlg == this) g_CommandInfoDlg = nullptr;
  g_InfoCommand = nullptr;
  QDialog::reject();
  close();
  sq5::HostRedraw();
}

void OnElementInfo(QWidget* view) {
  if (g_ElementInfoDlg != nullptr) return;
  g_ElementInfoDlg = new ELMINF_DLG(view);
  g_ElementInfoDlg->show();
  RefreshElementInfo();
  if (view != nullptr) view->setFocus();
}

void CloseElementInfo() {
  if (g_ElementInfoDlg != nullptr) g_ElementInfoDlg->reject();
}

void RefreshElementInfo() {
  if (g_ElementInfoDlg == nullptr) return;
  CVRD42KDoc* doc = InfoDocument();
  if (doc == nullptr) {
    g_ElementInfoDlg->SetTexts({});
    return;
  }
  g_ElementInfoDlg->SetTexts(sq5::ElementInfoTexts(*doc));
}

namespace {
void OpenCommandWindow(QWidget* view, int changeMode) {
  g_CommandInfoDlg = new MCNINF_DLG(view, changeMode);
  g_CommandInfoDlg->show();
  if (view != nullptr) view->setFocus();
}
}  // namespace

void OpenCommandInfo(QWidget* view) {
  if (g_CommandInfoDlg == nullptr) OpenCommandWindow(view, 0);
}

void OpenCommandInfoForChange(QWidget* view) {
  CloseCommandInfo();
  OpenCommandWindow(view, 1);
}

void CloseCommandInfo() {
  if (g_CommandInfoDlg == nullptr) return;
  g_CommandInfoDlg->changeMode = 0;
  g_CommandInfoDlg->reject();
}

void RefreshCommandInfo(int clear, CMachine* command) {
  if (g_CommandInfoDlg == nullptr) return;
  CVRD42KDoc* doc = InfoDocument();
  g_CommandInfoDlg->SetTexts({});
  if (clear == 1 || doc == nullptr) {
    g_InfoPickedCommand = nullptr;
    g_CommandInfoDlg->SetButtonEnabled(false);
    return;
  }
  g_CommandInfoDlg->SetButtonEnabled(true);
  g_CommandInfoDlg->SetTexts(sq5::CommandInfoTexts(*doc, command));
}

int PickCommandInInfoMode(QPainter* dc, int x, int y) {
  CVRD42KDoc* doc = GetEditDoc();
  if (g_InfoCommand != nullptr) DrawCommandMark(dc, g_InfoCommand, 1);
  g_InfoPickedCommand = doc != nullptr ? sq5::FindCommandMarkAt(*doc, x, y) : nullptr;
  if (g_InfoPickedCommand == nullptr) {
    RefreshCommandInfo(1, nullptr);
    g_InfoCommand = nullptr;
    return 0;
  }
  DrawCommandMark(dc, g_InfoPickedCommand, 0);
  RefreshCommandInfo(0, g_InfoPickedCommand);
  g_InfoCommand = g_InfoPickedCommand;
  return 1;
}
