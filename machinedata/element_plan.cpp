#include "machinedata/element_plan.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "app/model_table.h"
#include "machinedata/conversion_state.h"
#include "machinedata/point_codes.h"

namespace {

bool IsVertexCode(int code) { return code == 0 || code == 10000; }

// Needle indexes in increasing order, each once.
using IndexSet = std::vector<int>;

bool Contains(const IndexSet& set, int index) {
  return std::binary_search(set.begin(), set.end(), index);
}

int ChainAt(const CSewing& e, int needle) {
  for (size_t i = 0; i < e.chainNeedleIndexes.size(); ++i)
    if (e.chainNeedleIndexes[i] == needle && i < e.chainHeads.size() && e.chainHeads[i] != nullptr)
      return static_cast<int>(i);
  return -1;
}

// A piece of a kind over needles [from, to], with the chain hanging at its
// end; the caller fills in what the kind needs besides.
ElementPiece& AddPiece(const CSewing& e, int kind, int from, int to,
                       std::vector<ElementPiece>* out) {
  ElementPiece& p = out->emplace_back();
  p.kind = kind;
  p.from = from;
  p.to = to;
  p.chainAfter = ChainAt(e, to);
  return p;
}

void AddStitchPieces(const CSewing& e, int from, int to, std::vector<ElementPiece>* out) {
  if (to > from) AddPiece(e, 4, from, to, out);
}

// Cut points in (from, to]: command points, the given extra cuts and `to`.
// They are made into one array of the thread, used again by the next call
// (a writer plans its elements one after another, many of them small):
// each caller is done with them before it asks for cuts again.
const IndexSet& CutPoints(const CSewing& e, int from, int to, const IndexSet& extra) {
  thread_local IndexSet cuts;
  const auto first = std::upper_bound(extra.begin(), extra.end(), from);
  cuts.assign(first, std::max(first, std::lower_bound(extra.begin(), extra.end(), to)));
  bool sorted = true;
  for (int index : e.chainNeedleIndexes)
    if (index > from && index < to) {
      cuts.push_back(index);
      sorted = false;
    }
  if (!sorted) {
    std::sort(cuts.begin(), cuts.end());
    cuts.erase(std::unique(cuts.begin(), cuts.end()), cuts.end());
  }
  cuts.push_back(to);
  return cuts;
}

// The needle indexes after the first whose code marks a vertex, and those
// whose code is negative (a run that no longer follows the shape), found in
// one scan of the codes.
struct CodeMarks {
  IndexSet vertices;
  IndexSet negatives;
};

// The marks of an element, in the thread's arrays of them (used again for
// the next element planned).
const CodeMarks& MarkCodes(const CSewing& e, int n) {
  thread_local CodeMarks marks;
  marks.vertices.clear();
  marks.negatives.clear();
  const int32_t* codes = e.pointCodes.data();
  const int end = std::min(n, static_cast<int>(e.pointCodes.size()));
  auto mark = [&](int i) {
    if (IsVertexCode(codes[i])) marks.vertices.push_back(i);
    else if (codes[i] < 0) marks.negatives.push_back(i);
  };
  int i = 1;
#if defined(__SSE2__)
  // Four codes at a time; only a group with a mark is looked at one by one.
  const __m128i zero = _mm_setzero_si128(), vertex = _mm_set1_epi32(10000);
  for (; i + 4 <= end; i += 4) {
    _mm_prefetch(reinterpret_cast<const char*>(codes + i) + 1024, _MM_HINT_T0);
    const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(codes + i));
    const __m128i marked = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi32(c, zero),
                                                     _mm_cmpeq_epi32(c, vertex)),
                                        _mm_cmplt_epi32(c, zero));
    if (_mm_movemask_epi8(marked) == 0) continue;
    for (int k = i; k < i + 4; ++k) mark(k);
  }
#endif
  for (; i < end; ++i) mark(i);
  return marks;
}

