/*
 * Checks and adjusts a document's command chains around the writing of its data, and works out how
 * an element is output. PrepareCommandsForOutput moves the original chains into a SavedCommands
 * and hangs copies of the carried commands on the document; what runs between it and
 * RestoreCommandsAfterOutput, such as the order check, therefore changes copies, which the restore
 * deletes before it puts the originals back. The order check looks each pair of neighbours up in a
 * table, and sorts a refused chain once the user agrees. The extent check and the trim check ask
 * the user too, and a cancelled question gives 0.
 */
#include "machinedata/command_rules.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/document.h"
#include "app/editor_globals.h"
#include "app/message_ids.h"
#include "app/message_tables.h"
#include "app/model_table.h"
#include "app/user_host.h"
#include "machinedata/conversion_state.h"
#include "platform/message_box.h"
#include "platform/task_pool.h"

// The row is the command before, or the start code of the chain for its first command; the column
// is the command that follows, and 1 allows the pair. Row 0 also starts the document's chain, rows
// 15 and 16 those of elements. For example 1 may follow 5 but not start a chain at 16. A 0 on the
// diagonal (0 to 4, 10, 13 and 14) means that the kind may not follow itself, which
// RemoveDuplicateCommands relies on.
const int CommandOrderTable[17][17] = {
    {0, 1, 1, 0, 0, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1},
    {1, 0, 0, 0, 0, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1},
    {1, 0, 0, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1},
    {1, 0, 0, 0, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1},
    {1, 0, 0, 0, 0, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1},
    {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1},
    {1, 0, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1},
    {1, 0, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1},
    {1, 0, 1, 0, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1},
    {1, 0, 1, 0, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1},
    {1, 0, 1, 0, 1, 1, 1, 1, 1, 1, 0, 1, 1, 1, 0, 1, 1},
    {1, 1, 1, 0, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1},
    {1, 0, 1, 0, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0, 0, 1, 1},
    {1, 0, 1, 0, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0, 0, 1, 1},
    {1, 0, 1, 0, 1, 1, 1, 1, 1, 1, 0, 1, 1, 1, 0, 1, 1},
    {1, 1, 1, 0, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1},
    {1, 0, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1},
};

// The row comes from CommandTypeGroup and the column is the command's kind. Kind 10, for example,
// is carried for type 14 but dropped for types 2 and 3. Kinds 15 and 16 have no column, so
// IsCommandCarried must refuse them before the lookup.
const int CommandCarryTable[5][15] = {
    {0, 1, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},  // types 9-12, 16
    {0, 1, 1, 1, 1, 0, 1, 1, 1, 1, 1, 1, 1, 1, 1},  // type 14
    {0, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1},  // type 15
    {0, 1, 1, 1, 1, 0, 1, 1, 1, 1, 0, 1, 1, 1, 1},  // types 2, 3
    {0, 1, 0, 1, 1, 0, 0, 1, 1, 1, 0, 1, 0, 0, 0},  // type 0
};

namespace {

// The questions of the checks (command order 42, edit area 43, thread trims
// 40 and 44), asked of the user: 1 OK or Yes, 2 No, 0 Cancel.
int Ask(int confirmation) {
  // Only these two questions offer No, so a caller of the others needs to tell just 1 from 0.
  const int buttons =
      confirmation == 40 || confirmation == 44 ? sq5::kMbYesNoCancel : sq5::kMbOkCancel;
  const int answer = sq5::UserConfirm(confirmation, GetConfirmText(confirmation), buttons);
  return answer == sq5::kIdOk || answer == sq5::kIdYes ? 1 : answer == sq5::kIdNo ? 2 : 0;
}

// A kind outside the order table becomes -1, which callers must test before they index with it.
int Row(int kind) { return kind >= 0 && kind <= 16 ? kind : -1; }

// Asks for the sewing element some places further on the list while a
// pass over the elements is at one (the elements of a large pattern lie
// far apart in memory: a wait for each otherwise).
// From this many elements on, the output copy looks for the elements that
// hold chains on several threads.
constexpr size_t kParallelChainScanElements = 8192;

// The constructor takes eight steps, so with one Next for each element the pass at element i asks
// for element i + 8. Near the end of the list Next does nothing. The list must not change during
// the pass, because a position in it is held.
class SewingsAhead {
 public:
  explicit SewingsAhead(const CVRD42KDoc& doc) : list_(doc.sewingList), at_(list_.GetHeadPosition()) {
    for (int i = 0; i < 8; ++i) Next();
  }
  void Next() {
    if (at_ == nullptr) return;
    const char* e = reinterpret_cast<const char*>(list_.GetNext(at_));
    // One request for each 64 bytes, the usual size of a cache line, since an element covers
    // several.
    for (size_t offset = 0; offset < sizeof(CSewing); offset += 64) __builtin_prefetch(e + offset);
  }

