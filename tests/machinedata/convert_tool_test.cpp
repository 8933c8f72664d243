// The converter tool: a document through every machine-data type and a ROM
// image and back, its exit codes and its messages.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "common/run_program.h"
#include "machinedata/file_formats.h"
#include "machinedata/machinedata_fixture.h"

namespace sq5test {
namespace {

class ConvertToolTest : public MachineDataTest {
 protected:
  void SetUp() override {
    MachineDataTest::SetUp();
    folder_ = MakeTempFolder("sq5_convert");
    ASSERT_FALSE(folder_.empty());
    PatternBuilder b;
    b.Feed({{-100, 0}});
    CSewing* line = b.Polyline({{-100, 0}, {0, 60}, {80, 0}}, 20);
    b.Command(line, line->needleCount - 1, kCmdThreadTrim);
    b.Points({{90, 10}, {100, 0}});
    std::snprintf(b.doc.header.seriesName, sizeof b.doc.header.seriesName, "UXM");
    std::snprintf(b.doc.header.modelName, sizeof b.doc.header.modelName, "UXM-2516");
    b.doc.header.machineType = 15;
    b.doc.header.resolution = 100;  // the model's 0.1 mm: a pattern of the model table
    drops_ = SewnDrops(b.doc);
    ASSERT_EQ(WritePatternDocument(Path("a.sqd"), b.doc, {}), 0);
  }
  void TearDown() override {
    std::filesystem::remove_all(folder_);
    MachineDataTest::TearDown();
  }
  std::string Path(const std::string& name) const { return (folder_ / name).string(); }
  // Runs the tool; its exit code, with its standard error in err_.
  int Convert(const std::string& arguments) {
    const int code = RunProgramIn(folder_, "/bin/sh",
                                  {"-c", SQ5_BINARY_DIR "/bin/sq5-convert " + arguments + " 2>err.txt"});
    std::ifstream file(Path("err.txt"));
    err_.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    return code;
  }
  std::vector<std::pair<int, int>> DropsOf(const std::string& name) {
    CSUBDoc doc;
    EXPECT_EQ(ReadPatternDocument(Path(name), doc, {}), 0);
    return SewnDrops(doc);
  }
  std::filesystem::path folder_;
  std::string err_;
  std::vector<std::pair<int, int>> drops_;
};

TEST_F(ConvertToolTest, DocumentThroughEveryTypeAndBack) {
  const char* models[] = {"UXM-0604", "UXM-2210", "UXM-1306", "UXM-2516",
                          "ZLX-1306", "ZLX-3020", "QJ-1006"};
  for (const char* model : models) {
    ASSERT_EQ(Convert(std::string("--model ") + model + " a.sqd out.M3"), 0) << model << err_;
    ASSERT_EQ(Convert("out.M3 back.sqd"), 0) << model << err_;
    EXPECT_EQ(DropsOf("back.sqd"), drops_) << model;
  }
  // Each ROM kind under its own extension; the other one is refused.
  const struct {
    const char* model;
    const char* image;
    const char* other;
  } roms[] = {{"UXM-1010", "out.HEX", "refused.QJ"}, {"QJ-0502", "out.QJ", "refused.HEX"}};
  for (const auto& rom : roms) {
    const std::string model = std::string("--model ") + rom.model;
    ASSERT_EQ(Convert(model + " --slot 12 a.sqd " + rom.image), 0) << err_;
    ASSERT_EQ(Convert(std::string("--slot 12 ") + rom.image + " back.sqd"), 0) << rom.model << err_;
    EXPECT_EQ(DropsOf("back.sqd"), drops_) << rom.model;
    EXPECT_EQ(Convert(std::string("--slot 13 ") + rom.image + " back.sqd"), 1);
    EXPECT_EQ(Convert(model + " a.sqd " + rom.other), 1) << rom.model;
    EXPECT_FALSE(std::filesystem::exists(Path(rom.other))) << rom.model;
  }
  // The document's own model (UXM-2516, type 15) when none is named.
  ASSERT_EQ(Convert("a.sqd own.m3"), 0) << err_;
  std::ifstream own(Path("own.m3"), std::ios::binary);
  std::string line;
  std::getline(own, line);
  EXPECT_EQ(line.substr(line.size() - 5), "15,0A");
}

TEST_F(ConvertToolTest, ExitCodesAndMessages) {
  EXPECT_EQ(Convert(""), 2);
  EXPECT_EQ(Convert("a.sqd"), 2);
  EXPECT_EQ(Convert("a.sqd out.xyz"), 2);
  EXPECT_EQ(Convert("--slot x a.sqd out.HEX"), 2);
  EXPECT_EQ(Convert("--model NO-SUCH a.sqd out.M3"), 2);
  // A ROM type written as an .M3 file, and a damaged input: refused with the
  // system's message.
  EXPECT_EQ(Convert("--model UXM-1010 a.sqd out.M3"), 1);
  EXPECT_NE(err_.find("sq5-convert: "), std::string::npos);
  std::ofstream(Path("bad.M3"), std::ios::binary) << ",,,,,,,15,0A\n\x80";
  EXPECT_EQ(Convert("bad.M3 back.sqd"), 1);
  EXPECT_FALSE(err_.empty());
  EXPECT_FALSE(std::filesystem::exists(Path("back.sqd")));
}

}  // namespace
}  // namespace sq5test
