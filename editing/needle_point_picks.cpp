/*
 * Turns a pointer position or a keyboard row into a picked needle point and keeps the selection of
 * points picked one by one. A single pick makes the point current, copies its data and view
 * positions to entry 0 of the tool's input, and is dropped again if the element may not be edited.
 * A multiple selection lives in two places, the flags per point and the tool's ordered pick list,
 * with the point count beside them. Each toggle first brings the flags into line with the list and
 * then changes both together. Ending the input clears the picks and the count but leaves the
 * flags, which have their own clearing function.
 */
#include "editing/needle_point_picks.h"

#include <algorithm>
#include <cstdlib>

#include "app/document.h"
#include "app/document_globals.h"
#include "app/edit_transaction.h"
#include "app/editor_globals.h"
#include "editing/edit_target.h"
#include "editing/editing_state.h"
#include "editing/join_neighbours.h"
#include "editing/needle_point_edits.h"
#include "editing/needle_point_tools.h"
#include "editing/picks.h"
#include "editing/sewing_creation.h"
#include "view/bar_commands.h"
#include "view/command_router.h"
#include "view/finders.h"
#include "view/identical_points.h"
#include "view/paint_state.h"
#include "view/snap.h"
#include "view/tool_host.h"
#include "view/view_globals.h"

