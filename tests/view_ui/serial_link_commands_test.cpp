// The serial links through the real frame: the online-connection command
// sends the edited pattern to a machine on a pseudo-terminal; the machine
// data of a ROM-image model go into a ROM writer on a pseudo-terminal and
// into an image file beside the patterns it holds, and come back the same;
// the HEX-file commands copy the ROM writer's device to a file and back.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QDialog>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QRadioButton>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <cmath>
#include <deque>
#include <fstream>
#include <functional>

#include "app/command_ids.h"
#include "app/document_session.h"
#include "app/message_ids.h"
#include "app/model_conformance.h"
#include "app/file_formats.h"
#include "input/bitmap_underlay.h"
#include "machinedata/ui/mis_online_dlg.h"
#include "machinedata/device_files.h"
#include "machinedata/device_io.h"
#include "machinedata/rom_operations.h"
#include "machinedata/ui/machine_data_dialogs.h"
#include "machinedata/ui/rom_dialogs.h"
#include "machinedata/ui/serial_link_windows.h"
#include "platform/clock.h"
#include "serial/pty_pair.h"
#include "serial/simulated_machine.h"
#include "serial/simulated_rom_writer.h"
#include "tests/machinedata/machinedata_fixture.h"
#include "view/marks_points.h"
#include "view/ui/info_windows.h"
#include "view/zoom.h"
#include "tests/view_ui/frame_fixture.h"

