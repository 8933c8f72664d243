/*
 * Builds a document from machine data and finishes it, with the conversion state, the current and
 * previous points and the data extent shared through globals. A read starts with
 * ResetConversionState and NewDocumentForImport, which sets the document the building functions
 * add to. Elements are then created, started at the previous point and grown point by point, while
 * commands are linked into chains on the pattern or on an element. Afterwards the shapes, codes,
 * leading command and extent are put in order, and RecordDocumentSource stamps the header and, if
 * wanted, the editor. Functions that can fail return 0 or null and leave the reason in
 * g_DataErrorCode.
 */
#include "machinedata/conversion_state.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <new>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "app/document_globals.h"
#include "app/master_table_reader.h"
#include "app/current_setting_block.h"
#include "app/notifications.h"
#include "app/settings.h"
#include "app/settings_profile.h"
#include "machinedata/element_plan.h"
#include "machinedata/point_codes.h"
#include "view/bar_commands.h"
#include "view/bar_preview.h"
#include "view/editor_context.h"
#include "view/tool_selector.h"
#include "view/view_globals.h"
#include "view/zoom.h"
#include "platform/state_reset.h"

ConversionState g_ConversionState;
ConversionGlobals g_ConversionGlobals;

namespace {
const sq5::StateReset kConversionReset("machinedata/conversion", sq5::kStateOrderMachineData, [] {
  g_ConversionState = ConversionState{};
  g_ConversionGlobals = ConversionGlobals{};
});
}  // namespace

// Clears the whole state except forceSpeedRecord, which is carried across. The extent restarts as
// the single point 0,0 and is later only widened from there, so the origin stays inside it.
int ResetConversionState(int machineType) {
  const int force = g_ConversionState.forceSpeedRecord;
  g_ConversionState = ConversionState{};
  g_ConversionState.forceSpeedRecord = force;
  g_ConvPos = g_ConvPrevPos = g_ConvStartPos = g_ConvMax = g_ConvMin = IntPoint{0, 0};
  g_DataMachineType = machineType;
  return machineType;
}

// --- models --------------------------------------------------------------------

namespace {

// Slot of g_DataKindModel for each type (type 9 uses the single slot).
int DataKindSlot(int type) {
  switch (type) {
    case 10: return 0;
    case 11: return 1;
    case 12: return 2;
    case 14: return 3;
    case 15: return 4;
    case 16: return 5;
    case 2: return 6;
    case 3: return 7;
    case 0: return 8;
    default: return -1;
  }
}

// Type 9 is accepted here although DataKindSlot has no slot for it, because DataKindModelIndex
// answers type 9 before it asks for a slot.
bool IsKnownDataType(int type) {
  return type == 0 || type == 2 || type == 3 || (type >= 9 && type <= 12) ||
         (type >= 14 && type <= 16);
}

}  // namespace

int DataKindModelIndex(int machineType) {
  if (machineType == 9) return g_DataKindModelSingle;
  const int slot = DataKindSlot(machineType);
  return slot < 0 ? -1 : g_DataKindModel[slot];
}

const MachineModelRecord* DataTypeModel() {
  // A forced model wins over the data type, even over a type that is not known.
  if (g_ForcedDataModel >= 0) return GetModelRecord(g_ForcedDataModel);
  if (!IsKnownDataType(g_DataMachineType)) return nullptr;
  return GetModelRecord(DataKindModelIndex(g_DataMachineType));
}

// Makes the same choice as DataTypeModel but hands out the index. On failure *modelIndex is left
// untouched, so a caller can preload it with a fallback, as RecordInEditor does.
int SelectModelForDataType(int* modelIndex) {
  const int index = g_ForcedDataModel >= 0 ? g_ForcedDataModel
                    : IsKnownDataType(g_DataMachineType) ? DataKindModelIndex(g_DataMachineType)
                                                         : -1;
  if (GetModelRecord(index) == nullptr) {
    g_DataErrorCode = kMdTypeNotSupported;
    return 0;
  }
  if (modelIndex != nullptr) *modelIndex = index;
  return 1;
}

// Looks the type up in a fixed list of series and asks whether that series and type have a default
// model. A type outside the list, such as 0 or 9, gives false, which does not prove that a model
// exists.
bool NoModelForDataType() {
  static const struct {
    int type;
    const char* series;
  } kSlots[] = {{15, "UXM"}, {14, "UXM"}, {12, "UXM"}, {11, "UXM"}, {10, "UXM"},
                {3, "ZLX"},  {2, "ZLX"},  {16, "QJ"}};
  for (const auto& slot : kSlots) {
    if (slot.type != g_DataMachineType) continue;
    if (g_ForcedDataModel >= 0) return GetModelRecord(g_ForcedDataModel) == nullptr;
    const int group = sq5::ModelGroupIndex(slot.series, slot.type);
    return group < 0 || g_SeriesDefaultModel[group] < 0;
  }
  return false;
}

