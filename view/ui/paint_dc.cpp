/*
 * Sets up how a painter draws in y-up view units and gives the painters their pens, highlight
 * colours, culling boxes and arcs. SavedDrawingState brackets changes made with MakePen and
 * SetRasterOp, so the painter gets its pen, brush and composition mode back. For culling,
 * VisibleViewRect yields the shown rectangle, and ElementViewBox or PointsMeet supply the boxes
 * compared with it. PixelExactImage decides whether pixels may be written without the engine. The
 * options in g_PaintDcState are shared by the whole program and go back to their defaults through
 * kPaintDcReset.
 */
#include "view/ui/paint_dc.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <numbers>
#include <vector>

#include <QImage>
#include <QPaintDevice>
#include <QPaintEngine>

#include "kernel/step_reach.h"
#include "platform/state_reset.h"

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>
#define SQ5_BOX_AVX2 1
#endif

static_assert(sizeof(QPoint) == sizeof(IntPoint), "display points are drawn in place");

namespace sq5 {

void SetViewMapping(QPainter* painter, int left, int top) {
  painter->setRenderHint(QPainter::Antialiasing, false);
  // Replaces any earlier transform: device x is x - left and device y is top - y. With left 100
  // and top 500, view point (130, 480) lands on device pixel (30, 20).
  painter->setTransform(QTransform(1, 0, 0, -1, -left, top));
}

QPen MakePen(COLORREF colour, int width, bool dotted) {
  QPen pen(ToQColor(colour));
  // Widths of zero or less also become the thin pen. Being cosmetic, it stays one pixel wide under
  // any transform, while wider pens scale with it.
  if (width <= 1) {
    pen.setWidth(1);
    pen.setCosmetic(true);
  } else {
    pen.setWidth(width);
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::RoundJoin);
  }
  // Dash lengths count in pen widths, so the thin pen draws one pixel and skips one.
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

// The painter must outlive this object. Transform, clip and render hints are not saved, so changes
// to those stay in force.
SavedDrawingState::~SavedDrawingState() {
  painter_->setPen(pen_);
  painter_->setBrush(brush_);
  painter_->setCompositionMode(mode_);
}

namespace {
// Kinds run from -1, hence the shift by one: kind 2 reads table[3]. When the kind is out of range,
// *colour keeps its old value.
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

// Here kinds -1 and 0 differ, unlike in the other two tables: -1 shares its blue with kind 1, and
// 0 is red.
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
    // mapRect returns a normalised rectangle, so the y flip still leaves top as the smaller y. A
    // 200 by 100 device mapped with left 0 and top 100 gives x 0..200 and y 0..100, and a margin
    // of 8 widens that to -8..208 and -8..108.
    r = painter->transform().inverted().mapRect(deviceRect);
  }
  // The limit lies just inside the int range, as converting a larger double to int is undefined.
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
  // A start point outside its own extents means they don't describe the element, so they must not
  // be used to cull it.
  if (start.x < minPoint.x || start.x > maxPoint.x || start.y < minPoint.y ||
      start.y > maxPoint.y)
    return false;
  const double big = 2.0e9;
  // The extra unit beyond the margin makes up for floor where a display coordinate was rounded up.
  // At zoom 0.5 with margin 8, a maximum of 7 scales to 3.5, floors to 3 and becomes 12; a minimum
  // of 3 becomes 1 - 9 = -8.
  auto scaled = [&](int v, double extra) {
    return int(std::clamp(std::floor(v * zoom) + extra, -big, big));
  };
  *out = QRect(QPoint(scaled(minPoint.x, -margin - 1), scaled(minPoint.y, -margin - 1)),
               QPoint(scaled(maxPoint.x, margin + 1), scaled(maxPoint.y, margin + 1)));
  return true;
}

namespace {

PointBox PlainBoxOfPoints(const IntPoint* points, int count) {
  PointBox box{points[0].x, points[0].x, points[0].y, points[0].y};
  for (int i = 1; i < count; ++i) {
    box.minX = std::min(box.minX, points[i].x);
    box.maxX = std::max(box.maxX, points[i].x);
    box.minY = std::min(box.minY, points[i].y);
    box.maxY = std::max(box.maxY, points[i].y);
  }
  return box;
}

#if defined(SQ5_BOX_AVX2)
// Four points a register where the processor has AVX2, x and y side by
// side as they lie in memory: the smallest and largest of each lane pair.
__attribute__((target("avx2"))) PointBox FastBoxOfPoints(const IntPoint* points, int count) {
  static_assert(sizeof(IntPoint) == 8 && offsetof(IntPoint, y) == 4);
  // Fills all four lanes with the first point, x in the low half and y in the high half. The casts
  // through uint32_t keep a negative x from spreading its sign bits into y.
  __m256i low = _mm256_set1_epi64x(static_cast<int64_t>(
      (uint64_t{static_cast<uint32_t>(points[0].y)} << 32) | static_cast<uint32_t>(points[0].x)));
  __m256i high = low;
  int i = 0;
  // Takes eight points a round and leaves up to seven to the scalar loop below: 21 points make two
  // rounds and five single steps.
  for (; count - i >= 8; i += 8) {
    const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(points + i));
    const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(points + i + 4));
    low = _mm256_min_epi32(low, _mm256_min_epi32(a, b));
    high = _mm256_max_epi32(high, _mm256_max_epi32(a, b));
  }
  // Folds four x/y pairs to two and then, with the 8-byte shift, to one. The x ends up in the
  // lowest int and the y in the next.
  __m128i low2 = _mm_min_epi32(_mm256_castsi256_si128(low), _mm256_extracti128_si256(low, 1));
  __m128i high2 = _mm_max_epi32(_mm256_castsi256_si128(high), _mm256_extracti128_si256(high, 1));
  low2 = _mm_min_epi32(low2, _mm_srli_si128(low2, 8));
  high2 = _mm_max_epi32(high2, _mm_srli_si128(high2, 8));
  PointBox box{_mm_cvtsi128_si32(low2), _mm_cvtsi128_si32(high2),
               _mm_cvtsi128_si32(_mm_srli_si128(low2, 4)), _mm_cvtsi128_si32(_mm_srli_si128(high2, 4))};
  for (; i < count; ++i) {
    box.minX = std::min(box.minX, points[i].x);
    box.maxX = std::max(box.maxX, points[i].x);
    box.minY = std::min(box.minY, points[i].y);
    box.maxY = std::max(box.maxY, points[i].y);
  }
  return box;
}

