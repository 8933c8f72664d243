// The command order check and its repairs, the output copy of the commands,
// and the output kinds.
#include <gtest/gtest.h>

#include <functional>

#include "machinedata/class1.h"
#include "machinedata/command_rules.h"
#include "machinedata/file_formats.h"
#include "machinedata/conversion_state.h"
#include "machinedata/machinedata_fixture.h"
#include "tests/support/scripted_user.h"

namespace sq5test {
namespace {

// The box's answer for the checks' answer: 1 OK or Yes, 2 No, 0 Cancel.
int BoxAnswer(int answer, int buttons) {
  // The same answer 1 becomes kIdOk or kIdYes depending on the buttons shown, so one setting can
  // agree to both sorts of question. A value other than 1 or 2 counts as Cancel.
  if (answer == 1) return buttons == sq5::kMbOkCancel ? sq5::kIdOk : sq5::kIdYes;
  return answer == 2 ? sq5::kIdNo : sq5::kIdCancel;
}

// Follows the next pointers from the head, so the kinds come in chain order; a null head gives an
// empty vector.
std::vector<int> Kinds(const CMachine* head) {
  std::vector<int> out;
  for (const CMachine* c = head; c != nullptr; c = c->next) out.push_back(c->kind);
  return out;
}

// The answer is static so that the callback, which captures nothing, can read it when a question
// comes. A test may therefore change answer_ after SetUp and before the check it makes.
class CommandRulesTest : public MachineDataTest {
 protected:
  static int Answer(int) { return answer_; }
  void SetUp() override {
    MachineDataTest::SetUp();
    user_.confirm = [](int k, int buttons) { return BoxAnswer(Answer(k), buttons); };
    // Static data outlive a test, so an answer left by the previous one has to be reset here.
    answer_ = 1;
  }
  const MachineModelRecord* Model() { return GetModelRecord(FindModelByName("UXM-2516")); }
  static inline int answer_ = 1;
  sq5_test::ScriptedUser user_;
};

// The answer stays 1 here, so the refusal does not come from a cancelled question. The external
// output behind the trim or stop does not rescue the chain.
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
  // Both commands sit on the same needle and so share one chain. After the failed repair it still
  // holds them in the order they were added.
  EXPECT_EQ(Kinds(s->chainHeads[0]), (std::vector<int>{kCmdThreadTrim, kCmdSecondOrigin}));
}

// Of two stops on one needle one is dropped, while two external outputs with the parameters 1 and
// 2 both stay. The document's list thus goes from four commands to three.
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
  // The check returned 1, yet the code to expect is kMdFileFormat; what matters is that a
  // successful repair does not leave kMdCommandOrder behind.
  EXPECT_EQ(g_DataErrorCode, kMdFileFormat);
}

// Uses the same double stop that is repaired when the answer is 1. With Cancel the check returns 0
// and both stops remain, so the chain is not touched before the question is answered.
TEST_F(CommandRulesTest, CancelLeavesTheChainAndFails) {
  answer_ = 0;
  PatternBuilder b;
  CSewing* s = b.Polyline({{0, 0}, {50, 0}});
  b.Command(s, 2, kCmdStop);
  b.Command(s, 2, kCmdStop);
  EXPECT_EQ(CheckCommandOrder(b.doc, 1, Model()), 0);
  EXPECT_EQ(Kinds(s->chainHeads[0]), (std::vector<int>{kCmdStop, kCmdStop}));
}

