// Conventions and small operations of shape point lists: display points,
// bounding boxes, compound-curve parts, arc-group tests, the edit-range
// test of point shapes, and the commit of an edited shape copy.
#pragma once

#include "app/elements.h"
#include "view/tool.h"

namespace sq5 {

// Display points (view units) from the points and g_Zoom; exactly one
// argument is non-null.
void UpdateShapeScreenPoints(CShape* shape, CPntShape* pointShape);
// The box of a shape (its extent) or of a point shape (its points).
void ShapeBoundingBox(const CShape* shape, const CPntShape* pointShape, IntPoint* upper,
                      IntPoint* lower);
// The part holding point `index` of a compound curve (-1 outside); *last
// is 1 when the point is the last point of its part. Shapes without a part
// table are one part of their own kind.
int FindCompositePart(const CShape& shape, int index, int* last);
// Point removal from the part table: mode 0 checks (1 when an arc part
// would be left unusable), modes 1 and 2 apply (1 also marks the shapes
// changed). flags: one int per point, non-zero = removed.
int RemoveCompositePoints(CShape& shape, int mode, int includeFirst, const int* flags);
// 1 when three absolute points cannot form a circle (kind 2) or an arc
// group (kind 3).
int IsDegenerateArc(int kind, const IntPoint* points);
// 1 when an arc shape or arc part holds an unusable group (message 30 with
// showMessage).
int HasDegenerateArcs(const CShape& shape, int showMessage);
// The kernel's extent of three input points as a circle (kind 2) or an arc.
int CheckThreePointArc(int kind, const IntPoint* points);
// 1 when the add, delete or move edit of the picked point shape would move
// a point out of the edit range; the tool's input holds the points added
// or the move (entries 0 and 1), or the count of the points deleted.
int CheckPointShapeEditRange(const ToolInput& in);
// The role of point i: -1 outside, 0 first, 3 last point (or a joint of a
// compound curve), 2 a doubled point, 1 any other point.
int GetShapePointRole(const CShape& shape, int i);
// Puts an edited copy over its shape after the checks (arc groups, extent,
// the regeneration of the shape's first sewing element). 0 done, 1 failed
// (the shape untouched). The copy is deleted in both cases.
int CommitEditedShape(CShape* shape, CShape* copy);

}  // namespace sq5
