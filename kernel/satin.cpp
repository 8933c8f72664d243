/*
 * Builds a satin by cutting both outline parts into the same number of pieces and stepping down
 * the pairs of division points, a's point before b's. The piece count comes from the longer part,
 * so on the shorter one neighbouring points may crowd together; those are pulled inwards along the
 * stitch or left out. Points are collected in absolute coordinates, since every pitch check needs
 * distances between them, and are turned into relative moves only once the whole run has
 * succeeded.
 */
#include "kernel/satin.h"

#include <cstdlib>

#include "kernel/arcs.h"
#include "kernel/extents.h"
#include "kernel/outline_support.h"
#include "kernel/sampling.h"

namespace {

using sq5::WorkArray;

// Stores p when it lies minPitch or more from ref; 11 when it lies farther
// than maxPitch.
KernelResult StoreChecked(IntPoint p, IntPoint ref, int maxPitch, int minPitch, int capacity,
                          IntPoint* out, int* count) {
  int d = GetRoundedDistance(&p, &ref);
  if (d > maxPitch) return kKernelPitchTooLong;
  // Too close counts as success with nothing stored, so a caller measures its next point from
  // out[*count - 1], not from the point it passed. A distance equal to either limit is accepted.
  if (d < minPitch) return kKernelOk;
  if (*count >= capacity) return kKernelTooManyPoints;
  out[(*count)++] = p;
  return kKernelOk;
}

KernelResult StorePlain(IntPoint p, int capacity, IntPoint* out, int* count) {
  if (*count >= capacity) return kKernelTooManyPoints;
  out[(*count)++] = p;
  return kKernelOk;
}

}  // namespace

int DecideSatinSubdivision(int* counter, IntPoint* current, int maxPitch, int minPitch,
                           const IntPoint* x, const IntPoint* y) {
  // The counter holds how many minPitch steps the last placed point was moved in; a point far
  // enough from current starts again at zero and stays on the outline.
  int c = GetRoundedDistance(current, y) < minPitch ? *counter + 1 : 0;
  int e = GetRoundedDistance(y, x);
  if (e == 0) return 0;
  // The shift has to end short of x. This also bounds f below e, and the 64-bit products below
  // keep long stitches from overflowing.
  if (static_cast<int64_t>(c) * minPitch >= e) return 0;
  int64_t f = static_cast<int64_t>(c) * minPitch;
  // With minPitch 10, counter 0, current (4,0), y (0,0) and x (100,0), the distance 4 gives c = 1
  // and f = 10, so p becomes (10,0), leaving a stitch of 90.
  IntPoint p{static_cast<int32_t>(y->x + (static_cast<int64_t>(x->x) - y->x) * f / e),
             static_cast<int32_t>(y->y + (static_cast<int64_t>(x->y) - y->y) * f / e)};
  int h = GetRoundedDistance(x, &p);
  if (h > maxPitch || h < minPitch) return 0;
  *counter = c;
  *current = p;
  return 1;
}

