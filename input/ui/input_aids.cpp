/*
 * Connects the editor with its keyboard windows, the bitmap window and the digitizer. The editor
 * calls the InputAids object that InstallInputAids creates and registers. The coordinate window
 * and the add/move dialog exclude each other, and the current tool decides whether the latter is
 * open. Digitizer input runs from StartDigitizerInput, which opens the port and starts a timer,
 * through DigitizerTick, which hands samples on, to CloseDigitizerPort.
 */
#include "input/ui/input_aids.h"

#include <QApplication>
#include <QCursor>
#include <QMainWindow>
#include <QToolBar>

#include <memory>

#include "app/current_setting_block.h"
#include "app/message_ids.h"
#include "app/message_tables.h"
#include "app/serial_ports.h"
#include "dialogs/ui/keyboard_controls.h"
#include "input/bitmap_underlay.h"
#include "input/digitizer_mode.h"
#include "input/keyboard_input.h"
#include "input/ui/bitmap_window.h"
#include "input/ui/digitizer_dialog.h"
#include "input/ui/keyboard_move_dialog.h"
#include "input/ui/keyboard_window.h"
#include "platform/message_box.h"
#include "view/bar_commands.h"
#include "view/command_router.h"
#include "view/tool_host.h"
#include "view/tool_ids.h"
#include "view/view_globals.h"
#include "view/zoom.h"