 private:
  const CTypedPtrList<CSewing*>& list_;
  POSITION at_;
};

bool IsQj16(const MachineModelRecord* model) {
  return model != nullptr && std::string_view(model->seriesName) == "QJ" &&
         model->machineType == 16;
}

}  // namespace

// The result is the row in CommandCarryTable. A type with -1 carries no command, and
// PrepareCommandsForOutput refuses it.
int CommandTypeGroup(int machineType) {
  switch (machineType) {
    case 9: case 10: case 11: case 12: case 16: return 0;
    case 14: return 1;
    case 15: return 2;
    case 2: case 3: return 3;
    case 0: return 4;
    default: return -1;
  }
}

bool IsCommandCarried(int machineType, int kind) {
  const int group = CommandTypeGroup(machineType);
  return group >= 0 && kind >= 0 && kind < 15 && CommandCarryTable[group][kind] == 1;
}

// Zero for every model, so in mode 1 CheckCommandOrder derives the start codes, and
// CheckCommandsBeforeSave decides on the last trim from what it noted during its walk.
int TrimAtEndRule(const MachineModelRecord*) { return 0; }

// Not a pure test: a command refused at its place trades contents with the next one and is tried
// once more, and the swap stays in the chain even when the result is 0. From start 16 the kinds 1,
// 5 fail at 1, become 5, 1 and pass, as 5 may follow 16 and 1 may follow 5. Each node is looked at
// twice at most, so the walk ends. An empty chain is allowed.
int IsCommandChainAllowed(CVRD42KDoc&, CMachine* head, int startCode, int mode,
                          const MachineModelRecord* model) {
  bool swapped = false;
  CMachine* c = head;
  while (c != nullptr) {
    // The head has no command before it, so the start code stands in as its row.
    const int prev = c == head ? startCode : Row(c->prev->kind);
    const int kind = Row(c->kind);
    bool allowed = prev >= 0 && kind >= 0 && CommandOrderTable[prev][kind] == 1;
    if (!allowed && c->kind == kCmdThreadTrim) {
      const bool afterStart = c == head && startCode == 15;
      const bool afterTrim = c != head && c->prev->kind == kCmdThreadTrim;
      // In mode 0 this model may have a thread trim right after start 15 or after another trim,
      // whatever the table says.
      if (mode == 0 && IsQj16(model) && (afterStart || afterTrim)) allowed = true;
      if (mode == 1 && TrimAtEndRule(model) != 0 && afterStart) allowed = true;
    }
    if (allowed) {
      // The next node gets a swap of its own; its pair is looked up afresh with the kind that now
      // stands before it.
      swapped = false;
      c = c->next;
      continue;
    }
    // No swap is tried after row 0, at the end of the chain, or when this node has already been
    // swapped.
    if (prev == 0 || c->next == nullptr || swapped) return 0;
    std::swap(c->kind, c->next->kind);
    std::swap(c->parameter1, c->next->parameter1);
    swapped = true;
  }
  return 1;
}

