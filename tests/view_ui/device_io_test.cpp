// Machine data on devices through the real frame's providers: where the
// file of a pattern number lies, writing the pattern to it with the checks
// (missing folder, full disk, no work folder, overwrite), reading it back,
// and the file checks of the open and save commands.
#include <gtest/gtest.h>

#include <ctime>
#include <fstream>
#include <memory>
#include <string>

#include "app/command_ids.h"
#include "app/current_setting_block.h"
#include "app/document_session.h"
#include "app/file_formats.h"
#include "editing/sub_pattern.h"
#include "view/command_router.h"
#include "machinedata/device_files.h"
#include "machinedata/device_io.h"
#include "app/pattern_header.h"
#include "platform/clock.h"
#include "platform/file_system.h"
#include "tests/machinedata/machinedata_fixture.h"
#include "tests/support/scripted_user.h"
#include "tests/view_ui/frame_fixture.h"
#include "view/bar_preview.h"

namespace {

namespace fs = std::filesystem;

int ModelNamed(const char* name) {
  for (int i = 0; i < g_ModelCount; ++i)
    if (std::strcmp(g_ModelTable[i].modelName, name) == 0) return i;
  return -1;
}

std::string Slurp(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

class DeviceIoTest : public sq5_test::FrameFixture {
 protected:
  void SetUp() override {
    FrameFixture::SetUp();
    sq5::ResetDeviceFileState();
    MakeFrame();
    LoadRomFileNames();
    // Plain DAT vector data is read for the current model (the model
    // dialog answered).
    user = std::make_unique<sq5_test::ScriptedUser>();
    user->dialog = [this](int d) {
      if (d != sq5::kDialogInputModel) return user->PassOn(d);
      g_TargetModelIndex = g_InputModelIndex = g_ModelIndex;
      return 1;
    };
    hd = folder / "hd";
    fs::create_directories(hd);
    WriteProfileString("HD", "HD_PATH", hd.c_str());
    fs::create_directories(folder / "work");
    std::snprintf(g_WorkFolder, sizeof g_WorkFolder, "%s", (folder / "work").c_str());
  }
  void TearDown() override {
    user.reset();
    sq5::g_FreeSpaceQuery = sq5::StatvfsFreeSpace;
    sq5::ResetDeviceFileState();
    FrameFixture::TearDown();
  }

  // A small pattern of normal sewing for the model `name`, as the edited
  // pattern.
  void EditPatternFor(const char* name) {
    const int model = ModelNamed(name);
    ASSERT_GE(model, 0) << name;
    LoadSewingConditionSettings(model, 0);
    sq5test::PatternBuilder builder;
    builder.Feed({{100, 100}});
    builder.Polyline({{100, 100}, {300, 100}, {300, 250}, {150, 200}});
    const fs::path file = folder / "edited.SQD";
    ASSERT_EQ(WritePatternDocument(file.string(), builder.doc, FileFormatOptions{}), 0);
    std::string failure;
    ASSERT_EQ(sq5::ReadDocumentFile(file.string(), *g_Layer1Doc, &failure), 0) << failure;
    g_EditDoc = g_Layer1Doc;
    expected = sq5test::SewnDrops(*g_Layer1Doc);
    ASSERT_FALSE(expected.empty());
  }

  std::vector<std::pair<int, int>> expected;
  fs::path hd;
  // Answers the input dialogs; the rest goes to the frame.
  std::unique_ptr<sq5_test::ScriptedUser> user;
};

// The kinds' folders, names, slots and format codes, and the refusals.
TEST_F(DeviceIoTest, BuildsThePathOfEachKindAndDevice) {
  const fs::path floppy = folder / "floppy";
  fs::create_directories(floppy);
  WriteProfileString("DRIVES", "A", floppy.c_str());
  WriteProfileString("FD", "FD_DRIVE", "0");
  const struct {
    int medium;
    const char* kind;
    const char* name;
    int purpose;
    std::string path;
    int flag, format, message;
  } cases[] = {
      {1, "UXM", "7.m3", 1, (hd / "UXM/UXM00007.M3").string(), 0, 10, 0},
      {1, "ZLX", "7.M3", 1, (hd / "ZLX/ZLX00007.M3").string(), 0, 10, 0},
      {1, "HEX", "7.HEX", 1, (hd / "UXM11/UXM11ROM.HEX").string(), 7, 11, 0},
      {2, "QJ", "5.QJ", 0, (floppy / "QJ/QJ000ROM.QJ").string(), 5, 16, 0},
      {1, "VD2", "12.VD2", 1, (hd / "Vdata/VD00012.VD2").string(), 0, 31, 0},
      {1, "VDT", "12.VDT", 1, (hd / "Vdata/VD00012.VDT").string(), 0, 30, 0},
      {3, "HEX", "5.HEX", 0, "UXM11ROM.HEX", 5, 11, 0},
      {1, "HEX", "100.HEX", 0, "", 0, 11, 239},
      {1, "DAT", "1000.DAT", 1, "", 0, 40, 232},
      {1, "UXM", "0.M3", 1, "", 0, 10, 232},
      {1, "UXM", "x.M3", 1, "", 0, 10, 5},
      {3, "UXM", "1.M3", 1, "", 0, 10, 32},
      {1, "VRD", "1.VRD", 1, "", 0, 1, 231},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.kind) + " " + c.name);
    std::snprintf(g_DataFilePath, sizeof g_DataFilePath, "%s", "before");
    g_CurrentMedium = c.medium;
    boxes.clear();
    const int result = sq5::BuildMachineDataPath(c.kind, c.name, c.purpose, 0);
    EXPECT_EQ(g_FileFormat, c.format);
    if (c.message != 0) {
      EXPECT_EQ(result, 1);
      ASSERT_EQ(boxes.size(), 1u);
      EXPECT_EQ(boxes[0], GetMessageText(c.message));
      EXPECT_STREQ(g_DataFilePath, "before");
      continue;
    }
    EXPECT_EQ(result, 0);
    EXPECT_EQ(std::string(g_DataFilePath), c.path);
    EXPECT_EQ(g_DataFileFlag, c.flag);
    EXPECT_STREQ(g_DeviceText, c.medium == 3 ? "ROM" : "");
  }
  // Without a data folder a DAT path cannot be made; the kind is set.
  WriteProfileString("HD", "HD_PATH", "");
  g_CurrentMedium = 1;
  boxes.clear();
  EXPECT_EQ(sq5::BuildMachineDataPath("DAT", "3.DAT", 1, 1), 1);
  EXPECT_EQ(g_FileFormat, 40);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0], GetMessageText(52));
  // A data folder too long for the path is refused, never cut.
  WriteProfileString("HD", "HD_PATH", std::string(600, 'd').c_str());
  boxes.clear();
  EXPECT_EQ(sq5::BuildMachineDataPath("UXM", "3.M3", 1, 0), 1);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0], GetMessageText(145));
}

