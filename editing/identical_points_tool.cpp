#include "editing/identical_points_tool.h"

#include "view/overlay_canvas.h"

namespace sq5 {
namespace {

class IdenticalPoints : public Tool {
 public:
  const char* Name() const override { return "identical needle points"; }
  bool Move(const ToolEvent&) override { return true; }
  std::optional<int> NeedlePointDisplay() override { return 1; }
  // The points the check found.
  bool Overlay(OverlayCanvas& canvas) override {
    if (Input().pickPending == 1) canvas.IdenticalPointMarks();
    return true;
  }
};

}  // namespace

Tool& IdenticalPointsTool() {
  static IdenticalPoints tool;
  return tool;
}

}  // namespace sq5
