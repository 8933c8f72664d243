// The faces the editor draws its own texts with on the view and on paper:
// the command letters of the view's marks and the printed page's header,
// marks and parameters. Each is a named face of a package that
// scripts/install-deps.sh installs, never what the system's font set gives
// for a generic family, so that the letters' size and place, and what a
// print shows, are the same on every machine (see DESIGN.md "Faces").
#pragma once

#include <QFont>
#include <QString>
#include <QStringList>

namespace sq5 {

// The command letters of the view's marks: DejaVu Sans Mono, 12 pixels.
const QFont& CommandLetterFont();

// The installed face that stands for a face a language bundle names for
// the printed page (its print label 6, a face of the system the bundles
// were written for): IPAGothic for MS Gothic, Liberation Sans for Arial,
// WenQuanYi Micro Hei for SimSun; a face the table does not know, by the
// code page of the bundle's texts.
QString PrintFace(const QString& bundleFace, int codePage);

// Every face named above.
QStringList NamedFaces();

}  // namespace sq5
