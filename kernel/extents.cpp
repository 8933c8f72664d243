// Bounding boxes by shape kind, lengths and small measures.
#include "kernel/extents.h"

#include <climits>
#include <cmath>

#include "kernel/arcs.h"
#include "kernel/kernel_work.h"
#include "kernel/primitives.h"
#include "kernel/rounding.h"
#include "kernel/sampling.h"
#include "kernel/splines.h"

using sq5::outline::Buffer;

namespace {

// The sides start crossed over (max at -kCoordLimit, min at kCoordLimit), so the first Widen with
// a point inside the limits sets all four. A box that was never widened stays crossed over.
struct Box {
  int maxX = -kCoordLimit, minX = kCoordLimit, maxY = -kCoordLimit, minY = kCoordLimit;

  void Widen(int ax, int ix, int ay, int iy) {
    if (ax > maxX) maxX = ax;
    if (ix < minX) minX = ix;
    if (ay > maxY) maxY = ay;
    if (iy < minY) minY = iy;
  }
  void Widen(IntPoint p) { Widen(p.x, p.x, p.y, p.y); }
  // Two opposite corners are enough, since together they hold all four sides.
  bool InRange() const {
    return !IsCoordOutOfRange(maxX, maxY) && !IsCoordOutOfRange(minX, minY);
  }
  void Store(int* ax, int* ix, int* ay, int* iy) const {
    *ax = maxX;
    *ix = minX;
    *ay = maxY;
    *iy = minY;
  }
};

// Starts at entry 1 because entry 0 is the start position, not a move, and may well be (0, 0).
bool HasZeroMove(int count, const IntPoint* list) {
  for (int i = 1; i < count; ++i) {
    if (list[i].x == 0 && list[i].y == 0) return true;
  }
  return false;
}

}  // namespace

KernelResult GetPolylineExtent(int count, const IntPoint* list, int* maxX, int* minX,
                               int* maxY, int* minY) {
  if (count < 2 || HasZeroMove(count, list)) return kKernelInvalidInput;
  Buffer<IntPoint> abs;
  if (!abs.Allocate(count)) return kKernelNoMemory;
  // Zero moves can be looked for in the relative list, but the range can only be judged on the
  // running sums, so a failed conversion counts as bad input.
  if (!sq5::outline::ToAbsolute(count, list, abs.get())) return kKernelInvalidInput;
  return GetPointsExtent(count, abs.get(), maxX, minX, maxY, minY);
}

KernelResult GetArcChainExtent(int mode, int count, const IntPoint* list, int* maxX, int* minX,
                               int* maxY, int* minY) {
  // Neighbouring arcs share a point, so k arcs take 2k + 1 points: 3 points are one arc, 5 are
  // two, and 4 are refused.
  if (count < 3 || count % 2 == 0 || HasZeroMove(count, list)) return kKernelInvalidInput;
  Buffer<IntPoint> abs;
  if (!abs.Allocate(count)) return kKernelNoMemory;
  if (!sq5::outline::ToAbsolute(count, list, abs.get())) return kKernelInvalidInput;
  // Arc k uses points 2k to 2k + 2 as three x, y pairs. Arc 1 reads points 2, 3 and 4, so it
  // starts on the last point of arc 0.
  auto arcOf = [&](int k, int arc[6]) {
    for (int j = 0; j < 3; ++j) {
      arc[2 * j] = abs[2 * k + j].x;
      arc[2 * j + 1] = abs[2 * k + j].y;
    }
  };
  int arc[6];
  if (mode == 0 || count == 3) {
    // A circle is defined by its first three points.
    arcOf(0, arc);
    return GetThreePointArcExtent(arc, mode == 0 ? 0 : 1, maxX, minX, maxY, minY);
  }
  Box box;
  for (int k = 0; k < (count - 1) / 2; ++k) {
    arcOf(k, arc);
    int ax, ix, ay, iy;
    const KernelResult r = GetThreePointArcExtent(arc, 1, &ax, &ix, &ay, &iy);
    if (r != kKernelOk) return r;
    box.Widen(ax, ix, ay, iy);
  }
  // The outputs are written only after every arc has succeeded; an arc that fails in this loop
  // leaves them untouched.
  box.Store(maxX, minX, maxY, minY);
  return kKernelOk;
}

