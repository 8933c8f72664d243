/*
 * Splits sewing elements and feeds at an inner needle point and drives the two tools that do it by
 * mouse. SplitSewingAt and SplitFeedAt do the work: they build two unlisted parts, move the
 * command chains over, put the parts in the old element's place in the list and delete it, so
 * callers go on with the returned parts only. They open no edit of their own; SplitElementPlain,
 * FinishFeedSplit and SplitElementsAtSpeedCommands provide the snapshot around them. Speed has to
 * continue across the cut: SplitFeedAt sees to that itself, while callers of SplitSewingAt follow
 * it with CarrySpeedOver.
 */
#include "editing/element_split.h"

#include <cstdlib>

#include "app/current_setting_block.h"
#include "app/document.h"
#include "app/document_globals.h"
#include "app/edit_transaction.h"
#include "app/editor_globals.h"
#include "app/message_ids.h"
#include "app/pattern_header.h"
#include "editing/edit_target.h"
#include "editing/editing_state.h"
#include "editing/element_delete.h"
#include "editing/element_shape_split.h"
#include "editing/join_neighbours.h"
#include "editing/machine_commands.h"
#include "editing/needle_point_edits.h"
#include "editing/needle_point_tools.h"
#include "editing/picks.h"
#include "editing/sewing_attributes.h"
#include "editing/sewing_creation.h"
#include "editing/sewing_input_tools.h"
#include "editing/speed_commands.h"
#include "kernel/rounding.h"
#include "platform/message_box.h"
#include "view/bar_commands.h"
#include "view/click_selection.h"
#include "view/command_marks_restack.h"
#include "view/command_router.h"
#include "view/edit_rules.h"
#include "view/finders.h"
#include "view/identical_points.h"
#include "view/input_dispatch.h"
#include "view/overlay_canvas.h"
#include "view/paint_state.h"
#include "view/snap.h"
#include "view/tool_host.h"
#include "view/view_globals.h"

