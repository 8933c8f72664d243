// Scaling and rotating point lists; needle drops of circles, arcs and
// compound curves scaled by unequal percentages (their arcs become ellipses).
#include "kernel/transform.h"

#include <cmath>

#include "kernel/arcs.h"
#include "kernel/extents.h"
#include "kernel/kernel_work.h"
#include "kernel/needle_drops.h"
#include "kernel/spline_drops.h"
#include "kernel/primitives.h"
#include "kernel/rounding.h"

using sq5::outline::Buffer;
using sq5::outline::MakePoint64;

namespace {

// Both ends are allowed, and a NaN fails the comparisons and is refused.
bool PercentValid(double p) { return p >= 10.0 && p <= 1000.0; }

// Running positions of a relative list, saturated per step.
void Absolute(int n, const IntPoint* src, IntPoint* dst) {
  int64_t x = 0, y = 0;
  for (int i = 0; i < n; ++i) {
    x += src[i].x;
    y += src[i].y;
    dst[i] = MakePoint64(x, y);
    // The next step goes on from the clamped position, not from the unclamped sum, so the running
    // position always equals the point just stored.
    x = dst[i].x;
    y = dst[i].y;
  }
}

}  // namespace

void ScalePointsAbout(int n, double fx, double fy, int refX, int refY, const IntPoint* src,
                      IntPoint* dst) {
  for (int i = 0; i < n; ++i) {
    // The differences are taken in double because the distance between two int coordinates can
    // exceed the int range. With reference 100, factor 1.5 and point 105, the offset 5 becomes
    // 7.5, rounds to 8 and gives 108.
    const double dx = static_cast<double>(src[i].x) - refX;
    const double dy = static_cast<double>(src[i].y) - refY;
    dst[i] = MakePoint64(int64_t{refX} + RoundHalfAway(dx * fx),
                         int64_t{refY} + RoundHalfAway(dy * fy));
  }
}

// Each point is taken as a radius and an angle about the centre, the angle is increased and the
// point is rebuilt: (10, 0) turned by 90 degrees about (0, 0) becomes (0, 10).
void RotatePointsAbout(int n, int cx, int cy, double degrees, const IntPoint* src,
                       IntPoint* dst) {
  const double theta = degrees * kPi / 180.0;
  for (int i = 0; i < n; ++i) {
    const double dx = static_cast<double>(src[i].x) - cx;
    const double dy = static_cast<double>(src[i].y) - cy;
    const double r = sq5::outline::Length(dx, dy);
    // A point on the centre has no direction to turn and stays as it is.
    if (r < kKernelEpsilon) {
      dst[i] = src[i];
      continue;
    }
    const double a = std::atan2(dy, dx) + theta;
    dst[i] = MakePoint64(int64_t{RoundHalfAway(std::cos(a) * r)} + cx,
                         int64_t{RoundHalfAway(std::sin(a) * r)} + cy);
  }
}

KernelResult RotatePointList(int n, int cx, int cy, double degrees, const IntPoint* src,
                             IntPoint* dst) {
  // An angle this close to zero leaves the list exactly as it was, with no trip through absolute
  // coordinates and rounding. An empty list ends here too, before anything is allocated.
  if (std::fabs(degrees) < kKernelEpsilon || n < 1) {
    CopyPoints(dst, src, n);
    return kKernelOk;
  }
  Buffer<IntPoint> abs;
  if (!abs.Allocate(n)) return kKernelNoMemory;
  // The source is read completely before dst is written, so both may be the same array. The first
  // entry counts as a move from (0, 0), which makes it the absolute start in the same frame as cx
  // and cy.
  Absolute(n, src, abs.get());
  RotatePointsAbout(n, cx, cy, degrees, abs.get(), dst);
  sq5::outline::ToRelative(n, dst, dst);
  return kKernelOk;
}

