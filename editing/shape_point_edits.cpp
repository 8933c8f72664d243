/*
 * Deletes, adds and moves single points of the current shape or point sequence. Each tool picks a
 * point, runs its check function and, if that accepts, its edit function, which makes the change
 * as one transaction; the checks must come first, as the edits rely on their limits. The picked
 * index, the selection flags and the input points are shared through globals and the tool input. A
 * shape stores its first point as a position and the others as steps, while a point sequence
 * stores positions throughout, so the same edit touches different entries. Changed shapes are
 * built as a copy, point sequences in place.
 */
#include "editing/shape_point_edits.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "app/document.h"
#include "app/document_globals.h"
#include "app/edit_transaction.h"
#include "app/editor_globals.h"
#include "app/layers.h"
#include "app/message_ids.h"
#include "app/settings.h"
#include "editing/editing_state.h"
#include "editing/element_delete.h"
#include "editing/machine_commands.h"
#include "editing/picks.h"
#include "editing/sewing_creation.h"
#include "editing/shape_input_tool.h"
#include "editing/shape_points.h"
#include "editing/shapes.h"
#include "kernel/rounding.h"
#include "view/bar_commands.h"
#include "view/command_router.h"
#include "view/edit_rules.h"
#include "view/finders.h"
#include "view/input_dispatch.h"
#include "view/marks_points.h"
#include "view/overlay_canvas.h"
#include "view/paint_state.h"
#include "view/snap.h"
#include "view/tool_host.h"
#include "view/tool_ids.h"
#include "view/view_globals.h"

namespace sq5 {

namespace {

bool IsClosed(int kind) {
  return kind == kShapePolygon || kind == kShapeClosedSpline || kind == kShapeClosedCompound;
}
bool IsCompound(int kind) { return kind == kShapeOpenCompound || kind == kShapeClosedCompound; }
bool IsSplineKind(int kind) { return kind == kShapeOpenSpline || kind == kShapeClosedSpline; }
IntPoint Add(IntPoint a, IntPoint b) { return {a.x + b.x, a.y + b.y}; }
IntPoint Sub(IntPoint a, IntPoint b) { return {a.x - b.x, a.y - b.y}; }
// Closer than 2 units on both axes (equality included).
bool Below2(IntPoint d) { return std::abs(d.x) < 2 && std::abs(d.y) < 2; }
// Different but closer than 2 units on both axes.
bool Near(IntPoint a, IntPoint b) { return a != b && Below2(Sub(a, b)); }
// While points are added or moved, index 0 is the picked point and the entered ones start at 1, so
// the last of m entered points is In(in, m). The index is not checked.
IntPoint In(const ToolInput& in, int i) { return in.points[static_cast<size_t>(i)]; }
IntPoint Zoomed(IntPoint p) {
  return {RoundHalfAway(p.x * g_Zoom), RoundHalfAway(p.y * g_Zoom)};
}
IntPoint LayerOffset() {
  IntPoint offset{0, 0};
  GetLayerOffset(&offset, 0);
  return offset;
}

// Not null only while a point sequence is the current element; the tools, checks and edits use
// this to choose between sequence and shape.
CPntShape* EditedPointShape() {
  CVRD42KDoc* doc = GetEditDoc();
  if (doc == nullptr || g_CurElementKind != 3 || g_CurPointShapePos == nullptr) return nullptr;
  return doc->pointShapeList.GetAt(g_CurPointShapePos);
}
int PointCountOfEdited() {
  if (const CPntShape* p = EditedPointShape()) return static_cast<int>(p->points.size());
  if (const CShape* s = CurrentShapeElement()) return s->pointCount;
  return 0;
}

// The flag list may be shorter than the point list; a point without a flag counts as not selected.
bool Selected(int i) {
  return i >= 0 && static_cast<size_t>(i) < g_NeedlePointSelection.size() &&
         g_NeedlePointSelection[static_cast<size_t>(i)] != 0;
}
int SelectedCount() {
  return static_cast<int>(std::count_if(g_NeedlePointSelection.begin(),
                                        g_NeedlePointSelection.end(),
                                        [](uint8_t f) { return f != 0; }));
}
void ClearSelection(ToolInput& in) {
  std::fill(g_NeedlePointSelection.begin(), g_NeedlePointSelection.end(), 0);
  in.pointCount = 0;
}
// A copy of the flags in the length of the shape. The delete functions take it before
// ClearSelection wipes the shared list.
std::vector<int> SelectionFlags(int n) {
  std::vector<int> flags(static_cast<size_t>(std::max(n, 0)), 0);
  for (int i = 0; i < n; ++i) flags[static_cast<size_t>(i)] = Selected(i) ? 1 : 0;
  return flags;
}

// The part kind of the part holding point k (the shape's own kind for
// shapes without parts).
int PartKindAt(const CShape& shape, int k) {
  // Gives 0 for a point that lies in no part, and the shape's own kind when there is no table.
  // Callers therefore test IsCompound before they compare with a part kind.
  if (shape.segmentTable == nullptr) return shape.kind;
  const int part = FindCompositePart(shape, k, nullptr);
  if (part < 0) return 0;
  return shape.segmentTable->segmentKinds[static_cast<size_t>(part)];
}
bool SplineContext(const CShape& shape, int k) {
  return IsSplineKind(shape.kind) ||
         (IsCompound(shape.kind) && PartKindAt(shape, k) == kSegmentSpline);
}
bool ArcContext(const CShape& shape, int k) {
  return shape.kind == kShapeArc ||
         (IsCompound(shape.kind) && PartKindAt(shape, k) == kSegmentArc);
}
bool LastOfShapeOrPart(const CShape& shape, int k) {
  int last = 0;
  FindCompositePart(shape, k, &last);
  return k == shape.pointCount - 1 || last != 0;
}

// A closed shape's last point sits on its first again.
void CloseShape(CShape& shape) {
  // Recomputes only the last step from the point before it, so it must follow the edits of all
  // other points. With a first point (0, 0) and a last but one (10, 5), the last step becomes
  // (-10, -5).
  const int n = static_cast<int>(shape.points.size());
  if (!IsClosed(shape.kind) || n < 2) return;
  const IntPoint first = shape.points[0];
  const IntPoint beforeLast = ShapePointAt(shape, n - 2);
  shape.points[static_cast<size_t>(n) - 1] = Sub(first, beforeLast);
  g_EditChangeFlags |= 0x10;
}

// The commands of a shape's sewing around a regeneration (the sewing
// condition that keeps them): backed up before, merged back into the
// same elements after, never into another element.
class ShapeCommandKeeper {
 public:
  // The elements are copied here, before the commit works on the shape, and MergeBack looks each
  // one up again before using it. With g_McnResetMode at 0 the keeper stays idle and leaves the
  // backup alone.
  explicit ShapeCommandKeeper(const CShape* shape) {
    if (g_McnResetMode == 0 || shape == nullptr) return;
    active_ = true;
    ClearCommandBackup();
    elements_ = shape->sewings;
    for (CSewing* e : elements_) BackupCommands(e);
  }
  void MergeBack() {
    if (!active_) return;
    CVRD42KDoc* doc = GetEditDoc();
    for (CSewing* e : elements_)
      if (doc != nullptr && doc->sewingList.Find(e) != nullptr) MergeCommandChains(e, 0);
    ClearCommandBackup();
    active_ = false;
  }
  // For a deleted shape: the backup is emptied without a merge.
  void Drop() {
    if (active_) ClearCommandBackup();
    active_ = false;
  }

