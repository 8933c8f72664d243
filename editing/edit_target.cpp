#include "editing/edit_target.h"

#include "app/document.h"
#include "app/current_setting_block.h"
#include "app/editor_globals.h"
#include "editing/picks.h"
#include "editing/sewing_creation.h"
#include "view/tool_host.h"
#include "view/tool_ids.h"
#include "view/view_globals.h"

namespace sq5 {

namespace {

bool HasSecondOrigin() {
  CVRD42KDoc* doc = GetEditDoc();
  if (doc == nullptr) return false;
  for (CMachine* c : doc->commandList)
    if (c != nullptr && c->kind == kCmdSecondOrigin) return true;
  return false;
}

bool IsLast(const CSewing* element) {
  CVRD42KDoc* doc = GetEditDoc();
  return doc != nullptr && !doc->sewingList.IsEmpty() && doc->sewingList.GetTail() == element;
}

int Refuse(int message) {
  HostMessage(message);
  return 1;
}

// The target checks of the tools that edit a picked element: each tool's
// row says what it refuses (1, the message shown) and allows (0).
bool IsBackTack(const CSewing* e) { return e != nullptr && e->kind == kSewBackTack; }
bool IsFeed(const CSewing* e) { return e != nullptr && e->kind == kSewFeed; }
int LastNeedle(const CSewing* e) { return e != nullptr ? e->needleCount - 1 : 0; }

// Needle-point delete and moves: every element but a back-tack.
int CheckMovedPointTarget(CSewing* e) { return IsBackTack(e) ? Refuse(71) : 0; }

// Needle-point add and the feed split: a feed only between its ends (its
// end when it is the last element, its start with the add after it).
int CheckAddedPointTarget(CSewing* e) {
  if (IsBackTack(e)) return Refuse(71);
  if (IsFeed(e) && g_CurNeedleIndex == LastNeedle(e) && !IsLast(e)) return Refuse(71);
  if (IsFeed(e) && g_CurNeedleIndex == 0 && g_AddNeedlePointAfter == 0) return Refuse(71);
  return 0;
}

// The element split: not a back-tack nor a tack, and not at an end.
int CheckSplitTarget(CSewing* e) {
  if (IsBackTack(e) || (e != nullptr && e->kind == kSewTack)) return Refuse(71);
  if (e != nullptr && (g_CurNeedleIndex <= 0 || g_CurNeedleIndex >= LastNeedle(e)))
    return Refuse(100);
  return 0;
}

// Back-tack, direction and attribute changes and the elements the
// sewing-order change picks: not a back-tack nor a feed.
int CheckSewnElementTarget(CSewing* e) { return IsBackTack(e) || IsFeed(e) ? Refuse(71) : 0; }

// The pitch change: normal, zigzag and staggered sewing only.
int CheckPitchTarget(CSewing* e) {
  return e != nullptr && e->kind != kSewNormal && e->kind != kSewZigzag &&
                 e->kind != kSewStaggered
             ? Refuse(71)
             : 0;
}

// The sewing-speed change: not a feed.
int CheckSewingSpeedTarget(CSewing* e) { return IsFeed(e) ? Refuse(71) : 0; }

// The feed-speed change: a feed, or an element that does not start with
// a zero step.
int CheckFeedSpeedTarget(CSewing* e) {
  return e != nullptr && !IsFeed(e) && !e->steps.empty() && e->steps[0] == IntPoint{0, 0}
             ? Refuse(71)
             : 0;
}

struct TargetCheckRow {
  int subTool;
  int (*check)(CSewing*);
};

constexpr TargetCheckRow kTargetChecks[] = {
    {kSubDeleteNeedlePoint, CheckMovedPointTarget},
    {kSubMoveNeedlePoint, CheckMovedPointTarget},
    {kSubMoveSelectedPoints, CheckMovedPointTarget},
    {kSubMovePointRange, CheckMovedPointTarget},
    {kSubAddNeedlePoint, CheckAddedPointTarget},
    {kSubSplitFeed, CheckAddedPointTarget},
    {kSubSplitElement, CheckSplitTarget},
    {kSubSewingOrder, CheckSewnElementTarget},
    {kSubBackTack, CheckSewnElementTarget},
    {kSubSewingDirection, CheckSewnElementTarget},
    {kSubSewingAttributes, CheckSewnElementTarget},
    {kSubSewingPitch, CheckPitchTarget},
    {kSubSewingSpeed, CheckSewingSpeedTarget},
    {kSubFeedSpeed, CheckFeedSpeedTarget},
};

}  // namespace

int CheckSewingOrderTarget(CSewing* e) {
  if (e == nullptr) return HasSecondOrigin() ? Refuse(73) : 0;
  if (e->baseElement != nullptr && e->backTackFlags == 1) return Refuse(71);
  if (e->baseElement == nullptr && (e->backTackFlags == 2 || e->backTackFlags == 3))
    return Refuse(71);
  return 0;
}

int CheckEditTarget(CSewing* e) {
  if (g_ToolState == kStatePlaceSubPattern) {
    if (e == nullptr && HasSecondOrigin()) return Refuse(73);
    return CheckSewingInsertPosition();
  }
  for (const TargetCheckRow& row : kTargetChecks)
    if (row.subTool == g_SubTool) return row.check(e);
  return 0;
}

}  // namespace sq5
