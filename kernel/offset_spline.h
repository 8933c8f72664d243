// Parallel copies of splines, run by run, joined at the spline's corners;
// and the crossing, closest-pair, thinning and cut-back helpers that the
// compound-curve offset shares.
#pragma once

#include "kernel/kernel_types.h"

// open is 1 for an open spline (kind 5), 0 for a closed one (kind 6). When
// pieces are bridged by straight corner segments the result is a compound
// curve (*isCompound 1, *segments a new list, malloc).
KernelResult OffsetSpline(int side, int distance, int open, int n, const IntPoint* points,
                          int capacity, int* count, IntPoint* out, int* isCompound,
                          int* segCount, ShapeSegment** segments);

// Offsets one run of d absolute points into out (d points, or 2d - 1 in
// dense mode, fewer when a curve segment is too short for an inner point).
KernelResult OffsetSplineRun(int side, int distance, int d, int dense, const IntPoint* run,
                             IntPoint* out, int* outCount);

// Displaces the origin and m offsets along the normals of the spline through
// them; out has m + 1 entries.
KernelResult OffsetSplinePoints(int side, int distance, int m, const IntPoint* offsets,
                                IntPoint* out);

// Tangents of the spline through count absolute points (count entries).
KernelResult ComputeRunTangents(int count, const IntPoint* run, RealPoint* tangents);

// Joins the end of piece A to the start of piece B: -1 failure, 0 joined at
// a crossing (mode 2 trims both pieces), 1 corner at the crossing of the end
// tangents, 2 corner at the midpoint of the ends (parallel tangents).
int JoinOffsetSplinePieces(int searchA, int searchB, int mode, int* countA, int* countB,
                           IntPoint* A, IntPoint* B, IntPoint* join);

// Crossing of A's segments near its end with B's near its start (mode 1) or
// A's near its start with B's near its end (mode 2). 0 found, else 1.
int FindPolylineCrossing(int mode, int searchA, int searchB, int countA, int countB,
                         const IntPoint* A, const IntPoint* B, int* ia, int* ib);

// The sample of A nearest to any sample of B (samples offset by their
// starts). 2 when no pair is closer than 1000, else 0.
int FindClosestPointPair(int countA, int countB, IntPoint startA, IntPoint startB,
                         const IntPoint* samplesA, const IntPoint* samplesB, IntPoint* join);

// Thins a list: points within 1 unit of their predecessor replace the last
// kept point. The first two points are always kept.
void RemoveNearPoints(int* count, IntPoint* points);

// Cuts point back to at most limit from start. 1 when point equals start or
// ends up out of range, else 0.
int GetPointAtDistance(double limit, IntPoint start, IntPoint* point);
