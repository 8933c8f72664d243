/*
 * Matches the numbered segments of a shape with the runs of needle points sewn along them, and
 * measures segments. The codes of a sewing element are read as runs, each run is paired with the
 * shape segment it covers, and neighbouring spans of one kind are then merged. A caller walks an
 * element by feeding the last segment plus one and the end needle of one span into the next call.
 * The length functions stand apart from that walk and work on points alone. No state is kept
 * between calls.
 */
#include "editing/shape_segments.h"

#include <cstdlib>
#include <new>
#include <vector>

#include "kernel/arcs.h"
#include "kernel/extents.h"

namespace sq5 {
namespace {

bool IsSpline(int kind) { return kind == kShapeOpenSpline || kind == kShapeClosedSpline; }

int PointCountOf(const CShape& shape) { return static_cast<int>(shape.points.size()); }

// Segments of one compound run of k new points (the shared start point not
// counted): -1 for a bad run kind.
int RunSegments(int kind, int k) {
  // An arc run adds two points per arc after the shared start, so k = 4 gives 2 arcs; a spline run
  // is one segment whatever its length.
  switch (kind) {
    case kSegmentPolyline: return k;
    case kSegmentArc: return k / 2;
    case kSegmentSpline: return 1;
    default: return -1;
  }
}

// The code of needle point i, a spline's ±10000 read as ±1.
int CodeAt(const CSewing& sewing, int i) {
  // A spline has the single segment 1, so folding the value to ±1 lets the scan compare codes with
  // segment numbers for every shape kind alike.
  const int c = sewing.pointCodes[static_cast<size_t>(i)];
  if (sewing.sourceShape != nullptr && IsSpline(sewing.sourceShape->kind) &&
      std::abs(c) == kPointCodeSingleNeedle)
    return c > 0 ? 1 : -1;
  return c;
}

int CodeCount(const CSewing& sewing) { return static_cast<int>(sewing.pointCodes.size()); }

}  // namespace

int CountShapeSegments(const CShape* shape) {
  if (shape == nullptr) return 0;
  const int n = PointCountOf(*shape);
  switch (shape->kind) {
    case kShapePolyline:
    case kShapePolygon: return n > 1 ? n - 1 : 0;
    case kShapeArc: return n > 1 ? (n - 1) / 2 : 0;
    case kShapeCircle:
    case kShapeOpenSpline:
    case kShapeClosedSpline: return 1;
    case kShapeOpenCompound:
    case kShapeClosedCompound: {
      if (shape->segmentTable == nullptr) return 0;
      const CMltLine& table = *shape->segmentTable;
      int total = 0;
      for (size_t i = 0; i < table.segmentKinds.size() && i < table.segmentCounts.size(); ++i) {
        // The first run's count includes its start point, while later counts leave out the joint.
        // Taking 1 off the first makes k the number of new points in both cases: counts 3 and 4
        // give k = 2 and 4.
        const int k = table.segmentCounts[i] - (i == 0 ? 1 : 0);
        const int m = RunSegments(table.segmentKinds[i], k);
        if (m < 0) return 0;
        total += m;
      }
      return total;
    }
    default: return 0;
  }
}

int GetSegmentInfo(const CShape* shape, int s, SegmentInfo* info) {
  if (shape == nullptr || shape->points.empty() || s <= 0) return -1;
  const int n = PointCountOf(*shape);
  *info = SegmentInfo{};
  // The first segment is tested before the last, so a lone segment reports 0, not 2.
  const auto position = [](int seg, int first, int last) { return seg == first ? 0 : seg == last ? 2 : 1; };
  switch (shape->kind) {
    case kShapePolyline:
    case kShapePolygon:
      if (s > n - 1) return 1;
      *info = {s - 1, 2, shape->kind, 0, position(s, 1, n - 1)};
      return 0;
    case kShapeArc:
      if (s > (n - 1) / 2) return 1;
      *info = {2 * s - 2, 3, shape->kind, 0, position(s, 1, (n - 1) / 2)};
      return 0;
    case kShapeCircle:
      if (s > 1) return 1;
      *info = {0, 3, shape->kind, 0, 0};
      return 0;
    case kShapeOpenSpline:
    case kShapeClosedSpline:
      if (s > 1) return 1;
      *info = {0, n, shape->kind, 0, 0};
      return 0;
    case kShapeOpenCompound:
    case kShapeClosedCompound: {
      if (shape->segmentTable == nullptr) return -1;
      const CMltLine& table = *shape->segmentTable;
      // g counts the segments and p the point steps of the runs already passed, so p is also the
      // index of the current run's first point. With a line run of count 3 and an arc run of count
      // 4, segment 4 finds g = 2 and p = 2 and starts at point 2 + 2 * 2 - 2 = 4, covering points
      // 4 to 6.
      int g = 0, p = 0;
      for (size_t i = 0; i < table.segmentKinds.size() && i < table.segmentCounts.size(); ++i) {
        const int kind = table.segmentKinds[i];
        const int k = table.segmentCounts[i] - (i == 0 ? 1 : 0);
        const int m = RunSegments(kind, k);
        if (m < 0) return -1;
        if (g + m >= s) {
          const int run = static_cast<int>(i);
          const int pos = s == g + 1 ? 0 : s == g + m ? 2 : 1;
          if (kind == kSegmentPolyline) *info = {p + (s - g - 1), 2, kind, run, pos};
          else if (kind == kSegmentArc) *info = {p + 2 * (s - g) - 2, 3, kind, run, pos};
          else *info = {p, k + 1, kind, run, pos};
          return 0;
        }
        g += m;
        p += k;
      }
      return 1;
    }
    default: return -1;
  }
}

int ScanPointCodes(const CSewing& sewing, int s, int start, int* segment, int* end) {
  const int n = CodeCount(sewing);
  if (start < 0) return -1;
  // z counts the zero codes from `start` on; j stops at the first non-zero code or at the end of
  // the list.
  int z = 0, j = start;
  while (j < n && CodeAt(sewing, j) == 0) {
    ++z;
    ++j;
  }
  if (j >= n) {
    if (z < 2) return 0;
    const int d = CountShapeSegments(sewing.sourceShape);
    // z needle points make z - 1 stitches, and segments s to d number d - s + 1. When these agree,
    // each remaining segment is one stitch, and only the first is reported: s = 3, z = 4, d = 5
    // gives one stitch each for segments 3, 4 and 5.
    if (s + z == d + 2) {
      *segment = s;
      *end = start + 1;
      return 3;
    }
    // Here there are more stitches than segments left, which zero codes alone cannot describe.
    // With fewer stitches than segments, the rest is reported as one run with segment 0.
    if (s + z - 2 >= d) return -1;
    *segment = 0;
    *end = n - 1;
    return 4;
  }
  const int m = std::abs(CodeAt(sewing, j));
  // The zeros before code m must cover segments s to m - 1 with at most one stitch per segment, so
  // a smaller m means the codes and the shape disagree.
  if ((z > 0 && m < s + z - 1) || (z == 0 && m < s)) return -1;
  if (m == s) {
    bool negative = false;
    int k = j;
    // The run takes in neighbours of equal absolute code, and one negative code turns the whole
    // run into result 2. A zero code after it is the joint with the next segment and is included
    // as the end needle.
    while (k < n && std::abs(CodeAt(sewing, k)) == m) {
      if (CodeAt(sewing, k) < 0) negative = true;
      ++k;
    }
    *end = k >= n ? n - 1 : CodeAt(sewing, k) == 0 ? k : k - 1;
    *segment = m;
    return negative ? 2 : 1;
  }
  *segment = m;
  // The needle at `start` already carries the code of a later segment, with no zero code at a
  // joint; NextSegmentSpan scans again from here to find the end.
  if (z == 0) {
    *end = j;
    return 5;
  }
  // One stitch per skipped segment: with s = 1 and codes 0 0 0 3, z = 3 and m = 3, so segments 1
  // and 2 are one stitch each. Otherwise the zeros up to j - 1 cover segments s to m - 1 together.
  if (z >= 2 && m == s + z - 1) {
    *segment = s;
    *end = start + 1;
    return 3;
  }
  *end = j - 1;
  return 4;
}

int NextSegmentSpan(const CSewing& sewing, int s, int needle, SegmentSpan* span) {
  const CShape* shape = sewing.sourceShape;
  if (shape == nullptr) return -1;
  const int n = CodeCount(sewing);
  int b = needle;
  if (b < 0 || b >= n) return 0;
  // The previous span may have ended on a coded needle instead of a zero joint; the next span then
  // begins one needle further on. Needle 0 is exempt, having no span before it.
  if (b > 0 && CodeAt(sewing, b) != 0) {
    ++b;
    if (b >= n) return 0;
  }
  SegmentInfo first;
  const int info = GetSegmentInfo(shape, s, &first);
  if (info == -1) return -1;
  if (info == 1) return 0;
  int segment = 0, end = 0;
  const int scan = ScanPointCodes(sewing, s, b, &segment, &end);
  if (scan <= 0) return scan;
  int result = 1;
  int points = first.pointCount;
  int kind = kSpanNeedlePoints;
  int last = segment;
  if (scan <= 3) {
    // Negative codes, or single stitches of an element whose editState is set, are kept as plain
    // needle points even though they match one segment.
    if (scan == 2 || (scan == 3 && sewing.editState != 0)) {
      kind = kSpanNeedlePoints;
    } else {
      switch (first.kind) {
        case 1: case 4: kind = kSpanLine; break;
        case 2: kind = kSpanCircle; break;
        case 3: kind = kSpanArc; break;
        case 5: case 6: kind = kSpanSpline; break;
        default: kind = kSpanNeedlePoints; break;
      }
    }
  } else {
    kind = kSpanNeedlePoints;
    if (scan == 4) {
      if (segment == 0) {
        if (b == end) return 0;
        last = CountShapeSegments(shape);
      } else {
        last = segment - 1;
      }
    } else {
      int again = 0, againEnd = 0;
      // Segments were skipped without a joint, so the later segment's run is accepted only when it
      // holds a negative code; any other result is reported as a mismatch.
      if (ScanPointCodes(sewing, segment, end, &again, &againEnd) != 2) return -1;
      end = againEnd;
      last = segment;
    }
    for (int k = s + 1; k <= last; ++k) {
      SegmentInfo next;
      if (GetSegmentInfo(shape, k, &next) != 0) return -1;
      // Neighbouring segments share a point, so each one adds its count less 1: two line segments
      // make 2 + 1 = 3 points.
      points += next.pointCount - 1;
    }
    if (b == end) result = 2;
  }
  span->lastSegment = last;
  span->firstShapePoint = first.firstPoint;
  span->lastShapePoint = first.firstPoint + points - 1;
  span->start = b;
  span->end = end;
  span->kind = kind;
  return result;
}

int FindChainNeedleInRange(const CSewing& sewing, int from, int to) {
  for (size_t k = 0; k < sewing.chainNeedleIndexes.size(); ++k) {
    const int idx = sewing.chainNeedleIndexes[k];
    // Stopping at the first index past `to` relies on the chain list being in ascending order.
    if (idx > to) return -1;
    if (idx > from) return static_cast<int>(k);
  }
  return -1;
}

int LocateShapeSegment(const CSewing& sewing, int mode, int s, int needle, SegmentSpan* span) {
  int result = NextSegmentSpan(sewing, s, needle, span);
  if (result <= 0) return result;
  span->chainIndex = FindChainNeedleInRange(sewing, span->start, span->end);
  const bool lineOrArc = span->kind == kSpanLine || span->kind == kSpanArc;
  // Circles and splines are never merged, and with a non-zero mode a line or arc span holding a
  // chain ends the search at once.
  if (span->kind == kSpanCircle || span->kind == kSpanSpline ||
      (lineOrArc && mode != 0 && span->chainIndex != -1))
    return result;
  for (;;) {
    SegmentSpan next;
    const int r = NextSegmentSpan(sewing, span->lastSegment + 1, span->end, &next);
    if (r == -1) return -1;
    if (r == 0 || next.kind != span->kind) break;
    if (r == 1) result = 1;
    const int chain = FindChainNeedleInRange(sewing, next.start, next.end);
    // The chain is looked up before the merge, so a line or arc span that holds one is left whole
    // for the caller's next call. Spans of plain needle points merge across chains in either mode.
    if (mode != 0 && chain != -1 && (next.kind == kSpanLine || next.kind == kSpanArc)) break;
    span->lastSegment = next.lastSegment;
    span->lastShapePoint = next.lastShapePoint;
    span->end = next.end;
    if (span->chainIndex == -1) span->chainIndex = chain;
  }
  return result;
}

int GetArcChainLength(int mode, int n, const IntPoint* points, double* length) {
  *length = 0.0;
  const auto arcLength = [&](const IntPoint* p, int arcMode, double* out) {
    // The kernel call takes the first point as absolute and the other two as steps, each from the
    // point before.
    const int arc[6] = {p[0].x, p[0].y, p[1].x - p[0].x, p[1].y - p[0].y,
                        p[2].x - p[1].x, p[2].y - p[1].y};
    return GetArcLength3P(arc, arcMode, out);
  };
  if (mode == 0) {
    if (n < 3) return 10;
    return arcLength(points, 0, length);
  }
  // A chain of a arcs has 2a + 1 points, so an even count cannot be one; arc a starts at point 2a.
  if (n < 3 || n % 2 == 0) return 10;
  double total = 0.0;
  for (int a = 0; a < (n - 1) / 2; ++a) {
    double one = 0.0;
    if (const int rc = arcLength(points + 2 * a, 1, &one); rc != 0) return rc;
    total += one;
  }
  *length = total;
  return 0;
}

int ComputeSegmentGeometry(const CShape& shape, int s, IntPoint start, IntPoint* end,
                           double* length) {
  *length = 0.0;
  SegmentInfo info;
  const int rc = GetSegmentInfo(&shape, s, &info);
  if (rc == -1) return -3;
  if (rc == 1) return 1;
  // The segment info of a circle claims three points whatever the list holds, so the range is
  // checked before any point is read.
  if (info.pointCount <= 0 || info.firstPoint + info.pointCount > PointCountOf(shape)) return -3;
  std::vector<IntPoint> points;
  try {
    points.reserve(static_cast<size_t>(info.pointCount));
  } catch (const std::bad_alloc&) {
    return -1;
  }
  // The given start takes the place of the segment's own first point and the stored steps are
  // added to it: start (10,10) with steps (5,0) and (0,5) ends at (15,15). The end point is set
  // before the length is worked out, so it stands even when -2 is returned.
  IntPoint p = start;
  points.push_back(p);
  for (int k = 1; k < info.pointCount; ++k) {
    const IntPoint step = shape.points[static_cast<size_t>(info.firstPoint + k)];
    p.x += step.x;
    p.y += step.y;
    points.push_back(p);
  }
  *end = points.back();
  int kernel = 0;
  switch (info.kind) {
    case 1: case 4: *length = GetPolylineLength(info.pointCount, points.data()); return 0;
    case 2: kernel = GetArcChainLength(0, info.pointCount, points.data(), length); break;
    case 3: kernel = GetArcChainLength(1, info.pointCount, points.data(), length); break;
    case 5: case 6: kernel = GetSplineLength(info.pointCount, points.data(), 1.0, length); break;
    default: *length = 0.0; return -2;
  }
  if (kernel == 0) return 0;
  *length = 0.0;
  return kernel == 3 ? -1 : -2;
}

int GetCompoundShapeLength(const CShape& shape, const IntPoint* points, int count,
                           double* length) {
  *length = 0.0;
  if (shape.segmentTable == nullptr) return 10;
  const CMltLine& table = *shape.segmentTable;
  double total = 0.0;
  int at = 0;  // the run's first point (the previous run's last)
  for (size_t i = 0; i < table.segmentKinds.size() && i < table.segmentCounts.size(); ++i) {
    // Unlike the segment count, this needs the joint in every run: counts 3 and 4 become runs of 3
    // and 5 points, starting at points 0 and 2.
    const int runPoints = table.segmentCounts[i] + (i == 0 ? 0 : 1);
    if (runPoints <= 0 || at + runPoints > count) return 10;
    double one = 0.0;
    int rc = 0;
    switch (table.segmentKinds[i]) {
      case kSegmentPolyline: one = GetPolylineLength(runPoints, points + at); break;
      case kSegmentArc: rc = GetArcChainLength(1, runPoints, points + at, &one); break;
      case kSegmentSpline: rc = GetSplineLength(runPoints, points + at, 1.0, &one); break;
      default: return 10;
    }
    if (rc != 0) return rc;
    total += one;
    at += runPoints - 1;
  }
  *length = total;
  return 0;
}

}  // namespace sq5
