// Recording the data just read as the document's source: a read that fills
// the edit document makes the editor start afresh on it, with the data's
// model, settings and stitch count, keeping the current file's identity;
// any other read only clears the modified flags.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "app/document_globals.h"
#include "machine_data_test_support.h"
#include "machinedata/class0.h"
#include "tests/support/scripted_providers.h"
#include "machinedata/machinedata_fixture.h"
#include "tests/support/reset_all_state.h"
#include "view/bar_preview.h"
#include "view/view_globals.h"

namespace sq5test {
namespace {

class RecordSourceTest : public MachineDataTest {
 protected:
  void SetUp() override {
    sq5_test::ResetAllState();
    MachineDataTest::SetUp();
    g_UpdateEditorOnRead = 0;
  }
  void TearDown() override {
    g_UpdateEditorOnRead = 0;
    MachineDataTest::TearDown();
    sq5_test::ResetAllState();
  }

  // Type-15 data of a short pattern with a comment and clamp reverse.
  std::string Data() {
    PatternBuilder b;
    b.Feed({{-40, -40}});
    b.Polyline({{-40, -40}, {40, -40}, {40, 40}}, 20);
    std::strcpy(b.doc.header.comment, "POCKET");
    b.doc.header.clampReverse = 1;
    std::string bytes;
    EXPECT_EQ(WriteFor(b.doc, 15, "UXM-2516", &bytes), 0);
    return bytes;
  }
};

TEST_F(RecordSourceTest, ReadOutsideTheEditorOnlyClearsTheModifiedFlags) {
  const std::string bytes = Data();
  g_PatternModified = g_NewPattern = 1;
  g_TotalStitchCount = 7;
  g_CurrentMedium = 0;
  CSUBDoc back;
  back.OnNewDocument();
  ASSERT_EQ(ReadFor(bytes, 15, &back), 0);
  EXPECT_EQ(g_PatternModified, 0);
  EXPECT_EQ(g_NewPattern, 0);
  EXPECT_EQ(g_TotalStitchCount, 7);
  EXPECT_EQ(g_CurrentMedium, 0);
  EXPECT_EQ(g_PatternComment[0], 0);
  EXPECT_EQ(back.header.totalStitchCount, 9);  // 4 + 4 stitches and the start
}

TEST_F(RecordSourceTest, ReadIntoTheEditorTakesOverTheDataAndKeepsTheFile) {
  const std::string bytes = Data();
  const struct {
    const char* device;
    int medium;
  } cases[] = {{"HD", 1}, {"ROM", 3}};
  for (const auto& c : cases) {
    std::strcpy(g_DeviceText, c.device);
    std::strcpy(g_DataFilePath, "/data/UXM/UXM00007.M3");
    g_DataFileFlag = 7;
    g_FileFormat = 10;
    g_PatternModified = g_NewPattern = 1;
    g_CurElementKind = 0;
    g_UpdateEditorOnRead = 1;
    CSUBDoc back;
    back.OnNewDocument();
    ASSERT_EQ(ReadFor(bytes, 15, &back), 0) << c.device;
    EXPECT_EQ(g_CurrentMedium, c.medium) << c.device;
    EXPECT_STREQ(g_DeviceText, c.device);
    EXPECT_STREQ(g_DataFilePath, "/data/UXM/UXM00007.M3");
    EXPECT_EQ(g_DataFileFlag, 7);
    EXPECT_EQ(g_FileFormat, 10);
    EXPECT_EQ(g_PatternModified, 0);
    EXPECT_EQ(g_NewPattern, 0);
    EXPECT_EQ(g_MachineType, 15);  // the data's model is applied
    EXPECT_EQ(g_TotalStitchCount, 9);
    EXPECT_EQ(g_ClampReverse, 1);
    EXPECT_STREQ(g_PatternComment, "POCKET");
    EXPECT_EQ(g_CurElementKind, 2);
  }
}

// Data that hold no sewing element: the read fails with 168, and a read
// into the editor records the +-1305 extent as the source and greys the
// data menus.
TEST_F(RecordSourceTest, DataWithoutStitchesRecordTheEmptyExtentAndGreyTheDataMenus) {
  std::string block(45, '\0');
  block[0] = 0x10;
  block[1] = block[43] = 45;
  const std::string file = ",,,,,,,03,0A\n" + block + std::string("\x80\xFF", 2);
  for (int editor : {0, 1}) {
    std::vector<int> greyed;
    sq5_test::Scripted().menuState().enableDataMenus = [&](int grey) { greyed.push_back(grey); };
    g_UpdateEditorOnRead = editor;
    g_TotalStitchCount = 7;
    CSUBDoc back;
    back.OnNewDocument();
    FileFormatOptions options;
    EXPECT_EQ(ConvertFromMachineData(file, false, 0, options, back), kMdNoStitches);
    EXPECT_EQ(back.header.dataMaxPoint, (IntPoint{1305, 1305})) << editor;
    EXPECT_EQ(back.header.dataMinPoint, (IntPoint{-1305, -1305})) << editor;
    EXPECT_EQ(back.header.totalStitchCount, 0);
    EXPECT_EQ(g_TotalStitchCount, editor ? 0 : 7);
    EXPECT_EQ(greyed, editor ? std::vector<int>{1} : std::vector<int>{}) << editor;
    sq5_test::ResetProviders();
  }
}

// The kind byte of the header line belongs to the pattern: it is read into
// the document (and the editor's settings when the editor is the target)
// and written back unchanged.
TEST_F(RecordSourceTest, TheHeaderKindByteTravelsWithThePattern) {
  PatternBuilder b;
  b.Feed({{-40, -40}});
  b.Polyline({{-40, -40}, {40, -40}, {40, 40}}, 20);
  b.doc.header.machineDataCode = 0x1B;
  std::string bytes;
  ASSERT_EQ(WriteFor(b.doc, 15, "UXM-2516", &bytes), 0);
  EXPECT_EQ(bytes.substr(bytes.find('\n') - 6, 7), ",15,1B\n");
  g_UpdateEditorOnRead = 1;
  CSUBDoc back;
  back.OnNewDocument();
  ASSERT_EQ(ReadFor(bytes, 15, &back), 0);
  EXPECT_EQ(back.header.machineDataCode, 0x1B);
  EXPECT_EQ(g_PatternKindByte, 0x1B);
  std::string again;
  ASSERT_EQ(WriteFor(back, 15, "UXM-2516", &again), 0);
  EXPECT_EQ(again.substr(0, again.find('\n')), bytes.substr(0, bytes.find('\n')));
}

// Class 0: the first 256 bytes of the parameter block read are kept, and a
// new pattern's block taken from the model's block file is kept as written.
TEST_F(RecordSourceTest, TheParameterBlockOfClass0IsKept) {
  PatternBuilder b;
  b.Feed({{-40, -40}});
  b.Polyline({{-40, -40}, {40, -40}, {40, 40}}, 20);
  std::vector<uint8_t> block(300);
  for (size_t i = 0; i < block.size(); ++i) block[i] = static_cast<uint8_t>(i * 7);
  block[0] = 0x10;
  block[1] = block[43] = 300 & 0xFF;
  block[2] = block[44] = 300 >> 8;
  g_ReadParameterBlock = block;
  std::string bytes;
  ASSERT_EQ(WriteFor(b.doc, 3, "ZLX-3020", &bytes), 0);
  std::fill(std::begin(g_ParameterBlockCopy), std::end(g_ParameterBlockCopy), uint8_t{0});
  g_ReadParameterBlock.clear();
  CSUBDoc back;
  back.OnNewDocument();
  ASSERT_EQ(ReadFor(bytes, 3, &back), 0);
  EXPECT_EQ(g_ReadParameterBlock, block);
  EXPECT_TRUE(std::equal(block.begin(), block.begin() + kParameterBlockSize, g_ParameterBlockCopy));

  // A new pattern written with the model's block file.
  g_ReadParameterBlock.clear();
  std::fill(std::begin(g_ParameterBlockCopy), std::end(g_ParameterBlockCopy), uint8_t{0});
  ASSERT_EQ(WriteFor(b.doc, 3, "ZLX-3020", &bytes), 0);
  const size_t at = bytes.find('\n') + 1;
  EXPECT_EQ(bytes.substr(at, kParameterBlockSize),
            std::string(reinterpret_cast<const char*>(g_ParameterBlockCopy), kParameterBlockSize));
  EXPECT_EQ(g_ParameterBlockCopy[0], 0x10);
}

}  // namespace
}  // namespace sq5test
