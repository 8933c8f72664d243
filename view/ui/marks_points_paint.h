// The coloured markers of the points before (RGB(192,192,0)) and after
// (RGB(0,255,0)) the current point, which follow the pointer from element to
// element and are erased when it moves on.
#pragma once

#include <QPainter>

#include "app/elements.h"

// element null: the one at the 1-based list position; index -1: the first
// display point equal to (x, y).
void DrawCurrentPointMarkers(QPainter* dc, CSewing* sewing, int x, int y, int index,
                             int listPosition, int skipFirstAfter);
void DrawShapePointMarkers(QPainter* dc, CShape* shape, int x, int y, int index,
                           int listPosition);
void DrawPointShapeMarkers(QPainter* dc, CPntShape* pointShape, int x, int y, int index,
                           int listPosition);
// Erase step for the family of an element at 1-based list position p.
void PaintPointMarkers(QPainter* dc, int family, int p, int newIndex, int newPointCount);
// Redraws the stored entries of the families flagged (shapes, sewing, point
// shapes) in their unmarked colours, then empties every family's entries.
void ClearPointMarkers(QPainter* dc, const int redraw[3]);
// Markers within the element only (points flagged in g_NeedlePointSelection
// are skipped), after clearing the family's previous markers.
void DrawSewingMarkersInElement(QPainter* dc, CSewing* sewing, int x, int y, int index,
                                int listPosition);
void DrawShapeMarkersInElement(QPainter* dc, CShape* shape, int x, int y, int index,
                               int listPosition);
void DrawPointShapeMarkersInElement(QPainter* dc, CPntShape* pointShape, int x, int y,
                                    int index, int listPosition);
