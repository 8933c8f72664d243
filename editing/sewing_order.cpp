/*
 * Reorders the document's sewing list and can work out a short order by itself. The tool supplies
 * a selection and a target, the window supplies two row numbers, and the automatic order walks the
 * list from its head. MoveElementNextTo does the moving: it takes an element, its back-tacks and
 * its perforation feeds as one block. An element's first step is the jump from the end of the one
 * before it, so list order and first steps must change together. MoveOrderItem and
 * RunAutoSewingOrder open their own undo step; AutoSewingOrder and MoveElementNextTo rely on the
 * caller for it.
 */
#include "editing/sewing_order.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <vector>

#include "app/document.h"
#include "app/edit_transaction.h"
#include "app/document_globals.h"
#include "app/editor_globals.h"
#include "app/message_ids.h"
#include "editing/edit_target.h"
#include "editing/editing_state.h"
#include "editing/picks.h"
#include "editing/sewing_change_tools.h"
#include "editing/sewing_creation.h"
#include "kernel/arcs.h"
#include "view/click_selection.h"
#include "view/edit_rules.h"
#include "view/finders.h"
#include "view/overlay_canvas.h"
#include "view/tool_host.h"
#include "view/view_globals.h"

namespace sq5 {

namespace {

CVRD42KDoc* Doc() { return GetEditDoc(); }

// GetNext advances the local copy, so the caller's position stays put. `pos` must be a valid
// position; the result is null behind the last element.
POSITION Next(CVRD42KDoc& doc, POSITION pos) {
  doc.sewingList.GetNext(pos);
  return pos;
}
POSITION Prev(CVRD42KDoc& doc, POSITION pos) {
  doc.sewingList.GetPrev(pos);
  return pos;
}
// Accepting null lets a neighbour beyond either end of the list read as "no element".
CSewing* At(CVRD42KDoc& doc, POSITION pos) {
  return pos != nullptr ? doc.sewingList.GetAt(pos) : nullptr;
}

// The back-tack of `e` sewn before it (side 1) or after it (side 2), taken
// from its neighbour in the list; null when it has none there.
CSewing* AttachedBackTack(CVRD42KDoc& doc, CSewing* e, int side) {
  // On a sewn element the flags are a mask that may hold both sides; on the back-tack itself the
  // value must equal the one side. That equality keeps the end back-tack of the previous element
  // from being taken for this one's start back-tack.
  if (e == nullptr || (e->backTackFlags & side) == 0 || e->kind == kSewBackTack) return nullptr;
  POSITION pos = doc.sewingList.Find(e);
  if (pos == nullptr) return nullptr;
  CSewing* b = At(doc, side == 1 ? Prev(doc, pos) : Next(doc, pos));
  return b != nullptr && b->kind == kSewBackTack && b->backTackFlags == side ? b : nullptr;
}

IntPoint Minus(IntPoint a, IntPoint b) { return {a.x - b.x, a.y - b.y}; }

void SetFirstStep(CSewing* e, IntPoint step) {
  if (e != nullptr && !e->steps.empty()) e->steps[0] = step;
}

// Candidates of the automatic order: sewn elements, neither feeds nor
// back-tacks.
bool IsCandidate(const CSewing* e) {
  return e->kind >= kSewPoint && e->kind <= kSewHorizontalZigzag && e->kind != kSewBackTack;
}
// Where a candidate's sewing starts and ends, with its back-tacks.
IntPoint OrderStart(CVRD42KDoc& doc, CSewing* e) {
  CSewing* b = AttachedBackTack(doc, e, 1);
  return b != nullptr ? b->startPoint : e->startPoint;
}
IntPoint OrderEnd(CVRD42KDoc& doc, CSewing* e) {
  CSewing* b = AttachedBackTack(doc, e, 2);
  return b != nullptr ? b->endPoint : e->endPoint;
}
int Distance(IntPoint a, IntPoint b) { return std::abs(GetRoundedDistance(&a, &b)); }

// The nearest candidate from `from` on (list order breaks ties); its
// reversal when its end is nearer. 0, or 1 when the reversal failed.
int NearestFrom(CVRD42KDoc& doc, POSITION from, IntPoint reference, CSewing** chosen,
                CSewing** firstCandidate) {
  *chosen = nullptr;
  if (firstCandidate != nullptr) *firstCandidate = nullptr;
  int best = INT_MAX;
  bool reverse = false;
  for (POSITION pos = from; pos != nullptr;) {
    CSewing* e = doc.sewingList.GetNext(pos);
    if (!IsCandidate(e)) continue;
    if (firstCandidate != nullptr && *firstCandidate == nullptr) *firstCandidate = e;
    const int ds = Distance(reference, OrderStart(doc, e));
    const int de = Distance(reference, OrderEnd(doc, e));
    // Strictly less, so of two equally near candidates the earlier one stays chosen. With
    // distances 40 to the start and 25 to the end, best becomes 25 and the element is marked for
    // reversal; equal distances keep its direction.
    if (ds < best || de < best) {
      *chosen = e;
      best = std::min(ds, de);
      reverse = de < ds;
    }
  }
  // Only the winner is reversed, and only after the scan, so the candidates are all measured as
  // they stand. A failure still leaves *chosen set, which is why callers look at the result first.
  if (*chosen != nullptr && reverse) return ReverseElementChain(*chosen, 0, 1, false);
  return 0;
}

// Works in two rounds of click and finish. The first fills g_SelectedSewings, the second sets
// g_OrderTarget and applies the move; pickPending tells Finish whether the current round has a
// pick. After a successful move the tool is back at the first step with empty lists.
class SewingOrderChange : public Tool {
 public:
  // The elements to move are picked, then the element they go after.
  enum Step { kStepPickElements = 1, kStepPickTarget = 2 };

