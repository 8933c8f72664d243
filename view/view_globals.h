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
#include "view/point_selection.h"

class CObject;
class CSewing;
class CShape;
class CMachine;
class CPntShape;

inline constexpr int kToolGroupCount = 7;


namespace sq5 {
struct ToolInput;

// The cut, copy and transform selection beside the click selection's lists
// and box (view/click_selection.h): the frame that follows the cursor, the
// reference point that lands on the target, the layer the selection was
// taken on, the rubber band it was taken with, and the reference points
// clicked for scaling, rotation and mirroring. Data units unless named
// "view". Whether the target is fixed is g_AreaSelected, whether the
// reference point was picked g_ReferencePointSet.
struct AreaSelectionState {
  bool frameShown = false;
  IntPoint frameLower{}, frameUpper{};          // data units
  IntPoint frameViewLower{}, frameViewUpper{};  // view units
  IntPoint reference{};  // the point of the selection that lands on the target
  IntPoint target{};     // the clicked paste position
  IntPoint half{};       // reference point minus the box's lower corner
  int sourceLayer = 1;   // layer the selection was taken on
  // The rubber band the last selection was collected with (data units);
  // bandUsed is 0 when the selection came from clicks or the current element.
  int bandUsed = 0;
  IntPoint bandLower{}, bandUpper{};
  // Reference points of scaling, rotation and mirroring.
  int refPointCount = 0;
  IntPoint refPoint1{}, refPoint2{};
  IntPoint scaleRefPoint{}, rotateRefPoint{};
  // 1-based list positions of the elements the rotation dialog rotates
  // (the dialog restores the pattern from a snapshot before each turn).
  std::vector<int> rotateShapes, rotateSewings, rotatePointShapes;
};
}  // namespace sq5

// Every field of the view's process-wide state with its start value; the
// g_ names below are references into the one instance g_ViewState.
struct ViewState {
  // Tool state -------------------------------------------------------------
  int toolState = 0;
  int subTool = 0;
  int subTool2 = 0;
  int checkedToolCmd[kToolGroupCount] = {};
  int perforationVariant = 0;   // the tool came from the perforation bar
  int autoPerforationMode = 0;  // command 20017 is running
  int toolStep = 0;
  int toolStepCopy = 0;
  int toolPickPending = 0;
  int toolPickCount = 0;
  int pickedElementCount = 0;  // entries of g_PickedElements in use
  int curElementKind = 0;  // 0 none, 1 shape, 2 sewing, 3 point shape
  int pointerActive = 0;
  int commandParamPending = 0;
  int cursorKind = 0;
  int twoOutlineShapeTool = 0;
  int inputPointCount = 0;
  int needlePointSelectionCleared = 0;  // bumped when the tools clear it
  // Set when Esc without a pick leaves the correction-point mode: the
  // restart of the command tool then ends the mode instead.
  int correctionPointExit = 0;

  // The current element as the information window shows it: the shape kind
  // (1-9, 9 also for a point shape, 0 none) and point count; the sewing
  // kind, needle count and two attribute values of a current sewing element.
  int curElementType = 0;
  int curElementPointCount = 0;
  int curElementAttr = 0;
  int curSewingNeedleCount = 0;
  int curSewingValue1 = 0;
  int curSewingValue2 = 0;
  // The drag offset of the point-move tools (sub-tools 12, 41, 46, 47):
  // the step (data units) from the point before the picked one to it,
  // written when they take their point and cleared when the move ends. The
  // relative read-out adds it, so that it counts from that point before.
  IntPoint dragOffset{};

  // State of the current editing tool that the overlays read ----------------
  int curNeedleIndex = 0;  // needle (or shape point) index of the pick
  CSewing* pickedElement = nullptr;  // sewing element of the pick (not owned)
  CShape* pickedShape = nullptr;  // shape of the pick (not owned)
  // View points of the input: entry 0 the point picked before the input,
  // entries 1..g_InputPointCount the input points. Grows as the tools add
  // points; read it through sq5::InputPointScreen.
  std::vector<IntPoint> inputPointsScreen;
  // Picked elements or commands (not owned) and their needle indexes; the
  // count in use is g_ToolPickCount. Read through sq5::ToolPick.
  std::vector<CObject*> toolPickList;
  std::vector<int> toolPickIndexes;
  CMachine* toolCommandChain = nullptr;  // chain the tool moves, copies, changes
  int toolPickLayer = 0;  // layer (1 or 2) the pick was made on
  int wholeFeedPicked = 0;  // 1 while a whole feed element is picked
  POSITION curCommandPos = nullptr;  // list position of the current command

