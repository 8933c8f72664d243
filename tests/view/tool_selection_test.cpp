// Tool commands set the tool state and sub-tool through their toolbar
// groups; the insertion family maps its dialogs' radios to position codes.
#include <gtest/gtest.h>

#include "scripted_host.h"
#include "app/document.h"
#include "app/editor_globals.h"
#include "app/elements.h"
#include "view/command_router.h"
#include "view/input_dispatch.h"
#include "view/tool_selector.h"
#include "view/view_globals.h"
#include "tests/support/reset_all_state.h"
#include "tests/support/scripted_view_slots.h"

namespace {

class ToolSelectionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    sq5_test::ResetAllState();
    sq5::RegisterCoreCommands();
    // The needle-point and command tools need sewing data and commands.
    doc.sewingList.AddTail(new CSewing);
    doc.commandList.AddTail(new CMachine);
    g_EditDoc = &doc;
  }
  void TearDown() override { sq5_test::ResetAllState(); }
  sq5::test::ScriptedHost host;
  CVRD42KDoc doc;
};

TEST_F(ToolSelectionTest, CommandIdsSetStateAndSubTool) {
  const struct { int id, state, sub; } cases[] = {
      {1154, 100, 1}, {1155, 100, 3}, {1160, 100, 9}, {1272, 100, 16},
      {1166, 110, 21}, {1236, 110, 20}, {1309, 110, 36}, {1174, 120, 40},
      {20009, 120, 49}, {1177, 130, 50}, {1187, 140, 100},
      {1250, 140, 115}, {20011, 130, 56}, {20012, 130, 50}};
  for (const auto& c : cases) {
    sq5::ResetViewGlobals();
    ASSERT_TRUE(sq5::RouteViewCommand(c.id)) << c.id;
    EXPECT_EQ(g_ToolState, c.state) << c.id;
    EXPECT_EQ(g_SubTool, c.sub) << c.id;
    EXPECT_TRUE(host.buttons[c.id]) << c.id;
  }
}

TEST_F(ToolSelectionTest, PressingTheCheckedButtonAgainReleasesIt) {
  EXPECT_EQ(SelectTool(0, 1154), 1);
  EXPECT_EQ(SelectTool(0, 1157), 2);
  EXPECT_FALSE(host.buttons[1154]);
  EXPECT_EQ(g_SubTool, 4);
  EXPECT_EQ(SelectTool(0, 1157), 0);
  EXPECT_EQ(g_ToolState, 0);
  EXPECT_EQ(g_SubTool, 0);
}

TEST_F(ToolSelectionTest, ShapeAndSewingButtonsChainTheSewingSubTool) {
  sq5::RouteViewCommand(1154);  // polyline
  sq5::RouteViewCommand(1168);  // normal sewing
  EXPECT_EQ(g_ToolState, 100);
  EXPECT_EQ(g_SubTool, 1);
  EXPECT_EQ(g_SubTool2, 23);
  // A needle-point tool releases both.
  sq5::RouteViewCommand(1175);
  EXPECT_EQ(g_ToolState, 120);
  EXPECT_EQ(g_CheckedToolCmd[0], 0);
  EXPECT_EQ(g_CheckedToolCmd[1], 0);
}

// The chained pair forms whichever button is pressed first; a sewing kind
// that the new shape cannot carry, or a shape button that is no shape
// input, releases the sewing button as before.
TEST_F(ToolSelectionTest, SewingPressedFirstChainsBehindTheShapeInput) {
  const struct { int sewing, shape, state, sub, sub2; bool sewingKept; } cases[] = {
      {1168, 1154, 100, 1, 23, true},    // normal, then polyline
      {1170, 1157, 100, 4, 22, true},    // satin, then polygon
      {1171, 1156, 100, 2, 25, true},    // area tatami, then circle
      {1171, 1154, 100, 1, 0, false},    // area tatami cannot follow a polyline
      {1170, 1156, 100, 2, 0, false},    // nor satin a circle
      {1172, 1154, 100, 1, 0, false},    // back-tack never follows shape input
      {1168, 1160, 100, 9, 0, false},    // point-sequence data is no shape input
      {1168, 1163, 100, 10, 0, false},   // nor is adding shape points
  };
  for (const auto& c : cases) {
    sq5_test::ResetAllState();
    sq5::RegisterCoreCommands();
    g_EditDoc = &doc;
    sq5::RouteViewCommand(c.sewing);
    sq5::RouteViewCommand(c.shape);
    EXPECT_EQ(g_ToolState, c.state) << c.sewing << " " << c.shape;
    EXPECT_EQ(g_SubTool, c.sub) << c.sewing << " " << c.shape;
    EXPECT_EQ(g_SubTool2, c.sub2) << c.sewing << " " << c.shape;
    EXPECT_EQ(g_CheckedToolCmd[1], c.sewingKept ? c.sewing : 0) << c.sewing << " " << c.shape;
    EXPECT_EQ(host.buttons[c.sewing], c.sewingKept) << c.sewing << " " << c.shape;
    EXPECT_TRUE(host.buttons[c.shape]) << c.sewing << " " << c.shape;
  }
}

