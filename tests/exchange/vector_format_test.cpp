// The vector files: the layout byte for byte, the reader's checks and
// corrections, and export followed by import of every shape kind and
// command code.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "app/current_setting_block.h"
#include "app/file_formats.h"
#include "app/message_ids.h"
#include "app/message_tables.h"
#include "app/settings.h"
#include "machinedata/command_rules.h"
#include "common/run_program.h"
#include "exchange/vector_format.h"
#include "tests/exchange/vector_fixture.h"
#include "tests/support/scripted_user.h"

namespace sq5test {
namespace {

using namespace sq5;

std::string Bytes(std::initializer_list<int> values) {
  std::string out;
  for (int v : values) out.push_back(static_cast<char>(v));
  return out;
}

// A polyline (0,0)-(10,0)-(10,5) sewn at (0,0) (5,0) (10,0) (10,5) on the
// 0.1 mm model UXM-2516.
void SmallPattern(PatternBuilder& b) {
  UseModel(b.doc, "UXM", "UXM-2516", 100);
  std::snprintf(b.doc.header.comment, sizeof b.doc.header.comment, "AB");
  b.doc.header.activeTensionBase = 35;
  CAtrNormal* a = NewAtrNormal();
  a->pitch = 2000;
  b.AddElement(kSewNormal, a, {{0, 0}, {5, 0}, {10, 0}, {10, 5}}, {0, 1, 0, 0},
               b.AddShape(kShapePolyline, {{0, 0}, {10, 0}, {10, 5}}));
}

const std::string kSmallVdt =
    // header
    Bytes({'K', 'V', 'E', 'C', 1, 4, 35, 0, 48, 0, 52, 0, 64, 0, 72, 0, 122, 0, 0, 0,
           0, 0, 0, 0, 0, 0, 0, 0,           // origin
           0, 0, 0, 0, 20, 0, 0, 0,          // min x, max y
           40, 0, 0, 0, 0, 0, 0, 0,          // max x, min y
           25, 0, 0, 0}) +
    Bytes({'A', 'B', 0, 0}) +                                    // name
    std::string("UXM-2516") + Bytes({0, 0, 0, 0}) +              // model
    Bytes({0, 0, 0, 0, 0, 0, 0, 0}) +                            // folding
    Bytes({'S', 'T', 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}) +      // start
    Bytes({'S', 'T', 3, 1, 0, 0, 80, 0, 0, 0, 2, 0, 0, 0,        // polyline
           40, 0, 0, 0, 40, 0, 20, 0}) +
    Bytes({'S', 'T', 1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}) +      // end
    Bytes({0xC0, 0, 0, 0x80, 20, 0, 0x20, 5, 0, 0x30, 5, 0, 0x70, 0, 5, 0xC0, 1, 0});

TEST_F(VectorTest, SmallPatternByteForByte) {
  PatternBuilder b;
  SmallPattern(b);
  std::string bytes;
  ASSERT_EQ(EncodeVector(b.doc, kVectorVdt, &bytes), 0);
  EXPECT_EQ(Hex(bytes), Hex(kSmallVdt));

  CSUBDoc back;
  VectorImportInfo info;
  ASSERT_EQ(DecodeVector(kSmallVdt, kVectorVdt, back, &info), 0);
  EXPECT_EQ(Describe(back), Describe(b.doc));
  EXPECT_STREQ(back.header.comment, "AB");
  EXPECT_STREQ(back.header.modelName, "UXM-2516");
  EXPECT_EQ(info.activeTension, 35);
  EXPECT_EQ(info.warningLevel, 0);
  EXPECT_TRUE(info.messages.empty());

  // The VD2 form: its magic, version 1.1 and 32-bit shape points.
  ASSERT_EQ(EncodeVector(b.doc, kVectorVd2, &bytes), 0);
  EXPECT_EQ(bytes.substr(0, 6), std::string("VEC2\x01\x01"));
  EXPECT_EQ(bytes.size(), kSmallVdt.size() + 8);
  ASSERT_EQ(DecodeVector(bytes, kVectorVd2, back, &info), 0);
  EXPECT_EQ(Describe(back), Describe(b.doc));
}

TEST_F(VectorTest, NameAndModelPartsPadToFourBytes) {
  struct Case {
    const char* comment;
    size_t nameLength;
  } cases[] = {{"", 4}, {"ABC", 4}, {"ABCD", 8}, {"ABCDEFG", 8}};
  for (const Case& c : cases) {
    PatternBuilder b;
    SmallPattern(b);
    std::snprintf(b.doc.header.comment, sizeof b.doc.header.comment, "%s", c.comment);
    std::string bytes;
    ASSERT_EQ(EncodeVector(b.doc, kVectorVdt, &bytes), 0);
    vec::Span in(bytes);
    EXPECT_EQ(in.U16(10) - in.U16(8), c.nameLength) << c.comment;
  }
  // A comment of 300 bytes keeps its first 255, or 254 when byte 254 is
  // the lead byte of a two-byte character.
  for (const bool lead : {false, true}) {
    PatternBuilder b;
    SmallPattern(b);
    std::memset(b.doc.header.comment, 'x', 256);
    b.doc.header.comment[256] = 0;
    if (lead) b.doc.header.comment[254] = static_cast<char>(0x82);
    std::string bytes;
    ASSERT_EQ(EncodeVector(b.doc, kVectorVdt, &bytes), 0);
    CSUBDoc back;
    ASSERT_EQ(DecodeVector(bytes, kVectorVdt, back, nullptr), 0);
    EXPECT_EQ(std::strlen(back.header.comment), lead ? 254u : 255u);
  }
}

TEST_F(VectorTest, MovesAtTheEdgesOfTheirRecord) {
  struct Case {
    int dx;
    int byte1, bits;
  } cases[] = {{511, 127, 3}, {-512, -128, 0}, {-1, -1, 3}, {0, 0, 0}, {4, 1, 0}};
  for (const Case& c : cases) {
    const vec::Record r = vec::MoveRecord(c.dx, 0, true, false);
    EXPECT_EQ(static_cast<int8_t>(r[1]), c.byte1) << c.dx;
    EXPECT_EQ((r[0] >> 2) & 3, c.bits) << c.dx;
  }
}

TEST_F(VectorTest, LengthsConvertByResolution) {
  // 50 um: one unit is 2; 10 um: one unit truncates to 0, ten units are 4.
  EXPECT_EQ(ToVectorUnits(1, 50), 2);
  EXPECT_EQ(ToVectorUnits(1, 10), 0);
  EXPECT_EQ(ToVectorUnits(10, 10), 4);
  EXPECT_EQ(ToVectorUnits(-3, 10), -1);
  EXPECT_EQ(FromVectorUnits(4, 10), 10);
}

// A pattern with one element of every shape kind and every command code.
void EveryKind(PatternBuilder& b) {
  UseModel(b.doc, "UXM", "UXM-2516", 100);
  b.DocCommand(kCmdSecondOrigin);
  b.DocCommand(kCmdExternalOutput, 9);
  CSewing* feed = b.Feed({{-50, 0}, {-100, 0}});
  feed->AttributeAs<CAtrGap>()->speed = 3;
  b.Command(feed, 0, kCmdPresserLiftFeed)->fourthValue = 3;
  b.Command(feed, 1, kCmdFeedSpeed, 7);
  b.Command(feed, 2, kCmdThicknessDetection, -7)->parameter2 = 2;

  CSewing* line = b.Polyline({{-100, 0}, {0, 60}, {80, 0}}, 20);
  line->AttributeAs<CAtrNormal>()->speed = 2000;
  const struct {
    int index, kind, parameter;
  } commands[] = {{0, kCmdClampReverse, 0}, {0, kCmdEasing, -5},
                  {1, kCmdThreadTrim, 0},   {1, kCmdStop, 2},
                  {2, kCmdPresserHeight, 200}, {2, kCmdSewingSpeed, 1200},
                  {3, kCmdOneRotation, 0},  {3, kCmdExternalInput, 4},
                  {4, kCmdDelay, 250},      {4, kCmdThirdTension, 0},
                  {5, kCmdColourChange, 3}, {5, kCmdMark1, 0},
                  {6, kCmdMark2, 0},        {6, kCmdActiveTension, -20},
                  {7, kCmdAreaDivision, 0}, {7, kCmdKnifeCentre, 0},
                  {8, kCmdKnifeCorner, 0},  {8, kCmdNeedleBarRotation, 90},
                  {9, kCmdPresserIncrement, 511}, {9, kCmdMachineStop, 3},
                  {10, kCmdActiveTension2, -512}, {10, kCmdOption1, 100},
                  {11, kCmdOption2, -1}};
  for (const auto& c : commands) b.Command(line, c.index, c.kind, c.parameter);
  line->chainHeads[1]->next->parameter2 = 3;  // the stop's second value
  b.Command(line, line->needleCount - 1, kCmdThreadTrim);

  b.Round(kShapeArc, {40, 0}, 40, 0, -90, 8);
  b.Round(kShapeCircle, {40, -80}, 40, 90, 450, 12);
  b.Spline({{40, -40}, {100, -60}, {160, -20}});

  // A compound curve: a line part, an arc part and a spline part.
  CShape* compound = b.AddShape(kShapeOpenCompound, {{160, -20}, {200, -20}, {200, 20},
                                                     {220, 40}, {240, 20}, {260, 40}, {280, 20}});
  compound->segmentTable = NewMltLine();
  compound->segmentTable->segmentCount = 3;
  compound->segmentTable->segmentKinds = {kSegmentPolyline, kSegmentArc, kSegmentSpline};
  compound->segmentTable->segmentCounts = {3, 2, 2};
  CAtrNormal* cn = NewAtrNormal();
  cn->pitch = 2000;
  b.AddElement(kSewNormal, cn,
               {{160, -20}, {180, -20}, {200, -20}, {200, 0}, {200, 20}, {214, 34}, {226, 34},
                {240, 20}, {262, 38}, {280, 20}},
               {0, 1, 0, 2, 0, 3, 3, 0, 10000, 0}, compound);

  // Zigzag and staggered sewing on polylines, both directions.
  for (int kind : {0, 1, 2}) {
    const IntPoint from = b.end();
    const IntPoint to{from.x + 60, from.y};
    CAtrJigzag* z = NewAtrJigzag();
    z->zigzagPitch = 2000;
    z->width = 3000;
    z->speed = 1500;
    z->direction = kind == 1 ? 0 : 1;
    z->staggerKind = kind;
    z->baseLine = kind == 2 ? 1 : 0;
    b.AddElement(kind == 0 ? kSewZigzag : kSewStaggered, z,
                 {from, {from.x + 20, from.y + 15}, {from.x + 40, from.y}, to}, {0, 1, 1, 0},
                 b.AddShape(kShapePolyline, {from, to}));
  }
  CSewing* points = b.Points({{b.end().x + 10, 5}, {b.end().x + 20, 0}}, 1800);
  points->noScaleFlag = 1;
}

TEST_F(VectorTest, EveryShapeKindAndCommandCodeRoundTrips) {
  PatternBuilder b;
  EveryKind(b);
  const std::string expected = Describe(b.doc);
  for (int format : {kVectorVdt, kVectorVd2}) {
    std::string bytes;
    ASSERT_EQ(EncodeVector(b.doc, format, &bytes), 0) << format;
    CSUBDoc back;
    VectorImportInfo info;
    ASSERT_EQ(DecodeVector(bytes, format, back, &info), 0) << format;
    EXPECT_EQ(info.warningLevel, 0);
    EXPECT_FALSE(info.mismatch);
    EXPECT_EQ(Describe(back), expected) << format;
    // Written again, the file is the same.
    std::string again;
    ASSERT_EQ(EncodeVector(back, format, &again), 0);
    EXPECT_EQ(Hex(again), Hex(bytes)) << format;
  }
}

TEST_F(VectorTest, FreeElementsKeepTheirStitches) {
  PatternBuilder b;
  UseModel(b.doc, "UXM", "UXM-2516", 100);
  CAtrSaten* satin = NewAtrSaten();
  satin->speed = 2000;
  b.AddElement(kSewSatin, satin, {{0, 0}, {10, 10}, {20, 0}, {30, 10}});
  // An edited circle: its stitches survive, its circle does not.
  CSewing* circle = b.Round(kShapeCircle, {30, 30}, 20, -90, 270, 8);
  circle->editState = 1;
  circle->steps.back().x += 3;
  b.Zigzag({70, 10}, 5, 4);  // no shape
  const auto drops = SewnDrops(b.doc);
  std::string bytes;
  ASSERT_EQ(EncodeVector(b.doc, kVectorVdt, &bytes), 0);
  CSUBDoc back;
  ASSERT_EQ(DecodeVector(bytes, kVectorVdt, back, nullptr), 0);
  EXPECT_EQ(SewnDrops(back), drops);
  for (const CSewing* s : back.sewingList) {
    EXPECT_EQ(s->kind, kSewPoint);
    EXPECT_EQ(s->sourceShape, nullptr);
  }
  EXPECT_EQ(back.sewingList.GetHead()->AttributeAs<CAtrPntSew>()->speed, 2000);
}

TEST_F(VectorTest, ElementsAwayFromTheLastEndGetAFeedAndTacksLeaveNoTrace) {
  PatternBuilder b;
  UseModel(b.doc, "UXM", "UXM-2516", 100);
  b.Polyline({{100, 0}, {140, 0}});                 // starts away from the origin
  CAtrPntSew* tack = NewAtrPntSew();
  b.AddElement(kSewTack, tack, {{140, 0}, {141, 0}, {140, 0}});
  b.Polyline({{140, 0}, {140, 40}});                // continues at the end
  std::string bytes;
  ASSERT_EQ(EncodeVector(b.doc, kVectorVdt, &bytes), 0);
  CSUBDoc back;
  ASSERT_EQ(DecodeVector(bytes, kVectorVdt, back, nullptr), 0);
  ASSERT_EQ(back.sewingList.GetCount(), 3);
  EXPECT_EQ(back.sewingList.GetHead()->kind, kSewFeed);
  // The tack's drops are gone.
  b.doc.sewingList.GetAt(b.doc.sewingList.FindIndex(1))->kind = kSewFeed;
  EXPECT_EQ(SewnDrops(back), SewnDrops(b.doc));
  // 100 units (400 in the file) at the feed pitch of 3 mm (120): four moves.
  int feedMoves = 0;
  vec::Span in(bytes);
  for (size_t at = in.U32(16) + 3; at + 3 <= bytes.size(); at += 3)
    if ((in.U8(at) & 0x80) == 0 && (in.U8(at) & 0x20) == 0) ++feedMoves;
  EXPECT_EQ(feedMoves, 4);
}

TEST_F(VectorTest, TwoElementsAtOneSpeedWriteOneSpeedRecord) {
  PatternBuilder b;
  UseModel(b.doc, "UXM", "UXM-2516", 100);
  b.Polyline({{0, 0}, {40, 0}}, 20, 1500);
  b.Polyline({{40, 0}, {40, 40}}, 20, 1500);
  std::string bytes;
  ASSERT_EQ(EncodeVector(b.doc, kVectorVdt, &bytes), 0);
  vec::Span in(bytes);
  int speedRecords = 0;
  for (size_t at = in.U32(16); at + 3 <= bytes.size(); at += 3)
    if (in.U8(at) & 0x80 && in.U8(at + 1) == 20) ++speedRecords;
  EXPECT_EQ(speedRecords, 1);
}

TEST_F(VectorTest, FineModelsReadBackTheirOwnExport) {
  // 10 um: steps shorter than a file unit. Absolute positions are converted,
  // so shape and needle points still agree and nothing becomes point sewing.
  PatternBuilder b;
  UseModel(b.doc, "TEN", "TEN-0101", 10);
  b.Polyline({{0, 0}, {33, 7}, {61, -5}, {100, 100}}, 7);
  std::string bytes;
  ASSERT_EQ(EncodeVector(b.doc, kVectorVdt, &bytes), 0);
  CSUBDoc back;
  VectorImportInfo info;
  ASSERT_EQ(DecodeVector(bytes, kVectorVdt, back, &info), 0);
  EXPECT_FALSE(info.mismatch);
  ASSERT_EQ(back.sewingList.GetCount(), 1);
  const CSewing* s = back.sewingList.GetHead();
  EXPECT_EQ(s->kind, kSewNormal);
  ASSERT_NE(s->sourceShape, nullptr);
  // Every point lies within one file unit (2.5 steps) of where it was.
  const auto before = SewnDrops(b.doc), after = SewnDrops(back);
  ASSERT_EQ(after.size(), before.size());
  for (size_t i = 0; i < after.size(); ++i) {
    EXPECT_LE(std::abs(after[i].first - before[i].first), 2);
    EXPECT_LE(std::abs(after[i].second - before[i].second), 2);
  }
  EXPECT_EQ(after.back(), std::make_pair(100, 100));
}

TEST_F(VectorTest, MismatchedNeedlesBecomePointSewingWithMessage452) {
  std::string bytes = kSmallVdt;
  // The vertex move (5,0) of the run becomes (5,1): the needle point no
  // longer lies on the shape's vertex.
  const size_t needles = 122;
  ASSERT_EQ(static_cast<uint8_t>(bytes[needles + 9]), 0x30);
  bytes[needles + 9] = 0x31;
  bytes[needles + 12] = static_cast<char>(0x73);  // and back: (0,19) ending at (10,5)
  bytes[needles + 14] = 4;
  CSUBDoc back;
  VectorImportInfo info;
  ASSERT_EQ(DecodeVector(bytes, kVectorVdt, back, &info), 0);
  EXPECT_TRUE(info.mismatch);
  ASSERT_EQ(info.messages, std::vector<int>{kVecMismatch});
  const CSewing* s = back.sewingList.GetHead();
  EXPECT_EQ(s->kind, kSewPoint);
  EXPECT_EQ(s->sourceShape, nullptr);
  EXPECT_NE(s->AttributeAs<CAtrPntSew>(), nullptr);
  for (int code : s->pointCodes) EXPECT_EQ(code, 0);
  // The shape stays, without sewing.
  ASSERT_EQ(back.shapeList.GetCount(), 1);
  EXPECT_EQ(back.shapeList.GetHead()->sewingCount, 0);
}

TEST_F(VectorTest, HeaderChecks) {
  struct Case {
    int format;
    size_t at;
    int value;
    int code;
    int warning;
  } cases[] = {
      {kVectorVd2, 0, 'K', kVecNotVector2, 0},  // a VDT read as VD2
      {kVectorVdt, 0, 'V', kVecNotVector, 0},
      {kVectorVdt, 4, 2, kVecNotVector, 0},
      {kVectorVdt, 5, 5, 0, 2},                 // level 5 reads as level 4
      {kVectorVdt, 6, 201, kVecDataFault, 0},
      {kVectorVdt, 7, 201, kVecDataFault, 0},
      {kVectorVdt, 47, 101, kVecDataFault, 0},
      {kVectorVdt, 47, 0x9C, 0, 0},             // -100
      {kVectorVdt, 10, 200, kVecModelRead, 0},  // model part beyond the file
  };
  for (const Case& c : cases) {
    std::string bytes = kSmallVdt;
    bytes[c.at] = static_cast<char>(c.value);
    CSUBDoc back;
    VectorImportInfo info;
    EXPECT_EQ(DecodeVector(bytes, c.format, back, &info), c.code) << c.at << " " << c.value;
    if (c.code == 0) {
      EXPECT_EQ(info.warningLevel, c.warning);
      EXPECT_EQ(info.versionLevel, 4);
    }
  }
  CSUBDoc back;
  EXPECT_EQ(DecodeVector(kSmallVdt.substr(0, 47), kVectorVdt, back, nullptr), kVecHeaderRead);
  for (size_t cut : {60u, 70u, 100u, 125u, 134u})
    EXPECT_NE(DecodeVector(kSmallVdt.substr(0, cut), kVectorVdt, back, nullptr), 0) << cut;
}

TEST_F(VectorTest, PresserHeightOfVersionOnePointOneIsZero) {
  PatternBuilder b;
  SmallPattern(b);
  b.doc.header.presserHeightBase = 77;
  std::string bytes;
  ASSERT_EQ(EncodeVector(b.doc, kVectorVd2, &bytes), 0);
  EXPECT_EQ(static_cast<uint8_t>(bytes[46]), 77);
  CSUBDoc back;
  VectorImportInfo info;
  ASSERT_EQ(DecodeVector(bytes, kVectorVd2, back, &info), 0);
  EXPECT_EQ(info.presserHeight, 0);
  ASSERT_EQ(EncodeVector(b.doc, kVectorVdt, &bytes), 0);
  ASSERT_EQ(DecodeVector(bytes, kVectorVdt, back, &info), 0);
  EXPECT_EQ(info.presserHeight, 77);
}

TEST_F(VectorTest, ModelNamesWithoutTheirSeries) {
  std::string bytes = kSmallVdt;
  bytes.replace(52, 12, std::string("ZW7342\0\0\0\0\0\0", 12));
  CSUBDoc back;
  ASSERT_EQ(DecodeVector(bytes, kVectorVdt, back, nullptr), 0);
  EXPECT_STREQ(back.header.modelName, "ZW-7342");
  bytes.replace(52, 12, std::string("ZW-7342\0\0\0\0\0", 12));
  ASSERT_EQ(DecodeVector(bytes, kVectorVdt, back, nullptr), 0);
  EXPECT_STREQ(back.header.modelName, "ZW-7342");
  bytes.replace(52, 12, std::string("ZW9999\0\0\0\0\0\0", 12));
  EXPECT_EQ(DecodeVector(bytes, kVectorVdt, back, nullptr), kVecModelUnknown);
}

TEST_F(VectorTest, ReaderCorrections) {
  // A second origin (code 2) after the first needle drop is dropped with
  // warning level 1; a code above 30 is skipped with the same warning.
  for (int code : {2, 31}) {
    std::string bytes = kSmallVdt;
    bytes.insert(122 + 9, Bytes({0x80, code, 0}));
    CSUBDoc back;
    VectorImportInfo info;
    ASSERT_EQ(DecodeVector(bytes, kVectorVdt, back, &info), 0);
    EXPECT_EQ(info.warningLevel, 1);
    EXPECT_EQ(info.messages, std::vector<int>{kVecDataFault});
    EXPECT_EQ(back.commandList.GetCount(), 0);
  }
  // Level 1: a sewing-speed record between moves sets the element's speed
  // and makes no command; at level 4 it is a command and the element keeps
  // the speed it started with.
  for (const int level : {1, 4}) {
    std::string bytes = kSmallVdt;
    bytes[5] = static_cast<char>(level);
    bytes.insert(122 + 9, Bytes({0x80, 20, 12}));
    CSUBDoc back;
    VectorImportInfo info;
    ASSERT_EQ(DecodeVector(bytes, kVectorVdt, back, &info), 0);
    EXPECT_EQ(info.versionLevel, level);
    EXPECT_EQ(back.commandList.GetCount(), level == 1 ? 0 : 1);
    EXPECT_EQ(back.sewingList.GetHead()->AttributeAs<CAtrNormal>()->speed, level == 1 ? 1200 : 0);
  }
  // A code without a command kind fails the import.
  std::string bytes = kSmallVdt;
  bytes.insert(122 + 9, Bytes({0x80, 1, 0}));
  CSUBDoc back;
  EXPECT_EQ(DecodeVector(bytes, kVectorVdt, back, nullptr), kVecCommandKind);
}

// A compound curve whose first segment has no needle drop: that segment
// becomes a feed and its shape goes, and the next segment of the curve
// starts a curve of its own instead of reading the shape that went (the
// reader crashed on this file; the VD2 form takes the same path).
std::string CurveWithoutDropsFirst(int format) {
  const bool vdt = format == kVectorVdt;
  auto point = [&](int x, int y) {
    return vdt ? Bytes({x & 0xFF, x >> 8, y & 0xFF, y >> 8})
               : Bytes({x & 0xFF, x >> 8, 0, 0, y & 0xFF, y >> 8, 0, 0});
  };
  const int needleAt = vdt ? 136 : 144;
  return std::string(vdt ? "KVEC" : "VEC2") +
         Bytes({1, vdt ? 4 : 1, 35, 0, 48, 0, 52, 0, 64, 0, 72, 0, needleAt, 0, 0, 0,
                0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 20, 0, 0, 0,
                40, 0, 0, 0, 0, 0, 0, 0, 25, 0, 0, 0}) +
         Bytes({'A', 'B', 0, 0}) + std::string("UXM-2516") + Bytes({0, 0, 0, 0}) +
         Bytes({0, 0, 0, 0, 0, 0, 0, 0}) +
         Bytes({'S', 'T', 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}) +
         Bytes({'S', 'T', 3, 1, 0, 1, 80, 0, 0, 0, 1, 0, 0, 0}) + point(40, 0) +  // curve, first
         Bytes({'S', 'T', 3, 1, 0, 3, 80, 0, 0, 0, 1, 0, 0, 0}) + point(0, 20) +  // curve, last
         Bytes({'S', 'T', 1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}) +
         Bytes({0xC0, 0, 0, 0x40, 10, 0, 0x70, 0, 5, 0xC0, 1, 0});
}

TEST_F(VectorTest, CurveWhoseFirstSegmentHasNoDropReadsAsFeedAndLine) {
  for (const int format : {kVectorVdt, kVectorVd2}) {
    SCOPED_TRACE(format);
    CSUBDoc back;
    VectorImportInfo info;
    ASSERT_EQ(DecodeVector(CurveWithoutDropsFirst(format), format, back, &info), 0);
    ASSERT_EQ(back.sewingList.GetCount(), 2);
    EXPECT_EQ(back.sewingList.GetHead()->kind, kSewFeed);
    EXPECT_EQ(back.sewingList.GetHead()->sourceShape, nullptr);
    const CSewing* line = back.sewingList.GetTail();
    ASSERT_NE(line->sourceShape, nullptr);
    EXPECT_EQ(back.shapeList.GetCount(), 1);
    EXPECT_EQ(SewnDrops(back), (std::vector<std::pair<int, int>>{{10, 0}, {10, 5}}));
    back.DeleteContents();
  }
}

TEST_F(VectorTest, AnElementOutsideThePitchRangeGivesItsMoveToTheFeed) {
  PatternBuilder b;
  UseModel(b.doc, "UXM", "UXM-2516", 100);
  b.Feed({{0, 40}});
  b.Polyline({{0, 40}, {40, 40}});
  b.Polyline({{40, 40}, {80, 40}});
  std::string bytes;
  ASSERT_EQ(EncodeVector(b.doc, kVectorVdt, &bytes), 0);
  // The first polyline's pitch field becomes 600 (15 mm, above 12.7).
  vec::Span in(bytes);
  const size_t second = in.U16(14) + 14 + (14 + 4);
  ASSERT_EQ(bytes.substr(second, 3), std::string("ST\x03"));
  bytes[second + 6] = static_cast<char>(600 & 0xFF);
  bytes[second + 7] = static_cast<char>(600 >> 8);
  CSUBDoc back;
  VectorImportInfo info;
  ASSERT_EQ(DecodeVector(bytes, kVectorVdt, back, &info), 0);
  EXPECT_EQ(info.warningLevel, 1);
  ASSERT_EQ(back.sewingList.GetCount(), 2);
  EXPECT_EQ(back.sewingList.GetHead()->kind, kSewFeed);
  EXPECT_EQ(PatternEnd(back), (IntPoint{80, 40}));
  EXPECT_EQ(SewnDrops(back), (std::vector<std::pair<int, int>>{{40, 40}, {60, 40}, {80, 40}}));
}

TEST_F(VectorTest, JoiningAdjacentElementsOfEqualAttributes) {
  PatternBuilder b;
  UseModel(b.doc, "UXM", "UXM-2516", 100);
  b.Polyline({{0, 0}, {40, 0}}, 20, 1500);
  CSewing* second = b.Polyline({{40, 0}, {40, 40}}, 20, 1500);
  b.Command(second, 1, kCmdThreadTrim);
  b.Polyline({{40, 40}, {0, 40}}, 20, 2000);  // another speed: stays apart
  std::string bytes;
  ASSERT_EQ(EncodeVector(b.doc, kVectorVdt, &bytes), 0);
  const int saved = g_VdtJoinElements;
  for (const int join : {0, 1}) {
    g_VdtJoinElements = join;
    CSUBDoc back;
    ASSERT_EQ(DecodeVector(bytes, kVectorVdt, back, nullptr), 0);
    EXPECT_EQ(SewnDrops(back), SewnDrops(b.doc));
    EXPECT_EQ(CommandsWithPlaces(back), CommandsWithPlaces(b.doc));
    ASSERT_EQ(back.sewingList.GetCount(), join ? 2 : 3);
    EXPECT_EQ(back.shapeList.GetCount(), join ? 2 : 3);
    if (join) {
      const CSewing* joined = back.sewingList.GetHead();
      EXPECT_EQ(joined->needleCount, 5);
      EXPECT_EQ(joined->pointCodes, (std::vector<int32_t>{0, 1, 0, 2, 0}));
      EXPECT_EQ(joined->chainNeedleIndexes, std::vector<int32_t>{3});
      EXPECT_EQ(joined->chainHeads[0]->owner, joined);
      EXPECT_EQ(joined->sourceShape->pointCount, 3);
    }
  }
  g_VdtJoinElements = saved;
}

TEST_F(VectorTest, ExportRefusals) {
  // No sewing element: refused, nothing a reader could not take back.
  CSUBDoc empty;
  empty.OnNewDocument();
  UseModel(empty, "UXM", "UXM-2516", 100);
  std::string bytes;
  EXPECT_EQ(EncodeVector(empty, kVectorVdt, &bytes), kVecNoSewing);
  // A needle step beyond 12.8 mm has no record: refused, never wrapped.
  PatternBuilder b;
  UseModel(b.doc, "UXM", "UXM-2516", 100);
  CAtrPntSew* a = NewAtrPntSew();
  b.AddElement(kSewPoint, a, {{0, 0}, {128, 0}});
  EXPECT_EQ(EncodeVector(b.doc, kVectorVdt, &bytes), kVecExtentLimit);
  // A jump of more than 819 mm has no 16-bit shape point in a VDT file; a
  // VD2 file holds it.
  PatternBuilder far;
  UseModel(far.doc, "UXM", "UXM-2516", 100);
  far.Polyline({{9000, 0}, {9010, 0}});
  EXPECT_EQ(EncodeVector(far.doc, kVectorVdt, &bytes), kVecExtentLimit);
  EXPECT_EQ(EncodeVector(far.doc, kVectorVd2, &bytes), 0);
  // One unit less fits.
  PatternBuilder c;
  UseModel(c.doc, "UXM", "UXM-2516", 100);
  c.AddElement(kSewPoint, NewAtrPntSew(), {{0, 0}, {127, 0}});
  EXPECT_EQ(EncodeVector(c.doc, kVectorVdt, &bytes), 0);
}

TEST_F(VectorTest, PatternCommandsStayAtPatternLevel) {
  PatternBuilder b;
  SmallPattern(b);
  b.DocCommand(kCmdSecondOrigin);
  b.DocCommand(kCmdColourChange, 2);
  std::string bytes;
  ASSERT_EQ(EncodeVector(b.doc, kVectorVdt, &bytes), 0);
  CSUBDoc back;
  ASSERT_EQ(DecodeVector(bytes, kVectorVdt, back, nullptr), 0);
  ASSERT_NE(back.header.docCommandHead, nullptr);
  EXPECT_EQ(back.header.docCommandHead->kind, kCmdSecondOrigin);
  EXPECT_EQ(back.header.docCommandHead->owner, nullptr);
  EXPECT_EQ(back.header.docCommandHead->next->kind, kCmdColourChange);
  EXPECT_TRUE(back.sewingList.GetHead()->chainHeads.empty());
}

// The folding part: a file's part goes out again as it came in (its head
// names the type it was written with); without one, the model's
// folding-information file gives the block, zero-filled; without that
// file, an empty part.
TEST_F(VectorTest, FoldingPartGoesOutAsItCameIn) {
  const auto folder = MakeTempFolder("sq5_folding");
  ASSERT_FALSE(folder.empty());
  MachineModelRecord& model = table_[FindModelByName("UXM-2516")];
  model.foldInfoNumber = 3;
  const std::string foldFile = (folder / "fold.bin").string();
  std::snprintf(model.foldInfoFile, sizeof model.foldInfoFile, "%s", foldFile.c_str());
  auto foldingOf = [](const std::string& bytes) {
    const size_t at = static_cast<uint8_t>(bytes[12]) | static_cast<uint8_t>(bytes[13]) << 8;
    const size_t end = static_cast<uint8_t>(bytes[14]) | static_cast<uint8_t>(bytes[15]) << 8;
    return bytes.substr(at, end - at);
  };
  PatternBuilder b;
  SmallPattern(b);
  std::string bytes;
  // No file of the model: an empty part.
  ASSERT_EQ(EncodeVector(b.doc, kVectorVdt, &bytes), 0);
  EXPECT_EQ(Hex(foldingOf(bytes)), Hex(std::string(8, '\0')));
  // The model's file, shorter than the block: zero-filled, with the model's
  // type in the head.
  { std::ofstream(foldFile, std::ios::binary) << "FOLD"; }
  ASSERT_EQ(EncodeVector(b.doc, kVectorVdt, &bytes), 0);
  std::string block = std::string("FOLD") + std::string(252, '\0');
  EXPECT_EQ(Hex(foldingOf(bytes)), Hex(Bytes({3, 1, 0, 1, 0, 0, 0, 0}) + block));
  // A file whose part names another type: read and written back as it was.
  std::string theirs = bytes;
  const size_t at = static_cast<uint8_t>(theirs[12]);
  theirs[at] = 9;
  theirs[at + 8] = 'X';
  CSUBDoc back;
  ASSERT_EQ(DecodeVector(theirs, kVectorVdt, back, nullptr), 0);
  std::filesystem::remove(foldFile);
  ASSERT_EQ(EncodeVector(back, kVectorVdt, &bytes), 0);
  EXPECT_EQ(Hex(foldingOf(bytes)), Hex(foldingOf(theirs)));
  std::filesystem::remove_all(folder);
}

// An element outside the model's edit area asks once (confirmation 43);
// Cancel writes nothing.
TEST_F(VectorTest, EditAreaQuestionBeforeExport) {
  MachineModelRecord& model = table_[FindModelByName("UXM-2516")];
  // 0.1 mm model: 2 mm each way around the origin.
  model.editArea[0] = -2000;
  model.editArea[1] = 2000;
  model.editArea[2] = 2000;
  model.editArea[3] = -2000;
  PatternBuilder b;
  SmallPattern(b);  // reaches 1 mm
  b.Polyline({{0, 0}, {30, 0}});
  b.Polyline({{30, 0}, {40, 0}});
  std::vector<int> asked;
  int answer = 0;  // 1 OK, 0 Cancel
  sq5_test::ScriptedUser user;
  user.confirm = [&](int confirmation, int) {
    asked.push_back(confirmation);
    return answer == 1 ? sq5::kIdOk : sq5::kIdCancel;
  };
  std::string bytes;
  answer = 0;
  EXPECT_EQ(EncodeVector(b.doc, kVectorVdt, &bytes), kFileCancelled);
  EXPECT_EQ(asked, std::vector<int>{43});
  asked.clear();
  answer = 1;
  EXPECT_EQ(EncodeVector(b.doc, kVectorVdt, &bytes), 0);
  EXPECT_EQ(asked, std::vector<int>{43});  // once for both elements outside
}

// Read through the format registry (as the editor opens a file): the
// file's model becomes the target model, and what the reader corrected is
// handed over to be shown after the pattern.
TEST_F(VectorTest, RegistryReadHandsOverNoticesAndTheModel) {
  const auto folder = MakeTempFolder("sq5_vector_notice");
  ASSERT_FALSE(folder.empty());
  RegisterVectorFormats();
  std::string bytes = kSmallVdt;
  bytes.insert(122 + 9, Bytes({0x80, 31, 0}));  // a code above 30: corrected
  const std::string path = (folder / "p.VDT").string();
  { std::ofstream(path, std::ios::binary) << bytes; }
  const FileFormat* format = FindFileFormat(path);
  ASSERT_NE(format, nullptr);
  std::vector<FileNotice> notices;
  FileFormatOptions options;
  options.notices = &notices;
  g_TargetModelIndex = -1;
  CSUBDoc doc;
  ASSERT_EQ(format->read(path, doc, options), 0);
  ASSERT_EQ(notices.size(), 1u);
  EXPECT_EQ(notices[0].message, kVecDataFault);
  EXPECT_EQ(g_TargetModelIndex, FindModelByName("UXM-2516"));
  std::filesystem::remove_all(folder);
}

// The speed warnings of the reader are the confirmation table's texts,
// shown as plain messages; the writer puts no speed record where the
// reader warns of one: the pattern's own chain (whose sewing speed the
// reader would take as the first run's, a feed's) and a run of the other
// kind.
TEST_F(VectorTest, SpeedWarningsCarryTheConfirmationTextsAndTheWriterGivesNone) {
  RegisterVectorFormats();
  std::string error;
  ASSERT_TRUE(ActiveLanguageLibrary().Load(SQ5_BINARY_DIR "/bin/SQ-5_ENG.rcc", &error)) << error;
  ASSERT_EQ(LoadMessageTables(), 0);
  CSUBDoc doc;
  doc.OnNewDocument();
  ASSERT_EQ(ReadPatternDocument(SQ5_SOURCE_DIR "/tests/fixtures/documents/golden_v6.sqd", doc, {}), 0);
  ASSERT_EQ(doc.sewingList.GetHead()->kind, kSewFeed);
  ASSERT_NE(doc.header.docCommandHead->next, nullptr);
  ASSERT_EQ(doc.header.docCommandHead->next->kind, kCmdSewingSpeed);
  // A sewing speed and a feed speed where the reader makes none.
  CSewing* feed = doc.sewingList.GetHead();
  CSewing* sewing = nullptr;
  for (CSewing* e : doc.sewingList)
    if (sewing == nullptr && e->kind == kSewNormal) sewing = e;
  ASSERT_NE(sewing, nullptr);
  for (auto [element, kind] : {std::pair{feed, kCmdSewingSpeed}, std::pair{sewing, kCmdFeedSpeed}}) {
    CMachine* c = NewMachine();
    c->flag = 1;
    c->kind = static_cast<uint8_t>(kind);
    c->parameter1 = 20;
    c->owner = element;
    c->needleIndex = 1;
    element->chainHeads.push_back(c);
    element->chainNeedleIndexes.push_back(1);
    ++element->commandPointCount;
    doc.commandList.AddTail(c);
  }
  const int model = FindModelByName("UXM-2516");
  for (const int format : {kVectorVdt, kVectorVd2}) {
    std::string bytes;
    ASSERT_EQ(EncodeVector(doc, format, &bytes, model), 0);
    CSUBDoc back;
    VectorImportInfo info;
    ASSERT_EQ(DecodeVector(bytes, format, back, &info), 0);
    EXPECT_EQ(info.warningLevel, 0) << format;
    EXPECT_TRUE(info.messages.empty() && info.confirmations.empty()) << format;
  }
  // The file with a sewing-speed record before the first feed's own speed
  // record, as an earlier writer made it.
  std::string bytes;
  ASSERT_EQ(EncodeVector(doc, kVectorVdt, &bytes, model), 0);
  const size_t needles = vec::Span(bytes).U32(16);
  size_t at = needles + 3;
  while (at + 3 <= bytes.size() && !(uint8_t(bytes[at]) == 0x80 && bytes[at + 1] == 21)) at += 3;
  ASSERT_LT(at, bytes.size());
  bytes.insert(at, Bytes({0x80, 20, 18}));
  const auto folder = MakeTempFolder("sq5_vector_speed");
  const std::string path = (folder / "speed.VDT").string();
  { std::ofstream(path, std::ios::binary) << bytes; }
  std::vector<FileNotice> notices;
  FileFormatOptions options;
  options.notices = &notices;
  CSUBDoc back;
  ASSERT_EQ(FindFileFormat(path)->read(path, back, options), 0);
  ASSERT_EQ(notices.size(), 1u);
  EXPECT_EQ(notices[0].message, kMsgOwnText);
  EXPECT_EQ(notices[0].text, "A sewing-speed command appeared in the middle of a feed.");
  EXPECT_EQ(notices[0].text, GetConfirmText(kConfirmSewingSpeedInFeed));
  std::filesystem::remove_all(folder);
  ResetMessageTables();
}

TEST_F(VectorTest, ConverterReadsAndWritesVectorFiles) {
  const auto folder = MakeTempFolder("sq5_vector");
  ASSERT_FALSE(folder.empty());
  PatternBuilder b;
  EveryKind(b);
  ASSERT_EQ(WritePatternDocument((folder / "a.sqd").string(), b.doc, {}), 0);
  auto convert = [&](const std::string& arguments) {
    return RunProgramIn(folder, "/bin/sh",
                        {"-c", SQ5_BINARY_DIR "/bin/sq5-convert " + arguments + " 2>err.txt"});
  };
  ASSERT_EQ(convert("a.sqd a.VDT"), 0);
  ASSERT_EQ(convert("a.VDT b.vd2"), 0);
  ASSERT_EQ(convert("b.vd2 c.sqd"), 0);
  CSUBDoc back;
  ASSERT_EQ(ReadPatternDocument((folder / "c.sqd").string(), back, {}), 0);
  EXPECT_EQ(Describe(back), Describe(b.doc));
  // A VD2 file named .VDT is refused with the system's message.
  ASSERT_EQ(convert("b.vd2 wrong.VDT"), 0);
  std::filesystem::rename(folder / "b.vd2", folder / "x.VDT");
  EXPECT_EQ(convert("x.VDT d.sqd"), 1);
  std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace sq5test
