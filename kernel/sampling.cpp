// Outlines sampled at a step: polylines, arcs, arc chains, splines and
// compound curves, each as rounded IntPoints or as unrounded RealPoints.
#include "kernel/sampling.h"

#include <cmath>

#include "kernel/arcs.h"
#include "kernel/extents.h"
#include "kernel/kernel_work.h"
#include "kernel/primitives.h"
#include "kernel/rounding.h"
#include "kernel/splines.h"

using sq5::outline::Buffer;

namespace {

// Point construction for the two output types.
template <typename P>
P MakeAt(double x, double y);
// Integer samples are rounded here, halves away from zero: 2.5 gives 3 and -2.5 gives -3.
template <>
IntPoint MakeAt<IntPoint>(double x, double y) {
  return IntPoint{RoundHalfAway(x), RoundHalfAway(y)};
}
template <>
RealPoint MakeAt<RealPoint>(double x, double y) {
  return RealPoint{x, y};
}
// The casts are needed because brace initialisation refuses to convert a runtime int to double
// implicitly.
template <typename P>
P FromInt(IntPoint p) {
  return P{static_cast<decltype(P::x)>(p.x), static_cast<decltype(P::y)>(p.y)};
}

IntPoint Shift(IntPoint s, int64_t dx, int64_t dy) {
  return sq5::outline::MakePoint64(s.x + dx, s.y + dy);
}
RealPoint Shift(RealPoint s, int64_t dx, int64_t dy) {
  return RealPoint{s.x + static_cast<double>(dx), s.y + static_cast<double>(dy)};
}

bool SamePoint(IntPoint a, IntPoint b) { return a.x == b.x && a.y == b.y; }

// The polyline resampler shared by the dropping and the raw form.
KernelResult Resample(int n, const IntPoint* points, double step, double start, int capacity,
                      IntPoint* out, int* outCount, double* leftover, bool dropRepeats) {
  // The negated test also refuses a NaN step. Neither *outCount nor *leftover is set on this
  // return.
  if (!(step > 0.0) || !std::isfinite(step)) return kKernelDegenerate;
  int written = 0;
  // Bounds the loop turns as well as the output, because dropped repeats take no room and a tiny
  // step could loop very long. A capacity of 100 allows 101 * 64 + 4096 = 10560 samples.
  int64_t budget = (static_cast<int64_t>(capacity > 0 ? capacity : 0) + 1) * 64 + 4096;
  // The first point counts as already given, so the dropping form leaves out a sample that falls
  // on it.
  IntPoint prev = n > 0 ? points[0] : IntPoint{0, 0};
  // Distance from the current segment's start to the next sample, carried over corners. With step
  // 10 and start 0, a segment of length 25 gets samples at 0, 10 and 20, ends with s = 30 and
  // starts the next segment at 5.
  double s = start;
  for (int i = 1; i < n; ++i) {
    const IntPoint q = points[i - 1], r = points[i];
    const double dx = static_cast<double>(r.x) - q.x, dy = static_cast<double>(r.y) - q.y;
    const double L = sq5::outline::Length(dx, dy);
    // A repeated point has no direction, and its zero length would be the divisor below.
    if (L == 0.0) continue;
    // A sample exactly on a corner belongs to the segment ending there; s then moves a step on, so
    // the next segment does not give it again.
    for (; s <= L; s += step) {
      // Room is tested before repeats, so with out full even a sample that would be dropped ends
      // the call. *outCount is valid then, but *leftover is not set.
      if (written >= capacity || --budget < 0) {
        *outCount = written;
        return kKernelTooManyPoints;
      }
      // Rounding the offset rather than the final position makes the result independent of where
      // the segment lies: an offset of 2.5 becomes 3 from q = -10 as well as from q = 10.
      const IntPoint p = sq5::outline::MakePoint64(int64_t{q.x} + RoundHalfAway(s * dx / L),
                                                   int64_t{q.y} + RoundHalfAway(s * dy / L));
      if (dropRepeats && SamePoint(p, prev)) continue;
      out[written++] = p;
      prev = p;
    }
    s -= L;
  }
  *outCount = written;
  *leftover = s;
  return kKernelOk;
}

// Circle and sweep of a three-point arc for the samplers.
struct ArcPlan {
  double cx, cy, r, a0, sweep;
};

KernelResult PlanArc(int mode, const IntPoint p[3], double step, ArcPlan* plan) {
  const double x0 = p[0].x, y0 = p[0].y, x1 = p[1].x, y1 = p[1].y, x2 = p[2].x, y2 = p[2].y;
  const KernelResult rc = CircleFrom3Points(x0, y0, x1, y1, x2, y2, &plan->cx, &plan->cy);
  if (rc != kKernelOk) return rc;
  plan->r = sq5::outline::Length(x0 - plan->cx, y0 - plan->cy);
  // A circle whose radius does not exceed the step is refused.
  if (!(step > 0.0) || step >= plan->r) return kKernelDegenerate;
  plan->a0 = NormalizedAtan2(y0 - plan->cy, x0 - plan->cx);
  const double a2 = NormalizedAtan2(y2 - plan->cy, x2 - plan->cx);
  const int side = GetPointSideOfLine(x0, y0, x1, y1, x2, y2);
  // Points on one line give no direction of travel.
  if (side == 0) return kKernelDegenerate;
  plan->sweep = sq5::ArcSweep(mode == 0 ? 0 : 1, side, plan->a0, a2);
  return kKernelOk;
}

template <typename P>
KernelResult SampleArcT(int mode, const IntPoint p[3], double step, int capacity, P* out,
                        int* outCount) {
  ArcPlan a{};
  const KernelResult rc = PlanArc(mode, p, step, &a);
  if (rc != kKernelOk) return rc;
  // One part more than the whole steps that fit keeps the parts within the step. A half circle of
  // radius 100 at step 10 is about 314.16 long, so it gets 31 + 1 = 32 parts.
  const double k = std::trunc(std::fabs(a.sweep) * a.r / step) + 1.0;
  // Too many parts widen the spacing instead of failing: with capacity 20 that half circle gets 18
  // parts, 19 points. Comparing as double comes first because a tiny step can make k too large for
  // the cast.
  const int64_t n = k < static_cast<double>(capacity) ? static_cast<int64_t>(k)
                                                      : int64_t{capacity} - 2;
  if (n < 1) return kKernelTooManyPoints;
  out[0] = FromInt<P>(p[0]);
  for (int64_t i = 1; i < n; ++i) {
    const double t = a.a0 + static_cast<double>(i) * a.sweep / static_cast<double>(n);
    out[i] = MakeAt<P>(a.cx + a.r * std::cos(t), a.cy + a.r * std::sin(t));
  }
  // Copied from the input, not computed, so the next arc of a chain joins without a rounding gap.
  // Mode 0 closes on its first point.
  out[n] = FromInt<P>(mode == 0 ? p[0] : p[2]);
  *outCount = static_cast<int>(n + 1);
  return kKernelOk;
}

template <typename P>
KernelResult SampleArcChainT(int mode, int count, const IntPoint* points, double step,
                             int capacity, P* out, int* outCount) {
  if (mode == 0) {
    if (count != 3) return kKernelInvalidInput;
    return SampleArcT<P>(0, points, step, capacity, out, outCount);
  }
  // Neighbouring arcs share a point, so a chain has 1 + 2 * arcs points: 5 points are two arcs,
  // over points 0 to 2 and 2 to 4.
  if (count < 3 || count % 2 == 0) return kKernelInvalidInput;
  const int arcs = (count - 1) / 2;
  // Arcs get equal shares whatever their length. With capacity 100 and two arcs, an arc needing
  // more than 50 points is sampled more coarsely even if the other leaves room.
  const int share = capacity / arcs;
  Buffer<P> work;
  if (!work.Allocate(share > 0 ? share : 1)) return kKernelNoMemory;
  if (capacity < 1) return kKernelTooManyPoints;
  out[0] = FromInt<P>(points[0]);
  int written = 1;
  for (int k = 0; k < arcs; ++k) {
    int m = 0;
    const KernelResult r = SampleArcT<P>(1, points + 2 * k, step, share, work.get(), &m);
    if (r != kKernelOk) return r;
    // Sample 0 is the joint, already written as points[0] or as the end of the arc before.
    for (int i = 1; i < m; ++i) {
      if (written >= capacity) return kKernelTooManyPoints;
      out[written++] = work[i];
    }
  }
  *outCount = written;
  return kKernelOk;
}

template <typename P>
KernelResult SampleSplineRunT(int n, const IntPoint* points, double step, int capacity, P* out,
                              int* outCount) {
  if (n < 1) return kKernelInvalidInput;
  if (capacity < 1) return kKernelTooManyPoints;
  const IntPoint origin = points[0];
  out[0] = FromInt<P>(origin);
  int written = 1;
  const int m = n - 1;
  if (m > 0) {
    Buffer<IntPoint> offsets;
    Buffer<RealPoint> tangents;
    if (!offsets.Allocate(m) || !tangents.Allocate(static_cast<int64_t>(m) + 1)) {
      return kKernelNoMemory;
    }
    // Tangents and segments are computed on offsets from the first point, which leaves m = n - 1
    // entries.
    for (int k = 0; k < m; ++k) offsets[k] = sq5::outline::Sub(points[k + 1], origin);
    const KernelResult rt = ComputeSplineTangents(m, offsets.get(), tangents.get());
    if (rt != kKernelOk) return rt;
    const KernelResult rs = ForEachSplineSegment<P>(
        m, offsets.get(), tangents.get(), step, [&](int, IntPoint from, const P* samples, int c) {
          for (int i = 0; i < c; ++i) {
            // Keeps the last place of out free, so a run of several points gives at most capacity
            // - 1.
            if (written + 1 >= capacity) return kKernelTooManyPoints;
            // Samples are relative to the segment's start, which is itself relative to origin, so
            // both are added back, in 64 bits.
            out[written++] =
                Shift(samples[i], int64_t{from.x} + origin.x, int64_t{from.y} + origin.y);
          }
          return kKernelOk;
        });
    if (rs != kKernelOk) return rs;
  }
  *outCount = written;
  return kKernelOk;
}

// Samples the runs one by one and joins them. The result in lastIndex is the index of the last
// point, not a count, so a single written point gives 0.
template <typename P>
KernelResult SampleSplineT(int count, const IntPoint* points, double step, int capacity, P* out,
                           int* lastIndex) {
  sq5::outline::SplineRuns runs;
  const KernelResult rr = sq5::outline::FindRunsInto(FindSplineRunsAbs, count, points, &runs);
  if (rr != kKernelOk) return rr;
  const int runCount = runs.count;
  const Buffer<int>& firsts = runs.firsts;
  const Buffer<int>& lasts = runs.lasts;
  // The share comes from kMaxNeedleMoves, not from capacity, which is tested while joining. A run
  // that outgrows its share fails, unlike an arc, which is sampled more coarsely.
  const int share = kMaxNeedleMoves / runCount;
  Buffer<P> work;
  if (!work.Allocate(share > 0 ? share : 1)) return kKernelNoMemory;
  if (capacity < 1) return kKernelTooManyPoints;
  out[0] = FromInt<P>(points[0]);
  int written = 1;
  for (int r = 0; r < runCount; ++r) {
    // The last index is inclusive, so equal indices mean a single point, which adds no samples.
    if (lasts[r] <= firsts[r]) continue;
    int m = 0;
    const KernelResult rs = SampleSplineRunT<P>(lasts[r] - firsts[r] + 1, points + firsts[r],
                                                step, share, work.get(), &m);
    if (rs != kKernelOk) return rs;
    for (int i = 1; i < m; ++i) {
      if (written >= capacity) return kKernelTooManyPoints;
      out[written++] = work[i];
    }
  }
  *lastIndex = written - 1;
  return kKernelOk;
}

// Samples each segment into work by its kind, then appends it without its first sample, which
// counts as the joint with what is already in out. *outCount is set on success alone, though out
// may have been written before a failure.
template <typename P>
KernelResult SampleCompoundT(int count, const IntPoint* points, double step, int segmentCount,
                             const ShapeSegment* segments, int capacity, P* out,
                             int* outCount) {
  if (count < 1 || segmentCount < 0 || (segmentCount > 0 && segments == nullptr)) {
    return kKernelInvalidInput;
  }
  Buffer<P> work;
  if (!work.Allocate(kNeedleBufferSize)) return kKernelNoMemory;
  if (capacity < 1) return kKernelTooManyPoints;
  out[0] = FromInt<P>(points[0]);
  int written = 1;
  const KernelResult r = sq5::outline::ForEachCompoundSegment(
      count, points, segmentCount, segments, [&](int kind, int m, const IntPoint* pts) {
        int samples = 0;
        KernelResult rs = kKernelOk;
        switch (kind) {
          case kSegmentPolyline:
            // The samplers get a capacity to respect; the plain vertex copy has to test the size
            // of work itself.
            if (m > kNeedleBufferSize) return kKernelTooManyPoints;
            for (int i = 0; i < m; ++i) work[i] = FromInt<P>(pts[i]);
            samples = m;
            break;
          case kSegmentArc:
            rs = SampleArcChainT<P>(1, m, pts, step, kMaxNeedleMoves, work.get(), &samples);
            break;
          case kSegmentSpline:
            rs = SampleSplineT<P>(m, pts, step, kMaxNeedleMoves, work.get(), &samples);
            break;
          default:
            rs = kKernelInvalidInput;
            break;
        }
        if (rs != kKernelOk) return rs;
        // Tested before copying, so nothing of a segment that does not fit is appended. The test
        // is strict: a polyline of 5 points after 1 written point needs capacity 7, although the
        // list then holds 5.
        if (int64_t{samples} + written >= capacity) return kKernelTooManyPoints;
        for (int i = 1; i < samples; ++i) out[written++] = work[i];
        return kKernelOk;
      });
  if (r != kKernelOk) return r;
  *outCount = written;
  return kKernelOk;
}

}  // namespace

