// The corner-arc tool (tool state 100, sub-tool 16): the user picks a corner
// of a polyline, polygon or compound curve and finishes; after the radius
// dialog the kernel replaces the corner by a tangent arc. A polyline
// becomes an open compound curve, a polygon a closed one; the new shape
// goes to the end of the shape list and takes the old shape's sewing.
#pragma once

#include "app/elements.h"
#include "view/tool.h"

namespace sq5 {

Tool& CornerArcTool();

// 1 when point k of the shape is no corner that can be rounded.
int CheckCornerArcPoint(const CShape& shape, int k);
// Rounds corner k with g_CornerArcRadius (0.001 mm). 0 done, 1 failed
// after its message (the shape and its sewing unchanged).
int ApplyCornerArc(CShape* shape, int k);

}  // namespace sq5
