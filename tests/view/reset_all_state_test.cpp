// One call puts the process-wide state of every subsystem back to its start
// values, the state of the view's painters, dialog bars and command router
// and the pattern settings included.
#include <gtest/gtest.h>

#include "app/pattern_header.h"
#include "tests/support/reset_all_state.h"
#include "view/bar_commands.h"
#include "view/bar_preview.h"
#include "view/command_router.h"
#include "view/paint_state.h"
#include "view/view_globals.h"

namespace {

// Each global first gets a value different from the one expected afterwards, so a variable that
// the reset leaves out fails its check.
TEST(ResetAllState, PutsTheViewAndPatternStateBack) {
  CTypedPtrList<CSewing*> list;
  // The stored element is null, but the position AddTail returns for its node is not, so both
  // position globals really change. They point into this local list, so the reset must clear them
  // before the list is destroyed.
  g_CurSewingPos = list.AddTail(nullptr);
  g_CurShapePos = g_CurSewingPos;
  g_SewingRepaintList.push_back(nullptr);
  g_NeedlePointSelection.assign(8192, 1);
  g_CorrectionPointMode = 1;
  // Zero is the changed value here, since this colour starts as the grey 160, 160, 160.
  g_RangeCheckColour = 0;
  g_ThumbnailScale = 3.0;
  g_IdenticalElementIndex = 4;
  g_InputPointRelative = g_EditMoveAbsolute = g_DigitizerRegStep = 1;
  g_DataFileFlag = 12;
  sq5::g_LastRoutedCommand = 1277;
  g_CorrectionPointExit = 1;
  g_DragOffset = {3, 4};
  g_TotalStitchCount = 99;
  g_Layer2PatternSettings.totalStitchCount = 5;

  sq5_test::ResetAllState();

  EXPECT_EQ(g_CurSewingPos, nullptr);
  EXPECT_EQ(g_CurShapePos, nullptr);
  EXPECT_TRUE(g_SewingRepaintList.empty());
  EXPECT_TRUE(g_NeedlePointSelection.empty());
  EXPECT_EQ(g_CorrectionPointMode, 0);
  EXPECT_EQ(g_RangeCheckColour, RGB(160, 160, 160));
  EXPECT_EQ(g_ThumbnailScale, 1.0);
  EXPECT_EQ(g_IdenticalElementIndex, 0);
  // The three flags were set to 1, so a sum of 0 shows them all cleared; one left over would give
  // 1.
  EXPECT_EQ(g_InputPointRelative + g_EditMoveAbsolute + g_DigitizerRegStep, 0);
  EXPECT_EQ(g_DataFileFlag, 0);
  EXPECT_EQ(sq5::g_LastRoutedCommand, 0);
  EXPECT_EQ(g_CorrectionPointExit, 0);
  EXPECT_EQ(g_DragOffset, (IntPoint{0, 0}));
  EXPECT_EQ(g_TotalStitchCount, 0);
  EXPECT_EQ(g_Layer2PatternSettings.totalStitchCount, 0);
}

}  // namespace
