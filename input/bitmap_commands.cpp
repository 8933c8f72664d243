/*
 * Decides what the bitmap window's fields, buttons and dialogs may do and carries out the result.
 * The field checks write their output value only when the text passes, so a refused field leaves
 * the caller's old value in place. The Apply functions store a dialog's values in
 * g_BitmapUnderlay, and the Run functions later read them from there, so Apply has to come before
 * Run. The Run functions for zoom, move and rotate take an undo copy before they touch
 * g_BackgroundBitmap.
 */
#include "input/bitmap_commands.h"

#include <cstdio>
#include <cstring>

#include "app/editor_globals.h"
#include "app/message_ids.h"
#include "app/notifications.h"
#include "app/pattern_header.h"
#include "app/settings.h"
#include "app/text_checks.h"
#include "input/bitmap_underlay.h"
#include "kernel/rounding.h"
#include "platform/c_number.h"
#include "view/bar_commands.h"
#include "view/command_router.h"
#include "view/editor_context.h"
#include "view/snap.h"
#include "view/tool_host.h"
#include "view/tool_ids.h"
#include "view/tool_table.h"
#include "view/tool_selector.h"
#include "view/view_globals.h"

namespace sq5 {

namespace {


// 0 and the value when the text is a number the check accepts.
bool ParseNumber(const std::string& text, bool signedValue, double* value) {
  // The length limit comes before the narrowing to int and keeps overlong text away from the
  // number checks.
  if (text.empty() || text.size() > 64) return false;
  const int n = static_cast<int>(text.size());
  if (!(signedValue ? ParseDecimalText(text.c_str(), n) : IsDecimalText(text.c_str(), n)))
    return false;
  *value = AtofC(text.c_str());
  return true;
}

// Shared by the move and angle fields. An allowed empty field returns 0 without writing *value, so
// the caller must already hold a sensible number there.
int CheckSigned(const std::string& text, bool emptyAllowed, double low, double high,
                int rangeMessage, double* value) {
  if (text.empty()) return emptyAllowed ? 0 : kMsgRealNumber;
  double v = 0;
  if (!ParseNumber(text, true, &v)) return kMsgRealNumber;
  // Both limits are inclusive: an angle of 180 or -180 passes, 180.5 gives the range message.
  if (v < low || v > high) return rangeMessage;
  *value = v;
  return 0;
}

}  // namespace

int CheckBitmapPath(const std::string& path) {
  // The last dot in the whole path counts, even one in a folder name: "a.b/c" yields the extension
  // "b/c" and is refused. Mixed case such as ".Bmp" is refused too.
  const size_t dot = path.rfind('.');
  if (path.empty() || dot == std::string::npos) return kMsgBmpSpecifyFile;
  const std::string ext = path.substr(dot + 1);
  return ext == "bmp" || ext == "BMP" ? 0 : kMsgBmpSpecifyFile;
}

std::string FolderOfPath(const std::string& path) {
  // A file directly under the root, "/x.bmp", gives an empty folder, the same result as a path
  // without a slash.
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

std::string InitialBitmapFolder() {
  std::string folder = g_BitmapUnderlay.lastFolder;
  if (folder.empty()) folder = GetHdDataFolder();
  // The emptiness test must come first, since back() on an empty string is undefined. With no
  // folder known at all the result is "/".
  if (folder.empty() || folder.back() != '/') folder += '/';
  return folder;
}

std::string BrowseFolder(const std::string& field, const std::string& initial) {
  const std::string& text = field.empty() ? initial : field;
  // A trailing slash is dropped, so "/data/in/" opens "/data/in", and "/data/in/a.bmp" opens the
  // same folder.
  const size_t slash = text.rfind('/');
  return slash == std::string::npos ? text : text.substr(0, slash);
}

std::string TypedBitmapPath(const std::string& field, const std::string& initial) {
  // With `initial` "/data/" and the field "/data//home/a.bmp", the character after the prefix is
  // "/", so "/home/a.bmp" is returned. The size test keeps that index inside the field.
  if (!initial.empty() && field.size() > initial.size() && field.compare(0, initial.size(), initial) == 0 &&
      field[initial.size()] == '/')
    return field.substr(initial.size());
  return field;
}

int CheckZoomField(const std::string& text, double* value) {
  double v = 0;
  if (!ParseNumber(text, false, &v)) return kMsgPositiveReal;
  // The limits are percentages, so the zoom factors later stored by ApplyZoomDialog lie between
  // 0.1 and 10.
  if (v < 10 || v > 1000) return kMsgScaleRange;
  *value = v;
  return 0;
}

int CheckMoveField(const std::string& text, bool emptyAllowed, double* value) {
  return CheckSigned(text, emptyAllowed, -16384, 16383, kMsgCoordinateLimit, value);
}

int CheckAngleField(const std::string& text, bool emptyAllowed, double* value) {
  return CheckSigned(text, emptyAllowed, -180, 180, kMsgAngleRange, value);
}

int CheckSizeField(const std::string& text, int mode, double* value) {
  double v = 0;
  if (!ParseNumber(text, false, &v)) return kMsgPositiveReal;
  if (mode == 1 && (v < 0.001 || v > 2147500000000.0)) return kMsgBmpMmRange;
  // The lower limit still gives a usable resolution: 0.025 dpi is about 0.98 pixels per metre,
  // which rounds to 1 and not to 0, the value that stands for no resolution.
  if (mode == 0 && (v < 0.025 || v > 54546084.634)) return kMsgBmpDpiRange;
  *value = v;
  return 0;
}

// A delta of 0 also steps up. The result is not held to the field's range; that is left to the
// field checks.
double StepValue(double value, int delta) { return delta <= 0 ? value + 1 : value - 1; }

std::string FormatValue(double value, int decimals) {
  char text[64];
  std::snprintf(text, sizeof text, "%.*f", decimals, value);
  return text;
}

int CheckBitmapOperationAllowed(int operation) {
  // These states block every operation, showing and closing included; the layer test below lets
  // showing through.
  if (g_ShowTensionColours == 1 || g_ShowPresserColours == 1 || g_DistanceMode == 1 ||
      g_ToolState == kStateRotate || g_ToolState == kStateSewingOrderWindow ||
      g_ToolState == kStateNeedlePointTrace || IsCommandMoveCopy())
    return kMsgBusyEditing;
  if (operation != kBmpOpShow && g_ActiveLayer == 2) return kMsgNotOnLayer2;
  return 0;
}

int BitmapButtonChecks(int operation) {
  // Order matters: these refusals return before anything has changed. The tools are released only
  // after both pass, so a refusal for a missing or hidden picture further down still leaves them
  // released.
  if (g_PointerActive == 1) return kMsgBusyEditing;
  if (const int k = CheckBitmapOperationAllowed(operation); k != 0) return k;
  // Release the tools for the bitmap.
  ReleaseAllTools(0);
  if (EditDocumentIsEmpty()) sq5::PublishDocumentData(1);
  ResetToolState(2);
  const BitmapUnderlayState& s = g_BitmapUnderlay;
  // Reading and showing need no picture in memory, so they skip the loaded and hidden tests.
  if (operation == kBmpOpRead || operation == kBmpOpShow) return 0;
  if (s.loaded != 1) return kMsgBmpNotLoaded;
  // A hidden picture can still be closed, but not edited or saved.
  if (operation != kBmpOpClose && s.hidden == 1) return kMsgBmpNotShown;
  return 0;
}

void ApplyZoomDialog(double percentX, double percentY, int sameRatio) {
  BitmapUnderlayState& s = g_BitmapUnderlay;
  s.directEntry = 1;
  // The kind tells which action the stored values belong to: 0 zoom, 1 move, 2 rotate.
  s.registrationKind = 0;
  s.zoomPercentX = percentX;
  s.zoomPercentY = percentY;
  // 150 percent is stored as the factor 1.5; RunBitmapZoom tests the factors, not the percentages.
  s.zoomFactorX = percentX / 100;
  s.zoomFactorY = percentY / 100;
  s.sameRatio = sameRatio;
}

void ApplyMoveDialogMouse() {
  BitmapUnderlayState& s = g_BitmapUnderlay;
  s.directEntry = 0;
  // With the mouse, the values come from points picked later, so the tool state changes here and
  // the step count starts again from 0.
  g_ToolState = kStateBitmapRegistration;
  s.registrationStep = 0;
  s.finishPending = 0;
  s.registrationKind = 1;
}

void ApplyMoveDialogDirect(double mmX, double mmY) {
  BitmapUnderlayState& s = g_BitmapUnderlay;
  s.directEntry = 1;
  s.moveMmX = mmX;
  s.moveMmY = mmY;
  s.registrationKind = 1;
}

void ApplySpinDialogMouse() {
  ApplyMoveDialogMouse();
  // Set after the call, because the shared mouse set-up leaves the kind at 1.
  g_BitmapUnderlay.registrationKind = 2;
}

void ApplySpinDialogDirect(double angle) {
  BitmapUnderlayState& s = g_BitmapUnderlay;
  s.directEntry = 1;
  s.dialogAngle = angle;
  s.rotationAngle = angle;
  s.registrationKind = 2;
}

int ApplySizeDialog(int mode, double x, double y, int* failedField) {
  BitmapUnderlayState& s = g_BitmapUnderlay;
  // A full copy, not a reference: the calculations below overwrite the live fields before
  // ApplyPixelSize has judged them.
  const BitmapUnderlayState kept = s;
  if (mode == 1) {
    s.sizeMmX = x;
    s.sizeMmY = y;
    g_BackgroundBitmap.ComputeResolutionFromSize(x, y);
  } else {
    // Dots per inch become pixels per metre: 300 / 2.54 * 100 is 11811.02, stored as 11811.
    const double px = x / 2.54 * 100, py = y / 2.54 * 100;
    // A value too large for int is stored as 0, and ComputeSizeFromResolution then leaves the
    // millimetre sizes alone.
    s.pixelsPerMetreX = px < 2147483647.0 ? RoundHalfAway(px) : 0;
    s.pixelsPerMetreY = py < 2147483647.0 ? RoundHalfAway(py) : 0;
    g_BackgroundBitmap.ComputeSizeFromResolution(s.pixelsPerMetreX, s.pixelsPerMetreY);
  }
  // Anything but 1 is a refusal, and the size, resolution and view size fields go back together so
  // that they still agree with each other.
  if (ApplyPixelSize(failedField) == 1) return 1;
  s.sizeMmX = kept.sizeMmX;
  s.sizeMmY = kept.sizeMmY;
  s.pixelsPerMetreX = kept.pixelsPerMetreX;
  s.pixelsPerMetreY = kept.pixelsPerMetreY;
  s.pixelViewSizeX = kept.pixelViewSizeX;
  s.pixelViewSizeY = kept.pixelViewSizeY;
  return 0;
}

namespace {

// The undo copy before an edit: false when the edit stops (a failure is
// reported; only a lack of memory stops).
bool WriteUndoCopy() {
  const int result = BeginBitmapEdit();
  if (result != 0) ReportBitmapError("");
  // Any other failure is reported, but the edit goes on.
  return result != -1;
}

void DropAfterFailure() {
  // The code is held across the discard so that the report afterwards names the failure that
  // caused it.
  const int code = g_BackgroundBitmap.error;
  DiscardBackgroundBitmap();
  g_BackgroundBitmap.error = code;
  ReportBitmapError("");
}

}  // namespace

void RunBitmapZoom() {
  BitmapUnderlayState& s = g_BitmapUnderlay;
  if (!WriteUndoCopy()) return;
  // 100 percent gives exactly 1.0, so the comparison is exact. The undo copy has already been
  // taken by then.
  if (s.zoomFactorX == 1.0 && s.zoomFactorY == 1.0) {
    HostRedraw();
    return;
  }
  if (g_BackgroundBitmap.CanZoomBitmap() == 0) {
    HostMessage(kMsgBmpReductionLimit);
    // The picture was not changed, so there is nothing to undo.
    s.undoAvailable = 0;
  } else if (g_BackgroundBitmap.ZoomBitmap() == 0) {
    DropAfterFailure();
  }
  HostRedraw();
}

void RunBitmapMoveDirect() {
  BitmapUnderlayState& s = g_BitmapUnderlay;
  ComputeBitmapDisplaySize();
  if (!WriteUndoCopy()) return;
  // A zoom of 0 would divide by zero below; 1 is used in its place.
  const double zoom = g_Zoom != 0 ? g_Zoom : 1;
  // Millimetres become metres, then view units: at 4000 units per metre and zoom 2, a move of 25
  // mm gives 4000 / 1000 * 25 / 2 = 50.
  const double x = s.viewUnitsPerMetreX / 1000 * s.moveMmX / zoom;
  const double y = s.viewUnitsPerMetreY / 1000 * s.moveMmY / zoom;
  int dx = RoundHalfAway(x), dy = RoundHalfAway(y);
  // Snapping follows rounding and may bring a small move back to 0, in which case nothing is moved
  // or repainted.
  if (g_GridSnap == 1) SnapToGrid(&dx, &dy);
  s.moveOffsetX = dx;
  s.moveOffsetY = dy;
  if (dx != 0 || dy != 0) {
    MoveBitmapCentre();
    HostRedraw();
  }
}

void RunBitmapRotateDirect() {
  BitmapUnderlayState& s = g_BitmapUnderlay;
  if (!WriteUndoCopy()) {
    HostRedraw();
    return;
  }
  // An angle of 0 skips the rotation, though the undo copy has been written and the view is still
  // repainted.
  if (s.rotationAngle != 0) {
    UpdateBitmapScale();
    if (g_BackgroundBitmap.RotateBitmap() == 0) DropAfterFailure();
  }
  HostRedraw();
}

void StartBitmapRegistration(int kind) {
  HostLockToolbars(1);
  HostLockMenus(1);
  HostShowGuidance(kind == 2 ? 2 : 0);
  ResetPointInputState(1);
}

void RunBitmapUndo() {
  BitmapUnderlayState& s = g_BitmapUnderlay;
  if (s.undoAvailable != 1) {
    HostMessage(kMsgBmpCannotUndo);
    return;
  }
  if (g_BackgroundBitmap.SaveOrRestoreUndo(1) != 0) {
    ReportBitmapError("");
  } else {
    // The restored picture may differ in size from the edited one, so the scale is worked out
    // again.
    UpdateBitmapScale();
  }
  // Cleared after success and failure alike: there is one level of undo.
  s.undoAvailable = 0;
  HostRedraw();
}

bool RunBitmapShow(bool checked) {
  BitmapUnderlayState& s = g_BitmapUnderlay;
  s.hidden = checked ? 0 : 1;
  HostRedraw();
  return checked;
}

int RunBitmapSave() {
  int x = 0, y = 0;
  const int result = SaveBackgroundBitmap(g_BitmapUnderlay.savePath, &x, &y, 0);
  // Only a saved picture moves the pattern's remembered centre.
  if (result == 0) g_PatternSettings.bitmapPosition = {x, y};
  return result;
}

}  // namespace sq5