int GetDataTypeMaxSpeed() {
  const MachineModelRecord* model = DataTypeModel();
  if (model == nullptr) {
    g_DataErrorCode = kMdTypeNotSupported;
    return 0;
  }
  return model->maxSewSpeed;
}

// --- building ------------------------------------------------------------------

namespace {

// The tests are independent, with no else, so a box that starts as a single point can grow on both
// sides.
void Widen(IntPoint& hi, IntPoint& lo, IntPoint p) {
  if (p.x > hi.x) hi.x = p.x;
  if (p.y > hi.y) hi.y = p.y;
  if (p.x < lo.x) lo.x = p.x;
  if (p.y < lo.y) lo.y = p.y;
}

IntPoint Sub(IntPoint a, IntPoint b) { return IntPoint{a.x - b.x, a.y - b.y}; }

}  // namespace

// Must run before NewSewingForImport or the command functions, which add to g_ConvDoc without
// testing it. The pointer is borrowed: doc has to outlive the read.
void NewDocumentForImport(CVRD42KDoc& doc) {
  doc.DeleteContents();
  doc.header.docCommandHead = nullptr;
  doc.header.patternOrigin = IntPoint{0, 0};
  g_ConvDoc = &doc;
}

// Saves the state, the error code and three points. The extent and the document are not included,
// so elements or commands added after the snapshot stay when Restore is called.
ConversionSnapshot::ConversionSnapshot()
    : state(g_ConversionState),
      errorCode(g_DataErrorCode),
      pos(g_ConvPos),
      prevPos(g_ConvPrevPos),
      startPos(g_ConvStartPos) {}

void ConversionSnapshot::Restore() const {
  g_ConversionState = state;
  g_DataErrorCode = errorCode;
  g_ConvPos = pos;
  g_ConvPrevPos = prevPos;
  g_ConvStartPos = startPos;
}

// The three arrays run in parallel, one entry for each needle point, so they are reserved
// together.
void ReserveNeedlePoints(CSewing& sewing, size_t more) {
  if (more == 0) return;
  sewing.steps.reserve(sewing.steps.size() + more);
  sewing.pointCodes.reserve(sewing.pointCodes.size() + more);
  sewing.displayPoints.reserve(sewing.displayPoints.size() + more);
}

// Creates an element, with its shape if wanted, and links the two both ways. The counts start at 1
// for a start point that is not stored yet: StartSewingAtCurrentPoint has to fill it in before
// AddConvertedPoint is used.
CSewing* NewSewingForImport(int withShape, CShape** shapeOut) {
  CSewing* sewing = NewSewing();
  CShape* shape = withShape ? NewShape() : nullptr;
  // Both objects are tested before either is put in a list, so running out of memory leaves the
  // document unchanged.
  if (sewing == nullptr || (withShape && shape == nullptr)) {
    delete sewing;
    delete shape;
    g_DataErrorCode = kMdMemory;
    return nullptr;
  }
  g_ConvDoc->sewingList.AddTail(sewing);
  sewing->flag = 1;
  sewing->needleCount = 1;
  if (withShape) {
    g_ConvDoc->shapeList.AddTail(shape);
    shape->flag = 1;
    shape->sewingCount = 1;
    shape->sewings.push_back(sewing);
    sewing->sourceShape = shape;
    shape->pointCount = 1;
  }
  if (shapeOut != nullptr) *shapeOut = shape;
  return sewing;
}

// Starts at g_ConvPrevPos, not g_ConvPos, because AddConvertedPoint measures its first step from
// there.
void StartSewingAtCurrentPoint(CShape* shape, CSewing* sewing, int withShape) {
  const IntPoint p = g_ConvPrevPos;
  sewing->pointCodes.assign(1, 0);
  sewing->steps.assign(1, IntPoint{0, 0});
  sewing->displayPoints.assign(1, p);
  sewing->startPoint = sewing->endPoint = p;
  sewing->maxPoint = sewing->minPoint = p;
  if (withShape && shape != nullptr) {
    // The shape's first entry is the absolute start point, while the element's first step is zero
    // with the position in startPoint. AbsoluteShapePoints and AbsoluteNeedlePoints depend on this
    // difference.
    shape->points.assign(1, p);
    shape->displayPoints.assign(1, p);
    shape->startPoint = shape->endPoint = p;
    shape->maxPoint = shape->minPoint = p;
  }
}

