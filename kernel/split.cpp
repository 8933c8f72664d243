/*
 * Cuts a shape, held as a list of relative points, into two open pieces at one or two picked
 * positions. SplitElementAtPoint is the entry: it validates the input, makes absolute points and a
 * zoomed copy, and has the hit test confirm the positions against that copy. Dispatch then picks
 * the splitter for the kind, which appends points, and segments for compounds, to a shared Pieces
 * record. The splitters try nearby vertices first or search for the nearest segment, curve sample
 * or arc, and work in absolute points throughout. At the end the pieces are turned back into
 * relative lists and handed to the caller.
 */
#include "kernel/split.h"

#include <cmath>
#include <cstdlib>

#include "kernel/arc_sweep.h"
#include "kernel/arcs.h"
#include "kernel/extents.h"
#include "kernel/hit_test.h"
#include "kernel/outline_support.h"
#include "kernel/primitives.h"
#include "kernel/rounding.h"
#include "kernel/splines.h"

namespace {

using sq5::WorkArray;

// The two result pieces; point arrays of n + 1 entries, segment arrays of
// segCount + 2 entries.
struct Pieces {
  // The counts c1, c2, sc1 and sc2 double as write positions, so they must be zero before a
  // splitter starts to append. s1 and s2 are allocated for compound kinds only.
  IntPoint* p1;
  int c1;
  IntPoint* p2;
  int c2;
  ShapeSegment* s1;
  int sc1;
  ShapeSegment* s2;
  int sc2;
};

// Measures in view units, so the box covers fewer shape units as the zoom grows. Truncation lets a
// distance just under 6 still pass the limit of 5: an offset of 2 at zoom 2.9 gives 5.8, which
// truncates to 5 and is accepted, while zoom 3 gives 6 and is not.
bool InVertexBox(IntPoint v, IntPoint pos, double zoom) {
  double dx = std::fabs(static_cast<double>(v.x) - pos.x) * zoom;
  double dy = std::fabs(static_cast<double>(v.y) - pos.y) * zoom;
  return std::trunc(dx) <= kSplitVertexBox && std::trunc(dy) <= kSplitVertexBox;
}

// First (or last) of the vertices 0..count-1 in the pick box; -1 when none.
int FindVertex(IntPoint pos, int count, const IntPoint* p, double zoom, bool last) {
  // Takes vertices by index order and not by distance, so when several lie in the box the choice
  // rests on the last flag alone.
  int found = -1;
  for (int i = 0; i < count; ++i) {
    if (!InVertexBox(p[i], pos, zoom)) continue;
    found = i;
    if (!last) break;
  }
  return found;
}

// Appends at *c and advances it. Room is not checked, so the caller must size the array for the
// whole piece.
void Put(IntPoint* out, int* c, IntPoint p) { out[(*c)++] = p; }
// Both ends are inclusive, and from > to copies nothing. The closed splitters rely on that when a
// cut falls on the closing segment and s + 1 is already past the last vertex.
void PutRange(IntPoint* out, int* c, const IntPoint* p, int from, int to) {
  for (int i = from; i <= to; ++i) out[(*c)++] = p[i];
}

// Both searches report the index of the vertex that starts the segment and a point to cut at, so
// the splitters can treat straight and curved outlines alike.
KernelResult Locate(bool spline, IntPoint pos, int n, const IntPoint* p, int* s, IntPoint* f) {
  return spline ? LocateOnSpline(pos.x, pos.y, n, p, s, f)
                : FindSegmentUnderPoint(pos.x, pos.y, n, p, s, f);
}

// A pick near a vertex cuts at that vertex, which then ends one piece and starts the other;
// otherwise the located point is inserted into both. With 5 points and a cut on segment 1 the
// pieces are 0 1 f and f 2 3 4.
KernelResult SplitOpenAt(bool spline, IntPoint pos, int n, const IntPoint* p, double zoom,
                         Pieces* out) {
  int i = FindVertex(pos, n, p, zoom, false);
  // Cutting at an end vertex would leave a piece of one point.
  if (i == 0 || i == n - 1) return kKernelInvalidInput;
  if (i > 0) {
    PutRange(out->p1, &out->c1, p, 0, i);
    PutRange(out->p2, &out->c2, p, i, n - 1);
    return kKernelOk;
  }
  int s = -1;
  IntPoint f{0, 0};
  KernelResult r = Locate(spline, pos, n, p, &s, &f);
  if (r != 0) return r;
  if (s < 0) return kKernelInvalidInput;
  PutRange(out->p1, &out->c1, p, 0, s);
  Put(out->p1, &out->c1, f);
  Put(out->p2, &out->c2, f);
  PutRange(out->p2, &out->c2, p, s + 1, n - 1);
  return kKernelOk;
}

// Piece 1 runs forward between the two cuts, and piece 2 runs from the later cut through the
// closing point back to the earlier one. Three cases follow: both cuts on vertices, one on a
// vertex, or none. The examples below use n = 6, so last is 4.
KernelResult SplitClosedAt(bool spline, const IntPoint pos[2], int n, const IntPoint* p,
                           double zoom, Pieces* out) {
  int last = n - 2;  // vertex n - 1 repeats vertex 0
  if (last < 1) return kKernelInvalidInput;
  // Searching n - 1 vertices leaves out the repeated closing one, so the start vertex is known by
  // index 0 alone and the va == vb test can compare indices.
  int va = FindVertex(pos[0], n - 1, p, zoom, true);
  int vb = FindVertex(pos[1], n - 1, p, zoom, true);
  if (va >= 0 && vb >= 0) {
    if (va == vb) return kKernelInvalidInput;
    // Sorting makes the result independent of the order of the picks. Cuts at 1 and 3 give 1 2 3
    // and 3 4 0 1.
    int lo = va < vb ? va : vb, hi = va < vb ? vb : va;
    PutRange(out->p1, &out->c1, p, lo, hi);
    PutRange(out->p2, &out->c2, p, hi, last);
    PutRange(out->p2, &out->c2, p, 0, lo);
    return kKernelOk;
  }
  if (va >= 0 || vb >= 0) {
    int v = va >= 0 ? va : vb;
    int s = -1;
    IntPoint f{0, 0};
    // The search runs over all n points, so the closing segment from last to n - 1 can be found
    // too and is reported as s == last.
    KernelResult r = Locate(spline, va >= 0 ? pos[1] : pos[0], n, p, &s, &f);
    if (r != 0) return r;
    if (s < 0 || s == v) return kKernelInvalidInput;
    // The located point lies after the vertex in list order: v = 1 and s = 3 give 1 2 3 f and f 4
    // 0 1.
    if (s > v) {
      PutRange(out->p1, &out->c1, p, v, s);
      Put(out->p1, &out->c1, f);
      Put(out->p2, &out->c2, f);
      PutRange(out->p2, &out->c2, p, s + 1, last);
      PutRange(out->p2, &out->c2, p, 0, v);
    } else {
      // Here the located point comes before the vertex: v = 3 and s = 1 give f 2 3 and 3 4 0 1 f.
      Put(out->p1, &out->c1, f);
      PutRange(out->p1, &out->c1, p, s + 1, v);
      PutRange(out->p2, &out->c2, p, v, last);
      PutRange(out->p2, &out->c2, p, 0, s);
      Put(out->p2, &out->c2, f);
    }
    return kKernelOk;
  }
  int sa = -1, sb = -1;
  IntPoint fa{0, 0}, fb{0, 0};
  KernelResult r = Locate(spline, pos[0], n, p, &sa, &fa);
  if (r == 0) r = Locate(spline, pos[1], n, p, &sb, &fb);
  if (r != 0) return r;
  if (sa < 0 || sb < 0 || sa == sb) return kKernelInvalidInput;
  int lo = sa < sb ? sa : sb, hi = sa < sb ? sb : sa;
  // The points must be swapped together with their segment indices, or each piece would begin with
  // the wrong cut. Segments 1 and 3 give flo 2 3 fhi and fhi 4 0 1 flo.
  IntPoint flo = sa < sb ? fa : fb, fhi = sa < sb ? fb : fa;
  Put(out->p1, &out->c1, flo);
  PutRange(out->p1, &out->c1, p, lo + 1, hi);
  Put(out->p1, &out->c1, fhi);
  Put(out->p2, &out->c2, fhi);
  PutRange(out->p2, &out->c2, p, hi + 1, last);
  PutRange(out->p2, &out->c2, p, 0, lo);
  Put(out->p2, &out->c2, flo);
  return kKernelOk;
}

// Turns the circle into two arcs of three points each, start, middle and end, that share their end
// points. The picks count only by their angle about the centre; the cut points are computed on the
// circle itself.
KernelResult SplitCircleAt(const IntPoint pos[2], const IntPoint* p, Pieces* out) {
  sq5::ArcGeometry g;
  KernelResult r = sq5::GetArcGeometry(p[0], p[1], p[2], &g);
  if (r != 0) return r;
  double a = sq5::AngleAbout(g.cx, g.cy, pos[0].x, pos[0].y);
  double b = sq5::AngleAbout(g.cx, g.cy, pos[1].x, pos[1].y);
  // Two positions at one angle would leave a piece of a single point.
  if (a == b) return kKernelInvalidInput;
  double lo = a < b ? a : b, hi = a < b ? b : a;
  // Side 1 runs through rising angles and the other side through falling ones, so this order keeps
  // the circle's direction in both pieces.
  double first = g.side == 1 ? lo : hi;
  double second = g.side == 1 ? hi : lo;
  double m = (first + second) / 2;
  IntPoint pf = sq5::PointOnCircle(g.cx, g.cy, g.r, first);
  IntPoint pm = sq5::PointOnCircle(g.cx, g.cy, g.r, m);
  IntPoint ps = sq5::PointOnCircle(g.cx, g.cy, g.r, second);
  // The middle of the second arc is opposite that of the first. For cuts at 40 and 100 degrees the
  // middles are at 70 and 250.
  IntPoint pm2 = sq5::PointOnCircle(g.cx, g.cy, g.r, m + kPi);
  Put(out->p1, &out->c1, pf);
  Put(out->p1, &out->c1, pm);
  Put(out->p1, &out->c1, ps);
  Put(out->p2, &out->c2, ps);
  Put(out->p2, &out->c2, pm2);
  Put(out->p2, &out->c2, pf);
  return kKernelOk;
}

KernelResult SplitArcAt(IntPoint pos, int n, const IntPoint* p, double zoom, Pieces* out) {
  // Even indices are the points where arcs begin or end. Odd ones are arc middles, and a cut there
  // would break the pattern of start, middle, end.
  for (int j = 0; j < n; j += 2) {
    if (!InVertexBox(p[j], pos, zoom)) continue;
    if (j == 0 || j == n - 1) return kKernelInvalidInput;
    PutRange(out->p1, &out->c1, p, 0, j);
    PutRange(out->p2, &out->c2, p, j, n - 1);
    return kKernelOk;
  }
  int h = -1;
  IntPoint mxm[3];
  KernelResult r = SplitArcChainAtPoint(pos.x, pos.y, n, p, &h, mxm);
  if (r != 0) return r;
  if (h < 0) return kKernelInvalidInput;
  // The old middle, h + 1, is dropped because each half gets its own. With n = 5 and h = 2 the
  // pieces are 0 1 2 m s and s m 4.
  PutRange(out->p1, &out->c1, p, 0, h);
  Put(out->p1, &out->c1, mxm[0]);
  Put(out->p1, &out->c1, mxm[1]);
  Put(out->p2, &out->c2, mxm[1]);
  Put(out->p2, &out->c2, mxm[2]);
  PutRange(out->p2, &out->c2, p, h + 2, n - 1);
  return kKernelOk;
}

KernelResult SplitOpenCompoundAt(IntPoint pos, int n, const IntPoint* p, int segCount,
                                 const ShapeSegment* segs, double zoom, Pieces* out) {
  int index = -1;
  KernelResult r = LocateOnCompound(pos.x, pos.y, n, p, segCount, segs, zoom, &index);
  if (r != 0) return r;
  // Covers both no vertex in reach (-1) and the two end points, where a cut would leave a single
  // point.
  if (index <= 0 || index >= n - 1) return kKernelInvalidInput;
  return CutCompoundAtIndex(index, n, p, segCount, segs, &out->c1, out->p1, &out->sc1, out->s1,
                            &out->c2, out->p2, &out->sc2, out->s2);
}

KernelResult SplitClosedCompoundAt(const IntPoint pos[2], int n, const IntPoint* p, int segCount,
                                   const ShapeSegment* segs, double zoom, Pieces* out) {
  int ia = -1, ib = -1;
  KernelResult r = LocateOnCompound(pos[0].x, pos[0].y, n, p, segCount, segs, zoom, &ia);
  if (r == 0) r = LocateOnCompound(pos[1].x, pos[1].y, n, p, segCount, segs, zoom, &ib);
  if (r != 0) return r;
  if (ia < 0 || ib < 0 || ia == ib) return kKernelInvalidInput;
  int lo = ia < ib ? ia : ib, hi = ia < ib ? ib : ia;
  // The outline already starts at one of the cuts, so one cut at hi yields both pieces.
  if (lo == 0) {
    return CutCompoundAtIndex(hi, n, p, segCount, segs, &out->c1, out->p1, &out->sc1, out->s1,
                              &out->c2, out->p2, &out->sc2, out->s2);
  }
  // Otherwise the list is cut twice: at lo into head and tail, then the tail at hi into piece 1
  // and rest. Piece 2 is the rest followed by the head, which joins them across the closing point.
  WorkArray<IntPoint> head(n), tail(n), rest(n);
  WorkArray<ShapeSegment> headSeg(segCount + 2), tailSeg(segCount + 2), restSeg(segCount + 2);
  if (!head || !tail || !rest || !headSeg || !tailSeg || !restSeg) return kKernelNoMemory;
  int hc = 0, hs = 0, tc = 0, ts = 0, rc = 0, rs = 0;
  r = CutCompoundAtIndex(lo, n, p, segCount, segs, &hc, head.get(), &hs, headSeg.get(), &tc,
                         tail.get(), &ts, tailSeg.get());
  if (r == 0) {
    // The tail starts at point lo, so point hi has index hi - lo in it.
    r = CutCompoundAtIndex(hi - lo, tc, tail.get(), ts, tailSeg.get(), &out->c1, out->p1,
                           &out->sc1, out->s1, &rc, rest.get(), &rs, restSeg.get());
  }
  if (r != 0) return r;
  out->c2 = 0;
  PutRange(out->p2, &out->c2, rest.get(), 0, rc - 1);
  // Starts at 1 because head[0] is the closing point that already ends the rest.
  PutRange(out->p2, &out->c2, head.get(), 1, hc - 1);
  out->sc2 = 0;
  for (int i = 0; i < rs; ++i) out->s2[out->sc2++] = restSeg[i];
  for (int i = 0; i < hs; ++i) {
    ShapeSegment s = headSeg[i];
    // The first segment of a curve counts its own start point, later ones do not. The head's first
    // segment now follows the rest, so it gives up that point, and it is dropped if nothing
    // remains.
    if (i == 0) s.count -= 1;
    if (s.count > 0) out->s2[out->sc2++] = s;
  }
  return kKernelOk;
}

KernelResult Dispatch(int kind, const IntPoint pos[2], int n, const IntPoint* p, int segCount,
                      const ShapeSegment* segs, double zoom, Pieces* out) {
  switch (kind) {
    case kShapePolyline: return SplitOpenAt(false, pos[0], n, p, zoom, out);
    case kShapeCircle: return SplitCircleAt(pos, p, out);
    case kShapeArc: return SplitArcAt(pos[0], n, p, zoom, out);
    case kShapePolygon: return SplitClosedAt(false, pos, n, p, zoom, out);
    case kShapeOpenSpline: return SplitOpenAt(true, pos[0], n, p, zoom, out);
    case kShapeClosedSpline: return SplitClosedAt(true, pos, n, p, zoom, out);
    case kShapeOpenCompound: return SplitOpenCompoundAt(pos[0], n, p, segCount, segs, zoom, out);
    case kShapeClosedCompound: return SplitClosedCompoundAt(pos, n, p, segCount, segs, zoom, out);
    default: return kKernelInvalidInput;
  }
}

bool ValidShapeInput(int kind, int n, const IntPoint* points, int segCount,
                     const ShapeSegment* segments, double zoom) {
  // The negated comparisons also reject a zoom that is not a number.
  if (kind < kShapePolyline || kind > kShapeClosedCompound || !points) return false;
  if (n < 2 || n > kMaxListPoints || !(zoom > 0) || !(zoom < 1e6)) return false;
  if (kind == kShapeCircle && n != 3) return false;
  // Neighbouring arcs share an end point, so k arcs take 2k + 1 points: 3, 5, 7 and so on.
  if (kind == kShapeArc && (n < 3 || n % 2 == 0)) return false;
  if ((kind == kShapeOpenCompound || kind == kShapeClosedCompound) &&
      !sq5::ShapeSegmentsValid(n, segCount, segments)) {
    return false;
  }
  return sq5::RelativeListInRange(n, points);
}

// View coordinates stay far inside the int range.
bool InViewRange(double v) { return v < 1073741824.0 && v > -1073741824.0; }

// Confirms that the position lies on the outline, in view units.
KernelResult ConfirmOnOutline(IntPoint pos, int kind, int n, const IntPoint* scaled,
                              int segCount, const ShapeSegment* segs, double zoom) {
  int index = -1;
  // The range is tested before rounding so that the rounded values fit an int.
  if (!InViewRange(pos.x * zoom) || !InViewRange(pos.y * zoom)) return kKernelInvalidInput;
  IntPoint v{RoundHalfAway(pos.x * zoom), RoundHalfAway(pos.y * zoom)};
  KernelResult r = HitTestElement(v.x, v.y, kind, n, scaled, segCount, segs, zoom, &index);
  if (r != 0) return r;
  return index < 0 ? kKernelInvalidInput : kKernelOk;
}

}  // namespace

