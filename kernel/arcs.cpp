// Circle and arc primitives.
#include "kernel/arcs.h"

#include <charconv>
#include <cmath>

#include "kernel/extents.h"
#include "kernel/kernel_work.h"
#include "kernel/primitives.h"
#include "kernel/rounding.h"

using sq5::outline::Buffer;

// Intersects the perpendicular bisectors of the chords p0-p1 and p1-p2, whose unit directions are
// u and v. For (0,0), (2,0), (2,2) the midpoints are (1,0) and (2,1), t is 1 and the centre (1,1).
// On failure cx and cy are not written.
KernelResult CircleFrom3Points(double x0, double y0, double x1, double y1, double x2,
                               double y2, double* cx, double* cy) {
  const double ab = sq5::outline::Length(x1 - x0, y1 - y0);
  const double bc = sq5::outline::Length(x2 - x1, y2 - y1);
  if (ab < kKernelEpsilon || bc < kKernelEpsilon) return kKernelDegenerate;
  const double ux = -(y1 - y0) / ab, uy = (x1 - x0) / ab;
  const double vx = -(y2 - y1) / bc, vy = (x2 - x1) / bc;
  // The sine of the turn between the chords, so the test does not depend on their length.
  // Collinear points give 0, and so does a third point equal to the first.
  const double r = vy * ux - vx * uy;
  if (!(std::fabs(r) > kKernelEpsilon)) return kKernelDegenerate;  // also NaN
  const double mx = (x0 + x1) / 2.0, my = (y0 + y1) / 2.0;
  const double nx = (x1 + x2) / 2.0, ny = (y1 + y2) / 2.0;
  const double t = (uy * (nx - mx) + (my - ny) * ux) / r;
  *cx = nx + t * vx;
  *cy = ny + t * vy;
  return kKernelOk;
}

// Splits p0-p2 into a part along the line and a remainder, and takes the side from the remainder's
// turn. 0 means no side: the line has no length, or p2 lies on p0 or on the line.
int GetPointSideOfLine(double x0, double y0, double x1, double y1, double x2, double y2) {
  const double dx = x1 - x0, dy = y1 - y0;
  const double dl = sq5::outline::Length(dx, dy);
  if (!(dl >= kKernelEpsilon)) return 0;
  const RealPoint dir{dx / dl, dy / dl};
  const double ex = x2 - x0, ey = y2 - y0;
  if (!(sq5::outline::Length(ex, ey) >= kKernelEpsilon)) return 0;
  const double along = ex * dir.x + ey * dir.y;
  const double px = ex - along * dir.x, py = ey - along * dir.y;
  const double pl = sq5::outline::Length(px, py);
  if (!(pl >= kKernelEpsilon)) return 0;
  const RealPoint perp{px / pl, py / pl};
  // Close to the line the remainder can be mostly rounding error and no longer perpendicular; such
  // a direction gives 0 rather than a chance side.
  if (std::fabs(sq5::outline::Length(dir.x, dir.y) - 1.0) > kKernelEpsilon ||
      std::fabs(sq5::outline::Length(perp.x, perp.y) - 1.0) > kKernelEpsilon ||
      std::fabs(dir.x * perp.x + dir.y * perp.y) > kKernelEpsilon) {
    return 0;
  }
  return GetTurnSign(dir, perp) > 0.0 ? 1 : 2;
}