// Adds g_ConvPos either to the shape or to the needle points, not to both. With the previous point
// at (100,50) and the current one at (130,50), the stored step is (30,0) and the display point
// (130,50). shape must not be null when toShape is set.
int AddConvertedPoint(CShape* shape, CSewing* sewing, int toShape, int keepRepeats) {
  const IntPoint pos = g_ConvPos;
  if (toShape) {
    // A repeated vertex would make a side of zero length, so it is refused; open splines and point
    // elements may repeat one.
    if (pos == g_ConvPrevPos && shape->kind != kShapeOpenSpline && sewing->kind != kSewPoint) {
      g_DataErrorCode = kMdCoordinateError;
      return 0;
    }
    ++shape->pointCount;
    shape->displayPoints.push_back(pos);
    shape->points.push_back(Sub(pos, g_ConvPrevPos));
    shape->endPoint = pos;
    Widen(shape->maxPoint, shape->minPoint, pos);
  } else if (!keepRepeats && pos == g_ConvPrevPos) {
    // Dropping a repeated needle point is not an error: the function still returns 1, and
    // pointSkipped tells the caller that nothing was added.
    g_ConversionState.pointSkipped = 1;
  } else {
    ++sewing->needleCount;
    sewing->displayPoints.push_back(pos);
    sewing->steps.push_back(Sub(pos, g_ConvPrevPos));
    sewing->pointCodes.push_back(0);
    sewing->endPoint = pos;
    Widen(sewing->maxPoint, sewing->minPoint, pos);
  }
  // Vertices and needle points share this previous point, so the next step is measured from
  // whichever was added last.
  g_ConvPrevPos = pos;
  return 1;
}

namespace {

// Puts the command in the document's list in either case, but links it to prev only while a chain
// is open. A linked command takes over owner and needle index, so the whole chain names the same
// element and point.
CMachine* NewCommandInList(CMachine* prev, int kind) {
  CMachine* command = NewMachine();
  if (command == nullptr) {
    g_DataErrorCode = kMdMemory;
    return nullptr;
  }
  g_ConvDoc->commandList.AddTail(command);
  command->kind = static_cast<uint8_t>(kind);
  command->flag = 1;
  if (g_ConversionState.chainOpen && prev != nullptr) {
    command->prev = prev;
    prev->next = command;
    command->owner = prev->owner;
    command->needleIndex = prev->needleIndex;
  }
  return command;
}

void SetMarkBox(CMachine* command) {
  command->maxPoint = IntPoint{command->markPoint.x + 7, command->markPoint.y + 7};
  command->minPoint = IntPoint{command->markPoint.x - 7, command->markPoint.y - 7};
}

}  // namespace

CMachine* AppendMachineCommand(CMachine* prev, int kind) {
  const bool open = g_ConversionState.chainOpen && prev != nullptr;
  CMachine* command = NewCommandInList(prev, kind);
  if (command == nullptr) return nullptr;
  // Without an open chain prev is ignored and the real tail is searched for, so an earlier
  // pattern-level chain is not cut off.
  if (!open) {
    // A new pattern-level chain goes after the existing one, if any.
    CMachine* tail = g_ConvDoc->header.docCommandHead;
    while (tail != nullptr && tail->next != nullptr) tail = tail->next;
    if (tail == nullptr) {
      g_ConvDoc->header.docCommandHead = command;
    } else {
      tail->next = command;
      command->prev = tail;
    }
    g_ConversionState.chainOpen = 1;
  }
  return command;
}

// Starts a chain at the element's last needle point, or continues the open one. While chainOpen is
// set and prev is given, element is not used, so chainOpen must be cleared before a chain on
// another point begins.
CMachine* AttachMachineCommand(CSewing* element, CMachine* prev, int kind) {
  const bool open = g_ConversionState.chainOpen && prev != nullptr;
  CMachine* command = NewCommandInList(prev, kind);
  if (command == nullptr) return nullptr;  // code 167 set
  if (!open) {
    // The index is zero-based: an element with 5 needle points gets its chain at index 4.
    const int last = element->needleCount - 1;
    // chainHeads, chainNeedleIndexes and commandPointCount describe the same chains and must
    // change together.
    element->chainHeads.push_back(command);
    element->chainNeedleIndexes.push_back(last);
    ++element->commandPointCount;
    command->owner = element;
    command->needleIndex = last;
    g_ConversionState.chainOpen = 1;
  }
  return command;
}

CMachine* AppendReadDocCommand(CMachine* prev, int kind, int parameter) {
  CMachine* command = AppendMachineCommand(prev, kind);
  if (command == nullptr) return nullptr;
  PlaceCommandMarker(command);
  command->parameter1 = parameter;
  return command;
}

// The first marker stands at (40,-40) and followers go 15 to the right, at x 55, 70 and so on. The
// command must already be linked and its predecessor placed, since both points are taken from
// there.
void PlaceCommandMarker(CMachine* command) {
  if (command->prev != nullptr) {
    command->anchorPoint = command->prev->anchorPoint;
    command->markPoint = IntPoint{command->prev->markPoint.x + 15, command->prev->markPoint.y};
  } else {
    command->anchorPoint = command->markPoint = IntPoint{40, -40};
  }
  SetMarkBox(command);
}