TEST_F(ToolSelectionTest, AlwaysWorkRunsAlsoWhenTheButtonIsReleased) {
  sq5::RouteViewCommand(1247);
  g_ToolPickCount = 3;
  g_ToolPickPending = 1;
  sq5::RouteViewCommand(1247);  // released
  EXPECT_EQ(g_ToolState, 0);
  EXPECT_EQ(g_ToolPickCount, 0);
  EXPECT_EQ(g_ToolPickPending, 0);
}

TEST_F(ToolSelectionTest, InsertionRadiosMapToPositionCodes) {
  const struct { int id, radio, code; } cases[] = {
      {1189, 3, 3}, {1190, 1, 1}, {1295, 0, 4}, {1295, 1, 0}, {1295, 4, 3},
      {1306, 1, 2}, {20002, 3, 3}, {1302, 1, 1}, {1302, 2, 3}, {1299, 0, 4},
      {20017, 2, 0}};
  for (const auto& c : cases)
    EXPECT_EQ(sq5::InsertPositionCode(c.id, c.radio), c.code) << c.id;
  EXPECT_EQ(sq5::InsertPositionCode(1154, 0), -1);
}

TEST_F(ToolSelectionTest, InsertionWithoutSewingDoesNothing) {
  g_EditDoc = nullptr;
  ASSERT_TRUE(sq5::RouteViewCommand(1189));
  EXPECT_EQ(g_ToolState, 0);
  EXPECT_TRUE(host.dialogs.empty());
}

TEST_F(ToolSelectionTest, InsertionCancelWithActivePointerTogglesOnce) {
  g_PointerActive = 1;
  host.dialogResults.push_back(2);
  sq5::RouteViewCommand(1190);
  ASSERT_EQ(host.dialogs.size(), 1u);
  EXPECT_EQ(g_PointerActive, 0);
  EXPECT_EQ(g_CheckedToolCmd[4], 1190);  // pressed by the cancel's toggle
}

TEST_F(ToolSelectionTest, CancelFunctionReleasesToolsAndDisplayModes) {
  sq5::RouteViewCommand(1154);
  g_DistanceMode = 1;
  g_PointerActive = 1;
  sq5::RouteViewCommand(1277);
  EXPECT_EQ(g_ToolState, 0);
  EXPECT_EQ(g_PointerActive, 0);
  EXPECT_EQ(g_DistanceMode, 0);
  EXPECT_FALSE(host.buttons[953]);
}

TEST_F(ToolSelectionTest, PointerCommandsMoveThePointerUnlessASelectionExists) {
  static std::vector<int> codes;
  static int selection = 0;
  codes.clear();
  sq5_test::ScriptedInputServices input;
  input.movePointer = [](int code) { codes.push_back(code); };
  input.hasSelection = [] { return selection; };
  for (int id : {1227, 1228, 1229, 1230}) sq5::RouteViewCommand(id);
  EXPECT_EQ(codes, (std::vector<int>{3, 2, 1, 0}));
  selection = 1;
  sq5::RouteViewCommand(1230);
  EXPECT_EQ(codes.size(), 4u);
  sq5_test::ResetViewInputProviders();
}

TEST_F(ToolSelectionTest, OriginMoveSetsStateAndPrompt) {
  sq5::RouteViewCommand(1323);
  EXPECT_EQ(g_ToolState, 22);
  ASSERT_FALSE(host.prompts.empty());
  EXPECT_EQ(host.prompts.back(), 10);
}

}  // namespace
