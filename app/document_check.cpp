// Checks of a pattern just read from a file: whatever the editor relies on
// without looking (array sizes, needle and segment indexes, one owner per
// object) is verified here once, so that a damaged file is refused instead
// of being trusted.
#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>

#include "app/document.h"
#include "app/document_check.h"
#include "kernel/step_reach.h"
#include "platform/pointer_indexes.h"

namespace {

[[noreturn]] void Refuse(const std::string& what) {
  throw CArchiveException(CArchiveException::badIndex, what);
}

// --- stored values against their ranges -------------------------------------
//
// A value no program of this system writes (a position beyond the
// coordinate limit, a code outside its table, a margin or pitch outside
// what can be set) refuses the file with the field named; a value that is
// only unusual (a pitch outside the model's own range, a speed) is kept.

// Pitches, widths and radii in 0.001 mm: none reaches past the coordinate
// limit (an old pattern's header may hold a largest pitch of some 100 mm,
// unusual but kept).
constexpr int64_t kLargestPitch = kCoordLimit;

[[noreturn]] void RefuseValue(const std::string& field, int64_t value, int64_t low, int64_t high) {
  Refuse(field + " is " + std::to_string(value) + ", outside " + std::to_string(low) + " to " +
         std::to_string(high));
}

void InRange(std::string_view field, int64_t value, int64_t low, int64_t high) {
  if (value < low || value > high) RefuseValue(std::string(field), value, low, high);
}

// A position named by `field` and `part` (joined only for a refusal: these
// checks run for every element of a large pattern).
void Position(std::string_view field, IntPoint p, std::string_view part = {}) {
  const auto check = [&](int32_t value, const char* axis) {
    if (value < -kCoordLimit || value > kCoordLimit)
      RefuseValue(std::string(field).append(part).append(axis), value, -kCoordLimit, kCoordLimit);
  };
  check(p.x, " x");
  check(p.y, " y");
}

void Pitch(std::string_view field, int64_t value) { InRange(field, value, 0, kLargestPitch); }

void Box(std::string_view what, IntPoint upper, IntPoint lower) {
  Position(what, upper, " upper corner");
  Position(what, lower, " lower corner");
}

// Needle or shape points: the first is where the list starts (absolute, or
// a step from `from`), each further one a step; every position reached
// must lie within the coordinate limit.
IntPoint Walk(const std::string& what, const std::vector<IntPoint>& steps, IntPoint from,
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

void CheckAttributeValues(const CObject& a) {
  const CRuntimeClass* cls = a.GetRuntimeClass();
  if (cls == &CAtrGap::runtimeClass) {
    Pitch("feed pitch", static_cast<const CAtrGap&>(a).pitch);
  } else if (cls == &CAtrNormal::runtimeClass) {
    Pitch("sewing pitch", static_cast<const CAtrNormal&>(a).pitch);
  } else if (cls == &CAtrJigzag::runtimeClass) {
    const auto& z = static_cast<const CAtrJigzag&>(a);
    Pitch("zigzag normal pitch", z.normalPitch);
    Pitch("zigzag pitch", z.zigzagPitch);
    Pitch("zigzag width", z.width);
  } else if (cls == &CAtrSaten::runtimeClass) {
    const auto& z = static_cast<const CAtrSaten&>(a);
    Pitch("satin normal pitch", z.normalPitch);
    Pitch("satin pitch", z.satinPitch);
  } else if (cls == &CAtrTatami::runtimeClass) {
    const auto& z = static_cast<const CAtrTatami&>(a);
    Pitch("tatami normal pitch", z.normalPitch);
    Pitch("tatami pitch", z.tatamiPitch);
  }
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
  InRange("shape kind", e.kind, 0, 9);
  Box("shape box", e.maxPoint, e.minPoint);
  Position("shape start point", e.startPoint);
  Position("shape end point", e.endPoint);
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
  Box("point shape box", e.maxPoint, e.minPoint);
  for (const IntPoint& p : e.points) Position("point shape point", p);
}

void CheckSewing(const CSewing& e, const sq5::LoadedSewingSummary* summary) {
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
  InRange("sewing kind", e.kind, 0, kSewHorizontalZigzag);
  Box("sewing box", e.maxPoint, e.minPoint);
  Position("sewing start point", e.startPoint);
  Position("sewing end point", e.endPoint);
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
  if (e.attribute != nullptr) CheckAttributeValues(*e.attribute);
}

void CheckMachine(const CMachine& e) {
  if (e.owner != nullptr && e.needleIndex != -1 &&
      (e.needleIndex < 0 || e.needleIndex >= e.owner->needleCount))
    Refuse("command needle index outside its element");
  InRange("command kind", e.kind, 0, kCmdOption2);
}

void CheckObject(const CObject* object, const sq5::LoadedSewingSummary* summary) {
  const CRuntimeClass* cls = object->GetRuntimeClass();
  if (cls == &CShape::runtimeClass) CheckShape(*static_cast<const CShape*>(object));
  else if (cls == &CMltLine::runtimeClass) CheckMltLine(*static_cast<const CMltLine*>(object));
  else if (cls == &CPntShape::runtimeClass) CheckPntShape(*static_cast<const CPntShape*>(object));
  else if (cls == &CSewing::runtimeClass) CheckSewing(*static_cast<const CSewing*>(object), summary);
  else if (cls == &CMachine::runtimeClass) CheckMachine(*static_cast<const CMachine*>(object));
}

// One owner per object: an object with two would be deleted twice. The
// objects of this load are numbered (a flat table, no node per object);
// an owned object from outside it is rare and checked on its own.
class Owners {
 public:
  Owners(const std::vector<CObject*>& loaded, size_t first) : loaded_(loaded), first_(first) {
    numbers_.Reserve(loaded.size() - first);
    for (size_t i = first; i < loaded.size(); ++i)
      numbers_.Add(loaded[i], static_cast<uint32_t>(i - first));
    owned_.assign(loaded.size() - first, 0);
  }
  void Own(const CObject* object) {
    if (object == nullptr) return;
    const uint32_t* number = numbers_.Find(object);
    if (number == nullptr) {
      if (std::find(others_.begin(), others_.end(), object) != others_.end()) Twice(object);
      others_.push_back(object);
    } else if (owned_[*number]++ != 0) {
      Twice(object);
    }
  }
  // The objects of this load that nobody owns, in load order.
  std::vector<CObject*> Unowned() const {
    std::vector<CObject*> unowned;
    for (size_t i = 0; i < owned_.size(); ++i)
      if (owned_[i] == 0) unowned.push_back(loaded_[first_ + i]);
    return unowned;
  }

 private:
  [[noreturn]] static void Twice(const CObject* object) {
    Refuse(std::string("a ") + object->GetRuntimeClass()->m_lpszClassName + " is owned twice");
  }
  const std::vector<CObject*>& loaded_;
  size_t first_;
  sq5::PointerIndexes numbers_;
  std::vector<uint8_t> owned_;
  std::vector<const CObject*> others_;
};

}  // namespace

namespace sq5 {

void CheckHeaderValues(const PatternHeader& h) {
  InRange("resolution", h.resolution, 0, 1000);
  Position("extents upper corner", h.dataMaxPoint);
  Position("extents lower corner", h.dataMinPoint);
  Position("origin", h.patternOrigin);
  InRange("layer offset x", h.layerOffset.x, -2 * int64_t{kCoordLimit}, 2 * int64_t{kCoordLimit});
  InRange("layer offset y", h.layerOffset.y, -2 * int64_t{kCoordLimit}, 2 * int64_t{kCoordLimit});
  const struct {
    const char* name;
    int32_t value;
  } pitches[] = {{"smallest sewing pitch", h.minSewPitch},  {"largest sewing pitch", h.maxSewPitch},
                 {"smallest feed pitch", h.minFeedPitch},   {"largest feed pitch", h.maxFeedPitch},
                 {"normal pitch", h.pitchNormal},           {"feed pitch", h.pitchFeed},
                 {"zigzag pitch", h.pitchZigzag},           {"zigzag width", h.widthZigzag},
                 {"satin pitch", h.pitchSatin},             {"tatami pitch", h.pitchTatami},
                 {"staggered pitch", h.pitchStaggered},     {"staggered width", h.widthStaggered},
                 {"corner radius", h.cornerRadius},         {"horizontal-zigzag pitch", h.pitchHorizontalZigzag}};
  for (const auto& p : pitches) Pitch(p.name, p.value);
  static const char* const kSides[] = {"left", "top", "right", "bottom"};
  for (int i = 0; i < 4; ++i) InRange(std::string(kSides[i]) + " margin", h.margins[i], 0, 50);
  static const char* const kFlags[] = {"print axes flag", "print edit size flag",
                                       "print needle points flag", "colour mode",
                                       "print management information flag"};
  for (int i = 0; i < 5; ++i) InRange(kFlags[i], h.printFlags[i], 0, i == 3 ? 2 : 1);
  InRange("sewing-line width", h.sewingLineWidth, 0, 5);
  InRange("shape-line width", h.shapeLineWidth, 0, 5);
  InRange("grid print style", h.gridPrintStyle, 0, 1);
}

void CheckDocumentLengths(const CVRD42KDoc& document) {
  CheckHeaderValues(document.header);
  for (const CSewing* sewing : document.sewingList)
    if (sewing->attribute != nullptr) CheckAttributeValues(*sewing->attribute);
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
  for (size_t i = first; i < loaded.size(); ++i) CheckObject(loaded[i], summaryOf(loaded[i]));

  Owners owners(loaded, first);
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

  return owners.Unowned();
}

}  // namespace sq5