  const char* Name() const override { return "sewing order change"; }
  // Step 1 picks the elements: a current sewing element with its place in
  // the list is that pick already; one without stops being current.
  void Begin(int) override {
    Input().step = 1;
    if (g_CurElementKind != 2) return;
    if (CurrentNeedleElement() != nullptr) Input().pickPending = 1;
    else g_CurElementKind = 0;
  }
  void Move(const ToolEvent&) override {}
  bool NeedlePointDisplay() override { return false; }
  // The target may be the start of the pattern: the pointer reaches it.
  bool PointerReachesStart() override { return Input().step == kStepPickTarget; }
  AfterButtonUp ButtonUp(const ToolEvent& e) override {
    if (Input().step == kStepPickElements) {
      CSewing* hit = HitAnyNeedlePoint(e.x, e.y);
      if (hit == nullptr || CheckEditTarget(hit) != 0) return AfterButtonUp::kRefreshEditState;
      // A second click on a picked element takes it out again. New picks go to the tail, so the
      // list keeps the pick order that the move later follows.
      if (POSITION at = g_SelectedSewings.Find(hit)) g_SelectedSewings.RemoveAt(at);
      else g_SelectedSewings.AddTail(hit);
      Input().pickPending = g_SelectedSewings.IsEmpty() ? 0 : 1;
      HostRedraw();
      return AfterButtonUp::kRefreshEditState;
    }
    if (CSewing* hit = HitAnyNeedlePoint(e.x, e.y)) {
      g_OrderTarget = hit;
    } else if (PickOriginMark(e.x, e.y) == 0) {
      // Null stands for the start of the pattern here, but also for "no target yet". Only
      // pickPending tells the two apart, so it has to be set along with the target.
      g_OrderTarget = nullptr;
    } else {
      return AfterButtonUp::kRefreshEditState;
    }
    Input().pickPending = 1;
    HostRedraw();
    return AfterButtonUp::kRefreshEditState;
  }
  AfterFinish Finish(const ToolEvent&) override {
    if (Input().pickPending == 0) return AfterFinish::kEndInput;
    if (Input().step == kStepPickElements) {
      // Covers the element that was already current when the tool began: Begin marked it as picked
      // without putting it into the selection.
      if (g_SelectedSewings.IsEmpty() && g_CurElementKind == 2) {
        if (CSewing* current = CurrentSewing()) g_SelectedSewings.AddTail(current);
      }
      Input().step = kStepPickTarget;
      // Cleared so that a second finish without a click on a target does nothing.
      Input().pickPending = 0;
      HostShowGuidance(1);
      return AfterFinish::kEndInput;
    }
    CSewing* target = g_OrderTarget;
    // A selected element cannot be the place the selection goes behind. The refusal drops just the
    // target; step and selection stay, so another target can be clicked.
    if (target != nullptr && g_SelectedSewings.Find(target) != nullptr) {
      HostMessage(kMsgSelectedElementInvalid);
      ClearTarget();
      return AfterFinish::kEndInput;
    }
    if (CheckSewingOrderTarget(target) != 0) {
      ClearTarget();
      return AfterFinish::kEndInput;
    }
    if (ApplySewingChange(target) != 0) {
      ClearTarget();
      HostShowGuidance(1);
      return AfterFinish::kEndInput;
    }
    g_OrderTarget = nullptr;
    Input().pickPending = 0;
    HostShowGuidance(0);
    EmptySelectionLists();
    Input().step = kStepPickElements;
    HostRedraw();
    return AfterFinish::kEndInput;
  }
  void Cancel() override { g_OrderTarget = nullptr; }
  // The element picked first, or the start of the list.
  void Overlay(OverlayCanvas& canvas) override {
    if (Input().step != kStepPickTarget || Input().pickPending != 1) return;
    CObject* picked = nullptr;
    int needle = 0;
    if (ToolPick(Input(), 0, &picked, &needle) && picked != nullptr &&
        picked->GetRuntimeClass() == &CSewing::runtimeClass)
      canvas.CurrentSewing(static_cast<CSewing*>(picked));
    else
      canvas.SewingListStart();
  }

