// The core of the PLT input dialog: initial values, the needle-drop
// controls, the checks and the storing of OK, and the page previews.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/current_setting_block.h"
#include "app/editor_globals.h"
#include "exchange/plt_input.h"
#include "platform/message_box.h"
#include "tests/support/reset_all_state.h"

namespace {

using namespace sq5;

// Checks the dialog's logic without a window: a test takes the initial values for the two-stroke
// plot, edits them as a user would, and passes them through Accept, which works out the enables
// before the checks and the storing run. Message boxes end in shown_ and are answered with
// answer_, so refusals and confirmations can be compared as text. Settings live in globals, which
// is why state is reset both before and after each test.
class PltInputTest : public ::testing::Test {
 protected:
  void SetUp() override {
    sq5_test::ResetAllState();
    // Every message reads as its own index, so an expected "M4" names the table entry directly.
    // Entries 48 and 96 also carry placeholders; 96 filled with 0 and 180 gives "M96 0 180".
    for (int k = 0; k < 200; ++k)
      texts_.push_back("M" + std::to_string(k) + (k == 96 ? " %d %d" : k == 48 ? " %.3f %.3f" : ""));
    // The pointers refer to the strings' own buffers, so this loop must come after texts_ is
    // complete: a later push_back could move the strings and leave the table dangling.
    for (std::string& t : texts_) table_.push_back(t.data());
    g_MessageTable = table_.data();
    g_ConfirmTable = table_.data();
    // The handler captures this fixture, so TearDown has to put the previous one back before the
    // object is gone.
    previous_ = SetMessageBoxHandler([this](void*, const std::string& text, const std::string&, int) {
      shown_.push_back(text);
      return answer_;
    });
    // Strokes on pages 1 and 3 only, leaving page 2 as an empty page in between.
    plot_.shapes = {HpglShape{1, 1, {{0, 0}, {100, 0}}}, HpglShape{1, 3, {{0, 50}, {100, 50}}}};
  }
  void TearDown() override {
    SetMessageBoxHandler(previous_);
    sq5_test::ResetAllState();
  }
  int Accept(const PltInputValues& v, PltChoices* choices, int* failed) {
    const PltInputEnables enables = EnableNeedleDropControls(9, v, PltInputEnables{});
    return AcceptPltInput(nullptr, v, enables, limits_, choices, failed);
  }

