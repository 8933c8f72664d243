// From a shape to a sewing element: the needle drops along the shape from
// the kernel, the element with its steps, display points and point codes,
// its attribute, its place in the sewing list after the current element
// and the glue to its neighbours; the recomputation of an element after
// its shape changed; and the edit step every creation runs in.
#pragma once

#include <vector>

#include "app/elements.h"
#include "platform/archive_list.h"

namespace sq5 {

struct ToolInput;

// ---- The edit step: checks and fallible computations first, then the
// undo snapshot, then the change, which cannot fail. A refused or failed
// edit therefore leaves neither a change nor an undo step behind.
// Starts an edit: the change flags are cleared.
void BeginEdit();
// Every check passed and every computation is done: the undo snapshot.
void SnapshotBeforeChange();
// The undo snapshot of the undo provider, for an EditTransaction of an
// edit that may still fail after its first change.
int SaveEditSnapshot(int mode);

// Makes the element (kind 1 shape, 2 sewing, 3 point shape) current, with
// its bar fields and the information window.
void MakeElementCurrent(int kind, CObject* element);

// The sewing kind of the sewing tool in use (in the shape tools' state the
// one behind the shape input, the input's second tool): 22 -> 5, 23 -> 3,
// 24 -> 4, 25 -> 6, 26 -> 7, 27 -> 8, 28 -> 9, 34 -> 10, 36 -> 11; any
// other code unchanged.
int SewingTypeOfTool(const ToolInput& in);
// 1 when no new element may follow the current one (message 72 or 73).
int CheckSewingInsertPosition();
// 1 when a stitch from (x1, y1) to (x2, y2) is longer than the maximum
// pitch on an axis.
int IsStepTooLong(int x1, int y1, int x2, int y2);

// Needle moves along a shape: steps[0] is the move from the shape's start
// to the first needle point; codes one per step (codes[0] -1: no codes,
// the element becomes point sewing).
struct SewingSteps {
  std::vector<IntPoint> steps;
  std::vector<int> codes;
};
// 0 success, 1 no memory, 2 degenerate geometry, 3 any other failure, 4
// too many needle points. Mode 0 shows the messages, 1 and 2 are quiet.
int ComputeSewingSteps(CShape& shape, int kind, int useDialogValues, int mode, SewingSteps* out);
int ComputeSewingStepsEx(CShape& shape, int kind, int useDialogValues, int mode,
                         int splineOption, SewingSteps* out);
// Normal-sewing moves along one straight move from (x, y) at a pitch
// (0.001 mm); empty after message 85 or when the kernel refuses.
std::vector<IntPoint> ComputeLineSteps(int x, int y, int dx, int dy, int pitch);

// Fills steps, display points, codes, box, start and end of an element
// whose steps were computed from `start`; the previous end is taken from
// the element before it in the list (previousFromList 1) or from the
// current element (0).
void FillSewingPoints(CSewing& element, IntPoint start, const SewingSteps& computed,
                      int previousFromList);
// Point codes of zigzag and staggered elements against their shape.
void MarkShapeVertexPoints(CSewing& element);

// An element made along a shape but not yet in the document.
struct PreparedSewing {
  CShape* shape = nullptr;     // the shape it hangs on
  CShape* newShape = nullptr;  // a copy or offset shape still to be listed (owned)
  CSewing* element = nullptr;  // owned until attached
  SewingSteps computed;
};
// The checks and computations of a new element (nothing in the document
// changes). False after the messages; *kernelResult the step result.
bool PrepareSewingAlongShape(CShape& shape, int kind, int useDialogValues, int mode,
                             PreparedSewing* out, int* kernelResult);
// Puts a prepared element into the document after the current element (or
// at the head) and glues its neighbours; cannot fail.
POSITION AttachSewing(PreparedSewing& prepared);
// Frees what a prepared element still owns.
void DiscardSewing(PreparedSewing& prepared);

// Prepare and attach in one: null after the messages.
CSewing* NewSewingAlongShape(CShape& shape, int kind, int useDialogValues, int mode,
                             POSITION* position, int* result);
// Recomputes the element from its shape with the current settings. 0
// done, 1 failed (the element unchanged). `at`: the element's list
// position when the caller knows it (a caller walking the list), else null.
int RegenerateSewing(CShape* shape, CSewing* element, POSITION at = nullptr);

// The sewing of the tool in use on a shape: 0 created, 1 failed (message
// shown), 2 the dialog was cancelled. Writes its own undo snapshot unless
// a sewing tool is pending behind the tool's input (the shape input's edit
// covers both).
int CreateSewingFromShape(const ToolInput& in, CShape* shape);

// The sewing of a pending sewing tool on a shape the shape input is about
// to add: prepared before the snapshot. Result as CreateSewingFromShape;
// on 0 `prepared` holds the layers to attach after the shape.
int PreparePendingSewing(const ToolInput& in, CShape& shape,
                         std::vector<PreparedSewing>* prepared);
// Attaches the prepared layers (current after each) and shows the result.
void AttachPreparedSewings(std::vector<PreparedSewing>& prepared);
// The two-outline and area tools continue on the new shape in their own
// state, the shape their first pick in the input record; true when the
// input's pending sewing tool is one of them (22, 25, 36).
bool StartOutlinePick(ToolInput& in, CShape* shape);

}  // namespace sq5