KernelResult FindSegmentUnderPoint(int x, int y, int n, const IntPoint* points, int* segment,
                                   IntPoint* foot) {
  *segment = -1;
  double best = 2000000.0;
  for (int i = 0; i + 1 < n; ++i) {
    int seg[4] = {points[i].x, points[i].y, points[i + 1].x, points[i + 1].y};
    // Turning the segment's direction (dx, dy) into (-dy, dx) gives a second point on the
    // perpendicular through (x, y). The sum is formed in 64 bits so that an overflow is noticed
    // before narrowing.
    int64_t nx = static_cast<int64_t>(x) + points[i].y - points[i + 1].y;
    int64_t ny = static_cast<int64_t>(y) + points[i + 1].x - points[i].x;
    if (nx > INT32_MAX || nx < INT32_MIN || ny > INT32_MAX || ny < INT32_MIN) return kKernelInvalidInput;
    int perp[4] = {x, y, static_cast<int>(nx), static_cast<int>(ny)};
    IntPoint f;
    KernelResult r = IntersectLines(seg, perp, &f);
    if (r != 0) return r;
    // The lines may meet beyond the segment's ends; such a foot is no cut point.
    if (!IsPointInSegmentBox(seg, &f)) continue;
    double d = sq5::PointDistance(IntPoint{x, y}, f);
    if (d < best) {
      best = d;
      *segment = i;
      *foot = f;
    }
  }
  return kKernelOk;
}

