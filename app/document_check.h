// The value checks of a document header just read (the checks of the
// elements run with the ownership checks, sq5::CheckLoadedPattern in
// app/document.h).
#pragma once

#include "app/pattern_header.h"

namespace sq5 {

// Checks the values of a freshly loaded header against their ranges
// (positions against the coordinate limit, codes against their tables,
// margins, pitches and widths against what can be set). Throws
// CArchiveException naming the field when one is impossible.
void CheckHeaderValues(const PatternHeader& header);

}  // namespace sq5
