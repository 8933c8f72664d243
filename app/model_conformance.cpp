/*
 * Decides whether the edited pattern can be written for a given machine model and output format,
 * and repairs or adapts it where it can. ConformPatternToModel runs ConformChecks, a fixed series
 * of refusals and questions, and starts the conversions the user agreed to only when it returns 0;
 * an edge-zigzag conversion made on the way is rolled back on refusal. CheckModelLimits only warns
 * about a pattern just read, stores the reference values when asked to and ends with the small
 * repairs that SanitizeLoadedPattern also uses. The file format, model index, tension bases and
 * change flags are shared globals, so they must be set before these entry points are called. Most
 * pattern checks answer 9 for a find, which callers compare for explicitly because 1 means there
 * was nothing to check.
 */
#include "app/model_conformance.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "app/document.h"
#include "app/document_globals.h"
#include "app/editor_globals.h"
#include "app/message_ids.h"
#include "app/message_tables.h"
#include "app/range_checks.h"
#include "app/text_checks.h"
#include "kernel/rounding.h"
#include "platform/path_helpers.h"
#include "app/model_limits.h"
#include "app/model_table.h"
#include "app/notifications.h"
#include "app/pattern_header.h"
#include "app/undo.h"
#include "platform/message_box.h"
#include "app/user_host.h"