KernelResult LocateOnSpline(int x, int y, int n, const IntPoint* points, int* segment,
                            IntPoint* point) {
  *segment = -1;
  int runCount = 0;
  int* firsts = nullptr;
  int* lasts = nullptr;
  KernelResult r = FindSplineRunsAbs(n, points, &runCount, &firsts, &lasts);
  if (r != 0) return r;
  double best = 2000000.0;
  for (int run = 0; r == 0 && run < runCount; ++run) {
    // Points f to f + m form one run. Its m offsets are taken from the run's first point, so the
    // samples below must have that point added back.
    int f = firsts[run], m = lasts[run] - firsts[run];
    if (m < 1) continue;
    WorkArray<IntPoint> off(m);
    WorkArray<RealPoint> tan(m + 1);
    if (!off || !tan) {
      // Errors inside the loop leave by break, not return, so that firsts and lasts are still
      // freed below.
      r = kKernelNoMemory;
      break;
    }
    for (int i = 0; i < m; ++i) {
      off[i] = IntPoint{points[f + 1 + i].x - points[f].x, points[f + 1 + i].y - points[f].y};
    }
    r = ComputeSplineTangents(m, off.get(), tan.get());
    if (r != 0) break;
    r = ForEachSplineSegment<IntPoint>(
        m, off.get(), tan.get(), 1.0, [&](int j, IntPoint from, const IntPoint* samples, int sc) {
          for (int i = 0; i < sc; ++i) {
            IntPoint s{points[f].x + from.x + samples[i].x, points[f].y + from.y + samples[i].y};
            double d = sq5::PointDistance(IntPoint{x, y}, s);
            if (d < best) {
              best = d;
              *segment = f + j;
              *point = s;
            }
          }
          return kKernelOk;
        });
  }
  std::free(firsts);
  std::free(lasts);
  return r;
}

