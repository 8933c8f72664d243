// What the settings resets and the start-up step ask of the view, the
// tools and the template code. Those modules install their part at
// start-up; an empty hook is skipped, so the settings code runs on its own
// (and in tests). The end of the editor reset is told as the StateReset
// notice (app/notifications.h): the frame ends its input, the template
// data goes.
#pragma once

#include <functional>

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

  // LoadMachineOutputSettings.
  std::function<void()> initTemplateState;
};

extern SettingsHooks g_SettingsHooks;
