// The raster engine's thin pen walked straight into an image's pixels: what
// a painter's pen and image must be for it (DirectTarget), the rows it may
// write (Surface) and the walk itself (ThinPenWalk). The direct plots of
// view/ui/direct_plot.cpp draw with it.
#pragma once

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <utility>

#include <QImage>
#include <QPainter>
#include <QPoint>
#include <QPointF>

namespace sq5 {

// The most dashes of a pen pattern the direct walk follows.
constexpr int kMaxDashes = 8;

// What the direct walk needs of a painter: the image, the pen's pixel
// value, the mapping to device pixels (a whole-pixel shift, y flipped or
// not) and the pen's caps and dash pattern (in 26.6 fixed point, summed up,
// forwards and backwards, as the engine sets them up).
struct DirectTarget {
  QImage* image = nullptr;
  uint32_t pixel = 0;
  int dx = 0, dy = 0, ySign = 1;
  bool caps = true;
  int dashes = 0;  // 0: solid
  int pattern[kMaxDashes] = {};
  int reversePattern[kMaxDashes] = {};
  int patternLength = 0;
};

// Whether the painter draws into an image the direct walk may draw into:
// an opaque cosmetic pen of one pixel (solid, or dashed from offset 0)
// copied over an unshared 32-bit image, without clip, antialiasing or
// transparency, under a whole-pixel shift (as the view mapping sets it up,
// flipped or not).
bool DirectPlotTarget(QPainter* painter, DirectTarget* target);

// The pixels of an image the walk writes into, and the band of rows it
// may write (all of them unless the image is drawn in bands).
struct Surface {
  uint32_t* pixels = nullptr;
  qsizetype ppl = 0;
  int width = 0, height = 0;
  int top = 0, bottom = 0;
  static Surface Of(QImage* image) {
    return {reinterpret_cast<uint32_t*>(image->bits()), image->bytesPerLine() / 4,
            image->width(), image->height(), 0, image->height()};
  }
};

// The quotients m / n in 16.16 fixed point of whole-pixel steps m, n up
// to kSmallStep (ThinPenWalk's FixedDiv), made by the compiler: a table
// made on first use would be checked for it at every step.
constexpr int kSmallStep = 16;
struct StepQuotients {
  int q[2 * kSmallStep + 1][kSmallStep + 1] = {};
  constexpr StepQuotients() {
    for (int m = -kSmallStep; m <= kSmallStep; ++m)
      for (int n = 1; n <= kSmallStep; ++n) q[m + kSmallStep][n] = m * (1 << 16) / n;
  }
};
inline constexpr StepQuotients kStepQuotients{};

// The raster engine's thin pen, stepped along a polyline or a line exactly
// as the engine steps it, with the pixels written straight into the image:
// in 26.6 fixed point, one pixel per row (or column) of the major axis, the
// join pixel of two segments drawn once, a gap at a turn filled, a segment
// that covers no pixel centre dropped (its start kept for the next one),
// a dash pattern carried on from segment to segment, and a segment reaching
// out of the image cut as the engine cuts it; a polyline that closes on
// itself as the engine draws a closed outline (no caps, its first segment
// joined to its last). The comparison tests check the image against the
// engine's for every short polyline, closed ones and dashed lines.
class ThinPenWalk {
 public:
  explicit ThinPenWalk(const DirectTarget& target)
      : ThinPenWalk(target, Surface::Of(target.image)) {}
  // The walk over all of the image's lines, writing only the pixels of
  // the rows [surface.top, surface.bottom).
  ThinPenWalk(const DirectTarget& target, const Surface& surface)
      : t_(target),
        pixels_(surface.pixels),
        ppl_(surface.ppl),
        width_(surface.width),
        height_(surface.height),
        top_(surface.top),
        bottom_(surface.bottom) {}

  // Device position of a point in the painter's coordinates.
  QPointF Device(const QPoint& p) const {
    return QPointF(double(p.x()) + t_.dx, t_.ySign * double(p.y()) + t_.dy);
  }