KernelResult SplitArcChainAtPoint(int x, int y, int n, const IntPoint* points, int* start,
                                  IntPoint result[3]) {
  *start = -1;
  WorkArray<IntPoint> work(101);
  if (!work) return kKernelNoMemory;
  double best = 2000000.0;
  for (int k = 0; 2 * k + 2 < n; ++k) {
    sq5::ArcGeometry g;
    KernelResult r = sq5::GetArcGeometry(points[2 * k], points[2 * k + 1], points[2 * k + 2], &g);
    if (r != 0) return r;
    double span = std::fabs(g.sweep) * g.r;
    // About one step per unit of arc length, capped at 100 so that the indices up to steps fit the
    // 101 entries of work. A span of 42.7 gives 43 steps.
    int steps = span >= 99 ? 100 : static_cast<int>(span) + 1;
    GenerateArcPoints(g.r, g.cx, g.cy, g.a0, g.sweep, steps, work.get());
    bool taken = false;
    for (int i = 1; i <= steps; ++i) {
      double d = sq5::PointDistance(IntPoint{x, y}, work[i]);
      if (d < best) {
        best = d;
        taken = true;
      }
    }
    // The result is rewritten only when this arc came nearer than the ones before it, so the
    // nearest arc's values remain at the end.
    if (!taken) continue;
    *start = 2 * k;
    double ax = sq5::AngleAbout(g.cx, g.cy, x, y);
    double m1 = (ax + g.a0) / 2, m2 = (ax + g.a2) / 2;
    // A plain average gives the wrong side of the circle when the half arc passes the angle where
    // the count starts again. With side 1, a start at 350 degrees and a cut at 10 average to 180;
    // taking off half a turn gives 0, the true middle.
    if (g.side == 1) {
      if (g.a0 > ax) m1 -= kPi;
      if (ax > g.a2) m2 -= kPi;
    } else {
      if (ax > g.a0) m1 -= kPi;
      if (g.a2 > ax) m2 -= kPi;
    }
    result[0] = sq5::PointOnCircle(g.cx, g.cy, g.r, m1);
    result[1] = sq5::PointOnCircle(g.cx, g.cy, g.r, ax);
    result[2] = sq5::PointOnCircle(g.cx, g.cy, g.r, m2);
  }
  return kKernelOk;
}

