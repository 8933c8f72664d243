// The finish of the element-split tool (tool state 120, sub-tool 45): a
// normal-sewing element never edited by hand, picked at a point where its
// shape may be cut, is split together with its shape (two shapes, a new
// normal-sewing element along each with the element's values, its
// back-tacks and commands carried over, the old element and shape gone);
// every other pick is split plainly into two point-sewing elements.
#pragma once

#include "app/elements.h"

namespace sq5 {

struct ToolInput;

// Whether the shape of `element` may be cut at its needle point `index`
// (the element is kind 3 with edit state 0, the point lies on a vertex
// that ends a polyline, arc or compound-curve part).
bool ShapeSplitAllowed(const CSewing& element, int index);

// Splits the current element at g_CurNeedleIndex, picked by the tool whose
// input is `in` (nothing without a pending pick): with its shape when
// that is allowed and the regenerated parts divide like the old element,
// else plainly. 0 done, -1 nothing done (refused, cancelled or failed;
// the pattern is then as it was).
int SplitElementFinish(const ToolInput& in);

}  // namespace sq5
