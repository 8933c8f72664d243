// The tools of the editing view as objects. Each tool state and sub-tool
// (g_ToolState, g_SubTool) is served by one Tool; the dispatchers of
// input_dispatch.h look the tool up in the tool table (tool_table.h) and
// hand it the click, the button-up, the finish and the arrow keys. What
// the dispatchers do before and after the tool (snapping, range checks,
// the refused finish, the undo buttons) stays in the dispatchers.
//
// A tool answers the questions the view asks about the running tool (the
// mouse move, the end of the input, the needle-point display, the overlay,
// the status text and the predicates below). The base class gives the
// answer of the tools that do nothing special (view/tool.cpp): the pointer
// snaps, the end of the input cancels the running function, the needle
// points follow the distance display, the status text is the sub-tool's
// guidance row.
#pragma once

#include <string>
#include <vector>

#include "kernel/kernel_types.h"

class CObject;

namespace sq5 {

class OverlayCanvas;

// What a row typed into the keyboard windows means for a tool
// (Tool::KeyboardInputKind).
enum KeyboardKind {
  kKindNone = 0,        // nothing to type
  kKindPointList = 1,   // the typed points become the tool's input points
  kKindAddPoints = 2,   // add points after a picked point
  kKindMovePoint = 3,   // move one picked point
  kKindMoveSet = 4,     // move a set of points
  kKindDeletePoints = 5,
  kKindOnePoint = 6,    // second origin
  kKindRepeat = 7,      // point list, new-point row while at most one point
  kKindPickNeedle = 8,  // needle-point trace or command pick
  kKindDisplayOnly = 9,
};

// The points the pointer snaps to while a tool takes its input
// (Tool::Snaps): the layer origin, the sewing elements' points (start, end,
// needle points) and the shapes' and point shapes' points.
struct SnapTargets {
  bool origin = false;
  bool sewingPoints = false;
  bool pointShapes = false;
};

// One event as a dispatcher hands it to a tool.
struct ToolEvent {
  void* context = nullptr;  // the view's prepared drawing context
  int source = 0;           // InputSource of input_dispatch.h
  int x = 0, y = 0;         // click, move: the snapped model point; button-up: view units
  int rawX = 0, rawY = 0;   // click: the point before snapping; move: device units
  int zx = 0, zy = 0;       // click, move: the point in view units
  bool leftButton = false;  // move: the left button is down
};

// The interaction of a tool: its step, the points entered so far and the
// elements or commands picked. The tool reaches it by Tool::Input(). One
// record serves the running tool: a layer switch saves and restores it
// (layer_view_state.cpp) and the chained inputs (a shape input with a
// sewing behind it, the parameter tools that borrow a sub-tool) hand it on,
// so every tool's member refers to the same record, the one that the
// g_ToolStep, g_InputPoint..., g_ToolPick... names of view_globals.h and
// editing_state.h also show to the code outside the tools.
struct ToolInput {
  int& step;                            // g_ToolStep, the tool's own steps
  int& savedStep;                       // g_ToolStepCopy
  int& secondTool;                      // g_SubTool2: the sewing behind a shape input
  int& pointCount;                      // g_InputPointCount
  std::vector<IntPoint>& points;        // g_InputPoints (model units, 1..pointCount)
  std::vector<IntPoint>& screenPoints;  // g_InputPointsScreen (view units)
  int& x;                               // g_InputPointX/Y: the last snapped click
  int& y;
  int& zoomedX;                         // g_InputPointZoomedX/Y: in view units
  int& zoomedY;
  int& pickPending;                     // g_ToolPickPending
  int& pickCount;                       // g_ToolPickCount
  std::vector<CObject*>& picks;         // g_ToolPickList
  std::vector<int>& pickIndexes;        // g_ToolPickIndexes
  int& clickRefused;                    // g_ClickRefused
  int& finishRefused;                   // g_FinishRefused

  IntPoint& Point(int i) { return points[static_cast<size_t>(i)]; }
};

// Entries 1..512 of the input points are the entered points; entry 0 is
// the shape point in front of an insertion (add-point tool).
inline constexpr int kMaxInputPoints = 512;

// The record of the running tool (g_ViewState and the input points).
ToolInput SharedToolInput();
// The input points of that record (g_InputPoints), kMaxInputPoints + 2
// entries.
std::vector<IntPoint>& SharedInputPoints();


// What the button-up dispatcher does after the tool: the undo-button
// refresh of a pending pick and the edit-limit message, only the message,
// or nothing at all.
enum class AfterButtonUp { kRefreshEditState, kLimitMessageOnly, kNothing };

// How the arrow keys walk the pointer over the needle points: along the
// pattern from element to element, within the current element (over its
// points, or over the range from its picked start), or through the command
// chain at the needle point.
enum class PointerWalk { kAlongPattern, kWithinElement, kWithinRange, kCommands };

// What the finish dispatcher does after the tool: end the input (or keep
// it when the finish was refused), or leave everything as the tool left it.
enum class AfterFinish { kEndInput, kLeaveAsIs };

class Tool {
 public:
  Tool();
  virtual ~Tool() = default;

