// Edits as transactions over the undo snapshots, with the view's undo editor
// installed and real snapshot files: a refused or failed edit leaves the
// document (its dump), the undo counters, the snapshot files and the
// Undo/Redo items as they were, even with a redo range it would have cut;
// a committed edit is undone by Undo; at the undo limit the edit still
// goes ahead without a step; and the converted editing entry points.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "app/document.h"
#include "app/document_dump.h"
#include "app/document_globals.h"
#include "app/edit_transaction.h"
#include "app/editor_globals.h"
#include "app/pattern_header.h"
#include "app/settings.h"
#include "app/undo.h"
#include "scripted_host.h"
#include "tests/platform/temp_dir.h"
#include "tests/support/numbered_messages.h"
#include "tests/support/scripted_providers.h"
#include "view/command_router.h"
#include "view/editing_services.h"
#include "view/presser_increments.h"
#include "view/editor_context.h"
#include "view/view_commands.h"
#include "view/view_globals.h"
#include "view/zoom.h"
#include "tests/support/reset_all_state.h"

namespace {

using Counters = std::vector<int>;

class EditTransactionTest : public ::testing::Test {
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
    g_Layer1Doc = g_EditDoc = &doc;
    g_StartupDone = 1;
  }
  void TearDown() override {
    sq5::ResetProvider<sq5::UndoEditorProvider>();
    sq5_test::ResetProviders();
    sq5_test::ResetAllState();
  }

  // The change of an edit: one more sewing element.
  void Change(int needles) {
    CSewing* s = NewSewing();
    s->kind = kSewNormal;
    s->needleCount = needles;
    s->steps.assign(static_cast<size_t>(needles), IntPoint{10, 0});
    s->displayPoints.assign(static_cast<size_t>(needles), IntPoint{});
    s->pointCodes.assign(static_cast<size_t>(needles), 0);
    doc.sewingList.AddTail(s);
    g_TotalStitchCount += needles;
    g_PatternModified = 1;
  }
  // A whole edit, committed.
  void Edit(int needles) {
    sq5::EditTransaction edit;
    ASSERT_TRUE(edit.Begin());
    Change(needles);
    edit.Commit();
  }
  static Counters Layer(int index) {
    return Counters(g_UndoState[index], g_UndoState[index] + kUndoCounterCount);
  }
  static std::string FileText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  std::vector<std::string> WorkFiles() const {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(dir.path()))
      names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }

  sq5test::TempDir dir;
  sq5::test::ScriptedHost host;
  sq5_test::NumberedMessages boxes;
  CVRD42KDoc doc;
  int undoItem = -1, redoItem = -1;
};

TEST_F(EditTransactionTest, ARolledBackEditLeavesDocumentAndUndoHistoryAsTheyWere) {
  Edit(3);
  Edit(4);
  struct Case {
    const char* what;
    bool change;  // the failed edit had changed the document already
  };
  for (const Case c : {Case{"refused before changing", false}, Case{"failed after", true}}) {
    // The header as the snapshot leaves it (refreshed from the settings)
    // and the display points as the view keeps them.
    doc.CopySettingsToHeader();
    RescaleScreenPoints();
    const std::string dump = sq5::DumpDocument(doc);
    const Counters counters = Layer(0);
    const std::vector<std::string> files = WorkFiles();
    const int modified = g_PatternModified = 0;
    const int undoBefore = undoItem, redoBefore = redoItem;
    CSewing* const first = doc.sewingList.GetHead();
    {
      sq5::EditTransaction edit;
      ASSERT_TRUE(edit.Begin());
      EXPECT_EQ(Layer(0)[sq5::kUndoCurrent], counters[sq5::kUndoCurrent] + 1) << c.what;
      if (c.change) Change(9);
    }  // not committed: rolled back
    EXPECT_EQ(sq5::DumpDocument(doc), dump) << c.what;
    EXPECT_EQ(Layer(0), counters) << c.what;
    EXPECT_EQ(WorkFiles(), files) << c.what;
    EXPECT_EQ(g_PatternModified, modified) << c.what;
    EXPECT_EQ(undoItem, undoBefore) << c.what;
    EXPECT_EQ(redoItem, redoBefore) << c.what;
    // Nothing changed: the elements are the same objects; a change was
    // taken back by loading the copy.
    EXPECT_EQ(doc.sewingList.GetHead() == first, !c.change) << c.what;
  }
  EXPECT_TRUE(host.messageTexts.empty());
  // The history still works: Undo goes back to the state before the second
  // edit.
  sq5::RouteViewCommand(57643);
  EXPECT_EQ(doc.sewingList.GetCount(), 1);
}

