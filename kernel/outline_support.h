// Small helpers shared by the fill, two-outline, split, hit-test and offset
// code: conversion between relative and absolute point lists, distances and
// 64-bit vector products, and a work buffer on the C allocator that frees
// itself on every return path.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "kernel/kernel_types.h"

namespace sq5 {

// Relative list (element 0 absolute, then moves) to absolute positions.
// src and dst may be the same array.
inline void RelativeToAbsolute(int n, const IntPoint* src, IntPoint* dst) {
  int64_t x = 0;
  int64_t y = 0;
  for (int i = 0; i < n; ++i) {
    x += src[i].x;
    y += src[i].y;
    dst[i].x = static_cast<int32_t>(x);
    dst[i].y = static_cast<int32_t>(y);
  }
}

// Absolute positions to a relative list; src and dst may be the same array.
inline void AbsoluteToRelative(int n, const IntPoint* src, IntPoint* dst) {
  IntPoint prev{0, 0};
  for (int i = 0; i < n; ++i) {
    IntPoint cur = src[i];
    dst[i].x = static_cast<int32_t>(static_cast<int64_t>(cur.x) - prev.x);
    dst[i].y = static_cast<int32_t>(static_cast<int64_t>(cur.y) - prev.y);
    prev = cur;
  }
}

// True when every running position of a relative list stays in range (so
// that the absolute conversion cannot overflow).
inline bool RelativeListInRange(int n, const IntPoint* list) {
  int64_t x = 0;
  int64_t y = 0;
  for (int i = 0; i < n; ++i) {
    x += list[i].x;
    y += list[i].y;
    if (x > kCoordLimit || x < -kCoordLimit || y > kCoordLimit || y < -kCoordLimit) return false;
  }
  return true;
}

inline bool PointInRange(IntPoint p) {
  return p.x <= kCoordLimit && p.x >= -kCoordLimit && p.y <= kCoordLimit && p.y >= -kCoordLimit;
}

inline double PointDistance(IntPoint a, IntPoint b) {
  double dx = static_cast<double>(b.x) - a.x;
  double dy = static_cast<double>(b.y) - a.y;
  return std::sqrt(dx * dx + dy * dy);
}

inline double RealDistance(RealPoint a, RealPoint b) {
  return std::sqrt((b.x - a.x) * (b.x - a.x) + (b.y - a.y) * (b.y - a.y));
}

// Checks a segment list against the point count: known kinds, a first
// segment of at least one point, no negative spans, spans adding up to n.
inline bool ShapeSegmentsValid(int n, int segCount, const ShapeSegment* segs) {
  if (segCount < 1 || !segs) return false;
  int64_t total = 0;
  for (int i = 0; i < segCount; ++i) {
    int k = segs[i].kind;
    if (k != kSegmentPolyline && k != kSegmentArc && k != kSegmentSpline) return false;
    if (segs[i].count < (i == 0 ? 1 : 0)) return false;
    total += segs[i].count;
  }
  return total == n;
}

// Dot and cross products of the vectors (a - o) and (b - o) in 64 bits.
inline int64_t Dot64(IntPoint o, IntPoint a, IntPoint b) {
  return (static_cast<int64_t>(a.x) - o.x) * (static_cast<int64_t>(b.x) - o.x) +
         (static_cast<int64_t>(a.y) - o.y) * (static_cast<int64_t>(b.y) - o.y);
}
inline int64_t Cross64(IntPoint o, IntPoint a, IntPoint b) {
  return (static_cast<int64_t>(a.x) - o.x) * (static_cast<int64_t>(b.y) - o.y) -
         (static_cast<int64_t>(a.y) - o.y) * (static_cast<int64_t>(b.x) - o.x);
}

// A typed work array on the C allocator. Release() hands the array over.
template <typename T>
class WorkArray {
 public:
  WorkArray() = default;
  explicit WorkArray(int64_t n) { Allocate(n); }
  WorkArray(const WorkArray&) = delete;
  WorkArray& operator=(const WorkArray&) = delete;
  ~WorkArray() { std::free(data_); }

  // Allocates room for n elements (at least one); false when it fails.
  bool Allocate(int64_t n) {
    std::free(data_);
    size_ = 0;
    if (n < 1) n = 1;
    data_ = static_cast<T*>(std::malloc(static_cast<size_t>(n) * sizeof(T)));
    if (data_) size_ = n;
    return data_ != nullptr;
  }
  // Grows to at least n elements, keeping the contents; false when it fails.
  bool Reserve(int64_t n) {
    if (n <= size_) return true;
    int64_t want = size_ * 2 > n ? size_ * 2 : n;
    T* p = static_cast<T*>(std::realloc(data_, static_cast<size_t>(want) * sizeof(T)));
    if (!p) return false;
    data_ = p;
    size_ = want;
    return true;
  }
  T* Release() {
    T* p = data_;
    data_ = nullptr;
    size_ = 0;
    return p;
  }
  T* get() const { return data_; }
  int64_t size() const { return size_; }
  T& operator[](int64_t i) const { return data_[i]; }
  explicit operator bool() const { return data_ != nullptr; }

 private:
  T* data_ = nullptr;
  int64_t size_ = 0;
};

}  // namespace sq5