namespace serial_link_commands_test {
namespace {

namespace fs = std::filesystem;
namespace cmd = sq5::cmd;

std::string Slurp(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

class SerialLinkCommandsTest : public sq5_test::FrameFixture {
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
    ASSERT_TRUE(pty.ok());
    WriteProfileString("PORTS", "COM4", pty.path().c_str());
    WriteProfileString("ONLINE", "ONLINE_COMM", "4");
    WriteProfileString("ROM", "ROM_COMM", "4");
    sq5::SetSerialLinkClock(&clock);
  }
  void TearDown() override {
    sq5::SetSerialLinkClock(nullptr);
    sq5::ResetDeviceFileState();
    FrameFixture::TearDown();
  }

  // The first model of the table that `accept` takes.
  static int ModelWhere(const std::function<bool(const MachineModelRecord&)>& accept) {
    for (int i = 0; i < g_ModelCount; ++i)
      if (accept(g_ModelTable[i])) return i;
    return -1;
  }

  // A small pattern of normal sewing for `model`, as the edited pattern.
  void EditPatternFor(int model, int shift = 0) {
    ASSERT_GE(model, 0);
    LoadSewingConditionSettings(model, 0);
    sq5test::PatternBuilder builder;
    builder.Feed({{100 + shift, 100}});
    builder.Polyline({{100 + shift, 100}, {300, 100 + shift}, {300, 250}, {150, 200}});
    const fs::path file = folder / "edited.SQD";
    ASSERT_EQ(WritePatternDocument(file.string(), builder.doc, FileFormatOptions{}), 0);
    std::string failure;
    ASSERT_EQ(sq5::ReadDocumentFile(file.string(), *g_Layer1Doc, &failure), 0) << failure;
    g_EditDoc = g_Layer1Doc;
    expected = sq5test::SewnDrops(*g_Layer1Doc);
    ASSERT_FALSE(expected.empty());
  }

  int Run(int command, std::deque<Step> steps) {
    return RunWithDialogSteps(command, std::move(steps));
  }

  static Step Click(int control) {
    return [control](QDialog* d) {
      auto* button = d->findChild<QPushButton*>(QStringLiteral("ctl%1").arg(control));
      ASSERT_NE(button, nullptr) << control;
      QMetaObject::invokeMethod(button, "click", Qt::QueuedConnection);
    };
  }
  // The program's file dialog: the name typed, then accepted.
  static Step ChooseFile(const fs::path& path) {
    return [path](QDialog* d) {
      auto* name = d->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
      ASSERT_NE(name, nullptr);
      name->setText(QString::fromStdString(path.string()));
      QMetaObject::invokeMethod(d, "accept", Qt::QueuedConnection);
    };
  }

  // A number typed into edit 400, then OK.
  static Step Number(const char* number) {
    return [number](QDialog* d) {
      d->findChild<QLineEdit*>(QStringLiteral("ctl400"))->setText(QString::fromLatin1(number));
      Click(1)(d);
    };
  }

  // Goes through the kinds and models of a model dialog as a user looks for
  // model `to`.
  static void ChooseModel(sq5::ModelChoiceDialog* dialog, int to) {
    auto* kinds = dialog->findChild<QComboBox*>(QStringLiteral("ctl414"));
    auto* models = dialog->findChild<QComboBox*>(QStringLiteral("ctl417"));
    for (int k = 0; k < kinds->count() && dialog->ChosenModel() != to; ++k) {
      kinds->setCurrentIndex(k);
      for (int m = 0; m < models->count() && dialog->ChosenModel() != to; ++m) models->setCurrentIndex(m);
    }
  }

  // A pattern of the ROM-image model (type 11) written under each number
  // into the hard disk's image file.
  void WriteImagePatterns(std::initializer_list<const char*> names) {
    EditPatternFor(ModelWhere([](const MachineModelRecord& m) { return m.machineType == 11; }));
    for (const char* name : names) {
      g_CurrentMedium = 1;
      ASSERT_EQ(sq5::BuildMachineDataPath("HEX", name, sq5::kPathForWriting, 0), 0);
      ASSERT_EQ(sq5::WritePatternToDevice(0), sq5::kWriteDone);
    }
  }

  // The pattern just read from the device has the needle drops written.
  void ExpectReadBack(const char* kind, const char* name) {
    g_Layer1Doc->OnNewDocument();
    ASSERT_EQ(sq5::BuildMachineDataPath(kind, name, sq5::kPathForReading, 0), 0);
    EXPECT_EQ(sq5::ReadPatternFromDevice(), sq5::kReadDone);
    EXPECT_EQ(sq5test::SewnDrops(*g_Layer1Doc), expected);
  }

  sq5test::PtyPair pty;
  sq5::FastClock clock{20};
  std::vector<std::pair<int, int>> expected;
  fs::path hd;
};

// Command 1294 writes the edited pattern as vector data into the work
// folder, sends it to the machine and removes it; the pattern's own file
// stays its file.
TEST_F(SerialLinkCommandsTest, OnlineConnectionSendsTheEditedPattern) {
  const int model = ModelWhere([](const MachineModelRecord& m) {
    return m.vectorOutput != 0 && m.vector2Output == 0;
  });
  EditPatternFor(model);
  std::snprintf(g_DataFilePath, sizeof g_DataFilePath, "%s", (folder / "mine.SQD").c_str());
  std::snprintf(g_DataFileName, sizeof g_DataFileName, "mine.SQD");
  g_FileFormat = 1;
  g_UndoAvailable = 1;
  sq5test::SimulatedMachine machine(pty.master(), {});
  boxes.clear();
  // The edited pattern chosen, then OK; the transfer window runs alone.
  EXPECT_EQ(Run(cmd::kOnlineConnection, {[](QDialog* d) {
              Click(872)(d);
              Click(1)(d);
            }}),
            1);
  machine.Stop();
  ASSERT_EQ(machine.completedFiles(), 1);
  EXPECT_EQ(boxes.back(), GetConfirmText(sq5::kConfirmTransferFinished));
  // The machine holds the vector file of the pattern as it was written.
  const std::vector<uint8_t> stored = machine.Stored();
  const fs::path direct = folder / "direct.VDT";
  const FileFormat* vdt = FindFileFormat(direct.string());
  ASSERT_NE(vdt, nullptr);
  FileFormatOptions current;  // written for the editor's current model, as the transfer does
  current.modelIndex = g_ModelIndex;
  ASSERT_EQ(vdt->write(direct.string(), *g_Layer1Doc, current), 0);
  const std::string bytes = Slurp(direct);
  ASSERT_GT(bytes.size(), 48u);
  EXPECT_EQ(std::string(stored.begin(), stored.end()), bytes);
  EXPECT_TRUE(fs::is_empty(folder / "work"));
  EXPECT_EQ(fs::path(g_DataFilePath), folder / "mine.SQD");
  EXPECT_EQ(g_FileFormat, 1);
  EXPECT_EQ(g_UndoAvailable, 0);

  // Cancel in the choice sends nothing.
  EXPECT_EQ(Run(cmd::kOnlineConnection, {Click(2)}), 1);
  EXPECT_EQ(machine.completedFiles(), 1);
}

// The saved-file choice lists one type a description and pattern pair:
// vector files, and vector-2 files for a model that takes them.
TEST_F(SerialLinkCommandsTest, OnlineFileChoiceListsOneEntryAType) {
  g_ModelIndex = ModelWhere([](const MachineModelRecord& m) {
    return m.vectorOutput != 0 && m.vector2Output == 0;
  });
  QStringList filters = sq5::OnlineFileFilters();
  ASSERT_EQ(filters.size(), 1);
  EXPECT_TRUE(filters[0].endsWith(QLatin1String("(*.VDT)"))) << filters[0].toStdString();
  g_ModelIndex = ModelWhere([](const MachineModelRecord& m) { return m.vector2Output != 0; });
  ASSERT_GE(g_ModelIndex, 0);
  filters = sq5::OnlineFileFilters();
  ASSERT_EQ(filters.size(), 2);
  EXPECT_TRUE(filters[1].endsWith(QLatin1String("(*.VD2)"))) << filters[1].toStdString();
}

// A ROM-image model's data go to the ROM writer and come back; a second
// pattern goes beside the first.
TEST_F(SerialLinkCommandsTest, RomWriterTakesAndGivesBackPatterns) {
  const int model = ModelWhere([](const MachineModelRecord& m) { return m.machineType == 11; });
  sq5test::SimulatedRomWriter writer(pty.master(), {});
  for (const char* name : {"5.HEX", "9.HEX"}) {
    SCOPED_TRACE(name);
    EditPatternFor(model, name[0] == '5' ? 0 : 20);
    g_CurrentMedium = 3;
    ASSERT_EQ(sq5::BuildMachineDataPath("HEX", name, sq5::kPathForWriting, 0), 0);
    boxes.clear();
    ASSERT_EQ(sq5::WritePatternToDevice(0), sq5::kWriteDone);
    // Only the question of the missing trim at the end (put in).
    for (const std::string& box : boxes) EXPECT_EQ(box, GetConfirmText(40));
    g_CurrentMedium = 3;
    ExpectReadBack("HEX", name);
  }
  std::vector<uint8_t> memory = writer.Memory();
  const RomUsedMap used = RomUsedPatterns(memory, 11);
  EXPECT_EQ(used[4], 1);
  EXPECT_EQ(used[8], 1);
  // A number the device does not hold: nothing read, the pattern stays.
  g_CurrentMedium = 3;
  ASSERT_EQ(sq5::BuildMachineDataPath("HEX", "7.HEX", sq5::kPathForReading, 0), 0);
  boxes.clear();
  EXPECT_EQ(sq5::ReadPatternFromDevice(), sq5::kReadRefused);
  ASSERT_FALSE(boxes.empty());
  EXPECT_EQ(boxes.back(), GetMessageText(sq5::kMsgRomPatternMissing));
  EXPECT_EQ(sq5test::SewnDrops(*g_Layer1Doc), expected);
  writer.Stop();
}

// An image file on the hard disk keeps the patterns it holds when another
// is written into it.
TEST_F(SerialLinkCommandsTest, ImageFileKeepsItsOtherPatterns) {
  const int model = ModelWhere([](const MachineModelRecord& m) { return m.machineType == 11; });
  std::vector<std::vector<std::pair<int, int>>> drops;
  for (const char* name : {"3.HEX", "8.HEX"}) {
    EditPatternFor(model, name[0] == '3' ? 0 : 30);
    drops.push_back(expected);
    g_CurrentMedium = 1;
    ASSERT_EQ(sq5::BuildMachineDataPath("HEX", name, sq5::kPathForWriting, 0), 0);
    ASSERT_EQ(sq5::WritePatternToDevice(0), sq5::kWriteDone) << name;
  }
  expected = drops[0];
  g_CurrentMedium = 1;
  ExpectReadBack("HEX", "3.HEX");
  expected = drops[1];
  g_CurrentMedium = 1;
  ExpectReadBack("HEX", "8.HEX");
  // Writing pattern 3 again asks before it replaces the old copy; Cancel
  // leaves the image as it was.
  const fs::path image = hd / "UXM11/UXM11ROM.HEX";
  const std::string before = Slurp(image);
  g_CurrentMedium = 1;
  ASSERT_EQ(sq5::BuildMachineDataPath("HEX", "3.HEX", sq5::kPathForWriting, 0), 0);
  answers = {sq5::kIdCancel};
  boxes.clear();
  EXPECT_EQ(sq5::WritePatternToDevice(0), sq5::kWriteStopped);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0], GetConfirmText(sq5::kConfirmOverwriteRomPattern));
  EXPECT_EQ(Slurp(image), before);
}

