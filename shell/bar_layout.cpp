/*
 * Replays the docking of bars as plain arithmetic on ids and rectangles. FrameDefaultBarLayout
 * turns the bar tables into sized placements; ComputeDefaultBarLayout runs them through one
 * DockArea for the top and one for the left and returns only the ids by line. Order matters
 * throughout, because each docking sees the lines left by the ones before it.
 */
#include "shell/bar_layout.h"

#include <algorithm>
#include <cstdint>

#include "shell/bar_tables.h"

namespace sq5 {

void DockArea::Append(int id, const BarRect& rect) {
  Remove(id);
  lines_.push_back({Entry{id, rect}});
}

int DockArea::LineExtent(const std::vector<Entry>& line) const {
  int extent = 0;
  for (const Entry& entry : line) extent = std::max(extent, Across(entry.rect));
  return extent;
}

int DockArea::Extent() const {
  int64_t total = 0;
  for (const auto& line : lines_) total += LineExtent(line);
  // Summed in 64 bits and capped, so that large extents do not overflow int.
  return static_cast<int>(std::min<int64_t>(total, INT32_MAX));
}

void DockArea::Remove(int id) {
  for (auto line = lines_.begin(); line != lines_.end(); ++line) {
    const auto found = std::find_if(line->begin(), line->end(),
                                    [id](const Entry& e) { return e.id == id; });
    if (found == line->end()) continue;
    line->erase(found);
    // The erase invalidates the loop's iterator, hence the return. One hit is enough, since Append
    // and DockAt remove an id before adding it.
    if (line->empty()) lines_.erase(line);
    return;
  }
}

void DockArea::DockAt(int id, const BarRect& rect) {
  // Taken out before the bands are measured: a line it leaves empty no longer counts, and the
  // lines after it move up.
  Remove(id);
  const int64_t middle = int64_t{AcrossStart(rect)} + Across(rect) / 2;
  int64_t bandEnd = 0;
  for (auto& line : lines_) {
    bandEnd += LineExtent(line);
    if (middle >= bandEnd) continue;
    // After the last bar that starts before the rectangle (ties keep the
    // bar in front of the one already there).
    auto at = line.begin();
    for (auto it = line.begin(); it != line.end(); ++it)
      if (Along(rect) > Along(it->rect)) at = it + 1;
    line.insert(at, Entry{id, rect});
    return;
  }
  lines_.push_back({Entry{id, rect}});
}

DockLines DockArea::Lines() const {
  DockLines out;
  for (const auto& line : lines_) {
    out.emplace_back();
    for (const Entry& entry : line) out.back().push_back(entry.id);
  }
  return out;
}

BarRect EstimateToolBarRect(const std::vector<int>& buttons) {
  BarRect rect;
  rect.width = 2 * kBarBorder;
  for (int id : buttons) rect.width += id == 0 ? kBarSeparatorWidth : kBarButtonWidth;
  rect.height = kBarLineHeight;
  return rect;
}

BarRect EstimatePaletteRect(const std::vector<int>& buttons, int wrapEvery) {
  const int count = static_cast<int>(
      std::count_if(buttons.begin(), buttons.end(), [](int id) { return id != 0; }));
  // Seven buttons wrapped at 4 give 4 across and (7 + 3) / 4 = 2 rows, so 100 x 52 pixels. An
  // empty list still counts as one cell, which keeps the division below from being by zero.
  const int across = wrapEvery > 0 ? std::min(wrapEvery, std::max(count, 1)) : std::max(count, 1);
  const int rows = (std::max(count, 1) + across - 1) / across;
  BarRect rect;
  rect.width = across * kBarButtonWidth + 2 * kBarBorder;
  rect.height = rows * kBarButtonHeight + 2 * kBarBorder;
  return rect;
}

namespace {

BarRect Moved(const BarRect& rect, const BarPlacement& bar) {
  BarRect out = rect;
  out.left += bar.offsetX;
  out.top += bar.offsetY;
  return out;
}

}  // namespace

DefaultBarLayout ComputeDefaultBarLayout(const std::vector<BarPlacement>& mainToolBars,
                                         const std::vector<BarPlacement>& palettes,
                                         const std::vector<BarPlacement>& dialogBars,
                                         const std::vector<int>& dockOrder) {
  DockArea top(true);
  // Docked in creation order, one line each: their rectangles are the
  // lines' bands.
  std::vector<BarRect> toolRects;
  int y = 0;
  for (const BarPlacement& bar : mainToolBars) {
    toolRects.push_back(BarRect{0, y, bar.width, bar.height});
    top.Append(bar.id, toolRects.back());
    y += bar.height;
  }
  // The rectangles stay those of the original stack, however the lines have shifted meanwhile. The
  // first bar is the fixed point; its offset is not used.
  for (size_t i = 1; i < mainToolBars.size(); ++i)
    top.DockAt(mainToolBars[i].id, Moved(toolRects[i], mainToolBars[i]));

  DockArea left(false);
  y = 0;
  for (const BarPlacement& bar : palettes) {
    left.DockAt(bar.id, Moved(BarRect{0, y, bar.width, bar.height}, bar));
    y += bar.height;
  }

  // The dialog bars lie one per line below the docked toolbars.
  std::vector<BarRect> dialogRects;
  // Measured after the moves: the frame's own six toolbars have closed up into three lines by now,
  // so this starts at 78, not 156.
  y = top.Extent();
  for (const BarPlacement& bar : dialogBars) {
    dialogRects.push_back(BarRect{0, y, bar.width, bar.height});
    y += bar.height;
  }
  // Holds indexes, not ids, so that each bar keeps the rectangle of its creation place. An id
  // without a dialog bar is ignored, and a repeated one counts once.
  std::vector<size_t> order;
  for (int id : dockOrder)
    for (size_t i = 0; i < dialogBars.size(); ++i)
      if (dialogBars[i].id == id && std::find(order.begin(), order.end(), i) == order.end())
        order.push_back(i);
  for (size_t i = 0; i < dialogBars.size(); ++i)
    if (std::find(order.begin(), order.end(), i) == order.end()) order.push_back(i);
  for (size_t i : order) top.DockAt(dialogBars[i].id, Moved(dialogRects[i], dialogBars[i]));

  return DefaultBarLayout{top.Lines(), left.Lines()};
}

DefaultBarLayout FrameDefaultBarLayout() {
  std::vector<BarPlacement> toolBars, palettes, dialogBars;
  for (const ToolBarLayout& entry : ToolBarTable()) {
    const BarRect size = entry.side == BarSide::Left ? EstimatePaletteRect(entry.buttons, entry.wrapEvery)
                                                    : EstimateToolBarRect(entry.buttons);
    BarPlacement bar{entry.barId, size.width, size.height, entry.offsetX, entry.offsetY};
    (entry.side == BarSide::Left ? palettes : toolBars).push_back(bar);
  }
  // A dialog bar's width does not decide its line; its height is one line.
  for (const DialogBarLayout& entry : DialogBarTable())
    dialogBars.push_back(BarPlacement{entry.barId, 0, kBarLineHeight, entry.offsetX, entry.offsetY});
  return ComputeDefaultBarLayout(toolBars, palettes, dialogBars, DialogBarDockOrder());
}

}  // namespace sq5
