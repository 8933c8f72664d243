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
  // The needle-point marks by overlay_edit.cpp, the command marks by
  // marks_overlays.cpp.
  void CurrentPointMarkers(IntPoint around, int index, IntPoint red) override;
  void PointerPointMarkers() override;
  void RedPointMarker(IntPoint at) override;
  void CurrentNeedleLayerMarker() override;
  void PickedNeedlePoint(int k, bool layerMarkerFirst) override;
  void FirstPickCircle() override;
  void SelectedNeedlePoints() override;
  void NeedlePointRange() override;
  void PointGroupSelection() override;
  void InputPolyline(bool fromEntry0) override;
  void SewingInputPoints() override;
  void FeedInput(bool fromEntry0) override;
  void ShapeOutline(CShape* shape) override;
  void InvertedLine(IntPoint from, IntPoint to) override;
  void ParameterChangeMarkers() override;
  void IdenticalPointMarks() override;
  void CurrentSewing(CSewing* sewing) override;
  void SewingListStart() override;
  void CommandMark(CMachine* command) override;
  void CommandMarkChain(CMachine* first) override;
  void MoveCopyCommandMarks() override;
  void CommandInsertionMarks() override;
  void RegistrationCross(IntPoint at) override;
  void RegistrationCircle(IntPoint at) override;
  void RegistrationLine(IntPoint from, IntPoint to) override;

 private:
  QPainter* dc_;
};

}  // namespace sq5
