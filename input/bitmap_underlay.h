// The background bitmap under the pattern: its place (centre, physical
// size at the current zoom), registration by mouse (tool state 40: move or
// rotate the picture by reference points clicked in the view), loading and
// saving it (also as the companion "<pattern>.BMP" of a pattern file), and
// discarding it. Entry points of the view, the frame, the file commands and
// the bitmap window; user-interface thread only, no Qt.
#pragma once

#include <string>

#include "input/bitmap_controller.h"

namespace sq5 {

// The view's visible area in view units (y up): left, right, top, bottom.
struct VisibleViewRect {
  int left = 0, right = 0, top = 0, bottom = 0;
};

// Template ids of the modal dialogs the core runs (the window layer
// registers them).
inline constexpr int kBmpSizeDialog = 363;

// The two entry points of the editor's input-aid provider: the file
// commands drop the picture (new, open, close, machine-data reads), command
// 1293 opens the bitmap window (input/ui/bitmap_window.h).
int DiscardBackgroundBitmap();

void ComputeBitmapDisplaySize();
int UpdateBitmapScale();
// The destination (view units) and source (pixels) rectangles, clipped to
// the visible area widened by one unit.
int ComputeBitmapScreenRect(const VisibleViewRect& visible);
void ClipBitmapToVisible(const VisibleViewRect& visible);
// Whether the picture is drawn now (loaded, shown, and more than two
// source pixels each way after clipping).
bool BitmapDrawable();

// Registration by mouse.
void OnBitmapRegistrationClick(int x, int y);
void ConfirmBitmapRegistration();
int EndBitmapRegistration();
// Registers the tool of state 40 and the bitmap as a companion file
// (app/companion_files.h).
void RegisterBitmapUnderlay();

// Writes the undo copy before an edit; on success marks the picture
// modified with undo available. The writer's result (0 written).
int BeginBitmapEdit();
void MoveBitmapCentre();
void RotateBitmapCentreAbout(int px, int py);
void SetBitmapModified(int modified);

// 0 read or cancelled; else failed and reported.
int LoadBackgroundBitmap(const std::string& path, int centreX, int centreY, int nameInMessage);
// 0 saved (centre out set); 1 failed; -1 out of memory. A companion save of
// no picture returns 0 and saves nothing.
int SaveBackgroundBitmap(const std::string& path, int* centreX, int* centreY, int companion);

// Shows the message of the controller's error (with the file name on a
// second line when given); code 0 shows nothing.
void ReportBitmapError(const std::string& fileName);
// The message number of an error code (0 when none).
int BitmapErrorMessage(int code);

// The dpi or size of the picture in pixel view sizes: 0 refused (message
// 419 shown, `failedField` 0 X, 1 Y), 1 applied.
int ApplyPixelSize(int* failedField);

// After a change of the machine resolution from `oldRes` to `newRes`.
void RescaleBitmapCentre(int oldRes, int newRes);

}  // namespace sq5
