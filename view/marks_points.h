// The markers of the three points before and after the current point, per
// element family, without drawing: which points they stand on (in the
// current element or, past its ends, in the neighbouring elements) and the
// tables that remember them so that they can be erased.
#pragma once

#include <vector>

#include "kernel/kernel_types.h"

namespace sq5 {

enum MarkerFamily { kMarkerShapes = 0, kMarkerSewing = 1, kMarkerPointShapes = 2 };

inline constexpr int kEmptyMarker = 99999;

struct MarkerEntry {
  IntPoint point{kEmptyMarker, kEmptyMarker};
  int flag = 0;  // 0 in the current element, 1 in a neighbouring one
  bool Empty() const { return point.x == kEmptyMarker && point.y == kEmptyMarker; }
};

struct PointMarkerSet {
  MarkerEntry before[3];
  MarkerEntry after[3];
  int listPosition = 0;  // 1-based position of the element shown; 0 none
};

// The three marker families in one struct; the name below is a reference
// into it.
struct PointMarkerState {
  PointMarkerSet sets[3];
};
extern PointMarkerState g_PointMarkerState;
inline PointMarkerSet (&g_PointMarkerSets)[3] = g_PointMarkerState.sets;

// Empties the entries of every family (the stored positions stay).
void ClearMarkerEntries();
void ResetPointMarkers();

// Fills before and after for point `index` of element `element` (0-based)
// of a family whose elements' points are given in list order. Before: up to
// three points walking back, continuing into earlier elements (flag 1);
// after: the same forwards. skipFirstAfter leaves the first after-entry
// empty.
void CollectMarkerEntries(const std::vector<const std::vector<IntPoint>*>& elements,
                          int element, int index, bool skipFirstAfter, MarkerEntry before[3],
                          MarkerEntry after[3]);

}  // namespace sq5