// Whether a needle in (from, to] has a negative code.
bool HasNegative(const CodeMarks& marks, int from, int to) {
  const auto next = std::upper_bound(marks.negatives.begin(), marks.negatives.end(), from);
  return next != marks.negatives.end() && *next <= to;
}

// An arc over needles [from, to] whose middle is halfway by count.
void AddHalfwayArc(const CSewing& e, const std::vector<IntPoint>& P, int from, int to,
                   std::vector<ElementPiece>* out) {
  ElementPiece p;
  p.from = from;
  p.to = to;
  p.chainAfter = ChainAt(e, to);
  if (to - from < 2) {
    p.kind = 1;  // too short for an arc: one straight group
  } else {
    p.kind = 3;
    p.middle = P[from + (to - from) / 2];
  }
  out->push_back(p);
}

// Point groups from needle `from` to `to`, cut at command points.
void PlanStitches(const CSewing& e, int from, int to, std::vector<ElementPiece>* out) {
  for (int cut : CutPoints(e, from, to, {})) {
    AddStitchPieces(e, from, cut, out);
    from = cut;
  }
}

// Straight runs from vertex to vertex; a run that no longer follows the
// shape (a negative code) becomes point groups.
void PlanLines(const CSewing& e, int from, int to, const CodeMarks& marks,
               std::vector<ElementPiece>* out) {
  for (int cut : CutPoints(e, from, to, marks.vertices)) {
    if (HasNegative(marks, from, cut)) AddStitchPieces(e, from, cut, out);
    else AddPiece(e, 1, from, cut, out);
    from = cut;
  }
}

// A spline over needles [from, to] on shape points S[first .. last]: one
// spline run per command-cut piece, whose control points are the shape's
// points that the stitches of the piece reach (each stands at the needle
// point nearest it), ending at the piece's last needle point. A spline
// whose ends are not its needle points' ends, or that holds a needle point
// that no longer follows it, is written as point groups.
void PlanSpline(const CSewing& e, const std::vector<IntPoint>& P, const std::vector<IntPoint>& S,
                size_t first, size_t last, int from, int to, const CodeMarks& marks,
                std::vector<ElementPiece>* out) {
  if (last <= first || last >= S.size() || S[first] != P[from] || S[last] != P[to] ||
      HasNegative(marks, from, to)) {
    PlanStitches(e, from, to, out);
    return;
  }
  thread_local std::vector<IntPoint> steps;
  thread_local std::vector<int> reaches;
  steps.assign(1, IntPoint{});
  for (size_t k = first + 1; k <= last; ++k)
    steps.push_back(IntPoint{S[k].x - S[k - 1].x, S[k].y - S[k - 1].y});
  FindSplineControlNeedles(P.data(), from + 1, to + 1, S[first], steps.data(),
                           static_cast<int>(steps.size()), &reaches);
  size_t k = 0;  // the next control point, S[first + 1 + k]
  for (int cut : CutPoints(e, from, to, {})) {
    if (cut <= from) continue;
    ElementPiece& p = AddPiece(e, 5, from, cut, out);
    if (cut == to) {
      // The last piece takes the rest of the shape, ending at its end.
      for (; k < reaches.size(); ++k) p.controls.push_back(S[first + 1 + k]);
    } else {
      // A control point reached before the command stays; one that stands
      // at the command's needle point is that point, the piece's end.
      for (; k < reaches.size() && reaches[k] < cut; ++k)
        if (reaches[k] > from) p.controls.push_back(S[first + 1 + k]);
      while (k < reaches.size() && reaches[k] == cut) ++k;
      p.controls.push_back(P[cut]);
    }
    from = cut;
  }
}

