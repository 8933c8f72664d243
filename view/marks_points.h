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
// empty. (Points: an array of IntPoint, a std::vector or an element's.)
template <class Points>
void CollectMarkerEntries(const std::vector<const Points*>& elements,
                          int element, int index, bool skipFirstAfter, MarkerEntry before[3],
                          MarkerEntry after[3]) {
  for (int k = 0; k < 3; ++k) before[k] = after[k] = MarkerEntry{};
  const int count = static_cast<int>(elements.size());
  if (element < 0 || element >= count || elements[element] == nullptr) return;
  const Points& own = *elements[element];
  int filled = 0;
  for (int i = index - 1; i >= 0 && filled < 3; --i)
    if (i < static_cast<int>(own.size())) before[filled++] = {own[i], 0};
  if (index <= static_cast<int>(own.size()))
    for (int e = element - 1; e >= 0 && filled < 3; --e) {
      if (elements[e] == nullptr) continue;
      const Points& pts = *elements[e];
      for (int i = static_cast<int>(pts.size()) - 1; i >= 0 && filled < 3; --i)
        before[filled++] = {pts[i], 1};
    }
  filled = skipFirstAfter ? 1 : 0;
  const int limit = 3;
  for (int i = index + 1; i < static_cast<int>(own.size()) && filled < limit; ++i)
    after[filled++] = {own[i], 0};
  for (int e = element + 1; e < count && filled < limit; ++e) {
    if (elements[e] == nullptr) continue;
    for (const IntPoint& p : *elements[e]) {
      if (filled >= limit) break;
      after[filled++] = {p, 1};
    }
  }
}

}  // namespace sq5