  // Input ------------------------------------------------------------------
  int inputPointX = 0;
  int inputPointY = 0;
  int inputPointZoomedX = 0;
  int inputPointZoomedY = 0;
  int lastClickX = 0;
  int lastClickY = 0;
  int clickViewX = 0;
  int clickViewY = 0;
  int snapKind = 0;
  int snapPointX = 0;
  int snapPointY = 0;
  int distanceMode = 0;
  int referencePointSet = 0;
  int referencePointX = 0;
  int referencePointY = 0;
  int zoomRectShown = 0;
  int zoomRect[8] = {};
  // The grey flags (1 grey, 0 enabled) of the view's context menu, one per
  // item: delete, release function, cut, copy, paste, sewing direction
  // change, needle-point move, origin move (kMenuFlag...). Written with
  // the menus' states (LockMenus, EnableDataMenus, SetEditMenuState) and
  // applied when the menu opens. A pattern starts empty: only the release
  // function is offered.
  int menuStateFlags[8] = {1, 0, 1, 1, 1, 1, 1, 1};
  int commandDragShown = 0;
  // The command-column drag of the idle state and of the parameter-change
  // tool: the dragged chain head (null: no drag), the outline's size, the
  // button-down point and the last drag point (view units).
  CMachine* columnDragHead = nullptr;
  int columnDragWidth = 0;
  int columnDragHeight = 0;
  IntPoint columnDragPress{};
  IntPoint columnDragLast{};
  // The open rotation dialog (the dialogs' SPN_DLG), null when none: while
  // it is open the reference-point clicks of the transforms are not taken.
  void* rotateTentative = nullptr;
  // The idle click before the last one (model units): the origin of the
  // relative read-outs of the input-point bar and the distance display.
  IntPoint previousClick{};
  int pickPointCount = 0;
  int clickRefused = 0;
  int finishRefused = 0;
  int shiftLatch = 0;
  int keyShift = 0;
  int keyCtrl = 0;
  int keySpace = 0;
  int keyUp = 0;
  int keyDown = 0;
  int keyLeft = 0;
  int keyRight = 0;
  int areaSelected = 0;

  // Zoom chain (g_Zoom is an editor global; g_ViewWidth and g_ViewHeight are
  // the settings module's; the canvas and scroll positions live in the
  // pattern settings block) -----------------------------------------------
  int viewMaxX = 0;
  int viewMaxY = 0;
  int viewMinX = 0;
  int viewMinY = 0;
  int viewCentreX = 0;
  int viewCentreY = 0;
  int baseViewWidth = 0;
  int baseViewHeight = 0;
  int canvasLimitWidth = 300000;
  int canvasLimitHeight = 300000;
  int viewOffsetX = 0;
  int viewOffsetY = 0;
  int editMarginMaxX = 0;
  int editMarginMaxY = 0;
  int editMarginMinX = 0;
  int editMarginMinY = 0;
  int previewState = 0;
  int curPointScreenX = 0;
  int curPointScreenY = 0;
  int curPointPosX = 0;
  int curPointPosY = 0;

  // Start-up and painting ---------------------------------------------------
  int paintSuppressed = 0;
  int suppressElementPaint = 0;
  int restoreBarLayout = 0;
  int noSavedBarLayout = 0;
  int deviceReadPending = 0;
  int browseAgain = 0;

  // Display switches of the dialog bars and the view -----------------------
  int showTensionColours = 0;
  int showPresserColours = 0;
  int showRangeCheck = 0;
  int showNeedlePoints = 0;
  int needlePointDisplay = 0;
  int scaleBarShown = 0;

  // The point-group selection of the point-group move tool.
  sq5::PointSelection pointGroupSelection;

  // Picking, snapping and the pointer ------------------------------------
  IntPoint curPointStep{};  // relative step of the point the finders found
  // The needle (or shape point) index of the current element that a row
  // pick of the keyboard coordinate window names, while it dispatches that
  // pick; the point tools take it instead of hit-testing. -1 none.
  int keyboardPickedIndex = -1;
  CPntShape* pickedPointShape = nullptr;  // not owned
  // Which point kinds the current tool snaps to (origin, sewing start and
  // end points and shape points, point-shape points).
  int snapOrigin = 0;
  int snapSewingPoints = 0;
  int snapPointShapes = 0;
  CSewing* snapElement = nullptr;  // element of a kind 4 or 5 snap, not owned
  // The two points of the digitizer's reference pick (data units); the
  // count is g_PickPointCount.
  IntPoint twoPoints[2] = {};
  // The pointer marks shape points (set by the shape-point tools).
  int shapePointPickActive = 0;
  // The command the parameter change shows, and the command or chain the
  // command tools picked (not owned).
  CMachine* highlightedCommand = nullptr;
  CMachine* pickedCommand = nullptr;

