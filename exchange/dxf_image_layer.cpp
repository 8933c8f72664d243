/*
 * Draws chosen layers of a drawing into a one-bit picture and keeps two picture states, the one
 * shown and a pending one. SelectedDxfExtent gives the extent to cover; CreateImageLayerBitmap
 * derives scale, size and place from it and draws through Raster, which maps data units to pixels.
 * The caller chooses where the result goes: a picture put into the pending state is moved to the
 * shown state by ReleaseAndTakePendingImageLayer. The bounds and the switch work on the shown
 * state alone.
 */
#include "exchange/dxf_image_layer.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <new>

#include "exchange/dxf_import.h"
#include "platform/state_reset.h"

namespace sq5 {

ImageLayerState g_ImageLayer;
ImageLayerState g_PendingImageLayer;

namespace {
const StateReset kImageLayerReset("exchange/dxf image layer", kStateOrderExchange, [] {
  g_ImageLayer = ImageLayerState{};
  g_PendingImageLayer = ImageLayerState{};
});
}  // namespace

// A position outside the picture reads as not drawn. Column 10 is looked up in byte 1 of its row
// with the mask 0x80 >> 2 = 0x20.
bool ImageLayerState::Pixel(int column, int row) const {
  if (column < 0 || row < 0 || column >= width || row >= height) return false;
  return (bits[static_cast<size_t>(row) * static_cast<size_t>(stride) + static_cast<size_t>(column / 8)] &
          (0x80 >> (column % 8))) != 0;
}

void ReleaseImageLayer() { g_ImageLayer = ImageLayerState{}; }

void ReleaseAndTakePendingImageLayer() {
  // A picture switched off (by the undo commands, for the time of the
  // restore) is left alone.
  if (g_ImageLayer.inUse) ReleaseImageLayer();
  // With nothing pending, a switched-off picture keeps its raster and can be switched on again; a
  // pending picture replaces even a switched-off one.
  if (!g_PendingImageLayer.inUse) return;
  g_ImageLayer = std::move(g_PendingImageLayer);
  // The move empties the raster but only copies the flag and the numbers, so without this reset
  // inUse would still announce a waiting picture.
  g_PendingImageLayer = ImageLayerState{};
}

bool ImageLayerBounds(int m, IntPoint* upper, IntPoint* lower) {
  const ImageLayerState& p = g_ImageLayer;
  if (!p.inUse || p.scale <= 0) return false;
  const double left = p.origin.x / p.scale - m;
  // The added m cancels the one subtracted in left. With origin -50, scale 10, width 10000 and m
  // 3, left is -8 and right is 1000 - 8 + 3 = 995.
  const double right = p.width / p.scale + left + m;
  const double bottom = p.origin.y / p.scale - m;
  const double top = p.height / p.scale + bottom + m;
  *lower = {static_cast<int>(left), static_cast<int>(bottom)};
  *upper = {static_cast<int>(right), static_cast<int>(top)};
  return true;
}

// Only the flag changes, so handing the returned value back restores the earlier state with its
// raster.
bool SwitchImageLayer(bool inUse) {
  const bool was = g_ImageLayer.inUse;
  g_ImageLayer.inUse = inUse;
  return was;
}

namespace {

bool Listed(const std::vector<std::string>& list, const std::string& name) {
  return std::find(list.begin(), list.end(), name) != list.end();
}

// Sets the pixel of a point (data units), held within the picture.
class Raster {
 public:
  explicit Raster(ImageLayerState& p) : p_(p) {}
  void Line(IntPoint a, IntPoint b) {
    int x0 = Column(a), y0 = Row(a);
    const int x1 = Column(b), y1 = Row(b);
    const int dx = std::abs(x1 - x0), dy = -std::abs(y1 - y0);
    const int sx = x0 < x1 ? 1 : -1, sy = y0 < y1 ? 1 : -1;
    // Bresenham's line in whole pixels: err decides whether the next step goes sideways, up or
    // down, or both. Both end pixels are set, and equal ends give one pixel.
    int err = dx + dy;
    for (;;) {
      Set(x0, y0);
      if (x0 == x1 && y0 == y1) break;
      const int e2 = 2 * err;
      if (e2 >= dy) err += dy, x0 += sx;
      if (e2 <= dx) err += dx, y0 += sy;
    }
  }
  void Dot(IntPoint a) { Set(Column(a), Row(a)); }
  bool drawn = false;

