/*
 * Builds the parallel copy of a spline by moving its points sideways along their normals, one run
 * at a time, and joining the resulting pieces. OffsetSpline validates the input, splits it into
 * runs, has OffsetSplineRun produce each piece in absolute points, and lets AppendPieces join
 * neighbours and write them out. A join either trims both pieces at their crossing, which keeps
 * one spline, or inserts a corner point through a polyline segment, which makes the result
 * compound. Pieces are edited in place during joining, so a piece must be joined to its successor
 * before its points are written. The output goes back to relative form only at the end.
 */
#include "kernel/offset_spline.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "kernel/arcs.h"
#include "kernel/extents.h"
#include "kernel/offset.h"
#include "kernel/outline_support.h"
#include "kernel/primitives.h"
#include "kernel/rounding.h"
#include "kernel/splines.h"

namespace {

using sq5::WorkArray;

// Samples the Hermite segment i (points i to i + 1) of an absolute piece
// whose tangents are given; *samples (malloc) hold offsets from point i.
KernelResult SamplePieceSegment(int count, const IntPoint* piece, const RealPoint* tangents, int i,
                                IntPoint** samples, int* sampleCount) {
  const double step = 1.0;
  IntPoint p0{0, 0};
  IntPoint p1{piece[i + 1].x - piece[i].x, piece[i + 1].y - piece[i].y};
  RealPoint t0, t1;
  // Tangent indexes run one behind point indexes: -1 is the piece's first point, so point i uses i
  // - 1 and point i + 1 uses i.
  GetSplineTangent(i - 1, &t0, count - 1, tangents);
  GetSplineTangent(i, &t1, count - 1, tangents);
  return SampleHermiteSegment(&p0, &p1, &t0, &t1, &step, samples, sampleCount);
}

// The crossing is computed from the lines through both chords, so it counts only if it also falls
// in the box of each chord.
bool SegmentCrossing(const IntPoint* a, const IntPoint* b, IntPoint* x) {
  int la[4] = {a[0].x, a[0].y, a[1].x, a[1].y};
  int lb[4] = {b[0].x, b[0].y, b[1].x, b[1].y};
  if (IntersectLines(la, lb, x) != 0) return false;
  return IsPointInSegmentBox(la, x) && IsPointInSegmentBox(lb, x);
}

}  // namespace

// Searches chord against chord and returns 0 at the first hit, or 1 with *ia and *ib untouched.
// Mode 1 starts at the junction of A's end and B's start: A is walked backwards and B forwards.
// Other modes start from A's start and B's end. The search arguments count points, not chords:
// with countA 10 and searchA 7, mode 1 tries the six chords 8 down to 3.
int FindPolylineCrossing(int mode, int searchA, int searchB, int countA, int countB,
                         const IntPoint* A, const IntPoint* B, int* ia, int* ib) {
  int segsA = searchA - 1 < countA - 1 ? searchA - 1 : countA - 1;
  int segsB = searchB - 1 < countB - 1 ? searchB - 1 : countB - 1;
  for (int u = 0; u < segsA; ++u) {
    int i = mode == 1 ? countA - 2 - u : u;
    for (int v = 0; v < segsB; ++v) {
      int j = mode == 1 ? v : countB - 2 - v;
      IntPoint x;
      if (SegmentCrossing(A + i, B + j, &x)) {
        *ia = i;
        *ib = j;
        return 0;
      }
    }
  }
  return 1;
}

