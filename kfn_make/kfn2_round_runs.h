// Frame of the round first end's side runs.
#pragma once

#include <cstdint>

#include "kfn2_sides.h"
#include "kfn_types.h"

namespace sq5::kfn2 {

struct RoundFrame {
    int16_t L = 0;       // run base and anchor of the pitch grid
    int16_t T = 0;       // foot of the round end
    int16_t RE = 0;      // end of the first lap's right side
    bool runFromBase = false;
};
RoundFrame RoundGeometry(const KfnContext& ctx);

// Knife checks A to D of the square and round side runs: A after the top
// point and B after each stitch (k <= y, k > y - step, y - step > bound),
// C before the last stitch (k <= y, k > bound), D after it (k == y).
void SquareStyleCheck(KfnContext& ctx, int sw, char which, double y, double step, int bound);

// Descending side run of the square and round ends from y down to `bound`
// with checks A to D of switch sw: the remainder step r (left out when r is
// 0 unless `alwaysRemainder`), pitch steps of p while y - p stays above
// bound, then bound itself. Stitches of even grid index take xEven, odd ones
// xOdd; the index starts at n for the remainder step and counts down by one
// from there. Leaves Zahyou_Y to the caller.
void SquareStyleDescent(KfnContext& ctx, float y, float r, float p, int bound, int n, int xEven,
                        int xOdd, int kind, int sw, bool alwaysRemainder = false);

}  // namespace sq5::kfn2
