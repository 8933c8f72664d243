// Radial first end, first lap of double sewing: the main lap's path inside
// bands narrowed by the double-sewing corrections, or a line along the band
// middles where a band keeps no width.
#include "kfn2_geometry.h"
#include "kfn2_sides.h"
#include "kfn_builders.h"
#include "kfn_shared_runs.h"

using namespace sq5::kfn2;

namespace {

// Applies the side rule to one half of the end ellipse.
void SetHalf(KfnContext& c, bool left, int o, int i) {
    // The left half passes -1 and the right half +1 as side. The sign that comes back goes to
    // FirstEndSides[0] for left and [1] for right, and the end builders multiply it into every X
    // off the axis.
    const SideAxes s = ApplySideRule(o, i, left ? -1 : 1);
    if (left) {
        c.EndEllipse.LeftOuterX = s.Outer;
        c.EndEllipse.LeftInnerX = s.Inner;
        c.FirstEndSides[0] = s.Sign;
    } else {
        c.EndEllipse.RightOuterX = s.Outer;
        c.EndEllipse.RightInnerX = s.Inner;
        c.FirstEndSides[1] = s.Sign;
    }
}

// Y comes first, so brace initialisers such as {t, s * x} must keep that order.
struct EndPoint {
    int y;
    int x;
};
// Point at angle theta on an ellipse of semi-axis a along Y and b across,
// about the end base T, with side sign s.
EndPoint RadialPoint(int t, double a, double b, double theta, int s, bool leftHalf) {
    // The ray length serves as the X distance and Y follows as r * tan(theta). The left half
    // negates the product because the tangent is negative between 90 and 180 degrees: r = 100 with
    // tan = -0.5 gives dy = +50. The side sign acts on X only.
    const double r = RayLength(b, a, theta);
    const double tn = std::tan(theta);
    const int dy = leftHalf ? TruncInt(-r * tn) : TruncInt(r * tn);
    return {t + dy, s * TruncInt(r)};
}

// Ray angles of one end. Index kh is the tip: the left half walks from count - 1 down to kh + 1,
// the right half from kh down to 1. Inner ray k - 1 is paired with outer ray k, hence one inner
// entry fewer.
struct Angles {
    double outer[20];
    double inner[19];
    int count = 0;
    int kh = 0;
};
// Fills both tables from the same division count. When no outer table results, the geometry is
// refused and false is returned, and callers must then leave without sewing.
bool MakeAngles(KfnContext& c, Angles& a) {
    const int n = c.P(19);
    a.count = BuildOuterAngles(a.outer, 20, n, 0.0, a.kh);
    if (a.count == 0) {
        RefuseGeometry(c);
        return false;
    }
    BuildInnerAngles(a.outer, a.count, n, a.inner, 19);
    return true;
}

void PutEnd(KfnContext& c, const EndPoint& p) { Sew(c, p.y, p.x, 29); }

}  // namespace

// Fills EndEllipse and FirstEndSides, which the four end builders below read, so it has to run
// before them. Each half decides for itself whether its corrections leave a width, but the Y axes
// come from the left band's corrections alone.
void SetRadialFirstLapEllipses(KfnContext& ctx) {
    const int p4 = ctx.P(4), p5 = ctx.P(5), p3 = ctx.P(3), w = ctx.M_PD.w, p18 = ctx.P(18);
    const int g = ctx.MeanSlotWidth;
    const int ll = ctx.h_kasaLl, lr = ctx.h_kasaLr, rl = ctx.h_kasaRl, rr = ctx.h_kasaRr;
    ctx.EndEllipse = EllipseRecord{};
    ctx.FirstEndSides[0] = ctx.FirstEndSides[1] = 0;
    EllipseRecord& e = ctx.EndEllipse;
    // The corrections use up the left band, so one ellipse runs midway. With p18 = 300 and g = 200
    // its Y axis is 250; with p4 = 10 and p5 = 40 the band middle is -30, stored as axis 30 with
    // sign -1. A middle at exactly 0 gets a small axis instead of a degenerate one.
    if (ll + lr >= p5) {
        e.OuterY = p18 - (p18 - g) / 2;
        const int buf = -p4 - p5 / 2;
        e.LeftOuterX = buf == 0 ? 10 : std::abs(buf);
        ctx.FirstEndSides[0] = buf <= 0 ? -1 : 1;
    } else if (ll + lr == 0) {
        e.OuterY = p18;
        e.InnerY = g;
        SetHalf(ctx, true, -p4 - p5, -p4);
    } else {
        // Both edges move towards each other: ll pulls the outer ellipse in and lr pushes the
        // inner one out. With p4 = 10, p5 = 40, ll = 5 and lr = 3 the X values are -45 and -13.
        e.OuterY = p18 - ll;
        e.InnerY = g + lr;
        SetHalf(ctx, true, -p4 - p5 + ll, -p4 - lr);
    }
    // The right half sets X axes only and measures its band by w, not p5.
    if (rl + rr >= w) {
        const int buf = p3 + w / 2;
        e.RightOuterX = buf == 0 ? 5 : std::abs(buf);
        ctx.FirstEndSides[1] = buf >= 0 ? 1 : -1;
    } else if (rl + rr == 0) {
        SetHalf(ctx, false, p3 + w, p3);
    } else {
        SetHalf(ctx, false, p3 + w - rr, p3 + rl);
    }
    NormaliseEllipseAxes(e);
}