// Arcs from vertex to vertex; shape point firstArc + 2k + 1 is the middle of
// the k-th arc. An arc that reaches its end uncut keeps its shape's middle
// point; a piece cut by a command gets the needle point halfway.
void PlanArcs(const CSewing& e, const std::vector<IntPoint>& P, const std::vector<IntPoint>& S,
              size_t firstArc, int from, int to, const CodeMarks& marks,
              std::vector<ElementPiece>* out) {
  const IndexSet& vertices = marks.vertices;
  size_t arcIndex = 0;
  for (int cut : CutPoints(e, from, to, vertices)) {
    const bool startsAtVertex = from == 0 || Contains(vertices, from);
    const bool endsAtVertex = Contains(vertices, cut) || cut == to;
    const size_t middle = firstArc + 2 * arcIndex + 1;
    if (HasNegative(marks, from, cut)) {
      AddStitchPieces(e, from, cut, out);
    } else if (startsAtVertex && endsAtVertex && middle < S.size()) {
      AddPiece(e, 3, from, cut, out).middle = S[middle];
    } else {
      AddHalfwayArc(e, P, from, cut, out);
    }
    if (Contains(vertices, cut)) ++arcIndex;
    from = cut;
  }
}

// A compound curve segment by segment of its shape's segment table, each by
// the rule of its kind; from a segment whose runs are not numbered as its
// kind says, the rest of the element is written as point groups.
void PlanCompound(const CSewing& e, const std::vector<IntPoint>& P,
                  const std::vector<IntPoint>& S, const CodeMarks& marks,
                  bool splineGroups, std::vector<ElementPiece>* out) {
  const int n = static_cast<int>(P.size());
  int next = 1;
  for (int segment = 0;; ++segment) {
    int count = 0, first = next, firstShape = 1, lastShape = 1, kind = 4;
    if (!LocateStandardFormatSegment(e, *e.sourceShape, segment, &count, &first, &next,
                                     &firstShape, &lastShape, &kind)) {
      kind = 4;  // a segment kind a compound curve cannot hold
      first = next;
    }
    const int from = first - 1;
    const int to = std::min(next - 1, n - 1);
    if (kind == 4) {
      if (from < n - 1) PlanStitches(e, from, n - 1, out);
      return;
    }
    if (to > from) {
      if (kind == kSegmentPolyline) PlanLines(e, from, to, marks, out);
      else if (kind == kSegmentArc)
        PlanArcs(e, P, S, static_cast<size_t>(firstShape - 1), from, to, marks, out);
      else if (splineGroups)
        PlanSpline(e, P, S, static_cast<size_t>(firstShape - 1), static_cast<size_t>(lastShape - 1),
                   from, to, marks, out);
      else PlanStitches(e, from, to, out);
    }
    if (to >= n - 1) return;
  }
}

// A reader rebuilds a line or an arc from the points of its groups and
// refuses a shape point that repeats the one before it: a line piece that
// ends where it starts becomes stitches, an arc whose middle stands on one
// of its ends a line (stitches when it closes on itself). Such pieces come
// from needle points that repeat or that mark a vertex inside an arc.
void KeepShapePointsApart(const std::vector<IntPoint>& P, ElementPiece* first, ElementPiece* end) {
  for (ElementPiece* at = first; at != end; ++at) {
    ElementPiece& p = *at;
    const bool closes = P[p.from] == P[p.to];
    if (p.kind == 3 && (closes || p.middle == P[p.from] || p.middle == P[p.to]))
      p.kind = closes ? 4 : 1;
    else if (p.kind == 1 && closes)
      p.kind = 4;
  }
}

void PlanPieces(const CSewing& e, const std::vector<IntPoint>& P, IntPoint shapeOrigin, int kind,
                bool splineGroups, std::vector<ElementPiece>* out);

}  // namespace

std::vector<ElementPiece> PlanElementPieces(const CSewing& e, const std::vector<IntPoint>& P,
                                            IntPoint shapeOrigin, int kind, bool splineGroups) {
  std::vector<ElementPiece> pieces;
  AppendElementPieces(e, P, shapeOrigin, kind, splineGroups, &pieces);
  return pieces;
}

