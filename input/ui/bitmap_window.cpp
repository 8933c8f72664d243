/*
 * Runs the modeless window that edits the background picture. A button first passes through
 * Checks, which may refuse with a message, then most run a modal dialog whose results lie in
 * g_BitmapUnderlay, and a Run function carries out the work. Moving and rotating by mouse hand
 * over to the registration tool instead; the window's buttons stay disabled until a notice reports
 * its end. g_window is the link by which the notices, installed once, find the window that is open
 * at the time.
 */
#include "input/ui/bitmap_window.h"

#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

#include "app/message_ids.h"
#include "app/notifications.h"
#include "app/pattern_header.h"
#include "app/startup.h"
#include "input/bitmap_commands.h"
#include "input/bitmap_underlay.h"
#include "input/ui/bitmap_dialogs.h"
#include "input/ui/bitmap_painter.h"
#include "platform/message_box.h"
#include "platform/ui/dialog_registry.h"
#include "view/tool_host.h"
#include "view/tool_ids.h"
#include "view/view_globals.h"
#include "platform/ui/window_place.h"

namespace sq5 {

namespace {

constexpr int kWindowTexts = 36200;
constexpr int kBitmapButtons[] = {882, 921, 922, 923, 927, 946, 925, 947};

// Set at the end of the constructor, cleared by OnCancel and, as a second guard, by the
// destructor. The notice handlers test it because they outlive the window.
BITMAP_DLG* g_window = nullptr;

}  // namespace

BITMAP_DLG::BITMAP_DLG(QWidget* view)
    : FormDialog(view, "BITMAP_DLG", kWindowTexts, kBitmapWindowHelpTopic), view_(view) {
  setAttribute(Qt::WA_DeleteOnClose);
  setModal(false);
  auto* layout = new QVBoxLayout(this);
  const auto button = [this](int control, int text, void (BITMAP_DLG::*handler)()) {
    auto* b = new QPushButton(Text(text), this);
    Name(b, control);
    // Push buttons in a QDialog are auto-default unless told otherwise; with this off, the Enter
    // key follows the button chosen by setDefault.
    b->setAutoDefault(false);
    connect(b, &QPushButton::clicked, this, handler);
    return b;
  };
  layout->addWidget(button(882, 1, &BITMAP_DLG::OnRead));
  auto* group = new QGroupBox(Text(5), this);
  auto* processing = new QVBoxLayout(group);
  processing->addWidget(button(921, 2, &BITMAP_DLG::OnZoom));
  processing->addWidget(button(922, 3, &BITMAP_DLG::OnMove));
  processing->addWidget(button(923, 4, &BITMAP_DLG::OnRotate));
  layout->addWidget(group);
  layout->addWidget(button(927, 6, &BITMAP_DLG::OnUndo));
  show_ = button(946, 7, &BITMAP_DLG::OnShow);
  show_->setCheckable(true);
  layout->addWidget(show_);
  layout->addWidget(button(925, 8, &BITMAP_DLG::OnSave));
  layout->addWidget(button(947, 9, &BITMAP_DLG::OnCloseBitmap));
  auto* bottom = new QHBoxLayout;
  layout->addLayout(bottom);
  QPushButton* close = new QPushButton(Text(10), this);
  Name(close, 2);
  close->setAutoDefault(false);
  connect(close, &QPushButton::clicked, this, &BITMAP_DLG::OnCancel);
  bottom->addWidget(close);
  QPushButton* help = new QPushButton(Text(11), this);
  Name(help, 903);
  help->setAutoDefault(false);
  connect(help, &QPushButton::clicked, this, [this] { ::ShowHelpTopic(helpTopic()); });
  bottom->addWidget(help);
  // Opening: the check follows the picture.
  BitmapUnderlayState& s = g_BitmapUnderlay;
  if (s.loaded == 1) {
    SetShowCheck(s.hidden == 0 ? 1 : 0);
  } else {
    // Without a picture the hidden flag is set too, so that the state agrees with the unchecked
    // show button.
    s.hidden = 1;
    SetShowCheck(0);
  }
  g_window = this;
  sq5::PlaceToolWindow(this, "BITMAP_DLG");
}

BITMAP_DLG::~BITMAP_DLG() {
  // OnCancel clears the pointer and defers the deletion, so a new window may already be registered
  // when the old one dies. The comparison keeps the new pointer intact.
  if (g_window == this) g_window = nullptr;
}

// States 1 and 2 both make Read the default button, but only 1 also takes the focus. State 2 suits
// a caller that wants the focus elsewhere, as InputAids::CancelCommandDone does when it gives it
// to the view.
void BITMAP_DLG::EnableBitmapButtons(int state) {
  for (int control : kBitmapButtons) Control(control)->setEnabled(state != 0);
  if (state == 0) return;
  auto* read = static_cast<QPushButton*>(Control(882));
  read->setDefault(true);
  if (state == 1) read->setFocus();
}

// setChecked does not emit clicked, so OnShow is not run and the picture's state is left alone;
// this makes the call usable from the notice handler.
void BITMAP_DLG::SetShowCheck(int value) {
  showCheck_ = value;
  show_->setChecked(value != 0);
}

bool BITMAP_DLG::Checks(int operation) {
  // A result other than 0 is the id of the message to show.
  if (const int k = BitmapButtonChecks(operation); k != 0) {
    HostMessage(k);
    return false;
  }
  return true;
}

bool BITMAP_DLG::SaveThroughDialog() {
  BMP_SAVE_DLG dialog(this);
  if (dialog.DoModal() != 1) return false;
  return RunBitmapSave() == 0;
}

void BITMAP_DLG::OnRead() {
  if (!Checks(kBmpOpRead)) return;
  // Edits at stake are marked by modified 1. The answer No falls through to the read dialog
  // without saving.
  if (g_BitmapUnderlay.modified == 1) {
    const int answer = HostConfirm(kConfirmSaveEditedBitmap, kMbYesNoCancel);
    if (answer == kIdCancel) return;
    // A save that is refused, cancelled or fails keeps the edited picture:
    // no other one is read over it.
    if (answer == kIdYes && !(Checks(kBmpOpSave) && SaveThroughDialog())) return;
  }
  BMP_READ_DLG dialog(this);
  if (dialog.DoModal() == 1) {
    const IntPoint centre = g_PatternSettings.bitmapPosition;
    // A refusal names the file (a path that does not exist, a file that
    // is no picture).
    LoadBackgroundBitmap(dialog.path(), centre.x, centre.y, 1);
  }
  HostRedraw();
}

void BITMAP_DLG::OnZoom() {
  if (!Checks(kBmpOpZoom)) return;
  BMP_ZOOM_DLG dialog(this);
  if (dialog.DoModal() == 1) RunBitmapZoom();
}

// Kind 1 comes from OnMove, kind 2 from OnRotate. Close becomes the default button and takes the
// focus because the buttons just disabled can't hold it. The ToolChanged handler in
// InstallBitmapUnderlay enables them again.
void BITMAP_DLG::EnterRegistration(int kind) {
  StartBitmapRegistration(kind);
  EnableBitmapButtons(0);
  auto* close = static_cast<QPushButton*>(Control(2));
  close->setDefault(true);
  close->setFocus();
}

void BITMAP_DLG::OnMove() {
  if (!Checks(kBmpOpMove)) return;
  ComputeBitmapDisplaySize();
  BMP_MOVE_DLG dialog(this);
  if (dialog.DoModal() != 1) return;
  if (g_BitmapUnderlay.directEntry == 1) RunBitmapMoveDirect();
  else EnterRegistration(1);
}

void BITMAP_DLG::OnRotate() {
  if (!Checks(kBmpOpRotate)) return;
  BMP_SPIN_DLG dialog(this);
  if (dialog.DoModal() != 1) return;
  if (g_BitmapUnderlay.directEntry == 1) RunBitmapRotateDirect();
  else EnterRegistration(2);
}

void BITMAP_DLG::OnUndo() {
  if (!Checks(kBmpOpUndo)) return;
  RunBitmapUndo();
  // An undo can leave no picture loaded; the show button must then not stay checked.
  if (g_BitmapUnderlay.loaded != 1) SetShowCheck(0);
}

void BITMAP_DLG::OnShow() {
  // The button has already flipped when this runs, so checked is the wanted state. A refusal has
  // to flip it back: a click that turned it on gives checked true and SetShowCheck(0).
  const bool checked = show_->isChecked();
  int k = BitmapButtonChecks(kBmpOpShow);
  if (k == 0 && g_BitmapUnderlay.loaded != 1) k = kMsgBmpNotLoaded;
  if (k != 0) {
    HostMessage(k);
    SetShowCheck(checked ? 0 : 1);
    return;
  }
  showCheck_ = checked ? 1 : 0;
  RunBitmapShow(checked);
}

void BITMAP_DLG::OnSave() {
  if (!Checks(kBmpOpSave)) return;
  SaveThroughDialog();
}

void BITMAP_DLG::OnCloseBitmap() {
  if (!Checks(kBmpOpClose)) return;
  if (g_BitmapUnderlay.modified == 1) {
    const int answer = HostConfirm(kConfirmSaveEditedBitmap, kMbYesNoCancel);
    if (answer == kIdCancel) return;
    // A save that is cancelled or fails keeps the edited picture.
    if (answer == kIdYes && !SaveThroughDialog()) return;
  }
  DiscardBackgroundBitmap();
  HostRedraw();
}

// The close button, reject() and Escape outside registration all end here. A running registration
// is ended first, and g_window is cleared before the deferred deletion so that OpenBitmapWindow
// can build a new window at once.
void BITMAP_DLG::OnCancel() {
  EndBitmapRegistration();
  HostRedraw();
  g_window = nullptr;
  // Not close(): closing asks reject(), which lands here again, and the
  // nested close would be refused, leaving the window open.
  hide();
  deleteLater();
}

void BITMAP_DLG::keyPressEvent(QKeyEvent* event) {
  const int key = event->key();
  if ((key == Qt::Key_Return || key == Qt::Key_Enter) && focusWidget() == show_) {
    // Flipped by hand since setChecked emits no clicked signal; OnShow expects the new state to be
    // in the button already.
    show_->setChecked(!show_->isChecked());
    OnShow();
    return;
  }
  if (key == Qt::Key_Escape) {
    // During registration Escape ends the tool and leaves the window open; a further Escape then
    // closes it.
    if (g_ToolState == kStateBitmapRegistration) EndBitmapRegistration();
    else OnCancel();
    return;
  }
  FormDialog::keyPressEvent(event);
}

void OpenBitmapWindow(QWidget* parent) {
  if (g_window != nullptr) return;
  (new BITMAP_DLG(parent))->show();
}

BITMAP_DLG* BitmapWindow() { return g_window; }

void InstallBitmapUnderlay() {
  RegisterBitmapUnderlay();
  InstallBitmapPainters();
  // The open window follows the registration's end and the bitmap shown
  // or discarded.
  static Subscription registrationEnded;
  registrationEnded = Subscribe(Notice::ToolChanged, [](const Notification& n) {
    if (n.part == kBitmapRegistration && g_window != nullptr) g_window->EnableBitmapButtons(1);
  });
  static Subscription bitmapShown;
  bitmapShown = Subscribe(Notice::DocumentChanged, [](const Notification& n) {
    if (n.part == kBackgroundBitmap && g_window != nullptr) g_window->SetShowCheck(n.value);
  });
  RegisterDialog(BMP_SIZE_DLG::kTemplate,
                 [](QWidget* parent) { return BMP_SIZE_DLG(parent).DoModal(); });
}

}  // namespace sq5
