/*
 * Offsets compound curves whose segments are polylines, arc chains or splines. OffsetCompound cuts
 * the source at the segment borders, offsets each piece on its own and has AppendPiece join it to
 * the end of the growing result; CloseResult then joins the two ends of a closed curve. For each
 * junction JoinOffsetPieces picks a routine by the two kinds, which trims the pieces at a
 * crossing, finds a corner point or leaves a gap. The mode it reports decides which points and
 * segments are added. Joins work on copies, and the caller's buffer is filled only once the result
 * is complete.
 */
#include "kernel/offset_compound.h"

#include <cmath>
#include <cstdlib>
#include <vector>

#include "kernel/arc_sweep.h"
#include "kernel/arcs.h"
#include "kernel/extents.h"
#include "kernel/offset.h"
#include "kernel/offset_spline.h"
#include "kernel/outline_support.h"
#include "kernel/primitives.h"
#include "kernel/rounding.h"
#include "kernel/splines.h"

namespace {

using sq5::WorkArray;

IntPoint Midpoint(IntPoint a, IntPoint b) {
  return IntPoint{static_cast<int32_t>((static_cast<int64_t>(a.x) + b.x) / 2),
                  static_cast<int32_t>((static_cast<int64_t>(a.y) + b.y) / 2)};
}

// Both pairs are taken as endless lines, so the crossing may lie beyond the given points, as the
// corner between two separated pieces does.
bool LinesCross(IntPoint a0, IntPoint a1, IntPoint b0, IntPoint b1, IntPoint* x) {
  int la[4] = {a0.x, a0.y, a1.x, a1.y};
  int lb[4] = {b0.x, b0.y, b1.x, b1.y};
  return IntersectLines(la, lb, x) == 0;
}

// Gives a second point for a line through p in direction t. The factor 100 preserves the direction
// through rounding: (0.6, 0.8) becomes (60, 80), where it would otherwise round to (1, 1).
IntPoint Along(IntPoint p, RealPoint t) {
  return IntPoint{p.x + RoundHalfAway(100 * t.x), p.y + RoundHalfAway(100 * t.y)};
}

// Of two crossings the one nearer to ref; tie goes to the first or second.
IntPoint Nearer(IntPoint x1, IntPoint x2, IntPoint ref, bool tieFirst) {
  double d1 = sq5::PointDistance(x1, ref), d2 = sq5::PointDistance(x2, ref);
  if (d1 == d2) return tieFirst ? x1 : x2;
  return d1 < d2 ? x1 : x2;
}

// Removes the first k points of a list of *count points.
void DropFront(IntPoint* p, int* count, int k) {
  for (int i = k; i < *count; ++i) p[i - k] = p[i];
  *count -= k;
}

// Tangent at the first (end = false) or last point of a spline piece.
bool SplineEndTangent(int count, const IntPoint* s, bool end, RealPoint* t) {
  WorkArray<RealPoint> tan(count);
  if (!tan || ComputeRunTangents(count, s, tan.get()) != 0) return false;
  // The index runs one behind the points: -1 stands for the first point and count - 2 for the
  // last.
  GetSplineTangent(end ? count - 2 : -1, t, count - 1, tan.get());
  return true;
}

// Samples of spline segment i (points i .. i + 1) as offsets from point i.
bool SampleSplineSegment(int count, const IntPoint* s, int i, IntPoint** samples, int* n) {
  // The tangents come from the whole piece, so that the samples follow the curve as its
  // neighbouring points shape it. The segment is moved to the origin, so users have to add point
  // i, and they free the samples.
  WorkArray<RealPoint> tan(count);
  if (!tan || ComputeRunTangents(count, s, tan.get()) != 0) return false;
  const double step = 1.0;
  IntPoint p0{0, 0}, p1{s[i + 1].x - s[i].x, s[i + 1].y - s[i].y};
  RealPoint t0, t1;
  GetSplineTangent(i - 1, &t0, count - 1, tan.get());
  GetSplineTangent(i, &t1, count - 1, tan.get());
  return SampleHermiteSegment(&p0, &p1, &t0, &t1, &step, samples, n) == 0;
}

}  // namespace