// 1283 copies the writer's device into a HEX file, 1284 writes a HEX file
// into the device.
TEST_F(SerialLinkCommandsTest, HexFileCommandsCopyTheDevice) {
  sq5test::SimulatedRomWriter writer(pty.master(), {});
  std::vector<uint8_t> memory(0x2000, 0xFF);
  memory[0] = 0x11;  // one slot of ROM type 11 marks the kind
  for (size_t i = 0x200; i < 0x240; ++i) memory[i] = static_cast<uint8_t>(i);
  writer.SetMemory(memory);
  // A folder that is not there yet is made.
  const fs::path file = folder / "copies" / "DEVICE.HEX";
  EXPECT_EQ(Run(cmd::kHexFileInput, {ChooseFile(file)}), 1);
  ASSERT_TRUE(fs::is_regular_file(file));
  const std::string text = Slurp(file);
  EXPECT_NE(text.find(":00000001FF"), std::string::npos);

  writer.SetMemory(std::vector<uint8_t>(0x2000, 0xFF));
  EXPECT_EQ(Run(cmd::kHexFileTransfer, {ChooseFile(file)}), 1);
  const std::vector<uint8_t> back = writer.Memory();
  ASSERT_GE(back.size(), memory.size());
  EXPECT_TRUE(std::equal(memory.begin(), memory.end(), back.begin()));
  writer.Stop();
}

