// The pointer: the keyboard way of choosing what a tool acts on. The
// pointer commands (first, previous, last, next), the arrow keys and the
// keyboard windows step the current element, needle point, shape point or
// machine-control command; with Shift held they jump to the next point at
// exactly the same position instead. The view repaints the markers of the
// new current point.
#pragma once

namespace sq5 {

// Direction codes.
enum PointerMove {
  kPointerNext = 0,
  kPointerLast = 1,
  kPointerPrevious = 2,
  kPointerFirst = 3,
  kPointerRedraw = 4,      // the needle pointer only: the current point again
  kPointerLastOfAll = 5,   // the needle pointer only: last point of the last element
  kPointerFirstOfAll = 6,  // the needle pointer only: first point of the first element
};

// The pointer commands and arrow keys: JumpPointer while Shift is latched
// (g_ShiftLatch), else MovePointer.
void PointerCommand(int type);

// Steps by the current tool: nothing while a tool input is in progress
// (g_PointerActive) outside the command pick modes; the feed-speed tool
// steps over the elements with a feed path; with g_ShapePointPickActive
// over shape or point-shape points; without g_PointerOnNeedle over the
// elements of the current kind; else over needle points (within the
// element for the delete and range tools, over commands in sub-tool 115).
void MovePointer(int type);
// The needle-point pointer across the sewing elements (types 0 to 6).
void MovePointerSewing(int type);
// The Shift variant: to a point at the same absolute position as the
// current one (no change when there is none). wrap 1 continues a forward
// search from the first element.
void JumpPointer(int type, int wrap);
// After the pointer moved to a new element: the pick of the tools that act
// on a whole shape or sewing element is pending.
void PointerAppliesToTool();

}  // namespace sq5
