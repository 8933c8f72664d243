/*
 * Looks the ToolHost up again on every window call and keeps no reference, so a view that installs
 * itself later is reached at once; questions go to the user host and return its answer.
 */
#include "view/tool_host.h"

#include "app/editor_globals.h"
#include "app/user_host.h"

namespace sq5 {

void HostBeep() { Provided<ToolHost>().Beep(); }
void HostStandardBeep() { Provided<ToolHost>().StandardBeep(); }
// Only the text lookup differs from HostMessageText, which takes a ready text under the same
// number k.
int HostMessage(int k) { return HostMessageText(k, GetMessageText(k)); }
int HostMessageText(int k, const std::string& text) { return UserMessage(k, text); }
// Here k selects from the confirmation texts, not from those HostMessage uses.
int HostConfirm(int k, int buttons) { return UserConfirm(k, GetConfirmText(k), buttons); }
void HostRedraw() { Provided<ToolHost>().Redraw(); }
void HostSetBarField(int field, const std::string& text) {
  Provided<ToolHost>().SetBarField(field, text);
}
void HostSetButtonChecked(int command, bool checked) {
  Provided<ToolHost>().SetButtonChecked(command, checked);
}
void HostSetButtonEnabled(int command, bool enabled) {
  Provided<ToolHost>().SetButtonEnabled(command, enabled);
}
void HostLockMenus(int lock) { Provided<ToolHost>().LockMenus(lock); }
void HostLockToolbars(int lock) { Provided<ToolHost>().LockToolbars(lock); }
void HostShowGuidance(int step) { Provided<ToolHost>().ShowGuidance(step); }
void HostShowPrompt(int n) { Provided<ToolHost>().ShowPrompt(n); }
int HostRunDialog(int d) { return UserRunDialog(d); }

}  // namespace sq5
