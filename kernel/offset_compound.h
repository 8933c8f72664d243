// Parallel copies of compound curves: every segment is offset on its own
// (polyline, arc chain, spline) and consecutive pieces are joined where the
// source curve has a corner: trimmed at their crossing, extended to a corner
// point, or bridged by a straight segment. The joins are shared with the
// joining of shapes into compound curves.
#pragma once

#include "kernel/kernel_types.h"

// open is 1 for kind 7, 0 for kind 8. The result is always a compound curve:
// *isCompound is 1 and *segmentsOut a new list (malloc) of *segCountOut
// entries, also for side 0 (a copy of the given list). A segment whose
// offset collapses into its centre is left out.
KernelResult OffsetCompound(int side, int distance, int open, int n, const IntPoint* points,
                            int segCount, const ShapeSegment* segments, int capacity, int* count,
                            IntPoint* out, int* isCompound, int* segCountOut,
                            ShapeSegment** segmentsOut);

// Join modes of JoinOffsetPieces.
constexpr int kJoinCorner = 1;   // a corner point between A's end and B's start
constexpr int kJoinTrimmed = 2;  // A and B trimmed so that A ends where B starts
constexpr int kJoinPlain = 3;    // kept as they are (bridged when apart)

// Chooses and performs the join of the end of piece A with the start of
// piece B (absolute points, kinds 1, 3, 5); A and B may be changed in place
// and must have room for their counts. (sourceX, sourceY) is the source
// junction vertex. 10 bad kind, 2 failed join.
KernelResult JoinOffsetPieces(int distance, int sourceX, int sourceY, int countA, int kindA,
                              IntPoint* A, int countB, int kindB, IntPoint* B, int* mode,
                              int* newCountA, int* newCountB, int* joinX, int* joinY);

// The kind-specific joins; each returns -1 on failure. mode 2 trims.
int JoinPolylinePieces(int searchA, int searchB, int mode, int* countA, int* countB,
                       IntPoint* A, IntPoint* B, IntPoint* join);
// order 1: polyline then arc; order 2: arc then polyline.
int JoinArcPieces(int order, int searchLine, int arcsToTry, int mode, int* countLine,
                  int* countArc, IntPoint* line, IntPoint* arc, IntPoint* join);
// order 1: arc then spline; order 2: spline then arc.
int JoinPieceWithArc(int order, int arcsToTry, int searchSpline, int mode, int* countArc,
                     int* countSpline, IntPoint* arc, IntPoint* spline, IntPoint* join);
// order 1: polyline then spline; order 2: spline then polyline.
int JoinSplinePieces(int order, int searchLine, int searchSpline, int mode, int* countLine,
                     int* countSpline, IntPoint* line, IntPoint* spline, IntPoint* join);

// Points of an arc (mode 1) or of the full circle through it (mode 0) at a
// step; *out (malloc) holds *count points, the last exactly the arc's end
// (or start). 2 for a degenerate arc or a step not below the radius.
KernelResult DiscretiseArcAtStep(int mode, const IntPoint arc[3], double step, IntPoint** out,
                                 int* count);
// The polyline resampled at *step (widened to stay within 8192 points);
// *out (malloc) holds *count points.
KernelResult DensifyPolylineCapped(int n, const IntPoint* points, double* step, int* count,
                                   IntPoint** out);
// Crossings (0, 1, 2) of the line through two points with the circle
// through an arc's three points.
int IntersectLineCircle3P(const IntPoint line[2], const IntPoint arc[3], IntPoint* X1,
                          IntPoint* X2);
