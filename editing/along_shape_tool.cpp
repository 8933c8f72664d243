#include "editing/along_shape_tool.h"

#include "app/document.h"
#include "app/editor_globals.h"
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
  AfterButtonUp ButtonUp(const ToolEvent& e) override {
    const ClickHit hit = FindElementAt(e.x, e.y);
    if (hit.shape != nullptr) {
      g_ToolPickPending = 1;
      MakeElementCurrent(1, hit.shape);
      HostRedraw();
    }
    return AfterButtonUp::kRefreshEditState;
  }
  AfterFinish Finish(const ToolEvent&) override {
    if (g_ToolPickPending == 0) return AfterFinish::kEndInput;
    CVRD42KDoc* doc = GetEditDoc();
    CShape* shape = doc != nullptr && g_CurShapePos != nullptr
                        ? doc->shapeList.GetAt(g_CurShapePos)
                        : nullptr;
    if (shape != nullptr && (g_SubTool == kSubOffsetShape || CheckSewingInsertPosition() == 0))
      CreateSewingFromShape(shape);
    g_ToolPickPending = 0;
    return AfterFinish::kEndInput;
  }
  // The offset shape is a shape tool: the shape tools' input figure.
  bool Overlay(OverlayCanvas& canvas) override {
    if (g_SubTool == kSubOffsetShape) canvas.ShapeInputFigure();
    return true;
  }
};

}  // namespace

Tool& AlongShapeSewingTool() {
  static AlongShape tool;
  return tool;
}

}  // namespace sq5
