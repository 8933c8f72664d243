// Installs the pattern painters into the view's paint stages: the other
// layer, the elements with their command marks and the current element, and
// after the tool overlay the colour codings, the command shown in the
// command information window and the range check.
#pragma once

class QPainter;

namespace sq5 {
// Installs the view's default painters, then the pattern painters over
// them (idempotent).
void InstallPatternPainters();
// Only the pattern painters' stages (for the default painters' installer).
void RegisterPatternStages();
// The element stage and the closing stage, for tests and printing.
void PaintPatternElements(QPainter& painter);
void PaintIdleOverlays(QPainter& painter);
}  // namespace sq5