// Sets the marker of a chain's first command 40 units from the needle point towards the origin.
// For the point (300,400) the length is 500 and the offset (24,32), so the mark is (276,368) and
// the anchor (-24,-32). Followers get the same mark; LayoutCommandMarkers spreads them later.
void PlaceElementCommandMarker(CMachine* command) {
  if (command->prev != nullptr) {
    command->anchorPoint = command->prev->anchorPoint;
    command->markPoint = command->prev->markPoint;
  } else {
    const IntPoint p = g_ConvPrevPos;
    // The product is formed in double, as the square of a large coordinate would overflow an int.
    const double length = std::sqrt(double(p.x) * p.x + double(p.y) * p.y);
    IntPoint offset{0, 0};
    // A needle point on the origin has no direction; the zero offset avoids a division by zero.
    if (length != 0) {
      offset = IntPoint{static_cast<int32_t>(std::lround(p.x * 40.0 / length)),
                        static_cast<int32_t>(std::lround(p.y * 40.0 / length))};
    }
    command->anchorPoint = IntPoint{-offset.x, -offset.y};
    command->markPoint = Sub(p, offset);
  }
  SetMarkBox(command);
}

// Spreads the followers of each element chain to the right of its head, which must be placed
// already. Pattern-level chains are not touched, since PlaceCommandMarker spaces them itself.
void LayoutCommandMarkers(CVRD42KDoc& doc) {
  for (CSewing* sewing : doc.sewingList) {
    for (CMachine* head : sewing->chainHeads) {
      if (head == nullptr) continue;
      int step = 0;
      for (CMachine* c = head->next; c != nullptr; c = c->next) {
        step += 14;
        c->markPoint = IntPoint{head->markPoint.x + step, head->markPoint.y};
        // Unlike in SetMarkBox the mark is the right edge of the box, so followers at 14 and 28
        // cover 0 to 14 and 14 to 28 and meet without a gap.
        c->minPoint = IntPoint{c->markPoint.x - 14, c->markPoint.y - 7};
        c->maxPoint = IntPoint{c->markPoint.x, c->markPoint.y + 7};
      }
    }
  }
}

// --- after a read --------------------------------------------------------------------

namespace {

// Numbers the stitches between vertices by side. A code of 20000 ends a side and becomes 0, and
// the next side gets the next number. The codes 0,0,0,20000,0,0 turn into 0,1,1,0,2,0. The first
// code is left alone, and the last one is always set to 0.
void MarkPolylinePointCodes(CSewing& s) {
  const int n = static_cast<int>(s.pointCodes.size());
  int counter = 1;
  for (int i = 1; i <= n - 2; ++i) {
    if (s.pointCodes[i] == 20000) {
      s.pointCodes[i] = 0;
      ++counter;
    } else {
      s.pointCodes[i] = counter;
    }
  }
  if (n > 0) s.pointCodes[n - 1] = 0;
}

// Arcs number their runs by the same rule as polylines.
void MarkArcPointCodes(CSewing& s) { MarkPolylinePointCodes(s); }

void MarkCirclePointCodes(CSewing& s) {
  const int n = static_cast<int>(s.pointCodes.size());
  // A circle has no inner vertices, so all points between the two ends belong to run 1.
  for (int i = 1; i <= n - 2; ++i) s.pointCodes[i] = 1;
  if (n > 0) s.pointCodes[n - 1] = 0;
}

// Spline: the needle point nearest each control point stands for it
// (10000); the needle points walked up to the last of them lie on the
// curve (1).
void MarkSplinePointCodes(CSewing& s, const CShape& shape) {
  const int n = static_cast<int>(s.pointCodes.size());
  if (n == 0) return;
  // A read element's first step is zero: its points start at startPoint.
  const std::vector<IntPoint> needles = AbsoluteNeedlePoints(s, s.startPoint);
  std::vector<int> reaches;
  FindSplineControlNeedles(needles.data(), 1, n, s.startPoint, shape.points.data(),
                           static_cast<int>(shape.points.size()), &reaches);
  int walked = 0;
  // reaches[k] belongs to shape point k + 1, because the start point is not searched for. Corner
  // marks are steps in the list that are no control points, so they are passed over in both loops.
  for (size_t k = 0; k < reaches.size(); ++k)
    if (!IsCornerMarkStep(shape.points[k + 1])) walked = std::max(walked, reaches[k]);
  for (int i = 1; i <= walked; ++i) s.pointCodes[i] = 1;
  // Runs after the loop that writes 1, since it overwrites some of those codes. A negative reach
  // has no needle point and is skipped.
  for (size_t k = 0; k < reaches.size(); ++k)
    if (!IsCornerMarkStep(shape.points[k + 1]) && reaches[k] >= 0) s.pointCodes[reaches[k]] = 10000;
  // Written last, because the final control point may have put 10000 on the last needle point.
  s.pointCodes[n - 1] = 0;
}

}  // namespace

