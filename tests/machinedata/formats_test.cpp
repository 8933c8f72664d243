// Golden bytes of the header line, the split rule, the speed codes and small
// class-1 and class-0 files; the checks a writer or reader must not skip.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "machine_data_test_support.h"
#include "machinedata/class0.h"
#include "machinedata/conversion_state.h"
#include "machinedata/data_header.h"
#include "machinedata/element_plan.h"
#include "machinedata/machinedata_fixture.h"

namespace sq5test {
namespace {

std::string HeaderLine(PatternHeader& h, const DataHeaderValues& v) {
  RecordSink out;
  WriteDataHeader(out, h, v);
  return out.bytes();
}

void ClearTexts(PatternHeader& h) {
  h.comment[0] = h.createdDate[0] = h.createdBy[0] = h.updatedDate[0] = h.updatedBy[0] = 0;
}

std::string Bytes(std::initializer_list<int> values) {
  std::string s;
  for (int v : values) s.push_back(static_cast<char>(v));
  return s;
}

using HeaderTest = MachineDataTest;

TEST_F(HeaderTest, FieldsAreWrittenAsTheMachinesExpect) {
  PatternHeader h{};
  std::strcpy(h.comment, "Pocket");
  std::strcpy(h.createdDate, "2007/03/09 14:05:00");
  std::strcpy(h.createdBy, "Ann");
  std::strcpy(h.updatedDate, "1975/12/31 23:59:58");
  std::strcpy(h.updatedBy, "Bo");
  DataHeaderValues v;
  v.machineType = 9;
  v.extentMin = {-120, -3};
  v.extentMax = {4500, 230};
  v.stitchCount = 32767;
  EXPECT_EQ(HeaderLine(h, v),
            "Pocket,070309140500,Ann,751231235958,Bo,-00120-00003 04500 00230,032767,09,0A\n");
  v.machineType = 15;
  v.stitchCount = 32768;
  EXPECT_EQ(HeaderLine(h, v),
            "Pocket,070309140500,Ann,751231235958,Bo,-00120-00003+04500+00230,+0032768,15,0A\n");
  v.machineType = 9;
  ClearTexts(h);
  EXPECT_EQ(HeaderLine(h, v), ",,,,,-00120-00003 04500 00230,,09,0A\n");
}

TEST_F(HeaderTest, ReadsBackTextsAndDatesWithTheFiftyOneYearPivot) {
  struct Case {
    const char* date;
    const char* back;
  } cases[] = {{"2007/03/09 14:05:00", "2007/03/09 14:05:00"},
               {"1975/01/02 03:04:05", "1975/01/02 03:04:05"},
               {"2051/06/07 08:09:10", "1951/06/07 08:09:10"},
               {"", ""}};
  for (const Case& c : cases) {
    PatternHeader h{};
    std::strcpy(h.comment, "Flap");
    std::strcpy(h.createdDate, c.date);
    DataHeaderValues v;
    v.machineType = 10;
    const std::string line = HeaderLine(h, v) + "rest";
    PatternHeader back{};
    RecordSource in(line);
    ASSERT_EQ(ReadDataHeader(in, back), 1) << line;
    EXPECT_STREQ(back.createdDate, c.back);
    EXPECT_STREQ(back.comment, "Flap");
    EXPECT_EQ(g_DataMachineType, 10);
    EXPECT_EQ(g_HeaderKindByte, 10);
    EXPECT_EQ(in.position(), line.size() - 4);  // just after the line feed
  }
}

// The extent and the stitch count are skipped on reading: an extent of
// six digits or more (a pattern far from the origin) and a count of any
// length read back.
TEST_F(HeaderTest, ExtentAndCountAreSkippedWhateverTheirLength) {
  PatternHeader h{};
  std::strcpy(h.comment, "Far");
  DataHeaderValues v;
  v.machineType = 15;
  v.extentMin = {-1048575, -3};
  v.extentMax = {150100, 1048575};
  v.stitchCount = 1048576;
  const std::string line = HeaderLine(h, v);
  EXPECT_NE(line.find("-1048575-00003+150100+1048575,+1048576,"), std::string::npos) << line;
  for (const std::string& text : {line, std::string(",,,,,") + std::string(400, '9') + "," +
                                             std::string(100, '+') + ",15,0A\n"}) {
    PatternHeader back{};
    RecordSource in(text);
    ASSERT_EQ(ReadDataHeader(in, back), 1) << text;
    EXPECT_EQ(g_DataMachineType, 15);
    EXPECT_EQ(in.position(), text.size());
  }
}

TEST_F(HeaderTest, CommasInTextsCannotShiftTheFields) {
  PatternHeader h{};
  std::strcpy(h.comment, "a,b,c");
  std::strcpy(h.createdBy, "x,y");
  DataHeaderValues v;
  v.machineType = 14;
  const std::string line = HeaderLine(h, v);
  EXPECT_EQ(line.substr(0, 11), "a b c,,x y,");
  PatternHeader back{};
  RecordSource in(line);
  ASSERT_EQ(ReadDataHeader(in, back), 1);
  EXPECT_STREQ(back.comment, "a b c");
  EXPECT_EQ(g_DataMachineType, 14);
}

TEST_F(HeaderTest, RefusesBrokenLines) {
  const std::string longText(300, 'x');
  const char* cases[] = {
      ",,,,,,,09,0A",                 // no line feed
      ",,,,,,,09\n",                  // eight fields
      ",,,,,,,,09,0A\n",              // ten fields
      ",07030914050,,,,,,09,0A\n",    // eleven-digit date
      ",0703091405xx,,,,,,09,0A\n",   // not digits
      ",,,,,,,,0A\n",                 // no type
  };
  for (const char* text : cases) {
    PatternHeader h{};
    const std::string bytes = text;
    RecordSource in(bytes);
    EXPECT_EQ(ReadDataHeader(in, h), 0) << text;
  }
  PatternHeader h{};
  const std::string tooLong = longText + ",,,,,,,09,0A\n";
  RecordSource in(tooLong);
  EXPECT_EQ(ReadDataHeader(in, h), 0);
  // A type whose group has no model: 141.
  sq5::ResetModelTable();
  const std::string noModelLine = ",,,,,,,10,0A\n";
  RecordSource noModel(noModelLine);
  g_DataErrorCode = 0;
  EXPECT_EQ(ReadDataHeader(noModel, h), 0);
  EXPECT_EQ(g_DataErrorCode, kMdTypeNotSupported);
}

TEST(SplitRule, EveryGroupHoldsAtMost127Records) {
  EXPECT_EQ(SplitIntoGroups(300), (std::vector<int>{75, 75, 75, 75}));
  EXPECT_EQ(SplitIntoGroups(255), (std::vector<int>{64, 64, 64, 63}));
  EXPECT_EQ(SplitIntoGroups(127), (std::vector<int>{127}));
  EXPECT_EQ(SplitIntoGroups(128), (std::vector<int>{64, 64}));
  EXPECT_EQ(SplitIntoGroups(0), (std::vector<int>{}));
  for (int e = 1; e < 2000; ++e) {
    int sum = 0;
    for (int g : SplitIntoGroups(e)) {
      EXPECT_LE(g, 127);
      sum += g;
    }
    EXPECT_EQ(sum, e);
  }
}

// A move split into parts: each running sum is the point i / parts of the
// way, rounded to the nearest with halves away from zero (so the parts add
// up to the move), no part beyond the limit, and no more parts than the
// limit or the pitch ask for; moves of either sign, halves on both sides,
// moves far beyond the int range of a step, and a count of parts given.
TEST(SplitRule, MovePartsAreTheRoundedPointsAlongTheMove) {
  struct Case {
    IntPoint a, b;
    int pitch, limit;
  };
  std::vector<Case> cases = {
      {{0, 0}, {0, 0}, 0, 127},          {{0, 0}, {1, -1}, 0, 127},
      {{0, 0}, {254, -254}, 0, 127},     {{0, 0}, {255, -3}, 0, 127},
      {{10, -10}, {-1000, 999}, 50, 63}, {{0, 0}, {5, -5}, 0, 2},
      {{-2000000000, 2000000000}, {2000000000, -2000000000}, 0, 99999999},
      {{3, 4}, {-1017, 2040}, 127, 127}, {{0, 0}, {-7, 7}, 3, 100},
  };
  for (int d = -300; d <= 300; d += 7) cases.push_back({{0, 0}, {d, -d / 3}, 45, 60});
  // The rounded point i / parts of the way along d (the test's own sum, in
  // long double, where the halves are exact).
  auto rounded = [](int64_t d, int64_t i, int64_t parts) {
    const long double v = static_cast<long double>(d) * i / parts;
    return static_cast<int64_t>(v < 0 ? -std::floor(-v + 0.5L) : std::floor(v + 0.5L));
  };
  for (const Case& c : cases) {
    const int64_t dx = int64_t{c.b.x} - c.a.x, dy = int64_t{c.b.y} - c.a.y;
    SCOPED_TRACE(::testing::Message() << dx << "," << dy << " pitch " << c.pitch << " limit "
                                      << c.limit);
    const int64_t parts = CountMoveSteps(c.a, c.b, c.pitch, c.limit);
    std::vector<IntPoint> steps, given;
    AppendMoveSteps(c.a, c.b, c.pitch, c.limit, &steps);
    AppendMoveParts(c.a, c.b, parts, &given);
    EXPECT_EQ(given, steps);
    ASSERT_EQ(int64_t(steps.size()), parts);
    int64_t x = 0, y = 0;
    for (int64_t i = 1; i <= parts; ++i) {
      const IntPoint s = steps[size_t(i - 1)];
      EXPECT_LE(std::abs(s.x), c.limit);
      EXPECT_LE(std::abs(s.y), c.limit);
      x += s.x;
      y += s.y;
      ASSERT_EQ(x, rounded(dx, i, parts)) << "part " << i;
      ASSERT_EQ(y, rounded(dy, i, parts)) << "part " << i;
    }
    EXPECT_EQ(x, dx);
    EXPECT_EQ(y, dy);
  }
}

// The writers' one-pass sums give the points the wide sums give, and the
// same verdicts on the coordinate limit and the step limit: near and past
// the limit, with sums that leave the int range and come back into it,
// from a point beyond the limit, and at every length around the pairs the
// sums are taken in.
TEST(NeedleSums, MatchTheWideSumsAndTheirChecks) {
  constexpr int32_t kMax = INT32_MAX, kMin = INT32_MIN, L = kDataCoordinateLimit;
  struct Case {
    const char* what;
    IntPoint from;
    std::vector<IntPoint> steps;
  } cases[] = {
      {"none", {0, 0}, {}},
      {"one step", {5, -5}, {{7, 8}}},
      {"at the limit", {0, 0}, {{L, -L}, {0, 0}, {-2 * L, 2 * L}}},
      {"one past the limit", {0, 0}, {{L, 0}, {1, 0}, {-1, 0}}},
      {"past and back", {0, 0}, {{1, 1}, {0, -L - 1}, {0, L + 1}, {2, 2}}},
      {"wraps the int range back to the start", {0, 0}, {{1, 1}, {kMax, 0}, {kMax, 0}, {2, 0}}},
      {"wraps below", {0, 0}, {{0, 3}, {0, kMin}, {0, kMin}, {0, 0}, {0, 1}}},
      {"first step wraps", {L, L}, {{kMax, kMax}, {1, 1}}},
      {"from beyond the limit, back within", {kMax, kMin}, {{-kMax, kMax}, {3, 3}, {4, 4}}},
      {"long step after the first", {0, 0}, {{500, 500}, {3, 3}, {-128, 0}, {3, 3}}},
      {"a step exactly at the step limit", {0, 0}, {{0, 0}, {127, -127}, {-127, 127}}},
      {"long first step only", {0, 0}, {{100000, -100000}, {1, 1}, {1, 1}, {1, 1}}},
  };
  for (const Case& c : cases) {
    for (size_t extra = 0; extra < 5; ++extra) {
      CSewing e;
      e.steps = c.steps;
      for (size_t k = 0; k < extra; ++k) e.steps.push_back(IntPoint{int32_t(k) - 2, 1});
      SCOPED_TRACE(std::string(c.what) + " +" + std::to_string(extra));
      std::vector<IntPoint> wide = AbsoluteNeedlePoints(e, c.from);
      bool shortSteps = true;
      for (size_t i = 1; i < wide.size(); ++i)
        if (std::llabs(int64_t{wide[i].x} - wide[i - 1].x) > 127 ||
            std::llabs(int64_t{wide[i].y} - wide[i - 1].y) > 127)
          shortSteps = false;
      std::vector<IntPoint> points(3, IntPoint{9, 9});  // a buffer used before
      const NeedleSums sums = SumNeedlePoints(e, c.from, 127, &points);
      EXPECT_EQ(points, wide);
      EXPECT_EQ(sums.withinLimit, NeedlesWithinCoordinateLimit(wide));
      EXPECT_EQ(sums.shortSteps, shortSteps);
    }
  }
}

// A writer takes only the needle points its reader takes: a pattern that
// reaches the readers' coordinate limit is written and read back; one unit
// further it is refused at writing with the reader's message, 161.
using CoordinateLimitTest = MachineDataTest;

TEST_F(CoordinateLimitTest, WritersRefuseWhatTheirReadersRefuse) {
  const int model = FindModelByName("QJ-0502");
  ASSERT_GE(model, 0);
  for (int far : {kDataCoordinateLimit, kDataCoordinateLimit + 1}) {
    SCOPED_TRACE(far);
    PatternBuilder b;
    b.Points({{far - 100, 0}, {far, 0}});
    std::string bytes;
    const int written = ConvertToMachineData(b.doc, model, true, &bytes);
    if (far > kDataCoordinateLimit) {
      EXPECT_EQ(written, kMdCoordinateLimit);
      continue;
    }
    ASSERT_EQ(written, 0);
    CSUBDoc back;
    back.OnNewDocument();
    FileFormatOptions options;
    options.modelIndex = model;
    ASSERT_EQ(ConvertFromMachineData(bytes, true, 16, options, back), 0);
    // The way out there is split into the steps the records hold.
    ASSERT_FALSE(SewnDrops(back).empty());
    EXPECT_EQ(SewnDrops(back).back(), SewnDrops(b.doc).back());
  }
}

using SpeedCodeTest = MachineDataTest;

TEST_F(SpeedCodeTest, DecodesByMachineType) {
  struct Case {
    int type;
    int code;
    int speed;  // 0: the maximum
  } cases[] = {{10, 0, 200}, {10, 1, 600}, {10, 5, 1000}, {10, 20, 0},
               {16, 2, 400},  {16, 4, 400}, {16, 25, 2500}, {16, 30, 0},
               {15, 12, 1200}, {15, 255, 0}, {3, 9, 1000},  {3, 255, 0}};
  for (const Case& c : cases) {
    ResetConversionState(c.type);
    g_ConversionState.elementCode = 0xE1;
    DecodeSpeedCode(c.code);
    EXPECT_EQ(g_ConversionState.sewSpeed, c.speed) << c.type << " " << c.code;
  }
}

// A pattern of one straight line of two 5-unit stitches.
void TinyLine(PatternBuilder& b, int speed) {
  ClearTexts(b.doc.header);
  b.Polyline({{0, 0}, {10, 0}}, 5, speed);
}

TEST_F(SpeedCodeTest, Type16WritesSlowSpeedsAsCodeFour) {
  PatternBuilder b;
  ClearTexts(b.doc.header);
  b.Points({{5, 0}, {10, 0}}, 300);
  std::string bytes;
  ASSERT_EQ(WriteFor(b.doc, 16, "QJ-0502", &bytes), 0);
  // Stitch section: group start, speed code 4, two stitches.
  EXPECT_NE(bytes.find(Bytes({0x80, 0xE1, 0x80, 0x04, 0x05, 0x00, 0x05, 0x00})), std::string::npos);
  CSUBDoc back;
  ASSERT_EQ(ReadFor(bytes, 16, &back), 0);
  ASSERT_EQ(back.sewingList.GetCount(), 1);
  EXPECT_EQ(back.sewingList.GetHead()->AttributeAs<CAtrPntSew>()->speed, 400);
}

using GoldenFileTest = MachineDataTest;

TEST_F(GoldenFileTest, Class1Type14) {
  PatternBuilder b;
  TinyLine(b, 0);
  std::string bytes;
  ASSERT_EQ(WriteFor(b.doc, 14, "UXM-1306", &bytes), 0);
  const std::string header = ",,,,, 00000 00000 00010 00000,000003,14,0A\n";
  const std::string body = Bytes({0x80, 0xE1, 0x80, 0, 0x80, 0, 0x80, 0, 0x80, 0x0A,  // x 10
                                  0x80, 0,    0x80, 0, 0x80, 0, 0x80, 0,               // y 0
                                  0x80, 0xE4, 0x80, 0xE2, 0x80, 0x01, 0x80, 0x04,     // pitch 20
                                  0x80, 0x7D,                                          // section
                                  0x80, 0xE1, 0x05, 0x00, 0x05, 0x00,                  // run
                                  0x80, 0xFD});
  EXPECT_EQ(bytes, header + body);
}

TEST_F(GoldenFileTest, Class1Type10DoublesStepsAndSplitsLongOnes) {
  PatternBuilder b;
  ClearTexts(b.doc.header);
  b.Points({{100, 0}}, 0);  // one 100-unit step: longer than the 63 units a record holds
  std::string bytes;
  ASSERT_EQ(WriteFor(b.doc, 10, "UXM-0604", &bytes), 0);
  // Stitch section: two steps of 50, stored doubled.
  EXPECT_NE(bytes.find(Bytes({0x80, 0x7D, 0x80, 0xE1, 0x64, 0x00, 0x64, 0x00, 0x80, 0xFD})),
            std::string::npos);
}

TEST_F(GoldenFileTest, Class0Type3) {
  PatternBuilder b;
  TinyLine(b, 0);
  std::string bytes;
  ASSERT_EQ(WriteFor(b.doc, 3, "ZLX-3020", &bytes), 0);
  const std::string header = ",,,,, 00000 00000 00010 00000,000003,03,0A\n";
  std::ifstream file(SQ5_SOURCE_DIR "/resources/models/Zlx3020_prm.bin", std::ios::binary);
  const std::string block((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  ASSERT_EQ(block.size(), 256u);
  const std::string body = Bytes({0x80, 0x51, 0x81, 0x14,                      // pitch 20
                                  0x80, 0x50, 0x81, 0xFF,                      // top speed
                                  0x80, 0x01,                                  // line block
                                  0x81, 0x00, 0x81, 0x0A, 0x81, 0x00, 0x81, 0x00,  // (10, 0)
                                  0x05, 0x00, 0x05, 0x00, 0x7F, 0x01,          // stitches, vertex
                                  0x80, 0xFF});
  EXPECT_EQ(bytes, header + block + body);
  CSUBDoc back;
  ASSERT_EQ(ReadFor(bytes, 3, &back), 0);
  EXPECT_EQ(SewnDrops(back), SewnDrops(b.doc));
  EXPECT_EQ(g_ReadParameterBlock.size(), 256u);
}

// Commands before the first block wait for the first element's first needle
// point; a thread trim with no block after it has nowhere to go and is
// refused, not dropped.
TEST_F(GoldenFileTest, Class0TrimWithoutAnyBlockIsRefused) {
  PatternBuilder b;
  TinyLine(b, 0);
  std::string bytes;
  ASSERT_EQ(WriteFor(b.doc, 3, "ZLX-3020", &bytes), 0);
  const size_t body = bytes.find(Bytes({0x80, 0x51, 0x81, 0x14}));
  ASSERT_NE(body, std::string::npos);
  const std::string head = bytes.substr(0, body);
  const std::vector<std::pair<const char*, std::string>> cases = {
      {"trim", Bytes({0x80, 0x60, 0x80, 0xFF})},
      {"output, then stop", Bytes({0x80, 0x80, 0x81, 0x02, 0x80, 0x61, 0x80, 0xFF})},
  };
  for (const auto& [name, records] : cases) {
    CSUBDoc back;
    EXPECT_EQ(ReadFor(head + records, 3, &back), kMdCommandError) << name;
  }
}

using SoundBehaviourTest = MachineDataTest;

TEST_F(SoundBehaviourTest, LongStepsAreSplitToWhatTheReaderAccepts) {
  struct Case {
    int type;
    const char* model;
  } cases[] = {{9, nullptr}, {10, "UXM-0604"}, {11, "UXM-1010"}, {12, "UXM-2210"},
               {14, "UXM-1306"}, {15, "UXM-2516"}, {16, "QJ-0502"}, {2, "ZLX-1306"},
               {3, "ZLX-3020"}};
  for (const Case& c : cases) {
    PatternBuilder b;
    b.Feed({{-200, 0}});
    b.Polyline({{-200, 0}, {100, 0}, {100, 290}}, 127);  // 100- and 97-unit stitches
    b.Points({{-150, 100}, {-150, -100}});             // a 200-unit step
    CSUBDoc back;
    back.OnNewDocument();
    ASSERT_EQ(WriteAndRead(b.doc, c.type, c.model, &back), 0) << c.type;
    EXPECT_EQ(PatternEnd(back).x, -150) << c.type;
    EXPECT_EQ(PatternEnd(back).y, -100) << c.type;
    for (const CSewing* s : back.sewingList)
      for (size_t i = 1; s->kind != kSewFeed && i < s->steps.size(); ++i)
        EXPECT_LE(std::max(std::abs(s->steps[i].x), std::abs(s->steps[i].y)),
                  StitchStepLimit(c.type == 2 || c.type == 3 ? 15 : c.type))
            << c.type;
  }
}

TEST_F(SoundBehaviourTest, CoordinatesBeyondTheirFieldAreRefused) {
  struct Case {
    int type;
    const char* model;
    int x;
  } cases[] = {{10, "UXM-0604", 1024}, {12, "UXM-2210", 16384}, {14, "UXM-1306", 32768},
               {3, "ZLX-3020", 32768}};
  for (const Case& c : cases) {
    PatternBuilder b;
    b.Feed({{c.x - 1, 0}});
    b.Polyline({{c.x - 1, 0}, {c.x, 0}}, 5);
    std::string bytes;
    EXPECT_EQ(WriteFor(b.doc, c.type, c.model, &bytes), kMdCoordinateLimit) << c.type;
    PatternBuilder fits;
    fits.Feed({{c.x - 2, 0}});
    fits.Polyline({{c.x - 2, 0}, {c.x - 1, 0}}, 5);
    EXPECT_EQ(WriteFor(fits.doc, c.type, c.model, &bytes), 0) << c.type;
  }
}

TEST_F(SoundBehaviourTest, ShortParameterBlocksAreRefused) {
  for (int length : {3, 44, 45}) {
    std::string file = ",,,,,,,03,0A\n";
    std::string block(length, '\0');
    block[0] = 0x10;
    block[1] = static_cast<char>(length);
    if (length >= 45) block[43] = static_cast<char>(length);
    file += block + Bytes({0x80, 0xFF});
    CSUBDoc back;
    back.OnNewDocument();
    FileFormatOptions options;
    const int code = ConvertFromMachineData(file, false, 0, options, back);
    // 45 bytes is a valid block; the data then hold no element.
    EXPECT_EQ(code, length < 45 ? kMdFileFormat : kMdNoStitches) << length;
  }
}

TEST_F(SoundBehaviourTest, ReadersStopWhenTheDataTypeHasNoModel) {
  PatternBuilder b;
  TinyLine(b, 0);
  std::string bytes;
  ASSERT_EQ(WriteFor(b.doc, 14, "UXM-1306", &bytes), 0);
  const size_t body = bytes.find('\n') + 1;
  sq5::ResetModelTable();
  CSUBDoc back;
  g_DataMachineType = 14;
  RecordSource in(bytes);
  in.Seek(body);
  g_DataErrorCode = 0;
  EXPECT_EQ(ReadMachineDataClass1(in, back), 0);
  EXPECT_EQ(g_DataErrorCode, kMdTypeNotSupported);
}

// The writers' byte sink grows its buffer as records come: every byte
// written in any of its ways is kept in order across the growth, a reserve
// smaller than what comes changes nothing, and handing the bytes over
// leaves it empty for the next records.
TEST(RecordSinkTest, KeepsEveryByteInOrderAcrossGrowth) {
  RecordSink sink, lines;
  std::string expected;
  sink.Reserve(10);
  for (int i = 0; i < 40000; ++i) {
    const uint8_t a = static_cast<uint8_t>(i * 7), b = static_cast<uint8_t>(i >> 3);
    switch (i % 4) {
      case 0:
        sink.Put(a, b);
        expected += {static_cast<char>(a), static_cast<char>(b)};
        break;
      case 1:
        sink.PutByte(a);
        expected += static_cast<char>(a);
        break;
      case 2:
        sink.PutText("@" + std::to_string(i));
        expected += "@" + std::to_string(i);
        break;
      default:
        lines.Put(b, a);
        lines.PutByte(0);
        sink.Append(lines);
        expected += {static_cast<char>(b), static_cast<char>(a), '\0'};
        lines.Clear();
        break;
    }
  }
  ASSERT_EQ(sink.size(), expected.size());
  EXPECT_TRUE(sink.bytes() == expected);
  EXPECT_EQ(lines.size(), 0u);
  EXPECT_TRUE(sink.Take() == expected);
  EXPECT_EQ(sink.size(), 0u);
  sink.Put(1, 2);
  EXPECT_EQ(sink.bytes(), Bytes({1, 2}));
}

}  // namespace
}  // namespace sq5test
