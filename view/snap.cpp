/*
 * Finds the existing point near the cursor and pulls free positions to the grid. Nearness is
 * tested in view units against the display points, while the point handed on is in data units.
 * DetectSnapPoint and DetectMeasurePoint clear the held snap, search in a fixed order and leave
 * the first hit in the snap globals through TakeSnap. ResetPointInputState sets the flags
 * DetectSnapPoint obeys, so it has to run when the tool changes. FindExistingPointAt makes a
 * similar search without touching the snap state, and PickTwoPoints builds on it.
 */
#include "view/snap.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "app/document.h"
#include "app/editor_globals.h"
#include "app/layers.h"
#include "app/pattern_header.h"
#include "kernel/rounding.h"
#include "view/edit_rules.h"
#include "view/finders.h"
#include "view/tool_host.h"
#include "view/tool.h"
#include "view/tool_table.h"
#include "view/tool_ids.h"
#include "view/view_globals.h"

namespace {

// Integer division truncates toward zero, so negative offsets are mirrored, rounded and mirrored
// back. With origin 0 and step 10, 14 gives 10, 15 gives 20 and -15 gives -20. The step must be
// above 0.
int SnapValue(int value, int origin, int step) {
  const int64_t offset = static_cast<int64_t>(value) - origin;
  const int64_t half = step / 2;
  const int64_t cells = offset >= 0 ? (offset + half) / step : -((-offset + half) / step);
  return static_cast<int>(origin + cells * step);
}

// The zoomed origin of the edited layer.
IntPoint ZoomedLayerOrigin() {
  // The second argument selects the units: 1 gives the origin zoomed, for nearness tests, and 0
  // gives data units, for results.
  IntPoint origin{};
  GetLayerOffset(&origin, 1);
  return origin;
}

IntPoint LayerOrigin() {
  IntPoint origin{};
  GetLayerOffset(&origin, 0);
  return origin;
}

// Always returns true, so a search can record its hit and report it in one return statement.
bool TakeSnap(int kind, IntPoint point, CSewing* element = nullptr) {
  g_SnapKind = kind;
  g_SnapPointX = point.x;
  g_SnapPointY = point.y;
  g_SnapElement = element;
  g_CursorKind = 3;
  return true;
}

// Rule 2 of the snap search: the start or end point of the first sewing
// element that gives one.
bool SnapSewingPoint(const CVRD42KDoc& doc, int vx, int vy) {
  const auto& list = doc.sewingList;
  for (POSITION pos = list.GetHeadPosition(); pos != nullptr;) {
    CSewing* element = list.GetNext(pos);
    if (element == nullptr || element->displayPoints.empty()) continue;
    // GetNext has already moved pos on to the following element, so null here means that this
    // element is the last.
    const bool isLast = pos == nullptr;
    const auto& points = element->displayPoints;
    const size_t last = points.size() - 1;
    if (element->kind == kSewFeed) {
      // While the feed sub-tool is active, only a feed at the end of the list offers its points.
      if (g_SubTool == sq5::kSubFeed && !isLast) continue;
      // On a feed to be split, the first point gives the start, and any other point before the
      // last gives the element's end point. Of five display points, indexes 1 to 3 give the end;
      // index 4 does not count.
      if (g_SubTool == sq5::kSubSplitFeed) {
        if (sq5::IsNearView(points[0], vx, vy))
          return TakeSnap(kSnapSewingStart, element->startPoint, element);
        for (size_t i = 0; i < last; ++i)
          if (sq5::IsNearView(points[i], vx, vy))
            return TakeSnap(kSnapSewingEnd, element->endPoint, element);
        continue;
      }
    } else if (g_SubTool == sq5::kSubSplitFeed) {
      // For other elements the split looks for a gap: only an end point counts, and only if the
      // next element is not a feed and does not begin at that same display point.
      if (sq5::IsNearView(points[0], vx, vy)) continue;
      if (!sq5::IsNearView(points[last], vx, vy) || isLast) continue;
      // pos cannot be null here, because the last element was passed over just above.
      const CSewing* next = list.GetAt(pos);
      if (next == nullptr || next->kind == kSewFeed) continue;
      if (!next->displayPoints.empty() && next->displayPoints[0].x == points[last].x &&
          next->displayPoints[0].y == points[last].y)
        continue;
      return TakeSnap(kSnapSewingEnd, element->endPoint, element);
    }
    // The start is tested before the end, so an element with a single display point reports its
    // start.
    if (sq5::IsNearView(points[0], vx, vy))
      return TakeSnap(kSnapSewingStart, element->startPoint, element);
    if (sq5::IsNearView(points[last], vx, vy))
      return TakeSnap(kSnapSewingEnd, element->endPoint, element);
  }
  return false;
}

bool SnapPointShape(const CVRD42KDoc& doc, int vx, int vy) {
  for (const CPntShape* shape : doc.pointShapeList) {
    if (shape == nullptr) continue;
    // The display points drive the search; an index beyond the data points yields the point (0, 0)
    // instead of reading past the end.
    for (size_t i = 0; i < shape->displayPoints.size(); ++i)
      if (sq5::IsNearView(shape->displayPoints[i], vx, vy))
        return TakeSnap(kSnapPointShape, i < shape->points.size() ? shape->points[i] : IntPoint{});
  }
  return false;
}

bool SnapShapePoint(const CVRD42KDoc& doc, int vx, int vy) {
  for (const CShape* shape : doc.shapeList) {
    if (shape == nullptr) continue;
    for (size_t i = 0; i < shape->displayPoints.size(); ++i)
      if (sq5::IsNearView(shape->displayPoints[i], vx, vy))
        return TakeSnap(kSnapShapePoint, sq5::ShapePointPosition(*shape, i));
  }
  return false;
}

void ClearSnap() {
  // The snap coordinates keep their old values, so readers must check g_SnapKind before using
  // them.
  g_SnapKind = kSnapNone;
  g_SnapElement = nullptr;
  g_CursorKind = 1;
}

}  // namespace

