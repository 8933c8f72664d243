// Horizontal zigzag between two outlines.
#include <cmath>
#include <cstdlib>
#include <vector>

#include "kernel/arcs.h"
#include "kernel/outline_support.h"
#include "kernel/rounding.h"
#include "kernel/satin.h"

namespace {

using sq5::WorkArray;

bool IsOpen(int kind) { return kind % 2 == 1; }

struct Ends {
  IntPoint start, via, end;
};

// Checks one outline and reads its picked points as absolute positions. Picks are vertex numbers
// starting at 1, so they are checked against 1 and count before they index the array.
KernelResult OutlineEnds(const OutlineInput* o, Ends* e) {
  if (!o->picks || !o->points || o->kind < 1 || o->kind > 8 || o->kind == kShapeCircle ||
      o->count < 1 || o->count > kMaxListPoints) {
    return kKernelInvalidInput;
  }
  const OutlinePicks* p = o->picks;
  // An open outline ends at its via pick and its end pick is not read, so e->via and e->end are
  // then the same point.
  int endPick = IsOpen(o->kind) ? p->via : p->end;
  if (p->start < 1 || p->start > o->count || p->via < 1 || p->via > o->count || endPick < 1 ||
      endPick > o->count || !sq5::RelativeListInRange(o->count, o->points)) {
    return kKernelInvalidInput;
  }
  WorkArray<IntPoint> abs(o->count);
  if (!abs) return kKernelNoMemory;
  sq5::RelativeToAbsolute(o->count, o->points, abs.get());
  e->start = abs[p->start - 1];
  e->via = abs[p->via - 1];
  e->end = abs[endPick - 1];
  return kKernelOk;
}

// Accepts the two corners in either order. The small margin lets through points that rounding has
// put just outside, such as a crossing at the very end of a piece.
bool InBox(const RealPoint s[2], RealPoint p) {
  const double eps = 1e-6;
  return p.x >= std::fmin(s[0].x, s[1].x) - eps && p.x <= std::fmax(s[0].x, s[1].x) + eps &&
         p.y >= std::fmin(s[0].y, s[1].y) - eps && p.y <= std::fmax(s[0].y, s[1].y) + eps;
}

bool Append(RealPoint p, int* count, RealPoint** list, int* capacity) {
  if (*count >= *capacity) {
    // Capacity goes 0, 32, 64, 128 and so on. If realloc fails, the old block is still valid and
    // stays with the caller, so *list changes only after success.
    int want = *capacity < 16 ? 32 : *capacity * 2;
    RealPoint* grown = static_cast<RealPoint*>(std::realloc(*list, sizeof(RealPoint) * want));
    if (!grown) return false;
    *list = grown;
    *capacity = want;
  }
  (*list)[(*count)++] = p;
  return true;
}

// Row crossings of one part, or of its end segment when the row misses it.
struct CrossingList {
  RealPoint* points = nullptr;
  int count = 0;
  int capacity = 0;
  ~CrossingList() { std::free(points); }
};

KernelResult RowCrossings(int n, const RealPoint* part, int c, const IntPoint pair[2],
                          bool* crossed, CrossingList* list) {
  // Only the count is reset. The buffer and its capacity are kept, so one list serves all rows of
  // an outline.
  list->count = 0;
  int r = IntersectHorizontalLine(n, part, c, &list->count, &list->points, &list->capacity);
  if (r < 0) return kKernelNoMemory;
  // Once a row has met the part, the flag stays set, and the caller passes the end pair instead of
  // the start pair from the next row on.
  if (r == 0) {
    *crossed = true;
    return kKernelOk;
  }
  // The part does not reach this row, so the line joining the two outlines' starts, or ends,
  // stands in for it. If a starts at y = 0 and b at y = 20, the rows from 0 up to b's start cross
  // that line on b's side.
  RealPoint seg[2] = {{static_cast<double>(pair[0].x), static_cast<double>(pair[0].y)},
                      {static_cast<double>(pair[1].x), static_cast<double>(pair[1].y)}};
  if (c < std::fmin(seg[0].y, seg[1].y) || c > std::fmax(seg[0].y, seg[1].y)) return kKernelDegenerate;
  r = IntersectHorizontalLine(2, seg, c, &list->count, &list->points, &list->capacity);
  if (r < 0) return kKernelNoMemory;
  return r == 0 ? kKernelOk : kKernelDegenerate;
}

}  // namespace

