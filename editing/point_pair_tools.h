// The two-point needle tools of tool state 120: the speed between two
// needle points (sub-tool 44) cuts the stretch between them out of its
// elements and gives it a new sewing speed, the sewing after it keeping
// the speed in force before; the join (43) turns the feeds between two
// points into point sewing where their steps can be sewn and closes the
// gaps in front of the other elements there. A point is fixed by the
// finish after its pick; the edit runs when the second is fixed.
#pragma once

#include "app/elements.h"
#include "view/tool.h"

namespace sq5 {

Tool& PointSpeedTool();
Tool& JoinPointsTool();

// Deletes the speed commands (kind 22, 23 on a feed) at every needle point.
void DeleteElementSpeedCommands(CSewing* element);
// 2 when a speed command stands at a needle point other than point 0, else
// 1 when there is one, else 0; the counts of each kind.
int CountSpeedCommands(int* sewingSpeeds, int* feedSpeeds);

// The speed g_CurrentSewingSpeed between points b < a of one element, or
// between (first, ia) and (second, ib) of two elements (first before
// second), in the caller's edit. 0 done, 1 a split failed.
int ApplySpeedInElement(CSewing* element, int b, int a);
int ApplyPointSpeed(CSewing* first, int ia, CSewing* second, int ib);

// Joins the stretch after `first` up to and including `second`: 0 done
// (*someFeedKept when a step stayed a feed), 1 failed, 2 cancelled at a
// question (nothing changed, no undo step).
int ApplyJoinPoints(CSewing* first, CSewing* second, int* someFeedKept);

}  // namespace sq5