// A pattern read from the floppy goes back by File > Save to the floppy
// drive the settings name now: the drive was changed from A to B since the
// read, so the file is written on B (kind folder and name kept).
TEST_F(DeviceIoTest, SaveInPlaceGoesToTheFloppyDriveSetNow) {
  const fs::path a = folder / "fdA";
  const fs::path b = folder / "fdB";
  fs::create_directories(a);
  fs::create_directories(b);
  WriteProfileString("DRIVES", "A", a.c_str());
  WriteProfileString("DRIVES", "B", b.c_str());
  WriteProfileString("FD", "FD_DRIVE", "0");
  EditPatternFor("UXM-2516");
  g_CurrentMedium = 2;
  ASSERT_EQ(sq5::BuildMachineDataPath("UXM", "7.M3", sq5::kPathForWriting, 0), 0);
  ASSERT_EQ(sq5::WritePatternToDevice(0), sq5::kWriteDone);
  g_Layer1Doc->OnNewDocument();
  g_CurrentMedium = 2;
  ASSERT_EQ(sq5::BuildMachineDataPath("UXM", "7.M3", sq5::kPathForReading, 0), 0);
  ASSERT_EQ(sq5::ReadPatternFromDevice(), sq5::kReadDone);
  ASSERT_EQ(fs::path(g_DataFilePath), a / "UXM/UXM00007.M3");

  WriteProfileString("FD", "FD_DRIVE", "1");
  g_PatternModified = 1;
  answers = {sq5::kIdYes};  // the overwrite question
  frame->OnCommand(sq5::cmd::kFileSave);
  EXPECT_EQ(fs::path(g_DataFilePath), b / "UXM/UXM00007.M3");
  ASSERT_TRUE(fs::is_regular_file(b / "UXM/UXM00007.M3"));
  EXPECT_EQ(g_PatternModified, 0);
  g_Layer1Doc->OnNewDocument();
  g_CurrentMedium = 2;
  ASSERT_EQ(sq5::BuildMachineDataPath("UXM", "7.M3", sq5::kPathForReading, 0), 0);
  ASSERT_EQ(sq5::ReadPatternFromDevice(), sq5::kReadDone);
  EXPECT_EQ(sq5test::SewnDrops(*g_Layer1Doc), expected);

  // A drive the settings give no folder: the save says there is no disk
  // and the pattern keeps its file.
  WriteProfileString("FD", "FD_DRIVE", "2");
  g_PatternModified = 1;
  boxes.clear();
  answers = {sq5::kIdYes};
  frame->OnCommand(sq5::cmd::kFileSave);
  EXPECT_EQ(fs::path(g_DataFilePath), b / "UXM/UXM00007.M3");
  EXPECT_EQ(g_PatternModified, 1);
  EXPECT_FALSE(boxes.empty());
}