// A writer's check goes over the elements PrepareCommandsForOutput found
// chains on: it must judge (and repair) every chain as the check over the
// whole list does, elements without commands between them included, and
// a chain at an element's first needle that did not move still takes its
// start from the chain before it (16 after a sewing element: a second
// origin may not come first there, 0 at the pattern's start allows it).
TEST_F(CommandRulesTest, CheckOfThePreparedCopiesJudgesAsTheWholeList) {
  struct Case {
    const char* name;
    // Run twice for each case, so it must build the same pattern each time and keep no state
    // between the calls.
    std::function<void(PatternBuilder&)> build;
    int expected;
  };
  const Case cases[] = {
      {"repairable chain between plain elements",
       [](PatternBuilder& b) {
         b.Polyline({{0, 0}, {50, 0}});
         CSewing* s = b.Polyline({{50, 0}, {100, 0}});
         b.Polyline({{100, 0}, {100, 50}});
         b.Command(s, 2, kCmdStop);
         b.Command(s, 2, kCmdStop);
       },
       1},
      {"bad chain after plain elements",
       [](PatternBuilder& b) {
         b.Polyline({{0, 0}, {50, 0}});
         b.Polyline({{50, 0}, {100, 0}});
         CSewing* s = b.Polyline({{100, 0}, {100, 50}});
         b.Command(s, 2, kCmdThreadTrim);
         b.Command(s, 2, kCmdSecondOrigin);
       },
       0},
      {"first-needle chain takes the start of the chain before",
       [](PatternBuilder& b) {
         CSewing* a = b.Polyline({{0, 0}, {50, 0}});
         b.Command(a, 1, kCmdExternalOutput, 1);
         // This element has no chain, so the check over the prepared chains has to carry the start
         // value across it from the external output to the second origin.
         b.Polyline({{50, 0}, {100, 0}});
         CSewing* c = b.Polyline({{100, 0}, {100, 50}});
         b.Command(c, 0, kCmdSecondOrigin);
       },
       0},
      {"first-needle chain at the pattern's start",
       [](PatternBuilder& b) {
         b.Polyline({{0, 0}, {50, 0}});
         CSewing* c = b.Polyline({{50, 0}, {100, 0}});
         // No chain comes before this one, so the second origin that is refused in the previous
         // case is accepted here.
         b.Command(c, 0, kCmdSecondOrigin);
       },
       1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Two documents are needed because the check repairs chains in place: a second check on the
    // same document would find them already repaired.
    PatternBuilder whole, prepared;
    c.build(whole);
    c.build(prepared);
    SavedCommands wholeSaved, preparedSaved;
    ASSERT_EQ(PrepareCommandsForOutput(whole.doc, 15, 1, &wholeSaved), 1);
    ASSERT_EQ(PrepareCommandsForOutput(prepared.doc, 15, 1, &preparedSaved), 1);
    EXPECT_EQ(CheckCommandOrder(whole.doc, 1, Model()), c.expected);
    EXPECT_EQ(CheckCommandOrder(prepared.doc, 1, Model(), &preparedSaved), c.expected);
    // Compared before the restore, which puts the documents' own chains back and would hide a
    // difference between the two repairs.
    EXPECT_EQ(CommandsWithPlaces(prepared.doc), CommandsWithPlaces(whole.doc));
    RestoreCommandsAfterOutput(whole.doc, &wholeSaved);
    RestoreCommandsAfterOutput(prepared.doc, &preparedSaved);
  }
}

TEST_F(CommandRulesTest, OutputCopyKeepsOnlyCarriedKindsAndRestoresTheDocument) {
  PatternBuilder b;
  b.DocCommand(kCmdPresserHeight, 4);
  CSewing* s = b.Polyline({{0, 0}, {50, 0}});
  b.Command(s, 2, kCmdThreadTrim);
  b.Command(s, 2, kCmdExternalOutput, 3);
  b.Command(s, 1, kCmdDelay, 3);
  // The pointer is kept to show later that the very same chain returns, not an equal copy of it.
  CMachine* docHead = b.doc.header.docCommandHead;
  const auto original = CommandsWithPlaces(b.doc);
  SavedCommands saved;
  ASSERT_EQ(PrepareCommandsForOutput(b.doc, 10, 1, &saved), 1);
  // Nothing of the pattern-level chain is carried: the head is null, not the
  // saved chain.
  EXPECT_EQ(b.doc.header.docCommandHead, nullptr);
  // Of the four commands only the trim is left for type 10. The external output is taken out of
  // the chain it shares with the trim, and the delay's chain at needle 1 disappears from the
  // result.
  EXPECT_EQ(CommandsWithPlaces(b.doc), (std::vector<CommandEntry>{{kCmdThreadTrim, 0, 33, 0}}));
  RestoreCommandsAfterOutput(b.doc, &saved);
  EXPECT_EQ(b.doc.header.docCommandHead, docHead);
  EXPECT_EQ(CommandsWithPlaces(b.doc), original);
  // One pattern-level command and three on the element make four, so the output copies no longer
  // count in the document's list.
  EXPECT_EQ(b.doc.commandList.GetCount(), 4);
}

TEST_F(CommandRulesTest, OutputKinds) {
  PatternBuilder b;
  CSewing* line = b.Polyline({{0, 0}, {50, 0}});
  CSewing* arc = b.Round(kShapeArc, {90, 0}, 40, 180, 0, 8);
  CSewing* zig = b.Zigzag({200, 0}, 5, 10);
  // The attribute is kept in a variable because the test changes it after the element is built,
  // and the element must see that change.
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
  // This flag alone moves the back tack from kind 11 to kind 4.
  tack->doubleBackTack = 1;
  ASSERT_EQ(GetElementOutputKind(*backTack, 0, 2500, &out), 1);
  EXPECT_EQ(out.kind, 4);
  // The line gave kind 1 above and gives 4 after this, so the kind does not follow from the shape
  // alone.
  line->editState = 2;  // not following its shape's segments
  ASSERT_EQ(GetElementOutputKind(*line, 10, 2500, &out), 1);
  EXPECT_EQ(out.kind, 4);
}

// The feed and both runs lie at 2000 units and beyond, yet question 43 is counted once. The
// counter looks at that number only, so other questions would be answered without disturbing it.
TEST_F(CommandRulesTest, EditAreaQuestionComesOncePerFile) {
  int asked = 0;
  user_.confirm = [&asked](int confirmation, int buttons) {
    if (confirmation == 43) ++asked;
    return BoxAnswer(1, buttons);
  };
  PatternBuilder b;
  b.Feed({{2000, 0}});
  b.Polyline({{2000, 0}, {2100, 0}});
  b.Polyline({{2100, 0}, {2200, 0}});
  std::string bytes;
  RecordSink out;
  g_ForcedDataModel = FindModelByName("UXM-2516");
  // This writer returns 1 for success and 0 for failure.
  EXPECT_EQ(WriteMachineDataClass1(out, b.doc, 15), 1);
  EXPECT_EQ(asked, 1);
  // Cancel makes the whole write fail. A second sink keeps the first write's records out of this
  // one.
  user_.confirm = [](int, int buttons) { return BoxAnswer(0, buttons); };
  RecordSink again;
  EXPECT_EQ(WriteMachineDataClass1(again, b.doc, 15), 0);
}

}  // namespace
}  // namespace sq5test