void AppendElementPieces(const CSewing& e, const std::vector<IntPoint>& P, IntPoint shapeOrigin,
                         int kind, bool splineGroups, std::vector<ElementPiece>* out) {
  const size_t first = out->size();
  PlanPieces(e, P, shapeOrigin, kind, splineGroups, out);
  KeepShapePointsApart(P, out->data() + first, out->data() + out->size());
}

namespace {

void PlanPieces(const CSewing& e, const std::vector<IntPoint>& P, IntPoint shapeOrigin, int kind,
                bool splineGroups, std::vector<ElementPiece>* out) {
  const int n = static_cast<int>(P.size());
  if (n == 1 && kind != 6) {
    ElementPiece lone;  // a drop in place (DropsInPlace)
    out->push_back(lone);
    return;
  }
  if (n < 2 && kind != 6) return;
  const bool codesValid = static_cast<int>(e.pointCodes.size()) == n;
  if ((kind == 1 || kind == 2 || kind == 3 || kind == 5 || kind == 7) &&
      (!codesValid || e.sourceShape == nullptr))
    kind = 4;
  if (kind == 7 && (e.sourceShape->segmentTable == nullptr ||
                    e.sourceShape->segmentTable->segmentCount == 0))
    kind = 4;
  if (kind == 5 && !splineGroups) kind = 4;

  if (kind == 6) {
    for (int i = 1; i < n; ++i) {
      // A feed point that repeats the one before is no move: left out
      // (unless a command hangs there), as the stitch section has nothing
      // to write for it.
      const int chain = ChainAt(e, i);
      if (P[i] == P[i - 1] && chain < 0) continue;
      ElementPiece p;
      p.kind = 6;
      p.from = i - 1;
      p.to = i;
      p.chainAfter = chain;
      out->push_back(p);
    }
    return;
  }
  if (kind == 4 || kind == 11) {
    PlanStitches(e, 0, n - 1, out);
    return;
  }

  const CodeMarks& marks = MarkCodes(e, n);

  if (kind == 1) {
    PlanLines(e, 0, n - 1, marks, out);
    return;
  }

  // Shape points, absolute (in an array of the thread, used again).
  thread_local std::vector<IntPoint> S;
  S.clear();
  {
    IntPoint q = shapeOrigin;
    const CShape& shape = *e.sourceShape;
    for (size_t i = 0; i < shape.points.size(); ++i) {
      q = i == 0 ? shape.points[0] : IntPoint{q.x + shape.points[i].x, q.y + shape.points[i].y};
      S.push_back(q);
    }
  }

  if (kind == 5) {
    PlanSpline(e, P, S, 0, S.empty() ? 0 : S.size() - 1, 0, n - 1, marks, out);
    return;
  }

  if (kind == 7) {
    PlanCompound(e, P, S, marks, splineGroups, out);
    return;
  }

  bool commandInside = false;
  for (int index : e.chainNeedleIndexes)
    if (index > 0 && index < n - 1) commandInside = true;

  if (kind == 2 && !commandInside) {
    const int arcs = std::max(1, e.sourceShape->pointCount - 1);
    const int pieces = 2 * arcs;
    const int steps = n - 1;
    if (steps / pieces == 0) {
      AddStitchPieces(e, 0, n - 1, out);
      return;
    }
    int at = 0;
    for (int a = 0; a < arcs; ++a) {
      const int first = steps / pieces + (2 * a < steps % pieces ? 1 : 0);
      const int second = steps / pieces + (2 * a + 1 < steps % pieces ? 1 : 0);
      ElementPiece p;
      p.kind = 3;
      p.from = at;
      p.middle = P[at + first];
      p.to = at + first + second;
      p.chainAfter = ChainAt(e, p.to);
      out->push_back(p);
      at = p.to;
    }
    return;
  }

  // Arcs (and circles with a command inside, cut only at their commands).
  if (kind == 3) {
    PlanArcs(e, P, S, 0, 0, n - 1, marks, out);
  } else {
    int from = 0;
    for (int cut : CutPoints(e, 0, n - 1, {})) {
      AddHalfwayArc(e, P, from, cut, out);
      from = cut;
    }
  }
  return;
}

}  // namespace

