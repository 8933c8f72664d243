// The help window on the real frame with the pages the build puts beside
// the program: the Help menu opens the contents, a topic opens its page, a
// link is followed by the keyboard and Back returns, the search lists the
// pages that hold a word, a missing page is message 49, and a Help button of
// a modal dialog opens a window that takes input while the dialog is open.
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QDir>
#include <QKeyEvent>
#include <QTextBrowser>
#include <QTimer>
#include <QToolButton>

#include "app/command_ids.h"
#include "dialogs/ui/sb_douitudel_dlg.h"
#include "shell/tool_seigyo_dlg.h"
#include "tests/view_ui/frame_fixture.h"
#include "view/ui/help_window.h"

namespace {

using sq5_test::FrameFixture;

void KeyClick(QWidget* widget, int key) {
  QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
  QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier);
  QApplication::sendEvent(widget, &press);
  QApplication::sendEvent(widget, &release);
}

class HelpWindowTest : public FrameFixture {
 protected:
  void SetUp() override {
    FrameFixture::SetUp();
    std::strcpy(g_HelpFilePath, SQ5_BINARY_DIR "/bin/help/SQ-5_ENG");
    sq5::InstallHelpWindow();
  }
  void TearDown() override {
    sq5::UninstallHelpWindow();
    FrameFixture::TearDown();  // the window goes with the frame
  }
  static QString Page(sq5::HelpWindow* window) {
    return window->browser()->source().fileName();
  }
};

TEST_F(HelpWindowTest, TopicsLinksBackAndSearch) {
  MakeFrame();
  frame->OnCommand(sq5::cmd::kHelpContents);
  sq5::HelpWindow* window = sq5::CurrentHelpWindow();
  ASSERT_NE(window, nullptr);
  EXPECT_TRUE(window->isVisible());
  EXPECT_EQ(window->parentWidget(), frame.get());
  EXPECT_EQ(Page(window), QStringLiteral("index.html"));
  EXPECT_EQ(window->windowTitle(), QStringLiteral("Help - SQ-5 Help"));

  ShowHelpTopic(18002);
  EXPECT_EQ(Page(window), QStringLiteral("18002.html"));
  EXPECT_EQ(window->browser()->documentTitle(), QStringLiteral("Normal Sewing"));
  EXPECT_TRUE(window->browser()->toPlainText().contains(QStringLiteral("Sewing pitch (mm)")));
  // A picture of the window with a page, for a look by eye.
  const QString output = QStringLiteral(SQ5_BINARY_DIR "/tests/view_ui/output");
  QDir().mkpath(output);
  EXPECT_TRUE(window->grab().save(output + QStringLiteral("/help_window.png")));

  // The first link of a page is its way back to the contents; the keyboard
  // picks it (Tab) and follows it (Enter).
  window->browser()->setFocus();
  KeyClick(window->browser(), Qt::Key_Tab);
  KeyClick(window->browser(), Qt::Key_Return);
  EXPECT_EQ(Page(window), QStringLiteral("index.html"));
  auto* back = window->findChild<QToolButton*>(QStringLiteral("back"));
  ASSERT_NE(back, nullptr);
  ASSERT_TRUE(back->isEnabled());
  back->click();
  EXPECT_EQ(Page(window), QStringLiteral("18002.html"));

  // The Help menu's search: the contents with the search field ready.
  frame->OnCommand(sq5::cmd::kHelpSearch);
  EXPECT_EQ(Page(window), QStringLiteral("index.html"));
  window->searchField()->setText(QStringLiteral("thread trim"));
  KeyClick(window->searchField(), Qt::Key_Return);
  const QString found = window->browser()->toHtml();
  EXPECT_TRUE(found.contains(QStringLiteral("25003.html")));   // thread trim command
  EXPECT_FALSE(found.contains(QStringLiteral("25010.html")));  // mark 1 command
  EXPECT_TRUE(boxes.empty());

  // A topic without a page: message 49, the window stays where it was.
  ShowHelpTopic(99999);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0], GetMessageText(49));
}

TEST_F(HelpWindowTest, HelpButtonOfAModalDialogOpensAWindowThatTakesInput) {
  MakeFrame();
  bool checked = false;
  QTimer watch;
  QObject::connect(&watch, &QTimer::timeout, [&] {
    auto* dialog = qobject_cast<TOOL_SEIGYO*>(QApplication::activeModalWidget());
    if (dialog == nullptr || checked) return;
    checked = true;
    auto* help = dialog->findChild<QPushButton*>(QStringLiteral("button397"));
    ASSERT_NE(help, nullptr);
    help->click();
    sq5::HelpWindow* window = sq5::CurrentHelpWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(Page(window), QStringLiteral("7002.html"));
    // A window of the modal dialog is not blocked by it.
    EXPECT_EQ(window->parentWidget(), dialog);
    dialog->reject();
  });
  watch.start(10);
  frame->OnCommand(sq5::cmd::kToolbars);
  ASSERT_TRUE(checked);
  // The dialog has ended; the window stays open with the main window.
  sq5::HelpWindow* window = sq5::CurrentHelpWindow();
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(window->parentWidget(), frame.get());
  EXPECT_TRUE(window->isVisible());
}

TEST_F(HelpWindowTest, IdenticalPointDialogHasItsHelpButton) {
  MakeFrame();
  SB_DOUITUDEL_DLG dialog(frame.get());
  auto* help = dialog.findChild<QPushButton*>(QStringLiteral("ctl1027"));
  ASSERT_NE(help, nullptr);
  EXPECT_EQ(help->text(), QStringLiteral("Help"));
  help->click();
  ASSERT_NE(sq5::CurrentHelpWindow(), nullptr);
  EXPECT_EQ(Page(sq5::CurrentHelpWindow()), QStringLiteral("32004.html"));
}

}  // namespace

namespace {

// The search compares full-width and half-width letters alike (the
// Japanese pages spell "ＲＯＭ"), and a search that finds nothing says so.
TEST_F(HelpWindowTest, SearchFoldsTheWidthsAndSaysWhenNothingIsFound) {
  MakeFrame();
  std::strcpy(g_HelpFilePath, SQ5_BINARY_DIR "/bin/help/SQ-5_JPN");
  frame->OnCommand(sq5::cmd::kHelpSearch);
  sq5::HelpWindow* window = sq5::CurrentHelpWindow();
  ASSERT_NE(window, nullptr);
  // The pages listed (the heading names the words as typed).
  const auto pages = [window] {
    QStringList found;
    const QString html = window->browser()->toHtml();
    static const QRegularExpression link(QStringLiteral("([0-9]+\\.html)"));
    for (auto it = link.globalMatch(html); it.hasNext();) found << it.next().captured(1);
    return found;
  };
  window->Search(QStringLiteral("ROM"));
  const QStringList half = pages();
  EXPECT_TRUE(half.contains(QStringLiteral("9002.html")));  // "ＲＯＭライター" there
  EXPECT_GT(half.size(), 5);
  window->Search(QStringLiteral("ＲＯＭ"));
  EXPECT_EQ(pages(), half);
  window->Search(QStringLiteral("zzqqxx"));
  const QString none = window->browser()->toPlainText();
  EXPECT_FALSE(none.contains(QStringLiteral(".html")));
  EXPECT_TRUE(none.contains(QStringLiteral("zzqqxx")));
  EXPECT_TRUE(boxes.empty());
}

}  // namespace
