// Joining open shapes into one compound curve, and a compound curve with its
// own mirror image into a closed one.
#include <cmath>
#include <cstdlib>

#include "kernel/arcs.h"
#include "kernel/extents.h"
#include "kernel/kernel_work.h"
#include "kernel/mirror_join.h"
#include "kernel/offset.h"
#include "kernel/offset_compound.h"
#include "kernel/offset_spline.h"
#include "kernel/shape_list.h"

using sq5::outline::Buffer;

namespace {

// Compares each axis on its own, so the tolerance describes a square: with tolerance 4, points 4
// apart in both x and y still count as near. The 64-bit differences keep far apart coordinates
// from overflowing.
bool Near(IntPoint a, IntPoint b, int tolerance) {
  return std::llabs(int64_t{a.x} - b.x) <= tolerance && std::llabs(int64_t{a.y} - b.y) <= tolerance;
}

// The coordinates become double before the subtraction, so the difference cannot overflow an int.
double Dist(IntPoint a, IntPoint b) {
  return sq5::outline::Length(static_cast<double>(a.x) - b.x, static_cast<double>(a.y) - b.y);
}

// A curve being joined: absolute points with their segment list (a single
// shape of kind 1, 3 or 5 counts as one segment of its kind).
struct Curve {
  // Equals the sum of the segment counts, since segment 0 counts its start point and each later
  // segment leaves out the point it shares.
  int count;
  // Borrowed, like segs: copying a Curve copies the pointers, and the arrays must outlive it.
  IntPoint* points;
  int segCount;
  ShapeSegment* segs;
};

// Span (points) of segment s, which starts at the previous segment's end.
int Span(const Curve& c, int s) { return s == 0 ? c.segs[s].count : c.segs[s].count + 1; }

// The last piece of a curve (kind and points at its end), as the joint
// rebuild needs it: a line's last 2 points, an arc's last 3, a spline's last
// segment.
bool LastPiece(const Curve& c, int* kind, int* first, int* n) {
  // The piece is measured back from the end of the point list, which works only because the
  // segment counts add up to the point count.
  const ShapeSegment& seg = c.segs[c.segCount - 1];
  *kind = seg.kind;
  switch (seg.kind) {
    case kSegmentPolyline: *n = 2; break;
    case kSegmentArc: *n = 3; break;
    // A spline is passed whole, including the start point that it shares with the previous segment
    // and that its own count leaves out.
    case kSegmentSpline: *n = Span(c, c.segCount - 1); break;
    default: return false;
  }
  *first = c.count - *n;
  // Rejects a piece that would begin before the first point, such as an arc at the end of a
  // 2-point curve.
  return *first >= 0 && *n >= 2;
}

// Counterpart of LastPiece for the start of a curve. The piece begins at index 0, so only its
// length is returned, and a spline's count already includes the start point.
bool FirstPiece(const Curve& c, int* kind, int* n) {
  const ShapeSegment& seg = c.segs[0];
  *kind = seg.kind;
  switch (seg.kind) {
    case kSegmentPolyline: *n = 2; break;
    case kSegmentArc: *n = 3; break;
    case kSegmentSpline: *n = seg.count; break;
    default: return false;
  }
  return *n >= 2 && *n <= c.count;
}

}  // namespace

// Returns 0 for parallel and 1 otherwise. Both lines need a length above zero, because each
// direction is divided by its length; PrepareMirrorJoin rules out zero moves and equal axis points
// before it calls.
int IsNotParallelAbs(const IntPoint segment[2], const IntPoint axis[2]) {
  // Absolute components fold both directions into one quadrant, so the sense in which either line
  // is drawn has no effect.
  const double sx = std::fabs(static_cast<double>(segment[1].x) - segment[0].x);
  const double sy = std::fabs(static_cast<double>(segment[1].y) - segment[0].y);
  const double ax = std::fabs(static_cast<double>(axis[1].x) - axis[0].x);
  const double ay = std::fabs(static_cast<double>(axis[1].y) - axis[0].y);
  const double sl = sq5::outline::Length(sx, sy), al = sq5::outline::Length(ax, ay);
  const double cross = (ay / al) * (sx / sl) - (ax / al) * (sy / sl);
  // The cross product of unit vectors is the sine of the angle between them. Against a horizontal
  // axis, an edge of (1000, 1) gives just under 0.001 and counts as parallel, while (1000, 2)
  // gives 0.002 and does not.
  return std::fabs(cross) > 0.001 ? 1 : 0;
}

