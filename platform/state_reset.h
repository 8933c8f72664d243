// The one way back to the start values of the process-wide state. Each
// subsystem keeps its state in structs with one instance each (the `g_`
// names are references into them); the file that defines an instance also
// registers here how it goes back to its start value, normally by assigning
// a fresh struct. ResetRegisteredState() runs every registered reset, so a
// field added to a struct is reset without touching any caller, and a new
// struct is reset as soon as its file registers it.
//
// Only state is registered: values the editor changes while it runs.
// Wiring that a higher layer or a window installs (hooks, handlers,
// providers, pointers to open windows) is not state and is not reset here.
#pragma once

#include <string>
#include <vector>

namespace sq5 {

// Registers a reset at static initialisation:
//   const StateReset kReset("view/zoom", kStateOrderView, [] { ... });
// `order` is the subsystem's place in the layer order; resets run lowest
// first, so a higher subsystem's reset may rely on the lower ones done.
class StateReset {
 public:
  StateReset(const char* name, int order, void (*reset)());
};

inline constexpr int kStateOrderPlatform = 0;
inline constexpr int kStateOrderKernel = 10;
inline constexpr int kStateOrderApp = 20;
inline constexpr int kStateOrderView = 30;
inline constexpr int kStateOrderEditing = 40;
inline constexpr int kStateOrderDialogs = 50;
inline constexpr int kStateOrderMachineData = 60;
inline constexpr int kStateOrderExchange = 70;
inline constexpr int kStateOrderInput = 80;
inline constexpr int kStateOrderTemplates = 90;
inline constexpr int kStateOrderUi = 100;

// Runs every registered reset, lowest order first (registration order
// within one order).
void ResetRegisteredState();

// The names of the registered resets, in the order they run.
std::vector<std::string> RegisteredStateNames();

}  // namespace sq5
