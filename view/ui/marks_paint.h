// Marks of the machine-control commands (a grey box with the kind's letter,
// joined to its needle point by a leader line) and the position mark of the
// pattern origin.
#pragma once

#include <QPainter>

#include "app/elements.h"
#include "view/paint_state.h"

// normal 1 grey, 0 highlighted (red). Nothing in correction-point mode.
void DrawCommandMark(QPainter* dc, CMachine* command, int normal);
void PaintCommandBox(QPainter* dc, CMachine* command, const char* letter, COLORREF colour,
                     int normal);
// A command mark's box in the colour with its letter at view point (x, y),
// copied into the painter's image from a picture of them the engine drew
// once, where that gives the engine's pixels (a 32-bit image under a
// whole-pixel shift, no clip or transparency, a letter that stays inside
// its box); false, with nothing drawn, otherwise.
bool StampCommandBox(QPainter* dc, int x, int y, const char* letter, COLORREF background);
void DrawCommandMarkChain(QPainter* dc, CMachine* first, int normal);
void DrawAllCommandMarks(QPainter* dc, int withPositionMark);
void DrawPositionMark(QPainter* dc, int x, int y, int rop);
