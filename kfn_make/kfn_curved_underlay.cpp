// Underlay laps round a curved first end (radial, half-moon and round
// shapes): three running stitches on a half-ellipse from the end of the
// left underlay line over the top of the end to the right underlay line.
#include "kfn2_geometry.h"
#include "kfn_builders.h"
#include "kfn_shared_runs.h"

using namespace sq5::kfn2;

// Sews one underlay lap round the first end. SetUnderlayEndEllipse turns the lap number and the
// entry X into a half-ellipse in ctx.EndEllipse with a side sign for each half, and
// BuildUnderlayCurvedEnd sews the left, top and right points from it. The ellipse has to be filled
// before the points are taken, and the entry X is the current X on arrival, so it is read before
// the first Sew.
void SetUnderlayEndEllipse(KfnContext& ctx, const int16_t& entryX, const int16_t& lap);

void SetUnderlayEndEllipse(KfnContext& ctx, const int16_t& entryX, const int16_t& lap) {
    const int shape = ctx.Shape();
    const sq5::FirstEnd family = sq5::FirstEndOf(shape);
    const int g = ctx.MeanSlotWidth, p18 = ctx.P(18), p27 = ctx.P(27), p33 = ctx.P(33);
    const int w = ctx.M_PD.w, xl = entryX, i = lap;
    ctx.EndEllipse = EllipseRecord{};
    ctx.FirstEndSides[0] = ctx.FirstEndSides[1] = 0;
    EllipseRecord& e = ctx.EndEllipse;
    const int y1 = FirstEndStartY(ctx);
    e.CentreY = static_cast<int16_t>(y1);
    if (family == sq5::FirstEnd::Radial) {
        e.OuterY = g - xl - ctx.P(4);
        e.CentreY = static_cast<int16_t>(y1 - g);
    } else if (family == sq5::FirstEnd::HalfMoon) {
        e.OuterY = (p33 != 0 && p27 != 0) ? p18 - (p18 * (i - 1)) / p27 : p18;
    } else {
        // The height shrinks with the lap number at half the half-moon rate: with P(18) 100 and
        // P(27) 2, lap 2 gets 100 - 50 / 2 = 75 here and 50 there.
        e.OuterY = (p33 != 0 && p27 != 0) ? p18 - ((p18 / 2) * (i - 1)) / p27 : p18;
    }
    e.LeftOuterX = xl == 0 ? 10 : std::abs(xl);
    ctx.FirstEndSides[0] = xl <= 0 ? -1 : 1;
    // Laps spread evenly about the band middle plus P(35): with P(33) 4 and P(27) 3 the offsets
    // are +4, 0 and -4.
    int xr = ctx.P(3) + w / 2 + ctx.P(35) + p33 * (p27 - 1) / 2 - p33 * (i - 1);
    if (xr < ctx.P(3) + w / 10) xr = ctx.P(3) + w / 10;
    e.RightOuterX = xr == 0 ? 10 : std::abs(xr);
    ctx.FirstEndSides[1] = xr >= 0 ? 1 : -1;
    NormaliseEllipseAxes(e);
}

void BuildUnderlayCurvedEnd(KfnContext& ctx, int16_t GjCnt) {
    double angles[6];
    int kh = 0;
    BuildOuterAngles(angles, 6, 1, 0.0, kh);
    const int16_t entryX = ctx.Zahyou_X;
    SetUnderlayEndEllipse(ctx, entryX, GjCnt);
    const EllipseRecord& e = ctx.EndEllipse;
    const int c = e.CentreY;
    auto point = [&](double theta, double across, int sign, bool left) {
        const double r = RayLength(across, e.OuterY, theta);
        const double t = std::tan(theta);
        const int dy = left ? TruncInt(-r * t) : TruncInt(r * t);
        Sew(ctx, c + dy, sign * TruncInt(r), 14);
    };
    point(angles[3], e.LeftOuterX, ctx.FirstEndSides[0], true);
    Sew(ctx, c + TruncInt(e.OuterY), 0, 14);
    point(angles[1], e.RightOuterX, ctx.FirstEndSides[1], false);
}
