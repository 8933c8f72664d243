/*
 * Turns clicked or typed points into point-sewing and feed elements of the document's sewing list.
 * Three static tools share one class and differ in the click, finish and overlay functions they
 * hand it. A click checks a point and appends it to the shared input record. The finish may ask
 * for settings in a dialog, builds the element from the recorded points and only then takes the
 * undo snapshot and inserts it. For a feed, the first click also decides the place in the list and
 * leaves it in g_FeedInsertElement for the finish.
 */
#include "editing/sewing_input_tools.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "app/current_setting_block.h"
#include "app/document.h"
#include "app/editor_globals.h"
#include "app/message_ids.h"
#include "app/model_table.h"
#include "editing/editing_state.h"
#include "editing/join_neighbours.h"
#include "editing/picks.h"
#include "editing/sewing_attributes.h"
#include "editing/sewing_creation.h"
#include "kernel/rounding.h"
#include "app/document_globals.h"
#include "view/click_selection.h"
#include "view/command_router.h"
#include "view/input_dispatch.h"
#include "view/editor_context.h"
#include "view/edit_rules.h"
#include "view/overlay_canvas.h"
#include "view/paint_state.h"
#include "view/tool_host.h"
#include "view/tool_ids.h"
#include "view/view_globals.h"

namespace sq5 {

namespace {

// Template ids of the dialogs of these tools.
enum { kDlgFeed = 141, kDlgSpeed = 127, kDlgRepeat = 216 };

// Input points count from 1: the first is entry 1 and the last is entry pointCount.
IntPoint In(const ToolInput& in, int i) { return in.points[static_cast<size_t>(i)]; }

// Writes the data position and the screen position together, so that the two lists stay in step.
void SetInput(ToolInput& in, int i, IntPoint p, IntPoint screen) {
  in.Point(i) = p;
  SetInputPointScreen(in, i, screen);
}

IntPoint Zoomed(IntPoint p) {
  return {RoundHalfAway(p.x * g_Zoom), RoundHalfAway(p.y * g_Zoom)};
}

// Compares each axis on its own, so the catch area is a square with its border included. A zoom of
// zero or less counts as 1.0 for the tolerance.
bool NearData(IntPoint a, IntPoint b) {
  const int t = ClickTolerance(g_Zoom > 0 ? g_Zoom : 1.0);
  return std::abs(a.x - b.x) <= t && std::abs(a.y - b.y) <= t;
}

// Without a model table, or with an index outside it, coincident points are refused.
bool CoincidentAllowed() {
  if (g_ModelTable == nullptr || g_ModelIndex < 0 || g_ModelIndex >= g_ModelCount) return false;
  return g_ModelTable[g_ModelIndex].samePointAllowed != 0;
}

// Adds the extra needles for display only; g_TotalStitchCount itself changes when the element is
// inserted.
void ShowNeedleTotal(int extra) {
  HostSetBarField(kBarFieldTotalNeedles, std::to_string(g_TotalStitchCount + extra));
}

// The end of every finish, made or cancelled: an open coordinate window
// starts the next input's list (its first row is absolute again), the
// pointer mode goes off.
void EndInput() {
  Editor().inputAids().ResetKeyboardRows(0);
  SetPointerActive(0);
  HostRedraw();
}

// Checks and adds the clicked point (the input's last snapped click) to a
// point-sewing input of at most `limit` points.
void AddSewingPoint(ToolInput& in, int limit) {
  const int n = in.pointCount;
  const IntPoint p{in.x, in.y};
  // The insert position is checked for the first point only; later points belong to the same
  // element.
  if (n == 0 && CheckSewingInsertPosition() != 0) return;
  if (n >= limit) {
    ErrorBeep();
    g_EditRefused = 1;
    if (limit == kMaxInputPoints) HostMessage(kMsgTooManyInputPoints);
    return;
  }
  // The stitch runs from the last accepted point, entry n, to the new one, so both the length and
  // the coincidence check need at least one earlier point.
  if (n >= 1) {
    const IntPoint q = In(in, n);
    if (IsStepTooLong(q.x, q.y, p.x, p.y) != 0) {
      ErrorBeep();
      return;
    }
    if (!CoincidentAllowed() && p == q) {
      g_EditRefused = 1;
      ErrorBeep();
      return;
    }
  }
  g_EditRefused = 0;
  HostStandardBeep();
  SetInput(in, n + 1, p, {in.zoomedX, in.zoomedY});
  in.pointCount = n + 1;
  if (n == 0) SetPointerActive(1);
  ShowNeedleTotal(in.pointCount);
  HostRedraw();
}

// The end of the current element, or the layer origin.
IntPoint PreviousEnd() {
  const CSewing* current = CurrentSewing();
  return current != nullptr ? current->endPoint : LayerOrigin();
}

// Inserts a point-sewing element after the current one (or at the head)
// and glues it: the edit of point sewing and repeat input.
int AddPointSewing(const ToolInput& in, int useDialogValues) {
  CVRD42KDoc* doc = GetEditDoc();
  if (doc == nullptr) return 1;
  // Built before BeginEdit, so a failure here returns with neither a snapshot nor a list change.
  CSewing* e = NewSewingFromInputPoints(in, 0, PreviousEnd(), useDialogValues);
  if (e == nullptr) {
    HostMessage(kMsgSewingNotMade);
    return 1;
  }
  BeginEdit();
  SnapshotBeforeChange();
  // BeginEdit cleared the change flags, including the 4 that building the element had set, so it
  // is set again here.
  g_EditChangeFlags |= 4;
  if (doc->sewingList.IsEmpty() || g_CurSewingPos == nullptr) doc->sewingList.AddHead(e);
  else doc->sewingList.InsertAfter(g_CurSewingPos, e);
  JoinNeighbours(e, 0);
  g_TotalStitchCount += e->needleCount;
  MakeElementCurrent(2, e);
  g_CurNeedleIndex = 0;
  g_PatternModified = 1;
  // 0xCC covers the bits 0x80, 0x40, 8 and 4, so the 4 set above is enough to mark the sewing data
  // as changed.
  if ((g_EditChangeFlags & 0xCC) != 0) g_SewingDataChanged = 1;
  EndInput();
  return 0;
}

// Tools of the three inputs: a click adds a point, the finish (two points
// at least) makes the element.
class PointInput : public Tool {
 public:
  // The name and the function pointers are kept as passed, not copied, so the name must outlive
  // the tool; the tools below pass string literals.
  PointInput(const char* name, void (*click)(ToolInput&), int (*finish)(ToolInput&),
             void (*overlay)(OverlayCanvas&), KeyboardKind keyboardKind, bool snapsOrigin)
      : name_(name), click_(click), finish_(finish), overlay_(overlay),
        keyboardKind_(keyboardKind), snapsOrigin_(snapsOrigin) {}
  const char* Name() const override { return name_; }
  // Every click is an input point.
  bool TakesInputPoints(bool) override { return true; }
  // The coordinate window's rows are input points too.
  bool TakesKeyboardInput(int source) override { return source == kSourceKeyboardWindow; }
  // A point list, the repeat input's own.
  KeyboardKind KeyboardInputKind() override { return keyboardKind_; }
  // Every point snaps to the sewing and shape points, a feed's also to the
  // origin.
  SnapTargets Snaps() override { return {snapsOrigin_, true, true}; }
  // The event is ignored: the click functions read the snapped position from the shared input
  // record.
  void Click(const ToolEvent&) override { click_(Input()); }
  AfterFinish Finish(const ToolEvent&) override {
    // With fewer than two points there is no stitch or feed to make. The refusal is noted in the
    // record, and the input ends as it does after a finish that ran.
    if (Input().pointCount < 2) {
      Input().finishRefused = 1;
      ErrorBeep();
      return AfterFinish::kEndInput;
    }
    finish_(Input());
    return AfterFinish::kEndInput;
  }
  void Cancel() override { SetPointerActive(0); }
  // The points entered so far.
  void Overlay(OverlayCanvas& canvas) override {
    overlay_(canvas);
  }

