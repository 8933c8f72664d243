/*
 * Moves the editor's current point, element or command in answer to one pointer command.
 * PointerCommand hands the direction to MovePointer or JumpPointer, which choose a walk from the
 * sub-tool, the pick flags, the current element kind and what the current tool asks for. Walks
 * over points compute absolute positions from the document on each call, ask a search function for
 * a target, and write nothing to the current place when there is none. The place itself lives in
 * globals (kind, list position, needle index), so every call continues from where the previous one
 * left them.
 */
#include "view/pointer.h"

#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <vector>

#include "app/current_setting_block.h"
#include "app/document.h"
#include "app/editor_globals.h"
#include "app/layers.h"
#include "app/notifications.h"
#include "kernel/rounding.h"
#include "view/editor_context.h"
#include "view/finders.h"
#include "view/identical_points.h"
#include "view/marks.h"
#include "view/paint_state.h"
#include "view/tool_host.h"
#include "view/tool.h"
#include "view/tool_table.h"
#include "view/tool_ids.h"
#include "view/view_globals.h"
#include "view/input_status.h"

namespace sq5 {
namespace {

// The pointer walks a domain: groups (elements) in list order, each with
// the absolute data positions of its points. A place is a group and a
// point index; group -1 is the pattern origin (before the first point).
struct Group {
  // Identifies the element in its list. An element that is null or has no points still gets a
  // group, so group numbers follow list order and the searches have to step over empty groups.
  POSITION node = nullptr;
  std::vector<IntPoint> points;
};
struct Place {
  int group = -1;
  int index = -1;
  // False means there is no target. A group of -1 does not say this by itself, because it also
  // stands for the origin, so callers test both before using the group as an index.
  bool valid = false;
};
using Domain = std::vector<Group>;

Place At(int group, int index) { return Place{group, index, true}; }

// Yields one absolute position per display point, so the result can be indexed with the same
// needle index as displayPoints. When steps is shorter, the remaining entries repeat the last
// position reached.
std::vector<IntPoint> NeedlePositions(const CSewing& element) {
  std::vector<IntPoint> out;
  out.reserve(element.displayPoints.size());
  IntPoint p = element.startPoint;
  for (size_t k = 0; k < element.displayPoints.size(); ++k) {
    // Step 0 is left out because startPoint already is the position of point 0. Start (10, 0) with
    // steps (5, 0), (3, 0), (2, 1) gives (10, 0), (13, 0), (15, 1).
    if (k > 0 && k < element.steps.size()) {
      p.x += element.steps[k].x;
      p.y += element.steps[k].y;
    }
    out.push_back(p);
  }
  return out;
}

// Unlike the needle positions, the sum starts at (0, 0) and includes the first entry, so points[0]
// acts as the absolute start and the later entries as offsets from their predecessor.
std::vector<IntPoint> ShapePositions(const CShape& shape) {
  std::vector<IntPoint> out;
  IntPoint p{};
  for (const IntPoint& step : shape.points) {
    p.x += step.x;
    p.y += step.y;
    out.push_back(p);
  }
  return out;
}

Domain SewingDomain(const CVRD42KDoc& doc) {
  Domain d;
  for (POSITION pos = doc.sewingList.GetHeadPosition(); pos != nullptr;) {
    const POSITION at = pos;
    const CSewing* element = doc.sewingList.GetNext(pos);
    d.push_back(Group{at, element != nullptr ? NeedlePositions(*element) : std::vector<IntPoint>{}});
  }
  return d;
}

Domain ShapeDomain(const CVRD42KDoc& doc) {
  Domain d;
  for (POSITION pos = doc.shapeList.GetHeadPosition(); pos != nullptr;) {
    const POSITION at = pos;
    const CShape* shape = doc.shapeList.GetNext(pos);
    d.push_back(Group{at, shape != nullptr ? ShapePositions(*shape) : std::vector<IntPoint>{}});
  }
  return d;
}

Domain PointShapeDomain(const CVRD42KDoc& doc) {
  Domain d;
  for (POSITION pos = doc.pointShapeList.GetHeadPosition(); pos != nullptr;) {
    const POSITION at = pos;
    const CPntShape* shape = doc.pointShapeList.GetNext(pos);
    d.push_back(Group{at, shape != nullptr ? shape->points.ToVector() : std::vector<IntPoint>{}});
  }
  return d;
}

// A null or unknown node gives -1. StepAcross reads that as the pattern origin, while JumpAcross
// and StepShapePoint take it as having nothing to start from.
int GroupOf(const Domain& d, POSITION node) {
  if (node == nullptr) return -1;
  for (size_t g = 0; g < d.size(); ++g)
    if (d[g].node == node) return static_cast<int>(g);
  return -1;
}

// Gives -1 for a group without points, which makes loops up to this index run zero times. The
// group number itself must be valid, as it is not checked.
int LastIndex(const Domain& d, int g) { return static_cast<int>(d[static_cast<size_t>(g)].points.size()) - 1; }

// The step across groups: next i + 1, at the group's end point 0 of the
// next group with points; last the group's last point, at it the next
// group's last; previous i - 1, at 0 the previous group's last; first 0,
// at 0 the previous group's 0. No target at the ends.
Place StepAcross(const Domain& d, int g, int i, int type) {
  // Both helpers skip empty groups, so whoever uses their result may take point 0 or the last
  // point of that group without a further check.
  const auto nextGroup = [&](int from) {
    for (int k = from + 1; k < static_cast<int>(d.size()); ++k)
      if (!d[static_cast<size_t>(k)].points.empty()) return k;
    return -1;
  };
  const auto prevGroup = [&](int from) {
    for (int k = from - 1; k >= 0; --k)
      if (!d[static_cast<size_t>(k)].points.empty()) return k;
    return -1;
  };
  // At the origin neither the index nor the type is consulted: the step goes to point 0 of the
  // first group that has points, and nowhere if none has.
  if (g < 0) {
    const int first = nextGroup(-1);
    return first < 0 ? Place{} : At(first, 0);
  }
  const int last = LastIndex(d, g);
  switch (type) {
    case kPointerNext:
      if (i < last) return At(g, i + 1);
      if (const int n = nextGroup(g); n >= 0) return At(n, 0);
      return {};
    case kPointerLast:
      if (i != last && last >= 0) return At(g, last);
      if (const int n = nextGroup(g); n >= 0) return At(n, LastIndex(d, n));
      return {};
    case kPointerPrevious:
      if (i > 0) return At(g, i - 1);
      if (i < 0) return {};
      if (const int p = prevGroup(g); p >= 0) return At(p, LastIndex(d, p));
      return Place{-1, -1, false};
    case kPointerFirst:
      if (i != 0) return At(g, 0);
      if (const int p = prevGroup(g); p >= 0) return At(p, 0);
      return Place{-1, -1, false};
    default:
      return {};
  }
}

// The flag vector can be shorter than the point count. An index outside it counts as unflagged, so
// the searches need not resize it first.
bool Flagged(int i) {
  return i >= 0 && static_cast<size_t>(i) < g_NeedlePointSelection.size() &&
         g_NeedlePointSelection[static_cast<size_t>(i)] != 0;
}

// The in-element step over unflagged points: next and previous the nearest
// such index in their direction, last and first the farthest.
int StepWithin(int count, int i, int type) {
  // With five points, only index 2 flagged and the pointer at 1, next gives 3, last gives 4, and
  // previous and first both give 0. The current index itself is not a candidate, and -1 means no
  // move.
  switch (type) {
    case kPointerNext:
      for (int k = i + 1; k < count; ++k) if (!Flagged(k)) return k;
      return -1;
    case kPointerPrevious:
      for (int k = i - 1; k >= 0; --k) if (!Flagged(k)) return k;
      return -1;
    case kPointerLast:
      for (int k = count - 1; k > i; --k) if (!Flagged(k)) return k;
      return -1;
    case kPointerFirst:
      for (int k = 0; k < i; ++k) if (!Flagged(k)) return k;
      return -1;
    default:
      return -1;
  }
}

bool Same(const IntPoint& a, const IntPoint& b) { return a.x == b.x && a.y == b.y; }

// The Shift jump: a point at the position of (g, i). next the nearest
// following one, previous the nearest preceding one; last the highest
// index in the first place that holds one (the rest of the current group,
// then the following groups); first the lowest index in the first place
// (the part of the current group before the point, then the groups before).
Place JumpAcross(const Domain& d, int g, int i, int type, bool withinGroup, int wrap) {
  // Without a real current point there is no position to compare with. This also covers the origin
  // (group -1) and an index left over from a longer element.
  if (g < 0 || i < 0 || i > LastIndex(d, g)) return {};
  const IntPoint at = d[static_cast<size_t>(g)].points[static_cast<size_t>(i)];
  // Restricting the walk to one group narrows the bounds to g alone; the search loops below stay
  // the same for both cases.
  const int groups = withinGroup ? g + 1 : static_cast<int>(d.size());
  const int firstGroup = withinGroup ? g : 0;
  // The start point has to be excluded because it trivially lies at its own position. Flags are
  // indexed by point within a single element, so they are consulted just when the walk stays in
  // one group.
  const auto matches = [&](int k, int j) {
    if (k == g && j == i) return false;
    if (withinGroup && Flagged(j)) return false;
    return Same(d[static_cast<size_t>(k)].points[static_cast<size_t>(j)], at);
  };
  // Take a group whose points lie at P, Q, P, R, P. From index 0, next gives 2 and last gives 4,
  // even if later groups also hold P; from index 4, previous gives 2 and first gives 0. Later
  // groups are tried once the rest of the current one has no match.
  switch (type) {
    case kPointerNext: {
      for (int k = g; k < groups; ++k)
        for (int j = k == g ? i + 1 : 0; j <= LastIndex(d, k); ++j)
          if (matches(k, j)) return At(k, j);
      // The wrapped pass covers the groups from the start up to the current one and ends at index
      // i - 1, so together with the pass above each other point is tried once.
      if (wrap == 1 && !withinGroup)
        for (int k = 0; k <= g; ++k)
          for (int j = 0; j <= (k == g ? i - 1 : LastIndex(d, k)); ++j)
            if (matches(k, j)) return At(k, j);
      return {};
    }
    case kPointerPrevious:
      for (int k = g; k >= firstGroup; --k)
        for (int j = k == g ? i - 1 : LastIndex(d, k); j >= 0; --j)
          if (matches(k, j)) return At(k, j);
      return {};
    case kPointerLast:
      for (int k = g; k < groups; ++k)
        for (int j = LastIndex(d, k); j >= (k == g ? i + 1 : 0); --j)
          if (matches(k, j)) return At(k, j);
      return {};
    case kPointerFirst:
      for (int k = g; k >= firstGroup; --k)
        for (int j = 0; j <= (k == g ? i - 1 : LastIndex(d, k)); ++j)
          if (matches(k, j)) return At(k, j);
      return {};
    default:
      return {};
  }
}


// Kind and position must agree: while a shape or the origin is current this returns null, even if
// a sewing position is still stored.
CSewing* CurrentSewing(const CVRD42KDoc& doc) {
  return g_CurElementKind == 2 && g_CurSewingPos != nullptr ? doc.sewingList.GetAt(g_CurSewingPos)
                                                            : nullptr;
}

void RefreshKeyboardRows() {
  InputAidProvider& aids = Editor().inputAids();
  if (aids.KeyboardInputAccepted(kKeyboardCoordinateWindow) != 0)
    aids.FillKeyboardRowsFromSelection(-1);
}

// Makes needle point `index` of the element at `node` current (node null:
// the pattern origin, index -1).
void SetNeedlePlace(const CVRD42KDoc& doc, POSITION node, int index) {
  if (node == nullptr) {
    // The origin is represented as kind 2 with a null position, so this test avoids making it
    // current again when the pointer is already there.
    if (!(g_CurElementKind == 2 && g_CurSewingPos == nullptr)) MakeSewingCurrent(nullptr);
    g_CurNeedleIndex = -1;
    g_PickedElement = nullptr;
    if ((g_SubTool == kSubCopyCommands || g_SubTool == kSubMoveCommands) && g_ToolPickCount == 0)
      g_PickedCommand = g_DocCommandHead;
    HostRedraw();
    return;
  }
  // The element is switched just when it differs from the current one. The index is stored after
  // the switch, so the requested index is the one that stays.
  if (!(g_CurElementKind == 2 && g_CurSewingPos == node)) MakeSewingCurrent(node);
  CSewing* element = doc.sewingList.GetAt(node);
  g_CurNeedleIndex = index;
  g_PickedElement = element;
  // An index without a display point still becomes current, but the stored screen and data
  // coordinates then keep their earlier values.
  if (element != nullptr && index >= 0 &&
      static_cast<size_t>(index) < element->displayPoints.size()) {
    const IntPoint view = element->displayPoints[static_cast<size_t>(index)];
    const IntPoint data = NeedlePointPosition(*element, static_cast<size_t>(index));
    g_CurPointScreenX = view.x;
    g_CurPointScreenY = view.y;
    g_CurPointPosX = data.x;
    g_CurPointPosY = data.y;
    // For these tools the pointer supplies input point 1 as well: the screen position comes from
    // the display point, the data position from the element. Both describe the same needle point
    // and have to be set together.
    if (g_SubTool == kSubMoveNeedlePoint || g_SubTool == kSubAddNeedlePoint ||
        IsCommandPickMode() != 0) {
      if (static_cast<size_t>(index) < element->steps.size())
        g_CurPointStep = element->steps[static_cast<size_t>(index)];
      ToolInput in = SharedToolInput();
      SetInputPointScreen(in, 1, view);
      g_InputPointX = data.x;
      g_InputPointY = data.y;
      if (Editor().inputAids().KeyboardInputAccepted(kKeyboardAddMoveDialog) != 0)
        Editor().inputAids().ShowCursorOffset();
      if (!(g_ToolState == kStateNeedlePointTrace)) RefreshKeyboardRows();
    }
    // Until the first pick is made, the command to copy or move follows the pointer: it becomes
    // the head of the chain at the new needle point.
    if ((g_SubTool == kSubCopyCommands || g_SubTool == kSubMoveCommands) && g_ToolPickCount == 0)
      g_PickedCommand = CommandChainAt(*element, index);
  }
  HostRedraw();
}

// The element pointer over one list (shapes, point shapes): no wrap.
template <typename List>
void StepElement(const List& list, POSITION* current, int type, int kind) {
  // There is no entry from nothing here: with no current element, even next and first leave the
  // pointer alone.
  if (list.IsEmpty() || *current == nullptr) return;
  POSITION target = nullptr;
  POSITION at = *current;
  switch (type) {
    case kPointerNext: list.GetNext(at); target = at; break;
    case kPointerPrevious: list.GetPrev(at); target = at; break;
    case kPointerLast: target = list.GetTailPosition(); break;
    case kPointerFirst: target = list.GetHeadPosition(); break;
    default: return;
  }
  // Stepping past either end leaves a null target, and first or last may land on the current
  // element. Both cases end before the current element is cleared.
  if (target == nullptr || target == *current) return;
  // The target was found before this call, and kind and position are written after it, so the new
  // choice is what they hold when the element information is shown.
  ClearCurrentElement();
  g_CurElementKind = kind;
  *current = target;
  ShowCurrentElementInfo();
  // Decided at compile time from the list's element type: the picked shape and the pending pick
  // are handled for shapes, and the point-shape version leaves this block out.
  if constexpr (std::is_same_v<decltype(list.GetAt(target)), CShape*>) {
    g_PickedShape = list.GetAt(target);
    PointerAppliesToTool();
  }
  RefreshKeyboardRows();
  HostRedraw();
}

bool IsBackTack(const CVRD42KDoc& doc, POSITION node) {
  const CSewing* element = node != nullptr ? doc.sewingList.GetAt(node) : nullptr;
  return element != nullptr && element->kind == kSewBackTack;
}

// The element pointer over the sewing list.
void StepSewingElement(CVRD42KDoc& doc, int type) {
  auto& list = doc.sewingList;
  if (list.IsEmpty()) return;
  // While another kind is current, the sewing list counts as having no current element: next then
  // starts at the head, last goes to the tail, and previous and first do nothing.
  POSITION current = g_CurElementKind == 2 ? g_CurSewingPos : nullptr;
  const auto after = [&](POSITION p) { list.GetNext(p); return p; };
  const auto before = [&](POSITION p) { list.GetPrev(p); return p; };
  bool toNone = false;
  POSITION target = nullptr;
  switch (type) {
    case kPointerNext:
      target = current == nullptr ? list.GetHeadPosition() : after(current);
      if (target == nullptr) return;
      break;
    case kPointerLast:
      target = list.GetTailPosition();
      if (target == current) return;
      break;
    case kPointerPrevious:
    case kPointerFirst: {
      if (current == nullptr) return;
      // First deliberately leaves the target null, so it shares the handling of a previous step
      // from the head: it goes to the origin or to the first element, whatever the distance.
      target = type == kPointerPrevious ? before(current) : nullptr;
      if (target == nullptr) {
        // Before the first element: the origin where the tool lets the
        // pointer reach the start (the idle state, the sewing-order change
        // at its target step), else the first element.
        if (sq5::CurrentTool().PointerReachesStart())
          toNone = true;
        else target = list.GetHeadPosition();
        if (!toNone && target == current) return;
      }
      break;
    }
    default:
      return;
  }
  // The sewing-order window passes over back-tacks in the direction of
  // travel, turning at an end of the list.
  if (sq5::CurrentTool().PointerSkipsBackTacks() && !toNone && IsBackTack(doc, target)) {
    // First lands on the head and must search onwards from there, so it counts as forward; last
    // lands on the tail and searches back.
    const bool forward = type == kPointerNext || type == kPointerFirst;
    POSITION p = target;
    while (p != nullptr && IsBackTack(doc, p)) p = forward ? after(p) : before(p);
    // If the run of back-tacks reaches the end of the list, the search restarts from the target in
    // the other direction. With a sewing element A followed by a final back-tack, next from A runs
    // off the end, comes back to A and therefore changes nothing.
    if (p == nullptr) {
      p = target;
      while (p != nullptr && IsBackTack(doc, p)) p = forward ? before(p) : after(p);
    }
    if (p == nullptr || p == current) return;
    target = p;
  }
  if (toNone) {
    SetNeedlePlace(doc, nullptr, -1);
    // SetNeedlePlace leaves -1 for the origin, whereas the element pointer uses index 0 there too.
    // The null position is what marks the origin, and StepAcross ignores the index in that case.
    g_CurNeedleIndex = 0;
  } else {
    MakeSewingCurrent(target);
    g_CurNeedleIndex = 0;
    if (g_ToolState == kStateSewingOrderWindow)
      Editor().editCommands().SelectSewingOrderElement(list.GetAt(target));
  }
  PointerAppliesToTool();
  // Relies on PointerAppliesToTool having run just before. The redraw refreshes the coordinates
  // for point 0; the parameter then comes from the first easing command in that point's chain, or
  // stays 0 if the chain has none.
  if (g_SubTool == kSubEasing && g_ToolPickPending && !toNone) {
    g_CurNeedleIndex = 0;
    MovePointerSewing(kPointerRedraw);
    const CSewing* element = list.GetAt(target);
    const CMachine* head = element != nullptr ? CommandChainAt(*element, 0) : nullptr;
    g_CommandParameter = 0;
    for (const CMachine* c = head; c != nullptr; c = c->next)
      if (c->kind == kCmdEasing) {
        g_CommandParameter = c->parameter1;
        break;
      }
  }
  RefreshKeyboardRows();
  HostRedraw();
}

// The feed-speed tool: over the elements with a feed path.
void StepFeedPathElement(CVRD42KDoc& doc, int type) {
  auto& list = doc.sewingList;
  if (list.IsEmpty()) return;
  // An element qualifies by being a feed or by having a non-zero step 0, the entry that
  // NeedlePositions leaves out of its sums.
  const auto hasPath = [&](POSITION p) {
    const CSewing* e = list.GetAt(p);
    if (e == nullptr) return false;
    if (e->kind == kSewFeed) return true;
    return !e->steps.empty() && (e->steps[0].x != 0 || e->steps[0].y != 0);
  };
  const POSITION current = g_CurElementKind == 2 ? g_CurSewingPos : nullptr;
  POSITION p = nullptr;
  const bool forward = type == kPointerNext || type == kPointerFirst;
  if (type == kPointerNext) {
    p = current;
    if (p == nullptr) p = list.GetHeadPosition();
    else list.GetNext(p);
  } else if (type == kPointerLast) {
    p = list.GetTailPosition();
  } else if (type == kPointerPrevious) {
    p = current;
    if (p != nullptr) list.GetPrev(p);
  } else if (type == kPointerFirst) {
    p = list.GetHeadPosition();
  }
  // Each type has chosen a starting element; this moves on to the first one with a feed path. If
  // just elements 0 and 3 of five qualify, next from 0 gives 3, last also gives 3, and next from 3
  // runs off the end and changes nothing.
  while (p != nullptr && !hasPath(p)) {
    if (forward) list.GetNext(p);
    else list.GetPrev(p);
  }
  if (p == nullptr || p == current) return;
  MakeSewingCurrent(p);
  g_CurNeedleIndex = 0;
  PointerAppliesToTool();
}

// The shape-point and point-shape-point pointers (kind 1 or 3).
void StepShapePoint(CVRD42KDoc& doc, int type, bool jump) {
  const bool shapes = g_CurElementKind == 1;
  Domain d = shapes ? ShapeDomain(doc) : PointShapeDomain(doc);
  // Bound by reference so that the assignment further down moves the global position of whichever
  // kind is current.
  POSITION& current = shapes ? g_CurShapePos : g_CurPointShapePos;
  const int g = GroupOf(d, current);
  if (g < 0) return;
  const int i = g_CurNeedleIndex;
  Place to;
  if (g_SubTool == kSubDeleteShapePoint) {
    if (jump) {
      to = JumpAcross(d, g, i, type, true, 0);
    } else {
      const int k = StepWithin(static_cast<int>(d[static_cast<size_t>(g)].points.size()), i, type);
      if (k >= 0) to = At(g, k);
      if (to.valid) {
        // The flag travels with the pointer: it is taken off the old point and put on the new one.
        // Other flagged points were skipped by StepWithin and keep theirs.
        if (Flagged(i) && static_cast<size_t>(i) < g_NeedlePointSelection.size())
          g_NeedlePointSelection[static_cast<size_t>(i)] = 0;
        if (static_cast<size_t>(k) >= g_NeedlePointSelection.size())
          g_NeedlePointSelection.resize(static_cast<size_t>(k) + 1, 0);
        g_NeedlePointSelection[static_cast<size_t>(k)] = 1;
      }
    }
  } else {
    to = jump ? JumpAcross(d, g, i, type, false, 0) : StepAcross(d, g, i, type);
  }
  // Nothing has been written to the current place up to here, so a step without a target leaves
  // the pointer where it was.
  if (!to.valid || to.group < 0) return;
  current = d[static_cast<size_t>(to.group)].node;
  g_CurNeedleIndex = to.index;
  const IntPoint data = d[static_cast<size_t>(to.group)].points[static_cast<size_t>(to.index)];
  g_CurPointPosX = data.x;
  g_CurPointPosY = data.y;
  if (shapes) {
    const CShape* shape = doc.shapeList.GetAt(current);
    g_PickedShape = const_cast<CShape*>(shape);
    // The display points and the steps are each checked against their own size, because the index
    // was found from the data points and need not exist in the display points.
    if (shape != nullptr && static_cast<size_t>(to.index) < shape->displayPoints.size()) {
      g_CurPointScreenX = shape->displayPoints[static_cast<size_t>(to.index)].x;
      g_CurPointScreenY = shape->displayPoints[static_cast<size_t>(to.index)].y;
      if ((g_SubTool == kSubAddShapePoint || g_SubTool == kSubMoveShapePoint) &&
          static_cast<size_t>(to.index) < shape->points.size()) {
        g_CurPointStep = shape->points[static_cast<size_t>(to.index)];
        ToolInput in = SharedToolInput();
        SetInputPointScreen(in, 1, shape->displayPoints[static_cast<size_t>(to.index)]);
        g_InputPointX = data.x;
        g_InputPointY = data.y;
        if (Editor().inputAids().KeyboardInputAccepted(kKeyboardAddMoveDialog) != 0)
          Editor().inputAids().ShowCursorOffset();
      }
    }
  } else {
    const CPntShape* shape = doc.pointShapeList.GetAt(current);
    if (shape != nullptr && static_cast<size_t>(to.index) < shape->displayPoints.size()) {
      g_CurPointScreenX = shape->displayPoints[static_cast<size_t>(to.index)].x;
      g_CurPointScreenY = shape->displayPoints[static_cast<size_t>(to.index)].y;
    }
  }
  RefreshKeyboardRows();
  HostRedraw();
}

// Needle points within the current element: the delete tool (40, 46 at
// step 2) skips flagged points and moves the flag; the range tool (47 at
// step 2) steps by one to the ends.
void StepWithinSewing(CVRD42KDoc& doc, int type, bool range, bool jump) {
  CSewing* element = CurrentSewing(doc);
  if (element == nullptr) return;
  const int count = static_cast<int>(element->displayPoints.size());
  const int i = g_CurNeedleIndex;
  int k = -1;
  if (jump) {
    // A domain of one group keeps the jump inside this element. Passing !range then just decides
    // whether flagged points are skipped: the delete walk skips them, the range walk does not.
    Domain d{Group{g_CurSewingPos, NeedlePositions(*element)}};
    const Place to = JumpAcross(d, 0, i, type, !range, 0);
    if (to.valid) k = to.index;
  } else if (range) {
    switch (type) {
      case kPointerNext: k = i + 1 < count ? i + 1 : -1; break;
      case kPointerPrevious: k = i > 0 ? i - 1 : -1; break;
      case kPointerLast: k = i != count - 1 ? count - 1 : -1; break;
      case kPointerFirst: k = i != 0 ? 0 : -1; break;
      default: break;
    }
  } else {
    k = StepWithin(count, i, type);
  }
  // Also covers an element without points, where first in the range walk yields 0 although the
  // count is 0.
  if (k < 0 || k >= count) return;
  if (!range && !jump) {
    if (static_cast<size_t>(count) > g_NeedlePointSelection.size())
      g_NeedlePointSelection.resize(static_cast<size_t>(count), 0);
    // The old flag is cleared before the new one is set, so the number of flagged points does not
    // grow as the pointer moves. With 2 and 5 flagged and the pointer at 5, previous clears 5 and
    // flags 4; from 3 it would skip 2 and flag 1.
    if (i >= 0 && i < count) g_NeedlePointSelection[static_cast<size_t>(i)] = 0;
    g_NeedlePointSelection[static_cast<size_t>(k)] = 1;
    // The most recent pick follows the pointer. Its slot is the pick count minus one, limited to
    // the last entry: count 2 uses slot 1, and count 5 with three entries uses slot 2.
    if (g_ToolPickCount > 0 && !g_ToolPickIndexes.empty())
      g_ToolPickIndexes[static_cast<size_t>(g_ToolPickCount - 1) < g_ToolPickIndexes.size()
                            ? static_cast<size_t>(g_ToolPickCount - 1)
                            : g_ToolPickIndexes.size() - 1] = k;
  }
  SetNeedlePlace(doc, g_CurSewingPos, k);
}

// Sub-tool 115: steps over the commands of the chains.
void StepCommand(CVRD42KDoc& doc, int type) {
  g_HighlightedCommand = nullptr;
  // The old command is remembered and the global cleared first, so each path that returns early
  // leaves the pointer on the needle point with no command picked.
  CMachine* picked = g_PickedCommand;
  g_PickedCommand = nullptr;
  sq5::PublishCommandsChanged();
  CSewing* element = CurrentSewing(doc);
  CMachine* to = nullptr;
  const auto lastOf = [](CMachine* head) {
    while (head != nullptr && head->next != nullptr) head = head->next;
    return head;
  };
  // Suppose point 3 carries commands a and b, and point 4 none. Next from point 3 goes to a, then
  // b, then point 4; previous from there goes to b, a and then point 3 itself. First has no branch
  // here, so it falls through to the needle pointer.
  if (type == kPointerNext) {
    if (picked != nullptr) to = picked->next;
    else if (element != nullptr) to = CommandChainAt(*element, g_CurNeedleIndex);
  } else if (type == kPointerPrevious) {
    if (picked != nullptr) {
      to = picked->prev;
      if (to == nullptr) {  // back to the needle point itself
        HostRedraw();
        return;
      }
    } else {
      Domain d = SewingDomain(doc);
      const Place place = StepAcross(d, GroupOf(d, g_CurSewingPos), g_CurNeedleIndex,
                                     kPointerPrevious);
      if (place.valid && place.group >= 0) {
        const CSewing* e = doc.sewingList.GetAt(d[static_cast<size_t>(place.group)].node);
        if (e != nullptr) to = lastOf(CommandChainAt(*e, place.index));
      }
    }
  } else if (type == kPointerLast) {
    Domain d = SewingDomain(doc);
    const Place place = StepAcross(d, GroupOf(d, g_CurSewingPos),
                                   element != nullptr ? g_CurNeedleIndex : -1, kPointerLast);
    if (place.valid && place.group >= 0) {
      const CSewing* e = doc.sewingList.GetAt(d[static_cast<size_t>(place.group)].node);
      if (e != nullptr) to = lastOf(CommandChainAt(*e, place.index));
    }
  }
  // No command lies in that direction, so the pointer moves over needle points instead, starting
  // from the point the last command belonged to.
  if (to == nullptr) {
    MovePointerSewing(type);
    return;
  }
  g_PickedCommand = to;
  g_HighlightedCommand = to;
  g_CommandParameter = to->parameter1;
  // Element and needle index are taken from the command, so a later step starts at the point that
  // carries it, even when the command belongs to another element.
  if (to->owner != nullptr) {
    const POSITION node = doc.sewingList.Find(to->owner);
    if (node != nullptr && !(g_CurElementKind == 2 && g_CurSewingPos == node))
      MakeSewingCurrent(node);
    g_CurNeedleIndex = to->needleIndex;
    g_PickedElement = to->owner;
  }
  sq5::PublishCommandsChanged();
  HostRedraw();
}

}  // namespace

void PointerAppliesToTool() {
  const int sub = g_SubTool;
  // The flag is raised here and not lowered, so calling this for a sub-tool outside these lists
  // leaves a pending pick as it was.
  if (g_CurElementKind == 1 && g_CurShapePos != nullptr &&
      (sub == kSubSplitShape || sub == kSubOffsetShape || sub == kSubChangeShapeKind ||
       sub == kSubNormalSewing || sub == kSubZigzag || sub == kSubMultipleSewing ||
       sub == kSubStaggeredSewing))
    g_ToolPickPending = 1;
  // One of these tests is a range of sub-tool codes, so its meaning depends on their numeric
  // order: a code placed between the two ends is included without being named.
  if (g_CurElementKind == 2 && g_CurSewingPos != nullptr &&
      (sub == kSubBackTack || sub == kSubDeleteSewing ||
       (sub >= kSubSewingOrder && sub <= kSubFeedSpeed) || sub == kSubSewingDirection))
    g_ToolPickPending = 1;
}

void MovePointerSewing(int type) {
  CVRD42KDoc* doc = GetEditDoc();
  if (doc == nullptr) return;
  Domain d = SewingDomain(*doc);
  CSewing* element = CurrentSewing(*doc);
  // Group -1 covers both the origin and the case where a shape is current, so the first step from
  // either enters the pattern at its first point.
  const int g = element != nullptr ? GroupOf(d, g_CurSewingPos) : -1;
  const int i = g_CurNeedleIndex;
  Place to;
  switch (type) {
    // Goes back to the same place so that SetNeedlePlace recomputes the coordinates; at the origin
    // there is nothing to repeat.
    case kPointerRedraw:
      if (g >= 0) to = At(g, i);
      break;
    case kPointerLastOfAll:
    case kPointerFirstOfAll:
      for (int k = 0; k < static_cast<int>(d.size()); ++k) {
        // One loop serves both ends by mirroring the index: with three elements, last-of-all tries
        // 2, 1, 0. Elements without points are passed over.
        const int pick = type == kPointerFirstOfAll ? k : static_cast<int>(d.size()) - 1 - k;
        if (!d[static_cast<size_t>(pick)].points.empty()) {
          to = At(pick, type == kPointerFirstOfAll ? 0 : LastIndex(d, pick));
          break;
        }
      }
      break;
    default:
      if (g >= 0 && i < 0) {
        // At the origin before the element: every direction but previous
        // and first goes to its point 0.
        if (type == kPointerNext || type == kPointerLast) to = At(g, 0);
        break;
      }
      to = StepAcross(d, g, i, type);
      // StepAcross returns the same empty place for a missing target in either direction, so the
      // type has to be checked to tell the start of the pattern from its end.
      if (!to.valid && to.group == -1 && g >= 0 &&
          (type == kPointerPrevious || type == kPointerFirst)) {
        // Before the first point: the origin, in the command tools only.
        if (g_ToolState == kStateMachineCommand) {
          SetNeedlePlace(*doc, nullptr, -1);
          g_CurNeedleIndex = -1;
        }
        return;
      }
      break;
  }
  if (!to.valid || to.group < 0) return;
  SetNeedlePlace(*doc, d[static_cast<size_t>(to.group)].node, to.index);
}

void MovePointer(int type) {
  if (IsCommandPickMode() == 0 && g_PointerActive) return;
  CVRD42KDoc* doc = GetEditDoc();
  if (doc == nullptr) return;
  // Tested before the shape-point and needle switches, so the feed-speed tool steps over whole
  // elements whatever they say. While a shape is current it does not move.
  if (g_SubTool == kSubFeedSpeed) {
    if (CurrentSewing(*doc) != nullptr || g_CurElementKind != 1) StepFeedPathElement(*doc, type);
    return;
  }
  if (g_ShapePointPickActive) {
    if (g_CurElementKind == 1 || g_CurElementKind == 3) StepShapePoint(*doc, type, false);
    return;
  }
  if (!g_PointerOnNeedle) {
    switch (g_CurElementKind) {
      case 1: StepElement(doc->shapeList, &g_CurShapePos, type, 1); break;
      case 3: StepElement(doc->pointShapeList, &g_CurPointShapePos, type, 3); break;
      default: StepSewingElement(*doc, type); break;
    }
    return;
  }
  // The argument tells the tool whether a plain step (false) or a jump (true) is asked for, so it
  // may answer differently for the two.
  switch (sq5::CurrentTool().NeedlePointerWalk(false)) {
    case sq5::PointerWalk::kWithinElement: StepWithinSewing(*doc, type, false, false); break;
    case sq5::PointerWalk::kWithinRange: StepWithinSewing(*doc, type, true, false); break;
    case sq5::PointerWalk::kCommands: StepCommand(*doc, type); break;
    case sq5::PointerWalk::kAlongPattern: MovePointerSewing(type); break;
  }
}

void JumpPointer(int type, int wrap) {
  if (IsCommandPickMode() == 0 && g_PointerActive) return;
  CVRD42KDoc* doc = GetEditDoc();
  if (doc == nullptr) return;
  if (g_ShapePointPickActive) {
    if (g_CurElementKind == 1 || g_CurElementKind == 3) StepShapePoint(*doc, type, true);
    return;
  }
  if (!g_PointerOnNeedle) return;
  // Command and pattern walks have no jump of their own and go on to the search over the whole
  // pattern below, where the wrap value is used.
  switch (sq5::CurrentTool().NeedlePointerWalk(true)) {
    case sq5::PointerWalk::kWithinElement: StepWithinSewing(*doc, type, false, true); return;
    case sq5::PointerWalk::kWithinRange: StepWithinSewing(*doc, type, true, true); return;
    default: break;
  }
  if (g_ToolState == kStateMachineCommand && g_CommandInsertPosition == 3) return;
  Domain d = SewingDomain(*doc);
  const int g = CurrentSewing(*doc) != nullptr ? GroupOf(d, g_CurSewingPos) : -1;
  // From the origin the group is -1 and JumpAcross finds nothing, so a jump needs a current needle
  // point.
  const Place to = JumpAcross(d, g, g_CurNeedleIndex, type, false, wrap);
  if (!to.valid || to.group < 0) return;
  SetNeedlePlace(*doc, d[static_cast<size_t>(to.group)].node, to.index);
}

void PointerCommand(int type) {
  // The latched jump passes wrap 0, so a forward search ends at the last element.
  if (g_ShiftLatch) JumpPointer(type, 0);
  else MovePointer(type);
}

}  // namespace sq5