namespace sq5 {

namespace {

// An index without a record yields a shared empty record, so callers can read fields without a
// null test. It is static because the reference outlives the call.
const MachineModelRecord& Model(int index) {
  static const MachineModelRecord kNone{};
  const MachineModelRecord* record = GetModelRecord(index);
  return record != nullptr ? *record : kNone;
}

CVRD42KDoc* Doc() { return GetEditDoc(); }
bool HasSewing() { return Doc() != nullptr && !Doc()->sewingList.IsEmpty(); }

int Format() { return g_FileFormat; }
bool FormatIs(std::initializer_list<int> formats) {
  const int f = Format();
  return std::find(formats.begin(), formats.end(), f) != formats.end();
}
bool StandardFormat() { return FormatIs({40, 410, 420, 421, 422, 423, 424}); }
bool VectorFormat() { return FormatIs({30, 31}); }

void Message(int n) { UserMessage(n, GetMessageText(n)); }
int Confirm(int n, int buttons) { return UserConfirm(n, GetConfirmText(n), buttons); }
bool ConfirmOk(int n) { return Confirm(n, kMbOkCancel) == kIdOk; }

void Repaint() { Publish(Notice::DocumentChanged, kPatternConformed); }
void MakeCurrent(int kind, CObject* element) {
  Provided<ConformanceViewProvider>().MakeCurrent(kind, element);
}
int ChangeFlags() { return g_EditChangeFlags; }

// The speed of an element's attribute; false for kinds without one.
bool AttributeSpeed(const CSewing& s, int32_t* speed) {
  // These two kinds are turned away before the casts, so they count as having no speed even when
  // their attribute is of a class tested below.
  if (s.kind == kSewRadialTatami || s.kind == kSewTack) return false;
  if (auto* a = s.AttributeAs<CAtrGap>()) return *speed = a->speed, true;
  if (auto* a = s.AttributeAs<CAtrPntSew>()) return *speed = a->speed, true;
  if (auto* a = s.AttributeAs<CAtrNormal>()) return *speed = a->speed, true;
  if (auto* a = s.AttributeAs<CAtrJigzag>()) return *speed = a->speed, true;
  if (auto* a = s.AttributeAs<CAtrSaten>()) return *speed = a->speed, true;
  if (auto* a = s.AttributeAs<CAtrTatami>()) return *speed = a->speed, true;
  return false;
}

// Commands of the per-point chains of an element, chain by chain; bounded
// so that a damaged (circular) chain ends.
template <class Fn>
void ForEachElementCommand(const CVRD42KDoc& doc, const CSewing& s, Fn fn) {
  // No chain can hold more commands than the document's list, so a sound chain ends before the
  // guard runs out. The guard starts afresh for each chain.
  const ptrdiff_t limit = doc.commandList.GetCount() + 1;
  for (CMachine* head : s.chainHeads) {
    ptrdiff_t guard = limit;
    for (CMachine* c = head; c != nullptr && guard-- > 0;) {
      // The successor is read before the callback runs, so a callback may free the command it is
      // given.
      CMachine* next = c->next;
      fn(c);
      c = next;
    }
  }
}

// Collects matches instead of acting on them, because deleting a command removes it from the very
// list this loop walks. The list also holds commands that belong to no element.
std::vector<CMachine*> CommandsWhere(const CVRD42KDoc& doc, bool (*pred)(const CMachine&, int),
                                     int mode) {
  std::vector<CMachine*> found;
  for (CMachine* c : doc.commandList)
    if (pred(*c, mode)) found.push_back(c);
  return found;
}

// Mode 1 leaves out sewing-speed commands and serves the question to the user; mode 0 includes
// them and serves the deletion. A pattern whose only such commands are sewing speeds therefore
// loses them without being asked about.
bool BeyondPlain(const CMachine& c, int mode) {
  return c.kind >= 15 && !(mode == 1 && c.kind == kCmdSewingSpeed);
}

// Works with the same modes as BeyondPlain, but picks single low kinds and then everything from 20
// up: kind 5 is found, 7 is not, and 15 to 19 pass here although BeyondPlain finds them.
bool BeyondStandard(const CMachine& c, int mode) {
  switch (c.kind) {
    case 2: case 5: case 6: case 10: case 12: case 13: case 14:
      return true;
    default:
      return c.kind >= 20 && !(mode == 1 && c.kind == kCmdSewingSpeed);
  }
}

// The pointers must be freshly collected and free of duplicates, since each one is freed here. The
// pattern is marked as modified only when something was deleted.
int DeleteAll(const std::vector<CMachine*>& commands) {
  if (commands.empty() || Doc() == nullptr) return 0;
  for (CMachine* c : commands) DeleteMachineCommand(*Doc(), c);
  g_PatternModified = 1;
  return 1;
}

// Walks the elements in sewing order and tracks the speed in force, separately for sewing and for
// feeding. An element's own speed sets the value and each command replaces it. With an element
// speed of 2000 and commands 2000, 1800, 1800, 2000, the first and third are found. The have flags
// keep a command from counting as a repeat before any speed is known.
std::vector<CMachine*> RepeatedSpeedCommands(const CVRD42KDoc& doc) {
  std::vector<CMachine*> found;
  bool haveSew = false, haveFeed = false;
  int32_t sew = 0, feed = 0;
  for (const CSewing* s : doc.sewingList) {
    int32_t speed = 0;
    if (AttributeSpeed(*s, &speed)) {
      if (s->kind == kSewFeed) {
        feed = speed;
        haveFeed = true;
      } else {
        sew = speed;
        haveSew = true;
      }
    }
    ForEachElementCommand(doc, *s, [&](CMachine* c) {
      if (c->kind == kCmdSewingSpeed) {
        if (haveSew && c->parameter1 == sew) found.push_back(c);
        sew = c->parameter1;
        haveSew = true;
      } else if (c->kind == kCmdFeedSpeed) {
        if (haveFeed && c->parameter1 == feed) found.push_back(c);
        feed = c->parameter1;
        haveFeed = true;
      }
    });
  }
  return found;
}

// The limit itself still passes, in both directions. Taking 64-bit values lets callers pass sums
// and products of 32-bit coordinates without overflow.
bool Beyond(int64_t v, int64_t limit) { return v > limit || v < -limit; }

// The shape's points as offsets from its first point, against the limit.
bool ShapeBeyond(const CShape& shape, int limit) {
  int64_t x = 0, y = 0;
  for (size_t i = 1; i < shape.points.size(); ++i) {
    x += shape.points[i].x;
    y += shape.points[i].y;
    if (Beyond(x, limit) || Beyond(y, limit)) return true;
  }
  return false;
}

// Whether the needle points of a normal, zigzag or staggered element follow
// their shape from its first to its last point (a circle: both ends on its
// first point).
bool FollowsShape(const CSewing& s) {
  // An element without a shape or with an empty one does not follow it, which sends
  // CheckVectorElementLengths to the element's own steps instead.
  const CShape* shape = s.sourceShape;
  if (shape == nullptr || shape->points.empty()) return false;
  const IntPoint first = shape->points[0];
  const auto same = [](IntPoint a, IntPoint b) { return a.x == b.x && a.y == b.y; };
  if (shape->kind == 2) return same(s.startPoint, first) && same(s.endPoint, first);
  return same(s.startPoint, first) && same(s.endPoint, shape->endPoint);
}

// The edge-based zigzag elements turned into point sewing, kept so that a
// later refusal can put them back.
struct EdgeZigzagConversion {
  struct Entry {
    CSewing* element;
    CObject* oldAttribute;
    CShape* oldShape;
  };
  std::vector<Entry> entries;
  std::vector<std::pair<CShape*, std::vector<CSewing*>>> shapes;
  bool converted = false;

