// Needle drops along polylines with corner options, circles and arc chains.
// Splines: spline_drops.cpp; compound curves: compound_drops.cpp.
#include "kernel/outline_drops.h"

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

// Upper bound of the divisions of one arc: far more than any capacity, and
// small enough that a pitch far below a unit cannot make a call run forever.
constexpr double kMaxArcDivisions = 8192.0 * 256.0;

// Angle at vertex i of a relative list, in degrees (180 straight, 0 hairpin).
double VertexAngle(const IntPoint* points, int i) {
  // The move arriving at vertex i is points[i] and the one leaving it is points[i + 1], so the
  // caller must not pass the last index.
  const IntPoint in = points[i], outMove = points[i + 1];
  // The arriving move is negated so that both directions point away from the vertex. For moves
  // (10, 0) and (0, 10) this gives 90 - (-180) = 270 degrees, which the fold below turns into 90.
  const double a = std::atan2(static_cast<double>(outMove.y), static_cast<double>(outMove.x)) -
                   std::atan2(-static_cast<double>(in.y), -static_cast<double>(in.x));
  // Rounding to three decimals lets a right angle with floating-point noise still compare equal to
  // an integer limit of 90.
  double deg = RoundToDecimals(std::fabs(a) * 180.0 / kPi, 3);
  if (deg > 180.0) deg = 360.0 - deg;
  return deg;
}

// ceil(len / pitch) as a double (exact multiples give exactly len / pitch).
double DivisionCount(double len, double pitch) {
  // A length of 25 at pitch 10 truncates to 2, and 2 * 10 misses 25, so the result is 3. The floor
  // of 1 keeps callers from dividing by zero when the length is 0.
  double n = std::trunc(len / pitch);
  if (n * pitch != len) n += 1.0;
  return n < 1.0 ? 1.0 : n;
}

// State of the corner-aware walk.
struct CornerWalk {
  IntPoint* out;
  int capacity;
  int written = 0;
  // Limits loop steps, not stored moves: steps that round to a zero move leave written unchanged,
  // so capacity alone would not stop them.
  int64_t budget;

  // Call this before Write, which does not check capacity itself. Each call made while there is
  // room also uses up one unit of the budget.
  bool Full() { return written >= capacity || --budget < 0; }
  void Write(int64_t x, int64_t y) {
    if (x != 0 || y != 0) out[written++] = sq5::outline::MakePoint64(x, y);
  }
};

}  // namespace

// The normal (-dy, dx) is scaled to unit length, so a x + b y + c gives the signed distance of a
// point from the line.
int ComputeLineEquation(const RealPoint* p, const RealPoint* q, double* a, double* b,
                        double* c) {
  const double dx = q->x - p->x, dy = q->y - p->y;
  const double sq = dx * dx + dy * dy;
  // The negated comparison also rejects NaN coordinates. The outputs stay unwritten in that case.
  if (!(sq >= kKernelSquareEpsilon)) return -1;
  const double len = std::sqrt(sq);
  *a = -dy / len;
  *b = dx / len;
  *c = (p->x * q->y - p->y * q->x) / len;
  return 0;
}

// Projects the centre onto the line, then steps half a chord either way. For p (0, 0), q (10, 0)
// and radius 4 around the origin, the candidates are (-4, 0) and (4, 0); p is inside, so the one
// nearer q, (4, 0), is returned.
int IntersectSegmentCircle(const RealPoint* p, const RealPoint* q, const double circle[3],
                           RealPoint* hit) {
  const double cx = circle[0], cy = circle[1], r = circle[2];
  const double r2 = r * r;
  const double sp = (p->x - cx) * (p->x - cx) + (p->y - cy) * (p->y - cy);
  const double sq = (q->x - cx) * (q->x - cx) + (q->y - cy) * (q->y - cy);
  if (r2 > sp && r2 > sq) return -1;
  // With p inside the circle, q is the reference, which selects the crossing where the path
  // leaves. Otherwise p is, which selects the crossing met first.
  const RealPoint ref = r2 > sp ? *q : *p;
  double a = 0.0, b = 0.0, c = 0.0;
  if (ComputeLineEquation(p, q, &a, &b, &c) != 0) return 3;
  // (fx, fy) is the point of the line nearest the coordinate origin. From there, w is the distance
  // along the line to the centre's projection and e the signed distance of the centre from the
  // line.
  const double fx = -a * c, fy = -b * c;
  const double dirx = b, diry = -a;
  const double w = (cx - fx) * dirx + (cy - fy) * diry;
  const double e = (cx - fx) * a + (cy - fy) * b;
  // By Pythagoras this is the squared half chord. Values within the epsilon of zero count as
  // touching, so the square root below gets a positive number.
  const double disc = r2 - e * e;
  if (disc < -kKernelSquareEpsilon) return -1;
  if (disc < kKernelSquareEpsilon) {
    *hit = RealPoint{fx + w * dirx, fy + w * diry};
    return 1;
  }
  const double root = std::sqrt(disc);
  const RealPoint h1{fx + (w - root) * dirx, fy + (w - root) * diry};
  const RealPoint h2{fx + (w + root) * dirx, fy + (w + root) * diry};
  const double d1 = Length(h1.x - ref.x, h1.y - ref.y);
  const double d2 = Length(h2.x - ref.x, h2.y - ref.y);
  *hit = d1 < d2 ? h1 : h2;
  return 2;
}

