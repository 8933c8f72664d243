// The reference-value spins of the active-tension and presser bars (719,
// 1331, 950) and the correction-point mode command (20016).
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>

#include "app/document.h"
#include "app/document_globals.h"
#include "app/editor_globals.h"
#include "app/message_ids.h"
#include "app/model_table.h"
#include "app/pattern_header.h"
#include "app/settings.h"
#include "platform/message_box.h"
#include "scripted_host.h"
#include "tests/platform/temp_dir.h"
#include "tests/support/one_model_fixture.h"
#include "view/command_router.h"
#include "view/paint_state.h"
#include "view/reference_spins.h"
#include "view/editor_context.h"
#include "view/view_commands.h"
#include "view/view_globals.h"
#include "tests/support/scripted_providers.h"
#include "tests/support/reset_all_state.h"

namespace {

class ReferenceSpins : public sq5_test::OneModelFixture {
 protected:
  void SetUp() override {
    sq5_test::ResetAllState();
    sq5_test::ResetProviders();
    sq5::RegisterCoreCommands();
    OneModelFixture::SetUp();
    // The undo engine stores its snapshots here, one file each.
    std::snprintf(g_WorkFolder, sizeof g_WorkFolder, "%s", work_.path().c_str());
    g_PresserHeightBase = 100;
    g_EditChangeFlags = 0;
    g_SewingDataChanged = 0;
  }
  void TearDown() override {
    OneModelFixture::TearDown();
    sq5_test::ResetProviders();
  }

  // The undo snapshots stored.
  int Snapshots() const {
    int n = 0;
    for (const auto& entry : std::filesystem::directory_iterator(work_.path())) n += entry.is_regular_file();
    return n;
  }

