/*
 * Keeps one handler per ToolId in a shared array; installing replaces the slot's previous handler.
 */
#include "view/tool_handlers.h"

#include <array>

namespace sq5 {
namespace {
// Built on first use, so installing a handler works even during another source file's static
// initialisation.
std::array<ToolHandler, static_cast<size_t>(ToolId::Count)>& Handlers() {
  static std::array<ToolHandler, static_cast<size_t>(ToolId::Count)> handlers;
  return handlers;
}
}  // namespace

void SetToolHandler(ToolId tool, ToolHandler handler) {
  Handlers()[static_cast<size_t>(tool)] = std::move(handler);
}

int InvokeTool(const ToolCall& call) {
  const ToolHandler& handler = Handlers()[static_cast<size_t>(call.tool)];
  return handler ? handler(call) : 0;
}

void ClearToolHandlers() {
  for (ToolHandler& handler : Handlers()) handler = nullptr;
}

}  // namespace sq5
