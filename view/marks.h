// Command marks without drawing: the letter of each command kind, the box
// of a mark, the chains of commands at needle points and the pick of a mark
// under a view point.
#pragma once

#include "app/document.h"
#include "app/elements.h"

namespace sq5 {

// Half the side of a mark box and the distance between the marks of a chain.
inline constexpr int kMarkHalfSize = 7;
inline constexpr int kMarkSpacing = 15;

// The letter shown for a command kind; null for kinds without a mark.
const char* CommandMarkLetter(int kind);

// The command chain at needle point `needle` of an element (null when none).
CMachine* CommandChainAt(const CSewing& element, int needle);
// The head of the pattern-level chain of a document (null when none).
CMachine* PatternChainHead(const CVRD42KDoc& doc);
// The last command of a kind (0: any) in the chain at needle point `needle`
// of the element, or in the pattern-level chain of doc when element is null.
CMachine* LastCommandAt(const CVRD42KDoc& doc, int kind, const CSewing* element, int needle);

// True when the view point lies inside the command's mark box.
bool MarkBoxContains(const CMachine& command, int x, int y);
// The first command of the document's list whose mark box holds the view
// point; null when none.
CMachine* FindCommandMarkAt(const CVRD42KDoc& doc, int x, int y);

// Where the position mark of the pattern origin stands (view units), or
// false when it is not drawn (the origin equals the layer's origin).
bool PositionMarkPoint(IntPoint origin, IntPoint layerOffset, int offsetRemoved, double zoom,
                       IntPoint* out);

}  // namespace sq5
