// The point-group move (tool state 120, sub-tool 48): needle points picked
// across any number of sewing elements (a click, Shift for a range, Ctrl
// to toggle, Space to cycle stacked points, a rubber band, Shift with the
// left and right arrows to step) and moved together by a drag or by the
// arrow keys one data unit at a time. The move is one edit, made when the
// button or the last arrow key is released; joined neighbours stay joined
// and a feed that shrinks to nothing is deleted.
#pragma once

#include "kernel/kernel_types.h"
#include "view/tool.h"

namespace sq5 {

Tool& PointGroupMoveTool();
// The drag of the tool (the view calls it on mouse moves with the left
// button down): data and view position of the cursor.
void PointGroupDrag(IntPoint data, IntPoint view);

// 1 (message shown) when the move by d would make a step longer than
// 1,000,000 micrometres or a point leave the edit range.
int CheckPointGroupMove(IntPoint d);
// Moves the selected points by d in the caller's edit: 0 nothing moved, 1
// moved, 2 moved and a feed deleted (the selection is then stale).
int ApplyPointGroupMove(IntPoint d);

}  // namespace sq5
