// The window side of the undo engine and the two-layer editing: the Undo and
// Redo commands of the Edit menu and the edit toolbar, and the layer window.
#pragma once

class QPainter;
class QWidget;

namespace sq5 {

// Installs the Undo/Redo enabling and the layer window for the view's main
// window.
void InstallEditingWindow(QWidget* view);

// The selected elements and the dotted rectangle around them, drawn last
// among the elements while a selection exists.
void PaintSelection(QPainter& painter);

}  // namespace sq5
