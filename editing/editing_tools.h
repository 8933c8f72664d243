// The editing tools: one file per tool family in this folder, each giving
// its Tool and the tool states and sub-tools it serves. RegisterEditingTools
// puts every family into the view's tool table (the transforms' reference
// points and the origin move over the view's plain modal state).
#pragma once

#include <utility>
#include <vector>

#include "view/tool.h"

namespace sq5 {

struct ToolFamily {
  const char* name;
  Tool& (*tool)();                        // the family's tool (made once)
  std::vector<std::pair<int, int>> keys;  // (tool state, sub-tool) it serves
};

// Every family of this folder, in registration order.
const std::vector<ToolFamily>& EditingToolFamilies();

// Registers every family in the tool table (idempotent; again after
// ResetToolTable).
void RegisterEditingTools();

}  // namespace sq5
