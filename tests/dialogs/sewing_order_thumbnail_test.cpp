// The thumbnails of the sewing-order window.
#include <gtest/gtest.h>

#include "app/elements.h"
#include "dialogs/sewing_order_thumbnail.h"

namespace {

CSewing Element(int kind, std::vector<IntPoint> steps) {
  CSewing e;
  e.kind = static_cast<uint8_t>(kind);
  // The count is taken before the vector is moved into the element, because after the move steps
  // no longer reliably has its old size.
  e.needleCount = static_cast<int32_t>(steps.size());
  e.steps = std::move(steps);
  return e;
}

int Count(const sq5::Thumbnail& t, uint32_t colour) {
  int n = 0;
  for (uint32_t p : t.pixels) n += p == colour ? 1 : 0;
  return n;
}

TEST(SewingOrderThumbnail, AOnePointElementIsOnePixelNearTheCentre) {
  const sq5::Thumbnail t = sq5::MakeOrderThumbnail(Element(kSewPoint, {{500, 500}}));
  EXPECT_EQ(t.At(45, 55), sq5::kThumbnailStitch);
  EXPECT_EQ(Count(t, sq5::kThumbnailStitch), 1);
}

TEST(SewingOrderThumbnail, ALineFillsTheWidthAndAFeedIsDashedInBlue) {
  // A horizontal line of 100 steps: scale 1, centred vertically.
  const sq5::Thumbnail line =
      sq5::MakeOrderThumbnail(Element(kSewNormal, {{7, 7}, {50, 0}, {50, 0}}));
  // The first step {7, 7} just places the line; the next two add 50 each. The line therefore spans
  // 100 columns, and 0, 50 and 99 sample its first, a middle and its last one.
  for (int column : {0, 50, 99}) EXPECT_EQ(line.At(column, 55), sq5::kThumbnailStitch) << column;
  EXPECT_EQ(Count(line, sq5::kThumbnailFeed), 0);
  const sq5::Thumbnail feed = sq5::MakeOrderThumbnail(Element(kSewFeed, {{0, 0}, {100, 0}}));
  // Four of every six pixels drawn, from the first point on.
  EXPECT_EQ(feed.At(0, 55), sq5::kThumbnailFeed);
  EXPECT_EQ(feed.At(3, 55), sq5::kThumbnailFeed);
  EXPECT_EQ(feed.At(4, 55), sq5::kThumbnailGround);
  EXPECT_EQ(feed.At(5, 55), sq5::kThumbnailGround);
  // Column 6 lies 4 drawn plus 2 blank pixels from the start, so the next dash begins here.
  EXPECT_EQ(feed.At(6, 55), sq5::kThumbnailFeed);
}

}  // namespace
