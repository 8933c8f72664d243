// The summary of an element's display points against its points
// (sq5::LoadedDisplaySummary), taken as a load reads each element
// (app/document_check.cpp) and for the check of a whole pattern's display
// points (app/derived_values.cpp). Inline: a load sums up every element of
// a large pattern in the same pass as its checks.
#pragma once

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <type_traits>
#include <vector>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include "app/document.h"
#include "app/document_check.h"
#include "app/stored_ranges.h"
#include "kernel/step_reach.h"

namespace sq5::display_summary {

// Finds the summaries of a list's elements among summaries taken in load
// order, `from` being where those of the elements the list itself read
// begin: the list's elements read before (others referred to them first)
// and those it read each come in the list's order, mostly. An element found
// in neither place has no summary (null): it is read from its arrays.
template <class Summary, class Key>
class SummariesInListOrder {
 public:
  SummariesInListOrder(const std::vector<Summary>& taken, size_t from, Key key)
      : taken_(taken), before_(0), beforeEnd_(std::min(from, taken.size())), own_(beforeEnd_), key_(key) {}
  const Summary* Find(const void* element) {
    if (own_ < taken_.size() && key_(taken_[own_]) == element) return &taken_[own_++];
    if (before_ < beforeEnd_ && key_(taken_[before_]) == element) return &taken_[before_++];
    return nullptr;
  }

