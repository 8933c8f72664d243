/*
 * Reads a generator's binary result and builds document elements from it. BuildTemplateElements
 * empties the document, checks the status word and gives the open stream to ConvertToolStream,
 * which first stores changed parameters in the table and then hands points one by one to
 * ProcessToolPoint. Points and pending commands gather in the ToolConversion until a change of
 * class or speed closes the run; FinishToolElement then makes one sewing element of them and hangs
 * the commands on its needles. The outline shapes follow last, from records built separately.
 * Failures travel as negative results, with the message number left in errorCode.
 */
#include "templates/tool_convert.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <new>

#include "app/current_setting_block.h"
#include "app/editor_globals.h"
#include "app/elements.h"
#include "app/message_ids.h"
#include "app/message_tables.h"
#include "app/model_table.h"
#include "app/pattern_header.h"
#include "editing/shapes.h"
#include "kernel/arcs.h"
#include "kernel/rounding.h"
#include "machinedata/conversion_state.h"
#include "templates/template_state.h"

namespace {

// Kinds 1 and 2 share parameter 25 but differ in group, so passing from one to the other asks for
// both a tension command and an area division. The row with group 0 ends the search loop in
// ConvertToolStream.
const ToolKindEntry kYvkKinds[] = {{1, 0, 25, 1}, {2, 0, 25, 2}, {3, 0, 26, 3}, {0, 255, 0, 0}};

// Buttonhole kinds 1..55: 'S' sewing, 'M' machine, '-' none.
struct KfnKindSource {
  char type;
  int16_t number;
  uint8_t group;
};
// The position gives the kind: entry 0 is kind 1. Kinds may share number and group, as 2 and 17 do
// (41, group 10); a change between those can set the tension again but makes no area division.
const KfnKindSource kKfnKindSource[55] = {
    {'S', 47, 2},  {'S', 41, 10}, {'S', 45, 11}, {'S', 42, 12}, {'S', 46, 13}, {'M', 1, 14},
    {'-', 0, 17},  {'S', 45, 5},  {'S', 46, 5},  {'S', 48, 3},  {'M', 3, 4},   {'S', 43, 6},
    {'S', 44, 8},  {'S', 48, 5},  {'-', 0, 1},   {'-', 0, 16},  {'S', 41, 10}, {'S', 42, 12},
    {'S', 43, 6},  {'S', 44, 8},  {'S', 45, 11}, {'S', 45, 7},  {'S', 45, 11}, {'S', 41, 10},
    {'S', 43, 6},  {'S', 42, 12}, {'S', 44, 8},  {'S', 45, 11}, {'S', 45, 7},  {'S', 46, 13},
    {'S', 46, 9},  {'S', 41, 10}, {'S', 43, 6},  {'S', 42, 12}, {'S', 44, 8},  {'S', 45, 11},
    {'S', 41, 10}, {'S', 43, 6},  {'S', 42, 12}, {'S', 44, 8},  {'S', 45, 11}, {'S', 45, 7},
    {'S', 46, 13}, {'S', 46, 9},  {'S', 46, 13}, {'S', 46, 13}, {'-', 0, 18},  {'S', 46, 13},
    {'S', 46, 13}, {'S', 46, 13}, {'S', 46, 9},  {'S', 46, 9},  {'S', 45, 7},  {'S', 45, 11},
    {'S', 45, 7}};

// The first call fills the static table and later calls return the same one, so the entry pointers
// kept in ToolPoint stay valid between points.
const ToolKindEntry* KfnKinds() {
  static ToolKindEntry table[56];
  static bool made = false;
  if (!made) {
    for (int i = 0; i < 55; ++i) {
      const KfnKindSource& s = kKfnKindSource[i];
      table[i] = ToolKindEntry{static_cast<uint8_t>(i + 1),
                               static_cast<uint8_t>(s.type == 'S' ? 0 : s.type == 'M' ? 1 : 255),
                               s.number, s.group};
    }
    table[55] = ToolKindEntry{0, 255, 0, 0};
    made = true;
  }
  return table;
}

// Low byte first and signed: FF FF gives -1, 2C 01 gives 300.
int16_t Int16(const uint8_t* p) { return static_cast<int16_t>(p[0] | (p[1] << 8)); }

// A short read counts as a failure too, so a truncated file is noticed at the field where it ends.
int ReadExact(std::FILE* f, void* b, size_t n) { return std::fread(b, 1, n, f) == n ? 0 : -1; }

int Fail(ToolConversion& c, int code, int result) {
  c.errorCode = code;
  return result;
}

const MachineModelRecord* TemplateModel(const ToolConversion& c) { return GetModelRecord(c.modelIndex); }

// The tension step of a point: the parameter's value clamped into the
// model's limits, the point's value relative to the base.
int TensionStep(ToolPoint& p, ParamTable& table, ToolConversion& c) {
  int16_t* value = nullptr;
  const ParamDef* def = nullptr;
  // A kind without a parameter, or one whose parameter the table does not hold, is no error: the
  // point simply gets no tension command.
  if (p.entry == nullptr || p.entry->type == 255) return 0;
  if (FindParamValue(p.entry->number, p.entry->type, 0, table, &value, &def) < 0) return 0;
  // The clamp works on the table's own value, and a result of 1 is kept as a notice for the user
  // instead of stopping the conversion.
  const int r = ClampActiveTensionValue(value, *def, true);
  if (r < 0) return -1;
  if (r == 1) c.noticeFlags |= 1;
  const TemplateSlot* slot = CurrentTemplateSlot();
  const int base = slot != nullptr ? slot->tensionBase : 0;
  // Bairitu is the factor between stored and displayed value, with 0 taken as 1. Stored 350 with
  // Bairitu 10 and base 30 gives 35 - 30 = 5.
  p.value = *value / (def->Bairitu != 0 ? def->Bairitu : 1) - base;
  c.pointFlags |= 1;
  return 0;
}

bool EntryHasParameter(const ToolPoint& p, ParamTable& table) {
  return p.entry != nullptr && p.entry->type != 255 &&
         FindParamValue(p.entry->number, p.entry->type, 0, table, nullptr, nullptr) >= 0;
}

// Decides how a point meets the element being built: 0 joins it, 1 starts a new element with this
// point alone, 2 ends the old element at this point and starts the new one there, 3 starts the new
// element at the previous point, -1 is an error. It also leaves in pointFlags the commands that
// AddPointCommands will add.
int ClassifyToolPoint(const ToolPoint& prev, ToolPoint& cur, ParamTable& table, ToolConversion& c) {
  c.pointFlags = 0;
  if (!cur.valid) return -1;
  if (!prev.valid) {
    if (EntryHasParameter(cur, table) && TensionStep(cur, table, c) < 0) return -1;
    // A first move away from the origin gives 3, and since prev still holds its default 0,0, the
    // feed starts at the origin.
    return cur.cls == 1 && (cur.x != 0 || cur.y != 0) ? 3 : 1;
  }
  const bool same = cur.x == prev.x && cur.y == prev.y;
  const uint8_t g1 = prev.entry != nullptr ? prev.entry->group : 0;
  const uint8_t g2 = cur.entry != nullptr ? cur.entry->group : 0;
  // This assignment must come before TensionStep, which only adds its own bit; the other way round
  // the tension bit would be lost.
  if (g1 != g2 || ((prev.cls == 1) != (cur.cls == 1))) c.pointFlags = 2;
  const uint8_t k1 = prev.entry != nullptr ? prev.entry->kind : 0;
  const uint8_t k2 = cur.entry != nullptr ? cur.entry->kind : 0;
  if (k1 != k2 && EntryHasParameter(cur, table) && TensionStep(cur, table, c) < 0) return -1;
  if (cur.cls != prev.cls) {
    if (same) return 1;
    // The gap between the classes belongs to the feed. From stitch to move, the feed starts at the
    // last stitch (3); from move to stitch, the feed runs on to the first stitch and the sewing
    // starts there (2).
    return prev.cls == 2 ? 3 : 2;
  }
  // Feeds do not split here, because ProcessToolPoint has set their speed to 0 before the
  // comparison.
  return cur.speed != prev.speed ? 2 : 0;
}

void StartToolElement(const ToolPoint& p, ToolConversion& c) {
  c.elementClass = p.cls;
  c.speed = p.speed;
  if (p.cls == 1) c.feedPitch = g_PitchFeed;
}

int AppendToolPoint(const ToolPoint& p, ToolConversion& c) {
  try {
    c.points.push_back(IntPoint{p.x, p.y});
  } catch (const std::bad_alloc&) {
    return Fail(c, sq5::kMsgMemory, -1);
  }
  return 0;
}

// Index -1 means the newest point of the element: with three points gathered the command goes to
// needle 2. With no point yet there is nothing to hang it on, which is a parameter error.
int AddPendingCommand(int kind, int parameter, int index, ToolConversion& c) {
  if (c.points.empty() && index == -1) return Fail(c, sq5::kMsgParameterError, -2);
  if (index == -1) index = static_cast<int>(c.points.size()) - 1;
  c.commands.push_back(PendingCommand{index, static_cast<uint8_t>(kind), parameter});
  return 0;
}

// Tension goes in before area division, and AttachCommandAt keeps that order when both fall on one
// needle.
int AddPointCommands(const ToolPoint& p, ToolConversion& c) {
  if ((c.pointFlags & 1) && AddPendingCommand(kCmdActiveTension, p.value, -1, c) < 0) return -1;
  if ((c.pointFlags & 2) && AddPendingCommand(kCmdAreaDivision, 0, -1, c) < 0) return -1;
  return 0;
}

// Links a new command at needle `index` of the element (after the commands
// already there).
int AttachCommandAt(CSewing* element, int index, int kind, int parameter, ToolConversion& c) {
  CMachine* command = NewMachine();
  if (command == nullptr) return Fail(c, sq5::kMsgMemory, -1);
  c.doc->commandList.AddTail(command);
  command->kind = static_cast<uint8_t>(kind);
  command->flag = 1;
  command->parameter1 = parameter;
  command->owner = element;
  command->needleIndex = index;
  CMachine* tail = nullptr;
  // chainHeads and chainNeedleIndexes run in parallel: entry i holds the first command of a chain
  // and the needle it belongs to.
  for (size_t i = 0; i < element->chainHeads.size(); ++i) {
    if (element->chainNeedleIndexes[i] == index) {
      tail = element->chainHeads[i];
      while (tail->next != nullptr) tail = tail->next;
      break;
    }
  }
  if (tail != nullptr) {
    tail->next = command;
    command->prev = tail;
  } else {
    // A needle's first command opens a new chain. Both lists and the count must grow together,
    // since commandPointCount counts needles with commands, not commands.
    element->chainHeads.push_back(command);
    element->chainNeedleIndexes.push_back(index);
    ++element->commandPointCount;
  }
  g_ConvPrevPos = element->displayPoints[static_cast<size_t>(index)];
  PlaceElementCommandMarker(command);
  return 0;
}

int FinishToolElement(ToolConversion& c) {
  // One point has no step to sew or feed, so no element is made of it.
  if (c.points.size() < 2) return 0;
  // Taken before the new element is made, so that it is the preceding element whatever
  // NewSewingForImport does with the list.
  CSewing* previous = c.doc->sewingList.IsEmpty() ? nullptr : c.doc->sewingList.GetTail();
  CSewing* sewing = NewSewingForImport(0, nullptr);
  if (sewing == nullptr) return Fail(c, sq5::kMsgMemory, -1);
  if (c.elementClass == 1) {
    sewing->kind = kSewFeed;
    CAtrGap* a = NewAtrGap();
    if (a != nullptr) {
      a->pitch = c.feedPitch;
      a->speed = 0;
    }
    sewing->attribute = a;
    // The sewing conditions keep the values of the last element built.
    g_CurrentFeedPitch = c.feedPitch;
    g_CurrentFeedSpeed = 0;
  } else {
    sewing->kind = kSewPoint;
    CAtrPntSew* a = NewAtrPntSew();
    if (a != nullptr) a->speed = c.speed;
    sewing->attribute = a;
    g_CurrentSewingSpeed = c.speed;
  }
  // Covers both branches above, where a failed allocation leaves the attribute null.
  if (sewing->attribute == nullptr) return Fail(c, sq5::kMsgMemory, -1);
  g_ConvPrevPos = previous != nullptr ? previous->endPoint : c.points.front();
  StartSewingAtCurrentPoint(nullptr, sewing, 0);
  // The pattern's sewing is reached from the origin: a first element that
  // starts elsewhere (a result that begins with a stitch) says so in its
  // first step, or the view would draw and pick its needle points from the
  // origin, off their place.
  if (previous == nullptr) sewing->steps[0] = g_ConvPrevPos;
  // Point 0 is where the element starts, so only the points after it are added.
  for (size_t i = 1; i < c.points.size(); ++i) {
    g_ConvPos = c.points[i];
    AddConvertedPoint(nullptr, sewing, 0, 1);
  }
  for (const PendingCommand& pc : c.commands) {
    // Indexes were counted in gathered points; one beyond the last needle moves back to it. With 5
    // needles, index 6 lands on needle 4.
    const int index = std::clamp(pc.needleIndex, 0, sewing->needleCount - 1);
    if (AttachCommandAt(sewing, index, pc.kind, pc.parameter, c) < 0) return -1;
  }
  ++c.elements;
  // A point shared by two neighbouring elements counts in both, so the sums can exceed the number
  // of points in the stream.
  if (c.elementClass == 1) c.feedPoints += static_cast<int>(c.points.size());
  else c.stitchPoints += static_cast<int>(c.points.size());
  c.points.clear();
  c.commands.clear();
  return 0;
}

// Evens out the speed first, then acts on the class from ClassifyToolPoint. After success the
// newest point is the last one in c.points, which is what lets a following command word refer to
// it.
int ProcessToolPoint(ToolPoint& cur, const ToolPoint& prev, ParamTable& table, ToolConversion& c) {
  const MachineModelRecord* m = TemplateModel(c);
  if (cur.cls == 1) cur.speed = 0;
  else if (m != nullptr && cur.speed >= m->maxSewSpeed) cur.speed = 0;
  const int k = ClassifyToolPoint(prev, cur, table, c);
  switch (k) {
    case 0:
      if (AppendToolPoint(cur, c) < 0) return -1;
      return AddPointCommands(cur, c) < 0 ? -3 : 0;
    case 2:
      // The point closes the old element and, through the fall into the next case, is appended
      // again as the first point of the new one.
      if (AppendToolPoint(cur, c) < 0) return -1;
      [[fallthrough]];
    case 1:
      if (FinishToolElement(c) < 0) return -1;
      StartToolElement(cur, c);
      if (AppendToolPoint(cur, c) < 0) return -1;
      return AddPointCommands(cur, c) < 0 ? -3 : 0;
    case 3:
      if (FinishToolElement(c) < 0) return -1;
      StartToolElement(cur, c);
      if (AppendToolPoint(prev, c) < 0 || AppendToolPoint(cur, c) < 0) return -1;
      return AddPointCommands(cur, c) < 0 ? -3 : 0;
    default:
      return Fail(c, sq5::kMsgParameterError, -3);
  }
}

IntPoint Scaled(double x, double y, double u) {
  return IntPoint{RoundHalfAway(x / u), RoundHalfAway(y / u)};
}

}  // namespace

