#include "view/snap.h"

#include <cstdint>

#include "app/editor_globals.h"
#include "app/pattern_header.h"

namespace {

int SnapValue(int value, int origin, int step) {
  const int64_t offset = static_cast<int64_t>(value) - origin;
  const int64_t half = step / 2;
  const int64_t cells = offset >= 0 ? (offset + half) / step : -((-offset + half) / step);
  return static_cast<int>(origin + cells * step);
}

}  // namespace

void SnapToGrid(int* x, int* y) {
  if (g_Resolution <= 0 || g_GridPitch <= 0) return;
  const int step = g_GridPitch / g_Resolution;
  if (step <= 0) return;
  const int originX = g_ActiveLayer == 2 ? g_Layer2Offset.x : 0;
  const int originY = g_ActiveLayer == 2 ? g_Layer2Offset.y : 0;
  *x = SnapValue(*x, originX, step);
  *y = SnapValue(*y, originY, step);
}
