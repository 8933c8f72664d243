// Overlays the current tool shows while it collects its picks: the markers
// around the current point, the red marker on it, crosses of base points,
// and the identical-point marks.
#pragma once

#include <QPainter>

// Tool states 50, 110, 120 and sub-tool 57 of tool state 130.
void DrawEditModeOverlay(QPainter* dc);
// Tool state 140 (machine-control-command tools).
void DrawCommandToolOverlay(QPainter* dc);

namespace sq5 {
// The overlay of the current tool state (the paint stage after the
// elements).
void DrawToolOverlay(QPainter* dc);
}  // namespace sq5
