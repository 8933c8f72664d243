// The rules of the needle-point trace window: its interval list and stored
// choice, and the pointer it steps through the needle points of the edited
// document's sewing elements (the current sewing element, g_PickedElement,
// and g_CurNeedleIndex).
#pragma once

#include <array>

namespace sq5 {

// The trace intervals in milliseconds (combo 634).
inline constexpr std::array<int, 21> kTraceIntervals = {
    1, 5, 10, 20, 30, 40, 50, 60, 70, 80, 90, 100, 200, 300, 400, 500, 600, 700, 800, 900, 1000};
// The stored choice [HTRACE] HTRACE_SEL as a list index (a value outside
// 1..21 selects the first entry), and its write.
int StoredTraceIntervalIndex();
void StoreTraceIntervalIndex(int index);

// Pointer moves of the trace: 0 one needle point forward (on to the next
// sewing element's first point after the last), 2 one back, 5 to the last
// point, 6 to the first point, 4 after the trace stopped (stays).
enum TraceMove {
  kTraceForward = 0,
  kTraceBack = 2,
  kTraceStopped = 4,
  kTraceLast = 5,
  kTraceFirst = 6
};
void MoveTracePointer(int code);
// True when the pointer stands on the last needle point of the last sewing
// element of the edited document.
bool TraceAtLastPoint();

}  // namespace sq5
