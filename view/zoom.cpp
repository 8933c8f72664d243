#include "view/zoom.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>
#endif

#include "app/document.h"
#include "app/document_globals.h"
#include "app/editor_globals.h"
#include "app/image_layer.h"
#include "app/layers.h"
#include "kernel/rounding.h"
#include "kernel/step_reach.h"
#include "platform/state_reset.h"
#include "platform/task_pool.h"
#include "view/command_marks_restack.h"
#include "view/marks_points.h"
#include "view/tool_host.h"
#include "view/view_globals.h"

namespace sq5 {

ZoomPassState g_ZoomPassState;

namespace {

const StateReset kZoomPassReset("view/zoom pass", kStateOrderView,
                                [] { g_ZoomPassState = ZoomPassState{}; });

int ClientWidth() { return Provided<ToolHost>().ClientWidth(); }
int ClientHeight() { return Provided<ToolHost>().ClientHeight(); }
int ScrollBarExtent() { return Provided<ToolHost>().ScrollBarExtent(); }

CVRD42KDoc* EditDocument() {
  if (g_PreviewState != 0 && g_EditDoc != nullptr) return g_EditDoc;
  g_EditDoc = GetEditDoc();
  return g_EditDoc;
}

bool DocumentEmpty(const CVRD42KDoc* doc) {
  return doc == nullptr || (doc->shapeList.IsEmpty() &&
                            doc->sewingList.IsEmpty() &&
                            doc->pointShapeList.IsEmpty());
}

int Margin() { return g_Resolution > 0 ? 2000 / g_Resolution : 0; }

// Saturates a 64-bit intermediate into the int range: an edit area near
// the int limits (a damaged file) must not wrap its margins around.
int32_t Saturate(int64_t v) {
  return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
}

void SetExtentsFromMargins() {
  g_EditMarginMaxX = Saturate(int64_t{g_EditArea[2]} + 2000);
  g_EditMarginMaxY = Saturate(int64_t{g_EditArea[1]} + 2000);
  g_EditMarginMinX = Saturate(int64_t{g_EditArea[0]} - 2000);
  g_EditMarginMinY = Saturate(int64_t{g_EditArea[3]} - 2000);
  g_SewingAreaX = Saturate(std::abs(int64_t{g_EditMarginMaxX} - g_EditMarginMinX));
  g_SewingAreaY = Saturate(std::abs(int64_t{g_EditMarginMaxY} - g_EditMarginMinY));
  const int r = g_Resolution > 0 ? g_Resolution : 1;
  g_ViewMaxX = g_EditMarginMaxX / r;
  g_ViewMaxY = g_EditMarginMaxY / r;
  g_ViewMinX = g_EditMarginMinX / r;
  g_ViewMinY = g_EditMarginMinY / r;
}

void WidenToBounds(const IntPoint& upper, const IntPoint& lower) {
  g_ViewMaxX = std::max(g_ViewMaxX, upper.x);
  g_ViewMaxY = std::max(g_ViewMaxY, upper.y);
  g_ViewMinX = std::min(g_ViewMinX, lower.x);
  g_ViewMinY = std::min(g_ViewMinY, lower.y);
}

void SetSizeAndCentre(bool base) {
  g_ViewWidth = Saturate(std::abs(int64_t{g_ViewMaxX} - g_ViewMinX));
  g_ViewHeight = Saturate(std::abs(int64_t{g_ViewMaxY} - g_ViewMinY));
  if (base) {
    g_BaseViewWidth = g_ViewWidth;
    g_BaseViewHeight = g_ViewHeight;
  }
  g_ViewCentreX = static_cast<int>((int64_t{g_ViewMaxX} + g_ViewMinX) / 2);
  g_ViewCentreY = static_cast<int>((int64_t{g_ViewMaxY} + g_ViewMinY) / 2);
}

// The zoom that fits the extents into the canvas; an empty extent (no
// width or height at all) keeps the other direction's factor.
double FitZoom(double canvasW, double canvasH) {
  const double zx = g_ViewWidth > 0 ? canvasW / g_ViewWidth : 0.0;
  const double zy = g_ViewHeight > 0 ? canvasH / g_ViewHeight : 0.0;
  if (zx <= 0.0) return zy > 0.0 ? zy : 1.0;
  if (zy <= 0.0) return zx;
  return std::min(zx, zy);
}

IntPoint Zoomed(int64_t x, int64_t y) {
  return {RoundHalfAway(static_cast<double>(x) * g_Zoom),
          RoundHalfAway(static_cast<double>(y) * g_Zoom)};
}

}  // namespace

void DeviceToView(int px, int py, int* vx, int* vy) {
  *vx = g_ScrollPosX + g_ViewOffsetX + px - g_CanvasWidth / 2;
  *vy = g_CanvasHeight / 2 + g_ViewOffsetY - py - g_ScrollPosY;
}

void ViewToModel(int vx, int vy, int* x, int* y) {
  const double zoom = g_Zoom > 0.0 ? g_Zoom : 1.0;
  *x = RoundHalfAway(vx / zoom);
  *y = RoundHalfAway(vy / zoom);
}

void ModelToDevice(int x, int y, int* px, int* py) {
  const IntPoint v = Zoomed(x, y);
  *px = v.x - g_ScrollPosX - g_ViewOffsetX + g_CanvasWidth / 2;
  *py = g_CanvasHeight / 2 + g_ViewOffsetY - v.y - g_ScrollPosY;
}

}  // namespace sq5

