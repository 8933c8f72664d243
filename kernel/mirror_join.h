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
