// How a sewing element is cut into the pieces both binary writers emit:
// straight runs between shape vertices, arcs, point groups, spline runs and
// feed moves, each ending at a vertex, a command point or the element's
// end; and the stitch records of a piece, with over-long steps split so
// that no step leaves the range its record can hold.
#pragma once

#include <cstdint>

#include <vector>

#include "app/elements.h"

struct ElementPiece {
  int kind = 4;        // 1 line, 2 circle (class 0), 3 arc, 4 stitches, 5 spline, 6 feed
  int from = 0;        // needle index the piece starts at
  int to = 0;          // needle index it ends at (inclusive)
  IntPoint middle{};   // arc: its middle point
  // spline: its control points (absolute), the last at the needle point
  // `to`: the shape's own points, and where a command cuts the spline that
  // needle point; circle: the shape's second and third points
  std::vector<IntPoint> controls;
  int chainAfter = -1;        // index of the element chain at `to`, or -1
  // A sewing element of a single needle point is one point-group piece
  // from that point to itself: its drop is written as a step of nothing
  // (the needle drops where it stands), so that it is not taken for the end
  // of the feed that brought the needle there.
  bool DropsInPlace() const { return kind == 4 && from == to; }
};

// The pieces of an element of the given output kind (see
// GetElementOutputKind) whose absolute needle points are `needles`.
// splineGroups: the format writes spline control points (else splines are
// written as stitches).
std::vector<ElementPiece> PlanElementPieces(const CSewing& element,
                                            const std::vector<IntPoint>& needles,
                                            IntPoint shapeOrigin, int outputKind,
                                            bool splineGroups);
// The same pieces appended to `out` (a writer of many small elements keeps
// them all in one array).
void AppendElementPieces(const CSewing& element, const std::vector<IntPoint>& needles,
                         IntPoint shapeOrigin, int outputKind, bool splineGroups,
                         std::vector<ElementPiece>* out);

// The steps from needles[from] to needles[to], each split into equal parts
// no longer than `limit` in x and y.
void AppendSplitSteps(const std::vector<IntPoint>& needles, int from, int to, int limit,
                      std::vector<IntPoint>* steps);
// The move from a to b in steps of at most `pitch` units in length and
// `limit` in x and y (pitch 0: only the limit).
void AppendMoveSteps(IntPoint a, IntPoint b, int pitch, int limit, std::vector<IntPoint>* steps);
// The same move in `parts` parts, as CountMoveSteps counted them (a writer
// that checked the count before makes the steps without counting again).
void AppendMoveParts(IntPoint a, IntPoint b, int64_t parts, std::vector<IntPoint>* steps);
// The largest coordinate (in absolute value, on each axis) that the
// machine-data readers take: beyond it a read is refused with "The
// coordinate exceeds the system limit" (CheckDataExtentRange).
inline constexpr int32_t kDataCoordinateLimit = 0xFFFFF;
// True when every needle point lies within kDataCoordinateLimit on each
// axis: a writer refuses an element beyond it (as its reader would) before
// it splits its steps.
bool NeedlesWithinCoordinateLimit(const std::vector<IntPoint>& needles);
// An element's absolute needle points from `from` (the end of the element
// before) summed into `points`, the same points AbsoluteNeedlePoints makes,
// with what a writer checks of them found in the same pass.
struct NeedleSums {
  bool withinLimit = true;  // NeedlesWithinCoordinateLimit(points)
  bool shortSteps = true;   // no step between two points longer than stepLimit in x or y
};
NeedleSums SumNeedlePoints(const CSewing& element, IntPoint from, int stepLimit,
                           std::vector<IntPoint>* points);
// The stitches an element's data add to its own: each step after the first
// longer than `stepLimit` in x or y is written as that many more.
int64_t CountAddedStitchesOf(const CSewing& element, int stepLimit);
// How many steps AppendMoveSteps and AppendSplitSteps make, counted
// without making them (a writer checks a move before it expands it).
int64_t CountMoveSteps(IntPoint a, IntPoint b, int pitch, int limit);
int64_t CountSplitSteps(const std::vector<IntPoint>& needles, int from, int to, int limit);
// The steps from needles[from] to needles[to] appended as they are when none
// is longer than `limit` in x or y (then they are what AppendSplitSteps
// makes, one per needle); false, with `steps` as it was, when one is.
bool AppendShortSteps(const std::vector<IntPoint>& needles, int from, int to, int limit,
                      std::vector<IntPoint>* steps);

// The chain hanging at a needle index of an element, or null.
const CMachine* ChainAtNeedle(const CSewing& element, int needle);
// Resolution of a model in 0.001 mm (100 without a model).
struct MachineModelRecord;
int ResolutionMicrons(const MachineModelRecord* model);

// Group sizes of a run of `records` stitch records: the fewest groups,
// a power of two, that keep every group at or below 127 records; the first
// groups hold one more when the run does not divide evenly.
std::vector<int> SplitIntoGroups(int records);
// The same groups, one at a time without a list: `count` groups, the first
// `larger` of them of `size` + 1 records, the others of `size` (none of 0).
struct RecordGroups {
  int count = 0;
  int size = 0;
  int larger = 0;
  int SizeOf(int group) const { return size + (group < larger ? 1 : 0); }
};
RecordGroups GroupsOf(int records);