KernelResult GetSplineExtent(int count, const IntPoint* list, int* maxX, int* minX, int* maxY,
                             int* minY) {
  // The range is settled here for the whole list, which is why the result of ToAbsolute further
  // down is not tested.
  if (count < 1 || !sq5::outline::RelativeInRange(count, list)) return kKernelInvalidInput;
  sq5::outline::SplineRuns runs;
  const KernelResult rr = sq5::outline::FindRunsInto(FindSplineRuns, count, list, &runs);
  if (rr != kKernelOk) return rr;
  const int runCount = runs.count;
  const Buffer<int>& firsts = runs.firsts;
  const Buffer<int>& lasts = runs.lasts;
  Buffer<IntPoint> abs, offsets;
  if (!abs.Allocate(count) || !offsets.Allocate(count)) return kKernelNoMemory;
  sq5::outline::ToAbsolute(count, list, abs.get());
  Box box;
  // The outputs are filled from here on and refreshed after each run, so a failure in a later run
  // leaves the box of the runs before it. Callers must go by the result, not by the values.
  box.Store(maxX, minX, maxY, minY);
  for (int r = 0; r < runCount; ++r) {
    const int f = firsts[r], l = lasts[r];
    if (l <= f) continue;  // a single point between two corner marks
    const IntPoint start = abs[f];
    box.Widen(start);
    // The run helper takes offsets from the run's first point, without that point itself. For f =
    // 2 and l = 5, points 3, 4 and 5 become offsets 0, 1 and 2, and l - f = 3 is their number.
    for (int k = f + 1; k <= l; ++k) offsets[k - f - 1] = sq5::outline::Sub(abs[k], start);
    int ax, ix, ay, iy;
    const KernelResult rs = GetSplineRunExtent(l - f, offsets.get(), &ax, &ix, &ay, &iy);
    if (rs != kKernelOk) return rs;
    // The run's box is relative to its first point, so it is moved back by start before it is
    // merged.
    box.Widen(ax + start.x, ix + start.x, ay + start.y, iy + start.y);
    box.Store(maxX, minX, maxY, minY);
  }
  if (!box.InRange()) return kKernelInvalidInput;  // the curve bulges out of the data range
  return kKernelOk;
}

// Walks the relative list once and rebuilds each segment as a relative list of its own, so the
// extent functions for the simple kinds can be reused. pos carries the absolute position of the
// joint from one segment to the next.
KernelResult GetCompoundExtent(int count, const IntPoint* list, int segmentCount,
                               const ShapeSegment* segments, int* maxX, int* minX, int* maxY,
                               int* minY) {
  if (count < 1 || segmentCount < 0 || (segmentCount > 0 && segments == nullptr)) {
    return kKernelInvalidInput;
  }
  if (!sq5::outline::RelativeInRange(count, list)) return kKernelInvalidInput;
  Buffer<IntPoint> work;
  if (!work.Allocate(static_cast<int64_t>(count) + 1)) return kKernelNoMemory;
  Box box;
  box.Store(maxX, minX, maxY, minY);
  IntPoint pos = list[0];
  int64_t next = 1;
  for (int s = 0; s < segmentCount; ++s) {
    // The count of the first segment includes the start point list[0]; later counts hold only new
    // points. With counts 3 and 2 both segments have 2 moves, and next goes from 1 to 3 to 5. A
    // first count of 0 gives -1 and is refused.
    const int64_t moves = s == 0 ? int64_t{segments[s].count} - 1 : segments[s].count;
    if (moves < 0 || next + moves > count) return kKernelInvalidInput;
    // Entry 0 of a relative list is an absolute position, so the joint goes there and the
    // segment's box comes out in absolute coordinates.
    work[0] = pos;
    for (int64_t j = 0; j < moves; ++j) {
      work[1 + j] = list[next + j];
      pos = sq5::outline::Add(pos, list[next + j]);
    }
    next += moves;
    // The joint counts as a point of the segment, so 2 moves make a list of 3 points.
    const int m = static_cast<int>(moves + 1);
    int ax, ix, ay, iy;
    KernelResult r;
    switch (segments[s].kind) {
      case kSegmentPolyline: r = GetPolylineExtent(m, work.get(), &ax, &ix, &ay, &iy); break;
      case kSegmentArc: r = GetArcChainExtent(1, m, work.get(), &ax, &ix, &ay, &iy); break;
      case kSegmentSpline: r = GetSplineExtent(m, work.get(), &ax, &ix, &ay, &iy); break;
      default: r = kKernelInvalidInput; break;
    }
    if (r != kKernelOk) return r;
    box.Widen(ax, ix, ay, iy);
    box.Store(maxX, minX, maxY, minY);
  }
  return kKernelOk;
}

double GetPolylineLength(int n, const IntPoint* points) {
  double sum = 0.0;
  for (int i = 1; i < n; ++i) {
    // The coordinates are subtracted as doubles, because the difference of two distant ints may
    // not fit an int. Fewer than two points give a length of 0.
    sum += sq5::outline::Length(static_cast<double>(points[i].x) - points[i - 1].x,
                                static_cast<double>(points[i].y) - points[i - 1].y);
  }
  return sum;
}

// FindSplineRuns reads a relative list, so the points are converted first. Entry i is the same
// point in both lists, so the run indices fit the absolute list unchanged. The caller frees both
// arrays.
KernelResult FindSplineRunsAbs(int count, const IntPoint* points, int* runCount, int** firsts,
                               int** lasts) {
  if (count < 1) return kKernelInvalidInput;
  Buffer<IntPoint> rel;
  if (!rel.Allocate(count)) return kKernelNoMemory;
  sq5::outline::ToRelative(count, points, rel.get());
  return FindSplineRuns(count, rel.get(), runCount, firsts, lasts);
}

