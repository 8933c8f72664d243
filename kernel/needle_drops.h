// Needle drops along straight outlines: the pitch-division rule, the three
// path steppers, the polyline/polygon generator and the clean-up every
// needle-drop generator ends with.
//
// Pitch-division rule for a length L at pitch p: n = ceil(L / p) stitches.
// Equal pitch (divisionMode 1, or divisionCount d < 3, or d >= n): every step
// is L / n. Pitch priority (3 <= d < n): n - d steps of p, then d equal steps
// sharing the rest.
#pragma once

#include "kernel/kernel_types.h"

// Polylines and polygons: each segment is divided on its own so every vertex
// is a needle point. points is a relative list of count points; out receives
// needle moves (the first from points[0]) and codes one point code per move.
// Returns 0, 3, 4 (capacity) or 10 (no move, too many moves, out of range).
KernelResult GenerateNeedleDrops(const double* pitch, int count, const IntPoint* points,
                                 int capacity, int* outCount, IntPoint* out, int* codes,
                                 int divisionMode, int divisionCount);

// Steps along a path of n offsets from the origin (the origin not stored),
// writing needle moves from the origin; the last needle point lies exactly on
// path[n-1]. out must hold capacity + 1 entries: a final remainder move may be
// written one place past the capacity. Returns 0 or 4; *outCount is set on
// success only.
KernelResult StepAlongPath(int n, const IntPoint* path, const double* pitch, int capacity,
                           int divisionMode, int divisionCount, IntPoint* out, int* outCount);

// As StepAlongPath; each real point is truncated toward zero first.
KernelResult StepAlongRealPath(int n, const RealPoint* path, const double* pitch, int capacity,
                               int divisionMode, int divisionCount, IntPoint* out,
                               int* outCount);

// Steps along a finely sampled real path, carrying rounding errors from one
// needle point to the next instead of rounding per segment.
KernelResult StepAlongRealPathCarry(int n, const RealPoint* path, double pitch, int capacity,
                                    int divisionMode, int divisionCount, IntPoint* out,
                                    int* outCount);

// Final clean-up of a needle-move list in place: checks the count (1..8192)
// and every needle position against the coordinate range, drops zero moves
// and, with codes and a pitch of at least 4, merges moves shorter than 2 units
// on both axes into the preceding intermediate move. Returns 0 or 10.
KernelResult NormalizeNeedleMoves(int startX, int startY, int pitch, int* count,
                                  IntPoint* moves, int withCodes, int* codes);

namespace sq5 {

// The pitch-division plan for one length.
struct PitchDivision {
  double first;       // step used while fewer than switchCount moves are written
  double second;      // step used afterwards
  int64_t switchCount;
};

// Applies the pitch-division rule to a length.
PitchDivision PlanPitchDivision(double length, double pitch, int divisionMode,
                                int divisionCount);

// trunc(pitch) as an int, saturated (0 for a pitch that is not positive).
int TruncatedPitch(double pitch);

}  // namespace sq5
