// The needle-point add (sub-tool 42): a pick, then the points that go in
// after it (or before point 0), inserted in one edit at the finish.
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

// The codes of k new points after (or before) point c.
std::vector<int32_t> AddedCodes(const CSewing& e, int c, bool after, int k) {
  // Only the three kinds tested below get a code other than 0. Every new point then shares one
  // negative code, taken from point c, else from the point after it, else counted on from the
  // nearest coded point before c.
  int32_t b = 0;
  const bool shaped = e.kind == kSewNormal || e.kind == kSewZigzag || e.kind == kSewStaggered;
  const auto code = [&e](int i) {
    // pointCodes can be shorter than the needle count, so an index past its end reads as 0.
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
      // Without any coded point up to c the result stays -(c + 1). Otherwise the distance is added
      // to the code found: with code(c) and code(c - 1) both 0 and code(c - 2) = 5, the loop stops
      // at d = 2 and gives -(2 + 5) = -7.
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
void AddInputPoint(ToolInput& in, const ToolEvent& ev) {
  CSewing* e = CurrentNeedleElement();
  if (e == nullptr) return;
  const int n = in.pointCount;
  // The target is checked before the first point only. After a refusal pointCount is still 0, so
  // the next click is checked again.
  if (n == 0) {
    if (CheckEditTarget(e) != 0) {
      in.clickRefused = 1;
      return;
    }
    SetPointerActive(1);
  }
  const bool feed = e->kind == kSewFeed;
  // A feed has no pitch limit but may not repeat the point before; for other kinds the pitch is
  // checked and the model decides about coincident points.
  AppendInputPoint(in, {ev.x, ev.y}, {ev.zx, ev.zy}, !feed, !feed && CoincidentPointsAllowed());
}

// Behind a point other than 0 there is no choice; the global setting counts only when point 0 was
// picked.
bool AddsAfter(int c) { return c > 0 || g_AddNeedlePointAfter == 1; }

// The checks of the add finish (messages and beeps shown).
int CheckAddFinish(ToolInput& in, const CSewing& e, int c) {
  const int k = in.pointCount;
  const bool after = AddsAfter(c);
  const int n = e.needleCount;
  const IntPoint last = in.Point(k);
  // Absolute: the old next point keeps its place, so the only step not yet checked inside the
  // element is the one from the last new point to it.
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
  // Relative: the points after c move by the length of the inserted path, so their new positions
  // must stay inside the area. Inserting in front turns the offset round, because the last new
  // point takes the old place of point 0.
  if (g_EditAddAbsolute == 0 && c < n - 1) {
    const IntPoint offset = after ? Minus(last, in.Point(0)) : Minus(in.Point(0), last);
    std::vector<IntPoint> positions;
    for (int i = c + 1; i < n; ++i) positions.push_back(Plus(NeedlePosition(e, i), offset));
    if (CheckPositionsInRange(positions) != 0) return 1;
  }
  g_EditRefused = 0;
  return 0;
}

// Points added before point 0 move the easing command there back to point 0.
void KeepEasingAtStart(CSewing* e) {
  // An easing command still at point 0 needs nothing. One that was shifted is deleted and made
  // anew at point 0 with the same parameter.
  for (size_t s = 0; s < e->chainHeads.size() && s < e->chainNeedleIndexes.size(); ++s)
    for (CMachine* m = e->chainHeads[s]; m != nullptr; m = m->next) {
      if (m->kind != kCmdEasing) continue;
      if (e->chainNeedleIndexes[s] == 0) return;
      // The parameter is read before the delete, as m is gone afterwards. The chains may have
      // changed too, so the function returns instead of going on with the loops.
      const int parameter = m->parameter1;
      DeleteMachineCommand(m);
      // SetOrInsertEasing is not given the parameter or the kind, so the globals are set for this
      // call and put back afterwards, also when it fails.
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

// The step goes from picking to entering points to finishing. Slot 0 of the input holds the picked
// point and is not counted in pointCount; the new points are numbered from 1.
class AddNeedlePoints : public PickThenEnterTool {
 public:
  const char* Name() const override { return "add needle point"; }
  // The rows add points after the picked one.
  KeyboardKind KeyboardInputKind() override { return kKindAddPoints; }
  // The picked point with the markers around it and the points after it:
  // on a feed the feed being input, else the line through them.
  void Overlay(OverlayCanvas& canvas) override {
    if (Input().pickPending != 1) return;
    const IntPoint picked = InputPointScreenOr0(Input(), 0);
    canvas.CurrentPointMarkers(picked, g_CurNeedleIndex, picked);
    if (CurrentElementIsFeed())
      canvas.FeedInput(true);
    else
      canvas.InputPolyline(true);
  }
  void Begin(int) override { Input().step = kStepPickPoint; }
  AfterButtonUp ButtonUp(const ToolEvent& e) override {
    // A pick is taken only while no points have been entered; a later button release must not
    // replace the reference point.
    if (ShiftPick(Input()) || Input().pointCount != 0 || Input().step != kStepPickPoint)
      return AfterButtonUp::kRefreshEditState;
    CSewing* element = nullptr;
    int index = -1;
    if (!PickEditableNeedlePoint(Input(), e.x, e.y, &element, &index)) return AfterButtonUp::kRefreshEditState;
    Input().step = kStepEnterPoint;
    Input().pointCount = 0;
    ResetPointInputState(1);
    HostShowGuidance(1);
    KeyboardWindowsFollowPick(index);
    HostRedraw();
    return AfterButtonUp::kRefreshEditState;
  }
  void Click(const ToolEvent& e) override {
    if (g_ShiftLatch == 0 && Input().step == kStepEnterPoint) AddInputPoint(Input(), e);
  }
  AfterFinish Finish(const ToolEvent&) override {
    // Without a single new point the step does not advance, and the finish ends below without an
    // edit.
    if (Input().step == kStepEnterPoint && Input().pointCount > 0) Input().step = kStepFinishing;
    if (Input().step != kStepFinishing) return AfterFinish::kEndInput;
    CSewing* e = CurrentNeedleElement();
    const int c = g_CurNeedleIndex;
    // The order matters: the null test guards the dereference, and the checks come before anything
    // is inserted. On a refusal the step returns to entering, so the points can be changed and
    // finished again.
    if (e == nullptr || CheckAddFinish(Input(), *e, c) != 0 ||
        InsertNeedlePoints(Input(), e, c, AddsAfter(c)) != 0) {
      Input().step = kStepEnterPoint;
      Input().finishRefused = 1;
      return AfterFinish::kEndInput;
    }
    Input().step = kStepPickPoint;
    EndNeedlePointInput(Input());
    return AfterFinish::kEndInput;
  }
};

}  // namespace

// Does the insertion without opening a transaction, so the caller must hold one. The refusals all
// come before BeginEdit, while the element is still unchanged.
int InsertNeedlePointsInEdit(const ToolInput& in, CSewing* e, int c, bool after) {
  const int k = in.pointCount;
  const int n = e->needleCount;
  if (k <= 0 || c < 0 || c >= n) return 1;
  const bool absolute = g_EditAddAbsolute != 0;
  const IntPoint p = in.points[0];
  const IntPoint last = in.points[static_cast<size_t>(k)];
  // The amount by which everything behind the new points moves in relative mode.
  const IntPoint offset = after ? Minus(last, p) : Minus(p, last);
  if (!absolute && CheckFollowingElementsShift(e, offset.x, offset.y) != 0) return 1;
  BeginEdit();
  // The codes are worked out from the old numbering, before the lists grow. The resize then makes
  // position c + 1 valid for the insert even if pointCodes was shorter than the needle count.
  const std::vector<int32_t> codes = AddedCodes(*e, c, after, k);
  e->pointCodes.resize(static_cast<size_t>(n), 0);
  std::vector<IntPoint> steps;
  if (after) {
    IntPoint from = p;
    for (int i = 1; i <= k; ++i) {
      steps.push_back(Minus(in.points[static_cast<size_t>(i)], from));
      from = in.points[static_cast<size_t>(i)];
    }
    // Absolute: the next point stays, so its step loses the length of the new path. With c at x
    // 100, the next at 160 and new points at 120 and 140, the steps become 20, 20 and 60 - 40 =
    // 20.
    if (absolute && c + 1 < n)
      e->steps[static_cast<size_t>(c) + 1] = Minus(e->steps[static_cast<size_t>(c) + 1], Minus(last, p));
    e->steps.insert(e->steps.begin() + c + 1, steps.begin(), steps.end());
    e->pointCodes.insert(e->pointCodes.begin() + c + 1, codes.begin(), codes.end());
  } else {
    // In front: Nk, ..., N1, then the old point 0.
    steps.push_back(absolute ? Minus(e->steps[0], Minus(p, last)) : e->steps[0]);
    for (int d = k - 1; d >= 1; --d)
      steps.push_back(Minus(in.points[static_cast<size_t>(d)],
                            in.points[static_cast<size_t>(d) + 1]));
    // The old point 0 is now reached from N1. With absolute input the start moves to Nk; with
    // relative input it stays, so p at x 100 with N1 = 90 and N2 = 80 gives 100, 110 and 120.
    e->steps[0] = Minus(p, in.points[1]);
    e->steps.insert(e->steps.begin(), steps.begin(), steps.end());
    e->pointCodes.insert(e->pointCodes.begin(), codes.begin(), codes.end());
    if (absolute) e->startPoint = last;
  }
  MarkElementEdited(*e);
  // The count must match the new steps before the geometry is refreshed.
  e->needleCount = static_cast<int>(e->steps.size());
  RefreshSewingGeometry(*e);
  g_EditChangeFlags |= 0x40;
  if (e->kind != kSewFeed) g_TotalStitchCount += k;
  // -1 shifts every chain, including the one at the old point 0, which now has index k.
  ShiftChainIndexes(*e, after ? c : -1, k);
  if (absolute) {
    JoinNeighbours(e, 0);
  } else {
    RestackCommandMarks(e);
    // The sign is the reverse of the one given to CheckFollowingElementsShift above.
    ShiftFollowingElements(e, -offset.x, -offset.y);
  }
  RebuildDependentSewing(e);
  if (g_AddNeedlePointAfter == 0) KeepEasingAtStart(e);
  FinishNeedleEdit(e);
  return 0;
}

// The transaction is opened first and committed only after a successful insertion; both failures
// return 1 without a commit.
int InsertNeedlePoints(const ToolInput& in, CSewing* e, int c, bool after) {
  EditTransaction edit(NeedleEditSnapshot());
  if (!edit.Begin() || InsertNeedlePointsInEdit(in, e, c, after) != 0) return 1;
  edit.Commit();
  return 0;
}

Tool& AddNeedlePointTool() {
  static AddNeedlePoints tool;
  return tool;
}

}  // namespace sq5
