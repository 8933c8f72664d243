// Where the editor's modeless windows open (the rotate, keyboard, bitmap,
// layer and trace windows and the two information windows): beside the
// editing view, at the top right inside it, below such a window already
// open there, and on the screen. A window the user moved opens again where
// it was put, for the rest of the session.
#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>

#include <vector>

class QWidget;

namespace sq5 {

// The widget the windows open beside (the editing view); null: the top
// right corner of the screen.
void SetToolWindowAnchor(QWidget* anchor);
// Moves `window` (not yet shown, laid out) to its place; `key` names the
// kind of window whose moved place is kept.
void PlaceToolWindow(QWidget* window, const char* key);
// Forgets the places the user gave (a new session of the tests).
void ForgetToolWindowPlaces();

// A window that must not hide what the user enters in the view (the points
// typed in the keyboard window): `keepClear` are the screen rectangles of
// what it must leave in sight. It opens at the first corner of the view,
// top right, bottom right, top left, bottom left, that covers none of them
// (nor, where one is free of them too, another window placed there),
// else at the corner that covers the least of them; a place the user gave
// it is kept.
void PlaceToolWindowClearOf(QWidget* window, const char* key, const std::vector<QRect>& keepClear);
// The same for a window placed once for a whole input (the keyboard input
// window): clear of `keepClear` (the pattern and the points entered) and of
// the tool palettes beside the view (ToolPalettesBeside), and where it can
// be, of `preferClear` too (where points may still be entered: the model's
// edit area), beside the view (ClearPlaceBeside) when no corner inside it
// is; where no place is clear of the edit area, the one that covers the
// least of it.
void PlaceToolWindowBeside(QWidget* window, const char* key, const std::vector<QRect>& keepClear,
                           const std::vector<QRect>& preferClear);
// The screen rectangles of the tool palettes of the window `anchor` lies in:
// its vertical tool bars shown (docked beside the view or floating).
std::vector<QRect> ToolPalettesBeside(QWidget* anchor);
// The same for a window already shown that now covers one of `keepClear`
// (a point was just entered under it): it moves to such a corner, unless
// the user moved it. True when it moved.
bool KeepToolWindowClearOf(QWidget* window, const char* key, const std::vector<QRect>& keepClear);

// The rule of both: the place (top left of the frame) of a window whose
// frame is `frame` large, inside `view` at `gap` from its edges and inside
// `screen`, at the first corner (top right, bottom right, top left, bottom
// left) whose rectangle meets none of `keepClear` nor of `others`, else
// the first that meets none of `keepClear`, else the one whose overlap
// with `keepClear` is smallest (the earlier corner on a tie).
QPoint ClearCornerPlace(const QRect& view, const QSize& frame, const QRect& screen,
                        const std::vector<QRect>& keepClear, const std::vector<QRect>& others,
                        int gap);

// The rule of PlaceToolWindowBeside: the candidates are the four corners
// of ClearCornerPlace, then the places beside the view, left of it (at
// its top, then its bottom) and right of it, each kept on the screen. The
// first candidate that meets none of `keepClear`, `preferClear` and
// `others`; else the first that meets none of the first two; else, of those
// clear of `keepClear`, the one that meets the least of `preferClear`; else
// ClearCornerPlace's choice.
QPoint ClearPlaceBeside(const QRect& view, const QSize& frame, const QRect& screen,
                        const std::vector<QRect>& keepClear, const std::vector<QRect>& preferClear,
                        const std::vector<QRect>& others, int gap);

}  // namespace sq5
