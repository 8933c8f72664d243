// Where a tool draws its preview and marks (Tool::Overlay): a surface in
// view units with the marks of the editing view, without Qt. The view's
// painting stage hands the tool a canvas over the painter of the view
// (view/ui/overlay_canvas_qt.h); the tool decides what is shown and when,
// the canvas draws the marks as the view always drew them.
#pragma once

#include "kernel/kernel_types.h"

namespace sq5 {

// How a mark is combined with what is below: copied over it, or inverted
// so that drawing it twice leaves the picture as it was.
enum class OverlayMode { kCopy, kInvert };

class OverlayCanvas {
 public:
  virtual ~OverlayCanvas() = default;

  // A line in the overlay's current pen.
  virtual void Line(IntPoint from, IntPoint to) = 0;
  // The red cross of a picked place (a split point, a reference point).
  virtual void CrossMark(IntPoint at, OverlayMode mode) = 0;
  // The red marker on a picked shape point.
  virtual void PickedShapePointMarker(IntPoint at) = 0;
  // The point picked on the current shape or point shape (at: its view
  // point, index: its point index): the markers around it in the element
  // and the red marker on it.
  virtual void PickedShapePoint(IntPoint at, int index) = 0;
  // The picked corner of the current shape: the markers of the shape
  // around it and the red marker on it.
  virtual void PickedCorner(IntPoint at) = 0;
  // The selected points (g_NeedlePointSelection) of the current shape or
  // point shape in red.
  virtual void SelectedShapePoints() = 0;
  // The input points of the shape tool in blue with the figure they make
  // (lines, the arc chain, the point-data crosses).
  virtual void ShapeInputFigure() = 0;
};

}  // namespace sq5