// The ROM commands through their dialogs: transfer a pattern to the ROM
// writer, read it back by number, list the ROM and open from the list,
// delete a range.
TEST_F(SerialLinkCommandsTest, RomCommandsThroughTheirDialogs) {
  const int model = ModelWhere([](const MachineModelRecord& m) {
    return m.machineType == 11 && std::string(m.seriesName).rfind("UXM", 0) == 0;
  });
  sq5test::SimulatedRomWriter writer(pty.master(), {});
  EditPatternFor(model);
  EXPECT_EQ(Run(cmd::kRomTransfer, {Number("6")}), 1);
  EXPECT_EQ(RomUsedPatterns(writer.Memory(), 11)[5], 1);

  g_Layer1Doc->OnNewDocument();
  g_PatternModified = 0;
  EXPECT_EQ(Run(cmd::kRomInput, {Number("6")}), 1);
  EXPECT_EQ(sq5test::SewnDrops(*g_Layer1Doc), expected);

  // The list shows the number in use and opens it.
  g_Layer1Doc->OnNewDocument();
  g_PatternModified = 0;
  EXPECT_EQ(Run(cmd::kRomDataList, {[](QDialog* d) {
              auto* list = static_cast<sq5::MIS_ROMITI*>(d);
              list->OnOK();
              auto* usage = d->findChild<QListWidget*>(QStringLiteral("ctl643"));
              ASSERT_EQ(usage->count(), 99);
              EXPECT_EQ(usage->currentRow(), 5);
              EXPECT_TRUE(usage->item(5)->text().size() >= 20);
              EXPECT_LT(usage->item(4)->text().size(), 20);
              Click(453)(d);
            }}),
            1);
  EXPECT_EQ(sq5test::SewnDrops(*g_Layer1Doc), expected);

  // A range of one number deleted on the writer.
  EXPECT_EQ(Run(cmd::kRomDelete, {[](QDialog* d) {
              d->findChild<QRadioButton*>(QStringLiteral("ctl383"))->setChecked(true);
              d->findChild<QLineEdit*>(QStringLiteral("ctl400"))->setText(QStringLiteral("6"));
              d->findChild<QLineEdit*>(QStringLiteral("ctl406"))->setText(QString());
              Click(1)(d);
            }}),
            1);
  EXPECT_EQ(RomUsedPatterns(writer.Memory(), 11)[5], 0);
  writer.Stop();
}