  static bool IsEdgeZigzag(const CSewing& s) {
    const CAtrJigzag* a = s.AttributeAs<CAtrJigzag>();
    return s.kind == kSewZigzag && a != nullptr && a->baseLine == 1;
  }
  static bool Any(const CVRD42KDoc& doc) {
    for (const CSewing* s : doc.sewingList)
      if (IsEdgeZigzag(*s)) return true;
    return false;
  }
  // A false return can leave some elements already converted. Their entries are recorded one by
  // one, so Revert also restores a conversion that stopped halfway.
  bool Convert(CVRD42KDoc& doc) {
    for (CSewing* s : doc.sewingList) {
      if (!IsEdgeZigzag(*s)) continue;
      CAtrPntSew* point = NewAtrPntSew();
      if (point == nullptr) return false;
      point->speed = s->AttributeAs<CAtrJigzag>()->speed;
      if (CShape* shape = s->sourceShape) {
        const bool kept = std::any_of(shapes.begin(), shapes.end(),
                                      [shape](const auto& e) { return e.first == shape; });
        // Several elements can share one shape. Its list of elements is saved only at the first of
        // them, because by the second it has been cleared and saving again would lose the
        // original.
        if (!kept) shapes.emplace_back(shape, shape->sewings);
        shape->sewings.clear();
        shape->sewingCount = 0;
      }
      entries.push_back({s, s->attribute, s->sourceShape});
      s->attribute = point;
      s->sourceShape = nullptr;
      s->kind = kSewPoint;
    }
    converted = true;
    return true;
  }
  // The document as before the conversion.
  void Revert() {
    for (Entry& e : entries) {
      // The element holds the point attribute made by Convert at this time, so that one is freed
      // before the old attribute goes back.
      delete e.element->attribute;
      e.element->attribute = e.oldAttribute;
      e.element->sourceShape = e.oldShape;
      e.element->kind = kSewZigzag;
    }
    for (auto& [shape, sewings] : shapes) {
      shape->sewings = sewings;
      shape->sewingCount = static_cast<uint8_t>(sewings.size());
    }
    entries.clear();
    shapes.clear();
  }
  void Commit() {
    // The elements keep their point attributes, so the replaced zigzag attributes have no owner
    // left and are freed here.
    for (Entry& e : entries) delete e.oldAttribute;
    entries.clear();
    shapes.clear();
  }
};

// Steps 13, 14, 17, 19, 20 and the end: the sewing data count as changed
// when commands or points were changed.
void NoteSewingChange() {
  if ((ChangeFlags() & (0x04 | 0x08 | 0x40 | 0x80)) != 0) g_SewingDataChanged = 1;
}

// The checks of ConformPatternToModel that may refuse, in order; 0 when all
// passed.
int ConformChecks(int index, EdgeZigzagConversion& zigzag) {
  CVRD42KDoc& doc = *Doc();
  const MachineModelRecord& model = Model(index);
  if (const int range = CheckSewingRange(doc); range != 0) {
    if (range == 1) {
      Message(kMsgBeyondSewingArea);
      Repaint();
    } else {
      Message(kMsgScalePointOutside);
    }
    return kConformSewingRange;
  }
  if (Provided<OutputCheckProvider>().CheckCoordinateRange(&doc, 1) != 0)
    return kConformCoordinates;
  if (doc.sewingList.IsEmpty()) {
    Message(kMsgNoSewingData);
    return kConformNoSewing;
  }
  // Yes converts at once, No goes on with the elements unchanged, and Cancel refuses. The
  // conversion comes before the length check, so that check already sees point sewing.
  if (VectorFormat() && EdgeZigzagConversion::Any(doc)) {
    const int answer = Confirm(kConfirmConvertEdgeZigzag, kMbYesNoCancel);
    if (answer == kIdCancel) return kConformEdgeZigzag;
    if (answer == kIdYes) {
      // The snapshot has to precede the conversion, or undo would bring back the converted
      // elements.
      SaveUndoSnapshot(0);
      if (!zigzag.Convert(doc)) return kConformEdgeZigzag;
    }
  }
  if (Format() == 423 && HasZigzagElements(doc)) {
    Message(kMsgZigzagNotSavable);
    return kConformZigzagNotAllowed;
  }
  // The parameter data of the two template models carry the template's
  // parameters, not its needle drops: the machine makes the stitches
  // again, so the checks of the drops (same point, pitch) do not apply.
  const bool templateParameters = FormatIs({421, 422});
  if (!templateParameters && model.samePointAllowed == 0 && HasSamePointNeedleDrops() == 9) {
    Message(kMsgSamePointDrops);
    return kConformSamePoint;
  }
  if (model.trimAfterFeedAllowed == 0 && HasTrimAfterFeed() == 9) {
    Message(kMsgTrimAfterFeed);
    return kConformTrimAfterFeed;
  }
  // Only the question is asked here. The split waits in ConformConversions until all checks have
  // passed, so a later refusal leaves the elements whole. The three questions that follow are
  // deferred in the same way.
  if (!FormatIs({30, 31, 423}) && CountSpeedCommands(doc) == 2 && !ConfirmOk(kConfirmSplitForSpeedCommands))
    return kConformSpeedSplit;
  if (model.modelCode == 0 && HasCommandsBeyondPlainModel(1) == 9 && !ConfirmOk(kConfirmDeleteUnsupportedCommands))
    return kConformPlainModelCommands;
  if (StandardFormat() && HasCommandsBeyondStandardFormat(1) == 9 && !ConfirmOk(kConfirmDeleteUnsupportedCommands))
    return kConformStandardCommands;
  if (!VectorFormat() && HasStopParameters() == 9 && !ConfirmOk(kConfirmResetStopParameters))
    return kConformStopParameters;
  // Unlike the questions before it, an accepted clamp changes the commands at once, and
  // zigzag.Revert does not take it back.
  if (model.modelCode != 0 && CheckActiveTensionFits(g_ModelIndex, g_ActiveTensionBase) == 0) {
    if (!ConfirmOk(kConfirmClampActiveTension)) return NoteSewingChange(), kConformActiveTension;
    ClampActiveTensionCommands(g_ModelIndex, g_ActiveTensionBase);
  }
  if (FormatIs({1, 30, 31}) &&
      Provided<ConformanceViewProvider>().CanShiftPresserIncrements(g_PresserHeightBase) == 0) {
    if (!ConfirmOk(kConfirmClampPresserHeight)) return NoteSewingChange(), kConformPresser;
    Provided<ConformanceViewProvider>().ShiftPresserIncrements(g_PresserHeightBase);
  }
  if (VectorFormat()) {
    // Format 30 allows offsets up to 16383 and format 31 up to 1048575. The result tells a sewing
    // element (1) from a feed (2) and so picks the message.
    const int length = CheckVectorElementLengths(doc, Format() == 30 ? 0x3FFF : 0xFFFFF);
    if (length != 0) {
      const bool suggestV2 = Format() == 30 && Model(g_ModelIndex).vector2Output != 0;
      Message(length == 1 ? (suggestV2 ? kMsgVectorSewingTooLong : kMsgSewingTooLong) : (suggestV2 ? kMsgVectorFeedTooLong : kMsgFeedTooLong));
      Repaint();
      return kConformVectorLength;
    }
  }
  if (!templateParameters && HasStepBeyondMaxPitch(doc) != 0) {
    Message(kMsgSewingPitchOutOfRange);
    return kConformPitch;
  }
  if (Provided<OutputCheckProvider>().CheckCommandsBeforeSave(&doc) == 0)
    return NoteSewingChange(), kConformCommandCheck;
  if (Model(index).clampReverseAvailable == 0) g_ClampReverse = 0;
  if (Format() == 423 || Format() == 424) {
    if (HasBackTackOfKind(doc, 0) && !ConfirmOk(kConfirmSaveWithBackTacks)) return NoteSewingChange(), kConformBackTack;
    StandardTableProvider& tables = Provided<StandardTableProvider>();
    const int table = Format() == 423 ? tables.BuildEasingTable(&doc) : tables.BuildSeamTable(&doc);
    // A failed table build returns -1, which is not a ConformResult value; ConformPatternToModel
    // treats anything other than 0 as a refusal. A positive result only asks whether to save
    // anyway.
    if (table < 0) return NoteSewingChange(), -1;
    if (table > 0 && !ConfirmOk(Format() == 423 ? kConfirmSaveFeedOnlySections : kConfirmSaveStitchlessSections))
      return NoteSewingChange(), kConformEmptySection;
  }
  return kConformOk;
}

// The conditions are tested again because each step can change what the next one finds. Repeats go
// first, so an inner speed command that only restates the current speed causes no split. The split
// must come before the deletions, which also remove speed commands and would leave it nothing to
// split at.
void ConformConversions(int index) {
  CVRD42KDoc& doc = *Doc();
  if (!VectorFormat() && HasRepeatedSpeedCommands() == 9) RemoveRepeatedSpeedCommands();
  if (!FormatIs({30, 31, 423}) && CountSpeedCommands(doc) == 2)
    Provided<ConformanceEditingProvider>().SplitElementsAtSpeedCommands();
  if (!VectorFormat() && HasStopParameters() == 9) ResetStopParameters();
  if (Model(index).modelCode == 0 && HasCommandsBeyondPlainModel(0) == 9)
    DeleteCommandsBeyondPlainModel();
  if (StandardFormat() && HasCommandsBeyondStandardFormat(0) == 9)
    DeleteCommandsBeyondStandardFormat();
}

}  // namespace

void DeleteMachineCommand(CVRD42KDoc& doc, CMachine* command) {
  if (command == nullptr) return;
  // Only a command at the head of a chain needs work here; one further along is just unlinked from
  // its neighbours below.
  if (CSewing* owner = command->owner) {
    for (size_t k = 0; k < owner->chainHeads.size(); ++k) {
      if (owner->chainHeads[k] != command) continue;
      if (command->next != nullptr) {
        owner->chainHeads[k] = command->next;
      } else {
        // The chain held only this command, so it disappears. Its needle index goes with it,
        // because both vectors are matched by position, and the count is renewed to agree.
        owner->chainHeads.erase(owner->chainHeads.begin() + static_cast<ptrdiff_t>(k));
        if (k < owner->chainNeedleIndexes.size())
          owner->chainNeedleIndexes.erase(owner->chainNeedleIndexes.begin() +
                                          static_cast<ptrdiff_t>(k));
        owner->commandPointCount = static_cast<uint8_t>(owner->chainHeads.size());
      }
      break;
    }
  } else if (doc.header.docCommandHead == command || g_DocCommandHead == command) {
    // Two heads can point at the document's own chain, so each is moved on separately; otherwise
    // one would keep pointing at freed memory.
    if (doc.header.docCommandHead == command) doc.header.docCommandHead = command->next;
    if (g_DocCommandHead == command) g_DocCommandHead = command->next;
  }
  if (command->prev != nullptr) command->prev->next = command->next;
  if (command->next != nullptr) command->next->prev = command->prev;
  if (POSITION pos = doc.commandList.Find(command)) doc.commandList.RemoveAt(pos);
  delete command;
}

int HasZigzagElements(const CVRD42KDoc& doc) {
  for (const CSewing* s : doc.sewingList)
    if (s->kind == kSewZigzag || s->kind == kSewStaggered) return 1;
  return 0;
}

int CountSpeedCommands(const CVRD42KDoc& doc) {
  int result = 0;
  for (const CMachine* c : doc.commandList) {
    if (c->kind != kCmdSewingSpeed && c->kind != kCmdFeedSpeed) continue;
    if (c->owner != nullptr && c->needleIndex != 0) return 2;
    result = 1;
  }
  return result;
}

int HasBackTackOfKind(const CVRD42KDoc& doc, int kind) {
  for (const CSewing* s : doc.sewingList)
    if (s->kind == kSewBackTack)
      if (const CAtrPntSew* a = s->AttributeAs<CAtrPntSew>(); a && a->doubleBackTack == kind)
        return 1;
  return 0;
}

}  // namespace sq5

