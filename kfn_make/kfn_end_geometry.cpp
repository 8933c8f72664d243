// Geometry shared by the curved ends: the side rule, ray points on an
// ellipse, the angle tables and the knife check of a descending side.
#include "kfn_end_geometry.h"

#include <cmath>
#include <cstdlib>

#include "kfn2_geometry.h"
#include "kfn_records.h"

SideAxes ApplySideRule(int o, int i, int s) {
    const double ao = std::abs(o), ai = std::abs(i);
    const int so = s * o, si = s * i;
    if (so >= 0 && si >= 0) return {o == 0 ? 10.0 : ao, i == 0 ? 5.0 : ai, static_cast<int16_t>(s)};
    if (so <= 0 && si <= 0) return {i == 0 ? 10.0 : ai, o == 0 ? 5.0 : ao, static_cast<int16_t>(-s)};
    if (ao >= ai) return {so > 0 ? ao : 10.0, si > 0 ? ai : 5.0, static_cast<int16_t>(s)};
    return {si < 0 ? ai : 10.0, so < 0 ? ao : 5.0, static_cast<int16_t>(-s)};
}

namespace sq5 {

double RayRadius(double a, double b, double theta) {
    const double t = std::tan(theta);
    return std::sqrt(std::pow(a, 2.0) * std::pow(b, 2.0) /
                     (std::pow(b, 2.0) * std::pow(t, 2.0) + std::pow(a, 2.0)));
}

int BuildAngleTable(double* table, int capacity, int n, double base, double quarter, double half,
                    int& kh) {
    kh = 0;
    for (int k = 0; k < capacity; ++k) {
        double theta = static_cast<double>(k) * kPi / static_cast<double>(2 * n + 2) + base;
        if (std::fabs(theta - quarter) < 1e-10) theta = quarter;
        if (std::fabs(theta - half) < 1e-10) theta = half;
        table[k] = theta;
        if (theta == quarter) kh = k;
        if (theta == half) return k + 1;
    }
    return capacity;
}

void BuildInnerAngleTable(const double* outer, int count, int n, double* inner, int capacity) {
    for (int k = 0; k + 1 < count && k < capacity; ++k)
        inner[k] = outer[k] + kPi / static_cast<double>(4 * n + 4);
}

EndPoint RayPointFirst(double a, double b, double theta, int centreY, int sign) {
    const double r = RayRadius(a, b, theta);
    const double t = std::tan(theta);
    const double dy = theta > kHalfPi ? -r * t : r * t;
    // A flat ellipse sends the ray far past any coordinate: the int is held
    // in range here and the point refused when it is stored.
    return {sq5::kfn2::TruncInt(centreY + std::trunc(dy)), sign * sq5::kfn2::TruncInt(r)};
}

EndPoint RayPointSecond(double a, double b, double theta, int centreY, int sign) {
    const double r = RayRadius(a, b, theta);
    const double t = std::tan(theta);
    const double dy = theta > kThreeHalfPi ? r * t : -r * t;
    // A flat ellipse sends the ray far past any coordinate: the int is held
    // in range here and the point refused when it is stored.
    return {sq5::kfn2::TruncInt(centreY + std::trunc(dy)), sign * sq5::kfn2::TruncInt(r)};
}

namespace {
bool KnifeReady(const KfnContext& ctx, bool on) { return on && ctx.KnivesRemain(); }
void DropKnife(KfnContext& ctx) {
    PutKnife(ctx);
    ++ctx.MesPY_Cnt;
}
}  // namespace

void KnifeCheckMove(KfnContext& ctx, bool on, double y, double yNext) {
    if (!KnifeReady(ctx, on)) return;
    const double m = ctx.MesPY[ctx.MesPY_Cnt];
    if (y >= m && yNext < m) DropKnife(ctx);
}

void KnifeCheckBeforeLast(KfnContext& ctx, bool on, double y, int b) {
    if (!KnifeReady(ctx, on)) return;
    const int m = ctx.MesPY[ctx.MesPY_Cnt];
    if (y >= m && m > b) DropKnife(ctx);
}

void KnifeCheckAfterLast(KfnContext& ctx, bool on, int b) {
    if (!KnifeReady(ctx, on)) return;
    if (ctx.MesPY[ctx.MesPY_Cnt] == b) DropKnife(ctx);
}

}  // namespace sq5