namespace sq5test {
namespace {

// Records the number of each question in order, so the tests can tell the feed question, 44, from
// the end question, 40. The model record is zeroed apart from the trim rule, which is 1 unless a
// test changes it.
class TrimBeforeFeedTest : public MachineDataTest {
 protected:
  static int Answer(int confirmation) {
    asked_.push_back(confirmation);
    return answer_;
  }
  void SetUp() override {
    MachineDataTest::SetUp();
    asked_.clear();
    answer_ = 1;
    user_.confirm = [](int k, int buttons) { return BoxAnswer(Answer(k), buttons); };
    model_.trimBeforeFeedCheck = 1;
  }
  // Gives the list positions of elements with a trim on their last needle; a trim on an earlier
  // needle is not reported. An element with two such trims would appear twice.
  static std::vector<int> TrimsAt(const CVRD42KDoc& doc) {
    std::vector<int> out;
    int element = 0;
    for (const CSewing* s : doc.sewingList) {
      for (size_t i = 0; i < s->chainHeads.size(); ++i)
        for (const CMachine* c = s->chainHeads[i]; c != nullptr; c = c->next)
          if (c->kind == kCmdThreadTrim && s->chainNeedleIndexes[i] == s->needleCount - 1)
            out.push_back(element);
      // Feeds are counted too, so in a run, feed, run pattern the second run is element 2.
      ++element;
    }
    return out;
  }
  static inline std::vector<int> asked_;
  static inline int answer_ = 1;
  MachineModelRecord model_{};
  sq5_test::ScriptedUser user_;
};

void TwoRunsWithAFeed(PatternBuilder& b) {
  b.Polyline({{0, 0}, {50, 0}});
  b.Feed({{100, 0}});
  b.Polyline({{100, 0}, {150, 0}});
}

// A single Yes to question 44 covers the feed and the end: trims appear on elements 0 and 2, and
// question 40 is not asked.
TEST_F(TrimBeforeFeedTest, YesInsertsBeforeEveryFeedAndAtTheEnd) {
  PatternBuilder b;
  TwoRunsWithAFeed(b);
  ASSERT_EQ(CheckCommandsBeforeSave(b.doc, &model_), 1);
  EXPECT_EQ(asked_, (std::vector<int>{44}));
  EXPECT_EQ(TrimsAt(b.doc), (std::vector<int>{0, 2}));
  EXPECT_EQ(b.doc.commandList.GetCount(), 2);
}

// After No to the feeds the end is asked about separately. No to that as well still lets the save
// go on with result 1, without any trim.
TEST_F(TrimBeforeFeedTest, NoLeavesFeedsAndAsksForTheEnd) {
  answer_ = 2;
  PatternBuilder b;
  TwoRunsWithAFeed(b);
  ASSERT_EQ(CheckCommandsBeforeSave(b.doc, &model_), 1);
  EXPECT_EQ(asked_, (std::vector<int>{44, 40}));
  EXPECT_TRUE(TrimsAt(b.doc).empty());
}

TEST_F(TrimBeforeFeedTest, CancelStopsAndRuleTwoChecksNothing) {
  answer_ = 0;
  PatternBuilder b;
  TwoRunsWithAFeed(b);
  EXPECT_EQ(CheckCommandsBeforeSave(b.doc, &model_), 0);
  model_.trimBeforeFeedCheck = 2;
  // Forgets the question that was cancelled, so the last check sees only what rule 2 asks. The
  // answer is still Cancel there, and a result of 1 means nothing was asked.
  asked_.clear();
  EXPECT_EQ(CheckCommandsBeforeSave(b.doc, &model_), 1);
  EXPECT_TRUE(asked_.empty());
}

// With rule 0 the feed question 44 does not come, only 40 for the end. Element 0 is listed once in
// the result, so its own trim was not doubled.
TEST_F(TrimBeforeFeedTest, ExistingTrimsAreKeptAndOtherRulesOnlyCheckTheEnd) {
  model_.trimBeforeFeedCheck = 0;
  PatternBuilder b;
  CSewing* first = b.Polyline({{0, 0}, {50, 0}});
  b.Command(first, first->needleCount - 1, kCmdThreadTrim);
  b.Feed({{100, 0}});
  b.Polyline({{100, 0}, {150, 0}});
  b.Feed({{0, 0}});
  ASSERT_EQ(CheckCommandsBeforeSave(b.doc, &model_), 1);
  EXPECT_EQ(asked_, (std::vector<int>{40}));
  // The end trim goes to the last sewing element, not the closing feed.
  EXPECT_EQ(TrimsAt(b.doc), (std::vector<int>{0, 2}));
}

}  // namespace
}  // namespace sq5test
