// The view's process-wide state: the tool state and sub-tool, the input
// point of the last click, the key flags, the zoom chain (extents, canvas,
// offsets) and the display switches that routing and painting read.
#pragma once

#include <cstdint>
#include <vector>

#include "app/pattern_header.h"
#include "app/settings.h"
#include "kernel/kernel_types.h"
#include "platform/archive_list.h"

class CObject;
class CSewing;
class CShape;
class CMachine;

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
extern int32_t& g_CommandInsertPosition;  // slot 9 of g_CurrentSettings
extern int g_CommandParamPending;
extern int g_CursorKind;
extern int g_TwoOutlineShapeTool;
extern int g_InputPointCount;
extern int g_NeedlePointSelectionCleared;  // bumped when the tools clear it

// State of the current editing tool that the overlays read ----------------
extern int g_CurNeedleIndex;         // needle (or shape point) index of the pick
extern CSewing* g_PickedElement;     // sewing element of the pick (not owned)
extern CShape* g_PickedShape;        // shape of the pick (not owned)
// View points of the input: entry 0 the point picked before the input,
// entries 1..g_InputPointCount the input points. Grows as the tools add
// points; read it through sq5::InputPointScreen.
extern std::vector<IntPoint> g_InputPointsScreen;
// Picked elements or commands (not owned) and their needle indexes; the
// count in use is g_ToolPickCount. Read through sq5::ToolPick.
extern std::vector<CObject*> g_ToolPickList;
extern std::vector<int> g_ToolPickIndexes;
extern CMachine* g_ToolCommandChain;  // chain the tool moves, copies or changes
extern int g_ToolPickLayer;           // layer (1 or 2) the pick was made on
extern int g_WholeFeedPicked;         // 1 while a whole feed element is picked
extern POSITION g_CurCommandPos;      // list position of the current command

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

// The point-group selection of the point-group move tool: per sewing
// element (not owned) the needle indexes selected in it.
struct PointGroupPick {
  CSewing* element = nullptr;
  std::vector<int> needles;
};
extern std::vector<PointGroupPick> g_PointGroupSelection;

// Entry i of g_InputPointsScreen; false when it is not there.
bool InputPointScreen(int i, IntPoint* out);
// Entry i, or (0, 0) when it is not there.
IntPoint InputPointScreenOr0(int i);
// Stores entry i, growing the table as needed (i >= 0).
void SetInputPointScreen(int i, IntPoint p);
// The input points that are really there: g_InputPointCount, bounded by
// the table (never negative).
int InputPointScreenCount();
// Pick k (0-based) of the tool's pick list and its needle index; false when
// k is beyond g_ToolPickCount or the list.
bool ToolPick(int k, CObject** element, int* needle);
// The picks really there: g_ToolPickCount bounded by the lists.
int ToolPickListCount();
}  // namespace sq5