// Treats both as endless lines, so the result may lie outside either segment. (0,0)-(10,0) and
// (4,-2)-(4,2) give o = 1, t = 2 and the point (4,0). Coordinates become doubles before
// subtracting, which avoids integer overflow.
KernelResult IntersectLines(const int line1[4], const int line2[4], IntPoint* out) {
  const double d1x = static_cast<double>(line1[2]) - line1[0];
  const double d1y = static_cast<double>(line1[3]) - line1[1];
  const double d2x = static_cast<double>(line2[2]) - line2[0];
  const double d2y = static_cast<double>(line2[3]) - line2[1];
  const double l1 = sq5::outline::Length(d1x, d1y);
  const double l2 = sq5::outline::Length(d2x, d2y);
  if (l1 < kKernelEpsilon || l2 < kKernelEpsilon) return kKernelDegenerate;
  const double u1x = d1x / l1, u1y = d1y / l1, u2x = d2x / l2, u2y = d2y / l2;
  const double o = u2y * u1x - u2x * u1y;
  if (std::fabs(o) <= kKernelEpsilon) return kKernelDegenerate;
  const double t = (u1y * (static_cast<double>(line2[0]) - line1[0]) +
                    u1x * (static_cast<double>(line1[1]) - line2[1])) /
                   o;
  out->x = RoundHalfAway(line2[0] + t * u2x);
  out->y = RoundHalfAway(line2[1] + t * u2y);
  return kKernelOk;
}

// Edges count as inside. This tests the box, not the segment: (0,0)-(10,10) also accepts (0,10),
// so it settles membership only for a point known to be on the line.
int IsPointInSegmentBox(const int segment[4], const IntPoint* p) {
  const int loX = segment[0] < segment[2] ? segment[0] : segment[2];
  const int hiX = segment[0] < segment[2] ? segment[2] : segment[0];
  const int loY = segment[1] < segment[3] ? segment[1] : segment[3];
  const int hiY = segment[1] < segment[3] ? segment[3] : segment[1];
  return (p->x >= loX && p->x <= hiX && p->y >= loY && p->y <= hiY) ? 1 : 0;
}

int GetRoundedDistance(const IntPoint* a, const IntPoint* b) {
  const double d = sq5::outline::Length(static_cast<double>(b->x) - a->x,
                                        static_cast<double>(b->y) - a->y);
  return RoundHalfAway(d);  // trunc(d + 0.5) for d >= 0, saturating
}

// Signed turn from a to b, brought back by one full turn where needed: from 350 to 10 degrees,
// -340 becomes 20. A difference of -180 becomes 180, so opposite vectors give plus pi in either
// order. A zero vector gives 0.
double GetAngleBetweenVectors(const IntPoint* a, const IntPoint* b) {
  if ((a->x == 0 && a->y == 0) || (b->x == 0 && b->y == 0)) return 0.0;
  double d = GetVectorAngle(b) - GetVectorAngle(a);
  if (d > kPi) {
    d -= kTwoPi;
  } else if (d <= -kPi) {
    d += kTwoPi;
  }
  return d;
}

double RoundToDecimals(double x, int n) {
  // Fixed notation with n decimals and back, independent of the locale.
  if (!std::isfinite(x)) return x;
  // A whole number prints and reads back as itself.
  if (x == std::floor(x) && std::fabs(x) < 1e15) return x;
  if (n < 0) n = 0;
  if (n > 60) n = 60;
  char buffer[256];
  const auto printed = std::to_chars(buffer, buffer + sizeof buffer - 1, x,
                                     std::chars_format::fixed, n);
  if (printed.ec != std::errc()) return x;  // too long to print: keep the value
  double value = x;
  // to_chars writes no terminating null, so printed.ptr marks the end of the text.
  std::from_chars(buffer, printed.ptr, value);
  return value;
}

// Drops repeats that follow each other, in place, comparing with the last point kept. A, A, B, A
// becomes A, B, A: a return to an earlier point stays.
int RemoveDuplicatePoints(int n, IntPoint* points) {
  if (n <= 1) return 1;
  int kept = 1;
  for (int i = 1; i < n; ++i) {
    if (ArePointsEqual(points[i], points[kept - 1])) continue;
    points[kept++] = points[i];
  }
  return kept;
}

