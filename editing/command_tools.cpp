/*
 * Interactive tools that insert, delete, move, copy and change machine commands, and that place
 * the second origin and the scale reference point. A click or button-up only records a pick,
 * partly in the tool's ToolInput (pickPending, picks) and partly in globals such as
 * g_CurNeedleIndex and g_ToolCommandChain; Finish then reads that pick, asks for a confirmation or
 * parameters, and makes the edit. Edits run between Begin and Commit of an EditTransaction, and a
 * failed one is rolled back. The flags for a modified pattern and changed sewing data are set only
 * once the edit has gone through.
 */
#include "editing/command_tools.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "app/command_ids.h"
#include "app/current_setting_block.h"
#include "app/document.h"
#include "app/document_globals.h"
#include "app/edit_transaction.h"
#include "app/editor_globals.h"
#include "app/layers.h"
#include "app/message_ids.h"
#include "app/model_limits.h"
#include "app/model_table.h"
#include "app/notifications.h"
#include "app/pattern_header.h"
#include "app/undo.h"
#include "editing/editing_state.h"
#include "editing/join_neighbours.h"
#include "editing/machine_commands.h"
#include "editing/picks.h"
#include "editing/sewing_creation.h"
#include "editing/sewing_input_tools.h"
#include "editing/speed_commands.h"
#include "kernel/rounding.h"
#include "platform/message_box.h"
#include "view/click_selection.h"
#include "view/command_column.h"
#include "view/command_router.h"
#include "view/input_dispatch.h"
#include "view/edit_rules.h"
#include "view/editor_context.h"
#include "view/identical_points.h"
#include "view/overlay_canvas.h"
#include "view/paint_state.h"
#include "view/tool_host.h"
#include "view/tool_ids.h"
#include "view/tool_selector.h"
#include "view/view_globals.h"

