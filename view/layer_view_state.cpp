/*
 * Keeps a snapshot of the view and tool globals for each of the two layers and refreshes the view
 * after a layer change. The globals are the working copy; Store copies them into a snapshot and
 * Restore copies them back. The layer engine reaches both through the ViewLayerShare provider,
 * while the refresh hangs on the LayerSwitched notice, whose part selects the step to run. Neither
 * path is connected until InstallLayerViewHooks has been called.
 */
#include "view/layer_view_state.h"

#include "view/input_status.h"

#include <vector>

#include "app/document.h"
#include "app/editor_globals.h"
#include "app/layers.h"
#include "app/notifications.h"
#include "app/pattern_header.h"
#include "app/settings.h"
#include "app/undo.h"
#include "view/bar_commands.h"
#include "view/click_selection.h"
#include "view/command_router.h"
#include "view/marks_points.h"
#include "view/paint_state.h"
#include "app/document_globals.h"
#include "view/tool_host.h"
#include "view/tool_ids.h"
#include "view/tool_selector.h"
#include "view/view_globals.h"
#include "view/zoom.h"
#include "platform/state_reset.h"

namespace sq5 {

namespace {

// What a layer keeps of the view while it is not edited.
struct ViewLayerState {
  // Set by Store alone. While it is false Restore does nothing, even if Share has already written
  // geometry into the snapshot.
  bool stored = false;
  int medium = 0;
  int cursorKind = 0;
  double zoom = 0.0;
  int viewWidth = 0, viewHeight = 0;
  int inputX = 0, inputY = 0, inputZoomedX = 0, inputZoomedY = 0;
  std::vector<IntPoint> inputPoints;
  int inputPointCount = 0;
  int toolStep = 0, toolStepCopy = 0;
  int needleIndex = 0;
  std::vector<uint8_t> needleSelection;
  int elementKind = 0;
  // List positions, not copies of elements: they are of use only while the lists they point into
  // still hold those elements.
  POSITION shapePos = nullptr, sewingPos = nullptr, pointShapePos = nullptr,
           commandPos = nullptr;
  int pickPending = 0;
  int areaSelected = 0;
  int snapKind = 0, snapX = 0, snapY = 0;
  int pointX = 0, pointY = 0, pointScreenX = 0, pointScreenY = 0;
  int centreX = 0, centreY = 0, offsetX = 0, offsetY = 0;
  int maxX = 0, maxY = 0, minX = 0, minY = 0;
  int marginMaxX = 0, marginMaxY = 0, marginMinX = 0, marginMinY = 0;
  PointMarkerSet markers[3];
  int sewingDataChanged = 0;
};
// Entry 1 belongs to layer 2, so the index is the layer number less one. The functions below do
// not check it.
ViewLayerState g_states[2];

// Store and Restore mirror each other field by field; a field added to the struct needs a line in
// both, or it leaks from one layer into the other. The vectors and marker sets are copied whole,
// so later edits of the globals do not reach the snapshot.
void Store(int index) {
  ViewLayerState& s = g_states[index];
  s.stored = true;
  s.medium = g_CurrentMedium;
  s.cursorKind = g_CursorKind;
  s.zoom = g_Zoom;
  s.viewWidth = g_ViewWidth;
  s.viewHeight = g_ViewHeight;
  s.inputX = g_InputPointX, s.inputY = g_InputPointY;
  s.inputZoomedX = g_InputPointZoomedX, s.inputZoomedY = g_InputPointZoomedY;
  s.inputPoints = g_InputPointsScreen;
  s.inputPointCount = g_InputPointCount;
  s.toolStep = g_ToolStep, s.toolStepCopy = g_ToolStepCopy;
  s.needleIndex = g_CurNeedleIndex;
  s.needleSelection = g_NeedlePointSelection;
  s.elementKind = g_CurElementKind;
  s.shapePos = g_CurShapePos, s.sewingPos = g_CurSewingPos;
  s.pointShapePos = g_CurPointShapePos, s.commandPos = g_CurCommandPos;
  s.pickPending = g_ToolPickPending;
  s.areaSelected = g_AreaSelected;
  s.snapKind = g_SnapKind, s.snapX = g_SnapPointX, s.snapY = g_SnapPointY;
  s.pointX = g_CurPointPosX, s.pointY = g_CurPointPosY;
  s.pointScreenX = g_CurPointScreenX, s.pointScreenY = g_CurPointScreenY;
  s.centreX = g_ViewCentreX, s.centreY = g_ViewCentreY;
  s.offsetX = g_ViewOffsetX, s.offsetY = g_ViewOffsetY;
  s.maxX = g_ViewMaxX, s.maxY = g_ViewMaxY, s.minX = g_ViewMinX, s.minY = g_ViewMinY;
  s.marginMaxX = g_EditMarginMaxX, s.marginMaxY = g_EditMarginMaxY;
  s.marginMinX = g_EditMarginMinX, s.marginMinY = g_EditMarginMinY;
  for (int i = 0; i < 3; ++i) s.markers[i] = g_PointMarkerSets[i];
  s.sewingDataChanged = g_SewingDataChanged;
}

void Restore(int index) {
  const ViewLayerState& s = g_states[index];
  // A layer that was never stored keeps the globals as they stand, instead of getting a zoom and
  // view size of 0 from a blank snapshot.
  if (!s.stored) return;
  g_CurrentMedium = s.medium;
  g_CursorKind = s.cursorKind;
  g_Zoom = s.zoom;
  g_ViewWidth = s.viewWidth;
  g_ViewHeight = s.viewHeight;
  g_InputPointX = s.inputX, g_InputPointY = s.inputY;
  g_InputPointZoomedX = s.inputZoomedX, g_InputPointZoomedY = s.inputZoomedY;
  g_InputPointsScreen = s.inputPoints;
  g_InputPointCount = s.inputPointCount;
  g_ToolStep = s.toolStep, g_ToolStepCopy = s.toolStepCopy;
  g_CurNeedleIndex = s.needleIndex;
  g_NeedlePointSelection = s.needleSelection;
  g_CurElementKind = s.elementKind;
  g_CurShapePos = s.shapePos, g_CurSewingPos = s.sewingPos;
  g_CurPointShapePos = s.pointShapePos, g_CurCommandPos = s.commandPos;
  g_ToolPickPending = s.pickPending;
  g_AreaSelected = s.areaSelected;
  g_SnapKind = s.snapKind, g_SnapPointX = s.snapX, g_SnapPointY = s.snapY;
  g_CurPointPosX = s.pointX, g_CurPointPosY = s.pointY;
  g_CurPointScreenX = s.pointScreenX, g_CurPointScreenY = s.pointScreenY;
  g_ViewCentreX = s.centreX, g_ViewCentreY = s.centreY;
  g_ViewOffsetX = s.offsetX, g_ViewOffsetY = s.offsetY;
  g_ViewMaxX = s.maxX, g_ViewMaxY = s.maxY, g_ViewMinX = s.minX, g_ViewMinY = s.minY;
  g_EditMarginMaxX = s.marginMaxX, g_EditMarginMaxY = s.marginMaxY;
  g_EditMarginMinX = s.marginMinX, g_EditMarginMinY = s.marginMinY;
  for (int i = 0; i < 3; ++i) g_PointMarkerSets[i] = s.markers[i];
  g_SewingDataChanged = s.sewingDataChanged;
}

// With both layers shown and the user's switch, the layer entered takes
// the view geometry of the layer left (its zoom stays its own).
void Share(bool geometry) {
  if (!geometry) return;
  // Both snapshots are written, so restoring either layer gives the same size, offset, centre and
  // extents. The source is the globals, so the call must come before the Restore of the layer
  // entered. Zoom and edit margins are not shared.
  for (ViewLayerState& s : g_states) {
    s.viewWidth = g_ViewWidth, s.viewHeight = g_ViewHeight;
    s.offsetX = g_ViewOffsetX, s.offsetY = g_ViewOffsetY;
    s.centreX = g_ViewCentreX, s.centreY = g_ViewCentreY;
    s.maxX = g_ViewMaxX, s.maxY = g_ViewMaxY, s.minX = g_ViewMinX, s.minY = g_ViewMinY;
  }
  // Canvas size and scroll position are kept in the pattern settings, not in the snapshots, so
  // they are evened out there for both layers.
  for (PatternSettings* p : {&g_Layer1PatternSettings, &g_Layer2PatternSettings}) {
    p->canvasWidth = g_CanvasWidth, p->canvasHeight = g_CanvasHeight;
    p->scrollPosX = g_ScrollPosX, p->scrollPosY = g_ScrollPosY;
  }
}

void AfterSwap() {
  // The bars show the layer entered: its pitch, speed, grid pitch and
  // needle count (the tool buttons are released as a tool change does).
  ShowDialogBarValues(1);
  RescaleScreenPoints();
  // A cut selection does not carry on as a cut in the layer entered; it becomes a copy selection.
  if (g_ToolState == kStateCutSelection) g_ToolState = kStateCopySelection;
  if (g_AreaSelected != 0) {
    ResetToolState(0);
    HostShowPrompt(0);
  }
  // Copying or moving commands starts in the layer entered with no pick pending, whatever its
  // snapshot held.
  if (g_SubTool == kSubCopyCommands || g_SubTool == kSubMoveCommands) {
    g_ToolPickPending = 0;
    g_PointerNeedleMark = 0;
  }
  sq5::PublishCurrentElementChanged();
  sq5::PublishCommandsChanged();
  // Empties the marker tables before the redraw, so marker sets put back by Restore do not outlast
  // the swap.
  ResetPointMarkers();
  HostRedraw();
}

// Undo and Redo follow the counters of the layer entered.
void RefreshUndoRedoOfLayer() {
  const int32_t* s = g_UndoState[ActiveUndoLayer()];
  // The two counters have different thresholds: undo is available from 0 upwards, redo from 1.
  // With both at 0, Undo is enabled and Redo is not.
  g_UndoAvailable = s[kUndoSteps] >= 0 ? 1 : 0;
  g_RedoAvailable = s[kUndoRedoSteps] > 0 ? 1 : 0;
  ::EnableUndo(g_UndoAvailable);
  ::EnableRedo(g_RedoAvailable);
}

void RefreshMenus() {
  sq5::PublishDocumentData(EditDocumentIsEmpty() ? 1 : 0);
  const bool pointerTool = g_SubTool == kSubCopyCommands || g_SubTool == kSubMoveCommands;
  // Cut and copy selections turn Undo and Redo off without consulting the layer's counters;
  // g_UndoAvailable and g_RedoAvailable are not written here.
  if (g_ToolState == kStateCutSelection || g_ToolState == kStateCopySelection) {
    sq5::PublishEditMenuMode(0);
    sq5::PublishEditMenuMode(2);
    ::EnableUndo(0);
    ::EnableRedo(0);
  } else if (g_ToolState == kStateMachineCommand && pointerTool) {
    HostLockMenus(1);
    HostLockToolbars(1);
    sq5::PublishEditMenuMode(2);
  } else if (g_ToolState != kStateMachineCommand) {
    // The machine-command state with any other sub-tool matches none of the branches, so its edit
    // menu mode and Undo/Redo stay as they were.
    sq5::PublishEditMenuMode(2);
    RefreshUndoRedoOfLayer();
  }
}

}  // namespace

void ResetLayerViewStates() {
  // A fresh state also clears the stored flag, so the next Restore of either layer changes nothing
  // until a Store has run.
  for (ViewLayerState& s : g_states) s = ViewLayerState{};
}

namespace {
const sq5::StateReset kLayerViewReset("view/layers", sq5::kStateOrderView, [] { ResetLayerViewStates(); });
}  // namespace

namespace {

// The view's share of the per-layer state.
class ViewLayerShare final : public LayerViewStateProvider {
 public:
  void FinishCurrentInput(int keepSelection) override { sq5::FinishCurrentInput(keepSelection); }
  void StoreViewState(int layerIndex) override { Store(layerIndex); }
  void RestoreViewState(int layerIndex) override { Restore(layerIndex); }
  void ShareViewState(bool geometry) override { Share(geometry); }
  // Reads the snapshot without looking at the stored flag, so a layer not yet stored reports
  // medium 0.
  int StoredMedium(int layerIndex) override { return g_states[layerIndex].medium; }
  bool PreviewShown() override { return g_PreviewState != 0; }
};

}  // namespace

void InstallLayerViewHooks() {
  // Static, so the provider object outlives this call.
  static ViewLayerShare share;
  InstallProvider<LayerViewStateProvider>(share);
  // The first entry to layer 2 releases every tool button before the
  // editor globals are reset, so no button stays shown pressed. After the
  // swap the view refreshes (before the window's title, which subscribes
  // later); menus, toolbars and Undo/Redo follow the newly active layer;
  // the extents follow the emptied layer-2 document.
  static Subscription layerMenus;
  // Assigned rather than initialised, so a repeated call subscribes again and replaces the handle
  // held here.
  layerMenus = Subscribe(Notice::LayerSwitched, [](const Notification& n) {
    if (n.part == kFirstLayer2) {
      ReleaseAllTools(0);
      // Drops whatever an earlier layer 2 left behind; a Restore of index 1 then leaves the reset
      // globals alone.
      g_states[1] = ViewLayerState{};
    }
    if (n.part == kLayerSwapped) AfterSwap();
    if (n.part == kLayerMenus) RefreshMenus();
    if (n.part == kLayer2Emptied) UpdateDrawingExtents();
  });
}

}  // namespace sq5