// The bulge is the tangent of a quarter of the arc's angle, so sin(2 atan(bulge)) is the half
// chord over the radius. From (0,0) to (20,0) with bulge 1, h and r are 10 and the middle point is
// (10,-10).
KernelResult MakeArcFromBulge(double bulge, const double points[4], int arc[6]) {
  const double mx = (points[0] + points[2]) / 2.0;
  const double my = (points[1] + points[3]) / 2.0;
  const double h = sq5::outline::Length(points[2] - points[0], points[3] - points[1]) / 2.0;
  const double r = std::fabs(h / std::sin(2.0 * std::atan(bulge)));
  // A zero bulge (a straight piece) gives an infinite radius: no arc.
  if (!std::isfinite(r) || r <= 1.0) return kKernelInvalidInput;
  double rest = r * r - h * h;
  if (rest < 0.0) rest = 0.0;  // a half circle can fall a hair below zero
  // The height of the arc over its chord. Beyond a bulge of 1 the arc exceeds a half circle and
  // its middle lies past the centre, hence the plus.
  const double s = std::fabs(bulge) <= 1.0 ? r - std::sqrt(rest) : r + std::sqrt(rest);
  const double a = std::atan2(points[3] - points[1], points[2] - points[0]);
  const double dir = bulge > 0.0 ? a - kHalfPi : a + kHalfPi;
  arc[0] = RoundHalfAway(points[0]);
  arc[1] = RoundHalfAway(points[1]);
  arc[2] = RoundHalfAway(mx + s * std::cos(dir));
  arc[3] = RoundHalfAway(my + s * std::sin(dir));
  arc[4] = RoundHalfAway(points[2]);
  arc[5] = RoundHalfAway(points[3]);
  return kKernelOk;
}

// points holds start, end and centre. The radius comes from the start alone, and the end is copied
// without a check that it lies on the circle. Equal angles are refused, as they fix no middle.
KernelResult MakeArcFromCentre(int direction, const int points[6], int arc[6]) {
  const double cx = points[4], cy = points[5];
  const double r = sq5::outline::Length(points[0] - cx, points[1] - cy);
  if (r <= 1.0) return kKernelInvalidInput;
  const double a0 = NormalizedAtan2(points[1] - cy, points[0] - cx);
  const double a1 = NormalizedAtan2(points[3] - cy, points[2] - cx);
  if (std::fabs(a1 - a0) <= kKernelEpsilon) return kKernelInvalidInput;
  double m = (a0 + a1) / 2.0;
  // The plain average lies on the wrong half when the arc crosses angle 0. In direction 1 from 350
  // to 10 degrees it is 180, and half a turn more gives the true middle, 0.
  if ((direction == 1 && a0 > a1) || (direction != 1 && a0 <= a1)) m += kPi;
  arc[0] = points[0];
  arc[1] = points[1];
  arc[2] = RoundHalfAway(cx + r * std::cos(m));
  arc[3] = RoundHalfAway(cy + r * std::sin(m));
  arc[4] = points[2];
  arc[5] = points[3];
  return kKernelOk;
}

// Mode 0 is the full circle, signed by side. Otherwise equal angles give 0 on side 1 but a full
// negative turn on the other side.
double sq5::ArcSweep(int mode, int side, double a0, double a2) {
  if (mode == 0) return side == 1 ? kTwoPi : -kTwoPi;
  if (side == 1) return a2 >= a0 ? a2 - a0 : kTwoPi - (a0 - a2);
  return a2 < a0 ? a2 - a0 : a2 - a0 - kTwoPi;
}

