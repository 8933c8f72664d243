// Every window of the editor fits a 1366x768 screen under a title bar and
// a panel, in each language: the main window (with and without the
// digitizer bar), every dialog and window of the registries, and the help
// window. Each is measured at its minimum, the least size the user can
// give it, with its buttons inside it.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QPointer>
#include <QScreen>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>
#include <functional>
#include <set>
#include <sys/wait.h>
#include <unistd.h>
#include <sstream>

#include "app/command_ids.h"
#include "app/model_table.h"
#include "app/settings.h"
#include "app/user_host.h"
#include "templates/template_files.h"
#include "templates/template_state.h"
#include "platform/ui/dialog_registry.h"
#include "platform/ui/screen_fit.h"
#include "shell/bar_tables.h"
#include "view/ui/help_window.h"
#include "tests/view_ui/frame_fixture.h"

namespace {

// A 1366x768 screen less a panel (36) and a title bar (32). The test runs
// on an offscreen screen of 1366x732, the screen less its panel
// (small_screen.json), where the windows work out their room as they do
// on the real one.
constexpr int kRoomWidth = 1366;
constexpr int kRoomHeight = 768 - 36 - 32;
constexpr char kScreenOption[] = "offscreen:configfile=" SQ5_SOURCE_DIR "/tests/view_ui/small_screen.json";

bool OnTheSmallScreen() {
  const QSize screen = QApplication::primaryScreen()->geometry().size();
  return screen == QSize(1366, 768 - 36);
}

bool Fits(QSize size) { return size.width() <= kRoomWidth && size.height() <= kRoomHeight; }

std::string Show(QSize size) {
  std::ostringstream out;
  out << size.width() << "x" << size.height();
  return out.str();
}

// The least size a window can be given.
QSize MinimumOf(const QWidget* window) {
  return window->minimumSize().expandedTo(window->minimumSizeHint());
}

class WindowSizes : public sq5_test::FrameFixture {
 protected:
  void OpenFrame(const char* language) {
    LoadBundle(language);
    language_ = language;
    CreateFrame();
    ShowWithoutStartup();
  }

  // Measures the modal window at its minimum: it fits the room and the
  // buttons of its button rows lie inside it. Then it is closed.
  void MeasureModal(QWidget* window, const std::string& what) {
    const QSize minimum = MinimumOf(window);
    EXPECT_TRUE(Fits(minimum)) << language_ << " " << what << " "
                               << window->metaObject()->className() << " at least " << Show(minimum);
    window->resize(minimum);
    QApplication::processEvents();
    for (auto* row : window->findChildren<QDialogButtonBox*>()) {
      if (!row->isVisibleTo(window)) continue;
      for (QAbstractButton* button : row->buttons()) {
        if (!button->isVisibleTo(window)) continue;
        const QRect at(button->mapTo(window, QPoint(0, 0)), button->size());
        EXPECT_TRUE(window->rect().contains(at))
            << language_ << " " << what << " button " << button->text().toStdString() << " outside";
      }
    }
    ++measured_;
  }

  // Runs `run`; every modal window it opens is measured and closed.
  void MeasureModals(const std::string& what, const std::function<void()>& run) {
    std::set<QWidget*> seen;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
      QWidget* modal = QApplication::activeModalWidget();
      if (modal == nullptr || seen.count(modal) != 0) return;
      seen.insert(modal);
      MeasureModal(modal, what);
      if (auto* dialog = qobject_cast<QDialog*>(modal)) dialog->done(QDialog::Rejected);
      else modal->close();
    });
    watch.start(5);
    run();
    watch.stop();
    QApplication::processEvents();
  }

  std::string language_;
  int measured_ = 0;
};

