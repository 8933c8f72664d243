// What the editing tools pick under the pointer (view units): a needle
// point of a sewing element, a needle point or feed path of an element, a
// point of the current shape and the origin mark. Every pick tests the
// display points within the pick tolerance (5 view units on both axes);
// the first hit in list order wins.
#pragma once

#include "app/elements.h"
#include "platform/archive_list.h"
#include "view/tool.h"

namespace sq5 {

// A needle point under (vx, vy): the element and its needle index. The
// last point of a feed counts only when the feed ends the list (else it is
// the next element's start). While the keyboard coordinate window
// dispatches a row pick (g_KeyboardPickedIndex 0 or more) the point is
// that row's point of the current element instead, whatever lies under
// (vx, vy). False when none.
bool NeedlePointAt(int vx, int vy, CSewing** element, int* index);
// The point a row pick of the keyboard coordinate window names in the
// current sewing element; false when no row pick is being dispatched or it
// names no point of that element.
bool KeyboardPickedNeedle(CSewing** element, int* index);
// As NeedlePointAt, but a feed is also hit on its last point and anywhere
// on its straight path (the index of the point before the hit); with
// feedsOnly only feeds are hit.
bool FeedPathAt(int vx, int vy, CSewing** element, int* index, bool feedsOnly = false);
// The index of the point of `shape` under (vx, vy), -1 when none.
int ShapePointIndexAt(const CShape& shape, int vx, int vy);
// The shape whose outline is under (vx, vy), null when none.
CShape* ShapeOutlineAt(int vx, int vy);
// True when (vx, vy) lies on the origin mark of the edited layer.
bool OriginMarkAt(int vx, int vy);
// The layer origin (data units).
IntPoint LayerOrigin();
// The sewing element at list position `pos` of the edit document, or null.
CSewing* SewingAt(POSITION pos);
// The current sewing element (g_CurSewingPos), or null.
CSewing* CurrentSewing();
// The current element when it is a shape, else null.
CShape* CurrentShapeElement();
// The current element when it is a sewing element with a position in the
// sewing list, else null.
CSewing* CurrentNeedleElement();
// Makes needle point `index` of `element` the current point of a pick;
// the tool's pick is pending.
void PickNeedlePoint(ToolInput& in, CSewing* element, int index);
// A pick of the pattern level (the origin mark): no current element; the
// tool's pick is pending.
void PickPatternLevel(ToolInput& in);
// Empties the tool's pick list and clears its pending pick.
void ClearToolPicks(ToolInput& in);
// The point-move tools (sub-tools 12, 41, 46, 47) took their point:
// `picked` becomes the last input point and its step from the point before
// it the drag offset, so that the relative read-out of the bar shows the
// cursor's offset from that point before, as the add/move dialog counts
// relative input.
void BeginPointMoveReadOut(IntPoint picked, IntPoint step);
// The move ended (made, abandoned or cancelled): no drag offset.
void EndPointMoveReadOut();
// A target click of a point-move tool that came from the keyboard
// coordinate window (source 3) while the window takes the tool's input,
// for a row the user did not change: the move is to be abandoned.
bool KeyboardRowLeftUnedited(int source);

// After a needle-point tool's pick: the add/move dialog shows the picked
// point, the coordinate window the rows around needle `index` (-1: its
// kind's own page), each when it is open and takes the tool's input.
void KeyboardWindowsFollowPick(int index);

// True for a feed element.
inline bool IsFeed(const CSewing* e) { return e != nullptr && e->kind == kSewFeed; }

}  // namespace sq5
