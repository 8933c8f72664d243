// Half-moon first end (shapes 6, 7, 13, 18, 23 and 28): the side runs of
// the main lap and of the first lap, and the end itself, a half-ellipse
// filled with stitches swinging across it row by row at the bar-tack pitch.
#include "kfn_halfmoon.h"

#include "kfn2_geometry.h"
#include "kfn2_sides.h"
#include "kfn_builders.h"
#include "kfn_shared_runs.h"

using namespace sq5::kfn2;

namespace sq5::kfn2 {
// Sews the sides and the curved top of a half-moon first end. The small helpers turn the shape
// number into the Y bounds, so that the main lap, the first lap and ComputeHalfMoonLeftRun work
// from the same grid. The left runs finish in the middle of the band at the end's base;
// BuildHalfMoonEnd takes its base from Zahyou_Y, so that value must be right on entry. The right
// runs then work down from FirstEndStartY, testing for knife drops with 61 in the main lap and 63
// in the first lap.
bool IsHalfMoonFirstEnd(int shape) { return sq5::FirstEndOf(shape) == sq5::FirstEnd::HalfMoon; }
}  // namespace sq5::kfn2

namespace {

int16_t HalfMoonL(const KfnContext& c) {
    const int shape = c.Shape();
    return (shape == 6 || shape == 23 || shape == 28) ? c.P(8) : c.P(18);
}

int16_t HalfMoonFirstLapEnd(const KfnContext& c) {
    const int shape = c.Shape();
    // The first lap stops lower than the main lap for these two shapes: P(8) = 30 gives 15 here
    // against 30 in HalfMoonL. The remaining shapes use the same height in both.
    if (shape == 6 || shape == 23) return static_cast<int16_t>(c.P(8) / 2);
    if (shape == 28) return c.P(8);
    return c.P(18);
}

LeftRun HalfMoonRun(const KfnContext& c) {
    const int shape = c.Shape();
    return GridRun(c, HalfMoonL(c), FirstEndStartY(c), shape == 18 || shape == 28);
}

}  // namespace

void ComputeHalfMoonLeftRun(KfnContext& ctx, float& Za_YStart, int16_t& Za_YEnd, int16_t& j) {
    // Other shapes leave the three outputs untouched, so the caller must give them values
    // beforehand.
    if (!IsHalfMoonFirstEnd(ctx.Shape())) return;
    const LeftRun r = HalfMoonRun(ctx);
    Za_YStart = r.start;
    Za_YEnd = r.end;
    j = r.j;
}

void BuildHalfMoonLeftOvercast(KfnContext& ctx) {
    const int p4 = ctx.P(4), p5 = ctx.P(5);
    const LeftRun run = HalfMoonRun(ctx);
    float y = 0;
    const int i = LeftZigzag(ctx, run, ctx.Shape() == 18, true, -p4 - p5, -p4, 32, y);
    // LeftZigzag returns the running stitch index, and its parity picks the edge that keeps the
    // alternation going.
    Sew(ctx, run.end, (i % 2) ? -p4 : -p4 - p5, 32);
    Sew(ctx, run.end, -p4 - p5 / 2, 32);
    ctx.Zahyou_Y = run.end;
}

