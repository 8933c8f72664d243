// The picture under the pattern that a DXF import makes, as the view sees
// it: the exchange module registers it when it registers the DXF format
// (none registered: no picture can exist).
#pragma once

#include "kernel/kernel_types.h"

namespace sq5 {

struct ImageLayerAccess {
  // The picture's rectangle in data units with the margin m; false while
  // no picture is in use.
  bool (*bounds)(int m, IntPoint* upper, IntPoint* lower) = nullptr;
  // Sets the picture's in-use flag; the previous state is returned.
  bool (*switchInUse)(bool inUse) = nullptr;
};

// Registers the access in place of the one before; an empty one removes it.
void RegisterImageLayer(const ImageLayerAccess& access);
// The registered access (null members: none).
const ImageLayerAccess& RegisteredImageLayer();

}  // namespace sq5