using sq5::ClientHeight;
using sq5::ClientWidth;

void ResetCanvasToClient() {
  const int cw = ClientWidth();
  const int ch = ClientHeight();
  int width = cw;
  int height = ch;
  // A side where the client is smaller than the old canvas had a scroll
  // bar: its thickness is given back to the canvas.
  if (ch < g_CanvasHeight) width = cw + sq5::ScrollBarExtent();
  if (cw < g_CanvasWidth) height = ch + sq5::ScrollBarExtent();
  g_CanvasWidth = width;
  g_CanvasHeight = height;
  g_ScrollPosX = 0;
  g_ScrollPosY = 0;
}

void ComputeZoomFromCanvas() {
  // Also while a preview is shown: the previewed pattern is shown in this
  // view, whose scroll bars follow its canvas.
  sq5::Provided<sq5::ToolHost>().SetScrollState(g_CanvasWidth, g_CanvasHeight, g_ScrollPosX,
                                                g_ScrollPosY);
  g_Zoom = sq5::FitZoom(g_CanvasWidth, g_CanvasHeight);
  g_ViewOffsetX = RoundHalfAway(g_ViewCentreX * g_Zoom);
  g_ViewOffsetY = RoundHalfAway(g_ViewCentreY * g_Zoom);
}

namespace sq5 {
namespace {

// Below this many points a document is rescaled on the calling thread: the
// threads would cost more than they save.
constexpr size_t kSharedRescale = 65536;
// Points of one rescale task at most (an element longer than this is one
// task of its own).
constexpr size_t kRescaleTaskPoints = 16384;

struct WidePoint {
  int64_t x = 0;
  int64_t y = 0;
  bool operator==(const WidePoint&) const = default;
  WidePoint operator+(const WidePoint& o) const { return {x + o.x, y + o.y}; }
  WidePoint operator-(const WidePoint& o) const { return {x - o.x, y - o.y}; }
};

// The sums of the steps before each sewing element (from the layer's
// origin) that the last rescales of a few documents found, the latest
// first. Only a guess for the next rescale of the same document: it proves
// every one before using the points made from it.
struct RememberedDocument {
  const CVRD42KDoc* document = nullptr;
  std::vector<WidePoint> starts;
};
constexpr size_t kRememberedDocuments = 4;

// The remembered sums of the document (empty when there are none), made the
// latest.
std::vector<WidePoint>& RememberedStarts(const CVRD42KDoc* document) {
  static std::vector<RememberedDocument> remembered;
  auto it = std::find_if(remembered.begin(), remembered.end(),
                         [document](const RememberedDocument& r) { return r.document == document; });
  if (it == remembered.end()) {
    if (remembered.size() < kRememberedDocuments) remembered.emplace_back();
    it = remembered.end() - 1;
    it->document = document;
    it->starts.clear();
  }
  std::rotate(remembered.begin(), it, it + 1);
  return remembered.front().starts;
}

// RoundHalfAway(v) without a branch: the half added away from zero, held
// at the int range, NaN 0.
inline int RoundHalfAwayFlat(double v) {
  double r = v + (v > 0 ? 0.5 : -0.5);
  r = r == r ? r : 0.0;
  r = std::min(std::max(r, static_cast<double>(INT32_MIN)), static_cast<double>(INT32_MAX));
  return static_cast<int>(r);
}

bool FitsInt(int64_t v) { return v >= INT32_MIN && v <= INT32_MAX; }

#if defined(__SSE2__)
static_assert(sizeof(IntPoint) == 8 && offsetof(IntPoint, y) == 4);

// The constants of the rounding below, two lanes each.
struct NarrowRounding {
  __m128d factor, half, signBit, low, high;
  explicit NarrowRounding(double zoom)
      : factor(_mm_set1_pd(zoom)),
        half(_mm_set1_pd(0.5)),
        signBit(_mm_set1_pd(-0.0)),
        low(_mm_set1_pd(static_cast<double>(INT32_MIN))),
        high(_mm_set1_pd(static_cast<double>(INT32_MAX))) {}
};

// The narrow sums of `count` steps one after another from `sum` (x and y
// in its low lanes), each zoomed and rounded into `out`; the bits of an
// overflowing sum or'ed into `overflow`. Returns the sum after the last.
inline __m128i NarrowOneByOne(const IntPoint* steps, size_t count, __m128i sum,
                              const NarrowRounding& r, IntPoint* out, __m128i* overflow) {
  for (size_t i = 0; i < count; ++i) {
    const __m128i step = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(steps + i));
    const __m128i next = _mm_add_epi32(sum, step);
    // A sum overflows where both addends differ in sign from it.
    *overflow = _mm_or_si128(*overflow, _mm_and_si128(_mm_xor_si128(next, sum), _mm_xor_si128(next, step)));
    sum = next;
    __m128d v = _mm_mul_pd(_mm_cvtepi32_pd(sum), r.factor);
    v = _mm_add_pd(v, _mm_or_pd(_mm_and_pd(v, r.signBit), r.half));
    v = _mm_min_pd(_mm_max_pd(v, r.low), r.high);
    _mm_storel_epi64(reinterpret_cast<__m128i*>(out + i), _mm_cvttpd_epi32(v));
  }
  return sum;
}

// ZoomRunningSums for a finite zoom while every running sum stays in the int
// range: x and y side by side, summed as ints and rounded as
// RoundHalfAwayFlat does (the half with the sign of the value: at zero
// either half truncates to 0). False when a sum leaves the int range (the
// points are then partly written, for the caller to write again).
bool ZoomRunningSumsNarrow(const IntPoint* steps, size_t count, WidePoint from, double zoom,
                           IntPoint* out, WidePoint* end) {
  if (!FitsInt(from.x) || !FitsInt(from.y)) return false;
  const NarrowRounding r(zoom);
  __m128i overflow = _mm_setzero_si128();
  const __m128i sum =
      NarrowOneByOne(steps, count,
                     _mm_setr_epi32(static_cast<int32_t>(from.x), static_cast<int32_t>(from.y), 0, 0),
                     r, out, &overflow);
  if ((_mm_movemask_ps(_mm_castsi128_ps(overflow)) & 3) != 0) return false;
  *end = {_mm_cvtsi128_si32(sum), _mm_cvtsi128_si32(_mm_srli_si128(sum, 4))};
  return true;
}

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define SQ5_ZOOM_AVX2 1

// The rounding of NarrowOneByOne, four lanes at a time: x y of two points.
// Unclamped where every value is known to round into the int range.
struct RoundingFour {
  __m256d factor, half, signBit, low, high;
  __attribute__((target("avx2"))) explicit RoundingFour(double zoom)
      : factor(_mm256_set1_pd(zoom)),
        half(_mm256_set1_pd(0.5)),
        signBit(_mm256_set1_pd(-0.0)),
        low(_mm256_set1_pd(static_cast<double>(INT32_MIN))),
        high(_mm256_set1_pd(static_cast<double>(INT32_MAX))) {}
  template <bool kClamped>
  __attribute__((target("avx2"))) __m128i Rounded(__m128i sums) const {
    __m256d v = _mm256_mul_pd(_mm256_cvtepi32_pd(sums), factor);
    v = _mm256_add_pd(v, _mm256_or_pd(_mm256_and_pd(v, signBit), half));
    if (kClamped) v = _mm256_min_pd(_mm256_max_pd(v, low), high);
    return _mm256_cvttpd_epi32(v);
  }
};

// Whether every int in [low, high] times the zoom rounds into the int range
// without the clamp: the product and the half added to it grow with the
// int (or fall, for a negative zoom), so the ends tell.
bool RoundsInsideInt(int32_t low, int32_t high, double zoom) {
  const auto inside = [zoom](int32_t value) {
    const double v = static_cast<double>(value) * zoom;
    const double r = v + std::copysign(0.5, v);
    return r > static_cast<double>(INT32_MIN) - 1.0 && r < static_cast<double>(INT32_MAX) + 1.0;
  };
  return inside(low) && inside(high);
}

// The four-wide part of ZoomRunningSumsNarrow4: the points of whole runs
// of four steps from `carry`; their sums' overflow bits or'ed into
// `overflow`, their smallest and largest (of x and y) into `low` and `high`.
template <bool kClamped>
__attribute__((target("avx2"))) size_t NarrowFours(const IntPoint* steps, size_t count,
                                                   __m256i* carry, const RoundingFour& r,
                                                   IntPoint* out, __m256i* overflow, __m256i* low,
                                                   __m256i* high) {
  const __m256i zero = _mm256_setzero_si256();
  size_t i = 0;
  for (; count - i >= 4; i += 4) {
    // x0 y0 x1 y1 | x2 y2 x3 y3
    const __m256i step = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(steps + i));
    __m256i v = _mm256_add_epi32(step, _mm256_slli_si256(step, 8));  // p0 p01 | p2 p23
    v = _mm256_add_epi32(
        v, _mm256_blend_epi32(zero, _mm256_permute4x64_epi64(v, _MM_SHUFFLE(1, 1, 1, 1)), 0xF0));
    const __m256i own = _mm256_permute4x64_epi64(v, _MM_SHUFFLE(3, 3, 3, 3));
    const __m256i sum = _mm256_add_epi32(v, *carry);
    *carry = _mm256_add_epi32(*carry, own);
    const __m256i before = _mm256_sub_epi32(sum, step);
    *overflow = _mm256_or_si256(
        *overflow, _mm256_and_si256(_mm256_xor_si256(sum, before), _mm256_xor_si256(sum, step)));
    if (!kClamped) {
      *low = _mm256_min_epi32(*low, sum);
      *high = _mm256_max_epi32(*high, sum);
    }
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i),
                     r.Rounded<kClamped>(_mm256_castsi256_si128(sum)));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i + 2),
                     r.Rounded<kClamped>(_mm256_extracti128_si256(sum, 1)));
  }
  return i;
}