 private:
  void ClearTarget() {
    g_OrderTarget = nullptr;
    Input().pickPending = 0;
    HostRedraw();
  }
};

}  // namespace

Tool& SewingOrderChangeTool() {
  static SewingOrderChange tool;
  return tool;
}

int MoveSelectedElementsAfter(CSewing* target) {
  if (g_SelectedSewings.IsEmpty()) return 1;
  CSewing* behind = target;
  // A copy: moving does not change the selection, but stay independent of it.
  std::vector<CSewing*> picked;
  for (CSewing* e : g_SelectedSewings) picked.push_back(e);
  for (CSewing* e : picked) {
    MoveElementNextTo(e, behind);
    // Each element goes behind the one picked before it, which keeps the pick order: picks A, then
    // C, with target T give T, A, C. With the target itself for each, C would end up before A.
    behind = e;
  }
  return 0;
}

void MoveElementNextTo(CSewing* e, CSewing* t) {
  CVRD42KDoc* doc = Doc();
  if (doc == nullptr || e == nullptr || e == t) return;
  CTypedPtrList<CSewing*>& list = doc->sewingList;
  // Both elements must be in the list, as the position lookups below are used without a further
  // check.
  if (list.Find(e) == nullptr || (t != nullptr && list.Find(t) == nullptr)) return;
  // The block: the feed run of the perforation toolbar, the start
  // back-tack, the element, the end back-tack.
  CSewing* b1 = AttachedBackTack(*doc, e, 1);
  CSewing* b2 = AttachedBackTack(*doc, e, 2);
  std::vector<CSewing*> block = PerforationFeedRun(e);
  for (CSewing* s : {b1, e, b2})
    if (s != nullptr) block.push_back(s);
  // A target inside the block: the block cannot follow itself.
  if (t != nullptr && std::find(block.begin(), block.end(), t) != block.end()) return;
  CSewing* first = block.front();
  CSewing* last = block.back();
  POSITION firstPos = list.Find(first);
  POSITION lastPos = list.Find(last);
  // The old neighbours are read while the block is still in place; once it is removed they can no
  // longer be found from it.
  CSewing* before = At(*doc, Prev(*doc, firstPos));
  CSewing* after = At(*doc, Next(*doc, lastPos));
  // The target's end back-tack goes with it.
  CSewing* tEnd = t != nullptr ? AttachedBackTack(*doc, t, 2) : nullptr;
  CSewing* anchor = tEnd != nullptr ? tEnd : t;
  if (anchor == before) return;  // already there (t null: the block starts the list)
  const IntPoint origin = LayerOrigin();
  // With no anchor the block opens the pattern, and its jump is measured from the layer origin.
  // For a block starting at (50, 20) behind an anchor ending at (30, 20), the first step becomes
  // (20, 0).
  const IntPoint newPredecessorEnd = anchor != nullptr ? anchor->endPoint : origin;
  // This follower cannot belong to the block: that would need the anchor to stand right before it,
  // a case that has already returned.
  CSewing* newFollower = anchor != nullptr ? At(*doc, Next(*doc, list.Find(anchor))) : At(*doc, list.GetHeadPosition());
  SetFirstStep(first, Minus(first->startPoint, newPredecessorEnd));
  if (newFollower != nullptr) SetFirstStep(newFollower, Minus(newFollower->startPoint, last->endPoint));
  if (after != nullptr)
    SetFirstStep(after, Minus(after->startPoint, before != nullptr ? before->endPoint : origin));
  // Out of the list and in again behind the anchor, in sewing order.
  for (CSewing* s : block) list.RemoveAt(list.Find(s));
  POSITION at = anchor != nullptr ? list.Find(anchor) : nullptr;
  // With no anchor the first of the block goes to the head; the position it returns makes the rest
  // follow behind it in order.
  for (CSewing* s : block) at = at != nullptr ? list.InsertAfter(at, s) : list.AddHead(s);
  // Runs after the insertion, when the list already has its new order.
  RelinkFeedElements();
  g_EditChangeFlags |= 0x40;
}

int FindFirstOrderElement(CSewing** first, CSewing** firstSewing) {
  CVRD42KDoc* doc = Doc();
  *first = *firstSewing = nullptr;
  if (doc == nullptr) return 0;
  return NearestFrom(*doc, doc->sewingList.GetHeadPosition(), IntPoint{0, 0}, first, firstSewing);
}

int FindNearestElement(CSewing* current, CSewing** next) {
  CVRD42KDoc* doc = Doc();
  *next = nullptr;
  if (doc == nullptr || current == nullptr) return 0;
  POSITION pos = doc->sewingList.Find(current);
  if (pos == nullptr) return 0;
  // The search starts behind `current`, so elements already placed are not considered again. The
  // distance counts from the end back-tack when there is one, because that is where sewing stops.
  return NearestFrom(*doc, Next(*doc, pos), OrderEnd(*doc, current), next, nullptr);
}

// Greedy: each placed candidate draws the nearest remaining one behind it. If the current one ends
// at (100, 0), B runs from (300, 0) to (350, 0) and C from (400, 0) to (120, 0), C wins with 20,
// is reversed and goes before B.
int AutoSewingOrder() {
  CVRD42KDoc* doc = Doc();
  if (doc == nullptr || doc->sewingList.IsEmpty()) return 0;
  CSewing* first = nullptr;
  CSewing* firstCandidate = nullptr;
  if (FindFirstOrderElement(&first, &firstCandidate) != 0 || first == nullptr) return 0;
  if (first != firstCandidate) MoveElementNextTo(first, nullptr);
  POSITION pos = doc->sewingList.GetHeadPosition();
  while (pos != nullptr) {
    CSewing* current = doc->sewingList.GetAt(pos);
    if (!IsCandidate(current)) {
      doc->sewingList.GetNext(pos);
      continue;
    }
    CSewing* next = nullptr;
    // Stops at the last candidate or at a failed reversal; the moves made so far stay.
    if (FindNearestElement(current, &next) != 0 || next == nullptr) break;
    CSewing* end = AttachedBackTack(*doc, current, 2);
    POSITION endPos = doc->sewingList.Find(end != nullptr ? end : current);
    // A feed in between also counts as not adjacent, so the next element is then handed to
    // MoveElementNextTo.
    CSewing* follower = At(*doc, Next(*doc, endPos));
    // The element right after it, or its start back-tack, already follows.
    if (follower != next && follower != AttachedBackTack(*doc, next, 1))
      MoveElementNextTo(next, current);
    // Looked up afresh because the move may have put another element behind `current`. A back-tack
    // found there is skipped as no candidate.
    pos = Next(*doc, doc->sewingList.Find(current));
  }
  HostRedraw();
  return 0;
}

std::vector<CSewing*> PerforationFeedRun(CSewing* element) {
  std::vector<CSewing*> run;
  CVRD42KDoc* doc = Doc();
  if (g_PerforationVariant != 1 || doc == nullptr || element == nullptr) return run;
  std::vector<POSITION> positions;
  Provided<RotationFeedRunProvider>().CollectRotationFeedRun(*doc, element, &positions);
  // Returned as pointers, since the caller takes the elements out of the list and their positions
  // do not outlast that.
  for (POSITION p : positions)
    if (p != nullptr) run.push_back(doc->sewingList.GetAt(p));
  return run;
}

std::vector<CSewing*> SewingOrderItems() {
  std::vector<CSewing*> items;
  if (CVRD42KDoc* doc = Doc())
    for (CSewing* e : doc->sewingList)
      if (e->kind != kSewBackTack) items.push_back(e);
  return items;
}

int MoveOrderItem(int from, int to) {
  const std::vector<CSewing*> items = SewingOrderItems();
  const int count = static_cast<int>(items.size());
  if (from == to || from < 0 || to < 0 || from >= count || to >= count) return 1;
  CSewing* moved = items[static_cast<size_t>(from)];
  if (IsFeed(moved)) return 1;
  // Either way the element lands on row `to`. With A, B, C, D, moving 3 to 1 targets A and gives
  // A, D, B, C; moving 0 to 2 targets C and gives B, C, A, D.
  CSewing* target = to < from ? (to == 0 ? nullptr : items[static_cast<size_t>(to - 1)])
                              : items[static_cast<size_t>(to)];
  EditTransaction edit(&SaveEditSnapshot);
  if (!edit.Begin()) return 1;
  BeginEdit();
  MoveElementNextTo(moved, target);
  g_SewingDataChanged = 1;
  g_PatternModified = 1;
  edit.Commit();
  return 0;
}

int RunAutoSewingOrder() {
  EditTransaction edit(&SaveEditSnapshot);
  if (!edit.Begin()) return 1;
  BeginEdit();
  // The result is 0 on every path, so only a failed Begin makes this function return 1.
  AutoSewingOrder();
  g_SewingDataChanged = 1;
  g_PatternModified = 1;
  edit.Commit();
  return 0;
}

}  // namespace sq5
