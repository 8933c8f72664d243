// Splitting a sewing element at an inner needle point: the point becomes
// the last point of the first part and the first point of the second. A
// feed is cut into two feeds, every other kind into two point-sewing
// elements that keep their drops but leave the shape they were made on.
// The element-split tool (tool state 120, sub-tool 45) and the feed-split
// tool (49) are here; the speed tool builds on the same split.
#pragma once

#include "app/elements.h"
#include "view/tool.h"

namespace sq5 {

Tool& SplitElementTool();
Tool& SplitFeedTool();

// A new point-sewing element (feed: a new feed) holding points a..b of
// `element`, not listed; null without memory. Its attribute takes the
// element's values (they are also left in the current settings).
CSewing* NewSewingPart(const CSewing& element, int a, int b);
CSewing* NewFeedPart(const CSewing& feed, int a, int b);

// Splits the element at inner needle point n (0 < n < count - 1) into
// *first and *second, which replace it in the sewing list; its command
// chains, back-tack links and needle total follow. 0 done, 1 refused (not
// an inner point; nothing changed) or no memory (message shown).
int SplitSewingAt(CSewing* element, int n, CSewing** first, CSewing** second);
// The same for a feed; a feed-speed command at the split point moves to the
// second feed's first point.
int SplitFeedAt(CSewing* feed, int n, CSewing** first, CSewing** second);

// The plain split of the element-split tool at n in its own edit
// (confirmation 6 for a feed, 66 otherwise): a speed command at the split
// point goes on at the second part's first point. 0 done, 1 not.
int SplitElementPlain(CSewing* element, int n);

// After a change of machine model: every element is split at its inner
// speed commands (feeds at feed-speed, other kinds at sewing-speed
// commands), one undo step for all; 0 done, 1 a split failed.
int SplitElementsAtSpeedCommands();

// The speed in force at the element's end: its last speed command (kind
// 22, 23 on a feed), else its attribute speed (0 without one).
int ElementEndSpeed(const CSewing& element);
// The element's last speed command, else the fallback's, else the
// element's attribute speed.
int EffectiveEndSpeed(const CSewing& fallback, const CSewing& element);
// After a split of a sewn element: a speed command at the first part's
// last point moves to the second part's first point; without one the
// second part takes the first part's end speed in its attribute.
void CarrySpeedOver(CSewing* first, CSewing* second);

}  // namespace sq5
