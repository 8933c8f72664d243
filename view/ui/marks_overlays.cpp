#include "view/ui/marks_overlays.h"

#include "app/editor_globals.h"
#include "view/paint_state.h"
#include "view/ui/info_windows.h"
#include "view/ui/marks_points_paint.h"
#include "view/ui/paint_dc.h"
#include "view/ui/paint_elements.h"
#include "view/ui/paint_markers.h"
#include "view/view_globals.h"

namespace {

CSewing* CurrentSewing(int* listPosition) {
  CVRD42KDoc* doc = GetEditDoc();
  *listPosition = 0;
  if (doc == nullptr || g_CurSewingPos == nullptr) return nullptr;
  int k = 0;
  for (POSITION p = doc->sewingList.GetHeadPosition(); p != nullptr;) {
    POSITION here = p;
    CSewing* s = doc->sewingList.GetNext(p);
    ++k;
    if (here == g_CurSewingPos) {
      *listPosition = k;
      return s;
    }
  }
  return nullptr;
}

// Markers around the current point of the current sewing element and the
// red marker on it.
void CurrentPointWithRedMarker(QPainter* dc, int skipFirstAfter) {
  int position = 0;
  CSewing* s = CurrentSewing(&position);
  if (s != nullptr)
    DrawCurrentPointMarkers(dc, s, g_CurPointScreenX, g_CurPointScreenY, -1, position,
                            skipFirstAfter);
  DrawPointMarker(dc, g_CurPointScreenX, g_CurPointScreenY, RGB(255, 0, 0), R2_COPYPEN);
}

}  // namespace

void DrawEditModeOverlay(QPainter* dc) {
  sq5::SavedDrawingState saved(dc);
  dc->setPen(sq5::MakePen(RGB(0, 0, 0), 1));
  if (g_ToolState == 130 && g_SubTool == 57) {
    if (g_ToolPickPending != 1) return;
    if (g_IdenticalElementIndex == 0)
      MarkIdenticalPoints(dc);
    else if (g_IdenticalRunStart != 0)
      MarkCurrentIdenticalRun(dc);
    return;
  }
  if (g_ToolPickPending != 1) return;
  if (g_ToolState == 50) {
    CurrentPointWithRedMarker(dc, 0);
    return;
  }
  switch (g_SubTool) {
    case 115: {
      // With a command shown in the command window the point after the
      // current one is that command's: it gets the green marker.
      const bool shown = g_CommandInfoDlg != nullptr && g_InfoCommand != nullptr;
      int position = 0;
      CSewing* s = CurrentSewing(&position);
      if (s != nullptr)
        DrawCurrentPointMarkers(dc, s, g_CurPointScreenX, g_CurPointScreenY, -1, position,
                                shown ? 1 : 0);
      DrawPointMarker(dc, g_CurPointScreenX, g_CurPointScreenY,
                      shown ? RGB(0, 255, 0) : RGB(255, 0, 0), R2_COPYPEN);
      break;
    }
    case 41:
    case 43:
    case 44:
    case 45:
      CurrentPointWithRedMarker(dc, 0);
      break;
    default:
      break;
  }
}

void DrawCommandToolOverlay(QPainter* dc) {
  if (g_ToolPickPending != 1) return;
  switch (g_SubTool) {
    case 100:
    case 101:
      DrawRedCrossMark(dc, g_CurPointScreenX, g_CurPointScreenY, R2_NOTXORPEN);
      return;
    case 105:
    case 125:
    case 131:
      CurrentPointWithRedMarker(dc, 0);
      return;
    default:
      break;
  }
  if (g_CommandInsertPosition == 3) return;  // the command itself: the tool's highlight
  int position = 0;
  if (CurrentSewing(&position) != nullptr) {
    CurrentPointWithRedMarker(dc, 0);
  } else {
    HighlightSewingNeighbours(dc, nullptr);
    if (sq5::g_DrawOriginMarkHook != nullptr) sq5::g_DrawOriginMarkHook(dc, 0);
  }
}

namespace sq5 {

void DrawToolOverlay(QPainter* dc) {
  switch (g_ToolState) {
    case 50:
    case 110:
    case 120:
      DrawEditModeOverlay(dc);
      break;
    case 130:
      if (g_SubTool == 57) DrawEditModeOverlay(dc);
      break;
    case 140:
      if (g_SubTool == 115)
        DrawEditModeOverlay(dc);
      else
        DrawCommandToolOverlay(dc);
      break;
    default:
      break;
  }
}

}  // namespace sq5