// Samples are offsets from startA and startB; the result is absolute. Returns 2 when either list
// is empty or no pair is nearer than 1000.
int FindClosestPointPair(int countA, int countB, IntPoint startA, IntPoint startB,
                         const IntPoint* samplesA, const IntPoint* samplesB, IntPoint* join) {
  if (countA <= 0 || countB <= 0) return 2;
  // B's samples sorted by x, so that each sample of A only looks at the B
  // samples within the best distance so far on the x axis. A is walked in
  // order and a pair replaces the best only when strictly nearer, as in a
  // plain double loop.
  std::vector<IntPoint> b(countB);
  for (int j = 0; j < countB; ++j) b[j] = IntPoint{startB.x + samplesB[j].x, startB.y + samplesB[j].y};
  std::sort(b.begin(), b.end(), [](IntPoint p, IntPoint q) { return p.x < q.x; });
  double best = 1000.0;
  bool found = false;
  for (int i = 0; i < countA; ++i) {
    IntPoint a{startA.x + samplesA[i].x, startA.y + samplesA[i].y};
    // The window narrows as best falls: with a.x 500 and best 20, only B samples with x from 480
    // to 520 are measured.
    double lo = a.x - best;
    auto it = std::lower_bound(b.begin(), b.end(), lo, [](IntPoint p, double x) { return p.x < x; });
    for (; it != b.end() && it->x <= a.x + best; ++it) {
      double d = sq5::PointDistance(a, *it);
      if (d < best) {
        // The join is A's sample itself, not a midpoint; the caller then places both pieces' ends
        // on it.
        best = d;
        *join = a;
        found = true;
        // Coinciding samples cannot be improved on, so the search ends here.
        if (d < kKernelEpsilon) return 0;
      }
    }
  }
  return found ? 0 : 2;
}

// Thins points lying within 1 unit of their predecessor on both axes. The later point replaces the
// earlier one, so the last point survives exactly, and so does the first, which is never compared.
// For example (0,0), (10,0), (11,0), (20,0) becomes (0,0), (11,0), (20,0). Both ends matter after
// a trim, because the join sits there.
void RemoveNearPoints(int* count, IntPoint* points) {
  if (*count < 2) return;
  int kept = 2;
  IntPoint before = points[1];
  for (int i = 2; i < *count; ++i) {
    IntPoint p = points[i];
    if (std::abs(p.x - before.x) <= 1 && std::abs(p.y - before.y) <= 1) {
      points[kept - 1] = p;
    } else {
      points[kept++] = p;
    }
    before = p;
  }
  *count = kept;
}

// Pulls *point back towards start when it is farther away than limit, keeping its direction. With
// limit 30, start (0,0) and point (30,40), the length is 50, the factor 0.6 and the result
// (18,24). Returns 1 if the point coincides with start, which leaves no direction, or is out of
// range.
int GetPointAtDistance(double limit, IntPoint start, IntPoint* point) {
  double len = sq5::PointDistance(start, *point);
  if (len < kKernelEpsilon) return 1;
  if (len > limit) {
    double f = limit / len;
    *point = IntPoint{start.x + RoundHalfAway((static_cast<double>(point->x) - start.x) * f),
                      start.y + RoundHalfAway((static_cast<double>(point->y) - start.y) * f)};
  }
  return IsCoordOutOfRange(point->x, point->y) ? 1 : 0;
}

// Takes absolute points and fills one tangent per point, so tangents needs room for count entries.
// The spline system works on offsets from the first point, hence the shifted copy.
KernelResult ComputeRunTangents(int count, const IntPoint* run, RealPoint* tangents) {
  if (count < 2) return kKernelInvalidInput;
  // A zero chord has no tangent (the spline system would divide by zero).
  for (int i = 1; i < count; ++i) {
    if (run[i] == run[i - 1]) return kKernelDegenerate;
  }
  WorkArray<IntPoint> off(count - 1);
  if (!off) return kKernelNoMemory;
  for (int i = 1; i < count; ++i) off[i - 1] = IntPoint{run[i].x - run[0].x, run[i].y - run[0].y};
  return ComputeSplineTangents(count - 1, off.get(), tangents);
}