 private:
  const char* name_;
  void (*click_)(ToolInput&);
  int (*finish_)(ToolInput&);
  void (*overlay_)(OverlayCanvas&);
  KeyboardKind keyboardKind_;
  bool snapsOrigin_;
};

void FeedOverlay(OverlayCanvas& canvas) { canvas.FeedInput(false); }
void SewingPointsOverlay(OverlayCanvas& canvas) { canvas.SewingInputPoints(); }

}  // namespace

Tool& FeedInputTool() {
  static PointInput tool("feed input", &FeedInputClick, &FeedInputFinish, &FeedOverlay,
                         kKindPointList, true);
  return tool;
}

Tool& PointSewingTool() {
  static PointInput tool("point sewing", &PointSewingClick, &PointSewingFinish,
                         &SewingPointsOverlay, kKindPointList, false);
  return tool;
}

Tool& RepeatInputTool() {
  static PointInput tool("repeat input", &RepeatInputClick, &RepeatInputFinish,
                         &SewingPointsOverlay, kKindRepeat, false);
  return tool;
}

// Returns an unlisted element that the caller must insert or delete, or null when there is no
// point, no element or no attribute. Steps are differences between neighbouring points: (10,0),
// (30,0), (30,5) after a previous end of (4,0) give (6,0), (20,0), (0,5).
CSewing* NewSewingFromPoints(const IntPoint* points, int n, int feed, IntPoint previousEnd,
                             int useDialogValues) {
  if (n < 1) return nullptr;
  // points[0] is the first point.
  const auto In = [points](int i) { return points[i - 1]; };
  CSewing* e = NewSewing();
  if (e == nullptr) return nullptr;
  e->flag = 1;
  e->kind = static_cast<uint8_t>(feed == 1 ? kSewFeed : kSewPoint);
  e->needleCount = n;
  e->startPoint = In(1);
  e->steps.resize(static_cast<size_t>(n));
  // A feed starts on its own first point, so its first step is zero and previousEnd plays no part.
  e->steps[0] = feed == 1 ? IntPoint{0, 0}
                          : IntPoint{In(1).x - previousEnd.x, In(1).y - previousEnd.y};
  for (int i = 2; i <= n; ++i)
    e->steps[static_cast<size_t>(i - 1)] = {In(i).x - In(i - 1).x, In(i).y - In(i - 1).y};
  e->pointCodes.assign(static_cast<size_t>(n), 0);
  RefreshSewingGeometry(*e);
  if (NewSewingAttribute(*e, useDialogValues) == nullptr) {
    delete e;
    return nullptr;
  }
  g_EditChangeFlags |= 4;
  return e;
}

CSewing* NewSewingFromInputPoints(const ToolInput& in, int feed, IntPoint previousEnd,
                                  int useDialogValues) {
  if (in.pointCount < 1) return nullptr;
  // Entry 0 of the record is skipped, so the callee's points[0] is input point 1.
  return NewSewingFromPoints(&in.points[1], in.pointCount, feed, previousEnd, useDialogValues);
}

CSewing* NewTwoPointFeed(IntPoint from, IntPoint to, int useDialogValues) {
  const IntPoint points[2] = {from, to};
  return NewSewingFromPoints(points, 2, 1, from, useDialogValues);
}

// Judges entry pointCount, which the caller has already added: 0 accepts it, 1 refuses it. The
// first point of a feed may also be moved onto the element end or origin it was clicked near.
int FeedStartPoint(ToolInput& in) {
  CVRD42KDoc* doc = GetEditDoc();
  const int n = in.pointCount;
  const IntPoint p = In(in, n);
  // Later points are refused only when equal to the one before. A first point under another
  // sub-tool is accepted as it stands, and g_FeedInsertElement keeps its value.
  if (n > 1 || g_SubTool != kSubFeed) return n > 1 && p == In(in, n - 1) ? 1 : 0;
  if (doc == nullptr) return 1;
  // The element whose end (else whose start, when it ends where it starts)
  // is at the point.
  CSewing* at = nullptr;
  // Ends are searched through the whole list before any start, and the first match in list order
  // wins.
  for (CSewing* s : doc->sewingList)
    if (NearData(s->endPoint, p)) {
      at = s;
      break;
    }
  if (at == nullptr)
    for (CSewing* s : doc->sewingList)
      if (NearData(s->startPoint, p)) {
        // A feed leaves from an end, so a start point serves only when the element closes on
        // itself.
        if (s->startPoint != s->endPoint) return 1;
        at = s;
        break;
      }
  if (at != nullptr) {
    if (at->baseElement != nullptr && at->backTackFlags == 1) return 1;
    CSewing* next = NextElement(at, 0, 0);
    if (at->kind != kSewBackTack && next != nullptr && next->baseElement == at &&
        (next->backTackFlags == 2 || next->backTackFlags == 3)) {
      // The feed leaves after the element's end back-tack.
      at = next;
      next = NextElement(at, 0, 0);
    }
    // Tested after the step past the back-tack, so a feed that already follows the back-tack is
    // found too.
    if (next != nullptr && next->kind == kSewFeed) return 1;
    // The point takes the exact end instead of the click, which may be off by the tolerance.
    SetInput(in, n, at->endPoint, Zoomed(at->endPoint));
    g_FeedInsertElement = at;
    return 0;
  }
  const IntPoint origin = LayerOrigin();
  if (!NearData(origin, p)) return 1;
  // Away from every element only the layer origin can start a feed, and only while the list does
  // not already begin with one.
  if (!doc->sewingList.IsEmpty() && doc->sewingList.GetHead()->kind == kSewFeed) return 1;
  SetInput(in, n, origin, Zoomed(origin));
  // Null tells the finish to insert at the head of the list.
  g_FeedInsertElement = nullptr;
  return 0;
}

void FeedInputClick(ToolInput& in) {
  // Entry kMaxInputPoints + 1 stays free for the next element's start
  // that the finish appends.
  if (in.pointCount >= kMaxInputPoints) {
    ErrorBeep();
    g_EditRefused = 1;
    HostMessage(kMsgTooManyInputPoints);
    return;
  }
  // The point is entered before it is judged, because FeedStartPoint reads and may rewrite it in
  // the record. A refusal only lowers the count, and the next click overwrites the entry.
  const int n = ++in.pointCount;
  SetInput(in, n, {in.x, in.y}, {in.zoomedX, in.zoomedY});
  if (FeedStartPoint(in) != 0) {
    --in.pointCount;
    g_EditRefused = 1;
    ErrorBeep();
    return;
  }
  g_EditRefused = 0;
  HostStandardBeep();
  if (n == 1) SetPointerActive(1);
  HostRedraw();
}

int FeedInputFinish(ToolInput& in) {
  CVRD42KDoc* doc = GetEditDoc();
  if (doc == nullptr) return 1;
  int useDialogValues = 0;
  if (g_ShowConfirmWindow == 1) {
    if (HostRunDialog(kDlgFeed) != 1) {
      EndInput();
      return 1;
    }
    useDialogValues = 1;
  }
  // A feed element picked at the first click may have gone since.
  CSewing* before = g_FeedInsertElement;
  POSITION beforePos = before != nullptr ? doc->sewingList.Find(before) : nullptr;
  if (before != nullptr && beforePos == nullptr) {
    ErrorBeep();
    EndInput();
    return 1;
  }
  // GetNext moves afterPos on to the element that will follow the feed; without a predecessor that
  // is the present head.
  POSITION afterPos = beforePos;
  if (afterPos != nullptr) doc->sewingList.GetNext(afterPos);
  else afterPos = doc->sewingList.GetHeadPosition();
  CSewing* after = SewingAt(afterPos);
  const int n = in.pointCount;
  // The feed must end exactly where the next element starts, so that start is appended unless the
  // last point is already there. With three points clicked it becomes entry 4.
  if (after != nullptr && after->startPoint != In(in, n)) {
    SetInput(in, n + 1, after->startPoint,
             after->displayPoints.empty() ? Zoomed(after->startPoint) : after->displayPoints[0]);
    in.pointCount = n + 1;
  }
  CSewing* feed = NewSewingFromInputPoints(in, 1, {0, 0}, useDialogValues);
  if (feed == nullptr) {
    HostMessage(kMsgFeedNotMade);
    EndInput();
    return 1;
  }
  BeginEdit();
  SnapshotBeforeChange();
  g_EditChangeFlags |= 4;
  if (beforePos != nullptr) doc->sewingList.InsertAfter(beforePos, feed);
  else doc->sewingList.AddHead(feed);
  // The feed now covers the way to this element's start, so its own first move becomes zero. A
  // following feed is left alone.
  if (after != nullptr && after->kind != kSewFeed && !after->steps.empty()) {
    after->steps[0] = {0, 0};
    g_EditChangeFlags |= 0x40;
  }
  MakeElementCurrent(2, feed);
  g_CurNeedleIndex = 0;
  g_PatternModified = 1;
  if ((g_EditChangeFlags & 0xCC) != 0) g_SewingDataChanged = 1;
  EndInput();
  return 0;
}

void PointSewingClick(ToolInput& in) { AddSewingPoint(in, kMaxInputPoints); }

int PointSewingFinish(ToolInput& in) {
  int useDialogValues = 0;
  if (g_ShowConfirmWindow == 1) {
    if (HostRunDialog(kDlgSpeed) != 1) {
      // Takes the points of the cancelled input out of the displayed total again.
      ShowNeedleTotal(0);
      EndInput();
      return 1;
    }
    useDialogValues = 1;
  }
  return AddPointSewing(in, useDialogValues);
}

void RepeatInputClick(ToolInput& in) { AddSewingPoint(in, 2); }

int RepeatInputFinish(ToolInput& in) {
  if (HostRunDialog(kDlgRepeat) != 1) {
    EndInput();
    return 1;
  }
  // The count is held between 1 and kMaxInputPoints - 1, because k stitches need k + 1 points and
  // these must fit the input list.
  const int k = std::max(1, std::min(g_CurrentRepeatCount, kMaxInputPoints - 1));
  // Each entry copies the one two before it, so the two clicked points alternate. With k = 4,
  // points A and B become A, B, A, B, A; with k = 1 the loop does not run.
  for (int j = 3; j <= k + 1; ++j) SetInput(in, j, In(in, j - 2), InputPointScreenOr0(in, j - 2));
  in.pointCount = k + 1;
  ShowNeedleTotal(k + 1);
  // The dialog has run on every path to this line, whatever g_ShowConfirmWindow says, so its
  // values are used.
  return AddPointSewing(in, 1);
}

}  // namespace sq5
