// Circle, start angle and signed sweep of a three-point arc, as the hit
// test, the split and the offsets use them.
#pragma once

#include "kernel/kernel_types.h"

namespace sq5 {

struct ArcGeometry {
  double cx, cy;  // centre
  double r;       // radius (distance of the start point from the centre)
  double a0;      // start angle about the centre, in [0, 2 pi)
  double a2;      // end angle about the centre, in [0, 2 pi)
  int side;       // 1 counter-clockwise, 2 clockwise
  double sweep;   // signed sweep from the start to the end
};

// Fills g for the arc p0 -> p1 -> p2. 2 when the points give no circle or are
// collinear, else 0.
KernelResult GetArcGeometry(IntPoint p0, IntPoint p1, IntPoint p2, ArcGeometry* g);

// Angle of (x, y) about (cx, cy), normalised to [0, 2 pi).
double AngleAbout(double cx, double cy, double x, double y);

// The point at angle a on the circle (cx, cy, r), rounded half away from zero.
IntPoint PointOnCircle(double cx, double cy, double r, double a);

}  // namespace sq5