  std::vector<std::string> texts_;
  std::vector<char*> table_;
  MessageBoxHandler previous_;
  std::vector<std::string> shown_;
  int answer_ = kIdOk;
  PltPlot plot_;
  PltInputLimits limits_{100, 12700, 2500, 3000};
};

TEST_F(PltInputTest, InitialValuesAndEnables) {
  g_PltInputOrigin = 1;
  g_PltReorder = 1;
  g_NeedleJudgementAngle = 150;
  const PltInputValues v = InitialPltInputValues(plot_, limits_);
  EXPECT_EQ(v.inputOrigin, 1);
  EXPECT_EQ(v.reorder, 1);
  EXPECT_EQ(v.pitchText, "3.000");
  EXPECT_EQ(v.speedText, "2500");
  EXPECT_EQ(v.angleText, "150");
  EXPECT_EQ(v.ticked, (std::vector<bool>{true, true, true}));  // page 2 draws nothing
  PltInputValues w = v;
  w.needleDrops = 1;
  PltInputEnables e = EnableNeedleDropControls(9, w, {});
  EXPECT_FALSE(e.pitch || e.speed || e.angle || e.polylineRadios);
  w.needleDrops = 0;
  w.shapePointNeedle = 1;
  // needleDrops is 0 for on and 1 for off, the reverse of what the name suggests.
  e = EnableNeedleDropControls(0, w, e);
  EXPECT_TRUE(e.pitch && e.speed && e.angle && e.polylineRadios);
  // The values in w are the same in both calls; the control number alone turns the angle off (2)
  // or on again (3).
  EXPECT_FALSE(EnableNeedleDropControls(2, w, e).angle);
  EXPECT_TRUE(EnableNeedleDropControls(3, w, EnableNeedleDropControls(2, w, e)).angle);
}

// Each refused row spoils one field. An angle of -1 gets the same message as an empty one, while
// 181 gets the message with the range.
TEST_F(PltInputTest, OkChecksThenStores) {
  struct Case {
    const char* pitch;
    const char* speed;
    const char* angle;
    int failed;
    std::vector<std::string> shown;
  } cases[] = {
      {"", "2000", "160", kPltPitch, {"M4"}},
      {"2.0x", "2000", "160", kPltPitch, {"M4"}},
      {"2.5", "", "160", kPltSpeed, {"M5"}},
      // A refused speed names the range the model takes.
      {"2.5", "99", "160", kPltSpeed, {"M24\n(100 - 2500)"}},
      {"2.5", "2501", "160", kPltSpeed, {"M24\n(100 - 2500)"}},
      {"2.5", "2000", "", kPltAngle, {"M5"}},
      {"2.5", "2000", "-1", kPltAngle, {"M5"}},
      {"2.5", "2000", "181", kPltAngle, {"M96 0 180"}},
      {"2.5", "2000", "180", 0, {}},
  };
  for (const Case& c : cases) {
    shown_.clear();
    PltInputValues v = InitialPltInputValues(plot_, limits_);
    v.shapePointNeedle = 1;
    v.pitchText = c.pitch;
    v.speedText = c.speed;
    v.angleText = c.angle;
    PltChoices choices;
    // Starts at -1 so that the accepted row proves that 0 is written, not merely left over.
    int failed = -1;
    const int result = Accept(v, &choices, &failed);
    EXPECT_EQ(failed, c.failed) << c.pitch << " " << c.speed << " " << c.angle;
    EXPECT_EQ(result != 0, c.failed != 0);
    EXPECT_EQ(shown_, c.shown) << c.pitch << " " << c.speed << " " << c.angle;
  }
  EXPECT_EQ(g_CurrentSewingPitch, 2500);
  EXPECT_EQ(g_CurrentSewingSpeed, 2000);
  // Only the last row has the angle 180, so this value shows that the accepted row was stored; 180
  // itself is still in range.
  EXPECT_EQ(g_NeedleJudgementAngle, 180);
  EXPECT_EQ(g_ShapePointNeedleMode, 1);
}

TEST_F(PltInputTest, PitchRoundedToTheResolutionAfterConfirmation) {
  limits_.minPitch = 300;
  PltInputValues v = InitialPltInputValues(plot_, limits_);
  v.pitchText = "2.5";
  PltChoices choices;
  int failed = 0;
  ASSERT_EQ(Accept(v, &choices, &failed), 0);
  EXPECT_EQ(shown_, std::vector<std::string>{"M19"});
  // 2.5 is 2500 thousandths, which is no multiple of 300; 8 x 300 = 2400 is taken.
  EXPECT_EQ(choices.pitch, 2400);
  // Refused: the dialog stays open at the pitch.
  shown_.clear();
  answer_ = kIdCancel;
  EXPECT_EQ(Accept(v, &choices, &failed), 1);
  EXPECT_EQ(failed, kPltPitch);
}

TEST_F(PltInputTest, WithoutNeedleDropsNothingIsChecked) {
  PltInputValues v = InitialPltInputValues(plot_, limits_);
  v.needleDrops = 1;
  v.pitchText = "nonsense";
  v.inputOrigin = 1;
  // A marker value: it must survive, since the unreadable pitch text is neither checked nor
  // stored.
  g_CurrentSewingPitch = 1234;
  PltChoices choices;
  int failed = 0;
  ASSERT_EQ(Accept(v, &choices, &failed), 0);
  EXPECT_TRUE(shown_.empty());
  EXPECT_EQ(g_PltNeedleDrops, 1);
  EXPECT_EQ(g_PltInputOrigin, 1);
  EXPECT_EQ(g_CurrentSewingPitch, 1234);
  EXPECT_EQ(choices.pages, (std::vector<int>{1, 2, 3}));
}

TEST_F(PltInputTest, NoPageTickedKeepsTheDialogOpen) {
  PltInputValues v = InitialPltInputValues(plot_, limits_);
  v.ticked.assign(3, false);
  v.reorder = 1;
  PltChoices choices;
  int failed = -1;
  EXPECT_EQ(Accept(v, &choices, &failed), 1);
  // The result refuses, yet no control is named and no message appears, so a caller cannot rely on
  // failed alone.
  EXPECT_EQ(failed, 0);
  EXPECT_TRUE(shown_.empty());
  EXPECT_EQ(g_PltReorder, 1);  // stored already
  // Index 2 stands for page 3, as ticked counts from 0 and pages from 1.
  v.ticked[2] = true;
  ASSERT_EQ(Accept(v, &choices, &failed), 0);
  EXPECT_EQ(choices.pages, std::vector<int>{3});
}

TEST_F(PltInputTest, Previews) {
  g_CurrentSewingPitch = 777;
  const std::vector<PltPreview> previews = MakePltPreviews(plot_);
  EXPECT_EQ(g_CurrentSewingPitch, 777);  // the previews leave the pitch alone
  ASSERT_EQ(previews.size(), 3u);
  // Page 2 draws nothing: grey.
  EXPECT_EQ(std::count(previews[1].black.begin(), previews[1].black.end(), 1), 0);
  // Page 1: the line y = 0 of a 100 x 50 plot, scale 1.9, centred
  // vertically (offset 48): row 100 - (-95) - 48 = 147, columns 5 to 195.
  for (int column = 5; column <= 195; ++column) EXPECT_TRUE(previews[0].At(column, 147)) << column;
  // One column left of the stroke and one row above it stay white, which pins its start and its
  // upper edge.
  EXPECT_FALSE(previews[0].At(4, 147));
  EXPECT_FALSE(previews[0].At(100, 146));
  // Page 3: the line y = 50 lies 95 rows higher.
  EXPECT_TRUE(previews[2].At(100, 52));
  // A plot of a single point shows it at the centre.
  PltPlot point;
  // A lone point has no width or height to derive a scale from, and lies off the origin to show
  // that centring happens.
  point.points = {PltPointGroup{1, {{500, -300}}}};
  const std::vector<PltPreview> single = MakePltPreviews(point);
  ASSERT_EQ(single.size(), 1u);
  EXPECT_TRUE(single[0].At(100, 100));
  EXPECT_EQ(std::count(single[0].black.begin(), single[0].black.end(), 1), 1);
  EXPECT_TRUE(MakePltPreviews(PltPlot{}).empty());
}

}  // namespace
