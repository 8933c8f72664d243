// The command-column drag of the idle state and of the parameter-change
// tool: a button-down on the mark of a chain head picks the column (the
// head and the marks stacked to its right), the mouse drags its outline,
// the button-up drops it there. Only the marks move: the commands stay at
// their needle point, the head keeps the new mark offset from it.
#pragma once

class CMachine;

namespace sq5 {

// The first command of the edit document's command list whose mark box
// holds the view point (box bounds included); null when none.
CMachine* FindCommandAt(int vx, int vy);
// 1 when the view point lies on the mark of a chain head (a command with
// no previous command), which becomes the dragged column; 0 otherwise.
int PickCommandColumn(int vx, int vy);
// The outline follows the pointer (view units); the view draws it at
// ColumnDragOutline.
void DragCommandColumn(int vx, int vy);
// The outline of the dragged column: top-left corner (x, y) and size; y
// grows upwards, the outline extends downwards from its top. False when no
// column is dragged.
bool ColumnDragOutline(int* x, int* y, int* width, int* height);
// Button-up of a drag: a column moved away from its button-down point is
// dropped at the last drag point (1); one released where it was picked is
// left (0). The drag ends either way.
int DropCommandColumn();
// Ends a drag without dropping.
void CancelCommandColumnDrag();

}  // namespace sq5
