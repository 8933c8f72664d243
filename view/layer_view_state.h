// The view's and the tools' share of the two-layer editing: the edit state
// each layer keeps while the other one is edited, the end of an input
// before a layer change, and the refresh of the view and the menus after
// the switch. Installed into the layer engine's hooks.
#pragma once

namespace sq5 {

void InstallLayerViewHooks();

// Ends the input in progress before a mode or layer change.

// Forgets both stored edit states (a new start, tests).
void ResetLayerViewStates();

}  // namespace sq5
