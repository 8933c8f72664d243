// Undo and redo through the view's commands on real snapshot files: the
// counters, the files of each layer, the limit, a snapshot that cannot be
// written or is missing, and what a restore gives back.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "scripted_host.h"
#include "app/document.h"
#include "app/document_dump.h"
#include "app/document_globals.h"
#include "app/editor_globals.h"
#include "app/pattern_header.h"
#include "app/settings.h"
#include "app/undo.h"
#include "tests/platform/temp_dir.h"
#include "tests/support/numbered_messages.h"
#include "view/command_router.h"
#include "view/editing_services.h"
#include "view/paint_state.h"
#include "view/editor_context.h"
#include "view/view_commands.h"
#include "view/view_globals.h"
#include "tests/support/scripted_providers.h"
#include "tests/support/reset_all_state.h"

namespace {

using Counters = std::vector<int>;

class UndoTest : public ::testing::Test {
 protected:
  void SetUp() override {
    sq5_test::ResetAllState();
    boxes.Install();
    sq5_test::ResetProviders();
    sq5::RegisterCoreCommands();
    sq5::RegisterViewCommandHandlers();
    sq5::InstallEditingServices();
    sq5_test::Scripted().menuState().enableUndo = [this](int f) { undoItem = f; };
    sq5_test::Scripted().menuState().enableRedo = [this](int f) { redoItem = f; };
    std::snprintf(g_WorkFolder, sizeof g_WorkFolder, "%s", dir.path().c_str());
    g_InstanceNumber = 1;
    g_ActiveLayer = 1;
    g_Layer1Doc = g_EditDoc = &doc1;
    g_Layer2Doc = &doc2;
    g_StartupDone = 1;
  }
  void TearDown() override {
    sq5::ResetProvider<sq5::UndoEditorProvider>();
    sq5_test::ResetProviders();
    sq5_test::ResetAllState();
  }

  // One edit as the tools make it: a snapshot first, then a new sewing
  // element of `needles` points and a new total.
  void Edit(int needles) {
    SaveUndoSnapshot(0);
    CSewing* s = NewSewing();
    s->kind = kSewNormal;
    s->needleCount = needles;
    s->steps.assign(static_cast<size_t>(needles), IntPoint{10, 0});
    s->displayPoints.assign(static_cast<size_t>(needles), IntPoint{});
    s->pointCodes.assign(static_cast<size_t>(needles), 0);
    GetEditDoc()->sewingList.AddTail(s);
    g_TotalStitchCount += needles;
  }
  int Elements() const { return static_cast<int>(GetEditDoc()->sewingList.GetCount()); }
  static Counters Layer(int index) {
    return Counters(g_UndoState[index], g_UndoState[index] + kUndoCounterCount);
  }
  bool Exists(int number, int layer) const {
    return std::filesystem::exists(sq5::UndoSnapshotPath(number, layer));
  }

