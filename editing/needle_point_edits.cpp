/*
 * Shared groundwork for the needle point tools: range and pitch checks, input points, point codes,
 * and the command chains that follow renumbered points. A point's position is not looked up but
 * summed from the start point and the steps, so a change to one step moves all points behind it.
 * The checks return non-zero for a refusal and belong before the edit. After a change to the
 * steps, the chain indexes are adjusted first, and FinishNeedleEdit comes last to restack the
 * marks, set the change flags and redraw.
 */
#include "editing/needle_point_edits.h"

#include <cstdlib>

#include "app/document.h"
#include "app/document_globals.h"
#include "app/editor_globals.h"
#include "app/message_ids.h"
#include "app/model_table.h"
#include "app/pattern_header.h"
#include "editing/editing_state.h"
#include "editing/join_neighbours.h"
#include "editing/machine_commands.h"
#include "editing/picks.h"
#include "editing/sewing_creation.h"
#include "editing/speed_commands.h"
#include "view/command_marks_restack.h"
#include "view/edit_rules.h"
#include "view/identical_points.h"
#include "view/paint_state.h"
#include "view/tool_host.h"
#include "view/view_globals.h"

namespace sq5 {

namespace {

bool InRange(IntPoint p) {
  // Widened to 64 bits because abs of the lowest int would overflow. The limit itself still counts
  // as inside.
  return std::abs(int64_t{p.x}) <= kEditLimit && std::abs(int64_t{p.y}) <= kEditLimit;
}

void NegateIfPositive(CSewing& e, int i) {
  // Callers pass i - 1 and i + 1 unchecked, so an index outside the list is ignored.
  if (i < 0 || static_cast<size_t>(i) >= e.pointCodes.size()) return;
  int32_t& code = e.pointCodes[static_cast<size_t>(i)];
  if (code > 0) code = -code;
}

}  // namespace

IntPoint NeedlePosition(const CSewing& element, int i) {
  // steps[0] is left out, as startPoint already is point 0. An index past the end gives the last
  // point.
  IntPoint p = element.startPoint;
  for (int k = 1; k <= i && static_cast<size_t>(k) < element.steps.size(); ++k)
    p = {p.x + element.steps[static_cast<size_t>(k)].x, p.y + element.steps[static_cast<size_t>(k)].y};
  return p;
}

bool CoincidentPointsAllowed() {
  // Without a valid model entry coincident points are refused.
  if (g_ModelTable == nullptr || g_ModelIndex < 0 || g_ModelIndex >= g_ModelCount) return false;
  return g_ModelTable[g_ModelIndex].samePointAllowed != 0;
}

void MarkEditedPoint(CSewing& e, int i) {
  if (i < 0 || static_cast<size_t>(i) >= e.pointCodes.size()) return;
  const int32_t code = e.pointCodes[static_cast<size_t>(i)];
  // An edited point with code 0 passes the mark to its neighbours: codes 3, 0, 4 edited at the
  // middle become -3, 0, -4. A negative code is already marked.
  if (code > 0) {
    e.pointCodes[static_cast<size_t>(i)] = -code;
  } else if (code == 0) {
    NegateIfPositive(e, i - 1);
    NegateIfPositive(e, i + 1);
  }
}

void MarkElementEdited(CSewing& e) {
  // State 2 must not be lowered to 1.
  if (e.editState != 2) e.editState = 1;
}

int CheckFollowingElementsShift(const CSewing* element, int dx, int dy) {
  CVRD42KDoc* doc = GetEditDoc();
  if (doc == nullptr) return 0;
  POSITION pos = doc->sewingList.Find(const_cast<CSewing*>(element));
  if (pos == nullptr) return 0;
  // Steps over the element itself, so only those behind it are tested, each by the corners of its
  // bounding box.
  doc->sewingList.GetNext(pos);
  while (pos != nullptr) {
    const CSewing* e = doc->sewingList.GetNext(pos);
    if (!InRange({e->maxPoint.x + dx, e->maxPoint.y + dy}) ||
        !InRange({e->minPoint.x + dx, e->minPoint.y + dy})) {
      HostMessage(kMsgSystemEditSizeExceeded);
      return 1;
    }
  }
  return 0;
}

int CheckPositionsInRange(const std::vector<IntPoint>& positions) {
  for (const IntPoint& p : positions)
    if (!InRange(p)) {
      HostMessage(kMsgSystemAreaExceeded);
      g_EditRefused = 1;
      return 1;
    }
  // An empty list passes as well and clears the flag.
  g_EditRefused = 0;
  return 0;
}

std::vector<IntPoint> PositionsFromSteps(IntPoint start, const std::vector<IntPoint>& steps) {
  std::vector<IntPoint> out;
  IntPoint p = start;
  for (size_t i = 0; i < steps.size(); ++i) {
    if (i > 0) p = {p.x + steps[i].x, p.y + steps[i].y};
    out.push_back(p);
  }
  return out;
}

int CheckNeighbourElementStep(const CSewing& element, int i, IntPoint at) {
  const int last = element.needleCount - 1;
  // Only an end point can touch a neighbour. An element with a single point is tested against the
  // previous one only.
  if (i != 0 && i != last) return 0;
  CSewing* other = NextElement(&element, i == 0 ? 1 : 0, 0);
  if (other == nullptr || other->kind == kSewFeed || other->kind == kSewBackTack ||
      other->needleCount < 2)
    return 0;
  // The step tested runs to the neighbour's second point from the joint, not to the joint itself,
  // which moves along in MoveLinkedNeighbourEnd.
  const IntPoint q = i == 0 ? NeedlePosition(*other, other->needleCount - 2)
                            : NeedlePosition(*other, 1);
  return IsStepTooLong(at.x, at.y, q.x, q.y);
}

bool AppendInputPoint(ToolInput& in, IntPoint p, IntPoint view, bool checkPitch,
                      bool coincidentAllowed) {
  const int n = in.pointCount;
  if (n >= kMaxInputPoints) {
    ErrorBeep();
    g_EditRefused = 1;
    HostMessage(kMsgTooManyInputPoints);
    return false;
  }
  // The new point is compared with the one before it; for the first input that is the picked point
  // in slot 0. A refused point is not stored.
  const IntPoint q = in.Point(n);
  if ((checkPitch && IsStepTooLong(q.x, q.y, p.x, p.y) != 0) || (!coincidentAllowed && p == q)) {
    g_EditRefused = 1;
    in.clickRefused = 1;
    ErrorBeep();
    return false;
  }
  g_EditRefused = 0;
  in.Point(n + 1) = p;
  SetInputPointScreen(in, n + 1, view);
  in.pointCount = n + 1;
  HostRedraw();
  return true;
}

void RemoveChainsAt(CSewing& e, const std::vector<bool>& removed) {
  // Backwards, because DeleteChainSlot takes slot k out of the lists.
  for (size_t k = e.chainHeads.size(); k-- > 0;) {
    if (k >= e.chainNeedleIndexes.size()) continue;
    const int n = e.chainNeedleIndexes[k];
    if (n >= 0 && static_cast<size_t>(n) < removed.size() && removed[static_cast<size_t>(n)]) {
      DeleteChainSlot(&e, k);
      continue;
    }
    // The flags use the old numbering, so the index drops by the number of removed points before
    // it: a chain at 5 with points 1 and 3 removed goes to 3. The head's own copy must follow.
    int before = 0;
    for (int j = 0; j < n && static_cast<size_t>(j) < removed.size(); ++j)
      if (removed[static_cast<size_t>(j)]) ++before;
    e.chainNeedleIndexes[k] = n - before;
    if (e.chainHeads[k] != nullptr) e.chainHeads[k]->needleIndex = n - before;
  }
}

void ShiftChainIndexes(CSewing& e, int after, int k) {
  for (size_t s = 0; s < e.chainNeedleIndexes.size() && s < e.chainHeads.size(); ++s) {
    // Chains up to `after` stay. With after = 2 and k = 3, a chain at 4 moves to 7.
    if (e.chainNeedleIndexes[s] <= after) continue;
    e.chainNeedleIndexes[s] += k;
    if (e.chainHeads[s] != nullptr) e.chainHeads[s]->needleIndex = e.chainNeedleIndexes[s];
  }
}

void TidyEndSpeedCommands(CSewing& e) {
  const int kind = e.kind == kSewFeed ? kCmdFeedSpeed : kCmdSewingSpeed;
  CMachine* first = FindCommandAtPoint(kind, &e, 0);
  // The speed at point 0 is applied again through SetElementSpeed; -1 stands for no such command
  // or a single remaining point.
  const int speed = first != nullptr && e.needleCount > 1 ? first->parameter1 : -1;
  SetElementSpeed(&e, 0, speed);
  if (speed != -1) g_EditChangeFlags |= 0x40;
}

void FinishNeedleEdit(CSewing* element) {
  if (element != nullptr) {
    RestackCommandMarks(element);
    MakeElementCurrent(2, element);
  }
  // Among others this mask covers 0x40, the bit set by the point insert and delete.
  if ((g_EditChangeFlags & 0xCC) != 0) g_SewingDataChanged = 1;
  g_PatternModified = 1;
  HostRedraw();
}

// Point c has moved by d to target. Returns 1 when the previous element's end was moved along, 2
// for the next element's start and 0 when nothing was joined there.
int MoveLinkedNeighbourEnd(CSewing& e, int c, IntPoint d, IntPoint target) {
  const auto movable = [](const CSewing* s) {
    return s != nullptr && s->kind != kSewFeed && s->kind != kSewBackTack && s->needleCount >= 2;
  };
  const int n = e.needleCount;
  if (c == 0) {
    CSewing* p = NextElement(&e, 1, 0);
    // Joined means that the neighbour ends exactly where the point was before: target x 50 and d
    // 10 need an end at 40.
    if (!movable(p) || p->endPoint != IntPoint{target.x - d.x, target.y - d.y}) return 0;
    const int last = p->needleCount - 1;
    MarkEditedPoint(*p, last);
    // The previous end moves by d as well, so d is taken out of the step between the two.
    e.steps[0] = {e.steps[0].x - d.x, e.steps[0].y - d.y};
    IntPoint& step = p->steps[static_cast<size_t>(last)];
    step = {step.x + d.x, step.y + d.y};
    RefreshSewingGeometry(*p);
    RestackCommandMarks(p);
    MarkElementEdited(*p);
    return 1;
  }
  if (c == n - 1) {
    CSewing* q = NextElement(&e, 0, 0);
    if (!movable(q) || q->startPoint != IntPoint{target.x - d.x, target.y - d.y}) return 0;
    MarkEditedPoint(*q, 0);
    q->startPoint = target;
    // The start moved by d, so the first real step gives it back and the neighbour's point 1 keeps
    // its place.
    q->steps[1] = {q->steps[1].x - d.x, q->steps[1].y - d.y};
    RefreshSewingGeometry(*q);
    RestackCommandMarks(q);
    MarkElementEdited(*q);
    return 2;
  }
  return 0;
}

}  // namespace sq5