namespace sq5 {

namespace {

// The single owner of the object: null before InstallInputAids and again after UninstallInputAids.
std::unique_ptr<InputAids>& Instance() {
  static std::unique_ptr<InputAids> aids;
  return aids;
}

// The tools that add or move one point: the add/move dialog serves them.
bool AddMoveTool() {
  const int s = g_SubTool;
  return (g_ToolState == kStateShape && (s == kSubAddShapePoint || s == kSubMoveShapePoint)) ||
         (g_ToolState == kStateNeedlePoint &&
          (s == kSubMoveNeedlePoint || s == kSubAddNeedlePoint || s == kSubMoveSelectedPoints ||
           s == kSubMovePointRange));
}

}  // namespace

InputAids::~InputAids() {
  link_.Close();
  if (CKeybord_DLG* w = KeyboardWindow()) w->close();
  if (g_KeyboardMoveDialog != nullptr) g_KeyboardMoveDialog->close();
}

void InputAids::Attach(QMainWindow* frame, QWidget* view, QToolBar* digitizerBar) {
  frame_ = frame;
  view_ = view;
  digitizerBar_ = digitizerBar;
  timer_.setTimerType(Qt::PreciseTimer);
  // Attach runs again on each install; the unique connection keeps a repeated call from making
  // DigitizerTick run twice per timeout.
  QObject::connect(&timer_, &QTimer::timeout, this, &InputAids::DigitizerTick, Qt::UniqueConnection);
  // The mode ends with its frame: the port closes, the timer stops.
  if (frame != nullptr)
    QObject::connect(frame, &QObject::destroyed, this, [this] {
      timer_.stop();
      link_.Close();
    });
}

// --- keyboard ---------------------------------------------------------------------

int InputAids::KeyboardInputAccepted(int kind) {
  // An input kind is accepted only while its own window exists and the block check for it gives 0;
  // an unknown kind gives 0.
  if (kind == kKeyboardCoordinateWindow)
    return KeyboardWindow() != nullptr && IsKeyboardInputBlocked(3) == 0 ? 1 : 0;
  if (kind == kKeyboardAddMoveDialog)
    return g_KeyboardMoveDialog != nullptr && IsKeyboardInputBlocked(2) == 0 ? 1 : 0;
  return 0;
}

void InputAids::FillKeyboardRowsFromSelection(int row) {
  if (CKeybord_DLG* w = KeyboardWindow()) w->FillKeyboardRowsFromSelection(row);
}

void InputAids::ShowCursorOffset() {
  if (g_KeyboardMoveDialog != nullptr) g_KeyboardMoveDialog->ShowCursorOffset();
}

void InputAids::OpenKeyboardWindow() {
  if (KeyboardWindow() != nullptr) return;
  if (g_KeyboardMoveDialog != nullptr) {
    if (HostConfirm(kConfirmEndKeyboardEditing, kMbYesNo) != kIdYes) return;
    // The open dialog needed g_KeyboardMoveDialogOn at 1, so the toggle sets it to 0 and closes
    // the dialog. Closing it alone would leave the switch on, and the next tool change could try
    // to open it again.
    ToggleKeyboardDialog();
  }
  auto* window = new CKeybord_DLG(view_);
  window->show();
  window->FillKeyboardRowsFromSelection(-1);
  if (g_ToolState == kStateNeedlePointTrace && g_TraceRunning) EnableKeyboardInputControls(1);
}

int InputAids::OpenKeyboardMoveDialog() {
  // Returns 1 only when a dialog was created; an open coordinate window, a switch that is off or a
  // dialog already open gives 0.
  if (KeyboardWindow() != nullptr || g_KeyboardMoveDialogOn != 1 || g_KeyboardMoveDialog != nullptr)
    return 0;
  (new CKBIN1_DLG(view_))->show();
  return 1;
}

void InputAids::CloseKeyboardMoveDialog() {
  if (g_KeyboardMoveDialog != nullptr) g_KeyboardMoveDialog->OnCancel();
}

void InputAids::ClearKeyboardMoveOffsets() {
  if (g_KeyboardMoveDialog != nullptr) g_KeyboardMoveDialog->ClearOffsetFields();
}

void InputAids::ToggleKeyboardDialog() {
  // The switch is kept even when the current tool has no use for the dialog; ToolSelectionChanged
  // opens it once a fitting tool is chosen.
  g_KeyboardMoveDialogOn = g_KeyboardMoveDialogOn == 1 ? 0 : 1;
  if (g_KeyboardMoveDialogOn == 1) {
    if (AddMoveTool()) {
      OpenKeyboardMoveDialog();
      if (g_ToolPickPending) ShowCursorOffset();
    }
  } else {
    CloseKeyboardMoveDialog();
  }
}

void InputAids::ToolSelectionChanged() {
  if (AddMoveTool()) {
    // Going from one point tool to another keeps the dialog and clears its offsets, which belonged
    // to the previous tool.
    if (g_KeyboardMoveDialog != nullptr) g_KeyboardMoveDialog->ClearOffsetFields();
    else OpenKeyboardMoveDialog();
  } else {
    CloseKeyboardMoveDialog();
  }
  if (CKeybord_DLG* w = KeyboardWindow()) w->ResetKeyboardRows(1);
}

void InputAids::ResetKeyboardRows(int keepFocus) {
  if (CKeybord_DLG* w = KeyboardWindow()) w->ResetKeyboardRows(keepFocus);
}

int InputAids::KeyboardWindowOpen() { return KeyboardWindow() != nullptr ? 1 : 0; }

int InputAids::KeyboardRowEdited() {
  const CKeybord_DLG* w = KeyboardWindow();
  return w != nullptr ? w->HasEditedRow() : 0;
}

// --- bitmap -----------------------------------------------------------------------

void InputAids::DiscardBackgroundBitmap() {
  // The work is done by a hook; while none is set, the call does nothing.
  if (discardBackgroundBitmap) discardBackgroundBitmap();
}

void InputAids::OpenBitmapWindow() {
  if (openBitmapWindow) openBitmapWindow();
}

void InputAids::CancelCommandDone() {
  BITMAP_DLG* window = BitmapWindow();
  if (window == nullptr) return;
  // State 2 enables the buttons without moving the focus to Read, since the view takes it next.
  window->EnableBitmapButtons(2);
  if (view_ != nullptr) view_->setFocus();
}

// --- digitizer --------------------------------------------------------------------

void InputAids::PickTwoPoints(int, int) {
  // Both pattern points are taken: the digitizer's two points follow.
  HostConfirm(kConfirmDigitizerTwoPoints, kMbOk);
}

// The current function is cancelled even if the port is already open. Otherwise the bar is shown,
// the magnification asked for, the port opened and the calibration begun before the timer starts,
// so the first tick finds the mode ready. The bar has to be visible by then, because DigitizerTick
// closes the port when it is not.
void InputAids::StartDigitizerInput() {
  CancelFunction(1);
  ResetToolState(2);
  if (link_.IsOpen()) return;
  if (digitizerBar_ != nullptr) digitizerBar_->show();
  const auto hideBar = [this] {
    if (digitizerBar_ != nullptr) digitizerBar_->hide();
  };
  if (HostRunDialog(DEJI_MAG_DLG::kTemplate) != 1) {
    hideBar();
    return;
  }
  const int magnification = g_DigitizerModeState.magnification;
  const DigitizerSettings settings = LoadDigitizerSettings();
  // A failure at the port names the port tried.
  const auto portMessage = [&settings](int message) {
    HostMessageText(message, std::string(GetMessageText(message)) + "\n\n" +
                                 ComPortDescription(settings.comNumber));
  };
  switch (link_.Open(ComPortDevicePath(settings.comNumber), settings)) {
    case DigitizerOpen::kOpen:
      break;
    case DigitizerOpen::kOpenError:
      portMessage(kMsgComPortOpen);
      return;
    case DigitizerOpen::kLinkError:
      portMessage(kMsgDigitizerLink);
      return;
    case DigitizerOpen::kTimeout:
      portMessage(kMsgTimeout);
      hideBar();
      return;
  }
  BeginDigitizerCalibration(magnification);
  if (!timer_.isActive()) timer_.start(5);
  HostMessage(kMsgDigitizerOriginAndAxis);
}

void InputAids::CloseDigitizerPort() {
  timer_.stop();
  // The pick count is reset only if Close reports true; otherwise it is left as it was.
  if (!link_.Close()) return;
  g_PickPointCount = 0;
}

bool InputAids::DigitizerWindowActive() const {
  const QWidget* active = QApplication::activeWindow();
  // Any other active window, such as a message box or another program, makes DigitizerTick drop
  // the samples.
  return active != nullptr &&
         (active == frame_.data() || active == g_KeyboardWindow ||
          active == static_cast<QWidget*>(g_KeyboardMoveDialog));
}

void InputAids::MovePointerTo(int x, int y) {
  if (view_ == nullptr) return;
  int px = 0, py = 0;
  // The point goes from pattern to view to screen coordinates, as QCursor::setPos expects the
  // last.
  ModelToDevice(x, y, &px, &py);
  QCursor::setPos(view_->mapToGlobal(QPoint(px, py)));
}

void InputAids::DigitizerTick() {
  if (!link_.IsOpen()) return;
  if (!DigitizerWindowActive()) {
    // Presses made while another window had the keyboard do not act later;
    // a first packet after an idle link stays usable.
    DropDigitizerSamples(link_.TakeSamples());
    return;
  }
  if (digitizerBar_ == nullptr || !digitizerBar_->isVisible()) {
    // Hiding the bar ends the mode. A pick under way is given up here first, since
    // CloseDigitizerPort resets the count but not the pick mode.
    if (g_PickPointCount != 0) {
      g_PickPointCount = 0;
      SetPickMode(0);
    }
    CloseDigitizerPort();
    return;
  }
  for (const DigitizerSample& sample : link_.TakeSamples())
    HandleDigitizerSample(sample, [this](int x, int y) { MovePointerTo(x, y); });
}

InputAids& InstallInputAids(QMainWindow* frame, QWidget* view, QToolBar* digitizerBar) {
  std::unique_ptr<InputAids>& aids = Instance();
  // A later call keeps the object and its dialog registration and attaches it to the new frame,
  // view and bar.
  if (aids == nullptr) {
    aids = std::make_unique<InputAids>();
    RegisterDigitizerDialog();
  }
  aids->Attach(frame, view, digitizerBar);
  ChainKeyboardModeIntoLayerSwitch();
  ChainKeyboardStateIntoEditorReset([] {
    // Looks the object up on each call instead of holding a pointer, because the hook can run
    // after UninstallInputAids has destroyed it.
    if (Instance() != nullptr) Instance()->CloseKeyboardMoveDialog();
  });
  Editor().Install(*aids);
  return *aids;
}

void UninstallInputAids() {
  std::unique_ptr<InputAids>& aids = Instance();
  if (aids == nullptr) return;
  // The editor has to let go of the object before it is destroyed, or it would keep a dangling
  // reference.
  Editor().Uninstall(*aids);
  aids.reset();
}

}  // namespace sq5