int IntersectLineCircle3P(const IntPoint line[2], const IntPoint arc[3], IntPoint* X1,
                          IntPoint* X2) {
  double cx = 0, cy = 0;
  if (CircleFrom3Points(arc[0].x, arc[0].y, arc[1].x, arc[1].y, arc[2].x, arc[2].y, &cx, &cy) != 0) {
    return 0;
  }
  double r = std::hypot(arc[0].x - cx, arc[0].y - cy);
  double dx = static_cast<double>(line[1].x) - line[0].x;
  double dy = static_cast<double>(line[1].y) - line[0].y;
  // A vertical line has no slope and is solved directly. For radius 5 about the origin and x = 3,
  // s is 4 and the points are (3, 4) and (3, -4). The horizontal case below works likewise and
  // keeps the line's exact y.
  if (std::fabs(dx) < kKernelEpsilon) {
    double t = line[0].x - cx;
    if (std::fabs(t) > r) return 0;
    if (r - std::fabs(t) < kKernelEpsilon) {
      *X1 = IntPoint{line[0].x, RoundHalfAway(cy)};
      return 1;
    }
    double s = std::sqrt(r * r - t * t);
    *X1 = IntPoint{line[0].x, RoundHalfAway(cy + s)};
    *X2 = IntPoint{line[0].x, RoundHalfAway(cy - s)};
    return 2;
  }
  if (std::fabs(dy) < kKernelEpsilon) {
    double t = line[0].y - cy;
    if (std::fabs(t) > r) return 0;
    if (r - std::fabs(t) < kKernelEpsilon) {
      *X1 = IntPoint{RoundHalfAway(cx), line[0].y};
      return 1;
    }
    double s = std::sqrt(r * r - t * t);
    *X1 = IntPoint{RoundHalfAway(cx - s), line[0].y};
    *X2 = IntPoint{RoundHalfAway(cx + s), line[0].y};
    return 2;
  }
  // The line y = mx + b is put into the circle's equation. Radius 5 about the origin with y = x +
  // 1 gives 2x^2 + 2x - 24 = 0, so x is 3 or -4 and the points are (3, 4) and (-4, -3).
  double m = dy / dx, b = line[0].y - m * line[0].x;
  double r1 = 0, r2 = 0;
  int roots = SolveQuadratic(m * m + 1, 2 * (m * (b - cy) - cx),
                             (b - cy) * (b - cy) + cx * cx - r * r, &r1, &r2);
  if (roots >= 1) *X1 = IntPoint{RoundHalfAway(r1), RoundHalfAway(m * r1 + b)};
  if (roots == 2) *X2 = IntPoint{RoundHalfAway(r2), RoundHalfAway(m * r2 + b)};
  return roots;
}

KernelResult DiscretiseArcAtStep(int mode, const IntPoint arc[3], double step, IntPoint** out,
                                 int* count) {
  sq5::ArcGeometry g;
  KernelResult r = sq5::GetArcGeometry(arc[0], arc[1], arc[2], &g);
  if (r != 0) return r;
  if (!(step < g.r)) return kKernelDegenerate;
  double sweep = mode == 0 ? (g.side == 1 ? kTwoPi : -kTwoPi) : g.sweep;
  // One piece more than whole steps fit keeps the pieces within the step. A half circle of radius
  // 10 is 31.4 long, so a step of 2 gives 16 pieces and 17 points. The cap, applied before the
  // cast to int, can make the pieces longer.
  double steps = std::trunc(std::fabs(sweep) * g.r / step) + 1;
  int k = steps > kMaxListPoints ? kMaxListPoints : static_cast<int>(steps);
  IntPoint* p = static_cast<IntPoint*>(std::malloc(sizeof(IntPoint) * (k + 1)));
  if (!p) return kKernelNoMemory;
  p[0] = arc[0];
  for (int i = 1; i < k; ++i) p[i] = sq5::PointOnCircle(g.cx, g.cy, g.r, g.a0 + i * sweep / k);
  p[k] = mode == 0 ? arc[0] : arc[2];
  *out = p;
  *count = k + 1;
  return kKernelOk;
}

KernelResult DensifyPolylineCapped(int n, const IntPoint* points, double* step, int* count,
                                   IntPoint** out) {
  if (n < 1 || !(*step > 0)) return kKernelInvalidInput;
  double total = 0;
  for (int i = 0; i + 1 < n; ++i) total += sq5::PointDistance(points[i], points[i + 1]);
  // The parts of all segments add up to at most trunc(total / step) + n - 1, so together with the
  // start point they fit into c entries.
  double c = std::trunc(total / *step) + n + 1;
  if (c > kMaxListPoints) {
    *step = std::trunc(c / kMaxListPoints) * *step * 1.1;
    c = std::trunc(total / *step) + n + 1;
  }
  IntPoint* p = static_cast<IntPoint*>(std::malloc(sizeof(IntPoint) * (static_cast<size_t>(c) + 1)));
  if (!p) return kKernelNoMemory;
  int k = 0;
  p[k++] = points[0];
  for (int i = 0; i + 1 < n; ++i) {
    double dx = static_cast<double>(points[i + 1].x) - points[i].x;
    double dy = static_cast<double>(points[i + 1].y) - points[i].y;
    double len = std::hypot(dx, dy);
    if (len <= kKernelEpsilon) continue;
    // A length of 5 at step 2 gives three parts, each shorter than the step. Points are measured
    // from the segment's start, so rounding does not build up and the last part lands on the
    // vertex itself.
    int parts = static_cast<int>(len / *step) + 1;
    for (int j = 1; j <= parts; ++j) {
      p[k++] = IntPoint{points[i].x + RoundHalfAway(dx * j / parts), points[i].y + RoundHalfAway(dy * j / parts)};
    }
  }
  *out = p;
  *count = k;
  return kKernelOk;
}

