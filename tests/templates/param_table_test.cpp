// Parameter tables and their files: section-wise reading, damaged files,
// the merge of a template into its control layout, the value setters and
// text checks.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "app/settings_profile.h"
#include "common/memory_limit.h"
#include "platform/file_system.h"
#include "platform/paths.h"
#include "templates/param_table.h"
#include "templates/template_files.h"
#include "tests/templates/template_fixture.h"

namespace {

using sq5_test::TemplateFixture;

// The three counts must agree with the lists filled below: S sewing parameters, M machine
// parameters, P rows of S values each. A definition starts with minimum, maximum and scale, and
// its fifth field is Unit. Limits and values are stored multiplied by the scale, so 120 in row 0
// at scale 10 means 12.0.
ParamTable SmallTable() {
  ParamTable t;
  t.S = 3;
  t.M = 1;
  t.P = 2;
  AllocParamTable(kSecNumbers | kSecDefs | kSecValues, t);
  t.sewNumbers = {1, 2, 3};
  t.machineNumbers = {13};
  t.sewDefs = {{0, 29, 1, 2, 1, 0}, {0, 500, 10, 4, 1, 0}, {-100, 100, 100, 4, 5, 0}};
  t.machineDefs = {{30, 500, 10, 4, 1, 0}};
  t.rows = {{0, 120, 25}, {1, 130, -50}};
  t.machineValues = {160};
  return t;
}

// The stream is a temporary that closes at the end of the statement, so the bytes are in the file
// before a reader opens it. An existing file is replaced.
void WriteBytes(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

// Stream iterators over a binary stream keep zero bytes and line ends as they are. A file that
// cannot be opened gives an empty string.
std::string ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

class ParamTables : public TemplateFixture {};

TEST_F(ParamTables, WriteThenReadGivesTheSameTableAndRowsCanBeReadAlone) {
  const ParamTable t = SmallTable();
  const std::string path = work_ + "/t.bin";
  ASSERT_EQ(WriteParamTableFile(path, kSecCounts | kSecNumbers | kSecDefs | kSecValues, t), 1);
  // Three two-byte counts make 6 bytes. Each of the four parameters takes 14, two for its number
  // and twelve for its definition. Two rows of three values add 12 and the machine value 2, which
  // makes 76.
  EXPECT_EQ(ReadBytes(path).size(), 6u + 14u * 4u + 2u * 3u * 2u + 2u);
  ParamTable r;
  ASSERT_EQ(ReadParamTableFile(path, kSecCounts | kSecNumbers | kSecDefs | kSecValues, r), 1);
  EXPECT_EQ(r.sewNumbers, t.sewNumbers);
  EXPECT_EQ(r.rows, t.rows);
  EXPECT_EQ(r.machineValues, t.machineValues);
  EXPECT_EQ(r.sewDefs[2].Unit, 5);
  ParamTable one;
  // Rows count from 0, so this is the second one. The table read holds that row alone, at index 0
  // and with P set to 1.
  ASSERT_EQ(ReadParamTableFileRow(path, kSecCounts | kSecNumbers | kSecDefs | kSecValues, 1, one), 1);
  ASSERT_EQ(one.P, 1);
  EXPECT_EQ(one.rows[0], (std::vector<int16_t>{1, 130, -50}));
  // Row P does not exist.
  ParamTable none;
  EXPECT_EQ(ReadParamTableFileRow(path, kSecCounts | kSecNumbers | kSecDefs | kSecValues, 2, none), -2);
  // The header alone of a fresh table reads (the skips are empty).
  ParamTable header;
  const std::string withHeader = work_ + "/h.bin";
  ASSERT_EQ(WriteParamTableFile(withHeader, kSecHeader, ParamTable{}), 1);
  EXPECT_EQ(ReadParamTableFile(withHeader, kSecHeader, header), 1);
}

TEST_F(ParamTables, DamagedFilesAreFormatErrors) {
  const ParamTable t = SmallTable();
  const std::string path = work_ + "/t.bin";
  ASSERT_EQ(WriteParamTableFile(path, kSecCounts | kSecNumbers | kSecDefs | kSecValues, t), 1);
  const std::string good = ReadBytes(path);
  // The counts are little-endian 16-bit words: FF FF is -1 and FE FF is -2. The strings are built
  // with an explicit length because a plain literal would end at its first zero byte.
  const struct {
    std::string bytes;
    int result;
  } cases[] = {
      {good.substr(0, 6 + 8 + 20), -2},             // cut in the definitions
      {"", -2},                                        // empty
      {std::string("\xFF\xFF\x01\x00\x01\x00", 6), -2},  // negative sewing count
      {std::string("\x01\x00\x01\x00\xFE\xFF", 6), -2},  // negative row count
  };
  for (const auto& c : cases) {
    WriteBytes(path, c.bytes);
    ParamTable r;
    EXPECT_EQ(ReadParamTableFile(path, kSecCounts | kSecNumbers | kSecDefs | kSecValues, r), c.result);
  }
  ParamTable r;
  // A missing file has its own code, so a caller can tell it from a damaged one (-2). The two
  // writers also report a folder that does not exist with different codes.
  EXPECT_EQ(ReadParamTableFile(work_ + "/missing.bin", 13, r), -4);
  EXPECT_EQ(WriteParamTableFile(work_ + "/no/such/t.bin", 31, t), -5);
  EXPECT_EQ(GetLastFileErrno(), ENOENT);
  EXPECT_EQ(WriteParameterFileData(work_ + "/no/such/p.bin", ParameterRecords{}), -7);
}

// A small file whose counts claim 32,767 parameters in 32,767 rows (some
// gigabytes of values) is refused before anything is sized by the counts:
// the reading stays far below a limit of 64 MB.
TEST_F(ParamTables, CountsBeyondTheFileAllocateNothing) {
  const std::string path = work_ + "/huge.TP";
  std::string bytes(kHeaderSize, '\0');
  // Each count is 7F FF, or 32,767. The row values alone would need 32,767 x 32,767 x 2 bytes,
  // about 2.1 GB, while 16,384 bytes follow the counts.
  bytes += std::string("\xFF\x7F\xFF\x7F\xFF\x7F", 6);
  bytes += std::string(16384, '\0');
  WriteBytes(path, bytes);
  // With the first mask the numbers already run past the end of the file. The second leaves out
  // numbers and definitions, so the size of the values themselves has to be checked.
  for (const int mask : {kSecHeader | kSecCounts | kSecNumbers | kSecDefs | kSecValues,
                         kSecHeader | kSecCounts | kSecValues}) {
    // The reader's code is negated on its way out, so a result of 2 stands for -2.
    const int result = sq5test::RunWithMemoryLimit(64, [&] {
      ParamTable t;
      return -ReadParamTableFile(path, mask, t);
    });
    EXPECT_EQ(result, 2) << mask;  // -2: a damaged file, within the limit
  }
  // Skipping to a single row must be checked too: row 5 would start 5 x 65,534 bytes into the
  // values, far behind the end of the file.
  const int row = sq5test::RunWithMemoryLimit(64, [&] {
    ParamTable t;
    return -ReadParamTableFileRow(path, kSecHeader | kSecCounts | kSecNumbers | kSecDefs | kSecValues, 5, t);
  });
  EXPECT_EQ(row, 2);
}

TEST_F(ParamTables, ParameterFileWithManyRecordsIsThePlainLayout) {
  ParameterRecords r;
  r.areaWord[0] = 50;
  r.areaWord[1] = 150;
  // 600 records need both bytes of the count word (58 02), so a count cut to one byte would show.
  for (int i = 0; i < 600; ++i) r.pattern.push_back({static_cast<int16_t>(i), static_cast<int16_t>(-i)});
  r.machine.push_back({13, 160});
  const std::string path = work_ + "/p.bin";
  ASSERT_EQ(WriteParameterFileData(path, r), 1);
  const std::string b = ReadBytes(path);
  ASSERT_EQ(b.size(), 8u + 4u * 601u);
  // Without the cast, 150 would read as -106 where char is signed.
  EXPECT_EQ(static_cast<uint8_t>(b[0]), 50);
  EXPECT_EQ(static_cast<uint8_t>(b[2]), 150);
  EXPECT_EQ(static_cast<uint8_t>(b[4]) | static_cast<uint8_t>(b[5]) << 8, 600);
  // The machine records follow the pattern records directly: 8 bytes of words and 600 records of 4
  // bytes put the first one at 2408.
  EXPECT_EQ(static_cast<uint8_t>(b[8 + 4 * 600]), 13);
}

TEST_F(ParamTables, MergeIntoTheControlLayout) {
  const ParamTable control = SmallTable();
  struct Case {
    const char* what;
    std::vector<int16_t> numbers;
    std::vector<int16_t> bairitu;
    std::vector<int16_t> values;
    int result;
    std::vector<int16_t> merged;
  };
  // Values follow their parameter number, not their column. In the third case parameter 3 moves
  // from 25 at scale 10 to 250 at scale 100, and parameter 2 from 250 to 25. A parameter the
  // template lacks takes the control's value, here 25 from row 0.
  const Case cases[] = {
      {"identical", {1, 2, 3}, {1, 10, 100}, {5, 77, 10}, 0, {5, 77, 10}},
      {"control gained a parameter", {1, 2}, {1, 10}, {5, 77}, 1, {5, 77, 25}},
      {"scale 10 -> 100 and 100 -> 10", {1, 3, 2}, {1, 10, 100}, {5, 25, 250}, 3, {5, 25, 250}},
      {"control dropped one", {1, 2, 3, 9}, {1, 10, 100, 1}, {5, 77, 10, 4}, 2, {5, 77, 10}},
  };
  for (const Case& c : cases) {
    ParamTable tp;
    tp.S = static_cast<int16_t>(c.numbers.size());
    tp.P = 1;
    tp.sewNumbers = c.numbers;
    // These limits differ from the control's, yet the first case still gives 0: differing limits
    // alone do not count as a change.
    for (int16_t b : c.bairitu) tp.sewDefs.push_back(ParamDef{-999, 999, b, 0, 1, 0});
    tp.rows = {c.values};
    tp.M = control.M;
    tp.machineNumbers = control.machineNumbers;
    tp.machineDefs = control.machineDefs;
    tp.machineValues = control.machineValues;
    // The lists are filled directly, without AllocParamTable, so the sections present are marked
    // by hand.
    tp.allocated = kSecNumbers | kSecDefs | kSecValues;
    EXPECT_EQ(MergeTemplateWithControl(tp, control, 0, 2), c.result) << c.what;
    EXPECT_EQ(tp.rows[0], c.merged) << c.what;
    EXPECT_EQ(tp.sewNumbers, control.sewNumbers) << c.what;
  }
  // Scale changes: 25 at 10 -> 100 is 250; 25 at 100 -> 10 is 2.
  std::vector<int> map{0};
  // Limits of 0..0 show that remapping converts the scale without clamping. Going down, 2.5 loses
  // its fraction.
  const ParamDef d10{0, 0, 10, 0, 1, 0}, d100{0, 0, 100, 0, 1, 0};
  const int16_t old = 25;
  int16_t out = 0;
  RemapParamValues(1, map, &d10, &d100, &old, nullptr, &out);
  EXPECT_EQ(out, 250);
  RemapParamValues(1, map, &d100, &d10, &old, nullptr, &out);
  EXPECT_EQ(out, 2);
}

TEST_F(ParamTables, SettersAndTextChecks) {
  ParamTable t = SmallTable();
  // SmallTable has no flags, and the checks below index them. Adding the section must leave the
  // stored values alone.
  AllocParamTable(kSecFlags, t);
  // Parameter 2: 0..500 at Bairitu 10, stored 120.
  EXPECT_EQ(SetParameterFromReal(2, 0, 0, 1, 0, 60.0, 1, t), 0);  // 600 > 500, not stored
  EXPECT_EQ(t.rows[0][1], 120);
  EXPECT_EQ(SetParameterFromReal(2, 0, 0, 1, 2, 60.0, 1, t), 0);  // clamped to 500
  EXPECT_EQ(t.rows[0][1], 500);
  EXPECT_EQ(t.sewFlags[1].mode, 1);
  // 4000.0 x 10 is 40000, which would wrap to a negative 16-bit number. The clamp has to come
  // before the narrowing.
  EXPECT_EQ(SetParameterFromReal(2, 0, 0, 1, 2, 4000.0, 1, t), 0);  // beyond int16
  EXPECT_EQ(t.rows[0][1], 500);
  // Cleared so that the next call can show that an equal value leaves the mode alone.
  t.sewFlags[1].mode = 0;
  EXPECT_EQ(SetParameterFromReal(2, 0, 0, 1, 0, 50.0, 1, t), 2);  // equal: nothing touched
  EXPECT_EQ(t.sewFlags[1].mode, 0);
  EXPECT_EQ(SetParameterFromReal(2, 0, 0, 0, 0, 1.0, 1, t), 2);  // not enabled
  EXPECT_EQ(SetParameterFromInt(13, 1, 0, 1, 3, 20, t), 1);    // override of a machine value
  EXPECT_EQ(t.machineFlags[0].mode, 2);
  // 20 at scale 10 is kept as 200 beside the machine value, which stays 160.
  EXPECT_EQ(t.machineFlags[0].override, 200);
  EXPECT_EQ(t.machineValues[0], 160);

  int16_t n = 0;
  // The step is taken towards zero: -7.9 gives -6, not the nearer -8.
  EXPECT_EQ(RoundToStep(-7.9, 2, &n), 0);
  EXPECT_EQ(n, -6);
  EXPECT_EQ(RoundToStep(40000, 1, &n), 1);

  // Result 1 is text that is no number, 2 a value outside the limits, 3 one that misses the step
  // in the fifth field. So 1.25 at scale 10 is 12.5 and fails, while at scale 100 it is 125, a
  // multiple of 5.
  const struct {
    const char* text;
    ParamDef def;
    int result;
  } checks[] = {
      {"1.25", {0, 1000, 10, 0, 1, 0}, 3},   {"1.25", {0, 1000, 100, 0, 5, 0}, 0},
      {"abc", {0, 1000, 10, 0, 1, 0}, 1},    {"", {0, 1000, 10, 0, 1, 0}, 1},
      {"101", {0, 1000, 10, 0, 1, 0}, 2},    {"1.3", {0, 1000, 100, 0, 20, 0}, 3},
      {"  -0.5", {-100, 100, 10, 0, 1, 0}, 0},
  };
  for (const auto& c : checks) EXPECT_EQ(CheckParamText(c.text, c.def), c.result) << c.text;
}

TEST_F(ParamTables, ActiveTensionLimitTimesScaleIsComputedWithoutOverflow) {
  UseModel(kTemplateKfn);  // active tension 0..100
  // 100 x 400 does not fit 16 bits; 30000 is still inside 0..40000.
  const ParamDef def{0, 32767, 400, 0, 1, 0};
  // In 16 bits the limit of 40000 would become -25536, and this value would be cut wrongly.
  int16_t v = 30000;
  EXPECT_EQ(ClampActiveTensionValue(&v, def, true), 0);
  EXPECT_EQ(v, 30000);
  const ParamDef small{0, 32767, 10, 0, 1, 0};
  v = 1500;
  EXPECT_EQ(ClampActiveTensionValue(&v, small, true), 1);
  EXPECT_EQ(v, 1000);
}

TEST_F(ParamTables, TemplateFileNamesAndCompanionFile) {
  UseModel(kTemplateYvk);
  const std::string data = work_ + "/data";
  ASSERT_EQ(sq5::MakeFolders(data), 0);
  // The profile name outlives the test, so it is kept here and put back at the end.
  const std::string savedProfile = GetProfileName();
  SetProfileName(work_ + "/SQ-5v5.INI");
  WriteProfileString("HD", "HD_PATH", data.c_str());
  std::string path;
  for (const char* bad : {"0", "1000", "-5", "12a"}) {
    messages_.shown.clear();
    EXPECT_EQ(TemplateFilePath(false, bad, &path), 1) << bad;
    EXPECT_EQ(messages_.shown, (std::vector<std::string>{"M232"})) << bad;
  }
  // Loading only builds the path, with the number padded to three digits; the Template folder does
  // not exist yet.
  ASSERT_EQ(TemplateFilePath(false, "7", &path), 0);
  EXPECT_EQ(path, data + "/Template/YVKYVK-514007.TP");
  // Saving into a missing folder asks first; Cancel writes nothing.
  messages_.defaultAnswer = sq5::kIdCancel;
  EXPECT_EQ(TemplateFilePath(true, "7", &path), 4);
  EXPECT_FALSE(sq5::PathExists(data + "/Template"));
  messages_.defaultAnswer = sq5::kIdOk;
  EXPECT_EQ(TemplateFilePath(true, "7", &path), 0);
  EXPECT_TRUE(sq5::IsEnterableFolder(data + "/Template"));

  // A committed template saved beside a pattern and loaded back.
  ASSERT_EQ(ReadControlFiles(kTemplateYvk, kSecValues, nullptr), 1);
  TemplateState& s = g_TemplateState;
  const ParamTable& c = *ControlTable(kTemplateYvk);
  s.current = c;
  s.current.P = 1;
  s.current.rows = {c.rows[14]};
  s.current.rows[0][1] += 0;
  std::memcpy(s.current.header.data(), "YVK", 3);
  std::memcpy(s.current.header.data() + 10, "YVK-514", 7);
  s.current.SetShapeNumber(14);
  s.templatePresent = 1;
  const std::string tp = CompanionTemplatePath(data + "/P001.VDT");
  EXPECT_EQ(tp, data + "/P001.TP");
  ASSERT_EQ(SavePatternTemplateFile(tp), 0);
  const ParamTable saved = s.current;
  // Emptied so that the values compared below can only come from the file.
  InitParamTable(s.current);
  s.templatePresent = 0;
  messages_.shown.clear();
  EXPECT_EQ(LoadPatternTemplateFile(tp), 0);
  EXPECT_TRUE(messages_.shown.empty());
  EXPECT_EQ(s.current.rows[0], saved.rows[0]);
  EXPECT_EQ(s.templatePresent, 1);
  EXPECT_EQ(s.pendingState, 2);
  // A file without the saved-with-pattern mark loads with message 384.
  s.current.header[kHeaderSavedWithPattern] = 0;
  // The file is written directly from a copy with the mark cleared, not through
  // SavePatternTemplateFile.
  ASSERT_EQ(WriteParamTableFile(tp, 31, saved.header[kHeaderSavedWithPattern] ? [&] {
              ParamTable x = saved;
              x.header[kHeaderSavedWithPattern] = 0;
              return x;
            }() : saved), 1);
  messages_.shown.clear();
  EXPECT_EQ(LoadPatternTemplateFile(tp), 1);
  EXPECT_EQ(messages_.shown, (std::vector<std::string>{"M384"}));
  // Hidden and missing files.
  EXPECT_EQ(GetFileState(tp), 1);
  EXPECT_EQ(GetFileState(data + "/none.TP"), 0);
  WriteBytes(data + "/.hidden.TP", "x");
  EXPECT_EQ(GetFileState(data + "/.hidden.TP"), 3);
  SetProfileName(savedProfile);
}

}  // namespace
