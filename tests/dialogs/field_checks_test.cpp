// The common field rules of the parameter dialogs and the current-setting
// block.
#include "dialogs/field_checks.h"

#include <cstring>

#include "tests/dialogs/dialog_fixture.h"
#include "view/view_globals.h"

namespace {

using sq5::FieldReader;
using sq5_test::DialogFixture;

// Exercises the checks that turn typed text into stored values, with the fixture's boxes and
// answers playing the user. One FieldReader stands for one press of OK: it remembers the first
// failed field and whether rounding was already asked, so tests create a new one for each press.
// The remaining tests cover the stateless conversions and the global settings record, which is
// copied and reset as a whole.
class FieldChecksTest : public DialogFixture {};

TEST_F(FieldChecksTest, SpeedsAreStoredAsCodesAndCheckedAgainstTheModel) {
  struct Case {
    const char* text;
    bool ok;
    int code;
    const char* box;
  } cases[] = {
      {"3000", true, 0, nullptr},  // the largest speed is code 0
      {"2500", true, 2500, nullptr},
      {"100", true, 100, nullptr},
      // A refused speed gives the range it must lie in.
      {"99", false, 0, "M24\n(100 - 3000)"},
      {"3001", false, 0, "M24\n(100 - 3000)"},
      {"-200", false, 0, "M24\n(100 - 3000)"},  // a sign passes the class, not the range
      {"", false, 0, "M5"},
      {"12a", false, 0, "M5"},
  };
  for (const Case& c : cases) {
    boxes.clear();
    FieldReader reader;
    // Starting at -1 shows that code 0 for "3000" was really written and is not a leftover.
    int code = -1;
    EXPECT_EQ(reader.Speed(400, c.text, 3000, &code), c.ok) << c.text;
    if (c.ok) {
      EXPECT_EQ(code, c.code) << c.text;
      EXPECT_TRUE(boxes.empty());
      // 0 means that no field has failed.
      EXPECT_EQ(reader.failedField(), 0);
    } else {
      ASSERT_EQ(boxes.size(), 1u) << c.text;
      EXPECT_EQ(boxes[0], c.box) << c.text;
      EXPECT_EQ(reader.failedField(), 400);
    }
  }
}

TEST_F(FieldChecksTest, RoundingIsAskedOncePerPressAndCancelFailsTheField) {
  FieldReader reader;
  int32_t first = 0, second = 0;
  // 1.25 and 2.05 mm are not multiples of 0.1 mm.
  EXPECT_TRUE(reader.Millimetres(408, "1.25", 4, 100, 12700, &first));
  EXPECT_TRUE(reader.Millimetres(427, "2.05", 6, 100, 25400, &second));
  // 1.25 mm is 1250 units and drops to 1200, and 2050 drops to 2000: both go to the multiple of
  // 100 below.
  EXPECT_EQ(first, 1200);
  EXPECT_EQ(second, 2000);
  EXPECT_EQ(boxes, std::vector<std::string>{"C19"});

  boxes.clear();
  // Only the first question gets Cancel; once the queue is empty the fixture answers OK.
  answers = {sq5::kIdCancel};
  FieldReader cancelled;
  EXPECT_FALSE(cancelled.Millimetres(408, "1.25", 4, 100, 12700, &first));
  EXPECT_EQ(cancelled.failedField(), 408);
  // After the first failure the later fields of the press stay silent.
  EXPECT_FALSE(cancelled.Millimetres(427, "x", 6, 100, 25400, &second));
  EXPECT_EQ(boxes, std::vector<std::string>{"C19"});
}

TEST_F(FieldChecksTest, MillimetreFieldsShowTheirOwnRangeMessage) {
  const struct {
    const char* text;
    int code;
    const char* box;
  } cases[] = {
      {"", 4, "M4"},
      {"-1", 4, "M4"},
      {"1,5", 4, "M4"},
      {"13", 4, "M43 0.100 12.700"},
      {"0.05", 10, "M103 0.100 12.700"},
  };
  // The code picks the range message: 4 gives M43, 10 gives M103. "13" is 13000 units, above
  // 12700. "0.05" is 50, below 100; it is no multiple of 0.1 mm either, yet the range box is the
  // only one shown.
  for (const auto& c : cases) {
    boxes.clear();
    FieldReader reader;
    int32_t value = 0;
    EXPECT_FALSE(reader.Millimetres(408, c.text, c.code, 100, 12700, &value)) << c.text;
    EXPECT_EQ(boxes, std::vector<std::string>{c.box}) << c.text;
  }
}

TEST_F(FieldChecksTest, FeedComboAndSpeedCodesMapBothWays) {
  // The index is 50 minus the code, so 30 sits at 20 and 1 at 49. Codes 0 and 50 share index 0,
  // which reads back as 0, so 50 does not survive a round trip.
  EXPECT_EQ(sq5::FeedComboIndex(0), 0);
  EXPECT_EQ(sq5::FeedComboIndex(50), 0);
  EXPECT_EQ(sq5::FeedComboIndex(1), 49);
  EXPECT_EQ(sq5::FeedComboIndex(30), 20);
  EXPECT_EQ(sq5::FeedCodeFromComboIndex(0), 0);
  EXPECT_EQ(sq5::FeedCodeFromComboIndex(49), 1);
  EXPECT_EQ(sq5::FeedCodeFromComboIndex(20), 30);
  EXPECT_EQ(sq5::SpeedFromCode(0, 3000), 3000);
  EXPECT_EQ(sq5::SpeedFromCode(1200, 3000), 1200);
  EXPECT_EQ(sq5::FormatMillimetres(2000), "2.000");
  EXPECT_EQ(sq5::FormatMillimetres(125), "0.125");
}

TEST_F(FieldChecksTest, MessagesAreFilledWithoutUsingTheTextAsAFormat) {
  // 2.25 is exact in binary and a tie at one decimal, so it prints as 2.2. The %s is copied as it
  // stands.
  EXPECT_EQ(sq5::FormatMessage("a %d b %.1f c %s 100%%", {3, 2.25}), "a 3 b 2.2 c %s 100%");
  // A conversion with no value left stays in the text.
  EXPECT_EQ(sq5::FormatMessage("%d %d", {1}), "1 %d");
  EXPECT_EQ(sq5::FormatMessage(nullptr, {1}), "");
}

TEST_F(FieldChecksTest, TheBlockIsOneRecordThatSavesAndRestoresAsAUnit) {
  g_CurrentSewingPitch = 2000;
  g_CurrentFeedSpeed = 30;
  g_KeepTypeOption = 1;
  g_CommandInsertPosition = 3;
  g_MediaDriveWork = 2;
  g_FeedPresserLiftFlags = 0x81;
  // The globals set above are slots of this record, so one assignment captures them together.
  const CurrentSettingBlock saved = g_CurrentSettings;
  // A command insertion overwrites the insertion fields ...
  g_CommandInsertPosition = 1;
  g_CommandParameter = 77;
  g_CurrentFeedSpeed = 5;
  // ... and the copy puts every slot back.
  g_CurrentSettings = saved;
  EXPECT_EQ(g_CommandInsertPosition, 3);
  EXPECT_EQ(g_CommandParameter, 0);
  EXPECT_EQ(g_CurrentFeedSpeed, 30);
  EXPECT_EQ(g_MediaDriveWork, 2);
  EXPECT_EQ(std::memcmp(&saved, &g_CurrentSettings, sizeof saved), 0);
  // The record is 40 slots of four bytes, 160 in all; adding a field breaks this check.
  EXPECT_EQ(sizeof(CurrentSettingBlock), 40 * sizeof(int32_t));
  sq5::ResetCurrentSettingBlock();
  EXPECT_EQ(g_CommandInsertPosition, 0);
  EXPECT_EQ(g_CurrentSewingPitch, 0);
}

}  // namespace
