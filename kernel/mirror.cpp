// Reflections of point lists about lines and points.
#include <cmath>

#include "kernel/kernel_work.h"
#include "kernel/mirror_join.h"
#include "kernel/rounding.h"

using sq5::outline::Buffer;
using sq5::outline::MakePoint64;

// Twice c is formed in 64 bits so a large c cannot wrap; MakePoint64 then saturates. With c = 10,
// y = 3 becomes 17. Each result depends on its own input element alone, so in and out may be the
// same array.
void ReflectPointsY(int n, int c, const IntPoint* in, IntPoint* out) {
  for (int i = 0; i < n; ++i) out[i] = MakePoint64(in[i].x, 2 * int64_t{c} - in[i].y);
}

void ReflectPointsX(int n, int c, const IntPoint* in, IntPoint* out) {
  for (int i = 0; i < n; ++i) out[i] = MakePoint64(2 * int64_t{c} - in[i].x, in[i].y);
}

void ReflectPointsAboutPoint(int n, int a, int b, const IntPoint* in, IntPoint* out) {
  for (int i = 0; i < n; ++i) {
    out[i] = MakePoint64(2 * int64_t{a} - in[i].x, 2 * int64_t{b} - in[i].y);
  }
}

void ReflectRealPointsY(int n, double c, const RealPoint* in, RealPoint* out) {
  for (int i = 0; i < n; ++i) out[i] = RealPoint{in[i].x, 2.0 * c - in[i].y};
}

void ReversePoints(int n, const IntPoint* in, IntPoint* out) {
  // MirrorPointList reverses its output in place, and there the plain copy below would overwrite
  // the front half before reading it.
  if (in == out) {
    for (int i = 0, j = n - 1; i < j; ++i, --j) {
      const IntPoint t = out[i];
      out[i] = out[j];
      out[j] = t;
    }
    return;
  }
  for (int i = 0; i < n; ++i) out[i] = in[n - 1 - i];
}

namespace {

bool LineAngle(const IntPoint* A, const IntPoint* B, double* angle) {
  const double dx = static_cast<double>(B->x) - A->x, dy = static_cast<double>(B->y) - A->y;
  // On integer points this fails just when A and B coincide, since distinct points are at least
  // one unit apart.
  if (sq5::outline::Length(dx, dy) < kKernelEpsilon) return false;
  *angle = std::atan2(dy, dx);
  return true;
}

}  // namespace

// Shifts A to the origin and turns by minus the line's angle, so y becomes the signed distance
// from the line. For A (0,0), B (0,10), the point (3,4) becomes about (4,-3).
KernelResult TransformToLineFrame(int n, const IntPoint* A, const IntPoint* B,
                                  const IntPoint* in, RealPoint* out) {
  double a = 0.0;
  if (!LineAngle(A, B, &a)) return kKernelInvalidInput;
  const double s = std::sin(a), c = std::cos(a);
  for (int i = 0; i < n; ++i) {
    const double dx = static_cast<double>(in[i].x) - A->x;
    const double dy = static_cast<double>(in[i].y) - A->y;
    out[i] = RealPoint{s * dy + c * dx, c * dy - s * dx};
  }
  return kKernelOk;
}

KernelResult TransformFromLineFrame(int n, const IntPoint* A, const IntPoint* B,
                                    const RealPoint* in, IntPoint* out) {
  double a = 0.0;
  if (!LineAngle(A, B, &a)) return kKernelInvalidInput;
  const double s = std::sin(a), c = std::cos(a);
  for (int i = 0; i < n; ++i) {
    // The inverse turn: (4,3) in the frame of that same line returns to (-3,4), the mirror image
    // of (3,4). The offset from A is rounded first and A is added in 64 bits.
    const double along = in[i].x, across = in[i].y;
    out[i] = MakePoint64(int64_t{A->x} + RoundHalfAway(along * c - across * s),
                         int64_t{A->y} + RoundHalfAway(across * c + along * s));
  }
  return kKernelOk;
}

KernelResult MirrorPointList(int n, int mode, int orderFix, const IntPoint* A,
                             const IntPoint* B, const IntPoint* in, IntPoint* out) {
  if (n < 1) return kKernelInvalidInput;
  // The input is copied to absolute positions before out is written, so a list can be mirrored
  // onto itself. B is read in the kMirrorLine mode alone.
  Buffer<IntPoint> abs;
  if (!abs.Allocate(n)) return kKernelNoMemory;
  int64_t x = 0, y = 0;
  for (int i = 0; i < n; ++i) {
    x += in[i].x;
    y += in[i].y;
    abs[i] = MakePoint64(x, y);
  }
  switch (mode) {
    case kMirrorHorizontalLine: ReflectPointsY(n, A->y, abs.get(), out); break;
    case kMirrorVerticalLine: ReflectPointsX(n, A->x, abs.get(), out); break;
    case kMirrorPoint: ReflectPointsAboutPoint(n, A->x, A->y, abs.get(), out); break;
    case kMirrorLine: {
      Buffer<RealPoint> frame, flipped;
      if (!frame.Allocate(n) || !flipped.Allocate(n)) return kKernelNoMemory;
      KernelResult r = TransformToLineFrame(n, A, B, abs.get(), frame.get());
      if (r != kKernelOk) return r;
      for (int i = 0; i < n; ++i) flipped[i] = RealPoint{frame[i].x, -frame[i].y};
      r = TransformFromLineFrame(n, A, B, flipped.get(), out);
      if (r != kKernelOk) return r;
      break;
    }
    default: return kKernelInvalidInput;
  }
  // Reordering must come before the return to relative form, because moves depend on their
  // predecessors. Positions (0,0), (5,0), (5,5) reversed give the start (5,5) and the moves
  // (0,-5), (-5,0).
  if (orderFix == kMirrorReverseOrder) {
    ReversePoints(n, out, out);
  } else if (orderFix == kMirrorSwapSecondThird && n >= 3) {
    const IntPoint t = out[1];
    out[1] = out[2];
    out[2] = t;
  }
  sq5::outline::ToRelative(n, out, out);
  return kKernelOk;
}
