// The input aids as the frame installs them: the add/move dialog's
// relative move, the exclusive keyboard windows, and the digitizer mode on a
// simulated digitizer behind a pseudo-terminal named in the settings.
#include <QAction>
#include <QApplication>
#include <QPushButton>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QRadioButton>
#include <QToolBar>

#include <chrono>
#include <thread>

#include "app/command_ids.h"
#include "app/settings.h"
#include "app/settings_profile.h"
#include "view/command_router.h"
#include "view/view_globals.h"
#include "editing/editing_state.h"
#include "input/digitizer_mode.h"
#include "input/keyboard_input.h"
#include "input/ui/bitmap_window.h"
#include "input/ui/input_aids.h"
#include "input/ui/keyboard_move_dialog.h"
#include "input/ui/keyboard_window.h"
#include "platform/ui/dialog_registry.h"
#include "shell/bar_tables.h"
#include "tests/serial/pty_pair.h"
#include "tests/view_ui/frame_fixture.h"
#include "view/tool.h"
#include "view/tool_table.h"
#include "view/ui/vrd42k_view.h"
#include "view/zoom.h"

// The suite's fontconfig leak suppression is in bitmap_window_test.cpp.

namespace {

namespace cmd = sq5::cmd;

// Stands in for a real tool so a test can see which model points arrive. It changes no pattern
// data. Tests register the address of a local RecordingTool, so the tool table never owns it.
class RecordingTool : public sq5::Tool {
 public:
  const char* Name() const override { return "recording"; }
  void Click(const sq5::ToolEvent& e) override { clicks.push_back({e.x, e.y}); }
  // As the needle-point move: typed points at its point step.
  bool TakesKeyboardInput(int) override { return Input().step == 3; }
  sq5::AfterFinish Finish(const sq5::ToolEvent&) override {
    ++finishes;
    return sq5::AfterFinish::kLeaveAsIs;
  }
  // Positions in the order received, in model units of 0.1 mm: a field showing 100.000 stands for
  // x = 1000.
  std::vector<IntPoint> clicks;
  int finishes = 0;
};

// Builds the real main frame for each test and tears down the keyboard windows afterwards. The
// tests drive it through its actions, then read the global dialog pointers and switches.
class InputAidsTest : public sq5_test::FrameFixture {
 protected:
  void SetUp() override {
    FrameFixture::SetUp();
    MakeFrame();
  }
  // The keyboard windows go first, while the tool table and the frame they were opened from still
  // exist. A test may have closed either window already; deleting a null pointer does nothing.
  void TearDown() override {
    if (CKeybord_DLG* w = KeyboardWindow()) delete w;
    delete g_KeyboardMoveDialog;
    sq5::ResetToolTable();
    FrameFixture::TearDown();
  }
  // The cast is unchecked. It holds because the frame installs sq5::InputAids as its provider,
  // which TheFrameInstallsTheRealProvider verifies with a dynamic_cast.
  sq5::InputAids& Aids() { return static_cast<sq5::InputAids&>(sq5::Editor().inputAids()); }
  // Replaces the field's text and confirms it with Return. sendEvent delivers the key before it
  // returns, so the caller can check the result on the next line.
  static void Type(QLineEdit* edit, const QString& text) {
    edit->setFocus();
    edit->clear();
    edit->insert(text);
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(edit, &press);
  }
};

TEST_F(InputAidsTest, TheFrameInstallsTheRealProvider) {
  EXPECT_FALSE(sq5::Editor().inputAids().IsPlaceholder());
  EXPECT_NE(dynamic_cast<sq5::InputAids*>(&sq5::Editor().inputAids()), nullptr);
}

TEST_F(InputAidsTest, AddMoveDialogMovesAPointRelativeToItsPredecessor) {
  RecordingTool tool;
  sq5::RegisterTool(120, 41, &tool);
  sq5::SetToolState(120, 41);
  // RecordingTool takes typed input at step 3 only; with any other step the entry would be
  // refused.
  g_ToolStep = 3;
  g_ToolPickPending = 1;
  // The picked point is (1000, 500) and its step from the point before is (100, 0), which puts the
  // predecessor at (900, 500). Both the absolute and the relative readings below follow from these
  // two values.
  sq5::g_InputPoints[0] = {1000, 500};
  g_CurPointStep = {100, 0};
  frame->action(cmd::kKeyboardDialogToggle)->trigger();
  ASSERT_NE(g_KeyboardMoveDialog, nullptr);
  auto* x = g_KeyboardMoveDialog->findChild<QLineEdit*>(QStringLiteral("ctl654"));
  auto* y = g_KeyboardMoveDialog->findChild<QLineEdit*>(QStringLiteral("ctl657"));
  // Absolute: the picked point.
  g_KeyboardMoveDialog->ShowCursorOffset();
  EXPECT_EQ(x->text(), QStringLiteral("100.000"));
  g_KeyboardMoveDialog->findChild<QRadioButton*>(QStringLiteral("ctl392"))->click();
  EXPECT_EQ(sq5::g_KeyboardCoordMode, 1);
  // Relative mode shows the step instead of the position: 100 units are 10.000 mm.
  EXPECT_EQ(x->text(), QStringLiteral("10.000"));
  EXPECT_EQ(y->text(), QStringLiteral("0.000"));
  Type(x, QStringLiteral("20"));
  Type(y, QStringLiteral("0"));
  // Both fields were confirmed with Return, yet they make one click together, not one each.
  ASSERT_EQ(tool.clicks.size(), 1u);
  // 20 mm is 200 units, counted from the predecessor and not from the picked point: 900 + 200 =
  // 1100. Counting from the picked point would give 1200.
  EXPECT_EQ(tool.clicks[0].x, 1100);
  EXPECT_EQ(tool.clicks[0].y, 500);
  // The coordinate window closes the dialog after confirmation 106; No
  // leaves both as they are.
  answers = {sq5::kIdNo};
  frame->action(cmd::kKeyboardInput)->trigger();
  EXPECT_NE(g_KeyboardMoveDialog, nullptr);
  EXPECT_EQ(KeyboardWindow(), nullptr);
  answers = {sq5::kIdYes};
  frame->action(cmd::kKeyboardInput)->trigger();
  QApplication::processEvents();
  EXPECT_EQ(g_KeyboardMoveDialog, nullptr);
  EXPECT_NE(KeyboardWindow(), nullptr);
  // Opening the coordinate window turns the switch off as well as closing the dialog, unlike
  // CancelFunction(1), which leaves the switch on.
  EXPECT_EQ(sq5::g_KeyboardMoveDialogOn, 0);
}

// Another operation taking over (CancelFunction 1) closes the add/move
// dialog even when no input is under way; a restart of the tool (0) keeps
// it. The cancel command gives an open bitmap window its buttons back.
TEST_F(InputAidsTest, CancelClosesTheAddMoveDialogAndFreesTheBitmapButtons) {
  RecordingTool tool;
  sq5::RegisterTool(120, 41, &tool);
  sq5::SetToolState(120, 41);
  frame->action(cmd::kKeyboardDialogToggle)->trigger();
  ASSERT_NE(g_KeyboardMoveDialog, nullptr);
  CancelFunction(0);
  EXPECT_NE(g_KeyboardMoveDialog, nullptr);
  CancelFunction(1);
  EXPECT_EQ(g_KeyboardMoveDialog, nullptr);
  // Only the dialog is gone; the switch keeps its value.
  EXPECT_EQ(sq5::g_KeyboardMoveDialogOn, 1);

  sq5::OpenBitmapWindow(frame.get());
  sq5::BITMAP_DLG* bitmap = sq5::BitmapWindow();
  ASSERT_NE(bitmap, nullptr);
  // Puts the buttons in the disabled state that a registration under way gives them, without
  // starting one.
  bitmap->EnableBitmapButtons(0);
  auto* read = bitmap->findChild<QPushButton*>(QStringLiteral("ctl882"));
  ASSERT_NE(read, nullptr);
  ASSERT_FALSE(read->isEnabled());
  frame->OnCommand(cmd::kCancelFunction);
  EXPECT_TRUE(read->isEnabled());
  // TearDown deletes the keyboard windows but not this one, so the test ends it itself.
  delete bitmap;
}

// The add/move switch (1256) in the menu: checked while on; greyed and
// switched off while the coordinate window is open. The editor reset
// (new pattern, open) gives the switch its start value, off, and closes
// the dialog.
TEST_F(InputAidsTest, TheAddMoveItemFollowsItsSwitchAndTheCoordinateWindow) {
  QAction* item = frame->action(cmd::kKeyboardDialogToggle);
  ASSERT_NE(item, nullptr);
  EXPECT_TRUE(item->isCheckable());
  EXPECT_FALSE(item->isChecked());
  sq5::SetToolState(120, 41);
  item->trigger();
  EXPECT_EQ(sq5::g_KeyboardMoveDialogOn, 1);
  EXPECT_TRUE(item->isChecked());
  ASSERT_NE(g_KeyboardMoveDialog, nullptr);

  ResetEditorGlobals(1);
  EXPECT_EQ(sq5::g_KeyboardMoveDialogOn, 0);
  EXPECT_EQ(g_KeyboardMoveDialog, nullptr);
  EXPECT_EQ(g_KeyboardPickedIndex, -1);

  // The tool state is set afresh so that the second round does not depend on what the reset left
  // behind.
  sq5::SetToolState(120, 41);
  item->trigger();
  ASSERT_TRUE(item->isChecked());
  answers = {sq5::kIdYes};
  frame->action(cmd::kKeyboardInput)->trigger();
  ASSERT_NE(KeyboardWindow(), nullptr);
  EXPECT_FALSE(item->isEnabled());
  EXPECT_FALSE(item->isChecked());
  EXPECT_EQ(sq5::g_KeyboardMoveDialogOn, 0);
  KeyboardWindow()->OnCancel();
  // A deleteLater is carried out only when its DeferredDelete event is delivered, and no event
  // loop is running here to do that. The item is updated after the window is really gone.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  frame->UpdateKeyboardDialogItem();
  EXPECT_TRUE(item->isEnabled());
}

// A shape point added or moved with the mouse leaves the add/move dialog's
// fields empty for the next point (they showed the cursor meanwhile).
TEST_F(InputAidsTest, AShapePointAddedOrMovedWithTheMouseEmptiesTheAddMoveDialog) {
  QWidget* viewport = frame->view()->viewport();
  // Takes model coordinates and converts them to viewport pixels, so the test holds at whatever
  // zoom the view has. The buttons argument is the set held after the event: left for a press,
  // none for a release.
  const auto mouse = [&](QEvent::Type type, int x, int y, Qt::MouseButtons buttons) {
    int px = 0, py = 0;
    sq5::ModelToDevice(x, y, &px, &py);
    const QPointF at(px, py);
    QMouseEvent event(type, at, viewport->mapToGlobal(at),
                      type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, buttons,
                      Qt::NoModifier);
    QApplication::sendEvent(viewport, &event);
  };
  const auto click = [&](int x, int y) {
    mouse(QEvent::MouseMove, x, y, Qt::NoButton);
    mouse(QEvent::MouseButtonPress, x, y, Qt::LeftButton);
    mouse(QEvent::MouseButtonRelease, x, y, Qt::NoButton);
  };
  const auto enter = [&] {
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(frame->view(), &press);
  };
  frame->action(cmd::kPolyline)->trigger();
  click(0, 0);
  click(1000, 0);
  enter();
  ASSERT_EQ(g_Layer1Doc->shapeList.GetCount(), 1);
  frame->action(cmd::kKeyboardDialogToggle)->trigger();
  // The add round runs first and leaves the point at (1000, 0) in place, so the move round can
  // pick the same spot.
  for (int tool : {cmd::kAddShapePoint, cmd::kMoveShapePoint}) {
    SCOPED_TRACE(tool);
    frame->action(tool)->trigger();
    ASSERT_NE(g_KeyboardMoveDialog, nullptr);
    // The fields are looked up again each round, so no pointer is carried over from a dialog that
    // a tool change may have replaced.
    auto* x = g_KeyboardMoveDialog->findChild<QLineEdit*>(QStringLiteral("ctl654"));
    auto* y = g_KeyboardMoveDialog->findChild<QLineEdit*>(QStringLiteral("ctl657"));
    // This click picks the existing point and brings the tool to step 3; the next one gives the
    // new position.
    click(1000, 0);
    ASSERT_EQ(g_ToolStep, 3);
    EXPECT_FALSE(x->text().isEmpty());
    click(1000, 500);
    // Adding goes on until Enter ends it, while a move is complete with its target click.
    if (tool == cmd::kAddShapePoint) enter();
    EXPECT_EQ(g_ToolStep, 2);
    EXPECT_EQ(x->text(), QString());
    EXPECT_EQ(y->text(), QString());
  }
  // Two points from the polyline plus the one added; the move changes a position, not the count.
  EXPECT_EQ(g_Layer1Doc->shapeList.GetHead()->pointCount, 3);
}

TEST_F(InputAidsTest, AddMoveDialogInputTheToolDoesNotTakeIsRefused) {
  RecordingTool tool;
  sq5::RegisterTool(120, 41, &tool);
  sq5::SetToolState(120, 41);
  g_ToolStep = 1;  // nothing picked yet
  frame->action(cmd::kKeyboardDialogToggle)->trigger();
  ASSERT_NE(g_KeyboardMoveDialog, nullptr);
  // Drops earlier messages so that the count below covers the typed input alone.
  boxes.clear();
  Type(g_KeyboardMoveDialog->findChild<QLineEdit*>(QStringLiteral("ctl654")), QStringLiteral("1"));
  Type(g_KeyboardMoveDialog->findChild<QLineEdit*>(QStringLiteral("ctl657")), QStringLiteral("1"));
  EXPECT_TRUE(tool.clicks.empty());
  // One refusal for the completed pair, although two fields were confirmed.
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0], GetMessageText(101));
}

