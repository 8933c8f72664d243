/*
 * Decides whether a position lies on a shape's outline by turning the outline into closely spaced
 * points and looking for one inside the tolerance box. Straight pieces are divided evenly, arcs
 * are sampled by arc length, and splines are split at their corners and sampled run by run. Simple
 * shapes get a second pass that fills the stretches between outline points, while compound curves
 * are tested on each segment's samples directly. After a hit, the nearest vertex of the whole
 * shape is reported. Sizing comes before writing: DensifyInto checks no capacity, so its buffer
 * must come from DensifyStep with the same points and step.
 */
#include "kernel/hit_test.h"

#include <cmath>
#include <cstdlib>

#include "kernel/arc_sweep.h"
#include "kernel/arcs.h"
#include "kernel/extents.h"
#include "kernel/outline_support.h"
#include "kernel/rounding.h"
#include "kernel/splines.h"

namespace {

using sq5::WorkArray;

double PolylineLength(int n, const IntPoint* p) {
  double t = 0;
  for (int i = 0; i + 1 < n; ++i) t += sq5::PointDistance(p[i], p[i + 1]);
  return t;
}

// Step of DensifyPolyline and the number of points it writes.
double DensifyStep(int n, const IntPoint* p, int64_t* needed) {
  double estimate = n + 1 + std::floor(1.5 * PolylineLength(n, p) / kHitSampleStep);
  double step = kHitSampleStep;
  // Two points 20000 apart give an estimate of 3 + 6000 = 6003, so the step becomes 6003 / 5000 *
  // 5 * 1.1 = about 6.6 and 3030 points are needed instead of 4002.
  if (estimate > kHitOutlinePoints) step = estimate / kHitOutlinePoints * kHitSampleStep * 1.1;
  int64_t count = n > 0 ? 1 : 0;
  for (int i = 0; i + 1 < n; ++i) {
    double len = sq5::PointDistance(p[i], p[i + 1]);
    // The skipped short pieces and the division must stay the same as in DensifyInto, because
    // buffers are allocated with exactly this count.
    if (len > kKernelEpsilon) count += static_cast<int64_t>(len / step) + 1;
  }
  *needed = count;
  return step;
}

void DensifyInto(int n, const IntPoint* p, double step, IntPoint* out, int* count) {
  int c = 0;
  if (n <= 0) {
    *count = 0;
    return;
  }
  out[c++] = p[0];
  for (int i = 0; i + 1 < n; ++i) {
    double dx = static_cast<double>(p[i + 1].x) - p[i].x;
    double dy = static_cast<double>(p[i + 1].y) - p[i].y;
    double len = std::sqrt(dx * dx + dy * dy);
    if (len <= kKernelEpsilon) continue;
    // The extra piece keeps the spacing below the step: a length of 12 at step 5 gives 3 pieces of
    // 4, and a length of 10 gives 3 pieces of 3.33.
    int k = static_cast<int>(len / step) + 1;
    double a = std::atan2(dy, dx);
    double d = len / k;
    double sx = d * std::cos(a);
    double sy = d * std::sin(a);
    double sumX = 0;
    double sumY = 0;
    // The sums stay in double and are rounded afresh for each point from p[i], so rounding errors
    // do not build up along the piece. The last pass lands on p[i + 1].
    for (int j = 0; j < k; ++j) {
      sumX += sx;
      sumY += sy;
      out[c++] = IntPoint{p[i].x + RoundHalfAway(sumX), p[i].y + RoundHalfAway(sumY)};
    }
  }
  *count = c;
}

// Index of the point nearest to (x, y); the first of equally near ones.
int NearestVertex(int x, int y, int n, const IntPoint* p) {
  int best = -1;
  double bestD = 0;
  for (int i = 0; i < n; ++i) {
    double d = sq5::PointDistance(IntPoint{x, y}, p[i]);
    // The strict comparison keeps the first of equally near points, and best < 0 lets the first
    // point in at any distance. An empty list returns -1.
    if (best < 0 || d < bestD) {
      best = i;
      bestD = d;
    }
  }
  return best;
}

// Arc-chain sampling plan: the step and the number of points written.
KernelResult ArcChainPlan(int n, const IntPoint* p, double* step, int64_t* needed) {
  // Arcs share their end points, so a chain has an odd number of points, at least 3.
  if (n < 3 || n % 2 == 0) return kKernelInvalidInput;
  double total = 0;
  int64_t count = 1;
  for (int k = 0; 2 * k + 2 < n; ++k) {
    sq5::ArcGeometry g;
    KernelResult r = sq5::GetArcGeometry(p[2 * k], p[2 * k + 1], p[2 * k + 2], &g);
    if (r != 0) return r;
    // Sweep times radius is the arc's length; the sign of the sweep only gives its direction.
    total += std::fabs(g.sweep) * g.r;
  }
  double estimate = n + 1 + std::floor(1.1 * total / kHitSampleStep);
  *step = kHitSampleStep;
  if (estimate >= kHitOutlinePoints) *step = estimate / kHitOutlinePoints * kHitSampleStep * 1.1;
  // A second pass is needed because the step depends on the total length of all arcs. Shared
  // points are counted once: two arcs of length 12 at step 5 need 1 + 3 + 3 = 7 points.
  for (int k = 0; 2 * k + 2 < n; ++k) {
    sq5::ArcGeometry g;
    sq5::GetArcGeometry(p[2 * k], p[2 * k + 1], p[2 * k + 2], &g);
    count += static_cast<int64_t>(std::fabs(g.sweep) * g.r / *step) + 1;
  }
  *needed = count;
  return kKernelOk;
}

KernelResult CircleOutline(const IntPoint* p, int capacity, int* count, IntPoint* out) {
  sq5::ArcGeometry g;
  KernelResult r = sq5::GetArcGeometry(p[0], p[1], p[2], &g);
  if (r != 0) return r;
  // s is the number of steps, and s + 1 points are written because both ends of the full turn are
  // included. Radius 100 gives 628.3 / 5, so 126 steps and 127 points.
  int64_t s = 1 + static_cast<int64_t>(kTwoPi * g.r / kHitSampleStep);
  // Keeps a tiny circle from collapsing to one or two steps.
  if (s < 4) s = 4;
  // Large circles get a fixed number of steps, so their samples lie further apart than
  // kHitSampleStep. HitTestElement fills these gaps in its second pass.
  if (s >= kHitOutlinePoints) s = 4990;
  if (s + 1 > capacity) return kKernelTooManyPoints;
  double start = std::atan2(p[0].y - g.cy, p[0].x - g.cx);
  GenerateArcPoints(g.r, g.cx, g.cy, start, kTwoPi, static_cast<int>(s), out);
  *count = static_cast<int>(s + 1);
  return kKernelOk;
}

KernelResult ArcChainOutline(int n, const IntPoint* p, int capacity, int* count, IntPoint* out) {
  double step = 0;
  int64_t needed = 0;
  // The plan is worked out again here, so the capacity check and the loop below use the same step
  // whatever the caller has computed.
  KernelResult r = ArcChainPlan(n, p, &step, &needed);
  if (r != 0) return r;
  if (needed > capacity) return kKernelTooManyPoints;
  int c = 0;
  out[c++] = p[0];
  for (int k = 0; 2 * k + 2 < n; ++k) {
    sq5::ArcGeometry g;
    sq5::GetArcGeometry(p[2 * k], p[2 * k + 1], p[2 * k + 2], &g);
    int steps = static_cast<int>(std::fabs(g.sweep) * g.r / step) + 1;
    WorkArray<IntPoint> work(steps + 1);
    if (!work) return kKernelNoMemory;
    GenerateArcPoints(g.r, g.cx, g.cy, g.a0, g.sweep, steps, work.get());
    // Starts at 1 because work[0] is the arc's start, already written as p[0] or as the last point
    // of the previous arc.
    for (int i = 1; i <= steps; ++i) out[c++] = work[i];
  }
  *count = c;
  return kKernelOk;
}

// Samples one run of a spline (view units) and appends the samples.
KernelResult AppendSplineRun(const IntPoint* p, int first, int last, double step, int limit,
                             int* count, IntPoint* out) {
  int m = last - first;
  WorkArray<IntPoint> offsets(m);
  WorkArray<RealPoint> tangents(m + 1);
  if (!offsets || !tangents) return kKernelNoMemory;
  for (int i = 0; i < m; ++i) {
    // Offsets leave out the run's first point, so m of them go with m + 1 tangents. The caller
    // passes only runs with first < last, so m is at least 1.
    offsets[i] = IntPoint{p[first + 1 + i].x - p[first].x, p[first + 1 + i].y - p[first].y};
  }
  KernelResult r = ComputeSplineTangents(m, offsets.get(), tangents.get());
  if (r != 0) return r;
  return ForEachSplineSegment<IntPoint>(
      m, offsets.get(), tangents.get(), step,
      [&](int, IntPoint from, const IntPoint* samples, int sampleCount) {
        for (int i = 0; i < sampleCount; ++i) {
          if (*count >= limit) return kKernelTooManyPoints;
          // Three parts make up the position: the run's first point, the segment's start relative
          // to it, and the sample relative to the segment's start.
          out[(*count)++] =
              IntPoint{p[first].x + from.x + samples[i].x, p[first].y + from.y + samples[i].y};
        }
        return kKernelOk;
      });
}

// Written as a negated test so that NaN, which fails every comparison, also counts as out of
// range.
bool OutOfIntRange(double v) { return !(v < 2147483647.0 && v > -2147483647.0); }

// View coordinates far beyond any zoomed data would overflow the sampling.
constexpr int32_t kViewLimit = 1 << 30;
bool ViewPointsInRange(int x, int y, int n, const IntPoint* p) {
  if (x > kViewLimit || x < -kViewLimit || y > kViewLimit || y < -kViewLimit) return false;
  for (int i = 0; i < n; ++i) {
    if (p[i].x > kViewLimit || p[i].x < -kViewLimit || p[i].y > kViewLimit || p[i].y < -kViewLimit) {
      return false;
    }
  }
  return true;
}

}  // namespace

