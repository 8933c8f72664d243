// The polyline the view draws for a spline.
#include <cmath>

#include "kernel/extents.h"
#include "kernel/kernel_work.h"
#include "kernel/primitives.h"
#include "kernel/splines.h"

using sq5::outline::Buffer;

namespace {

// Builds the polyline drawn for a spline. Both public functions end in Approximate, which cuts the
// run list at its corner marks, derives tangents from each run and then samples Hermite segments
// between the matching positions. Runs and tangents may thus come from one list and the drawn
// points from another, as long as both hold n entries, because the same run indices address both.
// The count is stored only on success, while out may already hold points when an error is
// returned.
KernelResult Approximate(int n, const IntPoint* positions, const IntPoint* runList,
                         int capacity, int* count, IntPoint* out) {
  if (n < 1) return kKernelInvalidInput;
  // A capacity of 0 or 1 would make the divisor capacity / 2 below zero-valued.
  if (capacity < 2) return kKernelTooManyPoints;
  Buffer<IntPoint> copy;
  if (!copy.Allocate(n)) return kKernelNoMemory;
  // The run finder works on a copy, so runList stays intact for the tangent offsets below.
  for (int i = 0; i < n; ++i) copy[i] = runList[i];
  int runCount = 0;
  int* rf = nullptr;
  int* rl = nullptr;
  const KernelResult rr = FindSplineRunsAbs(n, copy.get(), &runCount, &rf, &rl);
  if (rr != kKernelOk) return rr;
  Buffer<int> firsts, lasts;
  firsts.Adopt(rf, runCount);
  lasts.Adopt(rl, runCount);
  const double length = GetPolylineLength(n, positions);
  // Aims at about half the capacity, leaving room for segments that round their sample count up:
  // length 10000 with capacity 200 gives step 100.
  double step = std::trunc(length / (capacity / 2));
  if (!(step >= 5.0)) step = 5.0;
  if (step > 1e9) step = 1e9;
  Buffer<IntPoint> posOffsets, runOffsets;
  Buffer<RealPoint> tangents;
  if (!posOffsets.Allocate(n) || !runOffsets.Allocate(n) ||
      !tangents.Allocate(static_cast<int64_t>(n) + 1)) {
    return kKernelNoMemory;
  }
  int written = 0;
  // Segments yield their end points but not their starts, so the first position is written here.
  out[written++] = positions[0];
  for (int r = 0; r < runCount; ++r) {
    const int f = firsts[r], l = lasts[r];
    // A run of one point has no segment, and ComputeSplineTangents rejects m = 0.
    if (l <= f) continue;
    const int m = l - f;
    for (int k = 0; k < m; ++k) {
      posOffsets[k] = sq5::outline::Sub(positions[f + 1 + k], positions[f]);
      runOffsets[k] = sq5::outline::Sub(runList[f + 1 + k], runList[f]);
    }
    const KernelResult rt = ComputeSplineTangents(m, runOffsets.get(), tangents.get());
    if (rt != kKernelOk) return rt;
    // Positions between the run's points, tangents of the run list.
    const KernelResult rs = ForEachSplineSegment<IntPoint>(
        m, posOffsets.get(), tangents.get(), step,
        [&](int, IntPoint from, const IntPoint* samples, int c) {
          for (int j = 0; j < c; ++j) {
            // One slot always stays unused: capacity 10 admits at most 9 points.
            if (written + 1 >= capacity) return kKernelTooManyPoints;
            out[written++] =
                sq5::outline::MakePoint64(int64_t{samples[j].x} + from.x + positions[f].x,
                                          int64_t{samples[j].y} + from.y + positions[f].y);
          }
          return kKernelOk;
        });
    if (rs != kKernelOk) return rs;
  }
  *count = written;
  return kKernelOk;
}

}  // namespace

KernelResult ApproximateSpline(int n, const IntPoint* /*first*/, const IntPoint* second,
                               int capacity, double /*scale*/, int* count, IntPoint* out) {
  return Approximate(n, second, second, capacity, count, out);
}

KernelResult ApproximateSplineOnPoints(int n, const IntPoint* first, const IntPoint* second,
                                       int capacity, double /*scale*/, int* count,
                                       IntPoint* out) {
  return Approximate(n, first, second, capacity, count, out);
}
