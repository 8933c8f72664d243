// What the template dialogs decide, without a window: page texts from the
// control file, the checks, the pending table (the buttonhole's derived
// radios and switch), template files of Open.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "templates/template_dialog.h"
#include "templates/template_files.h"
#include "templates/tool_convert.h"
#include "tests/templates/template_fixture.h"

namespace {

using sq5_test::TemplateFixture;

class TemplateDialogModel : public TemplateFixture {
 protected:
  // Prepares the kind and returns the row of its first combo entry.
  const TemplateShapeDef& Prepare(int kind, int series = 0) {
    UseModel(kind);
    EXPECT_EQ(PrepareTemplateTables(kind, true), 0);
    return *ShapeForCombo(kind, series, 0, nullptr);
  }
  std::vector<PageText>& Texts(int kind, const TemplateShapeDef& row) {
    return DialogData(kind).texts[static_cast<size_t>(row.pattern)];
  }
  static int SlotOf(int kind, const TemplateShapeDef& row, int number, int fieldKind = 0) {
    const TemplateFieldDef* layout = TemplateLayout(kind, row.layout);
    for (int i = 0; i < TemplateSlotCount(kind); ++i)
      if (layout[i].number == number && layout[i].kind == fieldKind) return i;
    return -1;
  }
  static const ParamFlag* FlagOf(int number) {
    ParamTable& t = g_TemplateState.pending;
    const int16_t col = FindParamColumn(number, 0, t);
    return col >= 0 ? &t.sewFlags[static_cast<size_t>(col)] : nullptr;
  }
};

TEST_F(TemplateDialogModel, PageTextsComeFromTheControlRow) {
  const TemplateShapeDef& row = Prepare(kTemplateKfn);
  EXPECT_EQ(row.pattern, 0);
  std::vector<PageText>& t = Texts(kTemplateKfn, row);
  EXPECT_EQ(t[0].text, "12.700");                    // cutting length, decimal
  EXPECT_EQ(t[4].text, "100");                       // shape ratio, whole
  EXPECT_EQ(t[static_cast<size_t>(SlotOf(kTemplateKfn, row, 1, 2))].radio, 0);  // no under-sewing
  EXPECT_EQ(t[static_cast<size_t>(SlotOf(kTemplateKfn, row, 2, 2))].radio, 0);  // single sewing
  // Twenty-six shapes are offered; the unsupported ones are not.
  EXPECT_EQ(ComboCount(kTemplateKfn, 0), 26);
  EXPECT_EQ(ComboCount(kTemplateYvk, 0), 5);
  EXPECT_EQ(ComboCount(kTemplateYvk, 1), 12);
}

TEST_F(TemplateDialogModel, UnderSewingOffStillSendsCountAndJoinAsZero) {
  const TemplateShapeDef& row = Prepare(kTemplateKfn);
  std::vector<PageText>& t = Texts(kTemplateKfn, row);
  t[static_cast<size_t>(SlotOf(kTemplateKfn, row, 1, 2))].radio = 0;
  t[static_cast<size_t>(SlotOf(kTemplateKfn, row, 2, 2))].radio = 2;  // cross double
  t[static_cast<size_t>(SlotOf(kTemplateKfn, row, 27))].text = "2";    // greyed, kept
  std::vector<FieldState> states;
  const CheckOutcome check = CheckTemplateValues(kTemplateKfn, row, false, states);
  ASSERT_EQ(check.result & 1, 0) << check.message;
  ASSERT_EQ(BuildPendingTable(kTemplateKfn, row, states), 0);
  ParamTable& p = g_TemplateState.pending;
  EXPECT_EQ(p.header[kHeaderUnderSewing], 0);
  for (int n : {27, 38}) {
    ASSERT_NE(FlagOf(n), nullptr) << n;
    EXPECT_EQ(FlagOf(n)->mode, 2) << n;
    EXPECT_EQ(FlagOf(n)->override, 0) << n;
  }
  EXPECT_NEAR(TemplateTableValue(kTemplateKfn, p, 24), 2, 1e-9);
  EXPECT_NEAR(TemplateTableValue(kTemplateKfn, p, 25), 1, 1e-9);
  EXPECT_EQ(FlagOf(24)->mode, 1);
  EXPECT_EQ(FlagOf(25)->mode, 1);
  // Under-sewing on: the typed count is sent.
  t[static_cast<size_t>(SlotOf(kTemplateKfn, row, 1, 2))].radio = 1;
  ASSERT_EQ(CheckTemplateValues(kTemplateKfn, row, false, states).result & 1, 0);
  ASSERT_EQ(BuildPendingTable(kTemplateKfn, row, states), 0);
  EXPECT_EQ(FlagOf(27)->mode, 1);
  EXPECT_NEAR(TemplateTableValue(kTemplateKfn, g_TemplateState.pending, 27), 2, 1e-9);
}

TEST_F(TemplateDialogModel, UnderSewingOffWithKeptPassesComesBackOffFromTheTemplateAndItsFile) {
  const TemplateShapeDef& row = Prepare(kTemplateKfn);
  const size_t sw = static_cast<size_t>(SlotOf(kTemplateKfn, row, 1, 2));
  const size_t passes = static_cast<size_t>(SlotOf(kTemplateKfn, row, 27));
  std::vector<PageText>& t = Texts(kTemplateKfn, row);
  t[sw].radio = 0;
  t[passes].text = "2";  // greyed, kept in the template
  std::vector<FieldState> states;
  ASSERT_EQ(CheckTemplateValues(kTemplateKfn, row, false, states).result & 1, 0);
  const std::string file = work_ + "/off.TP";
  ASSERT_EQ(SaveTemplateFile(kTemplateKfn, row, file), 0);
  ASSERT_EQ(BuildPendingTable(kTemplateKfn, row, states), 0);
  g_TemplateState.pendingState = 1;
  CommitTemplateSettings(true);
  // The dialog opened again on the committed template, and a template file
  // opened in it, show the switch as it was: off, the passes greyed.
  ASSERT_EQ(PrepareTemplateTables(kTemplateKfn, true), 0);
  EXPECT_EQ(Texts(kTemplateKfn, row)[sw].radio, 0);
  EXPECT_EQ(Texts(kTemplateKfn, row)[passes].text, "2");
  Texts(kTemplateKfn, row)[sw].radio = 1;
  ASSERT_EQ(OpenTemplateFile(kTemplateKfn, file), &row);
  EXPECT_EQ(Texts(kTemplateKfn, row)[sw].radio, 0);
  EXPECT_EQ(Texts(kTemplateKfn, row)[passes].text, "2");
  // Made with the switch on, it comes back on.
  Texts(kTemplateKfn, row)[sw].radio = 1;
  ASSERT_EQ(CheckTemplateValues(kTemplateKfn, row, false, states).result & 1, 0);
  ASSERT_EQ(BuildPendingTable(kTemplateKfn, row, states), 0);
  g_TemplateState.pendingState = 1;
  CommitTemplateSettings(true);
  ASSERT_EQ(PrepareTemplateTables(kTemplateKfn, true), 0);
  EXPECT_EQ(Texts(kTemplateKfn, row)[sw].radio, 1);
}

TEST_F(TemplateDialogModel, OutlineOfATemplateFromTheDialogIsThatOfItsShape) {
  // The outline of the template a dialog run leaves (read against the
  // pending table, as a preview does) and of the control row of the same
  // shape, the way parameter data gives it.
  auto outline = [&](int kind, const TemplateShapeDef& row, bool fromDialog) {
    std::vector<TemplateOutlineRecord> records;
    if (fromDialog) {
      std::vector<FieldState> states;
      EXPECT_EQ(CheckTemplateValues(kind, row, false, states).result & 1, 0);
      EXPECT_EQ(BuildPendingTable(kind, row, states), 0);
      g_TemplateState.runMode = 1;
    } else {
      EXPECT_EQ(LoadControlFileForModel(g_ModelIndex, row.pattern), 0);
      g_TemplateState.runMode = 2;
    }
    EXPECT_EQ(BuildTemplateOutline(kind, 0, records), 0);
    g_TemplateState.runMode = 0;
    std::vector<std::vector<double>> figure;
    for (const TemplateOutlineRecord& r : records) figure.push_back({double(r.kind), r.x1, r.y1, r.x2, r.y2});
    return figure;
  };
  // A flat-sewn button with four holes: four holes and the button, not the
  // profile of the first scoop-sewn shape.
  const TemplateShapeDef& flat = Prepare(kTemplateYvk, 1);
  ASSERT_EQ(flat.pattern, 14);
  const auto button = outline(kTemplateYvk, flat, true);
  ASSERT_EQ(button.size(), 5u);
  for (const auto& r : button) EXPECT_EQ(r[0], 2);  // circles
  EXPECT_EQ(button, outline(kTemplateYvk, flat, false));
  // A buttonhole with round ends: its own ends, not the square ones.
  UseModel(kTemplateKfn);
  ASSERT_EQ(PrepareTemplateTables(kTemplateKfn, true), 0);
  const TemplateShapeDef& round = *FindKfnShapeDefByPattern(14, nullptr);
  EXPECT_EQ(outline(kTemplateKfn, round, true), outline(kTemplateKfn, round, false));
  EXPECT_NE(outline(kTemplateKfn, round, true), outline(kTemplateKfn, *ShapeForCombo(kTemplateKfn, 0, 0, nullptr), true));
}

TEST_F(TemplateDialogModel, RelativeTensionIsCheckedAgainstShiftedLimitsAndStoredWithTheBase) {
  const TemplateShapeDef& row = Prepare(kTemplateKfn);
  TemplateSlot& slot = g_TemplateState.templateSlots[0];
  slot.relativeTension = 1;
  slot.tensionBase = 40;  // limits 0..100 become -40..60
  std::vector<PageText>& t = Texts(kTemplateKfn, row);
  const int tension = SlotOf(kTemplateKfn, row, 41);
  std::vector<FieldState> states;
  t[static_cast<size_t>(tension)].text = "61";
  CheckOutcome out = CheckTemplateValues(kTemplateKfn, row, false, states);
  EXPECT_EQ(out.result, 1);
  EXPECT_EQ(out.slot, tension);
  EXPECT_EQ(out.message, "M351M352-40M35360M3541");
  t[static_cast<size_t>(tension)].text = "-10";
  ASSERT_EQ(CheckTemplateValues(kTemplateKfn, row, false, states).result & 1, 0);
  ASSERT_EQ(BuildPendingTable(kTemplateKfn, row, states), 0);
  EXPECT_NEAR(TemplateTableValue(kTemplateKfn, g_TemplateState.pending, 41), 30, 1e-9);
}

TEST_F(TemplateDialogModel, DisabledInvalidFieldIsReportedAndReplacedByTheControlValue) {
  const TemplateShapeDef& row = *FindYvkShapeDefByPattern(1, nullptr);
  UseModel(kTemplateYvk);
  ASSERT_EQ(PrepareTemplateTables(kTemplateYvk, true), 0);
  std::vector<PageText>& t = Texts(kTemplateYvk, row);
  t[6].radio = 0;          // shank wrapping off
  t[7].text = "nonsense";  // a wrapping field, greyed
  std::vector<FieldState> states;
  messages_.shown.clear();
  const CheckOutcome out = CheckTemplateValues(kTemplateYvk, row, true, states);
  EXPECT_EQ(out.result, 2);
  EXPECT_EQ(messages_.shown, (std::vector<std::string>{"M355"}));
  EXPECT_EQ(states[7].state, 3);
  ASSERT_EQ(BuildPendingTable(kTemplateYvk, row, states), 0);
  const ParamTable& control = *ControlTable(kTemplateYvk);
  const int16_t col = FindParamColumn(17, 0, control);
  EXPECT_NEAR(TemplateTableValue(kTemplateYvk, g_TemplateState.pending, 17),
              control.rows[1][static_cast<size_t>(col)] / double(control.sewDefs[static_cast<size_t>(col)].Bairitu),
              1e-9);
  // A switch with neither button checked stops at message 365.
  t[6].radio = -1;
  const CheckOutcome none = CheckTemplateValues(kTemplateYvk, row, true, states);
  EXPECT_EQ(none.result, 1);
  EXPECT_EQ(none.message, "M365");
}

TEST_F(TemplateDialogModel, HiddenAndMissingTemplateFilesAreNotOpened) {
  Prepare(kTemplateYvk, 1);
  const std::string hidden = work_ + "/.secret.TP";
  std::ofstream(hidden) << "x";
  messages_.shown.clear();
  EXPECT_EQ(OpenTemplateFile(kTemplateYvk, hidden), nullptr);
  EXPECT_EQ(OpenTemplateFile(kTemplateYvk, work_ + "/none.TP"), nullptr);
  // A hidden file cannot be reached: "not accessible", not "read-only".
  EXPECT_EQ(messages_.shown, (std::vector<std::string>{"M379", "M49"}));
}

}  // namespace
