// The preview bars (next, previous, back, open), the page set-up of the
// print preview and the digitizer bar's reference-point pick and end.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "../app/document_test_support.h"
#include "app/document.h"
#include "app/document_globals.h"
#include "app/editor_globals.h"
#include "app/message_ids.h"
#include "app/notifications.h"
#include "app/model_table.h"
#include "app/layers.h"
#include "app/pattern_header.h"
#include "app/settings.h"
#include "app/settings_profile.h"
#include "platform/temp_dir.h"
#include "scripted_host.h"
#include "view/bar_commands.h"
#include "view/bar_preview.h"
#include "view/command_router.h"
#include "view/input_dispatch.h"
#include "view/editor_context.h"
#include "view/view_globals.h"
#include "tests/support/scripted_providers.h"
#include "tests/support/reset_all_state.h"

namespace {

// Commands the preview sends to the window, recorded instead of run.
const int kRecordedCommands[] = {0xE300, 1279, 1292, 1258, 1234, 1221, 1290};

// The preview list of a browse: sorted numbers and a cursor.
struct PreviewList {
  std::vector<int> numbers;
  // Index of the shown entry. The callbacks move it as they hand out numbers, so a search that
  // finds nothing to show must bring it back.
  int cursor = 0;
  int clears = 0;
};

// Runs the bar's commands through RouteViewCommand with the device, the list and the snapshot
// replaced by callbacks. Commands for the window are noted in routed, file names read in reads and
// snapshot calls in steps, in the order they happen. readResults sets what reading a file returns;
// a name that is not in it reads with 0, which is success.
class BarPreviewTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SetProfileName(dir_.File("SQ-5v5.INI"));
    sq5_test::ResetAllState();
    sq5_test::ResetProviders();
    g_StartupDone = 1;
    g_Layer1Doc = g_EditDoc = &doc_;
    std::snprintf(g_WorkFolder, sizeof g_WorkFolder, "%s", dir_.path().c_str());
    // The instance number is part of the work file's name, here MisPreview007.tmp in the work
    // folder.
    g_InstanceNumber = 7;
    g_PreviewState = 1;
    sq5::MachineDataInputProvider& input = sq5::Editor().machineDataInput();
    // Both flags start at 1, so a test that expects 0 proves that the command updated them.
    input.SetPreviewHasPrev(1);
    input.SetPreviewHasNext(1);
    input.SetBrowseResume(0);
    input.SetBrowseDevice(1);
    g_BrowseAgain = 0;
    g_CurrentMedium = 1;
    g_DataFileFlag = 0;
    sq5::RegisterBarPreviewCommands();
    for (int id : kRecordedCommands)
      sq5::RegisterCommandHandler(id, [this, id] { routed.push_back(id); });
    InstallList();
    // The previewed pattern in the edit document.
    doc_.sewingList.AddTail(doctest::MakeSewing(kSewPoint, nullptr, {0, 0}, {{0, 0}}));
  }
  void TearDown() override {
    // The recording handlers capture this fixture, so they must be taken out before it is
    // destroyed, or a later command would call into a dead object.
    for (int id : kRecordedCommands) sq5::RegisterCommandHandler(id, nullptr);
    sq5_test::ResetProviders();
    sq5_test::ResetAllState();
    SetProfileName("");
  }

  void InstallList() {
    // Moves the cursor first and returns the number found there; at the end it returns -1 and
    // stays. Steps already taken can therefore be undone by as many calls of prevPreviewNumber.
    sq5_test::Scripted().machineDataInput().nextPreviewNumber = [this] {
      if (list.cursor + 1 >= static_cast<int>(list.numbers.size())) return -1;
      return list.numbers[++list.cursor];
    };
    sq5_test::Scripted().machineDataInput().prevPreviewNumber = [this] {
      if (list.cursor <= 0) return -1;
      return list.numbers[--list.cursor];
    };
    sq5_test::Scripted().machineDataInput().hasNextPreview = [this] { return list.cursor + 1 < static_cast<int>(list.numbers.size()) ? 1 : 0; };
    sq5_test::Scripted().machineDataInput().hasPrevPreview = [this] { return list.cursor > 0 ? 1 : 0; };
    sq5_test::Scripted().machineDataInput().clearPreviewList = [this] { ++list.clears; };
    // The path is already renumbered by the bar; the builder only accepts it.
    sq5_test::Scripted().machineDataInput().buildMachineDataPath = [](int) { return 0; };
    // Reads no pattern: it logs the file name of g_DataFilePath and returns the chosen result. The
    // document keeps its content, so a change of its count comes from the code under test.
    sq5_test::Scripted().machineDataInput().readPatternFromDevice = [this] {
      const std::string name = std::filesystem::path(g_DataFilePath).filename().string();
      reads.push_back(name);
      auto it = readResults.find(name);
      return it == readResults.end() ? 0 : it->second;
    };
    sq5_test::Scripted().machineDataInput().repeatLastReadCommand = [this] { ++repeats; };
    // Really deletes the file, since the tests look for it on disk. Removing a file that does not
    // exist is no error here.
    sq5_test::Scripted().machineDataInput().deletePreviewTempFile = [this] {
      ++deletes;
      std::filesystem::remove(sq5::PreviewWorkFilePath());
    };
    sq5_test::Scripted().machineDataInput().previewTempFileMissing = [] {
      // The sense is turned round: 1 means that the file is missing.
      return std::filesystem::exists(sq5::PreviewWorkFilePath()) ? 0 : 1;
    };
    sq5_test::Scripted().inputAids().discardBackgroundBitmap = [this] { ++discards; };
    sq5_test::Scripted().machineDataInput().restoreEditorStateAfterPreview = [this] { steps.push_back("restore"); };
    sq5_test::Scripted().machineDataInput().destroyPreviewSnapshot = [this] { steps.push_back("destroy"); };
    // A call with another direction or document is logged as "settings?" and so fails the
    // comparison of steps.
    sq5_test::Scripted().machineDataInput().exchangeDocumentSettings = [this](int toDocument, CVRD42KDoc* doc) {
      steps.push_back(toDocument == 0 && doc == &doc_ ? "settings" : "settings?");
    };
  }

  // Machine-data files of the hard disk's UXM folder; the list holds
  // `numbers` and shows entry `shown`.
  void Browse(const std::vector<int>& numbers, int shown,
              const std::vector<int>& onDisk) {
    // The list and the files on disk are given separately, so a number can be listed whose file is
    // gone. The number is padded to three digits, so 7 gives UXM00007.M3. shown must be a valid
    // index, as it picks the entry that g_DataFilePath names.
    std::filesystem::create_directories(dir_.File("UXM"));
    for (int n : onDisk) {
      char name[32];
      std::snprintf(name, sizeof name, "UXM00%.3d.M3", n);
      std::ofstream(dir_.File("UXM/") + name) << "data";
    }
    list.numbers = numbers;
    list.cursor = shown;
    char path[64];
    std::snprintf(path, sizeof path, "/UXM/UXM00%.3d.M3", numbers[shown]);
    std::snprintf(g_DataFilePath, sizeof g_DataFilePath, "%s%s", dir_.path().c_str(), path);
  }

  std::string ShownFile() const {
    return std::filesystem::path(g_DataFilePath).filename().string();
  }

  sq5test::TempDir dir_;
  CVRD42KDoc doc_;
  sq5::test::ScriptedHost host;
  PreviewList list;
  std::vector<std::string> reads;
  std::map<std::string, int> readResults;
  std::vector<int> routed;
  std::vector<std::string> steps;
  int repeats = 0;
  int deletes = 0;
  int discards = 0;
};