// Null for other kinds; BuildTemplateElements turns those away before the table is searched.
const ToolKindEntry* ToolKindTableOf(int kind) {
  if (kind == kTemplateKfn) return KfnKinds();
  if (kind == kTemplateYvk) return kYvkKinds;
  return nullptr;
}

// Rounds to the nearest hundred, at least 100: 1249 gives 1200 and 1250 gives 1300. The model's
// maximum is applied after rounding, so a maximum that is no multiple of 100 is returned as it is.
int16_t RoundToolSpeed(int s, int modelIndex) {
  int r = s < 100 ? 100 : ((s + 50) / 100) * 100;
  const MachineModelRecord* m = GetModelRecord(modelIndex);
  if (m != nullptr && r > m->maxSewSpeed) r = m->maxSewSpeed;
  return static_cast<int16_t>(std::clamp(r, -32768, 32767));
}

// Must run before the points are read: the new values go straight into the table, and TensionStep
// takes its values from there.
int ReadChangedParameters(std::FILE* f, ParamTable& table, ToolConversion& c) {
  uint8_t b[4];
  if (ReadExact(f, b, 4) < 0) return Fail(c, sq5::kMsgFileFormat, -2);
  int patterns = Int16(b), machines = Int16(b + 2);
  // Negative counts are a damaged result.
  if (machines < 0 || Int16(b) < 0) return Fail(c, sq5::kMsgFileFormat, -2);
  // The first pattern pair is the echo read below, not a change: a count of 3 leaves 2 pairs to
  // apply.
  patterns = std::max(patterns - 1, 0);
  if (patterns == 0 && machines == 0) return 0;
  if (ReadExact(f, b, 4) < 0) return Fail(c, sq5::kMsgFileFormat, -2);  // the echo (1, shape number)
  try {
    c.changed.clear();
    // One place more than the pairs, for the closing entry.
    c.changed.reserve(static_cast<size_t>(patterns + machines + 1));
  } catch (const std::bad_alloc&) {
    return Fail(c, sq5::kMsgMemory, -1);
  }
  for (int i = 0; i < patterns + machines; ++i) {
    if (ReadExact(f, b, 4) < 0) return Fail(c, sq5::kMsgFileFormat, -2);
    const int type = i < patterns ? 0 : 1;
    const int16_t number = Int16(b), value = Int16(b + 2);
    int16_t* stored = nullptr;
    // A number the table does not hold is passed over, and an equal value is not reported as a
    // change.
    if (FindParamValue(number, type, 0, table, &stored, nullptr) >= 0 && *stored != value) {
      c.changed.push_back(ChangedParameter{static_cast<uint8_t>(type), number, *stored, value});
      *stored = value;
    }
  }
  // The closing entry has type 255, where FormatChangedParameterReport stops. The list is
  // therefore not empty even when no value changed.
  c.changed.push_back(ChangedParameter{});
  return 0;
}