  // Points in device pixels. A segment without caps between whole pixels
  // that the cut leaves as it is (both ends inside the image) is stepped
  // as PolylineInside steps it: a long polyline over the image's edge
  // (a stitch run across a zoomed view) costs as its pixels, the cut
  // worked out only for the segments that reach out.
  void Polyline(const QPointF* points, int count) {
    int p = 0;  // the start of the next segment (one that drew nothing keeps it)
    // A polyline that ends where it starts is a closed outline for the
    // engine: no caps, and the walk starts as if its last segment had
    // just been drawn, so that its first segment joins it.
    const bool closed =
        count > 1 && points[0].x() == points[count - 1].x() && points[0].y() == points[count - 1].y();
    const bool capped = t_.caps && !closed;
    if (closed) EndOfSegment(count > 2 ? points[count - 2] : points[count - 1], points[0]);
    for (int i = 1; i < count; ++i) {
      const QPointF& a = points[p];
      const QPointF& b = points[i];
      const bool firstSegment = i == 1, lastSegment = i == count - 1;
      const int caps = (capped && firstSegment ? kCapBegin : 0) | (capped && lastSegment ? kCapEnd : 0);
      int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
      const bool drew = caps == 0 && t_.dashes == 0 && WholeInside(a, &x1, &y1) && WholeInside(b, &x2, &y2)
                            ? MiddleStep(x1, y1, x2, y2)
                            : Line(a.x(), a.y(), b.x(), b.y(), caps);
      if (drew || firstSegment || lastSegment) p = i;
    }
  }

  // The same for whole device pixels that all lie inside the image, where
  // the cut leaves every segment as it is: the 26.6 values are exact.
  void PolylineInside(const QPoint* points, int count) {
    if (t_.dashes == 0) {
      int i = 1;
      SolidPolylineInside(points[0], [points, count, &i](QPoint* p) {
        if (i == count) return false;
        *p = points[i++];
        return true;
      });
      return;
    }
    QPoint p = points[0];
    int caps = t_.caps ? kCapBegin : 0;
    for (int i = 1; i < count; ++i) {
      const QPoint& p2 = points[i];
      const bool lastSegment = i == count - 1;
      if (t_.caps && lastSegment) caps |= kCapEnd;
      const bool drew = FixedLine(p.x() * 64, p.y() * 64, p2.x() * 64, p2.y() * 64, caps);
      if (drew || i == 1 || lastSegment) p = p2;
      caps = 0;
    }
  }

  // PolylineInside for a solid pen, its points after p0 handed out one at
  // a time by next(&p) (false after the last; at least one): the segments
  // between the first and the last, which carry no cap, are stepped in
  // whole pixels with the walk's state in registers (LeanWalk).
  template <class Next>
  void SolidPolylineInside(QPoint p0, Next&& next) {
    QPoint p1, p2;
    if (!next(&p1)) return;
    const int begin = t_.caps ? kCapBegin : 0, end = t_.caps ? kCapEnd : 0;
    if (!next(&p2)) {
      FixedLine(p0.x() * 64, p0.y() * 64, p1.x() * 64, p1.y() * 64, begin | end);
      return;
    }
    int x1 = p1.x(), y1 = p1.y();
    FixedLine(p0.x() * 64, p0.y() * 64, p1.x() * 64, p1.y() * 64, begin);
    // The segment from (x1, y1) to p2 waits until the next point shows
    // whether it is the last.
    // The walk's state in locals, so that the compiler may keep it in
    // registers: handed to the steps that are not worked out here (LeanUnit,
    // LeanWalk, Walk) in a Lean and taken back after them.
    Pixel sLast = lastPixel_;
    int sDir = lastDir_;
    bool sAxisAligned = lastAxisAligned_;
    // The image's values in locals: a pixel written could otherwise be
    // the walk's own state for the compiler.
    uint32_t* const pixels = pixels_;
    const qsizetype ppl = ppl_;
    const uint32_t colour = t_.pixel;
    const unsigned width = unsigned(width_), rows = unsigned(bottom_ - top_);
    const int top = top_;
    QPoint q;
    while (next(&q)) {
      const int x2 = p2.x(), y2 = p2.y();
      // A step one pixel on along x after a segment that went the same way
      // along x (the commonest case of a row of stitches): that segment's
      // last pixel lies in the column before the step's start, so the step
      // draws its start (going right; its end going left), moved along y
      // at a sideways join.
      const int sx = x2 - x1, sy = y2 - y1;
      if (unsigned(sy + 1) <= 2 && ((sx == 1 && sDir == kLeftToRight) ||
                                    (sx == -1 && sDir == kRightToLeft))) {
        Pixel last = sx > 0 ? Pixel{x1, y1} : Pixel{x2, y2};
        if (std::abs(sLast.x - last.x) <= 1 && std::abs(sLast.y - last.y) > 1)
          last.y += sx > 0 ? sy : -sy;
        sLast = last;
        sAxisAligned = sy == 0;
        if (unsigned(last.x) < width && unsigned(last.y - top) < rows)
          pixels[last.y * ppl + last.x] = colour;
        x1 = x2;
        y1 = y2;
        p2 = q;
        continue;
      }
      const int dx = std::abs(sx), dy = std::abs(sy);
      bool drew = true;
      Lean s{sLast, sDir, sAxisAligned};
      if (dx <= 1 && dy <= 1) {
        if ((dx | dy) != 0 && !LeanUnit(s, x1, y1, x2, y2)) {
          SyncFrom(s);
          drew = FixedLine(x1 * 64, y1 * 64, x2 * 64, y2 * 64, 0);
          s = Lean{lastPixel_, lastDir_, lastAxisAligned_};
        }
      } else if (dx < dy) {
        if (!LeanWalk<true>(s, y1, x1, y2, x2)) {
          SyncFrom(s);
          drew = Walk<true>(y1 * 64, x1 * 64, y2 * 64, x2 * 64, 0);
          s = Lean{lastPixel_, lastDir_, lastAxisAligned_};
        }
      } else if (dx != 0) {
        if (!LeanWalk<false>(s, x1, y1, x2, y2)) {
          SyncFrom(s);
          drew = Walk<false>(x1 * 64, y1 * 64, x2 * 64, y2 * 64, 0);
          s = Lean{lastPixel_, lastDir_, lastAxisAligned_};
        }
      }
      sLast = s.last;
      sDir = s.dir;
      sAxisAligned = s.axisAligned;
      if (drew) {
        x1 = x2;
        y1 = y2;
      }
      p2 = q;
    }
    const Lean s{sLast, sDir, sAxisAligned};
    SyncFrom(s);
    FixedLine(x1 * 64, y1 * 64, p2.x() * 64, p2.y() * 64, end);
  }

