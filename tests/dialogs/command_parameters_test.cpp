// The values of the machine-control commands: combo entries, radio codes,
// typed numbers with their ranges, and the reference-value dialogs whose
// stored parameter is always the increment.
#include "dialogs/command_parameters.h"

#include <cstring>

#include "tests/dialogs/dialog_fixture.h"
#include "view/bar_commands.h"
#include "view/tool_ids.h"
#include "view/view_globals.h"

namespace {

using sq5_test::DialogFixture;
using namespace sq5;

// Drives the value dialogs without their windows: a test sets the globals, asks for the start
// value or limits, commits an input and looks at what was stored, mostly in g_CommandParameter.
// g_SubTool decides where a dialog starts: 0 is an insertion, which begins from defaults, and
// kSubChangeParameter a change, which begins from the stored parameter. The typed-value commits
// return 0 when they store and 400 when they refuse, with the message recorded in boxes. The
// needle index starts at 3, away from the first needle point, because speed commits act
// differently there.
class CommandParametersTest : public DialogFixture {
 protected:
  void SetUp() override {
    DialogFixture::SetUp();
    savedSubTool_ = g_SubTool;
    savedNeedle_ = g_CurNeedleIndex;
    g_SubTool = 0;
    g_CurNeedleIndex = 3;
  }
  void TearDown() override {
    g_SubTool = savedSubTool_;
    g_CurNeedleIndex = savedNeedle_;
    DialogFixture::TearDown();
  }
  static void ForChange() { g_SubTool = kSubChangeParameter; }
  // The whole block, to show that a refused or cancelled dialog leaves it.
  static CurrentSettingBlock Block() { return g_CurrentSettings; }
  // Compares the whole block byte by byte, so a change to a field that the test does not name is
  // noticed as well.
  static bool Same(const CurrentSettingBlock& a, const CurrentSettingBlock& b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
  }