KernelResult ResamplePolylineAtStep(int n, const IntPoint* points, double step, double start,
                                    int capacity, IntPoint* out, int* outCount,
                                    double* leftover) {
  return Resample(n, points, step, start, capacity, out, outCount, leftover, true);
}

// Keeps repeats, so entry i lies i steps past start along the path. DividePolylineEqually relies
// on this.
KernelResult ResamplePolylineAtStepRaw(int n, const IntPoint* points, double step,
                                       double start, int capacity, IntPoint* out,
                                       int* outCount, double* leftover) {
  return Resample(n, points, step, start, capacity, out, outCount, leftover, false);
}

KernelResult ResampleSegment(const IntPoint* p, const IntPoint* e, int step, int capacity,
                             IntPoint* out, int* outCount) {
  if (step <= 0) return kKernelDegenerate;
  const IntPoint ends[2] = {*p, *e};
  int written = 0;
  double leftover = 0.0;
  // The dropping form leaves out the start point, and one place is held back for *e. From x = 0 to
  // 25 at step 10 the result is 10, 20, 25.
  const KernelResult r =
      Resample(2, ends, step, 0.0, capacity - 1, out, &written, &leftover, true);
  if (r != kKernelOk) return r;
  // When the length is a multiple of the step, the last sample is already *e. With equal ends
  // there are no samples and *e is the single result.
  if (written == 0 || !SamePoint(out[written - 1], *e)) out[written++] = *e;
  *outCount = written;
  return kKernelOk;
}

