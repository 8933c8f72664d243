/*
 * Makes the speed, presser lift, presser height and easing commands, and keeps the speed stored in
 * an element's attribute in step with the command at its first point. In the tools a click records
 * a pick, and finishing checks it, runs the parameter dialog and makes the command inside a
 * transaction that is committed or rolled back. Tools and functions share globals for the
 * parameter, insert position, sub-tool and current element, which must be set before
 * NewMachineCommand is called. The element functions near the end open no transaction of their
 * own, except SetEasingOnAllElements.
 */
#include "editing/speed_commands.h"

#include <vector>

#include "app/current_setting_block.h"
#include "app/document.h"
#include "app/document_globals.h"
#include "app/edit_transaction.h"
#include "app/editor_globals.h"
#include "app/message_ids.h"
#include "app/notifications.h"
#include "app/pattern_header.h"
#include "app/undo.h"
#include "editing/command_tools.h"
#include "editing/editing_state.h"
#include "editing/machine_commands.h"
#include "editing/picks.h"
#include "editing/sewing_creation.h"
#include "editing/sewing_input_tools.h"
#include "platform/message_box.h"
#include "view/command_column.h"
#include "view/command_router.h"
#include "view/edit_rules.h"
#include "view/editor_context.h"
#include "view/identical_points.h"
#include "view/overlay_canvas.h"
#include "view/paint_state.h"
#include "view/tool_host.h"
#include "view/tool_ids.h"
#include "view/view_globals.h"

namespace sq5 {

namespace {

UndoSnapshotFunction Snapshot() { return &SaveEditSnapshot; }

// These records live in the shared editing state, so a pointer to one stays valid after the
// function that returns it. The next call of that function overwrites the contents.
CMachine& g_RemovedSpeed = g_EditingState.removedSpeed;
CMachine& g_RemovedPresserLift = g_EditingState.removedPresserLift;

// Creates a command of `subTool` at point 0 of the element (after the
// commands there), the current settings and sub-tool kept.
CMachine* InsertAtFirstPoint(CSewing* e, int subTool, int parameter, int flags) {
  CVRD42KDoc* doc = GetEditDoc();
  if (doc == nullptr) return nullptr;
  // The settings, sub-tool and current element are borrowed for one call and put back before
  // returning, so the active tool does not notice the insertion.
  const CurrentSettingBlock keptBlock = g_CurrentSettings;
  const int keptSubTool = g_SubTool;
  const POSITION keptPos = g_CurSewingPos;
  g_CommandParameter = parameter;
  g_FeedPresserLiftFlags = flags;
  g_SubTool = subTool;
  g_CurSewingPos = doc->sewingList.Find(e);
  CMachine* last = FindCommandAtPoint(0, e, 0);
  // If the point already has a command, the new one goes behind it (position 3); otherwise it is
  // placed by element and point (position 0).
  g_CommandInsertPosition = last != nullptr ? 3 : 0;
  CMachine* made = NewMachineCommand(e, last, 0);
  g_CurrentSettings = keptBlock;
  g_SubTool = keptSubTool;
  g_CurSewingPos = keptPos;
  return made;
}

// Removes the last command of `kind` at every point 0 .. count - 2.
void RemoveKindBeforeLast(CSewing* e, int kind) {
  // An element of 4 points is searched at 0, 1 and 2. Point 3 is left for the caller, which moves
  // its command into a record. At most one command goes per point, and a one-point element loses
  // none.
  for (int n = 0; n + 1 < e->needleCount; ++n)
    if (CMachine* c = FindCommandAtPoint(kind, e, n)) DeleteMachineCommand(c);
}

// Copies the command into `record`, deletes it and returns the record.
CMachine* TakeOut(CMachine* c, CMachine* record) {
  if (c == nullptr) return nullptr;
  record->flag = c->flag;
  record->kind = c->kind;
  record->parameter1 = c->parameter1;
  record->parameter2 = c->parameter2;
  record->thirdValue = c->thirdValue;
  record->fourthValue = c->fourthValue;
  record->anchorPoint = c->anchorPoint;
  record->markPoint = c->markPoint;
  // The record stands outside any chain, so the links of the deleted command must not survive in
  // it.
  record->owner = nullptr;
  record->prev = record->next = nullptr;
  // Comes last because the fields above are read from the command itself.
  DeleteMachineCommand(c);
  return record;
}

// Empties the record so that a call which takes nothing out does not leave the values of an
// earlier one behind.
void ClearRecord(CMachine* record) {
  record->kind = 0;
  record->parameter1 = 0;
  record->parameter2 = record->thirdValue = record->fourthValue = 0;
}

void Done(ToolInput& in, bool restart) {
  sq5::PublishCommandsChanged();
  HostRedraw();
  // The tool starts over only when the dialog is set to appear each time. The pick and both feed
  // flags are dropped first, so the restarted tool does not inherit them.
  if (restart && g_CommandDialogEachTime == 1) {
    in.pickPending = 0;
    g_PointerOnNeedle = 0;
    g_InsertFeedBefore = 0;
    g_WholeFeedPicked = 0;
    RestartCommandTool();
  }
}

// ---- the three single-command tools (22, 23, 25)

enum class SpeedKind { Sewing, Feed, PresserLift };

// One class serves three tools; the kind given at construction decides what can be picked, what is
// refused and which command is made. Pick sets pickPending, and Finish inserts only when it is
// set.
class SpeedCommand : public MachineCommandTool {
 public:
  SpeedCommand(const char* name, SpeedKind kind) : name_(name), kind_(kind) {}
  const char* Name() const override { return name_; }
  AfterButtonUp ButtonUp(const ToolEvent& e) override {
    // While the shift latch is on, a click does not pick.
    if (g_ShiftLatch != 0) return AfterButtonUp::kRefreshEditState;
    Pick(e.x, e.y);
    return AfterButtonUp::kRefreshEditState;
  }
  AfterFinish Finish(const ToolEvent&) override {
    if (Input().pickPending != 0) Insert();
    return AfterFinish::kEndInput;
  }
  // Clears the two flags a pick on a feed path may have left, which would otherwise steer the next
  // Insert.
  void Cancel() override {
    g_InsertFeedBefore = 0;
    g_WholeFeedPicked = 0;
  }
  void Restart() override { RestartCommandTool(); }

