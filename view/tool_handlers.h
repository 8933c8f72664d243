// The operation slots of the tools whose work a higher library installs:
// the reference-point click of the scale, rotation and mirror dialogs and
// the click of the origin move (both from editing/edit_commands.cpp, reached
// through the view's placeholders in view_tools.cpp), and the drag of the
// point-group move tool, which the view's mouse move reaches. Each handler
// gets the prepared drawing context of the view (opaque here), an event
// code and a point: 10 click (model units; raw for the origin move), 4 drag
// (with the zoomed point). A slot without a handler ignores its events.
#pragma once

#include <functional>

namespace sq5 {

enum class ToolId {
  PointGroupMoveTool, TransformReferencePointClick, TranslateAllData,
  Count
};

struct ToolCall {
  ToolId tool;
  void* context = nullptr;  // the view's prepared drawing context
  int event = 0;
  int x = 0, y = 0;         // model units (10), view units (11)
  int source = 0;           // 0 mouse, 1 digitizer, 2 add/move dialog, 3 keyboard
  int zx = 0, zy = 0;       // zoomed point (point-group move tool)
};

using ToolHandler = std::function<int(const ToolCall&)>;

// Installs (or with an empty handler removes) a tool's handler.
void SetToolHandler(ToolId tool, ToolHandler handler);
// Calls the handler; 0 when the tool has none.
int InvokeTool(const ToolCall& call);
// Removes every handler (tests).
void ClearToolHandlers();

}  // namespace sq5