bool NeedlesWithinCoordinateLimit(const std::vector<IntPoint>& needles) {
  // The smallest and largest coordinate, without a branch per point.
  int32_t low = 0, high = 0;
  for (const IntPoint& p : needles) {
    low = std::min(low, std::min(p.x, p.y));
    high = std::max(high, std::max(p.x, p.y));
  }
  return low >= -kDataCoordinateLimit && high <= kDataCoordinateLimit;
}

namespace {

bool WithinCoordinateLimit(int64_t v) { return v >= -kDataCoordinateLimit && v <= kDataCoordinateLimit; }

// The sums as AbsoluteNeedlePoints makes them where one leaves the int
// range, and what is checked of them.
NeedleSums SumNeedlePointsWide(const CSewing& e, IntPoint from, int limit,
                               std::vector<IntPoint>* out) {
  NeedleSums sums;
  AbsoluteNeedlePoints(e, from, out);
  sums.withinLimit = NeedlesWithinCoordinateLimit(*out);
  const IntPoint* point = out->data();
  for (size_t i = 1; i < out->size(); ++i) {
    const int64_t dx = int64_t{point[i].x} - point[i - 1].x;
    const int64_t dy = int64_t{point[i].y} - point[i - 1].y;
    if (std::llabs(dx) > limit || std::llabs(dy) > limit) sums.shortSteps = false;
  }
  return sums;
}

}  // namespace

int64_t CountAddedStitchesOf(const CSewing& e, int limit) {
  int64_t added = 0;
  for (size_t i = 1; i < e.steps.size(); ++i) {
    const IntPoint d = e.steps[i];
    // A step within the limit is one stitch: counted without dividing.
    if (d.x >= -limit && d.x <= limit && d.y >= -limit && d.y <= limit) continue;
    const int64_t parts = std::max((std::llabs(int64_t{d.x}) + limit - 1) / limit,
                                   (std::llabs(int64_t{d.y}) + limit - 1) / limit);
    if (parts > 1) added += parts - 1;
  }
  return added;
}

NeedleSums SumNeedlePoints(const CSewing& e, IntPoint from, int limit, std::vector<IntPoint>* out) {
  const size_t n = e.steps.size();
  out->resize(n);
  if (n == 0) return NeedleSums{};
  // Summed in 32 bits, wrapping: starting within the coordinate limit,
  // every sum is exact as long as the ones before it stayed within the
  // limit (a step can then not carry a sum past the int range without its
  // wrapped value landing far beyond the limit). When all stay within, the
  // points are the wide sums and the steps between them the element's own.
  if (!WithinCoordinateLimit(from.x) || !WithinCoordinateLimit(from.y))
    return SumNeedlePointsWide(e, from, limit, out);
  const IntPoint* step = e.steps.data();
  IntPoint* point = out->data();
  uint32_t x = static_cast<uint32_t>(from.x) + static_cast<uint32_t>(step[0].x);
  uint32_t y = static_cast<uint32_t>(from.y) + static_cast<uint32_t>(step[0].y);
  point[0] = IntPoint{static_cast<int32_t>(x), static_cast<int32_t>(y)};
  bool far = !WithinCoordinateLimit(point[0].x) || !WithinCoordinateLimit(point[0].y);
  bool longStep = false;
  size_t i = 1;
#if defined(__SSE2__)
  // Two points at a time: the pair's own running sum, plus the sum before it.
  {
    __m128i run = _mm_set_epi32(static_cast<int32_t>(y), static_cast<int32_t>(x),
                                static_cast<int32_t>(y), static_cast<int32_t>(x));
    __m128i farLanes = _mm_setzero_si128(), longLanes = _mm_setzero_si128();
    const __m128i high = _mm_set1_epi32(kDataCoordinateLimit), low = _mm_set1_epi32(-kDataCoordinateLimit);
    const __m128i longest = _mm_set1_epi32(limit), shortest = _mm_set1_epi32(-limit);
    for (; i + 2 <= n; i += 2) {
      _mm_prefetch(reinterpret_cast<const char*>(step + i) + 1024, _MM_HINT_T0);
      const __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(step + i));
      longLanes = _mm_or_si128(longLanes, _mm_or_si128(_mm_cmpgt_epi32(s, longest),
                                                       _mm_cmpgt_epi32(shortest, s)));
      const __m128i sum = _mm_add_epi32(_mm_add_epi32(s, _mm_slli_si128(s, 8)), run);
      _mm_storeu_si128(reinterpret_cast<__m128i*>(point + i), sum);
      farLanes = _mm_or_si128(farLanes, _mm_or_si128(_mm_cmpgt_epi32(sum, high),
                                                     _mm_cmpgt_epi32(low, sum)));
      run = _mm_shuffle_epi32(sum, _MM_SHUFFLE(3, 2, 3, 2));
    }
    x = static_cast<uint32_t>(_mm_cvtsi128_si32(run));
    y = static_cast<uint32_t>(_mm_cvtsi128_si32(_mm_shuffle_epi32(run, _MM_SHUFFLE(1, 1, 1, 1))));
    far = far || _mm_movemask_epi8(farLanes) != 0;
    longStep = _mm_movemask_epi8(longLanes) != 0;
  }
