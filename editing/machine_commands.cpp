/*
 * Creates, links, copies, backs up and deletes machine commands, which form doubly linked chains
 * at needle points or one chain at the document head. Only a chain's head carries the owner and
 * needle index; followers hold null and -1, so questions about a follower are answered by walking
 * back to its head. An element keeps its heads and their needle indexes in two parallel arrays,
 * while the document's command list holds the commands themselves, so linking and listing are
 * separate steps. Marks are placed after linking, since a mark's position follows from the
 * neighbours in the chain.
 */
#include "editing/machine_commands.h"

#include <algorithm>
#include <cmath>

#include "app/current_setting_block.h"
#include "app/document.h"
#include "app/editor_globals.h"
#include "app/message_ids.h"
#include "app/model_table.h"
#include "app/pattern_header.h"
#include "editing/picks.h"
#include "kernel/rounding.h"
#include "platform/message_box.h"
#include "view/command_marks_restack.h"
#include "view/paint_state.h"
#include "view/tool_host.h"
#include "view/tool_ids.h"
#include "view/view_globals.h"

namespace sq5 {

namespace {

CVRD42KDoc* Doc() { return GetEditDoc(); }

// The head is stored both globally and in the document header; changing it only through here keeps
// the two equal.
void SetDocHead(CMachine* head) {
  g_DocCommandHead = head;
  if (CVRD42KDoc* doc = Doc()) doc->header.docCommandHead = head;
}

// The slot of needle index n in the element's chain arrays, or -1.
int SlotOf(const CSewing* e, int n) {
  for (size_t k = 0; k < e->chainNeedleIndexes.size() && k < e->chainHeads.size(); ++k)
    if (e->chainNeedleIndexes[k] == n) return static_cast<int>(k);
  return -1;
}

// The count is a single byte, so it is capped at 255 instead of wrapping round.
void SyncCount(CSewing* e) {
  e->commandPointCount = static_cast<uint8_t>(std::min<size_t>(e->chainHeads.size(), 255));
}

// The centre of the edit area in view units.
IntPoint EditCentre() {
  // A resolution that is not positive is replaced by 1 to avoid dividing by zero.
  const double res = g_Resolution > 0 ? g_Resolution : 1;
  const int cx = static_cast<int>(((g_EditMarginMinX + g_EditMarginMaxX) / 2) * g_Zoom / res);
  const int cy = static_cast<int>(((g_EditMarginMinY + g_EditMarginMaxY) / 2) * g_Zoom / res);
  return {cx, cy};
}

// The offset of a new chain's head mark from its anchor: 40 view units
// towards the centre of the edit area.
IntPoint LeaderFrom(IntPoint anchor) {
  const IntPoint c = EditCentre();
  const double dx = static_cast<double>(anchor.x) - c.x;
  const double dy = static_cast<double>(anchor.y) - c.y;
  // The direction is scaled to the fixed leader length: an anchor 30 right of and 40 below the
  // centre has distance 50, which gives an offset of (-24,-32).
  const double d = std::sqrt(dx * dx + dy * dy);
  // An anchor exactly on the centre has no direction, so its mark sits on the anchor itself.
  if (d == 0) return {0, 0};
  return {-RoundHalfAway(kMarkLeader * dx / d), -RoundHalfAway(kMarkLeader * dy / d)};
}

void Mark(CMachine* c, IntPoint at) { SetCommandMark(*c, at.x, at.y); }

// Followers after `from`: each kMarkSpacing right of its predecessor.
void StackFollowers(CMachine* from) {
  for (CMachine* c = from; c != nullptr && c->next != nullptr; c = c->next) {
    CMachine* f = c->next;
    f->anchorPoint = {0, 0};
    Mark(f, {c->markPoint.x + kMarkSpacing, c->markPoint.y});
  }
}

IntPoint DisplayPointOf(const CSewing* e, int n) {
  // An index outside the display points yields (0,0), so callers need no range check of their own.
  if (e == nullptr || n < 0 || static_cast<size_t>(n) >= e->displayPoints.size()) return {0, 0};
  return e->displayPoints[static_cast<size_t>(n)];
}

// Takes over the kind, flag and values only. Links, owner, needle index and mark are left for the
// caller to set, and the copy is not yet in any list.
CMachine* CopyOf(const CMachine& c) {
  CMachine* m = NewMachine();
  if (m == nullptr) return nullptr;
  m->flag = c.flag;
  m->kind = c.kind;
  m->parameter1 = c.parameter1;
  m->parameter2 = c.parameter2;
  m->thirdValue = c.thirdValue;
  m->fourthValue = c.fourthValue;
  return m;
}

// Searches the whole command list and so covers the document chain as well as the chains of
// elements.
bool HasAnyKind(int kind) {
  CVRD42KDoc* doc = Doc();
  if (doc == nullptr) return false;
  for (CMachine* c : doc->commandList)
    if (c != nullptr && c->kind == kind) return true;
  return false;
}

bool PointsCarry(const CSewing* e, int from, int to, int kind) {
  for (size_t k = 0; k < e->chainHeads.size() && k < e->chainNeedleIndexes.size(); ++k) {
    const int n = e->chainNeedleIndexes[k];
    // Both ends of the range are included.
    if (n < from || n > to) continue;
    for (CMachine* c = e->chainHeads[k]; c != nullptr; c = c->next)
      if (c->kind == kind) return true;
  }
  return false;
}

}  // namespace

// The caller has to link the copy and add it to the document's command list.
CMachine* NewCommandCopy(const CMachine& source) { return CopyOf(source); }

bool TrimAtFeedAllowed() {
  // Without a valid model selection the trim is allowed.
  if (g_ModelTable == nullptr || g_ModelIndex < 0 || g_ModelIndex >= g_ModelCount) return true;
  return g_ModelTable[g_ModelIndex].trimAfterFeedAllowed != 0;
}

namespace {

// What a command tool puts into the new command's values.
enum class CommandValues {
  kNone,            // the kind alone
  kParameter,       // the first value: g_CommandParameter
  kColourNumber,    // the first value: g_CommandParameter + 1 (colours count from 1)
  kTwoParameters,   // both values: g_CommandParameter and g_CommandParameter2
  kPresserLift,     // the fourth value: the low byte of g_FeedPresserLiftFlags
};

// The command tools of tool state 140: the kind each inserts (the knife
// drive's second kind with g_KnifeKind set) and the values it gives it.
struct CommandToolRow {
  int subTool;
  int kind;
  int kindWithKnifeKind;
  CommandValues values;
};

// Looked up by sub-tool, so the order of the rows is free but a sub-tool may appear only once. The
// two kinds differ in the knife drive row alone, which lets g_KnifeKind be applied to any row.
constexpr CommandToolRow kCommandTools[] = {
    {kSubSecondOrigin, kCmdSecondOrigin, kCmdSecondOrigin, CommandValues::kNone},
    {kSubStop, kCmdStop, kCmdStop, CommandValues::kTwoParameters},
    {kSubThreadTrim, kCmdThreadTrim, kCmdThreadTrim, CommandValues::kNone},
    {kSubClampReverse, kCmdClampReverse, kCmdClampReverse, CommandValues::kNone},
    {kSubPresserHeight, kCmdPresserHeight, kCmdPresserHeight, CommandValues::kParameter},
    {kSubOneRotation, kCmdOneRotation, kCmdOneRotation, CommandValues::kNone},
    {kSubExternalOutput, kCmdExternalOutput, kCmdExternalOutput, CommandValues::kParameter},
    {kSubExternalInput, kCmdExternalInput, kCmdExternalInput, CommandValues::kParameter},
    {kSubDelay, kCmdDelay, kCmdDelay, CommandValues::kParameter},
    {kSubThirdTension, kCmdThirdTension, kCmdThirdTension, CommandValues::kNone},
    {kSubColourChange, kCmdColourChange, kCmdColourChange, CommandValues::kColourNumber},
    {kSubMark1, kCmdMark1, kCmdMark1, CommandValues::kNone},
    {kSubMark2, kCmdMark2, kCmdMark2, CommandValues::kNone},
    {kSubActiveTension, kCmdActiveTension, kCmdActiveTension, CommandValues::kParameter},
    {kSubAreaDivision, kCmdAreaDivision, kCmdAreaDivision, CommandValues::kNone},
    {kSubKnifeDrive, kCmdKnifeCentre, kCmdKnifeCorner, CommandValues::kNone},
    {kSubEasing, kCmdEasing, kCmdEasing, CommandValues::kParameter},
    {kSubPresserIncrement, kCmdPresserIncrement, kCmdPresserIncrement, CommandValues::kParameter},
    {kSubMachineStop, kCmdMachineStop, kCmdMachineStop, CommandValues::kParameter},
    {kSubSewingSpeedCommand, kCmdSewingSpeed, kCmdSewingSpeed, CommandValues::kParameter},
    {kSubFeedSpeedCommand, kCmdFeedSpeed, kCmdFeedSpeed, CommandValues::kParameter},
    {kSubNeedleBarRotation, kCmdNeedleBarRotation, kCmdNeedleBarRotation,
     CommandValues::kParameter},
    {kSubPresserLiftFeed, kCmdPresserLiftFeed, kCmdPresserLiftFeed, CommandValues::kPresserLift},
    {kSubActiveTension2, kCmdActiveTension2, kCmdActiveTension2, CommandValues::kParameter},
    {kSubThicknessDetection, kCmdThicknessDetection, kCmdThicknessDetection,
     CommandValues::kTwoParameters},
    {kSubOption1, kCmdOption1, kCmdOption1, CommandValues::kParameter},
    {kSubOption2, kCmdOption2, kCmdOption2, CommandValues::kParameter},
};

const CommandToolRow* CommandToolOf(int subTool) {
  for (const CommandToolRow& row : kCommandTools)
    if (row.subTool == subTool) return &row;
  return nullptr;
}

// Values that the tool does not set keep what NewMachine gave them.
void GiveValues(CMachine* c, CommandValues values) {
  switch (values) {
    case CommandValues::kNone: break;
    case CommandValues::kParameter: c->parameter1 = g_CommandParameter; break;
    case CommandValues::kColourNumber: c->parameter1 = g_CommandParameter + 1; break;
    case CommandValues::kTwoParameters:
      c->parameter1 = g_CommandParameter;
      c->parameter2 = static_cast<uint32_t>(g_CommandParameter2);
      break;
    case CommandValues::kPresserLift:
      c->fourthValue = static_cast<uint32_t>(g_FeedPresserLiftFlags & 0xFF);
      break;
  }
}

}  // namespace

int CommandKindOfSubTool(int subTool) {
  const CommandToolRow* row = CommandToolOf(subTool);
  // 0 means that the sub-tool inserts no command.
  if (row == nullptr) return 0;
  return g_KnifeKind != 0 ? row->kindWithKnifeKind : row->kind;
}

// Insert position 3 puts the command behind afterCommand; the others from 0 to 4 put it at the
// head of a needle point's chain, or of the document chain if no point applies. Refusals are
// checked before the allocation, so they leave nothing to undo.
CMachine* NewMachineCommand(CSewing* element, CMachine* afterCommand, int needleIndex) {
  CVRD42KDoc* doc = Doc();
  const int kind = CommandKindOfSubTool(g_SubTool);
  if (doc == nullptr || kind == 0) return nullptr;
  const int position = g_CommandInsertPosition;
  const bool atPoint = position != 3 && position >= 0 && position <= 4 &&
                       (g_CurSewingPos != nullptr || g_SubTool == kSubEasing) && element != nullptr;
  // One byte counts the chains of an element: a 256th is refused.
  if (atPoint && SlotOf(element, needleIndex) < 0 &&
      static_cast<int>(element->chainHeads.size()) >= kMaxChainsPerElement)
    return nullptr;
  if (position == 3 && afterCommand == nullptr) return nullptr;
  CMachine* c = NewMachine();
  if (c == nullptr) return nullptr;
  c->flag = 1;
  c->kind = static_cast<uint8_t>(kind);
  // The row exists here, because a missing one would have given kind 0 above.
  GiveValues(c, CommandToolOf(g_SubTool)->values);
  if (position == 3) {
    LinkCommandAfter(c, afterCommand);
    c->needleIndex = -1;
  } else if (position >= 0 && position <= 4) {
    if (atPoint) {
      LinkCommandAtPoint(c, element, needleIndex);
      c->needleIndex = needleIndex;
    } else {
      LinkDocumentCommand(c);
      c->needleIndex = -1;
    }
  }
  // Must follow the linking, as the mark is derived from prev, next and owner.
  PlaceNewCommandMark(c);
  doc->commandList.AddTail(c);
  g_EditChangeFlags |= 8;
  return c;
}

// `previous` must not be null. No chain is added, so the element's arrays and count stay as they
// are; marks and the command list are up to the caller.
void LinkCommandAfter(CMachine* command, CMachine* previous) {
  command->owner = nullptr;
  command->needleIndex = -1;
  command->prev = previous;
  command->next = previous->next;
  if (previous->next != nullptr) previous->next->prev = command;
  previous->next = command;
}

// An existing chain gets the command as its new head, otherwise a new slot is opened. On false
// nothing refers to the command, although its owner and needle index are already set, so the
// caller has to dispose of it.
bool LinkCommandAtPoint(CMachine* command, CSewing* e, int n) {
  const int slot = SlotOf(e, n);
  command->owner = e;
  command->needleIndex = n;
  command->prev = nullptr;
  if (slot >= 0) {
    CMachine* old = e->chainHeads[static_cast<size_t>(slot)];
    command->next = old;
    if (old != nullptr) {
      // The former head becomes a follower and gives up the owner and index that only a head
      // carries.
      old->owner = nullptr;
      old->needleIndex = -1;
      old->prev = command;
    }
    e->chainHeads[static_cast<size_t>(slot)] = command;
    return true;
  }
  if (static_cast<int>(e->chainHeads.size()) >= kMaxChainsPerElement) return false;
  command->next = nullptr;
  // Slots stay sorted by needle index: adding 5 to {2, 7} gives k = 1 and {2, 5, 7}, with the head
  // inserted at the same place in the other array.
  size_t k = 0;
  while (k < e->chainNeedleIndexes.size() && e->chainNeedleIndexes[k] <= n) ++k;
  e->chainNeedleIndexes.insert(e->chainNeedleIndexes.begin() + static_cast<ptrdiff_t>(k), n);
  e->chainHeads.insert(e->chainHeads.begin() + static_cast<ptrdiff_t>(k), command);
  SyncCount(e);
  return true;
}

// The new command becomes the head of the document chain, which has neither owner nor needle
// index.
void LinkDocumentCommand(CMachine* command) {
  CMachine* old = g_DocCommandHead;
  command->owner = nullptr;
  command->needleIndex = -1;
  command->prev = nullptr;
  command->next = old;
  if (old != nullptr) {
    old->prev = command;
    old->needleIndex = -1;
  }
  SetDocHead(command);
}

// The command must already be linked. A follower goes right of its predecessor, a new head takes
// the place of the old one, and the first command of a chain gets a leader of its own.
void PlaceNewCommandMark(CMachine* c) {
  const int position = g_CommandInsertPosition;
  if (position > 4) return;
  if (position == 3 && c->prev != nullptr) {
    c->anchorPoint = {0, 0};
    Mark(c, {c->prev->markPoint.x + kMarkSpacing, c->prev->markPoint.y});
  } else if (c->next != nullptr) {
    // The old head still holds the place of the chain; StackFollowers moves it one spacing to the
    // right afterwards.
    c->anchorPoint = c->next->anchorPoint;
    Mark(c, c->next->markPoint);
  } else {
    const bool atPoint =
        c->owner != nullptr && (g_CurSewingPos != nullptr || g_SubTool == kSubEasing);
    const IntPoint anchor = atPoint ? DisplayPointOf(c->owner, c->needleIndex) : IntPoint{0, 0};
    c->anchorPoint = LeaderFrom(anchor);
    Mark(c, {anchor.x + c->anchorPoint.x, anchor.y + c->anchorPoint.y});
  }
  StackFollowers(c);
}

// A null element selects the document chain, and the needle index is then ignored.
CMachine* GetPointCommandList(CSewing* e, int n) {
  if (e == nullptr) return g_DocCommandHead;
  const int slot = SlotOf(e, n);
  return slot >= 0 ? e->chainHeads[static_cast<size_t>(slot)] : nullptr;
}

// The loop does not stop at a match, so the last command of that kind is returned; kind 0 matches
// any and yields the tail of the chain.
CMachine* FindCommandAtPoint(int kind, CSewing* e, int n) {
  CMachine* found = nullptr;
  for (CMachine* c = GetPointCommandList(e, n); c != nullptr; c = c->next)
    if (kind == 0 || c->kind == kind) found = c;
  return found;
}

// With a command given, its whole chain is searched from the head and e and n are not used;
// without one, the chain at the needle point is searched. Kind 0 asks whether there is any command
// at all.
int HasCommandKind(int kind, CSewing* e, int n, CMachine* command) {
  CMachine* head = command;
  if (head != nullptr) {
    while (head->prev != nullptr) head = head->prev;
  } else {
    head = GetPointCommandList(e, n);
  }
  for (CMachine* c = head; c != nullptr; c = c->next)
    if (kind == 0 || c->kind == kind) return 1;
  return 0;
}

CSewing* GetCommandChainOwner(CMachine* command, int* needleIndex) {
  CMachine* head = command;
  while (head != nullptr && head->prev != nullptr) head = head->prev;
  // Commands of the document chain have no owner and are reported as null with index -1, as is a
  // null command.
  if (head == nullptr || head->owner == nullptr) {
    if (needleIndex != nullptr) *needleIndex = -1;
    return nullptr;
  }
  if (needleIndex != nullptr) *needleIndex = head->needleIndex;
  return head->owner;
}

// Returns 1 for a refusal. Checks for a kind already present look at the chain as it is linked at
// the moment of the call, so the answer can change while commands are being added.
int IsKindRefusedAt(int kind, CSewing* e, int n) {
  const bool feed = IsFeed(e);
  const auto holds = [&](int k) { return HasCommandKind(k, e, n, nullptr) != 0; };
  switch (kind) {
    case kCmdSecondOrigin: return 1;
    case kCmdThreadTrim: return feed && !TrimAtFeedAllowed() ? 1 : 0;
    case kCmdPresserHeight:
      if (feed || e == nullptr) return 1;
      return holds(kCmdPresserHeight) ? 1 : 0;
    case kCmdEasing:
      // Easing belongs to the first needle point of a sewn element, once.
      if (feed || e == nullptr || n > 0) return 1;
      return holds(kCmdEasing) ? 1 : 0;
    case kCmdSewingSpeed:
      if (feed) return 1;
      return holds(kCmdSewingSpeed) ? 1 : 0;
    case kCmdFeedSpeed:
      if (!feed) return 1;
      return holds(kCmdFeedSpeed) ? 1 : 0;
    case kCmdPresserLiftFeed:
      // A presser lift is refused at the feed's last needle point: with 4 points, indexes 0 to 2
      // can take it.
      if (!feed || n == e->needleCount - 1) return 1;
      return holds(kCmdPresserLiftFeed) ? 1 : 0;
    default:
      return 0;
  }
}

int IsCommandRefusedAt(CMachine* command, CSewing* e, int n) {
  // A missing command counts as refused.
  return command != nullptr ? IsKindRefusedAt(command->kind, e, n) : 1;
}

// Returns 0 when copies were made, when there was nothing to copy and when the user declined, so
// newHead tells these apart. 1 means no free chain slot or a failed allocation.
int CopyCommandsToPoint(CMachine* source, CSewing* e, int n, CMachine** newHead,
                        std::vector<CMachine*>* refused) {
  *newHead = nullptr;
  CVRD42KDoc* doc = Doc();
  if (doc == nullptr || source == nullptr) return 0;
  for (CMachine* c = source; c != nullptr; c = c->next) {
    // One refused command is enough to ask, and the question comes once for the whole chain,
    // before anything has changed.
    if (IsCommandRefusedAt(c, e, n) == 0) continue;
    if (HostConfirm(g_SubTool == kSubMoveCommands ? kConfirmMovePastSewingSpeed : kConfirmCopyPastSewingSpeed, kMbYesNo) != kIdYes) return 0;
    break;
  }
  // A new chain needs a slot the element may not have room for.
  if (e != nullptr && SlotOf(e, n) < 0 &&
      static_cast<int>(e->chainHeads.size()) >= kMaxChainsPerElement)
    return 1;
  // The copies are made before any list is touched, so a failed allocation only has to delete
  // them.
  std::vector<CMachine*> copies;
  for (CMachine* c = source; c != nullptr; c = c->next) {
    if (IsCommandRefusedAt(c, e, n) != 0) {
      if (refused != nullptr) refused->push_back(c);
      continue;
    }
    CMachine* m = CopyOf(*c);
    if (m == nullptr) {
      for (CMachine* made : copies) delete made;
      return 1;
    }
    copies.push_back(m);
  }
  if (copies.empty()) return 0;
  for (size_t i = 0; i < copies.size(); ++i) {
    CMachine* m = copies[i];
    m->owner = i == 0 ? e : nullptr;
    m->needleIndex = i == 0 ? (e != nullptr ? n : -1) : -1;
    m->prev = i == 0 ? nullptr : copies[i - 1];
    m->next = i + 1 < copies.size() ? copies[i + 1] : nullptr;
    doc->commandList.AddTail(m);
  }
  CMachine* first = copies.front();
  CMachine* last = copies.back();
  CMachine* old = GetPointCommandList(e, n);
  // The copies go in front of an existing chain: the first takes over the old head's mark, the
  // last links to the old head, which becomes a follower.
  if (old != nullptr) {
    first->anchorPoint = old->anchorPoint;
    Mark(first, old->markPoint);
    last->next = old;
    old->prev = last;
    old->owner = nullptr;
    old->needleIndex = -1;
    if (e == nullptr) SetDocHead(first);
    else e->chainHeads[static_cast<size_t>(SlotOf(e, n))] = first;
  } else {
    const IntPoint anchor = e != nullptr ? DisplayPointOf(e, n) : IntPoint{0, 0};
    first->anchorPoint = LeaderFrom(anchor);
    Mark(first, {anchor.x + first->anchorPoint.x, anchor.y + first->anchorPoint.y});
    if (e == nullptr) {
      SetDocHead(first);
    } else {
      const int kept = g_CommandInsertPosition;
      first->owner = nullptr;
      LinkCommandAtPoint(first, e, n);
      g_CommandInsertPosition = kept;
    }
  }
  StackFollowers(first);
  for (CMachine* c = first->next; c != nullptr; c = c->next) c->needleIndex = -1;
  g_EditChangeFlags |= 8;
  *newHead = first;
  return 0;
}

void RestackElementCommandMarks(CSewing* e) { RestackCommandMarks(e); }

// Frees the command unless it claims an owner whose arrays do not list it; then a message is shown
// and nothing changes. Callers must read c->next beforehand.
void DeleteMachineCommand(CMachine* c) {
  CVRD42KDoc* doc = Doc();
  if (doc == nullptr || c == nullptr) return;
  if (c->prev == nullptr) {
    CSewing* owner = c->owner;
    CMachine* next = c->next;
    if (owner != nullptr) {
      int slot = -1;
      for (size_t k = 0; k < owner->chainHeads.size(); ++k)
        if (owner->chainHeads[k] == c) slot = static_cast<int>(k);
      if (slot < 0) {
        HostMessage(kMsgCommandNotDeleted);
        return;
      }
      // The successor inherits the owner, needle index and anchor, so the chain keeps its slot and
      // its place on screen.
      if (next != nullptr) {
        next->owner = owner;
        next->needleIndex = c->needleIndex;
        next->anchorPoint = c->anchorPoint;
        next->prev = nullptr;
        owner->chainHeads[static_cast<size_t>(slot)] = next;
      } else {
        // The chain is now empty, so its slot leaves both arrays and the count follows.
        owner->chainHeads.erase(owner->chainHeads.begin() + slot);
        if (static_cast<size_t>(slot) < owner->chainNeedleIndexes.size())
          owner->chainNeedleIndexes.erase(owner->chainNeedleIndexes.begin() + slot);
        SyncCount(owner);
      }
    } else if (g_DocCommandHead == c || doc->header.docCommandHead == c) {
      if (next != nullptr) {
        next->prev = nullptr;
        next->anchorPoint = c->anchorPoint;
      }
      SetDocHead(next);
    } else if (next != nullptr) {
      next->prev = nullptr;
    }
  } else {
    c->prev->next = c->next;
    if (c->next != nullptr) c->next->prev = c->prev;
  }
  // Each follower moves one spacing left to close the gap; the first of them lands where the
  // deleted mark was. c is still allocated here, so its link can be read.
  for (CMachine* f = c->next; f != nullptr; f = f->next)
    Mark(f, {f->markPoint.x - kMarkSpacing, f->markPoint.y});
  if (POSITION pos = doc->commandList.Find(c)) doc->commandList.RemoveAt(pos);
  delete c;
  g_EditChangeFlags |= 0x80;
}

// Deletes the command and its successors, while an earlier part of the chain survives with a new
// end. Element arrays and the document head are not updated, so a caller passing a head has to do
// that itself.
void DeleteCommandChain(CMachine* c) {
  CVRD42KDoc* doc = Doc();
  if (doc == nullptr) return;
  if (c != nullptr && c->prev != nullptr) c->prev->next = nullptr;
  while (c != nullptr) {
    CMachine* next = c->next;
    if (POSITION pos = doc->commandList.Find(c)) doc->commandList.RemoveAt(pos);
    delete c;
    c = next;
  }
  g_EditChangeFlags |= 0x80;
}

// The slot is taken out before the chain is freed, so the arrays do not hold a dead head at any
// point.
void DeleteChainSlot(CSewing* e, size_t k) {
  if (e == nullptr || k >= e->chainHeads.size()) return;
  CMachine* head = e->chainHeads[k];
  e->chainHeads.erase(e->chainHeads.begin() + static_cast<ptrdiff_t>(k));
  if (k < e->chainNeedleIndexes.size())
    e->chainNeedleIndexes.erase(e->chainNeedleIndexes.begin() + static_cast<ptrdiff_t>(k));
  SyncCount(e);
  DeleteCommandChain(head);
}

int CheckSecondOriginOrder() {
  CVRD42KDoc* doc = Doc();
  if (doc == nullptr) return 0;
  CSewing* current = CurrentSewing();
  // Only a feed at the very start of the sewing list counts as the lead-in; with any other current
  // element nothing is refused.
  const bool leadIn = current != nullptr && current->kind == kSewFeed &&
                      !doc->sewingList.IsEmpty() && doc->sewingList.GetHead() == current;
  bool refused = false;
  switch (g_CommandInsertPosition) {
    case 0:
      if (leadIn) refused = PointsCarry(current, current->needleCount - 1,
                                        current->needleCount - 1, kCmdSecondOrigin);
      else if (current == nullptr) refused = HasAnyKind(kCmdSecondOrigin);
      break;
    case 2:
    case 4:
      // Covers the current needle point to the last one: at index 3 of 6 points, 3 to 5 are
      // searched.
      if (leadIn) refused = PointsCarry(current, g_CurNeedleIndex, current->needleCount - 1,
                                        kCmdSecondOrigin);
      else if (current == nullptr) refused = HasAnyKind(kCmdSecondOrigin);
      break;
    default:
      break;
  }
  if (!refused) return 0;
  HostMessage(kMsgBeforeSecondOrigin);
  return 1;
}

int ChainLength(const CMachine* head) {
  int n = 0;
  for (const CMachine* c = head; c != nullptr; c = c->next) ++n;
  return n;
}

// Appends to the backup list without clearing it. The copies keep owner, needle index, links and
// anchor, which is what MergeElementCommands needs to find the heads and rebuild from them; a
// failed allocation ends the backup early.
void BackupElementCommands(CSewing* e) {
  CVRD42KDoc* doc = Doc();
  if (doc == nullptr || e == nullptr) return;
  for (CMachine* head : e->chainHeads) {
    CMachine* previousCopy = nullptr;
    for (CMachine* c = head; c != nullptr; c = c->next) {
      CMachine* m = CopyOf(*c);
      if (m == nullptr) return;
      m->owner = c->owner;
      m->needleIndex = c->needleIndex;
      m->prev = previousCopy != nullptr ? previousCopy : nullptr;
      if (previousCopy != nullptr) previousCopy->next = m;
      m->anchorPoint = c->anchorPoint;
      doc->backupCommandList.AddTail(m);
      previousCopy = m;
    }
  }
}

// Null backs up each element of the sewing list, but not the document chain.
void BackupCommands(CSewing* e) {
  CVRD42KDoc* doc = Doc();
  if (doc == nullptr) return;
  if (e != nullptr) {
    BackupElementCommands(e);
    return;
  }
  for (CSewing* s : doc->sewingList) BackupElementCommands(s);
}

// The backup list owns its copies, so they are deleted as they are taken out.
void ClearCommandBackup() {
  CVRD42KDoc* doc = Doc();
  if (doc == nullptr) return;
  while (!doc->backupCommandList.IsEmpty()) delete doc->backupCommandList.RemoveHead();
}

// Replaces the element's chains by those in the backup and returns 0 only if an allocation fails.
// With anyOwner set, the saved owner is not compared.
int MergeElementCommands(CSewing* e, int anyOwner) {
  CVRD42KDoc* doc = Doc();
  if (doc == nullptr || e == nullptr) return 1;
  const int keptPosition = g_CommandInsertPosition;
  std::vector<CMachine*> heads;
  // A copy without predecessor and with a needle index of 0 or more is the head of a chain.
  for (CMachine* b : doc->backupCommandList)
    if (b->prev == nullptr && b->needleIndex >= 0 && (anyOwner != 0 || b->owner == e))
      heads.push_back(b);
  const auto same = [](const CMachine* a, const CMachine* b) {
    return a->kind == b->kind && a->parameter1 == b->parameter1 &&
           a->parameter2 == b->parameter2 && a->thirdValue == b->thirdValue &&
           a->fourthValue == b->fourthValue;
  };
  // Chains are compared slot by slot by kind and values; needle indexes play no part. If the
  // backup holds no fitting heads this stays true, so the element's chains are kept.
  bool equal = heads.size() <= e->chainHeads.size();
  for (size_t k = 0; equal && k < heads.size(); ++k) {
    const CMachine* a = heads[k];
    const CMachine* b = e->chainHeads[k];
    while (a != nullptr && b != nullptr && same(a, b)) {
      a = a->next;
      b = b->next;
    }
    equal = a == nullptr && b == nullptr;
  }
  if (equal) return 1;
  while (!e->chainHeads.empty()) DeleteChainSlot(e, 0);
  int result = 1;
  for (CMachine* head : heads) {
    const int b = head->needleIndex;
    // The first chain beyond the element's last needle point ends the rebuild.
    if (b > e->needleCount - 1) break;
    CMachine* previous = nullptr;
    for (CMachine* c = head; c != nullptr; c = c->next) {
      // Earlier commands of this chain are already linked, so a second one of a kind allowed once
      // per point is skipped here. The first accepted command becomes the head.
      if (IsCommandRefusedAt(c, e, b) != 0) continue;
      CMachine* m = CopyOf(*c);
      if (m == nullptr) {
        result = 0;
        break;
      }
      if (previous == nullptr) {
        g_CommandInsertPosition = 1;
        if (!LinkCommandAtPoint(m, e, b)) {
          delete m;
          break;
        }
        // The saved offset is applied to the point's present display position, so the mark follows
        // a point that has moved.
        m->anchorPoint = head->anchorPoint;
        Mark(m, {DisplayPointOf(e, b).x + m->anchorPoint.x,
                 DisplayPointOf(e, b).y + m->anchorPoint.y});
      } else {
        g_CommandInsertPosition = 3;
        LinkCommandAfter(m, previous);
        m->anchorPoint = {0, 0};
        Mark(m, {previous->markPoint.x + kMarkSpacing, previous->markPoint.y});
      }
      doc->commandList.AddTail(m);
      previous = m;
    }
    if (result == 0) break;
  }
  g_EditChangeFlags |= 0x80;
  g_CommandInsertPosition = keptPosition;
  return result;
}

int MergeCommandChains(CSewing* e, int anyOwner) {
  CVRD42KDoc* doc = Doc();
  if (doc == nullptr) return 1;
  if (e != nullptr) return MergeElementCommands(e, anyOwner);
  int result = 1;
  // A failure in one element is remembered, but the others are still merged.
  for (CSewing* s : doc->sewingList)
    if (MergeElementCommands(s, anyOwner) == 0) result = 0;
  return result;
}

// Followers and document commands have no owner and give (0,0), so pass the head of a chain.
IntPoint CommandNeedleDisplayPoint(const CMachine* command) {
  const CSewing* e = command->owner;
  const int i = command->needleIndex;
  if (e == nullptr) return {0, 0};
  if (e->kind != kSewBackTack || e->baseElement == nullptr) return DisplayPointOf(e, i);
  const CSewing* p = e->baseElement;
  // A doubled back-tack turns round in the middle: k points lead away and h return. With n = 5
  // that is k = 3 and h = 2.
  const int n = e->needleCount, h = n / 2, k = n - h;
  const int pn = p->needleCount;
  const auto* attribute = e->AttributeAs<CAtrPntSew>();
  const bool doubled = attribute != nullptr && attribute->doubleBackTack == 1;
  const bool end = e->backTackFlags == 2;
  if (!doubled) return DisplayPointOf(p, end ? pn - i - 1 : i);
  // With 10 base points and n = 5, indexes 0 to 4 map to base points 9, 8, 7, 8, 9.
  if (end) return DisplayPointOf(p, i < k ? pn - i - 1 : pn - n + i);
  // At the start the same five indexes map to 0, 1, 2, 1, 0.
  return DisplayPointOf(p, i < k ? i : n - i - 1);
}

// Gives the head a fresh leader, discarding its former offset, and then lines up its followers.
void PlaceCommandMark(CMachine* command) {
  if (command == nullptr) return;
  const IntPoint q = CommandNeedleDisplayPoint(command);
  command->anchorPoint = LeaderFrom(q);
  Mark(command, {q.x + command->anchorPoint.x, q.y + command->anchorPoint.y});
  StackFollowers(command);
}

void PlaceCommandMarks(CMachine* head) { PlaceCommandMark(head); }

}  // namespace sq5
