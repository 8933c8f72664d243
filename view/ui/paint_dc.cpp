#include "view/ui/paint_dc.h"

#include <algorithm>
#include <atomic>
#include <climits>
#include <cmath>
#include <numbers>
#include <vector>

#include <QImage>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QSemaphore>
#include <QThread>
#include <QThreadPool>

#include "platform/state_reset.h"

static_assert(sizeof(QPoint) == sizeof(IntPoint), "display points are drawn in place");

namespace sq5 {

void SetViewMapping(QPainter* painter, int left, int top) {
  painter->setRenderHint(QPainter::Antialiasing, false);
  painter->setTransform(QTransform(1, 0, 0, -1, -left, top));
}

QPen MakePen(COLORREF colour, int width, bool dotted) {
  QPen pen(ToQColor(colour));
  if (width <= 1) {
    pen.setWidth(1);
    pen.setCosmetic(true);
  } else {
    pen.setWidth(width);
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::RoundJoin);
  }
  if (dotted) pen.setDashPattern({1.0, 1.0});
  return pen;
}

void SetRasterOp(QPainter* painter, int rop) {
  painter->setCompositionMode(rop == R2_NOTXORPEN ? QPainter::RasterOp_NotSourceXorDestination
                                                  : QPainter::CompositionMode_SourceOver);
}

int RopForKind(int kind) { return kind == -1 ? R2_NOTXORPEN : R2_COPYPEN; }

SavedDrawingState::SavedDrawingState(QPainter* painter)
    : painter_(painter),
      pen_(painter->pen()),
      brush_(painter->brush()),
      mode_(painter->compositionMode()) {}

SavedDrawingState::~SavedDrawingState() {
  painter_->setPen(pen_);
  painter_->setBrush(brush_);
  painter_->setCompositionMode(mode_);
}

namespace {
bool KindColour(int kind, const COLORREF (&table)[5], COLORREF* colour) {
  if (kind < -1 || kind > 3) return false;
  *colour = table[kind + 1];
  return true;
}
}  // namespace

bool ShapeKindColour(int kind, COLORREF* colour) {
  static const COLORREF t[5] = {RGB(0, 0, 255), RGB(0, 0, 255), RGB(192, 192, 192),
                                RGB(192, 192, 0), RGB(0, 255, 0)};
  return KindColour(kind, t, colour);
}

bool SewingKindColour(int kind, COLORREF* colour) {
  static const COLORREF t[5] = {RGB(255, 0, 0), RGB(255, 0, 0), RGB(0, 0, 0), RGB(192, 192, 0),
                                RGB(0, 255, 0)};
  return KindColour(kind, t, colour);
}

bool FeedKindColour(int kind, COLORREF* colour) {
  static const COLORREF t[5] = {RGB(0, 0, 255), RGB(255, 0, 0), RGB(0, 0, 255),
                                RGB(192, 192, 0), RGB(0, 255, 0)};
  return KindColour(kind, t, colour);
}

QRect VisibleViewRect(QPainter* painter, int margin) {
  QRectF r;
  if (painter->hasClipping()) {
    r = painter->clipBoundingRect();
  } else {
    const QPaintDevice* device = painter->device();
    const QRectF deviceRect(0, 0, device != nullptr ? device->width() : 0,
                            device != nullptr ? device->height() : 0);
    r = painter->transform().inverted().mapRect(deviceRect);
  }
  const double big = 2.0e9;
  const int left = int(std::clamp(std::floor(r.left()) - margin, -big, big));
  const int right = int(std::clamp(std::ceil(r.right()) + margin, -big, big));
  const int top = int(std::clamp(std::floor(r.top()) - margin, -big, big));
  const int bottom = int(std::clamp(std::ceil(r.bottom()) + margin, -big, big));
  return QRect(QPoint(left, top), QPoint(right, bottom));
}

bool ElementViewBox(IntPoint minPoint, IntPoint maxPoint, IntPoint start, double zoom, int margin,
                    QRect* out) {
  if (minPoint.x > maxPoint.x || minPoint.y > maxPoint.y) return false;
  if (start.x < minPoint.x || start.x > maxPoint.x || start.y < minPoint.y ||
      start.y > maxPoint.y)
    return false;
  const double big = 2.0e9;
  auto scaled = [&](int v, double extra) {
    return int(std::clamp(std::floor(v * zoom) + extra, -big, big));
  };
  *out = QRect(QPoint(scaled(minPoint.x, -margin - 1), scaled(minPoint.y, -margin - 1)),
               QPoint(scaled(maxPoint.x, margin + 1), scaled(maxPoint.y, margin + 1)));
  return true;
}

bool PointsMeet(const IntPoint* points, int count, const QRect& rect) {
  if (count <= 0) return false;
  int minX = points[0].x, maxX = minX, minY = points[0].y, maxY = minY;
  for (int i = 1; i < count; ++i) {
    minX = std::min(minX, points[i].x);
    maxX = std::max(maxX, points[i].x);
    minY = std::min(minY, points[i].y);
    maxY = std::max(maxY, points[i].y);
  }
  return maxX >= rect.left() && minX <= rect.right() && maxY >= rect.top() &&
         minY <= rect.bottom();
}

