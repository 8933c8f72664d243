// Commands tied to an element's own attributes or made in pairs: sewing
// speed (kind 22) and feed speed (23), whose value at an element's first
// needle point is the element's speed; presser lift during feed (25),
// which belongs on feeds; the intermediate presser height (5), inserted as
// a pair at two needle points; and the easing amount (19) at an element's
// first needle point. Tools of tool state 140: sub-tools 122, 123, 126,
// 105 and 119.
#pragma once

#include "app/elements.h"
#include "view/tool.h"

namespace sq5 {

Tool& SewingSpeedCommandTool();
Tool& FeedSpeedCommandTool();
Tool& FeedPresserLiftTool();
Tool& PresserHeightCommandTool();
Tool& EasingCommandTool();

// Puts the element's speed commands in order: insert != 0 makes a speed
// command of the element's own kind at its first point; a speed command of
// the other kind (feed speed on a sewing element, sewing speed on a feed)
// is removed from every point but the last; speed != -1 becomes the
// element's speed (its attribute and, without insert, its command at point
// 0). The speed command at the last point is removed and a copy of it
// returned (valid until the next call), null when there was none.
CMachine* SetElementSpeed(CSewing* element, int insert, int speed);
// The same for the presser lift during feed (kind 25) with its flags.
CMachine* SetElementPresserLift(CSewing* element, int insert, int flags);
// Speeds at or above the maximum become 0 (the maximum): the element's
// attribute and speed commands, or (element null) the pattern level's.
void LimitElementSpeed(CSewing* element, int speed, int maximum);
// The speed field of the element's attribute (-1 when it has none).
int ElementSpeed(const CSewing& element);
void SetAttributeSpeed(CSewing& element, int speed);
// The speed change of an element: its attribute takes
// g_CurrentSewingSpeed and a sewing-speed command at its point 0 follows.
int ApplySpeedToElement(CSewing* element);
// The easing amount g_CommandParameter at point 0 of the element: the
// existing easing command there takes it, else one is made. False when
// it could not be made.
bool SetOrInsertEasing(CSewing* element);
// Easing on every sewing element (the easing dialog's "all elements").
void SetEasingOnAllElements();

}  // namespace sq5
