/*
 * Turns a three-point arc into centre, radius, angles and signed sweep, with the centre from
 * CircleFrom3Points and the direction from GetPointSideOfLine; g is written only after both
 * succeed.
 */
#include "kernel/arc_sweep.h"

#include <cmath>

#include "kernel/arcs.h"
#include "kernel/rounding.h"

namespace sq5 {

double AngleAbout(double cx, double cy, double x, double y) {
  double a = std::atan2(y - cy, x - cx);
  if (a < 0) a += kTwoPi;
  return a;
}

IntPoint PointOnCircle(double cx, double cy, double r, double a) {
  return IntPoint{RoundHalfAway(std::cos(a) * r + cx), RoundHalfAway(std::sin(a) * r + cy)};
}

KernelResult GetArcGeometry(IntPoint p0, IntPoint p1, IntPoint p2, ArcGeometry* g) {
  double cx = 0;
  double cy = 0;
  if (CircleFrom3Points(p0.x, p0.y, p1.x, p1.y, p2.x, p2.y, &cx, &cy) != 0) return kKernelDegenerate;
  int side = GetPointSideOfLine(p0.x, p0.y, p1.x, p1.y, p2.x, p2.y);
  if (side == 0) return kKernelDegenerate;
  g->cx = cx;
  g->cy = cy;
  g->r = std::hypot(p0.x - cx, p0.y - cy);
  g->a0 = AngleAbout(cx, cy, p0.x, p0.y);
  g->a2 = AngleAbout(cx, cy, p2.x, p2.y);
  g->side = side;
  // The sweep is positive for side 1 and negative for side 2: 350 to 10 degrees gives 20 on side
  // 1, 10 to 350 gives -20 on side 2.
  if (side == 1) {
    g->sweep = g->a0 > g->a2 ? kTwoPi - (g->a0 - g->a2) : g->a2 - g->a0;
  } else {
    g->sweep = g->a0 > g->a2 ? g->a2 - g->a0 : g->a2 - g->a0 - kTwoPi;
  }
  return kKernelOk;
}

}  // namespace sq5