// Rounds absolute positions rather than single moves, so that rounding errors do not add up: three
// moves of 1 at 150 percent about 0 land on 2, 3 and 5, giving moves 2, 1 and 2, where rounding
// each move would give 2, 2 and 2. The extents are dropped and only the result code of the extent
// call is used; dst already holds the scaled list when that code is an error.
KernelResult ScaleShapePoints(int count, int kind, int segmentCount, double percentX,
                              double percentY, int refX, int refY, const IntPoint* src,
                              const ShapeSegment* segments, IntPoint* dst, int allowZeroMoves) {
  // Exactly 100 by 100 is a plain copy and returns before the extent check, so the range of the
  // list is not tested on this path.
  if (percentX == 100.0 && percentY == 100.0) {
    if (dst != src) CopyPoints(dst, src, count);
    return kKernelOk;
  }
  if (!PercentValid(percentX) || !PercentValid(percentY)) return kKernelInvalidInput;
  Buffer<IntPoint> abs;
  if (!abs.Allocate(count)) return kKernelNoMemory;
  Absolute(count, src, abs.get());
  ScalePointsAbout(count, percentX / 100.0, percentY / 100.0, refX, refY, abs.get(), dst);
  sq5::outline::ToRelative(count, dst, dst);
  int ax, ix, ay, iy;
  switch (kind) {
    case 0: return kKernelOk;
    case kShapePolyline:
    case kShapePolygon: return GetPolylineExtent(count, dst, &ax, &ix, &ay, &iy);
    case kShapeCircle: return GetArcChainExtent(0, count, dst, &ax, &ix, &ay, &iy);
    case kShapeArc: return GetArcChainExtent(1, count, dst, &ax, &ix, &ay, &iy);
    case kShapeOpenSpline:
    case kShapeClosedSpline: return GetSplineExtent(count, dst, &ax, &ix, &ay, &iy);
    case kShapeOpenCompound:
    case kShapeClosedCompound:
      return GetCompoundExtent(count, dst, segmentCount, segments, &ax, &ix, &ay, &iy);
    case 10:
      return allowZeroMoves ? GetNeedleListExtent(count, dst, &ax, &ix, &ay, &iy)
                            : GetPolylineExtent(count, dst, &ax, &ix, &ay, &iy);
    default: return kKernelInvalidInput;
  }
}

KernelResult IntersectLineEllipse(const double segment[4], double a, double b, RealPoint* out) {
  const double x0 = segment[0], y0 = segment[1], x1 = segment[2], y1 = segment[3];
  // A vertical ray has no finite slope, so its crossing is taken straight from the half axis b, up
  // or down by the direction of the ray.
  if (std::fabs(x1 - x0) < kKernelEpsilon) {
    out->x = x0;
    out->y = RoundHalfAway(y1 > y0 ? y0 + b : y0 - b);
    return kKernelOk;
  }
  if (std::fabs(y1 - y0) < kKernelEpsilon) {
    out->x = RoundHalfAway(x1 > x0 ? x0 + a : x0 - a);
    out->y = y0;
    return kKernelOk;
  }
  const double m = (y1 - y0) / (x1 - x0);
  const double c = y0 - m * x0;
  const double k = (a * a) / (b * b);
  double r1 = 0.0, r2 = 0.0;
  // The ellipse equation multiplied by a * a, with y replaced by m * x + c, gives these three
  // coefficients. Fewer than two roots means that the line does not cut the ellipse twice.
  if (SolveQuadratic(1.0 + k * m * m, 2.0 * k * m * c, k * c * c - a * a, &r1, &r2) < 2) {
    return kKernelDegenerate;
  }
  // The line crosses on both sides of the centre, and the root nearer to x1 is the one the ray
  // points at. With a = b = 5 and a ray from (0, 0) to (3, 4), the roots are 3 and -3; x1 = 3
  // picks 3, and y becomes 4.
  const double x = std::fabs(r1 - x1) < std::fabs(r2 - x1) ? r1 : r2;
  out->x = x;
  out->y = m * x + c;
  return kKernelOk;
}

