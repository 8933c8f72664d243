/*
 * Finds the element under a click and adds it to, or takes it out of, a multiple selection of
 * shapes, sewing elements and point shapes. A toggle hit-tests the edit document, gathers the
 * relatives of the hit, then either removes them through DeselectElement or paints them and
 * appends them to the lists. Both paths store the enclosing rectangle before the dotted one is
 * drawn, since the drawing reads the stored view copy. The lists point into the document, so a
 * selected element has to leave them before it is destroyed.
 */
#include "view/click_selection.h"

#include <algorithm>
#include <cstdlib>

#include "app/document.h"
#include "app/editor_globals.h"
#include "app/message_tables.h"
#include "app/range_checks.h"
#include "app/text_checks.h"
#include "kernel/rounding.h"
#include "platform/path_helpers.h"
#include "kernel/hit_test.h"
#include "view/command_router.h"
#include "view/paint_state.h"
#include "view/tool_host.h"
#include "view/tool_ids.h"
#include "view/view_globals.h"
#include "platform/state_reset.h"

namespace sq5 {

ClickSelectionState g_ClickSelectionState;

namespace {

// A zoom of zero or less counts as 1, because the hit tests divide by the result.
double Zoom() { return g_Zoom > 0.0 ? g_Zoom : 1.0; }

// Runs the kernel's hit test over the view-unit outline points. The vertex index starts at -1, so
// a successful result that names no vertex still counts as a miss.
bool ShapeHit(CShape& shape, int x, int y) {
  const int n = static_cast<int>(shape.displayPoints.size());
  if (n == 0) return false;
  std::vector<ShapeSegment> segments;
  if (const CMltLine* table = shape.segmentTable) {
    const size_t count = std::min(table->segmentKinds.size(), table->segmentCounts.size());
    for (size_t i = 0; i < count; ++i)
      segments.push_back({table->segmentKinds[i], table->segmentCounts[i]});
  }
  int vertex = -1;
  const KernelResult result =
      HitTestElement(x, y, shape.kind, n, shape.displayPoints.data(),
                     static_cast<int>(segments.size()), segments.empty() ? nullptr : segments.data(),
                     Zoom(), &vertex);
  return result == kKernelOk && vertex >= 0;
}

// A square of 5 view units each way, bounds included: for a point at (100, 100) a click at (105,
// 95) hits and one at (106, 100) does not.
bool Near(IntPoint p, int x, int y) { return std::abs(p.x - x) <= 5 && std::abs(p.y - y) <= 5; }

template <class T>
bool Contains(const CTypedPtrList<T>& list, T element) {
  return list.Find(element) != nullptr;
}

template <class T>
void AddOnce(std::vector<T>& list, T element) {
  if (element != nullptr && std::find(list.begin(), list.end(), element) == list.end())
    list.push_back(element);
}

template <class T>
void Remove(CTypedPtrList<T>& list, T element) {
  if (POSITION pos = list.Find(element)) list.RemoveAt(pos);
}

// The first call copies the corners, because merging with the initial zero rectangle would pull
// the origin in. After that, upper (10, 20) and lower (0, 5) joined with upper (30, 8) and lower
// (4, 2) give upper (30, 20) and lower (0, 2).
void Join(SelectionRect* rect, bool* any, IntPoint upper, IntPoint lower) {
  if (!*any) {
    *rect = {upper, lower};
    *any = true;
    return;
  }
  rect->upper = {std::max(rect->upper.x, upper.x), std::max(rect->upper.y, upper.y)};
  rect->lower = {std::min(rect->lower.x, lower.x), std::min(rect->lower.y, lower.y)};
}

SelectionRect ToView(const SelectionRect& r) {
  const auto v = [](int c) { return RoundHalfAway(c * g_Zoom); };
  return {{v(r.upper.x), v(r.upper.y)}, {v(r.lower.x), v(r.lower.y)}};
}

// Writes both copies together so that they agree; the view copy holds for the zoom at this moment.
void StoreRect(const SelectionRect& rect) {
  g_SelectionRect = rect;
  g_SelectionRectView = ToView(rect);
}

// The rectangle over every member of the three lists.
SelectionRect MembersRect() {
  SelectionRect rect;
  bool any = false;
  for (CShape* s : g_SelectedShapes) Join(&rect, &any, s->maxPoint, s->minPoint);
  for (CSewing* s : g_SelectedSewings) Join(&rect, &any, s->maxPoint, s->minPoint);
  for (CPntShape* p : g_SelectedPointShapes) Join(&rect, &any, p->maxPoint, p->minPoint);
  return rect;
}

bool SelectionEmpty() {
  return g_SelectedShapes.IsEmpty() && g_SelectedSewings.IsEmpty() &&
         g_SelectedPointShapes.IsEmpty();
}

void Draw(void* dc, CShape* shape, CPntShape* point, CSewing* sewing, int kind) {
  Provided<SelectionPainter>().DrawElement(dc, shape, point, sewing, kind);
}

void DrawRect(void* dc) {
  Provided<SelectionPainter>().DrawDottedRect(dc, g_SelectionRectView);
}

template <class T>
T* At(const CTypedPtrList<T*>& list, POSITION pos) {
  return pos == nullptr ? nullptr : list.GetAt(pos);
}

void DrawCurrentNormal(void* dc) {
  CVRD42KDoc* doc = GetEditDoc();
  if (doc == nullptr) return;
  if (CShape* s = At(doc->shapeList, g_CurShapePos)) Draw(dc, s, nullptr, nullptr, 1);
  if (CSewing* s = At(doc->sewingList, g_CurSewingPos)) Draw(dc, nullptr, nullptr, s, 1);
  if (CPntShape* p = At(doc->pointShapeList, g_CurPointShapePos)) Draw(dc, nullptr, p, nullptr, 1);
}

}  // namespace

// The division truncates: zoom 0.5 gives 10, zoom 2 gives 2, and zoom 10 would give 0, which the
// lower bound raises to 1.
int ClickTolerance(double zoom) {
  if (zoom <= 0.0) return 1;
  return std::max(1, static_cast<int>(5.0 / zoom));
}

ClickHit FindElementAt(int x, int y) {
  ClickHit hit;
  CVRD42KDoc* doc = GetEditDoc();
  if (doc == nullptr) return hit;
  for (CPntShape* p : doc->pointShapeList)
    if (!p->displayPoints.empty() &&
        IsNearAnyPoint(x, y, static_cast<int>(p->displayPoints.size()), p->displayPoints.data())) {
      hit.pointShape = p;
      return hit;
    }
  for (CShape* s : doc->shapeList) {
    if (s->kind == kShapeCircle &&
        (g_SubTool == kSubAddShapePoint || g_SubTool == kSubDeleteShapePoint))
      continue;
    if (ShapeHit(*s, x, y)) {
      hit.shape = s;
      return hit;
    }
  }
  // Sewing elements get a cheap box test first. Their boxes are in machine units, so the click is
  // divided by the zoom: view 100 at zoom 2 becomes 50. The display points are in view units and
  // are compared with the unconverted click.
  const int mx = RoundHalfAway(x / Zoom());
  const int my = RoundHalfAway(y / Zoom());
  const int t = ClickTolerance(Zoom());
  CSewing* last = doc->sewingList.IsEmpty() ? nullptr : doc->sewingList.GetTail();
  for (CSewing* s : doc->sewingList) {
    if (mx < s->minPoint.x - t || mx > s->maxPoint.x + t || my < s->minPoint.y - t ||
        my > s->maxPoint.y + t)
      continue;
    size_t n = s->displayPoints.size();
    // A feed with a single point that is not the tail ends up with n = 0 and cannot be hit.
    if (s->kind == kSewFeed && s != last && n > 0) --n;
    for (size_t i = 0; i < n; ++i)
      if (Near(s->displayPoints[i], x, y)) {
        hit.sewing = s;
        return hit;
      }
  }
  return hit;
}

int ToggleSelectionAt(void* dc, int x, int y) {
  const ClickHit hit = FindElementAt(x, y);
  if (hit.pointShape == nullptr && hit.shape == nullptr && hit.sewing == nullptr) return 0;
  std::vector<CShape*> shapes;
  std::vector<CSewing*> sewings;
  std::vector<CPntShape*> points;
  AddOnce(points, hit.pointShape);
  AddOnce(shapes, hit.shape);
  AddOnce(sewings, hit.sewing);
  // Relatives are followed one step only: a clicked sewing element brings its source shape, but
  // not that shape's other sewing elements.
  if (hit.shape != nullptr)
    for (CSewing* s : hit.shape->sewings) AddOnce(sewings, s);
  if (hit.sewing != nullptr) AddOnce(shapes, hit.sewing->sourceShape);
  SelectionRect rect;
  bool any = false;
  for (CShape* s : shapes) Join(&rect, &any, s->maxPoint, s->minPoint);
  for (CSewing* s : sewings) Join(&rect, &any, s->maxPoint, s->minPoint);
  for (CPntShape* p : points) Join(&rect, &any, p->maxPoint, p->minPoint);
  if (!SelectionEmpty()) {
    // Removal is tried first; 1 means the clicked element was selected and the stored rectangle is
    // already recomputed. On 0 nothing has changed, so the old rectangle is merged into the new
    // one and the click adds.
    if (DeselectElement(hit.pointShape, hit.sewing, hit.shape) == 1) {
      DrawRect(dc);
      HostRedraw();
      if (SelectionEmpty()) CancelFunction(0);
      return 0;
    }
    Join(&rect, &any, g_SelectionRect.upper, g_SelectionRect.lower);
  }
  // The current elements go first in kind 1, so one that is also being selected is drawn again in
  // kind 0 afterwards.
  DrawCurrentNormal(dc);
  for (CShape* s : shapes) Draw(dc, s, nullptr, nullptr, 0);
  for (CSewing* s : sewings) Draw(dc, nullptr, nullptr, s, 0);
  for (CPntShape* p : points) Draw(dc, nullptr, p, nullptr, 0);
  // A relative may be listed already from an earlier click. An element must be listed once, since
  // Remove takes out a single entry and a duplicate would stay selected.
  for (CShape* s : shapes)
    if (!Contains(g_SelectedShapes, s)) g_SelectedShapes.AddTail(s);
  for (CSewing* s : sewings)
    if (!Contains(g_SelectedSewings, s)) g_SelectedSewings.AddTail(s);
  for (CPntShape* p : points)
    if (!Contains(g_SelectedPointShapes, p)) g_SelectedPointShapes.AddTail(p);
  StoreRect(rect);
  DrawRect(dc);
  HostRedraw();
  return 0;
}

// The first non-null argument in the order point shape, shape, sewing element decides. Membership
// is tested before the first removal, so a return of 0 leaves the lists and the rectangle as they
// were.
int DeselectElement(CPntShape* pointShape, CSewing* sewing, CShape* shape) {
  if (pointShape != nullptr) {
    if (!Contains(g_SelectedPointShapes, pointShape)) return 0;
    Remove(g_SelectedPointShapes, pointShape);
  } else if (shape != nullptr) {
    if (!Contains(g_SelectedShapes, shape)) return 0;
    for (CSewing* s : shape->sewings) Remove(g_SelectedSewings, s);
    Remove(g_SelectedShapes, shape);
  } else if (sewing != nullptr) {
    if (!Contains(g_SelectedSewings, sewing)) return 0;
    if (sewing->sourceShape != nullptr) Remove(g_SelectedShapes, sewing->sourceShape);
    Remove(g_SelectedSewings, sewing);
  } else {
    return 0;
  }
  // Has to follow the removals, as it measures the remaining members; with none left it yields the
  // zero rectangle.
  StoreRect(MembersRect());
  return 1;
}

int HasSelection() { return !SelectionEmpty() && g_ToolState != kStatePlaceSubPattern ? 1 : 0; }

void DrawSelectionHighlights(void* dc) {
  DrawCurrentNormal(dc);
  for (CShape* s : g_SelectedShapes) Draw(dc, s, nullptr, nullptr, 0);
  for (CSewing* s : g_SelectedSewings) Draw(dc, nullptr, nullptr, s, 0);
  for (CPntShape* p : g_SelectedPointShapes) Draw(dc, nullptr, p, nullptr, 0);
}

void EmptySelectionLists() {
  g_SelectedShapes.RemoveAll();
  g_SelectedSewings.RemoveAll();
  g_SelectedPointShapes.RemoveAll();
}

void ClearSelection() {
  EmptySelectionLists();
  HostShowPrompt(-1);
  HostRedraw();
}

}  // namespace sq5

namespace {
// The lists cannot be assigned; they are emptied, the rest assigned fresh.
const sq5::StateReset kClickSelectionReset("view/click selection", sq5::kStateOrderView, [] {
  sq5::ClickSelectionState& s = sq5::g_ClickSelectionState;
  s.shapes.RemoveAll();
  s.sewings.RemoveAll();
  s.pointShapes.RemoveAll();
  s.rect = sq5::SelectionRect{};
  s.rectView = sq5::SelectionRect{};
});
}  // namespace
