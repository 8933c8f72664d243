// Scaling by two percentages and rotation of point lists, and the needle-drop
// generators for arcs and compound curves whose arcs become ellipses under
// unequal scaling.
#pragma once

#include "kernel/kernel_types.h"

// Absolute points: dst = ref + RoundHalfAway((p - ref) * f) per axis.
// src and dst may be the same array.
void ScalePointsAbout(int n, double fx, double fy, int refX, int refY, const IntPoint* src,
                      IntPoint* dst);
// Absolute points rotated counter-clockwise by degrees about (cx, cy).
void RotatePointsAbout(int n, int cx, int cy, double degrees, const IntPoint* src,
                       IntPoint* dst);
// Relative list in and out. Returns 0 or 3; no range check is made.
KernelResult RotatePointList(int n, int cx, int cy, double degrees, const IntPoint* src,
                             IntPoint* dst);
// Relative list in and out, scaled by percentX/percentY (10..1000) about the
// reference, then checked by the extent function of kind (0 none, 1..8 shape
// kinds, 10 a needle list). src and dst may be the same array.
KernelResult ScaleShapePoints(int count, int kind, int segmentCount, double percentX,
                              double percentY, int refX, int refY, const IntPoint* src,
                              const ShapeSegment* segments, IntPoint* dst, int allowZeroMoves);
// Circles (mode 0) and arc chains (mode 1) scaled to ellipses and stitched.
KernelResult ScaleArcNeedleDrops(int mode, const double* pitch, int count,
                                 const IntPoint* points, int capacity, double percentX,
                                 double percentY, int* outCount, IntPoint* out, int* codes,
                                 int divisionMode, int divisionCount);
// One arc scaled to an elliptic arc and sampled at step; *points (malloc,
// caller frees) as offsets from the first point.
KernelResult ScaleNeedleDropsOnArc(int mode, const IntPoint arc[3], double fx, double fy,
                                   double step, IntPoint** points, int* pointCount);
// Ray from (x0, y0) = centre towards (x1, y1) against the ellipse
// x^2/a^2 + y^2/b^2 = 1. segment = {x0, y0, x1, y1}. Returns 0 or 2.
KernelResult IntersectLineEllipse(const double segment[4], double a, double b, RealPoint* out);
// Compound curves scaled by unequal percentages and stitched.
KernelResult ScaleCompoundNeedleDrops(const double* pitch, int count, const IntPoint* points,
                                      int segmentCount, const ShapeSegment* segments,
                                      int capacity, double percentX, double percentY, int refX,
                                      int refY, int* outCount, IntPoint* out, int* codes,
                                      int divisionMode, int divisionCount);