#endif

}  // namespace

PointBox BoxOfPoints(const IntPoint* points, int count) {
#if defined(SQ5_BOX_AVX2)
  // FastBoxOfPoints contains AVX2 instructions whatever the build targets, so the processor has to
  // be asked at run time first.
  if (ProcessorHasAvx2()) return FastBoxOfPoints(points, count);
#endif
  return PlainBoxOfPoints(points, count);
}

// Compares boxes only, edges included. A segment crossing rect with both ends outside is therefore
// kept, at the price of some runs that miss rect.
bool PointsMeet(const IntPoint* points, int count, const QRect& rect) {
  if (count <= 0) return false;
  const PointBox box = BoxOfPoints(points, count);
  return box.maxX >= rect.left() && box.minX <= rect.right() && box.maxY >= rect.top() &&
         box.minY <= rect.bottom();
}

void DrawArc(QPainter* painter, double cx, double cy, double r, QPointF from, QPointF to) {
  // Written as a negation so that a NaN radius is turned away too.
  if (!(r > 0.0) || !std::isfinite(r)) return;
  FlushDirectPlots(painter);  // the engine draws after what is kept
  const double a0 = std::atan2(from.y() - cy, from.x() - cx);
  // Only the directions of the end points count, not their distances. The end angle is raised
  // until it lies past the start: from 90 to 0 degrees becomes 90 to 360, a sweep of 270, and
  // equal angles give a full turn.
  double a1 = std::atan2(to.y() - cy, to.x() - cx);
  while (a1 <= a0) a1 += 2.0 * std::numbers::pi;
  if (a1 - a0 > 2.0 * std::numbers::pi) a1 -= 2.0 * std::numbers::pi;
  // Steps short enough that the chord stays within a quarter pixel of the
  // arc, bounded so that a huge radius does not make a huge polyline.
  const double step = r > 0.25 ? 2.0 * std::acos(std::max(-1.0, 1.0 - 0.25 / r)) : 1.0;
  // For r = 100 the step is about 0.1415 radians, so a full circle takes 45 segments. The 1e-6
  // floor prevents a division by zero when a huge radius makes acos return 0.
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
// Defaults are assigned into the existing object, so the header's references to its members stay
// valid.
const StateReset kPaintDcReset("view/ui/painter options", kStateOrderUi,
                               [] { g_PaintDcState = PaintDcState{}; });
}  // namespace

QImage* PixelExactImage(QPainter* painter, double reach, int64_t* dx, int64_t* dy, int* ySign) {
  QPaintDevice* device = painter->device();
  const QPaintEngine* engine = painter->paintEngine();
  // The device type has to be checked before the cast to QImage below.
  if (device == nullptr || device->devType() != QInternal::Image || engine == nullptr ||
      engine->type() != QPaintEngine::Raster)
    return nullptr;
  auto* image = static_cast<QImage*>(device);
  const QImage::Format format = image->format();
  // Pixels of a shared image belong to other QImage copies as well, so writing them in place would
  // change those too.
  if ((format != QImage::Format_RGB32 && format != QImage::Format_ARGB32 &&
       format != QImage::Format_ARGB32_Premultiplied) ||
      !image->isDetached() || image->devicePixelRatio() != 1.0)
    return nullptr;
  if (painter->hasClipping() || painter->opacity() != 1.0 ||
      painter->compositionMode() != QPainter::CompositionMode_SourceOver)
    return nullptr;
  const QTransform t = painter->deviceTransform();
  // Rules out rotation, shear, scaling and fractional shifts, so each view unit is exactly one
  // pixel. After SetViewMapping with left 100 and top 500, the results are dx -100, dy 500 and
  // ySign -1, and view y 480 is row 500 - 480 = 20. The outputs are written only on success.
  if (t.type() > QTransform::TxScale || t.m11() != 1.0 || (t.m22() != 1.0 && t.m22() != -1.0) ||
      t.dx() != std::trunc(t.dx()) || t.dy() != std::trunc(t.dy()) ||
      std::fabs(t.dx()) > reach || std::fabs(t.dy()) > reach)
    return nullptr;
  *dx = int64_t(t.dx());
  *dy = int64_t(t.dy());
  *ySign = t.m22() < 0 ? -1 : 1;
  return image;
}

}  // namespace sq5
