// Internal helpers of the outline kernel: work buffers on the C allocator that
// free themselves on every return path, relative/absolute conversions, and
// 64-bit safe narrowing of computed coordinates.
#pragma once

#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "kernel/kernel_types.h"

namespace sq5::outline {

// A typed buffer from malloc. Release() hands it over to a caller who frees
// it with free().
template <typename T>
class Buffer {
 public:
  Buffer() = default;
  Buffer(const Buffer&) = delete;
  Buffer& operator=(const Buffer&) = delete;
  ~Buffer() { std::free(data_); }

  // Room for n elements (at least one); false when n is unreasonable or the
  // allocation fails.
  bool Allocate(int64_t n) {
    std::free(data_);
    data_ = nullptr;
    size_ = 0;
    if (n < 1) n = 1;
    // No work array of the kernel legitimately needs more than 512 MB; a
    // larger request comes from coordinates far outside the data range and
    // is refused like a failed allocation.
    if (n > (int64_t{1} << 29) / static_cast<int64_t>(sizeof(T))) return false;
    data_ = static_cast<T*>(std::malloc(static_cast<size_t>(n) * sizeof(T)));
    if (data_ != nullptr) size_ = n;
    return data_ != nullptr;
  }
  // Takes ownership of an array from malloc.
  void Adopt(T* p, int64_t n) {
    std::free(data_);
    data_ = p;
    size_ = n;
  }
  T* Release() {
    T* p = data_;
    data_ = nullptr;
    size_ = 0;
    return p;
  }
  void Reset() { Adopt(nullptr, 0); }
  T* get() const { return data_; }
  int64_t size() const { return size_; }
  T& operator[](int64_t i) const { return data_[i]; }

 private:
  T* data_ = nullptr;
  int64_t size_ = 0;
};

// The corner-mark runs of a spline (first and last point of each), owning
// the arrays that the run finders hand out.
struct SplineRuns {
  int count = 0;
  Buffer<int> firsts, lasts;
};

using SplineRunFinder = KernelResult (*)(int count, const IntPoint* points, int* runCount,
                                         int** firsts, int** lasts);

// Runs `find` (the relative or the absolute run finder) into `runs`.
inline KernelResult FindRunsInto(SplineRunFinder find, int count, const IntPoint* points,
                                 SplineRuns* runs) {
  int* firsts = nullptr;
  int* lasts = nullptr;
  const KernelResult result = find(count, points, &runs->count, &firsts, &lasts);
  if (result != kKernelOk) return result;
  runs->firsts.Adopt(firsts, runs->count);
  runs->lasts.Adopt(lasts, runs->count);
  return kKernelOk;
}

// Saturating narrowing to int32; values this large are out of the data range
// and are refused by the range checks that follow.
inline int32_t Clamp32(int64_t v) {
  if (v > INT32_MAX) return INT32_MAX;
  if (v < INT32_MIN) return INT32_MIN;
  return static_cast<int32_t>(v);
}

inline IntPoint MakePoint64(int64_t x, int64_t y) { return IntPoint{Clamp32(x), Clamp32(y)}; }

inline IntPoint Sub(IntPoint a, IntPoint b) {
  return MakePoint64(static_cast<int64_t>(a.x) - b.x, static_cast<int64_t>(a.y) - b.y);
}
inline IntPoint Add(IntPoint a, IntPoint b) {
  return MakePoint64(static_cast<int64_t>(a.x) + b.x, static_cast<int64_t>(a.y) + b.y);
}

inline bool InRange64(int64_t x, int64_t y) {
  return x <= kCoordLimit && x >= -kCoordLimit && y <= kCoordLimit && y >= -kCoordLimit;
}

// Relative list to absolute positions; false (dst partly written) when a
// running position leaves the coordinate range.
inline bool ToAbsolute(int n, const IntPoint* src, IntPoint* dst) {
  int64_t x = 0, y = 0;
  for (int i = 0; i < n; ++i) {
    x += src[i].x;
    y += src[i].y;
    if (!InRange64(x, y)) return false;
    dst[i] = IntPoint{static_cast<int32_t>(x), static_cast<int32_t>(y)};
  }
  return true;
}

// Absolute positions to a relative list; src and dst may be the same array.
inline void ToRelative(int n, const IntPoint* src, IntPoint* dst) {
  IntPoint prev{0, 0};
  for (int i = 0; i < n; ++i) {
    const IntPoint cur = src[i];
    dst[i] = Sub(cur, prev);
    prev = cur;
  }
}

inline double Length(double x, double y) { return std::sqrt(x * x + y * y); }
inline double Length(IntPoint p) { return Length(static_cast<double>(p.x), p.y); }

// True for a finite positive pitch.
inline bool PitchUsable(double p) { return std::isfinite(p) && p > 0.0; }

}  // namespace sq5::outline

namespace sq5::outline {

// True when every running position of a relative list is in range.
inline bool RelativeInRange(int n, const IntPoint* list) {
  int64_t x = 0, y = 0;
  for (int i = 0; i < n; ++i) {
    x += list[i].x;
    y += list[i].y;
    if (!InRange64(x, y)) return false;
  }
  return true;
}

// Sum of the moves list[from] .. list[to] (inclusive; empty when to < from).
inline IntPoint MoveSum(const IntPoint* list, int from, int to) {
  int64_t x = 0, y = 0;
  for (int j = from; j <= to; ++j) {
    x += list[j].x;
    y += list[j].y;
  }
  return MakePoint64(x, y);
}

// Walks the segments of a compound curve given as count absolute points:
// visit(kind, m, points) gets each segment's kind and its m points, the
// first of them the previous segment's last. The first result other than 0
// of visit ends the walk and is returned; 10 for a segment whose span lies
// outside the list.
template <class Visit>
KernelResult ForEachCompoundSegment(int count, const IntPoint* points, int segmentCount,
                                    const ShapeSegment* segments, Visit&& visit) {
  int64_t first = 0;  // index of the segment's first point
  for (int s = 0; s < segmentCount; ++s) {
    const int64_t span = s == 0 ? segments[s].count : int64_t{segments[s].count} + 1;
    if (span < 1 || first + span > count) return kKernelInvalidInput;
    const KernelResult result = visit(segments[s].kind, static_cast<int>(span), points + first);
    if (result != kKernelOk) return result;
    first += span - 1;
  }
  return kKernelOk;
}

}  // namespace sq5::outline
