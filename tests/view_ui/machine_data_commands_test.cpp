// The machine-data commands of the real frame: the hard-disk write and read
// dialogs, and the preview browsing of a folder of machine data with its
// Next, Previous and Back.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMimeData>
#include <QToolBar>
#include <QUrl>
#include <QDropEvent>
#include <QAction>
#include <QMenu>
#include <QPushButton>
#include <QPointer>
#include <QTimer>
#include <deque>
#include <functional>

#include "app/command_ids.h"
#include "app/document_session.h"
#include "app/file_formats.h"
#include "machinedata/device_files.h"
#include "dialogs/ui/sinki_dlg.h"
#include "machinedata/device_io.h"
#include "machinedata/media_preview.h"
#include "tests/machinedata/machinedata_fixture.h"
#include "tests/view_ui/frame_fixture.h"
#include "view/bar_preview.h"
#include "view/command_router.h"

namespace {

namespace fs = std::filesystem;
namespace cmd = sq5::cmd;

class MachineDataCommandsTest : public sq5_test::FrameFixture {
 protected:
  using Step = DialogStep;

  void SetUp() override {
    FrameFixture::SetUp();
    sq5::ResetDeviceFileState();
    MakeFrame();
    LoadRomFileNames();
    hd = folder / "hd";
    fs::create_directories(hd);
    WriteProfileString("HD", "HD_PATH", hd.c_str());
    fs::create_directories(folder / "work");
    std::snprintf(g_WorkFolder, sizeof g_WorkFolder, "%s", (folder / "work").c_str());
  }
  void TearDown() override {
    sq5::ResetDeviceFileState();
    FrameFixture::TearDown();
  }

  int Run(int command, std::deque<Step> steps) {
    return RunWithDialogSteps(command, std::move(steps));
  }

  static Step Type(const char* number, int kind = -1, int button = 1) {
    return [number, kind, button](QDialog* d) {
      d->findChild<QLineEdit*>(QStringLiteral("ctl400"))->setText(QString::fromLatin1(number));
      if (kind >= 0) d->findChild<QComboBox*>(QStringLiteral("ctl414"))->setCurrentIndex(kind);
      QMetaObject::invokeMethod(d->findChild<QPushButton*>(QStringLiteral("ctl%1").arg(button)),
                                "click", Qt::QueuedConnection);
    };
  }
  static Step Cancel() {
    return [](QDialog* d) {
      QMetaObject::invokeMethod(d->findChild<QPushButton*>(QStringLiteral("ctl2")), "click",
                                Qt::QueuedConnection);
    };
  }

  // A small pattern of normal sewing through `corner` as the edited one.
  std::vector<std::pair<int, int>> EditPattern(int corner) {
    sq5test::PatternBuilder builder;
    builder.Feed({{100, 100}});
    builder.Polyline({{100, 100}, {corner, 100}, {corner, 250}});
    const fs::path file = folder / "edited.SQD";
    EXPECT_EQ(WritePatternDocument(file.string(), builder.doc, FileFormatOptions{}), 0);
    std::string failure;
    EXPECT_EQ(sq5::ReadDocumentFile(file.string(), *g_Layer1Doc, &failure), 0) << failure;
    g_EditDoc = g_Layer1Doc;
    return sq5test::SewnDrops(*g_Layer1Doc);
  }

  // The preview bar's Back, the read dialog that follows it cancelled;
  // how many dialogs came.
  static int BackCancellingTheReadDialog() {
    int dialogs = 0;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
      if (auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
        ++dialogs;
        d->done(2);
      }
    });
    watch.start(10);
    sq5::RouteViewCommand(sq5::kBtnPreviewBack);
    watch.stop();
    return dialogs;
  }

  fs::path hd;
};

