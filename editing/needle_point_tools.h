// The needle-point tools of tool state 120 that change the drops of one
// sewing element: delete selected points (sub-tool 40,
// needle_point_delete.cpp), move one point (41, needle_point_move.cpp),
// add points after or before a picked point (42, needle_point_add.cpp),
// move a set of selected points (46) or a range of points (47) by the
// offset from the first selected point (or the range start) to a clicked
// target (needle_point_range_moves.cpp); what they share is in
// needle_point_picks.h. Each edit runs in one EditTransaction: every check
// comes first, so a refused edit leaves neither a change nor an undo step.
#pragma once

#include <vector>

#include "app/elements.h"
#include "view/tool.h"

namespace sq5 {

// What the needle-point tools (state 120) answer alike: they show the
// needle points, and the pointer's moves leave the snap alone.
class NeedlePointTool : public Tool {
 public:
  void Move(const ToolEvent&) override {}
  bool NeedlePointDisplay() override { return true; }
  bool TakesInputPoints(bool) override { return false; }
};

// The steps of the needle-point tools that pick a point and then take
// the points to add or the target: the pick, the input, the commit.
enum NeedlePointStep { kStepPickPoint = 2, kStepEnterPoint = 3, kStepFinishing = 9 };

// The needle-point tools that pick a point and then take the points to add
// or the target: the clicks after the pick are those points, and so are
// typed ones, from either keyboard window.
class PickThenEnterTool : public NeedlePointTool {
 public:
  bool TakesInputPoints(bool atPointStep) override {
    return atPointStep && Input().step == kStepEnterPoint;
  }
  bool TakesKeyboardInput(int) override { return Input().step == kStepEnterPoint; }
  // The point taken snaps to the sewing points and the shape points.
  SnapTargets Snaps() override {
    return TakesInputPoints(true) ? SnapTargets{false, true, true} : SnapTargets{};
  }
};

// True when the current sewing element (g_CurSewingPos, found in the edit
// document's list) is a feed: the needle-point tools then show the points
// being input as a feed.
bool CurrentElementIsFeed();

Tool& DeleteNeedlePointTool();
Tool& MoveNeedlePointTool();
Tool& AddNeedlePointTool();
Tool& MoveSelectedNeedlePointsTool();
Tool& MoveNeedlePointRangeTool();

// Deletes the points of the current element flagged in
// g_NeedlePointSelection (g_EditDeleteAbsolute decides whether the rest
// keeps its place). quiet 1: no confirmation and no transaction of its own
// (the caller's edit covers it). 0 done, 1 refused or cancelled.
int DeleteSelectedNeedlePoints(int quiet);
// 1 (message shown) when the selected points of `element` may not go.
int CheckNeedlePointDelete(const CSewing& element, const std::vector<bool>& selected);

// Inserts the tool's input points 1..pointCount next to point `c` of the
// current element (after it, or before point 0 when `after` is false),
// with entry 0 of the input points the picked point. 0 done, 1 refused.
int InsertNeedlePoints(const ToolInput& in, CSewing* element, int c, bool after);
// The same inside the caller's EditTransaction (a refusal changes nothing).
int InsertNeedlePointsInEdit(const ToolInput& in, CSewing* element, int c, bool after);
// Moves point c of the element to `target` (display position `view`), which
// becomes entry 1 of the tool's input points. 0 done, 1 refused.
int MoveNeedlePoint(ToolInput& in, CSewing* element, int c, IntPoint target, IntPoint view);

}  // namespace sq5
