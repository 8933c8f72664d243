// The picture under the pattern that a DXF import makes of the layers the
// user reads "as a picture": a one-bit raster of their shapes and point
// shapes, with its place and scale in data units. The view paints it below
// everything else.
//
// A read makes the picture as a pending one; it becomes the pattern's
// picture when the read pattern replaces the edited one (the document's
// DeleteContents releases the old picture and takes the pending one), so a
// refused or cancelled read never touches the picture shown.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "exchange/dxf_format.h"

namespace sq5 {

inline constexpr int kImageLayerMemory = 167;  // the picture's memory cannot be had
// The larger side of a picture, in pixels.
inline constexpr int kImageLayerPixels = 10000;

struct ImageLayerState {
  bool inUse = false;
  bool followMove = false;  // a committed selection move shifts the picture too
  int width = 0, height = 0;  // pixels
  IntPoint origin{0, 0};      // pixels: the lower-left corner (data units x scale)
  double scale = 0;           // pixels per data unit
  // The extent of the data selected in the import (data units).
  IntPoint extentMax{0, 0}, extentMin{0, 0};
  // Rows from the top (largest y) down, `stride` bytes each, the most
  // significant bit the leftmost pixel; a set bit is drawn.
  int stride = 0;
  std::vector<uint8_t> bits;
  int serial = 0;  // a new number for every picture made

  bool Pixel(int column, int row) const;
};

// The picture shown, and the one a read has made and not handed over yet.
extern ImageLayerState g_ImageLayer;
extern ImageLayerState g_PendingImageLayer;

// Every flag, size and the raster of the picture shown cleared.
void ReleaseImageLayer();
// The picture shown released; a pending picture takes its place. The
// document's DeleteContents calls it (RegisterDxfFormat installs it).
// A picture switched off is kept (the undo commands switch it off while
// they restore a step).
void ReleaseAndTakePendingImageLayer();
// The rectangle of the picture in use in data units, widened by m on the
// left and at the bottom (the right and top edges are the picture's); false
// when no picture is in use.
bool ImageLayerBounds(int m, IntPoint* upper, IntPoint* lower);
// Sets the picture's in-use flag; the previous state is returned.
bool SwitchImageLayer(bool inUse);

// The extent of the shapes and point shapes whose layer is not in
// `unselected`; false when there is none.
bool SelectedDxfExtent(const DxfDrawing& drawing, const std::vector<std::string>& unselected, IntPoint* hi,
                       IntPoint* lo);

// Draws the shapes and point shapes of `layers` into `out` over the
// extent (hi, lo) plus 5 units on every side, the larger side
// kImageLayerPixels wide. With position 0 the picture is placed with its
// centre on the origin (the data is moved there too), else where the data
// lies. 1 made; 0 nothing drawn or no memory (*message 167), out released.
int CreateImageLayerBitmap(const DxfDrawing& drawing, const std::vector<std::string>& layers, IntPoint hi,
                           IntPoint lo, int position, int resolution, ImageLayerState* out, int* message);

}  // namespace sq5