TEST_F(BarPreviewTest, NextOnTheLastPatternShows402AndTheShownPatternStays) {
  Browse({3, 5, 7}, 2, {3, 5, 7});
  // The cursor is on the last of three entries, so nothing is read. The has-next flag goes off
  // although SetUp had it on, and the document is left as it was.
  EXPECT_TRUE(sq5::RouteViewCommand(723));
  EXPECT_EQ(host.messages, std::vector<int>{sq5::kMsgNoNextPattern});
  EXPECT_TRUE(reads.empty());
  EXPECT_EQ(list.cursor, 2);
  EXPECT_EQ(sq5::Editor().machineDataInput().PreviewHasNext(), 0);
  EXPECT_EQ(sq5::Editor().machineDataInput().PreviewHasPrev(), 1);
  EXPECT_EQ(ShownFile(), "UXM00007.M3");
  EXPECT_EQ(doc_.sewingList.GetCount(), 1);
}

TEST_F(BarPreviewTest, ReachingTheEndAfterSkipsKeepsCursorAndPathOnTheShownPattern) {
  // 7 is listed but gone from the disk, 9 fails to read: both are skipped,
  // then the list ends. Previous must then go to 3, the one before 5.
  Browse({3, 5, 7, 9}, 1, {3, 5, 9});
  readResults["UXM00009.M3"] = 7;
  sq5::RouteViewCommand(723);
  // The missing file of 7 is passed over before a read is tried, so only 9 appears here.
  EXPECT_EQ(reads, std::vector<std::string>{"UXM00009.M3"});
  EXPECT_EQ(host.messages, std::vector<int>{sq5::kMsgNoNextPattern});
  // The search had moved the cursor from 1 to 3. It must go back together with the path, or the
  // next step backwards would land on 7 and not on 3.
  EXPECT_EQ(list.cursor, 1);
  EXPECT_EQ(ShownFile(), "UXM00005.M3");
  sq5::RouteViewCommand(722);
  EXPECT_EQ(reads.back(), "UXM00003.M3");
  EXPECT_EQ(sq5::Editor().machineDataInput().PreviewHasNext(), 1);
  EXPECT_EQ(sq5::Editor().machineDataInput().PreviewHasPrev(), 0);
}

