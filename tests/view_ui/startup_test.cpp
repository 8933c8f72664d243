// The second start-up phase past the launcher, with the real main window on
// the offscreen platform: control files that fail, the machine-data inputs
// with and without a preview, a device read that fails and is tried again,
// opening a pattern file, the template run of the two template-sewing
// models, and the work folder.
#include <gtest/gtest.h>

#include <algorithm>

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QFileDialog>
#include <QLineEdit>
#include <QPointer>
#include <QTimer>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <deque>
#include <map>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/document.h"
#include "app/document_globals.h"
#include "app/editor_globals.h"
#include "app/layers.h"
#include "app/master_table_reader.h"
#include "app/message_ids.h"
#include "app/model_table.h"
#include "app/startup.h"
#include "app/undo.h"
#include "machinedata/device_files.h"
#include "shell/main_frame.h"
#include "templates/template_state.h"
#include "app/command_ids.h"
#include "tests/view_ui/frame_fixture.h"
#include "view/command_router.h"
#include "view/editor_context.h"
#include "platform/ui/dialog_registry.h"
#include "view/ui/vrd42k_view.h"
#include "view/view_globals.h"
#include "tests/support/scripted_providers.h"

namespace fs = std::filesystem;

namespace startup_test {
namespace {

// Set for a copy of this program that a test starts to run one test as its
// child: the folder of the parent test.
constexpr const char* kChildFolderVariable = "SQ5_STARTUP_CHILD_FOLDER";
constexpr const char* kPattern = SQ5_SOURCE_DIR "/tests/fixtures/documents/golden_v6.sqd";

// One scripted answer to a modal window: the class of the window it
// expects and what it does with it.
struct ModalStep {
  const char* windowClass;
  std::function<void(QWidget*)> act;
};

std::function<void(QWidget*)> Click(int buttonId) {
  return [buttonId](QWidget* launcher) {
    launcher->findChild<QAbstractButton*>(QStringLiteral("button%1").arg(buttonId))->click();
  };
}

std::function<void(QWidget*)> ChooseFile(const std::string& path) {
  // Typed into the name field, as a user would.
  return [path](QWidget* window) {
    auto* name = window->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    ASSERT_NE(name, nullptr);
    name->setText(QString::fromStdString(path));
    QMetaObject::invokeMethod(window, "accept");
  };
}

std::function<void(QWidget*)> Reject() {
  return [](QWidget* window) { static_cast<QDialog*>(window)->reject(); };
}

class StartupTest : public sq5_test::FrameTestBase {
 protected:
  StartupTest() : FrameTestBase("sq5_startup_", kChildFolderVariable) {}

  void SetUp() override {
    FrameTestBase::SetUp();
    const std::string work = (folder / "work001").string();
    fs::create_directories(work);
    std::strcpy(g_WorkFolder, work.c_str());
    g_NewPattern = 0;
    g_FileFormat = 0;
    g_TemplateRequest = 0;
    g_TemplateGuard = 1;
    newDialog = [](QWidget*) { return 1; };
    steps.clear();
    acting = false;
    launchers = unscriptedLaunchers = 0;
    inputDialogs.clear();
    inputResults.clear();
  }
  void TearDown() override {
    watch.stop();
    QObject::disconnect(&watch, nullptr, nullptr, nullptr);
    // A template command a test installed must not outlive what it uses.
    if (templateCommandInstalled) sq5::RegisterCommandHandler(1292, [] {});
    templateCommandInstalled = false;
    FrameTestBase::TearDown();
  }

  // The main window, its second phase not yet run; the scripted modal
  // windows answer in the order of `steps`.
  void MakeFrame() {
    CreateFrame();
    sq5::RegisterDialog(165, [this](QWidget* parent) { return newDialog(parent); });
    for (int id : {181, 167, 209, 169})
      sq5::RegisterDialog(id, [this, id](QWidget*) {
        inputDialogs.push_back(id);
        if (inputResults.empty()) return 2;
        const int result = inputResults.front();
        inputResults.pop_front();
        return result;
      });
    QObject::connect(&watch, &QTimer::timeout, [this] { AnswerModal(); });
    watch.start(10);
  }

  // Every modal window is answered by the next step once, from the event
  // loop (so that a step may open a modal window of its own). A launcher
  // beyond the script is counted and closed with New.
  void AnswerModal() {
    QWidget* modal = QApplication::activeModalWidget();
    if (modal == nullptr || acting) return;
    acting = true;
    QPointer<QWidget> target(modal);
    QMetaObject::invokeMethod(modal, [this, target] {
      acting = false;
      // A window that closed meanwhile (its owner was still busy when the
      // timer saw it) needs no answer.
      if (target && target->isVisible()) Answer(target);
    }, Qt::QueuedConnection);
  }

