/*
 * Makes back-tack elements at the ends of a sewing element and links them to it. The pick stays
 * pending until the finish, which hands its element to CreateBackTack. That function runs the
 * dialog, checks the chosen ends and wraps the building in an edit transaction, in which
 * NewBackTackSewing calls NewBackTackElement once for each end. Count, position and double reach
 * the builders through the g_CurrentBackTack globals, so these must be set before either builder
 * is called.
 */
#include "editing/back_tack_tool.h"

#include <algorithm>

#include "app/current_setting_block.h"
#include "app/document.h"
#include "app/edit_transaction.h"
#include "app/editor_globals.h"
#include "app/message_ids.h"
#include "editing/edit_target.h"
#include "editing/editing_state.h"
#include "editing/join_neighbours.h"
#include "editing/picks.h"
#include "editing/sewing_attributes.h"
#include "editing/sewing_creation.h"
#include "app/document_globals.h"
#include "view/edit_rules.h"
#include "view/editor_context.h"
#include "view/identical_points.h"
#include "view/paint_state.h"
#include "view/tool_host.h"
#include "view/view_globals.h"

namespace sq5 {

namespace {

class BackTack : public Tool {
 public:
  const char* Name() const override { return "back-tack"; }
  // The current sewing element, when it has its place in the list, is the
  // pick already.
  void Begin(int) override { Input().pickPending = CurrentNeedleElement() != nullptr ? 1 : 0; }
  AfterButtonUp ButtonUp(const ToolEvent& e) override {
    CSewing* element = nullptr;
    int index = 0;
    // A click that hits no needle point leaves an earlier pick pending.
    if (NeedlePointAt(e.x, e.y, &element, &index)) {
      PickNeedlePoint(Input(), element, index);
      HostRedraw();
    }
    return AfterButtonUp::kRefreshEditState;
  }
  AfterFinish Finish(const ToolEvent&) override {
    if (Input().pickPending == 0) return AfterFinish::kEndInput;
    CSewing* owner = CurrentSewing();
    if (owner != nullptr && CheckEditTarget(owner) == 0) CreateBackTack(owner);
    // The pick is used up even when the element was refused or the dialog cancelled.
    Input().pickPending = 0;
    g_PointerOnNeedle = 0;
    HostRedraw();
    return AfterFinish::kEndInput;
  }
};

// Bit 1 marks the start and bit 2 the end. Any earlier mark turns into 3, which is right only if
// the other end was the marked one; CreateBackTack refuses an end that is already taken.
void MarkOwner(CSewing* owner, int flags) {
  owner->backTackFlags = static_cast<uint8_t>(owner->backTackFlags != 0 ? 3 : flags);
}

}  // namespace

Tool& BackTackTool() {
  static BackTack tool;
  return tool;
}

CSewing* NewBackTackElement(CSewing* owner, int position, POSITION* at) {
  CVRD42KDoc* doc = GetEditDoc();
  // The new element goes directly beside its owner, so an owner outside the list yields null.
  POSITION ownerPos = doc != nullptr ? doc->sewingList.Find(owner) : nullptr;
  if (ownerPos == nullptr) return nullptr;
  CSewing* b = NewSewing();
  if (b == nullptr) return nullptr;
  b->flag = 1;
  b->kind = kSewBackTack;
  b->sourceShape = nullptr;
  *at = position == 0 ? doc->sewingList.InsertBefore(ownerPos, b)
                      : doc->sewingList.InsertAfter(ownerPos, b);
  BuildBackTackPoints(owner, b, g_CurrentBackTackCount, position, g_CurrentBackTackDouble);
  RefreshSewingGeometry(*b);
  if (NewSewingAttribute(*b, 1) == nullptr) return nullptr;  // the edit rolls back
  JoinNeighbours(b, 0);
  g_EditChangeFlags |= 4;
  return b;
}

CSewing* NewBackTackSewing(CSewing* owner, POSITION* position) {
  // An element with 5 needle points has 4 stitches, so a count of 6 becomes 4. The reduced count
  // stays in the global setting.
  g_CurrentBackTackCount = std::min(g_CurrentBackTackCount, owner->needleCount - 1);
  CSewing* last = nullptr;
  POSITION at = nullptr;
  const int where = g_CurrentBackTackPosition;
  // Position 2 runs both blocks; the element returned and its position are then those of the end.
  if (where == 0 || where == 2) {
    last = NewBackTackElement(owner, 0, &at);
    if (last == nullptr) return nullptr;
    last->baseElement = owner;
    last->backTackFlags = 1;
    MarkOwner(owner, 1);
    g_TotalStitchCount += last->needleCount;
  }
  if (where == 1 || where == 2) {
    last = NewBackTackElement(owner, 1, &at);
    if (last == nullptr) return nullptr;
    last->baseElement = owner;
    last->backTackFlags = 2;
    MarkOwner(owner, 2);
    g_TotalStitchCount += last->needleCount;
  }
  if (position != nullptr) *position = at;
  return last;
}

int CreateBackTack(CSewing* owner) {
  // The dialog's inputs, including the ends already taken, must be in place before it runs.
  g_BackTackTargetFlags = owner->backTackFlags;
  g_DialogInputs.elementKind = owner->kind;
  g_DialogInputs.needleCount = owner->needleCount;
  g_DialogInputs.backTackEnds = owner->backTackFlags & 3;
  g_PickedShape = owner->sourceShape;
  if (RunSewingAttributeDialog() != 1) return 2;
  // A position the dialog did not check stays refused here too.
  const int wanted = g_CurrentBackTackPosition == 0 ? 1 : g_CurrentBackTackPosition == 1 ? 2 : 3;
  // An owner marked 1 refuses start (1) and both (3) but accepts end (2). One needle point makes
  // no stitch to sew back over.
  if ((wanted & g_BackTackTargetFlags) != 0 || owner->needleCount < 2) {
    ErrorBeep();
    HostMessage(kMsgBackTackTaken);
    return 2;
  }
  EditTransaction edit(&SaveEditSnapshot);
  if (!edit.Begin()) return 1;
  BeginEdit();
  POSITION at = nullptr;
  CSewing* made = NewBackTackSewing(owner, &at);
  if (made == nullptr) {
    // With both ends wanted, the first may already be in the list when the second fails.
    edit.Rollback();
    HostMessage(kMsgSewingNotMade);
    return 1;
  }
  edit.Commit();
  MakeElementCurrent(2, made);
  g_PatternModified = 1;
  // NewBackTackElement sets bit 4, which is part of this mask.
  if ((g_EditChangeFlags & 0xCC) != 0) g_SewingDataChanged = 1;
  HostRedraw();
  return 0;
}

}  // namespace sq5
