// Range checks of millimetre values with the field's own message, and of
// the corners of an area for a machine model. None of them holds state.
#pragma once

#include <cstdint>

// Factor that turns millimetres into integers in 0.001 mm (then truncated).
inline constexpr double kMmToMicron = 1000.0001;

// Field codes of ValidateMmValue.
enum MmValueField {
  MmMinSewingPitch = 0,
  MmMaxSewingPitch = 1,
  MmMinFeedPitch = 2,
  MmMaxFeedPitch = 3,
  MmSewingPitch = 4,
  MmFeedPitch = 5,
  MmZigzagPitch = 6,
  MmSatinPitch = 7,
  MmTatamiPitch = 8,
  MmNormalSewingPitch = 9,
  MmZigzagWidth = 10,
  MmOffsetAmount = 11,
  MmMultipleOffsetAmount = 12,
  MmStaggeredPitch = 13,
  MmStaggeredWidth = 14,
  MmCornerArcRadius = 15,
  MmHorizontalZigzagPitch = 16,
};

// Checks a millimetre value against its range and turns it into 0.001 mm,
// rounded down to a multiple of the minimum (asking once per dialog).
// Returns 0 exact, 2 rounded, 1 refused. `owner` is the window that owns the
// message boxes (may be null).
int ValidateMmValue(void* owner, int field, float value, float minimum,
                    float maximum, int* result, int* confirmed);

// Range check of an area given by its upper-left and lower-right corners
// (0.001 mm) for a machine model. Returns 0 or 1..4, the failing value.
int CheckAreaCornersInRange(int64_t x1, int64_t y1, int64_t x2, int64_t y2,
                            int modelIndex);
// Same check for a known model resolution in mm.
int CheckAreaCornersForResolution(int64_t x1, int64_t y1, int64_t x2,
                                  int64_t y2, float resolutionMm);