// Turns a curve around within its own arrays, so pointers to them stay valid and the point and
// segment counts do not change.
void ReverseCompoundInPlace(int kind, int n, IntPoint* points, int segmentCount,
                            ShapeSegment* segments) {
  ReversePoints(n, points, points);
  // With a single segment, or a kind without a segment list to reorder, turning the points is all
  // there is to do.
  if (kind != kShapeOpenCompound || segmentCount < 2) return;
  for (int i = 0, j = segmentCount - 1; i < j; ++i, --j) {
    const ShapeSegment t = segments[i];
    segments[i] = segments[j];
    segments[j] = t;
  }
  // Segment 0 counts its start point, the others do not.
  segments[0].count += 1;
  // The old first segment is now last and gives up the start point it counted. Counts 3, 2, 4 are
  // swapped to 4, 2, 3 and corrected to 5, 2, 2, so the sum stays 9.
  segments[segmentCount - 1].count -= 1;
}

// Finds the point where the end of piece A and the start of piece B should meet, by a method
// chosen from the two kinds. The joint is written only on success, and A and B themselves are not
// changed.
KernelResult JoinOffsetSegments(int kindA, int countA, const IntPoint* A, int kindB, int countB,
                                const IntPoint* B, IntPoint* joint) {
  const bool validA = kindA == kSegmentPolyline || kindA == kSegmentArc || kindA == kSegmentSpline;
  const bool validB = kindB == kSegmentPolyline || kindB == kSegmentArc || kindB == kSegmentSpline;
  if (!validA || !validB || countA < 2 || countB < 2) return kKernelInvalidInput;
  // An arc is defined by three points, and the circle intersections below read three from each
  // arc.
  if ((kindA == kSegmentArc && countA < 3) || (kindB == kSegmentArc && countB < 3)) {
    return kKernelInvalidInput;
  }
  // Work copies: the spline joins may move points of their pieces.
  Buffer<IntPoint> a, b;
  if (!a.Allocate(countA) || !b.Allocate(countB)) return kKernelNoMemory;
  for (int i = 0; i < countA; ++i) a[i] = A[i];
  for (int i = 0; i < countB; ++i) b[i] = B[i];
  // The spline joins receive these counts by address and may change them. The original countA has
  // already fixed endA.
  int ca = countA, cb = countB;
  // Taken from A and not from the work copy, so it stays the original end even if a join moves
  // points.
  const IntPoint endA = A[countA - 1];
  IntPoint x1{}, x2{};
  IntPoint j{};
  // A circle can be hit twice. The hit closer to the end of A is taken, because the joint has to
  // stay near the existing gap; a hit count of zero or less means there is no joint.
  auto nearer = [&](int hits) {
    if (hits <= 0) return false;
    j = hits == 1 || Dist(x1, endA) <= Dist(x2, endA) ? x1 : x2;
    return true;
  };
  bool ok = false;
  constexpr int kNoTrim = 1;
  if (kindA == kSegmentPolyline && kindB == kSegmentPolyline) {
    // Only the legs next to the gap matter: the last two points of A and the first two of B.
    const int l1[4] = {a[ca - 2].x, a[ca - 2].y, a[ca - 1].x, a[ca - 1].y};
    const int l2[4] = {b[0].x, b[0].y, b[1].x, b[1].y};
    ok = IntersectLines(l1, l2, &j) == kKernelOk;
  } else if (kindA == kSegmentPolyline && kindB == kSegmentArc) {
    ok = nearer(IntersectLineCircle3P(a.get() + ca - 2, b.get(), &x1, &x2));
  } else if (kindA == kSegmentArc && kindB == kSegmentPolyline) {
    // The line goes first in this call whichever piece comes first in the curve, so B is passed
    // before A here.
    ok = nearer(IntersectLineCircle3P(b.get(), a.get() + ca - 3, &x1, &x2));
  } else if (kindA == kSegmentArc && kindB == kSegmentArc) {
    ok = nearer(IntersectCircles3P(a.get() + ca - 3, b.get(), &x1, &x2));
  } else if (kindA == kSegmentPolyline) {  // line, spline
    // The line piece is passed first in both line and spline cases, and the first argument tells
    // the order along the curve: 1 when the line leads, 2 when the spline leads. At most 5 points
    // of the line and 7 of the spline are named.
    ok = JoinSplinePieces(1, ca < 5 ? ca : 5, cb < 7 ? cb : 7, kNoTrim, &ca, &cb, a.get(), b.get(),
                          &j) >= 0;
  } else if (kindB == kSegmentPolyline) {  // spline, line
    ok = JoinSplinePieces(2, cb < 5 ? cb : 5, ca < 7 ? ca : 7, kNoTrim, &cb, &ca, b.get(), a.get(),
                          &j) >= 0;
  } else if (kindA == kSegmentArc) {  // arc, spline
    // Same scheme as for lines: the arc is passed first, and the leading 1 or 2 tells whether it
    // comes before or after the spline.
    ok = JoinPieceWithArc(1, 1, cb < 7 ? cb : 7, kNoTrim, &ca, &cb, a.get(), b.get(), &j) >= 0;
  } else if (kindB == kSegmentArc) {  // spline, arc
    ok = JoinPieceWithArc(2, 1, ca < 7 ? ca : 7, kNoTrim, &cb, &ca, b.get(), a.get(), &j) >= 0;
  } else {  // two splines
    // A failure here is reported as invalid input, whereas the other pairs fall through to the
    // degenerate result.
    if (JoinOffsetSplinePieces(ca < 7 ? ca : 7, cb < 7 ? cb : 7, kNoTrim, &ca, &cb, a.get(),
                               b.get(), &j) < 0) {
      return kKernelInvalidInput;
    }
    ok = true;
  }
  if (!ok) return kKernelDegenerate;
  // After a spline the joint is measured from the start of B, otherwise from the end of A.
  const IntPoint anchor = kindA == kSegmentSpline ? B[0] : endA;
  // Keeps a far intersection from distorting the curve, as two nearly parallel lines can cross a
  // long way off. With the anchor at (100, 50), a joint at (104, 47) is accepted and one at (106,
  // 50) is refused.
  if (!Near(j, anchor, 5)) return kKernelInvalidInput;
  *joint = j;
  return kKernelOk;
}

