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

#include "app/document.h"
#include "app/document_check.h"
#include "app/stored_ranges.h"
#include "kernel/rounding.h"
#include "kernel/step_reach.h"

namespace {

[[noreturn]] void Refuse(const std::string& what) {
  throw CArchiveException(CArchiveException::badIndex, what);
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

// The visitor of the reader: the first value outside its range refuses the
// file (the name joined only then: these checks run for every element of a
// large pattern).
struct RefuseOutside {
  void operator()(std::string_view field, std::string_view part, int64_t value, int64_t low,
                  int64_t high) const {
    if (value < low || value > high) RefuseValue(std::string(field).append(part), value, low, high);
  }
};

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

// Needle or shape points: the first is where the list starts (absolute, or
// a step from `from`), each further one a step; every position reached
// must lie within the coordinate limit.
template <class Steps>
IntPoint Walk(const std::string& what, const Steps& steps, IntPoint from,
              bool firstAbsolute) {
  // Most lists lie within the limit: their reach taken first, several
  // points at a time, and walked again to name the first point beyond it
  // only when one is.
  if (steps.empty()) return from;
  {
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
      Refuse(what + " point " + std::to_string(i) + " at (" + std::to_string(x) + ", " +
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
  sq5::VisitElementValues(e, RefuseOutside{});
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
  sq5::VisitElementValues(e, RefuseOutside{});
  for (const IntPoint& p : e.points) Position("point shape point", p);
}

void CheckSewing(const CSewing& e, const sq5::LoadedSewingSummary* summary, int lengthFactor) {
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
  sq5::VisitElementValues(e, RefuseOutside{});
  // The codes checked one by one only when one lies outside the common range.
  int32_t lowCode = 0, highCode = 0;
  if (summary != nullptr) {
    lowCode = summary->lowCode;
    highCode = summary->highCode;
  } else {
    RangeOfValues(e.pointCodes.data(), e.pointCodes.size(), &lowCode, &highCode);
  }
  if (lowCode < -kMaxListPoints || highCode > kMaxListPoints)
    for (int32_t code : e.pointCodes) CheckPointCode(code);
  if (e.attribute != nullptr)
    sq5::VisitAttributeValues(*e.attribute, sq5::AttributeLengthFactor(e, lengthFactor), RefuseOutside{});
}

void CheckMachine(const CMachine& e) {
  if (e.owner != nullptr && e.needleIndex != -1 &&
      (e.needleIndex < 0 || e.needleIndex >= e.owner->needleCount))
    Refuse("command needle index outside its element");
  sq5::VisitElementValues(e, RefuseOutside{});
}

void CheckObject(const CObject* object, const sq5::LoadedSewingSummary* summary, int lengthFactor) {
  const CRuntimeClass* cls = object->GetRuntimeClass();
  if (cls == &CShape::runtimeClass) CheckShape(*static_cast<const CShape*>(object));
  else if (cls == &CMltLine::runtimeClass) CheckMltLine(*static_cast<const CMltLine*>(object));
  else if (cls == &CPntShape::runtimeClass) CheckPntShape(*static_cast<const CPntShape*>(object));
  else if (cls == &CSewing::runtimeClass) CheckSewing(*static_cast<const CSewing*>(object), summary, lengthFactor);
  else if (cls == &CMachine::runtimeClass) CheckMachine(*static_cast<const CMachine*>(object));
}

// One owner per object: an object with two would be deleted twice. The
// owned objects are gathered and sorted, a pointer twice among them is
// refused; the objects of this load that none of them is are its unowned
// ones. One sorted array of 8 bytes per object: the loaded objects are
// looked up in it in load order, each search starting where the one before
// ended (a freshly read pattern's objects mostly lie in the heap in the
// order they were read, so each search is a step or two).
class Owners {
 public:
  explicit Owners(size_t expected) { owned_.reserve(expected); }
  void Own(const CObject* object) {
    if (object != nullptr) owned_.push_back(object);
  }
  // Refuses an object owned twice; returns the objects of this load (from
  // `first` on) that nobody owns, in load order.
  std::vector<CObject*> Unowned(const std::vector<CObject*>& loaded, size_t first) {
    std::sort(owned_.begin(), owned_.end());
    const auto twice = std::adjacent_find(owned_.begin(), owned_.end());
    if (twice != owned_.end())
      Refuse(std::string("a ") + (*twice)->GetRuntimeClass()->m_lpszClassName + " is owned twice");
    std::vector<CObject*> unowned;
    size_t at = 0;
    for (size_t i = first; i < loaded.size(); ++i)
      if (!Find(loaded[i], at)) unowned.push_back(loaded[i]);
    return unowned;
  }

 private:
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

// --- values derived from others --------------------------------------------

// Calls f(display point, absolute x, absolute y) for every point that has a
// display point: shape points (their list is relative), point-shape points,
// and needle drops (an element's start point plus its steps 1 to i). The
// display point is handed over as the document holds it: changeable when
// the document is.
template <class Doc, class F>
void ForEachDisplayed(Doc& doc, F&& f) {
  for (auto* e : doc.shapeList) {
    int64_t x = 0, y = 0;
    for (size_t i = 0; i < e->points.size() && i < e->displayPoints.size(); ++i) {
      x = i == 0 ? e->points[0].x : x + e->points[i].x;
      y = i == 0 ? e->points[0].y : y + e->points[i].y;
      f(e->displayPoints[i], x, y);
    }
  }
  for (auto* e : doc.pointShapeList)
    for (size_t i = 0; i < e->points.size() && i < e->displayPoints.size(); ++i)
      f(e->displayPoints[i], e->points[i].x, e->points[i].y);
  for (auto* e : doc.sewingList) {
    int64_t x = e->startPoint.x, y = e->startPoint.y;
    for (size_t i = 0; i < e->steps.size() && i < e->displayPoints.size(); ++i) {
      if (i > 0) {
        x += e->steps[i].x;
        y += e->steps[i].y;
      }
      f(e->displayPoints[i], x, y);
    }
  }
}

// Display points are the points times the zoom they were made at, rounded:
// the zoom is taken from the coordinate farthest from zero (where its
// rounding weighs least), and every display point must lie within one
// view unit of its point times that zoom, and within the view's range.
bool DisplayPointsOfOneZoom(const CVRD42KDoc& doc) {
  int64_t far = 0, farDisplay = 0;
  ForEachDisplayed(doc, [&](IntPoint d, int64_t x, int64_t y) {
    if (std::llabs(x) > std::llabs(far)) far = x, farDisplay = d.x;
    if (std::llabs(y) > std::llabs(far)) far = y, farDisplay = d.y;
  });
  const double zoom = far != 0 ? static_cast<double>(farDisplay) / static_cast<double>(far) : 0.0;
  bool fits = true;
  ForEachDisplayed(doc, [&](IntPoint d, int64_t x, int64_t y) {
    if (!fits) return;
    const auto near = [&](int32_t shown, int64_t at) {
      return std::llabs(int64_t{shown}) <= sq5::kLargestViewValue &&
             std::llabs(int64_t{shown} - RoundHalfAway(static_cast<double>(at) * zoom)) <= 1;
    };
    fits = near(d.x, x) && near(d.y, y);
  });
  return fits;
}

// Needle drops of every element but feeds.
int32_t DerivedStitchCount(const CVRD42KDoc& doc) {
  int64_t total = 0;
  for (const CSewing* e : doc.sewingList)
    if (e->kind != kSewFeed) total += e->needleCount;
  return static_cast<int32_t>(std::min<int64_t>(total, INT32_MAX));
}

int32_t Narrow(int64_t v) {
  return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
}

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

void RepairDerivedValues(CVRD42KDoc& doc) {
  doc.header.totalStitchCount = DerivedStitchCount(doc);
  if (DisplayPointsOfOneZoom(doc)) return;
  // Display points that no zoom gives: made again from the points at zoom
  // 1, as the machine-data readers make them (the view makes them at its
  // own zoom when it shows the pattern).
  ForEachDisplayed(doc, [](IntPoint& d, int64_t x, int64_t y) { d = IntPoint{Narrow(x), Narrow(y)}; });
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
  if (doc.header.totalStitchCount != DerivedStitchCount(doc))
    return "total stitch count is " + std::to_string(doc.header.totalStitchCount) + ", not " +
           std::to_string(DerivedStitchCount(doc));
  if (!DisplayPointsOfOneZoom(doc)) return "display points of no single zoom";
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

LoadedSewingSummary SummarizeLoadedSewing(const CSewing& sewing) {
  LoadedSewingSummary s;
  s.sewing = &sewing;
  s.reach = ReachOfSteps(sewing.steps.data(), sewing.steps.size());
  RangeOfValues(sewing.pointCodes.data(), sewing.pointCodes.size(), &s.lowCode, &s.highCode);
  return s;
}

std::vector<CObject*> CheckLoadedPattern(const CVRD42KDoc& doc,
                                         const std::vector<CObject*>& loaded, size_t first) {
  return CheckLoadedPattern(doc, loaded, first, {});
}

std::vector<CObject*> CheckLoadedPattern(const CVRD42KDoc& doc,
                                         const std::vector<CObject*>& loaded, size_t first,
                                         const std::vector<LoadedSewingSummary>& sewings) {
  // The summaries follow the load order: each is taken when its element
  // comes up, an element without one is read from its arrays.
  size_t next = 0;
  const auto summaryOf = [&](const CObject* object) -> const LoadedSewingSummary* {
    if (next < sewings.size() && sewings[next].sewing == object) return &sewings[next++];
    return nullptr;
  };
  const int lengthFactor = UnitsOfLoadedHeader(doc.version, doc.unitsUpgraded).lengths;
  for (size_t i = first; i < loaded.size(); ++i)
    CheckObject(loaded[i], summaryOf(loaded[i]), lengthFactor);

  Owners owners(loaded.size() - first);
  for (const CShape* shape : doc.shapeList) {
    owners.Own(shape);
    owners.Own(shape->segmentTable);
  }
  for (const CPntShape* shape : doc.pointShapeList) owners.Own(shape);
  for (const CSewing* sewing : doc.sewingList) {
    owners.Own(sewing);
    owners.Own(sewing->attribute);
  }
  for (const CMachine* command : doc.commandList) owners.Own(command);
  std::vector<CObject*> unowned = owners.Unowned(loaded, first);

  // Each element's first step starts at the end of the one before. The
  // summaries are usually in the list's order; an element whose summary is
  // not the next one, or that reaches past the limit, is walked (the walk
  // names the first point beyond it).
  IntPoint at{0, 0};
  next = 0;
  for (const CSewing* sewing : doc.sewingList) {
    const LoadedSewingSummary* s = summaryOf(sewing);
    if (s != nullptr && ReachWithinLimit(at, s->reach)) {
      at = EndOfReach(at, s->reach);
      continue;
    }
    at = Walk("needle", sewing->steps, at, false);
  }

  return unowned;
}

}  // namespace sq5