namespace sq5 {

namespace {

int SpeedKindOf(const CSewing& e) { return e.kind == kSewFeed ? kCmdFeedSpeed : kCmdSewingSpeed; }

// The last speed command of the element walking from its last point back.
const CMachine* LastSpeedCommand(const CSewing& e) {
  const int kind = SpeedKindOf(e);
  // The walk goes backwards, so the first command found is the one in force at the end. With
  // commands at points 2 and 7, the one at 7 is returned.
  for (int i = e.needleCount - 1; i >= 0; --i)
    if (const CMachine* c = FindCommandAtPoint(kind, const_cast<CSewing*>(&e), i)) return c;
  return nullptr;
}

// Points a..b of `element` into `part` (its kind and flags already set).
void FillPart(CSewing& part, const CSewing& element, int a, int b) {
  // Both ends are included: a = 4, b = 9 gives 6 points, and the element's step 5 becomes the
  // part's step 1. Codes start at 0 and are not taken from the element.
  part.flag = 1;
  part.needleCount = b - a + 1;
  part.steps.assign(static_cast<size_t>(part.needleCount), IntPoint{0, 0});
  part.pointCodes.assign(static_cast<size_t>(part.needleCount), 0);
  if (a > 0) {
    // Here the start point is already the position of point a, so the first step stays zero;
    // copying step a as well would shift the whole part.
    part.startPoint = NeedlePosition(element, a);
  } else {
    part.startPoint = element.startPoint;
    part.steps[0] = element.steps[0];
  }
  for (int i = a + 1; i <= b; ++i)
    part.steps[static_cast<size_t>(i - a)] = element.steps[static_cast<size_t>(i)];
  // Must come last, since the geometry is worked out from the start point and the steps filled in
  // above.
  RefreshSewingGeometry(part);
}

// The chains of `e` go to the parts: up to n (the split point included) to
// first, after it to second with the index minus n.
void MoveChainsToParts(CSewing& e, CSewing& first, CSewing& second, int n) {
  const bool any = !e.chainHeads.empty();
  for (size_t k = 0; k < e.chainHeads.size() && k < e.chainNeedleIndexes.size(); ++k) {
    // With n = 4, a chain at point 4 stays on the first part at 4 and a chain at point 6 goes to
    // the second part at 2. The split point's commands thus sit on the first part's last point,
    // where the speed handling looks for them.
    const int index = e.chainNeedleIndexes[k];
    CSewing& to = index > n ? second : first;
    const int at = index > n ? index - n : index;
    to.chainHeads.push_back(e.chainHeads[k]);
    to.chainNeedleIndexes.push_back(at);
    if (CMachine* head = e.chainHeads[k]) {
      // The chain itself is moved, not copied, so its head must name the new owner and index.
      head->owner = &to;
      head->needleIndex = at;
    }
  }
  // Emptied so that the chains have a single holder by the time e is deleted.
  e.chainHeads.clear();
  e.chainNeedleIndexes.clear();
  e.commandPointCount = 0;
  first.commandPointCount = static_cast<uint8_t>(first.chainHeads.size());
  second.commandPointCount = static_cast<uint8_t>(second.chainHeads.size());
  if (any) g_EditChangeFlags |= 0x80;
}

// first and second take the place of `e` in the list; `e` goes.
void ReplaceInList(CVRD42KDoc& doc, CSewing* e, CSewing* first, CSewing* second) {
  // Both parts go in behind e before e is taken out, because the position of e is the anchor for
  // the insertions. The order ends up as first, second.
  POSITION pos = doc.sewingList.Find(e);
  POSITION p1 = doc.sewingList.InsertAfter(pos, first);
  doc.sewingList.InsertAfter(p1, second);
  doc.sewingList.RemoveAt(pos);
  UnlinkFromGroup(e);
  // The attribute is deleted separately and its pointer cleared before the element goes. From here
  // on the caller's pointer to e is dangling.
  delete e->attribute;
  e->attribute = nullptr;
  delete e;
  g_EditChangeFlags |= 0x40;
}

void MakeSecondCurrent(CSewing* second) { MakeElementCurrent(2, second); }

}  // namespace

int SplitElementPlain(CSewing* e, int n) {
  if (g_ShowConfirmWindow == 1 &&
      HostConfirm(e->kind == kSewFeed ? kConfirmSplitElement : kConfirmSplitToPointSewing, kMbOkCancel) != kIdOk)
    return 1;
  // Each return of 1 below leaves the transaction uncommitted.
  EditTransaction edit(&SaveEditSnapshot);
  if (!edit.Begin()) return 1;
  BeginEdit();
  CSewing* first = nullptr;
  CSewing* second = nullptr;
  // The kind is read before the split, as e no longer exists afterwards. The feed branch needs no
  // speed or mark handling because SplitFeedAt includes both.
  if (e->kind == kSewFeed) {
    if (SplitFeedAt(e, n, &first, &second) != 0) return 1;
  } else {
    if (SplitSewingAt(e, n, &first, &second) != 0) return 1;
    CarrySpeedOver(first, second);
    RestackCommandMarks(first);
    RestackCommandMarks(second);
  }
  MakeSecondCurrent(second);
  g_PatternModified = 1;
  // The mask 0xCC contains 0x40, set by ReplaceInList, and 0x80, set when chains were moved, so a
  // completed split marks the sewing data as changed.
  if ((g_EditChangeFlags & 0xCC) != 0) g_SewingDataChanged = 1;
  edit.Commit();
  return 0;
}

namespace {

// Button-up picks a needle point and Finish splits there. Nothing is changed between the two, so a
// new click simply replaces the pick.
class SplitElement : public NeedlePointTool {
 public:
  const char* Name() const override { return "split element"; }
  void Begin(int) override { Input().pickPending = 0; }
  void End(int) override { Input().pickPending = 0; }
  AfterButtonUp ButtonUp(const ToolEvent& e) override {
    // With shift latched an existing pick is kept and the click does not choose another point.
    if (g_ShiftLatch != 0 && Input().pickPending != 0) return AfterButtonUp::kRefreshEditState;
    CSewing* element = nullptr;
    int index = -1;
    if (!NeedlePointAt(e.x, e.y, &element, &index)) return AfterButtonUp::kRefreshEditState;
    PickNeedlePoint(Input(), element, index);
    HostRedraw();
    return AfterButtonUp::kRefreshEditState;
  }
  AfterFinish Finish(const ToolEvent&) override {
    if (Input().pickPending == 0) return AfterFinish::kEndInput;
    SplitElementFinish(Input());
    // The picks are cleared whether or not the split succeeded, since the picked element may have
    // been replaced or restored as a new object.
    ClearToolPicks(Input());
    g_CurElementKind = 2;
    HostRedraw();
    return AfterFinish::kEndInput;
  }
  // The markers around the point under the pointer.
  void Overlay(OverlayCanvas& canvas) override {
    if (Input().pickPending != 1) return;
    const IntPoint at{g_CurPointScreenX, g_CurPointScreenY};
    canvas.CurrentPointMarkers(at, -1, at);
  }
};

// ---- the feed-split tool

// The point a feed split starts from: a feed's point (not its last; the
// input's entry 0), or a non-feed element's end, or the origin (its entry
// 1); false when there is none.
bool TakeFeedSplitStart(ToolInput& in, int vx, int vy) {
  CSewing* e = nullptr;
  int i = -1;
  const double zoom = g_Zoom > 0 ? g_Zoom : 1.0;
  if (NeedlePointAt(vx, vy, &e, &i)) {
    // A feed that starts at the end of the element wins over that end.
    CSewing* next = NextElement(e, 0, 0);
    // The last point of a sewing and the first point of the feed behind it can be picked at the
    // same spot. Switching to the feed at index 0 makes the tool extend that feed instead of
    // starting a new one.
    if (e->kind != kSewFeed && i == e->needleCount - 1 && IsFeed(next)) {
      e = next;
      i = 0;
    }
  }
  if (e == nullptr) {
    const IntPoint origin = LayerOrigin();
    const int t = ClickTolerance(zoom);
    // The click is brought back to pattern units before the comparison: at zoom 2 a click at 100
    // is compared as 50. Both axes must lie within the tolerance.
    const int mx = RoundHalfAway(vx / zoom), my = RoundHalfAway(vy / zoom);
    if (std::abs(mx - origin.x) > t || std::abs(my - origin.y) > t) return false;
    // The origin is stored as entry 1 and already counts as a point, so the first point the user
    // enters becomes entry 2.
    in.Point(1) = origin;
    SetInputPointScreen(in, 1, {RoundHalfAway(origin.x * zoom), RoundHalfAway(origin.y * zoom)});
    in.pointCount = 1;
    g_FeedInsertElement = nullptr;
    g_CurElementKind = 2;
    g_CurSewingPos = nullptr;
    in.pickPending = 1;
    g_PointerOnNeedle = 1;
  } else if (e->kind != kSewFeed) {
    // A new feed can only leave from the end of a sewn element; its other points are refused.
    if (i != e->needleCount - 1) return false;
    PickNeedlePoint(in, e, i);
    in.Point(1) = e->endPoint;
    SetInputPointScreen(in, 1, e->displayPoints.back());
    in.pointCount = 1;
    g_FeedInsertElement = e;
  } else {
    if (i == e->needleCount - 1) return false;
    PickNeedlePoint(in, e, i);
    // The pick has already been recorded by now, so a refused element needs its pick cleared
    // again.
    if (CheckEditTarget(e) != 0) {
      ClearToolPicks(in);
      return false;
    }
    in.Point(0) = NeedlePosition(*e, i);
    SetInputPointScreen(in, 0, e->displayPoints[static_cast<size_t>(i)]);
    // Entry 0 holds the picked point and is not counted. The count is therefore the number of new
    // points, which FinishFeedSplit relies on.
    in.pointCount = 0;
    g_FeedInsertElement = e;
  }
  in.step = kStepEnterPoint;
  ResetPointInputState(1);
  SetPointerActive(1);
  HostShowGuidance(1);
  HostRedraw();
  return true;
}

void AddFeedPoint(ToolInput& in, const ToolEvent& ev) {
  AppendInputPoint(in, {ev.x, ev.y}, {ev.zx, ev.zy}, false, false);
}

// The finish: new points into a feed and the feed cut at the first of
// them, or a new feed (from the origin or an element's end) cut at its
// second point. 0 done, 1 refused.
int FinishFeedSplit(ToolInput& in) {
  // g_FeedInsertElement tells the two cases apart: if it is the current feed, points are inserted
  // into that feed; otherwise a new feed is made.
  CSewing* current = CurrentNeedleElement();
  CSewing* first = nullptr;
  CSewing* second = nullptr;
  if (current != nullptr && current->kind == kSewFeed && g_FeedInsertElement == current) {
    const int c = g_CurNeedleIndex;
    // Only at point 0 can the new points go in front, and only while g_AddNeedlePointAfter is not
    // 1.
    const bool after = c > 0 || g_AddNeedlePointAfter == 1;
    const int k = in.pointCount;
    const int n = current->needleCount;
    const IntPoint last = in.Point(k);
    // In absolute mode the next point keeps its place, so a last new point on the same position
    // would give two equal points in a row. This is refused before the edit begins.
    if (g_EditAddAbsolute != 0 && after && c < n - 1 && last == NeedlePosition(*current, c + 1)) {
      ErrorBeep();
      g_EditRefused = 1;
      return 1;
    }
    if (g_EditAddAbsolute == 0 && c < n - 1) {
      const IntPoint p = in.Point(0);
      // In relative mode the later points are tested as if moved by the new stretch. From p =
      // (10,0) to last = (30,0) d is (20,0), so a point at (50,0) is tested at (70,0). In front of
      // the feed the sign is reversed.
      const IntPoint d = after ? IntPoint{last.x - p.x, last.y - p.y} : IntPoint{p.x - last.x, p.y - last.y};
      std::vector<IntPoint> positions;
      for (int i = c + 1; i < n; ++i) {
        const IntPoint q = NeedlePosition(*current, i);
        positions.push_back({q.x + d.x, q.y + d.y});
      }
      if (CheckPositionsInRange(positions) != 0) return 1;
    }
    EditTransaction edit(&SaveEditSnapshot);
    if (!edit.Begin()) return 1;
    if (InsertNeedlePointsInEdit(in, current, c, after) != 0) return 1;
    // The first new point: after the picked point, or the front point.
    const int at = after ? c + 1 : k;
    // needleCount is read again here because the insertion has changed it; n still holds the old
    // count. If the cut is not at an inner point the feed stays whole, and the inserted points are
    // committed all the same.
    if (at > 0 && at < current->needleCount - 1 &&
        SplitFeedAt(current, at, &first, &second) != 0)
      return 1;
    if (second != nullptr) MakeSecondCurrent(second);
    g_PatternModified = 1;
    if ((g_EditChangeFlags & 0xCC) != 0) g_SewingDataChanged = 1;
    edit.Commit();
    return 0;
  }
  // The start is already entry 1, so a count below 2 means no point has been entered yet.
  if (in.pointCount < 2) {
    ErrorBeep();
    return 1;
  }
  // A new feed from the origin or from an element's end.
  if (FeedInputFinish(in) != 0) return 1;
  CSewing* feed = CurrentNeedleElement();
  // Index 1 is an inner point only from three points up: a feed of 3 becomes two feeds of 2. A
  // feed of two points stays whole, and the finish still counts as done.
  if (feed != nullptr && feed->kind == kSewFeed && feed->needleCount > 2)
    SplitFeedAt(feed, 1, &first, &second);
  if (second != nullptr) MakeSecondCurrent(second);
  if ((g_EditChangeFlags & 0xCC) != 0) g_SewingDataChanged = 1;
  return 0;
}

// Runs through three steps: button-up takes the start, clicks add points, and Finish cuts. The
// step decides which event has an effect, so the picking and the entering of points cannot
// overlap.
class SplitFeed : public NeedlePointTool {
 public:
  const char* Name() const override { return "split feed"; }
  // The split's start snaps to the origin and the sewing points.
  SnapTargets Snaps() override { return {true, true, false}; }
  void Begin(int) override { Input().step = kStepPickPoint; }
  // The pointer snaps while the split's start is chosen.
  void Move(const ToolEvent& e) override {
    if (Input().step == kStepPickPoint) ViewInput().DetectSnapPoint(e.zx, e.zy);
  }
  // The needle points show only with the distance display.
  bool NeedlePointDisplay() override { return g_DistanceMode != 0; }
  AfterButtonUp ButtonUp(const ToolEvent& e) override {
    if ((g_ShiftLatch != 0 && Input().pickPending != 0) || Input().pointCount != 0 ||
        Input().step != kStepPickPoint)
      return AfterButtonUp::kRefreshEditState;
    TakeFeedSplitStart(Input(), e.x, e.y);
    return AfterButtonUp::kRefreshEditState;
  }
  void Click(const ToolEvent& e) override {
    if (g_ShiftLatch == 0 && Input().step == kStepEnterPoint) AddFeedPoint(Input(), e);
  }
  AfterFinish Finish(const ToolEvent&) override {
    // On an existing feed a count of 0 means there is nothing to insert, and the finish is
    // ignored. For a new feed the start alone makes the count 1, and FinishFeedSplit then refuses
    // with a beep.
    if (Input().step == kStepEnterPoint && Input().pointCount > 0) Input().step = kStepFinishing;
    if (Input().step != kStepFinishing) return AfterFinish::kEndInput;
    if (FinishFeedSplit(Input()) != 0) {
      // After a refusal the entered points and the pick stay, so the user can go on entering from
      // there.
      Input().step = kStepEnterPoint;
      Input().finishRefused = 1;
      return AfterFinish::kEndInput;
    }
    Input().step = kStepPickPoint;
    Input().pointCount = 0;
    g_FeedInsertElement = nullptr;
    ClearToolPicks(Input());
    SetPointerActive(0);
    ResetPointInputState(1);
    HostRedraw();
    return AfterFinish::kEndInput;
  }
  // The start picked and, on a feed, the feed being input.
  void Overlay(OverlayCanvas& canvas) override {
    if (Input().pickPending != 1) return;
    canvas.RedPointMarker(InputPointScreenOr0(Input(), 0));
    canvas.CurrentNeedleLayerMarker();
    if (CurrentElementIsFeed()) canvas.FeedInput(false);
  }
};

}  // namespace

// The part belongs to the caller until it is put in the list. The new attribute takes its speed
// from the current settings, which LoadAttributeSettings must fill first.
CSewing* NewSewingPart(const CSewing& element, int a, int b) {
  CSewing* part = NewSewing();
  if (part == nullptr) return nullptr;
  part->kind = kSewPoint;
  FillPart(*part, element, a, b);
  const bool startTack = element.backTackFlags == 1 || element.backTackFlags == 3;
  const bool endTack = element.backTackFlags == 2 || element.backTackFlags == 3;
  // A part keeps a back-tack flag only if it contains that end of the element. With flags 3 and 10
  // points split at 4, the first part gets 1 and the second gets 2. An element that itself has a
  // base element passes none on.
  const bool hasStart = element.baseElement == nullptr && startTack && a == 0;
  const bool hasEnd = element.baseElement == nullptr && endTack && b == element.needleCount - 1;
  part->backTackFlags = static_cast<uint8_t>((hasStart ? 1 : 0) | (hasEnd ? 2 : 0));
  CAtrPntSew* attribute = NewAtrPntSew();
  if (attribute == nullptr) {
    delete part;
    return nullptr;
  }
  LoadAttributeSettings(element);
  attribute->speed = g_CurrentSewingSpeed;
  part->attribute = attribute;
  g_EditChangeFlags |= 0x40;
  return part;
}

// Works like NewSewingPart, but the flags are copied unchanged and the attribute takes pitch and
// speed from the feed settings.
CSewing* NewFeedPart(const CSewing& feed, int a, int b) {
  CSewing* part = NewSewing();
  if (part == nullptr) return nullptr;
  part->kind = kSewFeed;
  FillPart(*part, feed, a, b);
  part->backTackFlags = feed.backTackFlags;
  CAtrGap* attribute = NewAtrGap();
  if (attribute == nullptr) {
    delete part;
    return nullptr;
  }
  LoadAttributeSettings(feed);
  attribute->pitch = g_CurrentFeedPitch;
  attribute->speed = g_CurrentFeedSpeed;
  part->attribute = attribute;
  g_EditChangeFlags |= 0x40;
  return part;
}

namespace {

// The two parts of `e` at n, or false (message shown) without memory.
bool MakeParts(CSewing* e, int n, bool feed, CSewing** first, CSewing** second) {
  *first = feed ? NewFeedPart(*e, 0, n) : NewSewingPart(*e, 0, n);
  *second = *first == nullptr ? nullptr
            : feed            ? NewFeedPart(*e, n, e->needleCount - 1)
                              : NewSewingPart(*e, n, e->needleCount - 1);
  if (*first != nullptr && *second != nullptr) return true;
  // The second part is not tried when the first fails, so at most the first exists here. It is in
  // no list yet and is freed together with its attribute.
  for (CSewing* part : {*first, *second})
    if (part != nullptr) {
      delete part->attribute;
      delete part;
    }
  *first = *second = nullptr;
  ShowErrorMessage(3);
  return false;
}

}  // namespace

// The split point must have a neighbour on both sides, so that each part has at least two points.
// The back-tack links are changed while e is still listed, because NextElement finds the
// neighbours through e; the dependent sewings are rebuilt only when the parts have taken its
// place.
int SplitSewingAt(CSewing* e, int n, CSewing** first, CSewing** second) {
  CVRD42KDoc* doc = GetEditDoc();
  if (doc == nullptr || e == nullptr || n <= 0 || n >= e->needleCount - 1 ||
      doc->sewingList.Find(e) == nullptr)
    return 1;
  if (!MakeParts(e, n, false, first, second)) return 1;
  // The split point is a drop of both parts: 10 drops cut at index 4 become 5 and 6, one more than
  // before.
  g_TotalStitchCount += 1;
  // Back-tacks now belong to the part they touch.
  if (((*first)->backTackFlags & 1) != 0)
    if (CSewing* b = NextElement(e, 1, 0); b != nullptr && b->baseElement == e) b->baseElement = *first;
  if (((*second)->backTackFlags & 2) != 0)
    if (CSewing* b = NextElement(e, 0, 0); b != nullptr && b->baseElement == e) b->baseElement = *second;
  MoveChainsToParts(*e, **first, **second, n);
  ReplaceInList(*doc, e, *first, *second);
  if (((*first)->backTackFlags & 1) != 0) RebuildDependentSewing(*first);
  if (((*second)->backTackFlags & 2) != 0) RebuildDependentSewing(*second);
  MakeSecondCurrent(*second);
  return 0;
}

int SplitFeedAt(CSewing* feed, int n, CSewing** first, CSewing** second) {
  CVRD42KDoc* doc = GetEditDoc();
  if (doc == nullptr || feed == nullptr || n <= 0 || n >= feed->needleCount - 1 ||
      doc->sewingList.Find(feed) == nullptr)
    return 1;
  if (!MakeParts(feed, n, true, first, second)) return 1;
  MoveChainsToParts(*feed, **first, **second, n);
  ReplaceInList(*doc, feed, *first, *second);
  // MoveChainsToParts left the split point's commands on the first feed at index n, its last
  // point. The speed is copied out before the first feed is changed, so c is not needed
  // afterwards.
  if (const CMachine* c = FindCommandAtPoint(kCmdFeedSpeed, *first, n)) {
    const int speed = c->parameter1;
    SetElementSpeed(*first, 0, -1);
    SetElementSpeed(*second, 1, speed);
  }
  RestackCommandMarks(*first);
  RestackCommandMarks(*second);
  MakeSecondCurrent(*second);
  return 0;
}

// Ends because each split takes one command off the inner points: it then sits at the end of a
// part, which the search from 1 to needleCount - 2 skips. In a 12-point element with commands at 3
// and 8, the first split leaves a 9-point second part with the other command at 5, which a later
// pass cuts.
int SplitElementsAtSpeedCommands() {
  CVRD42KDoc* doc = GetEditDoc();
  if (doc == nullptr) return 0;
  SaveEditSnapshot(0);
  BeginEdit();
  bool again = true;
  while (again) {
    again = false;
    for (CSewing* e : doc->sewingList) {
      if (e->kind == kSewRadialTatami || e->kind == kSewTack) continue;
      const int kind = SpeedKindOf(*e);
      int at = -1;
      for (int i = 1; i < e->needleCount - 1 && at < 0; ++i)
        if (FindCommandAtPoint(kind, e, i) != nullptr) at = i;
      if (at < 0) continue;
      CSewing* first = nullptr;
      CSewing* second = nullptr;
      // Must be read now, because the split deletes e and the kind is needed again below.
      const bool feed = e->kind == kSewFeed;  // e goes with the split
      const int result = feed ? SplitFeedAt(e, at, &first, &second)
                              : SplitSewingAt(e, at, &first, &second);
      if (result != 0) {
        HostRedraw();
        return 1;
      }
      // Feeds are left out because SplitFeedAt has already moved their speed command.
      if (!feed) CarrySpeedOver(first, second);
      again = true;  // the list changed: from its head again
      break;
    }
  }
  if ((g_EditChangeFlags & 0xCC) != 0) g_SewingDataChanged = 1;
  HostRedraw();
  return 0;
}

// A negative attribute speed is returned as 0, so callers get no negative value from the
// attribute.
int ElementEndSpeed(const CSewing& e) {
  if (const CMachine* c = LastSpeedCommand(e)) return c->parameter1;
  const int speed = ElementSpeed(e);
  return speed < 0 ? 0 : speed;
}

int EffectiveEndSpeed(const CSewing& fallback, const CSewing& e) {
  if (const CMachine* c = LastSpeedCommand(e)) return c->parameter1;
  // Only the fallback's commands count here; its attribute speed is not used, and the element's
  // own attribute comes last.
  if (const CMachine* c = LastSpeedCommand(fallback)) return c->parameter1;
  const int speed = ElementSpeed(e);
  return speed < 0 ? 0 : speed;
}

// The end speed is read before either part is changed, since the first call below alters the
// command it comes from. If the first part has a command of 600 at an inner point and none later,
// the second part takes 600, not the old attribute speed.
void CarrySpeedOver(CSewing* first, CSewing* second) {
  const int s = ElementEndSpeed(*first);
  const int kind = SpeedKindOf(*first);
  if (FindCommandAtPoint(kind, first, first->needleCount - 1) != nullptr) {
    SetElementSpeed(first, 0, -1);
    SetElementSpeed(second, 1, s);
  } else {
    SetElementSpeed(second, 0, s);
  }
}

Tool& SplitElementTool() {
  // A function-local static: the tool is made at the first call, and every caller gets the same
  // object with its state.
  static SplitElement tool;
  return tool;
}
Tool& SplitFeedTool() {
  static SplitFeed tool;
  return tool;
}

}  // namespace sq5
