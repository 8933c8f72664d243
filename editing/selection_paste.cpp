/*
 * Puts the selected shapes, sewing elements and point shapes at a new place, by shifting them
 * within the edited document or by adding copies to it. Both entry points take the offset as
 * target minus reference, reject it if the selection box would no longer fit, and open an edit
 * transaction before the first change. Shapes are copied before sewing, because a sewing copy
 * looks up the copy of its shape in a map and becomes point sewing when there is none. Changes
 * collect as bits in g_EditChangeFlags, which is cleared at the start of an edit and tested at its
 * end. When the selection needs conversion, pitches and speeds are fitted to the current
 * resolution and model while attributes are copied.
 */
#include <algorithm>
#include <cmath>
#include <map>
#include <vector>

#include "app/document.h"
#include "app/document_globals.h"
#include "app/edit_transaction.h"
#include "app/editor_globals.h"
#include "app/layers.h"
#include "app/message_ids.h"
#include "app/model_table.h"
#include "app/notifications.h"
#include "app/pattern_header.h"
#include "app/undo.h"
#include "editing/area_selection.h"
#include "editing/element_delete.h"
#include "editing/join_neighbours.h"
#include "editing/selection_edit.h"
#include "editing/sewing_creation.h"
#include "editing/shape_points.h"
#include "editing/shapes.h"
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
#include "view/view_globals.h"

