#include "exchange/ui/image_layer_painter.h"

#include <QImage>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "app/editor_globals.h"
#include "exchange/dxf_image_layer.h"
#include "view/tool_ids.h"
#include "view/ui/view_painters.h"
#include "view/view_globals.h"

namespace sq5 {
namespace {

// The picture at (at most) the size it is shown at: a pixel is black when
// any pixel of its block is, so thin lines never fall between the samples
// of a smaller scale. Kept for the next paint of the same size.
const QImage& ShownImage(const ImageLayerState& p, int width, int height) {
  static QImage cached;
  static int cachedSerial = 0;
  width = std::clamp(width, 1, p.width);
  height = std::clamp(height, 1, p.height);
  if (cachedSerial == p.serial && cached.width() == width && cached.height() == height)
    return cached;
  QImage image(width, height, QImage::Format_Mono);
  image.setColorTable({qRgb(255, 255, 255), qRgb(0, 0, 0)});
  image.fill(0);
  for (int row = 0; row < p.height; ++row) {
    const uint8_t* line = p.bits.data() + static_cast<size_t>(row) * static_cast<size_t>(p.stride);
    const int to = static_cast<int>(int64_t{row} * height / p.height);
    for (int byte = 0; byte < p.stride; ++byte) {
      if (line[byte] == 0) continue;
      for (int bit = 0; bit < 8; ++bit) {
        const int column = byte * 8 + bit;
        if (column < p.width && (line[byte] & (0x80 >> bit)) != 0)
          image.setPixel(static_cast<int>(int64_t{column} * width / p.width), to, 1);
      }
    }
  }
  cached = image;
  cachedSerial = p.serial;
  return cached;
}

}  // namespace

void PaintImageLayer(QPainter& painter) {
  const ImageLayerState& p = g_ImageLayer;
  // Not while a move shows its own outline of the picture (tool state 30).
  if (!p.inUse || p.scale <= 0 || p.bits.empty() || g_ToolState == kStatePlaceSubPattern) return;
  const double x = p.origin.x / p.scale * g_Zoom, y = p.origin.y / p.scale * g_Zoom;
  const double w = p.width / p.scale * g_Zoom, h = p.height / p.scale * g_Zoom;
  const QRectF onDevice = painter.worldTransform().mapRect(QRectF(x, y, w, h));
  const QImage& image = ShownImage(p, static_cast<int>(std::ceil(onDevice.width())),
                                   static_cast<int>(std::ceil(onDevice.height())));
  // The rows run from the top down; the view's y axis points up.
  painter.save();
  painter.translate(x, y + h);
  painter.scale(1, -1);
  painter.drawImage(QRectF(0, 0, w, h), image);
  painter.restore();
}

void RegisterImageLayerPainter() { SetStagePainter(PaintStage::ImageLayer, PaintImageLayer); }

}  // namespace sq5