int ConvertToolStream(std::FILE* f, const ToolWordTable& words, const ToolKindEntry* kinds,
                      ParamTable& table, ToolConversion& c) {
  // Empties the gathered points and commands on each way out, so a failed run leaves none for the
  // next.
  struct Cleanup {
    ToolConversion& c;
    ~Cleanup() {
      c.points.clear();
      c.commands.clear();
    }
  } cleanup{c};
  if (words.count < 4) return Fail(c, sq5::kMsgParameterError, -1);
  if (int r = ReadChangedParameters(f, table, c)) return r;
  uint8_t b[10];
  if (ReadExact(f, b, 2) < 0) return Fail(c, sq5::kMsgFileFormat, -2);
  const uint8_t prefix = words.word[0];
  // Control words are stored low byte first, so the prefix shared by them is the second byte.
  if (b[1] != prefix || b[0] != words.word[1]) return Fail(c, sq5::kMsgParameterError, -3);
  c.points.clear();
  c.commands.clear();
  ToolPoint prev;
  for (;;) {
    if (ReadExact(f, b, 2) < 0) return Fail(c, sq5::kMsgFileFormat, -2);
    // The start word may stand only at the beginning; a second one is an error.
    if (b[1] != prefix || b[0] == words.word[1]) return Fail(c, sq5::kMsgParameterError, -3);
    const uint8_t low = b[0];
    if (low == words.word[2]) {
      // No change of class follows the last run, so the end word has to close it, including
      // commands added after its last point.
      if (FinishToolElement(c) < 0) return -1;
      if (c.stitchPoints < 2) return Fail(c, sq5::kMsgNoSewingDataRead, -3);
      return 0;
    }
    int index = -1;
    for (int i = 3; i < words.count && i <= 7; ++i)
      if (words.enabled[i] && words.word[i] == low) index = i;
    if (index < 0) return Fail(c, sq5::kMsgParameterError, -3);
    if (index == 3 || index == 4) {
      // Ten bytes: y at 0, x at 2, kind at 4, speed at 6. Y comes before x.
      if (ReadExact(f, b, 10) < 0) return Fail(c, sq5::kMsgFileFormat, -2);
      ToolPoint p;
      p.valid = 1;
      // Table place and class run opposite ways: place 3 is a stitch and class 2, place 4 is a
      // move and class 1.
      p.cls = index == 3 ? 2 : 1;
      p.speed = RoundToolSpeed(Int16(b + 6), c.modelIndex);
      for (const ToolKindEntry* e = kinds; e->group != 0; ++e)
        if (e->kind == b[4]) {
          p.entry = e;
          break;
        }
      p.x = Int16(b + 2);
      p.y = Int16(b);
      // A kind outside the table stops the conversion, as neither its group nor its parameter
      // would be known.
      if (p.entry == nullptr) return Fail(c, sq5::kMsgParameterError, -3);
      const int r = ProcessToolPoint(p, prev, table, c);
      if (r < 0) return r;
      // Kept after processing, so the next comparison sees the speed as ProcessToolPoint changed
      // it.
      prev = p;
    } else {
      int kind = 0, parameter = 0;
      if (index == 5) kind = kCmdThreadTrim;
      if (index == 6) {
        // This word carries two more bytes. They must be read though their value is not used, or
        // the next word would start in the wrong place.
        if (ReadExact(f, b, 2) < 0) return Fail(c, sq5::kMsgFileFormat, -2);
        kind = kCmdKnifeCentre;
      }
      if (index == 7) {
        kind = kCmdExternalOutput;
        parameter = 255;
      }
      if (AddPendingCommand(kind, parameter, -1, c) < 0) return -3;
    }
  }
}