  // Printing --------------------------------------------------------------
  double printScale = 1.0;       // paper units (0.1 mm) per data step
  IntPoint printLayerOffset{};   // the layer offset of the page
  IntPoint printGridOrigin{};    // that offset on paper
  // The preview being printed: 1 while a template result is shown, the
  // medium (index into the media names) and pattern number of previewed
  // machine data (set by the machine-data preview).
  int templatePreview = 0;
  int previewMedium = 0;
  int previewPatternNumber = 0;

  // The cut, copy and transform selection.
  sq5::AreaSelectionState areaSelection;

  // Dialog-bar options (1/0; bar_commands.h), the step of the digitizer's
  // two-point registration, the command last routed (command_router.h) and
  // the pattern number of the current machine-data file (bar_preview.h).
  int editAddAbsolute = 0;
  int editMoveAbsolute = 0;
  int editDeleteAbsolute = 0;
  int junctionNonLinked = 0;
  int commandPositionEveryTime = 0;
  int inputPointRelative = 0;
  int presserIncrementMode = 0;
  int digitizerRegStep = 0;
  int lastRoutedCommand = 0;
  int dataFileFlag = 0;

  // 0 while code, not the user, sends the template command (1292): it then
  // does not beep on a model without template sewing.
  int templateGuard = 1;
  int pointerNeedleMark = 0;
};

extern ViewState g_ViewState;

// Tool state
inline int& g_ToolState = g_ViewState.toolState;
inline int& g_SubTool = g_ViewState.subTool;
inline int& g_SubTool2 = g_ViewState.subTool2;
inline auto& g_CheckedToolCmd = g_ViewState.checkedToolCmd;
inline int& g_ToolStep = g_ViewState.toolStep;
inline int& g_ToolStepCopy = g_ViewState.toolStepCopy;
inline int& g_ToolPickPending = g_ViewState.toolPickPending;
inline int& g_ToolPickCount = g_ViewState.toolPickCount;
inline int& g_PickedElementCount = g_ViewState.pickedElementCount;
inline int& g_CurElementKind = g_ViewState.curElementKind;
inline int& g_PointerActive = g_ViewState.pointerActive;
inline int& g_PointerNeedleMark = g_ViewState.pointerNeedleMark;
inline int& g_TemplateGuard = g_ViewState.templateGuard;
extern int32_t& g_CommandInsertPosition;  // slot 9 of g_CurrentSettings
inline int& g_CommandParamPending = g_ViewState.commandParamPending;
inline int& g_CursorKind = g_ViewState.cursorKind;
inline int& g_TwoOutlineShapeTool = g_ViewState.twoOutlineShapeTool;
inline int& g_InputPointCount = g_ViewState.inputPointCount;
inline int& g_NeedlePointSelectionCleared =
    g_ViewState.needlePointSelectionCleared;
inline int& g_CorrectionPointExit = g_ViewState.correctionPointExit;
inline int& g_CurElementType = g_ViewState.curElementType;
inline int& g_CurElementPointCount = g_ViewState.curElementPointCount;
inline int& g_CurElementAttr = g_ViewState.curElementAttr;
inline int& g_CurSewingNeedleCount = g_ViewState.curSewingNeedleCount;
inline int& g_CurSewingValue1 = g_ViewState.curSewingValue1;
inline int& g_CurSewingValue2 = g_ViewState.curSewingValue2;
inline IntPoint& g_DragOffset = g_ViewState.dragOffset;

// State of the current editing tool
inline int& g_CurNeedleIndex = g_ViewState.curNeedleIndex;
inline CSewing*& g_PickedElement = g_ViewState.pickedElement;
inline CShape*& g_PickedShape = g_ViewState.pickedShape;
inline std::vector<IntPoint>& g_InputPointsScreen =
    g_ViewState.inputPointsScreen;
