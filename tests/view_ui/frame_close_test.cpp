// Closing the real main frame: what holds it open, the layer return, the
// bitmap and save questions, the saves by medium and through Save As, the
// clean-up before it goes; and files dropped on it.
#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QDropEvent>
#include <QMimeData>
#include <QTimer>
#include <QToolBar>
#include <QUrl>
#include <fstream>

#include "app/command_ids.h"
#include "app/companion_files.h"
#include "app/document_dump.h"
#include "shell/bar_tables.h"
#include "tests/view_ui/frame_fixture.h"
#include "view/command_router.h"
#include "tests/support/scripted_providers.h"

namespace {

using sq5_test::FrameFixture;
namespace cmd = sq5::cmd;
namespace fs = std::filesystem;

class FrameCloseTest : public FrameFixture {
 protected:
  void TearDown() override {
    sq5::UnregisterCompanionFile("recorder");
    FrameFixture::TearDown();
  }
  // Services that record their calls; results as the test sets them.
  void RecordServices() {
    sq5_test::Scripted().layers().switchLayer = [this](int layer) { log.push_back("layer" + std::to_string(layer)); return layerResult; };
    sq5_test::Scripted().machineDataOutput().getSaveAsReason = [this](int) { return saveAsReason; };
    sq5_test::Scripted().saveAs().savePatternAs = [this](int) {
      log.push_back("saveas");
      const int result = saveAsResults.empty() ? -1 : saveAsResults.front();
      if (!saveAsResults.empty()) saveAsResults.erase(saveAsResults.begin());
      if (result == -2) SetDataPath(folder / "chosen.VRD");
      return result;
    };
    // The pattern is the editor's own document (as Save As leaves it), with
    // a companion "<name>.REC" that records its save.
    g_FileFormat = 1;
    sq5::RegisterCompanionFile(
        {"recorder", "REC", [this](const std::string& path, int clearLink) {
           log.push_back("companions " + path + " 1 " + std::to_string(clearLink));
           std::ofstream(folder / "companion.BMP") << "bitmap";
           return static_cast<sq5::CompanionResult>(companionResult);
         },
         nullptr});
    sq5_test::Scripted().machineDataOutput().writePatternToDevice = [this](int) { log.push_back("device"); return deviceResult; };
    sq5_test::Scripted().editCommands().freePointSelection = [this] { log.push_back("points"); };
    sq5_test::Scripted().inputAids().discardBackgroundBitmap = [this] { log.push_back("bitmap"); };
  }

  static void SetDataPath(const fs::path& path) {
    std::strncpy(g_DataFilePath, path.c_str(), sizeof g_DataFilePath - 1);
  }

  bool Logged(const std::string& entry) const {
    return std::find(log.begin(), log.end(), entry) != log.end();
  }