// Pattern 7 written as each kind to the hard disk reads back as the same
// needle drops.
TEST_F(DeviceIoTest, WritesEachKindAndReadsItBack) {
  const struct {
    const char* model;
    const char* kind;
    const char* name;
    int variant;
    fs::path path;
  } cases[] = {
      {"UXM-2516", "UXM", "7.M3", 0, hd / "UXM/UXM00007.M3"},
      {"ZLX-3020", "ZLX", "7.M3", 0, hd / "ZLX/ZLX00007.M3"},
      {"UXM-1010", "HEX", "7.HEX", 0, hd / "UXM11/UXM11ROM.HEX"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.kind);
    EditPatternFor(c.model);
    g_PatternModified = 1;
    g_CurrentMedium = 1;
    boxes.clear();
    ASSERT_EQ(sq5::BuildMachineDataPath(c.kind, c.name, sq5::kPathForWriting, c.variant), 0);
    EXPECT_EQ(fs::path(g_DataFilePath), c.path);
    // A model that wants a thread trim at the end offers it first (and it
    // is put in); the kind's folder does not exist yet: made after the
    // question, which names it.
    ASSERT_EQ(sq5::WritePatternToDevice(0), sq5::kWriteDone);
    ASSERT_FALSE(boxes.empty());
    EXPECT_EQ(boxes.back(), std::string(GetConfirmText(45)) + "\n\n" + c.path.parent_path().string());
    for (size_t i = 0; i + 1 < boxes.size(); ++i) EXPECT_EQ(boxes[i], GetConfirmText(40));
    ASSERT_TRUE(fs::is_regular_file(c.path));
    EXPECT_EQ(g_PatternModified, 0);
    EXPECT_EQ(sq5::GetSaveAsReason(), 0);
    // Nothing is left in the work folder.
    EXPECT_TRUE(fs::is_empty(folder / "work"));

    g_Layer1Doc->OnNewDocument();
    g_CurrentMedium = 1;
    ASSERT_EQ(sq5::BuildMachineDataPath(c.kind, c.name, sq5::kPathForReading, 0), 0);
    EXPECT_EQ(sq5::ReadPatternFromDevice(), sq5::kReadDone);
    EXPECT_EQ(sq5test::SewnDrops(*g_Layer1Doc), expected);
    EXPECT_EQ(g_CurrentMedium, 1);
    EXPECT_EQ(fs::path(g_DataFilePath), c.path);
  }
}

