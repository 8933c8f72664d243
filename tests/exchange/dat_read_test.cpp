// DAT vector data read into elements and commands: one fixture per family
// of words, with the elements, commands, notices and failures they give.
#include <gtest/gtest.h>

#include "dat_test_support.h"

namespace sq5test {
namespace {

// A program of the given blocks, numbered from 1, ended by M02.
std::string Program(const std::vector<std::string>& blocks) {
  std::string text = "%\r\n";
  int n = 0;
  for (const std::string& b : blocks) text += "N" + std::to_string(++n) + " " + b + "\r\n";
  text += "N" + std::to_string(++n) + " M02\r\n";
  return text;
}

struct ReadCase {
  const char* name;
  std::vector<std::string> blocks;
  int code;                 // 0 or the failure's message
  const char* description;  // DescribeElements() joined (read cases)
  std::vector<int> notices;
};

const ReadCase kReadCases[] = {
    {"feeds with and without F",
     {"G00 X1. Y0. X2. Y1.", "G00 X3. Y1. F30", "G69 X1.0 G01 X4. Y1."},
     0,
     "1/0 n3 0,0 20,10 s0 p-1 t0\n"
     "1/0 n2 20,10 30,10 s3 p-1 t0\n"
     "3/1 n2 30,10 40,10 s0 p1000 t0\n",
     {}},
    {"lines in absolute and incremental values, inches",
     {"G69 X1.0 G01 X0.5 Y0. X0.5 Y0.5 S1500", "G91 G00 X0.1 Y0. X0.1 Y0. X0.1 Y0.",
      "G70 G90 G00 X1.0 Y0."},
     0,
     "3/1 n3 0,0 5,5 s1500 p1000 t0\n"
     "1/0 n5 5,5 254,0 s0 p-1 t0\n",
     {}},
    {"pitch and speed words",
     {"G68 X12.7 G01 X1. Y0. S2800", "G69 X0.05 G01 X2. Y0. S50", "G69 X20.0 G01 X3. Y0.",
      "G00 X4. Y0. F600"},
     0,
     "3/1 n2 0,0 10,0 s0 p2000 t0\n3/1 n11 10,0 20,0 s100 p100 t0\n"
     "3/1 n2 20,0 30,0 s0 p12700 t0\n1/0 n2 30,0 40,0 s0 p-1 t0\n",
     {}},
    {"a failing needle-point computation shows the kernel's message",
     {"G69 X0.1 G01 X1000. Y0."}, 86, "", {}},
    {"G69 without a point", {"G69 X2 G01 X1. Y0."}, 162, "", {}},
    {"two unit codes in a block", {"G70 G71 G01 X1. Y0."}, 160, "", {}},
    {"S before a feed code is a faulty group", {"G01 X1. Y0.", "G00 S100 X2. Y0.", "G01 X3. Y0."},
     0, "3/1 n3 0,0 30,0 s0 p2000 t0\n", {329}},
    {"arcs: centres absolute and relative, both directions continue one element",
     {"G69 X1.0 G02 X2.0 Y0. I1.0 J0.", "G03 X4.0 Y0. I3.0 J0.", "G91 G02 X2.0 Y0. I1.0 J0."},
     0, "3/3 n13 0,0 60,0 s0 p1000 t0\n", {}},
    {"splines always start a new element", {"G26 X1. Y1. X2. Y0.", "G26 X3. Y1. X3. Y1. X4. Y0."},
     0, "3/5 n3 0,0 20,0 s0 p2000 t0\n3/5 n3 20,0 40,0 s0 p2000 t0\n", {}},
    {"point sewing keeps repeated points", {"M25 X0.1 Y0. X0.1 Y0. X0.2 Y0.1 S900"}, 0, "2/0 n4 0,0 2,1 s900 p0 t0\n", {}},
    {"end back-tack over the last stitches", {"G69 X1.0 G01 X1.0 Y0. X1.0 Y0.9", "M26 X3"}, 0,
     "3/1 n3 0,0 10,9 s0 p1000 t2\n8/0 n3 10,9 0,0 s0 p2 t2\n", {}},
    {"start back-tack before its element", {"G00 X1. Y1.", "M26 X2", "G69 X1.0 G01 X3. Y1."}, 0,
     "1/0 n2 0,0 30,10 s0 p-1 t0\n8/0 n3 30,10 10,10 s0 p2 t1\n3/1 n3 10,10 30,10 s0 p1000 t1\n",
     {}},
    {"commands before and after motions",
     {"M22", "M20", "G00 X1. Y0.", "G04 X1049", "G04 X1050", "G69 X1.0 G01 X2. Y0.", "M61 P1 X-50",
      "M75 X2", "G36 X300", "M64", "M61 X1000 P1"},
     0,
     "1/0 n2 0,0 10,0 s0 p-1 t0\n3/1 n2 10,0 20,0 s0 p1000 t0\n"
     "c1=0 @doc\nc3=0 @doc\nc9=10 @0:1\nc9=11 @0:1\n"
     "c15=-50 @1:1\nc18=2 @1:1\nc8=255 @1:1\nc16=0 @1:1\nc15=1000 @1:1\n",
     {}},
    {"malformed command parameters are skipped and counted",
     {"G00 X1. Y0.", "G04 X1.5", "G04 X10000", "M75 X3", "M61 P1 X10000", "G01 X2. Y0."}, 0,
     "1/0 n2 0,0 10,0 s0 p-1 t0\n3/1 n2 10,0 20,0 s0 p2000 t0\n", {329}},
    {"colour changes", {"G01 X1. Y0. T3", "G01 X2. Y0. T3", "G01 X3. Y0. T0"}, 0,
     "3/1 n2 0,0 10,0 s0 p2000 t0\n3/1 n3 10,0 30,0 s0 p2000 t0\nc11=3 @0:0\nc11=3 @1:0\n", {}},
    {"repeated point skips the group", {"G00 X1. Y0.", "G01 X1. Y0.", "G01 X2. Y0."}, 0,
     "1/0 n2 0,0 10,0 s0 p-1 t0\n3/1 n2 10,0 20,0 s0 p2000 t0\n", {329}},
    // A coordinate error inside a motion group makes the group faulty.
    {"coordinate without a point", {"G01 X10 Y0.", "G01 X1. Y0."}, 0,
     "3/1 n2 0,0 10,0 s0 p2000 t0\n", {329}},
    {"coordinate beyond the limit", {"G01 X104857.6 Y0.", "G01 X1. Y0."}, 0,
     "3/1 n2 0,0 10,0 s0 p2000 t0\n", {329}},
    // A block of coordinates only continues the group of the code before it.
    {"a block of coordinates continues the group", {"G01 X1. Y0.", "X2. Y0."}, 0,
     "3/1 n3 0,0 20,0 s0 p2000 t0\n", {}},
    {"a faulty continuation block skips the whole group",
     {"G00 X1. Y0.", "G01 X2. Y0.", "X3 Y0.", "G01 X4. Y0."}, 0,
     "1/0 n2 0,0 10,0 s0 p-1 t0\n3/1 n3 10,0 40,0 s0 p2000 t0\n", {329}},
    {"only feeds", {"G00 X1. Y0."}, 168, "", {}},
    // Sewing whose every group is faulty refuses the file as faulty data,
    // not as a file without sewing.
    {"every sewing group faulty", {"G00 X1. Y0.", "G01 X10 Y0. X20 Y0."}, 329, "", {}},
    {"two back-tacks in a row", {"G01 X1. Y0.", "M26 X1", "M26 X1"}, 132, "", {}},
    {"point sewing without a point", {"G00 X1. Y0.", "M25 S100"}, 111, "", {}},
    {"modal line after a command", {"G01 X1. Y0.", "M20", "X2. Y0."}, 160, "", {}},
};

TEST_F(DatTest, VectorFixturesReadIntoTheExpectedElements) {
  for (const ReadCase& c : kReadCases) {
    notices.clear();
    // The pattern being edited stays as it was when a file is refused.
    PatternBuilder edited;
    edited.Polyline({{0, 0}, {40, 0}});
    CVRD42KDoc& doc = edited.doc;
    const int code = Read(Program(c.blocks), doc);
    EXPECT_EQ(code, c.code) << c.name;
    if (c.code == 0) {
      EXPECT_EQ(Joined(DescribeElements(doc)), c.description) << c.name;
    } else {
      EXPECT_EQ(Joined(DescribeElements(doc)), "3/1 n3 0,0 40,0 s0 p2000 t0\n") << c.name;
    }
    EXPECT_EQ(notices, c.notices) << c.name;
  }
}

// A start back-tack whose element comes only after a feed (the sewing
// group the M26 saw ahead was skipped as faulty) is sewn just before its
// element: the element stays where the file puts it, every element ends
// where its steps lead, and the text written from it reads back with the
// same drops.
TEST_F(DatTest, StartBackTackSeparatedFromItsElementByAFeed) {
  using Drops = std::vector<std::pair<int, int>>;
  struct Case {
    const char* name;
    std::vector<std::string> blocks;
    Drops drops;
  };
  const Drops line{{20, 50}, {10, 50}, {0, 50}, {10, 50}, {20, 50}, {30, 50}, {40, 50}, {50, 50}, {60, 50}};
  const Case cases[] = {
      {"after a feed", {"G00 X1. Y0.", "M26 X2", "G01 X1.", "G00 X0. Y5.", "G69 X1.0 G01 X6. Y5."}, line},
      {"before any motion", {"M26 X2", "G01 X1.", "G00 X0. Y5.", "G69 X1.0 G01 X6. Y5."}, line},
      {"a command between, two feeds",
       {"G00 X1. Y0.", "M26 X2", "M20", "G01 X1.", "G00 X2. Y2.", "G00 X0. Y5.", "G69 X1.0 G01 X6. Y5."},
       line},
      {"the feed of M28", {"G00 X1. Y1.", "M26 X2", "G01 X1.", "M28", "G69 X1.0 G01 X3. Y0."},
       {{30, 0}, {20, 0}, {10, 0}, {20, 0}, {30, 0}}},
  };
  auto stepsLeadToEnds = [](const CVRD42KDoc& doc) {
    IntPoint at{0, 0};
    for (const CSewing* s : doc.sewingList) {
      for (const IntPoint& step : s->steps) at = IntPoint{at.x + step.x, at.y + step.y};
      if (at != s->endPoint) return false;
    }
    return true;
  };
  for (const Case& c : cases) {
    CSUBDoc first;
    first.OnNewDocument();
    ASSERT_EQ(Read(Program(c.blocks), first), 0) << c.name;
    EXPECT_EQ(SewnDrops(first), c.drops) << c.name;
    EXPECT_TRUE(stepsLeadToEnds(first)) << c.name;
    const std::string text = Write(first);
    CSUBDoc second;
    second.OnNewDocument();
    ASSERT_EQ(Read(text, second), 0) << c.name << "\n" << text;
    EXPECT_EQ(SewnDrops(second), c.drops) << c.name << "\n" << text;
    EXPECT_TRUE(stepsLeadToEnds(second)) << c.name;
    EXPECT_EQ(Write(second), text) << c.name;
  }
}

}  // namespace
}  // namespace sq5test