// Returns 0 when the pieces touch or cross, 1 when their end segments meet if lengthened, 2 when
// join is only a midpoint, and -1 on failure.
int JoinPolylinePieces(int searchA, int searchB, int mode, int* countA, int* countB,
                       IntPoint* A, IntPoint* B, IntPoint* join) {
  int ca = *countA, cb = *countB;
  if (ca < 2 || cb < 2) return -1;
  if (A[ca - 1] == B[0]) {
    *join = B[0];
    return 0;
  }
  int ia = -1, ib = -1;
  if (FindPolylineCrossing(1, searchA, searchB, ca, cb, A, B, &ia, &ib) != 0) {
    if (LinesCross(A[ca - 2], A[ca - 1], B[0], B[1], join)) return 1;
    *join = Midpoint(A[ca - 1], B[0]);
    return 2;
  }
  if (!LinesCross(A[ia], A[ia + 1], B[ib], B[ib + 1], join)) return -1;
  // A keeps its points up to index ia and then ends in the crossing, while B starts with it. With
  // ia = 3, A is left with five points, the fifth being join. The cut can fall very near a
  // neighbouring point, hence the clean-up.
  if (mode == 2) {
    A[ia + 1] = *join;
    *countA = ia + 2;
    B[ib] = *join;
    DropFront(B, countB, ib);
    RemoveNearPoints(countA, A);
    RemoveNearPoints(countB, B);
  }
  return 0;
}

namespace {

// Trims polyline and arc piece at the crossing of line segment ia with the
// circle of the junction arc starting at f.
int JoinArcPiecesTrim(int order, int ia, int f, int mode, int* countLine, int* countArc,
                      IntPoint* line, IntPoint* arc, IntPoint* join) {
  IntPoint x1, x2;
  int hits = IntersectLineCircle3P(line + ia, arc + f, &x1, &x2);
  if (hits == 0) return -1;
  IntPoint end = order == 1 ? line[ia + 1] : line[ia];
  *join = hits == 1 ? x1 : Nearer(x1, x2, end, true);
  if (mode != 2) return 0;
  // The line comes first: it ends at the crossing, the arc's start moves there and arcs before f
  // are dropped. In the other order the arc's end moves and the line loses its front.
  if (order == 1) {
    line[ia + 1] = *join;
    *countLine = ia + 2;
    if (TrimArcAt(1, arc + f, *join) != 0) return -1;
    DropFront(arc, countArc, f);
  } else {
    if (TrimArcAt(0, arc + f, *join) != 0) return -1;
    *countArc = f + 3;
    line[ia] = *join;
    DropFront(line, countLine, ia);
  }
  // Only the line is thinned out; removing a point from the arc list would break its grouping into
  // three points per arc.
  RemoveNearPoints(countLine, line);
  return 0;
}

// No crossing near the junction: the arc is moved onto the line (1), or a
// corner is made with the arc's tangent (2), or the midpoint is taken (3).
int JoinArcPiecesCross(int order, int* countLine, int* countArc, IntPoint* line, IntPoint* arc,
                       IntPoint* join) {
  int cl = *countLine, ca = *countArc;
  IntPoint seg[2] = {order == 1 ? line[cl - 2] : line[0], order == 1 ? line[cl - 1] : line[1]};
  IntPoint* junctionArc = order == 1 ? arc : arc + ca - 3;
  int arcIndex = order == 1 ? 0 : 2;
  IntPoint arcPoint = junctionArc[arcIndex];
  IntPoint linePoint = order == 1 ? line[cl - 1] : line[0];
  IntPoint x1, x2;
  int hits = IntersectLineCircle3P(seg, junctionArc, &x1, &x2);
  // Even the lengthened line misses the circle, so the tangent at the arc's end stands in for the
  // arc. Neither piece is changed in the two outcomes below.
  if (hits == 0) {
    double angle = 0, cx = 0, cy = 0;
    if (GetArcTangentAngle(junctionArc, arcIndex, &angle, &cx, &cy) != 0) return -1;
    IntPoint tip{arcPoint.x + RoundHalfAway(100 * std::cos(angle)),
                 arcPoint.y + RoundHalfAway(100 * std::sin(angle))};
    if (LinesCross(arcPoint, tip, seg[0], seg[1], join)) return 2;
    *join = Midpoint(arcPoint, linePoint);
    return 3;
  }
  IntPoint ref = order == 1 ? line[cl - 1] : line[1];
  *join = hits == 1 ? x1 : Nearer(x1, x2, ref, false);
  // Only the arc moves, whatever the mode. The line keeps its end, and AppendPiece bridges what is
  // left between the two.
  if (TrimArcAt(order == 1 ? 1 : 0, junctionArc, *join) != 0) return -1;
  return 1;
}

}  // namespace

