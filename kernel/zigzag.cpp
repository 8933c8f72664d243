// Zigzag and staggered needle drops along polylines, arcs, splines and
// compound curves.
#include "kernel/zigzag.h"

#include <cmath>

#include "kernel/arcs.h"
#include "kernel/kernel_work.h"
#include "kernel/needle_drops.h"
#include "kernel/primitives.h"
#include "kernel/rounding.h"
#include "kernel/splines.h"

using sq5::outline::Buffer;
using sq5::outline::Length;

namespace {

// More zigzag steps than this on one piece cannot fit any output; the piece
// is refused as too many needle points before its buffers are allocated.
constexpr double kMaxZigzagSteps = 1 << 20;

// Zigzag steps along a length: L / pitch rounded half up, at least 1.
double ZigzagSteps(double length, int pitch) {
  // With pitch 10, a length of 25 gives 30 / 10 = 3 steps, and 24 gives 2 steps, each then longer
  // than the pitch.
  if (length > pitch) return std::trunc((pitch * 0.5 + length) / pitch);
  return 1.0;
}

IntPoint RoundPoint(double x, double y) { return IntPoint{RoundHalfAway(x), RoundHalfAway(y)}; }

// The settings shared by the piece workers. baseLine 1 puts the base line on an edge of the
// zigzag, so the swing is the full width to one side; other values put it in the centre, with half
// the width to each side. That half is taken in whole units: width 5 swings by 2.
struct ZigzagParams {
  int pitch, width, direction, baseLine, staggerKind;
  double Half() const { return baseLine == 1 ? width : width / 2; }
};

// The pitch is a divisor in ZigzagSteps, so it must be above zero. Width, direction and baseLine
// are not checked: for the last two, any value other than 1 selects the second choice.
bool ParamsValid(const ZigzagParams& z) {
  return z.pitch > 0 && z.staggerKind >= 0 && z.staggerKind <= 2;
}

// Zigzag points of a list of base points (real), with the left-hand normal
// of each pair's own direction: the shared body of the segment and spline
// workers. Writes 2m - 1 (edge) or 2m (centre) points.
template <typename P>
int ZigzagFromBase(int m, const P* base, const ZigzagParams& z, double fixedAngle, bool useFixed,
                   IntPoint* out) {
  // For base points (0, 0), (20, 0), (40, 0), width 4 and a direction other than 1, the edge form
  // gives (0, 0), (10, 4), (20, 0), (30, 4), (40, 0). The centre form gives (0, 0), (5, 2), (15,
  // -2), (25, 2), (35, -2), (40, 0). Callers need room for 2m points and at least one base point.
  const double half = z.Half();
  int w = 0;
  out[w++] = RoundPoint(base[0].x, base[0].y);
  for (int k = 1; k < m; ++k) {
    const RealPoint a{static_cast<double>(base[k - 1].x), static_cast<double>(base[k - 1].y)};
    const RealPoint b{static_cast<double>(base[k].x), static_cast<double>(base[k].y)};
    // A straight segment passes its own angle, because its base points are already rounded and the
    // direction from one to the next would waver. A spline run has no single angle and uses the
    // direction of each pair.
    const double theta = useFixed ? fixedAngle : std::atan2(b.y - a.y, b.x - a.x);
    const double ox = std::cos(theta + kHalfPi) * half, oy = std::sin(theta + kHalfPi) * half;
    // Direction 1 starts the swing to the right of travel, other values to the left.
    const double firstSign = z.direction == 1 ? -1.0 : 1.0;
    // In the edge form the needle returns to the base line at each base point, with one swing
    // halfway between.
    if (z.baseLine == 1) {
      RealPoint mid;
      DividePointReal(a, b, 1.0, 1.0, &mid);
      out[w++] = RoundPoint(mid.x + firstSign * ox, mid.y + firstSign * oy);
      out[w++] = RoundPoint(b.x, b.y);
    } else {
      // In the centre form the swings sit at one and three quarters of the pair, on opposite
      // sides. Inner base points are not written; only the two ends of the piece touch the base
      // line.
      RealPoint q1, q3;
      DividePointReal(a, b, 1.0, 3.0, &q1);
      DividePointReal(a, b, 3.0, 1.0, &q3);
      out[w++] = RoundPoint(q1.x + firstSign * ox, q1.y + firstSign * oy);
      out[w++] = RoundPoint(q3.x - firstSign * ox, q3.y - firstSign * oy);
    }
  }
  if (z.baseLine != 1) out[w++] = RoundPoint(base[m - 1].x, base[m - 1].y);
  return w;
}

// Replaces a finished zigzag point list by its stagger points when asked.
KernelResult ApplyStagger(const ZigzagParams& z, Buffer<IntPoint>& pts, int* count) {
  // A list of three points or fewer keeps its plain zigzag, even when staggering is asked for.
  if (z.staggerKind == 0 || *count <= 3) return kKernelOk;
  IntPoint* raw = nullptr;
  int n = 0;
  const KernelResult r = BuildZigzagPoints(*count, pts.get(), z.staggerKind, &n, &raw);
  if (r != kKernelOk) return r;
  // The staggered list is a new allocation; the buffer takes it over in place of the plain one,
  // and the count must change with it.
  pts.Adopt(raw, n);
  *count = n;
  return kKernelOk;
}

// Appends a piece's points as moves; at most capacity - 1 moves in total.
KernelResult AppendPieceMoves(const IntPoint* pts, int n, int capacity, int* written,
                              IntPoint* out) {
  // The first point gives no move, since it is where the previous piece ended. Storing differences
  // is what lets each piece be built from its own origin and still join the one before.
  for (int i = 1; i < n; ++i) {
    // The count goes up before the store and is taken back on failure, so it matches the moves
    // really written. With capacity 5, the fifth move is refused.
    if (++*written >= capacity) {
      --*written;
      return kKernelTooManyPoints;
    }
    out[*written - 1] = sq5::outline::Sub(pts[i], pts[i - 1]);
  }
  return kKernelOk;
}

// The common ending of the generators: the count is stored first because NormalizeNeedleMoves
// receives it through the same pointer. No point codes are kept for zigzags.
KernelResult Finish(const IntPoint* points, int pitch, int written, int* outCount,
                    IntPoint* out) {
  *outCount = written;
  return NormalizeNeedleMoves(points[0].x, points[0].y, pitch / 2, outCount, out, 0, nullptr);
}

}  // namespace