// Deleting everything on the ROM writer erases its device; the wait window
// says so (after the connecting text), not that data are being written.
TEST_F(SerialLinkCommandsTest, EraseAllShowsTheErasingText) {
  EditPatternFor(ModelWhere([](const MachineModelRecord& m) { return m.machineType == 11; }));
  sq5test::SimulatedRomWriter writer(pty.master(), {});
  // The texts the wait window paints.
  struct Painted : QObject {
    std::vector<std::string> texts;
    bool eventFilter(QObject* watched, QEvent* event) override {
      auto* label = qobject_cast<QLabel*>(watched);
      if (event->type() == QEvent::Paint && label != nullptr && label->parentWidget() != nullptr &&
          label->parentWidget()->objectName() == QLatin1String("ROMMSG_DLG") &&
          (texts.empty() || texts.back() != label->text().toStdString()))
        texts.push_back(label->text().toStdString());
      return false;
    }
  } painted;
  qApp->installEventFilter(&painted);
  answers = {sq5::kIdYes};  // delete everything on the ROM writer
  EXPECT_EQ(Run(cmd::kRomDelete, {[](QDialog* d) {
              d->findChild<QRadioButton*>(QStringLiteral("ctl382"))->setChecked(true);
              Click(1)(d);
            }}),
            1);
  qApp->removeEventFilter(&painted);
  writer.Stop();
  EXPECT_EQ(painted.texts, (std::vector<std::string>{"Connecting to the ROM writer.",
                                                     "Erasing all the ROM data.\nPlease wait a few minutes."}));
}

// ROM data delete on the image file of the hard disk: everything after the
// question; a reversed range is refused in the dialog.
TEST_F(SerialLinkCommandsTest, RomDeleteOnAnImageFile) {
  WriteImagePatterns({"2.HEX", "4.HEX"});
  if (HasFatalFailure()) return;
  const fs::path image = hd / "UXM11/UXM11ROM.HEX";
  auto used = [&image] {
    RomTarget target;
    target.imagePath = image.string();
    std::vector<uint8_t> memory;
    EXPECT_EQ(ReadRomDirectory(target, 11, &memory), 0);
    return RomUsedPatterns(memory, 11);
  };
  ASSERT_EQ(used()[1], 1);
  ASSERT_EQ(used()[3], 1);
  boxes.clear();
  answers = {sq5::kIdOk, sq5::kIdYes};
  EXPECT_EQ(Run(cmd::kRomDelete, {[](QDialog* d) {
              d->findChild<QComboBox*>(QStringLiteral("ctl417"))->setCurrentIndex(1);
              // 5 to 3 is refused; then everything is deleted.
              d->findChild<QRadioButton*>(QStringLiteral("ctl383"))->setChecked(true);
              d->findChild<QLineEdit*>(QStringLiteral("ctl400"))->setText(QStringLiteral("5"));
              d->findChild<QLineEdit*>(QStringLiteral("ctl406"))->setText(QStringLiteral("3"));
              static_cast<sq5::MIS_ROMDEL*>(d)->OnOK();
              EXPECT_TRUE(d->isVisible());
              d->findChild<QRadioButton*>(QStringLiteral("ctl382"))->setChecked(true);
              Click(1)(d);
            }}),
            1);
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[0], GetMessageText(22));
  EXPECT_EQ(boxes[1], GetConfirmText(39));
  EXPECT_EQ(used()[1], 0);
  EXPECT_EQ(used()[3], 0);
}

