// Recording the data just read as the document's source: a read that fills
// the edit document makes the editor start afresh on it, with the data's
// model, settings and stitch count, keeping the current file's identity;
// any other read only clears the modified flags.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "machine_data_test_support.h"
#include "machinedata/machinedata_fixture.h"
#include "tests/support/reset_all_state.h"
#include "view/bar_preview.h"
#include "view/module_state.h"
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

}  // namespace
}  // namespace sq5test
