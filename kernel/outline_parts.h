// Cutting the part between two picked points out of an outline, as a point
// sequence in stitching order, for the stitches laid between two outlines.
#pragma once

#include "kernel/kernel_types.h"

// 1-based positions in the outline's point list. An open outline uses start
// and via (the via is the end); a closed one start, via and end.
struct OutlinePicks {
  int32_t start;
  int32_t via;
  int32_t end;
};

// One outline as a stitch tool hands it over: picks, kind, the shape's
// relative point list and, for compound curves, its segments.
struct OutlineInput {
  const OutlinePicks* picks;
  int kind;
  int count;
  const IntPoint* points;
  int segmentCount;
  const ShapeSegment* segments;
};

// The outline part from the start pick to the end pick. Polylines and
// polygons give their vertices; arc chains, splines and compound curves are
// sampled at 1.0 unit first. Results: 10 bad picks or kind, 4 when the part
// needs capacity points or more, 3 no memory, 2 and sampler results.
KernelResult ConvertOutlineToSequence(const OutlinePicks* picks, int kind, int count,
                                      const IntPoint* points, int segmentCount,
                                      const ShapeSegment* segments, int capacity, int* outCount,
                                      IntPoint* out);
KernelResult ConvertOutlineToRealSequence(const OutlinePicks* picks, int kind, int count,
                                          const IntPoint* points, int segmentCount,
                                          const ShapeSegment* segments, int capacity,
                                          int* outCount, RealPoint* out);

// Vertex walk of a polyline (kind 1) or polygon (kind 4) given as absolute
// points; the picks choose the vertices.
KernelResult ConvertPolylineToSequence(const OutlinePicks* picks, int kind, int n,
                                       const IntPoint* points, int capacity, int* outCount,
                                       IntPoint* out);

// Cuts a sampled sequence of m points between the samples nearest to the
// picked vertices ps and pe (absolute positions). open is 1 for open kinds.
KernelResult CutSequence(const OutlinePicks* picks, int open, IntPoint ps, IntPoint pe, int m,
                         const IntPoint* sequence, int capacity, int* outCount, IntPoint* out);
KernelResult CutRealSequence(const OutlinePicks* picks, int open, IntPoint ps, IntPoint pe,
                             int m, const RealPoint* sequence, int capacity, int* outCount,
                             RealPoint* out);