 private:
  int CommandKind() const {
    return kind_ == SpeedKind::Sewing ? kCmdSewingSpeed
           : kind_ == SpeedKind::Feed ? kCmdFeedSpeed
                                      : kCmdPresserLiftFeed;
  }

  // The insert position decides what a click can hit. At 3 it is an existing command; otherwise it
  // is a needle point, a feed path or, at some positions, the origin mark.
  void Pick(int vx, int vy) {
    CVRD42KDoc* doc = GetEditDoc();
    if (doc == nullptr) return;
    const int position = g_CommandInsertPosition;
    CSewing* e = nullptr;
    int index = 0;
    if (position == 3) {
      if (CMachine* c = FindCommandAt(vx, vy)) {
        g_CurCommandPos = doc->commandList.Find(c);
        Input().pickPending = 1;
        sq5::PublishCommandsChanged();
      }
    } else if (kind_ == SpeedKind::Sewing) {
      if (position == 2 ? FeedPathAt(vx, vy, &e, &index) : NeedlePointAt(vx, vy, &e, &index)) {
        // The clicked index is often replaced. On a sewing element of 5 points, position 0 gives
        // point 4, positions 4 and 2 give point 0, and other positions keep the index. A feed hit
        // at position 2 keeps it too.
        const int n = position == 0 ? e->needleCount - 1
                      : position == 4 ? 0
                      : position == 2 && !IsFeed(e) ? 0
                                                     : index;
        PickNeedlePoint(Input(), e, n);
      } else if ((position == 0 || position == 4) && OriginMarkAt(vx, vy)) {
        PickPatternLevel(Input());
      }
    } else if (position == 2 || position == 4) {
      // Both flags describe this click alone, so they are reset before the path is looked up.
      g_InsertFeedBefore = 0;
      g_WholeFeedPicked = 0;
      if (FeedPathAt(vx, vy, &e, &index, kind_ == SpeedKind::Feed)) {
        // A sewing element hit here asks for a new feed in front of it. Insert honours that for a
        // presser lift only; a feed speed on a sewing element is refused.
        if (!IsFeed(e)) g_InsertFeedBefore = 1;
        const int n = position == 4 || !IsFeed(e) ? 0 : index;
        PickNeedlePoint(Input(), e, n);
        // A presser lift from a feed's first point holds for the whole
        // feed, which is shown picked.
        if (kind_ == SpeedKind::PresserLift && IsFeed(e) && n == 0) g_WholeFeedPicked = 1;
      } else if (position == 4 && OriginMarkAt(vx, vy)) {
        PickPatternLevel(Input());
      }
    }
    HostRedraw();
  }

