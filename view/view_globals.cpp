/*
 * Holds the one view-state instance and its reset, and gives bounds-checked access to the view
 * points and picks in a tool's input record, whose counts are checked against the vectors' real
 * sizes.
 */
#include "view/view_globals.h"

#include <algorithm>
#include <iterator>

#include "app/current_setting_block.h"
#include "view/paint_state.h"
#include "view/tool.h"
#include "platform/state_reset.h"

ViewState g_ViewState;
int32_t& g_CommandInsertPosition = g_CurrentSettings.commandInsertPosition;

namespace sq5 {

void ResetViewGlobals() {
  // Assigned in place, so the g_ references into the instance stay valid; the element pointers are
  // dropped, not deleted.
  g_ViewState = ViewState{};
  ResetPaintState();
  // Lives in the settings block, so the fresh ViewState does not clear it.
  g_CommandInsertPosition = 0;
}

bool InputPointScreen(const ToolInput& in, int i, IntPoint* out) {
  if (i < 0 || static_cast<size_t>(i) >= in.screenPoints.size()) return false;
  *out = in.screenPoints[static_cast<size_t>(i)];
  return true;
}

IntPoint InputPointScreenOr0(const ToolInput& in, int i) {
  IntPoint p{0, 0};
  InputPointScreen(in, i, &p);
  return p;
}

void SetInputPointScreen(ToolInput& in, int i, IntPoint p) {
  if (i < 0) return;
  // Skipped entries become (0, 0), which readers cannot tell from stored points.
  if (static_cast<size_t>(i) >= in.screenPoints.size())
    in.screenPoints.resize(static_cast<size_t>(i) + 1, IntPoint{0, 0});
  in.screenPoints[static_cast<size_t>(i)] = p;
}

int InputPointScreenCount(const ToolInput& in) {
  if (in.pointCount <= 0 || in.screenPoints.empty()) return 0;
  // Entry 0 precedes the input points, hence the minus one: a count of 3 with 3 entries gives 2.
  return std::min(in.pointCount, static_cast<int>(in.screenPoints.size()) - 1);
}

int ToolPickListCount(const ToolInput& in) {
  if (in.pickCount <= 0) return 0;
  return static_cast<int>(std::min<size_t>(
      {static_cast<size_t>(in.pickCount), in.picks.size(), in.pickIndexes.size()}));
}

bool ToolPick(const ToolInput& in, int k, CObject** element, int* needle) {
  if (k < 0 || k >= ToolPickListCount(in)) return false;
  *element = in.picks[static_cast<size_t>(k)];
  *needle = in.pickIndexes[static_cast<size_t>(k)];
  return true;
}

}  // namespace sq5

namespace {
const sq5::StateReset kViewReset("view/view", sq5::kStateOrderView, [] { sq5::ResetViewGlobals(); });
}  // namespace
