// The tool table with the editing tools in it: every state and sub-tool
// the tool buttons, the bar options and the commands produce is served by
// a real tool, and the dispatchers reach it.
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "app/command_ids.h"
#include "editing/editing_tools.h"
#include "tests/editing/editing_fixture.h"
#include "view/input_dispatch.h"
#include "view/tool_ids.h"
#include "view/tool_selector.h"
#include "view/tool_table.h"
#include "view/view_globals.h"

namespace {

class ToolRoutingTest : public sq5_test::EditingFixture {
 protected:
  void SetUp() override {
    EditingFixture::SetUp();
    sq5::ResetToolTable();
    sq5::RegisterEditingTools();
  }
  void TearDown() override {
    sq5::ResetToolTable();
    EditingFixture::TearDown();
  }
};

// The (state, sub-tool) pairs the editor can be in.
std::vector<std::pair<int, int>> ReachableKeys() {
  std::vector<std::pair<int, int>> keys;
  int count = 0;
  const sq5::ToolCommand* commands = sq5::ToolCommands(&count);
  for (int i = 0; i < count; ++i) keys.push_back({commands[i].state, commands[i].subTool});
  // Codes no button produces: the needle-point moves of the keyboard
  // dialog and the command copy and move options of the bars.
  for (auto key : {std::pair{sq5::kStateNeedlePoint, sq5::kSubMoveSelectedPoints},
                   {sq5::kStateNeedlePoint, sq5::kSubMovePointRange},
                   {sq5::kStateMachineCommand, sq5::kSubCopyCommands},
                   {sq5::kStateMachineCommand, sq5::kSubMoveCommands}})
    keys.push_back(key);
  return keys;
}

TEST_F(ToolRoutingTest, EveryToolStateAndSubToolHasATool) {
  for (const auto& [state, sub] : ReachableKeys()) {
    SCOPED_TRACE(std::to_string(state) + "/" + std::to_string(sub));
    EXPECT_TRUE(sq5::HasTool(state, sub));
    EXPECT_STRNE(sq5::ToolAt(state, sub).Name(), "none");
    EXPECT_FALSE(sq5::ToolAt(state, sub).IsModal());
    // Only the identical needle points keep the view's placeholder.
    EXPECT_EQ(sq5::ToolAt(state, sub).IsPlaceholder(),
              state == sq5::kStateSewingChange && sub == sq5::kSubIdenticalPoints);
  }
  // The states entered by commands; exactly the ones ResetToolState leaves
  // are modal.
  const struct { int state; bool modal; } states[] = {
      {sq5::kStateIdle, false},          {sq5::kStateScale, true},
      {sq5::kStateRotate, true},         {sq5::kStateTranslate, true},
      {sq5::kStateMirror, true},         {sq5::kStateDeleteArea, true},
      {sq5::kStateCutSelection, true},   {sq5::kStateCopySelection, true},
      {sq5::kStateMoveOrigin, true},     {sq5::kStateSewingOrderWindow, true},
      {sq5::kStatePlaceSubPattern, true}, {sq5::kStateBitmapRegistration, false},
      {sq5::kStateNeedlePointTrace, true}};
  for (const auto& entry : states) {
    EXPECT_TRUE(sq5::HasTool(entry.state, sq5::kNoSubTool)) << entry.state;
    EXPECT_EQ(sq5::ToolAt(entry.state, sq5::kNoSubTool).IsModal(), entry.modal) << entry.state;
  }
  // A state nobody enters has no tool, and its events go nowhere.
  EXPECT_FALSE(sq5::HasTool(60, 0));
  EXPECT_STREQ(sq5::ToolAt(60, 0).Name(), "none");
}

TEST_F(ToolRoutingTest, AChainedShapeAndSewingButtonSelectTheShapeTool) {
  ReleaseAllTools(0);
  SelectTool(0, sq5::cmd::kPolyline);
  SelectTool(1, sq5::cmd::kNormalSewing);
  EXPECT_EQ(g_ToolState, sq5::kStateShape);
  EXPECT_EQ(g_SubTool, sq5::kSubPolyline);
  EXPECT_EQ(g_SubTool2, sq5::kSubNormalSewing);
  EXPECT_STREQ(sq5::CurrentTool().Name(), "shape input");
}

// The point inputs need two points: a finish with one is refused with a
// beep, and the point stays.
TEST_F(ToolRoutingTest, FinishOfAnInputWithTooFewPointsIsRefusedAndKeepsThePoints) {
  for (const int sub : {sq5::kSubFeed, sq5::kSubPointSewing, sq5::kSubRepeatInput}) {
    SCOPED_TRACE(sub);
    sq5::SetToolState(sq5::kStateSewing, sub);
    g_PointerActive = 1;
    g_InputPointCount = 1;
    g_FinishRefused = 0;
    g_ClickRefused = 0;
    const int beeps = host.beeps;
    sq5::CancelTool(nullptr, sq5::kSourceMouse);
    EXPECT_EQ(g_FinishRefused, 1);
    EXPECT_EQ(g_ClickRefused, 1);
    EXPECT_EQ(g_InputPointCount, 1);
    EXPECT_EQ(host.beeps, beeps + 1);
  }
}

}  // namespace
