// Installs the undo engine, the two-layer editing and the click selection
// into the view's service slots and the app's providers, and gives the
// engines of the application core what they ask of the view (the current
// element, the bars, the tool state). Called once when the view is made.
#pragma once

namespace sq5 {

void InstallEditingServices();

// Whether an input of a tool that holds the undo-limit message back runs:
// tool state 100 with sub-tool 12, or 100 or 120 with sub-tool 41, 46, 47
// or 48.
bool UndoLimitMessageHeldBack();

}  // namespace sq5
