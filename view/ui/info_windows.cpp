/*
 * Builds and refills two modeless read-only windows, one about the current sewing element and one
 * about a command. The texts arrive as a map from control id to bundle text, and the windows only
 * convert them and put them in the matching fields. One global pointer per window tells whether it
 * is open: opening sets it, closing clears it, and the refresh functions do nothing while it is
 * null. The command window also relies on two command pointers it does not own, which can outlive
 * their commands and so are compared with the pattern's list before use.
 */
#include "view/ui/info_windows.h"

#include <iterator>

#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/editor_globals.h"
#include "app/message_tables.h"
#include "app/notifications.h"
#include "platform/resource_bundle.h"
#include "platform/resource_text.h"
#include "view/input_dispatch.h"
#include "view/marks.h"
#include "view/tool_host.h"
#include "view/ui/marks_paint.h"
#include "view/view_globals.h"
#include "platform/state_reset.h"
#include "platform/ui/screen_fit.h"
#include "platform/ui/window_place.h"

ELMINF_DLG* g_ElementInfoDlg = nullptr;
MCNINF_DLG* g_CommandInfoDlg = nullptr;
InfoWindowState g_InfoWindowState;

namespace {
// A state reset nulls both command pointers only; the two window pointers are separate variables
// and keep their values.
const sq5::StateReset kInfoWindowReset("view/ui/info windows", sq5::kStateOrderUi,
                                       [] { g_InfoWindowState = InfoWindowState{}; });
}  // namespace

namespace {

// A program text (code page of the bundle in use) for the window layer.
QString FromBundle(const std::string& text) {
  std::string utf8;
  sq5::UiCodePageToUtf8(sq5::CurrentUiCodePage(), text, &utf8);
  return QString::fromStdString(utf8);
}

// A caption, label or button text of the windows from the bundle in use.
QString DialogText(int id) {
  // TextUtf8 already gives UTF-8, so the result must not go through FromBundle, which would
  // convert it a second time. A null result becomes an empty string.
  const std::string* text = sq5::ActiveLanguageLibrary().TextUtf8("dialogs", id);
  return text ? QString::fromStdString(*text) : QString();
}

// The form already sits in the dialog's layout when rows are added, so addRow makes the dialog the
// parent of the edit; LabelOf depends on that parent. Control 655 gets the object name "ctl655".
QLineEdit* AddRow(QFormLayout* form, int labelId, int control) {
  auto* edit = new QLineEdit;
  edit->setReadOnly(true);
  edit->setObjectName(QStringLiteral("ctl%1").arg(control));
  form->addRow(DialogText(labelId), edit);
  return edit;
}

// Clearing first keeps values of the previous element or command from staying in controls the new
// map leaves out, and makes an empty map blank the window. Ids without a field are skipped.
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

// The label is not stored: it is found through the form layout of the edit's parent, which works
// because each window has just one QFormLayout.
QString LabelOf(const std::map<int, QLineEdit*>& fields, int control) {
  auto it = fields.find(control);
  if (it == fields.end() || it->second->parentWidget() == nullptr) return QString();
  auto* form = it->second->parentWidget()->findChild<QFormLayout*>();
  auto* label = form != nullptr ? qobject_cast<QLabel*>(form->labelForField(it->second)) : nullptr;
  return label != nullptr ? label->text() : QString();
}

// The window shows the layer being edited (outside a preview).
CVRD42KDoc* InfoDocument() {
  // In preview states 1 and 2 g_EditDoc stays as it is. Otherwise this also reassigns the global,
  // so refreshing a window has that side effect.
  if (g_PreviewState != 1 && g_PreviewState != 2) g_EditDoc = GetEditDoc();
  return g_EditDoc;
}

// Whether the pattern the window reads holds the command (compared by
// address only: a freed command is never read).
bool PatternHolds(const CMachine* command) {
  // Chooses the document as InfoDocument does, but without assigning g_EditDoc, so a mere test
  // changes no state.
  CVRD42KDoc* doc = g_PreviewState == 1 || g_PreviewState == 2 ? g_EditDoc : GetEditDoc();
  if (doc == nullptr) return false;
  for (const CMachine* c : doc->commandList)
    if (c == command) return true;
  return false;
}

void Forget(CMachine*& command) {
  if (command != nullptr && !PatternHolds(command)) command = nullptr;
}

}  // namespace

ELMINF_DLG::ELMINF_DLG(QWidget* parent) : QDialog(parent) {
  setWindowTitle(DialogText(sq5::kElementInfoCaption));
  setAttribute(Qt::WA_DeleteOnClose);
  auto* layout = new QVBoxLayout(this);
  auto* form = new QFormLayout;
  layout->addLayout(form);
  // The label and control arrays are matched by index and must keep the same order and length:
  // index 0 pairs label 17301 with control 655.
  for (size_t i = 0; i < std::size(sq5::kElementInfoControls); ++i) {
    const int id = sq5::kElementInfoControls[i];
    fields_[id] = AddRow(form, sq5::kElementInfoLabels[i], id);
  }
  close_ = new QPushButton(DialogText(sq5::kElementInfoClose));
  layout->addWidget(close_);
  sq5::KeepTitleWhole(this);
  connect(close_, &QPushButton::clicked, this, &ELMINF_DLG::reject);
}

void ELMINF_DLG::SetTexts(const sq5::InfoTexts& texts) { Fill(fields_, texts); }
QString ELMINF_DLG::Text(int control) const { return Read(fields_, control); }
QString ELMINF_DLG::Label(int control) const { return LabelOf(fields_, control); }
QString ELMINF_DLG::CloseText() const { return close_->text(); }