TEST_F(InputAidsTest, DigitizerClicksThroughTheFrameFromASimulatedDigitizer) {
  sq5test::PtyPair pty;
  ASSERT_TRUE(pty.ok());
  // The settings must be in place before the digitizer command runs, since the port is opened from
  // them.
  WriteProfileString("PORTS", "COM1", pty.path().c_str());
  WriteProfileString("DEJI", "DEJI_COMM", "1");
  WriteProfileString("DEJI", "OUT_FORMAT", "5");
  // Replaces dialog 186 with a function that sets 200 % and returns 1 at once, so nothing waits
  // for a user.
  sq5::RegisterDialog(186, [](QWidget*) {
    sq5::g_DigitizerModeState.magnification = 200;
    return 1;
  });
  RecordingTool tool;
  sq5::RegisterTool(100, 1, &tool);
  sq5::SetToolState(100, 1);
  std::atomic<bool> stop{false};
  // Sends one five-byte report. Each coordinate is split into two 6-bit halves, low half first, so
  // it must lie in 0..4095: 1000 goes out as 40 and 15, as 15 * 64 + 40 = 1000. Only the first
  // byte has bit 0x40 set, which marks where a report begins.
  const auto send = [&](int button, int x, int y) {
    const uint8_t bytes[] = {static_cast<uint8_t>(0x40 | (button << 2)), static_cast<uint8_t>(x & 63),
                             static_cast<uint8_t>((x >> 6) & 63), static_cast<uint8_t>(y & 63),
                             static_cast<uint8_t>((y >> 6) & 63)};
    sq5test::WriteAll(pty.master(), bytes, sizeof bytes, stop);
  };
  std::atomic<bool> opened{false};
  // trigger() keeps this thread busy until the mode has started, so the reports the digitizer
  // sends meanwhile have to come from a second thread. The loop ends by itself after 1000 reports,
  // at least 10 s.
  std::thread resting([&] {
    for (int i = 0; i < 1000 && !opened.load(); ++i) {
      send(0, 1000, 1000);
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
  });
  frame->action(cmd::kDigitizerInput)->trigger();
  opened = true;
  // Joined before the test sends its own reports, so that two threads never write to the port at
  // once.
  resting.join();
  ASSERT_TRUE(Aids().digitizerLink().IsOpen());
  EXPECT_TRUE(frame->bar(sq5::kBarDigitizer)->isVisible());
  EXPECT_EQ(boxes.back(), GetMessageText(95));
  frame->activateWindow();
  QApplication::setActiveWindow(frame.get());
  // Ticks by hand until the wanted number of clicks has arrived, giving up after 400 rounds, at
  // least 2 s. The extra tick at the end lets a surplus click show up, which the exact size check
  // then catches.
  const auto pump = [&](size_t clicks) {
    for (int i = 0; i < 400 && tool.clicks.size() < clicks; ++i) {
      Aids().DigitizerTick();
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    Aids().DigitizerTick();
  };
  // Origin, x axis, then a point 50 mm right and 20 mm up on the drawing:
  // at 200 % it is 25 mm, 10 mm in the pattern.
  for (auto [x, y] : {std::pair{1000, 1000}, std::pair{2000, 1000}, std::pair{1500, 1200}}) {
    // Released, pressed, released at the same spot: one button press per position.
    send(0, x, y);
    send(1, x, y);
    send(0, x, y);
  }
  pump(1);
  // The first two presses set the origin and the axis and do not reach the tool.
  ASSERT_EQ(tool.clicks.size(), 1u);
  // The third press lies 500 counts right of the origin and 200 up. At 0.1 mm per count that is 50
  // mm and 20 mm; halved for 200 % it becomes 25 mm and 10 mm, or 250 and 100 units.
  EXPECT_EQ(tool.clicks[0].x, 250);
  EXPECT_EQ(tool.clicks[0].y, 100);
  // Hiding the digitizer bar ends the mode: the port closes.
  frame->bar(sq5::kBarDigitizer)->hide();
  Aids().DigitizerTick();
  EXPECT_FALSE(Aids().digitizerLink().IsOpen());
}

}  // namespace
