// The per-point code queries the writers cut elements by, on small code
// tables, and the segment location of a compound curve.
#include <gtest/gtest.h>

#include <vector>

#include "machinedata/machinedata_fixture.h"
#include "machinedata/point_codes.h"

namespace sq5test {
namespace {

CSewing Element(const std::vector<int32_t>& codes, const std::vector<int32_t>& chains = {}) {
  CSewing e;
  e.pointCodes = codes;
  e.needleCount = static_cast<int32_t>(codes.size());
  for (int32_t index : chains) {
    e.chainHeads.push_back(nullptr);
    e.chainNeedleIndexes.push_back(index);
  }
  return e;
}

TEST(PointCodeQueries, RunEndsAtVertexAtALargerCodeOrAtTheLastPoint) {
  struct Case {
    std::vector<int32_t> codes;
    int from;
    int end;
  };
  const Case cases[] = {
      {{0, 1, 1, 0, 2, 2, 0}, 1, 3},       // vertex
      {{0, 1, 1, 0, 2, 2, 0}, 4, 6},
      {{0, 1, 1, 2, 2, 0}, 1, 3},          // the next segment's code
      {{0, 1, 10000, 1, 0}, 1, 4},         // a control point is passed over
      {{0, -2, -2, 0}, 1, 3},              // negative codes compare by magnitude
      {{0, 1, 1}, 1, 2},                   // off the end: the last point
      {{0, 1, 1}, 7, 2},
  };
  for (const Case& c : cases) {
    const CSewing e = Element(c.codes);
    int end = -1;
    FindPointCodeRunEnd(e, c.from, &end);
    EXPECT_EQ(end, c.end) << "from " << c.from;
  }
}

TEST(PointCodeQueries, NegativeCodesAndCommandPlaces) {
  const CSewing negative = Element({0, 1, -2, 0});
  int found = -1;
  HasNegativePointCode(negative, 1, 2, &found);  // codes 0 and 1
  EXPECT_EQ(found, 0);
  HasNegativePointCode(negative, 1, 3, &found);  // codes 0 to 2
  EXPECT_EQ(found, 1);
  HasNegativePointCode(negative, 0, 9, &found);  // bounded by the element
  EXPECT_EQ(found, 1);

  // Chains at 2 (inside the first run), 4 (its end vertex), 5 (next run).
  const CSewing e = Element({0, 1, 1, 1, 0, 2, 2, 0}, {2, 4, 5});
  int notReached = -1;
  IsPointCodeBeforeCommand(e, 1, 0, &notReached);
  EXPECT_EQ(notReached, 0);
  IsPointCodeBeforeCommand(e, 1, 1, &notReached);
  EXPECT_EQ(notReached, 1);
  IsPointCodeBeforeCommand(e, 1, 2, &notReached);
  EXPECT_EQ(notReached, 1);
  IsPointCodeBeforeCommand(e, 5, 2, &notReached);
  EXPECT_EQ(notReached, 0);
  IsPointCodeBeforeCommand(e, 8, 0, &notReached);  // past the end
  EXPECT_EQ(notReached, 1);
  IsPointCodeBeforeCommand(e, 1, 3, &notReached);  // no such chain
  EXPECT_EQ(notReached, 1);

  int relation = -1;
  const struct {
    int chain, point, relation;
  } relations[] = {{2, 5, 2}, {2, 4, 2}, {2, 6, 1}, {2, 8, 0}, {3, 6, 2}};
  for (const auto& r : relations) {
    CompareWithCommandIndex(e, r.chain, r.point, &relation);
    EXPECT_EQ(relation, r.relation) << "chain " << r.chain << " point " << r.point;
  }
}

TEST(PointCodeQueries, CommandAtElementEnd) {
  const std::vector<int32_t> codes(10, 1);  // ten needle points, last index 9
  const struct {
    std::vector<int32_t> chains;
    int where;
  } cases[] = {
      {{}, 2}, {{0}, 2}, {{9}, 1}, {{4}, 0}, {{0, 9}, 1}, {{0, 4}, 0}, {{3, 9}, 0}, {{0, 4, 9}, 0},
  };
  for (const auto& c : cases) {
    int where = -1;
    IsCommandAtElementEnd(Element(codes, c.chains), &where);
    EXPECT_EQ(where, c.where) << c.chains.size() << " chains";
  }
}

class StandardFormatSegmentTest : public MachineDataTest {};

TEST_F(StandardFormatSegmentTest, EachSegmentGetsItsStitchesAndShapePoints) {
  using Part = PatternBuilder::CompoundPart;
  PatternBuilder b;
  // Line of two moves (3 stitches each), two arcs (4 + 4 stitches each),
  // a spline of three control points (3 each), a line of one move.
  CSewing* e = b.Compound({Part{kSegmentPolyline, {{40, 0}, {40, 30}}},
                           Part{kSegmentArc, {{60, 50}, {80, 30}, {100, 10}, {120, 30}}, 4},
                           Part{kSegmentSpline, {{150, 60}, {180, 40}, {210, 70}}},
                           Part{kSegmentPolyline, {{250, 70}}}});
  ASSERT_EQ(e->needleCount, 35);
  const struct {
    int firstStitch, nextStitch, firstShape, lastShape, kind;
  } expected[] = {{1, 7, 1, 3, 1}, {7, 23, 3, 7, 3}, {23, 32, 7, 10, 5}, {32, 35, 10, 11, 1}};
  int next = 1;
  for (int segment = 0; segment < 4; ++segment) {
    int count = -1, first = -1, firstShape = -1, lastShape = -1, kind = -1;
    ASSERT_EQ(LocateStandardFormatSegment(*e, *e->sourceShape, segment, &count, &first, &next,
                                          &firstShape, &lastShape, &kind),
              1);
    EXPECT_EQ(count, 4);
    EXPECT_EQ(first, expected[segment].firstStitch) << "segment " << segment;
    EXPECT_EQ(next, expected[segment].nextStitch) << "segment " << segment;
    EXPECT_EQ(firstShape, expected[segment].firstShape) << "segment " << segment;
    EXPECT_EQ(lastShape, expected[segment].lastShape) << "segment " << segment;
    EXPECT_EQ(kind, expected[segment].kind) << "segment " << segment;
  }
  // Past the last segment: the rest of the element as plain stitches.
  int count = -1, first = -1, firstShape = -1, lastShape = -1, kind = -1;
  next = 30;
  ASSERT_EQ(LocateStandardFormatSegment(*e, *e->sourceShape, 4, &count, &first, &next,
                                        &firstShape, &lastShape, &kind),
            1);
  EXPECT_EQ(first, 30);
  EXPECT_EQ(next, 35);
  EXPECT_EQ(kind, 4);

  // A run numbered wrongly: the rest is plain stitches from that segment on.
  e->pointCodes[24] = 2;
  count = -1;
  ASSERT_EQ(LocateStandardFormatSegment(*e, *e->sourceShape, 2, &count, &first, &next,
                                        &firstShape, &lastShape, &kind),
            1);
  EXPECT_EQ(count, 0);
  EXPECT_EQ(first, 23);
  EXPECT_EQ(next, 35);
  EXPECT_EQ(kind, 4);

  // A kind a compound curve cannot hold.
  e->sourceShape->segmentTable->segmentKinds[1] = 2;
  EXPECT_EQ(LocateStandardFormatSegment(*e, *e->sourceShape, 1, &count, &first, &next,
                                        &firstShape, &lastShape, &kind),
            0);
}

}  // namespace
}  // namespace sq5test