  void Answer(QWidget* modal) {
    const char* name = modal->metaObject()->className();
    const bool launcher = std::strcmp(name, "BUTTON_DLG") == 0;
    if (launcher) ++launchers;
    if (!steps.empty() && std::strcmp(steps.front().windowClass, name) == 0) {
      const std::function<void(QWidget*)> act = steps.front().act;
      steps.pop_front();
      act(modal);
    } else if (launcher) {
      ++unscriptedLaunchers;
      newDialog = [](QWidget*) { return 1; };
      Click(394)(modal);
    } else {
      Reject()(modal);
    }
  }

  // Runs the event loop until the second phase has finished (or a time-out).
  bool RunStartup() { return RunStartupRounds(400); }

  // Runs one test of this suite in a fresh copy of this program (for the
  // paths that end the process) and returns its exit status.
  int RunChild(const std::string& test) {
    const pid_t child = StartChild("StartupTest." + test);
    if (child < 0) return -1;
    int status = 0;
    if (waitpid(child, &status, 0) != child || !WIFEXITED(status)) return -1;
    return WEXITSTATUS(status);
  }

  int ModelIndexOfCode(int code) {
    if (g_ModelCount == 0) LoadModelMaster();
    for (int i = 0; i < g_ModelCount; ++i)
      if (g_ModelTable[i].modelCode == code) return i;
    return -1;
  }

