// Queries over a sewing element's per-point codes that the writers use to
// cut an element into runs: where a run of one shape segment ends, whether
// a stretch no longer follows the shape, where the element's command chains
// hang relative to a point, and which needle points belong to one segment
// of a compound curve.
//
// Codes (app/elements.h, kernel/kernel_types.h): the number of the source
// segment a needle point lies on, 0 at a shape vertex and at the last
// point, 10000 for a spline control point, negative once a point no longer
// follows its shape. Every function is safe for any index: codes past the
// element's end are never read.
#pragma once

#include <vector>

#include "app/elements.h"

// The end of the run that starts at needle index `from`: the first vertex
// (code 0), or the first point whose code is larger in magnitude than the
// codes before it (the next segment's run), passing over control points;
// the last needle point when the walk runs off the end.
int FindPointCodeRunEnd(const CSewing& element, int from, int* end);

// found = 1 when one of the codes at indexes from - 1 .. to - 1 is negative.
int HasNegativePointCode(const CSewing& element, int from, int to, int* found);

// notReached = 0 when the run that starts at `from` reaches the needle index
// of the element's chain `chainIndex` before it ends (the command cuts the
// run); 1 otherwise, also when from is past the end or there is no such
// chain.
int IsPointCodeBeforeCommand(const CSewing& element, int from, int chainIndex, int* notReached);

// relation: 2 when there is no chain `chainIndex` or it hangs at `point` or
// later, 1 when it hangs at point - 1, 0 when earlier.
int CompareWithCommandIndex(const CSewing& element, int chainIndex, int point, int* relation);

// where: 2 without chains or with a single chain at the start; 1 when the
// element's commands hang only at its end (one chain at the last needle
// point, or two: at the start and at the last needle point); 0 otherwise.
int IsCommandAtElementEnd(const CSewing& element, int* where);

// The needle points of one segment of a compound curve (shape = the
// element's shape with its segment table), for writers that emit a compound
// curve segment by segment.
//   segmentCount:    the number of segments; 0 when the numbering of the
//                    runs breaks (the rest is then plain stitches)
//   firstStitch,     the segment's stitches are the steps to the needle
//   nextStitch:      indexes firstStitch .. nextStitch - 1 (its first needle
//                    point is firstStitch - 1, a vertex); nextStitch is also
//                    read: for a segment past the last one the rest of the
//                    element, from the previous nextStitch to the end, is
//                    plain stitches
//   firstShapePoint, the segment's shape points, counted from 1 (the
//   lastShapePoint:  first one shared with the segment before)
//   kind:            1 line, 3 arc, 5 spline, 4 plain stitches
// 1, or 0 when the segment's kind is not one of a compound curve.
int LocateStandardFormatSegment(const CSewing& element, const CShape& shape, int segment,
                                int* segmentCount, int* firstStitch, int* nextStitch,
                                int* firstShapePoint, int* lastShapePoint, int* kind);

// The needle point that stands for each control point of a spline. The
// targets start at `start` and follow the control points' steps
// steps[1] .. steps[count - 1]; for each the needle points from `from` on
// (below `end`) are walked while their distance to the target falls: the
// nearest stands for it, a needle point on the target at once, and the
// walk for the next target goes on from there. A step of at most 1 in x
// and y (a corner mark) is not walked: its control point stands where the
// one before it does (`from` - 1 before the first). Once the walk runs out
// of needle points, the remaining control points stand at end - 1.
// (*reaches)[k - 1] is the needle index of control point k.
void FindSplineControlNeedles(const IntPoint* needles, int from, int end, IntPoint start,
                              const IntPoint* steps, int count, std::vector<int>* reaches);
// Whether a step is a spline corner mark (at most 1 in x and in y).
inline bool IsCornerMarkStep(IntPoint step) {
  return step.x >= -1 && step.x <= 1 && step.y >= -1 && step.y <= 1;
}
