/*
 * Turns an import shape, held as absolute points, into a document shape held as a start point plus
 * steps, and measures boxes against the edit range. BuildShape settles the kind, fills points and
 * part table, and then has the kernel compute the extent. ShapeBox builds such a shape just to
 * read its box and releases it again, while PointsBox works straight on a point list. A shape that
 * BuildShape returns belongs to the caller, who must hand it to FreeShape so that its part table
 * goes too.
 */
#include "exchange/dxf_shapes.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>

#include "app/elements.h"
#include "editing/shape_points.h"
#include "editing/shapes.h"

namespace sq5::dxf {

int SinglePartKind(int kind, int part) {
  const bool closed = kind == kShapeClosedCompound;
  if (part == kShapeOpenSpline) return closed ? kShapeClosedSpline : kShapeOpenSpline;
  if (part == kShapeArc) return kShapeArc;
  return closed ? kShapePolygon : kShapePolyline;
}

void FreeShape(CShape* shape) {
  delete shape->segmentTable;
  delete shape;
}

// The point list must not be empty, as its first and last points are read unchecked.
CShape* BuildShape(const DxfShape& s, int* code, bool screen) {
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
  // Points (10,10), (15,12) are stored as (10,10), (5,2).
  for (size_t i = 0; i < s.points.size(); ++i) shape->points.push_back(i == 0 ? s.points[0] : Step(s.points, i));
  if (IsCompound(kind)) {
    CMltLine* table = NewMltLine();
    if (table == nullptr) {
      delete shape;
      *code = 3;
      return nullptr;
    }
    // Capped because 256 would wrap to 0 in a byte; more than 255 parts fail below with code 10.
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
  // Widened to 64 bits first, since the absolute value of the lowest int does not fit an int.
  // Exactly 2,000,000 still counts as inside.
  return std::abs(int64_t{hi.x}) > kEditLimit || std::abs(int64_t{hi.y}) > kEditLimit ||
         std::abs(int64_t{lo.x}) > kEditLimit || std::abs(int64_t{lo.y}) > kEditLimit;
}

}  // namespace sq5::dxf