namespace {

// Appends curve `next` (already turned so that its start meets the output's
// end) to the output, rebuilding the joint when the ends are more than two
// units apart. out has room for the points and segments.
KernelResult AppendTurned(Curve& out, const Curve& next) {
  // Every failure return comes before the first write to out, so a refused curve leaves the output
  // as it was.
  const IntPoint end = out.points[out.count - 1], start = next.points[0];
  if (!Near(end, start, 2)) {
    int kindA = 0, firstA = 0, nA = 0, kindB = 0, nB = 0;
    if (!LastPiece(out, &kindA, &firstA, &nA) || !FirstPiece(next, &kindB, &nB)) {
      return kKernelInvalidInput;
    }
    IntPoint joint{};
    const KernelResult r =
        JoinOffsetSegments(kindA, nA, out.points + firstA, kindB, nB, next.points, &joint);
    if (r != kKernelOk) return r;
    // The joint replaces the output's end point. The start of next is not copied below, so the
    // joint serves as the shared point of both curves.
    out.points[out.count - 1] = joint;
  }
  // Starts at 1 because point 0 of next is the shared point.
  for (int i = 1; i < next.count; ++i) out.points[out.count++] = next.points[i];
  for (int s = 0; s < next.segCount; ++s) {
    ShapeSegment seg = next.segs[s];
    // The first segment of next is no longer the first of the list and must stop counting its
    // start point. Appending counts 3, 2 to a curve of count 4 gives 4, 2, 2, for 4 + 5 - 1 = 8
    // points.
    if (s == 0) seg.count -= 1;
    out.segs[out.segCount++] = seg;
  }
  return kKernelOk;
}

// A shape as a curve in work arrays: absolute points and its segment list.
KernelResult LoadShape(const ShapeDesc* shape, Buffer<IntPoint>& pts, Buffer<ShapeSegment>& segs,
                       Curve* c) {
  // On success the curve points into pts and segs, so both buffers must live as long as it is
  // used. On failure the curve is not set.
  if (shape == nullptr || shape->points == nullptr || shape->count < 2 ||
      shape->count > kMaxListPoints) {
    return kKernelInvalidInput;
  }
  const int kind = shape->kind;
  if (kind != kShapePolyline && kind != kShapeArc && kind != kShapeOpenSpline &&
      kind != kShapeOpenCompound) {
    return kKernelInvalidInput;
  }
  const int segCount = kind == kShapeOpenCompound ? shape->segmentCount : 1;
  if (segCount < 1 || (kind == kShapeOpenCompound && shape->segments == nullptr)) {
    return kKernelInvalidInput;
  }
  if (!pts.Allocate(shape->count) || !segs.Allocate(segCount)) return kKernelNoMemory;
  // The joining code compares positions, so the relative moves are summed up first.
  if (!sq5::outline::ToAbsolute(shape->count, shape->points, pts.get())) return kKernelInvalidInput;
  int64_t spanned = 0;
  for (int s = 0; s < segCount; ++s) {
    // A simple shape becomes one segment over all its points and passes its shape kind on as
    // segment kind. This needs the two sets of kind values to agree.
    segs[s] = kind == kShapeOpenCompound ? shape->segments[s] : ShapeSegment{kind, shape->count};
    // The first segment needs its start point and at least one move; a later one needs at least
    // one move.
    if (segs[s].count < (s == 0 ? 2 : 1)) return kKernelInvalidInput;
    spanned += segs[s].count;
  }
  // The counts must cover the points exactly, or LastPiece would pair the last segment's kind with
  // the wrong points.
  if (spanned != shape->count) return kKernelInvalidInput;
  *c = Curve{shape->count, pts.get(), segCount, segs.get()};
  return kKernelOk;
}

}  // namespace

