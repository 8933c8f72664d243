/*
 * Paints coloured markers on up to three points before and three after a current point, and takes
 * them back when that point changes. Each family (sewing, shapes, point shapes) has a set in
 * g_PointMarkerSets holding the marked points and the 1-based list position of their element. The
 * pointer path settles element and index, lets PaintPointMarkers repaint and empty the old set,
 * then collects and paints the new one. The in-element path clears through ClearPointMarkers
 * instead, stays inside one element and skips selected points. Both repaint before they store,
 * because the stored entries are the only record here of what to restore.
 */
#include "view/ui/marks_points_paint.h"

#include <vector>

#include "app/editor_globals.h"
#include "view/marks_points.h"
#include "view/paint_state.h"
#include "view/ui/paint_elements.h"
#include "view/ui/paint_markers.h"
#include "view/tool_ids.h"
#include "view/view_globals.h"

using sq5::g_PointMarkerSets;
using sq5::MarkerEntry;

namespace {

constexpr COLORREF kBefore = RGB(192, 192, 0);
constexpr COLORREF kAfter = RGB(0, 255, 0);

// The colour a sewing marker goes back to: green under display emphasis, except in the trace
// state, otherwise black.
COLORREF NeedleColour() {
  return g_NeedleDisplayEmphasis == 1 && g_ToolState != sq5::kStateNeedlePointTrace ? RGB(0, 255, 0)
                                                                                    : RGB(0, 0, 0);
}

// Marking and restoring both come through here, so a marker is painted over in the same form as
// long as the emphasis setting has not changed in between. Sewing points keep the one form in both
// settings.
void Marker(QPainter* dc, int family, IntPoint p, COLORREF colour) {
  if (family != sq5::kMarkerSewing && g_NeedleDisplayEmphasis == 1)
    DrawPlainPointMarker(dc, p.x, p.y, colour, R2_COPYPEN);
  else
    DrawPointMarker(dc, p.x, p.y, colour, R2_COPYPEN);
}

// shapeColour counts for the two shape families alone; sewing entries go back to NeedleColour
// whatever the caller passes.
void RedrawEntries(QPainter* dc, int family, COLORREF shapeColour) {
  for (MarkerEntry* set : {g_PointMarkerSets[family].before, g_PointMarkerSets[family].after})
    for (int k = 0; k < 3; ++k)
      if (!set[k].Empty())
        Marker(dc, family, set[k].point,
               family == sq5::kMarkerSewing ? NeedleColour() : shapeColour);
}

// Gathers pointers in list order instead of copying the points. They hold only while the elements
// and their point containers stay in place, so the result is for immediate use.
template <class T>
auto FamilyPoints(const CTypedPtrList<T*>& list) {
  std::vector<const decltype(T::displayPoints)*> out;
  for (T* e : list) out.push_back(&e->displayPoints);
  return out;
}

// Positions count from 1 and anything lower gives null, so asking for the neighbour before the
// first element (1 - 1 = 0) needs no check by the caller.
template <class T>
T* AtListPosition(const CTypedPtrList<T*>& list, int p) {
  POSITION pos = p >= 1 ? list.FindIndex(p - 1) : nullptr;
  return pos != nullptr ? list.GetAt(pos) : nullptr;
}

// Returns 0 for an element that is not in the list, which no real position can equal.
template <class T>
int ListPositionOf(const CTypedPtrList<T*>& list, T* e) {
  int k = 1;
  for (T* x : list) {
    if (x == e) return k;
    ++k;
  }
  return 0;
}

// Compares display coordinates exactly; when several points share the place, the lowest index
// wins.
template <class Points>
int IndexAt(const Points& pts, int x, int y) {
  for (size_t i = 0; i < pts.size(); ++i)
    if (pts[i].x == x && pts[i].y == y) return static_cast<int>(i);
  return -1;
}

// All lookups come before any painting: when the element, its position or the index cannot be
// settled, the old markers and their set stay as they are.
template <class T>
void DrawFamilyMarkers(QPainter* dc, int family, const CTypedPtrList<T*>& list, T* element,
                       int x, int y, int index, int listPosition, bool skipFirstAfter) {
  if (element == nullptr) element = AtListPosition(list, listPosition);
  if (element == nullptr) return;
  const int p = ListPositionOf(list, element);
  if (p == 0) return;
  if (index == -1) index = IndexAt(element->displayPoints, x, y);
  if (index < 0) return;
  // Has to precede the collection: it reads the old position and entries to repaint them, then
  // empties the set that is filled next.
  PaintPointMarkers(dc, family, p, index, static_cast<int>(element->displayPoints.size()));
  sq5::PointMarkerSet& set = g_PointMarkerSets[family];
  // List positions are 1-based while the vector of point lists is 0-based, hence p - 1.
  sq5::CollectMarkerEntries(FamilyPoints(list), p - 1, index, skipFirstAfter, set.before,
                            set.after);
  for (int k = 0; k < 3; ++k) {
    if (!set.before[k].Empty()) Marker(dc, family, set.before[k].point, kBefore);
    if (!set.after[k].Empty()) Marker(dc, family, set.after[k].point, kAfter);
  }
}

// The element itself is drawn last, so that its neighbours do not paint over it. At either end of
// the list the missing neighbour is passed on as null.
void RedrawElementAndNeighbours(QPainter* dc, int family, int p) {
  CVRD42KDoc* doc = GetEditDoc();
  if (doc == nullptr) return;
  if (family == sq5::kMarkerSewing) {
    DrawSewing(dc, AtListPosition(doc->sewingList, p - 1), 2);
    DrawSewing(dc, AtListPosition(doc->sewingList, p + 1), 3);
    DrawSewing(dc, AtListPosition(doc->sewingList, p), 0);
  } else if (family == sq5::kMarkerShapes) {
    DrawElement(dc, AtListPosition(doc->shapeList, p - 1), nullptr, 2);
    DrawElement(dc, AtListPosition(doc->shapeList, p + 1), nullptr, 3);
    DrawElement(dc, AtListPosition(doc->shapeList, p), nullptr, 0);
  } else {
    DrawElement(dc, nullptr, AtListPosition(doc->pointShapeList, p - 1), 2);
    DrawElement(dc, nullptr, AtListPosition(doc->pointShapeList, p + 1), 3);
    DrawElement(dc, nullptr, AtListPosition(doc->pointShapeList, p), 0);
  }
}

}  // namespace

