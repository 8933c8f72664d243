/*
 * Shows the position of the point being added or moved in two millimetre edits and turns typed
 * values into a click for the active tool. A typed value passes through Convert, which works out
 * the base for relative input, and SubmitPoint, which dispatches the click and reads the two
 * refusal flags to learn whether it was taken. Return walks from X to Y to submission, while the
 * confirm button can also end an add tool. The last edit to lose the focus is remembered so that
 * the focus can come back to it.
 */
#include "input/ui/keyboard_move_dialog.h"

#include <QButtonGroup>
#include <QEvent>
#include <QKeyEvent>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QVBoxLayout>

#include <cstdio>

#include "app/editor_globals.h"
#include "app/pattern_header.h"
#include "editing/editing_state.h"
#include "input/keyboard_input.h"
#include "view/input_dispatch.h"
#include "view/tool_host.h"
#include "view/tool_ids.h"
#include "view/view_globals.h"
#include "platform/ui/window_place.h"

using namespace sq5;

CKBIN1_DLG* g_KeyboardMoveDialog = nullptr;

namespace {

// Only layer 2 has an offset here; for another active layer the positions are shown and converted
// without a shift.
IntPoint LayerUnits() {
  return g_ActiveLayer == 2 ? IntPoint{g_Layer2Offset.x, g_Layer2Offset.y} : IntPoint{0, 0};
}

// Model units become millimetres through g_Resolution: with a resolution of 10, 1234 units give
// "12.340".
QString Mm(int units) {
  char text[64];
  std::snprintf(text, sizeof text, "%.3f", static_cast<double>(units) * g_Resolution / 1000.0);
  return QString::fromLatin1(text);
}

bool AddTool() { return g_SubTool == kSubAddShapePoint || g_SubTool == kSubAddNeedlePoint; }

}  // namespace

CKBIN1_DLG::CKBIN1_DLG(QWidget* view) : FormDialog(view, "CKBIN1_DLG", 18800, 0) {
  setAttribute(Qt::WA_DeleteOnClose);
  setModal(false);
  auto* layout = new QVBoxLayout(this);
  auto* top = new QHBoxLayout;
  layout->addLayout(top);
  modes_ = new QButtonGroup(this);
  for (auto [control, text] : {std::pair{kAbsolute, 1}, std::pair{kRelative, 2}}) {
    QRadioButton* radio = NewRadio(control, text, modes_);
    radio->setFocusPolicy(Qt::ClickFocus);  // Tab moves between the edits and buttons only
    connect(radio, &QRadioButton::clicked, this, &CKBIN1_DLG::OnModeClicked);
    top->addWidget(radio);
  }
  CheckIndex(modes_, g_KeyboardCoordMode == 1 ? 1 : 0);
  auto* close = new QPushButton(Text(3), this);
  Name(close, 2);
  // With auto-default off, a focused button leaves Return to keyPressEvent, so OnOK alone decides
  // what the key does.
  close->setAutoDefault(false);
  connect(close, &QPushButton::clicked, this, &CKBIN1_DLG::OnCancel);
  top->addWidget(close);
  auto* confirm = new QPushButton(Text(4), this);
  Name(confirm, 1);
  confirm->setAutoDefault(false);
  connect(confirm, &QPushButton::clicked, this, &CKBIN1_DLG::OnConfirm);
  top->addWidget(confirm);
  auto* fields = new QGridLayout;
  layout->addLayout(fields);
  fields->addWidget(NewLabel(5), 0, 0);
  fields->addWidget(NewEdit(kX, 11), 0, 1);
  fields->addWidget(NewLabel(6), 0, 2);
  fields->addWidget(NewEdit(kY, 11), 0, 3);
  for (int control : {kX, kY}) Edit(control)->installEventFilter(this);
  g_KeyboardMoveDialog = this;
  sq5::PlaceToolWindow(this, "CKBIN1_DLG");
}

CKBIN1_DLG::~CKBIN1_DLG() {
  // OnCancel defers the deletion, so another dialog may already be registered by the time this
  // runs; its pointer must survive.
  if (g_KeyboardMoveDialog == this) g_KeyboardMoveDialog = nullptr;
}

bool CKBIN1_DLG::MoveTool() const {
  return g_SubTool == kSubMoveShapePoint || g_SubTool == kSubMoveNeedlePoint ||
         g_SubTool == kSubMoveSelectedPoints || g_SubTool == kSubMovePointRange;
}

// In absolute mode the layer offset is taken off the position. In relative mode an add tool shows
// the distance from the preceding slot, so x 120 after x 100 gives 20 units, and otherwise the
// current point step is shown.
void CKBIN1_DLG::ShowCursorOffset() {
  const IntPoint layer = LayerUnits();
  const bool entered = AddTool() && g_InputPointCount >= 1;
  IntPoint shown{0, 0};
  if (g_KeyboardCoordMode == 0) {
    const IntPoint p = entered ? IntPoint{g_InputPointX, g_InputPointY} : g_InputPoints[0];
    shown = {p.x - layer.x, p.y - layer.y};
  } else if (entered) {
    const IntPoint before = g_InputPoints[g_InputPointCount - 1];
    shown = {g_InputPointX - before.x, g_InputPointY - before.y};
  } else {
    shown = {g_CurPointStep.x, g_CurPointStep.y};
  }
  Edit(kX)->setText(Mm(shown.x));
  Edit(kY)->setText(Mm(shown.y));
}

