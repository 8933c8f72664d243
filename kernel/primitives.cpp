// Small pure primitives shared by the whole kernel.
#include "kernel/primitives.h"
#include "kernel/rounding.h"

#include <cmath>
#include <cstdlib>
#include <vector>


int IsCoordOutOfRange(int x, int y) {
  return (x > kCoordLimit || x < -kCoordLimit || y > kCoordLimit || y < -kCoordLimit) ? 1 : 0;
}

namespace {
// Takes 64-bit running sums. Passing one to IsCoordOutOfRange would first cut it to 32 bits, which
// could bring a far-off value back into range.
bool OutOfRange64(int64_t x, int64_t y) {
  return x > kCoordLimit || x < -kCoordLimit || y > kCoordLimit || y < -kCoordLimit;
}
}  // namespace

KernelResult CheckRelPointList(int startX, int startY, int count, const IntPoint* moves) {
  if (count < 1 || count > kMaxListPoints) return kKernelInvalidInput;
  if (IsCoordOutOfRange(startX, startY)) return kKernelInvalidInput;
  int64_t x = startX;
  int64_t y = startY;
  for (int i = 0; i < count; ++i) {
    x += moves[i].x;
    y += moves[i].y;
    if (OutOfRange64(x, y)) return kKernelInvalidInput;
  }
  return kKernelOk;
}

KernelResult GetPointsExtent(int n, const IntPoint* points, int* maxX, int* minX, int* maxY,
                             int* minY) {
  int ax = -kCoordLimit, ix = kCoordLimit, ay = -kCoordLimit, iy = kCoordLimit;
  for (int i = 0; i < n; ++i) {
    const IntPoint p = points[i];
    if (IsCoordOutOfRange(p.x, p.y)) return kKernelInvalidInput;
    if (p.x > ax) ax = p.x;
    if (p.x < ix) ix = p.x;
    if (p.y > ay) ay = p.y;
    if (p.y < iy) iy = p.y;
  }
  *maxX = ax;
  *minX = ix;
  *maxY = ay;
  *minY = iy;
  return kKernelOk;
}

KernelResult GetNeedleListExtent(int n, const IntPoint* list, int* maxX, int* minX, int* maxY,
                                 int* minY) {
  // Element 0 is the absolute start and the rest are moves, so a list without a single move is
  // refused.
  if (n < 2) return kKernelInvalidInput;
  // Running positions are checked as they are formed, so a far-off position
  // is refused instead of wrapping around in 32 bits.
  if (IsCoordOutOfRange(list[0].x, list[0].y)) return kKernelInvalidInput;
  int ax = list[0].x, ix = list[0].x, ay = list[0].y, iy = list[0].y;
  int64_t x = list[0].x;
  int64_t y = list[0].y;
  for (int i = 1; i < n; ++i) {
    x += list[i].x;
    y += list[i].y;
    if (OutOfRange64(x, y)) return kKernelInvalidInput;
    const int xi = static_cast<int>(x), yi = static_cast<int>(y);
    if (xi > ax) ax = xi;
    if (xi < ix) ix = xi;
    if (yi > ay) ay = yi;
    if (yi < iy) iy = yi;
  }
  *maxX = ax;
  *minX = ix;
  *maxY = ay;
  *minY = iy;
  return kKernelOk;
}

// The entries are positions measured from the origin, not moves: (3, 4) and (3, 10) give 5 + 6 =
// 11. With n = 0 the length is 0.
void GetPathLengthFromOrigin(int n, const IntPoint* points, double* length) {
  double sum = 0.0;
  double px = 0.0, py = 0.0;
  for (int i = 0; i < n; ++i) {
    const double dx = static_cast<double>(points[i].x) - px;
    const double dy = static_cast<double>(points[i].y) - py;
    sum += std::sqrt(dx * dx + dy * dy);
    px = points[i].x;
    py = points[i].y;
  }
  *length = sum;
}

void GetRealPathLengthFromOrigin(int n, const RealPoint* points, double* length) {
  double sum = 0.0;
  double px = 0.0, py = 0.0;
  for (int i = 0; i < n; ++i) {
    const double dx = points[i].x - px;
    const double dy = points[i].y - py;
    sum += std::sqrt(dx * dx + dy * dy);
    px = points[i].x;
    py = points[i].y;
  }
  *length = sum;
}

// Copies from index 0 upwards, so if the ranges overlap, dst must not start inside src after its
// first element.
void CopyPoints(IntPoint* dst, const IntPoint* src, int n) {
  for (int i = 0; i < n; ++i) dst[i] = src[i];
}

int ArePointsEqual(IntPoint a, IntPoint b) { return (a.x == b.x && a.y == b.y) ? 1 : 0; }

int AreRealPointsEqual(RealPoint a, RealPoint b) { return (a.x == b.x && a.y == b.y) ? 1 : 0; }

int RemoveDuplicateRealPoints(int n, RealPoint* points) {
  if (n <= 1) return 1;
  int kept = 1;
  for (int i = 1; i < n; ++i) {
    // Compares with the last kept point, not the whole list, so A A B A becomes A B A. The
    // comparison is exact, without a tolerance.
    if (AreRealPointsEqual(points[i], points[kept - 1])) continue;
    points[kept++] = points[i];
  }
  return kept;
}