  // A line between two different device points, as the engine draws one
  // line alone (both caps).
  void Single(const QPointF& a, const QPointF& b) {
    Line(a.x(), a.y(), b.x(), b.y(), t_.caps ? kCapBegin | kCapEnd : 0);
  }

 private:
  enum { kCapBegin = 1, kCapEnd = 2 };
  enum { kTopToBottom = 1, kBottomToTop = 2, kLeftToRight = 4, kRightToLeft = 8,
         kVertical = 3, kHorizontal = 12 };
  struct Pixel {
    int x, y;
  };

  // The dash state along one segment (always on for a solid pen).
  class Dasher {
   public:
    Dasher(ThinPenWalk& walk, bool reverse, int start, int stop)
        : dashes_(walk.t_.dashes), length_(walk.t_.patternLength) {
      const DirectTarget& t = walk.t_;
      if (t.dashes == 0) return;
      const int delta = stop - start;
      if (reverse) {
        pattern_ = t.reversePattern;
        offset_ = t.patternLength - walk.patternOffset_ - delta - ((start & 63) - 32);
        dashOn_ = 0;
      } else {
        pattern_ = t.pattern;
        offset_ = walk.patternOffset_ - ((start & 63) - 32);
        dashOn_ = 1;
      }
      offset_ %= t.patternLength;
      if (offset_ < 0) offset_ += t.patternLength;
      while (offset_ >= pattern_[dashIndex_]) ++dashIndex_;
      walk.patternOffset_ = (walk.patternOffset_ + delta) % t.patternLength;
    }
    bool On() const { return pattern_ == nullptr || ((dashIndex_ + dashOn_) & 1) != 0; }
    // Where the pattern is whole pixels long (at most 64) and its state
    // comes back after them, the pixels it lets through from here, one bit
    // each, and their number.
    bool Cycle(uint64_t* on, int* period) const {
      if (pattern_ == nullptr || length_ % 64 != 0 || length_ / 64 > 64) return false;
      const int n = length_ / 64;
      Dasher d = *this;
      uint64_t bits = 0;
      for (int k = 0; k < n; ++k) {
        if (d.On()) bits |= uint64_t(1) << k;
        d.Adjust();
      }
      if (d.offset_ != offset_ || d.dashIndex_ != dashIndex_) return false;
      *on = bits;
      *period = n;
      return true;
    }
    // The engine's modulo steps, as comparisons where they are the same.
    void Adjust() {
      if (pattern_ == nullptr) return;
      offset_ += 64;
      if (offset_ >= pattern_[dashIndex_] && ++dashIndex_ == dashes_) dashIndex_ = 0;
      const int length = length_;
      if (length >= 64) {
        if (offset_ >= length) offset_ -= length;
      } else {
        offset_ %= length;
      }
    }

   private:
    int dashes_, length_;
    const int* pattern_ = nullptr;
    int offset_ = 0, dashIndex_ = 0, dashOn_ = 0;
  };

