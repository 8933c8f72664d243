// Shape input (tool state 100, sub-tools 1-6 and 9): the user clicks the
// points of a polyline, circle, arc, polygon, open or closed spline or
// point sequence and finishes with Enter or the right button; a circle
// finishes itself at its third point. The finish adds the shape (and the
// sewing of a pending sewing tool) as one undo step.
#pragma once

#include "app/elements.h"
#include "view/tool.h"

namespace sq5 {

// The family's tool.
Tool& ShapeInputTool();

// Adds the clicked point `at` (view units: `zoomed`) to the tool's input
// as the next input point when the point check accepts it.
void ShapeInputClick(ToolInput& in, IntPoint at, IntPoint zoomed);
// The same with the last snapped click of the record (g_InputPointX/Y).
void ShapeInputClick();
// The check of the last of the tool's input points: 0 accept, 1 refuse
// (messages 92 and 182 shown here); also g_EditRefused.
int CheckInputPoint(const ToolInput& in);
// 1 when the tool's points so far cannot yet form a shape of the
// sub-tool's kind (an open spline's doubled last point is dropped).
int ShapeInputIncomplete(ToolInput& in);
// 0 done, 1 failed (nothing changed). Builds the shape of the tool's input
// points (with the sewing of the sewing tool behind it) and stores it.
int FinishShapeInput(ToolInput& in);
// The shape or point shape of the tool's input points, not yet in the
// document; null after the messages.
CShape* NewShapeFromInput(ToolInput& in);
CPntShape* NewPointShapeFromInput(const ToolInput& in);

}  // namespace sq5
