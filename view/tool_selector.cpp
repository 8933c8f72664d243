/*
 * Turns toolbar command ids into the current tool and keeps track of which button is down in each
 * group. RunToolCommand finds the id in kTable, refuses tools of groups 2 and 4 that lack data,
 * and hands the rest to SelectTool. That toggles the group's slot in g_CheckedToolCmd, where 0
 * means nothing is down; ApplyToolButtons then releases other groups and derives the tool state
 * from the slots. Last, the tool's own Begin or End runs. The slots must be written before
 * anything that reads the derived state or the sewing enables.
 */
#include "view/tool_selector.h"
#include "view/snap.h"

#include <algorithm>
#include <string>
#include <iterator>
#include <utility>

#include "app/command_ids.h"
#include "app/document.h"
#include "app/editor_globals.h"
#include "app/message_tables.h"
#include "app/notifications.h"
#include "view/click_selection.h"
#include "view/command_router.h"
#include "view/editor_context.h"
#include "view/identical_points.h"
#include "view/paint_state.h"
#include "view/tool_host.h"
#include "view/tool_ids.h"
#include "view/tool_table.h"
#include "view/view_globals.h"

namespace cmd = sq5::cmd;

namespace sq5 {
namespace {

// Groups and states don't run in step: groups 4 and 5 share kStateMachineCommand, and group 6
// mixes it with kStateSewingChange. A state and sub-tool pair doesn't lead back to one id either,
// as kPerfExternalOutput and kPerfCorrectionPoints have the same pair. Keep each id unique, since
// the lookup stops at the first match.
constexpr ToolCommand kTable[] = {
    // shape input
    {cmd::kPolyline, 0, kStateShape, kSubPolyline},
    {cmd::kArc, 0, kStateShape, kSubArc},
    {cmd::kCircle, 0, kStateShape, kSubCircle},
    {cmd::kPolygon, 0, kStateShape, kSubPolygon},
    {cmd::kOpenSpline, 0, kStateShape, kSubOpenSpline},
    {cmd::kClosedSpline, 0, kStateShape, kSubClosedSpline},
    {cmd::kPointData, 0, kStateShape, kSubPointData},
    {cmd::kClosedCompound, 0, kStateShape, kSubClosedCompound},
    {cmd::kOpenCompound, 0, kStateShape, kSubOpenCompound},
    {cmd::kAddShapePoint, 0, kStateShape, kSubAddShapePoint},
    {cmd::kMoveShapePoint, 0, kStateShape, kSubMoveShapePoint},
    {cmd::kDeleteShapePoint, 0, kStateShape, kSubDeleteShapePoint},
    {cmd::kSplitShape, 0, kStateShape, kSubSplitShape},
    {cmd::kOffsetShape, 0, kStateShape, kSubOffsetShape},
    {cmd::kChangeShapeKind, 0, kStateShape, kSubChangeShapeKind},
    {cmd::kCornerArc, 0, kStateShape, kSubCornerArc},
    // sewing input
    {cmd::kPointSewing, 1, kStateSewing, kSubPointSewing},
    {cmd::kNormalSewing, 1, kStateSewing, kSubNormalSewing},
    {cmd::kZigzagSewing, 1, kStateSewing, kSubZigzag},
    {cmd::kSatinSewing, 1, kStateSewing, kSubSatin},
    {cmd::kAreaTatami, 1, kStateSewing, kSubAreaTatami},
    {cmd::kBackTack, 1, kStateSewing, kSubBackTack},
    {cmd::kDeleteSewing, 1, kStateSewing, kSubDeleteSewing},
    {cmd::kFeed, 1, kStateSewing, kSubFeed},
    {cmd::kMultipleSewing, 1, kStateSewing, kSubMultipleSewing},
    {cmd::kStaggeredSewing, 1, kStateSewing, kSubStaggeredSewing},
    {cmd::kRepeatInput, 1, kStateSewing, kSubRepeatInput},
    {cmd::kHorizontalZigzag, 1, kStateSewing, kSubHorizontalZigzag},
    // needle points
    {cmd::kDeleteNeedlePoint, 2, kStateNeedlePoint, kSubDeleteNeedlePoint},
    {cmd::kMoveNeedlePoint, 2, kStateNeedlePoint, kSubMoveNeedlePoint},
    {cmd::kAddNeedlePoint, 2, kStateNeedlePoint, kSubAddNeedlePoint},
    {cmd::kJoinPointSewing, 2, kStateNeedlePoint, kSubJoinPoints},
    {cmd::kPointSewingSpeed, 2, kStateNeedlePoint, kSubPointSpeed},
    {cmd::kSplitSewingElement, 2, kStateNeedlePoint, kSubSplitElement},
    {cmd::kMovePointGroup, 2, kStateNeedlePoint, kSubPointGroupMove},
    {cmd::kMovePointGroupKeys, 2, kStateNeedlePoint, kSubPointGroupMove},
    {cmd::kSplitFeedElement, 2, kStateNeedlePoint, kSubSplitFeed},
    // sewing change
    {cmd::kChangeSewingOrder, 3, kStateSewingChange, kSubSewingOrder},
    {cmd::kChangeSewingAttributes, 3, kStateSewingChange, kSubSewingAttributes},
    {cmd::kChangeSewingPitch, 3, kStateSewingChange, kSubSewingPitch},
    {cmd::kChangeSewingSpeed, 3, kStateSewingChange, kSubSewingSpeed},
    {cmd::kChangeFeedSpeed, 3, kStateSewingChange, kSubFeedSpeed},
    {cmd::kChangeSewingDirection, 3, kStateSewingChange, kSubSewingDirection},
    {cmd::kDeleteIdenticalPoints, 3, kStateSewingChange, kSubIdenticalPoints},
    // machine commands 1
    {cmd::kSecondOrigin, 4, kStateMachineCommand, kSubSecondOrigin},
    {cmd::kScaleReferencePoint, 4, kStateMachineCommand, kSubScaleReference},
    {cmd::kStop, 4, kStateMachineCommand, kSubStop},
    {cmd::kThreadTrim, 4, kStateMachineCommand, kSubThreadTrim},
    {cmd::kClampReverse, 4, kStateMachineCommand, kSubClampReverse},
    {cmd::kPresserHeight, 4, kStateMachineCommand, kSubPresserHeight},
    {cmd::kExternalOutput, 4, kStateMachineCommand, kSubExternalOutput},
    {cmd::kExternalInput, 4, kStateMachineCommand, kSubExternalInput},
    {cmd::kDelay, 4, kStateMachineCommand, kSubDelay},
    {cmd::kOneRotation, 4, kStateMachineCommand, kSubOneRotation},
    {cmd::kThirdTension, 4, kStateMachineCommand, kSubThirdTension},
    {cmd::kDeleteMachineCommand, 4, kStateMachineCommand, kSubDeleteCommand},
    {cmd::kChangeParameter, 4, kStateMachineCommand, kSubChangeParameter},
    {cmd::kActiveTension, 4, kStateMachineCommand, kSubActiveTension},
    {cmd::kAreaDivision, 4, kStateMachineCommand, kSubAreaDivision},
    {cmd::kKnifeDrive, 4, kStateMachineCommand, kSubKnifeDrive},
    {cmd::kSewingSpeed, 4, kStateMachineCommand, kSubSewingSpeedCommand},
    {cmd::kPresserIncrement, 4, kStateMachineCommand, kSubPresserIncrement},
    {cmd::kMachineStop, 4, kStateMachineCommand, kSubMachineStop},
    {cmd::kFeedSpeed, 4, kStateMachineCommand, kSubFeedSpeedCommand},
    {cmd::kPresserLiftFeed, 4, kStateMachineCommand, kSubPresserLiftFeed},
    {cmd::kActiveTension2, 4, kStateMachineCommand, kSubActiveTension2},
    {cmd::kThicknessDetection, 4, kStateMachineCommand, kSubThicknessDetection},
    {cmd::kOption1, 4, kStateMachineCommand, kSubOption1},
    {cmd::kOption2, 4, kStateMachineCommand, kSubOption2},
    // machine commands 2
    {cmd::kMark1, 5, kStateMachineCommand, kSubMark1},
    {cmd::kMark2, 5, kStateMachineCommand, kSubMark2},
    {cmd::kColourChange, 5, kStateMachineCommand, kSubColourChange},
    {cmd::kEasingAmount, 5, kStateMachineCommand, kSubEasing},
    {cmd::kNeedleBarRotation, 5, kStateMachineCommand, kSubNeedleBarRotation},
    // perforation
    {cmd::kPerfSewingDirection, 6, kStateSewingChange, kSubSewingDirection},
    {cmd::kPerfSewingOrder, 6, kStateSewingChange, kSubSewingOrder},
    {cmd::kPerfExternalOutput, 6, kStateMachineCommand, kSubExternalOutput},
    {cmd::kPerfNeedleBarRotation, 6, kStateMachineCommand, kSubNeedleBarRotation},
    {cmd::kPerfCorrectionPoints, 6, kStateMachineCommand, kSubExternalOutput},
    {cmd::kPerfAutoPattern, 6, kStateMachineCommand, kSubNeedleBarRotation},
};

}  // namespace

// The pointer leads into the constant table and stays valid for the whole run. ApplyToolButtons
// passes 0 for a group with nothing down and counts on null coming back, so no entry may use id 0.
const ToolCommand* FindToolCommand(int id) {
  for (const ToolCommand& entry : kTable)
    if (entry.id == id) return &entry;
  return nullptr;
}

const ToolCommand* ToolCommands(int* count) {
  *count = static_cast<int>(std::size(kTable));
  return kTable;
}

}  // namespace sq5

