/*
 * Paints the background picture under the pattern. DrawBackgroundBitmap refreshes the scale and
 * then the source and destination rectangles held in g_BitmapUnderlay, cuts the source part out of
 * the 8-bit pixels and stretches it into the destination. InstallBitmapPainters puts it into the
 * view's bitmap stage.
 */
#include "input/ui/bitmap_painter.h"

#include <QImage>
#include <QPaintDevice>
#include <QPainter>
#include <QTransform>

#include <algorithm>
#include <cmath>

#include "app/editor_globals.h"
#include "input/bitmap_underlay.h"
#include "view/ui/view_painters.h"
#include "view/view_globals.h"

namespace sq5 {

namespace {

// The device area in view units (y up).
VisibleViewRect VisibleArea(const QPainter& painter) {
  const QPaintDevice* device = painter.device();
  const QRectF deviceRect(0, 0, device != nullptr ? device->width() : 0,
                          device != nullptr ? device->height() : 0);
  bool invertible = false;
  const QTransform inverse = painter.worldTransform().inverted(&invertible);
  const QRectF r = invertible ? inverse.mapRect(deviceRect) : deviceRect;
  const auto clamp = [](double v) {
    return static_cast<int>(std::clamp(std::floor(v), -1e9, 1e9));
  };
  // View y grows upward, so Qt's bottom(), the larger value, is the upper edge. The added 1 covers
  // a partly visible unit: a right edge of 10.4 floors to 10 and gives 11.
  return {clamp(r.left()), clamp(r.right()) + 1, clamp(r.bottom()) + 1, clamp(r.top())};
}

}  // namespace

void DrawBackgroundBitmap(QPainter& painter) {
  BitmapUnderlayState& s = g_BitmapUnderlay;
  const CCntrlBmp& bmp = g_BackgroundBitmap;
  if (s.loaded != 1 || s.hidden != 0 || !bmp.HasPicture()) return;
  UpdateBitmapScale();
  ComputeBitmapScreenRect(VisibleArea(painter));
  bool drawn = true;
  if (BitmapDrawable()) {
    const int srcX = std::clamp(s.srcX, 0, s.widthPx - 1);
    const int srcY = std::clamp(s.srcY, 0, s.heightPx - 1);
    // Keeps the cut inside the picture: with widthPx 100, srcX 90 and srcWidth 20, 10 columns
    // remain.
    const int srcW = std::min(s.srcWidth, s.widthPx - srcX);
    const int srcH = std::min(s.srcHeight, s.heightPx - srcY);
    const QImage whole(bmp.pixels.data(), s.widthPx, s.heightPx, bmp.rowStride,
                       QImage::Format_Indexed8);
    QList<QRgb> colours;
    colours.reserve(256);
    for (const BmpColour& c : bmp.palette) colours.push_back(qRgb(c.red, c.green, c.blue));
    QImage part = whole.copy(srcX, srcY, srcW, srcH);
    part.setColorTable(colours);
    // View y grows upward: the picture's top row goes to the top edge.
    part = part.mirrored(false, true);
    if (part.isNull()) {
      drawn = false;
    } else {
      painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
      painter.drawImage(QRectF(s.destX, s.destY, s.destWidth, s.destHeight), part);
    }
  }
  // A failure is reported once per zoom value; repaints at the same zoom stay silent, so the
  // message does not come back with each paint.
  if (!drawn && g_Zoom != s.lastDrawZoom) {
    g_BackgroundBitmap.error = kBmpDrawFailed;
    ReportBitmapError("");
  }
  s.lastDrawZoom = g_Zoom;
}

void InstallBitmapPainters() {
  SetStagePainter(PaintStage::BackgroundBitmap, DrawBackgroundBitmap);
}

}  // namespace sq5