int JoinArcPieces(int order, int searchLine, int arcsToTry, int mode, int* countLine,
                  int* countArc, IntPoint* line, IntPoint* arc, IntPoint* join) {
  int cl = *countLine, ca = *countArc;
  if (cl < 2 || ca < 3) return -1;
  IntPoint lp = order == 1 ? line[cl - 1] : line[0];
  IntPoint ap = order == 1 ? arc[0] : arc[ca - 1];
  // A gap of up to 3 units on each axis counts as touching. Nothing is moved; the result 0 makes
  // AppendPiece drop the second piece's first point, so that piece continues from the end of the
  // first.
  if (std::abs(static_cast<int64_t>(lp.x) - ap.x) <= 3 && std::abs(static_cast<int64_t>(lp.y) - ap.y) <= 3) {
    *join = lp;
    return 0;
  }
  if ((ca - 1) / 2 < arcsToTry) return -1;
  int f = order == 1 ? 0 : ca - 3;
  IntPoint* pts = nullptr;
  int np = 0;
  // The chords only serve to find which line segment crosses the arc. A junction arc with a radius
  // of 2 or less fails here.
  if (DiscretiseArcAtStep(1, arc + f, 2.0, &pts, &np) != 0) return -1;
  int ia = -1, ib = -1;
  bool crossing = FindPolylineCrossing(order, searchLine, np, cl, np, line, pts, &ia, &ib) == 0;
  std::free(pts);
  if (crossing) return JoinArcPiecesTrim(order, ia, f, mode, countLine, countArc, line, arc, join);
  return JoinArcPiecesCross(order, countLine, countArc, line, arc, join);
}

int JoinPieceWithArc(int order, int arcsToTry, int searchSpline, int mode, int* countArc,
                     int* countSpline, IntPoint* arc, IntPoint* spline, IntPoint* join) {
  int ca = *countArc, cs = *countSpline;
  if (ca < 3 || cs < 2) return -1;
  IntPoint ap = order == 1 ? arc[ca - 1] : arc[0];
  IntPoint sp = order == 1 ? spline[0] : spline[cs - 1];
  if (ap == sp) {
    *join = ap;
    return 0;
  }
  if ((ca - 1) / 2 < arcsToTry) return -1;
  int f = order == 1 ? ca - 3 : 0;
  IntPoint* junctionArc = arc + f;
  IntPoint* pts = nullptr;
  int np = 0;
  if (DiscretiseArcAtStep(1, junctionArc, 2.0, &pts, &np) != 0) return -1;
  int ia = -1, ib = -1;
  // The piece that comes first is searched near its end.
  bool crossing = order == 1
                      ? FindPolylineCrossing(1, np, searchSpline, np, cs, pts, spline, &ia, &ib) == 0
                      : FindPolylineCrossing(1, searchSpline, np, cs, np, spline, pts, &ib, &ia) == 0;
  std::free(pts);
  RealPoint t;
  if (!SplineEndTangent(cs, spline, order == 2, &t)) return -1;
  if (crossing) {
    IntPoint* fine = nullptr;
    int nf = 0;
    // The crossing was found on chords and on the spline's own points, which follow the curves
    // only roughly. Both are sampled again at a step of 1 and the closest pair of samples gives
    // the join. The spline samples are relative, so spline[ib] goes in as their origin.
    if (DiscretiseArcAtStep(1, junctionArc, 1.0, &fine, &nf) != 0) return -1;
    IntPoint* samples = nullptr;
    int ns = 0;
    bool ok = SampleSplineSegment(cs, spline, ib, &samples, &ns) &&
              FindClosestPointPair(nf, ns, IntPoint{0, 0}, spline[ib], fine, samples, join) == 0;
    std::free(fine);
    std::free(samples);
    if (!ok) return -1;
    if (mode != 2) return 0;
    if (TrimArcAt(order == 1 ? 0 : 1, junctionArc, *join) != 0) return -1;
    if (order == 1) {
      spline[ib] = *join;
      DropFront(spline, countSpline, ib);
    } else {
      spline[ib + 1] = *join;
      *countSpline = ib + 2;
    }
    RemoveNearPoints(countSpline, spline);
    return 0;
  }
  // Without a crossing the spline is continued along its end tangent. If that line meets the
  // circle, only the arc is moved to the meeting point, and the gap to the spline is left for the
  // caller.
  IntPoint tip = Along(sp, t);
  IntPoint line[2] = {sp, tip};
  IntPoint x1, x2;
  int hits = IntersectLineCircle3P(line, junctionArc, &x1, &x2);
  if (hits > 0) {
    *join = hits == 1 ? x1 : Nearer(x1, x2, ap, false);
    if (TrimArcAt(order == 1 ? 0 : 1, junctionArc, *join) != 0) return -1;
    return 1;
  }
  double angle = 0, cx = 0, cy = 0;
  int arcIndex = order == 1 ? 2 : 0;
  if (GetArcTangentAngle(junctionArc, arcIndex, &angle, &cx, &cy) != 0) return -1;
  IntPoint arcTip{ap.x + RoundHalfAway(100 * std::cos(angle)), ap.y + RoundHalfAway(100 * std::sin(angle))};
  if (LinesCross(sp, tip, ap, arcTip, join)) return 2;
  *join = Midpoint(ap, sp);
  return 3;
}

