/*
 * Lets the user pick needle points of a sewing element and delete them, move them (one, a
 * selection or a range) or add new ones. The tools run through Input().step: button-up picks
 * points, Finish confirms a selection or carries out an edit, and Click supplies targets or new
 * points. The work is done by operations that first check the result, then open an
 * EditTransaction, change the element and repair its neighbours. An element is a startPoint plus
 * relative steps, so edits rewrite steps and call RefreshSewingGeometry before positions are read
 * again. The absolute flags decide whether later points stay in place or shift along, and picks,
 * flags and input points are shared between the tools through globals.
 */
#include "editing/needle_point_tools.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "app/current_setting_block.h"
#include "app/document.h"
#include "app/document_globals.h"
#include "app/edit_transaction.h"
#include "app/editor_globals.h"
#include "app/message_ids.h"
#include "app/pattern_header.h"
#include "editing/edit_target.h"
#include "editing/editing_state.h"
#include "editing/element_delete.h"
#include "editing/join_neighbours.h"
#include "editing/machine_commands.h"
#include "editing/needle_point_edits.h"
#include "editing/picks.h"
#include "editing/sewing_creation.h"
#include "editing/speed_commands.h"
#include "platform/message_box.h"
#include "view/bar_commands.h"
#include "view/command_marks_restack.h"
#include "view/command_router.h"
#include "view/edit_rules.h"
#include "view/finders.h"
#include "view/identical_points.h"
#include "view/overlay_canvas.h"
#include "view/paint_state.h"
#include "view/snap.h"
#include "view/tool_host.h"
#include "view/tool_ids.h"
#include "view/view_globals.h"