TEST_F(BarPreviewTest, PreviousOnTheFirstPatternShows401) {
  Browse({3, 5}, 0, {3, 5});
  sq5::RouteViewCommand(722);
  EXPECT_EQ(host.messages, std::vector<int>{sq5::kMsgNoPrevPattern});
  EXPECT_EQ(sq5::Editor().machineDataInput().PreviewHasPrev(), 0);
  // prevPreviewNumber gives -1 at index 0 without moving, so there is nothing to undo.
  EXPECT_EQ(list.cursor, 0);
}

TEST_F(BarPreviewTest, AFailedReadSkipsToTheNextNumber) {
  Browse({3, 5, 7}, 0, {3, 5, 7});
  // The failed read of 5 is silent: the same command goes on to 7, which can be shown, and a
  // message comes only when the list runs out.
  readResults["UXM00005.M3"] = 1;
  readResults["UXM00007.M3"] = 0;
  const int redraws = host.redraws;
  sq5::RouteViewCommand(723);
  EXPECT_EQ(reads, (std::vector<std::string>{"UXM00005.M3", "UXM00007.M3"}));
  EXPECT_TRUE(host.messages.empty());
  EXPECT_EQ(list.cursor, 2);
  EXPECT_EQ(sq5::Editor().machineDataInput().PreviewHasPrev(), 1);
  EXPECT_EQ(sq5::Editor().machineDataInput().PreviewHasNext(), 0);
  EXPECT_EQ(ShownFile(), "UXM00007.M3");
  EXPECT_GT(host.redraws, redraws);
  // A skipped file does not repeat the read command, unlike a read result of 100.
  EXPECT_EQ(repeats, 0);
}

TEST_F(BarPreviewTest, ARomWriterPreviewAsksForTheSlotNumber) {
  // With medium 3 the pattern is chosen by slot and not by file name, so the list number goes to
  // g_DataFileFlag and the path stays.
  g_CurrentMedium = 3;
  list.numbers = {2, 40};
  list.cursor = 0;
  std::snprintf(g_DataFilePath, sizeof g_DataFilePath, "UXM11ROM.HEX");
  int slot = 0;
  // The slot is noted inside the read, as the flag has to be set by then.
  sq5_test::Scripted().machineDataInput().readPatternFromDevice = [&] { slot = g_DataFileFlag; return 0; };
  sq5::RouteViewCommand(723);
  EXPECT_EQ(slot, 40);
  EXPECT_STREQ(g_DataFilePath, "UXM11ROM.HEX");
}

