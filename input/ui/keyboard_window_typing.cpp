// The keyboard coordinate window's rows as the user types in them: Enter
// in each control, the check and rewriting of a typed value, typed text
// kept while the focus wanders, and a row handed to the tool as a click,
// a pick or a direct edit of its input points.
#include "input/ui/keyboard_window.h"

#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>

#include <cstdio>
#include <cstdlib>

#include "app/message_ids.h"
#include "app/current_setting_block.h"
#include "app/editor_globals.h"
#include "app/startup.h"
#include "dialogs/ui/keyboard_controls.h"
#include "editing/editing_state.h"
#include "input/keyboard_input.h"
#include "platform/message_box.h"
#include "view/command_router.h"
#include "view/identical_points.h"
#include "view/input_dispatch.h"
#include "view/input_status.h"
#include "view/tool_host.h"
#include "view/tool.h"
#include "view/tool_table.h"
#include "view/tool_ids.h"
#include "view/view_globals.h"
#include "platform/ui/window_place.h"

using namespace sq5;

namespace {

// Store reads this text back with strtod, so writing and reading share the C locale's decimal
// point. An overlong number is cut at 63 characters instead of overrunning the buffer.
std::string Format3(double v) {
  char text[64];
  std::snprintf(text, sizeof text, "%.3f", v);
  return text;
}

}  // namespace

// --- typing ---------------------------------------------------------------------

int CKeybord_DLG::RowOf(QObject* edit, bool* isX) const {
  // The result is a row of the visible page, not an index into the list; IndexOfRow converts it.
  // For an object that is no coordinate edit the answer is -1 and isX is left as it was, so
  // callers set it beforehand.
  for (int r = 0; r < kPageRows; ++r) {
    if (edit == xs_[r]) {
      *isX = true;
      return r;
    }
    if (edit == ys_[r]) {
      *isX = false;
      return r;
    }
  }
  return -1;
}

// Returning true swallows the key, so an Enter handled here does not reach keyPressEvent as well.
// The focus branches do not return true themselves: they react to the move without cancelling it.
bool CKeybord_DLG::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
      if (watched == pageEdit_) {
        OnPageNumberEnter();
        return true;
      }
      bool isX = false;
      const int r = RowOf(watched, &isX);
      if (r >= 0) {
        if (isX) OnEnterX(r);
        else OnEnterY(r);
        return true;
      }
    }
  } else if (event->type() == QEvent::FocusOut) {
    bool isX = false;
    const int r = RowOf(watched, &isX);
    if (r >= 0) KeepTypedText(r);
  } else if (event->type() == QEvent::FocusIn) {
    bool isX = false;
    const int r = RowOf(watched, &isX);
    // programmaticFocus_ marks focus moves made by the window itself; without the test, a setFocus
    // inside OnRowEditFocus would enter it again. After a refusal the filter returns at once and
    // reads no member, since the row's action may have replaced the window.
    if (r >= 0 && IndexOfRow(r) < rows_.size() && !programmaticFocus_ && !OnRowEditFocus(r, isX))
      return false;
    if (watched == pageEdit_) {
      // A typed row is handed over before another page can be asked for. If that fails, checked
      // and editState are not reset here, so the row can still be finished.
      if (!CommitPendingRow()) return false;
      rows_.checked = -1;
      rows_.editState = 0;
    }
  }
  return FormDialog::eventFilter(watched, event);
}

void CKeybord_DLG::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
    // With OK or nothing focused, Enter means OK; on another button it clicks that button.
    // Checkable buttons are left out, so Enter does not toggle a row's box.
    if (focusWidget() == ok_ || focusWidget() == nullptr) OnOK();
    else if (auto* b = qobject_cast<QPushButton*>(focusWidget()); b != nullptr && !b->isCheckable())
      b->click();
    return;
  }
  if (event->key() == Qt::Key_Escape) return;  // the Esc button and Close are the ways
  FormDialog::keyPressEvent(event);
}

