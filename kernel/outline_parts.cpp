/*
 * Extracts the part of an outline that runs from a start pick to an end pick, with the via pick
 * choosing the way round on closed shapes. Both converters first pass through Prepare, which
 * validates the input and makes the absolute points that later steps index. Polylines and polygons
 * are then walked vertex by vertex, while arcs, splines and compound curves are sampled at step 1
 * and cut at the samples nearest the picked points. On closed shapes the last entry is treated as
 * a repeat of the first, so a walk across the seam leaves entry 1 out. The integer and real
 * versions share this logic but differ in sampler and tolerance.
 */
#include "kernel/outline_parts.h"

#include <cmath>
#include <vector>

#include "kernel/outline_support.h"
#include "kernel/sampling.h"

namespace {

using sq5::WorkArray;

// Depends on the numbering of the kinds: odd means open and even closed, as with the open spline 5
// and the closed one 6.
bool IsOpen(int kind) { return kind % 2 == 1; }

// 1-based vertex indices of the walk from the start pick to the end pick of
// a polyline or polygon of n stored points; an empty list means invalid.
KernelResult PolylineWalk(const OutlinePicks* p, int kind, int n, int capacity,
                          std::vector<int>* idx) {
  // An open shape has no way round to choose, so its via pick serves as the end and the end pick
  // is ignored.
  int s = p->start, v = p->via, e = kind == kShapePolyline ? p->via : p->end;
  if (s < 1 || s > n || v < 1 || v > n || e < 1 || e > n || s == e) return kKernelInvalidInput;
  auto push = [&](int i) {
    if (static_cast<int>(idx->size()) >= capacity) return false;
    idx->push_back(i);
    return true;
  };
  if (kind == kShapePolyline) {
    int step = s < e ? 1 : -1;
    for (int i = s;; i += step) {
      if (!push(i)) return kKernelTooManyPoints;
      if (i == e) break;
    }
    return kKernelOk;
  }
  // Via equal to end asks for a single edge, so the result is two indices instead of a walk.
  if (v == e) {
    if (capacity < 3) return kKernelTooManyPoints;
    if (s < e) {
      // Entry n stands for vertex 1 here, which keeps the edge across the seam adjacent in the
      // list: with n = 5, picks 1 and 4 give 5, 4. The reverse case below gives 4, 5.
      if (s == 1 && e == n - 1) {
        idx->assign({n, n - 1});
      } else if (e == s + 1) {
        idx->assign({s, e});
      } else {
        return kKernelInvalidInput;
      }
    } else {
      if (s == n - 1 && e == 1) {
        idx->assign({n - 1, n});
      } else {
        idx->assign({s, e});
      }
    }
    return kKernelOk;
  }
  if (s < e) {
    if (s < v && v < e) {
      for (int i = s; i <= e; ++i) {
        if (!push(i)) return kKernelTooManyPoints;
      }
    } else {
      // Via is not between the picks, so the walk goes down across the seam. Stopping at 2 and
      // resuming at n avoids doubling the shared vertex: n = 6, start 2, via 1, end 5 gives 2, 6,
      // 5.
      for (int i = s; i >= 2; --i) {
        if (!push(i)) return kKernelTooManyPoints;
      }
      for (int i = n; i >= e; --i) {
        if (!push(i)) return kKernelTooManyPoints;
      }
    }
  } else {
    if (e < v && v < s) {
      for (int i = s; i >= e; --i) {
        if (!push(i)) return kKernelTooManyPoints;
      }
    } else {
      // The upward counterpart: n = 6, start 5, via 1, end 2 gives 5, 6, 2.
      for (int i = s; i <= n; ++i) {
        if (!push(i)) return kKernelTooManyPoints;
      }
      for (int i = 2; i <= e; ++i) {
        if (!push(i)) return kKernelTooManyPoints;
      }
    }
  }
  return kKernelOk;
}

double Distance(IntPoint a, IntPoint b) { return sq5::PointDistance(a, b); }
double Distance(IntPoint a, RealPoint b) {
  return std::hypot(b.x - a.x, b.y - a.y);
}

// Returns a 1-based index, or 0 when nothing is closer than 10000. The strict comparison keeps the
// first of equally near samples, so where a closed curve's two ends coincide, sample 1 wins over
// sample m.
template <typename P>
int NearestIndex(IntPoint target, int m, const P* seq, double* best) {
  int index = 0;
  *best = 10000.0;
  for (int i = 0; i < m; ++i) {
    double d = Distance(target, seq[i]);
    if (d < *best) {
      *best = d;
      index = i + 1;
    }
  }
  return index;
}

// Finds the samples nearest both picks and copies the stretch between them, both ends included.
// The picks' order and the via pick decide the direction. On failure outCount is left unwritten,
// though out may already hold part of the stretch.
template <typename P>
KernelResult CutAny(const OutlinePicks* picks, int open, IntPoint ps, IntPoint pe, int m,
                    const P* seq, double tolerance, int capacity, int* outCount, P* out) {
  if (m < 2) return kKernelInvalidInput;
  int s = picks->start, v = picks->via, e = open ? picks->via : picks->end;
  int mode = 0;
  if (open) {
    if (s == e) return kKernelInvalidInput;
    mode = s < e ? 1 : 2;
  } else {
    // Modes 1 and 2 run directly up or down between the picks. Modes 3 and 4 cross the seam, 3
    // downwards and 4 upwards, because via lies outside the range between start and end.
    if (s == e || v == s || v == e) return kKernelInvalidInput;
    if (s < e) {
      mode = (s < v && v < e) ? 1 : 3;
    } else {
      mode = (e < v && v < s) ? 2 : 4;
    }
  }
  double d1 = 0, d2 = 0;
  int i1 = NearestIndex(ps, m, seq, &d1);
  int i2 = NearestIndex(pe, m, seq, &d2);
  if (i1 == 0 || i2 == 0 || d1 > tolerance || d2 > tolerance) return kKernelInvalidInput;
  // Samples are expected in the same order as the stored points, so the start with the lower pick
  // number must also have the lower sample index. Both picks landing on one sample is refused, as
  // nothing would lie between them.
  if ((mode == 1 || mode == 3) != (i1 < i2) || i1 == i2) return kKernelInvalidInput;
  int c = 0;
  auto put = [&](int i) {
    if (c >= capacity) return false;
    out[c++] = seq[i - 1];
    return true;
  };
  bool ok = true;
  if (mode == 1) {
    for (int i = i1; ok && i <= i2; ++i) ok = put(i);
  } else if (mode == 2) {
    for (int i = i1; ok && i >= i2; --i) ok = put(i);
  } else if (mode == 3) {
    // With m = 100, i1 = 3 and i2 = 98 this yields 3, 2, 100, 99, 98. Sample 1 is omitted because
    // sample m takes its place.
    for (int i = i1; ok && i >= 2; --i) ok = put(i);
    for (int i = m; ok && i >= i2; --i) ok = put(i);
  } else {
    // The same seam crossed upwards: i1 = 98 and i2 = 3 yield 98, 99, 100, 2, 3.
    for (int i = i1; ok && i <= m; ++i) ok = put(i);
    for (int i = 2; ok && i <= i2; ++i) ok = put(i);
  }
  if (!ok) return kKernelTooManyPoints;
  *outCount = c;
  return kKernelOk;
}

bool PicksInRange(const OutlinePicks* p, int kind, int n) {
  int e = IsOpen(kind) ? p->via : p->end;
  return p->start >= 1 && p->start <= n && p->via >= 1 && p->via <= n && e >= 1 && e <= n;
}

// The step of 1 unit keeps neighbouring samples close enough for a pick to fall within the cutting
// tolerance. Polylines and polygons are handled before this is called and Prepare refuses circles,
// so the last return serves the compound kinds.
KernelResult SampleInt(int kind, int n, const IntPoint* abs, int segCount,
                       const ShapeSegment* segs, int capacity, IntPoint* seq, int* m) {
  if (kind == kShapeArc) return SampleArcChainAtStep(1, n, abs, 1.0, capacity, seq, m);
  if (kind == kShapeOpenSpline || kind == kShapeClosedSpline) {
    return SampleSpline(n, abs, 1.0, capacity, seq, m);
  }
  return SampleCompoundAtStep(n, abs, 1.0, segCount, segs, capacity, seq, m);
}

// Must map kinds to samplers as SampleInt does, or the two converters would follow different
// curves for the same outline.
KernelResult SampleReal(int kind, int n, const IntPoint* abs, int segCount,
                        const ShapeSegment* segs, int capacity, RealPoint* seq, int* m) {
  if (kind == kShapeArc) return SampleArcChainReal(1, n, abs, 1.0, capacity, seq, m);
  if (kind == kShapeOpenSpline || kind == kShapeClosedSpline) {
    return SampleSplineReal(n, abs, 1.0, capacity, seq, m);
  }
  return SampleCompoundReal(n, abs, 1.0, segCount, segs, capacity, seq, m);
}

// Common front of both converters: checks and the absolute copy.
KernelResult Prepare(const OutlinePicks* picks, int kind, int count, const IntPoint* points,
                     int capacity, WorkArray<IntPoint>* abs) {
  // The null checks stand first because the later checks read through these pointers.
  if (!picks || !points || kind < kShapePolyline || kind > kShapeClosedCompound ||
      kind == kShapeCircle || count < 1 || count > kMaxListPoints || capacity < 1) {
    return kKernelInvalidInput;
  }
  // The converters index the absolute list with pick - 1 without further checks and depend on this
  // test.
  if (!PicksInRange(picks, kind, count)) return kKernelInvalidInput;
  if (!sq5::RelativeListInRange(count, points)) return kKernelInvalidInput;
  if (!abs->Allocate(count)) return kKernelNoMemory;
  sq5::RelativeToAbsolute(count, points, abs->get());
  return kKernelOk;
}

}  // namespace

