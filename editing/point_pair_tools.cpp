/*
 * Runs the two tools that work on the stretch between two picked needle points, giving it a new
 * sewing speed or joining it into continuous sewing. TwoPointTool collects the picks: a button-up
 * leaves one pending, Finish checks and fixes it, and the second fix calls Run of the derived
 * tool. The points are put into list order, and the Apply functions then split, replace and insert
 * elements directly in the document's sewing list. Element pointers taken before an edit can go
 * stale through this, so each Run also ends the picks. Both edits lie between BeginEdit and
 * Commit, and a failure returns without Commit.
 */
#include "editing/point_pair_tools.h"

#include <cstdlib>
#include <vector>

#include "app/current_setting_block.h"
#include "app/document.h"
#include "app/document_globals.h"
#include "app/edit_transaction.h"
#include "app/editor_globals.h"
#include "app/message_ids.h"
#include "app/pattern_header.h"
#include "editing/edit_target.h"
#include "editing/element_split.h"
#include "editing/join_neighbours.h"
#include "editing/machine_commands.h"
#include "editing/needle_point_edits.h"
#include "editing/needle_point_tools.h"
#include "editing/picks.h"
#include "editing/sewing_creation.h"
#include "editing/sewing_input_tools.h"
#include "editing/speed_commands.h"
#include "platform/message_box.h"
#include "view/command_marks_restack.h"
#include "view/overlay_canvas.h"
#include "view/paint_state.h"
#include "view/tool_host.h"
#include "view/view_globals.h"

