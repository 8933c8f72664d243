// Pointer and key input in the running main frame (offscreen): real mouse
// and key events reach the tool of the tool table; Backspace, Esc and Enter
// per state, the arrow keys, the idle pick, the refusals of the keyboard
// dialog and of the needle-point delete, the cursor, the input-point bar,
// the Edit menu state and the exit from the modal states.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QWheelEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QToolBar>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "app/command_ids.h"
#include "app/document.h"
#include "app/elements.h"
#include "app/notifications.h"
#include "app/startup.h"
#include "shell/bar_tables.h"
#include "tests/support/scripted_view_slots.h"
#include "tests/view_ui/frame_fixture.h"
#include "view/click_selection.h"
#include "view/command_router.h"
#include "view/input_dispatch.h"
#include "view/input_status.h"
#include "view/paint_state.h"
#include "view/tool.h"
#include "view/tool_selector.h"
#include "view/tool_table.h"
#include "view/snap.h"
#include "editing/area_selection.h"
#include "editing/selection_edit.h"
#include "editing/sewing_order.h"
#include "dialogs/ui/dialog_form.h"
#include "view/ui/info_windows.h"
#include "view/ui/layer_window.h"
#include "app/layers.h"
#include "view/marks.h"
#include "view/finders.h"
#include "app/pattern_header.h"
#include "view/bar_commands.h"
#include "app/pattern_header.h"
#include "app/message_tables.h"
#include "view/command_column.h"
#include "view/command_marks_restack.h"
#include "view/edit_rules.h"
#include "view/view_globals.h"
#include "tests/support/scripted_providers.h"

namespace cmd = sq5::cmd;

namespace {

// The display point of the last needle point of a sewn element (no
// back-tack, no feed) that lies inside the element's box, and its element;
// null when there is none.
const CSewing* LastSewnPointInsideItsBox(const CVRD42KDoc& doc, IntPoint* point) {
  const CSewing* target = nullptr;
  for (const CSewing* e : doc.sewingList) {
    if (e->kind == kSewBackTack || e->kind == kSewFeed) continue;
    for (const IntPoint& d : e->displayPoints) {
      const int x = static_cast<int>(std::lround(d.x / g_Zoom));
      const int y = static_cast<int>(std::lround(d.y / g_Zoom));
      if (x >= e->minPoint.x && x <= e->maxPoint.x && y >= e->minPoint.y && y <= e->maxPoint.y) {
        target = e;
        *point = d;
      }
    }
  }
  return target;
}

constexpr const char* kPattern = SQ5_SOURCE_DIR "/tests/fixtures/documents/golden_v6.sqd";

// A point-collecting tool that records what reaches it: each click adds an
// input point (the first one starts the input), a finish ends the input.
// It stands for an input tool: every click is an input point.
class RecordingTool : public sq5::Tool {
 public:
  const char* Name() const override { return "recording"; }
  bool TakesInputPoints(bool) override { return true; }
  void Click(const sq5::ToolEvent& e) override {
    events.push_back("click " + std::to_string(e.x) + " " + std::to_string(e.y));
    if (g_InputPointCount == 0) SetPointerActive(1);
    ++g_InputPointCount;
  }
  sq5::AfterButtonUp ButtonUp(const sq5::ToolEvent&) override {
    events.push_back("up");
    return sq5::AfterButtonUp::kRefreshEditState;
  }
  sq5::AfterFinish Finish(const sq5::ToolEvent&) override {
    events.push_back("finish " + std::to_string(g_InputPointCount));
    SetPointerActive(0);
    return sq5::AfterFinish::kEndInput;
  }
  void Cancel() override { events.push_back("cancel"); }
  std::vector<std::string> events;
};

class InputFrameTest : public sq5_test::FrameFixture {
 protected:
  void SetUp() override {
    FrameFixture::SetUp();
    sq5::ResetToolTable();
    MakeFrame();
    view = frame->view();
  }
  void TearDown() override {
    sq5::ResetToolTable();
    FrameFixture::TearDown();
  }

  QPoint ViewToDevice(int vx, int vy) const {
    return {vx - g_ScrollPosX - g_ViewOffsetX + g_CanvasWidth / 2,
            g_CanvasHeight / 2 + g_ViewOffsetY - vy - g_ScrollPosY};
  }
  QPoint ModelPoint(int x, int y) const {
    int px = 0, py = 0;
    sq5::ModelToDevice(x, y, &px, &py);
    return {px, py};
  }
  void Mouse(QEvent::Type type, QPoint at, Qt::MouseButton button,
             Qt::MouseButtons buttons) {
    QWidget* viewport = view->viewport();
    QMouseEvent event(type, QPointF(at), viewport->mapToGlobal(QPointF(at)), button, buttons,
                      Qt::NoModifier);
    QApplication::sendEvent(viewport, &event);
  }
  void Click(QPoint at, Qt::MouseButton button = Qt::LeftButton) {
    Mouse(QEvent::MouseButtonPress, at, button, button);
    Mouse(QEvent::MouseButtonRelease, at, button, Qt::NoButton);
  }
  void Key(Qt::Key key) {
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(view, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier);
    QApplication::sendEvent(view, &release);
  }
  // Opens the command information window and picks the stop's mark in it.
  void PickTheStopInTheCommandWindow() {
    frame->OnCommand(cmd::kCommandInfo);
    ASSERT_NE(g_CommandInfoDlg, nullptr);
    CMachine* stop = StopCommand();
    ASSERT_NE(stop, nullptr);
    Click(ViewToDevice(stop->markPoint.x, stop->markPoint.y));
    ASSERT_EQ(g_InfoPickedCommand, stop);
    ASSERT_FALSE(g_CommandInfoDlg->Text(678).isEmpty());
  }
  void OpenPattern() {
    sq5::RememberStartupFile(kPattern, folder.string());
    ASSERT_EQ(g_StartupFile.valid, 1);
    frame->OnCommand(cmd::kFileOpen);
    ASSERT_STREQ(g_DataFilePath, kPattern);
  }
  int CurrentSewingIndex() const {
    if (g_CurElementKind != 2) return -1;
    int i = 0;
    for (POSITION p = g_Layer1Doc->sewingList.GetHeadPosition(); p != nullptr; ++i) {
      if (p == g_CurSewingPos) return i;
      g_Layer1Doc->sewingList.GetNext(p);
    }
    return -1;
  }
  bool MenusLocked() const { return !frame->action(cmd::kSewingConditions)->isEnabled(); }
  void Move(QPoint at, Qt::MouseButtons buttons) {
    Mouse(QEvent::MouseMove, at, Qt::NoButton, buttons);
  }
  QString Field(int id) const { return frame->barField(id)->text(); }
  QString StatusText() const {
    return frame->findChild<QLabel*>(QStringLiteral("pane0"))->text();
  }
  // The first command of the pattern that heads a chain at a sewing
  // element, and one that follows a head.
  CMachine* CommandWhere(bool head) const {
    // A command of a chain that stands at a needle point (its head has an
    // owner element).
    for (CMachine* c : g_Layer1Doc->commandList) {
      const CMachine* first = c;
      while (first->prev != nullptr) first = first->prev;
      if ((c->prev == nullptr) == head && first->owner != nullptr) return c;
    }
    return nullptr;
  }

  CMachine* StopCommand() const {
    for (CMachine* c : g_Layer1Doc->commandList)
      if (c->kind == kCmdStop) return c;
    return nullptr;
  }
  // The parameter-change tool on the pattern's stop: its mark clicked, the
  // window's button pressed, the dialog's presser radio switched and OK.
  void ChangeStopThroughTheWindow() {
    CMachine* stop = StopCommand();
    ASSERT_NE(stop, nullptr);
    frame->action(cmd::kChangeParameter)->trigger();
    ASSERT_EQ(g_SubTool, 115);
    ASSERT_NE(g_CommandInfoDlg, nullptr);
    EXPECT_EQ(g_CommandInfoDlg->changeMode, 1);
    EXPECT_FALSE(g_CommandInfoDlg->ButtonEnabled());
    Click(ViewToDevice(stop->markPoint.x, stop->markPoint.y));
    ASSERT_EQ(g_HighlightedCommand, stop);
    EXPECT_TRUE(g_CommandInfoDlg->ButtonEnabled());
    EXPECT_FALSE(g_CommandInfoDlg->Text(678).isEmpty());
    int dialogs = 0;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
      auto* form = qobject_cast<sq5::FormDialog*>(QApplication::activeModalWidget());
      if (form == nullptr) return;
      ++dialogs;
      QRadioButton* lowest = form->Radio(435);
      QRadioButton* highest = form->Radio(390);
      if (lowest == nullptr || highest == nullptr) {
        form->OnCancel();
        return;
      }
      (lowest->isChecked() ? highest : lowest)->click();
      form->OnOK();
    });
    watch.start(10);
    auto* change = g_CommandInfoDlg->findChild<QPushButton*>();
    ASSERT_NE(change, nullptr);
    change->click();
    watch.stop();
    EXPECT_EQ(dialogs, 1);
  }

  CVRD42KView* view = nullptr;
};