int GridStep() {
  // Also keeps a zero resolution out of the division. A pitch of 25 with resolution 10 gives 2,
  // and a pitch of 5 gives 0, meaning no grid.
  if (g_Resolution <= 0 || g_GridPitch <= 0) return 0;
  return g_GridPitch / g_Resolution;
}

void SnapToGrid(int* x, int* y) {
  const int step = GridStep();
  if (step <= 0) return;  // a pitch below one step: no grid
  const IntPoint origin = LayerOrigin();
  *x = SnapValue(*x, origin.x, step);
  *y = SnapValue(*y, origin.y, step);
}

void ResetPointInputState(int enable) {
  // All flags are dropped before the tool is asked, so any enable value other than 1 leaves
  // snapping off.
  g_SnapOrigin = g_SnapSewingPoints = g_SnapPointShapes = 0;
  ClearSnap();
  if (enable != 1) return;
  const sq5::SnapTargets snaps = sq5::CurrentTool().Snaps();
  g_SnapOrigin = snaps.origin ? 1 : 0;
  g_SnapSewingPoints = snaps.sewingPoints ? 1 : 0;
  g_SnapPointShapes = snaps.pointShapes ? 1 : 0;
}

void DetectSnapPoint(int viewX, int viewY) {
  ClearSnap();
  CVRD42KDoc* doc = GetEditDoc();
  if (doc == nullptr) return;
  // The order of the tests is the priority: where several points lie near the cursor, the origin
  // beats sewing points, then point shapes, then shape points.
  if (g_SnapOrigin && sq5::IsNearView(ZoomedLayerOrigin(), viewX, viewY)) {
    TakeSnap(kSnapOrigin, LayerOrigin());
    return;
  }
  if (g_SnapSewingPoints && SnapSewingPoint(*doc, viewX, viewY)) return;
  if (g_SnapPointShapes && SnapPointShape(*doc, viewX, viewY)) return;
  // Shape points have no flag of their own and follow the sewing-point flag, except while a feed
  // is being split. As the last search, its result needs no test.
  if (g_SnapSewingPoints && g_SubTool != sq5::kSubSplitFeed) SnapShapePoint(*doc, viewX, viewY);
}