KernelResult GetArcLength3P(const int arc[6], int mode, double* length) {
  // Here arc holds a start point and two successive offsets, unlike the absolute points
  // GetThreePointArcExtent takes. {0,0, 10,10, 10,-10} runs through (0,0), (10,10), (20,0): radius
  // 10, half a circle, length about 31.4.
  const double x0 = arc[0], y0 = arc[1];
  const double x1 = x0 + arc[2], y1 = y0 + arc[3];
  const double x2 = x1 + arc[4], y2 = y1 + arc[5];
  double cx = 0.0, cy = 0.0;
  const KernelResult rc = CircleFrom3Points(x0, y0, x1, y1, x2, y2, &cx, &cy);
  if (rc != kKernelOk) return rc;
  const double r = sq5::outline::Length(x0 - cx, y0 - cy);
  if (mode == 0) {
    *length = r * 2.0 * kPi;
    return kKernelOk;
  }
  const int side = GetPointSideOfLine(x0, y0, x1, y1, x2, y2);
  if (side == 0) return kKernelDegenerate;
  const double a0 = NormalizedAtan2(y0 - cy, x0 - cx);
  const double a2 = NormalizedAtan2(y2 - cy, x2 - cx);
  *length = std::fabs(sq5::ArcSweep(1, side, a0, a2)) * r;
  return kKernelOk;
}

// Writes n + 1 points, both ends included, so out needs that much room. With n = 0 it writes just
// the start; a negative n writes nothing.
void GenerateArcPoints(double r, double cx, double cy, double startAngle, double sweep, int n,
                       IntPoint* out) {
  if (n < 0) return;
  const double step = n > 0 ? sweep / n : 0.0;
  double t = startAngle;
  for (int i = 0; i <= n; ++i) {
    out[i].x = RoundHalfAway(cx + r * std::cos(t));
    out[i].y = RoundHalfAway(cy + r * std::sin(t));
    t += step;
  }
}

KernelResult GetThreePointArcExtent(const int arc[6], int mode, int* maxX, int* minX,
                                    int* maxY, int* minY) {
  const double x0 = arc[0], y0 = arc[1], x1 = arc[2], y1 = arc[3], x2 = arc[4], y2 = arc[5];
  double cx = 0.0, cy = 0.0;
  const KernelResult rc = CircleFrom3Points(x0, y0, x1, y1, x2, y2, &cx, &cy);
  if (rc != kKernelOk) return rc;
  const double r = sq5::outline::Length(x0 - cx, y0 - cy);
  if (r <= 1.0) return kKernelDegenerate;
  if (mode == 0) {
    const int ax = RoundHalfAway(cx + r), ix = RoundHalfAway(cx - r);
    const int ay = RoundHalfAway(cy + r), iy = RoundHalfAway(cy - r);
    // Both corners are checked before any output is written, so a refusal here leaves the caller's
    // values alone.
    if (IsCoordOutOfRange(ax, ay) || IsCoordOutOfRange(ix, iy)) return kKernelInvalidInput;
    *maxX = ax;
    *minX = ix;
    *maxY = ay;
    *minY = iy;
    return kKernelOk;
  }
  const int side = GetPointSideOfLine(x0, y0, x1, y1, x2, y2);
  if (side == 0) return kKernelDegenerate;
  const double a0 = NormalizedAtan2(y0 - cy, x0 - cx);
  const double a2 = NormalizedAtan2(y2 - cy, x2 - cx);
  const double sweep = sq5::ArcSweep(1, side, a0, a2);
  const double span = std::fabs(sweep) * r;
  // About one step per unit of length, between 1 and 512. A quarter of radius 100 is 157.08 long
  // and gets 157 steps. Longer arcs have coarser steps, so the box of the samples can fall
  // slightly short of the true extreme.
  const int n = span >= 512.0 ? 512 : (span < 1.0 ? 1 : static_cast<int>(span));
  Buffer<IntPoint> pts;
  if (!pts.Allocate(n + 1)) return kKernelNoMemory;
  GenerateArcPoints(r, cx, cy, a0, sweep, n, pts.get());
  const int kept = RemoveDuplicatePoints(n + 1, pts.get());
  // All samples rounded to the same point, so there is no extent to report.
  if (kept < 2) return kKernelDegenerate;
  return GetPointsExtent(kept, pts.get(), maxX, minX, maxY, minY);
}
