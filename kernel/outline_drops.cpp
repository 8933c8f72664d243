// Needle drops along polylines with corner options, circles and arc chains,
// splines and compound curves.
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
  const IntPoint in = points[i], outMove = points[i + 1];
  const double a = std::atan2(static_cast<double>(outMove.y), static_cast<double>(outMove.x)) -
                   std::atan2(-static_cast<double>(in.y), -static_cast<double>(in.x));
  double deg = RoundToDecimals(std::fabs(a) * 180.0 / kPi, 3);
  if (deg > 180.0) deg = 360.0 - deg;
  return deg;
}

// ceil(len / pitch) as a double (exact multiples give exactly len / pitch).
double DivisionCount(double len, double pitch) {
  double n = std::trunc(len / pitch);
  if (n * pitch != len) n += 1.0;
  return n < 1.0 ? 1.0 : n;
}

// State of the corner-aware walk.
struct CornerWalk {
  IntPoint* out;
  int capacity;
  int written = 0;
  int64_t budget;

  bool Full() { return written >= capacity || --budget < 0; }
  void Write(int64_t x, int64_t y) {
    if (x != 0 || y != 0) out[written++] = sq5::outline::MakePoint64(x, y);
  }
};

}  // namespace

int ComputeLineEquation(const RealPoint* p, const RealPoint* q, double* a, double* b,
                        double* c) {
  const double dx = q->x - p->x, dy = q->y - p->y;
  const double sq = dx * dx + dy * dy;
  if (!(sq >= kKernelSquareEpsilon)) return -1;
  const double len = std::sqrt(sq);
  *a = -dy / len;
  *b = dx / len;
  *c = (p->x * q->y - p->y * q->x) / len;
  return 0;
}

int IntersectSegmentCircle(const RealPoint* p, const RealPoint* q, const double circle[3],
                           RealPoint* hit) {
  const double cx = circle[0], cy = circle[1], r = circle[2];
  const double r2 = r * r;
  const double sp = (p->x - cx) * (p->x - cx) + (p->y - cy) * (p->y - cy);
  const double sq = (q->x - cx) * (q->x - cx) + (q->y - cy) * (q->y - cy);
  if (r2 > sp && r2 > sq) return -1;
  const RealPoint ref = r2 > sp ? *q : *p;
  double a = 0.0, b = 0.0, c = 0.0;
  if (ComputeLineEquation(p, q, &a, &b, &c) != 0) return 3;
  const double fx = -a * c, fy = -b * c;
  const double dirx = b, diry = -a;
  const double w = (cx - fx) * dirx + (cy - fy) * diry;
  const double e = (cx - fx) * a + (cy - fy) * b;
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

KernelResult GenerateNeedleDropsWithCorners(const double* pitch, int count,
                                            const IntPoint* points, int capacity,
                                            int* outCount, IntPoint* out, int pitchPriority,
                                            int skipShapePoints, int judgementAngle) {
  const double p = *pitch;
  if (!sq5::outline::PitchUsable(p) || count < 1) return kKernelInvalidInput;
  Buffer<int> corner;
  if (!corner.Allocate(static_cast<int64_t>(count) + 1)) return kKernelNoMemory;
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
    const int64_t dx = int64_t{points[i].x} - offX, dy = int64_t{points[i].y} - offY;
    offX = offY = 0;
    const double len = Length(static_cast<double>(dx), static_cast<double>(dy));
    if (len == 0.0) {  // the previous chord ended exactly on this vertex
      ++i;
      continue;
    }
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
    for (double k = 1.0; k * u <= len; k += 1.0) {
      if (w.Full()) return kKernelTooManyPoints;
      const double dist = k * u;
      const int64_t X = RoundHalfAway(dist * dx / len), Y = RoundHalfAway(dist * dy / len);
      w.Write(X - lastX, Y - lastY);
      lastX = X;
      lastY = Y;
      if (X == dx && Y == dy) break;
    }
    const int64_t rx = dx - lastX, ry = dy - lastY;
    if (rx == 0 && ry == 0) {
      ++i;
      continue;
    }
    if (w.written >= w.capacity) return kKernelTooManyPoints;
    if (corner[i]) {
      const bool segmentWrote = lastX != 0 || lastY != 0;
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
  const double sweep = sq5::ArcSweep(mode == 0 ? 0 : 1, side, a0, a2);
  const double A = std::fabs(sweep) * r;
  double nd = std::trunc(A / pitch);
  if (std::fabs(A - nd * pitch) > 0.0) nd += 1.0;
  if (!(nd <= kMaxArcDivisions)) return kKernelTooManyPoints;
  const int n = nd < 1.0 ? 1 : static_cast<int>(nd);
  const int capped = n < kMaxArcPoints ? n : kMaxArcPoints;
  Buffer<IntPoint> buf;
  if (!buf.Allocate(static_cast<int64_t>(capped) + 1)) return kKernelNoMemory;
  const int d = divisionCount;
  const bool equal = divisionMode != 2 || d < 3 || d >= capped || RoundHalfAway(pitch) == 1;
  const double sign = sweep < 0.0 ? -1.0 : 1.0;
  const double firstStep = equal ? sweep / n : sign * pitch / r;
  const double secondStep =
      equal ? firstStep : sign * (std::fabs(sweep) - (n - d) * pitch / r) / d;
  const int switchAt = equal ? n : n - d;  // points 1 .. switchAt use the first step
  int m = 0;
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
  const IntPoint last = mode == 0 ? IntPoint{0, 0}
                                  : IntPoint{RoundHalfAway(x2), RoundHalfAway(y2)};
  if (!add(last)) return kKernelTooManyPoints;
  *points = buf.Release();
  *pointCount = m;
  return kKernelOk;
}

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
    Buffer<IntPoint> pts;
    pts.Adopt(raw, m);
    const int t = m - 1;
    if (t <= 0 || (mode == 0 && t < 4)) {
      *outCount = written;
      return kKernelInvalidInput;
    }
    capacity -= t;
    if (capacity < 0) {
      *outCount = written;
      return kKernelTooManyPoints;
    }
    for (int j = 0; j < t; ++j) {
      out[written] = sq5::outline::Sub(pts[j + 1], pts[j]);
      codes[written] = j + 1 < t ? k + 1 : kPointCodeVertex;
      ++written;
    }
  }
  *outCount = written;
  return NormalizeNeedleMoves(points[0].x, points[0].y, sq5::TruncatedPitch(*pitch), outCount,
                              out, 1, codes);
}

