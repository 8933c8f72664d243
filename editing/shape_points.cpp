/*
 * Geometry and bookkeeping shared by the point edits of a shape or a point sequence. A shape
 * stores its first point absolutely and every later one as a step from the point before, while a
 * point sequence stores absolute positions, so shape code converts before it measures. Composite
 * shapes carry a table of parts, which has to shrink together with the points. An edit is prepared
 * on a copy of the shape; the last function validates that copy, regenerates its first sewing
 * element and only then writes it over the original. The picked element, the tool modes and the
 * selection come from globals.
 */
#include "editing/shape_points.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "app/editor_globals.h"
#include "app/message_ids.h"
#include "editing/editing_state.h"
#include "editing/sewing_attributes.h"
#include "editing/sewing_creation.h"
#include "editing/shapes.h"
#include "kernel/arcs.h"
#include "kernel/extents.h"
#include "kernel/rounding.h"
#include "view/bar_commands.h"
#include "view/edit_rules.h"
#include "view/paint_state.h"
#include "view/tool_host.h"
#include "view/tool_ids.h"
#include "view/view_globals.h"

namespace sq5 {

namespace {

IntPoint Zoomed(IntPoint p) {
  return {RoundHalfAway(p.x * g_Zoom), RoundHalfAway(p.y * g_Zoom)};
}

// The limit itself is still allowed. The 64-bit parameter lets callers add a shift without
// overflowing.
bool OutOfRange(int64_t v) { return v > kEditRangeLimit || v < -kEditRangeLimit; }

}  // namespace

// Resizes the display list to the point list, so it must run again after points are added, removed
// or moved, or the zoom changes. A shape takes precedence when both pointers are given.
void UpdateShapeScreenPoints(CShape* shape, CPntShape* pointShape) {
  if (shape != nullptr) {
    const std::vector<IntPoint> abs = ShapeAbsolutePoints(*shape);
    shape->displayPoints.resize(abs.size());
    for (size_t i = 0; i < abs.size(); ++i) shape->displayPoints[i] = Zoomed(abs[i]);
  } else if (pointShape != nullptr) {
    pointShape->displayPoints.resize(pointShape->points.size());
    for (size_t i = 0; i < pointShape->points.size(); ++i)
      pointShape->displayPoints[i] = Zoomed(pointShape->points[i]);
  }
}

// Upper receives the largest x and y, lower the smallest: (1,8) and (4,2) give upper (4,8) and
// lower (1,2). With no element or an empty sequence both outputs stay untouched, so the caller
// must preset them.
void ShapeBoundingBox(const CShape* shape, const CPntShape* pointShape, IntPoint* upper,
                      IntPoint* lower) {
  if (shape != nullptr) {
    GetShapeExtent(*shape, upper, lower);
    return;
  }
  if (pointShape == nullptr || pointShape->points.empty()) return;
  IntPoint hi = pointShape->points[0], lo = hi;
  for (const IntPoint& p : pointShape->points) {
    hi = {std::max(hi.x, p.x), std::max(hi.y, p.y)};
    lo = {std::min(lo.x, p.x), std::min(lo.y, p.y)};
  }
  *upper = hi;
  *lower = lo;
}

// Returns the part that owns the point, or -1 for a bad index; last becomes 1 on the final point
// of a part. A join is counted only in the earlier part: with counts 3 and 2, index 2 ends part 0,
// and indices 3 and 4 belong to part 1. A shape without a table is one part.
int FindCompositePart(const CShape& shape, int index, int* last) {
  if (last != nullptr) *last = 0;
  if (index < 0 || index >= shape.pointCount) return -1;
  if (shape.segmentTable == nullptr) {
    if (last != nullptr) *last = index == shape.pointCount - 1 ? 1 : 0;
    return 0;
  }
  int total = 0;
  const CMltLine& t = *shape.segmentTable;
  for (size_t part = 0; part < t.segmentCounts.size(); ++part) {
    total += t.segmentCounts[part];
    if (index < total) {
      if (last != nullptr) *last = index == total - 1 ? 1 : 0;
      return static_cast<int>(part);
    }
  }
  return -1;
}

// Mode 0 only tests and returns 1 if an arc part would keep an impossible number of points; other
// modes rewrite the table without that test. The point list and pointCount are not touched, so the
// caller removes the points itself, after this call. The flags need one entry per point.
int RemoveCompositePoints(CShape& shape, int mode, int includeFirst, const int* flags) {
  if (shape.segmentTable == nullptr) return 0;
  CMltLine& t = *shape.segmentTable;
  // Counting down in a copy keeps the table intact, so the part lookup below still sees the old
  // numbering.
  std::vector<int32_t> counts = t.segmentCounts;
  for (int i = 0; i < shape.pointCount; ++i) {
    if (flags[i] == 0 || (i == 0 && includeFirst == 0)) continue;
    const int part = FindCompositePart(shape, i, nullptr);
    if (part >= 0) --counts[static_cast<size_t>(part)];
  }
  if (mode == 0) {
    for (size_t part = 0; part < counts.size(); ++part) {
      if (t.segmentKinds[part] != kSegmentArc) continue;
      int remaining = counts[part];
      // A later arc also uses the join before it, which its count omits. Arc chains need 3, 5, 7
      // points: a later arc of count 4 that loses one has 3 + 1 = 4 and is refused, while losing
      // two gives 2 + 1 = 3 and passes.
      if (part > 0 && remaining != 0) ++remaining;
      // A lone point left in the first part is accepted, because it becomes the start of the next
      // part below.
      if (part == 0 && remaining == 1) continue;
      if (remaining > 0 && (remaining < 3 || remaining % 2 == 0)) return 1;
    }
    return 0;
  }
  t.segmentCounts = counts;
  // Walks backwards so that erasing an entry does not shift those still to be visited.
  for (size_t part = counts.size(); part-- > 0;) {
    if (t.segmentCounts[part] > 0) continue;
    t.segmentCounts.erase(t.segmentCounts.begin() + static_cast<long>(part));
    t.segmentKinds.erase(t.segmentKinds.begin() + static_cast<long>(part));
  }
  // Counts 1 and 2 become a single part of 3: the first part owns its start point, so the leftover
  // point is added to the next count.
  if (t.segmentCounts.size() > 1 && t.segmentCounts[0] == 1) {
    t.segmentCounts[1] += 1;
    t.segmentCounts.erase(t.segmentCounts.begin());
    t.segmentKinds.erase(t.segmentKinds.begin());
  }
  t.segmentCount = static_cast<uint8_t>(t.segmentCounts.size());
  // A single remaining part needs no table; the shape takes over that part's kind and becomes a
  // simple shape.
  if (t.segmentCounts.size() == 1) {
    shape.kind = t.segmentKinds[0];
    delete shape.segmentTable;
    shape.segmentTable = nullptr;
  }
  if (mode == 1) g_EditChangeFlags |= 0x10;
  return 0;
}

int IsDegenerateArc(int kind, const IntPoint* p) {
  double cx = 0, cy = 0;
  if (CircleFrom3Points(p[0].x, p[0].y, p[1].x, p[1].y, p[2].x, p[2].y, &cx, &cy) != 0)
    return 1;
  if (kind == kShapeArc && GetPointSideOfLine(p[0].x, p[0].y, p[1].x, p[1].y, p[2].x, p[2].y) == 0)
    return 1;
  return 0;
}

namespace {

// Neighbouring arcs share an end point, so the step is two: five points are tested as 0-2 and 2-4.
int GroupsDegenerate(const std::vector<IntPoint>& abs) {
  for (size_t i = 2; i < abs.size(); i += 2)
    if (IsDegenerateArc(kShapeArc, &abs[i - 2]) != 0) return 1;
  return 0;
}

}  // namespace

int HasDegenerateArcs(const CShape& shape, int showMessage) {
  int result = 0;
  const std::vector<IntPoint> abs = ShapeAbsolutePoints(shape);
  if (shape.kind == kShapeArc) {
    result = GroupsDegenerate(abs);
  } else if ((shape.kind == kShapeOpenCompound || shape.kind == kShapeClosedCompound) &&
             shape.segmentTable != nullptr) {
    const CMltLine& t = *shape.segmentTable;
    size_t first = 0;
    for (size_t part = 0; part < t.segmentCounts.size() && result == 0; ++part) {
      const size_t count = static_cast<size_t>(std::max(0, t.segmentCounts[part]));
      // Steps back one point to include the join with the previous part. With counts 3 and 2, part
      // 1 covers indices 2 to 4.
      const size_t begin = part == 0 ? 0 : first - 1;
      const size_t end = std::min(abs.size(), first + count);
      if (t.segmentKinds[part] == kSegmentArc && begin < end)
        result = GroupsDegenerate(std::vector<IntPoint>(abs.begin() + static_cast<long>(begin),
                                                        abs.begin() + static_cast<long>(end)));
      first += count;
    }
  }
  if (result != 0 && showMessage != 0) HostMessage(kMsgCircleCentreNotFound);
  return result;
}

// Takes three absolute points and rewrites them as a start and two steps, the form the extent
// routine is given; its result is passed on, 0 meaning no error.
int CheckThreePointArc(int kind, const IntPoint* p) {
  const IntPoint list[3] = {p[0], {p[1].x - p[0].x, p[1].y - p[0].y},
                            {p[2].x - p[1].x, p[2].y - p[1].y}};
  int maxX = 0, minX = 0, maxY = 0, minY = 0;
  return GetArcChainExtent(kind == kShapeCircle ? 0 : 1, 3, list, &maxX, &minX, &maxY, &minY);
}

// Returns 1 when a relative edit would push a following point of the picked sequence beyond the
// range. Absolute edits return 0, since the other points stay where they are.
int CheckPointShapeEditRange(const ToolInput& in) {
  const CPntShape* shape = g_PickedPointShape;
  if (shape == nullptr) return 0;
  const int n = static_cast<int>(shape->points.size());
  const int k = g_CurNeedleIndex;
  const auto shifted = [&](IntPoint d) {
    for (int i = k + 1; i < n; ++i) {
      const IntPoint p = shape->points[static_cast<size_t>(i)];
      if (OutOfRange(int64_t{p.x} + d.x) || OutOfRange(int64_t{p.y} + d.y)) return 1;
    }
    return 0;
  };
  if (g_SubTool == kSubAddShapePoint && g_EditAddAbsolute == 0 && in.pointCount >= 1) {
    // The points after the picked one move by the distance from it to the last new point.
    const IntPoint a = in.points[0], b = in.points[static_cast<size_t>(in.pointCount)];
    return shifted({b.x - a.x, b.y - a.y});
  }
  if (g_SubTool == kSubMoveShapePoint && g_EditMoveAbsolute == 0 && k < n - 1) {
    const IntPoint a = in.points[0], b = in.points[1];
    return shifted({b.x - a.x, b.y - a.y});
  }
  if (g_SubTool == kSubDeleteShapePoint && g_EditDeleteAbsolute == 0 &&
      in.pointCount != n - 1) {
    // Sums the steps of the selected points so far and subtracts them from each point that stays.
    // With x at 0, 10, 25, 40 and the second point selected, the sum is 10 and the rest land on 15
    // and 30.
    int64_t sx = 0, sy = 0;
    IntPoint previous{0, 0};
    for (int i = 0; i < n; ++i) {
      const IntPoint p = shape->points[static_cast<size_t>(i)];
      const IntPoint step{p.x - previous.x, p.y - previous.y};
      previous = p;
      const bool selected = static_cast<size_t>(i) < g_NeedlePointSelection.size() &&
                            g_NeedlePointSelection[static_cast<size_t>(i)] != 0;
      if (selected) {
        sx += step.x;
        sy += step.y;
      } else if (OutOfRange(p.x - sx) || OutOfRange(p.y - sy)) {
        return 1;
      }
    }
  }
  return 0;
}

// Returns -1 for a bad index, 0 for the first point, 3 for the end of a part or of the shape, 2
// for a point coinciding with a neighbour and 1 for any other. Earlier cases win, so a doubled
// point that ends a part is still 3.
int GetShapePointRole(const CShape& shape, int i) {
  if (i < 0 || i >= shape.pointCount || i >= static_cast<int>(shape.points.size())) return -1;
  if (i == 0) return 0;
  int last = 0;
  FindCompositePart(shape, i, &last);
  if (i == shape.pointCount - 1 || last != 0) return 3;
  const IntPoint to = shape.points[static_cast<size_t>(i)];
  const IntPoint from = i + 1 < shape.pointCount ? shape.points[static_cast<size_t>(i) + 1]
                                                 : IntPoint{1, 1};
  // Stored points are steps, so a zero step means two neighbours lie on the same spot.
  if ((to.x == 0 && to.y == 0) || (from.x == 0 && from.y == 0)) return 2;
  return 1;
}

// Takes ownership of copy, which must come from new and is deleted on success and failure alike.
// Returns 0 when shape has received the edit, 1 when a check or the regeneration failed and its
// fields were not overwritten.
int CommitEditedShape(CShape* shape, CShape* copy) {
  int result = 1;
  // Count, start and end are derived from the point list, so callers only have to edit that list.
  // The count comes first because the end point is looked up with it.
  copy->pointCount = static_cast<int32_t>(copy->points.size());
  copy->startPoint = copy->points.empty() ? IntPoint{0, 0} : copy->points[0];
  copy->endPoint = ShapePointAt(*copy, copy->pointCount - 1);
  IntPoint upper{}, lower{};
  if (HasDegenerateArcs(*copy, 1) != 0) {
    HostRedraw();
  } else if (const int extent = GetShapeExtent(*copy, &upper, &lower); extent != 0) {
    if (extent == 2 || extent == 4 || extent == 10) HostMessage(kMsgShapeInvalid);
    else ShowErrorMessage(extent);
    HostRedraw();
  } else {
    copy->maxPoint = upper;
    copy->minPoint = lower;
    UpdateShapeScreenPoints(copy, nullptr);
    int regenerated = 0;
    if (copy->sewingCount > 0 && !copy->sewings.empty() && copy->sewings[0] != nullptr) {
      CSewing* element = copy->sewings[0];
      LoadAttributeSettings(*element);
      regenerated = RegenerateSewing(copy, element);
      // The copy is deleted below, so the element must refer to the shape that survives.
      element->sourceShape = shape;
      // A regeneration that made point sewing unhooked it from the copy.
      if (copy->sewingCount == 0) element->sourceShape = nullptr;
    }
    if (regenerated != 0) {
      HostRedraw();
    } else {
      // Reached only after every check and the regeneration succeeded.
      CopyShapeFields(*copy, *shape);
      MakeElementCurrent(1, shape);
      HostRedraw();
      if ((g_EditChangeFlags & 0xCC) != 0) g_SewingDataChanged = 1;
      result = 0;
    }
  }
  delete copy->segmentTable;
  copy->segmentTable = nullptr;
  delete copy;
  return result;
}

}  // namespace sq5
