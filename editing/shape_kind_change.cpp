/*
 * Changes a picked shape or sewing element into another kind while the document's lists stay
 * consistent. The tool holds one pick, checks at the finish that it is still listed, asks the
 * dialogs and passes the choice to ApplyShapeKindChange. That function opens the transaction,
 * backs up the machine commands if they are to be kept, and calls the converter that fits the
 * pick. The converters change the lists, the current element and g_EditChangeFlags directly, so
 * they rely on the caller's open transaction: a null result ends without a commit and the partial
 * changes are taken back.
 */
#include "editing/shape_kind_change.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "app/current_setting_block.h"
#include "app/document.h"
#include "app/document_globals.h"
#include "app/edit_transaction.h"
#include "app/editor_globals.h"
#include "app/layers.h"
#include "app/message_ids.h"
#include "app/settings.h"
#include "editing/editing_state.h"
#include "editing/element_delete.h"
#include "editing/join_neighbours.h"
#include "editing/machine_commands.h"
#include "editing/picks.h"
#include "editing/sewing_attributes.h"
#include "editing/sewing_creation.h"
#include "editing/shape_points.h"
#include "editing/shape_split.h"
#include "editing/shapes.h"
#include "editing/spline_conversion.h"
#include "view/edit_rules.h"
#include "view/finders.h"
#include "view/overlay_canvas.h"
#include "view/paint_state.h"
#include "view/tool_host.h"
#include "view/view_globals.h"

