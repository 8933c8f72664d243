// The canvas size and scroll position after the pattern was converted to
// another model: the canvas follows the sewing area at the current zoom
// (at least the client, at most 300000 view units) and, when asked, the
// view is centred again on its saved offsets from the canvas centre.
#pragma once

// Scroll position measured from the canvas centre, saved by the
// model-change command before the conversion.
extern int g_ScrollCentreOffsetX;
extern int g_ScrollCentreOffsetY;

void UpdateScrollExtents(int recentre, int rescalePoints);
