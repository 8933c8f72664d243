// Removal of elements: the Delete command over the selection (with the
// delete dialog's range and position choice), and the element-level
// removals the needle-point, shape and sewing-change edits build on. Every
// removal keeps the needle path continuous (the next element keeps its
// absolute position, or in relative mode the rest of the pattern closes up).
#pragma once

#include "app/elements.h"

class CVRD42KDoc;

namespace sq5 {

// The Delete command (1133): the selection, the band's elements or the
// current element, after the delete dialog.
void DeleteElements();

// Absolute-position removal of a sewing element with its back-tacks. 0 when
// it is not in the sewing list.
int DeleteSewing(CSewing* element);
// Relative-position removal: the elements after it move back by its
// displacement. Its back-tacks are not removed here. 0 when not listed.
int DeleteSewingKeepNeighbours(CSewing* element);
// Removes a shape; its sewing elements become point sewing.
void DeleteShape(CShape* shape);
void DeletePointShape(CPntShape* pointShape);
// Removes the element from its shape's list of sewing elements.
void UnlinkFromGroup(CSewing* element);
// Every sewing element after `element` (and its shape) moves by (-dx, -dy).
void ShiftFollowingElements(CSewing* element, int dx, int dy);
// The shape moves by (-dx, -dy).
void OffsetShape(CShape* shape, int dx, int dy);
// Before a relative deletion: 0 when every element from `element` on, and
// its shape, stays within the edit range after the accumulated shift
// (*offset grows by this element's displacement); else message 42 and 1
// (a sewing element would leave) or 2 (its shape would).
int CheckRelativeDeleteRange(CSewing* element, IntPoint* offset);
// A valid current element after elements were removed.
void SelectAfterDelete();
// The back-tack of `main` in doc on one side (1 before it, 2 after it), or
// null.
CSewing* BackTackOf(CVRD42KDoc& doc, const CSewing* main, int side);
// The element's speed as its attribute holds it (0 for kinds without one).
int SewingSpeedOf(const CSewing& element);

}  // namespace sq5
