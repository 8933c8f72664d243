/*
 * Removes sewing elements, shapes, point shapes and machine commands from the pattern and repairs
 * what pointed at them. DeleteElements drives the command: it collects the selection, runs the
 * dialog, checks the range for a relative deletion, opens an undo transaction and then calls the
 * element-level removals. Those move the current position off the element, mend back-tack flags
 * and the path to the next element, and free the element last. They report what changed through
 * bits in g_EditChangeFlags, which DeleteElements clears at the start and reads at the end.
 * SelectAfterDelete must follow, because a removal can leave the current position empty.
 */
#include "editing/element_delete.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "app/document.h"
#include "app/edit_transaction.h"
#include "app/editor_globals.h"
#include "app/current_setting_block.h"
#include "app/document_globals.h"
#include "app/layers.h"
#include "app/message_ids.h"
#include "app/model_conformance.h"
#include "app/notifications.h"
#include "app/pattern_header.h"
#include "editing/area_selection.h"
#include "editing/join_neighbours.h"
#include "editing/shape_points.h"
#include "kernel/rounding.h"
#include "view/command_marks_restack.h"
#include "view/command_router.h"
#include "view/edit_rules.h"
#include "view/editor_context.h"
#include "view/identical_points.h"
#include "view/marks_points.h"
#include "view/paint_state.h"
#include "view/tool_host.h"
#include "view/tool_ids.h"
#include "view/tool_selector.h"
#include "view/tool_table.h"
#include "view/view_globals.h"

