// The companion-file registry and a pattern document's save and open
// through it: the companions in the order of registration, the results
// they give, the second-layer link, and which save writes nothing.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "app/companion_files.h"
#include "app/document.h"
#include "app/document_session.h"
#include "app/document_globals.h"
#include "app/editor_globals.h"
#include "app/elements.h"
#include "app/layers.h"
#include "app/message_ids.h"
#include "app/pattern_header.h"
#include "app/startup.h"
#include "scripted_host.h"
#include "tests/platform/temp_dir.h"
#include "tests/support/reset_all_state.h"

namespace {

using sq5::CompanionResult;
using sq5::kCompanionCancelled;
using sq5::kCompanionDone;
using sq5::kCompanionError;

class PatternCompanionsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    sq5_test::ResetAllState();
    g_FileFormat = 1;
    g_ActiveLayer = 1;
    g_SaveLayerRelations = 0;
  }
  void TearDown() override {
    for (const char* name : {"first", "second", "third"}) sq5::UnregisterCompanionFile(name);
    sq5_test::ResetAllState();
  }
  // A companion that records its calls as "<name> save <path> <clearLink>"
  // and "<name> load", and answers with `result`.
  void Register(const std::string& name, const char* extension, CompanionResult result) {
    sq5::RegisterCompanionFile(
        {Name(name), extension,
         [this, name, result](const std::string& path, int clearLink) {
           log.push_back(name + " save " + path + " " + std::to_string(clearLink));
           return result;
         },
         [this, name, result] {
           log.push_back(name + " load");
           return result;
         }});
  }
  // Names outlive the registration (the registry keeps the pointer).
  static const char* Name(const std::string& name) {
    for (const char* known : {"first", "second", "third"})
      if (name == known) return known;
    return "other";
  }

  sq5::test::ScriptedHost host;
  sq5test::TempDir dir;
  std::vector<std::string> log;
};

TEST_F(PatternCompanionsTest, RegistryKeepsOrderReplacesByNameAndRemoves) {
  const size_t before = sq5::CompanionFiles().size();
  Register("first", "AAA", kCompanionDone);
  Register("second", "BBB", kCompanionDone);
  Register("first", "CCC", kCompanionDone);  // replaced in its place
  const std::vector<sq5::CompanionFile>& files = sq5::CompanionFiles();
  ASSERT_EQ(files.size(), before + 2);
  EXPECT_STREQ(files[before].name, "first");
  EXPECT_STREQ(files[before].extension, "CCC");
  EXPECT_STREQ(files[before + 1].name, "second");
  sq5::UnregisterCompanionFile("first");
  sq5::UnregisterCompanionFile("not registered");
  ASSERT_EQ(sq5::CompanionFiles().size(), before + 1);
  EXPECT_STREQ(sq5::CompanionFiles()[before].name, "second");
}

TEST_F(PatternCompanionsTest, CompanionPathReplacesTheLastThreeCharacters) {
  struct Case {
    std::string pattern;
    const char* extension;
    std::string path;
  };
  const Case cases[] = {
      {"/p/A.SQD", "BMP", "/p/A.BMP"},
      {"/p/A.VRD", "TP", "/p/A.TP"},
      {"AB", "BMP", ""},                        // too short
      {std::string(508, 'x') + ".SQD", "BMP", std::string(508, 'x') + ".BMP"},  // 512 fits
      {std::string(509, 'x') + ".SQD", "BMP", ""},  // 513 no longer fits a link
  };
  for (const Case& c : cases)
    EXPECT_EQ(sq5::CompanionPath(c.pattern, c.extension), c.path) << c.pattern.size();
}

