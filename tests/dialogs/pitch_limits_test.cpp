// The largest sewing pitch and the clamp reversal of the pattern.
#include "dialogs/pitch_limits.h"

#include "tests/dialogs/dialog_fixture.h"

namespace {

using sq5_test::DialogFixture;

// Sets a model limit of 12.7 mm, a sewing pitch of 2.0 mm and a stored largest pitch of 5.0 mm;
// the globals count in 0.001 mm. Typed values are held against the first two, the arrows against
// the stored one.
class PitchLimitsTest : public DialogFixture {
 protected:
  void SetUp() override {
    DialogFixture::SetUp();
    model_.largestPitch = 12.7f;
    g_PitchNormal = 2000;
    g_MaxSewPitch = 5000;
  }
};

TEST_F(PitchLimitsTest, LargestPitchWithinTheModelAndNotBelowTheSewingPitch) {
  const struct {
    const char* text;
    int result;
    const char* box;
  } cases[] = {
      {"", 408, "M4"},
      {"-1", 408, "M4"},
      {"12.8", 408, "M9 0.100 12.700"},
      {"1.9", 408, "M16"},
  };
  for (const auto& c : cases) {
    boxes.clear();
    EXPECT_EQ(sq5::CommitLargestSewingPitch(nullptr, c.text), c.result) << c.text;
    EXPECT_EQ(boxes, std::vector<std::string>{c.box}) << c.text;
    EXPECT_EQ(g_MaxSewPitch, 5000);
  }
  // Above the stored value up to the model's largest pitch by typing.
  EXPECT_EQ(sq5::CommitLargestSewingPitch(nullptr, "12.7"), 0);
  EXPECT_EQ(g_MaxSewPitch, 12700);
}

TEST_F(PitchLimitsTest, TheUpDownCannotRaiseAboveTheStoredValue) {
  std::string text = "4.9";
  EXPECT_TRUE(sq5::StepLargestSewingPitch(nullptr, &text, -1));
  EXPECT_EQ(text, "5.000");
  // The second step up stops at the stored 5000 although the model would allow 12.7, and it still
  // returns true.
  EXPECT_TRUE(sq5::StepLargestSewingPitch(nullptr, &text, -1));
  EXPECT_EQ(text, "5.000");
  EXPECT_TRUE(sq5::StepLargestSewingPitch(nullptr, &text, 1));
  EXPECT_EQ(text, "4.900");
}

TEST_F(PitchLimitsTest, ClampReversalMarksThePatternOnlyWhenChanged) {
  model_.clampReverseAvailable = 0;
  EXPECT_FALSE(sq5::ModelAllowsClampReverse());
  model_.clampReverseAvailable = 1;
  EXPECT_TRUE(sq5::ModelAllowsClampReverse());
  g_ClampReverse = 0;
  sq5::CommitClampReverse(0);
  // Committing the value already held must not mark the pattern.
  EXPECT_EQ(g_PatternModified, 0);
  sq5::CommitClampReverse(1);
  EXPECT_EQ(g_ClampReverse, 1);
  EXPECT_EQ(g_PatternModified, 1);
  // The global outlives this test, so it is put back to 0.
  g_ClampReverse = 0;
}

}  // namespace
