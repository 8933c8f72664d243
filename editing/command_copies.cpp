/*
 * Copies the machine commands attached to a sewing element's needle points onto other elements,
 * such as the two parts of a split. The commands at one point form a chain; CopyChainTo copies its
 * head with CopyHeadTo and the followers with CopyCommandChain. A failure returns -1 and leaves
 * the copies already made in place, so undoing them is up to the caller.
 */
#include "editing/command_copies.h"

#include "app/document.h"
#include "app/editor_globals.h"
#include "app/message_ids.h"
#include "editing/machine_commands.h"
#include "view/tool_host.h"

namespace sq5 {

namespace {

// The copy of `source` as the new head of the chain at point n of
// `destination`, marked and listed; null when it could not be made.
CMachine* CopyHeadTo(const CMachine& source, CSewing* destination, int n) {
  CVRD42KDoc* doc = GetEditDoc();
  if (doc == nullptr || destination == nullptr || n < 0 || n >= destination->needleCount)
    return nullptr;
  CMachine* copy = NewCommandCopy(source);
  if (copy == nullptr) return nullptr;
  if (!LinkCommandAtPoint(copy, destination, n)) {
    // An unlinked copy is in no chain or list yet, so it is freed here.
    delete copy;
    return nullptr;
  }
  doc->commandList.AddTail(copy);
  PlaceCommandMark(copy);
  return copy;
}

// One chain (head and followers) onto point n of `destination`.
int CopyChainTo(const CMachine* head, CSewing* destination, int n) {
  CMachine* copy = CopyHeadTo(*head, destination, n);
  if (copy == nullptr || CopyCommandChain(head, copy) != 0) {
    HostMessage(kMsgCommandNotMade);
    return -1;
  }
  // The change is flagged only once the whole chain has been copied.
  g_EditChangeFlags |= 0x80;
  return 0;
}

}  // namespace

int CopyCommandChain(const CMachine* sourceHead, CMachine* headCopy) {
  CVRD42KDoc* doc = GetEditDoc();
  if (doc == nullptr || sourceHead == nullptr || headCopy == nullptr) return -1;
  // Linking behind the latest copy keeps the followers in their source order.
  CMachine* previous = headCopy;
  for (const CMachine* c = sourceHead->next; c != nullptr; c = c->next) {
    CMachine* copy = NewCommandCopy(*c);
    if (copy == nullptr) return -1;
    LinkCommandAfter(copy, previous);
    doc->commandList.AddTail(copy);
    previous = copy;
  }
  // The mark is placed again now that the followers hang on the head.
  PlaceCommandMark(headCopy);
  return 0;
}

int CopyCommandsToPart(const CSewing* element, CSewing* destination) {
  if (element == nullptr || destination == nullptr) return -1;
  // Heads and needle indexes are parallel arrays; the shorter one ends the loop.
  for (size_t k = 0; k < element->chainHeads.size() && k < element->chainNeedleIndexes.size();
       ++k) {
    const CMachine* head = element->chainHeads[k];
    const int n = element->chainNeedleIndexes[k];
    // Points beyond the destination are passed over, not treated as failures: with 10 needle
    // points, index 10 is skipped.
    if (head == nullptr || n >= destination->needleCount) continue;
    if (CopyChainTo(head, destination, n) != 0) return -1;
  }
  return 0;
}

int CopyEndCommandsToPart(const CSewing* element, CSewing* destination) {
  if (element == nullptr || destination == nullptr) return -1;
  const int last = element->needleCount - 1;
  for (size_t k = 0; k < element->chainHeads.size() && k < element->chainNeedleIndexes.size();
       ++k) {
    if (element->chainNeedleIndexes[k] != last || element->chainHeads[k] == nullptr) continue;
    // The chain moves to the destination's own last point, say from index 9 to 5. Only the first
    // matching chain is copied.
    return CopyChainTo(element->chainHeads[k], destination, destination->needleCount - 1);
  }
  return 0;
}

int CopyCommandsToParts(const CSewing* element, CSewing* first, CSewing* second,
                        int splitIndex) {
  if (element == nullptr || first == nullptr || second == nullptr) return -1;
  for (size_t k = 0; k < element->chainHeads.size() && k < element->chainNeedleIndexes.size();
       ++k) {
    const CMachine* head = element->chainHeads[k];
    const int n = element->chainNeedleIndexes[k];
    if (head == nullptr) continue;
    // The split point is point 0 of the second part, but its commands stay with the first. With
    // splitIndex 4, index 4 goes to point 4 of the first part and index 5 to point 1 of the
    // second.
    const int result = n > splitIndex ? CopyChainTo(head, second, n - splitIndex)
                                      : CopyChainTo(head, first, n);
    if (result != 0) return -1;
  }
  return 0;
}

}  // namespace sq5
