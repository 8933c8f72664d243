// What the settings resets and the start-up step ask of the view, the
// tools, the frame and the input, template and import code. Those modules
// install their part at start-up; an empty hook is skipped, so the settings
// code runs on its own (and in tests).
#pragma once

#include <functional>

class CLAY2Doc;

struct SettingsHooks {
  // ResetEditorGlobals, before its own resets: the tool state and sub-tool,
  // the keyboard dialog and key flags, the current medium, file kinds and
  // document paths, the transformation settings, the view state (extents,
  // centres, pointer, snap and pick state, point markers and the point
  // selection), the current element and the element lists; with partial 0
  // also the switches that otherwise survive a close (the add-needle-point
  // position and the other condition switches).
  std::function<void(int partial)> resetEditingState;
  // Whether a file preview is shown (the layer offset is then kept).
  std::function<bool()> isPreviewShown;
  // When the editor has its frame: hide the digitizer bar, end a pending
  // two-point pick and close the digitizer port.
  std::function<void()> endFrameInput;
  // Clear the picked element and reset the template data.
  std::function<void()> resetTemplateData;

  // LoadMachineOutputSettings.
  std::function<void()> initTemplateState;
  std::function<CLAY2Doc*()> createLayer2Document;
  // The HPGL, DXF and image-layer import values and the raster image layer.
  std::function<void()> resetImportState;
  std::function<void()> initPointSelection;

  // ResetDialogDefaults: the saved editor-state records of a file preview.
  std::function<void()> resetSavedStateRecords;
};

extern SettingsHooks g_SettingsHooks;
