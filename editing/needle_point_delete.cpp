// The needle-point delete (sub-tool 40): the points picked one by one are
// deleted in one edit, the rest keeping its place (absolute) or closing up
// (relative).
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
#include "view/input_dispatch.h"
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

// ---- delete

void MarkDeleted(CSewing& e, const std::vector<bool>& selected) {
  // The indexes are those before the removal, so this must run before any point is erased.
  // Positive codes beside a deleted point turn negative; zero and negative ones stay.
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
  // Flags by old index the points really erased, which RemoveChainsAt needs later. It can differ
  // from the selection at point 0.
  std::vector<bool> removed(static_cast<size_t>(n), false);
  const auto erase = [&e](int j) {
    e.steps.erase(e.steps.begin() + j);
    if (static_cast<size_t>(j) < e.pointCodes.size()) e.pointCodes.erase(e.pointCodes.begin() + j);
    if (static_cast<size_t>(j) < e.displayPoints.size())
      e.displayPoints.erase(e.displayPoints.begin() + j);
  };
  int count = 0;
  // Going from the end keeps the lower indexes valid while entries are erased.
  for (int j = n - 1; j >= 0; --j) {
    if (!selected[static_cast<size_t>(j)]) continue;
    // The entry of point 0 is not erased here, so it is neither counted nor flagged, and its
    // commands stay.
    if (!absolute && j == 0) {
      // Relative: point 0 moves onto the previous element's end.
      e.startPoint = Minus(e.startPoint, e.steps[0]);
      e.steps[0] = {0, 0};
      continue;
    }
    const int last = static_cast<int>(e.steps.size()) - 1;
    // The following point keeps its place by taking over the removed step: steps 10, 20, 30
    // without the middle one become 10, 50. The last point has no follower to hand its step to.
    if (absolute && j < last) {
      // The start moves to the next remaining point. This must read steps[1] before the removed
      // step is added to it. With start 100, steps 5, 10, 20 and points 0 and 1 deleted, j = 1
      // leaves 5, 30, then j = 0 gives start 130 and step 35.
      if (j == 0) e.startPoint = Plus(e.startPoint, e.steps[1]);
      e.steps[static_cast<size_t>(j) + 1] = Plus(e.steps[static_cast<size_t>(j) + 1],
                                                 e.steps[static_cast<size_t>(j)]);
    }
    erase(j);
    removed[static_cast<size_t>(j)] = true;
    ++count;
  }
  e.needleCount = static_cast<int>(e.steps.size());
  e.pointCodes.resize(e.steps.size(), 0);
  RefreshSewingGeometry(e);
  g_EditChangeFlags |= 0x40;
  if (e.kind != kSewFeed) g_TotalStitchCount -= count;
  // Chains at erased points are deleted and the others renumbered, before the marks are restacked
  // from the new positions.
  RemoveChainsAt(e, removed);
  if (absolute) {
    JoinNeighbours(&e, 0);
  } else {
    RestackCommandMarks(&e);
    ShiftFollowingElements(&e, sum.x, sum.y);
  }
  RebuildDependentSewing(&e);
  TidyEndSpeedCommands(e);
}

// Relative delete: every remaining point minus the selected steps before it.
int CheckDeleteRange(const CSewing& e, const std::vector<bool>& selected, int k) {
  // With absolute delete the remaining points do not move, so there is nothing to check.
  if (g_EditDeleteAbsolute != 0 || e.needleCount == k + 1) return 0;
  std::vector<IntPoint> positions;
  IntPoint removed{0, 0};
  IntPoint p = e.startPoint;
  for (int i = 0; i < e.needleCount; ++i) {
    if (i > 0) p = Plus(p, e.steps[static_cast<size_t>(i)]);
    // A selected step counts for all points behind it. Positions 0, 10, 30, 60 without point 2
    // (step 20) give 0, 10 and 60 - 20 = 40.
    if (selected[static_cast<size_t>(i)]) removed = Plus(removed, e.steps[static_cast<size_t>(i)]);
    else positions.push_back(Minus(p, removed));
  }
  return CheckPositionsInRange(positions);
}

// Picks toggle the selection while the step is kStepPickPoint, and the finish deletes them
// together. The selection is cleared after a successful delete or a cancel; after a refusal it
// stays for another try.
class DeleteNeedlePoints : public NeedlePointTool {
 public:
  const char* Name() const override { return "delete needle points"; }
  // The coordinate window lists the points to delete.
  KeyboardKind KeyboardInputKind() override { return kKindDeletePoints; }
  // The input is the picked points; the arrows walk within the element.
  bool PicksNeedlePoints() override { return true; }
  PointerWalk NeedlePointerWalk(bool) override { return PointerWalk::kWithinElement; }
  // The coordinate window's rows at the point step.
  bool TakesKeyboardInput(int source) override {
    return source == kSourceKeyboardWindow && Input().step == kStepEnterPoint;
  }
  // The selected points.
  void Overlay(OverlayCanvas& canvas) override {
    if (Input().pickPending == 1) canvas.SelectedNeedlePoints();
  }
  void Begin(int) override { Input().step = kStepPickPoint; }
  AfterButtonUp ButtonUp(const ToolEvent& e) override {
    if (!ShiftPick(Input()) && Input().step == kStepPickPoint) ToggleSelectedNeedlePoint(Input(), e.x, e.y);
    return AfterButtonUp::kRefreshEditState;
  }
  AfterFinish Finish(const ToolEvent&) override {
    SyncSelectionWithPicks(Input());
    if (Input().pointCount == 0) return AfterFinish::kEndInput;
    // Picking every point is allowed and deletes the element: of 5 points, 4 picks are refused but
    // 5 go through.
    CSewing* e = CurrentNeedleElement();
    // Deleting all but one needle point is refused.
    if (e == nullptr || Input().pointCount == e->needleCount - 1) {
      Input().finishRefused = 1;
      ErrorBeep();
      return AfterFinish::kEndInput;
    }
    Input().step = kStepFinishing;
    const int refused = DeleteSelectedNeedlePoints(0);
    // The step goes back to picking whatever the result, so the tool accepts picks again.
    Input().step = kStepPickPoint;
    if (refused != 0) {
      Input().finishRefused = 1;
      return AfterFinish::kEndInput;
    }
    ClearNeedlePointSelection();
    ClearToolPicks(Input());
    return AfterFinish::kEndInput;
  }
  void Cancel() override { ClearNeedlePointSelection(); }
};

}  // namespace