// The same four points at a time where the processor has AVX2: the four
// steps' running sums within the register first, then the sum before them
// added, so that the sums wait for one addition per four points. The sum
// before each point (for the overflow test) is the point's sum less its
// step: the int sums wrap as one after another would. The points are
// rounded without the clamp first, and again with it when a sum was too
// large for that.
__attribute__((target("avx2"))) bool ZoomRunningSumsNarrow4(const IntPoint* steps, size_t count,
                                                            WidePoint from, double zoom,
                                                            IntPoint* out, WidePoint* end) {
  if (!FitsInt(from.x) || !FitsInt(from.y)) return false;
  // x y in each of the four 64-bit parts.
  const __m256i start = _mm256_set1_epi64x(static_cast<int64_t>(
      (uint64_t{static_cast<uint32_t>(from.y)} << 32) | static_cast<uint32_t>(from.x)));
  __m256i carry = start, overflow = _mm256_setzero_si256(), low = start, high = start;
  const RoundingFour r(zoom);
  const size_t i = NarrowFours<false>(steps, count, &carry, r, out, &overflow, &low, &high);
  __m128i overflow2 = _mm_or_si128(_mm256_castsi256_si128(overflow),
                                   _mm256_extracti128_si256(overflow, 1));
  overflow2 = _mm_or_si128(overflow2, _mm_srli_si128(overflow2, 8));
  if ((_mm_movemask_ps(_mm_castsi128_ps(overflow2)) & 3) != 0) return false;
  alignas(32) int32_t lows[8], highs[8];
  _mm256_store_si256(reinterpret_cast<__m256i*>(lows), low);
  _mm256_store_si256(reinterpret_cast<__m256i*>(highs), high);
  if (!RoundsInsideInt(*std::min_element(lows, lows + 8), *std::max_element(highs, highs + 8), zoom)) {
    carry = start;
    NarrowFours<true>(steps, count, &carry, r, out, &overflow, &low, &high);
  }
  const __m128i sum = NarrowOneByOne(steps + i, count - i, _mm256_castsi256_si128(carry),
                                     NarrowRounding(zoom), out + i, &overflow2);
  if ((_mm_movemask_ps(_mm_castsi128_ps(overflow2)) & 3) != 0) return false;
  *end = {_mm_cvtsi128_si32(sum), _mm_cvtsi128_si32(_mm_srli_si128(sum, 4))};
  return true;
}

