/*
 * Computes the canvas size from the view size and zoom, and on request a new scroll position and
 * rescaled screen points. The previous canvas size is read first, to judge whether scroll bars
 * take up client space, so the globals are overwritten only near the end.
 */
#include "view/scroll_extents.h"

#include <algorithm>
#include <cstdint>

#include "app/editor_globals.h"
#include "app/pattern_header.h"
#include "app/settings.h"
#include "platform/state_reset.h"
#include "view/tool_host.h"
#include "view/view_globals.h"
#include "view/zoom.h"

ScrollCentreState g_ScrollCentreState;

namespace {

constexpr int64_t kCanvasLimit = 300000;

int CanvasSide(int viewSize, int client) {
  const int64_t zoomed = static_cast<int64_t>(viewSize * g_Zoom);
  // The upper limit is applied last and so wins even over a larger client.
  return static_cast<int>(std::min(std::max<int64_t>(zoomed, client), kCanvasLimit));
}

}  // namespace

void UpdateScrollExtents(int recentre, int rescalePoints) {
  const sq5::ToolHost& host = sq5::Provided<sq5::ToolHost>();
  int clientWidth = host.ClientWidth();
  int clientHeight = host.ClientHeight();
  const int bar = host.ScrollBarExtent();
  // A client smaller than the old canvas is taken to have lost room to a scroll bar, which is
  // added back: client 800, canvas 1000 and bar 17 give 817.
  if (clientWidth < g_CanvasWidth) clientWidth += bar;
  if (clientHeight < g_CanvasHeight) clientHeight += bar;
  const int width = CanvasSide(g_ViewWidth, clientWidth);
  const int height = CanvasSide(g_ViewHeight, clientHeight);
  if (recentre != 0) {
    // With width 1000, offset 50, centre 100 and zoom 2 this gives 500 + 50 - 200 = 350; a
    // negative result becomes 0. For Y the centre is added and the offset subtracted.
    g_ScrollPosX = static_cast<int32_t>(std::max<int64_t>(
        0, int64_t{width} / 2 + g_ScrollCentreOffsetX -
               static_cast<int64_t>(g_ViewCentreX * g_Zoom)));
    g_ScrollPosY = static_cast<int32_t>(std::max<int64_t>(
        0, int64_t{height} / 2 + static_cast<int64_t>(g_ViewCentreY * g_Zoom) -
               g_ScrollCentreOffsetY));
  }
  g_CanvasWidth = width;
  g_CanvasHeight = height;
  if (rescalePoints != 0) RescaleScreenPoints();
}

namespace {
const sq5::StateReset kScrollCentreReset("view/scroll extents", sq5::kStateOrderView,
                                         [] { g_ScrollCentreState = ScrollCentreState{}; });
}  // namespace
