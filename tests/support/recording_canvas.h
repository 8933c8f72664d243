// An overlay canvas that records which marks a tool asks for, by name (the
// registration marks with their view points), for the tests of the tools'
// overlays.
#pragma once

#include <string>
#include <vector>

#include "app/elements.h"
#include "view/overlay_canvas.h"

namespace sq5_test {

// Each override appends one string to a shared list and draws nothing, so a test can hand this
// canvas to overlay code and then compare the list with the marks it expects. The registration
// marks and needle-point picks keep arguments in their text; the other marks leave a fixed word,
// so a test cannot tell from them where a mark was asked for.
class RecordingCanvas : public sq5::OverlayCanvas {
 public:
  // Kept in call order with repeats. No method here empties it, so a canvas used for a second
  // drawing still holds the first one's marks unless the test clears them.
  std::vector<std::string> marks;
  void Line(IntPoint, IntPoint) override { marks.push_back("line"); }
  // The bare word sets this apart from a registration cross, which adds its point, as in "cross
  // 3,4".
  void CrossMark(IntPoint, sq5::OverlayMode) override { marks.push_back("cross"); }
  void PickedShapePointMarker(IntPoint) override { marks.push_back("picked marker"); }
  void PickedShapePoint(IntPoint, int) override { marks.push_back("picked point"); }
  void PickedCorner(IntPoint) override { marks.push_back("corner"); }
  void SelectedShapePoints() override { marks.push_back("selected"); }
  void ShapeInputFigure() override { marks.push_back("figure"); }
  void CurrentPointMarkers(IntPoint, int, IntPoint) override { marks.push_back("markers"); }
  void PointerPointMarkers() override { marks.push_back("pointer markers"); }
  void RedPointMarker(IntPoint) override { marks.push_back("red"); }
  void CurrentNeedleLayerMarker() override { marks.push_back("layer marker"); }
  // The index stays in the text and the flag is dropped: k = 2 gives "pick 2" either way.
  void PickedNeedlePoint(int k, bool) override { marks.push_back("pick " + std::to_string(k)); }
  void FirstPickCircle() override { marks.push_back("circle"); }
  void SelectedNeedlePoints() override { marks.push_back("selected points"); }
  void NeedlePointRange() override { marks.push_back("range"); }
  void PointGroupSelection() override { marks.push_back("group"); }
  void InputPolyline(bool) override { marks.push_back("polyline"); }
  void SewingInputPoints() override { marks.push_back("input points"); }
  void FeedInput(bool) override { marks.push_back("feed input"); }
  // The pointer is never read, so a null shape leaves the same mark.
  void ShapeOutline(CShape*) override { marks.push_back("outline"); }
  void InvertedLine(IntPoint, IntPoint) override { marks.push_back("inverted line"); }
  void ParameterChangeMarkers() override { marks.push_back("parameter markers"); }
  void IdenticalPointMarks() override { marks.push_back("identical"); }
  void CurrentSewing(CSewing*) override { marks.push_back("sewing"); }
  void SewingListStart() override { marks.push_back("list start"); }
  void CommandMark(CMachine*) override { marks.push_back("command"); }
  void CommandMarkChain(CMachine*) override { marks.push_back("chain"); }
  void MoveCopyCommandMarks() override { marks.push_back("move copy"); }
  void CommandInsertionMarks() override { marks.push_back("insertion"); }
  void RegistrationCross(IntPoint at) override { marks.push_back("cross " + Text(at)); }
  void RegistrationCircle(IntPoint at) override { marks.push_back("circle " + Text(at)); }
  void RegistrationLine(IntPoint from, IntPoint to) override {
    marks.push_back("line " + Text(from) + " " + Text(to));
  }

 private:
  static std::string Text(IntPoint p) { return std::to_string(p.x) + "," + std::to_string(p.y); }
};

}  // namespace sq5_test