void DrawArc(QPainter* painter, double cx, double cy, double r, QPointF from, QPointF to) {
  if (!(r > 0.0) || !std::isfinite(r)) return;
  FlushDirectPlots(painter);  // the engine draws after what is kept
  const double a0 = std::atan2(from.y() - cy, from.x() - cx);
  double a1 = std::atan2(to.y() - cy, to.x() - cx);
  while (a1 <= a0) a1 += 2.0 * std::numbers::pi;
  if (a1 - a0 > 2.0 * std::numbers::pi) a1 -= 2.0 * std::numbers::pi;
  // Steps short enough that the chord stays within a quarter pixel of the
  // arc, bounded so that a huge radius does not make a huge polyline.
  const double step = r > 0.25 ? 2.0 * std::acos(std::max(-1.0, 1.0 - 0.25 / r)) : 1.0;
  const int n = std::clamp(int(std::ceil((a1 - a0) / std::max(step, 1e-6))), 4, 8192);
  std::vector<QPointF> pts(static_cast<size_t>(n) + 1);
  for (int i = 0; i <= n; ++i) {
    const double a = a0 + (a1 - a0) * i / n;
    pts[i] = QPointF(cx + r * std::cos(a), cy + r * std::sin(a));
  }
  painter->drawPolyline(pts.data(), int(pts.size()));
}

PaintDcState g_PaintDcState;

namespace {
const StateReset kPaintDcReset("view/ui/painter options", kStateOrderUi,
                               [] { g_PaintDcState = PaintDcState{}; });
}  // namespace

QImage* PixelExactImage(QPainter* painter, double reach, int64_t* dx, int64_t* dy, int* ySign) {
  QPaintDevice* device = painter->device();
  const QPaintEngine* engine = painter->paintEngine();
  if (device == nullptr || device->devType() != QInternal::Image || engine == nullptr ||
      engine->type() != QPaintEngine::Raster)
    return nullptr;
  auto* image = static_cast<QImage*>(device);
  const QImage::Format format = image->format();
  if ((format != QImage::Format_RGB32 && format != QImage::Format_ARGB32 &&
       format != QImage::Format_ARGB32_Premultiplied) ||
      !image->isDetached() || image->devicePixelRatio() != 1.0)
    return nullptr;
  if (painter->hasClipping() || painter->opacity() != 1.0 ||
      painter->compositionMode() != QPainter::CompositionMode_SourceOver)
    return nullptr;
  const QTransform t = painter->deviceTransform();
  if (t.type() > QTransform::TxScale || t.m11() != 1.0 || (t.m22() != 1.0 && t.m22() != -1.0) ||
      t.dx() != std::trunc(t.dx()) || t.dy() != std::trunc(t.dy()) ||
      std::fabs(t.dx()) > reach || std::fabs(t.dy()) > reach)
    return nullptr;
  *dx = int64_t(t.dx());
  *dy = int64_t(t.dy());
  *ySign = t.m22() < 0 ? -1 : 1;
  return image;
}

namespace {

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
bool DirectPlotTarget(QPainter* painter, DirectTarget* target) {
  int64_t dx = 0, dy = 0;
  int ySign = 1;
  QImage* image = PixelExactImage(painter, 1e8, &dx, &dy, &ySign);
  if (image == nullptr || image->width() > 16384 || image->height() > 16384 ||
      painter->testRenderHint(QPainter::Antialiasing))
    return false;
  const QPen& pen = painter->pen();
  // A thinner cosmetic pen draws its pixels part-transparent.
  if (pen.style() == Qt::NoPen || pen.brush().style() != Qt::SolidPattern || !pen.isCosmetic() ||
      (pen.widthF() != 1.0 && pen.widthF() != 0.0) || pen.color().alpha() != 255)
    return false;
  if (pen.style() != Qt::SolidLine) {
    const QList<qreal> dashes = pen.dashPattern();
    if (pen.dashOffset() != 0.0 || dashes.isEmpty() || dashes.size() > kMaxDashes) return false;
    target->dashes = int(dashes.size());
    int length = 0;
    for (int i = 0; i < target->dashes; ++i) {
      length += int(std::max(1.0, dashes[i] * 64.0));
      target->pattern[i] = length;
    }
    length = 0;
    for (int i = 0; i < target->dashes; ++i) {
      length += int(std::max(1.0, dashes[target->dashes - 1 - i] * 64.0));
      target->reversePattern[i] = length;
    }
    target->patternLength = length;
  }
  target->image = image;
  target->pixel = pen.color().rgba();
  target->dx = int(dx);
  target->dy = int(dy);
  target->ySign = ySign;
  target->caps = pen.capStyle() != Qt::FlatCap;
  return true;
}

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

// The raster engine's thin pen, stepped along a polyline or a line exactly
// as the engine steps it, with the pixels written straight into the image:
// in 26.6 fixed point, one pixel per row (or column) of the major axis, the
// join pixel of two segments drawn once, a gap at a turn filled, a segment
// that covers no pixel centre dropped (its start kept for the next one),
// a dash pattern carried on from segment to segment, and a segment reaching
// out of the image cut as the engine cuts it. Not for a polyline that
// closes on itself (the engine draws that as a closed outline). The comparison tests check the image against
// the engine's for every short polyline and for dashed lines.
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

