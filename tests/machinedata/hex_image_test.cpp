// ROM images: the layout byte for byte, acceptance by srec_info, srec_cat
// and objcopy, images made by srec_cat read back, damage refused.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "common/run_program.h"
#include "machine_data_test_support.h"
#include "machinedata/hex_image.h"
#include "machinedata/machinedata_fixture.h"

namespace sq5test {
namespace {

std::string Lines(const std::string& hex, size_t first, size_t count) {
  size_t pos = 0;
  for (size_t i = 0; i < first; ++i) pos = hex.find("\r\n", pos) + 2;
  size_t end = pos;
  for (size_t i = 0; i < count; ++i) end = hex.find("\r\n", end) + 2;
  return hex.substr(pos, end - pos);
}

size_t LineCount(const std::string& hex) {
  size_t n = 0;
  for (size_t pos = 0; (pos = hex.find("\r\n", pos)) != std::string::npos; pos += 2) ++n;
  return n;
}

class HexImageTest : public MachineDataTest {
 protected:
  void SetUp() override {
    MachineDataTest::SetUp();
    folder_ = MakeTempFolder("sq5_hex");
    ASSERT_FALSE(folder_.empty());
  }
  void TearDown() override {
    std::filesystem::remove_all(folder_);
    MachineDataTest::TearDown();
  }
  std::string Path(const char* name) const { return (folder_ / name).string(); }
  void Write(const char* name, const std::string& bytes) const {
    std::ofstream(Path(name), std::ios::binary) << bytes;
  }
  std::string Read(const char* name) const {
    std::ifstream file(Path(name), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
  }
  // Runs a shell command in the folder; its exit code.
  int Shell(const std::string& command) const {
    return RunProgramIn(folder_, "/bin/sh", {"-c", command + " >/dev/null 2>&1"});
  }
  std::filesystem::path folder_;
};

TEST_F(HexImageTest, LayoutOfAType11Image) {
  std::string data(100, '\x5A');
  std::string hex;
  ASSERT_EQ(WriteHexImage(data, 11, 1, &hex), 1);
  EXPECT_EQ(LineCount(hex), 258u);  // start, 256 data records, end
  EXPECT_EQ(Lines(hex, 0, 1), ":0400000300000000F9\r\n");
  // Directory entry 0: type 11, kind 0x0A, pattern 0001, 0x0200-0x0263.
  EXPECT_EQ(Lines(hex, 1, 1).substr(0, 41), ":20000000110A0001020002630000000000000000");
  EXPECT_EQ(Lines(hex, 1, 1).substr(41, 32), std::string(32, 'F'));
  EXPECT_EQ(Lines(hex, 1, 1).size(), 77u);
  EXPECT_EQ(Lines(hex, 2, 1).substr(0, 9), ":20002000");
  EXPECT_EQ(Lines(hex, 17, 1).substr(0, 9), ":20020000");  // data from 0x0200
  // The fourth data record: 4 bytes of data, then 28 of fill.
  EXPECT_EQ(Lines(hex, 20, 1).substr(0, 17), ":200260005A5A5A5A");
  EXPECT_EQ(Lines(hex, 20, 1).substr(17, 56), std::string(56, 'F'));
  EXPECT_EQ(Lines(hex, 256, 1).substr(0, 9), ":201FE000");
  EXPECT_EQ(Lines(hex, 257, 1), ":00000001FF\r\n");
}

TEST_F(HexImageTest, SizesAtTheEdges) {
  std::string hex;
  // Exactly the data area: the last data record is the image's last record.
  ASSERT_EQ(WriteHexImage(std::string(7680, '\x01'), 11, 1, &hex), 1);
  EXPECT_EQ(LineCount(hex), 258u);
  EXPECT_EQ(Lines(hex, 256, 1).substr(0, 13), ":201FE0000101");
  g_DataErrorCode = 0;
  EXPECT_EQ(WriteHexImage(std::string(7681, '\x01'), 11, 1, &hex), 0);
  EXPECT_EQ(g_DataErrorCode, kMdFileTooLarge);
  // Empty data: first 0x0200, last 0x01FF, 240 fill records.
  ASSERT_EQ(WriteHexImage("", 11, 1, &hex), 1);
  EXPECT_EQ(Lines(hex, 1, 1).substr(17, 8), "020001FF");
  EXPECT_EQ(LineCount(hex), 2u + 16u + 240u);
  // Type 16, 100 bytes: four data records from 0x0400, fill from 0x0480.
  ASSERT_EQ(WriteHexImage(std::string(100, '\x22'), 16, 1, &hex), 1);
  EXPECT_EQ(LineCount(hex), 2u + 1024u);
  EXPECT_EQ(Lines(hex, 1, 1).substr(9, 16), "160A000104000463");
  EXPECT_EQ(Lines(hex, 33, 1).substr(0, 9), ":20040000");
  EXPECT_EQ(Lines(hex, 36, 1).substr(0, 9 + 8 + 56), ":20046000" + std::string(8, '2') + std::string(56, 'F'));
  EXPECT_EQ(Lines(hex, 37, 1).substr(0, 9), ":20048000");
  EXPECT_EQ(Lines(hex, 1024, 1).substr(0, 9), ":207FE000");
}

TEST_F(HexImageTest, OtherToolsReadOurImagesAndWeReadTheirs) {
  PatternBuilder b;
  b.Feed({{-100, 0}});
  CSewing* line = b.Polyline({{-100, 0}, {0, 50}, {90, -20}}, 20);
  b.Command(line, line->needleCount - 1, kCmdThreadTrim);
  std::string data;
  ASSERT_EQ(ConvertToMachineData(b.doc, FindModelByName("QJ-0502"), true, &data), 0);
  std::string hex;
  ASSERT_EQ(WriteHexImage(data, 16, 1, &hex), 1);
  Write("ours.hex", hex);
  EXPECT_EQ(Shell("srec_info ours.hex -intel"), 0);
  EXPECT_EQ(Shell("objcopy -I ihex -O binary ours.hex ours.bin"), 0);
  const std::string rom = Read("ours.bin");
  ASSERT_EQ(rom.size(), 0x8000u);
  const unsigned char entry[16] = {0x16, 0x0A, 0x00, 0x01, 0x04, 0x00,
                                   static_cast<unsigned char>((0x400 + data.size() - 1) >> 8),
                                   static_cast<unsigned char>((0x400 + data.size() - 1) & 0xFF),
                                   0, 0, 0, 0, 0, 0, 0, 0};
  EXPECT_EQ(rom.substr(0, 16), std::string(reinterpret_cast<const char*>(entry), 16));
  EXPECT_EQ(rom.substr(16, 1024 - 16), std::string(1024 - 16, '\xFF'));
  EXPECT_EQ(rom.substr(0x400, data.size()), data);

  // srec_cat rewrites it with 16-byte records and its own ordering.
  ASSERT_EQ(Shell("srec_cat ours.hex -intel -o theirs.hex -intel -obs=16"), 0);
  std::string back;
  ASSERT_EQ(ReadHexImage(Read("theirs.hex"), 0, &back), 1);
  EXPECT_EQ(back, data);
  EXPECT_EQ(g_DataMachineType, 16);
  // An image made from a binary whose data start is not on a record
  // boundary (0x0410).
  std::string shifted = rom;
  shifted[4] = 0x04;
  shifted[5] = 0x10;
  const int last = 0x410 + static_cast<int>(data.size()) - 1;
  shifted[6] = static_cast<char>(last >> 8);
  shifted[7] = static_cast<char>(last & 0xFF);
  shifted.replace(0x400, 16, std::string(16, '\xFF'));
  shifted.replace(0x410, data.size(), data);
  Write("shifted.bin", shifted);
  ASSERT_EQ(Shell("srec_cat shifted.bin -binary -o shifted.hex -intel"), 0);
  ASSERT_EQ(ReadHexImage(Read("shifted.hex"), 0, &back), 1);
  EXPECT_EQ(back, data);
  CSUBDoc doc;
  doc.OnNewDocument();
  FileFormatOptions options;
  EXPECT_EQ(ConvertFromMachineData(back, true, 16, options, doc), 0);
  EXPECT_EQ(SewnDrops(doc), SewnDrops(b.doc));
}

TEST_F(HexImageTest, SlotsSelectThePattern) {
  std::string hex;
  ASSERT_EQ(WriteHexImage("ABC", 11, 37, &hex), 1);
  EXPECT_EQ(Lines(hex, 1, 1).substr(9, 8), "110A0037");
  std::string back;
  EXPECT_EQ(ReadHexImage(hex, 37, &back), 1);
  EXPECT_EQ(back, "ABC");
  // A pattern number the image does not hold is no damage of the image.
  g_DataErrorCode = 0;
  EXPECT_EQ(ReadHexImage(hex, 1, &back), 0);
  EXPECT_EQ(g_DataErrorCode, kMdNoSuchPattern);
}

TEST_F(HexImageTest, EveryBitFlipAndTruncationIsRefused) {
  std::string hex;
  ASSERT_EQ(WriteHexImage(std::string(40, '\x33'), 11, 1, &hex), 1);
  std::string back;
  ASSERT_EQ(ReadHexImage(hex, 0, &back), 1);
  // The start record, the directory record and the two data records.
  const size_t stop = hex.find(":20024000") + 77;
  for (size_t i = 0; i < stop; ++i) {
    for (int bit = 0; bit < 8; ++bit) {
      std::string damaged = hex;
      damaged[i] = static_cast<char>(damaged[i] ^ (1 << bit));
      g_DataErrorCode = 0;
      ASSERT_EQ(ReadHexImage(damaged, 0, &back), 0) << "byte " << i << " bit " << bit;
      ASSERT_EQ(g_DataErrorCode, kMdFileFaulty) << "byte " << i << " bit " << bit;
    }
  }
  for (size_t length : {size_t(0), size_t(1), size_t(20), stop, hex.size() - 14, hex.size() - 3})
    EXPECT_EQ(ReadHexImage(hex.substr(0, length), 0, &back), 0) << length;
}

TEST_F(HexImageTest, RecordsOutsideTheRomAreRefused) {
  std::string hex;
  ASSERT_EQ(WriteHexImage("AB", 11, 1, &hex), 1);
  // A data record at 0x2000, beyond an 8 KB ROM (checksum made right).
  const std::string outside = ":0120000000DF\r\n";
  std::string damaged = hex;
  damaged.insert(damaged.size() - 13, outside);
  std::string back;
  g_DataErrorCode = 0;
  EXPECT_EQ(ReadHexImage(damaged, 0, &back), 0);
  EXPECT_EQ(g_DataErrorCode, kMdFileFaulty);
}

}  // namespace
}  // namespace sq5test