int GetSewingExtent(const CVRD42KDoc& doc, IntPoint* low, IntPoint* high) {
  bool any = false;
  for (CSewing* s : doc.sewingList) {
    if (s->kind == kSewFeed) continue;
    // The first sewing element sets both corners, so no start value can widen the extent; without
    // one, low and high stay untouched.
    if (!any) {
      *low = s->minPoint;
      *high = s->maxPoint;
      any = true;
      continue;
    }
    low->x = std::min(low->x, s->minPoint.x);
    low->y = std::min(low->y, s->minPoint.y);
    high->x = std::max(high->x, s->maxPoint.x);
    high->y = std::max(high->y, s->maxPoint.y);
  }
  return any ? 1 : 0;
}

// Collects joined records in openPoints and closes the shape when a record does not continue it.
// Only lines join lines and arcs join arcs; circles and rectangles stand alone.
int BuildOutlineShapes(const std::vector<TemplateOutlineRecord>& records, ToolConversion& c) {
  const double u = c.resultUnit > 0 ? c.resultUnit : 1.0;
  CShape* open = nullptr;
  std::vector<IntPoint> openPoints;
  int previousKind = 0, previousJoin = 0;
  auto complete = [&]() -> int {
    if (open == nullptr) return 0;
    open->pointCount = static_cast<int>(openPoints.size());
    open->points.clear();
    // The first point is absolute and the rest are steps from the one before: (10,10), (30,10),
    // (30,25) is stored as (10,10), (20,0), (0,15). displayPoints keeps the absolute points.
    open->points.push_back(openPoints.front());
    for (size_t i = 1; i < openPoints.size(); ++i)
      open->points.push_back(IntPoint{openPoints[i].x - openPoints[i - 1].x,
                                      openPoints[i].y - openPoints[i - 1].y});
    open->displayPoints = openPoints;
    open->startPoint = openPoints.front();
    open->endPoint = openPoints.back();
    IntPoint hi, lo;
    const int r = sq5::GetShapeExtent(*open, &hi, &lo);
    if (r != 0) {
      // The shape is not in the document's list yet, so it has to be deleted here.
      delete open;
      open = nullptr;
      return Fail(c, r == 3 ? sq5::kMsgCalculationMemory : sq5::kMsgCalculationError, -1);
    }
    open->maxPoint = hi;
    open->minPoint = lo;
    c.doc->shapeList.AddTail(open);
    open = nullptr;
    return 0;
  };
  for (const TemplateOutlineRecord& r : records) {
    std::vector<IntPoint> pts;
    int shapeKind = 0;
    switch (r.kind) {
      case 1:
        pts = {Scaled(r.x1, r.y1, u), Scaled(r.x2, r.y2, u)};
        // A line that shrinks to one point is dropped. The continue also leaves previousKind and
        // previousJoin alone, so a chain runs on across it.
        if (pts[0] == pts[1]) continue;
        shapeKind = kShapePolyline;
        break;
      case 2: {
        // The second pair is an offset from the centre and its length is the radius: (3,4) gives
        // 5.
        const double rad = std::sqrt(r.x2 * r.x2 + r.y2 * r.y2);
        if (r.mode != 0) {
          pts = {Scaled(r.x1 - rad, r.y1, u), Scaled(r.x1, r.y1 + rad, u), Scaled(r.x1 + rad, r.y1, u)};
        } else {
          // Centre and radius are rounded separately, which keeps the circle symmetrical: centre
          // 10.3, radius 5.3 and unit 1 give 5 and 15. The mode above rounds the finished points
          // and gives 5 and 16.
          const IntPoint cd = Scaled(r.x1, r.y1, u);
          const int e = RoundHalfAway(rad / u);
          pts = {IntPoint{cd.x - e, cd.y}, IntPoint{cd.x, cd.y + e}, IntPoint{cd.x + e, cd.y}};
        }
        shapeKind = kShapeCircle;
        break;
      }
      case 3: {
        const IntPoint s = Scaled(r.x2, r.y2, u), e = Scaled(r.x3, r.y3, u), m = Scaled(r.x1, r.y1, u);
        // The record holds the centre first, but the arc calculation takes start, end, centre.
        const int in[6] = {s.x, s.y, e.x, e.y, m.x, m.y};
        int arc[6] = {};
        if (MakeArcFromCentre(0, in, arc) != 0) return Fail(c, sq5::kMsgCalculationError, -1);
        pts = {IntPoint{arc[0], arc[1]}, IntPoint{arc[2], arc[3]}, IntPoint{arc[4], arc[5]}};
        shapeKind = kShapeArc;
        break;
      }
      case 5: {
        const IntPoint a = Scaled(r.x1, r.y1, u), b = Scaled(r.x2, r.y2, u);
        // Two opposite corners become a closed polyline of five points, the first repeated at the
        // end.
        pts = {a, IntPoint{b.x, a.y}, b, IntPoint{a.x, b.y}, a};
        shapeKind = kShapePolyline;
        break;
      }
      default:
        continue;
    }
    const bool join = open != nullptr && previousJoin && (previousKind == 1 || previousKind == 3) &&
                      r.kind == previousKind;
    if (join) {
      // The first point is left out, as the open shape already ends there.
      openPoints.insert(openPoints.end(), pts.begin() + 1, pts.end());
    } else {
      if (complete() < 0) return -1;
      open = NewShape();
      if (open == nullptr) return Fail(c, sq5::kMsgMemory, -1);
      open->flag = 1;
      open->kind = static_cast<uint8_t>(shapeKind);
      openPoints = pts;
    }
    previousKind = r.kind;
    previousJoin = r.join;
  }
  // The last shape is still open after the loop; without records this returns 0.
  return complete();
}