// Walks the moves with step u. Points inside a move are spaced along it, a corner receives a
// needle point of its own, and other vertices are cut across by a chord of length u.
KernelResult GenerateNeedleDropsWithCorners(const double* pitch, int count,
                                            const IntPoint* points, int capacity,
                                            int* outCount, IntPoint* out, int pitchPriority,
                                            int skipShapePoints, int judgementAngle) {
  const double p = *pitch;
  if (!sq5::outline::PitchUsable(p) || count < 1) return kKernelInvalidInput;
  Buffer<int> corner;
  if (!corner.Allocate(static_cast<int64_t>(count) + 1)) return kKernelNoMemory;
  // The first and last vertices are corners whatever their angle. Testing them first also keeps
  // VertexAngle from reading beyond the list.
  for (int i = 0; i < count; ++i) {
    corner[i] = (skipShapePoints == 0 || i == 0 || i == count - 1 ||
                 judgementAngle >= VertexAngle(points, i))
                    ? 1
                    : 0;
  }
  CornerWalk w{out, capacity, 0, (static_cast<int64_t>(capacity > 0 ? capacity : 0) + 1) * 64 +
                                     4096};
  double u = p;
  int64_t offX = 0, offY = 0;  // pending offset into the current move
  int i = 1;
  while (i < count) {
    // After a chord has landed inside move i, the offset is the part already covered, so only the
    // rest of the move is walked.
    const int64_t dx = int64_t{points[i].x} - offX, dy = int64_t{points[i].y} - offY;
    offX = offY = 0;
    const double len = Length(static_cast<double>(dx), static_cast<double>(dy));
    if (len == 0.0) {  // the previous chord ended exactly on this vertex
      ++i;
      continue;
    }
    // With equal pitch, u is fitted to the stretch up to the next corner: a move of 25 at pitch 10
    // gets u = 25 / 3. When neither end of the move is a corner, u keeps the value chosen where
    // the run began, so the whole run shares one step.
    if (pitchPriority == 1) {
      u = p;
    } else if (corner[i]) {
      u = len / DivisionCount(len, p);
    } else if (corner[i - 1]) {
      double run = len;
      for (int j = i + 1; j < count; ++j) {
        run += Length(points[j]);
        if (corner[j]) break;
      }
      u = run / DivisionCount(run, p);
    }
    // Needle points at u, 2u, ... along the move.
    int64_t lastX = 0, lastY = 0;
    // Positions are rounded from the start of the move and then differenced, so rounding errors do
    // not add up. A move (25, 0) with u = 25 / 3 gives positions 8, 17, 25 and moves 8, 9, 8.
    for (double k = 1.0; k * u <= len; k += 1.0) {
      if (w.Full()) return kKernelTooManyPoints;
      const double dist = k * u;
      const int64_t X = RoundHalfAway(dist * dx / len), Y = RoundHalfAway(dist * dy / len);
      w.Write(X - lastX, Y - lastY);
      lastX = X;
      lastY = Y;
      if (X == dx && Y == dy) break;
    }
    // What is left between the last needle point and the vertex, which is also the last needle
    // point seen from that vertex with its sign reversed.
    const int64_t rx = dx - lastX, ry = dy - lastY;
    if (rx == 0 && ry == 0) {
      ++i;
      continue;
    }
    if (w.written >= w.capacity) return kKernelTooManyPoints;
    if (corner[i]) {
      const bool segmentWrote = lastX != 0 || lastY != 0;
      // Pitch priority keeps a short last stitch: 25 at pitch 10 gives 10, 10, 5. With equal
      // pitch, a rest of at most half a step is added to the previous move, provided that move
      // belongs to this segment.
      if (pitchPriority == 1 || Length(static_cast<double>(rx), static_cast<double>(ry)) > 0.5 * u) {
        w.Write(rx, ry);
      } else if (segmentWrote && w.written > 0) {
        IntPoint& last = w.out[w.written - 1];
        last = sq5::outline::MakePoint64(last.x + rx, last.y + ry);
      }
      ++i;
      continue;
    }
    // Not a corner: find the next needle point by chord, a circle of radius
    // u around the last needle point crossed with the following moves.
    const double circle[3] = {0.0, 0.0, u};
    // Coordinates here are relative to the last needle point. With u = 10, from (4, 0) and a next
    // move (0, 20), the crossing is near (4, 9.17) and rounds to (4, 9). The offset becomes (0,
    // 9), leaving (0, 11) of that move for the next pass.
    RealPoint from{static_cast<double>(rx), static_cast<double>(ry)};
    int j = i + 1;
    for (; j < count; ++j) {
      const RealPoint to{from.x + points[j].x, from.y + points[j].y};
      RealPoint hit{};
      const int crossing = IntersectSegmentCircle(&from, &to, circle, &hit);
      if (crossing == 1 || crossing == 2) {
        if (w.Full()) return kKernelTooManyPoints;
        const int64_t hx = RoundHalfAway(hit.x), hy = RoundHalfAway(hit.y);
        w.Write(hx, hy);
        offX = hx - static_cast<int64_t>(from.x);
        offY = hy - static_cast<int64_t>(from.y);
        break;
      }
      // The corner lies within reach of the chord, so a shorter stitch goes straight to it and the
      // walk resumes with the move after it.
      if (corner[j]) {
        if (w.Full()) return kKernelTooManyPoints;
        w.Write(static_cast<int64_t>(to.x), static_cast<int64_t>(to.y));
        ++j;
        break;
      }
      from = to;
    }
    i = j;
  }
  *outCount = w.written;
  return CheckRelPointList(points[0].x, points[0].y, w.written, out);
}

