// The real main window on the offscreen platform: start with and without a
// command-line file, the launcher, the default bars, commands by id, clicks
// and the wheel on the view, the grid field, and the layout across a
// restart.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QAction>
#include <QMenu>
#include <QStatusBar>
#include <QAbstractButton>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTimer>
#include <QToolBar>
#include <QWheelEvent>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>

#include "app/command_ids.h"
#include "app/document.h"
#include "app/document_globals.h"
#include "app/editor_globals.h"
#include "app/message_tables.h"
#include "app/settings.h"
#include "app/startup.h"
#include "editing/editing_state.h"
#include "shell/bar_tables.h"
#include "shell/main_frame.h"
#include "platform/message_box.h"
#include "platform/profile_file.h"
#include "tests/view_ui/frame_fixture.h"
#include "view/command_router.h"
#include "view/input_dispatch.h"
#include "view/ui/vrd42k_view.h"
#include "view/view_globals.h"
#include "view/zoom.h"

namespace fs = std::filesystem;

// System libraries under the window system keep caches of their own for the
// life of the process.
extern "C" const char* __lsan_default_suppressions() {
  return "leak:libfontconfig\nleak:libdbus\nleak:libglib\n";
}

namespace {

// Set for a copy of this program that a test starts to run one test as its
// child: the folder of the parent test.
constexpr const char* kChildFolderVariable = "SQ5_VIEW_UI_CHILD_FOLDER";

class MainWindowTest : public sq5_test::FrameTestBase {
 protected:
  MainWindowTest() : FrameTestBase("sq5_view_ui_", kChildFolderVariable) {}

  void SetUp() override {
    FrameTestBase::SetUp();
    newDialog = [](QWidget*) { return 1; };
  }

  // A frame whose second start-up phase is not run (the tests that do not
  // look at the start).
  CMainFrame* MakeFrame(bool runStartup) {
    CreateFrame();
    // The new-pattern dialog answers as the test scripts it.
    sq5::RegisterDialog(165, [this](QWidget* parent) { return newDialog(parent); });
    if (!runStartup) ShowWithoutStartup();
    return frame.get();
  }

  // Runs the event loop until the second phase has finished (or a time-out).
  bool RunStartup() { return RunStartupRounds(200); }

  void SendMouse(QEvent::Type type, QPoint at, Qt::MouseButton button) {
    QWidget* viewport = frame->view()->viewport();
    QMouseEvent event(type, QPointF(at), viewport->mapToGlobal(QPointF(at)), button,
                      type == QEvent::MouseButtonRelease ? Qt::NoButton : button, Qt::NoModifier);
    QApplication::sendEvent(viewport, &event);
  }

