/*
 * Converts polylines to splines and repairs splines and shape ends, all on the shape's own point
 * list. Entry 0 of that list is a position and each later entry a step from the point before, so a
 * (0, 0) step doubles a point and marks a corner. Compound curves go through the same two range
 * routines part by part, with PartRange turning the part table into indices. Both routines change
 * the number of points, so their callers must correct segmentCounts before asking for the next
 * part's range.
 */
#include "editing/spline_conversion.h"

#include <cmath>
#include <cstdlib>
#include <vector>

#include "app/document.h"
#include "app/message_ids.h"
#include "app/settings.h"
#include "editing/shape_points.h"
#include "editing/shapes.h"
#include "view/tool_host.h"
#include "view/zoom.h"

namespace sq5 {

namespace {

// The test is per axis, not by length: (1, 1) is tiny, (2, 0) is not.
bool Tiny(IntPoint d) { return std::abs(d.x) < 2 && std::abs(d.y) < 2; }
bool IsCompound(int kind) { return kind == kShapeOpenCompound || kind == kShapeClosedCompound; }

// The interior angle at a point (degrees, three decimals) between the way
// in (reversed) and the way out.
double InteriorAngle(IntPoint in, IntPoint out) {
  constexpr double kPi = 3.14159265359;
  const double a1 = std::atan2(static_cast<double>(out.y), static_cast<double>(out.x));
  const double a2 = std::atan2(static_cast<double>(-in.y), static_cast<double>(-in.x));
  // Straight on gives 180 and a right-angle turn 90, so smaller means sharper. With in (0, 10) and
  // out (-10, 0) the directions are -90 and 180 degrees; their difference of 270 folds to 90
  // below. Rounding keeps floating-point noise from deciding the comparison with the corner
  // setting.
  double angle = std::round(std::fabs(a1 - a2) * 180.0 / kPi * 1000.0) / 1000.0;
  if (angle > 180.0) angle = 360.0 - angle;
  return angle;
}

// The range [first, last] of part p of a compound curve (first: the joint
// before it for later parts).
void PartRange(const CMltLine& t, size_t p, int* first, int* last) {
  // Only part 0 counts its own start point; later parts share the joint. Counts {4, 3} give 0..3
  // for part 0 and 3..6 for part 1.
  int before = 0;
  for (size_t i = 0; i < p; ++i) before += t.segmentCounts[i];
  const int count = t.segmentCounts[p];
  *first = p == 0 ? 0 : before - 1;
  *last = before + count - 1;
}

void NewExtent(CShape& shape) {
  IntPoint upper{}, lower{};
  if (GetShapeExtent(shape, &upper, &lower) == 0) {
    shape.maxPoint = upper;
    shape.minPoint = lower;
  }
}

}  // namespace

int ConvertToSplineWithCorners(CShape& shape, int a, int b, int* inserted) {
  const int n = static_cast<int>(shape.points.size());
  if (b >= n) b = n - 1;
  // Corners are all marked before anything is inserted, so every angle is measured on the original
  // steps.
  std::vector<char> corner(static_cast<size_t>(std::max(n, 0)), 0);
  for (int i = a + 1; i <= b - 1; ++i) {
    const IntPoint in = shape.points[static_cast<size_t>(i)];
    if (Tiny(in)) continue;
    const IntPoint out = shape.points[static_cast<size_t>(i) + 1];
    if (g_SplineCornerAngle >= InteriorAngle(in, out)) corner[static_cast<size_t>(i)] = 1;
  }
  if (shape.kind == kShapePolyline) shape.kind = kShapeOpenSpline;
  else if (shape.kind == kShapePolygon) shape.kind = kShapeClosedSpline;
  int count = 0;
  // Runs from the back so that an insertion shifts only indices already dealt with.
  for (int i = b - 1; i >= a + 1; --i) {
    if (corner[static_cast<size_t>(i)] == 0) continue;
    shape.points.insert(shape.points.begin() + i + 1, IntPoint{0, 0});
    // The zero step does not move, so the doubled display point is a copy of the corner's own.
    if (static_cast<size_t>(i) < shape.displayPoints.size())
      shape.displayPoints.insert(shape.displayPoints.begin() + i + 1,
                                 shape.displayPoints[static_cast<size_t>(i)]);
    ++count;
  }
  shape.pointCount = static_cast<int32_t>(shape.points.size());
  if (inserted != nullptr) *inserted = count;
  return 0;
}

int ConvertPolylinePartsToSplines(CShape& shape) {
  if (shape.segmentTable == nullptr) return 1;
  CMltLine& t = *shape.segmentTable;
  int result = 1;
  for (size_t p = 0; p < t.segmentKinds.size(); ++p) {
    if (t.segmentKinds[p] != kSegmentPolyline) continue;
    const int count = t.segmentCounts[p];
    // Both limits mean fewer than three points once the shared joint is counted, which leaves no
    // inner point to be a corner.
    if ((p == 0 && count < 3) || (p > 0 && count < 2)) continue;
    int first = 0, last = 0;
    PartRange(t, p, &first, &last);
    int inserted = 0;
    result = ConvertToSplineWithCorners(shape, first, last, &inserted);
    t.segmentKinds[p] = kSegmentSpline;
    // Must precede the next pass, whose PartRange adds up the counts of the parts before it.
    t.segmentCounts[p] += inserted;
  }
  return result;
}

int ConvertImportedShapesToSplines(CVRD42KDoc& doc) {
  for (CShape* s : doc.shapeList) {
    int result = 0;
    if ((s->kind == kShapePolyline && s->pointCount > 2) ||
        (s->kind == kShapePolygon && s->pointCount > 3)) {
      result = ConvertToSplineWithCorners(*s, 0, s->pointCount - 1, nullptr);
    } else if (IsCompound(s->kind)) {
      ConvertPolylinePartsToSplines(*s);
    }
    if (result < 0) {
      HostMessage(kMsgInvalidSpline);
      return result;
    }
    UpdateShapeScreenPoints(s, nullptr);
  }
  return 0;
}

// One pass carries tiny displacements forward in sum. Steps (10, 0), (1, 0), (0, 1), (8, 0) after
// the start become (10, 0), (0, 0), (9, 1), with one point removed. Point a itself is not tested:
// it is the start position or the joint belonging to the previous part.
int RemoveCoincidentSplinePoints(CShape& shape, int a, int b, int* removed) {
  if (removed != nullptr) *removed = 0;
  const int n = static_cast<int>(shape.points.size());
  if (b >= n) b = n - 1;
  std::vector<char> marked(static_cast<size_t>(std::max(n, 0)), 0);
  IntPoint sum{0, 0};
  // Starting as pending makes tiny steps at the beginning of the range vanish without leaving a
  // corner mark.
  bool pending = true;
  bool usable = false;
  for (int i = a + 1; i <= b; ++i) {
    IntPoint& step = shape.points[static_cast<size_t>(i)];
    if (Tiny(step)) {
      sum = {sum.x + step.x, sum.y + step.y};
      if (pending) {
        marked[static_cast<size_t>(i)] = 1;
      } else {
        step = {0, 0};
        pending = true;
      }
    } else {
      usable = true;
      if (pending) {
        step = {step.x + sum.x, step.y + sum.y};
        sum = {0, 0};
        pending = false;
      }
    }
  }
  // Without a normal step nothing has been written to the points yet, so the shape is left as it
  // was.
  if (!usable) return -1;
  // The range ended in a run of tiny steps. The last unmarked entry is that run's (0, 0) mark, a
  // corner with nothing after it, so it goes too.
  if (pending) {
    for (int i = b; i >= a; --i) {
      if (marked[static_cast<size_t>(i)] != 0) continue;
      marked[static_cast<size_t>(i)] = 1;
      break;
    }
  }
  int count = 0;
  for (int i = b; i >= a; --i) {
    if (marked[static_cast<size_t>(i)] == 0) continue;
    shape.points.erase(shape.points.begin() + i);
    if (static_cast<size_t>(i) < shape.displayPoints.size())
      shape.displayPoints.erase(shape.displayPoints.begin() + i);
    ++count;
  }
  shape.pointCount = static_cast<int32_t>(shape.points.size());
  if (removed != nullptr) *removed = count;
  return 0;
}

int CleanSplineShapes(CVRD42KDoc& doc) {
  if (CleanSplineShapesSilently(doc) == 0) return 0;
  HostMessage(kMsgInvalidSpline);
  return -1;
}

// Stops at the first spline that fails; shapes and parts handled before it stay cleaned.
int CleanSplineShapesSilently(CVRD42KDoc& doc) {
  for (CShape* s : doc.shapeList) {
    int total = 0;
    if (s->kind == kShapeOpenSpline || s->kind == kShapeClosedSpline) {
      if (RemoveCoincidentSplinePoints(*s, 0, s->pointCount - 1, &total) < 0) return -1;
    } else if (IsCompound(s->kind) && s->segmentTable != nullptr) {
      CMltLine& t = *s->segmentTable;
      for (size_t p = 0; p < t.segmentKinds.size(); ++p) {
        if (t.segmentKinds[p] != kSegmentSpline) continue;
        int first = 0, last = 0, removed = 0;
        PartRange(t, p, &first, &last);
        if (RemoveCoincidentSplinePoints(*s, first, last, &removed) < 0) return -1;
        t.segmentCounts[p] -= removed;
        total += removed;
      }
    }
    // Removal can take the last point away, so the stored end and extent are derived again from
    // the remaining steps.
    if (total > 0) {
      s->endPoint = ShapePointAt(*s, s->pointCount - 1);
      NewExtent(*s);
    }
  }
  return 0;
}

int SyncShapeEndsToSewing(CVRD42KDoc& doc) {
  // Runs on across elements and is not reset: if one element ends at (15, 5) and the next begins
  // with step (2, 0), that one starts at (17, 5).
  IntPoint at{0, 0};
  bool corrected = false;
  for (CSewing* e : doc.sewingList) {
    if (e->steps.empty()) continue;
    IntPoint lo{}, hi{};
    for (size_t i = 0; i < e->steps.size(); ++i) {
      at = {at.x + e->steps[i].x, at.y + e->steps[i].y};
      if (i == 0) {
        e->startPoint = at;
        lo = hi = at;
      }
      lo = {std::min(lo.x, at.x), std::min(lo.y, at.y)};
      hi = {std::max(hi.x, at.x), std::max(hi.y, at.y)};
    }
    // Ends and extents are rewritten for every element with steps, even when no shape needs
    // moving.
    e->endPoint = at;
    e->minPoint = lo;
    e->maxPoint = hi;
    CShape* s = e->sourceShape;
    if (s == nullptr || s->kind == kShapeCircle || s->points.size() < 2) continue;
    if (s->startPoint == e->startPoint && s->endPoint == e->endPoint) continue;
    s->startPoint = e->startPoint;
    s->endPoint = e->endPoint;
    s->points[0] = e->startPoint;
    // Taken after point 0 has moved, because the inner steps stay and shift along with the start;
    // the last step alone absorbs the difference. Points (0, 0), (10, 0), (10, 0) fitted to sewing
    // from (1, 0) to (20, 3) put the point before last at (11, 0) and make the last step (9, 3).
    const IntPoint beforeLast = ShapePointAt(*s, static_cast<int>(s->points.size()) - 2);
    s->points.back() = {e->endPoint.x - beforeLast.x, e->endPoint.y - beforeLast.y};
    UpdateShapeScreenPoints(s, nullptr);
    ShapeBoundingBox(s, nullptr, &s->maxPoint, &s->minPoint);
    corrected = true;
  }
  if (!corrected) return 0;
  UpdateViewExtents();
  HostMessage(kMsgShapeMismatchCorrected);
  return 1;
}

}  // namespace sq5
