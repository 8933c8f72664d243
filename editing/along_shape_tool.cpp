#include "editing/along_shape_tool.h"

#include "app/command_ids.h"
#include "app/document.h"
#include "app/editor_globals.h"
#include "editing/picks.h"
#include "editing/sewing_creation.h"
#include "view/click_selection.h"
#include "view/overlay_canvas.h"
#include "view/paint_state.h"
#include "view/tool_host.h"
#include "view/tool_ids.h"
#include "view/view_globals.h"

namespace sq5 {

namespace {

class AlongShape : public Tool {
 public:
  const char* Name() const override { return "sewing along a shape"; }
  // The button went down: a current shape is the pick, for the offset at
  // once, for a sewing only in its own state (not chained behind a shape
  // input, whose shape it sews when that is finished).
  void Begin(int command) override {
    const bool own = command == cmd::kOffsetShape || g_ToolState == kStateSewing;
    Input().pickPending = own && CurrentShapeElement() != nullptr ? 1 : 0;
  }
  AfterButtonUp ButtonUp(const ToolEvent& e) override {
    const ClickHit hit = FindElementAt(e.x, e.y);
    if (hit.shape != nullptr) {
      Input().pickPending = 1;
      MakeElementCurrent(1, hit.shape);
      HostRedraw();
    }
    return AfterButtonUp::kRefreshEditState;
  }
  AfterFinish Finish(const ToolEvent&) override {
    if (Input().pickPending == 0) return AfterFinish::kEndInput;
    CVRD42KDoc* doc = GetEditDoc();
    CShape* shape = doc != nullptr && g_CurShapePos != nullptr
                        ? doc->shapeList.GetAt(g_CurShapePos)
                        : nullptr;
    if (shape != nullptr && (g_SubTool == kSubOffsetShape || CheckSewingInsertPosition() == 0))
      CreateSewingFromShape(Input(), shape);
    Input().pickPending = 0;
    return AfterFinish::kEndInput;
  }
  // The offset shape is a shape tool: the shape tools' input figure.
  void Overlay(OverlayCanvas& canvas) override {
    if (g_SubTool == kSubOffsetShape) canvas.ShapeInputFigure();
  }
};

}  // namespace

Tool& AlongShapeSewingTool() {
  static AlongShape tool;
  return tool;
}

}  // namespace sq5
