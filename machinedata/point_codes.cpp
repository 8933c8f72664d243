/*
 * Reads the point codes of a sewing element, one number per needle, to find where its runs, chain
 * commands and shape segments lie. A run goes on while the code magnitudes do not rise, and a 0
 * ends it. LocateStandardFormatSegment steps from run to run with SkipRun, which rests on
 * FindPointCodeRunEnd, and compares the codes with the run numbers expected from the segment
 * table. The last function instead matches spline control points to needles by distance. Results
 * go out through pointers.
 */
#include "machinedata/point_codes.h"

#include <algorithm>
#include <cstdlib>

namespace {

// Takes the smaller of the two counts, and 0 for a negative needleCount, so indexes below it are
// valid in pointCodes.
int CodeCount(const CSewing& e) {
  return static_cast<int>(std::min<size_t>(e.pointCodes.size(),
                                           static_cast<size_t>(std::max(e.needleCount, 0))));
}

int ChainCount(const CSewing& e) {
  return static_cast<int>(std::min(e.chainHeads.size(), e.chainNeedleIndexes.size()));
}

// The needle runs of a segment: one per move of a line, one per arc, one
// for a spline; -1 for another kind.
int SegmentRuns(int kind, int shapePoints) {
  if (kind == kSegmentPolyline) return shapePoints;
  // An arc uses two shape points beyond its start, so 6 points give 3 runs.
  if (kind == kSegmentArc) return shapePoints / 2;
  if (kind == kSegmentSpline) return 1;
  return -1;
}

// Skips one run starting after needle `at` (a vertex); the index the next
// run starts after.
int SkipRun(const CSewing& e, int at) {
  // For codes 0,1,1,2,2,0 from needle 0, the scan stops at index 3, the first 2, and the result is
  // 2. While `at` is before the last needle the result is at least at + 1, so callers' loops
  // advance.
  const int n = CodeCount(e);
  int end = at;
  FindPointCodeRunEnd(e, at + 1, &end);
  // A run that ended on the next run's first point (no vertex between)
  // hands that point over.
  if (end < n - 1 && end > at + 1 && e.pointCodes[end] != 0) --end;
  return std::max(end, at);
}

}  // namespace

// Gives the index that stops the run, or the last needle when nothing does; that is -1 for an
// element without codes. Codes 3,2,1,2 stop at index 3.
int FindPointCodeRunEnd(const CSewing& e, int from, int* end) {
  const int n = CodeCount(e);
  int bound = 10000;
  int i = std::max(from, 0);
  for (; i < n; ++i) {
    const int code = e.pointCodes[i];
    if (code == 0) break;
    const int magnitude = std::abs(code);
    // Magnitude 10000 fits any run and leaves the bound alone, so in 3,10000,4 the 4 is still
    // compared with 3 and ends the run.
    if (magnitude == 10000) continue;
    if (magnitude > std::abs(bound)) break;
    bound = code;
  }
  *end = i < n ? i : n - 1;
  return 1;
}

int HasNegativePointCode(const CSewing& e, int from, int to, int* found) {
  const int n = CodeCount(e);
  *found = 0;
  // `from` and `to` are 1-based and inclusive: 3 to 5 checks indexes 2 to 4.
  for (int i = std::max(from - 1, 0); i <= to - 1 && i < n; ++i) {
    if (e.pointCodes[i] < 0) {
      *found = 1;
      break;
    }
  }
  return 1;
}

int IsPointCodeBeforeCommand(const CSewing& e, int from, int chainIndex, int* notReached) {
  const int n = CodeCount(e);
  *notReached = 1;
  // Bad indexes leave the answer at 1, not reached, and the call still returns 1.
  if (from < 0 || from >= n || chainIndex < 0 || chainIndex >= ChainCount(e)) return 1;
  const int target = e.chainNeedleIndexes[chainIndex];
  int bound = std::abs(e.pointCodes[from]);
  for (int i = from; i < n; ++i) {
    const int code = e.pointCodes[i];
    // Tested before the target, so a target whose own code is 0 or ends the run counts as not
    // reached. A target before `from` is not met either.
    if (code == 0 || std::abs(code) > bound) break;
    if (i == target) {
      *notReached = 0;
      break;
    }
    bound = code;
  }
  return 1;
}

int CompareWithCommandIndex(const CSewing& e, int chainIndex, int point, int* relation) {
  // For point 5, a command at needle 4 gives 1, at needle 3 gives 0, and at needle 5 or later, or
  // a missing one, gives 2.
  if (chainIndex < 0 || chainIndex >= ChainCount(e) || e.chainNeedleIndexes[chainIndex] >= point)
    *relation = 2;
  else if (e.chainNeedleIndexes[chainIndex] == point - 1)
    *relation = 1;
  else
    *relation = 0;
  return 1;
}