#endif
#endif

// The view points of `count` steps summed from `from`: each the running sum
// zoomed and rounded. Returns the sum after the last step.
WidePoint ZoomRunningSums(const IntPoint* steps, size_t count, WidePoint from, IntPoint* out) {
  const double zoom = g_Zoom;
#if defined(__SSE2__)
  WidePoint end;
  if (std::isfinite(zoom)) {
#if defined(SQ5_ZOOM_AVX2)
    const bool four = g_ZoomPassState.fourAtATime && ProcessorHasAvx2();
    if (four ? ZoomRunningSumsNarrow4(steps, count, from, zoom, out, &end)
             : ZoomRunningSumsNarrow(steps, count, from, zoom, out, &end))
      return end;
#else
    if (ZoomRunningSumsNarrow(steps, count, from, zoom, out, &end)) return end;
#endif
  }
#endif
  int64_t x = from.x, y = from.y;
  for (size_t i = 0; i < count; ++i) {
    x += steps[i].x;
    y += steps[i].y;
    out[i] = {RoundHalfAwayFlat(static_cast<double>(x) * zoom),
              RoundHalfAwayFlat(static_cast<double>(y) * zoom)};
  }
  return {x, y};
}

// Runs task(i) for i in [0, count) on the task pool's threads when the
// work is large enough, else one after another here.
void RunRescaleTasks(size_t count, size_t points, const std::function<void(size_t)>& task) {
  if (count > 1 && points >= kSharedRescale) {
    RunTasks(count, task);
    return;
  }
  for (size_t i = 0; i < count; ++i) task(i);
}

