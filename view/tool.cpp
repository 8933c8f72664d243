// The answers of a tool that does nothing special (tool.h).
#include "view/tool.h"

#include "app/message_tables.h"
#include "view/command_router.h"
#include "view/input_dispatch.h"
#include "view/tool_ids.h"
#include "view/view_globals.h"

namespace sq5 {
namespace {

// The guidance block a sub-tool's row names (10100, 10110, ... and the two
// blocks of their own).
const TextTable* GuidanceBlock(int block) {
  if (block == 10583) return &g_NeedlePointAddGuidance;
  if (block == 10586) return &g_CommandMoveGuidance;
  const int i = (block - 10100) / 10;
  if (block < 10100 || (block - 10100) % 10 != 0 || i >= kGuidanceTableCount) return nullptr;
  return &g_GuidanceTables[i];
}

}  // namespace

void Tool::Move(const ToolEvent& event) {
  // The input tools snap the pointer to the points it passes.
  ViewInput().DetectSnapPoint(event.zx, event.zy);
}

void Tool::EndInput(int) { CancelFunction(0); }

std::string Tool::StatusText(int step) {
  const SubToolRow* row = FindSubToolRow(g_SubTool);
  if (row == nullptr || row->guidance == 0) return std::string();
  const TextTable* table = GuidanceBlock(row->guidance);
  if (table == nullptr) return std::string();
  return std::string(TableTextAt(*table, row->indexed ? step : 0));
}

bool Tool::NeedlePointDisplay() { return g_DistanceMode != 0; }

}  // namespace sq5
