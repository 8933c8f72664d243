// The second start-up phase: everything that needs the main window, the
// machine-model table and the launcher. It runs once, from the event loop
// right after the view's first paint. Its second half, the launcher loop
// with the read, the template run and the preparation of the view, is also
// what the view runs again after a close.
#include <QApplication>
#include <QWidget>

#include <filesystem>
#include <string>
#include <system_error>

#include "app/document.h"
#include "app/command_ids.h"
#include "app/document_globals.h"
#include "app/layers.h"
#include "app/editor_globals.h"
#include "app/master_table_reader.h"
#include "app/message_ids.h"
#include "app/message_tables.h"
#include "app/model_table.h"
#include "app/notifications.h"
#include "app/settings.h"
#include "app/settings_profile.h"
#include "app/startup.h"
#include "app/undo.h"
#include "app/user_host.h"
#include "view/bar_commands.h"
#include "view/command_router.h"
#include "view/editor_context.h"
#include "view/input_status.h"
#include "view/pattern_read.h"
#include "view/tool_selector.h"
#include "view/ui/frame_controls.h"
#include "view/ui/start_settings.h"
#include "view/ui/vrd42k_view.h"
#include "view/view_globals.h"
#include "view/zoom.h"

namespace {

// The current folder; false when it cannot be read.
bool ReadCurrentFolder(std::string* folder) {
  std::error_code error;
  const std::filesystem::path current = std::filesystem::current_path(error);
  if (error || current.empty() || current.native().size() >= sq5::kPathBufferSize) return false;
  *folder = current.native();
  return true;
}

// The work folder. This copy's own work folder (numbered by the instance)
// was prepared in the first phase and is kept, so that two running copies
// never share work files; the current folder is the work folder only when
// none could be prepared.
void SetWorkFolderFromCurrentFolder() {
  std::string folder;
  if (!ReadCurrentFolder(&folder)) {
    sq5::UserMessage(sq5::kMsgCurrentFolderUnreadable, GetMessageText(sq5::kMsgCurrentFolderUnreadable));
    return;
  }
  if (g_WorkFolder[0] != '\0') return;
  folder.copy(g_WorkFolder, sizeof g_WorkFolder - 1);
  g_WorkFolder[folder.size()] = '\0';
}

// The media drive chosen while browsing goes back to the settings file
// when it changed.
void WriteBackMediaDrive() {
  if (g_MediaDriveWork != GetProfileInt("MEDIA", "MEDIA_DRIVE_WK", 0))
    WriteProfileInt("MEDIA", "MEDIA_DRIVE_WK", g_MediaDriveWork);
}

// The Edit menu as after a read, with nothing to undo or redo in the data
// just read.
void ClearUndoAndRedo() {
  sq5::PublishEditMenuMode(2);
  ResetUndoAndRedo();
}

// The launcher (shown by the main frame) until it chose an action, then the
// browse resume cleared. False when the program is ending; without a frame
// there is no launcher to run.
bool RunLauncher() {
  if (sq5::Provided<sq5::FrameControls>().RunLauncherLoop() != 0) return false;
  sq5::Editor().machineDataInput().SetBrowseResume(0);
  return true;
}

// Browses the medium of the last input dialog while the launcher asks for
// it (a media input cancelled during a preview). False when the program
// is ending.
bool BrowseMedium() {
  while (g_BrowseAgain == 1) {
    g_EditDoc = GetEditDoc();
    const int r = sq5::Editor().machineDataInput().ReadFromMedia();
    if (r == 1 || r == 2) {
      // Nothing taken from the medium: back to the launcher. A read asked
      // for before the browse is not carried over: the launcher's choice
      // decides whether anything is read.
      WriteBackMediaDrive();
      g_BrowseAgain = 0;
      g_PreviewState = -1;
      sq5::PublishDocumentData(0);
      g_DeviceReadPending = 0;
      if (!RunLauncher()) return false;
      continue;
    }
    if (r == 3) {
      // A file of the medium is being previewed: the read command goes on.
      WriteBackMediaDrive();
      g_PreviewState = 1;
      sq5::Editor().machineDataInput().SetRepeatRead(1);
      sq5::Editor().machineDataInput().RepeatLastReadCommand();
    }
    break;
  }
  return true;
}

// Reads the pattern chosen in the launcher from its device; a read that
// fails or is cancelled brings the launcher back. False when the program
// is ending; *read tells whether the device's pattern was read (the
// launcher may have chosen something else after a failed read).
bool ReadFromDevice(bool* read) {
  g_PaintSuppressed = 1;
  sq5::Editor().machineDataInput().SetDeviceReadState(0);
  int r = sq5::Editor().machineDataInput().ReadPatternFromDevice();
  while (r != 0) {
    WriteBackMediaDrive();
    g_DeviceReadPending = 0;
    g_BrowseAgain = 0;
    // The launcher is a window of its own: the view paints behind it.
    g_PaintSuppressed = 0;
    if (!RunLauncher()) return false;
    if (!BrowseMedium()) return false;
    if (g_DeviceReadPending != 1) break;
    g_PaintSuppressed = 1;
    sq5::Editor().machineDataInput().SetDeviceReadState(0);
    r = sq5::Editor().machineDataInput().ReadPatternFromDevice();
  }
  // While the medium is browsed the read is the preview's: the browse
  // goes on, and its Open takes the pattern.
  *read = r == 0 && g_BrowseAgain != 1;
  if (g_BrowseAgain != 1) ClearUndoAndRedo();
  g_PaintSuppressed = 0;
  return true;
}

// Opens the template dialog of the two template-sewing models for a new
// pattern (a pattern read, opened or read from a device, went on in it as
// every read does).
void RunStartupTemplate() {
  if (!sq5::IsModelCode101or201(g_ModelIndex) || g_NewPattern != 1) return;
  sq5::Editor().templates().ResetTemplateData();
  sq5::Editor().templates().SetTemplateRequest(2);
  g_TemplateGuard = 0;
  sq5::RouteViewCommand(sq5::cmd::kTemplateInput);
  g_TemplateGuard = 1;
  if (sq5::Editor().templates().TemplateRequest() != 3) sq5::Editor().templates().SetTemplateRequest(0);
}

}  // namespace

