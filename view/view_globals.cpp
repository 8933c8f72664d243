#include "view/view_globals.h"

#include <algorithm>
#include <iterator>

#include "app/current_setting_block.h"
#include "view/paint_state.h"
#include "platform/state_reset.h"

ViewState g_ViewState;
int32_t& g_CommandInsertPosition = g_CurrentSettings.commandInsertPosition;

namespace sq5 {

void ResetViewGlobals() {
  g_ViewState = ViewState{};
  ResetPaintState();
  g_CommandInsertPosition = 0;
}

bool InputPointScreen(int i, IntPoint* out) {
  if (i < 0 || static_cast<size_t>(i) >= g_InputPointsScreen.size()) return false;
  *out = g_InputPointsScreen[static_cast<size_t>(i)];
  return true;
}

IntPoint InputPointScreenOr0(int i) {
  IntPoint p{0, 0};
  InputPointScreen(i, &p);
  return p;
}

void SetInputPointScreen(int i, IntPoint p) {
  if (i < 0) return;
  if (static_cast<size_t>(i) >= g_InputPointsScreen.size())
    g_InputPointsScreen.resize(static_cast<size_t>(i) + 1, IntPoint{0, 0});
  g_InputPointsScreen[static_cast<size_t>(i)] = p;
}

int InputPointScreenCount() {
  if (g_InputPointCount <= 0 || g_InputPointsScreen.empty()) return 0;
  return std::min(g_InputPointCount, static_cast<int>(g_InputPointsScreen.size()) - 1);
}

int ToolPickListCount() {
  if (g_ToolPickCount <= 0) return 0;
  return static_cast<int>(std::min<size_t>(
      {static_cast<size_t>(g_ToolPickCount), g_ToolPickList.size(), g_ToolPickIndexes.size()}));
}

bool ToolPick(int k, CObject** element, int* needle) {
  if (k < 0 || k >= ToolPickListCount()) return false;
  *element = g_ToolPickList[static_cast<size_t>(k)];
  *needle = g_ToolPickIndexes[static_cast<size_t>(k)];
  return true;
}

}  // namespace sq5

namespace {
const sq5::StateReset kViewReset("view/view", sq5::kStateOrderView, [] { sq5::ResetViewGlobals(); });
}  // namespace