KernelResult BuildZigzagPoints(int n, const IntPoint* zigzag, int staggerKind, int* pointCount,
                               IntPoint** points) {
  Buffer<IntPoint> out;
  // Three entries per input point are enough: kind 1 writes 2n - 3 points and kind 2 writes 3n -
  // 4, so 5 points become 7 or 11. The lower bound of 1 keeps the size positive for an empty list.
  if (!out.Allocate(3 * static_cast<int64_t>(n > 1 ? n : 1))) return kKernelNoMemory;
  int w = 0;
  // Writes the point that divides the stretch from p to q in the ratio a to b: 1 to 1 is the
  // middle, 1 to 2 is one third of the way.
  auto divide = [&](IntPoint p, IntPoint q, double a, double b) {
    RealPoint r;
    DividePoint(p, q, a, b, &r);
    out[w++] = RoundPoint(r.x, r.y);
  };
  // Too few points or another kind give a plain copy, so the caller still receives an array of its
  // own.
  if (n < 3 || (staggerKind != 1 && staggerKind != 2)) {
    for (int i = 0; i < n; ++i) out[w++] = zigzag[i];
  } else if (staggerKind == 1) {
    out[w++] = zigzag[0];
    out[w++] = zigzag[1];
    // Kind 1 puts a middle point into each full swing, but leaves the first and last stretches
    // undivided. Five points z0 to z4 give z0, z1, middle, z2, middle, z3, z4.
    for (int k = 2; k <= n - 2; ++k) {
      divide(zigzag[k - 1], zigzag[k], 1.0, 1.0);
      out[w++] = zigzag[k];
    }
    out[w++] = zigzag[n - 1];
  } else {
    out[w++] = zigzag[0];
    // Kind 2 divides the inner stretches into thirds. The first and last stretches get only one
    // extra point each, the one nearer to the end of the list: a third of the way along the first,
    // two thirds along the last.
    divide(zigzag[0], zigzag[1], 1.0, 2.0);
    out[w++] = zigzag[1];
    for (int k = 2; k <= n - 2; ++k) {
      divide(zigzag[k - 1], zigzag[k], 1.0, 2.0);
      divide(zigzag[k - 1], zigzag[k], 2.0, 1.0);
      out[w++] = zigzag[k];
    }
    divide(zigzag[n - 2], zigzag[n - 1], 2.0, 1.0);
    out[w++] = zigzag[n - 1];
  }
  *pointCount = w;
  *points = out.Release();
  return kKernelOk;
}