// Sews a single line along the left band middle, for round as well as radial first ends; only the
// source of the run and the stitch kind differ.
void BuildFirstLapLeftStraight(KfnContext& ctx) {
    const int shape = ctx.Shape();
    const bool round = sq5::FirstEndOf(shape) == sq5::FirstEnd::Round;
    LeftRun run;
    int kind = 25;
    if (round) {
        const int c = FirstEndStartY(ctx);
        const bool fromBase = shape == 19 || shape == 29;
        const int base = (shape == 8 || shape == 24 || shape == 29) ? ctx.P(8) : ctx.P(18);
        run = GridRun(ctx, base, c, fromBase);
        kind = 38;
    } else {
        run = RadialRun(ctx);
    }
    const int xm = -ctx.P(4) - ctx.P(5) / 2;
    const float p = ctx.M_PD.p7;
    // The first grid point is dropped when the needle already stands on it, which avoids a double
    // stitch. In that case y starts from Zahyou_Y, equal to run.start, so the later steps remain
    // correct even if no grid point is sewn.
    const int i0 = (run.start == ctx.Zahyou_Y && xm == ctx.Zahyou_X) ? 1 : 0;
    float y = ctx.Zahyou_Y;
    // Each height is computed from the start rather than by repeated addition, so float rounding
    // does not build up.
    for (int i = i0; i <= run.j; ++i) {
        y = run.start + static_cast<float>(i) * p;
        Sew(ctx, y, xm, kind);
    }
    // Continues at full pitch while the next height stays strictly below run.end. From y = 90 with
    // pitch 30 and end 160 it sews 120 and 150; the end height itself is not sewn here.
    while (static_cast<double>(run.end) > static_cast<double>(y) + p) {
        y = static_cast<float>(static_cast<double>(y) + p);
        Sew(ctx, y, xm, kind);
    }
    ctx.Zahyou_Y = sq5::StoreCoord(ctx, y);
}

void BuildRadialFirstLapLeftZigzag(KfnContext& ctx) {
    int xl, xr;
    LeftBandEdges(ctx, xl, xr);
    int xo = xl, xi = xr;
    // In a crossed band the two edges change roles, so the zigzag starts from the opposite edge.
    if (LeftCrossed(ctx)) std::swap(xo, xi);
    const LeftRun run = RadialRun(ctx);
    float y = 0;
    const int i = LeftZigzag(ctx, run, ctx.Shape() == 17, false, xo, xi, 25, y);
    // An odd count means the zigzag still lacks its partner stitch, so one is added on the xi edge
    // at the very end of the run.
    if (i % 2) {
        Sew(ctx, run.end, xi, 25);
        y = run.end;
    }
    ctx.Zahyou_Y = sq5::StoreCoord(ctx, y);
}

void BuildRadialFirstLapEndLeftLine(KfnContext& ctx) {
    Angles a;
    if (!MakeAngles(ctx, a)) return;
    const EllipseRecord& e = ctx.EndEllipse;
    const int t = RadialT(ctx);
    // Stops one ray before the tip, which the right-half builder sews as its first point.
    for (int k = a.count - 1; k >= a.kh + 1; --k)
        PutEnd(ctx, RadialPoint(t, e.OuterY, e.LeftOuterX, a.outer[k], ctx.FirstEndSides[0], true));
}