  std::vector<std::string> log;
  int layerResult = 0;
  int saveAsReason = 0;
  std::vector<int> saveAsResults;
  int companionResult = 0;
  int deviceResult = 0;
};

TEST_F(FrameCloseTest, ToolsPreviewAndDisplayModesKeepTheWindowOpen) {
  MakeFrame();
  RecordServices();
  struct Case {
    const char* what;
    int* flag;
    int value;
    int subTool;
  };
  const Case cases[] = {
      {"pointer", &g_PointerActive, 1, 0},       {"preview", &g_PreviewState, 2, 0},
      {"tension colours", &g_ShowTensionColours, 1, 0},
      {"presser colours", &g_ShowPresserColours, 1, 0},
      {"segment distance", &g_DistanceMode, 1, 0},
      {"range check", &g_ShowRangeCheck, 1, 0},  {"scale", &g_ToolState, 10, 0},
      {"area delete", &g_ToolState, 14, 0},       {"cut area", &g_ToolState, 20, 0},
      {"sewing order", &g_ToolState, 23, 0},      {"placement", &g_ToolState, 30, 0},
      {"bitmap registration", &g_ToolState, 40, 0}, {"trace", &g_ToolState, 50, 0},
      {"command tool 125", &g_ToolState, 140, 125}, {"command tool 131", &g_ToolState, 140, 131},
  };
  g_PatternModified = 1;
  for (const Case& c : cases) {
    *c.flag = c.value;
    g_SubTool = c.subTool;
    EXPECT_FALSE(frame->close()) << c.what;
    *c.flag = 0;
    g_SubTool = 0;
  }
  EXPECT_TRUE(boxes.empty());
  EXPECT_TRUE(log.empty());
  EXPECT_EQ(Setting("SINKI", "MODEL"), "<none>");
  // Another command tool does not hold it: the save question comes.
  g_ToolState = 140;
  g_SubTool = 1;
  answers = {sq5::kIdCancel};
  EXPECT_FALSE(frame->close());
  EXPECT_EQ(boxes.size(), 1u);
}

TEST_F(FrameCloseTest, RefusedLayerReturnOrKeptBitmapKeepTheWindowOpen) {
  MakeFrame();
  RecordServices();
  layerResult = 1;
  g_BitmapEdited = 1;
  EXPECT_FALSE(frame->close());
  EXPECT_EQ(log, (std::vector<std::string>{"layer1"}));
  EXPECT_TRUE(boxes.empty());

  layerResult = 0;
  answers = {sq5::kIdNo};
  EXPECT_FALSE(frame->close());
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0], GetConfirmText(67));
  EXPECT_EQ(Setting("SINKI", "MODEL"), "<none>");

  // Yes to the bitmap question, and the pattern is unchanged: it closes.
  answers = {sq5::kIdYes};
  EXPECT_TRUE(frame->close());
  EXPECT_EQ(boxes.size(), 2u);
  EXPECT_NE(Setting("SINKI", "MODEL"), "<none>");
}

TEST_F(FrameCloseTest, CancelKeepsTheProgramOpenAndTheLayer2Link) {
  MakeFrame();
  RecordServices();
  g_PatternModified = 1;
  struct Case {
    int activeLayer;
    int layer2InUse;
    bool linkKept;
  };
  for (const Case c : {Case{1, 0, true}, Case{1, 1, true}, Case{2, 0, true}}) {
    g_ActiveLayer = c.activeLayer;
    g_Layer2InUse = c.layer2InUse;
    std::strcpy(g_Layer2FilePath, "/data/layer2.VRD");
    answers = {sq5::kIdCancel};
    EXPECT_FALSE(frame->close());
    EXPECT_EQ(g_Layer2FilePath[0] != '\0', c.linkKept) << c.activeLayer << c.layer2InUse;
  }
  EXPECT_EQ(boxes.back(), GetConfirmText(22));
  EXPECT_FALSE(Logged("saveas"));
  EXPECT_EQ(Setting("SINKI", "MODEL"), "<none>");
  EXPECT_TRUE(frame->isVisible());
}

TEST_F(FrameCloseTest, NoClosesWithoutSavingButWritesTheMachineSettings) {
  MakeFrame();
  RecordServices();
  g_PatternModified = 1;
  std::strcpy(g_ModelName, "CLOSEMODEL");
  answers = {sq5::kIdNo};
  EXPECT_TRUE(frame->close());
  EXPECT_FALSE(Logged("saveas"));
  EXPECT_FALSE(Logged("device"));
  EXPECT_FALSE(fs::exists(folder / "companion.BMP"));
  EXPECT_EQ(Setting("SINKI", "MODEL"), "CLOSEMODEL");
  EXPECT_EQ(Setting("SINKI", "EPNTUX"), "-100000");
  // The clean-up after the settings.
  EXPECT_TRUE(Logged("points"));
  EXPECT_TRUE(Logged("bitmap"));
}