KernelResult BuildSatinStitches(int closeAtEnd, int countA, const IntPoint* a, int countB,
                                const IntPoint* b, int maxPitch, int minPitch, int satinPitch,
                                int capacity, IntPoint* out, int* count) {
  if (countA < 2 || countB < 2) return kKernelDegenerate;
  if (satinPitch < 1) return kKernelInvalidInput;
  double la = GetPolylineLength(countA, a);
  double lb = GetPolylineLength(countB, b);
  bool bLonger = la < lb;
  double longest = bLonger ? lb : la;
  double pieces = longest / satinPitch;
  // Tested as a double first, because converting a huge quotient to int would be undefined.
  if (*count + 2 * pieces + 2 > capacity) return kKernelTooManyPoints;
  int n = static_cast<int>(pieces);
  // Truncation keeps pieces at least satinPitch long: length 1050 at pitch 100 gives 10 pieces of
  // 105. A part shorter than one pitch still gets one piece, which needs up to 4 points, hence the
  // second capacity test.
  if (n == 0) n = 1;
  if (*count + 2 * n + 2 > capacity) return kKernelTooManyPoints;
  IntPoint* da = nullptr;
  IntPoint* db = nullptr;
  KernelResult r = DividePolylineEqually(countA, a, n, &da);
  if (r == 0) r = DividePolylineEqually(countB, b, n, &db);
  if (r != 0) {
    // Either pointer may still be null here, which free accepts.
    std::free(da);
    std::free(db);
    return r;
  }
  // Stored without a pitch check, so out[*count - 1] exists for all the checks that follow.
  r = StorePlain(da[0], capacity, out, count);
  if (r == 0) r = StoreChecked(db[0], da[0], maxPitch, minPitch, capacity, out, count);
  // current is the last point placed on the shorter part. Stitch lengths are
  // measured from the last needle point actually stored, which is current
  // unless current itself was left out as too close.
  IntPoint current = bLonger ? da[0] : db[0];
  int counter = 0;
  for (int k = 1; r == 0 && k < n; ++k) {
    if (!bLonger) {
      r = StoreChecked(da[k], out[*count - 1], maxPitch, minPitch, capacity, out, count);
      if (r == 0 && DecideSatinSubdivision(&counter, &current, maxPitch, minPitch, &da[k], &db[k])) {
        r = StorePlain(current, capacity, out, count);
      }
    } else {
      // Here b is the longer part, so a's point is shifted towards the preceding b point, where
      // its stitch comes from; in the other branch b's point is shifted towards a's point of the
      // same index.
      if (DecideSatinSubdivision(&counter, &current, maxPitch, minPitch, &db[k - 1], &da[k])) {
        r = StorePlain(current, capacity, out, count);
      }
      if (r == 0) r = StoreChecked(db[k], out[*count - 1], maxPitch, minPitch, capacity, out, count);
    }
  }
  if (r == 0 && closeAtEnd) {
    r = StoreChecked(da[n], out[*count - 1], maxPitch, minPitch, capacity, out, count);
    if (r == 0) r = StoreChecked(db[n], out[*count - 1], maxPitch, minPitch, capacity, out, count);
  }
  std::free(da);
  std::free(db);
  return r;
}

void ConvertToMovesDropZero(int* count, IntPoint* points) {
  int c = 0;
  // Working in place is possible because c never passes i, so points[i + 1] is still unread when
  // points[c] is written. (0,0), (5,0), (5,0), (5,7) becomes (5,0), (0,7); a list of one point
  // becomes empty.
  for (int i = 0; i + 1 < *count; ++i) {
    IntPoint mv{points[i + 1].x - points[i].x, points[i + 1].y - points[i].y};
    if (mv.x == 0 && mv.y == 0) continue;
    points[c++] = mv;
  }
  *count = c;
}

KernelResult GenerateSatinBetweenOutlines(const OutlinePicks* picksA, int kindA, int countA,
                                          const IntPoint* pointsA, int segmentCountA,
                                          const ShapeSegment* segmentsA,
                                          const OutlinePicks* picksB, int kindB, int countB,
                                          const IntPoint* pointsB, int segmentCountB,
                                          const ShapeSegment* segmentsB, int maxPitch,
                                          int minPitch, int satinPitch, int* count,
                                          IntPoint** moves) {
  *count = 0;
  *moves = nullptr;
  if (kindA == kShapeCircle || kindB == kShapeCircle) return kKernelInvalidInput;
  WorkArray<IntPoint> partA(kMaxListPoints), partB(kMaxListPoints), stitches(kMaxListPoints);
  if (!partA || !partB || !stitches) return kKernelNoMemory;
  int na = 0, nb = 0;
  KernelResult r = ConvertOutlineToSequence(picksA, kindA, countA, pointsA, segmentCountA,
                                            segmentsA, kMaxListPoints, &na, partA.get());
  if (r != 0) return r;
  r = ConvertOutlineToSequence(picksB, kindB, countB, pointsB, segmentCountB, segmentsB,
                               kMaxListPoints, &nb, partB.get());
  if (r != 0) return r;
  // Must start at zero, as BuildSatinStitches appends after the points already counted. The
  // outputs are set only after it succeeds, so a failure leaves the caller with a zero count and a
  // null array.
  int c = 0;
  r = BuildSatinStitches(1, na, partA.get(), nb, partB.get(), maxPitch, minPitch, satinPitch,
                         kMaxListPoints, stitches.get(), &c);
  if (r != 0) return r;
  ConvertToMovesDropZero(&c, stitches.get());
  *count = c;
  *moves = stitches.Release();
  return kKernelOk;
}