namespace sq5 {
namespace {


// The sewing buttons in the column order of the table below.
constexpr int kSewingButtons[kSewingButtonCount] = {
    cmd::kPointSewing, cmd::kNormalSewing, cmd::kZigzagSewing, cmd::kSatinSewing,
    cmd::kAreaTatami,  cmd::kBackTack,     cmd::kFeed,         cmd::kMultipleSewing,
    cmd::kDeleteSewing, cmd::kStaggeredSewing, cmd::kRepeatInput, cmd::kHorizontalZigzag};

// The sewing kinds a new shape of each input button can carry; any other
// shape button, or none, allows every sewing button.
struct SewingRow {
  int shapeCommand;
  bool enabled[kSewingButtonCount];
};
// Each 1 stands at the index of its button in kSewingButtons: here 1, 2, 3, 9 and 11 allow normal,
// zigzag, satin, staggered and horizontal zigzag sewing. That order differs from kTable, where
// kDeleteSewing comes before kFeed, and a change to it has to be made in all three rows.
constexpr bool kOpen[kSewingButtonCount] = {0, 1, 1, 1, 0, 0, 0, 0, 0, 1, 0, 1};
constexpr bool kClosed[kSewingButtonCount] = {0, 1, 1, 1, 1, 0, 0, 0, 0, 1, 0, 1};
constexpr bool kCircle[kSewingButtonCount] = {0, 1, 1, 0, 1, 0, 0, 0, 0, 1, 0, 0};

// Null stands for a button without a row. SewingButtonEnabled reads that as no restriction, while
// SewingAllowedBehind reads it as no chain.
const bool* SewingRowOf(int shapeCommand) {
  switch (shapeCommand) {
    case cmd::kPolyline: case cmd::kArc: case cmd::kOpenSpline: case cmd::kOpenCompound:
      return kOpen;
    case cmd::kPolygon: case cmd::kClosedSpline: case cmd::kClosedCompound:
      return kClosed;
    case cmd::kCircle:
      return kCircle;
    default:
      return nullptr;
  }
}

// The shape-input buttons a sewing button chains behind.
bool IsShapeInputButton(int id) {
  // The range test rests on the numeric order of the ids, so renumbering them can change which
  // buttons chain. Point data is taken out by name, and it has no row in SewingRowOf either.
  return id >= cmd::kPolyline && id <= cmd::kOpenCompound && id != cmd::kPointData;
}

// Whether the sewing button `sewing` may follow a shape of the input
// button `shape` (the enable table above).
bool SewingAllowedBehind(int shape, int sewing) {
  const bool* row = SewingRowOf(shape);
  if (row == nullptr || sewing == 0) return false;
  for (int i = 0; i < kSewingButtonCount; ++i)
    if (kSewingButtons[i] == sewing) return row[i];
  return false;
}

bool IsPointGroupButton(int id) {
  return id == cmd::kMovePointGroup || id == cmd::kMovePointGroupKeys;
}

// Does nothing for a group with no button down, so the point selection is freed here just when a
// needle-point button really goes up. The slot is cleared last because the host call needs the old
// id.
void Release(int group) {
  if (g_CheckedToolCmd[group] == 0) return;
  HostSetButtonChecked(g_CheckedToolCmd[group], false);
  // A released needle-point button frees the point-group selection.
  if (group == 2) Editor().editCommands().FreePointSelection();
  g_CheckedToolCmd[group] = 0;
}

// The sewing buttons enabled by the row of the shape button still pressed
// (every button with none, or with `all`).
void ApplySewingEnables(bool all) {
  // Reads g_CheckedToolCmd[0] through SewingButtonEnabled, so that slot has to be up to date
  // first.
  for (int id : kSewingButtons) HostSetButtonEnabled(id, all || SewingButtonEnabled(id));
}

int CountCommands() {
  CVRD42KDoc* doc = GetEditDoc();
  return doc != nullptr ? static_cast<int>(doc->commandList.GetCount()) : 0;
}

bool HasSewing() {
  CVRD42KDoc* doc = GetEditDoc();
  return doc != nullptr && !doc->sewingList.IsEmpty();
}

// The effective needle-point display follows the tool unless the user's
// switch is on.
void FollowNeedlePointDisplay(bool selected) {
  if (g_NeedlePointDisplay != 0) return;
  const int wanted = selected && ToolShowsNeedlePoints() != 0 ? 1 : 0;
  if (g_ShowNeedlePoints == wanted) return;
  g_ShowNeedlePoints = wanted;
  HostRedraw();
}

}  // namespace

const bool* SewingButtonRow(int shapeCommand) { return SewingRowOf(shapeCommand); }

// With kCircle down, kSatinSewing is at index 3 and gives false, while kAreaTatami at index 4
// gives true. Ids that are not sewing buttons give true.
bool SewingButtonEnabled(int id) {
  const bool* row = SewingRowOf(g_CheckedToolCmd[0]);
  if (row == nullptr) return true;
  for (int i = 0; i < kSewingButtonCount; ++i)
    if (kSewingButtons[i] == id) return row[i];
  return true;
}

const int* SewingButtons() { return kSewingButtons; }

int ToolNameIndex(int code) {
  const SubToolRow* texts = FindSubToolRow(code);
  return texts != nullptr ? texts->nameIndex : -1;
}

std::string GuidanceText(int step) {
  std::string text = CurrentTool().StatusText(step);
  // The status pane's buffer holds 499 characters.
  if (text.size() > kPromptBufferSize - 1) text.resize(kPromptBufferSize - 1);
  return text;
}

void ShowModeTexts() {
  const auto name = [](int code) {
    const int index = ToolNameIndex(code);
    return index >= 0 ? std::string(TableTextAt(g_ToolNameTable, index)) : std::string();
  };
  HostSetBarField(kBarFieldModeName, name(g_SubTool));
  HostSetBarField(kBarFieldModeName2, name(g_SubTool2));
  HostShowGuidance(0);
}

int ToolShowsNeedlePoints() {
  return CurrentTool().NeedlePointDisplay() ? 1 : 0;
}

}  // namespace sq5