namespace sq5 {
namespace {

// The picks the list holds (the count, bounded by the list's entries).
int PickListCount(const ToolInput& in) {
  // The count and the two lists can differ in length, so the smallest wins: a count of 3 with 2
  // indexes gives 2.
  if (in.pickCount <= 0) return 0;
  return static_cast<int>(std::min<size_t>(
      {static_cast<size_t>(in.pickCount), in.picks.size(), in.pickIndexes.size()}));
}

}  // namespace

bool IsLastElement(const CSewing* e) { return NextElement(e, 0, 0) == nullptr; }

UndoSnapshotFunction NeedleEditSnapshot() { return &SaveEditSnapshot; }

int NeedlePointIndexAt(const CSewing& e, int vx, int vy) {
  // A keyboard pick decides alone: an index beyond the display points gives -1 and does not fall
  // back to the pointer position.
  if (g_KeyboardPickedIndex >= 0)
    return static_cast<size_t>(g_KeyboardPickedIndex) < e.displayPoints.size() ? g_KeyboardPickedIndex
                                                                                : -1;
  // The first match wins, so of points drawn on the same spot the lowest index is returned. The
  // tolerance is a square and includes its edge.
  for (size_t i = 0; i < e.displayPoints.size(); ++i)
    if (std::abs(e.displayPoints[i].x - vx) <= kPickTolerance &&
        std::abs(e.displayPoints[i].y - vy) <= kPickTolerance)
      return static_cast<int>(i);
  return -1;
}

std::vector<bool> NeedlePointSelectionFlags(int n) {
  std::vector<bool> out(static_cast<size_t>(n), false);
  // The table may be shorter or longer than n: missing flags read as off, extra ones are ignored.
  for (int i = 0; i < n && static_cast<size_t>(i) < g_NeedlePointSelection.size(); ++i)
    out[static_cast<size_t>(i)] = g_NeedlePointSelection[static_cast<size_t>(i)] != 0;
  return out;
}

void ClearNeedlePointSelection() {
  g_NeedlePointSelection.assign(g_NeedlePointSelection.size(), 0);
  ++g_NeedlePointSelectionCleared;
}

void TakeNeedlePointPick(ToolInput& in, CSewing* element, int index) {
  PickNeedlePoint(in, element, index);
  in.Point(0) = NeedlePosition(*element, index);
  SetInputPointScreen(in, 0, element->displayPoints[static_cast<size_t>(index)]);
}

bool PickEditableNeedlePoint(ToolInput& in, int vx, int vy, CSewing** element, int* index) {
  // A miss returns before anything is picked, so earlier picks stay; a refused element, tested
  // after the pick, loses them.
  if (!NeedlePointAt(vx, vy, element, index)) return false;
  TakeNeedlePointPick(in, *element, *index);
  if (CheckEditTarget(*element) != 0) {
    ClearToolPicks(in);
    HostRedraw();
    return false;
  }
  return true;
}

void EndNeedlePointInput(ToolInput& in) {
  ClearToolPicks(in);
  EndPointMoveReadOut();
  in.pointCount = 0;
  SetPointerActive(0);
  ResetPointInputState(0);
  HostShowGuidance(0);
  HostRedraw();
}

bool ShiftPick(const ToolInput& in) { return g_ShiftLatch != 0 && in.pickPending != 0; }

void SyncSelectionWithPicks(ToolInput& in) {
  int flagged = 0;
  for (uint8_t f : g_NeedlePointSelection) flagged += f != 0 ? 1 : 0;
  const int picks = PickListCount(in);
  // Acts only when the list is shorter than the flags. With 3 flags on and 2 picks left after a
  // Backspace, the flags are rebuilt from those 2 and the count becomes 2. An empty list changes
  // nothing.
  if (picks <= 0 || picks >= flagged) return;
  g_NeedlePointSelection.assign(g_NeedlePointSelection.size(), 0);
  for (int k = 0; k < picks; ++k) {
    const int i = in.pickIndexes[static_cast<size_t>(k)];
    if (i >= 0 && static_cast<size_t>(i) < g_NeedlePointSelection.size())
      g_NeedlePointSelection[static_cast<size_t>(i)] = 1;
  }
  in.pointCount = picks;
}

void ToggleSelectedNeedlePoint(ToolInput& in, int vx, int vy) {
  SyncSelectionWithPicks(in);
  CSewing* e = nullptr;
  int i = -1;
  // With nothing selected, a point of any element can be hit; later toggles look only at the
  // current element.
  if (in.pointCount == 0) {
    if (!NeedlePointAt(vx, vy, &e, &i)) return;
    PickNeedlePoint(in, e, i);
    if (CheckEditTarget(e) != 0) {
      ClearToolPicks(in);
      return;
    }
    // The pick above served to set and test the element. It is cleared because the toggle below
    // enters the point in the list itself.
    ClearToolPicks(in);
    g_NeedlePointSelection.assign(static_cast<size_t>(e->needleCount), 0);
  } else {
    e = CurrentNeedleElement();
    if (e == nullptr) return;
    i = NeedlePointIndexAt(*e, vx, vy);
  }
  if (i < 0) return;
  if (g_NeedlePointSelection.size() < static_cast<size_t>(e->needleCount))
    g_NeedlePointSelection.resize(static_cast<size_t>(e->needleCount), 0);
  uint8_t& flag = g_NeedlePointSelection[static_cast<size_t>(i)];
  // Both lists are cut to the valid length first, so that adding and erasing keep entry k of one
  // matched to entry k of the other.
  in.picks.resize(static_cast<size_t>(PickListCount(in)));
  in.pickIndexes.resize(in.picks.size());
  if (flag != 0) {
    flag = 0;
    if (in.pointCount > 0) --in.pointCount;
    g_CurNeedleIndex = -1;
    for (size_t k = 0; k < in.pickIndexes.size(); ++k)
      if (in.pickIndexes[k] == i) {
        in.pickIndexes.erase(in.pickIndexes.begin() + static_cast<ptrdiff_t>(k));
        in.picks.erase(in.picks.begin() + static_cast<ptrdiff_t>(k));
        break;
      }
  } else {
    flag = 1;
    ++in.pointCount;
    g_CurNeedleIndex = i;
    g_CurPointPosX = NeedlePosition(*e, i).x;
    g_CurPointPosY = NeedlePosition(*e, i).y;
    g_CurPointScreenX = e->displayPoints[static_cast<size_t>(i)].x;
    g_CurPointScreenY = e->displayPoints[static_cast<size_t>(i)].y;
    in.picks.push_back(e);
    in.pickIndexes.push_back(i);
  }
  in.pickCount = static_cast<int>(in.picks.size());
  in.pickPending = g_PointerOnNeedle = in.pointCount > 0 ? 1 : 0;
  KeyboardWindowsFollowPick(g_CurNeedleIndex);
  HostRedraw();
}

bool CurrentElementIsFeed() {
  CVRD42KDoc* doc = GetEditDoc();
  if (doc == nullptr || g_CurSewingPos == nullptr) return false;
  // GetNext moves p on, so the position is saved before the call to compare it with the current
  // one.
  for (POSITION p = doc->sewingList.GetHeadPosition(); p != nullptr;) {
    POSITION here = p;
    CSewing* s = doc->sewingList.GetNext(p);
    if (here == g_CurSewingPos) return s != nullptr && s->kind == kSewFeed;
  }
  return false;
}

}  // namespace sq5
