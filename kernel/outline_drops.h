// Needle drops along polylines with corner options, circles and arc chains.
// Splines: spline_drops.h; compound curves: compound_drops.h.
#pragma once

#include "kernel/kernel_types.h"

// Polylines/polygons with the corner options: pitchPriority 0 equal pitch,
// 1 pitch priority; skipShapePoints 1 puts needle points only on corners
// whose vertex angle is at most judgementAngle (degrees). Writes no codes
// (callers set codes[0] = -1). Returns 0, 3, 4 or 10.
KernelResult GenerateNeedleDropsWithCorners(const double* pitch, int count,
                                            const IntPoint* points, int capacity,
                                            int* outCount, IntPoint* out, int pitchPriority,
                                            int skipShapePoints, int judgementAngle);

// Crossing of the line through p and q with the circle {cx, cy, radius}:
// -1 none (or both ends inside), 1 touching, 2 two crossings (hit is the one
// nearer the reference end), 3 degenerate direction (hit not written).
int IntersectSegmentCircle(const RealPoint* p, const RealPoint* q, const double circle[3],
                           RealPoint* hit);

// Normalised line a x + b y + c = 0 through p and q; -1 when they coincide.
int ComputeLineEquation(const RealPoint* p, const RealPoint* q, double* a, double* b,
                        double* c);

// Circles (mode 0, three points) and arc chains (mode 1, odd count). Returns
// 0, 2, 3, 4 or 10 (even count, too few stitches).
KernelResult GenerateArcNeedleDrops(int mode, const double* pitch, int count,
                                    const IntPoint* points, int capacity, int* outCount,
                                    IntPoint* out, int* codes, int divisionMode,
                                    int divisionCount);

// Needle points of one three-point arc (arc[0] is the origin, then the two
// moves), as offsets from the arc's start, the first being (0, 0). *points is
// allocated with malloc; the caller frees it.
KernelResult GenerateNeedleDropsOnArc(int mode, const IntPoint arc[3], int divisionMode,
                                      double pitch, int divisionCount, IntPoint** points,
                                      int* pointCount);
