// The frame of the cut and copy area that follows the pointer, and the last
// input point, as the view's input reaches them: through the edit commands
// provider that the edit commands install and take out again, and against
// the client area of the view when there is one.
#include <gtest/gtest.h>

#include <vector>

#include "editing/area_selection.h"
#include "editing/edit_commands.h"
#include "tests/support/reset_all_state.h"
#include "tests/support/scripted_providers.h"
#include "tests/view/scripted_host.h"
#include "view/input_dispatch.h"
#include "view/tool.h"
#include "view/view_globals.h"

namespace {

class AreaFrameTest : public ::testing::Test {
 protected:
  void SetUp() override {
    sq5_test::ResetAllState();
    sq5_test::ResetProviders();
    g_Zoom = 1.0;
    g_AreaSelected = 0;
    sq5::g_SelectionRect.lower = {0, 0};
    sq5::g_SelectionRect.upper = {40, 20};
    sq5::g_AreaSelection.half = {20, 10};
  }
  void TearDown() override {
    sq5::UninstallEditCommands();
    sq5_test::ResetProviders();
    sq5_test::ResetAllState();
  }
  // The pointer at model point (100, 100), device point (px, py): whether
  // the frame shows.
  static bool FrameShownAt(int px, int py) {
    sq5::g_AreaSelection.frameShown = false;
    sq5::Editor().editCommands().TrackAreaRectangle(100, 100, 100, 100, px, py);
    return sq5::g_AreaSelection.frameShown;
  }
};

TEST_F(AreaFrameTest, TheFrameFollowsThePointerOnlyWhileTheEditCommandsAreInstalled) {
  EXPECT_FALSE(FrameShownAt(50, 50));
  sq5::InstallEditCommands();
  EXPECT_TRUE(FrameShownAt(50, 50));
  EXPECT_EQ(sq5::g_AreaSelection.frameLower, (IntPoint{80, 90}));
  EXPECT_EQ(sq5::g_AreaSelection.frameUpper, (IntPoint{120, 110}));
  sq5::UninstallEditCommands();
  EXPECT_FALSE(FrameShownAt(50, 50));
}

// Without a view there is no client border: the frame shows wherever the
// pointer is, also beyond the size a view is assumed to have.
TEST_F(AreaFrameTest, WithoutAViewTheFrameShowsAnywhere) {
  sq5::InstallEditCommands();
  EXPECT_TRUE(FrameShownAt(3, 3));
  EXPECT_TRUE(FrameShownAt(5000, 5000));
}

// In a view the frame goes within 5 pixels of the client border.
TEST_F(AreaFrameTest, InAViewTheFrameGoesNearTheClientBorder) {
  sq5::InstallEditCommands();
  sq5::test::ScriptedHost host;
  host.clientWidth = 100;
  host.clientHeight = 80;
  EXPECT_TRUE(FrameShownAt(6, 6));
  EXPECT_TRUE(FrameShownAt(94, 74));
  EXPECT_FALSE(FrameShownAt(5, 40));
  EXPECT_FALSE(FrameShownAt(50, 5));
  EXPECT_FALSE(FrameShownAt(95, 40));
  EXPECT_FALSE(FrameShownAt(50, 75));
  EXPECT_FALSE(FrameShownAt(5000, 5000));
}

// The bar's offset from the last input point: the tool's point while the
// edit commands tell it, else the point stays as the view had it.
TEST_F(AreaFrameTest, TheLastInputPointComesFromTheToolsInputList) {
  std::vector<IntPoint>& points = sq5::SharedInputPoints();
  ASSERT_GT(points.size(), 2u);
  const IntPoint kept = points[2];
  points[2] = {7, 8};
  g_InputPointCount = 2;
  IntPoint p{1, 1};
  EXPECT_FALSE(sq5::Editor().editCommands().LastInputPoint(&p));
  EXPECT_EQ(p, (IntPoint{1, 1}));
  sq5::InstallEditCommands();
  EXPECT_TRUE(sq5::Editor().editCommands().LastInputPoint(&p));
  EXPECT_EQ(p, (IntPoint{7, 8}));
  g_InputPointCount = 0;
  p = {1, 1};
  EXPECT_FALSE(sq5::Editor().editCommands().LastInputPoint(&p));
  EXPECT_EQ(p, (IntPoint{1, 1}));
  points[2] = kept;
}

}  // namespace