// Finds the circle through the three unscaled points, stretches its centre and radius by fx and
// fy, and walks the ellipse in equal angles. arc[0] is not read: the arc starts at (0, 0), and
// arc[1] and arc[2] are moves. The output pointers are set only on success.
KernelResult ScaleNeedleDropsOnArc(int mode, const IntPoint arc[3], double fx, double fy,
                                   double step, IntPoint** points, int* pointCount) {
  const double x0 = 0.0, y0 = 0.0;
  const double x1 = arc[1].x, y1 = arc[1].y;
  const double x2 = x1 + arc[2].x, y2 = y1 + arc[2].y;
  double cx = 0.0, cy = 0.0;
  const KernelResult rc = CircleFrom3Points(x0, y0, x1, y1, x2, y2, &cx, &cy);
  if (rc != kKernelOk) return rc;
  const double r = sq5::outline::Length(x0 - cx, y0 - cy);
  // The negated comparison also refuses a NaN step.
  if (!(step > 0.0) || step >= r) return kKernelDegenerate;
  const double ax = r * fx, ay = r * fy;
  if (!(ax > 1.5) || !(ay > 1.5)) return kKernelDegenerate;
  // The angles are measured on the scaled offsets, because unequal factors change the direction in
  // which a point is seen from the centre: offset (1, 1) lies at 45 degrees, but at about 63 once
  // fy is twice fx.
  const double a0 = NormalizedAtan2((y0 - cy) * fy, (x0 - cx) * fx);
  const double a2 = NormalizedAtan2((y2 - cy) * fy, (x2 - cx) * fx);
  const int side = GetPointSideOfLine(x0, y0, x1, y1, x2, y2);
  if (side == 0) return kKernelDegenerate;
  const double sweep = sq5::ArcSweep(mode == 0 ? 0 : 1, side, a0, a2);
  const double larger = ax >= ay ? ax : ay;
  // The parts are counted along the larger half axis: a quarter turn with half axis 100 and step 1
  // is 157.08 long and gets 158 parts. The limit is applied while the count is still a double,
  // before the cast to int could overflow.
  const double kd = std::trunc(std::fabs(sweep) * larger / step) + 1.0;
  const int k = kd >= kMaxArcPoints ? kMaxArcPoints : static_cast<int>(kd);
  Buffer<IntPoint> pts;
  if (!pts.Allocate(static_cast<int64_t>(k) + 1)) return kKernelNoMemory;
  const IntPoint first{RoundHalfAway(x0 * fx), RoundHalfAway(y0 * fy)};
  pts[0] = first;
  const double scx = cx * fx, scy = cy * fy;
  double angle = a0;
  for (int i = 1; i < k; ++i) {
    angle += sweep / k;
    // Only the direction of this ray matters. The ellipse is met as if centred on the origin, and
    // the scaled centre is added afterwards.
    const double ray[4] = {0.0, 0.0, r * std::cos(angle), r * std::sin(angle)};
    RealPoint hit{};
    const KernelResult re = IntersectLineEllipse(ray, ax, ay, &hit);
    if (re != kKernelOk) return re;
    pts[i] = IntPoint{RoundHalfAway(hit.x + scx), RoundHalfAway(hit.y + scy)};
  }
  // The last point comes from the input and not from the summed angle, so an arc ends on its
  // rounded scaled end and a circle closes on its first point.
  pts[k] = mode == 0 ? first : IntPoint{RoundHalfAway(x2 * fx), RoundHalfAway(y2 * fy)};
  for (int i = k; i >= 0; --i) pts[i] = sq5::outline::Sub(pts[i], first);
  *points = pts.Release();
  *pointCount = k + 1;
  return kKernelOk;
}

KernelResult ScaleArcNeedleDrops(int mode, const double* pitch, int count,
                                 const IntPoint* points, int capacity, double percentX,
                                 double percentY, int* outCount, IntPoint* out, int* codes,
                                 int divisionMode, int divisionCount) {
  if (!PercentValid(percentX) || !PercentValid(percentY)) return kKernelInvalidInput;
  // One start point and two points per arc make the count odd.
  if (count < 1 || count % 2 == 0) return kKernelInvalidInput;
  if (!sq5::outline::PitchUsable(*pitch)) return kKernelInvalidInput;
  Buffer<IntPoint> work;
  if (!work.Allocate(3)) return kKernelNoMemory;
  const double fx = percentX / 100.0, fy = percentY / 100.0;
  int written = 0;
  for (int k = 0; k < (count - 1) / 2; ++k) {
    work[0] = IntPoint{0, 0};
    work[1] = points[2 * k + 1];
    work[2] = points[2 * k + 2];
    IntPoint* raw = nullptr;
    int m = 0;
    KernelResult r = ScaleNeedleDropsOnArc(mode, work.get(), fx, fy, 1.0, &raw, &m);
    if (r != kKernelOk) {
      *outCount = written;
      return r;
    }
    Buffer<IntPoint> samples;
    // The buffer takes over the array from ScaleNeedleDropsOnArc, so it is released on the error
    // returns below as well.
    samples.Adopt(raw, m);
    int t = 0;
    // The first sample is the origin, where the path already stands, so stepping begins with the
    // second.
    r = StepAlongPath(m - 1, samples.get() + 1, pitch, capacity, divisionMode, divisionCount,
                      out + written, &t);
    if (r != kKernelOk) {
      *outCount = written;
      return r;
    }
    if (t == 0 || (mode == 0 && t < 4)) {
      *outCount = written;
      return kKernelInvalidInput;
    }
    // Needles inside an arc carry its number counted from 1, and its last needle is marked as a
    // vertex: four needles on the second arc get 2, 2, 2 and kPointCodeVertex.
    for (int j = 0; j < t; ++j) codes[written + j] = j + 1 < t ? k + 1 : kPointCodeVertex;
    written += t;
    capacity -= t;
  }
  *outCount = written;
  return NormalizeNeedleMoves(points[0].x, points[0].y, sq5::TruncatedPitch(*pitch), outCount,
                              out, 1, codes);
}

