// The value checks of a document header just read (the checks of the
// elements run with the ownership checks, sq5::CheckLoadedPattern in
// app/document.h).
#pragma once

#include <string>

#include "app/pattern_header.h"
#include "app/stored_ranges.h"

class CVRD42KDoc;

namespace sq5 {

// Checks the values of a freshly loaded header against their ranges
// (app/stored_ranges.h), its lengths in the units they will have once the
// document is upgraded. Throws CArchiveException naming the field when one
// is impossible.
void CheckHeaderValues(const PatternHeader& header, HeaderUnits units);

// Sets the values a pattern read from a file derives from its elements: the
// total stitch count (needle drops of every element but feeds), and the
// display points when no single zoom gives them (made again at zoom 1).
void RepairDerivedValues(CVRD42KDoc& doc);

// The first value of a document outside the range this system writes it in
// (named as the reader names it), a total stitch count or display points
// other than derived; empty when there is none. Reads the whole document:
// for checks and tests, not for every load.
std::string FirstImpossibleValue(const CVRD42KDoc& doc);

// The lengths a document holds in its header and in its sewing elements'
// attributes (pitches, widths, radii) checked against the ranges of a
// document read: for the lengths an old version's upgrade multiplied, and
// for a document about to be written, so that nothing is written that the
// reader refuses. Throws CArchiveException naming the field.
void CheckDocumentLengths(const CVRD42KDoc& document);

}  // namespace sq5