  QTimer watch;
  std::deque<ModalStep> steps;
  bool acting = false;
  int launchers = 0;
  int unscriptedLaunchers = 0;
  std::function<int(QWidget*)> newDialog;
  std::vector<int> inputDialogs;
  std::deque<int> inputResults;
  bool templateCommandInstalled = false;
};

// The edited layer's undo counters set to a history, and checked to be
// reset: nothing to undo, nothing to redo.
void FillUndoCounters() {
  for (int i = 0; i < sq5::kUndoPending; ++i) g_UndoState[sq5::ActiveUndoLayer()][i] = 5;
}
void ExpectUndoCountersReset() {
  for (int i = 0; i < sq5::kUndoPending; ++i) EXPECT_EQ(g_UndoState[sq5::ActiveUndoLayer()][i], -1) << i;
}

TEST_F(StartupTest, FailingControlFilesEndTheProgramBeforeTheLauncher) {
  // The child runs the start in the application's own event loop; the end
  // of the program is the end of that loop with code 0.
  if (std::getenv(kChildFolderVariable) != nullptr) {
    int loads = 0, modelsAtLoad = 0;
    sq5_test::Scripted().templates().loadControlFiles = [&] {
      ++loads;
      modelsAtLoad = g_ModelCount;  // the model table came first
      return -1;
    };
    MakeFrame();
    QObject::connect(&watch, &QTimer::timeout, [this] {
      if (launchers > 0) std::_Exit(5);
    });
    QTimer repaint;
    QObject::connect(&repaint, &QTimer::timeout, [this] { frame->view()->viewport()->repaint(); });
    repaint.start(20);
    QTimer::singleShot(20000, [] { std::_Exit(6); });
    frame->show();
    const int rc = QApplication::exec();
    std::_Exit(rc == 0 && loads == 1 && modelsAtLoad > 0 && g_StartupDone == 0 && launchers == 0 ? 0 : 4);
  }
  EXPECT_EQ(RunChild("FailingControlFilesEndTheProgramBeforeTheLauncher"), 0);
}

TEST_F(StartupTest, StartChecksTheDataFolderAndKeepsThisCopysWorkFolder) {
  int checks = 0, loads = 0;
  sq5_test::Scripted().machineDataOutput().checkDataFolderWritable = [&] {
    ++checks;
    EXPECT_EQ(g_PaintSuppressed, 1);
    return 1;  // warned: the start goes on
  };
  sq5_test::Scripted().templates().loadControlFiles = [&] {
    ++loads;
    return 0;
  };
  const std::string work = g_WorkFolder;
  steps = {{"BUTTON_DLG", Click(394)}};
  MakeFrame();
  ASSERT_TRUE(RunStartup());
  EXPECT_EQ(loads, 1);
  EXPECT_EQ(checks, 1);
  EXPECT_EQ(g_PaintSuppressed, 0);
  EXPECT_STREQ(g_WorkFolder, work.c_str());
  EXPECT_TRUE(boxes.empty());
}

TEST_F(StartupTest, UnreadableCurrentFolderShowsMessage99AndTheStartGoesOn) {
  // A current folder that was deleted cannot be read.
  const fs::path home = fs::current_path();
  const fs::path gone = folder / "gone";
  fs::create_directories(gone);
  fs::current_path(gone);
  fs::remove(gone);
  const std::string work = g_WorkFolder;
  steps = {{"BUTTON_DLG", Click(394)}};
  MakeFrame();
  const bool finished = RunStartup();
  fs::current_path(home);
  ASSERT_TRUE(finished);
  // The work folder that is gone is also reported as not writable.
  ASSERT_GE(boxes.size(), 1u);
  EXPECT_EQ(boxes[0], GetMessageText(sq5::kMsgCurrentFolderUnreadable));
  EXPECT_STREQ(g_WorkFolder, work.c_str());
  EXPECT_EQ(g_StartupDone, 1);
}

TEST_F(StartupTest, MediumInputCancelledWithoutAPreviewKeepsTheLauncherOpen) {
  int reads = 0, browses = 0;
  sq5_test::Scripted().machineDataInput().readPatternFromDevice = [&] { return ++reads, 0; };
  sq5_test::Scripted().machineDataInput().readFromMedia = [&] { return ++browses, 1; };
  // Each input cancelled, then New: one launcher all along.
  steps = {{"BUTTON_DLG", Click(562)}, {"BUTTON_DLG", Click(564)}, {"BUTTON_DLG", Click(566)},
           {"BUTTON_DLG", Click(568)}, {"BUTTON_DLG", Click(394)}};
  g_RepeatRead = 1;
  MakeFrame();
  ASSERT_TRUE(RunStartup());
  EXPECT_EQ(inputDialogs, (std::vector<int>{181, 167, 209, 169}));
  EXPECT_EQ(unscriptedLaunchers, 0);
  EXPECT_TRUE(steps.empty());
  EXPECT_EQ(g_RepeatRead, 0);
  EXPECT_EQ(reads, 0);
  EXPECT_EQ(browses, 0);
  EXPECT_EQ(g_NewPattern, 1);
  EXPECT_EQ(g_DeviceReadPending, 0);
}

TEST_F(StartupTest, MediumInputCancelledDuringAPreviewBrowsesTheMediumAgain) {
  // Each medium: the button, the medium and the browse device it sets.
  const struct { int button, medium, device; } cases[] = {{562, 1, 1}, {564, 2, 2}, {566, 4, 3}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.button);
    TearDown();
    SetUp();
    struct Seen { int medium, device0, device1, resume, pending; };
    std::vector<Seen> seen;
    int reads = 0;
    sq5_test::Scripted().machineDataInput().readPatternFromDevice = [&] { return ++reads, 0; };
    // The browse takes nothing: the drive chosen meanwhile is kept and the
    // launcher comes back.
    sq5_test::Scripted().machineDataInput().readFromMedia = [&] {
      seen.push_back({g_CurrentMedium, g_BrowseDevice[0], g_BrowseDevice[1], g_BrowseResume,
                      g_DeviceReadPending});
      g_MediaDriveWork = 3;
      return 2;
    };
    g_PreviewState = 1;
    g_BrowseResume = 7;
    // The data menus are usable again when the launcher comes back.
    bool dataMenusAtLauncher = false;
    const auto checkThenNew = [&](QWidget* launcher) {
      dataMenusAtLauncher = frame->action(sq5::cmd::kShowExtents)->isEnabled();
      Click(394)(launcher);
    };
    steps = {{"BUTTON_DLG", Click(c.button)}, {"BUTTON_DLG", checkThenNew}};
    MakeFrame();
    frame->action(sq5::cmd::kShowExtents)->setEnabled(false);
    ASSERT_TRUE(RunStartup());
    EXPECT_TRUE(dataMenusAtLauncher);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].medium, c.medium);
    EXPECT_EQ(seen[0].device0, c.device);
    EXPECT_EQ(seen[0].device1, c.device);
    EXPECT_EQ(seen[0].resume, 0);
    EXPECT_EQ(seen[0].pending, 1);
    EXPECT_EQ(launchers, 2);
    EXPECT_EQ(unscriptedLaunchers, 0);
    EXPECT_EQ(GetProfileInt("MEDIA", "MEDIA_DRIVE_WK", 0), 3);
    EXPECT_EQ(g_BrowseAgain, 0);
    EXPECT_NE(g_PreviewState, 1);
    // New was chosen after the browse: nothing is read from the device.
    EXPECT_EQ(reads, 0);
    EXPECT_EQ(g_DeviceReadPending, 0);
  }
}

