#include "view/ui/thin_pen_walk.h"

#include <algorithm>

#include "view/ui/paint_dc.h"

namespace sq5 {

// Whether the painter draws into an image the direct walk may draw into:
// an opaque cosmetic pen of one pixel (solid, or dashed from offset 0)
// copied over an unshared 32-bit image, without clip, antialiasing or
// transparency, under a whole-pixel shift (as the view mapping sets it up,
// flipped or not).
bool DirectPlotTarget(QPainter* painter, DirectTarget* target) {
  int64_t dx = 0, dy = 0;
  int ySign = 1;
  QImage* image = PixelExactImage(painter, 1e8, &dx, &dy, &ySign);
  if (image == nullptr || image->width() > 16384 || image->height() > 16384 ||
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
  target->image = image;
  target->pixel = pen.color().rgba();
  target->dx = int(dx);
  target->dy = int(dy);
  target->ySign = ySign;
  target->caps = pen.capStyle() != Qt::FlatCap;
  return true;
}

}  // namespace sq5