inline std::vector<CObject*>& g_ToolPickList = g_ViewState.toolPickList;
inline std::vector<int>& g_ToolPickIndexes = g_ViewState.toolPickIndexes;
inline CMachine*& g_ToolCommandChain = g_ViewState.toolCommandChain;
inline int& g_ToolPickLayer = g_ViewState.toolPickLayer;
inline int& g_WholeFeedPicked = g_ViewState.wholeFeedPicked;
inline POSITION& g_CurCommandPos = g_ViewState.curCommandPos;

// Input
inline int& g_InputPointX = g_ViewState.inputPointX;
inline int& g_InputPointY = g_ViewState.inputPointY;
inline int& g_InputPointZoomedX = g_ViewState.inputPointZoomedX;
inline int& g_InputPointZoomedY = g_ViewState.inputPointZoomedY;
inline int& g_LastClickX = g_ViewState.lastClickX;
inline int& g_LastClickY = g_ViewState.lastClickY;
inline int& g_ClickViewX = g_ViewState.clickViewX;
inline int& g_ClickViewY = g_ViewState.clickViewY;
inline int& g_SnapKind = g_ViewState.snapKind;
inline int& g_SnapPointX = g_ViewState.snapPointX;
inline int& g_SnapPointY = g_ViewState.snapPointY;
inline int& g_DistanceMode = g_ViewState.distanceMode;
inline int& g_ReferencePointSet = g_ViewState.referencePointSet;
inline int& g_ReferencePointX = g_ViewState.referencePointX;
inline int& g_ReferencePointY = g_ViewState.referencePointY;
inline int& g_ZoomRectShown = g_ViewState.zoomRectShown;
inline auto& g_ZoomRect = g_ViewState.zoomRect;
inline auto& g_MenuStateFlags = g_ViewState.menuStateFlags;
// The items of g_MenuStateFlags.
enum MenuStateFlag {
  kMenuFlagDelete = 0,
  kMenuFlagCancelFunction = 1,
  kMenuFlagCut = 2,
  kMenuFlagCopy = 3,
  kMenuFlagPaste = 4,
  kMenuFlagReverseDirection = 5,
  kMenuFlagMoveNeedlePoints = 6,
  kMenuFlagMoveOrigin = 7,
};
inline int& g_CommandDragShown = g_ViewState.commandDragShown;
inline int& g_PerforationVariant = g_ViewState.perforationVariant;
inline int& g_AutoPerforationMode = g_ViewState.autoPerforationMode;
inline CMachine*& g_ColumnDragHead = g_ViewState.columnDragHead;
inline void*& g_RotateTentative = g_ViewState.rotateTentative;
inline int& g_PickPointCount = g_ViewState.pickPointCount;
inline int& g_ClickRefused = g_ViewState.clickRefused;
inline int& g_FinishRefused = g_ViewState.finishRefused;
inline int& g_ShiftLatch = g_ViewState.shiftLatch;
inline int& g_KeyShift = g_ViewState.keyShift;
inline int& g_KeyCtrl = g_ViewState.keyCtrl;
inline int& g_KeySpace = g_ViewState.keySpace;
inline int& g_KeyUp = g_ViewState.keyUp;
inline int& g_KeyDown = g_ViewState.keyDown;
inline int& g_KeyLeft = g_ViewState.keyLeft;
inline int& g_KeyRight = g_ViewState.keyRight;
inline int& g_AreaSelected = g_ViewState.areaSelected;

// Zoom chain
inline int& g_ViewMaxX = g_ViewState.viewMaxX;
inline int& g_ViewMaxY = g_ViewState.viewMaxY;
inline int& g_ViewMinX = g_ViewState.viewMinX;
inline int& g_ViewMinY = g_ViewState.viewMinY;
inline int& g_ViewCentreX = g_ViewState.viewCentreX;
inline int& g_ViewCentreY = g_ViewState.viewCentreY;
inline int& g_BaseViewWidth = g_ViewState.baseViewWidth;
inline int& g_BaseViewHeight = g_ViewState.baseViewHeight;
inline int& g_CanvasLimitWidth = g_ViewState.canvasLimitWidth;
inline int& g_CanvasLimitHeight = g_ViewState.canvasLimitHeight;
inline int& g_ViewOffsetX = g_ViewState.viewOffsetX;
inline int& g_ViewOffsetY = g_ViewState.viewOffsetY;
inline int& g_EditMarginMaxX = g_ViewState.editMarginMaxX;
inline int& g_EditMarginMaxY = g_ViewState.editMarginMaxY;
inline int& g_EditMarginMinX = g_ViewState.editMarginMinX;
inline int& g_EditMarginMinY = g_ViewState.editMarginMinY;
inline int& g_PreviewState = g_ViewState.previewState;
inline int& g_CurPointScreenX = g_ViewState.curPointScreenX;
inline int& g_CurPointScreenY = g_ViewState.curPointScreenY;
inline int& g_CurPointPosX = g_ViewState.curPointPosX;
inline int& g_CurPointPosY = g_ViewState.curPointPosY;

