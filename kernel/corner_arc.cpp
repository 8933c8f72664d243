/*
 * Rounds one corner of a polyline, polygon or compound curve by putting a three-point arc in place
 * of the vertex. The relative list is made absolute, the arc is computed from the corner and its
 * two neighbours, and its points are spliced in. The segment list is then rebuilt around the arc,
 * and the points are made relative again. Each check comes before the results are handed over, so
 * a failed call returns null arrays and zero counts. On success both new arrays belong to the
 * caller.
 */
#include "kernel/corner_arc.h"

#include <cmath>
#include <vector>

#include "kernel/extents.h"
#include "kernel/outline_support.h"
#include "kernel/primitives.h"
#include "kernel/rounding.h"

namespace {

using sq5::WorkArray;

// Where the corner lies in a compound's segment list; 10 when it is not
// between polyline legs.
KernelResult CheckCornerSegments(bool closed, int segCount, const ShapeSegment* segs,
                                 int cornerNumber) {
  // Corner numbers start at 1, so the running sum is the number of the last point of segment s.
  // With counts 4 and 3, corner 3 lies inside segment 0, while corner 4 is the joint and needs
  // segment 1 to be a polyline too.
  int64_t sum = 0;
  for (int s = 0; s < segCount; ++s) {
    sum += segs[s].count;
    if (sum < cornerNumber) continue;
    if (segs[s].kind != kSegmentPolyline) return kKernelInvalidInput;
    if (sum > cornerNumber) {
      // Corner 1 of a closed curve lies between the last and the first segment, so the last one
      // must be a polyline as well.
      if (cornerNumber == 1 && closed && segs[segCount - 1].kind != kSegmentPolyline) {
        return kKernelInvalidInput;
      }
      return kKernelOk;
    }
    if (s + 1 >= segCount || segs[s + 1].kind != kSegmentPolyline) return kKernelInvalidInput;
    return kKernelOk;
  }
  return kKernelInvalidInput;
}

// Segment list of the result from the last point index of every source
// segment. The arc spans output points mid - 1 .. mid + 1; source indices
// above the corner c move by shift.
std::vector<ShapeSegment> BuildSegments(const std::vector<ShapeSegment>& src, int c, int mid,
                                        int shift) {
  std::vector<ShapeSegment> out;
  // Starting at -1 makes the first emitted count include the start point, as segment 0 requires.
  // Later counts leave out the shared point.
  int lastEnd = -1;
  auto emit = [&](int kind, int end) {
    out.push_back(ShapeSegment{kind, end - lastEnd});
    lastEnd = end;
  };
  int b = -1;
  bool done = false;
  for (size_t s = 0; s < src.size(); ++s) {
    int e = b + src[s].count;
    if (done || e < c) {
      if (!done) {
        emit(src[s].kind, e);
      } else if (e + shift > lastEnd) {
        emit(src[s].kind, e + shift);
      }
      b = e;
      continue;
    }
    // The polyline segment that holds the corner (or ends at it).
    int lead = mid - 1;
    // No leading polyline is written when the arc starts at the first point or where the previous
    // segment ended.
    if (lead > (lastEnd > 0 ? lastEnd : 0)) emit(kSegmentPolyline, lead);
    emit(kSegmentArc, mid + 1);
    // Writes the legs left after the arc. For 4 points with corner index 1 and both tangent points
    // added, mid is 2 and shift is 2, giving a polyline of 2, an arc of 2 and a polyline of 2,
    // together 6 points.
    if (e > c && e + shift > mid + 1) emit(kSegmentPolyline, e + shift);
    done = true;
    b = e;
  }
  return out;
}

}  // namespace

KernelResult ComputeCornerArc(IntPoint P, IntPoint V, IntPoint Q, int radius, IntPoint* T1,
                              IntPoint* M, IntPoint* T2) {
  RealPoint u{static_cast<double>(P.x) - V.x, static_cast<double>(P.y) - V.y};
  RealPoint w{static_cast<double>(Q.x) - V.x, static_cast<double>(Q.y) - V.y};
  // A zero cross product means the legs lie on one line or one has no length, so there is no
  // corner to round.
  if (u.x * w.y - u.y * w.x == 0) return kKernelDegenerate;
  if (radius <= 0) return kKernelInvalidInput;
  double theta = std::fabs(GetAngleBetweenRealVectors(u, w));
  // Distance from the corner to each tangent point. At a right angle tan(45 degrees) is 1, so
  // radius 10 gives t = 10.
  double t = radius / std::tan(theta / 2);
  double lu = std::hypot(u.x, u.y), lw = std::hypot(w.x, w.y);
  // Both legs must be long enough to hold the tangent point, compared in whole units. The negated
  // test also refuses a t that is not a number.
  if (!(t < 1e9) || std::trunc(lu) < std::trunc(t) || std::trunc(lw) < std::trunc(t)) {
    return kKernelInvalidInput;
  }
  // Distance from the corner to the circle's centre; d is the distance to the middle of the chord
  // between the tangent points. For radius 10 at a right angle they are 14.14 and 7.07.
  double b = std::sqrt(static_cast<double>(radius) * radius + t * t);
  double d = t * t / b;
  if (b == 0 || d == 0) return kKernelDegenerate;
  RealPoint t1{V.x + u.x * t / lu, V.y + u.y * t / lu};
  RealPoint t2{V.x + w.x * t / lw, V.y + w.y * t / lw};
  // Scales the chord's middle to the arc's middle, which lies b - radius from the corner. In the
  // example f is 0.586, and with legs along +x and +y from (0, 0) the middle (5, 5) becomes (3, 3)
  // after rounding.
  double f = (b - radius) / d;
  RealPoint m{V.x + ((t1.x + t2.x) / 2 - V.x) * f, V.y + ((t1.y + t2.y) / 2 - V.y) * f};
  *T1 = IntPoint{RoundHalfAway(t1.x), RoundHalfAway(t1.y)};
  *T2 = IntPoint{RoundHalfAway(t2.x), RoundHalfAway(t2.y)};
  *M = IntPoint{RoundHalfAway(m.x), RoundHalfAway(m.y)};
  // Rounding can merge the three points or put them on one line, and they would then define no
  // arc.
  if (*M == *T1 || *M == *T2 || GetTurnDirection3(*T1, *M, *T2) == 0) return kKernelDegenerate;
  return kKernelOk;
}

