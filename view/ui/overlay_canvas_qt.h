// The overlay canvas (view/overlay_canvas.h) over the view's QPainter.
#pragma once

#include <QPainter>

#include "view/overlay_canvas.h"

namespace sq5 {

class QtOverlayCanvas : public OverlayCanvas {
 public:
  explicit QtOverlayCanvas(QPainter* dc) : dc_(dc) {}

  void Line(IntPoint from, IntPoint to) override;
  void CrossMark(IntPoint at, OverlayMode mode) override;
  void PickedShapePointMarker(IntPoint at) override;
  // The shape marks are drawn by overlay_shape.cpp, beside the painters
  // that the view's own rows still use.
  void PickedShapePoint(IntPoint at, int index) override;
  void PickedCorner(IntPoint at) override;
  void SelectedShapePoints() override;
  void ShapeInputFigure() override;

 private:
  QPainter* dc_;
};

}  // namespace sq5
