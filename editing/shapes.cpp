/*
 * Builds, copies, measures and offsets shapes whose point list holds one absolute point followed
 * by steps. A new or offset shape is filled first, then passes through one finishing step that
 * derives its count, ends, display points and box; if the kernel refuses the extent, the shape is
 * deleted and the caller gets null. The kernel calls take the relative list as it stands. Only
 * NewOffsetShape puts a shape into the document, so the other makers leave the result in the
 * caller's hands.
 */
#include "editing/shapes.h"

#include <cstdlib>
#include <memory>

#include "app/document.h"
#include "app/editor_globals.h"
#include "app/current_setting_block.h"
#include "app/message_ids.h"
#include "app/pattern_header.h"
#include "editing/shape_points.h"
#include "kernel/extents.h"
#include "kernel/offset.h"
#include "kernel/offset_compound.h"
#include "kernel/offset_spline.h"
#include "view/edit_rules.h"
#include "view/tool_host.h"
#include "view/tool_ids.h"
#include "view/view_globals.h"

namespace sq5 {

// Adds up the steps 0 to i: for the list (10,10), (5,0), (0,5), point 2 is (15,15). An i past the
// end gives the last point; an empty list or a negative i gives (0,0). Each call walks the list
// again, so use ShapeAbsolutePoints when all positions are needed.
IntPoint ShapePointAt(const CShape& shape, int i) {
  int64_t x = 0, y = 0;
  for (int k = 0; k <= i && k < static_cast<int>(shape.points.size()); ++k) {
    x += shape.points[static_cast<size_t>(k)].x;
    y += shape.points[static_cast<size_t>(k)].y;
  }
  return {static_cast<int32_t>(x), static_cast<int32_t>(y)};
}

std::vector<IntPoint> ShapeAbsolutePoints(const CShape& shape) {
  std::vector<IntPoint> out;
  out.reserve(shape.points.size());
  // One running sum serves the whole list. It is kept in 64 bits so that only the stored result is
  // narrowed.
  int64_t x = 0, y = 0;
  for (const IntPoint& p : shape.points) {
    x += p.x;
    y += p.y;
    out.push_back({static_cast<int32_t>(x), static_cast<int32_t>(y)});
  }
  return out;
}

std::vector<ShapeSegment> ShapeSegments(const CShape& shape) {
  std::vector<ShapeSegment> parts;
  if (shape.segmentTable == nullptr) return parts;
  const CMltLine& t = *shape.segmentTable;
  // Stops at the shorter of the two lists, so a table whose lists differ in length is not read
  // past its end. The table's segmentCount is not consulted.
  for (size_t i = 0; i < t.segmentKinds.size() && i < t.segmentCounts.size(); ++i)
    parts.push_back({t.segmentKinds[i], t.segmentCounts[i]});
  return parts;
}

namespace {

// The caller owns the table until it hangs it on a shape. segmentCount is a single byte, so
// partCount has to stay within 255 to agree with the two lists.
CMltLine* NewPartTable(int partCount, const ShapeSegment* parts) {
  CMltLine* table = NewMltLine();
  if (table == nullptr) return nullptr;
  table->segmentCount = static_cast<uint8_t>(partCount);
  for (int i = 0; i < partCount; ++i) {
    table->segmentKinds.push_back(static_cast<uint8_t>(parts[i].kind & 0xFF));
    table->segmentCounts.push_back(parts[i].count);
  }
  return table;
}

void DeleteShape(CShape* shape) {
  if (shape == nullptr) return;
  delete shape->segmentTable;
  // Cleared so that nothing run by the delete below can meet the freed table.
  shape->segmentTable = nullptr;
  delete shape;
}

// Start, end, display points and box of a filled shape; 0 or the extent
// result (its message shown).
int FinishShapeRecord(CShape& shape, int invalidMessage) {
  // Has to come first, as the end point is looked up at pointCount - 1. With no points that index
  // is -1 and the end point becomes (0,0).
  shape.pointCount = static_cast<int32_t>(shape.points.size());
  shape.startPoint = shape.points.empty() ? IntPoint{0, 0} : shape.points[0];
  shape.endPoint = ShapePointAt(shape, shape.pointCount - 1);
  UpdateShapeScreenPoints(&shape, nullptr);
  IntPoint upper{}, lower{};
  const int result = GetShapeExtent(shape, &upper, &lower);
  if (result == 0) {
    // The box is written only on success. After a failure the shape is half finished, and the
    // caller has to delete it.
    shape.maxPoint = upper;
    shape.minPoint = lower;
    return 0;
  }
  // These three results show the message the caller chose; any other code shows the kernel's own
  // message.
  if (result == 2 || result == 4 || result == 10) HostMessage(invalidMessage);
  else ShowErrorMessage(result);
  return result;
}

}  // namespace

// With partCount 0 or 1 no table is made and parts is not read, so it may be null.
CShape* NewShapeFromPoints(int kind, int count, const IntPoint* points, int partCount,
                           const ShapeSegment* parts) {
  CShape* shape = NewShape();
  if (shape == nullptr) {
    HostMessage(kMsgShapeMemory);
    return nullptr;
  }
  shape->kind = static_cast<uint8_t>(kind);
  shape->flag = 1;
  shape->points.assign(points, points + count);
  if (partCount > 1) {
    shape->segmentTable = NewPartTable(partCount, parts);
    if (shape->segmentTable == nullptr) {
      ShowErrorMessage(30);
      DeleteShape(shape);
      return nullptr;
    }
  }
  if (FinishShapeRecord(*shape, g_SubTool == kSubCornerArc ? kMsgArcNotMade : kMsgShapeInvalid) != 0) {
    DeleteShape(shape);
    return nullptr;
  }
  // Raised only once the shape is complete, so a refused shape leaves the change flags as they
  // were.
  g_EditChangeFlags |= 1;
  return shape;
}

CShape* NewCurveFromParts(int compoundKind, int count, const IntPoint* points, int partCount,
                          const ShapeSegment* parts) {
  if (partCount == 1 && parts != nullptr)
    return NewShapeFromPoints(parts[0].kind, count, points, 0, nullptr);
  return NewShapeFromPoints(compoundKind, count, points, partCount, parts);
}

// Once the record is allocated nothing here can refuse it: unlike NewShapeFromPoints, no extent
// result is checked.
CPntShape* NewPointShapeFromPoints(int count, const IntPoint* points) {
  CPntShape* shape = NewPntShape();
  if (shape == nullptr) {
    HostMessage(kMsgShapeMemory);
    return nullptr;
  }
  shape->flag = 1;
  shape->pointCount = count;
  shape->points.assign(points, points + count);
  UpdateShapeScreenPoints(nullptr, shape);
  ShapeBoundingBox(nullptr, shape, &shape->maxPoint, &shape->minPoint);
  g_EditChangeFlags |= 2;
  return shape;
}

void CopyShapeFields(const CShape& source, CShape& target) {
  // The target keeps its own table object and only its contents are replaced. Copying the source's
  // pointer would leave two shapes owning one table.
  CMltLine* table = target.segmentTable;
  target.flag = source.flag;
  target.maxPoint = source.maxPoint;
  target.minPoint = source.minPoint;
  target.kind = source.kind;
  target.sewingCount = source.sewingCount;
  target.sewings = source.sewings;
  target.linkedShape = source.linkedShape;
  target.pointCount = source.pointCount;
  target.startPoint = source.startPoint;
  target.endPoint = source.endPoint;
  target.displayPoints = source.displayPoints;
  target.points = source.points;
  if (source.segmentTable == nullptr) {
    delete table;
    target.segmentTable = nullptr;
    return;
  }
  // If no table can be made, the target ends with a null table although its other fields are
  // already copied. CloneShape tests for exactly that.
  if (table == nullptr) table = NewMltLine();
  if (table != nullptr) {
    table->segmentCount = source.segmentTable->segmentCount;
    table->segmentKinds = source.segmentTable->segmentKinds;
    table->segmentCounts = source.segmentTable->segmentCounts;
  }
  target.segmentTable = table;
}

CShape* CloneShape(const CShape& shape) {
  CShape* copy = NewShape();
  if (copy == nullptr) return nullptr;
  CopyShapeFields(shape, *copy);
  if (shape.segmentTable != nullptr && copy->segmentTable == nullptr) {
    // The copy has no table at this point, so a plain delete is enough.
    delete copy;
    return nullptr;
  }
  return copy;
}

// Upper and lower are written only when the result is 0, so callers must not read them after a
// failure. The kind decides which kernel routine measures the list.
int GetShapeExtent(const CShape& shape, IntPoint* upper, IntPoint* lower) {
  const int n = static_cast<int>(shape.points.size());
  const IntPoint* list = shape.points.data();
  int maxX = 0, minX = 0, maxY = 0, minY = 0;
  int result = kKernelInvalidInput;
  switch (shape.kind) {
    case kShapePolyline:
    case kShapePolygon:
      result = GetPolylineExtent(n, list, &maxX, &minX, &maxY, &minY);
      break;
    case kShapeCircle:
      result = GetArcChainExtent(0, n, list, &maxX, &minX, &maxY, &minY);
      break;
    case kShapeArc:
      result = GetArcChainExtent(1, n, list, &maxX, &minX, &maxY, &minY);
      break;
    case kShapeOpenSpline:
    case kShapeClosedSpline:
      result = GetSplineExtent(n, list, &maxX, &minX, &maxY, &minY);
      break;
    case kShapeOpenCompound:
    case kShapeClosedCompound: {
      const std::vector<ShapeSegment> parts = ShapeSegments(shape);
      result = GetCompoundExtent(n, list, static_cast<int>(parts.size()), parts.data(), &maxX,
                                 &minX, &maxY, &minY);
      break;
    }
    default:
      return kKernelInvalidInput;
  }
  if (result == 0) {
    *upper = {maxX, maxY};
    *lower = {minX, minY};
  }
  return result;
}

CShape* MakeOffsetShape(const CShape& source) {
  const int n = static_cast<int>(source.points.size());
  std::vector<IntPoint> in(source.points);
  // The copy gets one zero entry more than the source has points, while n still counts the real
  // ones.
  in.resize(static_cast<size_t>(n) + 1);
  constexpr int kCapacity = 512;
  std::vector<IntPoint> out(kCapacity + 1);
  const int side = g_CurrentOffsetDirection == 0 ? 2 : 1;
  // Whole-number division drops the rest: an amount of 25 at resolution 10 gives a distance of 2.
  // A resolution of 0 gives distance 0 instead of a division by zero.
  const int distance = g_Resolution > 0 ? g_CurrentOffsetAmount / g_Resolution : 0;
  int count = 0, isCompound = 0, segCount = 0;
  ShapeSegment* segments = nullptr;
  int result = kKernelInvalidInput;
  switch (source.kind) {
    case kShapePolyline:
    case kShapePolygon:
      result = OffsetPolyline(side, distance, source.kind == kShapePolyline ? 1 : 0, n, in.data(),
                              kCapacity, &count, out.data());
      break;
    case kShapeCircle:
    case kShapeArc:
      result = OffsetArcChain(side, distance, source.kind == kShapeArc ? 1 : 0, n, in.data(),
                              kCapacity, &count, out.data(), &isCompound, &segCount, &segments);
      break;
    case kShapeOpenSpline:
    case kShapeClosedSpline:
      result = OffsetSpline(side, distance, source.kind == kShapeOpenSpline ? 1 : 0, n, in.data(),
                            kCapacity, &count, out.data(), &isCompound, &segCount, &segments);
      break;
    case kShapeOpenCompound:
    case kShapeClosedCompound: {
      const std::vector<ShapeSegment> parts = ShapeSegments(source);
      result = OffsetCompound(side, distance, source.kind == kShapeOpenCompound ? 1 : 0, n,
                              in.data(), static_cast<int>(parts.size()), parts.data(), kCapacity,
                              &count, out.data(), &isCompound, &segCount, &segments);
      break;
    }
    default:
      break;
  }
  // Takes over the kernel's part list before the result is looked at, so it is freed on each
  // return below, the failing ones included.
  std::unique_ptr<ShapeSegment, decltype(&std::free)> ownedSegments(segments, &std::free);
  if (result != 0) {
    ShowErrorMessage(result);
    return nullptr;
  }
  CShape* shape = NewShape();
  if (shape == nullptr) {
    HostMessage(kMsgElementMemory);
    return nullptr;
  }
  shape->flag = source.flag;
  shape->kind = source.kind;
  shape->points.assign(out.begin(), out.begin() + count);
  // Table and kind must agree. Several parts need a table and a compound kind, while a single part
  // must not keep a compound kind, since there is no table to describe it.
  if (isCompound != 0 && segments != nullptr) {
    if (segCount > 1) {
      shape->segmentTable = NewPartTable(segCount, segments);
      if (shape->segmentTable == nullptr) {
        HostMessage(kMsgElementMemory);
        DeleteShape(shape);
        return nullptr;
      }
      if (shape->kind != kShapeOpenCompound && shape->kind != kShapeClosedCompound)
        shape->kind = kShapeOpenCompound;
    } else if (segCount == 1 && (shape->kind == kShapeOpenCompound ||
                                 shape->kind == kShapeClosedCompound)) {
      // One part left: a plain shape of that part's kind.
      shape->kind = static_cast<uint8_t>(segments[0].kind);
    }
  }
  if (FinishShapeRecord(*shape, kMsgShapeInvalid) != 0) {
    DeleteShape(shape);
    return nullptr;
  }
  return shape;
}

// The document is looked up after the shape is made, so the shape has to be deleted when there is
// none. The change flag is raised here and not in MakeOffsetShape, which leaves the document
// alone.
CShape* NewOffsetShape(const CShape& source, POSITION* position) {
  CShape* shape = MakeOffsetShape(source);
  if (shape == nullptr) return nullptr;
  CVRD42KDoc* doc = GetEditDoc();
  if (doc == nullptr) {
    DeleteShape(shape);
    return nullptr;
  }
  const POSITION at = doc->shapeList.AddTail(shape);
  if (position != nullptr) *position = at;
  g_EditChangeFlags |= 1;
  return shape;
}

}  // namespace sq5
