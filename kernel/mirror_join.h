// Mirroring of point lists about a line or a point, and the joining of open
// shapes into one compound curve (also of a compound curve with its own
// mirror image).
#pragma once

#include "kernel/kernel_types.h"

struct ShapeListNode;  // the outline list records of the area fill

// Mirror modes and order fixes of MirrorPointList.
enum MirrorMode : int {
  kMirrorHorizontalLine = 10,  // about y = A.y
  kMirrorVerticalLine = 20,    // about x = A.x
  kMirrorLine = 30,            // about the line through A and B
  kMirrorPoint = 40,           // a half turn about A
};
enum MirrorOrderFix : int {
  kMirrorKeepOrder = 0,
  kMirrorReverseOrder = 1,
  kMirrorSwapSecondThird = 2,
};

// Absolute-point reflections.
void ReflectPointsY(int n, int c, const IntPoint* in, IntPoint* out);
void ReflectPointsX(int n, int c, const IntPoint* in, IntPoint* out);
void ReflectPointsAboutPoint(int n, int a, int b, const IntPoint* in, IntPoint* out);
void ReflectRealPointsY(int n, double c, const RealPoint* in, RealPoint* out);
void ReversePoints(int n, const IntPoint* in, IntPoint* out);
// Coordinates (along, across) in the frame of the line A->B, and back.
// Both return 0, or 10 when A and B coincide.
KernelResult TransformToLineFrame(int n, const IntPoint* A, const IntPoint* B,
                                  const IntPoint* in, RealPoint* out);
KernelResult TransformFromLineFrame(int n, const IntPoint* A, const IntPoint* B,
                                    const RealPoint* in, IntPoint* out);

// Relative list mirrored by mode, then reordered by orderFix. Returns 0, 3
// or 10.
KernelResult MirrorPointList(int n, int mode, int orderFix, const IntPoint* A,
                             const IntPoint* B, const IntPoint* in, IntPoint* out);

// Joins open shapes (kinds 1, 3, 5, 7) into one compound curve of kind 7 or 8.
// *points and *segments are allocated with malloc and belong to the caller
// (also when the final extent check fails).
KernelResult JoinShapesToCompound(int kind, int shapeCount, const ShapeListNode* shapes,
                                  int* count, IntPoint** points, int* segmentCount,
                                  ShapeSegment** segments);

// The curve and its mirror image about the line AB as one closed compound
// curve. points and segments are changed; the outputs are allocated with
// malloc and belong to the caller.
KernelResult MirrorJoinCompoundCurve(const IntPoint* A, const IntPoint* B, int count,
                                     IntPoint* points, int segmentCount,
                                     ShapeSegment* segments, int* outCount,
                                     IntPoint** outPoints, int* outSegmentCount,
                                     ShapeSegment** outSegments);

// Helpers of the two joins. Curves here are absolute points with a segment
// list (a single shape of kind 1, 3 or 5 is one segment of its kind).

// Reverses the points in place; for a compound curve (kind 7) also the
// segment list, moving the start point's count to the new first segment.
void ReverseCompoundInPlace(int kind, int n, IntPoint* points, int segmentCount,
                            ShapeSegment* segments);
// Joins curve 2 to curve 1 where they meet (within 4 units; either may be
// turned round, in place). The output arrays have room for both curves.
KernelResult JoinCompoundCurves(int count1, IntPoint* points1, int segCount1,
                                ShapeSegment* segs1, int count2, IntPoint* points2,
                                int segCount2, ShapeSegment* segs2, int* count, IntPoint* points,
                                int* segCount, ShapeSegment* segs);
// Appends a further curve at the output's end (its start or its end must
// meet it within 4 units).
KernelResult AppendCompoundCurve(int* count, IntPoint* points, int* segCount, ShapeSegment* segs,
                                 int shapeCount, IntPoint* shapePoints, int shapeSegCount,
                                 ShapeSegment* shapeSegs);
// Closes a curve whose ends lie within 5 units; the last point becomes the
// first.
KernelResult CloseCompoundCurve(int count, IntPoint* points, int segCount, ShapeSegment* segs);
// The joint of piece A's end with piece B's start (absolute points, kinds
// 1, 3, 5). 2 when no joint is found, 10 for other kinds or a joint more than
// 5 units from the ends.
KernelResult JoinOffsetSegments(int kindA, int countA, const IntPoint* A, int kindB, int countB,
                                const IntPoint* B, IntPoint* joint);
// Removes the straight edge along the axis AB at one end of a relative
// compound list, in place.
KernelResult PrepareMirrorJoin(const IntPoint* A, const IntPoint* B, int* count, IntPoint* points,
                               int* segmentCount, ShapeSegment* segments);
// 1 when the two directions, compared by the absolute values of their
// components, are not parallel.
int IsNotParallelAbs(const IntPoint segment[2], const IntPoint axis[2]);