// Groups consecutive items of `sizes` into tasks of about
// kRescaleTaskPoints points; returns the first item of each task and, last,
// the end.
std::vector<size_t> RescaleTaskBounds(const std::vector<size_t>& sizes) {
  std::vector<size_t> bounds{0};
  size_t inTask = 0;
  for (size_t i = 0; i < sizes.size(); ++i) {
    if (inTask > 0 && inTask + sizes[i] > kRescaleTaskPoints) {
      bounds.push_back(i);
      inTask = 0;
    }
    inTask += sizes[i];
  }
  if (bounds.back() != sizes.size()) bounds.push_back(sizes.size());
  return bounds;
}

}  // namespace
}  // namespace sq5

void RescaleDocumentPoints(CVRD42KDoc* document, int layerShift) {
  if (document == nullptr) return;
  for (CShape* shape : document->shapeList) {
    shape->displayPoints.resize(shape->points.size());
    sq5::ZoomRunningSums(shape->points.data(), shape->points.size(), {},
                         shape->displayPoints.data());
  }
  for (CPntShape* points : document->pointShapeList) {
    points->displayPoints.resize(points->points.size());
    for (size_t i = 0; i < points->points.size(); ++i)
      points->displayPoints[i] =
          sq5::Zoomed(points->points[i].x, points->points[i].y);
  }
  if (document->sewingList.IsEmpty()) return;
  // Each element's view points start from the sum of every step before it;
  // with those sums at hand the elements are rescaled independently, a
  // large pattern's on several threads (the same points either way).
  std::vector<CSewing*> sewings;
  sewings.reserve(static_cast<size_t>(document->sewingList.GetCount()));
  std::vector<size_t> sizes;
  sizes.reserve(sewings.capacity());
  size_t total = 0;
  for (CSewing* sewing : document->sewingList) {
    sewings.push_back(sewing);
    sizes.push_back(sewing->steps.size());
    total += sewing->steps.size();
    sewing->displayPoints.resize(sewing->steps.size());
  }
  const std::vector<size_t> bounds = sq5::RescaleTaskBounds(sizes);
  const size_t tasks = bounds.size() - 1;
  const sq5::WidePoint origin{layerShift ? g_Layer2Offset.x : 0, layerShift ? g_Layer2Offset.y : 0};
  std::vector<sq5::WidePoint> starts(sewings.size());
  std::vector<sq5::WidePoint> ends(sewings.size());
  // The sums the last rescale of the document found are taken as they
  // stand, unless the number of elements changed: then each element's own
  // sum first, and the running sums over the elements.
  std::vector<sq5::WidePoint>& remembered = sq5::RememberedStarts(document);
  const bool guessed = remembered.size() == sewings.size();
  if (guessed) {
    for (size_t i = 0; i < sewings.size(); ++i) starts[i] = origin + remembered[i];
  } else {
    sq5::RunRescaleTasks(tasks, total, [&](size_t task) {
      for (size_t i = bounds[task]; i < bounds[task + 1]; ++i) {
        int64_t sx = 0, sy = 0;
        for (const IntPoint& step : sewings[i]->steps) {
          sx += step.x;
          sy += step.y;
        }
        starts[i] = {sx, sy};
      }
    });
    sq5::WidePoint at = origin;
    for (sq5::WidePoint& start : starts) {
      const sq5::WidePoint own = start;
      start = at;
      at = at + own;
    }
  }
  const auto rescale = [&](size_t i) {
    CSewing* sewing = sewings[i];
    ends[i] = sq5::ZoomRunningSums(sewing->steps.data(), sewing->steps.size(), starts[i],
                                   sewing->displayPoints.data());
  };
  sq5::RunRescaleTasks(tasks, total, [&](size_t task) {
    for (size_t i = bounds[task]; i < bounds[task + 1]; ++i) rescale(i);
  });
  if (guessed) {
    // The sums taken are proven here: the first element starts at the
    // origin and each next one at the end of the one before. An element
    // that started from another sum (its steps or an element before it
    // changed) is rescaled again from the right one; its own sum is known
    // from its end.
    std::vector<size_t> again;
    std::vector<size_t> againSizes;
    sq5::WidePoint at = origin;
    for (size_t i = 0; i < sewings.size(); ++i) {
      if (!(starts[i] == at)) {
        ends[i] = at + (ends[i] - starts[i]);
        starts[i] = at;
        again.push_back(i);
        againSizes.push_back(sizes[i]);
      }
      at = ends[i];
    }
    if (!again.empty()) {
      const std::vector<size_t> againBounds = sq5::RescaleTaskBounds(againSizes);
      size_t againTotal = 0;
      for (size_t size : againSizes) againTotal += size;
      sq5::RunRescaleTasks(againBounds.size() - 1, againTotal, [&](size_t task) {
        for (size_t k = againBounds[task]; k < againBounds[task + 1]; ++k) rescale(again[k]);
      });
    }
  }
  remembered.resize(sewings.size());
  for (size_t i = 0; i < sewings.size(); ++i) remembered[i] = starts[i] - origin;
  for (CSewing* sewing : sewings)
    if (!sewing->chainHeads.empty()) RestackCommandMarks(sewing);
}