 private:
  int Column(IntPoint a) const {
    // The clamp keeps every write inside the raster and needs a width of at least 1. With scale 10
    // and origin -50, x = -3 gives -30 + 50 = column 20.
    return std::clamp(static_cast<int>(std::trunc(a.x * p_.scale)) - p_.origin.x, 0, p_.width - 1);
  }
  int Row(IntPoint a) const {
    // Data rises upwards while rows run downwards, so the height is mirrored: 50 pixels up in a
    // picture 5000 high is row 4949.
    const int up = std::clamp(static_cast<int>(std::trunc(a.y * p_.scale)) - p_.origin.y, 0, p_.height - 1);
    return p_.height - 1 - up;
  }
  void Set(int column, int row) {
    p_.bits[static_cast<size_t>(row) * static_cast<size_t>(p_.stride) + static_cast<size_t>(column / 8)] |=
        static_cast<uint8_t>(0x80 >> (column % 8));
    drawn = true;
  }
  ImageLayerState& p_;
};

}  // namespace

bool SelectedDxfExtent(const DxfDrawing& d, const std::vector<std::string>& unselected, IntPoint* hi,
                       IntPoint* lo) {
  // The first point taken starts both corners, so hi and lo stay unwritten when the result is
  // false.
  bool any = false;
  auto take = [&](const std::vector<DxfShape>& list) {
    for (const DxfShape& s : list) {
      if (Listed(unselected, s.layer)) continue;
      for (const IntPoint& p : s.points) {
        if (!any) *hi = *lo = p;
        any = true;
        *hi = IntPoint{std::max(hi->x, p.x), std::max(hi->y, p.y)};
        *lo = IntPoint{std::min(lo->x, p.x), std::min(lo->y, p.y)};
      }
    }
  };
  take(d.shapes);
  take(d.pointShapes);
  return any;
}

int CreateImageLayerBitmap(const DxfDrawing& d, const std::vector<std::string>& layers, IntPoint hi, IntPoint lo,
                           int position, int resolution, ImageLayerState* out, int* message) {
  *message = 0;
  *out = ImageLayerState{};
  static int made = 0;
  ImageLayerState p;
  p.inUse = true;
  // The count goes up even when the call then fails, so serials may have gaps.
  p.serial = ++made;
  p.extentMax = hi;
  p.extentMin = lo;
  // The margin of 5 units on each side also keeps the divisor above zero: a single point gives 10
  // by 10 units and a scale of 1000.
  const double width = double(hi.x) - lo.x + 10, height = double(hi.y) - lo.y + 10;
  p.scale = kImageLayerPixels / std::max(width, height);
  p.width = std::max(1, static_cast<int>(std::trunc(width * p.scale)));
  p.height = std::max(1, static_cast<int>(std::trunc(height * p.scale)));
  p.origin = IntPoint{static_cast<int32_t>(std::trunc((double(lo.x) - 5) * p.scale)),
                      static_cast<int32_t>(std::trunc((double(lo.y) - 5) * p.scale))};
  // Rows are padded to whole groups of 4 bytes: 33 pixels take 8 bytes, 10000 pixels take 1252.
  p.stride = (p.width + 31) / 32 * 4;
  try {
    p.bits.assign(static_cast<size_t>(p.stride) * static_cast<size_t>(p.height), 0);
  } catch (const std::bad_alloc&) {
    *message = kImageLayerMemory;
    return 0;
  }
  // Shapes along their curves (the needle points of normal sewing at a
  // 200th of their size, joined by lines), else through their own points.
  Raster raster(p);
  for (const std::string& layer : layers) {
    for (const DxfShape& s : d.shapes) {
      if (s.layer != layer) continue;
      std::vector<IntPoint> points = DxfThumbnailPoints(s, resolution);
      // A shape that cannot be sewn comes back as its centre alone, which would draw one dot
      // instead of its outline.
      if (points.size() < 2) points = s.points;
      raster.Dot(points.front());
      for (size_t i = 1; i < points.size(); ++i) raster.Line(points[i - 1], points[i]);
    }
    for (const DxfShape& s : d.pointShapes)
      if (s.layer == layer)
        for (const IntPoint& q : s.points) raster.Dot(q);
  }
  if (!raster.drawn) return 0;
  // Centred on the origin like the data, or where the data lies.
  if (position == 0) p.origin = IntPoint{-p.width / 2, -p.height / 2};
  *out = std::move(p);
  return 1;
}

}  // namespace sq5