TEST_F(BarPreviewTest, AReadResultOf100AbandonsThePreview) {
  Browse({3, 5}, 0, {3, 5});
  // 100 is not skipped like other failures: it ends the browse. The preview closes, the work file
  // and the list go, and the document becomes an empty new pattern.
  readResults["UXM00005.M3"] = 100;
  std::ofstream(sq5::PreviewWorkFilePath()) << "pattern of before";
  // Set so that the test can see the flag cleared: the emptied pattern has nothing to save.
  g_PatternModified = 1;
  sq5::RouteViewCommand(723);
  EXPECT_EQ(routed, std::vector<int>{0xE300});
  EXPECT_FALSE(std::filesystem::exists(sq5::PreviewWorkFilePath()));
  EXPECT_EQ(discards, 1);
  EXPECT_EQ(list.clears, 1);
  EXPECT_EQ(g_PreviewState, -1);
  EXPECT_EQ(doc_.sewingList.GetCount(), 0);
  EXPECT_STREQ(g_DataFilePath, "");
  EXPECT_EQ(g_NewPattern, 1);
  EXPECT_EQ(g_PatternModified, 0);
  EXPECT_EQ(g_ToolState, 0);
  EXPECT_EQ(host.fields[sq5::kBarFieldTotalNeedles], "      0");
  // After an abandoned preview the last read command is repeated once, without a message.
  EXPECT_EQ(repeats, 1);
  EXPECT_TRUE(host.messages.empty());
}

TEST_F(BarPreviewTest, BackWithoutTheWorkFileShows404AndStartsAnEmptyPattern) {
  // A path that is not empty lets the test see it cleared. No work file has been written, which is
  // what the command runs into.
  g_DataFilePath[0] = 'x';
  sq5::RouteViewCommand(721);
  EXPECT_EQ(host.messages, std::vector<int>{sq5::kMsgWorkFileMissing});
  EXPECT_EQ(doc_.sewingList.GetCount(), 0);
  EXPECT_STREQ(g_DataFilePath, "");
  EXPECT_EQ(g_PreviewState, -1);
  // The saved state belongs to the lost pattern: freed, not restored.
  EXPECT_EQ(steps, std::vector<std::string>{"destroy"});
  // The preview closes, then the hard-disk read command brings the list back.
  ASSERT_GE(routed.size(), 2u);
  EXPECT_EQ(routed.front(), 0xE300);
  // Browse device 1, set in SetUp, is what leads to 1234.
  EXPECT_EQ(routed.back(), 1234);
}

TEST_F(BarPreviewTest, BackReopensThePatternOfBeforeFromTheWorkFile) {
  // A real document is saved, because the restore opens the file again. It has two sewings against
  // the one in doc_, so the count tells which pattern is in the document afterwards.
  CVRD42KDoc before;
  before.OnNewDocument();
  before.sewingList.AddTail(doctest::MakeSewing(kSewPoint, nullptr, {0, 0}, {{0, 0}}));
  before.sewingList.AddTail(doctest::MakeSewing(kSewPoint, nullptr, {5, 5}, {{5, 5}}));
  ASSERT_EQ(before.OnSaveDocument(sq5::PreviewWorkFilePath().c_str()), 1);
  sq5::Editor().machineDataInput().SetBrowseDevice(2);
  EXPECT_EQ(RestoreBrowsedDocument(), 0);
  EXPECT_EQ(doc_.sewingList.GetCount(), 2);
  EXPECT_FALSE(std::filesystem::exists(sq5::PreviewWorkFilePath()));
  // The order matters: the snapshot is freed last, since the restore before it still needs it.
  EXPECT_EQ(steps, (std::vector<std::string>{"settings", "restore", "destroy"}));
  EXPECT_EQ(list.clears, 1);
  EXPECT_TRUE(host.messages.empty());
  // RestoreBrowsedDocument closes the preview but does not ask for input again; that takes the
  // call of ResumeBrowseInput, which picks 1221 for device 2.
  EXPECT_EQ(routed, std::vector<int>{0xE300});
  ResumeBrowseInput();
  EXPECT_EQ(routed.back(), 1221);
}

