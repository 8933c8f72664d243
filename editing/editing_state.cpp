#include "editing/editing_state.h"

namespace sq5 {

EditingState g_EditingState;

void ResetEditingState() { g_EditingState = EditingState{}; }

}  // namespace sq5