namespace sq5 {

namespace {

IntPoint Plus(IntPoint a, IntPoint b) { return {a.x + b.x, a.y + b.y}; }
IntPoint Minus(IntPoint a, IntPoint b) { return {a.x - b.x, a.y - b.y}; }

// The second argument of NextElement gives the direction: 0 goes forward, 1 goes back, as the
// calls in MoveLinkedNeighbourEnd show. No element ahead means `e` ends the list.
bool IsLastElement(const CSewing* e) { return NextElement(e, 0, 0) == nullptr; }

// The index of the display point of `e` (the current element) under
// (vx, vy), -1 when none; a row pick of the keyboard coordinate window
// names its point itself.
int PointIndexAt(const CSewing& e, int vx, int vy) {
  // A picked row overrides the pointer completely: if its index lies past the display points the
  // answer is -1, and (vx, vy) is not tried instead.
  if (g_KeyboardPickedIndex >= 0)
    return static_cast<size_t>(g_KeyboardPickedIndex) < e.displayPoints.size() ? g_KeyboardPickedIndex
                                                                                : -1;
  // The tolerance applies to x and y separately, so the hit area is a square. Where two points lie
  // within it, the lower index wins.
  for (size_t i = 0; i < e.displayPoints.size(); ++i)
    if (std::abs(e.displayPoints[i].x - vx) <= kPickTolerance &&
        std::abs(e.displayPoints[i].y - vy) <= kPickTolerance)
      return static_cast<int>(i);
  return -1;
}

// Gives exactly n flags whatever the length of g_NeedlePointSelection: missing entries count as
// unselected and surplus ones are ignored, so callers may index the result up to n - 1.
std::vector<bool> Selection(int n) {
  std::vector<bool> out(static_cast<size_t>(n), false);
  for (int i = 0; i < n && static_cast<size_t>(i) < g_NeedlePointSelection.size(); ++i)
    out[static_cast<size_t>(i)] = g_NeedlePointSelection[static_cast<size_t>(i)] != 0;
  return out;
}

// Zeroes the flags but keeps their number, so indexes into the array stay valid. The counter goes
// up even when nothing was selected.
void ClearSelection() {
  g_NeedlePointSelection.assign(g_NeedlePointSelection.size(), 0);
  ++g_NeedlePointSelectionCleared;
}

// Picks needle point `index` of `element` as the tool's point: current
// element and point, entry 0 of the input points.
void TakePick(CSewing* element, int index) {
  PickNeedlePoint(element, index);
  // Entry 0 is the base from which later offsets are measured: InsertNeedlePointsInEdit and
  // CheckAddFinish subtract it from the last entered point.
  g_InputPoints[0] = NeedlePosition(*element, index);
  SetInputPointScreen(0, element->displayPoints[static_cast<size_t>(index)]);
}

// The pick of a button-up: the needle point under (vx, vy) that the tool
// may edit; false (pick dropped) otherwise.
bool PickAt(int vx, int vy, CSewing** element, int* index) {
  if (!NeedlePointAt(vx, vy, element, index)) return false;
  TakePick(*element, *index);
  // The check comes after the pick has been taken, so a refusal has to drop the pick again and
  // redraw before returning.
  if (CheckEditTarget(*element) != 0) {
    ClearToolPicks();
    HostRedraw();
    return false;
  }
  return true;
}

// Common end of the move and add tools. It leaves Input().step and the selection flags alone, so
// callers have to reset those themselves.
void EndPointInput() {
  ClearToolPicks();
  EndPointMoveReadOut();
  g_InputPointCount = 0;
  SetPointerActive(0);
  ResetPointInputState(0);
  HostShowGuidance(0);
  HostRedraw();
}

// True only when the shift latch is set while a pick is pending. The ButtonUp methods below then
// leave the selection and the current point as they are.
bool ShiftPick() { return g_ShiftLatch != 0 && g_ToolPickPending != 0; }

UndoSnapshotFunction Snapshot() { return &SaveEditSnapshot; }

// ---- delete

void MarkDeleted(CSewing& e, const std::vector<bool>& selected) {
  // Turns the positive codes on both sides of a deleted point negative; zero and negative codes
  // stay. Codes 1, 2, 3, 4 with point 2 selected become 1, -2, 3, -4. It has to run before
  // anything is erased, while `selected` and pointCodes still use the same indexes.
  for (size_t i = 0; i < selected.size(); ++i) {
    if (!selected[i]) continue;
    for (size_t j : {i - 1, i + 1}) {
      if (j >= e.pointCodes.size()) continue;  // i - 1 wraps for i = 0
      if (e.pointCodes[j] > 0) e.pointCodes[j] = -e.pointCodes[j];
    }
  }
  MarkElementEdited(e);
}

// The removal itself (the element keeps at least one point).
void RemovePoints(CSewing& e, const std::vector<bool>& selected, bool absolute, IntPoint sum) {
  MarkDeleted(e, selected);
  const int n = e.needleCount;
  std::vector<bool> removed(static_cast<size_t>(n), false);
  // Codes and display points may be shorter than the steps, so they are erased only where an entry
  // exists.
  const auto erase = [&e](int j) {
    e.steps.erase(e.steps.begin() + j);
    if (static_cast<size_t>(j) < e.pointCodes.size()) e.pointCodes.erase(e.pointCodes.begin() + j);
    if (static_cast<size_t>(j) < e.displayPoints.size())
      e.displayPoints.erase(e.displayPoints.begin() + j);
  };
  int count = 0;
  // Going from the last point down keeps the lower indexes valid while entries vanish. It also
  // lets a run of deleted points pass its steps forward: x steps 0, 5, 3, 4 without points 1 and 2
  // become 0, 5, 7 and then 0, 12, so the last point stays at 12 in absolute mode.
  for (int j = n - 1; j >= 0; --j) {
    if (!selected[static_cast<size_t>(j)]) continue;
    // This point is moved, not erased, so neither `removed` nor the count includes it. With a
    // start at x 10 and a step 0 of 4, the start goes to 6 and step 0 to zero; the later points
    // follow because their steps are unchanged.
    if (!absolute && j == 0) {
      // Relative: point 0 moves onto the previous element's end.
      e.startPoint = Minus(e.startPoint, e.steps[0]);
      e.steps[0] = {0, 0};
      continue;
    }
    // Taken anew on each pass because the steps shrink. The last remaining point has no step
    // behind it that could absorb its own.
    const int last = static_cast<int>(e.steps.size()) - 1;
    if (absolute && j < last) {
      // The old point 1 becomes the start, so its step must be read here before the next line adds
      // step 0 to it. With start 10 and steps 4 and 3, the new start is 13 and the new step 0 is
      // 7, still measured from the previous end at 6.
      if (j == 0) e.startPoint = Plus(e.startPoint, e.steps[1]);
      e.steps[static_cast<size_t>(j) + 1] = Plus(e.steps[static_cast<size_t>(j) + 1],
                                                 e.steps[static_cast<size_t>(j)]);
    }
    erase(j);
    // Marked by the old index, which is still right because only higher entries have been erased
    // so far. RemoveChainsAt therefore receives the numbering from before the delete.
    removed[static_cast<size_t>(j)] = true;
    ++count;
  }
  e.needleCount = static_cast<int>(e.steps.size());
  e.pointCodes.resize(e.steps.size(), 0);
  RefreshSewingGeometry(e);
  g_EditChangeFlags |= 0x40;
  // Feeds are left out of the stitch total, here and when points are added.
  if (e.kind != kSewFeed) g_TotalStitchCount -= count;
  RemoveChainsAt(e, removed);
  if (absolute) {
    JoinNeighbours(&e, 0);
  } else {
    RestackCommandMarks(&e);
    // ShiftFollowingElements takes the amount to be subtracted, the opposite sign of
    // CheckFollowingElementsShift: a delete checks with -sum and shifts with sum, a move by d
    // checks with d and shifts with -d.
    ShiftFollowingElements(&e, sum.x, sum.y);
  }
  RebuildDependentSewing(&e);
  TidyEndSpeedCommands(e);
}

// Relative delete: every remaining point minus the selected steps before it.
int CheckDeleteRange(const CSewing& e, const std::vector<bool>& selected, int k) {
  // In absolute mode the remaining points keep their places, so there is nothing to check.
  if (g_EditDeleteAbsolute != 0 || e.needleCount == k + 1) return 0;
  // Walks the old positions and takes off the selected steps met so far. With x start 0 and steps
  // 0, 5, 3, 4, deleting point 1 turns positions 0, 8, 12 into 0, 3, 7.
  std::vector<IntPoint> positions;
  IntPoint removed{0, 0};
  IntPoint p = e.startPoint;
  for (int i = 0; i < e.needleCount; ++i) {
    if (i > 0) p = Plus(p, e.steps[static_cast<size_t>(i)]);
    if (selected[static_cast<size_t>(i)]) removed = Plus(removed, e.steps[static_cast<size_t>(i)]);
    else positions.push_back(Minus(p, removed));
  }
  return CheckPositionsInRange(positions);
}

// The selected points in the order they were picked are the tool's pick
// list (g_ToolPickList, g_ToolPickIndexes), from which Backspace takes the
// last one back: the flags follow the list.
void SyncSelectionWithPicks() {
  // The flags are rebuilt only when the pick list is shorter than the flags but not empty: three
  // flags and two picks leave the two listed points flagged and set the input count to 2. In other
  // cases flags and count stay as they are.
  int flagged = 0;
  for (uint8_t f : g_NeedlePointSelection) flagged += f != 0 ? 1 : 0;
  const int picks = ToolPickListCount();
  if (picks <= 0 || picks >= flagged) return;
  g_NeedlePointSelection.assign(g_NeedlePointSelection.size(), 0);
  for (int k = 0; k < picks; ++k) {
    const int i = g_ToolPickIndexes[static_cast<size_t>(k)];
    if (i >= 0 && static_cast<size_t>(i) < g_NeedlePointSelection.size())
      g_NeedlePointSelection[static_cast<size_t>(i)] = 1;
  }
  g_InputPointCount = picks;
}

// Selects or unselects one point, for both the delete tool and the selection move. The first click
// decides the element; later clicks are looked up only among that element's points, so a selection
// cannot span two elements.
void ToggleDeletePoint(int vx, int vy) {
  SyncSelectionWithPicks();
  CSewing* e = nullptr;
  int i = -1;
  if (g_InputPointCount == 0) {
    if (!NeedlePointAt(vx, vy, &e, &i)) return;
    PickNeedlePoint(e, i);
    if (CheckEditTarget(e) != 0) {
      ClearToolPicks();
      return;
    }
    ClearToolPicks();
    // A first click starts with fresh flags sized to this element, so flags set on an earlier
    // element cannot carry over.
    g_NeedlePointSelection.assign(static_cast<size_t>(e->needleCount), 0);
  } else {
    e = CurrentNeedleElement();
    if (e == nullptr) return;
    i = PointIndexAt(*e, vx, vy);
  }
  if (i < 0) return;
  // The array has to grow before the reference to the flag is taken below, since a resize
  // afterwards would leave that reference dangling.
  if (g_NeedlePointSelection.size() < static_cast<size_t>(e->needleCount))
    g_NeedlePointSelection.resize(static_cast<size_t>(e->needleCount), 0);
  uint8_t& flag = g_NeedlePointSelection[static_cast<size_t>(i)];
  // Both lists are cut to the count that ToolPickListCount reports, so they have equal length and
  // a new pick lands directly behind the valid ones.
  g_ToolPickList.resize(static_cast<size_t>(ToolPickListCount()));
  g_ToolPickIndexes.resize(g_ToolPickList.size());
  if (flag != 0) {
    flag = 0;
    if (g_InputPointCount > 0) --g_InputPointCount;
    g_CurNeedleIndex = -1;
    // A point is listed once, because a second click on it removes it, so the search can stop at
    // the first match. Erasing in place keeps the picking order of the others.
    for (size_t k = 0; k < g_ToolPickIndexes.size(); ++k)
      if (g_ToolPickIndexes[k] == i) {
        g_ToolPickIndexes.erase(g_ToolPickIndexes.begin() + static_cast<ptrdiff_t>(k));
        g_ToolPickList.erase(g_ToolPickList.begin() + static_cast<ptrdiff_t>(k));
        break;
      }
  } else {
    flag = 1;
    ++g_InputPointCount;
    g_CurNeedleIndex = i;
    g_CurPointPosX = NeedlePosition(*e, i).x;
    g_CurPointPosY = NeedlePosition(*e, i).y;
    g_CurPointScreenX = e->displayPoints[static_cast<size_t>(i)].x;
    g_CurPointScreenY = e->displayPoints[static_cast<size_t>(i)].y;
    g_ToolPickList.push_back(e);
    g_ToolPickIndexes.push_back(i);
  }
  g_ToolPickCount = static_cast<int>(g_ToolPickList.size());
  // Taking back the last selected point clears both flags, which ends the pending pick.
  g_ToolPickPending = g_PointerOnNeedle = g_InputPointCount > 0 ? 1 : 0;
  KeyboardWindowsFollowPick(g_CurNeedleIndex);
  HostRedraw();
}

// Clicks toggle points and Finish deletes those selected. After a refusal the selection is kept,
// so the user can change it and finish again; only success or Cancel clears the flags.
class DeleteNeedlePoints : public NeedlePointTool {
 public:
  const char* Name() const override { return "delete needle points"; }
  // The selected points.
  bool Overlay(OverlayCanvas& canvas) override {
    if (Input().pickPending == 1) canvas.SelectedNeedlePoints();
    return true;
  }
  void Begin(int) override { Input().step = kStepPickPoint; }
  AfterButtonUp ButtonUp(const ToolEvent& e) override {
    if (!ShiftPick() && Input().step == kStepPickPoint) ToggleDeletePoint(e.x, e.y);
    return AfterButtonUp::kRefreshEditState;
  }
  AfterFinish Finish(const ToolEvent&) override {
    // Backspace may have shortened the pick list since the last click, so the flags are matched to
    // it once more before the count is used.
    SyncSelectionWithPicks();
    if (Input().pointCount == 0) return AfterFinish::kEndInput;
    CSewing* e = CurrentNeedleElement();
    // Deleting all but one needle point is refused.
    if (e == nullptr || Input().pointCount == e->needleCount - 1) {
      // Of 5 points, a selection of 4 ends here. All 5 pass, and DeleteSelectedNeedlePoints then
      // removes the whole element.
      Input().finishRefused = 1;
      ErrorBeep();
      return AfterFinish::kEndInput;
    }
    // The finishing step is set only for the duration of the call and goes back to picking whether
    // or not the delete was refused.
    Input().step = kStepFinishing;
    const int refused = DeleteSelectedNeedlePoints(0);
    Input().step = kStepPickPoint;
    if (refused != 0) {
      Input().finishRefused = 1;
      return AfterFinish::kEndInput;
    }
    ClearSelection();
    ClearToolPicks();
    return AfterFinish::kEndInput;
  }
  void Cancel() override { ClearSelection(); }
};

// ---- move one point

// The step checks of a moved point (message 6).
int CheckMovedPointSteps(const CSewing& e, int c, IntPoint target) {
  const int n = e.needleCount;
  bool tooLong = false;
  // Point 0 has no step inside the element leading to it; its gap to the previous element is left
  // to CheckNeighbourElementStep.
  if (c > 0) {
    const IntPoint q = NeedlePosition(e, c - 1);
    tooLong = IsStepTooLong(q.x, q.y, target.x, target.y) != 0;
  }
  // Only an absolute move changes the step leaving the point. In relative mode the later points
  // move along and that step keeps its length. The neighbouring elements matter only while
  // junctions are linked.
  if (!tooLong && g_EditMoveAbsolute != 0) {
    if (c < n - 1) {
      const IntPoint q = NeedlePosition(e, c + 1);
      tooLong = IsStepTooLong(target.x, target.y, q.x, q.y) != 0;
    }
    if (!tooLong && g_JunctionNonLinked == 0)
      tooLong = CheckNeighbourElementStep(e, c, target) != 0;
  }
  g_EditRefused = tooLong ? 1 : 0;
  if (tooLong) HostMessage(kMsgSewingPitchOutOfRange);
  return tooLong ? 1 : 0;
}

// Refuses a target equal to the point before or, in absolute mode, the point after; in relative
// mode the point after moves along and cannot be hit. Feeds are tested even where coincident
// points are allowed.
int IsMovedPointOnNeighbour(const CSewing& e, int c, IntPoint target) {
  if (e.kind != kSewFeed && CoincidentPointsAllowed()) return 0;
  const bool onPrevious = c > 0 && NeedlePosition(e, c - 1) == target;
  const bool onNext =
      g_EditMoveAbsolute != 0 && c < e.needleCount - 1 && NeedlePosition(e, c + 1) == target;
  if (!onPrevious && !onNext) return 0;
  ErrorBeep();
  g_EditRefused = 1;
  return 1;
}

// The coinciding end of the neighbouring element follows a moved first or
// last point: 1 the previous element's end moved, 2 the next one's start.
int MoveLinkedNeighbourEnd(CSewing& e, int c, IntPoint d, IntPoint target) {
  // At least two points are required because the next element's steps[1] is adjusted below.
  const auto movable = [](const CSewing* s) {
    return s != nullptr && s->kind != kSewFeed && s->kind != kSewBackTack && s->needleCount >= 2;
  };
  const int n = e.needleCount;
  if (c == 0) {
    CSewing* p = NextElement(&e, 1, 0);
    // The edited point has already moved, so target minus d is its old place. The neighbour
    // follows only if its end was exactly there.
    if (!movable(p) || p->endPoint != Minus(target, d)) return 0;
    const int last = p->needleCount - 1;
    MarkEditedPoint(*p, last);
    // The caller has added d to step 0. Now that the previous end moves by d as well, the gap
    // between the two elements is as before, so d comes off again; the previous element's last
    // step takes it up instead.
    e.steps[0] = Minus(e.steps[0], d);
    p->steps[static_cast<size_t>(last)] = Plus(p->steps[static_cast<size_t>(last)], d);
    RefreshSewingGeometry(*p);
    RestackCommandMarks(p);
    MarkElementEdited(*p);
    return 1;
  }
  if (c == n - 1) {
    CSewing* q = NextElement(&e, 0, 0);
    if (!movable(q) || q->startPoint != Minus(target, d)) return 0;
    MarkEditedPoint(*q, 0);
    // The next element's step 0 stays, since both sides of that junction moved by d. Taking d from
    // its step 1 holds its remaining points in place.
    q->startPoint = target;
    q->steps[1] = Minus(q->steps[1], d);
    RefreshSewingGeometry(*q);
    RestackCommandMarks(q);
    MarkElementEdited(*q);
    return 2;
  }
  return 0;
}

// The first button-up picks the point and the next click is the target, passed to MoveNeedlePoint.
// A refused target leaves the step at kStepEnterPoint, so another can be clicked for the same
// point.
class MoveNeedlePointOne : public NeedlePointTool {
 public:
  // The clicks after the pick are the points to add or the target.
  ToolAnswer TakesInputPoints(bool atPointStep) override {
    return atPointStep && Input().step == kStepEnterPoint ? ToolAnswer::kYes : ToolAnswer::kNo;
  }
  const char* Name() const override { return "move needle point"; }
  // The markers around the point under the pointer, the picked point red.
  bool Overlay(OverlayCanvas& canvas) override {
    if (Input().pickPending == 1)
      canvas.CurrentPointMarkers({g_CurPointScreenX, g_CurPointScreenY}, -1,
                                 InputPointScreenOr0(0));
    return true;
  }
  void Begin(int) override { Input().step = kStepPickPoint; }
  AfterButtonUp ButtonUp(const ToolEvent& e) override {
    if (ShiftPick() || Input().step != kStepPickPoint) return AfterButtonUp::kRefreshEditState;
    // Swallows a single button-up, the one that follows the target click. By then the step is back
    // at picking, and without this the release would pick a point again.
    if (g_NeedleEdit.skipButtonUpMove != 0) {
      g_NeedleEdit.skipButtonUpMove = 0;
      return AfterButtonUp::kRefreshEditState;
    }
    CSewing* element = nullptr;
    int index = -1;
    if (!PickAt(e.x, e.y, &element, &index)) return AfterButtonUp::kRefreshEditState;
    Input().step = kStepEnterPoint;
    BeginPointMoveReadOut(Input().Point(0), g_CurPointStep);
    ResetPointInputState(1);
    HostShowGuidance(1);
    KeyboardWindowsFollowPick(index);
    HostRedraw();
    return AfterButtonUp::kRefreshEditState;
  }
  void Click(const ToolEvent& e) override {
    if (g_ShiftLatch != 0 || Input().step != kStepEnterPoint) return;
    if (KeyboardRowLeftUnedited(e.source)) {
      // The moving point's row was confirmed as it stood: the move is
      // dropped without a change.
      Input().step = kStepPickPoint;
      EndPointInput();
      Editor().inputAids().ResetKeyboardRows(0);
      Editor().undo().RefreshUndo();
      return;
    }
    CSewing* element = CurrentNeedleElement();
    if (element == nullptr || CheckEditTarget(element) != 0) {
      Input().clickRefused = 1;
      return;
    }
    const int c = g_CurNeedleIndex;
    const int n = element->needleCount;
    if (element->kind == kSewFeed && g_EditDeleteAbsolute == 1) {
      CSewing* previous = NextElement(element, 1, 0);
      if ((c == 0 && !IsFeed(previous)) || (c == n - 1 && !IsLastElement(element))) {
        HostMessage(kMsgPointNotMovable);
        g_EditRefused = 1;
        Input().clickRefused = 1;
        return;
      }
    }
    const IntPoint target{e.x, e.y};
    if (MoveNeedlePoint(element, c, target, {e.zx, e.zy}) != 0) {
      Input().clickRefused = 1;
      return;
    }
    Input().step = kStepPickPoint;
    // Only a click with source 0 sets the skip; for other sources the next button-up counts as a
    // new pick.
    if (e.source == 0) g_NeedleEdit.skipButtonUpMove = 1;
    EndPointInput();
  }
  // A skip left set would swallow the first pick of the next use.
  void Cancel() override { g_NeedleEdit.skipButtonUpMove = 0; }
};

// ---- add points

// The codes of k new points after (or before) point c.
std::vector<int32_t> AddedCodes(const CSewing& e, int c, bool after, int k) {
  // All k new points get the same code. Kinds other than normal, zigzag and staggered get 0; in
  // front of point 0 the code is -1; behind a point it is the negated code of that point or, if
  // that is 0, of the one after it.
  int32_t b = 0;
  const bool shaped = e.kind == kSewNormal || e.kind == kSewZigzag || e.kind == kSewStaggered;
  const auto code = [&e](int i) {
    return static_cast<size_t>(i) < e.pointCodes.size() ? e.pointCodes[static_cast<size_t>(i)] : 0;
  };
  if (shaped && !after) {
    b = -1;
  } else if (shaped) {
    const int n = e.needleCount;
    if (code(c) != 0) {
      b = -std::abs(code(c));
    } else if (c < n - 1 && code(c + 1) != 0) {
      b = -std::abs(code(c + 1));
    } else {
      // With no code on either side, the nearest one further back is used and the distance to it
      // added: codes 5, 0, 0, 0 with c = 2 find the 5 two points back and give -7. With no code at
      // all, c = 2 gives -3.
      b = -(c + 1);
      for (int d = 0; d <= c; ++d)
        if (code(c - d) != 0) {
          b = -(d + std::abs(code(c - d)));
          break;
        }
    }
  }
  return std::vector<int32_t>(static_cast<size_t>(k), b);
}

// A clicked point joins the input after the step checks.
void AddInputPoint(const ToolEvent& ev) {
  CSewing* e = CurrentNeedleElement();
  if (e == nullptr) return;
  const int n = g_InputPointCount;
  // Later points go to the same element, so only the first one runs the target check and activates
  // the pointer.
  if (n == 0) {
    if (CheckEditTarget(e) != 0) {
      g_ClickRefused = 1;
      return;
    }
    SetPointerActive(1);
  }
  const bool feed = e->kind == kSewFeed;
  AppendInputPoint({ev.x, ev.y}, {ev.zx, ev.zy}, !feed, !feed && CoincidentPointsAllowed());
}

// g_AddNeedlePointAfter matters at point 0 only; behind any other point the new ones always come
// after it.
bool AddsAfter(int c) { return c > 0 || g_AddNeedlePointAfter == 1; }

// The checks of the add finish (messages and beeps shown).
int CheckAddFinish(const CSewing& e, int c) {
  const int k = g_InputPointCount;
  const bool after = AddsAfter(c);
  const int n = e.needleCount;
  // Entry 0 is the picked point and the new ones are 1 to k, so entry k is the last one entered.
  const IntPoint last = g_InputPoints[static_cast<size_t>(k)];
  // In absolute mode the old next point stays, so a new step arises from the last added point to
  // it. That step must keep within the pitch and, where coincident points are not allowed, must
  // not be zero.
  if (g_EditAddAbsolute != 0 && after && c < n - 1) {
    const IntPoint next = NeedlePosition(e, c + 1);
    if (e.kind != kSewFeed && IsStepTooLong(last.x, last.y, next.x, next.y) != 0) {
      HostMessage(kMsgSewingPitchOutOfRange);
      return 1;
    }
    if ((e.kind == kSewFeed || !CoincidentPointsAllowed()) && last == next) {
      ErrorBeep();
      g_EditRefused = 1;
      return 1;
    }
  }
  // In relative mode the later points all shift by the length of the insertion. Picked at x 10
  // with the last new point at 20, they move by +10; added in front with the last one at 4, they
  // move by +6.
  if (g_EditAddAbsolute == 0 && c < n - 1) {
    const IntPoint offset = after ? Minus(last, g_InputPoints[0]) : Minus(g_InputPoints[0], last);
    std::vector<IntPoint> positions;
    for (int i = c + 1; i < n; ++i) positions.push_back(Plus(NeedlePosition(e, i), offset));
    if (CheckPositionsInRange(positions) != 0) return 1;
  }
  g_EditRefused = 0;
  return 0;
}

// Points added before point 0 move the easing command there back to point 0.
void KeepEasingAtStart(CSewing* e) {
  for (size_t s = 0; s < e->chainHeads.size() && s < e->chainNeedleIndexes.size(); ++s)
    for (CMachine* m = e->chainHeads[s]; m != nullptr; m = m->next) {
      if (m->kind != kCmdEasing) continue;
      if (e->chainNeedleIndexes[s] == 0) return;
      // The parameter is read before the command is deleted, as it is needed to make the new one.
      const int parameter = m->parameter1;
      DeleteMachineCommand(m);
      // The parameter and sub tool are set just for SetOrInsertEasing and put back afterwards, so
      // the user's current settings survive. Returning at once also keeps the loop from stepping
      // on from the deleted command.
      const int kept = g_CommandParameter;
      g_CommandParameter = parameter;
      const int subTool = g_SubTool;
      g_SubTool = kSubEasing;
      if (!SetOrInsertEasing(e)) HostMessage(kMsgCommandNotMade);
      g_SubTool = subTool;
      g_CommandParameter = kept;
      return;
    }
}

// Picks one point, collects new ones by clicks and inserts them together in Finish, so the element
// is unchanged until then and the whole insertion is one edit.
class AddNeedlePoints : public NeedlePointTool {
 public:
  // The clicks after the pick are the points to add or the target.
  ToolAnswer TakesInputPoints(bool atPointStep) override {
    return atPointStep && Input().step == kStepEnterPoint ? ToolAnswer::kYes : ToolAnswer::kNo;
  }
  const char* Name() const override { return "add needle point"; }
  // The picked point with the markers around it and the points after it:
  // on a feed the feed being input, else the line through them.
  bool Overlay(OverlayCanvas& canvas) override {
    if (Input().pickPending != 1) return true;
    const IntPoint picked = InputPointScreenOr0(0);
    canvas.CurrentPointMarkers(picked, g_CurNeedleIndex, picked);
    if (CurrentElementIsFeed())
      canvas.FeedInput(true);
    else
      canvas.InputPolyline(true);
    return true;
  }
  void Begin(int) override { Input().step = kStepPickPoint; }
  AfterButtonUp ButtonUp(const ToolEvent& e) override {
    if (ShiftPick() || Input().pointCount != 0 || Input().step != kStepPickPoint)
      return AfterButtonUp::kRefreshEditState;
    CSewing* element = nullptr;
    int index = -1;
    if (!PickAt(e.x, e.y, &element, &index)) return AfterButtonUp::kRefreshEditState;
    Input().step = kStepEnterPoint;
    Input().pointCount = 0;
    ResetPointInputState(1);
    HostShowGuidance(1);
    KeyboardWindowsFollowPick(index);
    HostRedraw();
    return AfterButtonUp::kRefreshEditState;
  }
  void Click(const ToolEvent& e) override {
    if (g_ShiftLatch == 0 && Input().step == kStepEnterPoint) AddInputPoint(e);
  }
  AfterFinish Finish(const ToolEvent&) override {
    // Without an entered point the finish does nothing. After a refusal the step returns to
    // kStepEnterPoint, so input can go on from the same pick.
    if (Input().step == kStepEnterPoint && Input().pointCount > 0) Input().step = kStepFinishing;
    if (Input().step != kStepFinishing) return AfterFinish::kEndInput;
    CSewing* e = CurrentNeedleElement();
    const int c = g_CurNeedleIndex;
    if (e == nullptr || CheckAddFinish(*e, c) != 0 ||
        InsertNeedlePoints(e, c, AddsAfter(c)) != 0) {
      Input().step = kStepEnterPoint;
      Input().finishRefused = 1;
      return AfterFinish::kEndInput;
    }
    Input().step = kStepPickPoint;
    EndPointInput();
    return AfterFinish::kEndInput;
  }
};

// ---- move selected points (46) and a range of points (47)

// The steps of `e` with the selected points moved by d.
std::vector<IntPoint> MovedSelectionSteps(const CSewing& e, const std::vector<bool>& selected,
                                          IntPoint d) {
  // Only the steps at the edges of a selected run change, since inside it both points move alike.
  // With x steps 0, 5, 5, 5, 5, points 2 and 3 selected and d = 2, the result is 0, 5, 7, 5, 3.
  std::vector<IntPoint> steps = e.steps;
  if (selected[0]) steps[0] = Plus(steps[0], d);
  for (size_t i = 1; i < steps.size(); ++i) {
    if (selected[i] && !selected[i - 1]) steps[i] = Plus(steps[i], d);
    else if (!selected[i] && selected[i - 1]) steps[i] = Minus(steps[i], d);
  }
  return steps;
}

// The checks of a selection or range move (messages and beeps shown).
int CheckPointsMove(const CSewing& e, const std::vector<bool>& selected, IntPoint d,
                    const std::vector<IntPoint>& steps) {
  const int n = e.needleCount;
  g_EditRefused = 1;
  if (e.kind != kSewFeed) {
    // Starts at 1 because step 0 is the gap to the previous element. The limit holds for x and y
    // separately, and widening to 64 bits keeps the product with the resolution from overflowing
    // an int.
    for (size_t i = 1; i < steps.size(); ++i)
      if (std::llabs(int64_t{steps[i].x}) * g_Resolution > g_MaxSewPitch ||
          std::llabs(int64_t{steps[i].y}) * g_Resolution > g_MaxSewPitch) {
        HostMessage(kMsgSewingPitchOutOfRange);
        return 1;
      }
    // The element is still unchanged here, so adding d to its start and end gives the places they
    // would move to.
    if (g_JunctionNonLinked == 0 &&
        ((selected[0] && CheckNeighbourElementStep(e, 0, Plus(e.startPoint, d)) != 0) ||
         (selected[static_cast<size_t>(n) - 1] &&
          CheckNeighbourElementStep(e, n - 1, Plus(e.endPoint, d)) != 0))) {
      HostMessage(kMsgSewingPitchOutOfRange);
      return 1;
    }
  }
  // A zero step means two successive points coincide. Feeds are refused this in any case, other
  // kinds only where coincident points are not allowed.
  if (e.kind == kSewFeed || !CoincidentPointsAllowed())
    for (size_t i = 1; i < steps.size(); ++i)
      if (steps[i] == IntPoint{0, 0}) {
        ErrorBeep();
        return 1;
      }
  const IntPoint start = selected[0] ? Plus(e.startPoint, d) : e.startPoint;
  return CheckPositionsInRange(PositionsFromSteps(start, steps));
}

// Moves the selected points of `e` by d in one edit; 0 done, 1 refused.
int MoveSelectedPoints(CSewing* e, const std::vector<bool>& selected, IntPoint d) {
  // The new steps are worked out on a copy and checked before the transaction begins, so a refusal
  // leaves the element untouched.
  const std::vector<IntPoint> steps = MovedSelectionSteps(*e, selected, d);
  if (CheckPointsMove(*e, selected, d, steps) != 0) return 1;
  EditTransaction edit(Snapshot());
  if (!edit.Begin()) return 1;
  BeginEdit();
  const int n = e->needleCount;
  for (int i = 0; i < n; ++i)
    if (selected[static_cast<size_t>(i)]) MarkEditedPoint(*e, i);
  MarkElementEdited(*e);
  if (selected[0]) e->startPoint = Plus(e->startPoint, d);
  e->steps = steps;
  RefreshSewingGeometry(*e);
  g_EditChangeFlags |= 0x40;
  RestackCommandMarks(e);
  // Linked: the neighbours' coinciding ends follow a moved first or last point.
  if (g_JunctionNonLinked == 0) {
    // MoveLinkedNeighbourEnd expects positions after the move and subtracts d to find the old
    // junction, so both calls must follow RefreshSewingGeometry.
    if (selected[0]) MoveLinkedNeighbourEnd(*e, 0, d, e->startPoint);
    if (selected[static_cast<size_t>(n) - 1]) MoveLinkedNeighbourEnd(*e, n - 1, d, e->endPoint);
  }
  JoinNeighbours(e, 0);
  RebuildDependentSewing(e);
  FinishNeedleEdit(e);
  edit.Commit();
  return 0;
}

// Feeds: neither point 0 nor (unless the feed ends the list) the last
// point may move (message 78).
int CheckFeedEnds(const CSewing& e, bool first, bool last) {
  if (e.kind != kSewFeed || !(first || (last && !IsLastElement(&e)))) return 0;
  HostMessage(kMsgPointNotMovable);
  g_EditRefused = 1;
  return 1;
}

// Records the range for display: with count 2 the indexes are start and current, with count 0 the
// element list is empty but the index list still holds the start.
void SetRangePicks(CSewing* e, int start, int current, int count) {
  // Entry 0 (the range start) is kept even before the first pick counts.
  g_ToolPickList.assign(static_cast<size_t>(count), e);
  g_ToolPickIndexes.assign(static_cast<size_t>(std::max(count, 1)), current);
  g_ToolPickIndexes[0] = start;
  g_ToolPickCount = count;
}

// Works in two phases: clicks toggle points until Finish confirms them, then one click gives the
// target. The displacement is measured from the anchor, at first the point picked first, and
// applies to all selected points.
class MoveSelectedNeedlePoints : public NeedlePointTool {
 public:
  // The clicks after the pick are the points to add or the target.
  ToolAnswer TakesInputPoints(bool atPointStep) override {
    return atPointStep && Input().step == kStepEnterPoint ? ToolAnswer::kYes : ToolAnswer::kNo;
  }
  const char* Name() const override { return "move selected needle points"; }
  // The selected points and the circle at the first of them picked.
  bool Overlay(OverlayCanvas& canvas) override {
    if (Input().pickPending != 1) return true;
    canvas.SelectedNeedlePoints();
    canvas.FirstPickCircle();
    return true;
  }
  AfterButtonUp ButtonUp(const ToolEvent& e) override {
    if (ShiftPick() || Input().step != kStepPickPoint) return AfterButtonUp::kRefreshEditState;
    if (g_NeedleEdit.skipButtonUpSelection != 0) {
      g_NeedleEdit.skipButtonUpSelection = 0;
      return AfterButtonUp::kRefreshEditState;
    }
    // Has to be read before the toggle, which changes the count; it tells whether this click
    // starts a new selection.
    const bool empty = Input().pointCount == 0;
    ToggleDeletePoint(e.x, e.y);
    CSewing* element = CurrentNeedleElement();
    if (element == nullptr || Input().pointCount == 0) {
      g_NeedleEdit.anchorIndex = -1;
      ClearToolPicks();
      return AfterButtonUp::kRefreshEditState;
    }
    const std::vector<bool> selected = Selection(element->needleCount);
    int& anchor = g_NeedleEdit.anchorIndex;
    if (empty || anchor < 0) {
      anchor = g_CurNeedleIndex;
    } else if (!selected[static_cast<size_t>(anchor)]) {
      // The anchor passes to the next selected point, else the one before.
      int next = -1;
      // With 2, 5 and 8 selected, dropping anchor 5 passes it to 8; with only 2 and 5 selected it
      // goes back to 2.
      for (int i = anchor + 1; i < element->needleCount && next < 0; ++i)
        if (selected[static_cast<size_t>(i)]) next = i;
      for (int i = anchor - 1; i >= 0 && next < 0; --i)
        if (selected[static_cast<size_t>(i)]) next = i;
      anchor = next;
    }
    // Entry 0 follows the anchor because Click subtracts it from the target to get the
    // displacement.
    Input().Point(0) = NeedlePosition(*element, anchor);
    SetInputPointScreen(0, element->displayPoints[static_cast<size_t>(anchor)]);
    // The coordinate window's anchor row follows the anchor.
    KeyboardWindowsFollowPick(g_CurNeedleIndex);
    return AfterButtonUp::kRefreshEditState;
  }
  AfterFinish Finish(const ToolEvent&) override {
    SyncSelectionWithPicks();
    CSewing* element = CurrentNeedleElement();
    if (Input().step != kStepPickPoint || Input().pointCount == 0 || element == nullptr)
      return AfterFinish::kEndInput;
    const std::vector<bool> selected = Selection(element->needleCount);
    if (CheckFeedEnds(*element, selected[0], selected.back()) != 0) {
      Input().finishRefused = 1;
      return AfterFinish::kEndInput;
    }
    Input().step = kStepEnterPoint;
    Input().pickPending = 1;
    const int anchor = g_NeedleEdit.anchorIndex;
    if (anchor >= 0 && static_cast<size_t>(anchor) < element->steps.size())
      BeginPointMoveReadOut(Input().Point(0), element->steps[static_cast<size_t>(anchor)]);
    ResetPointInputState(1);
    HostShowGuidance(1);
    KeyboardWindowsFollowPick(-1);
    // Finish has only closed the selecting phase. The input must stay alive because the target
    // click is still to come.
    return AfterFinish::kLeaveAsIs;
  }
  void Click(const ToolEvent& e) override {
    if (g_ShiftLatch != 0 || Input().step != kStepEnterPoint) return;
    CSewing* element = CurrentNeedleElement();
    if (element == nullptr || g_NeedleEdit.anchorIndex < 0) return;
    // With the anchor at (10, 10), a click at (13, 9) moves the selected points by (3, -1).
    const IntPoint d = Minus({e.x, e.y}, Input().Point(0));
    if (MoveSelectedPoints(element, Selection(element->needleCount), d) != 0) {
      Input().clickRefused = 1;
      return;
    }
    if (e.source == 0) g_NeedleEdit.skipButtonUpSelection = 1;
    Done();
  }
  void Cancel() override { Done(); }