int JoinSplinePieces(int order, int searchLine, int searchSpline, int mode, int* countLine,
                     int* countSpline, IntPoint* line, IntPoint* spline, IntPoint* join) {
  int cl = *countLine, cs = *countSpline;
  if (cl < 2 || cs < 2) return -1;
  IntPoint lp = order == 1 ? line[cl - 1] : line[0];
  IntPoint sp = order == 1 ? spline[0] : spline[cs - 1];
  if (lp == sp) {
    *join = lp;
    return 0;
  }
  int ia = -1, ib = -1;
  bool crossing = FindPolylineCrossing(order, searchLine, searchSpline, cl, cs, line, spline, &ia, &ib) == 0;
  RealPoint t;
  if (!SplineEndTangent(cs, spline, order == 2, &t)) return -1;
  if (!crossing) {
    IntPoint s0 = order == 1 ? line[cl - 2] : line[0];
    IntPoint s1 = order == 1 ? line[cl - 1] : line[1];
    if (LinesCross(s0, s1, sp, Along(sp, t), join)) return 1;
    *join = Midpoint(lp, sp);
    return 2;
  }
  double step = 1.0;
  IntPoint* dense = nullptr;
  int nd = 0;
  IntPoint* samples = nullptr;
  int ns = 0;
  // Segment ia is split into short steps so that it can be compared with the spline samples point
  // by point. The chain stops at the first failure; a pointer not yet reached is still null, which
  // free accepts.
  bool ok = DensifyPolylineCapped(2, line + ia, &step, &nd, &dense) == 0 &&
            SampleSplineSegment(cs, spline, ib, &samples, &ns) &&
            FindClosestPointPair(nd, ns, IntPoint{0, 0}, spline[ib], dense, samples, join) == 0;
  std::free(dense);
  std::free(samples);
  if (!ok) return -1;
  if (mode != 2) return 0;
  if (order == 1) {
    line[ia + 1] = *join;
    *countLine = ia + 2;
    spline[ib] = *join;
    DropFront(spline, countSpline, ib);
  } else {
    spline[ib + 1] = *join;
    *countSpline = ib + 2;
    line[ia] = *join;
    DropFront(line, countLine, ia);
  }
  RemoveNearPoints(countLine, line);
  RemoveNearPoints(countSpline, spline);
  return 0;
}

namespace {

// A moved arc (1) and a midpoint (3) both leave a gap, so they count as plain and get a straight
// bridge. A negative result maps there too, but JoinOffsetPieces rejects it before the mode is
// used.
int MapArcResult(int r) {
  if (r == 0) return kJoinTrimmed;
  if (r == 2) return kJoinCorner;
  return kJoinPlain;
}

int JoinArcArc(IntPoint junction, int countA, IntPoint* A, IntPoint* B) {
  IntPoint* a = A + countA - 3;
  IntPoint x1, x2;
  int hits = IntersectCircles3P(a, B, &x1, &x2);
  if (hits == 0) return kJoinPlain;
  IntPoint x = hits == 1 ? x1 : Nearer(x1, x2, junction, true);
  if (TrimArcAt(0, a, x) != 0 || TrimArcAt(1, B, x) != 0) return -1;
  return kJoinTrimmed;
}

}  // namespace