// Treats both pairs as endless lines. With unit directions, o is the sine of the angle between
// them, so near zero means parallel. t is the distance from q[0] along q: for p from (0, 0) to
// (10, 0) and q from (4, -5) to (4, 5), o = 1 and t = 5, which gives (4, 0).
KernelResult IntersectRealLines(const RealPoint p[2], const RealPoint q[2], RealPoint* out) {
  double lp = std::hypot(p[1].x - p[0].x, p[1].y - p[0].y);
  double lq = std::hypot(q[1].x - q[0].x, q[1].y - q[0].y);
  if (lp < kKernelEpsilon || lq < kKernelEpsilon) return kKernelDegenerate;
  RealPoint u{(p[1].x - p[0].x) / lp, (p[1].y - p[0].y) / lp};
  RealPoint w{(q[1].x - q[0].x) / lq, (q[1].y - q[0].y) / lq};
  double o = w.y * u.x - w.x * u.y;
  if (std::fabs(o) <= kKernelEpsilon) return kKernelDegenerate;
  double t = (u.y * (q[0].x - p[0].x) + u.x * (p[0].y - q[0].y)) / o;
  *out = RealPoint{q[0].x + t * w.x, q[0].y + t * w.y};
  return kKernelOk;
}

// Appends the crossings of row y = c to the list, which may already hold entries. Returns 0 when
// at least one was added, 1 when none was, and -1 when memory runs out.
int IntersectHorizontalLine(int n, const RealPoint* part, int c, int* count,
                            RealPoint** crossings, int* capacity) {
  int before = *count;
  for (int i = 0; i + 1 < n; ++i) {
    const RealPoint* s = part + i;
    // A level piece is parallel to the row and has no single crossing, so both its ends are added
    // if it lies exactly on the row.
    if (s[0].y == s[1].y) {
      if (s[0].y == c) {
        if (!Append(s[0], count, crossings, capacity) || !Append(s[1], count, crossings, capacity)) {
          return -1;
        }
      }
      continue;
    }
    if (c < std::fmin(s[0].y, s[1].y) - 1e-6 || c > std::fmax(s[0].y, s[1].y) + 1e-6) continue;
    // The row is drawn 100 beyond the piece on both sides. Without that, a vertical piece would
    // give a row of length 0, which IntersectRealLines refuses.
    RealPoint line[2] = {{std::fmin(s[0].x, s[1].x) - 100, static_cast<double>(c)},
                         {std::fmax(s[0].x, s[1].x) + 100, static_cast<double>(c)}};
    RealPoint x;
    if (IntersectRealLines(s, line, &x) != 0) continue;
    // The intersection is that of endless lines, so a point outside the piece itself has to be
    // dropped.
    if (!InBox(s, x) || !InBox(line, x)) continue;
    // Removes the rounding left in y, so the crossing lies exactly on the row.
    x.y = c;
    if (!Append(x, count, crossings, capacity)) return -1;
  }
  return *count > before ? 0 : 1;
}

KernelResult FindClosestRealPointPair(int countA, const RealPoint* a, int countB,
                                      const RealPoint* b, IntPoint* pointA, IntPoint* pointB) {
  if (countA < 1 || countB < 1) return kKernelInvalidInput;
  // Also acts as a limit: a pair 10000 or more apart is never chosen, and if no pair is closer the
  // result is kKernelInvalidInput. Of equally close pairs the first one found wins.
  double best = 10000.0;
  int ia = -1, ib = -1;
  for (int i = 0; i < countA; ++i) {
    for (int j = 0; j < countB; ++j) {
      double d = sq5::RealDistance(a[i], b[j]);
      if (d < best) {
        best = d;
        ia = i;
        ib = j;
      }
    }
  }
  if (ia < 0) return kKernelInvalidInput;
  *pointA = IntPoint{RoundHalfAway(a[ia].x), RoundHalfAway(a[ia].y)};
  *pointB = IntPoint{RoundHalfAway(b[ib].x), RoundHalfAway(b[ib].y)};
  return kKernelOk;
}