int NormaliseReadShapes(CVRD42KDoc& doc, int rebuildCodes) {
  for (CSewing* s : doc.sewingList) {
    if (s->kind != kSewNormal || s->sourceShape == nullptr) continue;
    CShape* shape = s->sourceShape;
    // A single needle point also ends where it starts, so the count keeps such an element from
    // being taken as closed.
    if (s->endPoint == s->startPoint && s->needleCount > 1) {
      if (shape->kind == kShapePolyline) shape->kind = kShapePolygon;
      else if (shape->kind == kShapeOpenSpline) shape->kind = kShapeClosedSpline;
    }
    if (!rebuildCodes) continue;
    switch (shape->kind) {
      case kShapePolyline:
      case kShapePolygon: MarkPolylinePointCodes(*s); break;
      case kShapeArc: MarkArcPointCodes(*s); break;
      case kShapeCircle: MarkCirclePointCodes(*s); break;
      case kShapeOpenSpline:
      case kShapeClosedSpline: MarkSplinePointCodes(*s, *shape); break;
      default: break;
    }
  }
  return 1;
}

// Turns a leading stop into a second origin. Types 0 and 14 to 16 do so in the pattern-level chain
// or on the leading feeds; types 9 to 12 leave a pattern-level chain alone. For other types
// startsWithOrigin decides, and 0 changes nothing.
int FixLeadingCommandKind(CVRD42KDoc& doc, int startsWithOrigin) {
  const int t = g_DataMachineType;
  int flag;
  if (t == 0 || t == 14 || t == 15 || t == 16) flag = 1;
  else if (t >= 9 && t <= 12) flag = 0;
  else {
    flag = startsWithOrigin;
    if (!flag) return 1;
  }
  CMachine* head = doc.header.docCommandHead;
  if (head != nullptr) {
    // Once a pattern-level chain exists, its head is the first command and the elements are not
    // looked at.
    if (flag && head->kind == kCmdStop) head->kind = kCmdSecondOrigin;
    return 1;
  }
  for (CSewing* s : doc.sewingList) {
    // Feeds before the first sewing element still count as the start of the pattern; the search
    // ends at the first chain found or the first element that is not a feed.
    if (s->kind != kSewFeed) break;
    if (s->chainHeads.empty() || s->chainHeads[0] == nullptr) continue;
    if (s->chainHeads[0]->kind == kCmdStop) s->chainHeads[0]->kind = kCmdSecondOrigin;
    break;
  }
  return 1;
}

// Takes the command out of the list and frees it but does not mend the chain. The caller must read
// next and relink the neighbours beforehand.
void DeleteCommand(CVRD42KDoc& doc, CMachine* command) {
  POSITION pos = doc.commandList.Find(command);
  if (pos != nullptr) doc.commandList.RemoveAt(pos);
  delete command;
}

// Empties the pattern-level chain and appends the kind and first parameter of each removed command
// to taken, in chain order. With keepHead the first command stays as a chain of one and is
// returned; otherwise the result is null.
CMachine* TakeDocChain(CVRD42KDoc& doc, bool keepHead, std::vector<std::pair<int, int>>* taken) {
  CMachine* head = doc.header.docCommandHead;
  keepHead = keepHead && head != nullptr;
  CMachine* c = keepHead ? head->next : head;
  // The chain is cut off before its commands are deleted, so the document does not point at freed
  // ones.
  if (keepHead) head->next = nullptr;
  else doc.header.docCommandHead = nullptr;
  while (c != nullptr) {
    CMachine* next = c->next;
    taken->emplace_back(c->kind, c->parameter1);
    DeleteCommand(doc, c);
    c = next;
  }
  return keepHead ? head : nullptr;
}

// With failOnFind the first trim or stop ends the call with kMdCommandError and nothing is
// removed; otherwise all of them are unlinked and deleted.
int RemoveTrimAndStopFromDocChain(CVRD42KDoc& doc, int failOnFind) {
  CMachine* c = doc.header.docCommandHead;
  while (c != nullptr) {
    CMachine* next = c->next;
    if (c->kind == kCmdThreadTrim || c->kind == kCmdStop) {
      if (failOnFind) {
        g_DataErrorCode = kMdCommandError;
        return 0;
      }
      if (c->prev != nullptr) c->prev->next = next;
      else doc.header.docCommandHead = next;
      if (next != nullptr) next->prev = c->prev;
      DeleteCommand(doc, c);
    }
    c = next;
  }
  return 1;
}

