/*
 * Rounds one corner of a shape in two steps, a pick and a finish. ButtonUp finds the shape point
 * under the cursor and leaves shape, index and coordinates in editor globals; Finish reads the
 * shape back from g_CurShapePos, checks the point, runs the radius dialog and calls ApplyCornerArc
 * inside an edit transaction. The old shape is not rounded in place: a new one is built, takes
 * over the sewing, and only then replaces it.
 */
#include "editing/corner_arc_tool.h"

#include <cstdlib>

#include "app/current_setting_block.h"
#include "app/document.h"
#include "app/document_globals.h"
#include "app/edit_transaction.h"
#include "app/editor_globals.h"
#include "app/message_ids.h"
#include "app/pattern_header.h"
#include "editing/sewing_creation.h"
#include "editing/shape_points.h"
#include "editing/shape_replacement.h"
#include "editing/shapes.h"
#include "kernel/corner_arc.h"
#include "view/edit_rules.h"
#include "view/finders.h"
#include "view/input_status.h"
#include "view/overlay_canvas.h"
#include "view/paint_state.h"
#include "view/tool_host.h"
#include "view/view_globals.h"

namespace sq5 {

namespace {

constexpr int kCornerRadiusDialog = 207;

// 0 also answers for a missing table or a part outside the range, so a caller may ask for part + 1
// without checking that it exists.
int PartKind(const CShape& shape, int part) {
  if (shape.segmentTable == nullptr || part < 0 ||
      static_cast<size_t>(part) >= shape.segmentTable->segmentKinds.size())
    return 0;
  return shape.segmentTable->segmentKinds[static_cast<size_t>(part)];
}

CShape* PickedCornerShape() {
  CVRD42KDoc* doc = GetEditDoc();
  if (doc == nullptr || g_CurShapePos == nullptr) return nullptr;
  return doc->shapeList.GetAt(g_CurShapePos);
}

class CornerArc : public Tool {
 public:
  const char* Name() const override { return "corner arc"; }
  void Begin(int) override { Input().pickPending = 0; }
  // The picked corner with the markers around it.
  void Overlay(OverlayCanvas& canvas) override {
    if (Input().pickPending == 1) canvas.PickedCorner({g_CurPointScreenX, g_CurPointScreenY});
    canvas.ShapeInputFigure();
  }
  AfterButtonUp ButtonUp(const ToolEvent& e) override {
    if (g_ShiftLatch != 0) return AfterButtonUp::kRefreshEditState;
    POSITION node = nullptr;
    int index = -1;
    CShape* shape = FindShapePointAt(e.x, e.y, &node, &index);
    if (shape == nullptr) return AfterButtonUp::kRefreshEditState;
    MakeElementCurrent(1, shape);
    g_PickedShape = shape;
    // g_CurNeedleIndex holds the index of a shape point here, counted from 0; Finish passes it on
    // as the corner.
    g_CurNeedleIndex = index;
    Input().pickPending = 1;
    g_ShapePointPickActive = 1;
    const IntPoint at = ShapePointAt(*shape, index);
    g_CurPointPosX = at.x;
    g_CurPointPosY = at.y;
    if (static_cast<size_t>(index) < shape->displayPoints.size()) {
      g_CurPointScreenX = shape->displayPoints[static_cast<size_t>(index)].x;
      g_CurPointScreenY = shape->displayPoints[static_cast<size_t>(index)].y;
    }
    HostRedraw();
    return AfterButtonUp::kRefreshEditState;
  }
  AfterFinish Finish(const ToolEvent&) override {
    if (Input().pickPending == 0) return AfterFinish::kEndInput;
    CShape* shape = PickedCornerShape();
    if (shape == nullptr || CheckCornerArcPoint(*shape, g_CurNeedleIndex) != 0) {
      ErrorBeep();
      HostMessage(kMsgPointNotSelectable);
      Input().finishRefused = 1;
      return AfterFinish::kEndInput;
    }
    // Any result other than 1 skips the edit and drops the pick.
    if (HostRunDialog(kCornerRadiusDialog) == 1) {
      EditTransaction edit(&SaveEditSnapshot);
      if (!edit.Begin()) return AfterFinish::kEndInput;
      BeginEdit();
      if (ApplyCornerArc(shape, g_CurNeedleIndex) != 0) {
        // The pick stays for another radius; no change, no undo step.
        Input().finishRefused = 1;
        return AfterFinish::kEndInput;
      }
      edit.Commit();
      if ((g_EditChangeFlags & 0xCC) != 0) g_SewingDataChanged = 1;
      g_PatternModified = 1;
    }
    ClearPicks();
    HostRedraw();
    return AfterFinish::kEndInput;
  }
  void Cancel() override { ClearPicks(); }

