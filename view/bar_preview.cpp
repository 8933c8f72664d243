#include "view/bar_preview.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>

#include "app/command_ids.h"
#include "app/document.h"
#include "app/document_globals.h"
#include "app/editor_globals.h"
#include "app/message_ids.h"
#include "app/notifications.h"
#include "app/pattern_header.h"
#include "app/settings.h"
#include "app/user_host.h"
#include "platform/file_system.h"
#include "platform/state_reset.h"
#include "view/bar_commands.h"
#include "view/command_router.h"
#include "view/editor_context.h"
#include "view/pattern_read.h"
#include "view/tool_host.h"
#include "view/tool_selector.h"
#include "view/view_globals.h"
#include "view/zoom.h"

namespace sq5 {
namespace {

// The ROM writer as the current medium.
constexpr int kMediumRomWriter = 3;
// Pattern numbers run from 1 to 999 and ROM slots from 1 to 99: a step
// never needs more tries than that.
constexpr int kMaxPreviewSteps = 1000;

bool FileExists(const char* path) {
  return path[0] != '\0' && sq5::IsRegularFile(path);
}

bool TemplateBrowsing() { return Editor().machineDataInput().BrowseResume() == 1; }

// Takes the machine-data preview's bar away and leaves a print preview
// of the previewed pattern.
void ClosePreviewWindow() {
  UserCloseWindow(kWindowMachineDataPreview);
  RouteViewCommand(cmd::kClosePrintPreview);
}

// The edit document emptied as a new pattern without a file of its own.
void StartEmptyDocument() {
  if (CVRD42KDoc* doc = GetEditDoc()) doc->OnNewDocument();
  g_NewPattern = 1;
  g_PatternModified = 0;
  g_DataFilePath[0] = '\0';
  g_DataFileFlag = 0;
}

void ClearElementCounters() {
  g_TotalStitchCount = 0;
  char text[16];
  std::snprintf(text, sizeof text, "%7d", 0);
  HostSetBarField(kBarFieldTotalNeedles, text);
  HostSetBarField(kBarFieldShapePoints, "");
}

// The preview is given up: a new empty document in place of the previewed
// pattern, nothing of the preview left behind.
void AbandonPreview() {
  ClosePreviewWindow();
  Editor().machineDataInput().DeletePreviewTempFile();
  Editor().inputAids().DiscardBackgroundBitmap();
  Editor().machineDataInput().ClearPreviewList();
  g_PreviewState = -1;
  StartEmptyDocument();
  ReleaseAllTools(0);
  ResetEditorGlobals(1);
  ClearElementCounters();
  HostRedraw();
}

// The pattern edited before cannot be brought back.
void FallBackToEmptyDocument() {
  AbandonPreview();
  Editor().machineDataInput().DestroyPreviewSnapshot();
}

// Points the current machine-data source at pattern `number`; false when
// the number is to be skipped (no path for it, or no such file).
bool PrepareSource(int number) {
  if (g_CurrentMedium == kMediumRomWriter) {
    g_DataFileFlag = number;
    return true;
  }
  char path[sizeof g_DataFilePath];
  if (ReplacePatternNumber(g_DataFilePath, number, path, sizeof path)) {
    std::memcpy(g_DataFilePath, path, sizeof path);
  } else {
    // A ROM image on a disk keeps its file; the number is its slot.
    g_DataFileFlag = number;
  }
  if (Editor().machineDataInput().BuildMachineDataPath(number) != 0) return false;
  return FileExists(g_DataFilePath);
}

void ShowPreviewed(bool forward) {
  MachineDataInputProvider& input = Editor().machineDataInput();
  if (forward) {
    input.SetPreviewHasPrev(1);
    input.SetPreviewHasNext(input.HasNextPreview() ? 1 : 0);
  } else {
    input.SetPreviewHasNext(1);
    input.SetPreviewHasPrev(input.HasPrevPreview() ? 1 : 0);
  }
  Editor().editCommands().SelectLastElement();
  // Each pattern browsed to is shown whole, as a pattern read is: the
  // canvas the window, nothing of the zoom or scroll of the one before.
  ResetCanvasToClient();
  UpdateDrawingExtents();
  if (!IsPatternDocumentPath(g_DataFilePath)) RescaleScreenPoints();
  HostRedraw();
}

// Next or previous: the first number in that direction whose pattern can
// be read. At the end of the list the shown pattern stays, with the cursor
// and the source path back on it.
void StepPreview(bool forward) {
  char shownPath[sizeof g_DataFilePath];
  std::memcpy(shownPath, g_DataFilePath, sizeof shownPath);
  const int shownFlag = g_DataFileFlag;
  int moved = 0;
  for (;;) {
    const int number = moved < kMaxPreviewSteps
                           ? (forward ? Editor().machineDataInput().NextPreviewNumber()
                                      : Editor().machineDataInput().PrevPreviewNumber())
                           : -1;
    if (number < 0) {
      if (forward) Editor().machineDataInput().SetPreviewHasNext(0);
      else Editor().machineDataInput().SetPreviewHasPrev(0);
      for (; moved > 0; --moved) {
        if (forward) Editor().machineDataInput().PrevPreviewNumber();
        else Editor().machineDataInput().NextPreviewNumber();
      }
      std::memcpy(g_DataFilePath, shownPath, sizeof shownPath);
      g_DataFileFlag = shownFlag;
      HostMessage(forward ? kMsgNoNextPattern : kMsgNoPrevPattern);
      return;
    }
    ++moved;
    if (!PrepareSource(number)) continue;
    const int result = Editor().machineDataInput().ReadPatternFromDevice();
    if (result == 0) {
      ShowPreviewed(forward);
      return;
    }
    if (result >= 100) {
      AbandonPreview();
      Editor().machineDataInput().RepeatLastReadCommand();
      return;
    }
  }
}

}  // namespace

std::string PreviewWorkFilePath() {
  char path[kPathBufferSize];
  const int n = std::snprintf(path, sizeof path, "%s%s%.3d%s", g_WorkFolder,
                              "/MisPreview", g_InstanceNumber, ".tmp");
  if (n < 0 || static_cast<size_t>(n) >= sizeof path) return std::string();
  return path;
}

bool ReplacePatternNumber(const char* path, int number, char* out, size_t size) {
  if (path == nullptr || out == nullptr || size == 0 || number < 0) return false;
  const size_t length = std::strlen(path);
  size_t nameStart = 0;
  for (size_t i = 0; i < length; ++i)
    if (path[i] == '/' || path[i] == '\\') nameStart = i + 1;
  const char* dot = std::strrchr(path + nameStart, '.');
  const size_t stemEnd = dot ? static_cast<size_t>(dot - path) : length;
  size_t digits = stemEnd;
  while (digits > nameStart &&
         std::isdigit(static_cast<unsigned char>(path[digits - 1])))
    --digits;
  if (digits == stemEnd) return false;
  // The number takes the place of the digits with their width (the zeros
  // of a name prefix such as "UXM00" stay), wider numbers as they are.
  const int width = static_cast<int>(stemEnd - digits);
  const int n = std::snprintf(out, size, "%.*s%.*d%s", static_cast<int>(digits),
                              path, width, number, path + stemEnd);
  return n >= 0 && static_cast<size_t>(n) < size;
}

void OnPreviewNext() { StepPreview(true); }
void OnPreviewPrev() { StepPreview(false); }

void OnPreviewBack() {
  RestoreBrowsedDocument();
  ResumeBrowseInput();
}

void OnPreviewOpen() {
  if (g_ActiveLayer == 2) {
    g_Layer2Offset = {0, 0};
    g_Layer2OffsetMm[0] = g_Layer2OffsetMm[1] = 0.0;
  }
  const bool templates = TemplateBrowsing();
  Editor().machineDataInput().ClearPreviewList();
  // Template browsing keeps the chosen template as the current one; any
  // other preview drops the template tables.
  if (templates) Editor().templates().CommitTemplateSettings(1);
  else Editor().templates().ResetTemplateData();
  Editor().editCommands().SelectAfterDelete();
  Editor().machineDataInput().DeletePreviewTempFile();
  g_PreviewState = 2;
  ClosePreviewWindow();
  g_PreviewState = 0;
  if (!templates) {
    // The pattern shown was read from its file, as it is there: it is
    // taken as every read takes a pattern (the same pattern, file and
    // template dialog as File > Open of that file).
    FinishPatternRead();
    return;
  }
  // The adopted template changed the pattern.
  Editor().inputAids().DiscardBackgroundBitmap();
  g_PatternModified = 1;
  sq5::PublishDocumentData(0);
  if (EditDocumentIsEmpty()) sq5::PublishDocumentData(1);
  sq5::PublishEditMenuMode(2);
  Editor().undo().RefreshUndo();
  Editor().undo().RefreshRedo(0);
  Editor().editCommands().SelectLastElement();
  HostRedraw();
  // Back to the template dialog with the parameter data read.
  RunTemplateOnParameterData();
}

bool PreviewButtonEnabled(int id) {
  if (id == kBtnPreviewPrev) return Editor().machineDataInput().PreviewHasPrev() != 0;
  if (id == kBtnPreviewNext) return Editor().machineDataInput().PreviewHasNext() != 0;
  return true;
}

DefaultPrinterSettings& DefaultPrinter() {
  static DefaultPrinterSettings settings;
  return settings;
}

namespace {
const StateReset kDefaultPrinterReset("view/default printer", kStateOrderView,
                                      [] { DefaultPrinter() = DefaultPrinterSettings{}; });
}  // namespace

void OnPreviewPageSetup() {
  HostRunDialog(kPageSetupDialog);
  DefaultPrinterSettings& printer = DefaultPrinter();
  printer.orientation = g_PatternSettings.orientation;
  printer.paperSize = g_PatternSettings.paperSize;
  printer.colour = static_cast<int16_t>(
      std::min<uint32_t>(g_PatternSettings.printFlags[3], INT16_MAX));
  RouteViewCommand(cmd::kClosePrintPreview);
  RouteViewCommand(cmd::kPrintPreview);
}

void RegisterBarPreviewCommands() {
  RegisterCommandHandler(kCmdChangeReference, OnChangeInputReference);
  RegisterCommandHandler(kCmdEndDigitizer, OnEndDigitizerInput);
  RegisterCommandHandler(kBtnPreviewOpen, OnPreviewOpen);
  RegisterCommandHandler(kBtnPreviewBack, OnPreviewBack);
  RegisterCommandHandler(kBtnPreviewPrev, OnPreviewPrev);
  RegisterCommandHandler(kBtnPreviewNext, OnPreviewNext);
  RegisterCommandHandler(cmd::kPreviewPageSetup, OnPreviewPageSetup);
}

}  // namespace sq5

