#include "editing/editing_tools.h"

#include "view/tool_table.h"

namespace sq5 {

const std::vector<ToolFamily>& EditingToolFamilies() {
  // A family file adds its line here: {name, its tool, its keys}.
  static const std::vector<ToolFamily> families = {};
  return families;
}

void RegisterEditingTools() {
  for (const ToolFamily& family : EditingToolFamilies())
    for (const auto& [state, subTool] : family.keys) RegisterTool(state, subTool, &family.tool());
}

}  // namespace sq5