// Turns the curves until the end of the first meets the start of the second, then joins them. It
// may reverse the input arrays in place, and the output arrays must hold all points and segments
// of both.
KernelResult JoinCompoundCurves(int count1, IntPoint* points1, int segCount1,
                                ShapeSegment* segs1, int count2, IntPoint* points2,
                                int segCount2, ShapeSegment* segs2, int* count, IntPoint* points,
                                int* segCount, ShapeSegment* segs) {
  Curve c1{count1, points1, segCount1, segs1}, c2{count2, points2, segCount2, segs2};
  const IntPoint s1 = points1[0], e1 = points1[count1 - 1];
  const IntPoint s2 = points2[0], e2 = points2[count2 - 1];
  // The first matching pair of ends wins, and here the curves already run on. The tolerance of 4
  // is wider than the 2 units AppendTurned accepts unchanged, so a gap of 3 or 4 leads to a
  // rebuilt joint.
  if (Near(e1, s2, 4)) {
  } else if (Near(e1, e2, 4)) {
    // End meets end: turning the second curve brings its end to the front.
    ReverseCompoundInPlace(kShapeOpenCompound, count2, points2, segCount2, segs2);
  } else if (Near(s1, s2, 4)) {
    // Start meets start: turning the first curve makes its start the open end.
    ReverseCompoundInPlace(kShapeOpenCompound, count1, points1, segCount1, segs1);
  } else if (Near(s1, e2, 4)) {
    // Start meets end: both are turned, so the first curve still leads in the output.
    ReverseCompoundInPlace(kShapeOpenCompound, count1, points1, segCount1, segs1);
    ReverseCompoundInPlace(kShapeOpenCompound, count2, points2, segCount2, segs2);
  } else {
    return kKernelInvalidInput;
  }
  // The first curve is copied unchanged, with a first segment that counts the start point.
  // AppendTurned relies on this output already having an end point.
  Curve out{0, points, 0, segs};
  for (int i = 0; i < c1.count; ++i) out.points[out.count++] = c1.points[i];
  for (int s = 0; s < c1.segCount; ++s) out.segs[out.segCount++] = c1.segs[s];
  const KernelResult r = AppendTurned(out, c2);
  if (r != kKernelOk) return r;
  *count = out.count;
  *segCount = out.segCount;
  return kKernelOk;
}