namespace sq5 {

namespace {

constexpr int kSpeedDialog = 132;

int SpeedKind(const CSewing& e) { return e.kind == kSewFeed ? kCmdFeedSpeed : kCmdSewingSpeed; }

CMachine* SpeedAt(CSewing* e, int i) { return FindCommandAtPoint(SpeedKind(*e), e, i); }
CMachine* LastSpeed(CSewing* e) { return SpeedAt(e, e->needleCount - 1); }

// Place of the element in the sewing list, found by a linear walk; -1 when there is no document or
// the element is not in the list. Callers only compare two places to learn which element is sewn
// first.
int ListIndex(const CSewing* e) {
  CVRD42KDoc* doc = GetEditDoc();
  if (doc == nullptr) return -1;
  int k = 0;
  for (CSewing* s : doc->sewingList) {
    if (s == e) return k;
    ++k;
  }
  return -1;
}

// The limit holds for each axis by itself, not for the length of the step. With a resolution of 10
// and a maximum pitch of 12000, (1200, 1200) passes and (1201, 0) does not. The products are
// formed in 64 bits, so a long feed step cannot overflow them.
bool Sewable(IntPoint step) {
  return std::llabs(int64_t{step.x}) * g_Resolution <= g_MaxSewPitch &&
         std::llabs(int64_t{step.y}) * g_Resolution <= g_MaxSewPitch;
}

// The picks fixed so far.
struct Fixed {
  // Borrowed from the document's list; an edit that splits or replaces the element leaves this
  // pointer stale.
  CSewing* element = nullptr;
  int index = -1;
};
// Pick k (0-based) of the tool's fixed picks; none when k is beyond the
// count or the lists.
Fixed FixedPick(const ToolInput& in, int k) {
  if (k < 0 || k >= in.pickCount || static_cast<size_t>(k) >= in.picks.size() ||
      static_cast<size_t>(k) >= in.pickIndexes.size())
    return {};
  return {static_cast<CSewing*>(in.picks[static_cast<size_t>(k)]),
          in.pickIndexes[static_cast<size_t>(k)]};
}

void AddFixedPick(ToolInput& in, CSewing* e, int index) {
  // ClearPicks zeroes only the count and leaves the lists as they are. Cutting both lists to the
  // count first drops such leftovers, so the new pick lands at position pickCount and FixedPick
  // finds it there.
  in.picks.resize(static_cast<size_t>(in.pickCount));
  in.pickIndexes.resize(static_cast<size_t>(in.pickCount));
  in.picks.push_back(e);
  in.pickIndexes.push_back(index);
  ++in.pickCount;
  g_PickedElementCount = in.pickCount;
}

void EndPicks(ToolInput& in) {
  ClearToolPicks(in);
  HostRedraw();
}

// The pending pick of a button-up.
void PickPending(ToolInput& in, int vx, int vy) {
  CSewing* e = nullptr;
  int i = -1;
  if (!NeedlePointAt(vx, vy, &e, &i)) return;
  PickNeedlePoint(in, e, i);
  HostRedraw();
}

// 1 when the stretch between the fixed pick (f, fi) and (e, c) would hold
// no stitch of one of its end elements.
int IsSpeedRangeEmpty(const CSewing* e, int c, const CSewing* f, int fi) {
  // The stretch runs from the earlier element's point to its end and from the later element's
  // start to its point. It is empty on one side when the earlier point is the last of its element
  // or the later point is 0. With e earlier and 10 points long, c = 9 or fi = 0 gives 1.
  const int ke = ListIndex(e), kf = ListIndex(f);
  if (ke < kf) return fi == 0 || c == e->needleCount - 1 ? 1 : 0;
  return c == 0 || fi == f->needleCount - 1 ? 1 : 0;
}

// ---- speed

void RunPointSpeed(const ToolInput& in) {
  // Both picks are copied out before the dialog runs, so the edit works on the points as they were
  // fixed. Any dialog result but 1 leaves before a transaction exists.
  const Fixed p = FixedPick(in, 0), q = FixedPick(in, 1);
  if (HostRunDialog(kSpeedDialog) != 1) return;
  int result = 0;
  {
    EditTransaction edit(&SaveEditSnapshot);
    if (!edit.Begin()) return;
    BeginEdit();
    if (p.element == q.element) {
      // ApplySpeedInElement wants the smaller index first; the points may have been picked in
      // either order.
      result = ApplySpeedInElement(p.element, std::min(p.index, q.index), std::max(p.index, q.index));
    } else {
      const bool pFirst = ListIndex(p.element) < ListIndex(q.element);
      const Fixed& a = pFirst ? p : q;
      const Fixed& b = pFirst ? q : p;
      result = ApplyPointSpeed(a.element, a.index, b.element, b.index);
    }
    if (result == 0) {
      g_PatternModified = 1;
      if ((g_EditChangeFlags & 0xCC) != 0) g_SewingDataChanged = 1;
      edit.Commit();
    }
  }
  // Shown after the inner block, so the transaction object is already destroyed when the message
  // appears.
  if (result != 0) HostMessage(kMsgSewingNotMade);
}

// A tool of two fixed points: a pick by button-up, fixed by the finish;
// the edit runs when the second is fixed, then both picks end.
class TwoPointTool : public NeedlePointTool {
 public:
  // Nothing picked yet when the button goes down or up.
  void ClearPicks() {
    Input().pickPending = 0;
    g_PickedElementCount = 0;
    Input().pickCount = 0;
  }
  AfterButtonUp ButtonUp(const ToolEvent& e) override {
    // While the shift latch is set, a pick that is already pending stays; otherwise the point
    // under the release replaces it. A release away from any needle point changes nothing.
    if (!(g_ShiftLatch != 0 && Input().pickPending != 0)) PickPending(Input(), e.x, e.y);
    return AfterButtonUp::kRefreshEditState;
  }
  // Fixes the pending pick. The checks run before AddFixedPick, so a refused second point leaves
  // the first one fixed and another can be picked for it. The first fix only updates the guidance;
  // the second runs the edit.
  AfterFinish Finish(const ToolEvent&) override {
    CSewing* e = CurrentNeedleElement();
    if (Input().pickPending == 0 || e == nullptr) return AfterFinish::kEndInput;
    const int c = g_CurNeedleIndex;
    if (!Pickable(*e)) {
      HostMessage(kMsgSelectedElementInvalid);
      return AfterFinish::kEndInput;
    }
    if (Input().pickCount == 1) {
      const Fixed f = FixedPick(Input(), 0);
      if (f.element == e && f.index == c) {
        HostMessage(kMsgSamePoint);
        return AfterFinish::kEndInput;
      }
      if (RefuseSecond(*e, c, f)) return AfterFinish::kEndInput;
    }
    AddFixedPick(Input(), e, c);
    if (Input().pickCount < 2) {
      HostShowGuidance(1);
      return AfterFinish::kEndInput;
    }
    Run(FixedPick(Input(), 0), FixedPick(Input(), 1));
    return AfterFinish::kEndInput;
  }
  void Cancel() override { ClearToolPicks(Input()); }
  // The markers around the point under the pointer and the points fixed.
  void Overlay(OverlayCanvas& canvas) override {
    if (Input().pickPending != 1) return;
    const IntPoint at{g_CurPointScreenX, g_CurPointScreenY};
    canvas.CurrentPointMarkers(at, -1, at);
    for (int k = 0; k < 2; ++k) canvas.PickedNeedlePoint(k, true);
  }

