// The toolbar images: one SVG picture per command, built into the program
// as the resource ":/icons/<command id>.svg" (the file in resources/icons/
// is named after the command's constant, see resources/icons/README.md).
// The pictures are drawn from the SVG at the size and device pixel ratio
// asked for, so they stay crisp at every scale; the disabled mode is a
// faded grey of the same picture.
#pragma once

#include <QIcon>
#include <QImage>
#include <QString>

namespace sq5 {

// Where the picture of a command lies in the resources (it may not exist).
QString CommandIconPath(int commandId);
bool HasCommandIcon(int commandId);
// The command's image; a null icon when the command has no picture.
QIcon CommandIcon(int commandId);
// The picture drawn at size x size pixels, in the given mode (Normal or
// Disabled); a null image when it cannot be drawn.
QImage RenderCommandIcon(int commandId, int size, QIcon::Mode mode = QIcon::Normal);

}  // namespace sq5
