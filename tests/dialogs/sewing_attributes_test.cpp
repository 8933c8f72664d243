// The sewing-attribute rules: start values, the messages and focus of bad
// fields, the slots written, and nothing written before the last check.
#include "dialogs/sewing_attributes.h"

#include <cstring>

#include "tests/dialogs/dialog_fixture.h"

namespace {

using sq5::AttributeDialog;
using sq5::AttributeForm;
using sq5::AttributeInputs;
using sq5_test::DialogFixture;

// The tests share one path: OpenAttributeForm fills a form from the default globals set here and
// from the inputs, the test overrides some controls, and CommitAttributeForm returns 0 or the
// control to focus. Control numbers are reused between dialogs, so 400 is a pitch in one and a
// count or radius in another. Lengths in the globals are in 0.001 mm, so 2000 is 2.0 mm.
class SewingAttributesTest : public DialogFixture {
 protected:
  void SetUp() override {
    DialogFixture::SetUp();
    g_PitchNormal = 2000;
    g_PitchFeed = 2400;
    g_PitchZigzag = g_PitchStaggered = 2000;
    g_WidthZigzag = g_WidthStaggered = 10000;
    g_PitchSatin = g_PitchTatami = g_PitchHorizontalZigzag = 500;
    g_CornerRadius = 5000;
    g_FeedSpeedDefault = 50;
  }
  // Opens a form, changes some texts and choices, commits it.
  int Commit(AttributeDialog dialog, std::map<int, std::string> texts,
             std::map<int, int> choices = {}, AttributeInputs inputs = {}) {
    // Controls the caller does not name keep their start values, so a case with empty maps commits
    // the dialog exactly as it opened.
    AttributeForm form = sq5::OpenAttributeForm(dialog, inputs);
    for (auto& [control, text] : texts) form.texts[control] = text;
    for (auto& [control, choice] : choices) form.choices[control] = choice;
    // The options count as enabled only when the inputs allow them, which is what the Normal cases
    // with and without normalOptions rely on.
    form.optionsEnabled = inputs.normalOptions;
    // Emptied here so that boxes afterwards holds only what this one commit showed.
    boxes.clear();
    last = form;
    const int result = sq5::CommitAttributeForm(nullptr, dialog, &form, inputs);
    // Kept after the commit because the commit may rewrite a text, as the corner radius does.
    last = form;
    return result;
  }
  AttributeForm last;
};

TEST_F(SewingAttributesTest, BadFieldsShowTheirMessageAndWriteNothing) {
  AttributeInputs backTack;
  // With three needle points the count must stay below 3: both "3" and "0" give M35, while "x"
  // fails earlier as no number.
  backTack.needleCount = 3;
  AttributeInputs offset;
  // The offset default of 100 is 0.1 mm and the lower bound in these cases, so 0.05 is refused.
  offset.offsetDefault = 100;
  const struct {
    AttributeDialog dialog;
    std::map<int, std::string> texts;
    std::map<int, int> choices;
    AttributeInputs inputs;
    int control;
    const char* box;
  } cases[] = {
      {AttributeDialog::Normal, {{400, ""}}, {}, {}, 400, "M4"},
      {AttributeDialog::Normal, {{408, ""}}, {}, {}, 408, "M5"},
      {AttributeDialog::Normal, {{400, "12.8"}}, {}, {}, 400, "M48"},
      {AttributeDialog::Normal, {{408, "99"}}, {}, {}, 408, "M24\n(100 - 3000)"},
      {AttributeDialog::Zigzag, {{400, "25.5"}}, {}, {}, 400, "M45 0.100 25.400"},
      {AttributeDialog::Zigzag, {{408, "12.8"}}, {}, {}, 408, "M103 0.100 12.700"},
      {AttributeDialog::Zigzag, {{420, "3001"}}, {}, {}, 420, "M24\n(100 - 3000)"},
      {AttributeDialog::Satin, {{400, "12.8"}}, {}, {}, 400, "M46 0.100 12.700"},
      {AttributeDialog::Tatami, {{408, "0.05"}}, {}, {}, 408, "M43 0.100 12.700"},
      {AttributeDialog::Staggered, {{400, "25.5"}}, {}, {}, 400, "M274 0.100 25.400"},
      {AttributeDialog::Staggered, {{408, "25.5"}}, {}, {}, 408, "M275 0.100 25.400"},
      {AttributeDialog::HZigzag, {{1002, "13"}}, {}, {}, 1002, "M488 0.100 12.700"},
      {AttributeDialog::BackTack, {{400, "3"}}, {}, backTack, 400, "M35"},
      {AttributeDialog::BackTack, {{400, "0"}}, {}, backTack, 400, "M35"},
      {AttributeDialog::BackTack, {{400, "x"}}, {}, backTack, 400, "M5"},
      {AttributeDialog::Multiple, {{408, "21"}}, {}, offset, 408, "M40"},
      {AttributeDialog::Multiple, {{408, "0"}}, {}, offset, 408, "M40"},
      {AttributeDialog::Multiple, {{400, "256.1"}}, {}, offset, 400, "M105"},
      {AttributeDialog::Offset, {{400, "0.05"}}, {}, offset, 400, "M104"},
      {AttributeDialog::Feed, {{400, "20.1"}}, {}, {}, 400, "M44 0.100 20.000"},
      {AttributeDialog::Repeat, {{400, "101"}}, {}, {}, 400, "M302 1 100"},
      {AttributeDialog::Repeat, {{400, "0"}}, {}, {}, 400, "M302 1 100"},
      {AttributeDialog::Corner, {{400, "0.0999"}}, {}, {}, 400, "M276"},
      {AttributeDialog::Corner, {{400, "5."}}, {}, {}, 400, "M235"},
      {AttributeDialog::Corner, {{400, "-5"}}, {}, {}, 400, "M4"},
  };
  for (const auto& c : cases) {
    // Every case starts from a reset block, so nothing carries over from the case before.
    sq5::ResetCurrentSettingBlock();
    const CurrentSettingBlock before = g_CurrentSettings;
    EXPECT_EQ(Commit(c.dialog, c.texts, c.choices, c.inputs), c.control) << c.box;
    EXPECT_EQ(boxes, std::vector<std::string>{c.box});
    // Comparing the whole block catches any slot written before the failing check, not only the
    // one that belongs to the bad field.
    EXPECT_EQ(std::memcmp(&before, &g_CurrentSettings, sizeof before), 0) << c.box;
  }
}

TEST_F(SewingAttributesTest, ConfirmedDialogsWriteTheirSlots) {
  // 25.4 and 3000 are the upper ends of their ranges and must be accepted.
  EXPECT_EQ(Commit(AttributeDialog::Zigzag, {{400, "25.4"}, {408, "3"}, {420, "3000"}},
                   {{382, 1}, {384, 1}}),
            0);
  EXPECT_EQ(g_CurrentZigzagPitch, 25400);
  EXPECT_EQ(g_CurrentZigzagWidth, 3000);
  EXPECT_EQ(g_CurrentZigzagDirection, 1);
  EXPECT_EQ(g_CurrentZigzagBaseLine, 1);
  EXPECT_EQ(g_CurrentSewingSpeed, 0);  // the largest speed is code 0

  // Staggered sewing shares the width slot with zigzag, so the 3000 stored above is replaced by
  // 25400. Its choice 1 is stored as kind 2.
  EXPECT_EQ(Commit(AttributeDialog::Staggered, {{408, "25.4"}, {420, "1500"}}, {{384, 1}}), 0);
  EXPECT_EQ(g_CurrentZigzagWidth, 25400);
  EXPECT_EQ(g_CurrentStaggerKind, 2);
  EXPECT_EQ(g_CurrentSewingSpeed, 1500);

  // Here 400 is the tatami pitch and 408 the sewing pitch, and each goes to its own slot.
  EXPECT_EQ(Commit(AttributeDialog::Tatami, {{400, "1"}, {408, "3"}}), 0);
  EXPECT_EQ(g_CurrentTatamiPitch, 1000);
  EXPECT_EQ(g_CurrentSewingPitch, 3000);

  EXPECT_EQ(Commit(AttributeDialog::HZigzag, {{1005, "2000"}}, {{1007, 1}}), 0);
  // The test leaves the pitch text alone, so the default of 500 comes back through the form.
  EXPECT_EQ(g_CurrentHZigzagPitch, 500);
  EXPECT_EQ(g_CurrentHZigzagOption, 1);

  EXPECT_EQ(Commit(AttributeDialog::Feed, {{400, "5"}}, {{414, 20}}), 0);
  EXPECT_EQ(g_CurrentFeedPitch, 5000);
  // The speed list counts down from 50, so entry 20 stands for 50 - 20 = 30.
  EXPECT_EQ(g_CurrentFeedSpeed, 30);

  EXPECT_EQ(Commit(AttributeDialog::Repeat, {}), 0);
  // No text was changed, so 5 is the count the dialog opens with.
  EXPECT_EQ(g_CurrentRepeatCount, 5);

  EXPECT_EQ(Commit(AttributeDialog::Corner, {{400, "1.23456"}}), 0);
  // Digits past the third decimal are cut: 1.23456 becomes 1234, and the form text is rewritten to
  // 1.234 to match the stored value.
  EXPECT_EQ(g_CornerArcRadius, 1234);
  EXPECT_EQ(last.texts.at(400), "1.234");
}

TEST_F(SewingAttributesTest, NormalSewingOptionsOnlyWhenTheShapeAllowsThem) {
  // A known start angle, so that a commit that ignores the angle can be told from one that writes
  // it.
  g_NormalJudgeAngle = 160;
  AttributeInputs options;
  options.normalOptions = true;
  // Greyed options: any angle text is ignored and the options stay.
  EXPECT_EQ(Commit(AttributeDialog::Normal, {{1322, "999"}}, {{382, 1}, {384, 1}}), 0);
  EXPECT_EQ(g_NormalPitchDivision, 0);
  EXPECT_EQ(g_NormalShapePointMode, 0);
  EXPECT_EQ(g_CurrentSewingPitch, 2000);
  // "At every shape point": the angle is ignored.
  EXPECT_EQ(Commit(AttributeDialog::Normal, {{1322, "abc"}}, {{382, 1}, {384, 0}}, options), 0);
  // The division choice is taken although the angle text is "abc", and the angle keeps its 160.
  EXPECT_EQ(g_NormalPitchDivision, 1);
  EXPECT_EQ(g_NormalJudgeAngle, 160);
  // "By angle": 181 and a minus sign are refused, 90 is taken.
  EXPECT_EQ(Commit(AttributeDialog::Normal, {{1322, "181"}}, {{384, 1}}, options), 1322);
  EXPECT_EQ(boxes, std::vector<std::string>{"M96 0 180"});
  EXPECT_EQ(Commit(AttributeDialog::Normal, {{1322, "-1"}}, {{384, 1}}, options), 1322);
  // The minus sign already fails as a number, so this is M5 and not the range message M96.
  EXPECT_EQ(boxes, std::vector<std::string>{"M5"});
  EXPECT_EQ(Commit(AttributeDialog::Normal, {{1322, "90"}}, {{384, 1}}, options), 0);
  EXPECT_EQ(g_NormalJudgeAngle, 90);
  EXPECT_EQ(g_NormalShapePointMode, 1);
}

TEST_F(SewingAttributesTest, BackTackStartsFromThePickedElementAndKeepsFreeEnds) {
  AttributeInputs in;
  // The opening count follows the needle count: 3 needle points give 2 and 10 give 4. Speed code 0
  // opens as 3000, the largest speed.
  in.needleCount = 3;
  in.speedCode = 0;
  AttributeForm form = sq5::OpenAttributeForm(AttributeDialog::BackTack, in);
  EXPECT_EQ(form.texts.at(400), "2");
  EXPECT_EQ(form.texts.at(408), "3000");
  EXPECT_EQ(form.choice(382), 1);  // the end
  in.needleCount = 10;
  in.speedCode = 1200;
  form = sq5::OpenAttributeForm(AttributeDialog::BackTack, in);
  EXPECT_EQ(form.texts.at(400), "4");
  EXPECT_EQ(form.texts.at(408), "1200");
  in.backTackEnds = 2;  // the end already carries one
  // With the end taken, choices 2 and 1 are both refused at control 382; only choice 0 goes
  // through below.
  EXPECT_EQ(Commit(AttributeDialog::BackTack, {}, {{382, 2}}, in), 382);
  EXPECT_EQ(boxes, std::vector<std::string>{"M75"});
  EXPECT_EQ(Commit(AttributeDialog::BackTack, {}, {{382, 1}}, in), 382);
  // 9 is the largest count still below the 10 needle points.
  EXPECT_EQ(Commit(AttributeDialog::BackTack, {{400, "9"}}, {{382, 0}, {388, 1}}, in), 0);
  EXPECT_EQ(g_CurrentBackTackCount, 9);
  EXPECT_EQ(g_CurrentBackTackPosition, 0);
  EXPECT_EQ(g_CurrentBackTackDouble, 1);
  // The speed text was not touched, so the element's code 1200 passes through the form into the
  // slot.
  EXPECT_EQ(g_CurrentSewingSpeed, 1200);
}

TEST_F(SewingAttributesTest, OffsetsStartAtTheResolutionAndStepWithinTheirRange) {
  AttributeInputs in;
  in.offsetDefault = 100;  // the model's resolution, 0.1 mm, in 0.001 mm
  AttributeForm form = sq5::OpenAttributeForm(AttributeDialog::Multiple, in);
  EXPECT_EQ(form.texts.at(400), "0.100");
  EXPECT_EQ(form.texts.at(408), "2");
  EXPECT_EQ(Commit(AttributeDialog::Multiple, {{400, "1.5"}}, {{414, 1}, {382, 2}}, in), 0);
  EXPECT_EQ(g_CurrentOffsetAmount, 1500);
  EXPECT_EQ(g_CurrentOffsetDirection, 1);
  EXPECT_EQ(g_CurrentLayerCount, 2);
  // Choice 2 of control 382 is stored as layer type 10; the layer count keeps its opening value of
  // 2.
  EXPECT_EQ(g_CurrentLayerType, 10);
  std::string text = "255.9";
  // A step of -1 raises the offset and 1 lowers it, here by 0.1 mm.
  EXPECT_TRUE(sq5::StepOffsetText(nullptr, &text, -1, 0.1));
  EXPECT_EQ(text, "256.000");
  EXPECT_TRUE(sq5::StepOffsetText(nullptr, &text, -1, 0.1));  // the top: as it was
  EXPECT_EQ(text, "256.000");
  text = "0.1";
  EXPECT_TRUE(sq5::StepOffsetText(nullptr, &text, 1, 0.1));  // below the resolution
  // A refused step leaves the text as typed; it is not even reformatted to "0.100".
  EXPECT_EQ(text, "0.1");
  text = "x";
  // False is returned only for text that is no number, with a box; a step stopped at a limit
  // returns true.
  EXPECT_FALSE(sq5::StepOffsetText(nullptr, &text, 1, 0.1));
  EXPECT_EQ(boxes.back(), "M4");
}

}  // namespace
