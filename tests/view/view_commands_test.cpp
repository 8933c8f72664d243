// The view's own command handlers: undo and redo order their snapshot
// calls, paste picks its path and prompt by tool state, the dialog
// commands run their templates, and the popup commands cancel first.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/message_ids.h"
#include "scripted_host.h"
#include "app/command_ids.h"
#include "app/document.h"
#include "app/document_globals.h"
#include "app/editor_globals.h"
#include "app/model_table.h"
#include "app/pattern_header.h"
#include "app/settings.h"
#include "view/click_selection.h"
#include "view/command_router.h"
#include "view/editor_context.h"
#include "view/tool.h"
#include "view/tool_table.h"
#include "view/view_commands.h"
#include "view/view_globals.h"
#include "tests/support/scripted_providers.h"
#include "tests/support/reset_all_state.h"

namespace {

class ViewCommandsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    sq5_test::ResetAllState();
    sq5_test::ResetProviders();
    sq5::RegisterCoreCommands();
    sq5::RegisterViewCommandHandlers();
    // A snapshot taken while something is still selected says so.
    sq5_test::Scripted().undo().saveUndoSnapshot = [this](int mode) {
      calls.push_back((g_SelectedSewings.IsEmpty() ? "snapshot" : "selected snapshot") +
                      std::to_string(mode));
      return 0;
    };
    sq5_test::Scripted().editCommands().rebuildSewingOrderList = [this] { calls.push_back("rebuild"); };
    sq5_test::Scripted().editCommands().pasteSelection = [this](int m) { calls.push_back("paste" + std::to_string(m)); };
    sq5_test::Scripted().editCommands().commitSelectionMove = [this](int m) { calls.push_back("commit" + std::to_string(m)); };
    sq5_test::Scripted().editCommands().beginAreaSelection = [this](int c) { calls.push_back("area" + std::to_string(c)); };
    sq5_test::Scripted().menuState().enableUndo = [this](int f) { calls.push_back("undo" + std::to_string(f)); };
    sq5_test::Scripted().menuState().enableRedo = [this](int f) { calls.push_back("redo" + std::to_string(f)); };
    sq5_test::Scripted().editCommands().reverseSelectedElements = [this] { calls.push_back("reverse"); };
  }
  void TearDown() override {
    sq5::EmptySelectionLists();
    sq5_test::ResetProviders();
    sq5_test::ResetAllState();
  }

  // Puts an element into the selection, which undo and redo empty first.
  void Select() { g_SelectedSewings.AddTail(&selected); }

  sq5::test::ScriptedHost host;
  std::vector<std::string> calls;
  CSewing selected;
};

TEST_F(ViewCommandsTest, UndoAtTheNewestStepStoresThePresentStateFirst) {
  sq5_test::Scripted().undo().undoAtNewestStep = [] { return 1; };
  g_ToolState = 23;
  Select();
  sq5::RouteViewCommand(57643);
  EXPECT_EQ(calls, (std::vector<std::string>{"snapshot3", "snapshot1", "snapshot1", "rebuild"}));
  calls.clear();
  sq5_test::Scripted().undo().undoAtNewestStep = [] { return 0; };
  g_ToolState = 0;
  Select();
  sq5::RouteViewCommand(57643);
  EXPECT_EQ(calls, (std::vector<std::string>{"snapshot1"}));
  calls.clear();
  Select();
  sq5::RouteViewCommand(57644);
  EXPECT_EQ(calls, (std::vector<std::string>{"snapshot2"}));
}

