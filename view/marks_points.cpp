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
    for (MarkerEntry& e : set.before) e = MarkerEntry{};
    for (MarkerEntry& e : set.after) e = MarkerEntry{};
  }
}

void ResetPointMarkers() {
  ClearMarkerEntries();
  for (PointMarkerSet& set : g_PointMarkerSets) set.listPosition = 0;
}

void CollectMarkerEntries(const std::vector<const std::vector<IntPoint>*>& elements,
                          int element, int index, bool skipFirstAfter, MarkerEntry before[3],
                          MarkerEntry after[3]) {
  for (int k = 0; k < 3; ++k) before[k] = after[k] = MarkerEntry{};
  const int count = static_cast<int>(elements.size());
  if (element < 0 || element >= count || elements[element] == nullptr) return;
  const std::vector<IntPoint>& own = *elements[element];
  int filled = 0;
  for (int i = index - 1; i >= 0 && filled < 3; --i)
    if (i < static_cast<int>(own.size())) before[filled++] = {own[i], 0};
  if (index <= static_cast<int>(own.size()))
    for (int e = element - 1; e >= 0 && filled < 3; --e) {
      if (elements[e] == nullptr) continue;
      const std::vector<IntPoint>& pts = *elements[e];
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
