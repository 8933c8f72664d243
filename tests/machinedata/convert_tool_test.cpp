// The converter tool: a document through every machine-data type and a ROM
// image and back, its exit codes and its messages.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <cstdio>
#include <cstring>
#include <string>

#include "app/master_table_reader.h"
#include "common/run_program.h"
#include "machinedata/file_formats.h"
#include "machinedata/machinedata_fixture.h"
#include "tests/platform/temp_dir.h"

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
    NameModel(b.doc, "UXM-2516");
    drops_ = SewnDrops(b.doc);
    ASSERT_EQ(WritePatternDocument(Path("a.sqd"), b.doc, {}), 0);
  }
  void TearDown() override {
    std::filesystem::remove_all(folder_);
    MachineDataTest::TearDown();
  }
  std::string Path(const std::string& name) const { return (folder_ / name).string(); }
  // Names a model of the UXM series (machine type 15) as the document's,
  // at the series' 0.1 mm: a pattern of the model table when it has the model.
  static void NameModel(CVRD42KDoc& doc, const char* model) {
    std::snprintf(doc.header.seriesName, sizeof doc.header.seriesName, "UXM");
    std::snprintf(doc.header.modelName, sizeof doc.header.modelName, "%s", model);
    doc.header.machineType = 15;
    doc.header.resolution = 100;
  }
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

// Whatever the tool writes with success, it reads back: the document
// fixtures as machine data of both classes, each read again; a pattern
// without a stitch refused at writing with the reader's message, leaving
// no file.
TEST_F(ConvertToolTest, EveryFixtureWrittenAsMachineDataReadsBack) {
  const std::string fixtures = SQ5_SOURCE_DIR "/tests/fixtures/documents/";
  for (const char* name : {"golden_v6.sqd", "old_v1.sqd", "old_v2.sqd", "old_v3.sqd",
                           "old_v4.sqd", "old_v5.sqd"}) {
    for (const char* model : {"UXM-2516", "ZLX-1306"}) {
      SCOPED_TRACE(std::string(name) + " for " + model);
      std::filesystem::remove(Path("out.M3"));
      const int code = Convert(std::string("--model ") + model + " " + fixtures + name + " out.M3");
      if (std::string(name) == "old_v1.sqd" || std::string(name) == "old_v2.sqd") {
        // Their pitches are in 0.01 mm: 3000 is 30 mm, beyond any model's
        // largest pitch, which the writer refuses (as the reader would).
        EXPECT_EQ(code, 1) << err_;
        EXPECT_FALSE(std::filesystem::exists(Path("out.M3")));
        continue;
      }
      ASSERT_EQ(code, 0) << err_;
      EXPECT_EQ(Convert("out.M3 back.sqd"), 0) << err_;
    }
  }
  for (const char* name : {"old_schema1.sqd", "old_schema2.sqd"}) {
    const struct {
      const char* model;
      const char* target;
    } targets[] = {{"UXM-2516", "none.M3"}, {"UXM-1010", "none.HEX"}, {"UXM-2516", "none.DAT"}};
    for (const auto& t : targets) {
      SCOPED_TRACE(std::string(name) + " to " + t.target);
      EXPECT_EQ(Convert(std::string("--model ") + t.model + " " + fixtures + name + " " + t.target), 1);
      EXPECT_NE(err_.find("sq5-convert: "), std::string::npos);
      EXPECT_FALSE(std::filesystem::exists(Path(t.target)));
    }
  }
}

// An element that machine data have no record for (a tack element) refuses
// the conversion with a writing message that names it, not the reading
// message "File format error"; nothing is written.
TEST_F(ConvertToolTest, AnElementMachineDataCannotHoldIsNamed) {
  PatternBuilder b;
  b.Polyline({{-100, 0}, {0, 60}}, 20);
  b.AddElement(kSewTack, nullptr, {{0, 60}, {10, 60}}, {0, 0});
  NameModel(b.doc, "UXM-2516");
  ASSERT_EQ(WritePatternDocument(Path("tack.sqd"), b.doc, {}), 0);
  for (const char* target : {"--model UXM-2516 tack.sqd tack.M3", "--model UXM-1010 tack.sqd UXM11ROM.HEX"}) {
    SCOPED_TRACE(target);
    EXPECT_EQ(Convert(target), 1);
    EXPECT_NE(err_.find("The specified file kind cannot be output: sewing element"), std::string::npos) << err_;
    EXPECT_NE(err_.find("sewing element 2 (tack) has no record in machine data"), std::string::npos) << err_;
    EXPECT_EQ(err_.find("File format error"), std::string::npos) << err_;
  }
  EXPECT_FALSE(std::filesystem::exists(Path("tack.M3")));
  EXPECT_FALSE(std::filesystem::exists(Path("UXM11ROM.HEX")));
}

