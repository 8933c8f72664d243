#include "view/ui/overlay_canvas_qt.h"

#include "view/ui/marks_overlays.h"
#include "view/ui/paint_dc.h"
#include "view/ui/paint_markers.h"

namespace sq5 {

void QtOverlayCanvas::Line(IntPoint from, IntPoint to) { DrawLine(dc_, from.x, from.y, to.x, to.y); }

void QtOverlayCanvas::CrossMark(IntPoint at, OverlayMode mode) {
  DrawRedCrossMark(dc_, at.x, at.y, mode == OverlayMode::kInvert ? R2_NOTXORPEN : R2_COPYPEN);
}

}  // namespace sq5
