// What an import takes over from the machine model it reads for.
#pragma once

#include "app/document.h"
#include "app/pattern_header.h"

namespace sq5 {

// Writes the model's names, machine type, resolution (0.001 mm), sewing
// area, pitch limits and largest speed into the header. False when the
// index is outside the model table.
bool ApplyModelToHeader(int modelIndex, PatternHeader& header);

// Appends to doc a sewing element along `shape` from its start point
// through `count` needle moves: normal sewing on the shape with the codes
// (one per move), or, with `point`, point sewing on no shape. Its first
// step comes from *end, which becomes the element's end. The needle count,
// or -1 out of memory (nothing appended).
int AppendImportedSewing(CVRD42KDoc& doc, CShape* shape, bool point, int pitch, int speed,
                         const IntPoint* moves, const int* codes, int count, IntPoint* end);

}  // namespace sq5
