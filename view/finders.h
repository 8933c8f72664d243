// The finders every tool stands on: hit tests of needle points, shape
// points, shape outlines, point shapes, feed paths and the origin mark under
// a view position, and the pickers that make what they found the current
// element (the view repaints it highlighted).
//
// Positions are view units (data units times g_Zoom). A point is hit when
// its cached display point lies within kPickTolerance view units of the
// position in both axes (a square). Where an element has a box, the
// position in data units must lie inside it widened by 5 / zoom data units
// (at least 1) before its points are walked. The first hit in list order
// wins; there is no nearest-point search.
#pragma once

#include "app/document.h"
#include "app/elements.h"
#include "kernel/kernel_types.h"
#include "platform/archive_list.h"

namespace sq5 {

inline constexpr int kPickTolerance = 5;
// The origin mark is hit within 14 view units of the layer origin.
inline constexpr int kOriginMarkReach = 14;

// |p - (vx, vy)| <= kPickTolerance in both axes.
bool IsNearView(const IntPoint& p, int vx, int vy);
// The box prefilter: (vx, vy) in data units inside [min, max] widened by
// max(1, int(5 / g_Zoom)).
bool InPickBox(const IntPoint& minPoint, const IntPoint& maxPoint, int vx, int vy);

// The absolute data position of shape point i (its relative steps summed)
// and of needle point i (the start point plus the moves after it).
IntPoint ShapePointPosition(const CShape& shape, size_t i);
IntPoint NeedlePointPosition(const CSewing& element, size_t i);

// Finders (they change nothing) --------------------------------------------

// The first shape whose outline passes through the position (kernel hit
// test over its display points, compound curves with their segment table).
// Null when none.
CShape* FindShapeOutlineAt(int vx, int vy, POSITION* outNode);
// The first shape point within the tolerance: the shape, its node and the
// point's index.
CShape* FindShapePointAt(int vx, int vy, POSITION* outNode, int* outPointIndex);
// The first point shape one of whose points is within the tolerance.
CPntShape* FindPointShapeAt(int vx, int vy, POSITION* outNode);
// The first needle index of the element within the tolerance, -1 if none.
int FindSewingPointAt(const CSewing& element, int vx, int vy);
// The first sewing element with a needle point within the tolerance; the
// last point of a feed counts only when the feed ends the list. Sets
// g_CurPointStep to the point's relative step.
CSewing* HitAnyNeedlePoint(int vx, int vy);
// The same over the elements that are not feeds.
CSewing* HitSewingPoint(int vx, int vy);
// HitSewingPoint with the node and the needle index.
CSewing* FindNonFeedPointAt(int vx, int vy, POSITION* outNode, int* outIndex);
// The point of the current point shape (current element type 9 with a
// point shape current), else of the current shape, within the tolerance:
// its index, display point and absolute data point; sets g_CurPointStep.
// -1 when none.
int PickPointOfCurrentElement(int vx, int vy, IntPoint* outDisplay, IntPoint* outData);
// 1 in the machine-command tools (state 140) and the needle-point trace
// (50) except sub-tools 100, 101 and 114.
int IsCommandPickMode();

// Pickers (the found element becomes current) ------------------------------

// The needle point under the cursor for the command and needle-point tools
// and the idle pick; see the rules in finders.cpp. Returns the element made
// current (its node and needle index in the outputs), or null.
CSewing* FindPointUnderCursor(int vx, int vy, POSITION* outNode, int* outIndex);
// The first feed whose path passes through the position becomes current.
CSewing* PickSewingElementAt(int vx, int vy, POSITION* outNode, int* outIndex);
// As PickSewingElementAt, and also the move into every element that does
// not start where the previous one ends.
CSewing* PickFeedPathAt(int vx, int vy, POSITION* outNode, int* outIndex);
// The origin mark (at the layer-2 offset while layer 2 is edited): no
// sewing element is current. 0 hit, 1 not hit.
int PickOriginMark(int vx, int vy);
// A point shape, else a shape (its outline with outlineMode set, else one
// of its points) becomes current; circles are refused while sub-tool 10 or
// 11 is active. 1 when something became current.
int SelectPointShapeAt(int vx, int vy, int outlineMode);

// Makes the sewing element at `node` current (kind 2; null: none) and asks
// for the repaint that highlights it.
void MakeSewingCurrent(POSITION node);

}  // namespace sq5
