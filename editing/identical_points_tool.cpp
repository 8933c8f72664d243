#include "editing/identical_points_tool.h"

namespace sq5 {
namespace {

class IdenticalPoints : public Tool {
 public:
  const char* Name() const override { return "identical needle points"; }
  bool Move(const ToolEvent&) override { return true; }
  std::optional<int> NeedlePointDisplay() override { return 1; }
};

}  // namespace

Tool& IdenticalPointsTool() {
  static IdenticalPoints tool;
  return tool;
}

}  // namespace sq5