TEST_F(PatternCompanionsTest, SaveRunsEveryCompanionInOrderAndSaysWhichFailed) {
  struct Case {
    const char* what;
    CompanionResult first, second, third;
    CompanionResult result;
    std::vector<std::string> calls;
  };
  const std::string p = "/p/A.SQD";
  const Case cases[] = {
      {"all written", kCompanionDone, kCompanionDone, kCompanionDone, kCompanionDone,
       {"first save /p/A.AAA 0", "second save /p/A.BBB 0", "third save /p/A.CCC 0"}},
      {"one failed: the others still written", kCompanionDone, kCompanionError, kCompanionDone,
       kCompanionError,
       {"first save /p/A.AAA 0", "second save /p/A.BBB 0", "third save /p/A.CCC 0"}},
      {"one refused: no later companion", kCompanionDone, kCompanionCancelled, kCompanionDone,
       kCompanionCancelled, {"first save /p/A.AAA 0", "second save /p/A.BBB 0"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    log.clear();
    Register("first", "AAA", c.first);
    Register("second", "BBB", c.second);
    Register("third", "CCC", c.third);
    EXPECT_EQ(sq5::SaveLoadCompanionFiles(p, 1, 0), c.result);
    EXPECT_EQ(log, c.calls);
  }
}

TEST_F(PatternCompanionsTest, OnlyThePatternDocumentAndALinkableLayerSave) {
  Register("first", "AAA", kCompanionDone);
  // Another format: nothing written, nothing linked.
  g_FileFormat = 10;
  std::snprintf(g_PatternSettings.layerFile, sizeof g_PatternSettings.layerFile, "%s", "/old.SQD");
  EXPECT_EQ(sq5::SaveLoadCompanionFiles("/p/A.SQD", 1, 0), kCompanionDone);
  EXPECT_TRUE(log.empty());
  EXPECT_STREQ(g_PatternSettings.layerFile, "/old.SQD");
  // A second layer in use that holds nothing: nothing to link, nothing
  // said.
  g_FileFormat = 1;
  g_SaveLayerRelations = 1;
  g_Layer2InUse = 1;
  g_Layer2FilePath[0] = '\0';
  g_Layer2Doc = sq5::CreateLayer2Document();
  EXPECT_EQ(sq5::SaveLoadCompanionFiles("/p/A.SQD", 1, 0), kCompanionDone);
  EXPECT_EQ(log, std::vector<std::string>{"first save /p/A.AAA 0"});
  EXPECT_TRUE(host.messages.empty());
  // It holds data without a file to link: 521 says so, and the companions
  // and the pattern are saved without a link.
  log.clear();
  g_Layer2Doc->sewingList.AddTail(NewSewing());
  std::snprintf(g_PatternSettings.layerFile, sizeof g_PatternSettings.layerFile, "%s", "/old.SQD");
  EXPECT_EQ(sq5::SaveLoadCompanionFiles("/p/A.SQD", 1, 0), kCompanionDone);
  EXPECT_EQ(log, std::vector<std::string>{"first save /p/A.AAA 0"});
  EXPECT_EQ(host.messages, std::vector<int>{sq5::kMsgLayerNotLinkable});
  EXPECT_STREQ(g_PatternSettings.layerFile, "");
  log.clear();
  // Layer 2 is saved with the flag that forgets the links (no check).
  g_ActiveLayer = 2;
  EXPECT_EQ(sq5::SaveLoadCompanionFiles("/p/B.SQD", 1, 1), kCompanionDone);
  EXPECT_EQ(log, std::vector<std::string>{"first save /p/B.AAA 1"});
}

TEST_F(PatternCompanionsTest, LayerOneRecordsTheSecondLayersLinkWithItsOffset) {
  g_SaveLayerRelations = 1;
  std::snprintf(g_Layer2FilePath, sizeof g_Layer2FilePath, "%s", "/p/L2.SQD");
  g_Layer2Offset = {30, -40};
  ASSERT_EQ(sq5::SaveLoadCompanionFiles("/p/A.SQD", 1, 0), kCompanionDone);
  EXPECT_STREQ(g_PatternSettings.layerFile, "/p/L2.SQD");
  EXPECT_EQ(g_PatternSettings.layerOffset.x, 30);
  EXPECT_EQ(g_PatternSettings.layerOffset.y, -40);
  // Without the relations kept the link is cleared.
  g_SaveLayerRelations = 0;
  ASSERT_EQ(sq5::SaveLoadCompanionFiles("/p/A.SQD", 1, 0), kCompanionDone);
  EXPECT_STREQ(g_PatternSettings.layerFile, "");
  EXPECT_EQ(g_PatternSettings.layerOffset.x, 0);
}

TEST_F(PatternCompanionsTest, OpenLoadsEveryCompanionAndChecksTheLayerLink) {
  Register("first", "AAA", kCompanionError);
  Register("second", "BBB", kCompanionDone);
  g_SewingDataChanged = 0;
  EXPECT_EQ(sq5::SaveLoadCompanionFiles("/p/A.SQD", 0, -1), kCompanionError);
  EXPECT_EQ(log, (std::vector<std::string>{"first load", "second load"}));
  // The sewing data count as changed until a companion says otherwise.
  EXPECT_EQ(g_SewingDataChanged, 1);
  EXPECT_TRUE(host.messages.empty());
  // (A linked file that is there is opened into layer 2: below.)
  // A linked file that is gone (or a folder): message 510, the link cleared.
  for (const std::string& gone : {dir.path() + "/gone.SQD", dir.path()}) {
    std::snprintf(g_PatternSettings.layerFile, sizeof g_PatternSettings.layerFile, "%s", gone.c_str());
    g_PatternSettings.layerOffset = {5, 5};
    host.messages.clear();
    sq5::SaveLoadCompanionFiles("/p/A.SQD", 0, -1);
    EXPECT_EQ(host.messages, std::vector<int>{sq5::kMsgLinkedFileMissing}) << gone;
    // The message names the path the link records.
    ASSERT_FALSE(host.messageTexts.empty());
    EXPECT_NE(host.messageTexts.back().find(gone), std::string::npos) << host.messageTexts.back();
    EXPECT_STREQ(g_PatternSettings.layerFile, "");
    EXPECT_EQ(g_PatternSettings.layerOffset.x, 0);
  }
}

// The Open command of a window, scripted: it records what it was asked
// to open and in which layer, and answers `result`; an open that succeeds
// puts one sewing element into the edited layer at (10, 20).
class ScriptedOpen final : public sq5::SessionProvider {
 public:
  ScriptedOpen() { sq5::InstallProvider<sq5::SessionProvider>(*this); }
  ~ScriptedOpen() override { sq5::UninstallProvider<sq5::SessionProvider>(*this); }
  bool BitmapEdited() override { return false; }
  bool BitmapUnderlayLoaded() override { return false; }
  bool EditingHoldsOpen() override { return false; }
  int ReturnToFirstLayer() override { return 0; }
  int OpenStartupFile() override {
    opened.push_back(std::string(g_StartupFile.path) + " layer" + std::to_string(g_ActiveLayer) +
                     (g_StartupFile.linkedLayerOpen ? " linked" : "") +
                     (g_ShowBothLayers ? " both" : ""));
    g_StartupFile.valid = 0;
    if (result == 0) {
      CSewing* s = NewSewing();
      s->startPoint = s->minPoint = s->maxPoint = {10, 20};
      GetEditDoc()->sewingList.AddTail(s);
      std::snprintf(g_DataFilePath, sizeof g_DataFilePath, "%.*s", int(sizeof g_DataFilePath - 1), g_StartupFile.path);
    }
    return result;
  }
  int result = 0;
  std::vector<std::string> opened;
};

TEST_F(PatternCompanionsTest, OpenFollowsTheLayerLinkIntoLayer2) {
  CVRD42KDoc first;
  g_Layer1Doc = &first;
  g_EditDoc = &first;
  g_Layer2Doc = sq5::CreateLayer2Document();
  const std::string layer = dir.path() + "/L2.SQD";
  std::ofstream(layer) << "x";
  struct Case {
    const char* what;
    int result;
    bool bitmap;
    std::vector<int> messages;
    int elements;       // in layer 2 afterwards
    IntPoint offset;    // g_Layer2Offset afterwards
    const char* link;   // layer 1's link afterwards
    const char* layer2File;
  };
  const Case cases[] = {
      {"opened: moved by the offset, linked", 0, false, {}, 1, {30, -40}, "L2", "L2"},
      {"refused: 511, layer 2 emptied, link cleared", 1, false,
       {sq5::kMsgLinkedFileReadError}, 0, {0, 0}, "", ""},
      {"not opened (the save before it cancelled): link cleared", -1, false, {}, 0, {0, 0}, "",
       ""},
      {"with a bitmap, both layers are not shown while it opens", 0, true, {}, 1, {30, -40}, "L2",
       "L2"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ClearLayer2();
    g_ActiveLayer = 1;
    g_EditDoc = &first;
    g_Layer2FilePath[0] = '\0';
    g_ShowBothLayers = 1;
    host.messages.clear();
    ScriptedOpen open;
    open.result = c.result;
    std::snprintf(g_PatternSettings.layerFile, sizeof g_PatternSettings.layerFile, "%s",
                  layer.c_str());
    g_PatternSettings.layerOffset = {30, -40};
    g_PatternSettings.bitmapFile[0] = c.bitmap ? 'b' : '\0';
    sq5::SaveLoadCompanionFiles("/p/A.SQD", 0, -1);
    EXPECT_EQ(open.opened, std::vector<std::string>{layer + " layer2 linked" +
                                                    (c.bitmap ? "" : " both")});
    EXPECT_EQ(host.messages, c.messages);
    // Layer 1 is edited again, with both layers shown as before.
    EXPECT_EQ(g_ActiveLayer, 1);
    EXPECT_EQ(g_EditDoc, &first);
    EXPECT_EQ(g_ShowBothLayers, 1);
    EXPECT_EQ(g_StartupFile.valid, 0);
    EXPECT_EQ(g_StartupFile.linkedLayerOpen, 0);
    ASSERT_EQ(g_Layer2Doc->sewingList.GetCount(), c.elements);
    if (c.elements == 1) {
      const CSewing* moved = g_Layer2Doc->sewingList.GetHead();
      EXPECT_EQ(moved->startPoint.x, 40);
      EXPECT_EQ(moved->startPoint.y, -20);
    }
    EXPECT_EQ(g_Layer2Offset.x, c.offset.x);
    EXPECT_EQ(g_Layer2Offset.y, c.offset.y);
    const std::string link = c.link[0] ? layer : "";
    EXPECT_EQ(std::string(g_PatternSettings.layerFile), link);
    EXPECT_EQ(g_PatternSettings.layerOffset.x, c.link[0] ? 30 : 0);
    EXPECT_EQ(std::string(g_Layer2FilePath), c.layer2File[0] ? layer : "");
  }
  g_Layer2Doc = nullptr;
  g_Layer1Doc = nullptr;
  g_EditDoc = nullptr;
}

TEST_F(PatternCompanionsTest, CloseSavesTheLinkWithTheOffsetLayer2HadBeforeItWasEmptied) {
  g_Layer2Doc = sq5::CreateLayer2Document();
  g_SaveLayerRelations = 1;
  g_Layer2InUse = 1;
  g_Layer2Offset = {100, 5};
  std::snprintf(g_Layer2FilePath, sizeof g_Layer2FilePath, "%s", "/p/L2.SQD");
  {
    const sq5::KeptLayerOffsetScope close;
    ASSERT_EQ(SwitchLayer(0), 0);  // layer 2 not changed: emptied at once
    EXPECT_EQ(g_Layer2InUse, 0);
    EXPECT_EQ(g_Layer2Offset.x, 0);
    ASSERT_EQ(sq5::SaveLoadCompanionFiles("/p/A.SQD", 1, 0), kCompanionDone);
    EXPECT_STREQ(g_PatternSettings.layerFile, "/p/L2.SQD");
    EXPECT_EQ(g_PatternSettings.layerOffset.x, 100);
    EXPECT_EQ(g_PatternSettings.layerOffset.y, 5);
  }
  // A close whose save of layer 1 did not happen (a write that failed)
  // left the link of the emptied layer 2: the next save outside the close
  // links it with the offset it recorded.
  EXPECT_EQ(sq5::KeptLayerOffset(), nullptr);
  ASSERT_EQ(sq5::SaveLoadCompanionFiles("/p/A.SQD", 1, 0), kCompanionDone);
  EXPECT_STREQ(g_PatternSettings.layerFile, "/p/L2.SQD");
  EXPECT_EQ(g_PatternSettings.layerOffset.x, 100);
  EXPECT_EQ(g_PatternSettings.layerOffset.y, 5);
  // A layer 2 in use is linked with the offset in force.
  g_Layer2InUse = 1;
  g_Layer2Offset = {7, 8};
  ASSERT_EQ(sq5::SaveLoadCompanionFiles("/p/A.SQD", 1, 0), kCompanionDone);
  EXPECT_EQ(g_PatternSettings.layerOffset.x, 7);
  EXPECT_EQ(g_PatternSettings.layerOffset.y, 8);
  g_Layer2Doc = nullptr;
}

}  // namespace