KernelResult LocateOnCompound(int x, int y, int n, const IntPoint* points, int segCount,
                              const ShapeSegment* segments, double zoom, int* index) {
  *index = -1;
  double best = 2000000.0;
  int b = -1;  // last point of the previous segment
  for (int s = 0; s < segCount; ++s) {
    int kind = segments[s].kind;
    // Index of the segment's last point. As b starts at -1, a first segment of 5 points ends at 4,
    // and a following one of 3 ends at 7.
    int e = b + segments[s].count;
    if ((kind != kSegmentPolyline && kind != kSegmentArc && kind != kSegmentSpline) ||
        segments[s].count < 0 || e > n - 1) {
      return kKernelInvalidInput;
    }
    int from = s == 0 ? 0 : b;
    for (int i = from; i <= e; ++i) {
      // Skips arc middles, as a cut there would split a three-point group. An arc's start is
      // skipped too after the first segment, since it was tested as the end of the one before.
      if (kind == kSegmentArc && ((i - from) % 2 != 0 || (s > 0 && i == from))) continue;
      double d = sq5::PointDistance(IntPoint{x, y}, points[i]);
      // The radius is judged in view units, while best compares shape units; the zoom is the same
      // for all points, so the order is not affected.
      if (std::trunc(d * zoom) < kSplitCompoundRadius && d < best) {
        best = d;
        *index = i;
      }
    }
    b = e;
  }
  return kKernelOk;
}

