// Zoom and rotation of the held picture.
#include <algorithm>
#include <cmath>
#include <new>

#include "input/bitmap_controller.h"
#include "kernel/rounding.h"

namespace sq5 {

namespace {

constexpr double kPi = 3.14159265359;
// The largest picture side a transform makes; beyond it the result counts
// as a lack of memory.
constexpr double kMaxSide = 1 << 30;

// Rounds a row up to a multiple of four bytes, so widths 5 to 8 all give 8. Pixels are addressed
// with this stride, not with the width.
int Stride(int width) { return (width + 3) / 4 * 4; }

}  // namespace

// Puts a finished buffer in place of the held pixels and keeps the record, the info header and the
// stride in step with it. The old pixels are gone afterwards, so a caller reads them first.
void CCntrlBmp::ReplacePixels(std::vector<uint8_t>&& buffer, int width, int height,
                              int stride) {
  BitmapUnderlayState& s = g_BitmapUnderlay;
  pixels = std::move(buffer);
  rowStride = stride;
  s.widthPx = info.width = width;
  s.heightPx = info.height = height;
  // The product is taken in 64 bits because stride times height can exceed an int.
  info.imageSize = static_cast<uint32_t>(static_cast<int64_t>(stride) * height);
}

int CCntrlBmp::CanZoomBitmap() const {
  const BitmapUnderlayState& s = g_BitmapUnderlay;
  // Each side must keep at least one pixel: 3 pixels at factor 0.25 give 0.75 and are refused.
  // ZoomBitmap tests only the upper limit and the sign of the factors, so this test belongs before
  // it.
  return s.widthPx * s.zoomFactorX >= 1.0 && s.heightPx * s.zoomFactorY >= 1.0 ? 1 : 0;
}

// Each target pixel takes the source pixel found by dividing its position by the factor and
// truncating. At factor 2, columns 0 and 1 both read column 0; at 0.5, column 1 reads column 2.
// The failure returns come before ReplacePixels, so the old picture stays.
int CCntrlBmp::ZoomBitmap() {
  BitmapUnderlayState& s = g_BitmapUnderlay;
  const double w = s.widthPx * s.zoomFactorX, h = s.heightPx * s.zoomFactorY;
  if (!HasPicture() || w >= kMaxSide || h >= kMaxSide || s.zoomFactorX <= 0 ||
      s.zoomFactorY <= 0) {
    error = kBmpNoMemory;
    return 0;
  }
  const int width = RoundHalfAway(w), height = RoundHalfAway(h);
  const int stride = Stride(width);
  std::vector<uint8_t> zoomed;
  try {
    zoomed.assign(static_cast<size_t>(stride) * height, 0);
  } catch (const std::bad_alloc&) {
    error = kBmpNoMemory;
    return 0;
  }
  const int oldWidth = s.widthPx, oldHeight = s.heightPx;
  for (int r = 0; r < height; ++r) {
    const int sr = std::min(static_cast<int>(r / s.zoomFactorY), oldHeight - 1);
    for (int c = 0; c < width; ++c) {
      const int sc = std::min(static_cast<int>(c / s.zoomFactorX), oldWidth - 1);
      zoomed[static_cast<size_t>(r) * stride + c] = PixelAt(sc, sr);
    }
  }
  // The resolution is unchanged, so the physical size scales with the pixel count.
  s.sizeMmX *= s.zoomFactorX;
  s.sizeMmY *= s.zoomFactorY;
  ReplacePixels(std::move(zoomed), width, height, stride);
  return 1;
}

void CCntrlBmp::SetRotation(double degrees) {
  sine = std::sin(degrees * kPi / 180);
  cosine = std::cos(degrees * kPi / 180);
}

BitmapPoint CCntrlBmp::RotatePoint(int x, int y) const {
  return {RoundHalfAway(x * cosine - y * sine), RoundHalfAway(x * sine + y * cosine)};
}

// Turns the four corners about pixel (0, 0) by the angle last given to SetRotation. The turn is
// done in view units, because unequal pixel sizes in x and y would otherwise distort it.
void CCntrlBmp::ComputeRotatedBounds(int* maxX, int* maxY, int* minX, int* minY) const {
  const BitmapUnderlayState& s = g_BitmapUnderlay;
  const int right = rowStride - 1, bottom = s.heightPx - 1;
  const int corners[4][2] = {{0, 0}, {0, bottom}, {right, 0}, {right, bottom}};
  for (int i = 0; i < 4; ++i) {
    const BitmapPoint q = RotatePoint(RoundHalfAway(corners[i][0] * s.pixelViewSizeX),
                                      RoundHalfAway(corners[i][1] * s.pixelViewSizeY));
    const int x = RoundHalfAway(q.x / s.pixelViewSizeX), y = RoundHalfAway(q.y / s.pixelViewSizeY);
    if (i == 0 || x > *maxX) *maxX = x;
    if (i == 0 || x < *minX) *minX = x;
    if (i == 0 || y > *maxY) *maxY = y;
    if (i == 0 || y < *minY) *minY = y;
  }
}

int CCntrlBmp::RotateBitmap() {
  BitmapUnderlayState& s = g_BitmapUnderlay;
  if (!HasPicture() || s.pixelViewSizeX <= 0 || s.pixelViewSizeY <= 0 ||
      static_cast<double>(rowStride) * s.pixelViewSizeX >= kMaxSide ||
      static_cast<double>(s.heightPx) * s.pixelViewSizeY >= kMaxSide) {
    error = kBmpNoMemory;
    return 0;
  }
  // Rows run downwards, so a counter-clockwise turn takes the negated angle here.
  SetRotation(-s.rotationAngle);
  int maxX = 0, maxY = 0, minX = 0, minY = 0;
  ComputeRotatedBounds(&maxX, &maxY, &minX, &minY);
  const int width = maxX - minX, height = maxY - minY;
  if (width <= 0 || height <= 0) {
    error = kBmpNoMemory;
    return 0;
  }
  const int stride = Stride(width);
  std::vector<uint8_t> rotated;
  try {
    rotated.assign(static_cast<size_t>(stride) * height, 0);
  } catch (const std::bad_alloc&) {
    error = kBmpNoMemory;
    return 0;
  }
  const uint8_t white = FindOrAddColour(255, 255, 255);
  std::fill(rotated.begin(), rotated.end(), white);
  // The opposite angle maps each target pixel back to its source, which leaves no gaps. Targets
  // that map outside the source keep the white fill.
  SetRotation(s.rotationAngle);
  const int oldWidth = s.widthPx, oldHeight = s.heightPx;
  for (int j = 0; j < height; ++j) {
    for (int i = 0; i < width; ++i) {
      const BitmapPoint q = RotatePoint(RoundHalfAway((minX + i) * s.pixelViewSizeX),
                                        RoundHalfAway((minY + j) * s.pixelViewSizeY));
      const int sc = RoundHalfAway(q.x / s.pixelViewSizeX);
      const int sr = RoundHalfAway(q.y / s.pixelViewSizeY);
      if (sc >= 0 && sc < oldWidth && sr >= 0 && sr < oldHeight)
        rotated[static_cast<size_t>(j) * stride + i] = PixelAt(sc, sr);
    }
  }
  ReplacePixels(std::move(rotated), width, height, stride);
  ComputeSizeFromResolution(s.pixelsPerMetreX, s.pixelsPerMetreY);
  return 1;
}

}  // namespace sq5
