// The move of one needle point (sub-tool 41): a pick, then the click that
// gives its new place.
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

// The step checks of a moved point (message 6).
int CheckMovedPointSteps(const CSewing& e, int c, IntPoint target) {
  // The step into point c exists for c > 0 only; point 0 has no point before it in the element.
  const int n = e.needleCount;
  bool tooLong = false;
  if (c > 0) {
    const IntPoint q = NeedlePosition(e, c - 1);
    tooLong = IsStepTooLong(q.x, q.y, target.x, target.y) != 0;
  }
  // In relative mode the points after c move along by the same offset, so the step out of c keeps
  // its length and only the step into c needs checking. In absolute mode the next point stays put,
  // and with linked ends the step across to the neighbouring element counts too.
  if (!tooLong && g_EditMoveAbsolute != 0) {
    if (c < n - 1) {
      const IntPoint q = NeedlePosition(e, c + 1);
      tooLong = IsStepTooLong(target.x, target.y, q.x, q.y) != 0;
    }
    if (!tooLong && g_JunctionNonLinked == 0)
      tooLong = CheckNeighbourElementStep(e, c, target) != 0;
  }
  // Written on both outcomes, so a passed check also clears a refusal left from before.
  g_EditRefused = tooLong ? 1 : 0;
  if (tooLong) HostMessage(kMsgSewingPitchOutOfRange);
  return tooLong ? 1 : 0;
}

// Refuses with a beep a target that lies exactly on the needle point before or after. Feeds are
// tested even when the model lets needle drops coincide.
int IsMovedPointOnNeighbour(const CSewing& e, int c, IntPoint target) {
  if (e.kind != kSewFeed && CoincidentPointsAllowed()) return 0;
  const bool onPrevious = c > 0 && NeedlePosition(e, c - 1) == target;
  // The next point is compared only in absolute mode; in relative mode it moves by the same offset
  // and keeps its distance.
  const bool onNext =
      g_EditMoveAbsolute != 0 && c < e.needleCount - 1 && NeedlePosition(e, c + 1) == target;
  if (!onPrevious && !onNext) return 0;
  ErrorBeep();
  g_EditRefused = 1;
  return 1;
}

class MoveNeedlePointOne : public PickThenEnterTool {
 public:
  const char* Name() const override { return "move needle point"; }
  // The row moves the picked point.
  KeyboardKind KeyboardInputKind() override { return kKindMovePoint; }
  // The markers around the point under the pointer, the picked point red.
  void Overlay(OverlayCanvas& canvas) override {
    if (Input().pickPending == 1)
      canvas.CurrentPointMarkers({g_CurPointScreenX, g_CurPointScreenY}, -1,
                                 InputPointScreenOr0(Input(), 0));
  }
  void Begin(int) override { Input().step = kStepPickPoint; }
  AfterButtonUp ButtonUp(const ToolEvent& e) override {
    if (ShiftPick(Input()) || Input().step != kStepPickPoint) return AfterButtonUp::kRefreshEditState;
    // A finished move has set the step back to picking, so the button-up of that same click would
    // pick a new point at once. The flag swallows that one button-up.
    if (g_NeedleEdit.skipButtonUpMove != 0) {
      g_NeedleEdit.skipButtonUpMove = 0;
      return AfterButtonUp::kRefreshEditState;
    }
    CSewing* element = nullptr;
    int index = -1;
    if (!PickEditableNeedlePoint(Input(), e.x, e.y, &element, &index)) return AfterButtonUp::kRefreshEditState;
    Input().step = kStepEnterPoint;
    // Comes after the pick, which has just stored the point's position in entry 0.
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
      EndNeedlePointInput(Input());
      Editor().inputAids().ResetKeyboardRows(0);
      Editor().undo().RefreshUndo();
      return;
    }
    CSewing* element = CurrentNeedleElement();
    // The element is tested again here, as the pick that first tested it was an earlier event.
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
    // A refusal leaves the step at entering, so the picked point is kept and another target can be
    // clicked.
    if (MoveNeedlePoint(Input(), element, c, target, {e.zx, e.zy}) != 0) {
      Input().clickRefused = 1;
      return;
    }
    Input().step = kStepPickPoint;
    if (e.source == 0) g_NeedleEdit.skipButtonUpMove = 1;
    EndNeedlePointInput(Input());
  }
  // Drops a pending skip, which would otherwise swallow the first button-up of the next pick.
  void Cancel() override { g_NeedleEdit.skipButtonUpMove = 0; }
};

}  // namespace

