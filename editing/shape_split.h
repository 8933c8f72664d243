// The split tool (tool state 100, sub-tool 13): the user picks a shape,
// finishes, clicks the split point (two points on a closed shape) and
// finishes again; the kernel cuts the shape into two open pieces, which
// replace it. Normal, zigzag, back-tack and staggered sewing is made anew
// on both pieces, with the back-tacks of its ends; any other sewing of the
// shape goes. Also SplitLongShape, which cuts a shape of too many points
// into pieces for the kind change.
#pragma once

#include <vector>

#include "app/elements.h"
#include "view/tool.h"

namespace sq5 {

Tool& SplitShapeTool();

// Splits the shape at the point at1 (and at2 for closed kinds; the tool's
// input points 1 and 2). 0 done, 1 failed after its message; the document
// is then as it was only inside the caller's transaction (the tool runs
// one).
int SplitShapeAt(CShape* shape, IntPoint at1, IntPoint at2 = IntPoint{});
// Cuts the shape into pieces of at most `limit` points (neighbours share
// their end point), listed right after it, each with the shape's first
// sewing made anew. 0 split (the last piece current), 1 nothing to split,
// -1 failed (message 68 when the sewing could not be made); pieces made
// before a failure stay, so callers run it inside an EditTransaction and
// leave it without Commit.
int SplitLongShape(CShape* shape, int limit);
// The point ranges [first, last] of the pieces SplitLongShape cuts (empty
// when the shape cannot be cut there).
std::vector<std::pair<int, int>> LongShapePieces(const CShape& shape, int limit);

}  // namespace sq5
