// The view's process-wide state: the tool state and sub-tool, the input
// point of the last click, the key flags, the zoom chain (extents, canvas,
// offsets) and the display switches that routing and painting read.
#pragma once

#include <cstdint>

#include "app/pattern_header.h"
#include "app/settings.h"

// Tool state -------------------------------------------------------------
inline constexpr int kToolGroupCount = 7;
extern int g_ToolState;
extern int g_SubTool;
extern int g_SubTool2;
extern int g_CheckedToolCmd[kToolGroupCount];
extern int g_ToolStep;
extern int g_ToolStepCopy;
extern int g_ToolPickPending;
extern int g_ToolPickCount;
extern int g_PickedElementCount;  // entries of g_PickedElements in use
extern int g_CurElementKind;      // 0 none, 1 shape, 2 sewing, 3 point shape
extern int g_PointerActive;
extern int g_CommandInsertPosition;
extern int g_CommandParamPending;
extern int g_CursorKind;
extern int g_TwoOutlineShapeTool;
extern int g_InputPointCount;
extern int g_NeedlePointSelectionCleared;  // bumped when the tools clear it

// Input ------------------------------------------------------------------
extern int g_InputPointX, g_InputPointY;
extern int g_InputPointZoomedX, g_InputPointZoomedY;
extern int g_LastClickX, g_LastClickY;
extern int g_ClickViewX, g_ClickViewY;
extern int g_SnapKind, g_SnapPointX, g_SnapPointY;
extern int g_DistanceMode;
extern int g_ReferencePointSet;
extern int g_ReferencePointX, g_ReferencePointY;
extern int g_ZoomRectShown;
extern int g_ZoomRect[8];
extern int g_CommandDragShown;
extern int g_PickPointCount;
extern int g_ClickRefused;
extern int g_FinishRefused;
extern int g_ShiftLatch;
extern int g_KeyShift, g_KeyCtrl, g_KeySpace, g_KeyUp, g_KeyDown, g_KeyLeft,
    g_KeyRight;
extern int g_AreaSelected;

// Zoom chain (g_Zoom is an editor global; g_ViewWidth and g_ViewHeight are
// the settings module's; the canvas and scroll positions live in the
// pattern settings block) -----------------------------------------------
extern int g_ViewMaxX, g_ViewMaxY, g_ViewMinX, g_ViewMinY;
extern int g_ViewCentreX, g_ViewCentreY;
extern int g_BaseViewWidth, g_BaseViewHeight;
extern int g_CanvasLimitWidth, g_CanvasLimitHeight;
extern int g_ViewOffsetX, g_ViewOffsetY;
extern int g_EditMarginMaxX, g_EditMarginMaxY, g_EditMarginMinX,
    g_EditMarginMinY;
extern int g_PreviewState;
extern int g_CurPointScreenX, g_CurPointScreenY;
extern int g_CurPointPosX, g_CurPointPosY;

// Start-up and painting ---------------------------------------------------
extern int g_PaintSuppressed;
extern int g_SuppressElementPaint;
extern int g_RestoreBarLayout;
extern int g_NoSavedBarLayout;
extern int g_DeviceReadPending;
extern int g_BrowseAgain;

// Display switches of the dialog bars and the view -----------------------
extern int g_ShowTensionColours;
extern int g_ShowPresserColours;
extern int g_ShowRangeCheck;
extern int g_ShowNeedlePoints;
extern int g_NeedlePointDisplay;
extern int g_ScaleBarShown;

// The largest coordinate a point may have outside the idle state.
inline constexpr int kEditRangeLimit = 2000000;

namespace sq5 {
// Puts every view global back to its start value (tests, a new start).
void ResetViewGlobals();
}  // namespace sq5
