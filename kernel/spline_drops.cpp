// Needle drops along splines, run by run between corner marks.
#include "kernel/spline_drops.h"

#include <cmath>

#include "kernel/kernel_work.h"
#include "kernel/needle_drops.h"
#include "kernel/splines.h"

using sq5::outline::Buffer;
using sq5::outline::Length;

namespace {

// Fine samples of one spline run (m points starting at first) as real
// offsets from the run's first point. Returns the sample count in *count.
KernelResult SampleRunFinely(const IntPoint* points, int first, int last, IntPoint* offsets,
                             RealPoint* tangents, Buffer<RealPoint>& samples, int* count) {
  const int n = last - first;  // offsets after the run's first point
  int64_t x = 0, y = 0;
  double chords = 0.0;
  for (int k = 0; k < n; ++k) {
    // The list holds moves, so running sums turn them into offsets from the run's first point, as
    // the tangent solver expects. The 64-bit sums keep long runs from overflowing before
    // MakePoint64.
    x += points[first + 1 + k].x;
    y += points[first + 1 + k].y;
    offsets[k] = sq5::outline::MakePoint64(x, y);
    chords += Length(points[first + 1 + k]);
  }
  // At step 1.0 a segment yields its rounded chord length in samples. Moves inside a run are at
  // least 2 units long, so rounding adds far less than half: chords summing to 100 allow 150
  // samples.
  const double limitD = std::trunc(chords * 1.5);
  // The negated comparison also rejects NaN, and it keeps the cast to int in range.
  if (!(limitD < 16.0e6)) return kKernelTooManyPoints;  // beyond any coordinate range
  const int limit = static_cast<int>(limitD);
  if (!samples.Allocate(static_cast<int64_t>(limit) + 1)) return kKernelNoMemory;
  const KernelResult rt = ComputeSplineTangents(n, offsets, tangents);
  if (rt != kKernelOk) return rt;
  int total = 0;
  const KernelResult rs = ForEachSplineSegment<RealPoint>(
      n, offsets, tangents, 1.0, [&](int, IntPoint from, const RealPoint* seg, int c) {
        for (int i = 0; i < c; ++i) {
          if (total >= limit) return kKernelTooManyPoints;
          // Each sample is relative to its segment's start, so adding from makes it relative to
          // the run's first point.
          samples[total++] = RealPoint{from.x + seg[i].x, from.y + seg[i].y};
        }
        return kKernelOk;
      });
  if (rs != kKernelOk) return rs;
  *count = total;
  return kKernelOk;
}

}  // namespace

KernelResult GenerateSplineNeedleDrops(const double* pitch, int count, const IntPoint* points,
                                       int capacity, int* outCount, IntPoint* out, int* codes,
                                       int divisionMode, int divisionCount) {
  // Option 0 lets the pitch alone choose the stepper.
  return GenerateSplineNeedleDropsEx(pitch, count, points, capacity, outCount, out, codes,
                                     divisionMode, divisionCount, 0);
}

KernelResult GenerateSplineNeedleDropsEx(const double* pitch, int count,
                                         const IntPoint* points, int capacity, int* outCount,
                                         IntPoint* out, int* codes, int divisionMode,
                                         int divisionCount, int option) {
  if (!sq5::outline::PitchUsable(*pitch)) return kKernelInvalidInput;
  sq5::outline::SplineRuns runs;
  const KernelResult rr = sq5::outline::FindRunsInto(FindSplineRuns, count, points, &runs);
  if (rr != kKernelOk) return rr;
  const int runCount = runs.count;
  const Buffer<int>& firsts = runs.firsts;
  const Buffer<int>& lasts = runs.lasts;
  Buffer<RealPoint> tangents;
  Buffer<IntPoint> offsets;
  // Sized for the whole list, so every run can reuse the same two buffers.
  if (!tangents.Allocate(static_cast<int64_t>(count) + 1) ||
      !offsets.Allocate(static_cast<int64_t>(count) + 1)) {
    return kKernelNoMemory;
  }
  // With option 0, a pitch of 2.0 still truncates, while 2.1 takes the carrying stepper.
  const bool truncating = option == 1 || *pitch <= 2.0;
  int written = 0;
  int reached = 0;  // index of the last point the needle path has reached
  for (int r = 0; r < runCount; ++r) {
    // Single-point runs lie between adjacent corner marks and give no drops. Since reached is not
    // advanced here, their moves go into the next run's gap: with runs 0-2, 3-3 and 4-6, the third
    // run's gap covers moves 3 and 4.
    if (lasts[r] <= firsts[r]) continue;
    // The corner-mark moves since the previous run are stitched together
    // with the run's first move, so the needle path keeps to the shape.
    const IntPoint gap = sq5::outline::MoveSum(points, reached + 1, firsts[r]);
    reached = lasts[r];
    Buffer<RealPoint> samples;
    int sampleCount = 0;
    KernelResult rs = SampleRunFinely(points, firsts[r], lasts[r], offsets.get(), tangents.get(),
                                      samples, &sampleCount);
    // On failure the caller still gets the number of drops from the earlier runs, but codes has
    // not been filled yet.
    if (rs != kKernelOk) {
      *outCount = written;
      return rs;
    }
    int k = 0;
    // Each run appends behind the previous ones and may use only the capacity they left.
    rs = truncating ? StepAlongRealPath(sampleCount, samples.get(), pitch, capacity - written,
                                        divisionMode, divisionCount, out + written, &k)
                    : StepAlongRealPathCarry(sampleCount, samples.get(), *pitch,
                                             capacity - written, divisionMode, divisionCount,
                                             out + written, &k);
    if (rs != kKernelOk) {
      *outCount = written;
      return rs;
    }
    // Only the run's first drop takes the gap. The drops are moves, so shifting one shifts
    // everything after it.
    if (k > 0) out[written] = sq5::outline::Add(out[written], gap);
    written += k;
  }
  // No later run can carry these moves, so the last drop absorbs them. Without any drop there is
  // nothing to add them to.
  if (written > 0) {  // corner marks after the last run
    const IntPoint tail = sq5::outline::MoveSum(points, reached + 1, count - 1);
    out[written - 1] = sq5::outline::Add(out[written - 1], tail);
  }
  // Only the final drop gets the vertex code; run ends in between get 1 like the rest.
  for (int j = 0; j < written; ++j) codes[j] = j + 1 < written ? 1 : kPointCodeVertex;
  *outCount = written;
  // The count is passed by pointer along with the moves and codes, so it has to be stored before
  // this call.
  return NormalizeNeedleMoves(points[0].x, points[0].y, sq5::TruncatedPitch(*pitch), outCount,
                              out, 1, codes);
}
