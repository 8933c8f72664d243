#include "view/view_globals.h"

#include <algorithm>
#include <iterator>

#include "app/current_setting_block.h"

int g_ToolState = 0;
int g_SubTool = 0;
int g_SubTool2 = 0;
int g_CheckedToolCmd[kToolGroupCount] = {};
int g_ToolStep = 0;
int g_ToolStepCopy = 0;
int g_ToolPickPending = 0;
int g_ToolPickCount = 0;
int g_PickedElementCount = 0;
int g_CurElementKind = 0;
int g_PointerActive = 0;
int32_t& g_CommandInsertPosition = g_CurrentSettings.commandInsertPosition;
int g_CommandParamPending = 0;
int g_CursorKind = 0;
int g_TwoOutlineShapeTool = 0;
int g_InputPointCount = 0;
int g_NeedlePointSelectionCleared = 0;

int g_CurNeedleIndex = 0;
CSewing* g_PickedElement = nullptr;
CShape* g_PickedShape = nullptr;
std::vector<IntPoint> g_InputPointsScreen;
std::vector<CObject*> g_ToolPickList;
std::vector<int> g_ToolPickIndexes;
CMachine* g_ToolCommandChain = nullptr;
int g_ToolPickLayer = 0;
int g_WholeFeedPicked = 0;
POSITION g_CurCommandPos = nullptr;

int g_InputPointX = 0, g_InputPointY = 0;
int g_InputPointZoomedX = 0, g_InputPointZoomedY = 0;
int g_LastClickX = 0, g_LastClickY = 0;
int g_ClickViewX = 0, g_ClickViewY = 0;
int g_SnapKind = 0, g_SnapPointX = 0, g_SnapPointY = 0;
int g_DistanceMode = 0;
int g_ReferencePointSet = 0;
int g_ReferencePointX = 0, g_ReferencePointY = 0;
int g_ZoomRectShown = 0;
int g_ZoomRect[8] = {};
int g_CommandDragShown = 0;
int g_PickPointCount = 0;
int g_ClickRefused = 0;
int g_FinishRefused = 0;
int g_ShiftLatch = 0;
int g_KeyShift = 0, g_KeyCtrl = 0, g_KeySpace = 0, g_KeyUp = 0, g_KeyDown = 0,
    g_KeyLeft = 0, g_KeyRight = 0;
int g_AreaSelected = 0;

int g_ViewMaxX = 0, g_ViewMaxY = 0, g_ViewMinX = 0, g_ViewMinY = 0;
int g_ViewCentreX = 0, g_ViewCentreY = 0;
int g_BaseViewWidth = 0, g_BaseViewHeight = 0;
int g_CanvasLimitWidth = 300000, g_CanvasLimitHeight = 300000;
int g_ViewOffsetX = 0, g_ViewOffsetY = 0;
int g_EditMarginMaxX = 0, g_EditMarginMaxY = 0, g_EditMarginMinX = 0,
    g_EditMarginMinY = 0;
int g_PreviewState = 0;
int g_CurPointScreenX = 0, g_CurPointScreenY = 0;
int g_CurPointPosX = 0, g_CurPointPosY = 0;

int g_PaintSuppressed = 0;
int g_SuppressElementPaint = 0;
int g_RestoreBarLayout = 0;
int g_NoSavedBarLayout = 0;
int g_DeviceReadPending = 0;
int g_BrowseAgain = 0;

int g_ShowTensionColours = 0;
int g_ShowPresserColours = 0;
int g_ShowRangeCheck = 0;
int g_ShowNeedlePoints = 0;
int g_NeedlePointDisplay = 0;
int g_ScaleBarShown = 0;