namespace sq5 {

namespace {

enum { kKindDialog = 115, kNormalDialog = 116, kFeedDialog = 141 };
// These are the values of ApplyShapeKindChange's choice argument, and the tool expects them in
// g_CurrentShapeKind when the kind dialog closes with 1. The value 2 has no change behind it; with
// a pick at hand it ends as "nothing to change".
enum Choice { kToPolyline = 0, kToSpline = 1, kToFeed = 3, kToPointShape = 4 };
// The cases the kind dialog offers its choices for.
enum { kPolylineBare = 0, kPolylineSewn = 1, kPolygonOrCompound = 2, kOpenSplineBare = 3,
       kFeedElement = 4, kPointSewingElement = 5 };

bool IsCompound(int kind) { return kind == kShapeOpenCompound || kind == kShapeClosedCompound; }
// Only the first entry decides: a null there counts as unsewn.
bool Sewn(const CShape& s) { return !s.sewings.empty() && s.sewings[0] != nullptr; }

// The shape's first sewing element when it is in the document.
CSewing* FirstSewing(const CShape& s) {
  // The pointer is looked up in the list before anyone follows it. A shape whose sewing is no
  // longer listed is thereby handled as an unsewn one.
  CVRD42KDoc* doc = GetEditDoc();
  if (doc == nullptr || !Sewn(s) || doc->sewingList.Find(s.sewings[0]) == nullptr) return nullptr;
  return s.sewings[0];
}

// Line points closer than 2 units to the point before them go (their step
// moves into the next one). 2 nothing dropped, 0 dropped, 1 the shape
// would be left too short.
int DropNearLinePoints(CShape& s) {
  // Works on the steps in place and tests the length last, so a return of 1 leaves the shape
  // already shortened. Points without a part keep -1 here and then touch no part count.
  std::vector<int> partOf(s.points.size(), -1);
  std::vector<char> line(s.points.size(), 0);
  if (s.segmentTable != nullptr) {
    int index = 0;
    const CMltLine& t = *s.segmentTable;
    for (size_t p = 0; p < t.segmentCounts.size(); ++p)
      for (int c = 0; c < t.segmentCounts[p] && static_cast<size_t>(index) < s.points.size(); ++c) {
        // With part counts 3 and 4, points 0 to 2 belong to part 0 and points 3 to 6 to part 1. If
        // both are line parts, points 2 and 6 stay as joints and the others may go.
        partOf[static_cast<size_t>(index)] = static_cast<int>(p);
        // A joint is kept (it is its part's last point).
        line[static_cast<size_t>(index)] =
            t.segmentKinds[p] == kSegmentPolyline && c + 1 < t.segmentCounts[p] ? 1 : 0;
        ++index;
      }
  } else if (s.kind == kShapePolyline || s.kind == kShapePolygon) {
    std::fill(line.begin(), line.end(), 1);
  }
  // The loop runs backwards so that an erase does not shift the points still to be tested, and
  // partOf and line keep matching. It ends at point 1, because point 0 holds a position and not a
  // step.
  int dropped = 0;
  for (size_t i = s.points.size(); i-- > 1;) {
    if (line[i] == 0) continue;
    const IntPoint d = s.points[i];
    // Both axes must be under 2: a step of (1, -1) goes, a step of (0, 2) stays.
    if (std::abs(d.x) >= 2 || std::abs(d.y) >= 2) continue;
    // The next point takes over the dropped step, so everything behind it stays in place. Steps
    // (1, 0) and (5, 0) become one step of (6, 0).
    if (i + 1 < s.points.size()) s.points[i + 1] = {s.points[i + 1].x + d.x, s.points[i + 1].y + d.y};
    else if (i == s.points.size() - 1) continue;  // the last point stays
    s.points.erase(s.points.begin() + static_cast<std::ptrdiff_t>(i));
    if (i < s.displayPoints.size())
      s.displayPoints.erase(s.displayPoints.begin() + static_cast<std::ptrdiff_t>(i));
    // The part counts must go on adding up to the number of points, or later parts would start at
    // the wrong index.
    if (s.segmentTable != nullptr && partOf[i] >= 0)
      --s.segmentTable->segmentCounts[static_cast<size_t>(partOf[i])];
    ++dropped;
  }
  s.pointCount = static_cast<int32_t>(s.points.size());
  // A polygon's last point repeats its first, so a triangle already has 4 points.
  const int least = s.kind == kShapePolygon ? 4 : 2;
  if (s.pointCount < least) return 1;
  return dropped > 0 ? 0 : 2;
}

// Expects a shape that Unchangeable has let through: that is why an open spline counts as bare
// without a test, and why the last line can stand for polygons and compounds alone.
int ShapeCase(const CShape& s) {
  if (s.kind == kShapePolyline) return Sewn(s) ? kPolylineSewn : kPolylineBare;
  if (s.kind == kShapeOpenSpline) return kOpenSplineBare;
  return kPolygonOrCompound;
}

// 1 when the picked shape's kind cannot be changed.
bool Unchangeable(const CShape& s) {
  // The least counts agree with the conversion in MakeShapeSpline: a polyline needs a corner
  // between its ends, a polygon three corners and the closing point.
  switch (s.kind) {
    case kShapeOpenSpline: return Sewn(s);
    case kShapePolyline: return s.pointCount < 3;
    case kShapePolygon: return s.pointCount < 4;
    default: return !IsCompound(s.kind);
  }
}

// The pick is either g_PickedShape or g_PickedElement, and setting one clears the other.
// Input().pickPending tells Finish that there is something to work on; it is cleared on each way
// out of Finish and by Cancel.
class ChangeShapeKind : public Tool {
 public:
  const char* Name() const override { return "shape-kind change"; }
  // No input points; a current shape is the pick already.
  void Begin(int) override {
    Input().pointCount = 0;
    if (CShape* shape = CurrentShapeElement()) {
      g_PickedShape = shape;
      g_PickedElement = nullptr;
      Input().pickPending = 1;
    }
  }
  // The input points and their figure.
  void Overlay(OverlayCanvas& canvas) override {
    canvas.ShapeInputFigure();
  }
  // An outline wins over a needle point at the same place; only when no shape is hit is a sewing
  // element looked for.
  AfterButtonUp ButtonUp(const ToolEvent& e) override {
    POSITION node = nullptr;
    if (CShape* shape = FindShapeOutlineAt(e.x, e.y, &node)) {
      MakeElementCurrent(1, shape);
      g_PickedShape = shape;
      g_PickedElement = nullptr;
      Input().pickPending = 1;
    } else {
      int index = -1;
      g_PickedShape = nullptr;
      g_PickedElement = FindPointUnderCursor(e.x, e.y, &node, &index);
      if (g_PickedElement != nullptr) Input().pickPending = 1;
    }
    HostRedraw();
    return AfterButtonUp::kRefreshEditState;
  }
  AfterFinish Finish(const ToolEvent&) override {
    if (Input().pickPending == 0) return AfterFinish::kEndInput;
    CVRD42KDoc* doc = GetEditDoc();
    CShape* shape = g_PickedShape;
    CSewing* element = shape == nullptr ? g_PickedElement : nullptr;
    // Both picks can be null while pickPending is still set, for instance when a second click hit
    // nothing. The current shape then stands in for the pick.
    if (shape == nullptr && element == nullptr && g_CurElementKind == 1 && doc != nullptr &&
        g_CurShapePos != nullptr)
      shape = doc->shapeList.GetAt(g_CurShapePos);
    // The pick dates from an earlier event, so it must be found in its list again before its kind
    // is read below.
    if (doc == nullptr || (shape != nullptr && doc->shapeList.Find(shape) == nullptr) ||
        (element != nullptr && doc->sewingList.Find(element) == nullptr) ||
        (shape == nullptr && element == nullptr)) {
      Input().pickPending = 0;
      return AfterFinish::kEndInput;
    }
    const bool refused = shape != nullptr ? Unchangeable(*shape)
                                          : element->kind != kSewFeed && element->kind != kSewPoint;
    if (refused) {
      ErrorBeep();
      HostMessage(kMsgKindNotChangeable);
      Input().pickPending = 0;
      return AfterFinish::kEndInput;
    }
    // Must be set before the kind dialog runs, since it tells the dialog which case it is to offer
    // choices for.
    g_DialogInputs.shapeChangeCase =
        shape != nullptr ? ShapeCase(*shape)
                         : (element->kind == kSewFeed ? kFeedElement : kPointSewingElement);
    // Starts as "nothing to change", so a dialog closed with anything but 1 leaves the pattern
    // unmarked. A sewing element needs the second dialog as it turns into normal sewing, a
    // polyline only on its way to a feed.
    int result = 2;
    if (HostRunDialog(kKindDialog) == 1) {
      if (element != nullptr) {
        if (HostRunDialog(kNormalDialog) == 1)
          result = ApplyShapeKindChange(1, nullptr, element, g_CurrentShapeKind);
      } else if (shape->kind == kShapePolyline && g_CurrentShapeKind == kToFeed) {
        if (HostRunDialog(kFeedDialog) == 1)
          result = ApplyShapeKindChange(0, shape, nullptr, kToFeed);
      } else {
        result = ApplyShapeKindChange(0, shape, nullptr, g_CurrentShapeKind);
      }
    }
    if (result == 0) g_PatternModified = 1;
    Input().pickPending = 0;
    HostRedraw();
    return AfterFinish::kEndInput;
  }
  void Cancel() override { Input().pickPending = 0; }
};

}  // namespace

Tool& ChangeShapeKindTool() {
  static ChangeShapeKind tool;
  return tool;
}

// Runs one conversion between Begin and Commit. All returns with 1 or 2 come before the Commit, so
// neither a failure nor an idle choice adds an undo step.
int ApplyShapeKindChange(int elementFlag, CShape* shape, CSewing* element, int choice) {
  EditTransaction edit(&SaveEditSnapshot);
  if (!edit.Begin()) return 1;
  BeginEdit();
  std::vector<CSewing*> owners;
  // A copy of the list, because the conversion may delete the shape or take elements out of its
  // own list before the commands are merged back.
  if (elementFlag != 0 && element != nullptr) owners = {element};
  else if (shape != nullptr) owners = shape->sewings;
  const bool keepCommands = g_McnResetMode != 0;
  if (keepCommands) {
    ClearCommandBackup();
    for (CSewing* e : owners) BackupCommands(e);
  }
  bool done = false;
  CSewing* feed = nullptr;
  if (elementFlag != 0 && element != nullptr) {
    // A feed can only become sewing along a polyline; a point-sewing element may take either form.
    if (choice == kToPolyline && (element->kind == kSewFeed || element->kind == kSewPoint))
      done = NewShapeFromSewing(element, kShapePolyline) != nullptr;
    else if (choice == kToSpline && element->kind == kSewPoint)
      done = NewShapeFromSewing(element, kShapeOpenSpline) != nullptr;
    else
      return 2;
  } else if (shape != nullptr) {
    const int kind = shape->kind;
    if (choice == kToSpline && (kind == kShapePolyline || kind == kShapePolygon || IsCompound(kind))) {
      bool changed = false;
      done = MakeShapeSpline(shape, &changed) != nullptr;
      if (done && !changed) return 2;
    } else if (choice == kToFeed && kind == kShapePolyline) {
      feed = ChangeShapeKindData(shape, kSewFeed);
      done = feed != nullptr;
    } else if (choice == kToPointShape && (kind == kShapePolyline || kind == kShapeOpenSpline)) {
      done = ConvertToPointShape(shape) != nullptr;
    } else {
      return 2;
    }
  }
  if (!done) return 1;
  if (keepCommands) {
    CVRD42KDoc* doc = GetEditDoc();
    // A feed replaces the shape's sewing, so the saved commands go to it. Otherwise each owner
    // gets its own back, provided it is still in the list after the conversion.
    if (feed != nullptr) {
      MergeCommandChains(feed, 1);
    } else {
      for (CSewing* e : owners)
        if (doc != nullptr && doc->sewingList.Find(e) != nullptr) MergeCommandChains(e, 0);
    }
    ClearCommandBackup();
  }
  // The mask holds the bits 4, 8, 0x40 and 0x80. A new feed sets 4 and so counts as changed sewing
  // data; the shape bits 1 and 0x10 alone give 0 here.
  if ((g_EditChangeFlags & 0xCC) != 0) g_SewingDataChanged = 1;
  edit.Commit();
  return 0;
}

// Cleans line points first, converts the whole shape or just its line parts, cuts a result that is
// too long, and rebuilds ends, screen points and sewing last, when the points are final.
CShape* MakeShapeSpline(CShape* shape, bool* changed) {
  *changed = false;
  if (shape == nullptr) return nullptr;
  CShape& s = *shape;
  // Uses the codes of DropNearLinePoints; 2 means that no point went, which also holds for shapes
  // without line parts.
  int dropped = 2;
  const bool lineParts =
      s.kind == kShapePolyline || s.kind == kShapePolygon ||
      (s.segmentTable != nullptr &&
       std::find(s.segmentTable->segmentKinds.begin(), s.segmentTable->segmentKinds.end(),
                 kSegmentPolyline) != s.segmentTable->segmentKinds.end());
  if (lineParts) {
    dropped = DropNearLinePoints(s);
    // A shape that would be left too short stays as it was (the caller's
    // transaction puts it back).
    if (dropped == 1) return nullptr;
  }
  const int n = s.pointCount;
  if ((s.kind == kShapePolyline && n > 2) || (s.kind == kShapePolygon && n > 3)) {
    ConvertToSplineWithCorners(s, 0, n - 1, nullptr);
  } else if (s.kind == kShapePolyline || s.kind == kShapePolygon) {
    // Too short to convert, yet dropped points are a change. A polyline with steps (1, 0) and (9,
    // 0) after its start shrinks to two points, stays a polyline and still goes on to the refresh.
    if (dropped != 0) return shape;
  } else if (ConvertPolylinePartsToSplines(s) == 1 && dropped == 2) {
    return shape;
  }
  *changed = true;
  if (s.pointCount > kMaxInputPoints) {
    // With 0 the work is finished and the shape now current is the result, so the refresh below is
    // skipped. Only a positive value goes on with this shape.
    const int split = SplitLongShape(shape, kMaxInputPoints);
    if (split < 0) return nullptr;
    if (split == 0) {
      CVRD42KDoc* doc = GetEditDoc();
      return doc != nullptr && g_CurShapePos != nullptr ? doc->shapeList.GetAt(g_CurShapePos)
                                                       : nullptr;
    }
  }
  s.startPoint = s.points.empty() ? IntPoint{0, 0} : s.points[0];
  s.endPoint = ShapePointAt(s, s.pointCount - 1);
  UpdateShapeScreenPoints(shape, nullptr);
  if (CSewing* e = FirstSewing(s)) {
    LoadAttributeSettings(*e);
    if (RegenerateSewing(shape, e) != 0) return nullptr;
  } else {
    // An unsewn shape is measured for the error code alone. The two corners are discarded, and
    // ShapeBoundingBox fills the stored ones below.
    IntPoint upper{}, lower{};
    if (const int code = GetShapeExtent(s, &upper, &lower); code != 0) {
      ShowErrorMessage(code);
      return nullptr;
    }
  }
  ShapeBoundingBox(shape, nullptr, &s.maxPoint, &s.minPoint);
  g_EditChangeFlags |= 0x10;
  MakeElementCurrent(1, shape);
  return shape;
}

// Finds the neighbours the feed must connect, lays its points from the end of the one before
// through the polyline to the start of the one after, and only then removes the old sewing and the
// shape.
CSewing* ChangeShapeKindData(CShape* shape, int sewingKind) {
  CVRD42KDoc* doc = GetEditDoc();
  if (doc == nullptr || shape == nullptr || sewingKind != kSewFeed) return nullptr;
  CSewing* old = FirstSewing(*shape);
  POSITION anchor = nullptr;
  CSewing* next = nullptr;
  if (old != nullptr) {
    POSITION at = doc->sewingList.Find(old);
    anchor = at;
    doc->sewingList.GetPrev(anchor);
    // One more neighbour is stepped over on a side whose backTackFlags bit is set. In a list A, T,
    // old, U, B with both bits set, the anchor is A and the next element B.
    if (old->baseElement == nullptr && (old->backTackFlags & 1) != 0 && anchor != nullptr)
      doc->sewingList.GetPrev(anchor);
    POSITION after = at;
    doc->sewingList.GetNext(after);
    if (old->baseElement == nullptr && (old->backTackFlags & 2) != 0 && after != nullptr)
      doc->sewingList.GetNext(after);
    next = after != nullptr ? doc->sewingList.GetAt(after) : nullptr;
  } else {
    // Without sewing to replace, the feed goes behind the current element, or to the head of an
    // empty list.
    if (CheckSewingInsertPosition() != 0) return nullptr;
    anchor = doc->sewingList.IsEmpty() ? nullptr : g_CurSewingPos;
    POSITION after = anchor;
    if (after != nullptr) doc->sewingList.GetNext(after);
    else after = doc->sewingList.GetHeadPosition();
    next = after != nullptr ? doc->sewingList.GetAt(after) : nullptr;
  }
  IntPoint from{0, 0};
  if (anchor != nullptr) from = doc->sewingList.GetAt(anchor)->endPoint;
  else GetLayerOffset(&from, 0);
  std::vector<IntPoint> points = ShapeAbsolutePoints(*shape);
  // End points are added only where there is a gap. From (0, 0) through (10, 0) and (20, 0) to a
  // next start of (20, 5), the feed has four points with the steps (0, 0), (10, 0), (10, 0), (0,
  // 5).
  if (!points.empty() && points.front() != from) points.insert(points.begin(), from);
  if (next != nullptr && !points.empty() && next->startPoint != points.back())
    points.push_back(next->startPoint);
  CSewing* feed = NewSewing();
  if (feed == nullptr) {
    ShowErrorMessage(3);
    return nullptr;
  }
  feed->flag = 1;
  feed->kind = kSewFeed;
  feed->needleCount = static_cast<int32_t>(points.size());
  feed->startPoint = points.empty() ? from : points.front();
  feed->steps.assign(points.size(), IntPoint{0, 0});
  for (size_t i = 1; i < points.size(); ++i)
    feed->steps[i] = {points[i].x - points[i - 1].x, points[i].y - points[i - 1].y};
  feed->pointCodes.assign(points.size(), 0);
  RefreshSewingGeometry(*feed);
  // Until it is inserted the feed belongs to this function, so a failure here has to delete it.
  if (NewSewingAttribute(*feed, 1) == nullptr) {
    delete feed;
    ShowErrorMessage(3);
    return nullptr;
  }
  // The feed is in place before the element it replaces goes.
  const POSITION feedPos = anchor != nullptr ? doc->sewingList.InsertAfter(anchor, feed)
                                             : doc->sewingList.AddHead(feed);
  g_EditChangeFlags |= 4;
  if (old != nullptr) {
    // The old element leaves the shape's list before it is deleted, so DeleteShape below does not
    // meet a dead pointer. Its needles leave the stitch total, and the feed's are not added.
    shape->sewings.erase(shape->sewings.begin());
    shape->sewingCount = static_cast<uint8_t>(shape->sewings.size());
    g_TotalStitchCount -= old->needleCount;
    DeleteSewing(old);
  }
  // Deleting the old element may have changed the list, hence the second lookup. The feed now ends
  // where the next element starts, so that element's first step becomes zero.
  if (next != nullptr && doc->sewingList.Find(next) != nullptr && !next->steps.empty()) {
    next->steps[0] = {0, 0};
    g_EditChangeFlags |= 0x40;
  }
  DeleteShape(shape);
  g_CurSewingPos = feedPos;
  MakeElementCurrent(2, feed);
  return feed;
}

// Builds the shape first and the sewing along it second. A spline also begins as a polyline and is
// converted while still outside the document.
CShape* NewShapeFromSewing(CSewing* element, int kind) {
  CVRD42KDoc* doc = GetEditDoc();
  if (doc == nullptr || element == nullptr || element->steps.empty()) return nullptr;
  std::vector<IntPoint> list{element->startPoint};
  // The first entry is a position and the rest are steps, so steps[0] is skipped. A start of (5,
  // 5) with steps (0, 0), (3, 0), (0, 4) gives (5, 5), (3, 0), (0, 4) and a count of 3; the zero
  // entry added next is not counted.
  for (size_t i = 1; i < element->steps.size(); ++i) list.push_back(element->steps[i]);
  const int count = static_cast<int>(list.size());
  list.push_back({0, 0});
  CShape* shape = NewShapeFromPoints(kShapePolyline, count, list.data(), 0, nullptr);
  if (shape == nullptr) return nullptr;
  if (kind == kShapeOpenSpline) {
    ConvertToSplineWithCorners(*shape, 0, shape->pointCount - 1, nullptr);
    shape->kind = kShapeOpenSpline;
    UpdateShapeScreenPoints(shape, nullptr);
    IntPoint upper{}, lower{};
    if (const int code = GetShapeExtent(*shape, &upper, &lower); code != 0) {
      if (code == 2 || code == 4 || code == 10) HostMessage(kMsgShapeInvalid);
      else ShowErrorMessage(code);
      // Not yet in the shape list, so a plain delete is enough; after AddTail the failure path has
      // to use DeleteShape.
      delete shape;
      return nullptr;
    }
    shape->maxPoint = upper;
    shape->minPoint = lower;
  }
  doc->shapeList.AddTail(shape);
  g_EditChangeFlags |= 1;
  // Kept because the regeneration can overwrite both: the kind is put back on failure, and kind
  // and count are needed for the stitch total.
  const int oldKind = element->kind;
  const int oldCount = element->needleCount;
  element->kind = kSewNormal;
  if (RegenerateSewing(shape, element) != 0) {
    element->kind = static_cast<uint8_t>(oldKind);
    DeleteShape(shape);
    return nullptr;
  }
  // Read again after the regeneration: an element that is point sewing at this stage gets no link
  // to the shape.
  if (element->kind != kSewPoint) {
    shape->sewings = {element};
    shape->sewingCount = 1;
    element->sourceShape = shape;
  }
  if (NewSewingAttribute(*element, 1) == nullptr) return nullptr;
  // A feed's needles were not stitches before.
  if (oldKind == kSewFeed) g_TotalStitchCount += oldCount;
  MakeElementCurrent(1, shape);
  return shape;
}

// Turns the steps into positions, since a point sequence stores positions. For a spline (0, 0),
// (10, 0), (10, 0), (20, 0) gives three points; a polyline keeps its repeated points.
CPntShape* ConvertToPointShape(CShape* shape) {
  CVRD42KDoc* doc = GetEditDoc();
  if (doc == nullptr || shape == nullptr) return nullptr;
  std::vector<IntPoint> points;
  const std::vector<IntPoint> abs = ShapeAbsolutePoints(*shape);
  for (size_t i = 0; i < abs.size(); ++i) {
    // The doubled points of a spline's corners are one point.
    if (i > 0 && shape->kind == kShapeOpenSpline && abs[i] == abs[i - 1]) continue;
    points.push_back(abs[i]);
  }
  CPntShape* pointShape = NewPointShapeFromPoints(static_cast<int>(points.size()), points.data());
  if (pointShape == nullptr) return nullptr;
  doc->pointShapeList.AddTail(pointShape);
  DeleteShape(shape);
  MakeElementCurrent(3, pointShape);
  return pointShape;
}

}  // namespace sq5
