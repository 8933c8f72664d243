// The buttons of the machine-data preview bars and the page set-up of the
// print preview. While a preview is shown, the previewed pattern sits in
// the edit document and the pattern edited before waits in the preview work
// file and in the saved editor state; the bar steps through the preview
// list (next, previous), keeps the shown pattern (open) or goes back to the
// pattern of before and to the device's pattern list (back).
#pragma once

#include <cstdint>
#include <string>

#include "view/view_globals.h"

// Pattern number (slot) of the current machine-data file for the two ROM
// image kinds, 0 for every other kind; the preview sets it to the number it
// asks the ROM writer for.
inline int& g_DataFileFlag = g_ViewState.dataFileFlag;

namespace sq5 {

// Control ids of the preview bars and the commands they send.
enum PreviewBarControl {
  kBtnPreviewOpen = 720,
  kBtnPreviewBack = 721,
  kBtnPreviewPrev = 722,
  kBtnPreviewNext = 723,
  kCmdChangeReference = 633,
  kCmdEndDigitizer = 631,
};

// Template of the page set-up dialog.
inline constexpr int kPageSetupDialog = 1053;

// The preview work file: the work folder, "/MisPreview", the instance
// number as three digits and ".tmp". Empty when the path does not fit a
// path buffer.
std::string PreviewWorkFilePath();

// The file name of `path` with its number part (the last run of digits
// before the extension) replaced by `number` in decimal, the folder and
// extension kept; false when the name has no number part or the result
// does not fit `size` bytes.
bool ReplacePatternNumber(const char* path, int number, char* out, size_t size);

// Next (723) and previous (722) of the browse bar.
void OnPreviewNext();
void OnPreviewPrev();
// Back (721): the pattern of before, then the device's pattern list.
void OnPreviewBack();
// OK / Open (720): the previewed pattern becomes the edited pattern.
void OnPreviewOpen();
// Whether a preview-bar button is enabled (722 and 723 follow the list).
bool PreviewButtonEnabled(int id);
// Page set-up from the print preview (1313).
void OnPreviewPageSetup();

// The print settings of the application's default printer, the fields the
// printing copies into the printer's device mode. Filled from the pattern's
// print settings by the page set-up.
struct DefaultPrinterSettings {
  int16_t orientation = 0;  // 1 portrait, 2 landscape
  int16_t paperSize = 0;    // 9 A4, 12 B4, 8 A3
  int16_t colour = 0;       // 2 colour, 1 monochrome
};
DefaultPrinterSettings& DefaultPrinter();

// Installs the handlers of 633, 631, 720 to 723 and 1313.
void RegisterBarPreviewCommands();

}  // namespace sq5

// Brings back the pattern edited before the preview (from the preview work
// file) and the editor state saved with it. Returns 0 when it was brought
// back, 1 when the program fell back to a new empty document.
int RestoreBrowsedDocument();
// Sends the input command of the browse source again so that the user is
// back at the device's (or the templates') pattern list.
void ResumeBrowseInput();