// Returns 0 when the pieces meet (trimmed there if mode is 2), 1 when *join is the crossing of the
// end tangents, 2 when it is the midpoint of the gap, and -1 on failure. Results 1 and 2 leave
// both pieces unchanged, and the caller has to insert *join between them.
int JoinOffsetSplinePieces(int searchA, int searchB, int mode, int* countA, int* countB,
                           IntPoint* A, IntPoint* B, IntPoint* join) {
  int ca = *countA, cb = *countB;
  if (ca < 2 || cb < 2) return -1;
  if (A[ca - 1] == B[0]) {
    *join = B[0];
    return 0;
  }
  int ia = -1, ib = -1;
  bool crossing = FindPolylineCrossing(1, searchA, searchB, ca, cb, A, B, &ia, &ib) == 0;
  WorkArray<RealPoint> ta(ca), tb(cb);
  if (!ta || !tb) return -1;
  // Tangents come from the untrimmed points, since trimming first would change the shape of the
  // curves being sampled.
  if (ComputeRunTangents(ca, A, ta.get()) != 0 || ComputeRunTangents(cb, B, tb.get()) != 0) return -1;
  if (crossing) {
    IntPoint* sa = nullptr;
    IntPoint* sb = nullptr;
    int na = 0, nb = 0;
    // The chords only locate the crossing roughly. The two curve segments over them are sampled,
    // and the closest pair of samples gives the join.
    int r = SamplePieceSegment(ca, A, ta.get(), ia, &sa, &na) == 0 &&
                    SamplePieceSegment(cb, B, tb.get(), ib, &sb, &nb) == 0
                ? FindClosestPointPair(na, nb, A[ia], B[ib], sa, sb, join)
                : 2;
    std::free(sa);
    std::free(sb);
    if (r != 0) return -1;
    if (mode != 2) return 0;
    // A keeps its points up to ia and ends at the join; B starts at the join and continues from ib
    // + 1. With ia 3, A has 5 points left.
    A[ia + 1] = *join;
    *countA = ia + 2;
    B[ib] = *join;
    for (int i = ib; i < cb; ++i) B[i - ib] = B[i];
    *countB = cb - ib;
    RemoveNearPoints(countA, A);
    RemoveNearPoints(countB, B);
    return 0;
  }
  RealPoint te, ts;
  GetSplineTangent(ca - 2, &te, ca - 1, ta.get());
  GetSplineTangent(-1, &ts, cb - 1, tb.get());
  IntPoint ae = A[ca - 1], bs = B[0];
  // Each tangent is scaled by 100 before rounding, because rounding a short vector directly to
  // integers would lose most of its direction.
  int la[4] = {ae.x, ae.y, ae.x + RoundHalfAway(100 * te.x), ae.y + RoundHalfAway(100 * te.y)};
  int lb[4] = {bs.x, bs.y, bs.x + RoundHalfAway(100 * ts.x), bs.y + RoundHalfAway(100 * ts.y)};
  if (IntersectLines(la, lb, join) == 0) return 1;
  *join = IntPoint{static_cast<int32_t>((static_cast<int64_t>(ae.x) + bs.x) / 2),
                   static_cast<int32_t>((static_cast<int64_t>(ae.y) + bs.y) / 2)};
  return 2;
}

// Moves the origin and the m offsets by distance along the normal, so out needs m + 1 entries,
// still relative to the first point. Side 1 turns the tangent by +90 degrees: tangent (1,0) with
// distance 10 moves a point by (0,10). Any other side turns it by -90 degrees.
KernelResult OffsetSplinePoints(int side, int distance, int m, const IntPoint* offsets,
                                IntPoint* out) {
  WorkArray<RealPoint> tangents(m + 1);
  if (!tangents) return kKernelNoMemory;
  KernelResult r = ComputeSplineTangents(m, offsets, tangents.get());
  if (r != 0) return r;
  for (int i = 0; i <= m; ++i) {
    IntPoint p = i == 0 ? IntPoint{0, 0} : offsets[i - 1];
    RealPoint t;
    GetSplineTangent(i - 1, &t, m, tangents.get());
    double a = std::atan2(t.y, t.x) + (side == 1 ? kHalfPi : -kHalfPi);
    double x = p.x + distance * std::cos(a), y = p.y + distance * std::sin(a);
    if (IsRealCoordOutOfRange(x, y)) return kKernelInvalidInput;
    out[i] = IntPoint{RoundHalfAway(x), RoundHalfAway(y)};
  }
  return kKernelOk;
}

