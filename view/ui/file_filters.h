// The filters of the pattern file dialogs. The language bundle holds them
// as pairs of a description and a pattern list, each ended by '|'
// ("Pattern files (*.SQD)|*.SQD|"); the dialogs take one entry a pair.
#pragma once

#include <QStringList>
#include <string>

namespace sq5 {

// The entries of a filter of the bundle's form (in the code page of the
// bundle): "description (*.A *.B)" a pair. Patterns that match no file on
// purpose (the entry markers "*.J[-" and the like) are left out, "*.*" is
// every file.
QStringList DialogFilters(const std::string& pairs);
// The same, with the marker of each entry in `markers` (one a returned
// entry): the extension of its pattern that matches no file ("J[-", "J-]",
// "D[-", "D-]"), which tells apart two entries of the same extension, or
// empty.
QStringList DialogFilters(const std::string& pairs, QStringList* markers);

// The open command's filter: pattern documents, DXF, PLT, machine data, the
// two ROM images by the extensions of the settings, VDT, VD2, DAT and every
// file, in this order.
QStringList OpenDialogFilters();

}  // namespace sq5
