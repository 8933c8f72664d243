#include "kernel/area_fill.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <map>
#include <vector>

#include "kernel2_test_util.h"

namespace {

// Even-odd point-in-polygon test written independently of the kernel;
// points on an edge count as on the boundary.
enum class Where { Inside, Outside, Boundary };

Where Locate(const std::vector<IntPoint>& poly, IntPoint p) {
  bool inside = false;
  size_t n = poly.size();
  for (size_t i = 0, j = n - 1; i < n; j = i++) {
    IntPoint a = poly[j], b = poly[i];
    long long cross = (long long)(b.x - a.x) * (p.y - a.y) - (long long)(b.y - a.y) * (p.x - a.x);
    bool between = std::min(a.x, b.x) <= p.x && p.x <= std::max(a.x, b.x) &&
                   std::min(a.y, b.y) <= p.y && p.y <= std::max(a.y, b.y);
    if (cross == 0 && between) return Where::Boundary;
    if ((a.y > p.y) != (b.y > p.y)) {
      double x = a.x + (double)(p.y - a.y) * (b.x - a.x) / (b.y - a.y);
      if (p.x < x) inside = !inside;
    }
  }
  return inside ? Where::Inside : Where::Outside;
}

// A closed polygon shape (kind 4) with its closing point stored.
struct Outline {
  std::vector<IntPoint> vertices;
  std::vector<IntPoint> rel;
  ShapeDesc desc{};
  ShapeListNode node{};
  explicit Outline(std::vector<IntPoint> v, int kind = kShapePolygon) : vertices(std::move(v)) {
    std::vector<IntPoint> closed = vertices;
    if (kind == kShapePolygon) closed.push_back(vertices.front());
    rel = ToRelative(closed);
    desc = ShapeDesc{kind, (int)rel.size(), rel.data(), 0, nullptr};
    node.shape = &desc;
  }
};

std::vector<std::vector<IntPoint>> Absolute(RunNode* runs) {
  std::vector<std::vector<IntPoint>> out;
  for (RunNode* r = runs; r; r = r->next) {
    if (r->count == 0) continue;
    std::vector<IntPoint> pts;
    IntPoint pos{0, 0};
    for (int i = 0; i < r->count; ++i) {
      pos.x += r->points[i].x;
      pos.y += r->points[i].y;
      pts.push_back(pos);
    }
    out.push_back(pts);
  }
  return out;
}

TEST(AreaFill, SquareWithSquareHoleStaysInsideAndRowsArePitchApart) {
  Outline outer({{0, 0}, {1000, 0}, {1000, 1000}, {0, 1000}});
  Outline hole({{400, 400}, {600, 400}, {600, 600}, {400, 600}});
  outer.node.next = &hole.node;
  IntPoint a{500, 0}, b{500, 1000};
  RunNode* runs = nullptr;
  ASSERT_EQ(GenerateTatamiFill(&outer.node, &a, &b, 10, 30, 100, &runs), 0);
  auto elements = Absolute(runs);
  ASSERT_FALSE(elements.empty());
  std::map<int, int> rows;
  for (const auto& element : elements) {
    for (IntPoint p : element) {
      EXPECT_NE(Locate(outer.vertices, p), Where::Outside) << p.x << "," << p.y;
      EXPECT_NE(Locate(hole.vertices, p), Where::Inside) << p.x << "," << p.y;
      rows[p.y]++;
    }
  }
  // Rows from a's height up to (not including) the top side, every 10 units.
  ASSERT_EQ(rows.begin()->first, 0);
  int prev = -10;
  for (auto [y, n] : rows) {
    EXPECT_EQ(y - prev, 10);
    prev = y;
  }
  EXPECT_EQ(prev, 990);
  // Stitches between needle drops never exceed the chaining limit.
  for (const auto& element : elements) {
    for (size_t i = 1; i < element.size(); ++i) {
      EXPECT_LE(std::abs(element[i].x - element[i - 1].x), 60);
      EXPECT_LE(std::abs(element[i].y - element[i - 1].y), 60);
    }
  }
  FreeRunList(runs);
}

TEST(AreaFill, RowDirectionsAlternateAndGridShiftsByThirds) {
  Outline square({{0, 0}, {300, 0}, {300, 100}, {0, 100}});
  IntPoint a{0, 0}, b{0, 100};
  RunNode* runs = nullptr;
  ASSERT_EQ(GenerateTatamiFill(&square.node, &a, &b, 20, 30, 1000, &runs), 0);
  auto elements = Absolute(runs);
  ASSERT_EQ(elements.size(), 1u);
  std::map<int, std::vector<int>> rows;
  for (IntPoint p : elements[0]) rows[p.y].push_back(p.x);
  ASSERT_EQ(rows.size(), 5u);
  // Row 0 runs towards -x, row 1 towards +x.
  EXPECT_GT(rows[0].front(), rows[0].back());
  EXPECT_LT(rows[20].front(), rows[20].back());
  // Interior grid points of rows towards +x sit at xRef + offset + j * pitch,
  // of rows towards -x at xRef - offset - j * pitch, with offsets of 0, 1,
  // 1, 0, 2 thirds for rows 0..4: the grid advances a third per row.
  const int thirds[5] = {0, 1, 2, 0, 1};
  int r = 0;
  for (auto& [y, xs] : rows) {
    for (size_t i = 1; i + 1 < xs.size(); ++i) {
      EXPECT_EQ(((xs[i] - thirds[r] * 10) % 30 + 30) % 30, 0) << "row " << r << " x " << xs[i];
    }
    ++r;
  }
  FreeRunList(runs);
}

TEST(AreaFill, RefusesBadInput) {
  Outline square({{0, 0}, {100, 0}, {100, 100}, {0, 100}});
  IntPoint a{0, 0}, b{0, 100};
  RunNode* runs = nullptr;
  // Pitches below one unit cannot divide the band.
  EXPECT_EQ(GenerateTatamiFill(&square.node, &a, &b, 0, 30, 100, &runs), 10);
  Outline square2({{0, 0}, {100, 0}, {100, 100}, {0, 100}});
  EXPECT_EQ(GenerateTatamiFill(&square2.node, &a, &b, 10, 0, 100, &runs), 10);
  // An open outline anywhere in the list.
  Outline closed({{0, 0}, {100, 0}, {100, 100}, {0, 100}});
  Outline open({{0, 0}, {50, 50}}, kShapePolyline);
  closed.node.next = &open.node;
  EXPECT_EQ(GenerateTatamiFill(&closed.node, &a, &b, 10, 30, 100, &runs), 10);
  // A band that misses the outline entirely.
  Outline square3({{0, 0}, {100, 0}, {100, 100}, {0, 100}});
  IntPoint farA{0, 500}, farB{0, 600};
  EXPECT_EQ(GenerateTatamiFill(&square3.node, &farA, &farB, 10, 30, 100, &runs), 10);
  // A flat outline has a single vertex height.
  Outline flat({{0, 0}, {100, 0}, {200, 0}});
  EXPECT_EQ(GenerateTatamiFill(&flat.node, &a, &b, 10, 30, 100, &runs), 2);
  EXPECT_EQ(runs, nullptr);
}

TEST(AreaFill, HoleOutsideTheBoundaryEndsTheSweep) {
  // The hole lies above the boundary: the band between them holds no edge.
  Outline outer({{0, 0}, {100, 0}, {100, 100}, {0, 100}});
  Outline hole({{0, 200}, {100, 200}, {100, 300}, {0, 300}});
  outer.node.next = &hole.node;
  IntPoint a{0, 0}, b{0, 300};
  RunNode* runs = nullptr;
  ASSERT_EQ(GenerateTatamiFill(&outer.node, &a, &b, 10, 30, 100, &runs), 0);
  EXPECT_FALSE(Absolute(runs).empty());
  FreeRunList(runs);
}

TEST(AreaFill, LongJumpStartsANewElement) {
  // Two squares far apart side by side: the sweep makes a run for each and
  // the jump between them is longer than min(2 x stitch pitch, max pitch).
  Outline left({{0, 0}, {100, 0}, {100, 100}, {0, 100}});
  Outline right({{1000, 0}, {1100, 0}, {1100, 100}, {1000, 100}});
  left.node.next = &right.node;
  IntPoint a{0, 0}, b{0, 100};
  RunNode* runs = nullptr;
  ASSERT_EQ(GenerateTatamiFill(&left.node, &a, &b, 10, 30, 500, &runs), 0);
  auto elements = Absolute(runs);
  ASSERT_EQ(elements.size(), 2u);
  for (IntPoint p : elements[0]) EXPECT_LE(p.x, 100);
  for (IntPoint p : elements[1]) EXPECT_GE(p.x, 1000);
  FreeRunList(runs);
}

TEST(AreaFill, VertexLimit) {
  auto ring = [](int n) {
    std::vector<IntPoint> v;
    for (int i = 0; i < n; ++i) v.push_back({i * 2, (i % 2) * 3});
    for (int i = n - 1; i >= 0; --i) v.push_back({i * 2, 1000 + (i % 2) * 3});
    return v;
  };
  // 8191 vertices in all are accepted (the stored closing point is dropped).
  std::vector<IntPoint> v = ring(4095);
  v.push_back({-5, 500});
  Outline ok(v);
  IntPoint a{0, 0}, b{0, 1000};
  RunNode* runs = nullptr;
  EXPECT_EQ(GenerateTatamiFill(&ok.node, &a, &b, 50, 30, 100, &runs), 0);
  FreeRunList(runs);
  runs = nullptr;
  Outline tooMany(ring(4096));
  EXPECT_EQ(GenerateTatamiFill(&tooMany.node, &a, &b, 50, 30, 100, &runs), 4);
}

TEST(AreaFill, RotatedDirectionFillsInsideCircle) {
  // A circle given by three points, filled along a diagonal direction.
  std::vector<IntPoint> pts = {{1000, 0}, {0, 1000}, {-1000, 0}};
  Outline circle(pts, kShapeCircle);
  IntPoint a{-800, -800}, b{800, 800};
  RunNode* runs = nullptr;
  ASSERT_EQ(GenerateTatamiFill(&circle.node, &a, &b, 40, 60, 120, &runs), 0);
  for (const auto& element : Absolute(runs)) {
    for (IntPoint p : element) {
      double d = std::sqrt((double)p.x * p.x + (double)p.y * p.y);
      EXPECT_LE(d, 1003.0);
    }
  }
  FreeRunList(runs);
}

TEST(AreaFill, StretchOfAHugeCircleIsFilledRowByRow) {
  // Three almost collinear points make a circle of a radius of some 307
  // million units; the fill covers the 600 units inside its edge at the
  // middle point, nine rows, while the sweep's bands span the whole circle.
  Outline circle({{-669, -477}, {-1145, -954}, {-1622, -1432}}, kShapeCircle);
  IntPoint a{-1145, -954}, b{-1570, -530};
  RunNode* runs = nullptr;
  ASSERT_EQ(GenerateTatamiFill(&circle.node, &a, &b, 67, 324, 907, &runs), 0);
  const double cx = -217291340.5, cy = 216834182.5, radius = 306973134.79;
  const double ux = (b.x - a.x) / std::hypot(b.x - a.x, b.y - a.y);
  const double uy = (b.y - a.y) / std::hypot(b.x - a.x, b.y - a.y);
  std::map<long, int> rows;
  size_t points = 0;
  for (const auto& element : Absolute(runs)) {
    for (IntPoint p : element) {
      EXPECT_LE(std::hypot(p.x - cx, p.y - cy), radius + 2.0);
      const double along = (p.x - a.x) * ux + (p.y - a.y) * uy;
      EXPECT_GE(along, -2.0);
      EXPECT_LE(along, 602.0);
      ++rows[std::lround(along / 67.0)];
      ++points;
    }
  }
  EXPECT_EQ(rows.size(), 9u);
  EXPECT_GT(points, 1000u);
  FreeRunList(runs);
}

}  // namespace
