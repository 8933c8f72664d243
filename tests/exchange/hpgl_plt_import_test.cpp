// The PLT import: cleaning, splitting, single points per page, page
// choice, centring, ordering and sewing; real plots from the hp2xx
// package's tests and from gnuplot, with the error log they leave.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

#include "common/run_program.h"
#include "exchange/plt_import.h"
#include "tests/exchange/vector_fixture.h"

namespace sq5test {
namespace {

using namespace sq5;
using Points = std::vector<IntPoint>;

class PltImportTest : public VectorTest {
 protected:
  void SetUp() override {
    VectorTest::SetUp();
    folder_ = MakeTempFolder("sq5_plt");
    ASSERT_FALSE(folder_.empty());
    model_ = FindModelByName("UXM-2516");
    ASSERT_GE(model_, 0);
  }
  void TearDown() override {
    std::filesystem::remove_all(folder_);
    VectorTest::TearDown();
  }
  // Imports with fixed choices (pages: all unless given).
  int Import(const std::string& text, PltChoices choices = {}, PltImportReport* report = nullptr) {
    doc_.OnNewDocument();
    const PltAsk ask = [&](const PltPlot& plot, PltChoices* out) {
      plot_ = plot;
      *out = choices;
      return true;
    };
    return ImportPlt(text, "in.plt", Log(), model_, doc_, ask, report);
  }
  std::string Log() const { return (folder_ / "PLTError.log").string(); }
  std::string LogText() const {
    std::ifstream file(Log());
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
  }
  static Points Absolute(const CShape& s) {
    Points out;
    IntPoint p{0, 0};
    for (size_t i = 0; i < s.points.size(); ++i) {
      p = i == 0 ? s.points[0] : IntPoint{p.x + s.points[i].x, p.y + s.points[i].y};
      out.push_back(p);
    }
    return out;
  }