  std::function<int(QWidget*)> newDialog;
};

TEST_F(MainWindowTest, StartWithACommandLineFileOpensItWithoutTheLauncher) {
  const std::string pattern = SQ5_SOURCE_DIR "/tests/fixtures/documents/golden_v6.sqd";
  sq5::RememberStartupFile(pattern, folder.string());
  ASSERT_EQ(g_StartupFile.valid, 1);
  int launchers = 0;
  QTimer watch;
  QObject::connect(&watch, &QTimer::timeout, [&] {
    if (QWidget* modal = QApplication::activeModalWidget()) {
      if (modal->objectName() == "BUTTON_DLG") ++launchers;
      static_cast<QDialog*>(modal)->reject();
    }
  });
  watch.start(10);
  MakeFrame(true);
  ASSERT_TRUE(RunStartup());
  EXPECT_EQ(launchers, 0);
  EXPECT_EQ(g_StartupDone, 1);
  EXPECT_STREQ(g_DataFilePath, pattern.c_str());
  EXPECT_EQ(g_NewPattern, 0);
  ASSERT_NE(g_Layer1Doc, nullptr);
  EXPECT_FALSE(g_Layer1Doc->sewingList.IsEmpty());
  EXPECT_GT(g_ModelCount, 0);
  // The first run wrote the default settings.
  EXPECT_EQ(GetProfileString("TOOLBAR", "THOZON", "x"), "0");
}

TEST_F(MainWindowTest, LauncherComesBackAfterEscAndNewStartsAPattern) {
  int shown = 0;
  QTimer watch;
  QObject::connect(&watch, &QTimer::timeout, [&] {
    QWidget* modal = QApplication::activeModalWidget();
    if (modal == nullptr || modal->objectName() != "BUTTON_DLG") return;
    ++shown;
    if (shown == 1) {
      static_cast<QDialog*>(modal)->reject();  // Esc
    } else {
      modal->findChild<QAbstractButton*>("button394")->click();  // New
    }
  });
  watch.start(10);
  MakeFrame(true);
  ASSERT_TRUE(RunStartup());
  EXPECT_EQ(shown, 2);
  EXPECT_EQ(g_NewPattern, 1);
  EXPECT_EQ(g_StartupDone, 1);
  EXPECT_TRUE(g_Layer1Doc->sewingList.IsEmpty());
}

TEST_F(MainWindowTest, NewCancelledKeepsTheLauncherOpen) {
  int shown = 0, newClicks = 0;
  newDialog = [&](QWidget*) { return ++newClicks == 1 ? 394 : 1; };
  QTimer watch;
  QObject::connect(&watch, &QTimer::timeout, [&] {
    QWidget* modal = QApplication::activeModalWidget();
    if (modal == nullptr || modal->objectName() != "BUTTON_DLG") return;
    if (++shown > 50) return;
    modal->findChild<QAbstractButton*>("button394")->click();
  });
  watch.start(10);
  MakeFrame(true);
  ASSERT_TRUE(RunStartup());
  EXPECT_EQ(newClicks, 2);  // the first New was cancelled in its dialog
}

TEST_F(MainWindowTest, LauncherExitEndsAtOnceWithoutWritingSettings) {
  // The child process runs the start and presses Exit; the parent looks at
  // its exit status and the settings file it leaves.
  const fs::path settings = folder / "SQ-5v5.INI";
  if (std::getenv(kChildFolderVariable) != nullptr) {
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
      QWidget* modal = QApplication::activeModalWidget();
      if (modal != nullptr && modal->objectName() == "BUTTON_DLG") {
        // Whatever the start wrote so far is the reference.
        std::error_code ignored;
        fs::copy_file(settings, folder / "before.ini", fs::copy_options::overwrite_existing, ignored);
        modal->findChild<QAbstractButton*>("button453")->click();
      }
    });
    watch.start(10);
    MakeFrame(true);
    RunStartup();
    std::_Exit(3);  // not reached when Exit worked
  }
  // The child is a fresh copy of this program running only this test.
  const pid_t child = StartChild("MainWindowTest.LauncherExitEndsAtOnceWithoutWritingSettings");
  ASSERT_GE(child, 0);
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  std::ifstream before(folder / "before.ini"), after(settings);
  const std::string a((std::istreambuf_iterator<char>(before)), {});
  const std::string b((std::istreambuf_iterator<char>(after)), {});
  EXPECT_FALSE(a.empty());
  EXPECT_EQ(a, b);
}

TEST_F(MainWindowTest, FirstStartHasTheDefaultBars) {
  MakeFrame(false);
  for (const sq5::ToolBarLayout& entry : sq5::ToolBarTable())
    EXPECT_EQ(frame->bar(entry.barId)->isHidden(), entry.hiddenByDefault) << std::hex << entry.barId;
  for (const sq5::DialogBarLayout& entry : sq5::DialogBarTable())
    EXPECT_EQ(frame->bar(entry.barId)->isHidden(), entry.hiddenByDefault) << entry.templateId;
  EXPECT_EQ(GetProfileString("TOOLBAR", "EMPHASIS", "x"), "0");
  EXPECT_FALSE(frame->action(1275)->isVisible());
  // Menus and accelerators come from the bundle.
  ASSERT_NE(frame->action(57634), nullptr);
  EXPECT_EQ(frame->action(57634)->shortcuts().size(), 2);
  EXPECT_EQ(frame->action(57643)->shortcuts().size(), 2);
  // The menu shows the key its text names (Undo has Alt+Backspace too).
  EXPECT_EQ(frame->action(57643)->shortcut(), QKeySequence(QStringLiteral("Ctrl+Z")));
  EXPECT_EQ(frame->action(57634)->shortcut(), QKeySequence(QStringLiteral("Ctrl+C")));
  EXPECT_EQ(frame->action(1154)->toolTip(), QStringLiteral("Polyline"));
  EXPECT_EQ(frame->contextMenu()->actions().size(), 10);
}

