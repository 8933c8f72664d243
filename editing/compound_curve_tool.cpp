/*
 * Joins open shapes, picked one click at a time, into a single compound curve. Each button-up
 * checks the hit shape with CheckCompositePick and appends it to the tool's input record; Finish
 * runs BuildCompositeCurve inside an edit transaction and then goes on to a pending sewing, if
 * there is one. The two free functions read the picks from that same record through the one static
 * tool, so they depend on the clicks having filled it. MergePolylineParts stands apart and works
 * on a shape's segment table alone.
 */
#include "editing/compound_curve_tool.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "app/current_setting_block.h"
#include "app/document.h"
#include "app/document_globals.h"
#include "app/edit_transaction.h"
#include "app/editor_globals.h"
#include "app/message_ids.h"
#include "editing/editing_state.h"
#include "editing/picks.h"
#include "editing/sewing_creation.h"
#include "editing/shapes.h"
#include "kernel/mirror_join.h"
#include "kernel/shape_list.h"
#include "platform/message_box.h"
#include "view/click_selection.h"
#include "view/command_router.h"
#include "view/edit_rules.h"
#include "view/editor_context.h"
#include "view/overlay_canvas.h"
#include "view/paint_state.h"
#include "view/tool_host.h"
#include "view/tool_ids.h"
#include "view/view_globals.h"

namespace sq5 {

namespace {

bool IsOpenKind(int kind) {
  return kind == kShapePolyline || kind == kShapeArc || kind == kShapeOpenSpline ||
         kind == kShapeOpenCompound;
}

class CompositeCurve : public Tool {
 public:
  const char* Name() const override { return "compound curve"; }
  void Begin(int) override { g_PickedElementCount = 0; }
  // The input points and their figure.
  void Overlay(OverlayCanvas& canvas) override {
    canvas.ShapeInputFigure();
  }
  // A click that hits no outline or is refused leaves the picks as they were. picks and
  // pickIndexes grow in step, and the order of the clicks is the order in which the shapes are
  // handed to the join.
  AfterButtonUp ButtonUp(const ToolEvent& e) override {
    CShape* shape = ShapeOutlineAt(e.x, e.y);
    if (shape == nullptr || CheckCompositePick(*shape) != 0) return AfterButtonUp::kRefreshEditState;
    SetPointerActive(1);
    MakeElementCurrent(1, shape);
    Input().picks.push_back(shape);
    Input().pickIndexes.push_back(0);
    g_PickedElementCount = static_cast<int>(Input().picks.size());
    HostShowGuidance(1);
    HostRedraw();
    return AfterButtonUp::kRefreshEditState;
  }
  AfterFinish Finish(const ToolEvent&) override {
    // With fewer than two shapes there is nothing to join; the finish is refused but the picks
    // stay, so more can be added. Cancelling the confirmation below drops them instead.
    if (Input().picks.size() < 2) {
      Input().finishRefused = 1;
      ErrorBeep();
      return AfterFinish::kEndInput;
    }
    if (g_ShowConfirmWindow == 1 && HostConfirm(kConfirmMakeCompoundCurve, kMbOkCancel) != kIdOk) {
      ClearPicks();
      return AfterFinish::kEndInput;
    }
    CVRD42KDoc* doc = GetEditDoc();
    EditTransaction edit(&SaveEditSnapshot);
    if (doc == nullptr || !edit.Begin()) {
      ClearPicks();
      return AfterFinish::kEndInput;
    }
    BeginEdit();
    CShape* curve = BuildCompositeCurve();
    if (curve == nullptr) {
      // A failed join leaves neither a change nor an undo step.
      edit.Rollback();
      ClearPicks();
      return AfterFinish::kEndInput;
    }
    edit.Commit();
    g_PatternModified = 1;
    // The picks go before StartOutlinePick, which gets the same input record; clearing afterwards
    // could wipe what it puts there. The curve is already committed, so it stays even when its
    // sewing cannot be prepared.
    ClearPicks();
    if (Input().secondTool != 0) {
      if (!StartOutlinePick(Input(), curve)) {
        std::vector<PreparedSewing> layers;
        if (PreparePendingSewing(Input(), *curve, &layers) == 0) AttachPreparedSewings(layers);
      }
    }
    if ((g_EditChangeFlags & 0xCC) != 0) g_SewingDataChanged = 1;
    HostRedraw();
    return AfterFinish::kEndInput;
  }
  void Cancel() override { ClearPicks(); }