KernelResult RoundCornerAtIndex(int kind, int n, const IntPoint* points, int segCount,
                                const ShapeSegment* segments, int cornerNumber, int radius,
                                int* nOut, IntPoint** listOut, int* segCountOut,
                                ShapeSegment** segmentsOut) {
  *nOut = 0;
  *segCountOut = 0;
  *listOut = nullptr;
  *segmentsOut = nullptr;
  bool compound = kind == kShapeOpenCompound || kind == kShapeClosedCompound;
  if (kind != kShapePolyline && kind != kShapePolygon && !compound) return kKernelInvalidInput;
  bool closed = kind == kShapePolygon || kind == kShapeClosedCompound;
  // The ends of an open list are not corners, so numbering starts at 2 there. In a closed list
  // number n repeats point 1 and is refused.
  if (!points || n < 3 || n > kMaxListPoints || cornerNumber < (closed ? 1 : 2) ||
      cornerNumber >= n || !sq5::RelativeListInRange(n, points)) {
    return kKernelInvalidInput;
  }
  std::vector<ShapeSegment> segs;
  if (compound) {
    if (!sq5::ShapeSegmentsValid(n, segCount, segments)) return kKernelInvalidInput;
    KernelResult r = CheckCornerSegments(closed, segCount, segments, cornerNumber);
    if (r != 0) return r;
    segs.assign(segments, segments + segCount);
  } else {
    segs.push_back(ShapeSegment{kSegmentPolyline, n});
  }
  WorkArray<IntPoint> abs(n);
  if (!abs) return kKernelNoMemory;
  sq5::RelativeToAbsolute(n, points, abs.get());
  if (closed && cornerNumber == 1) {
    // Start the list at the vertex before the closing point.
    std::vector<IntPoint> rotated{abs[n - 2]};
    // Gives the corner a neighbour on both sides. The closed list P0 P1 P2 P3 P0 becomes P3 P0 P1
    // P2 P3, and the corner is now number 2.
    for (int i = 0; i <= n - 2; ++i) rotated.push_back(abs[i]);
    for (int i = 0; i < n; ++i) abs[i] = rotated[i];
    cornerNumber = 2;
    // The closing leg has moved from the last segment to the first, so one count moves with it. A
    // last segment left with nothing is removed.
    segs.front().count += 1;
    segs.back().count -= 1;
    if (segs.size() > 1 && segs.back().count == 0) segs.pop_back();
  }
  int c = cornerNumber - 1;
  IntPoint t1, m, t2;
  KernelResult r = ComputeCornerArc(abs[c - 1], abs[c], abs[c + 1], radius, &t1, &m, &t2);
  if (r != 0) return r;
  // A tangent point that falls on the neighbouring vertex is not added again; that vertex then
  // starts or ends the arc.
  bool keepT1 = !(t1 == abs[c - 1]);
  bool keepT2 = !(t2 == abs[c + 1]);
  int count = n + (keepT1 ? 1 : 0) + (keepT2 ? 1 : 0);
  WorkArray<IntPoint> list(count);
  if (!list) return kKernelNoMemory;
  int k = 0;
  for (int i = 0; i < c; ++i) list[k++] = abs[i];
  if (keepT1) list[k++] = t1;
  int mid = k;
  list[k++] = m;
  if (keepT2) list[k++] = t2;
  for (int i = c + 1; i < n; ++i) list[k++] = abs[i];
  // The vertex gives way to the arc's middle, so later points move only by the number of tangent
  // points added, 0 to 2.
  std::vector<ShapeSegment> outSegs = BuildSegments(segs, c, mid, count - n);
  WorkArray<ShapeSegment> segArray(static_cast<int64_t>(outSegs.size()));
  if (!segArray) return kKernelNoMemory;
  for (size_t i = 0; i < outSegs.size(); ++i) segArray[i] = outSegs[i];
  sq5::AbsoluteToRelative(count, list.get(), list.get());
  *nOut = count;
  *listOut = list.Release();
  *segCountOut = static_cast<int>(outSegs.size());
  *segmentsOut = segArray.Release();
  return kKernelOk;
}