// Keeps the raw text of both edits with the row, neither checked nor parsed; a half-typed value
// therefore survives a focus change, and ValidatePair judges it later.
void CKeybord_DLG::KeepTypedText(int r) {
  const int i = IndexOfRow(r);
  if (i < 0 || i >= rows_.size() || xs_[r]->isReadOnly()) return;
  const std::string x = CodePageText(xs_[r]->text()), y = CodePageText(ys_[r]->text());
  // QLineEdit::setText clears the modified flag, so values freshly filled in by the window do not
  // count as typed and do not start a correction.
  if ((x.empty() && y.empty()) || (!xs_[r]->isModified() && !ys_[r]->isModified())) return;
  rows_.rows[i].xText = x;
  rows_.rows[i].yText = y;
  // Submit shows what editState selects for the list kinds: 0 sends a click, 1 inserts, 3 corrects
  // the row in rows_.checked. A typed row without a mark becomes the pending correction, unless an
  // insertion is under way.
  if (rows_.rows[i].mark.empty() && rows_.editState != 1) {
    rows_.editState = 3;
    rows_.checked = i;
  }
}

// Returns true when the focus may stay in the edit, false when it was sent elsewhere or the window
// was replaced. A pending row is committed first, then the entered row gets checked, and last it
// is remembered for RefocusEditedRow. The list index i is kept throughout because the page may
// scroll and change which row r shows.
bool CKeybord_DLG::OnRowEditFocus(int r, bool x) {
  const int i = IndexOfRow(r);
  if (IsCircleShapePointEdit()) {
    boxes_[r]->setChecked(false);
    close_->setFocus();
    return false;
  }
  if (!CanFocusRowEdit(r, x)) {
    switch (CommitBeforeRowFocus(i)) {
      case RowCommit::kNothing:
        RefocusEditedRow();
        return false;
      // CommitBeforeRowFocus has already put the focus where the user must correct something, so
      // it is not moved again.
      case RowCommit::kFailed:
        return false;
      case RowCommit::kDone:
        // The commit rebuilt the page: the edit takes the focus again.
        if (i - rows_.first >= 0 && i - rows_.first < kPageRows) {
          programmaticFocus_ = true;
          QLineEdit* edit = x ? xs_[i - rows_.first] : ys_[i - rows_.first];
          edit->setFocus();
          programmaticFocus_ = false;
        }
        break;
    }
  }
  const int kind = GetKeyboardInputKind();
  QPushButton* box = boxes_[r];
  const bool mark = IsMark(box->text().toStdString());
  if (box->isChecked()) {
    if (box->text() == QLatin1String("*") || (kind == kKindAddPoints && box->text() == QLatin1String(">"))) {
      rows_.checked = -1;
      rows_.editState = 0;
    }
  } else if (box->isEnabled() && !mark) {
    // Focusing an unchecked row checks it, as a click on its box would
    // (a pick of its point for the tools that pick).
    programmaticFocus_ = true;
    box->setChecked(true);
    OnRowBox(r);
    programmaticFocus_ = false;
    // OnRowBox can run the tool, and that can end with another keyboard window or none. The rest
    // applies only while this one is current.
    if (g_KeyboardWindow != this) return false;
    // The row's place is worked out again from its list index: index 12 is row 2 while first is
    // 10, but row 1 once first is 11.
    const int now = i - rows_.first;
    if (now < 0 || now >= kPageRows || !boxes_[now]->isChecked()) {
      RefocusEditedRow();
      return false;
    }
    if (!(kind == kKindAddPoints && rows_.editState == 0)) {
      programmaticFocus_ = true;
      (x ? xs_[now] : ys_[now])->setFocus();
      programmaticFocus_ = false;
    }
  }
  rows_.focused = i;
  focusedX_ = x;
  return true;
}

