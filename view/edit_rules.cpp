#include "view/edit_rules.h"

#include "app/document.h"
#include "app/elements.h"
#include "app/pattern_header.h"
#include "app/settings.h"
#include "view/tool_host.h"

namespace sq5 {

void ShowErrorMessage(int code) {
  switch (code) {
    case 0: return;
    case 3: HostMessage(85); return;
    case 4: HostMessage(86); return;
    case 11: HostMessage(83); return;
    default: HostMessage(84); return;
  }
}

void ErrorBeep() { HostBeep(); }

int CheckCoordinateRange(const CVRD42KDoc& doc, int showMessage) {
  int low = 0, high = 0;
  switch (g_MachineType) {
    case 2: case 3: case 14: case 15: low = -32768; high = 32767; break;
    case 10: low = -1024; high = 1023; break;
    case 12: low = -16384; high = 16383; break;
    default: return 0;
  }
  for (const CSewing* s : doc.sewingList) {
    if (s->maxPoint.x > high || s->maxPoint.y > high || s->minPoint.x < low ||
        s->minPoint.y < low) {
      if (showMessage != 0) HostMessage(181);
      return 1;
    }
  }
  return 0;
}

int MapMaxSpeed(int speed) {
  if (speed == 0) return g_MaxSewSpeed;
  if (speed == g_MaxSewSpeed) return 0;
  return speed;
}

int SewingLinkClass(const CSewing& element) {
  if (element.baseElement == nullptr) {
    if (element.kind == kSewBackTack) return 3;
    return element.backTackFlags == 0 ? 2 : 1;
  }
  if (element.kind == kSewBackTack) return element.backTackFlags != 0 ? 0 : 3;
  return 3;
}

}  // namespace sq5
