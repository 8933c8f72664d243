// Field rules of the transform dialogs (mirror, parallel move, rotation,
// scaling): they write the transform settings (app/current_setting_block.h)
// that the transform commands then apply. Each commit returns 0 after it
// wrote, or the control id of the failing field (its message shown).
#pragma once

#include <string>

namespace sq5 {

// Mirror: axis radio 0..3 (X, Y, point, two-point axis; -1 none checked
// keeps the previous axis), order radio 0 keeps the sewing order. The view
// then waits in tool state 13 for the reference clicks.
void CommitMirror(int axisIndex, int orderIndex);

// Parallel move: X (400) and Y (408) in mm, -400000 to 400000; range 0
// whole pattern, 1 selection.
std::string FormatMoveOffset(double mm);
bool StepMoveField(void* owner, std::string* text, int delta);
int CommitMove(void* owner, const std::string& x, const std::string& y, int rangeIndex);

// Scaling: X (400) and Y (408) in percent, 10 to 1000.
std::string FormatScale(double percent);
bool StepScaleField(void* owner, std::string* text, int delta);
// Which reference radio is checked at opening (0 384, 1 388, 2 390) and
// whether the data's own reference point (390) can be chosen.
struct ScaleReferenceStart {
  int checked = 0;
  bool dataReferenceEnabled = true;
};
ScaleReferenceStart ScaleReferenceAtOpening();
int CommitScale(void* owner, const std::string& x, const std::string& y, int modeIndex,
                int referenceIndex, int rangeIndex);

// Rotation: the angle text (400, "%.3f", -180 to 180). A step of +1 or -1
// (0 none) is added before the range check; on success *text is rewritten.
std::string FormatAngle(double degrees);
bool ReadRotationAngle(void* owner, std::string* text, int step, double* angle);
// Reference radio 0 "none" stores 1 in g_RotateReference, radio 1 stores 0.
void CommitRotation(double angle, int referenceIndex, int rangeIndex);

}  // namespace sq5
