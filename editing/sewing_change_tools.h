// Changes of existing sewing elements, one at a time (tool state 130):
// sub-tools 51 sewing kind, 52 pitch, 53 speed, 54 feed speed, 56 sewing
// direction, and sub-tool 29 of state 110, which deletes an element. The
// finish of the sewing-order tool (130/50, sewing_order.h) goes through the
// same ApplySewingChange. Also the reversal of one element (its needle
// points, its shape, its command chains and the speed and easing commands
// that belong at its first point) and of the runs of a selection (popup
// command 20000).
#pragma once

#include <vector>

#include "app/elements.h"
#include "view/tool.h"

namespace sq5 {

Tool& SewingChangeTool();

// The change of the sub-tool in use on `element` after its dialog or
// confirmation: 0 done or nothing to do, 1 cancelled or failed (the
// pattern and the undo history then as they were).
int ApplySewingChange(CSewing* element);
// The dialog or confirmation of the sub-tool: kIdOk (1) or the answer.
int RunChangeDialog();

// The single changes, each one undo step; 0 done, 1 failed (rolled back).
int ApplySewingTypeChange(CSewing* element);
int ApplyPitchChange(CSewing* element);
int ChangeFeedOrElementSpeed(CSewing* element);

// Reverses the needle points of an element: point k becomes point n - k,
// the steps and point codes follow and the segment numbers of the codes run
// the other way. *lastIndex receives n.
void ReverseElement(CSewing& element, int* lastIndex);
// The command slots of an element reversed with it: needle index i becomes
// n - i, the slots stay in ascending order.
void ReverseCommandSlots(CSewing& element, int lastIndex);
// The points of a shape in the opposite order (with its compound-curve
// segment table).
void ReverseShape(CShape& shape);

// The sewing direction of an element (more than one needle point) with its
// shape and commands. mode 0: the direction tool and the automatic order
// (a speed command on the first point asks first; its own undo step outside
// the sewing-order window); mode 1: part of a run reversal (no question, no
// undo step of its own, feed-speed and presser-lift commands kept at the
// first point too). rejoin: empty neighbouring feeds are removed when the
// neighbours are joined again. ownUndoStep false: a caller that holds the
// edit (the automatic order). 0 done, 1 cancelled or failed.
int ReverseElementChain(CSewing* element, int mode, int rejoin, bool ownUndoStep = true);
inline int ReverseElementDirection(CSewing* element, int mode) {
  return ReverseElementChain(element, mode, 1);
}

// Popup command 20000: every run of selected elements is reversed and sewn
// in the opposite order; one undo step. The running tool's pick ends.
void ReverseSelectedElements();
// One entry of the run reversal: code 1 a selected element followed by
// another of its run, 2 the last of a run (runLength: the code-1 entries
// before it), 0 not reversed.
struct RunEntry {
  CSewing* element = nullptr;
  int code = 0;
  int runLength = 0;
};
// The entries of the sewing list (back-tacks left out) for the selected
// elements in g_SelectedSewings.
std::vector<RunEntry> CollectReversalRuns();
// Reverses and reorders the runs; 0 done, 1 failed (the caller rolls back).
int ReverseElementRun(std::vector<RunEntry>& entries);

}  // namespace sq5
