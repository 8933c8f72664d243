#include "view/command_router.h"
#include "view/input_status.h"

#include <algorithm>
#include <map>
#include <utility>

#include "app/command_ids.h"
#include "app/current_setting_block.h"
#include "app/editor_globals.h"
#include "app/document.h"
#include "app/message_ids.h"
#include "app/notifications.h"
#include "view/click_selection.h"
#include "view/bar_commands.h"
#include "view/bar_preview.h"
#include "view/identical_points.h"
#include "view/input_dispatch.h"
#include "view/editor_context.h"
#include "view/paint_state.h"
#include "view/reference_spins.h"
#include "view/snap.h"
#include "view/tool_host.h"
#include "view/tool_ids.h"
#include "view/tool_selector.h"
#include "view/tool_table.h"
#include "view/view_globals.h"

namespace sq5 {

namespace {

std::map<int, CommandHandler>& Handlers() {
  static std::map<int, CommandHandler> handlers;
  return handlers;
}

bool DocumentHasSewing() {
  CVRD42KDoc* doc = GetEditDoc();
  return doc != nullptr && !doc->sewingList.IsEmpty();
}

// The easing-amount dialog (SB_ISEKOMI1_DLG) of command 1299.
constexpr int kEasingAmountDialog = 215;

// Position dialogs of the insertion family, by how their radios map.
enum class RadioMap { Direct, Five, FeedFour, SpeedFour, Always4, Unchanged };

struct Insertion {
  int id;
  RadioMap map;
  int paramPending;
};

constexpr Insertion kInsertions[] = {
    {cmd::kStop, RadioMap::Direct, 1},
    {cmd::kExternalOutput, RadioMap::Direct, 1},
    {cmd::kExternalInput, RadioMap::Direct, 1},
    {cmd::kDelay, RadioMap::Direct, 1},
    {cmd::kColourChange, RadioMap::Direct, 1},
    {cmd::kPerfExternalOutput, RadioMap::Direct, 1},
    {cmd::kThreadTrim, RadioMap::Direct, 0},
    {cmd::kClampReverse, RadioMap::Direct, 0},
    {cmd::kMark1, RadioMap::Direct, 0},
    {cmd::kMark2, RadioMap::Direct, 0},
    {cmd::kOneRotation, RadioMap::Direct, 0},
    {cmd::kThirdTension, RadioMap::Direct, 0},
    {cmd::kAreaDivision, RadioMap::Direct, 0},
    {cmd::kKnifeDrive, RadioMap::Direct, 0},
    {cmd::kActiveTension, RadioMap::Five, 1},
    {cmd::kActiveTension2, RadioMap::Five, 1},
    {cmd::kNeedleBarRotation, RadioMap::Five, 1},
    {cmd::kPerfNeedleBarRotation, RadioMap::Five, 1},
    {cmd::kPresserIncrement, RadioMap::Five, 1},
    {cmd::kMachineStop, RadioMap::Five, 1},
    {cmd::kThicknessDetection, RadioMap::Five, 1},
    {cmd::kOption1, RadioMap::Five, 1},
    {cmd::kOption2, RadioMap::Five, 1},
    {cmd::kFeedSpeed, RadioMap::FeedFour, 1},
    {cmd::kPresserLiftFeed, RadioMap::FeedFour, 1},
    {cmd::kSewingSpeed, RadioMap::SpeedFour, 1},
    {cmd::kEasingAmount, RadioMap::Always4, 1},
    {cmd::kPerfAutoPattern, RadioMap::Unchanged, 1},
};

const Insertion* FindInsertion(int id) {
  for (const Insertion& entry : kInsertions)
    if (entry.id == id) return &entry;
  return nullptr;
}

// The automatic perforation pattern's mode lasts as long as its command:
// its dialog ends it whatever the outcome, so that the command tools show
// their needle points again.
struct AutoPerforationModeEnds {
  explicit AutoPerforationModeEnds(int id) : ends(id == cmd::kPerfAutoPattern) {}
  ~AutoPerforationModeEnds() {
    if (ends) g_AutoPerforationMode = 0;
  }
  bool ends;
};

// The family's handler: position dialog, then the tool waits for the pick.
void RunInsertion(int id) {
  const ToolCommand* tool = FindToolCommand(id);
  if (tool == nullptr) return;
  const AutoPerforationModeEnds perforationMode(id);
  if (!g_PointerActive) {
    if (!DocumentHasSewing()) return;
    SelectTool(tool->group, id);
    SetPointerActive(1);
  }
  g_CommandInsertPosition = 0;
  HostShowGuidance(0);
  if (HostRunDialog(id) != 1) {
    SetPointerActive(0);
    SelectTool(tool->group, id);
    return;
  }
  const int radio = g_CommandInsertPosition;
  const int code = InsertPositionCode(id, radio);
  const Insertion* entry = FindInsertion(id);
  if (code >= 0) g_CommandInsertPosition = code;
  if (id == cmd::kEasingAmount && g_EasingOption == 0) {
    // "All elements": the amount is asked at once and set on every sewing
    // element; Cancel releases the tool.
    if (HostRunDialog(kEasingAmountDialog) != 1) {
      SetPointerActive(0);
      SelectTool(tool->group, id);
      return;
    }
    g_ToolPickPending = 0;
    g_CommandParamPending = entry->paramPending;
    Editor().editCommands().SetEasingOnAllElements();
    return;
  }
  // Positions after a machine-control command or at a feed point leave no
  // current element.
  const bool clears =
      (entry->map == RadioMap::Direct && code == 3) ||
      (entry->map == RadioMap::Five && radio == 4) ||
      ((entry->map == RadioMap::FeedFour || entry->map == RadioMap::SpeedFour) &&
       (radio == 2 || radio == 3));
  if (clears) g_CurElementKind = 0;
  // The presser lift starts without a feed picked.
  if (id == cmd::kPresserLiftFeed) g_WholeFeedPicked = 0;
  g_ToolPickPending = 0;
  g_CommandParamPending = entry->paramPending;
  // The coordinate window starts the tool's list, the element window shows
  // the current element (none after a position that clears it).
  Editor().inputAids().ResetKeyboardRows(0);
  sq5::PublishCurrentElementChanged();
  HostShowGuidance(1);
  HostRedraw();
}

void OnMoveOrigin() {
  CancelFunction(1);
  ReleaseAllTools(0);
  SetToolState(kStateMoveOrigin, kNoSubTool);
  HostShowPrompt(10);
}

void OnSecondOrigin() {
  // A document holds at most one second origin: message 102 otherwise.
  CVRD42KDoc* doc = GetEditDoc();
  if (doc != nullptr) {
    for (CMachine* command : doc->commandList) {
      if (command != nullptr && command->kind == 1) {
        HostMessage(kMsgSecondOriginEntered);
        return;
      }
    }
  }
  RunToolCommand(cmd::kSecondOrigin);
}

const std::vector<int> kViewCommands = {
    cmd::kDeviceSettings, cmd::kPitchLimits, cmd::kModelResolution, cmd::kEditSize,
    cmd::kClampReverseSettings, cmd::kDelete, cmd::kNeedlePointOrder, cmd::kElementOrder,
    cmd::kSewingConditions, cmd::kHelpContents, cmd::kDigitizerInput, cmd::kKeyboardInput,
    cmd::kScale, cmd::kRotate, cmd::kMirror, cmd::kTranslate, cmd::kShowExtents, cmd::kZoomIn,
    cmd::kZoomOut, cmd::kZoomInitial, cmd::kRedisplay, cmd::kShapeBar, cmd::kSewingBar,
    cmd::kNeedlePointBar, cmd::kCommandBar1, cmd::kFdInput, cmd::kFdOutput, cmd::kRomInput,
    cmd::kRomTransfer, cmd::kRomDelete, cmd::kPointerFirst, cmd::kPointerPrevious,
    cmd::kPointerLast, cmd::kPointerNext, cmd::kHdInput, cmd::kHdOutput, cmd::kFileClose,
    cmd::kFileSaveAs, cmd::kSewingChangeBar, cmd::kVersion, cmd::kScaleBar,
    cmd::kKeyboardDialogToggle, cmd::kNeedlePoints, cmd::kRomDataList, cmd::kElementInfo,
    cmd::kCancelFunction, cmd::kPrintPreview, cmd::kPageSetup, cmd::kAddSubPattern,
    cmd::kManagementInfo, cmd::kHexFileInput, cmd::kHexFileTransfer, cmd::kCommandInfo,
    cmd::kMediaInput, cmd::kMediaOutput, cmd::kTemplateInput, cmd::kImportBitmap,
    cmd::kOnlineConnection, cmd::kCommandBar2, cmd::kLayers, cmd::kDisplayConditions,
    cmd::kNeedlePointTrace, cmd::kMoveOrigin, cmd::kReverseSewingDirection,
    cmd::kMoveNeedlePointsPopup, cmd::kSewingOrderDialog, cmd::kDxfExport, cmd::kPerforationBar,
    cmd::kFileNew, cmd::kFileOpen, cmd::kFileSave, cmd::kFilePrint, cmd::kEditCopy, cmd::kEditCut,
    cmd::kEditPaste, cmd::kEditUndo, cmd::kEditRedo, cmd::kHelpSearch,
    // the frame's own commands and the framework's
    cmd::kToolbars, cmd::kAppExit, cmd::kStatusBar, cmd::kHelp, cmd::kNextPane};

}  // namespace

void OnPerfCorrectionPoints() {
  if (g_PointerActive) {
    OnCancelFunction();
    return;
  }
  if (!DocumentHasSewing()) return;
  SelectTool(6, cmd::kPerfCorrectionPoints);
  SetPointerActive(1);
  g_CorrectionPointMode = 1;
  g_CommandInsertPosition = 1;
  sq5::PublishCurrentElementChanged();
  g_CommandParamPending = 1;
  g_ToolPickPending = 0;
  HostShowGuidance(2);
  HostRedraw();
}

void RegisterCommandHandler(int id, CommandHandler handler) {
  Handlers()[id] = std::move(handler);
}

bool HasCommandHandler(int id) { return Handlers().count(id) != 0; }

namespace {
std::map<int, SpinHandler>& SpinHandlers() {
  static std::map<int, SpinHandler> handlers;
  return handlers;
}
}  // namespace

void RegisterSpinHandler(int id, SpinHandler handler) {
  SpinHandlers()[id] = std::move(handler);
}

bool RouteSpin(int id, int delta) {
  auto it = SpinHandlers().find(id);
  if (it == SpinHandlers().end() || !it->second) return false;
  it->second(delta);
  return true;
}

bool RouteViewCommand(int id) {
  g_LastRoutedCommand = id;
  auto it = Handlers().find(id);
  if (it == Handlers().end() || !it->second) return false;
  it->second();
  return true;
}

const std::vector<int>& KnownCommandIds() {
  static const std::vector<int> ids = [] {
    std::vector<int> all = kViewCommands;
    int count = 0;
    const ToolCommand* tools = ToolCommands(&count);
    for (int i = 0; i < count; ++i) all.push_back(tools[i].id);
    std::sort(all.begin(), all.end());
    all.erase(std::unique(all.begin(), all.end()), all.end());
    return all;
  }();
  return ids;
}

bool IsInsertionCommand(int id) { return FindInsertion(id) != nullptr; }

int InsertPositionCode(int id, int radio) {
  const Insertion* entry = FindInsertion(id);
  if (entry == nullptr) return -1;
  switch (entry->map) {
    case RadioMap::Direct: return radio;
    case RadioMap::Five: {
      static constexpr int kFive[] = {4, 0, 1, 2, 3};
      return radio >= 0 && radio < 5 ? kFive[radio] : radio;
    }
    case RadioMap::FeedFour: {
      static constexpr int kFour[] = {4, 2, 3, 3};
      return radio >= 0 && radio < 4 ? kFour[radio] : radio;
    }
    case RadioMap::SpeedFour: {
      static constexpr int kFour[] = {4, 1, 3, 3};
      return radio >= 0 && radio < 4 ? kFour[radio] : radio;
    }
    case RadioMap::Always4: return 4;
    case RadioMap::Unchanged: return 0;
  }
  return -1;
}

int InsertParamPending(int id) {
  const Insertion* entry = FindInsertion(id);
  return entry ? entry->paramPending : 0;
}

void RegisterCoreCommands() {
  int count = 0;
  const ToolCommand* tools = ToolCommands(&count);
  for (int i = 0; i < count; ++i) {
    const int id = tools[i].id;
    if (IsInsertionCommand(id)) {
      RegisterCommandHandler(id, [id] { RunInsertion(id); });
    } else {
      RegisterCommandHandler(id, [id] { RunToolCommand(id); });
    }
  }
  // Element-pointer moves: first, previous, last, next.
  const struct {
    int id, code;
  } pointer[] = {{cmd::kPointerFirst, 3},
                 {cmd::kPointerPrevious, 2},
                 {cmd::kPointerLast, 1},
                 {cmd::kPointerNext, 0}};
  for (const auto& entry : pointer) {
    const int code = entry.code;
    RegisterCommandHandler(entry.id, [code] {
      if (ViewInput().HasSelection() != 0) return;
      const int shift = g_ShiftLatch;
      ViewInput().MovePointer(code);
      g_ShiftLatch = shift;
    });
  }
  RegisterCommandHandler(cmd::kSecondOrigin, OnSecondOrigin);
  RegisterCommandHandler(cmd::kDeleteIdenticalPoints, OnToolDeleteIdenticalPoints);
  RegisterCommandHandler(cmd::kPerfCorrectionPoints, OnPerfCorrectionPoints);
  RegisterReferenceSpins();
  RegisterBarPreviewCommands();
  RegisterCommandHandler(cmd::kCancelFunction, OnCancelFunction);
  RegisterCommandHandler(cmd::kMoveOrigin, OnMoveOrigin);
}

}  // namespace sq5

