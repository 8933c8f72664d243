// What the needle-point tools (tool state 120) share: the edit options of
// the dialog bar (g_EditDeleteAbsolute, g_EditAddAbsolute,
// g_EditMoveAbsolute: 1 absolute, 0 relative; g_JunctionNonLinked: 1 a
// moved end point leaves the neighbouring element alone), the bookkeeping
// after an edit (display points, box, end point, the per-point codes and
// the element's edit state), and the checks that refuse an edit before
// anything changes. Every check only reads; it shows its message or beep,
// sets g_EditRefused and returns 1 to refuse, 0 to allow.
#pragma once

#include <vector>

#include "app/elements.h"
#include "view/tool.h"

namespace sq5 {

// The bound of every coordinate an edit may produce.
inline constexpr int kEditLimit = 2000000;

// Absolute position of needle point i.
IntPoint NeedlePosition(const CSewing& element, int i);
// True when the model lets two consecutive needle drops coincide.
bool CoincidentPointsAllowed();

// Codes of an edited point: a positive code becomes negative; on a vertex
// (code 0) the positive codes of its neighbours do.
void MarkEditedPoint(CSewing& element, int i);
// The edit state becomes 1 (hand-edited) unless it is 2.
void MarkElementEdited(CSewing& element);

// 1 (message 42) when some sewing element after `element` would leave the
// edit range with its box shifted by (dx, dy).
int CheckFollowingElementsShift(const CSewing* element, int dx, int dy);
// 1 (message 93) when a position is outside the edit range.
int CheckPositionsInRange(const std::vector<IntPoint>& positions);
// Positions of the element with steps replaced (start taken as given).
std::vector<IntPoint> PositionsFromSteps(IntPoint start, const std::vector<IntPoint>& steps);

// The step from (x, y) to the neighbouring element's second-to-last point
// (i = 0: the previous element) or point 1 (i = last: the next element);
// 1 when that step is too long. Nothing for other points, feeds and
// back-tacks.
int CheckNeighbourElementStep(const CSewing& element, int i, IntPoint at);

// Appends a clicked point (data and view position) to the tool's input
// points, whose entry 0 is the picked needle point: refused with a beep
// (message 92 when the table is full; the click refused otherwise) when
// there is no room, when checkPitch and the step from the point before is
// too long, or when it lies on the point before and coinciding points are
// not allowed. True when added.
bool AppendInputPoint(ToolInput& in, IntPoint p, IntPoint view, bool checkPitch,
                      bool coincidentAllowed);

// Shifts the command chains of the element: chains at an index in
// `removed` are deleted, the others take the index minus the removed
// points before them.
void RemoveChainsAt(CSewing& element, const std::vector<bool>& removed);
// Chains with an index above `after` (all when after < 0) move up by k.
void ShiftChainIndexes(CSewing& element, int after, int k);

// Linked ends: the coinciding end of the neighbouring element follows a
// moved first or last point c of `element` (moved by d to `target`): 1 the
// previous element's end moved, 2 the next one's start, 0 neither.
int MoveLinkedNeighbourEnd(CSewing& element, int c, IntPoint d, IntPoint target);

// After an edit of the needle points: the speed command at the new last
// point goes, one at point 0 sets the element's speed.
void TidyEndSpeedCommands(CSewing& element);
// The end of an edit: flags, current element, needle total.
void FinishNeedleEdit(CSewing* element);

}  // namespace sq5