// Chooses the repaint by comparing the stored position d with the new p. The same element is
// redrawn with its neighbours; otherwise only the stored entries are repainted, for shapes in a
// colour that depends on the distance. With p = 5, d = 4 gives kBefore, d = 6 gives kAfter and d =
// 9 gives grey.
void PaintPointMarkers(QPainter* dc, int family, int p, int newIndex, int newPointCount) {
  sq5::PointMarkerSet& set = g_PointMarkerSets[family];
  const int d = set.listPosition;
  // A point shape of a single point next to the old element is treated like the same element: full
  // redraw instead of recoloured entries.
  const bool singlePoint = family == sq5::kMarkerPointShapes && newIndex == 0 &&
                           newPointCount == 1 && (d == p - 1 || d == p + 1);
  if (d == 0) {
  } else if (d == p || singlePoint) {
    RedrawElementAndNeighbours(dc, family, p);
  } else if (d < p - 1 || d > p + 1) {
    RedrawEntries(dc, family, RGB(192, 192, 192));
  } else if (d == p - 1) {
    RedrawEntries(dc, family, kBefore);
  } else {
    RedrawEntries(dc, family, kAfter);
  }
  // Done in every case, even when nothing was stored: the set now names the new element but is
  // empty until the caller fills it.
  set.listPosition = p;
  for (MarkerEntry& e : set.before) e = MarkerEntry{};
  for (MarkerEntry& e : set.after) e = MarkerEntry{};
}

void ClearPointMarkers(QPainter* dc, const int redraw[3]) {
  for (int family = 0; family < 3; ++family) {
    if (redraw[family] == 0) continue;
    sq5::PointMarkerSet& set = g_PointMarkerSets[family];
    for (int k = 0; k < 3; ++k) {
      const MarkerEntry& b = set.before[k];
      const MarkerEntry& a = set.after[k];
      const bool sewing = family == sq5::kMarkerSewing;
      // Flag 1 gives the colour of the entry's side; other values, such as the 0 that
      // DrawInElement stores, give blue. Sewing points ignore the flag.
      if (!b.Empty())
        Marker(dc, family, b.point, sewing ? NeedleColour() : b.flag == 1 ? kBefore : RGB(0, 0, 255));
      if (!a.Empty())
        Marker(dc, family, a.point, sewing ? NeedleColour() : a.flag == 1 ? kAfter : RGB(0, 0, 255));
    }
  }
  // Families skipped above lose their entries too, without having been repainted.
  sq5::ClearMarkerEntries();
}

