/*
 * Supplies one shared tool that draws the identical-point marks while a pick is pending, ignores
 * pointer movement and keeps the needle points on display.
 */
#include "editing/identical_points_tool.h"

#include "view/overlay_canvas.h"

namespace sq5 {
namespace {

class IdenticalPoints : public Tool {
 public:
  const char* Name() const override { return "identical needle points"; }
  void Move(const ToolEvent&) override {}
  bool NeedlePointDisplay() override { return true; }
  // The points the check found.
  void Overlay(OverlayCanvas& canvas) override {
    if (Input().pickPending == 1) canvas.IdenticalPointMarks();
  }
};

}  // namespace

Tool& IdenticalPointsTool() {
  static IdenticalPoints tool;
  return tool;
}

}  // namespace sq5