TEST_F(BarPreviewTest, BackWithAnUnreadableWorkFileShows403) {
  // The file exists, so the check for a missing one passes and it is the opening that fails.
  std::ofstream(sq5::PreviewWorkFilePath()) << "not a pattern";
  EXPECT_EQ(RestoreBrowsedDocument(), 1);
  EXPECT_EQ(host.messages, std::vector<int>{sq5::kMsgWorkFileUnreadable});
  // Here the editor state is restored although the pattern is lost, but the settings are not
  // exchanged; with a missing file the snapshot is freed without a restore.
  EXPECT_EQ(steps, (std::vector<std::string>{"restore", "destroy"}));
  EXPECT_EQ(doc_.sewingList.GetCount(), 0);
  EXPECT_EQ(g_PreviewState, -1);
}

TEST_F(BarPreviewTest, BackWhenBrowsingAgainStartsAnEmptyPatternAndKeepsTemplateLists) {
  // Browsing again does not look for the work file: there is none, yet the result is 0 and no
  // message appears.
  g_BrowseAgain = 1;
  sq5::Editor().machineDataInput().SetBrowseResume(1);  // template browsing keeps its list
  EXPECT_EQ(RestoreBrowsedDocument(), 0);
  EXPECT_EQ(doc_.sewingList.GetCount(), 0);
  EXPECT_EQ(list.clears, 0);
  EXPECT_TRUE(host.messages.empty());
  EXPECT_EQ(steps, (std::vector<std::string>{"restore", "destroy"}));
}

TEST_F(BarPreviewTest, ResumeBrowseInputSendsTheSourcesCommand) {
  // A resume value of 1 goes before the device: with device 1 it sends 1292, while the same device
  // with resume 0 sends 1234.
  const struct { int resume, device, command; } cases[] = {
      {1, 1, 1292}, {0, 0, 1258}, {0, 1, 1234}, {0, 2, 1221}, {0, 3, 1290}};
  for (const auto& c : cases) {
    routed.clear();
    sq5::Editor().machineDataInput().SetBrowseResume(c.resume);
    sq5::Editor().machineDataInput().SetBrowseDevice(c.device);
    ResumeBrowseInput();
    EXPECT_EQ(routed, std::vector<int>{c.command}) << c.resume << "/" << c.device;
  }
  routed.clear();
  sq5::Editor().machineDataInput().SetBrowseResume(0);
  // A device without a command of its own sends nothing and does not fall back to another source.
  sq5::Editor().machineDataInput().SetBrowseDevice(7);
  ResumeBrowseInput();
  EXPECT_TRUE(routed.empty());
}

// Open of a machine-data preview: the pattern shown is read from its file
// as it is there (nothing changed, nothing to save), and taken as every read
// takes a pattern: the view's share told, layer 2's file noted for layer
// 1's link.
TEST_F(BarPreviewTest, OpenMakesThePreviewedPatternTheEditedOne) {
  // This reads counts notices and hides the fixture's list of the same name.
  int resets = 0, commits = 0, reads = 0;
  sq5_test::Scripted().templates().resetTemplateData = [&] { ++resets; };
  sq5_test::Scripted().templates().commitTemplateSettings = [&](int) { ++commits; };
  const sq5::Subscription readTold =
      sq5::Subscribe(sq5::Notice::DocumentChanged, [&](const sq5::Notification& n) {
        // Other changes of the document use the same notice, so the part is checked to count
        // pattern reads alone.
        if (n.part == sq5::kPatternRead) ++reads;
      });
  g_ActiveLayer = 2;
  // The offset and the file path below start with old values, so the test can see the opened
  // pattern replace them.
  g_Layer2Offset = {100, -40};
  g_PatternModified = 0;
  std::snprintf(g_DataFilePath, sizeof g_DataFilePath, "%s", "/hd/UXM/UXM00003.M3");
  std::snprintf(g_Layer2FilePath, sizeof g_Layer2FilePath, "%s", "/hd/before.SQD");
  std::ofstream(sq5::PreviewWorkFilePath()) << "pattern of before";
  sq5::RouteViewCommand(720);
  EXPECT_EQ(g_Layer2Offset.x, 0);
  EXPECT_EQ(g_Layer2Offset.y, 0);
  EXPECT_EQ(list.clears, 1);
  // Outside template browsing the template data is reset and not committed; template browsing does
  // the reverse.
  EXPECT_EQ(resets, 1);
  EXPECT_EQ(commits, 0);
  EXPECT_EQ(discards, 1);
  EXPECT_EQ(g_PatternModified, 0);
  EXPECT_STREQ(g_Layer2FilePath, "/hd/UXM/UXM00003.M3");
  EXPECT_EQ(reads, 1);
  EXPECT_FALSE(std::filesystem::exists(sq5::PreviewWorkFilePath()));
  EXPECT_EQ(g_PreviewState, 0);
  EXPECT_EQ(doc_.sewingList.GetCount(), 1);
  EXPECT_EQ(routed, std::vector<int>{0xE300});
}