KernelResult CutCompoundAtIndex(int c, int n, const IntPoint* points, int segCount,
                                const ShapeSegment* segments, int* count1, IntPoint* list1,
                                int* segCount1, ShapeSegment* segs1, int* count2,
                                IntPoint* list2, int* segCount2, ShapeSegment* segs2) {
  if (c < 0 || c > n - 1) return kKernelInvalidInput;
  *count1 = 0;
  *count2 = 0;
  PutRange(list1, count1, points, 0, c);
  PutRange(list2, count2, points, c, n - 1);
  *segCount1 = 0;
  *segCount2 = 0;
  int b = -1;
  bool cut = false;
  bool atEnd = false;
  for (int s = 0; s < segCount; ++s) {
    ShapeSegment seg = segments[s];
    int e = b + seg.count;
    // Segments that end before c go whole to the first list, the one that reaches c is divided or
    // ends there, and the rest go to the second list.
    if (!cut && e < c) {
      segs1[(*segCount1)++] = seg;
    } else if (!cut) {
      cut = true;
      if (c < e) {
        // The second part counts point c again as its start. Counts 5 and 3 cut at c = 2 give {3}
        // and {3, 3}, matching 3 and 6 points.
        segs1[(*segCount1)++] = ShapeSegment{seg.kind, c - b};
        segs2[(*segCount2)++] = ShapeSegment{seg.kind, e - c + 1};
      } else {
        segs1[(*segCount1)++] = seg;
        atEnd = true;
      }
    } else {
      if (atEnd) {
        // After a cut exactly at a segment's end, the next segment becomes the first of its piece
        // and must count its start point. Counts 5 and 3 cut at c = 4 give {5} and {4}.
        seg.count += 1;
        atEnd = false;
      }
      segs2[(*segCount2)++] = seg;
    }
    b = e;
  }
  return kKernelOk;
}

