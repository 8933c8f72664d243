// The values a pattern read from a file derives from its elements: the
// total stitch count and display points of one zoom (sq5::RepairDerivedValues).
#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/display_summary.h"
#include "app/document.h"
#include "app/document_check.h"
#include "kernel/extents.h"
#include "kernel/rounding.h"

namespace sq5 {
namespace display_summary {

// Display points are the points times the zoom they were made at, rounded:
// the zoom is taken from the coordinate farthest from zero (where its
// rounding weighs least), and every display point must lie within one
// view unit of its point times that zoom, and within the view's range.
//
// Each element is summed up first (from `loaded`, the summaries taken as
// the file was read, where they are at hand): the farthest coordinate is
// the first of the elements' farthest ones. Display points equal to their
// points fit the zoom 1 and display points all zero the zoom 0 without
// being read again; any other element is checked point by point.
bool DisplayPointsOfOneZoom(const CVRD42KDoc& doc, const sq5::LoadedDisplaySummaries* loaded) {
  std::vector<LoadedDisplaySummary> summaries;
  summaries.reserve(size_t(doc.shapeList.GetCount() + doc.pointShapeList.GetCount() +
                           doc.sewingList.GetCount()));
  const std::vector<LoadedDisplaySummary> none;
  const auto gather = [&](const auto& list, const std::vector<LoadedDisplaySummary>& taken,
                          size_t from) {
    SummariesInListOrder found(taken, from, [](const LoadedDisplaySummary& s) { return s.element; });
    for (const auto* e : list) {
      const LoadedDisplaySummary* s = found.Find(e);
      summaries.push_back(s != nullptr ? *s : SummaryOf(*e));
    }
  };
  gather(doc.shapeList, loaded != nullptr ? loaded->shapes : none,
         loaded != nullptr ? loaded->shapeListFrom : 0);
  gather(doc.pointShapeList, loaded != nullptr ? loaded->pointShapes : none,
         loaded != nullptr ? loaded->pointShapeListFrom : 0);
  gather(doc.sewingList, loaded != nullptr ? loaded->sewings : none,
         loaded != nullptr ? loaded->sewingListFrom : 0);

  bool allZero = true;
  for (const LoadedDisplaySummary& s : summaries) {
    if (!s.inView) return false;
    allZero = allZero && s.form == LoadedDisplaySummary::kZero;
  }
  // All zero: the zoom is 0 (or no point is away from zero), which gives them.
  if (allZero) return true;

  // Calls f(element as its class, its summary) for every element in order.
  const auto each = [&](auto&& f) {
    size_t i = 0;
    for (const CShape* e : doc.shapeList) f(*e, summaries[i++]);
    for (const CPntShape* e : doc.pointShapeList) f(*e, summaries[i++]);
    for (const CSewing* e : doc.sewingList) f(*e, summaries[i++]);
  };
  // The element that holds the farthest coordinate: the first of those
  // that reach farthest; its far point taken from its points.
  const CObject* farthest = nullptr;
  uint32_t reach = 0;
  each([&](const auto& e, LoadedDisplaySummary& s) {
    if (s.form == LoadedDisplaySummary::kZero) TakeReach(e, s);  // not taken for those
    if (s.reach > reach) reach = s.reach, farthest = &e;
  });
  FarPoint far;
  each([&](const auto& e, const LoadedDisplaySummary&) {
    if (&e == farthest) far = FarOf(e);
  });
  const double zoom =
      far.far != 0 ? static_cast<double>(far.display) / static_cast<double>(far.far) : 0.0;
  bool fits = true;
  each([&](const auto& e, const LoadedDisplaySummary& s) {
    if (!fits) return;
    if (s.form == LoadedDisplaySummary::kSame && zoom == 1.0) return;
    if (s.form == LoadedDisplaySummary::kZero && zoom == 0.0) return;
    ForEachDisplayedOf(e, [&](IntPoint d, int64_t x, int64_t y) {
      if (!fits) return;
      const auto near = [&](int32_t shown, int64_t at) {
        return std::llabs(int64_t{shown}) <= sq5::kLargestViewValue &&
               std::llabs(int64_t{shown} - RoundHalfAway(static_cast<double>(at) * zoom)) <= 1;
      };
      fits = near(d.x, x) && near(d.y, y);
    });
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

// The first sewing element whose start or end point is not where the
// steps of the sewing list put it (from the layer's origin); empty when
// there is none.
std::string FirstEndOffItsSteps(const CVRD42KDoc& doc) {
  const IntPoint origin = doc.LayerOrigin();
  int64_t x = origin.x, y = origin.y;
  size_t k = 0;
  const auto off = [&](const char* which, IntPoint stored) {
    return std::string("sewing element ") + std::to_string(k) + "'s " + which + " point is (" +
           std::to_string(stored.x) + ", " + std::to_string(stored.y) + "), its steps put it at (" +
           std::to_string(x) + ", " + std::to_string(y) + ")";
  };
  for (const CSewing* e : doc.sewingList) {
    for (size_t i = 0; i < e->steps.size(); ++i) {
      x += e->steps[i].x;
      y += e->steps[i].y;
      if (i == 0 && (e->startPoint.x != x || e->startPoint.y != y)) return off("start", e->startPoint);
    }
    if (!e->steps.empty() && (e->endPoint.x != x || e->endPoint.y != y)) return off("end", e->endPoint);
    ++k;
  }
  return {};
}

namespace {

int32_t Narrow(int64_t v) {
  return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
}

// --- element boxes -------------------------------------------------------------

struct Box {
  bool any = false;
  int64_t hiX = 0, hiY = 0, loX = 0, loY = 0;
  void Add(int64_t x, int64_t y) {
    if (!any) {
      hiX = loX = x;
      hiY = loY = y;
      any = true;
      return;
    }
    hiX = std::max(hiX, x);
    hiY = std::max(hiY, y);
    loX = std::min(loX, x);
    loY = std::min(loY, y);
  }
  template <class E>
  void Set(E& e) const {
    if (!any) return;
    e.maxPoint = IntPoint{Narrow(hiX), Narrow(hiY)};
    e.minPoint = IntPoint{Narrow(loX), Narrow(loY)};
  }
};

// The box of a shape's curve: its vertices' for polylines, polygons and
// point data, the kernel's extent for curves (false when it fails).
bool CurveBox(const CShape& shape, Box* box) {
  const int n = static_cast<int>(shape.points.size());
  int maxX = 0, minX = 0, maxY = 0, minY = 0;
  int result = kKernelInvalidInput;
  switch (shape.kind) {
    case kShapeCircle: result = GetArcChainExtent(0, n, shape.points.data(), &maxX, &minX, &maxY, &minY); break;
    case kShapeArc: result = GetArcChainExtent(1, n, shape.points.data(), &maxX, &minX, &maxY, &minY); break;
    case kShapeOpenSpline:
    case kShapeClosedSpline: result = GetSplineExtent(n, shape.points.data(), &maxX, &minX, &maxY, &minY); break;
    case kShapeOpenCompound:
    case kShapeClosedCompound: {
      std::vector<ShapeSegment> parts;
      if (const CMltLine* t = shape.segmentTable)
        for (size_t i = 0; i < t->segmentKinds.size() && i < t->segmentCounts.size(); ++i)
          parts.push_back({t->segmentKinds[i], t->segmentCounts[i]});
      result = GetCompoundExtent(n, shape.points.data(), static_cast<int>(parts.size()), parts.data(), &maxX,
                                 &minX, &maxY, &minY);
      break;
    }
    default: return false;
  }
  if (result != kKernelOk) return false;
  *box = Box{};
  box->Add(maxX, maxY);
  box->Add(minX, minY);
  return true;
}

// Each element's box is derived from its points, and the drawing's
// extents, its printout and the picking by box read it: a box that does not
// match them (a damaged file) is made again from the points. Sewing
// elements, point shapes and the straight shapes hold exactly their points'
// bounds; a curve keeps a box within a unit of the kernel's extent of it
// (rounding), else takes that extent, or its vertices' bounds where the
// kernel finds none.
//
// A sewing element's start and end points are where its steps put it: the
// steps of the sewing list are one chain from the layer's origin, which the
// machine data and the vector files follow, while the view and a drawing
// follow the start point. Start and end points that disagree with the steps
// (a damaged file) are made again from them, so that every writer puts the
// element in one place. True when one was. A file's chain starts at (0, 0);
// the layer-2 document read in place (its undo snapshots, held moved by the
// layer's offset) is taken as it is while that offset is not zero.
bool RepairBoxes(CVRD42KDoc& doc) {
  bool moved = false;
  const bool chained = doc.LayerOrigin() == IntPoint{0, 0};
  int64_t atX = 0, atY = 0;  // the end of the element before
  for (CSewing* e : doc.sewingList) {
    if (e->steps.empty()) continue;
    Box box;
    int64_t x = chained ? atX + e->steps[0].x : e->startPoint.x;
    int64_t y = chained ? atY + e->steps[0].y : e->startPoint.y;
    const IntPoint start{Narrow(x), Narrow(y)};
    if (start != e->startPoint) {
      e->startPoint = start;
      moved = true;
    }
    for (size_t i = 0; i < e->steps.size(); ++i) {
      if (i > 0) x += e->steps[i].x, y += e->steps[i].y;
      box.Add(x, y);
    }
    box.Set(*e);
    const IntPoint end{Narrow(x), Narrow(y)};
    if (chained && end != e->endPoint) {
      e->endPoint = end;
      moved = true;
    }
    atX = x;
    atY = y;
  }
  for (CPntShape* e : doc.pointShapeList) {
    Box box;
    for (const IntPoint& p : e->points) box.Add(p.x, p.y);
    box.Set(*e);
  }
  for (CShape* e : doc.shapeList) {
    Box vertices;
    int64_t x = 0, y = 0;
    for (size_t i = 0; i < e->points.size(); ++i) {
      x = i == 0 ? e->points[0].x : x + e->points[i].x;
      y = i == 0 ? e->points[0].y : y + e->points[i].y;
      vertices.Add(x, y);
    }
    Box curve;
    if (!CurveBox(*e, &curve)) {
      vertices.Set(*e);
      continue;
    }
    const auto near = [](int64_t stored, int64_t derived) { return std::llabs(stored - derived) <= 1; };
    if (near(e->maxPoint.x, curve.hiX) && near(e->maxPoint.y, curve.hiY) && near(e->minPoint.x, curve.loX) &&
        near(e->minPoint.y, curve.loY))
      continue;
    curve.Set(*e);
  }
  return moved;
}

void Repair(CVRD42KDoc& doc, const LoadedDisplaySummaries* loaded) {
  // With lists that hold the loaded elements each once, what the load
  // gathered of them decides without reading them again: display points
  // all within the view's range and all zero (the zoom 0) or all equal to
  // their points (the zoom 1: the farthest coordinate's display value is
  // the coordinate) are of one zoom.
  const bool asLoaded = loaded != nullptr && loaded->listsAsLoaded;
  // An element moved to its steps has display points of its old place: the
  // summaries taken as it was read no longer tell.
  const bool moved = RepairBoxes(doc);
  doc.header.totalStitchCount =
      asLoaded ? static_cast<int32_t>(std::min<int64_t>(loaded->stitches, INT32_MAX)) : DerivedStitchCount(doc);
  if (!moved && asLoaded && loaded->allInView && (loaded->allZero || loaded->allSame)) return;
  if (DisplayPointsOfOneZoom(doc, moved ? nullptr : loaded)) return;
  // Display points that no zoom gives: made again from the points at zoom
  // 1, as the machine-data readers make them (the view makes them at its
  // own zoom when it shows the pattern).
  ForEachDisplayed(doc, [](IntPoint& d, int64_t x, int64_t y) { d = IntPoint{Narrow(x), Narrow(y)}; });
}

}  // namespace
}  // namespace display_summary

void RepairDerivedValues(CVRD42KDoc& doc) { display_summary::Repair(doc, nullptr); }

void RepairDerivedValues(CVRD42KDoc& doc, const LoadedDisplaySummaries& loaded) {
  display_summary::Repair(doc, &loaded);
}

}  // namespace sq5