// A bubble sort by rising kind, run from the tail so that the smallest kind reaches the head in
// the first pass: 3, 1, 2 becomes 1, 3, 2 and then 1, 2, 3. Only kinds and first parameters move,
// so pointers to the nodes, their links and their positions stay valid. It takes any node of the
// chain.
void SortCommandChain(CMachine* anyCommand) {
  if (anyCommand == nullptr) return;
  CMachine* head = anyCommand;
  while (head->prev != nullptr) head = head->prev;
  for (bool changed = true; changed;) {
    changed = false;
    CMachine* tail = head;
    while (tail->next != nullptr) tail = tail->next;
    for (CMachine* c = tail; c->prev != nullptr; c = c->prev) {
      // The strict comparison keeps equal kinds in their order and lets the loop end.
      if (c->prev->kind > c->kind) {
        std::swap(c->prev->kind, c->kind);
        std::swap(c->prev->parameter1, c->parameter1);
        changed = true;
      }
    }
  }
}

// Compares neighbours only, so equal kinds must stand together, as they do after SortCommandChain.
// The later one of a pair goes and the earlier keeps its parameter; kinds 3, 3, 7, 7 become 3, 7,
// 7, since 7 may follow itself. The head has nothing before it and is never deleted, but another
// node passed in may be.
void RemoveDuplicateCommands(CVRD42KDoc& doc, CMachine* anyCommand) {
  if (anyCommand == nullptr) return;
  CMachine* c = anyCommand;
  while (c->next != nullptr) c = c->next;
  while (c != nullptr) {
    // Read before the deletion, since the walk goes on from here.
    CMachine* prev = c->prev;
    const int kind = Row(c->kind);
    if (prev != nullptr && prev->kind == c->kind && kind >= 0 &&
        CommandOrderTable[kind][kind] == 0) {
      prev->next = c->next;
      if (c->next != nullptr) c->next->prev = prev;
      DeleteCommand(doc, c);
    }
    c = prev;
  }
}

// Mode 0 refuses the first chain out of order without asking. In other modes the user is asked
// once; after OK that chain and the later ones are sorted and stripped of duplicates, and the
// check fails only if a chain is still refused then.
int CheckCommandOrder(CVRD42KDoc& doc, int mode, const MachineModelRecord* model,
                      const SavedCommands* prepared) {
  // Set first, so that the refusals below leave this code behind; success replaces it at the end.
  g_DataErrorCode = kMdCommandOrder;
  bool asking = mode != 0;
  int answer = 0;  // cancel until asked
  auto check = [&](CMachine*& head, int startCode) -> bool {
    if (IsCommandChainAllowed(doc, head, startCode, mode, model)) return true;
    if (asking) answer = Ask(sq5::kConfirmCommandOrderInvalid) == 1 ? 1 : 0;
    if (answer == 0) return false;
    SortCommandChain(head);
    // The head node stays the head: only kinds and parameters move.
    RemoveDuplicateCommands(doc, head);
    if (!IsCommandChainAllowed(doc, head, startCode, mode, model)) return false;
    // One consent holds for the rest of the document: answer stays 1, so later chains are put in
    // order silently.
    asking = false;
    return true;
  };
  if (doc.header.docCommandHead != nullptr && !check(doc.header.docCommandHead, 0)) return 0;
  // False in mode 0 for the model IsQj16 accepts, whose chains take their start from the element's
  // kind alone.
  const bool derive = (mode == 0 && !IsQj16(model)) || (mode == 1 && TrimAtEndRule(model) == 0) ||
                      (mode != 0 && mode != 1);
  // An element's chains, each from the start its place gives it; the start
  // of a chain at the first needle can come from the chain before it.
  int previousStart = 0;
  // A feed's chain starts at 15 and another element's at 16. With derived starts, a chain at
  // needle 0 gets 15 after a step that moves, and otherwise the start used for the chain before
  // it, which may belong to an earlier element. The elements must therefore come in sewing order;
  // before the first chain the inherited start is 0.
  auto checkElement = [&](CSewing* s) -> bool {
    for (size_t i = 0; i < s->chainHeads.size(); ++i) {
      if (s->chainHeads[i] == nullptr) continue;
      int start = s->kind == kSewFeed ? 15 : 16;
      if (derive && i < s->chainNeedleIndexes.size() && s->chainNeedleIndexes[i] == 0) {
        const bool moved = i < s->steps.size() && s->steps[i] != IntPoint{0, 0};
        start = moved ? 15 : previousStart;
      }
      previousStart = start;
      if (!check(s->chainHeads[i], start)) return false;
    }
    return true;
  };
  // The saved list holds just the elements that had chains. The others would not change
  // previousStart, so leaving them out gives the same result without a walk over the whole
  // pattern.
  if (prepared != nullptr && prepared->active) {
    // The elements in the list's order, as PrepareCommandsForOutput met them.
    for (const SavedCommands::Chains& chains : prepared->chains)
      if (!checkElement(chains.sewing)) return 0;
  } else {
    SewingsAhead ahead(doc);
    for (CSewing* s : doc.sewingList) {
      ahead.Next();
      if (!checkElement(s)) return 0;
    }
  }
  // A writer checks copies of the chains (PrepareCommandsForOutput), made
  // for the data and deleted after: their markers are never shown.
  if (mode != 1) LayoutCommandMarkers(doc);
  g_DataErrorCode = kMdFileFormat;
  return 1;
}