KernelResult SplitElementAtPoint(const IntPoint positions[2], int kind, int n,
                                 const IntPoint* points, int segCount,
                                 const ShapeSegment* segments, double zoom, int* count1,
                                 IntPoint** list1, int* segCount1, ShapeSegment** segments1,
                                 int* count2, IntPoint** list2, int* segCount2,
                                 ShapeSegment** segments2) {
  *count1 = *count2 = *segCount1 = *segCount2 = 0;
  *list1 = *list2 = nullptr;
  *segments1 = *segments2 = nullptr;
  if (!positions || !ValidShapeInput(kind, n, points, segCount, segments, zoom)) {
    return kKernelInvalidInput;
  }
  // Relies on the closed kinds having even values. Dispatch reads positions[1] for those, so a new
  // kind must keep this parity.
  bool closed = kind % 2 == 0;
  for (int i = 0; i < (closed ? 2 : 1); ++i) {
    if (IsCoordOutOfRange(positions[i].x, positions[i].y)) return kKernelInvalidInput;
  }
  bool compound = kind == kShapeOpenCompound || kind == kShapeClosedCompound;
  WorkArray<IntPoint> abs(n + 1), scaled(n + 1);
  if (!abs || !scaled) return kKernelNoMemory;
  sq5::RelativeToAbsolute(n, points, abs.get());
  for (int i = 0; i < n; ++i) {
    // The scaled copy serves the hit test alone; cutting uses the unscaled points, so view
    // rounding does not enter the pieces.
    if (!InViewRange(abs[i].x * zoom) || !InViewRange(abs[i].y * zoom)) return kKernelInvalidInput;
    scaled[i] = IntPoint{RoundHalfAway(abs[i].x * zoom), RoundHalfAway(abs[i].y * zoom)};
  }
  for (int i = 0; i < (closed ? 2 : 1); ++i) {
    KernelResult r = ConfirmOnOutline(positions[i], kind, n, scaled.get(), segCount, segments, zoom);
    if (r != 0) return r;
  }
  WorkArray<IntPoint> p1(n + 1), p2(n + 1);
  WorkArray<ShapeSegment> s1, s2;
  if (!p1 || !p2) return kKernelNoMemory;
  if (compound && (!s1.Allocate(segCount + 2) || !s2.Allocate(segCount + 2))) return kKernelNoMemory;
  Pieces out{p1.get(), 0, p2.get(), 0, s1.get(), 0, s2.get(), 0};
  KernelResult r = Dispatch(kind, positions, n, abs.get(), segCount, segments, zoom, &out);
  if (r != 0) return r;
  // A piece needs at least two points to be a line. Returning here leaves the outputs at the zero
  // and null values set on entry.
  if (out.c1 < 2 || out.c2 < 2) return kKernelInvalidInput;
  sq5::AbsoluteToRelative(out.c1, p1.get(), p1.get());
  sq5::AbsoluteToRelative(out.c2, p2.get(), p2.get());
  *count1 = out.c1;
  *count2 = out.c2;
  *list1 = p1.Release();
  *list2 = p2.Release();
  // Ownership passes to the caller after the last check that can fail, so an error hands out no
  // arrays. For other kinds the segment outputs stay null with count 0.
  if (compound) {
    *segCount1 = out.sc1;
    *segCount2 = out.sc2;
    *segments1 = s1.Release();
    *segments2 = s2.Release();
  }
  return kKernelOk;
}
