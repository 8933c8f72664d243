// Damaged machine-data input and absurd patterns: the ROM-image type
// pre-scan reads every number of a record as hexadecimal digits only, and
// the writers refuse a pattern whose one absurd step would not fit what
// they may write before they expand it.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "common/memory_limit.h"
#include "common/run_program.h"
#include "machine_data_test_support.h"
#include "machinedata/device_files.h"
#include "machinedata/file_formats.h"
#include "machinedata/machinedata_fixture.h"

namespace sq5test {
namespace {

class DamagedFilesTest : public MachineDataTest {};

TEST_F(DamagedFilesTest, RomImagePreScanReadsHexDigitsOnly) {
  const auto folder = MakeTempFolder("sq5_prescan");
  ASSERT_FALSE(folder.empty());
  const std::string path = (folder / "image.HEX").string();
  const struct {
    const char* what;
    std::string text;
    int type;
  } cases[] = {
      // The 11-byte file that ended the editor: a count of "-1".
      {"negative count", ":-1000000", 0},
      {"signed count", ":+1000000" "0016", 0},
      {"blank in the count", ": 1000000" "0016", 0},
      {"prefix in the address", ":020x00000016\r\n", 0},
      {"sign in the type", ":0200000-16\r\n", 0},
      {"type 16", ":02000000" "1600" "E8\r\n", 16},
      {"lower-case count, type 11", ":0a000000" "1100000000000000000000" "00\r\n", 11},
      {"a start record first", ":0400000300000000F9\r\n:02000000" "1100" "ED\r\n", 11},
      {"more than 125 bytes", ":FF000000" "16", 0},
  };
  for (const auto& c : cases) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fwrite(c.text.data(), 1, c.text.size(), f);
    std::fclose(f);
    int type = -1;
    EXPECT_EQ(sq5::ReadHexMachineType(path, &type), 0) << c.what;
    EXPECT_EQ(type, c.type) << c.what;
  }
  std::filesystem::remove_all(folder);
}

// Absurd steps are refused before they are split into stitches, within a
// memory limit of 64 MB: a step of two thousand million units, or one to
// 1,900,000 (beyond the 1,048,575 the readers take), lies beyond the
// coordinate limit of every writer, and steps within it that the ROM image
// (8 KB or 32 KB) cannot hold are refused as too large.
TEST_F(DamagedFilesTest, AnAbsurdStepIsRefusedBeforeItIsExpanded) {
  const struct {
    int type;
    const char* model;
  } targets[] = {{11, "UXM-1010"}, {16, "QJ-0502"}, {15, "UXM-2516"}, {3, "ZLX-3020"}};
  for (const auto& t : targets) {
    for (const bool points : {false, true}) {
      const int result = RunWithMemoryLimit(64, [&] {
        PatternBuilder b;
        CSewing* e = points ? b.Points({{0, 0}, {100, 0}}) : b.Polyline({{0, 0}, {100, 0}}, 20);
        e->steps.back().x = 2000000000;
        std::string bytes;
        return WriteFor(b.doc, t.type, t.model, &bytes) == kMdCoordinateLimit ? 0 : 1;
      });
      EXPECT_EQ(result, 0) << t.model << (points ? " point sewing" : " polyline");
    }
  }
  for (const auto& t : {targets[0], targets[1]}) {
    const int result = RunWithMemoryLimit(64, [&] {
      PatternBuilder b;
      CSewing* e = b.Points({{0, 0}, {100, 0}});
      e->steps.back().x = 1900000;
      std::string bytes;
      return WriteFor(b.doc, t.type, t.model, &bytes) == kMdCoordinateLimit ? 0 : 1;
    });
    EXPECT_EQ(result, 0) << t.model;
    const int tooLarge = RunWithMemoryLimit(64, [&] {
      PatternBuilder b;
      b.Points({{0, 0}, {-1000000, 0}, {1000000, 0}});
      std::string bytes;
      return WriteFor(b.doc, t.type, t.model, &bytes) == kMdFileTooLarge ? 0 : 1;
    });
    EXPECT_EQ(tooLarge, 0) << t.model;
  }
}

}  // namespace
}  // namespace sq5test