// Hard-disk output writes pattern 7 of the UXM series as UXM data and
// names the file in the status bar (a cancelled output names none); the
// hard-disk input reads it back as the pattern being edited.
TEST_F(MachineDataCommandsTest, WritesAndReadsThroughTheHardDiskDialogs) {
  const auto drops = EditPattern(300);
  g_PatternModified = 1;
  const std::string ownFile = g_DataFilePath;
  auto* status = frame->findChild<QLabel*>(QStringLiteral("pane0"));
  ASSERT_NE(status, nullptr);
  status->clear();
  EXPECT_EQ(Run(cmd::kHdOutput, {Cancel()}), 1);
  EXPECT_EQ(status->text(), QString());
  EXPECT_EQ(Run(cmd::kHdOutput, {Type("7")}), 1);
  const fs::path written = hd / "UXM/UXM00007.M3";
  ASSERT_TRUE(fs::is_regular_file(written));
  EXPECT_EQ(status->text().toStdString(), "Written: " + written.string());
  // The question to make the kind's folder names it.
  EXPECT_EQ(boxes, std::vector<std::string>{std::string(GetConfirmText(45)) + "\n\n" +
                                            written.parent_path().string()});
  // The machine data are a copy: the pattern keeps its own file and is
  // still to be saved there.
  EXPECT_EQ(g_PatternModified, 1);
  EXPECT_EQ(std::string(g_DataFilePath), ownFile);

  EditPattern(500);
  g_PatternModified = 0;
  // The usage list must show the number before it can be read.
  EXPECT_EQ(Run(cmd::kHdInput, {[](QDialog* d) {
                                  QMetaObject::invokeMethod(d->findChild<QPushButton*>(
                                                                QStringLiteral("ctl1017")),
                                                            "click", Qt::DirectConnection);
                                  auto* list = d->findChild<QListWidget*>(QStringLiteral("ctl643"));
                                  ASSERT_EQ(list->count(), 999);
                                  EXPECT_GE(list->item(6)->text().size(), 20);
                                  EXPECT_LT(list->item(5)->text().size(), 20);
                                  list->setCurrentRow(6);
                                  QMetaObject::invokeMethod(
                                      d->findChild<QPushButton*>(QStringLiteral("ctl1")), "click",
                                      Qt::QueuedConnection);
                                }}),
            1);
  EXPECT_EQ(sq5test::SewnDrops(*g_Layer1Doc), drops);
  EXPECT_EQ(fs::path(g_DataFilePath), written);
  EXPECT_EQ(g_CurrentMedium, 1);
  EXPECT_EQ(g_DocFileFormat, 10);
}

// The preview of a folder of UXM data: only the kind's numbered files are
// listed; Next and Previous step through them; Back gives the pattern of
// before back as it was, and the read dialog again.
TEST_F(MachineDataCommandsTest, PreviewStepsThroughAFolderAndBackRestores) {
  std::vector<std::vector<std::pair<int, int>>> shapes;
  for (int n : {3, 10}) {
    shapes.push_back(EditPattern(200 + n * 10));
    g_CurrentMedium = 1;
    ASSERT_EQ(sq5::BuildMachineDataPath("UXM", std::to_string(n) + ".M3", sq5::kPathForWriting, 0), 0);
    ASSERT_EQ(sq5::WritePatternToDevice(1), sq5::kWriteDone);
  }
  fs::copy_file(hd / "UXM/UXM00010.M3", hd / "UXM/UXM00010.BAK");
  fs::copy_file(hd / "UXM/UXM00003.M3", hd / "UXM/UXM0012.M3");

  const auto before = EditPattern(700);
  const fs::path source = folder / "before.SQD";
  std::snprintf(g_DataFilePath, sizeof g_DataFilePath, "%s", source.c_str());
  g_CurrentMedium = 0;
  g_DocFileFormat = g_FileFormat = 1;
  g_PatternModified = 0;
  boxes.clear();
  EXPECT_EQ(Run(cmd::kHdInput, {Type("3", 0, 453)}), 1);
  EXPECT_EQ(g_DeviceFileState.previewNumbers, (std::vector<int>{3, 10}));
  EXPECT_EQ(sq5test::SewnDrops(*g_Layer1Doc), shapes[0]);
  EXPECT_EQ(g_PreviewHasNext, 1);
  EXPECT_EQ(g_PreviewHasPrev, 0);

  sq5::RouteViewCommand(sq5::kBtnPreviewNext);
  EXPECT_EQ(sq5test::SewnDrops(*g_Layer1Doc), shapes[1]);
  // At the end: message 402, the shown pattern stays.
  boxes.clear();
  sq5::RouteViewCommand(sq5::kBtnPreviewNext);
  EXPECT_EQ(boxes, std::vector<std::string>{GetMessageText(402)});
  EXPECT_EQ(sq5test::SewnDrops(*g_Layer1Doc), shapes[1]);
  sq5::RouteViewCommand(sq5::kBtnPreviewPrev);
  EXPECT_EQ(sq5test::SewnDrops(*g_Layer1Doc), shapes[0]);

  // Back: the pattern of before, then the read dialog, cancelled here.
  EXPECT_EQ(BackCancellingTheReadDialog(), 1);
  EXPECT_EQ(sq5test::SewnDrops(*g_Layer1Doc), before);
  EXPECT_EQ(fs::path(g_DataFilePath), source);
  EXPECT_EQ(g_DocFileFormat, 1);
  EXPECT_EQ(g_PreviewState, 0);
  EXPECT_TRUE(sq5::PreviewTempFileMissing());
}

