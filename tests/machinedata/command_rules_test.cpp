// The command order check and its repairs, the output copy of the commands,
// and the output kinds.
#include <gtest/gtest.h>

#include "machinedata/class1.h"
#include "machinedata/command_rules.h"
#include "machinedata/file_formats.h"
#include "machinedata/conversion_state.h"
#include "machinedata/machinedata_fixture.h"

namespace sq5test {
namespace {

std::vector<int> Kinds(const CMachine* head) {
  std::vector<int> out;
  for (const CMachine* c = head; c != nullptr; c = c->next) out.push_back(c->kind);
  return out;
}

class CommandRulesTest : public MachineDataTest {
 protected:
  static int Answer(int) { return answer_; }
  void SetUp() override {
    MachineDataTest::SetUp();
    g_MachineDataConfirm = &Answer;
    answer_ = 1;
  }
  void TearDown() override {
    g_MachineDataConfirm = nullptr;
    MachineDataTest::TearDown();
  }
  const MachineModelRecord* Model() { return GetModelRecord(FindModelByName("UXM-2516")); }
  static inline int answer_ = 1;
};

TEST_F(CommandRulesTest, PatternLevelChainMayNotStartWithTrimOrStop) {
  for (int kind : {kCmdThreadTrim, kCmdStop}) {
    PatternBuilder b;
    b.Polyline({{0, 0}, {50, 0}});
    b.DocCommand(kind);
    b.DocCommand(kCmdExternalOutput);
    EXPECT_EQ(CheckCommandOrder(b.doc, 1, Model()), 0);
    EXPECT_EQ(g_DataErrorCode, kMdCommandOrder);
  }
}

TEST_F(CommandRulesTest, RepairsThatCannotHelpFailWith136) {
  PatternBuilder b;
  CSewing* s = b.Polyline({{0, 0}, {50, 0}});
  b.Command(s, 2, kCmdThreadTrim);
  b.Command(s, 2, kCmdSecondOrigin);
  EXPECT_EQ(CheckCommandOrder(b.doc, 1, Model()), 0);
  EXPECT_EQ(g_DataErrorCode, kMdCommandOrder);
  EXPECT_EQ(Kinds(s->chainHeads[0]), (std::vector<int>{kCmdThreadTrim, kCmdSecondOrigin}));
}

TEST_F(CommandRulesTest, RepairSortsAndDropsForbiddenRepeats) {
  PatternBuilder b;
  CSewing* s = b.Polyline({{0, 0}, {50, 0}});
  b.Command(s, 2, kCmdStop);
  b.Command(s, 2, kCmdStop);
  CSewing* t = b.Polyline({{50, 0}, {50, 50}});
  b.Command(t, 2, kCmdExternalOutput, 1);
  b.Command(t, 2, kCmdExternalOutput, 2);
  const ptrdiff_t before = b.doc.commandList.GetCount();
  EXPECT_EQ(CheckCommandOrder(b.doc, 1, Model()), 1);
  EXPECT_EQ(Kinds(s->chainHeads[0]), (std::vector<int>{kCmdStop}));
  EXPECT_EQ(Kinds(t->chainHeads[0]), (std::vector<int>{kCmdExternalOutput, kCmdExternalOutput}));
  EXPECT_EQ(b.doc.commandList.GetCount(), before - 1);
  EXPECT_EQ(g_DataErrorCode, kMdFileFormat);
}

TEST_F(CommandRulesTest, CancelLeavesTheChainAndFails) {
  answer_ = 0;
  PatternBuilder b;
  CSewing* s = b.Polyline({{0, 0}, {50, 0}});
  b.Command(s, 2, kCmdStop);
  b.Command(s, 2, kCmdStop);
  EXPECT_EQ(CheckCommandOrder(b.doc, 1, Model()), 0);
  EXPECT_EQ(Kinds(s->chainHeads[0]), (std::vector<int>{kCmdStop, kCmdStop}));
}

TEST_F(CommandRulesTest, OutputCopyKeepsOnlyCarriedKindsAndRestoresTheDocument) {
  PatternBuilder b;
  b.DocCommand(kCmdPresserHeight, 4);
  CSewing* s = b.Polyline({{0, 0}, {50, 0}});
  b.Command(s, 2, kCmdThreadTrim);
  b.Command(s, 2, kCmdExternalOutput, 3);
  b.Command(s, 1, kCmdDelay, 3);
  CMachine* docHead = b.doc.header.docCommandHead;
  const auto original = CommandsWithPlaces(b.doc);
  SavedCommands saved;
  ASSERT_EQ(PrepareCommandsForOutput(b.doc, 10, 1, &saved), 1);
  // Nothing of the pattern-level chain is carried: the head is null, not the
  // saved chain.
  EXPECT_EQ(b.doc.header.docCommandHead, nullptr);
  EXPECT_EQ(CommandsWithPlaces(b.doc), (std::vector<CommandEntry>{{kCmdThreadTrim, 0, 33, 0}}));
  RestoreCommandsAfterOutput(b.doc, &saved);
  EXPECT_EQ(b.doc.header.docCommandHead, docHead);
  EXPECT_EQ(CommandsWithPlaces(b.doc), original);
  EXPECT_EQ(b.doc.commandList.GetCount(), 4);
}

TEST_F(CommandRulesTest, OutputKinds) {
  PatternBuilder b;
  CSewing* line = b.Polyline({{0, 0}, {50, 0}});
  CSewing* arc = b.Round(kShapeArc, {90, 0}, 40, 180, 0, 8);
  CSewing* zig = b.Zigzag({200, 0}, 5, 10);
  CAtrPntSew* tack = NewAtrPntSew();
  CSewing* backTack = b.AddElement(kSewBackTack, tack, {{200, 0}, {210, 0}});
  ElementOutput out;
  ASSERT_EQ(GetElementOutputKind(*line, 10, 2500, &out), 1);
  EXPECT_EQ(out.kind, 1);
  EXPECT_EQ(out.pitch, 2000);
  EXPECT_EQ(out.sewSpeed, 2500);
  ASSERT_EQ(GetElementOutputKind(*arc, 10, 2500, &out), 1);
  EXPECT_EQ(out.kind, 3);
  ASSERT_EQ(GetElementOutputKind(*zig, 10, 2500, &out), 1);
  EXPECT_EQ(out.kind, 4);
  ASSERT_EQ(GetElementOutputKind(*backTack, 0, 2500, &out), 1);
  EXPECT_EQ(out.kind, 11);
  tack->doubleBackTack = 1;
  ASSERT_EQ(GetElementOutputKind(*backTack, 0, 2500, &out), 1);
  EXPECT_EQ(out.kind, 4);
  line->editState = 2;  // not following its shape's segments
  ASSERT_EQ(GetElementOutputKind(*line, 10, 2500, &out), 1);
  EXPECT_EQ(out.kind, 4);
}

TEST_F(CommandRulesTest, EditAreaQuestionComesOncePerFile) {
  int asked = 0;
  static int* counter;
  counter = &asked;
  g_MachineDataConfirm = [](int confirmation) {
    if (confirmation == 43) ++*counter;
    return 1;
  };
  PatternBuilder b;
  b.Feed({{2000, 0}});
  b.Polyline({{2000, 0}, {2100, 0}});
  b.Polyline({{2100, 0}, {2200, 0}});
  std::string bytes;
  RecordSink out;
  g_ForcedDataModel = FindModelByName("UXM-2516");
  EXPECT_EQ(WriteMachineDataClass1(out, b.doc, 15), 1);
  EXPECT_EQ(asked, 1);
  g_MachineDataConfirm = [](int) { return 0; };
  RecordSink again;
  EXPECT_EQ(WriteMachineDataClass1(again, b.doc, 15), 0);
}

}  // namespace
}  // namespace sq5test
