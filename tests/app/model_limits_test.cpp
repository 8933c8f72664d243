// Active-tension limits of a model: the reference and increment ranges, the
// fit checks over the commands in pattern order, and the clamps.
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "app/document.h"
#include "app/document_globals.h"
#include "app/editor_globals.h"
#include "app/model_limits.h"
#include "app/model_table.h"
#include "app/notifications.h"
#include "app/pattern_header.h"
#include "app/settings.h"
#include "app/undo.h"
#include "tests/platform/temp_dir.h"
#include "tests/support/one_model_fixture.h"

namespace {

int g_undoCalls = 0;
std::map<int, std::string> g_fields;

class ModelLimits : public sq5_test::OneModelFixture {
 protected:
  void SetUp() override {
    OneModelFixture::SetUp();
    std::snprintf(g_WorkFolder, sizeof g_WorkFolder, "%s", work_.path().c_str());
    g_undoCalls = 0;
    g_fields.clear();
    // An undo snapshot stored makes Undo available; the values shown go
    // to their bar fields.
    undo_ = sq5::Subscribe(sq5::Notice::UndoStateChanged, [](const sq5::Notification& n) {
      if (n.part == sq5::kUndoCommand && n.value == 1) ++g_undoCalls;
    });
    shown_ = sq5::Subscribe(sq5::Notice::ModelChanged, [](const sq5::Notification& n) {
      g_fields[n.part == sq5::kTensionReferenceShown ? sq5::kFieldTensionReference
                                                     : sq5::kFieldTensionIncrement] =
          std::to_string(n.value);
    });
  }
  sq5test::TempDir work_;
  sq5::Subscription undo_;
  sq5::Subscription shown_;
};

struct RangeCase {
  const char* name;
  bool sewing;
  std::vector<int> tensionValues;  // kind-15 values at needles 0, 1, ...
  int docLevelValue;               // kind-15 value of the pattern chain, 0: none
  int result, min, max;
};

TEST_F(ModelLimits, ReferenceRangeFromTheKind15Values) {
  const RangeCase cases[] = {
      {"no sewing", false, {}, 0, 1, 0, 200},
      {"no commands", true, {}, 0, 2, 0, 200},
      {"both signs", true, {-20, 30}, 0, 0, 20, 170},
      {"only positive", true, {5, 10}, 0, 0, 0, 190},
      {"only negative", true, {-5, -10}, 0, 0, 10, 200},
      {"pattern chain counts", true, {5}, -50, 0, 50, 195},
  };
  for (const RangeCase& c : cases) {
    doc_.DeleteContents();
    if (c.sewing) {
      CSewing* s = AddSewing(5);
      for (size_t i = 0; i < c.tensionValues.size(); ++i)
        AddCommand(s, int(i), kCmdActiveTension, c.tensionValues[i]);
    }
    if (c.docLevelValue != 0) AddCommand(nullptr, 0, kCmdActiveTension, c.docLevelValue);
    int min = -1, max = -1;
    EXPECT_EQ(GetActiveTensionRange(0, &min, &max), c.result) << c.name;
    EXPECT_EQ(min, c.min) << c.name;
    EXPECT_EQ(max, c.max) << c.name;
  }
  UpdateActiveTensionLimits(0);
  EXPECT_EQ(g_ActiveTensionBaseMin, 50);
  EXPECT_EQ(g_ActiveTensionBaseMax, 195);
}

TEST_F(ModelLimits, IncrementRangeFromTheRunningTotals) {
  int min = 0, max = 0;
  g_ActiveTensionBase = 150;
  EXPECT_EQ(GetPresserHeightRange(0, &min, &max), 1);  // no sewing: reference alone
  EXPECT_EQ(min, -100);
  EXPECT_EQ(max, 50);
  CSewing* s = AddSewing(5);
  g_ActiveTensionBase = 100;
  EXPECT_EQ(GetPresserHeightRange(0, &min, &max), 2);
  EXPECT_EQ(min, -100);
  EXPECT_EQ(max, 100);
  // Totals at every command: trim 100, tension 130, tension-2 140.
  AddCommand(s, 0, kCmdThreadTrim, 0);
  AddCommand(s, 1, kCmdActiveTension, 30);
  AddCommand(s, 2, kCmdActiveTension2, 10);
  EXPECT_EQ(GetPresserHeightRange(0, &min, &max), 0);
  EXPECT_EQ(min, -100);
  EXPECT_EQ(max, 60);
  model_.activeTensionMin = 150;
  EXPECT_EQ(GetPresserHeightRange(0, &min, &max), 0);
  EXPECT_EQ(min, 50);
  UpdateActiveTension2Limits(0);
  EXPECT_EQ(g_ActiveTension2BaseMin, 50);
  EXPECT_EQ(g_ActiveTension2BaseMax, 60);
}

// The active tension in force where a command is changed or inserted:
// the reference plus the last tension value before the place, in pattern
// order (the pattern chain first, then each element's chains by needle).
TEST_F(ModelLimits, ActiveTensionInForceAtAPlace) {
  int value = 0;
  g_ActiveTensionBase = 100;
  EXPECT_EQ(ActiveTensionAt(&doc_, nullptr, nullptr, 0, &value), 1);
  EXPECT_EQ(value, 100);
  CSewing* a = AddSewing(6);
  CSewing* b = AddSewing(6);
  CMachine* first = AddCommand(nullptr, 0, kCmdActiveTension, 5);
  AddCommand(a, 4, kCmdActiveTension, 30);  // made first, walked second
  CMachine* early = AddCommand(a, 1, kCmdActiveTension2, 7);
  CMachine* late = AddCommand(b, 2, kCmdActiveTension, -20);
  struct Case {
    const char* name;
    const CMachine* command;
    const CSewing* element;
    int needle, result, value;
  };
  const Case cases[] = {
      {"pattern chain, itself included", first, nullptr, 0, 2, 105},
      {"before the later chain of the element", early, nullptr, 0, 4, 105},
      {"a tension command counts itself", late, nullptr, 0, 4, 80},
      {"insertion before needle 4", nullptr, a, 4, 5, 105},
      {"insertion after needle 4", nullptr, a, 5, 6, 130},
      {"insertion in the next element", nullptr, b, 2, 5, 130},
      {"nothing to look for", nullptr, nullptr, 0, 3, 80},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ActiveTensionAt(&doc_, c.command, c.element, c.needle, &value), c.result) << c.name;
    EXPECT_EQ(value, c.value) << c.name;
  }
}