 private:
  // Serves both a completed move and Cancel. It leaves skipButtonUpSelection alone because Click
  // sets that just before calling it.
  void Done() {
    Input().step = kStepPickPoint;
    g_NeedleEdit.anchorIndex = -1;
    ClearSelection();
    EndPointInput();
  }
};

// rangeState leads through the input: 0 while the start is being chosen, 1 once Finish has
// confirmed it, 2 after an end has been clicked, 3 when a second Finish has confirmed the end and
// the target is awaited. Finishing twice without another click gives a range of one point.
class MoveNeedlePointRange : public NeedlePointTool {
 public:
  // The clicks after the pick are the points to add or the target.
  ToolAnswer TakesInputPoints(bool atPointStep) override {
    return atPointStep && Input().step == kStepEnterPoint ? ToolAnswer::kYes : ToolAnswer::kNo;
  }
  const char* Name() const override { return "move needle-point range"; }
  bool Overlay(OverlayCanvas& canvas) override {
    if (Input().pickPending == 1) canvas.NeedlePointRange();
    return true;
  }
  AfterButtonUp ButtonUp(const ToolEvent& e) override {
    if (ShiftPick() || Input().step != kStepPickPoint) return AfterButtonUp::kRefreshEditState;
    if (g_NeedleEdit.skipButtonUpRange != 0) {
      g_NeedleEdit.skipButtonUpRange = 0;
      return AfterButtonUp::kRefreshEditState;
    }
    int& state = g_NeedleEdit.rangeState;
    CSewing* element = nullptr;
    int index = -1;
    // While the start is open, a click may pick any editable element and replaces the earlier
    // choice. Afterwards only points of that same element are accepted.
    if (state == 0) {
      if (!PickAt(e.x, e.y, &element, &index)) return AfterButtonUp::kRefreshEditState;
      SetRangePicks(element, index, index, 0);
    } else {
      element = CurrentNeedleElement();
      if (element == nullptr) return AfterButtonUp::kRefreshEditState;
      index = PointIndexAt(*element, e.x, e.y);
      if (index < 0) return AfterButtonUp::kRefreshEditState;
      if (state == 1) state = 2;
      PickNeedlePoint(element, index);
      SetRangePicks(element, g_NeedleEdit.rangeStart, index, 2);
    }
    KeyboardWindowsFollowPick(index);
    HostRedraw();
    return AfterButtonUp::kRefreshEditState;
  }
  AfterFinish Finish(const ToolEvent&) override {
    CSewing* element = CurrentNeedleElement();
    if (Input().pickPending == 0 || element == nullptr || Input().step != kStepPickPoint)
      return AfterFinish::kEndInput;
    // Tests just the point being confirmed. That suffices for feeds, as a range whose two ends are
    // neither point 0 nor the last point cannot contain them.
    const int c = g_CurNeedleIndex;
    if (CheckFeedEnds(*element, c == 0, c == element->needleCount - 1) != 0) {
      Input().finishRefused = 1;
      return AfterFinish::kEndInput;
    }
    int& state = g_NeedleEdit.rangeState;
    if (state == 0) {
      g_NeedleEdit.rangeStart = c;
      state = 1;
      Input().Point(0) = NeedlePosition(*element, c);
      SetInputPointScreen(0, element->displayPoints[static_cast<size_t>(c)]);
      SetRangePicks(element, c, c, 1);
      HostShowGuidance(1);
    } else {
      g_NeedleEdit.rangeEnd = c;
      state = 3;
      Input().step = kStepEnterPoint;
      const int start = g_NeedleEdit.rangeStart;
      if (start >= 0 && static_cast<size_t>(start) < element->steps.size())
        BeginPointMoveReadOut(NeedlePosition(*element, start),
                              element->steps[static_cast<size_t>(start)]);
      ResetPointInputState(1);
      HostShowGuidance(2);
    }
    return AfterFinish::kLeaveAsIs;
  }
  void Click(const ToolEvent& e) override {
    if (g_ShiftLatch != 0 || Input().step != kStepEnterPoint) return;
    CSewing* element = CurrentNeedleElement();
    if (element == nullptr) return;
    // The end may have been picked before the start in needle order, so the bounds are sorted. The
    // displacement below is still measured from rangeStart, the point picked first.
    const int lo = std::min(g_NeedleEdit.rangeStart, g_NeedleEdit.rangeEnd);
    const int hi = std::max(g_NeedleEdit.rangeStart, g_NeedleEdit.rangeEnd);
    std::vector<bool> selected(static_cast<size_t>(element->needleCount), false);
    for (int i = lo; i <= hi && i < element->needleCount; ++i) selected[static_cast<size_t>(i)] = true;
    const IntPoint d = Minus({e.x, e.y}, NeedlePosition(*element, g_NeedleEdit.rangeStart));
    if (MoveSelectedPoints(element, selected, d) != 0) {
      Input().clickRefused = 1;
      return;
    }
    if (e.source == 0) g_NeedleEdit.skipButtonUpRange = 1;
    Done();
  }
  void Cancel() override { Done(); }

