// Two-layer editing without a window: the first switch to layer 2, the way
// back, the offset on output and input, linking the layer files, matching
// needle points and leaving two-layer editing.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/message_ids.h"
#include "scripted_host.h"
#include "app/document.h"
#include "app/document_dump.h"
#include "app/document_globals.h"
#include "app/document_session.h"
#include "app/editor_globals.h"
#include "app/layers.h"
#include "app/model_table.h"
#include "app/pattern_header.h"
#include "app/settings.h"
#include "app/settings_hooks.h"
#include "app/undo.h"
#include "tests/platform/temp_dir.h"
#include "tests/support/numbered_messages.h"
#include "view/editing_services.h"
#include "view/layer_view_state.h"
#include "view/paint_state.h"
#include "view/editor_context.h"
#include "view/view_globals.h"
#include "view/zoom.h"
#include "tests/support/scripted_app_hooks.h"
#include "tests/support/scripted_providers.h"
#include "tests/support/reset_all_state.h"

namespace {

class LayersTest : public ::testing::Test {
 protected:
  void SetUp() override {
    sq5_test::ResetAllState();
    boxes.Install();
    sq5_test::ResetProviders();
    sq5::InstallEditingServices();
    model_.resolution = 0.1f;
    model_.largestPitch = 3.0f;
    std::strcpy(model_.modelName, "M1");
    g_ModelTable = &model_;
    g_ModelCount = 1;
    g_ModelIndex = 0;
    std::snprintf(g_WorkFolder, sizeof g_WorkFolder, "%s", dir.path().c_str());
    g_ActiveLayer = 1;
    g_Layer1Doc = g_EditDoc = &doc1;
    g_Layer2Doc = sq5::CreateLayer2Document();
    g_SaveLayerRelations = 1;
    g_ShowBothLayers = 0;
    g_Resolution = 100;
    g_NewPattern = 0;
    g_StartupDone = 1;
  }
  void TearDown() override {
    sq5::ResetProvider<sq5::LayerViewStateProvider>();
    sq5::ResetProvider<sq5::LayerWindowProvider>();
    sq5::ResetProvider<sq5::UndoEditorProvider>();
    sq5::ResetProvider<sq5::EditingStateResetProvider>();
    sq5::ResetProvider<sq5::TemplateStateProvider>();
    sq5_test::ResetProviders();
    sq5_test::ResetAllState();
  }

  static CSewing* AddSewing(CVRD42KDoc& doc, uint8_t kind, IntPoint start, int needles) {
    CSewing* s = NewSewing();
    s->kind = kind;
    s->needleCount = needles;
    s->startPoint = start;
    s->steps.assign(static_cast<size_t>(needles), IntPoint{10, 0});
    s->steps[0] = {0, 0};
    s->pointCodes.assign(static_cast<size_t>(needles), 0);
    for (int i = 0; i < needles; ++i) s->displayPoints.push_back({start.x + 10 * i, start.y});
    s->endPoint = {start.x + 10 * (needles - 1), start.y};
    s->minPoint = start;
    s->maxPoint = s->endPoint;
    doc.sewingList.AddTail(s);
    return s;
  }

  sq5test::TempDir dir;
  sq5::test::ScriptedHost host;
  sq5_test::NumberedMessages boxes;
  MachineModelRecord model_{};
  CVRD42KDoc doc1;