void SetHalfMoonEndEllipse(KfnContext& ctx) {
    const int p4 = ctx.P(4), p5 = ctx.P(5), p3 = ctx.P(3), w = ctx.M_PD.w;
    // Clearing the whole record keeps axes of an earlier end from staying in fields that are not
    // set here.
    ctx.EndEllipse = EllipseRecord{};
    ctx.FirstEndSides[0] = ctx.FirstEndSides[1] = 0;
    EllipseRecord& e = ctx.EndEllipse;
    e.OuterY = ctx.P(18);
    const SmallBig sb = FindSmallBig(static_cast<int16_t>(-p4 - p5), static_cast<int16_t>(-p4),
                                     static_cast<int16_t>(p3), static_cast<int16_t>(p3 + w));
    const int small = sb.Small, big = sb.Big;
    // An edge at X = 0 would give an ellipse without width, so the half axis becomes 10 instead.
    const double ls = small == 0 ? 10 : std::abs(small);
    const double rb = big == 0 ? 10 : std::abs(big);
    e.LeftOuterX = ls;
    e.RightOuterX = rb;
    // With both edges on one side of the centre line the two half axes get the same sign, and the
    // rows swing between two curves on that side.
    if (small <= 0 && big <= 0) {
        ctx.FirstEndSides[0] = -1;
        ctx.FirstEndSides[1] = -1;
    } else if (small >= 0 && big >= 0) {
        ctx.FirstEndSides[0] = 1;
        ctx.FirstEndSides[1] = 1;
    } else {
        // Only edges of opposite sign get here, so neither is 0 and the plain distances can be
        // used.
        e.LeftOuterX = std::abs(small);
        e.RightOuterX = std::abs(big);
        ctx.FirstEndSides[0] = -1;
        ctx.FirstEndSides[1] = 1;
    }
    NormaliseEllipseAxes(e);
}

void BuildHalfMoonEnd(KfnContext& ctx) {
    SetHalfMoonEndEllipse(ctx);
    const EllipseRecord& e = ctx.EndEllipse;
    const int sl = ctx.FirstEndSides[0], sr = ctx.FirstEndSides[1];
    const int y0 = ctx.Zahyou_Y, p18 = ctx.P(18);
    const float p21 = ctx.M_PD.p21;
    float y = static_cast<float>(y0 + p18);
    Sew(ctx, y, 0, 36);
    const float a = RemainderOf(p18, p21);
    // The odd length is taken off at the tip so that full pitches reach the base. With P(18) = 50
    // and a pitch of 15, the remainder is 5 and the count 3: rows lie 45, 30 and 15 above the base
    // with indexes 3, 2 and 1.
    int n = PitchCount(p18, p21);
    auto row = [&](int idx) {
        const bool left = idx % 2 == 0;
        // The half width is measured at the row's height over the base, with the axis of the side
        // the stitch goes to; even indexes go left.
        const double r = HalfWidth(static_cast<double>(y) - y0, e.OuterY, left ? e.LeftOuterX : e.RightOuterX);
        Sew(ctx, y, left ? sl * TruncInt(r) : sr * TruncInt(r), 36);
    };
    if (a != 0) {
        y -= a;
        row(n);
    }
    --n;
    while (static_cast<double>(y) - p21 > y0) {
        y = static_cast<float>(static_cast<double>(y) - p21);
        row(n);
        --n;
    }
    // Index 0 sews the left base point and -1 the right one, so the end finishes on the right,
    // where the next side begins.
    for (; n >= -1; --n) {
        if (n % 2 == 0) Sew(ctx, y0, sl * TruncInt(e.LeftOuterX), 36);
        else Sew(ctx, y0, sr * TruncInt(e.RightOuterX), 36);
    }
    ctx.Zahyou_Y = sq5::StoreCoord(ctx, y0);
}

void BuildHalfMoonRightOvercast(KfnContext& ctx) {
    const int y1 = FirstEndStartY(ctx), l = HalfMoonL(ctx);
    const int xi = ctx.P(3), xo = ctx.P(3) + ctx.M_PD.w;
    const float p = ctx.M_PD.p7;
    const int16_t entryX = ctx.Zahyou_X;
    const float a = RemainderOf(y1 - l, p);
    int n = PitchCount(y1 - l, p);
    auto xFor = [&](int idx) { return (idx % 2) ? xi : xo; };
    if (a != 0) {
        const int x = (n % 2 == 0) ? xi : xo;
        // Stored even when the stitch is skipped, because the test below compares the next edge
        // with Zahyou_X to avoid a double point.
        ctx.Zahyou_X = sq5::StoreCoord(ctx, x);
        if (x != entryX) Sew(ctx, y1, x, 34);
    }
    float y = static_cast<float>(y1);
    CheckMove(ctx, 61, y, y - a, l);
    y = static_cast<float>(y1) - a;
    if (xFor(n) != ctx.Zahyou_X) Sew(ctx, y, xFor(n), 34);
    --n;
    while (l < static_cast<double>(y) - p) {
        CheckMove(ctx, 61, y, static_cast<double>(y) - p, l);
        y = static_cast<float>(static_cast<double>(y) - p);
        Sew(ctx, y, xFor(n), 34);
        --n;
    }
    CheckBeforeLast(ctx, 61, y, l);
    // The count reaches 0 at l, so the last stitch falls on the outer edge whatever the length of
    // the run.
    Sew(ctx, l, xFor(n), 34);
    CheckAfterLast(ctx, 61, l);
    ctx.Zahyou_Y = sq5::StoreCoord(ctx, l);
}