void SetPointerActive(int on) {
  g_PointerActive = on;
  sq5::HostLockMenus(on);
  sq5::HostLockToolbars(on);
  if (on) return;
  // Input ended: an empty pattern greys the data commands again, the input
  // read-outs and the guidance are cleared.
  if (sq5::DocumentHasData() == 0) sq5::PublishDocumentData(1);
  for (int field : {sq5::kBarFieldInputX, sq5::kBarFieldInputY, sq5::kBarFieldRelativeX,
                    sq5::kBarFieldRelativeY})
    sq5::HostSetBarField(field, "");
  sq5::HostShowGuidance(0);
}

namespace {

// Snapping off, the cross cursor, the add/move dialog closed and the
// needle points hidden again unless the user's switch shows them.
void EndPointInput() {
  ResetPointInputState(0);
  g_CursorKind = 1;
  sq5::Editor().inputAids().CloseKeyboardMoveDialog();
  if (g_NeedlePointDisplay == 0 && g_ShowNeedlePoints != 0) {
    g_ShowNeedlePoints = 0;
    sq5::HostRedraw();
  }
}

}  // namespace

void CancelFunction(int flag) {
  const bool inProgress = g_PointerActive || g_ToolPickPending;
  if (!inProgress) {
    // Nothing to end: the tool starts at its first step again, and another
    // operation taking over only tidies the point input up.
    sq5::CurrentTool().Cancel();
    if (flag == 1) EndPointInput();
    return;
  }
  bool restart = false;
  // A command-insertion tool restarts its position dialog instead of
  // ending the input.
  if (inProgress && sq5::IsCommandInsertionTool()) {
    // Esc without a pick in the correction-point mode ends the mode when
    // the tool restarts.
    if (g_CorrectionPointMode == 1 && g_ToolPickPending == 0) g_CorrectionPointExit = 1;
    if (g_CorrectionPointMode == 0) g_CommandInsertPosition = 0;
    g_ToolPickPending = 0;
    if (flag == 0) restart = true;
    else SetPointerActive(0);
  } else if (inProgress) {
    g_InputPointCount = 0;
    SetPointerActive(0);
    g_ToolPickPending = 0;
    g_ToolStep = g_ToolStepCopy;
    sq5::ShowElementNumber(g_TotalStitchCount);
    const CVRD42KDoc* doc = GetEditDoc();
    const CShape* shape = doc != nullptr && g_CurElementKind == 1 && g_CurShapePos != nullptr
                              ? doc->shapeList.GetAt(g_CurShapePos)
                              : nullptr;
    sq5::ShowNeedleNumber(shape != nullptr ? shape->pointCount : 0);
    std::fill(g_NeedlePointSelection.begin(), g_NeedlePointSelection.end(), uint8_t{0});
    g_ToolPickCount = 0;
    g_ToolPickList.clear();
    g_ToolPickIndexes.clear();
    g_CommandInsertPosition = 0;
  }
  if (inProgress) {
    if (sq5::PlacesPointAtPointStep(g_SubTool)) ResetPointInputState(0);
  }
  // A two-outline sewing chained behind a shape tool goes back to the
  // shape tool while its outlines are picked.
  if ((g_SubTool2 == sq5::kSubSatin || g_SubTool2 == sq5::kSubAreaTatami ||
       g_SubTool2 == sq5::kSubHorizontalZigzag) &&
      g_TwoOutlineShapeTool != 0 && g_ToolState == sq5::kStateSewing) {
    g_ToolState = sq5::kStateShape;
    g_SubTool = g_TwoOutlineShapeTool;
    ResetPointInputState(1);
    sq5::HostShowGuidance(0);
  }
  g_AreaSelected = 0;
  g_PickPointCount = 0;
  if (inProgress) g_PointerOnNeedle = 0;
  g_DragOffset = {0, 0};
  sq5::CurrentTool().Cancel();
  if (restart) sq5::CurrentTool().Restart();
  if (flag == 1) EndPointInput();
  // The coordinate window starts the tool's list again.
  sq5::Editor().inputAids().ResetKeyboardRows(0);
  if (inProgress) sq5::PublishCommandsChanged();
  sq5::HostRedraw();
}

