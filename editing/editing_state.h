// State of the editing tools that only the tools read: the result of the
// last point check and the point count of the element
// the add-point tool extends. One struct, reset by ResetEditingState.
#pragma once

#include <memory>
#include <vector>

#include "app/document.h"

#include "kernel/kernel_types.h"
#include "view/tool.h"

class CPntShape;
class CSewing;
class CMachine;

namespace sq5 {

// The needle-point tools (tool state 120): the button-up that follows a
// click which finished a move (ignored once), the range move's state, the
// anchor of the selection move and the point-group move's drag.
struct NeedleEditState {
  int skipButtonUpMove = 0;
  int skipButtonUpSelection = 0;
  int skipButtonUpRange = 0;
  int rangeState = 0;  // 0 none, 1 start fixed, 2 end being picked, 3 fixed
  int rangeStart = 0, rangeEnd = 0;
  int anchorIndex = -1;  // selection move: the point the offset is taken from
  // Point-group move: the data point the drag started at, the offset of
  // the drag or of the arrow keys, the arrow keys held, a drag under way.
  IntPoint groupAnchor{};
  IntPoint groupOffset{};
  int groupKeysHeld = 0;
  int groupDragging = 0;
  int groupBand = 0;
  IntPoint groupBandStart{};
};

struct EditingState {
  int editRefused = 0;            // 0 accepted, 1 refused, 2 keyboard rows reset
  int curElementPointCount = 0;   // points of the element being extended
  CPntShape* pickedPointShape = nullptr;  // point shape of a point edit (not owned)
  // Feed input: the element whose end the feed starts from (null: the
  // layer origin, the feed goes to the head of the list).
  CSewing* feedInsertElement = nullptr;
  // Back-tack tool: the end flags of the picked element before its dialog.
  int backTackTargetFlags = 0;
  // Satin and horizontal zigzag: the shape point indexes picked per side
  // (start, middle, end; from 0) and the pick kind of each side (2 open:
  // start and end, 3 closed: start, middle and end).
  int outlinePicks[2][3] = {};
  int outlinePickKinds[2] = {};
  int outlinePointCount = 0;  // points picked on the current side
  // Speed and presser commands: the first value of a presser-height pair;
  // the presser-lift tool puts a feed in front of the picked element.
  int presserHeightFirstValue = 0;
  int insertFeedBefore = 0;
  // The command-position dialog bar: 1 the position dialog opens again
  // after every insertion, 0 continuous insertion with the same settings.
  int commandDialogEachTime = 1;
  // The point-move tool: the button-up of the click that completed a move
  // picks nothing.
  int skipNextButtonUp = 0;
  // Sewing-order tool: the element the picked elements go behind (null:
  // the start of the pattern).
  CSewing* orderTarget = nullptr;
  // The sub-pattern of the last add: owns what it read; the placement
  // copies its elements into the edited pattern. Replaced (and the old one
  // freed) by the next add.
  std::unique_ptr<CSUBDoc> subPatternDoc;
  NeedleEditState needle;
  // Second origin: the picked point and the feed and needle it belongs to;
  // scale reference: the picked point.
  IntPoint originPick{};
  CSewing* originFeed = nullptr;
  int originNeedle = -1;
  IntPoint referencePick{};
  // Speed and presser-lift commands: the command taken out before its
  // dialog, put back when the dialog is cancelled.
  CMachine removedSpeed;
  CMachine removedPresserLift;
};

extern EditingState g_EditingState;

// The input points live with the tool's interaction record (view/tool.h).
inline std::vector<IntPoint>& g_InputPoints = SharedInputPoints();
inline int& g_EditRefused = g_EditingState.editRefused;
inline int& g_CurElementPointCount = g_EditingState.curElementPointCount;
inline CPntShape*& g_PickedPointShape = g_EditingState.pickedPointShape;
inline CSewing*& g_FeedInsertElement = g_EditingState.feedInsertElement;
inline int& g_BackTackTargetFlags = g_EditingState.backTackTargetFlags;
inline int& g_OutlinePointCount = g_EditingState.outlinePointCount;
inline int& g_PresserHeightFirstValue = g_EditingState.presserHeightFirstValue;
inline int& g_InsertFeedBefore = g_EditingState.insertFeedBefore;
inline int& g_CommandDialogEachTime = g_EditingState.commandDialogEachTime;
inline int& g_SkipNextButtonUp = g_EditingState.skipNextButtonUp;
inline CSewing*& g_OrderTarget = g_EditingState.orderTarget;
inline NeedleEditState& g_NeedleEdit = g_EditingState.needle;

// The command the parameter-change tool shows and changes is the view's
// g_HighlightedCommand (view/view_globals.h), which the pointer keys move
// too.

// A fresh EditingState.
void ResetEditingState();

}  // namespace sq5