TEST_F(BarPreviewTest, OpenFromTemplateBrowsingCommitsAndReturnsToTemplateInput) {
  // Parameter data of either template model goes back to the template
  // command, prepared to start from the data read; other data does not.
  // Template browsing runs on a template model.
  MachineModelRecord model{};
  model.modelCode = 201;
  g_ModelTable = &model;
  g_ModelCount = 1;
  g_ModelIndex = 0;
  // For 421 and 422 the settings are committed, the template input is prepared and 1292 follows
  // the closing of the preview. 410 is committed as well but stops after 0xE300.
  for (int format : {421, 422, 410}) {
    routed.clear();
    std::vector<std::string> calls;
    // The callbacks capture this pass's calls by reference, so they are installed anew in every
    // pass.
    sq5_test::Scripted().templates().resetTemplateData = [&] { calls.push_back("reset"); };
    sq5_test::Scripted().templates().commitTemplateSettings = [&](int flag) {
      calls.push_back("commit" + std::to_string(flag));
    };
    sq5_test::Scripted().templates().resumeFromParameterData = [&] { calls.push_back("resume"); };
    // Set again in every pass, so a pass does not depend on what the open before it left behind.
    sq5::Editor().machineDataInput().SetBrowseResume(1);
    g_FileFormat = format;
    sq5::RouteViewCommand(720);
    const bool data = format != 410;
    EXPECT_EQ(calls, data ? (std::vector<std::string>{"commit1", "resume"}) : std::vector<std::string>{"commit1"})
        << format;
    EXPECT_EQ(routed, data ? (std::vector<int>{0xE300, 1292}) : std::vector<int>{0xE300}) << format;
  }
}

TEST_F(BarPreviewTest, PreviousAndNextFollowTheList) {
  sq5::Editor().machineDataInput().SetPreviewHasPrev(0);
  sq5::Editor().machineDataInput().SetPreviewHasNext(1);
  EXPECT_FALSE(sq5::PreviewButtonEnabled(722));
  EXPECT_TRUE(sq5::PreviewButtonEnabled(723));
  sq5::Editor().machineDataInput().SetPreviewHasPrev(1);
  sq5::Editor().machineDataInput().SetPreviewHasNext(0);
  EXPECT_TRUE(sq5::PreviewButtonEnabled(722));
  EXPECT_FALSE(sq5::PreviewButtonEnabled(723));
  // Open and back stay enabled at the end of the list, so the preview can still be left there.
  EXPECT_TRUE(sq5::PreviewButtonEnabled(720));
  EXPECT_TRUE(sq5::PreviewButtonEnabled(721));
}

