// The value checks of a document header just read (the checks of the
// elements run with the ownership checks, sq5::CheckLoadedPattern in
// app/document.h).
#pragma once

#include "app/pattern_header.h"

class CVRD42KDoc;

namespace sq5 {

// Checks the values of a freshly loaded header against their ranges
// (positions against the coordinate limit, codes against their tables,
// margins, pitches and widths against what can be set). Throws
// CArchiveException naming the field when one is impossible.
void CheckHeaderValues(const PatternHeader& header);

// The lengths a document holds in its header and in its sewing elements'
// attributes (pitches, widths, radii) checked against the ranges of a
// document read: for the lengths an old version's upgrade multiplied, and
// for a document about to be written, so that nothing is written that the
// reader refuses. Throws CArchiveException naming the field.
void CheckDocumentLengths(const CVRD42KDoc& document);

}  // namespace sq5
