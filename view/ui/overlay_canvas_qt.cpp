#include "view/ui/overlay_canvas_qt.h"

#include "view/ui/marks_overlays.h"
#include "view/ui/paint_dc.h"
#include "view/ui/paint_markers.h"

namespace sq5 {

void QtOverlayCanvas::Line(IntPoint from, IntPoint to) { DrawLine(dc_, from.x, from.y, to.x, to.y); }

void QtOverlayCanvas::CrossMark(IntPoint at, OverlayMode mode) {
  DrawRedCrossMark(dc_, at.x, at.y, mode == OverlayMode::kInvert ? R2_NOTXORPEN : R2_COPYPEN);
}

namespace {

// The registration marks leave their pen on the painter: they are the last
// marks of the overlay stage.
void RegistrationPen(QPainter* dc) {
  dc->setPen(QPen(QColor(255, 0, 0), 0));
  dc->setBrush(Qt::NoBrush);
}

}  // namespace

void QtOverlayCanvas::RegistrationCross(IntPoint at) {
  RegistrationPen(dc_);
  dc_->drawLine(at.x - 10, at.y, at.x + 10, at.y);
  dc_->drawLine(at.x, at.y - 10, at.x, at.y + 10);
}

void QtOverlayCanvas::RegistrationCircle(IntPoint at) {
  RegistrationPen(dc_);
  dc_->drawEllipse(QPoint(at.x, at.y), 4, 4);
}

void QtOverlayCanvas::RegistrationLine(IntPoint from, IntPoint to) {
  RegistrationPen(dc_);
  dc_->drawLine(QPoint(from.x, from.y), QPoint(to.x, to.y));
}

}  // namespace sq5
