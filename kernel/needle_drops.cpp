// Pitch division, the three path steppers, needle drops along polylines and
// the final clean-up of needle-move lists.
#include "kernel/needle_drops.h"

#include <cmath>

#include "kernel/kernel_work.h"
#include "kernel/primitives.h"
#include "kernel/rounding.h"

using sq5::outline::Buffer;
using sq5::outline::Clamp32;

namespace {

// A stepper never runs more than this many needle positions per allowed
// move. With any pitch of a unit or more at most every other rounded needle
// point repeats the previous one, so the budget only stops pitches far below
// one unit whose positions would mostly round onto each other.
constexpr int64_t kStepsPerMove = 64;

// A capacity of 8192 gives 8193 * 64 + 4096 = 528448 steps. A negative capacity, which
// GenerateNeedleDrops can pass once the spare entry is used, counts as 0.
int64_t StepBudget(int capacity) {
  return (static_cast<int64_t>(capacity > 0 ? capacity : 0) + 1) * kStepsPerMove + 4096;
}

// Running state of the integer steppers.
struct StepState {
  sq5::PitchDivision plan;
  IntPoint* out;
  int capacity;
  int written = 0;
  int64_t budget;

  // The switch to the second pitch counts stored moves, so a step that rounds to no move does not
  // bring it nearer.
  double Step() const { return written < plan.switchCount ? plan.first : plan.second; }
};

// Walks the integer points of a path from the origin (the shared body of
// StepAlongPath and StepAlongRealPath).
template <typename PointAt>
KernelResult WalkIntegerPath(int n, PointAt pointAt, StepState& s) {
  // acc is the path distance from the current segment's start to the next needle point; (cx, cy)
  // is the move still owed from the last needle point to that start. Path points are positions
  // relative to the origin, which is not itself in the list.
  double acc = 0.0;
  int64_t cx = 0, cy = 0;
  int64_t px = 0, py = 0;
  for (int i = 0; i < n; ++i) {
    const IntPoint p = pointAt(i);
    if (p.x == px && p.y == py) continue;
    const int64_t dx = p.x - px, dy = p.y - py;
    const double len = sq5::outline::Length(static_cast<double>(dx), static_cast<double>(dy));
    const double ux = dx / len, uy = dy / len;
    px = p.x;
    py = p.y;
    // The next needle point lies beyond this segment, so the whole segment is added to the owed
    // move.
    if (len < acc) {
      cx += dx;
      cy += dy;
      acc -= len;
      continue;
    }
    // acc is 0 only before the first segment of nonzero length; later a segment leaves a positive
    // distance to go.
    if (acc == 0.0) acc = s.Step();
    int64_t lastX = 0, lastY = 0;
    bool first = true;
    while (len >= acc) {
      if (s.written >= s.capacity || --s.budget < 0) return kKernelTooManyPoints;
      // Positions along the segment are rounded, not moves, so rounding errors do not add up.
      // Steps of 3.333 on a segment of 10 give positions 3, 7, 10 and moves 3, 4, 3.
      const int64_t X = RoundHalfAway(acc * ux), Y = RoundHalfAway(acc * uy);
      int64_t mx = X - lastX, my = Y - lastY;
      // The first needle point on a segment also takes the owed move, so one stitch runs straight
      // across the corner between the segments.
      if (first) {
        mx += cx;
        my += cy;
        first = false;
      }
      lastX = X;
      lastY = Y;
      if (mx != 0 || my != 0) s.out[s.written++] = sq5::outline::MakePoint64(mx, my);
      acc += s.Step();
    }
    // Plain assignment is enough: either the loop ran and used up the old carry, or this is the
    // first segment and the carry was zero. Integer arithmetic keeps the path's end exact.
    cx = dx - lastX;
    cy = dy - lastY;
    acc -= len;
  }
  if (cx != 0 || cy != 0) {
    // The remainder may take the one spare entry past the capacity, never more.
    if (s.written > s.capacity) return kKernelTooManyPoints;
    const double rest = sq5::outline::Length(static_cast<double>(cx), static_cast<double>(cy));
    // A remainder longer than half a first pitch becomes its own move; a shorter one stretches the
    // last move, so the end is still reached. With a first pitch of 10, a rest of 6 is added and a
    // rest of 4 is merged. A short rest with no move written is dropped.
    if (rest > 0.5 * s.plan.first) {
      s.out[s.written++] = sq5::outline::MakePoint64(cx, cy);  // may use the spare entry
    } else if (s.written > 0) {
      IntPoint& last = s.out[s.written - 1];
      last = sq5::outline::MakePoint64(last.x + cx, last.y + cy);
    }
  }
  return kKernelOk;
}

KernelResult CheckedPlan(double length, double pitch, int mode, int count,
                         sq5::PitchDivision* plan) {
  if (!sq5::outline::PitchUsable(pitch)) return kKernelInvalidInput;
  *plan = sq5::PlanPitchDivision(length, pitch, mode, count);
  // A path of zero length plans a first pitch of 0 and is refused here, as is a NaN. The walkers
  // need positive steps to advance.
  if (!(plan->first > 0.0) || !std::isfinite(plan->first)) return kKernelInvalidInput;
  return kKernelOk;
}

}  // namespace

