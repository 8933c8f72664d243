// Hit testing: whether a pick position lies on a shape's outline and which
// vertex of the shape is nearest to it. Points and position are in view
// units (machine units times the zoom, rounded); the tolerance is a box of
// 5 units on each axis around the position.
#pragma once

#include "kernel/kernel_types.h"

// Sampling step of the outline and half size of the tolerance box.
constexpr double kHitSampleStep = 5.0;
constexpr int kHitTolerance = 5;
// Usual size of the sampled outline; longer outlines widen the step.
constexpr int kHitOutlinePoints = 5000;

// With result 0, *vertexIndex is the index of the nearest shape vertex when
// (x, y) lies on the outline, else -1. Any other result sets it to -1:
// 3 no memory, 10 bad kind or segment kind, 2 degenerate arc, 4 a spline
// outline of more than 5000 points, and the spline helpers' results.
KernelResult HitTestElement(int x, int y, int kind, int n, const IntPoint* points, int segCount,
                            const ShapeSegment* segments, double zoom, int* vertexIndex);

// Kinds 7 and 8: tests each segment's sampled outline directly.
KernelResult HitTestCompound(int x, int y, int n, const IntPoint* points, int segCount,
                             const ShapeSegment* segments, double zoom, int* vertexIndex);

// 1 when any of the n points lies in the tolerance box of (x, y), else 0.
int IsNearAnyPoint(int x, int y, int n, const IntPoint* points);

// The polyline through n absolute points resampled at the step (widened for
// long outlines). Writes at most capacity points; 4 when more are needed.
KernelResult DensifyPolyline(int n, const IntPoint* points, int capacity, int* count,
                             IntPoint* out);

// Mode 0: the full circle through the first three points (counter-clockwise);
// mode 1: a chain of three-point arcs. 2 for a degenerate arc, 4 when more
// than capacity points are needed, 3 no memory, 10 bad count.
KernelResult GetArcOutlinePoints(int mode, int n, const IntPoint* points, int capacity,
                                 int* count, IntPoint* out);

// The smooth curve of a spline given in view units (zoom turns them back to
// machine units to find the corner marks). At most min(capacity, 5000)
// points; 4 beyond.
KernelResult SampleSplineOutline(int n, const IntPoint* points, double zoom, int capacity,
                                 int* count, IntPoint* out);