TEST_F(ModelLimits, Tension2CheckFollowsPatternOrderNotChainOrder) {
  EXPECT_EQ(CheckActiveTension2Fits(0, 0), 1);
  CSewing* s = AddSewing(6);
  // The chain at needle 3 is created before the one at needle 1: the
  // tension-2 command at needle 1 must still see no tension before it.
  AddCommand(s, 3, kCmdActiveTension, 80);
  AddCommand(s, 1, kCmdActiveTension2, 50);
  EXPECT_EQ(CheckActiveTension2Fits(0, 0), 3);   // 0 + 50 + 100
  EXPECT_EQ(CheckActiveTension2Fits(0, 51), 0);  // 201
  AddCommand(s, 4, kCmdActiveTension2, 50);      // 80 + 50 + 100 = 230
  EXPECT_EQ(CheckActiveTension2Fits(0, 0), 0);
  EXPECT_EQ(CheckActiveTensionFits(0, 100), 3);
  EXPECT_EQ(CheckActiveTensionFits(0, 121), 0);
}

TEST_F(ModelLimits, ClampsWriteUndoFirstAndReportChanges) {
  EXPECT_EQ(ClampActiveTensionCommands(0, 100), 1);
  EXPECT_EQ(g_undoCalls, 0);
  CSewing* s = AddSewing(5);
  CMachine* low = AddCommand(s, 0, kCmdActiveTension, -150);
  CMachine* high = AddCommand(s, 1, kCmdActiveTension, 150);
  CMachine* fine = AddCommand(s, 2, kCmdActiveTension, 20);
  EXPECT_EQ(ClampActiveTensionCommands(0, 100), 0);
  EXPECT_EQ(low->parameter1, -100);
  EXPECT_EQ(high->parameter1, 100);
  EXPECT_EQ(fine->parameter1, 20);
  EXPECT_EQ(g_undoCalls, 1);
  EXPECT_EQ(g_EditChangeFlags, 8);
  EXPECT_EQ(g_PatternModified, 1);
  g_EditChangeFlags = 0;
  EXPECT_EQ(ClampActiveTensionCommands(0, 100), 3);  // nothing left to change
  EXPECT_EQ(g_EditChangeFlags, 0);

  // Tension 2: last tension 20 (needle 2) + value 80 + reference 100 +
  // increment 10 = 210 -> value 200 - 20 - 100 - 10 = 70.
  CMachine* t2 = AddCommand(s, 3, kCmdActiveTension2, 80);
  CMachine* t2low = AddCommand(s, 4, kCmdActiveTension2, -200);
  EXPECT_EQ(ClampActiveTension2Commands(0, 10), 0);
  EXPECT_EQ(t2->parameter1, 70);
  EXPECT_EQ(t2low->parameter1, -130);
  EXPECT_EQ(CheckActiveTension2Fits(0, 10), 3);
  EXPECT_EQ(g_EditChangeFlags, 8);
}

TEST_F(ModelLimits, IncrementStepsIntoItsLimitsAndShowsOnlyAChange) {
  CSewing* s = AddSewing(3);
  AddCommand(s, 1, kCmdActiveTension, 70);  // totals 170: increment at most 30
  g_ActiveTension2Base = 90;
  StepActiveTensionIncrement(0);
  EXPECT_EQ(g_ActiveTension2Base, 30);
  EXPECT_EQ(g_fields[sq5::kFieldTensionIncrement], "30");
  g_fields.clear();
  StepActiveTensionIncrement(0);
  EXPECT_TRUE(g_fields.empty());
  ShowActiveTensionReference(-5);
  EXPECT_EQ(g_fields[sq5::kFieldTensionReference], "-5");
}

}  // namespace