// Places evenly spaced base points on the line, lets ZigzagFromBase swing around them, then
// applies the stagger. Equal end points are refused because they give no direction, so callers
// must skip zero moves. The returned array belongs to the caller and is set only on success.
KernelResult GenerateZigzagOnSegment(const IntPoint* p0, const IntPoint* p1, int pitch,
                                     int width, int direction, int baseLine, int staggerKind,
                                     int* pointCount, IntPoint** points) {
  const ZigzagParams z{pitch, width, direction, baseLine, staggerKind};
  if (ArePointsEqual(*p0, *p1) || !ParamsValid(z)) return kKernelInvalidInput;
  const double dx = static_cast<double>(p1->x) - p0->x, dy = static_cast<double>(p1->y) - p0->y;
  const double L = Length(dx, dy);
  const double theta = std::atan2(dy, dx);
  const double nd = ZigzagSteps(L, pitch);
  // Checked while still a double, so that neither the cast to int nor the allocations below see an
  // oversized count.
  if (nd > kMaxZigzagSteps) return kKernelTooManyPoints;
  const int n = static_cast<int>(nd);
  Buffer<IntPoint> base;
  if (!base.Allocate(static_cast<int64_t>(n) + 1)) return kKernelNoMemory;
  base[0] = *p0;
  // The length is shared out evenly instead of using the pitch itself: length 25 at pitch 10 gives
  // 3 steps of 8.33, with no short rest at the end.
  const double s = L / n;
  double ax = 0.0, ay = 0.0;
  for (int i = 1; i < n; ++i) {
    // The exact offset is summed and only the stored point is rounded, so rounding errors do not
    // build up along the segment.
    ax += s * std::cos(theta);
    ay += s * std::sin(theta);
    base[i] = sq5::outline::MakePoint64(int64_t{p0->x} + RoundHalfAway(ax),
                                        int64_t{p0->y} + RoundHalfAway(ay));
  }
  // The end is copied, not computed, so the next piece starts exactly where this one stops.
  base[n] = *p1;
  // With very short steps, neighbouring base points can round to the same place. Such pairs have
  // no length and would only pile needles on one spot.
  const int m = RemoveDuplicatePoints(n + 1, base.get());
  if (m < 2) return kKernelDegenerate;
  Buffer<IntPoint> pts;
  if (!pts.Allocate(2 * static_cast<int64_t>(m))) return kKernelNoMemory;
  int count = ZigzagFromBase(m, base.get(), z, theta, true, pts.get());
  const KernelResult r = ApplyStagger(z, pts, &count);
  if (r != kKernelOk) return r;
  *pointCount = count;
  *points = pts.Release();
  return kKernelOk;
}