// More than a query: where a row may start a new edit, it also unchecks the other numbered boxes
// on the page. False makes OnRowEditFocus try to commit the pending row before it lets the focus
// in.
bool CKeybord_DLG::CanFocusRowEdit(int r, bool x) {
  const int i = IndexOfRow(r);
  if (i < 0 || i >= rows_.size()) return false;
  const bool readOnly = (x ? xs_[r] : ys_[r])->isReadOnly();
  const auto uncheckOtherNumbered = [this, r] {
    for (int o = 0; o < kPageRows; ++o)
      if (o != r && !IsMark(boxes_[o]->text().toStdString())) boxes_[o]->setChecked(false);
  };
  switch (GetKeyboardInputKind()) {
    case kKindPointList:
    case kKindOnePoint:
    case kKindRepeat:
      if (readOnly) return false;
      // While an edit is under way, its own row and the ">" row may take the focus. With checked
      // at 4, entering an unmarked row 6 gives false, so row 4 is committed first.
      if (rows_.editState != 0) return i == rows_.checked || rows_.rows[i].mark == ">";
      uncheckOtherNumbered();
      return true;
    case kKindAddPoints:
      if (g_ToolPickPending == 0) return true;
      if (readOnly) return false;
      if (rows_.editState != 0) return i == rows_.checked;
      uncheckOtherNumbered();
      return true;
    case kKindMovePoint:
      return g_ToolPickPending == 0 || !readOnly;
    case kKindMoveSet:
      return !sq5::CurrentTool().TakesInputPoints(true) || !readOnly;
    case kKindDeletePoints:
    case kKindPickNeedle:
      return true;
    default:
      return false;
  }
}

// Goes back to the same column as before, X or Y. For a moved set that is the first writable row
// on the page, otherwise the row last focused; if neither is on the page, OK takes the focus.
void CKeybord_DLG::RefocusEditedRow() {
  int r = -1;
  if (GetKeyboardInputKind() == kKindMoveSet) {
    for (int o = 0; o < kPageRows && r < 0; ++o)
      if (IndexOfRow(o) < rows_.size() && !(focusedX_ ? xs_[o] : ys_[o])->isReadOnly()) r = o;
  } else if (rows_.focused >= rows_.first && rows_.focused - rows_.first < kPageRows) {
    r = rows_.focused - rows_.first;
  }
  programmaticFocus_ = true;
  if (r < 0) {
    ok_->setFocus();
  } else {
    QLineEdit* edit = focusedX_ ? xs_[r] : ys_[r];
    edit->setFocus();
    edit->selectAll();
  }
  programmaticFocus_ = false;
}

// Hands over the row being edited before the row at index takes the focus. kNothing means there
// was nothing to hand over, kDone that the row was accepted, kFailed that it was refused. With
// checked at 4 and index 6 in a point list, row 4 is validated, stored and corrected.
CKeybord_DLG::RowCommit CKeybord_DLG::CommitBeforeRowFocus(int index) {
  const int kind = GetKeyboardInputKind();
  int pending = -1;
  if (((kind == kKindPointList || kind == kKindRepeat) && rows_.editState == 3) ||
      kind == kKindAddPoints) {
    const int r = index - rows_.first;
    if (kind == kKindAddPoints && r >= 0 && r < kPageRows &&
        (xs_[r]->isReadOnly() || ys_[r]->isReadOnly())) {
      // A row that cannot be typed in only ends the editing.
      rows_.editState = 0;
      return RowCommit::kNothing;
    }
    if (kind == kKindAddPoints && rows_.editState == 0) return RowCommit::kNothing;
    pending = rows_.checked;
  } else if (kind == kKindMovePoint && rows_.current >= 0 && index != rows_.current) {
    // The moving point is handed over only when its row was typed in.
    const int r = rows_.current - rows_.first;
    if (r < 0 || r >= kPageRows || (!xs_[r]->isModified() && !ys_[r]->isModified()))
      return RowCommit::kNothing;
    pending = rows_.current;
  }
  if (pending < 0 || pending == index) return RowCommit::kNothing;
  const int r = pending - rows_.first;
  programmaticFocus_ = true;
  // Validation reads the edits, so a pending row that has scrolled off the page counts as failed.
  bool done = r >= 0 && r < kPageRows && ValidatePair(r);
  if (done) {
    Store(r);
    done = SubmitRow(pending);
  }
  // Submitting may have replaced the window, so that is tested before the focus is set. A moving
  // point is left out because ValidatePair or Click has already focused its row.
  if (!done && g_KeyboardWindow == this && kind != kKindMovePoint) FocusRowX(pending);
  programmaticFocus_ = false;
  return done ? RowCommit::kDone : RowCommit::kFailed;
}

