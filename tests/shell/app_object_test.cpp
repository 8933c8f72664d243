/*
 * Runs the application object against a temporary program folder: a full start and exit, a start
 * refused because of a bundle's version, and a message box answered by a timer. Each test builds
 * its own application on the folder SetUp has filled. Starting it changes the current folder and
 * process-wide globals, so the fixture saves the folder and resets the state on both sides of a
 * test.
 */
#include "shell/app_object.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QMessageBox>
#include <QTimer>
#include <filesystem>
#include <string>

#include "app/document.h"
#include "app/editor_globals.h"
#include "app/message_tables.h"
#include "app/settings.h"
#include "app/settings_profile.h"
#include "app/startup.h"
#include "app/startup_test_support.h"
#include "platform/profile_file.h"
#include "tests/support/reset_all_state.h"

namespace {

// A program folder with the three bundles; the application runs in it.
class AppObjectTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The suite runs without a display whatever ctest passes.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    setenv("XDG_CACHE_HOME", dir_.File("cache").c_str(), 1);
    setenv("XDG_RUNTIME_DIR", dir_.File("cache").c_str(), 1);
    for (int language = 1; language <= 3; ++language) {
      sq5test::WriteTestBundle(dir_.path(), language);
    }
    // Selects language 2, which the start test expects and whose bundle the failing test replaces.
    sq5::ProfileFile(dir_.File("SQ-5v5.INI")).WriteString("LANG", "LANG_SEL", "2");
    original_ = std::filesystem::current_path();
    sq5_test::ResetAllState();
  }
  void TearDown() override {
    // The process moves out of dir_ while that folder's object still exists; fixture members are
    // destroyed after TearDown.
    std::filesystem::current_path(original_);
    CleanWorkFolder();
    delete g_Layer1Doc;  // made by the frame; the frame's closing sequence is not run
    sq5_test::ResetAllState();
    SetProfileName("");
  }

  sq5test::TempDir dir_;
  std::filesystem::path original_;
};

TEST_F(AppObjectTest, StartCreatesTheFrameAndKeepsTheNamedFile) {
  static char arg0[] = "SQ-5";
  static char arg1[] = "/data/Pattern.sqd";
  static char* argv[] = {arg0, arg1, nullptr};
  // Qt's application classes keep a reference to argc and the argv pointer, so both must outlive
  // app.
  static int argc = 2;
  CVRD42KApp app(argc, argv, dir_.path());
  sq5test::RecordedMessages messages;
  ASSERT_TRUE(app.InitInstance());
  EXPECT_TRUE(messages.shown.empty());
  EXPECT_EQ(app.language(), 2);
  ASSERT_NE(app.mainWindow(), nullptr);
  EXPECT_TRUE(app.mainWindow()->isVisible());
  EXPECT_TRUE(app.mainWindow()->acceptDrops());
  EXPECT_EQ(g_StartupFile.valid, 1);
  EXPECT_STREQ(g_StartupFile.kind, "SQD");
  EXPECT_EQ(std::filesystem::current_path(), dir_.path());
  EXPECT_GE(g_InstanceNumber, 1);
  sq5::ApplicationRecentFiles().Add("/data/Pattern.sqd");
  // The exit code is passed through. The checks below read the profile with a fresh object, so the
  // recent file must have reached the disk by now.
  EXPECT_EQ(app.ExitInstance(3), 3);
  EXPECT_EQ(sq5::ProfileFile(dir_.File("SQ-5v5.INI"))
                .GetString("Recent File List", "File1", ""),
            "/data/Pattern.sqd");
  EXPECT_EQ(sq5::TextTableSize(g_MessageTable), 0);
}

TEST_F(AppObjectTest, FailedStartShowsItsMessageAndCreatesNoWindow) {
  // Overwrites the bundle of the selected language with one of version 3.4, the number shown in
  // the expected message.
  sq5test::WriteTestBundle(dir_.path(), 2, "3.4");
  static char arg0[] = "SQ-5";
  static char* argv[] = {arg0, nullptr};
  static int argc = 1;
  CVRD42KApp app(argc, argv, dir_.path());
  sq5test::RecordedMessages messages;
  EXPECT_EQ(app.Run(), 0);  // ends without entering the event loop
  EXPECT_EQ(messages.shown,
            std::vector<std::string>{"[LangErr No2] \n DLL Version error. (3.4)"});
  EXPECT_EQ(app.mainWindow(), nullptr);
}

TEST_F(AppObjectTest, MessagesAreShownInAMessageBoxWithTheCaption) {
  static char arg0[] = "SQ-5";
  static char* argv[] = {arg0, nullptr};
  static int argc = 1;
  CVRD42KApp app(argc, argv, dir_.path());
  QString caption, text;
  // Queued beforehand because ShowMessageBox blocks until the box is answered; the timer fires
  // inside the box's own event loop. A failed assertion leaves only the lambda, not the test.
  QTimer::singleShot(0, [&] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    ASSERT_NE(box, nullptr);
    caption = box->windowTitle();
    text = box->text();
    box->button(QMessageBox::No)->click();
  });
  // CP932 text of the Japanese bundle's code page.
  EXPECT_EQ(sq5::ShowMessageBox(nullptr, "\x83\x65\x83\x58\x83\x67 1", "SQ-5",
                                sq5::kMbYesNo),
            sq5::kIdNo);
  EXPECT_EQ(caption, QStringLiteral("SQ-5"));
  EXPECT_EQ(text, QString::fromUtf8("テスト 1"));
}

}  // namespace
