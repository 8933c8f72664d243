// One reset of the process-wide state for test fixtures: every subsystem's
// state struct back to a fresh value, so that a global added to a struct is
// reset without touching any fixture. Suites that link the view call
// ResetAllState(); suites below the view call ResetAppState().
#pragma once

#include "app/current_setting_block.h"
#include "app/document_globals.h"
#include "app/editor_globals.h"
#include "app/pattern_header.h"
#include "app/settings.h"

namespace sq5_test {

// The settings, undo, layer, current-setting, pattern-settings, document
// and instance state of app/.
inline void ResetAppState() {
  ResetSettingsGlobals();  // settings, undo records, editor state
  sq5::ResetCurrentSettingBlock();
  g_PatternSettings = PatternSettings{};
  g_Layer1PatternSettings = PatternSettings{};
  g_Layer2PatternSettings = PatternSettings{};
  g_DocumentState = DocumentState{};
  g_InstanceState = InstanceState{};
}

}  // namespace sq5_test

