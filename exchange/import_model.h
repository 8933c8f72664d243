// What an import takes over from the machine model it reads for.
#pragma once

#include <functional>
#include <vector>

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

// The first step of an import: doc emptied, the conversion state reset,
// the header from the model.
void BeginImport(CVRD42KDoc& doc, int modelIndex);

// The last step of an import, once its elements are in doc: `sew` (normal
// sewing along the shapes, adding its needle count to *total; -1 out of
// memory, 1 some shape could not be sewn, else 0) runs when given, message
// 68 noting a shape that could not be sewn; then the data bounds and the
// needle total go into the header. -1 out of memory (message 85 noted,
// the header left alone), else 0.
using ImportSewing = std::function<int(int* total)>;
int FinishImport(CVRD42KDoc& doc, const ImportSewing& sew, std::vector<int>& messages, int* total);

}  // namespace sq5