int CheckNeedlePointDelete(const CSewing& e, const std::vector<bool>& selected) {
  const int n = e.needleCount;
  const bool absolute = g_EditDeleteAbsolute != 0;
  int k = 0;
  for (bool s : selected) k += s ? 1 : 0;
  // Set first so that each early return leaves it on; it is cleared only when all checks pass.
  g_EditRefused = 1;
  // With absolute delete a feed must keep its first point, and its last one too unless it is the
  // last element.
  if (e.kind == kSewFeed && absolute &&
      (selected[0] || (selected[static_cast<size_t>(n) - 1] && !IsLastElement(&e)))) {
    HostMessage(kMsgPointNotDeletable);
    return 1;
  }
  // Relative delete of point 0 only takes out its step, so a zero step would leave nothing to do.
  // Deleting the whole element is exempt.
  if (!absolute && k != n && selected[0] && e.steps[0] == IntPoint{0, 0}) {
    HostMessage(kMsgFirstPointZero);
    return 1;
  }
  if (e.kind != kSewFeed && absolute) {
    for (int i = 1; i < n - 1; ++i) {
      if (!selected[static_cast<size_t>(i)]) continue;
      // Finds the nearest remaining points on both sides of the selected run, as they will be
      // joined by one step. With points 3 to 5 selected, the distance from 2 to 6 is tested.
      int j = i - 1, l = i + 1;
      while (j >= 0 && selected[static_cast<size_t>(j)]) --j;
      while (l < n && selected[static_cast<size_t>(l)]) ++l;
      // A run that reaches an end of the element leaves no joining step inside it.
      if (j < 0 || l >= n) continue;
      const IntPoint a = NeedlePosition(e, j), b = NeedlePosition(e, l);
      if (IsStepTooLong(a.x, a.y, b.x, b.y) == 0) continue;
      char number[16];
      // The message counts points from 1, so index 6 is shown as 7.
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

// A non-zero quiet skips the checks, the confirmation and the transaction, which is then the
// caller's matter. The shift of the following elements is checked in either case.
int DeleteSelectedNeedlePoints(int quiet) {
  CVRD42KDoc* doc = GetEditDoc();
  CSewing* e = CurrentNeedleElement();
  if (doc == nullptr || e == nullptr || e->needleCount < 1) return 1;
  const int n = e->needleCount;
  const std::vector<bool> selected = NeedlePointSelectionFlags(n);
  int k = 0;
  IntPoint sum{0, 0};
  for (int i = 0; i < n; ++i)
    if (selected[static_cast<size_t>(i)]) {
      ++k;
      // The sum of the selected steps is the amount by which relative delete pulls the following
      // elements back.
      sum = Plus(sum, e->steps[static_cast<size_t>(i)]);
    }
  if (k == 0) return 1;
  const bool absolute = g_EditDeleteAbsolute != 0;
  if (quiet == 0) {
    if (CheckNeedlePointDelete(*e, selected) != 0) return 1;
    if (CheckDeleteRange(*e, selected, k) != 0) return 1;
    if (g_ShowConfirmWindow == 1) {
      const int kind = e->kind == kSewFeed ? kCmdFeedSpeed : kCmdSewingSpeed;
      // Looks from the end for the last remaining point other than 0 and asks only if that one
      // carries a speed command; the break keeps earlier points out.
      for (int i = n - 1; i >= 1; --i) {
        if (selected[static_cast<size_t>(i)]) continue;
        if (FindCommandAtPoint(kind, e, i) != nullptr && HostConfirm(kConfirmDeleteSpeedAtLastPoint, kMbOkCancel) != kIdOk)
          return 1;
        break;
      }
    }
  }
  // Tested before the edit begins, so a refusal leaves the pattern unchanged.
  if (!absolute && k != n && CheckFollowingElementsShift(e, -sum.x, -sum.y) != 0) return 1;
  EditTransaction edit(NeedleEditSnapshot());
  if (quiet == 0 && !edit.Begin()) return 1;
  BeginEdit();
  // The whole element goes, so e must not be used after the delete. The flags and the redraw that
  // FinishNeedleEdit does in the other branch are therefore done here.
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

Tool& DeleteNeedlePointTool() {
  static DeleteNeedlePoints tool;
  return tool;
}

}  // namespace sq5