  // Refusals, the duplicate check and the dialog all come before the transaction, so a refused or
  // cancelled insert has changed no element or command.
  void Insert() {
    CVRD42KDoc* doc = GetEditDoc();
    if (doc == nullptr || CheckSecondOriginOrder() != 0) return;
    CMachine* after = nullptr;
    CSewing* target = nullptr;
    int n = 0;
    if (g_CommandInsertPosition == 3) {
      if (g_CurCommandPos == nullptr) return;
      after = doc->commandList.GetAt(g_CurCommandPos);
      // At position 3 the picked command leads to its element and point; the new command will
      // follow it in the same chain.
      target = GetCommandChainOwner(after, &n);
    } else {
      target = CurrentSewing();
      // Without an element the command belongs to the pattern as a whole, and the index is 0.
      n = target != nullptr ? g_CurNeedleIndex : 0;
    }
    const int kind = CommandKind();
    if (target != nullptr) {
      // Only the first refusal that applies is shown, so a wrong kind of element is reported
      // before a wrong point. On an element of 5 points, index 4 is refused.
      int refusal = 0;
      if (kind_ == SpeedKind::Sewing && IsFeed(target)) refusal = kMsgSewingSpeedOnFeed;
      else if (kind_ == SpeedKind::Feed && !IsFeed(target)) refusal = kMsgFeedSpeedOnSewing;
      else if (kind_ == SpeedKind::PresserLift && !IsFeed(target) && g_InsertFeedBefore == 0)
        refusal = kMsgPresserLiftOnSewing;
      else if (n == target->needleCount - 1) refusal = kMsgSpeedAtLastPoint;
      if (refusal != 0) {
        HostMessage(refusal);
        return;
      }
    }
    // In this case the command goes onto a feed that is still to be made, so commands already on
    // the sewing element do not count as duplicates.
    const bool newFeed = kind_ == SpeedKind::PresserLift && g_InsertFeedBefore == 1 &&
                         target != nullptr && !IsFeed(target);
    if (!newFeed && HasCommandKind(kind, target, n, after) != 0) {
      HostMessage(kMsgSpeedCommandThere);
      return;
    }
    // The dialog opens with the speed in force: that of the picked element, or the default when
    // the pick is the pattern.
    if (g_CommandParamPending == 1) {
      if (kind_ == SpeedKind::Sewing)
        g_CurrentSewingSpeed = target != nullptr ? ElementSpeed(*target) : MapMaxSpeed(g_MaxSewSpeed);
      if (kind_ == SpeedKind::Feed)
        g_CurrentFeedSpeed = static_cast<uint8_t>(
            target != nullptr ? ElementSpeed(*target) : g_FeedSpeedDefault);
      if (RunToolParameterDialog() == kIdCancel) {
        Done(Input(), true);
        return;
      }
    }
    EditTransaction edit(Snapshot());
    if (!edit.Begin()) return;
    BeginEdit();
    if (newFeed) {
      const IntPoint start = target->startPoint;
      // Goes back over the element's first step to find where the move began. With a start of
      // (100,50) and a first step of (20,0), the feed runs from (80,50) to (100,50).
      const IntPoint from{start.x - target->steps[0].x, start.y - target->steps[0].y};
      CSewing* feed = NewTwoPointFeed(from, start);
      // Inserting needs the element's place in the list. If that or the feed is lacking, the
      // transaction is rolled back before the list is touched.
      POSITION at = doc->sewingList.Find(target);
      if (feed == nullptr || at == nullptr) {
        edit.Rollback();
        HostMessage(kMsgFeedNotMade);
        Done(Input(), true);
        return;
      }
      doc->sewingList.InsertBefore(at, feed);
      // The new feed now covers this move; keeping the step would make it twice.
      target->steps[0] = {0, 0};
      g_EditChangeFlags |= 4 | 0x40;
      // From here the feed is the target: it becomes the current element, and the command goes to
      // its first point.
      MakeElementCurrent(2, feed);
      target = feed;
      n = 0;
      g_CommandInsertPosition = 4;
    }
    // Takes either a command to follow or an element, not both, so the element is left out when
    // there is a command to follow.
    CMachine* made = NewMachineCommand(after != nullptr ? nullptr : target, after, n);
    if (made == nullptr) {
      edit.Rollback();
      HostMessage(kMsgCommandNotMade);
      Done(Input(), true);
      return;
    }
    // The element's speed follows a speed command at its first point.
    if (target != nullptr && n == 0 &&
        ((kind_ == SpeedKind::Sewing && !IsFeed(target)) ||
         (kind_ == SpeedKind::Feed && IsFeed(target))))
      SetElementSpeed(target, 0, g_CommandParameter);
    edit.Commit();
    ::EnableUndo(0);
    ::EnableRedo(0);
    g_PatternModified = 1;
    // The mask 0xCC is 0x80, 0x40, 8 and 4 together. A feed made above (4 and 0x40) or a changed
    // attribute (0x40) therefore marks the sewing data as changed.
    if ((g_EditChangeFlags & 0xCC) != 0) g_SewingDataChanged = 1;
    sq5::PublishCurrentElementChanged();
    Done(Input(), true);
  }