// Start-up and painting
inline int& g_PaintSuppressed = g_ViewState.paintSuppressed;
inline int& g_SuppressElementPaint = g_ViewState.suppressElementPaint;
inline int& g_RestoreBarLayout = g_ViewState.restoreBarLayout;
inline int& g_NoSavedBarLayout = g_ViewState.noSavedBarLayout;
inline int& g_DeviceReadPending = g_ViewState.deviceReadPending;
inline int& g_BrowseAgain = g_ViewState.browseAgain;

// Display switches
inline int& g_ShowTensionColours = g_ViewState.showTensionColours;
inline int& g_ShowPresserColours = g_ViewState.showPresserColours;
inline int& g_ShowRangeCheck = g_ViewState.showRangeCheck;
inline int& g_ShowNeedlePoints = g_ViewState.showNeedlePoints;
inline int& g_NeedlePointDisplay = g_ViewState.needlePointDisplay;
inline int& g_ScaleBarShown = g_ViewState.scaleBarShown;

// Picking, snapping and the pointer
inline IntPoint& g_CurPointStep = g_ViewState.curPointStep;
inline int& g_KeyboardPickedIndex = g_ViewState.keyboardPickedIndex;
inline CPntShape*& g_PickedPointShape = g_ViewState.pickedPointShape;
inline int& g_SnapOrigin = g_ViewState.snapOrigin;
inline int& g_SnapSewingPoints = g_ViewState.snapSewingPoints;
inline int& g_SnapPointShapes = g_ViewState.snapPointShapes;
inline CSewing*& g_SnapElement = g_ViewState.snapElement;
inline auto& g_TwoPickPoints = g_ViewState.twoPoints;
inline double& g_PrintScale = g_ViewState.printScale;
inline IntPoint& g_PrintLayerOffset = g_ViewState.printLayerOffset;
inline IntPoint& g_PrintGridOrigin = g_ViewState.printGridOrigin;
inline int& g_TemplatePreview = g_ViewState.templatePreview;
inline int& g_PreviewMedium = g_ViewState.previewMedium;
inline int& g_PreviewPatternNumber = g_ViewState.previewPatternNumber;
inline int& g_ShapePointPickActive = g_ViewState.shapePointPickActive;
inline CMachine*& g_HighlightedCommand = g_ViewState.highlightedCommand;
inline CMachine*& g_PickedCommand = g_ViewState.pickedCommand;

// The largest coordinate a point may have outside the idle state.
inline constexpr int kEditRangeLimit = 2000000;

namespace sq5 {
// Puts every view global back to its start value: a fresh ViewState and
// PaintState (paint_state.h).
void ResetViewGlobals();

inline PointSelection& g_PointGroupSelection =
    g_ViewState.pointGroupSelection;
inline AreaSelectionState& g_AreaSelection = g_ViewState.areaSelection;

// The view points and picks of a tool's input record (ToolInput,
// view/tool.h): a tool passes its own Input(), the view's dispatchers and
// overlays the running tool's record (SharedToolInput()).

// Entry i of the record's view points; false when it is not there.
bool InputPointScreen(const ToolInput& in, int i, IntPoint* out);
// Entry i, or (0, 0) when it is not there.
IntPoint InputPointScreenOr0(const ToolInput& in, int i);
// Stores entry i, growing the table as needed (i >= 0).
void SetInputPointScreen(ToolInput& in, int i, IntPoint p);
// The input points that are really there: the record's point count,
// bounded by the view-point table (never negative).
int InputPointScreenCount(const ToolInput& in);
// Pick k (0-based) of the record's pick list and its needle index; false
// when k is beyond the pick count or the list.
bool ToolPick(const ToolInput& in, int k, CObject** element, int* needle);
// The picks really there: the record's pick count bounded by the lists.
int ToolPickListCount(const ToolInput& in);
}  // namespace sq5