int RestoreBrowsedDocument() {
  using namespace sq5;
  if (!TemplateBrowsing()) Editor().machineDataInput().ClearPreviewList();
  if (g_BrowseAgain == 1) {
    StartEmptyDocument();
  } else if (Editor().machineDataInput().PreviewTempFileMissing()) {
    ClosePreviewWindow();
    HostMessage(kMsgWorkFileMissing);
    FallBackToEmptyDocument();
    return 1;
  } else {
    CVRD42KDoc* doc = GetEditDoc();
    const std::string path = PreviewWorkFilePath();
    if (doc == nullptr || path.empty() || doc->OnOpenDocument(path.c_str()) == 0) {
      Editor().machineDataInput().RestoreEditorStateAfterPreview();
      ClosePreviewWindow();
      HostMessage(kMsgWorkFileUnreadable);
      FallBackToEmptyDocument();
      return 1;
    }
    Editor().machineDataInput().DeletePreviewTempFile();
    Editor().machineDataInput().ExchangeDocumentSettings(0, doc);
  }
  Editor().machineDataInput().RestoreEditorStateAfterPreview();
  Editor().machineDataInput().DestroyPreviewSnapshot();
  Editor().editCommands().SelectLastElement();
  HostRedraw();
  ClosePreviewWindow();
  return 0;
}

void ResumeBrowseInput() {
  sq5::MachineDataInputProvider& input = sq5::Editor().machineDataInput();
  if (input.BrowseResume() == 1) {
    sq5::RouteViewCommand(sq5::cmd::kTemplateInput);
    return;
  }
  if (input.BrowseResume() != 0) return;
  static constexpr int kReadCommands[] = {sq5::cmd::kRomDataList, sq5::cmd::kHdInput,
                                          sq5::cmd::kFdInput, sq5::cmd::kMediaInput};
  const int device = input.BrowseDevice();
  if (device >= 0 && device < 4) sq5::RouteViewCommand(kReadCommands[device]);
}
