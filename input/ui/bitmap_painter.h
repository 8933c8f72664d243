// Drawing of the background bitmap under the pattern (the view's bitmap
// stage; the registration tool draws its marks on the overlay canvas).
#pragma once

class QPainter;

namespace sq5 {

// Draws the picture: its source rectangle stretched into its destination
// rectangle, pixel for pixel without smoothing, the top row at the top.
void DrawBackgroundBitmap(QPainter& painter);
// Installs it in the view's paint order.
void InstallBitmapPainters();

}  // namespace sq5
