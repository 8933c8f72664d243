// The field rules of the edit-size, management-information and
// layer-alignment dialogs.
#include "dialogs/operation_fields.h"

#include <cstring>

#include "tests/dialogs/dialog_fixture.h"

namespace {

using sq5_test::DialogFixture;

// Drives the commit functions with plain texts and nullptr as the first argument, so no dialog has
// to be opened. A commit returns 0 when it accepts, otherwise the id of the control at fault, and
// its results land in globals. The tests therefore preset those globals and check that a refusal
// leaves them alone. The edit area is saved and put back around each test.
class OperationFieldsTest : public DialogFixture {
 protected:
  void SetUp() override {
    // The base setup resets all state, so it has to run before the area is saved and given its
    // known values.
    DialogFixture::SetUp();
    for (int i = 0; i < 4; ++i) saved_[i] = g_EditArea[i];
    g_EditArea[0] = g_EditArea[1] = 1000;
    g_EditArea[2] = g_EditArea[3] = -1000;
  }
  void TearDown() override {
    for (int i = 0; i < 4; ++i) g_EditArea[i] = saved_[i];
    DialogFixture::TearDown();
  }

 private:
  int32_t saved_[4];
};

TEST_F(OperationFieldsTest, EditAreaFieldsAreCheckedInOrder) {
  const struct {
    std::array<std::string, 4> texts;
    int control;
    const char* box;
  } cases[] = {
      {{"", "1", "-1", "-1"}, 400, "M4"},
      {{"1", "1.", "-1", "-1"}, 408, "M235"},
      {{"1", "1", "a", "-1"}, 411, "M235"},
      {{"1", "1", "-1", "-1.0001"}, 413, "M234"},
  };
  // Controls 400, 408, 411 and 413 follow the order of the four texts. An empty text gives M4, a
  // letter or a bare trailing point M235, and a fourth decimal M234.
  for (const auto& c : cases) {
    boxes.clear();
    EXPECT_EQ(sq5::CommitEditArea(nullptr, c.texts), c.control) << c.box;
    EXPECT_EQ(boxes, std::vector<std::string>{c.box});
    EXPECT_EQ(g_EditArea[0], 1000);
  }
}

TEST_F(OperationFieldsTest, EditAreaIsStoredInMicrons) {
  EXPECT_EQ(sq5::CommitEditArea(nullptr, {"-10.5", "20", "10.125", "-5"}), 0);
  EXPECT_TRUE(boxes.empty());
  EXPECT_EQ(g_EditArea[0], -10500);
  EXPECT_EQ(g_EditArea[1], 20000);
  EXPECT_EQ(g_EditArea[2], 10125);
  EXPECT_EQ(g_EditArea[3], -5000);
}

TEST_F(OperationFieldsTest, EditAreaBeyondTheSystemRangeFocusesTheCorner) {
  // The second text is the one out of range, so its control 408 is returned and the area keeps its
  // old value.
  EXPECT_EQ(sq5::CommitEditArea(nullptr, {"-10", "99999999", "10", "-10"}), 408);
  EXPECT_EQ(boxes, std::vector<std::string>{"M1"});
  EXPECT_EQ(g_EditArea[1], 1000);
}

TEST_F(OperationFieldsTest, ManagementFieldsRefuseCommas) {
  std::snprintf(g_PatternComment, sizeof g_PatternComment, "old");
  EXPECT_EQ(sq5::CommitManagementInfo(nullptr, "a,b", "me", "you"), 400);
  EXPECT_EQ(sq5::CommitManagementInfo(nullptr, "ab", "m,e", "you"), 408);
  EXPECT_EQ(sq5::CommitManagementInfo(nullptr, "ab", "me", ",you"), 420);
  EXPECT_EQ(boxes, (std::vector<std::string>{"M270", "M270", "M270"}));
  EXPECT_STREQ(g_PatternComment, "old");
  EXPECT_EQ(g_PatternModified, 0);
  // An empty comment is accepted and clears the old one; this successful commit also sets the
  // modified flag.
  EXPECT_EQ(sq5::CommitManagementInfo(nullptr, "", "me", "you"), 0);
  EXPECT_STREQ(g_PatternComment, "");
  EXPECT_STREQ(g_CreatedBy, "me");
  EXPECT_STREQ(g_UpdatedBy, "you");
  EXPECT_EQ(g_PatternModified, 1);
}

TEST_F(OperationFieldsTest, LayerAlignmentRoundsToTheResolution) {
  // Resolution 0.1 mm = 100 units; the first layer is 300 x 200 mm.
  const struct {
    const char *x, *y;
    std::deque<int> answers;
    int result;
    std::vector<std::string> boxes;
    IntPoint request;
  } cases[] = {
      {"0.05", "0", {sq5::kIdOk}, 0, {"C19"}, {0, 0}},
      {"0.0001", "0", {}, 0, {}, {0, 0}},  // 0 at the conversion, no question
      {"1.25", "-2.35", {sq5::kIdOk, sq5::kIdOk}, 0, {"C19", "C19"}, {12, -23}},
      {"1.25", "0", {sq5::kIdCancel}, 1047, {"C19"}, {7, 7}},
      {"300", "-200", {}, 0, {}, {3000, -2000}},
      {"300.1", "0", {}, 1047, {"M508"}, {7, 7}},
      {"0", "200.1", {}, 1048, {"M508"}, {7, 7}},
      {"", "0", {}, 1047, {"M235"}, {7, 7}},
      {"1", "1.", {}, 1048, {"M235"}, {7, 7}},
  };
  // The request counts resolution steps, not microns: 1.25 mm is 1250 units, and 1250 / 100 gives
  // 12; -2.35 mm gives -23, so the fraction is cut toward zero. Both limits are inclusive: 300
  // passes and 300.1 is refused. Here the rounding question comes once per field, hence two C19
  // boxes for two uneven values.
  for (const auto& c : cases) {
    boxes.clear();
    answers = c.answers;
    // 7, 7 is a marker that must survive each refused case.
    g_Layer2OffsetRequest = IntPoint{7, 7};
    EXPECT_EQ(sq5::CommitLayerAlignment(nullptr, c.x, c.y, 100, 300000.0, 200000.0), c.result)
        << c.x << " " << c.y;
    EXPECT_EQ(boxes, c.boxes) << c.x << " " << c.y;
    EXPECT_EQ(g_Layer2OffsetRequest.x, c.request.x) << c.x;
    EXPECT_EQ(g_Layer2OffsetRequest.y, c.request.y) << c.y;
  }
}

TEST_F(OperationFieldsTest, AlignmentUpDownStepsOneMillimetre) {
  std::string text = "1.5";
  // The step runs against the sign of the delta: -1 raises 1.5 to 2.500 and 1 lowers it again.
  EXPECT_TRUE(sq5::StepAlignmentField(nullptr, &text, -1));
  EXPECT_EQ(text, "2.500");
  EXPECT_TRUE(sq5::StepAlignmentField(nullptr, &text, 1));
  EXPECT_EQ(text, "1.500");
  text = "16384";
  // 16384 is refused even though this delta would lower it.
  EXPECT_FALSE(sq5::StepAlignmentField(nullptr, &text, 1));
  EXPECT_EQ(boxes, std::vector<std::string>{"M20"});
  text = "";
  // An empty field counts as handled and stays empty instead of becoming a number.
  EXPECT_TRUE(sq5::StepAlignmentField(nullptr, &text, 1));
  EXPECT_EQ(text, "");
}

}  // namespace