int IsNearAnyPoint(int x, int y, int n, const IntPoint* points) {
  for (int i = 0; i < n; ++i) {
    int64_t dx = static_cast<int64_t>(points[i].x) - x;
    int64_t dy = static_cast<int64_t>(points[i].y) - y;
    // The box includes its edges: for a pick at (100, 100) the point (105, 95) is a hit and (106,
    // 100) is not. The differences are taken in 64 bits so that distant points cannot wrap into
    // the box.
    if (dx <= kHitTolerance && dx >= -kHitTolerance && dy <= kHitTolerance && dy >= -kHitTolerance) {
      return 1;
    }
  }
  return 0;
}

KernelResult DensifyPolyline(int n, const IntPoint* points, int capacity, int* count,
                             IntPoint* out) {
  int64_t needed = 0;
  double step = DensifyStep(n, points, &needed);
  // The size is known before anything is written, so a buffer that is too small leaves out and
  // *count untouched.
  if (needed > capacity) return kKernelTooManyPoints;
  DensifyInto(n, points, step, out, count);
  return kKernelOk;
}

KernelResult GetArcOutlinePoints(int mode, int n, const IntPoint* points, int capacity,
                                 int* count, IntPoint* out) {
  if (mode == 0) {
    if (n < 3) return kKernelInvalidInput;
    return CircleOutline(points, capacity, count, out);
  }
  return ArcChainOutline(n, points, capacity, count, out);
}