namespace sq5 {

namespace {

UndoSnapshotFunction Snapshot() { return &SaveEditSnapshot; }

// The parameter-dialog template of a command kind, 0 for none.
int ParameterTemplateOfKind(int kind) {
  switch (kind) {
    case kCmdStop: return 374;
    case kCmdPresserHeight: return 143;
    case kCmdExternalOutput: return 150;
    case kCmdExternalInput: return 153;
    case kCmdDelay: return 155;
    case kCmdColourChange: return 159;
    case kCmdActiveTension: return 211;
    case kCmdEasing: return 215;
    case kCmdPresserIncrement: return 373;
    case kCmdMachineStop: return 1114;
    case kCmdSewingSpeed: return 1116;
    case kCmdFeedSpeed: return 1115;
    case kCmdNeedleBarRotation: return 1117;
    case kCmdPresserLiftFeed: return 5002;
    case kCmdActiveTension2: return 1333;
    case kCmdThicknessDetection: return 1335;
    case kCmdOption1: return 1337;
    case kCmdOption2: return 1339;
    default: return 0;
  }
}

// The confirmation asked before a command without parameters.
int ConfirmationOfSubTool(int subTool) {
  switch (subTool) {
    case kSubThreadTrim: return kConfirmInsertThreadTrim;
    case kSubClampReverse: return kConfirmInsertClampReverse;
    case kSubOneRotation: return kConfirmInsertOneRotation;
    case kSubThirdTension: return kConfirmInsertThirdTension;
    case kSubMark1: return kConfirmInsertMark1;
    case kSubMark2: return kConfirmInsertMark2;
    case kSubAreaDivision: return kConfirmInsertAreaDivision;
    case kSubKnifeDrive: return g_KnifeKind != 0 ? kConfirmInsertKnifeDrive2 : kConfirmInsertKnifeDrive;
    default: return 0;
  }
}

// Drops only the pending pick; the lists of picks stay, unlike with ClearPicks.
void ClearPick(ToolInput& in) {
  in.pickPending = 0;
  g_PointerOnNeedle = 0;
}

void ClearPicks(ToolInput& in) { ClearToolPicks(in); }

// Finds the command that starts the current sub-tool again. An entry whose group matches the
// perforation variant (group 6 when g_PerforationVariant is 1, another group otherwise) is
// returned at once; failing that, the first entry of the sub-tool is used, and 0 means it has
// none. With the variant at 1 and entries of groups 2 and 6, the first is only remembered and the
// second returned.
int CommandTemplateForRestart() {
  int count = 0;
  const ToolCommand* tools = ToolCommands(&count);
  int found = 0;
  for (int i = 0; i < count; ++i) {
    const ToolCommand& t = tools[i];
    if (t.state != kStateMachineCommand || t.subTool != g_SubTool) continue;
    const bool perforation = t.group == 6;
    if (perforation == (g_PerforationVariant == 1)) return t.id;
    if (found == 0) found = t.id;
  }
  return found;
}

// The insertion tool's pick (event 11) by the insertion position.
void PickInsertionPlace(ToolInput& in, int vx, int vy) {
  // g_CommandInsertPosition decides what a click may hit: 2 takes a place on a feed path, 3 an
  // existing command to insert behind, 0 the last and 4 the first needle point of the element hit,
  // and 1 the very point hit, which must not lie on a feed.
  CVRD42KDoc* doc = GetEditDoc();
  if (doc == nullptr) return;
  const bool perforation107 = g_PerforationVariant == 1 && g_SubTool == kSubExternalOutput;
  CSewing* e = nullptr;
  int index = 0;
  switch (g_CommandInsertPosition) {
    case 2:
      if (FeedPathAt(vx, vy, &e, &index)) {
        // The index reported by the hit test is used for a feed only; another element is picked at
        // its needle point 0.
        PickNeedlePoint(in, e, IsFeed(e) ? index : 0);
        HostRedraw();
      }
      return;
    case 3:
      if (CMachine* c = FindCommandAt(vx, vy)) {
        // This refusal leaves an earlier pick pending, while a refused needle point further down
        // clears it.
        if (perforation107 && IsFeed(GetCommandChainOwner(c, nullptr))) return;
        // The position in the command list is stored, not the command; FinishInsertion turns it
        // back into the command with GetAt.
        g_CurCommandPos = doc->commandList.Find(c);
        in.pickPending = 1;
        sq5::PublishCommandsChanged();
        HostRedraw();
      }
      return;
    default:
      break;
  }
  if (NeedlePointAt(vx, vy, &e, &index)) {
    const bool refused = (g_CommandInsertPosition == 1 && IsFeed(e)) ||
                         (g_SubTool == kSubThreadTrim && IsFeed(e)) ||
                         (perforation107 && IsFeed(e));
    if (refused) {
      in.pickPending = 0;
      return;
    }
    // For a click on point 5 of an element with 12 needle points, position 0 gives 11, position 4
    // gives 0 and position 1 gives 5.
    const int n = g_CommandInsertPosition == 0 ? e->needleCount - 1
                  : g_CommandInsertPosition == 4 ? 0
                                                 : index;
    PickNeedlePoint(in, e, n);
  } else if ((g_CommandInsertPosition == 0 || g_CommandInsertPosition == 4) &&
             OriginMarkAt(vx, vy) && !perforation107) {
    // No needle point was hit, but the origin mark was: the pick then means the pattern itself
    // rather than an element. Only the positions 0 and 4 accept it, and the perforation variant of
    // the external output does not.
    PickPatternLevel(in);
  }
  HostRedraw();
}

// The finish of the insertion tool (event 20) with a pick pending.
void FinishInsertion(ToolInput& in) {
  CVRD42KDoc* doc = GetEditDoc();
  if (doc == nullptr) return;
  // The order check comes before any dialog or change, so a refusal here leaves both document and
  // pick as they are.
  if (CheckSecondOriginOrder() != 0) return;
  CSewing* current = CurrentSewing();
  const int n = g_CurNeedleIndex;
  // Shared ending for success, cancel and failure. With g_CommandDialogEachTime at 1 the pick is
  // dropped and the tool restarted; otherwise pickPending is left alone and another finish can use
  // the same place.
  const auto done = [&in] {
    sq5::PublishCommandsChanged();
    HostRedraw();
    if (g_CommandDialogEachTime == 1) {
      ClearPick(in);
      RestartCommandTool();
    }
  };
  // In correction-point mode the finish works as a toggle on a needle point of a non-feed element.
  // An external output with parameter 14 is the mark: if the point has one, all such marks there
  // are deleted and the function ends; if not, it goes on to the normal insertion below.
  if (g_CorrectionPointMode == 1) {
    if (current == nullptr || IsFeed(current)) return;
    CMachine* mark = FindCommandAtPoint(kCmdExternalOutput, current, n);
    bool marked = false;
    for (CMachine* c = GetPointCommandList(current, n); c != nullptr; c = c->next)
      marked |= c->kind == kCmdExternalOutput && c->parameter1 == 14;
    if (mark != nullptr && marked) {
      // The point's correction mark is toggled off.
      EditTransaction edit(Snapshot());
      if (!edit.Begin()) return;
      BeginEdit();
      // Deleting a command takes it out of the chain being walked, so its next pointer must not be
      // read afterwards. The walk therefore starts again at the head after each deletion and ends
      // with a pass that finds nothing: two marks take three passes.
      for (bool again = true; again;) {
        again = false;
        for (CMachine* c = GetPointCommandList(current, n); c != nullptr; c = c->next)
          if (c->kind == kCmdExternalOutput && c->parameter1 == 14) {
            DeleteMachineCommand(c);
            again = true;
            break;
          }
      }
      edit.Commit();
      g_PatternModified = 1;
      // The mask covers the bits 0x04, 0x08, 0x40 and 0x80. InsertSecondOriginPoint sets 0x04 and
      // 0x40 for new or extended feeds, and a parameter change sets 0x80.
      if ((g_EditChangeFlags & 0xCC) != 0) g_SewingDataChanged = 1;
      done();
      return;
    }
  }
  // A command without parameters gets at most a yes-or-no confirmation, one with parameters gets
  // its dialog. Both are settled before the transaction begins, so a cancel has nothing to undo.
  if (g_CommandParamPending == 0) {
    const int p = g_CommandInsertPosition;
    if ((p == 0 || p == 1 || p == 4) && g_SubTool == kSubThreadTrim && IsFeed(current) &&
        !TrimAtFeedAllowed()) {
      HostMessage(kMsgTrimAtFeedPoint);
      return;
    }
    if (g_ShowConfirmWindow == 1 &&
        HostConfirm(ConfirmationOfSubTool(g_SubTool), kMbOkCancel) != kIdOk) {
      done();
      return;
    }
  } else if (RunToolParameterDialog() == kIdCancel) {
    done();
    return;
  }
  CMachine* after = nullptr;
  // Inserting behind a command needs its stored list position; without one nothing is made.
  if (g_CommandInsertPosition == 3) {
    if (g_CurCommandPos == nullptr) return;
    after = doc->commandList.GetAt(g_CurCommandPos);
  }
  EditTransaction edit(Snapshot());
  if (!edit.Begin()) return;
  BeginEdit();
  // The new command is placed either by the command it follows or by element and needle index.
  // With `after` set the element is passed as null so that the two cannot compete; for a
  // pattern-level pick both may be null.
  CMachine* made = NewMachineCommand(after != nullptr ? nullptr : current, after, n);
  if (made == nullptr) {
    edit.Rollback();
    HostMessage(kMsgCommandNotMade);
    done();
    return;
  }
  edit.Commit();
  ::EnableUndo(0);
  ::EnableRedo(0);
  g_PatternModified = 1;
  if ((g_EditChangeFlags & 0xCC) != 0) g_SewingDataChanged = 1;
  if (g_SubTool == kSubActiveTension) StepActiveTensionIncrement(g_ModelIndex);
  done();
}

}  // namespace

// Default for the command tools; the place-picking tools and the delete tool override it to keep
// the needle points hidden.
bool MachineCommandTool::NeedlePointDisplay() {
  return g_AutoPerforationMode == 0;
}

void MachineCommandTool::Overlay(OverlayCanvas& canvas) {
  if (Input().pickPending == 1) canvas.CommandInsertionMarks();
}

namespace {

class InsertCommand : public MachineCommandTool {
 public:
  const char* Name() const override { return "command insertion"; }
  void Restart() override { RestartCommandTool(); }
  AfterButtonUp ButtonUp(const ToolEvent& e) override {
    // While g_ShiftLatch is set, the button-up must not replace the present pick.
    if (g_ShiftLatch == 0) PickInsertionPlace(Input(), e.x, e.y);
    return AfterButtonUp::kRefreshEditState;
  }
  AfterFinish Finish(const ToolEvent&) override {
    if (Input().pickPending != 0) FinishInsertion(Input());
    return AfterFinish::kEndInput;
  }
};

// ---- second origin and scale reference point

IntPoint& g_OriginPick = g_EditingState.originPick;
// References into g_EditingState, so the pick made by Click lives outside the tool object until
// Finish reads it. A null feed with needle -1 means that only the coordinates in g_OriginPick
// count.
CSewing*& g_OriginFeed = g_EditingState.originFeed;
int& g_OriginNeedle = g_EditingState.originNeedle;

// The tools that pick a place rather than needle points.
class PlacePickTool : public MachineCommandTool {
 public:
  void Begin(int) override { Input().pickPending = 0; }
  // The picks are the command's place: the needle points stay hidden.
  bool NeedlePointDisplay() override { return false; }
  // The place picked, as a cross that drawing again takes away.
  void Overlay(OverlayCanvas& canvas) override {
    if (Input().pickPending == 1)
      canvas.CrossMark({g_CurPointScreenX, g_CurPointScreenY}, OverlayMode::kInvert);
  }
};

// Click settles the place in one of three forms: a needle point of the leading feed, the exact
// layer origin, or free coordinates. Finish hands feed, index and coordinates to
// InsertSecondOriginPoint, which chooses its way of working by the same three forms.
class SecondOrigin : public PlacePickTool {
 public:
  const char* Name() const override { return "second origin"; }
  // The origin snaps to the layer origin and the shape points.
  SnapTargets Snaps() override { return {true, false, true}; }
  // The row is the origin's one point.
  KeyboardKind KeyboardInputKind() override { return kKindOnePoint; }
  // The origin may be typed into the coordinate window.
  bool TakesKeyboardInput(int source) override { return source == kSourceKeyboardWindow; }
  void Click(const ToolEvent& e) override {
    CVRD42KDoc* doc = GetEditDoc();
    if (doc == nullptr) return;
    g_OriginFeed = nullptr;
    g_OriginNeedle = -1;
    g_OriginPick = {e.x, e.y};
    const IntPoint origin = LayerOrigin();
    // A zoom that is not yet positive falls back to 1.0 for the tolerance.
    const int t = ClickTolerance(g_Zoom > 0 ? g_Zoom : 1.0);
    const bool onOrigin = std::abs(e.x - origin.x) <= t && std::abs(e.y - origin.y) <= t;
    CSewing* first = doc->sewingList.IsEmpty() ? nullptr : doc->sewingList.GetHead();
    // Only the first element of the pattern can be hit, and only if it is a feed. The loop begins
    // at 1, so the feed's start point is not offered. The comparison uses the event's zx and zy,
    // which go with displayPoints, and allows 5 units each way.
    if (!onOrigin && IsFeed(first)) {
      for (size_t i = 1; i < first->displayPoints.size(); ++i) {
        const IntPoint p = first->displayPoints[i];
        if (std::abs(p.x - e.zx) <= 5 && std::abs(p.y - e.zy) <= 5) {
          g_OriginFeed = first;
          g_OriginNeedle = static_cast<int>(i);
          PickNeedlePoint(Input(), first, static_cast<int>(i));
          // The exact position of the needle point replaces the clicked one, which may be a few
          // units off. This relies on displayPoints and the absolute points sharing the same
          // indexes.
          g_OriginPick = SewingAbsolutePoints(*first)[i];
          break;
        }
      }
    }
    // InsertSecondOriginPoint compares with the layer origin for exact equality, so a click within
    // the tolerance has to be set to the origin itself. With the origin at (0, 0) and a tolerance
    // of 3, a click at (2, -1) is stored as (0, 0).
    if (g_OriginFeed == nullptr && onOrigin) g_OriginPick = origin;
    Input().pickPending = 1;
    SetPointerActive(1);
    HostRedraw();
  }
  AfterFinish Finish(const ToolEvent&) override {
    if (Input().pickPending == 0) return AfterFinish::kEndInput;
    // Declining the confirmation skips the edit only; the tool selection and the clearing of the
    // pick below run in either case.
    if (g_ShowConfirmWindow != 1 || HostConfirm(kConfirmInsertSecondOrigin, kMbOkCancel) == kIdOk) {
      EditTransaction edit(Snapshot());
      if (edit.Begin()) {
        BeginEdit();
        if (InsertSecondOriginPoint(g_OriginFeed, g_OriginNeedle, g_OriginPick.x,
                                    g_OriginPick.y) != nullptr) {
          edit.Commit();
          g_PatternModified = 1;
        } else {
          edit.Rollback();
          HostMessage(kMsgCommandNotMade);
        }
      }
    }
    SelectTool(4, cmd::kSecondOrigin);
    Input().pickPending = 0;
    SetPointerActive(0);
    HostRedraw();
    return AfterFinish::kEndInput;
  }
};

IntPoint& g_ReferencePick = g_EditingState.referencePick;

class ScaleReference : public PlacePickTool {
 public:
  const char* Name() const override { return "scale reference point"; }
  // The reference point snaps to the shape points.
  SnapTargets Snaps() override { return {false, false, true}; }
  // Nothing is typed.
  KeyboardKind KeyboardInputKind() override { return kKindNone; }
  // A point equal to the layer origin is refused and an earlier pick stays pending. The comparison
  // is exact: one unit beside the origin is accepted.
  void Click(const ToolEvent& e) override {
    const IntPoint origin = LayerOrigin();
    if (e.x == origin.x && e.y == origin.y) {
      ErrorBeep();
      HostMessage(kMsgInputPointInvalid);
      return;
    }
    g_ReferencePick = {e.x, e.y};
    Input().pickPending = 1;
    SetPointerActive(1);
    HostRedraw();
  }
  AfterFinish Finish(const ToolEvent&) override {
    if (Input().pickPending == 0) return AfterFinish::kEndInput;
    if (g_ShowConfirmWindow != 1 || HostConfirm(kConfirmScaleReferencePoint, kMbOkCancel) == kIdOk) {
      EditTransaction edit(Snapshot());
      if (edit.Begin()) {
        // Set only after Begin has succeeded, so a transaction that cannot start leaves the old
        // reference point in force.
        g_PatternOrigin = g_ReferencePick;
        g_PatternModified = 1;
        edit.Commit();
      }
    }
    SelectTool(4, cmd::kScaleReferencePoint);
    Input().pickPending = 0;
    SetPointerActive(0);
    HostRedraw();
    return AfterFinish::kEndInput;
  }
};

// ---- delete, move and copy, parameter change

class DeleteCommands : public MachineCommandTool {
 public:
  const char* Name() const override { return "delete commands"; }
  // Nothing is typed.
  KeyboardKind KeyboardInputKind() override { return kKindNone; }
  // The picks are kept in the list alone (the pick counter is the move and
  // copy tools' source-or-destination step): every listed command.
  void Overlay(OverlayCanvas& canvas) override {
    for (CObject* picked : Input().picks)
      if (picked != nullptr && picked->GetRuntimeClass() == &CMachine::runtimeClass)
        canvas.CommandMark(static_cast<CMachine*>(picked));
  }
  void Begin(int) override { g_PickedElementCount = 0; }
  // The picks are the command's place: the needle points stay hidden.
  bool NeedlePointDisplay() override { return false; }
  // Each button-up on a command toggles it: a first hit adds it to the picks, a second takes it
  // out. `picks` and `pickIndexes` run in parallel, and -1 fills the index because a command is
  // picked here without a needle index.
  AfterButtonUp ButtonUp(const ToolEvent& e) override {
    CMachine* c = FindCommandAt(e.x, e.y);
    if (c == nullptr) return AfterButtonUp::kRefreshEditState;
    ToolInput& in = Input();
    auto it = std::find(in.picks.begin(), in.picks.end(), c);
    if (it == in.picks.end()) {
      in.picks.push_back(c);
      in.pickIndexes.push_back(-1);
    } else {
      // The index entry goes first, since its offset is worked out from `it`, which the erase on
      // `picks` makes invalid.
      in.pickIndexes.erase(in.pickIndexes.begin() + (it - in.picks.begin()));
      in.picks.erase(it);
    }
    g_PickedElementCount = static_cast<int>(in.picks.size());
    in.pickPending = in.picks.empty() ? 0 : 1;
    SetPointerActive(in.pickPending);
    sq5::PublishCommandsChanged();
    HostRedraw();
    return AfterButtonUp::kRefreshEditState;
  }
  AfterFinish Finish(const ToolEvent&) override {
    CVRD42KDoc* doc = GetEditDoc();
    if (doc == nullptr || Input().picks.empty()) return AfterFinish::kEndInput;
    if (g_ShowConfirmWindow == 1 && HostConfirm(kConfirmDeleteCommand, kMbOkCancel) != kIdOk) {
      ClearAndRedraw(Input());
      return AfterFinish::kEndInput;
    }
    EditTransaction edit(Snapshot());
    if (!edit.Begin()) return AfterFinish::kEndInput;
    BeginEdit();
    // The cast holds because ButtonUp puts nothing but commands found by FindCommandAt into the
    // list.
    for (CObject* picked : Input().picks) DeleteMachineCommand(static_cast<CMachine*>(picked));
    edit.Commit();
    // The list still points at the deleted commands, and Overlay calls a method on each entry. It
    // must be empty before anything below can cause a redraw.
    Input().picks.clear();
    g_PatternModified = 1;
    if ((g_EditChangeFlags & 0xCC) != 0) g_SewingDataChanged = 1;
    if (doc->commandList.IsEmpty()) SelectTool(4, cmd::kDeleteMachineCommand);
    ClearAndRedraw(Input());
    return AfterFinish::kEndInput;
  }
  void Cancel() override { ClearPicks(Input()); }

