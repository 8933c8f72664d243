// The real main frame on the offscreen platform for the window's tests: a
// fresh settings file in a folder of the test's own, the English bundle,
// scripted message boxes. FrameTestBase holds what every such suite sets up;
// FrameFixture is the frame's own tests (bars, the toolbar display dialog,
// closing) with the second start-up phase skipped.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QPointer>
#include <QTimer>
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <cstdio>
#include <string>
#include <unistd.h>
#include <vector>

#include "app/document.h"
#include "app/document_globals.h"
#include "app/editor_globals.h"
#include "app/master_table_reader.h"
#include "app/message_tables.h"
#include "app/model_table.h"
#include "app/settings.h"
#include "app/settings_profile.h"
#include "app/startup.h"
#include "shell/frame_factory.h"
#include "shell/main_frame.h"
#include "platform/message_box.h"
#include "platform/resource_text.h"
#include "view/editor_context.h"
#include "input/bitmap_controller.h"
#include "platform/ui/dialog_registry.h"
#include "view/ui/vrd42k_view.h"
#include "view/view_globals.h"
#include "view/zoom.h"
#include "tests/support/scripted_providers.h"
#include "tests/support/reset_all_state.h"

namespace sq5_test {

namespace fs = std::filesystem;

// One application object per process, whichever suite made it.
inline QApplication* App() {
  static int argc = 1;
  static char name[] = "view_ui_tests";
  static char* argv[] = {name, nullptr};
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  if (auto* existing = qobject_cast<QApplication*>(QCoreApplication::instance())) return existing;
  static QApplication* app = new QApplication(argc, argv);
  return app;
}

class FrameTestBase : public ::testing::Test {
 protected:
  // folderPrefix names the test's folder in the temporary folder.
  // childFolderVariable, where given, is the environment variable by which a
  // test hands its folder to a copy of this program it starts to run one
  // test as its child (see StartChild): the child works in that folder and
  // leaves it to the parent to remove.
  explicit FrameTestBase(std::string folderPrefix, const char* childFolderVariable = nullptr)
      : folderPrefix_(std::move(folderPrefix)), childFolderVariable_(childFolderVariable) {}

  void SetUp() override {
    App();
    if (const char* given = ChildFolder()) {
      folder = given;
    } else {
      folder = fs::temp_directory_path() /
               (folderPrefix_ + std::to_string(::getpid()) + "_" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
      fs::remove_all(folder);
      fs::create_directories(folder);
    }
    SetProfileName((folder / "SQ-5v5.INI").string());
    sq5_test::ResetAllState();
    // The work files (undo snapshots, temporary files) of this test alone:
    // tests run in parallel processes.
    std::snprintf(g_WorkFolder, sizeof g_WorkFolder, "%s", folder.c_str());
    sq5_test::ResetProviders();
    LoadBundle("ENG");
    sq5::SetModelMasterFolder(SQ5_BINARY_DIR "/bin");
    answers.clear();
    boxes.clear();
    // Every box is recorded; it answers with the next of `answers`, OK when
    // none is left.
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
    sq5_test::ResetProviders();
    delete g_Layer1Doc;
    sq5_test::ResetAllState();
    if (ChildFolder() == nullptr) fs::remove_all(folder);
  }

  // The parent's folder when this process is a child started by a test.
  const char* ChildFolder() const {
    return childFolderVariable_ != nullptr ? std::getenv(childFolderVariable_) : nullptr;
  }

  void LoadBundle(const char* language) {
    sq5::ResetMessageTables();  // the bundle loaded before (if any) unloaded
    std::string error;
    const std::string path = std::string(SQ5_BINARY_DIR "/bin/SQ-5_") + language + ".rcc";
    ASSERT_TRUE(sq5::ActiveLanguageLibrary().Load(path, &error)) << error;
    sq5::SetCurrentUiCodePage(sq5::ActiveLanguageLibrary().codePage());
    ASSERT_EQ(LoadMessageTables(), 0);
  }

  // A new main frame, not yet shown.
  CMainFrame* CreateFrame() {
    frame.reset(static_cast<CMainFrame*>(CreateMainFrame()));
    frame->resize(1200, 800);
    return frame.get();
  }

  // Shows the frame with an empty new pattern, as after the start-up phase
  // (which is not run).
  void ShowWithoutStartup() {
    g_StartupDone = 1;
    LoadModelMaster();
    frame->show();
    frame->view()->OnInitialUpdate();
    // As the new-pattern dialog makes it: a 0.1 mm model applied, an edit
    // size typed in.
    for (int i = 0; i < g_ModelCount; ++i)
      if (std::strcmp(g_ModelTable[i].modelName, "UXM-2516") == 0) LoadSewingConditionSettings(i, 0);
    EXPECT_EQ(g_Resolution, 100);
    g_EditArea[0] = -100000; g_EditArea[1] = 50000;
    g_EditArea[2] = 100000; g_EditArea[3] = -50000;
    g_NewPattern = 1;
    UpdateDrawingExtents();
    QApplication::processEvents();
  }

  // Shows the frame and runs the event loop until the second start-up phase
  // has finished (or `rounds` rounds have passed); true when it finished.
  bool RunStartupRounds(int rounds) {
    bool finished = false;
    QObject::connect(frame->view(), &CVRD42KView::startupFinished, [&] { finished = true; });
    frame->show();
    for (int i = 0; i < rounds && !finished; ++i) {
      QApplication::processEvents(QEventLoop::AllEvents, 20);
      frame->view()->viewport()->repaint();
    }
    return finished;
  }

  // Starts a fresh copy of this program running only the tests `filter`
  // selects, with this test's folder in the child folder variable, and
  // returns its process id (negative when it could not start). A copy
  // rather than a plain fork: a forked Qt has lost its worker threads.
  pid_t StartChild(const std::string& filter) {
    const std::string option = "--gtest_filter=" + filter;
    ::setenv(childFolderVariable_, folder.c_str(), 1);
    const pid_t child = fork();
    if (child == 0) {
      ::execl("/proc/self/exe", "/proc/self/exe", option.c_str(), static_cast<char*>(nullptr));
      std::_Exit(127);
    }
    ::unsetenv(childFolderVariable_);
    return child;
  }

  // Runs `run` while every file dialog that opens is cancelled (the open
  // dialog that comes again after a refused file); returns how many opened.
  static int CancellingFileDialogs(const std::function<void()>& run) {
    int dialogs = 0;
    QPointer<QDialog> seen;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
      auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
      if (dialog == nullptr || dialog == seen || !dialog->inherits("QFileDialog")) return;
      seen = dialog;
      ++dialogs;
      QMetaObject::invokeMethod(dialog, "reject", Qt::QueuedConnection);
    });
    watch.start(10);
    run();
    watch.stop();
    return dialogs;
  }