namespace sq5 {

void LoadStartSettings() {
  WriteDefaultProfile();
  EnsureBitmapWhiteDefaults();
  GetHdDataFolder();
  LoadRomFileNames();
  g_BrowseAgain = 0;
  g_MediaDriveWork = GetProfileInt("MEDIA", "MEDIA_DRIVE_WK", 0);
}

int RunStartDialogLoop(CVRD42KView* view) {
  // The frame behind the launcher shows the empty pattern it holds, not
  // the pattern before (after File > Close) nor commands that have nothing
  // to work on: no file in the title, no stitches, the data commands, undo,
  // redo and paste greyed.
  if (EditDocumentIsEmpty() && g_PreviewState == 0) {
    g_UndoAvailable = 0;
    g_RedoAvailable = 0;
    sq5::PublishDocumentData(1);
    sq5::PublishEditMenuMode(2);
    ShowElementNumber(0);
    ShowNeedleNumber(0);
    view->ShowPatternTitle();
  }
  if (!RunLauncher()) return -1;
  if (!BrowseMedium()) return -1;
  bool read = false;
  if (g_DeviceReadPending == 1 && !ReadFromDevice(&read)) return -1;
  g_PointerNeedleMark = 0;
  view->ShowPatternTitle();
  if (read) sq5::FinishPatternRead(sq5::kTemplateAfterStartRead);
  RunStartupTemplate();
  // The commands that need data are greyed for an empty pattern, and
  // enabled for the pattern read or made (they were greyed behind the
  // launcher), as after a read through the menus.
  sq5::PublishDocumentData(EditDocumentIsEmpty() ? 1 : 0);
  g_DeviceReadPending = 0;
  Editor().editCommands().SelectLastElement();
  UpdateDrawingExtents();
  // A new pattern a template made may pass the edit area: the view takes
  // it in whole, with the margin an opened pattern has.
  if (g_NewPattern != 0 && !EditDocumentIsEmpty()) {
    UpdateExtentsKeepingZoom();
    RescaleScreenPoints();
  }
  view->Redraw();
  return 0;
}

int ReturnToStartDialog(CVRD42KView* view, int afterFailedRead) {
  // The start state: nothing edited, no tool, the editor's settings reset,
  // no preview.
  CVRD42KDoc* doc = g_PreviewState != 0 && g_EditDoc != nullptr ? g_EditDoc : GetEditDoc();
  if (doc != nullptr) doc->OnNewDocument();
  view->Redraw();
  ReleaseAllTools(0);
  ResetEditorGlobals(0);
  ShowNeedleNumber(0);
  ShowElementNumber(0);
  if (g_PreviewState != 0) {
    Editor().machineDataInput().DeletePreviewTempFile();
    Editor().machineDataInput().ClearPreviewList();
    RouteViewCommand(cmd::kClosePrintPreview);
  }
  g_PreviewState = 0;
  sq5::Editor().machineDataInput().SetDeviceReadState(0);
  if (afterFailedRead == 1) sq5::UserMessage(kMsgBackToStart, GetMessageText(kMsgBackToStart));
  // The second layer is left behind.
  if (g_ActiveLayer == 2) {
    sq5::UserMessage(kMsgToFirstLayer, GetMessageText(kMsgToFirstLayer));
    ToggleActiveLayer(1);
    ClearLayer2();
    view->Redraw();
    return 0;
  }
  const int left = Editor().layers().SwitchLayer(2);
  if (left == 0 || left == -1) {
    // The layer switch left the editor on layer 2 (to save it): layer 1's
    // document, model, file and view come back through the switch, so that
    // the next pattern is layer 1's; then both layers are emptied.
    if (g_ActiveLayer == 2) ToggleActiveLayer(1);
    ClearLayer2();
    if (CVRD42KDoc* first = GetEditDoc()) first->OnNewDocument();
    sq5::UserMessage(kMsgToFirstLayer, GetMessageText(kMsgToFirstLayer));
  } else {
    view->Redraw();
  }
  g_MediaDriveWork = GetProfileInt("MEDIA", "MEDIA_DRIVE_WK", 0);
  g_BrowseAgain = 0;
  g_NewPattern = 1;
  g_PatternModified = 0;
  g_DataFilePath[0] = '\0';
  // Nor is the layer-2 file of the pattern left a link of the next one.
  g_Layer2FilePath[0] = '\0';
  return RunStartDialogLoop(view);
}

}  // namespace sq5