namespace {

// Fine samples of one spline run (m points starting at first) as real
// offsets from the run's first point. Returns the sample count in *count.
KernelResult SampleRunFinely(const IntPoint* points, int first, int last, IntPoint* offsets,
                             RealPoint* tangents, Buffer<RealPoint>& samples, int* count) {
  const int n = last - first;  // offsets after the run's first point
  int64_t x = 0, y = 0;
  double chords = 0.0;
  for (int k = 0; k < n; ++k) {
    x += points[first + 1 + k].x;
    y += points[first + 1 + k].y;
    offsets[k] = sq5::outline::MakePoint64(x, y);
    chords += Length(points[first + 1 + k]);
  }
  const double limitD = std::trunc(chords * 1.5);
  if (!(limitD < 16.0e6)) return kKernelTooManyPoints;  // beyond any coordinate range
  const int limit = static_cast<int>(limitD);
  if (!samples.Allocate(static_cast<int64_t>(limit) + 1)) return kKernelNoMemory;
  const KernelResult rt = ComputeSplineTangents(n, offsets, tangents);
  if (rt != kKernelOk) return rt;
  const double step = 1.0;
  int total = 0;
  IntPoint from{0, 0};
  for (int k = 0; k < n; ++k) {
    RealPoint t0, t1;
    GetSplineTangent(k - 1, &t0, n, tangents);
    GetSplineTangent(k, &t1, n, tangents);
    RealPoint* raw = nullptr;
    int c = 0;
    const KernelResult rs = SampleHermiteSegmentReal(&from, &offsets[k], &t0, &t1, &step, &raw, &c);
    if (rs != kKernelOk) return rs;
    Buffer<RealPoint> seg;
    seg.Adopt(raw, c + 1);
    for (int i = 0; i < c; ++i) {
      if (total >= limit) return kKernelTooManyPoints;
      samples[total++] = RealPoint{from.x + seg[i].x, from.y + seg[i].y};
    }
    from = offsets[k];
  }
  *count = total;
  return kKernelOk;
}

}  // namespace

