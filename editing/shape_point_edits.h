// The shape-point tools of tool state 100: deleting points (sub-tool 11),
// adding points after a picked point (10) and moving one point (12), on a
// shape or a point sequence. Absolute mode keeps the other points where
// they are; relative mode keeps their steps, so the points after the edit
// move along. The first sewing element of an edited shape is regenerated.
// Every edit runs in one EditTransaction: a refusal or a failure leaves
// neither a change nor an undo step.
#pragma once

#include "app/elements.h"
#include "view/tool.h"

namespace sq5 {

Tool& AddShapePointTool();
Tool& DeleteShapePointTool();
Tool& MoveShapePointTool();

// The free functions work on the tool's own input (the tools pass their
// Input()).

// ---- Deleting (the selection is g_NeedlePointSelection, its size the
// input's pointCount).
// 1 when the deletion of the selected points is refused (beep and the
// message of the rule), else 0. May deselect the closing point of a
// closed shape whose every point is selected.
int CheckShapePointDelete(ToolInput& in);
// 1 when the points left after the deletion would hold two spline points
// closer than 2 units, or three equal points in a row (message 79 is the
// caller's); the composite form looks only at points of spline parts.
int CheckSplinePointDelete(const CShape& shape);
int CheckCompositePointDelete(const CShape& shape);
// Deletes the selected points of the current shape or point sequence (a
// selection of every point deletes the element). 0 done, 1 failed. The
// selection is cleared in both cases and the input's pointCount follows it.
int DeleteShapePoint(ToolInput& in);
int DeletePointShapePoint(ToolInput& in);

// ---- Adding (entry 0 of the input points is the picked point, 1..m the
// new ones).
// 1 when the insertion is refused (beep); may drop a doubled last point.
int CheckShapePointAdd(ToolInput& in);
int AddShapePoint(const ToolInput& in);
int AddPointShapePoint(const ToolInput& in);

// ---- Moving (entry 0 the old position, 1 the new one).
// 0 accepted, 1 refused (beep), 2 nothing to do.
int CheckShapePointMove(IntPoint to);
int MoveShapePoint(const ToolInput& in);
int MovePointShapePoint(const ToolInput& in);

}  // namespace sq5
