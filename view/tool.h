// The tools of the editing view as objects. Each tool state and sub-tool
// (g_ToolState, g_SubTool) is served by one Tool; the dispatchers of
// input_dispatch.h look the tool up in the tool table (tool_table.h) and
// hand it the click, the button-up, the finish and the arrow keys. What
// the dispatchers do before and after the tool (snapping, range checks,
// the refused finish, the undo buttons) stays in the dispatchers.
#pragma once

namespace sq5 {

// One event as a dispatcher hands it to a tool.
struct ToolEvent {
  void* context = nullptr;  // the view's prepared drawing context
  int source = 0;           // InputSource of input_dispatch.h
  int x = 0, y = 0;         // click: the snapped model point; button-up: view units
  int rawX = 0, rawY = 0;   // click: the point before snapping
  int zx = 0, zy = 0;       // click: the snapped point in view units
};

// What the button-up dispatcher does after the tool: the undo-button
// refresh of a pending pick and the edit-limit message, only the message,
// or nothing at all.
enum class AfterButtonUp { kRefreshEditState, kLimitMessageOnly, kNothing };

// What the finish dispatcher does after the tool: end the input (or keep
// it when the finish was refused), or leave everything as the tool left it.
enum class AfterFinish { kEndInput, kLeaveAsIs };

class Tool {
 public:
  virtual ~Tool() = default;

  // A short name for diagnostics and tests.
  virtual const char* Name() const = 0;
  // True for an entry of the view that only forwards its events to the
  // operation slots of tool_handlers.h (or takes none).
  virtual bool IsPlaceholder() const { return false; }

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
  // Draws the tool's own marks over the pattern (dc: the view's painting
  // context, opaque here).
  virtual void Overlay(void* /*dc*/) {}
};

}  // namespace sq5
