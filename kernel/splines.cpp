// Spline runs, natural cubic tangents and Hermite segment sampling.
#include "kernel/splines.h"

#include <climits>
#include <cmath>

#include "kernel/kernel_work.h"
#include "kernel/primitives.h"
#include "kernel/rounding.h"

using sq5::outline::Buffer;

namespace {

// The longest chord between two points of the data range (its diagonal).
constexpr double kMaxChord = 5657000.0;

// A zero move is a mark too, and so is (1, -1), but (2, 0) is not. Every move inside a run is
// therefore at least 2 units long, which rules out coinciding neighbours there.
bool IsCornerMark(IntPoint m) { return m.x >= -1 && m.x <= 1 && m.y >= -1 && m.y <= 1; }

// Integer sampling step: trunc(step), or 1 for steps below 1 (and NaN).
int IntegerStep(double step) {
  if (!(step >= 1.0)) return 1;
  // Casting a double beyond the int range is undefined, so huge and infinite steps stop here.
  if (step >= static_cast<double>(INT_MAX)) return INT_MAX;
  return static_cast<int>(step);
}

// The coefficients of one Hermite segment and its sample count.
struct HermitePlan {
  // Chord length, which is also the upper end of the curve parameter s.
  double len;
  // Number of samples: -1 marks a chord that is too long, 0 a chord without length.
  int count;
  // Factors of s squared and s cubed. The linear factor is the start tangent, and there is no
  // constant term because samples are relative to p0.
  double a2x, a2y, a3x, a3y;
};

// Fits the cubic over s from 0 to the chord length. It leaves p0 with tangent t0 and reaches p1 -
// p0 at s = len with tangent t1, so segments sharing a tangent join smoothly.
HermitePlan PlanHermite(const IntPoint* p0, const IntPoint* p1, const RealPoint* t0,
                        const RealPoint* t1, double step) {
  HermitePlan h{};
  const double dx = static_cast<double>(p1->x) - p0->x;
  const double dy = static_cast<double>(p1->y) - p0->y;
  h.len = sq5::outline::Length(dx, dy);
  if (h.len > kMaxChord) {
    h.count = -1;  // no segment of the data range is this long
    return h;
  }
  const int64_t m = RoundHalfAway(h.len);
  const int64_t w = IntegerStep(step);
  // Rounds up so that the spacing stays near the step: a chord of 10.4 at step 4 gives m = 10 and
  // 2 + 1 = 3 samples.
  h.count = static_cast<int>(m / w + (m % w != 0 ? 1 : 0));
  // With integer end points the count is 0 only when they coincide, and the divisions by L must
  // then be skipped.
  if (h.count > 0) {
    const double L = h.len;
    h.a3x = (2.0 * (-dx) / L + t0->x + t1->x) / (L * L);
    h.a3y = (2.0 * (-dy) / L + t0->y + t1->y) / (L * L);
    h.a2x = (3.0 * dx / L - 2.0 * t0->x - t1->x) / L;
    h.a2y = (3.0 * dy / L - 2.0 * t0->y - t1->y) / L;
  }
  return h;
}

// Offset from p0 at chord parameter s; t0 must be the start tangent the plan was made with.
RealPoint HermiteAt(const HermitePlan& h, const RealPoint* t0, double s) {
  return RealPoint{t0->x * s + h.a2x * s * s + h.a3x * s * s * s,
                   t0->y * s + h.a2y * s * s + h.a3y * s * s * s};
}

}  // namespace

KernelResult FindSplineRuns(int count, const IntPoint* points, int* runCount, int** firsts,
                            int** lasts) {
  if (count < 2) return kKernelInvalidInput;
  int marks = 0;
  // Entry 0 is the starting point rather than a move, so it is never tested as a mark.
  for (int j = 1; j < count; ++j) {
    if (IsCornerMark(points[j])) ++marks;
  }
  // Entry 0 is included in count, so a difference of 1 means that every move is a mark.
  if (count - marks <= 1) return kKernelInvalidInput;
  Buffer<int> f, l;
  if (!f.Allocate(marks + 1) || !l.Allocate(marks + 1)) return kKernelNoMemory;
  int r = 0;
  f[0] = 0;
  for (int j = 1; j < count; ++j) {
    if (!IsCornerMark(points[j])) continue;
    // A mark at j ends one run at j - 1 and starts the next at j, so its own move belongs to
    // neither. Six entries with a mark at 3 give runs 0-2 and 3-5; a second mark at 4 would add
    // the single-point run 3-3.
    l[r] = j - 1;
    f[r + 1] = j;
    ++r;
  }
  l[r] = count - 1;
  *runCount = r + 1;
  *firsts = f.Release();
  *lasts = l.Release();
  return kKernelOk;
}