TEST_F(MainWindowTest, EveryMenuToolbarAndContextCommandReachesAHandler) {
  MakeFrame(false);
  std::vector<int> ids;
  for (const sq5::MenuPopupLayout& popup : sq5::MainMenuTable())
    for (int id : popup.items) if (id) ids.push_back(id);
  for (const sq5::ToolBarLayout& entry : sq5::ToolBarTable())
    for (int id : entry.buttons) if (id) ids.push_back(id);
  for (int id : sq5::ContextMenuTable()) if (id) ids.push_back(id);
  const std::vector<int>& known = sq5::KnownCommandIds();
  for (int id : ids)
    EXPECT_TRUE(std::binary_search(known.begin(), known.end(), id)) << id;
}

TEST_F(MainWindowTest, ToolbarCommandsSetTheToolState) {
  MakeFrame(false);
  frame->action(1155)->trigger();  // arc
  EXPECT_EQ(g_ToolState, 100);
  EXPECT_EQ(g_SubTool, 3);
  EXPECT_TRUE(frame->action(1155)->isChecked());
  // A sewing-change tool releases the shape tool (the needle-point tools
  // wait for sewing data).
  frame->action(1177)->trigger();  // sewing order change
  EXPECT_EQ(g_ToolState, 130);
  EXPECT_FALSE(frame->action(1155)->isChecked());
  EXPECT_TRUE(frame->action(1177)->isChecked());
  frame->action(1177)->trigger();
  EXPECT_EQ(g_ToolState, 0);
  EXPECT_FALSE(frame->action(1177)->isChecked());
}

// The checkable items that are not tool buttons (status bar, the add/move
// switch) switch from the menu like any other (they are not looked up in
// the tool table).
TEST_F(MainWindowTest, CheckableMenuItemsThatAreNoToolsSwitch) {
  MakeFrame(false);
  QAction* status = frame->action(sq5::cmd::kStatusBar);
  ASSERT_NE(status, nullptr);
  ASSERT_TRUE(status->isCheckable());
  status->trigger();
  EXPECT_FALSE(status->isChecked());
  EXPECT_TRUE(frame->statusBar()->isHidden());
  status->trigger();
  EXPECT_TRUE(status->isChecked());
  QAction* addMove = frame->action(sq5::cmd::kKeyboardDialogToggle);
  ASSERT_NE(addMove, nullptr);
  addMove->trigger();
  EXPECT_TRUE(addMove->isChecked());
  addMove->trigger();
  EXPECT_FALSE(addMove->isChecked());
}

// The needle-point display item (1257) is checked by its switch: by its own command, and when the switch was set elsewhere
// (the print settings) once a menu opens.
TEST_F(MainWindowTest, TheNeedlePointItemFollowsItsSwitch) {
  MakeFrame(false);
  QAction* item = frame->action(sq5::cmd::kNeedlePoints);
  ASSERT_NE(item, nullptr);
  ASSERT_TRUE(item->isCheckable());
  EXPECT_FALSE(item->isChecked());
  QMenu* menu = nullptr;
  for (QObject* o : item->associatedObjects())
    if (auto* m = qobject_cast<QMenu*>(o)) menu = m;
  ASSERT_NE(menu, nullptr);
  item->trigger();
  EXPECT_EQ(g_NeedlePointDisplay, 1);
  EXPECT_EQ(g_ShowNeedlePoints, 1);
  EXPECT_TRUE(item->isChecked());
  item->trigger();
  EXPECT_EQ(g_NeedlePointDisplay, 0);
  EXPECT_FALSE(item->isChecked());
  // Set elsewhere: the item follows when the menu opens, and so does the
  // next command.
  g_NeedlePointDisplay = 1;
  emit menu->aboutToShow();
  EXPECT_TRUE(item->isChecked());
  g_NeedlePointDisplay = 0;
  frame->action(sq5::cmd::kRedisplay)->trigger();
  EXPECT_FALSE(item->isChecked());
}