int BuildTemplateElements(CVRD42KDoc& doc, ToolConversion& c) {
  NewDocumentForImport(doc);
  c.doc = &doc;
  c.errorCode = c.secondCode = -1;
  c.pointFlags = c.noticeFlags = 0;
  c.stitchPoints = c.feedPoints = c.elements = 0;
  const TemplateSlot* slot = CurrentTemplateSlot();
  const int kind = slot != nullptr ? slot->kind : kTemplateNone;
  if (kind != kTemplateKfn && kind != kTemplateYvk) return Fail(c, sq5::kMsgParameterError, -1);
  // A model index set by the caller is kept; a negative one is replaced by the slot's. The check
  // above ensures that slot is not null from here on.
  if (c.modelIndex < 0) c.modelIndex = slot->modelIndex;
  ParamTable& table = TableInUse();
  c.resultUnit = slot->resultUnit;
  c.points.clear();
  c.commands.clear();
  const int savedModel = g_ModelIndex;
  struct Restore {
    int model;
    ~Restore() { g_ModelIndex = model; }
  } restore{savedModel};
  // The chosen model is in force only for this call; restore puts the old index back on each
  // return.
  g_ModelIndex = c.modelIndex;
  const std::string path = TemplateRunPath(TemplateResultFileName(kind));
  std::FILE* f = path.empty() ? nullptr : std::fopen(path.c_str(), "rb");
  if (f == nullptr) return Fail(c, sq5::kMsgOpenError, -1);
  struct Closer {
    std::FILE* f;
    ~Closer() { std::fclose(f); }
  } closer{f};
  g_ConversionState = ConversionState{};
  g_ConvPos = g_ConvPrevPos = IntPoint{0, 0};
  uint8_t b[2];
  if (ReadExact(f, b, 2) < 0) return Fail(c, sq5::kMsgFileFormat, -2);
  // A status other than 0 means there is no point stream to convert.
  if (Int16(b) != 0) return Fail(c, sq5::kMsgParameterError, -1);
  ToolWordTable words;
  InitToolWordTable(kind, words);
  if (int r = ConvertToolStream(f, words, ToolKindTableOf(kind), table, c)) return r;
  GetSewingExtent(doc, &c.extentLow, &c.extentHigh);
  std::vector<TemplateOutlineRecord> records;
  // The sewing is already in the document, so a failed outline gives 1 and not an error.
  if (BuildTemplateOutline(kind, 0, records) != 0) return 1;
  return BuildOutlineShapes(records, c) == 0 ? 0 : 1;
}