void RescaleScreenPoints() {
  CVRD42KDoc* doc = sq5::EditDocument();
  ComputeZoomFromCanvas();
  const bool shiftEdit = g_ActiveLayer == 2 && g_PreviewState == 0;
  RescaleDocumentPoints(doc, shiftEdit ? 1 : 0);
  if (CVRD42KDoc* other = GetLayerDoc(); other != nullptr && other != doc)
    RescaleDocumentPoints(other, g_ActiveLayer == 1 ? 1 : 0);
  const IntPoint current = sq5::Zoomed(g_CurPointPosX, g_CurPointPosY);
  g_CurPointScreenX = current.x;
  g_CurPointScreenY = current.y;
}

namespace sq5 {

bool IsPatternDocumentPath(const char* path) {
  const size_t length = std::strlen(path);
  if (length == 0) return true;
  char tail[4] = {};
  for (size_t i = 0; i < 3 && i < length; ++i)
    tail[i] = static_cast<char>(
        std::toupper(static_cast<unsigned char>(path[length - std::min<size_t>(length, 3) + i])));
  return std::strcmp(tail, "VRD") == 0 || std::strcmp(tail, "VR2") == 0 ||
         std::strcmp(tail, "SQD") == 0;
}

}  // namespace sq5

void UpdateDrawingExtents() {
  CVRD42KDoc* doc = sq5::EditDocument();
  // Foreign files (DXF, plots, vector files) keep their extents until
  // their importer fits the view. The extension is compared without regard
  // to case: a pattern file named in lower case is still a pattern file.
  if (!sq5::IsPatternDocumentPath(g_DataFilePath)) return;
  if (g_NewPattern == 0 && g_EditArea[0] == 0 && g_EditArea[1] == 0 &&
      g_EditArea[2] == 0 && g_EditArea[3] == 0) {
    // The sewing area (0.001 mm, like the edit area) centred on the origin.
    // A sewing area read from a damaged file must not overflow the corners.
    const auto half = [](int64_t size, int sign) { return sq5::Saturate(sign * size / 2); };
    g_EditArea[0] = half(g_SewingAreaX, -1);
    g_EditArea[2] = half(g_SewingAreaX, 1);
    g_EditArea[1] = half(g_SewingAreaY, 1);
    g_EditArea[3] = half(g_SewingAreaY, -1);
  }
  sq5::SetExtentsFromMargins();
  if (g_NewPattern == 0 && !sq5::DocumentEmpty(doc)) {
    IntPoint upper{}, lower{};
    doc->GetDataBounds(0, &upper, &lower);
    const int m = sq5::Margin();
    sq5::WidenToBounds({upper.x + m, upper.y + m}, {lower.x - m, lower.y - m});
  }
  sq5::SetSizeAndCentre(true);
  if (g_NewPattern != 0) ResetCanvasToClient();
  RescaleScreenPoints();
}

void UpdateExtentsKeepingZoom() {
  CVRD42KDoc* doc = sq5::EditDocument();
  sq5::SetExtentsFromMargins();
  if (!sq5::DocumentEmpty(doc)) {
    IntPoint upper{}, lower{};
    doc->GetDataBounds(0, &upper, &lower);
    const int m = sq5::Margin();
    sq5::WidenToBounds({upper.x + m, upper.y + m}, {lower.x - m, lower.y - m});
  }
  sq5::SetSizeAndCentre(false);
}

