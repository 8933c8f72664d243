// Overlays the current tool shows while it collects its picks: the markers
// around the current point, the red marker on it, the input points with
// their lines, crosses of base and split points, highlighted command marks
// and the identical-point marks.
#pragma once

#include <QPainter>

#include "app/elements.h"
#include "kernel/kernel_types.h"
#include "view/paint_state.h"

// The feed being input (the feed input and feeds in the needle-point
// tools): a dotted blue line through the input points (from entry 0 when
// asked) with a marker at each.
void DrawFeedInputOverlay(QPainter* dc, bool fromEntry0);

// The shape-input point marker: a circle of radius 2 with a 9-pixel cross,
// with the current pen.
void DrawCrossCircleMarker(QPainter* dc, int x, int y);
// One line segment with the current pen.
void DrawLine(QPainter* dc, int x0, int y0, int x1, int y1);
// The rubber-band preview of the arc chain being input (shape kind 3, the
// sub-tool): a three-point arc through each completed triple of input
// points and a straight line to a point that does not complete an arc yet.
// mode is the raster operation (R2_COPYPEN or R2_NOTXORPEN).
void DrawShapeInputPreview(QPainter* dc, int mode);

namespace sq5 {
// The overlay of the current tool (the paint stage after the elements):
// the tool draws it on the view's overlay canvas.
void DrawToolOverlay(QPainter* dc);

// Helpers shared by the overlay painters.
// The current sewing element and its 1-based list position (0 and null
// when none).
CSewing* CurrentOverlaySewing(int* listPosition);
// The red marker (DrawPointMarker in RGB(255,0,0), copy pen).
void RedPointMarker(QPainter* dc, int x, int y);
// The point under the pointer while a pick is pending: the markers around
// it in the current sewing element, the red marker on it and the other
// layer's marker of the picked element's point.
void CurrentPointPickMarkers(QPainter* dc);
// Pick k of the tool's pick list as a sewing element (null when missing or
// of another class); *needle its index.
CSewing* PickedSewing(int k, int* needle);
// The display point of needle `needle` of an element; false when missing.
bool NeedleView(const CSewing* element, int needle, IntPoint* out);
// The compound-curve part of a shape that holds point index (the part
// whose points from its first up to, not including, its last hold it; the
// final point belongs to the last part): its number, -1 when out of range;
// *kind gets the part's kind (1 polyline, 3 arcs, 5 spline). A shape
// without a segment table is one polyline part.
int CompositePartOf(const CShape* shape, int index, int* kind);
}  // namespace sq5