// The converter runs the range checks the editor runs before its
// machine-data output (machine data, ROM images, vector files, DAT), and
// refuses what the editor refuses, naming the element: a sewing element
// beyond the coordinate range of the model's machine type (181), or
// beyond the sewing range (538). A pattern document and a drawing are
// written without them, as the editor saves and exports them.
TEST_F(ConvertToolTest, TheEditorsRangeChecksComeBeforeMachineDataOutput) {
  const struct {
    int x;                 // where the second element's needle points lie
    const char* model;
    const char* target;
    const char* reason;    // empty: written
  } cases[] = {
      {40000, "UXM-2516", "out.VDT", "sewing element 2 (point sewing): its box (100, 0) to (40000, 0) "
                                     "leaves the range -32768 to 32767 of machine type 15 (UXM-2516)"},
      {40000, "UXM-2516", "out.VD2", "leaves the range -32768 to 32767 of machine type 15"},
      {40000, "UXM-2516", "out.DAT", "leaves the range -32768 to 32767 of machine type 15"},
      {40000, "UXM-2516", "out.M3", "leaves the range -32768 to 32767 of machine type 15"},
      {20000, "UXM-2210", "out.M3", "leaves the range -16384 to 16383 of machine type 12"},
      {40000, "QJ-0502", "out.QJ", ""},
      {40000, "UXM-2516", "out.sqd", ""},
      {40000, "UXM-2516", "out.DXF", ""},
      {1100000, "QJ-0502", "out.VD2", "sewing element 2 (point sewing): its box (100, 0) to "
                                      "(1100000, 0) reaches beyond the sewing range of -1048575 to 1048575"},
      {1100000, "QJ-0502", "out.QJ", "reaches beyond the sewing range"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.target) + " for " + c.model + " at " + std::to_string(c.x));
    PatternBuilder b;
    b.Polyline({{0, 0}, {100, 0}}, 20);
    b.Points({{c.x - 100, 0}, {c.x, 0}});
    NameModel(b.doc, "UXM-2516");
    ASSERT_EQ(WritePatternDocument(Path("far.sqd"), b.doc, {}), 0);
    std::filesystem::remove(Path(c.target));
    const int code = Convert(std::string("--model ") + c.model + " far.sqd " + c.target);
    if (c.reason[0] == 0) {
      EXPECT_EQ(code, 0) << err_;
      EXPECT_TRUE(std::filesystem::exists(Path(c.target)));
      continue;
    }
    EXPECT_EQ(code, 1) << err_;
    EXPECT_NE(err_.find(c.reason), std::string::npos) << err_;
    EXPECT_FALSE(std::filesystem::exists(Path(c.target)));
  }
}

// A header line's kind byte of 80 to FF (kept sign-extended, 8A as -118)
// goes into a pattern document and back into machine data as the same
// byte.
TEST_F(ConvertToolTest, AHeaderKindByteAbove7FSurvivesAPatternDocument) {
  ASSERT_EQ(Convert("--model UXM-2516 a.sqd a.M3"), 0) << err_;
  std::string bytes = sq5test::ReadText(Path("a.M3"));
  const size_t end = bytes.find('\n');
  ASSERT_NE(end, std::string::npos);
  ASSERT_EQ(bytes.substr(end - 3, 3), ",0A");
  bytes.replace(end - 2, 2, "8A");
  sq5test::WriteText(Path("k.M3"), bytes);
  ASSERT_EQ(Convert("k.M3 k.sqd"), 0) << err_;
  CSUBDoc doc;
  ASSERT_EQ(ReadPatternDocument(Path("k.sqd"), doc, {}), 0) << doc.LastFailure();
  EXPECT_EQ(doc.header.machineDataCode, -118);
  ASSERT_EQ(Convert("--model UXM-2516 k.sqd k2.M3"), 0) << err_;
  const std::string again = sq5test::ReadText(Path("k2.M3"));
  const size_t line = again.find('\n');
  ASSERT_NE(line, std::string::npos);
  EXPECT_EQ(again.substr(line - 6, 6), ",15,8A");
}

