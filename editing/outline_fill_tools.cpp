/*
 * Turns picked shape outlines into satin, horizontal zigzag or area tatami sewing elements.
 * Button-ups mark a first outline, and the finish command checks it and moves the tool on. The
 * satin and zigzag fills then collect points for two sides of that one shape, while tatami
 * collects hole outlines and two direction points. The picks live partly in the tool's input and
 * partly in g_EditingState and g_OutlinePointCount, so they are cleared together. Creation runs
 * the dialog, lets the kernel compute the stitches, builds complete elements and then changes the
 * document; the tool must not clear its picks before that has returned.
 */
#include "editing/outline_fill_tools.h"

#include <algorithm>
#include <cstdlib>

#include "app/current_setting_block.h"
#include "app/document.h"
#include "app/document_globals.h"
#include "app/editor_globals.h"
#include "app/message_ids.h"
#include "app/pattern_header.h"
#include "editing/editing_state.h"
#include "editing/join_neighbours.h"
#include "editing/picks.h"
#include "editing/sewing_attributes.h"
#include "editing/sewing_creation.h"
#include "editing/shapes.h"
#include "kernel/area_fill.h"
#include "kernel/satin.h"
#include "view/command_router.h"
#include "view/edit_rules.h"
#include "view/overlay_canvas.h"
#include "view/paint_state.h"
#include "view/tool_host.h"
#include "view/tool_ids.h"
#include "view/tool_table.h"
#include "view/view_globals.h"

