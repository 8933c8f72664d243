// Checks of a pattern just read from a file: whatever the editor relies on
// without looking (array sizes, needle and segment indexes, one owner per
// object) is verified here once, so that a damaged file is refused instead
// of being trusted.
#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "app/display_summary.h"
#include "app/document.h"
#include "app/document_check.h"
#include "app/stored_ranges.h"
#include "kernel/step_reach.h"

namespace {

[[noreturn]] void Refuse(const std::string& what) {
  throw CArchiveException(CArchiveException::badIndex, what);
}

// True when an element's array holds more values than its object keeps
// inside (kernel/small_vector.h): they lie in a block of their own, which
// reading the object again does not read. The load sums up only elements
// with such arrays as they are read; a summary of the others (16 to 32
// bytes an element at the load's peak, a plot's strokes by the hundred
// thousand) would save no more than reading the object once again.
template <class Values>
bool StoredApart(const Values& values) {
  return values.size() > Values::kInline;
}

// --- stored values against their ranges -------------------------------------
//
// A value no program of this system writes (a position beyond the
// coordinate limit, a code outside its table, a speed, pitch or setting
// outside what can be set) refuses the file with the field named; the
// ranges are those of app/stored_ranges.h. A value that is only unusual (a
// pitch outside the model's own range) is kept.

// "<field> is <value>, outside <low> to <high>".
std::string OutsideText(const std::string& field, int64_t value, int64_t low, int64_t high) {
  return field + " is " + std::to_string(value) + ", outside " + std::to_string(low) + " to " +
         std::to_string(high);
}

[[noreturn]] void RefuseValue(const std::string& field, int64_t value, int64_t low, int64_t high) {
  Refuse(OutsideText(field, value, low, high));
}

[[noreturn, gnu::noinline, gnu::cold]] void RefuseValueOf(std::string_view field, std::string_view part,
                                                         int64_t value, int64_t low, int64_t high) {
  RefuseValue(std::string(field).append(part), value, low, high);
}

// The visitor of the reader: the first value outside its range refuses the
// file (the name joined only then, out of line: these checks run for every
// element of a large pattern, each a comparison or two).
struct RefuseOutside {
  void operator()(std::string_view field, std::string_view part, int64_t value, int64_t low,
                  int64_t high) const {
    if (value < low || value > high) [[unlikely]]
      RefuseValueOf(field, part, value, low, high);
  }
};

// The visitor of a first pass over an object's values: whether any lies
// outside its range, the names left aside (the pass inlined, each value a
// comparison or two without its names handed over).
struct AnyOutside {
  bool any = false;
  void operator()(std::string_view, std::string_view, int64_t value, int64_t low, int64_t high) {
    any |= (value < low) | (value > high);
  }
};

// Refuses the first value of element `e` outside its range, named: the
// values are visited with their names only once the first pass found one.
template <class E>
[[gnu::noinline, gnu::cold]] void RefuseFirstOutside(const E& e) {
  sq5::VisitElementValues(e, RefuseOutside{});
}

template <class E>
void CheckValues(const E& e) {
  AnyOutside outside;
  sq5::VisitElementValues(e, outside);
  if (outside.any) [[unlikely]]
    RefuseFirstOutside(e);
}

// The same for an attribute of class `cls`.
[[gnu::noinline, gnu::cold]] void RefuseFirstOutside(const CObject& a, const CRuntimeClass* cls, int factor) {
  sq5::VisitAttributeValues(a, cls, factor, RefuseOutside{});
}

void CheckAttributeValues(const CObject& a, const CRuntimeClass* cls, int factor) {
  AnyOutside outside;
  sq5::VisitAttributeValues(a, cls, factor, outside);
  if (outside.any) [[unlikely]]
    RefuseFirstOutside(a, cls, factor);
}

void InRange(std::string_view field, int64_t value, int64_t low, int64_t high) {
  RefuseOutside{}(field, {}, value, low, high);
}

// A position named by `field` and `part`.
void Position(std::string_view field, IntPoint p, std::string_view part = {}) {
  const auto check = [&](int32_t value, const char* axis) {
    if (value < -kCoordLimit || value > kCoordLimit)
      RefuseValue(std::string(field).append(part).append(axis), value, -kCoordLimit, kCoordLimit);
  };
  check(p.x, " x");
  check(p.y, " y");
}

// Lists shorter than this are walked point by point (their reach costs more
// to set up than the walk).
constexpr size_t kWalkedAtOnce = 16;

// Needle or shape points: the first is where the list starts (absolute, or
// a step from `from`), each further one a step; every position reached
// must lie within the coordinate limit.
template <class Steps>
IntPoint Walk(const char* what, const Steps& steps, IntPoint from,
              bool firstAbsolute) {
  // Most lists lie within the limit: their reach taken first, several
  // points at a time, and walked again to name the first point beyond it
  // only when one is. A short list is walked at once.
  if (steps.empty()) return from;
  if (steps.size() >= kWalkedAtOnce) {
    const size_t skip = firstAbsolute ? 1 : 0;
    const IntPoint start = firstAbsolute ? steps[0] : from;
    const StepReach r = ReachOfSteps(steps.data() + skip, steps.size() - skip);
    if (ReachWithinLimit(start, r)) return EndOfReach(start, r);
  }
  int64_t x = from.x, y = from.y;
  for (size_t i = 0; i < steps.size(); ++i) {
    const IntPoint d = steps[i];
    if (i == 0 && firstAbsolute) {
      x = d.x;
      y = d.y;
    } else {
      x += d.x;
      y += d.y;
    }
    if (x < -kCoordLimit || x > kCoordLimit || y < -kCoordLimit || y > kCoordLimit)
      Refuse(std::string(what) + " point " + std::to_string(i) + " at (" + std::to_string(x) + ", " +
             std::to_string(y) + ") lies beyond the coordinate limit of " +
             std::to_string(kCoordLimit));
  }
  return IntPoint{static_cast<int32_t>(x), static_cast<int32_t>(y)};
}

// A point code: 0 a vertex, +-k a point on segment k of at most a list's
// points, 10000 a single-needle mark, -1 no codes.
void CheckPointCode(int32_t code) {
  if (code == kPointCodeSingleNeedle) return;
  InRange("point code", code, -kMaxListPoints, kMaxListPoints);
}

void CheckMltLine(const CMltLine& e) {
  if (e.segmentKinds.size() != e.segmentCount || e.segmentCounts.size() != e.segmentCount)
    Refuse("segment table sizes differ from its count");
  for (int32_t count : e.segmentCounts)
    if (count < 0) Refuse("negative segment point count");
  for (uint8_t kind : e.segmentKinds)
    if (kind != kSegmentPolyline && kind != kSegmentArc && kind != kSegmentSpline)
      Refuse("segment kind is " + std::to_string(kind) + ", not 1, 3 or 5");
}

void CheckShape(const CShape& e) {
  if (e.pointCount < 0 || e.displayPoints.size() != size_t(e.pointCount) ||
      e.points.size() != size_t(e.pointCount))
    Refuse("shape point arrays differ from its point count");
  if (e.sewingCount != uint8_t(e.sewings.size())) Refuse("shape sewing count differs");
  for (const CSewing* sewing : e.sewings)
    if (sewing == nullptr) Refuse("empty entry in a shape's sewing elements");
  CheckValues(e);
  Walk("shape", e.points, IntPoint{0, 0}, true);
  if (e.segmentTable != nullptr) {
    int64_t sum = 0;
    for (int32_t count : e.segmentTable->segmentCounts) sum += count;
    if (sum != e.pointCount) Refuse("segment point counts do not add up to the shape's points");
  }
}

void CheckPntShape(const CPntShape& e) {
  if (e.pointCount < 0 || e.displayPoints.size() != size_t(e.pointCount) ||
      e.points.size() != size_t(e.pointCount))
    Refuse("point shape arrays differ from its point count");
  CheckValues(e);
  for (const IntPoint& p : e.points) Position("point shape point", p);
}

// `attributeClass`: the class of its attribute (if any).
void CheckSewing(const CSewing& e, int lengthFactor, const CRuntimeClass* attributeClass) {
  size_t n = size_t(e.needleCount);
  if (e.needleCount < 0 || e.displayPoints.size() != n || e.pointCodes.size() != n ||
      e.steps.size() != n)
    Refuse("sewing element arrays differ from its needle count");
  if (e.chainHeads.size() != e.chainNeedleIndexes.size() ||
      e.commandPointCount != uint8_t(e.chainHeads.size()))
    Refuse("command point arrays differ from their count");
  for (const CMachine* head : e.chainHeads)
    if (head == nullptr) Refuse("empty command chain head");
  for (int32_t index : e.chainNeedleIndexes)
    if (index < 0 || index >= e.needleCount) Refuse("command needle index outside the element");
  CheckValues(e);
  // The codes checked one by one only when one lies outside the common range.
  const int32_t* codes = e.pointCodes.data();
  const size_t codeCount = e.pointCodes.size();
  bool codeOutside = false;
  if (codeCount >= kWalkedAtOnce) {
    int32_t lowCode = 0, highCode = 0;
    RangeOfValues(codes, codeCount, &lowCode, &highCode);
    codeOutside = lowCode < -kMaxListPoints || highCode > kMaxListPoints;
  } else {
    for (size_t i = 0; i < codeCount; ++i)
      codeOutside |= (codes[i] < -kMaxListPoints) | (codes[i] > kMaxListPoints);
  }
  if (codeOutside)
    for (int32_t code : e.pointCodes) CheckPointCode(code);
  if (e.attribute != nullptr)
    CheckAttributeValues(*e.attribute, attributeClass, sq5::AttributeLengthFactor(e, lengthFactor));
}

void CheckSewing(const CSewing& e, int lengthFactor) {
  CheckSewing(e, lengthFactor, e.attribute != nullptr ? e.attribute->GetRuntimeClass() : nullptr);
}

void CheckMachine(const CMachine& e) {
  if (e.owner != nullptr && e.needleIndex != -1 &&
      (e.needleIndex < 0 || e.needleIndex >= e.owner->needleCount))
    Refuse("command needle index outside its element");
  CheckValues(e);
}

void CheckObject(const CObject* object, const CRuntimeClass* cls, int lengthFactor) {
  if (cls == &CShape::runtimeClass) CheckShape(*static_cast<const CShape*>(object));
  else if (cls == &CMltLine::runtimeClass) CheckMltLine(*static_cast<const CMltLine*>(object));
  else if (cls == &CPntShape::runtimeClass) CheckPntShape(*static_cast<const CPntShape*>(object));
  else if (cls == &CSewing::runtimeClass) CheckSewing(*static_cast<const CSewing*>(object), lengthFactor);
  else if (cls == &CMachine::runtimeClass) CheckMachine(*static_cast<const CMachine*>(object));
}

void CheckObject(const CObject* object, int lengthFactor) {
  CheckObject(object, object->GetRuntimeClass(), lengthFactor);
}

// One owner per object: an object with two would be deleted twice. The
// owned objects (handed over by `forEachOwned(f)`, which calls f with each,
// null ones too) are marked in a bitmap of the address range the loaded
// objects lie in; the objects of this load unmarked there are its unowned
// ones. Where the bitmap cannot decide, the owned objects are gathered and
// sorted, a pointer twice among them is refused, and the loaded objects are
// looked up in that array in load order, each search starting where the
// one before ended (a freshly read pattern's objects mostly lie in the heap
// in the order they were read, so each search is a step or two). The
// owners are walked again for the array rather than kept in one beside the
// bitmap: the array costs 8 bytes an object at the load's peak.
class Owners {
 public:
  // Refuses an object owned twice; returns the objects of this load (from
  // `first` on) that nobody owns, in load order.
  template <class ForEachOwned>
  std::vector<CObject*> Unowned(const sq5::LoadedObjectTable& loaded, size_t first, ForEachOwned&& forEachOwned) {
    std::vector<CObject*> unowned;
    if (UnownedByAddress(loaded, first, forEachOwned, unowned)) return unowned;
    unowned.clear();
    size_t count = 0;
    forEachOwned([&](const CObject* object) { count += object != nullptr ? 1 : 0; });
    owned_.reserve(count);
    forEachOwned([&](const CObject* object) {
      if (object != nullptr) owned_.push_back(object);
    });
    std::sort(owned_.begin(), owned_.end());
    const auto twice = std::adjacent_find(owned_.begin(), owned_.end());
    if (twice != owned_.end())
      Refuse(std::string("a ") + (*twice)->GetRuntimeClass()->m_lpszClassName + " is owned twice");
    size_t at = 0;
    for (size_t i = first; i < loaded.size(); ++i)
      if (!Find(loaded[i], at)) unowned.push_back(loaded[i]);
    return unowned;
  }

