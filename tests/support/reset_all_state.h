// ResetAllState(): the app state and the view state back to their start
// values, for the fixtures of suites that link the view.
#pragma once

#include "tests/support/reset_state.h"
#include "view/view_globals.h"

namespace sq5_test {

inline void ResetAllState() {
  ResetAppState();
  sq5::ResetViewGlobals();  // a fresh ViewState
}

}  // namespace sq5_test