void UpdateViewExtents() {
  if (g_LayerOffsetRemoved) return;
  CVRD42KDoc* doc = sq5::EditDocument();
  sq5::SetExtentsFromMargins();
  const int m = sq5::Margin();
  bool empty = sq5::DocumentEmpty(doc);
  IntPoint upper{}, lower{};
  if (!empty) {
    doc->GetDataBounds(0, &upper, &lower);
    upper = {upper.x + m, upper.y + m};
    lower = {lower.x - m, lower.y - m};
  }
  // The picture a DXF import put under the pattern is part of the extents.
  IntPoint pictureUpper{}, pictureLower{};
  if (sq5::Provided<sq5::ImageLayerProvider>().Bounds(m, &pictureUpper, &pictureLower)) {
    if (empty) {
      upper = pictureUpper;
      lower = pictureLower;
    } else {
      upper = {std::max(upper.x, pictureUpper.x), std::max(upper.y, pictureUpper.y)};
      lower = {std::min(lower.x, pictureLower.x), std::min(lower.y, pictureLower.y)};
    }
    empty = false;
  }
  if (!empty) sq5::WidenToBounds(upper, lower);
  g_DataMaxPoint = upper;
  g_DataMinPoint = lower;
  sq5::SetSizeAndCentre(true);
  ResetCanvasToClient();
  g_Zoom = sq5::FitZoom(g_CanvasWidth, g_CanvasHeight);
  if (!empty) {
    int right = std::min(RoundHalfAway(upper.x * g_Zoom) + 5,
                         RoundHalfAway(g_ViewMaxX * g_Zoom));
    int top = std::min(RoundHalfAway(upper.y * g_Zoom) + 5,
                       RoundHalfAway(g_ViewMaxY * g_Zoom));
    int left = std::max(RoundHalfAway(lower.x * g_Zoom) - 5,
                        RoundHalfAway(g_ViewMinX * g_Zoom));
    int bottom = std::max(RoundHalfAway(lower.y * g_Zoom) - 5,
                          RoundHalfAway(g_ViewMinY * g_Zoom));
    const int offX = RoundHalfAway(g_ViewCentreX * g_Zoom);
    const int offY = RoundHalfAway(g_ViewCentreY * g_Zoom);
    const auto cx = [&](int v) { return g_CanvasWidth / 2 + v - g_ScrollPosX - offX; };
    const auto cy = [&](int v) { return g_CanvasHeight / 2 + offY - v - g_ScrollPosY; };
    ScrollPoint out{g_ScrollPosX, g_ScrollPosY};
    if (ZoomToRect(cx(left), cy(bottom), cx(right), cy(top), &out) == 1) {
      g_ScrollPosX = out.x;
      g_ScrollPosY = out.y;
    }
  }
  RescaleScreenPoints();
  sq5::HostRedraw();
}

int ZoomToRect(int x1, int y1, int x2, int y2, ScrollPoint* out) {
  if (x1 == x2 || y1 == y2) return 0;
  const int left = std::min(x1, x2), right = std::max(x1, x2);
  const int bottom = std::min(y1, y2), top = std::max(y1, y2);
  const int cw = ClientWidth(), ch = ClientHeight();
  if (!(right - left < cw && top - bottom < ch)) return 0;
  const double fx = static_cast<double>(cw) / (right - left);
  const double fy = static_cast<double>(ch) / (top - bottom);
  double f = std::min(fx, fy);
  const int oldW = g_CanvasWidth, oldH = g_CanvasHeight;
  double newW = std::trunc(oldW * f), newH = std::trunc(oldH * f);
  if (newW > kCanvasLimit || newH > kCanvasLimit) {
    double wf = f, hf = f;
    if (newW > kCanvasLimit && oldW > 0) wf = static_cast<double>(kCanvasLimit) / oldW;
    if (newH > kCanvasLimit && oldH > 0) hf = static_cast<double>(kCanvasLimit) / oldH;
    f = std::min(wf, hf);
    newW = std::trunc(oldW * f);
    newH = std::trunc(oldH * f);
  }
  g_CanvasWidth = static_cast<int>(newW);
  g_CanvasHeight = static_cast<int>(newH);
  out->x = static_cast<int>(std::trunc((g_ScrollPosX + (left + right) * 0.5) * f - cw / 2));
  out->y = static_cast<int>(std::trunc((g_ScrollPosY + (bottom + top) * 0.5) * f - ch / 2));
  return 1;
}

int ZoomInStep(ScrollPoint* out, int x, int y, int mode) {
  const int oldW = g_CanvasWidth, oldH = g_CanvasHeight;
  double f = 1.2;
  int newW = static_cast<int>(std::trunc(oldW * 1.2));
  int newH = static_cast<int>(std::trunc(oldH * 1.2));
  int limitW = kCanvasLimit, limitH = kCanvasLimit;
  if ((g_ViewWidth > g_BaseViewWidth || g_ViewHeight > g_BaseViewHeight) &&
      g_BaseViewWidth > 0 && g_BaseViewHeight > 0) {
    limitW = RoundHalfAway(static_cast<double>(g_ViewWidth) / g_BaseViewWidth * kCanvasLimit);
    limitH = RoundHalfAway(static_cast<double>(g_ViewHeight) / g_BaseViewHeight * kCanvasLimit);
  }
  if (newW <= limitW && newH <= limitH) {
    g_CanvasLimitWidth = limitW;
    g_CanvasLimitHeight = limitH;
  } else {
    const double wf = newW > g_CanvasLimitWidth && oldW > 0
                          ? static_cast<double>(g_CanvasLimitWidth) / oldW : 1.2;
    const double hf = newH > g_CanvasLimitHeight && oldH > 0
                          ? static_cast<double>(g_CanvasLimitHeight) / oldH : 1.2;
    f = std::min(wf, hf);
    newW = static_cast<int>(std::trunc(oldW * f));
    newH = static_cast<int>(std::trunc(oldH * f));
  }
  g_CanvasWidth = newW;
  g_CanvasHeight = newH;
  const int sx = g_ScrollPosX, sy = g_ScrollPosY;
  if (mode == 1) {
    out->x = static_cast<int>(std::trunc((x + sx) * f - (x + sx) + sx));
    out->y = static_cast<int>(std::trunc((y + sy) * f - (y + sy) + sy));
  } else {
    const int cw = ClientWidth(), ch = ClientHeight();
    out->x = static_cast<int>(std::ceil((sx + cw * 0.5) * f - cw / 2 + 0.6));
    out->y = static_cast<int>(std::ceil((sy + ch * 0.5) * f - ch / 2 + 0.6));
  }
  return 1;
}