KernelResult PairOutlineEnds(const OutlineInput* a, const OutlineInput* b, OutlineEndPairs* ends) {
  Ends ea, eb;
  KernelResult r = OutlineEnds(a, &ea);
  if (r == 0) r = OutlineEnds(b, &eb);
  if (r != 0) return r;
  // An outline whose start and end are level has no direction up or down, and both outlines must
  // run the same way.
  if (ea.start.y == ea.end.y || eb.start.y == eb.end.y) return kKernelInvalidInput;
  int dir = ea.end.y > ea.start.y ? 1 : -1;
  if ((eb.end.y > eb.start.y ? 1 : -1) != dir) return kKernelInvalidInput;
  // The via points count too, so the rows also cover an outline that turns beyond its start or
  // end.
  int ys[6] = {ea.start.y, ea.via.y, ea.end.y, eb.start.y, eb.via.y, eb.end.y};
  ends->maxY = ends->minY = ys[0];
  for (int y : ys) {
    if (y > ends->maxY) ends->maxY = y;
    if (y < ends->minY) ends->minY = y;
  }
  ends->dir = dir;
  // startSide is 1 when the rows reach a's start first or both together. Going up with a starting
  // at 0 and b at 20 gives 1.
  bool startBeyond = dir > 0 ? eb.start.y >= ea.start.y : eb.start.y <= ea.start.y;
  ends->startSide = startBeyond ? 1 : 2;
  // endSide is 1 when a goes on after b has ended, as with ends at 100 and 90 going up. Level ends
  // give 2.
  bool endBefore = dir > 0 ? eb.end.y < ea.end.y : eb.end.y > ea.end.y;
  ends->endSide = endBefore ? 1 : 2;
  ends->startPair[0] = ea.start;
  ends->startPair[1] = eb.start;
  ends->endPair[0] = ea.end;
  ends->endPair[1] = eb.end;
  return kKernelOk;
}

KernelResult BuildHorizontalZigzag(int countA, const RealPoint* a, int countB, const RealPoint* b,
                                   const OutlineEndPairs* ends, int pitch, int minPitch,
                                   int option, int capacity, IntPoint* out, int* count) {
  if (countA < 2 || countB < 2) return kKernelDegenerate;
  if ((option != 1 && option != 2) || pitch < minPitch || pitch < 1) return kKernelInvalidInput;
  double span = static_cast<double>(ends->maxY) - ends->minY;
  double o = std::trunc(span / pitch);
  double t = span - o * pitch;
  // A span that is not a multiple of pitch gets one more row, and t becomes the excess to take
  // back. Span 103 at pitch 10 gives 11 rows and t = 110 - 103 = 7.
  if (t > 0) {
    o += 1;
    t = o * pitch - span;
  }
  // A row adds up to two points and there are rows + 1 of them, hence 2 * o + 2. The test is made
  // on the double, before the cast to int.
  if (o < 1 || 2 * o + 2 > capacity) return kKernelTooManyPoints;
  int rows = static_cast<int>(o);
  // When the excess is larger than the number of rows, every row gives up an equal share. Span 21
  // at pitch 10 gives 3 rows, t = 9 and shrink = 3, so the rows advance by 7.
  double shrink = o < t ? t / o : 0;
  double u = ends->dir > 0 ? ends->minY : ends->maxY;
  std::vector<IntPoint> q(rows + 1), rr(rows + 1);
  CrossingList ca, cb;
  bool crossedA = false, crossedB = false;
  for (int i = 0; i <= rows; ++i) {
    int c = RoundHalfAway(u);
    const IntPoint* pairA = crossedA ? ends->endPair : ends->startPair;
    const IntPoint* pairB = crossedB ? ends->endPair : ends->startPair;
    KernelResult r = RowCrossings(countA, a, c, pairA, &crossedA, &ca);
    if (r == 0) r = RowCrossings(countB, b, c, pairB, &crossedB, &cb);
    if (r != 0) return r;
    if (FindClosestRealPointPair(ca.count, ca.points, cb.count, cb.points, &q[i], &rr[i]) != 0) {
      return kKernelDegenerate;
    }
    u += ends->dir * pitch;
    // The last row is set to the far limit directly, so fractions added up on the way cannot move
    // it.
    if (i + 1 == rows) {
      u = ends->dir > 0 ? ends->maxY : ends->minY;
    } else if (shrink > 0) {
      // Otherwise single units come off the last t rows. With 11 rows and t = 7, rows 5 to 10
      // advance by 9 and end at 94, and the forced last row at 103 is the seventh short step.
      u -= ends->dir * shrink;
    } else if (t > 0 && t >= rows - i) {
      u -= ends->dir;
      t -= 1;
    }
  }
  int c = 0;
  // Option 1 writes a's and b's point on each row. The first row leaves out a's point when
  // startSide is 2, and the last leaves out b's when endSide is 1. Two rows with sides 2 and 1
  // give rr[0], q[1], rr[1], q[2].
  if (option == 1) {
    if (ends->startSide == 1) out[c++] = q[0];
    out[c++] = rr[0];
    for (int i = 1; i < rows; ++i) {
      out[c++] = q[i];
      out[c++] = rr[i];
    }
    out[c++] = q[rows];
    if (ends->endSide == 2) out[c++] = rr[rows];
  } else {
    // Option 2 writes one point per row and changes outline each time. Three rows starting on a
    // give q[0], rr[1], q[2], rr[3].
    bool onA = ends->startSide == 1;
    for (int i = 0; i <= rows; ++i, onA = !onA) out[c++] = onA ? q[i] : rr[i];
  }
  *count = c;
  return kKernelOk;
}

