#include "view/tool_selector.h"
#include "view/snap.h"

#include <algorithm>
#include <optional>
#include <string>
#include <iterator>

#include "app/command_ids.h"
#include "app/document.h"
#include "app/editor_globals.h"
#include "app/message_tables.h"
#include "view/click_selection.h"
#include "view/command_router.h"
#include "view/editor_context.h"
#include "view/identical_points.h"
#include "view/paint_state.h"
#include "view/tool_fallbacks.h"
#include "view/tool_host.h"
#include "view/tool_table.h"
#include "view/view_globals.h"

namespace cmd = sq5::cmd;

namespace sq5 {
namespace {

constexpr ToolCommand kTable[] = {
    // shape input
    {cmd::kPolyline, 0, 100, 1},
    {cmd::kArc, 0, 100, 3},
    {cmd::kCircle, 0, 100, 2},
    {cmd::kPolygon, 0, 100, 4},
    {cmd::kOpenSpline, 0, 100, 5},
    {cmd::kClosedSpline, 0, 100, 6},
    {cmd::kPointData, 0, 100, 9},
    {cmd::kClosedCompound, 0, 100, 7},
    {cmd::kOpenCompound, 0, 100, 8},
    {cmd::kAddShapePoint, 0, 100, 10},
    {cmd::kMoveShapePoint, 0, 100, 12},
    {cmd::kDeleteShapePoint, 0, 100, 11},
    {cmd::kSplitShape, 0, 100, 13},
    {cmd::kOffsetShape, 0, 100, 14},
    {cmd::kChangeShapeKind, 0, 100, 15},
    {cmd::kCornerArc, 0, 100, 16},
    // sewing input
    {cmd::kPointSewing, 1, 110, 21},
    {cmd::kNormalSewing, 1, 110, 23},
    {cmd::kZigzagSewing, 1, 110, 24},
    {cmd::kSatinSewing, 1, 110, 22},
    {cmd::kAreaTatami, 1, 110, 25},
    {cmd::kBackTack, 1, 110, 27},
    {cmd::kDeleteSewing, 1, 110, 29},
    {cmd::kFeed, 1, 110, 20},
    {cmd::kMultipleSewing, 1, 110, 33},
    {cmd::kStaggeredSewing, 1, 110, 34},
    {cmd::kRepeatInput, 1, 110, 35},
    {cmd::kHorizontalZigzag, 1, 110, 36},
    // needle points
    {cmd::kDeleteNeedlePoint, 2, 120, 40},
    {cmd::kMoveNeedlePoint, 2, 120, 41},
    {cmd::kAddNeedlePoint, 2, 120, 42},
    {cmd::kJoinPointSewing, 2, 120, 43},
    {cmd::kPointSewingSpeed, 2, 120, 44},
    {cmd::kSplitSewingElement, 2, 120, 45},
    {cmd::kMovePointGroup, 2, 120, 48},
    {cmd::kMovePointGroupKeys, 2, 120, 48},
    {cmd::kSplitFeedElement, 2, 120, 49},
    // sewing change
    {cmd::kChangeSewingOrder, 3, 130, 50},
    {cmd::kChangeSewingAttributes, 3, 130, 51},
    {cmd::kChangeSewingPitch, 3, 130, 52},
    {cmd::kChangeSewingSpeed, 3, 130, 53},
    {cmd::kChangeFeedSpeed, 3, 130, 54},
    {cmd::kChangeSewingDirection, 3, 130, 56},
    {cmd::kDeleteIdenticalPoints, 3, 130, 57},
    // machine commands 1
    {cmd::kSecondOrigin, 4, 140, 101},
    {cmd::kScaleReferencePoint, 4, 140, 100},
    {cmd::kStop, 4, 140, 102},
    {cmd::kThreadTrim, 4, 140, 103},
    {cmd::kClampReverse, 4, 140, 104},
    {cmd::kPresserHeight, 4, 140, 105},
    {cmd::kExternalOutput, 4, 140, 107},
    {cmd::kExternalInput, 4, 140, 108},
    {cmd::kDelay, 4, 140, 109},
    {cmd::kOneRotation, 4, 140, 106},
    {cmd::kThirdTension, 4, 140, 110},
    {cmd::kDeleteMachineCommand, 4, 140, 114},
    {cmd::kChangeParameter, 4, 140, 115},
    {cmd::kActiveTension, 4, 140, 116},
    {cmd::kAreaDivision, 4, 140, 117},
    {cmd::kKnifeDrive, 4, 140, 118},
    {cmd::kSewingSpeed, 4, 140, 122},
    {cmd::kPresserIncrement, 4, 140, 120},
    {cmd::kMachineStop, 4, 140, 121},
    {cmd::kFeedSpeed, 4, 140, 123},
    {cmd::kPresserLiftFeed, 4, 140, 126},
    {cmd::kActiveTension2, 4, 140, 127},
    {cmd::kThicknessDetection, 4, 140, 128},
    {cmd::kOption1, 4, 140, 129},
    {cmd::kOption2, 4, 140, 130},
    // machine commands 2
    {cmd::kMark1, 5, 140, 112},
    {cmd::kMark2, 5, 140, 113},
    {cmd::kColourChange, 5, 140, 111},
    {cmd::kEasingAmount, 5, 140, 119},
    {cmd::kNeedleBarRotation, 5, 140, 124},
    // perforation
    {cmd::kPerfSewingDirection, 6, 130, 56},
    {cmd::kPerfSewingOrder, 6, 130, 50},
    {cmd::kPerfExternalOutput, 6, 140, 107},
    {cmd::kPerfNeedleBarRotation, 6, 140, 124},
    {cmd::kPerfCorrectionPoints, 6, 140, 107},
    {cmd::kPerfAutoPattern, 6, 140, 124},
};

bool NoCurrent() { return false; }

}  // namespace

bool (*g_CurrentIsShape)() = NoCurrent;
bool (*g_CurrentIsListedSewing)() = NoCurrent;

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

// Name, guidance block and whether the block holds one text per step, by
// sub-tool code.
struct SubToolTexts {
  int code;
  int nameIndex;  // -1: no name
  int guidance;   // text block, 0: none
  bool indexed;
};

constexpr SubToolTexts kSubToolTexts[] = {
    {1, 0, 10100, false},   {2, 2, 10120, false},   {3, 1, 10110, true},
    {4, 3, 10130, false},   {5, 4, 10140, false},   {6, 5, 10150, false},
    {7, 6, 10170, true},    {8, 7, 10180, true},    {9, 8, 10160, false},
    {10, 9, 10190, true},   {11, 11, 10210, true},  {12, 10, 10200, true},
    {13, 12, 10220, true},  {14, 13, 10230, true},  {15, 14, 10240, true},
    {16, 15, 10250, true},  {20, 23, 10340, false}, {21, 16, 10260, false},
    {22, 20, 10290, true},  {23, 17, 10270, false}, {24, 18, 10280, false},
    {25, 21, 10310, true},  {27, 22, 10320, false}, {29, 27, 10330, false},
    {33, 24, 10350, false}, {34, 19, 10360, false}, {35, 25, 10370, false},
    {36, 26, 10300, true},  {40, 30, 10380, false}, {41, 29, 10390, true},
    {42, 28, 10400, true},  {43, 31, 10430, true},  {44, 32, 10410, false},
    {45, 33, 10420, true},  {46, -1, 10440, true},  {47, 34, 10450, true},
    {48, 35, 0, false},     {49, -1, 10583, true},  {50, 36, 10460, true},
    {51, 37, 10470, false}, {52, 38, 10480, false}, {53, 39, 10490, false},
    {54, 40, 10500, false}, {56, 41, 10510, false}, {57, 42, 0, false},
    {100, 44, 10530, false}, {101, 43, 10520, false}, {102, 45, 10570, true},
    {103, 46, 10570, true}, {104, 47, 10570, true}, {105, 48, 10540, false},
    {106, 54, 10570, true}, {107, 49, 10570, true}, {108, 50, 10570, true},
    {109, 53, 10570, true}, {110, 55, 10570, true}, {111, 56, 10570, true},
    {112, 51, 10570, true}, {113, 52, 10570, true}, {114, 62, 10550, false},
    {115, 61, 10560, false}, {116, 57, 10570, true}, {117, 58, 10570, true},
    {118, 59, 10570, true}, {119, 60, 10570, true}, {120, 63, 10570, true},
    {121, 64, 10570, true}, {122, 65, 10570, true}, {123, 66, 10570, true},
    {124, 67, 10570, true}, {125, -1, 10580, true}, {126, 68, 10570, true},
    {127, 69, 10570, true}, {128, 70, 10570, true}, {129, 71, 10570, true},
    {130, 72, 10570, true}, {131, -1, 10586, true},
};

const SubToolTexts* TextsOf(int code) {
  for (const SubToolTexts& entry : kSubToolTexts)
    if (entry.code == code) return &entry;
  return nullptr;
}

const TextTable* GuidanceBlock(int block) {
  if (block == 10583) return &g_NeedlePointAddGuidance;
  if (block == 10586) return &g_CommandMoveGuidance;
  if (block == 10610) return &g_SewingPasteGuidance;
  if (block == 10620) return &g_MoveRotateGuidance;
  const int i = (block - 10100) / 10;
  if (block < 10100 || (block - 10100) % 10 != 0 || i >= kGuidanceTableCount) return nullptr;
  return &g_GuidanceTables[i];
}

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
constexpr bool kOpen[kSewingButtonCount] = {0, 1, 1, 1, 0, 0, 0, 0, 0, 1, 0, 1};
constexpr bool kClosed[kSewingButtonCount] = {0, 1, 1, 1, 1, 0, 0, 0, 0, 1, 0, 1};
constexpr bool kCircle[kSewingButtonCount] = {0, 1, 1, 0, 1, 0, 0, 0, 0, 1, 0, 0};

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

bool SewingButtonEnabled(int id) {
  const bool* row = SewingRowOf(g_CheckedToolCmd[0]);
  if (row == nullptr) return true;
  for (int i = 0; i < kSewingButtonCount; ++i)
    if (kSewingButtons[i] == id) return row[i];
  return true;
}

const int* SewingButtons() { return kSewingButtons; }

int ToolNameIndex(int code) {
  const SubToolTexts* texts = TextsOf(code);
  return texts != nullptr ? texts->nameIndex : -1;
}

std::string GuidanceText(int step) {
  const TextTable* table = nullptr;
  int index = 0;
  if (const SubToolTexts* texts = TextsOf(g_SubTool)) {
    if (texts->guidance == 0) return std::string();
    table = GuidanceBlock(texts->guidance);
    index = texts->indexed ? step : 0;
  } else if (g_ToolState == 30 || g_ToolState == 40) {
    table = GuidanceBlock(g_ToolState == 30 ? 10610 : 10620);
    index = step;
  }
  if (table == nullptr) return std::string();
  std::string text = TableTextAt(*table, index);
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
  if (const std::optional<int> shown = CurrentTool().NeedlePointDisplay()) return *shown;
  return FallbackNeedlePointDisplay();
}

}  // namespace sq5