 private:
  // The same without sorting, where it can be done so: the owned objects
  // marked in a bitmap of the address range the loaded objects lie in, a
  // bit for every 8 bytes (objects lie at least that far apart), and the
  // loaded objects looked up in it. False, for the sorted search to decide,
  // when the range is too wide for the number of objects, an owned object
  // lies outside it, or one is owned twice (the search names which).
  template <class ForEachOwned>
  static bool UnownedByAddress(const sq5::LoadedObjectTable& loaded, size_t first, ForEachOwned& forEachOwned,
                               std::vector<CObject*>& unowned) {
    if (first >= loaded.size()) return false;
    uintptr_t low = UINTPTR_MAX, high = 0;
    for (size_t i = first; i < loaded.size(); ++i) {
      const uintptr_t a = reinterpret_cast<uintptr_t>(loaded[i]);
      low = std::min(low, a);
      high = std::max(high, a);
    }
    constexpr uintptr_t kApart = 8;
    const uintptr_t words = (high - low) / kApart / 64 + 1;
    if (words > 4 * (loaded.size() - first) + (1 << 16)) return false;
    std::vector<uint64_t> marks(words);
    const auto slot = [&](uintptr_t a) { return (a - low) / kApart; };
    bool marked = true;
    forEachOwned([&](const CObject* object) {
      if (object == nullptr || !marked) return;
      const uintptr_t a = reinterpret_cast<uintptr_t>(object);
      if (a < low || a > high || (a - low) % kApart != 0) {
        marked = false;
        return;
      }
      uint64_t& word = marks[slot(a) / 64];
      const uint64_t bit = uint64_t{1} << (slot(a) % 64);
      if ((word & bit) != 0) marked = false;
      word |= bit;
    });
    if (!marked) return false;
    for (size_t i = first; i < loaded.size(); ++i) {
      const uintptr_t s = slot(reinterpret_cast<uintptr_t>(loaded[i]));
      if ((marks[s / 64] >> (s % 64) & 1) == 0) unowned.push_back(loaded[i]);
    }
    return true;
  }

