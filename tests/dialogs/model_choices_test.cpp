// The model lists of the machine-model dialogs, the model entry's text and
// the edit size of the new-pattern dialog.
#include "dialogs/model_choices.h"

#include <array>
#include <cstring>
#include <tuple>
#include <vector>

#include "tests/dialogs/dialog_fixture.h"

namespace {

using sq5_test::DialogFixture;

const std::vector<std::string> kSeries = {"UXM", "ZLX", "QJ", "KFN", "TJX", "YVK", "GV",
                                          "HZK", "FYT", "VB",  "WF",  "VQX", "ZW"};

class ModelChoicesTest : public DialogFixture {
 protected:
  // A table of (kind name, model name, type number) records.
  void Table(std::initializer_list<std::tuple<const char*, const char*, int>> records) {
    table_.clear();
    for (const auto& [kind, name, type] : records) {
      MachineModelRecord r{};
      std::strncpy(r.kindName, kind, sizeof r.kindName - 1);
      std::strncpy(r.modelName, name, sizeof r.modelName - 1);
      r.machineType = type;
      r.resolution = 0.1f;
      table_.push_back(r);
    }
    g_ModelTable = table_.data();
    g_ModelCount = static_cast<int>(table_.size());
  }
  std::vector<std::string> KindNames(const sq5::ModelChoices& c) {
    std::vector<std::string> names;
    for (const auto& k : c.kinds) names.push_back(k.name);
    return names;
  }
  std::vector<MachineModelRecord> table_;
};

TEST_F(ModelChoicesTest, KindsFollowTheFirstTwelveSeriesNamesThenTheTableOrder) {
  // ZW is the thirteenth name: it is placed by the second pass, after XYZ
  // whose first record comes earlier.
  Table({{"ZW", "ZW-1", 0}, {"XYZ", "X-1", 0}, {"UXM", "U-1", 0}, {"ZW", "ZW-2", 0}});
  EXPECT_EQ(KindNames(sq5::BuildModelChoices(kSeries)),
            (std::vector<std::string>{"UXM", "ZW", "XYZ"}));
  Table({{"XYZ", "X-1", 0}, {"ZW", "ZW-1", 0}, {"UXM", "U-1", 0}});
  EXPECT_EQ(KindNames(sq5::BuildModelChoices(kSeries)),
            (std::vector<std::string>{"UXM", "XYZ", "ZW"}));
  // UXM comes before ZLX whatever the record order.
  Table({{"ZLX", "Z-1", 0}, {"UXM", "U-1", 0}});
  EXPECT_EQ(KindNames(sq5::BuildModelChoices(kSeries)),
            (std::vector<std::string>{"UXM", "ZLX"}));
}

TEST_F(ModelChoicesTest, PlainModelsComeFirstWithinAKind) {
  Table({{"UXM", "A", 11}, {"ZLX", "Z", 0}, {"UXM", "B", 0}, {"UXM", "C", 2}, {"UXM", "D", 0}});
  const sq5::ModelChoices c = sq5::BuildModelChoices(kSeries);
  ASSERT_EQ(c.kinds.size(), 2u);
  EXPECT_EQ(c.kinds[0].first, 0);
  EXPECT_EQ(c.kinds[0].count, 4);
  EXPECT_EQ(c.kinds[1].first, 4);
  EXPECT_EQ(c.models, (std::vector<int>{2, 4, 0, 3, 1}));
}

TEST_F(ModelChoicesTest, ATypedModelShowsItsNumberFromTheTwelfthCharacter) {
  Table({{"UXM", "ABC", 11}, {"UXM", "PLAIN", 0}, {"UXM", "LONGMODELNAME-123", 7}});
  EXPECT_EQ(sq5::ModelChoiceText(0), "ABC        ( 11)");
  EXPECT_EQ(sq5::ModelChoiceText(1), "PLAIN");
  // The number is written over a name longer than eleven characters.
  EXPECT_EQ(sq5::ModelChoiceText(2), "LONGMODELNA(  7)3");
  EXPECT_EQ(sq5::ModelChoiceText(3), "");
}

TEST_F(ModelChoicesTest, EditSizeIsCheckedFieldByFieldStepByStep) {
  Table({{"UXM", "U-1", 0}});
  struct Case {
    std::array<const char*, 4> texts;
    int message;  // -1 accepted
    int field;
  } cases[] = {
      {{"-250.000", "100", "250", "-100"}, -1, 0},
      {{"-10", "", "x", "-10"}, 0, 1},           // empty before not a number
      {{"-10", "10", "1x", "-10"}, 235, 2},
      {{"-10", "10.", "10", "-10"}, 235, 1},     // a point with nothing after it
      {{"-10", "10", "12.3456", "-10"}, 234, 2},  // four decimals
      {{"10", "10", "-10", "-10"}, 1, 0},         // upper-left X right of lower-right X
      {{"-10", "-10", "10", "10"}, 1, 1},         // upper-left Y below lower-right Y
      {{"-10", "10", "200000", "-10"}, 1, 2},     // outside what the resolution reaches
  };
  for (const Case& c : cases) {
    const std::string texts[4] = {c.texts[0], c.texts[1], c.texts[2], c.texts[3]};
    int64_t units[4] = {};
    int field = -1;
    const int message = sq5::ReadNewPatternEditSize(texts, 0, units, &field);
    EXPECT_EQ(message, c.message) << texts[0] << " " << texts[1] << " " << texts[2] << " " << texts[3];
    if (message >= 0) { EXPECT_EQ(field, c.field) << texts[0] << " " << texts[1]; }
  }
  const std::string texts[4] = {"-250.000", "100.5", "250.001", "-0.25"};
  int64_t units[4] = {};
  int field = -1;
  ASSERT_EQ(sq5::ReadNewPatternEditSize(texts, 0, units, &field), -1);
  EXPECT_EQ(units[0], -250000);
  EXPECT_EQ(units[1], 100500);
  EXPECT_EQ(units[2], 250001);
  EXPECT_EQ(units[3], -250);
}

}  // namespace