KernelResult ComputeSplineTangents(int n, const IntPoint* offsets, RealPoint* tangents) {
  if (n < 1) return kKernelInvalidInput;
  Buffer<double> h;
  if (!h.Allocate(n)) return kKernelNoMemory;
  // Point i of the run, with the origin as point 0, so n offsets describe n + 1 points.
  auto q = [&](int i) {
    return i == 0 ? RealPoint{0.0, 0.0}
                  : RealPoint{static_cast<double>(offsets[i - 1].x),
                              static_cast<double>(offsets[i - 1].y)};
  };
  for (int i = 0; i < n; ++i) {
    const RealPoint a = q(i), b = q(i + 1);
    h[i] = sq5::outline::Length(b.x - a.x, b.y - a.y);
    // Runs never hold coinciding points; a list that does has no tangents
    // (the system would divide by zero).
    if (!(h[i] > 0.0)) return kKernelDegenerate;
  }
  // A single chord is a straight line, so both ends get its unit direction: offset (3, 4) gives
  // (0.6, 0.8).
  if (n == 1) {
    const RealPoint d{offsets[0].x / h[0], offsets[0].y / h[0]};
    tangents[0] = d;
    tangents[1] = d;
    return kKernelOk;
  }
  // Tridiagonal system of n + 1 rows: sub-diagonal a, diagonal b,
  // super-diagonal c, right-hand side d (two axes). Forward elimination
  // keeps the normalised super-diagonal in c and the right-hand side in d.
  Buffer<double> c;
  Buffer<RealPoint> d;
  if (!c.Allocate(n + 1) || !d.Allocate(n + 1)) return kKernelNoMemory;
  {
    const RealPoint q0 = q(0), q1 = q(1);
    // Natural start: zero second derivative at point 0 gives t0 + 0.5 * t1 = 1.5 * chord / h[0].
    const double b0 = 1.0;
    c[0] = 0.5 / b0;
    d[0] = RealPoint{1.5 * (q1.x - q0.x) / h[0] / b0, 1.5 * (q1.y - q0.y) / h[0] / b0};
  }
  for (int i = 1; i <= n; ++i) {
    double ai, bi, ci;
    RealPoint di;
    // Interior rows make the second derivative continuous at point i, weighting each neighbouring
    // chord by the lengths of both segments.
    if (i < n) {
      const RealPoint qm = q(i - 1), qi = q(i), qp = q(i + 1);
      const double h0 = h[i - 1], h1 = h[i];
      ai = h1;
      bi = 2.0 * (h0 + h1);
      ci = h0;
      di = RealPoint{3.0 * (h0 * h0 * (qp.x - qi.x) + h1 * h1 * (qi.x - qm.x)) / (h0 * h1),
                     3.0 * (h0 * h0 * (qp.y - qi.y) + h1 * h1 * (qi.y - qm.y)) / (h0 * h1)};
    } else {
      // Natural end, the mirror of the first row: 2 * t[n-1] + 4 * t[n] = 6 * chord / h[n-1].
      const RealPoint qm = q(n - 1), qn = q(n);
      ai = 2.0;
      bi = 4.0;
      ci = 0.0;
      di = RealPoint{6.0 * (qn.x - qm.x) / h[n - 1], 6.0 * (qn.y - qm.y) / h[n - 1]};
    }
    // Since c[i - 1] is at most 0.5 and the lengths are positive, diag stays positive and no
    // pivoting is needed. In the last row it is at least 4 - 2 * 0.5 = 3.
    const double diag = bi - ai * c[i - 1];
    c[i] = ci / diag;
    d[i] = RealPoint{(di.x - ai * d[i - 1].x) / diag, (di.y - ai * d[i - 1].y) / diag};
  }
  // The last row has no super-diagonal, so its value is final. Back substitution must run
  // downwards because each tangent needs the one after it.
  tangents[n] = d[n];
  for (int i = n - 1; i >= 0; --i) {
    tangents[i] = RealPoint{d[i].x - c[i] * tangents[i + 1].x, d[i].y - c[i] * tangents[i + 1].y};
  }
  return kKernelOk;
}

// Tangents are stored one place later than offsets, since entry 0 belongs to the run's first
// point. An i of n or more yields the end tangent; i must not be below -1.
void GetSplineTangent(int i, RealPoint* out, int n, const RealPoint* tangents) {
  if (i == -1) {
    *out = tangents[0];
  } else if (i < n) {
    *out = tangents[i + 1];
  } else {
    *out = tangents[n];
  }
}

