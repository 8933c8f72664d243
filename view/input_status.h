// The input services behind the keys of the editing view: Backspace takes
// back the last input point, Esc ends the input in progress, the arrow keys
// move the element pointer; and the two questions the dispatchers ask (is
// there pattern data, is there a selection). InstallInputHooks() puts them
// into the view's input hooks (input_dispatch.h); the view does so when it
// is created.
#pragma once

class CSewing;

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

// Button-up in the idle state: the first point shape, else the first shape,
// else the first sewing element (SewingElementAt) with a display point
// within kPickTolerance view units of (vx, vy) in both axes becomes
// current; else a hit on the origin mark (kOriginMarkReach) leaves no
// sewing element current. True when something was hit.
inline constexpr int kPickTolerance = 5;
inline constexpr int kOriginMarkReach = 14;
bool PickAtCursor(int vx, int vy);
// The first sewing element with a needle point near the view point becomes
// current (the last point of a feed counts for the element after it, a feed
// that ends the list keeps it); sewingOrder passes over back-tack elements.
// Null when none is near.
CSewing* SewingElementAt(int vx, int vy, bool sewingOrder);
// After every click: the input point in mm in the input-point bar, from the
// edited layer's origin (idle state and the point-taking tools), emptied
// for the other tools.
void ShowInputPointInBar();
// The segment-distance display: the distance (field 955, "%.3f" mm) and
// the offset ("(%s, %s)", field 954) of (x, y) from the stored previous
// idle click; on 0 empties both.
void ShowRelativePosition(int on, int x, int y);
// Mouse move: the offset of the cursor (x, y) from the last input point in
// mm (fields 686, 687), for the tools that take points.
void ShowRelativeInputXY(int x, int y);

void InstallInputHooks();

}  // namespace sq5
