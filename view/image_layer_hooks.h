// The picture under the pattern that a DXF import makes, as the view sees
// it: the exchange module installs these when it registers the DXF format
// (null: no picture can exist).
#pragma once

#include "kernel/kernel_types.h"

namespace sq5 {

struct ImageLayerHooks {
  // The picture's rectangle in data units with the margin m; false while
  // no picture is in use.
  bool (*bounds)(int m, IntPoint* upper, IntPoint* lower) = nullptr;
  // Sets the picture's in-use flag; the previous state is returned.
  bool (*switchInUse)(bool inUse) = nullptr;
};
extern ImageLayerHooks g_ImageLayerHooks;

}  // namespace sq5
