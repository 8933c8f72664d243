// The DXF import: finishing of the read shapes, near-duplicate points,
// splitting of long shapes, ordering, the extent checks and the whole
// import on drawings written by ezdxf and on the corpus of other tools'
// drawings.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "app/settings.h"
#include "common/run_program.h"
#include "app/current_setting_block.h"
#include "app/editor_globals.h"
#include "exchange/dxf_image_layer.h"
#include "exchange/dxf_import.h"
#include "exchange/dxf_input.h"
#include "editing/shapes.h"
#include "machinedata/file_formats.h"
#include "machinedata/machinedata_fixture.h"
#include "platform/message_box.h"
#include "tests/support/reset_all_state.h"

namespace sq5test {
namespace {

using namespace sq5;
using Points = std::vector<IntPoint>;

DxfShape Shape(int kind, Points points, std::string layer = "0", int number = 0) {
  DxfShape s;
  s.kind = kind;
  s.points = std::move(points);
  s.layer = std::move(layer);
  s.number = number;
  return s;
}

// Absolute points from a start and steps.
Points FromSteps(IntPoint start, const Points& steps) {
  Points out{start};
  for (const IntPoint& s : steps) out.push_back(IntPoint{out.back().x + s.x, out.back().y + s.y});
  return out;
}

Points Line(int n, int y = 0) {
  Points p;
  for (int i = 0; i < n; ++i) p.push_back(IntPoint{i * 10, y});
  return p;
}

std::string Text(const Points& p) {
  std::string out;
  for (const IntPoint& q : p) out += std::to_string(q.x) + "," + std::to_string(q.y) + " ";
  return out;
}

TEST(DxfFinishTest, NeighboursMergeAndTidyingDropsZeroStepsAndCollapsedShapes) {
  // Two lines on one layer that continue each other: one polyline of three
  // points once the doubled junction is gone.
  DxfDrawing d;
  d.shapes = {Shape(1, {{0, 0}, {10, 0}}, "A", 1), Shape(1, {{10, 0}, {10, 10}}, "A", 2)};
  MergeDxfNeighbours(d);
  ASSERT_EQ(d.shapes.size(), 1u);
  EXPECT_EQ(Text(d.shapes[0].points), "0,0 10,0 10,0 10,10 ");
  EXPECT_EQ(TidyDxfShapes(d, 0), 0);
  EXPECT_EQ(Text(d.shapes[0].points), "0,0 10,0 10,10 ");

  // On different layers they stay two shapes.
  d.shapes = {Shape(1, {{0, 0}, {10, 0}}, "A", 1), Shape(1, {{10, 0}, {10, 10}}, "B", 2)};
  MergeDxfNeighbours(d);
  EXPECT_EQ(d.shapes.size(), 2u);

  // A closed polyline is a polygon; a zero-length line goes (result 1).
  d.shapes = {Shape(1, {{0, 0}, {10, 0}, {10, 10}, {0, 0}}, "A", 1), Shape(1, {{5, 5}, {5, 5}}, "B", 2)};
  EXPECT_EQ(TidyDxfShapes(d, 0), 1);
  ASSERT_EQ(d.shapes.size(), 1u);
  EXPECT_EQ(d.shapes[0].kind, kShapePolygon);
  EXPECT_EQ(d.shapes[0].layer, "A");

  // Point shapes lose repeated points.
  d.pointShapes = {Shape(9, {{1, 1}, {1, 1}, {2, 2}})};
  TidyDxfShapes(d, 0);
  EXPECT_EQ(Text(d.pointShapes[0].points), "1,1 2,2 ");
}

TEST(DxfFinishTest, SplineCornersArcsAndPolylinePieces) {
  // A, A, B, B, B, C: the zero step before the first real step goes; the
  // later two stay as a corner unless corners are removed.
  const Points spline{{0, 0}, {0, 0}, {50, 0}, {50, 0}, {50, 0}, {90, 40}};
  DxfDrawing d;
  d.shapes = {Shape(5, spline)};
  TidyDxfShapes(d, 0);
  EXPECT_EQ(Text(d.shapes[0].points), "0,0 50,0 50,0 50,0 90,40 ");
  d.shapes = {Shape(5, spline)};
  TidyDxfShapes(d, 1);
  EXPECT_EQ(Text(d.shapes[0].points), "0,0 50,0 90,40 ");

  // An arc through three points on a line is a polyline; two connected
  // arcs of one layer are one arc chain of five points.
  d.shapes = {Shape(3, {{0, 0}, {5, 0}, {10, 0}})};
  TidyDxfShapes(d, 0);
  EXPECT_EQ(d.shapes[0].kind, kShapePolyline);
  EXPECT_EQ(d.shapes[0].points.size(), 3u);
  d.shapes = {Shape(3, {{0, 0}, {100, 100}, {200, 0}}, "A", 1), Shape(3, {{200, 0}, {300, -100}, {400, 0}}, "A", 2)};
  MergeDxfNeighbours(d);
  TidyDxfShapes(d, 0);
  ASSERT_EQ(d.shapes.size(), 1u);
  EXPECT_EQ(d.shapes[0].kind, kShapeArc);
  EXPECT_EQ(Text(d.shapes[0].points), "0,0 100,100 200,0 300,-100 400,0 ");

  // The runs of one polyline (listed as continuations) become one compound
  // curve; a bulged run loses its tiny steps between points, not points
  // near the origin.
  d = DxfDrawing{};
  d.shapes = {Shape(3, {{1000, 0}, {1001, 1}, {1100, 50}, {1200, 0}}, "A", 1),
              Shape(1, {{1200, 0}, {1300, 0}}, "A", 2), Shape(1, {{0, 0}, {0, 1}}, "A", 3)};
  d.shapes[0].bulged = true;
  d.continuations = {1, 2};
  JoinDxfSplitPolylines(d);
  ASSERT_EQ(d.shapes.size(), 2u);
  EXPECT_EQ(d.shapes[0].kind, kShapeOpenCompound);
  ASSERT_EQ(d.shapes[0].parts.size(), 2u);
  EXPECT_EQ(d.shapes[0].parts[0].count, 3);
  EXPECT_EQ(d.shapes[0].parts[1].count, 2);
  EXPECT_EQ(Text(d.shapes[0].points), "1000,0 1100,50 1200,0 1200,0 1300,0 ");
  // The doubled junction goes from the part that holds it.
  TidyDxfShapes(d, 0);
  EXPECT_EQ(d.shapes[0].parts[1].count, 1);
  EXPECT_EQ(d.shapes[0].points.size(), 4u);
}

TEST(DxfNearDuplicateTest, MarksWithinOneUnitAndKeepsEnoughPoints) {
  struct Case {
    int kind;
    Points steps;
    int mode, corner;
    int result;
    std::string after;
  };
  const Case cases[] = {
      // Points 1 and 2 within one unit of the start; point 3 at (2, 2) stays
      // and is the new reference, point 4 at (2, 0) from it stays too.
      {1, {{1, 0}, {0, 1}, {1, 1}, {2, 0}}, 1, 0, 0, "0,0 2,2 4,2 "},
      {1, {{1, 0}, {1, 0}}, 1, 0, 0, "0,0 2,0 "},
      // Three points all within one unit: at most one is marked.
      {1, {{1, 0}, {0, 1}}, 1, 0, 0, "0,0 1,1 "},
      // A polygon of four points: one mark at most, three points stay.
      {4, {{1, 0}, {0, 1}, {-1, -1}}, 1, 0, 0, "0,0 1,1 0,0 "},
      // A spline's doubled point is a corner while corners are kept.
      {5, {{10, 0}, {0, 0}, {10, 0}}, 2, 0, 2, "0,0 10,0 10,0 20,0 "},
      {5, {{10, 0}, {0, 0}, {10, 0}}, 2, 1, 0, "0,0 10,0 20,0 "},
      // Line mode leaves splines alone and spline mode lines.
      {1, {{10, 0}, {0, 0}, {10, 0}}, 2, 0, 2, "0,0 10,0 10,0 20,0 "},
      // A marked last point goes without touching the steps before it.
      {1, {{10, 0}, {10, 0}, {1, 0}}, 1, 0, 0, "0,0 10,0 20,0 "},
  };
  for (const Case& c : cases) {
    DxfShape s = Shape(c.kind, FromSteps({0, 0}, c.steps));
    std::vector<int> marks;
    int r = 2;
    const bool matches = c.mode == 1 ? (c.kind == 1 || c.kind == 4) : (c.kind == 5 || c.kind == 6);
    if (matches) r = MarkDxfNearDuplicates(s, c.mode, c.corner, &marks);
    EXPECT_EQ(r, c.result) << Text(FromSteps({0, 0}, c.steps));
    EXPECT_EQ(Text(s.points), c.after) << Text(FromSteps({0, 0}, c.steps));
  }
  // Too few points left: nothing changes.
  DxfShape polygon = Shape(4, {{0, 0}, {1, 0}, {1, 1}, {0, 0}});
  EXPECT_EQ(RemoveDxfMarkedPoints(polygon, {0, 1, 1, 0}), 1);
  EXPECT_EQ(polygon.points.size(), 4u);
  DxfShape arc = Shape(3, {{0, 0}, {50, 50}, {100, 0}, {150, -50}, {200, 0}});
  EXPECT_EQ(RemoveDxfMarkedPoints(arc, {0, 0, 1, 0, 0}), 1);
  // A compound curve: spline mode marks only the spline part's points.
  DxfShape compound = Shape(7, {{0, 0}, {1, 0}, {20, 0}, {21, 0}, {40, 0}});
  compound.parts = {{1, 3}, {5, 2}};
  std::vector<int> marks;
  EXPECT_EQ(MarkDxfNearDuplicates(compound, 2, 0, &marks), 0);
  EXPECT_EQ(Text(compound.points), "0,0 1,0 20,0 40,0 ");
  ASSERT_EQ(compound.parts.size(), 2u);
  EXPECT_EQ(compound.parts[1].count, 1);
}

std::vector<size_t> Sizes(const std::vector<DxfShape>& list) {
  std::vector<size_t> out;
  for (const DxfShape& s : list) out.push_back(s.points.size());
  return out;
}

TEST(DxfSplitTest, LongShapesArePiecesOfAtMost512Points) {
  DxfDrawing d;
  d.shapes = {Shape(1, Line(513), "first"), Shape(1, Line(1200, 7), "second"), Shape(2, Line(700))};
  d.pointShapes = {Shape(9, Line(1000), "dots")};
  SplitLongDxfShapes(d);
  EXPECT_EQ(Sizes(d.shapes), (std::vector<size_t>{512, 2, 512, 512, 178, 700}));
  // Each piece starts on the previous piece's last point.
  EXPECT_EQ(d.shapes[1].points.front(), d.shapes[0].points.back());
  EXPECT_EQ(d.shapes[0].points.back(), (IntPoint{5110, 0}));
  EXPECT_EQ(d.shapes[3].points.front(), d.shapes[2].points.back());
  EXPECT_EQ(d.shapes[4].points.back(), (IntPoint{11990, 7}));
  const std::vector<std::string> layers{"first", "first", "second", "second", "second", "0"};
  for (size_t i = 0; i < layers.size(); ++i) EXPECT_EQ(d.shapes[i].layer, layers[i]);
  // Point shapes share no point.
  EXPECT_EQ(Sizes(d.pointShapes), (std::vector<size_t>{512, 488}));
  EXPECT_EQ(d.pointShapes[1].layer, "dots");
  EXPECT_EQ(d.pointShapes[1].points.front(), (IntPoint{5120, 0}));

  // A closed spline becomes two open splines; an arc chain is cut at an
  // odd index.
  DxfShape first, second;
  ASSERT_EQ(SplitDxfShape(Shape(6, Line(600)), 512, &first, &second), 0);
  EXPECT_EQ(first.kind, kShapeOpenSpline);
  EXPECT_EQ(second.kind, kShapeOpenSpline);
  ASSERT_EQ(SplitDxfShape(Shape(3, Line(601)), 512, &first, &second), 0);
  EXPECT_EQ(Sizes({first, second}), (std::vector<size_t>{511, 91}));

  // A spline doubled point at the cut goes into neither half twice.
  Points early = Line(600);
  early[511] = early[510];
  ASSERT_EQ(SplitDxfShape(Shape(5, early), 512, &first, &second), 0);
  EXPECT_EQ(Sizes({first, second}), (std::vector<size_t>{511, 89}));
  Points skip = Line(600);
  skip[512] = skip[511];
  ASSERT_EQ(SplitDxfShape(Shape(5, skip), 512, &first, &second), 0);
  EXPECT_EQ(Sizes({first, second}), (std::vector<size_t>{512, 88}));

  // A compound curve is cut after its first part, the rest then as the
  // simple shape it is.
  DxfShape compound = Shape(7, Line(610));
  compound.parts = {{1, 10}, {5, 600}};
  d = DxfDrawing{};
  d.shapes = {compound};
  SplitLongDxfShapes(d);
  EXPECT_EQ(Sizes(d.shapes), (std::vector<size_t>{10, 512, 90}));
  EXPECT_EQ(d.shapes[0].kind, kShapePolyline);
  EXPECT_EQ(d.shapes[1].kind, kShapeOpenSpline);
  EXPECT_TRUE(d.shapes[1].parts.empty());
}

TEST(DxfOrderTest, NearestFirstAndTurnedWhereTheFarEndIsNearer) {
  DxfDrawing d;
  // Equally far: the earlier one first.
  d.shapes = {Shape(1, {{100, 0}, {200, 0}}, "a"), Shape(1, {{0, 100}, {0, 200}}, "b")};
  OrderDxfShapes(d);
  EXPECT_EQ(d.shapes[0].layer, "a");
  // A polyline whose end is nearer goes first, turned.
  d.shapes = {Shape(1, {{500, 0}, {600, 0}}, "a"), Shape(1, {{300, 0}, {10, 0}}, "b")};
  OrderDxfShapes(d);
  EXPECT_EQ(d.shapes[0].layer, "b");
  EXPECT_EQ(Text(d.shapes[0].points), "10,0 300,0 ");
  // After a circle the next shape is searched from its start point.
  d.shapes = {Shape(2, {{0, 0}, {100, 100}, {200, 0}}, "c"), Shape(1, {{1000, 0}, {1100, 0}}, "far"),
              Shape(1, {{50, -10}, {60, -10}}, "near")};
  OrderDxfShapes(d);
  EXPECT_EQ(d.shapes[1].layer, "near");
  // An ordered list keeps its order and directions.
  d.shapes = {Shape(1, {{0, 0}, {10, 0}}, "1"), Shape(1, {{20, 0}, {30, 0}}, "2")};
  OrderDxfShapes(d);
  EXPECT_EQ(Text(d.shapes[0].points) + Text(d.shapes[1].points), "0,0 10,0 20,0 30,0 ");
  // A compound curve turned: parts reversed, the start point counted in
  // the new first part.
  DxfShape compound = Shape(7, Line(9));
  compound.parts = {{1, 4}, {5, 6}};
  compound.parts[1].count = 5;
  compound.parts = {{1, 4}, {5, 5}};
  ReverseDxfShape(compound);
  EXPECT_EQ(compound.parts[0].kind, 5);
  EXPECT_EQ(compound.parts[0].count, 6);
  EXPECT_EQ(compound.parts[1].kind, 1);
  EXPECT_EQ(compound.parts[1].count, 3);
  EXPECT_EQ(compound.points.front(), (IntPoint{80, 0}));
}

TEST(DxfExtentTest, OutsideDataIsDroppedWithItsMessage) {
  DxfDrawing d;
  d.shapes = {Shape(1, {{0, 0}, {10, 0}})};
  d.pointShapes = {Shape(9, {{2000001, 0}})};
  int message = 0;
  EXPECT_EQ(CheckDxfExtents(d, false, &message), 1);
  EXPECT_EQ(message, kDxfPartlyShown);
  EXPECT_TRUE(d.pointShapes.empty());
  d = DxfDrawing{};
  d.pointShapes = {Shape(9, {{0, -2000001}})};
  EXPECT_EQ(CheckDxfExtents(d, false, &message), -1);
  EXPECT_EQ(message, kDxfNothingShown);
  d = DxfDrawing{};
  EXPECT_EQ(CheckDxfExtents(d, true, &message), -1);
  EXPECT_EQ(message, kDxfApparelEmpty);

  // The centre is halved toward zero: a box from -3 to 0 moves by +1.
  d.shapes = {Shape(1, {{-3, 0}, {0, 0}})};
  IntPoint centre;
  ASSERT_TRUE(DxfDrawingCentre(d, &centre));
  EXPECT_EQ(centre.x, -1);
  EXPECT_EQ(MoveDxfDrawing(d, -centre.x, -centre.y, &message), 0);
  EXPECT_EQ(Text(d.shapes[0].points), "-2,0 1,0 ");
  // Moving data out of the range drops it.
  d.shapes.push_back(Shape(1, {{1999990, 0}, {1999999, 0}}));
  EXPECT_EQ(MoveDxfDrawing(d, 100, 0, &message), 1);
  EXPECT_EQ(message, kDxfPartlyShown);
  EXPECT_EQ(MoveDxfDrawing(d, 3000000, 0, &message), 2);
  EXPECT_EQ(message, kDxfNothingShown);
}

// The corpus of other tools' files beside the project (../shared/corpus),
// or an empty path.
std::filesystem::path SharedCorpus() {
  for (const char* up : {"../shared/corpus", "../../shared/corpus"}) {
    const std::filesystem::path p = std::filesystem::path(SQ5_SOURCE_DIR) / up;
    if (std::filesystem::exists(p / "dxf")) return p;
  }
  return {};
}

// ---- Whole imports of drawings written by ezdxf ----

// A Python with ezdxf, or empty.
std::string PythonWithEzdxf() {
  for (const char* python : {"/usr/bin/python3", "/usr/local/bin/python3"}) {
    if (!std::filesystem::exists(python)) continue;
    const std::string command = std::string(python) + " -c 'import ezdxf' 2>/dev/null";
    if (std::system(command.c_str()) == 0) return python;
  }
  return {};
}

class DxfImportTest : public MachineDataTest {
 protected:
  void SetUp() override {
    MachineDataTest::SetUp();
    folder_ = MakeTempFolder("sq5_dxfimport");
    ASSERT_FALSE(folder_.empty());
    model_ = FindModelByName("UXM-2516");
    ASSERT_GE(model_, 0);
  }
  void TearDown() override {
    std::filesystem::remove_all(folder_);
    MachineDataTest::TearDown();
  }
  // Runs a Python script with ezdxf in the folder (skips without ezdxf).
  void Write(const std::string& script) {
    const std::string python = PythonWithEzdxf();
    if (python.empty()) GTEST_SKIP() << "python3-ezdxf is not installed (scripts/install-deps.sh)";
    ASSERT_EQ(RunProgramIn(folder_, python.c_str(), {"-c", "import ezdxf, math\n" + script}), 0);
  }
  std::string Read(const std::string& name) const {
    std::ifstream file(folder_ / name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
  }
  // Imports with fixed choices: the file's coordinates and order, shapes
  // only, unless given.
  int Import(const std::string& text, DxfChoices choices, DxfImportReport* report = nullptr,
             bool cancel = false) {
    doc_.OnNewDocument();
    const DxfAsk ask = [&, choices, cancel](const DxfDrawing& drawing, DxfChoices* out) {
      seen_ = drawing;
      *out = choices;
      return !cancel;
    };
    return ImportDxf(text, model_, doc_, ask, report);
  }
  static DxfChoices AsInFile() {
    DxfChoices c;
    c.position = 1;
    c.order = 1;
    c.needleDrops = 1;
    return c;
  }
  std::vector<std::vector<IntPoint>> ShapePoints() const {
    std::vector<std::vector<IntPoint>> out;
    for (const CShape* s : doc_.shapeList) {
      Points p;
      IntPoint at{0, 0};
      for (size_t i = 0; i < s->points.size(); ++i) {
        at = i == 0 ? s->points[0] : IntPoint{at.x + s->points[i].x, at.y + s->points[i].y};
        p.push_back(at);
      }
      out.push_back(p);
    }
    return out;
  }
  // Expected points ("x y" in mm per line) that some shape point lies
  // within `units` of (0.1 mm per unit).
  void ExpectPointsOnShapes(const std::string& expected, int units) const {
    std::istringstream in(expected);
    double x = 0, y = 0;
    int checked = 0;
    const auto shapes = ShapePoints();
    while (in >> x >> y) {
      const IntPoint want{static_cast<int32_t>(std::lround(x * 10)), static_cast<int32_t>(std::lround(y * 10))};
      bool found = false;
      for (const Points& p : shapes)
        for (const IntPoint& q : p) found |= std::abs(q.x - want.x) <= units && std::abs(q.y - want.y) <= units;
      for (const CPntShape* s : doc_.pointShapeList)
        for (const IntPoint& q : s->points) found |= std::abs(q.x - want.x) <= units && std::abs(q.y - want.y) <= units;
      EXPECT_TRUE(found) << x << " " << y;
      ++checked;
    }
    EXPECT_GT(checked, 0);
  }

  std::filesystem::path folder_;
  int model_ = -1;
  CSUBDoc doc_;
  DxfDrawing seen_;
};

// Every entity kind, in R12 and R2000, with LF and CR LF line ends: the
// shapes stand on ezdxf's own geometry (within rounding).
TEST_F(DxfImportTest, EzdxfDrawingsImportOnTheirGeometry) {
  Write(R"PY(
def build(version, name):
    doc = ezdxf.new(version)
    msp = doc.modelspace()
    doc.layers.add("CUT")
    blk = doc.blocks.new(name="MARK")
    blk.add_line((0, 0), (5, 0))
    blk.add_circle((0, 0), 2)
    msp.add_line((0, 0), (40, 0), dxfattribs={"layer": "CUT"})
    msp.add_arc((100, 100), 20, 0, 90)
    msp.add_circle((-50, 30), 10)
    msp.add_point((7, -8))
    bulged = [(200, 0, 0), (220, 0, 1), (240, 0, 0), (240, 30, 0)]
    if version == "R12":
        msp.add_polyline2d(bulged, format="xyb")
    else:
        msp.add_lwpolyline(bulged, format="xyb")
    pl = msp.add_polyline2d([(300, 0), (320, 10), (340, 0)])
    pl.vertices[0].dxf.bulge = 0.5
    if version != "R12":
        msp.add_spline(fit_points=[(0, 200), (20, 230), (40, 200), (60, 230)])
    msp.add_blockref("MARK", (500, 500))
    doc.saveas(name)
    pts = []
    pts += [(0, 0), (40, 0)]
    arc = msp.query("ARC")[0]
    pts += [tuple(arc.start_point)[:2], tuple(arc.end_point)[:2]]
    c = msp.query("CIRCLE")[0]
    pts += [(-60, 30), (-40, 30), (-50, 40)]
    pts += [(7, -8)]
    pts += [(200, 0), (220, 0), (240, 0), (240, 30), (230, -10)]
    pts += [(300, 0), (320, 10), (340, 0)]
    if version != "R12":
        pts += [(0, 200), (20, 230), (40, 200), (60, 230)]
    pts += [(500, 500), (505, 500)]
    with open(name + ".txt", "w") as f:
        for p in pts:
            f.write("%f %f\n" % (p[0], p[1]))
build("R12", "r12.dxf")
build("R2000", "r2000.dxf")
data = open("r2000.dxf", "rb").read().replace(b"\r\n", b"\n").replace(b"\n", b"\r\n")
open("crlf.dxf", "wb").write(data)
open("crlf.dxf.txt", "w").write(open("r2000.dxf.txt").read())
)PY");
  if (IsSkipped() || HasFatalFailure()) return;
  for (const char* name : {"r12.dxf", "r2000.dxf", "crlf.dxf"}) {
    SCOPED_TRACE(name);
    DxfImportReport report;
    const int r = Import(Read(name), AsInFile(), &report);
    EXPECT_GE(r, 0);
    EXPECT_LE(r, 1);
    ExpectPointsOnShapes(Read(std::string(name) + ".txt"), 1);
    // The layer of the line is kept.
    bool cut = false;
    for (const DxfShape& s : seen_.shapes) cut |= s.layer == "CUT";
    EXPECT_TRUE(cut);
    EXPECT_EQ(doc_.sewingList.GetCount(), 0);
  }
}

// Every shape an import leaves is one the editor can work on: its point
// count, a compound curve's part table (two parts or more, of line, arc or
// spline, counting every point), a box the kernel computes again that
// holds its ends; sewn along it unless sewing failed, which message 68
// says once.
void ExpectWellFormedShapes(const CVRD42KDoc& doc, bool sewn, const std::vector<int>& messages) {
  const auto failures = std::count(messages.begin(), messages.end(), int{kDxfSewingFailed});
  EXPECT_LE(failures, 1);
  int unsewn = 0;
  for (const CShape* s : doc.shapeList) {
    SCOPED_TRACE(testing::Message() << "kind " << int{s->kind} << " from " << s->startPoint.x << ","
                                    << s->startPoint.y);
    EXPECT_GE(s->kind, kShapePolyline);
    EXPECT_LE(s->kind, kShapeClosedCompound);
    ASSERT_EQ(static_cast<size_t>(s->pointCount), s->points.size());
    ASSERT_GE(s->pointCount, 2);
    if (s->kind == kShapeOpenCompound || s->kind == kShapeClosedCompound) {
      ASSERT_NE(s->segmentTable, nullptr);
      const CMltLine& t = *s->segmentTable;
      EXPECT_GE(t.segmentCount, 2);
      ASSERT_EQ(t.segmentKinds.size(), t.segmentCount);
      ASSERT_EQ(t.segmentCounts.size(), t.segmentCount);
      int total = 0;
      for (size_t k = 0; k < t.segmentCount; ++k) {
        EXPECT_TRUE(t.segmentKinds[k] == kSegmentPolyline || t.segmentKinds[k] == kSegmentArc ||
                    t.segmentKinds[k] == kSegmentSpline)
            << int{t.segmentKinds[k]};
        EXPECT_GT(t.segmentCounts[k], 0);
        total += t.segmentCounts[k];
      }
      EXPECT_EQ(total, s->pointCount);
    } else {
      EXPECT_EQ(s->segmentTable, nullptr);
    }
    IntPoint hi, lo;
    ASSERT_EQ(GetShapeExtent(*s, &hi, &lo), 0);
    EXPECT_EQ(s->maxPoint, hi);
    EXPECT_EQ(s->minPoint, lo);
    IntPoint end = s->points[0];
    for (size_t i = 1; i < s->points.size(); ++i) end = IntPoint{end.x + s->points[i].x, end.y + s->points[i].y};
    EXPECT_EQ(s->startPoint, s->points[0]);
    EXPECT_EQ(s->endPoint, end);
    for (const IntPoint& p : {s->startPoint, s->endPoint}) {
      EXPECT_TRUE(p.x >= lo.x && p.x <= hi.x && p.y >= lo.y && p.y <= hi.y) << p.x << "," << p.y;
    }
    EXPECT_LT(std::max({std::abs(hi.x), std::abs(hi.y), std::abs(lo.x), std::abs(lo.y)}), 2000000);
    if (sewn && s->sewingCount != 1) ++unsewn;
    if (!sewn) {
      EXPECT_EQ(s->sewingCount, 0);
    }
  }
  EXPECT_EQ(unsewn > 0, failures == 1) << unsewn << " shapes without sewing";
}

// Drawings that mix entity kinds (tests/fixtures/dxf/make_mixed_drawings.py):
// a polyline cut at its bulges is one compound curve, and the entities
// after it keep their own kinds; the shapes stand on ezdxf's geometry,
// bulge middles included.
TEST_F(DxfImportTest, MixedDrawingsImportAsWellFormedShapes) {
  const std::string python = PythonWithEzdxf();
  if (python.empty()) GTEST_SKIP() << "python3-ezdxf is not installed (scripts/install-deps.sh)";
  ASSERT_EQ(RunProgramIn(folder_, python.c_str(),
                         {SQ5_SOURCE_DIR "/tests/fixtures/dxf/make_mixed_drawings.py", folder_.string()}),
            0);
  using Kinds = std::vector<int>;
  struct Case {
    const char* name;
    Kinds kinds;  // the shapes' kinds in file order (the block's last)
  } cases[] = {
      {"mixed_r2000.dxf", {7, 1, 3, 2, 5, 1, 2, 1}},
      {"mixed_r12.dxf", {7, 1, 3, 2, 1, 2, 1}},
      // Two polylines that continue each other make one curve; the line,
      // the two arcs after them, the closed ring (a curve whose ends meet),
      // the circle and the spline stay what they are.
      {"chained_r2000.dxf", {7, 1, 3, 3, 7, 2, 5}},
      {"runs_r2000.dxf", {1, 7, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string text = Read(c.name);
    DxfImportReport report;
    const int r = Import(text, AsInFile(), &report);
    EXPECT_GE(r, 0);
    EXPECT_LE(r, 1);
    Kinds kinds;
    for (const CShape* s : doc_.shapeList) kinds.push_back(s->kind);
    EXPECT_EQ(kinds, c.kinds);
    EXPECT_EQ(doc_.pointShapeList.GetCount(), 1);
    ExpectWellFormedShapes(doc_, false, report.messages);
    ExpectPointsOnShapes(Read(std::string(c.name) + ".txt"), 1);

    // As the converter imports: centred, ordered and sewn along every shape.
    g_DxfOptionsState = DxfOptionsState{};
    report = DxfImportReport{};
    doc_.OnNewDocument();
    ASSERT_GE(ImportDxf(text, model_, doc_, nullptr, &report), 0);
    EXPECT_EQ(doc_.shapeList.GetCount(), static_cast<int>(c.kinds.size()));
    ExpectWellFormedShapes(doc_, true, report.messages);
    EXPECT_EQ(std::count(report.messages.begin(), report.messages.end(), int{kDxfSewingFailed}), 0);
    EXPECT_EQ(doc_.sewingList.GetCount(), static_cast<int>(c.kinds.size()));
    EXPECT_GT(report.needleTotal, 0);
  }

  // Lines too long for one element's needle points at a pitch of 0.1 mm
  // stay shapes without sewing, message 68 comes once for both, and the
  // short line between them is sewn.
  const std::string lines =
      "0\nSECTION\n2\nENTITIES\n"
      "0\nLINE\n8\n0\n10\n0\n20\n0\n11\n1000\n21\n0\n"
      "0\nLINE\n8\n0\n10\n0\n20\n50\n11\n10\n21\n50\n"
      "0\nLINE\n8\n0\n10\n0\n20\n-50\n11\n0\n21\n-1050\n"
      "0\nENDSEC\n0\nEOF\n";
  DxfChoices fine = AsInFile();
  fine.needleDrops = 0;
  fine.pitch = 100;
  DxfImportReport report;
  EXPECT_EQ(Import(lines, fine, &report), 0);
  EXPECT_EQ(doc_.shapeList.GetCount(), 3);
  EXPECT_EQ(doc_.sewingList.GetCount(), 1);
  EXPECT_EQ(report.messages, std::vector<int>{kDxfSewingFailed});
  ExpectWellFormedShapes(doc_, true, report.messages);
}

TEST_F(DxfImportTest, LongPolylinesDoubledSplinePointsAndMissingEof) {
  Write(R"PY(
doc = ezdxf.new("R2000")
msp = doc.modelspace()
msp.add_lwpolyline([(i * 0.5, 0) for i in range(513)])
msp.add_lwpolyline([(i * 0.5, 100) for i in range(1200)])
doc.saveas("long.dxf")
doc = ezdxf.new("R2000")
msp = doc.modelspace()
msp.add_spline(fit_points=[(0, 0), (10, 10), (10, 10), (20, 0), (30, 10)])
doc.saveas("corner.dxf")
text = open("corner.dxf").read()
open("noeof.dxf", "w").write(text[:text.rindex("EOF")])
)PY");
  if (IsSkipped() || HasFatalFailure()) return;
  ASSERT_GE(Import(Read("long.dxf"), AsInFile()), 0);
  std::vector<size_t> sizes;
  for (const CShape* s : doc_.shapeList) sizes.push_back(s->points.size());
  EXPECT_EQ(sizes, (std::vector<size_t>{512, 2, 512, 512, 178}));

  // The doubled spline point stays a corner unless the user removes it.
  ASSERT_GE(Import(Read("corner.dxf"), AsInFile()), 0);
  ASSERT_EQ(doc_.shapeList.GetCount(), 1);
  EXPECT_EQ(doc_.shapeList.GetHead()->pointCount, 5);
  DxfChoices noCorners = AsInFile();
  noCorners.corner = 1;
  ASSERT_GE(Import(Read("corner.dxf"), noCorners), 0);
  EXPECT_EQ(doc_.shapeList.GetHead()->pointCount, 4);

  DxfImportReport report;
  EXPECT_EQ(Import(Read("noeof.dxf"), AsInFile(), &report), -999);
  EXPECT_EQ(report.messages, std::vector<int>{kDxfNotDxfData});
  EXPECT_TRUE(doc_.shapeList.IsEmpty());
}

// With the sewing condition that reads outlines as splines, a drawn
// polyline becomes an open spline whose right angle is a doubled point.
TEST_F(DxfImportTest, OutlinesBecomeSplinesWithTheirCornersDoubledWhenAskedFor) {
  const std::string text =
      "0\nSECTION\n2\nENTITIES\n0\nLWPOLYLINE\n8\n0\n90\n3\n70\n0\n"
      "10\n0\n20\n0\n10\n10\n20\n0\n10\n10\n20\n10\n0\nENDSEC\n0\nEOF\n";
  struct Case {
    int splineMode;
    int kind;
    int points;
  };
  for (const Case& c : {Case{0, kShapePolyline, 3}, Case{1, kShapeOpenSpline, 4}}) {
    SCOPED_TRACE(c.splineMode);
    g_DxfSplineMode = c.splineMode;
    ASSERT_GE(Import(text, AsInFile()), 0);
    ASSERT_EQ(doc_.shapeList.GetCount(), 1);
    EXPECT_EQ(doc_.shapeList.GetHead()->kind, c.kind);
    EXPECT_EQ(doc_.shapeList.GetHead()->pointCount, c.points);
  }
  g_DxfSplineMode = 0;
}

TEST_F(DxfImportTest, EditRangeCentringLayersCancelAndSewing) {
  Write(R"PY(
doc = ezdxf.new("R2000")
msp = doc.modelspace()
doc.layers.add("KEEP")
msp.add_line((10, 10), (30, 10), dxfattribs={"layer": "KEEP"})
msp.add_line((0, 0), (0, 50), dxfattribs={"layer": "DROP"})
msp.add_line((300000, 0), (300010, 0))
doc.saveas("far.dxf")
doc = ezdxf.new("R2000")
doc.modelspace().add_line((300000, 0), (300010, 0))
doc.saveas("allfar.dxf")
)PY");
  if (IsSkipped() || HasFatalFailure()) return;
  DxfImportReport report;
  EXPECT_EQ(Import(Read("far.dxf"), AsInFile(), &report), 1);
  EXPECT_EQ(report.messages, std::vector<int>{kDxfPartlyShown});
  EXPECT_EQ(doc_.shapeList.GetCount(), 2);
  EXPECT_EQ(Import(Read("allfar.dxf"), AsInFile(), &report), -1);
  EXPECT_EQ(report.messages, std::vector<int>{kDxfNothingShown});

  // Only the layer kept, centred on the origin, sewn along.
  DxfChoices choices;
  choices.layers = {"KEEP"};
  EXPECT_EQ(Import(Read("far.dxf"), choices, &report), 1);
  ASSERT_EQ(doc_.shapeList.GetCount(), 1);
  EXPECT_EQ(Text(ShapePoints()[0]), "-100,0 100,0 ");
  ASSERT_EQ(doc_.sewingList.GetCount(), 1);
  EXPECT_GT(report.needleTotal, 2);
  EXPECT_EQ(doc_.header.totalStitchCount, report.needleTotal);

  // Cancelled: 2, the shapes read so far stay for the caller to drop.
  EXPECT_EQ(Import(Read("far.dxf"), choices, &report, true), 2);
  EXPECT_EQ(doc_.sewingList.GetCount(), 0);
}

// Drawings of other tools (binary, trash after EOF, degenerate circles,
// blocks without names, Unicode): every one imports or is refused cleanly.
TEST_F(DxfImportTest, CorpusDrawingsImportWithoutACrash) {
  const std::filesystem::path corpus = SharedCorpus();
  std::vector<std::filesystem::path> files;
  for (const char* folder : {"dxf", "dxf-parser"}) {
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(corpus / folder, error)) {
      std::string ext = entry.path().extension().string();
      for (char& c : ext) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
      if (ext == ".DXF" && entry.file_size() < 1000000) files.push_back(entry.path());
    }
  }
  if (files.empty()) GTEST_SKIP() << "no corpus at " << corpus;
  for (const auto& path : files) {
    std::ifstream file(path, std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    DxfImportReport report;
    DxfChoices choices;
    const int r = Import(text, choices, &report);
    EXPECT_TRUE(r == -999 || r == -1 || r == 0 || r == 1 || r == 2) << path << " " << r;
    if (r < 0) {
      EXPECT_FALSE(report.messages.empty()) << path;
    }
    if (r == 0 || r == 1) {
      SCOPED_TRACE(path.string());
      ExpectWellFormedShapes(doc_, true, report.messages);
    }
  }
}

}  // namespace
}  // namespace sq5test

namespace sq5test {
namespace {

// ---- The options dialog's core ----

// Layers read as a picture: drawn over the extent of the kept data, their
// elements gone from the pattern, the data centred on the picture's
// centre; the picture goes with the pattern only when the import
// succeeded.
TEST_F(DxfImportTest, LayersReadAsAPicture) {
  Write(R"PY(
doc = ezdxf.new("R2000")
msp = doc.modelspace()
msp.add_line((0, 0), (100, 0), dxfattribs={"layer": "PIC"})
msp.add_line((0, 50), (100, 50), dxfattribs={"layer": "CUT"})
doc.saveas("two.dxf")
)PY");
  if (IsSkipped() || HasFatalFailure()) return;
  const std::string text = Read("two.dxf");
  DxfChoices choices = AsInFile();
  choices.position = 0;
  choices.layers = {"PIC", "CUT"};
  choices.imageLayers = {"PIC"};
  EXPECT_EQ(Import(text, choices), 0);
  ASSERT_EQ(doc_.shapeList.GetCount(), 1);
  // Centred on the centre of both layers (500, 250 units).
  EXPECT_EQ(Text(ShapePoints()[0]), "-500,250 500,250 ");
  const ImageLayerState& p = g_PendingImageLayer;
  ASSERT_TRUE(p.inUse);
  EXPECT_EQ(p.extentMax, (IntPoint{1000, 500}));
  EXPECT_EQ(p.extentMin, (IntPoint{0, 0}));
  // 1,010 x 510 units (5 on every side), 10,000 pixels wide, its centre
  // on the origin.
  EXPECT_EQ(p.width, 10000);
  EXPECT_EQ(p.height, 5049);
  EXPECT_EQ(p.origin, (IntPoint{-5000, -2524}));
  // The PIC line at y 0 (49 pixels above the bottom), not the CUT line.
  const int bottom = p.height - 1;
  EXPECT_TRUE(p.Pixel(5000, bottom - 49));
  EXPECT_TRUE(p.Pixel(49, bottom - 49));
  EXPECT_FALSE(p.Pixel(5000, bottom - 49 - 4950));
  EXPECT_FALSE(p.Pixel(5000, bottom - 60));

  // The edited pattern takes it over when it is replaced.
  ReleaseAndTakePendingImageLayer();
  EXPECT_TRUE(g_ImageLayer.inUse);
  EXPECT_FALSE(g_PendingImageLayer.inUse);

  // Every layer a picture: no element, the picture alone.
  choices.imageLayers = {"PIC", "CUT"};
  EXPECT_GE(Import(text, choices), 0);
  EXPECT_EQ(doc_.shapeList.GetCount(), 0);
  EXPECT_TRUE(g_PendingImageLayer.inUse);
  // A layer not kept is not drawn either; a cancelled import leaves no
  // picture.
  choices.layers = {"CUT"};
  choices.imageLayers = {"PIC"};
  EXPECT_EQ(Import(text, choices), 0);
  EXPECT_FALSE(g_PendingImageLayer.inUse);
  EXPECT_EQ(doc_.shapeList.GetCount(), 1);
  choices.layers = {"PIC", "CUT"};
  EXPECT_EQ(Import(text, choices, nullptr, true), 2);
  EXPECT_FALSE(g_PendingImageLayer.inUse);
  ReleaseImageLayer();
}

// ---- Apparel drawings: garment pieces as blocks with role comments ----

// The Python part that writes apparel drawings with ezdxf: an entity on a
// layer "C<role>_<n>_<mirror mode>" gets that comment (commas for the
// underscores) as a 999 group right after its 0 group, and layer 0; "CE"
// gives an empty comment.
const char* const kApparelWriter = R"PY(
def apparel(doc, name):
    doc.saveas(name)
    lines = open(name).read().split("\n")
    pairs = [[lines[i], lines[i + 1]] for i in range(0, len(lines) - 1, 2)]
    out = []
    for i, (c, v) in enumerate(pairs):
        out.append((c, v))
        if c.strip() != "0" or v not in ("LINE", "POLYLINE", "POINT", "VERTEX"):
            continue
        j = i + 1
        while j < len(pairs) and pairs[j][0].strip() != "0":
            if pairs[j][0].strip() == "8" and pairs[j][1].startswith("C"):
                out.append(("999", "" if pairs[j][1] == "CE" else pairs[j][1][1:].replace("_", ",")))
                pairs[j][1] = "0"
                break
            j += 1
    open(name, "w").write("".join(c + "\n" + v + "\n" for c, v in out))

def piece(doc, texts, at=(0, 0), rotation=0, extra=None):
    blk = doc.blocks.new(name="P1")
    blk.add_text("SIZE:M")
    blk.add_line((0, 0), (0, 100), dxfattribs={"layer": "C4"})
    outline = blk.add_polyline2d([(0, 0), (50, 0), (50, 100), (0, 100)], dxfattribs={"layer": "C1", "closed": True})
    for v in outline.vertices:
        v.dxf.layer = "C1"
    blk.add_line((10, 10), (20, 10), dxfattribs={"layer": "C5_0_0"})
    blk.add_point((30, 40), dxfattribs={"layer": "C9_0_2"})
    if extra:
        extra(blk)
    msp = doc.modelspace()
    msp.add_blockref("P1", at, dxfattribs={"rotation": rotation})
    for t in texts:
        msp.add_text(t)
)PY";

// The pre-scans tell apparel drawings from general ones; when they differ
// the user is asked (confirmation 105) and the answer picks the reader.
TEST_F(DxfImportTest, ApparelPreScansChooseTheReader) {
  Write(std::string(kApparelWriter) + R"PY(
doc = ezdxf.new("R12"); piece(doc, ["UNITS:METRIC", "MASTERSIZE:M", "VERSION:1.0"]); apparel(doc, "piece.dxf")
doc = ezdxf.new("R12"); piece(doc, ["UNITS:METRIC"]); doc.modelspace().add_line((0, 0), (5, 5)); apparel(doc, "mixed.dxf")
doc = ezdxf.new("R12"); piece(doc, ["UNITS :METRIC"]); apparel(doc, "hidden.dxf")
doc = ezdxf.new("R12"); doc.modelspace().add_line((0, 0), (5, 5)); doc.saveas("plain.dxf")
def empty(blk):
    blk.add_line((1, 1), (2, 2), dxfattribs={"layer": "CE"})
doc = ezdxf.new("R12"); piece(doc, ["UNITS:METRIC"], extra=empty); apparel(doc, "empty.dxf")
)PY");
  if (IsSkipped() || HasFatalFailure()) return;
  struct Case {
    const char* file;
    int blocks, entities;
  };
  for (const Case& c : {Case{"piece.dxf", 0, 0}, Case{"mixed.dxf", 0, 1}, Case{"hidden.dxf", 0, -1},
                        Case{"plain.dxf", -1, -1}, Case{"empty.dxf", 1, 0}}) {
    const std::string text = Read(c.file);
    int blocks = 9, entities = 9, message = 9;
    EXPECT_EQ(ScanDxfBlocksForApparel(text, &blocks, &message), 1) << c.file;
    EXPECT_EQ(ScanDxfEntitiesForApparel(text, &entities, &message), 1) << c.file;
    EXPECT_EQ(blocks, c.blocks) << c.file;
    EXPECT_EQ(entities, c.entities) << c.file;
  }
  // A section that never ends: 173 from the scan.
  int result = 0, message = 0;
  EXPECT_EQ(ScanDxfEntitiesForApparel("  0\nSECTION\n  2\nENTITIES\n  0\nINSERT\n", &result, &message), 0);
  EXPECT_EQ(message, kDxfNotDxfData);

  std::vector<std::string> asked;
  int answer = kIdYes;
  const MessageBoxHandler previous = SetMessageBoxHandler([&](void*, const std::string& text, const std::string&, int) {
    asked.push_back(text);
    return answer;
  });
  DxfImportReport report;
  // Both scans agree: no question.
  EXPECT_EQ(Import(Read("piece.dxf"), AsInFile(), &report), 0);
  EXPECT_TRUE(report.apparel);
  EXPECT_EQ(Import(Read("plain.dxf"), AsInFile(), &report), 0);
  EXPECT_FALSE(report.apparel);
  EXPECT_TRUE(asked.empty());
  // They differ: Yes reads the piece, No the general drawing (the LINE of
  // the model space and the block is not inserted as a piece).
  EXPECT_GE(Import(Read("mixed.dxf"), AsInFile(), &report), 0);
  EXPECT_TRUE(report.apparel);
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0], GetConfirmText(kDxfAskApparel));
  answer = kIdNo;
  EXPECT_GE(Import(Read("mixed.dxf"), AsInFile(), &report), 0);
  EXPECT_FALSE(report.apparel);
  EXPECT_EQ(asked.size(), 2u);
  // An empty comment: the entity is ignored and the import says so.
  answer = kIdYes;
  EXPECT_EQ(Import(Read("empty.dxf"), AsInFile(), &report), 1);
  EXPECT_TRUE(report.apparel);
  SetMessageBoxHandler(previous);
}

// A piece with a fold line: the boundary and its mirror image become one
// closed curve, a role-5 line gets a mirrored copy, a role-9 point with
// mirror mode 2 moves to its mirror image; all placed by the INSERT.
TEST_F(DxfImportTest, ApparelPieceIsMirroredAboutItsFoldLine) {
  Write(std::string(kApparelWriter) + R"PY(
doc = ezdxf.new("R12"); piece(doc, ["UNITS:METRIC", "MASTERSIZE:M", "VERSION:2.1"], at=(100, 200)); apparel(doc, "piece.dxf")
)PY");
  if (IsSkipped() || HasFatalFailure()) return;
  DxfImportReport report;
  ASSERT_EQ(Import(Read("piece.dxf"), AsInFile(), &report), 0);
  EXPECT_TRUE(report.messages.empty());
  // The outline, the line and its mirrored copy.
  ASSERT_EQ(doc_.shapeList.GetCount(), 3);
  const CShape* outline = doc_.shapeList.GetHead();
  EXPECT_EQ(outline->kind, kShapePolygon);
  EXPECT_EQ(outline->minPoint, (IntPoint{500, 2000}));
  EXPECT_EQ(outline->maxPoint, (IntPoint{1500, 3000}));
  EXPECT_EQ(outline->startPoint, outline->endPoint);
  ExpectPointsOnShapes("50 200  150 200  150 300  50 300  110 210  120 210  90 210  80 210  70 240", 0);
  ASSERT_EQ(doc_.pointShapeList.GetCount(), 1);
  EXPECT_EQ(doc_.pointShapeList.GetHead()->points, (Points{{700, 2400}}));
}

// Units, rotation and the header's checks: ENGLISH is inches (25.4 mm),
// an INSERT turned by 90 degrees turns the piece about the origin before
// it is placed, a missing MASTERSIZE warns with 501 after the read; a
// VERSION 3 or a second UNITS text is refused with 426.
TEST_F(DxfImportTest, ApparelUnitsRotationAndHeaderChecks) {
  Write(std::string(kApparelWriter) + R"PY(
def inner(texts, name):
    doc = ezdxf.new("R12")
    blk = doc.blocks.new(name="P1")
    blk.add_line((1, 0), (2, 0), dxfattribs={"layer": "C5_0_9"})
    arc = blk.add_polyline2d([(0, 0, 1), (0.8, 0, 0)], format="xyb", dxfattribs={"layer": "C6"})
    for v in arc.vertices:
        v.dxf.layer = "C6"
    msp = doc.modelspace()
    msp.add_blockref("P1", (1, 1), dxfattribs={"rotation": 90})
    for t in texts:
        msp.add_text(t)
    apparel(doc, name)
inner(["UNITS:ENGLISH"], "inch.dxf")
inner(["UNITS:METRIC", "VERSION:3.0"], "v3.dxf")
inner(["UNITS:METRIC", "UNITS:METRIC"], "twice.dxf")
inner(["VERSION:1.0"], "nounits.dxf")
)PY");
  if (IsSkipped() || HasFatalFailure()) return;
  DxfImportReport report;
  ASSERT_EQ(Import(Read("inch.dxf"), AsInFile(), &report), 0);
  EXPECT_EQ(report.messages, std::vector<int>{kDxfSizeMismatch});
  ASSERT_EQ(doc_.shapeList.GetCount(), 2);
  // (1, 0) and (2, 0) inches turned to (0, 1) and (0, 2), moved by (1, 1).
  EXPECT_EQ(Text(ShapePoints()[0]), "254,508 254,762 ");
  // The bulge of 1 is a half circle of radius 0.4 inch from (1, 1) to
  // (1, 1.8) inches: every point on that circle, one of them beside it.
  // A curve of a single spline part is a spline (a compound curve has two
  // parts or more).
  const CShape* arc = doc_.shapeList.GetTail();
  EXPECT_EQ(arc->kind, kShapeOpenSpline);
  const Points points = ShapePoints()[1];
  ASSERT_GT(points.size(), 4u);
  EXPECT_EQ(points.front(), (IntPoint{254, 254}));
  EXPECT_EQ(points.back(), (IntPoint{254, 457}));
  double widest = 0;
  for (const IntPoint& p : points) {
    EXPECT_NEAR(std::hypot(p.x - 254.0, p.y - 355.6), 101.6, 1.5);
    widest = std::max(widest, std::abs(p.x - 254.0));
  }
  EXPECT_NEAR(widest, 101.6, 1.5);

  // Without UNITS the scans differ; read as apparel DXF it is refused.
  const MessageBoxHandler previous =
      SetMessageBoxHandler([](void*, const std::string&, const std::string&, int) { return int{kIdYes}; });
  for (const char* refused : {"v3.dxf", "twice.dxf", "nounits.dxf"}) {
    EXPECT_EQ(Import(Read(refused), AsInFile(), &report), -1) << refused;
    EXPECT_EQ(report.messages, std::vector<int>{kDxfNotApparel}) << refused;
  }
  SetMessageBoxHandler(previous);
}

class DxfInputTest : public ::testing::Test {
 protected:
  void SetUp() override {
    sq5_test::ResetAllState();
    for (int k = 0; k < 200; ++k) texts_.push_back("M" + std::to_string(k) + (k == 96 ? " %d %d" : ""));
    for (std::string& t : texts_) table_.push_back(t.data());
    g_MessageTable = table_.data();
    previous_ = SetMessageBoxHandler([this](void*, const std::string& text, const std::string&, int) {
      shown_.push_back(text);
      return kIdOk;
    });
    drawing_.shapes = {Shape(1, {{0, 0}, {100, 0}}, "Cut"), Shape(2, {{0, 0}, {50, 50}, {100, 0}}, "cut"),
                       Shape(1, {{0, 50}, {100, 50}}, "Cut")};
    drawing_.pointShapes = {Shape(9, {{10, 10}}, "Drill")};
  }
  void TearDown() override {
    SetMessageBoxHandler(previous_);
    sq5_test::ResetAllState();
  }
  int Accept(const DxfInputValues& v, DxfChoices* choices, int* failed) {
    const PltInputEnables enables = EnableNeedleDropControls(9, v, PltInputEnables{});
    return AcceptDxfInput(nullptr, v, enables, limits_, DxfLayerList(drawing_), choices, failed);
  }

