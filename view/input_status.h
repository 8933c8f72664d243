// The input services behind the keys of the editing view: Backspace takes
// back the last input point, Esc ends the input in progress, the arrow keys
// move the element pointer; and the two questions the dispatchers ask (is
// there pattern data, is there a selection). InstallInputHooks() puts them
// into the view's input hooks (input_dispatch.h); the view does so when it
// is created.
#pragma once

namespace sq5 {

// Backspace: removes the last collected input point of a point-list tool
// (restarting the tool when none is left), or unpicks the last picked
// needle point of the needle-point delete and move-selected tools.
void UndoLastInputPoint();
// Esc (keepSelection 0) and before a mode or layer change (1): ends the
// input in progress.
void FinishCurrentInput(int keepSelection);
// Moves the current element: 0 next, 1 last, 2 previous, 3 first, within
// the list of the current element's kind (sewing elements when none is
// current).
void MovePointer(int code);
// 1 when the edit document holds a shape, point shape, sewing element or
// machine command.
int DocumentHasData();

// Button-up in the idle state: the element with a point nearest to the
// view point (vx, vy), within kPickTolerance view units, becomes current
// (sewing elements first, then shapes, then point shapes); nothing changes
// when none is that near. True when an element was found.
inline constexpr int kPickTolerance = 5;
bool PickAtCursor(int vx, int vy);
// After every click: the input point in mm in the input-point bar, from the
// edited layer's origin (idle state and the point-taking tools), emptied
// for the other tools.
void ShowInputPointInBar();

void InstallInputHooks();

}  // namespace sq5