 protected:
  // Which elements may hold an end point. It is asked for both points, so Run can count on it for
  // each of them.
  virtual bool Pickable(const CSewing& e) const = 0;
  // True (message shown) when the second point may not be fixed.
  virtual bool RefuseSecond(const CSewing&, int, const Fixed&) const { return false; }
  // The edit with both points; ends the picks.
  virtual void Run(const Fixed& p, const Fixed& q) = 0;
};

class PointSpeed : public TwoPointTool {
 public:
  const char* Name() const override { return "speed between two points"; }
  void Begin(int) override { ClearPicks(); }
  void End(int) override { ClearPicks(); }

 protected:
  bool Pickable(const CSewing& e) const override {
    return e.kind != kSewFeed && e.kind != kSewBackTack;
  }
  bool RefuseSecond(const CSewing& e, int c, const Fixed& f) const override {
    // Two different points of one element always have a stitch between them, and Finish has
    // already refused the same point twice, so only a pair across elements needs the range check.
    if (f.element == &e || IsSpeedRangeEmpty(&e, c, f.element, f.index) == 0) return false;
    HostMessage(kMsgPointInvalid);
    return true;
  }
  void Run(const Fixed&, const Fixed&) override {
    RunPointSpeed(Input());
    EndPicks(Input());
  }
};

// ---- join

int HasConvertibleFeedCommand(CSewing* feed, int kind) {
  // Step i leads from point i - 1 to point i, so a command at i - 1 counts only when the step
  // leaving it can be sewn. A command at the last point has no such step and is not looked at.
  for (int i = 1; i < feed->needleCount; ++i)
    if (Sewable(feed->steps[static_cast<size_t>(i)]) && FindCommandAtPoint(kind, feed, i - 1) != nullptr)
      return 1;
  return 0;
}

// The feed replaced by its runs: point sewing where the steps can be
// sewn, feeds where they cannot. 0, 1 when some step stays a feed, -1 on
// failure (nothing changed).
int NewJoiningPointSewing(CSewing* feed) {
  CVRD42KDoc* doc = GetEditDoc();
  const int n = feed->needleCount;
  if (doc == nullptr || n < 2) return 0;
  struct Run {
    int a, b;
    bool keep;
  };
  // Neighbouring steps of the same sort are gathered into one run from point a to point b. With
  // five points and only step 3 too long, the runs are 0-2 sewn, 2-3 feed and 3-4 sewn.
  // Consecutive runs share their boundary point.
  std::vector<Run> runs;
  bool kept = false;
  for (int i = 1; i < n; ++i) {
    const bool tooLong = !Sewable(feed->steps[static_cast<size_t>(i)]);
    kept = kept || tooLong;
    if (!runs.empty() && runs.back().keep == tooLong) runs.back().b = i;
    else runs.push_back({i - 1, i, tooLong});
  }
  // All parts are built before the feed, its chains or the list are touched. If one cannot be
  // made, freeing those made so far restores the state, which is what makes -1 mean that nothing
  // changed.
  std::vector<CSewing*> parts;
  for (const Run& r : runs) {
    CSewing* part = r.keep ? NewFeedPart(*feed, r.a, r.b) : NewSewingPart(*feed, r.a, r.b);
    if (part == nullptr) {
      for (CSewing* made : parts) {
        delete made->attribute;
        delete made;
      }
      return -1;
    }
    part->backTackFlags = 0;
    parts.push_back(part);
  }
  // Chains: a shared boundary point's chain goes to the earlier part.
  for (size_t k = 0; k < feed->chainHeads.size() && k < feed->chainNeedleIndexes.size(); ++k) {
    // The index is rebased to the part that takes the chain. With runs 0-2 and 2-3, a chain at
    // point 2 stays in the first part at 2, and one at point 3 goes to the second at 3 - 2 = 1.
    const int idx = feed->chainNeedleIndexes[k];
    size_t to = 0;
    while (to + 1 < runs.size() && idx > runs[to].b) ++to;
    CSewing* part = parts[to];
    const int at = idx - runs[to].a;
    part->chainHeads.push_back(feed->chainHeads[k]);
    part->chainNeedleIndexes.push_back(at);
    part->commandPointCount = static_cast<uint8_t>(part->chainHeads.size());
    if (CMachine* head = feed->chainHeads[k]) {
      // The head points back to its element and needle, so both must follow the chain before the
      // feed is deleted.
      head->owner = part;
      head->needleIndex = at;
    }
    g_EditChangeFlags |= 0x80;
  }
  // The chains now belong to the parts; the feed must not hold them any longer when it is deleted.
  feed->chainHeads.clear();
  feed->chainNeedleIndexes.clear();
  POSITION pos = doc->sewingList.Find(feed);
  // Each part goes in after the one before it, which keeps the sewing order, while pos still marks
  // the feed for its removal.
  POSITION at = pos;
  for (CSewing* part : parts) {
    at = doc->sewingList.InsertAfter(at, part);
    // Only parts that became sewing add to the stitch count; a part that stays a feed adds
    // nothing.
    if (part->kind != kSewFeed) g_TotalStitchCount += part->needleCount;
  }
  doc->sewingList.RemoveAt(pos);
  delete feed->attribute;
  delete feed;
  for (CSewing* part : parts) RestackCommandMarks(part);
  g_EditChangeFlags |= 0x40;
  return kept ? 1 : 0;
}

// A two-point point sewing closing the gap in front of the element: 0, 1
// when the gap is too long to be sewn, -1 on failure.
int InsertJoiningPointSewing(CSewing* e) {
  CVRD42KDoc* doc = GetEditDoc();
  // The first step is the way from the end of the element before to this start point. Taking it
  // off the start gives the point where the gap begins: a start of (100, 50) with a first step of
  // (30, -10) gives (70, 60).
  const IntPoint s0 = e->steps.empty() ? IntPoint{0, 0} : e->steps[0];
  if (!Sewable(s0)) return 1;
  const IntPoint from{e->startPoint.x - s0.x, e->startPoint.y - s0.y};
  CSewing* gap = NewSewing();
  CAtrPntSew* attribute = gap != nullptr ? NewAtrPntSew() : nullptr;
  if (gap == nullptr || attribute == nullptr) {
    delete gap;
    return -1;
  }
  gap->flag = 1;
  gap->kind = kSewPoint;
  gap->needleCount = 2;
  gap->startPoint = from;
  gap->steps = {{0, 0}, s0};
  gap->pointCodes = {0, 0};
  attribute->speed = g_CurrentSewingSpeed;
  gap->attribute = attribute;
  RefreshSewingGeometry(*gap);
  doc->sewingList.InsertBefore(doc->sewingList.Find(e), gap);
  // The new element now covers this distance and ends on the start point, so the element's own
  // first step must become zero or the way would be counted twice.
  e->steps[0] = {0, 0};
  g_TotalStitchCount += 2;
  g_EditChangeFlags |= 0x44;
  return 0;
}

// The elements after first, up to and including second, in list order. Empty when second is first
// itself or stands before it.
std::vector<CSewing*> Stretch(CSewing* first, CSewing* second) {
  std::vector<CSewing*> out;
  CVRD42KDoc* doc = GetEditDoc();
  if (doc == nullptr) return out;
  bool in = false;
  for (CSewing* s : doc->sewingList) {
    if (in) out.push_back(s);
    if (s == first) in = true;
    if (s == second) break;
  }
  return out;
}

class JoinPoints : public TwoPointTool {
 public:
  const char* Name() const override { return "join two points"; }
  void Begin(int) override { ClearPicks(); }
  void End(int) override { ClearPicks(); }

