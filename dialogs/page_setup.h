// The field rules of the page set-up dialog and of the machine-command
// print selection. The page set-up belongs to the pattern (the print
// members of g_PatternSettings, stored in the pattern file); the command
// print flags belong to the program ([MCN_OUT_DLG] of the settings file).
#pragma once

#include <cstdint>
#include <string>

#include "app/pattern_header.h"
#include "app/settings.h"

namespace sq5 {

// Control ids of the page set-up dialog.
enum PageSetupControl {
  kPsMarginTop = 400,
  kPsMarginLeft = 420,
  kPsMarginRight = 423,
  kPsMarginBottom = 408,
  kPsGridSpacing = 427,
};

// What the dialog shows and edits.
struct PageSetupForm {
  int paperIndex = -1;        // 0 A4, 1 B4, 2 A3, -1 none
  int orientationIndex = 1;   // 0 portrait, 1 landscape
  int axes = 1, editArea = 1, needlePoints = 1, managementInfo = 1;  // 1 print
  int colourIndex = 1;        // 0 colour, 1 monochrome
  int grid = 1;
  int gridShapeIndex = 0;     // 0 crosses, 1 lattice
  int sewingWidthIndex = 1;   // combo entry, width - 1
  int shapeWidthIndex = 0;
  std::string top, left, right, bottom, spacing;
  uint32_t gridColour = 0;
};

PageSetupForm LoadPageSetupForm(const PatternSettings& settings);

// The up-down arrows of a margin (delta <= 0 raises by 1 mm, > 0 lowers):
// 0 with the new text; else the error-table message (5 not a positive
// integer, 272 outside 0..50) and the text unchanged.
int StepMargin(std::string* text, int delta);
// The arrows of the grid spacing (by 0.1 mm): 0, or message 4 (not a
// decimal) or 486 (outside 0.1..1000).
int StepGridSpacing(std::string* text, int delta);

// OK: checks in order (empty fields, the margins top, bottom, left, right,
// the spacing) and stores into `settings`. 0 when stored; else the failing
// field's control id (or -1 for an empty field) with the message in
// `message`. Nothing is stored on failure.
int CommitPageSetupForm(const PageSetupForm& form, PatternSettings* settings, int* message);

// The command print selection: OK copies the 45 flags into g_McnPrintFlags
// and writes each to [MCN_OUT_DLG] under its key, in index order.
void CommitMcnPrintFlags(const int (&flags)[kMcnPrintFlagCount]);

}  // namespace sq5
