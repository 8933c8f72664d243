// The sewing-condition form: the order of the checks, the commit into the
// globals, the 24 keys of [NUI_DLG] and the language key.
#include "dialogs/sewing_conditions.h"

#include "app/settings.h"
#include "tests/dialogs/dialog_fixture.h"
#include "view/bar_commands.h"
#include "view/editor_context.h"
#include "app/editor_globals.h"

namespace {

using sq5::SewingConditionForm;
using sq5_test::DialogFixture;

// Each test edits the loaded form and commits it: the commit checks the texts, may ask about
// rounding, then writes globals and the settings file and reports a failed control or a language
// change. Reset gives known globals, an empty settings file and a form loaded from both, and runs
// again between cases that share one test. It does not clear boxes, so tests that need an empty
// list do that themselves.
class SewingConditionsTest : public DialogFixture {
 protected:
  void SetUp() override {
    DialogFixture::SetUp();
    Reset();
  }
  // The start values of every case; the settings file is emptied.
  void Reset() {
    // Without this, keys saved by an earlier case would be read back by the load below and would
    // spoil the checks that a key is absent.
    std::filesystem::remove(GetProfileName());
    // A cancel left over from an earlier case would otherwise answer the next question.
    answers.clear();
    g_PatternModified = 0;
    g_PitchNormal = 2000;
    g_PitchFeed = 2400;
    g_PitchZigzag = 2000;
    g_WidthZigzag = 10000;
    g_PitchSatin = 500;
    g_PitchHorizontalZigzag = 500;
    g_PitchTatami = 500;
    g_PitchStaggered = 2000;
    g_WidthStaggered = 10000;
    g_CornerRadius = 5000;
    g_FeedSpeedDefault = 50;
    g_SplineCornerAngle = 160;
    g_PltP1 = {-2000000, -2000000};
    g_PltP2 = {2000000, 2000000};
    g_PltCharWidth = 185;
    g_PltCharHeight = 269;
    g_ActiveTensionBase = 100;
    g_ActiveTensionBaseMin = 0;
    g_ActiveTensionBaseMax = 200;
    g_ActiveTension2Base = 0;
    g_ActiveTension2BaseMin = -50;
    g_ActiveTension2BaseMax = 50;
    g_PresserHeightBase = 10;
    g_PresserHeightBaseMin = 0;
    g_PresserHeightBaseMax = 99;
    g_ActiveTensionOutOfRange = 0;
    g_PresserHeightOutOfRange = 0;
    g_SewingDataChanged = 0;
    // Must come last, because the form takes its texts from the globals set above. The call also
    // notes the language at opening, which the commit needs to spot a change.
    form = sq5::LoadSewingConditionForm(&languageAtOpen);
  }

  sq5::SewingConditionResult Commit() {
    // The form goes in by pointer because the commit may correct its texts, as with the cut corner
    // radius.
    return sq5::CommitSewingConditionForm(nullptr, &form, languageAtOpen);
  }