TEST_F(InputFrameTest, ClicksBackspaceEscAndEnterReachTheToolOfTheTable) {
  RecordingTool tool;
  sq5::RegisterTool(100, 1, &tool);
  int undoRefreshes = 0;
  sq5_test::Scripted().undo().refreshUndo = [&] { ++undoRefreshes; };
  frame->action(cmd::kPolyline)->trigger();
  ASSERT_EQ(g_ToolState, 100);
  ASSERT_EQ(g_SubTool, 1);
  // The selection restarted the tool.
  ASSERT_EQ(tool.events, std::vector<std::string>{"cancel"});
  tool.events.clear();

  for (int i = 0; i < 3; ++i) Click(ModelPoint(100 * i, 50));
  EXPECT_EQ(g_InputPointCount, 3);
  EXPECT_EQ(g_PointerActive, 1);
  EXPECT_TRUE(MenusLocked());
  // An empty pattern: the clicks reach the tool, the button-ups do not.
  ASSERT_EQ(tool.events.size(), 3u);
  EXPECT_EQ(tool.events[0], "click 0 50");

  // Backspace takes the points back one by one; the last one ends the
  // input and frees the menus.
  Key(Qt::Key_Backspace);
  EXPECT_EQ(g_InputPointCount, 2);
  EXPECT_EQ(g_PointerActive, 1);
  Key(Qt::Key_Backspace);
  Key(Qt::Key_Backspace);
  EXPECT_EQ(g_InputPointCount, 0);
  EXPECT_EQ(g_PointerActive, 0);
  EXPECT_FALSE(MenusLocked());
  // Nothing in progress: nothing to take back, the tool stays selected.
  tool.events.clear();
  Key(Qt::Key_Backspace);
  EXPECT_TRUE(tool.events.empty());
  EXPECT_EQ(g_ToolState, 100);

  // Esc ends the input; the tool stays selected and starts again.
  Click(ModelPoint(0, 0));
  Click(ModelPoint(10, 0));
  Key(Qt::Key_Escape);
  EXPECT_EQ(g_InputPointCount, 0);
  EXPECT_EQ(g_PointerActive, 0);
  EXPECT_FALSE(MenusLocked());
  EXPECT_EQ(g_ToolState, 100);
  EXPECT_EQ(g_SubTool, 1);
  EXPECT_EQ(tool.events.back(), "cancel");

  // Enter finishes, and the undo button is refreshed for the step made.
  Click(ModelPoint(0, 0));
  Click(ModelPoint(10, 0));
  undoRefreshes = 0;
  Key(Qt::Key_Return);
  EXPECT_EQ(tool.events.back(), "finish 2");
  EXPECT_EQ(g_InputPointCount, 0);
  EXPECT_GE(undoRefreshes, 1);

  // The right button finishes as Enter does.
  Click(ModelPoint(0, 0));
  Click(ModelPoint(0, 0), Qt::RightButton);
  EXPECT_EQ(tool.events.back(), "finish 1");

  // Enter in the idle state does nothing.
  frame->OnCommand(cmd::kCancelFunction);
  ASSERT_EQ(g_ToolState, 0);
  tool.events.clear();
  Key(Qt::Key_Return);
  EXPECT_TRUE(tool.events.empty());
}

TEST_F(InputFrameTest, EnterPastesOrCommitsInTheAreaStatesAndFinishesThePlacement) {
  std::vector<std::string> calls;
  sq5_test::Scripted().editCommands().pasteSelection = [&](int mode) { calls.push_back("paste " + std::to_string(mode)); };
  sq5_test::Scripted().editCommands().commitSelectionMove = [&](int mode) {
    calls.push_back("commit " + std::to_string(mode));
  };
  sq5_test::Scripted().undo().refreshUndo = [&] { calls.push_back("undo"); };
  sq5_test::Scripted().undo().refreshRedo = [&](int n) { calls.push_back("redo " + std::to_string(n)); };
  const struct {
    int state;
    int areaSelected;
    std::vector<std::string> expected;
  } cases[] = {
      {20, 1, {"paste 2", "undo", "redo 0"}},
      {21, 1, {"paste 2", "undo", "redo 0"}},
      {20, 0, {}},
      {21, 0, {}},
      {30, 1, {"commit 2", "undo", "redo 0"}},
      {30, 0, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.state) + " area " + std::to_string(c.areaSelected));
    calls.clear();
    sq5::SetToolState(c.state, 0);
    g_AreaSelected = c.areaSelected;
    g_PointerActive = 1;
    Key(Qt::Key_Return);
    EXPECT_EQ(calls, c.expected);
  }
  // Without a placed selection Enter is the placement tool's finish: the
  // pending pick of step 1 (here the pattern start) leads to step 2.
  sq5::SetToolState(30, 0);
  g_AreaSelected = 0;
  g_ToolStep = 1;
  g_ToolPickPending = 1;
  g_CurSewingPos = nullptr;
  Key(Qt::Key_Return);
  EXPECT_EQ(g_ToolStep, 2);
  EXPECT_EQ(g_ToolState, 30);
  g_PointerActive = 0;
}

TEST_F(InputFrameTest, ArrowKeysMoveThePointerAndAButtonUpPicksTheElementUnderIt) {
  OpenPattern();
  const int count = static_cast<int>(g_Layer1Doc->sewingList.GetCount());
  ASSERT_GT(count, 3);
  // First in the idle state goes to the origin (no element); next starts
  // at the first element.
  Key(Qt::Key_Up);
  EXPECT_EQ(CurrentSewingIndex(), -1);
  Key(Qt::Key_Right);
  EXPECT_EQ(CurrentSewingIndex(), 0);
  Key(Qt::Key_Right);
  EXPECT_EQ(CurrentSewingIndex(), 1);
  Key(Qt::Key_Down);
  EXPECT_EQ(CurrentSewingIndex(), count - 1);
  Key(Qt::Key_Left);
  EXPECT_EQ(CurrentSewingIndex(), count - 2);
  // In the idle state first goes back to the origin: no element.
  Key(Qt::Key_Up);
  EXPECT_EQ(CurrentSewingIndex(), -1);
  Key(Qt::Key_Right);
  EXPECT_EQ(CurrentSewingIndex(), 0);

  // A click in the idle state makes the element under the cursor current:
  // a needle point inside its element's box that no shape, point shape or
  // command mark lies near (those are picked first).
  const auto free = [&](IntPoint d) {
    const auto near = [&](IntPoint q, int reach) {
      return std::abs(q.x - d.x) <= reach && std::abs(q.y - d.y) <= reach;
    };
    for (const CShape* e : g_Layer1Doc->shapeList)
      for (const IntPoint& q : e->displayPoints) if (near(q, 6)) return false;
    for (const CPntShape* e : g_Layer1Doc->pointShapeList)
      for (const IntPoint& q : e->displayPoints) if (near(q, 6)) return false;
    for (const CMachine* c : g_Layer1Doc->commandList) if (near(c->markPoint, 8)) return false;
    return true;
  };
  bool found = false;
  IntPoint at{};
  for (const CSewing* e : g_Layer1Doc->sewingList) {
    for (const IntPoint& d : e->displayPoints) {
      const long x = std::lround(d.x / g_Zoom), y = std::lround(d.y / g_Zoom);
      if (!found && free(d) && x >= e->minPoint.x && x <= e->maxPoint.x &&
          y >= e->minPoint.y && y <= e->maxPoint.y) {
        at = d;
        found = true;
      }
    }
  }
  ASSERT_TRUE(found);
  Click(ViewToDevice(at.x, at.y));
  EXPECT_EQ(g_CurElementKind, 2);
  EXPECT_EQ(g_Layer1Doc->sewingList.GetAt(g_CurSewingPos)->displayPoints.empty(), false);
  bool near = false;
  for (const IntPoint& q : g_Layer1Doc->sewingList.GetAt(g_CurSewingPos)->displayPoints)
    near = near || (std::abs(q.x - at.x) <= 1 && std::abs(q.y - at.y) <= 1);
  EXPECT_TRUE(near);
  // Far from every element the current element stays.
  const POSITION before = g_CurSewingPos;
  Click(ViewToDevice(g_ViewMaxX * 4, g_ViewMaxY * 4));
  EXPECT_EQ(g_CurSewingPos, before);
}

TEST_F(InputFrameTest, KeyboardDialogInputTheToolDoesNotTakeIsRefusedWithMessage101) {
  RecordingTool tool;
  sq5::RegisterTool(100, 1, &tool);
  frame->action(cmd::kPolyline)->trigger();
  tool.events.clear();
  int accepted = 0;
  sq5_test::Scripted().inputAids().keyboardInputAccepted = [&](int kind) {
    return kind == sq5::kKeyboardAddMoveDialog ? accepted : 0;
  };
  const int beeps = view->beepCount();
  sq5::DispatchLeftClick(view, sq5::kSourceKeyboardDialog, 100, 100);
  EXPECT_EQ(g_ClickRefused, 1);
  EXPECT_EQ(view->beepCount(), beeps + 1);
  EXPECT_EQ(frame->shownMessages(), std::vector<int>{101});
  EXPECT_TRUE(tool.events.empty());
  g_PointerActive = 1;
  sq5::CancelTool(view, sq5::kSourceKeyboardDialog);
  EXPECT_EQ(frame->shownMessages(), (std::vector<int>{101, 101}));
  EXPECT_TRUE(tool.events.empty());
  g_PointerActive = 0;
  // Taken: the point reaches the tool, and the bar shows it in mm.
  accepted = 1;
  g_Resolution = 100;
  sq5::DispatchLeftClick(view, sq5::kSourceKeyboardDialog, 1000, -500);
  EXPECT_EQ(g_ClickRefused, 0);
  ASSERT_EQ(tool.events.size(), 1u);
  EXPECT_EQ(tool.events[0], "click 1000 -500");
  EXPECT_EQ(frame->barField(684)->text(), QStringLiteral("100.000"));
  EXPECT_EQ(frame->barField(685)->text(), QStringLiteral("-50.000"));
}