void CVRD42KView::RunStartupSequence() {
  if (g_StartupDone != 0) {
    if (g_StartupDone == 10) QApplication::exit(0);
    return;
  }
  // A repaint during a message of this sequence must not start it again.
  if (startupRunning_) return;
  startupRunning_ = true;
  if (QWidget* frame = window()) frame->showMaximized();
  LoadMachineOutputSettings(g_Layer1Doc);
  SetWorkFolderFromCurrentFolder();
  g_PaintSuppressed = 1;
  if (LoadModelMaster() != 0 || sq5::Editor().templates().LoadControlFiles() == -1) {
    // The table's or the control files' message was shown: the program
    // ends before the launcher.
    g_PaintSuppressed = 0;
    QApplication::exit(0);
    return;
  }
  sq5::Editor().machineDataOutput().CheckDataFolderWritable();
  g_PaintSuppressed = 0;
  sq5::LoadStartSettings();
  g_StartupDone = 1;
  OnInitialUpdate();
  if (g_StartupFile.valid) {
    g_StartupFile.openedAtStartup = 1;
    sq5::RouteViewCommand(sq5::cmd::kFileOpen);
  } else if (sq5::RunStartDialogLoop(this) < 0) {
    return;  // the program ends
  }
  startupRunning_ = false;
  emit startupFinished();
}
