// Side runs shared by the first laps of the radial, half-moon and round
// families and by the half-moon main lap: zigzags and straight lines up the
// left band and down the right band on the pitch grid anchored at the run
// base, with the knife checks of a descending side.
#pragma once

#include <cstdint>

#include "kfn_types.h"

namespace sq5::kfn2 {

// Bounds of a left run: first grid Y, end Y and the pitches up to the run
// base L.
struct LeftRun {
    float start = 0;
    int16_t end = 0;
    int16_t j = 0;
};
// L - j p with j = trunc((L - TomeEndY) / p), or L itself when `fromBase`.
LeftRun GridRun(const KfnContext& ctx, int base, int end, bool fromBase);

// Left zigzag: grid points from `run`, then pitches while end > y + p.
// `middleFirst`: the shape starts with a point on the band middle and one
// on `xo` at the run base instead of the grid points. `skipBelow`: grid
// points below the entry point are left out (main lap); otherwise only a
// first grid point equal to the entry point is. Returns the index i at
// which the climb stopped; y is the last Y.
int LeftZigzag(KfnContext& ctx, const LeftRun& run, bool middleFirst, bool skipBelow, int xo,
               int xi, int kind, float& y);

// Knife checks of a descending side with switch parameter `sw` and end b.
// A move that ends on or below b is left to the last-move check.
void CheckMove(KfnContext& ctx, int sw, double y, double yNext, int b);
void CheckBeforeLast(KfnContext& ctx, int sw, double y, int b);
void CheckAfterLast(KfnContext& ctx, int sw, int b);

// Right zigzag from top down to b on the grid anchored at `anchor`, edges
// xi (first at the top) and xo; n = trunc((top - anchor) / p).
void RightZigzag(KfnContext& ctx, int top, int anchor, int b, int xi, int xo, int kind, int sw);
// Right straight line on x from below top down to b.
void RightStraight(KfnContext& ctx, int top, int anchor, int b, int x, int kind, int sw);

// Radial family: end base T (centre of the radial end), run base L and the
// end of the first lap's right side.
int16_t RadialT(const KfnContext& ctx);
int16_t RadialL(const KfnContext& ctx);
int16_t RadialFirstLapEnd(const KfnContext& ctx);
LeftRun RadialRun(const KfnContext& ctx);

}  // namespace sq5::kfn2
