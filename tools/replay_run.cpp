#include "replay_run.h"

#include <QApplication>

#include <cstring>

#include "app/document.h"
#include "app/document_globals.h"
#include "app/editor_globals.h"
#include "app/layers.h"
#include "app/master_table_reader.h"
#include "app/message_tables.h"
#include "app/model_table.h"
#include "app/settings.h"
#include "app/settings_profile.h"
#include "platform/resource_text.h"
#include "platform/code_page.h"
#include "platform/state_reset.h"
#include "shell/frame_factory.h"
#include "shell/main_frame.h"
#include "view/editor_context.h"
#include "view/ui/start_settings.h"
#include "view/ui/vrd42k_view.h"
#include "view/zoom.h"

namespace replay {

EditorRun::~EditorRun() { End(); }

fs::path ProgramFolder(const char* argv0) {
  std::error_code error;
  const fs::path self = fs::read_symlink("/proc/self/exe", error);
  return (error ? fs::absolute(argv0) : self).parent_path();
}

// The editor as its start leaves it with a new empty pattern, without the
// start window: settings in the run's own folder (written as a first start
// writes them when there are none yet), the English bundle and the model
// table of the program's folder.
bool EditorRun::Start(std::string* error) {
  SetProfileName((work_ / "SQ-5v5.INI").string());
  sq5::ResetRegisteredState();  // every subsystem's state, the tables and the model table
  sq5::ResetEditorContext();
  const std::string bundle = (programFolder_ / "SQ-5_ENG.rcc").string();
  if (!sq5::ActiveLanguageLibrary().Load(bundle, error)) return false;
  sq5::SetCurrentUiCodePage(sq5::ActiveLanguageLibrary().codePage());
  if (LoadMessageTables() != 0) {
    *error = "the message tables of " + bundle + " could not be read";
    return false;
  }
  sq5::SetModelMasterFolder(programFolder_.string());
  if (LoadModelMaster() != 0 || g_ModelCount == 0) {
    *error = "no model table in " + programFolder_.string();
    return false;
  }
  const fs::path workFolder = work_ / "work001";
  fs::create_directories(workFolder);
  std::strncpy(g_WorkFolder, workFolder.c_str(), sizeof g_WorkFolder - 1);
  frame_.reset(static_cast<CMainFrame*>(CreateMainFrame()));
  frame_->resize(1200, 800);
  // As the start: the settings read, the template control files (and the
  // generators) beside the program, the first-run settings written, the
  // folders and names the settings give.
  LoadMachineOutputSettings(g_Layer1Doc);
  if (sq5::Editor().templates().LoadControlFiles() == -1) {
    *error = "the template control files of " + programFolder_.string() + " could not be read";
    End();
    return false;
  }
  sq5::Editor().machineDataOutput().CheckDataFolderWritable();
  sq5::LoadStartSettings();
  // The start window is not shown: the script starts with a model or a
  // file.
  g_StartupDone = 1;
  frame_->show();
  frame_->view()->OnInitialUpdate();
  // The second layer's document, which the start makes with the machine
  // settings: without it nothing could be drawn on layer 2.
  if (g_Layer2Doc == nullptr) g_Layer2Doc = sq5::CreateLayer2Document();
  LoadSewingConditionSettings(g_ModelIndex, 0);
  g_NewPattern = 1;
  UpdateDrawingExtents();
  QApplication::processEvents();
  return true;
}

void EditorRun::End() {
  if (frame_ == nullptr) return;
  // The frame closes without its questions: nothing of this run is kept.
  g_PatternModified = 0;
  for (QWidget* top : QApplication::topLevelWidgets())
    if (top != frame_.get() && top->isVisible()) top->close();
  QApplication::processEvents();
  frame_.reset();
  delete g_Layer1Doc;
  g_Layer1Doc = nullptr;
  g_EditDoc = nullptr;
}

}  // namespace replay
