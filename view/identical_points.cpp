/*
 * Finds runs of zero moves in sewing elements and deletes them, so that needle points lying
 * exactly on their predecessor vanish while the remaining points keep their positions. A scan
 * walks an element's needle indexes, classifies the run at each index and passes start, length and
 * code on to the deletion, which must see the element unchanged since the classification. Commands
 * on doomed points are relinked to the point before the run before the arrays shrink. The
 * interactive command wraps this in one edit, asks through the host and reports to an observer;
 * the cleanup of feeds runs the same two steps without questions.
 */
#include "view/identical_points.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>

#include "app/command_ids.h"
#include "app/document_globals.h"
#include "app/edit_transaction.h"
#include "app/editor_globals.h"
#include "app/message_ids.h"
#include "platform/message_box.h"
#include "view/command_router.h"
#include "view/marks.h"
#include "view/paint_state.h"
#include "view/editor_context.h"
#include "view/tool_host.h"
#include "view/tool_selector.h"
#include "view/view_globals.h"
#include "view/input_status.h"
#include "platform/state_reset.h"

IdenticalPointsState g_IdenticalPointsState;

namespace {
// The reset assigns into the existing object instead of replacing it, because g_PointerOnNeedle is
// a reference to its member and must stay valid.
const sq5::StateReset kIdenticalPointsReset("view/identical points", sq5::kStateOrderView,
                                            [] { g_IdenticalPointsState = IdenticalPointsState{}; });
}  // namespace

