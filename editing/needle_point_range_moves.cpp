// The moves of several needle points of one element by one offset: the
// points selected one by one (sub-tool 46) or a range from a start to an
// end point (47), moved by the offset from the first selected point (or
// the range start) to a clicked target.
#include "editing/needle_point_tools.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "app/message_ids.h"
#include "app/current_setting_block.h"
#include "app/document.h"
#include "app/document_globals.h"
#include "app/edit_transaction.h"
#include "app/editor_globals.h"
#include "app/pattern_header.h"
#include "editing/edit_target.h"
#include "editing/editing_state.h"
#include "editing/element_delete.h"
#include "editing/join_neighbours.h"
#include "editing/machine_commands.h"
#include "editing/needle_point_edits.h"
#include "editing/needle_point_picks.h"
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

// The steps of `e` with the selected points moved by d.
std::vector<IntPoint> MovedSelectionSteps(const CSewing& e, const std::vector<bool>& selected,
                                          IntPoint d) {
  // Only a step with one moved end changes. With points 1 and 2 of 0 to 3 selected and d = (5,0),
  // step 1 gains 5, step 2 stays because both its ends move, and step 3 loses 5, so point 3 stays
  // where it was.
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
  // Set ahead of the checks, so that each refusing return below leaves it at 1.
  g_EditRefused = 1;
  if (e.kind != kSewFeed) {
    // Starts at 1, as step 0 does not join two points of this element. Steps the move leaves alone
    // are tested too, so an element that already holds a too long step is refused. The widening to
    // 64 bits keeps the product with the resolution from overflowing.
    for (size_t i = 1; i < steps.size(); ++i)
      if (std::llabs(int64_t{steps[i].x}) * g_Resolution > g_MaxSewPitch ||
          std::llabs(int64_t{steps[i].y}) * g_Resolution > g_MaxSewPitch) {
        HostMessage(kMsgSewingPitchOutOfRange);
        return 1;
      }
    // With linked ends a moved first or last point also changes the step across to the
    // neighbouring element, tested from its new position.
    if (g_JunctionNonLinked == 0 &&
        ((selected[0] && CheckNeighbourElementStep(e, 0, Plus(e.startPoint, d)) != 0) ||
         (selected[static_cast<size_t>(n) - 1] &&
          CheckNeighbourElementStep(e, n - 1, Plus(e.endPoint, d)) != 0))) {
      HostMessage(kMsgSewingPitchOutOfRange);
      return 1;
    }
  }
  // A zero step means two needle points in a row on one spot. Feeds are refused this even when the
  // model allows it.
  if (e.kind == kSewFeed || !CoincidentPointsAllowed())
    for (size_t i = 1; i < steps.size(); ++i)
      if (steps[i] == IntPoint{0, 0}) {
        ErrorBeep();
        return 1;
      }
  // The positions are rebuilt from the new start, so the start has to carry the offset whenever
  // point 0 is selected.
  const IntPoint start = selected[0] ? Plus(e.startPoint, d) : e.startPoint;
  return CheckPositionsInRange(PositionsFromSteps(start, steps));
}

// Moves the selected points of `e` by d in one edit; 0 done, 1 refused.
int MoveSelectedPoints(CSewing* e, const std::vector<bool>& selected, IntPoint d) {
  // The new steps are computed once, tested, and the same list is stored below, so what was
  // checked is what the element gets.
  const std::vector<IntPoint> steps = MovedSelectionSteps(*e, selected, d);
  if (CheckPointsMove(*e, selected, d, steps) != 0) return 1;
  EditTransaction edit(NeedleEditSnapshot());
  if (!edit.Begin()) return 1;
  BeginEdit();
  const int n = e->needleCount;
  for (int i = 0; i < n; ++i)
    if (selected[static_cast<size_t>(i)]) MarkEditedPoint(*e, i);
  MarkElementEdited(*e);
  // The start is stored apart from the steps, so it is moved too, before the geometry is refreshed
  // from both.
  if (selected[0]) e->startPoint = Plus(e->startPoint, d);
  e->steps = steps;
  RefreshSewingGeometry(*e);
  g_EditChangeFlags |= 0x40;
  RestackCommandMarks(e);
  // Linked: the neighbours' coinciding ends follow a moved first or last point.
  if (g_JunctionNonLinked == 0) {
    // The targets are read after the refresh: the start already carries the offset, and the end
    // point is the recomputed one.
    if (selected[0]) MoveLinkedNeighbourEnd(*e, 0, d, e->startPoint);
    if (selected[static_cast<size_t>(n) - 1]) MoveLinkedNeighbourEnd(*e, n - 1, d, e->endPoint);
  }
  // Runs whether or not a linked end was moved, unlike the absolute move of a single point.
  JoinNeighbours(e, 0);
  RebuildDependentSewing(e);
  FinishNeedleEdit(e);
  edit.Commit();
  return 0;
}

