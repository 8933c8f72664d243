/*
 * Defines the one PaintState instance and its resets.
 */
#include "view/paint_state.h"

#include "view/view_globals.h"
#include "platform/state_reset.h"

PaintState g_PaintState;

namespace sq5 {

void ClearCurrentElement() {
  // The kind is not a PaintState field, so ResetPaintState does not clear it.
  g_CurElementKind = 0;
  g_CurShapePos = nullptr;
  g_CurSewingPos = nullptr;
  g_CurPointShapePos = nullptr;
}

void ResetPaintState() { g_PaintState = PaintState{}; }

namespace {
const StateReset kPaintReset("view/paint", kStateOrderView, [] { ResetPaintState(); });
}  // namespace

}  // namespace sq5