namespace sq5 {

std::vector<PointGroupPick> g_PointGroupSelection;

void ResetViewGlobals() {
  g_ToolState = g_SubTool = g_SubTool2 = 0;
  std::fill(std::begin(g_CheckedToolCmd), std::end(g_CheckedToolCmd), 0);
  g_ToolStep = g_ToolStepCopy = g_ToolPickPending = g_ToolPickCount = 0;
  g_PickedElementCount = g_CurElementKind = g_PointerActive = 0;
  g_CommandInsertPosition = g_CommandParamPending = g_CursorKind = 0;
  g_TwoOutlineShapeTool = g_InputPointCount = 0;
  g_CurNeedleIndex = 0;
  g_PickedElement = nullptr;
  g_PickedShape = nullptr;
  g_InputPointsScreen.clear();
  g_ToolPickList.clear();
  g_ToolPickIndexes.clear();
  g_ToolCommandChain = nullptr;
  g_ToolPickLayer = g_WholeFeedPicked = 0;
  g_CurCommandPos = nullptr;
  g_PointGroupSelection.clear();
  g_InputPointX = g_InputPointY = g_InputPointZoomedX = g_InputPointZoomedY = 0;
  g_LastClickX = g_LastClickY = g_ClickViewX = g_ClickViewY = 0;
  g_SnapKind = g_SnapPointX = g_SnapPointY = 0;
  g_DistanceMode = g_ReferencePointSet = 0;
  g_ReferencePointX = g_ReferencePointY = 0;
  g_ZoomRectShown = g_CommandDragShown = g_PickPointCount = 0;
  std::fill(std::begin(g_ZoomRect), std::end(g_ZoomRect), 0);
  g_ClickRefused = g_FinishRefused = g_ShiftLatch = 0;
  g_KeyShift = g_KeyCtrl = g_KeySpace = g_KeyUp = g_KeyDown = g_KeyLeft =
      g_KeyRight = 0;
  g_AreaSelected = 0;
  g_ViewMaxX = g_ViewMaxY = g_ViewMinX = g_ViewMinY = 0;
  g_ViewCentreX = g_ViewCentreY = g_BaseViewWidth = g_BaseViewHeight = 0;
  g_CanvasLimitWidth = g_CanvasLimitHeight = 300000;
  g_ViewOffsetX = g_ViewOffsetY = 0;
  g_EditMarginMaxX = g_EditMarginMaxY = g_EditMarginMinX = g_EditMarginMinY = 0;
  g_PreviewState = 0;
  g_CurPointScreenX = g_CurPointScreenY = g_CurPointPosX = g_CurPointPosY = 0;
  g_PaintSuppressed = g_SuppressElementPaint = 0;
  g_RestoreBarLayout = g_NoSavedBarLayout = 0;
  g_DeviceReadPending = g_BrowseAgain = 0;
  g_ShowTensionColours = g_ShowPresserColours = g_ShowRangeCheck = 0;
  g_ShowNeedlePoints = g_NeedlePointDisplay = g_ScaleBarShown = 0;
}

bool InputPointScreen(int i, IntPoint* out) {
  if (i < 0 || static_cast<size_t>(i) >= g_InputPointsScreen.size()) return false;
  *out = g_InputPointsScreen[static_cast<size_t>(i)];
  return true;
}

IntPoint InputPointScreenOr0(int i) {
  IntPoint p{0, 0};
  InputPointScreen(i, &p);
  return p;
}

void SetInputPointScreen(int i, IntPoint p) {
  if (i < 0) return;
  if (static_cast<size_t>(i) >= g_InputPointsScreen.size())
    g_InputPointsScreen.resize(static_cast<size_t>(i) + 1, IntPoint{0, 0});
  g_InputPointsScreen[static_cast<size_t>(i)] = p;
}

int InputPointScreenCount() {
  if (g_InputPointCount <= 0 || g_InputPointsScreen.empty()) return 0;
  return std::min(g_InputPointCount, static_cast<int>(g_InputPointsScreen.size()) - 1);
}

int ToolPickListCount() {
  if (g_ToolPickCount <= 0) return 0;
  return static_cast<int>(std::min<size_t>(
      {static_cast<size_t>(g_ToolPickCount), g_ToolPickList.size(), g_ToolPickIndexes.size()}));
}

bool ToolPick(int k, CObject** element, int* needle) {
  if (k < 0 || k >= ToolPickListCount()) return false;
  *element = g_ToolPickList[static_cast<size_t>(k)];
  *needle = g_ToolPickIndexes[static_cast<size_t>(k)];
  return true;
}

}  // namespace sq5
