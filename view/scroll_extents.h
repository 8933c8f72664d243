// The canvas size and scroll position after the pattern was converted to
// another model: the canvas follows the sewing area at the current zoom
// (at least the client, at most 300000 view units) and, when asked, the
// view is centred again on its saved offsets from the canvas centre.
#pragma once

// Scroll position measured from the canvas centre, saved by the
// model-change command before the conversion.
struct ScrollCentreState {
  int offsetX = 0;
  int offsetY = 0;
};
extern ScrollCentreState g_ScrollCentreState;
inline int& g_ScrollCentreOffsetX = g_ScrollCentreState.offsetX;
inline int& g_ScrollCentreOffsetY = g_ScrollCentreState.offsetY;

void UpdateScrollExtents(int recentre, int rescalePoints);