void DrawCurrentPointMarkers(QPainter* dc, CSewing* sewing, int x, int y, int index,
                             int listPosition, int skipFirstAfter) {
  CVRD42KDoc* doc = GetEditDoc();
  if (doc == nullptr) return;
  DrawFamilyMarkers(dc, sq5::kMarkerSewing, doc->sewingList, sewing, x, y, index, listPosition,
                    skipFirstAfter == 1);
}

void DrawShapePointMarkers(QPainter* dc, CShape* shape, int x, int y, int index,
                           int listPosition) {
  CVRD42KDoc* doc = GetEditDoc();
  if (doc == nullptr) return;
  DrawFamilyMarkers(dc, sq5::kMarkerShapes, doc->shapeList, shape, x, y, index, listPosition,
                    false);
}

void DrawPointShapeMarkers(QPainter* dc, CPntShape* pointShape, int x, int y, int index,
                           int listPosition) {
  CVRD42KDoc* doc = GetEditDoc();
  if (doc == nullptr) return;
  DrawFamilyMarkers(dc, sq5::kMarkerPointShapes, doc->pointShapeList, pointShape, x, y, index,
                    listPosition, false);
}

namespace {

// An index outside the selection array counts as not selected, so the array may be shorter than
// the element's points.
bool Selected(int i) {
  return i >= 0 && i < static_cast<int>(g_NeedlePointSelection.size()) &&
         g_NeedlePointSelection[i] != 0;
}

template <class T>
void DrawInElement(QPainter* dc, int family, const CTypedPtrList<T*>& list, T* element, int x,
                   int y, int index, int listPosition) {
  if (element == nullptr) element = AtListPosition(list, listPosition);
  if (element == nullptr) return;
  if (index == -1) index = IndexAt(element->displayPoints, x, y);
  if (index < 0) return;
  int redraw[3] = {0, 0, 0};
  redraw[family] = 1;
  // Must come before the set is filled, since it empties the entries of every family.
  ClearPointMarkers(dc, redraw);
  sq5::PointMarkerSet& set = g_PointMarkerSets[family];
  set.listPosition = ListPositionOf(list, element);
  const auto& pts = element->displayPoints;
  int filled = 0;
  // Walks away from the current point, so slot 0 holds the nearest. Selected points use up no
  // slot: with index 5 and point 4 selected, the entries are points 3, 2 and 1. The size check
  // passes over positions beyond the last point when index lies past the end.
  for (int i = index - 1; i >= 0 && filled < 3; --i)
    if (i < static_cast<int>(pts.size()) && !Selected(i)) {
      set.before[filled++] = {pts[i], 0};
      Marker(dc, family, pts[i], kBefore);
    }
  filled = 0;
  for (int i = index + 1; i < static_cast<int>(pts.size()) && filled < 3; ++i)
    if (!Selected(i)) {
      set.after[filled++] = {pts[i], 0};
      Marker(dc, family, pts[i], kAfter);
    }
}

}  // namespace

void DrawSewingMarkersInElement(QPainter* dc, CSewing* sewing, int x, int y, int index,
                                int listPosition) {
  if (CVRD42KDoc* doc = GetEditDoc())
    DrawInElement(dc, sq5::kMarkerSewing, doc->sewingList, sewing, x, y, index, listPosition);
}

void DrawShapeMarkersInElement(QPainter* dc, CShape* shape, int x, int y, int index,
                               int listPosition) {
  if (CVRD42KDoc* doc = GetEditDoc())
    DrawInElement(dc, sq5::kMarkerShapes, doc->shapeList, shape, x, y, index, listPosition);
}

void DrawPointShapeMarkersInElement(QPainter* dc, CPntShape* pointShape, int x, int y,
                                    int index, int listPosition) {
  if (CVRD42KDoc* doc = GetEditDoc())
    DrawInElement(dc, sq5::kMarkerPointShapes, doc->pointShapeList, pointShape, x, y, index,
                  listPosition);
}
