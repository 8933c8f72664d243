// Where the editor's modeless windows open (the rotate, keyboard, bitmap,
// layer and trace windows and the two information windows): beside the
// editing view, at the top right inside it, below such a window already
// open there, and on the screen. A window the user moved opens again where
// it was put, for the rest of the session.
#pragma once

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

}  // namespace sq5
