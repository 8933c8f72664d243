// Finishing a freshly read DXF drawing: polylines cut at their bulges
// joined again, neighbours merged, unusable arcs repaired, zero steps and
// near-duplicate points removed, and shapes too long for the editor cut
// into pieces of at most 512 points.
#include "exchange/dxf_import.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>

#include "editing/shape_points.h"
#include "editing/spline_conversion.h"
#include "exchange/dxf_shapes.h"

namespace sq5 {

using namespace dxf;

namespace {

bool IsSpline(int kind) { return kind == kShapeOpenSpline || kind == kShapeClosedSpline; }
bool IsClosed(int kind) {
  return kind == kShapeCircle || kind == kShapePolygon || kind == kShapeClosedSpline ||
         kind == kShapeClosedCompound;
}

bool IsZero(IntPoint p) { return p.x == 0 && p.y == 0; }

// The kind of a segment of a compound curve built from a shape of `kind`.
int SegmentKindOf(int kind) {
  if (kind == kShapePolygon) return kShapePolyline;
  if (kind == kShapeClosedSpline) return kShapeOpenSpline;
  return kind;
}

// A compound curve of one part is a shape of that part's kind.
void NormaliseParts(DxfShape& s) {
  if (!IsCompound(s.kind)) return;
  std::erase_if(s.parts, [](const ShapeSegment& p) { return p.count <= 0; });
  if (s.parts.size() == 1) {
    s.kind = SinglePartKind(s.kind, s.parts[0].kind);
    s.parts.clear();
  }
}

// The tiny steps of a run (below 2 units on both axes) removed as the
// spline clean-up removes them: on the steps between the points, the
// displacement of the steps removed carried into the next normal step.
// A run without a normal step stays as it is.
void RemoveTinySteps(std::vector<IntPoint>& points) {
  if (points.size() <= 2) return;
  CShape steps;
  steps.points.push_back(points[0]);
  for (size_t i = 1; i < points.size(); ++i) steps.points.push_back(Step(points, i));
  steps.pointCount = static_cast<int32_t>(steps.points.size());
  if (RemoveCoincidentSplinePoints(steps, 0, steps.pointCount - 1, nullptr) < 0) return;
  points.assign(1, steps.points[0]);
  for (size_t i = 1; i < steps.points.size(); ++i)
    points.push_back(IntPoint{points.back().x + steps.points[i].x, points.back().y + steps.points[i].y});
}

// Unusable three-point arcs of arc shapes, read as separate triples: the
// first unusable triple becomes a polyline of its own, the points after it
// an arc shape of their own (walked in turn).
void RepairDxfArcs(DxfDrawing& d) {
  std::vector<DxfShape> out;
  out.reserve(d.shapes.size());
  for (DxfShape& shape : d.shapes) {
    DxfShape s = std::move(shape);
    bool rest = true;
    while (s.kind == kShapeArc) {
      const size_t n = s.points.size();
      size_t bad = n;
      for (size_t k = 0; k + 2 < n; k += 3) {
        if (IsDegenerateArc(kShapeArc, &s.points[k]) != 0) {
          bad = k;
          break;
        }
      }
      if (bad == n) break;
      if (n == 3) {
        s.kind = kShapePolyline;
        break;
      }
      DxfShape triple = s;
      triple.kind = kShapePolyline;
      triple.points.assign(s.points.begin() + static_cast<ptrdiff_t>(bad),
                           s.points.begin() + static_cast<ptrdiff_t>(bad + 3));
      DxfShape after = s;
      after.points.assign(s.points.begin() + static_cast<ptrdiff_t>(bad + 3), s.points.end());
      if (bad != 0) {
        s.points.resize(bad);
        out.push_back(std::move(s));
      }
      out.push_back(std::move(triple));
      // The points after the triple: an arc shape walked in turn.
      rest = !after.points.empty();
      if (!rest) break;
      s = std::move(after);
    }
    if (rest) out.push_back(std::move(s));
  }
  d.shapes = std::move(out);
}

// Connected shapes of one layer and kind (1, 3, 5) merge; the junction is
// there twice until the zero steps go.
// Walks the list once: a shape that `absorb` (previous kept, shape) takes
// into the shape kept before it goes; the others are kept in order.
template <typename Absorb>
void JoinIntoPrevious(std::vector<DxfShape>& list, Absorb absorb) {
  size_t kept = 0;
  for (size_t i = 0; i < list.size(); ++i) {
    DxfShape& b = list[i];
    if (kept > 0 && absorb(list[kept - 1], b)) continue;
    if (kept != i) list[kept] = std::move(b);
    ++kept;
  }
  list.resize(kept);
}

// `b`'s points after `a`'s; `a` takes `b`'s number.
void AppendShape(DxfShape& a, const DxfShape& b) {
  a.points.insert(a.points.end(), b.points.begin(), b.points.end());
  a.number = b.number;
}

void MergeConnected(DxfDrawing& d) {
  JoinIntoPrevious(d.shapes, [](DxfShape& a, const DxfShape& b) {
    const bool kind =
        a.kind == b.kind && (a.kind == kShapePolyline || a.kind == kShapeArc || a.kind == kShapeOpenSpline);
    if (!kind || a.layer != b.layer || a.points.back() != b.points.front()) return false;
    AppendShape(a, b);
    return true;
  });
}

// 1 when an arc chain (points 0-1-2, 2-3-4, ...) holds an unusable arc.
bool HasBadArc(const std::vector<IntPoint>& p) {
  for (size_t i = 2; i < p.size(); i += 2)
    if (IsDegenerateArc(kShapeArc, &p[i - 2]) != 0) return true;
  return false;
}

// The near-duplicate marking of points [from, to] with the rules of one
// run; *count is the run's mark count, limit its limit. false when the run
// stopped early.
bool MarkRun(const std::vector<IntPoint>& p, size_t from, size_t to, int limit, bool corners,
             IntPoint& shift, std::vector<int>& marks, int* count) {
  int cornerCount = 0;
  for (size_t i = from; i <= to; ++i) {
    const IntPoint step = Step(p, i);
    shift = IntPoint{shift.x + step.x, shift.y + step.y};
    if (IsZero(shift) && corners && cornerCount < 1) {
      ++cornerCount;
      continue;
    }
    if (std::abs(shift.x) >= 2 || std::abs(shift.y) >= 2) {
      shift = IntPoint{0, 0};
      cornerCount = 0;
      continue;
    }
    if (*count >= limit && !IsZero(shift)) return false;
    marks[i] = 1;
    ++*count;
    if (*count >= limit) {
      if (i == to) return false;
      const IntPoint next = Step(p, i + 1);
      if (shift.x + next.x != 0 || shift.y + next.y != 0) return false;
    }
  }
  return true;
}

}  // namespace

void JoinDxfSplitPolylines(DxfDrawing& d) {
  std::vector<int> numbers = d.continuations;
  std::sort(numbers.begin(), numbers.end());
  auto listed = [&](int number) { return std::binary_search(numbers.begin(), numbers.end(), number); };
  for (DxfShape& s : d.shapes) {
    if (!listed(s.number) || s.kind != kShapeArc) continue;
    s.kind = kShapePolyline;
    // The tiny steps between the points (never the points' own values).
    RemoveTinySteps(s.points);
  }
  // A listed shape takes in the listed shapes after it that start where it
  // ends, each as a part of an open compound curve (the junction is there
  // twice until the zero steps go). The list is compacted in one pass.
  JoinIntoPrevious(d.shapes, [&](DxfShape& s, const DxfShape& t) {
    if (!listed(s.number) || !listed(t.number) || t.points.front() != s.points.back()) return false;
    if (s.parts.empty()) {
      s.parts.push_back(ShapeSegment{SegmentKindOf(s.kind), static_cast<int32_t>(s.points.size())});
      s.kind = kShapeOpenCompound;
    }
    if (t.parts.empty()) {
      s.parts.push_back(ShapeSegment{SegmentKindOf(t.kind), static_cast<int32_t>(t.points.size())});
    } else {
      // A compound piece: its parts follow, the first counting its start
      // point as well.
      s.parts.insert(s.parts.end(), t.parts.begin(), t.parts.end());
    }
    AppendShape(s, t);
    return true;
  });
  // A compound curve is made only of two parts or more.
  for (DxfShape& s : d.shapes) NormaliseParts(s);
}

void MergeDxfNeighbours(DxfDrawing& d) {
  auto joinIf = [](auto joins) {
    return [joins](DxfShape& a, const DxfShape& b) {
      if (!joins(a, b)) return false;
      AppendShape(a, b);
      return true;
    };
  };
  JoinIntoPrevious(d.shapes, joinIf([](const DxfShape& a, const DxfShape& b) {
    const bool kind = a.kind == b.kind && !a.bulged && !b.bulged &&
                      (a.kind == kShapePolyline || a.kind == kShapeArc || a.kind == kShapeOpenSpline);
    return kind && a.layer == b.layer && b.number == a.number + 1 && a.points.back() == b.points.front();
  }));
  JoinIntoPrevious(d.pointShapes, joinIf([](const DxfShape& a, const DxfShape& b) {
    return a.layer == b.layer && b.number == a.number + 1;
  }));
}

int RemoveDxfMarkedPoints(DxfShape& s, const std::vector<int>& marks) {
  const size_t count = s.points.size();
  size_t n = 0;
  for (size_t i = 0; i < count && i < marks.size(); ++i) n += marks[i] != 0;
  const size_t r = count - n;
  if (IsClosed(s.kind) ? r < 3 : s.kind == kShapeArc ? (r < 3 || r % 2 == 0) : r < 2) return 1;
  DxfShape copy = s;
  // Each marked point leaves the part that holds it.
  if (IsCompound(copy.kind)) {
    size_t part = 0, last = copy.parts.empty() ? 0 : static_cast<size_t>(std::max(0, copy.parts[0].count));
    std::vector<int32_t> counts;
    for (const ShapeSegment& p : copy.parts) counts.push_back(p.count);
    for (size_t i = 0; i < count && i < marks.size(); ++i) {
      while (part < copy.parts.size() && i >= last) {
        ++part;
        if (part < copy.parts.size()) last += static_cast<size_t>(std::max(0, copy.parts[part].count));
      }
      if (marks[i] != 0 && part < copy.parts.size()) --counts[part];
    }
    for (size_t k = 0; k < copy.parts.size(); ++k) copy.parts[k].count = counts[k];
  }
  size_t at = 0;
  for (size_t i = 0; i < count; ++i)
    if (i >= marks.size() || marks[i] == 0) copy.points[at++] = copy.points[i];
  copy.points.resize(at);
  if ((copy.kind == kShapePolygon || copy.kind == kShapeClosedSpline || copy.kind == kShapeClosedCompound) &&
      copy.points.size() >= 2)
    copy.points.back() = copy.points.front();
  if (copy.kind == kShapeArc && HasBadArc(copy.points)) copy.kind = kShapePolyline;
  NormaliseParts(copy);
  s = std::move(copy);
  return 0;
}

int TidyDxfShapes(DxfDrawing& d, int corner) {
  RepairDxfArcs(d);
  MergeConnected(d);
  int result = 0;
  std::vector<int> marks;
  DropWhere(d.shapes, [&](DxfShape& s) {
    marks.assign(s.points.size(), 0);
    bool any = false, nonZeroBefore = false;
    int zeros = 0;
    const bool keepCorners = corner == 0 && IsSpline(s.kind);
    for (size_t k = 1; k < s.points.size(); ++k) {
      if (!IsZero(Step(s.points, k))) {
        nonZeroBefore = true;
        continue;
      }
      if (keepCorners && nonZeroBefore && ++zeros < 3) continue;
      zeros = 0;
      marks[k] = 1;
      any = true;
    }
    if (s.kind == kShapePolyline && s.points.front() == s.points.back()) s.kind = kShapePolygon;
    if (any && RemoveDxfMarkedPoints(s, marks) != 0) {
      result = 1;
      return true;
    }
    return false;
  });
  DropWhere(d.pointShapes, [&](DxfShape& s) {
    std::vector<IntPoint>& p = s.points;
    p.erase(std::unique(p.begin(), p.end()), p.end());
    if (!p.empty()) return false;
    result = 1;
    return true;
  });
  return result;
}

int MarkDxfNearDuplicates(DxfShape& s, int mode, int corner, std::vector<int>* marksOut) {
  std::vector<int>& marks = *marksOut;
  const std::vector<IntPoint>& p = s.points;
  const size_t n = p.size();
  marks.assign(n, 0);
  int total = 0;
  if (n < 2) return 2;
  if (!IsCompound(s.kind)) {
    const int limit = mode == 2 ? static_cast<int>(n) : static_cast<int>(n) - (s.kind == kShapePolyline ? 2 : 3);
    const bool corners = mode == 2 && IsSpline(s.kind) && corner == 0;
    IntPoint shift{0, 0};
    if (limit > 0 || mode == 2) MarkRun(p, 1, n - 1, limit, corners, shift, marks, &total);
  } else {
    if (s.parts.empty()) return 2;
    IntPoint shift{0, 0};
    size_t first = 1, last = 0;
    for (size_t k = 0; k < s.parts.size(); ++k) {
      last = k == 0 ? static_cast<size_t>(s.parts[0].count) - 1 : last + static_cast<size_t>(s.parts[k].count);
      last = std::min(last, n - 1);
      const int kind = s.parts[k].kind;
      const bool matches = mode == 1 ? kind == kShapePolyline : kind == kShapeOpenSpline;
      if (!matches || first > last) {
        shift = IntPoint{0, 0};
      } else {
        const int c = s.parts[k].count;
        const int limit = mode == 2 ? (k == 0 ? c - 1 : c) : (k == 0 ? c - 2 : c - 1);
        int count = 0;
        if (limit > 0 && !MarkRun(p, first, last, limit, false, shift, marks, &count)) shift = IntPoint{0, 0};
        total += count;
      }
      first = last + 1;
    }
  }
  if (total == 0) return 2;
  return RemoveDxfMarkedPoints(s, marks);
}

int CleanDxfShapes(DxfDrawing& d, int mode, int corner) {
  if (mode == 0) return TidyDxfShapes(d, corner);
  if (mode != 1 && mode != 2) return 0;
  int result = 0;
  std::vector<int> marks;
  DropWhere(d.shapes, [&](DxfShape& s) {
    bool has = false;
    if (IsCompound(s.kind)) {
      for (const ShapeSegment& part : s.parts)
        has |= mode == 1 ? part.kind == kShapePolyline : part.kind == kShapeOpenSpline;
    } else {
      has = mode == 1 ? (s.kind == kShapePolyline || s.kind == kShapePolygon) : IsSpline(s.kind);
    }
    if (has) {
      const int r = MarkDxfNearDuplicates(s, mode, corner, &marks);
      if (r == 1 || r == -1) {
        result = 1;
        return true;
      }
    }
    return false;
  });
  return result;
}

int SplitDxfShape(const DxfShape& s, int cut, DxfShape* first, DxfShape* second) {
  const int n = static_cast<int>(s.points.size());
  if (s.kind == kShapeCircle || s.kind == 9 || cut < 2 || cut >= n) return 1;
  // Where the shape may be cut.
  int at = cut;
  if (IsCompound(s.kind)) {
    if (s.parts.empty()) return 1;
    if (s.parts[0].count >= cut) {
      if (s.parts[0].kind == kShapeArc) at = cut <= 2 ? -1 : (cut % 2 == 1 ? cut : cut - 1);
    } else {
      int sum = 0;
      for (size_t k = 0; k < s.parts.size(); ++k) {
        if (k > 0 && sum + s.parts[k].count >= cut) break;
        sum += s.parts[k].count;
      }
      at = sum;
    }
  } else if (s.kind == kShapeArc) {
    at = cut <= 2 ? -1 : (cut % 2 == 1 ? cut : cut - 1);
  }
  if (at < 2 || at >= n) return 1;
  // e: the first half's point count; b: where the second half's steps resume.
  int e = at, b = at;
  int partIndex = -1, partStart = 0, partLast = 0;
  if (IsCompound(s.kind)) {
    int last = -1;
    for (size_t k = 0; k < s.parts.size(); ++k) {
      const int start = last + 1;
      last = k == 0 ? s.parts[0].count - 1 : last + s.parts[k].count;
      if (last >= at - 1) {
        partIndex = static_cast<int>(k);
        partStart = k == 0 ? 0 : start;
        partLast = last;
        break;
      }
    }
    if (partIndex < 0) return 1;
  }
  const bool spline = IsCompound(s.kind) ? s.parts[static_cast<size_t>(partIndex)].kind == kShapeOpenSpline
                                         : IsSpline(s.kind);
  if (spline) {
    if (IsZero(Step(s.points, static_cast<size_t>(at - 1)))) {
      e = at - 1;
    } else if (at < n && (!IsCompound(s.kind) || at - 1 != partLast) && IsZero(Step(s.points, static_cast<size_t>(at)))) {
      b = at + 1;
    }
  }
  *first = s;
  *second = s;
  first->points.assign(s.points.begin(), s.points.begin() + e);
  second->points.assign(1, s.points[static_cast<size_t>(e - 1)]);
  second->points.insert(second->points.end(), s.points.begin() + b, s.points.end());
  first->parts.clear();
  second->parts.clear();
  if (IsCompound(s.kind)) {
    const size_t j = static_cast<size_t>(partIndex);
    for (size_t k = 0; k < j; ++k) first->parts.push_back(s.parts[k]);
    const int kind = s.parts[j].kind;
    if (e - 1 >= partLast) {
      first->parts.push_back(s.parts[j]);
    } else {
      const int inFirst = (e - 1) - partStart + (j == 0 ? 1 : 0);
      if (inFirst > 0) first->parts.push_back(ShapeSegment{kind, inFirst});
      second->parts.push_back(ShapeSegment{kind, 1 + (partLast - b + 1)});
    }
    for (size_t k = j + 1; k < s.parts.size(); ++k) {
      ShapeSegment part = s.parts[k];
      if (second->parts.empty()) ++part.count;
      second->parts.push_back(part);
    }
    first->kind = second->kind = kShapeOpenCompound;
    NormaliseParts(*first);
    NormaliseParts(*second);
  } else {
    const int kind = s.kind == kShapePolygon ? kShapePolyline
                     : s.kind == kShapeClosedSpline ? kShapeOpenSpline
                                                     : s.kind;
    first->kind = second->kind = kind;
  }
  if (first->points.size() < 2 || second->points.size() < 2) return 1;
  return 0;
}

void SplitLongDxfShapes(DxfDrawing& d) {
  auto isLong = [](const DxfShape& s) { return s.points.size() > kMaxShapePoints; };
  if (std::none_of(d.shapes.begin(), d.shapes.end(), isLong) &&
      std::none_of(d.pointShapes.begin(), d.pointShapes.end(), isLong))
    return;
  std::vector<DxfShape> out;
  out.reserve(d.shapes.size());
  for (DxfShape& shape : d.shapes) {
    DxfShape s = std::move(shape);
    // The second piece is cut again when it is still too long.
    while (s.points.size() > kMaxShapePoints) {
      DxfShape first, second;
      if (SplitDxfShape(s, kMaxShapePoints, &first, &second) != 0) break;
      out.push_back(std::move(first));
      s = std::move(second);
    }
    out.push_back(std::move(s));
  }
  d.shapes = std::move(out);
  std::vector<DxfShape> points;
  points.reserve(d.pointShapes.size());
  for (DxfShape& s : d.pointShapes) {
    if (s.points.size() > kMaxShapePoints) {
      // Pieces of 512 and the rest, sharing nothing.
      const std::vector<IntPoint> all = std::move(s.points);
      s.points.clear();
      size_t from = 0;
      for (; all.size() - from > kMaxShapePoints; from += kMaxShapePoints) {
        DxfShape piece = s;
        piece.points.assign(all.begin() + static_cast<ptrdiff_t>(from),
                            all.begin() + static_cast<ptrdiff_t>(from + kMaxShapePoints));
        points.push_back(std::move(piece));
      }
      s.points.assign(all.begin() + static_cast<ptrdiff_t>(from), all.end());
    }
    points.push_back(std::move(s));
  }
  d.pointShapes = std::move(points);
}

}  // namespace sq5
