// Installs the pattern painters into the view's paint stages: the other
// layer, the elements with their command marks and the current element, and
// after the tool overlay the colour codings, the command shown in the
// command information window and the range check.
#pragma once

class QPainter;

namespace sq5 {
// Call after the view's default painters are installed (idempotent).
void InstallPatternPainters();
// The element stage and the closing stage, for tests and printing.
void PaintPatternElements(QPainter& painter);
void PaintIdleOverlays(QPainter& painter);
}  // namespace sq5