int sq5::TruncatedPitch(double pitch) {
  // The negated comparison also turns NaN into 0, and the next line saturates, because casting a
  // double outside the int range is undefined.
  if (!(pitch > 0.0)) return 0;
  if (pitch >= 2147483647.0) return 2147483647;
  return static_cast<int>(pitch);
}

sq5::PitchDivision sq5::PlanPitchDivision(double length, double pitch, int divisionMode,
                                          int divisionCount) {
  // n = ceil(L / p), formed so that an exact multiple gives exactly L / p.
  double q = std::trunc(length / pitch);
  if (q * pitch != length) q += 1.0;
  if (q < 1.0) q = 1.0;
  const int64_t n = q > 4.0e18 ? int64_t{4000000000000000000} : static_cast<int64_t>(q);
  const int64_t d = divisionCount;
  PitchDivision plan{};
  // Here all n steps are equal: length 100 at pitch 9 gives n = 12 steps of 8.333. Otherwise the
  // full pitch is kept and the last d steps share the rest: with d = 3, nine steps of 9 and three
  // of (100 - 81) / 3 = 6.333.
  if (divisionMode == 1 || d < 3 || d >= n) {
    plan.first = length / static_cast<double>(n);
    plan.second = plan.first;
    plan.switchCount = n > INT64_MAX / 2 ? INT64_MAX : 2 * n;
  } else {
    plan.first = pitch;
    plan.second = (length - static_cast<double>(n - d) * pitch) / static_cast<double>(d);
    plan.switchCount = n - d;
  }
  return plan;
}

// out needs room for capacity + 1 moves, since the remainder may take a spare entry. On failure
// outCount is left unset, though moves may already be written.
KernelResult StepAlongPath(int n, const IntPoint* path, const double* pitch, int capacity,
                           int divisionMode, int divisionCount, IntPoint* out, int* outCount) {
  double length = 0.0;
  GetPathLengthFromOrigin(n, path, &length);
  StepState s{};
  const KernelResult rc = CheckedPlan(length, *pitch, divisionMode, divisionCount, &s.plan);
  if (rc != kKernelOk) return rc;
  s.out = out;
  s.capacity = capacity;
  s.budget = StepBudget(capacity);
  const KernelResult r = WalkIntegerPath(n, [&](int i) { return path[i]; }, s);
  if (r != kKernelOk) return r;
  *outCount = s.written;
  return kKernelOk;
}

KernelResult StepAlongRealPath(int n, const RealPoint* path, const double* pitch, int capacity,
                               int divisionMode, int divisionCount, IntPoint* out,
                               int* outCount) {
  // The plan uses the length of the real path, while the walk below follows its truncated points.
  // The two lengths can differ slightly, and the walker's remainder step absorbs the difference.
  double length = 0.0;
  GetRealPathLengthFromOrigin(n, path, &length);
  StepState s{};
  const KernelResult rc = CheckedPlan(length, *pitch, divisionMode, divisionCount, &s.plan);
  if (rc != kKernelOk) return rc;
  s.out = out;
  s.capacity = capacity;
  s.budget = StepBudget(capacity);
  auto truncated = [&](int i) {
    // Truncation toward zero, saturated so that far-off samples cannot wrap.
    auto t = [](double v) {
      if (!(v == v)) return int32_t{0};
      if (v >= 2147483647.0) return INT32_MAX;
      if (v <= -2147483648.0) return INT32_MIN;
      return static_cast<int32_t>(v);
    };
    return IntPoint{t(path[i].x), t(path[i].y)};
  };
  const KernelResult r = WalkIntegerPath(n, truncated, s);
  if (r != kKernelOk) return r;
  *outCount = s.written;
  return kKernelOk;
}