  sq5test::TempDir work_;
  sq5::test::ScriptedHost host;
};

TEST_F(ReferenceSpins, StepWithinTheRangeIsShownAndAStepBeyondIsRefused) {
  g_ActiveTensionBase = 200;  // the model's maximum
  ASSERT_TRUE(sq5::RouteSpin(719, 0));  // delta below 1 steps up
  EXPECT_EQ(g_ActiveTensionBase, 200);
  EXPECT_EQ(host.fields.count(718), 0u);
  EXPECT_EQ(g_PatternModified, 0);
  ASSERT_TRUE(sq5::RouteSpin(719, 1));  // steps down
  EXPECT_EQ(g_ActiveTensionBase, 199);
  EXPECT_EQ(host.fields[718], "199");
  EXPECT_EQ(g_PatternModified, 1);
  EXPECT_EQ(g_SewingDataChanged, 1);

  // The presser reference stays within 0..255 less its commands' values.
  AddCommand(AddSewing(), 1, kCmdPresserIncrement, 55);
  g_PresserHeightBase = 200;
  sq5::RouteSpin(950, -1);
  EXPECT_EQ(g_PresserHeightBase, 200);
  EXPECT_EQ(host.fields.count(949), 0u);
  sq5::RouteSpin(950, 5);
  EXPECT_EQ(host.fields[949], "199");
  EXPECT_TRUE(host.confirmations.empty());
}

TEST_F(ReferenceSpins, OutOfRangeReferenceAsksAndYesClamps) {
  CSewing* s = AddSewing();
  CMachine* tension = AddCommand(s, 1, kCmdActiveTension, 150);  // 250 > 200
  host.answers = {sq5::kIdNo};
  sq5::RouteSpin(719, 1);
  EXPECT_EQ(host.confirmations, std::vector<int>{sq5::kConfirmClampActiveTension});
  EXPECT_EQ(tension->parameter1, 150);
  EXPECT_EQ(Snapshots(), 0);
  // With No the range is still read from the values: 0..50, 100 refused.
  EXPECT_EQ(g_ActiveTensionBase, 100);

  host.answers = {sq5::kIdYes};
  sq5::RouteSpin(719, 1);
  EXPECT_EQ(host.confirmations, (std::vector<int>{sq5::kConfirmClampActiveTension, sq5::kConfirmClampActiveTension}));
  EXPECT_EQ(tension->parameter1, 100);
  EXPECT_EQ(Snapshots(), 1);
  EXPECT_EQ(g_EditChangeFlags & 8, 8);
  EXPECT_EQ(g_SewingDataChanged, 1);
  EXPECT_EQ(g_ActiveTensionBase, 99);  // now within 0..100
  EXPECT_EQ(host.fields[718], "99");

  // The presser spin offers its own correction (120).
  CMachine* presser = AddCommand(s, 2, kCmdPresserIncrement, 200);  // 300 > 255
  host.answers = {sq5::kIdYes};
  sq5::RouteSpin(950, 1);
  EXPECT_EQ(host.confirmations.back(), sq5::kConfirmClampPresserHeight);
  EXPECT_EQ(presser->parameter1, 155);
  EXPECT_EQ(g_PresserHeightBase, 99);
  EXPECT_EQ(host.fields[949], "99");
}

TEST_F(ReferenceSpins, NothingWhileAColourCodingOrTheRangeCheckIsShown) {
  AddCommand(AddSewing(), 1, kCmdActiveTension, 150);
  for (int* mode : {&g_ShowTensionColours, &g_ShowPresserColours, &g_ShowRangeCheck}) {
    *mode = 1;
    for (int id : {719, 1331, 950}) sq5::RouteSpin(id, 1);
    *mode = 0;
  }
  EXPECT_TRUE(host.confirmations.empty());
  EXPECT_TRUE(host.fields.empty());
  EXPECT_EQ(g_ActiveTensionBase, 100);
  EXPECT_EQ(g_PatternModified, 0);
}

TEST_F(ReferenceSpins, ReferenceStepPullsTheIncrementIntoItsNewRange) {
  AddCommand(AddSewing(), 0, kCmdActiveTension, 0);
  g_ActiveTensionBase = 150;
  g_ActiveTension2Base = 50;
  sq5::RouteSpin(719, 0);  // 151: the increment may reach 200 - 151 = 49
  EXPECT_EQ(g_ActiveTensionBase, 151);
  EXPECT_EQ(g_ActiveTension2Base, 49);
  EXPECT_EQ(host.fields[1330], "49");

  // The increment spin moves within its own range and asks 144 first when
  // a tension-2 total does not fit.
  sq5::RouteSpin(1331, 0);  // 50 > 49: refused
  EXPECT_EQ(g_ActiveTension2Base, 49);
  sq5::RouteSpin(1331, 3);
  EXPECT_EQ(g_ActiveTension2Base, 48);
  EXPECT_EQ(host.fields[1330], "48");
  CMachine* t2 = AddCommand(doc_.sewingList.GetHead(), 2, kCmdActiveTension2, 10);  // 209
  host.answers = {sq5::kIdYes};
  sq5::RouteSpin(1331, 3);
  EXPECT_EQ(host.confirmations, std::vector<int>{sq5::kConfirmClampActiveTension2});
  EXPECT_EQ(t2->parameter1, 1);  // 200 - 0 - 151 - 48
}

TEST_F(ReferenceSpins, CorrectionPointModeNeedsSewingAndEndsLikeCancel) {
  ASSERT_TRUE(sq5::RouteViewCommand(20016));  // no sewing element: nothing
  EXPECT_EQ(g_ToolState, 0);
  EXPECT_EQ(g_PointerActive, 0);
  AddSewing();
  sq5::RouteViewCommand(20016);
  EXPECT_EQ(g_ToolState, 140);
  EXPECT_EQ(g_SubTool, 107);
  EXPECT_EQ(g_PointerActive, 1);
  EXPECT_EQ(g_CorrectionPointMode, 1);
  EXPECT_EQ(g_CommandInsertPosition, 1);
  EXPECT_EQ(g_CommandParamPending, 1);
  EXPECT_EQ(g_ToolPickPending, 0);
  EXPECT_EQ(host.guidance.back(), 2);
  // Again while the pointer is active: the cancel function.
  sq5::RouteViewCommand(20016);
  EXPECT_EQ(g_PointerActive, 0);
  EXPECT_EQ(g_ToolState, 0);
  EXPECT_EQ(g_CorrectionPointMode, 0);
}

}  // namespace

namespace {

// Sewing conditions (1148): the fit is judged before the dialog, the
// corrections are offered after OK, and the bars show the new values.
TEST_F(ReferenceSpins, SewingConditionsOfferTheCorrectionsAfterOk) {
  CSewing* s = AddSewing();
  CMachine* c = AddCommand(s, 1, 15, 150);  // 100 + 150 is above the model's 200
  g_PitchNormal = 2500;
  g_MaxSewSpeed = 2000;
  sq5::RegisterViewCommandHandlers();
  host.dialogResults = {2};
  sq5::RouteViewCommand(1148);
  EXPECT_EQ(host.dialogs, std::vector<int>{111});
  EXPECT_TRUE(host.confirmations.empty());  // Cancel: nothing offered
  EXPECT_EQ(c->parameter1, 150);

  host.dialogResults = {1};
  host.answers = {sq5::kIdYes};
  g_EditChangeFlags = 0x40;  // earlier edits do not count for this correction
  sq5::RouteViewCommand(1148);
  ASSERT_FALSE(host.confirmations.empty());
  EXPECT_EQ(host.confirmations.front(), sq5::kConfirmClampActiveTension);
  EXPECT_EQ(c->parameter1, 100);  // clamped to the model's maximum - reference
  EXPECT_EQ(g_SewingDataChanged, 1);
  EXPECT_EQ(host.fields[614], "2.500");
  EXPECT_EQ(host.fields[617], "2000");
  EXPECT_EQ(host.fields[718], "100");
}

}  // namespace