int IsCommandAtElementEnd(const CSewing& e, int* where) {
  const int chains = ChainCount(e);
  const int last = e.needleCount - 1;
  // Comes first so that an element of one needle with its command at 0 gives 2, although that
  // needle is also the last.
  if (chains == 0 || (chains == 1 && e.chainNeedleIndexes[0] == 0)) *where = 2;
  else if (chains == 1) *where = e.chainNeedleIndexes[0] == last ? 1 : 0;
  else if (chains == 2)
    *where = e.chainNeedleIndexes[0] == 0 && e.chainNeedleIndexes[1] == last ? 1 : 0;
  else *where = 0;
  return 1;
}

int LocateStandardFormatSegment(const CSewing& e, const CShape& shape, int segment,
                                int* segmentCount, int* firstStitch, int* nextStitch,
                                int* firstShapePoint, int* lastShapePoint, int* kind) {
  const int n = CodeCount(e);
  const CMltLine* table = shape.segmentTable;
  const int count =
      table == nullptr ? 0
                       : static_cast<int>(std::min<size_t>({table->segmentCount,
                                                            table->segmentKinds.size(),
                                                            table->segmentCounts.size()}));
  if (segment < 0) return 0;
  // Past the last segment, the remaining needles form one stretch of kind 4. *nextStitch is also
  // an input here: it must still hold the value from the call for the segment before.
  if (segment >= count) {
    *firstStitch = *nextStitch;
    *nextStitch = n;
    *kind = 4;
    return 1;
  }
  const int segmentKind = table->segmentKinds[segment];
  if (SegmentRuns(segmentKind, 0) < 0) return 0;
  *segmentCount = count;

  int shapePointsBefore = 0;
  int runsBefore = 0;
  for (int s = 0; s < segment; ++s) {
    // The first segment's count includes the shape's starting point, the others do not. A polyline
    // of count 4 and then an arc of count 4 put 3 points and 3 runs before the arc, whose shape
    // points are 4 to 8, with 4 shared.
    const int points = s == 0 ? table->segmentCounts[s] - 1 : table->segmentCounts[s];
    shapePointsBefore += points;
    runsBefore += std::max(SegmentRuns(table->segmentKinds[s], points), 0);
  }
  const int ownPoints = segment == 0 ? table->segmentCounts[0] - 1 : table->segmentCounts[segment];
  *firstShapePoint = shapePointsBefore + 1;
  *lastShapePoint = segment == 0 ? table->segmentCounts[0]
                                 : table->segmentCounts[segment] + 1 + shapePointsBefore;

  int at = 0;  // the vertex the next run starts after
  for (int r = 0; r < runsBefore && at < n - 1; ++r) at = SkipRun(e, at);
  *firstStitch = at + 1;

  const int ownRuns = SegmentRuns(segmentKind, ownPoints);
  // Runs are numbered from 1 across the whole shape: with 3 runs before, an arc of two must carry
  // 4 and 5, or 10000, between its vertices. A segment without runs fails at once.
  bool numbered = ownRuns > 0;
  for (int r = 1; r <= ownRuns && numbered; ++r) {
    if (at >= n - 1) {
      numbered = false;
      break;
    }
    const int end = SkipRun(e, at);
    for (int i = at + 1; i < end; ++i) {
      const int magnitude = std::abs(e.pointCodes[i]);
      if (magnitude != 10000 && magnitude != runsBefore + r) numbered = false;
    }
    at = end;
  }
  // If the numbering does not hold, all needles from *firstStitch on are handed over as kind 4,
  // and the segment count set above is replaced by 0.
  if (!numbered) {
    *kind = 4;
    *nextStitch = n;
    *segmentCount = 0;
    return 1;
  }
  *nextStitch = at + 1;
  *kind = segmentKind;
  return 1;
}

// Steps are offsets from the control point before, and steps[0] is skipped because `start` is
// already that point. `reaches` gets count - 1 needle indexes.
void FindSplineControlNeedles(const IntPoint* needles, int from, int end, IntPoint start,
                              const IntPoint* steps, int count, std::vector<int>* reaches) {
  reaches->clear();
  IntPoint target = start;
  int at = from - 1;  // where the control point before stands
  for (int k = 1; k < count; ++k) {
    const IntPoint step = steps[k];
    target = IntPoint{target.x + step.x, target.y + step.y};
    if (from >= end) at = end - 1;
    // A corner mark repeats the needle of the control point before, though its step still moves
    // the target. Once the needles are used up, the remaining points get the last one.
    if (IsCornerMarkStep(step) || from >= end) {
      reaches->push_back(at);
      continue;
    }
    long long best = 536805379;
    int i = from;
    at = end - 1;  // the distance fell to the last needle point
    for (; i < end; ++i) {
      // The squares need 64 bits: a difference of 50000 already gives 2500000000.
      const long long dx = needles[i].x - target.x, dy = needles[i].y - target.y;
      const long long d = dx * dx + dy * dy;
      if (d == 0) {
        at = i++;
        break;
      }
      // The first rise in distance marks the needle before as nearest. Equal distances go on, so
      // 25, 9, 9, 16 picks the second 9.
      if (d > best) {
        at = i - 1;
        break;
      }
      best = d;
    }
    // The next search starts after an exact hit, or at the needle where the distance rose, so the
    // indexes do not go backward.
    from = i;
    reaches->push_back(at);
  }
}