TEST_F(MainWindowTest, ClicksReachTheToolSnappedAndRangeChecked) {
  MakeFrame(false);
  // The feed input keeps each accepted click as a pending point; its first
  // point must be the origin (the pattern is empty).
  auto pending = [] {
    std::vector<std::pair<int, int>> points;
    for (int i = 1; i <= g_InputPointCount; ++i)
      points.emplace_back(sq5::g_InputPoints[static_cast<size_t>(i)].x,
                          sq5::g_InputPoints[static_cast<size_t>(i)].y);
    return points;
  };
  frame->action(1236)->trigger();
  QWidget* viewport = frame->view()->viewport();
  const QPoint centre(viewport->width() / 2, viewport->height() / 2);
  SendMouse(QEvent::MouseButtonPress, centre, Qt::LeftButton);
  SendMouse(QEvent::MouseButtonRelease, centre, Qt::LeftButton);
  std::vector<std::pair<int, int>> points = pending();
  ASSERT_EQ(points.size(), 1u);
  EXPECT_NEAR(points[0].first, 0, 3);
  EXPECT_NEAR(points[0].second, 0, 3);
  // With the grid snap on, the point lands on the grid pitch (1 mm).
  g_GridSnap = 1;
  g_GridPitch = 1000;
  SendMouse(QEvent::MouseButtonPress, centre + QPoint(37, -23), Qt::LeftButton);
  points = pending();
  ASSERT_EQ(points.size(), 2u);
  EXPECT_EQ(points[1].first % 10, 0);
  EXPECT_EQ(points[1].second % 10, 0);
  EXPECT_GT(points[1].first, 0);
  EXPECT_GT(points[1].second, 0);
  // A point beyond the edit range is refused with the beep (the check is
  // made on the snapped point, so without the grid here).
  g_GridSnap = 0;
  const int beeps = frame->view()->beepCount();
  sq5::DispatchLeftClick(frame->view(), sq5::kSourceMouse, 2000001, 0);
  EXPECT_EQ(g_ClickRefused, 1);
  EXPECT_EQ(frame->view()->beepCount(), beeps + 1);
  EXPECT_EQ(pending().size(), 2u);
}