// The counterpart of GenerateZigzagOnSegment for a circle or an arc: the swings are changes of
// radius instead of offsets along a normal. The arc starts at (0, 0); arc[0] is not read, and
// arc[1] and arc[2] are moves.
KernelResult GenerateZigzagOnArc(int mode, const IntPoint arc[3], int pitch, int width,
                                 int direction, int baseLine, int staggerKind, int* pointCount,
                                 IntPoint** points) {
  const ZigzagParams z{pitch, width, direction, baseLine, staggerKind};
  if (!ParamsValid(z)) return kKernelInvalidInput;
  const IntPoint P0{0, 0};
  const IntPoint P1 = arc[1];
  const IntPoint P2 = sq5::outline::Add(arc[1], arc[2]);
  double cx = 0.0, cy = 0.0;
  const KernelResult rc = CircleFrom3Points(P0.x, P0.y, P1.x, P1.y, P2.x, P2.y, &cx, &cy);
  if (rc != kKernelOk) return rc;
  const double r = Length(-cx, -cy);
  if (r <= 1.0) return kKernelDegenerate;
  const double a0 = NormalizedAtan2(-cy, -cx);
  const double a2 = NormalizedAtan2(P2.y - cy, P2.x - cx);
  const int side = GetPointSideOfLine(P0.x, P0.y, P1.x, P1.y, P2.x, P2.y);
  // Three points on one line show no side to bend to, so no sweep can be chosen.
  if (side == 0) return kKernelDegenerate;
  const double sweep = sq5::ArcSweep(mode == 0 ? 0 : 1, side, a0, a2);
  // The arc length, sweep times radius, takes the place of the segment length.
  const double nd = ZigzagSteps(std::fabs(sweep) * r, pitch);
  if (nd > kMaxZigzagSteps) return kKernelTooManyPoints;
  const int n = static_cast<int>(nd);
  Buffer<IntPoint> base;
  if (!base.Allocate(static_cast<int64_t>(n) + 1)) return kKernelNoMemory;
  GenerateArcPoints(r, cx, cy, a0, sweep, n, base.get());
  const int m = RemoveDuplicatePoints(n + 1, base.get());
  if (m < 2) return kKernelDegenerate;
  const double half = z.Half();
  // Right of travel is outside on a counter-clockwise arc and inside on a clockwise one.
  // Exchanging the radii for one of the turns keeps direction 1 on the same side of travel as on
  // straight pieces.
  double radius1 = r + half, radius2 = r - half;
  if (GetTurnDirection3(P0, P1, P2) == 2) {
    const double t = radius1;
    radius1 = radius2;
    radius2 = t;
  }
  const double firstR = direction == 1 ? radius1 : radius2;
  const double otherR = direction == 1 ? radius2 : radius1;
  Buffer<IntPoint> pts;
  if (!pts.Allocate(2 * static_cast<int64_t>(m))) return kKernelNoMemory;
  int w = 0;
  pts[w++] = base[0];
  auto at = [&](double angle, double radius) {
    pts[w++] = RoundPoint(std::cos(angle) * radius + cx, std::sin(angle) * radius + cy);
  };
  for (int k = 1; k < m; ++k) {
    const RealPoint u{base[k - 1].x - cx, base[k - 1].y - cy};
    const RealPoint v{base[k].x - cx, base[k].y - cy};
    // The angles are taken again from the rounded base points, since removing duplicates may have
    // left uneven gaps. The swings then lie at the middle, or at one and three quarters, of the
    // gap really present.
    const double A = std::atan2(u.y, u.x);
    const double X = GetAngleBetweenRealVectors(u, v);
    if (baseLine == 1) {
      at(A + X / 2.0, firstR);
      pts[w++] = base[k];
    } else {
      at(A + X / 4.0, firstR);
      at(A + 3.0 * X / 4.0, otherR);
    }
  }
  // The centre form has not yet touched the base line at the end, so the final base point is added
  // here; the edge form wrote it in the loop.
  if (baseLine != 1) pts[w++] = base[m - 1];
  const KernelResult rs = ApplyStagger(z, pts, &w);
  if (rs != kKernelOk) return rs;
  *pointCount = w;
  *points = pts.Release();
  return kKernelOk;
}

