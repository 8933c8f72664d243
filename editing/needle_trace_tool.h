// The needle-point trace (tool state 50, while its window is open): a
// click puts the trace's pointer on the needle point under the cursor, and
// the trace command starts with the pointer on a needle point.
#pragma once

#include <functional>

#include "view/tool.h"

namespace sq5 {

Tool& NeedlePointTraceTool();
// The trace window tells the tool how it ends the trace (Esc, the cancel
// command, the end of the input): the window decides whether the trace
// stops or runs on. An empty function removes it.
void SetTraceWindowEnd(std::function<int()> end);

// The needle point under (vx, vy) (view units) becomes the current point of
// the trace; nothing when there is none. The keyboard coordinate window
// follows it unless the trace is running.
void SelectNeedlePointAtCursor(int vx, int vy);

// The start of the trace after its window opened: the needle points shown,
// the pointer on needle point 0 of the current sewing element, or of the
// first sewing element when no sewing element is current.
void StartNeedlePointTrace();

}  // namespace sq5
