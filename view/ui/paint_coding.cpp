// Colour coding of needle points by the running active tension or presser
// increment, and the range check display.
#include <climits>
#include <cstdlib>

#include "app/editor_globals.h"
#include "app/settings.h"
#include "view/identical_points.h"
#include "view/marks.h"
#include "view/needle_points_match.h"
#include "view/ui/paint_dc.h"
#include "view/ui/paint_elements.h"

using sq5::MakePen;
using sq5::SavedDrawingState;
using sq5::ToQColor;

namespace {

// The limit itself is still allowed on either axis: 16383 passes and 16384 is beyond.
constexpr int kRangeLimit = 16383;

// The command kind and the reference value must be looked up with the same which: 0 is active
// tension, anything else the presser increment.
int CodingCommandKind(int which) { return which == 0 ? kCmdActiveTension : kCmdPresserIncrement; }
int CodingReference(int which) { return which == 0 ? g_ActiveTensionBase : g_PresserHeightBase; }

bool Beyond(int64_t x, int64_t y) {
  return x > kRangeLimit || x < -kRangeLimit || y > kRangeLimit || y < -kRangeLimit;
}

void WideLine(QPainter* dc, const IntPoint* pts, int n) {
  SavedDrawingState saved(dc);
  dc->setPen(MakePen(g_RangeCheckColour, 7));
  sq5::SetRasterOp(dc, R2_COPYPEN);
  sq5::Polyline(dc, pts, n);
}

// Running sum of moves [from, to) of a shape's point list exceeds the range.
bool RunningSumBeyond(const CShape& shape, int from, int to) {
  // The sums are 64-bit so that long lists cannot overflow them. Moves of 10000 and 7000 on one
  // axis pass singly but add up to 17000, which is beyond.
  int64_t x = 0, y = 0;
  for (int i = from; i < to; ++i) {
    x += shape.points[i].x;
    y += shape.points[i].y;
    if (Beyond(x, y)) return true;
  }
  return false;
}

// Arc moves of points [first, first+count): the move to each middle point,
// and the moves to the middle and end point together.
bool ArcMovesBeyond(const CShape& shape, int first, int count) {
  // Each arc takes a middle and an end point after its start, and the end is stored relative to
  // the middle. A count of 5 checks entries 1 and 2, then 3 and 4, each arc starting its sum
  // afresh.
  for (int k = 0; 2 * k + 2 < count; ++k) {
    const IntPoint m = shape.points[first + 2 * k + 1], e = shape.points[first + 2 * k + 2];
    if (Beyond(m.x, m.y) || Beyond(int64_t(m.x) + e.x, int64_t(m.y) + e.y)) return true;
  }
  return false;
}

bool ShapeMovesBeyond(const CShape& shape) {
  // Limits the count to the points really stored, so neither a negative nor an oversized
  // pointCount leads to a read outside the list.
  const int n = std::min<int>(std::max(shape.pointCount, 0), int(shape.points.size()));
  if (shape.kind == kShapeArc) return ArcMovesBeyond(shape, 0, n);
  const CMltLine* t = shape.segmentTable;
  const bool compound = shape.kind == kShapeOpenCompound || shape.kind == kShapeClosedCompound;
  if (!compound || t == nullptr) return RunningSumBeyond(shape, 1, n);
  int first = 0;
  const size_t parts = std::min(t->segmentCounts.size(), t->segmentKinds.size());
  for (size_t p = 0; p < parts; ++p) {
    // Every part after the first begins at the last vertex of the part before, hence the extra
    // one. Segment counts 3 and 2 cover points 0 to 2 and then 2 to 4.
    const int count = t->segmentCounts[p] + (p > 0 ? 1 : 0);
    // A table that disagrees with the point list ends the check before any point past n is read.
    if (count < 1 || first + count > n) break;
    if (t->segmentKinds[p] == kSegmentArc ? ArcMovesBeyond(shape, first, count)
                                          : RunningSumBeyond(shape, first + 1, first + count))
      return true;
    first += count - 1;
  }
  return false;
}

bool SamePoint(IntPoint a, IntPoint b) { return a.x == b.x && a.y == b.y; }

// The element's needle points follow its shape (its moves are then checked
// on the shape): on arcs and compound curves the flagged needle points must
// stand on the shape's vertices; on other shapes the ends must meet.
bool MatchesShape(CSewing& s) {
  CShape* shape = s.sourceShape;
  if (shape == nullptr) return false;
  if (s.kind != kSewNormal && s.kind != kSewZigzag && s.kind != kSewStaggered) return false;
  if (shape->kind == kShapeArc || shape->kind == kShapeOpenCompound ||
      shape->kind == kShapeClosedCompound)
    return NeedlePointsMatchShape(shape, &s) == 1;
  // A circle closes on itself, so its sewing has to end at the circle's start point.
  const IntPoint end = shape->kind == kShapeCircle ? shape->startPoint : shape->endPoint;
  return SamePoint(s.startPoint, shape->startPoint) && SamePoint(s.endPoint, end);
}

bool StepsBeyond(const CSewing& s, int n) {
  int64_t x = 0, y = 0;
  // Step 0 is the move into the element, which CheckElement tests by itself.
  for (int i = 1; i < n; ++i) {
    x += s.steps[i].x;
    y += s.steps[i].y;
    if (Beyond(x, y)) return true;
  }
  return false;
}

void CheckElement(QPainter* dc, CSewing* s, CSewing* previous) {
  const int n = sq5::UsableNeedleCount(*s);
  if (n < 1) return;
  const IntPoint s0 = s->steps[0];
  if ((s0.x != 0 || s0.y != 0) && Beyond(s0.x, s0.y)) {
    // The line for a too long lead-in starts at the previous element's last point, or at the
    // view's origin when there is none.
    IntPoint line[2] = {{0, 0}, s->displayPoints[0]};
    const int pn = previous != nullptr ? sq5::UsableNeedleCount(*previous) : 0;
    if (pn > 0) line[0] = previous->displayPoints[pn - 1];
    WideLine(dc, line, 2);
  }
  if (s->kind == kSewBackTack) return;
  // Once the needle points follow the shape, its moves alone decide, and the steps are not summed.
  if (MatchesShape(*s)) {
    if (ShapeMovesBeyond(*s->sourceShape)) PaintShapeByKind(dc, s->sourceShape);
    return;
  }
  if (!StepsBeyond(*s, n)) return;
  if (s->kind == kSewFeed) {
    WideLine(dc, s->displayPoints.data(), n);
    return;
  }
  // All points of the element are marked, not just those after the limit was passed.
  for (int i = 0; i < n; ++i)
    PaintColouredPoint(dc, s->displayPoints[i].x, s->displayPoints[i].y, g_RangeCheckColour,
                       R2_COPYPEN);
}

}  // namespace