 private:
  static void ClearAndRedraw(ToolInput& in) {
    ClearPicks(in);
    SetPointerActive(0);
    sq5::PublishCommandsChanged();
    HostRedraw();
  }
};

// Works in two rounds of pick and finish, told apart by pickCount. At 0 the pick is the source:
// ButtonUp captures its chain and Finish stores it as the first entry of the picks. At 1 the pick
// is the destination, and Finish copies the captured chain there, deleting the originals for a
// move.
class MoveCopyCommands : public MachineCommandTool {
 public:
  const char* Name() const override { return "command move and copy"; }
  void Overlay(OverlayCanvas& canvas) override {
    canvas.MoveCopyCommandMarks();
  }
  AfterButtonUp ButtonUp(const ToolEvent& e) override {
    CSewing* element = nullptr;
    int index = 0;
    bool found = false;
    // With the shift latch set and an element current, the current needle point is taken instead
    // of the one under the pointer.
    if (g_ShiftLatch != 0 && CurrentSewing() != nullptr) {
      element = CurrentSewing();
      index = g_CurNeedleIndex;
      found = true;
    } else {
      found = NeedlePointAt(e.x, e.y, &element, &index);
    }
    if (found) {
      // The chain is captured in the source round only; in the destination round it must stay, or
      // the commands at the target would be copied instead.
      if (Input().pickCount == 0) g_ToolCommandChain = GetPointCommandList(element, index);
      PickNeedlePoint(Input(), element, index);
      SetPointerActive(1);
    } else if (OriginMarkAt(e.x, e.y)) {
      if (Input().pickCount == 0) g_ToolCommandChain = g_DocCommandHead;
      PickPatternLevel(Input());
      SetPointerActive(1);
    }
    HostRedraw();
    return AfterButtonUp::kRefreshEditState;
  }
  AfterFinish Finish(const ToolEvent&) override {
    if (Input().pickPending == 0) {
      // Nothing picked: the tool ends its run.
      ClearPicks(Input());
      SetPointerActive(0);
      HostShowGuidance(0);
      return AfterFinish::kEndInput;
    }
    // A null target stands for the pattern level, which has no needle points, hence index 0.
    CSewing* target = CurrentSewing();
    const int n = target != nullptr ? g_CurNeedleIndex : 0;
    if (Input().pickCount == 0) {
      // A source without commands is refused, and the tool stays in the first round waiting for
      // another pick.
      if (HasCommandKind(0, target, n, nullptr) == 0) {
        HostMessage(kMsgNoCommandThere);
        Input().pickPending = 0;
        return AfterFinish::kLeaveAsIs;
      }
      Input().picks.push_back(target);
      Input().pickIndexes.push_back(n);
      Input().pickCount = 1;
      // Remembered because the user may switch layers before picking the destination;
      // SameLayerSource compares it with the layer active then.
      g_ToolPickLayer = g_ActiveLayer;
      Input().pickPending = 0;
      HostShowGuidance(1);
      return AfterFinish::kLeaveAsIs;
    }
    g_CommandInsertPosition = 2;
    if (CheckSecondOriginOrder() != 0) return AfterFinish::kLeaveAsIs;
    const bool move = g_SubTool == kSubMoveCommands;
    if (g_ShowConfirmWindow != 1 || HostConfirm(move ? kConfirmMoveCommands : kConfirmCopyCommands, kMbOkCancel) == kIdOk) {
      EditTransaction edit(Snapshot());
      if (edit.Begin()) {
        BeginEdit();
        CMachine* head = nullptr;
        std::vector<CMachine*> refused;
        std::vector<CMachine*> source;
        // The source commands are listed before copying. If the destination is the source point
        // itself, the copies may join the same chain, and walking it afterwards would also delete
        // the copies; deleting breaks the links of the walk as well.
        for (CMachine* c = g_ToolCommandChain; c != nullptr; c = c->next) source.push_back(c);
        // Two outcomes take the edit back: a failed copy, with a message, and a null head, meaning
        // nothing was copied, without one.
        if (CopyCommandsToPoint(g_ToolCommandChain, target, n, &head, &refused) != 0) {
          edit.Rollback();
          HostMessage(kMsgCommandsNotCopied);
        } else if (head == nullptr) {
          edit.Rollback();
        } else {
          // Within one layer the deletion belongs to the same transaction as the copy, so one undo
          // reverses the move. For a source in the other layer it has to wait until this
          // transaction is committed, because DeleteMovedCommands then opens its own on the other
          // document.
          if (move && SameLayerSource()) DeleteMovedCommands(source, refused);
          edit.Commit();
          if (move && !SameLayerSource()) DeleteMovedCommands(source, refused);
          ::EnableUndo(0);
          ::EnableRedo(0);
          g_PatternModified = 1;
          if ((g_EditChangeFlags & 0xCC) != 0) g_SewingDataChanged = 1;
        }
      }
    }
    if (move) {
      ClearPicks(Input());
      HostShowGuidance(0);
      SetPointerActive(0);
    } else {
      // The same chain may go to further points.
      Input().picks.resize(1);
      Input().pickIndexes.resize(1);
      // Back to the destination round with only the source entry kept, so the next button-up
      // leaves g_ToolCommandChain unchanged.
      Input().pickCount = 1;
      Input().pickPending = 0;
    }
    HostRedraw();
    return AfterFinish::kLeaveAsIs;
  }
  // The cancel of the running function keeps the source (the user may
  // switch layers between the two picks); the command's button and a new
  // press of it start the tool afresh.
  void Cancel() override {
    // Only the pending pick goes; pickCount, the picks and the captured chain survive.
    Input().pickPending = 0;
    g_PointerOnNeedle = 0;
  }