TEST_F(BarPreviewTest, PageSetUpCopiesThePrintSettingsAndReopensThePreview) {
  g_PatternSettings.orientation = 2;
  g_PatternSettings.paperSize = 12;
  // The fourth print flag is what arrives as the printer's colour setting.
  g_PatternSettings.printFlags[3] = 1;
  // The preview is closed and opened again after the dialog, so that it is set up with the copied
  // values.
  sq5::RouteViewCommand(1313);
  EXPECT_EQ(host.dialogs, std::vector<int>{1053});
  EXPECT_EQ(sq5::DefaultPrinter().orientation, 2);
  EXPECT_EQ(sq5::DefaultPrinter().paperSize, 12);
  EXPECT_EQ(sq5::DefaultPrinter().colour, 1);
  EXPECT_EQ(routed, (std::vector<int>{0xE300, 1279}));
}

TEST(PreviewPathTest, WorkFilePathAndPatternNumbers) {
  sq5_test::ResetAllState();
  g_InstanceNumber = 7;
  std::snprintf(g_WorkFolder, sizeof g_WorkFolder, "/tmp/sq5/work007");
  EXPECT_EQ(sq5::PreviewWorkFilePath(), "/tmp/sq5/work007/MisPreview007.tmp");
  // The folder fills its buffer up to the terminator, which leaves no room for the file name. The
  // answer is an empty string and not a cut path, which could name some other file.
  std::memset(g_WorkFolder, 'a', sizeof g_WorkFolder - 1);
  g_WorkFolder[sizeof g_WorkFolder - 1] = '\0';
  EXPECT_EQ(sq5::PreviewWorkFilePath(), "");
  sq5_test::ResetAllState();

  // The digits right before the extension are replaced and padded to their old width: 00007
  // becomes 00012, while 123456 needs six digits and makes the name longer. Digits elsewhere do
  // not count, so UXM11ROM.HEX and a number in a folder name are refused. A dot in a folder name,
  // as in v1.2, is not taken for the extension.
  const struct { const char* path; int number; const char* result; } cases[] = {
      {"/d/UXM/UXM00007.M3", 12, "/d/UXM/UXM00012.M3"},
      {"/d/Sdata/SD00999.DAT", 5, "/d/Sdata/SD00005.DAT"},
      {"/d/UXM/UXM00007.M3", 123456, "/d/UXM/UXM123456.M3"},
      {"7.M3", 12, "12.M3"},
      {"/d/v1.2/VD00010", 11, "/d/v1.2/VD00011"},
      {"/d/UXM11/UXM11ROM.HEX", 4, nullptr},
      {"/d/12/NAME.M3", 4, nullptr},
      {"", 4, nullptr}};
  for (const auto& c : cases) {
    char out[64] = "unchanged";
    const bool ok = sq5::ReplacePatternNumber(c.path, c.number, out, sizeof out);
    EXPECT_EQ(ok, c.result != nullptr) << c.path;
    if (c.result) {
      EXPECT_STREQ(out, c.result) << c.path;
    }
  }
  char small[8];
  // The result would need 14 characters and a terminator, 15 bytes against 8, so the call fails.
  EXPECT_FALSE(sq5::ReplacePatternNumber("/d/UXM00007.M3", 8, small, sizeof small));
}

// The digitizer bar ----------------------------------------------------------

class DigitizerBarTest : public ::testing::Test {
 protected:
  void SetUp() override {
    sq5_test::ResetAllState();
    sq5_test::ResetProviders();
    sq5::RegisterBarPreviewCommands();
    g_Layer1Doc = g_EditDoc = &doc_;
    // These callbacks capture the fixture, so TearDown has to reset the providers before the
    // counters are destroyed.
    sq5_test::Scripted().inputAids().closeDigitizerPort = [this] { ++closes; };
    sq5_test::Scripted().frameBars().hideDigitizerBar = [this] { ++hides; };
    sq5_test::Scripted().menuState().enableDataMenus = [this](int grey) { dataMenus.push_back(grey); };
  }
  // The globals point at doc_ and must let go of it before it is destroyed. The pick count is
  // cleared so that a pick begun in one test does not take the clicks of the next.
  void TearDown() override {
    sq5_test::ResetProviders();
    g_Layer1Doc = g_EditDoc = nullptr;
    g_PickPointCount = 0;
  }
  CVRD42KDoc doc_;
  sq5::test::ScriptedHost host;
  int closes = 0;
  int hides = 0;
  std::vector<int> dataMenus;
};

