// Pointer and key input in the running main frame (offscreen): real mouse
// and key events reach the tool of the tool table; Backspace, Esc and Enter
// per state, the arrow keys, the idle pick, the refusals of the keyboard
// dialog and of the needle-point delete, the cursor, the input-point bar,
// the Edit menu state and the exit from the modal states.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "app/command_ids.h"
#include "app/document.h"
#include "app/elements.h"
#include "app/startup.h"
#include "tests/view_ui/frame_fixture.h"
#include "view/click_selection.h"
#include "view/command_router.h"
#include "view/input_dispatch.h"
#include "view/input_status.h"
#include "view/paint_state.h"
#include "view/tool.h"
#include "view/tool_handlers.h"
#include "view/tool_table.h"
#include "tests/support/scripted_providers.h"

namespace cmd = sq5::cmd;

namespace {

constexpr const char* kPattern = SQ5_SOURCE_DIR "/tests/fixtures/documents/golden_v6.sqd";

// A point-collecting tool that records what reaches it: each click adds an
// input point (the first one starts the input), a finish ends the input.
class RecordingTool : public sq5::Tool {
 public:
  const char* Name() const override { return "recording"; }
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
  bool MenusLocked() const { return !frame->action(cmd::kZoomIn)->isEnabled(); }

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
  Key(Qt::Key_Return);
  EXPECT_EQ(tool.events.back(), "finish 2");
  EXPECT_EQ(g_InputPointCount, 0);
  EXPECT_EQ(undoRefreshes, 1);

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
  sq5::SetToolHandler(sq5::ToolId::PlaceSubPatternTool, [&](const sq5::ToolCall& call) {
    calls.push_back("place " + std::to_string(call.event));
    return 0;
  });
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
      {30, 0, {"place 20"}},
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
  g_PointerActive = 0;
}

TEST_F(InputFrameTest, ArrowKeysMoveThePointerAndAButtonUpPicksTheElementUnderIt) {
  OpenPattern();
  const int count = static_cast<int>(g_Layer1Doc->sewingList.GetCount());
  ASSERT_GT(count, 3);
  Key(Qt::Key_Up);
  EXPECT_EQ(CurrentSewingIndex(), 0);
  Key(Qt::Key_Right);
  EXPECT_EQ(CurrentSewingIndex(), 1);
  Key(Qt::Key_Down);
  EXPECT_EQ(CurrentSewingIndex(), count - 1);
  Key(Qt::Key_Left);
  EXPECT_EQ(CurrentSewingIndex(), count - 2);

  // A click in the idle state makes the element under the cursor current:
  // a point that only element 2 has near it.
  const CSewing* target = nullptr;
  POSITION p = g_Layer1Doc->sewingList.GetHeadPosition();
  for (int i = 0; i <= 2; ++i) target = g_Layer1Doc->sewingList.GetNext(p);
  ASSERT_FALSE(target->displayPoints.empty());
  const IntPoint at = target->displayPoints.back();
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
  int accepted = 0;
  sq5_test::Scripted().inputAids().keyboardInputAccepted = [&](int kind) {
    return kind == sq5::kKeyboardAddMoveDialog ? accepted : 0;
  };
  const int beeps = view->beepCount();
  sq5::DispatchLeftClick(view, sq5::kSourceKeyboardDialog, 100, 100);
  EXPECT_EQ(g_ClickRefused, 1);
  EXPECT_EQ(view->beepCount(), beeps + 1);
  EXPECT_EQ(view->shownMessages(), std::vector<int>{101});
  EXPECT_TRUE(tool.events.empty());
  g_PointerActive = 1;
  sq5::CancelTool(view, sq5::kSourceKeyboardDialog);
  EXPECT_EQ(view->shownMessages(), (std::vector<int>{101, 101}));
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
  Key(Qt::Key_Up);
  for (int i = 0; i < index; ++i) Key(Qt::Key_Right);
  ASSERT_EQ(CurrentSewingIndex(), index);
  const int needles = g_Layer1Doc->sewingList.GetAt(g_CurSewingPos)->needleCount;
  ASSERT_GT(needles, 2);
  std::vector<int> calls;
  sq5::SetToolHandler(sq5::ToolId::DeleteNeedlePointTool, [&](const sq5::ToolCall& call) {
    calls.push_back(call.event);
    return 0;
  });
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
  EXPECT_TRUE(calls.empty());
  g_InputPointCount = 1;
  Click(ModelPoint(0, 0), Qt::RightButton);
  EXPECT_EQ(calls, std::vector<int>{20});
  EXPECT_EQ(g_ToolStep, 9);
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
  sq5::Editor().menuState().SetEditMenuState(3);
  sq5::Editor().menuState().SetEditMenuState(0);
  for (int id : group) EXPECT_FALSE(enabled(id)) << id;
  EXPECT_TRUE(enabled(cmd::kEditPaste));
  sq5::Editor().menuState().SetEditMenuState(2);
  EXPECT_FALSE(enabled(cmd::kEditPaste));
  for (int id : group) EXPECT_FALSE(enabled(id)) << id;
  sq5::Editor().menuState().SetEditMenuState(1);
  for (int id : group) EXPECT_TRUE(enabled(id)) << id;
  EXPECT_FALSE(enabled(cmd::kEditPaste));
  sq5::Editor().menuState().SetEditMenuState(3);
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

}  // namespace