// --- active tension ----------------------------------------------------------

int IsOutsideActiveTensionRange(int index, int value) {
  const MachineModelRecord& m = sq5::Model(index);
  return value < m.activeTensionMin || value > m.activeTensionMax ? 1 : 0;
}

int ValidateActiveTensionValue(int index, int value, int show) {
  // A negative value means that no reference was set and gets its own message. Both failures fall
  // back to the model's default.
  if (value >= 0 && IsOutsideActiveTensionRange(index, value) == 0) return value;
  if (show != 0) sq5::Message(value < 0 ? sq5::kMsgTensionReferenceNotSet : sq5::kMsgTensionReferenceRange);
  return sq5::Model(index).activeTensionDefault;
}

int IsIncrementOutOfRange(int value) {
  // One unsigned comparison covers both ends of -100 to 100: 100 becomes 200 and passes, while
  // -101 becomes -1, which wraps to a huge number and fails.
  return static_cast<unsigned>(value + 100) > 200u ? 1 : 0;
}

// The model index is ignored, as the range is the same for every model. A bad increment becomes 0.
int ValidateActiveTension2Increment(int, int value, int show) {
  if (IsIncrementOutOfRange(value) == 0) return value;
  if (show != 0) sq5::Message(sq5::kMsgTension2Range);
  return 0;
}

