// What the input dispatch does after the tool: undo and redo greyed while a
// tool holds an unfinished pick, message 535 once when the undo limit was
// reached, the keyboard windows refilled after an accepted click, and Esc
// in a machine-data preview going back to the device's list.
#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "app/document.h"
#include "app/editor_globals.h"
#include "app/message_ids.h"
#include "scripted_host.h"
#include "view/command_router.h"
#include "view/input_dispatch.h"
#include "view/editor_context.h"
#include "view/tool_table.h"
#include "view/view_globals.h"
#include "tests/support/scripted_providers.h"
#include "tests/support/reset_all_state.h"
#include "tests/support/scripted_view_slots.h"

namespace {

class InputFollowupsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    sq5_test::ResetAllState();
    sq5_test::ResetProviders();
    sq5_test::ResetViewInputProviders();
    input.emplace();
    input->documentHasData = [] { return 1; };
    g_UndoLimitReached[0] = g_UndoLimitReached[1] = 0;
    g_ActiveLayer = 1;
    sq5_test::Scripted().menuState().enableUndo = [this](int f) { undo.push_back(f); };
    sq5_test::Scripted().menuState().enableRedo = [this](int f) { redo.push_back(f); };
  }
  void TearDown() override {
    sq5_test::ResetProviders();
    input.reset();
    sq5_test::ResetViewInputProviders();
    g_UndoLimitReached[0] = g_UndoLimitReached[1] = 0;
    g_PreviewState = 0;
  }
  sq5::test::ScriptedHost host;
  std::optional<sq5_test::ScriptedInputServices> input;
  std::vector<int> undo, redo;
};

TEST_F(InputFollowupsTest, ButtonUpWithAPendingPickGreysUndoAndRedo) {
  g_ToolState = 120;
  g_SubTool = 41;
  g_ToolPickPending = 0;
  sq5::DispatchButtonUp(nullptr, 0, 10, 10);
  EXPECT_TRUE(undo.empty());
  g_ToolPickPending = 1;
  sq5::DispatchButtonUp(nullptr, 0, 10, 10);
  EXPECT_EQ(undo, std::vector<int>{0});
  EXPECT_EQ(redo, std::vector<int>{0});
  // A tool that keeps its own undo state (the point-group move) answers
  // that only the limit message is left to the dispatcher.
  class OwnUndoState : public sq5::Tool {
   public:
    const char* Name() const override { return "own undo state"; }
    sq5::AfterButtonUp ButtonUp(const sq5::ToolEvent&) override {
      return sq5::AfterButtonUp::kLimitMessageOnly;
    }
  } tool;
  sq5::RegisterTool(120, 48, &tool);
  undo.clear();
  g_SubTool = 48;
  sq5::DispatchButtonUp(nullptr, 0, 10, 10);
  EXPECT_TRUE(undo.empty());
  sq5::ResetToolTable();
}

TEST_F(InputFollowupsTest, UndoLimitMessageOnceForTheEditedLayer) {
  g_UndoLimitReached[1] = 1;  // layer 2 reached it; layer 1 is edited
  sq5::OnKeyUp(nullptr, sq5::kVkSpace);
  EXPECT_TRUE(host.messages.empty());
  g_ActiveLayer = 2;
  sq5::OnKeyUp(nullptr, sq5::kVkSpace);
  sq5::OnKeyUp(nullptr, sq5::kVkSpace);
  EXPECT_EQ(host.messages, std::vector<int>{sq5::kMsgUndoLimit});
  EXPECT_EQ(g_UndoLimitReached[1], 0);
  // A click shows it only for the keyboard sources.
  g_UndoLimitReached[1] = 1;
  sq5::DispatchLeftClick(nullptr, 0, 0, 0);
  EXPECT_EQ(host.messages.size(), 1u);
  sq5::DispatchLeftClick(nullptr, 3, 0, 0);
  EXPECT_EQ(host.messages.size(), 2u);
}

TEST_F(InputFollowupsTest, AcceptedClickRefillsTheOpenKeyboardWindows) {
  std::vector<int> calls;
  sq5_test::Scripted().inputAids().keyboardInputAccepted = [](int kind) { return kind == sq5::kKeyboardCoordinateWindow; };
  sq5_test::Scripted().inputAids().fillKeyboardRowsFromSelection = [&calls](int row) { calls.push_back(row); };
  sq5_test::Scripted().inputAids().showCursorOffset = [&calls] { calls.push_back(99); };
  sq5::DispatchLeftClick(nullptr, 0, 100, 100);
  EXPECT_EQ(calls, std::vector<int>{-1});
  // A refused point leaves the windows alone.
  calls.clear();
  g_ToolState = 100;
  sq5::DispatchLeftClick(nullptr, 0, kEditRangeLimit + 1, 0);
  EXPECT_TRUE(calls.empty());
}

TEST_F(InputFollowupsTest, EscInAPreviewReturnsToTheDevicesList) {
  int hdReads = 0;
  sq5::RegisterCommandHandler(1234, [&hdReads] { ++hdReads; });
  sq5::Editor().machineDataInput().SetBrowseResume(0);
  sq5::Editor().machineDataInput().SetBrowseDevice(1);  // hard disk
  sq5::OnKeyUp(nullptr, sq5::kVkEscape);
  EXPECT_EQ(hdReads, 0);
  g_PreviewState = 1;
  sq5::OnKeyUp(nullptr, sq5::kVkEscape);
  EXPECT_EQ(hdReads, 1);
  sq5::RegisterCommandHandler(1234, nullptr);
}

}  // namespace
