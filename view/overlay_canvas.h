// Where a tool draws its preview and marks (Tool::Overlay): a surface in
// view units with the marks of the editing view, without Qt. The view's
// painting stage hands the tool a canvas over the painter of the view
// (view/ui/overlay_canvas_qt.h); the tool decides what is shown and when,
// the canvas draws the marks as the view always drew them.
#pragma once

#include "kernel/kernel_types.h"

class CMachine;
class CShape;
class CSewing;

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

  // Needle points. The marks of the sewing and needle-point tools go in
  // black unless they have a colour of their own; "the current element" is
  // the current sewing element (g_CurSewingPos), "the current needle" its
  // point g_CurNeedleIndex.

  // The markers of the current element around `around` (index: the point's
  // index, -1: found by its position), the red marker at `red` and the
  // other layer's marker of the current needle.
  virtual void CurrentPointMarkers(IntPoint around, int index, IntPoint red) = 0;
  // The markers of the current element around the point under the pointer
  // (g_CurPointScreen), the red marker on it and the other layer's marker
  // of the picked element's current needle.
  virtual void PointerPointMarkers() = 0;
  // The red point marker.
  virtual void RedPointMarker(IntPoint at) = 0;
  // The other layer's marker of the current element's current needle.
  virtual void CurrentNeedleLayerMarker() = 0;
  // The needle point of pick k (g_ToolPickList) in red and its other-layer
  // marker; `layerMarkerFirst` draws the other-layer marker first.
  virtual void PickedNeedlePoint(int k, bool layerMarkerFirst) = 0;
  // The circle marks at the first picked needle point of the current
  // element.
  virtual void FirstPickCircle() = 0;
  // The selected points (g_NeedlePointSelection) of the current element in
  // red with their other-layer markers, and the markers within the element
  // at the selected point under the pointer.
  virtual void SelectedNeedlePoints() = 0;
  // The points from the first pick to the current needle in red (two picks
  // or more), else the markers around the current needle.
  virtual void NeedlePointRange() = 0;
  // Every point of the point-group selection (at the moved place while a
  // move is previewed).
  virtual void PointGroupSelection() = 0;
  // A line through the input points (from entry 0 when asked) with a
  // needle-point marker at each input point.
  virtual void InputPolyline(bool fromEntry0) = 0;
  // The input points of a point sewing: the marker of the first and the
  // line through them.
  virtual void SewingInputPoints() = 0;
  // The feed being input: a dotted blue line through the input points (from
  // entry 0 when asked) with a blue marker at each.
  virtual void FeedInput(bool fromEntry0) = 0;
  // The outline of a shape in the current kind.
  virtual void ShapeOutline(CShape* shape) = 0;
  // A line that drawing twice takes away again.
  virtual void InvertedLine(IntPoint from, IntPoint to) = 0;
  // The parameter change: the markers around the point under the pointer
  // and the marker of the command's point, green while the command window
  // shows a command.
  virtual void ParameterChangeMarkers() = 0;
  // The identical needle points: all of them, or the current run.
  virtual void IdenticalPointMarks() = 0;

  // Sewing elements and commands.

  // A sewing element in the current kind.
  virtual void CurrentSewing(CSewing* sewing) = 0;
  // The start of the sewing list: the first element as next neighbour and
  // the origin mark in the current kind.
  virtual void SewingListStart() = 0;
  // The highlighted command mark, and a whole chain of them.
  virtual void CommandMark(CMachine* command) = 0;
  virtual void CommandMarkChain(CMachine* first) = 0;
  // The marks of the command move and copy: the point picked for them, the
  // first pick and the chain (g_ToolCommandChain), on the layer picked.
  virtual void MoveCopyCommandMarks() = 0;
  // Where an inserted command goes (g_CommandInsertPosition): the current
  // command, the whole feed or needle point picked, or the start of the
  // list.
  virtual void CommandInsertionMarks() = 0;

  // Registration marks in red (view units): a cross, a circle, a line.
  virtual void RegistrationCross(IntPoint at) = 0;
  virtual void RegistrationCircle(IntPoint at) = 0;
  virtual void RegistrationLine(IntPoint from, IntPoint to) = 0;
};

}  // namespace sq5
