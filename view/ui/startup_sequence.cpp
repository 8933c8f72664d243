// The second start-up phase: everything that needs the main window, the
// machine-model table and the launcher. It runs once, from the event loop
// right after the view's first paint.
#include <QApplication>
#include <QWidget>

#include "app/document.h"
#include "app/document_globals.h"
#include "app/editor_globals.h"
#include "app/master_table_reader.h"
#include "app/settings.h"
#include "app/settings_profile.h"
#include "app/startup.h"
#include "app/ui/launcher.h"
#include "view/command_router.h"
#include "view/ui/frame_controls.h"
#include "view/ui/vrd42k_view.h"
#include "view/view_globals.h"
#include "view/zoom.h"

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
  // The work folder of this copy was prepared in the first phase.
  g_PaintSuppressed = 1;
  if (LoadModelMaster() != 0) {
    g_PaintSuppressed = 0;
    QApplication::exit(0);
    return;
  }
  g_PaintSuppressed = 0;
  WriteDefaultProfile();
  EnsureBitmapWhiteDefaults();
  GetHdDataFolder();
  LoadRomFileNames();
  g_BrowseAgain = 0;
  g_MediaDriveWork = GetProfileInt("MEDIA", "MEDIA_DRIVE_WK", 0);
  g_StartupDone = 1;
  OnInitialUpdate();
  if (g_StartupFile.valid) {
    g_StartupFile.openedAtStartup = 1;
    sq5::RouteViewCommand(57601);
    startupRunning_ = false;
    emit startupFinished();
    return;
  }
  if (sq5::RunLauncherLoop(this) != 0) return;  // the program ends
  UpdateWindowTitle("", g_SeriesName, g_ModelName);
  g_DeviceReadPending = 0;
  UpdateDrawingExtents();
  Redraw();
  startupRunning_ = false;
  emit startupFinished();
}
