// The tool table: the numbers of the tool states and sub-tools, each once
// with its row; the view's own states; the dispatchers
// hand click, button-up, finish and the arrow keys to the tool of the
// current state and sub-tool, and a registered tool replaces the entry of
// its keys. (The editing tools' entries: tests/editing/tool_routing_test.cpp.)
#include <gtest/gtest.h>

#include <cstring>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "app/command_ids.h"
#include "app/editor_globals.h"
#include "app/message_tables.h"
#include "app/settings.h"
#include "scripted_host.h"
#include "view/command_router.h"
#include "view/input_dispatch.h"
#include "view/tool_ids.h"
#include "view/tool_selector.h"
#include "view/tool_table.h"
#include "view/view_globals.h"
#include "tests/support/reset_all_state.h"
#include "tests/support/scripted_view_slots.h"

namespace {

class ToolTableTest : public ::testing::Test {
 protected:
  void SetUp() override {
    sq5_test::ResetAllState();
    g_Zoom = 1.0;
    g_GridSnap = 0;
    sq5::ResetToolTable();
    sq5_test::ResetViewInputProviders();
  }
  void TearDown() override { sq5::ResetToolTable(); }
  sq5::test::ScriptedHost host;
};

// Every state and sub-tool number is named once; every sub-tool has one
// row, under a state of the list; every tool button's state and sub-tool
// is a row, and so is each code the bars and dialogs set without a button.
TEST_F(ToolTableTest, EveryNumberOnceAndEveryButtonsRowExists) {
  std::set<int> states;
  for (int state : sq5::kToolStates) EXPECT_TRUE(states.insert(state).second) << state;
  std::set<int> subs;
  for (const sq5::SubToolRow& row : sq5::kSubToolRows) {
    EXPECT_TRUE(subs.insert(row.subTool).second) << row.subTool;
    EXPECT_GT(row.subTool, sq5::kNoSubTool);
    EXPECT_TRUE(states.count(row.state)) << row.subTool;
    EXPECT_EQ(sq5::FindSubToolRow(row.subTool), &row);
  }
  EXPECT_EQ(sq5::FindSubToolRow(sq5::kNoSubTool), nullptr);
  EXPECT_EQ(sq5::FindSubToolRow(sq5::kAnySubTool), nullptr);
  int count = 0;
  const sq5::ToolCommand* commands = sq5::ToolCommands(&count);
  ASSERT_GT(count, 0);
  for (int i = 0; i < count; ++i) {
    const sq5::SubToolRow* row = sq5::FindSubToolRow(commands[i].subTool);
    ASSERT_NE(row, nullptr) << commands[i].id;
    EXPECT_EQ(row->state, commands[i].state) << commands[i].id;
  }
  for (int sub : {sq5::kSubMoveSelectedPoints, sq5::kSubMovePointRange, sq5::kSubCopyCommands,
                  sq5::kSubMoveCommands})
    EXPECT_NE(sq5::FindSubToolRow(sub), nullptr) << sub;
}

// The view's own states; the states and sub-tools of the editing and input
// tools have none here.
TEST_F(ToolTableTest, TheViewServesItsOwnStates) {
  const struct { int state; bool modal; } states[] = {
      {sq5::kStateIdle, false},          {sq5::kStateScale, true},
      {sq5::kStateRotate, true},         {sq5::kStateTranslate, true},
      {sq5::kStateMirror, true},         {sq5::kStateDeleteArea, true},
      {sq5::kStateCutSelection, true},   {sq5::kStateCopySelection, true},
      {sq5::kStateMoveOrigin, true},     {sq5::kStateSewingOrderWindow, true},
      {sq5::kStateBitmapRegistration, false}};
  for (const auto& entry : states) {
    EXPECT_TRUE(sq5::HasTool(entry.state, sq5::kNoSubTool)) << entry.state;
    EXPECT_EQ(sq5::ToolAt(entry.state, sq5::kNoSubTool).IsModal(), entry.modal) << entry.state;
  }
  for (const auto& [state, sub] :
       {std::pair{sq5::kStateShape, sq5::kSubPolyline}, {sq5::kStateSewing, sq5::kSubFeed},
        {sq5::kStateSewingChange, sq5::kSubIdenticalPoints},
        {sq5::kStateNeedlePoint, sq5::kSubPointGroupMove},
        {sq5::kStateMachineCommand, sq5::kSubStop}, {sq5::kStatePlaceSubPattern, 0},
        {sq5::kStateNeedlePointTrace, 0}, {60, 0}}) {
    EXPECT_FALSE(sq5::HasTool(state, sub)) << state << "/" << sub;
    EXPECT_STREQ(sq5::ToolAt(state, sub).Name(), "none") << state << "/" << sub;
  }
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
}

class RecordingTool : public sq5::Tool {
 public:
  const char* Name() const override { return "recording"; }
  void Click(const sq5::ToolEvent& event) override { clicks.push_back({event.x, event.y}); }
  sq5::AfterButtonUp ButtonUp(const sq5::ToolEvent& event) override {
    ups.push_back({event.x, event.y});
    return sq5::AfterButtonUp::kRefreshEditState;
  }
  bool Key(const sq5::ToolEvent&, int code) override {
    keys.push_back(code);
    return true;
  }
  sq5::AfterFinish Finish(const sq5::ToolEvent&) override {
    ++finishes;
    return sq5::AfterFinish::kEndInput;
  }
  void Cancel() override { ++cancels; }
  std::vector<std::pair<int, int>> clicks, ups;
  std::vector<int> keys;
  int finishes = 0;
  int cancels = 0;
};

// The arrow keys go to a tool that takes them (down: 10 to 13, up: 20 to
// 23); any other tool leaves them to the element pointer.
TEST_F(ToolTableTest, ArrowKeysGoToTheToolThatTakesThem) {
  RecordingTool tool;
  sq5::RegisterTool(sq5::kStateNeedlePoint, sq5::kSubPointGroupMove, &tool);
  sq5::SetToolState(sq5::kStateNeedlePoint, sq5::kSubPointGroupMove);
  sq5::OnKeyDown(nullptr, sq5::kVkLeft);
  sq5::OnKeyUp(nullptr, sq5::kVkLeft);
  EXPECT_EQ(tool.keys, (std::vector<int>{12, 22}));
  int moves = 0;
  static int* counter = nullptr;
  counter = &moves;
  sq5_test::ScriptedInputServices input;
  input.movePointer = [](int) { ++*counter; };
  sq5::SetToolState(sq5::kStateNeedlePoint, sq5::kSubMoveNeedlePoint);
  sq5::OnKeyDown(nullptr, sq5::kVkRight);
  EXPECT_EQ(tool.keys, (std::vector<int>{12, 22}));
  EXPECT_EQ(moves, 1);
}

// Click, button-up and finish reach the tool of the current state and
// sub-tool: its own entry before its state's entry for any sub-tool.
TEST_F(ToolTableTest, DispatchReachesTheToolOfTheStateAndSubTool) {
  RecordingTool own, anySub;
  g_PointerActive = 1;
  sq5::RegisterTool(sq5::kStateMachineCommand, sq5::kSubStop, &own);
  sq5::RegisterTool(sq5::kStateMachineCommand, sq5::kAnySubTool, &anySub);
  sq5::SetToolState(sq5::kStateMachineCommand, sq5::kSubStop);
  sq5_test::ScriptedInputServices input;
  input.documentHasData = [] { return 1; };  // the pattern is not empty
  sq5::DispatchLeftClick(nullptr, sq5::kSourceMouse, 30, -40);
  sq5::DispatchButtonUp(nullptr, sq5::kSourceMouse, 5, 6);
  g_PointerActive = 1;
  sq5::CancelTool(nullptr, sq5::kSourceMouse);
  EXPECT_EQ(own.clicks, (std::vector<std::pair<int, int>>{{30, -40}}));
  EXPECT_EQ(own.ups, (std::vector<std::pair<int, int>>{{5, 6}}));
  EXPECT_EQ(own.finishes, 1);
  sq5::SetToolState(sq5::kStateMachineCommand, sq5::kSubThreadTrim);
  sq5::DispatchLeftClick(nullptr, sq5::kSourceMouse, 1, 2);
  EXPECT_EQ(anySub.clicks, (std::vector<std::pair<int, int>>{{1, 2}}));
  EXPECT_EQ(own.clicks.size(), 1u);
}

// A registered tool serves its keys until the table is reset to the view's
// own entries.
TEST_F(ToolTableTest, ARegisteredToolServesItsKeysUntilTheReset) {
  const int state = sq5::kStateSewingChange, sub = sq5::kSubIdenticalPoints;
  EXPECT_FALSE(sq5::HasTool(state, sub));
  RecordingTool tool;
  sq5::RegisterTool(state, sub, &tool);
  EXPECT_TRUE(sq5::HasTool(state, sub));
  sq5::SetToolState(state, sub);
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
  sq5::ResetToolTable();
  EXPECT_FALSE(sq5::HasTool(state, sub));
  EXPECT_STREQ(sq5::ToolAt(state, sub).Name(), "none");
}

// A tool gives its own guidance (cut to the status pane's 499
// characters); a tool that leaves it gives its sub-tool row's, none
// without a row.
class GuidingTool : public sq5::Tool {
 public:
  const char* Name() const override { return "guiding"; }
  std::string StatusText(int step) override {
    if (step == 2) return std::string(600, 'x');
    return "step " + std::to_string(step);
  }
};

TEST_F(ToolTableTest, AToolGivesItsOwnGuidanceOrItsSubToolRows) {
  static GuidingTool tool;
  sq5::RegisterTool(sq5::kStatePlaceSubPattern, sq5::kAnySubTool, &tool);
  sq5::SetToolState(sq5::kStatePlaceSubPattern, sq5::kNoSubTool);
  EXPECT_EQ(sq5::GuidanceText(1), "step 1");
  EXPECT_EQ(sq5::GuidanceText(2), std::string(kPromptBufferSize - 1, 'x'));
  sq5::SetToolState(sq5::kStateTranslate, sq5::kNoSubTool);
  EXPECT_EQ(sq5::GuidanceText(1), "");
  // The rows: a block of ten by step, the whole block's first text, the
  // two blocks of their own, a row without guidance.
  const struct {
    int subTool;
    const TextTable* table;
    int step, index;
  } rows[] = {
      {sq5::kSubClosedCompound, &g_GuidanceTables[7], 2, 2},
      {sq5::kSubPolygon, &g_GuidanceTables[3], 2, 0},
      {sq5::kSubSplitFeed, &g_NeedlePointAddGuidance, 1, 1},
      {sq5::kSubMoveCommands, &g_CommandMoveGuidance, 1, 1},
      {sq5::kSubPointGroupMove, nullptr, 1, 0},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.subTool);
    sq5::SetToolState(sq5::FindSubToolRow(row.subTool)->state, row.subTool);
    EXPECT_EQ(sq5::GuidanceText(row.step),
              row.table != nullptr ? std::string(sq5::TableTextAt(*row.table, row.index)) : "");
  }
}

}  // namespace
