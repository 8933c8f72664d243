#include "view/ui/paint_dc.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <numbers>
#include <vector>

#include <QImage>
#include <QPaintDevice>
#include <QPaintEngine>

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

bool g_MergeDropsOnOnePixel = true;
bool g_PlotStitchesDirectly = true;

namespace {

// The image a polyline may be plotted into directly, with the pixel value
// of the pen and the device offset of the painter: a thin solid opaque pen
// copied over an unshared 32-bit image, without clip, antialiasing or
// transparency, under a whole-pixel translation (as the view mapping sets
// it up). Null when the raster engine must draw.
QImage* DirectPlotTarget(QPainter* painter, uint32_t* pixel, int* dx, int* dy) {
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
      painter->compositionMode() != QPainter::CompositionMode_SourceOver ||
      painter->testRenderHint(QPainter::Antialiasing))
    return nullptr;
  const QPen& pen = painter->pen();
  if (pen.style() != Qt::SolidLine || pen.brush().style() != Qt::SolidPattern ||
      !pen.isCosmetic() || pen.widthF() > 1.0 || pen.color().alpha() != 255)
    return nullptr;
  const QTransform t = painter->deviceTransform();
  if (t.type() > QTransform::TxTranslate || t.dx() != std::trunc(t.dx()) ||
      t.dy() != std::trunc(t.dy()) || std::fabs(t.dx()) > 1e8 || std::fabs(t.dy()) > 1e8)
    return nullptr;
  *pixel = pen.color().rgba();
  *dx = int(t.dx());
  *dy = int(t.dy());
  return image;
}

// The raster engine's thin solid pen, stepped along a polyline exactly as
// the engine steps it, with the pixels written straight into the image: in
// 26.6 fixed point, one pixel per row (or column) of the major axis, the
// join pixel of two segments drawn once, a gap at a turn filled, and a
// segment that covers no pixel centre dropped, its start kept for the next
// one. Only for a polyline that lies inside the image and does not close
// on itself; anything else goes to the engine. The comparison test checks
// the image against the engine's for every short polyline.
class ThinPenWalk {
 public:
  ThinPenWalk(uint32_t* pixels, qsizetype pixelsPerLine, int width, int height, uint32_t colour)
      : pixels_(pixels), ppl_(pixelsPerLine), width_(width), height_(height), colour_(colour) {}

  void Polyline(const QPoint* points, int count, int dx, int dy, bool drawCaps) {
    QPoint p(points[0].x() + dx, points[0].y() + dy);
    int caps = drawCaps ? kCapBegin : 0;
    for (int i = 1; i < count; ++i) {
      const QPoint p2(points[i].x() + dx, points[i].y() + dy);
      const bool lastSegment = i == count - 1;
      if (drawCaps && lastSegment) caps |= kCapEnd;
      const bool drew = Line(p.x() * 64, p.y() * 64, p2.x() * 64, p2.y() * 64, caps);
      if (drew || i == 1 || lastSegment) p = p2;
      caps = 0;
    }
  }

 private:
  enum { kCapBegin = 1, kCapEnd = 2 };
  enum { kTopToBottom = 1, kBottomToTop = 2, kLeftToRight = 4, kRightToLeft = 8,
         kVertical = 3, kHorizontal = 12 };
  struct Pixel {
    int x, y;
  };

  static int SwapCaps(int caps) { return ((caps & kCapBegin) << 1) | ((caps & kCapEnd) >> 1); }
  static int FixedDiv(int x, int y) {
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
    pixels_[y * ppl_ + x] = colour_;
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
    do {
      if (kSteep) Plot(b >> 16, a);
      else Plot(a, b >> 16);
      b += binc;
    } while (++a < as);
    lastPixel_ = last;
    return true;
  }

  bool Line(int x1, int y1, int x2, int y2, int caps) {
    const int dx = std::abs(x2 - x1), dy = std::abs(y2 - y1);
    if (dx < dy) return Walk<true>(y1, x1, y2, x2, caps);
    if (dx == 0) return true;
    return Walk<false>(x1, y1, x2, y2, caps);
  }

  uint32_t* pixels_;
  qsizetype ppl_;
  int width_, height_;
  uint32_t colour_;
  Pixel lastPixel_{INT_MIN, INT_MIN};
  int lastDir_ = 0;
  bool lastAxisAligned_ = false;
};

// Draws a polyline with the painter's pen: stepped straight into the image
// when the pen and the image allow it (see ThinPenWalk), else by the engine.
void PlotPolyline(QPainter* painter, const QPoint* points, int count) {
  uint32_t pixel = 0;
  int dx = 0, dy = 0;
  QImage* image = DirectPlotTarget(painter, &pixel, &dx, &dy);
  if (image == nullptr || count < 2 || points[0] == points[count - 1]) {
    painter->drawPolyline(points, count);
    return;
  }
  const int width = image->width(), height = image->height();
  int64_t minX = points[0].x(), maxX = minX, minY = points[0].y(), maxY = minY;
  for (int i = 1; i < count; ++i) {
    minX = std::min<int64_t>(minX, points[i].x());
    maxX = std::max<int64_t>(maxX, points[i].x());
    minY = std::min<int64_t>(minY, points[i].y());
    maxY = std::max<int64_t>(maxY, points[i].y());
  }
  if (width > 16384 || height > 16384 || minX + dx < 0 || maxX + dx >= width || minY + dy < 0 ||
      maxY + dy >= height) {
    painter->drawPolyline(points, count);
    return;
  }
  ThinPenWalk walk(reinterpret_cast<uint32_t*>(image->bits()), image->bytesPerLine() / 4, width,
                   height, pixel);
  walk.Polyline(points, count, dx, dy, painter->pen().capStyle() != Qt::FlatCap);
}

}  // namespace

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
