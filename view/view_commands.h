// The view's own command handlers that are not tool selection: the
// condition dialogs, undo and redo, cut, copy and paste, the popup commands
// and the windows of other modules. Registered with the command router.
#pragma once

#include "app/pattern_header.h"

namespace sq5 {

// Template ids of the modal dialogs these commands run.
enum ViewDialogTemplate {
  kDlgDeviceSettings = 108,   // ENV_DLG
  kDlgPitchLimits = 110,      // JYO_DLG
  kDlgNeedleOrder = 106,      // HRI_DLG
  kDlgElementOrder = 107,     // YSO_DLG
  kDlgDisplayColours = 380,   // IROKAE_DLG
  kDlgVersion = 187,          // VER_DLG
  kDlgSewingConditions = 111, // NUI_DLG
};

// Sewing conditions (1148): the dialog, then the corrections of commands
// that no longer fit the model, then the bars show the new values.
void OnSewingConditions();
// Show extents (1212): the sewing elements' box around the edited layer's
// origin in mm, or message 76 without sewing data.
void OnShowExtents();

// Zoom in (1213: to the rubber band when one is shown, else one step about
// the window centre), zoom out (1214, one step), both after the extents
// grew to the data, and the initial display (1215: the canvas fills the
// window and the extents are recomputed). The point markers are reset.
void OnZoomCommand(int id);

// Needle-point display (1257): the user's switch g_NeedlePointDisplay
// toggles; the points stay shown while the current tool needs them.
void OnNeedlePointDisplay();
// Needle-point trace (1315): message 76 without sewing data, else the
// tools are released and the trace window opens.
void OnNeedlePointTrace();

// Whether two settings blocks differ in their page set-up members (the
// page set-up is part of the pattern).
bool PageSetupDiffers(const PatternSettings& a, const PatternSettings& b);
// Page set-up (1280): the tool state is reset and the page set-up dialog
// runs; a change marks the pattern modified.
void OnPageSetup();

// Installs the handlers (idempotent).
void RegisterViewCommandHandlers();

}  // namespace sq5

void OnEditUndo();
void OnEditRedo();
void OnEditPaste();
