// What an import takes over from the machine model it reads for.
#pragma once

#include "app/pattern_header.h"

namespace sq5 {

// Writes the model's names, machine type, resolution (0.001 mm), sewing
// area, pitch limits and largest speed into the header. False when the
// index is outside the model table.
bool ApplyModelToHeader(int modelIndex, PatternHeader& header);

}  // namespace sq5