// Only the current end of the output is tried, so shapes must arrive in order along the curve. The
// added shape may be reversed in place; the output and its counts change only on success.
KernelResult AppendCompoundCurve(int* count, IntPoint* points, int* segCount, ShapeSegment* segs,
                                 int shapeCount, IntPoint* shapePoints, int shapeSegCount,
                                 ShapeSegment* shapeSegs) {
  Curve out{*count, points, *segCount, segs};
  const IntPoint end = points[*count - 1];
  if (Near(end, shapePoints[0], 4)) {
  } else if (Near(end, shapePoints[shapeCount - 1], 4)) {
    ReverseCompoundInPlace(kShapeOpenCompound, shapeCount, shapePoints, shapeSegCount, shapeSegs);
  } else {
    return kKernelInvalidInput;
  }
  const KernelResult r = AppendTurned(out, Curve{shapeCount, shapePoints, shapeSegCount, shapeSegs});
  if (r != kKernelOk) return r;
  *count = out.count;
  *segCount = out.segCount;
  return kKernelOk;
}

// Brings both ends of an absolute curve to exactly the same point. Gaps up to 2 units are snapped,
// gaps up to 5 are rebuilt from the last and first pieces, and wider ones are refused.
KernelResult CloseCompoundCurve(int count, IntPoint* points, int segCount, ShapeSegment* segs) {
  if (count < 2 || segCount < 1) return kKernelInvalidInput;
  const IntPoint first = points[0], last = points[count - 1];
  if (!Near(first, last, 5)) return kKernelInvalidInput;
  if (!Near(first, last, 2)) {
    const Curve c{count, points, segCount, segs};
    int kindA = 0, firstA = 0, nA = 0, kindB = 0, nB = 0;
    if (!LastPiece(c, &kindA, &firstA, &nA) || !FirstPiece(c, &kindB, &nB)) {
      return kKernelInvalidInput;
    }
    IntPoint joint{};
    // The curve's own end acts as piece A and its own start as piece B.
    const KernelResult r = JoinOffsetSegments(kindA, nA, points + firstA, kindB, nB, points, &joint);
    if (r != kKernelOk) return r;
    points[0] = joint;
  }
  // The start decides: with a start at (0, 0) and an end at (2, -1), the end moves to (0, 0).
  // After a rebuild the start already holds the joint.
  points[count - 1] = points[0];
  return kKernelOk;
}

// Walks the list once to check it and size the output, then again to load and join the shapes.
// Error returns before the extent check leave the output arguments untouched.
KernelResult JoinShapesToCompound(int kind, int shapeCount, const ShapeListNode* shapes,
                                  int* count, IntPoint** points, int* segmentCount,
                                  ShapeSegment** segments) {
  if ((kind != kShapeOpenCompound && kind != kShapeClosedCompound) || shapeCount < 2) {
    return kKernelInvalidInput;
  }
  int64_t totalPoints = 0, totalSegs = 0;
  const ShapeListNode* node = shapes;
  // A list shorter than shapeCount is refused here, so the later walks can follow next without
  // testing it.
  for (int i = 0; i < shapeCount; ++i, node = node->next) {
    if (node == nullptr || node->shape == nullptr) return kKernelInvalidInput;
    const ShapeDesc* s = node->shape;
    if (s->kind != kShapePolyline && s->kind != kShapeArc && s->kind != kShapeOpenSpline &&
        s->kind != kShapeOpenCompound) {
      return kKernelInvalidInput;
    }
    if (s->count < 0 || s->count > kMaxListPoints) return kKernelInvalidInput;
    // The total is an upper bound, since each joint merges two points into one.
    totalPoints += s->count;
    totalSegs += s->kind == kShapeOpenCompound ? (s->segmentCount > 0 ? s->segmentCount : 0) : 1;
  }
  Buffer<IntPoint> outPoints;
  Buffer<ShapeSegment> outSegs;
  if (!outPoints.Allocate(totalPoints + 1) || !outSegs.Allocate(totalSegs + 1)) {
    return kKernelNoMemory;
  }
  Buffer<IntPoint> p1, p2;
  Buffer<ShapeSegment> g1, g2;
  Curve c1{}, c2{};
  node = shapes;
  KernelResult r = LoadShape(node->shape, p1, g1, &c1);
  if (r == kKernelOk) r = LoadShape(node->next->shape, p2, g2, &c2);
  if (r != kKernelOk) return r;
  int n = 0, segCount = 0;
  // The first two shapes may both be turned, because the direction of the curve is not settled
  // yet. From the third shape on only the new shape can turn.
  r = JoinCompoundCurves(c1.count, c1.points, c1.segCount, c1.segs, c2.count, c2.points,
                         c2.segCount, c2.segs, &n, outPoints.get(), &segCount, outSegs.get());
  if (r != kKernelOk) return r;
  node = node->next->next;
  for (int i = 2; i < shapeCount; ++i, node = node->next) {
    // These buffers last for one pass, which is enough because the append copies the points and
    // segments.
    Buffer<IntPoint> p;
    Buffer<ShapeSegment> g;
    Curve c{};
    r = LoadShape(node->shape, p, g, &c);
    if (r == kKernelOk) {
      r = AppendCompoundCurve(&n, outPoints.get(), &segCount, outSegs.get(), c.count, c.points,
                              c.segCount, c.segs);
    }
    if (r != kKernelOk) return r;
  }
  if (kind == kShapeClosedCompound) {
    r = CloseCompoundCurve(n, outPoints.get(), segCount, outSegs.get());
    if (r != kKernelOk) return r;
  }
  // The joining worked on absolute points; the caller gets a start point followed by moves.
  sq5::outline::ToRelative(n, outPoints.get(), outPoints.get());
  int ax, ix, ay, iy;
  // The four extents are not used further. The call serves as a check of the finished curve, and
  // its result is what the function returns.
  r = GetCompoundExtent(n, outPoints.get(), segCount, outSegs.get(), &ax, &ix, &ay, &iy);
  // The arrays belong to the caller also when the final check fails.
  *count = n;
  *segmentCount = segCount;
  *points = outPoints.Release();
  *segments = outSegs.Release();
  return r;
}