// Removes a feed standing alone before a non-feed element if it has two needle points, no
// commands, and zero pitch and speed. Its movement is added to the next element's first step: a
// feed of (500,0) turns a first step of (0,0) into (500,0). NormaliseReadShapes expects that step
// to be zero when it rebuilds spline codes, so it belongs before this call.
int MergeEmptyFeeds(CVRD42KDoc& doc, int* stitchCount) {
  bool afterNonFeed = true;
  POSITION pos = doc.sewingList.GetHeadPosition();
  while (pos != nullptr) {
    // GetNext moves pos on, so the element's own position is kept for RemoveAt; pos already stands
    // on the next element and survives the removal.
    POSITION here = pos;
    CSewing* s = doc.sewingList.GetNext(pos);
    if (s->kind != kSewFeed) {
      afterNonFeed = true;
      continue;
    }
    const bool first = afterNonFeed;
    afterNonFeed = false;
    // A later feed of a run is kept, and so is a feed at the end of the list, which has no element
    // to take its step.
    if (!first || pos == nullptr) continue;
    CSewing* next = doc.sewingList.GetAt(pos);
    const CAtrGap* atr = s->AttributeAs<CAtrGap>();
    if (next->kind == kSewFeed || s->needleCount != 2 || s->commandPointCount != 0 ||
        atr == nullptr || atr->pitch != 0 || atr->speed != 0 || s->steps.size() < 2 ||
        next->steps.empty())
      continue;
    next->steps[0].x += s->steps[1].x;
    next->steps[0].y += s->steps[1].y;
    doc.sewingList.RemoveAt(here);
    delete s->attribute;
    s->attribute = nullptr;
    delete s;
  }
  // Counted after the merge, with each element's start point included.
  int count = 0;
  for (CSewing* s : doc.sewingList)
    if (s->kind != kSewFeed) count += s->needleCount;
  if (stitchCount != nullptr) *stitchCount = count;
  return 1;
}

int AlignShapesToStitches(CVRD42KDoc& doc) {
  // Set in advance, so the early return below already carries its code. A successful call leaves
  // kMdFileFormat behind, so success is read from the return value, not from the code.
  g_DataErrorCode = kMdCoordinateError;
  for (CSewing* s : doc.sewingList) {
    if (s->kind != kSewNormal) continue;
    CShape* shape = s->sourceShape;
    if (shape == nullptr) return 0;
    // Needle points are summed from the steps as they are needed, without
    // a copy of the element.
    const size_t n = std::max<size_t>(s->steps.size(), 1);
    // For a circle the stitches are corrected, not the shape. If the last point misses the start
    // by (2,-1), then (-2,1) is added to the last step.
    if (shape->kind == kShapeCircle) {
      IntPoint last = s->startPoint;
      for (size_t i = 1; i < n; ++i) last = IntPoint{last.x + s->steps[i].x, last.y + s->steps[i].y};
      if (n > 1 && last != s->startPoint && !shape->points.empty()) {
        // The closing step returns exactly to the start.
        const IntPoint d = Sub(s->startPoint, last);
        s->steps[n - 1].x += d.x;
        s->steps[n - 1].y += d.y;
        s->endPoint = s->startPoint;
      }
      continue;
    }
    if (shape->kind == kShapeOpenSpline || shape->kind == kShapeClosedSpline) continue;
    // Vertices: needle points with code 0 (after the first).
    const size_t codes = std::min(n, s->pointCodes.size());
    size_t i = 0;
    IntPoint needle = s->startPoint;
    // Keeps its index and position between calls, so each call goes on to the next vertex along
    // the stitches.
    auto nextVertex = [&](IntPoint* at) {
      while (i + 1 < codes) {
        ++i;
        needle = IntPoint{needle.x + s->steps[i].x, needle.y + s->steps[i].y};
        if (s->pointCodes[i] == 0 || s->pointCodes[i] == 10000) {
          *at = needle;
          return true;
        }
      }
      return false;
    };
    // Arc points alternate between a middle point and an end point, so only even indexes are
    // matched with a vertex. The odd ones are still added to the running sum.
    const size_t stride = shape->kind == kShapeArc ? 2 : 1;
    IntPoint sp = shape->points.empty() ? IntPoint{0, 0} : shape->points[0];
    for (size_t k = 1; k < shape->points.size(); ++k) {
      sp = IntPoint{sp.x + shape->points[k].x, sp.y + shape->points[k].y};
      if (stride == 2 && k % 2 == 1) continue;  // arc middle point
      IntPoint target;
      // When the stitches have no more vertices, the rest of the shape stays as it was read.
      if (!nextVertex(&target)) break;
      if (target != sp) {
        // Moves this vertex onto the needle point and takes the same amount from the next step, so
        // later vertices stay in place. With steps (100,0),(0,100) from the origin and a needle
        // point at (101,0), they become (101,0),(-1,100), and the second vertex is still
        // (100,100).
        const IntPoint d = Sub(target, sp);
        shape->points[k].x += d.x;
        shape->points[k].y += d.y;
        if (k + 1 < shape->points.size()) {
          shape->points[k + 1].x -= d.x;
          shape->points[k + 1].y -= d.y;
        } else {
          shape->endPoint = target;
        }
        sp = target;
      }
    }
  }
  g_DataErrorCode = kMdFileFormat;
  return 1;
}

// Only widens g_ConvMax and g_ConvMin, so a box left from before this call stays included.
void ComputeDataExtent(const CVRD42KDoc& doc) {
  for (const CSewing* s : doc.sewingList) {
    Widen(g_ConvMax, g_ConvMin, s->maxPoint);
    Widen(g_ConvMax, g_ConvMin, s->minPoint);
  }
}