// New, Open and Close put another pattern in place of this one: a changed
// pattern is offered for saving first (the question of saving, not the one
// of exiting the program), and Cancel keeps it with no dialog shown.
TEST_F(FrameCloseTest, NewOpenAndCloseOfferAChangedPatternForSavingFirst) {
  MakeFrame();
  RecordServices();
  int dialogs = 0;
  QTimer watch;
  QObject::connect(&watch, &QTimer::timeout, [&dialogs] {
    if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
      ++dialogs;
      dialog->reject();
    }
  });
  watch.start(10);
  for (const int command : {cmd::kFileNew, cmd::kFileOpen, cmd::kFileClose}) {
    SCOPED_TRACE(command);
    g_PatternModified = 1;
    g_NewPattern = 0;
    std::strcpy(g_DataFilePath, "/data/kept.VRD");
    boxes.clear();
    answers = {sq5::kIdCancel};
    frame->OnCommand(command);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], GetConfirmText(23));
    EXPECT_EQ(dialogs, 0);
    EXPECT_EQ(g_PatternModified, 1);
    EXPECT_STREQ(g_DataFilePath, "/data/kept.VRD");
  }
  // While two layers are edited the question names the layer.
  g_Layer2InUse = 1;
  boxes.clear();
  answers = {sq5::kIdCancel};
  frame->OnCommand(cmd::kFileOpen);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0], std::string("[Layer 1] ") + GetConfirmText(23));
  g_Layer2InUse = 0;
  // No: the new-pattern dialog follows.
  boxes.clear();
  answers = {sq5::kIdNo};
  frame->OnCommand(cmd::kFileNew);
  watch.stop();
  EXPECT_EQ(boxes.size(), 1u);
  EXPECT_EQ(dialogs, 1);
  EXPECT_FALSE(Logged("saveas"));
}

