// Drawing of the background bitmap under the pattern (the view's bitmap
// stage) and of the registration marks (the overlay of tool state 40).
#pragma once

class QPainter;

namespace sq5 {

// Draws the picture: its source rectangle stretched into its destination
// rectangle, pixel for pixel without smoothing, the top row at the top.
void DrawBackgroundBitmap(QPainter& painter);
// The red crosses of a move, the circles and lines of a rotation.
void DrawBitmapRegistrationMarks(QPainter& painter);
// Installs both in the view's paint order.
void InstallBitmapPainters();

}  // namespace sq5
