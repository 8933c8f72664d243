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

}  // namespace

int CheckEditTarget(CSewing* e) {
  if (g_ToolState == kStatePlaceSubPattern) {
    if (e == nullptr && HasSecondOrigin()) return Refuse(73);
    return CheckSewingInsertPosition();
  }
  const bool backTack = e != nullptr && e->kind == kSewBackTack;
  const bool feed = e != nullptr && e->kind == kSewFeed;
  const int last = e != nullptr ? e->needleCount - 1 : 0;
  switch (g_SubTool) {
    case kSubDeleteNeedlePoint:
    case kSubMoveNeedlePoint:
    case kSubMoveSelectedPoints:
    case kSubMovePointRange: return backTack ? Refuse(71) : 0;
    case kSubAddNeedlePoint: case kSubSplitFeed:
      if (backTack) return Refuse(71);
      if (feed && g_CurNeedleIndex == last && !IsLast(e)) return Refuse(71);
      if (feed && g_CurNeedleIndex == 0 && g_AddNeedlePointAfter == 0) return Refuse(71);
      return 0;
    case kSubSplitElement:
      if (backTack || (e != nullptr && e->kind == kSewTack)) return Refuse(71);
      if (e != nullptr && (g_CurNeedleIndex <= 0 || g_CurNeedleIndex >= last)) return Refuse(100);
      return 0;
    case kSubSewingOrder:
      // Step 2 chooses the target, step 1 the elements to move.
      if (g_ToolStep == 2) {
        if (e == nullptr) return HasSecondOrigin() ? Refuse(73) : 0;
        if (e->baseElement != nullptr && e->backTackFlags == 1) return Refuse(71);
        if (e->baseElement == nullptr && (e->backTackFlags == 2 || e->backTackFlags == 3))
          return Refuse(71);
        return 0;
      }
      return backTack || feed ? Refuse(71) : 0;
    case kSubBackTack: case kSubSewingDirection:
    case kSubSewingAttributes:
      return backTack || feed ? Refuse(71) : 0;
    case kSubSewingPitch:
      return e != nullptr && e->kind != kSewNormal && e->kind != kSewZigzag &&
                     e->kind != kSewStaggered
                 ? Refuse(71)
                 : 0;
    case kSubSewingSpeed:
      return feed ? Refuse(71) : 0;
    case kSubFeedSpeed:
      return e != nullptr && !feed && !e->steps.empty() && e->steps[0] == IntPoint{0, 0}
                 ? Refuse(71)
                 : 0;
    default:
      return 0;
  }
}

}  // namespace sq5