namespace {

int GrowExtent(int value, int sign, int m) {
  const int grown = static_cast<int>(std::trunc(value / 0.9));
  if (std::abs(grown) > kExtentLimit) return sign * (kExtentLimit + m);
  return grown;
}

}  // namespace

int ZoomOutStep(ScrollPoint* out, int x, int y, int mode) {
  const int cw = ClientWidth(), ch = ClientHeight();
  if (g_ScrollPosX == 0 && g_ScrollPosY == 0 &&
      std::abs(g_ViewMaxX) < kExtentLimit && std::abs(g_ViewMaxY) < kExtentLimit &&
      std::abs(g_ViewMinX) < kExtentLimit && std::abs(g_ViewMinY) < kExtentLimit) {
    const int m = sq5::Margin();
    g_ViewMaxX = GrowExtent(g_ViewMaxX, 1, m);
    g_ViewMaxY = GrowExtent(g_ViewMaxY, 1, m);
    g_ViewMinX = GrowExtent(g_ViewMinX, -1, m);
    g_ViewMinY = GrowExtent(g_ViewMinY, -1, m);
    sq5::SetSizeAndCentre(false);
    ResetCanvasToClient();
    RescaleScreenPoints();
    sq5::HostRedraw();
  }
  if (g_CanvasWidth <= cw && g_CanvasHeight <= ch) return 0;
  const int bar = sq5::ScrollBarExtent();
  g_CanvasWidth = std::max(static_cast<int>(std::trunc(g_CanvasWidth * 0.9)), cw + bar);
  g_CanvasHeight = std::max(static_cast<int>(std::trunc(g_CanvasHeight * 0.9)), ch + bar);
  const int sx = g_ScrollPosX, sy = g_ScrollPosY;
  if (mode == 1) {
    out->x = static_cast<int>(std::trunc((x + sx) * 0.9 - (x + sx) + sx));
    out->y = static_cast<int>(std::trunc((y + sy) * 0.9 - (y + sy) + sy));
  } else {
    out->x = static_cast<int>(std::trunc((sx + cw * 0.5) * 0.9 - cw / 2));
    out->y = static_cast<int>(std::trunc((sy + ch * 0.5) * 0.9 - ch / 2));
  }
  out->x = std::max(out->x, 0);
  out->y = std::max(out->y, 0);
  return 1;
}

int ComputeFitExtents() {
  CVRD42KDoc* doc = sq5::EditDocument();
  const int oldMaxX = g_ViewMaxX, oldMaxY = g_ViewMaxY;
  const int oldMinX = g_ViewMinX, oldMinY = g_ViewMinY;
  if (!sq5::DocumentEmpty(doc)) {
    IntPoint upper{}, lower{};
    doc->GetDataBounds(0, &upper, &lower);
    sq5::WidenToBounds(upper, lower);
  }
  if (oldMaxX == g_ViewMaxX && oldMaxY == g_ViewMaxY && oldMinX == g_ViewMinX &&
      oldMinY == g_ViewMinY)
    return 0;
  sq5::SetSizeAndCentre(false);
  return 1;
}

int OnMouseWheel(int delta, int x, int y) {
  if (ComputeFitExtents() == 1) RescaleScreenPoints();
  ScrollPoint out{g_ScrollPosX, g_ScrollPosY};
  if (delta > 0) {
    if (ZoomInStep(&out, x, y, 1) == 1) {
      g_ScrollPosX = out.x;
      g_ScrollPosY = out.y;
      RescaleScreenPoints();
      sq5::HostRedraw();
    }
  } else {
    if (ZoomOutStep(&out, x, y, 1) == 1) {
      g_ScrollPosX = out.x;
      g_ScrollPosY = out.y;
      RescaleScreenPoints();
    }
    sq5::HostRedraw();
    std::fill(std::begin(g_ZoomRect), std::end(g_ZoomRect), 0);
    g_ZoomRectShown = 0;
  }
  // The remembered point markers stood at the old zoom: forget them.
  sq5::ClearMarkerEntries();
  return 0;
}