TEST_F(StartupTest, ABrowseThatPreviewsAFileRepeatsTheLastReadCommand) {
  int repeats = 0, reads = 0;
  sq5_test::Scripted().machineDataInput().readFromMedia = [&] {
    g_MediaDriveWork = 2;
    return 3;
  };
  sq5_test::Scripted().machineDataInput().repeatLastReadCommand = [&] {
    ++repeats;
    EXPECT_EQ(sq5::Editor().machineDataInput().RepeatRead(), 1);
    EXPECT_EQ(g_PreviewState, 1);
  };
  sq5_test::Scripted().machineDataInput().readPatternFromDevice = [&] { return ++reads, 0; };
  g_PreviewState = 1;
  g_UndoAvailable = 1;
  steps = {{"BUTTON_DLG", Click(562)}};
  MakeFrame();
  ASSERT_TRUE(RunStartup());
  EXPECT_EQ(repeats, 1);
  EXPECT_EQ(GetProfileInt("MEDIA", "MEDIA_DRIVE_WK", 0), 2);
  EXPECT_EQ(launchers, 1);
  // The browse goes on: the pending read runs, but the undo state is left
  // to the browse.
  EXPECT_EQ(reads, 1);
  EXPECT_EQ(g_UndoAvailable, 1);
}

TEST_F(StartupTest, AFailedDeviceReadBringsTheLauncherBackAndASecondReadGoesOn) {
  std::vector<int> readResults = {5, 0};
  struct Seen { int state, suppressed; };
  std::vector<Seen> seen;
  sq5_test::Scripted().machineDataInput().readPatternFromDevice = [&] {
    seen.push_back({sq5::Editor().machineDataInput().DeviceReadState(), g_PaintSuppressed});
    sq5::Editor().machineDataInput().SetDeviceReadState(9);
    g_MediaDriveWork = 1;
    const int r = readResults[seen.size() - 1];
    if (r == 0) g_NewPattern = 0;
    return r;
  };
  g_UndoAvailable = g_RedoAvailable = 1;
  inputResults = {1, 1};
  steps = {{"BUTTON_DLG", Click(562)}, {"BUTTON_DLG", Click(566)}};
  MakeFrame();
  FillUndoCounters();
  frame->action(sq5::cmd::kEditPaste)->setEnabled(true);
  ASSERT_TRUE(RunStartup());
  // The Edit menu as after a read: nothing to paste in the new pattern.
  EXPECT_FALSE(frame->action(sq5::cmd::kEditPaste)->isEnabled());
  EXPECT_EQ(inputDialogs, (std::vector<int>{181, 209}));
  EXPECT_EQ(launchers, 2);
  ASSERT_EQ(seen.size(), 2u);
  for (const Seen& s : seen) {
    EXPECT_EQ(s.state, 0);
    EXPECT_EQ(s.suppressed, 1);
  }
  EXPECT_EQ(GetProfileInt("MEDIA", "MEDIA_DRIVE_WK", 0), 1);
  EXPECT_EQ(g_PaintSuppressed, 0);
  EXPECT_EQ(g_DeviceReadPending, 0);
  EXPECT_EQ(g_UndoAvailable, 0);
  EXPECT_EQ(g_RedoAvailable, 0);
  ExpectUndoCountersReset();
}

TEST_F(StartupTest, AFailedDeviceReadFollowedByNewReadsNothingMore) {
  int reads = 0;
  sq5_test::Scripted().machineDataInput().readPatternFromDevice = [&] { return ++reads, 1; };
  inputResults = {1};
  steps = {{"BUTTON_DLG", Click(568)}, {"BUTTON_DLG", Click(394)}};
  MakeFrame();
  ASSERT_TRUE(RunStartup());
  EXPECT_EQ(reads, 1);
  EXPECT_EQ(inputDialogs, (std::vector<int>{169}));
  EXPECT_EQ(g_NewPattern, 1);
  EXPECT_EQ(g_DeviceReadPending, 0);
  EXPECT_EQ(g_PaintSuppressed, 0);
}