namespace {

// Fine samples of a run at step as one flat list of offsets from the run's
// first point (the origin not stored).
KernelResult FineRunSamples(int n, const IntPoint* offsets, double step,
                            Buffer<RealPoint>& samples, int* count) {
  if (n < 1) return kKernelInvalidInput;
  Buffer<RealPoint> tangents;
  if (!tangents.Allocate(static_cast<int64_t>(n) + 1)) return kKernelNoMemory;
  // The tangents cover the n offsets and the origin, hence the n + 1 entries. They are computed
  // for the whole run before the first segment is sampled.
  const KernelResult rt = ComputeSplineTangents(n, offsets, tangents.get());
  if (rt != kKernelOk) return rt;
  int total = 0;
  if (!samples.Allocate(64)) return kKernelNoMemory;
  const KernelResult rs = ForEachSplineSegment<RealPoint>(
      n, offsets, tangents.get(), step, [&](int, IntPoint from, const RealPoint* seg, int c) {
        // The number of samples is not known beforehand, so the array grows to twice what is
        // needed: 60 stored and 10 new samples do not fit in 64, and the new size is 140. Only the
        // filled part is copied.
        if (total + static_cast<int64_t>(c) > samples.size()) {
          Buffer<RealPoint> grown;
          const int64_t want = 2 * (total + static_cast<int64_t>(c));
          if (!grown.Allocate(want)) return kKernelNoMemory;
          for (int i = 0; i < total; ++i) grown[i] = samples[i];
          samples.Adopt(grown.Release(), want);
        }
        for (int i = 0; i < c; ++i) {
          // Segment samples are relative to the start of their segment; adding it puts the whole
          // run into one frame.
          samples[total++] = RealPoint{from.x + seg[i].x, from.y + seg[i].y};
        }
        return kKernelOk;
      });
  if (rs != kKernelOk) return rs;
  *count = total;
  return kKernelOk;
}

}  // namespace

// Measures the run as the sum of the chords between its fine samples. The first chord starts at
// (0, 0), because the origin is not among the samples.
KernelResult SampleSplineRunReal(int n, const IntPoint* offsets, double step, double* length) {
  Buffer<RealPoint> samples;
  int count = 0;
  const KernelResult r = FineRunSamples(n, offsets, step, samples, &count);
  if (r != kKernelOk) return r;
  double sum = 0.0;
  RealPoint prev{0.0, 0.0};
  for (int i = 0; i < count; ++i) {
    sum += Length(samples[i].x - prev.x, samples[i].y - prev.y);
    prev = samples[i];
  }
  *length = sum;
  return kKernelOk;
}