// Tests the box instead of the points, so the extent must be computed first. A value equal to the
// limit passes.
int CheckDataExtentRange() {
  const int32_t values[4] = {g_ConvMax.x, g_ConvMax.y, g_ConvMin.x, g_ConvMin.y};
  for (int32_t v : values) {
    if (v > kDataCoordinateLimit || v < -kDataCoordinateLimit) {
      g_DataErrorCode = kMdCoordinateLimit;
      return 0;
    }
  }
  return 1;
}

// Rebuilds each shape's box from its display points and widens the data extent by it. A shape with
// fewer than two points stops the pass with 0; shapes handled before it have already widened the
// extent.
int WidenExtentByShapes(CVRD42KDoc& doc) {
  for (CShape* shape : doc.shapeList) {
    if (shape->pointCount < 2) {
      g_DataErrorCode = kMdShapeInvalid;
      return 0;
    }
    // Starts from one of the shape's own points, as a start at 0,0 would pull the origin into the
    // box.
    IntPoint hi = shape->displayPoints.empty() ? shape->startPoint : shape->displayPoints[0];
    IntPoint lo = hi;
    for (const IntPoint& p : shape->displayPoints) Widen(hi, lo, p);
    shape->maxPoint = hi;
    shape->minPoint = lo;
    Widen(g_ConvMax, g_ConvMin, hi);
    Widen(g_ConvMax, g_ConvMin, lo);
  }
  return 1;
}

void ClearModifiedFlags() {
  g_PatternModified = 0;
  g_NewPattern = 0;
}

int DataFileMedium(const char* deviceText, const char* path) {
  if (std::strcmp(deviceText, "ROM") == 0) return 3;
  const std::string file = path;
  auto onDrive = [&](const char* section, const char* key) {
    int drive = GetProfileInt(section, key, 0);
    // A drive number outside 0 to 25 is taken as 0, drive A.
    if (drive < 0 || drive > 25) drive = 0;
    const char letter = static_cast<char>('A' + drive);
    if (file.size() >= 2 && file[1] == ':' &&
        std::toupper(static_cast<unsigned char>(file[0])) == letter)
      return true;
    std::string mount = GetDriveMountPoint(letter);
    if (mount.empty()) return false;
    // The closing slash makes the comparison end at a folder name: "/mnt/a" must not match
    // "/mnt/ab/x".
    if (mount.back() != '/') mount += '/';
    return file.compare(0, mount.size(), mount) == 0;
  };
  // Asked first, so if both settings name the same drive the answer is 2.
  if (onDrive("FD", "FD_DRIVE")) return 2;
  if (onDrive("MEDIA", "MEDIA_DRIVE_WK")) return 4;
  return 1;
}

namespace {

void RecordInEditor(CVRD42KDoc& doc, int keepSettings, int stitchCount) {
  // Read before the reset and the settings exchange and put into the global at the very end, so
  // nothing done in between can change it.
  const uint8_t clampReverse = doc.header.clampReverse;
  if (!keepSettings) {
    // The current file's identity survives the reset of the editor.
    char deviceText[sizeof g_DeviceText];
    char path[sizeof g_DataFilePath];
    std::memcpy(deviceText, g_DeviceText, sizeof deviceText);
    std::memcpy(path, g_DataFilePath, sizeof path);
    const int flag = g_DataFileFlag;
    const int format = g_FileFormat;
    ReleaseAllTools(0);
    ResetEditorGlobals(0);
    sq5::Editor().machineDataInput().ExchangeDocumentSettings(0, &doc);
    int modelIndex = g_TargetModelIndex;
    // If no model fits the type, modelIndex keeps the target model set one line above.
    if (format == 10 || format == 11 || format == 16) SelectModelForDataType(&modelIndex);
    LoadSewingConditionSettings(modelIndex, 0);
    std::memcpy(g_DeviceText, deviceText, sizeof deviceText);
    std::memcpy(g_DataFilePath, path, sizeof path);
    g_DataFileFlag = flag;
    g_FileFormat = format;
  }
  // Needs the device text and path put back above, since the medium is derived from them.
  g_CurrentMedium = DataFileMedium(g_DeviceText, g_DataFilePath);
  ClearModifiedFlags();
  if (!keepSettings) {
    g_TotalStitchCount = stitchCount;
    g_CurElementKind = 2;
    sq5::Editor().editCommands().SelectAfterDelete();
    sq5::Editor().editCommands().SelectLastElement();
    sq5::ShowDialogBarValues(0);
  }
  UpdateViewExtents();
  if (!keepSettings) g_ClampReverse = clampReverse;
}

}  // namespace

