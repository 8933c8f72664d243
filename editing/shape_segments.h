// How a sewing element follows its source shape segment by segment: the
// numbering of a shape's segments, the runs of needle points that lie on
// them (read from the element's per-point codes), and segment end points
// and lengths. The machine-data and standard-format writers use them to
// write runs of needle points as lines, arcs, circles or splines. Nothing
// here changes any data.
//
// Segments are numbered from 1: a polyline or polygon has one per pair of
// neighbouring points, an arc chain one per three-point arc (neighbours
// share their end point), a circle and a spline one; a compound curve
// numbers the segments of its runs in order (a line run one per point
// pair, an arc run one per arc, a spline run one).
#pragma once

#include "app/elements.h"
#include "kernel/kernel_types.h"

namespace sq5 {

// Kinds of a span of needle points.
enum SegmentSpanKind {
  kSpanLine = 1,
  kSpanCircle = 2,
  kSpanArc = 3,
  kSpanNeedlePoints = 4,  // plain stitches: no shape segment is followed
  kSpanSpline = 5,
};

struct SegmentInfo {
  int firstPoint = 0;  // index of the segment's first point in the point list
  int pointCount = 0;
  int kind = 0;        // the shape kind, or the run kind of a compound curve
  int runIndex = 0;
  int position = 0;    // 0 first segment (of its run), 2 last, 1 between
};

struct SegmentSpan {
  int lastSegment = 0;
  int firstShapePoint = 0;
  int lastShapePoint = 0;
  int start = 0;  // first needle index
  int end = 0;    // last needle index
  int kind = 0;   // SegmentSpanKind
  int chainIndex = -1;  // LocateShapeSegment: first chain in the span, -1 none
};

// 0 for a null shape, a kind outside 1 to 8, or a compound run of another
// kind than 1, 3, 5.
int CountShapeSegments(const CShape* shape);
// -1 invalid (no points, s <= 0, a compound curve without its table, a
// bad kind), 1 beyond the last segment, 0 with the segment's info.
int GetSegmentInfo(const CShape* shape, int s, SegmentInfo* info);
// The run of codes from needle index `start` for segment s: -1 the codes
// do not fit the shape, 0 nothing left, 1 to 5 with the segment and the
// run's last needle index.
int ScanPointCodes(const CSewing& sewing, int s, int start, int* segment, int* end);
// The span that starts at segment s and needle index `needle`: -1, 0, 1,
// or 2 (a span of a single needle point).
int NextSegmentSpan(const CSewing& sewing, int s, int needle, SegmentSpan* span);
// The first span, with the following spans of the same kind merged (mode 0
// for the machine-data writers; mode 1, the standard format, does not
// merge across a needle point that carries commands).
int LocateShapeSegment(const CSewing& sewing, int mode, int s, int needle, SegmentSpan* span);
// The position in the element's chain list of the first chain needle index
// idx with from < idx <= to; -1 when none.
int FindChainNeedleInRange(const CSewing& sewing, int from, int to);
// The end point and length of segment s rebuilt from `start`: 0; 1 beyond
// the last segment; -3 an invalid segment; -1 out of memory; -2 another
// kernel failure or a kind outside 1 to 6 (length 0).
int ComputeSegmentGeometry(const CShape& shape, int s, IntPoint start, IntPoint* end,
                           double* length);
// mode 0 the circle through the first three points, 1 a chain of arcs: 0,
// the kernel's code, or 10 when an arc chain has fewer than 3 or an even
// number of points.
int GetArcChainLength(int mode, int n, const IntPoint* points, double* length);
// The length of a compound curve over its absolute points: 0, the kernel's
// code, or 10 for a run kind other than 1, 3, 5 (or points missing).
int GetCompoundShapeLength(const CShape& shape, const IntPoint* points, int count,
                           double* length);

}  // namespace sq5
