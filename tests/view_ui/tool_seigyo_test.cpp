// The toolbar display dialog on the real frame (boxes from the bars, OK,
// Cancel, help, texts of the bundles) and the frame's default bar places.
#include <QCheckBox>
#include <QGroupBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QToolBar>
#include <fstream>
#include <functional>

#include "app/user_host.h"
#include "platform/ui/dialog_registry.h"
#include "shell/bar_layout.h"
#include "shell/bar_tables.h"
#include "shell/tool_seigyo_dlg.h"
#include "tests/view_ui/frame_fixture.h"

namespace {

using sq5_test::FrameFixture;
namespace fs = std::filesystem;

// Drives the toolbar display dialog along two routes. RunDialog opens it through the frame's
// command 1226 and lets a script operate it while the command is still running, whereas the help
// and text tests construct TOOL_SEIGYO directly with BarLookup and need no modal loop. Results are
// read back from the hidden state of the frame's bars, g_RestoreBarLayout and the TOOLBAR
// settings. Both routes use `frame`, so MakeFrame has to run first; profile values that should
// influence the frame are written before it.
class ToolSeigyoTest : public FrameFixture {
 protected:
  // Runs command 1226 and hands the open dialog to the script.
  void RunDialog(const std::function<void(TOOL_SEIGYO*)>& script) {
    // Ticks continue while the dialog is open, so this flag limits the script to one run. It is
    // set before the script starts, so that a tick arriving during the script cannot enter it
    // again.
    bool ran = false;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
      // The cast gives null when no modal window is open or when it is of another class; the tick
      // then does nothing and the next one looks again.
      auto* dialog = qobject_cast<TOOL_SEIGYO*>(QApplication::activeModalWidget());
      if (dialog == nullptr || ran) return;
      ran = true;
      script(dialog);
    });
    watch.start(10);
    // The command returns only when the dialog has closed, so every script has to end by closing
    // it. The locals captured by reference stay alive for that whole time.
    frame->OnCommand(1226);
    EXPECT_TRUE(ran);
  }

  std::function<QWidget*(int)> BarLookup() {
    // The bar is looked up in `frame` at each call, so the returned function must not be used
    // after the fixture has gone.
    return [this](int id) -> QWidget* { return frame->bar(id); };
  }
};

int g_HelpTopicShown = 0;
void RecordHelpTopic(const std::string&, int topic) { g_HelpTopicShown = topic; }

TEST_F(ToolSeigyoTest, BoxesFollowTheBarsAndOkAppliesThem) {
  MakeFrame();
  // Hidden by hand so that box 505 has to open unchecked, which shows that the boxes reflect the
  // present bars.
  frame->bar(0xE805)->hide();  // sewing change
  RunDialog([&](TOOL_SEIGYO* dialog) {
    // One box per listed bar, none for the digitizer bar.
    EXPECT_EQ(dialog->findChildren<QCheckBox*>().size(), 24);
    for (const ToolSeigyoBox& entry : ToolSeigyoBoxes()) {
      QCheckBox* box = dialog->findChild<QCheckBox*>(QStringLiteral("check%1").arg(entry.controlId));
      ASSERT_NE(box, nullptr) << entry.controlId;
      EXPECT_NE(entry.barId, sq5::kBarDigitizer);
      // isHidden() tells whether the bar itself was hidden; isVisible() would also be false merely
      // because the frame is not on screen.
      EXPECT_EQ(box->isChecked(), !frame->bar(entry.barId)->isHidden()) << entry.controlId;
      EXPECT_FALSE(box->text().isEmpty()) << entry.controlId;
    }
    EXPECT_FALSE(dialog->box(505)->isChecked());
    EXPECT_FALSE(dialog->box(575)->isChecked());  // machine data, hidden at first start
    // THOZON 0: "do not save" is chosen.
    EXPECT_FALSE(dialog->radio(382)->isChecked());
    EXPECT_TRUE(dialog->radio(383)->isChecked());
    // Changes go both ways: 575, 505 and 1340 switch hidden bars on, while 480 switches off bar
    // 0xE800.
    dialog->box(575)->setChecked(true);
    dialog->box(480)->setChecked(false);
    dialog->box(505)->setChecked(true);
    dialog->box(1340)->setChecked(true);
    dialog->radio(382)->setChecked(true);
    dialog->findChild<QPushButton*>(QStringLiteral("button1"))->click();
  });
  EXPECT_FALSE(frame->bar(sq5::kBarMachineData)->isHidden());
  EXPECT_TRUE(frame->bar(0xE800)->isHidden());
  EXPECT_FALSE(frame->bar(0xE805)->isHidden());
  EXPECT_FALSE(frame->bar(sq5::kBarEmphasis)->isHidden());
  // The choice between "save" and "do not save" must reach both the running program's flag and the
  // stored setting.
  EXPECT_EQ(g_RestoreBarLayout, 1);
  EXPECT_EQ(Setting("TOOLBAR", "THOZON"), "1");
  EXPECT_EQ(Setting("TOOLBAR", "EMPHASIS"), "1");

  // And back: with THOZON 1 the dialog opens on "save", OK writes 0 again.
  RunDialog([&](TOOL_SEIGYO* dialog) {
    // The second opening starts from what the first OK left behind, so these checks cover the way
    // back from the stored state to the controls.
    EXPECT_TRUE(dialog->radio(382)->isChecked());
    EXPECT_TRUE(dialog->box(1340)->isChecked());
    dialog->box(1340)->setChecked(false);
    dialog->radio(383)->setChecked(true);
    dialog->accept();
  });
  EXPECT_TRUE(frame->bar(sq5::kBarEmphasis)->isHidden());
  EXPECT_EQ(g_RestoreBarLayout, 0);
  EXPECT_EQ(Setting("TOOLBAR", "THOZON"), "0");
  EXPECT_EQ(Setting("TOOLBAR", "EMPHASIS"), "0");
}

