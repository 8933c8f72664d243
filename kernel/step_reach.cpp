#include "kernel/step_reach.h"

#include <algorithm>

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>
#define SQ5_STEP_REACH_SSE41 1
#endif

namespace {

#if defined(SQ5_STEP_REACH_SSE41)

// Two steps per register, summed in 32-bit lanes within blocks of
// kBlock steps from the block's start; the blocks' results are joined in
// 64 bits. A block is exact while every step lies within +-kStepBound
// (kBlock * kStepBound < 2^31); a list with a larger step (none that lies
// within the coordinate limit) is walked plainly.
constexpr size_t kBlock = 128;
constexpr int32_t kStepBound = 1 << 23;

__attribute__((target("sse4.1"))) bool FastReach(const IntPoint* d, size_t n, StepReach* out) {
  StepReach r;
  size_t i = 0;
  const __m128i bias = _mm_set1_epi32(kStepBound);
  __m128i outside = _mm_setzero_si128();  // bits above the bound of any biased step
  while (n - i >= 2) {
    const size_t m = std::min(kBlock, (n - i) & ~size_t{1});
    __m128i carry = _mm_setzero_si128();
    __m128i low = _mm_setzero_si128();
    __m128i high = _mm_setzero_si128();
    const IntPoint* p = d + i;
    for (size_t k = 0; k < m; k += 2) {
      __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + k));  // x0 y0 x1 y1
      outside = _mm_or_si128(outside, _mm_add_epi32(v, bias));
      v = _mm_add_epi32(v, _mm_slli_si128(v, 8));  // x0 y0 x0+x1 y0+y1
      // The pair's own sum is taken before the carry is added: the carry
      // then waits for one addition per pair only.
      const __m128i own = _mm_shuffle_epi32(v, _MM_SHUFFLE(3, 2, 3, 2));
      v = _mm_add_epi32(v, carry);
      carry = _mm_add_epi32(carry, own);
      low = _mm_min_epi32(low, v);
      high = _mm_max_epi32(high, v);
    }
    low = _mm_min_epi32(low, _mm_shuffle_epi32(low, _MM_SHUFFLE(1, 0, 3, 2)));
    high = _mm_max_epi32(high, _mm_shuffle_epi32(high, _MM_SHUFFLE(1, 0, 3, 2)));
    alignas(16) int32_t lows[4], highs[4], ends[4];
    _mm_store_si128(reinterpret_cast<__m128i*>(lows), low);
    _mm_store_si128(reinterpret_cast<__m128i*>(highs), high);
    _mm_store_si128(reinterpret_cast<__m128i*>(ends), carry);
    r.minX = std::min(r.minX, r.endX + lows[0]);
    r.minY = std::min(r.minY, r.endY + lows[1]);
    r.maxX = std::max(r.maxX, r.endX + highs[0]);
    r.maxY = std::max(r.maxY, r.endY + highs[1]);
    r.endX += ends[0];
    r.endY += ends[1];
    i += m;
  }
  // A biased step within the bound lies in [0, 2 * kStepBound).
  alignas(16) uint32_t bits[4];
  _mm_store_si128(reinterpret_cast<__m128i*>(bits), outside);
  if (((bits[0] | bits[1] | bits[2] | bits[3]) & ~uint32_t(2 * kStepBound - 1)) != 0) return false;
  *out = WalkedReach(d + i, n - i, r);
  return true;
}

// Joins four parts of a block that follow one another into r: lane pair q
// holds the smallest and largest running sums of part q from the part's
// start, and in `sums` the part's own sum.
__attribute__((target("avx2"))) void JoinParts(__m256i low, __m256i high, __m256i sums,
                                               StepReach* r) {
  alignas(32) int32_t lows[8], highs[8], own[8];
  _mm256_store_si256(reinterpret_cast<__m256i*>(lows), low);
  _mm256_store_si256(reinterpret_cast<__m256i*>(highs), high);
  _mm256_store_si256(reinterpret_cast<__m256i*>(own), sums);
  for (int q = 0; q < 8; q += 2) {
    r->minX = std::min(r->minX, r->endX + lows[q]);
    r->minY = std::min(r->minY, r->endY + lows[q + 1]);
    r->maxX = std::max(r->maxX, r->endX + highs[q]);
    r->maxY = std::max(r->maxY, r->endY + highs[q + 1]);
    r->endX += own[q];
    r->endY += own[q + 1];
  }
}