 private:
  const std::vector<Summary>& taken_;
  size_t before_, beforeEnd_, own_;
  Key key_;
};

// --- values derived from others --------------------------------------------

// Calls f(display point, absolute x, absolute y) for every point of one
// element that has a display point: shape points (their list is
// relative), point-shape points, and needle drops (an element's start point
// plus its steps 1 to i). The display point is handed over as the element
// holds it: changeable when the element is.
template <class E, class F>
void ForEachDisplayedOf(E& e, F&& f) {
  using Plain = std::remove_const_t<E>;
  const size_t n = std::min(e.displayPoints.size(), [&] {
    if constexpr (std::is_same_v<Plain, CSewing>) return e.steps.size();
    else return e.points.size();
  }());
  if constexpr (std::is_same_v<Plain, CShape>) {
    int64_t x = 0, y = 0;
    for (size_t i = 0; i < n; ++i) {
      x = i == 0 ? e.points[0].x : x + e.points[i].x;
      y = i == 0 ? e.points[0].y : y + e.points[i].y;
      f(e.displayPoints[i], x, y);
    }
  } else if constexpr (std::is_same_v<Plain, CPntShape>) {
    for (size_t i = 0; i < n; ++i) f(e.displayPoints[i], e.points[i].x, e.points[i].y);
  } else {
    static_assert(std::is_same_v<Plain, CSewing>);
    int64_t x = e.startPoint.x, y = e.startPoint.y;
    for (size_t i = 0; i < n; ++i) {
      if (i > 0) {
        x += e.steps[i].x;
        y += e.steps[i].y;
      }
      f(e.displayPoints[i], x, y);
    }
  }
}

// The same for every element of a document: shapes, point shapes, sewing
// elements, in list order.
template <class Doc, class F>
void ForEachDisplayed(Doc& doc, F&& f) {
  for (auto* e : doc.shapeList) ForEachDisplayedOf(*e, f);
  for (auto* e : doc.pointShapeList) ForEachDisplayedOf(*e, f);
  for (auto* e : doc.sewingList) ForEachDisplayedOf(*e, f);
}

// The farthest coordinate from zero and its display value, the first of
// several as far: the coordinates in point order, x before y.
struct FarPoint {
  int64_t far = 0;
  int32_t display = 0;
  void Take(int64_t at, int32_t shown) {
    if (std::llabs(at) > std::llabs(far)) far = at, display = shown;
  }
};

template <class E>
FarPoint FarOf(const E& e) {
  FarPoint far;
  ForEachDisplayedOf(e, [&](IntPoint d, int64_t x, int64_t y) {
    far.Take(x, d.x);
    far.Take(y, d.y);
  });
  return far;
}

// A summary's reach: a distance from zero held to 32 bits.
inline uint32_t HeldReach(uint64_t reach) {
  return static_cast<uint32_t>(std::min<uint64_t>(reach, UINT32_MAX));
}

template <class E>
void TakeReach(const E& e, LoadedDisplaySummary& s) {
  s.reach = HeldReach(uint64_t(std::llabs(FarOf(e).far)));
}

// The pass of SummarizeDisplay over the coordinates `from` to `to`: their
// smallest and largest display value, and whether a display value differs
// from its point's (`steps`: the point is the step from the display value
// two coordinates before). Compiled for the processor's widest vectors.
[[gnu::always_inline]] inline void DisplayPassOf(const int32_t* d, const int32_t* p, size_t from,
                                                 size_t to, bool steps, int32_t& lowOut,
                                                 int32_t& highOut, uint32_t& differOut) {
  int32_t low = lowOut, high = highOut;
  uint32_t differ = differOut;
  if (!steps) {
    for (size_t k = from; k < to; ++k) {
      low = std::min(low, d[k]);
      high = std::max(high, d[k]);
      differ |= uint32_t(d[k]) ^ uint32_t(p[k]);
    }
  } else {
    for (size_t k = from; k < to; ++k) {
      low = std::min(low, d[k]);
      high = std::max(high, d[k]);
      differ |= ((uint32_t(d[k]) - uint32_t(d[k - 2])) ^ uint32_t(p[k])) | uint32_t(p[k] == INT32_MIN);
    }
  }
  lowOut = low;
  highOut = high;
  differOut = differ;
}

inline __attribute__((target("avx2"))) void DisplayPassAvx2(const int32_t* d, const int32_t* p,
                                                            size_t from, size_t to, bool steps,
                                                            int32_t& low, int32_t& high, uint32_t& differ) {
  DisplayPassOf(d, p, from, to, steps, low, high, differ);
}

// (Inline: most elements of a plot have a few points, which cost less than
// the call.)
[[gnu::always_inline]] inline void DisplayPass(const int32_t* d, const int32_t* p, size_t from,
                                               size_t to, bool steps, int32_t& low, int32_t& high,
                                               uint32_t& differ) {
  if (to - from >= 16 && ProcessorHasAvx2()) return DisplayPassAvx2(d, p, from, to, steps, low, high, differ);
  DisplayPassOf(d, p, from, to, steps, low, high, differ);
}

// Each axis's smallest and largest display value, gathered by the pass of
// a sewing element's display points when its steps' reach is taken from
// them (LoadedDisplaySummaries::AddSewing).
struct AxisRanges {
  int32_t low[2] = {0, 0}, high[2] = {0, 0};  // [0] x, [1] y
  bool taken = false;
};

#if defined(__x86_64__)
// DisplayPass over steps (`from` >= 2, both even) with the smallest and
// largest value kept for each axis: a vector's even lanes are x, its odd
// lanes y.
inline __attribute__((target("avx2"))) void DisplayPassByAxisAvx2(const int32_t* d, const int32_t* p,
                                                                  size_t from, size_t to, AxisRanges& r,
                                                                  uint32_t& differ) {
  __m256i low = _mm256_set_epi32(r.low[1], r.low[0], r.low[1], r.low[0], r.low[1], r.low[0],
                                 r.low[1], r.low[0]);
  __m256i high = _mm256_set_epi32(r.high[1], r.high[0], r.high[1], r.high[0], r.high[1],
                                  r.high[0], r.high[1], r.high[0]);
  __m256i misfit = _mm256_setzero_si256();
  const __m256i wrapped = _mm256_set1_epi32(INT32_MIN);
  size_t k = from;
  for (; k + 8 <= to; k += 8) {
    const __m256i shown = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(d + k));
    const __m256i before = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(d + k - 2));
    const __m256i step = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + k));
    low = _mm256_min_epi32(low, shown);
    high = _mm256_max_epi32(high, shown);
    misfit = _mm256_or_si256(
        misfit, _mm256_or_si256(_mm256_xor_si256(_mm256_sub_epi32(shown, before), step),
                                _mm256_cmpeq_epi32(step, wrapped)));
  }
  alignas(32) int32_t lows[8], highs[8], misfits[8];
  _mm256_store_si256(reinterpret_cast<__m256i*>(lows), low);
  _mm256_store_si256(reinterpret_cast<__m256i*>(highs), high);
  _mm256_store_si256(reinterpret_cast<__m256i*>(misfits), misfit);
  for (int i = 0; i < 8; ++i) {
    r.low[i & 1] = std::min(r.low[i & 1], lows[i]);
    r.high[i & 1] = std::max(r.high[i & 1], highs[i]);
    differ |= uint32_t(misfits[i]);
  }
  for (; k < to; ++k) {
    r.low[k & 1] = std::min(r.low[k & 1], d[k]);
    r.high[k & 1] = std::max(r.high[k & 1], d[k]);
    differ |= ((uint32_t(d[k]) - uint32_t(d[k - 2])) ^ uint32_t(p[k])) | uint32_t(p[k] == INT32_MIN);
  }
}
#endif