  const char* name_;
  SpeedKind kind_;
};

// ---- presser height pair (105)

class PresserHeight : public MachineCommandTool {
 public:
  const char* Name() const override { return "presser height command"; }
  // The point under the pointer and the first point picked.
  void Overlay(OverlayCanvas& canvas) override {
    if (Input().pickPending != 1) return;
    canvas.PointerPointMarkers();
    canvas.PickedNeedlePoint(0, false);
  }
  void Begin(int) override {
    Input().pickCount = 0;
    Input().pickPending = 0;
    g_CommandParamPending = 1;
  }
  // A feed can be picked here as well; it is Finish that refuses it.
  AfterButtonUp ButtonUp(const ToolEvent& e) override {
    if (g_ShiftLatch != 0) return AfterButtonUp::kRefreshEditState;
    CSewing* element = nullptr;
    int index = 0;
    if (NeedlePointAt(e.x, e.y, &element, &index)) {
      PickNeedlePoint(Input(), element, index);
      SetPointerActive(1);
      HostRedraw();
    }
    return AfterButtonUp::kRefreshEditState;
  }
  // Runs once for each point of the pair. The first pass stores the point and its value and stays
  // in the tool; the second stores the other point and then inserts both commands.
  AfterFinish Finish(const ToolEvent&) override {
    ToolInput& in = Input();
    if (in.pickPending == 0) return AfterFinish::kEndInput;
    CSewing* e = CurrentSewing();
    if (e == nullptr || IsFeed(e)) {
      HostMessage(kMsgSelectedElementInvalid);
      // Only the pending pick is dropped. A first point already taken stays, so the user can pick
      // the second one again.
      in.pickPending = 0;
      return AfterFinish::kLeaveAsIs;
    }
    const int n = g_CurNeedleIndex;
    // The two points may lie on one element but must not be the same point of it.
    if (in.pickCount == 1 && !in.picks.empty() && in.picks[0] == e &&
        !in.pickIndexes.empty() && in.pickIndexes[0] == n) {
      HostMessage(kMsgSamePoint);
      return AfterFinish::kLeaveAsIs;
    }
    // Cutting both lists to pickCount makes the new entry land at that index. Insert relies on the
    // pair being at 0 and 1.
    in.picks.resize(static_cast<size_t>(in.pickCount));
    in.pickIndexes.resize(static_cast<size_t>(in.pickCount));
    in.picks.push_back(e);
    in.pickIndexes.push_back(n);
    ++in.pickCount;
    if (RunToolParameterDialog() == kIdCancel) {
      // Cancelling the dialog for either point gives up the whole pair.
      Reset();
      return AfterFinish::kEndInput;
    }
    if (in.pickCount == 1) {
      // Set aside because the dialog for the second point overwrites g_CommandParameter.
      g_PresserHeightFirstValue = g_CommandParameter;
      in.pickPending = 0;
      return AfterFinish::kLeaveAsIs;
    }
    if (g_ShowConfirmWindow != 1 || HostConfirm(kConfirmInsertActiveTension, kMbOkCancel) == kIdOk) Insert();
    Reset();
    return AfterFinish::kEndInput;
  }
  void Cancel() override { Reset(); }