// --- thread trims before feeds ---------------------------------------------------

namespace {

// The chain hanging at the element's last needle point, or -1.
int LastPointChain(const CSewing& e) {
  // Looks at the last entry only, so the arrays must run in needle order and have equal lengths.
  if (e.chainHeads.empty() || e.chainHeads.back() == nullptr) return -1;
  const int last = static_cast<int>(e.chainHeads.size()) - 1;
  return e.chainNeedleIndexes[last] == e.needleCount - 1 ? last : -1;
}

// A trim anywhere in the last point's chain counts, not just as its final command.
bool EndsWithTrim(const CSewing& e) {
  const int chain = LastPointChain(e);
  if (chain < 0) return false;
  for (const CMachine* c = e.chainHeads[chain]; c != nullptr; c = c->next)
    if (c->kind == kCmdThreadTrim) return true;
  return false;
}

}  // namespace

// Appends the trim to the chain at the element's last needle point, or starts a chain there. The
// element must not be null. When memory runs out nothing has been changed yet.
int InsertThreadTrimBeforeFeed(CVRD42KDoc& doc, CSewing* element) {
  CMachine* trim = NewMachine();
  if (trim == nullptr) {
    g_DataErrorCode = kMdMemory;
    return 0;
  }
  trim->flag = 1;
  trim->kind = kCmdThreadTrim;
  trim->owner = element;
  trim->needleIndex = element->needleCount - 1;
  const int chain = LastPointChain(*element);
  if (chain >= 0) {
    CMachine* tail = element->chainHeads[chain];
    while (tail->next != nullptr) tail = tail->next;
    tail->next = trim;
    trim->prev = tail;
    // The marker goes 15 to the right of the tail's. Its box reaches 7 to each side, so with the
    // tail at x 100 it spans 108 to 122, clear of a box of the same size that ends at 107.
    trim->markPoint = IntPoint{tail->markPoint.x + 15, tail->markPoint.y};
    trim->anchorPoint = tail->anchorPoint;
  } else {
    element->chainHeads.push_back(trim);
    element->chainNeedleIndexes.push_back(element->needleCount - 1);
    ++element->commandPointCount;
    trim->markPoint = element->endPoint;
  }
  trim->maxPoint = IntPoint{trim->markPoint.x + 7, trim->markPoint.y + 7};
  trim->minPoint = IntPoint{trim->markPoint.x - 7, trim->markPoint.y - 7};
  // The document's list must hold the new command as well as the chain:
  // RestoreCommandsAfterOutput, for one, finds the commands to delete through it.
  doc.commandList.AddTail(trim);
  return 1;
}

