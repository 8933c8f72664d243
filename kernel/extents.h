// Bounding boxes by shape kind, lengths of polylines, splines and compound
// curves, and three small measures. Boxes are always (maxX, minX, maxY, minY).
#pragma once

#include "kernel/kernel_types.h"

// Polylines and polygons (relative list): 10 for fewer than 2 points, a zero
// move or a point out of range; 3 when the work array fails.
KernelResult GetPolylineExtent(int count, const IntPoint* list, int* maxX, int* minX,
                               int* maxY, int* minY);
// Circles (mode 0) and arc chains (mode 1), relative list.
KernelResult GetArcChainExtent(int mode, int count, const IntPoint* list, int* maxX, int* minX,
                               int* maxY, int* minY);
// Open and closed splines, relative list.
KernelResult GetSplineExtent(int count, const IntPoint* list, int* maxX, int* minX, int* maxY,
                             int* minY);
// Compound curves, relative list with its segment list.
KernelResult GetCompoundExtent(int count, const IntPoint* list, int segmentCount,
                               const ShapeSegment* segments, int* maxX, int* minX, int* maxY,
                               int* minY);

// Sum of the distances between consecutive absolute points.
double GetPolylineLength(int n, const IntPoint* points);
// Length of a spline given as absolute points, sampled at step.
KernelResult GetSplineLength(int count, const IntPoint* points, double step, double* length);
// Length of one run given as n offsets from its first point.
KernelResult GetSplineRunLength(int n, const IntPoint* offsets, double step, double* length);
// Length of a compound curve given as absolute points.
KernelResult GetCompoundLength(int count, const IntPoint* points, double step,
                               int segmentCount, const ShapeSegment* segments, double* length);
// FindSplineRuns for an absolute list (arrays allocated with malloc).
KernelResult FindSplineRunsAbs(int count, const IntPoint* points, int* runCount, int** firsts,
                               int** lasts);

// atan2(v.y, v.x) in (-pi, pi]; 0 for (0, 0).
double GetVectorAngle(const IntPoint* v);
// a.x b.x + a.y b.y. Formed in 64 bits and clamped to the int range, so the
// sign is always right for coordinates of the whole data range.
int ComputeDotProduct(const IntPoint* a, const IntPoint* b);
// dst = src + (RoundHalfAway(cos(angle) d), RoundHalfAway(sin(angle) d)).
void OffsetPointPolar(const IntPoint* src, double angle, double distance, IntPoint* dst);