// Unlike StepAlongRealPath this walks the untruncated points and passes the rounding error of each
// move on to the next, also across segment ends.
KernelResult StepAlongRealPathCarry(int n, const RealPoint* path, double pitch, int capacity,
                                    int divisionMode, int divisionCount, IntPoint* out,
                                    int* outCount) {
  double length = 0.0;
  GetRealPathLengthFromOrigin(n, path, &length);
  StepState s{};
  const KernelResult rc = CheckedPlan(length, pitch, divisionMode, divisionCount, &s.plan);
  if (rc != kKernelOk) return rc;
  s.out = out;
  s.capacity = capacity;
  s.budget = StepBudget(capacity);
  double acc = 0.0, cx = 0.0, cy = 0.0, ex = 0.0, ey = 0.0;
  RealPoint prev{0.0, 0.0};
  for (int i = 0; i < n; ++i) {
    const RealPoint p = path[i];
    if (AreRealPointsEqual(p, prev)) continue;
    const double dx = p.x - prev.x, dy = p.y - prev.y;
    const double len = sq5::outline::Length(dx, dy);
    const double ux = dx / len, uy = dy / len;
    prev = p;
    // A needle point up to 0.1 past the segment's end is still placed on this segment. With len
    // 9.95 and acc 10 it is set at 10, and the overshoot of 0.05 goes into the carry with a
    // negative sign.
    if (len < acc && acc - len >= 0.1) {
      cx += dx;
      cy += dy;
      acc -= len;
      continue;
    }
    if (acc == 0.0) acc = s.Step();
    double qx = 0.0, qy = 0.0;
    bool first = true;
    while (acc - len < 0.1) {
      if (s.written >= s.capacity || --s.budget < 0) return kKernelTooManyPoints;
      const double ox = acc * ux, oy = acc * uy;
      double vx = ox - qx, vy = oy - qy;
      qx = ox;
      qy = oy;
      // The carry had the previous error taken off when it was formed, so only the later moves of
      // a segment subtract ex and ey; doing both would correct twice.
      if (first) {
        vx += cx;
        vy += cy;
        first = false;
      } else {
        vx -= ex;
        vy -= ey;
      }
      int mx = 0, my = 0;
      RoundWithError(vx, &ex, &mx);
      RoundWithError(vy, &ey, &my);
      if (mx != 0 || my != 0) s.out[s.written++] = IntPoint{mx, my};
      acc += s.Step();
    }
    cx = dx - qx - ex;
    cy = dy - qy - ey;
    acc -= len;
  }
  if (cx != 0.0 || cy != 0.0) {
    if (s.written > s.capacity) return kKernelTooManyPoints;
    int mx = 0, my = 0;
    double e = 0.0;
    RoundWithError(cx, &e, &mx);
    RoundWithError(cy, &e, &my);
    // The unrounded length decides between a separate move and a merge, while the rounded
    // components are what is stored.
    if (sq5::outline::Length(cx, cy) > 0.5 * s.plan.first) {
      s.out[s.written++] = IntPoint{mx, my};  // may use the spare entry
    } else if (s.written > 0) {
      IntPoint& last = s.out[s.written - 1];
      last = sq5::outline::MakePoint64(int64_t{last.x} + mx, int64_t{last.y} + my);
    }
  }
  *outCount = s.written;
  return kKernelOk;
}