// Walks the elements with a running position and looks for a jump or a feed after sewing that does
// not end in a trim. Rule 2 skips the check, rule 1 asks at the first such place, and with other
// rules only the end of the pattern is asked about. A cancel gives 0, and it can only come before
// any trim has been inserted.
int CheckCommandsBeforeSave(CVRD42KDoc& doc, const MachineModelRecord* model) {
  const int rule = model != nullptr ? model->trimBeforeFeedCheck : 0;
  if (rule == 2) return 1;
  bool askPending = true, insertWithoutAsking = false, needsTrim = false, hasTrim = false;
  CSewing* lastNonFeed = nullptr;
  CSewing* last = nullptr;
  IntPoint prevEnd{0, 0};
  for (CSewing* s : doc.sewingList) {
    // Steps are relative: from an end at (10, 0), the steps (5, 0) and (3, 0) start the element at
    // (15, 0) and end it at (18, 0).
    const IntPoint start = s->steps.empty() ? prevEnd
                                            : IntPoint{prevEnd.x + s->steps[0].x, prevEnd.y + s->steps[0].y};
    if (needsTrim && !hasTrim && (start != prevEnd || s->kind == kSewFeed)) {
      if (askPending) {
        // The question comes once for the pattern. Yes covers every later gap; No leaves them all
        // as they are, and the end is still asked about below.
        askPending = false;
        if (rule == 1) {
          const int answer = Ask(sq5::kConfirmTrimBeforeFeed);
          if (answer == 0) return 0;
          if (answer == 1) hasTrim = insertWithoutAsking = true;
        }
      }
      if (insertWithoutAsking) {
        if (!InsertThreadTrimBeforeFeed(doc, lastNonFeed)) return 0;
        // Cleared so that several feeds in a row do not each add a trim; the next sewing element
        // sets it again.
        needsTrim = false;
      }
    }
    if (s->kind != kSewFeed) {
      needsTrim = true;
      hasTrim = EndsWithTrim(*s);
      lastNonFeed = s;
    }
    IntPoint p = prevEnd;
    for (const IntPoint& step : s->steps) p = IntPoint{p.x + step.x, p.y + step.y};
    prevEnd = p;
    last = s;
  }
  if (last == nullptr) return 1;
  CSewing* target = nullptr;
  if (TrimAtEndRule(model) != 0) {
    if (!EndsWithTrim(*last)) target = last;
  } else if (needsTrim && !hasTrim) {
    // A trim belongs to sewing, so a pattern that ends in a feed gets it on the last element
    // before that feed.
    target = last->kind == kSewFeed ? lastNonFeed : last;
  }
  if (target == nullptr) return 1;
  // After Yes to the earlier question the last trim is added without another one.
  if (!insertWithoutAsking) {
    const int answer = Ask(sq5::kConfirmTrimAtLastPoint);
    if (answer == 0) return 0;
    if (answer == 2) return 1;
  }
  return InsertThreadTrimBeforeFeed(doc, target);
}

// --- output copy ---------------------------------------------------------------

void CopyMachineCommandFields(const CMachine& source, CMachine& target) {
  // Links and owner are left out: they would tie the copy to the source's chain, and CopyChain
  // sets its own.
  target.flag = source.flag;
  target.maxPoint = source.maxPoint;
  target.minPoint = source.minPoint;
  target.kind = source.kind;
  target.parameter1 = source.parameter1;
  target.needleIndex = source.needleIndex;
  target.anchorPoint = source.anchorPoint;
  target.markPoint = source.markPoint;
  target.parameter2 = source.parameter2;
  target.thirdValue = source.thirdValue;
  target.fourthValue = source.fourthValue;
}

namespace {

// Copies the carried commands of a chain; null when none is carried. False
// when memory ran out.
bool CopyChain(CVRD42KDoc& doc, const CMachine* head, int machineType, int filter,
               CSewing* owner, CMachine** copyHead) {
  *copyHead = nullptr;
  CMachine* last = nullptr;
  for (const CMachine* c = head; c != nullptr; c = c->next) {
    // Only a copied command becomes last, so the copies link up across dropped ones: kinds 1, 5, 2
    // for type 14 give 1, 2.
    if (filter && !IsCommandCarried(machineType, c->kind)) continue;
    CMachine* copy = NewMachine();
    if (copy == nullptr) return false;
    CopyMachineCommandFields(*c, *copy);
    copy->owner = owner;
    copy->prev = last;
    if (last != nullptr) last->next = copy;
    else *copyHead = copy;
    last = copy;
    // Listed as soon as it is made, so that after a failure further on the restore still finds and
    // deletes it.
    doc.commandList.AddTail(copy);
  }
  return true;
}

}  // namespace