  std::filesystem::path folder_;
  int model_ = -1;
  CSUBDoc doc_;
  PltPlot plot_;
};

PltChoices AsIs() {
  PltChoices c;
  c.inputOrigin = 1;
  c.reorder = 1;
  c.needleDrops = 1;
  return c;
}

TEST_F(PltImportTest, LongStrokesSplitWithoutLosingASegment) {
  std::string text = "PU0,0;PD";
  for (int i = 1; i < 1000; ++i) text += std::to_string(i * 4) + "," + std::to_string(i % 2 * 4) + ",";
  text += "3996,4;";
  ASSERT_EQ(Import(text, AsIs()), 0);
  ASSERT_EQ(doc_.shapeList.GetCount(), 2);
  const Points first = Absolute(*doc_.shapeList.GetHead());
  const Points second = Absolute(*doc_.shapeList.GetTail());
  EXPECT_EQ(first.size(), 512u);
  EXPECT_EQ(second.size(), 489u);
  // The second piece starts where the first ends: no segment is missing.
  EXPECT_EQ(second.front(), first.back());
  EXPECT_EQ(first.front(), (IntPoint{0, 0}));
  EXPECT_EQ(second.back(), (IntPoint{999, 1}));
}

TEST_F(PltImportTest, DuplicatesPagesAndSinglePoints) {
  // Two identical strokes on page 1, the same stroke on page 2, a reversed
  // copy; single points on pages 1 and 3.
  const std::string text =
      "PU0,0;PD400,0;PU0,0;PD400,0;PU400,0;PD0,0;PU40,40;PD40,40;"
      "PG;PU0,0;PD400,0;PG;PU80,80;PD80,80;PU120,120;PD120,120;";
  ASSERT_EQ(Import(text, AsIs()), 0);
  EXPECT_EQ(plot_.PageCount(), 3);
  ASSERT_EQ(plot_.shapes.size(), 3u);
  EXPECT_EQ(plot_.shapes[0].page, 1);
  EXPECT_EQ(plot_.shapes[1].page, 1);  // the reversed stroke stays
  EXPECT_EQ(plot_.shapes[2].page, 2);
  ASSERT_EQ(plot_.points.size(), 2u);  // one point group per page
  EXPECT_EQ(plot_.points[0].page, 1);
  EXPECT_EQ(plot_.points[0].points, (Points{{10, 10}}));
  EXPECT_EQ(plot_.points[1].page, 3);
  EXPECT_EQ(plot_.points[1].points, (Points{{20, 20}, {30, 30}}));
  EXPECT_EQ(doc_.pointShapeList.GetCount(), 2);
  // Rectangles reduced to a line or a point.
  ASSERT_EQ(Import("PU40,40;EA40,200;PU400,400;EA400,400;", AsIs()), 0);
  ASSERT_EQ(doc_.shapeList.GetCount(), 1);
  EXPECT_EQ(doc_.shapeList.GetHead()->kind, kShapePolyline);
  EXPECT_EQ(Absolute(*doc_.shapeList.GetHead()), (Points{{10, 10}, {10, 50}}));
  ASSERT_EQ(doc_.pointShapeList.GetCount(), 1);
  EXPECT_EQ(doc_.pointShapeList.GetHead()->points, (Points{{100, 100}}));
}

TEST_F(PltImportTest, PagesChosenAndCentred) {
  const std::string text = "PU0,0;PD400,0;PG;PU400,400;PD800,400;PG;PU80,80;PD80,80;";
  PltChoices choices = AsIs();
  choices.inputOrigin = 0;
  choices.pages = {2, 3};
  ASSERT_EQ(Import(text, choices), 0);
  ASSERT_EQ(doc_.shapeList.GetCount(), 1);
  // Page 2's stroke (100,100)-(200,100) and page 3's point (20,20), centred
  // on the middle of both: (110, 60).
  EXPECT_EQ(Absolute(*doc_.shapeList.GetHead()), (Points{{-10, 40}, {90, 40}}));
  ASSERT_EQ(doc_.pointShapeList.GetCount(), 1);
  EXPECT_EQ(doc_.pointShapeList.GetHead()->points, (Points{{-90, -40}}));
  // Only isolated points: no shape, one point shape, centred.
  ASSERT_EQ(Import("PU400,400;PD400,400;PU800,400;PD800,400;", choices = PltChoices{}), 0);
  EXPECT_EQ(doc_.shapeList.GetCount(), 0);
  ASSERT_EQ(doc_.pointShapeList.GetCount(), 1);
  EXPECT_EQ(doc_.pointShapeList.GetHead()->points, (Points{{-50, 0}, {50, 0}}));
}

TEST_F(PltImportTest, DataBeyondTheEditRangeIsDropped) {
  // On a 0.01 mm model 1,000,000 plotter units are 2,500,000 steps: beyond
  // the edit range, also with the plot's own coordinates.
  model_ = FindModelByName("TEN-0101");
  PltImportReport report;
  ASSERT_EQ(Import("PU0,0;PD400,0;PU0,0;PD1000000,0;", AsIs(), &report), 1);
  EXPECT_EQ(report.messages, std::vector<int>{kPltPartlyShown});
  ASSERT_EQ(doc_.shapeList.GetCount(), 1);
  EXPECT_EQ(Absolute(*doc_.shapeList.GetHead()), (Points{{0, 0}, {1000, 0}}));
  // Centred, both fit again.
  PltChoices centred = AsIs();
  centred.inputOrigin = 0;
  ASSERT_EQ(Import("PU0,0;PD400,0;PU0,0;PD1000000,0;", centred, &report), 0);
  EXPECT_EQ(doc_.shapeList.GetCount(), 2);
  // Everything beyond: 505 and result 2.
  ASSERT_EQ(Import("PU1000000,0;PD1000000,4000;", AsIs(), &report), 2);
  EXPECT_EQ(report.messages, std::vector<int>{kPltNothingShown});
}

TEST_F(PltImportTest, ShapesOrderedFromTheOrigin) {
  // Three strokes, the nearest to the origin last in the file and drawn
  // towards it.
  const std::string text = "PU4000,0;PD8000,0;PU400,4000;PD400,8000;PU400,400;PD40,40;";
  PltChoices choices = AsIs();
  choices.reorder = 0;
  ASSERT_EQ(Import(text, choices), 0);
  std::vector<Points> order;
  for (const CShape* s : doc_.shapeList) order.push_back(Absolute(*s));
  ASSERT_EQ(order.size(), 3u);
  EXPECT_EQ(order[0], (Points{{10, 10}, {100, 100}}));      // reversed
  EXPECT_EQ(order[1], (Points{{100, 1000}, {100, 2000}}));  // nearest next
  EXPECT_EQ(order[2], (Points{{1000, 0}, {2000, 0}}));
}

TEST_F(PltImportTest, NeedleDropsFollowTheShapes) {
  PltChoices choices = AsIs();
  choices.needleDrops = 0;
  choices.pitch = 2500;
  choices.speed = 1500;
  PltImportReport report;
  ASSERT_EQ(Import("PU0,0;PD400,0,400,400;PU800,800;PD1200,800;", choices, &report), 0);
  ASSERT_EQ(doc_.sewingList.GetCount(), 2);
  const CSewing* first = doc_.sewingList.GetHead();
  EXPECT_EQ(first->kind, kSewNormal);
  EXPECT_EQ(first->AttributeAs<CAtrNormal>()->pitch, 2500);
  EXPECT_EQ(first->AttributeAs<CAtrNormal>()->speed, 1500);
  // 100 steps at 25 steps: 4 moves per side; vertices coded 0.
  EXPECT_EQ(first->needleCount, 9);
  EXPECT_EQ(first->pointCodes, (std::vector<int32_t>{0, 1, 1, 1, 0, 2, 2, 2, 0}));
  EXPECT_EQ(first->endPoint, (IntPoint{100, 100}));
  // No feed: the second element starts with the gap.
  const CSewing* second = doc_.sewingList.GetTail();
  EXPECT_EQ(second->steps[0], (IntPoint{100, 100}));
  EXPECT_EQ(report.needleTotal, 9 + 5);
  EXPECT_EQ(doc_.header.totalStitchCount, 14);
}

// The polyline options of normal sewing reach the plot's stitches: with
// needle points only at the corners the judgement angle picks, the shallow
// bend gets none and the square corner keeps one; such a run is point
// sewing on no shape.
TEST_F(PltImportTest, ShapePointOptionsOfNormalSewingApply) {
  PltChoices choices = AsIs();
  choices.needleDrops = 0;
  choices.pitch = 2500;
  const std::string plot = "PU0,0;PD400,0,800,40,800,440;";
  auto hits = [](const CSewing& s, IntPoint at) {
    for (const IntPoint& p : s.displayPoints)
      if (p == at) return true;
    return false;
  };
  for (const int mode : {0, 1}) {
    g_NormalShapePointMode = mode;
    g_NormalJudgeAngle = 160;
    ASSERT_EQ(Import(plot, choices), 0) << mode;
    ASSERT_EQ(doc_.sewingList.GetCount(), 1);
    const CSewing& s = *doc_.sewingList.GetHead();
    EXPECT_EQ(s.kind, mode == 0 ? kSewNormal : kSewPoint) << mode;
    EXPECT_EQ(s.sourceShape != nullptr, mode == 0) << mode;
    EXPECT_EQ(hits(s, IntPoint{100, 0}), mode == 0) << mode;
    EXPECT_TRUE(hits(s, IntPoint{200, 10})) << mode;
    EXPECT_EQ(s.endPoint, (IntPoint{200, 110}));
  }
  // The plot's option names are the same settings.
  g_ShapePointNeedleMode = 1;
  EXPECT_EQ(g_NormalShapePointMode, 1);
  g_NormalShapePointMode = 0;
}

TEST_F(PltImportTest, CancelKeepsTheTaggedShapes) {
  doc_.OnNewDocument();
  const PltAsk cancel = [](const PltPlot&, PltChoices*) { return false; };
  ASSERT_EQ(ImportPlt("PU0,0;PD400,0;PG;PU0,0;PD0,400;", "in.plt", "", model_, doc_, cancel, nullptr), 2);
  ASSERT_EQ(doc_.shapeList.GetCount(), 2);
  EXPECT_EQ(doc_.shapeList.GetTail()->displayPoints[0], (IntPoint{2, 0}));
  EXPECT_EQ(doc_.sewingList.GetCount(), 0);
}

TEST_F(PltImportTest, ErrorsGoToTheLog) {
  PltImportReport report;
  ASSERT_EQ(Import("PU0,0;PD400,0;\nZZ;\nPA10-20;", AsIs(), &report), 1);
  EXPECT_EQ(report.messages, std::vector<int>{kPltUnsupported});
  EXPECT_EQ(report.logPath, Log());
  std::istringstream log(LogText());
  std::string heading, line;
  std::getline(log, heading);
  EXPECT_NE(heading.find(" in.plt"), std::string::npos);
  EXPECT_EQ(heading[4], '/');
  std::vector<std::string> lines;
  while (std::getline(log, line)) lines.push_back(line);
  EXPECT_EQ(lines, (std::vector<std::string>{"2 : ZZ", "3 : PA", ""}));
  // A second import appends; a plot without drawing writes nothing.
  ASSERT_EQ(Import("QQ;PU0,0;PD4,4;", AsIs(), &report), 1);
  ASSERT_EQ(Import("ZZ;", AsIs(), &report), -1);
  EXPECT_EQ(report.messages, std::vector<int>{kPltNotPlt});
  const std::string text = LogText();
  EXPECT_NE(text.find("1 : QQ"), std::string::npos);
  EXPECT_EQ(text.find("1 : ZZ"), std::string::npos);
  EXPECT_EQ(DeletePltErrorLog(Log()), 1);
  EXPECT_FALSE(std::filesystem::exists(Log()));
}

// The test plots of the hp2xx package, with the commands each leaves in
// the log.
TEST_F(PltImportTest, Hp2xxTestPlots) {
  const std::filesystem::path plots = "/usr/share/doc/hp2xx/hp-tests";
  if (!std::filesystem::exists(plots / "arcs.hp")) GTEST_SKIP() << "hp2xx is not installed";
  struct Case {
    const char* name;
    int result;
    std::vector<std::string> log;
  } cases[] = {
      {"arcs.hp", 0, {}},
      {"fwedges.plt", 1, {"4 : RA"}},
      {"la.hp", 1, {"1 : BP", "32 : LA", "35 : LA", "38 : LA", "41 : LA"}},
      {"mycolors.hp", 1, {"2 : NP", "3 : PC", "3 : PC", "3 : PC", "3 : PC"}},
      {"ci.hp", -1, {}},   // a comment without quotes swallows the plot
      {"pages.hp", 0, {}},
      {"iw.hp", 0, {}},
      {"lo.hp", 0, {}},
  };
  for (const Case& c : cases) {
    std::filesystem::remove(Log());
    std::ifstream file(plots / c.name, std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    PltChoices choices;  // centred, ordered, sewn
    EXPECT_EQ(Import(text, choices), c.result) << c.name;
    std::istringstream log(LogText());
    std::string line;
    std::vector<std::string> lines;
    std::getline(log, line);  // heading
    while (std::getline(log, line))
      if (!line.empty()) lines.push_back(line);
    EXPECT_EQ(lines, c.log) << c.name;
    if (c.result >= 0) {
      EXPECT_GT(doc_.shapeList.GetCount(), 0) << c.name;
    }
  }
}

// Plots written by gnuplot's HPGL terminal: the escape sequences in front
// are logged, everything drawn imports, and the result converts to a
// vector file.
TEST_F(PltImportTest, GnuplotPlots) {
  if (RunProgramIn(folder_, "/bin/sh", {"-c", "command -v gnuplot >/dev/null"}) != 0)
    GTEST_SKIP() << "gnuplot is not installed";
  const char* scripts[] = {
      "set samples 40; plot sin(x)",
      "set isosamples 8; splot x*y",
      "set polar; plot 1+cos(t) with lines",
  };
  for (const char* script : scripts) {
    const std::string command =
        std::string("gnuplot -e 'set terminal hpgl; set output \"g.plt\"; ") + script + "'";
    ASSERT_EQ(RunProgramIn(folder_, "/bin/sh", {"-c", command}), 0) << script;
    std::ifstream file(folder_ / "g.plt", std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    std::filesystem::remove(Log());
    PltImportReport report;
    ASSERT_EQ(Import(text, PltChoices{}, &report), 1) << script;
    const std::string log = LogText();
    EXPECT_NE(log.find("\n1 : YI\n2 : NM\n"), std::string::npos) << log;
    EXPECT_GT(doc_.shapeList.GetCount(), 10) << script;
    EXPECT_GT(doc_.sewingList.GetCount(), 10) << script;
    std::string bytes;
    EXPECT_EQ(EncodeVector(doc_, kVectorVd2, &bytes), 0) << script;
  }
}

TEST_F(PltImportTest, ConverterReadsPlots) {
  std::ofstream(folder_ / "a.PLT") << "IN;PU0,0;PD400,0,400,400,0,400;PU;";
  const int code = RunProgramIn(folder_, "/bin/sh",
                                {"-c", SQ5_BINARY_DIR "/bin/sq5-convert --model UXM-2516 a.PLT b.VDT 2>err.txt"});
  ASSERT_EQ(code, 0);
  CSUBDoc back;
  ASSERT_EQ(ImportVector((folder_ / "b.VDT").string(), back, kVectorVdt, nullptr), 0);
  // The feed from the origin to the stroke at the model's largest pitch
  // reads back as a feed (not as a record out of range), then the stroke.
  ASSERT_EQ(back.sewingList.GetCount(), 2);
  EXPECT_EQ(back.sewingList.GetHead()->kind, kSewFeed);
  EXPECT_EQ(back.sewingList.GetTail()->kind, kSewNormal);
  // The stroke is centred on the origin.
  EXPECT_EQ(back.sewingList.GetTail()->startPoint, (IntPoint{-50, -50}));
  EXPECT_EQ(RunProgramIn(folder_, "/bin/sh",
                         {"-c", SQ5_BINARY_DIR "/bin/sq5-convert a.VDT c.PLT 2>err.txt"}),
            2);  // plots are not written
}

std::string FileBytes(const std::filesystem::path& path) {
  std::ifstream file(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
}

// The documents that plots import into, byte for byte as saved: the plots
// of tests/fixtures/plt and the hp2xx package's test plots, through the
// converter (centred, ordered, sewn) and in this process with other
// choices, each saved document against its fixture NAME.sqd there. With
// SQ5_WRITE_PLT_FIXTURES=1 in the environment the saved documents become
// the fixtures (to be made again only where the import is meant to change).
TEST_F(PltImportTest, SavedDocumentsStayTheSame) {
  const std::filesystem::path fixtures = SQ5_SOURCE_DIR "/tests/fixtures/plt";
  const std::filesystem::path hp2xx = "/usr/share/doc/hp2xx/hp-tests";
  const bool write = std::getenv("SQ5_WRITE_PLT_FIXTURES") != nullptr;
  PltChoices asIs = AsIs();
  PltChoices corners;
  corners.pitch = 1500;
  corners.speed = 3;
  corners.divisionMode = 1;
  PltChoices firstPage;
  firstPage.pages = {1};
  firstPage.needleDrops = 1;
  struct Case {
    std::filesystem::path plot;
    const char* fixture;
    const PltChoices* choices;  // null: through the converter
  } cases[] = {
      {fixtures / "strokes.plt", "strokes", nullptr},
      {fixtures / "strokes.plt", "strokes_as_is", &asIs},
      {fixtures / "strokes.plt", "strokes_corners", &corners},
      {fixtures / "mixed.plt", "mixed", nullptr},
      {fixtures / "mixed.plt", "mixed_as_is", &asIs},
      {fixtures / "mixed.plt", "mixed_first_page", &firstPage},
      {hp2xx / "arcs.hp", "hp2xx_arcs", nullptr},
      {hp2xx / "pages.hp", "hp2xx_pages", nullptr},
      {hp2xx / "iw.hp", "hp2xx_iw", nullptr},
      {hp2xx / "fwedges.plt", "hp2xx_fwedges", nullptr},
      {hp2xx / "lo.hp", "hp2xx_lo", &corners},
  };
  int compared = 0;
  for (const Case& c : cases) {
    if (!std::filesystem::exists(c.plot)) continue;  // hp2xx is not installed
    const std::filesystem::path saved = folder_ / (std::string(c.fixture) + ".SQD");
    if (c.choices == nullptr) {
      std::filesystem::copy_file(c.plot, folder_ / "in.plt", std::filesystem::copy_options::overwrite_existing);
      ASSERT_EQ(RunProgramIn(folder_, "/bin/sh",
                             {"-c", SQ5_BINARY_DIR "/bin/sq5-convert --model UXM-2516 in.plt " + saved.filename().string() +
                                        " 2>err.txt"}),
                0)
          << c.fixture;
    } else {
      const int oldDivision = g_PitchDivisionMode, oldShapePoints = g_ShapePointNeedleMode;
      g_PitchDivisionMode = c.choices == &corners ? 1 : 0;
      g_ShapePointNeedleMode = c.choices == &corners ? 1 : 0;
      const int result = Import(FileBytes(c.plot), *c.choices);
      g_PitchDivisionMode = oldDivision;
      g_ShapePointNeedleMode = oldShapePoints;
      ASSERT_GE(result, 0) << c.fixture;
      ASSERT_EQ(PatternDocumentFormat().write(saved.string(), doc_, FileFormatOptions{}), 0) << c.fixture;
    }
    const std::filesystem::path fixture = fixtures / (std::string(c.fixture) + ".sqd");
    if (write) {
      std::filesystem::copy_file(saved, fixture, std::filesystem::copy_options::overwrite_existing);
      continue;
    }
    const std::string bytes = FileBytes(saved), expected = FileBytes(fixture);
    ASSERT_FALSE(expected.empty()) << fixture;
    const auto [at, unused] = std::mismatch(bytes.begin(), bytes.end(), expected.begin(), expected.end());
    EXPECT_TRUE(bytes == expected) << c.fixture << ": " << bytes.size() << " bytes against " << expected.size()
                                   << " in " << fixture << ", the first difference at byte " << (at - bytes.begin());
    ++compared;
  }
  if (!write) { EXPECT_GE(compared, 6); }
}

}  // namespace
}  // namespace sq5test