TEST_F(InputFrameTest, DeletingAllButOneNeedlePointOfTheElementIsRefused) {
  OpenPattern();
  // The element with the most needle points becomes current.
  int most = 0, index = 0;
  POSITION p = g_Layer1Doc->sewingList.GetHeadPosition();
  for (int i = 0; p != nullptr; ++i) {
    const int n = g_Layer1Doc->sewingList.GetNext(p)->needleCount;
    if (n > most) { most = n; index = i; }
  }
  Key(Qt::Key_Up);  // the origin: no element
  for (int i = 0; i <= index; ++i) Key(Qt::Key_Right);
  ASSERT_EQ(CurrentSewingIndex(), index);
  const int needles = g_Layer1Doc->sewingList.GetAt(g_CurSewingPos)->needleCount;
  ASSERT_GT(needles, 2);
  CSewing* element = g_Layer1Doc->sewingList.GetAt(g_CurSewingPos);
  frame->action(cmd::kDeleteNeedlePoint)->trigger();
  ASSERT_EQ(g_ToolState, 120);
  ASSERT_EQ(g_SubTool, 40);
  SetPointerActive(1);
  g_InputPointCount = needles - 1;
  const int beeps = view->beepCount();
  Click(ModelPoint(0, 0), Qt::RightButton);
  EXPECT_EQ(g_ClickRefused, 1);
  EXPECT_EQ(view->beepCount(), beeps + 1);
  EXPECT_EQ(g_InputPointCount, needles - 1);
  EXPECT_EQ(element->needleCount, needles);
  // One point picked on the element (its last) and finished: it goes.
  g_InputPointCount = 0;
  SetPointerActive(0);
  const IntPoint last = element->displayPoints.back();
  Click(ViewToDevice(last.x, last.y));
  ASSERT_EQ(g_InputPointCount, 1);
  Click(ModelPoint(0, 0), Qt::RightButton);
  EXPECT_EQ(element->needleCount, needles - 1);
  EXPECT_EQ(g_ToolStep, 2);
  EXPECT_EQ(g_InputPointCount, 0);

  // Backspace in the tool with no needle point picked takes nothing back.
  SetPointerActive(1);
  g_ToolPickCount = 0;
  g_ToolPickIndexes.clear();
  Key(Qt::Key_Backspace);
  EXPECT_EQ(g_PointerActive, 1);
  // Two picked: the last one is taken back; one: the pick is cancelled.
  g_ToolPickCount = 2;
  g_ToolPickIndexes = {4, 7};
  g_ToolPickList = {nullptr, nullptr};
  Key(Qt::Key_Backspace);
  EXPECT_EQ(g_ToolPickCount, 1);
  EXPECT_EQ(g_ToolPickIndexes, std::vector<int>{4});
  Key(Qt::Key_Backspace);
  EXPECT_EQ(g_ToolPickCount, 0);
  EXPECT_EQ(g_PointerActive, 0);
}

TEST_F(InputFrameTest, ThePointerShapeFollowsTheCursorKind) {
  const struct { int kind; int state; int sub; Qt::CursorShape shape; } cases[] = {
      {0, 0, 0, Qt::ArrowCursor},    {1, 0, 0, Qt::CrossCursor},
      {2, 0, 0, Qt::WaitCursor},     {3, 0, 0, Qt::PointingHandCursor},
      {0, 140, 125, Qt::CrossCursor}, {0, 140, 131, Qt::CrossCursor}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.kind);
    g_CursorKind = c.kind;
    sq5::SetToolState(c.state, c.sub);
    Mouse(QEvent::MouseMove, QPoint(20, 20), Qt::NoButton, Qt::NoButton);
    EXPECT_EQ(view->viewport()->cursor().shape(), c.shape);
  }
  EXPECT_EQ(g_CursorKind, 1);
  sq5::SetToolState(0, 0);
}

TEST_F(InputFrameTest, EditMenuStateGreysTheEditGroupOrPaste) {
  const auto enabled = [&](int id) { return frame->action(id)->isEnabled(); };
  const int group[] = {cmd::kEditCut, cmd::kEditCopy, cmd::kDelete, cmd::kScale, cmd::kMirror};
  sq5::PublishEditMenuMode(3);
  sq5::PublishEditMenuMode(0);
  for (int id : group) EXPECT_FALSE(enabled(id)) << id;
  EXPECT_TRUE(enabled(cmd::kEditPaste));
  sq5::PublishEditMenuMode(2);
  EXPECT_FALSE(enabled(cmd::kEditPaste));
  for (int id : group) EXPECT_FALSE(enabled(id)) << id;
  sq5::PublishEditMenuMode(1);
  for (int id : group) EXPECT_TRUE(enabled(id)) << id;
  EXPECT_FALSE(enabled(cmd::kEditPaste));
  sq5::PublishEditMenuMode(3);
  EXPECT_TRUE(enabled(cmd::kEditPaste));
}

TEST_F(InputFrameTest, ResetToolStateLeavesTheModalStatesByMode) {
  OpenPattern();
  CSewing selected;
  const struct {
    int state, sub, mode;
    int after;         // tool state afterwards
    bool cleared;      // selection and area state cleared
  } cases[] = {
      {21, 0, 0, 21, false},  // a copy keeps its state and selection
      {21, 0, 2, 0, true},    {20, 0, 0, 0, true},    {10, 0, 1, 0, true},
      {30, 0, 0, 0, true},    {50, 0, 0, 0, true},    {110, 22, 2, 110, true},
      {110, 22, 0, 110, false}, {40, 0, 0, 40, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.state) + "/" + std::to_string(c.mode));
    sq5::SetToolState(c.state, c.sub);
    g_AreaSelected = 1;
    g_SelectedSewings.RemoveAll();
    g_SelectedSewings.AddTail(&selected);
    frame->action(cmd::kEditPaste)->setEnabled(true);
    ResetToolState(c.mode);
    EXPECT_EQ(g_ToolState, c.after);
    EXPECT_EQ(g_SubTool, c.sub);
    EXPECT_EQ(g_SelectedSewings.IsEmpty(), c.cleared);
    EXPECT_EQ(g_AreaSelected, c.cleared ? 0 : 1);
    // Paste is greyed whenever a modal state (or mode 2) was left.
    EXPECT_EQ(frame->action(cmd::kEditPaste)->isEnabled(),
              !(c.mode == 2 || (c.state >= 10 && c.state <= 50 && c.state != 40)));
  }
  g_SelectedSewings.RemoveAll();
  // Esc in a modal state leaves it with undo and redo refreshed.
  int refreshes = 0;
  sq5_test::Scripted().undo().refreshUndo = [&] { ++refreshes; };
  sq5::SetToolState(22, 0);
  Key(Qt::Key_Escape);
  EXPECT_EQ(g_ToolState, 0);
  EXPECT_GE(refreshes, 1);
}

// The seven toolbar groups pressed as a user presses them: the tool state,
// the sub-tools, the pressed buttons and the sewing buttons' enables.
TEST_F(InputFrameTest, ToolButtonSequencesSetTheToolStateAndTheSewingEnables) {
  OpenPattern();
  const std::vector<int> all = {1166, 1168, 1169, 1170, 1171, 1172,
                                1236, 1246, 1173, 1273, 1300, 1309};
  const std::vector<int> open = {1168, 1169, 1170, 1273, 1309};
  const std::vector<int> closed = {1168, 1169, 1170, 1171, 1273, 1309};
  const std::vector<int> circle = {1168, 1169, 1171, 1273};
  const struct {
    std::vector<int> presses;
    int state, sub, sub2;
    std::vector<int> checked;
    std::vector<int> sewingEnabled;
  } cases[] = {
      {{cmd::kPolyline}, 100, 1, 0, {cmd::kPolyline}, open},
      {{cmd::kPolyline, cmd::kNormalSewing}, 100, 1, 23,
       {cmd::kPolyline, cmd::kNormalSewing}, open},
      {{cmd::kPolyline, cmd::kPolyline}, 0, 0, 0, {}, all},
      {{cmd::kPolyline, cmd::kPolygon}, 100, 4, 0, {cmd::kPolygon}, closed},
      {{cmd::kCircle}, 100, 2, 0, {cmd::kCircle}, circle},
      {{cmd::kClosedCompound, cmd::kSatinSewing}, 100, 7, 22,
       {cmd::kClosedCompound, cmd::kSatinSewing}, closed},
      // Point data carries no sewing: a sewing button replaces it.
      {{cmd::kPointData, cmd::kNormalSewing}, 110, 23, 0, {cmd::kNormalSewing}, all},
      {{cmd::kAddShapePoint, cmd::kFeed}, 110, 20, 0, {cmd::kFeed}, all},
      {{cmd::kFeed, cmd::kFeed}, 0, 0, 0, {}, all},
      // A needle-point button releases every other group.
      {{cmd::kPolyline, cmd::kNormalSewing, cmd::kMoveNeedlePoint}, 120, 41, 0,
       {cmd::kMoveNeedlePoint}, all},
      {{cmd::kDeleteNeedlePoint, cmd::kSplitFeedElement}, 120, 49, 0, {cmd::kSplitFeedElement},
       all},
      {{cmd::kMovePointGroup}, 120, 48, 0, {cmd::kMovePointGroup}, all},
      {{cmd::kZigzagSewing, cmd::kChangeSewingOrder}, 130, 50, 0, {cmd::kChangeSewingOrder}, all},
      {{cmd::kChangeFeedSpeed}, 130, 54, 0, {cmd::kChangeFeedSpeed}, all},
      {{cmd::kCircle, cmd::kScaleReferencePoint}, 140, 100, 0, {cmd::kScaleReferencePoint}, all},
      {{cmd::kDeleteMachineCommand}, 140, 114, 0, {cmd::kDeleteMachineCommand}, all},
      {{cmd::kChangeParameter, cmd::kChangeParameter}, 0, 0, 0, {}, all},
      {{cmd::kPerfSewingOrder}, 130, 50, 0, {cmd::kPerfSewingOrder}, all},
      {{cmd::kPerfSewingDirection, cmd::kPolygon}, 100, 4, 0, {cmd::kPolygon}, closed},
  };
  int index = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE("case " + std::to_string(index++));
    frame->OnCommand(cmd::kCancelFunction);
    ASSERT_EQ(g_ToolState, 0);
    for (int id : c.presses) frame->action(id)->trigger();
    EXPECT_EQ(g_ToolState, c.state);
    EXPECT_EQ(g_SubTool, c.sub);
    EXPECT_EQ(g_SubTool2, c.sub2);
    int checkedCount = 0;
    for (int group = 0; group < kToolGroupCount; ++group)
      if (g_CheckedToolCmd[group] != 0) ++checkedCount;
    EXPECT_EQ(checkedCount, static_cast<int>(c.checked.size()));
    for (int id : c.checked) {
      EXPECT_TRUE(frame->action(id)->isChecked()) << id;
      const sq5::ToolCommand* entry = sq5::FindToolCommand(id);
      EXPECT_EQ(g_CheckedToolCmd[entry->group], id);
    }
    for (int id : all) {
      const bool expected =
          std::find(c.sewingEnabled.begin(), c.sewingEnabled.end(), id) != c.sewingEnabled.end();
      EXPECT_EQ(frame->action(id)->isEnabled(), expected) << id;
    }
    // No tool input has started: the menus stay free.
    EXPECT_FALSE(MenusLocked());
  }

  // The command toolbar 2 and the perforation variants, pressed through the
  // selector (their commands ask for the insertion position first).
  frame->OnCommand(cmd::kCancelFunction);
  EXPECT_EQ(SelectTool(5, cmd::kMark1), 1);
  EXPECT_EQ(g_ToolState, 140);
  EXPECT_EQ(g_SubTool, 112);
  EXPECT_EQ(SelectTool(6, cmd::kPerfAutoPattern), 1);
  EXPECT_EQ(g_CheckedToolCmd[5], 0);
  EXPECT_EQ(g_SubTool, 124);
  EXPECT_EQ(g_PerforationVariant, 0);
  EXPECT_EQ(g_AutoPerforationMode, 1);
  EXPECT_EQ(SelectTool(6, cmd::kPerfExternalOutput), 2);
  EXPECT_EQ(g_SubTool, 107);
  EXPECT_EQ(g_PerforationVariant, 1);
  ReleaseAllTools(0);
  for (int group = 0; group < kToolGroupCount; ++group) EXPECT_EQ(g_CheckedToolCmd[group], 0);
  EXPECT_EQ(g_ToolState, 0);
}

