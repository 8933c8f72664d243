// Needle drops along compound curves (polyline, arc and spline segments).
#pragma once

#include "kernel/kernel_types.h"

// Compound curves, segment by segment. useCorners selects the corner-aware
// generator for polyline segments (the result then carries no codes and
// codes[0] is set to -1).
KernelResult GenerateCompoundNeedleDrops(const double* pitch, int count, const IntPoint* points,
                                         int segmentCount, const ShapeSegment* segments,
                                         int capacity, int* outCount, IntPoint* out,
                                         int* codes, int divisionMode, int divisionCount,
                                         int useCorners, int pitchPriority,
                                         int skipShapePoints, int judgementAngle);

// Negates the codes that belong to arc segments of a compound curve.
// Returns 0, or 10 for a segment kind other than 1, 3, 5.
KernelResult MarkArcSegmentFlags(int codeCount, int* codes, int segmentCount,
                                 const ShapeSegment* segments);