// Expects absolute points. The index list is completed before copying starts, so a failed walk
// leaves out and outCount untouched.
KernelResult ConvertPolylineToSequence(const OutlinePicks* picks, int kind, int n,
                                       const IntPoint* points, int capacity, int* outCount,
                                       IntPoint* out) {
  std::vector<int> idx;
  KernelResult r = PolylineWalk(picks, kind, n, capacity, &idx);
  if (r != 0) return r;
  for (size_t i = 0; i < idx.size(); ++i) out[i] = points[idx[i] - 1];
  *outCount = static_cast<int>(idx.size());
  return kKernelOk;
}

KernelResult CutSequence(const OutlinePicks* picks, int open, IntPoint ps, IntPoint pe, int m,
                         const IntPoint* sequence, int capacity, int* outCount, IntPoint* out) {
  // A tolerance of 1.5 accepts a rounded sample one unit off on both axes (about 1.41) but refuses
  // one two units away.
  return CutAny(picks, open, ps, pe, m, sequence, 1.5, capacity, outCount, out);
}

KernelResult CutRealSequence(const OutlinePicks* picks, int open, IntPoint ps, IntPoint pe,
                             int m, const RealPoint* sequence, int capacity, int* outCount,
                             RealPoint* out) {
  // The limit is inclusive: a nearest sample exactly 2.0 away is still accepted.
  return CutAny(picks, open, ps, pe, m, sequence, 2.0, capacity, outCount, out);
}

