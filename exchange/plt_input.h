// The core of the PLT input dialog (CPLTInputDlg): its initial values, which
// controls the needle-drop choice enables, the page previews and what OK
// checks and stores. The Qt dialog (exchange/ui) only shows these.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "exchange/plt_import.h"

namespace sq5 {

// Control ids of the dialog (template 5008).
enum PltInputControl : int {
  kPltPageList = 1321,
  kPltSelectAll = 453,
  kPltClearAll = 457,
  kPltOriginPattern = 439,
  kPltOriginPlot = 442,
  kPltReorderYes = 1324,
  kPltReorderNo = 1325,
  kPltNeedleYes = 445,
  kPltNeedleNo = 447,
  kPltPitch = 400,
  kPltSpeed = 408,
  kPltEvenPitch = 450,
  kPltPitchPriority = 449,
  kPltShapePointYes = 452,
  kPltShapePointNo = 455,
  kPltAngle = 420,
  kPltHelp = 562,
};
inline constexpr int kPltInputTemplate = 5008;
inline constexpr int kPltHelpTopic = 27007;

// What the dialog shows and the user changes.
struct PltInputValues {
  int inputOrigin = 0;       // radio 439/442
  int needleDrops = 0;       // radio 445/447
  int pitchDivision = 0;     // radio 450/449
  int shapePointNeedle = 0;  // radio 452/455
  int reorder = 0;           // radio 1324/1325
  std::string pitchText, speedText, angleText;
  std::vector<bool> ticked;  // one per page
};

// The limits of the target model the values are checked against.
struct PltInputLimits {
  int minPitch = 100;   // 0.001 mm
  int maxPitch = 12700;
  int maxSpeed = 2500;  // stitches per minute
  int normalPitch = 0;  // the sewing condition's pitch, 0.001 mm
};

// Which controls are enabled.
struct PltInputEnables {
  bool pitch = true, speed = true, angle = false, polylineRadios = true;
};

// The field limits of an import into doc's model: its pitch range and
// largest speed, the sewing condition's pitch (2 mm when none is set).
PltInputLimits ImportInputLimits(const CVRD42KDoc& doc);
// The option and needle-drop fields of an import dialog as it opens: the
// radios given and the polyline options from their globals, the pitch
// ("%.3f" mm of the normal pitch), the largest speed and the judgement
// angle.
void InitNeedleDropValues(PltInputValues& values, int inputOrigin, int needleDrops, int reorder,
                          const PltInputLimits& limits);

// The radios from the option globals, the texts from the limits and the
// judgement angle, every page ticked.
PltInputValues InitialPltInputValues(const PltPlot& plot, const PltInputLimits& limits);

// The needle-drop handler: mode 0 "add" clicked, 1 "do not add", 2 "at
// every shape point" clicked, 3 "as the angle decides" clicked, 9 start.
PltInputEnables EnableNeedleDropControls(int mode, const PltInputValues& values,
                                         PltInputEnables current);

// The needle-drop fields (pitch, speed, and the judgement angle when the
// polyline radios are enabled and ask for it), shared with the DXF input
// dialog: false after the first failing field's message (*failedControl
// the field); true stores the polyline options and the current sewing
// pitch and speed and hands them back.
bool AcceptNeedleDropFields(void* owner, const PltInputValues& values, const PltInputEnables& enables,
                            const PltInputLimits& limits, int* pitch, int* speed, int* failedControl);

// OK: checks the numbers (showing the first failing field's message with
// owner as the parent), stores the options in the globals and the
// current sewing pitch and speed, and the ticked pages into choices.
// 0: close the dialog; otherwise the dialog stays open and *failedControl
// is the field to focus (0 when no page is ticked: no message then).
int AcceptPltInput(void* owner, const PltInputValues& values, const PltInputEnables& enables,
                   const PltInputLimits& limits, PltChoices* choices, int* failedControl);

// One page preview: 200 x 200 pixels, row by row from the top; 1 black,
// 0 grey.
struct PltPreview {
  static constexpr int kSize = 200;
  std::vector<uint8_t> black = std::vector<uint8_t>(kSize * kSize, 0);
  bool At(int column, int row) const { return black[static_cast<size_t>(row * kSize + column)] != 0; }
};

// The previews of every page, all on the scale of the whole plot, each
// shape drawn along the needle points of normal sewing at a pitch that
// suits its size (the current sewing pitch is left alone).
std::vector<PltPreview> MakePltPreviews(const PltPlot& plot);

// The dialog, installed by the window side (exchange/ui): shows the plot's
// pages and the options; false when the user cancels.
using PltInputDialogFunction =
    std::function<bool(const PltPlot& plot, const PltInputLimits& limits, PltChoices* choices)>;
extern PltInputDialogFunction g_PltInputDialog;

// How an import of the editor chooses for doc's model: the dialog when one
// is installed, else every page with the options as they stand and normal
// sewing at 2 mm (within the model's pitch range) at top speed.
PltAsk ChoosePltInput(const CVRD42KDoc& doc);

}  // namespace sq5