// Feeds: neither point 0 nor (unless the feed ends the list) the last
// point may move (message 78).
int CheckFeedEnds(const CSewing& e, bool first, bool last) {
  // A feed that ends the list has nothing after it to stay joined to, so its last point may move;
  // its first point may not.
  if (e.kind != kSewFeed || !(first || (last && !IsLastElement(&e)))) return 0;
  HostMessage(kMsgPointNotMovable);
  g_EditRefused = 1;
  return 1;
}

// Rebuilds the pick list of a range as start and current point. The index list has at least one
// entry, so with count 0 it holds the start while the picks are empty; with count 2 and points 3
// and 7 it holds 3, 7.
void SetRangePicks(ToolInput& in, CSewing* e, int start, int current, int count) {
  // Entry 0 (the range start) is kept even before the first pick counts.
  in.picks.assign(static_cast<size_t>(count), e);
  in.pickIndexes.assign(static_cast<size_t>(std::max(count, 1)), current);
  in.pickIndexes[0] = start;
  in.pickCount = count;
}

// Moves a freely chosen set of points. Each button-up toggles one point, Finish closes the
// selection and switches to entering, and the click then gives the target. The anchor, at first
// the first point picked, is the point the offset is measured from, and entry 0 of the input holds
// its position.
class MoveSelectedNeedlePoints : public PickThenEnterTool {
 public:
  const char* Name() const override { return "move selected needle points"; }
  // The row moves the selected points together.
  KeyboardKind KeyboardInputKind() override { return kKindMoveSet; }
  // Until the target is taken the input is the picked points; the arrows
  // walk within the element while they are picked (a jump always).
  bool PicksNeedlePoints() override { return Input().step != kStepEnterPoint; }
  PointerWalk NeedlePointerWalk(bool jump) override {
    return jump || Input().step == kStepPickPoint ? PointerWalk::kWithinElement
                                                 : PointerWalk::kAlongPattern;
  }
  // The selected points and the circle at the first of them picked.
  void Overlay(OverlayCanvas& canvas) override {
    if (Input().pickPending != 1) return;
    canvas.SelectedNeedlePoints();
    canvas.FirstPickCircle();
  }
  AfterButtonUp ButtonUp(const ToolEvent& e) override {
    if (ShiftPick(Input()) || Input().step != kStepPickPoint) return AfterButtonUp::kRefreshEditState;
    // Swallows the button-up of the click that has just placed the points, which would otherwise
    // start a new selection.
    if (g_NeedleEdit.skipButtonUpSelection != 0) {
      g_NeedleEdit.skipButtonUpSelection = 0;
      return AfterButtonUp::kRefreshEditState;
    }
    // Read before the toggle, which changes the count; it tells below whether this point opens the
    // selection and becomes the anchor.
    const bool empty = Input().pointCount == 0;
    ToggleSelectedNeedlePoint(Input(), e.x, e.y);
    CSewing* element = CurrentNeedleElement();
    // Taking off the last selected point also drops the anchor, so the next pick sets a new one.
    if (element == nullptr || Input().pointCount == 0) {
      g_NeedleEdit.anchorIndex = -1;
      ClearToolPicks(Input());
      return AfterButtonUp::kRefreshEditState;
    }
    const std::vector<bool> selected = NeedlePointSelectionFlags(element->needleCount);
    int& anchor = g_NeedleEdit.anchorIndex;
    if (empty || anchor < 0) {
      anchor = g_CurNeedleIndex;
    } else if (!selected[static_cast<size_t>(anchor)]) {
      // The anchor passes to the next selected point, else the one before.
      int next = -1;
      // With 2, 4 and 7 selected and the anchor 4 taken off, 7 becomes the anchor; with 7 taken
      // off as well, the second loop finds 2. That loop runs only if the first found nothing.
      for (int i = anchor + 1; i < element->needleCount && next < 0; ++i)
        if (selected[static_cast<size_t>(i)]) next = i;
      for (int i = anchor - 1; i >= 0 && next < 0; --i)
        if (selected[static_cast<size_t>(i)]) next = i;
      anchor = next;
    }
    // Refreshed after each toggle, because the anchor may have passed to another point and the
    // click measures from this entry.
    Input().Point(0) = NeedlePosition(*element, anchor);
    SetInputPointScreen(Input(), 0, element->displayPoints[static_cast<size_t>(anchor)]);
    // The coordinate window's anchor row follows the anchor.
    KeyboardWindowsFollowPick(g_CurNeedleIndex);
    return AfterButtonUp::kRefreshEditState;
  }
  AfterFinish Finish(const ToolEvent&) override {
    // Comes first because a Backspace may have shortened the pick list since the last button-up,
    // and both the count and the flags are read next.
    SyncSelectionWithPicks(Input());
    CSewing* element = CurrentNeedleElement();
    if (Input().step != kStepPickPoint || Input().pointCount == 0 || element == nullptr)
      return AfterFinish::kEndInput;
    const std::vector<bool> selected = NeedlePointSelectionFlags(element->needleCount);
    // Tested before the step changes, so after a refusal the tool is still picking and the
    // selection can be corrected.
    if (CheckFeedEnds(*element, selected[0], selected.back()) != 0) {
      Input().finishRefused = 1;
      return AfterFinish::kEndInput;
    }
    Input().step = kStepEnterPoint;
    Input().pickPending = 1;
    const int anchor = g_NeedleEdit.anchorIndex;
    // The read-out shows the move from the anchor's position and its step, so it needs a valid
    // anchor.
    if (anchor >= 0 && static_cast<size_t>(anchor) < element->steps.size())
      BeginPointMoveReadOut(Input().Point(0), element->steps[static_cast<size_t>(anchor)]);
    ResetPointInputState(1);
    HostShowGuidance(1);
    KeyboardWindowsFollowPick(-1);
    return AfterFinish::kLeaveAsIs;
  }
  void Click(const ToolEvent& e) override {
    if (g_ShiftLatch != 0 || Input().step != kStepEnterPoint) return;
    CSewing* element = CurrentNeedleElement();
    if (element == nullptr || g_NeedleEdit.anchorIndex < 0) return;
    // One offset for all: an anchor at (100,40) and a click at (130,40) give (30,0), and each
    // selected point moves by that, not to the clicked place.
    const IntPoint d = Minus({e.x, e.y}, Input().Point(0));
    // After a refusal the selection, the anchor and the step stay, so another target can be
    // clicked.
    if (MoveSelectedPoints(element, NeedlePointSelectionFlags(element->needleCount), d) != 0) {
      Input().clickRefused = 1;
      return;
    }
    if (e.source == 0) g_NeedleEdit.skipButtonUpSelection = 1;
    Done();
  }
  void Cancel() override { Done(); }