  sq5test::TempDir dir;
  sq5::test::ScriptedHost host;
  sq5_test::NumberedMessages boxes;
  CVRD42KDoc doc1;
  CLAY2Doc doc2;
  int undoItem = -1, redoItem = -1;
};

TEST_F(UndoTest, SnapshotFileNamesCarryInstanceNumberAndLayer) {
  g_InstanceNumber = 1;
  EXPECT_EQ(sq5::UndoSnapshotPath(12, 1), dir.path() + "/Undo00100121.tmp");
  EXPECT_EQ(sq5::ExtraSnapshotPath(), dir.path() + "/Undo_Etc001.tmp");
}

TEST_F(UndoTest, TwoEditsThenUndoAndRedo) {
  Edit(3);
  Edit(5);
  EXPECT_TRUE(Exists(0, 0));
  EXPECT_TRUE(Exists(1, 0));
  EXPECT_EQ(Layer(0), (Counters{1, 1, 1, 1, -1, -1, 0}));
  EXPECT_EQ(undoItem, 1);

  sq5::RouteViewCommand(57643);  // the present state becomes snapshot 2
  EXPECT_TRUE(Exists(2, 0));
  EXPECT_EQ(Elements(), 1);  // the state before the second edit
  EXPECT_EQ(g_TotalStitchCount, 3);
  EXPECT_EQ(Layer(0), (Counters{0, 0, 0, 2, 2, 1, 0}));
  EXPECT_EQ(undoItem, 1);
  EXPECT_EQ(redoItem, 1);

  sq5::RouteViewCommand(57644);
  EXPECT_EQ(Elements(), 2);
  EXPECT_EQ(g_TotalStitchCount, 8);
  EXPECT_EQ(Layer(0), (Counters{1, 1, 1, 2, 3, 0, 0}));
  EXPECT_EQ(redoItem, 0);

  // Undo after the redo goes back one step, not two.
  sq5::RouteViewCommand(57643);
  EXPECT_EQ(Elements(), 1);
  sq5::RouteViewCommand(57643);  // snapshot 0: the empty pattern
  EXPECT_EQ(Elements(), 0);
  EXPECT_EQ(undoItem, 0);
  EXPECT_EQ(Layer(0), (Counters{-1, -1, -1, 2, 1, 2, 0}));
  sq5::RouteViewCommand(57644);
  EXPECT_EQ(Elements(), 1);
  sq5::RouteViewCommand(57644);
  EXPECT_EQ(Elements(), 2);
  EXPECT_EQ(redoItem, 0);
  EXPECT_TRUE(host.messageTexts.empty());
}

TEST_F(UndoTest, AnEditAfterUndoDiscardsTheRedoRange) {
  Edit(3);
  Edit(5);
  sq5::RouteViewCommand(57643);
  ASSERT_EQ(redoItem, 1);
  const auto before = std::filesystem::last_write_time(sq5::UndoSnapshotPath(1, 0));
  Edit(7);  // overwrites snapshot 1
  EXPECT_EQ(redoItem, 0);
  EXPECT_EQ(g_RedoAvailable, 0);
  EXPECT_EQ(Layer(0), (Counters{1, 1, 1, 1, -1, -1, 0}));
  EXPECT_GE(std::filesystem::last_write_time(sq5::UndoSnapshotPath(1, 0)), before);
  CSUBDoc stored;
  ASSERT_EQ(stored.OnOpenDocument(sq5::UndoSnapshotPath(1, 0).c_str()), 1);
  EXPECT_EQ(stored.sewingList.GetCount(), 1);  // the state before the new edit
}

TEST_F(UndoTest, LimitNumbers) {
  struct Case {
    int current;
    bool heldBack;
    std::vector<std::string> shown;
    int result;  // -1 refused, else the new number
    int pending;
  };
  const Case cases[] = {
      {9986, false, {}, 9987, 0},
      {9987, false, {"M535"}, 9988, 0},
      {9997, false, {"M535"}, 9998, 0},
      {9998, false, {"M535"}, -1, 0},
      {9990, true, {}, 9991, 1},
      {9998, true, {}, -1, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.current);
    host.messageTexts.clear();
    g_UndoLimitReached[0] = 0;
    for (int i = 0; i < 6; ++i) g_UndoState[0][i] = c.current;
    g_ToolState = c.heldBack ? 100 : 0;
    g_SubTool = c.heldBack ? 12 : 0;
    EXPECT_EQ(SaveUndoSnapshot(0), c.result);
    EXPECT_EQ(host.messageTexts, c.shown);
    EXPECT_EQ(g_UndoState[0][sq5::kUndoPending], c.pending);
    EXPECT_EQ(g_UndoLimitReached[0], c.pending);
    if (c.result < 0) {
      EXPECT_EQ(g_UndoState[0][0], c.current);
      EXPECT_FALSE(Exists(c.current + 1, 0));
    } else {
      EXPECT_TRUE(Exists(c.result, 0));
    }
  }
  // Without the limit check (mode 3) the save goes on silently.
  host.messageTexts.clear();
  for (int i = 0; i < 6; ++i) g_UndoState[0][i] = 9990;
  EXPECT_EQ(SaveUndoSnapshot(3), 9991);
  EXPECT_TRUE(host.messageTexts.empty());
}

TEST_F(UndoTest, UndoOnLayer2ReadsOnlyLayer2Files) {
  Edit(3);  // layer 1, snapshot 0 (empty)
  Edit(4);  // layer 1, snapshot 1 (one element)
  g_ActiveLayer = 2;
  g_EditDoc = &doc2;
  Edit(9);  // layer 2, snapshot 0 (empty)
  EXPECT_TRUE(Exists(0, 1));
  EXPECT_FALSE(Exists(1, 1));
  EXPECT_EQ(Layer(1), (Counters{0, 0, 0, 0, -1, -1, 0}));
  sq5::RouteViewCommand(57643);
  EXPECT_EQ(doc2.sewingList.GetCount(), 0);  // layer 2's snapshot 0, not layer 1's
  EXPECT_EQ(doc1.sewingList.GetCount(), 2);  // layer 1 untouched
  EXPECT_EQ(Layer(0), (Counters{1, 1, 1, 1, -1, -1, 0}));
  // Layer 2's redo reads its own snapshot 1 (the state before the undo).
  sq5::RouteViewCommand(57644);
  EXPECT_EQ(doc2.sewingList.GetCount(), 1);
  EXPECT_EQ(doc2.sewingList.GetHead()->needleCount, 9);
}

TEST_F(UndoTest, ASnapshotThatCannotBeWrittenKeepsTheEditedDocument) {
  Edit(3);
  const std::string before = sq5::DumpDocument(doc1);
  std::snprintf(g_WorkFolder, sizeof g_WorkFolder, "%s", dir.File("missing/folder").c_str());
  EXPECT_EQ(SaveUndoSnapshot(0), 1);
  EXPECT_EQ(host.messageTexts, (std::vector<std::string>{"M536"}));
  EXPECT_EQ(sq5::DumpDocument(doc1), before);
  EXPECT_EQ(g_UndoAvailable, 0);
  EXPECT_EQ(undoItem, 0);
  EXPECT_EQ(redoItem, 0);
  EXPECT_EQ(Layer(0), (Counters{-1, -1, -1, -1, -1, -1, 0}));
  // The edit goes on; the next snapshot that can be written starts again.
  std::snprintf(g_WorkFolder, sizeof g_WorkFolder, "%s", dir.path().c_str());
  Edit(2);
  EXPECT_EQ(Layer(0)[0], 0);
  EXPECT_EQ(g_UndoAvailable, 1);
}

TEST_F(UndoTest, AMissingOrDamagedSnapshotLeavesThePattern) {
  Edit(3);
  Edit(4);
  std::filesystem::remove(sq5::UndoSnapshotPath(1, 0));
  g_UndoState[0][sq5::kUndoNewest] = 5;  // not at the newest step: plain undo
  const std::string before = sq5::DumpDocument(doc1);
  sq5::RouteViewCommand(57643);
  EXPECT_EQ(host.messageTexts, (std::vector<std::string>{"M499"}));
  EXPECT_EQ(Layer(0), (Counters{-1, -1, -1, -1, -1, -1, 0}));
  EXPECT_EQ(g_UndoAvailable, 0);
  EXPECT_EQ(sq5::DumpDocument(doc1), before);

  host.messageTexts.clear();
  g_UndoState[0][0] = g_UndoState[0][1] = g_UndoState[0][2] = 0;
  g_UndoState[0][3] = 5;
  sq5test::WriteText(sq5::UndoSnapshotPath(0, 0), "not a pattern");
  sq5::RouteViewCommand(57643);
  EXPECT_EQ(host.messageTexts.size(), 1u);
  EXPECT_EQ(sq5::DumpDocument(doc1), before);
}

TEST_F(UndoTest, RestoreTakesOriginTotalAndCommandsButNoOtherSetting) {
  Edit(3);
  Edit(5);
  g_PatternOrigin = {100, 200};
  g_PitchNormal = 2000;
  g_CurElementKind = 2;
  g_CurSewingPos = doc1.sewingList.GetHeadPosition();
  g_SewingDataChanged = 0;
  Edit(4);  // its snapshot: two elements, the first current, data unchanged
  g_PatternOrigin = {5, 5};
  g_PitchNormal = 3000;
  g_SewingDataChanged = 1;
  sq5::RouteViewCommand(57643);
  EXPECT_EQ(Elements(), 2);
  EXPECT_EQ(g_PatternOrigin.x, 100);
  EXPECT_EQ(g_PatternOrigin.y, 200);
  EXPECT_EQ(g_TotalStitchCount, 8);
  EXPECT_EQ(g_PitchNormal, 3000);
  EXPECT_EQ(g_SewingDataChanged, 0);
  EXPECT_EQ(g_CurElementKind, 2);
  EXPECT_EQ(g_CurSewingPos, doc1.sewingList.GetHeadPosition());
}

TEST_F(UndoTest, TheExtraSnapshotComesBackWithItsRecord) {
  Edit(3);
  g_CurElementKind = 2;
  g_CurSewingPos = nullptr;
  SaveUndoSnapshot(10);
  EXPECT_TRUE(std::filesystem::exists(sq5::ExtraSnapshotPath()));
  EXPECT_EQ(g_UndoExtraRecord[0], 2);
  EXPECT_EQ(g_UndoExtraRecord[1], -1);
  const Counters counters = Layer(0);
  Edit(4);
  Edit(5);
  SaveUndoSnapshot(11);
  EXPECT_EQ(Elements(), 1);
  EXPECT_EQ(g_CurSewingPos, nullptr);
  EXPECT_EQ(Layer(0)[0], 2);  // the sequence went on, the extra slot is apart
  EXPECT_NE(Layer(0), counters);
}

}  // namespace