TEST_F(StartupTest, OpeningAPatternFileLeavesUndoAndRedoGreyed) {
  g_UndoAvailable = g_RedoAvailable = 1;
  // The first open is cancelled in the file dialog: the launcher stays.
  steps = {{"BUTTON_DLG", Click(397)}, {"MYFILEDLG", Reject()},
           {"BUTTON_DLG", Click(397)}, {"MYFILEDLG", ChooseFile(kPattern)}};
  MakeFrame();
  FillUndoCounters();
  frame->action(sq5::cmd::kEditPaste)->setEnabled(true);
  ASSERT_TRUE(RunStartup());
  // The Edit menu as after a read: nothing to paste in the new pattern.
  EXPECT_FALSE(frame->action(sq5::cmd::kEditPaste)->isEnabled());
  EXPECT_TRUE(steps.empty());
  EXPECT_EQ(unscriptedLaunchers, 0);
  EXPECT_STREQ(g_DataFilePath, kPattern);
  ASSERT_NE(g_Layer1Doc, nullptr);
  EXPECT_FALSE(g_Layer1Doc->sewingList.IsEmpty());
  EXPECT_EQ(g_UndoAvailable, 0);
  EXPECT_EQ(g_RedoAvailable, 0);
  // The open's own refresh after the read and the launcher's reset the
  // counters (Redo with its reset flag).
  ExpectUndoCountersReset();
  EXPECT_TRUE(frame->windowTitle().startsWith(QStringLiteral("golden_v6.sqd"))) <<
      frame->windowTitle().toStdString();
}

// File > Close: the frame behind the launcher shows the empty pattern, not
// the closed one: no file name in the title, no stitches, nothing to save,
// undo, cut or copy.
TEST_F(StartupTest, TheFrameBehindTheLauncherAfterCloseShowsNoPattern) {
  steps = {{"BUTTON_DLG", Click(397)}, {"MYFILEDLG", ChooseFile(kPattern)}};
  MakeFrame();
  ASSERT_TRUE(RunStartup());
  ASSERT_TRUE(frame->windowTitle().startsWith(QStringLiteral("golden_v6.sqd")));
  g_UndoAvailable = 1;
  frame->action(sq5::cmd::kEditUndo)->setEnabled(true);
  QString title, needles;
  std::map<int, bool> enabled;
  steps = {{"BUTTON_DLG", [&](QWidget* launcher) {
              title = frame->windowTitle();
              needles = frame->barField(492)->text().trimmed();
              for (int id : {57603, 57643, 57635, 57634, 57637})
                enabled[id] = frame->action(id)->isEnabled();
              Click(394)(launcher);  // New
            }}};
  // An answer queued to a window of the start-up that closed before it ran
  // is dropped with the window.
  acting = false;
  frame->OnCommand(sq5::cmd::kFileClose);
  ASSERT_TRUE(steps.empty());
  EXPECT_FALSE(title.contains(QStringLiteral("golden_v6"))) << title.toStdString();
  EXPECT_TRUE(title.startsWith(QStringLiteral("Patern1  :  <"))) << title.toStdString();
  EXPECT_EQ(needles, QStringLiteral("0"));
  for (const auto& [id, on] : enabled) EXPECT_FALSE(on) << id;
}

TEST_F(StartupTest, NewForATemplateSewingModelRunsTheTemplateCommand) {
  for (int code : {101, 201, 0}) {
    SCOPED_TRACE(code);
    TearDown();
    SetUp();
    const int model = ModelIndexOfCode(code);
    ASSERT_GE(model, 0);
    newDialog = [&](QWidget*) {
      g_ModelIndex = model;
      return 1;
    };
    int resets = 0;
    sq5_test::Scripted().templates().resetTemplateData = [&] { ++resets; };
    std::vector<std::pair<int, int>> runs;  // request, guard during the command
    MakeFrame();
    sq5::RegisterCommandHandler(1292, [&] {
      runs.emplace_back(sq5::Editor().templates().TemplateRequest(), g_TemplateGuard);
    });
    templateCommandInstalled = true;
    steps = {{"BUTTON_DLG", Click(394)}};
    ASSERT_TRUE(RunStartup());
    if (code == 0) {
      EXPECT_TRUE(runs.empty());
      EXPECT_EQ(resets, 0);
      continue;
    }
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(runs[0].first, 2);
    EXPECT_EQ(runs[0].second, 0);
    EXPECT_EQ(resets, 1);
    EXPECT_EQ(g_TemplateGuard, 1);
    EXPECT_EQ(sq5::Editor().templates().TemplateRequest(), 0);
  }
}