// While the preview shows a pattern of the device, nothing changes it nor
// puts another in its place: the file commands, the tools, the edits and
// the dialog bars are greyed (also where the editor enables a command
// meanwhile) and a dropped file is refused; what only looks at it stays.
// Back gives every command its state again.
TEST_F(MachineDataCommandsTest, APreviewShownTakesNoEditAndNoOtherPattern) {
  EditPattern(260);
  g_CurrentMedium = 1;
  ASSERT_EQ(sq5::BuildMachineDataPath("UXM", "3.M3", sq5::kPathForWriting, 0), 0);
  ASSERT_EQ(sq5::WritePatternToDevice(1), sq5::kWriteDone);
  const auto before = EditPattern(700);
  g_CurrentMedium = 0;
  g_PatternModified = 0;
  sq5::PublishDocumentData(0);
  const int held[] = {cmd::kFileNew,   cmd::kFileOpen,  cmd::kFileSave,   cmd::kFileSaveAs,
                      cmd::kFileClose, cmd::kPolyline,  cmd::kNormalSewing, cmd::kDelete,
                      cmd::kScale,     cmd::kHdInput,   cmd::kModelResolution, cmd::kLayers,
                      cmd::kAddSubPattern, cmd::kKeyboardInput};
  const int kept[] = {cmd::kZoomIn, cmd::kZoomOut, cmd::kZoomInitial, cmd::kRedisplay};
  for (int id : held) ASSERT_TRUE(frame->action(id)->isEnabled()) << id;
  QToolBar* sewingBar = frame->bar(0xE809);
  ASSERT_TRUE(sewingBar->isEnabled());
  // A dragged file the window takes.
  const auto dropTaken = [this] {
    QMimeData mime;
    mime.setUrls({QUrl::fromLocalFile(QString::fromStdString((hd / "UXM/UXM00003.M3").string()))});
    QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    enter.ignore();
    QApplication::sendEvent(frame.get(), &enter);
    return enter.isAccepted();
  };
  ASSERT_TRUE(dropTaken());

  EXPECT_EQ(Run(cmd::kHdInput, {Type("3", 0, 453)}), 1);
  ASSERT_EQ(g_PreviewState, 1);
  for (int id : held) EXPECT_FALSE(frame->action(id)->isEnabled()) << id;
  for (int id : kept) EXPECT_TRUE(frame->action(id)->isEnabled()) << id;
  for (QAction* a : frame->contextMenu()->actions())
    if (a->data().toInt() == cmd::kDelete || a->data().toInt() == cmd::kEditCut) {
      frame->ApplyContextMenuState();
      EXPECT_FALSE(a->isEnabled()) << a->data().toInt();
    }
  EXPECT_FALSE(sewingBar->isEnabled());
  EXPECT_FALSE(dropTaken());
  // The editor releasing its tools enables them: the preview keeps them.
  frame->LockToolbars(0);
  EXPECT_FALSE(frame->action(cmd::kFileNew)->isEnabled());
  EXPECT_FALSE(frame->action(cmd::kPolyline)->isEnabled());

  // Back: the pattern of before, its commands as they were; the read
  // dialog that follows is cancelled.
  EXPECT_EQ(BackCancellingTheReadDialog(), 1);
  EXPECT_EQ(sq5test::SewnDrops(*g_Layer1Doc), before);
  for (int id : held) EXPECT_TRUE(frame->action(id)->isEnabled()) << id;
  EXPECT_TRUE(sewingBar->isEnabled());
  EXPECT_TRUE(dropTaken());
}