// On success the document holds copies until RestoreCommandsAfterOutput is called with the same
// saved. It must not be called again before that, since saved is emptied here and the originals
// would be lost. An unknown type is refused before anything is touched.
int PrepareCommandsForOutput(CVRD42KDoc& doc, int machineType, int filter, SavedCommands* saved) {
  if (CommandTypeGroup(machineType) < 0) {
    g_DataErrorCode = kMdTypeNotSupported;
    return 0;
  }
  saved->docHead = doc.header.docCommandHead;
  saved->chains.clear();
  saved->commands.clear();
  saved->elements.clear();
  for (CMachine* c : doc.commandList) saved->commands.push_back(c);
  // Drops the pointers only; the commands live on in saved.
  doc.commandList.RemoveAll();
  // The chains move into the saved list (an element without one has
  // nothing to save); the copies get arrays of their own. The elements
  // that hold chains are found first: a large pattern's in blocks in
  // parallel (each element is a wait for memory, and most hold none).
  const auto holdsChains = [](const CSewing* s) {
    // A count without chains is saved too, so that the restore brings it back as it was.
    return !(s->chainHeads.empty() && s->chainNeedleIndexes.empty() && s->commandPointCount == 0);
  };
  const auto save = [saved](CSewing* s) {
    saved->chains.push_back(
        {s, s->commandPointCount, std::move(s->chainHeads), std::move(s->chainNeedleIndexes)});
    s->chainHeads.clear();
    s->chainNeedleIndexes.clear();
    s->commandPointCount = 0;
  };
  const size_t elements = static_cast<size_t>(doc.sewingList.GetCount());
  const int threads = sq5::TaskThreads();
  if (threads > 1 && elements >= kParallelChainScanElements) {
    std::vector<CSewing*>& all = saved->elements;
    all.reserve(elements);
    for (CSewing* s : doc.sewingList) all.push_back(s);
    // With at least 8192 elements and two threads this is never below 8, so the divisions below
    // are defined. 10000 elements on 4 threads give min(9, 16) = 9 blocks, the first of them 0 to
    // 1110.
    const size_t blocks = std::min(all.size() / 1024, size_t(4) * size_t(threads));
    std::vector<std::vector<CSewing*>> found(blocks);
    sq5::RunTasks(blocks, [&](size_t b) {
      // The end of a block is computed like the start of the next, so no element is missed or
      // taken twice. Each task fills only its own entry of found and needs no lock.
      for (size_t i = all.size() * b / blocks, end = all.size() * (b + 1) / blocks; i < end; ++i) {
        if (i + 16 < end) __builtin_prefetch(&all[i + 16]->chainHeads);
        if (holdsChains(all[i])) found[b].push_back(all[i]);
      }
    });
    // Joined in block order on this thread, which keeps saved->chains in the list's order, as
    // CheckCommandOrder needs.
    for (const std::vector<CSewing*>& block : found)
      for (CSewing* s : block) save(s);
  } else {
    SewingsAhead ahead(doc);
    for (CSewing* s : doc.sewingList) {
      ahead.Next();
      if (holdsChains(s)) save(s);
    }
  }
  // Set before the copying, because the restore after a failed copy does nothing unless this is
  // true.
  saved->active = true;
  bool ok = CopyChain(doc, saved->docHead, machineType, filter, nullptr, &doc.header.docCommandHead);
  for (const SavedCommands::Chains& chains : saved->chains) {
    chains.sewing->chainHeads.reserve(chains.heads.size());
    chains.sewing->chainNeedleIndexes.reserve(chains.heads.size());
    for (size_t i = 0; ok && i < chains.heads.size(); ++i) {
      CMachine* copy = nullptr;
      ok = CopyChain(doc, chains.heads[i], machineType, filter, chains.sewing, &copy);
      // A chain with no carried command leaves no entry at all, so heads, needle indexes and the
      // count stay in step.
      if (!ok || copy == nullptr) continue;
      chains.sewing->chainHeads.push_back(copy);
      chains.sewing->chainNeedleIndexes.push_back(chains.indexes[i]);
      ++chains.sewing->commandPointCount;
    }
  }
  if (!ok) {
    RestoreCommandsAfterOutput(doc, saved);
    g_DataErrorCode = kMdMemory;
    return 0;
  }
  return 1;
}