TEST_F(FrameCloseTest, YesOnANewPatternRunsSaveAsUntilItDecides) {
  struct Case {
    const char* what;
    std::vector<int> saveAs;
    int companions;
    bool closed;
    int saveAsCalls;
    bool documentWritten;
  };
  const Case cases[] = {
      {"asked again, then a path: companions and document", {3, -2}, 0, true, 2, true},
      {"cancelled", {-1}, 0, false, 1, false},
      {"saved by the dialog itself", {0}, 0, true, 1, false},
      {"a companion fails: the document written, window stays", {-2}, -1, false, 1, true},
      {"companions refused: the dialog again, then cancelled", {-2}, -2, false, 2, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MakeFrame();
    RecordServices();
    log.clear();
    fs::remove(folder / "chosen.VRD");
    fs::remove(GetProfileName());  // the machine settings of the case before
    g_PatternModified = 1;
    g_NewPattern = 1;
    g_SaveLayerRelations = 1;
    saveAsResults = c.saveAs;
    companionResult = c.companions;
    answers = {sq5::kIdYes};
    EXPECT_EQ(frame->close(), c.closed);
    EXPECT_EQ(std::count(log.begin(), log.end(), "saveas"), c.saveAsCalls);
    EXPECT_EQ(fs::exists(folder / "chosen.VRD"), c.documentWritten);
    if (c.saveAs.back() == -2) {
      EXPECT_TRUE(Logged("companions " + (folder / "chosen.REC").string() + " 1 1"));
    }
    EXPECT_EQ(Setting("SINKI", "MODEL") != "<none>", c.closed);
    frame.reset();
    LoadBundle("ENG");  // a close freed the message tables
  }
  // A written document is a pattern file that opens again.
  MakeFrame();
  RecordServices();
  companionResult = 0;
  g_PatternModified = 1;
  saveAsResults = {-2};
  answers = {sq5::kIdYes};
  ASSERT_TRUE(frame->close());
  CVRD42KDoc reread;
  EXPECT_TRUE(reread.OnOpenDocument((folder / "chosen.VRD").c_str()));
}

TEST_F(FrameCloseTest, YesWritesThePatternBackWhereItCameFrom) {
  struct Case {
    const char* what;
    int medium;
    int saveAsReason;
    int deviceResult;
    bool missingFolder;
    bool closed;
    const char* expectedCall;  // "device", "saveas" or "companions"
  };
  const Case cases[] = {
      {"pattern file", 0, 0, 0, false, true, "companions"},
      {"pattern file in a folder that is gone", 0, 0, 0, true, false, "companions"},
      {"hard disk", 1, 0, 0, false, true, "device"},
      {"floppy", 2, 0, 0, false, true, "device"},
      {"ROM", 3, 0, 0, false, true, "device"},
      {"media card", 4, 0, 0, false, true, "device"},
      {"device write refused", 1, 0, 5, false, false, "device"},
      {"the source cannot take it back", 1, 2, 0, false, true, "saveas"},
      {"unknown medium", 9, 0, 0, false, true, "saveas"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MakeFrame();
    RecordServices();
    log.clear();
    fs::remove(folder / "companion.BMP");
    const fs::path source = c.missingFolder ? folder / "gone" / "current.VRD" : folder / "current.VRD";
    fs::remove(source);
    SetDataPath(source);
    g_NewPattern = 0;
    g_PatternModified = 1;
    g_CurrentMedium = c.medium;
    saveAsReason = c.saveAsReason;
    deviceResult = c.deviceResult;
    saveAsResults = {-2};
    answers = {sq5::kIdYes};
    EXPECT_EQ(frame->close(), c.closed);
    const std::string call = c.expectedCall;
    EXPECT_TRUE(std::any_of(log.begin(), log.end(),
                            [&](const std::string& e) { return e.rfind(call, 0) == 0; }));
    if (call == "companions") {
      // In place: the bitmap link of a layer-2 pattern is kept (0).
      EXPECT_TRUE(Logged("companions " + fs::path(source).replace_extension(".REC").string() + " 1 0"));
      EXPECT_EQ(fs::exists(source), c.closed);
      // A save that fails after it started leaves what it wrote.
      EXPECT_TRUE(fs::exists(folder / "companion.BMP"));
    }
    if (call == "device") {
      EXPECT_FALSE(Logged("saveas"));
    }
    frame.reset();
    LoadBundle("ENG");
  }
}

TEST_F(FrameCloseTest, ClosingEndsTheDigitizerInputAndSavesTheBarState) {
  WriteProfileString("TOOLBAR", "THOZON", "1");
  MakeFrame();
  RecordServices();
  int ended = 0;
  sq5::RegisterCommandHandler(631, [&] { ++ended; });
  QToolBar* digitizer = frame->bar(sq5::kBarDigitizer);
  digitizer->show();
  // The clean-up follows the machine settings.
  sq5_test::Scripted().editCommands().freePointSelection = [this] {
    log.push_back(Setting("SINKI", "MODEL") != "<none>" ? "points after settings" : "points");
  };
  EXPECT_TRUE(frame->close());
  EXPECT_EQ(ended, 1);
  EXPECT_TRUE(digitizer->isHidden());
  EXPECT_TRUE(Logged("points after settings"));
  EXPECT_TRUE(Logged("bitmap"));
  EXPECT_TRUE(fs::exists(CMainFrame::BarLayoutPath()));

  // A hidden digitizer bar is left alone.
  ASSERT_EQ(LoadMessageTables(), 0);
  frame.reset();
  MakeFrame();
  RecordServices();
  sq5::RegisterCommandHandler(631, [&] { ++ended; });
  frame->bar(sq5::kBarDigitizer)->hide();
  EXPECT_TRUE(frame->close());
  EXPECT_EQ(ended, 1);
}

// The digitizer bar's two push buttons run their commands (change of the
// input reference point, end of the digitizer input).
TEST_F(FrameCloseTest, DigitizerBarButtonsRunTheirCommands) {
  MakeFrame();
  RecordServices();
  QToolBar* digitizer = frame->bar(sq5::kBarDigitizer);
  digitizer->show();
  for (const int id : {633, 631}) {
    SCOPED_TRACE(id);
    int ran = 0;
    sq5::RegisterCommandHandler(id, [&ran] { ++ran; });
    auto* button = digitizer->findChild<QAbstractButton*>(QStringLiteral("button%1").arg(id));
    ASSERT_NE(button, nullptr);
    button->click();
    EXPECT_EQ(ran, 1);
  }
}

TEST_F(FrameCloseTest, ExitCommandTakesTheClosePath) {
  MakeFrame();
  RecordServices();
  g_DistanceMode = 1;
  frame->OnCommand(1239);
  EXPECT_TRUE(frame->isVisible());
  g_DistanceMode = 0;
  g_PatternModified = 1;
  answers = {sq5::kIdCancel};
  frame->OnCommand(1239);
  EXPECT_TRUE(frame->isVisible());
  answers = {sq5::kIdNo};
  frame->OnCommand(1239);
  EXPECT_FALSE(frame->isVisible());
  EXPECT_NE(Setting("SINKI", "MODEL"), "<none>");
}

// File > Save and Save As through the frame: a changed pattern is written
// back to its file (after the overwrite question) and reads back as the
// pattern that was open; a new one goes through Save As; an unchanged one
// is not written.
TEST_F(FrameCloseTest, FileSaveWritesTheOpenPattern) {
  MakeFrame();
  RecordServices();
  const std::string golden = std::string(SQ5_SOURCE_DIR) + "/tests/fixtures/documents/golden_v6.sqd";
  ASSERT_TRUE(g_Layer1Doc->OnOpenDocument(golden.c_str()));
  g_Layer1Doc->CopyHeaderToSettings();
  const fs::path current = folder / "current.SQD";
  SetDataPath(current);
  g_NewPattern = 0;
  g_CurrentMedium = 0;

  // Unchanged: nothing is written, nothing asked.
  g_PatternModified = 0;
  frame->OnCommand(cmd::kFileSave);
  EXPECT_FALSE(fs::exists(current));
  EXPECT_TRUE(boxes.empty());

  // Changed: the overwrite question; No writes nothing, Yes writes.
  g_PatternModified = 1;
  answers = {sq5::kIdNo};
  frame->OnCommand(cmd::kFileSave);
  EXPECT_FALSE(fs::exists(current));
  EXPECT_EQ(boxes.size(), 1u);
  answers = {sq5::kIdYes};
  frame->OnCommand(cmd::kFileSave);
  ASSERT_TRUE(fs::exists(current));
  EXPECT_TRUE(Logged("companions " + fs::path(current).replace_extension(".REC").string() + " 1 0"));
  EXPECT_EQ(g_PatternModified, 0);
  CVRD42KDoc reread;
  ASSERT_TRUE(reread.OnOpenDocument(current.c_str()));
  EXPECT_EQ(sq5::DumpDocument(reread), sq5::DumpDocument(*g_Layer1Doc));

  // A new pattern goes through Save As; the chosen file is written.
  log.clear();
  g_NewPattern = 1;
  g_PatternModified = 1;
  saveAsResults = {-2};
  frame->OnCommand(cmd::kFileSave);
  EXPECT_TRUE(Logged("saveas"));
  EXPECT_TRUE(fs::exists(folder / "chosen.VRD"));
  EXPECT_EQ(g_NewPattern, 0);
  EXPECT_EQ(g_PatternModified, 0);

  // Save As asks for a place whatever the pattern's state.
  log.clear();
  saveAsResults = {-1};
  frame->OnCommand(cmd::kFileSaveAs);
  EXPECT_EQ(log, std::vector<std::string>{"saveas"});
}

TEST_F(FrameCloseTest, DropOpensTheFirstPatternOrVectorFile) {
  MakeFrame();
  std::vector<std::string> opened;
  sq5::RegisterCommandHandler(57601, [&] {
    opened.push_back(std::string(g_StartupFile.path) + "|" + g_StartupFile.kind + "|" +
                     std::to_string(g_StartupFile.dropState) + "|" +
                     std::to_string(g_StartupFile.openedAtStartup));
  });
  const auto drop = [&](const std::vector<std::string>& names) {
    QList<QUrl> urls;
    for (const std::string& name : names) {
      std::ofstream(folder / name) << "x";
      urls << QUrl::fromLocalFile(QString::fromStdString((folder / name).string()));
    }
    auto* mime = new QMimeData;
    mime->setUrls(urls);
    // A drop goes to the widget that took the drag's entry.
    QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(frame.get(), &enter);
    QDropEvent event(QPointF(10, 10), Qt::CopyAction, mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(frame.get(), &event);
    delete mime;
  };
  drop({"notes.txt", "shape.VD2", "other.vrd"});
  ASSERT_EQ(opened.size(), 1u);
  EXPECT_EQ(opened[0], (folder / "shape.VD2").string() + "|VD2|2|0");
  drop({"notes.txt", "readme.TXT"});
  EXPECT_EQ(opened.size(), 1u);
}

}  // namespace