// Picks base points out of the fine samples, about length / steps apart, and repeats with more
// steps until no chord exceeds limit. The output begins with the origin, and *count is the index
// of the last point, so count + 1 points are valid.
KernelResult SampleSplineRunRealSteps(int n, const IntPoint* offsets, double length, int steps,
                                      int capacity, RealPoint* out, int* count, int limit) {
  if (limit < 1) return kKernelInvalidInput;  // no chord could ever be short enough
  Buffer<RealPoint> samples;
  int total = 0;
  const KernelResult r = FineRunSamples(n, offsets, 1.0, samples, &total);
  if (r != kKernelOk) return r;
  if (steps < 1) steps = 1;
  // Each pass walks every fine sample; the number of passes is bounded so
  // that an unreachable chord limit cannot keep a call running.
  const int64_t maxPasses = 16 + 50000000 / (static_cast<int64_t>(total) + 1);
  for (int64_t pass = 0; pass < maxPasses; ++pass) {
    const double step = length / steps;
    out[0] = RealPoint{0.0, 0.0};
    double remaining = step, excess = 0.0;
    int written = 0;
    RealPoint prev{0.0, 0.0};
    for (int i = 0; i < total; ++i) {
      const RealPoint s = samples[i];
      const double d = Length(s.x - prev.x, s.y - prev.y);
      prev = s;
      remaining -= d;
      const bool lastSample = i == total - 1;
      // A sample is taken when the next one of equal length would reach the target, and the rest
      // is carried into the next step. With samples 1 apart, length 9 and 3 steps, points fall at
      // 2 and 5; the third, at 8, is then moved to the end at 9. A run whose last sample comes
      // with nothing taken still gets that one point.
      if (d >= remaining || (lastSample && written == 0)) {
        if (written + 1 >= capacity) return kKernelTooManyPoints;
        out[++written] = s;
        remaining += step;
        // The amount by which the next stretch is set to exceed the limit is collected here; it
        // decides how many steps to add if the pass fails.
        if (remaining > limit) excess += remaining - limit;
      } else if (lastSample) {
        out[written] = s;  // the run's end replaces the last output point
      }
    }
    int longChords = 0;
    for (int i = 1; i <= written; ++i) {
      if (Length(out[i].x - out[i - 1].x, out[i].y - out[i - 1].y) > limit) ++longChords;
    }
    // With a limit of 1 the first pass is accepted whatever its chords are, as the samples
    // themselves are taken at a step of 1.
    if (longChords == 0 || limit == 1) {
      *count = written;
      return kKernelOk;
    }
    // Every fine sample is an output point already: more steps cannot
    // shorten the chords.
    if (written >= total) return kKernelTooManyPoints;
    // A large excess adds several steps at once, which saves passes: an excess of 35 at limit 10
    // adds 3. Otherwise the count rises by one.
    const int64_t grow = excess > limit ? static_cast<int64_t>(excess / limit) : 1;
    if (steps + grow > (int64_t{1} << 30)) return kKernelTooManyPoints;
    steps += static_cast<int>(grow);
  }
  return kKernelTooManyPoints;
}

KernelResult GenerateZigzagOnSplineRun(int n, const IntPoint* offsets, double fineStep,
                                       int pitch, int width, int direction, int baseLine,
                                       int staggerKind, int* pointCount, IntPoint** points) {
  const ZigzagParams z{pitch, width, direction, baseLine, staggerKind};
  if (!ParamsValid(z)) return kKernelInvalidInput;
  double L = 0.0;
  KernelResult r = SampleSplineRunReal(n, offsets, fineStep, &L);
  if (r != kKernelOk) return r;
  // Rounding may give steps longer than the pitch: length 24 at pitch 10 starts with 2 steps of
  // 12. The pitch is therefore passed below as the chord limit, which makes the sampler add steps
  // where chords are too long.
  const double sd = ZigzagSteps(L, pitch);
  if (sd > kMaxZigzagSteps) return kKernelTooManyPoints;
  const int steps = static_cast<int>(sd);
  // The sampler may raise the step count, so there is room for about twice the first estimate. If
  // that is not enough, it reports too many points instead of writing past the end.
  const int64_t size = 2 * static_cast<int64_t>(steps) + n + 2;
  Buffer<RealPoint> q;
  if (!q.Allocate(size)) return kKernelNoMemory;
  int count = 0;
  r = SampleSplineRunRealSteps(n, offsets, L, steps, static_cast<int>(size - 1), q.get(), &count,
                               pitch);
  if (r != kKernelOk) return r;
  // The sampler's count leaves out the origin, hence the + 1. Equal neighbours must go, since
  // ZigzagFromBase takes its direction from each pair.
  const int m = RemoveDuplicateRealPoints(count + 1, q.get());
  if (m < 2) return kKernelDegenerate;
  Buffer<IntPoint> pts;
  if (!pts.Allocate(2 * static_cast<int64_t>(m))) return kKernelNoMemory;
  int w = ZigzagFromBase(m, q.get(), z, 0.0, false, pts.get());
  r = ApplyStagger(z, pts, &w);
  if (r != kKernelOk) return r;
  *pointCount = w;
  *points = pts.Release();
  return kKernelOk;
}

