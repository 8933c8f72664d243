/*
 * Holds the editing tools' shared state and registers its reset, which also refills the shared
 * input points with zeros.
 */
#include "editing/editing_state.h"

#include "platform/state_reset.h"

namespace sq5 {

EditingState g_EditingState;

void ResetEditingState() {
  g_EditingState = EditingState{};
  SharedInputPoints().assign(kMaxInputPoints + 2, IntPoint{0, 0});
}

namespace {
const StateReset kEditingReset("editing/editing", kStateOrderEditing, [] { ResetEditingState(); });
}  // namespace

}  // namespace sq5