  static int SwapCaps(int caps) { return ((caps & kCapBegin) << 1) | ((caps & kCapEnd) >> 1); }
  // x / y in 16.16 fixed point (y > 0), truncated. Steps between whole
  // pixels of up to kSmall pixels, the common case, come from a table of
  // the same quotients (64m / 64n == m / n): a division per step would
  // cost more than the rest of the step.
  static constexpr int kSmall = kSmallStep;
  static int FixedDiv(int x, int y) {
    if (((x | y) & 63) == 0 && y <= 64 * kSmall && x >= -64 * kSmall && x <= 64 * kSmall)
      return kStepQuotients.q[(x >> 6) + kSmall][y >> 6];
    if (std::abs(x) > 0x7fff) return int(int64_t(x) * (1 << 16) / y);
    return x * (1 << 16) / y;
  }
  static void CapAdjust(int caps, int& a1, int& a2, int& b, int binc) {
    if (caps & kCapBegin) {
      a1 -= 32;
      b -= binc >> 1;
    }
    if (caps & kCapEnd) a2 += 32;
  }

  // Whether every pixel of the segment from major a (to as, exclusive),
  // minor b (16.16, stepping binc) lies in the band's rows and the image's
  // columns, so that none needs the check (the minor axis moves one way
  // along a segment: its ends bound it).
  template <bool kSteep>
  bool SegmentInside(int a, int as, int b, int binc) const {
    if (a >= as) return false;
    const int firstMinor = b >> 16;
    const int lastMinor = int((int64_t(b) + int64_t(as - a - 1) * binc) >> 16);
    const int minMinor = std::min(firstMinor, lastMinor), maxMinor = std::max(firstMinor, lastMinor);
    const unsigned width = unsigned(width_);
    return kSteep ? a >= top_ && as <= bottom_ && minMinor >= 0 && unsigned(maxMinor) < width
                  : a >= 0 && unsigned(as - 1) < width && minMinor >= top_ && maxMinor < bottom_;
  }

  // Narrows the steps a..as (minor axis b, 16.16, stepping binc) of a solid
  // segment to those whose pixels lie in the band's rows, b moved along;
  // false when none do. Along a steep segment the rows are the major axis;
  // along a flat one they follow b, one way, so its rows in the band are
  // one run of steps, found by division.
  template <bool kSteep>
  bool StepsInBand(int& a, int& as, int& b, int binc) const {
    // A segment the joins left without a step still writes the one pixel
    // at a (the walk's loop, as the engine's, steps at least once).
    if (as <= a) return true;
    if (kSteep) {
      if (a < top_) {
        b = int(int64_t(b) + int64_t(top_ - a) * binc);
        a = top_;
      }
      as = std::min(as, bottom_);
      return a < as;
    }
    const int64_t n = as - a, top = int64_t(top_) << 16, bottom = int64_t(bottom_) << 16;
    int64_t k0 = 0, k1 = n;  // the steps k with top <= b + k * binc < bottom
    const int64_t b0 = b;
    if (binc > 0) {
      if (b0 < top) k0 = (top - b0 + binc - 1) / binc;
      k1 = b0 < bottom ? std::min<int64_t>(n, (bottom - b0 + binc - 1) / binc) : 0;
    } else if (binc < 0) {
      if (b0 >= bottom) k0 = (b0 - bottom) / -binc + 1;
      k1 = b0 >= top ? std::min<int64_t>(n, (b0 - top) / -binc + 1) : 0;
    } else if (b0 < top || b0 >= bottom) {
      return false;
    }
    if (k0 >= k1) return false;
    b = int(b0 + k0 * binc);
    a += int(k0);
    as = a + int(k1 - k0);
    return true;
  }

  // Draws a segment SegmentInside finds wholly inside, no pixel checked.
  template <bool kSteep>
  void WriteInside(int a, int as, int b, int binc, uint32_t colour) {
    uint32_t* const pixels = pixels_;
    const qsizetype ppl = ppl_;
    do {
      if (kSteep) pixels[a * ppl + (b >> 16)] = colour;
      else pixels[(b >> 16) * ppl + a] = colour;
      b += binc;
    } while (++a < as);
  }