// The same with four steps per register where the processor has AVX2.
__attribute__((target("avx2"))) bool FastReach4(const IntPoint* d, size_t n, StepReach* out) {
  StepReach r;
  size_t i = 0;
  const __m256i bias = _mm256_set1_epi32(kStepBound);
  const __m256i zero = _mm256_setzero_si256();
  __m256i outside = zero;
  // Whole blocks as four quarters side by side: lane pair q sums quarter
  // q, so the running sums need no shuffle across lanes; the quarters'
  // starts are joined afterwards.
  constexpr size_t kQuarter = kBlock / 4;
  while (n - i >= kBlock) {
    const IntPoint* p = d + i;
    __m256i sum = zero, low = zero, high = zero;
    for (size_t k = 0; k < kQuarter; k += 4) {
      const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + k));
      const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + kQuarter + k));
      const __m256i c = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + 2 * kQuarter + k));
      const __m256i e = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + 3 * kQuarter + k));
      outside = _mm256_or_si256(outside, _mm256_or_si256(_mm256_add_epi32(a, bias), _mm256_add_epi32(b, bias)));
      outside = _mm256_or_si256(outside, _mm256_or_si256(_mm256_add_epi32(c, bias), _mm256_add_epi32(e, bias)));
      // Points as 64-bit units: ab0 = a0 b0 | a2 b2, ab1 = a1 b1 | a3 b3, ...
      const __m256i ab0 = _mm256_unpacklo_epi64(a, b), ab1 = _mm256_unpackhi_epi64(a, b);
      const __m256i ce0 = _mm256_unpacklo_epi64(c, e), ce1 = _mm256_unpackhi_epi64(c, e);
      const __m256i steps[4] = {_mm256_permute2x128_si256(ab0, ce0, 0x20),   // a0 b0 c0 e0
                                _mm256_permute2x128_si256(ab1, ce1, 0x20),   // a1 b1 c1 e1
                                _mm256_permute2x128_si256(ab0, ce0, 0x31),   // a2 b2 c2 e2
                                _mm256_permute2x128_si256(ab1, ce1, 0x31)};  // a3 b3 c3 e3
      for (const __m256i& step : steps) {
        sum = _mm256_add_epi32(sum, step);
        low = _mm256_min_epi32(low, sum);
        high = _mm256_max_epi32(high, sum);
      }
    }
    JoinParts(low, high, sum, &r);
    i += kBlock;
  }
  while (n - i >= 4) {
    const size_t m = std::min(kBlock, (n - i) & ~size_t{3});
    __m256i carry = zero, low = zero, high = zero;
    const IntPoint* p = d + i;
    for (size_t k = 0; k < m; k += 4) {
      // x0 y0 x1 y1 | x2 y2 x3 y3
      __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + k));
      outside = _mm256_or_si256(outside, _mm256_add_epi32(v, bias));
      v = _mm256_add_epi32(v, _mm256_slli_si256(v, 8));  // x0 y0 x01 y01 | x2 y2 x23 y23
      v = _mm256_add_epi32(
          v, _mm256_blend_epi32(zero, _mm256_permute4x64_epi64(v, _MM_SHUFFLE(1, 1, 1, 1)), 0xF0));
      const __m256i own = _mm256_permute4x64_epi64(v, _MM_SHUFFLE(3, 3, 3, 3));
      v = _mm256_add_epi32(v, carry);
      carry = _mm256_add_epi32(carry, own);
      low = _mm256_min_epi32(low, v);
      high = _mm256_max_epi32(high, v);
    }
    // All four lanes count from the block's start: parts whose own sums
    // are 0 but the last.
    JoinParts(low, high, _mm256_blend_epi32(zero, carry, 0xC0), &r);
    i += m;
  }
  alignas(32) uint32_t bits[8];
  _mm256_store_si256(reinterpret_cast<__m256i*>(bits), outside);
  uint32_t any = 0;
  for (uint32_t b : bits) any |= b;
  if ((any & ~uint32_t(2 * kStepBound - 1)) != 0) return false;
  *out = WalkedReach(d + i, n - i, r);
  return true;
}

bool HasSse41() {
  static const bool has = __builtin_cpu_supports("sse4.1");
  return has;
}


#endif

}  // namespace

StepReach ReachOfSteps(const IntPoint* steps, size_t count) {
#if defined(SQ5_STEP_REACH_SSE41)
  StepReach r;
  if (ProcessorHasAvx2() ? FastReach4(steps, count, &r) : HasSse41() && FastReach(steps, count, &r))
    return r;
#endif
  return WalkedReach(steps, count, StepReach{});
}

namespace {

// A plain loop the compiler turns into vector code for each processor kind
// it is compiled for below.
__attribute__((always_inline)) inline void PlainRange(const int32_t* values, size_t count,
                                                      int32_t* low, int32_t* high) {
  int32_t lo = 0, hi = 0;
  for (size_t i = 0; i < count; ++i) {
    lo = std::min(lo, values[i]);
    hi = std::max(hi, values[i]);
  }
  *low = lo;
  *high = hi;
}

#if defined(SQ5_STEP_REACH_SSE41)
__attribute__((target("sse4.1"))) void RangeSse41(const int32_t* values, size_t count,
                                                  int32_t* low, int32_t* high) {
  PlainRange(values, count, low, high);
}

__attribute__((target("avx2"))) void RangeAvx2(const int32_t* values, size_t count,
                                               int32_t* low, int32_t* high) {
  PlainRange(values, count, low, high);
}
#endif

}  // namespace

// The fitting kind, chosen as ReachOfSteps chooses its own. (Not the
// compiler's multi-versioning: clang 14 leaves the function's own name
// undefined for its callers in other files.)
void RangeOfValues(const int32_t* values, size_t count, int32_t* low, int32_t* high) {
#if defined(SQ5_STEP_REACH_SSE41)
  if (ProcessorHasAvx2()) return RangeAvx2(values, count, low, high);
  if (HasSse41()) return RangeSse41(values, count, low, high);
#endif
  PlainRange(values, count, low, high);
}

bool ProcessorHasAvx2() {
#if defined(SQ5_STEP_REACH_SSE41)
  static const bool has = __builtin_cpu_supports("avx2");
  return has;
#else
  return false;
#endif
}
