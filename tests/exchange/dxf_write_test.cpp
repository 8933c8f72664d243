// The DXF export: the file's layout, millimetre values and line ends, and
// the way back: exported elements read again as shapes on the same points,
// also through the converter tool.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "app/file_formats.h"
#include "common/run_program.h"
#include "exchange/dxf_format.h"
#include "exchange/dxf_import.h"
#include "exchange/exchange_formats.h"
#include "machinedata/machinedata_fixture.h"

namespace dxftest {

using sq5test::PatternBuilder;

// The absolute needle points of every non-feed element, one line each.
std::string NeedleLines(const CVRD42KDoc& doc) {
  std::string out;
  for (const CSewing* s : doc.sewingList) {
    if (s->kind == kSewFeed) continue;
    for (const IntPoint& p : s->displayPoints) out += std::to_string(p.x) + "," + std::to_string(p.y) + " ";
    out += "\n";
  }
  return out;
}

// The absolute points of every shape, one line each.
std::string ShapeLines(const CVRD42KDoc& doc) {
  std::string out;
  for (const CShape* s : doc.shapeList) {
    IntPoint p{0, 0};
    for (const IntPoint& step : s->points) {
      p = IntPoint{p.x + step.x, p.y + step.y};
      out += std::to_string(p.x) + "," + std::to_string(p.y) + " ";
    }
    out += "\n";
  }
  return out;
}

CAtrNormal* Normal() {
  CAtrNormal* a = NewAtrNormal();
  a->pitch = 2000;
  return a;
}

TEST(DxfWriteTest, LayoutValuesAndLineEnds) {
  PatternBuilder b;
  b.AddElement(kSewNormal, Normal(), {{100, -20}, {103, -20}});
  b.Feed({{200, 0}});
  b.AddElement(kSewNormal, Normal(), {{200, 0}, {210, 0}, {200, 10}, {200, 0}});
  b.AddElement(kSewNormal, Normal(), {{0, 0}, {10, 0}, {1, 0}});
  const std::string text = sq5::WriteDxf(b.doc, 50);

  // Every line ends in CR LF.
  size_t lines = 0;
  for (size_t i = 0; i < text.size(); ++i)
    if (text[i] == '\n') {
      ++lines;
      ASSERT_GT(i, 0u);
      EXPECT_EQ(text[i - 1], '\r') << "line " << lines;
    }
  EXPECT_EQ(text.back(), '\n');
  const std::string tail = "  0\r\nENDSEC\r\n  0\r\nEOF\r\n";
  EXPECT_EQ(text.rfind(tail), text.size() - tail.size());
  EXPECT_EQ(text.find("  0\r\nSECTION\r\n  2\r\nTABLES\r\n  0\r\nTABLE\r\n  2\r\nLAYER\r\n 70\r\n1\r\n  0\r\n"
                      "LAYER\r\n  2\r\n0\r\n 70\r\n         0\r\n 62\r\n     7\r\n  6\r\nCONTINUOUS\r\n"
                      "  0\r\nENDTAB\r\n  0\r\nENDSEC\r\n  0\r\nSECTION\r\n  2\r\nENTITIES\r\n"),
            0u);
  // 0.05 mm per unit: (100, -20) and a step (3, 0).
  EXPECT_NE(text.find("  0\r\nPOLYLINE\r\n  8\r\n0\r\n 66\r\n     1\r\n 10\r\n0.000000\r\n 20\r\n0.000000\r\n"
                      " 30\r\n0.000000\r\n 70\r\n     0\r\n  0\r\nVERTEX\r\n  8\r\n0\r\n 10\r\n5.000000\r\n"
                      " 20\r\n-1.000000\r\n 30\r\n0.000000\r\n  0\r\nVERTEX\r\n  8\r\n0\r\n 10\r\n5.150000\r\n"
                      " 20\r\n-1.000000\r\n 30\r\n0.000000\r\n  0\r\nSEQEND\r\n"),
            std::string::npos);
  // The feed is left out; the element back at its start is closed, the
  // one missing it by a unit is not.
  size_t polylines = 0;
  for (size_t at = text.find("POLYLINE"); at != std::string::npos; at = text.find("POLYLINE", at + 1))
    ++polylines;
  EXPECT_EQ(polylines, 3u);
  EXPECT_NE(text.find(" 70\r\n     1\r\n"), std::string::npos);

  PatternBuilder empty;
  empty.Feed({{5, 5}});
  const std::string bare = sq5::WriteDxf(empty.doc, 100);
  EXPECT_EQ(bare.find("POLYLINE"), std::string::npos);
  EXPECT_NE(bare.find("ENTITIES\r\n  0\r\nENDSEC\r\n  0\r\nEOF\r\n"), std::string::npos);
}

TEST(DxfWriteTest, ExportedElementsReadBackAsShapesOnTheirNeedlePoints) {
  for (int resolution : {10, 25, 50, 100}) {
    PatternBuilder b;
    b.AddElement(kSewNormal, Normal(), {{-1234, 5}, {-1000, 77}, {-999, 78}, {4000, -3}});
    b.Feed({{0, 0}});
    b.AddElement(kSewNormal, Normal(), {{0, 0}, {300, 0}, {300, 300}, {0, 0}});
    b.AddElement(kSewPoint, nullptr, {{7, 7}, {8, 9}});
    const std::string text = sq5::WriteDxf(b.doc, resolution);
    sq5::DxfDrawing drawing;
    int message = 0;
    ASSERT_EQ(sq5::ReadDxfText(text, resolution / 1000.0, &drawing, &message), 0) << message;
    CSUBDoc back;
    back.OnNewDocument();
    sq5::AddDxfShapes(drawing, back);
    EXPECT_EQ(ShapeLines(back), NeedleLines(b.doc)) << resolution;
    ASSERT_EQ(back.shapeList.GetCount(), 3);
    EXPECT_EQ(back.shapeList.GetAt(back.shapeList.FindIndex(1))->kind, kShapePolygon);
  }
}

class DxfConvertTest : public sq5test::MachineDataTest {};

TEST_F(DxfConvertTest, ConverterWritesAndReadsDxfAndARefusedFileChangesNothing) {
  const auto folder = sq5test::MakeTempFolder("sq5_dxf");
  ASSERT_FALSE(folder.empty());
  PatternBuilder b;
  std::snprintf(b.doc.header.seriesName, sizeof b.doc.header.seriesName, "UXM");
  std::snprintf(b.doc.header.modelName, sizeof b.doc.header.modelName, "UXM-2516");
  b.doc.header.machineType = 15;
  b.doc.header.resolution = 100;
  b.AddElement(kSewNormal, Normal(), {{0, 0}, {100, 0}, {100, 50}});
  b.AddElement(kSewNormal, Normal(), {{200, 0}, {300, 0}});
  ASSERT_EQ(WritePatternDocument((folder / "a.sqd").string(), b.doc, {}), 0);
  auto convert = [&](const std::string& arguments) {
    return sq5test::RunProgramIn(folder, "/bin/sh",
                                 {"-c", SQ5_BINARY_DIR "/bin/sq5-convert " + arguments + " 2>err.txt"});
  };
  ASSERT_EQ(convert("a.sqd a.DXF"), 0);
  ASSERT_EQ(convert("a.DXF b.sqd"), 0);
  CSUBDoc back;
  ASSERT_EQ(ReadPatternDocument((folder / "b.sqd").string(), back, {}), 0);
  // Without the options dialog the import centres the drawing on the
  // origin and orders the shapes from the origin on (the first one turned).
  EXPECT_EQ(ShapeLines(back), "-50,25 -50,-25 -150,-25 \n50,-25 150,-25 \n") << folder;
  EXPECT_EQ(back.sewingList.GetCount(), 2);

  // A drawing that ends inside its entities is refused and the document
  // being edited keeps its elements.
  {
    std::ofstream bad(folder / "bad.dxf", std::ios::binary);
    bad << "0\nSECTION\n2\nENTITIES\n0\nLINE\n10\n1\n";
  }
  RegisterExchangeFormats();
  const FileFormat* dxf = FindFileFormat("bad.dxf");
  ASSERT_NE(dxf, nullptr);
  EXPECT_EQ(dxf->read((folder / "bad.dxf").string(), b.doc, {}), sq5::kDxfNotDxfData);
  EXPECT_EQ(b.doc.sewingList.GetCount(), 2);
  EXPECT_EQ(convert("bad.dxf c.sqd"), 1);
  EXPECT_FALSE(std::filesystem::exists(folder / "c.sqd"));
  if (!HasFailure()) std::filesystem::remove_all(folder);
}

// The writer counts the needle points the reader sews a drawing with: at
// the model's sewing pitch (2 mm), in the pieces of 511 stitches it cuts
// its polylines into, polylines that go on one from the other joined as
// it joins them. What passes reads back; what it refuses (message 86)
// names the element and leaves no file.
TEST_F(DxfConvertTest, NeedlePointsAreCountedAtTheReadersPitchAndPieces) {
  RegisterExchangeFormats();
  const auto folder = sq5test::MakeTempFolder("sq5_dxf_pitch");
  ASSERT_FALSE(folder.empty());
  // Stitches of `length` units (0.1 mm) to the right, `count` of them,
  // from `from`.
  const auto run = [](IntPoint from, int count, int length) {
    std::vector<IntPoint> points{from};
    for (int i = 1; i <= count; ++i) points.push_back({from.x + i * length, from.y + (i % 2) * 10});
    return points;
  };
  const struct {
    const char* what;
    std::vector<std::vector<IntPoint>> elements;
    int written;  // 0, or the refusal
  } cases[] = {
      // 2 x 11,500 needle points at 2 mm (1,811 at the largest pitch).
      {"two stitches of 23 m", {run({0, 0}, 2, 230000)}, sq5::kMsgTooManyNeedlePoints},
      {"two stitches of 5 m", {run({0, 0}, 2, 50000)}, 0},
      // Stitches of 40 mm and a little: 21 needle points each, 10,731 in a
      // piece of 511.
      {"511 stitches of 40 mm", {run({0, 0}, 511, 400)}, sq5::kMsgTooManyNeedlePoints},
      {"380 stitches of 40 mm", {run({0, 0}, 380, 400)}, 0},
      {"two runs of 300 apart", {run({0, 0}, 300, 400), run({0, 2000}, 300, 400)}, 0},
      {"two runs of 300 joined", {run({0, 0}, 300, 400), run({120000, 0}, 300, 400)},
       sq5::kMsgTooManyNeedlePoints},
  };
  const int model = FindModelByName("UXM-2516");
  ASSERT_GE(model, 0);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    PatternBuilder b;
    std::snprintf(b.doc.header.seriesName, sizeof b.doc.header.seriesName, "UXM");
    std::snprintf(b.doc.header.modelName, sizeof b.doc.header.modelName, "UXM-2516");
    b.doc.header.machineType = 15;
    b.doc.header.resolution = 100;
    for (const auto& points : c.elements) b.AddElement(kSewNormal, Normal(), points);
    const std::string path = (folder / "out.DXF").string();
    std::filesystem::remove(path);
    FileFormatOptions options;
    options.modelIndex = model;
    const int written = sq5::WriteDxfFile(path, b.doc, options);
    EXPECT_EQ(written, c.written);
    if (written != 0) {
      EXPECT_FALSE(std::filesystem::exists(path));
      EXPECT_NE(b.doc.LastFailure().find("sewing element "), std::string::npos) << b.doc.LastFailure();
      EXPECT_NE(b.doc.LastFailure().find("2.000 mm"), std::string::npos) << b.doc.LastFailure();
      continue;
    }
    CSUBDoc back;
    back.OnNewDocument();
    std::vector<FileNotice> notices;
    options.notices = &notices;
    EXPECT_EQ(sq5::ReadDxfFile(path, back, options), 0);
    for (const FileNotice& notice : notices) ADD_FAILURE() << "notice " << notice.message;
  }
  if (!HasFailure()) std::filesystem::remove_all(folder);
}

}  // namespace dxftest
