// Whether the element a tool picked may be edited by the tool in use:
// back-tacks and feeds are refused by the tools that cannot change them,
// some tools take only some needle points.
#pragma once

#include "app/elements.h"

namespace sq5 {

// 1 refused (the message shown), 0 allowed. element null: the pattern
// start (sub-pattern placement, sewing order).
int CheckEditTarget(CSewing* element);
// The sewing-order change's target, the element the picked ones go after
// (null: the start of the pattern): not inside a back-tack pair, nor the
// start before a second origin. 1 refused (the message shown), 0 allowed.
int CheckSewingOrderTarget(CSewing* target);

}  // namespace sq5
