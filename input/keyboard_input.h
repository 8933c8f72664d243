// Keyboard coordinate input: what the keyboard coordinate window and the
// add/move dialog share with the view and the tools. The keyboard input
// kind of the current tool, the table of which keyboard source a tool
// takes now, the millimetre conversions, the check of a typed coordinate,
// the paging arithmetic of the coordinate window and the direct edits of
// the tool's input point tables (insert, correct, delete). No Qt.
#pragma once

#include <functional>
#include <string>

#include "kernel/kernel_types.h"
#include "view/tool.h"

namespace sq5 {

// The keyboard input kinds (KeyboardKind) are the tools' answers
// (view/tool.h).

// State shared by the two keyboard windows, the view and the tools.
struct KeyboardInputState {
  int coordMode = 0;       // 0 absolute, 1 relative
  int moveDialogOn = 0;    // the user's switch of the add/move dialog
  IntPoint refPoint{0, 0}; // reference of the add/move dialog's last submission
  int layerCoordMode[2] = {0, 0};  // the mode each layer keeps while the other is edited
};

extern KeyboardInputState g_KeyboardInputState;
inline int& g_KeyboardCoordMode = g_KeyboardInputState.coordMode;
// The point a pick of the coordinate window names is g_KeyboardPickedIndex
// (view/view_globals.h): the tools below read it.
inline int& g_KeyboardMoveDialogOn = g_KeyboardInputState.moveDialogOn;
inline IntPoint& g_KeyboardRefPoint = g_KeyboardInputState.refPoint;

void ResetKeyboardInputState();
// The coordinate mode belongs to the editing state of a layer: the layer
// switch stores and restores it after the view's share and the shares
// chained before (the kLayerStateStored and kLayerStateRestored notices,
// app/notifications.h; a second call moves the share last, it never runs
// twice).
void ChainKeyboardModeIntoLayerSwitch();
// The editor reset (ResetEditorGlobals) also clears the picked row and
// gives the add/move dialog's switch its start value, off; the dialog, when
// open, closes through `closeMoveDialog` (after the view's share: the
// kEditingStateReset notice; a second call replaces `closeMoveDialog`).
void ChainKeyboardStateIntoEditorReset(std::function<void()> closeMoveDialog);

// The kind of the current tool (its answer, Tool::KeyboardInputKind).
int GetKeyboardInputKind();
// Nonzero when points of the keyboard source (2 add/move dialog, 3
// coordinate window) are not taken by the current tool now (its answer,
// Tool::TakesKeyboardInput).
int IsKeyboardInputBlocked(int source);

// Millimetres to data units and to view units, rounded half away from zero.
int ConvertMmToUnits(double mm);
int ConvertMmToScreen(double mm);

// The check of one typed coordinate of the coordinate window.
enum class CoordCheck {
  kEmpty,        // nothing typed: valid, nothing to do
  kValid,        // `value` holds the (absolute) millimetres
  kNotNumber,    // message 235
  kTooManyDecimals,  // message 420 (coordinate window) / 234 (add/move dialog)
  kOutOfRange,   // message 233
  kOffGrid,      // confirmation 108: `value` is typed, `gridValue` the nearest grid position
};
struct CoordCheckResult {
  CoordCheck check = CoordCheck::kEmpty;
  double value = 0;
  double gridValue = 0;
};
// `base` is added to the typed value first (relative mode: the previous
// row's position; else 0).
CoordCheckResult CheckTypedCoordinate(const std::string& text, double base);
// Trims blanks (spaces and tabs) on both sides.
std::string TrimBlanks(const std::string& text);

// The add/move dialog's conversion of a typed value into data units:
// `offset` (data units, unrounded) is added before rounding. Fails with
// the message number in *message (0: empty text, nothing shown).
bool ConvertTypedValue(const std::string& text, double offset, int* units, int* message);

// Paging of the coordinate window's list of `size` rows.
int PageStartFor(int index, int size);
enum PagingButton { kPageFirst = 867, kPageBack10 = 469, kPageBack1 = 465,
                    kPageOn1 = 461, kPageOn10 = 868, kPageLast = 472 };
int PageFirstRow(int button, int first, int size);

// Direct edits of the tool's input point tables (g_InputPoints and
// g_InputPointsScreen, entries 1..g_InputPointCount). Input point k counts
// from 0 (entry k + 1).
enum class PointEdit { kDone, kTableFull, kStepTooLong, kSameAsNeighbour, kOutOfRange };
// Inserts a point (mm) as input point q. Refused at 512 points.
PointEdit InsertInputPoint(int q, double xMm, double yMm);
// Replaces input point t by a point (mm).
PointEdit CorrectInputPoint(int t, double xMm, double yMm);
// Removes input point t.
bool DeleteInputPoint(int t);

}  // namespace sq5