// The usage list of the hard-disk read dialog: for the ROM-image kind it
// shows the numbers of the image's directory and takes the first one; a
// missing folder and a folder with no data files of the kind say so.
TEST_F(SerialLinkCommandsTest, HardDiskListShowsTheNumbersInUse) {
  WriteImagePatterns({"7.HEX", "12.HEX"});
  if (HasFatalFailure()) return;
  fs::create_directories(hd / "Sdata");
  struct Case {
    int kind;  // index of the dialog's data-kind list
    int firstUsed;
    int message;
  };
  const Case cases[] = {
      {2, 7, 0},     // UXM11: the image's directory
      {4, 0, 145},   // vector format: no folder
      {6, 0, 49},    // sewing standard format: no such files
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    boxes.clear();
    EXPECT_EQ(Run(cmd::kHdInput, {[&c](QDialog* d) {
                d->findChild<QComboBox*>(QStringLiteral("ctl414"))->setCurrentIndex(c.kind);
                static_cast<sq5::MachineDataReadDialog*>(d)->OnList();
                auto* usage = d->findChild<QListWidget*>(QStringLiteral("ctl643"));
                if (c.firstUsed == 0) {
                  EXPECT_EQ(usage->count(), 0);
                } else {
                  ASSERT_EQ(usage->count(), 99);
                  EXPECT_EQ(usage->currentRow(), c.firstUsed - 1);
                  EXPECT_GE(usage->item(6)->text().size(), 20);
                  EXPECT_GE(usage->item(11)->text().size(), 20);
                  EXPECT_LT(usage->item(5)->text().size(), 20);
                  EXPECT_EQ(d->findChild<QLineEdit*>(QStringLiteral("ctl400"))->text(),
                            QString::number(c.firstUsed));
                }
                QMetaObject::invokeMethod(d, "reject", Qt::QueuedConnection);
              }}),
              1);
    if (c.message == 0) {
      EXPECT_TRUE(boxes.empty());
    } else {
      ASSERT_EQ(boxes.size(), 1u);
      // The message, then the folder it names where it has one.
      EXPECT_EQ(boxes[0].rfind(GetMessageText(c.message), 0), 0u) << boxes[0];
    }
  }
}

// Command 1130 converts the pattern to the model chosen: its needle drops
// to the new resolution; the pattern becomes a new one of that model.
TEST_F(SerialLinkCommandsTest, ModelChangeConvertsThePattern) {
  const int from = ModelWhere([](const MachineModelRecord& m) { return m.machineType == 11; });
  ASSERT_GE(from, 0);
  EditPatternFor(from);
  const float fromResolution = g_ModelTable[from].resolution;
  // A model of half the resolution that takes the pattern's active-tension
  // reference.
  int to = -1;
  for (int i = 0; i < g_ModelCount && to < 0; ++i)
    if (g_ModelTable[i].resolution == fromResolution / 2 &&
        IsOutsideActiveTensionRange(i, g_ActiveTensionBase) == 0)
      to = i;
  ASSERT_GE(to, 0) << "no model of half the resolution";
  const int before = g_Resolution;
  // Picks model `to` in the dialog.
  auto choose = [to](QDialog* d) {
    auto* dialog = static_cast<sq5::MSN_DLG*>(d);
    ChooseModel(dialog, to);
    EXPECT_EQ(dialog->ChosenModel(), to);
    Click(dialog->ChosenModel() == to ? 1 : 2)(d);
  };
  // A shifted second layer refuses the change before the dialog.
  g_ActiveLayer = 2;
  g_Layer2Offset = {5, 0};
  boxes.clear();
  EXPECT_EQ(Run(cmd::kModelResolution, {choose}), 0);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0], GetMessageText(522));
  g_ActiveLayer = 1;
  g_Layer2Offset = {0, 0};

  // A background bitmap of 100 x 50 pixels of 0.1 mm under the pattern,
  // its centre at (200, 150) units: it stays where it lies under the
  // pattern and keeps its size in millimetres (twice the units).
  sq5::BitmapUnderlayState& bitmap = sq5::g_BitmapUnderlay;
  bitmap.loaded = 1;
  bitmap.hidden = 0;
  bitmap.widthPx = 100;
  bitmap.heightPx = 50;
  bitmap.pixelsPerMetreX = bitmap.pixelsPerMetreY = 10000;
  bitmap.centreX = 200;
  bitmap.centreY = 150;
  ASSERT_EQ(sq5::UpdateBitmapScale(), 1);
  const double unitsWide = bitmap.widthPx * bitmap.pixelViewSizeX / g_Zoom;

  // What the pattern of before left: its device, a point marker, a
  // command shown in the command window, a template, undo steps.
  std::snprintf(g_DeviceText, sizeof g_DeviceText, "ROM");
  sq5::g_PointMarkerSets[sq5::kMarkerSewing].before[0].point = {10, 10};
  OpenCommandInfo(frame->view());
  ASSERT_NE(g_CommandInfoDlg, nullptr);
  CMachine shownBefore;
  g_InfoCommand = g_InfoPickedCommand = &shownBefore;
  int templateResets = 0;
  sq5_test::Scripted().templates().resetTemplateData = [&] { ++templateResets; };
  g_UndoAvailable = g_RedoAvailable = 1;

  // The questions of the conversion (the data beyond the new model's
  // area) answered Yes; a refused model would show the dialog again, where
  // Cancel ends it.
  answers = {sq5::kIdYes, sq5::kIdYes, sq5::kIdYes};
  EXPECT_EQ(Run(cmd::kModelResolution, {choose, Click(2)}), 1);
  // The pattern is on no device; the command window shows no command; the
  // markers, the template and the undo steps are gone.
  EXPECT_STREQ(g_DeviceText, "A:");
  EXPECT_EQ(g_InfoCommand, nullptr);
  EXPECT_EQ(g_InfoPickedCommand, nullptr);
  EXPECT_FALSE(g_CommandInfoDlg->ButtonEnabled());
  CloseCommandInfo();
  EXPECT_TRUE(sq5::g_PointMarkerSets[sq5::kMarkerSewing].before[0].Empty());
  EXPECT_EQ(templateResets, 1);
  EXPECT_EQ(g_UndoAvailable, 0);
  EXPECT_EQ(g_RedoAvailable, 0);
  EXPECT_EQ(g_ModelIndex, to);
  EXPECT_EQ(g_Resolution * 2, before);
  EXPECT_EQ(bitmap.centreX, 400);
  EXPECT_EQ(bitmap.centreY, 300);
  ASSERT_EQ(sq5::UpdateBitmapScale(), 1);
  EXPECT_NEAR(bitmap.widthPx * bitmap.pixelViewSizeX / g_Zoom, 2 * unitsWide, 1e-6 * unitsWide);
  sq5::ResetBitmapState();
  // The same needle drops in steps of half the size.
  std::vector<std::pair<int, int>> doubled;
  for (const auto& [x, y] : expected) doubled.emplace_back(x * 2, y * 2);
  EXPECT_EQ(sq5test::SewnDrops(*g_Layer1Doc), doubled);
  EXPECT_EQ(g_PatternModified, 1);
  EXPECT_STREQ(g_DataFileName, "Patern1");
  EXPECT_EQ(g_DataFilePath[0], '\0');
  // Cancel changes nothing.
  EXPECT_EQ(Run(cmd::kModelResolution, {Click(2)}), 1);
  EXPECT_EQ(g_ModelIndex, to);
}