using sq5::FindToolCommand;

void ApplyToolButtons(int group, int result, int command) {
  using namespace sq5;
  // A release leaves the other groups alone: letting go of kPolyline while kSatinSewing is chained
  // to it keeps the sewing button down, and the loop from group 1 up then makes sewing the state.
  if (result != 0) {
    // Another group's button goes up, but a shape-input button and a
    // sewing button chain, whichever of the two is pressed first: a sewing
    // button pressed behind a shape-input button, or a shape-input button
    // pressed behind a lone sewing kind that its new shape can carry. A
    // shape button that replaces another shape button ends the chain.
    const bool chained =
        (group == 1 && IsShapeInputButton(g_CheckedToolCmd[0])) ||
        (group == 0 && result == 1 && IsShapeInputButton(command) &&
         SewingAllowedBehind(command, g_CheckedToolCmd[1]));
    // With kSatinSewing down, pressing kPolyline finds a 1 at index 3 of kOpen, so group 1 is
    // skipped and both buttons stay down. Pressing kCircle finds a 0 there and releases the sewing
    // button. When the sewing button is pressed second, the row is not consulted here.
    for (int other = 0; other < kToolGroupCount; ++other) {
      if (other == group || (chained && other == (group == 0 ? 1 : 0))) continue;
      Release(other);
    }
  }
  // Runs after the releases because it reads the shape slot they may have emptied. With result 0
  // all twelve buttons are enabled.
  if (group != 1) ApplySewingEnables(result == 0);
  // A transform or area operation in progress ends first.
  if ((g_ToolState >= kStateScale && g_ToolState <= kStateDeleteArea) ||
      (g_ToolState >= kStateCutSelection && g_ToolState <= kStateSewingOrderWindow))
    ResetToolState(2);
  SetToolState(kStateIdle, kNoSubTool, kNoSubTool);
  g_PerforationVariant = 0;
  const auto entryOf = [](int g) { return FindToolCommand(g_CheckedToolCmd[g]); };
  // A shape button takes precedence, and a chained sewing button goes into the second sub-tool:
  // kPolyline with kSatinSewing gives kStateShape, kSubPolyline and kSubSatin.
  if (const ToolCommand* shape = entryOf(0)) {
    const ToolCommand* sewing = entryOf(1);
    SetToolState(shape->state, shape->subTool, sewing != nullptr ? sewing->subTool : kNoSubTool);
  } else {
    // With no shape button down, the lowest group that has one decides, and the break ends the
    // search.
    for (int g = 1; g < kToolGroupCount; ++g) {
      const ToolCommand* entry = entryOf(g);
      if (entry == nullptr) continue;
      SetToolState(entry->state, entry->subTool);
      // The perforation entries reuse sub-tools of other groups, so the variant and the two mode
      // flags tell them apart; kPerfAutoPattern, for example, has the same pair as
      // kPerfNeedleBarRotation but variant 0 instead of 1.
      if (g == 6) {
        const int id = entry->id;
        g_PerforationVariant = id == cmd::kPerfAutoPattern ? 0 : 1;
        if (id == cmd::kPerfCorrectionPoints) g_CorrectionPointMode = 1;
        if (id == cmd::kPerfAutoPattern) g_AutoPerforationMode = 1;
      }
      break;
    }
  }
  ShowModeTexts();
}

