// Sewing along an existing shape (tool state 110, sub-tools 23 normal, 24
// zigzag, 33 multiple, 34 staggered) and the offset shape (state 100,
// sub-tool 14): the button-up picks a shape outline, the finish creates.
#pragma once

#include "view/tool.h"

namespace sq5 {

Tool& AlongShapeSewingTool();

}  // namespace sq5
