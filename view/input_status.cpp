#include "view/click_selection.h"
#include "view/input_status.h"

#include <cstdint>
#include <cstdio>

#include "app/document.h"
#include "app/editor_globals.h"
#include "app/settings.h"
#include "view/command_router.h"
#include "view/input_dispatch.h"
#include "view/paint_state.h"
#include "view/editor_context.h"
#include "view/tool_host.h"
#include "view/view_globals.h"

namespace sq5 {
namespace {

// The tools that collect a list of input points.
bool CollectsPoints() {
  if (g_ToolState == 100 && g_SubTool != 11 && g_SubTool != 12) return true;
  return g_SubTool == 20 || g_SubTool == 21 || g_SubTool == 35 || g_SubTool == 42;
}

// The tools whose input is a list of picked needle points.
bool PicksNeedlePoints() {
  return g_SubTool == 40 || (g_SubTool == 46 && g_ToolStep != 3);
}

template <typename List>
void Step(const List& list, POSITION* pos, int code) {
  if (list.IsEmpty()) return;
  POSITION at = *pos;
  switch (code) {
    case 0:  // next; the last stays
      if (at == nullptr) { at = list.GetHeadPosition(); break; }
      { POSITION next = at; list.GetNext(next); if (next != nullptr) at = next; }
      break;
    case 2:  // previous; the first stays
      if (at == nullptr) { at = list.GetTailPosition(); break; }
      { POSITION prev = at; list.GetPrev(prev); if (prev != nullptr) at = prev; }
      break;
    case 3: at = list.GetHeadPosition(); break;
    default: at = list.GetTailPosition(); break;
  }
  *pos = at;
}

}  // namespace

void UndoLastInputPoint() {
  if (!g_PointerActive && !g_ToolPickPending) return;
  if (CollectsPoints()) {
    if (g_InputPointCount <= 0) {
      CancelFunction(0);
      return;
    }
    --g_InputPointCount;
    if (g_InputPointCount == 0 && g_SubTool != 10 && g_SubTool != 42) SetPointerActive(0);
    if (Editor().inputAids().KeyboardInputAccepted(kKeyboardCoordinateWindow) != 0)
      Editor().inputAids().FillKeyboardRowsFromSelection(-1);
    HostRedraw();
    return;
  }
  if (PicksNeedlePoints()) {
    // Nothing picked yet: nothing to take back.
    if (g_ToolPickCount <= 0) return;
    if (g_ToolPickCount == 1) {
      CancelFunction(0);
      return;
    }
    --g_ToolPickCount;
    if (static_cast<int>(g_ToolPickIndexes.size()) > g_ToolPickCount)
      g_ToolPickIndexes.resize(static_cast<size_t>(g_ToolPickCount));
    if (static_cast<int>(g_ToolPickList.size()) > g_ToolPickCount)
      g_ToolPickList.resize(static_cast<size_t>(g_ToolPickCount));
    HostRedraw();
  }
}

void FinishCurrentInput(int keepSelection) {
  const bool commandMoveCopy = g_ToolState == 140 && (g_SubTool == 125 || g_SubTool == 131);
  if ((commandMoveCopy && keepSelection == 0) || (g_SubTool == 115 && !g_ToolPickPending) ||
      g_ToolState == 50 || g_ShowTensionColours || g_ShowPresserColours ||
      g_ShowRangeCheck || g_DistanceMode) {
    OnCancelFunction();
    if (g_ToolState == 50) return;
  }
  if (keepSelection == 0 && g_ShiftLatch == 0) EmptySelectionLists();
  switch (g_ToolState) {
    case 20: case 21:
      if (keepSelection == 1 && g_AreaSelected) return;
      [[fallthrough]];
    case 10: case 11: case 13: case 22: case 30:
      if (g_ToolState == 20 || g_ToolState == 21 || g_ToolState == 30)
        Editor().menuState().EnableDataMenus(DocumentHasData() ? 0 : 1);
      if (g_ToolState == 11) {
        HostLockMenus(0);
        HostLockToolbars(0);
      }
      ResetToolState(2);
      Editor().undo().RefreshUndo();
      Editor().undo().RefreshRedo(0);
      HostShowPrompt(-1);
      g_ToolPickPending = 0;
      return;
    case 40:
      return;
    default:
      CancelFunction(0);
      return;
  }
}

void MovePointer(int code) {
  CVRD42KDoc* doc = GetEditDoc();
  if (doc == nullptr) return;
  switch (g_CurElementKind) {
    case 1: Step(doc->shapeList, &g_CurShapePos, code); break;
    case 3: Step(doc->pointShapeList, &g_CurPointShapePos, code); break;
    default:
      if (doc->sewingList.IsEmpty()) return;
      if (g_CurElementKind != 2) g_CurSewingPos = nullptr;
      g_CurElementKind = 2;
      Step(doc->sewingList, &g_CurSewingPos, code);
      break;
  }
  Editor().infoWindows().RefreshElementInfo();
  HostRedraw();
}

bool PickAtCursor(int vx, int vy) {
  CVRD42KDoc* doc = GetEditDoc();
  if (doc == nullptr) return false;
  int64_t best = static_cast<int64_t>(kPickTolerance) * kPickTolerance + 1;
  int kind = 0;
  POSITION found = nullptr;
  const auto scan = [&](const auto& list, int listKind) {
    for (POSITION pos = list.GetHeadPosition(); pos != nullptr;) {
      const POSITION at = pos;
      const auto* element = list.GetNext(pos);
      for (const IntPoint& p : element->displayPoints) {
        const int64_t dx = static_cast<int64_t>(p.x) - vx, dy = static_cast<int64_t>(p.y) - vy;
        if (dx * dx + dy * dy < best) {
          best = dx * dx + dy * dy;
          kind = listKind;
          found = at;
        }
      }
    }
  };
  scan(doc->sewingList, 2);
  if (kind == 0) scan(doc->shapeList, 1);
  if (kind == 0) scan(doc->pointShapeList, 3);
  if (kind == 0) return false;
  ClearCurrentElement();
  g_CurElementKind = kind;
  (kind == 2 ? g_CurSewingPos : kind == 1 ? g_CurShapePos : g_CurPointShapePos) = found;
  Editor().infoWindows().RefreshElementInfo();
  HostRedraw();
  return true;
}

void ShowInputPointInBar() {
  const bool takesPoints =
      g_ToolState == 0 || (g_SubTool >= 1 && g_SubTool <= 6) || g_SubTool == 9 ||
      g_SubTool == 20 || g_SubTool == 21 || g_SubTool == 35 ||
      ((g_SubTool == 10 || g_SubTool == 12 || g_SubTool == 41 || g_SubTool == 42 ||
        g_SubTool == 46 || g_SubTool == 47) && g_ToolStep == 3);
  if (!takesPoints) {
    HostSetBarField(kBarFieldInputX, "");
    HostSetBarField(kBarFieldInputY, "");
    return;
  }
  const IntPoint origin = g_ActiveLayer == 2 ? g_Layer2Offset : IntPoint{0, 0};
  const float scale = static_cast<float>(g_Resolution) / 1000.0f;
  char text[64];
  std::snprintf(text, sizeof text, "%.3f",
                static_cast<double>(static_cast<float>(g_InputPointX - origin.x) * scale));
  HostSetBarField(kBarFieldInputX, text);
  std::snprintf(text, sizeof text, "%.3f",
                static_cast<double>(static_cast<float>(g_InputPointY - origin.y) * scale));
  HostSetBarField(kBarFieldInputY, text);
}

int DocumentHasData() {
  const CVRD42KDoc* doc = GetEditDoc();
  if (doc == nullptr) return 0;
  return doc->shapeList.IsEmpty() && doc->pointShapeList.IsEmpty() &&
                 doc->sewingList.IsEmpty() && doc->commandList.IsEmpty()
             ? 0
             : 1;
}

void InstallInputHooks() {
  InputHooks& hooks = ViewInputHooks();
  hooks.undoLastInputPoint = UndoLastInputPoint;
  hooks.finishCurrentInput = FinishCurrentInput;
  hooks.movePointer = MovePointer;
  hooks.documentHasData = DocumentHasData;
  hooks.pickAtCursor = PickAtCursor;
}

}  // namespace sq5
