// The display-colour bands: checks in their order, flagged fields, and the
// commit into the globals and [IROWAKE].
#include "dialogs/colour_bands.h"

#include "app/settings_keys.h"
#include "tests/dialogs/dialog_fixture.h"

namespace {

using sq5::ColourBandForm;
using sq5_test::DialogFixture;

// Puts known bands into both colour-band tables before each test, then loads them as a form, edits
// the rows as a user would and commits them. A commit returns 0 and stores the bands in the
// globals and the settings file, or returns the number of the message it showed and stores
// nothing. Form rows 0 to 19 stand for g_ColourBandAt and rows from 20 on for g_ColourBandNa. The
// tables are globals, so the old contents are kept here and put back afterwards.
class ColourBandsTest : public DialogFixture {
 protected:
  void SetUp() override {
    DialogFixture::SetUp();
    for (int i = 0; i < kColourBandCount; ++i) {
      savedAt_[i] = g_ColourBandAt[i];
      savedNa_[i] = g_ColourBandNa[i];
      g_ColourBandAt[i] = {i * 10, i * 10 + 5, 0x000102};
      g_ColourBandNa[i] = {-1, -1, 0x030405};
    }
  }
  void TearDown() override {
    for (int i = 0; i < kColourBandCount; ++i) {
      g_ColourBandAt[i] = savedAt_[i];
      g_ColourBandNa[i] = savedNa_[i];
    }
    DialogFixture::TearDown();
  }
  // Only the bounds are emptied; the colours stay those SetUp put into the globals, because the
  // form is loaded from them first.
  static ColourBandForm Empty() {
    ColourBandForm form = sq5::LoadColourBandForm();
    for (auto& row : form) row.from = row.to = "";
    return form;
  }

 private:
  ColourBand savedAt_[kColourBandCount], savedNa_[kColourBandCount];
};

TEST_F(ColourBandsTest, TheFormShowsTheGlobals) {
  const ColourBandForm form = sq5::LoadColourBandForm();
  EXPECT_EQ(form[3].from, "30");
  EXPECT_EQ(form[3].to, "35");
  // The colour has red in its lowest byte: 0x000102 gives red 2, green 1, blue 0.
  EXPECT_EQ(form[3].red, 2);
  EXPECT_EQ(form[3].green, 1);
  EXPECT_EQ(form[3].blue, 0);
  EXPECT_EQ(form[20].from, "");  // -1 shows empty
  EXPECT_EQ(form[20].blue, 3);
}

TEST_F(ColourBandsTest, BadBandsAreRefusedWithTheirMessageAndFlagged) {
  struct Case {
    const char* name;
    int row1;
    const char *from1, *to1;
    int row2;
    const char *from2, *to2;
    int message;
  } cases[] = {
      {"letters", 0, "1a", "5", -1, "", "", 5},
      {"minus", 0, "-1", "5", -1, "", "", 494},
      {"reversed", 0, "10", "5", -1, "", "", 495},
      {"to missing", 0, "10", "", -1, "", "", 495},
      {"from missing", 0, "", "10", -1, "", "", 495},
      {"overlap at 10", 0, "0", "10", 1, "10", "20", 496},
      {"overlap inside", 20, "0", "50", 25, "20", "30", 496},
  };
  for (const Case& c : cases) {
    ColourBandForm form = Empty();
    form[c.row1].from = c.from1;
    form[c.row1].to = c.to1;
    if (c.row2 >= 0) {
      form[c.row2].from = c.from2;
      form[c.row2].to = c.to2;
    }
    boxes.clear();
    EXPECT_EQ(sq5::CommitColourBandForm(nullptr, &form), c.message) << c.name;
    EXPECT_EQ(boxes, std::vector<std::string>{"M" + std::to_string(c.message)}) << c.name;
    // An overlap is flagged on the later of the two rows; the other refusals concern the first row
    // alone.
    const int flagged = c.message == 496 && c.row2 >= 0 ? c.row2 : c.row1;
    EXPECT_TRUE(form[flagged].fromError || form[flagged].toError) << c.name;
    // Row 3 of the form is empty, so a commit would have replaced the 30 from SetUp with -1.
    EXPECT_EQ(g_ColourBandAt[3].from, 30) << c.name;  // nothing committed
    EXPECT_FALSE(FileHoldsKey("IROWAKE", "AT_S01_F")) << c.name;
  }
}

TEST_F(ColourBandsTest, GoodBandsAreStoredInTheGlobalsAndTheSettingsFile) {
  ColourBandForm form = Empty();
  form[0].from = "0";  // 0 is within the range the message names
  form[0].to = "10";
  form[1].from = "11";
  form[1].to = "20";
  form[2].from = "5";  // a one-value band
  form[2].to = "5";
  form[2].from = "999";
  form[2].to = "999";
  form[20].from = "0";  // the NA group has its own occupancy
  form[20].to = "10";
  form[20].red = 10;
  form[20].green = 20;
  form[20].blue = 30;
  EXPECT_EQ(sq5::CommitColourBandForm(nullptr, &form), 0);
  EXPECT_TRUE(boxes.empty());
  EXPECT_EQ(g_ColourBandAt[0].from, 0);
  EXPECT_EQ(g_ColourBandAt[1].to, 20);
  EXPECT_EQ(g_ColourBandAt[2].from, 999);
  EXPECT_EQ(g_ColourBandAt[5].from, -1);
  // 10, 20 and 30 pack to 0x1E140A, red lowest.
  EXPECT_EQ(g_ColourBandNa[0].colour, 10u | 20u << 8 | 30u << 16);
  // Key numbers count from 1 with two digits, so row 1 is S02. Empty bounds are written too, as
  // -1.
  EXPECT_EQ(Key("IROWAKE", "AT_S02_F"), 11);
  EXPECT_EQ(Key("IROWAKE", "AT_S06_T"), -1);
  EXPECT_EQ(Key("IROWAKE", "NA_S01_RCOL"), 10);
  EXPECT_EQ(Key("IROWAKE", "NA_S01_GCOL"), 20);
  EXPECT_EQ(Key("IROWAKE", "NA_S01_BCOL"), 30);
  EXPECT_EQ(Key("IROWAKE", "NA_S20_F"), -1);
}

TEST_F(ColourBandsTest, AllBandsEmptyIsAccepted) {
  ColourBandForm form = Empty();
  EXPECT_EQ(sq5::CommitColourBandForm(nullptr, &form), 0);
  for (int i = 0; i < kColourBandCount; ++i) {
    EXPECT_EQ(g_ColourBandAt[i].from, -1);
    EXPECT_EQ(g_ColourBandNa[i].to, -1);
  }
}

// The same form goes through both commits, so the flag set by the first is still in it when the
// second begins.
TEST_F(ColourBandsTest, ErrorFlagsAreClearedByTheNextCheck) {
  ColourBandForm form = Empty();
  form[4].from = "x";
  EXPECT_EQ(sq5::CommitColourBandForm(nullptr, &form), 5);
  EXPECT_TRUE(form[4].fromError);
  form[4].from = "4";
  form[4].to = "6";
  EXPECT_EQ(sq5::CommitColourBandForm(nullptr, &form), 0);
  EXPECT_FALSE(form[4].fromError);
}

}  // namespace