 protected:
  bool Pickable(const CSewing& e) const override { return e.kind != kSewFeed; }
  void Run(const Fixed& p, const Fixed& q) override {
    int kept = 0;
    // Two points of one element have nothing between them to join, so the edit is skipped and the
    // picks just end.
    if ((g_ShowConfirmWindow != 1 || HostConfirm(kConfirmJoinPointSewing, kMbOkCancel) == kIdOk) &&
        p.element != q.element) {
      const bool pFirst = ListIndex(p.element) < ListIndex(q.element);
      if (ApplyJoinPoints(pFirst ? p.element : q.element, pFirst ? q.element : p.element, &kept) ==
          1)
        HostMessage(kMsgSewingNotMade);
    }
    // The picks go before the message about kept feeds, since the join may have replaced elements.
    EndPicks(Input());
    if (kept != 0) HostMessageText(kMsgScaleRange, GetConfirmText(kConfirmPointsKept));
  }
};

// After the stretch's speeds were reset: a speed or presser-lift command
// taken off an element's last point goes on as a default at the first
// point of a feed after it.
void SetJoinedSpeeds(const std::vector<CSewing*>& stretch) {
  for (CSewing* e : stretch) {
    const bool feed = e->kind == kSewFeed;
    // Done for every element of the stretch, feeds with the feed default and the others with 0.
    // The returned command tells whether there is something to carry on to a following feed.
    const CMachine* speed = SetElementSpeed(e, 0, feed ? g_FeedSpeedDefault : 0);
    const bool speedRemoved = speed != nullptr && speed->kind == kCmdFeedSpeed;
    const CMachine* lift = SetElementPresserLift(e, 0, 0);
    const bool liftRemoved = lift != nullptr;
    CSewing* next = NextElement(e, 0, 0);
    if (!IsFeed(next)) continue;
    if (speedRemoved) SetElementSpeed(next, 1, g_FeedSpeedDefault);
    if (liftRemoved) {
      // SetElementPresserLift gets no parameter value from here, so the global is set to 0 for
      // this one call and then put back, leaving the current setting as it was.
      const int kept = g_CommandParameter;
      g_CommandParameter = 0;
      SetElementPresserLift(next, 1, 0);
      g_CommandParameter = kept;
    }
  }
}

}  // namespace

void DeleteElementSpeedCommands(CSewing* e) {
  const int kind = SpeedKind(*e);
  // A point can carry several commands of the kind, so the search starts again after each deletion
  // until it finds none. The chain is never walked past a deleted command.
  for (int i = 0; i < e->needleCount; ++i)
    while (CMachine* c = FindCommandAtPoint(kind, e, i)) {
      DeleteMachineCommand(c);
      g_EditChangeFlags |= 0x80;
    }
}

int CountSpeedCommands(int* sewingSpeeds, int* feedSpeeds) {
  *sewingSpeeds = *feedSpeeds = 0;
  CVRD42KDoc* doc = GetEditDoc();
  if (doc == nullptr) return 0;
  bool inner = false;
  for (CSewing* s : doc->sewingList) {
    // These two kinds are left out of both counts and cannot cause the result 2.
    if (s->kind == kSewRadialTatami || s->kind == kSewTack) continue;
    const int kind = s->kind == kSewFeed ? kCmdFeedSpeed : kCmdSewingSpeed;
    for (size_t k = 0; k < s->chainHeads.size() && k < s->chainNeedleIndexes.size(); ++k)
      for (const CMachine* c = s->chainHeads[k]; c != nullptr; c = c->next) {
        if (c->kind != kind) continue;
        ++(kind == kCmdFeedSpeed ? *feedSpeeds : *sewingSpeeds);
        if (s->chainNeedleIndexes[k] > 0) inner = true;
      }
  }
  if (inner) return 2;
  return *sewingSpeeds + *feedSpeeds > 0 ? 1 : 0;
}

// Cuts the range out with up to two splits: none when it covers the whole element, one when it
// touches an end, two when it lies inside. The target is the part that gets the new speed, and
// shown is the part after it, if there is one.
int ApplySpeedInElement(CSewing* e, int b, int a) {
  const int v = g_CurrentSewingSpeed;
  const int n = e->needleCount;
  // Stays -1 unless a speed command stands at the first point of the range. Only then is the new
  // speed also set on the target after its old commands are deleted.
  int r = -1;
  CSewing* target = e;
  CSewing* shown = nullptr;
  CSewing* f = nullptr;
  CSewing* rest = nullptr;
  if (b > 0) {
    if (SplitSewingAt(e, b, &f, &rest) != 0) return 1;
    if (SpeedAt(f, f->needleCount - 1) != nullptr) r = v;
    if (a < n - 1) {
      // Point b is point 0 of the rest, so a has to be counted from there: with b = 3 and a = 7
      // the rest is split at 4.
      CSewing* m = nullptr;
      CSewing* l = nullptr;
      if (SplitSewingAt(rest, a - b, &m, &l) != 0) return 1;
      if (const CMachine* c = LastSpeed(m)) {
        // Copied before the SetElementSpeed calls, which may change the chain that c belongs to.
        const int p = c->parameter1;
        SetElementSpeed(f, 0, -1);
        SetElementSpeed(l, 1, p);
      } else {
        // The speed in force at the end of the range is read before the part in front of it is
        // altered, because it is worked out from both parts.
        const int speed = EffectiveEndSpeed(*f, *m);
        SetElementSpeed(f, 0, -1);
        SetElementSpeed(l, 0, speed);
      }
      target = m;
      shown = l;
    } else {
      SetElementSpeed(f, 0, -1);
      target = rest;
    }
  } else if (a < n - 1) {
    if (SplitSewingAt(e, a, &f, &rest) != 0) return 1;
    if (SpeedAt(f, 0) != nullptr) r = v;
    if (const CMachine* c = LastSpeed(f)) SetElementSpeed(rest, 1, c->parameter1);
    else SetElementSpeed(rest, 0, ElementEndSpeed(*f));
    target = f;
    shown = rest;
  } else if (SpeedAt(e, 0) != nullptr) {
    r = v;
  }
  // ApplySpeedToElement is given no speed, so the value read on entry is put back in case the
  // calls above changed it.
  g_CurrentSewingSpeed = v;
  // The old commands go only when the new speed was taken; otherwise the element keeps them.
  if (ApplySpeedToElement(target) == 0) {
    DeleteElementSpeedCommands(target);
    if (r != -1) SetElementSpeed(target, 1, r);
  }
  MakeElementCurrent(2, shown != nullptr ? shown : target);
  return 0;
}

int ApplyPointSpeed(CSewing* first, int ia, CSewing* second, int ib) {
  const int v = g_CurrentSewingSpeed;
  // Filled while first and second are still whole. The feeds between them are left out, and second
  // is added further down, either whole or as its part up to ib. The finished list is in sewing
  // order with the start of the range at the front.
  std::vector<CSewing*> targets;
  for (CSewing* s : Stretch(first, second))
    if (s != second && s->kind != kSewFeed) targets.push_back(s);
  int r = -1;
  bool aSplit = false;
  // The point speed tool has refused a first point at the end of its element and a second point at
  // 0, so a split here leaves stitches on both sides.
  if (ia > 0) {
    CSewing* a1 = nullptr;
    CSewing* a2 = nullptr;
    if (SplitSewingAt(first, ia, &a1, &a2) != 0) return 1;
    if (SpeedAt(a1, a1->needleCount - 1) != nullptr) {
      r = v;
      SetElementSpeed(a1, 0, -1);
    }
    targets.insert(targets.begin(), a2);
    aSplit = true;
  } else {
    if (SpeedAt(first, 0) != nullptr) r = v;
    targets.insert(targets.begin(), first);
  }
  CSewing* b2 = nullptr;
  if (ib == second->needleCount - 1) {
    targets.push_back(second);
  } else {
    CSewing* b1 = nullptr;
    if (SplitSewingAt(second, ib, &b1, &b2) != 0) return 1;
    // The part after the range must go on at the old speed. A command at the end of b1 moves to b2
    // with its value; without one, b2 gets the speed in force at the end of b1.
    if (const CMachine* c = LastSpeed(b1)) {
      const int p = c->parameter1;
      SetElementSpeed(b1, 0, -1);
      SetElementSpeed(b2, 1, p);
    } else {
      SetElementSpeed(b2, 0, ElementEndSpeed(*b1));
    }
    targets.push_back(b1);
  }
  g_CurrentSewingSpeed = v;
  for (size_t k = 0; k < targets.size(); ++k) {
    if (ApplySpeedToElement(targets[k]) != 0) break;
    DeleteElementSpeedCommands(targets[k]);
    // Only the front target holds the start of the range, so only it gets the speed set there
    // again.
    if (k == 0 && r != -1) SetElementSpeed(targets[k], 1, r);
  }
  g_EditChangeFlags |= 0x40;
  // Current becomes the part after the range, else the split-off start of the range, else its last
  // element.
  MakeElementCurrent(2, b2 != nullptr ? b2 : aSplit ? targets.front() : targets.back());
  return 0;
}

// Neither first nor second may be a feed: converting a feed deletes it, and both pointers are used
// again after the loop. JoinPoints ensures this by not letting a feed be picked.
int ApplyJoinPoints(CSewing* first, CSewing* second, int* someFeedKept) {
  *someFeedKept = 0;
  std::vector<CSewing*> stretch = Stretch(first, second);
  // The questions come before the edit: a cancel changes nothing.
  bool askedSpeed = false, askedLift = false;
  for (CSewing* s : stretch) {
    if (s->kind != kSewFeed) continue;
    // Each question is asked at most once for the whole stretch, however many feeds hold such a
    // command.
    if (!askedSpeed && HasConvertibleFeedCommand(s, kCmdFeedSpeed) != 0) {
      if (HostConfirm(kConfirmDeleteFeedSpeedCommands, kMbOkCancel) != kIdOk) return 2;
      askedSpeed = true;
    }
    if (!askedLift && HasConvertibleFeedCommand(s, kCmdPresserLiftFeed) != 0) {
      if (HostConfirm(kConfirmCopyPastPresserLift, kMbOkCancel) != kIdOk) return 2;
      askedLift = true;
    }
    if (askedSpeed && askedLift) break;
  }
  EditTransaction edit(&SaveEditSnapshot);
  if (!edit.Begin()) return 1;
  BeginEdit();
  // The loop runs over the copied list, so replacing feeds and inserting gap elements in the
  // document does not disturb it.
  for (CSewing* s : stretch) {
    const int result = s->kind == kSewFeed ? NewJoiningPointSewing(s)
                       : (!s->steps.empty() && s->steps[0] != IntPoint{0, 0})
                           ? InsertJoiningPointSewing(s)
                           : 0;
    if (result == -1) return 1;
    // This also covers a gap in front of an element that was too long to be sewn and stays open.
    if (result == 1) *someFeedKept = 1;
  }
  // The stretch is gathered anew because the old list still names the deleted feeds and lacks the
  // elements made by the join.
  SetJoinedSpeeds(Stretch(first, second));
  if ((g_EditChangeFlags & 0xCC) != 0) g_SewingDataChanged = 1;
  g_PatternModified = 1;
  edit.Commit();
  return 0;
}

Tool& PointSpeedTool() {
  static PointSpeed tool;
  return tool;
}
Tool& JoinPointsTool() {
  static JoinPoints tool;
  return tool;
}

}  // namespace sq5