KernelResult SampleSplineOutline(int n, const IntPoint* points, double zoom, int capacity,
                                 int* count, IntPoint* out) {
  // The negated test refuses a NaN zoom as well as zero and negative ones.
  if (n < 1 || !(zoom > 0)) return kKernelInvalidInput;
  WorkArray<IntPoint> machine(n);
  if (!machine) return kKernelNoMemory;
  for (int i = 0; i < n; ++i) {
    double mx = points[i].x / zoom;
    double my = points[i].y / zoom;
    if (OutOfIntRange(mx) || OutOfIntRange(my)) return kKernelInvalidInput;
    // These rounded machine points serve only to find the runs. The sampling below uses the view
    // points, which have the same indices.
    machine[i] = IntPoint{RoundHalfAway(mx), RoundHalfAway(my)};
  }
  int runCount = 0;
  int* firsts = nullptr;
  int* lasts = nullptr;
  KernelResult r = FindSplineRunsAbs(n, machine.get(), &runCount, &firsts, &lasts);
  if (r != 0) return r;
  double estimate = n + 1 + std::floor(1.5 * PolylineLength(n, points) / kHitSampleStep);
  double step = kHitSampleStep;
  if (estimate > kHitOutlinePoints) step = estimate / kHitOutlinePoints * kHitSampleStep * 1.1;
  int limit = capacity < kHitOutlinePoints ? capacity : kHitOutlinePoints;
  int c = 0;
  // Checked first because points[0] is written before any run can test the limit.
  r = limit < 1 ? kKernelTooManyPoints : kKernelOk;
  if (r == 0) out[c++] = points[0];
  // The loop stops on an error instead of returning, so that both run arrays are freed below.
  for (int run = 0; r == 0 && run < runCount; ++run) {
    if (firsts[run] < lasts[run]) r = AppendSplineRun(points, firsts[run], lasts[run], step, limit, &c, out);
  }
  std::free(firsts);
  std::free(lasts);
  if (r == 0) *count = c;
  return r;
}