KernelResult GenerateSplineNeedleDrops(const double* pitch, int count, const IntPoint* points,
                                       int capacity, int* outCount, IntPoint* out, int* codes,
                                       int divisionMode, int divisionCount) {
  return GenerateSplineNeedleDropsEx(pitch, count, points, capacity, outCount, out, codes,
                                     divisionMode, divisionCount, 0);
}

KernelResult GenerateSplineNeedleDropsEx(const double* pitch, int count,
                                         const IntPoint* points, int capacity, int* outCount,
                                         IntPoint* out, int* codes, int divisionMode,
                                         int divisionCount, int option) {
  if (!sq5::outline::PitchUsable(*pitch)) return kKernelInvalidInput;
  sq5::outline::SplineRuns runs;
  const KernelResult rr = sq5::outline::FindRunsInto(FindSplineRuns, count, points, &runs);
  if (rr != kKernelOk) return rr;
  const int runCount = runs.count;
  const Buffer<int>& firsts = runs.firsts;
  const Buffer<int>& lasts = runs.lasts;
  Buffer<RealPoint> tangents;
  Buffer<IntPoint> offsets;
  if (!tangents.Allocate(static_cast<int64_t>(count) + 1) ||
      !offsets.Allocate(static_cast<int64_t>(count) + 1)) {
    return kKernelNoMemory;
  }
  const bool truncating = option == 1 || *pitch <= 2.0;
  int written = 0;
  int reached = 0;  // index of the last point the needle path has reached
  for (int r = 0; r < runCount; ++r) {
    if (lasts[r] <= firsts[r]) continue;
    // The corner-mark moves since the previous run are stitched together
    // with the run's first move, so the needle path keeps to the shape.
    const IntPoint gap = sq5::outline::MoveSum(points, reached + 1, firsts[r]);
    reached = lasts[r];
    Buffer<RealPoint> samples;
    int sampleCount = 0;
    KernelResult rs = SampleRunFinely(points, firsts[r], lasts[r], offsets.get(), tangents.get(),
                                      samples, &sampleCount);
    if (rs != kKernelOk) {
      *outCount = written;
      return rs;
    }
    int k = 0;
    rs = truncating ? StepAlongRealPath(sampleCount, samples.get(), pitch, capacity - written,
                                        divisionMode, divisionCount, out + written, &k)
                    : StepAlongRealPathCarry(sampleCount, samples.get(), *pitch,
                                             capacity - written, divisionMode, divisionCount,
                                             out + written, &k);
    if (rs != kKernelOk) {
      *outCount = written;
      return rs;
    }
    if (k > 0) out[written] = sq5::outline::Add(out[written], gap);
    written += k;
  }
  if (written > 0) {  // corner marks after the last run
    const IntPoint tail = sq5::outline::MoveSum(points, reached + 1, count - 1);
    out[written - 1] = sq5::outline::Add(out[written - 1], tail);
  }
  for (int j = 0; j < written; ++j) codes[j] = j + 1 < written ? 1 : kPointCodeVertex;
  *outCount = written;
  return NormalizeNeedleMoves(points[0].x, points[0].y, sq5::TruncatedPitch(*pitch), outCount,
                              out, 1, codes);
}

namespace {

// Checks a compound curve's segment list against its point count: every
// count positive and the spans within the list. Returns 0 or 10.
KernelResult CheckSegments(int count, int segmentCount, const ShapeSegment* segments) {
  if (segmentCount < 0 || (segmentCount > 0 && segments == nullptr)) return kKernelInvalidInput;
  int64_t used = 0;
  for (int s = 0; s < segmentCount; ++s) {
    if (segments[s].count < (s == 0 ? 1 : 0)) return kKernelInvalidInput;
    used += segments[s].count;
    if (used > count) return kKernelInvalidInput;
  }
  return kKernelOk;
}

// Source segments a piece of m points of the given kind adds to the codes.
int SourceSegments(int kind, int m) {
  if (kind == kSegmentPolyline) return m - 1;
  if (kind == kSegmentArc) return (m - 1) / 2;
  return 1;
}

}  // namespace