TEST_F(InputFrameTest, NeedlePointAndCommandButtonsNeedSewingDataAndCommands) {
  // The empty pattern: the needle-point and command tools cannot be
  // pressed; the shape tools can.
  frame->action(cmd::kMoveNeedlePoint)->trigger();
  EXPECT_EQ(g_ToolState, 0);
  EXPECT_FALSE(frame->action(cmd::kMoveNeedlePoint)->isChecked());
  frame->action(cmd::kScaleReferencePoint)->trigger();
  EXPECT_EQ(g_ToolState, 0);
  frame->action(cmd::kPolyline)->trigger();
  EXPECT_EQ(g_ToolState, 100);

  // Sewing data without commands: command delete and parameter change stay
  // refused, the other command tools are taken.
  OpenPattern();
  for (CMachine* c : g_Layer1Doc->commandList) delete c;
  g_Layer1Doc->commandList.RemoveAll();
  for (CSewing* s : g_Layer1Doc->sewingList) {
    s->chainHeads.clear();
    s->chainNeedleIndexes.clear();
    s->commandPointCount = 0;
  }
  frame->action(cmd::kDeleteMachineCommand)->trigger();
  EXPECT_EQ(g_ToolState, 0);
  frame->action(cmd::kChangeParameter)->trigger();
  EXPECT_EQ(g_ToolState, 0);
  frame->action(cmd::kScaleReferencePoint)->trigger();
  EXPECT_EQ(g_SubTool, 100);
  frame->action(cmd::kMoveNeedlePoint)->trigger();
  EXPECT_EQ(g_SubTool, 41);
}

// While a tool input runs the menus are greyed by position, but paste, the
// zoom commands, the needle-point display and the keyboard entries stay;
// the tool buttons are locked, the sewing buttons come back by the shape
// button pressed.
TEST_F(InputFrameTest, AToolInputLocksTheMenusAndToolbarsButNotTheViewCommands) {
  OpenPattern();
  RecordingTool tool;
  sq5::RegisterTool(100, 4, &tool);
  frame->action(cmd::kPolygon)->trigger();
  Click(ModelPoint(10, 10));
  ASSERT_EQ(g_PointerActive, 1);
  for (int id : {cmd::kFileSave, cmd::kFileOpen, cmd::kEditUndo, cmd::kEditRedo, cmd::kEditCut,
                 cmd::kDelete, cmd::kScale, cmd::kShowExtents, cmd::kSewingConditions,
                 cmd::kModelResolution, cmd::kPolyline, cmd::kNormalSewing, cmd::kFeed,
                 cmd::kMoveNeedlePoint, cmd::kPointerNext})
    EXPECT_FALSE(frame->action(id)->isEnabled()) << id;
  for (int id : {cmd::kZoomIn, cmd::kZoomOut, cmd::kZoomInitial,
                 cmd::kRedisplay, cmd::kNeedlePoints, cmd::kKeyboardInput,
                 cmd::kKeyboardDialogToggle, cmd::kCancelFunction})
    EXPECT_TRUE(frame->action(id)->isEnabled()) << id;
  Key(Qt::Key_Escape);
  ASSERT_EQ(g_PointerActive, 0);
  for (int id : {cmd::kFileSave, cmd::kEditCut, cmd::kPolyline, cmd::kNormalSewing,
                 cmd::kAreaTatami, cmd::kMoveNeedlePoint, cmd::kSewingConditions})
    EXPECT_TRUE(frame->action(id)->isEnabled()) << id;
  // The polygon's row: no point sewing, feed or repeat input.
  for (int id : {cmd::kPointSewing, cmd::kFeed, cmd::kRepeatInput})
    EXPECT_FALSE(frame->action(id)->isEnabled()) << id;
}

TEST_F(InputFrameTest, ModeNamesGuidanceAndTitleFollowTheTool) {
  OpenPattern();
  const QString title = frame->windowTitle();
  EXPECT_TRUE(title.startsWith(QStringLiteral("golden_v6.sqd  :  <"))) << title.toStdString();
  EXPECT_TRUE(title.contains(QStringLiteral(">  <"))) << title.toStdString();
  EXPECT_FALSE(title.contains(QStringLiteral("[Layer"))) << title.toStdString();

  const auto text = [](const TextTable& table, int i) {
    return QString::fromLocal8Bit(sq5::TableTextAt(table, i));
  };
  frame->action(cmd::kPolyline)->trigger();
  frame->action(cmd::kNormalSewing)->trigger();
  EXPECT_EQ(Field(956).isEmpty(), false);
  EXPECT_EQ(Field(957).isEmpty(), false);
  EXPECT_NE(Field(956), Field(957));
  EXPECT_FALSE(StatusText().isEmpty());
  // A sub-tool without a name (split feed) shows an empty field; without
  // guidance (point-group move) an empty status text.
  frame->action(cmd::kSplitFeedElement)->trigger();
  EXPECT_TRUE(Field(956).isEmpty());
  EXPECT_TRUE(Field(957).isEmpty());
  frame->action(cmd::kMovePointGroup)->trigger();
  EXPECT_FALSE(Field(956).isEmpty());
  EXPECT_TRUE(StatusText().isEmpty());
  frame->action(cmd::kCancelFunction)->trigger();
  EXPECT_TRUE(Field(956).isEmpty());
  EXPECT_TRUE(StatusText().isEmpty());
  // The guidance of an indexed block follows the step.
  sq5::SetToolState(100, 3);
  view->ShowGuidance(1);
  EXPECT_EQ(StatusText(), text(g_GuidanceTables[1], 1));
  view->ShowGuidance(0);
  EXPECT_EQ(StatusText(), text(g_GuidanceTables[1], 0));
  sq5::SetToolState(100, 1);
  view->ShowGuidance(2);
  EXPECT_EQ(StatusText(), text(g_GuidanceTables[0], 0));
  sq5::SetToolState(30, 0);
  view->ShowGuidance(1);
  EXPECT_EQ(StatusText(), text(g_SewingPasteGuidance, 1));
  sq5::SetToolState(0, 0);
}

// The command-column drag of the idle state: the head's mark is picked at
// the button-down, its outline follows the mouse and the column is dropped
// at the button-up, the followers restacked to its right.
TEST_F(InputFrameTest, DraggingACommandColumnMovesItsMarks) {
  OpenPattern();
  CMachine* head = CommandWhere(true);
  ASSERT_NE(head, nullptr);
  const IntPoint from = head->markPoint;
  const IntPoint to{from.x + 40, from.y - 30};
  Mouse(QEvent::MouseButtonPress, ViewToDevice(from.x, from.y), Qt::LeftButton, Qt::LeftButton);
  EXPECT_EQ(g_ColumnDragHead, head);
  Move(ViewToDevice(to.x, to.y), Qt::LeftButton);
  int x = 0, y = 0, w = 0, h = 0;
  ASSERT_TRUE(sq5::ColumnDragOutline(&x, &y, &w, &h));
  EXPECT_EQ(x, to.x - 7);
  EXPECT_EQ(y, to.y + 7);
  EXPECT_EQ(h, 14);
  EXPECT_EQ(g_ZoomRectShown, 0);
  Mouse(QEvent::MouseButtonRelease, ViewToDevice(to.x, to.y), Qt::LeftButton, Qt::NoButton);
  EXPECT_EQ(g_ColumnDragHead, nullptr);
  EXPECT_EQ(head->markPoint.x, to.x);
  EXPECT_EQ(head->markPoint.y, to.y);
  EXPECT_EQ(head->maxPoint.x, to.x + 7);
  if (head->next != nullptr) { EXPECT_EQ(head->next->markPoint.x, to.x + 15); }
  // The offset from its needle point is kept: a zoom restacks it there.
  const IntPoint needle = head->owner->displayPoints[static_cast<size_t>(head->needleIndex)];
  EXPECT_EQ(head->anchorPoint.x, to.x - needle.x);
  EXPECT_EQ(head->anchorPoint.y, to.y - needle.y);

  // A press and release on the same point leaves the column; a drag away
  // from any mark draws the zoom rectangle instead.
  Click(ViewToDevice(to.x, to.y));
  EXPECT_EQ(head->markPoint.x, to.x);
  const QPoint empty(8, 8);
  Mouse(QEvent::MouseButtonPress, empty, Qt::LeftButton, Qt::LeftButton);
  EXPECT_EQ(g_ColumnDragHead, nullptr);
  Move(empty + QPoint(30, 30), Qt::LeftButton);
  EXPECT_EQ(g_ZoomRectShown, 1);
  Mouse(QEvent::MouseButtonRelease, empty + QPoint(30, 30), Qt::LeftButton, Qt::NoButton);
  // The rectangle stays for the zoom-window command, which uses it.
  EXPECT_EQ(g_ZoomRectShown, 1);
  const double zoom = g_Zoom;
  frame->action(cmd::kZoomIn)->trigger();
  EXPECT_GT(g_Zoom, zoom);
  EXPECT_EQ(g_ZoomRectShown, 0);
}

