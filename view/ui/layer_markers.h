// Markers of the other layer: the needle point of the other layer that
// matches a needle point of the edited one (same running needle number over
// the elements other than feeds), and the other layer's origin mark. Drawn
// only while both layers and their relation points are shown.
#pragma once

#include <QPainter>

#include "app/document.h"
#include "app/elements.h"

// DrawPointMarker at the matching point, copy-pen: red when current is set,
// else green with needle display emphasis outside the needle-point trace,
// else black.
void DrawLayerPointMarker(QPainter* dc, CSewing* element, int index, int current);
// DrawRedCircleMark at the matching point with the raster operation.
void DrawLayerCircleMarker(QPainter* dc, CSewing* element, int index, int rop);
// The origin mark of the other layer with the raster operation.
void DrawOtherLayerOrigin(QPainter* dc, int rop);

namespace sq5 {
// The document of the layer not being edited; null with one layer.
CVRD42KDoc* OtherLayerDocument();
// True while both layers and their relation points are shown.
bool LayerRelationsShown();
// The matching needle point of the other layer: its element, or null when
// there is none (a feed, an element not in the edit document, or an other
// layer with fewer needle points); *view gets its display point.
CSewing* MatchingLayerPoint(CSewing* element, int index, IntPoint* view);
// The origin mark of the current layer (a circle with crossing lines) at
// the layer's view origin: red for kind 0, else black; the raster
// operation is given.
void PaintOriginMark(QPainter* dc, int kind, int rop);
}  // namespace sq5
