// Half-moon first end (shapes 6, 7, 13, 18, 23, 28): run bounds shared with
// the centre-line first lap.
#pragma once

#include <cstdint>

#include "kfn_types.h"

void ComputeHalfMoonLeftRun(KfnContext& ctx, float& Za_YStart, int16_t& Za_YEnd, int16_t& j);
void SetHalfMoonEndEllipse(KfnContext& ctx);

namespace sq5::kfn2 {
bool IsHalfMoonFirstEnd(int shape);
}  // namespace sq5::kfn2