  // True when `object` is owned; `at` is where the search starts and is
  // left at the first owned pointer not below `object`.
  bool Find(const CObject* object, size_t& at) const {
    const size_t n = owned_.size();
    size_t low = 0, high = n;  // the answer lies in [low, high]
    if (at < n && owned_[at] < object) {
      // Galloping up from `at`.
      size_t step = 1;
      low = at + 1;
      while (at + step < n && owned_[at + step] < object) {
        low = at + step + 1;
        step *= 2;
      }
      high = std::min(n, at + step);
    } else {
      // Galloping down from `at`.
      size_t step = 1;
      high = std::min(at, n);
      while (step <= at && !(owned_[at - step] < object)) {
        high = at - step;
        step *= 2;
      }
      low = step <= at ? at - step + 1 : 0;
    }
    at = static_cast<size_t>(std::lower_bound(owned_.begin() + std::ptrdiff_t(low),
                                              owned_.begin() + std::ptrdiff_t(high), object) -
                             owned_.begin());
    return at < n && owned_[at] == object;
  }

  std::vector<const CObject*> owned_;
};

}  // namespace

namespace sq5 {

HeaderUnits UnitsOfLoadedHeader(int version, bool upgraded) {
  HeaderUnits units;
  if (!upgraded && version >= 1 && version <= 2) units.lengths = 10;
  if (!upgraded && version == 2) units.version2 = 10;
  return units;
}

namespace {

// True when the upgrade of a version 1 or 2 document turns the attribute's
// lengths into 0.001 mm: the attribute of its sewing kind.
bool AttributeUpgradedWithUnits(const CSewing& s) {
  switch (s.kind) {
    case kSewFeed: return s.AttributeAs<CAtrGap>() != nullptr;
    case kSewNormal: return s.AttributeAs<CAtrNormal>() != nullptr;
    case kSewZigzag:
    case kSewStaggered: return s.AttributeAs<CAtrJigzag>() != nullptr;
    case kSewSatin:
    case kSewHorizontalZigzag: return s.AttributeAs<CAtrSaten>() != nullptr;
    case kSewAreaTatami: return s.AttributeAs<CAtrTatami>() != nullptr;
    default: return false;
  }
}

}  // namespace

int AttributeLengthFactor(const CSewing& sewing, int lengths) {
  return lengths != 1 && AttributeUpgradedWithUnits(sewing) ? lengths : 1;
}

void CheckHeaderValues(const PatternHeader& h, HeaderUnits units) {
  VisitHeaderValues(h, units, RefuseOutside{});
}

void LoadedDisplaySummaries::Fold(const LoadedDisplaySummary& s) {
  allInView = allInView && s.inView;
  allZero = allZero && s.form == LoadedDisplaySummary::kZero;
  allSame = allSame && s.form == LoadedDisplaySummary::kSame;
}

template <class E>
void LoadedDisplaySummaries::FoldInside(const E& e) {
  // Once the flags cannot decide, the check reads the element again anyway.
  if (!allInView || (!allZero && !allSame)) return;
  // Display values all zero (a pattern made without a view) are the zoom
  // 0's without a summary (the first one away from zero ends the look).
  const bool zero = std::all_of(e.displayPoints.begin(), e.displayPoints.end(),
                                [](const IntPoint& d) { return (d.x | d.y) == 0; });
  if (zero) {
    allSame = false;
    return;
  }
  Fold(display_summary::SummaryOf(e));
}

void LoadedDisplaySummaries::Add(const CObject& object) { Add(object, object.GetRuntimeClass()); }

void LoadedDisplaySummaries::Add(const CShape& e) {
  if (!StoredApart(e.points) && !StoredApart(e.displayPoints)) return FoldInside(e);
  shapes.push_back(display_summary::SummaryOf(e));
  Fold(shapes.back());
}

void LoadedDisplaySummaries::Add(const CObject& object, const CRuntimeClass* cls) {
  // Every element is summed up into the flags; only the summaries of those
  // whose points or display points lie in a block of their own are kept:
  // the others are summed up again at the end from their object when the
  // flags do not decide. (A sewing element comes through AddSewing.)
  if (cls == &CShape::runtimeClass) {
    Add(static_cast<const CShape&>(object));
  } else if (cls == &CPntShape::runtimeClass) {
    const auto& e = static_cast<const CPntShape&>(object);
    if (!StoredApart(e.points) && !StoredApart(e.displayPoints)) return FoldInside(e);
    pointShapes.push_back(display_summary::SummaryOf(e));
    Fold(pointShapes.back());
  }
}

void LoadedDisplaySummaries::AddSewing(const CSewing& e, std::vector<LoadedSewingSummary>& reaches) {
  const bool stepsApart = StoredApart(e.steps);
  if (!stepsApart && !StoredApart(e.displayPoints)) return FoldInside(e);
  display_summary::AxisRanges axes;
  const LoadedDisplaySummary s = display_summary::SummaryOf(e, stepsApart ? &axes : nullptr);
  Fold(s);
  sewings.push_back(s);
  if (!stepsApart) return;
  // Display points equal to the points walked from the start (kSame, every
  // display value within the view's range): step k's running sum is the
  // first step plus display point k less the first display point, exactly
  // (SummarizeDisplay), so the steps' reach is the display points' ranges
  // moved by that, without a pass over the steps of its own.
  const size_t n = e.steps.size();
  if (axes.taken && s.inView && s.form == LoadedDisplaySummary::kSame && e.displayPoints.size() == n) {
    const IntPoint first = e.steps[0], shown = e.displayPoints[0], last = e.displayPoints[n - 1];
    const int64_t dx = int64_t{first.x} - shown.x, dy = int64_t{first.y} - shown.y;
    StepReach r;
    r.minX = std::min<int64_t>(0, dx + axes.low[0]);
    r.maxX = std::max<int64_t>(0, dx + axes.high[0]);
    r.minY = std::min<int64_t>(0, dy + axes.low[1]);
    r.maxY = std::max<int64_t>(0, dy + axes.high[1]);
    r.endX = dx + last.x;
    r.endY = dy + last.y;
    LoadedSewingSummary reach;
    reach.sewing = &e;
    reach.SetReach(r);
    reaches.push_back(reach);
    return;
  }
  reaches.push_back(SummarizeLoadedSewing(e));
}

std::string FirstImpossibleValue(const CVRD42KDoc& doc) {
  std::string found;
  const auto collect = [&](std::string_view field, std::string_view part, int64_t value,
                           int64_t low, int64_t high) {
    if (found.empty() && (value < low || value > high))
      found = OutsideText(std::string(field).append(part), value, low, high);
  };
  const HeaderUnits units = UnitsOfLoadedHeader(doc.version, doc.unitsUpgraded);
  VisitHeaderValues(doc.header, units, collect);
  const auto element = [&](const CObject* object) {
    if (object == nullptr) return;
    VisitElementValues(*object, collect);
    const CRuntimeClass* cls = object->GetRuntimeClass();
    if (cls == &CSewing::runtimeClass) {
      const auto& e = *static_cast<const CSewing*>(object);
      if (e.attribute != nullptr)
        VisitAttributeValues(*e.attribute, AttributeLengthFactor(e, units.lengths), collect);
      for (int32_t code : e.pointCodes)
        if (code != kPointCodeSingleNeedle) collect("point code", "", code, -kMaxListPoints, kMaxListPoints);
    } else if (cls == &CPntShape::runtimeClass) {
      for (const IntPoint& p : static_cast<const CPntShape*>(object)->points)
        VisitPosition(collect, "point shape point", p);
    } else if (cls == &CShape::runtimeClass) {
      const auto& e = *static_cast<const CShape*>(object);
      int64_t x = 0, y = 0;
      for (size_t i = 0; i < e.points.size(); ++i) {
        x = i == 0 ? e.points[0].x : x + e.points[i].x;
        y = i == 0 ? e.points[0].y : y + e.points[i].y;
        collect("shape point", " x", x, -kCoordLimit, kCoordLimit);
        collect("shape point", " y", y, -kCoordLimit, kCoordLimit);
      }
      if (e.segmentTable != nullptr)
        for (uint8_t kind : e.segmentTable->segmentKinds)
          if (kind != kSegmentPolyline && kind != kSegmentArc && kind != kSegmentSpline)
            collect("segment kind", "", kind, kSegmentPolyline, kSegmentPolyline);
    }
  };
  for (const CShape* e : doc.shapeList) element(e);
  for (const CPntShape* e : doc.pointShapeList) element(e);
  for (const CSewing* e : doc.sewingList) element(e);
  for (const CMachine* e : doc.commandList) element(e);
  // Objects only referenced (an attribute among them belongs to no element
  // and is neither upgraded nor used).
  for (const CObject* e : doc.unownedObjects)
    if (!IsAttributeClass(e->GetRuntimeClass())) element(e);
  int64_t x = 0, y = 0;
  for (const CSewing* e : doc.sewingList)
    for (const IntPoint& step : e->steps) {
      x += step.x;
      y += step.y;
      collect("needle point", " x", x, -kCoordLimit, kCoordLimit);
      collect("needle point", " y", y, -kCoordLimit, kCoordLimit);
    }
  if (!found.empty()) return found;
  if (doc.header.totalStitchCount != display_summary::DerivedStitchCount(doc))
    return "total stitch count is " + std::to_string(doc.header.totalStitchCount) + ", not " +
           std::to_string(display_summary::DerivedStitchCount(doc));
  if (std::string off = display_summary::FirstEndOffItsSteps(doc); !off.empty()) return off;
  if (!display_summary::DisplayPointsOfOneZoom(doc, nullptr))
    return "display points of no single zoom";
  return {};
}

void CheckDocumentLengths(const CVRD42KDoc& document) {
  const HeaderUnits units = UnitsOfLoadedHeader(document.version, document.unitsUpgraded);
  CheckHeaderValues(document.header, units);
  for (const CSewing* sewing : document.sewingList)
    if (sewing->attribute != nullptr)
      VisitAttributeValues(*sewing->attribute, AttributeLengthFactor(*sewing, units.lengths),
                           RefuseOutside{});
}

void LoadedSewingSummary::SetReach(const StepReach& r) {
  const auto held = [](int64_t v) {
    return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
  };
  minX = held(r.minX);
  maxX = held(r.maxX);
  minY = held(r.minY);
  maxY = held(r.maxY);
  endX = held(r.endX);
  endY = held(r.endY);
}

LoadedSewingSummary SummarizeLoadedSewing(const CSewing& sewing) {
  LoadedSewingSummary s;
  s.sewing = &sewing;
  const size_t n = sewing.steps.size();
  s.SetReach(n >= kWalkedAtOnce ? ReachOfSteps(sewing.steps.data(), n)
                                : WalkedReach(sewing.steps.data(), n));
  return s;
}

void AddLoadedSewingSummary(std::vector<LoadedSewingSummary>& summaries, const CSewing& sewing) {
  if (StoredApart(sewing.steps)) summaries.push_back(SummarizeLoadedSewing(sewing));
}

std::vector<CObject*> CheckLoadedPattern(const CVRD42KDoc& doc,
                                         const sq5::LoadedObjectTable& loaded, size_t first) {
  return CheckLoadedPattern(doc, loaded, first, {});
}

namespace {

// Runs one object's check unless an earlier one refused the file; a
// refusal is noted (the load reads on, and the file is refused after it).
template <class F>
void Checked(LoadedObjectChecks& checks, F&& check) {
  if (checks.refused) return;
  try {
    check();
  } catch (const CArchiveException&) {
    checks.refused = true;
  }
}

}  // namespace

void LoadedObjectChecks::Check(const CObject& object) { Check(object, object.GetRuntimeClass()); }

void LoadedObjectChecks::Check(const CObject& object, const CRuntimeClass* cls) {
  if (cls == &CShape::runtimeClass) return Check(static_cast<const CShape&>(object));
  if (cls == &CSewing::runtimeClass) return Check(static_cast<const CSewing&>(object));
  ++seen;
  if (cls == &CMachine::runtimeClass) {
    waiting.push_back(&object);
    return;
  }
  Checked(*this, [&] { CheckObject(&object, cls, lengthFactor); });
}

void LoadedObjectChecks::Check(const CShape& shape) {
  ++seen;
  Checked(*this, [&] { CheckShape(shape); });
}

void LoadedObjectChecks::Check(const CSewing& sewing) {
  ++seen;
  const CRuntimeClass* attributeClass = nullptr;
  if (sewing.attribute != nullptr)
    attributeClass = sewing.attribute == attributeRead ? attributeReadClass : sewing.attribute->GetRuntimeClass();
  if (attributeClass == &CAtrTatami::runtimeClass) {
    waiting.push_back(&sewing);
    return;
  }
  Checked(*this, [&] { CheckSewing(sewing, lengthFactor, attributeClass); });
}

namespace {

// A part is owned here when it is the last one of its kind read (and so
// owned once at most); any other makes the checks after the load find the
// owners themselves.
void Own(LoadedObjectChecks& checks, const CObject* part, const CObject*& last) {
  if (part == nullptr) return;
  if (part == last) {
    ++checks.partsOwned;
    last = nullptr;
  } else {
    checks.partsInOrder = false;
  }
}

}  // namespace

void LoadedObjectChecks::Follow(const CObject& object, const CRuntimeClass* cls,
                                const LoadedSewingSummary* reach) {
  if (cls == &CShape::runtimeClass) {
    Follow(static_cast<const CShape&>(object));
  } else if (cls == &CSewing::runtimeClass) {
    Follow(static_cast<const CSewing&>(object), reach);
  } else if (cls == &CMltLine::runtimeClass) {
    ++partsRead;
    lastTable = &object;
  } else if (IsAttributeClass(cls)) {
    FollowAttribute(object, cls);
  }
}

void LoadedObjectChecks::FollowAttribute(const CObject& attribute, const CRuntimeClass* cls) {
  ++partsRead;
  lastAttribute = &attribute;
  attributeRead = &attribute;
  attributeReadClass = cls;
}

void LoadedObjectChecks::Follow(const CShape& shape) { Own(*this, shape.segmentTable, lastTable); }

void LoadedObjectChecks::Follow(const CSewing& e, const LoadedSewingSummary* reach) {
  Own(*this, e.attribute, lastAttribute);
  if (e.kind != kSewFeed) stitches += e.needleCount;
  if (!needlesWithin) return;
  const size_t n = e.steps.size();
  const StepReach r = reach != nullptr && reach->sewing == &e
                          ? reach->Reach()
                          : n >= kWalkedAtOnce ? ReachOfSteps(e.steps.data(), n)
                                               : WalkedReach(e.steps.data(), n);
  if (ReachWithinLimit(needleAt, r))
    needleAt = EndOfReach(needleAt, r);
  else
    needlesWithin = false;
}

namespace {

// The steps of Loaded for an object of any other class (a pattern holds
// few of them), out of the line of the others.
[[gnu::noinline]] void LoadedOther(LoadedObjectChecks& checks, const CObject& object, const CRuntimeClass* cls,
                                   LoadedDisplaySummaries* display) {
  checks.Check(object, cls);
  if (display != nullptr) display->Add(object, cls);
  checks.Follow(object, cls, nullptr);
}

}  // namespace

// (Flattened: each object's checks and summaries are a few comparisons per
// value, which the calls from step to step would cost as much as.)
[[gnu::flatten]] void LoadedObjectChecks::Loaded(const CObject& object,
                                                 std::vector<LoadedSewingSummary>& sewings,
                                                 LoadedDisplaySummaries* display) {
  // The classes a pattern holds most of go straight to their own steps (the
  // steps the general ones take for them), sparing the class compared
  // again at each step.
  const CRuntimeClass* cls = object.GetRuntimeClass();
  if (cls == &CSewing::runtimeClass) {
    const auto& e = static_cast<const CSewing&>(object);
    Check(e);
    const size_t had = sewings.size();
    if (display != nullptr)
      display->AddSewing(e, sewings);
    else
      AddLoadedSewingSummary(sewings, e);
    Follow(e, sewings.size() > had ? &sewings.back() : nullptr);
  } else if (cls == &CShape::runtimeClass) {
    const auto& e = static_cast<const CShape&>(object);
    Check(e);
    if (display != nullptr) display->Add(e);
    Follow(e);
  } else if (cls == attributeReadClass || IsAttributeClass(cls)) {
    // (The class of the attribute read before is one: a pattern's
    // attributes are mostly of a class or two.) Nothing of its own is
    // checked (its sewing element's check visits its values) or summed up
    // (it has no display points).
    ++seen;
    FollowAttribute(object, cls);
  } else {
    LoadedOther(*this, object, cls, display);
  }
}

namespace {

// A list walked entry by entry, its next entry at hand (null past its end;
// no loaded object is null): a loaded object is compared with each list's
// next entry without reading the list's iterator for it.
template <class List>
class ListCursor {
 public:
  explicit ListCursor(const List& list) : at_(list.begin()), end_(list.end()) { Load(); }
  // Steps past the next entry when it is `object`.
  bool Take(const CObject* object) {
    if (object != next_) return false;
    ++at_;
    Load();
    return true;
  }
  bool AtEnd() const { return !(at_ != end_); }

