// Snapping of an entered point to the grid.
#pragma once

// The point snapped to the grid pitch (g_GridPitch / g_Resolution data
// units) relative to the origin of the edited layer; nearest grid point,
// halves away from the origin. Unchanged while the pitch is not positive.
void SnapToGrid(int* x, int* y);