// The parameter-change tool: a click on a mark that is not a chain head
// makes that command the one to change; on a head it drags the column.
TEST_F(InputFrameTest, TheParameterChangeToolPicksTheCommandUnderTheClick) {
  OpenPattern();
  frame->action(cmd::kChangeParameter)->trigger();
  ASSERT_EQ(g_SubTool, 115);
  CMachine* follower = CommandWhere(false);
  if (follower != nullptr) {
    // Button-down picks the command; button-up makes it the highlighted one
    // whose parameters the finish changes.
    Click(ViewToDevice(follower->markPoint.x, follower->markPoint.y));
    EXPECT_EQ(g_ToolCommandChain, follower);
    EXPECT_EQ(g_HighlightedCommand, follower);
    EXPECT_EQ(g_ColumnDragHead, nullptr);
  }
  CMachine* head = CommandWhere(true);
  Mouse(QEvent::MouseButtonPress, ViewToDevice(head->markPoint.x, head->markPoint.y),
        Qt::LeftButton, Qt::LeftButton);
  EXPECT_EQ(g_ColumnDragHead, head);
  const IntPoint to{head->markPoint.x + 20, head->markPoint.y + 20};
  Move(ViewToDevice(to.x, to.y), Qt::LeftButton);
  Mouse(QEvent::MouseButtonRelease, ViewToDevice(to.x, to.y), Qt::LeftButton, Qt::NoButton);
  EXPECT_EQ(head->markPoint.x, to.x);
  EXPECT_EQ(g_ColumnDragHead, nullptr);
}

// The command-delete tool shows every command picked for deletion with a red
// mark until the finish deletes them; a second click unpicks it.
TEST_F(InputFrameTest, TheCommandDeleteToolHighlightsThePickedMarks) {
  OpenPattern();
  frame->action(cmd::kDeleteMachineCommand)->trigger();
  ASSERT_EQ(g_SubTool, 114);
  // A command whose whole mark is inside the window.
  const QRect shown = view->viewport()->rect();
  CMachine* picked = nullptr;
  for (CMachine* c : g_Layer1Doc->commandList)
    if (shown.contains(ViewToDevice(c->markPoint.x - 7, c->markPoint.y + 7)) &&
        shown.contains(ViewToDevice(c->markPoint.x + 7, c->markPoint.y - 7))) {
      picked = c;
      break;
    }
  ASSERT_NE(picked, nullptr);
  const IntPoint mark = picked->markPoint;
  auto redInMark = [&] {
    const QImage image = view->viewport()->grab().toImage();
    int red = 0;
    for (int dx = -5; dx <= 5; ++dx)
      for (int dy = -5; dy <= 5; ++dy) {
        const QPoint at = ViewToDevice(mark.x + dx, mark.y + dy);
        if (image.pixelColor(at) == QColor(255, 0, 0)) ++red;
      }
    return red;
  };
  EXPECT_EQ(redInMark(), 0);
  Click(ViewToDevice(mark.x, mark.y));
  ASSERT_EQ(g_ToolPickList.size(), 1u);
  EXPECT_GT(redInMark(), 40);
  Click(ViewToDevice(mark.x, mark.y));
  EXPECT_TRUE(g_ToolPickList.empty());
  EXPECT_EQ(redInMark(), 0);
}

// The parameter-change tool works through the command information window,
// which opens in change mode with the tool: a click on a command's mark
// shows that command there, the window's button opens the command's
// parameter dialog and OK writes the new values into the command as one
// undo step; the cancel function closes the window with the tool.
TEST_F(InputFrameTest, TheParameterChangeToolChangesACommandThroughItsWindow) {
  OpenPattern();
  CMachine* stop = StopCommand();
  ASSERT_NE(stop, nullptr);
  const int parameterBefore = stop->parameter1;
  ChangeStopThroughTheWindow();
  EXPECT_NE(StopCommand()->parameter1, parameterBefore);
  EXPECT_EQ(g_PatternModified, 1);
  frame->OnCommand(cmd::kCancelFunction);
  QApplication::processEvents();
  EXPECT_EQ(g_CommandInfoDlg, nullptr);
  EXPECT_EQ(g_ToolState, 0);
  // One undo step: the stop has its old parameter again.
  frame->OnCommand(cmd::kEditUndo);
  ASSERT_NE(StopCommand(), nullptr);
  EXPECT_EQ(StopCommand()->parameter1, parameterBefore);
}

// An undo rebuilds the pattern from its snapshot: the command the open
// information window showed is gone, and the window is cleared instead of
// reading it.
TEST_F(InputFrameTest, AnUndoClearsTheCommandTheInformationWindowShowed) {
  OpenPattern();
  ChangeStopThroughTheWindow();
  frame->OnCommand(cmd::kCancelFunction);
  PickTheStopInTheCommandWindow();
  if (HasFatalFailure()) return;
  frame->OnCommand(cmd::kEditUndo);
  view->viewport()->grab();  // the view painted with the window open
  EXPECT_NE(StopCommand(), nullptr);
  EXPECT_EQ(g_InfoPickedCommand, nullptr);
  EXPECT_EQ(g_InfoCommand, nullptr);
  EXPECT_TRUE(g_CommandInfoDlg->Text(678).isEmpty());
  CloseCommandInfo();
}

// A pattern read again while the information window is open: its commands
// are new objects, and the window shows none of the pattern before.
TEST_F(InputFrameTest, ReadingAPatternClearsTheCommandTheInformationWindowShowed) {
  OpenPattern();
  PickTheStopInTheCommandWindow();
  if (HasFatalFailure()) return;
  OpenPattern();
  EXPECT_EQ(g_InfoPickedCommand, nullptr);
  EXPECT_EQ(g_InfoCommand, nullptr);
  if (g_CommandInfoDlg != nullptr) {
    EXPECT_TRUE(g_CommandInfoDlg->Text(678).isEmpty());
  }
  CloseCommandInfo();
}

// In the parameter-change tool a click (press and release in place) on
// the mark of a chain's first command picks that command as any other:
// the column drag the press started ends without moving it.
TEST_F(InputFrameTest, TheParameterChangeToolPicksAChainHeadClickedInPlace) {
  OpenPattern();
  frame->action(cmd::kChangeParameter)->trigger();
  CMachine* head = CommandWhere(true);
  ASSERT_NE(head, nullptr);
  const IntPoint mark = head->markPoint;
  Click(ViewToDevice(mark.x, mark.y));
  EXPECT_EQ(g_ColumnDragHead, nullptr);
  EXPECT_EQ(head->markPoint.x, mark.x);
  EXPECT_EQ(head->markPoint.y, mark.y);
  EXPECT_EQ(g_HighlightedCommand, head);
  ASSERT_NE(g_CommandInfoDlg, nullptr);
  EXPECT_TRUE(g_CommandInfoDlg->ButtonEnabled());
  frame->OnCommand(cmd::kCancelFunction);
}

// The transform reference points wait while the rotation dialog shows its
// tentative rotation; the cut and copy areas refuse a selection that does
// not fit the model with message 83.
TEST_F(InputFrameTest, TransformAndAreaClicksFollowTheirConditions) {
  OpenPattern();
  // A click the tool takes places a reference point and asks whether to
  // transform about it (the answer OK ends the state, nothing transformed).
  for (int state : {10, 11, 13}) {
    SCOPED_TRACE(state);
    sq5::SetToolState(state, 0);
    const size_t asked = boxes.size();
    int openDialog = 0;
    g_RotateTentative = &openDialog;
    g_CursorKind = 0;
    Click(ModelPoint(5, 5));
    EXPECT_EQ(boxes.size(), asked);
    EXPECT_EQ(g_CursorKind, 0);
    EXPECT_EQ(g_ToolState, state);
    g_RotateTentative = nullptr;
    Click(ModelPoint(5, 5));
    EXPECT_EQ(boxes.size(), asked + 1);
    EXPECT_EQ(g_CursorKind, 1);
    EXPECT_EQ(g_ToolState, 0);
  }

  std::vector<std::string> calls;
  int fits = 0;
  sq5_test::Scripted().editCommands().areaSelectClick = [&] {
    calls.push_back("click");
    return fits;
  };
  sq5_test::Scripted().editCommands().endAreaSelection = [&] { calls.push_back("end"); };
  for (int state : {20, 21}) {
    SCOPED_TRACE(state);
    calls.clear();
    sq5::SetToolState(state, 0);
    fits = 0;
    Click(ModelPoint(0, 0));
    EXPECT_EQ(calls, (std::vector<std::string>{"click", "end"}));
    EXPECT_EQ(g_ToolState, state);
    fits = -1;
    const size_t shown = frame->shownMessages().size();
    Click(ModelPoint(0, 0));
    ASSERT_EQ(frame->shownMessages().size(), shown + 1);
    EXPECT_EQ(frame->shownMessages().back(), 83);
    EXPECT_EQ(calls.back(), "click");
    EXPECT_EQ(g_ToolState, 0);
  }
}