KernelResult GetSplineRunLength(int n, const IntPoint* offsets, double step, double* length) {
  if (n < 1) return kKernelInvalidInput;
  Buffer<RealPoint> tangents;
  // n offsets describe n + 1 points, counting the run's first one, and each point has a tangent.
  if (!tangents.Allocate(static_cast<int64_t>(n) + 1)) return kKernelNoMemory;
  const KernelResult rt = ComputeSplineTangents(n, offsets, tangents.get());
  if (rt != kKernelOk) return rt;
  double sum = 0.0;
  const KernelResult rs = ForEachSplineSegment<IntPoint>(
      n, offsets, tangents.get(), step, [&](int, IntPoint, const IntPoint* samples, int c) {
        // The samples are relative to the start of their own segment, so prev begins at (0, 0) for
        // each one. The segment's position is ignored because it does not change a length.
        IntPoint prev{0, 0};
        for (int i = 0; i < c; ++i) {
          sum += sq5::outline::Length(static_cast<double>(samples[i].x) - prev.x,
                                      static_cast<double>(samples[i].y) - prev.y);
          prev = samples[i];
        }
        return kKernelOk;
      });
  if (rs != kKernelOk) return rs;
  *length = sum;
  return kKernelOk;
}

// Splits the spline into runs and adds up their lengths. Each run is passed on as offsets from its
// first point, as in GetSplineExtent, and *length is written only when all runs succeed.
KernelResult GetSplineLength(int count, const IntPoint* points, double step, double* length) {
  sq5::outline::SplineRuns runs;
  const KernelResult rr = sq5::outline::FindRunsInto(FindSplineRunsAbs, count, points, &runs);
  if (rr != kKernelOk) return rr;
  const int runCount = runs.count;
  const Buffer<int>& firsts = runs.firsts;
  const Buffer<int>& lasts = runs.lasts;
  Buffer<IntPoint> offsets;
  if (!offsets.Allocate(count)) return kKernelNoMemory;
  double sum = 0.0;
  for (int r = 0; r < runCount; ++r) {
    const int f = firsts[r], l = lasts[r];
    if (l <= f) continue;
    for (int k = f + 1; k <= l; ++k) offsets[k - f - 1] = sq5::outline::Sub(points[k], points[f]);
    double part = 0.0;
    const KernelResult rs = GetSplineRunLength(l - f, offsets.get(), step, &part);
    if (rs != kKernelOk) return rs;
    sum += part;
  }
  *length = sum;
  return kKernelOk;
}

KernelResult GetCompoundLength(int count, const IntPoint* points, double step,
                               int segmentCount, const ShapeSegment* segments, double* length) {
  if (count < 1 || segmentCount < 0 || (segmentCount > 0 && segments == nullptr)) {
    return kKernelInvalidInput;
  }
  Buffer<IntPoint> work;
  // One buffer serves all segments, since each curve is measured before the next one overwrites
  // the samples.
  if (!work.Allocate(kNeedleBufferSize)) return kKernelNoMemory;
  double sum = 0.0;
  const KernelResult r = sq5::outline::ForEachCompoundSegment(
      count, points, segmentCount, segments, [&](int kind, int m, const IntPoint* pts) {
        int used = 0;
        KernelResult rs = kKernelOk;
        switch (kind) {
          case kSegmentPolyline:
            sum += GetPolylineLength(m, pts);
            break;
          case kSegmentArc:
            // A curve is measured along the chords between its samples, so its length depends on
            // step. Polylines are measured exactly from their own points.
            rs = SampleArcChainAtStep(1, m, pts, step, kMaxNeedleMoves, work.get(), &used);
            if (rs == kKernelOk) sum += GetPolylineLength(used, work.get());
            break;
          case kSegmentSpline:
            rs = SampleSpline(m, pts, step, kMaxNeedleMoves, work.get(), &used);
            if (rs == kKernelOk) sum += GetPolylineLength(used, work.get());
            break;
          default:
            rs = kKernelInvalidInput;
            break;
        }
        return rs;
      });
  if (r != kKernelOk) return r;
  *length = sum;
  return kKernelOk;
}

double GetVectorAngle(const IntPoint* v) {
  if (v->x == 0 && v->y == 0) return 0.0;
  return std::atan2(static_cast<double>(v->y), static_cast<double>(v->x));
}

int ComputeDotProduct(const IntPoint* a, const IntPoint* b) {
  const int64_t d = int64_t{a->x} * b->x + int64_t{a->y} * b->y;  // |d| < 2^63 for int32 input
  // Clamping keeps the sign that a bare cast could lose: (50000, 0) with itself gives 2500000000,
  // which would turn negative as an int and is returned as INT_MAX instead.
  if (d > INT_MAX) return INT_MAX;
  if (d < INT_MIN) return INT_MIN;
  return static_cast<int>(d);
}

void OffsetPointPolar(const IntPoint* src, double angle, double distance, IntPoint* dst) {
  // The sum is formed in 64 bits and then clamped, so a large distance ends at the limit instead
  // of wrapping. src and dst may be the same point, because y is read only after x has been
  // stored.
  dst->x = sq5::outline::Clamp32(int64_t{src->x} + RoundHalfAway(std::cos(angle) * distance));
  dst->y = sq5::outline::Clamp32(int64_t{src->y} + RoundHalfAway(std::sin(angle) * distance));
}
