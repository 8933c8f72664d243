// Whether an element's flagged needle points stand on its shape's vertices.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "view/needle_points_match.h"

namespace {

// Stores each point as the difference from the one before, counting from the origin: {0, 0}, {50,
// 30}, {100, 0} become {0, 0}, {50, 30}, {50, -30}. Given parts, it also attaches a segment table,
// which the caller has to delete.
std::unique_ptr<CShape> MakeShape(uint8_t kind, const std::vector<IntPoint>& absolute,
                                  const std::vector<std::pair<int, int>>& parts = {}) {
  auto s = std::make_unique<CShape>();
  s->kind = kind;
  s->pointCount = int32_t(absolute.size());
  IntPoint prev{0, 0};
  for (const IntPoint& p : absolute) {
    s->points.push_back({p.x - prev.x, p.y - prev.y});
    prev = p;
  }
  if (!parts.empty()) {
    s->segmentTable = NewMltLine();
    for (auto [k, c] : parts) {
      s->segmentTable->segmentKinds.push_back(uint8_t(k));
      s->segmentTable->segmentCounts.push_back(c);
    }
    s->segmentTable->segmentCount = uint8_t(parts.size());
  }
  return s;
}

// Needle points through absolute positions with a code per point.
std::unique_ptr<CSewing> MakeSewing(const std::vector<IntPoint>& absolute,
                                    const std::vector<int>& codes) {
  auto s = std::make_unique<CSewing>();
  s->kind = kSewNormal;
  s->needleCount = int32_t(absolute.size());
  // front() must not be called on an empty vector, and the case without needle points passes one.
  IntPoint prev = absolute.empty() ? IntPoint{0, 0} : absolute.front();
  for (const IntPoint& p : absolute) {
    s->steps.push_back({p.x - prev.x, p.y - prev.y});
    prev = p;
  }
  if (!absolute.empty()) s->steps[0] = {7, 7};  // the jump in does not matter
  // Code 0 flags a needle point as one that has to stand on a vertex. The other codes in the
  // table, 1 to 4, leave it unflagged.
  s->pointCodes.assign(codes.begin(), codes.end());
  // With steps[0] overwritten, the given positions can only be regained from this point plus the
  // steps after the first.
  if (!absolute.empty()) s->startPoint = absolute.front();
  return s;
}

struct Case {
  const char* name;
  uint8_t shapeKind;
  std::vector<IntPoint> shape;
  std::vector<std::pair<int, int>> parts;
  std::vector<IntPoint> needles;
  std::vector<int> codes;
  int expected;
};

TEST(NeedlePointsMatchShape, Table) {
  // Arc chain of two arcs: vertices 0, 2, 4 (the arc ends).
  const std::vector<IntPoint> arc{{0, 0}, {50, 30}, {100, 0}, {150, -30}, {200, 0}};
  // Compound: polyline of 3 points, an arc (2 more points), a spline (2 more).
  const std::vector<IntPoint> compound{{0, 0},   {100, 0},  {100, 100}, {150, 150},
                                       {200, 100}, {250, 80}, {300, 100}};
  // The first part counts its start point, later parts only the points they add: 3 + 2 + 2 gives
  // the 7 points above. The vertices are 0, 1, 2, 4 and 6; points 3 and 5 lie inside the arc and
  // the spline.
  const std::vector<std::pair<int, int>> parts{{1, 3}, {3, 2}, {5, 2}};
  // Flagged points and vertices have to pair up one to one and in the same direction, so an extra
  // flag, a missing one or a reversed element gives 0. The damaged table asks for 3 + 9 points
  // where 7 exist, and gives 0 although its needle points fit the polyline part.
  const std::vector<Case> cases = {
      {"arc ends flagged", kShapeArc, arc, {},
       {{0, 0}, {40, 25}, {100, 0}, {160, -25}, {200, 0}}, {0, 1, 0, 2, 0}, 1},
      {"arc middle point flagged too", kShapeArc, arc, {},
       {{0, 0}, {50, 30}, {100, 0}, {160, -25}, {200, 0}}, {0, 0, 0, 2, 0}, 0},
      {"arc end missed by one step", kShapeArc, arc, {},
       {{0, 0}, {40, 25}, {100, 0}, {160, -25}, {199, 0}}, {0, 1, 0, 2, 0}, 0},
      {"arc start elsewhere", kShapeArc, arc, {},
       {{1, 0}, {40, 25}, {100, 0}, {160, -25}, {200, 0}}, {0, 1, 0, 2, 0}, 0},
      {"arc vertex unflagged", kShapeArc, arc, {},
       {{0, 0}, {40, 25}, {100, 0}, {160, -25}, {200, 0}}, {0, 1, 1, 2, 0}, 0},
      {"compound part by part", kShapeOpenCompound, compound, parts,
       {{0, 0}, {100, 0}, {100, 50}, {100, 100}, {160, 140}, {200, 100}, {260, 85}, {300, 100}},
       {0, 0, 2, 0, 3, 0, 4, 0}, 1},
      {"compound spline end not reached", kShapeOpenCompound, compound, parts,
       {{0, 0}, {100, 0}, {100, 50}, {100, 100}, {160, 140}, {200, 100}, {260, 85}, {290, 100}},
       {0, 0, 2, 0, 3, 0, 4, 0}, 0},
      {"compound arc middle is no vertex", kShapeOpenCompound, compound, parts,
       {{0, 0}, {100, 0}, {100, 100}, {150, 150}, {200, 100}, {300, 100}},
       {0, 0, 0, 0, 0, 0}, 0},
      {"compound with a damaged table", kShapeOpenCompound, compound, {{1, 3}, {3, 9}},
       {{0, 0}, {100, 0}, {100, 100}}, {0, 0, 0}, 0},
      {"compound without a table is a polyline", kShapeClosedCompound,
       {{0, 0}, {100, 0}, {0, 0}}, {}, {{0, 0}, {50, 0}, {100, 0}, {0, 0}}, {0, 1, 0, 0}, 1},
      {"element reversed", kShapeArc, {{0, 0}, {50, 30}, {100, 0}}, {},
       {{100, 0}, {50, 30}, {0, 0}}, {0, 1, 0}, 0},
      {"no needle points", kShapeArc, arc, {}, {}, {}, 0},
  };
  for (const Case& c : cases) {
    auto shape = MakeShape(c.shapeKind, c.shape, c.parts);
    auto sewing = MakeSewing(c.needles, c.codes);
    EXPECT_EQ(NeedlePointsMatchShape(shape.get(), sewing.get()), c.expected) << c.name;
    // The table belongs to the test, so it is freed in each round. For a case without parts this
    // deletes null, which does nothing.
    delete shape->segmentTable;
  }
  EXPECT_EQ(NeedlePointsMatchShape(nullptr, nullptr), 0);
}

TEST(NeedlePointsMatchShape, ArraysShorterThanTheCountAreNotRead) {
  auto shape = MakeShape(kShapeArc, {{0, 0}, {50, 30}, {100, 0}});
  auto sewing = MakeSewing({{0, 0}, {40, 25}, {100, 0}}, {0, 1});  // one code short
  // The count claims 50 points, but there are three steps and two codes. The point at (100, 0) has
  // no code, so nothing flagged reaches the arc's end.
  sewing->needleCount = 50;
  EXPECT_EQ(NeedlePointsMatchShape(shape.get(), sewing.get()), 0);
  shape->pointCount = 40;  // more than the list holds: only the list counts
  sewing->pointCodes.push_back(0);
  // Both counts are still too large here; the added third code alone turns the result into a
  // match.
  EXPECT_EQ(NeedlePointsMatchShape(shape.get(), sewing.get()), 1);
}

}  // namespace
