// The zoom chain: data units (machine units), view units (data units times
// g_Zoom, rounded half away from zero) and device pixels of the scrolling
// window. The displayed extents follow the edit area and the data; the
// canvas (the scroll sizes) is what the wheel and the zoom commands change;
// g_Zoom is always derived from the two, and every cached screen point is
// recomputed once per change.
#pragma once

class CVRD42KDoc;

// A point of the scrolled canvas (scroll positions).
struct ScrollPoint {
  int x = 0;
  int y = 0;
};

// Limits of the canvas and of the extents.
inline constexpr int kCanvasLimit = 300000;
inline constexpr int kExtentLimit = 0xFFFFF;

void UpdateDrawingExtents();
void UpdateViewExtents();
// The extents from the edit area and the data at the current resolution,
// without zooming: the canvas and the scroll position are the caller's
// (a model change keeps the picture's size, UpdateScrollExtents).
void UpdateExtentsKeepingZoom();
void RescaleScreenPoints();
void RescaleDocumentPoints(CVRD42KDoc* document, int layerShift);
void ComputeZoomFromCanvas();
int ZoomInStep(ScrollPoint* out, int x, int y, int mode);
int ZoomOutStep(ScrollPoint* out, int x, int y, int mode);
int ZoomToRect(int x1, int y1, int x2, int y2, ScrollPoint* out);
int ComputeFitExtents();
void ResetCanvasToClient();
// The wheel: delta > 0 zooms in about the client point (x, y).
int OnMouseWheel(int delta, int x, int y);

namespace sq5 {

// Whether the path is empty or names a pattern document (".VRD", ".VR2",
// ".SQD" in any case): the files whose extents UpdateDrawingExtents sets;
// a foreign file keeps the extents its reader or importer fitted.
bool IsPatternDocumentPath(const char* path);

// Device point (client pixels) to view units and view units to model
// units, with the current scroll position.
void DeviceToView(int px, int py, int* vx, int* vy);
void ViewToModel(int vx, int vy, int* x, int* y);
// Model units to device pixels (for tests and rubber bands).
void ModelToDevice(int x, int y, int* px, int* py);

// How the screen points are recomputed: four points at a time where the
// processor allows it, or (false) two coordinates at a time everywhere, as
// a processor without the wider registers does (a comparison sets it).
struct ZoomPassState {
  bool fourAtATime = true;
};
extern ZoomPassState g_ZoomPassState;

}  // namespace sq5
