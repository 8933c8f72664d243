// Stitches laid between two outlines: satin (both outline parts divided into
// the same number of pieces, stitches alternating between them) and
// horizontal zigzag (horizontal rows, one per pitch, meeting both parts).
#pragma once

#include "kernel/kernel_types.h"
#include "kernel/outline_parts.h"

// Satin from outline A's picked start. On success *moves is a new array
// (malloc; the caller frees it) of *count moves from A's start vertex.
// Results: 10 circle, bad picks or satin pitch below 1; 11 a stitch longer
// than maxPitch; 2 a part of fewer than two points; 4 more than 8192 points;
// 3 no memory.
KernelResult GenerateSatinBetweenOutlines(const OutlinePicks* picksA, int kindA, int countA,
                                          const IntPoint* pointsA, int segmentCountA,
                                          const ShapeSegment* segmentsA,
                                          const OutlinePicks* picksB, int kindB, int countB,
                                          const IntPoint* pointsB, int segmentCountB,
                                          const ShapeSegment* segmentsB, int maxPitch,
                                          int minPitch, int satinPitch, int* count,
                                          IntPoint** moves);

// Satin stitches between the absolute parts a and b, appended to out after
// the *count points already there (capacity points at most).
KernelResult BuildSatinStitches(int closeAtEnd, int countA, const IntPoint* a, int countB,
                                const IntPoint* b, int maxPitch, int minPitch, int satinPitch,
                                int capacity, IntPoint* out, int* count);

// Moves the shorter part's point of the stitch from x along the stitch until
// it lies minPitch or more from the last one placed. 1 with counter and
// current updated, else 0 (nothing changed).
int DecideSatinSubdivision(int* counter, IntPoint* current, int maxPitch, int minPitch,
                           const IntPoint* x, const IntPoint* y);

// In place: element i becomes point i + 1 minus point i, zero moves dropped.
void ConvertToMovesDropZero(int* count, IntPoint* points);

// Horizontal zigzag. option 1 is the Z type (each row straight across, then
// diagonally back), 2 the zigzag type (one point per row, alternating). On
// success *start is the first needle point and *moves a new array (malloc)
// of *count moves from it. Results: 10 circle, bad picks, outlines that do
// not run the same way up or down, bad option or pitch; 2 a row that meets
// neither a part nor its end segment; 11 a stitch longer than maxPitch;
// 4 more than 8192 points; 3 no memory.
KernelResult GenerateHorizontalZigzagBetweenOutlines(
    const OutlinePicks* picksA, int kindA, int countA, const IntPoint* pointsA,
    int segmentCountA, const ShapeSegment* segmentsA, const OutlinePicks* picksB, int kindB,
    int countB, const IntPoint* pointsB, int segmentCountB, const ShapeSegment* segmentsB,
    int maxPitch, int minPitch, int pitch, int option, IntPoint* start, int* count,
    IntPoint** moves);

// The ends of both outlines and how the rows start and end.
struct OutlineEndPairs {
  int dir;               // +1 rows go up, -1 down
  int maxY, minY;        // range of the picked heights
  int startSide;         // 1 when B starts at or beyond A's start, else 2
  int endSide;           // 1 when B ends before A's end, else 2
  IntPoint startPair[2]; // A's start, B's start
  IntPoint endPair[2];   // A's end, B's end
};
KernelResult PairOutlineEnds(const OutlineInput* a, const OutlineInput* b, OutlineEndPairs* ends);

// Rows of the horizontal zigzag between the real parts a and b.
KernelResult BuildHorizontalZigzag(int countA, const RealPoint* a, int countB, const RealPoint* b,
                                   const OutlineEndPairs* ends, int pitch, int minPitch,
                                   int option, int capacity, IntPoint* out, int* count);

// Appends the crossings of the part's segments with y = c. 0 when it added
// at least one, else 1.
int IntersectHorizontalLine(int n, const RealPoint* part, int c, int* count,
                            RealPoint** crossings, int* capacity);

// Crossing of the lines through segments p and q. 2 when either is shorter
// than 1e-6 or they are parallel.
KernelResult IntersectRealLines(const RealPoint p[2], const RealPoint q[2], RealPoint* out);

// The closest pair of points between two lists (below 10000). 10 when a list
// is empty or no pair is close enough.
KernelResult FindClosestRealPointPair(int countA, const RealPoint* a, int countB,
                                      const RealPoint* b, IntPoint* pointA, IntPoint* pointB);
