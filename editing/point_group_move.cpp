/*
 * Selects needle points across several sewing elements and shifts them together by a mouse drag or
 * the arrow keys. The selection is in g_PointGroupSelection, whose blocks run parallel to the
 * sewing list, while the running offset is in g_NeedleEdit and the phase in the tool's input step.
 * Until the button or the last arrow key is released only a preview changes; then Commit checks
 * the move and applies it inside one undo transaction. CheckPointGroupMove and ApplyPointGroupMove
 * both take their steps from MovedSteps, so the steps tested are the steps written. An edit that
 * changes the number of elements makes the block indexes stale, which is why EnsureBlocks runs
 * before the selection is used by a click, release or key.
 */
#include "editing/point_group_move.h"

#include <algorithm>
#include <iterator>

#include <cstdlib>
#include <vector>

#include "app/command_ids.h"
#include "app/document.h"
#include "app/document_globals.h"
#include "app/edit_transaction.h"
#include "app/editor_globals.h"
#include "app/message_ids.h"
#include "editing/editing_state.h"
#include "editing/join_neighbours.h"
#include "editing/needle_point_edits.h"
#include "editing/needle_point_tools.h"
#include "editing/sewing_creation.h"
#include "platform/message_box.h"
#include "view/command_marks_restack.h"
#include "view/overlay_canvas.h"
#include "view/paint_state.h"
#include "view/point_selection.h"
#include "view/tool_host.h"
#include "view/view_globals.h"