  fs::path folder;
  std::unique_ptr<CMainFrame> frame;
  std::vector<int> answers;
  std::vector<std::string> boxes;

 private:
  std::string folderPrefix_;
  const char* childFolderVariable_;
};

// The frame's own tests: each in a folder of its own, the second start-up
// phase skipped.
class FrameFixture : public FrameTestBase {
 protected:
  // childFolderVariable: as for FrameTestBase.
  explicit FrameFixture(const char* childFolderVariable = nullptr)
      : FrameTestBase("sq5_frame_", childFolderVariable) {}

  void SetUp() override {
    FrameTestBase::SetUp();
    g_BitmapEdited = 0;
    g_CurrentMedium = 0;
    g_PatternModified = 0;
    g_ActiveLayer = 1;
    g_Layer2InUse = 0;
    g_Layer2FilePath[0] = '\0';
    g_DataFilePath[0] = '\0';
  }

  // A shown frame with an empty new pattern, as after the start-up phase.
  CMainFrame* MakeFrame() {
    CreateFrame();
    ShowWithoutStartup();
    return frame.get();
  }

  // What a test does with one modal dialog that a command opens.
  using DialogStep = std::function<void(QDialog*)>;

  // Runs `command` while the modal dialogs that open are handled by the
  // steps in order (a dialog of the same command may take the place of the
  // last one; dialogs beyond the steps run on their own); returns how many
  // steps ran.
  int RunWithDialogSteps(int command, std::deque<DialogStep> steps) {
    return RunWithDialogSteps([this, command] { frame->OnCommand(command); }, std::move(steps));
  }
  // The same for any action of the user (a drop, closing the window).
  // eachOnce: a dialog takes one step at most, so that one that is on top
  // again for a moment (the launcher under the dialog it opened, until it
  // closes itself) is not taken for a dialog of its own.
  int RunWithDialogSteps(const std::function<void()>& action, std::deque<DialogStep> steps,
                         bool eachOnce = false) {
    int ran = 0;
    QTimer watch;
    QPointer<QDialog> seen;
    std::vector<QPointer<QDialog>> taken;
    QObject::connect(&watch, &QTimer::timeout, [&] {
      auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
      if (dialog == nullptr || dialog == seen || steps.empty()) return;
      if (eachOnce && std::find(taken.begin(), taken.end(), dialog) != taken.end()) return;
      seen = dialog;
      taken.emplace_back(dialog);
      DialogStep step = steps.front();
      steps.pop_front();
      ++ran;
      step(dialog);
    });
    watch.start(10);
    action();
    watch.stop();
    QApplication::processEvents();
    return ran;
  }

  std::string Setting(const char* section, const char* key) {
    return GetProfileString(section, key, "<none>");
  }
};

}  // namespace sq5_test
