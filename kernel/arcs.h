// Circle and arc primitives: the circle through three points, the side of a
// point against a line, line crossings, three-point arcs made from a bulge or
// a centre, arc lengths, arc points and arc extents, and a few small measures.
#pragma once

#include "kernel/kernel_types.h"

// Centre of the circle through (x0, y0), (x1, y1), (x2, y2). Returns 0, or 2
// when two points coincide or the three are collinear.
KernelResult CircleFrom3Points(double x0, double y0, double x1, double y1, double x2,
                               double y2, double* cx, double* cy);

// 1 when (x2, y2) lies left of the directed line (x0, y0)->(x1, y1)
// (counter-clockwise), 2 when right, 0 when degenerate or on the line.
int GetPointSideOfLine(double x0, double y0, double x1, double y1, double x2, double y2);

// Crossing of two lines given as {x0, y0, x1, y1}. Returns 0, or 2 when a line
// is shorter than 1e-6 or the lines are parallel.
KernelResult IntersectLines(const int line1[4], const int line2[4], IntPoint* out);

// 1 when p lies in the closed bounding box of segment {x0, y0, x1, y1}.
int IsPointInSegmentBox(const int segment[4], const IntPoint* p);

// trunc(|b - a| + 0.5).
int GetRoundedDistance(const IntPoint* a, const IntPoint* b);

// Signed angle from a to b in (-pi, pi]; 0 when either is (0, 0).
double GetAngleBetweenVectors(const IntPoint* a, const IntPoint* b);

// x printed with n decimals and read back.
double RoundToDecimals(double x, int n);

// Drops absolute points equal to the last kept one, in place; returns the
// new count (1 when n <= 1).
int RemoveDuplicatePoints(int n, IntPoint* points);

// Three-point arc {x0, y0, xm, ym, x1, y1} from a DXF bulge between
// points {x0, y0, x1, y1}. Returns 0, or 10 when the radius is 1 unit or less.
KernelResult MakeArcFromBulge(double bulge, const double points[4], int arc[6]);

// Three-point arc from {start x, y, end x, y, centre x, y}; direction 1 is
// counter-clockwise. Returns 0, or 10 (radius <= 1, start and end at one angle).
KernelResult MakeArcFromCentre(int direction, const int points[6], int arc[6]);

// Length of a three-point arc given as a relative list {x0, y0, dx1, dy1,
// dx2, dy2}; mode 0 the full circle, 1 the arc. Returns 0 or 2.
KernelResult GetArcLength3P(const int arc[6], int mode, double* length);

// n + 1 rounded points on a circle from startAngle over sweep.
void GenerateArcPoints(double r, double cx, double cy, double startAngle, double sweep, int n,
                       IntPoint* out);

// Box of a three-point arc of absolute points {x0, y0, x1, y1, x2, y2};
// mode 0 the full circle, 1 the arc. Returns 0, 2, 3 or 10.
KernelResult GetThreePointArcExtent(const int arc[6], int mode, int* maxX, int* minX,
                                    int* maxY, int* minY);

namespace sq5 {

// Sweep of a three-point arc from its normalised start and end angles:
// side 1 counter-clockwise, 2 clockwise; mode 0 a full turn.
double ArcSweep(int mode, int side, double a0, double a2);

}  // namespace sq5
