// Zigzag and staggered needle drops along outlines, written as needle moves
// without point codes.
//
// Common arguments (machine units): pitch between zigzag steps; width;
// direction 0 left, 1 right (side of the first zigzag point against the
// travel direction); baseLine 1 the shape is the zigzag's edge, 0 its centre
// line; staggerKind 0 plain, 1 three-point, 2 four-point stagger.
#pragma once

#include "kernel/kernel_types.h"

KernelResult GenerateZigzagOnPolyline(int pitch, int width, int direction, int baseLine,
                                      int staggerKind, int count, const IntPoint* points,
                                      int capacity, int* outCount, IntPoint* out);
KernelResult GenerateZigzagOnArcs(int mode, int pitch, int width, int direction, int baseLine,
                                  int staggerKind, int count, const IntPoint* points,
                                  int capacity, int* outCount, IntPoint* out);
KernelResult GenerateZigzagOnSpline(int pitch, int width, int direction, int baseLine,
                                    int staggerKind, int count, const IntPoint* points,
                                    int capacity, int* outCount, IntPoint* out);
KernelResult GenerateZigzagOnCompound(int pitch, int width, int direction, int baseLine,
                                      int staggerKind, int count, const IntPoint* points,
                                      int segmentCount, const ShapeSegment* segments,
                                      int capacity, int* outCount, IntPoint* out);

// Per-piece workers: *points (malloc, caller frees) are absolute points in
// the piece's frame, the first being the piece's start.
KernelResult GenerateZigzagOnSegment(const IntPoint* p0, const IntPoint* p1, int pitch,
                                     int width, int direction, int baseLine, int staggerKind,
                                     int* pointCount, IntPoint** points);
KernelResult GenerateZigzagOnArc(int mode, const IntPoint arc[3], int pitch, int width,
                                 int direction, int baseLine, int staggerKind, int* pointCount,
                                 IntPoint** points);
KernelResult GenerateZigzagOnSplineRun(int n, const IntPoint* offsets, double fineStep,
                                       int pitch, int width, int direction, int baseLine,
                                       int staggerKind, int* pointCount, IntPoint** points);

// Stagger points of a zigzag point list (malloc, caller frees). 0 or 3.
KernelResult BuildZigzagPoints(int n, const IntPoint* zigzag, int staggerKind, int* pointCount,
                               IntPoint** points);

// Length of a spline run sampled at step.
KernelResult SampleSplineRunReal(int n, const IntPoint* offsets, double step, double* length);
// The run resampled into about `steps` equal pieces: out[0] = (0, 0) and
// *count pieces after it; chords longer than limit make it retry with more
// steps. 10 for a limit below 1; 4 when the chords cannot be brought within
// the limit (or the output is full).
KernelResult SampleSplineRunRealSteps(int n, const IntPoint* offsets, double length, int steps,
                                      int capacity, RealPoint* out, int* count, int limit);
