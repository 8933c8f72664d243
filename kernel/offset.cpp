/*
 * Builds parallel copies of polylines, circles and arc chains on one side of the direction of
 * travel. OffsetPolyline and OffsetArcChain check a relative list, work in absolute coordinates,
 * convert the result back inside the caller's buffer and check it again. Polylines are shifted
 * segment by segment and then joined corner by corner. Arcs move along their radii, and each waits
 * until its successor is known, because the junction may still trim its end. A chain that
 * collapses in places or has gaps becomes a compound curve with a segment list.
 */
#include "kernel/offset.h"

#include <cmath>
#include <cstdlib>

#include "kernel/arc_sweep.h"
#include "kernel/arcs.h"
#include "kernel/extents.h"
#include "kernel/outline_support.h"
#include "kernel/primitives.h"
#include "kernel/rounding.h"

namespace {

using sq5::WorkArray;

// Writes p at *c unless that index lies above the capacity.
bool PutPoint(IntPoint* out, int* c, int capacity, IntPoint p) {
  // Index capacity itself is still allowed, so out takes up to capacity + 1 points; a capacity of
  // 3 accepts four.
  if (*c > capacity) return false;
  out[(*c)++] = p;
  return true;
}

RealPoint Unit(double x, double y) {
  double l = std::hypot(x, y);
  if (l == 0) return RealPoint{0, 0};
  return RealPoint{x / l, y / l};
}

// Corner of offset segments a and b at the source vertex: 1 or 3 points
// (bevelled) appended; sets *bevelled.
KernelResult AppendCorner(int distance, const IntPoint a[2], const IntPoint b[2], IntPoint vertex,
                          int capacity, IntPoint* out, int* c, bool* bevelled, bool firstCorner) {
  *bevelled = false;
  // Segments that run straight on share this offset point. Their lines have no single crossing, so
  // the point itself is the corner.
  if (a[1] == b[0]) return PutPoint(out, c, capacity, a[1]) ? kKernelOk : kKernelTooManyPoints;
  int l1[4] = {a[0].x, a[0].y, a[1].x, a[1].y};
  int l2[4] = {b[0].x, b[0].y, b[1].x, b[1].y};
  IntPoint x;
  if (IntersectLines(l1, l2, &x) != 0) return kKernelInvalidInput;
  IntPoint bevel;
  int r = ComputeOffsetCorner(kOffsetCornerLimitFactor * distance, a, vertex, x, &bevel);
  if (r == 2) return kKernelInvalidInput;
  bool ok = true;
  if (r == 0) {
    ok = PutPoint(out, c, capacity, x);
  } else {
    *bevelled = true;
    // A first corner leaves out the end of the last segment; OffsetPolylinePoints appends it when
    // it closes the ring, so the bevel is complete across the seam.
    if (!firstCorner) ok = PutPoint(out, c, capacity, a[1]);
    ok = ok && PutPoint(out, c, capacity, bevel) && PutPoint(out, c, capacity, b[0]);
  }
  return ok ? kKernelOk : kKernelTooManyPoints;
}

// Extent check of a result that is a plain list of the given kind.
KernelResult CheckArcResult(int mode, int count, const IntPoint* rel) {
  int box[4];
  return GetArcChainExtent(mode, count, rel, &box[0], &box[1], &box[2], &box[3]);
}

}  // namespace

int IsRealCoordOutOfRange(double x, double y) {
  if (!(std::fabs(x) < 2147483000.0) || !(std::fabs(y) < 2147483000.0)) return 1;
  return (RoundHalfAway(std::fabs(x)) > kCoordLimit || RoundHalfAway(std::fabs(y)) > kCoordLimit) ? 1 : 0;
}

KernelResult OffsetSegment(int side, int distance, const IntPoint segment[2], IntPoint out[2]) {
  if (side == 0 || segment[0] == segment[1]) {
    out[0] = segment[0];
    out[1] = segment[1];
    return kKernelOk;
  }
  IntPoint v{segment[1].x - segment[0].x, segment[1].y - segment[0].y};
  double a = GetVectorAngle(&v) + (side == 1 ? kHalfPi : -kHalfPi);
  double dx = distance * std::cos(a), dy = distance * std::sin(a);
  for (int i = 0; i < 2; ++i) {
    double x = segment[i].x + dx, y = segment[i].y + dy;
    if (IsRealCoordOutOfRange(x, y)) return kKernelInvalidInput;
    out[i] = IntPoint{RoundHalfAway(x), RoundHalfAway(y)};
  }
  return kKernelOk;
}