// --- pattern checks ------------------------------------------------------------

int HasSamePointNeedleDrops() {
  if (!sq5::HasSewing()) return 1;
  for (const CSewing* s : sq5::Doc()->sewingList) {
    if (s->kind == kSewFeed) continue;
    // Step 0 is left out. CheckVectorElementLengths likewise judges that step apart from the rest,
    // as a feed.
    for (size_t i = 1; i < s->steps.size(); ++i)
      if (s->steps[i].x == 0 && s->steps[i].y == 0) return 9;
  }
  return 0;
}

int HasTrimAfterFeed() {
  if (!sq5::HasSewing()) return 1;
  int found = 0;
  for (const CSewing* s : sq5::Doc()->sewingList)
    if (s->kind == kSewFeed)
      sq5::ForEachElementCommand(*sq5::Doc(), *s, [&](CMachine* c) {
        if (c->kind == kCmdThreadTrim) found = 9;
      });
  return found;
}

int HasCommandsBeyondPlainModel(int mode) {
  if (sq5::Doc() == nullptr) return 0;
  return sq5::CommandsWhere(*sq5::Doc(), sq5::BeyondPlain, mode).empty() ? 0 : 9;
}

int DeleteCommandsBeyondPlainModel() {
  if (sq5::Doc() == nullptr) return 0;
  return sq5::DeleteAll(sq5::CommandsWhere(*sq5::Doc(), sq5::BeyondPlain, 0));
}