TEST_F(MainWindowTest, WheelZoomKeepsThePointUnderThePointer) {
  MakeFrame(false);
  const QPoint at(700, 250);
  int vx, vy, x0, y0, x1, y1;
  sq5::DeviceToView(at.x(), at.y(), &vx, &vy);
  sq5::ViewToModel(vx, vy, &x0, &y0);
  const double zoom = g_Zoom;
  QWidget* viewport = frame->view()->viewport();
  for (int i = 0; i < 4; ++i) {
    QWheelEvent wheel(QPointF(at), viewport->mapToGlobal(QPointF(at)), QPoint(), QPoint(0, 120),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(viewport, &wheel);
  }
  EXPECT_NEAR(g_Zoom / zoom, 1.2 * 1.2 * 1.2 * 1.2, 0.01);
  sq5::DeviceToView(at.x(), at.y(), &vx, &vy);
  sq5::ViewToModel(vx, vy, &x1, &y1);
  EXPECT_NEAR(x1, x0, 2);
  EXPECT_NEAR(y1, y0, 2);
  EXPECT_EQ(frame->view()->horizontalScrollBar()->value(), g_ScrollPosX);
}

TEST_F(MainWindowTest, GridEnterValidatesOncePerPress) {
  MakeFrame(false);
  CGRIDINP* grid = frame->gridEdit();
  grid->setText(QStringLiteral("abc"));
  QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
  QKeyEvent repeat(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"), true);
  QKeyEvent release(QEvent::KeyRelease, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
  QApplication::sendEvent(grid, &press);
  QApplication::sendEvent(grid, &repeat);
  QApplication::sendEvent(grid, &release);
  EXPECT_EQ(boxes.size(), 1u);  // message 4, once
  grid->setText(QStringLiteral("2"));
  QApplication::sendEvent(grid, &press);
  EXPECT_EQ(boxes.size(), 1u);
  EXPECT_EQ(g_GridPitch, 2000);
  EXPECT_EQ(grid->text(), QStringLiteral("2.000"));
}

TEST_F(MainWindowTest, ClosingWritesSettingsAndARestartRestoresTheLayout) {
  WriteProfileString("TOOLBAR", "THOZON", "1");
  MakeFrame(false);
  EXPECT_EQ(g_RestoreBarLayout, 1);
  ASSERT_TRUE(frame->bar(sq5::kBarMachineData)->isHidden());
  frame->bar(sq5::kBarMachineData)->show();
  frame->bar(0xE805)->hide();
  std::strcpy(g_ModelName, "TESTMODEL");
  EXPECT_TRUE(frame->close());
  EXPECT_EQ(GetProfileString("SINKI", "MODEL", ""), "TESTMODEL");
  // The layout is kept in the settings file itself.
  EXPECT_FALSE(GetProfileString("FF.ini-Summary", "Bars", "").empty());
  EXPECT_FALSE(fs::exists(folder / "FF.ini"));
  // The close freed the message tables; a new start loads them again.
  ASSERT_EQ(LoadMessageTables(), 0);
  frame.reset();
  delete g_Layer1Doc;
  g_Layer1Doc = nullptr;
  MakeFrame(false);
  EXPECT_FALSE(frame->bar(sq5::kBarMachineData)->isHidden());
  EXPECT_TRUE(frame->bar(0xE805)->isHidden());
}

TEST_F(MainWindowTest, ClosingIsRefusedWhileADisplayModeIsOn) {
  MakeFrame(false);
  g_DistanceMode = 1;
  EXPECT_FALSE(frame->close());
  g_DistanceMode = 0;
  g_PatternModified = 1;
  answers = {sq5::kIdCancel};
  EXPECT_FALSE(frame->close());
  answers = {sq5::kIdNo};
  EXPECT_TRUE(frame->close());
}

}  // namespace

namespace {

// A damaged file chosen for opening is refused with a message and costs
// the pattern being edited nothing.
TEST_F(MainWindowTest, OpeningADamagedFileKeepsThePatternBeingEdited) {
  MakeFrame(false);
  const std::string good = SQ5_SOURCE_DIR "/tests/fixtures/documents/golden_v6.sqd";
  sq5::RememberStartupFile(good, folder.string());
  sq5::RouteViewCommand(57601);
  ASSERT_FALSE(g_Layer1Doc->sewingList.IsEmpty());
  const auto sewings = g_Layer1Doc->sewingList.GetCount();
  EXPECT_EQ(g_FileFormat, 1);
  const fs::path bad = folder / "damaged.sqd";
  {
    std::ifstream in(good, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::ofstream(bad, std::ios::binary).write(bytes.data(), bytes.size() / 2);
  }
  sq5::RememberStartupFile(bad.string(), folder.string());
  boxes.clear();
  // Refused: the open dialog follows, as after a file chosen in it.
  EXPECT_EQ(CancellingFileDialogs([] { sq5::RouteViewCommand(57601); }), 1);
  EXPECT_EQ(boxes.size(), 1u);
  EXPECT_EQ(g_Layer1Doc->sewingList.GetCount(), sewings);
  EXPECT_STREQ(g_DataFilePath, good.c_str());
}

}  // namespace