TEST_F(StartupTest, TemplateRunOnReadData) {
  // Sewing-standard data of a template model read from a device: the
  // template dialog takes it over (request 5).
  const struct { int format; int leaveRequest; bool runs; } cases[] = {
      {421, 0, true}, {422, 0, true}, {421, 3, true}, {410, 0, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.format * 10 + c.leaveRequest);
    TearDown();
    SetUp();
    const int model = ModelIndexOfCode(201);
    ASSERT_GE(model, 0);
    sq5_test::Scripted().machineDataInput().readPatternFromDevice = [&] {
      g_ModelIndex = model;
      g_NewPattern = 0;
      g_FileFormat = c.format;
      return 0;
    };
    // What happened, in order: "select" (the last element made current),
    // "grey0" / "grey1" (the data commands), "template" (the command run).
    std::vector<std::string> events;
    std::vector<int> requests;
    inputResults = {1};
    MakeFrame();
    // After the frame, which installs its own.
    sq5_test::Scripted().editCommands().selectLastElement = [&] { events.push_back("select"); };
    sq5_test::Scripted().menuState().enableDataMenus = [&](int grey) {
      events.push_back("grey" + std::to_string(grey));
    };
    sq5::RegisterCommandHandler(1292, [&] {
      events.push_back("template");
      requests.push_back(g_TemplateRequest);
      if (c.leaveRequest) g_TemplateRequest = c.leaveRequest;
    });
    templateCommandInstalled = true;
    steps = {{"BUTTON_DLG", Click(562)}};
    ASSERT_TRUE(RunStartup());
    EXPECT_EQ(requests, c.runs ? std::vector<int>{5} : std::vector<int>{});
    EXPECT_EQ(g_TemplateRequest, c.leaveRequest);
    // Steps after the template run clear the pending device read.
    EXPECT_EQ(g_DeviceReadPending, 0);
    // Those steps also make the last element current and grey the data
    // commands of the (empty) pattern, after the template run.
    const auto last = [&events](const std::string& e) {
      const auto at = std::find(events.rbegin(), events.rend(), e);
      return at == events.rend() ? -1 : static_cast<int>(events.rend() - at) - 1;
    };
    EXPECT_GT(last("select"), last("template"));
    EXPECT_GT(last("grey1"), std::max(last("template"), last("grey0")));
  }
}

// Back to the start after a failed read: the pattern emptied, the user
// told (238), the launcher again; with layer 2 edited the editor only goes
// back to layer 1 (514) and layer 2 is emptied.
TEST_F(StartupTest, ReturnToStartDialogEmptiesThePatternAndRunsTheLauncherAgain) {
  steps = {{"BUTTON_DLG", Click(394)}};
  MakeFrame();
  ASSERT_TRUE(RunStartup());
  CVRD42KView* view = frame->view();
  GetEditDoc()->sewingList.AddTail(NewSewing());
  g_PatternModified = 1;
  g_NewPattern = 0;
  std::strcpy(g_DataFilePath, "/data/gone.SQD");
  const int before = launchers;
  boxes.clear();
  steps = {{"BUTTON_DLG", Click(394)}};
  EXPECT_EQ(sq5::ReturnToStartDialog(view, 1), 0);
  EXPECT_EQ(launchers, before + 1);
  EXPECT_TRUE(steps.empty());
  EXPECT_EQ(boxes, (std::vector<std::string>{GetMessageText(238)}));
  EXPECT_TRUE(GetEditDoc()->sewingList.IsEmpty());
  EXPECT_EQ(g_NewPattern, 1);
  EXPECT_EQ(g_PatternModified, 0);
  EXPECT_STREQ(g_DataFilePath, "");

  // Layer 2 edited: layer 1 again, layer 2 emptied, no launcher.
  g_Layer2Doc = sq5::CreateLayer2Document();
  ASSERT_EQ(ToggleActiveLayer(0), 0);
  ASSERT_EQ(g_ActiveLayer, 2);
  GetEditDoc()->sewingList.AddTail(NewSewing());
  boxes.clear();
  EXPECT_EQ(sq5::ReturnToStartDialog(view, 0), 0);
  EXPECT_EQ(launchers, before + 1);
  EXPECT_EQ(boxes, (std::vector<std::string>{GetMessageText(514)}));
  EXPECT_EQ(g_ActiveLayer, 1);
  EXPECT_EQ(g_Layer2InUse, 0);
  EXPECT_TRUE(g_Layer2Doc->sewingList.IsEmpty());
  g_Layer2Doc = nullptr;
}

}  // namespace

}  // namespace startup_test