#endif
  for (; i < n; ++i) {
    const int32_t dx = step[i].x, dy = step[i].y;
    x += static_cast<uint32_t>(dx);
    y += static_cast<uint32_t>(dy);
    point[i] = IntPoint{static_cast<int32_t>(x), static_cast<int32_t>(y)};
    far = far || !WithinCoordinateLimit(point[i].x) || !WithinCoordinateLimit(point[i].y);
    longStep = longStep || dx > limit || dx < -limit || dy > limit || dy < -limit;
  }
  if (far) return SumNeedlePointsWide(e, from, limit, out);
  NeedleSums sums;
  sums.shortSteps = !longStep;
  return sums;
}

int64_t CountMoveSteps(IntPoint a, IntPoint b, int pitch, int limit) {
  const int64_t dx = int64_t(b.x) - a.x, dy = int64_t(b.y) - a.y;
  if (dx == 0 && dy == 0) return 0;
  int64_t parts = std::max((std::llabs(dx) + limit - 1) / limit, (std::llabs(dy) + limit - 1) / limit);
  if (pitch > 0) {
    const double length = std::sqrt(double(dx) * dx + double(dy) * dy);
    parts = std::max<int64_t>(parts, static_cast<int64_t>(std::ceil(length / pitch)));
  }
  return parts;
}

int64_t CountSplitSteps(const std::vector<IntPoint>& P, int from, int to, int limit) {
  int64_t count = 0;
  for (int i = from + 1; i <= to; ++i) {
    // A step within the limit is one step (a zero step too); only a longer
    // one is counted in parts.
    const int64_t dx = int64_t(P[i].x) - P[i - 1].x, dy = int64_t(P[i].y) - P[i - 1].y;
    if (std::llabs(dx) <= limit && std::llabs(dy) <= limit) ++count;
    else count += std::max<int64_t>(CountMoveSteps(P[i - 1], P[i], 0, limit), 1);
  }
  return count;
}

void AppendMoveSteps(IntPoint a, IntPoint b, int pitch, int limit, std::vector<IntPoint>* steps) {
  AppendMoveParts(a, b, CountMoveSteps(a, b, pitch, limit), steps);
}