 private:
  // Shared by a finished move and a cancel. The anchor is an index into the selection, so both are
  // reset together.
  void Done() {
    Input().step = kStepPickPoint;
    g_NeedleEdit.anchorIndex = -1;
    ClearNeedlePointSelection();
    EndNeedlePointInput(Input());
  }
};

// Moves all points between two picked ones. The range state runs through 0 (start not confirmed),
// 1 (start confirmed by Finish), 2 (an end picked but not confirmed) and 3 (end confirmed, target
// expected). Button-ups pick, each Finish confirms the current point, and the click moves the
// range. The state is kept in g_NeedleEdit, not in the tool object.
class MoveNeedlePointRange : public PickThenEnterTool {
 public:
  const char* Name() const override { return "move needle-point range"; }
  // The row moves the range together.
  KeyboardKind KeyboardInputKind() override { return kKindMoveSet; }
  // The arrows walk the range within the element while it is picked (a
  // jump always).
  PointerWalk NeedlePointerWalk(bool jump) override {
    return jump || Input().step == kStepPickPoint ? PointerWalk::kWithinRange
                                                 : PointerWalk::kAlongPattern;
  }
  void Overlay(OverlayCanvas& canvas) override {
    if (Input().pickPending == 1) canvas.NeedlePointRange();
  }
  AfterButtonUp ButtonUp(const ToolEvent& e) override {
    if (ShiftPick(Input()) || Input().step != kStepPickPoint) return AfterButtonUp::kRefreshEditState;
    if (g_NeedleEdit.skipButtonUpRange != 0) {
      g_NeedleEdit.skipButtonUpRange = 0;
      return AfterButtonUp::kRefreshEditState;
    }
    int& state = g_NeedleEdit.rangeState;
    CSewing* element = nullptr;
    int index = -1;
    // Until the start is confirmed a button-up may pick on any editable element, and again as
    // often as wanted. From then on only points of the current element are found.
    if (state == 0) {
      if (!PickEditableNeedlePoint(Input(), e.x, e.y, &element, &index)) return AfterButtonUp::kRefreshEditState;
      // Count 0 marks the start as provisional; Finish sets it to 1.
      SetRangePicks(Input(), element, index, index, 0);
    } else {
      element = CurrentNeedleElement();
      if (element == nullptr) return AfterButtonUp::kRefreshEditState;
      index = NeedlePointIndexAt(*element, e.x, e.y);
      if (index < 0) return AfterButtonUp::kRefreshEditState;
      if (state == 1) state = 2;
      PickNeedlePoint(Input(), element, index);
      // Comes after the single pick and replaces its list with the pair of start and end.
      SetRangePicks(Input(), element, g_NeedleEdit.rangeStart, index, 2);
    }
    KeyboardWindowsFollowPick(index);
    HostRedraw();
    return AfterButtonUp::kRefreshEditState;
  }
  AfterFinish Finish(const ToolEvent&) override {
    CSewing* element = CurrentNeedleElement();
    if (Input().pickPending == 0 || element == nullptr || Input().step != kStepPickPoint)
      return AfterFinish::kEndInput;
    const int c = g_CurNeedleIndex;
    // Testing the point being confirmed is enough: a range reaches the first or last point of the
    // element only if one of its two ends is that point.
    if (CheckFeedEnds(*element, c == 0, c == element->needleCount - 1) != 0) {
      Input().finishRefused = 1;
      return AfterFinish::kEndInput;
    }
    int& state = g_NeedleEdit.rangeState;
    // The first Finish fixes the start, the second the end. A second Finish with no pick between
    // them takes the current point, which may be the start itself, and gives a range of one point.
    if (state == 0) {
      g_NeedleEdit.rangeStart = c;
      state = 1;
      Input().Point(0) = NeedlePosition(*element, c);
      SetInputPointScreen(Input(), 0, element->displayPoints[static_cast<size_t>(c)]);
      SetRangePicks(Input(), element, c, c, 1);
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
    // The end may lie before the start. With start 7 and end 3 the points 3 to 7 move, while the
    // offset is still measured from point 7.
    const int lo = std::min(g_NeedleEdit.rangeStart, g_NeedleEdit.rangeEnd);
    const int hi = std::max(g_NeedleEdit.rangeStart, g_NeedleEdit.rangeEnd);
    std::vector<bool> selected(static_cast<size_t>(element->needleCount), false);
    // The upper bound is held to the needle count, so the flags are not written past their end.
    for (int i = lo; i <= hi && i < element->needleCount; ++i) selected[static_cast<size_t>(i)] = true;
    const IntPoint d = Minus({e.x, e.y}, NeedlePosition(*element, g_NeedleEdit.rangeStart));
    // After a refusal the range and the step are kept, so another target can be clicked.
    if (MoveSelectedPoints(element, selected, d) != 0) {
      Input().clickRefused = 1;
      return;
    }
    if (e.source == 0) g_NeedleEdit.skipButtonUpRange = 1;
    Done();
  }
  void Cancel() override { Done(); }

 private:
  // Shared by a finished move and a cancel: state 0 makes the next button-up pick a new start.
  void Done() {
    Input().step = kStepPickPoint;
    g_NeedleEdit.rangeState = 0;
    g_NeedleEdit.rangeStart = g_NeedleEdit.rangeEnd = 0;
    ClearNeedlePointSelection();
    EndNeedlePointInput(Input());
  }
};

}  // namespace


// One object serves the whole run. It has no fields of its own; the selection and the anchor live
// in shared state and must be reset there.
Tool& MoveSelectedNeedlePointsTool() {
  static MoveSelectedNeedlePoints tool;
  return tool;
}
Tool& MoveNeedlePointRangeTool() {
  static MoveNeedlePointRange tool;
  return tool;
}

}  // namespace sq5