int ComputeOffsetCorner(double limit, const IntPoint previous[2], IntPoint vertex, IntPoint X,
                        IntPoint* bevel) {
  IntPoint e = previous[1];
  // u points from the end of the previous offset segment back along it, w from that end to X. At
  // an inner corner X lies back on the segment and the two agree. At an outer corner they are
  // opposite, so one component differs by at least about 1.41, which the test against 1 picks up.
  RealPoint u = Unit(static_cast<double>(previous[0].x) - e.x, static_cast<double>(previous[0].y) - e.y);
  RealPoint w = Unit(static_cast<double>(X.x) - e.x, static_cast<double>(X.y) - e.y);
  bool outer = std::fabs(u.x - w.x) > 1 || std::fabs(u.y - w.y) > 1;
  double len = sq5::PointDistance(vertex, X);
  if (outer && len > limit) {
    // X is pulled toward the vertex until it is limit away: with a limit of 30 and X at 60 units,
    // f is 0.5 and the bevel point lies halfway.
    double f = limit / len;
    double bx = vertex.x + std::round((static_cast<double>(X.x) - vertex.x) * f);
    double by = vertex.y + std::round((static_cast<double>(X.y) - vertex.y) * f);
    if (IsRealCoordOutOfRange(bx, by)) return 2;
    *bevel = IntPoint{static_cast<int32_t>(bx), static_cast<int32_t>(by)};
    return 1;
  }
  return IsCoordOutOfRange(X.x, X.y) ? 2 : 0;
}

KernelResult OffsetPolylinePoints(int side, int distance, int open, int n, const IntPoint* points,
                                  int capacity, int* count, IntPoint* out) {
  *count = 0;
  if (n < 2) return kKernelInvalidInput;
  WorkArray<IntPoint> seg(2 * static_cast<int64_t>(n));
  if (!seg) return kKernelNoMemory;
  int segs = n - 1;
  for (int i = 0; i < segs; ++i) {
    if (OffsetSegment(side, distance, points + i, &seg[2 * i]) != 0) return kKernelInvalidInput;
  }
  int c = 0;
  bool firstBevel = false;
  KernelResult r = kKernelOk;
  if (open) {
    if (!PutPoint(out, &c, capacity, seg[0])) return kKernelTooManyPoints;
  } else {
    r = AppendCorner(distance, &seg[2 * (segs - 1)], &seg[0], points[0], capacity, out, &c,
                     &firstBevel, true);
    if (r != 0) return r;
  }
  for (int j = 1; j <= n - 2; ++j) {
    bool bevelled = false;
    r = AppendCorner(distance, &seg[2 * (j - 1)], &seg[2 * j], points[j], capacity, out, &c,
                     &bevelled, false);
    if (r != 0) return r;
    // The ending adds at most two points, the end of the last segment and the closing point, and
    // this keeps room for both.
    if (c + 2 > capacity) return kKernelTooManyPoints;
  }
  IntPoint lastEnd = seg[2 * (segs - 1) + 1];
  bool ok = true;
  if (open) {
    ok = PutPoint(out, &c, capacity, lastEnd);
  } else {
    if (firstBevel) ok = PutPoint(out, &c, capacity, lastEnd);
    ok = ok && PutPoint(out, &c, capacity, out[0]);
  }
  if (!ok) return kKernelTooManyPoints;
  *count = c;
  return kKernelOk;
}

KernelResult sq5::CopyOffsetSource(int n, const IntPoint* points, int capacity, int* count,
                                   IntPoint* out) {
  if (n > capacity + 1) return kKernelTooManyPoints;
  CopyPoints(out, points, n);
  *count = n;
  return kKernelOk;
}

KernelResult OffsetPolyline(int side, int distance, int open, int n, const IntPoint* points,
                            int capacity, int* count, IntPoint* out) {
  *count = 0;
  int box[4];
  if (!points || distance < 0 || capacity < 1) return kKernelInvalidInput;
  KernelResult r = GetPolylineExtent(n, points, &box[0], &box[1], &box[2], &box[3]);
  if (r != 0) return r;
  if (side == 0) return sq5::CopyOffsetSource(n, points, capacity, count, out);
  WorkArray<IntPoint> abs(n);
  if (!abs) return kKernelNoMemory;
  sq5::RelativeToAbsolute(n, points, abs.get());
  int c = 0;
  r = OffsetPolylinePoints(side, distance, open, n, abs.get(), capacity, &c, out);
  if (r != 0) return r;
  sq5::AbsoluteToRelative(c, out, out);
  *count = c;
  return GetPolylineExtent(c, out, &box[0], &box[1], &box[2], &box[3]);
}