// Toggles without asking CanSelectTool, so a caller that must respect missing sewing data asks
// first, as RunToolCommand does. With kArc down, pressing kCircle gives 2, and pressing kCircle
// again gives 0. A group out of range gives 2 with nothing changed.
int SelectTool(int group, int id) {
  using namespace sq5;
  if (group < 0 || group >= kToolGroupCount) return 2;
  if (g_CheckedToolCmd[3] == cmd::kChangeFeedSpeed) HostRedraw();
  EmptySelectionLists();
  HostRedraw();
  // Any id but the two point-group ones frees the point selection before the toggle. A press of
  // either of those two with nothing down in group 2 gets past the later check as well.
  if (!IsPointGroupButton(id)) Editor().editCommands().FreePointSelection();
  if (group >= 4) g_ToolPickPending = 0;
  const int pressed = g_CheckedToolCmd[group];
  int result;
  if (pressed == 0) {
    result = 1;
  } else if (pressed == id) {
    result = 0;
  } else {
    HostSetButtonChecked(pressed, false);
    result = 2;
  }
  g_CheckedToolCmd[group] = result == 0 ? 0 : id;
  HostSetButtonChecked(id, result != 0);
  // Releasing or replacing a needle-point button frees the point-group
  // selection.
  if (group == 2 && result != 1) Editor().editCommands().FreePointSelection();
  ApplyToolButtons(group, result, id);
  ResetPointInputState(result != 0 ? 1 : 0);
  CancelFunction(0);
  // Comes after ApplyToolButtons because it asks the current tool, which that call has just set.
  FollowNeedlePointDisplay(result != 0);
  g_ToolPickPending = 0;
  g_PointerOnNeedle = 0;
  sq5::PublishCommandsChanged();
  sq5::Publish(sq5::Notice::ToolChanged, sq5::kToolSelection);
  return result;
}