// Everything in the document's command list is deleted, commands added since the preparation
// included, so no pointer to one may be kept. The saved elements must still exist. A call without
// an active save changes nothing and gives 1.
int RestoreCommandsAfterOutput(CVRD42KDoc& doc, SavedCommands* saved) {
  if (!saved->active) return 1;
  for (CMachine* c : doc.commandList) delete c;
  doc.commandList.RemoveAll();
  for (CMachine* c : saved->commands) doc.commandList.AddTail(c);
  doc.header.docCommandHead = saved->docHead;
  for (SavedCommands::Chains& chains : saved->chains) {
    chains.sewing->commandPointCount = chains.count;
    chains.sewing->chainHeads = std::move(chains.heads);
    chains.sewing->chainNeedleIndexes = std::move(chains.indexes);
  }
  saved->chains.clear();
  saved->commands.clear();
  saved->elements.clear();
  saved->active = false;
  return 1;
}

// Types 9 to 12 take a second origin at the head as a stop, and other types take a stop there as a
// second origin. For types 2 and 3 only the head may be a second origin. Without a document chain
// nothing is changed.
void AlignFirstCommandToMachineType(CVRD42KDoc& doc, int machineType) {
  const int flag = machineType >= 9 && machineType <= 12 ? 0 : 1;
  CMachine* head = doc.header.docCommandHead;
  if (head == nullptr) return;
  if (flag == 1 && head->kind == kCmdStop) head->kind = kCmdSecondOrigin;
  else if (flag == 0 && head->kind == kCmdSecondOrigin) head->kind = kCmdStop;
  if (machineType == 2 || machineType == 3) {
    for (CMachine* c : doc.commandList)
      if (c != head && c->kind == kCmdSecondOrigin) c->kind = kCmdStop;
  }
  RemoveTrimAndStopFromDocChain(doc, 0);
}

// --- output kind ------------------------------------------------------------------

int GetElementOutputKind(const CSewing& element, int dataType, int maxSpeed, ElementOutput* out) {
  *out = ElementOutput{};
  // A case that sets no kind keeps the default of ElementOutput, and a missing attribute counts as
  // zeros. An unknown element or shape kind gives 0, where out may already be partly filled and
  // must not be used.
  switch (element.kind) {
    case kSewFeed: {
      const CAtrGap* a = element.AttributeAs<CAtrGap>();
      out->kind = 6;
      out->pitch = a != nullptr ? a->pitch : 0;
      out->feedSpeed = a != nullptr && a->speed != 0 ? a->speed : 50;
      break;
    }
    case kSewPoint: {
      const CAtrPntSew* a = element.AttributeAs<CAtrPntSew>();
      out->sewSpeed = a != nullptr ? a->speed : 0;
      break;
    }
    case kSewNormal: {
      const CAtrNormal* a = element.AttributeAs<CAtrNormal>();
      out->pitch = a != nullptr ? a->pitch : 0;
      out->sewSpeed = a != nullptr ? a->speed : 0;
      // Such an element keeps the default kind, whatever its source shape is.
      if (element.editState > 1) break;
      const int shapeKind = element.sourceShape != nullptr ? element.sourceShape->kind : 0;
      switch (shapeKind) {
        case kShapePolyline: case kShapePolygon: out->kind = 1; break;
        case kShapeCircle: out->kind = 2; break;
        case kShapeArc: out->kind = 3; break;
        case kShapeOpenSpline: case kShapeClosedSpline: out->kind = 5; break;
        case kShapeOpenCompound: case kShapeClosedCompound: out->kind = 7; break;
        default: return 0;
      }
      break;
    }
    case kSewZigzag:
    case kSewStaggered: {
      const CAtrJigzag* a = element.AttributeAs<CAtrJigzag>();
      out->pitch = a != nullptr ? a->normalPitch : 0;
      out->sewSpeed = a != nullptr ? a->speed : 0;
      break;
    }
    case kSewSatin:
    case kSewHorizontalZigzag: {
      const CAtrSaten* a = element.AttributeAs<CAtrSaten>();
      out->pitch = a != nullptr ? a->normalPitch : 0;
      out->sewSpeed = a != nullptr ? a->speed : 0;
      break;
    }
    case kSewAreaTatami:
    case kSewRadialTatami: {
      const CAtrTatami* a = element.AttributeAs<CAtrTatami>();
      out->pitch = a != nullptr ? a->normalPitch : 0;
      out->sewSpeed = a != nullptr ? a->speed : 0;
      break;
    }
    case kSewBackTack: {
      const CAtrPntSew* a = element.AttributeAs<CAtrPntSew>();
      out->sewSpeed = a != nullptr ? a->speed : 0;
      // A missing attribute counts as not doubled.
      if (dataType == 0 && (a == nullptr || a->doubleBackTack == 0)) out->kind = 11;
      break;
    }
    default: return 0;
  }
  // Zero stands for no speed of its own, so the element runs at the maximum passed in.
  if (out->sewSpeed == 0) out->sewSpeed = maxSpeed;
  return 1;
}

