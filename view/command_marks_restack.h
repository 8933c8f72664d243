// Keeps the command marks of a sewing element in step with its display
// points: after a zoom, a move or any change of the element's needle points
// the marks of every command chain hanging at the element are placed again.
#pragma once

#include "app/elements.h"

// Recomputes the mark position and mark box of every command in the
// element's chains. The head of a chain stands at the element's display
// point of its needle index plus the head's mark offset (CMachine field
// `anchorPoint`, view units); each following command stands one mark
// spacing to the right of the one before it at the same height. Offsets are
// left as they are. A null element, or a chain whose needle index has no
// display point, is left unchanged.
void RestackCommandMarks(CSewing* element);

namespace sq5 {

// Places the mark of a command at (x, y) and sets its box around it.
void SetCommandMark(CMachine& command, int64_t x, int64_t y);

}  // namespace sq5
