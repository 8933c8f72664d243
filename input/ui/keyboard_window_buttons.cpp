// The keyboard coordinate window's buttons (OK, Esc, BackSp, add, delete,
// the row boxes), its paging and its absolute/relative switch, and the
// direct edits of the tool's input points they make.
#include "input/ui/keyboard_window.h"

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

// --- direct edits of the tool's input points --------------------------------------

void CKeybord_DLG::AfterTableEdit(int focusIndex) {
  // Leaves add and correction mode, then rebuilds the list from the tool's points and shows it
  // again. Each direct edit of the point table ends here, so that the rows and the points agree.
  add_->setChecked(false);
  rows_.checked = -1;
  rows_.editState = 0;
  HostRedraw();
  // Copied before Rebuild replaces the rows; an empty list hands over a default row.
  const PosXY last = rows_.size() > 0 ? rows_.rows.back() : PosXY{};
  rows_.Rebuild(last);
  ShowPage();
  UpdateRowControls(true, false, false);
  UpdateRowStates();
  if (focusIndex >= 0) FocusRowX(focusIndex);
}

void CKeybord_DLG::InsertTyped(int index) {
  const PosXY row = rows_.rows[index];
  const PointEdit result = InsertInputPoint(index, row.x, row.y);
  // On failure the list and the add mode stay as they are, so the typed row can be changed and
  // tried again. Only a full table gets a message; other refusals beep.
  if (result != PointEdit::kDone) {
    if (result == PointEdit::kTableFull) HostMessage(kMsgTooManyInputPoints);
    else HostBeep();
    FocusRowX(index);
    return;
  }
  AfterTableEdit(index);
}

// Writes the stored row to the matching input point. A refusal beeps, returns the focus to the row
// and gives false, which leaves the pending edit in place.
bool CKeybord_DLG::Correct(int index) {
  const PosXY row = rows_.rows[index];
  int t = index;
  if (GetKeyboardInputKind() == kKindAddPoints) {
    // When adding points, the table counts away from the current row: with newRow 0 and current 5,
    // row 3 is point 1; otherwise, with current 2, row 4 is point 1.
    const int c = rows_.current;
    t = rows_.newRow == 0 ? c - index - 1 : index - c - 1;
  }
  const PointEdit result = CorrectInputPoint(t, row.x, row.y);
  if (result != PointEdit::kDone) {
    HostBeep();
    FocusRowX(index);
    return false;
  }
  AfterTableEdit(-1);
  return true;
}

// --- buttons ----------------------------------------------------------------------

void CKeybord_DLG::OnOK() {
  const int kind = GetKeyboardInputKind();
  const auto finish = [this] {
    // Cleared beforehand so that Rejected reports on this call alone. After a refusal the focus
    // goes to the row last focused, or to the current row when there is none.
    g_EditRefused = 0;
    g_ClickRefused = 0;
    CancelTool(nullptr, kSourceKeyboardWindow);
    activateWindow();
    if (Rejected()) FocusRowX(rows_.focused >= 0 ? rows_.focused : rows_.current);
  };
  const auto commitChecked = [this] {
    // Typed text exists only in the ten visible edits, so a checked row on another page is not
    // committed: with first at 10, row 13 is page row 3, but row 4 gives -6 and stops here.
    const int r = rows_.checked - rows_.first;
    if (rows_.checked < 0 || r < 0 || r >= kPageRows || !ValidatePair(r)) return;
    Store(r);
    Correct(rows_.checked);
  };
  switch (kind) {
    case kKindPointList:
    case kKindOnePoint:
    case kKindRepeat:
      // A pending correction (editState 3) is stored first, which resets the state to 0, so a
      // second OK is needed to finish the input.
      if (rows_.editState == 0) finish();
      else if (rows_.editState == 3) commitChecked();
      break;
    case kKindAddPoints:
      if (rows_.editState == 0) finish();
      else commitChecked();
      break;
    case kKindMovePoint: {
      // Here OK submits the typed target of the moving point instead of finishing the tool.
      const int r = rows_.current - rows_.first;
      if (rows_.current >= 0 && r >= 0 && r < kPageRows && ValidatePair(r)) {
        Store(r);
        SubmitRow(rows_.current);
      }
      break;
    }
    case kKindMoveSet:
    case kKindDeletePoints:
    case kKindPickNeedle:
      finish();
      break;
    default:
      break;
  }
}

void CKeybord_DLG::OnEsc() {
  if (g_ToolState == kStateNeedlePointTrace) return;
  const int kind = GetKeyboardInputKind();
  // The repeat kind can be cancelled without a current row; the other kinds have nothing to cancel
  // then.
  if (kind != kKindRepeat) {
    if (rows_.current < 0) return;
    for (int r = 0; r < kPageRows; ++r) {
      xs_[r]->clear();
      ys_[r]->clear();
    }
  }
  CancelFunction(0);
  ResetKeyboardRows(0);
}