 private:
  // Layers are numbered 1 and 2; any other stored value counts as the same layer. Source 2 with
  // layer 1 active gives false, source 0 gives true.
  static bool SameLayerSource() {
    return g_ToolPickLayer == g_ActiveLayer || (g_ToolPickLayer != 1 && g_ToolPickLayer != 2);
  }
  // The commands of the source chain that went to the destination leave the
  // source. A source picked in the other layer is deleted there: that
  // layer's document is edited meanwhile, the deletion is an undo step of
  // that layer and its pattern counts as changed.
  static void DeleteMovedCommands(const std::vector<CMachine*>& source,
                                  const std::vector<CMachine*>& refused) {
    // A refused command has no copy at the destination, so it stays at the source instead of being
    // lost.
    const auto moved = [&refused](CMachine* c) {
      return std::find(refused.begin(), refused.end(), c) == refused.end();
    };
    if (SameLayerSource()) {
      for (CMachine* c : source)
        if (moved(c)) DeleteMachineCommand(c);
      return;
    }
    CVRD42KDoc* other = GetLayerDoc();
    if (other == nullptr) return;
    // The deletion and its transaction work on the global edit document and active layer, so these
    // are switched to the source layer for the time being, and the values of the present layer are
    // kept to be put back.
    CVRD42KDoc* const keptDoc = g_EditDoc;
    const int keptLayer = g_ActiveLayer;
    const int keptModified = g_PatternModified;
    const int keptFlags = g_EditChangeFlags;
    g_EditDoc = other;
    g_ActiveLayer = g_ToolPickLayer;
    {
      // The inner block ends the transaction's lifetime while g_EditDoc still names the other
      // document; the globals are put back only after that.
      EditTransaction edit(Snapshot());
      const bool begun = edit.Begin();
      for (CMachine* c : source)
        if (moved(c)) DeleteMachineCommand(c);
      if (begun) edit.Commit();
    }
    g_EditDoc = keptDoc;
    g_ActiveLayer = keptLayer;
    g_PatternModified = keptModified;
    // Bit 0x80 is added to the kept flags, which makes the caller's test against 0xCC succeed and
    // marks the sewing data as changed.
    g_EditChangeFlags = keptFlags | 0x80;
    // The stored marks are counted from 0: layer 1 uses slot 0, layer 2 slot 1.
    SetStoredPatternModified(g_ToolPickLayer == 2 ? 1 : 0);
  }
};

// ButtonUp makes the command under the pointer the highlighted one, and Finish changes it through
// ChangePicked. A press on a command column starts a drag instead, which ButtonUp ends before it
// looks for a command.
class ChangeParameter : public MachineCommandTool {
 public:
  const char* Name() const override { return "command parameter change"; }
  // The left button drags a command column (or draws the zoom rectangle).
  bool DragsZoomRectangle() override { return true; }
  // The arrows step through the command chain at the needle point; a jump
  // goes over the coincident points.
  PointerWalk NeedlePointerWalk(bool jump) override {
    return jump ? PointerWalk::kAlongPattern : PointerWalk::kCommands;
  }
  // The chain of the command being changed and the markers of its point.
  void Overlay(OverlayCanvas& canvas) override {
    if (Input().pickPending != 1) return;
    if (g_ToolCommandChain != nullptr) canvas.CommandMarkChain(g_ToolCommandChain);
    canvas.ParameterChangeMarkers();
  }
  // The change goes through the command information window, which lives
  // while the tool is selected.
  void Begin(int) override {
    HostShowGuidance(0);
    SetPointerActive(1);
    Editor().infoWindows().OpenCommandInfoForChange();
    Input().pickPending = 0;
  }
  void End(int) override { OnCancelFunction(); }
  void Click(const ToolEvent& e) override {
    // A column under the button-down point is dragged; else the command
    // whose mark holds it is the one to change.
    if (PickCommandColumn(g_ClickViewX, g_ClickViewY) != 0) {
      HostRedraw();
      return;
    }
    (void)e;
    if (CMachine* c = FindCommandAt(g_ClickViewX, g_ClickViewY)) g_ToolCommandChain = c;
  }
  AfterButtonUp ButtonUp(const ToolEvent& e) override {
    // A column drag ends first (dropped when it moved); the command under
    // the button-up point is then the one to change, a chain head too.
    if (g_ColumnDragHead != nullptr) {
      DropCommandColumn();
      HostRedraw();
    }
    CMachine* c = FindCommandAt(e.x, e.y);
    CSewing* element = nullptr;
    int index = 0;
    if (c != nullptr) {
      element = GetCommandChainOwner(c, &index);
    } else if (!NeedlePointAt(e.x, e.y, &element, &index)) {
      element = nullptr;
    }
    // Without an owning element or a needle point nothing is picked, and the command highlighted
    // before stays the one to change.
    if (element == nullptr) return AfterButtonUp::kRefreshEditState;
    PickNeedlePoint(Input(), element, index);
    if (c != nullptr) {
      g_CommandParameter = c->parameter1;
      g_HighlightedCommand = c;
      g_ToolCommandChain = c;
    } else {
      // A needle point hit without a command clears the highlight, so a following Finish changes
      // nothing.
      g_HighlightedCommand = nullptr;
    }
    sq5::PublishCommandsChanged();
    SetPointerActive(1);
    HostRedraw();
    return AfterButtonUp::kRefreshEditState;
  }
  AfterFinish Finish(const ToolEvent&) override {
    ChangePicked();
    return AfterFinish::kLeaveAsIs;
  }

