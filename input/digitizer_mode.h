// The digitizer input mode: the samples of the digitizer link move the
// editor's pointer and act as clicks of the current tool. Calibration (the
// origin, then a point on the X axis), the magnification of the drawing,
// the jump filter, the buttons (1 click, 4 remove the last input point, 8
// finish) and the two-point registration that re-calibrates a running
// mode from two pattern points. No Qt: the pointer is moved through a hook.
#pragma once

#include <functional>
#include <vector>

#include "input/digitizer_link.h"
#include "kernel/kernel_types.h"

namespace sq5 {

struct DigitizerModeState {
  int magnification = 100;  // percent, never 0
  int calibState = 0;       // 0 origin expected, 1 x-axis point expected, 2 calibrated
  IntPoint origin{0, 0};    // raw counts
  double angle = 0;         // digitizer to pattern axes, radians
  IntPoint lastRaw{0, 0};   // the raw position last taken over
  IntPoint transformed{0, 0};  // after calibration: pattern units
  IntPoint cursor{0, 0};    // the transformed position at the last pointer move
  int lastButton = 0;
  IntPoint regPoints[2] = {};  // raw digitizer points of the registration
  // A packet after an idle link arrived while none of the editor's windows
  // was active: the first sample taken once one is active again passes the
  // jump filter as that packet would have.
  bool resumePending = false;
};

extern DigitizerModeState g_DigitizerModeState;
void ResetDigitizerModeState();

// The magnification field: 0 and the value on success; 94 when it is
// empty, zero or not a number of at most five digits.
int CheckMagnificationText(const char* text, int* value);

// Starts calibration with the given magnification (state 0).
void BeginDigitizerCalibration(int magnification);

// Takes one sample of the link (what the editor's timer does per packet).
// `movePointer` puts the mouse pointer on a pattern point (layer offset
// included); it may be empty.
void HandleDigitizerSample(const DigitizerSample& sample,
                           const std::function<void(int x, int y)>& movePointer);

// Samples that arrive while none of the editor's windows is active are
// thrown away (a press made meanwhile must not act later), except that a
// packet after an idle link keeps the jump filter open for the first
// sample taken afterwards: a cursor resting far from the tablet's zero
// would otherwise never be taken over.
void DropDigitizerSamples(const std::vector<DigitizerSample>& samples);

// Pattern units of a raw position under the current calibration.
IntPoint DigitizerToPattern(IntPoint raw);

}  // namespace sq5

