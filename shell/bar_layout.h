// The default placement of the main frame's bars, computed without a
// window: which bars share a line of the top dock area and in which order,
// and how the tool palettes are stacked in the left dock area.
//
// The placement is described as "dock every bar, take its rectangle, move
// it by a fixed offset and dock it again at the moved rectangle". Qt's main
// window has no "dock at a rectangle"; it places bars in lines, in the order
// they are added, with a break between lines. So the frame estimates the
// bars' rectangles from fixed metrics (button and bar sizes, not the
// widgets' own size hints, which vary with the style and font), replays the
// docking here and adds the bars to Qt line by line. Only the line and the
// order within a line are kept: Qt packs a line from its start, so the gaps
// a moved rectangle would leave are not reproduced.
#pragma once

#include <vector>

namespace sq5 {

struct BarRect {
  int left = 0;
  int top = 0;
  int width = 0;
  int height = 0;
};

// Bar ids by line of a dock area, lines in order (top to bottom for the top
// area, left to right for the left area), bars in a line in order.
using DockLines = std::vector<std::vector<int>>;

// One dock area. A horizontal area (top) has lines stacked downwards whose
// bars run left to right; a vertical area (left) has columns side by side
// whose bars run downwards.
class DockArea {
 public:
  explicit DockArea(bool horizontal) : horizontal_(horizontal) {}

  // Docks a bar on a line of its own after the last line.
  void Append(int id, const BarRect& rect);
  // Docks a bar at a rectangle: the bar leaves its line (a line left empty
  // goes away); the line taken is the first whose band (the lines' extents
  // across the area, added up in line order) reaches past the middle of the
  // rectangle, and there the bar follows the last bar that starts before
  // the rectangle; when the middle lies past every line the bar gets a new
  // last line. The bar then keeps the rectangle.
  void DockAt(int id, const BarRect& rect);
  DockLines Lines() const;
  // The sum of the lines' extents across the area.
  int Extent() const;

 private:
  struct Entry {
    int id;
    BarRect rect;
  };
  int Across(const BarRect& r) const { return horizontal_ ? r.height : r.width; }
  int AcrossStart(const BarRect& r) const { return horizontal_ ? r.top : r.left; }
  int Along(const BarRect& r) const { return horizontal_ ? r.left : r.top; }
  int LineExtent(const std::vector<Entry>& line) const;
  void Remove(int id);

  bool horizontal_;
  std::vector<std::vector<Entry>> lines_;
};

// Estimated metrics of the bars (pixels).
inline constexpr int kBarButtonWidth = 23;
inline constexpr int kBarButtonHeight = 22;
inline constexpr int kBarSeparatorWidth = 8;
inline constexpr int kBarBorder = 4;        // gripper and borders, each way
inline constexpr int kBarLineHeight = 26;   // one docked horizontal bar

// A horizontal toolbar of the buttons (0 a separator).
BarRect EstimateToolBarRect(const std::vector<int>& buttons);
// A palette of the buttons wrapped every wrapEvery buttons.
BarRect EstimatePaletteRect(const std::vector<int>& buttons, int wrapEvery);

// One bar to place: its id, estimated size and offset.
struct BarPlacement {
  int id = 0;
  int width = 0;
  int height = 0;
  int offsetX = 0;
  int offsetY = 0;
};

struct DefaultBarLayout {
  DockLines top;
  DockLines left;
};

// The default placement:
// - mainToolBars, in creation order: each docked at the top on a line of its
//   own; then every one but the first is docked again at its rectangle
//   moved by its offset;
// - palettes, in creation order: stacked one under the other, each docked
//   on the left at its rectangle moved by its offset;
// - dialogBars, in creation order, whose rectangles lie one per line below
//   the toolbar lines; they are docked at the top at their rectangles moved
//   by their offsets, in dockOrder (bar ids; bars not named there follow in
//   creation order).
DefaultBarLayout ComputeDefaultBarLayout(const std::vector<BarPlacement>& mainToolBars,
                                         const std::vector<BarPlacement>& palettes,
                                         const std::vector<BarPlacement>& dialogBars,
                                         const std::vector<int>& dockOrder);

// The default placement of the frame's own bars (the bar tables with the
// estimated sizes): the main toolbars and dialog bars at the top, the tool
// palettes on the left.
DefaultBarLayout FrameDefaultBarLayout();

}  // namespace sq5
