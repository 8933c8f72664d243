// Parallel copies of outlines at a distance on one side: polylines and
// polygons, circles and arc chains (this file), splines and compound curves
// (offset_spline.h, offset_compound.h).
//
// side 0 copies the input; 1 offsets to the left of the direction of travel
// (direction angle + pi/2); any other value to the right. Outer corners are
// mitred up to 3 x distance from the source vertex and bevelled beyond.
// Results are relative lists of at most capacity + 1 points written to out.
#pragma once

#include "kernel/kernel_types.h"

constexpr double kOffsetCornerLimitFactor = 3.0;

// open is 1 for a polyline, 0 for a polygon (closing point stored). Results:
// the extent check's failure (10 for a bad list), 10 a point out of range or
// parallel neighbours that do not meet, 4 more than capacity + 1 points,
// 3 no memory.
KernelResult OffsetPolyline(int side, int distance, int open, int n, const IntPoint* points,
                            int capacity, int* count, IntPoint* out);

// mode 0 a circle (three points), 1 a chain of three-point arcs. When arcs
// collapse or must be bridged by straight lines the result is a compound
// curve: *isCompound is 1 and *segments a new list (malloc) of *segCount
// entries. 20 when a circle or single arc collapses into its centre.
KernelResult OffsetArcChain(int side, int distance, int mode, int n, const IntPoint* points,
                            int capacity, int* count, IntPoint* out, int* isCompound,
                            int* segCount, ShapeSegment** segments);

// 1 when the rounded |x| or |y| exceeds the coordinate limit.
int IsRealCoordOutOfRange(double x, double y);

// The offsets of absolute polylines and arcs.
KernelResult OffsetPolylinePoints(int side, int distance, int open, int n, const IntPoint* points,
                                  int capacity, int* count, IntPoint* out);
KernelResult OffsetSegment(int side, int distance, const IntPoint segment[2], IntPoint out[2]);
// 0 keeps X, 1 bevelled (*bevel set), 2 a point out of range.
int ComputeOffsetCorner(double limit, const IntPoint previous[2], IntPoint vertex, IntPoint X,
                        IntPoint* bevel);
KernelResult OffsetArcPoints(int side, int distance, const IntPoint arc[3], IntPoint out[3]);
KernelResult GetArcTangentAngle(const IntPoint arc[3], int i, double* angle, double* cx,
                                double* cy);
KernelResult OffsetArcChainPoints(int side, int distance, int n, const IntPoint* points,
                                  int capacity, int* count, IntPoint* out, int* isCompound,
                                  int* segCount, ShapeSegment* segments);

// Replaces the start (flag 1) or end (flag 0) of a three-point arc by X and
// recomputes its middle point on the arc's circle. 2 for a degenerate arc.
KernelResult TrimArcAt(int flag, IntPoint arc[3], IntPoint X);
// Chooses the crossing nearer to the source junction (the start of the
// source arc) and trims P's end and C's start to it.
KernelResult TrimArcsAtJunction(IntPoint P[3], IntPoint C[3], const IntPoint source[3],
                                IntPoint X1, IntPoint X2);
// Number of crossings (0, 1, 2) of the circles through two arcs.
int IntersectCircles3P(const IntPoint arcA[3], const IntPoint arcB[3], IntPoint* X1,
                       IntPoint* X2);

namespace sq5 {
// The result of side 0: the relative input list copied unchanged. 4 when it
// holds more than capacity + 1 points.
KernelResult CopyOffsetSource(int n, const IntPoint* points, int capacity, int* count,
                              IntPoint* out);
}  // namespace sq5