 private:
  void Load() { next_ = at_ != end_ ? *at_ : nullptr; }
  decltype(std::declval<const List&>().begin()) at_, end_;
  const CObject* next_ = nullptr;
};

// True when the objects of a load (from `first` on) are the elements of the
// document's lists, each list's in its order, and `parts` objects besides
// (the segment tables and attributes the load saw owned, each by one): then
// every loaded object is owned once, and the sewing list is the loaded
// sewing elements in load order. Reads the lists and the map of objects,
// not the objects.
bool ListsHoldLoadedInOrder(const CVRD42KDoc& doc, const sq5::LoadedObjectTable& loaded, size_t first,
                            size_t parts) {
  ListCursor shape(doc.shapeList);
  ListCursor sewing(doc.sewingList);
  ListCursor pointShape(doc.pointShapeList);
  ListCursor command(doc.commandList);
  size_t others = 0;
  for (size_t i = first; i < loaded.size(); ++i) {
    const CObject* object = loaded[i];
    if (!shape.Take(object) && !sewing.Take(object) && !pointShape.Take(object) &&
        !command.Take(object) && ++others > parts)
      return false;
  }
  return others == parts && shape.AtEnd() && pointShape.AtEnd() && sewing.AtEnd() && command.AtEnd();
}

// Each element's first step starts at the end of the one before. The
// summaries are usually in the list's order (SummariesInListOrder); an
// element without one, or that reaches past the limit, is walked (the walk
// names the first point beyond it).
void WalkNeedles(const CVRD42KDoc& doc, const std::vector<LoadedSewingSummary>& sewings, size_t from) {
  IntPoint at{0, 0};
  display_summary::SummariesInListOrder inList(sewings, from,
                                               [](const LoadedSewingSummary& s) { return s.sewing; });
  for (const CSewing* sewing : doc.sewingList) {
    const LoadedSewingSummary* s = inList.Find(sewing);
    if (s != nullptr && ReachWithinLimit(at, s->Reach())) {
      at = EndOfReach(at, s->Reach());
      continue;
    }
    at = Walk("needle", sewing->steps, at, false);
  }
}

}  // namespace

std::vector<CObject*> CheckLoadedPattern(const CVRD42KDoc& doc,
                                         const sq5::LoadedObjectTable& loaded, size_t first,
                                         const std::vector<LoadedSewingSummary>& sewings,
                                         LoadedObjectChecks* early) {
  const int lengthFactor = UnitsOfLoadedHeader(doc.version, doc.unitsUpgraded).lengths;
  bool checked = early != nullptr && !early->refused && early->lengthFactor == lengthFactor &&
                 early->seen == loaded.size() - first;
  if (checked) {
    // The objects that waited; the first of them refused is named by the
    // whole check below, in load order.
    try {
      for (const CObject* object : early->waiting) CheckObject(object, lengthFactor);
    } catch (const CArchiveException&) {
      checked = false;
    }
  }
  if (!checked)
    for (size_t i = first; i < loaded.size(); ++i)
      CheckObject(loaded[i], lengthFactor);

  // The lists hold the loaded objects, each once: nothing is owned twice or
  // unowned, and the needle points were walked as they were read.
  if (checked && early->partsInOrder && early->partsOwned == early->partsRead &&
      ListsHoldLoadedInOrder(doc, loaded, first, early->partsRead)) {
    early->listsAsLoaded = true;
    if (!early->needlesWithin) WalkNeedles(doc, sewings, early->sewingListFrom);
    return {};
  }

  // The segment tables and attributes are read from their owners: a table
  // of them taken as the objects were read would cost 16 bytes an element
  // at the load's peak, and the owners lie in the heap in about the lists'
  // order.
  const auto forEachOwned = [&](auto&& own) {
    for (const CShape* shape : doc.shapeList) {
      own(shape);
      own(shape->segmentTable);
    }
    for (const CPntShape* shape : doc.pointShapeList) own(shape);
    for (const CSewing* sewing : doc.sewingList) {
      own(sewing);
      own(sewing->attribute);
    }
    for (const CMachine* command : doc.commandList) own(command);
  };
  std::vector<CObject*> unowned = Owners().Unowned(loaded, first, forEachOwned);
  WalkNeedles(doc, sewings, early != nullptr ? early->sewingListFrom : 0);
  return unowned;
}

}  // namespace sq5