// Moves point c of the element to the target and returns 0, or 1 when refused. All checks come
// before the transaction begins, so a refusal leaves the element as it was; only the tool's input
// entry 1 already holds the target.
int MoveNeedlePoint(ToolInput& in, CSewing* e, int c, IntPoint target, IntPoint view) {
  const int n = e->needleCount;
  if (c < 0 || c >= n) return 1;
  const bool absolute = g_EditMoveAbsolute != 0;
  const IntPoint p = NeedlePosition(*e, c);
  const IntPoint d = Minus(target, p);
  in.Point(1) = target;
  SetInputPointScreen(in, 1, view);
  if (e->kind != kSewFeed && CheckMovedPointSteps(*e, c, target) != 0) return 1;
  if (IsMovedPointOnNeighbour(*e, c, target) != 0) return 1;
  // In relative mode each point after c takes the same offset, so their new positions are tested
  // as a group.
  if (!absolute && c < n - 1) {
    std::vector<IntPoint> positions;
    for (int i = c + 1; i < n; ++i) positions.push_back(Plus(NeedlePosition(*e, i), d));
    if (CheckPositionsInRange(positions) != 0) return 1;
  }
  // The elements after this one will shift as well, so their boxes must stay in the edit range
  // before anything is changed.
  if (!absolute && CheckFollowingElementsShift(e, d.x, d.y) != 0) return 1;
  EditTransaction edit(NeedleEditSnapshot());
  if (!edit.Begin()) return 1;
  BeginEdit();
  MarkEditedPoint(*e, c);
  MarkElementEdited(*e);
  // A step is the offset from the point before. With steps 10 and 10 in x and point c moved by 3,
  // the step into c becomes 13. In absolute mode the step out of it becomes 7, so the later points
  // stay; in relative mode it stays 10 and they all move by 3.
  e->steps[static_cast<size_t>(c)] = Plus(e->steps[static_cast<size_t>(c)], d);
  if (c == 0) e->startPoint = target;
  if (absolute && c < n - 1)
    e->steps[static_cast<size_t>(c) + 1] = Minus(e->steps[static_cast<size_t>(c) + 1], d);
  RefreshSewingGeometry(*e);
  g_EditChangeFlags |= 0x40;
  RestackCommandMarks(e);
  if (absolute) {
    // With linked ends the neighbour's coinciding end is moved first, and the join runs only if
    // neither neighbour had one to move. With unlinked ends the join runs directly.
    if (g_JunctionNonLinked != 0 || MoveLinkedNeighbourEnd(*e, c, d, target) == 0)
      JoinNeighbours(e, 0);
  } else {
    // A feed before the element has to end where the element now starts. With a feed from (0,0) to
    // (50,0), a start moved to (0,0) leaves the feed no length and it is deleted; a start moved to
    // (60,0) pulls the feed's end there.
    CSewing* previous = NextElement(e, 1, 0);
    if (IsFeed(previous)) {
      e->steps[0] = {0, 0};
      if (e->startPoint == previous->startPoint) {
        MoveElementEndPoint(previous, kDeleteElement, 0, 0);
      } else if (previous->endPoint != e->startPoint) {
        MoveElementEndPoint(previous, kMoveEnd, e->startPoint.x, e->startPoint.y);
        RestackCommandMarks(previous);
      }
    }
    // Takes the offset with the opposite sign to the check above: a move by (3,0) passes (-3,0).
    ShiftFollowingElements(e, -d.x, -d.y);
  }
  RebuildDependentSewing(e);
  FinishNeedleEdit(e);
  edit.Commit();
  return 0;
}

Tool& MoveNeedlePointTool() {
  static MoveNeedlePointOne tool;
  return tool;
}

}  // namespace sq5