TEST_F(ViewCommandsTest, PasteCommitsAPlacementOrPastesAndShowsItsPrompt) {
  const struct { int state; const char* call; int prompt; int guidance; } cases[] = {
      {30, "commit0", -2, 1}, {21, "paste0", 1, -2}, {0, "paste0", -1, -2}};
  for (const auto& c : cases) {
    calls.clear();
    host.prompts.clear();
    host.guidance.clear();
    g_ToolState = c.state;
    sq5::RouteViewCommand(57637);
    EXPECT_EQ(calls, std::vector<std::string>{c.call}) << c.state;
    if (c.prompt != -2) { EXPECT_EQ(host.prompts, std::vector<int>{c.prompt}) << c.state; }
    if (c.guidance != -2) { EXPECT_EQ(host.guidance, std::vector<int>{c.guidance}) << c.state; }
  }
}

TEST_F(ViewCommandsTest, CutAndCopyGreyUndoAndRedoBeforeTheAreaSelection) {
  g_PointerActive = 1;
  sq5::RouteViewCommand(57635);
  EXPECT_EQ(calls, (std::vector<std::string>{"undo0", "redo0", "area0"}));
  EXPECT_EQ(g_PointerActive, 0);  // the running function was cancelled
  calls.clear();
  sq5::RouteViewCommand(57634);
  EXPECT_EQ(calls, (std::vector<std::string>{"undo0", "redo0", "area1"}));
}

TEST_F(ViewCommandsTest, DialogCommandsRunTheirTemplates) {
  g_ToolState = 12;  // a modal transform state is left first
  for (int id : {1128, 1129, 1144, 1145, 1312, 1254}) sq5::RouteViewCommand(id);
  EXPECT_EQ(host.dialogs, (std::vector<int>{108, 110, 106, 107, 380, 187}));
  EXPECT_EQ(g_ToolState, 0);
}

TEST_F(ViewCommandsTest, ChangeSewingDirectionReleasesTheToolsFirst) {
  g_ToolState = 130;
  g_SubTool = 50;
  Select();
  bool selectedWhenReversed = false;
  sq5_test::Scripted().editCommands().reverseSelectedElements = [&] {
    selectedWhenReversed = !g_SelectedSewings.IsEmpty();
  };
  sq5::RouteViewCommand(20000);
  // The selection is reversed, then left (the tool-state reset empties it).
  EXPECT_TRUE(selectedWhenReversed);
  EXPECT_TRUE(g_SelectedSewings.IsEmpty());
  EXPECT_EQ(g_ToolState, 0);
}

}  // namespace

namespace {

// Show extents: the sewing box around the edited layer's origin, in mm.
TEST_F(ViewCommandsTest, ShowExtentsReportsTheSewingBoxAroundTheLayerOrigin) {
  CVRD42KDoc doc;
  g_EditDoc = &doc;
  g_Layer1Doc = &doc;
  g_ActiveLayer = 1;
  g_Resolution = 100;
  sq5::RouteViewCommand(1212);
  EXPECT_EQ(host.messages, std::vector<int>{sq5::kMsgNoSewingData});  // no sewing data
  CSewing* s = NewSewing();
  s->maxPoint = {200, 150};
  s->minPoint = {100, 50};
  doc.sewingList.AddTail(s);
  host.messages.clear();
  sq5::RouteViewCommand(1212);
  ASSERT_EQ(host.messages, std::vector<int>{sq5::kMsgFigureRange});
  const std::string& text = host.messageTexts.back();
  // The box takes in the origin: -X and -Y are 0.
  EXPECT_NE(text.find("+X :      20.000(mm)   ,   -X :       0.000(mm)\n"), std::string::npos)
      << text;
  EXPECT_NE(text.find("+Y :      15.000(mm)   ,   -Y :       0.000(mm)"), std::string::npos)
      << text;
  g_EditDoc = nullptr;
  g_Layer1Doc = nullptr;
}

}  // namespace

