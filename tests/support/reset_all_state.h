// ResetAllState(): every subsystem's process-wide state back to its start
// values, for the set-up and tear-down of every fixture. It runs the resets
// the state files registered (platform/state_reset.h), so a field added to
// a state struct, or a new struct whose file registers its reset, is reset
// here without touching any fixture. A fixture never resets globals of its
// own; it sets up what it needs after this call.
#pragma once

#include "platform/state_reset.h"

namespace sq5_test {

inline void ResetAllState() { sq5::ResetRegisteredState(); }

}  // namespace sq5_test