KernelResult SampleHermiteSegment(const IntPoint* p0, const IntPoint* p1, const RealPoint* t0,
                                  const RealPoint* t1, const double* step, IntPoint** samples,
                                  int* sampleCount) {
  const HermitePlan h = PlanHermite(p0, p1, t0, t1, *step);
  if (h.count < 0) return kKernelInvalidInput;
  Buffer<IntPoint> out;
  if (!out.Allocate(static_cast<int64_t>(h.count) + 1)) return kKernelNoMemory;
  // The spacing divides the true chord length evenly, so it can differ from the step: 10.4 over 3
  // samples is about 3.47.
  const double ds = h.count > 0 ? h.len / h.count : 0.0;
  for (int i = 1; i < h.count; ++i) {
    const RealPoint p = HermiteAt(h, t0, i * ds);
    out[i - 1] = IntPoint{RoundHalfAway(p.x), RoundHalfAway(p.y)};
  }
  // The end is taken from the points instead of the cubic, so rounding cannot open a gap before
  // the next segment.
  if (h.count > 0) out[h.count - 1] = sq5::outline::Sub(*p1, *p0);
  *samples = out.Release();
  *sampleCount = h.count;
  return kKernelOk;
}

KernelResult SampleHermiteSegmentReal(const IntPoint* p0, const IntPoint* p1,
                                      const RealPoint* t0, const RealPoint* t1,
                                      const double* step, RealPoint** samples,
                                      int* sampleCount) {
  const HermitePlan h = PlanHermite(p0, p1, t0, t1, *step);
  if (h.count < 0) return kKernelInvalidInput;
  Buffer<RealPoint> out;
  if (!out.Allocate(static_cast<int64_t>(h.count) + 1)) return kKernelNoMemory;
  const double ds = h.count > 0 ? h.len / h.count : 0.0;
  // Same plan and spacing as the integer form, but the samples stay unrounded.
  for (int i = 1; i < h.count; ++i) out[i - 1] = HermiteAt(h, t0, i * ds);
  if (h.count > 0) {
    out[h.count - 1] = RealPoint{static_cast<double>(p1->x) - p0->x,
                                 static_cast<double>(p1->y) - p0->y};
  }
  *samples = out.Release();
  *sampleCount = h.count;
  return kKernelOk;
}

KernelResult GetSplineRunExtent(int n, const IntPoint* offsets, int* maxX, int* minX,
                                int* maxY, int* minY) {
  // The limits start inverted so that the first sample replaces them.
  int ax = -kCoordLimit, ix = kCoordLimit, ay = -kCoordLimit, iy = kCoordLimit;
  if (n < 1) return kKernelInvalidInput;
  Buffer<RealPoint> tangents;
  if (!tangents.Allocate(n + 1)) return kKernelNoMemory;
  const KernelResult rt = ComputeSplineTangents(n, offsets, tangents.get());
  if (rt != kKernelOk) return rt;
  // Only samples enter the box, and the run's first point is not one of them: a single offset (10,
  // 0) gives x from 1 to 10.
  const KernelResult rs = ForEachSplineSegment<IntPoint>(
      n, offsets, tangents.get(), 1.0,
      [&](int, IntPoint from, const IntPoint* samples, int count) {
        if (count == 0) return kKernelOk;
        int sx, sn, sy, sm;
        if (GetPointsExtent(count, samples, &sx, &sn, &sy, &sm) != kKernelOk) {
          return kKernelInvalidInput;
        }
        // Offsets of a run of in-range points stay within twice the range;
        // wider inputs saturate and fail the caller's range check.
        using sq5::outline::Clamp32;
        // Samples are relative to the segment's start, so from moves them into the run's frame.
        // The sum is taken in 64 bits before it is clamped.
        const int32_t bx = Clamp32(int64_t{sx} + from.x), bn = Clamp32(int64_t{sn} + from.x);
        const int32_t by = Clamp32(int64_t{sy} + from.y), bm = Clamp32(int64_t{sm} + from.y);
        if (bx > ax) ax = bx;
        if (bn < ix) ix = bn;
        if (by > ay) ay = by;
        if (bm < iy) iy = bm;
        return kKernelOk;
      });
  // The four outputs are left untouched when any segment fails.
  if (rs != kKernelOk) return rs;
  *maxX = ax;
  *minX = ix;
  *maxY = ay;
  *minY = iy;
  return kKernelOk;
}

// Matches the malloc behind the arrays FindSplineRuns hands out. The pointers come by value, so
// the caller's own copies must not be used or freed again.
void FreeSplineBuffers(void* tangents, void* copy, void* firsts, void* lasts) {
  std::free(tangents);
  std::free(copy);
  std::free(firsts);
  std::free(lasts);
}
