/*
 * Turns clicked or typed points into a shape or a point shape and puts it into the document, with
 * its sewing when a second tool is set. A click stores its point first and then has it checked,
 * because the rules read it from the input along with its predecessors. Finishing tests that there
 * are enough points, builds the shape, prepares the sewing and only then touches the document
 * lists. The points are kept when building fails, so the input can go on. The value of g_SubTool
 * serves as the shape kind too, except while points are added to an existing shape.
 */
#include "editing/shape_input_tool.h"

#include <cstdlib>
#include <vector>

#include "app/document.h"
#include "app/document_globals.h"
#include "app/edit_transaction.h"
#include "app/editor_globals.h"
#include "app/message_ids.h"
#include "editing/editing_state.h"
#include "editing/sewing_creation.h"
#include "editing/shape_points.h"
#include "editing/shapes.h"
#include "view/bar_commands.h"
#include "view/command_router.h"
#include "view/input_dispatch.h"
#include "view/edit_rules.h"
#include "view/editor_context.h"
#include "view/overlay_canvas.h"
#include "view/paint_state.h"
#include "view/tool_host.h"
#include "view/tool_ids.h"
#include "view/view_globals.h"

namespace sq5 {

namespace {

// Input points count from 1. Entry 0 is read only while adding to an existing shape, as the
// predecessor of the first new point.
IntPoint In(const ToolInput& in, int i) { return in.points[static_cast<size_t>(i)]; }

// Less than 2 units apart on both axes: (10, 10) and (11, 9) are near, (10, 10) and (12, 10) are
// not. Equal points are near as well, so callers that allow a repeat test equality first.
bool Near(IntPoint a, IntPoint b) { return std::abs(a.x - b.x) < 2 && std::abs(a.y - b.y) < 2; }

bool IsSpline(int kind) { return kind == kShapeOpenSpline || kind == kShapeClosedSpline; }

// The kind the input points make.
int WorkingKind() {
  if (g_SubTool != kSubAddShapePoint) return g_SubTool;
  CVRD42KDoc* doc = GetEditDoc();
  if (doc == nullptr || g_CurShapePos == nullptr) return 0;
  const CShape* shape = doc->shapeList.GetAt(g_CurShapePos);
  if (shape->kind != kShapeOpenCompound && shape->kind != kShapeClosedCompound) return shape->kind;
  // In a compound shape the rules depend on the part that holds the current point, so that part's
  // kind is used; without such a part the compound's own kind remains.
  const int part = FindCompositePart(*shape, g_CurNeedleIndex, nullptr);
  return part >= 0 && shape->segmentTable != nullptr
             ? shape->segmentTable->segmentKinds[static_cast<size_t>(part)]
             : shape->kind;
}

const CShape* CurrentShape() {
  CVRD42KDoc* doc = GetEditDoc();
  return doc != nullptr && g_CurShapePos != nullptr ? doc->shapeList.GetAt(g_CurShapePos)
                                                    : nullptr;
}

// The spline rules of a new input: a doubled point marks a corner once.
int SplinePointRefused(const ToolInput& in, int n, int first) {
  const IntPoint p = In(in, n), q = In(in, n - 1);
  // The second point may not double the first, so a corner cannot be marked at the very start.
  if (n == first + 1) return p == q || Near(p, q) ? 1 : 0;
  // After (0, 0) and (50, 0), another (50, 0) is accepted as the corner mark. A third (50, 0) is
  // refused, and so is (51, 0), which is near without being equal.
  if (p == q) return n >= 3 && p == In(in, n - 2) ? 1 : 0;
  return Near(p, q) ? 1 : 0;
}

int ArcRefused(const ToolInput& in, int kind, int n) {
  if (kind == kShapeCircle && n != 3) return -1;
  // Consecutive arcs share a point, so an arc is complete at 3, 5, 7 points; at 5 the points 3, 4
  // and 5 are tested. The -1 means no verdict, not a refusal.
  if (kind == kShapeArc && (g_SubTool == kSubAddShapePoint || n < 3 || n % 2 == 0)) return -1;
  const IntPoint pts[3] = {In(in, n - 2), In(in, n - 1), In(in, n)};
  if (IsDegenerateArc(kind, pts) != 0) return 1;
  return CheckThreePointArc(kind, pts) != 0 ? 1 : 0;
}

int Check(const ToolInput& in) {
  const int n = in.pointCount;
  if (g_SubTool != kSubAddShapePoint && n == 1) return 0;
  const int kind = WorkingKind();
  if (g_SubTool == kSubAddShapePoint) {
    const CShape* shape = CurrentShape();
    const bool closed = kind == kShapePolygon || kind == kShapeClosedSpline ||
                        (shape != nullptr && shape->kind == kShapeClosedCompound);
    // Nothing can be added behind the last point of a closed figure, so the user is told and the
    // point refused.
    if (closed && shape != nullptr && g_CurNeedleIndex == shape->pointCount - 1) {
      HostMessage(kMsgClosedFigureLastPoint);
      return 1;
    }
  }
  const int total = n + (g_SubTool == kSubAddShapePoint ? g_CurElementPointCount : 0);
  // At exactly the limit a polygon or closed spline is accepted only if its last point equals the
  // first. Otherwise NewShapeFromInput would still append the closing point and go one over.
  if (total > kMaxInputPoints ||
      (total == kMaxInputPoints && (g_SubTool == kSubPolygon || g_SubTool == kSubClosedSpline) &&
       In(in, n) != In(in, 1))) {
    ErrorBeep();
    HostMessage(kMsgTooManyInputPoints);
    return 1;
  }
  int refused = 0;
  if (!IsSpline(kind)) {
    refused = n >= 2 && In(in, n) == In(in, n - 1) ? 1 : 0;
  } else if (g_SubTool != kSubAddShapePoint) {
    refused = SplinePointRefused(in, n, 1);
  } else {
    const CShape* shape = CurrentShape();
    // The role of the current point decides how the first new points compare with entry 0. Under
    // role 1 one repeat of it passes and a second is refused; under other roles the first new
    // point may not repeat it at all.
    const int role = shape != nullptr ? GetShapePointRole(*shape, g_CurNeedleIndex) : 1;
    const IntPoint p = In(in, n), q = In(in, n - 1);
    if (role == 1) {
      refused = n >= 2 && p == q && p == In(in, n - 2) ? 1 : 0;
    } else if (n == 1) {
      refused = p == In(in, 0) ? 1 : 0;
    } else if (n >= 3 && p == q && p == In(in, n - 2)) {
      refused = 1;
    }
    if (refused == 0 && p != q && Near(p, q)) refused = 1;
    // The new point must also keep its distance from the shape point that follows. Being equal to
    // it is allowed, being near it is not.
    if (refused == 0 && g_EditAddAbsolute == 1 && shape != nullptr &&
        g_CurNeedleIndex + 1 < shape->pointCount) {
      const IntPoint next = ShapePointAt(*shape, g_CurNeedleIndex + 1);
      if (p != next && Near(p, next)) refused = 1;
    }
  }
  if (kind == kShapeCircle || kind == kShapeArc) {
    const int arc = ArcRefused(in, kind, n);
    // A verdict on the arc replaces the answer of the repeat test; with -1 that answer stands.
    if (arc >= 0) refused = arc;
  }
  return refused;
}

class ShapeInput : public Tool {
 public:
  const char* Name() const override { return "shape input"; }
  // The pointer snaps to the sewing points and the shape points.
  SnapTargets Snaps() override { return {false, true, true}; }
  // The coordinate window's rows are the shape's input points.
  KeyboardKind KeyboardInputKind() override { return kKindPointList; }
  void Click(const ToolEvent& e) override { ShapeInputClick(Input(), {e.x, e.y}, {e.zx, e.zy}); }
  AfterFinish Finish(const ToolEvent&) override {
    if (Input().pointCount == 0) return AfterFinish::kEndInput;
    // The order matters: the completeness test may drop a doubled last point of an open spline
    // before the shape is built from the points.
    if (ShapeInputIncomplete(Input()) != 0 || FinishShapeInput(Input()) != 0) {
      Input().finishRefused = 1;
      ErrorBeep();
    }
    return AfterFinish::kEndInput;
  }
  // Every click is an input point.
  bool TakesInputPoints(bool) override { return true; }
  // The coordinate window's rows are input points too.
  bool TakesKeyboardInput(int source) override { return source == kSourceKeyboardWindow; }
  // The input points and their figure.
  void Overlay(OverlayCanvas& canvas) override {
    canvas.ShapeInputFigure();
  }
};

// The shape's sewing prepared before the snapshot; cancelled: none.
struct PendingSewing {
  std::vector<PreparedSewing> layers;
  // When set, no layers are prepared; the sewing starts from a pick on the outline once the shape
  // is in the document.
  bool outlinePick = false;
};

}  // namespace

Tool& ShapeInputTool() {
  static ShapeInput tool;
  return tool;
}

// Expects the new point to be stored and counted already. The answer also stays in g_EditRefused.
int CheckInputPoint(const ToolInput& in) {
  g_EditRefused = Check(in);
  return g_EditRefused;
}

void ShapeInputClick(ToolInput& in, IntPoint at, IntPoint zoomed) {
  if (in.pointCount == 0 && in.secondTool != 0 && CheckSewingInsertPosition() != 0) return;
  // Stops before another entry is written. The regular limit is in Check, which sees a point only
  // after it has been stored.
  if (in.pointCount >= kMaxInputPoints + 1) {
    ErrorBeep();
    HostMessage(kMsgTooManyInputPoints);
    return;
  }
  const int n = ++in.pointCount;
  in.Point(n) = at;
  SetInputPointScreen(in, n, zoomed);
  if (CheckInputPoint(in) != 0) {
    // Taking back the count is enough: the refused entry lies beyond it and the next click
    // overwrites it.
    --in.pointCount;
    ErrorBeep();
    return;
  }
  HostStandardBeep();
  if (n == 1) SetPointerActive(1);
  // A circle is complete with its third point and ends without a separate finish. If that fails,
  // the points stay and finishRefused is set.
  if (g_SubTool == kShapeCircle && n == 3) {
    if (FinishShapeInput(in) != 0) {
      in.finishRefused = 1;
      ErrorBeep();
    } else {
      in.pointCount = 0;
      g_PatternModified = 1;
    }
  }
  HostRedraw();
}

void ShapeInputClick() {
  ToolInput& in = ShapeInputTool().Input();
  ShapeInputClick(in, {in.x, in.y}, {in.zoomedX, in.zoomedY});
}

int ShapeInputIncomplete(ToolInput& in) {
  const int n = in.pointCount;
  switch (g_SubTool) {
    case kSubPolyline: return n < 2 ? 1 : 0;
    case kSubCircle:
    case kSubPolygon: return n < 3 ? 1 : 0;
    case kSubArc: return n % 2 == 0 || n < 3 ? 1 : 0;
    case kSubOpenSpline:
      if (n < 2) return 1;
      // A corner mark at the end has no curve after it, so one of the two equal points is dropped:
      // four points become three.
      if (In(in, n) == In(in, n - 1)) --in.pointCount;
      return 0;
    case kSubClosedSpline:
      // Three points with the third on the first are only two different ones, too few for a closed
      // curve.
      if (n < 3 || (n == 3 && In(in, 3) == In(in, 1))) return 1;
      {
        const IntPoint at{in.x, in.y};
        // Closing from a position one unit off the first point would leave two points nearly on
        // top of each other; exactly on it is fine.
        return at != In(in, 1) && Near(at, In(in, 1)) ? 1 : 0;
      }
    default: return 0;
  }
}

CShape* NewShapeFromInput(ToolInput& in) {
  int n = in.pointCount;
  if (n < 1) return nullptr;  // nothing typed or clicked
  // Closes the figure by repeating the first point. This lengthens the input itself, so
  // FinishShapeInput restores the count if it then fails.
  if ((g_SubTool == kSubPolygon || g_SubTool == kSubClosedSpline) && In(in, n) != In(in, 1)) {
    ++n;
    in.Point(n) = In(in, 1);
    SetInputPointScreen(in, n, InputPointScreenOr0(in, 1));
    in.pointCount = n;
  }
  std::vector<IntPoint> list(static_cast<size_t>(n));
  // The first entry is absolute, the others are steps from the point before: (10, 10), (30, 10),
  // (30, 40) become (10, 10), (20, 0), (0, 30).
  list[0] = In(in, 1);
  for (int i = 2; i <= n; ++i) {
    const IntPoint p = In(in, i), q = In(in, i - 1);
    list[static_cast<size_t>(i - 1)] = {p.x - q.x, p.y - q.y};
  }
  return NewShapeFromPoints(g_SubTool, n, list.data(), 0, nullptr);
}

CPntShape* NewPointShapeFromInput(const ToolInput& in) {
  std::vector<IntPoint> points(in.points.begin() + 1, in.points.begin() + 1 + in.pointCount);
  return NewPointShapeFromPoints(in.pointCount, points.data());
}

int FinishShapeInput(ToolInput& in) {
  CVRD42KDoc* doc = GetEditDoc();
  if (doc == nullptr) return 1;
  // A finish with no point pending (Enter right after a circle's third
  // click ended it) has nothing to make.
  if (in.pointCount < 1) return 1;
  BeginEdit();
  CShape* shape = nullptr;
  CPntShape* pointShape = nullptr;
  const int keptCount = in.pointCount;
  if (g_SubTool == kSubPointData) pointShape = NewPointShapeFromInput(in);
  else shape = NewShapeFromInput(in);
  if (shape == nullptr && pointShape == nullptr) {
    in.pointCount = keptCount;
    HostMessage(kMsgShapeNotMade);
    return 1;
  }
  PendingSewing pending;
  if (shape != nullptr && in.secondTool != kNoSubTool) {
    pending.outlinePick = in.secondTool == kSubSatin || in.secondTool == kSubAreaTatami ||
                          in.secondTool == kSubHorizontalZigzag;
    // Done before the snapshot and while the shape is still owned here, so a refusal can delete it
    // with the document lists untouched. Results other than 1 keep the shape, with or without
    // layers.
    if (!pending.outlinePick && PreparePendingSewing(in, *shape, &pending.layers) == 1) {
      // The sewing cannot be made: the shape is not kept either.
      delete shape;
      in.pointCount = keptCount;
      return 1;
    }
  }
  // Nothing below refuses: the shape and its sewing go in as one step.
  EditTransaction edit(&SaveEditSnapshot);
  edit.Begin();
  g_PatternModified = 1;
  if (shape != nullptr) {
    doc->shapeList.AddTail(shape);
    g_EditChangeFlags |= 1;
    MakeElementCurrent(1, shape);
  } else {
    doc->pointShapeList.AddTail(pointShape);
    g_EditChangeFlags |= 2;
    MakeElementCurrent(3, pointShape);
  }
  // An open coordinate window starts the next shape's list; the view then
  // leaves the rows as they are (the flag is not 0).
  InputAidProvider& aids = Editor().inputAids();
  if (aids.KeyboardInputAccepted(kKeyboardCoordinateWindow) != 0) {
    aids.ResetKeyboardRows(0);
    g_EditRefused = 2;
  }
  in.pointCount = 0;
  SetPointerActive(0);
  // Inside the same edit as the shape, so one undo step covers both.
  if (!pending.layers.empty()) AttachPreparedSewings(pending.layers);
  else if (pending.outlinePick) StartOutlinePick(in, shape);
  edit.Commit();
  // The bits 1 and 2 set above for shapes are not in this mask, so a shape without sewing does not
  // by itself mark the sewing data as changed.
  if ((g_EditChangeFlags & 0xCC) != 0) g_SewingDataChanged = 1;
  HostRedraw();
  return 0;
}

}  // namespace sq5