namespace {

// The page set-up travels with the pattern: a change in the dialog marks
// the pattern modified (else closing would lose it without a question); a
// dialog that changes nothing leaves the flag alone.
TEST_F(ViewCommandsTest, APageSetUpChangeMarksThePatternModified) {
  const PatternSettings saved = g_PatternSettings;
  g_PatternModified = 0;
  host.onDialog = [](int) {};
  ASSERT_TRUE(sq5::RouteViewCommand(sq5::cmd::kPageSetup));
  EXPECT_EQ(host.dialogs.back(), 1053);
  EXPECT_EQ(g_PatternModified, 0);
  host.onDialog = [](int d) {
    if (d == 1053) g_PatternSettings.margins[1] += 5;
  };
  ASSERT_TRUE(sq5::RouteViewCommand(sq5::cmd::kPageSetup));
  EXPECT_EQ(g_PatternModified, 1);
  g_PatternSettings = saved;
  g_PatternModified = 0;
}

// A tool that shows the needle points while it runs.
class ShowsNeedlePoints : public sq5::Tool {
 public:
  const char* Name() const override { return "shows needle points"; }
  bool NeedlePointDisplay() override { return true; }
};

// The needle-point switch: off keeps the points while the tool needs them.
TEST_F(ViewCommandsTest, TheNeedlePointSwitchFollowsTheTool) {
  static ShowsNeedlePoints tool;
  sq5::RegisterTool(120, 41, &tool);
  g_NeedlePointDisplay = 0;
  g_ShowNeedlePoints = 0;
  sq5::RouteViewCommand(sq5::cmd::kNeedlePoints);
  EXPECT_EQ(g_NeedlePointDisplay, 1);
  EXPECT_EQ(g_ShowNeedlePoints, 1);
  g_ToolState = 120;
  g_SubTool = 41;
  sq5::RouteViewCommand(sq5::cmd::kNeedlePoints);
  EXPECT_EQ(g_NeedlePointDisplay, 0);
  EXPECT_EQ(g_ShowNeedlePoints, 1);  // the needle-point tool shows them
  g_ToolState = 0;
  g_SubTool = 0;
  sq5::RouteViewCommand(sq5::cmd::kNeedlePoints);
  sq5::RouteViewCommand(sq5::cmd::kNeedlePoints);
  EXPECT_EQ(g_ShowNeedlePoints, 0);
  sq5::ResetToolTable();
}

// The trace refuses a pattern without sewing data.
TEST_F(ViewCommandsTest, TheTraceNeedsSewingData) {
  CVRD42KDoc doc;
  g_EditDoc = &doc;
  int opened = 0;
  sq5_test::Scripted().editCommands().openNeedlePointTrace = [&] { ++opened; };
  sq5::RouteViewCommand(sq5::cmd::kNeedlePointTrace);
  EXPECT_EQ(opened, 0);
  EXPECT_EQ(host.messages.back(), sq5::kMsgNoSewingData);
  g_EditDoc = nullptr;
}

}  // namespace

namespace {

// Template input pressed on a model without template sewing has nothing to
// do and beeps; on a template model, and when a new pattern sends it for any
// model, it runs quietly.
TEST_F(ViewCommandsTest, TemplateInputBeepsOnAModelWithoutTemplate) {
  MachineModelRecord models[2]{};
  models[0].modelCode = 1;
  models[1].modelCode = 101;
  g_ModelTable = models;
  g_ModelCount = 2;
  int runs = 0;
  sq5_test::Scripted().templates().templateCommand = [&runs] { ++runs; };
  const struct { int model, guard, beeps; } cases[] = {{0, 1, 1}, {1, 1, 0}, {0, 0, 0}};
  for (const auto& c : cases) {
    host.beeps = 0;
    g_ModelIndex = c.model;
    g_TemplateGuard = c.guard;
    sq5::RouteViewCommand(sq5::cmd::kTemplateInput);
    EXPECT_EQ(host.beeps, c.beeps) << c.model << " " << c.guard;
  }
  EXPECT_EQ(runs, 3);
  g_TemplateGuard = 1;
  g_ModelTable = nullptr;
  g_ModelCount = 0;
}

}  // namespace