TEST_F(ToolSeigyoTest, CancelChangesNothing) {
  MakeFrame();
  std::vector<bool> before;
  // Both lists are filled in the order of ToolSeigyoBoxes(), so they can be compared entry by
  // entry.
  for (const ToolSeigyoBox& entry : ToolSeigyoBoxes()) before.push_back(frame->bar(entry.barId)->isHidden());
  RunDialog([&](TOOL_SEIGYO* dialog) {
    // Every box is inverted, so a Cancel that applied even one of them would show up as a
    // difference in the bars.
    for (QCheckBox* box : dialog->findChildren<QCheckBox*>()) box->setChecked(!box->isChecked());
    dialog->radio(382)->setChecked(true);
    dialog->findChild<QPushButton*>(QStringLiteral("button2"))->click();
  });
  std::vector<bool> after;
  for (const ToolSeigyoBox& entry : ToolSeigyoBoxes()) after.push_back(frame->bar(entry.barId)->isHidden());
  EXPECT_EQ(after, before);
  EXPECT_EQ(g_RestoreBarLayout, 0);
  EXPECT_EQ(Setting("TOOLBAR", "THOZON"), "0");
  EXPECT_EQ(Setting("TOOLBAR", "EMPHASIS"), "0");
}

TEST_F(ToolSeigyoTest, HelpButtonOpensItsTopic) {
  MakeFrame();
  const fs::path help = folder / "SQ-5_ENG";
  fs::create_directories(help);
  std::ofstream(help / "7002.html") << "<html></html>";
  std::strncpy(g_HelpFilePath, help.c_str(), sizeof g_HelpFilePath - 1);
  // Cleared first, so that 7002 below can only come from this click.
  g_HelpTopicShown = 0;
  // A recorder stands in for the help window, keeping the topic number and returning at once.
  sq5::RegisterWindow(sq5::kWindowHelp, [](QWidget*, const sq5::WindowRequest& request) {
    RecordHelpTopic(request.path, request.number);
    return 0;
  });
  TOOL_SEIGYO dialog(frame.get(), BarLookup());
  dialog.findChild<QPushButton*>(QStringLiteral("button397"))->click();
  // Removed before the checks, so the recorder does not stay registered for later tests.
  sq5::UnregisterWindow(sq5::kWindowHelp);
  EXPECT_EQ(g_HelpTopicShown, 7002);
  EXPECT_TRUE(boxes.empty());
}

TEST_F(ToolSeigyoTest, TextsComeFromTheBundleOfTheLanguage) {
  MakeFrame();
  struct Expected {
    const char* language;
    const char* caption;
    int control;
    const char* text;
  };
  const Expected cases[] = {
      {"JPN", "ツールバー表示ダイアログ", 480, "標準ツールバー"},
      {"JPN", "ツールバー表示ダイアログ", 570, "ポインタ－ツールバー"},
      {"JPN", "ツールバー表示ダイアログ", 30726, "パーフォレーション編集サブツールバー"},
      {"JPN", "ツールバー表示ダイアログ", 1340, "強調表示ツールバー"},
      {"ENG", "Toolbar Display", 575, "Machine data toolbar"},
      {"CHI", "工具栏显示", 495, "形状输入子工具栏"},
  };
  for (const Expected& c : cases) {
    // The bundle is loaded before the dialog is built, and each case builds a new dialog so that
    // it picks up its own language.
    LoadBundle(c.language);
    TOOL_SEIGYO dialog(frame.get(), BarLookup());
    EXPECT_EQ(dialog.windowTitle(), QString::fromUtf8(c.caption)) << c.language;
    EXPECT_EQ(dialog.box(c.control)->text(), QString::fromUtf8(c.text)) << c.language;
  }
  // The last case leaves the CHI bundle loaded, so JPN is loaded again for the radio button and
  // group texts.
  LoadBundle("JPN");
  TOOL_SEIGYO dialog(frame.get(), BarLookup());
  EXPECT_EQ(dialog.radio(382)->text(), QString::fromUtf8("する"));
  EXPECT_EQ(dialog.radio(383)->text(), QString::fromUtf8("しない"));
  QStringList groups;
  for (QGroupBox* group : dialog.findChildren<QGroupBox*>()) groups << group->title();
  for (const char* title : {"標準ツールバー", "サブツールバー", "情報表示ツールバー", "ツールバー位置保存"})
    EXPECT_TRUE(groups.contains(QString::fromUtf8(title))) << title;
}

