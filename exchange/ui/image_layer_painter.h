// The picture under the pattern that a DXF import made (sq5::g_ImageLayer),
// painted first, below the bitmap underlay, the grid and the pattern.
#pragma once

class QPainter;

namespace sq5 {

// Paints the picture on its rectangle in view units (data units times the
// zoom), stretched; nothing while it is not in use.
void PaintImageLayer(QPainter& painter);
// Installs PaintImageLayer as the view's image-layer stage.
void RegisterImageLayerPainter();

}  // namespace sq5
