// The needle-point trace (tool state 50, while its window is open): a
// click puts the trace's pointer on the needle point under the cursor, and
// the trace command starts with the pointer on a needle point.
#pragma once

#include "platform/providers.h"
#include "view/tool.h"

namespace sq5 {

Tool& NeedlePointTraceTool();
// The trace window ends the trace for the tool (Esc, the cancel command,
// the end of the input): the window decides whether the trace stops or runs
// on. The window module provides it when the window first opens.
class TraceWindowProvider : public Provider {
 public:
  // The window ended (or went on with) the trace; false when there is no
  // window to do it, and the tool ends its state itself.
  virtual bool EndTrace() = 0;
};

class PlaceholderTraceWindowProvider final : public TraceWindowProvider {
 public:
  bool IsPlaceholder() const override { return true; }
  bool EndTrace() override { return false; }
};

SQ5_PROVIDER(TraceWindowProvider, PlaceholderTraceWindowProvider, "trace window");

// The needle point under (vx, vy) (view units) becomes the current point of
// the trace, the pick of the tool's input `in`; nothing when there is none.
// The keyboard coordinate window follows it unless the trace is running.
void SelectNeedlePointAtCursor(ToolInput& in, int vx, int vy);

// The start of the trace after its window opened: the needle points shown,
// the pointer on needle point 0 of the current sewing element, or of the
// first sewing element when no sewing element is current; the pick is the
// trace tool's own.
void StartNeedlePointTrace();

}  // namespace sq5