KernelResult GetArcTangentAngle(const IntPoint arc[3], int i, double* angle, double* cx,
                                double* cy) {
  KernelResult r = CircleFrom3Points(arc[0].x, arc[0].y, arc[1].x, arc[1].y, arc[2].x, arc[2].y,
                                     cx, cy);
  if (r != 0) return r;
  // The tangent is the radius angle turned a quarter turn in the direction of travel. The
  // counter-clockwise arc (10, 0), (0, 10), (-10, 0) has radius angle 0 and tangent pi/2 at its
  // start.
  double a = std::atan2(arc[i].y - *cy, arc[i].x - *cx);
  a += GetTurnDirection3(arc[0], arc[1], arc[2]) == 2 ? -kHalfPi : kHalfPi;
  if (a < -kPi) a += kTwoPi;
  if (a > kTwoPi) a -= kTwoPi;
  *angle = a;
  return kKernelOk;
}

KernelResult OffsetArcPoints(int side, int distance, const IntPoint arc[3], IntPoint out[3]) {
  bool collapsed = false;
  for (int i = 0; i < 3; ++i) {
    double angle = 0, cx = 0, cy = 0;
    if (GetArcTangentAngle(arc, i, &angle, &cx, &cy) != 0) return kKernelDegenerate;
    double d = angle + (side == 1 ? kHalfPi : -kHalfPi);
    double nx = arc[i].x + distance * std::cos(d), ny = arc[i].y + distance * std::sin(d);
    RealPoint un = Unit(nx - cx, ny - cy);
    RealPoint us = Unit(arc[i].x - cx, arc[i].y - cy);
    // The arc has collapsed when a moved point comes within 2 units of the centre or passes to its
    // other side, where the unit vector flips. Radius 10 meets the first test at distance 9 and
    // the second at distance 15. The centre replaces the point, and the chain code uses it as a
    // vertex.
    if (std::hypot(nx - cx, ny - cy) < 2.0 || std::fabs(un.x - us.x) > 1 || std::fabs(un.y - us.y) > 1) {
      nx = cx;
      ny = cy;
      collapsed = true;
    }
    if (IsRealCoordOutOfRange(nx, ny)) return kKernelInvalidInput;
    out[i] = IntPoint{RoundHalfAway(nx), RoundHalfAway(ny)};
  }
  return collapsed ? kKernelOffsetCollapse : kKernelOk;
}

KernelResult TrimArcAt(int flag, IntPoint arc[3], IntPoint X) {
  sq5::ArcGeometry g;
  if (sq5::GetArcGeometry(arc[0], arc[1], arc[2], &g) != 0) return kKernelDegenerate;
  double ax = sq5::AngleAbout(g.cx, g.cy, X.x, X.y);
  double s = flag == 1 ? ax : g.a0;
  double e = flag == 1 ? g.a2 : ax;
  // The mean is the middle only while the arc does not cross the wrap of the angle. A
  // counter-clockwise arc from 5.5 to 0.5 has mean 3.0, on the far side, and adding pi gives the
  // true middle, 6.14.
  double mid = (s + e) / 2;
  bool passesZero = g.side == 1 ? s > e : s <= e;
  if (passesZero) mid += kPi;
  arc[1] = sq5::PointOnCircle(g.cx, g.cy, g.r, mid);
  arc[flag == 1 ? 0 : 2] = X;
  return kKernelOk;
}

KernelResult TrimArcsAtJunction(IntPoint P[3], IntPoint C[3], const IntPoint source[3],
                                IntPoint X1, IntPoint X2) {
  double d1 = sq5::PointDistance(X1, source[0]), d2 = sq5::PointDistance(X2, source[0]);
  IntPoint x = X2;
  // When both crossings are equally far from the junction, the one nearer to the middle of the
  // source arc wins, and X2 if that is a tie too.
  if (std::fabs(d1 - d2) < kKernelEpsilon) {
    if (sq5::PointDistance(X1, source[1]) < sq5::PointDistance(X2, source[1])) x = X1;
  } else if (d1 < d2) {
    x = X1;
  }
  if (TrimArcAt(0, P, x) != 0 || TrimArcAt(1, C, x) != 0) return kKernelDegenerate;
  return kKernelOk;
}

