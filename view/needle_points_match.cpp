/*
 * Decides whether a sewing element's flagged needle points stand exactly on a shape's vertices.
 * Both sides are summed from relative moves into absolute positions, the shape's points are
 * thinned out to vertices by segment kind, and the two lists are compared in order. An empty list
 * on either side gives no match.
 */
#include "view/needle_points_match.h"

#include <algorithm>
#include <cstdint>

namespace sq5 {

namespace {

// Limits a sum beyond the 32-bit range to its end value instead of letting it wrap.
IntPoint Clamped(int64_t x, int64_t y) {
  return {static_cast<int32_t>(std::clamp<int64_t>(x, INT32_MIN, INT32_MAX)),
          static_cast<int32_t>(std::clamp<int64_t>(y, INT32_MIN, INT32_MAX))};
}

// Absolute positions of the shape's point list ([0] absolute, then moves).
std::vector<IntPoint> AbsolutePoints(const CShape& shape) {
  // A negative count is taken as 0, and a count larger than the stored points is cut to their
  // number.
  const size_t n = std::min(static_cast<size_t>(std::max(shape.pointCount, 0)),
                            shape.points.size());
  std::vector<IntPoint> out;
  out.reserve(n);
  // The running sum itself is not clamped, so moves that lead back into range give exact positions
  // again.
  int64_t x = 0, y = 0;
  for (size_t i = 0; i < n; ++i) {
    x += shape.points[i].x;
    y += shape.points[i].y;
    out.push_back(Clamped(x, y));
  }
  return out;
}

// Appends the vertices of one part spanning pos[first .. first+count-1],
// without its first point (the caller has it already).
void AppendPartVertices(const std::vector<IntPoint>& pos, int first, int count, int kind,
                        std::vector<IntPoint>* out) {
  const int last = first + count - 1;
  if (kind == kSegmentArc) {
    // Arcs are chained as start, middle, end, with each end starting the next: of points 0 to 4, 2
    // and 4 are added.
    for (int k = first + 2; k <= last; k += 2) out->push_back(pos[static_cast<size_t>(k)]);
  } else if (kind == kSegmentSpline) {
    if (last > first) out->push_back(pos[static_cast<size_t>(last)]);
  } else {
    for (int k = first + 1; k <= last; ++k) out->push_back(pos[static_cast<size_t>(k)]);
  }
}

}  // namespace

std::vector<IntPoint> ShapeVertexPositions(const CShape& shape) {
  const std::vector<IntPoint> pos = AbsolutePoints(shape);
  std::vector<IntPoint> out;
  if (pos.empty()) return out;
  const int n = static_cast<int>(pos.size());
  out.push_back(pos[0]);
  const bool compound = shape.kind == kShapeOpenCompound || shape.kind == kShapeClosedCompound;
  const CMltLine* table = shape.segmentTable;
  if (shape.kind == kShapeArc) {
    AppendPartVertices(pos, 0, n, kSegmentArc, &out);
  } else if (compound && table != nullptr && !table->segmentCounts.empty()) {
    const size_t parts = std::min(table->segmentCounts.size(), table->segmentKinds.size());
    int first = 0;
    for (size_t p = 0; p < parts; ++p) {
      // Each part after the first starts on the last point of the part before, which its own count
      // leaves out. Counts 3 and 2 cover points 0 to 2 and then 2 to 4.
      const int64_t count = int64_t{table->segmentCounts[p]} + (p > 0 ? 1 : 0);
      // A damaged table cannot be matched: no needle list equals a list
      // with an impossible point in it, so give an empty list.
      if (count < 1 || first + count > n) return {};
      AppendPartVertices(pos, first, static_cast<int>(count), table->segmentKinds[p], &out);
      first += static_cast<int>(count) - 1;
    }
  } else {
    // Also taken by a compound shape without a segment table: each of its points then counts as a
    // vertex.
    AppendPartVertices(pos, 0, n, kSegmentPolyline, &out);
  }
  return out;
}

std::vector<IntPoint> FlaggedNeedlePositions(const CSewing& sewing) {
  const size_t n = std::min({static_cast<size_t>(std::max(sewing.needleCount, 0)),
                             sewing.steps.size(), sewing.pointCodes.size()});
  std::vector<IntPoint> out;
  if (n == 0) return out;
  int64_t x = sewing.startPoint.x, y = sewing.startPoint.y;
  out.push_back(sewing.startPoint);
  // Starts at 1 because the start point already gives the position of needle 0; steps[0] is not
  // used.
  for (size_t i = 1; i < n; ++i) {
    x += sewing.steps[i].x;
    y += sewing.steps[i].y;
    // Unflagged points still move the sum: from (0, 0), two steps of (5, 0) with only the second
    // flagged give (0, 0) and (10, 0).
    if (sewing.pointCodes[i] == kPointCodeVertex) out.push_back(Clamped(x, y));
  }
  return out;
}

}  // namespace sq5

int NeedlePointsMatchShape(CShape* shape, CSewing* sewing) {
  if (shape == nullptr || sewing == nullptr) return 0;
  const std::vector<IntPoint> needles = sq5::FlaggedNeedlePositions(*sewing);
  if (needles.empty()) return 0;
  const std::vector<IntPoint> vertices = sq5::ShapeVertexPositions(*shape);
  // Equal lengths are needed for a one-to-one match and let one index serve both lists below.
  if (vertices.size() != needles.size()) return 0;
  for (size_t i = 0; i < vertices.size(); ++i)
    if (vertices[i].x != needles[i].x || vertices[i].y != needles[i].y) return 0;
  return 1;
}