TEST_F(ToolSeigyoTest, DefaultPlacesFollowTheComputedLines) {
  MakeFrame();
  const sq5::DefaultBarLayout layout = sq5::FrameDefaultBarLayout();
  // `split`: more lines may start where the screen is too short for the
  // computed ones (the palettes' column split to fit).
  const auto check = [&](const sq5::DockLines& lines, Qt::ToolBarArea area, bool split) {
    for (size_t line = 0; line < lines.size(); ++line)
      for (size_t i = 0; i < lines[line].size(); ++i) {
        QToolBar* bar = frame->bar(lines[line][i]);
        ASSERT_NE(bar, nullptr);
        EXPECT_EQ(frame->toolBarArea(bar), area) << std::hex << lines[line][i];
        // A break before a bar means that it starts a new dock line. For lines {A, B} and {C}, C
        // must have a break and A and B must not; with `split` set, only C's break is checked.
        if (line > 0 && i == 0) {
          EXPECT_TRUE(frame->toolBarBreak(bar)) << std::hex << lines[line][i];
        } else if (!split) {
          EXPECT_FALSE(frame->toolBarBreak(bar)) << std::hex << lines[line][i];
        }
      }
  };
  check(layout.top, Qt::TopToolBarArea, false);
  check(layout.left, Qt::LeftToolBarArea, true);
  // The palettes are four buttons wide: the shape-input palette's fifth
  // button sits under its first.
  QWidget* first = frame->bar(0xE802)->findChild<QWidget*>(QStringLiteral("paletteButton1154"));
  QWidget* fifth = frame->bar(0xE802)->findChild<QWidget*>(QStringLiteral("paletteButton1158"));
  ASSERT_NE(first, nullptr);
  ASSERT_NE(fifth, nullptr);
  EXPECT_EQ(fifth->x(), first->x());
  EXPECT_GT(fifth->y(), first->y());
  // The needle-point palette wraps once: its hidden button leaves the last
  // one in the second row, where the hidden one left room.
  QToolBar* needle = frame->bar(0xE804);
  QWidget* hidden = needle->findChild<QWidget*>(QStringLiteral("paletteButton1275"));
  QWidget* rowStart = needle->findChild<QWidget*>(QStringLiteral("paletteButton1248"));
  QWidget* last = needle->findChild<QWidget*>(QStringLiteral("paletteButton20009"));
  ASSERT_TRUE(hidden && rowStart && last);
  EXPECT_TRUE(hidden->isHidden());
  EXPECT_EQ(last->y(), rowStart->y());
  // Three button widths from the row start is the fourth column: with buttons 24 wide, the offset
  // is 72.
  EXPECT_EQ(last->x(), rowStart->x() + 3 * rowStart->width());
}

TEST_F(ToolSeigyoTest, SavedLayoutSwitchedOnButNeverSavedGivesTheDefaultBars) {
  // Both settings are written before the frame is made, because the frame reads them while it is
  // being set up.
  WriteProfileString("TOOLBAR", "THOZON", "1");
  WriteProfileString("TOOLBAR", "EMPHASIS", "1");
  MakeFrame();
  EXPECT_EQ(g_RestoreBarLayout, 1);
  // Restoring is switched on but no layout is stored, so this second flag is set and the bars take
  // their table defaults.
  EXPECT_EQ(g_NoSavedBarLayout, 1);
  for (const sq5::ToolBarLayout& entry : sq5::ToolBarTable())
    EXPECT_EQ(frame->bar(entry.barId)->isHidden(), entry.hiddenByDefault) << std::hex << entry.barId;
  // The emphasis bar is left out because its own setting decides whether it shows; it is checked
  // separately below.
  for (const sq5::DialogBarLayout& entry : sq5::DialogBarTable())
    if (entry.barId != sq5::kBarEmphasis) {
      EXPECT_EQ(frame->bar(entry.barId)->isHidden(), entry.hiddenByDefault) << entry.templateId;
    }
  // EMPHASIS 1 shows the emphasis bar.
  EXPECT_FALSE(frame->bar(sq5::kBarEmphasis)->isHidden());
  // Starting up with the default bars must not itself store a layout.
  EXPECT_TRUE(GetProfileString("FF.ini-Summary", "Bars", "").empty());
}

}  // namespace