  // Points in device pixels.
  void Polyline(const QPointF* points, int count) {
    QPointF p = points[0];
    int caps = t_.caps ? kCapBegin : 0;
    for (int i = 1; i < count; ++i) {
      const QPointF& p2 = points[i];
      const bool lastSegment = i == count - 1;
      if (t_.caps && lastSegment) caps |= kCapEnd;
      const bool drew = Line(p.x(), p.y(), p2.x(), p2.y(), caps);
      if (drew || i == 1 || lastSegment) p = p2;
      caps = 0;
    }
  }

  // The same for whole device pixels that all lie inside the image, where
  // the cut leaves every segment as it is: the 26.6 values are exact.
  void PolylineInside(const QPoint* points, int count) {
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
    Dasher(ThinPenWalk& walk, bool reverse, int start, int stop) : walk_(walk) {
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
    // The engine's modulo steps, as comparisons where they are the same.
    void Adjust() {
      if (pattern_ == nullptr) return;
      offset_ += 64;
      if (offset_ >= pattern_[dashIndex_] && ++dashIndex_ == walk_.t_.dashes) dashIndex_ = 0;
      const int length = walk_.t_.patternLength;
      if (length >= 64) {
        if (offset_ >= length) offset_ -= length;
      } else {
        offset_ %= length;
      }
    }

   private:
    ThinPenWalk& walk_;
    const int* pattern_ = nullptr;
    int offset_ = 0, dashIndex_ = 0, dashOn_ = 0;
  };

  static int SwapCaps(int caps) { return ((caps & kCapBegin) << 1) | ((caps & kCapEnd) >> 1); }
  // x / y in 16.16 fixed point (y > 0), truncated. Steps between whole
  // pixels of up to kSmall pixels, the common case, come from a table of
  // the same quotients (64m / 64n == m / n): a division per step would
  // cost more than the rest of the step.
  static constexpr int kSmall = 16;
  struct Quotients {
    int q[2 * kSmall + 1][kSmall + 1];
    Quotients() {
      for (int m = -kSmall; m <= kSmall; ++m)
        for (int n = 1; n <= kSmall; ++n) q[m + kSmall][n] = m * (1 << 16) / n;
    }
  };
  static int FixedDiv(int x, int y) {
    static const Quotients table;
    if (((x | y) & 63) == 0 && y <= 64 * kSmall && x >= -64 * kSmall && x <= 64 * kSmall)
      return table.q[(x >> 6) + kSmall][y >> 6];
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
  void Plot(int x, int y) {
    if (x < 0 || x >= width_ || y < top_ || y >= bottom_) return;
    pixels_[y * ppl_ + x] = t_.pixel;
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
    if (t_.dashes == 0) {
      if (outside) return true;
      if (kSteep) {
        if (a < top_) {
          b = int(int64_t(b) + int64_t(top_ - a) * binc);
          a = top_;
        }
        as = std::min(as, bottom_);
      }
      do {
        if (kSteep) Plot(b >> 16, a);
        else Plot(a, b >> 16);
        b += binc;
      } while (++a < as);
    } else {
      Dasher dasher(*this, swapped, a * (1 << 6), as * (1 << 6));
      if (outside) return true;
      do {
        if (dasher.On()) {
          if (kSteep) Plot(b >> 16, a);
          else Plot(a, b >> 16);
        }
        dasher.Adjust();
        b += binc;
      } while (++a < as);
    }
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

// A view point in the painter's coordinates, flipped for the view mapping.
QPoint ConvertPoint(const IntPoint& p, bool flip, int sign) {
  return QPoint(p.x, flip && p.y == INT32_MIN ? INT32_MAX : sign * p.y);
}

// The points with those on the pixel of the point before them left out
// (at most count + 1 of them into `out`). The raster engine draws the
// first and the last pixel of a polyline only when the first and the last
// segment have a length: a repeat at either end is kept.
int MergeRepeats(const IntPoint* points, int count, bool flip, QPoint* out) {
  const int sign = flip ? -1 : 1;
  int n = 0;
  out[n++] = ConvertPoint(points[0], flip, sign);
  IntPoint last = points[0];
  const bool startsOnRepeat = points[1].x == last.x && points[1].y == last.y;
  if (startsOnRepeat) out[n++] = out[0];
  for (int i = startsOnRepeat ? 2 : 1; i < count; ++i) {
    if (points[i].x == last.x && points[i].y == last.y) continue;
    last = points[i];
    out[n++] = ConvertPoint(points[i], flip, sign);
  }
  const IntPoint& a = points[count - 2];
  if (count > 2 && a.x == last.x && a.y == last.y) {
    out[n] = out[n - 1];
    ++n;
  }
  return n;
}

// A direct plot kept for later: whole device pixels all inside the image,
// device points to be cut at the image's edges, one line alone, or single
// pixels. `rowMin`..`rowMax` hold every row it may write.
// Copies of a figure: `count` centres in device pixels from `first`, the
// figure's device offsets from `figureFirst` of the batch's figure offsets.
enum class PlotKind : uint8_t { kInside, kPolyline, kSingle, kPixels, kStitchRun, kFigures };
struct PlotOp {
  DirectTarget target;
  PlotKind kind;
  uint32_t first, count;
  int rowMin, rowMax;
  uint32_t figureFirst = 0, figureCount = 0;
};

// One chunk of a stitch run's polyline: its merged points, whole device
// pixels all inside the image or points in the painter's coordinates
// (translated view, see Polyline) that reach over the edges.
struct ChunkPlot {
  PlotKind kind;
  uint32_t first, count;
  int rowMin, rowMax;
};

// The stitch lines of an element and the dots at its drop (see
// DeferStitchLines), kept as the element's display points and made into
// plots on the band threads.
struct StitchRun {
  const IntPoint* points = nullptr;
  int count = 0, chunk = 0;
  QRect visible;
  DirectTarget line, dots;
  // Made from the above:
  std::vector<QPoint> merged;
  std::vector<ChunkPlot> chunks;
  std::vector<QPoint> dotPixels;
  int rowMin = 0, rowMax = 0;
};

// The plots collected while a DirectPlotBatch is open on a painter, with
// their points; kept from paint to paint so that their room is reused.
struct PlotBatch {
  QPainter* painter = nullptr;
  std::vector<PlotOp> ops;
  std::vector<QPoint> points;
  std::vector<QPointF> devicePoints;
  std::vector<QPoint> figureOffsets;
  std::vector<StitchRun> runs;  // the first runCount are in use
  size_t runCount = 0;
  int64_t work = 0;  // points in all
};
thread_local PlotBatch t_batch;

// The open batch that collects the painter's plots into `image`, if any.
PlotBatch* BatchFor(QPainter* painter, const QImage* image) {
  if (t_batch.painter != painter) return nullptr;
  if (!t_batch.ops.empty() && t_batch.ops.front().target.image != image) return nullptr;
  return &t_batch;
}

int RowOf(double y) { return int(std::clamp(std::floor(y), -4.0, 20000.0)); }

// Rows a run of device points may write: a pixel beyond them for the caps
// and the rounding.
template <class P>
void RowRange(const P* points, int count, int* rowMin, int* rowMax) {
  double lo = points[0].y(), hi = lo;
  for (int i = 1; i < count; ++i) {
    lo = std::min<double>(lo, points[i].y());
    hi = std::max<double>(hi, points[i].y());
  }
  *rowMin = RowOf(lo) - 2;
  *rowMax = RowOf(hi) + 2;
}

// The merged points of a polyline chunk (in the translated view's
// coordinates) made ready for the walk as PlotPolyline makes them: shifted
// to device pixels in place when all lie inside the image.
ChunkPlot PrepareChunk(const DirectTarget& target, QPoint* points, int count) {
  const int width = target.image->width(), height = target.image->height();
  int64_t minX = points[0].x(), maxX = minX, minY = points[0].y(), maxY = minY;
  for (int i = 1; i < count; ++i) {
    minX = std::min<int64_t>(minX, points[i].x());
    maxX = std::max<int64_t>(maxX, points[i].x());
    minY = std::min<int64_t>(minY, points[i].y());
    maxY = std::max<int64_t>(maxY, points[i].y());
  }
  if (minX + target.dx >= 0 && maxX + target.dx < width && minY + target.dy >= 0 &&
      maxY + target.dy < height) {
    for (int i = 0; i < count; ++i)
      points[i] = QPoint(points[i].x() + target.dx, points[i].y() + target.dy);
    return {PlotKind::kInside, 0, uint32_t(count), int(minY + target.dy) - 2,
            int(maxY + target.dy) + 2};
  }
  return {PlotKind::kPolyline, 0, uint32_t(count), RowOf(double(minY) + target.dy) - 2,
          RowOf(double(maxY) + target.dy) + 2};
}

// Makes a stitch run's chunk plots and dot pixels, as DrawStitchLines,
// Polyline and PlotPoints would plot them one by one.
void PrepareRun(StitchRun& run) {
  run.merged.clear();
  run.chunks.clear();
  run.dotPixels.clear();
  run.rowMin = INT_MAX;
  run.rowMax = INT_MIN;
  const IntPoint* pts = run.points;
  const int n = run.count;
  for (int b = 0; b < n - 1; b += run.chunk) {
    const int e = std::min(b + run.chunk, n - 1);
    if (!PointsMeet(pts + b, e - b + 1, run.visible)) continue;
    const size_t first = run.merged.size();
    run.merged.resize(first + size_t(e - b + 2));
    const int m = MergeRepeats(pts + b, e - b + 1, true, run.merged.data() + first);
    run.merged.resize(first + size_t(m));
    ChunkPlot chunk = PrepareChunk(run.line, run.merged.data() + first, m);
    chunk.first = uint32_t(first);
    run.chunks.push_back(chunk);
    run.rowMin = std::min(run.rowMin, chunk.rowMin);
    run.rowMax = std::max(run.rowMax, chunk.rowMax);
    for (int i = b; i < e; ++i) {
      if (!IsDotStep(pts[i + 1].x - pts[i].x, pts[i + 1].y - pts[i].y)) continue;
      const int64_t x = int64_t(pts[i].x) + run.dots.dx;
      const int64_t y = int64_t(run.dots.ySign) * pts[i].y + run.dots.dy;
      if (x < 0 || x >= 16384 || y < 0 || y >= 16384) continue;  // never in the image
      run.dotPixels.emplace_back(int(x), int(y));
      run.rowMin = std::min(run.rowMin, int(y));
      run.rowMax = std::max(run.rowMax, int(y));
    }
  }
}

// A stitch run's plots, writing only the surface's rows.
void RunStitches(const StitchRun& run, const Surface& surface) {
  if (run.rowMax < surface.top || run.rowMin >= surface.bottom) return;
  static thread_local std::vector<QPointF> device;
  for (const ChunkPlot& chunk : run.chunks) {
    if (chunk.rowMax < surface.top || chunk.rowMin >= surface.bottom) continue;
    ThinPenWalk walk(run.line, surface);
    const QPoint* points = run.merged.data() + chunk.first;
    if (chunk.kind == PlotKind::kInside) {
      walk.PolylineInside(points, int(chunk.count));
    } else {
      device.resize(chunk.count);
      for (uint32_t i = 0; i < chunk.count; ++i) device[i] = walk.Device(points[i]);
      walk.Polyline(device.data(), int(chunk.count));
    }
  }
  for (const QPoint& p : run.dotPixels)
    if (p.x() < surface.width && p.y() >= surface.top && p.y() < surface.bottom)
      surface.pixels[p.y() * surface.ppl + p.x()] = run.dots.pixel;
}

// The farthest a figure's pixel may lie from its centre, either way.
constexpr int kFigureReach = 16;

// One plot, writing only the surface's rows.
void RunPlot(const PlotOp& op, const PlotBatch& batch, const Surface& surface) {
  if (op.kind == PlotKind::kStitchRun) {
    RunStitches(batch.runs[op.first], surface);
    return;
  }
  if (op.rowMax < surface.top || op.rowMin >= surface.bottom) return;
  ThinPenWalk walk(op.target, surface);
  switch (op.kind) {
    case PlotKind::kStitchRun:
      break;
    case PlotKind::kInside:
      walk.PolylineInside(batch.points.data() + op.first, int(op.count));
      break;
    case PlotKind::kPolyline:
      walk.Polyline(batch.devicePoints.data() + op.first, int(op.count));
      break;
    case PlotKind::kSingle:
      walk.Single(batch.devicePoints[op.first], batch.devicePoints[op.first + 1]);
      break;
    case PlotKind::kPixels:
      for (uint32_t i = 0; i < op.count; ++i) {
        const QPoint& p = batch.points[op.first + i];
        if (p.x() >= 0 && p.x() < surface.width && p.y() >= surface.top && p.y() < surface.bottom)
          surface.pixels[p.y() * surface.ppl + p.x()] = op.target.pixel;
      }
      break;
    case PlotKind::kFigures: {
      const QPoint* offsets = batch.figureOffsets.data() + op.figureFirst;
      for (uint32_t i = 0; i < op.count; ++i) {
        const QPoint& c = batch.points[op.first + i];
        // The figures reach kFigureReach pixels from their centres.
        if (c.y() + kFigureReach < surface.top || c.y() - kFigureReach >= surface.bottom) continue;
        for (uint32_t k = 0; k < op.figureCount; ++k) {
          const int x = c.x() + offsets[k].x(), y = c.y() + offsets[k].y();
          if (x >= 0 && x < surface.width && y >= surface.top && y < surface.bottom)
            surface.pixels[y * surface.ppl + x] = op.target.pixel;
        }
      }
      break;
    }
  }
}

// A few threads kept for drawing the bands of a large batch.
QThreadPool& BandPool() {
  static QThreadPool pool;
  return pool;
}

// `task(i)` for i in [0, count), taken in turn by the calling thread and
// `helpers` threads of the band pool, so that a thread done early takes the
// next one; returns when every task is done.
template <typename Task>
void RunOnBandPool(int helpers, size_t count, Task&& task) {
  QThreadPool& pool = BandPool();
  if (pool.maxThreadCount() < helpers) pool.setMaxThreadCount(helpers);
  std::atomic<size_t> next{0};
  QSemaphore done;
  const auto work = [&next, &task, count] {
    for (size_t i = next++; i < count; i = next++) task(i);
  };
  for (int h = 0; h < helpers; ++h)
    pool.start([&work, &done] {
      work();
      done.release();
    });
  work();
  done.acquire(helpers);
}

// Below this many points a batch is drawn in one band: the threads would
// cost more than they save.
constexpr int64_t kBandedWork = 32768;
// Threads drawing a batch (the calling one among them), and bands for each,
// so that one done early takes another band.
constexpr int kMaxThreads = 4;
constexpr int kBandsPerThread = 4;
// Pixels from which FillImage shares out the rows.
constexpr int64_t kBandedFill = 1 << 20;

// Draws the batch's plots in order, each band of rows on its own thread:
// every band walks every plot that reaches it the same way and writes only
// its own rows, so the image is the same as one walk's.
void DrawBatch(PlotBatch& batch) {
  if (batch.ops.empty()) return;
  QImage* image = batch.ops.front().target.image;
  const Surface whole = Surface::Of(image);
  const int threads = std::min(kMaxThreads, QThread::idealThreadCount());
  int bands = g_PlotBands > 0                ? g_PlotBands
              : batch.work >= kBandedWork && threads > 1 ? kBandsPerThread * threads
                                                         : 1;
  bands = std::clamp(bands, 1, std::max(1, whole.height));
  const auto run = [&batch](const Surface& surface) {
    for (const PlotOp& op : batch.ops) RunPlot(op, batch, surface);
  };
  if (bands == 1) {
    for (size_t i = 0; i < batch.runCount; ++i) PrepareRun(batch.runs[i]);
    run(whole);
  } else {
    std::vector<Surface> parts(size_t(bands), whole);
    for (int i = 0; i < bands; ++i) {
      parts[i].top = int(int64_t(whole.height) * i / bands);
      parts[i].bottom = int(int64_t(whole.height) * (i + 1) / bands);
    }
    const int helpers = std::max(1, std::min(threads, bands) - 1);
    const auto inParallel = [helpers](size_t count, auto&& task) {
      RunOnBandPool(helpers, count, task);
    };
    // First the stitch runs, a few at a time, then the bands.
    constexpr size_t kRunsPerTask = 8;
    inParallel((batch.runCount + kRunsPerTask - 1) / kRunsPerTask, [&batch](size_t task) {
      const size_t end = std::min(batch.runCount, (task + 1) * kRunsPerTask);
      for (size_t i = task * kRunsPerTask; i < end; ++i) PrepareRun(batch.runs[i]);
    });
    inParallel(parts.size(), [&run, &parts](size_t i) { run(parts[i]); });
  }
  batch.ops.clear();
  batch.points.clear();
  batch.devicePoints.clear();
  batch.figureOffsets.clear();
  batch.runCount = 0;
  batch.work = 0;
}

// Draws a polyline (points in the painter's coordinates) with the painter's
// pen: stepped straight into the image when the pen and the image allow it
// (see ThinPenWalk), else by the engine.
void PlotPolyline(QPainter* painter, const QPoint* points, int count) {
  DirectTarget target;
  if (count < 2 || points[0] == points[count - 1] || !DirectPlotTarget(painter, &target)) {
    FlushDirectPlots(painter);
    painter->drawPolyline(points, count);
    return;
  }
  PlotBatch* batch = BatchFor(painter, target.image);
  if (batch == nullptr) FlushDirectPlots(painter);
  ThinPenWalk walk(target);
  if (target.ySign > 0) {
    // Mostly the stitch painter's case: whole pixels, all inside.
    const int width = target.image->width(), height = target.image->height();
    int64_t minX = points[0].x(), maxX = minX, minY = points[0].y(), maxY = minY;
    for (int i = 1; i < count; ++i) {
      minX = std::min<int64_t>(minX, points[i].x());
      maxX = std::max<int64_t>(maxX, points[i].x());
      minY = std::min<int64_t>(minY, points[i].y());
      maxY = std::max<int64_t>(maxY, points[i].y());
    }
    if (minX + target.dx >= 0 && maxX + target.dx < width && minY + target.dy >= 0 &&
        maxY + target.dy < height) {
      static thread_local std::vector<QPoint> shifted;
      std::vector<QPoint>& out = batch != nullptr ? batch->points : shifted;
      const size_t first = batch != nullptr ? out.size() : 0;
      out.resize(first + size_t(count));
      for (int i = 0; i < count; ++i)
        out[first + i] = QPoint(points[i].x() + target.dx, points[i].y() + target.dy);
      if (batch == nullptr) {
        walk.PolylineInside(out.data(), count);
        return;
      }
      batch->ops.push_back({target, PlotKind::kInside, uint32_t(first), uint32_t(count),
                            int(minY + target.dy) - 2, int(maxY + target.dy) + 2});
      batch->work += count;
      return;
    }
  }
  static thread_local std::vector<QPointF> device;
  std::vector<QPointF>& out = batch != nullptr ? batch->devicePoints : device;
  const size_t first = batch != nullptr ? out.size() : 0;
  out.resize(first + size_t(count));
  for (int i = 0; i < count; ++i) out[first + i] = walk.Device(points[i]);
  if (batch == nullptr) {
    walk.Polyline(out.data(), count);
    return;
  }
  PlotOp op{target, PlotKind::kPolyline, uint32_t(first), uint32_t(count), 0, 0};
  RowRange(out.data() + first, count, &op.rowMin, &op.rowMax);
  batch->ops.push_back(op);
  batch->work += count;
}

}  // namespace

DirectPlotBatch::DirectPlotBatch(QPainter* painter) : open_(t_batch.painter == nullptr) {
  if (open_) t_batch.painter = painter;
}

DirectPlotBatch::~DirectPlotBatch() {
  if (!open_) return;
  DrawBatch(t_batch);
  t_batch.painter = nullptr;
}

void FlushDirectPlots(QPainter* painter) {
  if (t_batch.painter == painter) DrawBatch(t_batch);
}

void FillImage(QImage* image, QRgb colour) {
  const int height = image->height();
  const int threads = std::min(kMaxThreads, QThread::idealThreadCount());
  if (image->format() != QImage::Format_RGB32 || qAlpha(colour) != 255 || threads < 2 ||
      int64_t(image->width()) * height < kBandedFill) {
    image->fill(QColor::fromRgba(colour));
    return;
  }
  const Surface whole = Surface::Of(image);
  const int bands = threads * kBandsPerThread;
  const auto fillRows = [&whole, colour, height, bands](int band) {
    const int top = int(int64_t(height) * band / bands);
    const int bottom = int(int64_t(height) * (band + 1) / bands);
    for (int y = top; y < bottom; ++y)
      std::fill_n(whole.pixels + y * whole.ppl, whole.width, colour);
  };
  RunOnBandPool(threads - 1, size_t(bands), [&fillRows](size_t band) { fillRows(int(band)); });
}

bool DeferStitchLines(QPainter* painter, const IntPoint* points, int count, const QRect& visible,
                      int chunk) {
  if (count < 2 || chunk < 1 || !g_MergeDropsOnOnePixel || !g_PlotStitchesDirectly ||
      t_batch.painter != painter)
    return false;
  const QTransform t = painter->transform();
  const bool viewMapping = t.type() == QTransform::TxScale && t.m11() == 1.0 &&
                           t.m22() == -1.0 && t.dx() == std::trunc(t.dx()) &&
                           t.dy() == std::trunc(t.dy());
  if (!viewMapping || painter->deviceTransform() != t) return false;
  DirectTarget line;
  if (!DirectPlotTarget(painter, &line) || line.dashes != 0) return false;
  PlotBatch* batch = BatchFor(painter, line.image);
  if (batch == nullptr) return false;
  // A chunk that closes on itself goes to the engine: the element is drawn
  // now, the usual way.
  for (int b = 0; b < count - 1; b += chunk) {
    const int e = std::min(b + chunk, count - 1);
    if (ConvertPoint(points[b], true, -1) == ConvertPoint(points[e], true, -1)) return false;
  }
  // The dots' pen (MakePen white, 1) is one the walk takes wherever it
  // takes the line's solid thin pen: the same target in white.
  DirectTarget dots = line;
  dots.pixel = ToQColor(RGB(255, 255, 255)).rgba();
  // Polyline draws the flipped points under the translation alone.
  line.ySign = 1;
  if (batch->runs.size() <= batch->runCount) batch->runs.resize(batch->runCount + 1);
  StitchRun& run = batch->runs[batch->runCount];
  run.points = points;
  run.count = count;
  run.chunk = chunk;
  run.visible = visible;
  run.line = line;
  run.dots = dots;
  batch->ops.push_back({line, PlotKind::kStitchRun, uint32_t(batch->runCount), 0, 0, 0});
  ++batch->runCount;
  batch->work += count;
  return true;
}

void PlotLine(QPainter* painter, QPoint from, QPoint to) {
  DirectTarget target;
  if (!g_PlotStitchesDirectly || from == to || !DirectPlotTarget(painter, &target)) {
    FlushDirectPlots(painter);
    painter->drawLine(from, to);
    return;
  }
  ThinPenWalk walk(target);
  PlotBatch* batch = BatchFor(painter, target.image);
  if (batch == nullptr) {
    FlushDirectPlots(painter);
    walk.Single(walk.Device(from), walk.Device(to));
    return;
  }
  const uint32_t first = uint32_t(batch->devicePoints.size());
  batch->devicePoints.push_back(walk.Device(from));
  batch->devicePoints.push_back(walk.Device(to));
  PlotOp op{target, PlotKind::kSingle, first, 2, 0, 0};
  RowRange(batch->devicePoints.data() + first, 2, &op.rowMin, &op.rowMax);
  batch->ops.push_back(op);
  batch->work += 2;
}

void PlotPoints(QPainter* painter, const QPoint* points, int count) {
  if (count < 1) return;
  DirectTarget target;
  if (!g_PlotStitchesDirectly || !DirectPlotTarget(painter, &target)) {
    FlushDirectPlots(painter);
    painter->drawPoints(points, count);
    return;
  }
  PlotBatch* batch = BatchFor(painter, target.image);
  if (batch == nullptr) FlushDirectPlots(painter);
  static thread_local PlotBatch alone;
  PlotBatch& into = batch != nullptr ? *batch : alone;
  const size_t first = into.points.size();
  into.points.resize(first + size_t(count));
  int rowMin = INT_MAX, rowMax = INT_MIN;
  for (int i = 0; i < count; ++i) {
    // Out of the image (or of int) stays out of it.
    const int64_t x = int64_t(points[i].x()) + target.dx;
    const int64_t y = int64_t(target.ySign) * points[i].y() + target.dy;
    const bool inside = x >= 0 && x < 16384 && y >= 0 && y < 16384;
    into.points[first + i] = inside ? QPoint(int(x), int(y)) : QPoint(-1, -1);
    if (inside) {
      rowMin = std::min(rowMin, int(y));
      rowMax = std::max(rowMax, int(y));
    }
  }
  into.ops.push_back({target, PlotKind::kPixels, uint32_t(first), uint32_t(count), rowMin, rowMax});
  into.work += count;
  if (batch == nullptr) {
    RunPlot(into.ops.back(), into, Surface::Of(target.image));
    into.ops.clear();
    into.points.clear();
    into.work = 0;
  }
}

namespace {

// The target of a thin solid pen under the view mapping, as PlotsDirectly
// describes it.
bool ViewPenTarget(QPainter* painter, DirectTarget* target) {
  if (!g_MergeDropsOnOnePixel || !g_PlotStitchesDirectly) return false;
  const QTransform t = painter->transform();
  const bool viewMapping = t.type() == QTransform::TxScale && t.m11() == 1.0 &&
                           t.m22() == -1.0 && t.dx() == std::trunc(t.dx()) &&
                           t.dy() == std::trunc(t.dy());
  return viewMapping && painter->deviceTransform() == t && DirectPlotTarget(painter, target) &&
         target->dashes == 0 && target->ySign < 0;
}

}  // namespace

bool PlotsDirectly(QPainter* painter) {
  DirectTarget target;
  return ViewPenTarget(painter, &target);
}

bool PlotsDirectlyInside(QPainter* painter, const IntPoint* points, int count) {
  DirectTarget target;
  if (count < 1 || !ViewPenTarget(painter, &target)) return false;
  const int64_t width = target.image->width(), height = target.image->height();
  for (int i = 0; i < count; ++i) {
    const int64_t x = int64_t(points[i].x) + target.dx;
    const int64_t y = int64_t(target.ySign) * points[i].y + target.dy;
    if (x < 1 || x >= width - 1 || y < 1 || y >= height - 1) return false;
  }
  return true;
}

bool PlotFigures(QPainter* painter, const std::vector<QPoint>& offsets, const IntPoint* centres,
                 int count, const QRect& visible, std::vector<int>* atEdge) {
  atEdge->clear();
  DirectTarget target;
  if (!ViewPenTarget(painter, &target)) return false;
  if (count < 1 || offsets.empty()) return true;
  // The figure's reach in device pixels.
  int left = 0, right = 0, up = 0, down = 0;
  for (const QPoint& o : offsets) {
    if (std::abs(o.x()) > kFigureReach || std::abs(o.y()) > kFigureReach) return false;
    left = std::min(left, o.x());
    right = std::max(right, o.x());
    up = std::min(up, target.ySign * o.y());
    down = std::max(down, target.ySign * o.y());
  }
  PlotBatch* batch = BatchFor(painter, target.image);
  if (batch == nullptr) FlushDirectPlots(painter);
  static thread_local PlotBatch alone;
  PlotBatch& into = batch != nullptr ? *batch : alone;
  const size_t first = into.points.size();
  const int width = target.image->width(), height = target.image->height();
  int rowMin = INT_MAX, rowMax = INT_MIN;
  for (int i = 0; i < count; ++i) {
    const IntPoint& p = centres[i];
    if (!visible.contains(p.x, p.y)) continue;
    // A centre farther out than the figure reaches draws nothing.
    const int64_t x = int64_t(p.x) + target.dx;
    const int64_t y = int64_t(target.ySign) * p.y + target.dy;
    if (x < -kFigureReach || x >= width + kFigureReach || y < -kFigureReach ||
        y >= height + kFigureReach)
      continue;
    // The engine cuts a figure's lines at the image's edge, which moves
    // their pixels: one that reaches over the edge is left to it.
    if (x + left < 0 || x + right >= width || y + up < 0 || y + down >= height) {
      atEdge->push_back(i);
      continue;
    }
    into.points.emplace_back(int(x), int(y));
    rowMin = std::min(rowMin, int(y) - kFigureReach);
    rowMax = std::max(rowMax, int(y) + kFigureReach);
  }
  const size_t placed = into.points.size() - first;
  if (placed == 0) return true;
  const size_t figureFirst = into.figureOffsets.size();
  for (const QPoint& o : offsets) into.figureOffsets.emplace_back(o.x(), target.ySign * o.y());
  PlotOp op{target, PlotKind::kFigures, uint32_t(first), uint32_t(placed), rowMin, rowMax};
  op.figureFirst = uint32_t(figureFirst);
  op.figureCount = uint32_t(offsets.size());
  into.ops.push_back(op);
  into.work += int64_t(placed * offsets.size());
  if (batch == nullptr) {
    RunPlot(into.ops.back(), into, Surface::Of(target.image));
    into.ops.clear();
    into.points.clear();
    into.figureOffsets.clear();
    into.work = 0;
  }
  return true;
}

void Polyline(QPainter* painter, const IntPoint* points, int count, bool mergeRepeats) {
  if (count < 2) return;
  const QTransform t = painter->transform();
  const bool viewMapping = t.type() == QTransform::TxScale && t.m11() == 1.0 &&
                           t.m22() == -1.0 && t.dx() == std::trunc(t.dx()) &&
                           t.dy() == std::trunc(t.dy());
  if (!viewMapping && !mergeRepeats) {
    FlushDirectPlots(painter);
    painter->drawPolyline(reinterpret_cast<const QPoint*>(points), count);
    return;
  }
  // The view mapping is a flip and a whole-pixel shift: flipping here lets
  // the raster engine take its integer path for thin lines. The buffer is
  // reused from call to call.
  static thread_local std::vector<QPoint> buffer;
  buffer.resize(static_cast<size_t>(count) + 1);
  int out = 0;
  if (mergeRepeats) {
    out = MergeRepeats(points, count, viewMapping, buffer.data());
  } else {
    const int sign = viewMapping ? -1 : 1;
    for (; out < count; ++out) buffer[out] = ConvertPoint(points[out], viewMapping, sign);
  }
  const bool direct = mergeRepeats && g_PlotStitchesDirectly;
  if (!viewMapping) {
    if (direct) {
      PlotPolyline(painter, buffer.data(), out);
    } else {
      FlushDirectPlots(painter);
      painter->drawPolyline(buffer.data(), out);
    }
    return;
  }
  painter->setTransform(QTransform::fromTranslate(t.dx(), t.dy()));
  if (direct) {
    PlotPolyline(painter, buffer.data(), out);
  } else {
    FlushDirectPlots(painter);
    painter->drawPolyline(buffer.data(), out);
  }
  painter->setTransform(t);
}

}  // namespace sq5
