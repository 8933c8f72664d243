// A real main frame on the offscreen platform for the frame's own tests
// (bars, the toolbar display dialog, closing): a fresh settings file in a
// folder of the test's own, the English bundle, scripted message boxes, the
// second start-up phase skipped.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

#include "app/document.h"
#include "app/document_globals.h"
#include "app/editor_globals.h"
#include "app/master_table_reader.h"
#include "app/message_tables.h"
#include "app/settings.h"
#include "app/settings_profile.h"
#include "app/startup.h"
#include "app/ui/frame_factory.h"
#include "app/ui/main_frame.h"
#include "platform/message_box.h"
#include "platform/resource_text.h"
#include "view/services.h"
#include "view/tool_handlers.h"
#include "view/ui/dialog_registry.h"
#include "view/ui/vrd42k_view.h"
#include "view/view_globals.h"
#include "view/zoom.h"

namespace sq5_test {

namespace fs = std::filesystem;

inline QApplication* FrameApp() {
  static int argc = 1;
  static char name[] = "view_ui_tests";
  static char* argv[] = {name, nullptr};
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  if (auto* existing = qobject_cast<QApplication*>(QCoreApplication::instance())) return existing;
  static QApplication* app = new QApplication(argc, argv);
  return app;
}

class FrameFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    FrameApp();
    folder = fs::temp_directory_path() /
             ("sq5_frame_" + std::to_string(::getpid()) + "_" +
              ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(folder);
    fs::create_directories(folder);
    SetProfileName((folder / "SQ-5v5.INI").string());
    ResetSettingsGlobals();
    sq5::ResetViewGlobals();
    sq5::ResetStartupGlobals();
    sq5::ResetViewServices();
    sq5::ClearToolHandlers();
    sq5::ResetMessageTables();
    g_BitmapEdited = 0;
    g_CurrentMedium = 0;
    g_PatternModified = 0;
    g_ActiveLayer = 1;
    g_Layer2InUse = 0;
    g_Layer2FilePath[0] = '\0';
    g_DataFilePath[0] = '\0';
    LoadBundle("ENG");
    sq5::ResetModelTable();
    sq5::SetModelMasterFolder(SQ5_BINARY_DIR "/bin");
    g_Layer1Doc = nullptr;
    g_EditDoc = nullptr;
    answers.clear();
    boxes.clear();
    sq5::SetMessageBoxHandler([this](void*, const std::string& text, const std::string&, int) {
      boxes.push_back(text);
      if (answers.empty()) return static_cast<int>(sq5::kIdOk);
      const int answer = answers.front();
      answers.erase(answers.begin());
      return answer;
    });
  }

  void TearDown() override {
    frame.reset();
    sq5::SetMessageBoxHandler({});
    sq5::ClearToolHandlers();
    sq5::ResetViewServices();
    delete g_Layer1Doc;
    g_Layer1Doc = nullptr;
    g_EditDoc = nullptr;
    fs::remove_all(folder);
  }

  void LoadBundle(const char* language) {
    sq5::ResetMessageTables();
    std::string error;
    const std::string path = std::string(SQ5_BINARY_DIR "/bin/SQ-5_") + language + ".rcc";
    ASSERT_TRUE(sq5::ActiveLanguageLibrary().Load(path, &error)) << error;
    sq5::SetCurrentUiCodePage(sq5::ActiveLanguageLibrary().codePage());
    ASSERT_EQ(LoadMessageTables(), 0);
  }

  // A shown frame with an empty new pattern, as after the start-up phase.
  CMainFrame* MakeFrame() {
    frame.reset(static_cast<CMainFrame*>(CreateMainFrame()));
    frame->resize(1200, 800);
    g_StartupDone = 1;
    LoadModelMaster();
    frame->show();
    frame->view()->OnInitialUpdate();
    g_Resolution = 100;
    g_EditArea[0] = -100000; g_EditArea[1] = 50000;
    g_EditArea[2] = 100000; g_EditArea[3] = -50000;
    g_NewPattern = 1;
    UpdateDrawingExtents();
    QApplication::processEvents();
    return frame.get();
  }

  std::string Setting(const char* section, const char* key) {
    return GetProfileString(section, key, "<none>");
  }

  fs::path folder;
  std::unique_ptr<CMainFrame> frame;
  std::vector<int> answers;
  std::vector<std::string> boxes;
};

}  // namespace sq5_test