namespace sq5 {

namespace {

// The closed kinds need a third picked point per side, and they are what area tatami accepts as
// its outer outline and as holes.
bool IsClosed(const CShape& s) {
  return s.kind == kShapeCircle || s.kind == kShapePolygon || s.kind == kShapeClosedSpline ||
         s.kind == kShapeClosedCompound;
}

// Number of points a side needs before it is complete: three on a closed outline, two on an open
// one. ButtonUp compares g_OutlinePointCount with it, and the same value is stored as the side's
// pick kind.
int PickKind(const CShape& s) { return IsClosed(s) ? 3 : 2; }

// Converts microns to units of g_Resolution by integer division, which drops the remainder: 250
// microns at a resolution of 100 give 2. A resolution of zero or less leaves the value as it is,
// which avoids a division by zero.
int Units(int microns) { return g_Resolution > 0 ? microns / g_Resolution : microns; }

// Entry k of the tool's pick list as a shape (null when missing).
CShape* PickedShape(const ToolInput& in, int k) {
  // The sign is tested before the cast, since a negative k would become a huge size_t. The cast to
  // CShape is unchecked, so this is for lists that hold nothing but shapes; PickedOutline checks
  // the class.
  return k >= 0 && static_cast<size_t>(k) < in.picks.size()
             ? static_cast<CShape*>(in.picks[static_cast<size_t>(k)])
             : nullptr;
}

// Pick k as a shape (null when missing or not a shape).
CShape* PickedOutline(const ToolInput& in, int k) {
  CObject* e = nullptr;
  int needle = 0;
  // The class is compared by address, so an object whose runtime class is derived from CShape does
  // not pass either.
  if (!ToolPick(in, k, &e, &needle) || e == nullptr || e->GetRuntimeClass() != &CShape::runtimeClass)
    return nullptr;
  return static_cast<CShape*>(e);
}

CShape* CurrentShape() {
  CVRD42KDoc* doc = GetEditDoc();
  return doc != nullptr && g_CurShapePos != nullptr ? doc->shapeList.GetAt(g_CurShapePos)
                                                    : nullptr;
}

// The steps of the outline tools: the first outline is picked, then the
// points of the second outline (satin, horizontal zigzag) or the hole
// outlines (area tatami), then the two direction points (area tatami). A
// tool not yet begun stands at kStepNotBegun.
enum OutlineStep {
  // AreaTatami::ButtonUp treats this like the first-outline step, and TwoSides does so for any
  // step but kStepMoreOutlines.
  kStepNotBegun = 0,
  kStepFirstOutline = 1,
  kStepMoreOutlines = 2,
  kStepDirection = 3
};

// The point counter is the index at which TwoSides stores its next pick, so it must go back to 0
// along with the lists. The third slot of each side is zeroed too, because an open outline fills
// just two of the three.
void ClearPicks(ToolInput& in) {
  ClearToolPicks(in);
  g_OutlinePointCount = 0;
  for (auto& side : g_EditingState.outlinePicks) side[0] = side[1] = side[2] = 0;
  g_EditingState.outlinePickKinds[0] = g_EditingState.outlinePickKinds[1] = 0;
}

// The tool ends: back to its first step, or to the shape tool it was
// entered from.
void EndTool(ToolInput& in, int ownCode) {
  SetPointerActive(0);
  in.step = kStepFirstOutline;
  in.pickPending = 0;
  ClearPicks(in);
  in.pointCount = 0;
  // A fill chained behind a shape tool hands control back to the tool that BeginOutlinePick
  // recorded; a fill started by itself stays at its first step.
  if (in.secondTool == ownCode && g_TwoOutlineShapeTool != 0) {
    SetToolState(kStateShape, g_TwoOutlineShapeTool, in.secondTool);
    in.pointCount = 0;
  }
  HostShowGuidance(0);
  HostRedraw();
}

// The picked shape becomes the first outline: step 2.
void TakeFirstOutline(ToolInput& in, CShape* shape, int guidance) {
  // Clearing comes first because it empties the lists filled next. picks and pickIndexes grow in
  // step, and a pickCount of 1 makes TwoSides work on side 0.
  ClearPicks(in);
  in.picks.push_back(shape);
  in.pickIndexes.push_back(0);
  in.pickCount = 1;
  in.pickPending = 1;
  in.step = kStepMoreOutlines;
  SetPointerActive(1);
  HostShowGuidance(guidance);
}

// The shape of a pending step-1 pick; refused (message 71) unless
// `accepted`.
CShape* PendingOutline(ToolInput& in, bool (*accepted)(const CShape&)) {
  // Null means either that nothing is pending or that the shape was refused, and the callers end
  // the input in both cases. A refusal drops the pending pick, so the next finish does not test
  // the same shape again.
  CShape* shape = in.pickPending != 0 ? CurrentShape() : nullptr;
  if (shape == nullptr || accepted(*shape)) return shape;
  ErrorBeep();
  HostMessage(kMsgSelectedElementInvalid);
  in.pickPending = 0;
  return nullptr;
}

// Step 1: the button-up picks a shape outline.
void PickOutline(ToolInput& in, int vx, int vy) {
  // A click beside all outlines leaves an earlier pick standing. The shape is merely marked as
  // pending here; Finish decides whether the tool takes it.
  if (CShape* shape = ShapeOutlineAt(vx, vy)) {
    MakeElementCurrent(1, shape);
    in.pickPending = 1;
    HostRedraw();
  }
}

// Takes over the kernel's malloc buffer: the moves are copied and the buffer is freed, so the
// caller must not touch the pointer afterwards. A count of zero or less gives an empty vector.
std::vector<IntPoint> MovesOf(IntPoint* moves, int count) {
  std::vector<IntPoint> out(moves, moves + (count > 0 ? count : 0));
  std::free(moves);
  return out;
}

// The start of an outline fill: the first outline is picked (step 1), in
// the fill's own state a current shape is that pick already; chained
// behind a shape tool, the fill returns to that tool.
void BeginOutlinePick(ToolInput& in) {
  in.step = kStepFirstOutline;
  g_PickedElementCount = 0;
  if (g_ToolState == kStateSewing && CurrentShapeElement() != nullptr)
    in.pickPending = 1;
  else if (g_ToolState == kStateShape)
    g_TwoOutlineShapeTool = g_SubTool;
}

// Satin and horizontal zigzag.
class TwoSides : public Tool {
 public:
  // code is the sub-tool number that EndTool compares with the input's second tool to tell whether
  // the fill was chained.
  TwoSides(const char* name, int code) : name_(name), code_(code) {}
  const char* Name() const override { return name_; }
  // Step 1: the first outline is picked.
  void Begin(int) override {
    BeginOutlinePick(Input());
    Input().pickCount = 0;
  }
  AfterButtonUp ButtonUp(const ToolEvent& e) override {
    if (Input().step != kStepMoreOutlines) {
      PickOutline(Input(), e.x, e.y);
      return AfterButtonUp::kRefreshEditState;
    }
    // One pick in the list means side 0 is being entered, two mean side 1. The range check keeps
    // the writes to outlinePicks within its two sides.
    const int side = Input().pickCount - 1;
    CShape* shape = PickedShape(Input(), side);
    if (shape == nullptr || side < 0 || side > 1) return AfterButtonUp::kRefreshEditState;
    const int index = ShapePointIndexAt(*shape, e.x, e.y);
    if (index < 0) {
      // Nothing of the outline under the pointer: the beep says so, the
      // guidance says which point is wanted.
      ErrorBeep();
      return AfterButtonUp::kRefreshEditState;
    }
    const int kind = PickKind(*shape);
    g_EditingState.outlinePickKinds[side] = kind;
    // The index is stored from 0 and the counter goes up afterwards, so the screen entries start
    // at 1. Side 0 uses entries 1 to 3 and side 1 entries 4 to 6; the second point of side 1, for
    // example, goes to 1 * 3 + 2 = 5.
    g_EditingState.outlinePicks[side][g_OutlinePointCount] = index;
    ++g_OutlinePointCount;
    SetInputPointScreen(Input(), side * 3 + g_OutlinePointCount,
                        shape->displayPoints[static_cast<size_t>(index)]);
    if (g_OutlinePointCount < kind) {
      HostRedraw();
      return AfterButtonUp::kRefreshEditState;
    }
    // Side 0 is complete. The same shape is entered again as the second pick, so both sides lie on
    // one outline, and the counter restarts for side 1.
    if (side == 0) {
      Input().picks.push_back(shape);
      Input().pickIndexes.push_back(0);
      Input().pickCount = 2;
      g_OutlinePointCount = 0;
      HostShowGuidance(kind == 3 ? 4 : 3);
      HostRedraw();
      return AfterButtonUp::kRefreshEditState;
    }
    // The fill reads the picks that EndTool clears, so this order matters. Its result is not used:
    // the tool ends in the same way after a cancelled dialog or a failed computation.
    CreateOutlineFill(Input());
    EndTool(Input(), code_);
    return AfterButtonUp::kRefreshEditState;
  }
  AfterFinish Finish(const ToolEvent&) override {
    // The side points come from button-ups and the last one creates the fill, so a finish during
    // this step ends the input without making anything.
    if (Input().step == kStepMoreOutlines) return AfterFinish::kEndInput;
    // Circles are refused here although IsClosed counts them as closed; area tatami does take
    // them.
    CShape* shape =
        PendingOutline(Input(), [](const CShape& s) { return s.kind != kShapeCircle; });
    if (shape == nullptr) return AfterFinish::kEndInput;
    TakeFirstOutline(Input(), shape, PickKind(*shape) == 3 ? 2 : 1);
    return AfterFinish::kLeaveAsIs;
  }
  void Cancel() override {
    ClearPicks(Input());
    Input().step = kStepFirstOutline;
  }
  // The points picked on the outlines.
  void Overlay(OverlayCanvas& canvas) override {
    if (Input().step != kStepMoreOutlines) return;
    const int n = std::min(Input().pickCount, InputPointScreenCount(Input()));
    for (int i = 1; i <= n; ++i) canvas.RedPointMarker(InputPointScreenOr0(Input(), i));
  }

