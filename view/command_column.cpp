/*
 * Lets the user drag a chain of command marks as one column. Picking stores the chain head, the
 * outline size and the press point in shared view state; dragging moves only the last point, from
 * which the outline is derived. Dropping turns that point into a new offset for the head and lays
 * the followers out again. A null head means that no drag is running, and the later calls then do
 * nothing.
 */
#include "view/command_column.h"

#include "app/document.h"
#include "app/editor_globals.h"
#include "app/layers.h"
#include "view/command_marks_restack.h"
#include "view/marks.h"
#include "view/view_globals.h"

namespace sq5 {
namespace {

// Commands in the chain from its head (a damaged chain that loops is cut
// at the list's size).
int ChainLength(const CMachine* head, ptrdiff_t limit) {
  int count = 0;
  for (const CMachine* c = head; c != nullptr && count <= limit; c = c->next) ++count;
  return count;
}

}  // namespace

CMachine* FindCommandAt(int vx, int vy) {
  const CVRD42KDoc* doc = GetEditDoc();
  if (doc == nullptr) return nullptr;
  for (CMachine* command : doc->commandList) {
    if (command != nullptr && vx >= command->minPoint.x && vx <= command->maxPoint.x &&
        vy >= command->minPoint.y && vy <= command->maxPoint.y)
      return command;
  }
  return nullptr;
}

int PickCommandColumn(int vx, int vy) {
  CMachine* head = FindCommandAt(vx, vy);
  if (head == nullptr || head->prev != nullptr) return 0;
  // Needs no null check: FindCommandAt finds a command only when there is an edit document.
  const CVRD42KDoc* doc = GetEditDoc();
  g_ColumnDragHead = head;
  g_ViewState.columnDragWidth = kMarkSpacing * ChainLength(head, doc->commandList.GetCount());
  g_ViewState.columnDragHeight = 2 * kMarkHalfSize;
  g_ViewState.columnDragPress = {vx, vy};
  g_ViewState.columnDragLast = {vx, vy};
  g_CommandDragShown = 1;
  return 1;
}

void DragCommandColumn(int vx, int vy) {
  if (g_ColumnDragHead == nullptr) return;
  g_ViewState.columnDragLast = {vx, vy};
  g_CommandDragShown = 1;
}

bool ColumnDragOutline(int* x, int* y, int* width, int* height) {
  if (g_ColumnDragHead == nullptr) return false;
  *x = g_ViewState.columnDragLast.x - kMarkHalfSize;
  *y = g_ViewState.columnDragLast.y + kMarkHalfSize;
  *width = g_ViewState.columnDragWidth;
  *height = g_ViewState.columnDragHeight;
  return true;
}

int DropCommandColumn() {
  CMachine* head = g_ColumnDragHead;
  const IntPoint press = g_ViewState.columnDragPress;
  const IntPoint at = g_ViewState.columnDragLast;
  // Ends the drag on every path, and comes after the copies above because it clears the head.
  CancelCommandColumnDrag();
  if (head == nullptr || (at.x == press.x && at.y == press.y)) return 0;
  // The anchor: the owner's needle point, or the layer origin for the
  // pattern-level chain.
  IntPoint anchor{};
  if (head->owner != nullptr && head->needleIndex >= 0 &&
      static_cast<size_t>(head->needleIndex) < head->owner->displayPoints.size()) {
    anchor = head->owner->displayPoints[static_cast<size_t>(head->needleIndex)];
  } else {
    IntPoint offset{};
    GetLayerOffset(&offset, 1);
    anchor = offset;
  }
  // The offset is kept relative to the anchor: with the anchor at (100, 50), a drop at (130, 40)
  // stores (30, -10). RestackCommandMarks adds it to the needle point again when the display
  // points change.
  head->anchorPoint = {at.x - anchor.x, at.y - anchor.y};
  SetCommandMark(*head, at.x, at.y);
  const CVRD42KDoc* doc = GetEditDoc();
  const ptrdiff_t limit = doc != nullptr ? doc->commandList.GetCount() : 0;
  ptrdiff_t guard = limit;
  // Walks outward from the head, since each mark is placed from the one just set before it. The
  // guard ends the walk in a chain that loops without returning to the head, and the 64-bit sum
  // cannot overflow before SetCommandMark clamps it.
  for (CMachine* c = head; c->next != nullptr && c->next != head && guard-- > 0; c = c->next)
    SetCommandMark(*c->next, int64_t{c->markPoint.x} + kMarkSpacing, c->markPoint.y);
  return 1;
}

void CancelCommandColumnDrag() {
  g_ColumnDragHead = nullptr;
  g_CommandDragShown = 0;
}

}  // namespace sq5