namespace {

// The points i / parts of the way along one axis of a move of d, rounded
// to the nearest (halves away from zero), one after another without a
// division for each: floor((2 |d| i + parts) / (2 parts)), its quotient
// and remainder carried from one point to the next.
class RoundedParts {
 public:
  RoundedParts(int64_t d, int64_t parts)
      : sign_(d < 0 ? -1 : 1), divisor_(2 * parts),
        stepQuotient_(2 * std::llabs(d) / divisor_), stepRemainder_(2 * std::llabs(d) % divisor_),
        quotient_(0), remainder_(parts) {}
  // The next point's value less the last one's.
  int32_t Next() {
    const int64_t before = quotient_;
    quotient_ += stepQuotient_;
    remainder_ += stepRemainder_;
    if (remainder_ >= divisor_) {
      remainder_ -= divisor_;
      ++quotient_;
    }
    return static_cast<int32_t>(sign_ * (quotient_ - before));
  }

 private:
  const int64_t sign_, divisor_, stepQuotient_, stepRemainder_;
  int64_t quotient_, remainder_;  // the last point: quotient_ + remainder_ / divisor_
};

}  // namespace

void AppendMoveParts(IntPoint a, IntPoint b, int64_t parts, std::vector<IntPoint>* steps) {
  if (parts <= 0) return;
  // Rounded to the nearest, so the parts add up exactly to the move.
  RoundedParts x(int64_t(b.x) - a.x, parts), y(int64_t(b.y) - a.y, parts);
  for (int64_t i = 1; i <= parts; ++i) steps->push_back(IntPoint{x.Next(), y.Next()});
}

void AppendSplitSteps(const std::vector<IntPoint>& P, int from, int to, int limit,
                      std::vector<IntPoint>* steps) {
  if (to > from) steps->reserve(steps->size() + static_cast<size_t>(to - from));
  for (int i = from + 1; i <= to; ++i) {
    const int64_t dx = int64_t(P[i].x) - P[i - 1].x, dy = int64_t(P[i].y) - P[i - 1].y;
    if (std::llabs(dx) <= limit && std::llabs(dy) <= limit)
      steps->push_back(IntPoint{static_cast<int32_t>(dx), static_cast<int32_t>(dy)});
    else AppendMoveSteps(P[i - 1], P[i], 0, limit, steps);
  }
}

bool AppendShortSteps(const std::vector<IntPoint>& P, int from, int to, int limit,
                      std::vector<IntPoint>* steps) {
  if (to <= from) return true;
  const size_t before = steps->size();
  steps->resize(before + static_cast<size_t>(to - from));
  IntPoint* out = steps->data() + before;
  // The steps written without a branch, their largest size checked at the end.
  int64_t largest = 0;
  for (int i = from + 1; i <= to; ++i) {
    const int64_t dx = int64_t(P[i].x) - P[i - 1].x, dy = int64_t(P[i].y) - P[i - 1].y;
    largest = std::max(largest, std::max(std::max(dx, -dx), std::max(dy, -dy)));
    *out++ = IntPoint{static_cast<int32_t>(dx), static_cast<int32_t>(dy)};
  }
  if (largest <= limit) return true;
  steps->resize(before);
  return false;
}

RecordGroups GroupsOf(int records) {
  RecordGroups groups;
  if (records <= 0) return groups;
  int f = 1;
  while ((records + f - 1) / f > 127) f *= 2;
  groups.size = records / f;
  groups.larger = records - f * groups.size;
  // A group of 0 records is left out; they are the last ones.
  groups.count = groups.size > 0 ? f : groups.larger;
  return groups;
}

std::vector<int> SplitIntoGroups(int records) {
  const RecordGroups g = GroupsOf(records);
  std::vector<int> groups;
  groups.reserve(static_cast<size_t>(g.count));
  for (int i = 0; i < g.count; ++i) groups.push_back(g.SizeOf(i));
  return groups;
}

const CMachine* ChainAtNeedle(const CSewing& e, int needle) {
  for (size_t i = 0; i < e.chainNeedleIndexes.size() && i < e.chainHeads.size(); ++i)
    if (e.chainNeedleIndexes[i] == needle) return e.chainHeads[i];
  return nullptr;
}

int ResolutionMicrons(const MachineModelRecord* model) {
  return model != nullptr ? static_cast<int>(std::lround(model->resolution * 1000.0)) : 100;
}