 private:
  const char* name_;
  int code_;
};

// Pick 0 is the outer outline and the picks after it are the holes, which are optional. The two
// direction points are kept apart from the picks, in entries 1 and 2 of the input points.
class AreaTatami : public Tool {
 public:
  const char* Name() const override { return "area tatami"; }
  void Begin(int) override { BeginOutlinePick(Input()); }
  void Click(const ToolEvent& e) override {
    if (Input().step != kStepDirection) return;
    // Two points fix the direction, so a third click is refused and the first two stay as they
    // were.
    if (Input().pointCount >= 2) {
      Input().finishRefused = 1;
      ErrorBeep();
      return;
    }
    // Counting up before storing puts the points in entries 1 and 2, where ComputeTatamiSteps
    // reads them.
    const int n = ++Input().pointCount;
    Input().Point(n) = {e.x, e.y};
    SetInputPointScreen(Input(), n, {e.zx, e.zy});
    HostRedraw();
  }
  AfterButtonUp ButtonUp(const ToolEvent& e) override {
    if (Input().step == kStepFirstOutline || Input().step == kStepNotBegun) {
      PickOutline(Input(), e.x, e.y);
    } else if (Input().step == kStepMoreOutlines) {
      std::vector<CObject*>& picks = Input().picks;
      std::vector<int>& indexes = Input().pickIndexes;
      CShape* shape = ShapeOutlineAt(e.x, e.y);
      CShape* outer = PickedShape(Input(), 0);
      // A click on the outer outline itself is ignored without a beep, so it can never become its
      // own hole.
      if (shape == nullptr || outer == nullptr || shape == outer) {
        // A click beside every hole outline picks nothing.
        if (shape == nullptr) ErrorBeep();
        return AfterButtonUp::kRefreshEditState;
      }
      // Picking a hole a second time takes it out again. A new hole must be closed and its
      // bounding box must lie within the outer one, where touching edges are allowed: with an
      // outer maximum x of 1000, a hole reaching 1000 passes and one reaching 1001 is refused.
      auto it = std::find(picks.begin(), picks.end(), shape);
      if (it != picks.end()) {
        // The parallel index entry goes first, because its place is worked out from the iterator,
        // which the erase in picks invalidates.
        indexes.erase(indexes.begin() + (it - picks.begin()));
        picks.erase(it);
      } else if (!IsClosed(*shape) || shape->maxPoint.x > outer->maxPoint.x ||
                 shape->maxPoint.y > outer->maxPoint.y || shape->minPoint.x < outer->minPoint.x ||
                 shape->minPoint.y < outer->minPoint.y) {
        ErrorBeep();
        HostMessage(kMsgSelectedElementInvalid);
      } else {
        picks.push_back(shape);
        indexes.push_back(0);
      }
      Input().pickCount = static_cast<int>(picks.size());
      HostRedraw();
    }
    return AfterButtonUp::kRefreshEditState;
  }
  AfterFinish Finish(const ToolEvent&) override {
    // The first finish after the outer outline closes the list of holes, even an empty one. The
    // count restarts so that the next clicks fill entries 1 and 2.
    if (Input().step == kStepMoreOutlines) {
      Input().step = kStepDirection;
      Input().pointCount = 0;
      HostShowGuidance(2);
      return AfterFinish::kLeaveAsIs;
    }
    if (Input().step == kStepDirection) {
      // With a direction point missing, the step and the point already entered are kept.
      if (Input().pointCount < 2) {
        Input().finishRefused = 1;
        ErrorBeep();
        return AfterFinish::kEndInput;
      }
      CreateOutlineFill(Input());
      EndTool(Input(), kSubAreaTatami);
      return AfterFinish::kEndInput;
    }
    // Any closed outline will do, a circle included; an open one has no inside to fill.
    CShape* shape = PendingOutline(Input(), [](const CShape& s) { return IsClosed(s); });
    if (shape == nullptr) return AfterFinish::kEndInput;
    TakeFirstOutline(Input(), shape, 1);
    Input().pointCount = 0;
    return AfterFinish::kLeaveAsIs;
  }
  void Cancel() override {
    ClearPicks(Input());
    Input().step = kStepFirstOutline;
  }
  // The hole outlines picked, and the two direction points with the line
  // between them, drawn so that drawing them again takes them away.
  void Overlay(OverlayCanvas& canvas) override {
    if (Input().step != kStepFirstOutline)
      for (int k = 1; k < ToolPickListCount(Input()); ++k)
        if (CShape* shape = PickedOutline(Input(), k)) canvas.ShapeOutline(shape);
    if (Input().step != kStepDirection || InputPointScreenCount(Input()) < 2) return;
    const IntPoint a = InputPointScreenOr0(Input(), 1), b = InputPointScreenOr0(Input(), 2);
    canvas.CrossMark(a, OverlayMode::kInvert);
    canvas.CrossMark(b, OverlayMode::kInvert);
    canvas.InvertedLine(a, b);
  }
};

// The picks of one side for the kernel (indexes from 1).
OutlinePicks SidePicks(int side) {
  // The stored indexes count from 0. The unused third slot of an open outline holds 0 and is
  // passed as 1: picks 4 and 9 become 5, 10 and 1.
  const int* p = g_EditingState.outlinePicks[side];
  return {p[0] + 1, p[1] + 1, p[2] + 1};
}

// A finished element of `kind` from `start` and its moves, not inserted.
CSewing* NewFillElement(int kind, IntPoint start, const std::vector<IntPoint>& moves,
                        IntPoint previousEnd, int useDialogValues) {
  CSewing* e = NewSewing();
  if (e == nullptr) return nullptr;
  e->flag = 1;
  e->kind = static_cast<uint8_t>(kind);
  // The start is a needle point too, so three moves make four points. Step 0 leads from the end of
  // the previous element to the start: from (100, 50) to a start at (130, 50) it is (30, 0).
  e->needleCount = static_cast<int32_t>(moves.size() + 1);
  e->startPoint = start;
  e->steps.resize(moves.size() + 1);
  e->steps[0] = {start.x - previousEnd.x, start.y - previousEnd.y};
  for (size_t i = 0; i < moves.size(); ++i) e->steps[i + 1] = moves[i];
  e->pointCodes.assign(e->steps.size(), 0);
  RefreshSewingGeometry(*e);
  // Without an attribute the element is unusable, so it is deleted here and the caller gets null,
  // just as when no element could be allocated.
  if (NewSewingAttribute(*e, useDialogValues) == nullptr) {
    delete e;
    return nullptr;
  }
  return e;
}

// The point the new stitches continue from: the end of the current sewing element, or the layer
// origin when none is current.
IntPoint CurrentEnd() {
  const CSewing* current = CurrentSewing();
  if (current == nullptr) return LayerOrigin();
  return current->endPoint;
}

}  // namespace

Tool& SatinTool() {
  static TwoSides tool("satin", kSubSatin);
  return tool;
}

Tool& HorizontalZigzagTool() {
  static TwoSides tool("horizontal zigzag", kSubHorizontalZigzag);
  return tool;
}

Tool& AreaTatamiTool() {
  static AreaTatami tool;
  return tool;
}

namespace {

// Computes the moves between the two sides for either fill. Returns 0 with the moves in out, or 1
// with out untouched. start is handed on for the horizontal zigzag alone; satin leaves it
// unwritten.
int SidesSteps(const ToolInput& in, bool horizontal, int useDialogValues, IntPoint* start,
               std::vector<IntPoint>* out) {
  CShape* shape = PickedShape(in, 0);
  if (shape == nullptr) return 1;
  const OutlinePicks a = SidePicks(0), b = SidePicks(1);
  // The kernel works on a copy of the points, so the shape keeps its own. Both sides pass the same
  // points and segments and differ just in their picks.
  std::vector<IntPoint> points(shape->points);
  const std::vector<ShapeSegment> segments = ShapeSegments(*shape);
  const int n = static_cast<int>(points.size());
  const int parts = static_cast<int>(segments.size());
  const int largest = Units(g_MaxSewPitch), smallest = Units(g_MinSewPitch);
  int count = 0;
  IntPoint* moves = nullptr;
  KernelResult result;
  if (!horizontal) {
    const int pitch = Units(useDialogValues != 0 ? g_CurrentSatinPitch : g_PitchSatin);
    result = GenerateSatinBetweenOutlines(&a, shape->kind, n, points.data(), parts,
                                          segments.data(), &b, shape->kind, n, points.data(),
                                          parts, segments.data(), largest, smallest, pitch,
                                          &count, &moves);
  } else {
    const int pitch =
        Units(useDialogValues != 0 ? g_CurrentHZigzagPitch : g_PitchHorizontalZigzag);
    // Form 2 needs both the dialog values and option 0; every other combination gives form 1.
    const int form = useDialogValues != 0 && g_CurrentHZigzagOption == 0 ? 2 : 1;
    result = GenerateHorizontalZigzagBetweenOutlines(
        &a, shape->kind, n, points.data(), parts, segments.data(), &b, shape->kind, n,
        points.data(), parts, segments.data(), largest, smallest, pitch, form, start, &count,
        &moves);
  }
  // The buffer is freed on this path too, since MovesOf, which frees it otherwise, is not reached.
  // Freeing a null pointer does nothing.
  if (result != 0) {
    std::free(moves);
    ShowErrorMessage(result);
    return 1;
  }
  *out = MovesOf(moves, count);
  return 0;
}

}  // namespace

int ComputeSatinSteps(const ToolInput& in, int useDialogValues, std::vector<IntPoint>* moves) {
  IntPoint unused{};
  return SidesSteps(in, false, useDialogValues, &unused, moves);
}

int ComputeHorizontalZigzagSteps(const ToolInput& in, int useDialogValues, IntPoint* start,
                                 std::vector<IntPoint>* moves) {
  return SidesSteps(in, true, useDialogValues, start, moves);
}

// Fills runs with one list of absolute points per run of stitches. Returns 1 when an outline or a
// direction point is missing, the kernel reports an error or no run comes back.
int ComputeTatamiSteps(const ToolInput& in, int useDialogValues,
                       std::vector<std::vector<IntPoint>>* runs) {
  const int count = static_cast<int>(in.picks.size());
  if (count < 1 || in.pointCount < 2) return 1;
  // All four vectors get their full size before the loop, because descs and nodes keep raw
  // pointers into them; growing one later would leave those pointers dangling.
  std::vector<std::vector<IntPoint>> points(static_cast<size_t>(count));
  std::vector<std::vector<ShapeSegment>> segments(static_cast<size_t>(count));
  std::vector<ShapeDesc> descs(static_cast<size_t>(count));
  std::vector<ShapeListNode> nodes(static_cast<size_t>(count));
  for (int k = 0; k < count; ++k) {
    const CShape* s = PickedShape(in, k);
    const auto i = static_cast<size_t>(k);
    points[i] = s->points;
    segments[i] = ShapeSegments(*s);
    descs[i] = {s->kind, static_cast<int32_t>(points[i].size()), points[i].data(),
                static_cast<int32_t>(segments[i].size()),
                segments[i].empty() ? nullptr : segments[i].data()};
    // The nodes form a linked list in pick order, with the outer outline at its head. With two
    // holes it runs 0, 1, 2 and then null.
    nodes[i] = {k + 1 < count ? &nodes[i + 1] : nullptr, &descs[i]};
  }
  const IntPoint a = in.points[1], b = in.points[2];
  const int tatamiPitch = Units(useDialogValues != 0 ? g_CurrentTatamiPitch : g_PitchTatami);
  const int sewingPitch = Units(useDialogValues != 0 ? g_CurrentSewingPitch : g_PitchNormal);
  RunNode* list = nullptr;
  const KernelResult result = GenerateTatamiFill(&nodes[0], &a, &b, tatamiPitch, sewingPitch,
                                                 Units(g_MaxSewPitch), &list);
  if (result != 0) {
    FreeRunList(list);
    ShowErrorMessage(result);
    return 1;
  }
  runs->clear();
  for (RunNode* r = list; r != nullptr; r = r->next) {
    if (r->count <= 0) continue;
    // The first point is absolute, the others are moves.
    std::vector<IntPoint> absolute(static_cast<size_t>(r->count));
    // A running sum turns the moves into positions: a run of (100, 100), (5, 0), (5, 2) becomes
    // (100, 100), (105, 100), (110, 102).
    IntPoint p = r->points[0];
    absolute[0] = p;
    for (int i = 1; i < r->count; ++i) {
      p = {p.x + r->points[i].x, p.y + r->points[i].y};
      absolute[static_cast<size_t>(i)] = p;
    }
    runs->push_back(std::move(absolute));
  }
  FreeRunList(list);
  return runs->empty() ? 1 : 0;
}

// Returns 0 when the elements are in the document, 1 on failure and 2 when the dialog was not
// confirmed. In the last two cases the sewing list is unchanged.
int CreateOutlineFill(const ToolInput& in) {
  CVRD42KDoc* doc = GetEditDoc();
  CShape* shape = PickedShape(in, 0);
  if (doc == nullptr || shape == nullptr) return 1;
  g_PickedShape = shape;
  if (RunSewingAttributeDialog() != 1) return 2;
  const int useDialogValues = g_ShowConfirmWindow == 1 ? 1 : 0;
  const int kind = SewingTypeOfTool(in);
  // Everything is computed and made before the document changes.
  std::vector<CSewing*> made;
  // Until they are inserted the new elements belong to this function. Their attributes are deleted
  // separately, before the elements that point to them.
  const auto fail = [&made] {
    for (CSewing* e : made) {
      delete e->attribute;
      delete e;
    }
    HostMessage(kMsgSewingNotMade);
    return 1;
  };
  if (kind == kSewSatin || kind == kSewHorizontalZigzag) {
    std::vector<IntPoint> moves;
    IntPoint start{};
    const int failed = kind == kSewSatin
                           ? ComputeSatinSteps(in, useDialogValues, &moves)
                           : ComputeHorizontalZigzagSteps(in, useDialogValues, &start, &moves);
    if (failed != 0) return fail();
    // The satin computation yields moves without a start, so the first point picked on side 0
    // serves as the start.
    if (kind == kSewSatin) start = ShapePointAt(*shape, g_EditingState.outlinePicks[0][0]);
    CSewing* e = NewFillElement(kind, start, moves, CurrentEnd(), useDialogValues);
    if (e == nullptr) return fail();
    made.push_back(e);
  } else if (kind == kSewAreaTatami) {
    std::vector<std::vector<IntPoint>> runs;
    if (ComputeTatamiSteps(in, useDialogValues, &runs) != 0) return fail();
    // Each run becomes an element of its own. previous carries the end of one element to the next,
    // so that step 0 of the next leads on from there.
    IntPoint previous = CurrentEnd();
    for (const std::vector<IntPoint>& run : runs) {
      std::vector<IntPoint> moves;
      for (size_t i = 1; i < run.size(); ++i)
        moves.push_back({run[i].x - run[i - 1].x, run[i].y - run[i - 1].y});
      CSewing* e = NewFillElement(kind, run[0], moves, previous, useDialogValues);
      if (e == nullptr) return fail();
      made.push_back(e);
      previous = e->endPoint;
    }
  } else {
    return 1;
  }
  BeginEdit();
  // A chained fill, which has a second tool set, takes no snapshot of its own here.
  if (in.secondTool == kNoSubTool) SnapshotBeforeChange();
  POSITION at = g_CurSewingPos;
  // The list takes over the elements here. at moves along with each insertion, which keeps the
  // runs in order: A and B after a current element C give C, A, B. With no current position A goes
  // to the head and B follows it.
  for (CSewing* e : made) {
    at = doc->sewingList.IsEmpty() || at == nullptr ? doc->sewingList.AddHead(e)
                                                    : doc->sewingList.InsertAfter(at, e);
    g_TotalStitchCount += e->needleCount;
  }
  // made cannot be empty here, since a tatami without runs has already failed. Just the two ends
  // meet older elements; the ones in between were built from their predecessor's end.
  JoinNeighbours(made.front(), 0);
  JoinNeighbours(made.back(), 0);
  g_EditChangeFlags |= 4;
  MakeElementCurrent(2, made.back());
  g_PatternModified = 1;
  // The bit 4 set above is part of the mask 0xCC (128 + 64 + 8 + 4), so it is enough by itself to
  // mark the sewing data as changed.
  if ((g_EditChangeFlags & 0xCC) != 0) g_SewingDataChanged = 1;
  HostRedraw();
  return 0;
}

}  // namespace sq5