void CKeybord_DLG::OnBackSp() {
  // Saved before the reset below, because the branch for add mode still needs both values.
  const int checked = rows_.checked;
  const int state = rows_.editState;
  rows_.checked = -1;
  rows_.editState = 0;
  // In add mode only the unfilled row is taken back, not a point of the tool, and the focus
  // returns to the row that was selected before.
  if (GetKeyboardInputKind() == kKindPointList && state == 1 && rows_.newRow >= 0) {
    rows_.rows.erase(rows_.rows.begin() + rows_.newRow);
    rows_.newRow = -1;
    HostRedraw();
    AfterTableEdit(checked);
    return;
  }
  UndoLastInputPoint();
  // Closing the window clears g_KeyboardWindow while the object still waits for deletion, so the
  // list is refilled only while this window is registered.
  if (g_KeyboardWindow == this) FillKeyboardRowsFromSelection(-1);
}

// The button has already toggled when this runs, so isChecked() gives the new state. Add and
// delete exclude each other.
void CKeybord_DLG::OnAddClicked() {
  if (delete_->isChecked()) {
    add_->setChecked(false);
    return;
  }
  if (!add_->isChecked()) {
    add_->setChecked(true);  // it leaves add mode only by an insert or BackSp
    return;
  }
  if (!rows_.BeginAdd(rows_.checked)) {
    add_->setChecked(false);
    return;
  }
  ShowPage();
  // Passing false keeps the add button pressed while the new row waits for its values.
  UpdateRowControls(false, true, false);
  UpdateRowStates();
  FocusRowX(rows_.newRow);
  // UpdateRowControls turns paging on for long lists, so it is switched off afterwards to keep the
  // unfilled row on the page.
  EnablePaging(false);
}

void CKeybord_DLG::OnDeleteClicked() {
  if (add_->isChecked()) {
    delete_->setChecked(false);
    return;
  }
  const int b = rows_.checked;
  if (!delete_->isChecked()) return;
  // Deleting needs a selected row that stands for an existing point, and no add or correction
  // under way.
  if (rows_.editState != 0 || b < 0 || b >= g_InputPointCount) {
    delete_->setChecked(false);
    return;
  }
  if (g_ShowConfirmWindow == 1 && HostConfirm(kConfirmDeleteKeyboardData, kMbOkCancel) != kIdOk) {
    delete_->setChecked(false);
    return;
  }
  rows_.editState = 2;
  DeleteInputPoint(b);
  delete_->setChecked(false);
  // Keeps the last page full. With 15 rows and first at 5, 14 remain, which is fewer than 15, so
  // first becomes 4 and rows 4 to 13 fill the page.
  if (rows_.first > 0 && rows_.size() - 1 < rows_.first + kPageRows) --rows_.first;
  // Uses the adjusted first row, so the focus lands on the point that moved up into the deleted
  // place. If the last point was deleted, no edit is focused here.
  const int row = b - rows_.first;
  AfterTableEdit(-1);
  if (row >= 0 && row < kPageRows) {
    xs_[row]->setFocus();
    xs_[row]->selectAll();
  }
}

