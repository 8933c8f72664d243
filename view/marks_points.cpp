/*
 * Holds the one table of point markers and empties it, either the entries alone or together with
 * the list positions.
 */
#include "view/marks_points.h"

#include "platform/state_reset.h"

namespace sq5 {

PointMarkerState g_PointMarkerState;

namespace {
const StateReset kPointMarkerReset("view/point markers", kStateOrderView,
                                   [] { g_PointMarkerState = PointMarkerState{}; });
}  // namespace

void ClearMarkerEntries() {
  for (PointMarkerSet& set : g_PointMarkerSets) {
    // A default entry has kEmptyMarker in both coordinates, which Empty() tests.
    for (MarkerEntry& e : set.before) e = MarkerEntry{};
    for (MarkerEntry& e : set.after) e = MarkerEntry{};
  }
}

void ResetPointMarkers() {
  ClearMarkerEntries();
  for (PointMarkerSet& set : g_PointMarkerSets) set.listPosition = 0;
}

}  // namespace sq5