int GetTurnDirection3(IntPoint p0, IntPoint p1, IntPoint p2) {
  // Differences of in-range coordinates fit in 33 bits, so their products
  // fit in 64 bits; wider inputs are carried in long double to keep the sign.
  const int64_t ax = static_cast<int64_t>(p1.x) - p0.x;
  const int64_t ay = static_cast<int64_t>(p1.y) - p0.y;
  const int64_t bx = static_cast<int64_t>(p2.x) - p0.x;
  const int64_t by = static_cast<int64_t>(p2.y) - p0.y;
  // For extreme int coordinates the product of two differences can pass 64 bits; 128 bits keep the
  // sign exact. The points (0, 0), (10, 0), (10, 5) give 10 * 5 - 10 * 0 = 50, a counter-clockwise
  // turn.
  const __int128 cross = static_cast<__int128>(ax) * by - static_cast<__int128>(bx) * ay;
  if (cross > 0) return 1;
  if (cross < 0) return 2;
  return 0;
}

double NormalizedAtan2(double y, double x) {
  double a = std::atan2(y, x);
  if (a < 0.0) a += kTwoPi;
  return a;
}

double GetTurnSign(RealPoint u, RealPoint w) {
  // For a vertical u the side follows from the sign of w.x alone, without angles: with u pointing
  // up, a w to the right is clockwise and gives -1.
  if (std::fabs(u.x) < kKernelEpsilon) {
    if (u.y > 0.0) return w.x > 0.0 ? -1.0 : 1.0;
    if (u.y < 0.0) return w.x < 0.0 ? -1.0 : 1.0;
    return 1.0;
  }
  if (std::fabs(u.y) < kKernelEpsilon) {
    if (u.x > 0.0) return w.y < 0.0 ? -1.0 : 1.0;
    return w.y > 0.0 ? -1.0 : 1.0;
  }
  const double a = NormalizedAtan2(u.y, u.x);
  const double b = NormalizedAtan2(w.y, w.x);
  // Both angles are measured from the positive x axis, so d jumps by a full turn when that axis
  // lies between them. With u at 350 degrees and w at 10, d is -340; its size exceeds half a turn,
  // so the result is +1.
  const double d = b - a;
  // The decimal 2 pi used for normalising differs from the true value by
  // about 4e-13, so exactly opposite vectors can land a hair past pi; such
  // ties count as half a turn (+1) whichever vector comes first.
  constexpr double kTie = 1e-9;
  if (d > 0.0) return d <= kPi + kTie ? 1.0 : -1.0;
  return std::fabs(d) >= kPi - kTie ? 1.0 : -1.0;
}

double GetAngleBetweenRealVectors(RealPoint a, RealPoint b) {
  if ((a.x == 0.0 && a.y == 0.0) || (b.x == 0.0 && b.y == 0.0)) return 0.0;
  // The difference of two atan2 results can reach a full turn either way, so one correction is
  // enough: from 170 to -170 degrees is -340, which becomes 20.
  double d = std::atan2(b.y, b.x) - std::atan2(a.y, a.x);
  if (d > kPi) {
    d -= kTwoPi;
  } else if (d <= -kPi) {
    d += kTwoPi;
  }
  return d;
}

// The weight a belongs to q, so a = 1 and b = 3 give the point a quarter of the way from p to q.
// The sum a + b must not be zero.
void DividePoint(IntPoint p, IntPoint q, double a, double b, RealPoint* r) {
  r->x = (p.x * b + q.x * a) / (a + b);
  r->y = (p.y * b + q.y * a) / (a + b);
}

void DividePointReal(RealPoint p, RealPoint q, double a, double b, RealPoint* r) {
  r->x = (p.x * b + q.x * a) / (a + b);
  r->y = (p.y * b + q.y * a) / (a + b);
}

int SolveQuadratic(double a, double b, double c, double* r1, double* r2) {
  *r1 = 0.0;
  *r2 = 0.0;
  // Linear equations and negative a are refused too, so 0 does not prove that no real root exists.
  if (a < kKernelEpsilon) return 0;
  const double disc = b * b - 4.0 * a * c;
  if (disc < 0.0) return 0;
  const double root = std::sqrt(disc);
  if (root < kKernelEpsilon) {
    *r1 = -b / (2.0 * a);
    return 1;
  }
  *r1 = (-b + root) / (2.0 * a);
  *r2 = (-b - root) / (2.0 * a);
  // For x^2 - 5x + 6 the discriminant is 1, giving r1 = 3 and r2 = 2.
  return 2;
}

void RoundHalfAwayTo(int* out, double x) { *out = RoundHalfAway(x); }

void RoundWithError(double x, double* error, int* out) {
  // The error is what was added to x: 2.5 gives 3 with error 0.5, and 2.4 gives 2 with error -0.4.
  const double t = std::trunc(x);
  if (std::fabs(x - t) >= 0.5) {
    RoundHalfAwayTo(out, x);
    *error = static_cast<double>(*out) - x;
  } else if (!(std::fabs(t) < 2147483647.0)) {
    RoundHalfAwayTo(out, x);  // saturates far outside the int range (and NaN)
    *error = static_cast<double>(*out) - x;
  } else {
    *out = static_cast<int>(t);
    *error = t - x;
  }
}
