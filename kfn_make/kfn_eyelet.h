// Geometry shared by the builders of the eyelet first end (shapes 1, 4, 11,
// 16, 21 and 26): run base, hole end, eyelet centre and taper apex, the
// end-ellipse fillers, the left run bounds and the points on the rounds.
#pragma once

#include <cstdint>

#include "kfn_types.h"

void ComputeEyeletSideRun(KfnContext& ctx, float& Za_YStart, int16_t& Za_YEnd, int16_t& j);
void SetEyeletEllipses(KfnContext& ctx);
void SetEyeletCentreEllipse(KfnContext& ctx);
void SetEyeletFirstEllipses(KfnContext& ctx, int16_t dL, int16_t dR);

namespace sq5::kfn2 {

struct EyeletFrame {
    int16_t L = 0;        // run base: where the sides meet the second end
    int16_t H = 0;        // far end of the cut
    int16_t TyusinY = 0;  // eyelet centre
    int16_t TenY = 0;     // taper apex on the centre line
    int16_t r = 0;        // hole radius across the hole
};
EyeletFrame EyeletGeometry(const KfnContext& ctx);

// Lower end of the first lap's right band.
int16_t EyeletFirstLapBandEnd(const KfnContext& ctx);

// Point at angle theta on the ellipse of across semi-axis a and along
// semi-axis b round (0, c): form 0 left, 1 top, 2 right.
struct EyeletPointYX {
    int y;
    int x;
};
EyeletPointYX EyeletEllipsePoint(double a, double b, int c, double theta, int form);
// Form of table index k against the quarter-turn index kh.
inline int FormOf(int k, int kh) { return k > kh ? 0 : (k == kh ? 1 : 2); }

// Inner (slot-side) and outer X of the main lap's right taper at height y;
// `upper` selects the segment above the tangent point.
struct TaperX {
    int inner;
    int outer;
};
TaperX EyeletRightTaperX(const KfnContext& ctx, const EyeletFrame& f, double y, bool upper);

// Knife check between an upper Y and the next lower Y with lower bound b.
void EyeletKnifeCheck(KfnContext& ctx, int sw, double yu, double yl, double b);

}  // namespace sq5::kfn2