 private:
  bool active_ = false;
  std::vector<CSewing*> elements_;
};

// Called after p.points has changed. The count is set first so that the screen points and the box
// are computed from the new number of points.
void FinishPointShapeEdit(CPntShape& p) {
  p.pointCount = static_cast<int32_t>(p.points.size());
  UpdateShapeScreenPoints(nullptr, &p);
  ShapeBoundingBox(nullptr, &p, &p.maxPoint, &p.minPoint);
  MakeElementCurrent(3, &p);
  if ((g_EditChangeFlags & 0xCC) != 0) g_SewingDataChanged = 1;
  HostRedraw();
}

// The point under (vx, vy): with selectElement the element there becomes
// current first. Sets the picked point's globals; -1 when none.
// The point a row pick of the keyboard coordinate window names in the
// current shape or point sequence, with its step from the point before
// (point 0: its own position); -1 when none.
int KeyboardPickedPoint(IntPoint* display, IntPoint* data) {
  // The row index may outlive an edit, so it is checked against both the points and the display
  // points before either is read.
  const int k = g_KeyboardPickedIndex;
  if (CPntShape* p = EditedPointShape()) {
    if (static_cast<size_t>(k) >= p->points.size() || static_cast<size_t>(k) >= p->displayPoints.size())
      return -1;
    const size_t i = static_cast<size_t>(k);
    *data = p->points[i];
    *display = p->displayPoints[i];
    ::g_PickedPointShape = p;
    // A sequence stores positions, so the step has to be subtracted: from (10, 0) to (10, 5) it is
    // (0, 5). A shape's entry is already the step.
    g_CurPointStep = i == 0 ? p->points[0] : Sub(p->points[i], p->points[i - 1]);
    return k;
  }
  CShape* shape = CurrentShapeElement();
  if (shape == nullptr || static_cast<size_t>(k) >= shape->points.size() ||
      static_cast<size_t>(k) >= shape->displayPoints.size())
    return -1;
  const size_t i = static_cast<size_t>(k);
  *data = ShapePointPosition(*shape, i);
  *display = shape->displayPoints[i];
  g_PickedShape = shape;
  g_CurPointStep = shape->points[i];
  return k;
}

// A row picked in the keyboard window goes before the cursor position, and then no element is
// looked up under the cursor. The g_CurPoint globals change only when a point was found.
int PickPoint(int vx, int vy, bool selectElement, IntPoint* data) {
  IntPoint display{};
  int k = -1;
  if (g_KeyboardPickedIndex >= 0) {
    // A row of the keyboard coordinate window names the point itself.
    k = KeyboardPickedPoint(&display, data);
  } else {
    if (selectElement && SelectPointShapeAt(vx, vy, 0) == 0) return -1;
    k = PickPointOfCurrentElement(vx, vy, &display, data);
  }
  if (k < 0) return -1;
  g_CurPointPosX = data->x;
  g_CurPointPosY = data->y;
  g_CurPointScreenX = display.x;
  g_CurPointScreenY = display.y;
  return k;
}

// The tools pass the picked index after a pick and -1 once an edit is done. Nothing happens when
// the coordinate window takes no input.
void KeyboardRows(int row) {
  InputAidProvider& aids = Editor().inputAids();
  if (aids.KeyboardInputAccepted(kKeyboardCoordinateWindow) != 0)
    aids.FillKeyboardRowsFromSelection(row);
}

// ---- Deleting --------------------------------------------------------------

// Positions the points left by the deletion will have, with their indexes.
struct KeptPoint {
  // The index counts in the shape as it is before the deletion, so the part kind can still be
  // looked up with it.
  int index;
  IntPoint at;
};
// Predicts the deletion without doing it, for the spacing checks. For points at 0, 10, 20, 30 with
// the second selected, absolute mode leaves 0, 20, 30; relative mode closes the gap and leaves 0,
// 10, 20.
std::vector<KeptPoint> KeptPoints(const CShape& shape) {
  std::vector<KeptPoint> kept;
  const std::vector<IntPoint> abs = ShapeAbsolutePoints(shape);
  const int n = static_cast<int>(abs.size());
  if (g_EditDeleteAbsolute != 0) {
    for (int i = 0; i < n; ++i)
      if (!Selected(i)) kept.push_back({i, abs[static_cast<size_t>(i)]});
    return kept;
  }
  IntPoint shift{0, 0};
  for (int i = 0; i < n; ++i) {
    const IntPoint p = abs[static_cast<size_t>(i)];
    if (i == 0) {
      // In relative mode a selected first point does not vanish. It moves to the layer offset and
      // the whole rest shifts with it, as DeleteShapePoint does.
      if (Selected(0)) shift = Sub(p, LayerOffset());
      kept.push_back({0, Sub(p, shift)});
    } else if (Selected(i)) {
      shift = Add(shift, shape.points[static_cast<size_t>(i)]);
    } else {
      kept.push_back({i, Sub(p, shift)});
    }
  }
  return kept;
}

// Two equal neighbours are allowed, as a doubled point is a spline corner. Refused are three equal
// ones in a row and neighbours that differ by less than 2 units, such as (0, 0) and (1, 0).
int CoincidentRun(const std::vector<KeptPoint>& kept) {
  for (size_t i = 0; i + 1 < kept.size(); ++i) {
    const IntPoint a = kept[i].at, b = kept[i + 1].at;
    if (Near(a, b)) return 1;
    if (a == b && i + 2 < kept.size() && kept[i + 2].at == b) return 1;
  }
  return 0;
}

// Returns 1 so that a check can refuse in a single return; with message 0 there is only the beep.
int Refuse(int message) {
  ErrorBeep();
  if (message != 0) HostMessage(message);
  return 1;
}

// The steps of the shape-point tools: the point is picked (a button-up on
// the current shape), the points to add or the new place are entered, the
// finish is being committed.
enum ShapePointStep { kStepPickPoint = 2, kStepEnterPoint = 3, kStepFinishing = 9 };

// Each click switches one point's flag, and Finish deletes all flagged points together. In this
// tool Input().pointCount is the number of selected points, not of entered ones.
class DeleteShapePoints : public Tool {
 public:
  const char* Name() const override { return "delete shape points"; }
  // The coordinate window lists the points to delete.
  KeyboardKind KeyboardInputKind() override { return kKindDeletePoints; }
  void Begin(int) override {
    ++g_NeedlePointSelectionCleared;
    Input().step = kStepPickPoint;
  }
  // The coordinate window's rows at the point step.
  bool TakesKeyboardInput(int source) override {
    return source == kSourceKeyboardWindow && Input().step == kStepEnterPoint;
  }
  // The points selected for deletion.
  void Overlay(OverlayCanvas& canvas) override {
    if (Input().step == kStepPickPoint && InputPointScreenCount(Input()) >= 1) canvas.SelectedShapePoints();
    canvas.ShapeInputFigure();
  }
  AfterButtonUp ButtonUp(const ToolEvent& e) override {
    if (g_ShiftLatch != 0 && Input().pickPending != 0) return AfterButtonUp::kRefreshEditState;
    // Only the first click may choose another element. Once a point is selected the element stays,
    // because all flags must refer to the same list of points.
    if (SelectedCount() == 0) {
      ClearSelection(Input());
      if (g_KeyboardPickedIndex < 0 && SelectPointShapeAt(e.x, e.y, 0) == 0)
        return AfterButtonUp::kRefreshEditState;
    }
    IntPoint data{};
    const int k = PickPoint(e.x, e.y, false, &data);
    if (k < 0) return AfterButtonUp::kRefreshEditState;
    const int n = PointCountOfEdited();
    // The list is lengthened before the write below; new entries start unselected.
    if (g_NeedlePointSelection.size() < static_cast<size_t>(n))
      g_NeedlePointSelection.resize(static_cast<size_t>(n), 0);
    const bool was = Selected(k);
    g_NeedlePointSelection[static_cast<size_t>(k)] = was ? 0 : 1;
    g_CurNeedleIndex = was ? -1 : k;
    // The count always agrees with the flags.
    Input().pointCount = SelectedCount();
    Input().pickPending = g_ShapePointPickActive = Input().pointCount > 0 ? 1 : 0;
    KeyboardRows(k);
    HostRedraw();
    return AfterButtonUp::kRefreshEditState;
  }
  AfterFinish Finish(const ToolEvent&) override {
    if (Input().pointCount == 0) return AfterFinish::kEndInput;
    Input().step = kStepFinishing;
    // The check can change the selection itself, by taking a closed shape's last point out of it,
    // so it must run before the edit reads the flags.
    int failed = CheckShapePointDelete(Input());
    if (failed == 0) {
      if (EditedPointShape() != nullptr) {
        failed = CheckPointShapeEditRange(Input()) != 0 ? Refuse(0)
                                                        : DeletePointShapePoint(Input());
      } else {
        failed = DeleteShapePoint(Input());
      }
    }
    Input().step = kStepPickPoint;
    if (failed != 0) {
      Input().finishRefused = 1;
      // Counted again from the flags. A refusal by the check keeps the selection for another try,
      // while a failure inside the edit comes after the flags were cleared and gives 0.
      Input().pointCount = SelectedCount();
      Input().pickPending = g_ShapePointPickActive = Input().pointCount > 0 ? 1 : 0;
      HostRedraw();
      return AfterFinish::kEndInput;
    }
    if (g_EditDeleteAbsolute == 0) ClearMarkerEntries();
    g_PatternModified = 1;
    Input().pickPending = 0;
    g_ShapePointPickActive = 0;
    KeyboardRows(-1);
    HostRedraw();
    return AfterFinish::kEndInput;
  }
  void Cancel() override {
    ClearSelection(Input());
    g_ShapePointPickActive = 0;
  }
};

// ---- Adding and moving: the pick of step 2 ------------------------------

bool PickForInsertOrMove(ToolInput& in, const ToolEvent& e) {
  // Puts the picked point in input slot 0 with a count of 0, so the next entered point lands in
  // slot 1 and differences from slot 0 give the offset. Add and move share this; only move starts
  // the read-out.
  IntPoint data{};
  const int k = PickPoint(e.x, e.y, true, &data);
  if (k < 0) return false;
  g_CurNeedleIndex = k;
  in.Point(0) = data;
  SetInputPointScreen(in, 0, {g_CurPointScreenX, g_CurPointScreenY});
  g_CurElementPointCount = PointCountOfEdited();
  in.step = kStepEnterPoint;
  in.pointCount = 0;
  if (g_SubTool == kSubMoveShapePoint) BeginPointMoveReadOut(data, g_CurPointStep);
  ResetPointInputState(1);
  in.pickPending = 1;
  g_ShapePointPickActive = 1;
  HostShowGuidance(1);
  InputAidProvider& aids = Editor().inputAids();
  if (aids.KeyboardInputAccepted(kKeyboardAddMoveDialog) != 0) aids.ShowCursorOffset();
  KeyboardRows(k);
  HostRedraw();
  return true;
}

// Leads back to the pick step and clears what PickForInsertOrMove set, so the next button-up can
// pick again.
void EndPointInput(ToolInput& in) {
  in.step = kStepPickPoint;
  in.pickPending = 0;
  g_ShapePointPickActive = 0;
  EndPointMoveReadOut();
  ResetPointInputState(0);
}

// Once a shape point is picked: the picked point and the shape input's
// figure of the points behind it.
void DrawPickedShapePoint(const ToolInput& in, OverlayCanvas& canvas) {
  if (in.step == kStepEnterPoint) canvas.PickedShapePoint(InputPointScreenOr0(in, 0), g_CurNeedleIndex);
  canvas.ShapeInputFigure();
}

// The first button-up picks the point to add behind, later clicks collect the new points, and
// Finish inserts them as one edit.
class AddShapePoints : public Tool {
 public:
  const char* Name() const override { return "add shape point"; }
  // The point taken snaps to the sewing points and the shape points.
  SnapTargets Snaps() override {
    return TakesInputPoints(true) ? SnapTargets{false, true, true} : SnapTargets{};
  }
  // The rows add points after the picked one.
  KeyboardKind KeyboardInputKind() override { return kKindAddPoints; }
  void Begin(int) override { Input().step = kStepPickPoint; }
  // After the pick: the picked point and the points added behind it.
  void Overlay(OverlayCanvas& canvas) override { DrawPickedShapePoint(Input(), canvas); }
  void Click(const ToolEvent& e) override {
    if (g_ShiftLatch != 0 || Input().step != kStepEnterPoint) return;
    ShapeInputClick(Input(), {e.x, e.y}, {e.zx, e.zy});
  }
  // The clicks after the pick are the points to insert, typed ones too.
  bool TakesInputPoints(bool atPointStep) override {
    return atPointStep && Input().step == kStepEnterPoint;
  }
  bool TakesKeyboardInput(int) override { return Input().step == kStepEnterPoint; }
  AfterButtonUp ButtonUp(const ToolEvent& e) override {
    // The button-up that belongs to an entered point must not start a new pick, so it is ignored
    // for as long as points are being entered.
    if (Input().pointCount != 0 || Input().step == kStepEnterPoint ||
        (g_ShiftLatch != 0 && Input().pickPending != 0))
      return AfterButtonUp::kRefreshEditState;
    PickForInsertOrMove(Input(), e);
    return AfterButtonUp::kRefreshEditState;
  }
  AfterFinish Finish(const ToolEvent&) override {
    if (Input().pointCount == 0) return AfterFinish::kEndInput;
    Input().step = kStepFinishing;
    // The check may lower pointCount when it drops a doubled last click, and AddShapePoint then
    // inserts the reduced number.
    int failed = CheckShapePointAdd(Input());
    if (failed == 0) {
      if (EditedPointShape() != nullptr) {
        failed = CheckPointShapeEditRange(Input()) != 0 ? Refuse(0) : AddPointShapePoint(Input());
      } else {
        failed = AddShapePoint(Input());
      }
    }
    if (failed != 0) {
      // Back to entering points: the picked point and the entered ones are kept, so the input can
      // go on after a refusal.
      Input().step = kStepEnterPoint;
      Input().finishRefused = 1;
      HostRedraw();
      return AfterFinish::kEndInput;
    }
    if (g_EditAddAbsolute == 0) ClearMarkerEntries();
    g_PatternModified = 1;
    EndPointInput(Input());
    SetPointerActive(0);
    Editor().inputAids().ClearKeyboardMoveOffsets();
    KeyboardRows(-1);
    HostRedraw();
    return AfterFinish::kEndInput;
  }
  void Cancel() override { g_ShapePointPickActive = 0; }
};

// Has no Finish of its own: the click after the pick checks the new place and commits the move at
// once.
class MoveShapePoints : public Tool {
 public:
  const char* Name() const override { return "move shape point"; }
  // The point taken snaps to the sewing points and the shape points.
  SnapTargets Snaps() override {
    return TakesInputPoints(true) ? SnapTargets{false, true, true} : SnapTargets{};
  }
  // The row moves the picked point.
  KeyboardKind KeyboardInputKind() override { return kKindMovePoint; }
  void Begin(int) override { Input().step = kStepPickPoint; }
  // After the pick: the point being moved.
  void Overlay(OverlayCanvas& canvas) override { DrawPickedShapePoint(Input(), canvas); }
  void Click(const ToolEvent& e) override {
    if (g_ShiftLatch != 0 || Input().step != kStepEnterPoint) return;
    if (KeyboardRowLeftUnedited(e.source)) {
      // The moving point's row was confirmed as it stood: the move is
      // dropped without a change.
      EndPointInput(Input());
      HostShowGuidance(0);
      Editor().inputAids().ResetKeyboardRows(0);
      Editor().undo().RefreshUndo();
      HostRedraw();
      return;
    }
    const IntPoint to{e.x, e.y};
    // The result 1 leaves the tool waiting for another place, 0 makes the move, and 2 ends the
    // input without a change.
    const int check = CheckShapePointMove(to);
    if (check == 1) return;
    if (check == 0) {
      Input().Point(1) = to;
      SetInputPointScreen(Input(), 1, {e.zx, e.zy});
      if (EditedPointShape() != nullptr) {
        if (CheckPointShapeEditRange(Input()) != 0) {
          ErrorBeep();
          return;
        }
        if (MovePointShapePoint(Input()) != 0) return;
      } else if (MoveShapePoint(Input()) != 0) {
        return;
      }
      if (g_EditMoveAbsolute == 0) ClearMarkerEntries();
      g_PatternModified = 1;
      Editor().inputAids().ClearKeyboardMoveOffsets();
    }
    KeyboardRows(-1);
    EndPointInput(Input());
    HostShowGuidance(0);
    // The step is the pick step again by now, so the button-up of this same click would pick a
    // point at once. A typed place has no button-up to skip.
    if (e.source == kSourceMouse) g_SkipNextButtonUp = 1;
    HostRedraw();
  }
  AfterButtonUp ButtonUp(const ToolEvent& e) override {
    if (g_SkipNextButtonUp != 0) {
      g_SkipNextButtonUp = 0;
      return AfterButtonUp::kRefreshEditState;
    }
    if (Input().step == kStepEnterPoint || (g_ShiftLatch != 0 && Input().pickPending != 0))
      return AfterButtonUp::kRefreshEditState;
    PickForInsertOrMove(Input(), e);
    return AfterButtonUp::kRefreshEditState;
  }
  void Cancel() override {
    g_ShapePointPickActive = 0;
    g_SkipNextButtonUp = 0;
  }
  // The click after the pick is the point's new place, a typed one too.
  bool TakesInputPoints(bool atPointStep) override {
    return atPointStep && Input().step == kStepEnterPoint;
  }
  bool TakesKeyboardInput(int) override { return Input().step == kStepEnterPoint; }
};

}  // namespace

Tool& AddShapePointTool() {
  static AddShapePoints tool;
  return tool;
}
Tool& DeleteShapePointTool() {
  static DeleteShapePoints tool;
  return tool;
}
Tool& MoveShapePointTool() {
  static MoveShapePoints tool;
  return tool;
}

// ---- Deleting --------------------------------------------------------------

int CheckSplinePointDelete(const CShape& shape) { return CoincidentRun(KeptPoints(shape)); }

int CheckCompositePointDelete(const CShape& shape) {
  std::vector<KeptPoint> kept = KeptPoints(shape);
  // Only spline points are held to the spacing rule. The kinds are looked up by the old index, so
  // the shape must not have been changed yet.
  kept.erase(std::remove_if(kept.begin(), kept.end(),
                            [&](const KeptPoint& p) {
                              return PartKindAt(shape, p.index) != kSegmentSpline;
                            }),
             kept.end());
  return CoincidentRun(kept);
}

int CheckShapePointDelete(ToolInput& in) {
  const int relative = g_EditDeleteAbsolute == 0 ? 1 : 0;
  if (const CPntShape* p = EditedPointShape()) {
    const int n = static_cast<int>(p->points.size());
    // Relative deletion moves the first point to the layer offset; if it is already there, nothing
    // would change for it, and the deletion is refused. Deleting all points is exempt.
    if (relative != 0 && in.pointCount < n && Selected(0) && !p->points.empty() &&
        p->points[0] == LayerOffset())
      return Refuse(91);
    return 0;
  }
  CShape* shape = CurrentShapeElement();
  if (shape == nullptr) return Refuse(0);
  const int n = shape->pointCount;
  const int kind = shape->kind;
  const bool closed = IsClosed(kind);
  // The last point of a closed shape only repeats the first and cannot be chosen for itself. When
  // everything is selected its flag is dropped, so n - 1 selected points mean "all".
  if (closed && Selected(n - 1)) {
    if (SelectedCount() == n) {
      g_NeedlePointSelection[static_cast<size_t>(n) - 1] = 0;
    } else {
      return Refuse(182);
    }
  }
  in.pointCount = SelectedCount();
  const int m = in.pointCount;
  const int r = n - m;
  // Here r points would remain. A single one is no shape, while 0 passes, as the whole shape is
  // then deleted.
  if ((kind == kShapePolyline || kind == kShapeOpenSpline) && r == 1) return Refuse(0);
  // An arc shape must keep an odd number of points, at least 3. From 5 points two may go, but
  // deleting one would leave 4 and is refused.
  if (kind == kShapeArc && r > 0 && (r < 3 || r % 2 == 0)) return Refuse(0);
  // The closing point is among the r, so r - 1 corners remain. A polygon of 5 points can lose one
  // and keeps 3 corners; losing two would leave 2 and is refused.
  if ((kind == kShapePolygon || kind == kShapeClosedSpline) && (r - 1 == 1 || r - 1 == 2))
    return Refuse(0);
  if (IsCompound(kind)) {
    const std::vector<int> flags = SelectionFlags(n);
    if (RemoveCompositePoints(*shape, 0, g_EditDeleteAbsolute, flags.data()) != 0)
      return Refuse(0);
  }
  if (kind == kShapeOpenCompound && r == 1) return Refuse(0);
  if (kind == kShapeClosedCompound && (r - 1 == 1 || r - 1 == 2)) return Refuse(0);
  const bool all = m == (closed ? n - 1 : n);
  if (relative != 0 && !all && Selected(0) && !shape->points.empty() &&
      shape->points[0] == LayerOffset())
    return Refuse(91);
  if (IsSplineKind(kind) && CheckSplinePointDelete(*shape) != 0) return Refuse(79);
  if (IsCompound(kind) && CheckCompositePointDelete(*shape) != 0) return Refuse(79);
  return 0;
}

int DeleteShapePoint(ToolInput& in) {
  CShape* shape = CurrentShapeElement();
  if (shape == nullptr) {
    ClearSelection(in);
    return 1;
  }
  const int n = shape->pointCount;
  const int m = SelectedCount();
  // Flags and count are taken before the selection is cleared; from here on the function works
  // with these copies, also when the transaction does not begin.
  const std::vector<int> flags = SelectionFlags(n);
  ClearSelection(in);
  EditTransaction edit(&SaveEditSnapshot);
  if (!edit.Begin()) return 1;
  BeginEdit();
  ShapeCommandKeeper commands(shape);
  if (m == (IsClosed(shape->kind) ? n - 1 : n)) {
    // Every point goes: the shape goes; its sewing keeps its stitches as
    // point sewing, and no backed-up command lands anywhere else.
    commands.Drop();
    DeleteShape(shape);
    SelectAfterDelete();
    if ((g_EditChangeFlags & 0xCC) != 0) g_SewingDataChanged = 1;
    edit.Commit();
    HostRedraw();
    return 0;
  }
  CShape* copy = CloneShape(*shape);
  if (copy == nullptr) {
    ShowErrorMessage(3);
    return 1;
  }
  // Has to run before the points are erased, because the flags still refer to the old indexes.
  if (IsCompound(copy->kind))
    RemoveCompositePoints(*copy, 1, g_EditDeleteAbsolute, flags.data());
  const auto erase = [](auto& v, int i) {
    if (static_cast<size_t>(i) < v.size()) v.erase(v.begin() + i);
  };
  // Absolute mode: the point behind takes over the deleted step, so the rest stays in place. Steps
  // of 10 and 10 become one of 20. If point 0 goes, its position is added to the next step, which
  // makes that entry the new first position.
  if (g_EditDeleteAbsolute != 0) {
    for (int i = n - 1; i >= 0; --i) {
      if (flags[static_cast<size_t>(i)] == 0) continue;
      erase(copy->displayPoints, i);
      if (i + 1 < static_cast<int>(copy->points.size()))
        copy->points[static_cast<size_t>(i) + 1] =
            Add(copy->points[static_cast<size_t>(i) + 1], copy->points[static_cast<size_t>(i)]);
      erase(copy->points, i);
      g_EditChangeFlags |= 0x10;
    }
  } else {
    // Relative mode: the steps just disappear and the later points move up. Both loops run from
    // the end so that the flags keep matching the points not yet visited.
    for (int i = n - 1; i >= 0; --i) {
      if (flags[static_cast<size_t>(i)] == 0) continue;
      if (i == 0) {
        copy->points[0] = LayerOffset();
      } else {
        erase(copy->displayPoints, i);
        erase(copy->points, i);
      }
      g_EditChangeFlags |= 0x10;
    }
  }
  copy->pointCount = static_cast<int32_t>(copy->points.size());
  if (!copy->points.empty()) UpdateShapeScreenPoints(copy, nullptr);
  CloseShape(*copy);
  // Neither the old shape nor the copy is used after this call. On failure the return comes before
  // the Commit.
  if (CommitEditedShape(shape, copy) != 0) return 1;
  commands.MergeBack();
  edit.Commit();
  return 0;
}

int DeletePointShapePoint(ToolInput& in) {
  CPntShape* p = EditedPointShape();
  if (p == nullptr) {
    ClearSelection(in);
    return 1;
  }
  const int n = static_cast<int>(p->points.size());
  const std::vector<int> flags = SelectionFlags(n);
  const int m = SelectedCount();
  ClearSelection(in);
  EditTransaction edit(&SaveEditSnapshot);
  if (!edit.Begin()) return 1;
  BeginEdit();
  if (m == n) {
    DeletePointShape(p);
    SelectAfterDelete();
    if ((g_EditChangeFlags & 0xCC) != 0) g_SewingDataChanged = 1;
    edit.Commit();
    HostRedraw();
    return 0;
  }
  std::vector<IntPoint> kept;
  if (g_EditDeleteAbsolute != 0) {
    for (int i = 0; i < n; ++i)
      if (flags[static_cast<size_t>(i)] == 0) kept.push_back(p->points[static_cast<size_t>(i)]);
  } else {
    // The shift grows by the step of each deleted point. Positions 0, 10, 20, 30 without the
    // second give 0, 10, 20. The steps are taken from the original points, so p->points is
    // replaced only after the loop.
    IntPoint shift{0, 0};
    const IntPoint offset = LayerOffset();
    for (int i = 0; i < n; ++i) {
      const IntPoint q = p->points[static_cast<size_t>(i)];
      if (flags[static_cast<size_t>(i)] == 0) {
        kept.push_back(Sub(q, shift));
      } else if (i == 0) {
        kept.push_back(offset);
        shift = Add(shift, Sub(q, offset));
      } else {
        shift = Add(shift, Sub(q, p->points[static_cast<size_t>(i) - 1]));
      }
    }
  }
  p->points = kept;
  g_EditChangeFlags |= 0x20;
  FinishPointShapeEdit(*p);
  edit.Commit();
  return 0;
}

// ---- Adding ----------------------------------------------------------------

int CheckShapePointAdd(ToolInput& in) {
  // The new points go between point k and point k + 1, so the last entered one is compared with
  // the point that will follow it.
  const int k = g_CurNeedleIndex;
  int m = in.pointCount;
  const auto refuse = [] {
    g_EditRefused = 1;
    ErrorBeep();
    return 1;
  };
  g_EditRefused = 0;
  if (const CPntShape* p = EditedPointShape()) {
    const int n = static_cast<int>(p->points.size());
    if (g_EditAddAbsolute != 0 && k < n - 1 && In(in, m) == p->points[static_cast<size_t>(k) + 1])
      return refuse();
    return 0;
  }
  const CShape* shape = CurrentShapeElement();
  if (shape == nullptr || m < 1) return refuse();
  const int n = shape->pointCount;
  const std::vector<IntPoint> abs = ShapeAbsolutePoints(*shape);
  const auto P = [&](int i) { return abs[static_cast<size_t>(i)]; };
  // A doubled last click makes a corner, which needs a point behind it, so at the end of a shape
  // or part the second one is dropped. The same goes in relative mode when points k and k + 1
  // coincide, as k + 1 would shift onto the pair and make three.
  if (SplineContext(*shape, k) && m >= 2 && In(in, m) == In(in, m - 1)) {
    if (LastOfShapeOrPart(*shape, k) ||
        (g_EditAddAbsolute == 0 && k + 1 < n && P(k) == P(k + 1)))
      in.pointCount = --m;
  }
  // In relative mode the last but one point shifts while the closing point stays. If it was at (0,
  // 30), the closing point is at (0, 0) and the shift is (0, -29), it would land at (0, 1), closer
  // than 2 units, and is refused.
  if (g_EditAddAbsolute == 0 && n >= 2 &&
      (shape->kind == kShapeClosedSpline ||
       (shape->kind == kShapeClosedCompound && PartKindAt(*shape, n - 2) == kSegmentSpline))) {
    const IntPoint d = Sub(In(in, m), In(in, 0));
    if (Below2(Sub(P(n - 1), Add(P(n - 2), d)))) return refuse();
  }
  if (g_EditAddAbsolute != 0 && k < n - 1 && In(in, m) == P(k + 1)) return refuse();
  // Arc points are added in pairs, so that the number of points stays odd.
  if (ArcContext(*shape, k) && m % 2 == 1) return refuse();
  // Points added behind the closing point must end on the first point, or the shape would open.
  if (IsClosed(shape->kind) && k == n - 1 && In(in, m) != P(0)) return refuse();
  return 0;
}

int AddShapePoint(const ToolInput& in) {
  CShape* shape = CurrentShapeElement();
  if (shape == nullptr) return 1;
  const int n = shape->pointCount;
  const int k = g_CurNeedleIndex;
  const int m = in.pointCount;
  if (k < 0 || k >= n || m < 1) return 1;
  EditTransaction edit(&SaveEditSnapshot);
  if (!edit.Begin()) return 1;
  BeginEdit();
  CShape* copy = CloneShape(*shape);
  if (copy == nullptr) {
    ShowErrorMessage(3);
    return 1;
  }
  // The part is found before the insertion, while k still fits its counts; that part's count then
  // grows by m.
  const int part = IsCompound(copy->kind) ? FindCompositePart(*copy, k, nullptr) : -1;
  std::vector<IntPoint> steps, display;
  for (int i = 1; i <= m; ++i) {
    steps.push_back(Sub(In(in, i), In(in, i - 1)));
    display.push_back(Zoomed(In(in, i)));
  }
  const IntPoint total = Sub(In(in, m), In(in, 0));
  const auto at = static_cast<std::ptrdiff_t>(k) + 1;
  // Absolute mode: the following step gives up the inserted distance. With the picked point at 0,
  // the next at 30 and new points at 10 and 20, its step falls from 30 to 10 and it stays at 30.
  if (g_EditAddAbsolute != 0 && k + 1 < n)
    copy->points[static_cast<size_t>(k) + 1] = Sub(copy->points[static_cast<size_t>(k) + 1], total);
  copy->points.insert(copy->points.begin() + at, steps.begin(), steps.end());
  if (static_cast<std::ptrdiff_t>(copy->displayPoints.size()) >= at)
    copy->displayPoints.insert(copy->displayPoints.begin() + at, display.begin(), display.end());
  // Relative mode shifts everything behind the new points, and a closed shape's last step takes
  // the shift back so that it still ends on the first point.
  if (g_EditAddAbsolute == 0 && IsClosed(copy->kind))
    copy->points.back() = Sub(copy->points.back(), total);
  copy->pointCount = static_cast<int32_t>(copy->points.size());
  if (part >= 0 && copy->segmentTable != nullptr)
    copy->segmentTable->segmentCounts[static_cast<size_t>(part)] += m;
  UpdateShapeScreenPoints(copy, nullptr);
  g_EditChangeFlags |= 1;
  // The commands are backed up before the commit, which may regenerate the sewing they belong to.
  ShapeCommandKeeper commands(shape);
  if (CommitEditedShape(shape, copy) != 0) return 1;
  commands.MergeBack();
  edit.Commit();
  return 0;
}

int AddPointShapePoint(const ToolInput& in) {
  CPntShape* p = EditedPointShape();
  if (p == nullptr) return 1;
  const int k = g_CurNeedleIndex;
  const int m = in.pointCount;
  if (k < 0 || k >= static_cast<int>(p->points.size()) || m < 1) return 1;
  EditTransaction edit(&SaveEditSnapshot);
  if (!edit.Begin()) return 1;
  BeginEdit();
  // The entries are positions, so in relative mode each later point is shifted one by one. This is
  // done before the insertion, while k + 1 is still the first old point behind the picked one.
  if (g_EditAddAbsolute == 0) {
    const IntPoint d = Sub(In(in, m), In(in, 0));
    for (size_t i = static_cast<size_t>(k) + 1; i < p->points.size(); ++i)
      p->points[i] = Add(p->points[i], d);
  }
  std::vector<IntPoint> added;
  for (int i = 1; i <= m; ++i) added.push_back(In(in, i));
  p->points.insert(p->points.begin() + k + 1, added.begin(), added.end());
  g_EditChangeFlags |= 2;
  FinishPointShapeEdit(*p);
  edit.Commit();
  return 0;
}

// ---- Moving ----------------------------------------------------------------

int CheckShapePointMove(IntPoint to) {
  // Tests the new place against the neighbours as they will stand after the move. In relative mode
  // the later points move along, so the point behind is compared only in absolute mode.
  const int k = g_CurNeedleIndex;
  const bool absolute = g_EditMoveAbsolute != 0;
  // A result of 2 leaves g_EditRefused as it was; 0 and 1 are stored there, and 1 beeps.
  const auto result = [](int r) {
    if (r != 2) g_EditRefused = r;
    if (r == 1) ErrorBeep();
    return r;
  };
  if (const CPntShape* p = EditedPointShape()) {
    const int n = static_cast<int>(p->points.size());
    if (k < 0 || k >= n) return result(1);
    if (k > 0 && to == p->points[static_cast<size_t>(k) - 1]) return result(1);
    if (absolute && k < n - 1 && to == p->points[static_cast<size_t>(k) + 1]) return result(1);
    return result(0);
  }
  const CShape* shape = CurrentShapeElement();
  if (shape == nullptr || k < 0 || k >= shape->pointCount) return result(1);
  const int n = shape->pointCount;
  const std::vector<IntPoint> abs = ShapeAbsolutePoints(*shape);
  const auto P = [&](int i) { return abs[static_cast<size_t>(i)]; };
  if (to == P(k)) return 2;
  // The closing point follows the first one through CloseShape and has no place of its own, so the
  // move ends with a message.
  if (IsClosed(shape->kind) && k == n - 1) {
    ErrorBeep();
    HostMessage(kMsgClosedFigureLastPoint);
    return 2;
  }
  if (!SplineContext(*shape, k)) {
    if (k > 0 && to == P(k - 1)) return result(1);
    if (absolute && k < n - 1 && to == P(k + 1)) return result(1);
  } else {
    // On a spline a point may land exactly on a neighbour to form a corner, but only if that
    // neighbour has role 1 and k does not end the shape or a part. A miss by less than 2 units is
    // refused in either case.
    const bool last = LastOfShapeOrPart(*shape, k);
    if (k > 0) {
      if (to == P(k - 1) && (last || GetShapePointRole(*shape, k - 1) != 1)) return result(1);
      if (Near(to, P(k - 1))) return result(1);
    }
    if (absolute && k < n - 1) {
      if (to == P(k + 1) && (k == 0 || last || GetShapePointRole(*shape, k + 1) != 1))
        return result(1);
      if (Near(to, P(k + 1))) return result(1);
    }
    if (k > 0 && k < n - 1 && to == P(k - 1) && to == P(k + 1)) return result(1);
    // Points k and k + 1 coincide and move together here, so landing on k - 1 would put three
    // points in one place.
    if (!absolute && k > 0 && k < n - 1 && P(k) == P(k + 1) && to == P(k - 1)) return result(1);
    // Keeps the last but one point at least 2 units, on one axis or the other, from the point that
    // closes the shape, whether the first point moves, the last but one does, or the whole rear
    // shifts.
    if (shape->kind == kShapeClosedSpline && n >= 2) {
      if (k == 0 && Below2(Sub(to, P(n - 2)))) return result(1);
      if (k == n - 2 && Below2(Sub(to, shape->startPoint))) return result(1);
      if (!absolute && Below2(Sub(P(n - 1), Add(P(n - 2), Sub(to, P(k)))))) return result(1);
    }
  }
  if (shape->kind == kShapeClosedCompound && n >= 2 &&
      PartKindAt(*shape, n - 2) == kSegmentSpline) {
    if (absolute && k == 0 && Below2(Sub(to, P(n - 2)))) return result(1);
    if (!absolute && k > 0 && Below2(Sub(P(n - 1), Add(P(n - 2), Sub(to, P(k))))))
      return result(1);
  }
  return result(0);
}

int MoveShapePoint(const ToolInput& in) {
  CShape* shape = CurrentShapeElement();
  if (shape == nullptr) return 1;
  const int n = shape->pointCount;
  const int k = g_CurNeedleIndex;
  if (k < 0 || k >= n) return 1;
  EditTransaction edit(&SaveEditSnapshot);
  if (!edit.Begin()) return 1;
  BeginEdit();
  CShape* copy = CloneShape(*shape);
  if (copy == nullptr) {
    ShowErrorMessage(3);
    return 1;
  }
  const IntPoint d = Sub(In(in, 1), In(in, 0));
  // Changing one step moves this point and all behind it; point 0 holds a position and is simply
  // set.
  if (k > 0) copy->points[static_cast<size_t>(k)] = Add(copy->points[static_cast<size_t>(k)], d);
  else copy->points[0] = In(in, 1);
  g_EditChangeFlags |= 0x10;
  // Absolute mode takes the offset back from the next step. Steps 10 and 10 with a move by 3
  // become 13 and 7, and the next point stays where it was.
  if (g_EditMoveAbsolute != 0 && k + 1 < n)
    copy->points[static_cast<size_t>(k) + 1] = Sub(copy->points[static_cast<size_t>(k) + 1], d);
  // Needed after any move in a closed shape: a new first point or shifted later points would
  // otherwise leave the end off the start. The screen points are computed afterwards, from the
  // closed form.
  CloseShape(*copy);
  UpdateShapeScreenPoints(copy, nullptr);
  ShapeCommandKeeper commands(shape);
  if (CommitEditedShape(shape, copy) != 0) return 1;
  commands.MergeBack();
  edit.Commit();
  return 0;
}

int MovePointShapePoint(const ToolInput& in) {
  CPntShape* p = EditedPointShape();
  const int k = g_CurNeedleIndex;
  if (p == nullptr || k < 0 || k >= static_cast<int>(p->points.size())) return 1;
  EditTransaction edit(&SaveEditSnapshot);
  if (!edit.Begin()) return 1;
  BeginEdit();
  // The offset must be taken from the input points, as the entry itself is overwritten next. Later
  // points use it only in relative mode.
  const IntPoint d = Sub(In(in, 1), In(in, 0));
  p->points[static_cast<size_t>(k)] = In(in, 1);
  if (g_EditMoveAbsolute == 0)
    for (size_t i = static_cast<size_t>(k) + 1; i < p->points.size(); ++i)
      p->points[i] = Add(p->points[i], d);
  g_EditChangeFlags |= 0x20;
  FinishPointShapeEdit(*p);
  edit.Commit();
  return 0;
}

}  // namespace sq5
