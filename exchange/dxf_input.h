// The core of the DXF input options dialog (CThumbnailDlg): the layer
// list with one thumbnail per layer, the initial values, and what OK
// checks and stores. The Qt dialog (exchange/ui) only shows these. The
// needle-drop fields and their enabling are those of the PLT input dialog
// (same controls, same checks).
#pragma once

#include <string>
#include <vector>

#include "exchange/dxf_import.h"
#include "exchange/plt_input.h"

namespace sq5 {

// Control ids of the dialog (template 1320) beyond the shared needle-drop
// controls (kPltNeedleYes ... kPltAngle, kPltHelp) and position radios.
enum DxfInputControl : int {
  kDxfLayerList = 1321,
  kDxfSelectAll = 453,
  kDxfClearAll = 457,
  kDxfOrderYes = 1324,
  kDxfOrderNo = 1325,
  kDxfCornerYes = 1326,
  kDxfCornerNo = 1327,
  kDxfImageLayerList = 1341,
  kDxfImageSelectAll = 454,
  kDxfImageClearAll = 458,
};
inline constexpr int kDxfInputTemplate = 1320;
inline constexpr int kDxfHelpTopic = 27006;

// What the dialog shows: the PLT dialog's values (inputOrigin is the
// position, reorder the element order, ticked one per layer) and the
// spline-corner choice.
struct DxfInputValues : PltInputValues {
  int corner = 0;  // radio 1326/1327
  std::vector<bool> imageTicked;  // one per layer: read as a picture
};

// The distinct layer names: those of the shapes in order, then those of
// the point shapes; compared byte for byte.
std::vector<std::string> DxfLayerList(const DxfDrawing& drawing);

// The radios from the option globals, the fields from the sewing
// condition's pitch, the model's largest speed and the judgement angle,
// every layer ticked (none as a picture).
DxfInputValues InitialDxfInputValues(const DxfDrawing& drawing, const PltInputLimits& limits);

// OK: the needle-drop fields checked (when needle drops are on) and
// stored with the options; the ticked layers into choices, and the layers
// ticked as a picture among them. 0: close; 1:
// stay open (*failedControl the field to focus, 0 when no layer is ticked:
// no message then).
int AcceptDxfInput(void* owner, const DxfInputValues& values, const PltInputEnables& enables,
                   const PltInputLimits& limits, const std::vector<std::string>& layers,
                   DxfChoices* choices, int* failedControl);

// One thumbnail per layer of DxfLayerList, all on the scale of the whole
// drawing, each shape drawn along its needle points (the current sewing
// pitch is left alone).
std::vector<PltPreview> MakeDxfThumbnails(const DxfDrawing& drawing, int resolution);

// The dialog, installed by the window side: shows the drawing's layers and
// the options; false when the user cancels.
using DxfInputDialogFunction =
    std::function<bool(const DxfDrawing& drawing, const PltInputLimits& limits, DxfChoices* choices)>;
extern DxfInputDialogFunction g_DxfInputDialogWindow;

// How an import of the editor chooses for doc's model: the dialog when one
// is installed, else every layer with the options as they stand.
DxfAsk ChooseDxfInput(const CVRD42KDoc& doc);

}  // namespace sq5
