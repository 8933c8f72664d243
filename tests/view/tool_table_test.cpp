// The tool table: every tool state and sub-tool the tool buttons, the bar
// options and the commands produce is served by a tool; the dispatchers
// hand click, button-up, finish and the arrow keys to the tool of the
// current state and sub-tool, and a registered tool replaces the
// placeholder of its keys.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "app/command_ids.h"
#include "app/editor_globals.h"
#include "app/settings.h"
#include "scripted_host.h"
#include "view/command_router.h"
#include "view/input_dispatch.h"
#include "view/tool_handlers.h"
#include "view/tool_selector.h"
#include "view/tool_table.h"
#include "view/view_globals.h"
#include "tests/support/reset_all_state.h"

namespace {

using sq5::ToolId;

class ToolTableTest : public ::testing::Test {
 protected:
  void SetUp() override {
    sq5_test::ResetAllState();
    g_Zoom = 1.0;
    g_GridSnap = 0;
    sq5::ResetToolTable();
    sq5::ClearToolHandlers();
    sq5::ViewInputHooks() = sq5::InputHooks{};
    // Every operation slot records what reached it.
    for (int i = 0; i < static_cast<int>(ToolId::Count); ++i) {
      sq5::SetToolHandler(static_cast<ToolId>(i), [this](const sq5::ToolCall& call) {
        calls.push_back({call.tool, call.event});
        return 0;
      });
    }
  }
  void TearDown() override {
    sq5::ClearToolHandlers();
    sq5::ResetToolTable();
  }
  sq5::test::ScriptedHost host;
  std::vector<std::pair<ToolId, int>> calls;
};

// The (state, sub-tool) pairs the editor can be in.
std::vector<std::pair<int, int>> ReachableKeys() {
  std::vector<std::pair<int, int>> keys;
  int count = 0;
  const sq5::ToolCommand* commands = sq5::ToolCommands(&count);
  for (int i = 0; i < count; ++i) keys.push_back({commands[i].state, commands[i].subTool});
  // Codes no button produces: the needle-point moves of the keyboard
  // dialog and the command copy and move options of the bars.
  for (auto key : {std::pair{120, 46}, {120, 47}, {140, 125}, {140, 131}}) keys.push_back(key);
  return keys;
}

TEST_F(ToolTableTest, EveryToolStateAndSubToolHasATool) {
  for (const auto& [state, sub] : ReachableKeys()) {
    EXPECT_TRUE(sq5::HasTool(state, sub)) << state << "/" << sub;
    EXPECT_STRNE(sq5::ToolAt(state, sub).Name(), "none") << state << "/" << sub;
    EXPECT_FALSE(sq5::ToolAt(state, sub).IsModal()) << state << "/" << sub;
  }
  // The states entered by commands; exactly the ones ResetToolState leaves
  // are modal.
  const struct { int state; bool modal; } states[] = {
      {0, false},  {10, true}, {11, true}, {12, true}, {13, true}, {14, true}, {20, true},
      {21, true},  {22, true}, {23, true}, {30, true}, {40, false}, {50, true}};
  for (const auto& entry : states) {
    EXPECT_TRUE(sq5::HasTool(entry.state, 0)) << entry.state;
    EXPECT_EQ(sq5::ToolAt(entry.state, 0).IsModal(), entry.modal) << entry.state;
  }
  // A state nobody enters has no tool, and its events go nowhere.
  EXPECT_FALSE(sq5::HasTool(60, 0));
  EXPECT_STREQ(sq5::ToolAt(60, 0).Name(), "none");
}

TEST_F(ToolTableTest, EveryToolButtonSelectsTheToolOfItsState) {
  int count = 0;
  const sq5::ToolCommand* commands = sq5::ToolCommands(&count);
  for (int i = 0; i < count; ++i) {
    ReleaseAllTools(0);
    SelectTool(commands[i].group, commands[i].id);
    EXPECT_EQ(g_ToolState, commands[i].state) << commands[i].id;
    EXPECT_EQ(g_SubTool, commands[i].subTool) << commands[i].id;
    EXPECT_EQ(&sq5::CurrentTool(), &sq5::ToolAt(commands[i].state, commands[i].subTool));
  }
  // A chained shape and sewing button: the shape's tool, the sewing code
  // as the second sub-tool.
  ReleaseAllTools(0);
  SelectTool(0, sq5::cmd::kPolyline);
  SelectTool(1, sq5::cmd::kNormalSewing);
  EXPECT_EQ(g_ToolState, 100);
  EXPECT_EQ(g_SubTool, 1);
  EXPECT_EQ(g_SubTool2, 23);
  EXPECT_STREQ(sq5::CurrentTool().Name(), "shape input");
}

enum Event { kClick, kUp, kFinish };

struct DispatchCase {
  int state, sub;
  Event event;
  bool shift;
  int inputPoints;
  int step;
  std::vector<std::pair<ToolId, int>> expected;  // operation and event code
};

TEST_F(ToolTableTest, DispatchReachesTheOperationOfTheStateAndSubTool) {
  const DispatchCase cases[] = {
      // clicks
      {100, 1, kClick, false, 0, 0, {{ToolId::ShapeInputClick, 10}}},
      {100, 10, kClick, false, 0, 0, {{ToolId::AddShapePointTool, 10}}},
      {100, 10, kClick, true, 0, 0, {}},
      {100, 13, kClick, false, 0, 2, {{ToolId::SplitShapeTool, 10}}},
      {100, 13, kClick, false, 0, 1, {}},
      {110, 20, kClick, false, 0, 0, {{ToolId::FeedInputClick, 10}}},
      {110, 25, kClick, false, 0, 3, {{ToolId::AreaTatamiTool, 10}}},
      {120, 41, kClick, false, 0, 0, {{ToolId::MoveNeedlePointTool, 10}}},
      {120, 48, kClick, true, 0, 0, {{ToolId::PointGroupMoveTool, 1}}},
      {130, 50, kClick, false, 0, 0, {}},
      {140, 100, kClick, false, 0, 0, {{ToolId::ScaleReferencePointTool, 10}}},
      {140, 101, kClick, false, 0, 0, {{ToolId::SecondOriginTool, 10}}},
      {10, 0, kClick, false, 0, 0, {{ToolId::TransformReferencePointClick, 10}}},
      {22, 0, kClick, false, 0, 0, {{ToolId::TranslateAllData, 10}}},
      {30, 0, kClick, false, 0, 0, {{ToolId::PlaceSubPatternTool, 10}}},
      // button-ups
      {100, 7, kUp, false, 0, 0, {{ToolId::CompositeCurveTool, 11}}},
      {100, 14, kUp, false, 0, 0, {{ToolId::AlongShapeSewingTool, 11}}},
      {100, 16, kUp, true, 0, 0, {}},
      {110, 23, kUp, false, 0, 0, {{ToolId::AlongShapeSewingTool, 11}}},
      {110, 29, kUp, false, 0, 0, {{ToolId::SewingChangeTool, 11}}},
      {130, 53, kUp, false, 0, 0, {{ToolId::SewingChangeTool, 11}}},
      {120, 42, kUp, false, 1, 0, {}},
      {120, 42, kUp, false, 0, 0, {{ToolId::AddNeedlePointTool, 11}}},
      {120, 45, kUp, false, 0, 0, {{ToolId::SplitElementTool, 11}}},
      {120, 48, kUp, false, 0, 0, {{ToolId::PointGroupMoveTool, 6}}},
      {140, 102, kUp, false, 0, 0, {{ToolId::InsertCommandTool, 11}}},
      {140, 102, kUp, true, 0, 0, {}},
      {140, 125, kUp, true, 0, 0, {{ToolId::MoveCopyCommandsTool, 11}}},
      {140, 115, kUp, false, 0, 0, {{ToolId::ChangeCommandParameterTool, 11}}},
      {50, 0, kUp, false, 0, 0, {{ToolId::SelectNeedlePointAtCursor, 11}}},
      {30, 0, kUp, false, 0, 0, {{ToolId::PlaceSubPatternTool, 11}}},
      // finishes
      {100, 1, kFinish, false, 1, 0,
       {{ToolId::ShapeInputIncomplete, 20}, {ToolId::FinishShapeInput, 20}}},
      {100, 1, kFinish, false, 0, 0, {}},
      {100, 10, kFinish, false, 2, 0, {{ToolId::AddShapePointTool, 20}}},
      {110, 20, kFinish, false, 2, 0, {{ToolId::FeedInputFinish, 20}}},
      {110, 35, kFinish, false, 2, 0, {{ToolId::RepeatInputFinish, 20}}},
      {120, 45, kFinish, false, 0, 0, {{ToolId::SplitElementFinish, 20}}},
      {120, 41, kFinish, false, 0, 0, {}},
      {140, 115, kFinish, false, 0, 0, {}},
      {140, 130, kFinish, false, 0, 0, {{ToolId::InsertCommandTool, 20}}},
      {140, 126, kFinish, false, 0, 0, {{ToolId::InsertFeedPresserLiftTool, 20}}},
      {30, 0, kFinish, false, 0, 0, {{ToolId::PlaceSubPatternTool, 20}}},
  };
  for (const DispatchCase& c : cases) {
    SCOPED_TRACE(std::to_string(c.state) + "/" + std::to_string(c.sub) + " event " +
                 std::to_string(c.event) + (c.shift ? " shift" : ""));
    calls.clear();
    sq5::SetToolState(c.state, c.sub);
    g_ShiftLatch = c.shift ? 1 : 0;
    g_InputPointCount = c.inputPoints;
    g_ToolStep = c.step;
    g_PointerActive = 1;
    g_ToolPickPending = 0;
    if (c.event == kClick) sq5::DispatchLeftClick(nullptr, sq5::kSourceMouse, 10, 20);
    else if (c.event == kUp) sq5::DispatchButtonUp(nullptr, sq5::kSourceMouse, 10, 20);
    else sq5::CancelTool(nullptr, sq5::kSourceMouse);
    EXPECT_EQ(calls, c.expected);
    // The dispatchers leave the Shift latch as they found it.
    EXPECT_EQ(g_ShiftLatch, c.shift ? 1 : 0);
  }
}

TEST_F(ToolTableTest, FinishOfAnInputWithTooFewPointsIsRefusedAndKeepsThePoints) {
  sq5::SetToolState(110, 21);
  g_PointerActive = 1;
  g_InputPointCount = 1;
  sq5::CancelTool(nullptr, sq5::kSourceMouse);
  EXPECT_TRUE(calls.empty());
  EXPECT_EQ(g_FinishRefused, 1);
  EXPECT_EQ(g_ClickRefused, 1);
  EXPECT_EQ(g_InputPointCount, 1);
  EXPECT_EQ(host.beeps, 1);
  // With two points the tool finishes and the input is emptied.
  g_InputPointCount = 2;
  sq5::CancelTool(nullptr, sq5::kSourceMouse);
  EXPECT_EQ(calls, (std::vector<std::pair<ToolId, int>>{{ToolId::PointSewingFinish, 20}}));
  EXPECT_EQ(g_InputPointCount, 0);
}

TEST_F(ToolTableTest, ArrowKeysGoToThePointGroupMoveOnly) {
  sq5::SetToolState(120, 48);
  sq5::OnKeyDown(nullptr, sq5::kVkLeft);
  sq5::OnKeyUp(nullptr, sq5::kVkLeft);
  EXPECT_EQ(calls, (std::vector<std::pair<ToolId, int>>{{ToolId::PointGroupMoveTool, 12},
                                                        {ToolId::PointGroupMoveTool, 22}}));
  // Any other tool leaves the arrows to the element pointer.
  calls.clear();
  int moves = 0;
  static int* counter = nullptr;
  counter = &moves;
  sq5::ViewInputHooks().movePointer = [](int) { ++*counter; };
  sq5::SetToolState(120, 41);
  sq5::OnKeyDown(nullptr, sq5::kVkRight);
  EXPECT_TRUE(calls.empty());
  EXPECT_EQ(moves, 1);
}

class RecordingTool : public sq5::Tool {
 public:
  const char* Name() const override { return "recording"; }
  void Click(const sq5::ToolEvent& event) override { clicks.push_back({event.x, event.y}); }
  sq5::AfterFinish Finish(const sq5::ToolEvent&) override {
    ++finishes;
    return sq5::AfterFinish::kEndInput;
  }
  void Cancel() override { ++cancels; }
  std::vector<std::pair<int, int>> clicks;
  int finishes = 0;
  int cancels = 0;
};

TEST_F(ToolTableTest, ARegisteredToolReplacesThePlaceholderOfItsKeys) {
  EXPECT_TRUE(sq5::ToolAt(110, 21).IsPlaceholder());
  RecordingTool tool;
  sq5::RegisterTool(110, 21, &tool);
  EXPECT_FALSE(sq5::ToolAt(110, 21).IsPlaceholder());
  sq5::SetToolState(110, 21);
  sq5::DispatchLeftClick(nullptr, sq5::kSourceMouse, 30, -40);
  ASSERT_EQ(tool.clicks.size(), 1u);
  EXPECT_EQ(tool.clicks[0], std::make_pair(30, -40));
  g_PointerActive = 1;
  g_InputPointCount = 3;
  sq5::CancelTool(nullptr, sq5::kSourceMouse);
  EXPECT_EQ(tool.finishes, 1);
  EXPECT_EQ(g_InputPointCount, 0);
  CancelFunction(0);
  EXPECT_EQ(tool.cancels, 1);
  // The old operation slot is no longer reached; the other keys keep theirs.
  EXPECT_TRUE(calls.empty());
  sq5::ResetToolTable();
  EXPECT_TRUE(sq5::ToolAt(110, 21).IsPlaceholder());
  EXPECT_STREQ(sq5::ToolAt(110, 21).Name(), "point sewing");
}

}  // namespace
