// Sewing that fills the space of a shape (tool state 110): satin (sub-tool
// 22) and horizontal zigzag (36) stitch between two sides of one shape that
// the user marks by picking their start, (middle,) and end points; area
// tatami (25) fills a closed outer outline, leaving out the holes picked
// after it, along a base line of two clicked points. The needle drops are
// the kernel's; every element is computed before the document changes.
#pragma once

#include <vector>

#include "app/elements.h"
#include "view/tool.h"

namespace sq5 {

Tool& SatinTool();
Tool& HorizontalZigzagTool();
Tool& AreaTatamiTool();

// The moves between the two picked sides of the shape first in the tool's
// pick list (the sides' points in g_EditingState.outlinePicks): 0 done, 1
// failed (the kernel's message shown). Horizontal zigzag also gives its
// first needle point.
int ComputeSatinSteps(const ToolInput& in, int useDialogValues, std::vector<IntPoint>* moves);
int ComputeHorizontalZigzagSteps(const ToolInput& in, int useDialogValues, IntPoint* start,
                                 std::vector<IntPoint>* moves);
// The tatami runs over the tool's picked outlines (outer first, then the
// holes) along the base line of its input points 1 and 2: each run its
// absolute needle points. 0 done, 1 failed (message shown).
int ComputeTatamiSteps(const ToolInput& in, int useDialogValues,
                       std::vector<std::vector<IntPoint>>* runs);
// Creates the element(s) of the tool in use on the shape first in the
// tool's pick list with its dialog: 0 created, 1 failed (nothing changed),
// 2 cancelled. No undo snapshot of its own when the fill runs behind a
// shape input (the input's edit covers both).
int CreateOutlineFill(const ToolInput& in);

}  // namespace sq5