int HasCommandsBeyondStandardFormat(int mode) {
  if (sq5::Doc() == nullptr) return 0;
  return sq5::CommandsWhere(*sq5::Doc(), sq5::BeyondStandard, mode).empty() ? 0 : 9;
}

int DeleteCommandsBeyondStandardFormat() {
  if (sq5::Doc() == nullptr) return 0;
  return sq5::DeleteAll(sq5::CommandsWhere(*sq5::Doc(), sq5::BeyondStandard, 0));
}

int HasStopParameters() {
  if (!sq5::HasSewing()) return 1;
  for (const CMachine* c : sq5::Doc()->commandList)
    if (c->kind == kCmdStop && (c->parameter1 != 0 || c->parameter2 != 0)) return 9;
  return 0;
}

int ResetStopParameters() {
  if (sq5::Doc() == nullptr) return 0;
  for (CMachine* c : sq5::Doc()->commandList)
    if (c->kind == kCmdStop) c->parameter1 = 0, c->parameter2 = 0;
  return 0;
}

int HasRepeatedSpeedCommands() {
  if (!sq5::HasSewing()) return 1;
  return sq5::RepeatedSpeedCommands(*sq5::Doc()).empty() ? 0 : 9;
}

int RemoveRepeatedSpeedCommands() {
  if (sq5::Doc() == nullptr) return 0;
  return sq5::DeleteAll(sq5::RepeatedSpeedCommands(*sq5::Doc()));
}

int HasStepBeyondMaxPitch(const CVRD42KDoc& doc) {
  // Steps are scaled by g_Resolution in 64 bits before the comparison, and each axis is tested
  // alone. With a resolution of 50 and a limit of 12000, a step of 240 passes and 241 fails.
  const int64_t limit = g_MaxSewPitch;
  for (const CSewing* s : doc.sewingList) {
    switch (s->kind) {
      case 2: case 3: case 4: case 5: case 6: case 10: case 11:
        break;
      default:
        continue;
    }
    for (size_t i = 1; i < s->steps.size(); ++i)
      if (sq5::Beyond(int64_t{s->steps[i].x} * g_Resolution, limit) ||
          sq5::Beyond(int64_t{s->steps[i].y} * g_Resolution, limit))
        return 1;
  }
  return 0;
}