// A model change keeps the picture at its size: moved to a model of the
// same resolution and a larger edit area, a stretch of the pattern is as
// long on the screen as before; the view does not zoom onto the data.
TEST_F(SerialLinkCommandsTest, ModelChangeKeepsThePictureSize) {
  const int from = ModelWhere([](const MachineModelRecord& m) { return m.machineType == 11; });
  ASSERT_GE(from, 0);
  const MachineModelRecord& source = g_ModelTable[from];
  const int to = ModelWhere([&source](const MachineModelRecord& m) {
    return m.resolution == source.resolution && m.sewingAreaWidth > source.sewingAreaWidth &&
           m.sewingAreaHeight > source.sewingAreaHeight &&
           IsOutsideActiveTensionRange(static_cast<int>(&m - g_ModelTable), g_ActiveTensionBase) == 0;
  });
  ASSERT_GE(to, 0);
  EditPatternFor(from);
  UpdateDrawingExtents();
  RescaleScreenPoints();
  // Pixels between the first and last needle drops.
  auto pixels = [] {
    const std::vector<std::pair<int, int>> drops = sq5test::SewnDrops(*g_Layer1Doc);
    int x1, y1, x2, y2;
    sq5::ModelToDevice(drops.front().first, drops.front().second, &x1, &y1);
    sq5::ModelToDevice(drops.back().first, drops.back().second, &x2, &y2);
    return std::hypot(x2 - x1, y2 - y1);
  };
  const double before = pixels();
  ASSERT_GT(before, 20.0);
  auto choose = [to](QDialog* d) {
    auto* dialog = static_cast<sq5::MSN_DLG*>(d);
    ChooseModel(dialog, to);
    Click(dialog->ChosenModel() == to ? 1 : 2)(d);
  };
  answers = {sq5::kIdYes, sq5::kIdYes, sq5::kIdYes};
  EXPECT_EQ(Run(cmd::kModelResolution, {choose, Click(2)}), 1);
  ASSERT_EQ(g_ModelIndex, to);
  EXPECT_NEAR(pixels(), before, 2.0);
}

}  // namespace

}  // namespace serial_link_commands_test