 private:
  // The pick and the guidance let go (not Tool::End, the button's release).
  void ClearPicks() {
    Input().pickPending = 0;
    g_ShapePointPickActive = 0;
    HostShowGuidance(0);
  }
};

}  // namespace

Tool& CornerArcTool() {
  static CornerArc tool;
  return tool;
}

int CheckCornerArcPoint(const CShape& shape, int k) {
  const int n = shape.pointCount;
  const int kind = shape.kind;
  if (kind != kShapePolyline && kind != kShapePolygon && kind != kShapeOpenCompound &&
      kind != kShapeClosedCompound)
    return 1;
  if (k < 0 || k >= n) return 1;
  // The ends of an open shape have one leg only, so there is no corner to round.
  if ((kind == kShapePolyline || kind == kShapeOpenCompound) && (k == 0 || k == n - 1)) return 1;
  if (kind == kShapePolyline || kind == kShapePolygon) return 0;
  if (shape.segmentTable == nullptr) return 1;
  int last = 0;
  const int part = FindCompositePart(shape, k, &last);
  if (PartKind(shape, part) != kSegmentPolyline) return 1;
  // On the last point of a part the second leg belongs to the next part, which must be a polyline
  // as well. The last point of the whole shape has no next part; for a closed curve the check
  // below covers it.
  if (last != 0 && k != n - 1 && PartKind(shape, part + 1) != kSegmentPolyline) return 1;
  // The closing point lies between the last part and the first, so both must be polylines:
  // polyline, arc, polyline passes at k = 0, polyline then arc does not.
  if (kind == kShapeClosedCompound && (k == 0 || k == n - 1)) {
    const int parts = static_cast<int>(shape.segmentTable->segmentKinds.size());
    if (PartKind(shape, 0) != kSegmentPolyline || PartKind(shape, parts - 1) != kSegmentPolyline)
      return 1;
  }
  return 0;
}

int ApplyCornerArc(CShape* shape, int k) {
  CVRD42KDoc* doc = GetEditDoc();
  if (doc == nullptr || shape == nullptr) return 1;
  // Whole-number division drops the rest: a radius of 2050 with g_Resolution 100 becomes 20. A
  // resolution of 0 gives radius 0 instead of a division by zero.
  const int radius = g_Resolution != 0 ? g_CornerArcRadius / g_Resolution : 0;
  const std::vector<IntPoint> list = KernelPointList(*shape);
  const std::vector<ShapeSegment> parts = ShapeSegments(*shape);
  int count = 0, partCount = 0;
  IntPoint* out = nullptr;
  ShapeSegment* outParts = nullptr;
  // The kernel gets the corner counted from 1, so k = 2 goes in as 3.
  const KernelResult code = RoundCornerAtIndex(
      shape->kind, shape->pointCount, list.data(), static_cast<int>(parts.size()),
      parts.empty() ? nullptr : parts.data(), k + 1, radius, &count, &out, &partCount, &outParts);
  if (code != 0) {
    std::free(out);
    std::free(outParts);
    if (code == 10) HostMessage(kMsgRadiusTooLarge);
    else if (code == 2) HostMessage(kMsgArcNotMade);
    else ShowErrorMessage(code);
    return 1;
  }
  const int kind = shape->kind == kShapePolyline  ? int{kShapeOpenCompound}
                   : shape->kind == kShapePolygon ? int{kShapeClosedCompound}
                                                  : int{shape->kind};
  // An arc that takes both legs whole leaves one part: the shape is that arc.
  CShape* rounded = NewCurveFromParts(kind, count, out, partCount, outParts);
  std::free(out);
  std::free(outParts);
  if (rounded == nullptr) return 1;
  // Until the sewing has moved, the new shape is in no list, so on failure it is deleted here
  // together with its segment table, and the old shape stays.
  if (MoveSewingToShape(*shape, *rounded) != 0) {
    delete rounded->segmentTable;
    delete rounded;
    return 1;
  }
  // The old shape may go only now that its sewing has moved; the pointer must not be used after
  // this call.
  RemoveEmptiedShape(shape);
  doc->shapeList.AddTail(rounded);
  g_EditChangeFlags |= 0x10;
  MakeElementCurrent(1, rounded);
  // The sewing made again has a stitch count of its own.
  if (rounded->sewingCount != 0) ShowElementNumber(g_TotalStitchCount);
  return 0;
}

}  // namespace sq5
