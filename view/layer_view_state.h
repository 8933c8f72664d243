// The view's and the tools' share of the two-layer editing: the edit state
// each layer keeps while the other one is edited, the end of an input
// before a layer change, and the refresh of the view and the menus after
// the switch. Installed as the layer engine's LayerViewStateProvider
// (app/layers.h).
#pragma once

namespace sq5 {

// Installs the provider and subscribes the view to the layer switch.
void InstallLayerViewHooks();

// Ends the input in progress before a mode or layer change.

// Forgets both stored edit states (a new start, tests).
void ResetLayerViewStates();

}  // namespace sq5
