// Steps every buttonhole shares: hole layout, knife positions, sewing start
// and end, underlay lines and the knife runs.
#pragma once

#include "kfn_types.h"

// Layout of the hole along Y for shapes 0 to 29.
struct HoleLayout {
    int16_t Y2 = 0;        // top of the second end
    int16_t MesYUnder = 0; // bottom of the knife range
    int16_t MesYTop = 0;   // top of the knife range
    int16_t Y1 = 0;        // start of the first end
    int16_t YTop = 0;      // top of the first end
};
HoleLayout ComputeHoleLayout(const KfnContext& ctx);

// Builds MesPY and MesPY_End; mode 1 square second end and both bar-tacks,
// 2 radial second end, 3 round and half-moon second ends, 4 generic shapes.
// Refuses a list it cannot build (knife of 200 or less, more than 100
// positions) with status 498.
void BuildKnifePositions(KfnContext& ctx, int mode);

// mode 2 for the generic shapes; firstIsMove for the two-pass generic shape.
void BuildSewingStart(KfnContext& ctx, int mode, bool firstIsMove);
void BuildUnderlayStartWrap(KfnContext& ctx);
void BuildJoiningUnderlay(KfnContext& ctx);
void BuildUnderlayLeftRun(KfnContext& ctx, int16_t GjCnt);
void BuildUnderlayRightRun(KfnContext& ctx, int16_t GjCnt);
void BuildKnifeFirst(KfnContext& ctx);
void BuildFirstLapKnifeRun(KfnContext& ctx);
void BuildSewingEnd(KfnContext& ctx, int16_t bandWidth);
void BuildGenericSewingEnd(KfnContext& ctx, int placement);
void BuildKnifeAfterSewing(KfnContext& ctx);

void NormaliseEllipseAxes(EllipseRecord& rec);

struct SmallBig {
    int16_t Small;
    int16_t Big;
};
SmallBig FindSmallBig(int16_t a, int16_t b, int16_t c, int16_t d);

namespace sq5 {
// True for the generic shapes 30 to 33.
inline bool IsGenericShape(int shape) { return shape >= 30 && shape <= 33; }
}  // namespace sq5