// Removes the leg that lies along the mirror axis from one end of a closed outline, leaving an
// open curve to join with its image. The list is relative and is shortened in place.
KernelResult PrepareMirrorJoin(const IntPoint* A, const IntPoint* B, int* count, IntPoint* points,
                               int* segmentCount, ShapeSegment* segments) {
  const int n = *count, sc = *segmentCount;
  if (n < 3 || sc < 1) return kKernelInvalidInput;
  if (segments[0].kind != kSegmentPolyline && segments[sc - 1].kind != kSegmentPolyline) {
    return kKernelInvalidInput;
  }
  const IntPoint start = points[0], firstMove = points[1], lastMove = points[n - 1];
  // Zero moves or equal axis points have no direction and would make the parallel test divide by
  // zero.
  if ((firstMove.x == 0 && firstMove.y == 0) || (lastMove.x == 0 && lastMove.y == 0) ||
      (A->x == B->x && A->y == B->y)) {
    return kKernelInvalidInput;
  }
  Buffer<IntPoint> work;
  if (!work.Allocate(4)) return kKernelNoMemory;
  const IntPoint axis[2] = {*A, *B};
  const IntPoint firstEnd = sq5::outline::Add(start, firstMove);
  // The outline is closed, so the last move ends at the start point, and stepping back along it
  // gives the vertex before. Start (10, 10) with last move (0, 10) gives (10, 0).
  const IntPoint lastEnd = sq5::outline::Sub(start, lastMove);
  const IntPoint firstEdge[2] = {start, firstEnd};
  const IntPoint lastEdge[2] = {start, lastEnd};
  const bool firstParallel = IsNotParallelAbs(firstEdge, axis) == 0;
  const bool lastParallel = IsNotParallelAbs(lastEdge, axis) == 0;
  if (!firstParallel && !lastParallel) return kKernelInvalidInput;
  bool removeFirst = firstParallel && !lastParallel;
  // When both end legs follow the axis, the leg reaching closer to the axis point farther from the
  // start is removed. With A (0, 0), B (0, 100) and start (0, 40), B is chosen; a first leg ending
  // at (0, 80) beats a last leg from (0, 10).
  if (firstParallel && lastParallel) {
    const IntPoint X = Dist(start, *B) > Dist(start, *A) ? *B : *A;
    removeFirst = Dist(firstEnd, X) < Dist(lastEnd, X);
  }
  if (removeFirst) {
    if (segments[0].kind != kSegmentPolyline) return kKernelInvalidInput;
    // A leg is a single move, so its segment loses one point.
    segments[0].count -= 1;
    // A count of 1 leaves just the start point, so the segment goes and the next one becomes first
    // and counts the start. Counts 2, 3 become 4.
    if (segments[0].count <= 1) {
      if (sc < 2) return kKernelInvalidInput;
      for (int s = 0; s + 1 < sc; ++s) segments[s] = segments[s + 1];
      segments[0].count += 1;
      *segmentCount = sc - 1;
    }
    // The start moves to the far end of the removed leg. The remaining moves are relative and only
    // shift down by one place.
    points[0] = firstEnd;
    for (int i = 1; i + 1 < n; ++i) points[i] = points[i + 1];
  } else {
    if (segments[sc - 1].kind != kSegmentPolyline) return kKernelInvalidInput;
    segments[sc - 1].count -= 1;
    // The last of several segments is empty at 0, but a sole segment is already empty at 1 because
    // it counts the start. The dropped move needs no copying, as the shorter count cuts it off.
    if (segments[sc - 1].count <= (sc == 1 ? 1 : 0)) {
      if (sc < 2) return kKernelInvalidInput;
      *segmentCount = sc - 1;
    }
  }
  *count = n - 1;
  return kKernelOk;
}