void ReleaseAllTools(int keep) {
  using namespace sq5;
  // Worked out before any write, as IsCommandMoveCopy reads the g_ToolState and g_SubTool that are
  // cleared below. Keeping covers those two alone: the second sub-tool, the buttons and the bar
  // texts are reset either way.
  const bool keepState =
      keep == 1 && (g_ToolState == kStateCutSelection || g_ToolState == kStateCopySelection ||
                    IsCommandMoveCopy());
  if (!keepState) {
    g_ToolState = kStateIdle;
    g_SubTool = kNoSubTool;
  }
  g_SubTool2 = kNoSubTool;
  for (int group = 0; group < kToolGroupCount; ++group) Release(group);
  HostLockToolbars(0);
  ApplySewingEnables(true);
  HostSetBarField(kBarFieldModeName, "");
  HostSetBarField(kBarFieldModeName2, "");
  HostShowGuidance(-1);
  FollowNeedlePointDisplay(false);
  sq5::Publish(sq5::Notice::ToolChanged, sq5::kToolSelection);
}

// Groups other than 2 and 4 get 0 unless the id is already down, so callers must test the group
// before taking 0 as a refusal. Without a document there is no sewing, and a new press gets 0.
int CanSelectTool(int group, int id) {
  using sq5::CountCommands;
  using sq5::HasSewing;
  // Releasing a pressed button is always allowed.
  if (g_CheckedToolCmd[group] == id) return 1;
  if (group == 2) return HasSewing() ? 1 : 0;
  if (group == 4) {
    if (!HasSewing()) return 0;
    if (id == cmd::kDeleteMachineCommand || id == cmd::kChangeParameter)
      return CountCommands() > 0 ? 1 : 0;
    return 1;
  }
  return 0;
}

// True says that the id belongs to a tool, not that one started: a refused press also gives true.
bool RunToolCommand(int id) {
  const sq5::ToolCommand* entry = FindToolCommand(id);
  if (entry == nullptr) return false;
  // A needle-point or command tool needs sewing data (and the command
  // delete and parameter change need commands): otherwise nothing happens.
  if ((entry->group == 2 || entry->group == 4) && CanSelectTool(entry->group, id) == 0)
    return true;
  const int selected = SelectTool(entry->group, id) != 0 ? 1 : 0;
  // The tool of the button starts (or, released, tidies up) its own work;
  // a sewing button chained behind a shape button starts the sewing's.
  sq5::Tool& tool = sq5::ToolAt(entry->state, entry->subTool);
  // The entry's own pair finds the tool because the current one can differ. With kPolyline down
  // and kSatinSewing pressed, g_ToolState is kStateShape while the entry leads to kStateSewing and
  // kSubSatin; after a release, g_ToolState has already been derived anew.
  if (selected) tool.Begin(id);
  else tool.End(id);
  // The step the tool starts in is the one a cancel returns it to.
  if (selected) g_ToolStepCopy = g_ToolStep;
  return true;
}