// A number that is not on the device asks to start from the first one;
// Cancel brings the pattern back at once and shows the dialog again.
TEST_F(MachineDataCommandsTest, PreviewOfAMissingNumberAsks) {
  const auto first = EditPattern(260);
  g_CurrentMedium = 1;
  ASSERT_EQ(sq5::BuildMachineDataPath("UXM", "3.M3", sq5::kPathForWriting, 0), 0);
  ASSERT_EQ(sq5::WritePatternToDevice(1), sq5::kWriteDone);
  const auto before = EditPattern(700);
  g_PatternModified = 0;
  answers = {sq5::kIdCancel};
  boxes.clear();
  EXPECT_EQ(Run(cmd::kHdInput, {Type("5", 0, 453), Cancel()}), 2);
  ASSERT_FALSE(boxes.empty());
  EXPECT_EQ(boxes[0], std::string(GetMessageText(49)) + "\n" + GetConfirmText(111));
  EXPECT_EQ(sq5test::SewnDrops(*g_Layer1Doc), before);

  // OK previews the first number there is.
  boxes.clear();
  EXPECT_EQ(Run(cmd::kHdInput, {Type("5", 0, 453)}), 1);
  EXPECT_EQ(sq5test::SewnDrops(*g_Layer1Doc), first);
  EXPECT_EQ(g_PreviewState, 1);
}

// The read the launcher's browse repeats (the read dialog shown again from
// the start): Cancel while the medium is still being browsed goes back to
// the start, the pattern emptied and the launcher shown; without the browse
// the pattern stays.
TEST_F(MachineDataCommandsTest, CancelOfTheRepeatedReadGoesBackToTheLauncherWhileBrowsing) {
  const auto drops = EditPattern(300);
  g_PatternModified = 0;
  g_RepeatRead = 1;
  g_BrowseAgain = 0;
  EXPECT_EQ(Run(cmd::kHdInput, {Cancel()}), 1);
  EXPECT_EQ(sq5test::SewnDrops(*g_Layer1Doc), drops);

  int launchers = 0;
  const Step launcherNew = [&launchers](QDialog* d) {
    ++launchers;
    ASSERT_EQ(d->objectName(), QStringLiteral("BUTTON_DLG"));
    QMetaObject::invokeMethod(d->findChild<QAbstractButton*>(QStringLiteral("button394")), "click",
                              Qt::QueuedConnection);
  };
  const Step newPattern = [](QDialog* d) {
    auto* dialog = qobject_cast<SINKI_DLG*>(d);
    ASSERT_NE(dialog, nullptr);
    dialog->OnOK();
  };
  g_BrowseAgain = 1;
  EXPECT_EQ(Run(cmd::kHdInput, {Cancel(), launcherNew, newPattern}), 3);
  EXPECT_EQ(launchers, 1);
  EXPECT_TRUE(g_Layer1Doc->sewingList.IsEmpty());
  EXPECT_EQ(g_NewPattern, 1);
  EXPECT_EQ(g_BrowseAgain, 0);
  g_RepeatRead = 0;
}

}  // namespace
