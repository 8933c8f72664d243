// The thumbnails of the sewing-order window: one 100 x 100 picture per
// sewing element, its needle path scaled into the square (a one-point
// element as a single pixel near the centre), feeds dashed in blue, the
// other kinds solid in black, on a grey ground.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

class CSewing;

namespace sq5 {

inline constexpr int kThumbnailSize = 100;
inline constexpr uint32_t kThumbnailGround = 0xC0C0C0;  // RGB
inline constexpr uint32_t kThumbnailStitch = 0x000000;
inline constexpr uint32_t kThumbnailFeed = 0x0000FF;

// 100 x 100 RGB values, row 0 at the top.
struct Thumbnail {
  std::vector<uint32_t> pixels =
      std::vector<uint32_t>(kThumbnailSize * kThumbnailSize, kThumbnailGround);
  uint32_t At(int column, int row) const {
    return pixels[static_cast<size_t>(row * kThumbnailSize + column)];
  }
};

Thumbnail MakeOrderThumbnail(const CSewing& element);

}  // namespace sq5