// Each edge is divided on its own, so a needle point falls on every vertex. Element 0 is only the
// start position and yields no move. If an edge fails, outCount covers the edges completed before
// it.
KernelResult GenerateNeedleDrops(const double* pitch, int count, const IntPoint* points,
                                 int capacity, int* outCount, IntPoint* out, int* codes,
                                 int divisionMode, int divisionCount) {
  if (!sq5::outline::PitchUsable(*pitch)) return kKernelInvalidInput;
  Buffer<IntPoint> work;
  if (!work.Allocate(3)) return kKernelNoMemory;
  int written = 0;
  for (int i = 1; i < count; ++i) {
    // A repeated point has to be skipped, because StepAlongPath refuses a path of zero length.
    if (points[i].x == 0 && points[i].y == 0) continue;
    work[0] = points[i];
    int k = 0;
    const KernelResult r = StepAlongPath(1, work.get(), pitch, capacity - written, divisionMode,
                                         divisionCount, out + written, &k);
    if (r != kKernelOk) {
      *outCount = written;
      return r;
    }
    // An edge's last move ends on its vertex: three moves on edge 2 get the codes 2, 2, 0.
    for (int j = 0; j < k; ++j) codes[written + j] = (j + 1 < k) ? i : kPointCodeVertex;
    written += k;
  }
  *outCount = written;
  // A list that produced no moves, or one that filled the spare entry beyond 8192, is refused by
  // this call with 10.
  return NormalizeNeedleMoves(points[0].x, points[0].y, sq5::TruncatedPitch(*pitch), outCount,
                              out, 1, codes);
}

KernelResult NormalizeNeedleMoves(int startX, int startY, int pitch, int* count,
                                  IntPoint* moves, int withCodes, int* codes) {
  const int n = *count;
  if (n < 1 || n > kMaxNeedleMoves || IsCoordOutOfRange(startX, startY)) {
    return kKernelInvalidInput;
  }
  // All positions are checked before anything is changed, so a range failure leaves the lists
  // untouched. The failures further down can leave them partly compacted with the old count.
  int64_t x = startX, y = startY;
  for (int j = 0; j < n; ++j) {
    x += moves[j].x;
    y += moves[j].y;
    if (!sq5::outline::InRange64(x, y)) return kKernelInvalidInput;
  }
  int kept = 0;
  for (int j = 0; j < n; ++j) {
    const IntPoint m = moves[j];
    const bool zero = m.x == 0 && m.y == 0;
    // Without codes only zero moves are removed, and codes is not accessed. Compaction in place
    // works because kept never passes j.
    if (withCodes != 1) {
      if (!zero) moves[kept++] = m;
      continue;
    }
    const int code = codes[j];
    // Below pitch 4 one-unit moves are kept and just zero moves go. If a dropped move carried the
    // vertex code, the move before it takes that code, since it ends at the same place.
    if (pitch < 4) {
      if (!zero) {
        moves[kept] = m;
        codes[kept] = code;
        ++kept;
      } else if (code == kPointCodeVertex) {
        if (kept == 0) return kKernelInvalidInput;
        codes[kept - 1] = kPointCodeVertex;
      }
      continue;
    }
    // Short means both components lie within -1 to 1, zero included: (1,1) is short, (2,0) is not.
    const bool isShort = m.x > -2 && m.x < 2 && m.y > -2 && m.y < 2;
    if (!isShort) {
      moves[kept] = m;
      codes[kept] = code;
      ++kept;
    } else if (kept > 0 && codes[kept - 1] != kPointCodeVertex) {
      // The short move is folded into its predecessor, which takes over its code: (5,0) with code
      // 3 and (1,0) with code 0 become (6,0) with code 0. A predecessor ending on a vertex is
      // excluded, as merging would pull its needle point off the vertex.
      moves[kept - 1].x += m.x;  // positions were checked, so no overflow
      moves[kept - 1].y += m.y;
      codes[kept - 1] = code;
    } else if (!zero && code == kPointCodeVertex) {
      // A short move from a vertex or the start that itself ends on a vertex stays separate, so
      // both needle points survive.
      moves[kept] = m;
      codes[kept] = code;
      ++kept;
    } else {
      return kKernelInvalidInput;
    }
  }
  *count = kept;
  return kept == 0 ? kKernelInvalidInput : kKernelOk;
}
