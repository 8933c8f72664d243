// Whether a sewing element's needle points follow the vertices of the shape
// it was made on: the needle points whose point code marks them as shape
// vertices must stand, in order, on the shape's vertices.
#pragma once

#include <vector>

#include "app/elements.h"

// 1 when the needle points of the element that are flagged as shape points
// (point code 0; the start point always counts) coincide, in order and one
// for one, with the vertices of the shape: every point of a polyline, every
// second point of an arc chain (the arc ends), the end of a spline, and a
// compound curve part by part by the kind of each part. 0 otherwise, also
// for a null argument or an element without needle points.
int NeedlePointsMatchShape(CShape* shape, CSewing* sewing);

namespace sq5 {
// The shape's vertices as NeedlePointsMatchShape counts them, absolute
// machine units in order (empty for a shape without points).
std::vector<IntPoint> ShapeVertexPositions(const CShape& shape);
// The element's needle points flagged as shape points, absolute machine
// units in order, the start point first.
std::vector<IntPoint> FlaggedNeedlePositions(const CSewing& sewing);
}  // namespace sq5
