// The installation data placed beside the program by the build.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "app/master_table_reader.h"
#include "app/startup_test_support.h"

namespace {

const std::string kProgramFolder = SQ5_BINARY_DIR "/bin";

// Reads a signed little-endian value; the bytes FF FF give -1. The uint8_t casts stop a negative
// char from spreading its sign over the other byte. The caller must make sure that at + 1 is
// inside the string.
int Int16At(const std::string& bytes, size_t at) {
  return static_cast<int16_t>(static_cast<uint8_t>(bytes[at]) |
                              static_cast<uint8_t>(bytes[at + 1]) << 8);
}

TEST(InstalledDataTest, ModelTableBesideTheProgramLoads) {
  sq5test::RecordedMessages messages;
  sq5::SetModelMasterFolder(kProgramFolder);
  ASSERT_EQ(LoadModelMaster(), 0);
  EXPECT_TRUE(messages.shown.empty());
  EXPECT_GE(g_ModelCount, kModelGroupCount);
  // The table and its folder are process-wide, so both are put back for later tests.
  sq5::ResetModelTable();
  sq5::SetModelMasterFolder("");
}

TEST(InstalledDataTest, ControlFilesHaveTheParameterTableLayout) {
  const struct {
    const char* name;
    int sewing, machine, patterns;
  } files[] = {{"Kfn2630_ctl.bin", 60, 1, 30}, {"Yvk514_ctl.bin", 28, 7, 26}};
  for (const auto& f : files) {
    const std::string bytes = sq5test::ReadText(kProgramFolder + "/" + f.name);
    ASSERT_GE(bytes.size(), 6u) << f.name;
    const int s = Int16At(bytes, 0), m = Int16At(bytes, 2), p = Int16At(bytes, 4);
    EXPECT_EQ(s, f.sewing) << f.name;
    EXPECT_EQ(m, f.machine) << f.name;
    EXPECT_EQ(p, f.patterns) << f.name;
    // Three header words, 14 bytes for each parameter, a word per sewing parameter and pattern,
    // and a word per machine parameter. For 60, 1 and 30 that is 6 + 854 + 3600 + 2 = 4462 bytes.
    EXPECT_EQ(bytes.size(),
              static_cast<size_t>(6 + 14 * (s + m) + 2 * s * p + 2 * m)) << f.name;
    EXPECT_EQ(Int16At(bytes, 6), 1) << f.name;  // first sewing parameter
    // Row p starts with its pattern number.
    const size_t rows = 6 + 14 * static_cast<size_t>(s + m);
    for (int row = 0; row < p; ++row) {
      EXPECT_EQ(Int16At(bytes, rows + 2 * static_cast<size_t>(row * s)), row)
          << f.name << " row " << row;
    }
  }
}

}  // namespace