KernelResult ConvertOutlineToSequence(const OutlinePicks* picks, int kind, int count,
                                      const IntPoint* points, int segmentCount,
                                      const ShapeSegment* segments, int capacity, int* outCount,
                                      IntPoint* out) {
  WorkArray<IntPoint> abs;
  KernelResult r = Prepare(picks, kind, count, points, capacity, &abs);
  if (r != 0) return r;
  if (kind == kShapePolyline || kind == kShapePolygon) {
    return ConvertPolylineToSequence(picks, kind, count, abs.get(), capacity, outCount, out);
  }
  // The whole curve is sampled into a work list of its own size, so the caller's capacity limits
  // only the part that is cut out.
  WorkArray<IntPoint> seq(kMaxListPoints + 1);
  if (!seq) return kKernelNoMemory;
  int m = 0;
  r = SampleInt(kind, count, abs.get(), segmentCount, segments, kMaxListPoints, seq.get(), &m);
  if (r != 0) return r;
  // The picks become positions here, since a vertex number says nothing about where that vertex
  // falls among the samples.
  IntPoint ps = abs[picks->start - 1];
  IntPoint pe = abs[(IsOpen(kind) ? picks->via : picks->end) - 1];
  return CutSequence(picks, IsOpen(kind), ps, pe, m, seq.get(), capacity, outCount, out);
}

KernelResult ConvertOutlineToRealSequence(const OutlinePicks* picks, int kind, int count,
                                          const IntPoint* points, int segmentCount,
                                          const ShapeSegment* segments, int capacity,
                                          int* outCount, RealPoint* out) {
  WorkArray<IntPoint> abs;
  KernelResult r = Prepare(picks, kind, count, points, capacity, &abs);
  if (r != 0) return r;
  if (kind == kShapePolyline || kind == kShapePolygon) {
    std::vector<int> idx;
    r = PolylineWalk(picks, kind, count, capacity, &idx);
    if (r != 0) return r;
    // The vertices are whole numbers already and are only converted to double, so this branch
    // matches the integer converter exactly.
    for (size_t i = 0; i < idx.size(); ++i) {
      out[i] = RealPoint{static_cast<double>(abs[idx[i] - 1].x), static_cast<double>(abs[idx[i] - 1].y)};
    }
    *outCount = static_cast<int>(idx.size());
    return kKernelOk;
  }
  // Samples stay unrounded from here to the output, which is the difference from the integer
  // route.
  WorkArray<RealPoint> seq(kMaxListPoints + 1);
  if (!seq) return kKernelNoMemory;
  int m = 0;
  r = SampleReal(kind, count, abs.get(), segmentCount, segments, kMaxListPoints, seq.get(), &m);
  if (r != 0) return r;
  IntPoint ps = abs[picks->start - 1];
  IntPoint pe = abs[(IsOpen(kind) ? picks->via : picks->end) - 1];
  return CutRealSequence(picks, IsOpen(kind), ps, pe, m, seq.get(), capacity, outCount, out);
}