TEST_F(EditTransactionTest, ARolledBackEditKeepsTheRedoRangeItWouldHaveCut) {
  Edit(3);
  Edit(4);
  sq5::RouteViewCommand(57643);  // undo: 1 element, redo possible
  ASSERT_EQ(doc.sewingList.GetCount(), 1);
  ASSERT_EQ(g_RedoAvailable, 1);
  const Counters counters = Layer(0);
  const std::string slot = sq5::UndoSnapshotPath(counters[sq5::kUndoCurrent] + 1, 0);
  const std::string slotBytes = FileText(slot);
  ASSERT_FALSE(slotBytes.empty());
  {
    sq5::EditTransaction edit;
    ASSERT_TRUE(edit.Begin());
    EXPECT_EQ(g_RedoAvailable, 0);  // the step cut the redo range ...
    Change(5);
    edit.Rollback();
  }
  EXPECT_EQ(Layer(0), counters);  // ... the rollback put it back
  EXPECT_EQ(g_RedoAvailable, 1);
  EXPECT_EQ(redoItem, 1);
  EXPECT_EQ(FileText(slot), slotBytes);
  sq5::RouteViewCommand(57644);  // redo: the second edit again
  EXPECT_EQ(doc.sewingList.GetCount(), 2);
}

TEST_F(EditTransactionTest, ACommittedEditIsUndoable) {
  Edit(3);
  Edit(6);
  EXPECT_EQ(doc.sewingList.GetCount(), 2);
  EXPECT_EQ(undoItem, 1);
  sq5::RouteViewCommand(57643);
  EXPECT_EQ(doc.sewingList.GetCount(), 1);
  EXPECT_EQ(g_TotalStitchCount, 3);
  sq5::RouteViewCommand(57644);
  EXPECT_EQ(doc.sewingList.GetCount(), 2);
}

TEST_F(EditTransactionTest, AtTheUndoLimitTheEditGoesAheadWithoutAStep) {
  g_UndoState[0][sq5::kUndoCurrent] = sq5::kUndoLimit;
  g_UndoState[0][sq5::kUndoCopy] = sq5::kUndoLimit;
  g_UndoState[0][sq5::kUndoSteps] = 5;
  const Counters counters = Layer(0);
  Edit(2);
  EXPECT_EQ(doc.sewingList.GetCount(), 1);
  EXPECT_EQ(host.messageTexts, std::vector<std::string>{"M535"});
  EXPECT_EQ(Layer(0)[sq5::kUndoCurrent], counters[sq5::kUndoCurrent]);
}

TEST_F(EditTransactionTest, WithoutAnEditDocumentNothingBegins) {
  g_EditDoc = nullptr;
  sq5::EditTransaction edit;
  EXPECT_FALSE(edit.Begin());
  EXPECT_FALSE(edit.Open());
  EXPECT_EQ(Layer(0), (Counters{-1, -1, -1, -1, -1, -1, 0}));
}

// The presser-increment shift is one transaction: one undo step, undone by
// Undo.
TEST_F(EditTransactionTest, ThePresserShiftIsOneUndoableEdit) {
  Edit(3);
  CMachine* command = NewMachine();
  command->kind = kCmdPresserIncrement;
  command->parameter1 = 250;
  doc.commandList.AddTail(command);
  EXPECT_EQ(ShiftPresserIncrements(10), 0);
  EXPECT_EQ(doc.commandList.GetHead()->parameter1, 245);
  EXPECT_EQ(Layer(0)[sq5::kUndoCurrent], 1);
  sq5::RouteViewCommand(57643);
  EXPECT_EQ(doc.commandList.GetHead()->parameter1, 250);
}

}  // namespace