  // The tool's interaction: step, points, picks.
  ToolInput& Input() { return input_; }

  // A short name for diagnostics and tests.
  virtual const char* Name() const = 0;

  // Event 10: a click (mouse, digitizer or keyboard windows).
  virtual void Click(const ToolEvent& /*event*/) {}
  // Event 11: the left button was released (view units).
  virtual AfterButtonUp ButtonUp(const ToolEvent& /*event*/) {
    return AfterButtonUp::kRefreshEditState;
  }
  // Event 20: finish (Enter, right button, digitizer, keyboard windows). A
  // refusal sets g_FinishRefused.
  virtual AfterFinish Finish(const ToolEvent& /*event*/) { return AfterFinish::kEndInput; }
  // An arrow key went down (10 up, 11 down, 12 left, 13 right) or up (20
  // to 23); false when the tool does not take the arrows (they then move
  // the element pointer).
  virtual bool Key(const ToolEvent& /*event*/, int /*code*/) { return false; }
  // The running function is cancelled (CancelFunction).
  virtual void Cancel() {}
  // After a cancel that restarts the tool (CancelFunction(0) while its
  // input was in progress): the tool begins again at its first step.
  virtual void Restart() {}
  // True for the states that ResetToolState leaves (transform reference
  // points, area selection, origin move, sewing-order window, sub-pattern
  // placement, needle-point trace).
  virtual bool IsModal() const { return false; }

  // The questions of the view.

  // The mouse moved (event: model, view and device point, left button).
  // By default the pointer snaps to the points it passes.
  virtual void Move(const ToolEvent& event);
  // The end of the input (FinishCurrentInput: Esc, a mode or layer
  // change). By default the running function is cancelled (CancelFunction).
  virtual void EndInput(int keepSelection);
  // Draws the tool's preview and marks; by default none.
  virtual void Overlay(OverlayCanvas& /*canvas*/) {}
  // The guidance text of a step. By default the text of the current
  // sub-tool's row in the tool table (tool_ids.h; the whole block's first
  // text when the row is not indexed by step), empty without a row.
  virtual std::string StatusText(int step);
  // True when the needle points are shown while the tool runs. By default
  // with the distance display.
  virtual bool NeedlePointDisplay();
  // The tool's input is a list of entered points (with `atPointStep`:
  // also the tools that take one point after a pick, at that step). By
  // default not.
  virtual bool TakesInputPoints(bool /*atPointStep*/) { return false; }
  // The input is a list of picked needle points, which Backspace takes
  // back one by one. By default not.
  virtual bool PicksNeedlePoints() { return false; }
  // The keyboard windows' input is taken now (source: kSourceKeyboardWindow,
  // the coordinate window's rows, or kSourceKeyboardDialog, the add-and-move
  // dialog; input_dispatch.h). By default not.
  virtual bool TakesKeyboardInput(int /*source*/) { return false; }
  // What a row typed into the keyboard windows means for the tool (the
  // rows and buttons those windows show). By default nothing is typed.
  virtual KeyboardKind KeyboardInputKind() { return kKindNone; }
  // The points the pointer snaps to now (ResetPointInputState). By
  // default none.
  virtual SnapTargets Snaps() { return {}; }
  // The right button confirms the input as Enter does, and no context menu
  // opens. By default not.
  virtual bool RightButtonConfirms() { return false; }
  // How the arrow keys walk the pointer over the needle points (`jump`:
  // with Shift, over the points that coincide). By default along the
  // pattern.
  virtual PointerWalk NeedlePointerWalk(bool /*jump*/) { return PointerWalk::kAlongPattern; }
  // The pointer stepping back from the first sewing element reaches the
  // pattern's start (no element current). By default it stays on the first.
  virtual bool PointerReachesStart() { return false; }
  // The pointer passes over back-tacks. By default not.
  virtual bool PointerSkipsBackTacks() { return false; }
  // The input is under way without input points or picks (the bitmap
  // registration): the right button and Enter finish it, the undo buttons
  // wait. By default not.
  virtual bool HoldsInput() { return false; }
  // A drag with the left button draws the zoom rectangle or drags a
  // command column instead of reaching Move. By default not.
  virtual bool DragsZoomRectangle() { return false; }

  // The start and the end of a tool's own work.

  // The tool's button was pressed (RunToolCommand, after the selection):
  // the tool's start-up (its first step, its picks cleared); by default
  // none. `command` is the button's command id (two buttons may choose one
  // tool).
  virtual void Begin(int /*command*/) {}
  // The tool's button was released (RunToolCommand after the selection
  // let it go): what the tool clears on the way out.
  virtual void End(int /*command*/) {}
  // Esc or the Cancel command (OnCancelFunction) while a tool runs that
  // its own window ends (the rotation's tentative preview, the trace, the
  // sewing-order window): true when the tool ended its work; false for the
  // view's general cancel.
  virtual bool EndOnCancel() { return false; }

 private:
  ToolInput input_;
};

}  // namespace sq5
