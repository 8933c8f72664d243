// Shared shape services: shapes and point shapes built from point lists,
// copies of a shape, a shape's bounding box through the kernel and the
// offset shape (a parallel copy at the current offset amount and side).
#pragma once

#include <vector>

#include "app/elements.h"
#include "platform/archive_list.h"

namespace sq5 {

// Absolute position of point i of a shape's relative point list.
IntPoint ShapePointAt(const CShape& shape, int i);
// The shape's absolute points.
std::vector<IntPoint> ShapeAbsolutePoints(const CShape& shape);
// The compound-curve part table as kernel segments (empty without one).
std::vector<ShapeSegment> ShapeSegments(const CShape& shape);

// A shape of `kind` from a relative point list (first absolute, then
// steps) and, for compound curves, `parts` (kind, count) pairs. Not added
// to the document. Null after its message (62 no memory, 242 the shape is
// invalid, 288 while the corner-arc tool runs, or the kernel's message).
// Sets bit 1 of g_EditChangeFlags.
CShape* NewShapeFromPoints(int kind, int count, const IntPoint* points, int partCount,
                           const ShapeSegment* parts);
// A compound curve of `compoundKind` (7 or 8) from the kernel's point list
// and parts, as NewShapeFromPoints makes it; a curve of one part takes that
// part's kind and has no part table (a compound curve always has at least
// two parts).
CShape* NewCurveFromParts(int compoundKind, int count, const IntPoint* points, int partCount,
                          const ShapeSegment* parts);
// A point shape from absolute points; not added to the document. Sets bit
// 2 of g_EditChangeFlags.
CPntShape* NewPointShapeFromPoints(int count, const IntPoint* points);
// A copy of the shape (the same sewing references, its own part table).
CShape* CloneShape(const CShape& shape);
// Every field of source over target (the part table by value).
void CopyShapeFields(const CShape& source, CShape& target);
// The shape's extent: 0, 3 no memory, 10 an unsupported kind, or the
// kernel's failure code.
int GetShapeExtent(const CShape& shape, IntPoint* upper, IntPoint* lower);
// The offset of the shape at g_CurrentOffsetAmount on the side of
// g_CurrentOffsetDirection, appended to the document's shape list (its
// position in *position). Null after a message.
CShape* NewOffsetShape(const CShape& shape, POSITION* position);
// The offset shape without adding it to any list (the checks of a
// creation that adds it later). Null after a message.
CShape* MakeOffsetShape(const CShape& shape);

}  // namespace sq5