 private:
  int savedSubTool_ = 0, savedNeedle_ = 0;
};

TEST_F(CommandParametersTest, ComboDialogsStartAndStoreByTheirEntries) {
  const struct {
    ComboParameter kind;
    int entries;
    const char* first;
    int parameter;    // the block's value when opened for a change
    int changeIndex;  // the entry selected then
    int pick;         // the entry chosen
    int stored;       // what OK stores
  } cases[] = {
      {ComboParameter::PresserHeight, 255, "  1", 7, 6, 254, 255},
      {ComboParameter::ExternalOutput, 256, "  0", 255, 255, 0, 0},
      {ComboParameter::ExternalInput, 256, "  0", 12, 12, 100, 100},
      {ComboParameter::Delay, 256, "  0", 9, 9, 5, 5},
      {ComboParameter::Colour, 5, "  1", 2, 2, 2, 2},  // colour 3: the command adds 1
      {ComboParameter::Easing, 40, "-0.4", -4, 0, 39, 35},
  };
  // Each kind is opened first for an insertion, where the stored parameter is ignored, and then
  // for a change, where it selects the entry. Entry and value differ by an offset for two kinds:
  // presser height stores entry + 1 (254 gives 255), and easing stores entry - 4 in tenths (39
  // gives 35, shown as 3.5).
  for (const auto& c : cases) {
    const std::vector<std::string> entries = ComboParameterEntries(c.kind);
    ASSERT_EQ(static_cast<int>(entries.size()), c.entries);
    EXPECT_EQ(entries.front(), c.first);
    g_SubTool = 0;
    g_CommandParameter = c.parameter;
    // Easing begins below zero, so its neutral entry "0.0" is number 4, not the first.
    EXPECT_EQ(ComboParameterStartIndex(c.kind), c.kind == ComboParameter::Easing ? 4 : 0);
    ForChange();
    EXPECT_EQ(ComboParameterStartIndex(c.kind), c.changeIndex) << c.first;
    CommitComboParameter(c.kind, c.pick);
    EXPECT_EQ(g_CommandParameter, c.stored) << c.first;
  }
  EXPECT_EQ(ComboParameterEntries(ComboParameter::Easing)[4], "0.0");
  // A stored value outside the list selects the first entry.
  g_CommandParameter = 0;
  // Presser heights start at 1, so a stored 0 would be entry -1.
  EXPECT_EQ(ComboParameterStartIndex(ComboParameter::PresserHeight), 0);
  // Easing for one element starts from the block as a change does.
  g_SubTool = 0;
  g_EasingOption = 1;
  g_CommandParameter = 10;
  // 10 tenths lie 4 entries further down the list, at 14, even though g_SubTool says insertion.
  EXPECT_EQ(ComboParameterStartIndex(ComboParameter::Easing), 14);
}

TEST_F(CommandParametersTest, StopAndMachineStopCodes) {
  EXPECT_EQ(LoadStopChoice().needleBar, 1);  // up
  EXPECT_EQ(LoadStopChoice().presser, 0);
  ForChange();
  const struct {
    int parameter, parameter2, needleBar, presser;
  } loads[] = {{0, 0, 1, 0}, {3, 1, 0, 1}, {3, 2, 2, 1}, {7, 9, 1, 0}};
  // The needle bar comes from the second parameter: 1 gives choice 0, 2 gives choice 2, and other
  // values give 1. The presser choice is 1 only for a first parameter of 3. The pair 7 and 9 is
  // unknown and falls back to the choices of an insertion.
  for (const auto& l : loads) {
    g_CommandParameter = l.parameter;
    g_CommandParameter2 = l.parameter2;
    EXPECT_EQ(LoadStopChoice().needleBar, l.needleBar);
    EXPECT_EQ(LoadStopChoice().presser, l.presser);
  }
  CommitStop({2, 1});  // down, lowest
  EXPECT_EQ(g_CommandParameter2, 2);
  EXPECT_EQ(g_CommandParameter, 3);
  CommitStop({0, 0});
  EXPECT_EQ(g_CommandParameter2, 1);
  EXPECT_EQ(g_CommandParameter, 0);

  // Choices and codes are numbered differently: code 1 is choice 0, code 2 is choice 2, and choice
  // 1 is stored as code 0.
  g_CommandParameter = 1;
  EXPECT_EQ(LoadMachineStopChoice(), 0);
  g_CommandParameter = 2;
  EXPECT_EQ(LoadMachineStopChoice(), 2);
  CommitMachineStop(1);
  EXPECT_EQ(g_CommandParameter, 0);
  g_SubTool = 0;
  EXPECT_EQ(LoadMachineStopChoice(), 1);
}

TEST_F(CommandParametersTest, PresserLiftRowsAreBits) {
  std::array<bool, 8> raised{};
  raised[0] = raised[7] = true;
  CommitPresserLift(raised);
  // Row i is bit i, so rows 0 and 7 give 1 + 128 = 129.
  EXPECT_EQ(g_FeedPresserLiftFlags, 129);
  // An insertion starts with every presser down; a change from the flags.
  EXPECT_EQ(LoadPresserLift(), (std::array<bool, 8>{}));
  ForChange();
  EXPECT_EQ(LoadPresserLift(), raised);
}

TEST_F(CommandParametersTest, TypedNumbersAndTheirMessages) {
  const CurrentSettingBlock before = Block();
  const struct {
    const char* text;
    int result;
    const char* box;
  } rotations[] = {{"", 400, "M5"}, {"-1", 400, "M5"}, {"1.5", 400, "M5"}, {"181", 400, "M470"}};
  // Empty, signed or fractional text is not a whole number and gets message 5; 181 is a number but
  // beyond the range, so it gets message 470.
  for (const auto& c : rotations) {
    boxes.clear();
    EXPECT_EQ(CommitNeedleBarRotation(nullptr, c.text), c.result) << c.text;
    EXPECT_EQ(boxes, std::vector<std::string>{c.box}) << c.text;
    EXPECT_TRUE(Same(Block(), before)) << c.text;
  }
  EXPECT_EQ(CommitNeedleBarRotation(nullptr, "180"), 0);
  EXPECT_EQ(g_CommandParameter, 180);
  // The up-down: the upper arrow raises, 180 is the top.
  std::string text = "179";
  // The step has the sign of the arrow's direction, not of the value: -1 raises the number and 1
  // lowers it. A step that would leave the range returns false and does not alter the text.
  EXPECT_TRUE(StepNeedleBarRotation(nullptr, &text, -1));
  EXPECT_EQ(text, "180");
  boxes.clear();
  EXPECT_FALSE(StepNeedleBarRotation(nullptr, &text, -1));
  EXPECT_EQ(text, "180");
  EXPECT_EQ(boxes, std::vector<std::string>{"M470"});
  text = "0";
  EXPECT_FALSE(StepNeedleBarRotation(nullptr, &text, 1));

  const struct {
    const char* text;
    int result;
    const char* box;
  } speeds[] = {{"", 400, "M5"}, {"-200", 400, "M5"}, {"99", 400, "M24\n(100 - 3000)"}, {"3001", 400, "M24\n(100 - 3000)"}};
  // The sign in "-200" makes it fail as a number before the range is looked at; 99 and 3001 are
  // just outside and get the message with the limits added.
  for (const auto& c : speeds) {
    boxes.clear();
    EXPECT_EQ(CommitSewingSpeedParameter(nullptr, c.text), c.result) << c.text;
    EXPECT_EQ(boxes, std::vector<std::string>{c.box}) << c.text;
  }
}

TEST_F(CommandParametersTest, SpeedsFollowTheElementOnlyAtItsFirstNeedlePoint) {
  g_CurrentSewingSpeed = 1500;
  EXPECT_EQ(SewingSpeedStart(), "1500");
  ForChange();
  g_CommandParameter = 0;
  EXPECT_EQ(SewingSpeedStart(), "3000");  // code 0: the model's largest
  EXPECT_EQ(CommitSewingSpeedParameter(nullptr, "2000"), 0);
  EXPECT_EQ(g_CommandParameter, 2000);
  // The needle index is still 3, so the command takes the speed and the element's own speed stays
  // at 1500.
  EXPECT_EQ(g_CurrentSewingSpeed, 1500);
  g_CurNeedleIndex = 0;
  EXPECT_EQ(CommitSewingSpeedParameter(nullptr, "3000"), 0);
  // The largest speed is stored as code 0, not as 3000, which matches how code 0 was shown above.
  EXPECT_EQ(g_CommandParameter, 0);
  EXPECT_EQ(g_CurrentSewingSpeed, 0);

  g_CommandParameter = 20;
  // The feed speeds run downwards, with entry = 50 - speed: 20 is entry 30, and entry 10 is 40.
  // Entry 0 is the top and is stored as code 0.
  EXPECT_EQ(FeedSpeedStartIndex(), 30);
  CommitFeedSpeedParameter(10);  // shows 40
  EXPECT_EQ(g_CommandParameter, 40);
  EXPECT_EQ(g_CurrentFeedSpeed, 40);
  g_CurNeedleIndex = 2;
  CommitFeedSpeedParameter(0);
  EXPECT_EQ(g_CommandParameter, 0);
  // At needle index 2 only the command changes, so the element keeps the 40 from the commit at
  // index 0.
  EXPECT_EQ(g_CurrentFeedSpeed, 40);
}

TEST_F(CommandParametersTest, ActiveTensionLimitsByModeAndTheStoredIncrement) {
  model_.activeTensionMin = 0;
  model_.activeTensionMax = 200;
  g_ActiveTensionBase = 10;
  g_Active1Mode = 1;
  // g_Active1Mode counts the other way round from the dialog's mode: 1 means mode 0, the
  // increment.
  EXPECT_EQ(ReferenceStartMode(ReferenceParameter::ActiveTension), 0);
  ReferenceShown shown = ShowReference(ReferenceParameter::ActiveTension, 0, 0);
  EXPECT_EQ(shown.reference, 10);
  // In increment mode the limits are the model's less the reference: 0 - 10 = -10 and 200 - 10 =
  // 190. Mode 1 shows the model's limits themselves and needs no room for a sign, hence the
  // shorter length.
  EXPECT_EQ(shown.lower, -10);
  EXPECT_EQ(shown.upper, 190);
  EXPECT_EQ(shown.value, "0");
  EXPECT_EQ(shown.maxLength, 4);
  EXPECT_EQ(
      CommitReferenceValue(nullptr, ReferenceParameter::ActiveTension, 0, 0, "-10", "190", "-7"),
      0);
  EXPECT_EQ(g_CommandParameter, -7);
  EXPECT_EQ(Key("NUI_DLG", "ACTIVE1_MODE"), 0);
  shown = ShowReference(ReferenceParameter::ActiveTension, 1, 0);
  EXPECT_EQ(shown.lower, 0);
  EXPECT_EQ(shown.upper, 200);
  EXPECT_EQ(shown.value, "10");
  EXPECT_EQ(shown.maxLength, 3);
  EXPECT_EQ(
      CommitReferenceValue(nullptr, ReferenceParameter::ActiveTension, 1, 0, "0", "200", "50"), 0);
  // The typed 50 is absolute, and the reference 10 is taken off before storing.
  EXPECT_EQ(g_CommandParameter, 40);
  EXPECT_EQ(g_Active1Mode, 0);
  // The settings file holds the dialog's mode as it is, while the global holds its opposite.
  EXPECT_EQ(Key("NUI_DLG", "ACTIVE1_MODE"), 1);
  EXPECT_EQ(ReferenceStartMode(ReferenceParameter::ActiveTension), 1);
}

TEST_F(CommandParametersTest, ReferenceValueChecksLeaveTheBlockAsItWas) {
  model_.activeTensionMin = -600;
  model_.activeTensionMax = 700;
  g_ActiveTension2Base = 0;
  g_PresserHeightBase = 100;
  const ReferenceShown tension2 = ShowReference(ReferenceParameter::ActiveTension2, 0, 0);
  // The model allows -600 to 700, but the second active tension is cut to -511 to 511 on both
  // sides.
  EXPECT_EQ(tension2.lower, -511);
  EXPECT_EQ(tension2.upper, 511);
  const ReferenceShown presser = ShowReference(ReferenceParameter::PresserIncrement, 0, 0);
  // The presser's absolute range is 0 to 255, so with a reference of 100 the increment runs from
  // -100 to 155.
  EXPECT_EQ(presser.lower, -100);
  EXPECT_EQ(presser.upper, 155);
  const ReferenceShown presserAbsolute = ShowReference(ReferenceParameter::PresserIncrement, 1, 0);
  EXPECT_EQ(presserAbsolute.lower, 0);
  EXPECT_EQ(presserAbsolute.upper, 255);
  EXPECT_EQ(presserAbsolute.value, "100");

  const CurrentSettingBlock before = Block();
  const struct {
    ReferenceParameter kind;
    int mode;
    const char *lower, *upper, *value, *box;
  } refusals[] = {
      {ReferenceParameter::ActiveTension2, 0, "-511", "511", "512", "M557 -511 511"},
      {ReferenceParameter::ActiveTension2, 0, "-511", "511", "", "M273"},
      {ReferenceParameter::ActiveTension2, 0, "-511", "511", "1a", "M273"},
      {ReferenceParameter::PresserIncrement, 1, "0", "255", "-5", "M5"},
      {ReferenceParameter::PresserIncrement, 1, "0", "255", "", "M5"},
      {ReferenceParameter::PresserIncrement, 0, "-100", "155", "156", "M479 -100 155"},
      {ReferenceParameter::ActiveTension, 0, "-10", "190", "-11", "M300 -10 190"},
  };
  // Where a sign is allowed, text that is no number gets message 273; in the absolute presser
  // mode, which takes no sign, it gets message 5. A number out of range gets the message of its
  // own kind, with the limits.
  for (const auto& c : refusals) {
    boxes.clear();
    EXPECT_EQ(CommitReferenceValue(nullptr, c.kind, c.mode, 0, c.lower, c.upper, c.value), 400)
        << c.value;
    EXPECT_EQ(boxes, std::vector<std::string>{c.box}) << c.value;
    EXPECT_TRUE(Same(Block(), before)) << c.value;
  }
  // A refused commit must not save the chosen mode either.
  EXPECT_FALSE(FileHoldsKey("NUI_DLG", "ACTIVE2_MODE"));
  // The presser increment keeps its mode for this input only.
  g_PresserIncrementMode = 1;
  EXPECT_EQ(
      CommitReferenceValue(nullptr, ReferenceParameter::PresserIncrement, 1, 0, "0", "255", "120"),
      0);
  EXPECT_EQ(g_CommandParameter, 20);
  EXPECT_EQ(g_PresserIncrementMode, 1);
  // The second active tension takes its reference from the tension in
  // force at the command's place.
  g_ActiveTension2Base = 5;
  // The reference is the base plus the tension passed in, 5 + 30 = 35. Committing 40 therefore
  // stores 5.
  EXPECT_EQ(ShowReference(ReferenceParameter::ActiveTension2, 1, 30).value, "35");
  EXPECT_EQ(
      CommitReferenceValue(nullptr, ReferenceParameter::ActiveTension2, 1, 30, "-511", "511", "40"),
      0);
  EXPECT_EQ(g_CommandParameter, 5);
  EXPECT_EQ(Key("NUI_DLG", "ACTIVE2_MODE"), 1);
}

TEST_F(CommandParametersTest, FixedRangesAndTheDetectionWidth) {
  EXPECT_EQ(ShowFixedRange(FixedParameter::Option1).lower, -255);
  EXPECT_EQ(ShowFixedRange(FixedParameter::Option1).maxLength, 4);
  EXPECT_EQ(ShowFixedRange(FixedParameter::Option2).upper, 511);
  const struct {
    FixedParameter kind;
    const char *lower, *upper, *value;
    int result;
    const char* box;
  } cases[] = {
      {FixedParameter::Option1, "-255", "255", "-255", 0, nullptr},
      {FixedParameter::Option1, "-255", "255", "255", 0, nullptr},
      {FixedParameter::Option1, "-255", "255", "-256", 400, "M559 -255 255"},
      {FixedParameter::Option1, "-255", "255", "", 400, "M273"},
      {FixedParameter::Option2, "0", "511", "-1", 400, "M5"},
      {FixedParameter::Option2, "0", "511", "512", 400, "M560 0 511"},
      {FixedParameter::Thickness, "0", "511", "511", 0, nullptr},
      {FixedParameter::Thickness, "0", "511", "x", 400, "M5"},
      {FixedParameter::Thickness, "0", "511", "600", 400, "M558 0 511"},
  };
  for (const auto& c : cases) {
    boxes.clear();
    // 77 is a marker that no case enters, so finding it afterwards shows that a refusal wrote
    // nothing.
    g_CommandParameter = 77;
    EXPECT_EQ(CommitFixedRange(nullptr, c.kind, c.lower, c.upper, c.value, 2), c.result) << c.value;
    if (c.box == nullptr) {
      EXPECT_TRUE(boxes.empty());
      EXPECT_EQ(g_CommandParameter, std::atoi(c.value));
    } else {
      EXPECT_EQ(boxes, std::vector<std::string>{c.box}) << c.value;
      EXPECT_EQ(g_CommandParameter, 77);
    }
  }
  EXPECT_EQ(g_CommandParameter2, 3);  // width entry 2 shows 3
  ForChange();
  g_CommandParameter2 = 2;
  // Widths count from 1 and entries from 0, so a stored 2 is entry 1. The 9 matches no entry and
  // selects the first.
  EXPECT_EQ(ThicknessWidthStartIndex(), 1);
  g_CommandParameter2 = 9;
  EXPECT_EQ(ThicknessWidthStartIndex(), 0);
  g_CommandParameter = 300;
  EXPECT_EQ(ShowFixedRange(FixedParameter::Thickness).value, "300");
}

}  // namespace