 private:
  // Makes both commands or neither: if one fails, the rollback also removes the other.
  void Insert() {
    CVRD42KDoc* doc = GetEditDoc();
    if (doc == nullptr) return;
    const ToolInput& in = Input();
    auto* first = static_cast<CSewing*>(in.picks[0]);
    auto* second = static_cast<CSewing*>(in.picks[1]);
    // Saved first, since make writes g_CommandParameter for each command.
    const int secondValue = g_CommandParameter;
    EditTransaction edit(Snapshot());
    if (!edit.Begin()) return;
    BeginEdit();
    g_CommandInsertPosition = 1;
    const auto make = [&](CSewing* e, int n, int value) {
      // The two points may belong to different elements, so the current element is set anew for
      // each command.
      g_CurSewingPos = doc->sewingList.Find(e);
      g_CommandParameter = value;
      return NewMachineCommand(e, nullptr, n) != nullptr;
    };
    if (!make(second, in.pickIndexes[1], secondValue) ||
        !make(first, in.pickIndexes[0], g_PresserHeightFirstValue)) {
      edit.Rollback();
      HostMessage(kMsgCommandNotMade);
      return;
    }
    edit.Commit();
    g_PatternModified = 1;
    if ((g_EditChangeFlags & 0xCC) != 0) g_SewingDataChanged = 1;
  }
  void Reset() {
    ClearToolPicks(Input());
    SetPointerActive(0);
    HostRedraw();
  }
};

// ---- easing (119)

class Easing : public MachineCommandTool {
 public:
  const char* Name() const override { return "easing command"; }
  void Restart() override { RestartCommandTool(); }
  AfterButtonUp ButtonUp(const ToolEvent& e) override {
    CSewing* element = nullptr;
    int index = 0;
    if (!NeedlePointAt(e.x, e.y, &element, &index)) return AfterButtonUp::kRefreshEditState;
    if (IsFeed(element)) {
      // A click on a feed also drops an earlier pick, so finishing then inserts nothing.
      Input().pickPending = 0;
      return AfterButtonUp::kRefreshEditState;
    }
    // Whichever point is clicked, point 0 of the element is picked. The parameter is loaded from
    // the easing already there, or 0, so the dialog starts from the present value.
    PickNeedlePoint(Input(), element, 0);
    CMachine* easing = FindCommandAtPoint(kCmdEasing, element, 0);
    g_CommandParameter = easing != nullptr ? easing->parameter1 : 0;
    HostRedraw();
    return AfterButtonUp::kRefreshEditState;
  }
  AfterFinish Finish(const ToolEvent&) override {
    if (Input().pickPending == 0) return AfterFinish::kEndInput;
    if (CheckSecondOriginOrder() != 0) return AfterFinish::kEndInput;
    CSewing* e = CurrentSewing();
    if (e == nullptr || IsFeed(e)) {
      HostMessage(kMsgSelectedElementInvalid);
    } else if (g_CurNeedleIndex != 0) {
      HostMessage(kMsgPointNotSelectable);
    } else if (RunToolParameterDialog() != kIdCancel) {
      EditTransaction edit(Snapshot());
      if (edit.Begin()) {
        BeginEdit();
        // Changes an existing easing command or makes a new one; only a failure to make one leads
        // to the rollback.
        if (SetOrInsertEasing(e)) {
          edit.Commit();
          ::EnableUndo(0);
          ::EnableRedo(0);
          g_PatternModified = 1;
          if ((g_EditChangeFlags & 0xCC) != 0) g_SewingDataChanged = 1;
        } else {
          edit.Rollback();
          HostMessage(kMsgCommandNotMade);
        }
      }
    }
    // Also reached after a refusal or a cancelled dialog, so the tool restarts in those cases too
    // when the dialog is set to appear each time.
    Done(Input(), true);
    return AfterFinish::kEndInput;
  }
};

}  // namespace

Tool& SewingSpeedCommandTool() {
  // A static local is built at the first call and lives until the program ends, so each call
  // returns the same tool with its input kept.
  static SpeedCommand tool("sewing speed command", SpeedKind::Sewing);
  return tool;
}
Tool& FeedSpeedCommandTool() {
  static SpeedCommand tool("feed speed command", SpeedKind::Feed);
  return tool;
}
Tool& FeedPresserLiftTool() {
  static SpeedCommand tool("presser lift during feed", SpeedKind::PresserLift);
  return tool;
}
Tool& PresserHeightCommandTool() {
  static PresserHeight tool;
  return tool;
}
Tool& EasingCommandTool() {
  static Easing tool;
  return tool;
}

// Each kind of element keeps its speed in its own attribute class. The result is -1 when the kind
// has no speed or the attribute is not of the expected class. The cases must match those of
// SetAttributeSpeed, or a speed could be written that is never read back.
int ElementSpeed(const CSewing& e) {
  switch (e.kind) {
    case kSewFeed:
      if (const auto* a = e.AttributeAs<CAtrGap>()) return a->speed;
      break;
    case kSewNormal:
      if (const auto* a = e.AttributeAs<CAtrNormal>()) return a->speed;
      break;
    case kSewPoint:
    case kSewBackTack:
      if (const auto* a = e.AttributeAs<CAtrPntSew>()) return a->speed;
      break;
    case kSewZigzag:
    case kSewStaggered:
      if (const auto* a = e.AttributeAs<CAtrJigzag>()) return a->speed;
      break;
    case kSewSatin:
    case kSewHorizontalZigzag:
      if (const auto* a = e.AttributeAs<CAtrSaten>()) return a->speed;
      break;
    case kSewAreaTatami:
      if (const auto* a = e.AttributeAs<CAtrTatami>()) return a->speed;
      break;
    default:
      break;
  }
  return -1;
}

void SetAttributeSpeed(CSewing& e, int speed) {
  bool set = true;
  switch (e.kind) {
    case kSewFeed:
      if (auto* a = e.AttributeAs<CAtrGap>()) a->speed = speed; else set = false;
      break;
    case kSewNormal:
      if (auto* a = e.AttributeAs<CAtrNormal>()) a->speed = speed; else set = false;
      break;
    case kSewPoint:
    case kSewBackTack:
      if (auto* a = e.AttributeAs<CAtrPntSew>()) a->speed = speed; else set = false;
      break;
    case kSewZigzag:
    case kSewStaggered:
      if (auto* a = e.AttributeAs<CAtrJigzag>()) a->speed = speed; else set = false;
      break;
    case kSewSatin:
    case kSewHorizontalZigzag:
      if (auto* a = e.AttributeAs<CAtrSaten>()) a->speed = speed; else set = false;
      break;
    case kSewAreaTatami:
      if (auto* a = e.AttributeAs<CAtrTatami>()) a->speed = speed; else set = false;
      break;
    default:
      set = false;
      break;
  }
  // The flag is raised only when an attribute was really written; a kind without a speed leaves it
  // alone.
  if (set) g_EditChangeFlags |= 0x40;
}

// With insert set, a new speed command is added at point 0; with 0, one already there is updated.
// Commands of the wrong speed kind are then cleared from the points before the last, and a speed
// command at the last point is taken out. The result is a copy of that one in a shared record, or
// null, so a caller that needs it longer must copy it before the next call.
CMachine* SetElementSpeed(CSewing* e, int insert, int speed) {
  if (e == nullptr || e->kind == kSewNone) return nullptr;
  ClearRecord(&g_RemovedSpeed);
  const bool feed = IsFeed(e);
  if (insert != 0) InsertAtFirstPoint(e, feed ? 123 : 122, speed, g_FeedPresserLiftFlags);
  // A feed loses its sewing speeds and a sewing element its feed speeds. The last point is dealt
  // with further down.
  RemoveKindBeforeLast(e, feed ? kCmdSewingSpeed : kCmdFeedSpeed);
  // A speed of -1 means none, as ElementSpeed returns it, and leaves both command and attribute
  // unchanged.
  if (speed != -1) {
    if (insert == 0) {
      if (CMachine* c = FindCommandAtPoint(feed ? kCmdFeedSpeed : kCmdSewingSpeed, e, 0)) {
        // Compared before writing, so setting the same speed again does not count as a command
        // change.
        if (c->parameter1 != speed) g_EditChangeFlags |= 0x80;
        c->parameter1 = speed;
      }
    }
    SetAttributeSpeed(*e, speed);
  }
  const int last = e->needleCount - 1;
  // Either kind of speed may stand at the last point. The sewing speed is looked for first, and
  // only one command is taken.
  CMachine* c = FindCommandAtPoint(kCmdSewingSpeed, e, last);
  if (c == nullptr) c = FindCommandAtPoint(kCmdFeedSpeed, e, last);
  // A one-point element's last point is its first.
  if (last == 0) return nullptr;
  return TakeOut(c, &g_RemovedSpeed);
}

// The counterpart of SetElementSpeed for presser lifts. A sewing element loses its lifts at the
// points before the last, while a feed keeps them there. For both, a lift at the last point is
// moved into the shared record and returned.
CMachine* SetElementPresserLift(CSewing* e, int insert, int flags) {
  if (e == nullptr || e->kind == kSewNone) return nullptr;
  ClearRecord(&g_RemovedPresserLift);
  if (insert != 0) InsertAtFirstPoint(e, 126, g_CommandParameter, flags);
  if (!IsFeed(e)) RemoveKindBeforeLast(e, kCmdPresserLiftFeed);
  const int last = e->needleCount - 1;
  // With a single point, the last point is also the first, and a lift just inserted there must
  // stay.
  if (last == 0) return nullptr;
  return TakeOut(FindCommandAtPoint(kCmdPresserLiftFeed, e, last), &g_RemovedPresserLift);
}

// Replaces speeds that reach the maximum by 0. A null element means the speed command of the
// pattern itself, and feeds are not touched.
void LimitElementSpeed(CSewing* e, int speed, int maximum) {
  if (e == nullptr) {
    CMachine* c = FindCommandAtPoint(kCmdSewingSpeed, nullptr, 0);
    if (c != nullptr && c->parameter1 >= maximum) c->parameter1 = 0;
    return;
  }
  if (e->kind == kSewNone || e->kind == kSewFeed) return;
  // The maximum itself is already too high: with a maximum of 2000, a speed of 1800 stays and 2000
  // becomes 0.
  const int value = speed < maximum ? speed : 0;
  SetAttributeSpeed(*e, value);
  if (CMachine* c = FindCommandAtPoint(kCmdSewingSpeed, e, 0)) {
    // Gets the same value as the attribute, whatever it held before, so the two keep agreeing.
    c->parameter1 = value;
    g_EditChangeFlags |= 0x80;
  }
  // Later points keep their own speeds unless these reach the maximum. The whole chain of a point
  // is walked, as it can hold several commands.
  for (int n = 1; n < e->needleCount; ++n)
    for (CMachine* c = GetPointCommandList(e, n); c != nullptr; c = c->next)
      if (c->kind == kCmdSewingSpeed && c->parameter1 >= maximum) {
        c->parameter1 = 0;
        g_EditChangeFlags |= 0x80;
      }
}

int ApplySpeedToElement(CSewing* e) {
  if (e == nullptr) return 1;
  SetAttributeSpeed(*e, g_CurrentSewingSpeed);
  // Without a speed command at point 0 only the attribute changes, and none is added. With one,
  // SetElementSpeed also does its clearing of other speed commands.
  if (FindCommandAtPoint(kCmdSewingSpeed, e, 0) != nullptr) {
    SetElementSpeed(e, 0, g_CurrentSewingSpeed);
    g_EditChangeFlags |= 0x80;
  }
  sq5::PublishCurrentElementChanged();
  return 0;
}

bool SetOrInsertEasing(CSewing* e) {
  // Only the first chain is looked at, which relies on the chain of point 0 being listed before
  // the others.
  if (!e->chainNeedleIndexes.empty() && e->chainNeedleIndexes[0] == 0) {
    for (CMachine* c = e->chainHeads[0]; c != nullptr; c = c->next)
      if (c->kind == kCmdEasing) {
        c->parameter1 = g_CommandParameter;
        g_EditChangeFlags |= 0x80;
        return true;
      }
  }
  const int keptSubTool = g_SubTool;
  const int keptPosition = g_CommandInsertPosition;
  // Sub-tool and insert position are borrowed to make an easing command at the first point, then
  // put back whether or not it was made.
  g_SubTool = kSubEasing;
  g_CommandInsertPosition = 4;
  CMachine* made = NewMachineCommand(e, nullptr, 0);
  g_SubTool = keptSubTool;
  g_CommandInsertPosition = keptPosition;
  return made != nullptr;
}

// Gives each sewing element the easing value in g_CommandParameter within one transaction, so undo
// takes the whole change back at once. An element that fails shows a message and the loop goes on;
// those already done are kept.
void SetEasingOnAllElements() {
  CVRD42KDoc* doc = GetEditDoc();
  if (doc == nullptr) return;
  EditTransaction edit(Snapshot());
  if (!edit.Begin()) return;
  BeginEdit();
  g_CurNeedleIndex = 0;
  for (CSewing* e : doc->sewingList)
    if (e->kind != kSewNone && e->kind != kSewFeed && !SetOrInsertEasing(e)) HostMessage(kMsgCommandNotMade);
  edit.Commit();
  ::EnableUndo(0);
  ::EnableRedo(0);
  g_PatternModified = 1;
  if ((g_EditChangeFlags & 0xCC) != 0) g_SewingDataChanged = 1;
  // The easing tool's pending pick is dropped here because Done clears it only when the tool
  // restarts.
  ToolInput& in = EasingCommandTool().Input();
  in.pickPending = 0;
  Done(in, true);
}

}  // namespace sq5