// Converts the extent to thousandths of a millimetre: at a resolution of 0.1 a coordinate of 500
// becomes 50000. editArea holds the least x, the greatest y, the greatest x and the least y, in
// that order, and an extent on the edge is within. Without a model everything fits.
bool ExtentFitsModelArea(const CSewing& element, const MachineModelRecord* model) {
  if (model == nullptr) return true;
  const double r = model->resolution * 1000.0;
  return r * element.maxPoint.x <= model->editArea[2] &&
         r * element.maxPoint.y <= model->editArea[1] &&
         r * element.minPoint.x >= model->editArea[0] &&
         r * element.minPoint.y >= model->editArea[3];
}

namespace {

// The first sewing element of the pattern being written that passes the
// model's edit area: its number in the sewing order and its extent in mm,
// so that the question says which element to move or make smaller.
std::string ElementBeyondModelArea() {
  // The search goes by the edited document and the current model, as the caller passes neither; if
  // one is missing or every element fits, the question is shown without this line.
  const CVRD42KDoc* doc = g_EditDoc != nullptr ? g_EditDoc : GetEditDoc();
  const MachineModelRecord* model = GetModelRecord(g_ModelIndex);
  if (doc == nullptr || model == nullptr) return {};
  const double mm = model->resolution;
  int number = 0;
  for (const CSewing* element : doc->sewingList) {
    ++number;
    if (element == nullptr || ExtentFitsModelArea(*element, model)) continue;
    char text[160];
    std::snprintf(text, sizeof text, "#%d  (%.3f, %.3f) - (%.3f, %.3f) mm", number,
                  mm * element->minPoint.x, mm * element->maxPoint.y, mm * element->maxPoint.x,
                  mm * element->minPoint.y);
    return text;
  }
  return {};
}

}  // namespace

// The flag is cleared before the question, so one flag allows one question. A caller must stop at
// 0, because the next call with the same flag gives 1 even for an element outside the area.
int AskUnlessWithinModelArea(bool within, int* askAllowed) {
  if (within || !*askAllowed) return 1;
  *askAllowed = 0;
  std::string text = GetConfirmText(sq5::kConfirmEditSizeExceeded);
  if (const std::string element = ElementBeyondModelArea(); !element.empty()) text += "\n\n" + element;
  const int answer = sq5::UserConfirm(sq5::kConfirmEditSizeExceeded, text, sq5::kMbOkCancel);
  return answer == sq5::kIdOk || answer == sq5::kIdYes ? 1 : 0;
}

int CheckExtentFitsModelArea(const CSewing& element, const MachineModelRecord* model,
                             int* askAllowed) {
  // Once the question has been used up, the extent is not computed any more.
  if (model == nullptr || !*askAllowed) return 1;
  return AskUnlessWithinModelArea(ExtentFitsModelArea(element, model), askAllowed);
}