// Offsets one run of d absolute points and returns absolute points. With dense set, each segment
// may gain one inner point, so out must hold up to 2d - 1 points: a run of 3 can give 5.
KernelResult OffsetSplineRun(int side, int distance, int d, int dense, const IntPoint* run,
                             IntPoint* out, int* outCount) {
  std::vector<IntPoint> offsets;
  for (int i = 1; i < d; ++i) offsets.push_back(IntPoint{run[i].x - run[0].x, run[i].y - run[0].y});
  if (dense) {
    WorkArray<RealPoint> tangents(d);
    if (!tangents) return kKernelNoMemory;
    KernelResult r = ComputeSplineTangents(d - 1, offsets.data(), tangents.get());
    if (r != 0) return r;
    std::vector<IntPoint> seq;
    r = ForEachSplineSegment<IntPoint>(
        d - 1, offsets.data(), tangents.get(), 1.0,
        [&](int j, IntPoint from, const IntPoint* samples, int sc) {
          // The sample about halfway along, when it lies strictly inside.
          if (sc >= 2) {
            // Samples are relative to the segment's start. With sc 10, index 4 picks the fifth
            // sample.
            IntPoint inner{from.x + samples[sc / 2 - 1].x, from.y + samples[sc / 2 - 1].y};
            if (!(inner == from) && !(inner == offsets[j])) seq.push_back(inner);
          }
          seq.push_back(offsets[j]);
          return kKernelOk;
        });
    if (r != 0) return r;
    // Swapped only after the walk, because the callback and the spline walk still read the
    // original offsets.
    offsets.swap(seq);
  }
  int m = static_cast<int>(offsets.size());
  KernelResult r = OffsetSplinePoints(side, distance, m, offsets.data(), out);
  if (r != 0) return r;
  for (int i = 0; i <= m; ++i) {
    // Summed in 64 bits so that the range test sees the true value before it is narrowed.
    int64_t x = static_cast<int64_t>(out[i].x) + run[0].x;
    int64_t y = static_cast<int64_t>(out[i].y) + run[0].y;
    if (x > kCoordLimit || x < -kCoordLimit || y > kCoordLimit || y < -kCoordLimit) return kKernelInvalidInput;
    out[i] = IntPoint{static_cast<int32_t>(x), static_cast<int32_t>(y)};
  }
  *outCount = m + 1;
  return kKernelOk;
}

namespace {

// The vector is the working buffer and count the valid part of it; trimming lowers count without
// resizing the vector.
struct Piece {
  int count = 0;
  int lastVertex = 0;  // index of the run's last source point
  std::vector<IntPoint> points;
};

// Put credits each point to the last segment, so a segment must be pushed before the first point
// is written.
struct Assembly {
  IntPoint* out;
  int c = 0;
  int capacity;
  std::vector<ShapeSegment> segs;
  bool compound = false;
  bool Put(IntPoint p) {
    if (c > capacity) return false;
    out[c++] = p;
    segs.back().count += 1;
    return true;
  }
};

KernelResult AppendPieces(int distance, std::vector<Piece>* pieces, const IntPoint* abs,
                          Assembly* as) {
  as->segs.push_back(ShapeSegment{kSegmentSpline, 0});
  for (size_t k = 0; k < pieces->size(); ++k) {
    Piece& a = (*pieces)[k];
    IntPoint join{0, 0};
    int joined = 0;
    if (k + 1 < pieces->size()) {
      Piece& b = (*pieces)[k + 1];
      // At most 7 points, hence 6 chords, on either side of the junction are searched for a
      // crossing.
      int sa = a.count < 7 ? a.count : 7, sb = b.count < 7 ? b.count : 7;
      joined = JoinOffsetSplinePieces(sa, sb, 2, &a.count, &b.count, a.points.data(),
                                      b.points.data(), &join);
      if (joined < 0) return kKernelDegenerate;
    }
    // Written only after the join with the next piece, which may have shortened this one. After a
    // trimmed join the shared point appears twice, as A's end and B's start, within the same
    // spline segment.
    for (int i = 0; i < a.count; ++i) {
      if (!as->Put(a.points[i])) return kKernelTooManyPoints;
    }
    if (joined == 1 || joined == 2) {
      // Nearly parallel end tangents can cross very far away, so the corner is held within a
      // multiple of distance from the source vertex.
      if (GetPointAtDistance(kOffsetCornerLimitFactor * distance, abs[a.lastVertex], &join) != 0) {
        return kKernelDegenerate;
      }
      as->segs.push_back(ShapeSegment{kSegmentPolyline, 1});
      if (!as->Put(join)) return kKernelTooManyPoints;
      // The two polyline steps run from A's end to the corner and on to B's start.
      as->segs.back().count = 2;
      // Starts at -1 because B's first point is already counted as the end of the polyline. Pieces
      // of 5 and 4 points give counts 5, 2 and 3, matching the 10 points written.
      as->segs.push_back(ShapeSegment{kSegmentSpline, -1});
      as->compound = true;
    }
  }
  return kKernelOk;
}

}  // namespace

