/*
 * Moves the trace pointer through the needle points of the edited document's sewing list and keeps
 * the chosen interval in the settings profile. The pointer is held in the editor's globals, not
 * here: MoveTracePointer works out the next element and needle from them, and PointAt writes them
 * all together. TraceAtLastPoint reads the same globals to tell when the list is used up.
 */
#include "dialogs/needle_trace.h"

#include "app/document.h"
#include "app/editor_globals.h"
#include "app/elements.h"
#include "app/settings_profile.h"
#include "view/finders.h"
#include "view/identical_points.h"
#include "view/paint_state.h"
#include "view/view_globals.h"

namespace sq5 {
namespace {

void PointAt(POSITION pos, CSewing* element, int needle) {
  g_CurElementKind = 2;
  g_CurSewingPos = pos;
  g_PickedElement = element;
  g_CurNeedleIndex = needle;
  g_PointerOnNeedle = 1;
  // The pointer's marks are drawn at the point's view position.
  const auto i = static_cast<size_t>(needle);
  // The display points may be fewer than the needle index asks for; the screen position then keeps
  // its former value, while the data position below is still set.
  if (needle >= 0 && i < element->displayPoints.size()) {
    g_CurPointScreenX = element->displayPoints[i].x;
    g_CurPointScreenY = element->displayPoints[i].y;
  }
  const IntPoint data = NeedlePointPosition(*element, i);
  g_CurPointPosX = data.x;
  g_CurPointPosY = data.y;
}

// An element without needle points gives 0, so the pointer can stand on it and the next forward
// step leaves it.
int LastNeedle(const CSewing& element) {
  return element.needleCount > 0 ? element.needleCount - 1 : 0;
}

}  // namespace

int StoredTraceIntervalIndex() {
  const int stored = GetProfileInt("HTRACE", "HTRACE_SEL", 1);
  // The profile counts from 1 and the list from 0: 21 gives index 20, while 0 or 22 gives index 0.
  return stored >= 1 && stored <= static_cast<int>(kTraceIntervals.size()) ? stored - 1 : 0;
}

void StoreTraceIntervalIndex(int index) { WriteProfileInt("HTRACE", "HTRACE_SEL", index + 1); }

void MoveTracePointer(int code) {
  CVRD42KDoc* doc = GetEditDoc();
  if (doc == nullptr || doc->sewingList.IsEmpty()) return;
  auto& list = doc->sewingList;
  // Null when no element is picked or the picked one is not in this list; a step in either
  // direction then starts at the first point.
  POSITION pos = g_PickedElement != nullptr ? list.Find(g_PickedElement) : nullptr;
  switch (code) {
    case kTraceFirst: {
      POSITION head = list.GetHeadPosition();
      PointAt(head, list.GetAt(head), 0);
      return;
    }
    case kTraceLast: {
      POSITION tail = list.GetTailPosition();
      PointAt(tail, list.GetAt(tail), LastNeedle(*list.GetAt(tail)));
      return;
    }
    case kTraceForward:
      if (pos == nullptr) return MoveTracePointer(kTraceFirst);
      if (g_CurNeedleIndex < LastNeedle(*g_PickedElement)) {
        PointAt(pos, g_PickedElement, g_CurNeedleIndex + 1);
      } else {
        // GetNext moves `pos` on and leaves it null after the tail, so at the end of the list the
        // pointer stays where it is.
        list.GetNext(pos);
        if (pos != nullptr) PointAt(pos, list.GetAt(pos), 0);
      }
      return;
    case kTraceBack:
      if (pos == nullptr) return MoveTracePointer(kTraceFirst);
      if (g_CurNeedleIndex > 0) {
        PointAt(pos, g_PickedElement, g_CurNeedleIndex - 1);
      } else {
        // Going back enters the previous element at its last needle point, the mirror of the
        // forward step; before the head the pointer stays.
        list.GetPrev(pos);
        if (pos != nullptr) PointAt(pos, list.GetAt(pos), LastNeedle(*list.GetAt(pos)));
      }
      return;
    default:
      return;  // stopped: the pointer stays where the trace ended
  }
}

bool TraceAtLastPoint() {
  CVRD42KDoc* doc = GetEditDoc();
  if (doc == nullptr || doc->sewingList.IsEmpty() || g_PickedElement == nullptr) return false;
  CSewing* last = doc->sewingList.GetAt(doc->sewingList.GetTailPosition());
  return g_PickedElement == last && g_CurNeedleIndex >= LastNeedle(*last);
}

}  // namespace sq5
