// The back-tack tool (tool state 110, sub-tool 27): the user picks a
// needle point of a sewing element and finishes; the back-tack dialog asks
// for the stitch count, the position (start, end, both) and single or
// double; back-tack elements (kind 8) are made from the element's own
// stitches and put before and/or after it, linked to it.
#pragma once

#include "app/elements.h"
#include "platform/archive_list.h"
#include "view/tool.h"

namespace sq5 {

Tool& BackTackTool();

// The back-tacks of the current settings (count, position, double) on
// `owner`: the last one made, or null when one could not be made (the
// caller's edit is then rolled back).
CSewing* NewBackTackSewing(CSewing* owner, POSITION* position);
// One back-tack element before (position 0) or after (1) the owner.
CSewing* NewBackTackElement(CSewing* owner, int position, POSITION* at);
// The picked element's back-tacks with the dialog: 0 made, 1 failed, 2
// cancelled or refused.
int CreateBackTack(CSewing* owner);

}  // namespace sq5
