// The page set-up rules: the margin and grid-spacing arrows, the OK checks
// in their order, what is stored, and the command print selection written
// to the settings file.
#include <string>

#include "dialog_fixture.h"
#include "dialogs/page_setup.h"
#include "view/view_commands.h"

namespace {

// The fixture supplies one valid PatternSettings. The tests turn it into a form with
// LoadPageSetupForm, overwrite some texts or indexes and hand it back to CommitPageSetupForm,
// which returns 0 or the field to focus and sets a message number. The arrow functions work on a
// text alone, and the command print flags go through a global array as well as the settings file.
class PageSetupTest : public sq5_test::DialogFixture {
 protected:
  PatternSettings Defaults() {
    PatternSettings s{};
    s.paperSize = 9;
    s.orientation = 2;
    for (int& m : s.margins) m = 10;
    s.printFlags[0] = s.printFlags[1] = s.printFlags[2] = s.printFlags[4] = 1;
    s.printFlags[3] = 1;
    s.sewingLineWidth = 2;
    s.shapeLineWidth = 1;
    s.gridPrinted = 1;
    // The interval counts tenths of the shown unit: 100 loads as "10.0", "0.1" is stored as 1 and
    // "1000" as 10000.
    s.gridPrintInterval = 100;
    return s;
  }
};

TEST_F(PageSetupTest, OkChecksTheFieldsInOrder) {
  struct Case {
    const char *top, *bottom, *left, *right, *spacing;
    int field, message;
  } cases[] = {
      {"0", "50", "10", "10", "10.0", 0, 0},
      {"51", "10", "10", "10", "10.0", sq5::kPsMarginTop, 272},
      {"10", "-1", "10", "10", "10.0", sq5::kPsMarginBottom, 5},
      {"10", "10", "x", "10", "10.0", sq5::kPsMarginLeft, 5},
      {"10", "10", "10", "", "10.0", -1, 5},  // empty: no field focused
      {"10", "10", "10", "10", "0.05", sq5::kPsGridSpacing, 486},
      {"10", "10", "10", "10", "1000.1", sq5::kPsGridSpacing, 486},
      {"10", "10", "10", "10", "abc", sq5::kPsGridSpacing, 4},
      {"10", "10", "10", "10", "0.1", 0, 0},
      {"10", "10", "10", "10", "1000", 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.top) + "/" + c.bottom + "/" + c.left + "/" + c.right + "/" + c.spacing);
    PatternSettings s = Defaults();
    const PatternSettings before = s;
    sq5::PageSetupForm form = sq5::LoadPageSetupForm(s);
    form.top = c.top;
    form.bottom = c.bottom;
    form.left = c.left;
    form.right = c.right;
    form.spacing = c.spacing;
    // Starts at a value no case expects, so a commit that leaves the message unset fails the
    // check, also where 0 is expected.
    int message = -2;
    EXPECT_EQ(sq5::CommitPageSetupForm(form, &s, &message), c.field);
    EXPECT_EQ(message, c.message);
    // A refused form must leave the settings equal to the copy taken before the commit.
    if (c.field != 0) { EXPECT_FALSE(sq5::PageSetupDiffers(s, before)); }
  }
}

TEST_F(PageSetupTest, StoredValues) {
  PatternSettings s = Defaults();
  sq5::PageSetupForm form = sq5::LoadPageSetupForm(s);
  EXPECT_EQ(form.paperIndex, 0);
  EXPECT_EQ(form.spacing, "10.0");
  form.paperIndex = 2;
  // Indexes are not the stored codes: orientation index 0 is stored as 1, colour index 0 as 2 and
  // sewing width index 4 as width 5.
  form.orientationIndex = 0;
  form.colourIndex = 0;
  form.gridShapeIndex = 1;
  form.sewingWidthIndex = 4;
  form.top = "5";
  form.spacing = "0.1";
  form.gridColour = 0x00FF00;
  int message = 0;
  ASSERT_EQ(sq5::CommitPageSetupForm(form, &s, &message), 0);
  EXPECT_EQ(s.paperSize, 8);
  EXPECT_EQ(s.orientation, 1);
  EXPECT_EQ(s.margins[1], 5);
  EXPECT_EQ(s.printFlags[3], 2u);
  EXPECT_EQ(s.gridPrintStyle, 1);
  EXPECT_EQ(s.sewingLineWidth, 5);
  EXPECT_EQ(s.gridPrintInterval, 1);
  EXPECT_EQ(s.gridPrintColour, 0x00FF00);
  form.spacing = "1000";
  ASSERT_EQ(sq5::CommitPageSetupForm(form, &s, &message), 0);
  EXPECT_EQ(s.gridPrintInterval, 10000);
  // No paper button on: the paper size stays.
  form.paperIndex = -1;
  ASSERT_EQ(sq5::CommitPageSetupForm(form, &s, &message), 0);
  EXPECT_EQ(s.paperSize, 8);
}

TEST_F(PageSetupTest, Arrows) {
  std::string text = "50";
  // A step of -1 raises the value and 1 lowers it. At a limit the message number comes back and
  // the text stays.
  EXPECT_EQ(sq5::StepMargin(&text, -1), 272);  // up at 50
  EXPECT_EQ(text, "50");
  EXPECT_EQ(sq5::StepMargin(&text, 1), 0);
  EXPECT_EQ(text, "49");
  text = "0";
  EXPECT_EQ(sq5::StepMargin(&text, 1), 272);
  text = "a";
  EXPECT_EQ(sq5::StepMargin(&text, -1), 5);
  text = "0.2";
  EXPECT_EQ(sq5::StepGridSpacing(&text, 1), 0);
  EXPECT_EQ(text, "0.1");
  EXPECT_EQ(sq5::StepGridSpacing(&text, 1), 486);
  EXPECT_EQ(text, "0.1");
  text = "999.9";
  // A step of 0 raises the value too: 999.9 becomes 1000.0.
  EXPECT_EQ(sq5::StepGridSpacing(&text, 0), 0);
  EXPECT_EQ(text, "1000.0");
}

TEST_F(PageSetupTest, CommandPrintFlagsGoToTheSettingsFile) {
  int flags[kMcnPrintFlagCount] = {};
  flags[1] = 1;
  flags[44] = 1;
  sq5::CommitMcnPrintFlags(flags);
  EXPECT_EQ(g_McnPrintFlags[0], 0);
  EXPECT_EQ(g_McnPrintFlags[1], 1);
  // The default of -1 tells a key that is missing from one stored as 0.
  EXPECT_EQ(GetProfileInt("MCN_OUT_DLG", "RPFER", -1), 1);
  EXPECT_EQ(GetProfileInt("MCN_OUT_DLG", "SDORG", -1), 0);
  EXPECT_EQ(GetProfileInt("MCN_OUT_DLG", "PRM_NRV", -1), 1);
}

}  // namespace
