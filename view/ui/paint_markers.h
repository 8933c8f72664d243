// Markers of needle and shape points drawn at a view point.
#pragma once

#include <QPainter>

#include "app/elements.h"
#include "view/paint_state.h"

// The standard marker of a needle or shape point with its own pen and brush
// in the colour and the raster operation: a one-pixel dot in the needle-point
// trace, an emphasised 6 by 6 square when needle display emphasis is on, else
// a small circle with crossing lines.
void DrawPointMarker(QPainter* dc, int x, int y, COLORREF colour, int rop);
// The same marker without the emphasised square.
void DrawPlainPointMarker(QPainter* dc, int x, int y, COLORREF colour, int rop);
// The circle-and-lines marker with the pen and raster operation in use.
void DrawPointMarkerCurrentPen(QPainter* dc, int x, int y);
// The marker of a needle point with the current pen (nothing while a colour
// coding is shown); element and needle let correction-point mode show a
// perforation command at that point.
void DrawNeedlePointMarker(QPainter* dc, int x, int y, CSewing* element, int needle);
// A red cross of 11 pixels and a red circle of radius 6.
void DrawRedCrossMark(QPainter* dc, int x, int y, int rop);
void DrawRedCircleMark(QPainter* dc, int x, int y, int rop);

namespace sq5 {
// Needle-point markers at many points at once with the current pen, in one
// drawing call: the same pixels as DrawNeedlePointMarker in its plain form.
// Falls back to single markers in the modes that draw other shapes.
void DrawNeedleMarkerRun(QPainter* dc, CSewing* element, const IntPoint* points, int count,
                         const QRect& visible);
// Circle-and-lines markers with the current pen at the points inside
// `visible`, their pixels written straight into the view's image (see
// PlotFigures): the engine's pixels of DrawPointMarkerCurrentPen; those
// over the image's edge drawn by the engine. False, with nothing drawn,
// where the pen, mapping or image would send them all to the engine.
bool PlotPointMarkers(QPainter* dc, const IntPoint* points, int count, const QRect& visible);
}  // namespace sq5
