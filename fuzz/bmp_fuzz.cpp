// Feeds arbitrary bytes to the background bitmap's BMP reader. What it
// accepts is cropped, zoomed and rotated a little, written as an 8-bit file
// and read back.
#include <cstddef>
#include <cstdint>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "input/bitmap_controller.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  sq5::CCntrlBmp& bmp = sq5::g_BackgroundBitmap;
  sq5::ResetBitmapModule();
  sq5::BitmapUnderlayState& s = sq5::g_BitmapUnderlay;
  s.pixelsPerMetreX = s.pixelsPerMetreY = 1000;
  s.autoColourChange = size % 2;
  const std::vector<uint8_t> file(data, data + size);
  // Every image the reader takes goes on, as large as the reader and the
  // transforms allow (their own limits refuse what is too large).
  if (bmp.ReadBmpData(file) != 0) return 0;
  bmp.CropMargins();
  s.zoomFactorX = 1.5;
  s.zoomFactorY = 0.5;
  if (bmp.CanZoomBitmap() == 1) bmp.ZoomBitmap();
  s.rotationAngle = 30;
  bmp.RotateBitmap();
  static const std::string path = "/tmp/sq5_bmp_fuzz_" + std::to_string(getpid()) + ".bmp";
  if (bmp.WriteBmpFile(path) == 0) bmp.ReadBmpFile(path);
  std::remove(path.c_str());
  return 0;
}
