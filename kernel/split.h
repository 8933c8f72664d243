// Splitting a shape into two open pieces at positions picked on its outline
// (one position for open kinds, two for closed ones), and the splitters of
// each kind. Arrays handed out are allocated with malloc; the caller frees
// them with free.
#pragma once

#include "kernel/kernel_types.h"

// Vertex pick box (view units) and compound-curve pick radius (view units).
constexpr int kSplitVertexBox = 5;
constexpr int kSplitCompoundRadius = 10;

// Splits the shape (kind 1..8, relative list of n points, segments for kinds
// 7 and 8) at positions[0] (and positions[1] for closed kinds), given in
// machine units; zoom is the view's zoom. On success both pieces are new
// relative lists (and segment lists for kinds 7, 8). Results: 10 a position
// off the outline or at an end, positions on the same segment, two equal
// circle angles, bad kind or list; 2 degenerate geometry; 3 no memory; the
// hit test's and spline helpers' results.
KernelResult SplitElementAtPoint(const IntPoint positions[2], int kind, int n,
                                 const IntPoint* points, int segCount,
                                 const ShapeSegment* segments, double zoom, int* count1,
                                 IntPoint** list1, int* segCount1, ShapeSegment** segments1,
                                 int* count2, IntPoint** list2, int* segCount2,
                                 ShapeSegment** segments2);

// Foot of the perpendicular from (x, y) on the nearest polyline segment
// (absolute points); *segment is -1 when no foot lies on a segment.
KernelResult FindSegmentUnderPoint(int x, int y, int n, const IntPoint* points, int* segment,
                                   IntPoint* foot);

// Nearest sample (step 1.0) of a spline's curve to (x, y); *segment is the
// index of the vertex that starts its curve segment.
KernelResult LocateOnSpline(int x, int y, int n, const IntPoint* points, int* segment,
                            IntPoint* point);

// The arc of a chain nearest to (x, y): *start is the index of its start
// point (-1 when none) and result the new middle, split and middle points.
KernelResult SplitArcChainAtPoint(int x, int y, int n, const IntPoint* points, int* start,
                                  IntPoint result[3]);

// Nearest compound vertex within the pick radius (arc middles excluded);
// *index is -1 when none.
KernelResult LocateOnCompound(int x, int y, int n, const IntPoint* points, int segCount,
                              const ShapeSegment* segments, double zoom, int* index);

// Cuts a compound curve (absolute points) at vertex c into points 0..c and
// c..n-1 with their segment lists. The output arrays must hold n points and
// segCount + 1 segments.
KernelResult CutCompoundAtIndex(int c, int n, const IntPoint* points, int segCount,
                                const ShapeSegment* segments, int* count1, IntPoint* list1,
                                int* segCount1, ShapeSegment* segs1, int* count2,
                                IntPoint* list2, int* segCount2, ShapeSegment* segs2);