// A button-up in the idle state makes the element under it current: a
// point shape before a shape before a sewing element, and the origin mark
// leaves no sewing element current. With the sewing-order window open the
// element under the cursor is selected in its list; with the command
// information window open a command mark is picked into it first.
TEST_F(InputFrameTest, ButtonUpPicksTheElementTheSewingOrderEntryOrTheCommandMark) {
  OpenPattern();
  // The pattern-level command marks stand at the origin: moved away, the
  // button-downs there start no column drag.
  for (CMachine* c : g_Layer1Doc->commandList)
    if (c->owner == nullptr) sq5::SetCommandMark(*c, -5000, -5000);
  const CPntShape* pointShape = g_Layer1Doc->pointShapeList.GetHead();
  const CShape* shape = g_Layer1Doc->shapeList.GetHead();
  ASSERT_FALSE(pointShape->displayPoints.empty());
  ASSERT_FALSE(shape->displayPoints.empty());
  const IntPoint p = pointShape->displayPoints.front();
  Click(ViewToDevice(p.x, p.y));
  EXPECT_EQ(g_CurElementKind, 3);
  EXPECT_EQ(g_CurPointShapePos, g_Layer1Doc->pointShapeList.GetHeadPosition());
  const IntPoint q = shape->displayPoints.back();
  Click(ViewToDevice(q.x, q.y));
  EXPECT_TRUE(g_CurElementKind == 1 || g_CurElementKind == 3);
  // A point of the origin mark with no element point near it.
  const auto clear = [&](IntPoint at) {
    const auto far = [&](const std::vector<IntPoint>& points) {
      for (const IntPoint& d : points)
        if (std::abs(d.x - at.x) <= 5 && std::abs(d.y - at.y) <= 5) return false;
      return true;
    };
    for (const CSewing* e : g_Layer1Doc->sewingList) if (!far(e->displayPoints)) return false;
    for (const CShape* e : g_Layer1Doc->shapeList) if (!far(e->displayPoints)) return false;
    for (const CPntShape* e : g_Layer1Doc->pointShapeList) if (!far(e->displayPoints)) return false;
    return true;
  };
  for (const IntPoint at : {IntPoint{13, 13}, IntPoint{-13, 13}, IntPoint{13, -13},
                            IntPoint{-13, -13}}) {
    if (!clear(at)) continue;
    Click(ViewToDevice(at.x, at.y));
    EXPECT_EQ(g_CurElementKind, 2);
    EXPECT_EQ(g_CurSewingPos, nullptr);
    break;
  }

  CSewing* ordered = nullptr;
  sq5_test::Scripted().editCommands().selectSewingOrderElement = [&](CSewing* s) { ordered = s; };
  sq5::SetToolState(23, 0);
  // A needle point of a sewn element inside its box.
  IntPoint n{};
  const CSewing* target = LastSewnPointInsideItsBox(*g_Layer1Doc, &n);
  ASSERT_NE(target, nullptr);
  Click(ViewToDevice(n.x, n.y));
  ASSERT_NE(ordered, nullptr);
  EXPECT_NE(ordered->kind, kSewBackTack);
  EXPECT_EQ(g_CurElementKind, 2);
  EXPECT_EQ(g_Layer1Doc->sewingList.GetAt(g_CurSewingPos), ordered);

  int infoPicks = 0;
  sq5_test::Scripted().infoWindows().pickCommandInInfoMode = [&](int, int) {
    ++infoPicks;
    return 1;
  };
  ordered = nullptr;
  Click(ViewToDevice(n.x, n.y));
  EXPECT_EQ(infoPicks, 1);
  EXPECT_EQ(ordered, nullptr);
  sq5::SetToolState(0, 0);
  sq5::ClearCurrentElement();
  Click(ViewToDevice(p.x, p.y));
  EXPECT_EQ(infoPicks, 2);
  EXPECT_EQ(g_CurElementKind, 0);
}

// The mouse move: the cursor in mm, the distance display from the
// reference click, the offset from the last input point of a point tool.
TEST_F(InputFrameTest, MouseMoveShowsTheDistanceAndTheOffsetFromTheLastPoint) {
  OpenPattern();
  g_DistanceMode = 1;
  Click(ModelPoint(0, 0));
  EXPECT_EQ(g_ReferencePointSet, 1);
  sq5_test::ScriptedInputServices input;
  input.detectDistanceSnapPoint = [](int, int) { g_SnapKind = 0; };
  int px = 0, py = 0;
  sq5::ModelToDevice(300, 400, &px, &py);
  Move(QPoint(px, py), Qt::NoButton);
  // 300 and 400 units at the pattern's resolution.
  int mx = 0, my = 0, vx = 0, vy = 0;
  sq5::DeviceToView(px, py, &vx, &vy);
  sq5::ViewToModel(vx, vy, &mx, &my);
  const double r = g_Resolution / 1000.0;
  EXPECT_NEAR(Field(955).toDouble(), std::hypot((mx - g_InputPointX) * r, (my - g_InputPointY) * r),
              0.002);
  EXPECT_TRUE(Field(954).startsWith(QStringLiteral("("))) << Field(954).toStdString();
  // The offset fits its field, even far from the reference point.
  QLineEdit* offset = frame->barField(954);
  EXPECT_GE(offset->width() - 10,
            offset->fontMetrics().horizontalAdvance(QStringLiteral("(-1234.567, -1234.567)")));
  g_DistanceMode = 0;
  input.detectDistanceSnapPoint = nullptr;

  RecordingTool tool;
  sq5::RegisterTool(110, 20, &tool);
  frame->action(cmd::kFeed)->trigger();
  Move(QPoint(px, py), Qt::NoButton);
  EXPECT_TRUE(Field(686).isEmpty());
  Click(ModelPoint(0, 0));
  const int lastX = g_InputPointX, lastY = g_InputPointY;
  int snaps = 0;
  static int* snapCounter = nullptr;
  snapCounter = &snaps;
  input.detectSnapPoint = [](int, int) { ++*snapCounter; };
  Move(QPoint(px, py), Qt::NoButton);
  EXPECT_NEAR(Field(686).toDouble(), (mx - lastX) * r, 0.002);
  EXPECT_NEAR(Field(687).toDouble(), (my - lastY) * r, 0.002);
  EXPECT_EQ(snaps, 1);
}

}  // namespace

namespace {

class InputPointBarTest : public InputFrameTest {};

// The input-point fields after each click of a polyline: with the relative
// option, the offset from the last input point (none yet: from the origin;
// after Backspace: from the point before the one taken back); without it,
// from the origin.
TEST_F(InputPointBarTest, TheInputPointFieldsCountFromTheLastInputPoint) {
  g_InputPointRelative = 1;
  frame->action(cmd::kPolyline)->trigger();
  ASSERT_EQ(g_ToolState, 100);
  const double r = g_Resolution / 1000.0;
  auto clickAt = [&](int x, int y) {
    Click(ModelPoint(x, y));
    return IntPoint{g_InputPointX, g_InputPointY};
  };
  auto expectFields = [&](IntPoint p, IntPoint from, const char* what) {
    EXPECT_NEAR(Field(684).toDouble(), (p.x - from.x) * r, 0.0006) << what;
    EXPECT_NEAR(Field(685).toDouble(), (p.y - from.y) * r, 0.0006) << what;
  };
  const IntPoint a = clickAt(1000, 500);
  ASSERT_EQ(g_InputPointCount, 1);
  expectFields(a, {0, 0}, "first point");
  const IntPoint b = clickAt(3000, -2000);
  ASSERT_EQ(g_InputPointCount, 2);
  ASSERT_NE(b.x, a.x);
  expectFields(b, a, "second point");
  Key(Qt::Key_Backspace);
  ASSERT_EQ(g_InputPointCount, 1);
  // The moving read-out counts from the same point.
  const QPoint cursor = ModelPoint(0, 0);
  Move(cursor, Qt::NoButton);
  int mx = 0, my = 0, vx = 0, vy = 0;
  sq5::DeviceToView(cursor.x(), cursor.y(), &vx, &vy);
  sq5::ViewToModel(vx, vy, &mx, &my);
  EXPECT_NEAR(Field(686).toDouble(), (mx - a.x) * r, 0.0006);
  EXPECT_NEAR(Field(687).toDouble(), (my - a.y) * r, 0.0006);
  const IntPoint c = clickAt(-4000, 2500);
  expectFields(c, a, "after Backspace");
  g_InputPointRelative = 0;
  const IntPoint d = clickAt(2000, 1500);
  expectFields(d, {0, 0}, "relative option off");
}

}  // namespace

