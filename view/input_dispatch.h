// Pointer and key input of the view, turned into tool events: the click
// dispatcher (event 10, model units after snapping and the range check),
// the button-up dispatcher (event 11, view units) and the finish
// dispatcher (event 20). The mouse, the digitizer and the two keyboard
// windows feed the same dispatchers with their source codes.
#pragma once

#include "kernel/kernel_types.h"

namespace sq5 {

enum InputSource { kSourceMouse = 0, kSourceDigitizer = 1,
                   kSourceKeyboardDialog = 2, kSourceKeyboardWindow = 3 };

// Virtual-key codes the key handlers understand.
enum VirtualKey { kVkBack = 8, kVkReturn = 13, kVkShift = 16, kVkControl = 17,
                  kVkEscape = 27, kVkSpace = 32, kVkLeft = 37, kVkUp = 38,
                  kVkRight = 39, kVkDown = 40 };

// The view's own services that its input calls and that tests script: the
// point removal of Backspace, the element pointer, whether there is pattern
// data, the snap points of the mouse move and whether a selection exists
// (view/input_status.h, view/pointer.h, view/snap.h, view/click_selection.h).
// The input, the keyboard windows, the digitizer and the tools call them on
// ViewInput(), which is the view's own unless a test put a double in front
// (tests/support/scripted_view_slots.h); the product never does. The other
// services of the input (the pick under the cursor, the selection toggle,
// the end of the input) it calls directly.
class InputServices {
 public:
  virtual ~InputServices() = default;
  // Backspace: the tools' point removal.
  virtual void UndoLastInputPoint();
  // The element pointer (arrow keys, pointer commands).
  virtual void MovePointer(int code);
  // Whether the edit document holds any element or command (0 none).
  virtual int DocumentHasData();
  // Mouse move: the snap point near the zoomed point (g_SnapKind and
  // g_SnapPointX/Y), and the needle point the distance display snaps to.
  virtual void DetectSnapPoint(int zx, int zy);
  virtual void DetectDistanceSnapPoint(int zx, int zy);
  // Whether a selection exists (0 none).
  virtual int HasSelection();
};

// The services the input calls: a test's double, else the view's own.
InputServices& ViewInput();
// A test puts its double in front (null: the view's own again); returns
// the one it replaced (null: the view's own).
InputServices* ReplaceViewInput(InputServices* services);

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