int IntersectCircles3P(const IntPoint arcA[3], const IntPoint arcB[3], IntPoint* X1,
                       IntPoint* X2) {
  double ax, ay, bx, by;
  if (CircleFrom3Points(arcA[0].x, arcA[0].y, arcA[1].x, arcA[1].y, arcA[2].x, arcA[2].y, &ax, &ay) != 0 ||
      CircleFrom3Points(arcB[0].x, arcB[0].y, arcB[1].x, arcB[1].y, arcB[2].x, arcB[2].y, &bx, &by) != 0) {
    return 0;
  }
  double ra = std::hypot(arcA[0].x - ax, arcA[0].y - ay);
  double rb = std::hypot(arcB[0].x - bx, arcB[0].y - by);
  double d = std::hypot(bx - ax, by - ay);
  if (d < kKernelEpsilon) return 0;
  double ux = (bx - ax) / d, uy = (by - ay) / d;
  double big = ra > rb ? ra : rb, small = ra > rb ? rb : ra;
  if (std::fabs(d - (ra + rb)) < kKernelEpsilon) {
    *X1 = IntPoint{RoundHalfAway(ax + ux * ra), RoundHalfAway(ay + uy * ra)};
    return 1;
  }
  if (std::fabs(big - (d + small)) < kKernelEpsilon) {
    // With inner contact the touching point lies beyond the smaller centre. Radii 10 and 4 with
    // centres 6 apart put it 10 from A's centre if A is the larger; if B is, the negative sign
    // turns it away from B.
    double s = ra >= rb ? ra : -ra;
    *X1 = IntPoint{RoundHalfAway(ax + ux * s), RoundHalfAway(ay + uy * s)};
    return 1;
  }
  if (d > ra + rb || big > d + small) return 0;
  // a is the distance from A's centre to the common chord and h half that chord: two radii of 5
  // with centres 6 apart give 3 and 4. Rounding can make h2 slightly negative near contact.
  double a = (d * d + ra * ra - rb * rb) / (2 * d);
  double h2 = ra * ra - a * a;
  double h = h2 > 0 ? std::sqrt(h2) : 0;
  double px = ax + ux * a, py = ay + uy * a;
  *X1 = IntPoint{RoundHalfAway(px - uy * h), RoundHalfAway(py + ux * h)};
  *X2 = IntPoint{RoundHalfAway(px + uy * h), RoundHalfAway(py - ux * h)};
  return 2;
}

namespace {

// The chain result under construction. The first segment's count includes its start, later ones
// leave out the point shared with the segment before, so the counts add up to c.
struct ChainOut {
  IntPoint* out;
  int c;
  int capacity;
  ShapeSegment* segs;
  int sc;
  bool Put(IntPoint p) { return PutPoint(out, &c, capacity, p); }
};

// Joins the open offset arc P to the next normal arc C.
KernelResult JoinArcs(ChainOut* o, IntPoint P[3], IntPoint C[3], const IntPoint* source,
                      bool* compound) {
  IntPoint x1, x2;
  int hits = IntersectCircles3P(P, C, &x1, &x2);
  // Without a crossing P stays whole and a straight line bridges any gap to C. The new arc segment
  // begins with count 0, as its start is already stored and its other two points follow once its
  // own junction is settled.
  if (hits == 0) {
    if (!o->Put(P[1]) || !o->Put(P[2])) return kKernelTooManyPoints;
    o->segs[o->sc - 1].count += 2;
    if (!(P[2] == C[0])) {
      if (!o->Put(C[0])) return kKernelTooManyPoints;
      o->segs[o->sc++] = ShapeSegment{kSegmentPolyline, 1};
      *compound = true;
    }
    o->segs[o->sc++] = ShapeSegment{kSegmentArc, 0};
    return kKernelOk;
  }
  if (hits == 1) {
    if (TrimArcAt(0, P, x1) != 0 || TrimArcAt(1, C, x1) != 0) return kKernelDegenerate;
  } else if (TrimArcsAtJunction(P, C, source, x1, x2) != 0) {
    return kKernelDegenerate;
  }
  if (!o->Put(P[1]) || !o->Put(P[2])) return kKernelTooManyPoints;
  o->segs[o->sc - 1].count += 2;
  return kKernelOk;
}

}  // namespace