namespace {
constexpr int64_t kSewingRangeLimit = 0xFFFFF;
}  // namespace

int ElementBeyondSewingRange(const CVRD42KDoc& doc) {
  int number = 0;
  for (const CSewing* s : doc.sewingList) {
    ++number;
    // Testing the two opposite corners of the bounding box is enough, since no point of the
    // element lies outside them.
    for (IntPoint p : {s->maxPoint, s->minPoint})
      if (sq5::Beyond(p.x, kSewingRangeLimit) || sq5::Beyond(p.y, kSewingRangeLimit)) return number;
  }
  return 0;
}

int CheckSewingRange(CVRD42KDoc& doc) {
  if (const int number = ElementBeyondSewingRange(doc); number != 0) {
    // The number counts from 1, while FindIndex counts from 0.
    POSITION at = doc.sewingList.FindIndex(number - 1);
    sq5::MakeCurrent(2, doc.sewingList.GetAt(at));
    return 1;
  }
  if (sq5::Beyond(g_PatternOrigin.x, kSewingRangeLimit) || sq5::Beyond(g_PatternOrigin.y, kSewingRangeLimit))
    return 2;
  return 0;
}

// Measures how far an element gets from its first needle point, not how long its path is. Step 0
// is tested first and alone, as a feed. An element that follows its shape is measured by the
// shape's points, and others by the running sum of their steps. The first offender is made current
// so that the user can see it.
int CheckVectorElementLengths(CVRD42KDoc& doc, int limit) {
  for (CSewing* s : doc.sewingList) {
    if (!s->steps.empty()) {
      const IntPoint step0 = s->steps[0];
      if (sq5::Beyond(step0.x, limit) || sq5::Beyond(step0.y, limit)) {
        sq5::MakeCurrent(2, s);
        return 2;
      }
    }
    // Back tacks are held to the limit only by their step 0.
    if (s->kind == kSewBackTack) continue;
    const bool shaped = s->kind == kSewNormal || s->kind == kSewZigzag || s->kind == kSewStaggered;
    if (shaped && sq5::FollowsShape(*s)) {
      if (sq5::ShapeBeyond(*s->sourceShape, limit)) {
        sq5::MakeCurrent(1, s->sourceShape);
        return 1;
      }
      continue;
    }
    int64_t x = 0, y = 0;
    for (size_t i = 1; i < s->steps.size(); ++i) {
      x += s->steps[i].x;
      y += s->steps[i].y;
      if (sq5::Beyond(x, limit) || sq5::Beyond(y, limit)) {
        sq5::MakeCurrent(2, s);
        return s->kind == kSewFeed ? 2 : 1;
      }
    }
  }
  return 0;
}

// --- repairs ---------------------------------------------------------------------

int DeleteZeroStepFeeds() {
  CVRD42KDoc* doc = sq5::Doc();
  if (doc == nullptr) return 0;
  std::vector<CSewing*> feeds;
  for (CSewing* s : doc->sewingList) {
    if (s->kind != kSewFeed) continue;
    // A single zero step after step 0 is enough to remove the whole feed element.
    for (size_t i = 1; i < s->steps.size(); ++i)
      if (s->steps[i].x == 0 && s->steps[i].y == 0) {
        feeds.push_back(s);
        break;
      }
  }
  for (CSewing* s : feeds) {
    while (!s->chainHeads.empty()) sq5::DeleteMachineCommand(*doc, s->chainHeads.front());
    if (POSITION pos = doc->sewingList.Find(s)) doc->sewingList.RemoveAt(pos);
    delete s->attribute;
    delete s;
  }
  return feeds.empty() ? 0 : 1;
}

void MaskByteCommandParameters() {
  if (sq5::Doc() == nullptr) return;
  for (CMachine* c : sq5::Doc()->commandList) {
    if (c->owner == nullptr) continue;
    // Keeps the low byte for these kinds: 0x1FF becomes 0xFF and -1 becomes 255. Commands without
    // an owning element stay untouched.
    if (c->kind == 5 || c->kind == 7 || c->kind == 8 || c->kind == 9) c->parameter1 &= 0xFF;
  }
}

