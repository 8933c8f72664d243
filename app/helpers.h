// Common helpers used by every part of the editor: rounding of computed
// doubles to integer data units, comparisons with a fixed tolerance, the
// checks that dialog fields apply to typed numbers, fixed-width number
// fields, path splitting and creation, the millimetre range check with the
// field's own message, the range check of an area and colour components.
// None of them holds state.
#pragma once

#include <cstdint>

#include "platform/paths.h"

// Tolerance of every tolerant operation below.
inline constexpr double kHelperTolerance = 1e-6;
// Factor that turns millimetres into integers in 0.001 mm (then truncated).
inline constexpr double kMmToMicron = 1000.0001;
// Size of the output buffers of SplitPath: a path may hold
// kSplitPathBufferSize - 1 bytes.
inline constexpr int kSplitPathBufferSize =
    static_cast<int>(sq5::kPathBufferSize);
// Caption of the application's message boxes.
inline constexpr char kAppCaption[] = "SQ-5";

// Rounding and tolerance.
int RoundHalfAway(double x);
int TruncateTolerant(double x);
int TruncateTolerant2(double x);
int CompareWithTolerance(double a, double b);
int IsNearZero(double x);

// Numeric text checks over exactly `count` bytes (no terminator needed).
// A count of 0 or less passes.
int IsUnsignedText(const char* text, int count);
int IsSignedText(const char* text, int count);
int IsDecimalText(const char* text, int count);
int ParseDecimalText(const char* text, int count);
// Whole-text integer check; length 0 means the text's own length.
int IsIntegerText(const char* text, int length);

// Copies n bytes of source into buffer (n + 1 bytes), terminates it and
// returns its value as atof reads it.
double ParseFixedNumber(char* buffer, const char* source, int n);

// Splits an absolute path into drive (always empty: there are no drive
// letters), folder (with a trailing '/'), name and extension (from the last
// point, with the point). Each output may be null; given ones need
// kSplitPathBufferSize bytes. Returns 0 on success, 1 on failure (a relative
// or overlong path; every given output empty).
int SplitPath(const char* path, char* drive, char* folder, char* name,
              char* extension);
// Creates every missing folder of a path (a relative path starts in the
// current folder). The path is cut apart in place at its separators.
// Returns 1 on success, 0 on failure; the current folder is never changed.
int CreateFolderPath(char* path);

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

// A colour component 0..255 from text; empty text gives the default.
int ParseByteValue(const char* text, int defaultValue);
