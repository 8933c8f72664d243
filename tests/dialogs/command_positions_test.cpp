// The command-position table: every dialog's layout turns its radio index
// into the insertion code the view's command handler uses.
#include "dialogs/command_positions.h"

#include <set>

#include <gtest/gtest.h>

#include "view/command_router.h"

namespace {

using sq5::PositionLayout;

// Holds two sides of the position conversion together: sample values pin PositionCode and
// PositionRadios, then a walk over the dialog table compares PositionCode with InsertPositionCode,
// radio by radio.
TEST(CommandPositionsTest, LayoutsGiveTheirInsertionCodes) {
  EXPECT_EQ(sq5::PositionCode(PositionLayout::Four, 0), 0);
  // In the Five layout the radio order differs from the code order: radio 0 gives 4 and radio 4
  // gives 3.
  EXPECT_EQ(sq5::PositionCode(PositionLayout::Five, 0), 4);
  EXPECT_EQ(sq5::PositionCode(PositionLayout::Five, 4), 3);
  EXPECT_EQ(sq5::PositionCode(PositionLayout::Feed, 1), 2);
  EXPECT_EQ(sq5::PositionCode(PositionLayout::Speed, 1), 1);
  EXPECT_EQ(sq5::PositionCode(PositionLayout::Knife, 3), 3);
  EXPECT_EQ(sq5::PositionRadios(PositionLayout::Five).size(), 5u);
  EXPECT_EQ(sq5::PositionRadios(PositionLayout::Five)[3].control, 390);
}

TEST(CommandPositionsTest, EveryDialogMatchesItsCommandsConversion) {
  std::set<int> templates, commands;
  for (const sq5::PositionDialogEntry& entry : sq5::PositionDialogs()) {
    // insert() returns false in second for a value already in the set, so a repeated template or
    // command fails under its class name.
    EXPECT_TRUE(templates.insert(entry.templateId).second) << entry.className;
    EXPECT_TRUE(commands.insert(entry.command).second) << entry.className;
    EXPECT_TRUE(sq5::IsInsertionCommand(entry.command)) << entry.className;
    // Easing entries skip the radio comparison but have already passed the uniqueness and command
    // checks.
    if (entry.layout == PositionLayout::Easing) continue;
    const size_t radios = sq5::PositionRadios(entry.layout).size();
    for (size_t i = 0; i < radios; ++i) {
      EXPECT_EQ(sq5::InsertPositionCode(entry.command, static_cast<int>(i)),
                sq5::PositionCode(entry.layout, static_cast<int>(i)))
          << entry.className << " radio " << i;
    }
  }
  EXPECT_EQ(sq5::PositionDialogs().size(), 25u);
}

}  // namespace