namespace {

// Grid snapping of a click, with the one exception: a point the keyboard
// coordinate window gives the needle-point move tool (41) from a row that
// was not edited stays as typed.
TEST_F(InputFrameTest, AnUneditedKeyboardRowOfTheNeedlePointMoveIsNotSnapped) {
  RecordingTool tool;
  sq5::RegisterTool(120, 41, &tool);
  sq5::RegisterTool(120, 42, &tool);
  g_GridSnap = 1;
  int edited = 0;
  sq5_test::Scripted().inputAids().keyboardInputAccepted = [](int) { return 1; };
  sq5_test::Scripted().inputAids().keyboardRowEdited = [&] { return edited; };
  int gx = 1234, gy = -567;
  SnapToGrid(&gx, &gy);
  ASSERT_TRUE(gx != 1234 || gy != -567) << "the grid must move the point";
  const struct { int sub; int source; int edited; bool snapped; } cases[] = {
      {41, sq5::kSourceKeyboardWindow, 0, false},
      {41, sq5::kSourceKeyboardWindow, 1, true},
      {41, sq5::kSourceMouse, 0, true},
      {41, sq5::kSourceKeyboardDialog, 0, true},
      {42, sq5::kSourceKeyboardWindow, 0, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.sub) + " source " + std::to_string(c.source) + " edited " +
                 std::to_string(c.edited));
    sq5::SetToolState(120, c.sub);
    edited = c.edited;
    // The add/move dialog's points are relative to the layer: layer 1 here.
    sq5::DispatchLeftClick(view, c.source, 1234, -567);
    EXPECT_EQ(g_ClickRefused, 0);
    EXPECT_EQ(g_InputPointX, c.snapped ? gx : 1234);
    EXPECT_EQ(g_InputPointY, c.snapped ? gy : -567);
    EXPECT_EQ(tool.events.back(), "click " + std::to_string(g_InputPointX) + " " +
                                      std::to_string(g_InputPointY));
  }
  g_GridSnap = 0;
  g_InputPointCount = 0;
  SetPointerActive(0);
}

}  // namespace

namespace {

// The paste target of a copy taken on the other layer of another model:
// a sewing whose pitch the edited model cannot sew refuses the click with
// message 83 and ends the copy; one it can sew fixes the target.
TEST_F(InputFrameTest, APasteTargetForASelectionTheModelCannotSewIsRefusedWith83) {
  OpenPattern();
  const struct { int pitch; bool fits; } cases[] = {{2530, true}, {1000000000, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.pitch);
    CLAY2Doc other;
    g_Layer2Doc = &other;
    g_Layer2PatternSettings = g_PatternSettings;
    std::snprintf(g_Layer2PatternSettings.modelName, sizeof g_Layer2PatternSettings.modelName,
                  "%s", "OTHER");
    g_Layer2PatternSettings.resolution = 50;
    CSewing* e = NewSewing();
    e->flag = 1;
    e->kind = kSewNormal;
    CAtrNormal* a = NewAtrNormal();
    a->pitch = c.pitch;
    e->attribute = a;
    sq5::SetSewingAbsolutePoints(*e, {{0, 0}, {50, 0}, {100, 0}});
    other.sewingList.AddTail(e);
    sq5::SetToolState(21, 0);
    g_SelectedSewings.AddTail(e);
    sq5::UpdateSelectionBox();
    sq5::g_AreaSelection.sourceLayer = 2;
    sq5::g_AreaSelection.frameShown = true;
    g_ReferencePointSet = 1;
    g_AreaSelected = 0;
    const size_t shown = frame->shownMessages().size();
    Click(ModelPoint(2000, 1000));
    if (c.fits) {
      EXPECT_EQ(frame->shownMessages().size(), shown);
      EXPECT_EQ(g_ToolState, 21);
      EXPECT_EQ(g_AreaSelected, 1);
    } else {
      ASSERT_EQ(frame->shownMessages().size(), shown + 1);
      EXPECT_EQ(frame->shownMessages().back(), 83);
      EXPECT_EQ(g_ToolState, 0);
      EXPECT_EQ(g_AreaSelected, 0);
      EXPECT_TRUE(g_SelectedSewings.IsEmpty());
    }
    ResetToolState(2);
    sq5::EmptySelectionLists();
    sq5::g_AreaSelection.sourceLayer = 1;
    g_Layer2Doc = nullptr;
  }
}

}  // namespace

namespace {

// With the sewing-order window open (state 23) a button-up on a needle
// point selects that element's entry in the window's list (back-tacks have
// no entry); the cancel function closes the window.
TEST_F(InputFrameTest, AButtonUpInTheSewingOrderStateSelectsTheElementsEntry) {
  OpenPattern();
  for (CMachine* c : g_Layer1Doc->commandList)
    if (c->owner == nullptr) sq5::SetCommandMark(*c, -5000, -5000);
  frame->OnCommand(cmd::kSewingOrderDialog);
  QApplication::processEvents();
  ASSERT_EQ(g_ToolState, 23);
  auto* window = dynamic_cast<QWidget*>(&sq5::Provided<sq5::SewingOrderWindow>());
  ASSERT_NE(window, nullptr);
  auto* list = window->findChild<QListWidget*>();
  ASSERT_NE(list, nullptr);
  // The needle point of the last sewn element that lies inside its box.
  IntPoint n{};
  const CSewing* target = LastSewnPointInsideItsBox(*g_Layer1Doc, &n);
  ASSERT_NE(target, nullptr);
  list->setCurrentRow(-1);
  Click(ViewToDevice(n.x, n.y));
  ASSERT_EQ(g_CurElementKind, 2);
  ASSERT_NE(g_CurSewingPos, nullptr);
  const CSewing* picked = g_Layer1Doc->sewingList.GetAt(g_CurSewingPos);
  EXPECT_NE(picked->kind, kSewBackTack);
  int row = 0;
  for (const CSewing* e : g_Layer1Doc->sewingList) {
    if (e == picked) break;
    if (e->kind != kSewBackTack) ++row;
  }
  EXPECT_EQ(list->currentRow(), row);
  EXPECT_EQ(g_ToolState, 23);
  frame->OnCommand(cmd::kCancelFunction);
  QApplication::processEvents();
  EXPECT_EQ(g_ToolState, 0);
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  auto* left = dynamic_cast<QWidget*>(&sq5::Provided<sq5::SewingOrderWindow>());
  EXPECT_TRUE(left == nullptr || !left->isVisible());
}

}  // namespace

namespace {

// With the command information window open, a click on a command's mark
// picks that command into the window (no column drag starts) and leaves
// the current element as it was.
TEST_F(InputFrameTest, AClickOnACommandMarkPicksItIntoTheOpenInformationWindow) {
  OpenPattern();
  CMachine* head = CommandWhere(true);
  ASSERT_NE(head, nullptr);
  frame->OnCommand(cmd::kCommandInfo);
  QApplication::processEvents();
  ASSERT_NE(g_CommandInfoDlg, nullptr);
  const POSITION current = g_CurSewingPos;
  const int kind = g_CurElementKind;
  g_InfoPickedCommand = nullptr;
  Mouse(QEvent::MouseButtonPress, ViewToDevice(head->markPoint.x, head->markPoint.y),
        Qt::LeftButton, Qt::LeftButton);
  EXPECT_EQ(g_ColumnDragHead, nullptr);
  Mouse(QEvent::MouseButtonRelease, ViewToDevice(head->markPoint.x, head->markPoint.y),
        Qt::LeftButton, Qt::NoButton);
  ASSERT_NE(g_InfoPickedCommand, nullptr);
  EXPECT_EQ(g_InfoPickedCommand, sq5::FindCommandMarkAt(*g_Layer1Doc, head->markPoint.x,
                                                       head->markPoint.y));
  EXPECT_EQ(g_CurSewingPos, current);
  EXPECT_EQ(g_CurElementKind, kind);
  // Away from every mark the pick is cleared.
  Click(QPoint(4, 4));
  EXPECT_EQ(g_InfoPickedCommand, nullptr);
  CloseCommandInfo();
  EXPECT_EQ(g_CommandInfoDlg, nullptr);
}

}  // namespace

namespace {

// The distance display with the view's own snap: the reference click at
// the origin snaps onto it; the cursor moved next to a needle point shows
// the distance to that needle point, not to the cursor.
TEST_F(InputFrameTest, TheDistanceDisplayMeasuresToTheNeedlePointNearTheCursor) {
  OpenPattern();
  const CSewing* first = g_Layer1Doc->sewingList.GetHead();
  ASSERT_NE(first, nullptr);
  // A needle point of the first element away from the origin mark.
  size_t index = first->displayPoints.size();
  for (size_t i = 0; i < first->displayPoints.size(); ++i) {
    const IntPoint d = first->displayPoints[i];
    if (std::abs(d.x) > 20 || std::abs(d.y) > 20) { index = i; break; }
  }
  ASSERT_LT(index, first->displayPoints.size());
  g_DistanceMode = 1;
  Click(ModelPoint(0, 0));
  ASSERT_EQ(g_ReferencePointSet, 1);
  EXPECT_EQ(g_InputPointX, 0);
  EXPECT_EQ(g_InputPointY, 0);
  const IntPoint d = first->displayPoints[index];
  const QPoint cursor = ViewToDevice(d.x + 2, d.y + 1);
  Move(cursor, Qt::NoButton);
  ASSERT_EQ(g_SnapKind, kSnapSewingStart);
  const IntPoint needle = sq5::NeedlePointPosition(*first, index);
  EXPECT_EQ(g_SnapPointX, needle.x);
  EXPECT_EQ(g_SnapPointY, needle.y);
  const double r = g_Resolution / 1000.0;
  EXPECT_NEAR(Field(955).toDouble(), std::hypot(needle.x * r, needle.y * r), 0.0011);
  int mx = 0, my = 0, vx = 0, vy = 0;
  sq5::DeviceToView(cursor.x(), cursor.y(), &vx, &vy);
  sq5::ViewToModel(vx, vy, &mx, &my);
  EXPECT_TRUE(mx != needle.x || my != needle.y) << "the cursor must be off the needle point";
  g_DistanceMode = 0;
}

}  // namespace

namespace {

// The information windows go with the frame's view: their pointers do not
// outlive them.
TEST_F(InputFrameTest, TheInformationWindowsPointersGoWithTheFrame) {
  frame->OnCommand(cmd::kCommandInfo);
  frame->OnCommand(cmd::kElementInfo);
  ASSERT_NE(g_CommandInfoDlg, nullptr);
  ASSERT_NE(g_ElementInfoDlg, nullptr);
  frame.reset();
  view = nullptr;
  EXPECT_EQ(g_CommandInfoDlg, nullptr);
  EXPECT_EQ(g_ElementInfoDlg, nullptr);
}

}  // namespace