void BuildHalfMoonFirstLapLeftZigzag(KfnContext& ctx) {
    const int p4 = ctx.P(4), p5 = ctx.P(5);
    int xl = 0, xr = 0;
    LeftBandEdges(ctx, xl, xr);
    // Swapping the edges turns the zigzag over while its stitch heights stay the same.
    if (LeftCrossed(ctx)) std::swap(xl, xr);
    const LeftRun run = HalfMoonRun(ctx);
    float y = 0;
    const int i = LeftZigzag(ctx, run, ctx.Shape() == 18, false, xl, xr, 33, y);
    Sew(ctx, run.end, (i % 2) ? xr : xl, 33);
    Sew(ctx, run.end, -p4 - p5 / 2, 33);
    ctx.Zahyou_Y = run.end;
}

void BuildHalfMoonFirstLapRightStraight(KfnContext& ctx) {
    const int y1 = FirstEndStartY(ctx);
    const int xm = ctx.P(3) + ctx.M_PD.w / 2;
    Sew(ctx, y1, xm, 35);
    RightStraight(ctx, y1, HalfMoonL(ctx), HalfMoonFirstLapEnd(ctx), xm, 35, 63);
}

void BuildHalfMoonFirstLapRightZigzag(KfnContext& ctx) {
    const int y1 = FirstEndStartY(ctx), l = HalfMoonL(ctx), b = HalfMoonFirstLapEnd(ctx);
    int xi = 0, xo = 0;
    RightBandEdges(ctx, xi, xo);
    if (RightCrossed(ctx)) std::swap(xi, xo);
    const int xm = ctx.P(3) + ctx.M_PD.w / 2;
    const float p = ctx.M_PD.p7;
    // The grid is measured to l although the run goes on to b, so the stitch heights match those
    // of the main lap. Below l the index may turn negative, and the parity test still alternates
    // the edges.
    const float a = RemainderOf(y1 - l, p);
    int n = PitchCount(y1 - l, p);
    auto xFor = [&](int idx) { return (idx % 2) ? xi : xo; };
    Sew(ctx, y1, xm, 35);
    CheckMove(ctx, 63, y1, y1 - a, b);
    if (a != 0) Sew(ctx, y1, (n % 2 == 0) ? xi : xo, 35);
    float y = static_cast<float>(y1) - a;
    Sew(ctx, y, xFor(n), 35);
    --n;
    while (b < static_cast<double>(y) - p) {
        CheckMove(ctx, 63, y, static_cast<double>(y) - p, b);
        y = static_cast<float>(static_cast<double>(y) - p);
        Sew(ctx, y, xFor(n), 35);
        --n;
    }
    CheckBeforeLast(ctx, 63, y, b);
    Sew(ctx, b, xFor(n), 35);
    CheckAfterLast(ctx, 63, b);
    const int shape = ctx.Shape();
    // These shapes finish in the middle of the band; 13 and 28 stay on the edge of the last
    // stitch.
    if (shape == 6 || shape == 7 || shape == 18 || shape == 23) Sew(ctx, b, xm, 35);
    ctx.Zahyou_Y = sq5::StoreCoord(ctx, b);
}
