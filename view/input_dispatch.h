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

// Hooks that modules above the view install (null: not available).
struct InputHooks {
  // Replaces the grid snap (SnapToGrid) when set.
  void (*snapToGrid)(int* x, int* y) = nullptr;
  // The tools' point-removal (Backspace) and input end (Esc).
  void (*undoLastInputPoint)() = nullptr;
  void (*finishCurrentInput)(int) = nullptr;
  // The element pointer (arrow keys, pointer commands).
  void (*movePointer)(int code) = nullptr;
  // Whether a selection exists.
  int (*hasSelection)() = nullptr;
  // Whether the edit document holds any element or command.
  int (*documentHasData)() = nullptr;
  // Shift + button-up in the idle state: the element under the cursor
  // joins or leaves the selection.
  void (*toggleSelectionAt)(void* context, int vx, int vy) = nullptr;
  // Button-up in the idle state without Shift: the element under the
  // cursor becomes current.
  bool (*pickAtCursor)(int vx, int vy) = nullptr;
  // Mouse move: the snap point near the zoomed point (g_SnapKind and
  // g_SnapPointX/Y), the needle point the distance display snaps to, and
  // the rubber band of the cut and copy area (model, zoomed and device
  // point).
  void (*detectSnapPoint)(int zx, int zy) = nullptr;
  void (*detectDistanceSnapPoint)(int zx, int zy) = nullptr;
  void (*trackAreaRectangle)(int x, int y, int zx, int zy, int px, int py) = nullptr;
  // The last point of the current tool's input list (g_InputPoints at
  // g_InputPointCount); false with no input point.
  bool (*lastInputPoint)(IntPoint* out) = nullptr;
};

// Message 535 (the edited layer reached its undo limit) once, clearing
// the flag.
void ShowUndoLimitMessage();
InputHooks& ViewInputHooks();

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