KernelResult GenerateNeedleDropsOnArc(int mode, const IntPoint arc[3], int divisionMode,
                                      double pitch, int divisionCount, IntPoint** points,
                                      int* pointCount) {
  if (!sq5::outline::PitchUsable(pitch)) return kKernelInvalidInput;
  const double x0 = 0.0, y0 = 0.0;
  const double x1 = arc[1].x, y1 = arc[1].y;
  const double x2 = x1 + arc[2].x, y2 = y1 + arc[2].y;
  double cx = 0.0, cy = 0.0;
  const KernelResult rc = CircleFrom3Points(x0, y0, x1, y1, x2, y2, &cx, &cy);
  if (rc != kKernelOk) return rc;
  const double r = Length(x0 - cx, y0 - cy);
  const double a0 = NormalizedAtan2(y0 - cy, x0 - cx);
  const double a2 = NormalizedAtan2(y2 - cy, x2 - cx);
  const int side = GetPointSideOfLine(x0, y0, x1, y1, x2, y2);
  if (side == 0) return kKernelDegenerate;
  // The sign of the sweep carries the direction of travel, and its size times the radius gives the
  // arc length.
  const double sweep = sq5::ArcSweep(mode == 0 ? 0 : 1, side, a0, a2);
  const double A = std::fabs(sweep) * r;
  double nd = std::trunc(A / pitch);
  if (std::fabs(A - nd * pitch) > 0.0) nd += 1.0;
  // Tested before the cast to int, and negated so that NaN is refused too.
  if (!(nd <= kMaxArcDivisions)) return kKernelTooManyPoints;
  const int n = nd < 1.0 ? 1 : static_cast<int>(nd);
  const int capped = n < kMaxArcPoints ? n : kMaxArcPoints;
  Buffer<IntPoint> buf;
  if (!buf.Allocate(static_cast<int64_t>(capped) + 1)) return kKernelNoMemory;
  const int d = divisionCount;
  // Unequal division uses the exact pitch first and spreads the rest over the last d steps. For
  // length 95, pitch 10 and d = 3, n is 10: seven steps of 10, then three of 25 / 3.
  const bool equal = divisionMode != 2 || d < 3 || d >= capped || RoundHalfAway(pitch) == 1;
  const double sign = sweep < 0.0 ? -1.0 : 1.0;
  const double firstStep = equal ? sweep / n : sign * pitch / r;
  const double secondStep =
      equal ? firstStep : sign * (std::fabs(sweep) - (n - d) * pitch / r) / d;
  const int switchAt = equal ? n : n - d;  // points 1 .. switchAt use the first step
  int m = 0;
  // A point equal to its predecessor is skipped but counts as success, so n may exceed the buffer
  // size while the distinct points still fit.
  auto add = [&](IntPoint q) {
    if (m > 0 && ArePointsEqual(q, buf[m - 1])) return true;
    if (m > kMaxArcPoints) return false;
    buf[m++] = q;
    return true;
  };
  add(IntPoint{0, 0});
  double angle = a0;
  for (int i = 1; i <= n - 1; ++i) {
    angle += i <= switchAt ? firstStep : secondStep;
    const IntPoint q{RoundHalfAway(r * std::cos(angle) + cx), RoundHalfAway(r * std::sin(angle) + cy)};
    if (!add(q)) return kKernelTooManyPoints;
  }
  // The end point is set directly instead of from the summed angle, so a circle closes on its
  // start and an arc ends on its given point.
  const IntPoint last = mode == 0 ? IntPoint{0, 0}
                                  : IntPoint{RoundHalfAway(x2), RoundHalfAway(y2)};
  if (!add(last)) return kKernelTooManyPoints;
  *points = buf.Release();
  *pointCount = m;
  return kKernelOk;
}