void DetectMeasurePoint(int viewX, int viewY) {
  ClearSnap();
  CVRD42KDoc* doc = GetEditDoc();
  if (doc == nullptr) return;
  if (sq5::IsNearView(ZoomedLayerOrigin(), viewX, viewY)) {
    TakeSnap(kSnapOrigin, LayerOrigin());
    return;
  }
  // The first element with a point near wins; within it the last such point.
  for (CSewing* element : doc->sewingList) {
    if (element == nullptr) continue;
    int found = -1;
    for (size_t i = 0; i < element->displayPoints.size(); ++i)
      if (sq5::IsNearView(element->displayPoints[i], viewX, viewY)) found = static_cast<int>(i);
    if (found >= 0) {
      // The kind is the same for every needle point, even one in the middle of the element; the
      // position comes from the index found.
      TakeSnap(kSnapSewingStart, sq5::NeedlePointPosition(*element, static_cast<size_t>(found)), element);
      return;
    }
  }
  if (SnapPointShape(*doc, viewX, viewY)) return;
  SnapShapePoint(*doc, viewX, viewY);
}

int FindExistingPointAt(int x, int y, IntPoint* point, IntPoint* viewPoint) {
  // The data point is brought to view units, as the display points are: 10 at zoom 1.5 becomes 15.
  const int vx = RoundHalfAway(x * g_Zoom), vy = RoundHalfAway(y * g_Zoom);
  // Fills whichever outputs the caller supplied and returns 0, the success code, so a search can
  // end with it directly.
  const auto found = [&](IntPoint data, IntPoint view) {
    if (point != nullptr) *point = data;
    if (viewPoint != nullptr) *viewPoint = view;
    return 0;
  };
  // Tested before the document is fetched, so the origin can be found even when no document is
  // being edited.
  if (sq5::IsNearView(ZoomedLayerOrigin(), vx, vy)) return found(LayerOrigin(), ZoomedLayerOrigin());
  CVRD42KDoc* doc = GetEditDoc();
  if (doc == nullptr) return 1;
  for (const CPntShape* shape : doc->pointShapeList)
    for (size_t i = 0; shape != nullptr && i < shape->displayPoints.size(); ++i)
      if (sq5::IsNearView(shape->displayPoints[i], vx, vy))
        return found(i < shape->points.size() ? shape->points[i] : IntPoint{},
                     shape->displayPoints[i]);
  for (const CShape* shape : doc->shapeList)
    for (size_t i = 0; shape != nullptr && i < shape->displayPoints.size(); ++i)
      if (sq5::IsNearView(shape->displayPoints[i], vx, vy))
        return found(sq5::ShapePointPosition(*shape, i), shape->displayPoints[i]);
  for (const CSewing* element : doc->sewingList)
    for (size_t i = 0; element != nullptr && i < element->displayPoints.size(); ++i)
      if (sq5::IsNearView(element->displayPoints[i], vx, vy))
        return found(sq5::NeedlePointPosition(*element, i), element->displayPoints[i]);
  return 1;
}

// The count must be 1 before the first click; it goes to 2 with the first point and to 3 with the
// second. At any other count a hit changes neither points nor count and only redraws.
int PickTwoPoints(int x, int y) {
  IntPoint point{}, view{};
  if (FindExistingPointAt(x, y, &point, &view) != 0) {
    sq5::ErrorBeep();
    return g_PickPointCount;
  }
  if (g_PickPointCount == 1) {
    g_TwoPickPoints[0] = point;
    g_PickPointCount = 2;
  } else if (g_PickPointCount == 2) {
    // Two equal points are refused and the count stays at 2, so the first point is kept and the
    // next click tries the second again.
    if (point.x == g_TwoPickPoints[0].x && point.y == g_TwoPickPoints[0].y) {
      sq5::ErrorBeep();
      return g_PickPointCount;
    }
    g_TwoPickPoints[1] = point;
    g_PickPointCount = 3;
  }
  sq5::HostRedraw();  // the cross marks and the line between them
  return g_PickPointCount;
}