  // One segment along its major axis `a` (the other axis `b`); the axes are
  // swapped for a steep segment. Returns whether a pixel was drawn.
  template <bool kSteep>
  bool Walk(int a1, int b1, int a2, int b2, int caps) {
    const int forward = kSteep ? kTopToBottom : kLeftToRight;
    const int backward = kSteep ? kBottomToTop : kRightToLeft;
    const int mask = kSteep ? kVertical : kHorizontal;
    int dir = forward;
    bool swapped = false;
    if (a1 > a2) {
      swapped = true;
      std::swap(a1, a2);
      std::swap(b1, b2);
      caps = SwapCaps(caps);
      dir = backward;
    }
    const int binc = FixedDiv(b2 - b1, a2 - a1);
    int b = b1 * (1 << 10);
    if ((lastDir_ ^ mask) == dir) caps |= swapped ? kCapEnd : kCapBegin;
    CapAdjust(caps, a1, a2, b, binc);
    int a = (a1 + 32) >> 6;
    int as = (a2 + 32) >> 6;
    const int round = binc > 0 ? 32 : 0;
    const int lastA = kSteep ? lastPixel_.y : lastPixel_.x;
    if ((caps & kCapBegin) && lastA == a + 1) a++;
    if (a == as) return false;
    b += ((a * (1 << 6)) + round - a1) * binc >> 6;
    Pixel first = kSteep ? Pixel{b >> 16, a} : Pixel{a, b >> 16};
    Pixel last = kSteep ? Pixel{(b + (as - a - 1) * binc) >> 16, as - 1}
                        : Pixel{as - 1, (b + (as - a - 1) * binc) >> 16};
    if (swapped) std::swap(first, last);
    const bool axisAligned = std::abs(binc) < (1 << 14);
    if (lastPixel_.x > INT_MIN) {
      if (first.x == lastPixel_.x && first.y == lastPixel_.y) {
        if (swapped) {
          --as;
        } else {
          ++a;
          b += binc;
        }
      } else if (lastDir_ != dir &&
                 (((axisAligned && lastAxisAligned_) && lastPixel_.x != first.x &&
                   lastPixel_.y != first.y) ||
                  (std::abs(lastPixel_.x - first.x) > 1 || std::abs(lastPixel_.y - first.y) > 1))) {
        if (swapped) {
          ++as;
        } else {
          --a;
          b -= binc;
        }
      } else if (lastDir_ == dir && std::abs(lastPixel_.x - first.x) <= 1 &&
                 std::abs(lastPixel_.y - first.y) > 1) {
        b += binc >> 1;
        const int lastB = swapped ? (b >> 16) : ((b + (as - a - 1) * binc) >> 16);
        if (kSteep) last.x = lastB;
        else last.y = lastB;
      }
    }
    lastDir_ = dir;
    lastAxisAligned_ = axisAligned;
    lastPixel_ = last;
    // Rows the segment steps over that lie outside the band write nothing:
    // they are skipped (the walk's state above is the same either way).
    const int firstRow = kSteep ? a : b >> 16;
    const int lastRow = kSteep ? as - 1 : int((int64_t(b) + int64_t(as - a - 1) * binc) >> 16);
    const bool outside = std::max(firstRow, lastRow) < top_ || std::min(firstRow, lastRow) >= bottom_;
    // The image's values in locals: a pixel written could otherwise be
    // the walk's own state for the compiler.
    uint32_t* const pixels = pixels_;
    const qsizetype ppl = ppl_;
    const uint32_t colour = t_.pixel;
    const unsigned width = unsigned(width_), rows = unsigned(bottom_ - top_);
    const int top = top_;
    const auto plot = [=](int x, int y) {
      if (unsigned(x) < width && unsigned(y - top) < rows) pixels[y * ppl + x] = colour;
    };
    const bool inside = SegmentInside<kSteep>(a, as, b, binc);
    if (t_.dashes == 0) {
      if (outside) return true;
      if (inside) {
        WriteInside<kSteep>(a, as, b, binc, colour);
        return true;
      }
      if (!StepsInBand<kSteep>(a, as, b, binc)) return true;
      do {
        if (kSteep) plot(b >> 16, a);
        else plot(a, b >> 16);
        b += binc;
      } while (++a < as);
    } else {
      Dasher dasher(*this, swapped, a * (1 << 6), as * (1 << 6));
      if (outside) return true;
      uint64_t on = 0;
      int period = 0;
      if (as - a >= 16 && dasher.Cycle(&on, &period) && as - a >= 4 * period) {
        // A long dashed line (a jump): the pattern's pixels repeat.
        int phase = 0;
        if (inside) {
          // Step k of the walk draws when bit k % period of `on` is set:
          // each such phase's pixels lie `period` steps apart. One pen
          // writes them all, so their order does not show.
          const int stride = period * binc;
          for (int p = 0; p < period; ++p) {
            if (((on >> p) & 1) == 0) continue;
            int pb = b + p * binc;
            for (int k = a + p; k < as; k += period, pb += stride) {
              if (kSteep) pixels[k * ppl + (pb >> 16)] = colour;
              else pixels[(pb >> 16) * ppl + k] = colour;
            }
          }
          return true;
        }
        do {
          if (((on >> phase) & 1) != 0) {
            if (kSteep) plot(b >> 16, a);
            else plot(a, b >> 16);
          }
          b += binc;
          if (++phase == period) phase = 0;
        } while (++a < as);
        return true;
      }
      do {
        if (dasher.On()) {
          if (kSteep) plot(b >> 16, a);
          else plot(a, b >> 16);
        }
        dasher.Adjust();
        b += binc;
      } while (++a < as);
    }
    return true;
  }