  std::vector<std::string> texts_;
  std::vector<char*> table_;
  MessageBoxHandler previous_;
  std::vector<std::string> shown_;
  DxfDrawing drawing_;
  PltInputLimits limits_{100, 12700, 2500, 3000};
};

TEST_F(DxfInputTest, LayersValuesChecksAndChoices) {
  // Names that differ only in case are two layers; point-shape layers last.
  EXPECT_EQ(DxfLayerList(drawing_), (std::vector<std::string>{"Cut", "cut", "Drill"}));
  g_DxfCornerChoice = 1;
  g_DxfOrderChoice = 1;
  DxfInputValues v = InitialDxfInputValues(drawing_, limits_);
  EXPECT_EQ(v.pitchText, "3.000");
  EXPECT_EQ(v.speedText, "2500");
  EXPECT_EQ(v.corner, 1);
  EXPECT_EQ(v.reorder, 1);
  EXPECT_EQ(v.ticked, (std::vector<bool>{true, true, true}));

  // A speed of 99 and an angle of 181 keep the dialog open.
  DxfChoices choices;
  int failed = 0;
  v.speedText = "99";
  EXPECT_EQ(Accept(v, &choices, &failed), 1);
  EXPECT_EQ(failed, kPltSpeed);
  ASSERT_EQ(shown_.size(), 1u);
  EXPECT_EQ(shown_[0], "M24\n(100 - 2500)");
  v.speedText = "2000";
  v.shapePointNeedle = 1;
  v.angleText = "181";
  EXPECT_EQ(Accept(v, &choices, &failed), 1);
  EXPECT_EQ(shown_.back(), "M96 0 180");

  // Valid: options, pitch and speed stored; the ticked layers chosen.
  v.angleText = "120";
  v.corner = 1;
  v.inputOrigin = 1;
  v.ticked = {false, true, true};
  EXPECT_EQ(Accept(v, &choices, &failed), 0);
  EXPECT_EQ(choices.layers, (std::vector<std::string>{"cut", "Drill"}));
  EXPECT_EQ(choices.corner, 1);
  EXPECT_EQ(choices.position, 1);
  EXPECT_EQ(g_DxfCornerChoice, 1);
  EXPECT_EQ(g_NeedleJudgementAngle, 120);
  EXPECT_EQ(g_CurrentSewingPitch, 3000);
  EXPECT_EQ(choices.pitch, 3000);

  // Without needle drops no field is checked; nothing ticked stays open
  // without a message.
  const size_t messages = shown_.size();
  v.needleDrops = 1;
  v.speedText = "x";
  v.ticked = {false, false, false};
  EXPECT_EQ(Accept(v, &choices, &failed), 1);
  EXPECT_EQ(failed, 0);
  EXPECT_EQ(shown_.size(), messages);
  EXPECT_EQ(g_DxfNeedleDropChoice, 1);
  g_NeedleJudgementAngle = 160;
  g_PitchDivisionMode = 0;
  g_ShapePointNeedleMode = 0;
}

TEST_F(DxfInputTest, ThumbnailsPerLayerLeaveTheSewingPitchAlone) {
  g_CurrentSewingPitch = 2345;
  const std::vector<PltPreview> thumbnails = MakeDxfThumbnails(drawing_, 100);
  ASSERT_EQ(thumbnails.size(), 3u);
  EXPECT_EQ(g_CurrentSewingPitch, 2345);
  // The circle of layer "cut" makes the box square (y from -50 to 50).
  // Layer "Cut": two lines across the whole width, at y 0 (the middle row)
  // and y 50 (the top); layer "Drill": one point.
  EXPECT_TRUE(thumbnails[0].At(5, 100));
  EXPECT_TRUE(thumbnails[0].At(100, 100));
  EXPECT_TRUE(thumbnails[0].At(195, 100));
  EXPECT_TRUE(thumbnails[0].At(100, 5));
  EXPECT_FALSE(thumbnails[0].At(100, 195));
  EXPECT_TRUE(thumbnails[1].At(100, 195));
  int drill = 0;
  for (uint8_t b : thumbnails[2].black) drill += b;
  EXPECT_EQ(drill, 1);
  // All data on one point: the middle pixel.
  DxfDrawing dot;
  dot.pointShapes = {Shape(9, {{7, 7}}, "0")};
  EXPECT_TRUE(MakeDxfThumbnails(dot, 100)[0].At(100, 100));
}

}  // namespace
}  // namespace sq5test