namespace sq5 {

// Takes the smallest of the stored count and the sizes of steps and displayPoints, so an index
// below the result is valid in both arrays. A negative needleCount gives 0. pointCodes is not
// considered, which is why erasing clamps to each array's own size.
int UsableNeedleCount(const CSewing& element) {
  size_t n = static_cast<size_t>(std::max(element.needleCount, 0));
  n = std::min({n, element.steps.size(), element.displayPoints.size()});
  return static_cast<int>(n);
}

// Needle 0 is never a zero step, since no move leads to it, and an index outside the usable range
// gives false. Callers can therefore test i - 1 at i = 1 without a check of their own.
bool IsZeroStep(const CSewing& element, int i) {
  return i >= 1 && i < UsableNeedleCount(element) && element.steps[i].x == 0 &&
         element.steps[i].y == 0;
}

namespace {

bool ChainHasKind(const CMachine* command, int kind, int guard) {
  for (; command != nullptr && guard > 0; command = command->next, --guard)
    if (command->kind == kind) return true;
  return false;
}

// Bounds walks along command chains: the commands of two chains of this document together cannot
// exceed the list's count, so a walk ends even if the links form a circle.
int ChainGuard(const CVRD42KDoc& doc) { return static_cast<int>(doc.commandList.GetCount()) + 1; }

}  // namespace

// Measures forward from start and does not look back, so start must be the first point of the run.
// With n = 6 and zero moves at 2 and 3, start 2 gives length 2; without commands there the code is
// plain.
int ClassifyZeroRun(const CSewing& element, int start, int* runLength) {
  *runLength = 0;
  if (!IsZeroStep(element, start)) return kZeroRunNone;
  const int n = UsableNeedleCount(element);
  int code = kZeroRunPlain;
  bool speed = false;
  for (int i = start; i < n && IsZeroStep(element, i); ++i) {
    ++*runLength;
    int guard = 1 << 20;  // stops a damaged (circular) chain
    for (const CMachine* c = CommandChainAt(element, i); c != nullptr && guard-- > 0;
         c = c->next) {
      if (c->kind == kCmdSewingSpeed) {
        // The maximum relies on the enum order: a speed command (3) outranks other commands (2)
        // wherever it stands in the chain.
        code = std::max(code, int(kZeroRunSpeed));
        speed = true;
      } else {
        code = std::max(code, int(kZeroRunCommands));
      }
    }
  }
  // Moves are numbered 1 to n - 1, so this length is possible only for start 1. The test must
  // precede the next one, because such a run also reaches the element's end.
  if (*runLength == n - 1) return kZeroRunWholeElement;
  // A speed command on the point before the run counts too, although that point itself is not
  // deleted.
  if (start + *runLength == n &&
      (speed || ChainHasKind(CommandChainAt(element, start - 1), kCmdSewingSpeed, 1 << 20)))
    return kZeroRunEndSpeed;
  return code;
}

namespace {

// Links the chain `head` after the chain at needle `target` (or makes it
// that point's chain), placing each mark one spacing right of the last.
void MoveChainTo(CSewing* element, CMachine* head, int target, int guard) {
  CMachine* tail = CommandChainAt(*element, target);
  // Without a chain at the target, a new entry is appended to both arrays, whatever its needle
  // index, and the first command keeps its mark position. The two arrays are parallel and must
  // grow and shrink together.
  if (tail == nullptr) {
    element->chainHeads.push_back(head);
    element->chainNeedleIndexes.push_back(target);
    head->prev = nullptr;
  } else {
    while (tail->next != nullptr && guard-- > 0) tail = tail->next;
    tail->next = head;
    head->prev = tail;
  }
  // Walking from the front matters: each mark is placed from its predecessor's, which has already
  // been updated.
  for (CMachine* c = head; c != nullptr && guard-- > 0; c = c->next) {
    c->needleIndex = target;
    if (c->prev != nullptr) c->markPoint = {c->prev->markPoint.x + kMarkSpacing, c->prev->markPoint.y};
  }
}

// Drops just the entry; the commands stay alive and the caller must still hold the head to link it
// elsewhere.
void RemoveChainEntry(CSewing* element, int needle) {
  for (size_t k = 0; k < element->chainHeads.size(); ++k) {
    if (element->chainNeedleIndexes[k] != needle) continue;
    element->chainHeads.erase(element->chainHeads.begin() + k);
    element->chainNeedleIndexes.erase(element->chainNeedleIndexes.begin() + k);
    return;
  }
}

// Unlinks the command from its chain and the document's list, then frees it. A chain's first
// command has no predecessor, so its entry in chainHeads passes to the next command, or disappears
// from both arrays if it was the sole one.
void DeleteCommand(CVRD42KDoc& doc, CSewing* element, CMachine* command) {
  if (command->prev != nullptr) {
    command->prev->next = command->next;
  } else {
    for (size_t k = 0; k < element->chainHeads.size(); ++k)
      if (element->chainHeads[k] == command) {
        if (command->next != nullptr) {
          element->chainHeads[k] = command->next;
        } else {
          element->chainHeads.erase(element->chainHeads.begin() + k);
          element->chainNeedleIndexes.erase(element->chainNeedleIndexes.begin() + k);
        }
        break;
      }
  }
  if (command->next != nullptr) command->next->prev = command->prev;
  if (POSITION pos = doc.commandList.Find(command)) doc.commandList.RemoveAt(pos);
  delete command;
}

// Of several sewing-speed commands at the needle point only the last stays.
void KeepLastSpeedCommand(CVRD42KDoc& doc, CSewing* element, int needle, int guard) {
  std::vector<CMachine*> speeds;
  for (CMachine* c = CommandChainAt(*element, needle); c != nullptr && guard-- > 0; c = c->next)
    if (c->kind == kCmdSewingSpeed) speeds.push_back(c);
  for (size_t k = 0; k + 1 < speeds.size(); ++k) DeleteCommand(doc, element, speeds[k]);
}

// The speed of an element's attribute (0 when it has none).
int AttributeSpeed(const CSewing& element) {
  if (auto* a = element.AttributeAs<CAtrNormal>()) return a->speed;
  if (auto* a = element.AttributeAs<CAtrJigzag>()) return a->speed;
  if (auto* a = element.AttributeAs<CAtrSaten>()) return a->speed;
  if (auto* a = element.AttributeAs<CAtrTatami>()) return a->speed;
  if (auto* a = element.AttributeAs<CAtrPntSew>()) return a->speed;
  if (auto* a = element.AttributeAs<CAtrGap>()) return a->speed;
  return 0;
}

template <class T>
void EraseRange(T& v, int start, int count) {
  if (start >= static_cast<int>(v.size())) return;
  const int end = std::min<int>(start + count, static_cast<int>(v.size()));
  v.erase(v.begin() + start, v.begin() + end);
}

}  // namespace

// The code must come from ClassifyZeroRun for the same start and length: a run passed as plain
// does not get its commands moved. Range errors return -1 before anything is changed.
int DeleteZeroRun(CVRD42KDoc& doc, int code, CSewing* element, int start, int runLength) {
  if (code == kZeroRunNone || code == kZeroRunWholeElement) return 0;
  const int n = UsableNeedleCount(*element);
  if (start < 1 || runLength < 1 || start + runLength > n) return -1;
  g_NeedlePointSelection.assign(static_cast<size_t>(n), 0);
  const int guard = ChainGuard(doc);
  if (code != kZeroRunPlain) {
    // Going forward through the run appends each chain behind those moved before it, so the
    // commands keep their order. The head is fetched before its entry is removed, as the entry is
    // what leads to it.
    for (int i = start; i < start + runLength; ++i) {
      CMachine* head = CommandChainAt(*element, i);
      if (head == nullptr) continue;
      RemoveChainEntry(element, i);
      MoveChainTo(element, head, start - 1, guard);
    }
    KeepLastSpeedCommand(doc, element, start - 1, guard);
  }
  for (int i = start; i < start + runLength; ++i) g_NeedlePointSelection[i] = 1;
  EraseRange(element->displayPoints, start, runLength);
  EraseRange(element->pointCodes, start, runLength);
  // The removed moves are all zero, so the sums that give the later points' positions do not
  // change.
  EraseRange(element->steps, start, runLength);
  element->needleCount -= runLength;
  // Points behind the run slide forward, and their chains must follow: after deleting 2 points
  // from needle 2, a chain at needle 5 belongs to needle 3. Both the entry and the index held in
  // each command are updated.
  for (size_t k = 0; k < element->chainHeads.size(); ++k) {
    if (element->chainNeedleIndexes[k] < start + runLength) continue;
    element->chainNeedleIndexes[k] -= runLength;
    int g = guard;
    for (CMachine* c = element->chainHeads[k]; c != nullptr && g-- > 0; c = c->next)
      c->needleIndex = element->chainNeedleIndexes[k];
  }
  element->commandPointCount = static_cast<uint8_t>(element->chainHeads.size());
  g_NeedlePointSelection.clear();
  g_PatternModified = 1;
  if (code == kZeroRunPlain) {
    g_EditChangeFlags |= 0x40;
  } else {
    Editor().editCommands().SetElementSpeed(element, 0, AttributeSpeed(*element));
    g_EditChangeFlags |= 0xC0;
  }
  return runLength;
}

// Modes 0 and 1 delete, and mode 1 asks about each run; other modes step through the runs without
// deleting. Cancelling stops the scan but keeps the deletions already made, since Commit is still
// reached.
int RunIdenticalPointDeletion(CVRD42KDoc& doc, IdenticalPointsObserver* observer) {
  IdenticalPointsObserver none;
  if (observer == nullptr) observer = &none;
  // The deletions of the command are one edit; the observer writes its undo
  // snapshot before the first one. A failed deletion puts the pattern back.
  EditTransaction edit([observer](int) {
    observer->BeforeFirstDeletion();
    return 0;
  });
  int deleted = 0;
  bool first = true;
  int listIndex = 0;
  CSewing* examined = nullptr;
  bool end = false;
  for (POSITION pos = doc.sewingList.GetHeadPosition(); pos != nullptr && !end;) {
    POSITION here = pos;
    CSewing* element = doc.sewingList.GetNext(pos);
    ++listIndex;
    if (element->kind == kSewNone || element->kind == kSewFeed || element->needleCount <= 1)
      continue;
    g_CurSewingPos = here;
    g_IdenticalElementIndex = listIndex;
    examined = element;
    for (int c = 1; c < UsableNeedleCount(*element) && !end; ++c) {
      int runLength = 0;
      const int code = ClassifyZeroRun(*element, c, &runLength);
      if (code == kZeroRunNone) continue;
      g_IdenticalRunStart = c;
      observer->RunFound(element, c);
      int answer = kIdYes;
      if (g_IdenticalPointMode != 0 && g_IdenticalPointMode != 1) {
        answer = kIdNo;  // only marked
      } else if (code == kZeroRunWholeElement) {
        // Such a run cannot be deleted, so Yes here means go on with the next one and is turned
        // into No; any other answer ends the command.
        answer = HostConfirm(kConfirmContinueUndeletable, kMbYesNo) == kIdYes ? kIdNo : kIdCancel;
      } else if (code == kZeroRunEndSpeed) {
        answer = HostConfirm(kConfirmDeleteSpeedCommandPoints, kMbYesNoCancel);
      } else if (g_IdenticalPointMode == 1) {
        answer = HostConfirm(kConfirmDeletePoints, kMbYesNoCancel);
      }
      if (answer == kIdCancel) {
        end = true;
      } else if (answer == kIdYes) {
        // The edit begins only when a run is really to be deleted, so answering No throughout
        // writes no undo snapshot.
        if (first && !edit.Begin(doc)) {
          end = true;
          break;
        }
        first = false;
        const int n = DeleteZeroRun(doc, code, element, c, runLength);
        if (n < 0) {
          g_CurElementKind = 2;
          return -1;
        }
        ++deleted;
        // The point after the run has moved into index c, so the loop's increment must lead back
        // to the same index. Without this step that point would be skipped.
        if (n > 0) --c;
      } else {
        // Jumps to the last point of the kept run; the increment then goes past it. For start 2
        // and length 2, the next index is 4.
        c += runLength - 1;
      }
      observer->RunHandled();
    }
  }
  edit.Commit();
  if (examined != nullptr) g_CurElementKind = 2;
  return deleted;
}

// Adds the moves 1 to needle to the start point; steps[0] is not used. An index past the array
// gives the last position. Summing in 64 bits keeps intermediate values from overflowing.
IntPoint NeedleDataPosition(const CSewing& element, int needle) {
  int64_t x = element.startPoint.x, y = element.startPoint.y;
  for (int i = 1; i <= needle && i < int(element.steps.size()); ++i) {
    x += element.steps[i].x;
    y += element.steps[i].y;
  }
  return {int32_t(x), int32_t(y)};
}

void ShowNeedleTotal(const CVRD42KDoc& doc) {
  long long total = 0;
  // The total counts the needle drops of the sewing, not the points of
  // the feeds between them (as the reader and the edit tools count it).
  for (const CSewing* s : doc.sewingList)
    if (s->kind != kSewFeed) total += std::max(s->needleCount, 0);
  // Summed in a wider type and capped, so a huge total shows as the largest 32-bit value instead
  // of wrapping.
  g_TotalStitchCount = static_cast<int32_t>(std::min<long long>(total, INT32_MAX));
  char text[32];
  std::snprintf(text, sizeof text, "%7d", static_cast<int>(g_TotalStitchCount));
  HostSetBarField(kBarFieldTotalNeedles, text);
}

void IdenticalCommandObserver::RunFound(CSewing* element, int start) {
  const IntPoint p = element->displayPoints[start];
  const IntPoint d = NeedleDataPosition(*element, start);
  g_CurPointScreenX = p.x;
  g_CurPointScreenY = p.y;
  g_CurPointPosX = d.x;
  g_CurPointPosY = d.y;
  g_IdenticalRunStart = start;
}

void IdenticalCommandObserver::RunHandled() { ShowNeedleTotal(doc_); }

void IdenticalCommandObserver::BeforeFirstDeletion() {
  Editor().undo().SaveUndoSnapshot(0);
  // Clearing the flags here lets the command judge afterwards, by the bits its own deletions set,
  // whether sewing data changed.
  g_EditChangeFlags = 0;
}

// Counts the points where a run starts, that is, a zero move whose predecessor is not one: zero
// moves at 2, 3 and 5 give 2. Runs spanning a whole element are included, although the deletion
// leaves them in place.
int CountIdenticalRuns(const CVRD42KDoc& doc) {
  int runs = 0;
  for (const CSewing* element : doc.sewingList) {
    if (element->kind == kSewNone || element->kind == kSewFeed) continue;
    const int n = UsableNeedleCount(*element);
    for (int i = 1; i < n; ++i)
      if (IsZeroStep(*element, i) && !IsZeroStep(*element, i - 1)) ++runs;
  }
  return runs;
}

// Works outside an edit and without an undo snapshot; if a deletion fails, the runs deleted before
// it stay deleted.
int RemoveZeroFeedRuns(CVRD42KDoc& doc) {
  int runs = 0;
  for (CSewing* element : doc.sewingList) {
    if (element->kind != kSewFeed || element->needleCount <= 1) continue;
    for (int c = 1; c < UsableNeedleCount(*element); ++c) {
      int runLength = 0;
      const int code = ClassifyZeroRun(*element, c, &runLength);
      if (code == kZeroRunNone) continue;
      ++runs;
      const int n = DeleteZeroRun(doc, code, element, c, runLength);
      if (n < 0) return -1;
      // A feed made up of zero moves gives n = 0 and is stepped over, which ends its loop;
      // stepping back there would find the same run forever.
      if (n > 0) --c; else c += runLength - 1;
    }
  }
  return runs;
}

namespace {


// The elements drawn in a neighbour colour go back to normal with the next
// repaint, which draws every element in its normal look.
void RestoreRepaintListsWithoutPainting() {
  g_ShapeRepaintList.clear();
  g_SewingRepaintList.clear();
  g_PointShapeRepaintList.clear();
}


// Runs the options dialog until the user confirms a mode or cancels; true
// when the deletion is to run.
bool AskDeletionMode() {
  HostShowGuidance(0);
  for (;;) {
    if (HostRunDialog(kIdenticalPointDialog) != 1) return false;
    if (g_IdenticalPointMode != 0) return true;
    if (HostConfirm(kConfirmDeleteIdenticalPoints, kMbYesNo) == kIdYes) return true;
  }
}

}  // namespace

void OnToolDeleteIdenticalPoints() {
  CVRD42KDoc* doc = GetEditDoc();
  if (doc == nullptr) return;
  // An empty list returns before the tool is selected, so there is nothing to release on that
  // path.
  if (!g_PointerActive) {
    if (doc->sewingList.IsEmpty()) return;
    SelectTool(3, cmd::kDeleteIdenticalPoints);
    SetPointerActive(1);
  }
  g_IdenticalPointMode = 0;
  g_IdenticalElementIndex = 0;
  g_IdenticalRunStart = 0;
  g_ToolPickPending = 1;
  ClearCurrentElement();
  RestoreRepaintListsWithoutPainting();
  // The overlay of this tool marks every identical point while no element
  // is under examination.
  g_IdenticalRunCount = CountIdenticalRuns(*doc);
  HostRedraw();
  if (g_IdenticalRunCount == 0) {
    HostMessage(kMsgNoIdenticalPoints);
  } else if (AskDeletionMode()) {
    ClearCurrentElement();
    RestoreRepaintListsWithoutPainting();
    HostRedraw();
    IdenticalCommandObserver observer(*doc);
    RunIdenticalPointDeletion(*doc, &observer);
    // The element under examination is now current.
    ShowCurrentElementInfo();
  }
  // No element was examined, for example because there were no runs or the dialog was cancelled,
  // so another one has to become current after the earlier clearing.
  if (g_CurElementKind != 2) Editor().editCommands().SelectLastElement();
  g_ToolPickPending = 0;
  g_PointerOnNeedle = 0;
  // Both results of a deletion, 0x40 and 0xC0, overlap this mask.
  if (g_EditChangeFlags & 0xCC) g_SewingDataChanged = 1;
  ShowNeedleTotal(*doc);
  HostRedraw();
  SetPointerActive(0);
  SelectTool(3, cmd::kDeleteIdenticalPoints);
}

}  // namespace sq5