void CKBIN1_DLG::ClearOffsetFields() {
  Edit(kX)->clear();
  Edit(kY)->clear();
  lastEdit_ = 0;
}

// Absolute mode passes a zero offset. Relative mode passes the reference point less the layer
// offset and, for a move tool, less the current step: 500 - 100 - 30 gives 370. On failure the
// focus returns to the edit and `units` must not be used.
bool CKBIN1_DLG::Convert(int control, int* units) {
  const IntPoint layer = LayerUnits();
  double offset = 0;
  if (g_KeyboardCoordMode == 1) {
    const bool x = control == kX;
    offset = (x ? g_KeyboardRefPoint.x - layer.x : g_KeyboardRefPoint.y - layer.y);
    if (MoveTool()) offset -= x ? g_CurPointStep.x : g_CurPointStep.y;
  }
  int message = 0;
  const std::string text = TrimBlanks(FieldText(control));
  if (!ConvertTypedValue(text, offset, units, &message)) {
    if (message != 0) HostMessage(message);
    FocusControl(control);
    return false;
  }
  SetFieldText(control, text);
  return true;
}

int CKBIN1_DLG::SubmitPoint() {
  // The reference must be set before Convert reads it: slot 0 for a move, the latest point for an
  // add, with the index kept within 0 to kMaxInputPoints.
  g_KeyboardRefPoint = MoveTool() ? g_InputPoints[0]
                                  : g_InputPoints[std::max(0, std::min(g_InputPointCount, kMaxInputPoints))];
  int x = 0, y = 0;
  if (!Convert(kX, &x) || !Convert(kY, &y)) return 1;
  // Both flags are cleared first, so that a 1 found after the dispatch can only come from this
  // click.
  g_EditRefused = 0;
  g_ClickRefused = 0;
  DispatchLeftClick(nullptr, kSourceKeyboardDialog, x, y);
  if (g_EditRefused == 1 || g_ClickRefused == 1) {
    FocusControl(kX);
    return 1;
  }
  return 0;
}

// X must convert before the focus goes on to Y, and Y submits the pair. The view gets the focus
// back only when the point was accepted.
void CKBIN1_DLG::OnOK() {
  QWidget* focus = focusWidget();
  if (focus == Edit(kX)) {
    int units = 0;
    if (Convert(kX, &units)) FocusControl(kY);
  } else if (focus == Edit(kY)) {
    if (SubmitPoint() == 0 && parentWidget() != nullptr) parentWidget()->setFocus();
  } else if (focus == Control(1)) {
    OnConfirm();
  } else {
    FocusControl(lastEdit_ == 0 ? kX : kY);
  }
}

void CKBIN1_DLG::OnConfirm() {
  // A blank X means there is no point to hand over, so Confirm can end an add without adding
  // another one.
  if (!TrimBlanks(FieldText(kX)).empty()) {
    if (SubmitPoint() != 0) return;
    ClearOffsetFields();
  }
  if (AddTool()) {
    g_EditRefused = 0;
    g_ClickRefused = 0;
    CancelTool(nullptr, kSourceKeyboardDialog);
    if (g_EditRefused == 1 || g_ClickRefused == 1) {
      FocusControl(kX);
      return;
    }
  }
  if (parentWidget() != nullptr) parentWidget()->setFocus();
}

void CKBIN1_DLG::OnCancel() {
  // Unregistered at once, although the object lives until the event loop handles deleteLater;
  // handlers still running on it can finish.
  g_KeyboardMoveDialog = nullptr;
  // Not close(): closing asks reject(), which lands here again.
  hide();
  deleteLater();
}

void CKBIN1_DLG::FocusControl(int control) {
  // Focus moves made by the code must not count as the user leaving an edit, or lastEdit_ would
  // change.
  tracking_ = false;
  FocusField(control);
  tracking_ = true;
}

void CKBIN1_DLG::OnModeClicked() {
  g_KeyboardCoordMode = CheckedIndex(modes_) == 1 ? 1 : 0;
  // The edits are refilled for the new mode only while the tool can take a point; the two
  // set-moving tools need a pending pick for that.
  const bool canTake = (g_SubTool == kSubMoveSelectedPoints || g_SubTool == kSubMovePointRange)
                           ? g_ToolPickPending != 0
                           : IsKeyboardInputBlocked(2) == 0;
  if (canTake) ShowCursorOffset();
}

bool CKBIN1_DLG::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::FocusOut && tracking_) {
    if (watched == Edit(kX)) lastEdit_ = 0;
    if (watched == Edit(kY)) lastEdit_ = 1;
  }
  return FormDialog::eventFilter(watched, event);
}

void CKBIN1_DLG::showEvent(QShowEvent* event) {
  FormDialog::showEvent(event);
  FocusControl(lastEdit_ == 0 ? kX : kY);
}

void CKBIN1_DLG::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
    OnOK();
    return;
  }
  if (event->key() == Qt::Key_Escape) return;  // Close is the way out
  FormDialog::keyPressEvent(event);
}
