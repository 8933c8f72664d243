// The shape-kind change tool (tool state 100, sub-tool 15): a polyline
// becomes a spline (its corners doubled points), a feed element or a point
// sequence; a polygon or compound curve becomes a spline; an open spline a
// point sequence; a feed or point-sewing element becomes normal sewing
// along a new polyline or spline made from its needle points. The dialog of
// template 115 offers the changes that fit the pick. Each change is one
// EditTransaction: a failure leaves the pattern and the undo history as
// they were.
#pragma once

#include "app/elements.h"
#include "view/tool.h"

namespace sq5 {

Tool& ChangeShapeKindTool();

// The change (choice: 0 polyline, 1 spline, 3 feed, 4 point sequence) of
// the picked element (elementFlag 1) or shape. 0 done, 1 failed or
// refused (after its message), 2 nothing to change (no undo step).
int ApplyShapeKindChange(int elementFlag, CShape* shape, CSewing* element, int choice);
// A polyline into a feed element in place of its sewing: the feed, or null
// (message 72 when no element may stand there).
CSewing* ChangeShapeKindData(CShape* shape, int sewingKind);
// A polyline, polygon or compound curve in spline form: the shape (another
// one when it had to be cut into pieces, the last piece), or null after a
// message. *changed is false when the shape stays as it was.
CShape* MakeShapeSpline(CShape* shape, bool* changed);
// A new polyline (kind 1) or open spline (5) through the needle points of
// a feed or point-sewing element, which becomes normal sewing along it.
CShape* NewShapeFromSewing(CSewing* element, int kind);
// The shape as a point sequence (the doubled points of a spline dropped).
CPntShape* ConvertToPointShape(CShape* shape);

}  // namespace sq5