KernelResult JoinOffsetPieces(int distance, int sourceX, int sourceY, int countA, int kindA,
                              IntPoint* A, int countB, int kindB, IntPoint* B, int* mode,
                              int* newCountA, int* newCountB, int* joinX, int* joinY) {
  *newCountA = countA;
  *newCountB = countB;
  IntPoint join{0, 0};
  IntPoint junction{sourceX, sourceY};
  // The search lengths are capped at 5 for polylines and 7 for splines, and at the piece's own
  // count when it is shorter.
  auto min5 = [](int c) { return c < 5 ? c : 5; };
  auto min7 = [](int c) { return c < 7 ? c : 7; };
  int r = -1;
  int m = 0;
  if (kindA == kSegmentPolyline && kindB == kSegmentPolyline) {
    r = JoinPolylinePieces(min5(countA), min5(countB), 2, newCountA, newCountB, A, B, &join);
    m = r == 0 ? kJoinTrimmed : (r == 1 ? kJoinCorner : kJoinPlain);
  } else if (kindA == kSegmentPolyline && kindB == kSegmentArc) {
    r = JoinArcPieces(1, min5(countA), 1, 2, newCountA, newCountB, A, B, &join);
    m = MapArcResult(r);
  } else if (kindA == kSegmentArc && kindB == kSegmentPolyline) {
    // The line routine takes the line as its first list even when the arc comes first on the
    // curve. Order 2 tells it so, and lists and counts must be swapped together.
    r = JoinArcPieces(2, min5(countB), 1, 2, newCountB, newCountA, B, A, &join);
    m = MapArcResult(r);
  } else if (kindA == kSegmentPolyline && kindB == kSegmentSpline) {
    r = JoinSplinePieces(1, min5(countA), min7(countB), 2, newCountA, newCountB, A, B, &join);
    m = r == 0 ? kJoinTrimmed : (r == 1 ? kJoinCorner : kJoinPlain);
  } else if (kindA == kSegmentSpline && kindB == kSegmentPolyline) {
    r = JoinSplinePieces(2, min5(countB), min7(countA), 2, newCountB, newCountA, B, A, &join);
    m = r == 0 ? kJoinTrimmed : (r == 1 ? kJoinCorner : kJoinPlain);
  } else if (kindA == kSegmentArc && kindB == kSegmentSpline) {
    r = JoinPieceWithArc(1, 1, min7(countB), 2, newCountA, newCountB, A, B, &join);
    m = MapArcResult(r);
  } else if (kindA == kSegmentSpline && kindB == kSegmentArc) {
    r = JoinPieceWithArc(2, 1, min7(countA), 2, newCountB, newCountA, B, A, &join);
    m = MapArcResult(r);
  } else if (kindA == kSegmentSpline && kindB == kSegmentSpline) {
    r = JoinOffsetSplinePieces(min7(countA), min7(countB), 2, newCountA, newCountB, A, B, &join);
    m = r == 0 ? kJoinTrimmed : (r == 1 ? kJoinCorner : kJoinPlain);
  } else if (kindA == kSegmentArc && kindB == kSegmentArc) {
    r = countA >= 3 && countB >= 3 ? JoinArcArc(junction, countA, A, B) : -1;
    m = r;
    join = B[0];
  } else {
    return kKernelInvalidInput;
  }
  if (r < 0) return kKernelDegenerate;
  // A sharp junction can put the corner far out, so it is handed on with the limit factor of a
  // polyline's mitre: 30 units from the source junction at distance 10. The other modes keep their
  // point.
  if (m == kJoinCorner &&
      GetPointAtDistance(kOffsetCornerLimitFactor * distance, junction, &join) != 0) {
    return kKernelDegenerate;
  }
  *mode = m;
  *joinX = join.x;
  *joinY = join.y;
  return kKernelOk;
}