COLORREF ColourForValue(int value, int which) {
  const ColourBand* bands = which == 0 ? g_ColourBandAt : g_ColourBandNa;
  // Both band ends are inclusive and the first matching band wins; a value outside all bands gives
  // 0, which is black.
  for (int k = 0; k < kColourBandCount; ++k)
    if (bands[k].from <= value && value <= bands[k].to) return bands[k].colour;
  return 0;
}

void TrackCommandValue(int which, int* value, CSewing* sewing, int needle) {
  CVRD42KDoc* doc = GetEditDoc();
  if (doc == nullptr || (sewing != nullptr && sewing->chainHeads.empty())) return;
  const CMachine* c = sq5::LastCommandAt(*doc, CodingCommandKind(which), sewing, needle);
  // The value is replaced, not accumulated: a reference of 100 and a parameter of -20 give 80.
  // Without a command it keeps what it had, which lets it run on from point to point.
  if (c != nullptr) *value = c->parameter1 + CodingReference(which);
}

void PaintColouredPoint(QPainter* dc, int x, int y, COLORREF colour, int rop) {
  SavedDrawingState saved(dc);
  dc->setPen(MakePen(colour, 1));
  dc->setBrush(ToQColor(colour));
  sq5::SetRasterOp(dc, rop);
  dc->drawEllipse(QRect(QPoint(x - 4, y - 4), QPoint(x + 4, y + 4)));
}

void DrawValueColourCoding(QPainter* dc, int which) {
  CVRD42KDoc* doc = GetEditDoc();
  if (doc == nullptr) return;
  int value = CodingReference(which);
  // A null sewing picks up a command that applies before the first element, so that the first
  // points already have the right value.
  TrackCommandValue(which, &value, nullptr, 0);
  const QRect visible = sq5::VisibleViewRect(dc);
  int colourValue = INT_MIN;
  COLORREF colour = 0;
  for (CSewing* s : doc->sewingList) {
    if (s->kind == kSewNone) continue;
    const int n = sq5::UsableNeedleCount(*s);
    for (int i = 0; i < n; ++i) {
      if (s->kind != kSewFeed && visible.contains(s->displayPoints[i].x, s->displayPoints[i].y)) {
        // The band lookup is repeated only when the value has changed since the last painted
        // point.
        if (value != colourValue || colourValue == INT_MIN) {
          colour = ColourForValue(value, which);
          colourValue = value;
        }
        PaintColouredPoint(dc, s->displayPoints[i].x, s->displayPoints[i].y, colour, R2_COPYPEN);
      }
      // Tracked after painting, so a command at point i colours the points from i + 1 on. Feeds
      // and points outside the visible area are tracked too, otherwise later points would take a
      // stale value.
      TrackCommandValue(which, &value, s, i);
    }
  }
}

void DrawRangeCheckMarks(QPainter* dc) {
  CVRD42KDoc* doc = GetEditDoc();
  if (doc == nullptr) return;
  CSewing* previous = nullptr;
  for (CSewing* s : doc->sewingList) {
    CheckElement(dc, s, previous);
    previous = s;
  }
}