 private:
  // Loads the command's values into the globals that serve the dialog, runs the dialog, and writes
  // them back inside a transaction. The two switches must agree for each kind: a value converted
  // on loading needs the reverse conversion on storing.
  static void ChangePicked() {
    CMachine* c = g_HighlightedCommand;
    if (c == nullptr) return;
    switch (c->kind) {
      case kCmdStop:
      case kCmdThicknessDetection:
        g_CommandParameter = c->parameter1;
        g_CommandParameter2 = static_cast<int32_t>(c->parameter2);
        break;
      case kCmdPresserHeight: case kCmdExternalOutput: case kCmdExternalInput:
      case kCmdDelay: case kCmdActiveTension: case kCmdEasing: case kCmdPresserIncrement:
      case kCmdMachineStop: case kCmdNeedleBarRotation: case kCmdActiveTension2:
      case kCmdOption1: case kCmdOption2:
        g_CommandParameter = c->parameter1;
        break;
      case kCmdColourChange:
        // The dialog value counts from 0, the command from 1: a stored 3 is loaded as 2 and
        // written back as 2 + 1.
        g_CommandParameter = c->parameter1 - 1;
        break;
      case kCmdSewingSpeed:
      case kCmdFeedSpeed: {
        g_CommandParameter = c->parameter1;
        int index = 0;
        GetCommandChainOwner(c, &index);
        g_CurNeedleIndex = index;
        break;
      }
      case kCmdPresserLiftFeed:
        // Only the low byte is loaded, and only the low byte is stored again below.
        g_FeedPresserLiftFlags = static_cast<int32_t>(c->fourthValue & 0xFF);
        break;
      default:
        HostMessage(kMsgSelectedElementInvalid);
        return;
    }
    // A cancel returns before the transaction, with the command itself untouched.
    if (RunCommandParameterDialog(c->kind) == kIdCancel) return;
    EditTransaction edit(Snapshot());
    if (!edit.Begin()) return;
    BeginEdit();
    switch (c->kind) {
      case kCmdStop:
      case kCmdThicknessDetection:
        c->parameter1 = g_CommandParameter;
        c->parameter2 = static_cast<uint32_t>(g_CommandParameter2);
        break;
      case kCmdColourChange:
        c->parameter1 = g_CommandParameter + 1;
        break;
      case kCmdPresserLiftFeed:
        c->fourthValue = static_cast<uint32_t>(g_FeedPresserLiftFlags & 0xFF);
        break;
      default:
        c->parameter1 = g_CommandParameter;
        break;
    }
    if (c->kind == kCmdSewingSpeed || c->kind == kCmdFeedSpeed) {
      int index = 0;
      CSewing* owner = GetCommandChainOwner(c, &index);
      // A speed command at needle index 0 also sets the speed of the whole element, keeping the
      // two in step; at a later index the element's speed stays.
      if (owner != nullptr && index == 0) {
        SetElementSpeed(owner, 0, g_CommandParameter);
      }
    }
    edit.Commit();
    ::EnableUndo(0);
    // The command's fields are written directly here, so the change flag is set by hand.
    g_EditChangeFlags |= 0x80;
    g_PatternModified = 1;
    g_SewingDataChanged = 1;
    sq5::PublishCurrentElementChanged();
    sq5::PublishCommandsChanged();
    HostRedraw();
  }
};

}  // namespace

// Each of these accessors holds one static tool, built on its first call; the reference stays
// valid and the object is shared by all callers.
Tool& InsertCommandTool() {
  static InsertCommand tool;
  return tool;
}
Tool& SecondOriginTool() {
  static SecondOrigin tool;
  return tool;
}
Tool& ScaleReferencePointTool() {
  static ScaleReference tool;
  return tool;
}
Tool& DeleteCommandTool() {
  static DeleteCommands tool;
  return tool;
}
Tool& MoveCopyCommandsTool() {
  static MoveCopyCommands tool;
  return tool;
}
Tool& ChangeCommandParameterTool() {
  static ChangeParameter tool;
  return tool;
}

// Chooses the place at which the tension is asked for. Mode 1 takes the highlighted command, the
// one being changed; any other mode takes the place of insertion, which is the picked command for
// position 3 and otherwise the current element with g_CurNeedleIndex. If nothing is picked,
// command and element are both passed as null.
int GetActiveTensionAt(int mode, int* value) {
  CVRD42KDoc* doc = GetEditDoc();
  const CMachine* command = nullptr;
  const CSewing* element = nullptr;
  if (mode == 1) {
    command = g_HighlightedCommand;
  } else if (g_CommandInsertPosition == 3) {
    if (doc != nullptr && g_CurCommandPos != nullptr) command = doc->commandList.GetAt(g_CurCommandPos);
  } else if (doc != nullptr && g_CurSewingPos != nullptr) {
    element = doc->sewingList.GetAt(g_CurSewingPos);
  }
  return ActiveTensionAt(doc, command, element, g_CurNeedleIndex, value);
}

// The perforation variant of the external output has the fixed parameter 14, the value that
// correction-point mode looks for, and shows no dialog. The result 0, also given for a kind
// without a template, lets FinishInsertion go on, since it stops only at kIdCancel.
int RunToolParameterDialog() {
  if (g_SubTool == kSubExternalOutput && g_PerforationVariant == 1) {
    g_CommandParameter = 14;
    return 0;
  }
  const int kind = CommandKindOfSubTool(g_SubTool);
  // The tension-2 dialog shows the active tension in force where the
  // command goes.
  if (kind == kCmdActiveTension2) GetActiveTensionAt(0, &g_DialogInputs.tensionInForce);
  const int t = ParameterTemplateOfKind(kind);
  return t != 0 ? HostRunDialog(t) : 0;
}

// For a kind without a template the kind itself is returned; ChangePicked passes only kinds that
// have one.
int RunCommandParameterDialog(int kind) {
  if (kind == kCmdActiveTension2) GetActiveTensionAt(1, &g_DialogInputs.tensionInForce);
  const int t = ParameterTemplateOfKind(kind);
  return t != 0 ? HostRunDialog(t) : kind;
}

// Selects the insertion tool again by routing its own command. Correction-point mode never gets
// that far: it either ends, if g_CorrectionPointExit is 1, or stays as it is.
void RestartCommandTool() {
  if (g_CorrectionPointMode == 1) {
    // Esc without a pick ends the correction-point mode.
    if (g_CorrectionPointExit == 1) RouteViewCommand(cmd::kCancelFunction);
    return;
  }
  const int id = CommandTemplateForRestart();
  if (id != 0 && IsInsertionCommand(id)) RouteViewCommand(id);
}

// Finds or makes a feed point at the place, puts the command there and removes the commands that
// come before it. The caller must hold an open transaction and roll it back on null, since the
// geometry may already have changed by then.
CMachine* InsertSecondOriginPoint(CSewing* feed, int n, int x, int y) {
  CVRD42KDoc* doc = GetEditDoc();
  if (doc == nullptr) return nullptr;
  bool deleted = false;
  const IntPoint origin = LayerOrigin();
  g_CommandInsertPosition = 2;
  if (feed != nullptr) {
    // Runs from the last slot down, because deleting slot k shifts only those above it. With
    // chains at needle indexes 0, 2 and 5 and n = 3, the slots of 2 and 0 go and that of 5 stays.
    for (size_t k = feed->chainHeads.size(); k-- > 0;)
      if (k < feed->chainNeedleIndexes.size() && feed->chainNeedleIndexes[k] < n) {
        DeleteChainSlot(feed, k);
        deleted = true;
      }
  } else if (x == origin.x && y == origin.y) {
    // Exactly at the layer origin no feed is needed: the command is made without an element, and
    // the function returns before the document's own chain is deleted below.
    g_CommandInsertPosition = 0;
    g_CurSewingPos = nullptr;
    return NewMachineCommand(nullptr, nullptr, 0);
  } else {
    CSewing* first = doc->sewingList.IsEmpty() ? nullptr : doc->sewingList.GetHead();
    const IntPoint at{x, y};
    if (IsFeed(first) && first->needleCount >= 2) {
      const std::vector<IntPoint> abs = SewingAbsolutePoints(*first);
      const size_t last = abs.size() - 1;
      const int oldLast = static_cast<int>(last);
      // The new point goes in just before the feed's end, which must not move. For a feed from (0,
      // 0) to (100, 0) and a place at (60, 20), the last step becomes (40, -20) and the step (60,
      // 20) is inserted before it; together they still give (100, 0).
      first->steps[last] = {first->endPoint.x - x, first->endPoint.y - y};
      first->steps.insert(first->steps.begin() + static_cast<ptrdiff_t>(last),
                          IntPoint{x - abs[last - 1].x, y - abs[last - 1].y});
      // Point codes and needle count have to grow along with the steps before the geometry is
      // refreshed.
      first->pointCodes.insert(first->pointCodes.begin() + static_cast<ptrdiff_t>(last), 0);
      first->needleCount += 1;
      RefreshSewingGeometry(*first);
      const size_t before = first->chainHeads.size();
      KeepEndPointCommands(first, oldLast);
      deleted = first->chainHeads.size() + 1 < before;
      g_EditChangeFlags |= 0x40;
      feed = first;
      // The end is at needleCount - 1, so the inserted point is one before it: a feed grown from 2
      // to 3 points gives n = 1.
      n = first->needleCount - 2;
    } else {
      CSewing* made = nullptr;
      if (first == nullptr) {
        made = NewTwoPointFeed(origin, at);
      } else {
        // Origin, the point, the first element's start.
        const IntPoint points[3] = {origin, at, first->startPoint};
        // The pattern does not begin with a usable feed, so a new one runs from the origin through
        // the place to the old start. The place is its point 1, as in the two-point feed for an
        // empty pattern.
        made = NewSewingFromPoints(points, 3, 1, origin, 0);
      }
      if (made == nullptr) {
        HostMessage(kMsgFeedNotMade);
        return nullptr;
      }
      if (first != nullptr) {
        // The new feed now ends at this element's start, so the element needs no first step of its
        // own; the feed must also stand before it in the list.
        first->steps[0] = {0, 0};
        doc->sewingList.AddHead(made);
      } else {
        doc->sewingList.AddTail(made);
      }
      g_EditChangeFlags |= 4 | 0x40;
      feed = made;
      n = 1;
    }
  }
  // Reached with `feed` and `n` naming the point, whether it was picked, inserted into the first
  // feed or made with a new one.
  MakeElementCurrent(2, feed);
  g_CurNeedleIndex = n;
  g_CommandInsertPosition = 2;
  CMachine* made = NewMachineCommand(feed, nullptr, n);
  if (made == nullptr) return nullptr;
  if ((g_EditChangeFlags & 0xCC) != 0) g_SewingDataChanged = 1;
  if (g_DocCommandHead != nullptr) {
    CMachine* head = g_DocCommandHead;
    // Both references to the chain are cleared before it is deleted, so neither is left pointing
    // at deleted commands. This happens only after the new command exists.
    g_DocCommandHead = nullptr;
    doc->header.docCommandHead = nullptr;
    DeleteCommandChain(head);
    deleted = true;
  }
  // Purely a notice with an OK button; the deletion is already done and the answer is not used.
  if (deleted) HostConfirm(kConfirmCommandsBeforeDeleted, kMbOk);
  return made;
}

}  // namespace sq5
