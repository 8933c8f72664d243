#include "exchange/dxf_import.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "app/current_setting_block.h"
#include "app/editor_globals.h"
#include "app/model_table.h"
#include "app/settings.h"
#include "dialogs/field_checks.h"
#include "editing/sewing_attributes.h"
#include "editing/sewing_creation.h"
#include "editing/shape_points.h"
#include "editing/shapes.h"
#include "editing/spline_conversion.h"
#include "exchange/dxf_image_layer.h"
#include "exchange/dxf_input.h"
#include "exchange/import_model.h"
#include "exchange/nearest_order.h"
#include "kernel/needle_drops.h"
#include "machinedata/conversion_state.h"
#include "platform/message_box.h"
#include "platform/state_reset.h"

namespace sq5 {

DxfOptionsState g_DxfOptionsState;

namespace {
const StateReset kDxfOptionsReset("exchange/dxf options", kStateOrderExchange,
                                  [] { g_DxfOptionsState = DxfOptionsState{}; });
}  // namespace

namespace {

constexpr int kMaxShapePoints = 512;
constexpr int kEditLimit = 2000000;

bool IsCompound(int kind) { return kind == kShapeOpenCompound || kind == kShapeClosedCompound; }
bool IsSpline(int kind) { return kind == kShapeOpenSpline || kind == kShapeClosedSpline; }
bool IsClosed(int kind) {
  return kind == kShapeCircle || kind == kShapePolygon || kind == kShapeClosedSpline ||
         kind == kShapeClosedCompound;
}

IntPoint Step(const std::vector<IntPoint>& p, size_t i) {
  return IntPoint{p[i].x - p[i - 1].x, p[i].y - p[i - 1].y};
}
bool IsZero(IntPoint p) { return p.x == 0 && p.y == 0; }

// Drops the elements for which `drop` (which may change the element it
// looks at) says true, in one pass: the others keep their order and each
// moves at most once.
template <class T, class F>
void DropWhere(std::vector<T>& list, F drop) {
  size_t kept = 0;
  for (size_t i = 0; i < list.size(); ++i) {
    if (drop(list[i])) continue;
    if (kept != i) list[kept] = std::move(list[i]);
    ++kept;
  }
  list.resize(kept);
}

// The kind of a segment of a compound curve built from a shape of `kind`.
int SegmentKindOf(int kind) {
  if (kind == kShapePolygon) return kShapePolyline;
  if (kind == kShapeClosedSpline) return kShapeOpenSpline;
  return kind;
}

// The kind of a compound curve (open or closed) made of a single part of
// `part` (none: 0): a polyline or polygon, a spline open or closed, an arc
// chain.
int SinglePartKind(int kind, int part) {
  const bool closed = kind == kShapeClosedCompound;
  if (part == kShapeOpenSpline) return closed ? kShapeClosedSpline : kShapeOpenSpline;
  if (part == kShapeArc) return kShapeArc;
  return closed ? kShapePolygon : kShapePolyline;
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

void FreeShape(CShape* shape) {
  delete shape->segmentTable;
  delete shape;
}

// The shape as a document element (relative points, box from the
// kernel). Null when the box cannot be computed (*code its failure).
CShape* BuildShape(const DxfShape& s, int* code, bool screen = true) {
  CShape* shape = NewShape();
  if (shape == nullptr) {
    *code = 3;
    return nullptr;
  }
  shape->flag = 1;
  // A compound curve of one part is a shape of that part's kind (the
  // editor's compound curves always have a part table of two parts or
  // more); one without parts is a polyline or polygon.
  int kind = s.kind;
  if (IsCompound(kind) && s.parts.size() < 2) kind = SinglePartKind(kind, s.parts.empty() ? 0 : s.parts[0].kind);
  shape->kind = static_cast<uint8_t>(kind);
  shape->pointCount = static_cast<int32_t>(s.points.size());
  for (size_t i = 0; i < s.points.size(); ++i) shape->points.push_back(i == 0 ? s.points[0] : Step(s.points, i));
  if (IsCompound(kind)) {
    CMltLine* table = NewMltLine();
    if (table == nullptr) {
      delete shape;
      *code = 3;
      return nullptr;
    }
    table->segmentCount = static_cast<uint8_t>(std::min<size_t>(s.parts.size(), 255));
    for (const ShapeSegment& p : s.parts) {
      table->segmentKinds.push_back(static_cast<uint8_t>(p.kind));
      table->segmentCounts.push_back(p.count);
    }
    shape->segmentTable = table;
  }
  shape->startPoint = s.points.front();
  shape->endPoint = s.points.back();
  *code = s.parts.size() > 255 ? 10 : GetShapeExtent(*shape, &shape->maxPoint, &shape->minPoint);
  if (*code != 0) {
    FreeShape(shape);
    return nullptr;
  }
  if (screen) UpdateShapeScreenPoints(shape, nullptr);
  return shape;
}

bool ShapeBox(const DxfShape& s, IntPoint* hi, IntPoint* lo, int* code) {
  CShape* shape = BuildShape(s, code, false);
  if (shape == nullptr) return false;
  *hi = shape->maxPoint;
  *lo = shape->minPoint;
  FreeShape(shape);
  return true;
}

void PointsBox(const std::vector<IntPoint>& points, IntPoint* hi, IntPoint* lo) {
  *hi = *lo = points.front();
  for (const IntPoint& p : points) {
    *hi = IntPoint{std::max(hi->x, p.x), std::max(hi->y, p.y)};
    *lo = IntPoint{std::min(lo->x, p.x), std::min(lo->y, p.y)};
  }
}

bool BoxOutside(IntPoint hi, IntPoint lo) {
  return std::abs(int64_t{hi.x}) > kEditLimit || std::abs(int64_t{hi.y}) > kEditLimit ||
         std::abs(int64_t{lo.x}) > kEditLimit || std::abs(int64_t{lo.y}) > kEditLimit;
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

int CheckDxfExtents(DxfDrawing& d, bool apparel, int* message) {
  *message = 0;
  bool outside = false, changed = false;
  DropWhere(d.shapes, [&](DxfShape& s) {
    IntPoint hi, lo;
    int code = 0;
    if (!ShapeBox(s, &hi, &lo, &code)) {
      DxfShape line = s;
      line.kind = kShapePolyline;
      line.parts.clear();
      changed = true;
      if (ShapeBox(line, &hi, &lo, &code) && !BoxOutside(hi, lo)) {
        s = std::move(line);
        return false;
      }
      outside |= code == 10 || code == 0;
      return true;
    }
    if (BoxOutside(hi, lo)) {
      outside = true;
      changed = true;
      return true;
    }
    return false;
  });
  DropWhere(d.pointShapes, [&](const DxfShape& s) {
    IntPoint hi, lo;
    PointsBox(s.points, &hi, &lo);
    if (!BoxOutside(hi, lo)) return false;
    outside = true;
    changed = true;
    return true;
  });
  // Entities the reader dropped beyond the edit range count as well.
  outside |= d.dropped > 0;
  changed |= d.dropped > 0;
  const bool empty = d.shapes.empty() && d.pointShapes.empty();
  if (empty) {
    *message = outside ? int{kDxfNothingShown} : int{apparel ? kDxfApparelEmpty : kDxfCadEmpty};
    return -1;
  }
  if (outside) *message = kDxfPartlyShown;
  return changed ? 1 : 0;
}

bool DxfDrawingCentre(const DxfDrawing& d, IntPoint* centre) {
  bool any = false;
  IntPoint hi{0, 0}, lo{0, 0};
  auto widen = [&](IntPoint h, IntPoint l) {
    if (!any) hi = h, lo = l;
    hi = IntPoint{std::max(hi.x, h.x), std::max(hi.y, h.y)};
    lo = IntPoint{std::min(lo.x, l.x), std::min(lo.y, l.y)};
    any = true;
  };
  for (const DxfShape& s : d.shapes) {
    IntPoint h, l;
    int code = 0;
    if (!ShapeBox(s, &h, &l, &code)) PointsBox(s.points, &h, &l);
    widen(h, l);
  }
  for (const DxfShape& s : d.pointShapes) {
    IntPoint h, l;
    PointsBox(s.points, &h, &l);
    widen(h, l);
  }
  if (!any) return false;
  // Halved toward zero.
  *centre = IntPoint{static_cast<int32_t>((int64_t{lo.x} + hi.x) / 2),
                     static_cast<int32_t>((int64_t{lo.y} + hi.y) / 2)};
  return true;
}

int MoveDxfDrawing(DxfDrawing& d, int dx, int dy, int* message) {
  *message = 0;
  bool removed = false;
  auto move = [&](std::vector<IntPoint>& points) {
    bool outside = false;
    for (IntPoint& p : points) {
      const int64_t x = int64_t{p.x} + dx, y = int64_t{p.y} + dy;
      outside |= std::abs(x) > kEditLimit || std::abs(y) > kEditLimit;
      p = IntPoint{static_cast<int32_t>(std::clamp<int64_t>(x, INT32_MIN, INT32_MAX)),
                   static_cast<int32_t>(std::clamp<int64_t>(y, INT32_MIN, INT32_MAX))};
    }
    return outside;
  };
  DropWhere(d.shapes, [&](DxfShape& s) {
    IntPoint hi, lo;
    int code = 0;
    const bool drop = move(s.points) || !ShapeBox(s, &hi, &lo, &code) || BoxOutside(hi, lo);
    removed |= drop;
    return drop;
  });
  DropWhere(d.pointShapes, [&](DxfShape& s) {
    const bool drop = move(s.points);
    removed |= drop;
    return drop;
  });
  const bool empty = d.shapes.empty() && d.pointShapes.empty();
  if (removed) {
    *message = empty ? kDxfNothingShown : kDxfPartlyShown;
    return empty ? 2 : 1;
  }
  return empty ? 2 : 0;
}

void ReverseDxfShape(DxfShape& s) {
  std::reverse(s.points.begin(), s.points.end());
  if (IsCompound(s.kind) && !s.parts.empty()) {
    std::reverse(s.parts.begin(), s.parts.end());
    ++s.parts.front().count;
    --s.parts.back().count;
  }
}

namespace {

// Sets a global for a scope and puts its value back after it.
template <class T>
class ScopedValue {
 public:
  ScopedValue(T& target, T value) : target_(target), saved_(target) { target_ = value; }
  ~ScopedValue() { target_ = saved_; }
  ScopedValue(const ScopedValue&) = delete;
  ScopedValue& operator=(const ScopedValue&) = delete;

 private:
  T& target_;
  T saved_;
};

int64_t RoundedDistance(IntPoint a, IntPoint b) {
  return std::llround(std::hypot(double(a.x) - b.x, double(a.y) - b.y));
}

}  // namespace

std::vector<IntPoint> DxfThumbnailPoints(const DxfShape& s, int resolution) {
  IntPoint hi, lo;
  PointsBox(s.points, &hi, &lo);
  const IntPoint centre{static_cast<int32_t>((int64_t{hi.x} + lo.x) / 2), static_cast<int32_t>((int64_t{hi.y} + lo.y) / 2)};
  int code = 0;
  CShape* shape = BuildShape(s, &code);
  if (shape == nullptr) return {centre};
  const int64_t size = std::max(int64_t{hi.x} - lo.x, int64_t{hi.y} - lo.y);
  const int64_t pitch = std::max<int64_t>(1, size / 200) * std::max(1, resolution);
  // The sampling pitch never stays behind as the current sewing pitch.
  const ScopedValue<int32_t> current(g_CurrentSewingPitch, static_cast<int32_t>(std::min<int64_t>(pitch, INT32_MAX)));
  SewingSteps computed;
  const int r = ComputeSewingStepsEx(*shape, kSewNormal, 1, 1, 0, &computed);
  std::vector<IntPoint> out;
  if (r != 0 && r != 4) {
    out.push_back(centre);
  } else {
    out.push_back(shape->startPoint);
    for (const IntPoint& step : computed.steps) out.push_back(IntPoint{out.back().x + step.x, out.back().y + step.y});
  }
  FreeShape(shape);
  return out;
}

void OrderDxfShapes(DxfDrawing& d) {
  std::vector<DxfShape>& list = d.shapes;
  if (list.empty()) return;
  // Distances rounded to whole units: a shape strictly nearer wins, the
  // earlier shape among equally near ones. The bound is one below the
  // rounded distance of the gap, whatever the last bit of hypot does.
  std::vector<std::pair<IntPoint, IntPoint>> ends;
  ends.reserve(list.size());
  for (const DxfShape& s : list) ends.emplace_back(s.points.front(), s.points.back());
  NearestEnds finder(
      ends, [](IntPoint a, IntPoint b) { return RoundedDistance(a, b); },
      [](int64_t gx, int64_t gy) { return std::llround(std::hypot(double(gx), double(gy))) - 1; });
  std::vector<DxfShape> ordered;
  ordered.reserve(list.size());
  IntPoint at{0, 0};
  size_t pick = 0;
  while (finder.Nearest(at, &pick)) {
    finder.Remove(pick);
    DxfShape& s = list[pick];
    // Turned when its end is strictly nearer than its start.
    if (RoundedDistance(at, s.points.back()) < RoundedDistance(at, s.points.front())) ReverseDxfShape(s);
    // A circle is left where it started.
    at = s.kind == kShapeCircle ? s.points.front() : s.points.back();
    ordered.push_back(std::move(s));
  }
  list = std::move(ordered);
}

namespace {

// Normal sewing along every shape of doc with the current sewing values:
// 0; 1 some shape could not be sewn; -1 out of memory.
int SewDxfShapes(CVRD42KDoc& doc, const DxfChoices& choices, int* total) {
  bool failed = false;
  IntPoint end{0, 0};
  // The pitch and speed chosen for the import, else the conditions'.
  const int dialogValues = choices.pitch > 0 ? 1 : 0;
  const ScopedValue<int32_t> pitch(g_CurrentSewingPitch, dialogValues ? choices.pitch : g_CurrentSewingPitch);
  const ScopedValue<int32_t> speed(g_CurrentSewingSpeed, dialogValues ? choices.speed : g_CurrentSewingSpeed);
  const SewingValues values = ValuesForNewSewing(kSewNormal, dialogValues);
  for (CShape* shape : doc.shapeList) {
    shape->sewings.clear();
    shape->sewingCount = 0;
    SewingSteps computed;
    const int r = ComputeSewingSteps(*shape, kSewNormal, dialogValues, 1, &computed);
    if (r == 1) return -1;
    if (r != 0 || computed.steps.empty()) {
      failed = true;
      continue;
    }
    // Needle points only at some shape points: point sewing on no shape.
    const bool point = !computed.codes.empty() && computed.codes[0] == kPointCodeNone;
    computed.codes.resize(computed.steps.size(), 0);
    const int needles = AppendImportedSewing(doc, shape, point, values.pitch, values.speed, computed.steps.data(),
                                             computed.codes.data(), static_cast<int>(computed.steps.size()), &end);
    if (needles < 0) return -1;
    *total += needles;
  }
  return failed ? 1 : 0;
}

// The drawing's shapes and point shapes into doc; false out of memory.
bool BuildDxfElements(const DxfDrawing& d, CVRD42KDoc& doc) {
  for (const DxfShape& s : d.shapes) {
    int code = 0;
    CShape* shape = BuildShape(s, &code);
    if (shape == nullptr) {
      if (code == 3) return false;
      continue;  // checked before; cannot happen
    }
    doc.shapeList.AddTail(shape);
  }
  for (const DxfShape& s : d.pointShapes) {
    CPntShape* points = NewPntShape();
    if (points == nullptr) return false;
    doc.pointShapeList.AddTail(points);
    points->flag = 1;
    points->pointCount = static_cast<int32_t>(s.points.size());
    points->points = s.points;
    PointsBox(s.points, &points->maxPoint, &points->minPoint);
    UpdateShapeScreenPoints(nullptr, points);
  }
  return true;
}

void KeepLayers(DxfDrawing& d, const std::vector<std::string>& layers, const std::vector<std::string>& pictured) {
  if (layers.empty() && pictured.empty()) return;
  auto dropped = [&](const DxfShape& s) {
    return (!layers.empty() && std::find(layers.begin(), layers.end(), s.layer) == layers.end()) ||
           std::find(pictured.begin(), pictured.end(), s.layer) != pictured.end();
  };
  std::erase_if(d.shapes, dropped);
  std::erase_if(d.pointShapes, dropped);
}

}  // namespace

bool CheckDxfSections(std::string_view text) {
  DxfLines lines(text);
  if (SeekDxfEntitiesSection(lines) != 1) return false;
  // The sections end with an EOF group.
  std::string_view code, value;
  while (lines.ReadLine(&code) && lines.ReadLine(&value))
    if (DxfTrimBoth(code) == "0" && DxfTrimBoth(value) == "EOF") return true;
  return false;
}

namespace {

int ImportDxfSteps(std::string_view text, int modelIndex, CVRD42KDoc& doc, const DxfAsk& ask,
                   DxfImportReport* report) {
  BeginImport(doc, modelIndex);
  g_DxfCornerChoice = 0;
  const MachineModelRecord* model = GetModelRecord(modelIndex);
  if (model == nullptr) {
    report->messages.push_back(kDxfModelUnknown);
    return -1;
  }
  // Normal sewing along the shapes uses the target model's conditions.
  LoadSewingConditionSettings(modelIndex, 0);
  if (!CheckDxfSections(text)) {
    report->messages.push_back(kDxfNotDxfData);
    return -999;
  }
  DxfDrawing drawing;
  int message = 0;
  // Apparel DXF or a general drawing: both pre-scans agree, or the user
  // chooses.
  int blocks = -1, entities = -1;
  if (ScanDxfBlocksForApparel(text, &blocks, &message) == 0 ||
      ScanDxfEntitiesForApparel(text, &entities, &message) == 0) {
    report->messages.push_back(message);
    return -999;
  }
  bool apparel = blocks == 0 && entities == 0;
  if (!apparel && !(blocks == -1 && entities == -1))
    apparel = ShowConfirmation(nullptr, kDxfAskApparel, kMbYesNo) == kIdYes;
  report->apparel = apparel;
  int warning = 0;
  const int read = apparel ? ReadDxfWithHeader(text, model->resolution, &drawing, &message, &warning)
                           : ReadDxfText(text, model->resolution, &drawing, &message);
  if (read < 0) {
    report->messages.push_back(message);
    return -1;
  }
  if (warning != 0) report->messages.push_back(warning);
  bool adjusted = read > 0;
  if (!apparel) {
    JoinDxfSplitPolylines(drawing);
    MergeDxfNeighbours(drawing);
    // Bulged runs that are not part of a joined polyline are points along
    // arcs: a polyline.
    for (DxfShape& s : drawing.shapes)
      if (s.bulged && s.kind == kShapeArc) s.kind = kShapePolyline;
  }
  adjusted |= CleanDxfShapes(drawing, 0, 0) > 0;
  adjusted |= CleanDxfShapes(drawing, 2, 0) > 0;
  if (g_DxfSplineMode != 0) adjusted |= CleanDxfShapes(drawing, 1, 0) > 0;
  SplitLongDxfShapes(drawing);
  const int extents = CheckDxfExtents(drawing, apparel, &message);
  if (message != 0) report->messages.push_back(message);
  if (extents < 0) return -1;
  adjusted |= extents > 0;

  g_DxfOrderChoice = 0;
  DxfChoices choices;
  choices.position = g_DxfPositionChoice;
  choices.order = g_DxfOrderChoice;
  choices.corner = g_DxfCornerChoice;
  choices.needleDrops = g_DxfNeedleDropChoice;
  if (ask && !ask(drawing, &choices)) {
    BuildDxfElements(drawing, doc);
    return 2;
  }
  g_DxfPositionChoice = choices.position;
  g_DxfOrderChoice = choices.order;
  g_DxfCornerChoice = choices.corner;
  g_DxfNeedleDropChoice = choices.needleDrops;
  // The layers read as a picture (ticked in both lists) are drawn over the
  // extent of every kept layer, then leave the drawing like the layers
  // not kept.
  std::vector<std::string> unselected, pictured;
  for (const std::string& layer : DxfLayerList(drawing))
    if (!choices.layers.empty() && std::find(choices.layers.begin(), choices.layers.end(), layer) == choices.layers.end())
      unselected.push_back(layer);
  for (const std::string& layer : choices.imageLayers)
    if (std::find(unselected.begin(), unselected.end(), layer) == unselected.end()) pictured.push_back(layer);
  IntPoint selectedHi, selectedLo;
  if (!pictured.empty() && SelectedDxfExtent(drawing, unselected, &selectedHi, &selectedLo)) {
    CreateImageLayerBitmap(drawing, pictured, selectedHi, selectedLo, choices.position, model->resolution,
                           &g_PendingImageLayer, &message);
    if (message != 0) report->messages.push_back(message);
  }
  KeepLayers(drawing, choices.layers, pictured);
  const bool picture = g_PendingImageLayer.inUse;
  if (choices.corner == 1) adjusted |= CleanDxfShapes(drawing, 0, 1) > 0;
  SplitLongDxfShapes(drawing);
  if (choices.position == 0) {
    IntPoint centre;
    if (picture) {
      // The picture's centre: the centre of the selected data.
      const ImageLayerState& p = g_PendingImageLayer;
      centre = IntPoint{static_cast<int32_t>((int64_t{p.extentMax.x} + p.extentMin.x) / 2),
                        static_cast<int32_t>((int64_t{p.extentMax.y} + p.extentMin.y) / 2)};
    } else if (!DxfDrawingCentre(drawing, &centre)) {
      return 2;
    }
    message = 0;
    const int moved = MoveDxfDrawing(drawing, -centre.x, -centre.y, &message);
    if (message != 0) report->messages.push_back(message);
    if (moved == 2 && !picture) return 2;
    adjusted |= moved == 1 || moved == 2;
  }
  if (drawing.shapes.empty() && drawing.pointShapes.empty() && !picture) return 2;
  if (choices.order == 0) OrderDxfShapes(drawing);
  if (!BuildDxfElements(drawing, doc)) {
    report->messages.push_back(kDxfMemory);
    return 2;
  }
  // The sewing condition that reads drawn outlines as splines: corners
  // stay sharp as doubled points.
  if (g_DxfSplineMode != 0 && ConvertImportedShapesToSplines(doc) < 0) return -1;
  ImportSewing sew;
  if (choices.needleDrops == 0) sew = [&](int* total) { return SewDxfShapes(doc, choices, total); };
  if (FinishImport(doc, sew, report->messages, &report->needleTotal) < 0) return -1;
  return adjusted ? 1 : 0;
}

}  // namespace

int ImportDxf(std::string_view text, int modelIndex, CVRD42KDoc& doc, const DxfAsk& ask,
              DxfImportReport* report) {
  DxfImportReport local;
  if (report == nullptr) report = &local;
  *report = DxfImportReport{};
  g_PendingImageLayer = ImageLayerState{};
  const int result = ImportDxfSteps(text, modelIndex, doc, ask, report);
  // A picture goes with the pattern only: nothing imported, no picture.
  if (result < 0 || result == 2) g_PendingImageLayer = ImageLayerState{};
  return result;
}

}  // namespace sq5