 private:
  // As in the selection move, skipButtonUpRange is not touched here, since Click has just set it
  // for the coming button-up.
  void Done() {
    Input().step = kStepPickPoint;
    g_NeedleEdit.rangeState = 0;
    g_NeedleEdit.rangeStart = g_NeedleEdit.rangeEnd = 0;
    ClearSelection();
    EndPointInput();
  }
};

}  // namespace

// ---- operations

int CheckNeedlePointDelete(const CSewing& e, const std::vector<bool>& selected) {
  const int n = e.needleCount;
  const bool absolute = g_EditDeleteAbsolute != 0;
  int k = 0;
  for (bool s : selected) k += s ? 1 : 0;
  // Set in advance so that the early returns report a refusal; cleared only once the checks have
  // passed.
  g_EditRefused = 1;
  // This also stops an absolute delete of a whole feed, because a full selection includes point 0.
  if (e.kind == kSewFeed && absolute &&
      (selected[0] || (selected[static_cast<size_t>(n) - 1] && !IsLastElement(&e)))) {
    HostMessage(kMsgPointNotDeletable);
    return 1;
  }
  // A relative delete moves point 0 back by its own step. If that step is zero nothing would
  // happen, so the user is told instead; deleting the entire element is exempt.
  if (!absolute && k != n && selected[0] && e.steps[0] == IntPoint{0, 0}) {
    HostMessage(kMsgFirstPointZero);
    return 1;
  }
  if (e.kind != kSewFeed && absolute) {
    for (int i = 1; i < n - 1; ++i) {
      if (!selected[static_cast<size_t>(i)]) continue;
      // Finds the unselected points on both sides of the run, as the delete joins these by one
      // step. With 3 and 4 selected out of 0 to 7, the step from 2 to 5 is tested. A run reaching
      // an end of the element leaves no such step and is skipped.
      int j = i - 1, l = i + 1;
      while (j >= 0 && selected[static_cast<size_t>(j)]) --j;
      while (l < n && selected[static_cast<size_t>(l)]) ++l;
      if (j < 0 || l >= n) continue;
      const IntPoint a = NeedlePosition(e, j), b = NeedlePosition(e, l);
      if (IsStepTooLong(a.x, a.y, b.x, b.y) == 0) continue;
      char number[16];
      // The message counts points from 1, so index 3 is shown as 4.
      std::snprintf(number, sizeof number, "%4d", i + 1);
      const std::string text = std::string(GetMessageText(kMsgSewingPitchOutOfRange)) + "\n\n" +
                               GetMessageText(kMsgNeedleCountInvalid) + number;
      HostMessageText(kMsgSewingPitchOutOfRange, text);
      g_EditRefused = 1;
      return 1;
    }
  }
  g_EditRefused = 0;
  return 0;
}

// A non-zero `quiet` leaves out the delete checks, the confirmation and the transaction's Begin
// and Commit; only the shift of the following elements is still checked. Returns 0 when done and 1
// when refused, with the element unchanged.
int DeleteSelectedNeedlePoints(int quiet) {
  CVRD42KDoc* doc = GetEditDoc();
  CSewing* e = CurrentNeedleElement();
  if (doc == nullptr || e == nullptr || e->needleCount < 1) return 1;
  const int n = e->needleCount;
  const std::vector<bool> selected = Selection(n);
  int k = 0;
  IntPoint sum{0, 0};
  for (int i = 0; i < n; ++i)
    if (selected[static_cast<size_t>(i)]) {
      ++k;
      sum = Plus(sum, e->steps[static_cast<size_t>(i)]);
    }
  if (k == 0) return 1;
  const bool absolute = g_EditDeleteAbsolute != 0;
  if (quiet == 0) {
    if (CheckNeedlePointDelete(*e, selected) != 0) return 1;
    if (CheckDeleteRange(*e, selected, k) != 0) return 1;
    if (g_ShowConfirmWindow == 1) {
      const int kind = e->kind == kSewFeed ? kCmdFeedSpeed : kCmdSewingSpeed;
      // Looks for the point that will be last after the delete: of 6 points with 4 and 5 selected,
      // point 3 is tested and the search stops. If it carries a speed command the user must agree
      // first.
      for (int i = n - 1; i >= 1; --i) {
        if (selected[static_cast<size_t>(i)]) continue;
        if (FindCommandAtPoint(kind, e, i) != nullptr && HostConfirm(kConfirmDeleteSpeedAtLastPoint, kMbOkCancel) != kIdOk)
          return 1;
        break;
      }
    }
  }
  // In relative mode the following elements move back by the sum of the deleted steps. This is
  // checked while nothing has changed yet.
  if (!absolute && k != n && CheckFollowingElementsShift(e, -sum.x, -sum.y) != 0) return 1;
  EditTransaction edit(Snapshot());
  if (quiet == 0 && !edit.Begin()) return 1;
  BeginEdit();
  // With all points selected the element itself goes. This branch therefore does not pass it to
  // FinishNeedleEdit but sets the change flags and redraws on its own; unlinking from the group
  // comes first, while the element still exists.
  if (k == n) {
    UnlinkFromGroup(e);
    if (absolute) DeleteSewing(e);
    else DeleteSewingKeepNeighbours(e);
    SelectAfterDelete();
    RelinkFeedElements();
    g_EditChangeFlags |= 0x40;
    g_SewingDataChanged = 1;
    g_PatternModified = 1;
    HostRedraw();
  } else {
    RemovePoints(*e, selected, absolute, sum);
    FinishNeedleEdit(e);
  }
  if (quiet == 0) edit.Commit();
  return 0;
}

// Expects the caller to have begun the transaction, as InsertNeedlePoints does. The new points are
// g_InputPoints[1] to [k]; bad counts, a bad index or a refused shift return 1 before the element
// is touched.
int InsertNeedlePointsInEdit(CSewing* e, int c, bool after) {
  const int k = g_InputPointCount;
  const int n = e->needleCount;
  if (k <= 0 || c < 0 || c >= n) return 1;
  const bool absolute = g_EditAddAbsolute != 0;
  const IntPoint p = g_InputPoints[0];
  const IntPoint last = g_InputPoints[static_cast<size_t>(k)];
  const IntPoint offset = after ? Minus(last, p) : Minus(p, last);
  if (!absolute && CheckFollowingElementsShift(e, offset.x, offset.y) != 0) return 1;
  BeginEdit();
  // The codes are worked out while the old indexes still hold. Padding pointCodes to n entries
  // then makes the insert positions below valid.
  const std::vector<int32_t> codes = AddedCodes(*e, c, after, k);
  e->pointCodes.resize(static_cast<size_t>(n), 0);
  std::vector<IntPoint> steps;
  if (after) {
    IntPoint from = p;
    for (int i = 1; i <= k; ++i) {
      steps.push_back(Minus(g_InputPoints[static_cast<size_t>(i)], from));
      from = g_InputPoints[static_cast<size_t>(i)];
    }
    // Must come before the insert, which would move this step to another index. Picked at x 10
    // with the next point at 20, adding 13 and 16 gives steps 3 and 3 and cuts the next step from
    // 10 to 4, so the next point stays at 20.
    if (absolute && c + 1 < n)
      e->steps[static_cast<size_t>(c) + 1] = Minus(e->steps[static_cast<size_t>(c) + 1], Minus(last, p));
    e->steps.insert(e->steps.begin() + c + 1, steps.begin(), steps.end());
    e->pointCodes.insert(e->pointCodes.begin() + c + 1, codes.begin(), codes.end());
  } else {
    // In front: Nk, ..., N1, then the old point 0.
    steps.push_back(absolute ? Minus(e->steps[0], Minus(p, last)) : e->steps[0]);
    for (int d = k - 1; d >= 1; --d)
      steps.push_back(Minus(g_InputPoints[static_cast<size_t>(d)],
                            g_InputPoints[static_cast<size_t>(d) + 1]));
    // The old step 0 has been used above and may now be replaced by the step from N1 to the old
    // point 0. With the previous end at 0, point 0 at 10, N1 at 7 and N2 at 4, absolute mode gives
    // 4, 3, 3, which again ends at 10.
    e->steps[0] = Minus(p, g_InputPoints[1]);
    e->steps.insert(e->steps.begin(), steps.begin(), steps.end());
    e->pointCodes.insert(e->pointCodes.begin(), codes.begin(), codes.end());
    if (absolute) e->startPoint = last;
  }
  MarkElementEdited(*e);
  e->needleCount = static_cast<int>(e->steps.size());
  RefreshSewingGeometry(*e);
  g_EditChangeFlags |= 0x40;
  if (e->kind != kSewFeed) g_TotalStitchCount += k;
  // The index passed is the last one that keeps its number. Points added in front use -1, so
  // commands at point 0 move up by k too.
  ShiftChainIndexes(*e, after ? c : -1, k);
  if (absolute) {
    JoinNeighbours(e, 0);
  } else {
    RestackCommandMarks(e);
    ShiftFollowingElements(e, -offset.x, -offset.y);
  }
  RebuildDependentSewing(e);
  // Has to follow ShiftChainIndexes, which is what takes an easing command at the start away from
  // index 0.
  if (g_AddNeedlePointAfter == 0) KeepEasingAtStart(e);
  FinishNeedleEdit(e);
  return 0;
}

// Wraps the insertion in one transaction; a refusal returns without reaching Commit.
int InsertNeedlePoints(CSewing* e, int c, bool after) {
  EditTransaction edit(Snapshot());
  if (!edit.Begin() || InsertNeedlePointsInEdit(e, c, after) != 0) return 1;
  edit.Commit();
  return 0;
}

int MoveNeedlePoint(CSewing* e, int c, IntPoint target, IntPoint view) {
  const int n = e->needleCount;
  if (c < 0 || c >= n) return 1;
  const bool absolute = g_EditMoveAbsolute != 0;
  const IntPoint p = NeedlePosition(*e, c);
  const IntPoint d = Minus(target, p);
  // The target is stored before the checks, so the input points hold it even if the move is
  // refused.
  g_InputPoints[1] = target;
  SetInputPointScreen(1, view);
  if (e->kind != kSewFeed && CheckMovedPointSteps(*e, c, target) != 0) return 1;
  if (IsMovedPointOnNeighbour(*e, c, target) != 0) return 1;
  // In relative mode the later points are carried along by d, so their new places have to be
  // within range as well.
  if (!absolute && c < n - 1) {
    std::vector<IntPoint> positions;
    for (int i = c + 1; i < n; ++i) positions.push_back(Plus(NeedlePosition(*e, i), d));
    if (CheckPositionsInRange(positions) != 0) return 1;
  }
  if (!absolute && CheckFollowingElementsShift(e, d.x, d.y) != 0) return 1;
  EditTransaction edit(Snapshot());
  if (!edit.Begin()) return 1;
  BeginEdit();
  MarkEditedPoint(*e, c);
  MarkElementEdited(*e);
  // The step into the point takes up d. In absolute mode the step out of it gives d back below:
  // steps 5, 5 with d = 2 become 7, 3 and the next point stays, while relative mode leaves 7, 5.
  e->steps[static_cast<size_t>(c)] = Plus(e->steps[static_cast<size_t>(c)], d);
  if (c == 0) e->startPoint = target;
  if (absolute && c < n - 1)
    e->steps[static_cast<size_t>(c) + 1] = Minus(e->steps[static_cast<size_t>(c) + 1], d);
  RefreshSewingGeometry(*e);
  g_EditChangeFlags |= 0x40;
  RestackCommandMarks(e);
  if (absolute) {
    // If the neighbour's coinciding end has moved along, the junction still fits and
    // JoinNeighbours is not called.
    if (g_JunctionNonLinked != 0 || MoveLinkedNeighbourEnd(*e, c, d, target) == 0)
      JoinNeighbours(e, 0);
  } else {
    CSewing* previous = NextElement(e, 1, 0);
    // A feed in front is made to end at the element's start, so step 0 becomes zero. If the start
    // has landed on the feed's own start, the feed would lead nowhere and is deleted; otherwise
    // its end is moved if it differs.
    if (IsFeed(previous)) {
      e->steps[0] = {0, 0};
      if (e->startPoint == previous->startPoint) {
        MoveElementEndPoint(previous, kDeleteElement, 0, 0);
      } else if (previous->endPoint != e->startPoint) {
        MoveElementEndPoint(previous, kMoveEnd, e->startPoint.x, e->startPoint.y);
        RestackCommandMarks(previous);
      }
    }
    ShiftFollowingElements(e, -d.x, -d.y);
  }
  RebuildDependentSewing(e);
  FinishNeedleEdit(e);
  edit.Commit();
  return 0;
}

// Searches the list for the current position instead of reading through it, so a position that is
// no longer in the list gives false. GetNext advances p, hence the copy taken before it.
bool CurrentElementIsFeed() {
  CVRD42KDoc* doc = GetEditDoc();
  if (doc == nullptr || g_CurSewingPos == nullptr) return false;
  for (POSITION p = doc->sewingList.GetHeadPosition(); p != nullptr;) {
    POSITION here = p;
    CSewing* s = doc->sewingList.GetNext(p);
    if (here == g_CurSewingPos) return s != nullptr && s->kind == kSewFeed;
  }
  return false;
}

// The tool functions each hold one static object, made on the first call and kept until the
// program ends, so the returned reference stays valid.
Tool& DeleteNeedlePointTool() {
  static DeleteNeedlePoints tool;
  return tool;
}
Tool& MoveNeedlePointTool() {
  static MoveNeedlePointOne tool;
  return tool;
}
Tool& AddNeedlePointTool() {
  static AddNeedlePoints tool;
  return tool;
}
Tool& MoveSelectedNeedlePointsTool() {
  static MoveSelectedNeedlePoints tool;
  return tool;
}
Tool& MoveNeedlePointRangeTool() {
  static MoveNeedlePointRange tool;
  return tool;
}

}  // namespace sq5
