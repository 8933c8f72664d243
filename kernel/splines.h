// Spline model shared by every spline operation: runs between corner marks,
// natural cubic tangents with chord-length parameterisation, Hermite segment
// sampling, run extents and the polyline the view draws for a spline.
//
// A corner mark is a move with both components of absolute value at most 1.
#pragma once

#include <cstdlib>

#include "kernel/kernel_types.h"

// Cuts a relative list into runs at corner marks. *firsts and *lasts are
// allocated with malloc (the caller frees them). Returns 0, 3, or 10 when
// fewer than two points lie outside corner marks.
KernelResult FindSplineRuns(int count, const IntPoint* points, int* runCount, int** firsts,
                            int** lasts);

// Tangents (n + 1 entries) of a run given by n >= 1 offsets from its first
// point. Returns 0, 3, or 2 when two consecutive points coincide.
KernelResult ComputeSplineTangents(int n, const IntPoint* offsets, RealPoint* tangents);

// Tangent at offset i of a run (i = -1 for the run's first point).
void GetSplineTangent(int i, RealPoint* out, int n, const RealPoint* tangents);

// Samples one Hermite segment from p0 to p1 at the step; *samples (malloc,
// sampleCount + 1 entries, caller frees) holds offsets from p0, the last
// exactly p1 - p0. Returns 0, 3, or 10 for a chord longer than the diagonal
// of the data range.
KernelResult SampleHermiteSegment(const IntPoint* p0, const IntPoint* p1, const RealPoint* t0,
                                  const RealPoint* t1, const double* step, IntPoint** samples,
                                  int* sampleCount);
KernelResult SampleHermiteSegmentReal(const IntPoint* p0, const IntPoint* p1,
                                      const RealPoint* t0, const RealPoint* t1,
                                      const double* step, RealPoint** samples,
                                      int* sampleCount);

// SampleHermiteSegment or SampleHermiteSegmentReal by the sample type.
inline KernelResult SampleHermite(const IntPoint* p0, const IntPoint* p1, const RealPoint* t0,
                                  const RealPoint* t1, const double* step, IntPoint** samples,
                                  int* sampleCount) {
  return SampleHermiteSegment(p0, p1, t0, t1, step, samples, sampleCount);
}
inline KernelResult SampleHermite(const IntPoint* p0, const IntPoint* p1, const RealPoint* t0,
                                  const RealPoint* t1, const double* step, RealPoint** samples,
                                  int* sampleCount) {
  return SampleHermiteSegmentReal(p0, p1, t0, t1, step, samples, sampleCount);
}

// Samples the Hermite segments of one run, given by n offsets from its first
// point and its n + 1 tangents (ComputeSplineTangents), at step, in the
// Sample type (IntPoint or RealPoint). visit(k, from, samples, count) gets
// segment k, its start (the origin or offsets[k - 1]) and count samples as
// offsets from that start, the last being offsets[k] - from. The first
// result other than 0, of the sampler or of visit, ends the walk and is
// returned.
template <class Sample, class Visit>
KernelResult ForEachSplineSegment(int n, const IntPoint* offsets, const RealPoint* tangents,
                                  double step, Visit&& visit) {
  IntPoint from{0, 0};
  for (int k = 0; k < n; ++k) {
    RealPoint t0, t1;
    GetSplineTangent(k - 1, &t0, n, tangents);
    GetSplineTangent(k, &t1, n, tangents);
    Sample* samples = nullptr;
    int count = 0;
    KernelResult result = SampleHermite(&from, &offsets[k], &t0, &t1, &step, &samples, &count);
    if (result == kKernelOk) result = visit(k, from, static_cast<const Sample*>(samples), count);
    std::free(samples);
    if (result != kKernelOk) return result;
    from = offsets[k];
  }
  return kKernelOk;
}

// Box, relative to the run's first point, of the run sampled at 1.0.
KernelResult GetSplineRunExtent(int n, const IntPoint* offsets, int* maxX, int* minX,
                                int* maxY, int* minY);

// Drawing polyline of a spline. Both lists are absolute and of length n:
// ApproximateSplineOnPoints takes positions from `first` and runs/tangents
// from `second`; ApproximateSpline takes everything from `second`. out holds
// capacity points. Returns 0, 3, 4 or a spline helper's result.
KernelResult ApproximateSpline(int n, const IntPoint* first, const IntPoint* second,
                               int capacity, double scale, int* count, IntPoint* out);
KernelResult ApproximateSplineOnPoints(int n, const IntPoint* first, const IntPoint* second,
                                       int capacity, double scale, int* count, IntPoint* out);

// Frees the work arrays of the spline drawing functions (null is fine).
void FreeSplineBuffers(void* tangents, void* copy, void* firsts, void* lasts);