 private:
};

TEST_F(LayersTest, FirstSwitchGivesAnEmptyPatternAndTheWayBackRestoresLayer1) {
  AddSewing(doc1, kSewNormal, {0, 0}, 4);
  // The zoom follows the canvas of each layer.
  g_ViewWidth = g_ViewHeight = 1000;
  g_CanvasWidth = g_CanvasHeight = 2500;
  RescaleScreenPoints();
  const double zoom1 = g_Zoom;
  g_CurElementKind = 2;
  g_CurSewingPos = doc1.sewingList.GetHeadPosition();
  g_ScrollPosX = 123;
  g_PatternModified = 1;
  std::strcpy(g_DataFilePath, "/data/a.sqd");
  ASSERT_EQ(ToggleActiveLayer(0), 0);
  EXPECT_EQ(g_ActiveLayer, 2);
  EXPECT_EQ(GetEditDoc(), static_cast<CVRD42KDoc*>(g_Layer2Doc));
  EXPECT_EQ(g_Layer2InUse, 1);
  EXPECT_EQ(g_NewPattern, 1);
  EXPECT_EQ(g_PatternModified, 0);
  EXPECT_EQ(g_ModelIndex, 0);
  EXPECT_EQ(std::string(g_ModelName), "M1");
  EXPECT_TRUE(g_Layer2Doc->sewingList.IsEmpty());
  EXPECT_EQ(g_CurElementKind, 0);
  EXPECT_STREQ(g_DataFilePath, "");

  g_CanvasWidth = g_CanvasHeight = 5000;
  RescaleScreenPoints();
  const double zoom2 = g_Zoom;
  ASSERT_NE(zoom2, zoom1);
  ASSERT_EQ(ToggleActiveLayer(0), 0);
  EXPECT_EQ(g_ActiveLayer, 1);
  EXPECT_EQ(GetEditDoc(), &doc1);
  EXPECT_EQ(g_Zoom, zoom1);
  EXPECT_EQ(g_CurElementKind, 2);
  EXPECT_EQ(g_CurSewingPos, doc1.sewingList.GetHeadPosition());
  EXPECT_EQ(g_ScrollPosX, 123);
  EXPECT_EQ(g_PatternModified, 1);
  EXPECT_STREQ(g_DataFilePath, "/data/a.sqd");
  ASSERT_EQ(ToggleActiveLayer(0), 0);  // layer 2 keeps its own
  EXPECT_EQ(g_Zoom, zoom2);
}

TEST_F(LayersTest, LayerOffsetOnlyOnLayer2WithoutPreview) {
  g_Layer2Offset = {1000, -20};
  g_Zoom = 0.5;
  EXPECT_EQ(GetLayerOffset(nullptr, 0).x, 0);
  g_ActiveLayer = 2;
  IntPoint out{};
  GetLayerOffset(&out, 0);
  EXPECT_EQ(out.x, 1000);
  EXPECT_EQ(out.y, -20);
  EXPECT_EQ(GetLayerOffset(nullptr, 1).x, 500);
  EXPECT_EQ(GetLayerOffset(nullptr, 1).y, -10);
  // The view tells whether a preview is shown: then there is no offset.
  g_PreviewState = 1;
  EXPECT_EQ(GetLayerOffset(nullptr, 0).x, 0);
  g_PreviewState = 0;
  EXPECT_EQ(GetLayerOffset(nullptr, 0).x, 1000);
}

// The modules above the view keep their per-layer state on the notices
// that follow the view's share, for the same layer index.
TEST_F(LayersTest, LayerStateNoticesFollowTheViewShare) {
  std::vector<std::string> calls;
  sq5_test::ScriptedLayerViewState view;
  view.storeViewState = [&](int i) { calls.push_back("view store " + std::to_string(i)); };
  view.restoreViewState = [&](int i) { calls.push_back("view restore " + std::to_string(i)); };
  sq5::Subscription notices = sq5::Subscribe(sq5::Notice::LayerSwitched, [&](const sq5::Notification& n) {
    if (n.part == sq5::kLayerStateStored) calls.push_back("stored " + std::to_string(n.value));
    if (n.part == sq5::kLayerStateRestored) calls.push_back("restored " + std::to_string(n.value));
  });
  ASSERT_EQ(ToggleActiveLayer(1), 0);  // the first entry to layer 2 restores nothing
  ASSERT_EQ(ToggleActiveLayer(1), 0);
  EXPECT_EQ(calls, (std::vector<std::string>{"view store 0", "stored 0", "view store 1", "stored 1",
                                             "view restore 0", "restored 0"}));
}

TEST_F(LayersTest, Layer2IsSavedWithoutItsOffsetAndReloadedWithIt) {
  ASSERT_EQ(ToggleActiveLayer(1), 0);
  AddSewing(*g_Layer2Doc, kSewNormal, {1500, 0}, 3)->steps[0] = {500, 0};  // from the layer's origin
  g_Layer2Offset = {1000, 0};
  // Saving stamps the version byte; the elements are compared.
  const auto elements = [] {
    const std::string dump = sq5::DumpDocument(*g_Layer2Doc);
    return dump.substr(dump.find("\nshapes "));
  };
  const std::string shown = elements();
  const std::string path = dir.File("layer2.sqd");
  ASSERT_EQ(WriteLayerPatternFile(path.c_str()), 1);
  EXPECT_EQ(elements(), shown);  // back at the shown place
  CSUBDoc stored;
  ASSERT_EQ(stored.OnOpenDocument(path.c_str()), 1);
  EXPECT_EQ(stored.sewingList.GetHead()->startPoint.x, 500);
  EXPECT_EQ(stored.sewingList.GetHead()->maxPoint.x, 520);
  // Reading it back into layer 2 and applying the offset gives the shown data.
  ASSERT_EQ(g_Layer2Doc->OnOpenDocument(path.c_str()), 1);
  g_PatternOrigin = g_Layer2Doc->header.patternOrigin;
  MoveLayer2Data(g_Layer2Offset.x, g_Layer2Offset.y);
  EXPECT_EQ(g_Layer2Doc->sewingList.GetHead()->startPoint.x, 1500);
  EXPECT_EQ(g_PatternOrigin.x, 0);  // saved at -1000
  EXPECT_DOUBLE_EQ(g_Layer2OffsetMm[0], 100.0);
}

TEST_F(LayersTest, DeviceOutputHoldsTheOffsetRemovedFlag) {
  ASSERT_EQ(ToggleActiveLayer(1), 0);
  AddSewing(*g_Layer2Doc, kSewNormal, {1500, 0}, 3);
  g_Layer2Offset = {1000, 0};
  int seenStart = 0, seenFlag = 0;
  sq5_test::Scripted().machineDataOutput().writePatternToDevice = [&](int) {
    seenStart = g_Layer2Doc->sewingList.GetHead()->startPoint.x;
    seenFlag = g_LayerOffsetRemoved;
    return 0;
  };
  EXPECT_EQ(WriteLayerPatternToDevice(0), 0);
  EXPECT_EQ(seenStart, 500);
  EXPECT_EQ(seenFlag, 1);
  EXPECT_EQ(g_LayerOffsetRemoved, 0);
  EXPECT_EQ(g_Layer2Doc->sewingList.GetHead()->startPoint.x, 1500);
}

TEST_F(LayersTest, WhichLayerFilesCanBeLinked) {
  g_Layer2InUse = 1;
  AddSewing(*g_Layer2Doc, kSewNormal, {0, 0}, 3);
  const struct {
    const char* path;
    int result;
  } cases[] = {
      {"", -1},           {"/data/p.sqd", 0}, {"/data/p.M3", 0},  {"/data/p.vdt", 0},
      {"/data/p.VD2", 0}, {"/data/p.dxf", -1}, {"A:\\p.sqd", -1}, {"/data/noext", -1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    std::strcpy(g_Layer2FilePath, c.path);
    EXPECT_EQ(CanLinkLayerFile(), c.result);
  }
  // A layer 2 in use that holds nothing has nothing to link: no refusal.
  g_Layer2Doc->DeleteContents();
  g_Layer2FilePath[0] = '\0';
  EXPECT_EQ(CanLinkLayerFile(), 0);
  g_SaveLayerRelations = 0;
  EXPECT_EQ(CanLinkLayerFile(), 1);
}

TEST_F(LayersTest, MatchingNeedlePointsIgnoreFeeds) {
  AddSewing(doc1, kSewNormal, {0, 0}, 4);
  CSewing* feed = AddSewing(doc1, kSewFeed, {30, 0}, 2);
  CSewing* second = AddSewing(doc1, kSewNormal, {100, 0}, 5);
  CVRD42KDoc& other = *g_Layer2Doc;
  AddSewing(other, kSewNormal, {0, 50}, 3);
  AddSewing(other, kSewFeed, {20, 50}, 3);
  AddSewing(other, kSewFeed, {40, 50}, 2);
  CSewing* match = AddSewing(other, kSewNormal, {200, 50}, 9);
  IntPoint view{}, data{};
  // Needle 3 of the second element is running number 4 + 3 = 7: needle 4
  // of the other layer's second non-feed element (3 + 4).
  EXPECT_EQ(FindMatchingNeedlePoint(second, 2, &view, &data), match);
  EXPECT_EQ(view.x, 230);
  EXPECT_EQ(data.x, 230);
  EXPECT_EQ(FindMatchingNeedlePoint(doc1.sewingList.GetHead(), 0, nullptr, nullptr),
            other.sewingList.GetHead());
  EXPECT_EQ(FindMatchingNeedlePoint(second, 4 + 9, nullptr, nullptr), nullptr);
  EXPECT_EQ(FindMatchingNeedlePoint(feed, 0, nullptr, nullptr), nullptr);  // feeds have none
}

TEST_F(LayersTest, LeavingTwoLayerEditingAsksForAModifiedLayer2) {
  ASSERT_EQ(ToggleActiveLayer(1), 0);
  g_PatternModified = 1;  // layer 2 changed
  ASSERT_EQ(ToggleActiveLayer(1), 0);
  EXPECT_EQ(sq5::StoredPatternModified(1), 1);
  int saves = 0;
  sq5_test::Scripted().saveAs().savePatternAs = [&](int) {
    ++saves;
    std::strcpy(g_DataFilePath, "/data/second.sqd");
    return 0;
  };
  host.answers = {sq5::kIdYes};
  // Back to the start dialog: message 520, layer 2 is entered and saved
  // (the save question goes to the user host).
  EXPECT_EQ(SwitchLayer(2), 0);
  EXPECT_EQ(host.messageTexts, (std::vector<std::string>{"M520"}));
  EXPECT_EQ(host.confirmations, std::vector<int>{sq5::kConfirmSaveChanges});
  EXPECT_EQ(host.confirmationTexts, std::vector<std::string>{"[Layer 2] C23"});
  EXPECT_EQ(saves, 1);
  EXPECT_STREQ(g_Layer2FilePath, "/data/second.sqd");
  EXPECT_EQ(g_Layer2InUse, 0);
  EXPECT_EQ(g_ActiveLayer, 2);  // mode 2 stays; the start dialog resets

  // Closing with layer 1 active and layer 2 unchanged clears layer 2.
  g_ActiveLayer = 1;
  g_EditDoc = &doc1;
  ASSERT_EQ(ToggleActiveLayer(1), 0);
  ASSERT_EQ(ToggleActiveLayer(1), 0);
  host.messageTexts.clear();
  host.confirmations.clear();
  EXPECT_EQ(SwitchLayer(0), 0);
  EXPECT_TRUE(host.messageTexts.empty());
  EXPECT_TRUE(host.confirmations.empty());
  EXPECT_EQ(g_Layer2InUse, 0);
  EXPECT_EQ(g_ActiveLayer, 1);
  EXPECT_EQ(SwitchLayer(2), 2);  // nothing in use
}

// Save As of the leaving layer 2 that chooses a name of the editor's own
// document leaves the writing to the caller: the layer is written there
// once, with no second Save As, and becomes the linked layer-2 file.
TEST_F(LayersTest, LeavingLayer2SavesItUnderTheChosenDocumentName) {
  ASSERT_EQ(ToggleActiveLayer(1), 0);
  AddSewing(*g_Layer2Doc, kSewNormal, {0, 0}, 3);
  g_PatternModified = 1;  // layer 2 changed
  ASSERT_EQ(ToggleActiveLayer(1), 0);
  const std::string chosen = dir.File("second.sqd");
  int dialogs = 0;
  sq5_test::Scripted().saveAs().savePatternAs = [&](int) {
    if (++dialogs > 1) return static_cast<int>(sq5::kSaveAsCancelled);
    std::snprintf(g_DataFilePath, sizeof g_DataFilePath, "%s", chosen.c_str());
    g_CurrentMedium = 0;
    return static_cast<int>(sq5::kSaveAsCallerWrites);
  };
  host.answers = {sq5::kIdYes};
  EXPECT_EQ(SwitchLayer(2), 0);
  EXPECT_EQ(dialogs, 1);
  EXPECT_STREQ(g_Layer2FilePath, chosen.c_str());
  CVRD42KDoc back;
  std::string failure;
  ASSERT_EQ(sq5::ReadDocumentFile(chosen, back, &failure), 0) << failure;
  EXPECT_EQ(back.sewingList.GetCount(), 1);
}

// A layer-2 file that cannot be linked never keeps the user in: closing
// and leaving go on (layer 1's own save says that the link is not saved).
TEST_F(LayersTest, ALayerFileThatCannotBeLinkedDoesNotStopLeaving) {
  for (const int mode : {0, 1}) {
    SCOPED_TRACE(mode);
    ASSERT_EQ(ToggleActiveLayer(1), 0);
    AddSewing(*g_Layer2Doc, kSewNormal, {0, 0}, 3);
    ASSERT_EQ(ToggleActiveLayer(1), 0);
    g_PatternModified = 1;
    std::strcpy(g_Layer2FilePath, "/data/second.dxf");
    EXPECT_EQ(SwitchLayer(mode), 0);
    EXPECT_TRUE(host.messageTexts.empty());
    EXPECT_EQ(g_Layer2InUse, 0);
    EXPECT_EQ(g_ActiveLayer, 1);
  }
  // Layer 2 changed and saved under a name that cannot be linked: the close
  // goes on back to layer 1.
  ASSERT_EQ(ToggleActiveLayer(1), 0);
  AddSewing(*g_Layer2Doc, kSewNormal, {0, 0}, 3);
  g_PatternModified = 1;
  ASSERT_EQ(ToggleActiveLayer(1), 0);
  sq5_test::Scripted().saveAs().savePatternAs = [&](int) {
    std::strcpy(g_DataFilePath, "/data/second.dxf");
    return 0;
  };
  host.answers = {sq5::kIdYes};
  EXPECT_EQ(SwitchLayer(0), 0);
  EXPECT_TRUE(host.messageTexts.empty());
  EXPECT_STREQ(g_Layer2FilePath, "/data/second.dxf");
  EXPECT_EQ(g_Layer2InUse, 0);
  EXPECT_EQ(g_ActiveLayer, 1);
}

TEST_F(LayersTest, UndoItemsFollowTheLayerEntered) {
  std::vector<int> undo;
  sq5_test::Scripted().menuState().enableUndo = [&](int f) { undo.push_back(f); };
  SaveUndoSnapshot(0);  // layer 1 has a step
  undo.clear();
  ASSERT_EQ(ToggleActiveLayer(0), 0);
  EXPECT_EQ(undo.back(), 0);  // layer 2 has none
  ASSERT_EQ(ToggleActiveLayer(0), 0);
  EXPECT_EQ(undo.back(), 1);
}

}  // namespace
