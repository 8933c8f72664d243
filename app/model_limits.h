// The active-tension rules of a machine model: a kind-15 command carries a
// value relative to the reference g_ActiveTensionBase, a kind-26 command a
// value relative to the last kind-15 total plus the increment
// g_ActiveTension2Base; every total must stay within the model's
// active-tension minimum and maximum, the increment within -100..100.
//
// The functions work on the edited document (GetEditDoc) and walk its
// commands in pattern order: the pattern-level chain first, then the sewing
// elements in list order, each element's per-point chains by ascending
// needle index, each chain from head to tail.
//
// `index` is a model index into g_ModelTable; an index outside the table
// reads as a model whose range is 0..0.
#pragma once

class CMachine;
class CSewing;
class CVRD42KDoc;

namespace sq5 {

// A clamp takes the undo snapshot of the edited layer first and notes
// change 8 (commands changed) in the editor's change flags; a value shown
// is published (app/notifications.h: ModelChanged, kTensionReferenceShown
// or kTensionIncrementShown), and the view writes it into its field of the
// active-tension dialog bar:
inline constexpr int kFieldTensionReference = 718;
inline constexpr int kFieldTensionIncrement = 1330;

}  // namespace sq5

// Fit checks: 1 without sewing elements, 0 when a total leaves the model's
// range, else 3.
int CheckActiveTensionFits(int index, int reference);
int CheckActiveTension2Fits(int index, int increment);

// Clamps: 1 without sewing elements; otherwise an undo snapshot first, then
// every kind-15 (kind-26) value whose total leaves the range is set to the
// nearest limit. When anything changed: change flag 8, the pattern is
// modified, 0; else 3.
int ClampActiveTensionCommands(int index, int reference);
int ClampActiveTension2Commands(int index, int increment);

// Range of the reference value: 0 from the kind-15 values, 2 the model's
// range (no kind-15 command), 1 the model's range (no sewing element).
int GetActiveTensionRange(int index, int* min, int* max);
// Range of the increment value, within -100..100: 0 from the running
// totals at every command, 2 (no command) or 1 (no sewing element) from the
// reference g_ActiveTensionBase alone.
int GetPresserHeightRange(int index, int* min, int* max);

// The active tension in force at a place: g_ActiveTensionBase plus the
// last active-tension (kind 15) value met walking the commands in pattern
// order, up to and including `command` when one is given, else in
// `element` up to (not including) its first command at or after needle
// index `needle`, or to the element's end. Returns 1 (the reference alone)
// without sewing elements; 2 the command met in the pattern chain, 4 met
// in an element, 5 stopped at the needle index, 6 at the end of the
// element; 3 nothing to look for (neither given) and 0 the end of the
// pattern, both with the value after every command.
int ActiveTensionAt(const CVRD42KDoc* doc, const CMachine* command, const CSewing* element, int needle,
                    int* value);

// The ranges into g_ActiveTensionBaseMin/Max and g_ActiveTension2BaseMin/Max.
void UpdateActiveTensionLimits(int index);
void UpdateActiveTension2Limits(int index);

// After the reference value or the pattern changed: recomputes the
// increment limits and clamps g_ActiveTension2Base into them and into
// -100..100; a changed value is stored and shown.
void StepActiveTensionIncrement(int index);

// "%d" into field 718 or 1330 of the active-tension bar.
void ShowActiveTensionReference(int value);
void ShowActiveTensionIncrement(int value);
