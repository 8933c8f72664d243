// What the settings resets and the start-up step need of the view and the
// template code: one provider each (platform/providers.h), installed by
// those modules at start-up. The placeholders do nothing, so the settings
// code runs on its own (and in tests). The end of the view's editing-state
// reset and the end of the editor reset are told as StateReset notices
// (app/notifications.h: kEditingStateReset, the keyboard switches go back;
// kEditorGlobalsReset, the frame ends its input, the template data goes).
#pragma once

#include "platform/providers.h"

namespace sq5 {

// The view's share of ResetEditorGlobals, before the settings' own resets.
class EditingStateResetProvider : public Provider {
 public:
  // The tool state and sub-tool, the key flags, the current medium, file
  // kinds and document paths, the view state (extents, centres, pointer,
  // snap and pick state, point markers and the point selection), the
  // current element and the element lists; with partial 0 also the
  // switches that otherwise survive a close (the edit options).
  virtual void ResetEditingState(int partial) = 0;
};

// The template code's share of LoadMachineOutputSettings.
class TemplateStateProvider : public Provider {
 public:
  // The template state at its start values.
  virtual void InitTemplateState() = 0;
};

// Without a view nothing of the editing state is reset.
class PlaceholderEditingStateResetProvider final : public EditingStateResetProvider {
 public:
  bool IsPlaceholder() const override { return true; }
  void ResetEditingState(int) override {}
};

// Without the template code there is no template state.
class PlaceholderTemplateStateProvider final : public TemplateStateProvider {
 public:
  bool IsPlaceholder() const override { return true; }
  void InitTemplateState() override {}
};

SQ5_PROVIDER(EditingStateResetProvider, PlaceholderEditingStateResetProvider, "editing state reset");
SQ5_PROVIDER(TemplateStateProvider, PlaceholderTemplateStateProvider, "template state");

}  // namespace sq5