KernelResult GenerateCompoundNeedleDrops(const double* pitch, int count, const IntPoint* points,
                                         int segmentCount, const ShapeSegment* segments,
                                         int capacity, int* outCount, IntPoint* out,
                                         int* codes, int divisionMode, int divisionCount,
                                         int useCorners, int pitchPriority,
                                         int skipShapePoints, int judgementAngle) {
  if (count < 1 || CheckSegments(count, segmentCount, segments) != kKernelOk) {
    return kKernelInvalidInput;
  }
  Buffer<IntPoint> piece, pieceOut;
  Buffer<int> pieceCodes;
  if (!piece.Allocate(static_cast<int64_t>(count) + 1) || !pieceOut.Allocate(kNeedleBufferSize) ||
      !pieceCodes.Allocate(kNeedleBufferSize)) {
    return kKernelNoMemory;
  }
  bool anyCorners = false;
  int written = 0;
  int sourceSegments = 0;
  int next = 1;  // index of the next move of the shared list
  for (int s = 0; s < segmentCount; ++s) {
    const int moves = s == 0 ? segments[s].count - 1 : segments[s].count;
    const int m = moves + 1;
    piece[0] = IntPoint{0, 0};
    for (int j = 0; j < moves; ++j) piece[1 + j] = points[next + j];
    next += moves;
    int k = 0;
    KernelResult r;
    const int kind = segments[s].kind;
    if (kind == kSegmentPolyline && useCorners == 1) {
      r = GenerateNeedleDropsWithCorners(pitch, m, piece.get(), kMaxNeedleMoves, &k,
                                         pieceOut.get(), pitchPriority, skipShapePoints,
                                         judgementAngle);
      for (int j = 0; j < k && j < kNeedleBufferSize; ++j) pieceCodes[j] = kPointCodeVertex;
      anyCorners = true;
    } else if (kind == kSegmentPolyline) {
      r = GenerateNeedleDrops(pitch, m, piece.get(), kMaxNeedleMoves, &k, pieceOut.get(),
                              pieceCodes.get(), divisionMode, divisionCount);
    } else if (kind == kSegmentArc) {
      r = GenerateArcNeedleDrops(1, pitch, m, piece.get(), kMaxNeedleMoves, &k, pieceOut.get(),
                                 pieceCodes.get(), divisionMode, divisionCount);
    } else if (kind == kSegmentSpline) {
      r = GenerateSplineNeedleDrops(pitch, m, piece.get(), kMaxNeedleMoves, &k, pieceOut.get(),
                                    pieceCodes.get(), divisionMode, divisionCount);
    } else {
      r = kKernelInvalidInput;
    }
    if (r != kKernelOk) {
      *outCount = written;
      return r;
    }
    if (written + k >= capacity) {
      *outCount = written;
      return kKernelTooManyPoints;
    }
    for (int j = 0; j < k; ++j) {
      const int c = pieceCodes[j];
      out[written + j] = pieceOut[j];
      codes[written + j] = (c == kPointCodeVertex || c == kPointCodeSingleNeedle)
                               ? c
                               : c + sourceSegments;
    }
    written += k;
    sourceSegments += SourceSegments(kind, m);
  }
  *outCount = written;
  if (!anyCorners) {
    return NormalizeNeedleMoves(points[0].x, points[0].y, sq5::TruncatedPitch(*pitch), outCount,
                                out, 1, codes);
  }
  codes[0] = kPointCodeNone;
  return CheckRelPointList(points[0].x, points[0].y, written, out);
}

KernelResult MarkArcSegmentFlags(int codeCount, int* codes, int segmentCount,
                                 const ShapeSegment* segments) {
  int64_t s = 0;
  for (int g = 0; g < segmentCount; ++g) {
    const int64_t moves = g == 0 ? int64_t{segments[g].count} - 1 : segments[g].count;
    switch (segments[g].kind) {
      case kSegmentPolyline:
        s += moves;
        break;
      case kSegmentArc: {
        const int64_t first = s + 1;
        s += moves / 2;
        for (int j = 0; j < codeCount; ++j) {
          if (codes[j] >= first && codes[j] <= s) codes[j] = -codes[j];
        }
        break;
      }
      case kSegmentSpline:
        s += 1;
        break;
      default:
        return kKernelInvalidInput;
    }
  }
  return kKernelOk;
}
