/*
 * Finds what lies under a click given in view coordinates. Each search walks a document list from
 * its head, usually rejects elements by their box first, then tests display points or paths; the
 * first hit in list order wins. Hits come back as the element plus optional node and index
 * outputs, which stay untouched on a miss. The plain finders leave the current element alone,
 * while the picking functions also make the hit current, refresh its information and redraw. Point
 * hits on sewing elements, and on the current shape, also leave the point's relative step in
 * g_CurPointStep.
 */
#include "view/finders.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "app/editor_globals.h"
#include "app/layers.h"
#include "kernel/hit_test.h"
#include "kernel/rounding.h"
#include "view/edit_rules.h"
#include "view/editor_context.h"
#include "view/paint_state.h"
#include "view/tool_host.h"
#include "view/tool_ids.h"
#include "view/tool_table.h"
#include "view/view_globals.h"
#include "view/input_status.h"

namespace sq5 {
namespace {

template <typename List>
auto NextAfter(const List& list, POSITION at) {
  // GetNext moves the position it is given, so a copy is advanced; the tail yields null.
  POSITION next = at;
  list.GetNext(next);
  return next;
}

// The relative step of point i of a shape (its first point: the absolute
// position).
IntPoint ShapeStep(const CShape& shape, int i) {
  // Display points and stored points are separate arrays, so an index valid in one may lie outside
  // the other; it then gives a zero step.
  if (i < 0 || static_cast<size_t>(i) >= shape.points.size()) return {};
  return shape.points[static_cast<size_t>(i)];
}

IntPoint SewingStep(const CSewing& element, int i) {
  if (i < 0 || static_cast<size_t>(i) >= element.steps.size()) return {};
  return element.steps[static_cast<size_t>(i)];
}

// The shared walk of FindPointUnderCursor and its relatives.
struct NeedleWalk {
  bool skipFeeds = false;          // feeds are never hit
  bool toolRules = false;          // the skip rules of FindPointUnderCursor
};

// Returns the first element with a display point near (vx, vy), or null. A hit overwrites
// g_CurPointStep even when the caller passes no outputs.
CSewing* WalkNeedlePoints(const CVRD42KDoc& doc, int vx, int vy, const NeedleWalk& walk,
                          POSITION* outNode, int* outIndex) {
  const auto& list = doc.sewingList;
  for (POSITION pos = list.GetHeadPosition(); pos != nullptr;) {
    const POSITION at = pos;
    CSewing* element = list.GetNext(pos);
    if (element == nullptr) continue;
    // GetNext has already moved pos on, so null here means there is no following element, and
    // otherwise pos names it.
    const bool isLast = pos == nullptr;
    if (walk.skipFeeds && element->kind == kSewFeed) continue;
    if (walk.toolRules) {
      if (g_ToolState == kStateMachineCommand && g_CommandInsertPosition == 1 &&
          element->kind == kSewFeed)
        continue;
      // While a feed is being split, an element directly before a feed is passed over entirely, so
      // a click where the two meet reaches the feed.
      if (g_SubTool == kSubSplitFeed && !isLast && element->kind != kSewFeed) {
        const CSewing* next = list.GetAt(pos);
        if (next != nullptr && next->kind == kSewFeed) continue;
      }
      if (g_ToolState == kStateSewingOrderWindow && element->kind == kSewBackTack) continue;
    }
    if (element->displayPoints.empty()) continue;
    if (!InPickBox(element->minPoint, element->maxPoint, vx, vy)) continue;
    // The count cannot underflow, since empty elements were skipped above. A feed with points 0 to
    // 4 and a successor is tested at 0 to 3; as the last element it keeps point 4.
    size_t count = element->displayPoints.size();
    // The last point of a feed is the next element's first.
    if (element->kind == kSewFeed && !isLast) --count;
    for (size_t i = 0; i < count; ++i) {
      if (!IsNearView(element->displayPoints[i], vx, vy)) continue;
      g_CurPointStep = SewingStep(*element, static_cast<int>(i));
      if (outNode != nullptr) *outNode = at;
      if (outIndex != nullptr) *outIndex = static_cast<int>(i);
      return element;
    }
  }
  return nullptr;
}

// The path of a feed: its display points. The move into another element:
// from the previous element's end to its first display point.
bool PathHit(const CSewing& element, int vx, int vy, bool withMoves, int* vertex) {
  std::vector<IntPoint> path;
  if (element.kind == kSewFeed) {
    path = element.displayPoints;
  } else {
    // Without a first step there is no move to hit; a zero step would give a path of no length.
    if (!withMoves || element.steps.empty() || element.displayPoints.empty()) return false;
    const IntPoint step = element.steps[0];
    if (step.x == 0 && step.y == 0) return false;
    // startPoint already lies after the first step, so subtracting that step gives the previous
    // end. With startPoint (100, 50), step (30, 0) and zoom 2 the path starts at view point (140,
    // 100).
    const IntPoint from{RoundHalfAway((element.startPoint.x - step.x) * g_Zoom),
                        RoundHalfAway((element.startPoint.y - step.y) * g_Zoom)};
    path = {from, element.displayPoints.front()};
  }
  if (path.size() < 2) return false;
  int v = -1;
  const KernelResult rc = HitTestElement(vx, vy, 1, static_cast<int>(path.size()), path.data(), 0,
                                         nullptr, g_Zoom, &v);
  // Result 3 shows its message and counts as a miss, so PickPath goes on with the next element.
  if (rc == 3) {
    ShowErrorMessage(3);
    return false;
  }
  if (rc != 0 || v == -1) return false;
  *vertex = v;
  return true;
}

// Feeds are always candidates; moves into other elements only with withMoves. A hit becomes the
// current sewing element.
CSewing* PickPath(int vx, int vy, bool withMoves, POSITION* outNode, int* outIndex) {
  CVRD42KDoc* doc = GetEditDoc();
  if (doc == nullptr) return nullptr;
  const auto& list = doc->sewingList;
  for (POSITION pos = list.GetHeadPosition(); pos != nullptr;) {
    const POSITION at = pos;
    CSewing* element = list.GetNext(pos);
    if (element == nullptr) continue;
    if (element->kind != kSewFeed && !withMoves) continue;
    // The move into an element lies outside the element's own box.
    if (element->kind == kSewFeed && !InPickBox(element->minPoint, element->maxPoint, vx, vy))
      continue;
    int vertex = -1;
    if (!PathHit(*element, vx, vy, withMoves, &vertex)) continue;
    if (outNode != nullptr) *outNode = at;
    if (outIndex != nullptr) *outIndex = vertex;
    // An element that is already current is not selected again, which saves the clearing, the
    // information update and the redraw.
    if (!(g_CurElementKind == 2 && g_CurSewingPos == at)) MakeSewingCurrent(at);
    return element;
  }
  return nullptr;
}

// Clearing comes before the new kind and position are written, and the information and redraw come
// last so that they see the new selection. Any kind other than 1 or 2 stores its node as a point
// shape.
void MakeCurrent(int kind, POSITION at) {
  ClearCurrentElement();
  g_CurElementKind = kind;
  (kind == 2 ? g_CurSewingPos : kind == 1 ? g_CurShapePos : g_CurPointShapePos) = at;
  ShowCurrentElementInfo();
  HostRedraw();
}

}  // namespace

// Shape points are steps from the point before, so the position is their running sum: (10, 10),
// (5, 0), (0, 5) gives (15, 15) for i = 2. An i past the end stops at the last point.
IntPoint ShapePointPosition(const CShape& shape, size_t i) {
  IntPoint p{};
  for (size_t k = 0; k <= i && k < shape.points.size(); ++k) {
    p.x += shape.points[k].x;
    p.y += shape.points[k].y;
  }
  return p;
}

// The sum starts at step 1 because startPoint already includes step 0. With startPoint (100, 50)
// and step 1 of (5, 0), point 1 is (105, 50).
IntPoint NeedlePointPosition(const CSewing& element, size_t i) {
  IntPoint p = element.startPoint;
  for (size_t k = 1; k <= i && k < element.steps.size(); ++k) {
    p.x += element.steps[k].x;
    p.y += element.steps[k].y;
  }
  return p;
}

// The reach is a square around the point, edges included. The differences are taken in 64 bits so
// that far-apart coordinates cannot overflow.
bool IsNearView(const IntPoint& p, int vx, int vy) {
  return std::llabs(int64_t{p.x} - vx) <= kPickTolerance &&
         std::llabs(int64_t{p.y} - vy) <= kPickTolerance;
}

bool InPickBox(const IntPoint& minPoint, const IntPoint& maxPoint, int vx, int vy) {
  // Without a usable zoom the click cannot be converted back, so the box rejects nothing and the
  // finer test decides.
  if (g_Zoom <= 0) return true;
  const int64_t x = RoundHalfAway(vx / g_Zoom), y = RoundHalfAway(vy / g_Zoom);
  // The view tolerance is turned into model units. At high zoom it truncates to 0, so at least 1
  // unit is kept to absorb the rounding of the click.
  const int64_t w = std::max<int64_t>(static_cast<int64_t>(kPickTolerance / g_Zoom), 1);
  return x >= minPoint.x - w && x <= maxPoint.x + w && y >= minPoint.y - w &&
         y <= maxPoint.y + w;
}

void MakeSewingCurrent(POSITION node) { MakeCurrent(2, node); }

// Tests the drawn outline rather than only the points, and leaves the current element unchanged.
CShape* FindShapeOutlineAt(int vx, int vy, POSITION* outNode) {
  CVRD42KDoc* doc = GetEditDoc();
  if (doc == nullptr) return nullptr;
  for (POSITION pos = doc->shapeList.GetHeadPosition(); pos != nullptr;) {
    const POSITION at = pos;
    CShape* shape = doc->shapeList.GetNext(pos);
    if (shape == nullptr || shape->displayPoints.empty()) continue;
    if (!InPickBox(shape->minPoint, shape->maxPoint, vx, vy)) continue;
    // The segment table is sized from the shape, never a fixed buffer.
    std::vector<ShapeSegment> segments;
    // Only compound shapes pass segments; others give the hit test a count of 0 and a null table.
    // The shorter of the two arrays sets the count, so every segment has both its kind and its
    // length.
    if ((shape->kind == kShapeOpenCompound || shape->kind == kShapeClosedCompound) &&
        shape->segmentTable != nullptr) {
      const CMltLine& table = *shape->segmentTable;
      const size_t n = std::min(table.segmentKinds.size(), table.segmentCounts.size());
      for (size_t i = 0; i < n; ++i)
        segments.push_back(ShapeSegment{table.segmentKinds[i], table.segmentCounts[i]});
    }
    int vertex = -1;
    const KernelResult rc = HitTestElement(
        vx, vy, shape->kind, static_cast<int>(shape->displayPoints.size()),
        shape->displayPoints.data(), static_cast<int>(segments.size()),
        segments.empty() ? nullptr : segments.data(), g_Zoom, &vertex);
    // Here result 3 ends the whole search after its message, unlike in PathHit, where the walk
    // continues.
    if (rc == 3) {
      ShowErrorMessage(3);
      return nullptr;
    }
    if (rc == 0 && vertex != -1) {
      if (outNode != nullptr) *outNode = at;
      return shape;
    }
  }
  return nullptr;
}

// Hits only the shape's display points, not the lines between them. Where points of two shapes
// coincide, the shape earlier in the list is returned.
CShape* FindShapePointAt(int vx, int vy, POSITION* outNode, int* outPointIndex) {
  CVRD42KDoc* doc = GetEditDoc();
  if (doc == nullptr) return nullptr;
  for (POSITION pos = doc->shapeList.GetHeadPosition(); pos != nullptr;) {
    const POSITION at = pos;
    CShape* shape = doc->shapeList.GetNext(pos);
    if (shape == nullptr || !InPickBox(shape->minPoint, shape->maxPoint, vx, vy)) continue;
    for (size_t i = 0; i < shape->displayPoints.size(); ++i) {
      if (!IsNearView(shape->displayPoints[i], vx, vy)) continue;
      if (outNode != nullptr) *outNode = at;
      if (outPointIndex != nullptr) *outPointIndex = static_cast<int>(i);
      return shape;
    }
  }
  return nullptr;
}

CPntShape* FindPointShapeAt(int vx, int vy, POSITION* outNode) {
  CVRD42KDoc* doc = GetEditDoc();
  if (doc == nullptr) return nullptr;
  for (POSITION pos = doc->pointShapeList.GetHeadPosition(); pos != nullptr;) {
    const POSITION at = pos;
    CPntShape* shape = doc->pointShapeList.GetNext(pos);
    if (shape == nullptr || !InPickBox(shape->minPoint, shape->maxPoint, vx, vy)) continue;
    for (const IntPoint& p : shape->displayPoints) {
      if (!IsNearView(p, vx, vy)) continue;
      if (outNode != nullptr) *outNode = at;
      return shape;
    }
  }
  return nullptr;
}

// Tests one known element without a box check; the lowest matching index wins, and -1 means no
// point is near.
int FindSewingPointAt(const CSewing& element, int vx, int vy) {
  for (size_t i = 0; i < element.displayPoints.size(); ++i)
    if (IsNearView(element.displayPoints[i], vx, vy)) return static_cast<int>(i);
  return -1;
}

// With no rules set, feeds count too. Where an element's end meets the start of a feed, the
// earlier element wins; at a feed's end the following element does.
CSewing* HitAnyNeedlePoint(int vx, int vy) {
  CVRD42KDoc* doc = GetEditDoc();
  return doc == nullptr ? nullptr : WalkNeedlePoints(*doc, vx, vy, {}, nullptr, nullptr);
}

CSewing* HitSewingPoint(int vx, int vy) { return FindNonFeedPointAt(vx, vy, nullptr, nullptr); }

CSewing* FindNonFeedPointAt(int vx, int vy, POSITION* outNode, int* outIndex) {
  CVRD42KDoc* doc = GetEditDoc();
  if (doc == nullptr) return nullptr;
  NeedleWalk walk;
  walk.skipFeeds = true;
  return WalkNeedlePoints(*doc, vx, vy, walk, outNode, outIndex);
}

// Returns the index of the point hit in the current shape or point shape, or -1. The outputs
// receive the display point and the absolute data position.
int PickPointOfCurrentElement(int vx, int vy, IntPoint* outDisplay, IntPoint* outData) {
  CVRD42KDoc* doc = GetEditDoc();
  if (doc == nullptr) return -1;
  if (g_CurElementKind == 3 && g_CurPointShapePos != nullptr) {
    const CPntShape* shape = doc->pointShapeList.GetAt(g_CurPointShapePos);
    if (shape == nullptr) return -1;
    for (size_t i = 0; i < shape->displayPoints.size(); ++i) {
      if (!IsNearView(shape->displayPoints[i], vx, vy)) continue;
      const IntPoint data = i < shape->points.size() ? shape->points[i] : IntPoint{};
      const IntPoint before = i > 0 && i - 1 < shape->points.size() ? shape->points[i - 1]
                                                                     : IntPoint{};
      // Point shapes store absolute positions, so the step is the difference from the point
      // before: (120, 40) after (100, 40) gives (20, 0). The first point's step is its position.
      g_CurPointStep = i == 0 ? data : IntPoint{data.x - before.x, data.y - before.y};
      if (outDisplay != nullptr) *outDisplay = shape->displayPoints[i];
      if (outData != nullptr) *outData = data;
      return static_cast<int>(i);
    }
    return -1;
  }
  if (g_CurShapePos == nullptr) return -1;
  const CShape* shape = doc->shapeList.GetAt(g_CurShapePos);
  if (shape == nullptr) return -1;
  for (size_t i = 0; i < shape->displayPoints.size(); ++i) {
    if (!IsNearView(shape->displayPoints[i], vx, vy)) continue;
    // Ordinary shapes are stored the other way round: the step is read directly and the absolute
    // position has to be summed.
    g_CurPointStep = ShapeStep(*shape, static_cast<int>(i));
    if (outDisplay != nullptr) *outDisplay = shape->displayPoints[i];
    if (outData != nullptr) *outData = ShapePointPosition(*shape, i);
    return static_cast<int>(i);
  }
  return -1;
}

int IsCommandPickMode() {
  return (g_ToolState == kStateMachineCommand || g_ToolState == kStateNeedlePointTrace) &&
                 g_SubTool != kSubScaleReference && g_SubTool != kSubSecondOrigin &&
                 g_SubTool != kSubDeleteCommand
             ? 1
             : 0;
}

// Picks a needle point under the current tool's skip rules and makes its element current. The
// outputs describe the element finally chosen, which may be the one after the element clicked.
CSewing* FindPointUnderCursor(int vx, int vy, POSITION* outNode, int* outIndex) {
  CVRD42KDoc* doc = GetEditDoc();
  if (doc == nullptr || doc->sewingList.IsEmpty()) return nullptr;
  POSITION node = nullptr;
  int index = -1;
  NeedleWalk walk;
  walk.toolRules = true;
  CSewing* element = WalkNeedlePoints(*doc, vx, vy, walk, &node, &index);
  if (element == nullptr) return nullptr;
  // Compared before any redirection: an element that is already current keeps the pick on itself.
  const bool alreadyCurrent = g_CurElementKind == 2 && g_CurSewingPos == node;
  if (!alreadyCurrent) {
    // A command inserted after an element with an end back-tack lands after
    // the back-tack: the pick moves to it.
    const bool redirect = IsCommandInsertionTool() && !IsCommandMoveCopy() &&
                          g_CommandInsertPosition == 0 && element->kind != kSewBackTack &&
                          (element->backTackFlags == 2 || element->backTackFlags == 3);
    if (redirect) {
      const POSITION after = NextAfter(doc->sewingList, node);
      // Without a following element the original pick stands. Otherwise the index restarts at 0,
      // since the clicked index belongs to the other element.
      if (after != nullptr && doc->sewingList.GetAt(after) != nullptr) {
        node = after;
        element = doc->sewingList.GetAt(after);
        index = 0;
      }
    }
    // Checked again because the redirection may have led to an element that was already current.
    if (!(g_CurElementKind == 2 && g_CurSewingPos == node)) MakeCurrent(2, node);
  }
  if (outNode != nullptr) *outNode = node;
  if (outIndex != nullptr) *outIndex = index;
  return element;
}

// Despite the name, only feeds can be hit here, along their whole path; the index is the vertex
// reported by the hit test.
CSewing* PickSewingElementAt(int vx, int vy, POSITION* outNode, int* outIndex) {
  return PickPath(vx, vy, false, outNode, outIndex);
}

// Also hits the move leading into an element that is not a feed, and then returns that element.
CSewing* PickFeedPathAt(int vx, int vy, POSITION* outNode, int* outIndex) {
  return PickPath(vx, vy, true, outNode, outIndex);
}

// Returns 0 on a hit and 1 on a miss, the reverse of SelectPointShapeAt.
int PickOriginMark(int vx, int vy) {
  int64_t x = vx, y = vy;
  // The mark of layer 2 is shifted by the layer's offset, scaled to the view: an offset of 50 at
  // zoom 2 moves it by 100.
  if (g_ActiveLayer == 2) {
    x -= RoundHalfAway(g_Layer2Offset.x * g_Zoom);
    y -= RoundHalfAway(g_Layer2Offset.y * g_Zoom);
  }
  if (std::llabs(x) > kOriginMarkReach || std::llabs(y) > kOriginMarkReach) return 1;
  // Kind 2 with a null position stands for the origin, ahead of every sewing element.
  if (!(g_CurElementKind == 2 && g_CurSewingPos == nullptr)) MakeCurrent(2, nullptr);
  return 0;
}

// Point shapes are tried first, so they win over a shape at the same place. Returns 1 when
// something was selected, else 0 with the selection unchanged.
int SelectPointShapeAt(int vx, int vy, int outlineMode) {
  POSITION node = nullptr;
  if (CPntShape* pointShape = FindPointShapeAt(vx, vy, &node)) {
    MakeCurrent(3, node);
    g_PickedPointShape = pointShape;
    return 1;
  }
  CShape* shape = outlineMode != 0 ? FindShapeOutlineAt(vx, vy, &node)
                                   : FindShapePointAt(vx, vy, &node, nullptr);
  if (shape == nullptr) return 0;
  // A circle is refused while points are being added or deleted, before anything is made current.
  if (shape->kind == kShapeCircle &&
      (g_SubTool == kSubAddShapePoint || g_SubTool == kSubDeleteShapePoint))
    return 0;
  MakeCurrent(1, node);
  g_PickedShape = shape;
  return 1;
}

}  // namespace sq5