KernelResult GenerateZigzagOnPolyline(int pitch, int width, int direction, int baseLine,
                                      int staggerKind, int count, const IntPoint* points,
                                      int capacity, int* outCount, IntPoint* out) {
  if (count < 1) return kKernelInvalidInput;
  int written = 0;
  const IntPoint origin{0, 0};
  for (int i = 1; i < count; ++i) {
    // A zero move has no direction, and GenerateZigzagOnSegment would refuse the whole shape for
    // it.
    if (points[i].x == 0 && points[i].y == 0) continue;
    IntPoint* raw = nullptr;
    int n = 0;
    // Each move is worked from the origin, as only the differences between its points are kept.
    // The zigzag starts afresh at each vertex, so the vertices themselves are needle points.
    KernelResult r = GenerateZigzagOnSegment(&origin, &points[i], pitch, width, direction,
                                             baseLine, staggerKind, &n, &raw);
    if (r == kKernelOk) {
      Buffer<IntPoint> pts;
      pts.Adopt(raw, n);
      r = AppendPieceMoves(pts.get(), n, capacity, &written, out);
    }
    if (r != kKernelOk) {
      *outCount = written;
      return r;
    }
  }
  return Finish(points, pitch, written, outCount, out);
}

KernelResult GenerateZigzagOnArcs(int mode, int pitch, int width, int direction, int baseLine,
                                  int staggerKind, int count, const IntPoint* points,
                                  int capacity, int* outCount, IntPoint* out) {
  // The count is odd, one start and two points per arc; a count of 1 writes no moves.
  if (count < 1 || count % 2 == 0) return kKernelInvalidInput;
  int written = 0;
  for (int k = 0; k < (count - 1) / 2; ++k) {
    const IntPoint work[3] = {IntPoint{0, 0}, points[2 * k + 1], points[2 * k + 2]};
    IntPoint* raw = nullptr;
    int n = 0;
    KernelResult r = GenerateZigzagOnArc(mode, work, pitch, width, direction, baseLine,
                                         staggerKind, &n, &raw);
    if (r == kKernelOk) {
      Buffer<IntPoint> pts;
      pts.Adopt(raw, n);
      r = AppendPieceMoves(pts.get(), n, capacity, &written, out);
    }
    if (r != kKernelOk) {
      *outCount = written;
      return r;
    }
  }
  return Finish(points, pitch, written, outCount, out);
}

KernelResult GenerateZigzagOnSpline(int pitch, int width, int direction, int baseLine,
                                    int staggerKind, int count, const IntPoint* points,
                                    int capacity, int* outCount, IntPoint* out) {
  // The spline is split into runs, each sampled as a curve of its own, so no curve passes through
  // the break between two runs.
  sq5::outline::SplineRuns runs;
  const KernelResult rr = sq5::outline::FindRunsInto(FindSplineRuns, count, points, &runs);
  if (rr != kKernelOk) return rr;
  const int runCount = runs.count;
  const Buffer<int>& firsts = runs.firsts;
  const Buffer<int>& lasts = runs.lasts;
  Buffer<IntPoint> offsets;
  if (!offsets.Allocate(count)) return kKernelNoMemory;
  int written = 0;
  int reached = 0;  // index of the last point the needle path has reached
  for (int r = 0; r < runCount; ++r) {
    const int f = firsts[r], l = lasts[r];
    if (l <= f) continue;
    // Corner-mark moves since the previous run join the run's first move.
    const IntPoint gap = sq5::outline::MoveSum(points, reached + 1, f);
    reached = l;
    const int before = written;
    int64_t x = 0, y = 0;
    for (int k = f + 1; k <= l; ++k) {
      x += points[k].x;
      y += points[k].y;
      // The moves of a run become offsets from its first point, which itself is not stored.
      offsets[k - f - 1] = sq5::outline::MakePoint64(x, y);
    }
    IntPoint* raw = nullptr;
    int n = 0;
    KernelResult rs = GenerateZigzagOnSplineRun(l - f, offsets.get(), 1.0, pitch, width,
                                                direction, baseLine, staggerKind, &n, &raw);
    if (rs == kKernelOk) {
      Buffer<IntPoint> pts;
      pts.Adopt(raw, n);
      rs = AppendPieceMoves(pts.get(), n, capacity, &written, out);
    }
    if (rs != kKernelOk) {
      *outCount = written;
      return rs;
    }
    // The run was built from its own origin, so without this addition it and all that follows
    // would be shifted by the skipped moves.
    if (written > before) out[before] = sq5::outline::Add(out[before], gap);
  }
  // Moves after the last run are added to the final needle move, so the path still ends where the
  // source does. Without any written move there is nothing to add them to.
  if (written > 0) {  // corner marks after the last run
    const IntPoint tail = sq5::outline::MoveSum(points, reached + 1, count - 1);
    out[written - 1] = sq5::outline::Add(out[written - 1], tail);
  }
  return Finish(points, pitch, written, outCount, out);
}

