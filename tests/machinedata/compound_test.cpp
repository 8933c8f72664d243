// Splines, compound curves and cut splines in machine data: a spline's
// control points are its shape's points; a compound curve is written segment
// by segment (line groups, arcs, spline control points where the type has
// them) and reads back as one element per segment with the same needle
// drops; a spline cut by a command reads back as two splines.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "machine_data_test_support.h"
#include "machinedata/element_plan.h"
#include "machinedata/machinedata_fixture.h"

namespace sq5test {
namespace {

using Part = PatternBuilder::CompoundPart;

// Line (two moves), two arcs, a spline of three control points, a line.
CSewing* AddCompound(PatternBuilder& b) {
  return b.Compound({Part{kSegmentPolyline, {{40, 0}, {40, 30}}},
                     Part{kSegmentArc, {{60, 50}, {80, 30}, {100, 10}, {120, 30}}, 4},
                     Part{kSegmentSpline, {{150, 60}, {180, 40}, {210, 70}}},
                     Part{kSegmentPolyline, {{250, 70}}}});
}

std::vector<int> PieceKinds(const std::vector<ElementPiece>& pieces) {
  std::vector<int> kinds;
  for (const ElementPiece& p : pieces) kinds.push_back(p.kind);
  return kinds;
}

class CompoundPlanTest : public MachineDataTest {};

TEST_F(CompoundPlanTest, SegmentsArePlannedByTheirOwnKinds) {
  PatternBuilder b;
  CSewing* e = AddCompound(b);
  const std::vector<IntPoint> needles = AbsoluteNeedlePoints(*e, IntPoint{0, 0});
  const IntPoint origin = e->sourceShape->points[0];

  const std::vector<ElementPiece> withSplines = PlanElementPieces(*e, needles, origin, 7, true);
  EXPECT_EQ(PieceKinds(withSplines), (std::vector<int>{1, 1, 3, 3, 5, 1}));
  // The arcs keep their shape's middle points; the spline its controls.
  ASSERT_EQ(withSplines.size(), 6u);
  EXPECT_EQ(withSplines[2].middle, (IntPoint{60, 50}));
  EXPECT_EQ(withSplines[3].middle, (IntPoint{100, 10}));
  EXPECT_EQ(withSplines[4].controls, (std::vector<IntPoint>{{150, 60}, {180, 40}, {210, 70}}));
  EXPECT_EQ(withSplines.back().to, static_cast<int>(needles.size()) - 1);

  // Without spline groups the spline segment becomes point groups.
  EXPECT_EQ(PieceKinds(PlanElementPieces(*e, needles, origin, 7, false)),
            (std::vector<int>{1, 1, 3, 3, 4, 1}));

  // A command inside the second arc cuts it into two halfway arcs.
  b.Command(e, withSplines[3].from + 2, kCmdStop);
  const std::vector<ElementPiece> cut = PlanElementPieces(*e, needles, origin, 7, true);
  EXPECT_EQ(PieceKinds(cut), (std::vector<int>{1, 1, 3, 3, 3, 5, 1}));
  EXPECT_EQ(cut[3].to, withSplines[3].from + 2);
  EXPECT_EQ(cut[3].chainAfter, 0);
}

TEST_F(CompoundPlanTest, BrokenNumberingOrMissingTableFallsBackToPointGroups) {
  PatternBuilder b;
  CSewing* e = AddCompound(b);
  const std::vector<IntPoint> needles = AbsoluteNeedlePoints(*e, IntPoint{0, 0});
  const IntPoint origin = e->sourceShape->points[0];
  // A code of the arc segment that does not belong to its run: the line
  // segment is written as lines, everything from the arcs on as stitches.
  const int arcStart = PlanElementPieces(*e, needles, origin, 7, true)[2].from;
  e->pointCodes[arcStart + 1] = 9;
  EXPECT_EQ(PieceKinds(PlanElementPieces(*e, needles, origin, 7, true)),
            (std::vector<int>{1, 1, 4}));

  delete e->sourceShape->segmentTable;
  e->sourceShape->segmentTable = nullptr;
  EXPECT_EQ(PieceKinds(PlanElementPieces(*e, needles, origin, 7, true)), (std::vector<int>{4}));
}

// A spline as the editor sews it: needle points along the curve, none of
// them on the inner control points, the codes 0 1 ... 1 0.
CSewing* AddSewnSpline(PatternBuilder& b, const std::vector<IntPoint>& controls) {
  std::vector<IntPoint> needles{controls[0]};
  for (size_t v = 1; v < controls.size(); ++v) {
    const IntPoint a = controls[v - 1], c = controls[v];
    for (int i = 1; i <= 4; ++i)
      needles.push_back(IntPoint{a.x + (c.x - a.x) * (2 * i - 1) / 8,
                                 a.y + (c.y - a.y) * (2 * i - 1) / 8 + 3});
  }
  needles.push_back(controls.back());
  std::vector<int32_t> codes(needles.size(), 1);
  codes.front() = codes.back() = 0;
  CAtrNormal* a = NewAtrNormal();
  a->pitch = 2000;
  return b.AddElement(kSewNormal, a, needles, codes, b.AddShape(kShapeOpenSpline, controls));
}

class SplinePlanTest : public MachineDataTest {};

TEST_F(SplinePlanTest, ControlPointsAreTheShapesPointsCutAtCommands) {
  const std::vector<IntPoint> controls{{0, 0}, {60, 30}, {120, 0}, {180, 30}, {240, 0}};
  PatternBuilder b;
  CSewing* e = AddSewnSpline(b, controls);
  const std::vector<IntPoint> needles = AbsoluteNeedlePoints(*e, IntPoint{0, 0});
  const int last = static_cast<int>(needles.size()) - 1;
  auto plan = [&] { return PlanElementPieces(*e, needles, controls[0], 5, true); };

  // Every control point after the first, from the shape.
  std::vector<ElementPiece> pieces = plan();
  ASSERT_EQ(pieces.size(), 1u);
  EXPECT_EQ(pieces[0].kind, 5);
  EXPECT_EQ(pieces[0].to, last);
  EXPECT_EQ(pieces[0].controls, std::vector<IntPoint>(controls.begin() + 1, controls.end()));

  // A command at needle 7, between the second control point (nearest
  // needle 5) and the third (nearest needle 9): the first run ends there,
  // the second takes the rest of the shape.
  CMachine* stop = b.Command(e, 7, kCmdStop);
  pieces = plan();
  ASSERT_EQ(pieces.size(), 2u);
  EXPECT_EQ(pieces[0].to, 7);
  EXPECT_EQ(pieces[0].chainAfter, 0);
  EXPECT_EQ(pieces[0].controls, (std::vector<IntPoint>{controls[1], needles[7]}));
  EXPECT_EQ(pieces[1].controls, (std::vector<IntPoint>{controls[2], controls[3], controls[4]}));
  // At needle 9 the command's needle point stands for the third.
  stop->needleIndex = e->chainNeedleIndexes[0] = 9;
  pieces = plan();
  ASSERT_EQ(pieces.size(), 2u);
  EXPECT_EQ(pieces[0].controls, (std::vector<IntPoint>{controls[1], needles[9]}));
  EXPECT_EQ(pieces[1].controls, (std::vector<IntPoint>{controls[3], controls[4]}));

  // Stitches that no longer follow the shape, or a shape moved off its
  // stitches: point groups.
  e->pointCodes[3] = -1;
  EXPECT_EQ(PieceKinds(plan()), (std::vector<int>{4, 4}));
  e->pointCodes[3] = 1;
  e->sourceShape->points[0].x += 50;
  EXPECT_EQ(PieceKinds(PlanElementPieces(*e, needles, e->sourceShape->points[0], 5, true)),
            (std::vector<int>{4, 4}));
}

class SplineRoundTripTest : public MachineDataTest,
                            public ::testing::WithParamInterface<TypeCase> {};

// A spline with a corner (a doubled control point), sewn as the editor
// sews it: the same needle drops in every type; the shape in the types
// with spline records, type 15 with its corner, class 0 without (it holds
// no corner mark).
TEST_P(SplineRoundTripTest, SplineComesBackWithItsControlPoints) {
  const TypeCase tc = GetParam();
  const std::vector<IntPoint> controls{{0, 0}, {60, 30}, {120, 0}, {120, 0}, {180, 30}, {240, 0}};
  PatternBuilder b;
  AddSewnSpline(b, controls);
  const auto drops = SewnDrops(b.doc);
  CSUBDoc back;
  back.OnNewDocument();
  ASSERT_EQ(WriteAndRead(b.doc, tc.type, tc.model, &back), 0) << "type " << tc.type;
  EXPECT_EQ(SewnDrops(back), drops);
  std::vector<IntPoint> shape;
  for (const CSewing* s : back.sewingList)
    if (s->kind == kSewNormal && s->sourceShape != nullptr) {
      EXPECT_EQ(s->sourceShape->kind, kShapeOpenSpline);
      IntPoint p{};
      for (size_t i = 0; i < s->sourceShape->points.size(); ++i) {
        const IntPoint d = s->sourceShape->points[i];
        p = i == 0 ? d : IntPoint{p.x + d.x, p.y + d.y};
        shape.push_back(p);
      }
    }
  if (tc.type == 15) {
    EXPECT_EQ(shape, controls);
  } else if (tc.type == 2 || tc.type == 3) {
    std::vector<IntPoint> smooth = controls;
    smooth.erase(smooth.begin() + 3);
    EXPECT_EQ(shape, smooth);
  } else {
    EXPECT_TRUE(shape.empty());
  }
}

INSTANTIATE_TEST_SUITE_P(EveryType, SplineRoundTripTest, EveryDataType(), DataTypeName);

class CompoundRoundTripTest : public MachineDataTest,
                              public ::testing::WithParamInterface<TypeCase> {};

// Shape kinds of the normal-sewing elements read back, and whether any
// element came back as point sewing.
std::vector<int> ShapeKinds(const CVRD42KDoc& doc, bool* pointSewing) {
  std::vector<int> kinds;
  *pointSewing = false;
  for (const CSewing* s : doc.sewingList) {
    if (s->kind == kSewPoint) *pointSewing = true;
    if (s->kind == kSewNormal && s->sourceShape != nullptr) kinds.push_back(s->sourceShape->kind);
  }
  return kinds;
}

TEST_P(CompoundRoundTripTest, CompoundAndCutSplineComeBackWithTheirDropsAndCommands) {
  const TypeCase tc = GetParam();
  PatternBuilder b;
  CSewing* compound = AddCompound(b);
  b.Command(compound, 6, kCmdThreadTrim);  // at the end of the first line segment
  b.Feed({{260, 100}});
  CSewing* spline = b.Spline({{260, 100}, {300, 130}, {340, 100}, {380, 140}});
  b.Command(spline, 5, kCmdStop);  // inside the spline
  const auto drops = SewnDrops(b.doc);
  const auto commands = CommandsWithPlaces(b.doc);

  CSUBDoc back;
  back.OnNewDocument();
  ASSERT_EQ(WriteAndRead(b.doc, tc.type, tc.model, &back), 0) << "type " << tc.type;
  EXPECT_EQ(SewnDrops(back), drops);
  EXPECT_EQ(CommandsWithPlaces(back), commands);

  bool pointSewing = false;
  const std::vector<int> kinds = ShapeKinds(back, &pointSewing);
  const bool splines = tc.type == 15 || tc.type == 2 || tc.type == 3;
  if (splines) {
    // Line, arc, spline, line of the compound; the cut spline as two.
    EXPECT_EQ(kinds, (std::vector<int>{kShapePolyline, kShapeArc, kShapeOpenSpline, kShapePolyline,
                                       kShapeOpenSpline, kShapeOpenSpline}));
    EXPECT_FALSE(pointSewing);
  } else if (tc.type != 11 && tc.type != 16) {
    // Splines have no records of their own: point groups.
    EXPECT_EQ(kinds, (std::vector<int>{kShapePolyline, kShapeArc, kShapePolyline}));
    EXPECT_TRUE(pointSewing);
  }
}

INSTANTIATE_TEST_SUITE_P(EveryType, CompoundRoundTripTest, EveryDataType(), DataTypeName);

}  // namespace
}  // namespace sq5test
