#include "view/ui/paint_dc.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <numbers>
#include <vector>

#include <QImage>
#include <QPaintDevice>
#include <QPaintEngine>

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
  QPaintDevice* device = painter->device();
  const QPaintEngine* engine = painter->paintEngine();
  if (device == nullptr || device->devType() != QInternal::Image || engine == nullptr ||
      engine->type() != QPaintEngine::Raster)
    return false;
  auto* image = static_cast<QImage*>(device);
  const QImage::Format format = image->format();
  if ((format != QImage::Format_RGB32 && format != QImage::Format_ARGB32 &&
       format != QImage::Format_ARGB32_Premultiplied) ||
      !image->isDetached() || image->devicePixelRatio() != 1.0 || image->width() > 16384 ||
      image->height() > 16384)
    return false;
  if (painter->hasClipping() || painter->opacity() != 1.0 ||
      painter->compositionMode() != QPainter::CompositionMode_SourceOver ||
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
  const QTransform t = painter->deviceTransform();
  const bool shift = t.type() <= QTransform::TxScale && t.m11() == 1.0 &&
                     (t.m22() == 1.0 || t.m22() == -1.0);
  if (!shift || t.dx() != std::trunc(t.dx()) || t.dy() != std::trunc(t.dy()) ||
      std::fabs(t.dx()) > 1e8 || std::fabs(t.dy()) > 1e8)
    return false;
  target->image = image;
  target->pixel = pen.color().rgba();
  target->dx = int(t.dx());
  target->dy = int(t.dy());
  target->ySign = t.m22() < 0 ? -1 : 1;
  target->caps = pen.capStyle() != Qt::FlatCap;
  return true;
}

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
      : t_(target),
        pixels_(reinterpret_cast<uint32_t*>(target.image->bits())),
        ppl_(target.image->bytesPerLine() / 4),
        width_(target.image->width()),
        height_(target.image->height()) {}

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
    if (x < 0 || x >= width_ || y < 0 || y >= height_) return;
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
    if (t_.dashes == 0) {
      do {
        if (kSteep) Plot(b >> 16, a);
        else Plot(a, b >> 16);
        b += binc;
      } while (++a < as);
    } else {
      Dasher dasher(*this, swapped, a * (1 << 6), as * (1 << 6));
      do {
        if (dasher.On()) {
          if (kSteep) Plot(b >> 16, a);
          else Plot(a, b >> 16);
        }
        dasher.Adjust();
        b += binc;
      } while (++a < as);
    }
    lastPixel_ = last;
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
  Pixel lastPixel_{INT_MIN, INT_MIN};
  int lastDir_ = 0;
  bool lastAxisAligned_ = false;
  int patternOffset_ = 0;
};

// Draws a polyline (points in the painter's coordinates) with the painter's
// pen: stepped straight into the image when the pen and the image allow it
// (see ThinPenWalk), else by the engine.
void PlotPolyline(QPainter* painter, const QPoint* points, int count) {
  DirectTarget target;
  if (count < 2 || points[0] == points[count - 1] || !DirectPlotTarget(painter, &target)) {
    painter->drawPolyline(points, count);
    return;
  }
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
      shifted.resize(size_t(count));
      for (int i = 0; i < count; ++i)
        shifted[i] = QPoint(points[i].x() + target.dx, points[i].y() + target.dy);
      walk.PolylineInside(shifted.data(), count);
      return;
    }
  }
  static thread_local std::vector<QPointF> device;
  device.resize(size_t(count));
  for (int i = 0; i < count; ++i) device[i] = walk.Device(points[i]);
  walk.Polyline(device.data(), count);
}

}  // namespace

void PlotLine(QPainter* painter, QPoint from, QPoint to) {
  DirectTarget target;
  if (!g_PlotStitchesDirectly || from == to || !DirectPlotTarget(painter, &target)) {
    painter->drawLine(from, to);
    return;
  }
  ThinPenWalk walk(target);
  walk.Single(walk.Device(from), walk.Device(to));
}

void Polyline(QPainter* painter, const IntPoint* points, int count, bool mergeRepeats) {
  if (count < 2) return;
  const QTransform t = painter->transform();
  const bool viewMapping = t.type() == QTransform::TxScale && t.m11() == 1.0 &&
                           t.m22() == -1.0 && t.dx() == std::trunc(t.dx()) &&
                           t.dy() == std::trunc(t.dy());
  if (!viewMapping && !mergeRepeats) {
    painter->drawPolyline(reinterpret_cast<const QPoint*>(points), count);
    return;
  }
  // The view mapping is a flip and a whole-pixel shift: flipping here lets
  // the raster engine take its integer path for thin lines. The buffer is
  // reused from call to call.
  static thread_local std::vector<QPoint> buffer;
  buffer.resize(static_cast<size_t>(count));
  const int sign = viewMapping ? -1 : 1;
  const auto convert = [&](const IntPoint& p) {
    return QPoint(p.x, viewMapping && p.y == INT32_MIN ? INT32_MAX : sign * p.y);
  };
  int out = 0;
  if (mergeRepeats) {
    // The raster engine draws the first and the last pixel of a polyline
    // only when the first and the last segment have a length: a repeat at
    // either end is kept.
    buffer[out++] = convert(points[0]);
    IntPoint last = points[0];
    const bool startsOnRepeat = points[1].x == last.x && points[1].y == last.y;
    if (startsOnRepeat) buffer[out++] = buffer[0];
    for (int i = startsOnRepeat ? 2 : 1; i < count; ++i) {
      if (points[i].x == last.x && points[i].y == last.y) continue;
      last = points[i];
      buffer[out++] = convert(points[i]);
    }
    const IntPoint& a = points[count - 2];
    if (count > 2 && a.x == last.x && a.y == last.y) {
      buffer[out] = buffer[out - 1];
      ++out;
    }
  } else {
    for (; out < count; ++out) buffer[out] = convert(points[out]);
  }
  const bool direct = mergeRepeats && g_PlotStitchesDirectly;
  if (!viewMapping) {
    if (direct) PlotPolyline(painter, buffer.data(), out);
    else painter->drawPolyline(buffer.data(), out);
    return;
  }
  painter->setTransform(QTransform::fromTranslate(t.dx(), t.dy()));
  if (direct) PlotPolyline(painter, buffer.data(), out);
  else painter->drawPolyline(buffer.data(), out);
  painter->setTransform(t);
}

}  // namespace sq5