namespace sq5 {

namespace {

// Compared with a step times g_Resolution: at a resolution of 100, a step of 10000 units still
// passes and 10001 is refused.
constexpr int64_t kGroupStepLimit = 1000000;

IntPoint Plus(IntPoint a, IntPoint b) { return {a.x + b.x, a.y + b.y}; }
IntPoint Minus(IntPoint a, IntPoint b) { return {a.x - b.x, a.y - b.y}; }

// A copy of the list's pointers that can be indexed like the selection's blocks. It is empty
// without a document, so loops over it do nothing.
std::vector<CSewing*> Elements() {
  std::vector<CSewing*> out;
  if (CVRD42KDoc* doc = GetEditDoc())
    for (CSewing* s : doc->sewingList) out.push_back(s);
  return out;
}

// True for linked points as well as selected ones, since both travel with the move.
bool Flagged(int k, int i) { return PointFlagAt(g_PointGroupSelection, k, i) != kPointFree; }

bool BlockHasPoints(int k) {
  const PointSelection& r = g_PointGroupSelection;
  if (k < 0 || static_cast<size_t>(k) >= r.blocks.size()) return false;
  return r.blocks[static_cast<size_t>(k)].selectedCount > 0 ||
         r.blocks[static_cast<size_t>(k)].linkedCount > 0;
}

// The steps of element k with the move by d applied.
std::vector<IntPoint> MovedSteps(const std::vector<CSewing*>& list, int k, IntPoint d) {
  const CSewing& e = *list[static_cast<size_t>(k)];
  std::vector<IntPoint> steps = e.steps;
  // The first step leads from the last point of the previous element, so that point's flag plays
  // the part of the point before.
  const bool previousLast = k > 0 && Flagged(k - 1, list[static_cast<size_t>(k) - 1]->needleCount - 1);
  if (!steps.empty()) {
    if (Flagged(k, 0) && !previousLast) steps[0] = Plus(steps[0], d);
    else if (!Flagged(k, 0) && previousLast) steps[0] = Minus(steps[0], d);
  }
  // Steps are relative, so one changes only where exactly one of its two ends moves. With points 1
  // and 2 of four flagged and d = (5,0), step 1 gains 5, step 2 stays, and step 3 loses 5, which
  // leaves point 3 where it was.
  for (int i = 1; i < e.needleCount && static_cast<size_t>(i) < steps.size(); ++i) {
    const bool now = Flagged(k, i), before = Flagged(k, i - 1);
    if (now && !before) steps[static_cast<size_t>(i)] = Plus(steps[static_cast<size_t>(i)], d);
    else if (!now && before) steps[static_cast<size_t>(i)] = Minus(steps[static_cast<size_t>(i)], d);
  }
  return steps;
}

int SelectedCount() { return CountSelectedPoints(g_PointGroupSelection); }

// Block k must describe element k of the list. Only the number of elements is compared, so a
// change that keeps the count is not noticed here.
void EnsureBlocks() {
  CVRD42KDoc* doc = GetEditDoc();
  if (doc == nullptr) return;
  if (g_PointGroupSelection.blockCount != static_cast<int>(doc->sewingList.GetCount()))
    AllocPointSelection(g_PointGroupSelection);
}

// The offset is stored twice: the copy in g_NeedleEdit is the one later committed, the one in the
// selection belongs to the preview.
void ShowPreview(IntPoint offset) {
  g_NeedleEdit.groupOffset = offset;
  g_PointGroupSelection.moveOffset = offset;
  g_PointGroupSelection.markerDrawn = 1;
  HostRedraw();
}

// Leaves g_NeedleEdit.groupOffset alone, and returns without a repaint when no preview is shown.
void HidePreview() {
  if (g_PointGroupSelection.markerDrawn == 0) return;
  g_PointGroupSelection.markerDrawn = 0;
  g_PointGroupSelection.moveOffset = {0, 0};
  HostRedraw();
}

// The rubber band of an area pick: a rectangle (view units) from the
// press to the cursor in the view's zoom-rectangle state, which the
// view's overlay paints on every repaint.
void ShowBand(IntPoint to) {
  const IntPoint from = g_NeedleEdit.groupBandStart;
  g_ZoomRect[0] = from.x;
  g_ZoomRect[1] = from.y;
  g_ZoomRect[2] = to.x;
  g_ZoomRect[3] = to.y;
  // A band without any extent, with the cursor back on the press point, is not shown.
  g_ZoomRectShown = from != to ? 1 : 0;
  HostRedraw();
}

// A shown rubber band goes, and with it the area drag.
void HideBand() {
  // Cleared before the early return, so the area drag ends even when no band has been shown yet.
  g_NeedleEdit.groupBand = 0;
  if (g_ZoomRectShown == 0) return;
  g_ZoomRectShown = 0;
  std::fill(std::begin(g_ZoomRect), std::end(g_ZoomRect), 0);
  HostRedraw();
}

// Keeps the selection's indexes and list position in step with the editor's own current element;
// setting one without the other would make Shift ranges start from the wrong point.
void MakeCurrent(CSewing* element, int elementIndex, int needle) {
  PointSelection& r = g_PointGroupSelection;
  r.currentElementIndex = elementIndex;
  r.currentPointIndex = needle;
  if (CVRD42KDoc* doc = GetEditDoc()) r.currentElementPos = doc->sewingList.Find(element);
  MakeElementCurrent(2, element);
}

// The old selection and its first-point indexes are cleared before the new point is set, so
// nothing of the former group remains.
void SelectOnly(CSewing* element, int elementIndex, int needle) {
  ClearPointSelection(g_PointGroupSelection, -1);
  g_PointGroupSelection.firstElementIndex = -1;
  g_PointGroupSelection.firstPointIndex = -1;
  SetPointSelected(g_PointGroupSelection, element, elementIndex, needle, 1);
  MakeCurrent(element, elementIndex, needle);
}

// The pick at a button-up by the modifiers held.
void Pick(const PickCandidates& candidates) {
  CSewing* element = nullptr;
  int ei = -1, ni = -1;
  PointSelection& r = g_PointGroupSelection;
  // ButtonUp lets at most one modifier through to this function, so the order of the Ctrl, Shift
  // and Space branches decides nothing.
  if (g_KeyCtrl != 0) {
    const int k = ToggleCandidatePoints(r, candidates, 1);
    if (k >= 0) {
      MakeCurrent(candidates.elements[static_cast<size_t>(k)],
                  candidates.elementIndexes[static_cast<size_t>(k)],
                  candidates.needleIndexes[static_cast<size_t>(k)]);
    } else if (FirstPickCandidate(candidates, 1, &element, &ei, &ni) != 0) {
      // With no point toggled, the first candidate still becomes current, but the selection is
      // unchanged.
      MakeCurrent(element, ei, ni);
    }
    // When the last selected point has been toggled off, no first point may remain, as the Space
    // pick looks it up.
    if (SelectedCount() == 0) r.firstElementIndex = r.firstPointIndex = -1;
    return;
  }
  // A plain, Shift or Space pick that hits nothing keeps the selection as it is.
  if (FirstPickCandidate(candidates, 1, &element, &ei, &ni) == 0) return;
  // Selects from the current point to the hit and replaces the former selection. No other point is
  // made current here, so a further Shift click extends from the same anchor.
  if (g_KeyShift != 0 && r.currentElementIndex >= 0) {
    PickCandidates range;
    CollectPointsInIndexRange(1, r.currentElementIndex, r.currentPointIndex, ei, ni, &range);
    ClearPointSelection(r, -1);
    r.firstElementIndex = r.firstPointIndex = -1;
    SelectCandidatePoints(r, range, 1);
    return;
  }
  // Where several points lie under the pointer, each Space click moves on from the one selected to
  // the next candidate. If the selected point is not among them, the first candidate is taken.
  if (g_KeySpace != 0 && SelectedCount() == 1) {
    const int at = FindPickCandidate(candidates, r.firstElementIndex, r.firstPointIndex);
    if (at >= 0)
      NextPickCandidate(candidates, 1, r.firstElementIndex, r.firstPointIndex, &element, &ei, &ni);
  }
  SelectOnly(element, ei, ni);
}

// Shift with Left (-1) or Right (+1): the single selection steps along the
// needle path, across element ends.
void SingleStep(int direction) {
  const std::vector<CSewing*> list = Elements();
  PointSelection& r = g_PointGroupSelection;
  int k = r.currentElementIndex, i = r.currentPointIndex;
  if (k < 0 || static_cast<size_t>(k) >= list.size()) return;
  // From needle 4 of a five-needle element, +1 goes to needle 0 of the next element and -1 from
  // there comes back to 4. At either end of the list the index is held on the outermost point.
  i += direction;
  if (i < 0) {
    if (k == 0) i = 0;
    else i = list[static_cast<size_t>(--k)]->needleCount - 1;
  } else if (i >= list[static_cast<size_t>(k)]->needleCount) {
    if (static_cast<size_t>(k) + 1 >= list.size()) i = list[static_cast<size_t>(k)]->needleCount - 1;
    else {
      ++k;
      i = 0;
    }
  }
  SelectOnly(list[static_cast<size_t>(k)], k, i);
  HostRedraw();
}

// The selection as the keyboard coordinate window shows it: the first
// selected point of the first element holding one is the tool's picked
// point, that element's selected points its picks and flags.
void HandSelectionToKeyboardWindow(ToolInput& in) {
  const PointSelection& r = g_PointGroupSelection;
  int block = -1;
  for (size_t k = 0; k < r.blocks.size() && block < 0; ++k)
    if (r.blocks[k].selectedCount > 0) block = static_cast<int>(k);
  if (block < 0) {
    Editor().inputAids().FillKeyboardRowsFromSelection(-1);
    return;
  }
  const PointSelectionBlock& b = r.blocks[static_cast<size_t>(block)];
  int first = -1;
  // Only flag value 1 counts as picked; other marks, such as those of linked points, are passed
  // over.
  for (size_t i = 0; i < b.flags.size() && first < 0; ++i)
    if (b.flags[i] == 1) first = static_cast<int>(i);
  if (first < 0) return;
  // pickCount only tells one point (1) from several (2); the real number is in pointCount.
  in.pickCount = b.selectedCount == 1 ? 1 : 2;
  in.pointCount = b.selectedCount;
  if (in.pickIndexes.empty()) in.pickIndexes.resize(1);
  in.pickIndexes[0] = first;
  g_CurNeedleIndex = first;
  g_NeedlePointSelection.assign(b.flags.begin(), b.flags.end());
  Editor().inputAids().FillKeyboardRowsFromSelection(first);
}

// The point-group move's steps: a band is drawn, the button went down on
// the selection, the selection is dragged, the arrow keys move it.
enum PointGroupStep {
  kStepBandSelect = 2,
  kStepPressedOnSelection = 10,
  kStepDraggingGroup = 11,
  kStepMovingByKeys = 21,
};

// Also resets the offset, so a caller that still needs it must copy it first; Commit receives it
// by value for that reason.
void EndMove(ToolInput& in) {
  g_NeedleEdit.groupOffset = {0, 0};
  g_NeedleEdit.groupAnchor = {0, 0};
  HideBand();
  in.step = kStepBandSelect;
  HidePreview();
}

void Commit(ToolInput& in, IntPoint d) {
  HidePreview();
  int result = 0;
  // The check runs before the transaction begins, so a refused move takes no undo snapshot.
  if (CheckPointGroupMove(d) == 0) {
    EditTransaction edit(&SaveEditSnapshot);
    if (edit.Begin()) {
      BeginEdit();
      result = ApplyPointGroupMove(d);
      if (result != 0) edit.Commit();
    }
  }
  EndMove(in);
  if (result != 0) g_PatternModified = 1;
  // Feeds were deleted, so the block indexes no longer match the list; the selection starts afresh
  // and no pick stays pending.
  if (result == 2) {
    RestartPointSelection(g_PointGroupSelection);
    in.pickPending = 0;
  }
  HandSelectionToKeyboardWindow(in);
  HostRedraw();
}

// With the mouse, Click chooses between dragging the selection and drawing a band, Move follows
// the pointer, and ButtonUp picks or commits. With the keys, presses add to the offset and the
// last release commits. The step in the tool's input keeps the two ways apart.
class PointGroupMove : public NeedlePointTool {
 public:
  const char* Name() const override { return "point-group move"; }
  // The pointer snaps to the sewing points and the shape points.
  SnapTargets Snaps() override { return {false, true, true}; }
  // The coordinate window only shows the points.
  KeyboardKind KeyboardInputKind() override { return kKindDisplayOnly; }
  void Begin(int command) override {
    Input().step = kStepBandSelect;
    End(command);
  }
  // The keyboard variant starts without a picked group.
  void End(int command) override {
    Input().pickPending = 0;
    if (command == cmd::kMovePointGroupKeys) Input().pickCount = 0;
  }
  // The left-button drag moves the picked group (or draws the band).
  void Move(const ToolEvent& e) override {
    if (e.leftButton) PointGroupDrag({e.x, e.y}, {e.zx, e.zy});
  }
  void Click(const ToolEvent& e) override {
    // A click is ignored while arrow keys are held for a move, as it would reset the offset they
    // have built up.
    if (Input().step == kStepMovingByKeys) return;
    EnsureBlocks();
    HideBand();
    HidePreview();
    Input().pickPending = 1;
    g_NeedleEdit.groupAnchor = {e.x, e.y};
    g_NeedleEdit.groupBandStart = {e.zx, e.zy};
    g_NeedleEdit.groupOffset = {0, 0};
    CSewing* element = nullptr;
    int needle = -1, spare = 0;
    // A press on a selected point may become a drag of the group; a press anywhere else starts a
    // band.
    if (FindSelectedSewingPoint(e.zx, e.zy, g_PointGroupSelection, &element, &needle, &spare) != 0) {
      Input().step = kStepPressedOnSelection;
      g_NeedleEdit.groupBand = 0;
    } else {
      Input().step = kStepBandSelect;
      g_NeedleEdit.groupBand = 1;
    }
  }
  AfterButtonUp ButtonUp(const ToolEvent& e) override {
    // Without a pending pick no press belongs to this release, so nothing is picked or moved.
    if (Input().step == kStepMovingByKeys || Input().pickPending == 0)
      return AfterButtonUp::kLimitMessageOnly;
    EnsureBlocks();
    // Copied now, because EndMove sets the stored offset back to zero.
    const IntPoint d = g_NeedleEdit.groupOffset;
    const int modifiers = (g_KeyShift != 0) + (g_KeyCtrl != 0) + (g_KeySpace != 0);
    PickCandidates candidates;
    if (d == IntPoint{0, 0}) {
      // A drag brought back to its start moves nothing and keeps the selection; two or more
      // modifiers together have no meaning for a click.
      if (Input().step == kStepDraggingGroup || modifiers >= 2) {
        EndMove(Input());
        return AfterButtonUp::kLimitMessageOnly;
      }
      PickPointsNear(1, e.x, e.y, &candidates);
      Pick(candidates);
    } else if (Input().step == kStepDraggingGroup) {
      Commit(Input(), d);
      return AfterButtonUp::kLimitMessageOnly;
    } else if (modifiers == 0) {
      const IntPoint s = g_NeedleEdit.groupBandStart;
      CollectPointsInArea(1, s.x, s.y, e.x, e.y, &candidates);
      // The old selection goes even if the band caught nothing, so an empty band deselects
      // everything.
      ClearPointSelection(g_PointGroupSelection, -1);
      g_PointGroupSelection.firstElementIndex = g_PointGroupSelection.firstPointIndex = -1;
      SelectCandidatePoints(g_PointGroupSelection, candidates, 1);
      if (candidates.Count() > 0)
        MakeCurrent(candidates.elements[0], candidates.elementIndexes[0],
                    candidates.needleIndexes[0]);
    } else if (modifiers == 1) {
      // With one modifier held the band is not used for selecting: a press that slipped a little
      // still picks at the release point.
      PickPointsNear(1, e.x, e.y, &candidates);
      Pick(candidates);
    }
    EndMove(Input());
    HandSelectionToKeyboardWindow(Input());
    HostRedraw();
    return AfterButtonUp::kLimitMessageOnly;
  }
  bool Key(const ToolEvent&, int code) override {
    // Keys are swallowed while the mouse has hold of the selection, so the two ways of moving
    // cannot mix.
    if (Input().step == kStepPressedOnSelection || Input().step == kStepDraggingGroup) return true;
    EnsureBlocks();
    HideBand();
    const bool any = SelectedCount() > 0;
    // Codes from 20 up are releases, lower ones presses.
    if (code >= 20) {
      // Released: the move is made once no arrow key is held.
      if (g_KeyLeft != 0 || g_KeyUp != 0 || g_KeyRight != 0 || g_KeyDown != 0) return true;
      if (any && g_NeedleEdit.groupOffset != IntPoint{0, 0})
        Commit(Input(), g_NeedleEdit.groupOffset);
      else if (Input().step == kStepMovingByKeys) EndMove(Input());
      return true;
    }
    if (!any) return true;
    const bool vertical = code == 10 || code == 11;
    // With Shift, left and right step the selection; up and down are consumed without effect.
    if (g_KeyShift != 0) {
      if (!vertical) SingleStep(code == 12 ? -1 : 1);
      return true;
    }
    // Only the first press starts from zero; later ones add up. Two presses of code 12 and one of
    // code 10 give the offset (-2, 1).
    if (Input().step != kStepMovingByKeys) {
      g_NeedleEdit.groupAnchor = {0, 0};
      g_NeedleEdit.groupOffset = {0, 0};
      Input().step = kStepMovingByKeys;
    }
    Input().pickPending = 1;
    const IntPoint unit = code == 10 ? IntPoint{0, 1}
                          : code == 11 ? IntPoint{0, -1}
                          : code == 12 ? IntPoint{-1, 0}
                                       : IntPoint{1, 0};
    ShowPreview(Plus(g_NeedleEdit.groupOffset, unit));
    return true;
  }
  void Cancel() override {
    if (Input().step == kStepMovingByKeys || Input().step == kStepDraggingGroup) return;  // a move is being applied
    EndMove(Input());
    ClearPointSelection(g_PointGroupSelection, -1);
    ResetPointSelectionIndices(g_PointGroupSelection);
  }
  // The selected points (moved while the move is previewed).
  void Overlay(OverlayCanvas& canvas) override {
    canvas.PointGroupSelection();
  }
};

}  // namespace

void PointGroupDrag(IntPoint data, IntPoint view) {
  ToolInput& in = PointGroupMoveTool().Input();
  if (in.step == kStepMovingByKeys || in.pickPending == 0) return;
  // The first movement after a press on the selection turns it into a drag; without one, the
  // release counts as a click.
  if (in.step == kStepPressedOnSelection) {
    g_NeedleEdit.groupOffset = {0, 0};
    in.step = kStepDraggingGroup;
  }
  // Measured from the press rather than from the last event, so nothing accumulates: an anchor of
  // (100, 50) and a pointer at (108, 47) give (8, -3).
  const IntPoint d = Minus(data, g_NeedleEdit.groupAnchor);
  if (in.step == kStepDraggingGroup) {
    HideBand();
    ShowPreview(d);
  } else if (g_NeedleEdit.groupBand != 0) {
    // For a band the offset moves no points; it is kept so that ButtonUp can tell a drawn band
    // from a click.
    g_NeedleEdit.groupOffset = d;
    ShowBand(view);
  }
}

int CheckPointGroupMove(IntPoint d) {
  const std::vector<CSewing*> list = Elements();
  for (int k = 0; k < static_cast<int>(list.size()); ++k) {
    // Elements without a block cannot hold selected points, so the walk ends there.
    if (static_cast<size_t>(k) >= g_PointGroupSelection.blocks.size()) break;
    if (g_PointGroupSelection.blocks[static_cast<size_t>(k)].selectedCount <= 0) continue;
    const CSewing& e = *list[static_cast<size_t>(k)];
    const std::vector<IntPoint> steps = MovedSteps(list, k, d);
    // Feeds are free of the step limit but still go through the position check below. For the
    // others the test starts at step 1, since step 0 leads in from the element before.
    if (e.kind != kSewFeed) {
      for (size_t i = 1; i < steps.size(); ++i)
        if (std::llabs(int64_t{steps[i].x}) * g_Resolution > kGroupStepLimit ||
            std::llabs(int64_t{steps[i].y}) * g_Resolution > kGroupStepLimit) {
          HostMessage(kMsgSewingPitchOutOfRange);
          g_EditRefused = 1;
          return 1;
        }
    }
    // The element's start travels only when its point 0 does; otherwise the changed steps are laid
    // out from the old start.
    const IntPoint start = Flagged(k, 0) ? Plus(e.startPoint, d) : e.startPoint;
    if (CheckPositionsInRange(PositionsFromSteps(start, steps)) != 0) return 1;
  }
  g_EditRefused = 0;
  return 0;
}

// Returns 0 when nothing moved, 1 when points moved, and 2 when feeds were deleted as well, which
// tells Commit to restart the selection. Call it only after CheckPointGroupMove has passed, as no
// limits are tested here.
int ApplyPointGroupMove(IntPoint d) {
  if (SelectedCount() == 0 || d == IntPoint{0, 0}) return 0;
  const std::vector<CSewing*> list = Elements();
  std::vector<CSewing*> emptied;
  int moved = 0;
  for (int k = 0; k < static_cast<int>(list.size()); ++k) {
    if (!BlockHasPoints(k)) continue;
    CSewing& e = *list[static_cast<size_t>(k)];
    const std::vector<IntPoint> steps = MovedSteps(list, k, d);
    for (int i = 0; i < e.needleCount; ++i)
      if (Flagged(k, i)) MarkEditedPoint(e, i);
    MarkElementEdited(e);
    if (Flagged(k, 0)) e.startPoint = Plus(e.startPoint, d);
    e.steps = steps;
    const bool lastFlagged = Flagged(k, e.needleCount - 1);
    // The next element has no points in the move and is not visited by this loop, so its first
    // step is corrected here to keep it in place. If it does have points, its own MovedSteps
    // allows for this element's last point, and correcting it here too would count d twice.
    if (lastFlagged && static_cast<size_t>(k) + 1 < list.size() && !BlockHasPoints(k + 1)) {
      CSewing& next = *list[static_cast<size_t>(k) + 1];
      if (!next.steps.empty()) next.steps[0] = Minus(next.steps[0], d);
    }
    // Runs once both the start point and the steps are new, so the derived geometry comes from a
    // matching pair.
    RefreshSewingGeometry(e);
    g_EditChangeFlags |= 0x40;
    ++moved;
    // Feeds are deleted after the walk: the blocks follow the list order.
    if (e.kind == kSewFeed && e.startPoint == e.endPoint) emptied.push_back(&e);
    else RestackCommandMarks(&e);
  }
  for (CSewing* feed : emptied) MoveElementEndPoint(feed, kDeleteElement, 0, 0);
  // The mask 0xCC contains the 0x40 set above, so any moved element also marks the sewing data as
  // changed.
  if ((g_EditChangeFlags & 0xCC) != 0) g_SewingDataChanged = 1;
  if (moved == 0) return 0;
  return emptied.empty() ? 1 : 2;
}

// The one instance, created on first use; PointGroupDrag reaches the same input state through it.
Tool& PointGroupMoveTool() {
  static PointGroupMove tool;
  return tool;
}

}  // namespace sq5
