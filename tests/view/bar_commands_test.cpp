// The grid pitch, the sewing pitch and speed spins, the option buttons and
// the exclusive display modes of the dialog bars.
#include <gtest/gtest.h>

#include "app/message_ids.h"
#include "app/model_table.h"
#include "app/settings.h"
#include "scripted_host.h"
#include "view/bar_commands.h"
#include "view/command_router.h"
#include "view/view_globals.h"
#include "tests/support/reset_all_state.h"

namespace {

// Checks the values behind the dialog bars. Typed text and spin steps are tested against the
// resolution and limits of the machine, stored in globals and echoed as text to the fields of a
// scripted host. Buttons set mode flags in the same globals, and turning on one display mode turns
// off the one before. The host records messages, confirmations and locks, and a test queues its
// answers before the call that asks. As the settings are global, SetUp resets them and installs a
// model table of one entry.
class BarCommandsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    sq5_test::ResetAllState();
    sq5::RegisterCoreCommands();
    model = MachineModelRecord{};
    model.resolution = 0.1f;
    model.maxSewSpeed = 2500;
    g_ModelTable = &model;
    g_ModelCount = 1;
    g_ModelIndex = 0;
    // Lengths are held in thousandths, so this is the same step as the model's 0.1.
    g_Resolution = 100;
  }
  // The table points at a member of this fixture and must be detached before that member is
  // destroyed.
  void TearDown() override {
    g_ModelTable = nullptr;
    g_ModelCount = 0;
  }
  sq5::test::ScriptedHost host;
  MachineModelRecord model{};
};

TEST_F(BarCommandsTest, GridPitchCases) {
  // Result 0 accepts the text, 3 accepts it after rounding, 1 means it is no positive number and 2
  // that it is out of range. 0.25 is 250, halfway between two steps of 100, and goes up to 300;
  // 0.05 is refused and not rounded up to 0.1.
  const struct { const char* text; int result; int pitch; } cases[] = {
      {"0.25", 3, 300}, {"0.3", 0, 300}, {"100", 0, 100000},
      {"0.05", 2, 0}, {"100.1", 2, 0}, {"abc", 1, 0}, {"", 1, 0}, {"-1", 1, 0}};
  for (const auto& c : cases) {
    double minimum = 0, maximum = 0;
    int pitch = 0;
    EXPECT_EQ(sq5::ParseGridPitch(c.text, &minimum, &maximum, &pitch), c.result) << c.text;
    if (c.result == 0 || c.result == 3) {
      EXPECT_EQ(pitch, c.pitch) << c.text;
    }
    // Result 2 also hands back the limits. The lower one is the resolution, which has no exact
    // binary form, hence the tolerance.
    if (c.result == 2) {
      EXPECT_NEAR(minimum, 0.1, 1e-6);
      EXPECT_EQ(maximum, 100.0);
    }
  }
}

TEST_F(BarCommandsTest, GridEnterAsksOnceAndAppliesTheRoundedPitch) {
  host.answers.push_back(1);  // OK
  EXPECT_TRUE(sq5::OnGridEnter("0.25"));
  EXPECT_EQ(host.confirmations, std::vector<int>{sq5::kConfirmRoundToResolution});
  EXPECT_EQ(g_GridPitch, 300);
  EXPECT_EQ(host.fields[sq5::kBarFieldGridPitch], "0.300");
  host.answers.push_back(2);  // Cancel keeps the pitch
  EXPECT_FALSE(sq5::OnGridEnter("0.45"));
  EXPECT_EQ(g_GridPitch, 300);
  EXPECT_FALSE(sq5::OnGridEnter("xyz"));
  EXPECT_FALSE(sq5::OnGridEnter("0.05"));
  // Neither bad text nor a pitch out of range asks for confirmation, so no answers are queued for
  // them.
  EXPECT_EQ(host.messages, (std::vector<int>{sq5::kMsgPositiveReal, sq5::kMsgGridRange}));
}

TEST_F(BarCommandsTest, SpeedSpinStaysWithinItsRange) {
  g_MaxSewSpeed = 100;
  // A positive step lowers the speed and a negative one raises it, by 100. At 100 and at the
  // model's maximum of 2500 a step outwards changes nothing.
  sq5::OnSewingSpeedSpin(1);
  EXPECT_EQ(g_MaxSewSpeed, 100);
  sq5::OnSewingSpeedSpin(-1);
  EXPECT_EQ(g_MaxSewSpeed, 200);
  EXPECT_EQ(host.fields[sq5::kBarFieldSewingSpeed], "200");
  g_MaxSewSpeed = 2500;
  sq5::OnSewingSpeedSpin(-1);
  EXPECT_EQ(g_MaxSewSpeed, 2500);
}