namespace {

// The growing result: absolute points and segments.
struct Result {
  // Neighbouring segments share a point that is stored once. The first segment's count includes
  // its start and later ones leave it out, so the counts add up to the number of points.
  std::vector<IntPoint> pts;
  std::vector<ShapeSegment> segs;
};

// Start index and kind of the tail that takes part in a join: the whole last
// segment for polylines and splines, its last arc for arc chains.
KernelResult TailOf(const Result& res, int* start, int* kind) {
  const ShapeSegment& last = res.segs.back();
  int total = static_cast<int>(res.pts.size());
  *kind = last.kind;
  if (last.kind == kSegmentArc) {
    *start = total - 3;
  } else if (last.kind == kSegmentPolyline || last.kind == kSegmentSpline) {
    *start = res.segs.size() == 1 ? 0 : total - 1 - last.count;
  } else {
    return kKernelInvalidInput;
  }
  return *start < 0 ? kKernelInvalidInput : kKernelOk;
}

// Replaces the tail from start with the count points of A.
void RewriteTail(Result* res, int start, int oldCount, const IntPoint* A, int count) {
  res->pts.resize(start);
  res->pts.insert(res->pts.end(), A, A + count);
  ShapeSegment& last = res->segs.back();
  // An arc tail is a single arc and keeps its three points, so only the other kinds change their
  // count.
  if (last.kind != kSegmentArc) last.count += count - oldCount;
}

// Offsets one source segment piece (relative list) by its kind.
KernelResult OffsetPiece(int side, int distance, int kind, int count, const IntPoint* piece,
                         int* outCount, IntPoint* out, int* isCompound, int* segCount,
                         ShapeSegment** segs) {
  *isCompound = 0;
  *segCount = 0;
  *segs = nullptr;
  // The capacity of 512 goes with the buffer of 513 points in OffsetCompound, as capacity + 1
  // points may be written. The piece counts as open even on a closed curve, because its ends are
  // joined later.
  if (kind == kSegmentPolyline) return OffsetPolyline(side, distance, 1, count, piece, 512, outCount, out);
  if (kind == kSegmentArc) {
    return OffsetArcChain(side, distance, 1, count, piece, 512, outCount, out, isCompound, segCount, segs);
  }
  if (kind == kSegmentSpline) {
    return OffsetSpline(side, distance, 1, count, piece, 512, outCount, out, isCompound, segCount, segs);
  }
  return kKernelInvalidInput;
}

KernelResult AppendPiece(int distance, IntPoint junction, Result* res, std::vector<IntPoint> piece,
                         int pieceKind, const std::vector<ShapeSegment>& pieceSegs) {
  if (res->pts.empty()) {
    res->pts = piece;
    res->segs = pieceSegs;
    return kKernelOk;
  }
  int tailStart = 0, tailKind = 0;
  KernelResult r = TailOf(*res, &tailStart, &tailKind);
  if (r != 0) return r;
  // Only the tail of the result and the first segment of the piece take part in the join. They are
  // copied because joining changes them in place.
  std::vector<IntPoint> A(res->pts.begin() + tailStart, res->pts.end());
  int firstCount = pieceSegs.front().count;
  int kindB = pieceSegs.front().kind;
  std::vector<IntPoint> B(piece.begin(), piece.begin() + firstCount);
  int mode = 0, na = 0, nb = 0, jx = 0, jy = 0;
  int ca = static_cast<int>(A.size());
  r = JoinOffsetPieces(distance, junction.x, junction.y, ca, tailKind, A.data(), firstCount, kindB,
                       B.data(), &mode, &na, &nb, &jx, &jy);
  if (r != 0) return r;
  (void)pieceKind;
  IntPoint join{jx, jy};
  RewriteTail(res, tailStart, ca, A.data(), na);
  IntPoint aEnd = res->pts.back();
  if (mode == kJoinCorner) {
    // A corner that coincides with either end would give a line of no length, so it is left out
    // and the connecting polyline counts one point instead of two.
    bool putJoin = !(join == aEnd) && !(join == B[0]);
    if (putJoin) res->pts.push_back(join);
    res->pts.push_back(B[0]);
    res->segs.push_back(ShapeSegment{kSegmentPolyline, putJoin ? 2 : 1});
    res->pts.insert(res->pts.end(), B.begin() + 1, B.begin() + nb);
  } else if (mode == kJoinTrimmed) {
    // B[0] stands for the same place as the end of A, so B goes on from its second point and no
    // connecting segment is needed.
    res->pts.insert(res->pts.end(), B.begin() + 1, B.begin() + nb);
  } else {
    if (!(aEnd == B[0])) {
      res->pts.push_back(B[0]);
      res->segs.push_back(ShapeSegment{kSegmentPolyline, 1});
    }
    res->pts.insert(res->pts.end(), B.begin() + 1, B.begin() + nb);
  }
  res->segs.push_back(ShapeSegment{kindB, nb - 1});
  res->pts.insert(res->pts.end(), piece.begin() + firstCount, piece.end());
  res->segs.insert(res->segs.end(), pieceSegs.begin() + 1, pieceSegs.end());
  return kKernelOk;
}

KernelResult CloseResult(int distance, IntPoint junction, Result* res) {
  int tailStart = 0, tailKind = 0;
  KernelResult r = TailOf(*res, &tailStart, &tailKind);
  if (r != 0) return r;
  int firstCount = res->segs.front().count;
  IntPoint first = res->pts.front();
  // Both ends can be trimmed independently only if the tail and the first segment share no more
  // than one point. With a first segment of 4 points the tail must start at index 3 or later;
  // otherwise any gap is simply bridged.
  bool separate = res->segs.size() > 1 && tailStart >= firstCount - 1;
  std::vector<IntPoint> A(res->pts.begin() + tailStart, res->pts.end());
  std::vector<IntPoint> B(res->pts.begin(), res->pts.begin() + firstCount);
  int ca = static_cast<int>(A.size());
  int mode = kJoinPlain, na = ca, nb = firstCount, jx = 0, jy = 0;
  if (separate) {
    r = JoinOffsetPieces(distance, junction.x, junction.y, ca, tailKind, A.data(), firstCount,
                         res->segs.front().kind, B.data(), &mode, &na, &nb, &jx, &jy);
    if (r != 0) return r;
  }
  IntPoint join{jx, jy};
  if (mode == kJoinCorner) {
    IntPoint aEnd = res->pts.back();
    bool putJoin = !(join == aEnd) && !(join == first);
    if (putJoin) res->pts.push_back(join);
    res->pts.push_back(first);
    res->segs.push_back(ShapeSegment{kSegmentPolyline, putJoin ? 2 : 1});
    return kKernelOk;
  }
  if (mode == kJoinTrimmed) {
    // The tail is rewritten first because its start index counts from the old front; replacing the
    // front before it would shift that index.
    RewriteTail(res, tailStart, ca, A.data(), na);
    std::vector<IntPoint> rebuilt(B.begin(), B.begin() + nb);
    rebuilt.insert(rebuilt.end(), res->pts.begin() + firstCount, res->pts.end());
    res->pts.swap(rebuilt);
    if (res->segs.front().kind != kSegmentArc) res->segs.front().count = nb;
    return kKernelOk;
  }
  if (!(res->pts.back() == first)) {
    res->pts.push_back(first);
    res->segs.push_back(ShapeSegment{kSegmentPolyline, 1});
  }
  return kKernelOk;
}

bool SegmentsValid(int n, int segCount, const ShapeSegment* segs) {
  if (segCount < 1 || !segs) return false;
  int64_t total = 0;
  for (int i = 0; i < segCount; ++i) {
    // The first segment needs at least its start point, while a later one may add none. The total
    // must equal n, so that walking the segments ends exactly on the last point.
    if (segs[i].count < (i == 0 ? 1 : 0)) return false;
    total += segs[i].count;
  }
  return total == n;
}

}  // namespace