void ELMINF_DLG::reject() {
  // Cleared before closing, because delete-on-close destroys the window only later, from the event
  // loop. Until then a refresh must not reach it, and OnElementInfo must be able to open a new
  // one.
  if (g_ElementInfoDlg == this) g_ElementInfoDlg = nullptr;
  QDialog::reject();
  // The dialog is hidden by now, so the close event does not lead back into reject.
  close();
}

MCNINF_DLG::MCNINF_DLG(QWidget* parent, int mode) : QDialog(parent), changeMode(mode) {
  setWindowTitle(DialogText(sq5::kCommandInfoCaption));
  setAttribute(Qt::WA_DeleteOnClose);
  auto* layout = new QVBoxLayout(this);
  auto* form = new QFormLayout;
  layout->addLayout(form);
  for (size_t i = 0; i < std::size(sq5::kCommandInfoControls); ++i) {
    const int id = sq5::kCommandInfoControls[i];
    fields_[id] = AddRow(form, sq5::kCommandInfoLabels[i], id);
  }
  // The title table's text is in the bundle's code page and needs FromBundle, while the Close text
  // comes as UTF-8.
  button_ = new QPushButton(changeMode == 1 ? FromBundle(GetDialogTitleText(3))
                                           : DialogText(sq5::kCommandInfoClose));
  if (changeMode == 1 && button_->text().isEmpty())
    button_->setText(DialogText(sq5::kCommandInfoChange));
  // The change button stays disabled until RefreshCommandInfo is called with a document and
  // without the clear flag.
  button_->setEnabled(changeMode != 1);
  layout->addWidget(button_);
  sq5::KeepTitleWhole(this);
  if (changeMode != 1) {
    connect(button_, &QPushButton::clicked, this, &MCNINF_DLG::reject);
  } else {
    // The change button finishes the parameter-change tool on the command
    // it shows (the tool's finish event); the window is then refilled.
    connect(button_, &QPushButton::clicked, this, [] {
      sq5::CancelTool(nullptr, 0);
      sq5::PublishCommandsChanged();
    });
  }
}

// The comparison matters when OpenCommandInfoForChange replaces a window: the old one is destroyed
// after g_CommandInfoDlg already points to its successor, which must not be cleared.
MCNINF_DLG::~MCNINF_DLG() {
  if (g_CommandInfoDlg == this) g_CommandInfoDlg = nullptr;
}

ELMINF_DLG::~ELMINF_DLG() {
  if (g_ElementInfoDlg == this) g_ElementInfoDlg = nullptr;
}

void MCNINF_DLG::SetTexts(const sq5::InfoTexts& texts) { Fill(fields_, texts); }
QString MCNINF_DLG::Text(int control) const { return Read(fields_, control); }
QString MCNINF_DLG::Label(int control) const { return LabelOf(fields_, control); }
QString MCNINF_DLG::ButtonText() const { return button_->text(); }
void MCNINF_DLG::SetButtonEnabled(bool enabled) { button_->setEnabled(enabled); }
bool MCNINF_DLG::ButtonEnabled() const { return button_->isEnabled(); }

// In change mode the early return also stops Esc and the title bar's close button, since QDialog's
// close event calls reject and is ignored while the dialog stays visible.
void MCNINF_DLG::reject() {
  if (changeMode == 1) return;  // closed only by the cancel command in change mode
  if (g_CommandInfoDlg == this) g_CommandInfoDlg = nullptr;
  g_InfoCommand = nullptr;
  QDialog::reject();
  close();
  // Comes after g_InfoCommand is null, so the repaint no longer finds a shown command.
  sq5::HostRedraw();
}

void OnElementInfo(QWidget* view) {
  if (g_ElementInfoDlg != nullptr) return;
  g_ElementInfoDlg = new ELMINF_DLG(view);
  sq5::PlaceToolWindow(g_ElementInfoDlg, "ELMINF_DLG");
  g_ElementInfoDlg->show();
  // Works through g_ElementInfoDlg, so the pointer has to be set before this call.
  RefreshElementInfo();
  // Gives the keyboard back to the view, which the user goes on working in while the window is
  // open.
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
// Overwrites g_CommandInfoDlg without a test, so the caller must make sure that no command window
// is open: OpenCommandInfo tests the pointer, OpenCommandInfoForChange closes the old window
// first.
void OpenCommandWindow(QWidget* view, int changeMode) {
  g_CommandInfoDlg = new MCNINF_DLG(view, changeMode);
  sq5::PlaceToolWindow(g_CommandInfoDlg, "MCNINF_DLG");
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
  // reject ignores the request while the mode is 1, so the mode has to be dropped first.
  g_CommandInfoDlg->changeMode = 0;
  g_CommandInfoDlg->reject();
}

// Leaves g_InfoCommand alone; the caller records which command is shown. With clear set or no
// document the fields stay blank, the pick is dropped and the button is disabled.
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

CMachine* LiveInfoCommand() {
  if (g_CommandInfoDlg == nullptr) return nullptr;
  Forget(g_InfoCommand);
  return g_InfoCommand;
}

void ForgetInfoCommands() {
  g_InfoCommand = nullptr;
  g_InfoPickedCommand = nullptr;
}

// Also drops the highlighted command of the view, which can point to a freed object in the same
// way.
void ForgetFreedInfoCommands() {
  Forget(g_InfoCommand);
  Forget(g_InfoPickedCommand);
  Forget(g_HighlightedCommand);
}

int PickCommandInInfoMode(QPainter* dc, int x, int y) {
  CVRD42KDoc* doc = GetEditDoc();
  // Must come before the mark is drawn, because drawing would read a command that may have been
  // freed.
  Forget(g_InfoCommand);
  // The command shown before is drawn with 1 as the last argument and the newly picked one below
  // with 0, so picking the same command again ends with the 0 form.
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