KernelResult ScaleCompoundNeedleDrops(const double* pitch, int count, const IntPoint* points,
                                      int segmentCount, const ShapeSegment* segments,
                                      int capacity, double percentX, double percentY, int refX,
                                      int refY, int* outCount, IntPoint* out, int* codes,
                                      int divisionMode, int divisionCount) {
  if (!PercentValid(percentX) || !PercentValid(percentY)) return kKernelInvalidInput;
  if (count < 1 || segmentCount < 0 || (segmentCount > 0 && segments == nullptr)) {
    return kKernelInvalidInput;
  }
  Buffer<IntPoint> piece, pieceOut;
  Buffer<int> pieceCodes;
  if (!piece.Allocate(static_cast<int64_t>(count) + 1) || !pieceOut.Allocate(kNeedleBufferSize) ||
      !pieceCodes.Allocate(kNeedleBufferSize)) {
    return kKernelNoMemory;
  }
  int written = 0;
  int sourceSegments = 0;
  int64_t next = 1;
  IntPoint start = points[0];  // absolute start of the current segment
  for (int s = 0; s < segmentCount; ++s) {
    // The count of the first segment includes the start point, while later ones count only their
    // own moves: counts 3 and 2 take points 1 to 2 and then 3 to 4.
    const int64_t moves = s == 0 ? int64_t{segments[s].count} - 1 : segments[s].count;
    if (moves < 0 || next + moves > count) return kKernelInvalidInput;
    const int m = static_cast<int>(moves + 1);
    const int kind = segments[s].kind;
    // Polyline and spline pieces are scaled with their absolute start so that
    // they round exactly as the whole shape does; arcs are scaled per arc.
    piece[0] = kind == kSegmentArc ? IntPoint{0, 0} : start;
    for (int64_t j = 0; j < moves; ++j) {
      piece[1 + j] = points[next + j];
      start = sq5::outline::Add(start, points[next + j]);
    }
    next += moves;
    int k = 0;
    KernelResult r;
    if (kind == kSegmentPolyline || kind == kSegmentSpline) {
      r = ScaleShapePoints(m, kind, 0, percentX, percentY, refX, refY, piece.get(), nullptr,
                           piece.get(), 0);
      if (r == kKernelOk) {
        r = kind == kSegmentPolyline
                ? GenerateNeedleDrops(pitch, m, piece.get(), kMaxNeedleMoves, &k, pieceOut.get(),
                                      pieceCodes.get(), divisionMode, divisionCount)
                : GenerateSplineNeedleDrops(pitch, m, piece.get(), kMaxNeedleMoves, &k,
                                            pieceOut.get(), pieceCodes.get(), divisionMode,
                                            divisionCount);
      }
    } else if (kind == kSegmentArc) {
      r = ScaleArcNeedleDrops(1, pitch, m, piece.get(), kMaxNeedleMoves, percentX, percentY, &k,
                              pieceOut.get(), pieceCodes.get(), divisionMode, divisionCount);
    } else {
      r = kKernelInvalidInput;
    }
    if (r != kKernelOk) {
      *outCount = written;
      return r;
    }
    // One output entry stays free: with capacity 10, at most 9 moves are accepted.
    if (written + k >= capacity) {
      *outCount = written;
      return kKernelTooManyPoints;
    }
    for (int j = 0; j < k; ++j) {
      // Each piece numbers its source segments from 1, so the number is moved on by the segments
      // of the pieces before, keeping its sign: after 3 segments, 2 becomes 5 and -2 becomes -5.
      // The two marker codes are not numbers and pass unchanged.
      const int c = pieceCodes[j];
      out[written + j] = pieceOut[j];
      codes[written + j] = (c == kPointCodeVertex || c == kPointCodeSingleNeedle) ? c
                           : c > 0 ? c + sourceSegments
                                   : c - sourceSegments;
    }
    written += k;
    // A polyline has one source segment per move, an arc piece one per two moves, and a spline
    // counts as one in total.
    sourceSegments += kind == kSegmentPolyline ? m - 1 : kind == kSegmentArc ? (m - 1) / 2 : 1;
  }
  *outCount = written;
  return NormalizeNeedleMoves(points[0].x, points[0].y, sq5::TruncatedPitch(*pitch), outCount,
                              out, 1, codes);
}