// The summary of n display points `d` of points given as `p`: absolute
// ones (point shapes), or `first` followed by the steps p[1] to p[n-1]
// (shapes, whose p[0] is `first`, and sewing elements from their start).
// The loops run over the coordinates as 32-bit values, several at a time.
// `axes` (steps only): each axis's range besides, where the processor takes
// it in the same pass (axes->taken).
inline LoadedDisplaySummary SummarizeDisplay(const IntPoint* points, const IntPoint* display, size_t n,
                                      bool absolute, IntPoint first, AxisRanges* axes = nullptr) {
  static_assert(sizeof(IntPoint) == 2 * sizeof(int32_t));
  LoadedDisplaySummary s;
  if (n == 0) {
    s.form = LoadedDisplaySummary::kZero;
    return s;
  }
  const int32_t* d = &display[0].x;
  const int32_t* p = &points[0].x;
  const size_t m = 2 * n;
  // One pass over the coordinates gathers their smallest and largest value
  // (whether any lies outside the view's range or away from zero, and the
  // largest magnitude) and whether any display point differs from its
  // point. With every display value within the view's range (|d| <= 2^30),
  // a step equal to the difference of two display values in 32 bits is
  // equal to it in whole numbers unless it is -2^31 (the difference 2^31
  // wrapped), so the points walked from the first equal the display points.
  int32_t low = d[0], high = d[0];
  uint32_t differ = 0;
  if (absolute) {
    DisplayPass(d, p, 0, m, false, low, high, differ);
  } else {
    differ = (uint32_t(d[0]) ^ uint32_t(first.x)) | (uint32_t(d[1]) ^ uint32_t(first.y));
    low = std::min(low, d[1]);
    high = std::max(high, d[1]);
#if defined(__x86_64__)
    if (axes != nullptr && m - 2 >= 16 && ProcessorHasAvx2()) {
      *axes = AxisRanges{{d[0], d[1]}, {d[0], d[1]}, true};
      DisplayPassByAxisAvx2(d, p, 2, m, *axes, differ);
      low = std::min(axes->low[0], axes->low[1]);
      high = std::max(axes->high[0], axes->high[1]);
    } else {
      DisplayPass(d, p, 2, m, true, low, high, differ);
    }
#else
    (void)axes;
    DisplayPass(d, p, 2, m, true, low, high, differ);
#endif
  }
  const int64_t largest = std::max(int64_t{high}, -int64_t{low});
  const uint32_t outside = uint32_t(largest > sq5::kLargestViewValue);
  const bool any = low != 0 || high != 0;
  s.inView = outside == 0;
  if (!s.inView) return s;  // no zoom gives them
  if (!any) {
    s.form = LoadedDisplaySummary::kZero;
    return s;
  }
  if (differ != 0) return s;  // kOther: its reach is taken by the caller
  s.form = LoadedDisplaySummary::kSame;
  s.reach = HeldReach(uint64_t(largest));
  return s;
}

// The summary of an element whose `points` (absolute, or steps after the
// first from `first`) go with its display points; the far point taken from
// the element when the display points are of another form.
template <class Element, class Points>
LoadedDisplaySummary SummaryOfElement(const Element& e, const Points& points, bool absolute,
                                      IntPoint first, AxisRanges* axes = nullptr) {
  const size_t n = std::min(points.size(), e.displayPoints.size());
  LoadedDisplaySummary s =
      SummarizeDisplay(points.data(), e.displayPoints.data(), n, absolute, first, axes);
  if (s.inView && s.form == LoadedDisplaySummary::kOther) TakeReach(e, s);
  s.element = &e;
  return s;
}

inline LoadedDisplaySummary SummaryOf(const CShape& e) {
  return SummaryOfElement(e, e.points, false,
                          e.points.empty() || e.displayPoints.empty() ? IntPoint{0, 0} : e.points[0]);
}

inline LoadedDisplaySummary SummaryOf(const CPntShape& e) {
  return SummaryOfElement(e, e.points, true, IntPoint{0, 0});
}

inline LoadedDisplaySummary SummaryOf(const CSewing& e, AxisRanges* axes = nullptr) {
  return SummaryOfElement(e, e.steps, false, e.startPoint, axes);
}

// Whether one zoom gives every display point of `doc` (app/derived_values.cpp).
bool DisplayPointsOfOneZoom(const CVRD42KDoc& doc, const sq5::LoadedDisplaySummaries* loaded);
// Needle drops of every element but feeds.
int32_t DerivedStitchCount(const CVRD42KDoc& doc);
// The first sewing element whose start or end point is not where the steps
// of the sewing list put it, named; empty when there is none.
std::string FirstEndOffItsSteps(const CVRD42KDoc& doc);

}  // namespace sq5::display_summary