KernelResult OffsetCompound(int side, int distance, int open, int n, const IntPoint* points,
                            int segCount, const ShapeSegment* segments, int capacity, int* count,
                            IntPoint* out, int* isCompound, int* segCountOut,
                            ShapeSegment** segmentsOut) {
  *segCountOut = 0;
  *segmentsOut = nullptr;
  int box[4];
  if (!points || distance < 0 || capacity < 3 || !SegmentsValid(n, segCount, segments)) {
    return kKernelInvalidInput;
  }
  KernelResult r = GetCompoundExtent(n, points, segCount, segments, &box[0], &box[1], &box[2], &box[3]);
  if (r != 0) return r;
  *isCompound = 1;
  if (side == 0) {
    // A copy of the segment list, so that the caller owns what it is given.
    if (n > capacity + 1) return kKernelTooManyPoints;
    WorkArray<ShapeSegment> copy(segCount);
    if (!copy) return kKernelNoMemory;
    for (int i = 0; i < segCount; ++i) copy[i] = segments[i];
    CopyPoints(out, points, n);
    *count = n;
    *segCountOut = segCount;
    *segmentsOut = copy.Release();
    return kKernelOk;
  }
  WorkArray<IntPoint> abs(n), piece(n + 1), offset(513);
  if (!abs || !piece || !offset) return kKernelNoMemory;
  sq5::RelativeToAbsolute(n, points, abs.get());
  Result res;
  int last = 0;
  for (int s = 0; s < segCount; ++s) {
    // A later segment starts on the last point of the one before. Counts 4 and 3 give points 0 to
    // 3 and then 3 to 6, a span of four.
    int from = s == 0 ? 0 : last;
    int span = s == 0 ? segments[s].count : segments[s].count + 1;
    IntPoint junction = abs[from];
    last = from + span - 1;
    piece[0] = abs[from];
    for (int i = 1; i < span; ++i) piece[i] = IntPoint{abs[from + i].x - abs[from + i - 1].x, abs[from + i].y - abs[from + i - 1].y};
    int oc = 0, pc = 0, psc = 0;
    ShapeSegment* psegs = nullptr;
    r = OffsetPiece(side, distance, segments[s].kind, span, piece.get(), &oc, offset.get(), &pc, &psc, &psegs);
    // A collapsed piece is dropped. The next piece is joined directly to whatever was kept before
    // it, with its own start as the junction.
    if (r == kKernelOffsetCollapse) continue;
    if (r != 0) {
      std::free(psegs);
      return r;
    }
    std::vector<ShapeSegment> pieceSegs;
    // An arc chain or spline may come back as several segments, of which only the first takes part
    // in the join.
    if (pc) {
      pieceSegs.assign(psegs, psegs + psc);
    } else {
      pieceSegs.push_back(ShapeSegment{segments[s].kind, oc});
    }
    std::free(psegs);
    if (oc < 2) return kKernelInvalidInput;
    // A join can add a corner point and closing up to two more, so some room is held back here;
    // the final count is tested again below.
    if (static_cast<int64_t>(res.pts.size()) + oc > capacity - 2) return kKernelTooManyPoints;
    std::vector<IntPoint> pts(oc);
    sq5::RelativeToAbsolute(oc, offset.get(), pts.data());
    r = AppendPiece(distance, junction, &res, std::move(pts), segments[s].kind, pieceSegs);
    if (r != 0) return r;
  }
  if (res.pts.size() < 2) return kKernelInvalidInput;
  if (!open) {
    r = CloseResult(distance, abs[0], &res);
    if (r != 0) return r;
  }
  int c = static_cast<int>(res.pts.size());
  if (c > capacity + 1) return kKernelTooManyPoints;
  sq5::AbsoluteToRelative(c, res.pts.data(), out);
  int sc = static_cast<int>(res.segs.size());
  // This check comes before the segment list is handed over, so a failure leaves the caller with
  // nothing to free.
  r = GetCompoundExtent(c, out, sc, res.segs.data(), &box[0], &box[1], &box[2], &box[3]);
  if (r != 0) return r;
  WorkArray<ShapeSegment> segs(sc);
  if (!segs) return kKernelNoMemory;
  for (int i = 0; i < sc; ++i) segs[i] = res.segs[i];
  *count = c;
  *segCountOut = sc;
  *segmentsOut = segs.Release();
  return kKernelOk;
}
