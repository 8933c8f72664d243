/*
 * Draws the needle path of one sewing element into a fixed square picture. MakeOrderThumbnail
 * turns the relative steps into absolute points, fits their bounding box to the square, then marks
 * each point and joins those lying apart with RasterLine. All writes go through Set, which clamps
 * both coordinates, so drawing cannot leave the pixel buffer.
 */
#include "dialogs/sewing_order_thumbnail.h"

#include <algorithm>
#include <cstdlib>

#include "app/elements.h"
#include "kernel/rounding.h"

namespace sq5 {

namespace {

int Clamp(int v) { return std::clamp(v, 0, kThumbnailSize - 1); }

void Set(Thumbnail& t, int column, int row, uint32_t colour) {
  t.pixels[static_cast<size_t>(Clamp(row) * kThumbnailSize + Clamp(column))] = colour;
}

// Bresenham from (x0, y0) to (x1, y1), both ends included; feeds dashed
// (four pixels drawn, two left out).
void RasterLine(Thumbnail& t, int x0, int y0, int x1, int y1, bool feed) {
  const int dx = std::abs(x1 - x0), dy = std::abs(y1 - y0);
  const int sx = x0 < x1 ? 1 : -1, sy = y0 < y1 ? 1 : -1;
  int err = dx - dy;
  // Counts pixels modulo 6: for feeds 0 to 3 are drawn, 4 and 5 skipped. Every call starts the
  // dash afresh.
  int dash = 0;
  for (;;) {
    if (!feed || dash < 4) Set(t, x0, y0, feed ? kThumbnailFeed : kThumbnailStitch);
    dash = (dash + 1) % 6;
    if (x0 == x1 && y0 == y1) break;
    const int e2 = 2 * err;
    if (e2 > -dy) {
      err -= dy;
      x0 += sx;
    }
    if (e2 < dx) {
      err += dx;
      y0 += sy;
    }
  }
}

}  // namespace

Thumbnail MakeOrderThumbnail(const CSewing& element) {
  Thumbnail t;
  if (element.steps.empty()) return t;
  // The path from the relative steps, the first taken as the start.
  std::vector<IntPoint> points;
  IntPoint p = element.steps[0];
  points.push_back(p);
  for (size_t i = 1; i < element.steps.size(); ++i) {
    p = {p.x + element.steps[i].x, p.y + element.steps[i].y};
    points.push_back(p);
  }
  IntPoint lo = points[0], hi = points[0];
  for (const IntPoint& q : points) {
    lo = {std::min(lo.x, q.x), std::min(lo.y, q.y)};
    hi = {std::max(hi.x, q.x), std::max(hi.y, q.y)};
  }
  double scale = 1.0;
  int offsetX = 0, offsetY = 0;
  // A box without extent keeps scale 1, and the point lands at column 45, row 100 - 45 = 55.
  if (hi.x == lo.x && hi.y == lo.y) {
    offsetX = offsetY = 45;
  } else {
    const double w = std::max<int64_t>(int64_t{hi.x} - lo.x, 1);
    const double h = std::max<int64_t>(int64_t{hi.y} - lo.y, 1);
    // The tighter axis sets one scale for both, which keeps the proportions: 200 by 100 gives 0.5,
    // offsetY (90 - 50) / 2 = 20 and rows 80 up to 30.
    scale = std::min(100.0 / w, 100.0 / h);
    if (w < h) offsetX = RoundHalfAway((90.0 - w * scale) * 0.5);
    if (h < w) offsetY = RoundHalfAway((90.0 - h * scale) * 0.5);
  }
  const bool feed = element.kind == kSewFeed;
  int previousColumn = 0, previousRow = 0;
  for (size_t j = 0; j < points.size(); ++j) {
    const int column = Clamp(static_cast<int>((points[j].x - lo.x) * scale + offsetX));
    // A larger y must land in a smaller row, hence the subtraction; row 100 is clamped to 99.
    const int row = Clamp(static_cast<int>(100 - (points[j].y - lo.y) * scale - offsetY));
    Set(t, column, row, kThumbnailStitch);
    if (j > 0 && (std::abs(column - previousColumn) > 1 || std::abs(row - previousRow) > 1))
      RasterLine(t, previousColumn, previousRow, column, row, feed);
    previousColumn = column;
    previousRow = row;
  }
  return t;
}

}  // namespace sq5