void ResetToolState(int mode) {
  const int previous = g_ToolState;
  // Mode 2 treats every state as the cut state: the selection and area
  // state are cleared and a modal state ends, other states are kept.
  const int state = mode == 2 ? sq5::kStateCutSelection : previous;
  if (sq5::ToolAt(state, g_SubTool).IsModal()) {
    if (state != sq5::kStateCopySelection && sq5::DocumentHasData()) {
      sq5::PublishEditMenuMode(1);
      sq5::Editor().undo().RefreshUndo();
      sq5::Editor().undo().RefreshRedo(0);
    }
    sq5::PublishEditMenuMode(2);
    if (!(state == sq5::kStateCopySelection && mode == 0)) {
      if (sq5::ToolAt(previous, g_SubTool).IsModal()) g_ToolState = sq5::kStateIdle;
      g_AreaSelected = 0;
      sq5::EmptySelectionLists();
    }
  }
  if (mode != 0) g_ReferencePointSet = 0;
  // The frame and the clicked reference points end with every modal state.
  sq5::g_AreaSelection.frameShown = false;
  sq5::g_AreaSelection.refPointCount = 0;
  std::fill(std::begin(g_ZoomRect), std::end(g_ZoomRect), 0);
  sq5::HostRedraw();
}

void OnCancelFunction() {
  using namespace sq5;
  // A tool that its own window ends (the rotation's preview, the trace,
  // the sewing-order window) ends itself.
  if (CurrentTool().EndOnCancel()) return;
  if (IsCommandMoveCopy()) {
    HostLockMenus(0);
    HostSetButtonChecked(g_SubTool == kSubCopyCommands ? kBtnCommandCopy : kBtnCommandMove,
                         false);
    // The source the tool kept over a layer switch goes with the tool.
    g_ToolPickCount = 0;
    g_ToolPickList.clear();
    g_ToolPickIndexes.clear();
    g_ToolCommandChain = nullptr;
  }
  CancelFunction(1);
  ReleaseAllTools(0);
  ResetToolState(2);
  const struct { int* flag; int button; } modes[] = {
      {&g_ShowTensionColours, kBtnTensionColours},
      {&g_ShowPresserColours, kBtnPresserColours},
      {&g_DistanceMode, kBtnDistance},
      {&g_ShowRangeCheck, kBtnEmphasis}};
  for (const auto& mode : modes) {
    if (*mode.flag == 0) continue;
    HostLockMenus(0);
    HostSetButtonChecked(mode.button, false);
    *mode.flag = 0;
    if (mode.button == kBtnDistance) {
      // The distance read-out goes with the mode.
      ShowRelativePosition(0, 0, 0);
      if (!g_NeedlePointDisplay) g_ShowNeedlePoints = 0;
    }
  }
  HostSetButtonChecked(kBtnCommandCopy, false);
  HostSetButtonChecked(kBtnCommandMove, false);
  Editor().inputAids().CancelCommandDone();
  g_CorrectionPointMode = 0;
  g_CorrectionPointExit = 0;
  Editor().infoWindows().CloseCommandInfo();
}
