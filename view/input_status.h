// The input services behind the keys of the editing view: Backspace takes
// back the last input point, Esc ends the input in progress, the arrow keys
// move the element pointer; the question the dispatchers ask (is there
// pattern data) and the pick under the cursor. The input calls those that
// tests script through ViewInput() (input_dispatch.h), the others directly.
#pragma once

#include "view/finders.h"

class CSewing;
class CShape;
class CPntShape;

namespace sq5 {

// Backspace: removes the last collected input point of a point-list tool
// (restarting the tool when none is left), or unpicks the last picked
// needle point of the needle-point delete and move-selected tools.
void UndoLastInputPoint();
// Esc (keepSelection 0) and before a mode or layer change (1): ends the
// input in progress.
void FinishCurrentInput(int keepSelection);
// The end of a modal tool's input (the transforms' reference points, the
// origin move, the cut or copy selection, the sub-pattern placement): the
// tool state reset, the undo buttons refreshed, the prompt and the pick
// cleared. `dataChanged`: the menus learn first whether the pattern has
// data; `unlockBars`: the menus and tool bars the tool locked are freed.
void EndModalInput(bool dataChanged, bool unlockBars);
// 1 when the edit document holds a shape, point shape, sewing element or
// machine command.
int DocumentHasData();

// Button-up in the idle state: the first point shape, else the first shape
// point, else the first needle point (FindPointUnderCursor) within the pick
// tolerance of (vx, vy) becomes current; else a hit on the origin mark
// leaves no sewing element current. True when something was hit.
bool PickAtCursor(int vx, int vy);
// After every click: the input point in mm in the input-point bar, from the
// edited layer's origin (idle state and the point-taking tools), emptied
// for the other tools.
void ShowInputPointInBar();
// The segment-distance display: the distance (field 955, "%.3f" mm) and
// the offset ("(%s, %s)", field 954) of (x, y) from the stored previous
// idle click; on 0 empties both.
void ShowRelativePosition(int on, int x, int y);
// Mouse move: the offset of the cursor (x, y) from the last input point in
// mm (fields 686, 687), for the tools that take points; the point-move
// tools (sub-tools 12, 41, 46, 47) add their drag offset g_DragOffset (the
// picked point is their last input point, the offset its step from the
// point before it).
void ShowRelativeInputXY(int x, int y);

// The stitch count in the edit-information bar ("%7d", field 492).
void ShowElementNumber(int n);
// The needle or point number in the edit-information bar ("%3d", field
// 496); emptied below 1.
void ShowNeedleNumber(int n);

// The current sewing element for the information window: its kind, needle
// count and two attribute values by kind (null clears them); refreshes the
// window.
void SetCurrentElementInfo(const CSewing* sewing);
// The current shape (kind and point count), else the current point shape
// (9 and its point count), else none; clears the sewing values; refreshes
// the window.
void SetCurrentElementKind(const CShape* shape, const CPntShape* pointShape);
// The two calls above for the element g_CurElementKind and the current
// list positions name (none: everything cleared).
void ShowCurrentElementInfo();


}  // namespace sq5