// A vector file names the model it was written for: the one of --model,
// else the document's own.
TEST_F(ConvertToolTest, VectorFilesNameAModelTheReaderKnows) {
  PatternBuilder b;
  b.Polyline({{0, 0}, {100, 0}, {100, 80}}, 20);
  NameModel(b.doc, "UXM-2516");
  ASSERT_EQ(WritePatternDocument(Path("own.sqd"), b.doc, {}), 0);
  for (const char* ext : {".VDT", ".VD2"}) {
    const std::string target = std::string("p") + ext;
    ASSERT_EQ(Convert("own.sqd " + target), 0) << ext << err_;
    {
      std::ifstream file(Path(target), std::ios::binary);
      const std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
      EXPECT_NE(bytes.find(std::string("UXM-2516\0", 9)), std::string::npos) << ext;
    }
    ASSERT_EQ(Convert("--model UXM-1306 own.sqd " + target), 0) << ext << err_;
    std::ifstream file(Path(target), std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    EXPECT_NE(bytes.find(std::string("UXM-1306\0", 9)), std::string::npos) << ext;
    EXPECT_EQ(bytes.find("2516"), std::string::npos) << ext;
    ASSERT_EQ(Convert(target + " back.sqd"), 0) << ext << err_;
    CSUBDoc back;
    ASSERT_EQ(ReadPatternDocument(Path("back.sqd"), back, {}), 0);
    EXPECT_STREQ(back.header.modelName, "UXM-1306") << ext;
    EXPECT_EQ(SewnDrops(back), SewnDrops(b.doc)) << ext;
  }
}

// A document is taken as the editor's open takes it: one whose model the
// model table does not have is refused for every output, whatever model
// --model names, and no file is left.
TEST_F(ConvertToolTest, DocumentOfAModelNotInTheTableIsRefusedForEveryOutput) {
  PatternBuilder b;
  b.Polyline({{0, 0}, {100, 0}, {100, 80}}, 20);
  NameModel(b.doc, "UXM-9999");
  ASSERT_EQ(WritePatternDocument(Path("odd.sqd"), b.doc, {}), 0);
  for (const char* target : {"out.sqd", "out.M3", "out.DAT", "out.VDT", "out.VD2", "out.DXF"}) {
    for (const char* model : {"", "--model UXM-2516 ", "--model ZLX-1306 "}) {
      SCOPED_TRACE(std::string(model) + target);
      EXPECT_EQ(Convert(std::string(model) + "odd.sqd " + target), 1) << err_;
      EXPECT_NE(err_.find("sq5-convert: "), std::string::npos);
      EXPECT_FALSE(std::filesystem::exists(Path(target)));
    }
  }
}

// An old version's lengths are turned into 0.001 mm once: its document
// written again opens as the editor opens it. One whose lengths are beyond
// their range once turned (a largest sewing pitch of 799,132 hundredths of
// a millimetre) is refused, and nothing is written.
TEST_F(ConvertToolTest, OldVersionsAreUpgradedOnceAndCheckedAfterwards) {
  const std::string fixtures = SQ5_SOURCE_DIR "/tests/fixtures/documents/";
  for (const char* name : {"old_v1.sqd", "old_v2.sqd"}) {
    ASSERT_EQ(Convert(fixtures + name + " new.sqd"), 0) << name << err_;
    CSUBDoc doc;
    ASSERT_EQ(ReadPatternDocument(Path("new.sqd"), doc, {}), 0) << name;
    EXPECT_EQ(doc.header.resolution, 100) << name;
    EXPECT_EQ(AcceptDocumentModel(doc), 0) << name;
    ASSERT_EQ(Convert("new.sqd again.sqd"), 0) << name << err_;
  }
  std::ifstream in(fixtures + "old_v2.sqd", std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const int32_t pitch = 799132;  // the largest sewing pitch, at byte 91
  std::memcpy(bytes.data() + 91, &pitch, 4);
  std::ofstream(Path("pitch.sqd"), std::ios::binary) << bytes;
  EXPECT_EQ(Convert("pitch.sqd out.sqd"), 1);
  EXPECT_NE(err_.find("largest sewing pitch"), std::string::npos) << err_;
  EXPECT_FALSE(std::filesystem::exists(Path("out.sqd")));
}

// Parameter data of a template model are written from the template the
// editor holds; the converter has none, so the file is refused rather than
// written without a parameter record.
TEST_F(ConvertToolTest, TemplateModelsParameterDataNeedTheirTemplate) {
  for (const char* model : {"KFN-2630", "YVK-514"}) {
    EXPECT_EQ(Convert(std::string("--model ") + model + " a.sqd p.DAT"), 1) << model;
    EXPECT_NE(err_.find("sq5-convert: "), std::string::npos) << model;
    EXPECT_FALSE(std::filesystem::exists(Path("p.DAT"))) << model;
  }
}

// A plot converted to a pattern document carries what the editor's import
// and save give it: the model's edit area and resolution, and pitches from
// the sewing conditions.
TEST_F(ConvertToolTest, ImportedPatternsGetTheirModelsHeader) {
  std::ofstream(Path("plot.PLT")) << "IN;PU0,0;PD4000,0,4000,6000,0,6000;PU;";
  ASSERT_EQ(Convert("--model UXM-2516 plot.PLT plot.SQD"), 0) << err_;
  CSUBDoc doc;
  ASSERT_EQ(ReadPatternDocument(Path("plot.SQD"), doc, {}), 0);
  const MachineModelRecord* model = GetModelRecord(FindModelByName("UXM-2516"));
  ASSERT_NE(model, nullptr);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(doc.header.editArea[i], model->editArea[i]) << i;
  EXPECT_EQ(doc.header.resolution, 100);
  EXPECT_EQ(doc.header.sewingAreaX, model->sewingAreaWidth);
  EXPECT_GT(doc.header.pitchNormal, 0);
  EXPECT_GT(doc.header.pitchFeed, 0);
  EXPECT_GT(doc.header.pitchZigzag, 0);
  EXPECT_GT(doc.header.gridPitch, 0);
  EXPECT_EQ(doc.header.activeTensionBase, model->activeTensionDefault);
  EXPECT_STREQ(doc.header.modelName, "UXM-2516");
  EXPECT_FALSE(doc.sewingList.IsEmpty());
}

// A type whose records hold shorter steps than the pattern's writes more
// stitches: the tool says so once, in words that say the data were
// written and how many stitches they hold more, and succeeds.
TEST_F(ConvertToolTest, AddedStitchesAreToldOnce) {
  PatternBuilder b;
  b.Polyline({{0, 0}, {400, 0}, {400, 300}}, 100);  // 10 mm stitches
  NameModel(b.doc, "UXM-2516");
  ASSERT_EQ(WritePatternDocument(Path("long.sqd"), b.doc, {}), 0);
  ASSERT_EQ(Convert("--model UXM-2210 long.sqd long.M3"), 0) << err_;
  const size_t first = err_.find("sq5-convert: ");
  ASSERT_NE(first, std::string::npos) << err_;
  EXPECT_EQ(err_.find("sq5-convert: ", first + 1), std::string::npos) << err_;
  EXPECT_EQ(CountAddedStitches(b.doc, 12), 7);
  // The words of the English bundle when it is beside the tool, else the
  // message's number.
  if (err_.find("message 580") == std::string::npos) {
    EXPECT_NE(err_.find("written"), std::string::npos) << err_;
    EXPECT_NE(err_.find(" 7 stitches more"), std::string::npos) << err_;
  }
  EXPECT_EQ(err_.find("Maximum pitch exceeded"), std::string::npos) << err_;
  EXPECT_EQ(err_.find("message 83"), std::string::npos) << err_;
  EXPECT_TRUE(std::filesystem::exists(Path("long.M3")));
  // The type that holds them says nothing.
  ASSERT_EQ(Convert("--model UXM-2516 long.sqd long.M3"), 0) << err_;
  EXPECT_TRUE(err_.empty()) << err_;
  EXPECT_EQ(CountAddedStitches(b.doc, 15), 0);
}

}  // namespace
}  // namespace sq5test