TEST_F(BarCommandsTest, PitchSpinStepsByTheResolution) {
  g_MinSewPitch = 100;
  g_MaxSewPitch = 12700;
  g_PitchNormal = 3000;
  // The step is g_Resolution, 3000 - 100 = 2900, and it stops at g_MinSewPitch.
  sq5::OnSewingPitchSpin(1);
  EXPECT_EQ(g_PitchNormal, 2900);
  EXPECT_EQ(host.fields[sq5::kBarFieldSewingPitch], "2.900");
  g_PitchNormal = 100;
  sq5::OnSewingPitchSpin(1);
  EXPECT_EQ(g_PitchNormal, 100);
}

TEST_F(BarCommandsTest, OptionButtonsSetTheirFlags) {
  // The flags differ in sense: a pressed add button clears its absolute flag, a pressed input
  // button sets its relative flag.
  sq5::OnOptionButton(sq5::kBtnAddMode, false);
  EXPECT_EQ(g_EditAddAbsolute, 1);
  sq5::OnOptionButton(sq5::kBtnAddMode, true);
  EXPECT_EQ(g_EditAddAbsolute, 0);
  sq5::OnOptionButton(sq5::kBtnInputRelative, true);
  EXPECT_EQ(g_InputPointRelative, 1);
  EXPECT_EQ(sq5::OptionCaption(sq5::kBtnJunction, false), 31);
  EXPECT_EQ(sq5::OptionCaption(sq5::kBtnPresserMode, true), 26);
}

TEST_F(BarCommandsTest, DisplayModesExcludeEachOther) {
  EXPECT_TRUE(sq5::OnDisplayModeButton(sq5::kBtnTensionColours, true));
  EXPECT_EQ(g_ShowTensionColours, 1);
  EXPECT_EQ(host.menusLocked, 1);
  // Changing over directly must clear the flag and the button of the first mode. Switching the
  // second one off then frees the menus, so the lock does not pile up.
  EXPECT_TRUE(sq5::OnDisplayModeButton(sq5::kBtnDistance, true));
  EXPECT_EQ(g_ShowTensionColours, 0);
  EXPECT_EQ(g_DistanceMode, 1);
  EXPECT_FALSE(host.buttons[sq5::kBtnTensionColours]);
  EXPECT_TRUE(host.buttons[sq5::kBtnDistance]);
  EXPECT_TRUE(sq5::OnDisplayModeButton(sq5::kBtnDistance, false));
  EXPECT_EQ(g_DistanceMode, 0);
  EXPECT_EQ(host.menusLocked, 0);
}

TEST_F(BarCommandsTest, DisplayModeRefusedWhileTheSewingOrderDialogIsOpen) {
  g_ToolState = 23;
  // The refusal also puts the button back up, so the bar does not show a mode that is not on.
  EXPECT_FALSE(sq5::OnDisplayModeButton(sq5::kBtnCommandMove, true));
  EXPECT_EQ(host.messages, std::vector<int>{sq5::kMsgBusyEditing});
  EXPECT_FALSE(host.buttons[sq5::kBtnCommandMove]);
  EXPECT_EQ(g_SubTool, 0);
}

TEST_F(BarCommandsTest, ReadCommandBarOptionsFollowsTheCheckedStates) {
  // Add, move, delete, junction, command position, input point, presser.
  g_EditMoveAbsolute = 0;
  // These two start at the opposite of the expected values, so the call has to write them.
  g_InputPointRelative = 0;
  const std::array<int, 7> captions =
      ReadCommandBarOptions({true, false, true, true, false, true, false});
  // For add, move, delete and input point a checked button gives 18 and a released one 17;
  // junction gives 30 and 31.
  EXPECT_EQ(captions, (std::array<int, 7>{18, 17, 18, 30, 33, 18, 25}));
  EXPECT_EQ(g_EditAddAbsolute, 0);
  EXPECT_EQ(g_EditMoveAbsolute, 1);
  EXPECT_EQ(g_EditDeleteAbsolute, 0);
  EXPECT_EQ(g_JunctionNonLinked, 0);
  EXPECT_EQ(g_CommandPositionEveryTime, 1);
  EXPECT_EQ(g_InputPointRelative, 1);
  EXPECT_EQ(g_PresserIncrementMode, 1);
  const std::array<int, 7> released = ReadCommandBarOptions({});
  EXPECT_EQ(released, (std::array<int, 7>{17, 17, 17, 31, 33, 17, 25}));
  EXPECT_EQ(g_EditAddAbsolute, 1);
  EXPECT_EQ(g_InputPointRelative, 0);
}

}  // namespace
