// The DAT writer: a golden text for a pattern of every kind of element, the
// round trips through the reader and the converter tool, and the rate words
// that must read back as the codes they were written from.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "app/document_dump.h"
#include "common/run_program.h"
#include "dat_test_support.h"
#include "exchange/dat_text.h"
#include "kernel/arcs.h"
#include "kernel/outline_drops.h"

namespace sq5test {
namespace {

// A pattern with a line, an arc, a circle, a spline, a compound curve,
// feeds, an end back-tack and commands.
void BuildGoldenPattern(PatternBuilder& b) {
  b.DocCommand(kCmdStop);
  b.Feed({{100, 0}});
  CSewing* line = b.Polyline({{100, 0}, {160, 0}, {160, 40}}, 20, 1500);
  b.Command(line, 0, kCmdColourChange, 2);
  // End back-tack over the last three stitches of the line.
  std::vector<IntPoint> back{{160, 40}, {160, 20}, {160, 0}, {140, 0}};
  CAtrPntSew* tack = NewAtrPntSew();
  tack->backTackCount = 3;
  CSewing* t = b.AddElement(kSewBackTack, tack, back);
  t->backTackFlags = 2;
  t->baseElement = line;
  line->backTackFlags = 2;
  b.Command(t, 3, kCmdThreadTrim);
  b.Command(t, 3, kCmdDelay, 12);
  b.Feed({{200, 0}});
  b.Round(kShapeArc, IntPoint{250, 0}, 50, 180, 0, 8);
  // A circle through three points of radius 50 about (350, 0).
  {
    std::vector<IntPoint> needles;
    std::vector<int32_t> codes;
    for (int i = 0; i <= 16; ++i) {
      const double a = M_PI - i * 2 * M_PI / 16;
      needles.push_back(IntPoint{static_cast<int32_t>(std::lround(350 + 50 * std::cos(a))),
                                 static_cast<int32_t>(std::lround(50 * std::sin(a)))});
      codes.push_back(i == 0 || i == 16 ? 0 : 1);
    }
    needles.back() = needles.front();
    CShape* circle = b.AddShape(kShapeCircle, {{300, 0}, {350, 50}, {400, 0}});
    CAtrNormal* a = NewAtrNormal();
    a->pitch = 2000;
    b.AddElement(kSewNormal, a, needles, codes, circle);
  }
  b.Spline({{300, 0}, {320, 30}, {340, 0}, {360, 30}});
  // A compound curve: a line segment, then an arc segment.
  {
    CShape* shape = b.AddShape(kShapeOpenCompound, {{360, 30}, {400, 30}, {420, 50}, {440, 30}});
    CMltLine* table = NewMltLine();
    table->segmentCount = 2;
    table->segmentKinds = {1, 3};
    table->segmentCounts = {2, 2};
    shape->segmentTable = table;
    CAtrNormal* a = NewAtrNormal();
    a->pitch = 2000;
    b.AddElement(kSewNormal, a, {{360, 30}, {380, 30}, {400, 30}, {420, 50}, {440, 30}},
                 {0, 1, 0, 2, 0}, shape);
  }
  CSewing* points = b.Points({{450, 30}, {460, 40}}, 900);
  b.Command(points, 2, kCmdExternalOutput, 7);
  b.Command(points, 2, kCmdKnifeCorner);
}

const char kGoldenText[] =
    "\t%\r\n"
    "N00001\tG71 G90 M60 P1 X35\r\n"
    "N00010\tM22\r\n"
    "N00020\tG00 X10.000 Y0.000\r\n"
    "N00030\tG69 X2.000 G01 X16.000 Y0.000 S1500 T2 X16.000 Y4.000\r\n"
    "N00040\tM26 X3\r\n"
    "N00050\tM20\r\n"
    "N00060\tG04 X1200\r\n"
    "N00070\tG00 X20.000 Y0.000\r\n"
    "N00080\tG69 X2.000 G02 X30.000 Y0.000 I25.000 J0.000 X40.000 Y0.000 I35.000 J0.000"
    " X30.000 Y0.000 I35.000 J0.000\r\n"
    "N00090\tG69 X2.000 G26 X32.000 Y3.000 X34.000 Y0.000 X36.000 Y3.000\r\n"
    "N00100\tG69 X2.000 G01 X40.000 Y3.000\r\n"
    "N00110\tG69 X2.000 G02 X44.000 Y3.000 I42.000 J3.000\r\n"
    "N00120\tM25 X45.000 Y3.000 S900 X46.000 Y4.000\r\n"
    "N00130\tG38 X7\r\n"
    "N00140\tM75 X2\r\n"
    "N00150\tM02\r\n";

TEST_F(DatTest, GoldenTextOfEveryKindOfElement) {
  PatternBuilder b;
  BuildGoldenPattern(b);
  b.doc.header.resolution = 100;
  b.doc.header.activeTensionBase = 35;
  EXPECT_EQ(Write(b.doc), kGoldenText);
  EXPECT_TRUE(notices.empty());
}

// The text read and written again is the same text, and the pattern read
// from it again has the same elements and commands.
TEST_F(DatTest, WriteThenReadGivesTheSameElements) {
  CSUBDoc first;
  first.OnNewDocument();
  ASSERT_EQ(Read(kGoldenText, first), 0);
  const std::string again = Write(first);
  EXPECT_EQ(again, kGoldenText);
  CSUBDoc second;
  second.OnNewDocument();
  ASSERT_EQ(Read(again, second), 0);
  EXPECT_EQ(DescribeElements(first), DescribeElements(second));
  EXPECT_EQ(SewnDrops(first), SewnDrops(second));
  // The back-tack and the point sewing read back as they stood.
  const std::vector<std::string> read = DescribeElements(first);
  EXPECT_NE(std::find(read.begin(), read.end(), "8/0 n4 160,40 140,0 s0 p3 t2"), read.end())
      << Joined(read);
  EXPECT_NE(std::find(read.begin(), read.end(), "2/0 n3 440,30 460,40 s900 p0 t0"), read.end())
      << Joined(read);
}

// An arc so flat that the middle point the reader makes of its centre, in
// whole units, lies on its chord cannot be sewn again from the centre: it
// is written as its needle points, which read back with the same drops.
// (A 2.2 mm arc of a 12.6 mm radius, which the reader gets from an arc
// whose end lies off its circle.)
TEST_F(DatTest, ArcTheReaderCannotMakeAgainIsWrittenAsItsNeedlePoints) {
  CSUBDoc first;
  first.OnNewDocument();
  ASSERT_EQ(Read("%\r\nN1 G71 G91\r\nN2 G69 X2.000 G03 X2.0 Y1.0 I0.0 J1.0\r\nN3 M02\r\n", first), 0);
  ASSERT_EQ(DescribeElements(first), (std::vector<std::string>{"3/3 n3 0,0 20,10 s0 p2000 t0"}));
  const std::string text = Write(first);
  EXPECT_NE(text.find("M25 X1.000 Y0.500 X2.000 Y1.000"), std::string::npos) << text;
  CSUBDoc second;
  second.OnNewDocument();
  ASSERT_EQ(Read(text, second), 0) << text;
  EXPECT_EQ(SewnDrops(second), SewnDrops(first));
}

// Feed speed codes are written rounded, so every code reads back as itself
// at every resolution.
TEST_F(DatTest, EveryFeedSpeedCodeReadsBackAsItself) {
  for (const char* model : {"UXM-2516", "QJ-0502", "KFN-2630"}) {
    for (int code = 1; code <= 49; ++code) {
      PatternBuilder b;
      CSewing* feed = b.Feed({{100, 0}});
      feed->AttributeAs<CAtrGap>()->speed = code;
      b.Polyline({{100, 0}, {140, 0}});
      const MachineModelRecord* record = GetModelRecord(FindModelByName(model));
      b.doc.header.resolution = static_cast<int32_t>(std::lround(record->resolution * 1000.0));
      std::string text;
      ASSERT_EQ(WriteStandardFormat(b.doc, 410, record, &text), 0) << model << " " << code;
      CSUBDoc back;
      back.OnNewDocument();
      ASSERT_EQ(Read(text, back, model), 0) << model << " " << code << "\n" << text;
      EXPECT_EQ(back.sewingList.GetHead()->AttributeAs<CAtrGap>()->speed, code)
          << model << "\n" << text;
    }
  }
}

// A feed speed other than the top one and a sewing speed below the
// maximum keep the points of a motion in one block.
TEST_F(DatTest, RateWordsDoNotSplitTheOtherMotionsBlocks) {
  PatternBuilder b;
  CSewing* feed = b.Feed({{100, 0}, {100, 100}});
  feed->AttributeAs<CAtrGap>()->speed = 23;
  b.Polyline({{100, 100}, {200, 100}, {200, 200}, {300, 200}}, 20, 1200);
  b.Feed({{400, 0}, {500, 0}});
  b.doc.header.resolution = 100;
  b.doc.header.feedSpeedDefault = 30;
  const std::string text = Write(b.doc);
  EXPECT_EQ(text,
            "\t%\r\n"
            "N00001\tG71 G90 M60 P1 X0\r\n"
            "N00010\tG00 X10.000 Y0.000 F230 X10.000 Y10.000\r\n"
            "N00020\tG69 X2.000 G01 X20.000 Y10.000 S1200 X20.000 Y20.000 X30.000 Y20.000\r\n"
            "N00030\tG00 X40.000 Y0.000 X50.000 Y0.000\r\n"
            "N00040\tM02\r\n");
}

// Each arc is written with the code of its own direction, so an element
// that turns one way and then the other reads back with the same shape.
TEST_F(DatTest, ArcsAreWrittenInTheirOwnDirection) {
  PatternBuilder b;
  CShape* shape = b.AddShape(kShapeArc, {{0, 0}, {50, 50}, {100, 0}, {150, -50}, {200, 0}});
  CAtrNormal* a = NewAtrNormal();
  a->pitch = 2000;
  b.AddElement(kSewNormal, a, {{0, 0}, {50, 50}, {100, 0}, {150, -50}, {200, 0}}, {0, 1, 0, 2, 0},
               shape);
  b.doc.header.resolution = 100;
  const std::string text = Write(b.doc);
  EXPECT_NE(text.find("G02 X10.000 Y0.000 I5.000 J0.000\r\nN00020\tG69 X2.000 G03 X20.000 Y0.000 I15.000 J0.000"),
            std::string::npos)
      << text;
  CSUBDoc back;
  back.OnNewDocument();
  ASSERT_EQ(Read(text, back), 0);
  ASSERT_EQ(back.shapeList.GetCount(), 1);
  EXPECT_EQ(AbsoluteShapePoints(*back.shapeList.GetHead()), AbsoluteShapePoints(*shape));
}

// Normal sewing on a circle or an arc (a chain of arcs) through points at
// the given angles (degrees) about centre, sewn as the editor sews it for
// the model: the kernel's needle drops at the pitch with the model's
// division.
CSewing* SewnRound(PatternBuilder& b, const MachineModelRecord& model, uint8_t shapeKind, IntPoint centre,
                   int radius, const std::vector<double>& degrees, int pitchMicrons) {
  std::vector<IntPoint> v, moves;
  for (double d : degrees) {
    v.push_back(IntPoint{centre.x + static_cast<int32_t>(std::lround(radius * std::cos(d * M_PI / 180))),
                         centre.y + static_cast<int32_t>(std::lround(radius * std::sin(d * M_PI / 180)))});
    moves.push_back(v.size() == 1 ? v[0] : IntPoint{v.back().x - v[v.size() - 2].x, v.back().y - v[v.size() - 2].y});
  }
  const double pitch = pitchMicrons / (model.resolution * 1000.0);
  const int mode = model.pitchDivisionMode, division = mode == 1 ? 0 : model.pitchDivisionCount;
  std::vector<IntPoint> out(kNeedleBufferSize);
  std::vector<int> codes(kNeedleBufferSize);
  int n = 0;
  EXPECT_EQ(GenerateArcNeedleDrops(shapeKind == kShapeCircle ? 0 : 1, &pitch, static_cast<int>(moves.size()),
                                   moves.data(), kMaxNeedleMoves, &n, out.data(), codes.data(), mode, division),
            kKernelOk);
  std::vector<IntPoint> needles{v[0]};
  std::vector<int32_t> needleCodes{0};
  for (int i = 0; i < n; ++i) {
    if (out[i] == IntPoint{0, 0}) continue;
    needles.push_back(IntPoint{needles.back().x + out[i].x, needles.back().y + out[i].y});
    needleCodes.push_back(codes[i]);
  }
  CAtrNormal* a = NewAtrNormal();
  a->pitch = pitchMicrons;
  return b.AddElement(kSewNormal, a, needles, needleCodes, b.AddShape(shapeKind, v));
}

CSewing* SewnCircle(PatternBuilder& b, const MachineModelRecord& model, IntPoint centre, int radius,
                    const std::vector<double>& degrees, int pitchMicrons) {
  return SewnRound(b, model, kShapeCircle, centre, radius, degrees, pitchMicrons);
}

// A circle is written as two arcs, which the reader stitches one by one,
// each arc rounding its stitches up: split where the shape's third point
// happens to be, it came back with a stitch more. It comes back with the
// stitches it had, as an arc all round the same circle.
TEST_F(DatTest, SewnCircleKeepsItsNeedleCount) {
  struct Case {
    const char* model;
    int radius;
    std::vector<double> degrees;  // the circle's three points
    int pitch;                    // micrometres
  };
  const Case cases[] = {
      // 64 stitches of 2 mm; the third point 110 degrees round.
      {"UXM-2516", 202, {0, 40, 110}, 2000},
      {"UXM-2516", 202, {180, 200, 340}, 2000},
      {"UXM-2516", 150, {90, 100, 300}, 2000},
      {"UXM-2516", 57, {10, 200, 260}, 2000},
      {"UXM-2516", 1000, {45, 90, 135}, 3000},
      // Just under 100 stitches: the last one nearly a whole stitch.
      {"UXM-2516", 318, {0, 40, 110}, 2000},
      // Equal division.
      {"UXM-0604", 202, {0, 40, 110}, 2000},
      {"UXM-0604", 133, {300, 10, 20}, 2500},
      // Another resolution.
      {"QJ-0502", 404, {0, 40, 110}, 2000},
      {"QJ-0502", 97, {270, 0, 30}, 1500},
  };
  for (const Case& c : cases) {
    const std::string what = std::string(c.model) + " radius " + std::to_string(c.radius);
    const MachineModelRecord& model = *GetModelRecord(FindModelByName(c.model));
    PatternBuilder b;
    b.Feed({{2000, 2000}});
    const CSewing* circle = SewnCircle(b, model, IntPoint{2000 - c.radius, 2000}, c.radius, c.degrees, c.pitch);
    if (c.radius == 202 && c.pitch == 2000) {
      ASSERT_EQ(circle->needleCount, 65) << what;  // 64 stitches
    }
    b.doc.header.resolution = static_cast<int32_t>(std::lround(model.resolution * 1000.0));
    std::string text;
    ASSERT_EQ(WriteStandardFormat(b.doc, 410, &model, &text), 0) << what;
    CSUBDoc back;
    back.OnNewDocument();
    ASSERT_EQ(Read(text, back, c.model), 0) << what << "\n" << text;
    ASSERT_EQ(back.sewingList.GetCount(), 2) << what << "\n" << text;
    const CSewing* read = back.sewingList.GetTail();
    EXPECT_EQ(read->needleCount, circle->needleCount) << what << "\n" << text;
    EXPECT_EQ(read->startPoint, circle->startPoint) << what;
    EXPECT_EQ(read->endPoint, circle->endPoint) << what;
    ASSERT_NE(read->sourceShape, nullptr) << what << "\n" << text;
    EXPECT_EQ(read->sourceShape->kind, kShapeArc) << what;
    // Every needle point on the circle through the shape's three points.
    const std::vector<IntPoint> v = AbsoluteShapePoints(*circle->sourceShape);
    double cx = 0, cy = 0;
    ASSERT_EQ(CircleFrom3Points(v[0].x, v[0].y, v[1].x, v[1].y, v[2].x, v[2].y, &cx, &cy), kKernelOk);
    const double r = std::hypot(v[0].x - cx, v[0].y - cy);
    const std::vector<std::pair<int, int>> got = SewnDrops(back);
    for (const auto& [x, y] : got) EXPECT_NEAR(std::hypot(x - cx, y - cy), r, 2.0) << what;
    // With equal division the stitches are the circle's own.
    if (model.pitchDivisionMode == 1) {
      const std::vector<std::pair<int, int>> want = SewnDrops(b.doc);
      ASSERT_EQ(got.size(), want.size()) << what;
      for (size_t i = 0; i < got.size(); ++i) {
        EXPECT_LE(std::abs(got[i].first - want[i].first), 1) << what << " needle " << i;
        EXPECT_LE(std::abs(got[i].second - want[i].second), 1) << what << " needle " << i;
      }
    }
  }
}

// A circle, or an arc with a command inside its stitches, whose stitches
// do not follow its pitch (sewn at another pitch) cannot come back from
// arcs with its stitches: it is written as its needle points.
TEST_F(DatTest, RoundWhoseStitchesArcsCannotCarryIsWrittenAsItsNeedlePoints) {
  struct Case {
    const char* what;
    uint8_t kind;
    IntPoint centre;
    int radius;
    std::vector<double> degrees;
    bool stop;  // a stop half-way
  };
  const Case cases[] = {
      {"a circle", kShapeCircle, {1798, 2000}, 202, {0, 40, 110}, false},
      {"an arc with a stop half-way", kShapeArc, {700, 0}, 300, {180, 90, 0}, true},
  };
  const MachineModelRecord& model = *GetModelRecord(FindModelByName("UXM-2516"));
  for (const Case& c : cases) {
    PatternBuilder b;
    b.Feed({{c.centre.x + c.radius, c.centre.y}});
    CSewing* round = SewnRound(b, model, c.kind, c.centre, c.radius, c.degrees, 2000);
    round->AttributeAs<CAtrNormal>()->pitch = 3000;
    if (c.stop) b.Command(round, round->needleCount / 2, kCmdStop);
    b.doc.header.resolution = 100;
    const std::string text = Write(b.doc);
    EXPECT_EQ(text.find("G02"), std::string::npos) << c.what << "\n" << text;
    EXPECT_EQ(text.find("G03"), std::string::npos) << c.what << "\n" << text;
    CSUBDoc back;
    back.OnNewDocument();
    ASSERT_EQ(Read(text, back), 0) << c.what << "\n" << text;
    EXPECT_EQ(SewnDrops(back), SewnDrops(b.doc)) << c.what;
    EXPECT_EQ(CommandsWithPlaces(back), CommandsWithPlaces(b.doc)) << c.what;
  }
}

// A command hangs at the point the data reach. An arc or a circle with
// commands inside its stitches was written as its needle points and came
// back as point sewing: it is written cut at its commands, each piece
// about the arc's centre, and comes back as an arc with its stitches (a
// drop a unit away at most, as every shape is sewn again) and each command
// at its needle point.
TEST_F(DatTest, ArcCarryingCommandsComesBackAsAnArc) {
  struct Case {
    const char* what;
    uint8_t kind;
    std::vector<double> degrees;  // the shape's points
    std::vector<double> at;       // where commands hang, as parts of the stitches (-1: the arcs' joint)
    int radius = 300;
  };
  const Case cases[] = {
      {"a half circle, a stop half-way", kShapeArc, {180, 90, 0}, {0.5}},
      {"an arc, a stop and a trim off its middle", kShapeArc, {200, 120, 10}, {0.2, 0.7}},
      {"two arcs, commands inside the first and at their joint", kShapeArc, {180, 135, 90, 30, -30}, {0.2, -1}},
      {"a circle, a stop a third round", kShapeCircle, {0, 40, 110}, {0.33}},
      {"a circle, stops at a quarter and three quarters", kShapeCircle, {90, 180, 270}, {0.25, 0.75}, 120},
  };
  const MachineModelRecord& model = *GetModelRecord(FindModelByName("UXM-2516"));
  for (const Case& c : cases) {
    PatternBuilder b;
    b.Feed({{1000, 0}});
    CSewing* round = SewnRound(b, model, c.kind, IntPoint{1000 - c.radius, 0}, c.radius, c.degrees, 2000);
    const int last = round->needleCount - 1;
    int kind = kCmdStop;
    for (double part : c.at) {
      const auto joint = std::find(round->pointCodes.begin() + 1, round->pointCodes.end() - 1, 0);
      const int at = part < 0 ? static_cast<int>(joint - round->pointCodes.begin())
                              : static_cast<int>(std::lround(part * last));
      b.Command(round, at, kind);
      kind = kind == kCmdStop ? kCmdThreadTrim : kCmdStop;
    }
    b.doc.header.resolution = 100;
    const std::string text = Write(b.doc);
    CSUBDoc back;
    back.OnNewDocument();
    ASSERT_EQ(Read(text, back), 0) << c.what << "\n" << text;
    ASSERT_EQ(back.sewingList.GetCount(), 2) << c.what << "\n" << text;
    const CSewing* read = back.sewingList.GetTail();
    ASSERT_NE(read->sourceShape, nullptr) << c.what << "\n" << text;
    EXPECT_EQ(read->sourceShape->kind, kShapeArc) << c.what;
    const auto commands = [](const CVRD42KDoc& doc) {
      std::vector<std::string> lines = DescribeElements(doc);
      lines.erase(std::remove_if(lines.begin(), lines.end(), [](const std::string& l) { return l[0] != 'c'; }),
                  lines.end());
      return lines;
    };
    EXPECT_EQ(commands(back), commands(b.doc)) << c.what << "\n" << text;
    const std::vector<std::pair<int, int>> got = SewnDrops(back), want = SewnDrops(b.doc);
    ASSERT_EQ(got.size(), want.size()) << c.what << "\n" << text;
    for (size_t i = 0; i < got.size(); ++i) {
      EXPECT_LE(std::abs(got[i].first - want[i].first), 1) << c.what << " needle " << i;
      EXPECT_LE(std::abs(got[i].second - want[i].second), 1) << c.what << " needle " << i;
    }
  }
}

// A line longer than 950 characters continues in a block of coordinates
// only, which reads back as part of the same motion.
TEST_F(DatTest, LongMotionsContinueInBlocksWithoutACode) {
  PatternBuilder b;
  std::vector<IntPoint> vertices;
  for (int i = 0; i <= 80; ++i) vertices.push_back(IntPoint{i * 20, (i % 2) * 20});
  b.Polyline(vertices);
  b.doc.header.resolution = 100;
  const std::string text = Write(b.doc);
  EXPECT_NE(text.find("0\t X"), std::string::npos) << text;
  for (size_t at = 0, end; (end = text.find("\r\n", at)) != std::string::npos; at = end + 2)
    EXPECT_LE(end - at, 1000u);
  CSUBDoc back;
  back.OnNewDocument();
  ASSERT_EQ(Read(text, back), 0);
  EXPECT_EQ(back.sewingList.GetCount(), 1);
  EXPECT_EQ(SewnDrops(back), SewnDrops(b.doc));
}

class DatConvertTest : public DatTest {
 protected:
  void SetUp() override {
    DatTest::SetUp();
    folder_ = MakeTempFolder("sq5_dat_convert");
    ASSERT_FALSE(folder_.empty());
  }
  void TearDown() override {
    std::filesystem::remove_all(folder_);
    DatTest::TearDown();
  }
  std::string Path(const std::string& name) const { return (folder_ / name).string(); }
  int Run(const std::string& tool, const std::string& arguments) {
    return RunProgramIn(folder_, "/bin/sh",
                        {"-c", SQ5_BINARY_DIR "/bin/" + tool + " " + arguments + " 2>err.txt"});
  }
  std::string Slurp(const std::string& name) {
    std::ifstream file(Path(name), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
  }
  std::filesystem::path folder_;
};

TEST_F(DatConvertTest, ConverterReadsAndWritesDatBothWays) {
  {
    std::ofstream(Path("a.DAT"), std::ios::binary) << kGoldenText;
  }
  ASSERT_EQ(Run("sq5-convert", "--model UXM-2516 a.DAT b.sqd"), 0) << Slurp("err.txt");
  ASSERT_EQ(Run("sq5-convert", "b.sqd c.dat"), 0) << Slurp("err.txt");
  EXPECT_EQ(Slurp("c.dat"), kGoldenText);
  ASSERT_EQ(Run("sq5-convert", "--model UXM-2516 c.dat d.sqd"), 0) << Slurp("err.txt");
  ASSERT_EQ(Run("sq5-dump", "b.sqd > b.txt"), 0);
  ASSERT_EQ(Run("sq5-dump", "d.sqd > d.txt"), 0);
  EXPECT_FALSE(Slurp("b.txt").empty());
  EXPECT_EQ(Slurp("b.txt"), Slurp("d.txt"));
  // A refused file leaves no output and exits 1 with its message.
  {
    std::ofstream(Path("bad.DAT"), std::ios::binary) << "%\r\nN1 G01 X1. Y1.\r\n";
  }
  EXPECT_EQ(Run("sq5-convert", "--model UXM-2516 bad.DAT bad.sqd"), 1);
  EXPECT_FALSE(std::filesystem::exists(Path("bad.sqd")));
}

}  // namespace
}  // namespace sq5test
