// The default bar placement without a window: docking at a rectangle in a
// dock area, and the frame's own bars placed from their tables.
#include <gtest/gtest.h>

#include <algorithm>

#include "shell/bar_layout.h"
#include "shell/bar_tables.h"

namespace {

using sq5::BarRect;
using sq5::DockArea;
using sq5::DockLines;

TEST(BarLayoutTest, DockAtPicksTheLineByTheMiddleAndTheOrderByTheStart) {
  struct Case {
    const char* what;
    BarRect rect;
    DockLines expected;
  };
  // Two lines of 26: bar 1 at x 0 on the first, bar 2 at x 100 on the
  // second; bar 9 is docked at the rectangle of the case.
  const Case cases[] = {
      {"above the area: first line, after the bar that starts before it",
       {50, -40, 40, 26}, {{1, 9}, {2}}},
      {"middle just inside the first band", {0, 12, 40, 26}, {{9, 1}, {2}}},
      {"middle on the band's end: the next line", {0, 13, 40, 26}, {{1}, {9, 2}}},
      {"same start as the bar there: in front of it", {100, 30, 40, 26}, {{1}, {9, 2}}},
      {"past every line: a new last line", {0, 60, 40, 26}, {{1}, {2}, {9}}},
  };
  for (const Case& c : cases) {
    DockArea area(true);
    area.Append(1, BarRect{0, 0, 200, 26});
    area.Append(2, BarRect{100, 26, 200, 26});
    area.DockAt(9, c.rect);
    EXPECT_EQ(area.Lines(), c.expected) << c.what;
  }
}

TEST(BarLayoutTest, ABarLeavingItsLineTakesTheEmptyLineAway) {
  DockArea area(true);
  area.Append(1, BarRect{0, 0, 200, 26});
  area.Append(2, BarRect{0, 26, 200, 26});
  area.Append(3, BarRect{0, 52, 200, 26});
  // Bar 2 leaves its line; the third line's band is now 26..52, so a
  // middle of 40 lands there.
  area.DockAt(2, BarRect{300, 27, 50, 26});
  EXPECT_EQ(area.Lines(), (DockLines{{1}, {3, 2}}));
  EXPECT_EQ(area.Extent(), 52);
  // Bar 1 was alone on its line: docked again at its own place it finds
  // that line gone and joins the one now first, once.
  area.DockAt(1, BarRect{500, 0, 200, 26});
  EXPECT_EQ(area.Lines(), (DockLines{{3, 2, 1}}));
}

TEST(BarLayoutTest, VerticalAreaStacksByTopWithinAColumn) {
  DockArea area(false);
  area.DockAt(5, BarRect{0, 100, 96, 50});
  area.DockAt(6, BarRect{10, 20, 96, 50});   // middle x 58 < 96: same column, above
  area.DockAt(7, BarRect{100, 0, 96, 50});   // middle x 148: a new column
  EXPECT_EQ(area.Lines(), (DockLines{{6, 5}, {7}}));
}

TEST(BarLayoutTest, EstimatedSizesFollowTheButtons) {
  const BarRect bar = sq5::EstimateToolBarRect({1, 2, 0, 3});
  EXPECT_EQ(bar.width, 3 * sq5::kBarButtonWidth + sq5::kBarSeparatorWidth + 2 * sq5::kBarBorder);
  EXPECT_EQ(bar.height, sq5::kBarLineHeight);
  const BarRect palette = sq5::EstimatePaletteRect({1, 2, 3, 4, 5, 6, 7, 8, 9}, 4);
  EXPECT_EQ(palette.width, 4 * sq5::kBarButtonWidth + 2 * sq5::kBarBorder);
  EXPECT_EQ(palette.height, 3 * sq5::kBarButtonHeight + 2 * sq5::kBarBorder);
  const BarRect empty = sq5::EstimatePaletteRect({}, 4);
  EXPECT_GT(empty.width, 0);
  EXPECT_GT(empty.height, 0);
}

TEST(BarLayoutTest, FrameBarsGetTheirDefaultLines) {
  const sq5::DefaultBarLayout layout = sq5::FrameDefaultBarLayout();
  // Toolbars: pointer, edit items and delete move up beside the standard
  // bar (edit items in front of the pointer, which it would overlap); the
  // sub-bars and machine-data bars move down past the other lines. The
  // dialog bars then join lines by their offsets.
  const DockLines expectedTop = {
      {0xE800, 0xE903, 0xE901, 0xE905},
      {0xE902, 0xE820},
      {0xE904, 0xE812},
      {0xE809, 0xE807, 0xE814},
      {0xE818, 0xE816, 0xE808},
      {0xE813},
      {0xE811},
      {0xE815},
      {0xE819},
  };
  EXPECT_EQ(layout.top, expectedTop);
  // The palettes: one column in table order.
  const DockLines expectedLeft = {{0xE802, 0xE803, 0xE804, 0xE805, 0xE806, 0xE817, 0xE821}};
  EXPECT_EQ(layout.left, expectedLeft);
  // Every bar of the tables is placed exactly once.
  size_t placed = 0;
  for (const auto* lines : {&layout.top, &layout.left})
    for (const auto& line : *lines) placed += line.size();
  EXPECT_EQ(placed, sq5::ToolBarTable().size() + sq5::DialogBarTable().size());
}

TEST(BarLayoutTest, DialogBarsMissingFromTheDockOrderFollowInCreationOrder) {
  const std::vector<sq5::BarPlacement> none;
  const std::vector<sq5::BarPlacement> dialogBars = {
      {1, 0, 26, 0, 0}, {2, 0, 26, 0, 0}, {3, 0, 26, 0, -26}};
  const sq5::DefaultBarLayout layout = sq5::ComputeDefaultBarLayout(none, none, dialogBars, {3});
  // 3 (moved from y 52 up to 26) is docked first, on a line of its own;
  // 1 (middle 13) joins that line in front of it (same start); 2 (middle
  // 39) lies past it and gets a new line.
  EXPECT_EQ(layout.top, (DockLines{{1, 3}, {2}}));
  EXPECT_TRUE(layout.left.empty());
}

}  // namespace
