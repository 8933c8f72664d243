#include "view/tool_selector.h"

#include <algorithm>
#include <iterator>

#include "app/command_ids.h"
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

using sq5::FindToolCommand;

void ApplyToolButtons() {
  const auto subOf = [](int group) {
    const sq5::ToolCommand* entry = FindToolCommand(g_CheckedToolCmd[group]);
    return entry;
  };
  const sq5::ToolCommand* shape = subOf(0);
  const sq5::ToolCommand* sewing = subOf(1);
  if (shape != nullptr) {
    sq5::SetToolState(shape->state, shape->subTool, sewing != nullptr ? sewing->subTool : 0);
    return;
  }
  for (int group = 1; group < kToolGroupCount; ++group) {
    if (const sq5::ToolCommand* entry = subOf(group)) {
      sq5::SetToolState(entry->state, entry->subTool);
      return;
    }
  }
  sq5::SetToolState(0, 0);
}

int SelectTool(int group, int id) {
  if (group < 0 || group >= kToolGroupCount) return 0;
  int result;
  if (g_CheckedToolCmd[group] == id) {
    sq5::HostSetButtonChecked(id, false);
    g_CheckedToolCmd[group] = 0;
    result = 0;
  } else {
    result = g_CheckedToolCmd[group] != 0 ? 2 : 1;
    if (g_CheckedToolCmd[group] != 0)
      sq5::HostSetButtonChecked(g_CheckedToolCmd[group], false);
    g_CheckedToolCmd[group] = id;
    sq5::HostSetButtonChecked(id, true);
    // A shape button may stay down together with a sewing button; every
    // other combination releases the other groups.
    for (int other = 0; other < kToolGroupCount; ++other) {
      if (other == group || g_CheckedToolCmd[other] == 0) continue;
      if ((group == 0 && other == 1) || (group == 1 && other == 0)) continue;
      sq5::HostSetButtonChecked(g_CheckedToolCmd[other], false);
      g_CheckedToolCmd[other] = 0;
    }
  }
  ApplyToolButtons();
  g_ToolPickPending = 0;
  return result;
}

void ReleaseAllTools(int /*flag*/) {
  for (int& checked : g_CheckedToolCmd) {
    if (checked != 0) sq5::HostSetButtonChecked(checked, false);
    checked = 0;
  }
  ApplyToolButtons();
}

int CanSelectTool(int /*group*/, int /*id*/) { return 1; }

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
    default:
      break;
  }
}

}  // namespace

bool RunToolCommand(int id) {
  const sq5::ToolCommand* entry = FindToolCommand(id);
  if (entry == nullptr) return false;
  const bool asks = entry->group == 2 || id == cmd::kScaleReferencePoint ||
                    id == cmd::kPresserHeight || id == cmd::kDeleteMachineCommand ||
                    id == cmd::kChangeParameter;
  if (asks && CanSelectTool(entry->group, id) == 0) return true;
  const int selected = SelectTool(entry->group, id) != 0 ? 1 : 0;
  ExtraWork(id, selected);
  return true;
}
