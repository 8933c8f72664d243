/*
 * Gathers the elements that the area commands work on and follows them up to the click that sets
 * the paste target. CollectElementsInArea fills the three selection lists, and SelectionTaken then
 * derives the box and, from the box, the reference point. BeginAreaSelection enters the tool state
 * around this and records the source layer, which the conversion checks later compare with the
 * active one. While the state lasts, TrackAreaRectangle moves a frame of the box's size with the
 * cursor, and PickPasteTarget accepts a target only while that frame is shown. The steps share
 * g_AreaSelection, g_SelectionRect and the flags g_AreaSelected and g_ReferencePointSet.
 */
#include "editing/area_selection.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "app/document.h"
#include "app/editor_globals.h"
#include "app/layers.h"
#include "app/model_table.h"
#include "app/notifications.h"
#include "app/pattern_header.h"
#include "app/settings.h"
#include "kernel/rounding.h"
#include "view/command_router.h"
#include "view/editor_context.h"
#include "view/paint_state.h"
#include "view/tool.h"
#include "view/tool_host.h"
#include "view/tool_ids.h"
#include "view/tool_selector.h"
#include "view/tool_table.h"
#include "view/view_globals.h"

namespace sq5 {

namespace {

// TakeRubberBand divides by this, so a zero or negative zoom counts as 1.
double Zoom() { return g_Zoom > 0.0 ? g_Zoom : 1.0; }

// The first box is taken as it is, so the initial corners of rect never enter the result; later
// boxes widen it. Upper (20,20), lower (10,10) joined with upper (30,15), lower (12,5) gives upper
// (30,20), lower (10,5).
void Join(SelectionRect* rect, bool* any, IntPoint upper, IntPoint lower) {
  if (!*any) {
    *rect = {upper, lower};
    *any = true;
    return;
  }
  rect->upper = {std::max(rect->upper.x, upper.x), std::max(rect->upper.y, upper.y)};
  rect->lower = {std::min(rect->lower.x, lower.x), std::min(rect->lower.y, lower.y)};
}

// Null is skipped because a sewing element may have no source shape; back-tack elements, for
// example, are made without one.
template <class T>
void AddOnce(CTypedPtrList<T*>& list, T* element) {
  if (element != nullptr && list.Find(element) == nullptr) list.AddTail(element);
}

bool SelectionEmpty() {
  return g_SelectedShapes.IsEmpty() && g_SelectedSewings.IsEmpty() &&
         g_SelectedPointShapes.IsEmpty();
}

// The whole box must lie within the area; edges that touch count as inside.
bool Inside(IntPoint lower, IntPoint upper, IntPoint boxLower, IntPoint boxUpper) {
  return boxLower.x >= lower.x && boxLower.y >= lower.y && boxUpper.x <= upper.x &&
         boxUpper.y <= upper.y;
}

// The rubber band of the idle state in data units; false when there is
// none of more than 16 view units.
bool TakeRubberBand(IntPoint* lower, IntPoint* upper) {
  if (g_ZoomRectShown == 0) return false;
  const int* r = g_ZoomRect;
  // The band is dropped only when both sides are 16 or less: 10 by 40 still counts, 16 by 16 does
  // not.
  if (std::abs(r[2] - r[0]) <= 16 && std::abs(r[3] - r[1]) <= 16) return false;
  // The band may be dragged in any direction, so the corners are sorted after the division by the
  // zoom. At zoom 2 a drag from (100,40) to (20,80) gives lower (10,20) and upper (50,40).
  const auto data = [](int v) { return RoundHalfAway(v / Zoom()); };
  *lower = {std::min(data(r[0]), data(r[2])), std::min(data(r[1]), data(r[3]))};
  *upper = {std::max(data(r[0]), data(r[2])), std::max(data(r[1]), data(r[3]))};
  return true;
}

// Once a band has been used it must go, or the next collection with empty lists would take it
// again.
void EraseRubberBand() {
  g_ZoomRectShown = 0;
  std::fill(std::begin(g_ZoomRect), std::end(g_ZoomRect), 0);
}

// The box comes before the centre, which is computed from g_SelectionRect.
void SelectionTaken() {
  sq5::PublishEditMenuMode(0);
  UpdateSelectionBox();
  ComputeSelectionCentre();
  HostRedraw();
}

// Any layer number other than 2 means layer 1.
PatternSettings& LayerSettings(int layer) {
  return layer == 2 ? g_Layer2PatternSettings : g_Layer1PatternSettings;
}

// The settings of the layer the selection was taken on (the working block
// when that layer is the edited one).
const PatternSettings& SourceSettings() {
  if (g_AreaSelection.sourceLayer == g_ActiveLayer) return g_PatternSettings;
  return LayerSettings(g_AreaSelection.sourceLayer);
}

// The model's largest pitch in data units of the current resolution.
int64_t MaxPitchSteps() {
  const MachineModelRecord* model = GetModelRecord(g_ModelIndex);
  if (model == nullptr || g_Resolution <= 0) return 0;
  // The cast drops the fraction: a largestPitch of 10 at resolution 500 gives 10 / 0.5 = 20 steps.
  // The limit of 0 returned above makes CheckPasteFitsModel refuse every non-zero step it
  // measures.
  return static_cast<int64_t>(static_cast<double>(model->largestPitch) /
                              (static_cast<double>(g_Resolution) / 1000.0));
}

}  // namespace

// With all three lists empty the default SelectionRect is stored, so no earlier box survives. The
// view corners hold for the zoom at the time of this call.
void UpdateSelectionBox() {
  SelectionRect rect;
  bool any = false;
  for (CShape* s : g_SelectedShapes) Join(&rect, &any, s->maxPoint, s->minPoint);
  for (CSewing* s : g_SelectedSewings) Join(&rect, &any, s->maxPoint, s->minPoint);
  for (CPntShape* p : g_SelectedPointShapes) Join(&rect, &any, p->maxPoint, p->minPoint);
  g_SelectionRect = rect;
  const auto v = [](int c) { return RoundHalfAway(c * g_Zoom); };
  g_SelectionRectView = {{v(rect.upper.x), v(rect.upper.y)}, {v(rect.lower.x), v(rect.lower.y)}};
}

// half is the offset from the lower corner to the reference point, which the frame later hangs on.
// A box from x 10 to 15 has width 5, so half is (5 + 1) / 2 = 3 and the reference lies at 13. The
// widths are taken in 64 bits because the difference of two int coordinates can overflow an int.
void ComputeSelectionCentre() {
  const SelectionRect& r = g_SelectionRect;
  const int64_t w = std::llabs(int64_t{r.upper.x} - r.lower.x);
  const int64_t h = std::llabs(int64_t{r.upper.y} - r.lower.y);
  g_AreaSelection.half = {static_cast<int>((w + 1) / 2), static_cast<int>((h + 1) / 2)};
  g_AreaSelection.reference = {r.lower.x + g_AreaSelection.half.x,
                               r.lower.y + g_AreaSelection.half.y};
}

// The lists are emptied first because the elements are appended without a duplicate check. Only
// the box is refreshed here; the reference point and its offsets keep their old values.
void SelectWholePattern() {
  EmptySelectionLists();
  CVRD42KDoc* doc = GetEditDoc();
  if (doc == nullptr) return;
  for (CShape* s : doc->shapeList) g_SelectedShapes.AddTail(s);
  for (CSewing* s : doc->sewingList) g_SelectedSewings.AddTail(s);
  for (CPntShape* p : doc->pointShapeList) g_SelectedPointShapes.AddTail(p);
  UpdateSelectionBox();
}

// The first source that applies decides. A negative result leaves the three lists empty and the
// old box and reference point untouched.
int CollectElementsInArea() {
  g_AreaSelection.bandUsed = 0;
  if (!SelectionEmpty()) {
    SelectionTaken();
    return kCollectSelection;
  }
  CVRD42KDoc* doc = GetEditDoc();
  if (doc == nullptr) return kCollectNothing;
  IntPoint lower{}, upper{};
  if (TakeRubberBand(&lower, &upper)) {
    g_AreaSelection.bandUsed = 1;
    g_AreaSelection.bandLower = lower;
    g_AreaSelection.bandUpper = upper;
    // The band's hits are kept apart so that links are followed from them alone. A shape that is
    // added only through its sewing element does not bring its other sewing elements along.
    std::vector<CShape*> shapes;
    std::vector<CSewing*> sewings;
    for (CShape* s : doc->shapeList)
      if (Inside(lower, upper, s->minPoint, s->maxPoint)) shapes.push_back(s);
    for (CSewing* s : doc->sewingList)
      if (Inside(lower, upper, s->minPoint, s->maxPoint)) sewings.push_back(s);
    for (CPntShape* p : doc->pointShapeList)
      if (Inside(lower, upper, p->minPoint, p->maxPoint)) g_SelectedPointShapes.AddTail(p);
    for (CShape* s : shapes) AddOnce(g_SelectedShapes, s);
    for (CSewing* s : sewings) AddOnce(g_SelectedSewings, s);
    // A shape brings its sewing elements, a sewing element its shape.
    for (CShape* s : shapes)
      for (CSewing* e : s->sewings) AddOnce(g_SelectedSewings, e);
    for (CSewing* e : sewings) AddOnce(g_SelectedShapes, e->sourceShape);
    // An empty band does not fall back to the current element, and the band itself stays.
    if (SelectionEmpty()) return kCollectEmptyBand;
    EraseRubberBand();
    SelectionTaken();
    return kCollectSelection;
  }
  // Kind 1 is a shape, 2 a sewing element and 3 a point shape; the matching position must be set,
  // or nothing is taken.
  switch (g_CurElementKind) {
    case 2:
      if (g_CurSewingPos == nullptr) return kCollectNothing;
      {
        CSewing* e = doc->sewingList.GetAt(g_CurSewingPos);
        g_SelectedSewings.AddTail(e);
        AddOnce(g_SelectedShapes, e->sourceShape);
      }
      break;
    case 1:
      if (g_CurShapePos == nullptr) return kCollectNothing;
      {
        CShape* s = doc->shapeList.GetAt(g_CurShapePos);
        g_SelectedShapes.AddTail(s);
        for (CSewing* e : s->sewings) AddOnce(g_SelectedSewings, e);
      }
      break;
    case 3:
      if (g_CurPointShapePos == nullptr) return kCollectNothing;
      g_SelectedPointShapes.AddTail(doc->pointShapeList.GetAt(g_CurPointShapePos));
      break;
    default:
      return kCollectNothing;
  }
  EraseRubberBand();
  SelectionTaken();
  return kCollectCurrent;
}

void BeginAreaSelection(int copy) {
  CancelFunction(1);
  ReleaseAllTools(0);
  SetToolState(copy != 0 ? kStateCopySelection : kStateCutSelection, kNoSubTool);
  // A target or reference point left from an earlier run must not count for this one.
  g_AreaSelected = 0;
  g_ReferencePointSet = 0;
  g_AreaSelection.frameShown = false;
  // Both negative results end the command: the state returns to idle and the undo and redo
  // displays are refreshed.
  if (CollectElementsInArea() < 0) {
    g_ToolState = kStateIdle;
    EmptySelectionLists();
    Editor().undo().RefreshUndo();
    Editor().undo().RefreshRedo(0);
    HostRedraw();
    return;
  }
  // The layer is recorded now because the active layer may differ by the time of the paste.
  g_AreaSelection.sourceLayer = g_ActiveLayer;
  // Prompt 9 belongs to the variant with two clicks, where the first sets the reference point;
  // otherwise the first accepted click is already the target.
  HostShowPrompt(g_CutCopyPickPosition == 1 ? 9 : (copy != 0 ? 1 : 0));
}

CVRD42KDoc* SelectionSourceDoc() {
  if (g_AreaSelection.sourceLayer == g_ActiveLayer) return GetEditDoc();
  return g_AreaSelection.sourceLayer == 2 ? static_cast<CVRD42KDoc*>(g_Layer2Doc) : g_Layer1Doc;
}

int SelectionNeedsConversion() {
  if (g_AreaSelection.sourceLayer == g_ActiveLayer) return 0;
  const PatternSettings& source = SourceSettings();
  const bool same = std::strncmp(source.seriesName, g_SeriesName, sizeof source.seriesName) == 0 &&
                    std::strncmp(source.modelName, g_ModelName, sizeof source.modelName) == 0 &&
                    source.machineType == g_MachineType;
  return same ? 0 : 1;
}

int CheckPasteFitsModel() {
  if (SelectionNeedsConversion() == 0) return 0;
  const int64_t limit = MaxPitchSteps();
  // A source resolution of zero or less is replaced by 1, as it is the divisor below.
  const int64_t r = SourceSettings().resolution > 0 ? SourceSettings().resolution : 1;
  // Integer division drops the remainder: with r 100 and a limit of 12, 1299 gives 12 and passes,
  // while 1300 gives 13 and is over.
  const auto over = [&](int64_t value) { return value / r > limit; };
  for (const CSewing* e : g_SelectedSewings) {
    bool bad = false;
    switch (e->kind) {
      case kSewNormal:
        if (const auto* a = e->AttributeAs<CAtrNormal>()) bad = over(a->pitch);
        break;
      case kSewZigzag:
      case kSewStaggered:
        // Zigzag enters with its whole width and staggered with half of it, so a width of 20
        // counts as 20 or 10; the pitch is halved for both.
        if (const auto* a = e->AttributeAs<CAtrJigzag>())
          bad = over(a->zigzagPitch / 2) ||
                over(e->kind == kSewZigzag ? a->width : a->width / 2);
        break;
      case kSewSatin:
      case kSewHorizontalZigzag:
        if (const auto* a = e->AttributeAs<CAtrSaten>()) bad = over(a->satinPitch);
        break;
      case kSewAreaTatami:
        if (const auto* a = e->AttributeAs<CAtrTatami>())
          bad = over(a->normalPitch) || over(a->tatamiPitch);
        break;
      default:
        break;
    }
    if (bad) return -1;
    // For these kinds the steps are measured too, from index 1 on. Each axis is tested on its own:
    // with a limit of 12, (12,12) passes and (13,0) is refused.
    switch (e->kind) {
      case kSewPoint: case kSewNormal: case kSewZigzag: case kSewSatin:
      case kSewAreaTatami: case kSewStaggered: case kSewHorizontalZigzag:
        for (size_t i = 1; i < e->steps.size(); ++i)
          if (std::llabs(e->steps[i].x) > limit || std::llabs(e->steps[i].y) > limit) return -1;
        break;
      default:
        break;
    }
  }
  return 1;
}

void PickPasteTarget() {
  const ToolInput in = SharedToolInput();
  const IntPoint click{in.x, in.y};
  if (g_CutCopyPickPosition == 1 && g_ReferencePointSet == 0) {
    const SelectionRect& r = g_SelectionRect;
    // The reference point lies on the source (the selection, or the
    // current element when nothing was selected): a click beside it is
    // refused with the beep.
    if (click.x < r.lower.x || click.x > r.upper.x || click.y < r.lower.y || click.y > r.upper.y) {
      HostBeep();
      return;
    }
    g_AreaSelection.reference = click;
    // The offset now runs to the clicked point instead of the centre: lower corner (10,20) and
    // click (13,28) give (3,8), and the frame hangs on the cursor at that point.
    g_AreaSelection.half = {click.x - r.lower.x, click.y - r.lower.y};
    g_ReferencePointSet = 1;
    HostShowPrompt(0);
    return;
  }
  // The frame appears only after the cursor has moved inside the view, so a click before that sets
  // no target.
  if (!g_AreaSelection.frameShown) return;
  if (g_AreaSelected != 0) return;
  g_AreaSelection.target = click;
  // This also freezes the frame, since TrackAreaRectangle returns at once while it is set, and
  // further target clicks are ignored.
  g_AreaSelected = 1;
  HostShowPrompt(8);
  sq5::PublishEditMenuMode(3);
}

void TrackAreaRectangle(int x, int y, int, int, int px, int py) {
  if (g_AreaSelected != 0) return;
  const SelectionRect& r = g_SelectionRect;
  // Subtracting the offset puts the reference point under the cursor: with x 100, half 5 and a box
  // 10 wide the frame runs from 95 to 105.
  const IntPoint lower{x - g_AreaSelection.half.x, y - g_AreaSelection.half.y};
  const IntPoint upper{lower.x + (r.upper.x - r.lower.x), lower.y + (r.upper.y - r.lower.y)};
  // Without a view the frame is always inside.
  const ToolHost& host = Provided<ToolHost>();
  const int width = host.ClientWidth();
  const int height = host.ClientHeight();
  const bool inside = HoldsPlaceholder<ToolHost>() ||
                      (px > 5 && py > 5 && px < width - 5 && py < height - 5);
  AreaSelectionState& a = g_AreaSelection;
  if (inside) {
    a.frameShown = true;
    a.frameLower = lower;
    a.frameUpper = upper;
    const auto v = [](int c) { return RoundHalfAway(c * g_Zoom); };
    a.frameViewLower = {v(lower.x), v(lower.y)};
    a.frameViewUpper = {v(upper.x), v(upper.y)};
  } else {
    // Hiding the frame also makes PickPasteTarget ignore target clicks.
    a.frameShown = false;
    a.frameLower = a.frameUpper = a.frameViewLower = a.frameViewUpper = {0, 0};
  }
  HostRedraw();
}

// The sums are formed in 64 bits, so a large move cannot wrap around and seem to fit. Both limits
// are themselves allowed.
bool BoxFitsMoved(const SelectionRect& box, int64_t dx, int64_t dy) {
  const auto fits = [](int64_t v) { return v >= -kEditRangeLimit && v <= kEditRangeLimit; };
  return fits(box.lower.x + dx) && fits(box.lower.y + dy) && fits(box.upper.x + dx) &&
         fits(box.upper.y + dy);
}

}  // namespace sq5