namespace {

// The context menu offers what the menus offer (its grey flags follow the
// data menus, the Edit group and Paste, and the tool input's lock): on an
// empty pattern only the release function; with data all but Paste; while
// a copy is placed the Edit group is greyed and Paste is offered once the
// target is fixed.
TEST_F(InputFrameTest, TheContextMenuGreysWhatTheMenusGrey) {
  QMenu* menu = frame->contextMenu();
  const std::vector<int> items = {1133, 1277, 57635, 57634, 57637, 20000, 20001, 1323};
  // The items offered, in the order above.
  const auto offered = [&] {
    frame->ApplyContextMenuState();
    std::vector<int> on;
    for (int id : items)
      for (QAction* a : menu->actions())
        if (a->data().toInt() == id && a->isEnabled()) on.push_back(id);
    return on;
  };
  const std::vector<int> releaseOnly = {1277};
  const std::vector<int> allButPaste = {1133, 1277, 57635, 57634, 20000, 20001, 1323};

  // The right button on the empty pattern opens the menu as it is.
  Click(ModelPoint(0, 0), Qt::RightButton);
  EXPECT_TRUE(menu->isVisible());
  std::vector<int> shown;
  for (int id : items)
    for (QAction* a : menu->actions())
      if (a->data().toInt() == id && a->isEnabled()) shown.push_back(id);
  menu->hide();
  EXPECT_EQ(shown, releaseOnly);

  OpenPattern();
  EXPECT_EQ(offered(), allButPaste);

  // A copy of the current element, placed without a reference pick.
  g_CutCopyPickPosition = 0;
  frame->OnCommand(cmd::kEditCopy);
  ASSERT_EQ(g_ToolState, 21);
  EXPECT_EQ(offered(), releaseOnly);
  Move(ModelPoint(500, 500), Qt::NoButton);
  Click(ModelPoint(500, 500));
  ASSERT_EQ(g_AreaSelected, 1);
  EXPECT_EQ(offered(), (std::vector<int>{1277, 57637}));
  frame->OnCommand(cmd::kCancelFunction);
  EXPECT_EQ(offered(), allButPaste);

  // A tool input in progress locks the Edit group.
  frame->action(cmd::kPolyline)->trigger();
  Click(ModelPoint(0, 0));
  ASSERT_EQ(g_PointerActive, 1);
  EXPECT_EQ(offered(), releaseOnly);
  frame->OnCommand(cmd::kCancelFunction);
  EXPECT_EQ(offered(), allButPaste);
}

// The automatic perforation pattern's mode ends with its command, whatever
// its dialog answers: the command tools show their needle points again.
TEST_F(InputFrameTest, TheAutomaticPerforationModeEndsWithItsCommand) {
  OpenPattern();
  EXPECT_EQ(RunWithDialogSteps(cmd::kPerfAutoPattern, {[](QDialog* d) { d->reject(); }}), 1);
  EXPECT_EQ(g_AutoPerforationMode, 0);
  EXPECT_EQ(g_ToolState, 0);
  EXPECT_EQ(RunWithDialogSteps(cmd::kThreadTrim,
                               {[](QDialog* d) { static_cast<sq5::FormDialog*>(d)->OnOK(); }}),
            1);
  EXPECT_EQ(g_ToolState, 140);
  EXPECT_EQ(g_SubTool, 103);
  EXPECT_EQ(g_ShowNeedlePoints, 1);
}

// The presser lift during a feed picks the whole feed from the feed's first
// point; the command starts with nothing picked. The OK of an insertion's
// position dialog starts the coordinate window's rows afresh and refills the
// element window.
TEST_F(InputFrameTest, PresserLiftPicksTheWholeFeedAndItsOkRefreshesTheWindows) {
  OpenPattern();
  int rowResets = 0, elementRefreshes = 0;
  sq5_test::Scripted().inputAids().resetKeyboardRows = [&](int) { ++rowResets; };
  sq5_test::Scripted().infoWindows().refreshElementInfo = [&] { ++elementRefreshes; };
  // Radio `index` of the position dialog, then OK; only what follows the
  // dialog is counted.
  const auto position = [&](int index) {
    return [&, index](QDialog* d) {
      rowResets = elementRefreshes = 0;
      d->findChildren<QRadioButton*>().at(index)->setChecked(true);
      static_cast<sq5::FormDialog*>(d)->OnOK();
    };
  };
  g_WholeFeedPicked = 1;  // left by a tool before
  ASSERT_EQ(RunWithDialogSteps(cmd::kPresserLiftFeed, {position(0)}), 1);
  EXPECT_EQ(g_SubTool, 126);
  EXPECT_EQ(g_CommandInsertPosition, 4);
  EXPECT_EQ(g_WholeFeedPicked, 0);
  EXPECT_EQ(rowResets, 1);
  EXPECT_EQ(elementRefreshes, 1);
  // The feed of the pattern from (0, 0) to (100, 100), clicked on its way.
  Click(ModelPoint(50, 50));
  ASSERT_EQ(g_ToolPickPending, 1);
  EXPECT_EQ(g_CurNeedleIndex, 0);
  EXPECT_EQ(g_WholeFeedPicked, 1);
  // A sewing element is no feed: no whole feed picked.
  IntPoint sewn{};
  const CSewing* element = LastSewnPointInsideItsBox(*g_Layer1Doc, &sewn);
  ASSERT_NE(element, nullptr);
  Click(ViewToDevice(sewn.x, sewn.y));
  EXPECT_EQ(g_WholeFeedPicked, 0);
}

// The cancel function ends the distance mode with its read-out.
TEST_F(InputFrameTest, TheCancelFunctionClearsTheDistanceReadOut) {
  OpenPattern();
  g_DistanceMode = 1;
  Click(ModelPoint(0, 0));
  sq5_test::ScriptedInputServices input;
  input.detectDistanceSnapPoint = [](int, int) { g_SnapKind = 0; };
  Move(ModelPoint(300, 400), Qt::NoButton);
  ASSERT_FALSE(Field(955).isEmpty());
  ASSERT_FALSE(Field(954).isEmpty());
  frame->OnCommand(cmd::kCancelFunction);
  EXPECT_EQ(g_DistanceMode, 0);
  EXPECT_TRUE(Field(955).isEmpty());
  EXPECT_TRUE(Field(954).isEmpty());
}

// A cut carried to the second layer becomes a copy there, and its target is
// picked anywhere in that layer's view: both layers zoomed in ten steps (the
// second with the wheel, which keeps the copy going), a click well inside
// the view fixes the target and offers Paste.
TEST_F(InputFrameTest, ACutCarriedToTheSecondLayerTakesItsTargetThere) {
  OpenPattern();
  if (g_Layer2Doc == nullptr) g_Layer2Doc = sq5::CreateLayer2Document();
  frame->OnCommand(cmd::kLayers);
  ASSERT_NE(g_LayerWindow, nullptr);
  auto* change = g_LayerWindow->findChild<QPushButton*>(QStringLiteral("switchLayer"));
  change->click();  // layer 2 in use
  change->click();
  ASSERT_EQ(g_ActiveLayer, 1);
  for (int i = 0; i < 10; ++i) frame->OnCommand(cmd::kZoomIn);
  // The current element cut: its reference point, then the target.
  frame->OnCommand(cmd::kEditCut);
  ASSERT_EQ(g_ToolState, 20);
  const sq5::SelectionRect box = sq5::g_SelectionRect;
  const IntPoint reference{(box.lower.x + box.upper.x) / 2, (box.lower.y + box.upper.y) / 2};
  Click(ModelPoint(reference.x, reference.y));
  ASSERT_EQ(g_ReferencePointSet, 1);
  // The target in the middle of the view.
  const QPoint middle(view->viewport()->width() / 2, view->viewport()->height() / 2);
  Move(middle, Qt::NoButton);
  Click(middle);
  ASSERT_EQ(g_AreaSelected, 1);
  const size_t messagesBefore = frame->shownMessages().size();
  change->click();
  ASSERT_EQ(g_ActiveLayer, 2);
  EXPECT_EQ(g_ToolState, 21);
  EXPECT_FALSE(frame->action(cmd::kEditPaste)->isEnabled());
  QWidget* viewport = view->viewport();
  const QPointF centre(viewport->width() / 2.0, viewport->height() / 2.0);
  for (int i = 0; i < 10; ++i) {
    QWheelEvent wheel(centre, viewport->mapToGlobal(centre), QPoint(), QPoint(0, 120),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(viewport, &wheel);
  }
  ASSERT_EQ(g_ToolState, 21);
  const QPoint target = ModelPoint(-50, -50);
  ASSERT_TRUE(target.x() > 5 && target.y() > 5 && target.x() < viewport->width() - 5 &&
              target.y() < viewport->height() - 5)
      << target.x() << " " << target.y();
  Move(target, Qt::NoButton);
  Click(target);
  EXPECT_EQ(g_AreaSelected, 1);
  EXPECT_EQ(g_ToolState, 21);
  EXPECT_TRUE(frame->action(cmd::kEditPaste)->isEnabled());
  EXPECT_EQ(frame->shownMessages().size(), messagesBefore);
}


// The digitizer bar shown on a window at its smallest makes it taller;
// hiding the bar again gives the height back (it stayed taller).
TEST_F(InputFrameTest, HidingTheDigitizerBarGivesTheWindowItsHeightBack) {
  QToolBar* digitizer = frame->bar(sq5::kBarDigitizer);
  ASSERT_NE(digitizer, nullptr);
  frame->show();
  QApplication::processEvents();
  frame->resize(frame->minimumSizeHint());
  QApplication::processEvents();
  const QSize before = frame->size();
  digitizer->show();
  QApplication::processEvents();
  digitizer->hide();
  for (int i = 0; i < 5; ++i) QApplication::processEvents();
  EXPECT_EQ(frame->size(), before);
}

}  // namespace