// Stamps the finished document, so the extent and the stitch count must be final. Without
// management texts or a model the header fields they would fill keep their values. The editor is
// changed only when g_UpdateEditorOnRead is set.
int RecordDocumentSource(CVRD42KDoc& doc, int keepSettings, int stitchCount) {
  PatternHeader& h = doc.header;
  // The header built from the data is in this program's own layout and units.
  doc.version = kDocumentVersion;
  if (const PatternHeader* m = g_ReadManagementTexts) {
    std::memcpy(h.comment, m->comment, sizeof h.comment);
    std::memcpy(h.createdDate, m->createdDate, sizeof h.createdDate);
    std::memcpy(h.createdBy, m->createdBy, sizeof h.createdBy);
    std::memcpy(h.updatedDate, m->updatedDate, sizeof h.updatedDate);
    std::memcpy(h.updatedBy, m->updatedBy, sizeof h.updatedBy);
  }
  if (const MachineModelRecord* model = DataTypeModel()) {
    std::snprintf(h.seriesName, sizeof h.seriesName, "%.10s", model->seriesName);
    std::snprintf(h.modelName, sizeof h.modelName, "%s", model->modelName);
    // Stored in thousandths: 0.05 becomes 50. Rounding keeps a product just below a whole number
    // from losing one.
    h.resolution = static_cast<int32_t>(std::lround(model->resolution * 1000.0));
    h.maxSewSpeed = model->maxSewSpeed;
  }
  h.machineType = g_DataMachineType;
  h.totalStitchCount = stitchCount;
  h.dataMaxPoint = g_ConvMax;
  h.dataMinPoint = g_ConvMin;
  if (g_UpdateEditorOnRead) RecordInEditor(doc, keepSettings, stitchCount);
  else ClearModifiedFlags();
  return 1;
}

// Gives a document without stitches a default extent of 1305 on each side of the origin. It
// returns 0 with kMdNoStitches although the document has been recorded.
int RecordEmptyDocumentSource(CVRD42KDoc& doc) {
  g_DataErrorCode = kMdNoStitches;
  g_ConvMax = IntPoint{1305, 1305};
  g_ConvMin = IntPoint{-1305, -1305};
  RecordDocumentSource(doc, 0, 0);
  if (g_UpdateEditorOnRead) UpdateDrawingExtents();
  // Stamps the header again, with the extent as it stands after UpdateDrawingExtents.
  RecordDocumentSource(doc, 0, 0);
  if (g_UpdateEditorOnRead) sq5::PublishDocumentData(1);
  return 0;
}

std::vector<IntPoint> AbsoluteNeedlePoints(const CSewing& sewing, IntPoint from) {
  std::vector<IntPoint> out;
  AbsoluteNeedlePoints(sewing, from, &out);
  return out;
}

// from is the position before the first step, which is added as well. The buffer is resized to the
// number of steps, so a caller can reuse one vector for many elements.
void AbsoluteNeedlePoints(const CSewing& sewing, IntPoint from, std::vector<IntPoint>* out) {
  const size_t n = sewing.steps.size();
  out->resize(n);
  const IntPoint* step = sewing.steps.data();
  IntPoint* point = out->data();
  // Summed wide: a sum that stays within the int range is the point. A
  // damaged step can take it past the range; the points are then summed
  // again, held at the range at every step, so none overflows (a writer
  // refuses such a position, beyond the coordinate limit).
  int64_t x = from.x, y = from.y, low = 0, high = 0;
  for (size_t i = 0; i < n; ++i) {
    x += step[i].x;
    y += step[i].y;
    low = std::min(low, std::min(x, y));
    high = std::max(high, std::max(x, y));
    point[i] = IntPoint{static_cast<int32_t>(x), static_cast<int32_t>(y)};
  }
  // low and high start at 0, which is in range, so the test depends on the sums alone. If it
  // fails, the points cast above are overwritten below.
  if (low >= INT32_MIN && high <= INT32_MAX) return;
  x = from.x;
  y = from.y;
  for (size_t i = 0; i < n; ++i) {
    // Held at the limit, the sum goes on from there: 2147483600 plus 100 gives 2147483647, and a
    // following step of -47 gives 2147483600.
    x = std::clamp<int64_t>(x + step[i].x, INT32_MIN, INT32_MAX);
    y = std::clamp<int64_t>(y + step[i].y, INT32_MIN, INT32_MAX);
    point[i] = IntPoint{static_cast<int32_t>(x), static_cast<int32_t>(y)};
  }
}

// The first point is absolute and the others are steps: (10,10),(5,0) gives (10,10),(15,10). A
// shape without points gives an empty list.
std::vector<IntPoint> AbsoluteShapePoints(const CShape& shape) {
  std::vector<IntPoint> out;
  out.reserve(shape.points.size());
  IntPoint p{0, 0};
  for (size_t i = 0; i < shape.points.size(); ++i) {
    p = i == 0 ? shape.points[0] : IntPoint{p.x + shape.points[i].x, p.y + shape.points[i].y};
    out.push_back(p);
  }
  return out;
}