// Gives parts + 1 points at equal path distances, with the ends copied exactly. On success the
// array passes to the caller; on failure *out is left alone.
KernelResult DividePolylineEqually(int n, const IntPoint* points, int parts, IntPoint** out) {
  if (n < 1 || parts < 1) return kKernelInvalidInput;
  Buffer<IntPoint> result;
  if (!result.Allocate(static_cast<int64_t>(parts) + 1)) return kKernelNoMemory;
  result[0] = points[0];
  int got = 0;
  if (parts > 1) {
    const double step = GetPolylineLength(n, points) / parts;
    double leftover = 0.0;
    if (step > 0.0) {
      // Sampling starts one step in and fills from result[1]. A length of 100 in 4 parts gives 25,
      // 50, 75 and 100; the end point below replaces the last.
      Resample(n, points, step, step, parts, result.get() + 1, &got, &leftover, false);
    }
    // Inner points still missing, as on a path of zero length, repeat the one before, which keeps
    // the count at parts + 1.
    for (int i = got + 1; i < parts; ++i) result[i] = result[i - 1];
  }
  result[parts] = points[n - 1];
  *out = result.Release();
  return kKernelOk;
}

KernelResult SampleArcAtStep(int mode, const IntPoint p[3], double step, int capacity,
                             IntPoint* out, int* outCount) {
  return SampleArcT<IntPoint>(mode, p, step, capacity, out, outCount);
}
KernelResult SampleArcChainAtStep(int mode, int count, const IntPoint* points, double step,
                                  int capacity, IntPoint* out, int* outCount) {
  return SampleArcChainT<IntPoint>(mode, count, points, step, capacity, out, outCount);
}
KernelResult SampleSplineRun(int n, const IntPoint* points, double step, int capacity,
                             IntPoint* out, int* outCount) {
  return SampleSplineRunT<IntPoint>(n, points, step, capacity, out, outCount);
}
KernelResult SampleSpline(int count, const IntPoint* points, double step, int capacity,
                          IntPoint* out, int* lastIndex) {
  return SampleSplineT<IntPoint>(count, points, step, capacity, out, lastIndex);
}
KernelResult SampleCompoundAtStep(int count, const IntPoint* points, double step,
                                  int segmentCount, const ShapeSegment* segments, int capacity,
                                  IntPoint* out, int* outCount) {
  return SampleCompoundT<IntPoint>(count, points, step, segmentCount, segments, capacity, out,
                                   outCount);
}
// Gives as many points as SampleArcAtStep for the same arguments, since the count does not depend
// on the output type.
KernelResult SampleArcReal(int mode, const IntPoint p[3], double step, int capacity,
                           RealPoint* out, int* outCount) {
  return SampleArcT<RealPoint>(mode, p, step, capacity, out, outCount);
}
KernelResult SampleArcChainReal(int mode, int count, const IntPoint* points, double step,
                                int capacity, RealPoint* out, int* outCount) {
  return SampleArcChainT<RealPoint>(mode, count, points, step, capacity, out, outCount);
}
KernelResult SampleSplineRunRealAt(int n, const IntPoint* points, double step, int capacity,
                                   RealPoint* out, int* outCount) {
  return SampleSplineRunT<RealPoint>(n, points, step, capacity, out, outCount);
}
// As in SampleSpline, the list holds *lastIndex + 1 points.
KernelResult SampleSplineReal(int count, const IntPoint* points, double step, int capacity,
                              RealPoint* out, int* lastIndex) {
  return SampleSplineT<RealPoint>(count, points, step, capacity, out, lastIndex);
}
KernelResult SampleCompoundReal(int count, const IntPoint* points, double step,
                                int segmentCount, const ShapeSegment* segments, int capacity,
                                RealPoint* out, int* outCount) {
  return SampleCompoundT<RealPoint>(count, points, step, segmentCount, segments, capacity, out,
                                    outCount);
}
