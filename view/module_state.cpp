/*
 * Defines the single ModuleState instance and registers its return to start values.
 */
#include "view/module_state.h"

#include "platform/state_reset.h"

ModuleState g_ModuleState;

namespace {
const sq5::StateReset kModuleReset("view/modules", sq5::kStateOrderView,
                                   [] { g_ModuleState = ModuleState{}; });
}  // namespace