  // The walk's state between segments, kept in registers by
  // SolidPolylineInside.
  struct Lean {
    Pixel last;
    int dir;
    bool axisAligned;
  };
  void SyncFrom(const Lean& s) {
    lastPixel_ = s.last;
    lastDir_ = s.dir;
    lastAxisAligned_ = s.axisAligned;
  }
  // The step quotient FixedDiv gives for whole pixels m / n (n > 0).
  static int PixelQuotient(int m, int n) {
    if (n == 1) return m * (1 << 16);  // a step to a neighbouring pixel, the most common
    if (n <= kSmall && m >= -kSmall && m <= kSmall) return kStepQuotients.q[m + kSmall][n];
    return int(int64_t(m) * (1 << 16) / n);
  }
  // Walk<kSteep> for whole pixels a, b (a1 != a2), a solid pen and no
  // caps, on the state s; false, with nothing done, where the segment
  // turns back along its major axis (where Walk gives it a cap).
  template <bool kSteep>
  bool LeanWalk(Lean& s, int a1, int b1, int a2, int b2) {
    constexpr int forward = kSteep ? kTopToBottom : kLeftToRight;
    constexpr int backward = kSteep ? kBottomToTop : kRightToLeft;
    constexpr int mask = kSteep ? kVertical : kHorizontal;
    const bool swapped = a1 > a2;
    const int dir = swapped ? backward : forward;
    if ((s.dir ^ mask) == dir) return false;
    if (swapped) {
      std::swap(a1, a2);
      std::swap(b1, b2);
    }
    const int binc = PixelQuotient(b2 - b1, a2 - a1);
    // Walk's start at the pixel centre: b1 + (32 * binc >> 6) when binc > 0.
    int b = b1 * (1 << 16) + (binc > 0 ? binc >> 1 : 0);
    int a = a1, as = a2;
    Pixel first = kSteep ? Pixel{b >> 16, a} : Pixel{a, b >> 16};
    Pixel last = kSteep ? Pixel{(b + (as - a - 1) * binc) >> 16, as - 1}
                        : Pixel{as - 1, (b + (as - a - 1) * binc) >> 16};
    if (swapped) std::swap(first, last);
    const bool axisAligned = std::abs(binc) < (1 << 14);
    const Pixel l = s.last;
    if (l.x > INT_MIN) {
      if (first.x == l.x && first.y == l.y) {
        if (swapped) {
          --as;
        } else {
          ++a;
          b += binc;
        }
      } else if (s.dir != dir &&
                 (((axisAligned && s.axisAligned) && l.x != first.x && l.y != first.y) ||
                  (std::abs(l.x - first.x) > 1 || std::abs(l.y - first.y) > 1))) {
        if (swapped) {
          ++as;
        } else {
          --a;
          b -= binc;
        }
      } else if (s.dir == dir && std::abs(l.x - first.x) <= 1 && std::abs(l.y - first.y) > 1) {
        b += binc >> 1;
        const int lastB = swapped ? (b >> 16) : ((b + (as - a - 1) * binc) >> 16);
        if (kSteep) last.x = lastB;
        else last.y = lastB;
      }
    }
    s.dir = dir;
    s.axisAligned = axisAligned;
    s.last = last;
    uint32_t* const pixels = pixels_;
    const qsizetype ppl = ppl_;
    const uint32_t colour = t_.pixel;
    const unsigned width = unsigned(width_), rows = unsigned(bottom_ - top_);
    const int top = top_;
    // Every pixel in the band's rows and the image's columns: written
    // without the check.
    if (SegmentInside<kSteep>(a, as, b, binc)) {
      WriteInside<kSteep>(a, as, b, binc, colour);
      return true;
    }
    // Only the steps in the band's rows (the bands of a long line across
    // the image each step their own part of it).
    if (!StepsInBand<kSteep>(a, as, b, binc)) return true;
    do {
      const int x = kSteep ? b >> 16 : a, y = kSteep ? a : b >> 16;
      if (unsigned(x) < width && unsigned(y - top) < rows) pixels[y * ppl + x] = colour;
      b += binc;
    } while (++a < as);
    return true;
  }

