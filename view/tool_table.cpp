/*
 * Maps a tool state and sub-tool to the Tool object that serves them, and answers questions about
 * the current pair. Lookups and registrations go through Table(), which puts in the view's own
 * tools at first use, so a tool registered from elsewhere goes in after them and can replace one.
 * A lookup without a match ends at a shared stand-by tool, so callers get a usable reference and
 * need no null check.
 */
#include "view/tool_table.h"

#include <map>
#include <utility>

#include "view/tool_ids.h"
#include "view/view_globals.h"
#include "view/view_tools.h"

namespace sq5 {
namespace {

// Serves events nobody takes: a state or sub-tool without an entry.
class NoTool : public Tool {
 public:
  const char* Name() const override { return "none"; }
};

bool g_filled = false;

// The view's own entries go in at the first use.
std::map<std::pair<int, int>, Tool*>& Table() {
  static std::map<std::pair<int, int>, Tool*> table;
  if (!g_filled) {
    // Set before the call because RegisterTool comes back through Table(); were it set afterwards,
    // the flag would still be false there and the calls would recurse without end.
    g_filled = true;
    RegisterViewTools();
  }
  return table;
}

Tool* Find(int state, int subTool) {
  auto& table = Table();
  auto it = table.find({state, subTool});
  if (it == table.end()) it = table.find({state, kAnySubTool});
  return it == table.end() ? nullptr : it->second;
}

}  // namespace

std::vector<IntPoint>& SharedInputPoints() {
  static std::vector<IntPoint> points(kMaxInputPoints + 2, IntPoint{0, 0});
  return points;
}

ToolInput SharedToolInput() {
  ViewState& v = g_ViewState;
  return ToolInput{v.toolStep,        v.toolStepCopy,      v.subTool2,
                   v.inputPointCount, SharedInputPoints(), v.inputPointsScreen,
                   v.inputPointX,     v.inputPointY,       v.inputPointZoomedX,
                   v.inputPointZoomedY, v.toolPickPending, v.toolPickCount,
                   v.toolPickList,    v.toolPickIndexes,   v.clickRefused,
                   v.finishRefused};
}

Tool::Tool() : input_(SharedToolInput()) {}

void RegisterTool(int state, int subTool, Tool* tool) {
  // Erasing an exact entry lets the state's kAnySubTool entry serve the pair again, if there is
  // one.
  if (tool == nullptr) Table().erase({state, subTool});
  else Table()[{state, subTool}] = tool;
}

Tool& ToolAt(int state, int subTool) {
  static NoTool none;
  Tool* tool = Find(state, subTool);
  return tool != nullptr ? *tool : none;
}

Tool& CurrentTool() { return ToolAt(g_ToolState, g_SubTool); }

bool HasTool(int state, int subTool) { return Find(state, subTool) != nullptr; }

std::vector<ToolEntry> ToolTable() {
  std::vector<ToolEntry> entries;
  for (const auto& [key, tool] : Table()) entries.push_back({key.first, key.second, tool});
  return entries;
}

void ResetToolTable() {
  Table().clear();
  // g_filled stays true, so Table() will not refill the emptied map by itself; the view's tools
  // have to be put back here.
  RegisterViewTools();
}

void SetToolState(int state, int subTool, int subTool2) {
  g_ToolState = state;
  g_SubTool = subTool;
  g_SubTool2 = subTool2;
}

bool IsCommandMoveCopy() {
  return g_ToolState == kStateMachineCommand &&
         (g_SubTool == kSubCopyCommands || g_SubTool == kSubMoveCommands);
}

bool IsCommandInsertionTool() {
  return g_ToolState == kStateMachineCommand && g_SubTool != kSubScaleReference &&
         g_SubTool != kSubSecondOrigin && g_SubTool != kSubPresserHeight &&
         g_SubTool != kSubDeleteCommand;
}

bool PlacesPointAtPointStep(int subTool) {
  switch (subTool) {
    case kSubAddShapePoint: case kSubMoveShapePoint: case kSubMoveNeedlePoint:
    case kSubAddNeedlePoint: case kSubMoveSelectedPoints: case kSubMovePointRange:
      return true;
    default:
      return false;
  }
}

}  // namespace sq5
