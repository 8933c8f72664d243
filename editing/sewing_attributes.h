// The attribute object of a sewing element (the values it was made with),
// the copy of an element's attribute back into the current settings, and
// the choice of the attribute dialog of a sewing tool.
#pragma once

#include "app/elements.h"

namespace sq5 {

// The values a new element of a kind is made with: the current settings
// (useDialogValues 1) or the pattern's sewing conditions (0). The same
// values feed the needle drops and the attribute, so a regeneration from
// the attribute gives the same stitches.
struct SewingValues {
  int pitch = 0;           // normal pitch (0.001 mm)
  int speed = 0;           // speed code
  int zigzagPitch = 0;     // zigzag, staggered; satin, tatami, horizontal zigzag pitch
  int zigzagWidth = 0;
  int direction = 0;       // 0 left, 1 right
  int baseLine = 0;        // 0 centre, 1 edge
  int staggerKind = 0;     // 1 three-point, 2 four-point
  int option = 0;          // horizontal zigzag option
  int backTackDouble = 0;
  int backTackCount = 0;
  int feedPitch = 0;
  int feedSpeed = 0;
};
SewingValues ValuesForNewSewing(int kind, int useDialogValues);

// Makes and stores the attribute object of a new element of element.kind.
// Null when it cannot be allocated; for kinds without an attribute class
// (7, 9) nothing is made and the element itself is returned (success).
// Sets bit 4 of g_EditChangeFlags.
CObject* NewSewingAttribute(CSewing& element, int useDialogValues);
// Copies the element's attribute values into the current settings.
void LoadAttributeSettings(const CSewing& element);
// The tool code of the sewing tool in use: the offset-shape tool (14) or
// the pending sewing tool in the shape tools' state (the running tool's
// second tool), else the sub-tool.
int SewingToolCode();
// The attribute dialog of the sewing tool: 1 OK (or no dialog needed), 2
// cancelled.
int RunSewingAttributeDialog();
// The multiple-sewing dialog and the dialog of its layer kind.
int RunMultipleSewingDialog();

}  // namespace sq5