  // LeanWalk for a step to a neighbouring pixel, worked out: it draws the
  // step's start going forwards along its major axis, its end going
  // backwards; a pixel drawn last is passed on to the end, a gap is filled
  // with the pixel before, a sideways join moves the pixel along the minor
  // axis. False, with nothing done, where the step turns back.
  bool LeanUnit(Lean& s, int x1, int y1, int x2, int y2) {
    const int dx = x2 - x1, dy = y2 - y1;
    const bool steep = dx == 0;
    const bool back = steep ? dy < 0 : dx < 0;
    const int dir = steep ? (back ? kBottomToTop : kTopToBottom) : (back ? kRightToLeft : kLeftToRight);
    if ((s.dir ^ (steep ? kVertical : kHorizontal)) == dir) return false;
    // The minor axis' step going forwards (none for a steep one: it has no
    // minor step).
    const int minor = steep ? 0 : (back ? -dy : dy);
    const bool axisAligned = minor == 0;
    Pixel last = back ? Pixel{x2, y2} : Pixel{x1, y1};
    Pixel extra{INT_MIN, 0};
    const Pixel l = s.last;
    if (l.x > INT_MIN) {
      const int ddx = std::abs(l.x - last.x), ddy = std::abs(l.y - last.y);
      if (ddx == 0 && ddy == 0) {
        // The pixel is the one before: the walk draws the step's end.
        last = Pixel{x2, y2};
        s.dir = dir;
        s.axisAligned = axisAligned;
        PlotLean(last.x, last.y);
        return true;
      }
      if (s.dir != dir && ((axisAligned && s.axisAligned && ddx != 0 && ddy != 0) || ddx > 1 ||
                           ddy > 1)) {
        extra = back ? Pixel{x1, y1} : Pixel{x1 - dx, y1 - dy};
      } else if (s.dir == dir && ddx <= 1 && ddy > 1) {
        last.y += minor;
      }
    }
    s.dir = dir;
    s.axisAligned = axisAligned;
    s.last = last;
    PlotLean(last.x, last.y);
    if (extra.x > INT_MIN) PlotLean(extra.x, extra.y);
    return true;
  }
  void PlotLean(int x, int y) {
    if (unsigned(x) < unsigned(width_) && unsigned(y - top_) < unsigned(bottom_ - top_))
      pixels_[y * ppl_ + x] = t_.pixel;
  }

  // The walk's state after the segment from a to b alone (its last pixel,
  // direction and slope), as the engine works out the last segment of a
  // closed outline before drawing its first; nothing where the cut leaves
  // nothing of it or it covers no pixel centre.
  void EndOfSegment(QPointF a, QPointF b) {
    double x1 = a.x(), y1 = a.y(), x2 = b.x(), y2 = b.y();
    if (Clip(x1, y1, x2, y2)) return;
    const int fx1 = int(x1 * 64.), fy1 = int(y1 * 64.), fx2 = int(x2 * 64.), fy2 = int(y2 * 64.);
    const int dx = std::abs(fx2 - fx1), dy = std::abs(fy2 - fy1);
    if (dx < dy) {
      EndOfWalk<true>(fy1, fx1, fy2, fx2);
    } else if (dx != 0) {
      EndOfWalk<false>(fx1, fy1, fx2, fy2);
    }
  }
  template <bool kSteep>
  void EndOfWalk(int a1, int b1, int a2, int b2) {
    bool swapped = false;
    if (a1 > a2) {
      swapped = true;
      std::swap(a1, a2);
      std::swap(b1, b2);
    }
    const int binc = FixedDiv(b2 - b1, a2 - a1);
    int b = b1 * (1 << 10);
    const int a = (a1 + 32) >> 6, as = (a2 + 32) >> 6;
    if (a == as) return;
    b += ((a * (1 << 6)) + (binc > 0 ? 32 : 0) - a1) * binc >> 6;
    const int minor = swapped ? b >> 16 : (b + (as - a - 1) * binc) >> 16;
    const int major = swapped ? a : as - 1;
    lastPixel_ = kSteep ? Pixel{minor, major} : Pixel{major, minor};
    lastDir_ = kSteep ? (swapped ? kBottomToTop : kTopToBottom)
                      : (swapped ? kRightToLeft : kLeftToRight);
    lastAxisAligned_ = std::abs(binc) < (1 << 14);
  }