using sq5::FindToolCommand;

void ApplyToolButtons(int group, int result, int command) {
  using namespace sq5;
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
    for (int other = 0; other < kToolGroupCount; ++other) {
      if (other == group || (chained && other == (group == 0 ? 1 : 0))) continue;
      Release(other);
    }
  }
  if (group != 1) ApplySewingEnables(result == 0);
  // A transform or area operation in progress ends first.
  if ((g_ToolState >= 10 && g_ToolState <= 14) || (g_ToolState >= 20 && g_ToolState <= 23))
    ResetToolState(2);
  SetToolState(0, 0, 0);
  g_PerforationVariant = 0;
  const auto entryOf = [](int g) { return FindToolCommand(g_CheckedToolCmd[g]); };
  if (const ToolCommand* shape = entryOf(0)) {
    const ToolCommand* sewing = entryOf(1);
    SetToolState(shape->state, shape->subTool, sewing != nullptr ? sewing->subTool : 0);
  } else {
    for (int g = 1; g < kToolGroupCount; ++g) {
      const ToolCommand* entry = entryOf(g);
      if (entry == nullptr) continue;
      SetToolState(entry->state, entry->subTool);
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

int SelectTool(int group, int id) {
  using namespace sq5;
  if (group < 0 || group >= kToolGroupCount) return 2;
  if (g_CheckedToolCmd[3] == cmd::kChangeFeedSpeed) HostRedraw();
  EmptySelectionLists();
  HostRedraw();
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
  FollowNeedlePointDisplay(result != 0);
  g_ToolPickPending = 0;
  g_PointerOnNeedle = 0;
  Editor().infoWindows().RefreshCommandInfo();
  Editor().inputAids().ToolSelectionChanged();
  return result;
}

void ReleaseAllTools(int keep) {
  using namespace sq5;
  const bool keepState =
      keep == 1 && (g_ToolState == 20 || g_ToolState == 21 ||
                    (g_ToolState == 140 && (g_SubTool == 125 || g_SubTool == 131)));
  if (!keepState) {
    g_ToolState = 0;
    g_SubTool = 0;
  }
  g_SubTool2 = 0;
  for (int group = 0; group < kToolGroupCount; ++group) Release(group);
  HostLockToolbars(0);
  ApplySewingEnables(true);
  HostSetBarField(kBarFieldModeName, "");
  HostSetBarField(kBarFieldModeName2, "");
  HostShowGuidance(-1);
  FollowNeedlePointDisplay(false);
  Editor().inputAids().ToolSelectionChanged();
}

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

namespace {

bool PickIfShapeIn110() {
  return sq5::g_CurrentIsShape() && g_ToolState == 110;
}

void ExtraWork(int id, int selected) {
  using sq5::g_CurrentIsListedSewing;
  using sq5::g_CurrentIsShape;
  switch (id) {
    case cmd::kClosedCompound:
    case cmd::kOpenCompound:
      if (selected) g_PickedElementCount = 0;
      break;
    case cmd::kAddShapePoint:
    case cmd::kMoveShapePoint:
    case cmd::kDeleteNeedlePoint:
    case cmd::kMoveNeedlePoint:
    case cmd::kAddNeedlePoint:
    case cmd::kSplitFeedElement:
      if (selected) g_ToolStep = 2;
      break;
    case cmd::kDeleteShapePoint:
      if (selected) { ++g_NeedlePointSelectionCleared; g_ToolStep = 2; }
      break;
    case cmd::kSplitShape:
      if (selected) { g_ToolStep = 1; g_ToolPickPending = g_CurrentIsShape(); }
      break;
    case cmd::kOffsetShape:
      if (selected) g_ToolPickPending = g_CurrentIsShape();
      break;
    case cmd::kChangeShapeKind:
      if (selected) { g_InputPointCount = 0; g_ToolPickPending = g_CurrentIsShape(); }
      break;
    case cmd::kCornerArc:
    case cmd::kSecondOrigin:
    case cmd::kScaleReferencePoint:
      if (selected) g_ToolPickPending = 0;
      break;
    case cmd::kNormalSewing:
    case cmd::kZigzagSewing:
    case cmd::kMultipleSewing:
    case cmd::kStaggeredSewing:
      if (selected) g_ToolPickPending = PickIfShapeIn110();
      break;
    case cmd::kSatinSewing:
    case cmd::kAreaTatami:
    case cmd::kHorizontalZigzag:
      if (selected) {
        g_ToolStep = 1;
        g_PickedElementCount = 0;
        if (id != cmd::kAreaTatami) g_ToolPickCount = 0;
        if (PickIfShapeIn110()) g_ToolPickPending = 1;
        else if (g_ToolState == 100) g_TwoOutlineShapeTool = g_SubTool;
      }
      break;
    case cmd::kBackTack:
    case cmd::kDeleteSewing:
    case cmd::kChangeSewingAttributes:
    case cmd::kChangeSewingPitch:
    case cmd::kChangeSewingSpeed:
    case cmd::kChangeSewingDirection:
    case cmd::kPerfSewingDirection:
      if (selected) g_ToolPickPending = g_CurrentIsListedSewing();
      break;
    case cmd::kJoinPointSewing:
    case cmd::kPointSewingSpeed:
      g_ToolPickPending = 0; g_PickedElementCount = 0; g_ToolPickCount = 0;
      break;
    case cmd::kSplitSewingElement: g_ToolPickPending = 0; break;
    case cmd::kMovePointGroup:
    case cmd::kMovePointGroupKeys:
      if (selected) g_ToolStep = 2;
      g_ToolPickPending = 0;
      if (id == cmd::kMovePointGroupKeys) g_ToolPickCount = 0;
      break;
    case cmd::kChangeSewingOrder:
    case cmd::kPerfSewingOrder:
      if (selected) {
        g_ToolStep = 1;
        if (g_CurElementKind == 2) {
          if (g_CurrentIsListedSewing()) g_ToolPickPending = 1;
          else g_CurElementKind = 0;
        }
      }
      break;
    case cmd::kPresserHeight:
      if (selected) { g_ToolPickCount = 0; g_ToolPickPending = 0; g_CommandParamPending = 1; }
      break;
    case cmd::kDeleteMachineCommand:
      if (selected) g_PickedElementCount = 0;
      break;
    case cmd::kChangeParameter:
      // The change goes through the command information window, which
      // lives while the tool is selected.
      if (selected) {
        sq5::HostShowGuidance(0);
        SetPointerActive(1);
        sq5::Editor().infoWindows().OpenCommandInfoForChange();
        g_ToolPickPending = 0;
      } else {
        OnCancelFunction();
      }
      break;
    default:
      break;
  }
}

}  // namespace

bool RunToolCommand(int id) {
  const sq5::ToolCommand* entry = FindToolCommand(id);
  if (entry == nullptr) return false;
  // A needle-point or command tool needs sewing data (and the command
  // delete and parameter change need commands): otherwise nothing happens.
  if ((entry->group == 2 || entry->group == 4) && CanSelectTool(entry->group, id) == 0)
    return true;
  const int selected = SelectTool(entry->group, id) != 0 ? 1 : 0;
  ExtraWork(id, selected);
  // The step the tool starts in is the one a cancel returns it to.
  if (selected) g_ToolStepCopy = g_ToolStep;
  return true;
}