void FixFeedPitches() {
  if (sq5::Doc() == nullptr) return;
  for (CSewing* s : sq5::Doc()->sewingList)
    if (CAtrGap* a = s->AttributeAs<CAtrGap>(); a != nullptr && a->pitch <= 0) a->pitch = 2400;
}

// --- entry points ------------------------------------------------------------------

int CheckModelLimits(int index, int reference, int increment, int presserReference, int apply,
                     int vectorVersion) {
  using sq5::Message;
  const int format = sq5::Format();
  // For these formats an invalid tension reference is replaced by the default without a message.
  const int show = sq5::FormatIs({10, 11, 16, 20, 50}) ? 0 : 1;
  const MachineModelRecord& model = sq5::Model(index);
  const bool vector = sq5::VectorFormat();
  if (model.samePointAllowed == 0 && HasSamePointNeedleDrops() == 9) Message(sq5::kMsgSamePointDropsEntered);
  if (model.trimAfterFeedAllowed == 0 && HasTrimAfterFeed() == 9) Message(sq5::kMsgTrimAfterFeedInserted);
  if (model.modelCode == 0 && HasCommandsBeyondPlainModel(0) == 9) Message(sq5::kMsgUnsupportedCommands);
  // With apply set, each value is made valid and stored before the fit test, so the test judges
  // the corrected value. Without it, the values are tested as passed and the globals stay as they
  // are.
  if (apply != 0) {
    reference = ValidateActiveTensionValue(index, reference, show);
    ShowActiveTensionReference(reference);
    g_ActiveTensionBase = reference;
  }
  if (CheckActiveTensionFits(index, reference) == 0) Message(sq5::kMsgTensionRange);
  if (apply != 0) {
    UpdateActiveTensionLimits(index);
    increment = ValidateActiveTension2Increment(index, increment, vector ? 1 : 0);
    ShowActiveTensionIncrement(increment);
    g_ActiveTension2Base = increment;
  }
  if (CheckActiveTension2Fits(index, increment) == 0) Message(sq5::kMsgTension2Range);
  if (apply != 0) {
    UpdateActiveTension2Limits(index);
    presserReference = sq5::Provided<sq5::ConformanceViewProvider>().ValidatePresserIncrement(
        presserReference, vector);
    sq5::Publish(sq5::Notice::ModelChanged, sq5::kPresserReference, presserReference);
    g_PresserHeightBase = presserReference;
  }
  if (sq5::Provided<sq5::ConformanceViewProvider>().CanShiftPresserIncrements(
          presserReference) == 0)
    Message(sq5::kMsgPresserRange);
  if (apply != 0) sq5::Publish(sq5::Notice::ModelChanged, sq5::kPresserLimits);
  // Stop parameters survive only in format 1, format 31 and format 30 from version 2 on; for all
  // others they are set to 0.
  if (!(format == 1 || format == 31 || (format == 30 && vectorVersion >= 2)))
    ResetStopParameters();
  DeleteZeroStepFeeds();
  MaskByteCommandParameters();
  FixFeedPitches();
  return 0;
}

int ConformPatternToModel(int index) {
  // Cleared first, so that NoteSewingChange reacts only to changes made during this run.
  g_EditChangeFlags = 0;
  if (sq5::Doc() == nullptr) return sq5::kConformNoSewing;
  sq5::EdgeZigzagConversion zigzag;
  const int result = sq5::ConformChecks(index, zigzag);
  if (result != sq5::kConformOk) {
    // A refusal after the edge-zigzag conversion puts the elements back.
    zigzag.Revert();
    return result;
  }
  zigzag.Commit();
  sq5::ConformConversions(index);
  sq5::NoteSewingChange();
  return sq5::kConformOk;
}

int SanitizeLoadedPattern(CVRD42KDoc* document) {
  // A failed clean-up returns before the other repairs. Those fetch the edited document
  // themselves, so the argument must already be that document for all the repairs to reach the
  // same pattern.
  if (sq5::Provided<sq5::ConformanceEditingProvider>().CleanSplineShapes(document) < 0) return 1;
  DeleteZeroStepFeeds();
  MaskByteCommandParameters();
  FixFeedPitches();
  return 0;
}