int FormatChangedParameterReport(const ToolConversion& c, std::string* text) {
  if (c.changed.empty()) return 0;
  ParamTable& table = g_TemplateState.pendingState == 2 ? g_TemplateState.current : g_TemplateState.pending;
  std::string out = TemplateMessage(sq5::kMsgCalculationChanges);
  bool any = false;
  for (const ChangedParameter& p : c.changed) {
    // Entries of type 255 end the list.
    if (p.type == 255) break;
    const ParamDef* def = nullptr;
    if (FindParamValue(p.number, p.type, 0, table, nullptr, &def) < 0) continue;
    any = true;
    char line[160];
    const char letter = p.type == 0 || p.type == 3 ? 'P' : 'A';
    out += TemplateMessage(sq5::kMsgParameterNumberLabel);
    std::snprintf(line, sizeof line, "%c%02d", letter, p.number);
    out += line;
    out += TemplateMessage(sq5::kMsgValueBeforeLabel);
    // Values are shown as the user knows them: whole when Bairitu is 1, otherwise divided, so 125
    // with Bairitu 10 prints as 12.500.
    if (def->Bairitu == 1) std::snprintf(line, sizeof line, "%d", p.oldValue);
    else std::snprintf(line, sizeof line, "%.3f", p.oldValue / static_cast<double>(def->Bairitu));
    out += line;
    out += TemplateMessage(sq5::kMsgValueAfterLabel);
    if (def->Bairitu == 1) std::snprintf(line, sizeof line, "%d", p.newValue);
    else std::snprintf(line, sizeof line, "%.3f", p.newValue / static_cast<double>(def->Bairitu));
    out += line;
  }
  // A list with only the closing entry, or only with parameters the table does not hold, gives no
  // report and leaves text alone.
  if (!any) return 0;
  out += TemplateConfirm(sq5::kConfirmProcessingLine1) + TemplateConfirm(sq5::kConfirmProcessingLine2);
  if (text != nullptr) *text = out;
  return 1;
}

// Counts the set bits and stops at the one numbered *counter. The caller starts at 1 and repeats
// while the result is 1. Only bit 0 has a text, so another bit ends the sequence.
int NextConversionNotice(const ToolConversion& c, int* counter, std::string* text) {
  int k = 0;
  for (int bit = 0; bit < 32; ++bit) {
    if (!(c.noticeFlags & (1 << bit))) continue;
    if (++k != *counter) continue;
    if (bit != 0) return 0;
    if (text != nullptr) *text = TemplateMessage(sq5::kMsgTemplateTensionClamped);
    ++*counter;
    return 1;
  }
  return 0;
}

// Releases only the lists; counts, extent and error code can still be read afterwards.
void FreeToolConversion(ToolConversion& c) {
  c.points.clear();
  c.commands.clear();
  c.changed.clear();
}