TEST_F(DigitizerBarTest, ReferencePointWhileBusyOnlyBeeps) {
  // Two separate reasons to refuse are tried, first a pick under way and then tool state 110 with
  // the count back at 0. They give one beep each and no question.
  g_PickPointCount = 2;
  sq5::RouteViewCommand(633);
  g_PickPointCount = 0;
  g_ToolState = 110;
  sq5::RouteViewCommand(633);
  EXPECT_EQ(host.beeps, 2);
  EXPECT_TRUE(host.confirmations.empty());
  EXPECT_EQ(g_PointerActive, 0);
}

TEST_F(DigitizerBarTest, ReferencePointStartsTheTwoPointPickOnOk) {
  // The one queued answer, 2, declines the first question. The second question finds the queue
  // empty, and the host's default then counts as OK.
  host.answers = {2};
  sq5::RouteViewCommand(633);
  EXPECT_EQ(g_PickPointCount, 0);
  // The old step and the old coordinate text are put in so that the test can see the start of the
  // pick clear them.
  g_DigitizerRegStep = 2;
  host.fields[sq5::kBarFieldMouseX] = "1.000";
  sq5::RouteViewCommand(633);
  EXPECT_EQ(host.confirmations, (std::vector<int>{sq5::kConfirmNewReferencePoint, sq5::kConfirmNewReferencePoint}));
  // A count of 1 means that the first point is awaited and 2 that the second is; 0 means no pick.
  EXPECT_EQ(g_PickPointCount, 1);
  EXPECT_EQ(g_DigitizerRegStep, 0);
  EXPECT_EQ(g_PointerActive, 1);
  EXPECT_EQ(host.menusLocked, 1);
  EXPECT_EQ(host.toolbarsLocked, 1);
  EXPECT_EQ(host.fields[sq5::kBarFieldMouseX], "");
  EXPECT_EQ(host.fields[sq5::kBarFieldMouseY], "");

  // The view now hands clicks to the pick, unsnapped: the existing point
  // under the click (here the origin) becomes the first point; the
  // digitizer side hears of the pick once both points are taken.
  std::vector<std::pair<int, int>> picks;
  sq5_test::Scripted().inputAids().pickTwoPoints = [&](int x, int y) { picks.emplace_back(x, y); };
  // Distance mode and a snap point at 999 are there to mislead: the pick must go before the mode
  // and ignore the snap. The first point then becomes 0, 0, neither 999 nor the clicked 2, -3.
  g_DistanceMode = 1;
  g_SnapKind = 1;
  g_SnapPointX = g_SnapPointY = 999;
  g_Zoom = 1.0;
  sq5::DispatchLeftClick(nullptr, sq5::kSourceMouse, 2, -3);
  EXPECT_EQ(g_PickPointCount, 2);
  EXPECT_EQ(g_TwoPickPoints[0].x, 0);
  EXPECT_EQ(g_TwoPickPoints[0].y, 0);
  EXPECT_TRUE(picks.empty());
  EXPECT_EQ(g_ReferencePointX, 0);  // the idle click did not run
  g_Zoom = 0.0;
}

TEST_F(DigitizerBarTest, EndOfDigitizerInputEndsThePickAndClosesThePort) {
  // The pick is set up directly, without the question that normally starts it.
  g_PickPointCount = 1;
  SetPickMode(1);
  sq5::RouteViewCommand(631);
  EXPECT_EQ(hides, 1);
  EXPECT_EQ(closes, 1);
  EXPECT_EQ(g_PickPointCount, 0);
  EXPECT_EQ(g_PointerActive, 0);
  EXPECT_EQ(host.menusLocked, 0);
  EXPECT_EQ(host.toolbarsLocked, 0);
  // The pattern is empty: its data items are greyed again.
  EXPECT_EQ(dataMenus, std::vector<int>{1});

  // Without a pick the port is closed all the same; the pointer stays.
  g_PointerActive = 1;
  sq5::RouteViewCommand(631);
  EXPECT_EQ(closes, 2);
  EXPECT_EQ(g_PointerActive, 1);
}

}  // namespace