// A write that is stopped leaves the target as it was.
TEST_F(DeviceIoTest, StopsBeforeTheTargetIsTouched) {
  EditPatternFor("UXM-2516");
  g_CurrentMedium = 1;
  ASSERT_EQ(sq5::BuildMachineDataPath("UXM", "7.M3", sq5::kPathForWriting, 0), 0);
  const fs::path target = g_DataFilePath;

  // The missing folder is not made: nothing written.
  answers = {sq5::kIdCancel};
  EXPECT_EQ(sq5::WritePatternToDevice(0), sq5::kWriteStopped);
  EXPECT_FALSE(fs::exists(target.parent_path()));

  fs::create_directories(target.parent_path());
  // A full disk: nothing written.
  sq5::g_FreeSpaceQuery = [](const std::string&) -> int64_t { return 10; };
  boxes.clear();
  EXPECT_EQ(sq5::WritePatternToDevice(0), sq5::kWriteError);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0], GetMessageText(153));
  EXPECT_FALSE(fs::exists(target));

  std::ofstream(target) << std::string(10000, 'x');
  const std::string old = Slurp(target);
  // The overwrite question answered Cancel.
  answers = {sq5::kIdCancel};
  EXPECT_EQ(sq5::WritePatternToDevice(0), sq5::kWriteError);
  EXPECT_EQ(Slurp(target), old);
  // The space the old file frees is enough.
  sq5::g_FreeSpaceQuery = [](const std::string&) -> int64_t { return 0; };
  EXPECT_EQ(sq5::WritePatternToDevice(0), sq5::kWriteDone);
  EXPECT_NE(Slurp(target), old);
  // Free space that cannot be read.
  sq5::g_FreeSpaceQuery = [](const std::string&) -> int64_t { return -1; };
  boxes.clear();
  EXPECT_EQ(sq5::WritePatternToDevice(0), sq5::kWriteError);
  EXPECT_EQ(boxes.back(), GetMessageText(145));

  // No work folder for the temporary file.
  sq5::g_FreeSpaceQuery = sq5::StatvfsFreeSpace;
  std::ofstream(folder / "notafolder") << "x";
  std::snprintf(g_WorkFolder, sizeof g_WorkFolder, "%s", (folder / "notafolder").c_str());
  const std::string written = Slurp(target);
  boxes.clear();
  EXPECT_EQ(sq5::WritePatternToDevice(0), sq5::kWriteStopped);
  EXPECT_EQ(boxes.back(), GetMessageText(115));
  EXPECT_EQ(Slurp(target), written);
}

// A file that cannot be read leaves the edited pattern as it was.
TEST_F(DeviceIoTest, RefusedReadKeepsThePattern) {
  EditPatternFor("UXM-2516");
  g_CurrentMedium = 1;
  ASSERT_EQ(sq5::BuildMachineDataPath("UXM", "8.M3", sq5::kPathForReading, 0), 0);
  boxes.clear();
  EXPECT_EQ(sq5::ReadPatternFromDevice(), sq5::kReadRefused);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0], GetMessageText(49));
  fs::create_directories(hd / "UXM");
  std::ofstream(hd / "UXM/UXM00008.M3") << "not machine data\n";
  boxes.clear();
  EXPECT_EQ(sq5::ReadPatternFromDevice(), sq5::kReadRefused);
  EXPECT_EQ(boxes.size(), 1u);
  EXPECT_EQ(sq5test::SewnDrops(*g_Layer1Doc), expected);
}

