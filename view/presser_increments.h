// The presser-height reference value and the presser-increment commands
// (kind 20): every command value plus the reference must stay within
// 0..255. The dialog bar's spin, the sewing-condition command and the
// model checks use these.
#pragma once

// Control of the presser-increment dialog bar that shows the reference.
inline constexpr int kFieldPresserReference = 949;

// 1 when the reference plus every kind-20 value stays within 0..255 (also
// 1 without sewing elements), else 0.
int CanShiftPresserIncrements(int reference);
// Undo snapshot, then every kind-20 value is clamped so that value plus
// the reference lies within 0..255. 1 without sewing elements; 0 when a
// value changed (change flag 8, pattern modified); else 3.
int ShiftPresserIncrements(int reference);
// Range within which the reference may move so that every kind-20 value
// stays within 0..255; 0..255 when there are none (result 2; 1 without
// sewing elements; 0 from the values).
int GetPresserIncrementRange(int* min, int* max);
// "%d" into field 949 of the presser-increment bar.
void ShowPresserIncrementValue(int value);
// The value when it lies within 0..255; otherwise 0, after message 481
// (negative: no reference set) or 482 (too large) when show is set.
int ValidatePresserIncrement(int value, int show);