// Checks one edit and rewrites it with three decimals. A blank passes here and is caught by
// ValidatePair, so Enter in an empty X can still move on to Y.
bool CKeybord_DLG::ValidateValue(int r, bool x) {
  QLineEdit* edit = x ? xs_[r] : ys_[r];
  const int i = IndexOfRow(r);
  const std::string text = TrimBlanks(CodePageText(edit->text()));
  if (text.empty()) return true;
  // In relative mode the text is an offset from the row before it, so the first row stays
  // absolute. With 10.000 above, a typed 2.5 is checked against base 10; an accepted value of 12.5
  // is written back as 2.500.
  const bool relative = g_KeyboardCoordMode == 1 && i >= 1 && i < rows_.size();
  const double base = relative ? (x ? rows_.rows[i - 1].x : rows_.rows[i - 1].y) : 0.0;
  const CoordCheckResult result = CheckTypedCoordinate(text, base);
  int message = 0;
  switch (result.check) {
    case CoordCheck::kNotNumber: message = 235; break;
    case CoordCheck::kTooManyDecimals: message = 420; break;
    case CoordCheck::kOutOfRange: message = 233; break;
    default: break;
  }
  if (message != 0) {
    // If the edit had the focus, this move fires its FocusOut, and KeepTypedText can save the text
    // before the message box opens.
    ok_->setFocus();
    HostMessage(message);
    edit->setFocus();
    edit->selectAll();
    return false;
  }
  double v = result.value;
  // An off-grid value needs the user's consent. Cancel leaves the text as typed and selects it; OK
  // takes the rounded gridValue instead.
  if (result.check == CoordCheck::kOffGrid) {
    if (HostConfirm(kConfirmRoundInputToResolution, kMbOkCancel) != kIdOk) {
      edit->setFocus();
      edit->selectAll();
      return false;
    }
    v = result.gridValue;
  }
  edit->setText(UiText(Format3(relative ? v - base : v)));
  // setText has just cleared the flag. It is set again because KeepTypedText and the moving-point
  // checks use it to tell a typed row from an untouched one.
  edit->setModified(true);
  return true;
}

// X is checked before Y, and the first failure stops with the focus in the edit at fault. A blank
// gets the focus without a message.
bool CKeybord_DLG::ValidatePair(int r) {
  if (ys_[r]->isModified()) rows_.edited = 1;
  if (!ValidateValue(r, true) || !ValidateValue(r, false)) return false;
  for (QLineEdit* e : {xs_[r], ys_[r]})
    if (TrimBlanks(CodePageText(e->text())).empty()) {
      e->setFocus();
      return false;
    }
  return true;
}

// Needs a pair that ValidatePair has accepted: strtod turns text that is no number into 0 without
// complaint. In relative mode the offsets are passed on as they stand in the edits.
void CKeybord_DLG::Store(int r) {
  const double x = std::strtod(CodePageText(xs_[r]->text()).c_str(), nullptr);
  const double y = std::strtod(CodePageText(ys_[r]->text()).c_str(), nullptr);
  rows_.StoreTyped(IndexOfRow(r), x, y);
}

// Also changes state: a numbered row not yet pending becomes the pending correction, which later
// makes Submit correct it instead of clicking. For a moved point or set, only the current row
// qualifies.
bool CKeybord_DLG::IsRowEditable(int index) {
  if (index < 0 || index >= rows_.size()) return false;
  const bool numbered = rows_.rows[index].mark.empty();
  const bool alreadyPending = rows_.checked == index && rows_.editState == 3;
  switch (GetKeyboardInputKind()) {
    case kKindPointList:
    case kKindOnePoint:
    case kKindRepeat:
      if (numbered && !alreadyPending && rows_.editState != 1) {
        rows_.editState = 3;
        rows_.checked = index;
      }
      return true;
    case kKindAddPoints:
      if (rows_.rows[index].mark != ">" && !alreadyPending) {
        rows_.editState = 3;
        rows_.checked = index;
      }
      return true;
    case kKindMovePoint:
    case kKindMoveSet:
      return index == rows_.current;
    default:
      return false;
  }
}

// A row that cannot be edited just passes the focus on to Y. After a failed check ValidateValue
// has already put the focus back in X.
void CKeybord_DLG::OnEnterX(int r) {
  const int i = IndexOfRow(r);
  rows_.edited = xs_[r]->isModified() ? 1 : 0;
  const bool editable = IsRowEditable(i);
  if (!editable || ValidateValue(r, true)) {
    ys_[r]->setFocus();
    ys_[r]->selectAll();
  }
}