// A pattern number typed on the device panel of the sub-pattern's file
// dialog is read from that device into the sub-pattern alone: the edited
// pattern, its file and the medium stay as they were. Drawings and plots
// are not read from a device.
TEST_F(DeviceIoTest, ASubPatternIsReadFromADevice) {
  EditPatternFor("UXM-2516");
  g_CurrentMedium = 1;
  ASSERT_EQ(sq5::BuildMachineDataPath("UXM", "7.M3", sq5::kPathForWriting, 0), 0);
  ASSERT_EQ(sq5::WritePatternToDevice(0), sq5::kWriteDone);
  const std::vector<std::pair<int, int>> written = expected;

  // Another pattern is edited, from its own file.
  sq5test::PatternBuilder builder;
  builder.Polyline({{0, 0}, {100, 0}});
  const fs::path file = folder / "other.SQD";
  ASSERT_EQ(WritePatternDocument(file.string(), builder.doc, FileFormatOptions{}), 0);
  std::string failure;
  ASSERT_EQ(sq5::ReadDocumentFile(file.string(), *g_Layer1Doc, &failure), 0) << failure;
  std::snprintf(g_DataFilePath, sizeof g_DataFilePath, "%s", file.c_str());
  g_FileFormat = 1;
  g_CurrentMedium = 0;
  const std::vector<std::pair<int, int>> edited = sq5test::SewnDrops(*g_Layer1Doc);

  // The series question of M3 data answered with the first series.
  const auto keptChoice = user->dialog;
  int asked = 0;
  user->dialog = [&](int d) {
    if (d != sq5::kDialogInputSeries) return keptChoice(d);
    ++asked;
    g_InputSeriesChoice = 0;
    return 1;
  };
  boxes.clear();
  const int added = sq5::AddSubPattern("7.M3", 1);
  user->dialog = keptChoice;
  ASSERT_EQ(added, 0) << ::testing::PrintToString(boxes);
  EXPECT_EQ(asked, 1);
  ASSERT_NE(sq5::SubPatternDocument(), nullptr);
  EXPECT_EQ(sq5test::SewnDrops(*sq5::SubPatternDocument()), written);
  EXPECT_EQ(sq5test::SewnDrops(*g_Layer1Doc), edited);
  EXPECT_EQ(fs::path(g_DataFilePath), file);
  EXPECT_EQ(g_FileFormat, 1);
  EXPECT_EQ(g_CurrentMedium, 0);
  EXPECT_EQ(g_ToolState, 30);
  ResetToolState(2);

  for (const auto& [name, message] : {std::pair<const char*, int>{"7.DXF", 336}, {"7.PLT", 550}}) {
    boxes.clear();
    EXPECT_EQ(sq5::AddSubPattern(name, 1), 1) << name;
    EXPECT_EQ(boxes, (std::vector<std::string>{GetMessageText(message), GetMessageText(277)})) << name;
    EXPECT_EQ(fs::path(g_DataFilePath), file);
  }
}