KernelResult OffsetArcChainPoints(int side, int distance, int n, const IntPoint* points,
                                  int capacity, int* count, IntPoint* out, int* isCompound,
                                  int* segCount, ShapeSegment* segments) {
  ChainOut o{out, 0, capacity, segments, 0};
  bool compound = false;
  // The previous arc: its start is stored, its other two points are pending because the next
  // junction may move them. Two arcs that cross give 1 + 2 + 2 = 5 points in a single arc segment.
  IntPoint P[3];
  bool prevCollapsed = false;
  int arcs = (n - 1) / 2;
  for (int k = 0; k < arcs; ++k) {
    IntPoint C[3];
    KernelResult r = OffsetArcPoints(side, distance, points + 2 * k, C);
    if (r != 0 && r != kKernelOffsetCollapse) return kKernelInvalidInput;
    bool collapsed = r == kKernelOffsetCollapse;
    if (k == 0) {
      if (!o.Put(C[0])) return kKernelTooManyPoints;
      o.segs[o.sc++] = ShapeSegment{collapsed ? kSegmentPolyline : kSegmentArc, 1};
      compound = collapsed;
    } else {
      if (o.c + 2 > capacity) return kKernelTooManyPoints;
      // A collapsed arc is represented by its centre alone, so consecutive centres are further
      // vertices of one polyline.
      if (collapsed && prevCollapsed) {
        if (!o.Put(C[0])) return kKernelTooManyPoints;
        o.segs[o.sc - 1].count += 1;
      } else if (collapsed) {
        if (!o.Put(P[1]) || !o.Put(P[2]) || !o.Put(C[0])) return kKernelTooManyPoints;
        o.segs[o.sc - 1].count += 2;
        o.segs[o.sc++] = ShapeSegment{kSegmentPolyline, 1};
        compound = true;
      } else if (prevCollapsed) {
        if (!o.Put(C[0])) return kKernelTooManyPoints;
        o.segs[o.sc - 1].count += 1;
        o.segs[o.sc++] = ShapeSegment{kSegmentArc, 0};
      } else {
        r = JoinArcs(&o, P, C, points + 2 * k, &compound);
        if (r != 0) return r;
      }
    }
    for (int i = 0; i < 3; ++i) P[i] = C[i];
    prevCollapsed = collapsed;
  }
  if (!prevCollapsed) {
    if (!o.Put(P[1]) || !o.Put(P[2])) return kKernelTooManyPoints;
    o.segs[o.sc - 1].count += 2;
  }
  *count = o.c;
  *isCompound = compound ? 1 : 0;
  *segCount = o.sc;
  return kKernelOk;
}

KernelResult OffsetArcChain(int side, int distance, int mode, int n, const IntPoint* points,
                            int capacity, int* count, IntPoint* out, int* isCompound,
                            int* segCount, ShapeSegment** segments) {
  *count = 0;
  *isCompound = 0;
  *segCount = 0;
  *segments = nullptr;
  if (!points || distance < 0 || capacity < 3 || (mode != 0 && mode != 1)) return kKernelInvalidInput;
  KernelResult r = CheckArcResult(mode, n, points);
  if (r != 0) return r;
  if (side == 0) return sq5::CopyOffsetSource(n, points, capacity, count, out);
  WorkArray<IntPoint> abs(n);
  if (!abs) return kKernelNoMemory;
  sq5::RelativeToAbsolute(n, points, abs.get());
  // A single arc has no neighbour to be bridged to, so its collapse is returned as a result code
  // instead of becoming a polyline.
  if (mode == 0 || n == 3) {
    r = OffsetArcPoints(side, distance, abs.get(), out);
    if (r != 0) return r;
    sq5::AbsoluteToRelative(3, out, out);
    *count = 3;
    return CheckArcResult(mode, 3, out);
  }
  // The first arc opens one segment and each later arc at most two, so n - 1 entries suffice: n =
  // 7 means three arcs and at most five segments.
  WorkArray<ShapeSegment> segs(n - 1);
  if (!segs) return kKernelNoMemory;
  int c = 0, compound = 0, sc = 0;
  int box[4];
  r = OffsetArcChainPoints(side, distance, n, abs.get(), capacity, &c, out, &compound, &sc, segs.get());
  if (r != 0) return r;
  sq5::AbsoluteToRelative(c, out, out);
  if (compound) {
    r = GetCompoundExtent(c, out, sc, segs.get(), &box[0], &box[1], &box[2], &box[3]);
  } else {
    r = CheckArcResult(1, c, out);
  }
  if (r != 0) return r;
  *count = c;
  // Only a compound result passes the segment list to the caller, who then has to free it; a plain
  // chain reports no segments.
  if (compound) {
    *isCompound = 1;
    *segCount = sc;
    *segments = segs.Release();
  }
  return kKernelOk;
}