// The order matters: IsRowEditable sets the editState that Submit branches on, and Store must come
// first because Click reads the coordinates from the row, not from the edits.
void CKeybord_DLG::OnEnterY(int r) {
  const int i = IndexOfRow(r);
  if (!IsRowEditable(i)) return;
  if (!ValidatePair(r)) return;
  Store(r);
  Submit(i);
}

bool CKeybord_DLG::Rejected() const { return g_EditRefused == 1 || g_ClickRefused == 1; }

void CKeybord_DLG::FocusRowX(int index) {
  const int r = index - rows_.first;
  if (r < 0 || r >= kPageRows) {
    ok_->setFocus();
    return;
  }
  xs_[r]->setFocus();
  xs_[r]->selectAll();
}

// Plays the row as a left click at its stored point, converted from millimetres to units. The
// refusal flags are cleared first so that Rejected reports this click and not an earlier one;
// dispatch is 1 only while a moving point is being sent.
void CKeybord_DLG::Click(int index, bool moving) {
  const PosXY row = rows_.rows[index];
  g_EditRefused = 0;
  g_ClickRefused = 0;
  if (moving) rows_.dispatch = 1;
  DispatchLeftClick(nullptr, kSourceKeyboardWindow, ConvertMmToUnits(row.x), ConvertMmToUnits(row.y));
  rows_.dispatch = 0;
  activateWindow();
  if (Rejected()) FocusRowX(index);
}

void CKeybord_DLG::Submit(int index) {
  const int kind = GetKeyboardInputKind();
  switch (kind) {
    case kKindPointList:
    case kKindOnePoint:
    case kKindRepeat:
      if (rows_.editState == 0) {
        Click(index, false);
      } else if (rows_.editState == 1) {
        InsertTyped(index);
      } else if (rows_.editState == 3) {
        if (Correct(index)) {
          // After a correction the focus goes one row down but stops at the last: with 5 rows,
          // index 4 stays at 4. The corrected row was on the page, so scrolling by one is enough
          // to show the next.
          const int next = std::min(index + 1, rows_.size() - 1);
          if (next - rows_.first >= kPageRows) {
            ++rows_.first;
            Refresh(false, true);
          }
          FocusRowX(next);
        }
      }
      break;
    case kKindAddPoints:
      if (rows_.editState == 3) {
        if (!Correct(index)) FocusRowX(index);
      } else {
        Click(index, false);
      }
      break;
    case kKindMovePoint:
      Click(index, true);
      break;
    case kKindMoveSet:
      Click(index, false);
      break;
    default:
      break;
  }
}

// Counterpart of Submit for a row being left: it reports success and does not advance to the next
// row. Point rows act only on a pending correction; otherwise there is nothing to do and the
// answer is true.
bool CKeybord_DLG::SubmitRow(int index) {
  switch (GetKeyboardInputKind()) {
    case kKindMovePoint:
      Click(index, true);
      return !Rejected();
    case kKindMoveSet:
    case kKindDeletePoints:
    case kKindPickNeedle:
      return true;
    case kKindPointList:
    case kKindAddPoints:
    case kKindOnePoint:
    case kKindRepeat:
      return rows_.editState == 3 ? Correct(index) : true;
    default:
      return false;
  }
}

// True also when nothing is pending. False means the row is off the page, failed its check or was
// refused, and the caller should not go on.
bool CKeybord_DLG::CommitPendingRow() {
  const int kind = GetKeyboardInputKind();
  int index = -1;
  if (((kind == kKindPointList || kind == kKindOnePoint || kind == kKindRepeat) &&
       rows_.editState == 3) ||
      (kind == kKindAddPoints && rows_.editState != 0)) {
    index = rows_.checked;
  } else if (kind == kKindMovePoint && rows_.current >= 0) {
    // The moving point is handed over only when its row was typed in.
    const int r = rows_.current - rows_.first;
    if (r < 0 || r >= kPageRows || (!xs_[r]->isModified() && !ys_[r]->isModified())) return true;
    index = rows_.current;
  } else {
    return true;
  }
  const int r = index - rows_.first;
  if (index < 0 || r < 0 || r >= kPageRows) return false;
  ok_->setFocus();
  if (!ValidatePair(r)) return false;
  Store(r);
  return SubmitRow(index);
}