KernelResult GenerateZigzagOnCompound(int pitch, int width, int direction, int baseLine,
                                      int staggerKind, int count, const IntPoint* points,
                                      int segmentCount, const ShapeSegment* segments,
                                      int capacity, int* outCount, IntPoint* out) {
  if (count < 1 || segmentCount < 0 || (segmentCount > 0 && segments == nullptr)) {
    return kKernelInvalidInput;
  }
  Buffer<IntPoint> piece, pieceOut;
  if (!piece.Allocate(static_cast<int64_t>(count) + 1) || !pieceOut.Allocate(kNeedleBufferSize)) {
    return kKernelNoMemory;
  }
  int written = 0;
  int64_t next = 1;
  for (int s = 0; s < segmentCount; ++s) {
    // The first count includes the start point, the others only moves: with counts 4 and 3, the
    // pieces take points 1 to 3 and 4 to 6.
    const int64_t moves = s == 0 ? int64_t{segments[s].count} - 1 : segments[s].count;
    if (moves < 0 || next + moves > count) return kKernelInvalidInput;
    const int m = static_cast<int>(moves + 1);
    // Each piece starts at zero because only its moves are used; the real start enters once, in
    // Finish.
    piece[0] = IntPoint{0, 0};
    for (int64_t j = 0; j < moves; ++j) piece[1 + j] = points[next + j];
    next += moves;
    int k = 0;
    KernelResult r;
    switch (segments[s].kind) {
      case kSegmentPolyline:
        r = GenerateZigzagOnPolyline(pitch, width, direction, baseLine, staggerKind, m,
                                     piece.get(), kMaxNeedleMoves, &k, pieceOut.get());
        break;
      case kSegmentArc:
        r = GenerateZigzagOnArcs(1, pitch, width, direction, baseLine, staggerKind, m,
                                 piece.get(), kMaxNeedleMoves, &k, pieceOut.get());
        break;
      case kSegmentSpline:
        r = GenerateZigzagOnSpline(pitch, width, direction, baseLine, staggerKind, m,
                                   piece.get(), kMaxNeedleMoves, &k, pieceOut.get());
        break;
      default:
        r = kKernelInvalidInput;
        break;
    }
    if (r != kKernelOk) {
      *outCount = written;
      return r;
    }
    // The pieces are built in a buffer of their own, so the room in out is checked here before
    // copying. One entry stays free, as in AppendPieceMoves.
    if (written + k >= capacity) {
      *outCount = written;
      return kKernelTooManyPoints;
    }
    for (int j = 0; j < k; ++j) out[written + j] = pieceOut[j];
    written += k;
  }
  // The joined list is normalized once more with the true start, after each piece was normalized
  // on its own from zero.
  return Finish(points, pitch, written, outCount, out);
}
