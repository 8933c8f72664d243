// Outlines as plain point sequences: polylines resampled at a step or divided
// equally, and circles, arc chains, splines and compound curves sampled at a
// step. The IntPoint forms round with RoundHalfAway; the RealPoint twins keep
// the unrounded values. All point arrays here are absolute.
#pragma once

#include "kernel/kernel_types.h"

// Points at start, start + step, ... along the polyline (distance carried
// across vertices); repeated points and a first point equal to the polyline's
// start are dropped. leftover is the position at which a following polyline
// would go on. Returns 0 or 4.
KernelResult ResamplePolylineAtStep(int n, const IntPoint* points, double step, double start,
                                    int capacity, IntPoint* out, int* outCount,
                                    double* leftover);
// The same without dropping any point.
KernelResult ResamplePolylineAtStepRaw(int n, const IntPoint* points, double step,
                                       double start, int capacity, IntPoint* out,
                                       int* outCount, double* leftover);
// Points at step, 2 step, ... from p towards e, then e itself. 2 for step <= 0.
KernelResult ResampleSegment(const IntPoint* p, const IntPoint* e, int step, int capacity,
                             IntPoint* out, int* outCount);
// parts + 1 points dividing the polyline into equal lengths; *out is
// allocated with malloc (the caller frees it).
KernelResult DividePolylineEqually(int n, const IntPoint* points, int parts, IntPoint** out);

// One three-point arc (mode 1) or the full circle through the points (mode 0).
KernelResult SampleArcAtStep(int mode, const IntPoint p[3], double step, int capacity,
                             IntPoint* out, int* outCount);
// A circle (mode 0, count 3) or an arc chain (mode 1, odd count >= 3).
KernelResult SampleArcChainAtStep(int mode, int count, const IntPoint* points, double step,
                                  int capacity, IntPoint* out, int* outCount);
// One spline run of n absolute points.
KernelResult SampleSplineRun(int n, const IntPoint* points, double step, int capacity,
                             IntPoint* out, int* outCount);
// A whole spline; *lastIndex is the index of the last point written (its
// callers use that many points).
KernelResult SampleSpline(int count, const IntPoint* points, double step, int capacity,
                          IntPoint* out, int* lastIndex);
// A compound curve with its segment list.
KernelResult SampleCompoundAtStep(int count, const IntPoint* points, double step,
                                  int segmentCount, const ShapeSegment* segments, int capacity,
                                  IntPoint* out, int* outCount);

// RealPoint twins.
KernelResult SampleArcReal(int mode, const IntPoint p[3], double step, int capacity,
                           RealPoint* out, int* outCount);
KernelResult SampleArcChainReal(int mode, int count, const IntPoint* points, double step,
                                int capacity, RealPoint* out, int* outCount);
KernelResult SampleSplineRunRealAt(int n, const IntPoint* points, double step, int capacity,
                                   RealPoint* out, int* outCount);
KernelResult SampleSplineReal(int count, const IntPoint* points, double step, int capacity,
                              RealPoint* out, int* lastIndex);
KernelResult SampleCompoundReal(int count, const IntPoint* points, double step,
                                int segmentCount, const ShapeSegment* segments, int capacity,
                                RealPoint* out, int* outCount);