KernelResult HitTestCompound(int x, int y, int n, const IntPoint* points, int segCount,
                             const ShapeSegment* segments, double zoom, int* vertexIndex) {
  *vertexIndex = -1;
  if (n < 1 || !points || segCount < 0 || (segCount > 0 && !segments)) return kKernelInvalidInput;
  if (!ViewPointsInRange(x, y, n, points)) return kKernelInvalidInput;
  int last = 0;  // index of the previous segment's last point
  for (int s = 0; s < segCount; ++s) {
    int first = s == 0 ? 0 : last;
    // Later segments begin at the previous segment's last point, which their count leaves out.
    // With counts 3 and 2 the first covers points 0 to 2 and the second has span 3 and covers
    // points 2 to 4.
    int span = s == 0 ? segments[s].count : segments[s].count + 1;
    if (segments[s].count < 0 || span < 1 || first + span > n) return kKernelInvalidInput;
    const IntPoint* piece = points + first;
    WorkArray<IntPoint> outline;
    int count = 0;
    KernelResult r = kKernelOk;
    if (segments[s].kind == kSegmentPolyline) {
      int64_t needed = 0;
      double step = DensifyStep(span, piece, &needed);
      if (!outline.Allocate(needed)) return kKernelNoMemory;
      DensifyInto(span, piece, step, outline.get(), &count);
    } else if (segments[s].kind == kSegmentArc) {
      double step = 0;
      int64_t needed = 0;
      r = ArcChainPlan(span, piece, &step, &needed);
      if (r == 0 && !outline.Allocate(needed)) return kKernelNoMemory;
      // ArcChainOutline derives the same plan from the same points, so needed is exactly the
      // capacity it asks for.
      if (r == 0) r = ArcChainOutline(span, piece, static_cast<int>(needed), &count, outline.get());
    } else if (segments[s].kind == kSegmentSpline) {
      if (!outline.Allocate(kHitOutlinePoints)) return kKernelNoMemory;
      r = SampleSplineOutline(span, piece, zoom, kHitOutlinePoints, &count, outline.get());
    } else {
      return kKernelInvalidInput;
    }
    if (r != 0) return r;
    if (IsNearAnyPoint(x, y, count, outline.get())) {
      *vertexIndex = NearestVertex(x, y, n, points);
      return kKernelOk;
    }
    last = first + span - 1;
  }
  // Reaching the end is not an error: a miss returns kKernelOk with *vertexIndex still at -1.
  return kKernelOk;
}

KernelResult HitTestElement(int x, int y, int kind, int n, const IntPoint* points, int segCount,
                            const ShapeSegment* segments, double zoom, int* vertexIndex) {
  *vertexIndex = -1;
  if (kind < kShapePolyline || kind > kShapeClosedCompound || n < 1 || !points) {
    return kKernelInvalidInput;
  }
  if (!ViewPointsInRange(x, y, n, points)) return kKernelInvalidInput;
  if (kind == kShapeOpenCompound || kind == kShapeClosedCompound) {
    return HitTestCompound(x, y, n, points, segCount, segments, zoom, vertexIndex);
  }
  WorkArray<IntPoint> outline;
  int count = 0;
  KernelResult r = kKernelOk;
  if (kind == kShapePolyline || kind == kShapePolygon) {
    int64_t needed = 0;
    double step = DensifyStep(n, points, &needed);
    if (!outline.Allocate(needed)) return kKernelNoMemory;
    DensifyInto(n, points, step, outline.get(), &count);
  } else if (kind == kShapeCircle || kind == kShapeArc) {
    int mode = kind == kShapeCircle ? 0 : 1;
    double step = 0;
    // Enough for a circle, which has at most 4999 steps and so 5000 points. An arc chain replaces
    // it with its own planned size.
    int64_t needed = kHitOutlinePoints + 1;
    if (mode == 1) r = ArcChainPlan(n, points, &step, &needed);
    if (r == 0 && !outline.Allocate(needed)) return kKernelNoMemory;
    if (r == 0) r = GetArcOutlinePoints(mode, n, points, static_cast<int>(needed), &count, outline.get());
  } else {
    if (!outline.Allocate(kHitOutlinePoints + 1)) return kKernelNoMemory;
    r = SampleSplineOutline(n, points, zoom, kHitOutlinePoints, &count, outline.get());
  }
  if (r != 0) return r;
  // Every stretch between two outline points is tested at no more than about
  // one step between samples.
  WorkArray<IntPoint> scratch;
  for (int k = 0; k + 1 < count; ++k) {
    int64_t needed = 0;
    // Each stretch is treated as a polyline of two points. Samples 6.6 apart, from a widened step,
    // are split into two pieces of 3.3.
    double step = DensifyStep(2, &outline[k], &needed);
    // The scratch array is kept between stretches and allocated again only when a longer one needs
    // more room.
    if (needed > scratch.size() && !scratch.Allocate(needed)) return kKernelNoMemory;
    int m = 0;
    DensifyInto(2, &outline[k], step, scratch.get(), &m);
    if (IsNearAnyPoint(x, y, m, scratch.get())) {
      *vertexIndex = NearestVertex(x, y, n, points);
      return kKernelOk;
    }
  }
  return kKernelOk;
}