  SewingConditionForm form;
  int languageAtOpen = 0;
};

TEST_F(SewingConditionsTest, TheFormShowsTheGlobals) {
  EXPECT_EQ(form.speed, "3000");
  EXPECT_EQ(form.sewPitch, "2.000");
  EXPECT_EQ(form.cornerRadius, "5.000");
  // Lengths are held in 0.001 mm and shown with three decimals, so 185 reads 0.185. The plotter
  // corners are shown as plain whole numbers.
  EXPECT_EQ(form.charWidth, "0.185");
  EXPECT_EQ(form.pltP1X, "-2000000");
  // The list counts down from 50, so a default of 50 is entry 0.
  EXPECT_EQ(form.feedSpeedIndex, 0);
  EXPECT_EQ(form.save, 0);  // SHOZON absent shows "save"
  // -1 means that no language radio is on, which goes with a stored language of 0.
  EXPECT_EQ(form.language, -1);
  EXPECT_EQ(languageAtOpen, 0);
}

TEST_F(SewingConditionsTest, EachBadFieldStopsWithItsMessageAndFocus) {
  const struct {
    // A pointer to member lets one table name the text that each case spoils; all other texts stay
    // valid, so the box can come only from that field.
    std::string SewingConditionForm::*field;
    const char* text;
    int control;
    const char* box;
  } cases[] = {
      {&SewingConditionForm::speed, "", 400, "M5"},
      {&SewingConditionForm::speed, "-100", 400, "M5"},
      {&SewingConditionForm::sewPitch, "", 408, "M4"},
      {&SewingConditionForm::angle, "-1", 1319, "M5"},
      {&SewingConditionForm::pltP1X, "", 1320, "M273"},
      {&SewingConditionForm::pltP2Y, "1.5", 1323, "M273"},
      {&SewingConditionForm::charHeight, "a", 1325, "M4"},
      {&SewingConditionForm::active2, "x", 1328, "M273"},
      {&SewingConditionForm::speed, "99", 400, "M24\n(100 - 3000)"},
      {&SewingConditionForm::speed, "3001", 400, "M24\n(100 - 3000)"},
      {&SewingConditionForm::cornerRadius, "0.0999", 440, "M276"},
      {&SewingConditionForm::cornerRadius, "999.001", 440, "M276"},
      {&SewingConditionForm::sewPitch, "12.8", 408, "M43 0.100 12.700"},
      {&SewingConditionForm::feedPitch, "20.1", 423, "M44 0.100 20.000"},
      {&SewingConditionForm::zigzagWidth, "12.8", 428, "M103 0.100 12.700"},
      {&SewingConditionForm::satinPitch, "12.8", 430, "M46 0.100 12.700"},
      {&SewingConditionForm::hZigzagPitch, "12.8", 444, "M488 0.100 12.700"},
      {&SewingConditionForm::tatamiPitch, "12.8", 431, "M47 0.100 12.700"},
      {&SewingConditionForm::zigzagPitch, "25.5", 427, "M45 0.100 25.400"},
      {&SewingConditionForm::staggeredPitch, "25.5", 432, "M274 0.100 25.400"},
      {&SewingConditionForm::staggeredWidth, "25.5", 437, "M275 0.100 25.400"},
      {&SewingConditionForm::angle, "181", 1319, "M96 0 180"},
      {&SewingConditionForm::pltP1Y, "2000001", 1321, "M551 -2000000 2000000"},
      {&SewingConditionForm::charWidth, "5000.001", 1324, "M552 0.000 5000.000"},
      {&SewingConditionForm::activeBase, "201", 689, "M307 0 200"},
      {&SewingConditionForm::active2, "-51", 1328, "M555 -50 50"},
      {&SewingConditionForm::presserBase, "100", 690, "M307 0 99"},
  };
  for (const auto& c : cases) {
    // Brings back valid texts, so the bad text of the case before does not stop this one.
    Reset();
    form.*(c.field) = c.text;
    boxes.clear();
    EXPECT_EQ(Commit().failedControl, c.control) << c.text;
    EXPECT_EQ(boxes, std::vector<std::string>{c.box}) << c.text;
    EXPECT_EQ(g_PitchNormal, 2000);
    // The key must be missing altogether: a refused form may not save even the fields that passed.
    EXPECT_FALSE(FileHoldsKey("NUI_DLG", "SEWPIT")) << c.text;
  }
}

TEST_F(SewingConditionsTest, LimitsAreAcceptedAtTheirEnds) {
  form.zigzagPitch = "25.4";       // twice the largest pitch
  form.staggeredWidth = "25.4";
  form.angle = "180";
  form.pltP2X = "2000000";
  form.cornerRadius = "1.23456";   // cut, not rounded
  form.charWidth = "5000";
  form.speed = "3000";
  EXPECT_EQ(Commit().failedControl, 0);
  EXPECT_TRUE(boxes.empty());
  // The text is rewritten to what was stored, so the form and the globals agree.
  EXPECT_EQ(form.cornerRadius, "1.234");
  EXPECT_EQ(g_CornerRadius, 1234);
  // The commit sets the arc radius along with the default corner radius.
  EXPECT_EQ(g_CornerArcRadius, 1234);
  EXPECT_EQ(g_PitchZigzag, 25400);
  EXPECT_EQ(g_WidthStaggered, 25400);
  EXPECT_EQ(g_PltCharWidth, 5000000);
  EXPECT_EQ(g_MaxSewSpeed, 3000);
}

TEST_F(SewingConditionsTest, RoundingIsAskedOnceAndCancelLeavesEverything) {
  // Neither 2.05 nor 0.55 is a whole number of tenths, yet one question covers both.
  form.sewPitch = "2.05";
  form.satinPitch = "0.55";
  EXPECT_EQ(Commit().failedControl, 0);
  EXPECT_EQ(boxes, std::vector<std::string>{"C19"});
  // The hundredths are dropped: 2.05 ends as 2000 and 0.55 as 500, not as 2100 and 600.
  EXPECT_EQ(g_PitchNormal, 2000);
  EXPECT_EQ(g_PitchSatin, 500);

  Reset();
  form.sewPitch = "2.05";
  form.speed = "2000";
  answers = {sq5::kIdCancel};
  // Cancel returns the focus to the sewing pitch that needed rounding.
  EXPECT_EQ(Commit().failedControl, 408);
  // The speed of 2000 was valid, but nothing is stored before the question is answered.
  EXPECT_EQ(g_MaxSewSpeed, 3000);
}

TEST_F(SewingConditionsTest, OutOfRangeReferencesAreLeftAlone) {
  g_ActiveTensionOutOfRange = 1;
  g_PresserHeightOutOfRange = 1;
  // Texts that would normally be refused; with the out-of-range flags set they are neither checked
  // nor stored.
  form.activeBase = "";
  form.presserBase = "abc";
  EXPECT_EQ(Commit().failedControl, 0);
  EXPECT_EQ(g_ActiveTensionBase, 100);
  EXPECT_EQ(g_PresserHeightBase, 10);
  EXPECT_EQ(g_PatternModified, 0);
}

TEST_F(SewingConditionsTest, ChangedReferencesMarkThePattern) {
  form.activeBase = "120";
  EXPECT_EQ(Commit().failedControl, 0);
  EXPECT_EQ(g_ActiveTensionBase, 120);
  EXPECT_EQ(g_PatternModified, 1);
  // A new tension base also flags the sewing data, while a new presser height, tested below, marks
  // only the pattern.
  EXPECT_EQ(g_SewingDataChanged, 1);

  Reset();
  g_PatternModified = g_SewingDataChanged = 0;
  form.presserBase = "20";
  EXPECT_EQ(Commit().failedControl, 0);
  EXPECT_EQ(g_PresserHeightBase, 20);
  EXPECT_EQ(g_PatternModified, 1);
  EXPECT_EQ(g_SewingDataChanged, 0);
}

TEST_F(SewingConditionsTest, OkWritesTheTwentyFourKeysAndTheRadios) {
  form.sewPitch = "3";
  form.feedSpeedIndex = 20;  // 30 x 10 mm/s
  // Several radios are stored the other way round: save 1 becomes SHOZON 0, cutCopy 1 becomes 0,
  // and dxfSpline, vdtJoin and pfatOffset 0 become 1.
  form.save = 1;
  form.cutCopy = 1;
  form.dxfSpline = 0;
  form.vdtJoin = 0;
  // This one and mcnReset are stored as they stand, 1 as 1.
  form.needleDisplay = 1;
  form.pfatOffset = 0;
  form.mcnReset = 1;
  form.confirmWindow = 1;
  form.addAfter = 1;
  form.presserIncrement = 1;
  form.charHeight = "1.5";
  EXPECT_EQ(Commit().failedControl, 0);
  EXPECT_EQ(g_FeedSpeedDefault, 30);
  // The confirm window, add-after and presser increment radios are inverted too, each 1 giving a
  // global of 0.
  EXPECT_EQ(g_ShowConfirmWindow, 0);
  EXPECT_EQ(g_AddNeedlePointAfter, 0);
  EXPECT_EQ(g_PresserIncrementMode, 0);
  // Values not set above are the defaults from Reset, since the commit writes the whole group and
  // not only what changed.
  const std::pair<const char*, int> keys[] = {
      {"SHOZON", 0},          {"SEWPIT", 3000},      {"GAPPIT", 2400},
      {"JIGPIT", 2000},       {"JIGWIDTH", 10000},   {"SATENPIT", 500},
      {"TATAMIPIT", 500},     {"CUT_COPY_PASTE", 0}, {"TIDPIT", 2000},
      {"TIDWIDTH", 10000},    {"CORNERC", 5000},     {"SUIJIGPIT", 500},
      {"DXFSPL", 1},          {"TUNOANGLE", 160},    {"VDTELMJOIN", 1},
      {"NDLDISPEMPH", 1},     {"MCNRESET", 1},       {"PLT_P1X", -2000000},
      {"PLT_P1Y", -2000000},  {"PLT_P2X", 2000000},  {"PLT_P2Y", 2000000},
      {"PLT_CHR_WIDTH", 185}, {"PLT_CHR_HEIGHT", 1500}, {"PFAT_OFST", 1},
  };
  for (const auto& [key, value] : keys) EXPECT_EQ(Key("NUI_DLG", key), value) << key;
  // The language key is written even when no language was chosen, as 0.
  EXPECT_EQ(Key("LANG", "LANG_SEL"), 0);
  EXPECT_TRUE(boxes.empty());  // no language chosen, no restart message
  // Reopening shows what was stored.
  int language = 0;
  const SewingConditionForm again = sq5::LoadSewingConditionForm(&language);
  // A stored SHOZON of 0 loads as 1, unlike a missing key, which loads as 0.
  EXPECT_EQ(again.save, 1);
  EXPECT_EQ(again.sewPitch, "3.000");
  EXPECT_EQ(again.feedSpeedIndex, 20);
}

TEST_F(SewingConditionsTest, AnotherLanguageAsksForARestartOnce) {
  form.language = 1;
  EXPECT_TRUE(Commit().languageChanged);
  EXPECT_EQ(boxes, std::vector<std::string>{"M532"});
  // The key holds the radio index plus one, which leaves 0 free for no choice: index 1 is stored
  // as 2.
  EXPECT_EQ(Key("LANG", "LANG_SEL"), 2);
  boxes.clear();
  // Loading again also renews languageAtOpen, so the same choice no longer counts as a change.
  form = sq5::LoadSewingConditionForm(&languageAtOpen);
  EXPECT_EQ(form.language, 1);
  EXPECT_FALSE(Commit().languageChanged);
  EXPECT_TRUE(boxes.empty());
}

TEST_F(SewingConditionsTest, UpDownsStepWithinTheirBounds) {
  std::string speed = "2900";
  // A step of -1 raises the speed by 100 and 1 lowers it; the last argument is the upper bound.
  EXPECT_TRUE(sq5::StepSpeedText(nullptr, &speed, -1, 3000));
  EXPECT_EQ(speed, "3000");
  EXPECT_TRUE(sq5::StepSpeedText(nullptr, &speed, -1, 3000));  // at the top: nothing
  EXPECT_EQ(speed, "3000");
  EXPECT_TRUE(sq5::StepSpeedText(nullptr, &speed, 1, 3000));
  EXPECT_EQ(speed, "2900");
  speed = "-5";
  // Bad text is the case that returns false and shows a box; a step stopped at a bound returns
  // true without one.
  EXPECT_FALSE(sq5::StepSpeedText(nullptr, &speed, 1, 3000));
  EXPECT_EQ(boxes, std::vector<std::string>{"M5"});
  std::string pitch = "12.6";
  // The step is given in mm but the bounds in 0.001 mm, so 100 and 12700 are 0.1 and 12.7.
  EXPECT_TRUE(sq5::StepPitchText(nullptr, &pitch, -1, 0.1, 100, 12700));
  EXPECT_EQ(pitch, "12.700");
  EXPECT_TRUE(sq5::StepPitchText(nullptr, &pitch, -1, 0.1, 100, 12700));
  EXPECT_EQ(pitch, "12.700");
  pitch = "0.1";
  EXPECT_TRUE(sq5::StepPitchText(nullptr, &pitch, 1, 0.1, 100, 12700));
  // One step down would reach 0.0, under the bound, so the text stays as typed and is not
  // reformatted.
  EXPECT_EQ(pitch, "0.1");
}

}  // namespace
