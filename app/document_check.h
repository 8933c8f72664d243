// The value checks of a document header just read (the checks of the
// elements run with the ownership checks, sq5::CheckLoadedPattern in
// app/document.h).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "app/pattern_header.h"
#include "app/stored_ranges.h"

class CObject;
class CSewing;
class CShape;
class CVRD42KDoc;

namespace sq5 {

struct LoadedSewingSummary;

// What the check of the display points needs of one element's points
// (a shape, a point shape or a sewing element), taken while they are fresh
// from the file: whether they lie within the view's range, whether they
// equal the points or are all zero, and how far from zero its farthest
// coordinate lies (not taken for display points all zero). The far point
// itself is taken again from the one element that holds the pattern's
// farthest coordinate. A pattern holds one for each of its elements at the
// load's peak: the reach is kept in 32 bits, held to that range (the
// points of a pattern that passed the load's checks lie within some
// millions of units of zero).
struct LoadedDisplaySummary {
  enum Form : uint8_t { kOther, kSame, kZero };
  const CObject* element = nullptr;
  uint32_t reach = 0;
  Form form = kOther;
  bool inView = true;
};

// The summaries of a load, each class's elements in load order, and where
// those of the elements each list read itself begin (the others were read
// before, as objects referred to them).
struct LoadedDisplaySummaries {
  std::vector<LoadedDisplaySummary> shapes, pointShapes, sewings;
  size_t shapeListFrom = 0, pointShapeListFrom = 0, sewingListFrom = 0;
  // Of every element summed up, kept or not: whether all lie within the
  // view's range, and all are zero or all equal to their points (either of
  // which a single zoom gives, 0 or 1).
  bool allInView = true, allZero = true, allSame = true;
  // Set after the load when its lists hold every element summed up, each
  // once (sq5::LoadedObjectChecks::listsAsLoaded): the flags above are the
  // lists', and `stitches` their needle drops of every element but feeds.
  bool listsAsLoaded = false;
  int64_t stitches = 0;
  // Adds the summary of `object` when it is a shape or a point shape.
  void Add(const CObject& object);
  void Add(const CObject& object, const CRuntimeClass* cls);  // cls: the object's class
  void Add(const CShape& shape);
  // The same for a sewing element, and its steps' summary to `reaches` as
  // sq5::AddLoadedSewingSummary does (taken from the same pass where it can).
  void AddSewing(const CSewing& sewing, std::vector<LoadedSewingSummary>& reaches);

 private:
  void Fold(const LoadedDisplaySummary& s);
  // The same for an element whose arrays lie inside its object.
  template <class E>
  void FoldInside(const E& e);
};

// Checks the values of a freshly loaded header against their ranges
// (app/stored_ranges.h), its lengths in the units they will have once the
// document is upgraded. Throws CArchiveException naming the field when one
// is impossible.
void CheckHeaderValues(const PatternHeader& header, HeaderUnits units);

// Sets the values a pattern read from a file derives from its elements: the
// elements' boxes (from their points; a curve's within a unit of its
// extent is kept), the total stitch count (needle drops of every element
// but feeds), and the display points when no single zoom gives them (made
// again at zoom 1).
void RepairDerivedValues(CVRD42KDoc& doc);
// The same with the summaries of the elements as they were loaded: an
// element whose summary is at hand is not read again unless its display
// points need the exact check (same result).
void RepairDerivedValues(CVRD42KDoc& doc, const LoadedDisplaySummaries& loaded);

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