namespace sq5 {

namespace {

constexpr int kDeleteDialog = 101;

IntPoint LayerOrigin() {
  IntPoint o{0, 0};
  GetLayerOffset(&o, 0);
  return o;
}

// The list position before (else after, for shapes and point shapes) the
// element becomes the list's current one, before the element goes.
template <class T>
POSITION MoveCurrentOff(CTypedPtrList<T*>& list, T* element, bool after) {
  // An unlisted element gives null. So does the first element when `after` is false, which is how
  // the sewing removals call it; an empty sewing position then stands for the origin.
  POSITION pos = list.Find(element);
  if (pos == nullptr) return nullptr;
  // GetPrev and GetNext move the position they are given, so each direction needs its own copy.
  POSITION prev = pos, next = pos;
  list.GetPrev(prev);
  list.GetNext(next);
  if (prev != nullptr) return prev;
  return after ? next : nullptr;
}

// The needle points end where the element before ends (the layer origin for
// the first element).
IntPoint PreviousEnd(CVRD42KDoc& doc, POSITION pos) {
  // Works on a copy of the position, since GetPrev steps it back; null after the step means the
  // element was the first.
  POSITION prev = pos;
  doc.sewingList.GetPrev(prev);
  return prev != nullptr ? doc.sewingList.GetAt(prev)->endPoint : LayerOrigin();
}

// A back-tack's main element loses the side the back-tack was on.
void DetachBackTack(CVRD42KDoc& doc, POSITION pos, CSewing* element) {
  // Acts only on a back-tack, which has a base element and carries the one side it sits on: 1
  // before the main element, 2 after it.
  if (element->baseElement == nullptr ||
      (element->backTackFlags != 1 && element->backTackFlags != 2))
    return;
  POSITION at = pos;
  // A back-tack before its main element finds it as the next in the list, one after it as the
  // previous.
  if (element->backTackFlags == 1) doc.sewingList.GetNext(at);
  else doc.sewingList.GetPrev(at);
  if (at == nullptr) return;
  CSewing* main = doc.sewingList.GetAt(at);
  // The neighbour must be the very element the back-tack belongs to; another element's flags are
  // left alone.
  if (main != element->baseElement) return;
  // With a single back-tack nothing remains, so the flags become 0. With both (3) the other side
  // stays: removing side 1 leaves 3 - 1 = 2, removing side 2 leaves 1.
  if (main->backTackFlags == 1 || main->backTackFlags == 2) main->backTackFlags = 0;
  else if (main->backTackFlags == 3)
    main->backTackFlags = static_cast<uint8_t>(3 - element->backTackFlags);
}

// Removes a listed element and frees it with its attribute and commands.
void Destroy(CVRD42KDoc& doc, CSewing* element) {
  // Commands go first, while the element is still whole and listed. Taking it out of the list and
  // out of its shape must come before the free, or both would keep a dangling pointer.
  DeleteSewingCommands(doc, *element);
  if (POSITION pos = doc.sewingList.Find(element)) {
    // A list position is no longer valid once its entry is removed, so a current position still on
    // this element is emptied.
    if (g_CurSewingPos == pos) g_CurSewingPos = nullptr;
    doc.sewingList.RemoveAt(pos);
  }
  UnlinkFromGroup(element);
  delete element->attribute;
  element->attribute = nullptr;
  delete element;
  g_SewingRepaintList.clear();
  ResetPointMarkers();
  g_EditChangeFlags |= 0x40;
}

void DeleteCommandChainAtPatternLevel(CVRD42KDoc& doc) {
  // The guard bounds the loop by the list's size, so it ends even if the head does not advance:
  // with 3 listed commands there are at most 4 passes. Both heads, the global and the one in the
  // header, are then emptied together.
  int guard = static_cast<int>(doc.commandList.GetCount()) + 1;
  while (g_DocCommandHead != nullptr && guard-- > 0) DeleteMachineCommand(doc, g_DocCommandHead);
  g_DocCommandHead = nullptr;
  doc.header.docCommandHead = nullptr;
}

// The edges count as inside. Without a band the answer is false, so DeleteElements has to ask
// before it resets bandUsed.
bool InBand(IntPoint p) {
  const AreaSelectionState& a = g_AreaSelection;
  return a.bandUsed != 0 && p.x >= a.bandLower.x && p.x <= a.bandUpper.x &&
         p.y >= a.bandLower.y && p.y <= a.bandUpper.y;
}

// Commands do not count as content here; DeleteElements uses this to drop a pattern-level chain
// that has no elements left.
bool DocumentEmpty(const CVRD42KDoc& doc) {
  return doc.shapeList.IsEmpty() && doc.sewingList.IsEmpty() && doc.pointShapeList.IsEmpty();
}

}  // namespace

// The back-tack of `main` on one side (1 before it, 2 after it), or null.
CSewing* BackTackOf(CVRD42KDoc& doc, const CSewing* main, int side) {
  // Find takes a non-const pointer; the element is only looked up, not changed.
  POSITION pos = doc.sewingList.Find(const_cast<CSewing*>(main));
  if (pos == nullptr) return nullptr;
  if (side == 1) doc.sewingList.GetPrev(pos);
  else doc.sewingList.GetNext(pos);
  if (pos == nullptr) return nullptr;
  CSewing* b = doc.sewingList.GetAt(pos);
  // The neighbour counts only if it is a back-tack made for this very element, so an adjacent
  // back-tack of another element gives null.
  return b->kind == kSewBackTack && b->baseElement == main ? b : nullptr;
}

// The kind decides which attribute class is read, so kind and attribute must still match when this
// is called. A missing attribute gives 0, like a kind that has no case here.
int SewingSpeedOf(const CSewing& element) {
  switch (element.kind) {
    case kSewPoint: case kSewBackTack:
      if (auto* a = element.AttributeAs<CAtrPntSew>()) return a->speed;
      break;
    case kSewNormal:
      if (auto* a = element.AttributeAs<CAtrNormal>()) return a->speed;
      break;
    case kSewZigzag: case kSewStaggered:
      if (auto* a = element.AttributeAs<CAtrJigzag>()) return a->speed;
      break;
    case kSewSatin: case kSewHorizontalZigzag:
      if (auto* a = element.AttributeAs<CAtrSaten>()) return a->speed;
      break;
    case kSewAreaTatami:
      if (auto* a = element.AttributeAs<CAtrTatami>()) return a->speed;
      break;
    default:
      break;
  }
  return 0;
}

void UnlinkFromGroup(CSewing* element) {
  if (element == nullptr || element->sourceShape == nullptr) return;
  CShape* shape = element->sourceShape;
  auto& list = shape->sewings;
  // Only the shape's side of the link is searched; the loop stops at the first match. The count is
  // then taken from the list again so that the two cannot drift apart.
  for (size_t k = list.size(); k-- > 0;)
    if (list[k] == element) {
      list.erase(list.begin() + static_cast<std::ptrdiff_t>(k));
      break;
    }
  shape->sewingCount = static_cast<uint8_t>(list.size());
  element->sourceShape = nullptr;
  g_EditChangeFlags |= 0x40;
}

// The offset is subtracted, so a positive dx moves the shape towards smaller x. Box, start, end
// and the first point entry are shifted here, the later entries are left as they are, and the
// screen points are then brought up to date.
void OffsetShape(CShape* shape, int dx, int dy) {
  if (shape == nullptr) return;
  shape->maxPoint = {shape->maxPoint.x - dx, shape->maxPoint.y - dy};
  shape->minPoint = {shape->minPoint.x - dx, shape->minPoint.y - dy};
  shape->startPoint = {shape->startPoint.x - dx, shape->startPoint.y - dy};
  shape->endPoint = {shape->endPoint.x - dx, shape->endPoint.y - dy};
  if (!shape->points.empty()) shape->points[0] = {shape->points[0].x - dx, shape->points[0].y - dy};
  UpdateShapeScreenPoints(shape, nullptr);
  g_EditChangeFlags |= 0x10;
}

void ShiftFollowingElements(CSewing* element, int dx, int dy) {
  CVRD42KDoc* doc = GetEditDoc();
  if (doc == nullptr) return;
  POSITION pos = doc->sewingList.Find(element);
  if (pos == nullptr) return;
  // Steps past the element itself, which keeps its place; the shift starts with its successor.
  doc->sewingList.GetNext(pos);
  std::vector<CShape*> moved;
  while (pos != nullptr) {
    CSewing* e = doc->sewingList.GetNext(pos);
    // Only the start is shifted by hand; the geometry is then refreshed from it, and the command
    // marks are restacked after that.
    e->startPoint = {e->startPoint.x - dx, e->startPoint.y - dy};
    RefreshSewingGeometry(*e);
    RestackCommandMarks(e);
    // Several elements can share one shape. The list of shapes already moved keeps such a shape
    // from being shifted once per element.
    if (e->sourceShape != nullptr &&
        std::find(moved.begin(), moved.end(), e->sourceShape) == moved.end()) {
      OffsetShape(e->sourceShape, dx, dy);
      moved.push_back(e->sourceShape);
    }
  }
  g_EditChangeFlags |= 0x40;
}

int DeleteSewing(CSewing* element) {
  CVRD42KDoc* doc = GetEditDoc();
  if (doc == nullptr) return 0;
  POSITION pos = doc->sewingList.Find(element);
  if (pos == nullptr) return 0;
  // Done while the element is still listed, since its neighbours are found through its own
  // position.
  g_CurSewingPos = MoveCurrentOff(doc->sewingList, element, false);
  DetachBackTack(*doc, pos, element);
  // Only a main element takes its back-tacks along; a back-tack deleted by itself has a base
  // element and was dealt with by DetachBackTack.
  if (element->baseElement == nullptr && element->backTackFlags >= 1 &&
      element->backTackFlags <= 3) {
    for (int side : {1, 2}) {
      if ((element->backTackFlags & side) == 0) continue;
      if (CSewing* b = BackTackOf(*doc, element, side)) {
        // The current position was just set to the element before, which is this back-tack, so it
        // has to step back once more before the back-tack is freed.
        if (side == 1) g_CurSewingPos = MoveCurrentOff(doc->sewingList, b, false);
        Destroy(*doc, b);
      }
    }
  }
  // The element after it keeps its absolute position.
  pos = doc->sewingList.Find(element);
  POSITION next = pos;
  doc->sewingList.GetNext(next);
  if (next != nullptr) {
    CSewing* n = doc->sewingList.GetAt(next);
    // Read after the back-tacks are gone, so it is the end of the element that will really come
    // before the next one.
    const IntPoint from = PreviousEnd(*doc, pos);
    // The first step is measured from the new predecessor. If that ends at (10,0) and the next
    // element starts at (40,0), the step becomes (30,0) and the stitches stay where they were.
    if (!n->steps.empty()) n->steps[0] = {n->startPoint.x - from.x, n->startPoint.y - from.y};
  }
  Destroy(*doc, element);
  return 1;
}

int DeleteSewingKeepNeighbours(CSewing* element) {
  CVRD42KDoc* doc = GetEditDoc();
  if (doc == nullptr) return 0;
  POSITION pos = doc->sewingList.Find(element);
  if (pos == nullptr) return 0;
  g_CurSewingPos = MoveCurrentOff(doc->sewingList, element, false);
  POSITION next = pos;
  doc->sewingList.GetNext(next);
  IntPoint d{0, 0};
  if (next != nullptr) {
    const IntPoint from = PreviousEnd(*doc, pos);
    // The displacement is the distance from the previous end to this element's end. With ends at x
    // = 10 and x = 40 it is 30, so a follower starting at 45 moves to 15 and is still 5 away from
    // its predecessor; its first step needs no change.
    d = {element->endPoint.x - from.x, element->endPoint.y - from.y};
  }
  // Must run before Destroy, because the followers are found from the element's place in the list.
  ShiftFollowingElements(element, d.x, d.y);
  DetachBackTack(*doc, pos, element);
  Destroy(*doc, element);
  return 1;
}

void DeleteShape(CShape* shape) {
  CVRD42KDoc* doc = GetEditDoc();
  if (doc == nullptr || shape == nullptr) return;
  POSITION pos = doc->shapeList.Find(shape);
  if (pos == nullptr) return;
  g_CurShapePos = MoveCurrentOff(doc->shapeList, shape, true);
  delete shape->segmentTable;
  shape->segmentTable = nullptr;
  // The sewing elements outlive their shape: each becomes point sewing with its steps and speed
  // kept. Their link is emptied directly, as UnlinkFromGroup would erase from the list being
  // walked.
  for (size_t k = shape->sewings.size(); k-- > 0;) {
    CSewing* e = shape->sewings[k];
    auto* attribute = NewAtrPntSew();
    // The speed is read before the kind changes and the old attribute is freed, since
    // SewingSpeedOf picks the attribute class by kind.
    if (attribute != nullptr) attribute->speed = SewingSpeedOf(*e);
    e->kind = kSewPoint;
    delete e->attribute;
    e->attribute = attribute;
    e->sourceShape = nullptr;
    g_EditChangeFlags |= 0x40;
  }
  shape->sewings.clear();
  shape->sewingCount = 0;
  doc->shapeList.RemoveAt(doc->shapeList.Find(shape));
  delete shape;
  if (doc->shapeList.IsEmpty()) g_CurShapePos = nullptr;
  g_ShapeRepaintList.clear();
  ResetPointMarkers();
  g_EditChangeFlags |= 0x10;
}

void DeletePointShape(CPntShape* pointShape) {
  CVRD42KDoc* doc = GetEditDoc();
  if (doc == nullptr || pointShape == nullptr) return;
  POSITION pos = doc->pointShapeList.Find(pointShape);
  if (pos == nullptr) return;
  // With `after` true the first point shape hands the current position to the next one, so it is
  // empty only when none remains.
  g_CurPointShapePos = MoveCurrentOff(doc->pointShapeList, pointShape, true);
  doc->pointShapeList.RemoveAt(pos);
  delete pointShape;
  g_PointShapeRepaintList.clear();
  ResetPointMarkers();
  g_EditChangeFlags |= 0x20;
}

int CheckRelativeDeleteRange(CSewing* element, IntPoint* offset) {
  CVRD42KDoc* doc = GetEditDoc();
  if (doc == nullptr) return 0;
  POSITION pos = doc->sewingList.Find(element);
  if (pos == nullptr) return 0;
  // The displacement of the deleted element accumulates over the selection;
  // every element after it (and its shape) moves back by the sum at most.
  const IntPoint from = PreviousEnd(*doc, pos);
  *offset = {offset->x + element->endPoint.x - from.x, offset->y + element->endPoint.y - from.y};
  // Both limits are allowed values. The subtraction is done in 64 bits, so it cannot wrap round
  // before it is compared.
  const auto fits = [](int64_t v) { return v >= -kEditRangeLimit && v <= kEditRangeLimit; };
  const auto boxFits = [&](IntPoint lo, IntPoint hi) {
    return fits(int64_t{lo.x} - offset->x) && fits(int64_t{lo.y} - offset->y) &&
           fits(int64_t{hi.x} - offset->x) && fits(int64_t{hi.y} - offset->y);
  };
  // Starts behind the element, which is about to go. The first box that does not fit ends the
  // check with a message, and the caller must then delete nothing.
  doc->sewingList.GetNext(pos);
  while (pos != nullptr) {
    const CSewing* e = doc->sewingList.GetNext(pos);
    if (!boxFits(e->minPoint, e->maxPoint)) {
      HostMessage(kMsgSystemEditSizeExceeded);
      return 1;
    }
    if (e->sourceShape != nullptr && !boxFits(e->sourceShape->minPoint, e->sourceShape->maxPoint)) {
      HostMessage(kMsgSystemEditSizeExceeded);
      return 2;
    }
  }
  return 0;
}

void SelectAfterDelete() {
  CVRD42KDoc* doc = GetEditDoc();
  if (doc == nullptr) return;
  const auto lastShape = [&] {
    ClearCurrentElement();
    g_CurElementKind = 1;
    g_CurShapePos = doc->shapeList.GetTailPosition();
  };
  const auto lastSewing = [&] {
    ClearCurrentElement();
    g_CurElementKind = 2;
    g_CurSewingPos = doc->sewingList.GetTailPosition();
  };
  const auto lastPointShape = [&] {
    ClearCurrentElement();
    g_CurElementKind = 3;
    g_CurPointShapePos = doc->pointShapeList.GetTailPosition();
  };
  bool none = false;
  const bool shapes = !doc->shapeList.IsEmpty(), sewings = !doc->sewingList.IsEmpty(),
             points = !doc->pointShapeList.IsEmpty();
  switch (g_CurElementKind) {
    case 1:
      if (shapes) {
        // A position that survived the removal is kept; otherwise the last shape becomes current.
        // When no shape is left, the choice falls to sewing elements and then to point shapes.
        if (g_CurShapePos == nullptr) g_CurShapePos = doc->shapeList.GetTailPosition();
      } else if (sewings) lastSewing();
      else if (points) lastPointShape();
      else none = true;
      break;
    case 3:
      if (points) {
        if (g_CurPointShapePos == nullptr) g_CurPointShapePos = doc->pointShapeList.GetTailPosition();
      } else if (sewings) lastSewing();
      else if (shapes) lastShape();
      else none = true;
      break;
    default:
      // A sewing element (or none): an empty position stands at the origin.
      if (sewings && g_CurElementKind == 2) break;
      if (sewings) lastSewing();
      else if (shapes) lastShape();
      else if (points) lastPointShape();
      else none = true;
      break;
  }
  if (none) {
    ClearCurrentElement();
    g_CurElementKind = 0;
    sq5::PublishDocumentData(1);
  }
  ShowNeedleTotal(*doc);
  sq5::PublishCurrentElementChanged();
  int points_ = 0;
  // The point count is shown for shapes and point shapes only; a sewing element or an empty
  // document shows 0.
  if (g_CurElementKind == 1 && g_CurShapePos != nullptr)
    points_ = doc->shapeList.GetAt(g_CurShapePos)->pointCount;
  if (g_CurElementKind == 3 && g_CurPointShapePos != nullptr)
    points_ = doc->pointShapeList.GetAt(g_CurPointShapePos)->pointCount;
  HostSetBarField(kBarFieldShapePoints, std::to_string(points_));
}

void DeleteElements() {
  const IntPoint origin = LayerOrigin();
  ReleaseAllTools(0);
  SetToolState(kStateDeleteArea, kNoSubTool);
  const int collected = CollectElementsInArea();
  if (collected == kCollectNothing) {
    ResetToolState(2);
    return;
  }
  CVRD42KDoc* doc = GetEditDoc();
  if (doc == nullptr) {
    ResetToolState(2);
    return;
  }
  // Pattern-level items go only with a rubber band that encloses them (a
  // selection made by clicks or the current element has no band).
  bool chain = false, movedOrigin = false;
  // Decided now because both tests depend on the band, which is marked unused just below.
  if (collected != kCollectCurrent) {
    chain = InBand(origin) && g_DocCommandHead != nullptr;
    movedOrigin = (g_PatternOrigin.x != origin.x || g_PatternOrigin.y != origin.y) &&
                  InBand(g_PatternOrigin);
  }
  g_AreaSelection.bandUsed = 0;
  // An empty band is still worth a dialog if it encloses the pattern's command chain or a moved
  // origin.
  if (collected == kCollectEmptyBand && !chain && !movedOrigin) {
    ResetToolState(2);
    return;
  }
  HostRedraw();
  if (HostRunDialog(kDeleteDialog) != 1) {
    ResetToolState(2);
    return;
  }
  // The members are taken into separate vectors before anything is removed, so the loops below do
  // not depend on the selection lists.
  const std::vector<CSewing*> sewings = ListMembers(g_SelectedSewings);
  const std::vector<CShape*> shapes = ListMembers(g_SelectedShapes);
  const std::vector<CPntShape*> points = ListMembers(g_SelectedPointShapes);
  // Range 2 removes commands only, so no element moves and the position choice has no meaning.
  // Range 0 also takes shapes and point shapes; the remaining choice takes sewing elements alone.
  const bool relative = g_DeleteKeepAbsolute == 0 && g_DeleteRange != 2;
  if (relative) {
    // One offset runs through all the checks. Two selected elements that each advance 10 in x test
    // their followers with 10 and then 20. This comes before the transaction, so a refusal leaves
    // the pattern untouched.
    IntPoint offset{0, 0};
    for (CSewing* e : sewings)
      if (CheckRelativeDeleteRange(e, &offset) != 0) {
        ResetToolState(2);
        return;
      }
  }
  EditTransaction edit([](int mode) { return Editor().undo().SaveUndoSnapshot(mode); });
  if (!edit.Begin()) {
    ResetToolState(2);
    return;
  }
  g_EditChangeFlags = 0;
  if (g_DeleteRange == 2) {
    for (CSewing* e : sewings) {
      DeleteSewingCommands(*doc, *e);
      g_EditChangeFlags |= 0x80;
    }
  } else {
    // All links are cut before the first removal, so a shape is not shifted on account of an
    // element that is itself to be deleted, and DeleteShape later finds only elements that stay.
    for (CSewing* e : sewings) UnlinkFromGroup(e);
    // An element is looked up before it is touched: a back-tack that was
    // selected may already have gone with its main element.
    for (CSewing* e : sewings) {
      if (doc->sewingList.Find(e) == nullptr) continue;
      if (!relative) {
        DeleteSewing(e);
        continue;
      }
      // DeleteSewingKeepNeighbours leaves back-tacks alone, so they are removed here first, each
      // closing its own gap. DetachBackTack lowers the flags meanwhile: from 3, removing side 1
      // leaves 2, so the second pass still finds its side.
      if (e->baseElement == nullptr && e->backTackFlags >= 1 && e->backTackFlags <= 3) {
        for (int side : {1, 2})
          if ((e->backTackFlags & side) != 0)
            if (CSewing* b = BackTackOf(*doc, e, side)) DeleteSewingKeepNeighbours(b);
      }
      DeleteSewingKeepNeighbours(e);
    }
  }
  if (g_DeleteRange == 0) {
    for (CShape* s : shapes) DeleteShape(s);
    for (CPntShape* p : points) DeletePointShape(p);
  }
  const bool empty = DocumentEmpty(*doc);
  // In an emptied document the chain goes whether or not the band enclosed it; otherwise only an
  // enclosed chain goes. The pattern origin follows the same rule.
  if (empty ? g_DocCommandHead != nullptr : chain) {
    DeleteCommandChainAtPatternLevel(*doc);
    g_EditChangeFlags |= 0x80;
  }
  if (empty ? (g_PatternOrigin.x != origin.x || g_PatternOrigin.y != origin.y) : movedOrigin)
    g_PatternOrigin = origin;
  RelinkFeedElements();
  edit.Commit();
  g_PatternModified = 1;
  // The mask covers the bits for sewing (0x40) and commands (0x80) but not those for shapes (0x10)
  // and point shapes (0x20), so deleting a shape that had no sewing does not mark the sewing data
  // as changed.
  if ((g_EditChangeFlags & 0xCC) != 0) g_SewingDataChanged = 1;
  ResetToolState(2);
  SelectAfterDelete();
  // Undo stays at hand even when nothing is left (the data commands are
  // greyed then).
  Editor().undo().RefreshUndo();
  Editor().undo().RefreshRedo(0);
  HostRedraw();
}

}  // namespace sq5
