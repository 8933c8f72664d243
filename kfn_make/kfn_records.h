// The record stream of the result buffer, the changed-parameter list and
// the result file.
#pragma once

#include "kfn_types.h"

// Emitters: each refuses a record whose start lies beyond the buffer limit,
// stores status 999 and writes nothing.
void AppendSewPoint(KfnContext& ctx);   // from ctx.CurrentPoint
void AppendMovePoint(KfnContext& ctx);  // from ctx.CurrentPoint
void AppendKnifeDrop(KfnContext& ctx, int16_t operand);
void AppendStartMark(KfnContext& ctx);
void AppendTrimMark(KfnContext& ctx);
void AppendEndMark(KfnContext& ctx);

// Moves every point record from word `first` up to the write position.
void ShiftPointsX(KfnContext& ctx, std::size_t first, int16_t offset);
void ShiftPointsY(KfnContext& ctx, std::size_t first, int16_t offset);

void SeedChangedParameters(KfnContext& ctx);
// `index` is the PatternData index (0 to 67) of the changed element; the
// caller writes the new value into PatternData itself.
void ReportChangedParameter(KfnContext& ctx, int index, int16_t value);

// Writes Kfn2630_outdt.bin in the current folder; false when it cannot be
// created.
bool WriteResultFile(const KfnContext& ctx);

namespace sq5 {

// Stored coordinate of a length value: value / 2.5, truncated toward zero.
int16_t ToResultUnits(int value);

// A coordinate, truncated toward zero. A value the 16-bit
// record cannot hold (or NaN) is not sewn: the status becomes 498 (unless a
// failure is already recorded) and the result is 0.
int16_t StoreCoord(KfnContext& ctx, double value);

// Sets the current point to (y, x) and appends it as a sew (or move)
// record of the given kind.
void PutSew(KfnContext& ctx, int y, int x, int kind);
void PutMove(KfnContext& ctx, int y, int x, int kind);
// Same with a running (float) Y, truncated toward zero first.
void PutSewF(KfnContext& ctx, double y, int x, int kind);
// Appends a knife drop with memory datum 17 as operand.
void PutKnife(KfnContext& ctx);

}  // namespace sq5