  // Whether a device point is a whole pixel inside the image (where the
  // cut below leaves a segment's end as it is), and which.
  bool WholeInside(const QPointF& p, int* x, int* y) const {
    if (!(p.x() >= 0 && p.x() < width_ && p.y() >= 0 && p.y() < height_)) return false;
    *x = int(p.x());
    *y = int(p.y());
    return *x == p.x() && *y == p.y();
  }

  // A segment between whole pixels without caps, as SolidPolylineInside
  // steps the segments between its first and its last (for a solid pen):
  // a step to a neighbouring pixel worked out, a longer one in whole
  // pixels, Walk where the segment turns back. Returns whether it drew.
  bool MiddleStep(int x1, int y1, int x2, int y2) {
    const int dx = std::abs(x2 - x1), dy = std::abs(y2 - y1);
    Lean s{lastPixel_, lastDir_, lastAxisAligned_};
    bool stepped;
    if (dx <= 1 && dy <= 1) {
      if ((dx | dy) == 0) return true;
      stepped = LeanUnit(s, x1, y1, x2, y2);
    } else if (dx < dy) {
      stepped = LeanWalk<true>(s, y1, x1, y2, x2);
    } else {
      stepped = LeanWalk<false>(s, x1, y1, x2, y2);
    }
    if (!stepped) return FixedLine(x1 * 64, y1 * 64, x2 * 64, y2 * 64, 0);
    SyncFrom(s);
    return true;
  }

  // The line cut to the device's rectangle widened by a pixel on every
  // side, in floating point as the engine cuts it; true when nothing of it
  // is left.
  bool Clip(double& x1, double& y1, double& x2, double& y2) {
    const double xmin = -1, xmax = width_ + 1, ymin = -1, ymax = height_ + 1;
    if (x1 < xmin) {
      if (x2 <= xmin) return Clipped();
      y1 += (y2 - y1) / (x2 - x1) * (xmin - x1);
      x1 = xmin;
    } else if (x1 > xmax) {
      if (x2 >= xmax) return Clipped();
      y1 += (y2 - y1) / (x2 - x1) * (xmax - x1);
      x1 = xmax;
    }
    if (x2 < xmin) {
      lastPixel_.x = INT_MIN;
      y2 += (y2 - y1) / (x2 - x1) * (xmin - x2);
      x2 = xmin;
    } else if (x2 > xmax) {
      lastPixel_.x = INT_MIN;
      y2 += (y2 - y1) / (x2 - x1) * (xmax - x2);
      x2 = xmax;
    }
    if (y1 < ymin) {
      if (y2 <= ymin) return Clipped();
      x1 += (x2 - x1) / (y2 - y1) * (ymin - y1);
      y1 = ymin;
    } else if (y1 > ymax) {
      if (y2 >= ymax) return Clipped();
      x1 += (x2 - x1) / (y2 - y1) * (ymax - y1);
      y1 = ymax;
    }
    if (y2 < ymin) {
      lastPixel_.x = INT_MIN;
      x2 += (x2 - x1) / (y2 - y1) * (ymin - y2);
      y2 = ymin;
    } else if (y2 > ymax) {
      lastPixel_.x = INT_MIN;
      x2 += (x2 - x1) / (y2 - y1) * (ymax - y2);
      y2 = ymax;
    }
    return false;
  }
  bool Clipped() {
    lastPixel_.x = INT_MIN;
    return true;
  }

  bool Line(double rx1, double ry1, double rx2, double ry2, int caps) {
    if (Clip(rx1, ry1, rx2, ry2)) return true;
    return FixedLine(int(rx1 * 64.), int(ry1 * 64.), int(rx2 * 64.), int(ry2 * 64.), caps);
  }

  bool FixedLine(int x1, int y1, int x2, int y2, int caps) {
    const int dx = std::abs(x2 - x1), dy = std::abs(y2 - y1);
    if (dx < dy) return Walk<true>(y1, x1, y2, x2, caps);
    if (dx == 0) return true;
    return Walk<false>(x1, y1, x2, y2, caps);
  }

  const DirectTarget& t_;
  uint32_t* pixels_;
  qsizetype ppl_;
  int width_, height_;
  int top_, bottom_;
  Pixel lastPixel_{INT_MIN, INT_MIN};
  int lastDir_ = 0;
  bool lastAxisAligned_ = false;
  int patternOffset_ = 0;
};

}  // namespace sq5
