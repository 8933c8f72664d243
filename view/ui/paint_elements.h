// Painters of the pattern: shapes, point shapes and sewing elements in the
// highlight kinds (-1 rubber band, 0 current, 1 normal, 2 previous and 3 next
// neighbour), the whole lists, the current element with its neighbours, the
// colour coding of needle points, the range check display and the marking
// of identical needle points. Every painter draws on a painter set up with
// the view mapping (SetViewMapping) from the elements' display points and
// puts back the pen, brush and raster operation it found.
#pragma once

#include <QPainter>

#include "app/document.h"
#include "app/elements.h"
#include "view/paint_state.h"

// Single elements.
void DrawElement(QPainter* dc, CShape* shape, CPntShape* pointShape, int kind);
void DrawSewing(QPainter* dc, CSewing* sewing, int kind);
void PaintFeedElement(QPainter* dc, CSewing* sewing, int kind);
void PaintStitches(QPainter* dc, CSewing* sewing);

// Shape painters with the caller's pen.
void PaintPolylineShape(QPainter* dc, CShape* shape);
void PaintCircleShape(QPainter* dc, CShape* shape);
void PaintArcShape(QPainter* dc, CShape* shape);
void PaintSplineShape(QPainter* dc, CShape* shape);
void PaintCompoundShape(QPainter* dc, CShape* shape);
void PaintPointShape(QPainter* dc, CPntShape* pointShape);
// With its own wide pen in the range-check colour.
void PaintShapeByKind(QPainter* dc, CShape* shape);
// The view position of a stored shape point (thumbnail drawing sums the
// relative points into *sum).
IntPoint ShapePointsToScreen(IntPoint stored, IntPoint* sum);

// The whole edit document in list order, highlight kind 1.
void DrawAllShapes(QPainter* dc);
void DrawAllPointShapes(QPainter* dc);
void DrawAllSewing(QPainter* dc);
// DrawAllSewing but for `drawnLater`, an element drawn again over all of
// its own pixels afterwards (SewingTheSelectionDrawsOver).
void DrawAllSewingBut(QPainter* dc, const CSewing* drawnLater);
// The sewing element DrawSelection(dc, 0) draws again whole, in the current
// element's colour with a copying pen, over every pixel it draws in the
// pattern (the current element, not a feed); null when there is none.
CSewing* SewingTheSelectionDrawsOver();

// The current element (by g_CurElementKind) in the kind; kind 0 also draws
// its neighbours in the neighbour colours.
void DrawSelection(QPainter* dc, int kind);
void HighlightShapeNeighbours(QPainter* dc, CShape* shape);
void HighlightSewingNeighbours(QPainter* dc, CSewing* sewing);
void HighlightPointShapeNeighbours(QPainter* dc, CPntShape* pointShape);
void HighlightFeedNeighbours(QPainter* dc, CSewing* sewing);
void RestoreRepaintLists(QPainter* dc);

// Colour coding by active tension (which 0) or presser increment (1).
void DrawValueColourCoding(QPainter* dc, int which);
COLORREF ColourForValue(int value, int which);
void TrackCommandValue(int which, int* value, CSewing* sewing, int needle);
void PaintColouredPoint(QPainter* dc, int x, int y, COLORREF colour, int rop);
void DrawRangeCheckMarks(QPainter* dc);

// Identical needle points.
int MarkIdenticalPoints(QPainter* dc);
void MarkCurrentIdenticalRun(QPainter* dc);
int FindZeroMoves(QPainter* dc, CSewing* sewing, int start, int* runLength);
int DeleteZeroMoves(QPainter* dc, int code, CSewing* sewing, int start, int runLength);
int DeleteIdenticalPoints(QPainter* dc);
int RemoveZeroFeedMoves();

namespace sq5 {
// Draws a sewing element whose list predecessor is known (no list search).
void DrawSewingAfter(QPainter* dc, CSewing* sewing, CSewing* previous, int kind);
}  // namespace sq5