KernelResult OffsetSpline(int side, int distance, int open, int n, const IntPoint* points,
                          int capacity, int* count, IntPoint* out, int* isCompound,
                          int* segCount, ShapeSegment** segments) {
  *isCompound = 0;
  *segCount = 0;
  *segments = nullptr;
  int box[4];
  if (!points || distance < 0 || capacity < 1) return kKernelInvalidInput;
  KernelResult r = GetSplineExtent(n, points, &box[0], &box[1], &box[2], &box[3]);
  if (r != 0) return r;
  if (side == 0) return sq5::CopyOffsetSource(n, points, capacity, count, out);
  int runCount = 0;
  int* firsts = nullptr;
  int* lasts = nullptr;
  r = FindSplineRuns(n, points, &runCount, &firsts, &lasts);
  if (r != 0) return r;
  WorkArray<IntPoint> abs(n);
  std::vector<Piece> pieces;
  if (!abs) r = kKernelNoMemory;
  if (r == 0) sq5::RelativeToAbsolute(n, points, abs.get());
  // Sources under 64 points get the extra inner points, so that the offset curve follows the
  // source more closely.
  int dense = n < 64 ? 1 : 0;
  // Failures end the loop through r rather than returning, so that both run lists are freed below.
  for (int k = 0; r == 0 && k < runCount; ++k) {
    int d = lasts[k] - firsts[k] + 1;
    if (d < 2) continue;
    Piece p;
    p.points.resize(2 * d);
    p.lastVertex = lasts[k];
    r = OffsetSplineRun(side, distance, d, dense, abs.get() + firsts[k], p.points.data(), &p.count);
    pieces.push_back(std::move(p));
  }
  std::free(firsts);
  std::free(lasts);
  if (r != 0) return r;
  if (pieces.empty()) return kKernelInvalidInput;
  Assembly as{out, 0, capacity, {}, false};
  if (pieces.size() == 1) {
    if (pieces[0].count > capacity) return kKernelTooManyPoints;
    as.segs.push_back(ShapeSegment{kSegmentSpline, 0});
    for (int i = 0; i < pieces[0].count; ++i) as.Put(pieces[0].points[i]);
  } else {
    r = AppendPieces(distance, &pieces, abs.get(), &as);
    if (r != 0) return r;
  }
  // Makes a closed result end exactly on its first point. This has to happen while the points are
  // still absolute.
  if (!open) out[as.c - 1] = out[0];
  sq5::AbsoluteToRelative(as.c, out, out);
  // The box itself is not used; the extent call serves to reject a result that is not a valid
  // shape.
  if (as.compound) {
    r = GetCompoundExtent(as.c, out, static_cast<int>(as.segs.size()), as.segs.data(), &box[0],
                          &box[1], &box[2], &box[3]);
  } else {
    r = GetSplineExtent(as.c, out, &box[0], &box[1], &box[2], &box[3]);
  }
  if (r != 0) return r;
  if (as.compound) {
    // The list and the compound flag are handed over only once nothing can fail any more; after
    // Release the caller owns the list.
    WorkArray<ShapeSegment> segs(static_cast<int64_t>(as.segs.size()));
    if (!segs) return kKernelNoMemory;
    for (size_t i = 0; i < as.segs.size(); ++i) segs[i] = as.segs[i];
    *segCount = static_cast<int>(as.segs.size());
    *segments = segs.Release();
    *isCompound = 1;
  }
  *count = as.c;
  return kKernelOk;
}