// The save-in-place reasons, the extension check and the HEX type check.
TEST_F(DeviceIoTest, FileChecks) {
  LoadSewingConditionSettings(ModelNamed("UXM-2516"), 0);
  const struct {
    int format;
    const char* path;
    int reason;
  } reasons[] = {{1, "/x/a.VRD", 6}, {1, "/x/a.vr2", 7}, {1, "/x/a.SQD", 0}, {10, "", 0},
                 {20, "", 2},        {30, "", 0},       {31, "", 0},        {410, "", 0},
                 {421, "", 5},       {50, "", 6},       {0, "", 6}};
  for (const auto& r : reasons) {
    g_DocFileFormat = r.format;
    std::snprintf(g_DataFilePath, sizeof g_DataFilePath, "%s", r.path);
    EXPECT_EQ(sq5::GetSaveAsReason(), r.reason) << r.format << " " << r.path;
  }
  boxes.clear();
  EXPECT_EQ(sq5::CheckDataFileExtension("DATX", 0), 0);
  EXPECT_EQ(sq5::CheckDataFileExtension("D-]", 0), 0);
  EXPECT_EQ(sq5::CheckDataFileExtension("TXT", 0), 1);
  EXPECT_EQ(sq5::CheckDataFileExtension("TXT", 1), 0);
  EXPECT_EQ(sq5::CheckDataFileExtension("", 1), 1);
  EXPECT_EQ(boxes, std::vector<std::string>(2, GetMessageText(230)));

  const fs::path qj = folder / "image.HEX";
  std::ofstream(qj) << ":020000040000FA\r\n:10000000" << "16" << std::string(30, '0') << "00\r\n"
                    << ":00000001FF\r\n";
  g_FileFormat = 11;
  boxes.clear();
  EXPECT_EQ(sq5::CheckHexFileMachineType(qj.string(), 1), -1);
  EXPECT_EQ(boxes.back(), GetMessageText(244));
  answers = {sq5::kIdYes};
  EXPECT_EQ(sq5::CheckHexFileMachineType(qj.string(), 0), 0);
  EXPECT_EQ(g_FileFormat, 16);
  const fs::path empty = folder / "empty.HEX";
  std::ofstream(empty) << ":00000001FF\r\n";
  EXPECT_EQ(sq5::CheckHexFileMachineType(empty.string(), 0), -1);
  EXPECT_EQ(boxes.back(), GetMessageText(244));
}


// The output takes the feeds' zero moves out of the pattern first; a
// pattern read back from the file was created when the file was and last
// changed when it was, and a later save keeps the created date.
TEST_F(DeviceIoTest, ZeroFeedMovesGoAndAReadPatternHasTheFilesDates) {
  const int model = ModelNamed("UXM-2516");
  ASSERT_GE(model, 0);
  LoadSewingConditionSettings(model, 0);
  sq5test::PatternBuilder builder;
  builder.Feed({{100, 100}, {100, 100}, {150, 100}});
  builder.Polyline({{150, 100}, {300, 100}, {300, 250}});
  const fs::path file = folder / "zero.SQD";
  ASSERT_EQ(WritePatternDocument(file.string(), builder.doc, FileFormatOptions{}), 0);
  std::string failure;
  ASSERT_EQ(sq5::ReadDocumentFile(file.string(), *g_Layer1Doc, &failure), 0) << failure;
  g_EditDoc = g_Layer1Doc;
  ASSERT_EQ(g_Layer1Doc->sewingList.GetHead()->needleCount, 4);
  g_CurrentMedium = 1;
  ASSERT_EQ(sq5::BuildMachineDataPath("VDT", "12.VDT", sq5::kPathForWriting, 0), 0);
  const fs::path written = g_DataFilePath;
  ASSERT_EQ(sq5::WritePatternToDevice(0), sq5::kWriteDone);
  EXPECT_EQ(g_Layer1Doc->sewingList.GetHead()->needleCount, 3);

  const sq5::PathStatus status = sq5::StatusOf(written.string());
  ASSERT_TRUE(status.exists);
  char modified[32] = {};
  const std::tm local = sq5::LocalTime(status.modified);
  ASSERT_GT(std::strftime(modified, sizeof modified, "%Y/%m/%d %H:%M:%S", &local), 0u);
  g_Layer1Doc->OnNewDocument();
  g_PatternSettings.createdDate[0] = g_PatternSettings.updatedDate[0] = '\0';
  g_CurrentMedium = 1;
  ASSERT_EQ(sq5::BuildMachineDataPath("VDT", "12.VDT", sq5::kPathForReading, 0), 0);
  ASSERT_EQ(sq5::ReadPatternFromDevice(), sq5::kReadDone);
  EXPECT_STREQ(g_PatternSettings.updatedDate, modified);
  ASSERT_NE(g_PatternSettings.createdDate[0], '\0');
  const std::string created = g_PatternSettings.createdDate;
  g_Layer1Doc->PrepareForSave();
  EXPECT_EQ(created, g_PatternSettings.createdDate);
}

}  // namespace