 private:
  // The picks let go and the pointer back (not Tool::End, the button's release).
  void ClearPicks() {
    Input().picks.clear();
    Input().pickIndexes.clear();
    g_PickedElementCount = 0;
    SetPointerActive(0);
  }
};

}  // namespace

Tool& CompositeCurveTool() {
  static CompositeCurve tool;
  return tool;
}

int CheckCompositePick(const CShape& shape) {
  const std::vector<CObject*>& picks = CompositeCurveTool().Input().picks;
  if (!IsOpenKind(shape.kind)) {
    ErrorBeep();
    HostMessage(kMsgSelectedElementInvalid);
    return 1;
  }
  if (std::find(picks.begin(), picks.end(), &shape) != picks.end()) {
    ErrorBeep();
    HostMessage(kMsgAlreadySelected);
    return 1;
  }
  // Neighbours share the point where they meet, so each shape already picked adds one less than
  // its count: picks of 5 and 4 points with a new one of 10 give 10 + 4 + 3 = 17.
  int total = shape.pointCount;
  for (CObject* picked : picks) total += static_cast<CShape*>(picked)->pointCount - 1;
  if (total > kMaxInputPoints) {
    ErrorBeep();
    HostMessage(kMsgCompoundCurveTooLarge);
    return 1;
  }
  return 0;
}

CShape* BuildCompositeCurve() {
  ToolInput& in = CompositeCurveTool().Input();
  CVRD42KDoc* doc = GetEditDoc();
  if (doc == nullptr) return nullptr;
  const int kind = g_SubTool == kSubOpenCompound ? kShapeOpenCompound : kShapeClosedCompound;
  const size_t n = in.picks.size();
  // All these vectors get their full size here because the descriptors and nodes hold raw pointers
  // into them; growing one later could leave those pointers dangling.
  std::vector<std::vector<IntPoint>> points(n);
  std::vector<std::vector<ShapeSegment>> segments(n);
  std::vector<ShapeDesc> descs(n);
  std::vector<ShapeListNode> nodes(n);
  for (size_t i = 0; i < n; ++i) {
    const auto* s = static_cast<const CShape*>(in.picks[i]);
    points[i] = s->points;
    points[i].resize(s->points.size() + 1);
    if (s->kind == kShapeOpenCompound) segments[i] = ShapeSegments(*s);
    descs[i] = {s->kind, static_cast<int32_t>(s->points.size()), points[i].data(),
                static_cast<int32_t>(segments[i].size()),
                segments[i].empty() ? nullptr : segments[i].data()};
    nodes[i] = {i + 1 < n ? &nodes[i + 1] : nullptr, &descs[i]};
  }
  int count = 0, partCount = 0;
  IntPoint* out = nullptr;
  ShapeSegment* parts = nullptr;
  const KernelResult result = JoinShapesToCompound(kind, static_cast<int>(n), nodes.data(), &count,
                                                   &out, &partCount, &parts);
  if (result != 0) {
    // The join's output arrays are the caller's to free, after a failure too; free ignores a null
    // pointer.
    std::free(out);
    std::free(parts);
    ShowErrorMessage(result);
    return nullptr;
  }
  CShape* curve = NewShapeFromPoints(kind, count, out, partCount, parts);
  std::free(out);
  std::free(parts);
  if (curve == nullptr) return nullptr;
  doc->shapeList.AddTail(curve);
  g_EditChangeFlags |= 1;
  // A pick that still carries sewing stays in the document beside the new curve. The others are
  // unlinked and deleted, each one's segment table first by a delete of its own.
  for (CObject* picked : in.picks) {
    auto* s = static_cast<CShape*>(picked);
    if (s->sewingCount != 0 || !s->sewings.empty()) continue;
    if (POSITION pos = doc->shapeList.Find(s)) doc->shapeList.RemoveAt(pos);
    // The current position may be the node just removed, so it is dropped before anything can
    // follow it.
    if (g_CurShapePos != nullptr && doc->shapeList.Find(s) == nullptr) g_CurShapePos = nullptr;
    delete s->segmentTable;
    delete s;
    g_EditChangeFlags |= 0x10;
  }
  // The record still holds pointers to the deleted shapes, so it is emptied before the new curve
  // is made current.
  in.picks.clear();
  in.pickIndexes.clear();
  EmptySelectionLists();
  MakeElementCurrent(1, curve);
  return curve;
}

void MergePolylineParts(CShape& shape) {
  if ((shape.kind != kShapeOpenCompound && shape.kind != kShapeClosedCompound) ||
      shape.segmentTable == nullptr || shape.segmentTable->segmentKinds.size() < 2)
    return;
  CMltLine& t = *shape.segmentTable;
  // k stays put after a merge, so a run collapses into its first part: polylines counting 2, 3 and
  // 1 before an arc become 5 and 1, then 6, and only the arc moves k on.
  for (size_t k = 1; k < t.segmentKinds.size();) {
    if (t.segmentKinds[k] == kSegmentPolyline && t.segmentKinds[k - 1] == kSegmentPolyline) {
      t.segmentCounts[k - 1] += t.segmentCounts[k];
      t.segmentKinds.erase(t.segmentKinds.begin() + static_cast<ptrdiff_t>(k));
      t.segmentCounts.erase(t.segmentCounts.begin() + static_cast<ptrdiff_t>(k));
    } else {
      ++k;
    }
  }
  t.segmentCount = static_cast<uint8_t>(t.segmentKinds.size());
  if (t.segmentKinds.size() == 1) {
    shape.kind =
        shape.kind == kShapeClosedCompound ? static_cast<uint8_t>(kShapePolygon) : t.segmentKinds[0];
    delete shape.segmentTable;
    shape.segmentTable = nullptr;
  }
}

}  // namespace sq5
