// What the bitmap window and its dialogs decide, without Qt: the field
// rules of the read, save, zoom, move, rotate and size dialogs, the checks
// before each button of the window, and the actions after a dialog's OK.
// Results are message numbers (0: passed) so the window shows the text.
#pragma once

#include <string>

namespace sq5 {

// Operations of the window's buttons (CheckBitmapOperationAllowed).
enum BitmapOperation {
  kBmpOpRead = 0,
  kBmpOpZoom = 1,
  kBmpOpMove = 2,
  kBmpOpRotate = 3,
  kBmpOpUndo = 4,
  kBmpOpShow = 5,
  kBmpOpSave = 6,
  kBmpOpClose = 7,
};

// Help topics of the window and its dialogs.
inline constexpr int kBitmapWindowHelpTopic = 28001;
inline constexpr int kBitmapReadHelpTopic = 28002;
inline constexpr int kBitmapSizeHelpTopic = 28003;
inline constexpr int kBitmapZoomHelpTopic = 28004;
inline constexpr int kBitmapMoveHelpTopic = 28005;
inline constexpr int kBitmapRotateHelpTopic = 28006;
inline constexpr int kBitmapSaveHelpTopic = 28008;

// A path for the read and save dialogs: 0 when it ends in ".bmp" or
// ".BMP", else 405.
int CheckBitmapPath(const std::string& path);
// The folder part of a path (before its last "/"), empty when none.
std::string FolderOfPath(const std::string& path);
// The dialogs' initial folder: the last one chosen, else the data folder,
// with a trailing "/".
std::string InitialBitmapFolder();
// The folder a browse button opens: the text before the last "/" of the
// field (or the initial text when it is empty), or the whole text.
std::string BrowseFolder(const std::string& field, const std::string& initial);
// The path of a read or save dialog's path field, which opens holding
// `initial` (a folder and "/"): an absolute path typed after that folder
// is taken as it stands; any other text is the path.
std::string TypedBitmapPath(const std::string& field, const std::string& initial);

// Field checks: 0 and the value, or the message number. An empty field is
// refused except where `emptyAllowed` (the move and rotate dialogs while
// typing).
int CheckZoomField(const std::string& text, double* value);
int CheckMoveField(const std::string& text, bool emptyAllowed, double* value);
int CheckAngleField(const std::string& text, bool emptyAllowed, double* value);
// mode 0 dpi, 1 millimetres.
int CheckSizeField(const std::string& text, int mode, double* value);
// An up-down press on a zoom, move or angle value: delta <= 0 adds 1.
double StepValue(double value, int delta);
std::string FormatValue(double value, int decimals);

// 0, 531 or 516: whether the window's operation may run now.
int CheckBitmapOperationAllowed(int operation);
// The checks before a button of the window, in order, ending with the
// release of the tools; 0 passed, else the message to show.
int BitmapButtonChecks(int operation);

// After the dialogs' OK.
void ApplyZoomDialog(double percentX, double percentY, int sameRatio);
void ApplyMoveDialogMouse();
void ApplyMoveDialogDirect(double mmX, double mmY);
void ApplySpinDialogMouse();
void ApplySpinDialogDirect(double angle);
// The size dialog's values (mode 0 dpi, 1 mm): 1 applied; 0 refused (message
// 419 shown, the kept values back, `failedField` 0 X or 1 Y).
int ApplySizeDialog(int mode, double x, double y, int* failedField);

// The window's actions after their dialog (each repaints where it should).
// The zoom: 0 done or stopped. Reports its own failures.
void RunBitmapZoom();
void RunBitmapMoveDirect();
void RunBitmapRotateDirect();
void StartBitmapRegistration(int kind);
void RunBitmapUndo();
// Show check: the new state; false when it sprang back.
bool RunBitmapShow(bool checked);
// Save to the save dialog's path: the saver's result (the centre is stored
// in the pattern's settings on success).
int RunBitmapSave();

}  // namespace sq5
