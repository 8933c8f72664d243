/*
 * Turns a pointer position into the needle, feed, shape point or origin mark it hits, and records
 * a chosen needle in the editor's shared state. Find holds the point test that NeedlePointAt and
 * FeedPathAt share, and FeedPathAt adds a test against the feed's segments. The pointer and the
 * display points are in view units, while element bounds and the layer origin are in data units,
 * so g_Zoom converts between them. PickNeedlePoint and PickPatternLevel set the pending pick, and
 * ClearToolPicks takes it back.
 */
#include "editing/picks.h"

#include <cstdlib>

#include "app/document.h"
#include "app/document_globals.h"
#include "app/editor_globals.h"
#include "view/paint_state.h"
#include "app/layers.h"
#include "editing/join_neighbours.h"
#include "editing/sewing_creation.h"
#include "kernel/rounding.h"
#include "view/click_selection.h"
#include "view/identical_points.h"
#include "view/editor_context.h"
#include "view/input_dispatch.h"
#include "view/input_status.h"
#include "view/tool.h"
#include "view/view_globals.h"

namespace sq5 {

namespace {

bool Near(IntPoint p, int x, int y) {
  return std::abs(p.x - x) <= kPickTolerance && std::abs(p.y - y) <= kPickTolerance;
}

// The bounds test in data units discards far elements cheaply before their points are compared in
// view units. The outputs are written only on a hit.
bool Find(int vx, int vy, bool wholeFeeds, CSewing** element, int* index) {
  CVRD42KDoc* doc = GetEditDoc();
  if (doc == nullptr) return false;
  const double zoom = g_Zoom > 0 ? g_Zoom : 1.0;
  const int mx = RoundHalfAway(vx / zoom), my = RoundHalfAway(vy / zoom);
  const int t = ClickTolerance(zoom);
  CSewing* last = doc->sewingList.IsEmpty() ? nullptr : doc->sewingList.GetTail();
  for (CSewing* s : doc->sewingList) {
    if (mx < s->minPoint.x - t || mx > s->maxPoint.x + t || my < s->minPoint.y - t ||
        my > s->maxPoint.y + t)
      continue;
    size_t n = s->displayPoints.size();
    // The n > 0 test keeps the unsigned count from wrapping round for a feed without display
    // points.
    if (!wholeFeeds && s->kind == kSewFeed && s != last && n > 0) --n;
    for (size_t i = 0; i < n; ++i)
      if (Near(s->displayPoints[i], vx, vy)) {
        *element = s;
        *index = static_cast<int>(i);
        return true;
      }
  }
  return false;
}

}  // namespace

// The index is checked against the needle count and the display points, so a caller may use it for
// either. Outputs stay untouched when it fits no point.
bool KeyboardPickedNeedle(CSewing** element, int* index) {
  if (g_KeyboardPickedIndex < 0) return false;
  CSewing* e = CurrentNeedleElement();
  if (e == nullptr || g_KeyboardPickedIndex >= e->needleCount ||
      static_cast<size_t>(g_KeyboardPickedIndex) >= e->displayPoints.size())
    return false;
  *element = e;
  *index = g_KeyboardPickedIndex;
  return true;
}

// While a row index is set, a row that names no valid point gives false; there is no fallback to
// the pointer position.
bool NeedlePointAt(int vx, int vy, CSewing** element, int* index) {
  // A row picked in the keyboard coordinate window names the point itself.
  if (g_KeyboardPickedIndex >= 0) return KeyboardPickedNeedle(element, index);
  return Find(vx, vy, false, element, index);
}

// Points are tried first, then segments. When feedsOnly rejects the point that Find returned, the
// segment walk can still find a feed lying at the same place.
bool FeedPathAt(int vx, int vy, CSewing** element, int* index, bool feedsOnly) {
  CSewing* e = nullptr;
  int i = 0;
  if (Find(vx, vy, true, &e, &i) && (!feedsOnly || e->kind == kSewFeed)) {
    *element = e;
    *index = i;
    return true;
  }
  // Anywhere on the straight path of a feed: its point before the hit.
  CVRD42KDoc* doc = GetEditDoc();
  if (doc == nullptr) return false;
  for (CSewing* s : doc->sewingList) {
    if (s->kind != kSewFeed) continue;
    for (size_t k = 1; k < s->displayPoints.size(); ++k) {
      const IntPoint a = s->displayPoints[k - 1], b = s->displayPoints[k];
      const double dx = b.x - a.x, dy = b.y - a.y;
      const double len2 = dx * dx + dy * dy;
      // The pointer is projected onto the segment and t clamped to its ends. From (0,0) to (10,0),
      // a pointer at (4,3) gives t = 0.4 and a distance of 3, a hit with the index of the first
      // point. A segment of zero length takes t = 0, which avoids dividing by zero.
      double t = len2 > 0 ? ((vx - a.x) * dx + (vy - a.y) * dy) / len2 : 0;
      t = t < 0 ? 0 : t > 1 ? 1 : t;
      const double px = a.x + t * dx - vx, py = a.y + t * dy - vy;
      // The reach is round here, unlike the square box of Near: 4 off on both axes gives 32
      // against 25 and misses, though Near would accept it.
      if (px * px + py * py <= kPickTolerance * kPickTolerance) {
        *element = s;
        *index = static_cast<int>(k - 1);
        return true;
      }
    }
  }
  return false;
}

int ShapePointIndexAt(const CShape& shape, int vx, int vy) {
  for (size_t i = 0; i < shape.displayPoints.size(); ++i)
    if (Near(shape.displayPoints[i], vx, vy)) return static_cast<int>(i);
  return -1;
}

CShape* ShapeOutlineAt(int vx, int vy) {
  CVRD42KDoc* doc = GetEditDoc();
  if (doc == nullptr) return nullptr;
  // A shape point under the pointer counts first, then the outline.
  for (CShape* s : doc->shapeList)
    if (ShapePointIndexAt(*s, vx, vy) >= 0) return s;
  return FindElementAt(vx, vy).shape;
}

IntPoint LayerOrigin() {
  IntPoint origin{0, 0};
  GetLayerOffset(&origin, 0);
  return origin;
}

// The origin is scaled to view units first, so the reach stays the same on screen at any zoom: 100
// data units at zoom 0.5 are tested at 50.
bool OriginMarkAt(int vx, int vy) {
  const IntPoint o = LayerOrigin();
  const IntPoint z{RoundHalfAway(o.x * g_Zoom), RoundHalfAway(o.y * g_Zoom)};
  return std::abs(z.x - vx) <= kOriginMarkReach && std::abs(z.y - vy) <= kOriginMarkReach;
}

CSewing* SewingAt(POSITION pos) {
  CVRD42KDoc* doc = GetEditDoc();
  return doc != nullptr && pos != nullptr ? doc->sewingList.GetAt(pos) : nullptr;
}

CSewing* CurrentSewing() { return SewingAt(g_CurSewingPos); }

// The kind must be 1 as well as the position set, so a shape position still held while a sewing
// element is current gives null.
CShape* CurrentShapeElement() {
  CVRD42KDoc* doc = GetEditDoc();
  return doc != nullptr && g_CurElementKind == 1 && g_CurShapePos != nullptr
             ? doc->shapeList.GetAt(g_CurShapePos)
             : nullptr;
}

CSewing* CurrentNeedleElement() { return g_CurElementKind == 2 ? CurrentSewing() : nullptr; }

// The element must not be null. Each group of globals has its own range test, because the absolute
// points, display points and steps are separate vectors; an index outside one of them leaves that
// group's former values in place.
void PickNeedlePoint(ToolInput& in, CSewing* element, int index) {
  MakeElementCurrent(2, element);
  g_CurNeedleIndex = index;
  g_PickedElement = element;
  const std::vector<IntPoint> abs = SewingAbsolutePoints(*element);
  if (index >= 0 && static_cast<size_t>(index) < abs.size()) {
    g_CurPointPosX = abs[static_cast<size_t>(index)].x;
    g_CurPointPosY = abs[static_cast<size_t>(index)].y;
  }
  if (index >= 0 && static_cast<size_t>(index) < element->displayPoints.size()) {
    g_CurPointScreenX = element->displayPoints[static_cast<size_t>(index)].x;
    g_CurPointScreenY = element->displayPoints[static_cast<size_t>(index)].y;
  }
  // The step from the point before (the previous element's end for point
  // 0): what the add/move dialog shows and counts relative input from.
  if (index >= 0 && static_cast<size_t>(index) < element->steps.size())
    g_CurPointStep = element->steps[static_cast<size_t>(index)];
  g_PointerOnNeedle = 1;
  in.pickPending = 1;
}

void PickPatternLevel(ToolInput& in) {
  g_CurSewingPos = nullptr;
  // Only a current sewing element is dropped; a current shape keeps its kind.
  if (g_CurElementKind == 2) g_CurElementKind = 0;
  g_PickedElement = nullptr;
  g_CurNeedleIndex = 0;
  in.pickPending = 1;
  g_PointerOnNeedle = 1;
}

void BeginPointMoveReadOut(IntPoint picked, IntPoint step) {
  g_LastClickX = picked.x;
  g_LastClickY = picked.y;
  g_DragOffset = step;
}

void EndPointMoveReadOut() { g_DragOffset = {0, 0}; }

bool KeyboardRowLeftUnedited(int source) {
  // Clicks from other sources return here, before the keyboard windows are asked.
  if (source != kSourceKeyboardWindow) return false;
  InputAidProvider& aids = Editor().inputAids();
  return aids.KeyboardInputAccepted(kKeyboardCoordinateWindow) != 0 &&
         aids.KeyboardRowEdited() == 0;
}

void KeyboardWindowsFollowPick(int index) {
  InputAidProvider& aids = Editor().inputAids();
  if (aids.KeyboardInputAccepted(kKeyboardAddMoveDialog) != 0) aids.ShowCursorOffset();
  // The coordinate window shows the picks even while it takes no input
  // (the selection of the delete and move-set tools).
  if (aids.KeyboardWindowOpen() != 0) aids.FillKeyboardRowsFromSelection(index);
}

// Empties the pick list and its counters but leaves the current element, g_PickedElement and the
// needle index alone, so code that reads those must not take this call as a reset of them.
void ClearToolPicks(ToolInput& in) {
  in.picks.clear();
  in.pickIndexes.clear();
  in.pickCount = 0;
  g_PickedElementCount = 0;
  g_ToolCommandChain = nullptr;
  in.pickPending = 0;
  g_PointerOnNeedle = 0;
}

}  // namespace sq5