TEST_F(WindowSizes, EveryWindowFitsTheScreenInEachLanguage) {
  if (!OnTheSmallScreen()) {
    // This process has a screen of another size: a copy of it runs the
    // test on the small screen.
    const std::string filter = "--gtest_filter=WindowSizes.EveryWindowFitsTheScreenInEachLanguage";
    const pid_t child = fork();
    if (child == 0) {
      ::setenv("QT_QPA_PLATFORM", kScreenOption, 1);
      ::execl("/proc/self/exe", "/proc/self/exe", filter.c_str(), static_cast<char*>(nullptr));
      std::_Exit(127);
    }
    ASSERT_GT(child, 0);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the run on the small screen failed";
    return;
  }
  for (const char* language : {"JPN", "ENG", "CHI"}) {
    OpenFrame(language);
    // The main window, whose status bar must be in sight.
    EXPECT_TRUE(Fits(frame->minimumSizeHint()))
        << language << " main window at least " << Show(frame->minimumSizeHint());
    ASSERT_NE(frame->bar(sq5::kBarDigitizer), nullptr);
    frame->bar(sq5::kBarDigitizer)->show();
    QApplication::processEvents();
    EXPECT_TRUE(Fits(frame->minimumSizeHint()))
        << language << " main window with the digitizer bar at least " << Show(frame->minimumSizeHint());
    frame->bar(sq5::kBarDigitizer)->hide();
    QApplication::processEvents();

    // Every dialog the registry knows; the template dialogs as the
    // template input opens them on their models.
    for (int id : sq5::RegisteredDialogIds()) {
      if (id == 219 || id == 220) continue;
      MeasureModals("dialog " + std::to_string(id), [&] { sq5::RunRegisteredDialog(id, frame->view()); });
    }
    g_TemplateFiles.programFolder = SQ5_BINARY_DIR "/bin";
    InitTemplateState();
    ASSERT_EQ(LoadControlFiles(), 0);
    for (int code : {101, 201}) {
      for (int i = 0; i < g_ModelCount; ++i)
        if (g_ModelTable[i].modelCode == code) g_ModelIndex = i;
      ASSERT_EQ(g_ModelTable[g_ModelIndex].modelCode, code);
      MeasureModals("template dialog of model " + std::to_string(code),
                    [] { sq5::Editor().templates().TemplateCommand(); });
    }

    // The windows the commands open: the modal ones as above, the ones
    // that stay beside the view measured once shown, then closed.
    using namespace sq5::cmd;
    for (int command : {kToolbars, kKeyboardInput, kLayers, kImportBitmap, kElementInfo, kCommandInfo,
                        kNeedlePointTrace, kRotate, kSewingOrderDialog, kFileOpen, kFileSaveAs, kDxfExport,
                        kManagementInfo, kPageSetup, kVersion}) {
      std::set<QWidget*> before;
      for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible()) before.insert(w);
      const std::string what = "command " + std::to_string(command);
      MeasureModals(what, [&] { frame->OnCommand(command); });
      for (QWidget* w : QApplication::topLevelWidgets()) {
        if (!w->isVisible() || before.count(w) != 0 || w->windowType() == Qt::Popup ||
            w->windowType() == Qt::ToolTip)
          continue;
        MeasureModal(w, what);
        w->close();
      }
      frame->OnCommand(kCancelFunction);
      QApplication::processEvents();
    }

    // The help window opens inside the screen's free area with its title
    // bar in sight, and fits.
    sq5::InstallHelpWindow();
    sq5::RunRegisteredWindow(sq5::kWindowHelp, frame.get(), sq5::WindowRequest{{}, 0, 0});
    QApplication::processEvents();
    sq5::HelpWindow* help = sq5::CurrentHelpWindow();
    ASSERT_NE(help, nullptr);
    // Its frame (placed by its top left corner) with room for a title bar.
    const QRect free = QApplication::primaryScreen()->availableGeometry();
    const QMargins frameMargins = sq5::WindowFrameMargins();
    const QRect outer(help->pos(), help->size().grownBy(frameMargins));
    EXPECT_TRUE(free.contains(outer)) << language << " help window framed at " << outer.x() << ","
                                      << outer.y() << " " << Show(outer.size());
    EXPECT_TRUE(Fits(MinimumOf(help))) << language << " help at least " << Show(MinimumOf(help));
    help->close();
    sq5::UninstallHelpWindow();
    frame.reset();
  }
  // The template dialogs and the ordinary ones were all seen.
  EXPECT_GT(measured_, 3 * 20);
}

}  // namespace
