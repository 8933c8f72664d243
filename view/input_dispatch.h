// Pointer and key input of the view, turned into tool events: the click
// dispatcher (event 10, model units after snapping and the range check),
// the button-up dispatcher (event 11, view units) and the finish
// dispatcher (event 20). The mouse, the digitizer and the two keyboard
// windows feed the same dispatchers with their source codes.
#pragma once

#include "kernel/kernel_types.h"
#include "platform/providers.h"

namespace sq5 {

enum InputSource { kSourceMouse = 0, kSourceDigitizer = 1,
                   kSourceKeyboardDialog = 2, kSourceKeyboardWindow = 3 };

// Virtual-key codes the key handlers understand.
enum VirtualKey { kVkBack = 8, kVkReturn = 13, kVkShift = 16, kVkControl = 17,
                  kVkEscape = 27, kVkSpace = 32, kVkLeft = 37, kVkUp = 38,
                  kVkRight = 39, kVkDown = 40 };

// The view's input services (view/input_status.cpp, installed when the
// view widget is created): the keys' point removal and element pointer,
// the dispatchers' question whether there is pattern data, the pick under
// the cursor and the snap points of the mouse move. The placeholder does
// nothing and tells that there is data, so a button-up goes on to the tool.
class InputServicesProvider : public Provider {
 public:
  // Backspace: the tools' point removal.
  virtual void UndoLastInputPoint() = 0;
  // The element pointer (arrow keys, pointer commands).
  virtual void MovePointer(int code) = 0;
  // Whether the edit document holds any element or command (0 none).
  virtual int DocumentHasData() = 0;
  // Button-up in the idle state without Shift: the element under the
  // cursor becomes current.
  virtual bool PickAtCursor(int vx, int vy) = 0;
  // Mouse move: the snap point near the zoomed point (g_SnapKind and
  // g_SnapPointX/Y), and the needle point the distance display snaps to.
  virtual void DetectSnapPoint(int zx, int zy) = 0;
  virtual void DetectDistanceSnapPoint(int zx, int zy) = 0;
};

class PlaceholderInputServicesProvider final : public InputServicesProvider {
 public:
  bool IsPlaceholder() const override { return true; }
  void UndoLastInputPoint() override {}
  void MovePointer(int) override {}
  int DocumentHasData() override { return 1; }
  bool PickAtCursor(int, int) override { return false; }
  void DetectSnapPoint(int, int) override {}
  void DetectDistanceSnapPoint(int, int) override {}
};
SQ5_PROVIDER(InputServicesProvider, PlaceholderInputServicesProvider, "input services");

// The selection and the end of the input, from the view's editing
// services (view/editing_services.cpp, installed with them). The
// placeholder: no selection, nothing toggled, nothing ended.
class SelectionInputProvider : public Provider {
 public:
  // Whether a selection exists (0 none).
  virtual int HasSelection() = 0;
  // Shift + button-up in the idle state: the element under the cursor
  // joins or leaves the selection.
  virtual void ToggleSelectionAt(void* context, int vx, int vy) = 0;
  // Esc: the input in progress ends (keepSelection 1 keeps the selection).
  virtual void FinishCurrentInput(int keepSelection) = 0;
};

class PlaceholderSelectionInputProvider final : public SelectionInputProvider {
 public:
  bool IsPlaceholder() const override { return true; }
  int HasSelection() override { return 0; }
  void ToggleSelectionAt(void*, int, int) override {}
  void FinishCurrentInput(int) override {}
};
SQ5_PROVIDER(SelectionInputProvider, PlaceholderSelectionInputProvider, "selection input");

// What the editing commands (editing/edit_commands.cpp) give the input
// while they are installed: the rubber band of the cut and copy area, and
// the last point of the current tool's input list. The placeholder draws
// no band and knows no input point.
class EditingInputProvider : public Provider {
 public:
  // Mouse move: the area's frame follows the model point (x, y), zoomed
  // (zx, zy), device (px, py).
  virtual void TrackAreaRectangle(int x, int y, int zx, int zy, int px, int py) = 0;
  // The last point of the current tool's input list (g_InputPoints at
  // g_InputPointCount) into *out; false, *out untouched, with no input
  // point.
  virtual bool LastInputPoint(IntPoint* out) = 0;
};

class PlaceholderEditingInputProvider final : public EditingInputProvider {
 public:
  bool IsPlaceholder() const override { return true; }
  void TrackAreaRectangle(int, int, int, int, int, int) override {}
  bool LastInputPoint(IntPoint*) override { return false; }
};
SQ5_PROVIDER(EditingInputProvider, PlaceholderEditingInputProvider, "editing input");

// Message 535 (the edited layer reached its undo limit) once, clearing
// the flag.
void ShowUndoLimitMessage();

// The button-down of the mouse at a device point.
void OnLButtonDown(void* context, int px, int py);
void OnLButtonUp(void* context, int px, int py);
// Right button: finish, or 1 when the context menu is to be shown.
int OnRButtonDown(void* context);

void DispatchLeftClick(void* context, int source, int x, int y);
void DispatchButtonUp(void* context, int source, int vx, int vy);
void CancelTool(void* context, int source);

void OnKeyDown(void* context, int key);
void OnKeyUp(void* context, int key);
// The key state reset when the view or frame loses activation.
void ResetKeyState();

// The mouse position shown in the edit-information bar, in mm ("%.3f").
void ShowMousePosition(int x, int y);
// The mouse moved to the device point (px, py), the left button held or
// not: the bar read-outs, the snap point and the drag feedback (the zoom
// rectangle's corner in g_ZoomRect, the dragged command column).
void OnMouseMove(void* context, int px, int py, bool leftButton);

}  // namespace sq5