namespace sq5 {

namespace {

IntPoint Plus(IntPoint p, int dx, int dy) { return {p.x + dx, p.y + dy}; }

// RegluePosition measures the first step of the first sewing element from here, since that element
// has no predecessor to start from.
IntPoint LayerOrigin() {
  IntPoint o{0, 0};
  GetLayerOffset(&o, 0);
  return o;
}

int UndoSnapshot(int mode) { return Editor().undo().SaveUndoSnapshot(mode); }

// Length values of another model's layer: whole source steps at the current
// resolution.
int ConvertLength(int value, const CopyConversion& c) {
  // The resolution test also keeps the division below from dividing by zero.
  if (!c.on || c.sourceResolution <= 0) return value;
  // The integer division comes first, so a partial source step is dropped: 250 at source
  // resolution 100 and target resolution 50 gives 2 steps, then 100.
  return value / c.sourceResolution * c.resolution;
}

// A speed at or above the model's limit becomes 0 instead of being clamped: with a limit of 2000,
// 2000 turns into 0 and 1999 stays. A limit of 0 or less leaves speeds as they are.
int ConvertSpeed(int speed, const CopyConversion& c) {
  return c.on && c.maxSpeed > 0 && speed >= c.maxSpeed ? 0 : speed;
}

// A back-tack copy of `source` hanging at `main` on `side`.
CSewing* CopyBackTack(const CSewing& source, CSewing* main, int side, const CopyConversion& c) {
  // Both objects are made before either is filled, so one failed allocation frees the other and
  // the caller gets null, which it treats as a side without a back-tack.
  CSewing* b = NewSewing();
  auto* a = NewAtrPntSew();
  if (b == nullptr || a == nullptr) {
    delete b;
    delete a;
    return nullptr;
  }
  // If the source carries no CAtrPntSew, the new attribute keeps the values NewAtrPntSew gave it.
  if (const auto* s = source.AttributeAs<CAtrPntSew>()) {
    a->speed = ConvertSpeed(s->speed, c);
    a->doubleBackTack = s->doubleBackTack;
    a->backTackCount = s->backTackCount;
  }
  b->flag = 1;
  b->kind = kSewBackTack;
  b->attribute = a;
  // The base is the copied main element, not the base of the source, so the new back-tack never
  // points back into the original elements.
  b->baseElement = main;
  b->backTackFlags = static_cast<uint8_t>(side);
  b->editState = source.editState;
  b->noScaleFlag = source.noScaleFlag;
  b->needleCount = source.needleCount;
  b->steps = source.steps;
  b->pointCodes = source.pointCodes;
  // The paste offset is not added here. The callers run RebuildDependentSewing on the main copy
  // once its back-tacks are in the list.
  b->startPoint = source.startPoint;
  RefreshSewingGeometry(*b);
  return b;
}

bool KeepButSecondOrigin(const CMachine& command, int) { return command.kind != kCmdSecondOrigin; }

// Sewing made on a shape: normal, zigzag and staggered sewing follow their
// shape into the copy; without it they become point sewing.
bool FollowsShape(const CSewing& e) {
  return e.kind == kSewNormal || e.kind == kSewZigzag || e.kind == kSewStaggered;
}

template <class T>
void MakeLastCurrent(int kind, T* element) {
  // Null means that no element of this kind was handled, and then the current one is left alone.
  // The kinds passed are 1 for shapes, 2 for sewing elements and 3 for point shapes.
  if (element != nullptr) MakeElementCurrent(kind, element);
}

}  // namespace

// ---- Element helpers --------------------------------------------------------

void ConvertToPointSewing(CSewing* element) {
  if (element == nullptr) return;
  // Read first, because the attribute is deleted below and its speed is the one value carried over
  // into the new one.
  const int speed = SewingSpeedOf(*element);
  UnlinkFromGroup(element);
  element->kind = kSewPoint;
  element->sourceShape = nullptr;
  auto* attribute = NewAtrPntSew();
  if (attribute != nullptr) attribute->speed = speed;
  delete element->attribute;
  element->attribute = attribute;
  // The needle points stay as they are; only their codes are cleared.
  std::fill(element->pointCodes.begin(), element->pointCodes.end(), 0);
  g_EditChangeFlags |= 0x40;
}

CopyConversion ConversionForSelection() {
  CopyConversion c;
  // With no conversion needed the default value goes back, the same one the sub-pattern placement
  // passes as its "none".
  if (SelectionNeedsConversion() == 0) return c;
  c.on = true;
  const PatternSettings& source =
      g_AreaSelection.sourceLayer == 2 ? g_Layer2PatternSettings : g_Layer1PatternSettings;
  // Both resolutions are forced to at least 1, because CopyAttribute divides by c.resolution
  // without a test of its own.
  c.sourceResolution = source.resolution > 0 ? source.resolution : 1;
  c.resolution = g_Resolution > 0 ? g_Resolution : 1;
  if (const MachineModelRecord* model = GetModelRecord(g_ModelIndex)) {
    // The factor lies slightly above 1000 so that the cut to int does not lose a unit: 12.7 gives
    // about 12700.001 and becomes 12700, where a product just under 12700 would become 12699.
    c.maxPitch = static_cast<int>(static_cast<double>(model->largestPitch) * 1000.0001);
    c.maxSpeed = model->maxSewSpeed;
  }
  return c;
}

namespace {

// A new attribute of class T holding the values of `source`.
template <class T>
T* SameValues(const CObject* source, T* (*make)()) {
  // The cast in here is unchecked, so the caller must have matched the runtime class of the source
  // with T first. The assignment takes over all fields, and the caller then adjusts those that
  // need converting.
  T* copy = make();
  if (copy != nullptr) *copy = *static_cast<const T*>(source);
  return copy;
}

}  // namespace

// Picks the attribute type by exact runtime class. Null can mean that the element has no
// attribute, that the class is not handled or that the allocation failed; CopySewingMoved tells
// the first case apart by looking at the source.
CObject* CopyAttribute(const CSewing& element, const CopyConversion& c) {
  const CObject* source = element.attribute;
  if (source == nullptr) return nullptr;
  const CRuntimeClass* cls = source->GetRuntimeClass();
  if (cls == &CAtrGap::runtimeClass) {
    auto* a = SameValues(source, NewAtrGap);
    if (a != nullptr && c.on) {
      // The lower bound is applied last and wins, then the pitch is rounded down to whole steps.
      // With resolution 50 and maximum 12700, 30 becomes 50, 130 becomes 100 and 12720 becomes
      // 12700. Unlike ConvertLength, this does not use the source resolution.
      const int pitch = std::max(std::min(a->pitch, c.maxPitch), c.resolution);
      a->pitch = pitch / c.resolution * c.resolution;
      a->speed = ConvertSpeed(a->speed, c);
    }
    return a;
  }
  if (cls == &CAtrPntSew::runtimeClass) {
    auto* a = SameValues(source, NewAtrPntSew);
    if (a != nullptr) a->speed = ConvertSpeed(a->speed, c);
    return a;
  }
  if (cls == &CAtrNormal::runtimeClass) {
    auto* a = SameValues(source, NewAtrNormal);
    if (a == nullptr) return nullptr;
    a->pitch = ConvertLength(a->pitch, c);
    a->speed = ConvertSpeed(a->speed, c);
    return a;
  }
  if (cls == &CAtrJigzag::runtimeClass) {
    auto* a = SameValues(source, NewAtrJigzag);
    if (a == nullptr) return nullptr;
    for (int32_t* length : {&a->normalPitch, &a->zigzagPitch, &a->width})
      *length = ConvertLength(*length, c);
    a->speed = ConvertSpeed(a->speed, c);
    return a;
  }
  if (cls == &CAtrSaten::runtimeClass) {
    auto* a = SameValues(source, NewAtrSaten);
    if (a == nullptr) return nullptr;
    for (int32_t* length : {&a->normalPitch, &a->satinPitch}) *length = ConvertLength(*length, c);
    a->speed = ConvertSpeed(a->speed, c);
    return a;
  }
  if (cls == &CAtrTatami::runtimeClass) {
    auto* a = SameValues(source, NewAtrTatami);
    if (a == nullptr) return nullptr;
    for (int32_t* length : {&a->normalPitch, &a->tatamiPitch}) *length = ConvertLength(*length, c);
    a->speed = ConvertSpeed(a->speed, c);
    // The referenced objects belong to a document, never to the attribute:
    // a copy in the same document refers to the same ones (freed once, by
    // the document); a copy into the other layer's document does not carry
    // references to objects that document does not hold.
    if (c.on || SelectionSourceDoc() != GetEditDoc()) a->objects.clear();
    return a;
  }
  return nullptr;
}

// Copies the element's own data but not its links: sourceShape, baseElement and the command chains
// are left for the caller to set. The caller also owns the result until it is in a document list.
CSewing* CopySewingMoved(const CSewing& source, int dx, int dy, const CopyConversion& conversion) {
  CSewing* copy = NewSewing();
  if (copy == nullptr) return nullptr;
  copy->flag = source.flag;
  copy->kind = source.kind;
  copy->attribute = CopyAttribute(source, conversion);
  // An element that had an attribute is not copied without one, while an element that had none is
  // copied with null.
  if (source.attribute != nullptr && copy->attribute == nullptr) {
    delete copy;
    return nullptr;
  }
  copy->backTackFlags = source.backTackFlags;
  copy->editState = source.editState;
  copy->noScaleFlag = source.noScaleFlag;
  copy->needleCount = source.needleCount;
  copy->pointCodes = source.pointCodes;
  copy->steps = source.steps;
  // The steps are differences between neighbouring points, so shifting the start point alone moves
  // the whole element.
  copy->startPoint = Plus(source.startPoint, dx, dy);
  RefreshSewingGeometry(*copy);
  return copy;
}

// The copy starts without attached sewing; AttachToShape adds the sewing copies later.
CShape* CopyShapeMoved(const CShape& source, int dx, int dy) {
  CShape* copy = NewShape();
  if (copy == nullptr) return nullptr;
  copy->flag = source.flag;
  copy->kind = source.kind;
  copy->maxPoint = Plus(source.maxPoint, dx, dy);
  copy->minPoint = Plus(source.minPoint, dx, dy);
  copy->startPoint = Plus(source.startPoint, dx, dy);
  copy->endPoint = Plus(source.endPoint, dx, dy);
  copy->pointCount = source.pointCount;
  copy->points = source.points;
  // Only the first entry is a position, the rest are differences. Points (10,10), (5,0) moved by
  // (3,0) become (13,10), (5,0), which puts the second corner at (18,10).
  if (!copy->points.empty()) copy->points[0] = Plus(copy->points[0], dx, dy);
  // The copy gets a segment table of its own, so the two shapes do not share one.
  if (source.segmentTable != nullptr) {
    copy->segmentTable = NewMltLine();
    if (copy->segmentTable == nullptr) {
      delete copy;
      return nullptr;
    }
    *copy->segmentTable = *source.segmentTable;
  }
  UpdateShapeScreenPoints(copy, nullptr);
  return copy;
}

CPntShape* CopyPointShapeMoved(const CPntShape& source, int dx, int dy) {
  CPntShape* copy = NewPntShape();
  if (copy == nullptr) return nullptr;
  copy->flag = source.flag;
  copy->pointCount = source.pointCount;
  copy->maxPoint = Plus(source.maxPoint, dx, dy);
  copy->minPoint = Plus(source.minPoint, dx, dy);
  copy->points = source.points;
  // In a point shape each entry is a position, so all of them are shifted, unlike the points of a
  // CShape.
  for (IntPoint& p : copy->points) p = Plus(p, dx, dy);
  UpdateShapeScreenPoints(nullptr, copy);
  return copy;
}

// Rebuilds each command chain of the source on the copy. The map turns a source needle index into
// one of the copy, and a result outside 0 to needleCount - 1 drops the whole chain. The filter
// then decides for each command.
void CopyCommandChains(CVRD42KDoc& doc, const CSewing& source, CSewing& copy,
                       const std::function<int(int)>& map,
                       const std::function<bool(const CMachine&, int needle)>& keep) {
  // Heads and needle indexes are parallel vectors, so the shorter one sets the limit.
  const size_t chains = std::min(source.chainHeads.size(), source.chainNeedleIndexes.size());
  // One budget serves all chains and ends the walk if the next links form a loop. With 10 commands
  // in the list, at most 4106 are visited, and filtered ones count too.
  int guard = static_cast<int>(doc.commandList.GetCount()) + 4096;
  for (size_t k = 0; k < chains; ++k) {
    const int needle = map(source.chainNeedleIndexes[k]);
    if (needle < 0 || needle >= copy.needleCount) continue;
    CMachine* tail = nullptr;
    for (CMachine* c = source.chainHeads[k]; c != nullptr && guard-- > 0; c = c->next) {
      // A dropped command leaves the tail untouched, so the kept commands on both sides of it get
      // linked to each other. If the head is dropped, the next kept command becomes the head.
      if (!keep(*c, needle)) continue;
      CMachine* m = NewMachine();
      if (m == nullptr) break;
      m->flag = c->flag;
      m->kind = c->kind;
      m->parameter1 = c->parameter1;
      m->parameter2 = c->parameter2;
      m->thirdValue = c->thirdValue;
      m->fourthValue = c->fourthValue;
      m->owner = &copy;
      m->needleIndex = needle;
      if (tail == nullptr) {
        // The anchor comes from the source's head even if that head was filtered out, because the
        // chain hangs at the same needle.
        m->anchorPoint = source.chainHeads[k]->anchorPoint;
        copy.chainHeads.push_back(m);
        copy.chainNeedleIndexes.push_back(needle);
      } else {
        tail->next = m;
        m->prev = tail;
      }
      tail = m;
      doc.commandList.AddTail(m);
      g_EditChangeFlags |= 0x80;
    }
  }
  // Counted from the heads actually made, so a chain with no kept command does not count.
  copy.commandPointCount = static_cast<uint8_t>(copy.chainHeads.size());
  RestackCommandMarks(&copy);
}

// Sets both directions of the link and takes the count from the vector, so the three values agree.
void AttachToShape(CSewing* element, CShape* shape) {
  element->sourceShape = shape;
  shape->sewings.push_back(element);
  shape->sewingCount = static_cast<uint8_t>(shape->sewings.size());
}

// Turns positions into a start point and differences: (0,0), (30,0), (30,40) gives steps[1] =
// (30,0) and steps[2] = (0,40). steps[0] is not computed here, as it depends on the previous
// element and is the work of RegluePosition. An empty list changes nothing.
void SetSewingAbsolutePoints(CSewing& element, const std::vector<IntPoint>& points) {
  if (points.empty()) return;
  element.startPoint = points[0];
  element.steps.resize(points.size());
  for (size_t i = 1; i < points.size(); ++i)
    element.steps[i] = {points[i].x - points[i - 1].x, points[i].y - points[i - 1].y};
  element.needleCount = static_cast<int32_t>(points.size());
  // Codes of points that already existed are kept, and added points get 0.
  element.pointCodes.resize(points.size(), 0);
  RefreshSewingGeometry(element);
}

// Same scheme as for sewing, except that points[0] holds the absolute start. An empty list leaves
// the shape unchanged.
void SetShapeAbsolutePoints(CShape& shape, const std::vector<IntPoint>& points) {
  if (points.empty()) return;
  shape.points.resize(points.size());
  shape.points[0] = points[0];
  for (size_t i = 1; i < points.size(); ++i)
    shape.points[i] = {points[i].x - points[i - 1].x, points[i].y - points[i - 1].y};
  shape.pointCount = static_cast<int32_t>(points.size());
  shape.startPoint = points.front();
  shape.endPoint = points.back();
  UpdateShapeScreenPoints(&shape, nullptr);
  ShapeBoundingBox(&shape, nullptr, &shape.maxPoint, &shape.minPoint);
}

// The points are stored as positions without any differences, and an empty list is taken over too,
// which the two setters above refuse.
void SetPointShapePoints(CPntShape& shape, const std::vector<IntPoint>& points) {
  shape.points = points;
  shape.pointCount = static_cast<int32_t>(points.size());
  UpdateShapeScreenPoints(nullptr, &shape);
  ShapeBoundingBox(nullptr, &shape, &shape.maxPoint, &shape.minPoint);
}

// steps[0] of an element leads from the end of its predecessor to its own start, so a new place or
// list position affects this element and the next one. If the predecessor ends at (100,50) and
// this element starts at (120,50), steps[0] is (20,0). The end points must be current before the
// call. An element that is not in the list is ignored.
void RegluePosition(CVRD42KDoc& doc, CSewing* element) {
  POSITION pos = doc.sewingList.Find(element);
  if (pos == nullptr) return;
  // GetPrev and GetNext move the position they are given, so each works on its own copy; at an end
  // of the list that copy becomes null.
  POSITION prev = pos, next = pos;
  doc.sewingList.GetPrev(prev);
  doc.sewingList.GetNext(next);
  const IntPoint from = prev != nullptr ? doc.sewingList.GetAt(prev)->endPoint : LayerOrigin();
  if (!element->steps.empty())
    element->steps[0] = {element->startPoint.x - from.x, element->startPoint.y - from.y};
  if (next != nullptr) {
    CSewing* n = doc.sewingList.GetAt(next);
    if (!n->steps.empty())
      n->steps[0] = {n->startPoint.x - element->endPoint.x, n->startPoint.y - element->endPoint.y};
  }
}

void FinishTransform(CShape* lastShape, CSewing* lastSewing, CPntShape* lastPointShape) {
  RelinkFeedElements();
  // Sewing comes last here, so when several kinds were handled the sewing element is the last one
  // made current.
  MakeLastCurrent(3, lastPointShape);
  MakeLastCurrent(1, lastShape);
  MakeLastCurrent(2, lastSewing);
  if (CVRD42KDoc* doc = GetEditDoc()) ShowNeedleTotal(*doc);
  // 0xCC covers the bits 0x80, 0x40, 0x08 and 0x04. An edit that set only 0x01, 0x02 or 0x20, as
  // copied shapes and copied or moved point shapes do, does not mark the sewing data as changed.
  if ((g_EditChangeFlags & 0xCC) != 0) g_SewingDataChanged = 1;
  g_PatternModified = 1;
}

// ---- Move and paste -----------------------------------------------------------

void MoveSelectionBy(int dx, int dy) {
  CVRD42KDoc* doc = GetEditDoc();
  if (doc == nullptr) return;
  CShape* lastShape = nullptr;
  CSewing* lastSewing = nullptr;
  CPntShape* lastPoint = nullptr;
  for (CShape* s : g_SelectedShapes) {
    // The offset is passed negated here, while sewing and point shapes below add it as it stands.
    OffsetShape(s, -dx, -dy);
    lastShape = s;
  }
  std::vector<CSewing*> rebuild;
  for (CSewing* e : g_SelectedSewings) {
    if (SewingLinkClass(*e) == 0) continue;
    e->startPoint = Plus(e->startPoint, dx, dy);
    RefreshSewingGeometry(*e);
    // Needs the new start point, so it follows the shift. If two neighbours both move, the first
    // call measures against the one not yet moved, and the call for the second corrects that step.
    RegluePosition(*doc, e);
    RestackCommandMarks(e);
    if (SewingLinkClass(*e) == 1) rebuild.push_back(e);
    g_EditChangeFlags |= 0x40;
    lastSewing = e;
  }
  // Runs after the loop, so dependent sewing is rebuilt when all selected elements are at their
  // final places.
  for (CSewing* e : rebuild) RebuildDependentSewing(e);
  for (CPntShape* p : g_SelectedPointShapes) {
    for (IntPoint& q : p->points) q = Plus(q, dx, dy);
    p->maxPoint = Plus(p->maxPoint, dx, dy);
    p->minPoint = Plus(p->minPoint, dx, dy);
    UpdateShapeScreenPoints(nullptr, p);
    g_EditChangeFlags |= 0x20;
    lastPoint = p;
  }
  MakeLastCurrent(3, lastPoint);
  MakeLastCurrent(1, lastShape);
  MakeLastCurrent(2, lastSewing);
  ResetToolState(1);
  g_PatternModified = 1;
}

namespace {

// Copies of the selection appended to the edited document (the copy state's
// paste): shapes, then sewing elements with their back-tacks and commands,
// then point shapes.
void AppendCopies(CVRD42KDoc& doc, int dx, int dy) {
  const CopyConversion conversion = ConversionForSelection();
  CVRD42KDoc* sourceDoc = SelectionSourceDoc();
  std::map<const CShape*, CShape*> shapeCopies;
  CShape* lastShape = nullptr;
  CPntShape* lastPoint = nullptr;
  bool sewingCopied = false;
  for (CShape* s : g_SelectedShapes) {
    CShape* copy = CopyShapeMoved(*s, dx, dy);
    // A shape that could not be copied also stays out of the map, so its sewing turns into point
    // sewing below.
    if (copy == nullptr) continue;
    doc.shapeList.AddTail(copy);
    shapeCopies[s] = copy;
    lastShape = copy;
    g_EditChangeFlags |= 0x01;
  }
  for (CSewing* e : g_SelectedSewings) {
    const int linkClass = SewingLinkClass(*e);
    if (linkClass == 0) continue;
    CSewing* copy = CopySewingMoved(*e, dx, dy, conversion);
    if (copy == nullptr) continue;
    // An element of class 3 (a link the editor does not make) is copied as
    // a plain element, never half inserted.
    if (linkClass == 3) {
      copy->baseElement = nullptr;
      if (copy->kind == kSewBackTack) copy->kind = kSewPoint;
      copy->backTackFlags = 0;
    }
    if (FollowsShape(*copy)) {
      auto found = shapeCopies.find(e->sourceShape);
      if (found != shapeCopies.end()) AttachToShape(copy, found->second);
      else ConvertToPointSewing(copy);
    }
    CSewing* before = nullptr;
    CSewing* after = nullptr;
    // Back-tacks are looked up in the document the selection came from, side 1 before the element
    // and side 2 after it. The flags are then set from the copies that were really made: both give
    // 3, only the one after gives 2.
    if (linkClass == 1 && sourceDoc != nullptr) {
      if (CSewing* b = BackTackOf(*sourceDoc, e, 1)) before = CopyBackTack(*b, copy, 1, conversion);
      if (CSewing* b = BackTackOf(*sourceDoc, e, 2)) after = CopyBackTack(*b, copy, 2, conversion);
      copy->backTackFlags = static_cast<uint8_t>((before != nullptr ? 1 : 0) | (after != nullptr ? 2 : 0));
    }
    // The order before, main, after is the order in the sewing list. Each one is reglued right
    // after it is appended, when its predecessor is already in place.
    for (CSewing* element : {before, copy, after}) {
      if (element == nullptr) continue;
      doc.sewingList.AddTail(element);
      RegluePosition(doc, element);
    }
    // The copy has as many needles as its source, so the indexes carry over unchanged. Second
    // origin commands are left out.
    CopyCommandChains(doc, *e, *copy, [](int n) { return n; }, KeepButSecondOrigin);
    if (copy->backTackFlags != 0) RebuildDependentSewing(copy);
    sewingCopied = true;
    g_EditChangeFlags |= 0x04;
  }
  for (CPntShape* p : g_SelectedPointShapes) {
    CPntShape* copy = CopyPointShapeMoved(*p, dx, dy);
    if (copy == nullptr) continue;
    doc.pointShapeList.AddTail(copy);
    lastPoint = copy;
    g_EditChangeFlags |= 0x02;
  }
  MakeLastCurrent(3, lastPoint);
  MakeLastCurrent(1, lastShape);
  // The tail is the last element appended, which is the back-tack after the main copy if there is
  // one.
  if (sewingCopied && !doc.sewingList.IsEmpty()) MakeLastCurrent(2, doc.sewingList.GetTail());
}

}  // namespace

// The tool state decides what a paste does: the cut state moves the selected elements themselves,
// the copy state appends duplicates. In other states, or with no area selected, nothing happens.
void PasteSelection(int mode) {
  if ((g_ToolState != kStateCutSelection && g_ToolState != kStateCopySelection) ||
      g_AreaSelected == 0)
    return;
  CVRD42KDoc* doc = GetEditDoc();
  if (doc == nullptr) return;
  // The difference of two 32-bit coordinates may not fit in 32 bits: 2000000000 minus -2000000000
  // is 4000000000. The offset is narrowed to int only after BoxFitsMoved has accepted it.
  const int64_t dx = int64_t{g_AreaSelection.target.x} - g_AreaSelection.reference.x;
  const int64_t dy = int64_t{g_AreaSelection.target.y} - g_AreaSelection.reference.y;
  // Tested before the transaction begins, so a refused paste changes no element and takes no
  // snapshot.
  if (!BoxFitsMoved(g_SelectionRect, dx, dy)) {
    HostMessage(kMsgSystemEditSizeExceeded);
    ResetToolState(mode);
    g_AreaSelected = 0;
    Editor().undo().RefreshUndo();
    Editor().undo().RefreshRedo(0);
    return;
  }
  EditTransaction edit(UndoSnapshot);
  if (!edit.Begin()) return;
  // Cleared so that the test of 0xCC at the end sees only what this paste did.
  g_EditChangeFlags = 0;
  ::EnableUndo(0);
  ::EnableRedo(0);
  if (g_ToolState == kStateCutSelection) {
    MoveSelectionBy(static_cast<int>(dx), static_cast<int>(dy));
    Editor().undo().RefreshUndo();
    Editor().undo().RefreshRedo(0);
  } else {
    AppendCopies(*doc, static_cast<int>(dx), static_cast<int>(dy));
    ResetToolState(mode);
    g_AreaSelected = 0;  // a kept copy state fixes its next target anew
    g_PatternModified = 1;
  }
  RelinkFeedElements();
  ShowNeedleTotal(*doc);
  if ((g_EditChangeFlags & 0xCC) != 0) g_SewingDataChanged = 1;
  edit.Commit();
  HostRedraw();
}

// Places the held elements as copies. Unlike the copy paste it inserts at the current sewing
// element, converts nothing, skips link class 3 and keeps all commands. Mode 0 leaves the
// placement running for a further copy; other modes end it.
void CommitSelectionMove(int mode) {
  CVRD42KDoc* doc = GetEditDoc();
  if (doc == nullptr) return;
  const int64_t dx = int64_t{g_AreaSelection.target.x} - g_AreaSelection.reference.x;
  const int64_t dy = int64_t{g_AreaSelection.target.y} - g_AreaSelection.reference.y;
  if (!BoxFitsMoved(g_SelectionRect, dx, dy)) {
    HostMessage(kMsgSystemEditSizeExceeded);
    ResetToolState(mode);
    Editor().undo().RefreshUndo();
    Editor().undo().RefreshRedo(0);
    return;
  }
  if (g_ToolState != kStatePlaceSubPattern) return;
  EditTransaction edit(UndoSnapshot);
  if (!edit.Begin()) return;
  g_EditChangeFlags = 0;
  // The placed elements belong to the document they were read into: they
  // enter the edited pattern as copies, inserted after the current sewing
  // element in their selection order.
  CSewing* insertAfter = g_CurSewingPos != nullptr ? doc->sewingList.GetAt(g_CurSewingPos) : nullptr;
  const CopyConversion none;
  std::map<const CShape*, CShape*> shapeCopies;
  CShape* lastShape = nullptr;
  CSewing* lastSewing = nullptr;
  CPntShape* lastPoint = nullptr;
  for (CShape* s : g_SelectedShapes) {
    CShape* copy = CopyShapeMoved(*s, static_cast<int>(dx), static_cast<int>(dy));
    if (copy == nullptr) continue;
    doc->shapeList.AddTail(copy);
    shapeCopies[s] = copy;
    lastShape = copy;
    g_EditChangeFlags |= 0x01;
  }
  // Null when there is no current sewing element; the first copy then goes to the head of the
  // list.
  POSITION at = insertAfter != nullptr ? doc->sewingList.Find(insertAfter) : nullptr;
  std::vector<CSewing*> inserted;
  for (CSewing* e : g_SelectedSewings) {
    const int linkClass = SewingLinkClass(*e);
    if (linkClass == 0 || linkClass == 3) continue;
    CSewing* copy = CopySewingMoved(*e, static_cast<int>(dx), static_cast<int>(dy), none);
    if (copy == nullptr) continue;
    if (FollowsShape(*copy)) {
      auto found = shapeCopies.find(e->sourceShape);
      if (found != shapeCopies.end()) AttachToShape(copy, found->second);
      else ConvertToPointSewing(copy);
    }
    // Back-tacks that were not held are not copied: the copy keeps the sides
    // it has back-tacks for.
    CSewing* before = nullptr;
    CSewing* after = nullptr;
    if (linkClass == 1) {
      // The back-tacks are sought as direct neighbours in the selection, not in a document. The
      // baseElement test is needed because a neighbour may belong to another element or be none at
      // all.
      POSITION p = g_SelectedSewings.Find(e);
      POSITION prev = p, next = p;
      g_SelectedSewings.GetPrev(prev);
      g_SelectedSewings.GetNext(next);
      if ((e->backTackFlags & 1) != 0 && prev != nullptr) {
        CSewing* b = g_SelectedSewings.GetAt(prev);
        if (b->baseElement == e) before = CopyBackTack(*b, copy, 1, none);
      }
      if ((e->backTackFlags & 2) != 0 && next != nullptr) {
        CSewing* b = g_SelectedSewings.GetAt(next);
        if (b->baseElement == e) after = CopyBackTack(*b, copy, 2, none);
      }
      copy->backTackFlags = static_cast<uint8_t>((before != nullptr ? 1 : 0) | (after != nullptr ? 2 : 0));
    }
    for (CSewing* element : {before, copy, after}) {
      if (element == nullptr) continue;
      // The position moves on with each insertion, which keeps the selection order: with A current
      // in A B C, inserting X and Y gives A X Y B C.
      at = at != nullptr ? doc->sewingList.InsertAfter(at, element) : doc->sewingList.AddHead(element);
      RegluePosition(*doc, element);
      inserted.push_back(element);
    }
    CopyCommandChains(*doc, *e, *copy, [](int n) { return n; },
                      [](const CMachine&, int) { return true; });
    // Follows the insertion of the main copy and its back-tacks, so all of them are in the list
    // when they are rebuilt.
    if (copy->backTackFlags != 0) RebuildDependentSewing(copy);
    // The main copy becomes current, even when a back-tack was inserted after it.
    lastSewing = copy;
    g_EditChangeFlags |= 0x04;
  }
  for (CPntShape* p : g_SelectedPointShapes) {
    CPntShape* copy = CopyPointShapeMoved(*p, static_cast<int>(dx), static_cast<int>(dy));
    if (copy == nullptr) continue;
    doc->pointShapeList.AddTail(copy);
    lastPoint = copy;
    g_EditChangeFlags |= 0x02;
  }
  RelinkFeedElements();
  FinishTransform(lastShape, lastSewing, lastPoint);
  edit.Commit();
  if (mode == 0) {
    // The placement goes on with the held elements: an undo now would
    // empty the selection that holds them. Undo and Redo come back when the
    // placement ends.
    ::EnableUndo(0);
    ::EnableRedo(0);
    sq5::PublishEditMenuMode(2);
    // Only the target and its markers are cleared. The selection lists are not touched, so the
    // next placement can copy from them again.
    g_AreaSelection.frameShown = false;
    g_AreaSelected = 0;
    g_AreaSelection.refPointCount = 0;
    ResetPointMarkers();
  } else {
    ResetToolState(1);
    sq5::PublishDocumentData(0);
    sq5::PublishEditMenuMode(2);
    Editor().undo().RefreshUndo();
    Editor().undo().RefreshRedo(0);
  }
  HostRedraw();
}

}  // namespace sq5