void CKeybord_DLG::OnRowBox(int r) {
  const int i = IndexOfRow(r);
  QPushButton* box = boxes_[r];
  if (i < 0 || i >= rows_.size()) {
    box->setChecked(false);
    return;
  }
  if (IsCircleShapePointEdit()) {
    box->setChecked(false);
    close_->setFocus();
    return;
  }
  const int kind = GetKeyboardInputKind();
  const PosXY row = rows_.rows[i];
  const bool nowChecked = box->isChecked();
  // A marked row cannot be unchecked. Clicking it commits a pending correction, drops the
  // selection and returns to typing, but leaves add mode running.
  if (!row.mark.empty()) {
    box->setChecked(true);
    if (rows_.editState == 3 && !CommitPendingRow()) return;
    if (rows_.editState == 0)
      for (int o = 0; o < kPageRows; ++o)
        if (o != r && !IsMark(boxes_[o]->text().toStdString())) boxes_[o]->setChecked(false);
    rows_.checked = -1;
    if (rows_.editState != 1) rows_.editState = 0;
    FocusRowX(i);
    return;
  }
  switch (kind) {
    case kKindPointList:
    case kKindOnePoint:
    case kKindRepeat:
      // The click is undone while the other row's correction is committed, and takes effect only
      // if that succeeds. In other edit states it is simply undone.
      if (rows_.editState == 3 && rows_.checked != i) {
        box->setChecked(!nowChecked);
        if (!CommitPendingRow()) return;
        box->setChecked(nowChecked);
      } else if (rows_.editState != 0) {
        box->setChecked(!nowChecked);
        return;
      }
      if (nowChecked) {
        // One numbered row can be selected at a time; marked rows keep their check.
        for (int o = 0; o < kPageRows; ++o)
          if (o != r && !IsMark(boxes_[o]->text().toStdString())) boxes_[o]->setChecked(false);
        rows_.checked = i;
        rows_.focused = i;
        FocusRowX(i);
      } else {
        rows_.checked = -1;
      }
      return;
    case kKindAddPoints:
    case kKindMovePoint:
    case kKindMoveSet:
    case kKindDeletePoints: {
      if (kind == kKindMovePoint && g_ToolPickPending) {
        box->setChecked(!nowChecked);
        return;
      }
      // The set's target is being taken: the picks stay as they are.
      if (kind == kKindMoveSet && sq5::CurrentTool().TakesInputPoints(true)) {
        box->setChecked(!nowChecked);
        return;
      }
      if (kind == kKindAddPoints && !nowChecked) return;
      // The pick is sent as a button release at the row's position. The index and the dispatch
      // flag are set only around the call, so later mouse input is not taken for a pick from the
      // list.
      rows_.dispatch = 1;
      g_KeyboardPickedIndex = i;
      g_EditRefused = 0;
      g_ClickRefused = 0;
      DispatchButtonUp(nullptr, kSourceKeyboardWindow, ConvertMmToScreen(row.x),
                       ConvertMmToScreen(row.y));
      g_KeyboardPickedIndex = -1;
      rows_.dispatch = 0;
      activateWindow();
      if (Rejected()) box->setChecked(false);
      return;
    }
    case kKindPickNeedle:
      // Under the easing-amount tool only row "1" may be picked, and only
      // while nothing is picked.
      if (g_SubTool == kSubEasing &&
          (box->text() != QLatin1String("1") || g_ToolPickPending != 0)) {
        box->setChecked(!nowChecked);
        return;
      }
      rows_.dispatch = 1;
      g_KeyboardPickedIndex = i;
      // Only the first pick starts the pending state; later clicks just change which needle is
      // current.
      if (!g_ToolPickPending) {
        g_ToolPickPending = 1;
        if (g_SubTool != kSubEasing) g_PointerOnNeedle = 1;
      }
      g_CurNeedleIndex = i;
      ViewInput().MovePointer(4);
      g_KeyboardPickedIndex = -1;
      rows_.dispatch = 0;
      if (g_ShowBothLayers == 1) HostRedraw();
      return;
    default:
      box->setChecked(false);
      return;
  }
}

void CKeybord_DLG::OnPaging(int button) {
  // Must come first, since the page change overwrites the edits; if the pending row is refused,
  // the page stays.
  if (!CommitPendingRow()) return;
  rows_.first = PageFirstRow(button, rows_.first, rows_.size());
  ShowPage();
  UpdateRowStates();
  rows_.checked = -1;
  rows_.editState = 0;
}

void CKeybord_DLG::OnPageNumberEnter() {
  const std::string text = TrimBlanks(CodePageText(pageEdit_->text()));
  if (text.empty()) return;
  // Digits only, and at most nine of them, so the value always fits an int for atoi.
  if (text.find_first_not_of("0123456789") != std::string::npos || text.size() > 9) {
    HostMessage(kMsgRealNumber);
    pageEdit_->setFocus();
    return;
  }
  int n = std::atoi(text.c_str());
  // The number typed is a row counted from 1, not a page: with 25 rows, 40 becomes 25 and index 24
  // is looked up.
  if (n > rows_.size()) {
    n = rows_.size();
    pageEdit_->setText(QString::number(n));
  }
  rows_.first = PageStartFor(n - 1, rows_.size());
  ShowPage();
  UpdateRowStates();
}

void CKeybord_DLG::OnMode() {
  const int mode = CheckedIndex(modes_) == 1 ? 1 : 0;
  // Clicking the mode already active must not refill the page, which would discard text being
  // typed.
  if (mode == g_KeyboardCoordMode) return;
  g_KeyboardCoordMode = mode;
  if (rows_.size() > 0) {
    ShowPage();
    UpdateRowStates();
  }
  // Add mode survives the switch: its ">" row still says where the next
  // point goes.
  if (rows_.editState == 1) return;
  if (rows_.checked >= 0) {
    const int r = rows_.checked - rows_.first;
    // The click on the mode button leaves the selection in place, so its box is checked again
    // after the refill.
    if (r >= 0 && r < kPageRows) boxes_[r]->setChecked(true);
  } else if (GetKeyboardInputKind() == kKindPointList) {
    rows_.checked = -1;
    rows_.editState = 0;
  }
}