namespace {

KernelResult ConvertZigzagToMoves(int maxPitch, int* count, IntPoint* points) {
  // The distances have to be checked while the list still holds positions, because the conversion
  // below replaces them with moves in place.
  for (int i = 0; i + 1 < *count; ++i) {
    if (GetRoundedDistance(&points[i], &points[i + 1]) > maxPitch) return kKernelPitchTooLong;
  }
  ConvertToMovesDropZero(count, points);
  return kKernelOk;
}

KernelResult CutRealPart(const OutlineInput* o, WorkArray<RealPoint>* part, int* n,
                         IntPoint start, IntPoint end) {
  if (!part->Allocate(kMaxListPoints)) return kKernelNoMemory;
  KernelResult r = ConvertOutlineToRealSequence(o->picks, o->kind, o->count, o->points,
                                                o->segmentCount, o->segments, kMaxListPoints, n,
                                                part->get());
  if (r != 0) return r;
  // The first and last entries are then overwritten with the exact picked points, which are also
  // the corners of the end pairs. With a single entry the second write would undo the first.
  if (*n < 2) return kKernelDegenerate;
  (*part)[0] = RealPoint{static_cast<double>(start.x), static_cast<double>(start.y)};
  (*part)[*n - 1] = RealPoint{static_cast<double>(end.x), static_cast<double>(end.y)};
  return kKernelOk;
}

}  // namespace

// Pairs the outline ends, cuts the picked part out of each outline, builds the zigzag as positions
// and turns it into moves. Pairing must come first, because the cut parts are pinned to the end
// points it finds.
KernelResult GenerateHorizontalZigzagBetweenOutlines(
    const OutlinePicks* picksA, int kindA, int countA, const IntPoint* pointsA,
    int segmentCountA, const ShapeSegment* segmentsA, const OutlinePicks* picksB, int kindB,
    int countB, const IntPoint* pointsB, int segmentCountB, const ShapeSegment* segmentsB,
    int maxPitch, int minPitch, int pitch, int option, IntPoint* start, int* count,
    IntPoint** moves) {
  *count = 0;
  *moves = nullptr;
  if (kindA == kShapeCircle || kindB == kShapeCircle) return kKernelInvalidInput;
  OutlineInput a{picksA, kindA, countA, pointsA, segmentCountA, segmentsA};
  OutlineInput b{picksB, kindB, countB, pointsB, segmentCountB, segmentsB};
  OutlineEndPairs ends;
  KernelResult r = PairOutlineEnds(&a, &b, &ends);
  if (r != 0) return r;
  WorkArray<IntPoint> result(kMaxListPoints);
  WorkArray<RealPoint> partA, partB;
  if (!result) return kKernelNoMemory;
  int na = 0, nb = 0;
  r = CutRealPart(&a, &partA, &na, ends.startPair[0], ends.endPair[0]);
  if (r == 0) r = CutRealPart(&b, &partB, &nb, ends.startPair[1], ends.endPair[1]);
  if (r != 0) return r;
  int c = 0;
  r = BuildHorizontalZigzag(na, partA.get(), nb, partB.get(), &ends, pitch, minPitch, option,
                            kMaxListPoints, result.get(), &c);
  if (r != 0) return r;
  *start = result[0];
  // *start has to be taken before this call, since entry 0 is still an absolute position only
  // until then.
  r = ConvertZigzagToMoves(maxPitch, &c, result.get());
  if (r != 0) return r;
  *count = c;
  *moves = result.Release();
  // The array now belongs to the caller. On every earlier return *count is 0 and *moves is null,
  // so a failed call leaves nothing to free.
  return kKernelOk;
}