// The list holds a start point plus two moves per arc, hence the odd count. Each arc is divided
// separately and its points are turned into relative moves appended to out.
KernelResult GenerateArcNeedleDrops(int mode, const double* pitch, int count,
                                    const IntPoint* points, int capacity, int* outCount,
                                    IntPoint* out, int* codes, int divisionMode,
                                    int divisionCount) {
  if (count < 1 || count % 2 == 0) return kKernelInvalidInput;
  if (!sq5::outline::PitchUsable(*pitch)) return kKernelInvalidInput;
  Buffer<IntPoint> work;
  if (!work.Allocate(3)) return kKernelNoMemory;
  const int arcs = (count - 1) / 2;
  int written = 0;
  for (int k = 0; k < arcs; ++k) {
    work[0] = IntPoint{0, 0};
    work[1] = points[2 * k + 1];
    work[2] = points[2 * k + 2];
    IntPoint* raw = nullptr;
    int m = 0;
    const KernelResult r = GenerateNeedleDropsOnArc(mode, work.get(), divisionMode, *pitch,
                                                    divisionCount, &raw, &m);
    if (r != kKernelOk) {
      *outCount = written;
      return r;
    }
    // Takes over the malloc'd list at once, so the early returns below release it as well.
    Buffer<IntPoint> pts;
    pts.Adopt(raw, m);
    const int t = m - 1;
    // m points make m - 1 moves. A circle needs at least four of them, an arc at least one.
    if (t <= 0 || (mode == 0 && t < 4)) {
      *outCount = written;
      return kKernelInvalidInput;
    }
    // capacity holds the room left for the remaining arcs, and is checked before this arc's moves
    // are written.
    capacity -= t;
    if (capacity < 0) {
      *outCount = written;
      return kKernelTooManyPoints;
    }
    for (int j = 0; j < t; ++j) {
      out[written] = sq5::outline::Sub(pts[j + 1], pts[j]);
      // Inner moves carry the 1-based arc number and the last move of the arc the vertex code, so
      // three moves of the second arc get 2, 2, kPointCodeVertex.
      codes[written] = j + 1 < t ? k + 1 : kPointCodeVertex;
      ++written;
    }
  }
  *outCount = written;
  return NormalizeNeedleMoves(points[0].x, points[0].y, sq5::TruncatedPitch(*pitch), outCount,
                              out, 1, codes);
}