void BuildRadialFirstLapEndLeftZigzag(KfnContext& ctx) {
    Angles a;
    if (!MakeAngles(ctx, a)) return;
    const EllipseRecord& e = ctx.EndEllipse;
    const int t = RadialT(ctx), s = ctx.FirstEndSides[0];
    const bool crossed = LeftCrossed(ctx);
    // Two stitches per ray: one on the starting ellipse at outer[k], one on the other at inner[k -
    // 1]. Crossing swaps the ellipses but leaves the angle order alone.
    for (int k = a.count - 1; k >= a.kh + 1; --k) {
        if (crossed) {
            PutEnd(ctx, RadialPoint(t, e.InnerY, e.LeftInnerX, a.outer[k], s, true));
            PutEnd(ctx, RadialPoint(t, e.OuterY, e.LeftOuterX, a.inner[k - 1], s, true));
        } else {
            PutEnd(ctx, RadialPoint(t, e.OuterY, e.LeftOuterX, a.outer[k], s, true));
            PutEnd(ctx, RadialPoint(t, e.InnerY, e.LeftInnerX, a.inner[k - 1], s, true));
        }
    }
}

void BuildRadialFirstLapEndRightLine(KfnContext& ctx) {
    Angles a;
    if (!MakeAngles(ctx, a)) return;
    const EllipseRecord& e = ctx.EndEllipse;
    const int t = RadialT(ctx), s = ctx.FirstEndSides[1];
    for (int k = a.kh; k >= 1; --k) {
        // The tip is set directly at X = 0, since a ray at a right angle has no finite tangent.
        if (k == a.kh) PutEnd(ctx, {t + TruncInt(e.OuterY), 0});
        else PutEnd(ctx, RadialPoint(t, e.OuterY, e.RightOuterX, a.outer[k], s, false));
    }
    // The loop ends at ray 1, so the point at base height is placed straight from the X axis of
    // the ellipse.
    PutEnd(ctx, {t, s * TruncInt(e.RightOuterX)});
}

void BuildRadialFirstLapEndRightZigzag(KfnContext& ctx) {
    Angles a;
    if (!MakeAngles(ctx, a)) return;
    const EllipseRecord& e = ctx.EndEllipse;
    const int t = RadialT(ctx), s = ctx.FirstEndSides[1];
    const bool crossed = RightCrossed(ctx);
    // The crossing is resolved once here, so the loop and the closing stitch share the same
    // starting ellipse.
    const double firstY = crossed ? e.InnerY : e.OuterY, firstX = crossed ? e.RightInnerX : e.RightOuterX;
    const double secondY = crossed ? e.OuterY : e.InnerY, secondX = crossed ? e.RightOuterX : e.RightInnerX;
    for (int k = a.kh; k >= 1; --k) {
        if (k == a.kh) PutEnd(ctx, {t + TruncInt(firstY), 0});
        else PutEnd(ctx, RadialPoint(t, firstY, firstX, a.outer[k], s, false));
        PutEnd(ctx, RadialPoint(t, secondY, secondX, a.inner[k - 1], s, false));
    }
    PutEnd(ctx, {t, s * TruncInt(firstX)});
}

void BuildRadialFirstLapRightStraight(KfnContext& ctx) {
    RightStraight(ctx, RadialT(ctx), RadialL(ctx), RadialFirstLapEnd(ctx), ctx.P(3) + ctx.M_PD.w / 2,
                  27, 63);
}

void BuildRadialFirstLapRightZigzag(KfnContext& ctx) {
    int xl, xr;
    RightBandEdges(ctx, xl, xr);
    int xi = xl, xo = xr;
    if (RightCrossed(ctx)) std::swap(xi, xo);
    const int b = RadialFirstLapEnd(ctx);
    RightZigzag(ctx, RadialT(ctx), RadialL(ctx), b, xi, xo, 27, 63);
    const int shape = ctx.Shape();
    // These shapes close with a stitch on the right band middle at the end height, and the running
    // Y is set to that height.
    if (shape == 2 || shape == 5 || shape == 17 || shape == 22) {
        Sew(ctx, b, ctx.P(3) + ctx.M_PD.w / 2, 27);
        ctx.Zahyou_Y = sq5::StoreCoord(ctx, b);
    }
}
