// What the needle-point tools of one element (needle_point_delete.cpp,
// needle_point_move.cpp, needle_point_add.cpp, needle_point_range_moves.cpp)
// share: the pick of a point, the selection of points picked one by one,
// the end of the point input, the undo snapshot of their edits. The
// functions work on the tool's own input (view/tool.h).
#pragma once

#include <vector>

#include "app/edit_transaction.h"
#include "app/elements.h"
#include "view/tool.h"

namespace sq5 {

inline IntPoint Plus(IntPoint a, IntPoint b) { return {a.x + b.x, a.y + b.y}; }
inline IntPoint Minus(IntPoint a, IntPoint b) { return {a.x - b.x, a.y - b.y}; }

// True when no sewing element follows `e`.
bool IsLastElement(const CSewing* e);
// The snapshot the needle-point edits take for their undo step.
UndoSnapshotFunction NeedleEditSnapshot();

// The index of the display point of `e` (the current element) under
// (vx, vy), -1 when none; a row pick of the keyboard coordinate window
// names its point itself.
int NeedlePointIndexAt(const CSewing& e, int vx, int vy);
// The selection flags of the first n points (g_NeedlePointSelection).
std::vector<bool> NeedlePointSelectionFlags(int n);
// Every selection flag off.
void ClearNeedlePointSelection();
// Picks needle point `index` of `element` as the tool's point: current
// element and point, entry 0 of the input points.
void TakeNeedlePointPick(ToolInput& in, CSewing* element, int index);
// The pick of a button-up: the needle point under (vx, vy) that the tool
// may edit; false (pick dropped) otherwise.
bool PickEditableNeedlePoint(ToolInput& in, int vx, int vy, CSewing** element, int* index);
// The point input ends: picks, read-out, input points and pointer.
void EndNeedlePointInput(ToolInput& in);
// Shift held over a pending pick: the button-up leaves the pick alone.
bool ShiftPick(const ToolInput& in);
// The selected points in the order they were picked are the tool's pick
// list, from which Backspace takes the last one back: the flags follow
// the list.
void SyncSelectionWithPicks(ToolInput& in);
// The point under (vx, vy) joins or leaves the selection (the first one
// picks the element).
void ToggleSelectedNeedlePoint(ToolInput& in, int vx, int vy);

}  // namespace sq5
