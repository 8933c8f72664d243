// The deletion of identical needle points (tool state 130, sub-tool 57):
// the button runs the deletion through its dialog; while it is pressed the
// tool takes no clicks, the pointer's move does nothing and the needle
// points show.
#pragma once

#include "view/tool.h"

namespace sq5 {

Tool& IdenticalPointsTool();

}  // namespace sq5
