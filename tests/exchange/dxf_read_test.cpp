// The DXF reader: lines and sections, every entity kind of a small drawing,
// blocks, bulges, and the refusals with their messages.
#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "exchange/dxf_format.h"

namespace {

// Groups as code/value lines joined with LF.
std::string DxfOf(const std::vector<std::string>& lines, const char* end = "\n") {
  std::string out;
  for (const std::string& l : lines) out += l + end;
  return out;
}

std::string Entities(const std::vector<std::string>& body) {
  std::vector<std::string> all{"0", "SECTION", "2", "ENTITIES"};
  all.insert(all.end(), body.begin(), body.end());
  all.insert(all.end(), {"0", "ENDSEC", "0", "EOF"});
  return DxfOf(all);
}

std::string PointsOf(const sq5::DxfShape& s) {
  std::string out = std::to_string(s.kind) + ":";
  for (const IntPoint& p : s.points) out += " " + std::to_string(p.x) + "," + std::to_string(p.y);
  return out;
}

sq5::DxfDrawing Read(const std::string& text, double resolution, int expected = 0) {
  sq5::DxfDrawing d;
  int message = 0;
  EXPECT_EQ(sq5::ReadDxfText(text, resolution, &d, &message), expected) << message;
  return d;
}

TEST(DxfLinesTest, LineEndsBlanksAndLimits) {
  std::string line;
  sq5::DxfLines in("  0 \r\nSECTION  \nlast\r");
  ASSERT_TRUE(sq5::DxfReadCodeLine(in, &line));
  EXPECT_EQ(line, "0");
  ASSERT_TRUE(sq5::DxfReadLine(in, &line));
  EXPECT_EQ(line, "SECTION  ");
  ASSERT_TRUE(sq5::DxfReadLine(in, &line));
  EXPECT_EQ(line, "last");
  EXPECT_FALSE(sq5::DxfReadLine(in, &line));

  const std::string ok(3000, 'a'), tooLong(3001, 'a');
  const std::string both = ok + "\n" + tooLong + "\n";
  sq5::DxfLines limits(both);
  EXPECT_TRUE(sq5::DxfReadLine(limits, &line));
  EXPECT_EQ(line.size(), 3000u);
  EXPECT_FALSE(sq5::DxfReadLine(limits, &line));
  EXPECT_TRUE(line.empty());

  EXPECT_DOUBLE_EQ(sq5::RoundDecimalsHalfAway(1.005, 2), 1.01);
  EXPECT_DOUBLE_EQ(sq5::RoundDecimalsHalfAway(2.675, 2), 2.68);
  EXPECT_DOUBLE_EQ(sq5::RoundDecimalsHalfAway(-1.235, 2), -1.24);
  EXPECT_DOUBLE_EQ(sq5::RoundDecimalsHalfAway(1.004999, 2), 1.0);
}

TEST(DxfLinesTest, SectionScanners) {
  const std::string sections = DxfOf({"0", "SECTION", "2", "HEADER", "0", "ENDSEC", "0", "SECTION", "2",
                                      "ENTITIES", "0", "ENDSEC", "0", "EOF"});
  sq5::DxfLines headerOnly(sections);
  EXPECT_EQ(sq5::SeekDxfBlocksSection(headerOnly), 1);
  headerOnly.Rewind();
  EXPECT_EQ(sq5::SeekDxfEntitiesSection(headerOnly), 1);
  const std::string open = DxfOf({"0", "SECTION"});
  sq5::DxfLines cut(open);
  EXPECT_EQ(sq5::SeekDxfBlocksSection(cut), -1);
}

// The hand-written drawing: LINE, ARC, CIRCLE, POINT, a closed POLYLINE, an
// LWPOLYLINE with a bulge, a SPLINE, a lower-case "line" and a TEXT; CR LF.
TEST(DxfReadTest, EveryEntityKindOfASmallDrawing) {
  const std::string text = DxfOf(
      {"  0", "SECTION", "  2", "ENTITIES",
       "  0", "LINE", "  8", "CUT", " 10", "10", " 20", "0", " 11", "20", " 21", "0",
       "  0", "ARC", "  8", "0", " 10", "0", " 20", "0", " 40", "10", " 50", "0", " 51", "90",
       "  0", "CIRCLE", " 10", "5", " 20", "5", " 40", "5",
       "  0", "POINT", " 10", "1.5", " 20", "-2",
       "  0", "POLYLINE", "  8", "P", " 66", "1", " 70", "1",
       "  0", "VERTEX", "  8", "P", " 10", "0", " 20", "0",
       "  0", "VERTEX", "  8", "P", " 10", "10", " 20", "0",
       "  0", "VERTEX", "  8", "P", " 10", "10", " 20", "10",
       "  0", "SEQEND",
       "  0", "line", " 10", "1", " 20", "1", " 11", "2", " 21", "2",
       "  0", "TEXT", "  1", "hello",
       "  0", "SPLINE", " 70", "1", " 74", "3", " 11", "0", " 21", "0", " 11", "5", " 21", "5", " 11",
       "10", " 21", "0",
       "  0", "ENDSEC", "  0", "EOF"},
      "\r\n");
  const sq5::DxfDrawing d = Read(text, 0.1);
  ASSERT_EQ(d.shapes.size(), 5u);
  EXPECT_EQ(PointsOf(d.shapes[0]), "1: 100,0 200,0");
  EXPECT_EQ(d.shapes[0].layer, "CUT");
  EXPECT_EQ(d.shapes[0].number, 1);
  EXPECT_EQ(PointsOf(d.shapes[1]), "3: 0,100 71,71 100,0");  // end, middle, start
  EXPECT_EQ(PointsOf(d.shapes[2]), "2: 0,50 50,100 100,50");
  EXPECT_EQ(PointsOf(d.shapes[3]), "4: 0,0 100,0 100,100 0,0");
  EXPECT_EQ(d.shapes[3].layer, "P");
  EXPECT_EQ(PointsOf(d.shapes[4]), "6: 0,0 50,50 100,0 0,0");
  ASSERT_EQ(d.pointShapes.size(), 1u);
  EXPECT_EQ(PointsOf(d.pointShapes[0]), "9: 15,-20");
}

TEST(DxfReadTest, BulgesBecomePointsOnTheirArcs) {
  // A (0,0) bulge 1 -> B (10,0) with no bulge: the bulged run is stored
  // at B and listed as a piece; B alone gives nothing more.
  sq5::DxfDrawing d = Read(Entities({"0", "LWPOLYLINE", "8", "L", "70", "0", "10", "0", "20", "0", "42",
                                     "1", "10", "10", "20", "0"}),
                           0.1);
  ASSERT_EQ(d.shapes.size(), 1u);
  EXPECT_EQ(d.shapes[0].kind, 3);
  EXPECT_EQ(d.shapes[0].points.size(), 10u);
  EXPECT_EQ(d.continuations, std::vector<int>{1});
  // A positive bulge runs on the right of the chord: below it here.
  for (const IntPoint& p : d.shapes[0].points) EXPECT_LE(p.y, 0);
  EXPECT_EQ(d.shapes[0].points[5].x, 50);
  EXPECT_EQ(d.shapes[0].points[5].y, -50);

  // A negative bulge runs left (above), and a bulge of 0 inside a bulged
  // run is a straight segment.
  d = Read(Entities({"0", "LWPOLYLINE", "70", "0", "10", "0", "20", "0", "42", "-1", "10", "10", "20", "0",
                     "42", "0", "10", "20", "20", "0", "42", "-1", "10", "30", "20", "0"}),
           0.1);
  ASSERT_EQ(d.shapes.size(), 1u);
  const std::vector<IntPoint>& p = d.shapes[0].points;
  EXPECT_EQ(p.size(), 10u + 2u + 10u);
  EXPECT_EQ(p[5].x, 50);
  EXPECT_EQ(p[5].y, 50);
  EXPECT_EQ(p[10].x, 100);
  EXPECT_EQ(p[11].x, 200);

  // Closed with two bulges: two semicircles, one shape of kind 3.
  d = Read(Entities({"0", "LWPOLYLINE", "70", "1", "10", "0", "20", "0", "42", "1", "10", "10", "20", "0",
                     "42", "1"}),
           0.1);
  ASSERT_EQ(d.shapes.size(), 1u);
  EXPECT_EQ(d.shapes[0].points.size(), 20u);
}

// The runs of a polyline cut at its bulges are listed to be joined, its
// last run too (also inside a block); the entities after it are not, and a
// run dropped beyond the edit range lists nothing.
TEST(DxfReadTest, OnlyThePiecesOfABulgedPolylineAreListed) {
  const std::vector<std::string> bulged{"0",  "LWPOLYLINE", "70", "0",  "10", "0",  "20", "0", "42",
                                        "1",  "10",         "10", "20", "0",  "10", "20", "20", "0"};
  std::vector<std::string> body = bulged;
  for (const char* g : {"0", "LINE", "10", "20", "20", "0", "11", "30", "21", "0", "0", "ARC", "10", "40",
                               "20", "0", "40", "5", "50", "0", "51", "90", "0", "CIRCLE", "10", "0", "20", "0",
                               "40", "3"})
    body.push_back(g);
  sq5::DxfDrawing d = Read(Entities(body), 0.1);
  ASSERT_EQ(d.shapes.size(), 5u);
  EXPECT_EQ(d.continuations, (std::vector<int>{1, 2}));

  // In a block (POLYLINE with VERTEX entities): the same.
  const std::string block = DxfOf(
      {"0", "SECTION", "2", "BLOCKS", "0", "BLOCK", "2", "B", "0", "POLYLINE", "70", "0", "0", "VERTEX", "10",
       "0", "20", "0", "42", "1", "0", "VERTEX", "10", "10", "20", "0", "0", "VERTEX", "10", "20", "20", "0",
       "0", "SEQEND", "0", "LINE", "10", "20", "20", "0", "11", "30", "21", "0", "0", "ENDBLK", "0", "ENDSEC",
       "0", "SECTION", "2", "ENTITIES", "0", "INSERT", "2", "B", "10", "0", "20", "0", "0", "ENDSEC", "0", "EOF"});
  d = Read(block, 0.1);
  ASSERT_EQ(d.shapes.size(), 3u);
  EXPECT_EQ(d.continuations, (std::vector<int>{1, 2}));

  // The first run lies beyond the edit range: dropped and counted, nothing
  // listed for it; the line before keeps its own number off the list.
  body = {"0", "LINE", "10", "0", "20", "0", "11", "1", "21", "0", "0", "LWPOLYLINE", "70", "0", "10", "1e9",
          "20", "0", "42", "1", "10", "10", "20", "0", "10", "20", "20", "0"};
  d = Read(Entities(body), 0.1);
  ASSERT_EQ(d.shapes.size(), 2u);
  EXPECT_EQ(d.dropped, 1);
  EXPECT_EQ(d.continuations, std::vector<int>{});
}

// Rounding to n decimals through the printed value, as the import rounds
// every coordinate: the quick path gives the same doubles, also where the
// fraction rounds up at the sixth decimal.
TEST(DxfReadTest, RoundingToDecimalsMatchesThePrintedValue) {
  auto printed = [](double v, int n) {
    if (!std::isfinite(v) || std::fabs(v) > 1e15) return v;
    const double sign = v >= 0 ? 1.0 : -1.0;
    const double t = (std::fabs(v) + 5.0 * std::pow(10.0, -(n + 1))) * std::pow(10.0, n);
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.6f", t);
    double p = t;
    std::from_chars(buf, buf + std::char_traits<char>::length(buf), p);
    return sign * std::floor(p) * std::pow(10.0, -n);
  };
  std::vector<double> values{0.0, -0.0, 0.005, -0.005, 0.0049999996, 0.00499999949, 1.2345, 123456.785,
                             1e7 + 0.0149999999, 2e8, 9.99999e8, 1e12 + 0.5, 3.999999951, -7.125};
  for (int i = 0; i < 200000; ++i) {
    const double base = (i % 2 == 0 ? 1 : -1) * (i * 0.37 + i % 1000 * 0.001);
    values.push_back(base);
    values.push_back(std::floor(base * 100) / 100 + 0.005 - 5e-10);  // fractions near the rounding edge
    values.push_back(std::nextafter(base, 1e300));
  }
  for (double v : values)
    for (int n : {2, 3}) ASSERT_EQ(sq5::RoundDecimalsHalfAway(v, n), printed(v, n)) << v << " " << n;
}

TEST(DxfReadTest, BlocksAreTranslatedAndTakeTheInsertLayer) {
  const std::string text = DxfOf(
      {"0", "SECTION", "2", "BLOCKS", "0", "BLOCK", "2", "DOORB", "0", "LINE", "8", "0", "10", "0", "20", "0",
       "11", "1", "21", "0", "0", "LWPOLYLINE", "8", "OWN", "90", "3", "70", "1", "10", "0", "20", "0", "10",
       "1", "20", "0", "10", "1", "20", "1", "0", "INSERT", "2", "DOORB", "0", "ENDBLK", "0", "ENDSEC",
       "0", "SECTION", "2", "ENTITIES", "0", "INSERT", "2", "DOORB", "8", "DOOR", "10", "5", "20", "5", "41",
       "2", "50", "90", "0", "INSERT", "2", "NONE", "0", "LINE", "10", "0", "20", "0", "11", "1", "21", "1",
       "0", "ENDSEC", "0", "EOF"});
  const sq5::DxfDrawing d = Read(text, 1.0, 1);  // the undefined block is a remark
  ASSERT_EQ(d.shapes.size(), 3u);
  EXPECT_EQ(PointsOf(d.shapes[0]), "1: 5,5 6,5");
  EXPECT_EQ(d.shapes[0].layer, "DOOR");
  EXPECT_EQ(PointsOf(d.shapes[1]), "4: 5,5 6,5 6,6 5,5");
  EXPECT_EQ(d.shapes[1].layer, "OWN");
  EXPECT_EQ(PointsOf(d.shapes[2]), "1: 0,0 1,1");
}

TEST(DxfReadTest, EntitiesWithFewPointsAndLongLayers) {
  struct Case {
    const char* what;
    std::vector<std::string> body;
    int result;
    std::string shapes;  // every shape and point shape, in order
  } cases[] = {
      {"one-vertex POLYLINE", {"0", "POLYLINE", "0", "VERTEX", "10", "1", "20", "2", "0", "SEQEND"}, 0,
       "9: 10,20"},
      {"POLYLINE without vertices", {"0", "POLYLINE", "70", "1", "0", "SEQEND"}, 1, ""},
      {"LWPOLYLINE without vertices", {"0", "LWPOLYLINE", "70", "1"}, 1, ""},
      {"SPLINE without counts", {"0", "SPLINE", "10", "0", "20", "0", "10", "1", "20", "1"}, 0, ""},
      {"SPLINE count above its points", {"0", "SPLINE", "73", "99", "10", "0", "20", "0", "10", "1", "20", "1"},
       0, "5: 0,0 10,10"},
      {"LINE of no length", {"0", "LINE", "10", "1", "20", "1", "11", "1", "21", "1"}, 0, "1: 10,10 10,10"},
      {"ARC crossing 0 degrees", {"0", "ARC", "40", "10", "50", "350", "51", "10"}, 0, "3: 98,17 100,0 98,-17"},
  };
  for (const Case& c : cases) {
    const sq5::DxfDrawing d = Read(Entities(c.body), 0.1, c.result);
    std::string shapes;
    for (const sq5::DxfShape& s : d.shapes) shapes += PointsOf(s);
    for (const sq5::DxfShape& s : d.pointShapes) shapes += PointsOf(s);
    EXPECT_EQ(shapes, c.shapes) << c.what;
  }
  // Layer names keep at most 255 bytes and never half a double-byte
  // character.
  const std::string plain(300, 'L');
  const std::string split = std::string(254, 'L') + "\x82\xA0";
  for (const auto& [layer, kept] : {std::pair{plain, 255u}, std::pair{split, 254u}}) {
    const sq5::DxfDrawing d = Read(Entities({"0", "POINT", "8", layer, "10", "1", "20", "1"}), 0.1);
    ASSERT_EQ(d.pointShapes.size(), 1u);
    EXPECT_EQ(d.pointShapes[0].layer.size(), kept);
  }
}

TEST(DxfReadTest, RefusalsCarryTheirMessage) {
  struct Case {
    const char* what;
    std::string text;
    int message;
  } cases[] = {
      {"no ENTITIES section", DxfOf({"0", "SECTION", "2", "HEADER", "0", "ENDSEC", "0", "EOF"}), 428},
      {"ends inside the section", DxfOf({"0", "SECTION", "2", "ENTITIES", "0", "LINE", "10"}), 428},
      {"EOF inside the section", DxfOf({"0", "SECTION", "2", "ENTITIES", "0", "LINE", "10", "1", "0", "EOF"}),
       121},
      {"ENDSEC before SEQEND", Entities({"0", "POLYLINE", "0", "VERTEX", "10", "1", "20", "1"}), 428},
      {"over-long line", Entities({"0", "LINE", "999", std::string(3001, 'x')}), 428},
      {"empty text", "", 428},
  };
  for (const Case& c : cases) {
    sq5::DxfDrawing d;
    int message = 0;
    EXPECT_EQ(sq5::ReadDxfText(c.text, 0.1, &d, &message), -1) << c.what;
    EXPECT_EQ(message, c.message) << c.what;
  }
}

TEST(DxfReadTest, NumbersOutsideTheEditRangeDropTheirEntity) {
  const sq5::DxfDrawing d =
      Read(Entities({"0", "LINE", "10", "1e300", "20", "0", "11", "0", "21", "0", "0", "LINE", "10", "nan",
                     "20", "0", "11", "0", "21", "0", "0", "CIRCLE", "40", "inf", "0", "LINE", "10", "200000.1",
                     "0", "LINE", "10", "abc", "20", "3", "11", "1", "21", "1"}),
           0.1);
  EXPECT_EQ(d.dropped, 4);
  ASSERT_EQ(d.shapes.size(), 1u);
  EXPECT_EQ(PointsOf(d.shapes[0]), "1: 0,30 10,10");
}

}  // namespace