// Works on the caller's arrays: the axis leg is removed from points and segments, and points
// become absolute. The result goes to new arrays that the caller takes over.
KernelResult MirrorJoinCompoundCurve(const IntPoint* A, const IntPoint* B, int count,
                                     IntPoint* points, int segmentCount,
                                     ShapeSegment* segments, int* outCount,
                                     IntPoint** outPoints, int* outSegmentCount,
                                     ShapeSegment** outSegments) {
  if (count < 2 || count > kMaxListPoints || segmentCount < 1 || segments == nullptr) {
    return kKernelInvalidInput;
  }
  int64_t spanned = 0;
  for (int s = 0; s < segmentCount; ++s) {
    // The first segment needs a start point and a move, later ones at least one move. Even kinds
    // are refused.
    if (segments[s].kind % 2 == 0 || segments[s].count < (s == 0 ? 2 : 1)) {
      return kKernelInvalidInput;
    }
    spanned += segments[s].count;
  }
  if (spanned != count || !sq5::outline::RelativeInRange(count, points)) {
    return kKernelInvalidInput;
  }
  Buffer<IntPoint> mirror;
  Buffer<ShapeSegment> mirrorSegs;
  if (!mirror.Allocate(count) || !mirrorSegs.Allocate(segmentCount)) return kKernelNoMemory;
  int n = count, sc = segmentCount;
  // The axis leg must go before mirroring. Otherwise the curve and its image would both contain
  // it.
  KernelResult r = PrepareMirrorJoin(A, B, &n, points, &sc, segments);
  if (r != kKernelOk) return r;
  // Uses the shortened count n. The image keeps the point order, so the same segment list
  // describes it.
  r = MirrorPointList(n, kMirrorLine, kMirrorKeepOrder, A, B, points, mirror.get());
  if (r != kKernelOk) return r;
  // The mirror image keeps its own copy of the segment list.
  for (int s = 0; s < sc; ++s) mirrorSegs[s] = segments[s];
  // The mirroring took the relative list, while the joining compares positions, so both lists are
  // converted only now.
  sq5::outline::ToAbsolute(n, points, points);
  sq5::outline::ToAbsolute(n, mirror.get(), mirror.get());
  Buffer<IntPoint> outP;
  Buffer<ShapeSegment> outS;
  if (!outP.Allocate(2 * static_cast<int64_t>(n) + 1) ||
      !outS.Allocate(2 * static_cast<int64_t>(sc) + 1)) {
    return kKernelNoMemory;
  }
  int m = 0, ms = 0;
  // The image runs in the same direction as the curve, so their ends normally meet end to end on
  // the axis and the join turns the image. CloseCompoundCurve then closes the remaining gap at the
  // start.
  r = JoinCompoundCurves(n, points, sc, segments, n, mirror.get(), sc, mirrorSegs.get(), &m,
                         outP.get(), &ms, outS.get());
  if (r == kKernelOk) r = CloseCompoundCurve(m, outP.get(), ms, outS.get());
  if (r != kKernelOk) return r;
  sq5::outline::ToRelative(m, outP.get(), outP.get());
  int ax, ix, ay, iy;
  // As in JoinShapesToCompound, the extent call only checks the result, and the new arrays are
  // handed over even when it reports an error.
  r = GetCompoundExtent(m, outP.get(), ms, outS.get(), &ax, &ix, &ay, &iy);
  *outCount = m;
  *outSegmentCount = ms;
  *outPoints = outP.Release();
  *outSegments = outS.Release();
  return r;
}
